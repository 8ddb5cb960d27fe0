#pragma once
// The editor as the program runs it (ShellFixture) with the program's snapshot capture plugged in, for
// tests that drive one pane through simulated input: where the pane's window and its child regions lie,
// and the pane's picture compared with a golden image of tests/editor/data.
#include "client/backend/RenderSystem_Base.h"
#include "editor/shell/Alert.h"
#include "editor/shell/EditorTheme.h"
#include "tests/editor/ShellFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/WaitFor.h"

#include <string>

namespace ShellTest
{
class PaneFixture : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // What the editor program plugs in: a captured frame becomes a snapshot or updates one.
        EditorClient_Windows::SceneOperations operations;
        operations.recordSnapshot = [](const uint8_t* pixels, int32_t width, int32_t height, int32_t base)
        { Tvr::RecordSnapshot(pixels, width, height, false, 4, base); };
        operations.updateSnapshot = &Tvr::UpdateSnapshot;
        EditorClient_Windows::SetSceneOperations(operations);
    }
    void TearDown() override
    {
        ShellFixture::TearDown();
        EditorClient_Windows::SetSceneOperations({});
    }

    // Starts the editor on the sample game in the editor's dark look, as the program does.
    void StartEditor()
    {
        Start();
        ApplyEditorStyle(true);
        Frame(2);
        // Clicks a few frames apart at one place stay single clicks.
        ImGui::GetIO().MouseDoubleClickTime = 0.0f;
    }
    // StartEditor, and the pane's tab brought to the front.
    void StartWithPane(int32_t paneIndex)
    {
        StartEditor();
        EditorShell::Get().OpenAndFocus(paneIndex);
        Frame(3);
        ASSERT_TRUE(WindowActive(Fixed(paneIndex)->title));
    }
    static ImGuiWindow* Window(const char* name) { return ImGui::FindWindowByName(name); }
    // The child region of the pane whose name begins "<pane>/<child>".
    static ImGuiWindow* Child(const char* pane, const char* child)
    {
        const std::string prefix = std::string(pane) + "/" + child;
        for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
        {
            if (std::string(window->Name).compare(0, prefix.size(), prefix) == 0 && window->Active)
            {
                return window;
            }
        }
        return nullptr;
    }
    void ClickAt(const ImVec2& at) { Click(at.x, at.y); }
    void TypeText(const char* text)
    {
        Tvr::HostPlatform::HostEvent event;
        event.type = Tvr::HostPlatform::HostEventType::TextInput;
        event.text = text;
        Send(event);
        Frame();
    }

    // PaneMatchesGolden with the mouse moved away first, so that nothing in the window shows hovered.
    ::testing::AssertionResult PaneMatchesGoldenUnhovered(const char* title, const char* name)
    {
        MouseMove(2.0f, 715.0f);
        Frame();
        return PaneMatchesGolden(title, name);
    }
    // The pane's window in the last rendered frame, against data/<name>.png.
    ::testing::AssertionResult PaneMatchesGolden(const char* title, const char* name)
    {
        Frame();
        // A modal dims the editor behind it over a fifth of a second of real time: the picture is taken
        // once that has settled.
        Tvr::Test::WaitFor(
            [] { return ImGui::GetTopMostPopupModal() == nullptr || ImGui::GetCurrentContext()->DimBgRatio >= 1.0f; },
            [this] { Frame(); });
        Frame();
        const std::vector<uint8_t> pixels = RenderSystem_Base::GetInstance()->ReadHeadlessWindow();
        const ImGuiIO& io = ImGui::GetIO();
        const int width = static_cast<int>(io.DisplaySize.x * io.DisplayFramebufferScale.x);
        const ImGuiWindow* window = Window(title);
        if (window == nullptr || pixels.empty())
        {
            return ::testing::AssertionFailure() << "no picture of " << title;
        }
        Tvr::Test::Image image;
        const int left = static_cast<int>(window->Pos.x);
        const int top = static_cast<int>(window->Pos.y);
        image.width = static_cast<int>(window->Size.x);
        image.height = static_cast<int>(window->Size.y);
        image.pixels.resize(size_t(image.width) * size_t(image.height) * 4);
        for (int y = 0; y < image.height; ++y)
        {
            const uint8_t* row = pixels.data() + (size_t(top + y) * size_t(width) + size_t(left)) * 4;
            std::copy(row, row + size_t(image.width) * 4, image.pixels.begin() + size_t(y) * size_t(image.width) * 4);
        }
        return Tvr::Test::MatchesGolden(image, std::string(TVR_SOURCE_DIR) + "/tests/editor/data", name);
    }
};
} // namespace ShellTest
