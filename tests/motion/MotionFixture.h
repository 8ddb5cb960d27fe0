#pragma once
// A player instance with a current scene whose frames run through Scene::RunFrame with the real
// processors, at a fixed frame step the test chooses.

#include "engine/app/AppRoot.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"
#include "engine/game/InputManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/setup/AppRootSetup.h"
#include "tests/support/Instances.h"
#include "tests/support/SceneBuilder.h"

#include <gtest/gtest.h>

namespace Tvr::Test
{
class MotionFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = GetPlayerRoot(true, 0);
        ASSERT_TRUE(mRoot.Valid());
        mPool = mRoot->GetPool();
        SetStep(0.25f);
        mScene = MakeCurrentScene(mRoot);
        ASSERT_TRUE(mScene.Valid());
    }

    void TearDown() override
    {
        mScene.Clear();
        ReleaseInstance(mRoot);
    }

    void SetStep(float seconds) { mRoot->GetTimeManager()->SetFixedDelta(seconds); }

    Handle<GameObject> AddObject(const char* name, const Handle<GameObject>& parent = Handle<GameObject>())
    {
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(mPool));
        object->GetName()->Set(name);
        if (parent.Valid())
        {
            object->SetParent(parent, -1);
        }
        mScene->AddObject(object);
        return object;
    }

    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            mScene->RunFrame();
            mRoot->GetInputManager()->EndFrame();
        }
    }

    Handle<AppRoot> mRoot;
    Handle<Scene> mScene;
    int mPool = 0;
};
} // namespace Tvr::Test
