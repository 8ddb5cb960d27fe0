#pragma once
// The editor instance with an open scene, for tests of the interface's editing operations, and the
// check that an undo step and its redo bring back the saved scene byte for byte.
#include "editor/interface/EditorInterface.h"
#include "editor/undo/UndoManager.h"
#include "engine/app/AppRoot.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/setup/AppRootSetup.h"
#include "tests/support/SceneBuilder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace Tvr::Test
{
class InterfaceEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppRoot::DeleteInstance(0);
        mRoot = GetEditorRoot(true);
        InstallEditorInterface(mRoot);
        mUndo = mRoot->GetUndoManager();
        mScene = MakeCurrentScene(mRoot);
        mFolder =
            std::filesystem::temp_directory_path() / ("tvr-edit-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
    }
    void TearDown() override
    {
        mScene = Handle<Scene>();
        mUndo = Handle<UndoManager>();
        mRoot = Handle<AppRoot>();
        AppRoot::DeleteInstance(0);
        std::filesystem::remove_all(mFolder);
    }

    Handle<GameObject> AddObject(const char* name)
    {
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(mRoot->GetPool()));
        object->GetName()->Set(name);
        mScene->AddObject(object);
        return object;
    }
    std::string UndoTitle() const { return mUndo->GetUndoTitle() != nullptr ? mUndo->GetUndoTitle() : ""; }
    int32_t Steps() const { return mUndo->GetCheckpointCount(); }

    // The scene as saved to a file.
    std::string Saved()
    {
        const std::string path = (mFolder / "Check.sne").string();
        EXPECT_TRUE(SaveScene(path.c_str(), false));
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    // Undo gives back the scene saved before the step, redo the one saved after it.
    void ExpectUndoRedo(const std::string& before, const char* what)
    {
        // Compared as flags: a failure names the step, not a page of archive bytes.
        const std::string after = Saved();
        EXPECT_FALSE(before == after) << what << ": the step changed nothing";
        mUndo->Undo();
        EXPECT_TRUE(before == Saved()) << what << ": undo";
        mUndo->Redo();
        EXPECT_TRUE(after == Saved()) << what << ": redo";
    }

    Handle<AppRoot> mRoot;
    Handle<UndoManager> mUndo;
    Handle<Scene> mScene;
    std::filesystem::path mFolder;
};
} // namespace Tvr::Test
