#include "editor/shell/ReferenceOverlay.h"

#include "editor/shell/EditorTheme.h"

#include <imgui/imgui_internal.h>

namespace
{
ReferenceOverlay* sCurrent = nullptr;

// The right Alt key in ImGui 1.86's key array, indexed by the Windows virtual-key code.
constexpr int kRightAltKey = 0xA5;

template <typename Map> void DrawLines(Map& rows, int32_t colourIndex)
{
    const ThemeColor c = EditorTheme::GetColor(colourIndex);
    const ImU32 colour = ImGui::GetColorU32(ImVec4(c.r, c.g, c.b, c.a));
    ImDrawList* list = ImGui::GetForegroundDrawList();
    for (const auto& [key, entry] : rows)
    {
        if (!(entry.row.x > 0.0f && entry.row.y > 0.0f))
        {
            continue;
        }
        for (const ImVec2& r : entry.references)
        {
            list->AddLine(ImVec2(r.x + 20.0f, r.y + 10.0f), ImVec2(entry.row.x + 20.0f, entry.row.y + 10.0f), colour,
                          2.0f);
        }
    }
}
} // namespace

ReferenceOverlay* ReferenceOverlay::Current()
{
    return sCurrent;
}

void ReferenceOverlay::SetCurrent(ReferenceOverlay* overlay)
{
    sCurrent = overlay;
}

bool ReferenceOverlay::CursorInWindow(ImVec2& position) const
{
    if (!active)
    {
        return false;
    }
    ImGuiWindow* window = ImGui::GetCurrentWindowRead();
    if (window == nullptr)
    {
        return false;
    }
    const ImVec2 local = ImGui::GetCursorPos() - window->Scroll;
    if (!(local.x > 0.0f && local.y > 0.0f && local.x < window->Size.x && local.y < window->Size.y))
    {
        return false;
    }
    position = ImGui::GetCursorScreenPos();
    return true;
}

void ReferenceOverlay::RecordObjectRow(uint64_t id)
{
    ImVec2 p;
    if (CursorInWindow(p))
    {
        objectRows[id].row = p;
    }
}

void ReferenceOverlay::RecordVariableRow(uint64_t id)
{
    ImVec2 p;
    if (CursorInWindow(p))
    {
        variableRows[id].row = p;
    }
}

void ReferenceOverlay::RecordFileRow(const std::string& path)
{
    ImVec2 p;
    if (CursorInWindow(p))
    {
        fileRows[path].row = ImVec2(p.x + 50.0f, p.y);
    }
}

void ReferenceOverlay::RecordObjectReference(uint64_t id)
{
    ImVec2 p;
    if (CursorInWindow(p))
    {
        objectRows[id].references.push_back(p);
    }
}

void ReferenceOverlay::RecordVariableReference(uint64_t id)
{
    ImVec2 p;
    if (CursorInWindow(p))
    {
        variableRows[id].references.push_back(p);
    }
}

void ReferenceOverlay::RecordFileReference(const std::string& path)
{
    ImVec2 p;
    if (CursorInWindow(p))
    {
        fileRows[path].references.push_back(p);
    }
}

void ReferenceOverlay::Draw()
{
    active = ImGui::GetIO().KeysDown[kRightAltKey];
    if (!active)
    {
        // Recordings can only exist from a frame in which the key was held; none are kept past it.
        objectRows.clear();
        variableRows.clear();
        fileRows.clear();
        return;
    }
    DrawLines(variableRows, 55);
    DrawLines(objectRows, 54);
    DrawLines(fileRows, 56);
    objectRows.clear();
    variableRows.clear();
    fileRows.clear();
}
