/*
 * Plays sounds on 32 channels, summing them into the blocks that the output device asks for on its
 * own thread. Play or SetNextSound fills a free channel on the main thread and publishes it
 * through its atomic state; MixAllChannels then pulls frames from the channel's decoder through
 * MixChannel, MixPCMFrames and AdvanceSource, and marks it finished when they run out. Update, on
 * the main thread, releases finished channels, moves fades and turns the stored value references
 * into plain floats for the mixer. Init has to come before playing, and Shutdown halts the device
 * before it closes decoders.
 */
#include "engine/sound/SoundManager.h"

// Sections: [LIFE] [CHANNELS] [VOLUMES] [EXCLUSIVE SLOTS] [UPDATE] [MIXING]

#include "engine/app/AppRoot.h"
#include "engine/app/FileProblems.h"
#include "engine/assets/SoundAsset.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/TimeManager.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/SoundFwd.h"

#include <algorithm>
#include <cmath>

namespace Tvr
{
namespace
{
// The states as plain integers, because the channel's atomic holds a uint32_t and not the enum.
constexpr uint32_t kFree = static_cast<uint32_t>(SoundManager::ChannelState::Free);
constexpr uint32_t kQueued = static_cast<uint32_t>(SoundManager::ChannelState::Queued);
constexpr uint32_t kPlaying = static_cast<uint32_t>(SoundManager::ChannelState::Playing);
constexpr uint32_t kFinished = static_cast<uint32_t>(SoundManager::ChannelState::Finished);
// A fade whose volume is nearer to its target than this counts as arrived.
constexpr float kFadeSnap = 0.00001f;
// Below this speed MixPCMFrames produces nothing, which MixAllChannels takes for the end of the
// sound.
constexpr float kMinimumPitch = 0.001f;
constexpr uint32_t kMaximumStepFrames = 1u << 20;
constexpr float kMaximumStep = static_cast<float>(kMaximumStepFrames);

// NaN counts as silence.
float ClampVolume(double value)
{
    // Written as a negated comparison because NaN fails every comparison; a test for value <= 0.0
    // would let it through to the mix.
    if (!(value > 0.0))
    {
        return 0.0f;
    }
    return value >= 1.0 ? 1.0f : static_cast<float>(value);
}

// Negative values, -0 and NaN stop the channel.
float ClampPitch(double value)
{
    return value > 0.0 ? static_cast<float>(value) : 0.0f;
}
} // namespace

/* [LIFE] */

SoundManager::~SoundManager()
{
    // Runs before the members are destroyed, so the channels still exist while the device goes.
    // After Shutdown the pointer is null and this does nothing.
    delete mDevice;
}

// Resets every channel, slot and volume before the device starts, because the callback may run as
// soon as Start has opened the stream. It can be called again: the earlier device is deleted and
// replaced.
void SoundManager::Init()
{
    mDeviceRunning = false;
    mSilentFrames = 0.0;
    delete mDevice;
    mDevice = SoundDevice::Create();
    for (Sample& sample : mSamples)
    {
        sample.decoder.Close();
        sample.sound.Clear();
        sample.state.store(kFree);
        sample.nextChannel.store(-1);
    }
    // Slots 0 and 1 exist from the start without names; GetExclusiveChannel appends the named ones
    // from 2 on.
    mExclusiveSlots.assign(2, -1);
    mSlotNames.clear();
    for (int type = 0; type < kSampleTypeCount; ++type)
    {
        mSampleTypeVolumes[type].store(1.0f);
        mSampleTypeVolumeReferences[type] = ValueReference(1.0);
    }
    mMasterVolume.store(1.0f);
    mMasterVolumeReference = ValueReference(1.0);
    mLookupString = StringObject::CreateFromCString("", GetPool());
    if (mDevice != nullptr && mDevice->Start(kSoundOutputChannels, kSoundOutputRate, &SoundManager::MixCallback, this))
    {
        // Stays false when there is no device or it fails to start, and Update then drives the
        // mixing itself.
        mDeviceRunning = true;
    }
}

// The order matters: StopAll merely raises flags on playing channels, so the device must have
// stopped calling the mixer before the decoders are closed under it.
void SoundManager::Shutdown()
{
    StopAll();
    if (mDevice != nullptr && mDeviceRunning)
    {
        mDevice->Stop();
        mDeviceRunning = false;
    }
    delete mDevice;
    mDevice = nullptr;
    // The audio thread has run for the last time: every channel is the main thread's again.
    for (Sample& sample : mSamples)
    {
        sample.decoder.Close();
        sample.sound.Clear();
        sample.nextChannel.store(-1);
        sample.state.store(kFree);
    }
    mSlotNames.clear();
    mLookupString.Clear();
}

/* [CHANNELS] */

int SoundManager::AllocateChannel(const Handle<SoundAsset>& sound, SampleType type)
{
    // Takes the lowest free channel and resets all that its last sound left behind. The state is
    // left at Free, so the mixer ignores the channel until the caller stores Playing or Queued.
    if (!sound.Valid() || !sound->Loaded() || sound->IsUnreadable())
    {
        return -1;
    }
    for (int channel = 0; channel < kChannelCount; ++channel)
    {
        Sample& sample = mSamples[channel];
        // A finished channel is not free yet: it can be taken again only after Update has released
        // it.
        if (sample.state.load() != kFree)
        {
            continue;
        }
        if (!sample.decoder.Open(sound->GetBytes(), static_cast<size_t>(sound->GetSize())))
        {
            // A looping sound asks again every frame: remembered, so that it is not opened again (nor
            // reported again) until it is reloaded.
            TVR_REPORT_FILE_PROBLEM("Sound %s is damaged or not in a form the player reads: it stays silent.",
                                    sound->GetPath());
            sound->MarkUnreadable();
            return -1;
        }
        sample.stopRequested.store(false);
        sample.paused.store(false);
        // The channel holds the asset for as long as its decoder is open; ReleaseChannel closes
        // the decoder first and then lets go of the sound.
        sample.sound = sound;
        sample.currentVolume.store(1.0f);
        sample.volume = ValueReference(1.0);
        sample.targetVolume = ValueReference(1.0);
        sample.fadeRate = 0.0f;
        sample.sampleType = type;
        sample.pitch = ValueReference(1.0);
        sample.currentPitch.store(1.0f);
        // A negative value means that no block has been mixed yet, so MixChannel starts at the
        // full gain and does not ramp up to it.
        sample.lastGain = -1.0f;
        sample.stopWhenSilent = false;
        sample.looping.store(false);
        sample.nextChannel.store(-1);
        sample.fraction = 0.0f;
        sample.sourceEnded = false;
        // An empty buffer makes the mixer's first AdvanceSource call read from the decoder.
        sample.framesAvailable = 0;
        sample.cursor = 0;
        return channel;
    }
    return -1;
}

// Main thread only, for a channel the mixer has given up. Free is stored last, once nothing of the
// old sound remains.
void SoundManager::ReleaseChannel(int channel)
{
    if (!IsChannel(channel))
    {
        return;
    }
    Sample& sample = mSamples[channel];
    ClearExclusiveChannel(channel);
    sample.decoder.Close();
    sample.sound.Clear();
    sample.stopRequested.store(false);
    sample.nextChannel.store(-1);
    sample.state.store(kFree);
}

// The mixer may not close decoders or drop handles, so it just marks a channel Finished and the
// cleanup waits for this call.
void SoundManager::RetireFinishedSamples()
{
    for (int channel = 0; channel < kChannelCount; ++channel)
    {
        if (mSamples[channel].state.load() == kFinished)
        {
            ReleaseChannel(channel);
        }
    }
}

// Storing Playing is the handover: it comes after all the plain fields are written, so a mixer
// that sees the state sees them too. The sound can be heard from the next block on.
int SoundManager::Play(const Handle<SoundAsset>& sound, SampleType type)
{
    const int channel = AllocateChannel(sound, type);
    if (channel >= 0)
    {
        mSamples[channel].state.store(kPlaying);
    }
    return channel;
}

int SoundManager::SetNextSound(const Handle<SoundAsset>& sound, int channel, SampleType type)
{
    if (!IsChannel(channel))
    {
        return -1;
    }
    const int next = AllocateChannel(sound, type);
    if (next >= 0)
    {
        // Queued has to be stored before the link. The other way round, the mixer could follow the
        // link, fail its exchange from Queued to Playing, and the follow-up would never start.
        mSamples[next].state.store(kQueued);
        mSamples[channel].nextChannel.store(next);
    }
    return next;
}

// Does not end the channel itself: the mixer sees the flag in its next block and marks the channel
// Finished, and a later Update releases it. The exclusive slot is emptied at once, so the next
// PlayExclusive finds it free.
void SoundManager::RequestStop(Sample& sample, int channel)
{
    sample.stopRequested.store(true);
    sample.paused.store(false);
    ClearExclusiveChannel(channel);
}

// A queued channel is taken back only by winning its change out of the queued state: the mixer starts a
// linked channel by the same exchange, so exactly one side gets it. Links to it are cut first, so no
// predecessor can hand it to the mixer afterwards.
void SoundManager::Stop(int channel)
{
    if (!IsChannel(channel))
    {
        return;
    }
    Sample& sample = mSamples[channel];
    if (sample.state.load() == kQueued)
    {
        for (Sample& other : mSamples)
        {
            // Set anew for each channel, since a failed exchange overwrites expected with the
            // value it found.
            int32_t expected = channel;
            other.nextChannel.compare_exchange_strong(expected, -1);
        }
        uint32_t expected = kQueued;
        if (sample.state.compare_exchange_strong(expected, kFinished))
        {
            ReleaseChannel(channel);
            return;
        }
    }
    // Also reached when the mixer won the exchange and has just started the queued channel; it is
    // then stopped like any playing one.
    RequestStop(sample, channel);
}

// Free channels get the stop flag too, which does not matter because AllocateChannel lowers it
// before the next use.
void SoundManager::StopAll()
{
    for (int channel = 0; channel < kChannelCount; ++channel)
    {
        Stop(channel);
    }
}

// A paused channel still counts as playing. One with a stop requested does not, even though the
// mixer may not have let go of it yet.
bool SoundManager::Playing(int channel) const
{
    return IsChannel(channel) && mSamples[channel].state.load() == kPlaying && !mSamples[channel].stopRequested.load();
}

// Takes effect at the next block and keeps the read position. Fades go on meanwhile, since Update
// does not look at this flag.
void SoundManager::Pause(int channel)
{
    if (IsChannel(channel))
    {
        mSamples[channel].paused.store(true);
    }
}

void SoundManager::Resume(int channel)
{
    if (IsChannel(channel))
    {
        mSamples[channel].paused.store(false);
    }
}

bool SoundManager::Paused(int channel) const
{
    return IsChannel(channel) && mSamples[channel].paused.load();
}

// The mixer reads the flag when the decoder has run dry, so switching looping off lets the current
// pass play to its end.
void SoundManager::SetLooping(int channel, bool looping)
{
    if (IsChannel(channel))
    {
        mSamples[channel].looping.store(looping);
    }
}

const SoundManager::Sample* SoundManager::GetSample(int channel) const
{
    return IsChannel(channel) ? &mSamples[channel] : nullptr;
}

SoundManager::ChannelState SoundManager::GetChannelState(int channel) const
{
    return IsChannel(channel) ? static_cast<ChannelState>(mSamples[channel].state.load()) : ChannelState::Free;
}

// The channel's own volume, without the category and master volumes that GainOf multiplies in.
float SoundManager::GetCurrentVolume(int channel) const
{
    return IsChannel(channel) ? mSamples[channel].currentVolume.load() : 0.0f;
}

float SoundManager::GetCurrentPitch(int channel) const
{
    return IsChannel(channel) ? mSamples[channel].currentPitch.load() : 0.0f;
}

// Leaves mDeviceRunning true, so Update does not mix silently in the meantime and the sounds stand
// still. Without a running device this does nothing and sounds go on advancing.
void SoundManager::PauseAllSound()
{
    if (mDeviceRunning && mDevice != nullptr)
    {
        mDevice->Pause();
    }
}

void SoundManager::ResumeAllSound()
{
    if (mDeviceRunning && mDevice != nullptr)
    {
        mDevice->Resume();
    }
}

void SoundManager::EncodeAsMP3(const Handle<SoundAsset>& sound, uint8_t** data, size_t* size)
{
    if (data != nullptr)
    {
        *data = nullptr;
    }
    if (size != nullptr)
    {
        *size = 0;
    }
}

/* [VOLUMES] */

void SoundManager::SetVolume(int channel, const ValueReference& volume)
{
    if (!IsChannel(channel))
    {
        return;
    }
    Sample& sample = mSamples[channel];
    // The value is stored for the mixer at once, while the reference is kept so that Update can
    // read it again each frame. Clearing the fade rate below ends a running fade.
    sample.currentVolume.store(ClampVolume(volume.Get(GetPool())));
    sample.volume = volume;
    sample.targetVolume = volume;
    sample.fadeRate = 0.0f;
}

// Moves only the goal. A running fade turns towards it at its old rate; without a fade the volume
// stays where it is.
void SoundManager::SetTargetVolume(int channel, const ValueReference& volume)
{
    if (IsChannel(channel))
    {
        mSamples[channel].targetVolume = volume;
    }
}

// Heard only after the next Update, which evaluates the reference into currentPitch.
void SoundManager::SetPitch(int channel, const ValueReference& pitch)
{
    if (IsChannel(channel))
    {
        mSamples[channel].pitch = pitch;
    }
}

// Turns the duration into a constant rate that Update applies. From 1.0 to 0.25 in 3 seconds the
// rate is 0.25 per second, so a frame of 0.1 seconds moves the volume by 0.025.
void SoundManager::FadeToVolume(int channel, const ValueReference& volume, float seconds)
{
    if (!IsChannel(channel))
    {
        return;
    }
    Sample& sample = mSamples[channel];
    const int pool = GetPool();
    const float target = ClampVolume(volume.Get(pool));
    const float current = static_cast<float>(sample.volume.Get(pool));
    // Handled apart because the rate below divides by seconds.
    if (seconds == 0.0f)
    {
        sample.currentVolume.store(target);
        sample.volume.Set(target, pool);
        sample.targetVolume = volume;
        sample.fadeRate = 0.0f;
        return;
    }
    if (seconds > 0.0f && current != target && !std::isnan(current))
    {
        sample.targetVolume = volume;
        sample.fadeRate = std::fabs((current - target) / seconds);
    }
}

// Does nothing unless both channels are playing and differ.
void SoundManager::CrossFade(int from, int to, const ValueReference& volume, float seconds)
{
    if (from == to || !Playing(from) || !Playing(to))
    {
        return;
    }
    FadeToVolume(from, ValueReference(0.0), seconds);
    // Makes Update stop the old channel once its fade has reached zero; otherwise it would play on
    // unheard and keep its channel.
    mSamples[from].stopWhenSilent = true;
    FadeToVolume(to, volume, seconds);
}

void SoundManager::SetMasterVolume(const ValueReference& volume)
{
    mMasterVolume.store(ClampVolume(volume.Get(GetPool())));
    mMasterVolumeReference = volume;
}

void SoundManager::SetSampleTypeVolume(SampleType type, const ValueReference& volume)
{
    // An enum with a fixed int32_t type can hold any number, so the value is checked before it
    // indexes the arrays.
    if (type < 0 || type >= kSampleTypeCount)
    {
        return;
    }
    mSampleTypeVolumes[type].store(ClampVolume(volume.Get(GetPool())));
    mSampleTypeVolumeReferences[type] = volume;
}

float SoundManager::GetSampleTypeVolume(SampleType type) const
{
    return type >= 0 && type < kSampleTypeCount ? mSampleTypeVolumes[type].load() : 0.0f;
}

// The order must match the values of SampleType.
const char* const SoundManager::kSampleTypeNames[kSampleTypeCount] = {"Sound Effect", "Music", "Voice"};

/* [EXCLUSIVE SLOTS] */

int SoundManager::GetExclusiveChannel(const char* name)
{
    // Returns a slot number, not a channel, and adds a slot for a new name: the first gets 2, the
    // next 3. One string object is reused for lookups and made again here if Shutdown has cleared
    // it.
    if (!mLookupString.Valid())
    {
        mLookupString = StringObject::CreateFromCString("", GetPool());
    }
    mLookupString->Set(name != nullptr ? name : "");
    auto found = mSlotNames.find(mLookupString);
    if (found != mSlotNames.end())
    {
        return found->second;
    }
    mExclusiveSlots.push_back(-1);
    const int slot = static_cast<int>(mExclusiveSlots.size()) - 1;
    // The key is a string of its own. mLookupString is overwritten by the next lookup, and using
    // it as the key would change an entry inside the ordered map.
    mSlotNames.emplace(StringObject::CreateFromCString(mLookupString->CString(), GetPool()), slot);
    return slot;
}

int SoundManager::GetExclusiveSlotChannel(int slot) const
{
    return slot >= 0 && slot < static_cast<int>(mExclusiveSlots.size()) ? mExclusiveSlots[slot] : -1;
}

int SoundManager::PlayExclusive(const Handle<SoundAsset>& sound, SampleType type, int slot, float seconds)
{
    if (slot < 0 || slot >= static_cast<int>(mExclusiveSlots.size()))
    {
        return -1;
    }
    const int held = mExclusiveSlots[slot];
    if (held < 0)
    {
        const int channel = Play(sound, type);
        // When Play fails this stores -1, so the slot stays empty.
        mExclusiveSlots[slot] = channel;
        if (channel >= 0)
        {
            FadeToVolume(channel, ValueReference(1.0), seconds);
        }
        return channel;
    }
    const int channel = Play(sound, type);
    if (channel >= 0)
    {
        // Copied before CrossFade, which sets the held channel's target to 0 before it uses this
        // value for the new one.
        const ValueReference target = mSamples[held].targetVolume;
        CrossFade(held, channel, target, seconds);
        mExclusiveSlots[slot] = channel;
    }
    // If the new sound could not start, the slot still holds the old channel, which plays on and
    // is returned.
    return mExclusiveSlots[slot];
}

void SoundManager::StopExclusive(int slot, float seconds)
{
    if (slot < 0 || slot >= static_cast<int>(mExclusiveSlots.size()) || mExclusiveSlots[slot] < 0)
    {
        return;
    }
    const int channel = mExclusiveSlots[slot];
    FadeToVolume(channel, ValueReference(0.0), seconds);
    mSamples[channel].stopWhenSilent = true;
    // Emptied while the sound is still fading out, so a new sound in this slot starts beside it
    // and is not cross-faded with it.
    mExclusiveSlots[slot] = -1;
}

// Keeps a slot from pointing at a channel that later carries some other sound. The search ends at
// the first match because a channel sits in at most one slot: PlayExclusive fills slots only with
// channels fresh from Play.
void SoundManager::ClearExclusiveChannel(int channel)
{
    for (int32_t& held : mExclusiveSlots)
    {
        if (held == channel)
        {
            held = -1;
            return;
        }
    }
}

/* [UPDATE] */

void SoundManager::Update()
{
    const int pool = GetPool();
    // Without a time manager no time passes: fades stand still and nothing is mixed silently, but
    // volumes are still read again.
    float dt = 0.0f;
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    if (root.Valid() && root->GetTimeManager().Valid())
    {
        dt = root->GetTimeManager()->GetDelta();
    }
    RetireFinishedSamples();
    for (int channel = 0; channel < kChannelCount; ++channel)
    {
        Sample& sample = mSamples[channel];
        // Done before the state check so that a queued channel already has current values when the
        // mixer starts it in the middle of a block.
        float volume = ClampVolume(sample.volume.Get(pool));
        sample.currentVolume.store(volume);
        sample.currentPitch.store(ClampPitch(sample.pitch.Get(pool)));
        if (sample.state.load() != kPlaying)
        {
            continue;
        }
        if (sample.fadeRate > 0.0f)
        {
            const float step = dt * sample.fadeRate;
            const float target = ClampVolume(sample.targetVolume.Get(pool));
            if (volume < target)
            {
                // Limited to the target, so a long frame cannot overshoot: from 0.9 with a step of
                // 0.3 towards 1.0 the result is 1.0.
                volume = std::min(volume + step, target);
            }
            else if (volume > target)
            {
                volume = std::max(volume - step, target);
            }
            if (std::fabs(volume - target) < kFadeSnap)
            {
                volume = target;
                sample.fadeRate = 0.0f;
            }
            sample.currentVolume.store(volume);
            // Written back because the next Update starts from this value; without it the fade
            // would begin again each frame.
            sample.volume.Set(volume, pool);
        }
        // Waits for the fade to be over, so the channel is stopped only after it has become
        // silent.
        if (sample.stopWhenSilent && sample.fadeRate == 0.0f && sample.currentVolume.load() <= 0.0f)
        {
            RequestStop(sample, channel);
        }
    }
    for (int type = 0; type < kSampleTypeCount; ++type)
    {
        mSampleTypeVolumes[type].store(ClampVolume(mSampleTypeVolumeReferences[type].Get(pool)));
    }
    mMasterVolume.store(ClampVolume(mMasterVolumeReference.Get(pool)));
    if (!mDeviceRunning)
    {
        MixSilently(dt);
    }
}

// Runs the normal mixer on the main thread, which is possible because no device is calling it. At
// 0.01001 seconds 480.48 frames are owed: 480 are mixed and 0.48 is carried over.
void SoundManager::MixSilently(float seconds)
{
    if (!(seconds > 0.0f))
    {
        return;
    }
    mSilentFrames += static_cast<double>(seconds) * kSoundOutputRate;
    // At most one minute is mixed per call, 2,880,000 frames. After a 90 second stall the
    // remaining 1,440,000 stay owed to later Updates.
    auto frames = static_cast<unsigned int>(std::min(mSilentFrames, static_cast<double>(kSoundOutputRate) * 60.0));
    mSilentFrames = std::max(0.0, mSilentFrames - frames);
    constexpr unsigned int kBlock = 1024;
    float scratch[kBlock * kSoundOutputChannels];
    while (frames > 0)
    {
        const unsigned int block = std::min(frames, kBlock);
        // Cleared for every block, since the mixer adds to what is there.
        std::fill(scratch, scratch + static_cast<size_t>(block) * kSoundOutputChannels, 0.0f);
        MixAllChannels(scratch, block);
        frames -= block;
    }
}

/* [MIXING] runs on the audio thread: no lock, no allocation, no engine objects. */

void SoundManager::MixCallback(void* user, float* output, unsigned int frames)
{
    static_cast<SoundManager*>(user)->MixAllChannels(output, frames);
}

// The clamp keeps the index in range because AllocateChannel stores the type unchecked: a type of
// 7 is mixed with the Voice volume.
float SoundManager::GainOf(const Sample& sample, float masterVolume) const
{
    const int type = std::clamp(static_cast<int>(sample.sampleType), 0, kSampleTypeCount - 1);
    return sample.currentVolume.load() * mSampleTypeVolumes[type].load() * masterVolume;
}

// Works in two passes: playing channels first, collecting the follow-ups of those that end, then
// the follow-ups, each from the frame at which its predecessor ended.
void SoundManager::MixAllChannels(float* output, unsigned int frames)
{
    struct PendingStart
    {
        int32_t channel;
        unsigned int offset;
    };
    PendingStart pending[kChannelCount];
    int pendingCount = 0;
    // Takes the link over: a channel stopped meanwhile has lost its links already.
    auto follow = [&](Sample& sample, unsigned int offset)
    {
        if (pendingCount >= kChannelCount)
        {
            return;
        }
        const int32_t next = sample.nextChannel.exchange(-1);
        if (IsChannel(next))
        {
            pending[pendingCount++] = {next, offset};
        }
    };

    // Read once, so that all channels of a block share the same master volume.
    const float master = mMasterVolume.load();
    for (Sample& sample : mSamples)
    {
        if (sample.state.load() != kPlaying)
        {
            continue;
        }
        // Tested before the pause flag, so a paused channel can still be stopped.
        if (sample.stopRequested.load())
        {
            sample.state.store(kFinished);
            continue;
        }
        if (sample.paused.load())
        {
            continue;
        }
        const unsigned int produced = MixChannel(sample, output, frames, master);
        // Fewer frames than asked for is how a channel reports its end.
        if (produced < frames)
        {
            sample.state.store(kFinished);
            follow(sample, produced);
        }
    }
    // The list can grow while it is walked, so a chain of short sounds fits into one block: if the
    // first ends at frame 200 and the second lasts 100 frames, the third starts at 300.
    for (int i = 0; i < pendingCount; ++i)
    {
        Sample& sample = mSamples[pending[i].channel];
        const unsigned int offset = pending[i].offset;
        uint32_t expected = kQueued;
        // Only a channel still queued starts; the main thread may have taken it back.
        if (!sample.state.compare_exchange_strong(expected, kPlaying))
        {
            continue;
        }
        const unsigned int produced =
            MixChannel(sample, output + static_cast<size_t>(offset) * 2, frames - offset, master);
        if (produced < frames - offset)
        {
            sample.state.store(kFinished);
            follow(sample, offset + produced);
        }
    }
    const size_t samples = static_cast<size_t>(frames) * 2;
    for (size_t i = 0; i < samples; ++i)
    {
        // Limited only after all channels are added: 0.9 and 0.6 with a third channel at -0.7 give
        // 0.8, which clamping the partial sum of 1.5 would have turned into 0.3.
        output[i] = std::clamp(output[i], -1.0f, 1.0f);
    }
}

// Slides from the last block's gain to the new one, because a sudden jump in volume between blocks
// would be heard as a click.
unsigned int SoundManager::MixChannel(Sample& sample, float* output, unsigned int frames, float masterVolume)
{
    const float gain = GainOf(sample, masterVolume);
    const float start = sample.lastGain < 0.0f ? gain : sample.lastGain;
    const unsigned int produced = MixPCMFrames(sample, output, frames, start, gain);
    sample.lastGain = gain;
    return produced;
}

// Resamples by linear interpolation and returns the frames written. A count below frames means
// that the sound has ended.
unsigned int SoundManager::MixPCMFrames(Sample& sample, float* output, unsigned int frames, float startGain,
                                        float endGain)
{
    const float pitch = sample.currentPitch.load();
    if (!(pitch >= kMinimumPitch))
    {
        return 0;
    }
    // The call with 0 moves nothing; it fills the buffer for a new channel and detects one that
    // used its last frame exactly at the end of the previous block.
    if (frames == 0 || !AdvanceSource(sample, 0))
    {
        return 0;
    }
    // From 1.0 to 0.5 over 500 frames this is -0.001. The last frame is one step short of endGain,
    // and the next block starts exactly on it.
    const float gainStep = (endGain - startGain) / static_cast<float>(frames);
    float gain = startGain;
    // The channel's read position lives in locals: output stores could otherwise alias the float fields.
    float fraction = sample.fraction;
    uint32_t cursor = sample.cursor;
    for (unsigned int i = 0;; ++i)
    {
        const float* a = sample.buffer + static_cast<size_t>(cursor) * 2;
        // At the very last frame there is no neighbour, so the frame is blended with itself.
        const float* b = cursor + 1 < sample.framesAvailable ? a + 2 : a;
        output[i * 2] += (a[0] + (b[0] - a[0]) * fraction) * gain;
        output[i * 2 + 1] += (a[1] + (b[1] - a[1]) * fraction) * gain;
        // The position is never negative, so the integer conversion truncates; an absurd pitch is capped
        // rather than overflowing it.
        const float position = fraction + pitch;
        // With fraction 0.75 and pitch 1.5 the position is 2.25: the cursor moves 2 frames and
        // 0.25 remains as the new fraction.
        const uint32_t step = position < kMaximumStep ? static_cast<uint32_t>(position) : kMaximumStepFrames;
        fraction = position - static_cast<float>(step);
        const uint32_t next = cursor + step;
        // Within the buffer the step is all AdvanceSource would do.
        if (next + 1 < sample.framesAvailable)
        {
            cursor = next;
        }
        else
        {
            // AdvanceSource works on the stored cursor, so the local copy is written back first
            // and read again after.
            sample.cursor = cursor;
            const bool more = AdvanceSource(sample, step);
            cursor = sample.cursor;
            if (!more)
            {
                sample.fraction = fraction;
                // Frame i is already written, so it counts. If it was also the block's last, the
                // count equals frames and the channel is finished at the start of the next block
                // instead.
                return i + 1;
            }
        }
        if (i + 1 == frames)
        {
            sample.cursor = cursor;
            sample.fraction = fraction;
            return i + 1;
        }
        gain += gainStep;
    }
}

// Keeps the frame at the cursor and the one after it in the buffer. The last frame of a pass is carried
// to the front across a refill, so interpolation never sees a seam, and a looping sound goes on from its
// first frame in the same step. A sound that yields no frames at all ends, looping or not.
bool SoundManager::AdvanceSource(Sample& sample, unsigned int frames)
{
    sample.cursor += frames;
    if (sample.sourceEnded)
    {
        // Once the decoder is exhausted only the buffered frames are left to play.
        return sample.cursor < sample.framesAvailable;
    }
    for (;;)
    {
        if (sample.cursor + 1 < sample.framesAvailable)
        {
            return true;
        }
        uint32_t kept = 0;
        if (sample.cursor < sample.framesAvailable)
        {
            sample.buffer[0] = sample.buffer[sample.cursor * 2];
            sample.buffer[1] = sample.buffer[sample.cursor * 2 + 1];
            sample.cursor = 0;
            kept = 1;
        }
        else
        {
            // A step can jump past the whole buffer, and the loop then reads on until the cursor
            // falls inside. Cursor 700 with 256 frames buffered becomes 444, then 188 in the
            // second buffer read after that.
            sample.cursor -= sample.framesAvailable;
        }
        float* into = sample.buffer + kept * 2;
        const uint32_t room = kBufferFrames - kept;
        uint32_t read = sample.decoder.Read(into, room);
        // Rewinds at most once per refill, so a looping sound without frames cannot spin here
        // forever.
        if (read == 0 && sample.looping.load() && sample.decoder.SeekToStart())
        {
            read = sample.decoder.Read(into, room);
        }
        sample.framesAvailable = kept + read;
        sample.sourceEnded = read == 0;
        if (read == 0)
        {
            // True when the carried frame is all that is left, so the last frame is still played
            // before the sound ends.
            return sample.cursor < sample.framesAvailable;
        }
    }
}
} // namespace Tvr
