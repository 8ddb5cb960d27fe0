/*
 * Checks the engine's table of action kinds against a second one written by hand, and sends every
 * kind through its archive form and back. The rows of kExpected drive most of the loops: the four
 * letters of a row become a type identifier, TypeMap creates the action from it, and WriteSample
 * gives it telling values and serializes it. Round trips are judged by comparing encoded archives,
 * so order and length of entries count as well as values. A new kind needs a row at the same
 * position as in the engine's table, and a branch in WriteSample or SetMotionSample if its
 * settings are to be tested with other values than its defaults.
 */
#include "engine/actions/ActionKinds.h"
#include "engine/actions/CheckKeyAction.h"
#include "engine/actions/DialogAction.h"
#include "engine/actions/NetworkAction.h"
#include "engine/actions/NotesAction.h"
#include "engine/actions/PaginateTextAction.h"
#include "engine/actions/SetClockAction.h"
#include "engine/actions/SetTextAction.h"
#include "engine/actions/SetTextDatabaseAction.h"
#include "engine/actions/ShowAdAction.h"
#include "engine/actions/WaitAction.h"
#include "engine/actions/WaitForClickAction.h"
#include "engine/actions/WaitForText.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"
#include "engine/core/TypeMap.h"
#include "tests/actions/ActionFixture.h"
#include "tests/actions/MotionActionSamples.h"

#include <gtest/gtest.h>

#include <string>

namespace Tvr::Test
{
namespace
{
// These are compared with the engine's own enumeration by number, so the order of the enumerators
// matters. No and Yes are fixed answers; for the other two the answer must follow the stored wait
// flag.
enum class Answer
{
    No,
    Yes,
    Wait,
    // Used by Show Ad alone. The table test checks it in the same way as Wait.
    Own,
};

struct ExpectedKind
{
    const char* type;
    // Written without its namespace; the table test puts "Tvr::" in front before comparing.
    const char* className;
    const char* uiName;
    int category;
    // Separate from what Blocking answers, and neither can be derived from the other: Move Camera
    // has mode 2 and never blocks, Set Text Database has mode 1 and does, and Change Scene has
    // mode 0 and follows its wait flag.
    int blockingMode;
    Answer blocking;
};

// Every action kind, written out once more by hand: type, class, UI name, category, blocking mode, what
// Blocking answers. The engine's own table must agree with it row for row.
const ExpectedKind kExpected[] = {
    {"NTSA", "NotesAction", "Notes", 0, 1, Answer::No},
    {"ANAC", "AnimateAction", "Animate", 1, 2, Answer::Wait},
    {"STAF", "SetAnimationFrameAction", "Control Animation Action", 1, 1, Answer::No},
    {"NAVA", "CreateNavigationPathAction", "Create Navigation Path", 1, 1, Answer::No},
    {"FPAC", "FollowPathAction", "Follow Path", 1, 2, Answer::Wait},
    {"ATPH", "PhysicsAction", "Physics", 1, 1, Answer::No},
    {"ATPS", "PlaySoundAction", "Play Sound / Music", 2, 2, Answer::Wait},
    {"VOLM", "SetVolumeAction", "Set Volume Action", 2, 1, Answer::No},
    {"ATSM", "StopSoundAction", "Stop Sound / Music", 2, 2, Answer::Wait},
    {"FDSC", "FadeScreenAction", "Fade Screen", 3, 2, Answer::Wait},
    {"ATCM", "CameraAction", "Move Camera", 3, 2, Answer::No},
    {"ATOT", "SetObjectTransformAction", "Position, Rotation, Scale", 3, 1, Answer::No},
    {"ATRI", "ReplaceImageAction", "Replace Image", 3, 2, Answer::Wait},
    {"SLSP", "SelectSnapshotAction", "Select Snapshot Action", 3, 2, Answer::Wait},
    {"ATSL", "SetLayerAction", "Set Layer", 3, 1, Answer::No},
    {"ATST", "SetTextAction", "Set Text", 3, 2, Answer::Wait},
    {"CSSA", "ScreenShakeAction", "Shake Screen", 3, 2, Answer::Wait},
    {"ATNT", "TintAndOpacityAction", "Tint and Opacity", 3, 1, Answer::No},
    {"ATBC", "BlockClicksAction", "Block Clicks", 4, 1, Answer::No},
    {"ATCK", "CheckKeyAction", "Check Key or Button", 4, 0, Answer::Yes},
    {"DIAL", "DialogAction", "Control Dialog", 4, 1, Answer::No},
    {"ACAX", "ControllerAxisAction", "Controller Axis", 4, 0, Answer::No},
    {"ATPG", "PaginateTextAction", "Paginate Text", 4, 2, Answer::Wait},
    {"ATWC", "WaitForClickAction", "Wait for Click", 4, 0, Answer::Yes},
    {"STCO", "SetCurrentObjectAction", "Assign Object", 5, 1, Answer::No},
    {"ATCS", "ChangeSceneAction", "Change Scene", 5, 0, Answer::Wait},
    {"DBBK", "DebugBreakAction", "Debug Break", 5, 0, Answer::Yes},
    {"KILO", "DestroyObjectAction", "Destroy Object", 5, 1, Answer::No},
    {"STEN", "SetEnabledAction", "Enable / Disable Action", 5, 1, Answer::No},
    {"SDTG", "SendTriggerAction", "Send Trigger", 5, 2, Answer::Wait},
    {"CLOK", "SetClockAction", "Set Clock Action", 5, 1, Answer::No},
    {"ATSP", "SetParentAction", "Set Parent", 5, 1, Answer::No},
    {"ATSS", "SpawnSnippetAction", "Spawn Snippet", 5, 0, Answer::Yes},
    {"ATWT", "WaitAction", "Wait", 5, 0, Answer::Yes},
    {"ATWA", "WaitForAnimation", "Wait for Animation", 5, 0, Answer::Yes},
    {"ATWX", "WaitForText", "Wait for Text", 5, 0, Answer::Yes},
    {"ATTR", "WaitForTrigger", "Wait for Trigger", 5, 0, Answer::Yes},
    {"ATWV", "WaitForVariableAction", "Wait for Variable Change", 5, 0, Answer::Yes},
    {"ATCO", "CheckObjectIntersectionAction", "Check If Objects Overlap", 6, 0, Answer::Yes},
    {"ATCT", "CheckTagUnderObjectAction", "Check Tag", 6, 0, Answer::Yes},
    {"ATRC", "RaycastAction", "Raycast", 6, 0, Answer::Yes},
    {"ATSW", "CaseStatementAction", "Case Statement", 7, 0, Answer::Yes},
    {"ATCV", "CheckVariableAction", "Check Variable", 7, 0, Answer::Yes},
    {"ATCC", "CountChildrenAction", "Count Children", 7, 1, Answer::No},
    {"ATML", "ManipulateListAction", "Manipulate List", 7, 1, Answer::No},
    {"ATMV", "ManipulateVariablesAction", "Manipulate Values Action", 7, 1, Answer::No},
    {"ATRP", "RepeatAction", "Repeat", 7, 0, Answer::Yes},
    {"ATRL", "RepeatForEachAction", "Repeat For Each", 7, 0, Answer::Yes},
    {"ATSV", "SetVariableAction", "Set Variable Action", 7, 1, Answer::No},
    {"ATAW", "AdjustWindowAction", "Adjust Window", 8, 1, Answer::No},
    {"NETA", "NetworkAction", "Network", 8, 2, Answer::Wait},
    {"ATOU", "OpenURLAction", "Open URL", 8, 1, Answer::No},
    {"QUIT", "QuitAction", "Quit", 8, 0, Answer::Yes},
    {"SAVE", "SaveGameAction", "Save / Restore Game", 8, 2, Answer::Wait},
    {"ATDB", "SetTextDatabaseAction", "Set Text Database", 8, 1, Answer::Yes},
    {"SVUI", "SetupSaveGameUIAction", "Setup Save Game UI", 8, 1, Answer::No},
    {"ATHM", "SetMouseVisibilityAction", "Show / Hide Cursor", 8, 1, Answer::No},
    {"ATSA", "ShowAdAction", "Show Ad", 8, 2, Answer::Own},
    {"SACH", "SyncAchievementsAction", "Sync Achievements", 8, 1, Answer::No},
};

// Packs the first letter into the highest byte: "ATWT" is 41 54 57 54 in hex and gives 0x41545754.
// The result has to equal MakeTypeID of the same letters, because WriteSample compares the two.
// The string must hold at least four characters, as no length is checked.
constexpr int32_t Type(const char* letters)
{
    return static_cast<int32_t>(static_cast<uint32_t>(letters[0]) << 24 | static_cast<uint32_t>(letters[1]) << 16 |
                                static_cast<uint32_t>(letters[2]) << 8 | static_cast<uint32_t>(letters[3]));
}

// Kinds whose wait flag lives in their own record rather than in a 'WAIT' child of a children entry.
bool FixedWaitRecord(const char* type)
{
    // Going through std::string compares the letters; comparing the two pointers would depend on
    // where the literals are stored.
    return std::string(type) == "ATST" || std::string(type) == "ATPG";
}

class ActionKindsTest : public ActionFixture
{
protected:
    Handle<Archive> NewArchive() { return Handle<Archive>(ObjectTracker::CreateObject<Archive>(mPool)); }

    Handle<Action> Create(int32_t type)
    {
        Object* object = TypeMap::CreateByType(type, mPool);
        // The new object has an owner from the start, and this handle is destroyed only after the
        // returned one has been built. A type that exists but is no Action fails the cast and
        // comes back as an empty handle, which the table test catches with Valid.
        Handle<Object> held(object);
        return Handle<Action>(dynamic_cast<Action*>(object));
    }

    // The kind's entry with values other than its defaults, under the parent.
    void WriteSample(const Handle<Archive>& archive, int parent, int32_t type)
    {
        // At most one branch below applies. The one for SetMotionSample has an empty body because
        // the call in its condition already sets the values and reports whether it knew the kind.
        Handle<Action> action = Create(type);
        if (type == MakeTypeID("ATWT"))
        {
            (HandleCast<Action, WaitAction>)(action)->GetSeconds() = ValueReference(2.5);
        }
        else if (type == MakeTypeID("ATWC"))
        {
            (HandleCast<Action, WaitForClickAction>)(action)->SetBlockClicks(false);
        }
        else if (type == MakeTypeID("CLOK"))
        {
            (HandleCast<Action, SetClockAction>)(action)->SetClock(42);
            (HandleCast<Action, SetClockAction>)(action)->GetTimeScale() = ValueReference(0.25);
        }
        else if (type == MakeTypeID("NTSA"))
        {
            (HandleCast<Action, NotesAction>)(action)->SetNotes("Remember the key");
        }
        else if (type == MakeTypeID("ATST"))
        {
            Handle<SetTextAction> set = HandleCast<Action, SetTextAction>(action);
            // The identifiers in these samples are mere marker numbers. The action is written out
            // and not run here, so no object has to carry them.
            set->GetTarget()->SetValue(0x77);
            set->SetWait(true);
            set->SetKey("intro");
        }
        else if (type == MakeTypeID("ATWX"))
        {
            (HandleCast<Action, WaitForText>)(action)->GetTarget()->SetValue(0x66);
        }
        else if (type == MakeTypeID("ATDB"))
        {
            Handle<SetTextDatabaseAction> database = HandleCast<Action, SetTextDatabaseAction>(action);
            database->SetDatabaseName("French");
            database->SetSetType(1);
        }
        else if (type == MakeTypeID("ATPG"))
        {
            Handle<PaginateTextAction> paginate = HandleCast<Action, PaginateTextAction>(action);
            // The two references get different numbers, so that a reader that mixed them up would
            // write back other bytes.
            paginate->GetTextBox()->SetValue(0x55);
            paginate->GetClickToContinue()->SetValue(0x56);
            paginate->SetWait(false);
            paginate->SetSetText(true);
            paginate->SetKey("story");
            paginate->SetBlockClicks(true);
        }
        else if (type == MakeTypeID("DIAL"))
        {
            Handle<DialogAction> dialog = HandleCast<Action, DialogAction>(action);
            dialog->GetTarget()->SetValue(0x44);
            dialog->SetMode(DialogAction::JumpToLabel);
            // A fraction, so that a choice cut to a whole number on the way would show in the
            // bytes.
            dialog->GetChoice() = ValueReference(2.5);
            dialog->SetLabel("way");
        }
        else if (SetMotionSample(action, type))
        {
        }
        else if (type == MakeTypeID("NETA"))
        {
            (HandleCast<Action, NetworkAction>)(action)->SetMode(NetworkAction::Join);
            (HandleCast<Action, NetworkAction>)(action)->SetPort(6001);
            (HandleCast<Action, NetworkAction>)(action)->SetWait(true);
        }
        else if (type == MakeTypeID("ATSA"))
        {
            (HandleCast<Action, ShowAdAction>)(action)->SetPlacement("level end");
            (HandleCast<Action, ShowAdAction>)(action)->SetWait(false);
        }
        // A kind that no branch matched arrives here unchanged, and its sample is simply its
        // defaults.
        action->Serialize(archive, parent, false);
    }
};

TEST_F(ActionKindsTest, TheTableMatchesTheDesignAndEveryKindIsRegistered)
{
    // The loop walks both tables with one index, so unequal lengths must end the test here;
    // otherwise it would read past the shorter table.
    ASSERT_EQ(std::size(kExpected), static_cast<size_t>(kActionKindCount));
    const ActionKindRow* rows = GetActionKindRows();
    for (int i = 0; i < kActionKindCount; ++i)
    {
        const ExpectedKind& expected = kExpected[i];
        const ActionKindRow& row = rows[i];
        // Adds the four letters to each failure message of this pass, since the checks themselves
        // do not say which row they are on.
        SCOPED_TRACE(expected.type);
        EXPECT_STREQ(row.type, expected.type);
        EXPECT_EQ(std::string(row.className), std::string("Tvr::") + expected.className);
        EXPECT_STREQ(row.uiName, expected.uiName);
        EXPECT_EQ(row.category, expected.category);
        EXPECT_EQ(row.blockingMode, expected.blockingMode);
        EXPECT_EQ(static_cast<int>(row.blocking), static_cast<int>(expected.blocking));
        EXPECT_NE(row.description, nullptr);

        // The registered kind answers the same.
        Handle<Action> action = Create(Type(expected.type));
        // Ends the whole test rather than this row, because everything below dereferences the
        // action.
        ASSERT_TRUE(action.Valid());
        EXPECT_EQ(action->GetTypeIdentifier(), static_cast<uint32_t>(Type(expected.type)));
        const ActionDescription* description = action->Describe();
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(description->category, expected.category);
        EXPECT_EQ(description->blockingMode, expected.blockingMode);
        EXPECT_STREQ(description->description->name, expected.uiName);
        EXPECT_STREQ(description->description->description, row.description);
        EXPECT_EQ(description->description->typeIdentifier, Type(expected.type));
        EXPECT_STREQ(action->GetDisplayName(), expected.uiName);
        EXPECT_NE(GetActionCategoryName(expected.category), nullptr);

        // What Blocking answers: fixed, or the stored 'WAIT' field.
        if (expected.blocking == Answer::Wait && FixedWaitRecord(expected.type))
        {
            // Both values are tried, so an action that always gives the same answer fails one of
            // the two passes. The setters are used because the entry built in the next branch
            // carries the flag as a child, which these two kinds do not use.
            for (bool wait : {true, false})
            {
                if (std::string(expected.type) == "ATST")
                {
                    (HandleCast<Action, SetTextAction>)(action)->SetWait(wait);
                }
                else
                {
                    (HandleCast<Action, PaginateTextAction>)(action)->SetWait(wait);
                }
                EXPECT_EQ(action->Blocking(), wait);
            }
        }
        else if (expected.blocking == Answer::Wait || expected.blocking == Answer::Own)
        {
            for (bool wait : {true, false})
            {
                Handle<Archive> archive = NewArchive();
                // A negative result means that the helper has no special entry for this kind. The
                // general form is then built by hand: a zero byte with the flag as its child.
                int entry = AddMotionWaitEntry(*archive.Get(), Type(expected.type), wait);
                if (entry < 0)
                {
                    entry = archive->AddValue(Type(expected.type), -1, uint8_t(0));
                    archive->AddFlag(MakeTypeID("WAIT"), entry, wait);
                    // Play Sound reads its 'WAIT' child only in the layout that has a sample type.
                    archive->AddValue(MakeTypeID("SMPL"), entry, int32_t(0));
                }
                // A fresh object for each value, so the answer can only come from the entry just
                // read and not from the pass before.
                Handle<Action> read = Create(Type(expected.type));
                read->Deserialize(archive, entry);
                EXPECT_EQ(read->Blocking(), wait);
            }
        }
        else
        {
            // The action is still as it was created, with nothing set or read, so this also fixes
            // the answer for a new action.
            EXPECT_EQ(action->Blocking(), expected.blocking == Answer::Yes);
        }
    }
    EXPECT_STREQ(GetActionCategoryName(0), "NONE");
    EXPECT_STREQ(GetActionCategoryName(8), "PLATFORM");
    // Names exist for 0 to 8. The first number past them gives null, as does an unknown type in
    // the next check, so callers have to test the result before using it.
    EXPECT_EQ(GetActionCategoryName(9), nullptr);
    EXPECT_EQ(FindActionKindRow(MakeTypeID("ZZZZ")), nullptr);
}

TEST_F(ActionKindsTest, EveryKindRoundTripsItsArchiveEntryByteForByte)
{
    for (const ExpectedKind& expected : kExpected)
    {
        SCOPED_TRACE(expected.type);
        const int32_t type = Type(expected.type);
        // No archive: nothing written, nothing touched.
        Create(type)->Serialize(Handle<Archive>(), -1, false);

        // Defaults: a new object's entry reads back into the same entry.
        Handle<Archive> first = NewArchive();
        Create(type)->Serialize(first, -1, false);
        ASSERT_EQ(first->GetCount(type), 1);
        // The action's own entry comes before its children, which is why the reads below can start
        // at entry 0.
        EXPECT_EQ(first->GetType(0), type);
        Handle<Action> read = Create(type);
        read->Deserialize(first, 0);
        Handle<Archive> second = NewArchive();
        read->Serialize(second, -1, false);
        // This alone would miss a field that Deserialize ignores, because the new object already
        // holds the same default. The sample with other values below closes that gap.
        EXPECT_EQ(EncodeArchive(second), EncodeArchive(first));

        // Set values: archive -> object -> archive gives the same bytes.
        Handle<Archive> sample = NewArchive();
        WriteSample(sample, -1, type);
        // Starts from defaults again. If reading skipped the 2.5 seconds of the Wait sample, the
        // default would be written back and the bytes would differ.
        Handle<Action> fromSample = Create(type);
        fromSample->Deserialize(sample, 0);
        Handle<Archive> written = NewArchive();
        fromSample->Serialize(written, -1, false);
        EXPECT_EQ(EncodeArchive(written), EncodeArchive(sample));
    }
}

TEST_F(ActionKindsTest, ASequenceOfEveryKindRoundTrips)
{
    Handle<Archive> archive = NewArchive();
    // The sequence entry holds the number of its actions. Its children are the action entries in
    // table order, followed by one 'ACID' byte for each action; the loops below must keep that
    // order, because the sequence's own output is compared with it byte for byte.
    const int root = archive->AddValue(MakeTypeID("ATSQ"), -1, int32_t(kActionKindCount));
    for (const ExpectedKind& expected : kExpected)
    {
        WriteSample(archive, root, Type(expected.type));
    }
    for (int i = 0; i < kActionKindCount; ++i)
    {
        // The bytes run 0, 1, 1, 0, 1, 1 and so on. With such an uneven pattern, values that
        // slipped by one action would change the output, which a row of equal bytes would hide.
        archive->AddValue(MakeTypeID("ACID"), root, uint8_t(i % 3 == 0 ? 0 : 1));
    }
    Handle<ActionSequence> sequence = MakeSequence();
    sequence->Deserialize(archive, root);
    // Checked before the bytes, so that an action lost in reading is reported as a wrong count and
    // not just as two archives that differ.
    ASSERT_EQ(sequence->GetActionCount(), kActionKindCount);
    Handle<Archive> written = NewArchive();
    sequence->Serialize(written, -1, false);
    EXPECT_EQ(EncodeArchive(written), EncodeArchive(archive));
}

TEST_F(ActionKindsTest, EmptyKindsAreAZeroByteAndReadBackAsDefaults)
{
    // These kinds write no settings: their whole record is one entry, a single zero byte without
    // children.
    for (const char* type : {"DBBK", "ATCM", "QUIT", "SACH"})
    {
        Handle<Archive> archive = NewArchive();
        Create(Type(type))->Serialize(archive, -1, false);
        // Has to hold before the next two lines, which read entry 0 directly.
        ASSERT_EQ(archive->GetEntryCount(), 1) << type;
        EXPECT_EQ(archive->GetLength(0), 1u);
        EXPECT_EQ(*static_cast<const uint8_t*>(archive->Get(0)), 0);
    }
}

TEST_F(ActionKindsTest, FieldArraysExistOnlyInTheEditorBuild)
{
    Handle<Action> wait = Create(MakeTypeID("ATWT"));
#ifdef TVR_EDITOR_BUILD
    FieldInstance* fields = wait->GetInfo(false);
    ASSERT_NE(fields, nullptr);
    (HandleCast<Action, WaitAction>)(wait)->GetSeconds() = ValueReference(4.0);
    // The array shows the action as it was at the last GetInfo call, so it is fetched again after
    // the seconds have changed.
    fields = wait->GetInfo(false);
    EXPECT_FLOAT_EQ(fields[0].value.number, 4.0f);
    fields[0].value.number = 1.5f;
    // Writing to the array does not touch the action; the new number reaches it only through this
    // call. 1.5 has an exact binary form, so the check below can compare without a tolerance.
    wait->UpdateInfo(fields);
    EXPECT_EQ((HandleCast<Action, WaitAction>)(wait)->GetSeconds().Get(mPool), 1.5);
#else
    for (const ExpectedKind& expected : kExpected)
    {
        // Outside the editor build every kind answers null, so code shared by both builds must
        // check for it.
        EXPECT_EQ(Create(Type(expected.type))->GetInfo(false), nullptr) << expected.type;
    }
#endif
}

#ifdef TVR_EDITOR_BUILD
// The inspector and the undo records keep a copied field array long after the action has moved on, and
// free it themselves: every text in the copy must be the copy's own, never the action's string.
TEST_F(ActionKindsTest, ACopiedFieldArrayOwnsItsTexts)
{
    for (const ExpectedKind& expected : kExpected)
    {
        SCOPED_TRACE(expected.type);
        const int32_t type = Type(expected.type);
        Handle<Archive> sample = NewArchive();
        WriteSample(sample, -1, type);
        Handle<Action> action = Create(type);
        // Read from the sample rather than left new, so that the kinds with text settings have
        // real strings to compare.
        action->Deserialize(sample, 0);
        FieldInstance* copy = action->GetInfo(true);
        if (copy == nullptr)
        {
            continue; // a kind whose fields come later
        }
        const StructDescription& description = *action->Describe()->description;
        // The uncopied array of the same action. Each of its text pointers is set against the one
        // at the same index in the copy.
        const FieldInstance* own = action->GetInfo(false);
        ASSERT_NE(own, nullptr);
        for (int i = 0; i < description.fieldCount; ++i)
        {
            const FieldType kind = description.fields[i].type;
            // The text member is looked at only for field types that hold text. An object
            // reference counts as one only when its referenceIsText flag is set; otherwise its
            // value is not a string.
            const bool text = kind == FieldType::String || kind == FieldType::AssetReference ||
                              kind == FieldType::AutocompleteString || kind == FieldType::MultilineString ||
                              (kind == FieldType::ObjectReference && copy[i].referenceIsText != 0);
            if (text && copy[i].value.text != nullptr)
            {
                // On plain character pointers this compares addresses, not letters. Equal text is
                // expected here; the same address would mean that the copy still points into the
                // action.
                EXPECT_NE(copy[i].value.text, own[i].value.text) << "field " << i;
            }
        }
        // The caller owns the copy and frees it after the last look at its pointers. The
        // description tells the function which fields there are.
        FreeDuplicatedFields(copy, description);
    }
}
#endif
} // namespace
TEST_F(ActionKindsTest, SubSequencesARecordLacksAreKept)
{
    Handle<ActionSequence> script = MakeSequence();
    Handle<ShowAdAction> ad = script->AddAction<ShowAdAction>();
    Handle<CheckKeyAction> key = script->AddAction<CheckKeyAction>();
    for (const Handle<ActionSequence>& sub : {ad->GetRewardSequence(), ad->GetCancelSequence(), key->GetSequence()})
    {
        // One action in each sub-sequence makes the outcome visible as a count: 1 means that the
        // old sequence was kept, 0 that the empty one below took its place.
        sub->AddAction<WaitAction>();
    }
    Handle<Archive> archive = NewArchive();
    // The ad's reward marker holds no sequence and its cancel marker is missing; the key's record has none.
    const int adEntry = archive->AddValue(MakeTypeID("ATSA"), -1, uint8_t{0});
    archive->AddValue(MakeTypeID("RWRD"), adEntry, uint8_t{0});
    const int keyEntry = archive->AddValue(MakeTypeID("ATCK"), -1, uint8_t{0});
    // The key number is stored beside the place for the sub-sequence. Reading back 3 shows that
    // the record was read, and that the sequence was not kept merely because reading stopped
    // early.
    archive->AddValue(MakeTypeID("CVTV"), keyEntry, int32_t{3});
    ad->Deserialize(archive, adEntry);
    key->Deserialize(archive, keyEntry);
    EXPECT_EQ(ad->GetRewardSequence()->GetActionCount(), 1);
    EXPECT_EQ(ad->GetCancelSequence()->GetActionCount(), 1);
    EXPECT_EQ(key->GetSequence()->GetActionCount(), 1);
    // Without this check, a Deserialize that did nothing would pass the three counts above.
    EXPECT_EQ(key->GetKey(), 3);

    // A record that holds them replaces them, the ad's found under its marker after another child.
    Handle<ActionSequence> empty = MakeSequence();
    const int rewarded = archive->AddValue(MakeTypeID("ATSA"), -1, uint8_t{0});
    const int marker = archive->AddValue(MakeTypeID("RWRD"), rewarded, uint8_t{0});
    // Put in front of the sequence, so a reader that took the marker's first child instead of
    // looking for the sequence by its type would fail.
    archive->AddValue(MakeTypeID("NOTE"), marker, uint8_t{0});
    empty->Serialize(archive, marker, false);
    // The ad keeps its sequence one level down, under the marker, while the key's is a direct
    // child of its entry. This child is added after the ad's entries, so it does not lie next to
    // its parent and has to be found through the parent index.
    empty->Serialize(archive, keyEntry, false);
    ad->Deserialize(archive, rewarded);
    key->Deserialize(archive, keyEntry);
    EXPECT_EQ(ad->GetRewardSequence()->GetActionCount(), 0);
    // The second ad record has no cancel marker either, so replacing the reward sequence must
    // leave this one alone.
    EXPECT_EQ(ad->GetCancelSequence()->GetActionCount(), 1);
    EXPECT_EQ(key->GetSequence()->GetActionCount(), 0);
}

} // namespace Tvr::Test
