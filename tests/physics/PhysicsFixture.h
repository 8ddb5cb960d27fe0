#pragma once
// A player instance with a current scene whose frames run at exactly one physics step each.

#include "engine/app/AppRoot.h"
#include "engine/core/TimeManager.h"
#include "engine/scene/PhysicsManager.h"
#include "engine/scene/Scene.h"
#include "engine/setup/AppRootSetup.h"
#include "tests/support/Instances.h"
#include "tests/support/SceneBuilder.h"

#include <gtest/gtest.h>

namespace Tvr::Test
{
class PhysicsSceneTest : public ::testing::Test
{
protected:
    void SetUp() override { UseRoot(GetPlayerRoot(true, 0)); }

    // Runs the test in another instance (an editor's play-in-editor player, which keeps a debug log).
    void UseRoot(const Handle<AppRoot>& root)
    {
        mScene.Clear();
        mPhysics.Clear();
        if (!mRoot.Equal(root))
        {
            ReleaseInstance(mRoot);
        }
        mRoot = root;
        ASSERT_TRUE(mRoot.Valid());
        mPool = mRoot->GetPool();
        mRoot->GetTimeManager()->SetFixedDelta(PhysicsManager::kFixedStep);
        mScene = MakeCurrentScene(mRoot);
        mPhysics = mRoot->GetPhysicsManager();
        ASSERT_TRUE(mScene.Valid());
        ASSERT_TRUE(mPhysics.Valid());
        ASSERT_TRUE(b2World_IsValid(mPhysics->GetWorld()));
    }

    void TearDown() override
    {
        mScene.Clear();
        mPhysics.Clear();
        ReleaseInstance(mRoot);
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            mScene->RunFrame();
        }
    }

    Handle<AppRoot> mRoot;
    Handle<Scene> mScene;
    Handle<PhysicsManager> mPhysics;
    int mPool = 0;
};
} // namespace Tvr::Test
