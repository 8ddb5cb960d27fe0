#pragma once
// The editor instance with an open scene, for tests of the interface's editing operations, and the
// check that an undo step and its redo bring back the saved scene byte for byte.
#include "editor/interface/EditorInterface.h"
#include "engine/scene/GameObject.h"
#include "tests/editor/EditorInstanceFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace Tvr::Test
{
class InterfaceEditTest : public EditorInstanceTest
{
protected:
    void SetUp() override
    {
        EditorInstanceTest::SetUp();
        MakeTestFolder("tvr-edit");
    }

    Handle<GameObject> AddObject(const char* name)
    {
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(mRoot->GetPool()));
        object->GetName()->Set(name);
        mScene->AddObject(object);
        return object;
    }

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
};
} // namespace Tvr::Test
