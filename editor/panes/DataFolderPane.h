#pragma once
// What the Variables and Lists panes share: per data source a two-column table of named entries arranged in
// folders, a folder being a "/"-separated prefix of entry names or an empty-folder entry (identifier 0) the
// database keeps in its display order. The tree is rebuilt from the entries every frame; folder rows open
// and close, are renamed in place, created from a row's context menu and removed while empty; rows are
// dragged within their source. Each such change is committed as one complete new order of (identifier,
// full name) pairs, which the pane hands to its database. Subclasses draw the entry rows' own cells and
// commit. Main thread only, inside the pane's draw call.

#include "editor/shell/FolderTreeView.h"
#include "editor/shell/Pane.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class DataFolderPane : public Pane
{
public:
    // The node that keeps a folder alive and gives it its place in an order; never drawn.
    static constexpr const char* kEmptyFolder = "__EMPTY_FOLDER__";
    static constexpr int32_t kPlaceholderItem = -1;

    // One entry of a section, in display order: identifier 0 is an empty folder whose name is its path.
    struct Entry
    {
        std::string name;
        uint64_t identifier = 0;
    };
    // A complete order, as committed.
    struct Order
    {
        std::vector<uint64_t> identifiers;
        std::vector<std::string> names;
    };
    // What the last frame drew, for tests: the row's entry identifier (0 a folder), its full path, its source
    // and its screen rectangle (min x, min y, max x, max y).
    struct DrawnRow
    {
        uint64_t identifier = 0;
        std::string path;
        int32_t source = 0;
        float rect[4] = {0, 0, 0, 0};
        // The row's close button (an entry's or an empty folder's); zero when it has none.
        float close[4] = {0, 0, 0, 0};
    };
    const std::vector<DrawnRow>& DrawnRows() const { return mDrawnRows; }
    // The add fields of the last frame, one per section that has one (identifier 0, the rectangle only).
    const std::vector<DrawnRow>& DrawnAddFields() const { return mDrawnAddFields; }

    // Builds the folder tree of a section from its entries (row index = position in the list).
    static void BuildTree(FolderTree& tree, const std::vector<Entry>& entries);
    // Every item below the root in tree order as an order: placeholders as their folder, entries by row index.
    static Order CollectOrder(const FolderTree& tree, const std::vector<Entry>& entries);
    // The first "New folder", "New folder 2", ... that is not a folder in the parent.
    static std::string NewFolderName(const FolderTree& tree, const std::string& parent);

protected:
    struct Style
    {
        const char* payloadId = "";
        // The identifier a dragged folder row carries.
        uint64_t folderIdentifier = 0;
        // Rows of the section offer no editing, no background button and no context menu.
        bool readOnly = false;
        // Rows can be dragged and offer drop zones.
        bool dragging = true;
        // The remove-entry request is part of the pane's requests.
        bool removeEntry = false;
        // Only entries whose full name holds the text are shown (folders while they hold one), and nothing
        // is dragged; the tree keeps every entry, so that a commit is always a complete order.
        const std::string* filter = nullptr;
    };

    DataFolderPane(int32_t id, const char* title);

    // Draws one section's rows into the current two-column table: builds the tree and draws the root level.
    // Then the caller ends the table, draws the view's drop indicator and calls ApplyRequests.
    void DrawSectionRows(int32_t source, const std::vector<Entry>& entries, const Style& style);
    // Applies the first pending request; true (with both orders filled) when one was applied.
    bool ApplyRequests(Order& before, Order& after);
    void ClearRequests();

    // An entry row's cells after the indentation; row is the entry's row index.
    virtual void DrawEntryCells(int32_t row, int32_t depth) = 0;
    // The bytes other panes' fields read at the start of a dragged row's payload (may be left empty).
    virtual void DragHead(int32_t row, std::vector<char>& head) { head.clear(); }
    // More items in a row's context menu; row -1 for a folder row.
    virtual void DrawContextItems(int32_t row) {}
    // Reports the entries below a folder row (the reference overlay); ids are entry identifiers.
    virtual void ReportFolderRow(const std::string& folderPath) {}

    // The click-to-edit label of names and values: text when number is null. True when the value changed
    // this frame; editing tells whether the label is being edited.
    bool EditableLabel(const char* id, const char* text, double* number, bool& editing);
    // The entry's name as typed into the edit buffer, from the label's text.
    const char* EditBuffer() const { return mEditBuffer; }
    // Whether the entry's own name label can start a drag.
    bool CanDrag() const { return mStyle.dragging && !mStyle.readOnly && !Filtering(); }
    bool Filtering() const;
    // Drags the last item as the entry row (parent folder and child index of the row being drawn).
    void EntryDragSource(int32_t row);
    void RequestRemoveEntry(int32_t row);
    // Whether a new full name would collide in the section drawn last: it names an entry or a folder, or
    // one of its folders is an entry.
    bool NameTaken(const std::string& name) const;
    // The add field of the section: a name typed and confirmed (Enter, or the field left after an edit)
    // goes to create unless it collides or is no valid name.
    void DrawAddField(int32_t source, const char* hint, bool (*create)(const char* name, void* user), void* user);
    // Remembers the last item as the close button of the row drawn next.
    void NoteCloseButton();

    FolderTreeView mView;
    std::map<std::string, bool> mOpen;
    ImGuiID mEditedLabel = 0;
    int32_t mRowCounter = 0;
    int32_t mSource = 2;
    const std::vector<Entry>* mEntries = nullptr;
    std::vector<DrawnRow> mDrawnRows;
    std::vector<DrawnRow> mDrawnAddFields;

private:
    struct Requests
    {
        bool rename = false;
        std::string renameOld;
        std::string renameNew;
        bool removeEntry = false;
        std::string removePath;
        int32_t removeRow = -1;
        bool newFolder = false;
        std::string newFolderParent;
        int32_t newFolderIndex = 0;
        std::string removeEmptyFolder;
    };

    void DrawLevel(const std::string& path, int32_t depth);
    void DrawFolderRow(const std::string& parent, int32_t index, int32_t depth, const std::string& path);
    void DrawEntryRow(const std::string& parent, int32_t index, int32_t depth, const std::string& path, int32_t row);
    // Zones, background button and context menu of the row just drawn.
    void FinishRow(const std::string& parent, int32_t index, int32_t depth, const std::string& path, bool folder,
                   int32_t row, const ImVec2& rowMin);
    void Indent(int32_t depth);
    bool ZonesOffered() const;
    bool Shows(const std::string& path, bool folder) const;

    Style mStyle;
    Requests mRequests;
    char mEditBuffer[256] = {};
    double mEditNumber = 0.0;
    // The row being drawn: its parent folder and child index (drag sources read them).
    std::string mRowParent;
    int32_t mRowIndex = 0;
    float mLastRowBottom = 0.0f;
    float mCloseRect[4] = {0, 0, 0, 0};
    // The add fields' texts while they are typed in, per source.
    char mAddBuffers[8][256] = {};
};
