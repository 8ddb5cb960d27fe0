#pragma once
// The editor instance with an open scene, for the interface's data operations: the saved scene and project as
// bytes, undo and redo checked against them, and a play-in-editor player started and stopped around a test.
#include "editor/interface/EditorInterface.h"
#include "editor/undo/UndoManager.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/Project.h"
#include "engine/scene/SceneFile.h"
#include "engine/setup/AppRootSetup.h"
#include "tests/editor/EditorInstanceFixture.h"
#include "tests/support/SceneBuilder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace Tvr::Test
{
class InterfaceDataTest : public EditorInstanceTest
{
protected:
    using Bytes = std::string;

    void SetUp() override
    {
        EditorInstanceTest::SetUp();
        // In a folder of this run's own: suites of other trees run the same tests on the machine at once.
        mProjectPath =
            mFolder / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".tvp");
    }
    void TearDown() override
    {
        StopPlayer();
        std::remove(mProjectPath.c_str());
        EditorInstanceTest::TearDown();
    }

    // The scene as its file holds it, then the project file.
    Bytes Save()
    {
        Bytes bytes;
        unsigned char* buffer = nullptr;
        size_t length = 0;
        Handle<Archive> scene = SceneFile::Write(mScene, false, nullptr);
        scene->EncodeBuffer(&buffer, length);
        bytes.assign(reinterpret_cast<const char*>(buffer), length);
        delete[] buffer;
        EXPECT_TRUE(mRoot->GetProject()->Save(mProjectPath.c_str(), mRoot->GetPackageStorage(), 0));
        std::ifstream file(mProjectPath, std::ios::binary);
        bytes.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        return bytes;
    }
    // Undo gives back the bytes from before the newest step, redo those after it.
    void ExpectRoundTrip(const Bytes& before)
    {
        const Bytes after = Save();
        // Compared as truth values: a failure would otherwise print both files.
        EXPECT_TRUE(before != after);
        mUndo->Undo();
        EXPECT_TRUE(before == Save());
        mUndo->Redo();
        EXPECT_TRUE(after == Save());
    }

    uint64_t AddObject(const char* name, uint64_t parent = 0)
    {
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(mRoot->GetPool()));
        object->GetName()->Set(name);
        mScene->AddObject(object);
        if (parent != 0)
        {
            object->SetParent(FindGameObjectByUniqueID(parent), -1);
        }
        return object->GetUniqueID();
    }
    std::vector<std::string> Names(uint64_t object, bool labelParents)
    {
        VariableList list;
        GetVariablesInScope(list, object, false, labelParents);
        std::vector<std::string> names;
        for (int32_t i = 0; i < list.count; ++i)
        {
            names.emplace_back(list.records[i].name);
        }
        FreeVariableList(list);
        return names;
    }

    // Player 0's instance, which is then the current one.
    Handle<AppRoot> StartPlayer() { return GetEditorPlayerRoot(true, 0); }
    void StopPlayer()
    {
        if (GetEditorPlayerRoot(false, 0).Valid())
        {
            AppRoot::DeleteInstance(GetPlayerPool(0));
        }
    }

    TempFolder mFolder{"tvr-interface-data"};
    std::string mProjectPath;
};
} // namespace Tvr::Test
