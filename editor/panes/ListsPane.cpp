/*
 * Draws four folder tables one below the other, one per list source, and turns what the user does
 * in them into editor interface calls. DrawSection sets mSource and mOwner before it draws, and
 * the cell, drag and context menu overrides read them, so they work for the section being drawn at
 * that moment. The row, request and add-field handling comes from DataFolderPane. A dropped file
 * takes a longer path: it waits in mDrop while a question is shown, and AnswerFileDrop creates the
 * list when the answer arrives.
 */
#include "editor/panes/ListsPane.h"

#include "editor/interface/EditorInterface.h"
#include "editor/panes/ListEditorPane.h"
#include "editor/shell/DockHost.h"
#include "editor/shell/EditorShell.h"
#include "editor/shell/FieldEditors.h"
#include "editor/shell/PaneWidgets.h"
#include "editor/shell/TextFunctions.h"

#include <imgui/imgui_internal.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace
{
// The one source whose lists hang on a selected object; the other sections pass owner 0.
constexpr int32_t kObjectSource = 3;
// In drawing order. Each value is passed to the editor interface as the source and also serves as
// the section's ImGui ID.
constexpr int32_t kSources[] = {3, 0, 1, 5};

// "Enemies/Waves" gives "Waves", a path without a slash comes back whole, and one that ends in a
// slash gives an empty string.
std::string LastComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "A/B/Waves" gives "A/B". A name at the top level gives an empty string, which tells
// DrawEntryCells that no folder has to be put back.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The file name of a project path without its extension; empty for a folder (no extension).
std::string ListNameForFile(const std::string& path)
{
    if (path.empty() || path.back() == '/')
    {
        return std::string();
    }
    const std::string file = LastComponent(path);
    const size_t dot = file.rfind('.');
    // Only the last extension goes: "Data/waves.v2.csv" gives "waves.v2". A name that is nothing
    // but an extension, such as ".csv", also counts as no name.
    return dot == std::string::npos || dot == 0 ? std::string() : file.substr(0, dot);
}
} // namespace

ListsPane::ListsPane() : DataFolderPane(PaneId("LIST"), "Lists") {}

const char* ListsPane::SectionTitle(int32_t source)
{
    switch (source)
    {
    case 3:
        return "Object";
    case 0:
        return "Scene";
    case 1:
        return "Project";
    case 5:
        return "Network";
    default:
        return "Invalid_Source";
    }
}

void ListsPane::OpenListEditor(uint64_t list, int32_t source, uint64_t owner)
{
    if (ListEditorPane* open = FindListEditor(list, source, owner); open != nullptr)
    {
        open->open = true;
        ImGui::SetWindowFocus(open->title);
        DockHost::Get().FocusWindow(open->title);
        return;
    }
    EditorShell::Get().RegisterPane(new ListEditorPane(list, source, owner));
}

void ListsPane::DrawContents(const uint16_t*)
{
    // Cleared before the visibility test, so that a hidden pane does not keep reporting the rows
    // of an earlier frame.
    mDrawnRows.clear();
    mDrawnAddFields.clear();
    if (!visible)
    {
        return;
    }
    for (const int32_t source : kSources)
    {
        DrawSection(source);
    }
}

void ListsPane::DrawSection(int32_t source)
{
    // The tables share the label "lists_table" and their widget names, so the source on the ID
    // stack is what keeps them apart.
    ImGui::PushID(source);
    PaneWidgets::ClosableSectionHeader(SectionTitle(source), false);
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, ImGui::GetStyleColorVec4(ImGuiCol_Header));
    ImGui::PushStyleColor(ImGuiCol_HeaderActive, ImGui::GetStyleColorVec4(ImGuiCol_Header));
    uint64_t owner = 0;
    bool disabled = false;
    if (source == kObjectSource)
    {
        // With several objects selected, the lists of the first one show. With none, the owner
        // becomes all ones, which disables the section: no order is fetched and the table is
        // read-only.
        owner = Tvr::GetSelectionCount() > 0 ? Tvr::GetSelectedObject(0) : ~uint64_t{0};
        disabled = owner == ~uint64_t{0};
    }
    // Must come before the rows are drawn, because the overrides get no source or owner as
    // arguments.
    mOwner = owner;
    mSource = source;
    if (disabled)
    {
        ImGui::BeginDisabled();
    }
    Tvr::ListOrder order;
    if (!disabled)
    {
        Tvr::GetListOrder(order, source, owner);
    }
    mSectionEntries.clear();
    for (int32_t i = 0; order.entries != nullptr && i < order.count; ++i)
    {
        mSectionEntries.push_back(
            {order.entries[i].name != nullptr ? order.entries[i].name : "", order.entries[i].identifier});
    }
    Style style;
    style.payloadId = kListReferencePayload;
    style.folderIdentifier = 0;
    style.readOnly = disabled;
    if (ImGui::BeginTable("lists_table", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders))
    {
        ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_NoResize | ImGuiTableColumnFlags_NoSort);
        ImGui::TableSetupColumn("Rows", ImGuiTableColumnFlags_NoResize | ImGuiTableColumnFlags_NoSort);
        ImGui::TableHeadersRow();
        DrawSectionRows(source, mSectionEntries, style);
        mView.DrawDropIndicator();
        Order before;
        Order after;
        // An order that came out as it was (a refused move, a rename onto a sibling) is no change to record.
        if (ApplyRequests(before, after) && mView.tree.changed)
        {
            // The interface takes plain C strings. These pointers borrow from the strings in
            // before and after, which must stay unchanged until the call returns.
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
            Tvr::ReorderLists(before.identifiers.data(), oldNames.data(), static_cast<int32_t>(oldNames.size()),
                              after.identifiers.data(), newNames.data(), static_cast<int32_t>(newNames.size()), source,
                              owner);
        }
        ImGui::EndTable();
        DrawFileDropField(source, disabled);
    }
    // Runs for each section, drawn table or not, so that a request made here is not left for the
    // next section with its other source and owner.
    ClearRequests();
    if (disabled)
    {
        ImGui::EndDisabled();
    }
    ImGui::PopStyleColor(2);
    Tvr::FreeListOrder(order);
    ImGui::PopID();
}

void ListsPane::DrawFileDropField(int32_t source, bool disabled)
{
    DataFolderPane::DrawAddField(
        source, "Add new list",
        [](const char* name, void* user)
        {
            // The lambda captures nothing, so the pane arrives through the user pointer. An
            // identifier of 0 from CreateList is reported back as a failure.
            auto* pane = static_cast<ListsPane*>(user);
            return Tvr::CreateList(name, pane->mSource, pane->mOwner) != 0;
        },
        this);
    // The drop target attaches to the item submitted last, so this has to follow the add field
    // directly.
    if (disabled || !ImGui::BeginDragDropTarget())
    {
        return;
    }
    if (std::string path; AcceptProjectFileDrop(path))
    {
        const std::string name = ListNameForFile(path);
        if (!name.empty())
        {
            // The owner is kept with the drop because the selection may have changed by the time
            // the question is answered.
            mDrop = {true, path, name, source, mOwner};
            ShowAlert("Do you want to link this asset or just copy the data once?", "Copy Once", &OnFileDropAnswer);
            AddAlertButton("Link Asset");
            AddAlertCheckBox("Import first row as a header");
        }
    }
    ImGui::EndDragDropTarget();
}

void ListsPane::OnFileDropAnswer(const ModalDialogResult& result)
{
    // The alert gets a static function, so the pane is looked up again here. If the slot does not
    // hold a ListsPane, the answer is dropped.
    if (auto* pane = dynamic_cast<ListsPane*>(EditorShell::Get().fixedPanes[EditorShell::kLists]); pane != nullptr)
    {
        pane->AnswerFileDrop(result);
    }
}

void ListsPane::AnswerFileDrop(const ModalDialogResult& result)
{
    if (!mDrop.pending)
    {
        return;
    }
    // Copied and cleared before the import, so that one drop cannot create two lists.
    const FileDrop drop = mDrop;
    mDrop = FileDrop();
    const bool header = !result.checks.empty() && result.checks[0];
    Tvr::CreateListFromTextAsset(drop.path.c_str(), drop.name.c_str(), result.button == 1, header, drop.source,
                                 drop.owner);
}

void ListsPane::DrawEntryCells(int32_t row, int32_t)
{
    // The row indexes both the interface's order and mSectionEntries, which DrawSection filled
    // from that same order.
    const uint64_t list = Tvr::GetListId(row, mSource, mOwner);
    const std::string fullName = mSectionEntries[static_cast<size_t>(row)].name;
    char id[64];
    std::snprintf(id, sizeof(id), "##_varname_%d", mRowCounter);
    bool editing = false;
    if (EditableLabel(id, LastComponent(fullName).c_str(), nullptr, editing) && IsValidFolderPath(EditBuffer()))
    {
        // Only the last component is edited, so the folder goes back in front: "Enemies/Waves"
        // edited to "Bosses" becomes "Enemies/Bosses".
        const std::string folder = FolderOf(fullName);
        const std::string renamed = folder.empty() ? EditBuffer() : folder + "/" + EditBuffer();
        // Two lists of one name could not be told apart by their references: ignored like an invalid name.
        if (!NameTaken(renamed))
        {
            Tvr::RenameList(renamed.c_str(), list, mSource, mOwner);
        }
    }
    // No drag starts while the name is edited, so selecting text with the mouse does not move the
    // row.
    if (!editing)
    {
        EntryDragSource(row);
    }
    ImGui::TableSetColumnIndex(1);
    const ImVec2 cell = ImGui::GetCursorScreenPos();
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x - 20.0f);
    ImGui::Text("%d", Tvr::GetListRowCount(list, mSource, mOwner));
    ImGui::PopItemWidth();
    const bool linked = Tvr::IsListLinkedToAsset(list, mSource, mOwner);
    const float right = cell.x + ImGui::GetContentRegionAvail().x;
    const float font = ImGui::GetFontSize();
    float y = cell.y + 0.3f * font;
    if (linked)
    {
        ImGui::SetCursorScreenPos(ImVec2(right - 38.0f, y));
        ImGui::TextUnformatted(Icons::Icon(Icons::kLink).c_str());
        y += 0.5f * font;
    }
    // The button ends at the cell's right edge, after the link glyph when there is one.
    ImGui::SetCursorScreenPos(ImVec2(right - font - 2.0f, cell.y + 0.3f * font));
    std::snprintf(id, sizeof(id), "..._%" PRIu64, list);
    if (PaneWidgets::IconButton(Icons::Icon(Icons::kPen).c_str(), id, false))
    {
        OpenListEditor(list, mSource, mOwner);
    }
}

void ListsPane::DragHead(int32_t row, std::vector<char>& head)
{
    // Zeroed first, then copied out as raw bytes to the head of the drag data. A negative row
    // stands for no list and gets identifier 0.
    ListReferencePayload payload = {};
    payload.listId = row >= 0 ? Tvr::GetListId(row, mSource, mOwner) : 0;
    payload.source = mSource;
    payload.owner = mOwner;
    head.resize(sizeof(payload));
    std::memcpy(head.data(), &payload, sizeof(payload));
}

void ListsPane::DrawContextItems(int32_t row)
{
    // Greyed out for a negative row, so DeleteList is reached only with the index of a list.
    if (PaneWidgets::ThemedMenuItem("Delete list", nullptr, false, row >= 0))
    {
        Tvr::DeleteList(Tvr::GetListId(row, mSource, mOwner), mSource, mOwner);
    }
}
