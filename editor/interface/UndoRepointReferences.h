#pragma once
// A rename, move or repair as one undo step over everything in the project that names the file, folder or
// text key: the open scene's components, actions and lists, the files of every scene, snippet, audio set and
// flipbook (the open scene's own file among them), the project's first scene, its export targets' first
// scenes, its lists and its import settings, and the text databases' path remappings and the markup of their
// texts (references to other texts, voice-over sounds). Files are rewritten entry by entry through the kinds'
// own lists of what they name (engine/sequence/KindReferences.h); undo puts back each file's bytes exactly,
// unless another program changed the file since. An undo or redo whose place was taken since (a file of the
// old name made again, a key of the old name added) changes nothing and says why.

#include "editor/undo/UndoManager.h"
#include "engine/sequence/KindReferences.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tvr
{
class ListDatabase;
class Object;
class Project;
class UndoChangeAssetPath;

// A file or folder that got another project path (with '/', no trailing '/'; the files inside a folder
// follow it), or a text key that got another name.
struct ReferenceChange
{
    ReferenceKind kind = ReferenceKind::FilePath;
    std::string from;
    std::string to;

    // The reference's text after the change; empty when the text does not name what changed.
    std::string Apply(const std::string& text) const;
};

class UndoRepointReferences : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("URPR"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    void Shutdown() override;

    /* Building, after the change itself was made */
    // The file or folder moved on disk (absolute paths).
    void SetMove(const std::string& from, const std::string& to);
    // The asset database's entries that followed the move, or the repair's repointed assets.
    void SetAssetPaths(const Handle<UndoChangeAssetPath>& paths);
    // A record of the same step that is redone before the references and undone after them (a key's rename
    // in the text databases).
    void SetInner(const Handle<UndoManager::Checkpoint>& inner);
    // The text databases a key was renamed in: its undo is refused while one of them holds the old key again.
    void SetKeyDatabases(const std::vector<std::string>& names);
    // Repoints everything that names what changed, and notes what could not be rewritten.
    void Repoint(const std::vector<ReferenceChange>& changes);
    // Whether the step changed anything at all (a file, a reference, the project, the inner record).
    bool HasChanges() const;
    // The project files (relative paths) whose references were rewritten, and those that could not be.
    const std::vector<std::string>& GetRewritten() const { return mRewritten; }
    const std::vector<std::string>& GetUnwritten() const { return mUnwritten; }
    // How many references of the open scene and the project changed.
    size_t GetLiveChangeCount() const
    {
        return mLive.size() + mProjectChanges.size() + mCells.size() + mTextEdits.size();
    }

    void Undo() override;
    void Redo() override;
    bool Refuses(bool redo) override;

private:
    struct LiveReference
    {
        Handle<Object> kind;
        const KindReference* reference = nullptr;
        std::string before;
        std::string after;
    };
    // A cell of a list of the open scene, one of its objects or the project.
    struct LiveCell
    {
        Handle<ListDatabase> lists;
        uint64_t list = 0;
        int32_t row = 0;
        int32_t column = 0;
        std::string before;
        std::string after;
    };
    // A line of a text database: a path remapping's two paths, or a text's markup.
    struct TextEdit
    {
        std::string database;
        std::string keyBefore;
        std::string keyAfter;
        std::string textBefore;
        std::string textAfter;
    };
    struct FileBytes
    {
        std::string path; // absolute
        std::string before;
        std::string after;
        // The file of what the editor holds in memory and writes on a save (the open scene, the project, a text
        // database): one saved since keeps what was saved, unsaid, and the next save writes what the undo or
        // redo left in memory.
        bool saved = false;
    };
    struct ProjectChange
    {
        // 0: the first scene; 1: an export target's first scene (by identifier); 2: import settings.
        int32_t what = 0;
        uint64_t target = 0;
        std::string before;
        std::string after;
    };

    void RepointLive(const std::vector<ReferenceChange>& changes);
    // The cells of the lists that name what changed; how many changed.
    size_t RepointLists(const Handle<ListDatabase>& lists, const std::vector<ReferenceChange>& changes);
    void RepointTextDatabases(const std::vector<ReferenceChange>& changes);
    static void SetCell(const LiveCell& cell, bool after);
    static bool ApplyTextEdit(const TextEdit& edit, bool after);
    void RepointFiles(const std::vector<ReferenceChange>& changes);
    void RepointProject(const std::vector<ReferenceChange>& changes);
    void SaveTextDatabases(const std::vector<ReferenceChange>& changes);
    static void SetProjectValue(Project& project, const ProjectChange& change, bool after);
    void ApplyProject(bool after);
    void ApplyFiles(bool after);
    void ApplyLive(bool after);
    void FollowOpenScene(bool after) const;
    // Why the step cannot go that way now; empty when it can.
    std::string Blocked(bool after) const;

    std::vector<ReferenceChange> mChanges;
    std::string mMovedFrom;
    std::string mMovedTo;
    Handle<UndoChangeAssetPath> mAssetPaths;
    Handle<UndoManager::Checkpoint> mInner;
    std::vector<std::string> mKeyDatabases;
    std::vector<LiveReference> mLive;
    std::vector<LiveCell> mCells;
    std::vector<TextEdit> mTextEdits;
    std::vector<FileBytes> mFiles;
    std::vector<ProjectChange> mProjectChanges;
    // The project file, when the project's references changed and it was written.
    FileBytes mProjectFile;
    std::vector<std::string> mRewritten;
    std::vector<std::string> mUnwritten;
    // The open scene's path before and after, when the step moved its file.
    std::string mOpenBefore;
    std::string mOpenAfter;
    bool mApplied = true;
};

// Moves by renaming, else (another file system) by copying and removing the original.
bool MovePathOnDisk(const std::string& from, const std::string& to);
// Adds a paragraph to what the next TakeFileMoveWarning hands out; what failed goes to the Debug Log as an
// error too, a report of what was done as a note.
void AddFileMoveWarning(const std::string& text, bool failure = true);
// The changes that files which could not be rewritten still wait for, to be tried again by the repair;
// each is given once and forgotten.
std::vector<ReferenceChange> TakePendingReferenceChanges();
} // namespace Tvr
