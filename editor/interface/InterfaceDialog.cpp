// Reading and editing a dialog script's blocks for the dialog flow pane, and tying the dialog to the
// action library that runs its block actions. No undo steps: the pane saves with the scene.
#include "editor/interface/EditorInterface.h"
#include "editor/interface/InterfaceInternal.h"
#include "editor/undo/UndoComponents.h"
#include "editor/undo/UndoManager.h"
#include "engine/components/ActionLibraryComponent.h"
#include "engine/components/DialogFlowComponent.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"

#include <string>
#include <vector>

namespace Tvr
{
namespace
{
using Block = DialogFlowComponent::DialogBlock;

// The dialog flow component at that index of the object; empty for any other pair.
Handle<DialogFlowComponent> FindDialog(uint64_t objectIdentifier, int32_t index)
{
    // An object that cannot be found, an index outside its component list, an empty slot and a
    // component of another type all end in the same empty handle, so callers have one test to
    // make.
    Handle<GameObject> object = FindGameObjectByUniqueID(objectIdentifier);
    if (!object.Valid() || index < 0 || static_cast<size_t>(index) >= object->GetComponentList().size())
    {
        return Handle<DialogFlowComponent>();
    }
    GameComponent* component = object->GetComponentList()[static_cast<size_t>(index)].Get();
    // The cast sorts out the components that are no dialog flow: an index of, say, 2 may well
    // exist on the object and still give an empty handle here.
    return Handle<DialogFlowComponent>(component != nullptr ? dynamic_cast<DialogFlowComponent*>(component) : nullptr);
}

// The block, or null when the pair or the index names none. The pointer lives while the handle does.
const Block* FindBlock(const Handle<DialogFlowComponent>& dialog, int32_t block)
{
    if (!dialog.Valid() || block < 0 || static_cast<size_t>(block) >= dialog->GetBlocks().size())
    {
        return nullptr;
    }
    // This points into the dialog's own block list and is no copy. Look the block up again after
    // AddBlock or RemoveLastBlock, since both change that list.
    return &dialog->GetBlocks()[static_cast<size_t>(block)];
}

// The entry at an index, or null for a null list, a negative index or one past the end: with three
// entries, 0 to 2 give an entry and 3 gives null. Accepting a null list lets callers pass on a
// failed block lookup without testing it first.
template <class T> const T* Item(const std::vector<T>* items, int32_t item)
{
    return items != nullptr && item >= 0 && static_cast<size_t>(item) < items->size()
               ? &(*items)[static_cast<size_t>(item)]
               : nullptr;
}

// Hands out the string object's own characters, not a copy, so the result is good only while that
// object lives and keeps its text. Null means that no text is set, which differs from a text that
// is set but empty.
const char* Text(const Handle<StringObject>& text)
{
    return text.Valid() ? text->CString() : nullptr;
}

// Reads one text of one item of a block's list; null when anything is missing.
template <class T, class Read>
const char* ItemText(uint64_t object, int32_t component, int32_t block, int32_t item, std::vector<T> Block::*list,
                     Read read)
{
    // The handle is kept in a local because the block and the entry found below belong to the
    // dialog and are read until the return.
    Handle<DialogFlowComponent> dialog = FindDialog(object, component);
    const Block* found = FindBlock(dialog, block);
    // The member pointer picks the list (options, links or assignments), so one function serves
    // all three. A missing block becomes a null list, which Item turns into a null entry.
    const T* entry = Item(found != nullptr ? &(found->*list) : nullptr, item);
    return entry != nullptr ? Text(read(*entry)) : nullptr;
}

// Counts one list of a block, chosen by member pointer as in ItemText. A missing dialog or block
// gives 0, the same as an empty list, so a loop from 0 up to the count needs no other check.
template <class T> int32_t ItemCount(uint64_t object, int32_t component, int32_t block, std::vector<T> Block::*list)
{
    Handle<DialogFlowComponent> dialog = FindDialog(object, component);
    const Block* found = FindBlock(dialog, block);
    return found != nullptr ? static_cast<int32_t>((found->*list).size()) : 0;
}

// Gives an empty handle both for an object that is missing and for one that carries no action
// library.
Handle<ActionLibraryComponent> FindLibrary(const Handle<GameObject>& object)
{
    return object.Valid() ? object->GetComponent<ActionLibraryComponent>() : Handle<ActionLibraryComponent>();
}
} // namespace

// Valid block indexes run from 0 to this count less one. An object and index that name no dialog
// give 0, as a dialog without blocks does.
int32_t GetDialogBlockCount(uint64_t object, int32_t component)
{
    Handle<DialogFlowComponent> dialog = FindDialog(object, component);
    return dialog.Valid() ? static_cast<int32_t>(dialog->GetBlocks().size()) : 0;
}

const char* GetDialogBlockLabel(uint64_t object, int32_t component, int32_t block)
{
    const Block* found = FindBlock(FindDialog(object, component), block);
    return found != nullptr ? Text(found->label) : nullptr;
}

const char* GetDialogBlockText(uint64_t object, int32_t component, int32_t block)
{
    const Block* found = FindBlock(FindDialog(object, component), block);
    return found != nullptr ? Text(found->text) : nullptr;
}

const char* GetDialogBlockActionName(uint64_t object, int32_t component, int32_t block)
{
    const Block* found = FindBlock(FindDialog(object, component), block);
    return found != nullptr ? Text(found->actionName) : nullptr;
}

// Here -1 stands for a missing dialog; with a dialog, the component's own answer is passed on as
// it is. The label goes to the component unchecked.
int32_t FindDialogBlockByLabel(uint64_t object, int32_t component, const char* label)
{
    Handle<DialogFlowComponent> dialog = FindDialog(object, component);
    return dialog.Valid() ? dialog->GetBlockByLabel(label) : -1;
}

int32_t GetDialogBranchOptionCount(uint64_t object, int32_t component, int32_t block)
{
    return ItemCount(object, component, block, &Block::options);
}

// The target is handed out as a label, not as a block index; FindDialogBlockByLabel is the
// function here that turns a label into an index.
const char* GetDialogBranchOptionTarget(uint64_t object, int32_t component, int32_t block, int32_t item)
{
    return ItemText(object, component, block, item, &Block::options,
                    [](const DialogFlowComponent::BranchOption& option) { return option.label; });
}

const char* GetDialogBranchOptionText(uint64_t object, int32_t component, int32_t block, int32_t item)
{
    return ItemText(object, component, block, item, &Block::options,
                    [](const DialogFlowComponent::BranchOption& option) { return option.text; });
}

int32_t GetDialogAutoLinkCount(uint64_t object, int32_t component, int32_t block)
{
    return ItemCount(object, component, block, &Block::links);
}

// As with branch options, what a link leads to is a label and not an index.
const char* GetDialogAutoLinkTarget(uint64_t object, int32_t component, int32_t block, int32_t item)
{
    return ItemText(object, component, block, item, &Block::links,
                    [](const DialogFlowComponent::AutoLink& link) { return link.label; });
}

// A link's condition is read in three parts: this left side, the right side and the comparison
// between them. Each is asked for separately with the same block and item numbers.
const char* GetDialogAutoLinkLeftExpression(uint64_t object, int32_t component, int32_t block, int32_t item)
{
    return ItemText(object, component, block, item, &Block::links,
                    [](const DialogFlowComponent::AutoLink& link) { return link.condition.left; });
}

const char* GetDialogAutoLinkRightExpression(uint64_t object, int32_t component, int32_t block, int32_t item)
{
    return ItemText(object, component, block, item, &Block::links,
                    [](const DialogFlowComponent::AutoLink& link) { return link.condition.right; });
}

// Cannot go through ItemText, because the comparison is stored as a number and not as a string
// object. The lookup steps are the same, with the number turned into a sign at the end.
const char* GetDialogAutoLinkComparison(uint64_t object, int32_t component, int32_t block, int32_t item)
{
    // The order of the table is the meaning of the stored number: 2 gives ">" and 5 gives "<=". A
    // new comparison needs its sign at the matching place and a higher upper limit in the test
    // below.
    static const char* const kComparisons[] = {"=", "\xE2\x89\xA0", ">", "<", ">=", "<="};
    Handle<DialogFlowComponent> dialog = FindDialog(object, component);
    const Block* found = FindBlock(dialog, block);
    const DialogFlowComponent::AutoLink* link = Item(found != nullptr ? &found->links : nullptr, item);
    // A number outside 0 to 5 gives null like a missing link, so the table is not read past its
    // ends. The returned signs are literals and stay valid for good.
    if (link == nullptr || link->condition.comparison < 0 || link->condition.comparison > 5)
    {
        return nullptr;
    }
    return kComparisons[link->condition.comparison];
}

int32_t GetDialogVariableAssignmentCount(uint64_t object, int32_t component, int32_t block)
{
    return ItemCount(object, component, block, &Block::assignments);
}

const char* GetDialogVariableAssignmentVariable(uint64_t object, int32_t component, int32_t block, int32_t item)
{
    return ItemText(object, component, block, item, &Block::assignments,
                    [](const DialogFlowComponent::VariableAssignment& assignment) { return assignment.name; });
}

// Gives the expression as it was written, not a computed value.
const char* GetDialogVariableAssignmentValue(uint64_t object, int32_t component, int32_t block, int32_t item)
{
    return ItemText(object, component, block, item, &Block::assignments,
                    [](const DialogFlowComponent::VariableAssignment& assignment) { return assignment.expression; });
}

namespace
{
// A block's text (part 0) or action name (part 1) before and after a run of edits of it: the blocks live in
// the dialog's script, not in the scene's record of the component.
class UndoChangeDialogBlock : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("UDLB"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    // Both directions write a whole text through Apply, so a step does not depend on how many
    // edits were merged into it.
    void Undo() override { Apply(mBefore); }
    void Redo() override { Apply(mAfter); }

    // The step names its block by dialog and index and holds no block pointer, since the block
    // list can change between the edit and the undo.
    Handle<DialogFlowComponent> mDialog;
    int32_t mBlock = 0;
    int32_t mPart = 0;
    std::string mBefore;
    std::string mAfter;

private:
    void Apply(const std::string& value) const
    {
        // Looks the block up again on each undo or redo. If the dialog is gone or has fewer blocks
        // by now, the step does nothing.
        if (FindBlock(mDialog, mBlock) == nullptr)
        {
            return;
        }
        if (mPart == 0)
        {
            mDialog->SetBlockText(mBlock, value.c_str());
        }
        else
        {
            mDialog->SetBlockActionName(mBlock, value.c_str());
        }
    }
};

// One step for a run of edits of one block's text or action name (typing), titled by what changed.
void SetDialogBlockPartWithUndo(const Handle<DialogFlowComponent>& dialog, int32_t block, int32_t part,
                                const char* value)
{
    // The caller must have checked that the block exists: the result is used on the next line
    // without a test.
    const Block* found = FindBlock(dialog, block);
    const char* current = Text(part == 0 ? found->text : found->actionName);
    // Both texts are copied before the block is changed, because the current one points into the
    // string object that the block holds. A null text counts as empty, so clearing a block that
    // has no text ends at the comparison below and leaves no step.
    const std::string before = current != nullptr ? current : "";
    const std::string after = value != nullptr ? value : "";
    if (before == after)
    {
        return;
    }
    if (part == 0)
    {
        dialog->SetBlockText(block, after.c_str());
    }
    else
    {
        dialog->SetBlockActionName(block, after.c_str());
    }
    // The edit is already made at this point. Without a recording undo manager it stays in place
    // and just has no undo step.
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (!manager.Valid())
    {
        return;
    }
    // Gives each block and part a number of its own, so that runs of typing in different places do
    // not merge: block 3 has 6 for its text and 7 for its action name, and block 4 starts at 8.
    const int32_t field = block * 2 + part;
    Handle<UndoChangeDialogBlock> record = manager->FindMergeable<UndoChangeDialogBlock>(dialog->GetUniqueID(), field);
    if (!record.Valid())
    {
        record = CreateCheckpoint<UndoChangeDialogBlock>(part == 0 ? "Change Dialog Text" : "Change Dialog Action",
                                                         GetCurrentInstancePool());
        record->mDialog = dialog;
        record->mBlock = block;
        record->mPart = part;
        record->mBefore = before;
        record->mAfter = after;
        manager->AddMergeableCheckpoint(record, dialog->GetUniqueID(), field);
        return;
    }
    // Only the end of the run moves; mBefore keeps the text from before the first edit. Typing
    // "Hi" into an empty block records "" to "H", then changes the end to "Hi", and one undo goes
    // back to "".
    record->mAfter = after;
}
} // namespace

// The new text comes first and the object, component and block follow, unlike in the getters,
// where the object leads.
void SetDialogBlockText(const char* text, uint64_t object, int32_t component, int32_t block)
{
    TrackAnalyticsEvent("Dialog_block_set_text");
    Handle<DialogFlowComponent> dialog = FindDialog(object, component);
    // This test is what SetDialogBlockPartWithUndo relies on, as it uses the block without
    // checking it.
    if (FindBlock(dialog, block) != nullptr)
    {
        SetDialogBlockPartWithUndo(dialog, block, 0, text);
    }
}

void SetDialogBlockActionName(const char* name, uint64_t object, int32_t component, int32_t block)
{
    TrackAnalyticsEvent("Dialog_block_set_action_name");
    Handle<DialogFlowComponent> dialog = FindDialog(object, component);
    if (FindBlock(dialog, block) != nullptr)
    {
        SetDialogBlockPartWithUndo(dialog, block, 1, name);
    }
}

// The setters above change the component without calling this, so the caller decides when the
// dialog is written out.
void SaveDialogFlow(uint64_t object, int32_t component)
{
    TrackAnalyticsEvent("Dialog_save");
    Handle<DialogFlowComponent> dialog = FindDialog(object, component);
    if (dialog.Valid())
    {
        dialog->SaveToAsset();
    }
}

namespace
{
// A block added at the end of a dialog's script, taken back from the end.
class UndoAddDialogBlock : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("UDLA"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    // Removes whichever block is last, so it counts on steps being undone in reverse order: blocks
    // added later have to be taken back by their own steps first.
    void Undo() override
    {
        if (mDialog.Valid())
        {
            mDialog->RemoveLastBlock();
        }
    }
    // Brings back an empty block at the end. Texts typed into it afterwards return through their
    // own steps, which find it by index, so it has to land in the same place as before.
    void Redo() override
    {
        if (mDialog.Valid())
        {
            mDialog->AddBlock("", "", "");
        }
    }

    Handle<DialogFlowComponent> mDialog;
};
} // namespace

int32_t AddDialogBlock(uint64_t object, int32_t componentIndex)
{
    TrackAnalyticsEvent("Dialog_block_add");
    Handle<DialogFlowComponent> dialog = FindDialog(object, componentIndex);
    if (!dialog.Valid())
    {
        return -1;
    }
    // The three empty strings must match those in Redo, or a redone block would differ from the
    // one first added.
    const int32_t block = dialog->AddBlock("", "", "");
    Handle<UndoAddDialogBlock> record =
        CreateCheckpoint<UndoAddDialogBlock>("Add Dialog Block", GetCurrentInstancePool());
    record->mDialog = dialog;
    AddToRecordingHistory(record);
    return block;
}

// Adds an action to the dialog's library for each action name its blocks use that the library
// lacks. False means there was nothing to work with: no dialog, no blocks, no scene or no library
// found. True is also the answer when no action was missing.
bool AddMissingDialogActions(uint64_t object, int32_t component)
{
    Handle<DialogFlowComponent> dialog = FindDialog(object, component);
    Handle<Scene> scene = CurrentScene();
    if (!dialog.Valid() || dialog->GetBlocks().empty() || !scene.Valid())
    {
        return false;
    }
    // The first set reference that names an object of the scene with an action library.
    Handle<ActionLibraryComponent> library;
    // Kept next to the library because the undo step records the object, not the component.
    Handle<GameObject> libraryObject;
    for (const Handle<GameObjectReference>& reference : dialog->GetActionLibraries())
    {
        if (reference.Valid() && reference->GetValue() != 0)
        {
            libraryObject = scene->FindObjectByReference(reference);
            library = FindLibrary(libraryObject);
            if (library.Valid())
            {
                break;
            }
        }
    }
    if (!library.Valid())
    {
        return false;
    }
    Handle<UndoChangeTreeComponents> record =
        CreateCheckpoint<UndoChangeTreeComponents>("Add Missing Dialog Actions", GetCurrentInstancePool());
    // The state before has to be taken ahead of the first AddAction and the state after once the
    // loop is done, or the step would miss some of the additions.
    record->SetBeforeObjects({libraryObject});
    for (const Block& block : dialog->GetBlocks())
    {
        const char* name = Text(block.actionName);
        // Blocks without an action name are passed over. The library is asked again for each
        // block, so a name shared by two blocks is looked up the second time after the first has
        // added it.
        if (name != nullptr && name[0] != '\0' && !library->GetAction(name).Valid())
        {
            library->AddAction(name);
        }
    }
    record->SetAfter();
    // When the library already had all the names, no step is recorded, so the user does not meet
    // an undo that does nothing.
    if (!record->ChangesNothing())
    {
        AddToRecordingHistory(record);
    }
    return true;
}

int32_t GetActionLibraryActionIndex(uint64_t object, const char* name)
{
    Handle<ActionLibraryComponent> library = FindLibrary(FindGameObjectByUniqueID(object));
    return library.Valid() ? library->GetActionIndexByName(name) : -1;
}

// Fills in the caller's struct and returns the same one. The array belongs to this function and is
// rebuilt by each call, for whichever object, so copy what is needed before calling again.
ActionLibraryNames& GetActionLibraryActionNames(ActionLibraryNames& names, uint64_t object)
{
    static std::vector<const char*>* kept = new std::vector<const char*>();
    kept->clear();
    Handle<ActionLibraryComponent> library = FindLibrary(FindGameObjectByUniqueID(object));
    if (library.Valid())
    {
        for (const Handle<StringObject>& name : library->GetNames())
        {
            // A missing name is kept as an empty text and not skipped, so that positions match the
            // library's own list: with the second of three names missing, the third still stands
            // at index 2.
            kept->push_back(name.Valid() ? name->CString() : "");
        }
    }
    names.count = static_cast<int32_t>(kept->size());
    // With no names, the pointer is null and the count 0.
    names.names = kept->empty() ? nullptr : kept->data();
    return names;
}
} // namespace Tvr
