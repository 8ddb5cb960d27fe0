#include "engine/processors/EventProcessor.h"

#include "engine/app/AppRoot.h"
#include "engine/components/EventComponent.h"
#include "engine/core/DebugManager.h"
#include "engine/core/ObjectIdentifier.h"
#include "engine/core/TimeManager.h"
#include "engine/network/SessionManager.h"
#include "engine/processors/ProcessorsInternal.h"
#include "engine/scene/GameObject.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/sequence/ActionSequence.h"

#include <vector>

namespace Tvr
{
namespace
{
using EventType = EventComponent::EventType;

constexpr uint32_t Kind(EventType type)
{
    return static_cast<uint32_t>(type);
}

// A receiver's sequence starts only when it exists and is idle: restarting a running one would throw away
// the step it is waiting on.
bool CanStart(const Handle<ActionSequence>& sequence)
{
    return sequence.Valid() && sequence->GetCurrentIndex() < 0;
}

void Start(const Handle<ActionSequence>& sequence, const Handle<GameObject>& object, DebugTag tag, int pool)
{
    if (!CanStart(sequence))
    {
        return;
    }
    // Taken for each start: a sequence's first step may change what the instance holds.
    const Handle<ActionMonitor> monitor = FindActionMonitor(pool);
    if (monitor.Valid())
    {
        monitor->RunAction(sequence, "", object, tag);
    }
}
struct SessionEvent
{
    uint32_t receiverType = 0;
    DebugTag tag = DebugTag::None;
    double value = 0.0;
};

void DrainSessionEvents(int pool, std::vector<SessionEvent>& out)
{
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    const Handle<SessionManager> session = root.Valid() ? root->GetSessionManager() : Handle<SessionManager>();
    if (!session.Valid())
    {
        return;
    }
    for (SessionManager::Event event = session->PollEvent(); event.type != SessionManager::None;
         event = session->PollEvent())
    {
        switch (event.type)
        {
        case SessionManager::SessionStarted:
            out.push_back({Kind(EventType::NetworkSessionStarted), DebugTag::NetworkSessionStarted, 0.0});
            break;
        case SessionManager::SessionEnded:
            out.push_back({Kind(EventType::NetworkSessionEnded), DebugTag::NetworkSessionEnded, 0.0});
            break;
        case SessionManager::JoinRejected:
            out.push_back({Kind(EventType::NetworkSessionEnded), DebugTag::NetworkSessionEnded,
                           static_cast<double>(event.rejectReason)});
            break;
        case SessionManager::PlayerJoined:
            out.push_back({Kind(EventType::NetworkPlayerJoined), DebugTag::NetworkPlayerJoined,
                           static_cast<double>(session->GetSlotForPeer(event.peer))});
            break;
        case SessionManager::PlayerLeft:
            out.push_back({Kind(EventType::NetworkPlayerLeft), DebugTag::NetworkPlayerLeft,
                           static_cast<double>(session->GetSlotForPeer(event.peer))});
            break;
        case SessionManager::InviteReceived:
            out.push_back({Kind(EventType::NetworkInviteReceived), DebugTag::NetworkInviteReceived, 0.0});
            break;
        default:
            // User data is the game's own business; no receiver handles it.
            break;
        }
    }
}

// Session receivers run on the default clock, with the event's value as their first parameter.
void StartForSessionEvent(const Handle<ActionSequence>& sequence, const GameObject& object, const SessionEvent& event,
                          int pool)
{
    if (!CanStart(sequence))
    {
        return;
    }
    const Handle<ActionMonitor> monitor = FindActionMonitor(pool);
    if (!monitor.Valid())
    {
        return;
    }
    ActionMonitor::ActionContext context;
    context.ownerObject = object.GetPersistentIdentifier();
    context.clock = 0;
    context.debugTag = event.tag;
    context.contextIdentifier = CreatePersistentIdentifier();
    context.parameters[0] = event.value;
    monitor->RunActionWithCustomContext(sequence, "", context);
}
} // namespace

void EventProcessor::Process()
{
    const int pool = GetPool();
    // This processor is the session queue's only consumer: it is emptied every frame, listened to or not.
    std::vector<SessionEvent> sessionEvents;
    DrainSessionEvents(pool, sessionEvents);
    const int32_t count = static_cast<int32_t>(GetPairCount());
    if (count < 1)
    {
        return;
    }

    // Start receivers fire on disabled objects too, and only once in their life, even when their sequence
    // could not start.
    for (int32_t i = 0; i < count && i < GetPairCount(); ++i)
    {
        // Copied: a sequence's first step may add or remove pairs, even take its own receiver away, and
        // the copy keeps both alive until the start is over.
        const ComponentPair pair = componentPairs[static_cast<size_t>(i)];
        EventComponent* receiver = ComponentAs<EventComponent>(pair.first);
        if (receiver == nullptr || !pair.second.Valid() || receiver->GetEventType() != Kind(EventType::Start) ||
            receiver->GetStartDone())
        {
            continue;
        }
        receiver->SetStartDone(true);
        Start(receiver->GetActions(), pair.second, DebugTag::Start, pool);
    }

    const Handle<TimeManager> time = FindTimeManager(pool);
    for (int32_t i = 0; i < count && i < GetPairCount(); ++i)
    {
        const ComponentPair pair = componentPairs[static_cast<size_t>(i)];
        EventComponent* receiver = ComponentAs<EventComponent>(pair.first);
        const Handle<GameObject>& object = pair.second;
        if (receiver == nullptr || !object.Valid())
        {
            continue;
        }
        const bool enabled = object->GetEnabled();
        bool chosen = false;
        DebugTag tag = DebugTag::None;
        switch (static_cast<EventType>(receiver->GetEventType()))
        {
        case EventType::Idle:
            // Pauses with the object's clock: a stopped clock starts nothing.
            if (enabled && time.Valid() && time->GetClock(ResolveObjectClock(*object)).mTimeScale > 0.0f)
            {
                chosen = true;
                tag = DebugTag::Idle;
            }
            break;
        case EventType::Trigger:
            if (receiver->GetTriggerPending())
            {
                receiver->SetTriggerPending(false);
                chosen = true;
                tag = DebugTag::Trigger;
            }
            break;
        case EventType::Enabled:
            chosen = enabled && !receiver->GetEnabledLastSeen();
            tag = DebugTag::Enabled;
            break;
        case EventType::Disabled:
            chosen = !enabled && receiver->GetEnabledLastSeen();
            tag = DebugTag::Enabled;
            break;
        case EventType::NetworkSessionStarted:
        case EventType::NetworkSessionEnded:
        case EventType::NetworkPlayerJoined:
        case EventType::NetworkPlayerLeft:
        case EventType::NetworkInviteReceived:
            for (const SessionEvent& event : sessionEvents)
            {
                if (event.receiverType == receiver->GetEventType())
                {
                    StartForSessionEvent(receiver->GetActions(), *object, event, pool);
                }
            }
            break;
        default:
            break;
        }
        // Recorded for every kind, so a receiver whose type is changed later starts from the true state.
        receiver->SetEnabledLastSeen(enabled);
        if (chosen)
        {
            Start(receiver->GetActions(), object, tag, pool);
        }
    }
}
} // namespace Tvr
