#pragma once

#include "engine/game/SteamNetworkingStandIn.h"
#include "engine/network/Transport.h"

#include <deque>
#include <vector>

namespace Tvr
{
// The store player's transport: peer-to-peer connections addressed by the player's store identity. The
// endpoint is a decimal 64-bit identity, optionally ":" and a virtual port. Works only once the store's
// API has been started (the platform's Connect), so its set-up retries Initialize after that.
class SteamTransport : public Transport
{
public:
    static constexpr int32_t kMaxMessagesPerPoll = 32;

    ~SteamTransport() override;
    void Shutdown() override;
    bool Initialize() override;
    bool StartListening(uint16_t port) override;
    void StopListening() override;
    uint64_t Connect(const char* endpoint) override;
    void Disconnect(uint64_t connection) override;
    bool Send(uint64_t connection, const void* bytes, size_t count, DeliveryMethod delivery) override;
    void Broadcast(const void* bytes, size_t count, DeliveryMethod delivery, uint64_t exceptedConnection) override;
    Event Poll() override;

    bool IsInitialized() const { return mInitialized; }
    bool IsTracked(uint64_t connection) const;
    // The notification of a connection's new state, from the store's callback run.
    static void OnConnectionStatusChanged(const SteamNetworkingStandIn::StatusChanged* notification);

private:
    void HandleStatusChanged(const SteamNetworkingStandIn::StatusChanged& notification);
    void TrackConnection(uint32_t connection);
    void UntrackConnection(uint32_t connection);
    void DrainMessages();

    uint32_t mListenSocket = 0;
    uint32_t mPollGroup = 0;
    std::vector<uint32_t> mTracked;
    std::deque<Event> mEvents;
    bool mInitialized = false;

    static inline SteamTransport* sActive = nullptr;
};
} // namespace Tvr
