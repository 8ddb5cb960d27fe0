#pragma once
// The text database editor: one row per key of the "Default" database, in folders, with the key, its text
// and a comment, a warning mark where a translation lacks the key, and under each key (unfolded) one row per
// translation. Keys and folders are added, renamed, moved by drag and drop, sorted and removed here, and new
// translations are made from any key row. Reading and writing go through the editor interface, which
// records the undo steps; folder moves, renames and sorts are committed as one new order of the database's
// lines. Main thread only.

#include "editor/shell/FolderTreeView.h"
#include "editor/shell/Pane.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TextDBEditorPane : public Pane
{
public:
    static constexpr const char* kDefault = "Default";

    TextDBEditorPane();
    void DrawContents(const uint16_t* stageTextures) override;

    // What the last frame drew, for tests: the row's key (empty for a folder or comment line), the folder
    // path of a folder row, and its screen rectangle (min x, min y, max x, max y).
    struct DrawnRow
    {
        std::string key;
        std::string folder;
        float rect[4] = {0, 0, 0, 0};
        // A translation row's database (empty for the rows of "Default") and the text cell's rectangle.
        std::string database;
        float text[4] = {0, 0, 0, 0};
        // A key row's close button (it removes the key from every language).
        float remove[4] = {0, 0, 0, 0};
    };
    const std::vector<DrawnRow>& DrawnRows() const { return mDrawnRows; }
    // The buttons of the last frame ("key", "folder", "translation"), as rows with the name in key.
    const std::vector<DrawnRow>& DrawnButtons() const { return mDrawnButtons; }
    // Whether a name can be a text database's (it becomes part of a file name in the project folder).
    static bool IsValidDatabaseName(const std::string& name);
    // Sorts the children of a folder of the tree by name (sub-folders by their name, entries by their key).
    void SortFolder(const std::string& folder);

    std::string filter;
    std::map<std::string, bool> folderOpen;
    std::map<std::string, bool> keyOpen;

private:
    struct Line
    {
        std::string key;
        bool hasKey = false;
        std::string folder;
        std::string comment;
        bool isFolder = false;
    };

    void ReadLines();
    void DrawLevel(const std::string& path, int32_t depth);
    void DrawFolderRow(const std::string& parent, int32_t index, int32_t depth, const std::string& path);
    void DrawEntryRow(const std::string& parent, int32_t index, int32_t depth, int32_t entry);
    void DrawKeyCells(const std::string& parent, int32_t index, int32_t entry);
    void DrawTranslations(int32_t entry);
    void RowBackground();
    void Zones(const std::string& parent, int32_t index, int32_t depth, const std::string& folderPath, float top,
               float bottom);
    void DragRow(const std::string& parent, int32_t index, const std::string& key, const std::string& tooltip);
    void CaptureOrder();
    void ApplyDrop();
    void Commit();
    void DrawLowerPart();
    void ApplyPending();
    // Copies the last item's rectangle.
    static void LastItem(float* out);
    void NoteButton(const char* name);

    FolderTreeView mView;
    std::vector<Line> mLines;
    std::vector<std::string> mDatabases;
    int32_t mRowCounter = 0;
    int32_t mAddingTranslation = -1;
    char mNewDatabase[256] = {};
    char mFolderBuffer[256] = {};
    bool mScrollToBottom = false;
    bool mCaptured = false;
    std::vector<int32_t> mCapturedItems;
    std::vector<std::string> mCapturedPaths;
    bool mLanguageAdded = false;
    bool mRenameKey = false;
    std::string mRenameOld;
    std::string mRenameNew;
    // Removals wait for the end of the frame: the rows drawn after them still read the lines of this frame.
    std::vector<std::pair<std::string, std::string>> mRemovals; // database ("" every one), key
    float mLastRowBottom = 0.0f;
    std::vector<DrawnRow> mDrawnRows;
    std::vector<DrawnRow> mDrawnButtons;
    float mTextRect[4] = {0, 0, 0, 0};
    float mRemoveRect[4] = {0, 0, 0, 0};
};
