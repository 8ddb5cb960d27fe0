#pragma once
// An engine instance (player or editor) with a current scene whose frames run through Scene::RunFrame with
// the real processors at a fixed step, and small builders for emitters, images and flipbooks.

#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ImageAsset.h"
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

#include <cstring>

namespace Tvr::Test
{
class ParticleFixture : public ::testing::Test
{
protected:
    void SetUp() override { Start(false); }
    void TearDown() override { Stop(); }

    void Start(bool editor)
    {
        mRoot = editor ? GetEditorRoot(true) : GetPlayerRoot(true, 0);
        ASSERT_TRUE(mRoot.Valid());
        mPool = mRoot->GetPool();
        SetStep(0.1f);
        mScene = MakeCurrentScene(mRoot);
        ASSERT_TRUE(mScene.Valid());
    }

    void Stop()
    {
        mScene.Clear();
        ReleaseInstance(mRoot);
    }

    void SetStep(float seconds) { mRoot->GetTimeManager()->SetFixedDelta(seconds); }

    Handle<GameObject> AddObject(const char* name)
    {
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(mPool));
        object->GetName()->Set(name);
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

    // A loaded square image of one colour registered in the instance's database under the path.
    Handle<ImageAsset> AddImage(const char* path, int size, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        Handle<AssetDatabase> database = AssetDatabase::ForPool(mPool);
        Handle<ImageAsset> image = database->CreateAsset<ImageAsset>(path);
        auto* pixels = new uint8_t[static_cast<size_t>(size * size * 4)];
        for (int i = 0; i < size * size; ++i)
        {
            pixels[i * 4 + 0] = r;
            pixels[i * 4 + 1] = g;
            pixels[i * 4 + 2] = b;
            pixels[i * 4 + 3] = a;
        }
        image->SetRawData(pixels, size, size, 4);
        return image;
    }

    Handle<AppRoot> mRoot;
    Handle<Scene> mScene;
    int mPool = 0;
};
} // namespace Tvr::Test
