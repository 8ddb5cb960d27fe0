#pragma once
// An engine instance with a current scene and DejaVu Sans loaded as a font asset of its database, for the
// text tests: boxes are real text components on real objects, run through Scene::RunFrame.

#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/FontAsset.h"
#include "engine/components/TextComponent.h"
#include "engine/core/EventManager.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"
#include "engine/data/TextDatabase.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/game/InputManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/setup/RegisterTypes.h"
#include "tests/support/Instances.h"
#include "tests/support/SceneBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace Tvr::Test
{
inline std::vector<uint8_t> ReadFileBytes(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A font asset of the pool's database decoded from the file, as the decoder job would.
inline Handle<FontAsset> LoadFontFile(int pool, const char* file, const char* path)
{
    Handle<AssetDatabase> database = AssetDatabase::ForPool(pool);
    Handle<FontAsset> font = database->CreateAsset<FontAsset>(path);
    const std::vector<uint8_t> bytes = ReadFileBytes(file);
    auto* copy = new uint8_t[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), copy);
    if (font->DecodeRawData(copy, static_cast<int>(bytes.size())))
    {
        delete[] copy;
    }
    return font;
}

class TextFixture : public ::testing::Test
{
protected:
    void SetUp() override { UseRoot(GetPlayerRoot(true, 0)); }

    void TearDown() override
    {
        mBoxObjects.clear();
        mFont.Clear();
        mScene.Clear();
        ReleaseInstance(mRoot);
    }

    void UseRoot(const Handle<AppRoot>& root)
    {
        RegisterTypes();
        mFont.Clear();
        mScene.Clear();
        if (!mRoot.Equal(root))
        {
            ReleaseInstance(mRoot);
        }
        mRoot = root;
        ASSERT_TRUE(mRoot.Valid());
        mPool = mRoot->GetPool();
        mRoot->GetTimeManager()->SetFixedDelta(0.5f);
        mScene = MakeCurrentScene(mRoot);
        ASSERT_TRUE(mScene.Valid());
        mFont = LoadFontFile(mPool, TVR_DEJAVU_SANS, "fonts/DejaVuSans.ttf");
        ASSERT_TRUE(mFont->Loaded());
        // The atlases hold what the current database's texts use.
        Database()->AddUniqueCharacters("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,!?:");
    }

    Handle<TextDatabase> Database() { return mRoot->GetTextDatabaseManager()->GetCurrentTextDatabase(); }

    Handle<GameObject> AddObject(const char* name)
    {
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(mPool));
        object->GetName()->Set(name);
        object->SetPersistentIdentifier(mNextIdentifier++);
        mScene->AddObject(object);
        return object;
    }

    // A text box on a new object: font, size, box, text set in the order an inspector would.
    Handle<TextComponent> AddTextBox(const char* text, int size = 20, float width = 400.0f, float height = 200.0f,
                                     const char* name = "Box")
    {
        Handle<GameObject> object = AddObject(name);
        Handle<TextComponent> box = object->AddComponent<TextComponent>();
        box->SetFont(mFont);
        box->SetFontSize(size);
        box->SetTextBoxSize(Vector2(width, height));
        box->SetTextDynamic(text);
        mBoxObjects[box.GetUniqueID()] = object;
        return box;
    }

    Handle<GameObject> ObjectOf(const Handle<TextComponent>& box)
    {
        const auto found = mBoxObjects.find(box.GetUniqueID());
        return found != mBoxObjects.end() ? found->second : Handle<GameObject>();
    }

    // One host frame as far as text boxes see it: the scene's frame, the queued events, the end of input.
    void RunFrame()
    {
        mScene->RunFrame();
        mRoot->GetEventManager()->FireQueuedEvents();
        mRoot->GetInputManager()->EndFrame();
    }

    // Advance of c at the size with kerning against next.
    float Advance(int c, int next, int size = 20) const { return mFont->GetAdvanceForCharacter(size, c, next); }

    Handle<AppRoot> mRoot;
    Handle<Scene> mScene;
    Handle<FontAsset> mFont;
    int mPool = 0;
    uint64_t mNextIdentifier = 0x200000;
    std::map<uint64_t, Handle<GameObject>> mBoxObjects;
};
} // namespace Tvr::Test
