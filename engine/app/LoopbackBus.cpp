/*
 * Carries bytes between transports in two stages. Send and Broadcast give a packet a due time and
 * put it into mPending; advancing the clock moves due packets into the target's event queue, which
 * PollFor empties one event at a time. Connected and Disconnected events skip the first stage. A
 * link has one connection identifier per end, and packets and events carry the identifier of the
 * end that receives them. No call takes a lock, so callers must keep them from overlapping.
 */
#include "engine/app/LoopbackBus.h"

#include <algorithm>
#include <cstring>

namespace Tvr
{
void LoopbackBus::SetCurrentTimeMs(uint64_t milliseconds)
{
    mCurrentTimeMs = std::max(mCurrentTimeMs, milliseconds);
    // Even a packet without latency waits for this call, because Send only schedules it; a call
    // with an unchanged time is enough to deliver it.
    DrainReadyPackets();
}

void LoopbackBus::RegisterTransport(LoopbackTransport* transport)
{
    if (transport == nullptr || std::find(mTransports.begin(), mTransports.end(), transport) != mTransports.end())
    {
        return;
    }
    mTransports.push_back(transport);
}

void LoopbackBus::UnregisterTransport(LoopbackTransport* transport)
{
    if (transport == nullptr)
    {
        return;
    }
    StopListening(transport);
    RemoveLinksForTransport(transport);
    mPending.erase(std::remove_if(mPending.begin(), mPending.end(),
                                  [transport](const PendingPacket& packet) { return packet.target == transport; }),
                   mPending.end());
    mTransports.erase(std::remove(mTransports.begin(), mTransports.end(), transport), mTransports.end());
    // Must follow the removal of the links: closing them queues Disconnected for this transport
    // too, which would create its queue again under a pointer that may no longer be valid.
    mEventQueues.erase(transport);
}

bool LoopbackBus::StartListening(LoopbackTransport* transport, uint16_t port)
{
    if (transport == nullptr || port == 0 || FindListener(port) != nullptr)
    {
        return false;
    }
    for (const ListenerEntry& entry : mListeners)
    {
        if (entry.transport == transport)
        {
            return false;
        }
    }
    mListeners.push_back({port, transport});
    return true;
}

void LoopbackBus::StopListening(LoopbackTransport* transport)
{
    // Only the listener entry goes; links already made through the port stay open.
    mListeners.erase(std::remove_if(mListeners.begin(), mListeners.end(),
                                    [transport](const ListenerEntry& entry) { return entry.transport == transport; }),
                     mListeners.end());
}

// The listener is not asked: the link can carry packets as soon as this returns, and the listener
// learns its own identifier from its Connected event.
uint64_t LoopbackBus::Connect(LoopbackTransport* transport, uint16_t port)
{
    LoopbackTransport* listener = FindListener(port);
    if (listener == nullptr || transport == nullptr)
    {
        return 0;
    }
    // Two identifiers at once, one for each end.
    const uint64_t connection = mNextConnectionID;
    // Counting starts at 1, so the first link gets 1 and 2, the next 3 and 4, and 0 stays free to
    // mean failure.
    mNextConnectionID += 2;
    mLinks.push_back({transport, connection, listener, connection + 1});
    EnqueueEvent(transport, Event{Connected, connection, {}, Reliable});
    EnqueueEvent(listener, Event{Connected, connection + 1, {}, Reliable});
    return connection;
}

void LoopbackBus::Disconnect(LoopbackTransport* transport, uint64_t connection)
{
    // Both ends get a Disconnected event, the caller included. An unknown connection gives an
    // index past the end, which RemoveLinkAt ignores.
    RemoveLinkAt(FindLinkIndex(transport, connection), true);
}

bool LoopbackBus::Send(LoopbackTransport* transport, uint64_t connection, const void* bytes, size_t count,
                       uint32_t delivery)
{
    const size_t index = FindLinkIndex(transport, connection);
    if (index >= mLinks.size() || count == 0 || bytes == nullptr)
    {
        return false;
    }
    const Link& link = mLinks[index];
    // The pointer alone cannot tell the ends apart when a transport has connected to its own port,
    // so the identifier is compared as well.
    const bool initiatorEnd = link.initiator == transport && link.initiatorConnection == connection;
    LoopbackTransport* target = initiatorEnd ? link.acceptor : link.initiator;
    const uint64_t targetConnection = initiatorEnd ? link.acceptorConnection : link.initiatorConnection;
    if (!ShouldDropPacket(delivery))
    {
        SchedulePacket(target, targetConnection, bytes, count, delivery);
    }
    // Also true for a packet that was dropped: the result tells only that the link exists and
    // there were bytes to send.
    return true;
}

void LoopbackBus::Broadcast(LoopbackTransport* transport, const void* bytes, size_t count, uint32_t delivery,
                            uint64_t exceptedConnection)
{
    if (transport == nullptr || bytes == nullptr || count == 0)
    {
        return;
    }
    // Indexed: scheduling never changes the links.
    for (size_t i = 0; i < mLinks.size(); ++i)
    {
        const Link link = mLinks[i];
        LoopbackTransport* target = nullptr;
        uint64_t ownConnection = 0;
        uint64_t targetConnection = 0;
        if (link.initiator == transport)
        {
            target = link.acceptor;
            ownConnection = link.initiatorConnection;
            targetConnection = link.acceptorConnection;
        }
        else if (link.acceptor == transport)
        {
            target = link.initiator;
            ownConnection = link.acceptorConnection;
            targetConnection = link.initiatorConnection;
        }
        else
        {
            continue;
        }
        // The exception is the caller's own identifier of a link, not the far end's; 0 excludes
        // nobody, since no link has that identifier.
        if (target == nullptr || ownConnection == exceptedConnection)
        {
            continue;
        }
        // Loss is decided for each link separately, so one unreliable broadcast can reach some
        // receivers and miss others.
        if (!ShouldDropPacket(delivery))
        {
            SchedulePacket(target, targetConnection, bytes, count, delivery);
        }
    }
}

LoopbackBus::Event LoopbackBus::PollFor(LoopbackTransport* transport)
{
    auto queue = mEventQueues.find(transport);
    if (queue == mEventQueues.end() || queue->second.empty())
    {
        return Event();
    }
    Event event = std::move(queue->second.front());
    queue->second.pop_front();
    return event;
}

LoopbackTransport* LoopbackBus::FindListener(uint16_t port) const
{
    for (const ListenerEntry& entry : mListeners)
    {
        if (entry.port == port)
        {
            return entry.transport;
        }
    }
    return nullptr;
}

uint64_t LoopbackBus::AllocateConnectionID()
{
    return mNextConnectionID++;
}

void LoopbackBus::EnqueueEvent(LoopbackTransport* transport, Event event)
{
    if (transport == nullptr)
    {
        return;
    }
    // The queue is made on first use, so events can be queued for a transport that has never
    // polled.
    mEventQueues[transport].push_back(std::move(event));
}

size_t LoopbackBus::FindLinkIndex(LoopbackTransport* transport, uint64_t connection) const
{
    for (size_t i = 0; i < mLinks.size(); ++i)
    {
        const Link& link = mLinks[i];
        if ((link.initiator == transport && link.initiatorConnection == connection) ||
            (link.acceptor == transport && link.acceptorConnection == connection))
        {
            return i;
        }
    }
    // The size of mLinks means not found; callers must test for it before indexing.
    return mLinks.size();
}

void LoopbackBus::RemoveLinkAt(size_t index, bool notify)
{
    if (index >= mLinks.size())
    {
        return;
    }
    // A copy, because the erase below invalidates references into mLinks while both ends are still
    // needed.
    const Link link = mLinks[index];
    mLinks.erase(mLinks.begin() + static_cast<std::ptrdiff_t>(index));
    for (uint64_t connection : {link.initiatorConnection, link.acceptorConnection})
    {
        // Identifiers are not used again, so these entries would only pile up.
        mLastReliableTime.erase(connection);
        mLastUnreliableTime.erase(connection);
    }
    // Reliable packets in flight on the closing link still arrive, ahead of the Disconnected event.
    std::vector<PendingPacket> kept;
    kept.reserve(mPending.size());
    // Splits the packets three ways: those of other links are kept, reliable ones of this link are
    // delivered now whatever their due time, and its unreliable ones are discarded.
    for (PendingPacket& packet : mPending)
    {
        const bool onLink = (packet.target == link.initiator && packet.connection == link.initiatorConnection) ||
                            (packet.target == link.acceptor && packet.connection == link.acceptorConnection);
        if (!onLink)
        {
            kept.push_back(std::move(packet));
        }
        else if (packet.delivery == Reliable)
        {
            // mPending is in send order and reliable due times never decrease along a connection,
            // so this is the order in which the clock would have delivered them.
            EnqueueEvent(packet.target, Event{Data, packet.connection, std::move(packet.data), packet.delivery});
        }
    }
    mPending = std::move(kept);
    if (notify)
    {
        EnqueueEvent(link.initiator, Event{Disconnected, link.initiatorConnection, {}, Reliable});
        EnqueueEvent(link.acceptor, Event{Disconnected, link.acceptorConnection, {}, Reliable});
    }
}

void LoopbackBus::RemoveLinksForTransport(LoopbackTransport* transport)
{
    for (size_t i = 0; i < mLinks.size();)
    {
        if (mLinks[i].initiator == transport || mLinks[i].acceptor == transport)
        {
            // The erase moves the next link into position i, so i advances only in the other
            // branch.
            RemoveLinkAt(i, true);
        }
        else
        {
            ++i;
        }
    }
}

bool LoopbackBus::ShouldDropPacket(uint32_t delivery)
{
    if (delivery != Unreliable)
    {
        return false;
    }
    const float chance = mSimulator.GetConfig().unreliable.dropChance;
    // With a chance of 0 no number is drawn, which leaves the sequence for jitter untouched. A
    // chance of 0.25 drops the packet for draws below 0.25; a chance of 1 drops every one, as
    // draws stay below 1.
    return chance > 0.0f && mSimulator.NextFloat01() < chance;
}

void LoopbackBus::SchedulePacket(LoopbackTransport* target, uint64_t connection, const void* bytes, size_t count,
                                 uint32_t delivery)
{
    if (target == nullptr || bytes == nullptr || count == 0)
    {
        return;
    }
    PendingPacket packet;
    packet.target = target;
    packet.connection = connection;
    packet.delivery = delivery;
    const auto* source = static_cast<const uint8_t*>(bytes);
    // Copies the bytes, so the caller may reuse its buffer at once.
    packet.data.assign(source, source + count);
    packet.deliveryTimeMs = ComputeDeliveryTime(target, connection, delivery);
    packet.sequence = mNextSequence++;
    mPending.push_back(std::move(packet));
}

uint64_t LoopbackBus::ComputeDeliveryTime(LoopbackTransport* /*target*/, uint64_t connection, uint32_t delivery)
{
    const NetworkSimulator::Config config = mSimulator.GetConfig();
    const NetworkSimulator::Profile& profile = delivery == Reliable ? config.reliable : config.unreliable;
    int64_t latency = profile.latencyMs;
    if (profile.jitterMs > 0)
    {
        const int64_t jitter = profile.jitterMs;
        // With latency 50 and jitter 20 the draw is 0 to 40, the offset -20 to 20 and the delay 30
        // to 70 ms. With latency 10 an offset of -20 would give -10, which becomes 0; hence the
        // signed arithmetic.
        const int64_t offset =
            static_cast<int64_t>(mSimulator.NextU32InRange(static_cast<uint32_t>(2 * jitter + 1))) - jitter;
        latency = std::max<int64_t>(latency + offset, 0);
    }
    uint64_t time = mCurrentTimeMs + static_cast<uint64_t>(latency);
    // Ordering is kept per receiving connection and per delivery method, so the two directions of
    // a link, or its reliable and unreliable packets, may overtake each other.
    std::map<uint64_t, uint64_t>* last = nullptr;
    if (delivery == Reliable)
    {
        last = &mLastReliableTime;
    }
    else if (delivery == Unreliable && !config.unreliable.allowReorder)
    {
        last = &mLastUnreliableTime;
    }
    else
    {
        return time;
    }
    auto found = last->find(connection);
    if (found != last->end())
    {
        // If one packet is due at 170 and a later one draws 140, the later one is raised to 170;
        // the equal times are then settled by sequence.
        time = std::max(time, found->second);
    }
    (*last)[connection] = time;
    return time;
}

void LoopbackBus::DrainReadyPackets()
{
    for (;;)
    {
        // Each pass looks for the earliest due packet, with the size of mPending standing for none
        // found. Events thus enter the queues by due time, even when one clock step covers many
        // packets.
        size_t best = mPending.size();
        for (size_t i = 0; i < mPending.size(); ++i)
        {
            const PendingPacket& packet = mPending[i];
            if (packet.deliveryTimeMs > mCurrentTimeMs)
            {
                continue;
            }
            if (best == mPending.size() || packet.deliveryTimeMs < mPending[best].deliveryTimeMs ||
                (packet.deliveryTimeMs == mPending[best].deliveryTimeMs && packet.sequence < mPending[best].sequence))
            {
                best = i;
            }
        }
        if (best == mPending.size())
        {
            return;
        }
        PendingPacket packet = std::move(mPending[best]);
        // Keeps the rest in send order, which RemoveLinkAt relies on; swapping in the last element
        // would break that.
        mPending.erase(mPending.begin() + static_cast<std::ptrdiff_t>(best));
        EnqueueEvent(packet.target, Event{Data, packet.connection, std::move(packet.data), packet.delivery});
    }
}
} // namespace Tvr
