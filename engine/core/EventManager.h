#pragma once

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectMutex.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Tvr
{
// The engine instance's publish and subscribe hub. Receivers subscribe under one event identifier;
// events are queued and delivered together once per frame by FireQueuedEvents, or delivered at once.
// Only BroadcastEvent may be called from any thread; everything else belongs to the main thread.
class EventManager : public Object
{
public:
    class EventReceiver : public Object
    {
    public:
        ~EventReceiver() override;

        // The identifier this receiver wants to hear; asked again on Unsubscribe.
        virtual uint64_t GetEventIdentifier() const = 0;
        virtual void ReceiveEvent(Handle<Event> event) = 0;
    };

    ~EventManager() override;

    // The manager keeps a reference to the receiver until it is unsubscribed. Subscribing twice under
    // the same identifier adds it once.
    void Subscribe(const Handle<EventReceiver>& receiver);
    // Removes the receiver from the set of the identifier it reports now; a receiver that reports 0
    // (its watched object is gone) is left alone.
    void Unsubscribe(const Handle<EventReceiver>& receiver);

    // Queues the event for the next FireQueuedEvents. Safe from any thread.
    void BroadcastEvent(const Handle<Event>& event);
    // Delivers every event queued before the call, in broadcast order. Events queued while it runs wait
    // for the next call.
    void FireQueuedEvents();
    // Delivers the event now, on the calling thread, to the receivers subscribed when delivery starts,
    // in ascending unique identifier.
    void BroadcastImmediate(const Handle<Event>& event);

    // Receivers currently subscribed under the identifier.
    size_t GetReceiverCount(uint64_t eventIdentifier) const;
    size_t GetQueuedEventCount();

private:
    // Keyed by the receiver's unique identifier, so each receiver is held once and delivery runs in
    // ascending identifier (pool first, then creation order within the pool).
    using ReceiverSet = std::map<uint64_t, Handle<EventReceiver>>;

    std::map<uint64_t, ReceiverSet> mReceivers;
    std::vector<Handle<Event>> mQueue;
    ObjectMutex mQueueMutex;
};
} // namespace Tvr
