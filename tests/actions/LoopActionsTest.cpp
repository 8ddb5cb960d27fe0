/*
 * Runs the counted loop and the for-each loop through the action monitor and checks how many
 * iterations happen, in which frames, and what the index variable holds afterwards. The tests that
 * run a script put the loop first, fill its sub-sequence, and add a probe named "after" behind it,
 * whose run shows that the loop has finished. Start executes the script at once, outside a frame;
 * what has not finished by then goes on in RunFrame. The last test only loads and stores the
 * actions.
 */
#include "engine/actions/RepeatAction.h"
#include "engine/actions/RepeatForEachAction.h"
#include "engine/actions/WaitAction.h"
#include "engine/core/Archive.h"
#include "engine/data/ListDatabase.h"
#include "tests/actions/LogicFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace Tvr::Test
{
namespace
{
class LoopActionsTest : public LogicFixture
{
protected:
    // The count is a constant here. A test that changes it while the loop runs links a scene
    // variable instead.
    Handle<RepeatAction> AddRepeat(const Handle<ActionSequence>& sequence, double count)
    {
        Handle<RepeatAction> repeat = sequence->AddAction<RepeatAction>();
        repeat->GetCount() = ValueReference(count);
        return repeat;
    }

    // The labels the sub-sequence was started under, as its name shows while it runs.
    void RecordLabels(const Handle<ActionSequence>& sub, std::vector<std::string>& labels)
    {
        // The probe finishes at once, so it adds no frames to the loop. It keeps a reference to
        // labels, so the vector must outlive every run of the sub-sequence.
        Handle<ProbeAction> probe = AddProbe(sub, "iteration", 0, false);
        probe->onRun = [&labels, sub](ProbeAction&) { labels.push_back(sub->GetName()->CString()); };
    }
};

TEST_F(LoopActionsTest, RepeatRunsItsIterationsInOneRunWhenTheyFinishAtOnce)
{
    Handle<GameObject> owner = AddObject("Owner");
    struct Case
    {
        double count;
        size_t iterations;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The results fit a check made after each iteration that goes on while the number done is
    // below the count. With 2.5, 1 and 2 are below it and 3 is not, so three run. With 0, -4 and
    // NaN the first check already fails (1 < NaN is false), so one iteration runs.
    for (const Case& c : {Case{3.0, 3}, Case{0.0, 1}, Case{-4.0, 1}, Case{2.5, 3}, Case{nan, 1}})
    {
        std::vector<std::string> labels;
        Handle<ActionSequence> script = MakeSequence();
        Handle<RepeatAction> repeat = AddRepeat(script, c.count);
        RecordLabels(repeat->GetSubSequence(), labels);
        AddProbe(script, "after", 0, false);
        // All cases share one log, so it is emptied before each start; otherwise an "after run"
        // from the previous case could satisfy the check below.
        ProbeLog().clear();
        Start(script, owner);
        EXPECT_EQ(labels.size(), c.iterations) << c.count;
        EXPECT_EQ(ProbeLog().back(), "after run") << c.count;
        if (c.count == 3.0)
        {
            EXPECT_EQ(labels, (std::vector<std::string>{"Repeat: 1", "Repeat: 2", "Repeat: 3"}));
            EXPECT_TRUE(repeat->GetSummary()->Equals("Repeat 3 times..."));
        }
    }
}

TEST_F(LoopActionsTest, RepeatWithAWaitSpacesItsIterations)
{
    // Frames of 0.5 s: a 1 s wait holds each iteration for two frames.
    Handle<GameObject> owner = AddObject("Owner");
    Handle<ActionSequence> script = MakeSequence();
    Handle<RepeatAction> repeat = AddRepeat(script, 3.0);
    std::vector<uint32_t> frames;
    Handle<ProbeAction> mark = AddProbe(repeat->GetSubSequence(), "mark", 0, false);
    mark->onRun = [this, &frames](ProbeAction&) { frames.push_back(Frame()); };
    Handle<WaitAction> wait = repeat->GetSubSequence()->AddAction<WaitAction>();
    wait->GetSeconds() = ValueReference(1.0);
    AddProbe(script, "after", 0, false);
    Start(script, owner);
    // The log already holds the mark's entry from Start, so back() has something to read. The
    // limit of 12 frames makes a loop that never ends fail the checks below instead of hanging the
    // test.
    for (int i = 0; i < 12 && ProbeLog().back() != "after run"; ++i)
    {
        RunFrame();
    }
    ASSERT_EQ(frames.size(), 3u);
    // The first iteration started outside a frame; later ones start at the first update after the previous
    // one finished: the two-frame wait, then one frame.
    EXPECT_EQ(frames[1] - frames[0], 2u);
    EXPECT_EQ(frames[2] - frames[1], 3u);
    EXPECT_EQ(ProbeLog().back(), "after run");
}

TEST_F(LoopActionsTest, RepeatWithHugeCountsKeepsEachFrameBounded)
{
    Handle<GameObject> owner = AddObject("Owner");
    const uint64_t count = SceneVariable("Count", 0.0);
    // Infinity can never be reached by counting, and 4294967296 is 2 to the power of 32, one more
    // than an unsigned 32-bit integer can hold.
    for (double huge : {std::numeric_limits<double>::infinity(), 4294967296.0})
    {
        SetSceneValue(count, huge);
        Handle<ActionSequence> script = MakeSequence();
        Handle<RepeatAction> repeat = script->AddAction<RepeatAction>();
        repeat->GetCount() = Linked(count);
        AddProbe(script, "after", 0, false);
        ProbeLog().clear();
        Start(script, owner);
        // The sub-sequence is empty, so iterations finish at once and only the cap stops the loop
        // inside one call. Start uses up one cap's worth and the next frame another; the total
        // keeps counting across calls.
        EXPECT_EQ(repeat->GetIterationCount(), RepeatAction::kMaxIterationsPerCall);
        RunFrame();
        EXPECT_EQ(repeat->GetIterationCount(), 2 * RepeatAction::kMaxIterationsPerCall);
        EXPECT_TRUE(ProbeLog().empty());
        // The count is read at every check: lowering it ends the loop.
        SetSceneValue(count, 1.0);
        // More than one iteration is already done, so the next check ends the loop and the script
        // moves on in the same frame.
        RunFrame();
        EXPECT_EQ(ProbeLog(), (Log{"after run"}));
    }
}

TEST_F(LoopActionsTest, RepeatForEachListRow)
{
    Handle<GameObject> owner = AddObject("Owner");
    Handle<ListDatabase> lists = mScene->GetListDatabase();
    const uint64_t list = lists->CreateList();
    lists->SetListName(list, "Names");
    for (int i = 0; i < 4; ++i)
    {
        lists->Push(list, ListDatabase::ListItem());
    }
    // Starting at -1, a value no row number takes, makes a write by the loop visible.
    const uint64_t index = SceneVariable("Index", -1.0);
    Handle<ActionSequence> script = MakeSequence();
    Handle<RepeatForEachAction> each = script->AddAction<RepeatForEachAction>();
    each->GetList() = lists->GetListReference(list, Handle<GameObject>());
    each->GetIndexVariable() = Linked(index);
    std::vector<double> seen;
    Handle<ProbeAction> probe = AddProbe(each->GetSubSequence(), "row", 0, false);
    probe->onRun = [this, &seen, index](ProbeAction&) { seen.push_back(SceneValue(index)); };
    AddProbe(script, "after", 0, false);
    Start(script, owner);
    // Rows are numbered from 1 in the index variable, and the last number stays there after the
    // loop.
    EXPECT_EQ(seen, (std::vector<double>{1.0, 2.0, 3.0, 4.0}));
    EXPECT_EQ(SceneValue(index), 4.0);
    EXPECT_EQ(ProbeLog().back(), "after run");
    EXPECT_TRUE(each->GetSummary()->Equals("Repeat for each element in Names"));

    // An empty list or a missing database: nothing runs, the index stays.
    lists->ClearList(list);
    seen.clear();
    SetSceneValue(index, -1.0);
    Start(script, owner);
    each->GetList().mList = 0;
    Start(script, owner);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(SceneValue(index), -1.0);
    EXPECT_TRUE(each->Complete());
}

TEST_F(LoopActionsTest, RepeatForEachChildMakesEachChildTheCurrentObject)
{
    Handle<GameObject> owner = AddObject("Owner");
    Handle<GameObject> parent = AddObject("Parent");
    Handle<GameObject> a = AddObject("A", parent);
    Handle<GameObject> b = AddObject("B", parent);
    // A grandchild of the parent. It must not be visited: the three entries expected below are
    // direct children.
    AddObject("A1", a);
    const uint64_t index = SceneVariable("Index", 0.0);
    Handle<ActionSequence> script = MakeSequence();
    Handle<RepeatForEachAction> each = script->AddAction<RepeatForEachAction>();
    each->SetMode(1);
    each->GetParentObject()->SetValue(parent->GetPersistentIdentifier());
    each->GetIndexVariable() = Linked(index);
    // One update per probe keeps the first iteration open after Start returns, which leaves time
    // to add another child during the loop.
    AddRecorder(each->GetSubSequence(), "child", 1);
    AddProbe(script, "after", 0, false);
    Start(script, owner);
    // Each iteration holds one frame; a child added meanwhile after the current position is visited too.
    Handle<GameObject> late = AddObject("Late", parent);
    for (int i = 0; i < 6; ++i)
    {
        RunFrame();
    }
    ASSERT_EQ(mSeen->size(), 3u);
    EXPECT_EQ((*mSeen)[0].context.currentObject, a->GetPersistentIdentifier());
    EXPECT_EQ((*mSeen)[1].context.currentObject, b->GetPersistentIdentifier());
    EXPECT_EQ((*mSeen)[2].context.currentObject, late->GetPersistentIdentifier());
    EXPECT_EQ((*mSeen)[0].context.ownerObject, owner->GetPersistentIdentifier());
    EXPECT_EQ(SceneValue(index), 3.0);
    EXPECT_EQ(ProbeLog().back(), "after run");
    EXPECT_TRUE(each->GetSummary()->Equals("Repeat for each child in Parent"));

    // An object without children runs nothing.
    mSeen->clear();
    each->GetParentObject()->SetValue(owner->GetPersistentIdentifier());
    Start(script, owner);
    EXPECT_TRUE(mSeen->empty());
    EXPECT_TRUE(each->Complete());
}

TEST_F(LoopActionsTest, ArchiveFallbacks)
{
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    // An entry with nothing stored under it, so the values checked after Deserialize are the ones
    // used when a field is absent.
    const int repeatEntry = archive->AddValue(MakeTypeID("ATRP"), -1, uint8_t(0));
    Handle<RepeatAction> repeat(ObjectTracker::CreateObject<RepeatAction>(mPool));
    repeat->Deserialize(archive, repeatEntry);
    EXPECT_EQ(repeat->GetCount().Get(mPool), 0.0);
    EXPECT_TRUE(repeat->GetWait());
    const int eachEntry = archive->AddValue(MakeTypeID("ATRL"), -1, uint8_t(0));
    Handle<RepeatForEachAction> each(ObjectTracker::CreateObject<RepeatForEachAction>(mPool));
    each->Deserialize(archive, eachEntry);
    EXPECT_TRUE(each->GetWait());
    EXPECT_EQ(each->GetList().mSourceKind, 2u);

    // A round trip keeps the count and the sub-sequence.
    repeat->GetCount() = ValueReference(4.0);
    repeat->GetSubSequence()->AddAction<RepeatAction>();
    Handle<Archive> stored(ObjectTracker::CreateObject<Archive>(mPool));
    repeat->Serialize(stored, -1, true);
    Handle<RepeatAction> read(ObjectTracker::CreateObject<RepeatAction>(mPool));
    read->Deserialize(stored, stored->FindChildIDByType(MakeTypeID("ATRP"), -1));
    EXPECT_EQ(read->GetCount().Get(mPool), 4.0);
    EXPECT_EQ(read->GetSubSequence()->GetActionCount(), 1);
}
} // namespace
} // namespace Tvr::Test
