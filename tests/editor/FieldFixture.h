#pragma once
// The editor instance with an open scene and an ImGui context with the editor's fonts and light theme, for
// tests that drive field editors with simulated input (mouse, keys and typed text through ImGuiIO).
#include "editor/shell/EditorTheme.h"
#include "editor/shell/EditorWidgets.h"
#include "editor/shell/FieldEditors.h"
#include "editor/shell/FieldNumbers.h"
#include "editor/shell/FieldTable.h"
#include "editor/shell/RichText.h"
#include "editor/shell/WrappedTextInput.h"
#include "editor/windows/ImGui_BgFX.h"
#include "tests/editor/InterfaceEditFixture.h"

#include <imgui/imgui.h>
#include <imgui/imgui_internal.h>

#include <functional>

namespace Tvr::Test
{
constexpr int kKeyEnter = 0x0D;
constexpr int kKeyEscape = 0x1B;
constexpr int kKeyUp = 0x26;
constexpr int kKeyDown = 0x28;
constexpr int kKeyRightAlt = 0xA5;

class FieldFormTest : public InterfaceEditTest
{
protected:
    void SetUp() override
    {
        InterfaceEditTest::SetUp();
        ImGui_BgFX::create(1.0f);
        ImGui_BgFX::AddMergedFonts();
        ApplyEditorStyle(false);
        ResetAll();
        ImGui::GetIO().DisplaySize = ImVec2(900, 700);
        // Clicks a few frames apart at one place are separate clicks here, never a double click.
        ImGui::GetIO().MouseDoubleClickTime = 0.0f;
    }
    void TearDown() override
    {
        FieldTable::SetActionEditorHooks({});
        ResetAll();
        ImGui_BgFX::destroy();
        InterfaceEditTest::TearDown();
    }
    static void ResetAll()
    {
        EditorWidgets::ResetState();
        ResetEditTracking();
        ResetPickerState();
        ResetRichTextState();
        ResetWrappedTextInputs();
    }

    // One ImGui frame drawing into a window at (20, 20) of the width; presses last one frame.
    void Frame(const std::function<void()>& draw, float width = 0.0f, float step = 1.0f / 60.0f,
               const char* window = "Form")
    {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = step;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(20, 20));
        ImGui::SetNextWindowSize(ImVec2(width > 0.0f ? width : mWindowWidth, 600));
        ImGui::Begin(window, nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoTitleBar);
        draw();
        ImGui::End();
        ImGui::Render();
        for (bool& key : io.KeysDown)
        {
            key = false;
        }
    }
    void Mouse(const ImVec2& at) { ImGui::GetIO().MousePos = at; }
    void Click(const std::function<void()>& draw, const ImVec2& at, float width = 0.0f)
    {
        Mouse(at);
        ImGui::GetIO().MouseDown[0] = true;
        Frame(draw, width);
        ImGui::GetIO().MouseDown[0] = false;
        Frame(draw, width);
    }
    void Press(int key, const std::function<void()>& draw, float width = 0.0f)
    {
        ImGui::GetIO().KeysDown[key] = true;
        Frame(draw, width);
        Frame(draw, width);
    }
    void Type(const char* text, const std::function<void()>& draw, float width = 0.0f)
    {
        ImGui::GetIO().AddInputCharactersUTF8(text);
        Frame(draw, width);
    }
    // A drag from an outside source carrying the payload, released over the point: the source is submitted
    // before the form in every frame, as a pane listed before it would.
    void Drop(const char* type, const void* data, size_t size, const std::function<void()>& draw, const ImVec2& at)
    {
        auto withSource = [&]
        {
            if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceExtern))
            {
                ImGui::SetDragDropPayload(type, data, size);
                ImGui::EndDragDropSource();
            }
            draw();
        };
        // Pressed outside the window, moved over the point, released there.
        Mouse(ImVec2(880, 680));
        ImGui::GetIO().MouseDown[0] = true;
        Frame(withSource);
        Mouse(at);
        Frame(withSource);
        Frame(withSource);
        ImGui::GetIO().MouseDown[0] = false;
        Frame(withSource);
        Frame(draw);
    }
    // The width of the form's window when a frame names none.
    float mWindowWidth = 300.0f;

    static ImVec2 Centre(const ImRect& r) { return (r.Min + r.Max) * 0.5f; }
    static ImRect LastItem() { return ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()); }
};

} // namespace Tvr::Test
