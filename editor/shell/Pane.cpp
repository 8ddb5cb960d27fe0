#include "editor/shell/Pane.h"

#include "editor/shell/DockHost.h"
#include "editor/shell/EditorShell.h"
#include "editor/shell/EditorTheme.h"
#include "editor/shell/FloatingPlacement.h"
#include "editor/windows/FramePacer.h"
#include "editor/windows/ImGui_BgFX.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace
{
// Whether each pane window still open was begun (EndPaneWindow ends only those).
std::vector<bool> sBegun;

// With TVR_EDITOR_REPORT_WINDOWS=1 the editor says on stderr where each pane window is, whenever that changes
// ("Window at X Y W H docked|floating NAME"; a docked window's rectangle is its whole stack): the window tests
// that drive it by real input find the windows there instead of guessing where they open.
void ReportWindowPlace(const char* name, const ImRect& rect, bool docked)
{
    static const bool sReport = []
    {
        const char* report = std::getenv("TVR_EDITOR_REPORT_WINDOWS");
        return report != nullptr && std::strcmp(report, "1") == 0;
    }();
    if (!sReport)
    {
        return;
    }
    static std::map<std::string, std::string> sReported;
    char line[160];
    std::snprintf(line, sizeof(line), "%d %d %d %d %s", static_cast<int>(rect.Min.x), static_cast<int>(rect.Min.y),
                  static_cast<int>(rect.GetWidth()), static_cast<int>(rect.GetHeight()),
                  docked ? "docked" : "floating");
    std::string& last = sReported[name];
    if (last != line)
    {
        last = line;
        std::fprintf(stderr, "Window at %s %s\n", line, name);
        std::fflush(stderr);
    }
}
} // namespace

Pane::Pane(int32_t paneId, const char* paneTitle) : title(paneTitle), id(paneId) {}

void Pane::BeginWindow(const uint16_t*)
{
    docked = DockHost::Get().IsDocked(title);
    if (!docked)
    {
        FloatingPlacement::PlaceWindow(title, ImVec2(mFirstUseWidth, mFirstUseHeight));
    }
    visible = BeginPaneWindow(title, docked ? nullptr : &open, mWindowFlags);
}

void Pane::EndWindow(const uint16_t*)
{
    if (IsPaneWindowBegun())
    {
        hovered = ImGui::IsWindowHovered();
        focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows);
        const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
        const ImVec2 position = ImGui::GetWindowPos();
        const ImVec2 size = ImGui::GetWindowSize();
        rect[0] = position.x * scale.x;
        rect[1] = position.y * scale.y;
        rect[2] = size.x * scale.x;
        rect[3] = size.y * scale.y;
    }
    else
    {
        hovered = false;
        focused = false;
    }
    EndPaneWindow();
}

PlaceholderPane::PlaceholderPane(int32_t paneId, const char* paneTitle, bool openAtStart) : Pane(paneId, paneTitle)
{
    open = openAtStart;
}

void PlaceholderPane::DrawContents(const uint16_t*)
{
    if (visible)
    {
        ImGui::TextDisabled("%s", title);
    }
}

StagePane::StagePane(int32_t player)
    : Pane(player == 0 ? PaneId("STAG") : PaneId("STG0") + player, mTitle), playerIndex(player)
{
    if (player == 0)
    {
        std::snprintf(mTitle, sizeof(mTitle), "Stage");
    }
    else
    {
        std::snprintf(mTitle, sizeof(mTitle), "Player %d", player + 1);
    }
    title = mTitle;
}

void StagePane::DrawContents(const uint16_t*) {}

ModalPane::ModalPane(int32_t paneId, const char* paneTitle) : Pane(paneId, paneTitle)
{
    open = false;
}

void ModalPane::BeginWindow(const uint16_t*)
{
    if (open && !ImGui::IsPopupOpen(title))
    {
        ImGui::OpenPopup(title);
    }
    ImGui::SetNextWindowSize(ImVec2(width, height), ImGuiCond_Always);
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    mPopupOpen = BeginModalPopup(title, nullptr, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings);
    visible = mPopupOpen;
    if (mPopupOpen && !open)
    {
        ImGui::CloseCurrentPopup();
    }
}

void ModalPane::EndWindow(const uint16_t*)
{
    if (mPopupOpen)
    {
        hovered = ImGui::IsWindowHovered();
        focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows);
        ImGui::EndPopup();
    }
    else
    {
        hovered = false;
        focused = false;
    }
}

void ProgressBar::BeginWindow(const uint16_t*)
{
    if (titleText[0] == '\0')
    {
        std::snprintf(titleText, sizeof(titleText), "%s", title);
    }
    // One popup whatever the task's title: the title shows, the id after "###" stays.
    char popup[300];
    std::snprintf(popup, sizeof(popup), "%s###Progress", titleText);
    if (open && !ImGui::IsPopupOpen(popup))
    {
        ImGui::OpenPopup(popup);
    }
    const ImVec2 centre = ImGui::GetMainViewport()->GetCenter();
    ImGui::SetNextWindowPos(ImVec2(centre.x - 200.0f, centre.y - 50.0f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(400.0f, 100.0f), ImGuiCond_Always);
    mPopupOpen = BeginModalPopup(popup, nullptr, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings);
    visible = mPopupOpen;
    if (mPopupOpen && !open)
    {
        ImGui::CloseCurrentPopup();
    }
}

void ProgressBar::DrawContents(const uint16_t*)
{
    if (!visible)
    {
        return;
    }
    ImGui::TextUnformatted(text);
    if (fraction < 0.0f)
    {
        // Work of unknown size: a third of the bar sweeps across it once a second and a half.
        const ImVec2 min = ImGui::GetCursorScreenPos();
        const ImVec2 size(ImGui::GetContentRegionAvail().x, ImGui::GetFrameHeight());
        ImGui::Dummy(size);
        ImDrawList* draw = ImGui::GetWindowDrawList();
        const float rounding = ImGui::GetStyle().FrameRounding;
        draw->AddRectFilled(min, ImVec2(min.x + size.x, min.y + size.y), ImGui::GetColorU32(ImGuiCol_FrameBg),
                            rounding);
        FramePacer::RequestAnimationFrame();
        const float phase = static_cast<float>(std::fmod(ImGui::GetTime() / 1.5, 1.0));
        const float segment = size.x / 3.0f;
        const float left = min.x - segment + (size.x + segment) * phase;
        draw->PushClipRect(min, ImVec2(min.x + size.x, min.y + size.y), true);
        draw->AddRectFilled(ImVec2(left, min.y), ImVec2(left + segment, min.y + size.y),
                            ImGui::GetColorU32(ImGuiCol_PlotHistogram), rounding);
        draw->PopClipRect();
    }
    else
    {
        ImGui::ProgressBar(fraction, ImVec2(-1.0f, 0.0f));
    }
    if (cancellable != nullptr && cancel != nullptr && cancellable() && ImGui::Button("Cancel"))
    {
        cancel();
    }
    if (fraction >= 1.0f)
    {
        open = false;
        ImGui::CloseCurrentPopup();
    }
}

// [SECTION] Pane windows

std::string ItemWindowTitle(const std::string& shown, const char* kind, const std::string& item)
{
    // ImGui takes a window's id from its last "###": the item's own "#" would cut the key short; the layout
    // file keeps a key on one line.
    std::string key = std::string("###") + kind + "/" + item;
    std::replace(key.begin() + 3, key.end(), '#', '_');
    std::replace(key.begin(), key.end(), '\n', ' ');
    std::replace(key.begin(), key.end(), '\r', ' ');
    std::string unique = key;
    for (int32_t number = 2; EditorShell::Get().FindDockablePane(unique) != nullptr; ++number)
    {
        unique = key + "/" + std::to_string(number);
    }
    return shown + unique;
}

bool BeginPaneWindow(const char* name, bool* open, ImGuiWindowFlags flags)
{
    DockHost& host = DockHost::Get();
    if (host.IsDocked(name))
    {
        ImRect area;
        if (!host.GetShownRect(name, area))
        {
            // Another tab of its stack is showing: the window is not drawn this frame.
            sBegun.push_back(false);
            return false;
        }
        ImGui::SetNextWindowPos(area.Min, ImGuiCond_Always);
        ImGui::SetNextWindowSize(area.GetSize(), ImGuiCond_Always);
        // A tab coming to the front does not take the focus by itself.
        const ImGuiWindowFlags docked = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                        ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                        ImGuiWindowFlags_NoFocusOnAppearing;
        // A docked window is the size of its stack however small: the style's minimum window size would
        // let a thin strip (the Tools) reach over the stack below it.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1.0f, 1.0f));
        const bool shown = ImGui::Begin(name, nullptr, flags | docked);
        ImGui::PopStyleVar(2);
        sBegun.push_back(true);
        // ImGui makes windows that never come to the front at the back of all, behind the dock space's
        // own window too: the dock space goes behind the pane, or the pane would never get the mouse.
        ImGuiWindow* self = ImGui::GetCurrentWindow();
        ImGuiWindow* dockSpace = ImGui::FindWindowByName("Editor DockSpace");
        if (dockSpace != nullptr && dockSpace != self &&
            ImGui::FindWindowDisplayIndex(dockSpace) > ImGui::FindWindowDisplayIndex(self))
        {
            ImGui::BringWindowToDisplayBehind(dockSpace, self);
        }
        host.TakeFocusRequest(name);
        host.AcceptTabDrop(host.GetWindowNode(name), ImGui::GetCurrentWindow()->Rect());
        ReportWindowPlace(name, host.FindNode(host.GetWindowNode(name))->rect, true);
        return shown;
    }
    const bool shown = ImGui::Begin(name, open, flags);
    sBegun.push_back(true);
    host.TakeFocusRequest(name);
    ReportWindowPlace(name, ImGui::GetCurrentWindow()->Rect(), false);
    if (shown)
    {
        float size = 0.0f;
        int32_t alpha = 0;
        EditorTheme::GetShadowSettings(size, alpha);
        DrawWindowShadow(EditorShell::Get().GetShadowTexture(), size, static_cast<uint8_t>(alpha & 0xFF));
        // The title bar's menu docks the window back into its stack.
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        if (ImGui::IsMouseReleased(ImGuiMouseButton_Right) && ImGui::IsWindowHovered() &&
            window->TitleBarRect().Contains(ImGui::GetIO().MousePos))
        {
            ImGui::OpenPopup("##DockMenu");
        }
        if (ImGui::BeginPopup("##DockMenu"))
        {
            if (ImGui::MenuItem("Dock"))
            {
                host.DockBack(name);
            }
            ImGui::EndPopup();
        }
    }
    return shown;
}

void EndPaneWindow()
{
    const bool begun = !sBegun.empty() && sBegun.back();
    if (!sBegun.empty())
    {
        sBegun.pop_back();
    }
    if (begun)
    {
        ImGui::End();
    }
}

bool IsPaneWindowBegun()
{
    return !sBegun.empty() && sBegun.back();
}

bool BeginModalPopup(const char* name, bool* open, ImGuiWindowFlags flags)
{
    if (!ImGui::BeginPopupModal(name, open, flags))
    {
        return false;
    }
    float size = 0.0f;
    int32_t alpha = 0;
    EditorTheme::GetShadowSettings(size, alpha);
    DrawWindowShadow(EditorShell::Get().GetShadowTexture(), size, static_cast<uint8_t>(alpha & 0xFF));
    return true;
}

void DrawWindowShadow(void* texture, float s, uint8_t alpha)
{
    if (s <= 0.0f)
    {
        return;
    }
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImDrawList* draw = window->DrawList;
    const ImVec2 p = window->Pos;
    const ImVec2 size = window->Size;
    draw->PushClipRect(ImVec2(p.x - s, p.y - s), ImVec2(p.x + size.x + s, p.y + size.y + s), false);
    if (texture == nullptr)
    {
        // Without the shadow image: rings of fading outlines, lightest outside.
        constexpr int kRings = 8;
        for (int ring = 1; ring <= kRings; ++ring)
        {
            const float grow = s * static_cast<float>(ring) / kRings;
            const float fade = 1.0f - static_cast<float>(ring) / (kRings + 1);
            const ImU32 colour = ImU32(static_cast<float>(alpha) * fade * fade / kRings * 2.0f) << 24;
            draw->AddRect(ImVec2(p.x - grow, p.y - grow), ImVec2(p.x + size.x + grow, p.y + size.y + grow), colour,
                          grow, 0, s / kRings);
        }
        draw->PopClipRect();
        return;
    }
    const ImU32 tint = (ImU32(alpha) << 24) | 0xFFFFFFu;
    const float a = 0.333333f;
    const float b = 0.666666f;
    const float x[4] = {p.x - s, p.x, p.x + size.x, p.x + size.x + s};
    const float y[4] = {p.y - s, p.y, p.y + size.y, p.y + size.y + s};
    const float u[4] = {0.0f, a, b, 1.0f};
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            if (row == 1 && column == 1)
            {
                continue;
            }
            draw->AddImage(texture, ImVec2(x[column], y[row]), ImVec2(x[column + 1], y[row + 1]),
                           ImVec2(u[column], u[row]), ImVec2(u[column + 1], u[row + 1]), tint);
        }
    }
    draw->PopClipRect();
}
