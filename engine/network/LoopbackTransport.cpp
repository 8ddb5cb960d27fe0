/*
 * Passes each transport operation to a bus shared within the process, naming itself as the caller
 * so that the bus can tell its transports apart. Initialize obtains the bus and registers; until
 * then, and after Shutdown, mBus is null and operations fail or do nothing. Events stay with the
 * bus until Poll fetches one and converts it to the transport's own type.
 */
#include "engine/network/LoopbackTransport.h"

#include "engine/app/AppRoot.h"
#include "engine/app/LoopbackBus.h"

namespace Tvr
{
void LoopbackTransport::Shutdown()
{
    if (mBus != nullptr)
    {
        // Unregistering comes before the pointer is cleared, so the bus does not keep a transport
        // that is going away.
        mBus->UnregisterTransport(this);
        mBus = nullptr;
    }
}

bool LoopbackTransport::Initialize()
{
    if (mBus == nullptr)
    {
        mBus = GetSharedLoopbackBus();
    }
    if (mBus == nullptr)
    {
        return false;
    }
    mBus->RegisterTransport(this);
    return true;
}

bool LoopbackTransport::StartListening(uint16_t port)
{
    return mBus != nullptr && mBus->StartListening(this, port);
}

void LoopbackTransport::StopListening()
{
    if (mBus != nullptr)
    {
        mBus->StopListening(this);
    }
}

uint16_t LoopbackTransport::ParsePort(const char* endpoint)
{
    if (endpoint == nullptr || *endpoint == '\0')
    {
        return 0;
    }
    uint32_t port = 0;
    for (const char* c = endpoint; *c != '\0'; ++c)
    {
        if (*c < '0' || *c > '9')
        {
            return 0;
        }
        port = port * 10 + static_cast<uint32_t>(*c - '0');
        // Checked after each digit, so port never exceeds 655359 and cannot overflow however long
        // the text is. "70000" passes as far as 7000 and is refused at the last digit.
        if (port > 65535)
        {
            return 0;
        }
    }
    return static_cast<uint16_t>(port);
}

uint64_t LoopbackTransport::Connect(const char* endpoint)
{
    const uint16_t port = ParsePort(endpoint);
    // Zero is ParsePort's answer for unusable text, so such an endpoint never reaches the bus.
    if (mBus == nullptr || port == 0)
    {
        return 0;
    }
    return mBus->Connect(this, port);
}

void LoopbackTransport::Disconnect(uint64_t connection)
{
    if (mBus != nullptr)
    {
        mBus->Disconnect(this, connection);
    }
}

bool LoopbackTransport::Send(uint64_t connection, const void* bytes, size_t count, DeliveryMethod delivery)
{
    return mBus != nullptr && mBus->Send(this, connection, bytes, count, delivery);
}

void LoopbackTransport::Broadcast(const void* bytes, size_t count, DeliveryMethod delivery, uint64_t exceptedConnection)
{
    if (mBus != nullptr)
    {
        mBus->Broadcast(this, bytes, count, delivery, exceptedConnection);
    }
}

Transport::Event LoopbackTransport::Poll()
{
    Event result;
    if (mBus == nullptr)
    {
        return result;
    }
    LoopbackBus::Event event = mBus->PollFor(this);
    // The bus has its own event type and the values are cast unchanged, so its numbers for event
    // types and delivery methods must stay equal to those of Transport.
    result.type = static_cast<EventType>(event.type);
    result.connection = event.connection;
    result.data = std::move(event.data);
    result.delivery = static_cast<DeliveryMethod>(event.delivery);
    return result;
}
} // namespace Tvr
