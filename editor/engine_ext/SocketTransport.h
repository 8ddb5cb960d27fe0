#pragma once
// The editor's network transport: the session manager's messages between machines over UDP, through ENet.
// Play-in-editor player 0 gets one in the "Connect over LAN" test mode. It never blocks: connections,
// received data and failures come back as queued events that Poll hands out oldest first.

#include "engine/core/Handle.h"
#include "engine/network/Transport.h"

#include <cstdint>
#include <deque>
#include <vector>

struct _ENetHost;
struct _ENetAddress;

namespace Tvr
{
class SocketTransport : public Transport
{
public:
    static constexpr size_t kMaxPeers = 16;
    static constexpr size_t kChannels = 2;
    // A host name of at most this many characters is looked up.
    static constexpr size_t kMaxHostLength = 255;

    ~SocketTransport() override;
    // Drops every connection at once, destroys the host, and shuts ENet down with the last transport.
    void Shutdown() override;
    // Starts ENet with the first transport of the process; false when already initialised or ENet fails.
    bool Initialize() override;
    // A listening host on the port; a client host is replaced (its connections dropped without events), a
    // listening host stays on its first port.
    bool StartListening(uint16_t port) override;
    // Only clears the listening flag: the host and its connections stay.
    void StopListening() override;
    // "host:port" (split at the last colon, host 1 to 255 characters, port 1 to 65535 read as strtol does);
    // the connection's identifier (its ENet peer), or 0. Usable once Poll reports it connected.
    uint64_t Connect(const char* endpoint) override;
    // A graceful disconnect; the connection stays known until Poll reports it gone.
    void Disconnect(uint64_t connection) override;
    bool Send(uint64_t connection, const void* bytes, size_t count, DeliveryMethod delivery) override;
    void Broadcast(const void* bytes, size_t count, DeliveryMethod delivery, uint64_t exceptedConnection) override;
    // Services ENet without waiting when nothing is queued, then hands out the oldest queued event.
    Event Poll() override;

    // The endpoint parsing of Connect, resolution included.
    static bool ParseHostPort(const char* endpoint, _ENetAddress& address);
    // How many initialised socket transports the process has; ENet runs while this is above 0.
    static int32_t GetUserCount() { return sUserCount; }

    bool IsInitialized() const { return mInitialized; }
    bool IsListening() const { return mListening; }
    bool HasHost() const { return mHost != nullptr; }
    bool IsTracked(uint64_t connection) const;
    // The bound port of the host, 0 without one.
    uint16_t GetHostPort() const;

private:
    bool CreateHost(bool listen, uint16_t port);
    void DropHost();
    void TrackConnection(uint64_t connection);
    void UntrackConnection(uint64_t connection);
    void ServiceHost();

    _ENetHost* mHost = nullptr;
    std::vector<uint64_t> mTracked;
    std::deque<Event> mEvents;
    bool mInitialized = false;
    bool mListening = false;

    static inline int32_t sUserCount = 0;
};

// What the engine set-up calls for player 0 in the LAN test mode: a new, not yet initialised socket
// transport in the pool.
Handle<Transport> CreateSocketTransport(int pool);
// Hands CreateSocketTransport to the engine set-up. Runs by itself before main wherever this file is linked;
// calling it again changes nothing.
void InstallSocketTransport();
} // namespace Tvr
