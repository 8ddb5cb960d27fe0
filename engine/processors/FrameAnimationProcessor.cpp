/*
 * Advances each animation by its object's clock step, points the image at the new frame and fires
 * the events passed on the way. Process takes the animation time before and after the advance, and
 * the span between the two decides which events of the current sequence fire. ShowFrame turns a
 * frame rectangle into texture coordinates, size and draw offset; FireEvent finds the target
 * object and runs its trigger or library actions. A queued sequence starts last, once the current
 * one has stopped playing.
 */
#include "engine/processors/FrameAnimationProcessor.h"

#include "engine/app/AppRoot.h"
#include "engine/components/ActionLibraryComponent.h"
#include "engine/components/EventComponent.h"
#include "engine/components/FrameAnimationComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/core/DebugManager.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"
#include "engine/processors/ProcessorsInternal.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/sequence/ActionSequence.h"

#include <cmath>
#include <vector>

namespace Tvr
{
namespace
{
// Points the picture at the animation's current frame.
void ShowFrame(const FrameAnimationComponent& animation, RenderImageComponent& picture, const Vector2& size)
{
    // The rectangle is worked out against the given size, which may be the authored sheet size and
    // not that of the loaded image.
    const FrameAnimationComponent::FrameRect frame = animation.GetFrame(animation.GetCurrentFrame(), size);
    picture.SetUVOffset({frame.topLeftX, frame.topLeftY});
    // The height is made positive whichever way Y runs: edges at 0.75 and 0.5 give 0.25. The width
    // keeps its sign.
    picture.SetUVScale({frame.bottomRightX - frame.topLeftX, std::fabs(frame.bottomRightY - frame.topLeftY)});
    picture.SetSize(animation.GetFrameRectSize(animation.GetCurrentSequenceIndex(), animation.GetCurrentFrame()));
    // The pivot is a fraction of the whole sheet, not of the frame: 0.125 on a sheet 512 wide
    // gives an offset of 64.
    picture.SetDrawOffset({frame.pivotX * size.x, frame.pivotY * size.y});
}

// The target is resolved relative to the animated object. An event without a reference, target or
// action monitor does nothing.
void FireEvent(const FrameAnimationComponent::FrameEvent& event, const Handle<GameObject>& object, int pool)
{
    if (!event.targetReference.Valid())
    {
        return;
    }
    const Handle<GameObject> target = ResolveGameObjectReference(object, event.targetReference);
    const Handle<ActionMonitor> monitor = FindActionMonitor(pool);
    if (!target.Valid() || !monitor.Valid())
    {
        return;
    }
    if (event.type == ClipFrameEventType_Trigger)
    {
        for (const Handle<GameComponent>& component : target->GetComponentList())
        {
            const EventComponent* receiver = ComponentAs<EventComponent>(component);
            // No break follows a match: each trigger component on the target runs its actions.
            if (receiver != nullptr &&
                receiver->GetEventType() == static_cast<uint32_t>(EventComponent::EventType::Trigger))
            {
                monitor->RunAction(receiver->GetActions(), "Animation Trigger", target, DebugTag::Animation);
            }
        }
    }
    else if (event.type == ClipFrameEventType_ActionLibrary)
    {
        const Handle<ActionLibraryComponent> library = target->GetComponent<ActionLibraryComponent>();
        const char* name = event.name.Valid() ? event.name->CString() : "";
        const Handle<ActionSequence> action = library.Valid() ? library->GetAction(name) : Handle<ActionSequence>();
        // A target without a library, or a library without an action of that name, ignores the
        // event.
        if (action.Valid())
        {
            monitor->RunAction(action, name, target, DebugTag::Animation);
        }
    }
}
} // namespace

void FrameAnimationProcessor::Process()
{
    const int count = GetPairCount();
    const int pool = GetPool();
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    const bool editor = root.Valid() && root->GetMode() == AppRoot::Mode::Editor;
    for (int i = 0; i < count && i < GetPairCount(); ++i)
    {
        const ComponentPair pair = componentPairs[static_cast<size_t>(i)];
        const Handle<FrameAnimationComponent> animation(ComponentAs<FrameAnimationComponent>(pair.first));
        const Handle<GameObject>& object = pair.second;
        if (!animation.Valid() || !object.Valid())
        {
            continue;
        }
        FrameAnimationComponent& c = *animation.Get();
        if (!object->GetEnabled())
        {
            // Stopped animations are left as they are. Without the rewind flag a playing one keeps
            // its time and goes on from there when the object is enabled.
            if (c.GetPlaying() && c.GetRewindWhenDisabled())
            {
                c.Reset();
            }
            continue;
        }
        const float step = GetObjectClockDelta(*object.Get(), pool);
        // Must be read before AdvanceFrame, since it becomes the start of the event window.
        const float previous = c.GetTime();
        const Handle<RenderImageComponent> picture = object->GetComponent<RenderImageComponent>();
        Vector2 size = picture.Valid() ? picture->PixelSize() : Vector2::ZERO;
        // An animation whose object has no image, or an image of zero size, is not advanced, so
        // its event window stays empty as well.
        if (!(size == Vector2::ZERO))
        {
            const Vector2 authored = c.GetAuthoredImageSize();
            if (!(authored == Vector2::ZERO))
            {
                if (editor)
                {
                    // In the editor the loaded size becomes the authored one, as long as an
                    // authored size was already set.
                    c.SetAuthoredImageSize(size);
                }
                else if (std::fabs(authored.LengthSquared() - size.LengthSquared()) >= 1e-5f)
                {
                    // The sheet was resized (on export, say): the rectangles keep their authored pixels.
                    size = authored;
                }
            }
            if (c.GetPlaying() && step > 0.0f && root->GetTimeManager().Valid())
            {
                root->GetTimeManager()->NoteTimeDriven();
            }
            if (!(size == Vector2::ZERO) && c.AdvanceFrame(step, false))
            {
                ShowFrame(c, *picture.Get(), size);
            }
        }
        const FrameAnimationComponent::Sequence* sequence = c.GetCurrentSequence();
        if (sequence != nullptr && c.GetPlaying() && !sequence->events.empty())
        {
            // The window's lower end wraps with the sequence, its upper end does not.
            const float from = std::fmod(previous, sequence->length);
            // With a length of 2, a previous time of 2.5 and a new time of 2.75, the window runs
            // from 0.5 to 0.75 and an event at 0.6 fires.
            const float to = from + (c.GetTime() - previous);
            // A copy: the actions an event starts may edit the animation's sequences.
            const std::vector<FrameAnimationComponent::FrameEvent> events = sequence->events;
            for (const FrameAnimationComponent::FrameEvent& event : events)
            {
                // Open below and closed above, so an event right on the boundary between two
                // frames fires in the earlier one and not again in the later.
                if (from < event.time && event.time <= to)
                {
                    FireEvent(event, object, pool);
                }
            }
        }
        if (!c.GetPlaying() && c.GetQueuedSequence() != -1)
        {
            // Played before the queue is cleared, because the index is read from the queue; -1
            // means nothing is queued.
            c.Play(c.GetQueuedSequence());
            c.SetQueuedSequence(-1);
        }
    }
}
} // namespace Tvr
