#pragma once
// The editor instance's undo history: an ordered list of change records, a current index, running numbers
// from which the host tells whether the scene differs from what was last saved, and merging of a stream of
// edits of one thing into one record. Main thread only.

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"

#include <cstdint>
#include <vector>

namespace Tvr
{
class AppRoot;

class UndoManager : public Object
{
public:
    // Base of every change record. A record refers to what it changes by handle or by identifier and keeps
    // its own copies of texts and values.
    class Checkpoint : public Object
    {
    public:
        void Init() override;

        // Restores the state before the change.
        virtual void Undo() = 0;
        // Applies the change again.
        virtual void Redo() = 0;
        virtual uint32_t GetTypeIdentifier() const = 0;
        // Whether the undo (or the redo) would change nothing now because what it needs was taken since; a
        // record that refuses says why itself. The history then stays where it was, so the same step is
        // offered again once the way is clear.
        virtual bool Refuses(bool redo)
        {
            (void)redo;
            return false;
        }
        // Whether undoing or redoing the record changes what the project file holds (a settings edit that was
        // written to the file at once): the host then writes the file again.
        virtual bool ChangesProjectFile() const { return false; }
        // Whether the record changes what a save of the scene writes: such an edit, written at once, leaves
        // the scene as saved.
        virtual bool ChangesScene() const { return !ChangesProjectFile(); }
        // Whether the record accepts the merge field; only asked by AddMergeableCheckpoint.
        virtual bool CanMerge(int32_t field) const
        {
            (void)field;
            return true;
        }

        const char* GetTitle() const { return mTitle.Valid() ? mTitle->CString() : ""; }
        void SetTitle(const Handle<StringObject>& title) { mTitle = title; }
        void SetMergeKey(uint64_t object, int32_t field)
        {
            mMergeObject = object;
            mMergeField = field;
            mMergeable = true;
        }
        bool MatchesMergeKey(uint64_t object, int32_t field) const
        {
            return mMergeable && mMergeObject == object && mMergeField == field;
        }
        bool IsMergeable() const { return mMergeable; }
        void ClearMergeable() { mMergeable = false; }
        int32_t GetNumber() const { return mNumber; }
        void SetNumber(int32_t number) { mNumber = number; }

    private:
        Handle<StringObject> mTitle;
        int32_t mNumber = 0;
        uint64_t mMergeObject = 0;
        int32_t mMergeField = 0;
        bool mMergeable = false;
    };

    ~UndoManager() override;
    void Init() override;

    // Appends a filled record as the new current record, dropping the redo tail. An invalid handle is
    // ignored.
    void AddCheckpoint(const HandleBase& checkpoint);
    // AddCheckpoint, then the record stays open for merging under the key when its kind accepts the field.
    void AddMergeableCheckpoint(const HandleBase& checkpoint, uint64_t mergeObject, int32_t mergeField);
    // The current record when it is of the kind, still mergeable and keyed alike; empty otherwise.
    Handle<Checkpoint> FindMergeable(uint32_t kind, uint64_t mergeObject, int32_t mergeField) const;
    template <class T> Handle<T> FindMergeable(uint64_t mergeObject, int32_t mergeField) const
    {
        return HandleCast<Checkpoint, T>(FindMergeable(T::kTypeIdentifier, mergeObject, mergeField));
    }
    void StopMerging();
    // The records added between a Begin and its End are one step (a tool's duplicate, renamed and moved):
    // pairs nest and the outermost End adds it; a run of one record adds that record, an empty run nothing.
    // The step takes its first record's title. Nothing merges into a record outside the run meanwhile.
    void BeginGroup();
    void EndGroup();
    // Ends a run as EndGroup does, except that at the outermost End each record stays a step of its own:
    // edits that are separate steps, tried together so that a failure can take them all back.
    void EndGroupAsSteps();
    // Ends a run by taking it back: the records added since its Begin are undone newest first and dropped,
    // so the run leaves neither a change nor a step (nor touches the redo tail).
    void AbandonGroup();
    // Both do nothing, and notify nobody, without a current scene or with nothing to undo or redo.
    void Undo();
    void Redo();
    void Clear();
    // While held the history stays as it is: the scenes an export opens in the instance for a while clear
    // nothing, undo and redo wait (they would apply to the wrong scene), and nothing is recorded. Pairs nest.
    void Hold() { ++mHoldDepth; }
    void Release()
    {
        if (mHoldDepth > 0)
        {
            --mHoldDepth;
        }
    }
    bool IsHeld() const { return mHoldDepth > 0; }

    // 0 with nothing current.
    int32_t GetCurrentCheckpointNumber() const;
    // The number of the newest record up to the current one that changes the scene (ChangesScene); 0 with
    // none. Edits written to the project file at once do not make the scene differ from its save.
    int32_t GetSceneStateNumber() const;
    // An edit that the history does not keep still changes what a save writes: counted until the next Clear,
    // so that the host asks before closing.
    void NoteChangeWithoutUndo() { ++mChangesWithoutUndo; }
    int32_t GetChangesWithoutUndo() const { return mChangesWithoutUndo; }
    // Null with nothing to undo or redo.
    const char* GetUndoTitle() const;
    const char* GetRedoTitle() const;
    int32_t GetCurrentIndex() const { return mCurrentIndex; }
    int32_t GetCheckpointCount() const { return static_cast<int32_t>(mCheckpoints.size()); }
    Handle<Checkpoint> GetCheckpoint(int32_t index) const;

    // Called with the title of every record added (not for merges, undo, redo or clear). One per process.
    using CheckpointAddedHook = void (*)(const char* title);
    static void SetCheckpointAddedHook(CheckpointAddedHook hook);
    // Called after an undo or redo has applied a record: the editor's scene-changed notification.
    using SceneChangedHook = void (*)(int pool);
    static void SetSceneChangedHook(SceneChangedHook hook);
    // Called after an undo or redo of a record that changes what the project file holds: the host writes it,
    // as the edit itself did.
    using ProjectFileChangedHook = void (*)();
    static void SetProjectFileChangedHook(ProjectFileChangedHook hook);

private:
    bool HasCurrentScene() const;
    void NotifySceneChanged();
    static void NoteProjectFileChange(const Handle<Checkpoint>& record);

    std::vector<Handle<Checkpoint>> mCheckpoints;
    int32_t mGroupDepth = 0;
    std::vector<Handle<Checkpoint>> mGroupRecords;
    // Where each open run's records begin in mGroupRecords, outermost first.
    std::vector<size_t> mGroupStarts;
    int32_t mCurrentIndex = -1;
    int32_t mRunningCounter = 0;
    int32_t mChangesWithoutUndo = 0;
    int32_t mHoldDepth = 0;
};

// Creates a record of kind T in the pool with its title; not yet added to any history.
template <class T> Handle<T> CreateCheckpoint(const Handle<StringObject>& title, int pool)
{
    Handle<T> record(ObjectTracker::CreateObject<T>(pool));
    record->SetTitle(title);
    return record;
}
template <class T> Handle<T> CreateCheckpoint(const char* title, int pool)
{
    return CreateCheckpoint<T>(StringObject::CreateFromCString(title != nullptr ? title : "", pool), pool);
}

// Gives the editor instance its undo history: creates the manager in the instance's pool and clears it
// whenever another scene becomes current there. Nothing for an invalid instance or one that has a manager.
void InstallUndoManager(const Handle<AppRoot>& root);
// The undo history of the current engine instance; empty unless that instance is the editor's.
Handle<UndoManager> GetCurrentUndoManager();
// The history an edit made now records into: the current instance's when that is the editor instance;
// empty otherwise (nothing is recorded while an edit runs against a play-in-editor player).
Handle<UndoManager> GetRecordingUndoManager();
// Adds the record to that history; nothing without one.
void AddToRecordingHistory(const HandleBase& record);
// The pool of the current engine instance, where records are created; 0 without one.
int GetCurrentInstancePool();
// The number the host compares with the one it kept at the last save: the current instance's current
// checkpoint number (0 unless it is the editor instance), moved on by every change without an undo step.
int32_t GetCurrentCheckpointNumber();
// The same from the scene state number: it moves only with what a save of the scene writes, so that edits
// already written to the project file leave nothing for a save to do (an export need not save first).
int32_t GetSceneStateNumber();
// Marks the edited scene and project changed for an edit that records no step; nothing outside the editor
// instance.
void NoteChangeWithoutUndo();
// The Edit menu's commands on the current instance's history; nothing without one.
void UndoInCurrentInstance();
void RedoInCurrentInstance();
void StopUndoMerging();
// BeginGroup and EndGroup on the recording history; nothing without one.
void BeginUndoGroup();
void EndUndoGroup();
// EndGroupAsSteps and AbandonGroup on the recording history; nothing without one.
void EndUndoGroupAsSteps();
void AbandonUndoGroup();

// The pair around a scope: one command, tool call or menu item made of several edits is one step.
class UndoGroupScope
{
public:
    UndoGroupScope() { BeginUndoGroup(); }
    ~UndoGroupScope() { EndUndoGroup(); }
    UndoGroupScope(const UndoGroupScope&) = delete;
    UndoGroupScope& operator=(const UndoGroupScope&) = delete;
};
} // namespace Tvr
