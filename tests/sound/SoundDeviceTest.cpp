/*
 * Runs sound output through SDL's dummy and disk drivers, first with a bare device and a counting
 * callback, then with a whole player root whose sound manager feeds the device. Environment
 * variables choose the driver, so each test sets them before the device starts or the root is
 * made. Mixing happens on the device's own thread; tests therefore poll for a state with a time
 * limit instead of expecting it at once. Tests with a root clear their sound manager handle before
 * they release the root.
 */
#include "engine/sound/SoundDevice.h"
#include "engine/app/AppRoot.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/sound/SoundDecoder.h"
#include "engine/sound/SoundManager.h"
#include "tests/sound/SoundTestSupport.h"
#include "tests/support/Instances.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Tvr
{
namespace
{
namespace Fx = ::Tvr::Test;
using State = SoundManager::ChannelState;

// Sets environment variables for the test's lifetime and puts the earlier values back.
class ScopedEnvironment
{
public:
    void Set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        // The old value is copied before setenv runs, since the pointer from getenv may not
        // survive the change. A variable that was not set is kept as nullopt, apart from one set
        // to an empty string.
        mSaved.push_back({name, old != nullptr ? std::optional<std::string>(old) : std::nullopt});
        setenv(name, value, 1);
    }
    ~ScopedEnvironment()
    {
        // Undone from last to first, so a name set twice ends at its earliest value: unset, then
        // a, then b goes back to a and then to unset. The other order would leave a behind.
        for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it)
        {
            if (it->second)
            {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            }
            else
            {
                unsetenv(it->first.c_str());
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
};

std::string DataPath(const char* name)
{
    return std::string(TVR_TEST_DATA_DIR) + "/" + name;
}

// Polls every 2 ms for up to 20 s and returns false when the time runs out. The condition is
// tested before the clock, so one that already holds costs no wait. It runs on the calling thread
// and may do work of its own, such as updating the manager.
bool WaitUntil(const std::function<bool()>& done)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > limit)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Interleaved stereo frames without the exact digital silence before and after them.
std::vector<float> TrimSilence(const std::vector<float>& stereo)
{
    // Counted in frames, with last one past the end. A frame goes only if both its samples are
    // exactly zero, so three frames of which only the middle one sounds give first 1 and last 2.
    // In all-silent input first reaches last and the result is empty.
    size_t first = 0;
    size_t last = stereo.size() / 2;
    while (first < last && stereo[first * 2] == 0.0f && stereo[first * 2 + 1] == 0.0f)
    {
        ++first;
    }
    while (last > first && stereo[last * 2 - 2] == 0.0f && stereo[last * 2 - 1] == 0.0f)
    {
        --last;
    }
    return std::vector<float>(stereo.begin() + static_cast<std::ptrdiff_t>(first * 2),
                              stereo.begin() + static_cast<std::ptrdiff_t>(last * 2));
}

struct MixCounter
{
    // Atomic, because the device's thread counts while the test reads.
    std::atomic<int> calls{0};
    static void Mix(void* user, float*, unsigned int) { ++static_cast<MixCounter*>(user)->calls; }
};

TEST(SoundDeviceTest, PauseAndResumeBeforeStartAndASecondStopDoNothing)
{
    using Status = SoundDevice::Status;
    // Declared before the device and so destroyed after it: the driver's name stays set for as
    // long as the device exists.
    ScopedEnvironment environment;
    environment.Set("SDL_AUDIODRIVER", "dummy");
    std::unique_ptr<SoundDevice> device(SoundDevice::Create());
    device->Pause();
    device->Resume();
    EXPECT_EQ(device->GetStatus(), Status::Stopped) << "nothing opens before a start";
    device->Stop();
    EXPECT_EQ(device->GetStatus(), Status::Stopped);

    MixCounter counter;
    ASSERT_TRUE(device->Start(2, 48000, &MixCounter::Mix, &counter));
    EXPECT_EQ(device->GetStatus(), Status::Playing);
    // Start does not wait for a block; the first one comes in the device thread's own time.
    ASSERT_TRUE(WaitUntil([&] { return counter.calls > 0; }));
    device->Pause();
    EXPECT_EQ(device->GetStatus(), Status::Paused);
    // Once Pause has returned no block is mixed until Resume.
    const int paused = counter.calls;
    // Gives a device that was still running time to call the mixer again.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(counter.calls, paused);
    device->Resume();
    EXPECT_EQ(device->GetStatus(), Status::Playing);
    // Compared with the count at the pause, since blocks from before it would satisfy a test
    // against zero.
    ASSERT_TRUE(WaitUntil([&] { return counter.calls > paused; }));
    device->Stop();
    EXPECT_EQ(device->GetStatus(), Status::Stopped);
    const int stopped = counter.calls;
    device->Stop();
    device->Pause();
    device->Resume();
    EXPECT_EQ(device->GetStatus(), Status::Stopped) << "a second stop, and pause and resume after it, do nothing";
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(counter.calls, stopped);
}

// What a player really sends to the output: the mono 44.1 kHz tone, captured by SDL's disk driver, has the
// length and pitch of the sox rendering of the same file at 48 kHz stereo.
TEST(SoundDeviceTest, CapturedOutputMatchesTheReferenceRendering)
{
    // The folder is declared first, so it outlives everything that writes into it.
    Fx::TempFolder folder;
    const std::string capture = folder.Path() + "/capture.raw";
    ScopedEnvironment environment;
    environment.Set("SDL_AUDIODRIVER", "disk");
    environment.Set("SDL_DISKAUDIOFILE", capture.c_str());
    // Faster than real time, so the test does not wait for the sound to play out.
    environment.Set("SDL_DISKAUDIODELAY", "2");
    Handle<AppRoot> root = GetPlayerRoot(true, 0);
    ASSERT_TRUE(root.Valid());
    Handle<SoundManager> sound = root->GetSoundManager();
    ASSERT_TRUE(sound->IsDeviceRunning());
    // Output is held while the sound is read and started, and let go once the channel is known to
    // be good.
    sound->PauseAllSound();
    const int channel = sound->Play(Fx::MakeSound(root->GetPool(), Fx::ReadFileBytes(DataPath("tone-44k-mono.wav"))),
                                    SoundManager::Music);
    ASSERT_GE(channel, 0);
    sound->ResumeAllSound();
    // The state stays at Finished for the poll to see, because this test never calls Update, which
    // would free the channel.
    EXPECT_TRUE(WaitUntil([&] { return sound->GetChannelState(channel) == State::Finished; }));
    sound.Clear();
    // The root is released before the capture is read, so that its device is no longer writing to
    // the file.
    Fx::ReleaseInstance(root);

    const Fx::Bytes raw = Fx::ReadFileBytes(capture);
    // The capture is read as plain 32-bit floats with no header; the division drops an incomplete
    // sample at the end.
    std::vector<float> captured(raw.size() / sizeof(float));
    std::memcpy(captured.data(), raw.data(), captured.size() * sizeof(float));
    captured = TrimSilence(captured);

    const Fx::Bytes referenceFile = Fx::ReadFileBytes(DataPath("tone-44k-mono.ref48k.wav"));
    SoundDecoder decoder;
    std::shared_ptr<uint8_t[]> bytes(new uint8_t[referenceFile.size()]);
    std::copy(referenceFile.begin(), referenceFile.end(), bytes.get());
    ASSERT_TRUE(decoder.Open(bytes, referenceFile.size()));
    std::vector<float> reference(20000 * 2);
    // Read returns the number of frames it delivered, which may be fewer than the 20000 there is
    // room for; times two, that is the count of samples to keep.
    reference.resize(decoder.Read(reference.data(), 20000) * 2);
    reference = TrimSilence(reference);

    // This counts samples: more than 10000 stereo frames must remain, so that an almost empty
    // reference cannot match.
    ASSERT_GT(reference.size(), 20000u);
    // A few frames of play, because two resamplers need not end alike and trimming also takes zero
    // samples that belong to the tone.
    EXPECT_NEAR(static_cast<double>(captured.size() / 2), static_cast<double>(reference.size() / 2), 4.0);
    EXPECT_EQ(Fx::DominantFrequency(captured, 48000, 300, 700), Fx::DominantFrequency(reference, 48000, 300, 700));
    EXPECT_NEAR(Fx::DominantFrequency(captured, 48000, 300, 700), 440, 1);
}

// No output: logged, and the game runs silent; sounds still start but nothing mixes them.
TEST(SoundDeviceTest, DeviceThatFailsToOpenLeavesTheGameSilent)
{
    ScopedEnvironment environment;
    environment.Set("SDL_AUDIODRIVER", "no-such-driver");
    // Begins before the root is made, since the message is logged while the output is being
    // opened.
    Fx::LogCapture log;
    Handle<AppRoot> root = GetPlayerRoot(true, 0);
    ASSERT_TRUE(root.Valid());
    Handle<SoundManager> sound = root->GetSoundManager();
    EXPECT_FALSE(sound->IsDeviceRunning());
    EXPECT_TRUE(log.Contains("Sound output"));
    const int channel = sound->Play(Fx::MakeSound(root->GetPool(), Fx::ReadFileBytes(DataPath("click-100.wav"))),
                                    SoundManager::SoundEffect);
    EXPECT_GE(channel, 0);
    sound->PauseAllSound();
    sound->ResumeAllSound();
    sound->Update();
    // With nothing mixing, the sound cannot reach its end, so even a short one still counts as
    // playing after the update.
    EXPECT_TRUE(sound->Playing(channel));
    sound.Clear();
    Fx::ReleaseInstance(root);
}

// The main thread plays, chains, stops and retires channels while the device's thread mixes them: every
// hand-over goes through the channel's atomic state (the ThreadSanitizer build checks it).
TEST(SoundDeviceTest, MainThreadAndMixerShareChannelsWithoutRaces)
{
    ScopedEnvironment environment;
    environment.Set("SDL_AUDIODRIVER", "dummy");
    Handle<AppRoot> root = GetPlayerRoot(true, 0);
    Handle<SoundManager> sound = root->GetSoundManager();
    ASSERT_TRUE(sound->IsDeviceRunning());
    const int pool = root->GetPool();
    // Both sounds are made once and shared by all the channels that play them, so the mixer may
    // read the same asset for several channels.
    Handle<SoundAsset> click = Fx::MakeSound(pool, Fx::ReadFileBytes(DataPath("click-100.wav")));
    Handle<SoundAsset> blip = Fx::MakeSound(pool, Fx::ReadFileBytes(DataPath("blip-50.wav")));
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    for (int i = 0; std::chrono::steady_clock::now() < end; ++i)
    {
        const int first = sound->Play(click, SoundManager::SoundEffect);
        // The chain is first, next, third: each sound is linked to the channel before it, which
        // the mixer may already be playing.
        const int next = sound->SetNextSound(blip, first, SoundManager::Voice);
        const int third = sound->SetNextSound(click, next, SoundManager::Music);
        sound->SetVolume(first, ValueReference(0.5));
        // Every third round stops only the middle link, every fifth the whole chain; rounds such
        // as 0 and 15 do both, so next is stopped twice.
        if (i % 3 == 0)
        {
            sound->Stop(next);
        }
        if (i % 5 == 0)
        {
            // A stopped channel starts no successor: the successors are stopped with it.
            sound->Stop(first);
            sound->Stop(next);
            sound->Stop(third);
        }
        // Frees ended channels for later rounds while the mixer is at work on others.
        sound->Update();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    sound->StopAll();
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            // Each poll updates first: stopped channels become Free only through the manager's
            // update, once the mixer has let them go.
            sound->Update();
            for (int c = 0; c < SoundManager::kChannelCount; ++c)
            {
                if (sound->GetChannelState(c) != State::Free)
                {
                    return false;
                }
            }
            return true;
        }));
    sound.Clear();
    Fx::ReleaseInstance(root);
}
} // namespace
} // namespace Tvr
