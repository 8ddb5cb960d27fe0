#include "editor/panes/TextDBEditorPane.h"

#include "editor/interface/EditorInterface.h"
#include "editor/shell/Alert.h"
#include "editor/shell/EditorShell.h"
#include "editor/shell/EditorTheme.h"
#include "editor/shell/EditorWidgets.h"
#include "editor/shell/FieldEditors.h"
#include "editor/shell/PaneWidgets.h"
#include "editor/shell/RenamableSelectable.h"
#include "editor/shell/RichText.h"
#include "editor/shell/TextFunctions.h"

#include <imgui/imgui_internal.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace
{
constexpr float kZoneIndent = 12.5f;
// A text's cell is as tall as its text, up to as many lines as its edit box grows to: a dialogue line of
// three or four lines is read whole in the table, not cut after two.
constexpr int32_t kShownTextLines = 20;

std::string Join(const std::string& parent, const std::string& name)
{
    return parent.empty() ? name : parent + "/" + name;
}

ImU32 ThemeU32(int32_t index)
{
    const ThemeColor c = EditorTheme::GetColor(index);
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

std::string Format(const char* format, int32_t a)
{
    char text[320];
    std::snprintf(text, sizeof(text), format, a);
    return text;
}

// Byte by byte with ASCII letters folded to upper case and bytes as signed values; a name that ends first is
// smaller.
bool SortsBefore(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        const auto x = static_cast<signed char>(std::toupper(static_cast<unsigned char>(a[i])) & 0xFF);
        const auto y = static_cast<signed char>(std::toupper(static_cast<unsigned char>(b[i])) & 0xFF);
        if (x != y)
        {
            return x < y;
        }
    }
    return a.size() < b.size();
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    if (prefix.size() > text.size())
    {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i)
    {
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
        {
            return false;
        }
    }
    return true;
}
} // namespace

TextDBEditorPane::TextDBEditorPane() : Pane(PaneId("TXDB"), "Text Database Editor")
{
    mFirstUseWidth = 768.0f;
    mFirstUseHeight = 512.0f;
}

bool TextDBEditorPane::IsValidDatabaseName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.size() > 200)
    {
        return false;
    }
    for (const char c : name)
    {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == '(' || c == ')' || c == ':' || u < 0x20 || u == 0x7F)
        {
            return false;
        }
    }
    return name.front() != ' ' && name.back() != ' ';
}

void TextDBEditorPane::LastItem(float* out)
{
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    out[0] = min.x;
    out[1] = min.y;
    out[2] = max.x;
    out[3] = max.y;
}

void TextDBEditorPane::NoteButton(const char* name)
{
    DrawnRow row;
    row.key = name;
    LastItem(row.rect);
    mDrawnButtons.push_back(row);
}

void TextDBEditorPane::ReadLines()
{
    mLines.clear();
    const int32_t count = Tvr::GetTextDatabaseEntryCount(kDefault);
    const char* const* keys = Tvr::GetTextDatabaseEntries(kDefault);
    const char* const* folders = Tvr::GetTextDatabaseEntryFolders(kDefault);
    for (int32_t i = 0; i < count; ++i)
    {
        Line line;
        line.hasKey = keys != nullptr && keys[i] != nullptr;
        line.key = line.hasKey ? keys[i] : "";
        line.folder = folders != nullptr && folders[i] != nullptr ? folders[i] : "";
        line.isFolder = Tvr::IsTextDatabaseEntryFolder(kDefault, i);
        line.comment = Tvr::GetTextDatabaseEntryComment(kDefault, i);
        mLines.push_back(line);
    }
    mDatabases.clear();
    const int32_t databases = Tvr::GetTextDatabaseCount();
    const char** names = Tvr::GetTextDatabaseNames();
    for (int32_t i = 0; names != nullptr && i < databases; ++i)
    {
        mDatabases.emplace_back(names[i] != nullptr ? names[i] : "");
    }
}

void TextDBEditorPane::DrawContents(const uint16_t*)
{
    mDrawnRows.clear();
    mDrawnButtons.clear();
    if (!visible)
    {
        return;
    }
    mView.Clear();
    ReadLines();
    const ImVec2 region = ImGui::GetContentRegionAvail();
    const float width = std::max(region.x, 1.0f);
    const float height = std::max(region.y, 1.0f);
    mRowCounter = 0;
    ImGui::BeginChild("UpperPart", ImVec2(width, std::max(height - 36.0f, 1.0f)), false);
    ImGui::PushStyleColor(ImGuiCol_TableBorderStrong, ThemeU32(1));
    const ImGuiTableFlags flags = ImGuiTableFlags_BordersOuter | ImGuiTableFlags_BordersInnerV;
    if (ImGui::BeginTable("TextDbEditorTable", 4, flags))
    {
        const float content = ImGui::GetContentRegionAvail().x;
        ImGui::TableSetupColumn(" Key", ImGuiTableColumnFlags_WidthFixed, 0.3f * content);
        ImGui::TableSetupColumn(" Text", ImGuiTableColumnFlags_WidthFixed, 0.4f * content);
        ImGui::TableSetupColumn(" Comment", ImGuiTableColumnFlags_WidthFixed, std::max(0.3f * content - 40.0f, 1.0f));
        ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthFixed, 40.0f);
        ImGui::TableHeadersRow();
        FolderTree& tree = mView.tree;
        for (size_t i = 0; i < mLines.size(); ++i)
        {
            const Line& line = mLines[i];
            const std::string full = line.folder.empty() ? line.key : line.folder + "/" + line.key;
            if (filter.empty() || StartsWithNoCase(full, filter))
            {
                tree.AddItem(line.folder.c_str(), static_cast<int32_t>(i));
            }
        }
        tree.changed = false;
        mCaptured = false;
        DrawLevel("", 0);
        ImGui::TableNextRow();
        ImGui::EndTable();
    }
    ImGui::PopStyleColor();
    if (mScrollToBottom)
    {
        ImGui::SetScrollHereY(1.0f);
        mScrollToBottom = false;
    }
    ApplyDrop();
    Commit();
    mView.DrawDropIndicator();
    ImGui::EndChild();
    ImGui::Separator();
    DrawLowerPart();
    ApplyPending();
}

void TextDBEditorPane::RowBackground()
{
    ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg0, ThemeU32(mRowCounter % 2 == 0 ? 0 : 1));
}

void TextDBEditorPane::DrawLevel(const std::string& path, int32_t depth)
{
    FolderTree& tree = mView.tree;
    const int32_t count = tree.GetChildCount(path.c_str());
    bool drewRow = false;
    for (int32_t i = 0; i < count; ++i)
    {
        if (tree.IsChildFolder(path.c_str(), i))
        {
            std::string child;
            tree.GetChildPath(path.c_str(), i, child);
            DrawFolderRow(path, i, depth, child);
            drewRow = true;
            if (folderOpen[child])
            {
                DrawLevel(child, depth + 1);
            }
            continue;
        }
        const int32_t entry = tree.GetChildItem(path.c_str(), i);
        if (entry >= 0 && static_cast<size_t>(entry) < mLines.size() && !mLines[static_cast<size_t>(entry)].isFolder)
        {
            DrawEntryRow(path, i, depth, entry);
            drewRow = true;
        }
    }
    if (drewRow && filter.empty() && ImGui::GetDragDropPayload() != nullptr)
    {
        ImGuiTable* table = ImGui::GetCurrentTable();
        const float x0 = table->Columns[0].MinX + kZoneIndent * static_cast<float>(depth) + 4.0f;
        mView.RowDropTarget(ImVec2(x0, mLastRowBottom - 10.0f), ImVec2(table->Columns[0].MaxX, mLastRowBottom + 10.0f),
                            1.0f, 1.0f, path.c_str(), count, kTextDatabaseRowPayload);
    }
}

void TextDBEditorPane::DragRow(const std::string& parent, int32_t index, const std::string& key,
                               const std::string& tooltip)
{
    if (!filter.empty())
    {
        return;
    }
    TextDatabaseRowPayload head = {};
    std::snprintf(head.key, sizeof(head.key), "%s", key.c_str());
    mView.BeginRowDrag(parent.c_str(), index, kTextDatabaseRowPayload, 0, 0, key.c_str(), tooltip.c_str(), &head,
                       sizeof(head));
}

void TextDBEditorPane::Zones(const std::string& parent, int32_t index, int32_t depth, const std::string& folderPath,
                             float top, float bottom)
{
    if (!filter.empty() || ImGui::GetDragDropPayload() == nullptr)
    {
        return;
    }
    ImGuiTable* table = ImGui::GetCurrentTable();
    const float x0 = table->Columns[0].MinX + kZoneIndent * static_cast<float>(depth) + 4.0f;
    const float x1 = table->Columns[0].MaxX;
    // The line above the row first: on a folder row the rest of the row drops into the folder.
    mView.RowDropTarget(ImVec2(x0, top - 10.0f), ImVec2(x1, top + 10.0f), 1.0f, 1.0f, parent.c_str(), index,
                        kTextDatabaseRowPayload);
    if (!folderPath.empty())
    {
        mView.RowDropTarget(ImVec2(x0, top + 10.0f), ImVec2(x1, bottom + 20.0f), 4.0f, 0.5f, folderPath.c_str(), 0,
                            kTextDatabaseRowPayload);
    }
}

void TextDBEditorPane::DrawFolderRow(const std::string& parent, int32_t index, int32_t depth, const std::string& path)
{
    ImGui::TableNextRow();
    ++mRowCounter;
    RowBackground();
    const int32_t n = mRowCounter;
    ImGui::TableSetColumnIndex(0);
    const float top = ImGui::GetCurrentTable()->RowPosY1;
    bool& open = folderOpen[path];
    ImGui::BeginGroup();
    ImGui::Dummy(ImVec2(0.0f, 3.2f));
    const std::string indent(static_cast<size_t>(4 * depth), ' ');
    ImGui::TextUnformatted(indent.c_str());
    ImGui::SameLine(0.0f, 0.0f);
    const ImVec2 glyphAt = ImGui::GetCursorScreenPos();
    const std::string glyph = "      " + Icons::Icon(open ? Icons::kFolderOpen : Icons::kFolderClosed);
    ImGui::TextUnformatted(glyph.c_str());
    const float glyphRight = ImGui::GetItemRectMax().x;
    EditorWidgets::DrawArrow(ImGui::GetWindowDrawList(), glyphAt, ImGui::GetColorU32(ImGuiCol_Text),
                             open ? EditorWidgets::ArrowDown : EditorWidgets::ArrowRight, 0.64f);
    ImGui::SameLine();
    const ImVec2 nameAt = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(glyphAt);
    if (ImGui::InvisibleButton(Format("##folderBtn%u", n).c_str(),
                               ImVec2(std::max(glyphRight - glyphAt.x, 1.0f), 20.0f)))
    {
        open = !open;
    }
    ImGui::SetCursorScreenPos(nameAt);
    const char* label = mView.tree.GetChildLabel(parent.c_str(), index);
    const std::string name = label != nullptr ? label : "";
    std::snprintf(mFolderBuffer, sizeof(mFolderBuffer), "%s", name.c_str());
    const std::string nameId = Format("##childFolderA0_%u", n);
    const bool wasRenaming = EditorWidgets::IsRenaming(nameId.c_str());
    const bool pressed = PaneWidgets::ThemedRenamableSelectable(
        nameId.c_str(), false, 0, filter.empty() ? EditorWidgets::RenameOnSlowSecondClick : EditorWidgets::RenameNever,
        mFolderBuffer, sizeof(mFolderBuffer));
    if (wasRenaming && pressed && mFolderBuffer[0] != 0 && IsValidFolderPath(mFolderBuffer) && name != mFolderBuffer)
    {
        const std::string renamed = Join(parent, mFolderBuffer);
        if (mView.tree.FindFolder(renamed.c_str()) == nullptr)
        {
            CaptureOrder();
            mView.tree.RenameFolder(path.c_str(), renamed.c_str());
        }
    }
    if (!wasRenaming)
    {
        DragRow(parent, index, "", name);
    }
    if (filter.empty() && ImGui::BeginPopupContextItem(Format("##_TDEMenu_%u", n).c_str()))
    {
        if (PaneWidgets::ThemedMenuItem("Sort alphabetically"))
        {
            SortFolder(path);
        }
        ImGui::EndPopup();
    }
    ImGui::EndGroup();
    const float bottom = ImGui::GetItemRectMax().y;
    Zones(parent, index, depth, path, top, bottom);
    mDrawnRows.push_back({"", path, {ImGui::GetItemRectMin().x, top, ImGui::GetItemRectMax().x, bottom}});
    mLastRowBottom = bottom;
}

void TextDBEditorPane::DrawEntryRow(const std::string& parent, int32_t index, int32_t depth, int32_t entry)
{
    const Line& line = mLines[static_cast<size_t>(entry)];
    ImGui::TableNextRow();
    ++mRowCounter;
    RowBackground();
    ImGui::TableSetColumnIndex(0);
    const float top = ImGui::GetCursorScreenPos().y - 4.0f;
    const std::string indent(static_cast<size_t>(4 * depth), ' ');
    float bottom = top;
    if (line.hasKey)
    {
        const bool open = keyOpen[line.key];
        ImGui::TextUnformatted(indent.c_str());
        ImGui::SameLine(0.0f, 0.0f);
        const ImVec2 arrowAt = ImGui::GetCursorScreenPos();
        if (ImGui::InvisibleButton(Format("##arrowButton%d", entry).c_str(), ImVec2(16.0f, 24.0f)))
        {
            keyOpen[line.key] = !open;
        }
        DragRow(parent, index, line.key, line.key);
        EditorWidgets::DrawArrow(ImGui::GetWindowDrawList(), ImVec2(arrowAt.x, arrowAt.y + 4.0f),
                                 ImGui::GetColorU32(ImGuiCol_Text),
                                 open ? EditorWidgets::ArrowDown : EditorWidgets::ArrowRight, 0.64f);
        ImGui::SameLine();
        std::string renamed;
        if (CollapsibleRichTextField(Format("##childA0_%d", entry).c_str(), line.key.c_str(), kRichReferenceMode, -1.0f,
                                     1, 1, renamed) &&
            !renamed.empty() && renamed != line.key && IsValidFolderPath(renamed.c_str()))
        {
            mRenameKey = true;
            mRenameOld = line.key;
            mRenameNew = renamed;
        }
        bottom = ImGui::GetItemRectMax().y;
        DrawKeyCells(parent, index, entry);
        bottom = std::max(bottom, ImGui::GetItemRectMax().y);
    }
    else
    {
        const std::string text = indent + "   " + Icons::Icon(Icons::kComment) + "   " + line.comment;
        ImGui::TextUnformatted(text.c_str());
        DragRow(parent, index, "", text);
        bottom = ImGui::GetItemRectMax().y;
    }
    Zones(parent, index, depth, "", top, bottom);
    ImGuiTable* table = ImGui::GetCurrentTable();
    DrawnRow drawn;
    drawn.key = line.key;
    const float rect[4] = {table->Columns[0].MinX, top, table->Columns[3].MaxX, bottom};
    std::memcpy(drawn.rect, rect, sizeof(rect));
    std::memcpy(drawn.text, mTextRect, sizeof(mTextRect));
    std::memset(mTextRect, 0, sizeof(mTextRect));
    std::memcpy(drawn.remove, mRemoveRect, sizeof(mRemoveRect));
    std::memset(mRemoveRect, 0, sizeof(mRemoveRect));
    mDrawnRows.push_back(drawn);
    mLastRowBottom = bottom;
    if (line.hasKey && keyOpen[line.key])
    {
        DrawTranslations(entry);
    }
}

void TextDBEditorPane::DrawKeyCells(const std::string& parent, int32_t index, int32_t entry)
{
    const Line& line = mLines[static_cast<size_t>(entry)];
    const char* key = line.key.c_str();
    char id[320];
    ImGui::TableSetColumnIndex(1);
    const ImVec2 cell = ImGui::GetCursorScreenPos();
    const float cellWidth = ImGui::GetContentRegionAvail().x;
    std::string text;
    std::snprintf(id, sizeof(id), "##childA1_%s/%d", parent.c_str(), index);
    const char* current = Tvr::GetTextDatabaseText(kDefault, key);
    const bool edited = CollapsibleRichTextField(id, current != nullptr ? current : "", kRichReferenceMode, -1.0f, 2,
                                                 20, text, kShownTextLines);
    LastItem(mTextRect);
    if (edited || AcceptTextReferenceDrop(id, kRichReferenceMode, text))
    {
        Tvr::SetTextDatabaseText(kDefault, key, text.c_str());
    }
    for (const std::string& database : mDatabases)
    {
        if (!Tvr::HasTextDatabaseKey(database.c_str(), key))
        {
            const std::string mark = Icons::Icon(Icons::kWarning);
            ImGui::GetWindowDrawList()->AddText(
                ImVec2(cell.x + cellWidth - ImGui::CalcTextSize(mark.c_str()).x - 2.0f, cell.y), ThemeU32(4),
                mark.c_str());
            break;
        }
    }
    ImGui::TableSetColumnIndex(2);
    std::snprintf(id, sizeof(id), "##childA2_%s/%d", parent.c_str(), index);
    const char* comment = Tvr::GetTextDatabaseComment(kDefault, key);
    std::string newComment;
    if (CollapsibleRichTextField(id, comment != nullptr ? comment : "", 0, -1.0f, 1, 1, newComment) &&
        newComment != (comment != nullptr ? comment : ""))
    {
        Tvr::SetTextDatabaseComment(kDefault, key, newComment.c_str());
    }
    ImGui::TableSetColumnIndex(3);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + 2.4f));
    const bool remove = PaneWidgets::CloseButton(Format("##%dParentBtn", entry).c_str(), false);
    LastItem(mRemoveRect);
    if (remove)
    {
        mRemovals.emplace_back("", line.key);
    }
}

void TextDBEditorPane::DrawTranslations(int32_t entry)
{
    const std::string key = mLines[static_cast<size_t>(entry)].key;
    char id[64];
    for (size_t d = 1; d < mDatabases.size(); ++d)
    {
        const std::string& database = mDatabases[d];
        const bool has = Tvr::HasTextDatabaseKey(database.c_str(), key.c_str());
        ImGui::TableNextRow();
        ++mRowCounter;
        RowBackground();
        if (!has)
        {
            ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg0, ThemeU32(3));
        }
        ImGui::TableSetColumnIndex(0);
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 48.0f);
        ImGui::TextUnformatted(database.c_str());
        ImGui::TableSetColumnIndex(1);
        const char* current = Tvr::GetTextDatabaseText(database.c_str(), key.c_str());
        std::string text;
        std::snprintf(id, sizeof(id), "##childB1_%d_%d", entry, static_cast<int32_t>(d));
        const bool edited = CollapsibleRichTextField(id, current != nullptr ? current : "", kRichReferenceMode, -1.0f,
                                                     2, 20, text, kShownTextLines);
        DrawnRow drawn;
        drawn.key = key;
        drawn.database = database;
        LastItem(drawn.text);
        std::memcpy(drawn.rect, drawn.text, sizeof(drawn.text));
        mDrawnRows.push_back(drawn);
        if (edited || AcceptTextReferenceDrop(id, kRichReferenceMode, text))
        {
            Tvr::SetTextDatabaseText(database.c_str(), key.c_str(), text.c_str());
        }
        ImGui::TableSetColumnIndex(2);
        const char* comment = Tvr::GetTextDatabaseComment(database.c_str(), key.c_str());
        std::snprintf(id, sizeof(id), "##childB2_%d_%d", entry, static_cast<int32_t>(d));
        if (CollapsibleRichTextField(id, comment != nullptr ? comment : "", 0, -1.0f, 1, 1, text) &&
            text != (comment != nullptr ? comment : ""))
        {
            Tvr::SetTextDatabaseComment(database.c_str(), key.c_str(), text.c_str());
        }
        if (has)
        {
            ImGui::TableSetColumnIndex(3);
            const ImVec2 at = ImGui::GetCursorScreenPos();
            ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + 7.2f));
            std::snprintf(id, sizeof(id), "##%dParentBtn_%d", entry, static_cast<int32_t>(d));
            if (PaneWidgets::CloseButton(id, false))
            {
                mRemovals.emplace_back(database, key);
            }
        }
    }
    ImGui::TableNextRow();
    ++mRowCounter;
    RowBackground();
    ImGui::TableSetColumnIndex(0);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 48.0f);
    ImGui::PushID(entry);
    if (mAddingTranslation != entry)
    {
        const bool add = PaneWidgets::EditorButton("Add new translation...");
        NoteButton("translation");
        if (add)
        {
            mAddingTranslation = entry;
            mNewDatabase[0] = 0;
        }
    }
    else
    {
        ImGui::TextUnformatted("New Text DB name:");
        ImGui::TableSetColumnIndex(1);
        if (ImGui::GetActiveID() != ImGui::GetID("##inputNewTextDB"))
        {
            ImGui::SetKeyboardFocusHere();
        }
        ImGui::SetNextItemWidth(-1.0f);
        const bool confirmed = ImGui::InputText("##inputNewTextDB", mNewDatabase, sizeof(mNewDatabase),
                                                ImGuiInputTextFlags_EnterReturnsTrue);
        NoteButton("translation name");
        if (confirmed)
        {
            const std::string name = mNewDatabase;
            if (IsValidDatabaseName(name))
            {
                Tvr::LoadTextDatabaseByName(name.c_str());
                mLanguageAdded = true;
            }
            else if (!name.empty())
            {
                // The name becomes part of a file name in the project folder.
                ShowAlert("A text database's name cannot hold / \\ ( ) : or control characters.", "OK", nullptr);
            }
            mNewDatabase[0] = 0;
            mAddingTranslation = -1;
        }
    }
    ImGui::PopID();
}

/* Order changes */

void TextDBEditorPane::CaptureOrder()
{
    if (!mCaptured)
    {
        mCapturedItems.clear();
        mCapturedPaths.clear();
        mView.tree.CollectItems(mCapturedItems, mCapturedPaths, "");
        mCaptured = true;
    }
}

void TextDBEditorPane::SortFolder(const std::string& folder)
{
    if (!filter.empty())
    {
        return;
    }
    CaptureOrder();
    FolderTree& tree = mView.tree;
    const auto nameOf = [&](int32_t child)
    {
        if (tree.IsChildFolder(folder.c_str(), child))
        {
            const char* label = tree.GetChildLabel(folder.c_str(), child);
            return std::string(label != nullptr ? label : "");
        }
        const int32_t entry = tree.GetChildItem(folder.c_str(), child);
        return entry >= 0 && static_cast<size_t>(entry) < mLines.size() ? mLines[static_cast<size_t>(entry)].key
                                                                        : std::string();
    };
    const int32_t n = tree.GetChildCount(folder.c_str());
    for (int32_t i = 1; i < n; ++i)
    {
        for (int32_t j = 0; j < i; ++j)
        {
            if (SortsBefore(nameOf(i), nameOf(j)))
            {
                tree.SwapChildren(folder.c_str(), i, j);
            }
        }
    }
    tree.changed = true;
}

void TextDBEditorPane::ApplyDrop()
{
    if (!mView.dropAccepted)
    {
        return;
    }
    mView.dropAccepted = false;
    if (!filter.empty())
    {
        return;
    }
    CaptureOrder();
    FolderTree& tree = mView.tree;
    const std::string source = mView.received.sourcePath;
    const int32_t s = mView.received.childIndex;
    const std::string target = mView.dropFolderPath;
    int32_t t = mView.dropIndex;
    if (s < 0 || s >= tree.GetChildCount(source.c_str()))
    {
        return;
    }
    if (tree.IsChildFolder(source.c_str(), s))
    {
        if (source == target && s < t)
        {
            --t;
        }
        std::string moved;
        tree.GetChildPath(source.c_str(), s, moved);
        tree.MoveFolder(moved.c_str(), target.c_str(), t);
    }
    else
    {
        tree.MoveItem(tree.GetChildItem(source.c_str(), s), source.c_str(), target.c_str(), t);
    }
}

void TextDBEditorPane::Commit()
{
    if (!mView.tree.changed || !mCaptured)
    {
        return;
    }
    std::vector<int32_t> items;
    std::vector<std::string> paths;
    mView.tree.CollectItems(items, paths, "");
    mCaptured = false;
    // Only a complete order of the database's lines is written: the tree of a filtered view is not one.
    if (items.empty() || items.size() != mCapturedItems.size() || items.size() != mLines.size())
    {
        return;
    }
    std::vector<const char*> folders;
    for (const std::string& path : paths)
    {
        folders.push_back(path.c_str());
    }
    Tvr::ReorderTextDatabase(items.data(), folders.data(), static_cast<int32_t>(items.size()));
    mView.tree.changed = false;
}

/* The bottom bar */

void TextDBEditorPane::DrawLowerPart()
{
    ImGui::BeginChild("LowerPart", ImVec2(0.0f, 0.0f), false, ImGuiWindowFlags_NoScrollbar);
    const bool addKey = PaneWidgets::EditorButton("  +  ##addNewKeyButton");
    NoteButton("key");
    if (addKey)
    {
        std::string key;
        for (int32_t k = 1;; ++k)
        {
            key = Format("New key %d", k);
            if (!Tvr::HasTextDatabaseKey(kDefault, key.c_str()))
            {
                break;
            }
        }
        Tvr::SetTextDatabaseText(kDefault, key.c_str(), "");
        mScrollToBottom = true;
    }
    ImGui::SameLine();
    const std::string folderButton = "  +" + Icons::Icon(Icons::kFolderClosed) + "  ##addNewFolderButton";
    const bool addFolder = PaneWidgets::EditorButton(folderButton.c_str());
    NoteButton("folder");
    if (addFolder)
    {
        std::string name;
        for (int32_t d = 1;; ++d)
        {
            name = Format("New folder %d", d);
            const bool used = std::any_of(mLines.begin(), mLines.end(),
                                          [&](const Line& line)
                                          { return line.folder == name || line.folder.rfind(name + "/", 0) == 0; });
            if (!used)
            {
                break;
            }
        }
        Tvr::AddTextDatabaseFolder(kDefault, name.c_str());
        mScrollToBottom = true;
    }
    ImGui::SameLine();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), "%s", filter.c_str());
    ImGui::SetNextItemWidth(200.0f);
    if (ImGui::InputText("##filterKeys", buffer, sizeof(buffer)))
    {
        filter = buffer;
    }
    if (filter.empty())
    {
        ImGui::GetWindowDrawList()->AddText(ImVec2(at.x + 7.0f, at.y + 3.0f), ThemeU32(58), "Quick Filter");
    }
    ImGui::EndChild();
}

void TextDBEditorPane::ApplyPending()
{
    for (const auto& [database, key] : mRemovals)
    {
        if (database.empty())
        {
            Tvr::RemoveTextKeyFromAllDatabases(key.c_str());
        }
        else
        {
            Tvr::RemoveTextKey(database.c_str(), key.c_str());
        }
    }
    mRemovals.clear();
    if (mLanguageAdded)
    {
        // The Run menu lists the languages to play in.
        mLanguageAdded = false;
        EditorShell::Get().RefreshTextDatabaseMenu();
    }
    if (mRenameKey)
    {
        mRenameKey = false;
        Tvr::RenameTextKey(kDefault, mRenameOld.c_str(), mRenameNew.c_str());
        // Scenes and snippets that name the key follow it; those that could not be rewritten are said.
        if (const std::string left = Tvr::TakeFileMoveWarning(); !left.empty())
        {
            ShowWarning(left.c_str());
        }
    }
}
