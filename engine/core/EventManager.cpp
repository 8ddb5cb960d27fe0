#include "engine/core/EventManager.h"

#include "engine/core/Log.h"

#include <utility>

namespace Tvr
{
EventManager::EventReceiver::~EventReceiver() = default;

EventManager::~EventManager()
{
    // Releasing a receiver or an event may run its Shutdown, which may still call back into this
    // manager: let that happen against empty containers, not ones half destroyed.
    std::vector<Handle<Event>> queue;
    {
        ScopedObjectMutex lock(mQueueMutex);
        queue.swap(mQueue);
    }
    std::map<uint64_t, ReceiverSet> receivers;
    receivers.swap(mReceivers);
}

void EventManager::Subscribe(const Handle<EventReceiver>& receiver)
{
    if (!receiver.Valid())
    {
        TVR_LOG_MESSAGE("EventManager::Subscribe: the receiver no longer exists");
        return;
    }
    const uint64_t eventIdentifier = receiver->GetEventIdentifier();
    mReceivers[eventIdentifier].try_emplace(receiver.GetUniqueID(), receiver);
}

void EventManager::Unsubscribe(const Handle<EventReceiver>& receiver)
{
    if (!receiver.Valid())
    {
        return;
    }
    const uint64_t eventIdentifier = receiver->GetEventIdentifier();
    if (eventIdentifier == 0)
    {
        return;
    }
    // Only the set of the identifier reported now is searched: a receiver that changed what it watches
    // without unsubscribing first stays where it was added.
    ReceiverSet& receivers = mReceivers[eventIdentifier];
    auto found = receivers.find(receiver.GetUniqueID());
    if (found == receivers.end())
    {
        return;
    }
    // Dropping the set's reference may destroy the receiver, and its Shutdown may subscribe or
    // unsubscribe: keep the reference until the set is consistent again.
    Handle<EventReceiver> released = found->second;
    receivers.erase(found);
}

void EventManager::BroadcastEvent(const Handle<Event>& event)
{
    if (!event.Valid())
    {
        TVR_LOG_MESSAGE("EventManager::BroadcastEvent: the event no longer exists");
        return;
    }
    ScopedObjectMutex lock(mQueueMutex);
    mQueue.push_back(event);
}

void EventManager::FireQueuedEvents()
{
    std::vector<Handle<Event>> events;
    {
        ScopedObjectMutex lock(mQueueMutex);
        events.swap(mQueue);
    }
    // The mutex is free again: receivers and other threads may queue events, which wait for the next
    // frame.
    for (const Handle<Event>& event : events)
    {
        BroadcastImmediate(event);
    }
}

void EventManager::BroadcastImmediate(const Handle<Event>& event)
{
    if (!event.Valid())
    {
        TVR_LOG_MESSAGE("EventManager::BroadcastImmediate: the event no longer exists");
        return;
    }
    // Our own reference: a receiver may clear the handle the caller passed.
    Event* target = event.Get();
    Handle<Event> keep(target);
    auto found = mReceivers.find(target->GetEventIdentifier());
    if (found == mReceivers.end())
    {
        return;
    }

    // The receivers are fixed when delivery starts, and the copy keeps each of them alive, so receivers
    // may subscribe and unsubscribe anyone during delivery. The set's references already keep every
    // receiver valid, so the copies are taken straight from the pointers without asking the tracker.
    std::vector<Handle<EventReceiver>> receivers;
    receivers.reserve(found->second.size());
    for (const auto& entry : found->second)
    {
        if (entry.second.Get() != nullptr)
        {
            receivers.emplace_back(entry.second.Get());
        }
    }
    for (const Handle<EventReceiver>& receiver : receivers)
    {
        receiver->ReceiveEvent(Handle<Event>(target));
    }
}

size_t EventManager::GetReceiverCount(uint64_t eventIdentifier) const
{
    auto found = mReceivers.find(eventIdentifier);
    return found == mReceivers.end() ? 0 : found->second.size();
}

size_t EventManager::GetQueuedEventCount()
{
    ScopedObjectMutex lock(mQueueMutex);
    return mQueue.size();
}
} // namespace Tvr
