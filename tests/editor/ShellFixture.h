#pragma once
// The editor as the program runs it: the client started headless (EGL) on a copy of the sample game, the
// editor interface installed and the shell attached to the client's frame. Input goes in as host events
// through the client's event handler, and each Frame() is one whole editor frame.
#include "editor/interface/EditorInterface.h"
#include "editor/shell/Alert.h"
#include "editor/shell/DockHost.h"
#include "editor/shell/EditorShell.h"
#include "editor/shell/MainMenu.h"
#include "editor/undo/UndoManager.h"
#include "editor/windows/EditorClient_Windows.h"
#include "editor/windows/FileSystem_Windows.h"
#include "editor/windows/InputSystem_Windows.h"
#include "editor/windows/ShakedownHarness.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/setup/HostInterface.h"
#include "platform/HostEvents.h"
#include "tests/support/TempFolder.h"

#include <imgui/imgui.h>
#include <imgui/imgui_internal.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace ShellTest
{
constexpr int kShift = 0x10;
constexpr int kControl = 0x11;
constexpr int kAlt = 0x12;

// A text field in a window of its own (the window at 400, 300, 300 x 100; the field near 440, 312), for
// tests that type into a field of the editor's frame. Drawn before the shell ends the frame, as every pane is.
inline char gFieldText[64] = "";
inline void DrawFieldWindow()
{
    ImGui::SetNextWindowPos(ImVec2(400, 300));
    ImGui::SetNextWindowSize(ImVec2(300, 100));
    ImGui::Begin("Field", nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoTitleBar);
    ImGui::InputText("##text", gFieldText, sizeof(gFieldText));
    ImGui::End();
}
inline void DrawShellWithField()
{
    DrawFieldWindow();
    DrawShellFrame();
}

// Answers the editor's questions from a script and notes them; file dialogs take the next of `files`, and
// are cancelled at once when none is left.
class AnsweringDialogs : public HostDialogs
{
public:
    void ChooseFile(const FileRequest&, FileAnswer answer) override
    {
        std::string chosen;
        if (!files.empty())
        {
            chosen = files.front();
            files.pop_front();
        }
        answer(chosen);
    }
    void Ask(const char*, const std::string& text, Answered answered) override
    {
        asked.emplace_back(text);
        const Answer answer = answers.empty() ? Answer::Cancel : answers.front();
        if (!answers.empty())
        {
            answers.pop_front();
        }
        answered(answer);
    }
    std::deque<Answer> answers;
    std::vector<std::string> asked;
    std::deque<std::string> files;
};

class ShellFixture : public ::testing::Test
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
        // Not in capture mode (a capture test of the same run may have left it on): the shell has its menu.
        const char* const arguments[] = {"tvr_tests_editor"};
        ParseShakedownArguments(1, arguments);
    }
    void TearDown() override
    {
        Stop();
        gClient = mOldClient;
        gFileSystem = mOldFiles;
        gInputSystem = mOldInput;
        EditorClient_Windows::SetAltKeyQuery(nullptr);
        unsetenv("XDG_CONFIG_HOME");
        if (chdir(mWorkingFolder.c_str()) != 0)
        {
            ADD_FAILURE() << "could not return to " << mWorkingFolder;
        }
    }

    // Starts the editor, with the sample game or (withProject false, Alt held) with no project; with
    // lastProject, without a project argument and without Alt, so that the last project opens.
    void Start(bool withProject = true, int width = 1280, int height = 720, bool lastProject = false)
    {
        mClient = std::make_unique<EditorClient_Windows>();
        mFiles = std::make_unique<FileSystem_Windows>();
        mInput = std::make_unique<InputSystem_Windows>();
        gClient = mClient.get();
        gFileSystem = mFiles.get();
        gInputSystem = mInput.get();
        EditorOptions options;
        options.headless = true;
        options.theme = mTheme;
        options.sleepWhenIdle = mSleepWhenIdle;
        if (withProject)
        {
            options.projectFolder = mProject;
        }
        else if (lastProject)
        {
            EditorClient_Windows::SetAltKeyQuery([] { return false; });
        }
        else
        {
            EditorClient_Windows::SetAltKeyQuery([] { return true; });
        }
        mClient->SetOptions(options);
        ClientDescription description;
        description.title = "Tavrel";
        // The source tree holds the render back end's shaders, as the editor's asset folder does.
        description.assetFolder = mAssetFolder.c_str();
        description.width = width;
        description.height = height;
        ClientInputDescription input;
        mClient->Initialize(description, input);
        Tvr::InstallEditorInterface(Tvr::GetEditorRoot(true));
        AttachShellToHost(*mClient);
        mStarted = true;
    }
    void Stop()
    {
        if (!mStarted)
        {
            return;
        }
        if (Tvr::IsPlayerInstanceRunning(0))
        {
            EditorShell::Get().StopPlayMode();
        }
        for (int n = 1; n < Tvr::kPlayerInstanceCount; ++n)
        {
            Tvr::DisposePlayerInstance(n);
        }
        DetachShellFromHost();
        mClient->Shutdown();
        mStarted = false;
    }

    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            mClient->Update();
        }
    }
    void Send(const Tvr::HostPlatform::HostEvent& event) { mClient->HandleEvent(event); }
    // The centre of the alert's button i, in the order added (the first at the right).
    static ImVec2 AlertButton(int i)
    {
        ImGuiWindow* window = ImGui::FindWindowByName("Alert");
        const ImGuiStyle& style = ImGui::GetStyle();
        const float right = window->Pos.x + window->Size.x - style.WindowPadding.x;
        return ImVec2(right - ModalDialog::kButtonWidth * 0.5f -
                          (ModalDialog::kButtonWidth + style.ItemSpacing.x) * static_cast<float>(i),
                      window->Pos.y + window->Size.y - style.WindowPadding.y - ImGui::GetFrameHeight() * 0.5f);
    }
    // One key event, then one editor frame.
    void Key(int key, bool down)
    {
        Tvr::HostPlatform::HostEvent event;
        event.type = down ? Tvr::HostPlatform::HostEventType::KeyDown : Tvr::HostPlatform::HostEventType::KeyUp;
        event.virtualKey = key;
        Send(event);
        Frame();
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
    void MouseMove(float x, float y)
    {
        Tvr::HostPlatform::HostEvent event;
        event.type = Tvr::HostPlatform::HostEventType::MouseMove;
        event.x = x;
        event.y = y;
        Send(event);
        Frame();
    }
    void MouseButton(float x, float y, bool down, int button = 0)
    {
        Tvr::HostPlatform::HostEvent event;
        event.type = down ? Tvr::HostPlatform::HostEventType::MouseDown : Tvr::HostPlatform::HostEventType::MouseUp;
        event.x = x;
        event.y = y;
        event.button = button;
        Send(event);
        Frame();
    }
    void Click(float x, float y, int button = 0)
    {
        MouseMove(x, y);
        MouseButton(x, y, true, button);
        MouseButton(x, y, false, button);
    }
    // A double click as the window system reports one: the second press carries the click count, which the
    // interface takes as a double click however long the frames between the presses took (on a busy machine
    // they can outlast the interface's own double-click time, and two single clicks would be seen).
    void DoubleClick(float x, float y, int button = 0)
    {
        MouseMove(x, y);
        for (const int clicks : {1, 2})
        {
            ImGuiIO& io = ImGui::GetIO();
            const float doubleClickTime = io.MouseDoubleClickTime;
            // A fixture that keeps every click single sets no double-click time; the counted press needs one.
            if (clicks == 2 && doubleClickTime <= 0.0f)
            {
                io.MouseDoubleClickTime = 0.3f;
            }
            Tvr::HostPlatform::HostEvent event;
            event.type = Tvr::HostPlatform::HostEventType::MouseDown;
            event.x = x;
            event.y = y;
            event.button = button;
            event.clicks = clicks;
            Send(event);
            Frame();
            io.MouseDoubleClickTime = doubleClickTime;
            MouseButton(x, y, false, button);
        }
    }
    // Press at one point, move there in steps, let go.
    void Drag(ImVec2 from, ImVec2 to, int steps = 6)
    {
        MouseMove(from.x, from.y);
        MouseButton(from.x, from.y, true);
        for (int i = 1; i <= steps; ++i)
        {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            MouseMove(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
        }
        MouseButton(to.x, to.y, false);
        Frame();
    }
    // The menu's action, run as the menu runs it.
    void RunMenuItem(const char* path)
    {
        MenuItem* item = FindMenuItem(*EditorShell::Get().mainMenu, path);
        ASSERT_NE(nullptr, item) << path;
        ASSERT_NE(nullptr, item->action) << path;
        item->action(item->checkable ? static_cast<void*>(&item->toggleState) : item->userData);
    }
    static Pane* Fixed(int32_t index) { return EditorShell::Get().fixedPanes[index]; }
    // The centre of a dock tab, from the tab bars ImGui laid out last frame.
    static bool TabCenter(const char* name, ImVec2& center)
    {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        for (int i = 0; i < g.TabBars.GetMapSize(); ++i)
        {
            ImGuiTabBar* bar = g.TabBars.TryGetMapData(i);
            if (bar == nullptr)
            {
                continue;
            }
            for (ImGuiTabItem& tab : bar->Tabs)
            {
                if (std::string(bar->GetTabName(&tab)) == name && tab.LastFrameVisible >= g.FrameCount - 1)
                {
                    center = ImVec2(bar->BarRect.Min.x + tab.Offset - bar->ScrollingAnim + tab.Width * 0.5f,
                                    bar->BarRect.GetCenter().y);
                    return true;
                }
            }
        }
        return false;
    }
    static std::string FocusedWindow()
    {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        return g.NavWindow != nullptr ? g.NavWindow->RootWindow->Name : "";
    }
    // Whether the window was drawn in the last frame.
    static bool WindowActive(const char* name)
    {
        ImGuiWindow* window = ImGui::FindWindowByName(name);
        return window != nullptr && window->Active;
    }
    std::string LayoutFile() const { return mRoot / "config/tavrel/layout.ini"; }

    Tvr::Test::TempFolder mRoot{"tvr-editor-shell"};
    // The window's editor's frames: only while something changes.
    bool mSleepWhenIdle = false;
    // The editor's own asset folder (the shaders; a test may give one with the interface pictures).
    std::string mAssetFolder = TVR_SOURCE_DIR;
    // One mode, unless a test follows a desktop of its own making.
    ClientCommon_Windows::ThemeChoice mTheme = ClientCommon_Windows::ThemeChoice::Dark;
    std::string mProject;
    std::string mWorkingFolder;
    std::unique_ptr<FileSystem_Windows> mFiles;
    std::unique_ptr<InputSystem_Windows> mInput;
    std::unique_ptr<EditorClient_Windows> mClient;
    bool mStarted = false;
    Client* mOldClient = nullptr;
    FileSystem_Base* mOldFiles = nullptr;
    InputSystem_Base* mOldInput = nullptr;
};
} // namespace ShellTest
