/*
 * Draws the achievements as rows that are read afresh from the editor interface in each frame,
 * with no copy kept here. DrawContents only checks visibility and leaves the work to DrawRows.
 * Edits to a name or type are written back as they happen, while a deletion waits until the rows
 * are done. However many changes a frame brings, the project is saved at most once, at the end of
 * DrawRows.
 */
#include "editor/panes/AchievementsPane.h"

#include "editor/interface/EditorInterface.h"
#include "editor/shell/EditorShell.h"
#include "editor/shell/FieldEditors.h"
#include "editor/shell/PaneWidgets.h"

#include <imgui/imgui.h>

#include <cstdio>

namespace
{
const char* const kTypes[] = {"All or Nothing", "Percentage", "Incremental"};
constexpr int32_t kTypeCount = 3;
} // namespace

AchievementsPane::AchievementsPane() : Pane(PaneId("ACHE"), "Achievements")
{
    open = false;
    mFirstUseWidth = 450.0f;
    mFirstUseHeight = 640.0f;
}

void AchievementsPane::DrawContents(const uint16_t*)
{
    if (visible)
    {
        DrawRows();
    }
}

void AchievementsPane::DrawRows()
{
    drawn.Clear();
    // Holds the id of the row whose close button was pressed, 0 for none. Deleting inside the loop
    // would shift the indices of the rows still to be drawn.
    uint64_t doomed = 0;
    bool changed = false;
    const int32_t count = Tvr::GetAchievementCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const uint64_t id = Tvr::GetAchievementId(i);
        ImGui::PushID(i);
        ImGui::Text("Achievement #%d", i + 1);
        ImGui::SameLine(PaneWidgets::GetContentMaxLocal().x - ImGui::GetFrameHeight() - 5.0f);
        char closeId[32];
        std::snprintf(closeId, sizeof(closeId), "X##%d", i);
        if (PaneWidgets::CloseButton(closeId, false))
        {
            doomed = id;
        }
        drawn.NoteLastItem(closeId);
        ImGui::Indent();
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Name:");
        ImGui::SameLine();
        char name[256];
        const char* stored = Tvr::GetAchievementName(id);
        std::snprintf(name, sizeof(name), "%s", stored != nullptr ? stored : "");
        char nameId[32];
        std::snprintf(nameId, sizeof(nameId), "##pset_title_%d", i);
        BeginEditTracking();
        const bool typed = ImGui::InputText(nameId, name, sizeof(name));
        if (typed)
        {
            Tvr::SetAchievementName(id, name);
        }
        TrackEditFocus(0, typed);
        // Names reach the interface while typing, but the save waits until the field is left. The
        // query is about the last item drawn, so it must stay ahead of the next widget.
        changed = ImGui::IsItemDeactivatedAfterEdit() || changed;
        drawn.NoteLastItem(nameId);
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Type:");
        ImGui::SameLine();
        int32_t type = Tvr::GetAchievementType(id);
        // A stored type outside 0 to 2 is shown as the first one; a stored 7 reads "All or
        // Nothing" and stays 7 until a different type is picked.
        const int32_t shown = type >= 0 && type < kTypeCount ? type : 0;
        char typeId[32];
        std::snprintf(typeId, sizeof(typeId), "##pset_type_%d", i);
        ImGui::SetNextItemWidth(150.0f);
        type = shown;
        if (PaneWidgets::ThemedSearchableCombo(typeId, kTypes[shown], &type, kTypes, kTypeCount, false) &&
            type != shown && type >= 0 && type < kTypeCount)
        {
            Tvr::SetAchievementType(id, type);
            changed = true;
        }
        const char* variable = Tvr::GetAchievementVariableName(id);
        ImGui::Text("Associated variable: %s", variable != nullptr && variable[0] != '\0' ? variable : "(none)");
        ImGui::Unindent();
        ImGui::Separator();
        ImGui::PopID();
    }
    ImGui::NewLine();
    const bool add = PaneWidgets::EditorButton("Add Achievement");
    drawn.NoteLastItem("Add Achievement");
    if (add)
    {
        char name[64];
        // The count was taken before the button, so with four achievements the new one is named
        // "New Achievement 5".
        std::snprintf(name, sizeof(name), "New Achievement %d", count + 1);
        Tvr::CreateAchievement(name);
        changed = true;
    }
    if (doomed != 0)
    {
        Tvr::DeleteAchievement(doomed);
        changed = true;
    }
    if (changed)
    {
        EditorShell::Get().SaveProject();
    }
}
