/*
 * Redraws the pane from a new variable list each time: the list is split by source into one table
 * each and freed at the end. DrawSection fills mSectionEntries and mRowTable in step, so the row
 * number given to DrawEntryCells, DragHead and ReportFolderRow finds its record. Those three also
 * depend on mSource or mObject, set earlier in the same draw. Since mRowTable points into the
 * list, its entries must not be read once the list is freed.
 */
#include "editor/panes/VariablesPane.h"

#include "editor/interface/EditorInterface.h"
#include "editor/shell/EditorShell.h"
#include "editor/shell/FieldEditors.h"
#include "editor/shell/PaneWidgets.h"
#include "editor/shell/ReferenceOverlay.h"
#include "editor/shell/TextFunctions.h"
#include "engine/data/VariableDatabase.h"

#include <imgui/imgui_internal.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int32_t kSystemSource = 2;
constexpr int32_t kObjectSource = 3;
// The drawing order, object variables first. A record whose kind is not listed here appears in no
// section.
constexpr int32_t kSources[] = {3, 0, 1, 2, 5};

// "enemies/boss/hp" gives "hp"; a path without a slash is returned whole.
std::string LastComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "enemies/boss/hp" gives "enemies/boss"; without a slash the result is empty, which the rename
// takes as the top level.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
} // namespace

VariablesPane::VariablesPane() : DataFolderPane(PaneId("VARS"), "Variables") {}

const char* VariablesPane::SectionTitle(int32_t source)
{
    switch (source)
    {
    case 3:
        return "Object Variables";
    case 0:
        return "Scene Variables";
    case 1:
        return "Project Variables";
    case 2:
        return "System Variables";
    case 5:
        return "Network Variables";
    default:
        return "Invalid_Source";
    }
}

void VariablesPane::DrawContents(const uint16_t*)
{
    // Cleared before the visibility test, so a hidden pane keeps no rows from an earlier draw.
    mDrawnRows.clear();
    mDrawnAddFields.clear();
    if (!visible)
    {
        return;
    }
    PaneWidgets::QuickFilter("##filterlayerstext", mFilter, "Quick Filter", false);
    // Only a single selection supplies an object. With none or several selected, the all-ones
    // identifier stands for no object.
    mObject = Tvr::GetSelectionCount() == 1 ? Tvr::GetSelectedObject(0) : ~uint64_t{0};
    Tvr::VariableList list;
    Tvr::GetVisibleVariables(list, mObject, false);
    if (PaneWidgets::BeginFillChild("Variables"))
    {
        for (const int32_t source : kSources)
        {
            DrawSection(source, list.records, list.count);
            ImGui::Spacing();
        }
        DrawClocks();
    }
    // Called whatever BeginFillChild returned, as with ImGui's own child windows.
    PaneWidgets::EndFillChild();
    // Must come after the last section, whose rows still point into these records.
    Tvr::FreeVariableList(list);
}

void VariablesPane::DrawSection(int32_t source, const Tvr::VariableRecord* records, int32_t count)
{
    // Set before anything is drawn: the row callbacks and the add field read the section's source
    // from here.
    mSource = source;
    // Each section names its table "variables_table"; the source number on the ID stack keeps them
    // apart.
    ImGui::PushID(source);
    PaneWidgets::ClosableSectionHeader(SectionTitle(source), false);
    // Hovered and pressed headers take the resting colour, so rows do not light up under the
    // mouse.
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, ImGui::GetStyleColorVec4(ImGuiCol_Header));
    ImGui::PushStyleColor(ImGuiCol_HeaderActive, ImGui::GetStyleColorVec4(ImGuiCol_Header));
    mSectionEntries.clear();
    mRowTable.clear();
    for (int32_t i = 0; records != nullptr && i < count; ++i)
    {
        if (records[i].sourceKind != source || records[i].name == nullptr)
        {
            continue;
        }
        // Both lists grow together. With record kinds 3, 0, 3 and source 3, rows 0 and 1 stand for
        // records 0 and 2.
        mSectionEntries.push_back({records[i].name, records[i].identifier});
        mRowTable.push_back(&records[i]);
    }
    Style style;
    style.payloadId = kVariableRowPayload;
    style.folderIdentifier = ~uint64_t{0};
    style.readOnly = source == kSystemSource;
    style.removeEntry = true;
    style.filter = &mFilter;
    const bool table = ImGui::BeginTable("variables_table", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders);
    if (table)
    {
        ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_NoResize | ImGuiTableColumnFlags_NoSort);
        ImGui::TableSetupColumn("Value", ImGuiTableColumnFlags_NoResize | ImGuiTableColumnFlags_NoSort);
        ImGui::TableHeadersRow();
        DrawSectionRows(source, mSectionEntries, style);
        ImGui::EndTable();
        mView.DrawDropIndicator();
        Order before;
        Order after;
        // Applied only after EndTable, when no row is being drawn any more. An order is sent on
        // only if the tree changed and both lists hold names.
        if (ApplyRequests(before, after) && mView.tree.changed && !before.names.empty() && !after.names.empty())
        {
            // These arrays borrow the strings of before and after, which outlive the call, and run
            // parallel to the identifiers.
            std::vector<const char*> oldNames;
            std::vector<const char*> newNames;
            for (const std::string& name : before.names)
            {
                oldNames.push_back(name.c_str());
            }
            for (const std::string& name : after.names)
            {
                newNames.push_back(name.c_str());
            }
            Tvr::ReorderVariables(source, before.identifiers.data(), oldNames.data(),
                                  static_cast<int32_t>(oldNames.size()), after.identifiers.data(), newNames.data(),
                                  static_cast<int32_t>(newNames.size()));
        }
    }
    // Runs even when no table was drawn, so that no request reaches the next section, where the
    // same row number means another variable.
    ClearRequests();
    ImGui::PopStyleColor(2);
    if (source != kSystemSource && !Tvr::IsPlayerInstanceCurrent())
    {
        // The lambda captures nothing and gets the pane through the void pointer; an identifier of
        // 0 from CreateVariable counts as failure.
        DataFolderPane::DrawAddField(
            source, "Add new variable",
            [](const char* name, void* pane)
            { return Tvr::CreateVariable(name, static_cast<VariablesPane*>(pane)->mSource) != 0; },
            this);
    }
    ImGui::PopID();
}

void VariablesPane::DrawClocks()
{
    ImGui::Spacing();
    PaneWidgets::ClosableSectionHeader("Clocks", false);
    if (ImGui::BeginTable("clocks_table", 2,
                          ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInner | ImGuiTableFlags_BordersOuter))
    {
        ImGui::TableSetupColumn("Clock");
        ImGui::TableSetupColumn("Time");
        ImGui::TableHeadersRow();
        const bool player = Tvr::IsPlayerInstanceCurrent();
        for (int32_t i = 0; i < Tvr::GetClockCount(); ++i)
        {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            const char* name = Tvr::GetClockName(i);
            ImGui::TextUnformatted(name != nullptr ? name : "");
            ImGui::TableSetColumnIndex(1);
            // Clock times are read only under a player; otherwise each clock shows 0.
            ImGui::Text("%g", player ? static_cast<double>(Tvr::GetProjectClockTime(i)) : 0.0);
        }
        ImGui::EndTable();
    }
}

// Expects the name cell to be current already, and moves on to the value cell itself. The row must
// be a valid index into mRowTable.
void VariablesPane::DrawEntryCells(int32_t row, int32_t)
{
    const Tvr::VariableRecord& record = *mRowTable[static_cast<size_t>(row)];
    const std::string fullName = record.name != nullptr ? record.name : "";
    if (ReferenceOverlay* overlay = ReferenceOverlay::Current(); overlay != nullptr)
    {
        overlay->RecordVariableRow(record.identifier);
    }
    const std::string name = LastComponent(fullName);
    char id[64];
    if (mSource == kSystemSource)
    {
        ImGui::TextUnformatted(name.c_str());
    }
    else
    {
        std::snprintf(id, sizeof(id), "##_varname_%d", mRowCounter);
        bool editing = false;
        if (EditableLabel(id, name.c_str(), nullptr, editing) && IsValidFolderPath(EditBuffer()))
        {
            // The field holds only the last component, so the folder is put back in front:
            // "enemies/hp" edited to "health" becomes "enemies/health".
            const std::string folder = FolderOf(fullName);
            const std::string renamed = folder.empty() ? EditBuffer() : folder + "/" + EditBuffer();
            // Two variables of one name could not be told apart: a name in use is ignored like an invalid one.
            if (!NameTaken(renamed))
            {
                Tvr::RenameVariable(record.identifier, mSource, renamed.c_str());
            }
        }
        // While the name is being edited, a mouse drag belongs to the text field and must not pick
        // up the row.
        if (!editing)
        {
            EntryDragSource(row);
        }
    }
    ImGui::TableSetColumnIndex(1);
    // Leaves 20 pixels at the right for the close button.
    const float width = ImGui::GetContentRegionAvail().x - 20.0f;
    double value = Tvr::GetVariableValue(record.identifier, mSource);
    const bool player = Tvr::IsPlayerInstanceCurrent();
    // Taken before the value is drawn, because drawing moves the cursor and the close button is
    // placed from this corner.
    const ImVec2 cell = ImGui::GetCursorScreenPos();
    // System values are plain text until a player is current; then they go through the same
    // editable field as the others.
    if (mSource == kSystemSource && !player)
    {
        ImGui::Text("%g", value);
    }
    else
    {
        std::snprintf(id, sizeof(id), "##_varvalue_%d", mRowCounter);
        bool editing = false;
        ImGui::PushItemWidth(width);
        if (EditableLabel(id, nullptr, &value, editing))
        {
            Tvr::SetVariableValue(record.identifier, mSource, value);
        }
        ImGui::PopItemWidth();
        if (!editing && mSource != kSystemSource)
        {
            EntryDragSource(row);
        }
    }
    if (mSource != kSystemSource)
    {
        // The x is 12 pixels short of the right edge: a cell at 300 with 150 available puts the
        // button at 438.
        ImGui::SetCursorScreenPos(
            ImVec2(cell.x + ImGui::GetContentRegionAvail().x - 12.0f, cell.y + ImGui::GetFontSize() * 0.5f));
        std::snprintf(id, sizeof(id), "X_%" PRIx64, record.identifier);
        if (PaneWidgets::CloseButton(id, false))
        {
            // Only a request: DrawSection applies it after the table, so the rows stay intact
            // while they are drawn.
            RequestRemoveEntry(row);
        }
        NoteCloseButton();
    }
}

// Writes the payload's raw bytes into head. A negative row has no variable and yields the all-ones
// identifier with an empty path.
void VariablesPane::DragHead(int32_t row, std::vector<char>& head)
{
    VariableRowPayload payload = {};
    payload.variableId = row >= 0 ? mRowTable[static_cast<size_t>(row)]->identifier : ~uint64_t{0};
    payload.group = mSource;
    // Only object variables carry an owner; for the other sources it is 0.
    payload.ownerObjectId = mSource == kObjectSource ? mObject : 0;
    const std::string path = row >= 0 && mRowTable[static_cast<size_t>(row)]->name != nullptr
                                 ? mRowTable[static_cast<size_t>(row)]->name
                                 : "";
    // A path longer than the buffer is cut short but still terminated.
    std::snprintf(payload.path, sizeof(payload.path), "%s", path.c_str());
    head.resize(sizeof(payload));
    std::memcpy(head.data(), &payload, sizeof(payload));
}

// Records the variables collected under a folder, so the overlay knows of them from the folder's
// row. Collecting is skipped while the overlay is inactive.
void VariablesPane::ReportFolderRow(const std::string& folderPath)
{
    ReferenceOverlay* overlay = ReferenceOverlay::Current();
    if (overlay == nullptr || !overlay->IsActive())
    {
        return;
    }
    std::vector<int32_t> items;
    std::vector<std::string> paths;
    mView.tree.CollectItems(items, paths, folderPath.c_str());
    for (const int32_t item : items)
    {
        // Item numbers from the tree are checked against the current section's rows before use.
        if (item >= 0 && static_cast<size_t>(item) < mRowTable.size())
        {
            overlay->RecordVariableRow(mRowTable[static_cast<size_t>(item)]->identifier);
        }
    }
}
