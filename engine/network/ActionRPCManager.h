#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/network/NetworkBuffer.h"
#include "engine/network/SessionManager.h"
#include "engine/network/SystemChannelForwarder.h"
#include "engine/network/TriggerScope.h"

#include <cstdint>

namespace Tvr
{
// Fires named triggers on the other players of a session, over system channel 2. The triggers queued
// during a frame leave as one batch in the next Update; the host relays a client's batch to everybody
// but its sender. Firing on this machine needs the scene, so the engine set-up provides a derived
// manager that overrides FireNamedTrigger; this base only carries the records.
class ActionRPCManager : public Object
{
public:
    static constexpr uint8_t kChannel = 2;
    static constexpr uint8_t kRecordNamedTrigger = 1;
    static constexpr int kMaxValues = 10;

    ActionRPCManager();
    void Init() override;
    void Shutdown() override;

    // Nothing when the handle is the one already set.
    void SetSessionManager(const Handle<SessionManager>& sessionManager);
    Handle<SessionManager> GetSessionManager() const { return mSessionManager; }

    // What the send-trigger action calls for a network broadcast: false outside a session (also while
    // joining) or for a null name. At most ten values travel; missing values travel as zeros.
    bool QueueTriggerForNextUpdate(uint64_t objectIdentifier, const char* name, const double* values, int count,
                                   TriggerScope scope);
    // Sends what was queued since the last call.
    void Update();
    void Dispatch();

    void HandleSystemMessage(uint32_t sender, const uint8_t* bytes, size_t count, Transport::DeliveryMethod delivery);
    // Reads one record after its kind byte and fires it; false when it cannot be read.
    bool DecodeAndFireNamedTrigger(NetworkBuffer& buffer);
    // Runs the trigger on this machine; the base has no scene and does nothing.
    virtual void FireNamedTrigger(uint64_t objectIdentifier, const char* name, const double* values, int count,
                                  TriggerScope scope);

    const NetworkBuffer& GetOutgoing() const { return mOutgoing; }

protected:
    void EncodeNamedTrigger(uint64_t objectIdentifier, const char* name, const double* values, int count,
                            TriggerScope scope);

private:
    Handle<SessionManager> mSessionManager;
    SystemChannelForwarder<ActionRPCManager> mChannelHandler;
    NetworkBuffer mOutgoing;
};
} // namespace Tvr
