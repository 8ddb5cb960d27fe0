#include "editor/shell/FloatingPlacement.h"

#include "editor/shell/DockHost.h"

#include <algorithm>

namespace FloatingPlacement
{
namespace
{
// The place given last, relative to the area's corner; none yet at the start.
bool sHasLast = false;
ImVec2 sLast(0.0f, 0.0f);
} // namespace

ImRect Area()
{
    const DockHost& host = DockHost::Get();
    const DockHost::Node* central = host.FindNode(host.GetCentralNodeId());
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const ImRect work(viewport->WorkPos, viewport->WorkPos + viewport->WorkSize);
    if (central != nullptr && central->rect.GetWidth() > 0.0f && central->rect.GetHeight() > 0.0f)
    {
        ImRect area = central->rect;
        area.ClipWith(work);
        if (area.GetWidth() > 0.0f && area.GetHeight() > 0.0f)
        {
            return area;
        }
    }
    return work;
}

ImVec2 TakeNextPlace(const ImVec2& size)
{
    // From the leaf's corner; a window that would leave the work area (the whole window below the menu bar)
    // starts the cascade again, and one too large for it shows from its top-left corner.
    const ImRect area = Area();
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const ImVec2 end = viewport->WorkPos + viewport->WorkSize;
    ImVec2 next = sHasLast ? sLast + ImVec2(kStepX, kStepY) : ImVec2(kStepX, kStepY);
    if (area.Min.y + next.y + size.y > end.y)
    {
        next.y = 0.0f;
    }
    if (area.Min.x + next.x + size.x > end.x)
    {
        next = ImVec2(0.0f, 0.0f);
    }
    sLast = next;
    sHasLast = true;
    const ImVec2 place = area.Min + next;
    return ImVec2(std::max(viewport->WorkPos.x, std::min(place.x, end.x - size.x)),
                  std::max(viewport->WorkPos.y, std::min(place.y, end.y - size.y)));
}

bool PlaceWindow(const char* title, const ImVec2& size, ImVec2* placed)
{
    ImGuiWindow* window = ImGui::FindWindowByName(title);
    if (window == nullptr && ImGui::FindWindowSettings(ImHashStr(title)) == nullptr)
    {
        const ImVec2 room = ImGui::GetMainViewport()->WorkSize;
        const ImVec2 fitted(std::min(size.x, room.x), std::min(size.y, room.y));
        const ImVec2 at = TakeNextPlace(fitted);
        if (placed != nullptr)
        {
            *placed = at;
        }
        ImGui::SetNextWindowPos(at, ImGuiCond_Always);
        ImGui::SetNextWindowSize(fitted, ImGuiCond_Always);
        return true;
    }
    // Where it was last (ImGui keeps it, or read it from the settings at its begin), but not over the menu
    // bar, whose menus it would hide.
    const float top = ImGui::GetMainViewport()->WorkPos.y;
    if (window != nullptr && window->Pos.y < top)
    {
        ImGui::SetNextWindowPos(ImVec2(window->Pos.x, top), ImGuiCond_Always);
    }
    else if (window == nullptr)
    {
        const ImGuiWindowSettings* settings = ImGui::FindWindowSettings(ImHashStr(title));
        if (settings != nullptr && settings->Pos.y < top)
        {
            ImGui::SetNextWindowPos(ImVec2(settings->Pos.x, top), ImGuiCond_Always);
        }
    }
    ImGui::SetNextWindowSize(size, ImGuiCond_FirstUseEver);
    return false;
}

void Reset()
{
    sHasLast = false;
    sLast = ImVec2(0.0f, 0.0f);
}
} // namespace FloatingPlacement
