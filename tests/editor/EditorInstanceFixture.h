#pragma once
// The editor instance as the editor runs it: its interface installed (undo history, statistics, account)
// and an open scene, made anew for every test and deleted after it, with the hooks a test may have
// installed removed. Tests of the interface, the stage tool and the preferences build on it.
#include "editor/interface/EditorInterface.h"
#include "editor/undo/UndoManager.h"
#include "engine/app/AppRoot.h"
#include "engine/scene/Scene.h"
#include "engine/setup/AppRootSetup.h"
#include "tests/support/SceneBuilder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace Tvr::Test
{
class EditorInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppRoot::DeleteInstance(0);
        mRoot = GetEditorRoot(true);
        InstallEditorInterface(mRoot);
        mUndo = mRoot->GetUndoManager();
        mScene = MakeCurrentScene(mRoot);
    }
    void TearDown() override
    {
        SetSceneChangedCallback(nullptr);
        SetKeyboardCapturedQuery(nullptr);
        SetProgressCallbacks(nullptr, nullptr, nullptr);
        mScene = Handle<Scene>();
        mUndo = Handle<UndoManager>();
        mRoot = Handle<AppRoot>();
        AppRoot::DeleteInstance(0);
        if (!mFolder.empty())
        {
            std::filesystem::remove_all(mFolder);
        }
    }

    // An empty folder of the test's own ("<prefix>-<process>-<test>" in the temporary folder) in mFolder,
    // removed after the test.
    void MakeTestFolder(const char* prefix)
    {
        mFolder =
            std::filesystem::temp_directory_path() / (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
    }

    std::string UndoTitle() const { return mUndo->GetUndoTitle() != nullptr ? mUndo->GetUndoTitle() : ""; }
    int32_t Steps() const { return mUndo->GetCheckpointCount(); }

    Handle<AppRoot> mRoot;
    Handle<UndoManager> mUndo;
    Handle<Scene> mScene;
    std::filesystem::path mFolder;
};
} // namespace Tvr::Test
