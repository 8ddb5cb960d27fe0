#pragma once

#include "engine/core/Object.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tvr
{
// The message transport under a session manager. Each kind (Steam, the in-process loopback bus) derives
// from it. Shutdown is the object's own, so it also runs when the last reference goes: a transport must
// tolerate being shut down twice. Connections are named by identifiers the transport chooses; 0 is none.
class Transport : public Object
{
public:
    enum DeliveryMethod : uint32_t
    {
        Reliable = 0,
        Unreliable = 1,
    };

    enum EventType : uint32_t
    {
        None = 0,
        Connected = 1,
        Disconnected = 2,
        Data = 3,
        Error = 4,
    };

    struct Event
    {
        EventType type = None;
        uint64_t connection = 0;
        // One whole received message for Data.
        std::vector<uint8_t> data;
        DeliveryMethod delivery = Reliable;
    };

    void Init() override {}
    // Closes everything the transport has open.
    void Shutdown() override = 0;

    // Prepares the transport for use; the player set-up calls it once and ignores the result.
    virtual bool Initialize() = 0;
    // False when listening is impossible (already listening, port taken, not ready).
    virtual bool StartListening(uint16_t port) = 0;
    virtual void StopListening() = 0;
    // The new connection's identifier, or 0 when the endpoint is refused; success arrives later as a
    // Connected event.
    virtual uint64_t Connect(const char* endpoint) = 0;
    virtual void Disconnect(uint64_t connection) = 0;
    virtual bool Send(uint64_t connection, const void* bytes, size_t count, DeliveryMethod delivery) = 0;
    // Every connection but the excepted one (0 excepts none).
    virtual void Broadcast(const void* bytes, size_t count, DeliveryMethod delivery, uint64_t exceptedConnection) = 0;
    // Never blocks; an event of type None when nothing is pending.
    virtual Event Poll() = 0;
};
} // namespace Tvr
