#pragma once
// The project folder as a tree of folders and files (the shell's project tree, filled by the host's folder
// scan). Selecting a file shows it in the Inspector; a double click opens a scene or the text database
// editor. Rows are dragged onto the stage and onto fields, and onto folder rows to move the file or folder
// there; files dropped from the desktop are copied into the folder under the mouse, game objects dragged
// from the Objects pane are saved there as snippets, and a folder's images become a flipbook. Files are
// renamed in place and moved to the desktop's trash from the row's menu. The pane keeps no item pointers
// from frame to frame, only project-relative paths, so a rescan of the tree never leaves it pointing at a
// freed item; requests raised while the rows are drawn are carried out after them. Main thread only.

#include "editor/shell/Pane.h"

#include <cstdint>
#include <string>
#include <vector>

struct DirectoryItem;
struct FileDescription;
struct FolderDescription;

class ProjectPane : public Pane
{
public:
    // One row drawn in the last frame (tests find rows by their paths).
    struct Row
    {
        std::string relativePath;
        bool folder = false;
        float rect[4] = {0, 0, 0, 0}; // min x, min y, max x, max y
        bool shortened = false;
    };

    ProjectPane();

    void DrawContents(const uint16_t* stageTextures) override;

    // Selects the file at the project-relative path; the next draw opens the folders holding it and scrolls
    // it to the middle of the view.
    void SelectFile(const char* path);
    // Starts renaming the row of that project-relative path in place.
    void BeginRename(const char* path);

    const std::vector<Row>& GetRows() const { return mRows; }
    // The message of the last file operation that failed, "" after one that worked.
    const std::string& GetLastError() const { return mLastError; }

    std::string selectedPath;
    std::string filter;
    bool selectNext = false;
    bool selectPrevious = false;
    bool scrollToSelection = false;
    // A drag of game objects is under way this frame; the row under the mouse is the drop folder's.
    bool objectDropMode = false;
    bool dropRowFound = false;
    std::string dropFolderPath;
    float dropRowRect[4] = {0, 0, 0, 0};
    // Thumbnails still being made, and how many the current batch had at most: while some are pending the
    // pane shows a bar under the rows (not the modal progress window, which would stop the work at hand).
    size_t thumbnailsPending = 0;
    size_t thumbnailBatch = 0;

private:
    enum class RequestKind
    {
        Select,
        OpenScene,
        OpenTextDatabase,
        CreateFlipbook,
        Move,
        Rename,
        Trash,
        CopyDroppedFiles,
        NewFolder,
    };
    struct Request
    {
        RequestKind kind;
        std::string path;   // full path (relative for Select)
        std::string target; // folder full path, or the new name
    };

    void DrawItem(DirectoryItem& item);
    void DrawFolder(FolderDescription& folder);
    void DrawFile(FileDescription& file);
    bool DrawRenameField(DirectoryItem& item);
    void DrawContextMenu(DirectoryItem& item, const char* popupId);
    void HandleArrowKeys(DirectoryItem& item);
    void TrackRowHover(DirectoryItem& item);
    void AcceptRowDrops(FolderDescription& folder);
    // A project file's row dropped here: true once per drag.
    bool TakeProjectFileDrop(std::string& relative);
    void BeginRowDrag(DirectoryItem& item, const char* tooltip);
    void RecordRow(DirectoryItem& item, bool shortened);
    bool IsShown(const DirectoryItem& item) const;
    void ApplyRequests();
    // The selection follows files and folders that renames and moves (and their undo and redo) took
    // elsewhere.
    void FollowMovedFiles();
    void Report(int32_t result);
    // The message in an alert and in the log.
    void Refuse(const std::string& message);
    // Desktop files dropped anywhere but on the rows: none is copied, and the user is told where they go.
    void RefuseDesktopDrop();
    void DropObjectsAsSnippets(const void* data, int32_t size);
    void DrawThumbnailProgress();
    // A "New Folder" in the folder (full path), named in place once the tree lists it; refused outside the
    // project.
    void MakeFolder(const std::string& folder, const std::string& root);

    std::vector<Request> mRequests;
    std::vector<Row> mRows;
    // Per frame: the row drawn just before the current one, and the selected item once found.
    std::string mPreviousDrawn;
    DirectoryItem* mSelectedItem = nullptr;
    std::string mPendingClick;
    // The folder whose row is under the mouse (full path), where a desktop drop lands; empty: the root.
    std::string mHoveredFolder;
    std::string mRenamingPath;
    bool mRenameFocus = false;
    // A folder just made, renamed in place once the rescanned tree shows it (relative path); frames left.
    std::string mPendingRename;
    int32_t mPendingRenameFrames = 0;
    char mRenameBuffer[256] = "";
    std::string mLastError;
    std::string mDebugLogFile;
    // The frame at which the last drag taken began (its payload's).
    int mTakenDrop = -1;
};
