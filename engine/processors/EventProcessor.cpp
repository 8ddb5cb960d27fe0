#include "engine/processors/EventProcessor.h"

#include "engine/actions/ActionMonitor.h"
#include "engine/actions/ActionSequence.h"
#include "engine/components/EventComponent.h"
#include "engine/core/DebugManager.h"
#include "engine/core/TimeManager.h"
#include "engine/processors/ProcessorsInternal.h"
#include "engine/scene/GameObject.h"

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
} // namespace

void EventProcessor::Process()
{
    // Network session events are not delivered to receivers yet: the session manager keeps no event
    // queue to drain.
    const int32_t count = static_cast<int32_t>(GetPairCount());
    if (count < 1)
    {
        return;
    }
    const int pool = GetPool();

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
