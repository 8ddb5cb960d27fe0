#pragma once
// A player instance whose sound manager mixes only when the test calls it.

#include "engine/app/AppRoot.h"
#include "engine/core/TimeManager.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/sound/SoundManager.h"
#include "tests/sound/SoundTestSupport.h"
#include "tests/support/Instances.h"

#include <gtest/gtest.h>

#include <vector>

namespace Tvr::Test
{
class SoundFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = GetPlayerRoot(true, 0);
        ASSERT_TRUE(mRoot.Valid());
        mPool = mRoot->GetPool();
        mSound = mRoot->GetSoundManager();
        ASSERT_TRUE(mSound.Valid());
        mRoot->GetTimeManager()->SetFixedDelta(0.1f);
    }

    void TearDown() override
    {
        mSound.Clear();
        ReleaseInstance(mRoot);
    }

    // One block of the mixer into a fresh silent buffer.
    std::vector<float> Mix(unsigned int frames = 512)
    {
        std::vector<float> out(static_cast<size_t>(frames) * 2, 0.0f);
        mSound->MixAllChannels(out.data(), frames);
        return out;
    }

    // A frame step of the game as the sound processor sees it.
    void Frame()
    {
        mRoot->GetTimeManager()->NextFrame();
        mSound->Update();
    }

    Handle<SoundAsset> Sound(const Bytes& bytes, const char* path = "test.wav")
    {
        return MakeSound(mPool, bytes, path);
    }

    ScopedManualDevice mDevice;
    Handle<AppRoot> mRoot;
    Handle<SoundManager> mSound;
    int mPool = 0;
};
} // namespace Tvr::Test
