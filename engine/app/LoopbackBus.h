#pragma once

#include "engine/app/NetworkSimulator.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

namespace Tvr
{
class LoopbackTransport;

// The in-process network that play-in-editor players talk over. One per process, made on first use
// and never destroyed. It has no clock of its own: packets move only when SetCurrentTimeMs is called,
// so delivery follows game time; connection events are queued at once.
class LoopbackBus
{
public:
    // The same values as the transport's event types and delivery methods.
    enum EventType : uint32_t
    {
        None = 0,
        Connected = 1,
        Disconnected = 2,
        Data = 3,
    };
    enum Delivery : uint32_t
    {
        Reliable = 0,
        Unreliable = 1,
    };

    struct Event
    {
        uint32_t type = None;
        uint64_t connection = 0;
        std::vector<uint8_t> data;
        uint32_t delivery = Reliable;
    };

    LoopbackBus() = default;
    explicit LoopbackBus(const NetworkSimulator::Config& config) : mSimulator(config) {}

    // The clock only moves forward; every packet that is due is delivered, also for an earlier time.
    void SetCurrentTimeMs(uint64_t milliseconds);
    uint64_t GetCurrentTimeMs() const { return mCurrentTimeMs; }
    NetworkSimulator& GetSimulator() { return mSimulator; }

    void RegisterTransport(LoopbackTransport* transport);
    // Closes the transport's links (the far ends get its reliable packets in flight, then Disconnected)
    // and forgets everything queued for it.
    void UnregisterTransport(LoopbackTransport* transport);
    // False for port 0, a taken port, or a transport that already listens.
    bool StartListening(LoopbackTransport* transport, uint16_t port);
    void StopListening(LoopbackTransport* transport);
    // The initiator's identifier of the new link (the acceptor's is one more), or 0 when nobody listens.
    uint64_t Connect(LoopbackTransport* transport, uint16_t port);
    void Disconnect(LoopbackTransport* transport, uint64_t connection);
    bool Send(LoopbackTransport* transport, uint64_t connection, const void* bytes, size_t count, uint32_t delivery);
    void Broadcast(LoopbackTransport* transport, const void* bytes, size_t count, uint32_t delivery,
                   uint64_t exceptedConnection);
    // Type None when the transport's queue is empty.
    Event PollFor(LoopbackTransport* transport);

private:
    struct ListenerEntry
    {
        uint16_t port = 0;
        LoopbackTransport* transport = nullptr;
    };
    struct Link
    {
        LoopbackTransport* initiator = nullptr;
        uint64_t initiatorConnection = 0;
        LoopbackTransport* acceptor = nullptr;
        uint64_t acceptorConnection = 0;
    };
    struct PendingPacket
    {
        LoopbackTransport* target = nullptr;
        uint64_t connection = 0;
        uint32_t delivery = Reliable;
        std::vector<uint8_t> data;
        uint64_t deliveryTimeMs = 0;
        uint64_t sequence = 0;
    };

    LoopbackTransport* FindListener(uint16_t port) const;
    uint64_t AllocateConnectionID();
    void EnqueueEvent(LoopbackTransport* transport, Event event);
    size_t FindLinkIndex(LoopbackTransport* transport, uint64_t connection) const;
    void RemoveLinkAt(size_t index, bool notify);
    void RemoveLinksForTransport(LoopbackTransport* transport);
    bool ShouldDropPacket(uint32_t delivery);
    void SchedulePacket(LoopbackTransport* target, uint64_t connection, const void* bytes, size_t count,
                        uint32_t delivery);
    uint64_t ComputeDeliveryTime(LoopbackTransport* target, uint64_t connection, uint32_t delivery);
    void DrainReadyPackets();

    uint64_t mCurrentTimeMs = 0;
    NetworkSimulator mSimulator;
    uint64_t mNextConnectionID = 1;
    uint64_t mNextSequence = 0;
    std::vector<LoopbackTransport*> mTransports;
    std::vector<ListenerEntry> mListeners;
    std::vector<Link> mLinks;
    std::vector<PendingPacket> mPending;
    std::map<LoopbackTransport*, std::deque<Event>> mEventQueues;
    std::map<uint64_t, uint64_t> mLastReliableTime;
    std::map<uint64_t, uint64_t> mLastUnreliableTime;
};
} // namespace Tvr
