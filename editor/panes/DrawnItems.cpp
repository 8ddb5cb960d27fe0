/*
 * Records the screen rectangles of named widgets and finds a widget's centre by name, searching in
 * the order of noting, so the first entry wins when a name occurs twice.
 */
#include "editor/panes/DrawnItems.h"

#include <imgui/imgui.h>

void DrawnItems::NoteLastItem(const char* name)
{
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    mItems.push_back({name != nullptr ? name : "", {min.x, min.y, max.x, max.y}});
}

bool DrawnItems::FindCentre(const std::string& name, float& x, float& y) const
{
    for (const Item& item : mItems)
    {
        if (item.name == name)
        {
            x = (item.rect[0] + item.rect[2]) * 0.5f;
            y = (item.rect[1] + item.rect[3]) * 0.5f;
            return true;
        }
    }
    return false;
}
