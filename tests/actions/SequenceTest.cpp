/*
 * Checks how an ActionSequence starts, advances, edits, stores and rebuilds its list of actions.
 * The run tests fill it with probes, which log their runs and updates, then either start it
 * through the monitor and step frames, or call Run and Update directly to see the index between
 * steps. The archive tests write a sequence or build its ATSQ entry by hand, sometimes damaged on
 * purpose, and look at the records that come back. A current index of -1 stands for an idle
 * sequence, and in an archive the actions come first and their enabled flags after them.
 */
#include "engine/actions/SetClockAction.h"
#include "engine/actions/WaitAction.h"
#include "engine/actions/WaitForClickAction.h"
#include "engine/core/Archive.h"
#include "engine/core/TypeMap.h"
#include "engine/sequence/ActionSequence.h"
#include "tests/actions/ActionFixture.h"

#include <gtest/gtest.h>

namespace Tvr::Test
{
namespace
{
// Entry types of the stored form: ATSQ carries the number of actions as its value, ACID one
// enabled flag for the action at the same position.
constexpr int32_t kATSQ = MakeTypeID("ATSQ");
constexpr int32_t kACID = MakeTypeID("ACID");

// Adds archive helpers to the action fixture. Read fills a newly made sequence, so what a test
// finds in it comes from the archive alone.
class SequenceTest : public ActionFixture
{
protected:
    Handle<Archive> NewArchive() { return Handle<Archive>(ObjectTracker::CreateObject<Archive>(mPool)); }

    // An 'ATSQ' root with the stored count; children are added by the test.
    int AddSequenceEntry(const Handle<Archive>& archive, int32_t count) { return archive->AddValue(kATSQ, -1, count); }

    // Takes the index of the ATSQ entry itself, not of its parent.
    Handle<ActionSequence> Read(const Handle<Archive>& archive, int entry)
    {
        Handle<ActionSequence> sequence = MakeSequence();
        sequence->Deserialize(archive, entry);
        return sequence;
    }
};

// A probe gets the number of updates it needs and whether it blocks. With 0 updates it is complete
// as soon as it has run, so even the blocking B does not hold C back and the whole list is done
// when RunAction returns.
TEST_F(SequenceTest, ImmediateActionsAllRunInsideRunAndLeaveTheSequenceIdle)
{
    Handle<ActionSequence> sequence = MakeSequence();
    AddProbe(sequence, "A", 0, false);
    AddProbe(sequence, "B", 0, true);
    AddProbe(sequence, "C", 0, false);
    mMonitor->RunAction(sequence, "Start", Handle<GameObject>(), DebugTag::Start);
    EXPECT_EQ(ProbeLog(), (Log{"A run", "B run", "C run"}));
    EXPECT_EQ(sequence->GetCurrentIndex(), -1);
    // A sequence that ends inside its own run must leave nothing with the monitor: no started
    // action and no context on the stack.
    EXPECT_TRUE(mMonitor->GetStartedActions().empty());
    EXPECT_EQ(mMonitor->GetContextDepth(), 0u);
    EXPECT_TRUE(sequence->GetName()->Equals("Start"));
}

// A needs 3 updates but does not block, so B starts in the same run. B needs 2 and blocks, so C
// has to wait although it needs none itself.
TEST_F(SequenceTest, NextActionStartsInTheUpdateInWhichTheBlockingOneCompletes)
{
    Handle<ActionSequence> sequence = MakeSequence();
    AddProbe(sequence, "A", 3, false);
    AddProbe(sequence, "B", 2, true);
    AddProbe(sequence, "C", 0, false);
    mMonitor->RunAction(sequence, "Click", Handle<GameObject>(), DebugTag::Click);
    EXPECT_EQ(ProbeLog(), (Log{"A run", "B run"}));
    // The active list holds positions in the sequence: 0 for A and 1 for B.
    EXPECT_EQ(sequence->GetActiveList(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(sequence->GetCurrentIndex(), 1);

    RunFrame();
    RunFrame();
    // B completed in its second update; C started in that same update while A still runs (Trailing).
    EXPECT_EQ(ProbeLog(), (Log{"A run", "B run", "A update", "B update", "A update", "B update", "C run"}));
    // With three actions, index 3 is one past the last: nothing is left to start, but the sequence
    // stays with the monitor for A, which has had 2 of its 3 updates.
    EXPECT_EQ(sequence->GetCurrentIndex(), 3);
    EXPECT_FALSE(sequence->Complete());
    ASSERT_EQ(mMonitor->GetRunningActions().size(), 1u);

    RunFrame();
    EXPECT_EQ(ProbeLog().back(), "A update");
    EXPECT_EQ(sequence->GetCurrentIndex(), -1);
    EXPECT_TRUE(mMonitor->GetRunningActions().empty());
}

TEST_F(SequenceTest, TrailingSequenceIsCompleteOnlyOnceItsLastActionCompletes)
{
    Handle<ActionSequence> sequence = MakeSequence();
    Handle<ProbeAction> lasting = AddProbe(sequence, "A", 100, false);
    AddProbe(sequence, "B", 0, true);
    // Started without the monitor, so the sequence advances only when the test calls Update.
    sequence->Run("x");
    // B needs no update, so Run already passes it and the index is 2, the number of actions. The
    // next Update makes it 3. The index can therefore go beyond the count, and whether the
    // sequence is over has to be asked of Complete(), which stays false while A runs.
    EXPECT_EQ(sequence->GetCurrentIndex(), 2);
    EXPECT_FALSE(sequence->Complete());
    sequence->Update();
    EXPECT_EQ(sequence->GetCurrentIndex(), 3);
    EXPECT_FALSE(sequence->Complete());
    lasting->Finish();
    sequence->Update();
    EXPECT_TRUE(sequence->Complete());
    // Run on a running sequence changes nothing, not even its name.
    Handle<ActionSequence> other = MakeSequence();
    AddProbe(other, "L", 100, true);
    other->Run("first");
    other->Run("second");
    EXPECT_TRUE(other->GetName()->Equals("first"));
    EXPECT_EQ(ProbeLog().back(), "L run");
}

TEST_F(SequenceTest, DisabledActionIsNeverRunNorStamped)
{
    Handle<ActionSequence> sequence = MakeSequence();
    AddProbe(sequence, "A", 1, true);
    Handle<ProbeAction> skipped = AddProbe(sequence, "B", 0, true);
    AddProbe(sequence, "C", 0, false);
    sequence->SetEnabled(1, false);
    mMonitor->RunAction(sequence, "Start", Handle<GameObject>(), DebugTag::Start);
    // The first frame completes A and starts C in the same update, passing over B. The second
    // shows that nothing follows later.
    RunFrame();
    RunFrame();
    EXPECT_EQ(ProbeLog(), (Log{"A run", "A update", "C run"}));
    EXPECT_EQ(skipped->Runs(), 0);
    // A disabled action's record keeps a last run time of 0, while an action that was run has a
    // time above it.
    EXPECT_EQ(sequence->GetRecords()[1].lastRunTime, 0.0f);
    EXPECT_GT(sequence->GetRecords()[0].lastRunTime, 0.0f);
}

// The target is a position in the list once the action has been taken out: moving A from 0 to 3
// leaves BCD, and inserting at 3 gives BCDA. A target of 4, the number of actions, also ends at 3.
// A target of 5 or a source of -1 is refused with -1 and the order stays.
TEST_F(SequenceTest, MoveActionPutsTheActionAtTheTargetAndResets)
{
    struct Case
    {
        int from;
        int to;
        const char* order;
        int result;
    };
    const Case cases[] = {{0, 3, "BCDA", 3}, {0, 4, "BCDA", 3}, {1, 2, "ACBD", 2},  {2, 1, "ACBD", 1},
                          {3, 0, "DABC", 0}, {1, 1, "ABCD", 1}, {0, 5, "ABCD", -1}, {-1, 0, "ABCD", -1}};
    for (const Case& c : cases)
    {
        Handle<ActionSequence> sequence = MakeSequence();
        for (const char* name : {"A", "B", "C", "D"})
        {
            AddProbe(sequence, name, 5, true);
        }
        // The probes block and need 5 updates, so the sequence is still at A when the move comes
        // and the reset checked below has something to clear.
        sequence->Run("x");
        EXPECT_EQ(sequence->MoveAction(c.from, c.to), c.result) << c.from << "->" << c.to;
        std::string order;
        for (int i = 0; i < sequence->GetActionCount(); ++i)
        {
            // Skips the first six characters of the summary to leave the probe's one-letter name.
            // The number depends on the wording of the probe's summary and must change with it.
            order += sequence->GetAction(i)->GetSummary()->CString() + 6;
        }
        EXPECT_EQ(order, c.order) << c.from << "->" << c.to;
        // An accepted move resets the sequence even when the order stays the same, as from 1 to 1.
        if (c.result >= 0)
        {
            EXPECT_EQ(sequence->GetCurrentIndex(), -1);
            EXPECT_TRUE(sequence->GetActiveList().empty());
        }
    }
}

TEST_F(SequenceTest, EditingOutsideTheListLeavesItIntact)
{
    Handle<ActionSequence> sequence = MakeSequence();
    AddProbe(sequence, "A", 0, false);
    // The list has position 0 only, so 3, -1 and 5 all lie outside it. These calls are ignored,
    // which the unchanged count below confirms.
    sequence->RemoveAction(3);
    sequence->RemoveAction(-1);
    sequence->InsertAction(sequence->GetAction(0), 5);
    EXPECT_FALSE(sequence->GetAction(1).Valid());
    EXPECT_EQ(sequence->GetActionCount(), 1);
    // An unknown kind gives back an empty handle, so a caller has to test Valid() before using
    // what AddAction returns.
    EXPECT_FALSE(sequence->AddAction(MakeTypeID("ZZZZ")).Valid());
    // A registered kind that is not an action never becomes a record.
    ASSERT_TRUE(TypeMap::IsRegistered(MakeTypeID("SNIP")));
    EXPECT_FALSE(sequence->AddAction(MakeTypeID("SNIP")).Valid());
    EXPECT_EQ(sequence->GetActionCount(), 1);
}

TEST_F(SequenceTest, ArchiveRoundTripKeepsKindsOrderAndEnabledFlags)
{
    Handle<ActionSequence> sequence = MakeSequence();
    sequence->AddAction(MakeTypeID("ATWT")).Get();
    sequence->AddAction(MakeTypeID("ANAC"));
    sequence->AddAction(MakeTypeID("ATWC"));
    // Clearing the middle flag alone makes flags that slip by one position show up after reading.
    sequence->SetEnabled(1, false);
    Handle<Archive> archive = NewArchive();
    sequence->Serialize(archive, -1, false);
    const std::vector<unsigned char> bytes = EncodeArchive(archive);

    const int root = archive->FindEntryIndex(kATSQ, 0);
    int32_t count = 0;
    ASSERT_TRUE(archive->ReadValue(root, count));
    EXPECT_EQ(count, 3);
    // Children 0 to 2 are the actions and 3 to 5 their flags. The stored count of 3 tells a reader
    // where the flags begin.
    ASSERT_EQ(archive->GetChildCount(root), 6);
    EXPECT_EQ(archive->GetChildType(root, 3), kACID);

    Handle<ActionSequence> copy = Read(archive, root);
    ASSERT_EQ(copy->GetActionCount(), 3);
    EXPECT_EQ(copy->GetRecords()[1].enabled, 0);
    EXPECT_EQ(copy->GetAction(2)->GetTypeIdentifier(), static_cast<uint32_t>(MakeTypeID("ATWC")));
    Handle<Archive> again = NewArchive();
    copy->Serialize(again, -1, false);
    // Equal bytes from a second write also cover the stored fields that are not compared one by
    // one above.
    EXPECT_EQ(EncodeArchive(again), bytes);

    // An empty sequence: count 0 and no children.
    Handle<Archive> empty = NewArchive();
    MakeSequence()->Serialize(empty, -1, false);
    EXPECT_EQ(empty->GetEntryCount(), 1);
}

TEST_F(SequenceTest, EnabledFlagsFollowTheActionStoredAtTheirPosition)
{
    // Three stored actions, the second of an unknown kind: the flags of the first and third stay theirs.
    Handle<Archive> archive = NewArchive();
    const int root = AddSequenceEntry(archive, 3);
    archive->AddValue(MakeTypeID("ATWT"), root, ValueReference(1.0).SerializeToInfo());
    archive->AddValue(MakeTypeID("ZZZZ"), root, uint8_t(0));
    archive->AddValue(MakeTypeID("ATWC"), root, uint8_t(1));
    // The flags are 0 for ATWT, 1 for ZZZZ and 0 for ATWC. ZZZZ yields no record but still uses up
    // its flag. If the flags were handed to the records in turn, ATWC would wrongly get the 1.
    archive->AddValue(kACID, root, uint8_t(0));
    archive->AddValue(kACID, root, uint8_t(1));
    archive->AddValue(kACID, root, uint8_t(0));
    // Beyond the records: ignored.
    archive->AddValue(kACID, root, uint8_t(0));
    Handle<ActionSequence> sequence = Read(archive, root);
    ASSERT_EQ(sequence->GetActionCount(), 2);
    EXPECT_EQ(sequence->GetAction(1)->GetTypeIdentifier(), static_cast<uint32_t>(MakeTypeID("ATWC")));
    EXPECT_EQ(sequence->GetRecords()[0].enabled, 0);
    EXPECT_EQ(sequence->GetRecords()[1].enabled, 0);
}

TEST_F(SequenceTest, DamagedSequenceEntriesReadWhatIsSound)
{
    // No data: an empty sequence, also when actions were there before.
    Handle<Archive> archive = NewArchive();
    // Null data of length 0 means there is no count to read, so the ATWT child below is not taken
    // up either.
    const int bare = archive->Add(kATSQ, -1, nullptr, 0, true);
    archive->AddValue(MakeTypeID("ATWT"), bare, ValueReference(1.0).SerializeToInfo());
    Handle<ActionSequence> sequence = MakeSequence();
    AddProbe(sequence, "A", 0, false);
    sequence->Deserialize(archive, bare);
    EXPECT_EQ(sequence->GetActionCount(), 0);
    EXPECT_EQ(sequence->GetCurrentIndex(), -1);

    // A count above the children, a non-action kind, short records and a short flag.
    const int root = AddSequenceEntry(archive, 9);
    archive->AddValue(MakeTypeID("SNIP"), root, uint8_t(0));
    archive->AddValue(MakeTypeID("ATWT"), root, uint64_t(0));
    archive->Add(MakeTypeID("ATWC"), root, nullptr, 0, true);
    const int clock = archive->AddValue(MakeTypeID("CLOK"), root, uint8_t(0));
    archive->AddValue(MakeTypeID("CLTP"), clock, uint32_t(7));
    sequence->Deserialize(archive, root);
    ASSERT_EQ(sequence->GetActionCount(), 3);
    // The parentheses around the cast keep the comma between its template arguments from splitting
    // the arguments of the macro.
    EXPECT_EQ((HandleCast<Action, WaitAction>)(sequence->GetAction(0))->GetSeconds().Get(mPool), 0.0);
    EXPECT_TRUE((HandleCast<Action, WaitForClickAction>)(sequence->GetAction(1))->GetBlockClicks());
    // The 7 stored in four bytes is not taken over, and the clock reads as 0.
    EXPECT_EQ((HandleCast<Action, SetClockAction>)(sequence->GetAction(2))->GetClock(), 0u);
    // No ACID entries were stored here: an action without a flag counts as enabled.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(sequence->GetRecords()[static_cast<size_t>(i)].enabled, 1);
    }
    // A negative count reads nothing.
    const int negative = AddSequenceEntry(archive, -4);
    archive->AddValue(MakeTypeID("ATWT"), negative, ValueReference(1.0).SerializeToInfo());
    sequence->Deserialize(archive, negative);
    EXPECT_EQ(sequence->GetActionCount(), 0);
}

TEST_F(SequenceTest, SequencesBoundByIdentifierMustBeLiveSequences)
{
    Handle<ActionSequence> live = MakeSequence();
    EXPECT_TRUE(ActionSequence::FindOrCreate(live->GetUniqueID(), mPool).Equal(live));

    uint64_t gone = 0;
    {
        Handle<ActionSequence> temporary = MakeSequence();
        // Only the number outlives this block. The handle going out of scope ends the sequence, so
        // the identifier then belongs to no live object.
        gone = temporary->GetUniqueID();
    }
    Handle<ActionSequence> fresh = ActionSequence::FindOrCreate(gone, mPool);
    ASSERT_TRUE(fresh.Valid());
    // The replacement has an identifier of its own, so whoever stored the old one cannot find the
    // new sequence by it.
    EXPECT_NE(fresh->GetUniqueID(), gone);
    EXPECT_EQ(fresh->GetActionCount(), 0);

    // A live object of another kind is not taken for a sequence.
    Handle<Object> other(ObjectTracker::CreateObject<GameObject>(mPool));
    Handle<ActionSequence> notOther = ActionSequence::FindOrCreate(other->GetUniqueID(), mPool);
    ASSERT_TRUE(notOther.Valid());
    // Being alive is not enough, the kind must match too: otherwise a GameObject would be used
    // through a handle to a sequence.
    EXPECT_FALSE(notOther.Equal(other));
    EXPECT_TRUE(ActionSequence::FindOrCreate(~uint64_t(0), mPool).Valid());
}

TEST_F(SequenceTest, EditorInfoReflectsRecordsAndRebuildsSequences)
{
    Handle<ActionSequence> sequence = MakeSequence();
    // Asks only for less than 1 and so leaves open which count stands for an empty sequence.
    EXPECT_LT(sequence->GetInfo()->count, 1);
    sequence->AddAction(MakeTypeID("ATWT"));
    sequence->AddAction(MakeTypeID("ATWC"));
    sequence->SetEnabled(0, false);
    ActionList* info = sequence->GetInfo();
    ASSERT_EQ(info->count, 2);
    EXPECT_EQ(info->states[0].enabled, 0);
    EXPECT_STREQ(info->descriptions[1]->description->name, "Wait for Click");

    Handle<ActionSequence> rebuilt = MakeSequence();
    rebuilt->InitFromInfo(info);
    ASSERT_EQ(rebuilt->GetActionCount(), 2);
    EXPECT_EQ(rebuilt->GetRecords()[0].enabled, 0);
    EXPECT_EQ(rebuilt->GetInfo()->count, 2);

    info->states[0].enabled = 1;
    // A changed flag in the info reaches the record through this call. An empty or null info
    // leaves both actions in place, so UpdateInfo cannot be used to clear a sequence.
    sequence->UpdateInfo(info);
    EXPECT_EQ(sequence->GetRecords()[0].enabled, 1);
    ActionList empty;
    sequence->UpdateInfo(&empty);
    sequence->UpdateInfo(nullptr);
    EXPECT_EQ(sequence->GetActionCount(), 2);
}
} // namespace
} // namespace Tvr::Test
