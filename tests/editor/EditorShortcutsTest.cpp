// The undo and redo keys through the editor's own frame: the client started headless on the sample game,
// key events into its event handler, and its frame matching the shortcuts against the interface's keys.
#include "editor/interface/EditorInterface.h"
#include "editor/undo/UndoComponents.h"
#include "editor/undo/UndoManager.h"
#include "editor/windows/EditorClient_Windows.h"
#include "editor/windows/FileSystem_Windows.h"
#include "editor/windows/InputSystem_Windows.h"
#include "editor/windows/Shortcuts.h"
#include "engine/app/AppRoot.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectRecord.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/setup/HostInterface.h"
#include "platform/HostEvents.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/TempFolder.h"

#include <imgui/imgui.h>
#include <imgui/imgui_internal.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using Tvr::HostPlatform::HostEvent;
using Tvr::HostPlatform::HostEventType;

namespace
{
constexpr int kShift = 0x10;
constexpr int kControl = 0x11;
constexpr int kAlt = 0x12;

TEST(Shortcut, TextsGiveModifiersAndKeys)
{
    const struct
    {
        const char* text;
        bool ctrl, shift, alt;
        int key;
    } cases[] = {{"CTRL+Z", true, false, false, 'Z'},       {"SHIFT+CTRL+Z", true, true, false, 'Z'},
                 {"CTRL+SHIFT+]", true, true, false, 0xDD}, {"CTRL+>", true, false, false, 0x27},
                 {"CTRL+.", true, false, false, 0xBE},      {"ALT+F4", false, false, true, 0x73},
                 {"1", false, false, false, '1'},           {"CTRL+", true, false, false, -1},
                 {"CTRL+F13", true, false, false, -1}};
    for (const auto& c : cases)
    {
        Shortcut record;
        record.text = c.text;
        Shortcut::Parse(record);
        EXPECT_EQ(c.ctrl, record.ctrl) << c.text;
        EXPECT_EQ(c.shift, record.shift) << c.text;
        EXPECT_EQ(c.alt, record.alt) << c.text;
        EXPECT_EQ(c.key, record.key) << c.text;
    }
}

class EditorShortcutsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char working[4096] = {};
        mWorkingFolder = getcwd(working, sizeof(working)) != nullptr ? working : ".";
        mProject = mRoot / "sample-game";
        std::filesystem::copy(std::string(TVR_SOURCE_DIR) + "/examples/sample-game", mProject,
                              std::filesystem::copy_options::recursive);
        setenv("XDG_CONFIG_HOME", (mRoot / "config").c_str(), 1);
        mOldClient = gClient;
        mOldFiles = gFileSystem;
        mOldInput = gInputSystem;
        gClient = &mClient;
        gFileSystem = &mFiles;
        gInputSystem = &mInput;
        EditorOptions options;
        options.headless = true;
        options.projectFolder = mProject;
        mClient.SetOptions(options);
        ClientDescription description;
        description.title = "Tavrel";
        // The source tree holds the render back end's shaders, as the editor's asset folder does.
        description.assetFolder = TVR_SOURCE_DIR;
        description.width = 320;
        description.height = 200;
        ClientInputDescription input;
        mClient.Initialize(description, input);
        // What the editor program does after start-up.
        Tvr::InstallUndoManager(Tvr::GetEditorRoot(true));
        RegisterUndoShortcuts(mClient.GetShortcuts(), &Tvr::UndoInCurrentInstance, &Tvr::RedoInCurrentInstance);
        // The project opens with a new scene: one object in it to edit, and nothing that runs by itself.
        Tvr::Handle<Tvr::Scene> scene = CurrentScene();
        if (scene.Valid())
        {
            Tvr::Handle<Tvr::GameObject> box(Tvr::ObjectTracker::CreateObject<Tvr::GameObject>(scene->GetPool()));
            box->GetName()->Set("Box");
            scene->AddObject(box);
        }
    }
    void TearDown() override
    {
        mClient.Shutdown();
        gClient = mOldClient;
        gFileSystem = mOldFiles;
        gInputSystem = mOldInput;
        unsetenv("XDG_CONFIG_HOME");
        if (chdir(mWorkingFolder.c_str()) != 0)
        {
            ADD_FAILURE() << "could not return to " << mWorkingFolder;
        }
    }

    Tvr::Handle<Tvr::Scene> CurrentScene() const
    {
        return Tvr::FindCurrentAppRoot()->GetSceneManager()->GetCurrentScene();
    }
    std::vector<unsigned char> SceneBytes() const
    {
        return Tvr::Test::EncodeArchive(Tvr::SceneFile::Write(CurrentScene(), false, nullptr));
    }
    // One key event, then one editor frame.
    void Key(int key, bool down)
    {
        HostEvent event;
        event.type = down ? HostEventType::KeyDown : HostEventType::KeyUp;
        event.virtualKey = key;
        mClient.HandleEvent(event);
        mClient.Update();
    }
    // The modifiers pressed, the key pressed and released, the modifiers released.
    void Chord(const std::vector<int>& modifiers, int key)
    {
        for (const int modifier : modifiers)
        {
            Key(modifier, true);
        }
        Key(key, true);
        Key(key, false);
        for (const int modifier : modifiers)
        {
            Key(modifier, false);
        }
    }
    // A recorded move of the scene's first object.
    void Move(float x)
    {
        const Tvr::Handle<Tvr::GameObject> object = CurrentScene()->GetObject(0);
        Tvr::ObjectInfo info = Tvr::GetObjectInfo(object);
        info.positionX = x;
        Tvr::SetObjectInfoWithUndo(object, info);
    }

    Tvr::Test::TempFolder mRoot{"tvr-editor-shortcuts"};
    std::string mProject;
    std::string mWorkingFolder;
    FileSystem_Windows mFiles;
    InputSystem_Windows mInput;
    EditorClient_Windows mClient;
    Client* mOldClient = nullptr;
    FileSystem_Base* mOldFiles = nullptr;
    InputSystem_Base* mOldInput = nullptr;
};
} // namespace

TEST_F(EditorShortcutsTest, CtrlZUndoesOnReleaseAndOnlyExactModifiersMatch)
{
    ASSERT_TRUE(mClient.IsStartupComplete());
    ASSERT_EQ(0, mClient.GetExitCode());
    ASSERT_TRUE(CurrentScene().Valid());
    ASSERT_EQ(1, CurrentScene()->GetObjectCount());
    mClient.Update();
    const std::vector<unsigned char> start = SceneBytes();
    Move(40.0f);
    const std::vector<unsigned char> first = SceneBytes();
    Move(-75.0f);
    const std::vector<unsigned char> second = SceneBytes();
    ASSERT_NE(start, first);
    ASSERT_NE(first, second);

    // Ctrl+Z: nothing on the press, the undo on the release.
    Key(kControl, true);
    Key('Z', true);
    EXPECT_EQ(second, SceneBytes()) << "undone on the press";
    Key('Z', false);
    EXPECT_EQ(first, SceneBytes()) << "not undone on the release";
    Key(kControl, false);

    // Another modifier held: no shortcut of the two.
    Chord({kControl, kAlt}, 'Z');
    EXPECT_EQ(first, SceneBytes()) << "Ctrl+Alt+Z";
    Chord({}, 'Z');
    EXPECT_EQ(first, SceneBytes()) << "Z alone";

    // Ctrl+Shift+Z redoes and does not undo as well (undo then redo would leave the first move).
    Chord({kControl, kShift}, 'Z');
    EXPECT_EQ(second, SceneBytes()) << "Ctrl+Shift+Z";
    Chord({kControl}, 'Z');
    Chord({kControl}, 'Z');
    EXPECT_EQ(start, SceneBytes()) << "Ctrl+Z twice";
    // Nothing left to undo: the key changes nothing.
    Chord({kControl}, 'Z');
    EXPECT_EQ(start, SceneBytes());
}

TEST_F(EditorShortcutsTest, ATextFieldWithItsOwnEditsKeepsCtrlZ)
{
    ASSERT_TRUE(CurrentScene().Valid());
    static char sText[64] = "";
    sText[0] = '\0';
    mClient.SetInterfaceDrawer(
        []
        {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(300, 100));
            ImGui::Begin("Field", nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoTitleBar);
            ImGui::InputText("##text", sText, sizeof(sText));
            ImGui::End();
        });
    mClient.Update();
    const auto x = [this] { return Tvr::GetObjectInfo(CurrentScene()->GetObject(0)).positionX; };
    const float before = x();
    Move(before + 40.0f);
    // A click into the field, then typing.
    HostEvent click;
    click.type = HostEventType::MouseDown;
    click.x = 40.0f;
    click.y = 12.0f;
    mClient.HandleEvent(click);
    mClient.Update();
    click.type = HostEventType::MouseUp;
    mClient.HandleEvent(click);
    mClient.Update();
    for (const char* letter : {"a", "b"})
    {
        HostEvent typed;
        typed.type = HostEventType::TextInput;
        typed.text = letter;
        mClient.HandleEvent(typed);
        mClient.Update();
    }
    ASSERT_STREQ("ab", sText);
    const std::vector<unsigned char> moved = SceneBytes();

    // The field undoes its last letter on the press and has one more to undo at the release: the scene
    // keeps its move.
    Chord({kControl}, 'Z');
    EXPECT_STREQ("a", sText);
    EXPECT_EQ(moved, SceneBytes());
    // With the field let go the key undoes the move.
    ImGui::ClearActiveID();
    Chord({kControl}, 'Z');
    EXPECT_FLOAT_EQ(before, x());
    EXPECT_STREQ("a", sText);
    mClient.SetInterfaceDrawer(nullptr);
}

TEST_F(EditorShortcutsTest, ObjectKeysReachTheStageToolThroughTheHost)
{
    ASSERT_TRUE(CurrentScene().Valid());
    Tvr::InstallEditorInterface(Tvr::GetEditorRoot(true));
    ObjectShortcutCommands commands;
    commands.duplicate = &Tvr::DuplicateSelectedObjects;
    commands.copy = &Tvr::CopySelectedObjects;
    commands.paste = &Tvr::PasteObjects;
    RegisterObjectShortcuts(mClient.GetShortcuts(), commands);
    Tvr::SetKeyboardCapturedQuery(&InterfaceHasTextInput);
    const Tvr::Handle<Tvr::GameObject> box = CurrentScene()->GetObject(0);
    Tvr::SetSelection(box->GetUniqueID());

    Chord({kControl}, 'D');
    ASSERT_EQ(2, CurrentScene()->GetObjectCount());
    const auto undoTitle = []
    {
        const char* title = Tvr::GetEditorRoot(false)->GetUndoManager()->GetUndoTitle();
        return std::string(title != nullptr ? title : "");
    };
    EXPECT_EQ("Duplicate", undoTitle());
    const Tvr::Handle<Tvr::GameObject> copy = Tvr::FindGameObjectByUniqueID(Tvr::GetSelectedObject(0));
    EXPECT_STREQ("Box 2", copy->GetName()->CString());

    // The arrow keys nudge the selection; Delete removes it when let go.
    const float x = copy->GetPosition().x;
    Key(0x27, true); // VK_RIGHT
    Key(0x27, false);
    EXPECT_GT(copy->GetPosition().x, x);
    EXPECT_EQ("Move", undoTitle());
    Key(0x2E, true); // VK_DELETE
    EXPECT_EQ(2, CurrentScene()->GetObjectCount());
    Key(0x2E, false);
    EXPECT_EQ(1, CurrentScene()->GetObjectCount());
    EXPECT_EQ("Delete Object", undoTitle());
    Tvr::SetKeyboardCapturedQuery(nullptr);
}
