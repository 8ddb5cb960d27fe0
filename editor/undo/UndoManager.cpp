/*
 * Keeps a list of change records in which the current index marks the newest applied one: Undo
 * runs that record and steps back, Redo steps forward and runs the next. New records pass through
 * AddCheckpoint, which appends them at once or, inside a group, parks them until the outermost End
 * hands them back to it. Process-wide hooks tell the host about added records, scene changes and
 * project file changes. The free functions at the end find a manager through the current AppRoot:
 * undo, redo and the state numbers take the current instance's, while recording and grouping also
 * require editor mode.
 */
#include "editor/undo/UndoManager.h"

#include "engine/app/AppRoot.h"
#include "engine/core/EventManager.h"
#include "engine/scene/SceneChangedEvent.h"
#include "engine/scene/SceneManager.h"

#include <algorithm>

namespace Tvr
{
namespace
{
// Shared by all managers of the process and null until the host sets them, so the calls below test
// for null first.
UndoManager::CheckpointAddedHook sCheckpointAddedHook = nullptr;
UndoManager::SceneChangedHook sSceneChangedHook = nullptr;
UndoManager::ProjectFileChangedHook sProjectFileChangedHook = nullptr;

// Each scene opens with an empty history: the editor instance clears it whenever its current scene changes.
class ClearOnSceneChange : public EventManager::EventReceiver
{
public:
    uint64_t GetEventIdentifier() const override { return SceneChangedEvent::kEventIdentifier; }
    void ReceiveEvent(Handle<Event> event) override
    {
        (void)event;
        // Looked up through the receiver's own pool, not the current instance, so a scene change
        // clears the history of the instance the receiver was created for. During a hold Clear
        // itself returns early.
        Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
        Handle<UndoManager> manager = root.Valid() ? root->GetUndoManager() : Handle<UndoManager>();
        if (manager.Valid())
        {
            manager->Clear();
        }
    }
};

// The records of one group, undone last to first.
class GroupCheckpoint : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("UGRP"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    // AddMergeableCheckpoint therefore gives a group no merge key.
    bool CanMerge(int32_t) const override { return false; }
    void Undo() override
    {
        // Later records may build on earlier ones: an object created by the first record and moved
        // by the second is moved back before it is removed.
        for (auto record = records.rbegin(); record != records.rend(); ++record)
        {
            if (record->Valid())
            {
                (*record)->Undo();
            }
        }
    }
    void Redo() override
    {
        for (const Handle<UndoManager::Checkpoint>& record : records)
        {
            if (record.Valid())
            {
                record->Redo();
            }
        }
    }
    bool Refuses(bool redo) override
    {
        // The manager asks this before it runs the group, so one refusing record stops the whole
        // step and the group is not left half undone.
        return std::any_of(records.begin(), records.end(),
                           [redo](const Handle<UndoManager::Checkpoint>& record)
                           { return record.Valid() && record->Refuses(redo); });
    }
    bool ChangesProjectFile() const override
    {
        return std::any_of(records.begin(), records.end(),
                           [](const Handle<UndoManager::Checkpoint>& record)
                           { return record.Valid() && record->ChangesProjectFile(); });
    }
    bool ChangesScene() const override
    {
        // Asked of the records instead of negating ChangesProjectFile as the base class does: a
        // group of one settings edit and one scene edit answers true to both questions.
        return std::any_of(records.begin(), records.end(),
                           [](const Handle<UndoManager::Checkpoint>& record)
                           { return record.Valid() && record->ChangesScene(); });
    }

    std::vector<Handle<UndoManager::Checkpoint>> records;
};
} // namespace

void UndoManager::Checkpoint::Init()
{
    mNumber = 0;
    mMergeObject = 0;
    mMergeField = 0;
    mMergeable = false;
}

UndoManager::~UndoManager() = default;

void UndoManager::Init()
{
    // -1 stands for no record applied: the first add then keeps -1 + 1 = 0 older records and lands
    // at index 0.
    mCurrentIndex = -1;
    mRunningCounter = 0;
}

void UndoManager::AddCheckpoint(const HandleBase& checkpoint)
{
    if (!checkpoint.Valid())
    {
        return;
    }
    if (IsHeld())
    {
        return;
    }
    // The cast is unchecked, so a valid handle passed here must refer to a Checkpoint.
    Handle<Checkpoint> record(static_cast<Checkpoint*>(checkpoint.Get()));
    if (mGroupDepth > 0)
    {
        // A parked record gets no number and no hook call yet. Those come when the end of the
        // group sends the record, or the group made of it, through here again at depth 0.
        mGroupRecords.push_back(record);
        return;
    }
    if (mCurrentIndex >= 0 && mCurrentIndex < GetCheckpointCount() && mCheckpoints[mCurrentIndex].Valid())
    {
        // Merges go into the newest record only: the one before is closed as soon as another
        // follows, and undoing back to it does not reopen it.
        mCheckpoints[mCurrentIndex]->ClearMergeable();
    }
    // The redo tail goes: an edit made after undoing can never bring those records back.
    mCheckpoints.resize(static_cast<size_t>(mCurrentIndex + 1));
    mCheckpoints.push_back(record);
    // With five records and the index at 2, records 3 and 4 were dropped above, three stayed and
    // the new one is now at index 3.
    mCurrentIndex = GetCheckpointCount() - 1;
    // Numbers are not reused after an undo: with 1, 2 and 3 added and 3 undone, the next record
    // gets 4, so a state saved at 3 is not mistaken for the new one. Counting starts at 1 because
    // 0 means nothing current.
    ++mRunningCounter;
    record->SetNumber(mRunningCounter);
    if (sCheckpointAddedHook != nullptr)
    {
        sCheckpointAddedHook(mCheckpoints.back()->GetTitle());
    }
}

void UndoManager::AddMergeableCheckpoint(const HandleBase& checkpoint, uint64_t mergeObject, int32_t mergeField)
{
    AddCheckpoint(checkpoint);
    // The key is set even when the add parked the record in a group or dropped it during a hold.
    // It finds no use there, as FindMergeable answers empty in both cases.
    if (checkpoint.Valid())
    {
        auto* record = static_cast<Checkpoint*>(checkpoint.Get());
        if (record->CanMerge(mergeField))
        {
            record->SetMergeKey(mergeObject, mergeField);
        }
    }
}

Handle<UndoManager::Checkpoint> UndoManager::FindMergeable(uint32_t kind, uint64_t mergeObject,
                                                           int32_t mergeField) const
{
    // Inside a group the answer is empty, so edits there become records of their own, which
    // AbandonGroup can take back without touching the step before the group.
    if (IsHeld() || mGroupDepth > 0 || mCurrentIndex < 0 || mCurrentIndex >= GetCheckpointCount())
    {
        return Handle<Checkpoint>();
    }
    const Handle<Checkpoint>& current = mCheckpoints[mCurrentIndex];
    if (current.Valid() && current->GetTypeIdentifier() == kind && current->MatchesMergeKey(mergeObject, mergeField))
    {
        return current;
    }
    return Handle<Checkpoint>();
}

void UndoManager::BeginGroup()
{
    if (mGroupDepth++ == 0)
    {
        // Closing the current record here also keeps edits made before and after the group apart
        // when the group turns out empty.
        StopMerging();
        mGroupRecords.clear();
        mGroupStarts.clear();
    }
    // Where this run's records begin: if the outer run has parked two records when an inner one
    // opens, the starts are 0 and 2.
    mGroupStarts.push_back(mGroupRecords.size());
}

void UndoManager::EndGroup()
{
    if (mGroupDepth == 0)
    {
        return;
    }
    mGroupStarts.pop_back();
    // An inner End only forgets where its run began; its records stay parked and belong to the
    // enclosing run from then on.
    if (--mGroupDepth > 0)
    {
        return;
    }
    std::vector<Handle<Checkpoint>> records;
    // The depth is already 0 and the parked list is emptied before AddCheckpoint runs below, so
    // the step goes into the history and not back into the group.
    records.swap(mGroupRecords);
    if (records.size() == 1)
    {
        AddCheckpoint(records.front());
        // A record of its own again: it stays closed, as a group would be.
        records.front()->ClearMergeable();
        return;
    }
    if (records.empty())
    {
        return;
    }
    Handle<GroupCheckpoint> group = CreateCheckpoint<GroupCheckpoint>(records.front()->GetTitle(), GetPool());
    group->records = std::move(records);
    // However many records it holds, the group takes one number, one hook call and one place in
    // the list.
    AddCheckpoint(group);
}

void UndoManager::EndGroupAsSteps()
{
    // Only the outermost End can turn records into steps. At depth 2 EndGroup just leaves the
    // inner records to the outer run, and at depth 0 it does nothing.
    if (mGroupDepth != 1)
    {
        EndGroup();
        return;
    }
    mGroupStarts.clear();
    // The depth has to be 0 before the loop, or AddCheckpoint would park each record again. Three
    // records then make three numbers and three hook calls, where EndGroup makes one of each.
    mGroupDepth = 0;
    std::vector<Handle<Checkpoint>> records;
    records.swap(mGroupRecords);
    for (const Handle<Checkpoint>& record : records)
    {
        AddCheckpoint(record);
        record->ClearMergeable();
    }
}

void UndoManager::AbandonGroup()
{
    if (mGroupDepth == 0)
    {
        return;
    }
    // With starts 0 and 2 and five records parked, records 4, 3 and 2 are undone in that order,
    // the list is cut back to two and the outer run goes on.
    const size_t start = std::min(mGroupStarts.back(), mGroupRecords.size());
    const bool undone = mGroupRecords.size() > start;
    // Still inside the run while the records are undone: whatever an undo adds lands in it and goes too.
    for (size_t i = mGroupRecords.size(); i > start; --i)
    {
        // Copied, not referenced: an undo may park further records, and the growing vector can
        // move its elements.
        const Handle<Checkpoint> record = mGroupRecords[i - 1];
        if (record.Valid())
        {
            record->Undo();
        }
    }
    mGroupRecords.resize(start);
    mGroupStarts.pop_back();
    if (--mGroupDepth == 0)
    {
        mGroupRecords.clear();
    }
    if (undone)
    {
        NotifySceneChanged();
    }
}

void UndoManager::StopMerging()
{
    if (mCurrentIndex >= 0 && mCurrentIndex < GetCheckpointCount() && mCheckpoints[mCurrentIndex].Valid())
    {
        mCheckpoints[mCurrentIndex]->ClearMergeable();
    }
}

bool UndoManager::HasCurrentScene() const
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<SceneManager> scenes = root.Valid() ? root->GetSceneManager() : Handle<SceneManager>();
    // Without a current scene asset Undo and Redo return before the index moves, so the step is
    // still there later.
    return scenes.Valid() && scenes->GetCurrentSceneAsset().Valid();
}

void UndoManager::NotifySceneChanged()
{
    if (sSceneChangedHook != nullptr)
    {
        sSceneChangedHook(GetPool());
    }
}

void UndoManager::NoteProjectFileChange(const Handle<Checkpoint>& record)
{
    // Called after the record has run, so the host writes the values the undo or redo put in
    // place. A group counts as soon as one of its records does.
    if (record.Valid() && record->ChangesProjectFile() && sProjectFileChangedHook != nullptr)
    {
        sProjectFileChangedHook();
    }
}

void UndoManager::Undo()
{
    if (IsHeld() || mCheckpoints.empty() || mCurrentIndex < 0 || !HasCurrentScene())
    {
        return;
    }
    // The index moves before the record runs, so a record that adds to the history meanwhile cannot
    // land in the wrong place. The handle keeps the record alive while it runs.
    Handle<Checkpoint> record = mCheckpoints[mCurrentIndex];
    if (record.Valid() && record->Refuses(false))
    {
        return;
    }
    --mCurrentIndex;
    if (record.Valid())
    {
        // Merging stays off even when a redo makes this record current again, so a later edit of
        // the same thing starts a new record instead of altering this one.
        record->ClearMergeable();
        record->Undo();
    }
    NoteProjectFileChange(record);
    NotifySceneChanged();
}

void UndoManager::Redo()
{
    // With three records and the index at 1, the test compares 1 + 1 = 2 with 3 and record 2 runs;
    // at index 2 it compares 3 with 3 and nothing is left to redo.
    if (IsHeld() || mCheckpoints.empty() || mCurrentIndex + 1 >= GetCheckpointCount() || !HasCurrentScene())
    {
        return;
    }
    Handle<Checkpoint> record = mCheckpoints[mCurrentIndex + 1];
    if (record.Valid() && record->Refuses(true))
    {
        return;
    }
    ++mCurrentIndex;
    if (record.Valid())
    {
        record->ClearMergeable();
        record->Redo();
    }
    NoteProjectFileChange(record);
    NotifySceneChanged();
}

void UndoManager::Clear()
{
    if (IsHeld())
    {
        return;
    }
    mCurrentIndex = -1;
    // Records may release other objects as they go; take the list out first so that nothing sees it half
    // emptied.
    std::vector<Handle<Checkpoint>> released;
    released.swap(mCheckpoints);
    released.clear();
    mGroupRecords.clear();
    mGroupStarts.clear();
    // With this and the count of unrecorded changes at 0, the numbers the host reads from the
    // emptied history are 0 again.
    mRunningCounter = 0;
    mChangesWithoutUndo = 0;
}

int32_t UndoManager::GetCurrentCheckpointNumber() const
{
    if (mCurrentIndex < 0 || mCurrentIndex >= GetCheckpointCount() || !mCheckpoints[mCurrentIndex].Valid())
    {
        return 0;
    }
    return mCheckpoints[mCurrentIndex]->GetNumber();
}

int32_t UndoManager::GetSceneStateNumber() const
{
    // If records 1 and 2 change the scene and 3 only the project file, the walk from 3 passes over
    // it and returns 2, the same number as before the settings edit.
    for (int32_t index = std::min(mCurrentIndex, GetCheckpointCount() - 1); index >= 0; --index)
    {
        const Handle<Checkpoint>& record = mCheckpoints[static_cast<size_t>(index)];
        if (record.Valid() && record->ChangesScene())
        {
            return record->GetNumber();
        }
    }
    return 0;
}

const char* UndoManager::GetUndoTitle() const
{
    if (mCurrentIndex < 0 || mCurrentIndex >= GetCheckpointCount() || !mCheckpoints[mCurrentIndex].Valid())
    {
        return nullptr;
    }
    return mCheckpoints[mCurrentIndex]->GetTitle();
}

const char* UndoManager::GetRedoTitle() const
{
    const int32_t next = mCurrentIndex + 1;
    // When everything has been undone the index is -1 and next is 0, so the first record is
    // offered.
    if (next < 0 || next >= GetCheckpointCount() || !mCheckpoints[next].Valid())
    {
        return nullptr;
    }
    return mCheckpoints[next]->GetTitle();
}

Handle<UndoManager::Checkpoint> UndoManager::GetCheckpoint(int32_t index) const
{
    return index >= 0 && index < GetCheckpointCount() ? mCheckpoints[index] : Handle<Checkpoint>();
}

void UndoManager::SetCheckpointAddedHook(CheckpointAddedHook hook)
{
    sCheckpointAddedHook = hook;
}

void UndoManager::SetSceneChangedHook(SceneChangedHook hook)
{
    sSceneChangedHook = hook;
}

void UndoManager::SetProjectFileChangedHook(ProjectFileChangedHook hook)
{
    sProjectFileChangedHook = hook;
}

void InstallUndoManager(const Handle<AppRoot>& root)
{
    // A second call neither replaces the history nor subscribes another receiver.
    if (!root.Valid() || root->GetUndoManager().Valid())
    {
        return;
    }
    const int pool = root->GetPool();
    root->SetUndoManager(Handle<UndoManager>(ObjectTracker::CreateObject<UndoManager>(pool)));
    // The receiver is created in the root's own pool because it finds its way back to this manager
    // through that pool.
    if (root->GetEventManager().Valid())
    {
        root->GetEventManager()->Subscribe(
            Handle<EventManager::EventReceiver>(ObjectTracker::CreateObject<ClearOnSceneChange>(pool)));
    }
}

Handle<UndoManager> GetCurrentUndoManager()
{
    Handle<AppRoot> root = FindCurrentAppRoot();
    return root.Valid() ? root->GetUndoManager() : Handle<UndoManager>();
}

Handle<UndoManager> GetRecordingUndoManager()
{
    Handle<AppRoot> root = FindCurrentAppRoot();
    return root.Valid() && root->GetMode() == AppRoot::Mode::Editor ? root->GetUndoManager() : Handle<UndoManager>();
}

void AddToRecordingHistory(const HandleBase& record)
{
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (manager.Valid())
    {
        manager->AddCheckpoint(record);
    }
}

int GetCurrentInstancePool()
{
    Handle<AppRoot> root = FindCurrentAppRoot();
    return root.Valid() ? root->GetPool() : 0;
}

namespace
{
// The current instance's number of the kind, moved on by every change without an undo step: far apart from
// the record numbers, so that no undo count brings a changed state back to the saved number; wrapping, as
// unsigned arithmetic, is harmless.
int32_t HostNumber(int32_t (UndoManager::*number)() const)
{
    Handle<UndoManager> manager = GetCurrentUndoManager();
    if (!manager.Valid())
    {
        return 0;
    }
    constexpr uint32_t kChangeStride = 1000003u;
    // Record number 3 with one unrecorded change gives 1000003 + 3 = 1000006. Undoing all three
    // records then gives 1000003, not the 0 of an untouched history.
    return static_cast<int32_t>(static_cast<uint32_t>(((*manager).*number)()) +
                                kChangeStride * static_cast<uint32_t>(manager->GetChangesWithoutUndo()));
}
} // namespace

int32_t GetCurrentCheckpointNumber()
{
    return HostNumber(&UndoManager::GetCurrentCheckpointNumber);
}

int32_t GetSceneStateNumber()
{
    return HostNumber(&UndoManager::GetSceneStateNumber);
}

void NoteChangeWithoutUndo()
{
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (manager.Valid())
    {
        manager->NoteChangeWithoutUndo();
    }
}

void UndoInCurrentInstance()
{
    Handle<UndoManager> manager = GetCurrentUndoManager();
    if (manager.Valid())
    {
        manager->Undo();
    }
}

void RedoInCurrentInstance()
{
    Handle<UndoManager> manager = GetCurrentUndoManager();
    if (manager.Valid())
    {
        manager->Redo();
    }
}

void StopUndoMerging()
{
    Handle<UndoManager> manager = GetCurrentUndoManager();
    if (manager.Valid())
    {
        manager->StopMerging();
    }
}

void BeginUndoGroup()
{
    // The history is looked up afresh by each of these calls, so a Begin and its End have to run
    // with the same editor instance current.
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (manager.Valid())
    {
        manager->BeginGroup();
    }
}

void EndUndoGroup()
{
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (manager.Valid())
    {
        manager->EndGroup();
    }
}

void EndUndoGroupAsSteps()
{
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (manager.Valid())
    {
        manager->EndGroupAsSteps();
    }
}

void AbandonUndoGroup()
{
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (manager.Valid())
    {
        manager->AbandonGroup();
    }
}
} // namespace Tvr
