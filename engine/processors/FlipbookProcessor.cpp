/*
 * Drives each flipbook from its object's clock and passes the resulting image to the render image
 * component on the same object. Process first deals with disabled objects, then applies the
 * editor's selection rule, resumes what a disabled object had paused, renders the frame and sets
 * the image. The map of disabled flipbooks links frames: an entry is made when an object is found
 * disabled and removed when the flipbook is next handled while enabled.
 */
#include "engine/processors/FlipbookProcessor.h"

#include "engine/app/AppRoot.h"
#include "engine/components/FlipbookComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/core/TimeManager.h"
#include "engine/processors/ProcessorsInternal.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SelectionManager.h"

namespace Tvr
{
void FlipbookProcessor::Process()
{
    const int count = GetPairCount();
    if (count == 0)
    {
        return;
    }
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    const Handle<TimeManager> time = root.Valid() ? root->GetTimeManager() : Handle<TimeManager>();
    const bool editor = root.Valid() && root->GetMode() == AppRoot::Mode::Editor;
    const Handle<SelectionManager> selection = editor ? root->GetSelectionManager() : Handle<SelectionManager>();
    for (int i = 0; i < count && i < GetPairCount(); ++i)
    {
        // Copied, so that the object reference below does not point into the pair list while
        // components are being called.
        const ComponentPair pair = componentPairs[static_cast<size_t>(i)];
        FlipbookComponent* flipbook = ComponentAs<FlipbookComponent>(pair.first);
        const Handle<GameObject>& object = pair.second;
        if (flipbook == nullptr || !object.Valid())
        {
            continue;
        }
        FlipbookComponent& c = *flipbook;
        const uint64_t id = c.GetUniqueID();
        if (!object->GetEnabled())
        {
            // Recorded on the first disabled frame only. A later frame would read the state left
            // by Pause and lose the fact that the flipbook had been playing.
            if (mDisabled.count(id) == 0)
            {
                const bool playing = c.IsPlaying();
                mDisabled[id] = playing;
                if (playing)
                {
                    c.Pause();
                }
            }
            continue;
        }
        const Handle<RenderImageComponent> picture = object->GetComponent<RenderImageComponent>();
        if (!picture.Valid())
        {
            // Leaves a recorded pause in place, so the flipbook resumes only once the object has
            // an image component again.
            continue;
        }
        const float now =
            time.Valid() ? static_cast<float>(time->GetClock(ResolveObjectClock(*object.Get())).mElapsed) : 0.0f;
        if (editor)
        {
            const int frames = c.GetAsset().Valid() ? c.GetAsset()->GetFrameCount() : 0;
            if (selection.Valid() && selection->IsSelected(object))
            {
                // A selected flipbook starts if it has no start time and restarts after its last
                // frame: with 8 frames, a current frame of 8 plays again.
                if (c.GetStartTime() < 0.0f || c.GetCurrentFrame() >= frames)
                {
                    c.Play(now);
                }
            }
            else if (c.IsPlaying())
            {
                c.Stop();
            }
        }
        const auto disabled = mDisabled.find(id);
        if (disabled != mDisabled.end())
        {
            const bool wasPlaying = disabled->second;
            // Erased whether or not it was playing, so that the next disabling records a fresh
            // state.
            mDisabled.erase(disabled);
            if (wasPlaying)
            {
                c.Resume(now);
            }
        }
        if (c.CheckLoadCompleted())
        {
            c.RenderFrame(now);
        }
        if (c.IsPlaying() && time.Valid())
        {
            time->NoteTimeDriven();
        }
        picture->SetImage(c.GetOutputImage());
    }
}
} // namespace Tvr
