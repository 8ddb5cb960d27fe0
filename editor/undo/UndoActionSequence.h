#pragma once
// A change of the list of actions of one action sequence: an action added, removed, moved within the
// sequence or moved to another sequence.

#include "editor/undo/UndoManager.h"

namespace Tvr
{
class Action;
class ActionSequence;
class GameObject;

class UndoChangeActionSequence : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("UACS"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

    static constexpr int32_t kAdded = 0;
    static constexpr int32_t kRemoved = 1;
    static constexpr int32_t kMoved = 2;
    static constexpr int32_t kMovedToSequence = 3;

    // Stores the values and takes the action at the second index (of the target sequence for kind 3).
    void Setup(const Handle<ActionSequence>& sequence, int32_t firstIndex, int32_t secondIndex, int32_t changeKind);
    void Undo() override;
    void Redo() override;

    Handle<ActionSequence> sequence;
    Handle<ActionSequence> targetSequence;
    Handle<GameObject> sourceOwner;
    Handle<GameObject> targetOwner;
    int32_t firstIndex = 0;
    int32_t secondIndex = 0;
    int32_t changeKind = kAdded;
    Handle<Action> action;
    // Set when a move between owners put a remapped copy into the target: the original, which stays in
    // the source unless it was taken out there (sourceRemoved). Undo then takes the copy out again instead
    // of carrying it (with its remapped references) back into the source.
    Handle<Action> sourceAction;
    bool sourceRemoved = false;

private:
    void Insert(const Handle<ActionSequence>& into, int32_t index);
    void Remove(const Handle<ActionSequence>& from, int32_t index);
    // The list entry's own enabled flag, which goes with the entry when it is taken out.
    uint8_t mEnabled = 1;
    uint8_t mSourceEnabled = 1;
};

// Moves the action at the source index to the target sequence at the target index (the same action
// object); nothing when either index is outside its list.
void MoveActionToSequence(const Handle<ActionSequence>& source, int32_t sourceIndex,
                          const Handle<GameObject>& sourceOwner, const Handle<ActionSequence>& target,
                          int32_t targetIndex, const Handle<GameObject>& targetOwner);

/* Action list edits recorded in the editor instance; the title is the verb, the action's name and
   " Action". */
Handle<Action> AddActionWithUndo(const Handle<ActionSequence>& sequence, int32_t type, int32_t index);
void RemoveActionWithUndo(const Handle<ActionSequence>& sequence, int32_t index);
// The index the action really ended at; -1 when nothing moved.
int32_t MoveActionWithUndo(const Handle<ActionSequence>& sequence, int32_t from, int32_t to);
void MoveActionToSequenceWithUndo(const Handle<ActionSequence>& source, int32_t sourceIndex,
                                  const Handle<GameObject>& sourceOwner, const Handle<ActionSequence>& target,
                                  int32_t targetIndex, const Handle<GameObject>& targetOwner);
} // namespace Tvr
