#include "engine/processors/SoundProcessor.h"

#include "engine/app/AppRoot.h"
#include "engine/components/SoundComponent.h"
#include "engine/core/TimeManager.h"
#include "engine/scene/GameObject.h"
#include "engine/sound/SoundManager.h"

namespace Tvr
{
namespace
{
// The clock of the first object up the parent chain that names one; the default clock 0 otherwise.
uint64_t ClockOf(const Handle<GameObject>& object)
{
    for (Handle<GameObject> walk = object; walk.Valid(); walk = walk->GetParent())
    {
        if (walk->GetClockIdentifier() != 0)
        {
            return walk->GetClockIdentifier();
        }
    }
    return 0;
}
} // namespace

void SoundProcessor::Process()
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (!root.Valid())
    {
        return;
    }
    // Every frame, also without sound components: fades move and finished channels are released.
    Handle<SoundManager> manager = root->GetSoundManager();
    if (manager.Valid())
    {
        manager->Update();
    }
    Handle<TimeManager> time = root->GetTimeManager();
    // Indexes, not iterators: stopping a sound may run code that changes the pair list.
    for (int i = 0; i < GetPairCount(); ++i)
    {
        const ComponentPair& pair = componentPairs[static_cast<size_t>(i)];
        auto* sound = dynamic_cast<SoundComponent*>(pair.first.Get());
        const Handle<GameObject> object = pair.second;
        if (sound == nullptr || !object.Valid())
        {
            continue;
        }
        sound->AdvanceQueue();
        const bool enabled = object->GetEnabled();
        const bool playing = sound->Playing();
        if (enabled && !playing)
        {
            sound->Play();
        }
        else if (!enabled && playing)
        {
            sound->Stop();
        }
        else if (enabled && playing)
        {
            const bool stopped = time.Valid() && time->GetClock(ClockOf(object)).mTimeScale == 0.0f;
            if (stopped)
            {
                sound->Pause();
            }
            else
            {
                sound->Resume();
            }
            sound->QueueNext();
        }
    }
}
} // namespace Tvr
