// Editing action sequences and dialog flows through the editor interface, on the editor's own instance:
// the orders and titles of each change, references following the owner, and undo and redo giving back
// the saved scene.
#include "editor/engine_ext/Editor.h"
#include "editor/engine_ext/PaletteRegistries.h"
#include "editor/interface/InterfaceInternal.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/TextAsset.h"
#include "engine/components/ActionLibraryComponent.h"
#include "engine/components/DialogFlowComponent.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/Action.h"
#include "engine/sequence/ActionSequence.h"
#include "tests/editor/InterfaceEditFixture.h"

#include <cstring>
#include <vector>

namespace Tvr::Test
{
namespace
{
// Action kinds are named by the packed identifier that the interface takes and returns. The
// display names these kinds answer with, such as "Wait" for kWait, are written out as literals in
// the tests, so renaming a kind breaks the undo title and order checks rather than these
// constants.
constexpr uint32_t kWait = MakeTypeID("ATWT");
constexpr uint32_t kQuit = MakeTypeID("QUIT");
constexpr uint32_t kNotes = MakeTypeID("NTSA");
constexpr uint32_t kBreak = MakeTypeID("DBBK");
constexpr uint32_t kTrigger = MakeTypeID("SDTG");
constexpr uint32_t kSetVariable = MakeTypeID("ATSV");
constexpr uint32_t kAnimate = MakeTypeID("ANAC");
} // namespace

// The tests reach a sequence by two routes: by its unique identifier through the interface
// functions, and by handle to look at the result directly. A field edit is a round trip: take an
// ActionList, change a value, set its modified flag, then give the list back to
// SetActionSequenceInfo. The helpers wrap the parts of that trip, while Saved, Steps, UndoTitle
// and ExpectUndoRedo watch the history.
class InterfaceActionsTest : public InterfaceEditTest
{
protected:
    // A game object with an action library holding one empty sequence; answers the sequence.
    Handle<ActionSequence> SequenceOn(const Handle<GameObject>& object, const char* name = "Main")
    {
        // An existing library is reused, so SequenceOn(hero) and then SequenceOn(hero, "Other")
        // give two sequences with one owner. The move tests need that to tell a move inside one
        // owner from a move to another.
        Handle<ActionLibraryComponent> library = object->GetComponent<ActionLibraryComponent>();
        if (!library.Valid())
        {
            library = object->AddComponent<ActionLibraryComponent>();
        }
        library->AddAction(name);
        return library->GetAction(name);
    }
    // The handle must be valid, since it is dereferenced without a test. This is the identifier
    // the interface functions take, not the persistent one that TargetOf answers.
    static uint64_t Id(const HandleBase& object) { return object.Get()->GetUniqueID(); }
    static std::vector<std::string> Names(const Handle<ActionSequence>& sequence)
    {
        // Taken in record order, so comparing the result with a list checks the order and the
        // number of actions together.
        std::vector<std::string> names;
        for (const ActionSequence::ActionRecord& record : sequence->GetRecords())
        {
            names.push_back(record.action->GetDisplayName());
        }
        return names;
    }
    // The field with that identifier in the action's list entry.
    static FieldInstance* Field(ActionList* list, int32_t action, int32_t id)
    {
        // The description and the field array run in parallel: fieldCount from the description is
        // the only bound for list->fields[action]. The action index must lie inside the list.
        const StructDescription* description = list->descriptions[action]->description;
        for (int32_t i = 0; i < description->fieldCount; ++i)
        {
            if (list->fields[action][i].id == id)
            {
                // Points into the list itself, so a write through the result is part of what
                // SetActionSequenceInfo later receives.
                return &list->fields[action][i];
            }
        }
        return nullptr;
    }
    // A Send Trigger action aimed at the target object, appended to the sequence.
    void AddTriggerAimedAt(const Handle<ActionSequence>& sequence, const Handle<GameObject>& target)
    {
        // The list that comes back already holds the new action, and appending puts it last, hence
        // count - 1.
        ActionList* list = AddActionToSequence(kTrigger, Id(sequence));
        const int32_t last = list->count - 1;
        FieldInstance* field = Field(list, last, MakeTypeID("SETO"));
        // A failed ASSERT leaves only this helper; the calling test runs on, with the action added
        // but not aimed.
        ASSERT_NE(nullptr, field);
        // The field stores the identifier as a signed number, so it is cast here and cast back in
        // TargetOf.
        field->value.objectID = static_cast<int64_t>(target->GetUniqueID());
        field->modified = true;
        SetActionSequenceInfo(list, Id(sequence));
    }
    // The persistent identifier the action's target reference holds.
    uint64_t TargetOf(const Handle<ActionSequence>& sequence, int32_t action)
    {
        // Reads a fresh list from the sequence, so it sees what was really stored. The action must
        // be of a kind that has this field. The stored unique identifier is resolved to a live
        // object first, and 0 means that no such object was found.
        FieldInstance* field = Field(sequence->GetInfo(), action, MakeTypeID("SETO"));
        Handle<GameObject> target = FindGameObjectByUniqueID(static_cast<uint64_t>(field->value.objectID));
        return target.Valid() ? target->GetPersistentIdentifier() : 0;
    }
};

TEST_F(InterfaceActionsTest, InsertingAndMovingKeepTheOrdersAndTitles)
{
    Handle<ActionSequence> sequence = SequenceOn(AddObject("Hero"));
    const uint64_t id = Id(sequence);
    for (uint32_t type : {kWait, kQuit, kBreak})
    {
        ASSERT_NE(nullptr, AddActionToSequence(type, id));
    }
    // The snapshot has to be taken right before the change under test, because ExpectUndoRedo
    // measures the undone scene against it.
    std::string before = Saved();
    ActionList* list = InsertActionIntoSequence(kNotes, id, 0);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(4, list->count);
    // Index 0 pushes the three earlier actions, Wait, Quit and Debug Break, one place down.
    EXPECT_EQ((std::vector<std::string>{"Notes", "Wait", "Quit", "Debug Break"}), Names(sequence));
    EXPECT_EQ("Add Notes Action", UndoTitle());
    ExpectUndoRedo(before, "insert at 0");

    // At the count or negative: appended. A kind whose name ends in Action keeps it in the title.
    InsertActionIntoSequence(kWait, id, 4);
    // The list holds five actions by now, so -1 puts this one at index 5.
    InsertActionIntoSequence(kSetVariable, id, -1);
    EXPECT_EQ((std::vector<std::string>{"Notes", "Wait", "Quit", "Debug Break", "Wait", "Set Variable Action"}),
              Names(sequence));
    // The title is "Add ", the display name and " Action", with no check for a name that already
    // ends in that word.
    EXPECT_EQ("Add Set Variable Action Action", UndoTitle());
    // The last action goes first: removing 5 leaves index 4 where it was, and the two deletions
    // bring back the four actions the move table starts from.
    DeleteAction(5, id);
    EXPECT_EQ("Remove Set Variable Action Action", UndoTitle());
    DeleteAction(4, id);

    // A B C D = Notes Wait Quit Debug Break.
    const struct
    {
        int32_t from;
        // The index the action has after the move, counted once it has been taken out. For 0 to 2,
        // removing Notes leaves Wait, Quit, Debug Break, and inserting at 2 gives Wait, Quit,
        // Notes, Debug Break. The count itself, 4, is accepted and ends up the same as 3.
        int32_t to;
        std::vector<std::string> order;
        const char* title;
    } moves[] = {
        {0, 1, {"Wait", "Notes", "Quit", "Debug Break"}, "Move Notes Action"},
        {0, 2, {"Wait", "Quit", "Notes", "Debug Break"}, "Move Notes Action"},
        {0, 3, {"Wait", "Quit", "Debug Break", "Notes"}, "Move Notes Action"},
        {0, 4, {"Wait", "Quit", "Debug Break", "Notes"}, "Move Notes Action"},
        {3, 0, {"Debug Break", "Notes", "Wait", "Quit"}, "Move Debug Break Action"},
    };
    // Holds for every row of the table, since each pass undoes its own move before the next one
    // starts.
    before = Saved();
    const std::vector<std::string> start = Names(sequence);
    for (const auto& move : moves)
    {
        EXPECT_NE(nullptr, MoveAction(move.from, move.to, id)) << move.from << " to " << move.to;
        EXPECT_EQ(move.order, Names(sequence)) << move.from << " to " << move.to;
        EXPECT_EQ(move.title, UndoTitle());
        ExpectUndoRedo(before, "move");
        // ExpectUndoRedo leaves the move redone, so one more undo is needed to bring back the
        // starting order for the next row.
        mUndo->Undo();
        EXPECT_EQ(start, Names(sequence));
    }

    // Refused moves change nothing and record nothing.
    const int32_t steps = Steps();
    // With four actions: a move onto itself, a negative source, a negative target, a source equal
    // to the count, and a target one past the count. A target of 4 is not in this list because the
    // table above shows it accepted.
    for (const auto& bad : {std::pair{1, 1}, std::pair{-1, 0}, std::pair{0, -1}, std::pair{4, 0}, std::pair{0, 5}})
    {
        EXPECT_EQ(nullptr, MoveAction(bad.first, bad.second, id)) << bad.first << " to " << bad.second;
    }
    EXPECT_EQ(start, Names(sequence));
    EXPECT_EQ(steps, Steps());
}

TEST_F(InterfaceActionsTest, BadSequencesIndexesAndKindsAreRefused)
{
    Handle<GameObject> hero = AddObject("Hero");
    Handle<ActionSequence> sequence = SequenceOn(hero);
    const uint64_t id = Id(sequence);
    AddActionToSequence(kWait, id);
    // Fills the clipboard, so that the pastes below are turned down for their sequence or index
    // and not merely because there is nothing to paste.
    CopyAction(0, id, Id(hero));
    const int32_t steps = Steps();
    const std::string before = Saved();

    // Not a sequence: nothing, a game object, a component, a dead identifier.
    for (uint64_t other : {uint64_t{0}, Id(hero), Id(hero->GetComponentList()[0]), kNoObjectIdentifier})
    {
        EXPECT_FALSE(IsActionSequence(other));
        EXPECT_EQ(nullptr, AddActionToSequence(kQuit, other));
        EXPECT_EQ(nullptr, DeleteAction(0, other));
        EXPECT_EQ(nullptr, GetActionSequenceInfo(other));
        // The wrong identifier is tried as the source here and as the target in the next call,
        // each time with the good sequence on the other side.
        EXPECT_EQ(nullptr, MoveActionToSequence(other, 0, 0, id, 0, 0));
        EXPECT_EQ(nullptr, MoveActionToSequence(id, 0, 0, other, 0, 0));
        PasteAction(0, other, 0);
    }
    EXPECT_TRUE(IsActionSequence(id));
    // Unregistered kinds, and kinds that are no action.
    for (uint32_t type : {uint32_t{0}, static_cast<uint32_t>(MakeTypeID("ZZZZ")), DialogFlowComponent::kTypeIdentifier})
    {
        EXPECT_EQ(nullptr, InsertActionIntoSequence(type, id, 0));
        EXPECT_EQ(nullptr, GetActionTypeName(type));
        // An unknown kind answers 1, the same as a registered one such as Notes, so this value
        // cannot tell whether a kind exists. The null type name can.
        EXPECT_EQ(1, GetActionBlockingMode(type));
    }
    // Indexes outside the list.
    for (int32_t index : {-1, 1, 1000})
    {
        // The sequence holds one action, so -1 and 1 are the nearest indexes on either side of the
        // only valid one.
        EXPECT_EQ(nullptr, DeleteAction(index, id));
        DuplicateAction(index, id);
        EXPECT_EQ(nullptr, GetActionSummary(index, id));
        EXPECT_EQ(0u, GetActionObjectId(index, id));
        // SequenceOn works on the library directly and adds no undo step, which is why the step
        // count checked below still holds although sequences are created on the way.
        EXPECT_EQ(nullptr, MoveActionToSequence(id, index, 0, Id(SequenceOn(hero, "Other")), 0, 0));
    }
    // Pasting takes 0 up to the count, here 1. Unlike InsertActionIntoSequence, it does not read a
    // negative index as "append".
    PasteAction(-1, id, 0);
    PasteAction(2, id, 0);
    // The new target sequence is empty, so only index 0 would do; 1 is past its end.
    EXPECT_EQ(nullptr, MoveActionToSequence(id, 0, 0, Id(SequenceOn(hero, "Third")), 1, 0));
    // The same sequence on both sides is refused here; reordering inside one sequence goes through
    // MoveAction.
    EXPECT_EQ(nullptr, MoveActionToSequence(id, 0, 0, id, 0, 0));
    // Covers all the refused calls since the step count was taken: none of them may leave a step
    // behind.
    EXPECT_EQ(steps, Steps());
    EXPECT_EQ(1, sequence->GetActionCount());
    EXPECT_EQ(Id(sequence->GetAction(0)), GetActionObjectId(0, id));
    EXPECT_NE(nullptr, GetActionSummary(0, id));

    // A list of another sequence is not written into this one.
    Handle<ActionSequence> other = SequenceOn(hero, "Fourth");
    AddActionToSequence(kTrigger, Id(other));
    ActionList* foreign = other->GetInfo();
    // Marks a field as edited, so the list does carry a change and its refusal must come from
    // belonging to another sequence.
    foreign->fields[0][0].modified = true;
    SetActionSequenceInfo(foreign, id);
    SetActionSequenceInfo(nullptr, id);
    // The one extra step is the trigger added to the other sequence; neither the foreign list nor
    // the null one adds any.
    EXPECT_EQ(steps + 1, Steps());
}

TEST_F(InterfaceActionsTest, DeleteAndDuplicate)
{
    Handle<ActionSequence> sequence = SequenceOn(AddObject("Hero"));
    const uint64_t id = Id(sequence);
    for (uint32_t type : {kWait, kQuit, kNotes})
    {
        AddActionToSequence(type, id);
    }
    std::string before = Saved();
    // Kept to compare object identity afterwards, since the copy and its source share a display
    // name and could not be told apart by it.
    const Handle<Action> notes = sequence->GetAction(2);
    DuplicateAction(2, id);
    EXPECT_EQ("Duplicate Notes Action", UndoTitle());
    ASSERT_EQ(4, sequence->GetActionCount());
    // The copy comes first; the action it was made from moves on.
    EXPECT_NE(notes.Get(), sequence->GetAction(2).Get());
    EXPECT_EQ(notes.Get(), sequence->GetAction(3).Get());
    ExpectUndoRedo(before, "duplicate");

    before = Saved();
    ActionList* list = DeleteAction(0, id);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(3, list->count);
    EXPECT_EQ("Remove Wait Action", UndoTitle());
    ExpectUndoRedo(before, "delete");
}

TEST_F(InterfaceActionsTest, MovingToAnotherSequenceFollowsTheOwner)
{
    Handle<GameObject> hero = AddObject("Hero");
    Handle<GameObject> door = AddObject("Door");
    // The later checks tell old owner from new by this identifier alone, so equal values would let
    // a reference that was never rewritten pass.
    ASSERT_NE(hero->GetPersistentIdentifier(), door->GetPersistentIdentifier());
    Handle<ActionSequence> heroMain = SequenceOn(hero);
    Handle<ActionSequence> heroOther = SequenceOn(hero, "Other");
    Handle<ActionSequence> doorMain = SequenceOn(door);
    // The trigger aims at the object that owns its sequence. That is the kind of reference that
    // has to be rewritten when the action changes owner.
    AddTriggerAimedAt(heroMain, hero);
    AddActionToSequence(kWait, Id(heroMain));
    AddActionToSequence(kQuit, Id(heroOther));

    // One owner: the very action object moves.
    std::string before = Saved();
    const Handle<Action> trigger = heroMain->GetAction(0);
    // The arguments are source sequence, index and owner, then the same three for the target. The
    // list returned is the source's: it had two actions and now has one, while the target has
    // grown to two.
    ActionList* list = MoveActionToSequence(Id(heroMain), 0, Id(hero), Id(heroOther), 0, Id(hero));
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(1, list->count);
    EXPECT_EQ(trigger.Get(), heroOther->GetAction(0).Get());
    EXPECT_EQ("Move Send Trigger Action", UndoTitle());
    ExpectUndoRedo(before, "same owner");
    // Puts the trigger back at index 0 of its first sequence, where the next move expects it.
    mUndo->Undo();
    ASSERT_EQ(trigger.Get(), heroMain->GetAction(0).Get());

    // Another owner: a copy whose reference to the old owner names the new one; the source loses it.
    before = Saved();
    MoveActionToSequence(Id(heroMain), 0, Id(hero), Id(doorMain), 0, Id(door));
    ASSERT_EQ(1, doorMain->GetActionCount());
    EXPECT_NE(trigger.Get(), doorMain->GetAction(0).Get());
    EXPECT_EQ(door->GetPersistentIdentifier(), TargetOf(doorMain, 0));
    EXPECT_EQ((std::vector<std::string>{"Wait"}), Names(heroMain));
    ExpectUndoRedo(before, "other owner");
    // Undo gives the source its own action back, still aimed at its owner, and takes the copy away.
    mUndo->Undo();
    EXPECT_EQ(trigger.Get(), heroMain->GetAction(0).Get());
    EXPECT_EQ(hero->GetPersistentIdentifier(), TargetOf(heroMain, 0));
    EXPECT_EQ(0, doorMain->GetActionCount());

    // From the catalogue (no owner): the target gets a new action and the catalogue keeps its own.
    const uint64_t catalogue = GetActionCatalogueSequenceId();
    // To the interface the catalogue is a sequence like any other, so it can be named as the
    // source of a move.
    ASSERT_TRUE(IsActionSequence(catalogue));
    const int32_t kinds = GetActionCatalogueInfo()->count;
    const uint64_t first = GetActionObjectId(0, catalogue);
    before = Saved();
    // A source owner of 0 makes this a copy, so nothing is taken out of the catalogue.
    MoveActionToSequence(catalogue, 0, 0, Id(doorMain), 0, Id(door));
    ASSERT_EQ(1, doorMain->GetActionCount());
    EXPECT_NE(first, Id(doorMain->GetAction(0)));
    EXPECT_EQ(kinds, GetActionCatalogueInfo()->count);
    EXPECT_EQ(first, GetActionObjectId(0, catalogue));
    ExpectUndoRedo(before, "from the catalogue");
    mUndo->Undo();
    EXPECT_EQ(kinds, GetActionCatalogueInfo()->count);
}

TEST_F(InterfaceActionsTest, CopiedActionsArePastedWithTheirReferencesRemapped)
{
    Handle<GameObject> hero = AddObject("Hero");
    Handle<GameObject> door = AddObject("Door");
    Handle<ActionSequence> heroMain = SequenceOn(hero);
    Handle<ActionSequence> doorMain = SequenceOn(door);
    AddTriggerAimedAt(heroMain, hero);
    EXPECT_FALSE(HasCopiedAction());
    // With an empty clipboard a paste does nothing, even though the target and the index are
    // valid.
    PasteAction(0, Id(doorMain), Id(door));
    EXPECT_EQ(0, doorMain->GetActionCount());

    // The owner is handed over together with the action. The paste needs both owners to know which
    // references to rewrite and to what.
    CopyAction(0, Id(heroMain), Id(hero));
    EXPECT_TRUE(HasCopiedAction());
    const std::string before = Saved();
    PasteAction(0, Id(doorMain), Id(door));
    EXPECT_EQ("Paste Send Trigger Action", UndoTitle());
    ASSERT_EQ(1, doorMain->GetActionCount());
    EXPECT_EQ(door->GetPersistentIdentifier(), TargetOf(doorMain, 0));
    ExpectUndoRedo(before, "paste");

    // The clipboard stays filled; pasted back into its own owner nothing is rewritten.
    PasteAction(1, Id(heroMain), Id(hero));
    // Index 1 equalled the count, so the paste was an append and the source stays at 0.
    ASSERT_EQ(2, heroMain->GetActionCount());
    EXPECT_EQ(hero->GetPersistentIdentifier(), TargetOf(heroMain, 1));
    EXPECT_NE(heroMain->GetAction(0).Get(), heroMain->GetAction(1).Get());

    // The component and action clipboards exclude each other; the object clipboard is apart from both.
    CopyGameObject(Id(door));
    // Empties the action clipboard, so the paste below finds nothing and the door's sequence keeps
    // its single action.
    CopyComponent(Id(hero), 0);
    EXPECT_TRUE(HasCopiedComponent());
    EXPECT_FALSE(HasCopiedAction());
    PasteAction(0, Id(doorMain), Id(door));
    EXPECT_EQ(1, doorMain->GetActionCount());
    CopyAction(0, Id(heroMain), Id(hero));
    EXPECT_TRUE(HasCopiedAction());
    EXPECT_FALSE(HasCopiedComponent());
    // The door was copied before the component and the action, and neither of those copies
    // displaced it.
    EXPECT_TRUE(mRoot->GetEditor()->HasCopiedObjects());
}

TEST_F(InterfaceActionsTest, FieldEditsAreOneStepPerActionAndEnablingIsNone)
{
    Handle<GameObject> hero = AddObject("Hero");
    Handle<ActionSequence> sequence = SequenceOn(hero);
    const uint64_t id = Id(sequence);
    AddActionToSequence(kWait, id);
    AddActionToSequence(kTrigger, id);
    const int32_t steps = Steps();

    // One field of the wait: "Change " and its name.
    std::string before = Saved();
    ActionList* list = GetActionSequenceInfo(id);
    const StructDescription* wait = list->descriptions[0]->description;
    // Guards the direct use of fields[0] below.
    ASSERT_GT(wait->fieldCount, 0);
    list->fields[0][0].value.number = 2.5f;
    list->fields[0][0].modified = true;
    SetActionSequenceInfo(list, id);
    EXPECT_EQ(steps + 1, Steps());
    // The title uses the field's label; a field without one would leave just "Change ".
    EXPECT_EQ(std::string("Change ") + (wait->fields[0].label != nullptr ? wait->fields[0].label : ""), UndoTitle());
    EXPECT_FLOAT_EQ(2.5f, GetActionSequenceInfo(id)->fields[0][0].value.number);
    // A list fetched after the edit starts with its flags clear, so handing it back untouched does
    // not apply the same change again.
    EXPECT_FALSE(GetActionSequenceInfo(id)->fields[0][0].modified);
    ExpectUndoRedo(before, "one field");

    // Two fields of one action: "Change Object".
    before = Saved();
    list = GetActionSequenceInfo(id);
    FieldInstance* send = Field(list, 1, MakeTypeID("VALS"));
    FieldInstance* aim = Field(list, 1, MakeTypeID("SETO"));
    ASSERT_TRUE(send != nullptr && aim != nullptr);
    // Flipping the current value makes sure it differs, whatever the default is.
    send->value.boolean = !send->value.boolean;
    send->modified = true;
    aim->value.objectID = static_cast<int64_t>(hero->GetUniqueID());
    aim->modified = true;
    SetActionSequenceInfo(list, id);
    EXPECT_EQ(steps + 2, Steps());
    EXPECT_EQ("Change Object", UndoTitle());
    ExpectUndoRedo(before, "two fields");

    // The enabled flag alone: taken, no step.
    list = GetActionSequenceInfo(id);
    // No modified flag is set here: the enabled state is taken from the list without one.
    list->states[1].enabled = 0;
    SetActionSequenceInfo(list, id);
    EXPECT_EQ(steps + 2, Steps());
    EXPECT_EQ(0, sequence->GetRecords()[1].enabled);
}

TEST_F(InterfaceActionsTest, KindsSortByteWiseAndDescribeThemselves)
{
    ActionTypeList kinds;
    GetActionTypeList(kinds);
    // The number of registered action kinds. Registering or removing a kind means changing it here
    // and in the last test, which counts the catalogue.
    ASSERT_EQ(59, kinds.count);
    int32_t change = -1;
    int32_t quit = -1;
    int32_t wait = -1;
    for (int32_t i = 0; i < kinds.count; ++i)
    {
        if (i > 0)
        {
            // Strictly less, so two kinds with the same name would fail as well as two in the
            // wrong order.
            EXPECT_LT(std::strcmp(kinds.names[i - 1], kinds.names[i]), 0) << kinds.names[i];
        }
        const std::string name = kinds.names[i];
        change = name == "Change Scene" ? i : change;
        quit = name == "Quit" ? i : quit;
        wait = name == "Wait" ? i : wait;
    }
    // The chain also proves that all three were found: they start at -1, and with change at 0 or
    // more the other two must be higher still.
    EXPECT_TRUE(change >= 0 && change < quit && quit < wait);
    EXPECT_EQ(kWait, kinds.typeIdentifiers[wait]);
    // Upper case before lower case: "Wait" before "Wait for Animation".
    EXPECT_STREQ("Wait for Animation", kinds.names[wait + 1]);

    EXPECT_EQ(0, GetActionBlockingMode(kWait));
    EXPECT_EQ(1, GetActionBlockingMode(kNotes));
    EXPECT_EQ(2, GetActionBlockingMode(kAnimate));
    ASSERT_NE(nullptr, GetActionTypeName(kWait));
    EXPECT_STREQ("Wait", GetActionTypeName(kWait)->name);

    // The catalogue: one action of each kind in that order, the same sequence each time.
    const uint64_t catalogue = GetActionCatalogueSequenceId();
    EXPECT_EQ(catalogue, GetActionCatalogueSequenceId());
    ActionList* list = GetActionCatalogueInfo();
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(kinds.count, list->count);
    for (int32_t i = 0; i < list->count; ++i)
    {
        EXPECT_EQ(static_cast<int32_t>(kinds.typeIdentifiers[i]), list->descriptions[i]->description->typeIdentifier);
    }
    // Both are the editor's: the palette's registry and the stage tool's catalogue.
    EXPECT_EQ(GetSortedActionNameRegistry().names, kinds.names);
    EXPECT_EQ(catalogue, mRoot->GetEditor()->GetActionCatalogue()->GetUniqueID());
}
} // namespace Tvr::Test

/* Dialog flow and action libraries */

namespace Tvr::Test
{
TEST_F(InterfaceActionsTest, DialogBlocksAreReadAndTheirActionsAdded)
{
    Handle<GameObject> speaker = AddObject("Speaker");
    Handle<GameObject> actions = AddObject("Actions");
    speaker->AddComponent<ActionLibraryComponent>();
    Handle<DialogFlowComponent> dialog = speaker->AddComponent<DialogFlowComponent>();
    const uint64_t id = speaker->GetUniqueID();
    // The dialog was added after the library, which makes it component 1 of the speaker.
    const int32_t at = 1;
    Handle<TextAsset> script = mRoot->GetAssetDatabase()->CreateAsset<TextAsset>("dialog.txt");
    const std::string text =
        ":: start\n[Intro]\nHello.\n[gold = 5]\n[gold \xE2\x89\xA0 3 -> way]\n[[Ask the way|way]]\n"
        ":: way\n[intro]\nDown the hill.\n:: leave\nBye.";
    // The size is passed along, so the decoder gets the text without its closing zero.
    script->DecodeRawData(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
    dialog->SetDialogText(script);
    // A label followed by an action line makes a block of its own.
    ASSERT_EQ(5, GetDialogBlockCount(id, at));
    // The five blocks are 0 "start" with no action, 1 action "Intro", 2 "way", 3 action "intro"
    // and 4 "leave". The text has three labels, and the two action lines each open a further
    // block.
    EXPECT_STREQ("start", GetDialogBlockLabel(id, at, 0));
    EXPECT_EQ(nullptr, GetDialogBlockActionName(id, at, 0));
    EXPECT_STREQ("Intro", GetDialogBlockActionName(id, at, 1));
    EXPECT_STREQ("intro", GetDialogBlockActionName(id, at, 3));
    EXPECT_EQ(2, FindDialogBlockByLabel(id, at, "way"));
    EXPECT_EQ(-1, FindDialogBlockByLabel(id, at, "nowhere"));
    EXPECT_EQ(-1, FindDialogBlockByLabel(id, at, nullptr));
    // The three bracketed lines after "Hello." all belong to block 1 and are sorted by form into
    // one option, one assignment and one automatic link.
    ASSERT_EQ(1, GetDialogBranchOptionCount(id, at, 1));
    EXPECT_STREQ("way", GetDialogBranchOptionTarget(id, at, 1, 0));
    EXPECT_STREQ("Ask the way", GetDialogBranchOptionText(id, at, 1, 0));
    ASSERT_EQ(1, GetDialogVariableAssignmentCount(id, at, 1));
    EXPECT_STREQ("gold", GetDialogVariableAssignmentVariable(id, at, 1, 0));
    // Values stay text as written in the script, so "5" is compared as a string.
    EXPECT_STREQ("5", GetDialogVariableAssignmentValue(id, at, 1, 0));
    ASSERT_EQ(1, GetDialogAutoLinkCount(id, at, 1));
    EXPECT_STREQ("way", GetDialogAutoLinkTarget(id, at, 1, 0));
    EXPECT_NE(nullptr, GetDialogAutoLinkLeftExpression(id, at, 1, 0));
    EXPECT_NE(nullptr, GetDialogAutoLinkRightExpression(id, at, 1, 0));
    EXPECT_STREQ("\xE2\x89\xA0", GetDialogAutoLinkComparison(id, at, 1, 0));
    // Codes outside the table have no text.
    auto& link = const_cast<DialogFlowComponent::AutoLink&>(dialog->GetBlocks()[1].links[0]);
    for (int32_t code : {6, -1, 100})
    {
        // Written straight into the dialog's own block, so the interface reads the changed code on
        // the next line. The last code stays in place; no later check in this test reads the
        // comparison.
        link.condition.comparison = code;
        EXPECT_EQ(nullptr, GetDialogAutoLinkComparison(id, at, 1, 0)) << code;
    }

    // Another kind at the index, a dead object, blocks and items outside the lists: the "none" results.
    const struct
    {
        uint64_t object;
        int32_t component;
        int32_t block;
        int32_t item;
    } missing[] = {{id, 0, 1, 0},  {id, 2, 1, 0},   {id, -1, 1, 0}, {0, at, 1, 0},
                   {id, at, 5, 0}, {id, at, -1, 0}, {id, at, 1, 1}, {id, at, 1, -1}};
    for (const auto& bad : missing)
    {
        // True when the object and component do name the dialog and only the block or item is
        // wrong. The count and the label search use neither of those, so they must still answer 5
        // and 2.
        const bool pair = bad.object == id && bad.component == at;
        EXPECT_EQ(pair ? 5 : 0, GetDialogBlockCount(bad.object, bad.component));
        EXPECT_EQ(pair ? 2 : -1, FindDialogBlockByLabel(bad.object, bad.component, "way"));
        EXPECT_EQ(nullptr, GetDialogBranchOptionText(bad.object, bad.component, bad.block, bad.item));
        EXPECT_EQ(nullptr, GetDialogAutoLinkTarget(bad.object, bad.component, bad.block, bad.item));
        EXPECT_EQ(nullptr, GetDialogVariableAssignmentValue(bad.object, bad.component, bad.block, bad.item));
        // Leaves out the rows where only the item is wrong. Their block 1 exists, so writing
        // "Changed" would replace the "Hello." that is checked after the loop.
        if (bad.item == 0 && (bad.block < 0 || bad.block > 4 || !pair))
        {
            SetDialogBlockText("Changed", bad.object, bad.component, bad.block);
            EXPECT_EQ(nullptr, GetDialogBlockText(bad.object, bad.component, bad.block));
            EXPECT_EQ(0, GetDialogBranchOptionCount(bad.object, bad.component, bad.block));
        }
    }
    EXPECT_STREQ("Hello.", GetDialogBlockText(id, at, 1));

    // The library: unset, then on an object without one, then found.
    EXPECT_FALSE(AddMissingDialogActions(id, at));
    dialog->GetActionLibraries().push_back(
        GameObjectReference::CreateMonitoredReference(speaker->GetPersistentIdentifier(), mRoot->GetPool()));
    // The reference now names the Actions object, which has no library yet. The call below still
    // fails although the speaker carries one, so the referenced object counts and not the dialog's
    // owner.
    dialog->GetActionLibraries().front()->SetValue(actions->GetPersistentIdentifier());
    EXPECT_FALSE(AddMissingDialogActions(id, at));
    Handle<ActionLibraryComponent> library = actions->AddComponent<ActionLibraryComponent>();
    const int32_t steps = Steps();
    EXPECT_TRUE(AddMissingDialogActions(id, at));
    // Intro and intro are one action, named as the first block writes it; the unnamed block adds none.
    ASSERT_EQ(1, library->GetActionCount());
    EXPECT_STREQ("Intro", library->GetNames()[0]->CString());
    // One step, which takes the action away again; with nothing missing, none.
    EXPECT_EQ(steps + 1, Steps());
    mUndo->Undo();
    EXPECT_EQ(0, library->GetActionCount());
    mUndo->Redo();
    EXPECT_EQ(1, library->GetActionCount());
    // True again although nothing was added: the result says that the library was found and the
    // blocks were looked at, not that it changed.
    EXPECT_TRUE(AddMissingDialogActions(id, at));
    EXPECT_EQ(1, library->GetActionCount());
    EXPECT_EQ(steps + 1, Steps());
    // The lookup ignores case, in line with "Intro" and "intro" counting as one action above.
    EXPECT_EQ(0, GetActionLibraryActionIndex(actions->GetUniqueID(), "INTRO"));
    EXPECT_EQ(-1, GetActionLibraryActionIndex(actions->GetUniqueID(), nullptr));
    EXPECT_EQ(-1, GetActionLibraryActionIndex(0, "Intro"));
    ActionLibraryNames names;
    GetActionLibraryActionNames(names, actions->GetUniqueID());
    ASSERT_EQ(1, names.count);
    EXPECT_STREQ("Intro", names.names[0]);
    // Passes the struct that the last call filled, so an unknown object has to reset it to zero
    // and null rather than leave the old names.
    GetActionLibraryActionNames(names, id + 1000);
    EXPECT_EQ(0, names.count);
    EXPECT_EQ(nullptr, names.names);

    // Changing a block; a dialog without blocks finds no actions to add.
    SetDialogBlockText("Hi there.", id, at, 1);
    SetDialogBlockActionName("Wave", id, at, 1);
    EXPECT_STREQ("Hi there.", GetDialogBlockText(id, at, 1));
    EXPECT_STREQ("Wave", GetDialogBlockActionName(id, at, 1));
    EXPECT_TRUE(dialog->IsEdited());
    Handle<DialogFlowComponent> empty = actions->AddComponent<DialogFlowComponent>();
    empty->GetActionLibraries().push_back(
        GameObjectReference::CreateMonitoredReference(actions->GetPersistentIdentifier(), mRoot->GetPool()));
    // The library reference is set and the object has a library, so the missing blocks are the
    // only reason left for false. The dialog is again component 1, after the library.
    EXPECT_FALSE(AddMissingDialogActions(actions->GetUniqueID(), 1));
}
} // namespace Tvr::Test

namespace Tvr::Test
{
// While a game plays inside the editor its instance is current: it has no action clipboard, list changes
// made through it record nothing, and field edits still record in the editor's history.
TEST_F(InterfaceActionsTest, APlayingGameHasNoClipboardAndFieldEditsRecordInTheEditor)
{
    Handle<GameObject> hero = AddObject("Hero");
    Handle<ActionSequence> sequence = SequenceOn(hero);
    const uint64_t id = Id(sequence);
    AddActionToSequence(kWait, id);
    // Filled while the editor is current, so that the empty answer below can only come from the
    // switch to the player.
    CopyAction(0, id, Id(hero));
    const uint64_t catalogue = GetActionCatalogueSequenceId();
    const int32_t steps = Steps();

    Handle<AppRoot> player = GetEditorPlayerRoot(true, 0);
    ASSERT_TRUE(player.Valid());
    // Makes the player the current instance until the matching PopCurrentPool. Only EXPECT checks
    // stand between the two: an ASSERT would leave the test early with the player's pool still
    // current.
    PushCurrentPool(player->GetPool());
    EXPECT_FALSE(HasCopiedAction());
    PasteAction(0, id, Id(hero));
    DuplicateAction(0, id);
    EXPECT_EQ(1, sequence->GetActionCount());
    EXPECT_EQ(catalogue, GetActionCatalogueSequenceId());
    AddActionToSequence(kQuit, id);
    EXPECT_EQ(2, sequence->GetActionCount());
    // The Quit action went into the list but not into the history, so no undo will take it out
    // again.
    EXPECT_EQ(steps, Steps());
    ActionList* list = GetActionSequenceInfo(id);
    list->fields[0][0].value.number = 4.0f;
    list->fields[0][0].modified = true;
    SetActionSequenceInfo(list, id);
    PopCurrentPool();
    // The handle is let go before the instance behind it is deleted.
    player = Handle<AppRoot>();
    AppRoot::DeleteInstance(GetPlayerPool(0));

    // The single new step is the field edit.
    EXPECT_EQ(steps + 1, Steps());
    // Position 0 means that the title begins with "Change ", whatever field name follows.
    EXPECT_EQ(0u, UndoTitle().find("Change "));
    EXPECT_TRUE(HasCopiedAction());
    EXPECT_FLOAT_EQ(4.0f, sequence->GetInfo()->fields[0][0].value.number);
    // Undoes just the field edit, the only step recorded during play.
    mUndo->Undo();
    EXPECT_NE(4.0f, sequence->GetInfo()->fields[0][0].value.number);

    // Dragged from the catalogue without a target owner: still a copy.
    MoveActionToSequence(catalogue, 0, 0, id, 0, 0);
    // Wait, the Quit added during play, and the copy from the catalogue.
    EXPECT_EQ(3, sequence->GetActionCount());
    EXPECT_EQ(59, GetActionCatalogueInfo()->count);
}
} // namespace Tvr::Test
