/*
 * Makes the edits of a sequence's action list and keeps, for each, a record that can take it back
 * and make it again. A WithUndo function fills the record through Setup and hands it to the
 * recording history; Undo and Redo then replay the edit from its two indices. Setup reads the
 * action out of the live list, so it must run while the action stands at the second index: after
 * an add or a move, but before a removal. The enabled flag belongs to the list entry, so it is
 * saved and put back beside the action.
 */
#include "editor/undo/UndoActionSequence.h"

#include "engine/app/AppRoot.h"
#include "engine/scene/GameObject.h"
#include "engine/sequence/Action.h"
#include "engine/sequence/ActionSequence.h"

#include <string>

namespace Tvr
{
// For a move to another sequence the action already stands in the target, so targetSequence must
// be assigned before this call; otherwise no action and no flag are taken.
void UndoChangeActionSequence::Setup(const Handle<ActionSequence>& changed, int32_t first, int32_t second, int32_t kind)
{
    sequence = changed;
    firstIndex = first;
    secondIndex = second;
    changeKind = kind;
    const Handle<ActionSequence>& holder = kind == kMovedToSequence ? targetSequence : sequence;
    action = holder.Valid() ? holder->GetAction(second) : Handle<Action>();
    if (holder.Valid() && second >= 0 && second < holder->GetActionCount())
    {
        mEnabled = holder->GetRecords()[static_cast<size_t>(second)].enabled;
    }
}

void UndoChangeActionSequence::Insert(const Handle<ActionSequence>& into, int32_t index)
{
    // An index outside the list (only edits outside the history cause one) is skipped by the sequence.
    if (!into.Valid() || !action.Valid() || index < 0 || index > into->GetActionCount())
    {
        return;
    }
    into->InsertAction(action, index);
    // InsertAction is given no flag, so the state saved by Setup or by the latest Remove is put on
    // the new entry here.
    into->SetEnabled(index, mEnabled != 0);
}

void UndoChangeActionSequence::Remove(const Handle<ActionSequence>& from, int32_t index)
{
    if (!from.Valid() || index < 0 || index >= from->GetActionCount())
    {
        return;
    }
    // Read again at the removal: the entry may have been switched on or off since the record was
    // made, and Insert has to bring back the latest state.
    mEnabled = from->GetRecords()[static_cast<size_t>(index)].enabled;
    from->RemoveAction(index);
}

void UndoChangeActionSequence::Redo()
{
    switch (changeKind)
    {
    case kAdded:
        Insert(sequence, firstIndex);
        break;
    case kRemoved:
        Remove(sequence, firstIndex);
        break;
    case kMoved:
        if (sequence.Valid())
        {
            sequence->MoveAction(firstIndex, secondIndex);
        }
        break;
    case kMovedToSequence:
        // With a source action set, the target received a copy. The original leaves the source
        // only if the move took it out, and the same copy goes back into the target.
        if (sourceAction.Valid())
        {
            if (sourceRemoved && sequence.Valid() && firstIndex >= 0 && firstIndex < sequence->GetActionCount())
            {
                mSourceEnabled = sequence->GetRecords()[static_cast<size_t>(firstIndex)].enabled;
                sequence->RemoveAction(firstIndex);
            }
            Insert(targetSequence, secondIndex);
            break;
        }
        MoveActionToSequence(sequence, firstIndex, sourceOwner, targetSequence, secondIndex, targetOwner);
        break;
    default:
        break;
    }
}

void UndoChangeActionSequence::Undo()
{
    switch (changeKind)
    {
    case kAdded:
        Remove(sequence, firstIndex);
        break;
    case kRemoved:
        Insert(sequence, firstIndex);
        break;
    case kMoved:
        if (sequence.Valid())
        {
            // The indices swap roles: moving 0 to 2 in A B C gives B C A, and moving 2 to 0 gives
            // A B C again.
            sequence->MoveAction(secondIndex, firstIndex);
        }
        break;
    case kMovedToSequence:
        if (sourceAction.Valid())
        {
            Remove(targetSequence, secondIndex);
            // An index equal to the count is allowed, unlike in Redo's removal: an original taken
            // from position 2 of 3 leaves two entries, and inserting at 2 appends it again.
            if (sourceRemoved && sequence.Valid() && firstIndex >= 0 && firstIndex <= sequence->GetActionCount())
            {
                sequence->InsertAction(sourceAction, firstIndex);
                sequence->SetEnabled(firstIndex, mSourceEnabled != 0);
            }
            break;
        }
        MoveActionToSequence(targetSequence, secondIndex, targetOwner, sequence, firstIndex, sourceOwner);
        break;
    default:
        break;
    }
}

void MoveActionToSequence(const Handle<ActionSequence>& source, int32_t sourceIndex,
                          const Handle<GameObject>& sourceOwner, const Handle<ActionSequence>& target,
                          int32_t targetIndex, const Handle<GameObject>& targetOwner)
{
    (void)sourceOwner;
    (void)targetOwner;
    if (!source.Valid() || !target.Valid() || sourceIndex < 0 || sourceIndex >= source->GetActionCount())
    {
        return;
    }
    // A copy, because the entry is gone from the source after RemoveAction while its action and
    // flag are still needed.
    const ActionSequence::ActionRecord moved = source->GetRecords()[static_cast<size_t>(sourceIndex)];
    // The target index counts in the list after the removal. Within one sequence of 4 only 3
    // entries remain, so 3 is the highest index; in another sequence of 4 it is 4. Checking before
    // the removal leaves both lists untouched when the move is refused.
    const int32_t limit = target->GetActionCount() - (source.Get() == target.Get() ? 1 : 0);
    if (targetIndex < 0 || targetIndex > limit)
    {
        return;
    }
    source->RemoveAction(sourceIndex);
    target->InsertAction(moved.action, targetIndex);
    target->SetEnabled(targetIndex, moved.enabled != 0);
}

namespace
{
std::string ActionTitle(const char* verb, const Handle<Action>& action)
{
    const char* name = action.Valid() ? action->GetDisplayName() : nullptr;
    return std::string(verb) + (name != nullptr ? name : "") + " Action";
}

} // namespace

Handle<Action> AddActionWithUndo(const Handle<ActionSequence>& sequence, int32_t type, int32_t index)
{
    if (!sequence.Valid() || index < 0 || index > sequence->GetActionCount())
    {
        return Handle<Action>();
    }
    Handle<Action> action = sequence->AddAction(type);
    if (!action.Valid())
    {
        return action;
    }
    // AddAction appends; put it where it was asked for.
    sequence->MoveAction(sequence->GetActionCount() - 1, index);
    Handle<UndoChangeActionSequence> record =
        CreateCheckpoint<UndoChangeActionSequence>(ActionTitle("Add ", action).c_str(), sequence->GetPool());
    record->Setup(sequence, index, index, UndoChangeActionSequence::kAdded);
    AddToRecordingHistory(record);
    return action;
}

void RemoveActionWithUndo(const Handle<ActionSequence>& sequence, int32_t index)
{
    if (!sequence.Valid() || index < 0 || index >= sequence->GetActionCount())
    {
        return;
    }
    Handle<UndoChangeActionSequence> record = CreateCheckpoint<UndoChangeActionSequence>(
        ActionTitle("Remove ", sequence->GetAction(index)).c_str(), sequence->GetPool());
    // Title and Setup both read the action from the list, so the record is filled before the
    // removal.
    record->Setup(sequence, index, index, UndoChangeActionSequence::kRemoved);
    sequence->RemoveAction(index);
    AddToRecordingHistory(record);
}

int32_t MoveActionWithUndo(const Handle<ActionSequence>& sequence, int32_t from, int32_t to)
{
    if (!sequence.Valid())
    {
        return -1;
    }
    const int32_t final = sequence->MoveAction(from, to);
    if (final < 0)
    {
        return final;
    }
    Handle<UndoChangeActionSequence> record = CreateCheckpoint<UndoChangeActionSequence>(
        ActionTitle("Move ", sequence->GetAction(final)).c_str(), sequence->GetPool());
    // Stores the index MoveAction returned, not the one asked for, so that Undo starts from where
    // the action really is.
    record->Setup(sequence, from, final, UndoChangeActionSequence::kMoved);
    AddToRecordingHistory(record);
    return final;
}

void MoveActionToSequenceWithUndo(const Handle<ActionSequence>& source, int32_t sourceIndex,
                                  const Handle<GameObject>& sourceOwner, const Handle<ActionSequence>& target,
                                  int32_t targetIndex, const Handle<GameObject>& targetOwner)
{
    if (!source.Valid() || !target.Valid() || source.Get() == target.Get())
    {
        return;
    }
    const int32_t before = target->GetActionCount();
    MoveActionToSequence(source, sourceIndex, sourceOwner, target, targetIndex, targetOwner);
    // MoveActionToSequence reports nothing, so an unchanged target count means it refused. A move
    // within one sequence would look the same, which is why that case is turned away above.
    if (target->GetActionCount() == before)
    {
        return;
    }
    Handle<UndoChangeActionSequence> record = CreateCheckpoint<UndoChangeActionSequence>(
        ActionTitle("Move ", target->GetAction(targetIndex)).c_str(), source->GetPool());
    record->targetSequence = target;
    record->sourceOwner = sourceOwner;
    record->targetOwner = targetOwner;
    record->Setup(source, sourceIndex, targetIndex, UndoChangeActionSequence::kMovedToSequence);
    AddToRecordingHistory(record);
}
} // namespace Tvr
