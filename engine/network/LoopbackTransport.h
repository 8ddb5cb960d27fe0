#pragma once

#include "engine/network/Transport.h"

namespace Tvr
{
class LoopbackBus;

// A transport that forwards every operation to the process's loopback bus, so that engine instances in
// one process hold a session without sockets. The endpoint is a decimal port.
class LoopbackTransport : public Transport
{
public:
    // A transport held outside a pool (a test's) still leaves the bus when it goes.
    ~LoopbackTransport() override { LoopbackTransport::Shutdown(); }
    // Unregisters from the bus; safe to call twice.
    void Shutdown() override;
    // Registers with the shared bus, creating it on first use.
    bool Initialize() override;
    bool StartListening(uint16_t port) override;
    void StopListening() override;
    uint64_t Connect(const char* endpoint) override;
    void Disconnect(uint64_t connection) override;
    bool Send(uint64_t connection, const void* bytes, size_t count, DeliveryMethod delivery) override;
    void Broadcast(const void* bytes, size_t count, DeliveryMethod delivery, uint64_t exceptedConnection) override;
    Event Poll() override;

    // A port 1 to 65535 written as plain decimal digits; 0 for anything else.
    static uint16_t ParsePort(const char* endpoint);

private:
    LoopbackBus* mBus = nullptr;
};
} // namespace Tvr
