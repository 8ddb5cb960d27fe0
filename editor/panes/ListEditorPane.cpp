#include "editor/panes/ListEditorPane.h"

#include "editor/interface/EditorInterface.h"
#include "editor/shell/DockHost.h"
#include "editor/shell/EditorShell.h"
#include "editor/shell/FieldNumbers.h"
#include "editor/shell/FloatingPlacement.h"
#include "editor/shell/PaneWidgets.h"

#include <imgui/imgui_internal.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr float kSize = 512.0f;

// Every window gets its own number so that lists of equal names stay apart.
} // namespace

ListEditorPane* FindListEditor(uint64_t list, int32_t source, uint64_t owner)
{
    std::vector<Pane*> panes;
    EditorShell::Get().FindPanesById(PaneId("LSTE"), panes);
    ListEditorPane* found = nullptr;
    for (Pane* pane : panes)
    {
        auto* editor = static_cast<ListEditorPane*>(pane);
        if (editor->open && editor->list == list && editor->source == source && editor->owner == owner)
        {
            found = editor;
        }
    }
    return found;
}

ListEditorPane::ListEditorPane(uint64_t listId, int32_t dataSource, uint64_t ownerObject)
    : Pane(PaneId("LSTE"), ""), list(listId), source(dataSource), owner(ownerObject)
{
    const char* name = Tvr::GetListName(list, source, owner);
    const char* ownerName = owner != 0 ? Tvr::GetObjectName(owner) : nullptr;
    mTitle = ItemWindowTitle(std::string("List Editor -  ") + (name != nullptr ? name : ""), "List Editor",
                             std::to_string(source) + "/" + (ownerName != nullptr ? ownerName : "") + "/" +
                                 (name != nullptr ? name : ""));
    title = mTitle.c_str();
    mFirstUseWidth = kSize;
    mFirstUseHeight = kSize;
}

void ListEditorPane::RequestRefresh()
{
    refreshRequested = true;
}

void ListEditorPane::BeginWindow(const uint16_t*)
{
    docked = DockHost::Get().IsDocked(title);
    ImVec2 placed;
    if (!docked && FloatingPlacement::PlaceWindow(title, ImVec2(kSize, kSize), &placed))
    {
        placedX = placed.x;
        placedY = placed.y;
    }
    visible = BeginPaneWindow(title, docked ? nullptr : &open, 0);
}

void ListEditorPane::DrawContents(const uint16_t*)
{
    mDrawnRows.clear();
    mDrawnHeaders.clear();
    mDrawnButtons.clear();
    const auto noteButton = [this]
    {
        const ImVec2 min = ImGui::GetItemRectMin();
        const ImVec2 max = ImGui::GetItemRectMax();
        mDrawnButtons.push_back({{min.x, min.y, max.x, max.y}, {}});
    };
    if (!visible)
    {
        return;
    }
    mView.BeginRows();
    const int32_t rows = Tvr::GetListRowCount(list, source, owner);
    const int32_t columns = Tvr::GetListColumnCount(list, source, owner);
    const bool addRow = PaneWidgets::EditorButton("Add Row##AddNewBtn");
    noteButton();
    if (addRow)
    {
        Tvr::InsertListRow(-1, 0.0, list, source, owner);
    }
    ImGui::SameLine();
    const bool addColumn = PaneWidgets::EditorButton("Add Column");
    noteButton();
    if (addColumn)
    {
        Tvr::AppendListColumn(list, source, owner);
    }
    ImGui::SameLine();
    const bool deleteList = PaneWidgets::EditorButton("Delete List");
    noteButton();
    if (deleteList)
    {
        Tvr::DeleteList(list, source, owner);
        open = false;
        return;
    }
    const char* listName = Tvr::GetListName(list, source, owner);
    const std::string name = listName != nullptr ? listName : "";
    char tableId[48];
    std::snprintf(tableId, sizeof(tableId), "table_scrollx%d_%d", 0, columns + 2);
    const ImGuiTableFlags flags = ImGuiTableFlags_Resizable | ImGuiTableFlags_Reorderable | ImGuiTableFlags_Hideable |
                                  ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersOuterH | ImGuiTableFlags_BordersV |
                                  ImGuiTableFlags_ScrollX | ImGuiTableFlags_ScrollY;
    if (ImGui::BeginTable(tableId, columns + 2, flags))
    {
        ImGui::TableSetupColumn("Index", ImGuiTableColumnFlags_NoHide);
        std::vector<std::string> labels;
        for (int32_t k = 1; k <= columns; ++k)
        {
            const char* column = Tvr::GetListColumnName(k - 1, list, source, owner);
            labels.push_back(column != nullptr && column[0] != 0 ? column : std::to_string(k));
            ImGui::TableSetupColumn(labels.back().c_str());
        }
        ImGui::TableSetupColumn("Row Actions");
        DrawHeader(columns);
        for (int32_t i = 0; i < rows; ++i)
        {
            DrawRow(i, columns, rows, name.c_str());
        }
        mView.DrawDropIndicator();
        if (mView.dropAccepted)
        {
            mView.dropAccepted = false;
            Tvr::MoveListRow(mView.received.childIndex, mView.dropIndex, list, source, owner);
        }
        ImGui::EndTable();
    }
}

void ListEditorPane::DrawHeader(int32_t columns)
{
    ImGui::TableNextRow(ImGuiTableRowFlags_Headers);
    for (int32_t j = 0; j < columns + 2; ++j)
    {
        if (!ImGui::TableSetColumnIndex(j))
        {
            continue;
        }
        const char* label = ImGui::TableGetColumnName(j);
        ImGui::PushID(j);
        if (j == editedColumn)
        {
            ImGui::SetNextItemWidth(-1.0f);
            if (ImGui::GetActiveID() != ImGui::GetID("##column"))
            {
                ImGui::SetKeyboardFocusHere();
            }
            const bool enter = ImGui::InputText("##column", mColumnBuffer, sizeof(mColumnBuffer),
                                                ImGuiInputTextFlags_EnterReturnsTrue);
            if (enter || ImGui::IsItemDeactivatedAfterEdit())
            {
                editedColumn = -1;
                // The list keeps its names as one list: the others as they are, unnamed ones empty.
                std::vector<std::string> names;
                for (int32_t k = 0; k < columns; ++k)
                {
                    const char* current = Tvr::GetListColumnName(k, list, source, owner);
                    names.push_back(k == j - 1 ? mColumnBuffer : current != nullptr ? current : "");
                }
                std::vector<const char*> texts;
                for (const std::string& text : names)
                {
                    texts.push_back(text.c_str());
                }
                Tvr::SetListColumnNames(static_cast<int32_t>(texts.size()), texts.data(), list, source, owner);
            }
            else if (ImGui::IsItemDeactivated())
            {
                editedColumn = -1;
            }
        }
        else
        {
            ImGui::TableHeader(label != nullptr ? label : "");
            if (j >= 1 && j <= columns && ImGui::IsItemClicked(0))
            {
                editedColumn = j;
                std::snprintf(mColumnBuffer, sizeof(mColumnBuffer), "%s", label != nullptr ? label : "");
            }
        }
        const ImVec2 min = ImGui::GetItemRectMin();
        const ImVec2 max = ImGui::GetItemRectMax();
        mDrawnHeaders.push_back({{min.x, min.y, max.x, max.y}, {}});
        ImGui::PopID();
    }
}

void ListEditorPane::DrawRow(int32_t row, int32_t columns, int32_t rows, const char* name)
{
    ImGui::TableNextRow();
    const int32_t cells = Tvr::GetListRowColumnCount(row, list, source, owner);
    ImGui::PushID(row);
    ImGuiTable* table = ImGui::GetCurrentTable();
    for (int32_t k = 0; k <= cells && k <= columns; ++k)
    {
        if (!ImGui::TableSetColumnIndex(k) && k > 0)
        {
            continue;
        }
        if (k == 0)
        {
            char number[32];
            std::snprintf(number, sizeof(number), "    %d    ", row + 1);
            ImGui::Selectable(number, false, 0, ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
            const ImVec2 min = ImGui::GetItemRectMin();
            const ImVec2 max = ImGui::GetItemRectMax();
            char tooltip[32];
            std::snprintf(tooltip, sizeof(tooltip), "Row %d", row + 1);
            mView.BeginRowDrag("", row, kRowPayload, 0, list, "", tooltip);
            mDrawnRows.push_back({{min.x, min.y, max.x, max.y}, {}});
            continue;
        }
        ListCellValue cell;
        switch (Tvr::GetListItemKind(row, k - 1, list, source, owner))
        {
        case 1:
        {
            Tvr::ListItemReference reference;
            Tvr::GetListItemReference(reference, row, k - 1, list, source, owner);
            cell.kind = 0;
            cell.variableId = reference.variableIdentifier;
            cell.objectId = reference.objectReference;
            break;
        }
        case 2:
        {
            const char* text = Tvr::GetListItemText(row, k - 1, list, source, owner);
            cell.kind = 2;
            cell.text = text != nullptr ? text : "";
            break;
        }
        default:
            cell.kind = 1;
            cell.number = static_cast<float>(Tvr::GetListItemValue(row, k - 1, list, source, owner));
            break;
        }
        char address[320];
        std::snprintf(address, sizeof(address), "list:%s[%d][%d]", name, row + 1, k);
        FieldRowContext context;
        context.objectId = source == 3 ? owner : 0;
        context.fieldIndex = row * 256 + k;
        if (!mDrawnRows.empty())
        {
            mDrawnRows.back().cells.push_back(ImGui::GetCursorScreenPos());
        }
        ImGui::PushID(address);
        const FieldChange change = ListCellEditor(address, &cell, context, false, address);
        ImGui::PopID();
        if (change != FieldChange::None)
        {
            if (cell.kind == 1)
            {
                Tvr::SetListItemValue(row, k - 1, cell.number, list, source, owner);
            }
            else if (cell.kind == 0)
            {
                Tvr::ListItemReference reference;
                reference.variableIdentifier = cell.variableId;
                reference.objectReference = cell.objectId;
                Tvr::SetListItemReference(row, k - 1, reference, list, source, owner);
            }
            else
            {
                Tvr::SetListItemText(row, k - 1, cell.text.c_str(), list, source, owner);
            }
        }
    }
    if (ImGui::TableSetColumnIndex(columns + 1))
    {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + ImGui::GetFontSize() * 0.5f));
        char id[48];
        std::snprintf(id, sizeof(id), "X_dellist%" PRIx64, static_cast<uint64_t>(row));
        if (PaneWidgets::CloseButton(id, false))
        {
            Tvr::RemoveListRow(row, list, source, owner);
        }
    }
    if (table != nullptr && !mDrawnRows.empty())
    {
        const float left = table->Columns[0].MinX;
        const float right = table->Columns[0].MaxX;
        const float top = mDrawnRows.back().rect[1];
        const float bottom = mDrawnRows.back().rect[3];
        mView.RowDropTarget(ImVec2(left, top - 16.0f), ImVec2(right, top + 16.0f), 1.0f, 1.0f, "", row, kRowPayload);
        if (row == rows - 1)
        {
            mView.RowDropTarget(ImVec2(left, bottom - 16.0f), ImVec2(right, bottom + 16.0f), 1.0f, 1.0f, "", rows,
                                kRowPayload);
        }
    }
    ImGui::PopID();
}
