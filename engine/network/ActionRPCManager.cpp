/*
 * Packs named triggers into one outgoing buffer and unpacks the batches that other players send.
 * Queued triggers gather in mOutgoing until Update passes them to the session manager as one
 * reliable batch. In the other direction HandleSystemMessage relays a client's batch when this
 * machine is the host, then decodes it record by record and fires each trigger. EncodeNamedTrigger
 * and DecodeAndFireNamedTrigger must agree on the order of the fields.
 */
#include "engine/network/ActionRPCManager.h"

#include <algorithm>
#include <array>

namespace Tvr
{
ActionRPCManager::ActionRPCManager() : mChannelHandler(this, kChannel) {}

void ActionRPCManager::Init()
{
    mSessionManager.Clear();
    mChannelHandler.Forget();
}

void ActionRPCManager::Shutdown()
{
    SetSessionManager(Handle<SessionManager>());
    mOutgoing.Clear();
}

void ActionRPCManager::SetSessionManager(const Handle<SessionManager>& sessionManager)
{
    if (mChannelHandler.Move(mSessionManager, sessionManager))
    {
        // Triggers queued for the previous session must not leave through the new one.
        mOutgoing.Reset();
    }
}

bool ActionRPCManager::QueueTriggerForNextUpdate(uint64_t objectIdentifier, const char* name, const double* values,
                                                 int count, TriggerScope scope)
{
    if (!mSessionManager.Valid() || name == nullptr || !mSessionManager->IsInSession())
    {
        return false;
    }
    EncodeNamedTrigger(objectIdentifier, name, values, count, scope);
    return true;
}

void ActionRPCManager::EncodeNamedTrigger(uint64_t objectIdentifier, const char* name, const double* values, int count,
                                          TriggerScope scope)
{
    // A count of 14 becomes 10 and a count of -3 becomes 0, so the count written always matches
    // the values that follow and passes the reader's limit.
    const int n = std::clamp(count, 0, kMaxValues);
    mOutgoing.Write(kRecordNamedTrigger);
    mOutgoing.Write(objectIdentifier);
    mOutgoing.Write(static_cast<uint8_t>(scope));
    mOutgoing.Write(static_cast<uint8_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const double value = values != nullptr ? values[i] : 0.0;
        mOutgoing.Write(value);
    }
    mOutgoing.WriteString(name);
}

void ActionRPCManager::Update()
{
    if (mOutgoing.Size() == 0)
    {
        return;
    }
    Dispatch();
}

void ActionRPCManager::Dispatch()
{
    if (!mSessionManager.Valid())
    {
        // The session manager is gone, so the queued triggers are dropped instead of waiting for a
        // later session.
        mOutgoing.Reset();
        return;
    }
    mSessionManager->DispatchSystemBatch(kChannel, mOutgoing, Transport::Reliable);
}

void ActionRPCManager::HandleSystemMessage(uint32_t sender, const uint8_t* bytes, size_t count,
                                           Transport::DeliveryMethod /*delivery*/)
{
    if (bytes == nullptr || count == 0 || !mSessionManager.Valid())
    {
        return;
    }
    // The host is the relay: a client's batch reaches every player but its sender.
    if (mSessionManager->GetRole() == SessionManager::RoleHost && sender != SessionManager::kHostPeerID)
    {
        // The bytes go on as received, before any decoding, so a record this machine cannot read
        // still reaches the other players.
        mSessionManager->BroadcastOnChannel(kChannel, bytes, count, Transport::Reliable, sender);
    }
    NetworkBuffer batch;
    batch.AdoptReadOnly(bytes, count);
    while (batch.BytesRemaining() > 0)
    {
        uint8_t kind = 0;
        // Records carry no length, so after an unreadable one the start of the next is unknown and
        // the rest of the batch is dropped. Triggers decoded before it have already fired.
        if (!batch.Read(kind) || kind != kRecordNamedTrigger || !DecodeAndFireNamedTrigger(batch))
        {
            return;
        }
    }
}

bool ActionRPCManager::DecodeAndFireNamedTrigger(NetworkBuffer& buffer)
{
    uint64_t identifier = 0;
    uint8_t scope = 0;
    uint8_t count = 0;
    // The count is checked before the loop because the values go into an array of fixed size.
    if (!buffer.Read(identifier) || !buffer.Read(scope) || !buffer.Read(count) || count > kMaxValues)
    {
        return false;
    }
    std::array<double, kMaxValues> values{};
    for (uint8_t i = 0; i < count; ++i)
    {
        if (!buffer.Read(values[i]))
        {
            return false;
        }
    }
    const char* name = buffer.ReadString();
    if (name == nullptr)
    {
        return false;
    }
    // The values live on this function's stack: an override that needs them after it returns must
    // copy them.
    FireNamedTrigger(identifier, name, values.data(), count, static_cast<TriggerScope>(scope));
    return true;
}

void ActionRPCManager::FireNamedTrigger(uint64_t /*objectIdentifier*/, const char* /*name*/, const double* /*values*/,
                                        int /*count*/, TriggerScope /*scope*/)
{
}
} // namespace Tvr
