/*
 * Gives each test a freshly created editor instance, so no history or scene carries over from the
 * test before. SetUp deletes instance 0, creates the root, makes its pool current, installs the
 * undo manager and then makes the scene, each step using the one before. Tests change the scene
 * through the helpers or the undo functions and compare its encoded bytes to see whether an undo
 * restored it exactly.
 */
#pragma once
// The editor instance with its undo history and an empty current scene, for the undo suites.

#include "editor/undo/UndoManager.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "engine/setup/AppRootSetup.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/SceneBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Tvr::Test
{
class UndoFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppRoot::DeleteInstance(0);
        mRoot = GetEditorRoot(true);
        PushCurrentPool(mRoot->GetPool());
        InstallUndoManager(mRoot);
        mUndo = mRoot->GetUndoManager();
        mScene = MakeCurrentScene(mRoot);
    }
    // The hooks are static and would outlast the test. The handles are released and the pool
    // popped before the instance is deleted, because the objects and the pool belong to it.
    void TearDown() override
    {
        UndoManager::SetCheckpointAddedHook(nullptr);
        UndoManager::SetSceneChangedHook(nullptr);
        mScene = Handle<Scene>();
        mUndo = Handle<UndoManager>();
        mRoot = Handle<AppRoot>();
        PopCurrentPool();
        AppRoot::DeleteInstance(0);
    }

    // The scene as its file holds it.
    std::vector<unsigned char> SceneBytes() const { return EncodeArchive(SceneFile::Write(mScene, false, nullptr)); }

    // Adds the object directly, without a checkpoint, so undo counts start after it. Without a
    // valid parent, SetParent is skipped.
    Handle<GameObject> AddObject(const char* name, const Handle<GameObject>& parent = Handle<GameObject>())
    {
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(mRoot->GetPool()));
        object->GetName()->Set(name);
        mScene->AddObject(object);
        if (parent.Valid())
        {
            object->SetParent(parent, -1);
        }
        return object;
    }

    // A scene file of the sample game made current in the editor instance.
    Handle<Scene> LoadSampleScene(const char* file)
    {
        const std::string folder = std::string(TVR_SOURCE_DIR) + "/examples/sample-game/";
        std::ifstream in(folder + file, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty())
        {
            return Handle<Scene>();
        }
        // The archive takes over a heap array.
        auto* data = new unsigned char[bytes.size()];
        std::copy(bytes.begin(), bytes.end(), data);
        Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mRoot->GetPool()));
        // A file that is missing, empty or not decodable gives an invalid handle and leaves mScene
        // as it was, so callers must check the result.
        if (!archive->DecodeBuffer(data, bytes.size()))
        {
            return Handle<Scene>();
        }
        mScene = ShowSceneArchive(mRoot, archive);
        return mScene;
    }

    Handle<AppRoot> mRoot;
    Handle<UndoManager> mUndo;
    Handle<Scene> mScene;
};
} // namespace Tvr::Test
