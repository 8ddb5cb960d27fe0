#pragma once
// What the component suites share: an engine instance with a current scene, and archives as outlines.

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/Scene.h"
#include "engine/setup/AppRootSetup.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/Instances.h"
#include "tests/support/SceneBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Tvr::Test
{
// The entry's subtree as "TYPE(size)[child child]": the shape a writer gives an archive, in writing order.
inline std::string OutlineEntry(const Archive& archive, int entry)
{
    char type[5];
    const uint32_t bits = static_cast<uint32_t>(archive.GetType(entry));
    for (int i = 0; i < 4; ++i)
    {
        type[i] = static_cast<char>((bits >> (24 - 8 * i)) & 0xFF);
    }
    type[4] = '\0';
    std::string text = std::string(type) + "(" + std::to_string(archive.GetLength(entry)) + ")";
    const int children = archive.GetChildCount(entry);
    if (children > 0)
    {
        text += "[";
        for (int i = 0; i < children; ++i)
        {
            text += (i > 0 ? " " : "") + OutlineEntry(archive, archive.GetChildID(entry, i));
        }
        text += "]";
    }
    return text;
}

// An archive of its own in the pool.
inline Handle<Archive> NewArchive(int pool)
{
    return Handle<Archive>(ObjectTracker::CreateObject<Archive>(pool));
}

// A component of the registered kind, as a reader of a file makes it.
template <class T> Handle<T> MakeComponent(int pool)
{
    return Handle<T>(ObjectTracker::CreateObject<T>(pool));
}

// The component's archive form as an outline ("" when it wrote nothing).
inline std::string OutlineOf(const GameComponent& component, bool forPlay)
{
    Handle<Archive> archive = NewArchive(component.GetPool());
    const int entry = component.Serialize(archive, -1, forPlay);
    return entry >= 0 ? OutlineEntry(*archive.Get(), entry) : std::string();
}

// The bytes of an archive holding only the component's editor form.
inline std::vector<unsigned char> BytesOf(const GameComponent& component)
{
    Handle<Archive> archive = NewArchive(component.GetPool());
    component.Serialize(archive, -1, false);
    return EncodeArchive(archive);
}

// A player instance (or the editor's, in the editor build when asked) with an empty current scene.
class ComponentFixture : public ::testing::Test
{
protected:
    void SetUp() override { Use(GetPlayerRoot(true, 0)); }
    void TearDown() override
    {
        mScene.Clear();
        ReleaseInstance(mRoot);
    }

    void Use(const Handle<AppRoot>& root)
    {
        mScene.Clear();
        if (!mRoot.Equal(root))
        {
            ReleaseInstance(mRoot);
        }
        mRoot = root;
        ASSERT_TRUE(mRoot.Valid());
        mPool = mRoot->GetPool();
        mScene = MakeCurrentScene(mRoot);
        ASSERT_TRUE(mScene.Valid());
    }

    Handle<GameObject> AddObject(const char* name, uint64_t identifier)
    {
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(mPool));
        object->GetName()->Set(name);
        object->SetPersistentIdentifier(identifier);
        mScene->AddObject(object);
        return object;
    }

    Handle<Archive> NewArchive() const { return Tvr::Test::NewArchive(mPool); }

    Handle<AppRoot> mRoot;
    Handle<Scene> mScene;
    int mPool = 0;
};
} // namespace Tvr::Test
