/*
 * Builds short action sequences, runs them in a test engine and checks how waits, clock changes,
 * click waits, debug breaks and notes behave. A test starts a sequence through mMonitor, which
 * runs actions at once as far as they complete, and then moves time on with RunFrame. Probes
 * placed after the action under test write to a shared log, so the log's last entry tells whether
 * the sequence got past it. Because that log is kept for the whole test, it has to be cleared
 * before a second sequence is judged by it. With TVR_EDITOR_BUILD, further tests use an editor
 * together with a player to check pausing and the debug log.
 */
#include "engine/actions/DebugBreakAction.h"
#include "engine/actions/NotesAction.h"
#include "engine/actions/SetClockAction.h"
#include "engine/actions/WaitAction.h"
#include "engine/actions/WaitForClickAction.h"
#include "engine/game/Project.h"
#include "engine/scene/GameComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/DebugManager.h"
#include "engine/core/Fields.h"
#include "engine/data/VariableDatabase.h"
#include "engine/scene/ComponentInterfaces.h"
#include "tests/actions/ActionFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace Tvr::Test
{
namespace
{
// Must differ from 0, which stands for the clock "None", and from 9, the parent's clock in the
// time-scale processor test; otherwise those checks could not tell the clocks apart.
constexpr uint64_t kClock = 0xC10C;

class TimeActionsTest : public ActionFixture
{
protected:
    // Stores the seconds as a fixed value. A test that needs a variable links the returned
    // action's seconds itself.
    Handle<WaitAction> AddWait(const Handle<ActionSequence>& sequence, double seconds)
    {
        Handle<WaitAction> wait = sequence->AddAction<WaitAction>();
        wait->GetSeconds() = ValueReference(seconds);
        return wait;
    }

    Handle<SetClockAction> AddSetClock(const Handle<ActionSequence>& sequence, uint64_t clock, double scale)
    {
        Handle<SetClockAction> set = sequence->AddAction<SetClockAction>();
        set->SetClock(clock);
        set->GetTimeScale() = ValueReference(scale);
        return set;
    }

    // Frames until the probe named "done" has run; -1 when it has not within the limit.
    int FramesUntilDone(int limit)
    {
        // The log is looked at only after a frame has run, so a "done run" left from before gives
        // 1, not 0. When the result is -1, all `limit` frames have still been run and game time
        // has moved on by that much.
        for (int frame = 1; frame <= limit; ++frame)
        {
            RunFrame();
            // The empty check must come first, as back() on an empty log is undefined. Only the
            // last entry counts: a probe logging after "done" in the same frame would hide it.
            if (!ProbeLog().empty() && ProbeLog().back() == "done run")
            {
                return frame;
            }
        }
        return -1;
    }

    // Sends the press, runs one frame and then sends the release without a frame after it. The
    // caller has to run another frame before the release can have an effect.
    void Click()
    {
        mRoot->GetInputManager()->MouseDownEvent(10.0f, 10.0f, 0);
        RunFrame();
        mRoot->GetInputManager()->MouseUpEvent(10.0f, 10.0f, false, 0);
    }
};

TEST_F(TimeActionsTest, WaitFollowsItsClocksTimeScale)
{
    // Frames of 0.5 s; the object's clock runs at half speed, so 2 s of it take 4 s of game time.
    Handle<GameObject> owner = AddObject("Owner");
    owner->SetClockIdentifier(kClock);
    mRoot->GetTimeManager()->SetTimeScale(kClock, 0.5f);
    Handle<ActionSequence> sequence = MakeSequence();
    AddWait(sequence, 2.0);
    AddProbe(sequence, "done", 0, false);
    mMonitor->RunAction(sequence, "Start", owner, DebugTag::Start);
    // Read after the start but before the first frame, so the difference below covers exactly the
    // counted frames: 8 x 0.5 s = 4 s.
    const float start = mRoot->GetTimeManager()->SecondsSinceStart();
    // Each frame adds 0.5 s x 0.5 = 0.25 s to the owner's clock, and 2 s / 0.25 s = 8 frames. The
    // limit of 20 lets a wait that ends late show its real frame count instead of -1.
    EXPECT_EQ(FramesUntilDone(20), 8);
    EXPECT_FLOAT_EQ(mRoot->GetTimeManager()->SecondsSinceStart() - start, 4.0f);
}

TEST_F(TimeActionsTest, WaitEdgeCases)
{
    Handle<VariableDatabase> variables = mScene->GetSceneVariables();
    const uint64_t seconds = variables->Create("Delay", 10.0);
    // A negative wait does not hold the sequence.
    Handle<ActionSequence> negative = MakeSequence();
    AddWait(negative, -1.0);
    AddProbe(negative, "done", 0, false);
    mMonitor->RunAction(negative, "s", Handle<GameObject>(), DebugTag::Start);
    // No frame has been run yet, so the wait and the probe both completed inside RunAction.
    EXPECT_EQ(ProbeLog().back(), "done run");

    // The seconds are read again at every check: lowering the variable ends the wait at the next check.
    ProbeLog().clear();
    Handle<ActionSequence> linked = MakeSequence();
    Handle<WaitAction> wait = linked->AddAction<WaitAction>();
    wait->GetSeconds().LinkToVariable(seconds, Handle<GameObjectReference>());
    AddProbe(linked, "done", 0, false);
    mMonitor->RunAction(linked, "s", Handle<GameObject>(), DebugTag::Start);
    RunFrame();
    RunFrame();
    EXPECT_TRUE(ProbeLog().empty());
    // Two frames have put 1 s on the wait: too little for 10 s, but already more than 0.5 s, so
    // the very next check passes.
    variables->UpdateValue(seconds, 0.5);
    RunFrame();
    EXPECT_EQ(ProbeLog().back(), "done run");
    // The summary shows the variable's present value, not the 10 that the wait started with.
    EXPECT_TRUE(wait->GetSummary()->Equals("Wait 0.5 seconds"));
}

TEST_F(TimeActionsTest, SetClockFreezesAndResumesWaitsOnThatClockOnly)
{
    Handle<GameObject> slowed = AddObject("Slowed");
    slowed->SetClockIdentifier(kClock);
    mRoot->GetTimeManager()->RegisterClock(kClock);
    Handle<ActionSequence> waiting = MakeSequence();
    AddWait(waiting, 2.0);
    AddProbe(waiting, "done", 0, false);
    mMonitor->RunAction(waiting, "w", slowed, DebugTag::Start);
    // One frame at normal speed uses up 0.5 s of the 2 s wait before the clock is frozen.
    RunFrame();

    Handle<ActionSequence> freeze = MakeSequence();
    AddSetClock(freeze, kClock, 0.0);
    mMonitor->RunAction(freeze, "f", Handle<GameObject>(), DebugTag::Start);
    // The freezing sequence has already finished without a frame, so the new scale is in force
    // before the next one.
    EXPECT_EQ(freeze->GetCurrentIndex(), -1);
    // Ten frames are 5 s of game time, more than enough for the wait if its clock still ran. The
    // elapsed time read next depends on these frames having passed.
    EXPECT_EQ(FramesUntilDone(10), -1);
    const double frozenAt = mRoot->GetTimeManager()->GetClock(kClock).mElapsed;
    EXPECT_EQ(frozenAt, 0.5);

    Handle<ActionSequence> resume = MakeSequence();
    AddSetClock(resume, kClock, 1.0);
    mMonitor->RunAction(resume, "r", Handle<GameObject>(), DebugTag::Start);
    // 1.5 s were left: three frames of 0.5 s.
    EXPECT_EQ(FramesUntilDone(10), 3);

    // Clock "None" changes nothing.
    Handle<ActionSequence> none = MakeSequence();
    AddSetClock(none, 0, 0.0);
    mMonitor->RunAction(none, "n", Handle<GameObject>(), DebugTag::Start);
    // A scale of 0 was asked for, so a scale still at 1 shows that the action left clock 0 alone.
    EXPECT_EQ(mRoot->GetTimeManager()->GetClock(0).mTimeScale, 1.0f);
}

TEST_F(TimeActionsTest, SetClockReadsTakeTheScaleWhenRunAndDescribeTheProjectsClocks)
{
    Handle<VariableDatabase> variables = mScene->GetSceneVariables();
    const uint64_t scale = variables->Create("Scale", 0.25);
    Handle<ActionSequence> sequence = MakeSequence();
    Handle<SetClockAction> set = sequence->AddAction<SetClockAction>();
    set->SetClock(kClock);
    set->GetTimeScale().LinkToVariable(scale, Handle<GameObjectReference>());
    mMonitor->RunAction(sequence, "s", Handle<GameObject>(), DebugTag::Start);
    variables->UpdateValue(scale, 3.0);
    // The variable is already 3 here, yet the clock keeps 0.25: the scale is taken once, when the
    // action runs, unlike the seconds of a wait, which are read again while it holds.
    EXPECT_EQ(mRoot->GetTimeManager()->GetClock(kClock).mTimeScale, 0.25f);

    // A stored entry without its time scale reads a scale of 0.
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    // Builds the entry by hand: the clock's identifier is a child of the 'CLOK' entry, and no
    // child for the time scale is added.
    const int entry = archive->AddValue(MakeTypeID("CLOK"), -1, uint8_t(0));
    archive->AddValue(MakeTypeID("CLTP"), entry, kClock);
    Handle<SetClockAction> read(ObjectTracker::CreateObject<SetClockAction>(mPool));
    read->Deserialize(archive, entry);
    EXPECT_EQ(read->GetClock(), kClock);
    EXPECT_EQ(read->GetTimeScale().Get(mPool), 0.0);

    // The project's clocks name the choices and the summary.
    Handle<Project> project = mRoot->GetProject();
    const ActionDescription* description = set->Describe();
    const FieldInfo& clockField = description->description->fields[0];
    // The "None" check holds only for a project without clocks, so it is skipped if the project
    // already has some.
    if (project->GetClockCount() == 0)
    {
        EXPECT_EQ(clockField.choiceCount, 1);
        EXPECT_STREQ(clockField.choices[0], "None");
    }
    const int index = project->AddClock("Enemies", 1.0f);
    // AddClock takes no identifier, so the record is copied out, given kClock and written back.
    // Changing the copy alone would not reach the project, and the summary could not match the
    // action's clock to "Enemies".
    Project::ClockRecord record = project->GetClock(index);
    record.identifier = kClock;
    project->UpdateClock(index, record);
    description = set->Describe();
    EXPECT_EQ(description->description->fields[0].choiceCount, project->GetClockCount());
    // The summary reads the linked variable afresh and shows 3, although the clock itself was set
    // to 0.25.
    EXPECT_TRUE(set->GetSummary()->Equals("Set Enemies clock's time scale to 3"));
    set->SetClock(0);
    EXPECT_TRUE(set->GetSummary()->Equals("Set NONE clock's time scale to 3"));
}

TEST_F(TimeActionsTest, WaitForClickNeedsAReleaseInALaterFrameAndHoldsClicksMeanwhile)
{
    Handle<GameObject> owner = AddObject("Owner");
    const uint64_t id = owner->GetPersistentIdentifier();
    Handle<InputManager> input = mRoot->GetInputManager();
    Handle<ActionSequence> sequence = MakeSequence();
    // This probe holds the sequence for two updates, so the click wait starts in the second frame
    // below, the same one that handles the release.
    AddProbe(sequence, "before", 2, true);
    sequence->AddAction<WaitForClickAction>();
    AddProbe(sequence, "done", 0, false);
    mMonitor->RunAction(sequence, "Click", owner, DebugTag::Click);

    // The release comes in the frame in which the wait starts: not taken.
    input->MouseDownEvent(10.0f, 10.0f, 0);
    RunFrame();
    input->MouseUpEvent(10.0f, 10.0f, false, 0);
    RunFrame();
    EXPECT_EQ(ProbeLog().back(), "before update");
    EXPECT_TRUE(input->IsExclusiveReceiver(id));
    // id + 1 simply serves as an identifier other than the owner's: while the wait holds the
    // input, other objects get no mouse events.
    EXPECT_FALSE(input->CanObjectReceiveMouseEvents(id + 1));
    RunFrame();
    EXPECT_EQ(ProbeLog().back(), "before update");

    Click();
    // The release has been sent but no frame has handled it yet, so the wait must still be
    // holding.
    EXPECT_NE(ProbeLog().back(), "done run");
    RunFrame();
    EXPECT_EQ(ProbeLog().back(), "done run");
    EXPECT_FALSE(input->IsExclusiveReceiver(id));
    EXPECT_TRUE(input->CanObjectReceiveMouseEvents(id + 1));
}

TEST_F(TimeActionsTest, WaitForClickGivesBackItsReceiverWhenAbandoned)
{
    Handle<GameObject> owner = AddObject("Owner");
    const uint64_t id = owner->GetPersistentIdentifier();
    Handle<InputManager> input = mRoot->GetInputManager();
    {
        // The block limits the lifetime of the test's only handle to the sequence; leaving it is
        // what abandons the wait.
        Handle<ActionSequence> sequence = MakeSequence();
        sequence->AddAction<WaitForClickAction>();
        mMonitor->RunAction(sequence, "Click", owner, DebugTag::Click);
        RunFrame();
        // Without this check the later one would prove nothing, since a receiver that was never
        // added would also be absent.
        EXPECT_TRUE(input->IsExclusiveReceiver(id));
    }
    // The holder let go mid-wait: the monitor drops the sequence and the action with it.
    RunFrame();
    EXPECT_FALSE(input->IsExclusiveReceiver(id));
    EXPECT_TRUE(input->CanObjectReceiveMouseEvents(id + 1));

    // Without block clicks nothing is held; without an owner nothing is added.
    Handle<ActionSequence> open = MakeSequence();
    open->AddAction<WaitForClickAction>()->SetBlockClicks(false);
    mMonitor->RunAction(open, "Click", owner, DebugTag::Click);
    Handle<ActionSequence> ownerless = MakeSequence();
    ownerless->AddAction<WaitForClickAction>();
    mMonitor->RunAction(ownerless, "Click", Handle<GameObject>(), DebugTag::Click);
    EXPECT_FALSE(input->IsExclusiveReceiver(id));
    // A missing owner would show up as identifier 0 if the wait had registered it anyway.
    EXPECT_FALSE(input->IsExclusiveReceiver(0));
    EXPECT_TRUE(open->GetAction(0)->GetSummary()->Equals("Wait for click"));
    EXPECT_TRUE(ownerless->GetAction(0)->GetSummary()->Equals("Wait for click (block clicks)"));
}

TEST_F(TimeActionsTest, DebugBreakInAPlayerCompletesAtOnce)
{
    Handle<ActionSequence> sequence = MakeSequence();
    sequence->AddAction<DebugBreakAction>();
    AddProbe(sequence, "done", 0, false);
    RunFrame();
    mMonitor->RunAction(sequence, "s", Handle<GameObject>(), DebugTag::Start);
    EXPECT_EQ(ProbeLog().back(), "done run");
    EXPECT_FALSE(mMonitor->IsPaused());
    EXPECT_TRUE(sequence->GetAction(0)->GetSummary()->Equals("Break"));
}

TEST_F(TimeActionsTest, NotesDoNothingAndAreLeftOutOfThePlayersForm)
{
    Handle<ActionSequence> sequence = MakeSequence();
    AddProbe(sequence, "A", 0, false);
    Handle<NotesAction> notes = sequence->AddAction<NotesAction>();
    AddProbe(sequence, "done", 0, false);
    notes->SetNotes("Door opens here");
    mMonitor->RunAction(sequence, "s", Handle<GameObject>(), DebugTag::Start);
    // Both probes ran within RunAction and nothing was logged between them, so the note neither
    // holds the sequence nor leaves a trace.
    EXPECT_EQ(ProbeLog(), (Log{"A run", "done run"}));
    EXPECT_TRUE(notes->GetSummary()->Equals("Door opens here"));

    // Uses a fresh archive per call, so one form's entries cannot be counted for the other.
    auto hasNotes = [&](bool playerForm)
    {
        Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
        notes->Serialize(archive, -1, playerForm);
        return archive->GetCount(MakeTypeID("NTID")) == 1;
    };
    EXPECT_FALSE(hasNotes(true));
#ifdef TVR_EDITOR_BUILD
    EXPECT_TRUE(hasNotes(false));
    // An emptied text is kept as empty, and saved so.
    FieldInstance* fields = notes->GetInfo(false);
    ASSERT_NE(fields, nullptr);
    EXPECT_STREQ(fields[0].value.text, "Door opens here");
    fields[0].value.text = "";
    notes->UpdateInfo(fields);
    EXPECT_TRUE(notes->GetSummary()->Equals(""));
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    notes->Serialize(archive, -1, false);
    const int stored = archive->FindEntryIndex(MakeTypeID("NTID"), 0);
    ASSERT_GE(stored, 0);
    // The entry is there with a length of 1 even though the text is empty, so an emptied note
    // differs from one that was not saved.
    EXPECT_EQ(archive->GetLength(stored), 1u);
    Handle<NotesAction> read(ObjectTracker::CreateObject<NotesAction>(mPool));
    // Gives the new action a text first, so that the empty summary can only come from the archive
    // and not from its initial state.
    read->SetNotes("old");
    read->Deserialize(archive, 0);
    EXPECT_TRUE(read->GetSummary()->Equals(""));
#else
    EXPECT_FALSE(hasNotes(false));
    EXPECT_EQ(notes->GetInfo(false), nullptr);
#endif
}

// A component of the time-scale kind, standing in for the one its own issue brings.
class ClockComponent : public GameComponent, public TimeScaleClock
{
public:
    static constexpr uint32_t kTypeIdentifier = TimeScaleClock::kTypeIdentifier;
    FieldInstance* GetInfo(bool) override { return nullptr; }
    void UpdateInfo(const FieldInstance*) override {}
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    const StructDescription* Describe() override { return nullptr; }
    uint64_t GetClockIdentifier() const override { return clock; }
    // Changed directly by the test between frames and read through GetClockIdentifier.
    uint64_t clock = 0;
};

TEST_F(TimeActionsTest, TimeScaleProcessorHandsObjectsTheirClockEveryFrame)
{
    Handle<GameObject> parent = AddObject("Parent");
    Handle<GameObject> child = AddObject("Child", parent);
    parent->SetClockIdentifier(9);
    Handle<ClockComponent> component = child->AddComponent<ClockComponent>();
    component->clock = kClock;
    // A disabled object must still be given its clock, as the next check shows.
    child->SetEnabled(false);
    RunFrame();
    EXPECT_EQ(child->GetClockIdentifier(), kClock);
    component->clock = 0;
    RunFrame();
    // A component clock of 0 is handed over too, replacing the earlier kClock instead of leaving
    // it in place.
    EXPECT_EQ(child->GetClockIdentifier(), 0u);

    // A sequence run for the child then takes the parent's clock.
    uint64_t seen = 1;
    Handle<ActionSequence> sequence = MakeSequence();
    AddProbe(sequence, "A", 0, false)->onRun = [&](ProbeAction& action) { seen = action.GetClockID(); };
    mMonitor->RunAction(sequence, "s", child, DebugTag::Start);
    EXPECT_EQ(seen, 9u);
}

#ifdef TVR_EDITOR_BUILD
// Runs its tests on a player beside an editor instance. The helpers of TimeActionsTest work
// unchanged, because they go through the fixture members that UseInstance switches over.
class EditorActionsTest : public TimeActionsTest
{
protected:
    void SetUp() override
    {
        TimeActionsTest::SetUp();
        mEditor = GetEditorRoot(true);
        mEditor->GetDebugManager()->SetDebugFileName((mFolder / "log").c_str());
        UseInstance(GetEditorPlayerRoot(true, 1));
        // Fetched after UseInstance, so that it belongs to the player the sequences run on.
        mDebug = mRoot->GetDebugManager();
        ASSERT_TRUE(mDebug.Valid());
    }
    void TearDown() override
    {
        // The handles are let go before the instances behind them are taken down: this one before
        // the base class cleans up, mEditor before instance 0 is deleted.
        mDebug.Clear();
        TimeActionsTest::TearDown();
        mEditor.Clear();
        AppRoot::DeleteInstance(0);
        // The callback is static and would outlive the test, so it is reset here for the tests
        // that follow.
        DebugManager::SetPausePlayerCallback(nullptr);
    }

    // Returns the log lines from the absolute index `first` to the end. Callers take GetLineCount
    // before the run, so older lines stay out; with nothing new the result is empty.
    std::vector<std::string> LinesFrom(uint64_t first)
    {
        std::vector<std::string> lines;
        for (uint64_t line = first; line < mDebug->GetLineCount(); ++line)
        {
            lines.emplace_back(mDebug->GetLogTextAbsolute(static_cast<int>(line)));
        }
        return lines;
    }

    TempFolder mFolder;
    Handle<AppRoot> mEditor;
    Handle<DebugManager> mDebug;
};

// Kept outside the test so that a lambda without captures can count in it. It keeps its value
// between tests, hence the reset at the start of the one that uses it.
int gPlayerPauses = 0;

TEST_F(EditorActionsTest, DebugBreakPausesPlayAndTheSequenceGoesOnInALaterFrame)
{
    gPlayerPauses = 0;
    DebugManager::SetPausePlayerCallback([] { ++gPlayerPauses; });
    Handle<ActionSequence> other = MakeSequence();
    AddProbe(other, "other", 3, true);
    Handle<ActionSequence> sequence = MakeSequence();
    sequence->AddAction<DebugBreakAction>();
    AddProbe(sequence, "done", 0, false);
    RunFrame();
    mMonitor->RunAction(sequence, "s", Handle<GameObject>(), DebugTag::Start);
    EXPECT_TRUE(mMonitor->IsPaused());
    EXPECT_EQ(gPlayerPauses, 1);
    // While paused nothing starts, not even a new sequence's first action.
    mMonitor->RunAction(other, "o", Handle<GameObject>(), DebugTag::Start);
    // Covers both sequences: neither the probe behind the break nor the newly started "other" has
    // run.
    EXPECT_TRUE(ProbeLog().empty());
    // Nothing resumes the monitor explicitly; running one frame is enough to lift the pause.
    RunFrame();
    EXPECT_FALSE(mMonitor->IsPaused());
    // The held start comes first in the next frame's pass.
    EXPECT_EQ(ProbeLog(), (Log{"done run", "other run"}));
}

TEST_F(EditorActionsTest, EachStartedActionWritesOneDebugLogLine)
{
    Handle<GameObject> owner = AddObject("Hero");
    Handle<ActionSequence> sequence = MakeSequence();
    // A negative wait completes at once, so each run ends inside RunAction and the same sequence
    // can be started three times without a frame between.
    AddWait(sequence, -1.0);
    AddProbe(sequence, "skipped", 0, false);
    sequence->SetEnabled(1, false);
    AddProbe(sequence, "done", 0, false);
    const uint64_t first = mDebug->GetLineCount();
    mMonitor->RunAction(sequence, "Click", owner, DebugTag::Click);
    mMonitor->RunAction(sequence, "", owner, DebugTag::Start);
    mMonitor->RunAction(sequence, "Drag Start", Handle<GameObject>(), DebugTag::Drag);
    const std::vector<std::string> lines = LinesFrom(first);
    ASSERT_EQ(lines.size(), 6u);
    // Only the end is compared, so whatever precedes it in a line does not matter. The size check
    // must come first: with a text shorter than the tail, the unsigned subtraction would wrap to a
    // huge position and compare would throw.
    auto endsWith = [](const std::string& text, const std::string& tail)
    { return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0; };
    EXPECT_TRUE(endsWith(lines[0], "Click: [Hero] (Click): Wait -1 seconds")) << lines[0];
    EXPECT_TRUE(endsWith(lines[1], "Click: [Hero] (Click): probe done")) << lines[1];
    // An empty run name leaves out the part in parentheses altogether.
    EXPECT_TRUE(endsWith(lines[2], "Start: [Hero]: Wait -1 seconds")) << lines[2];
    EXPECT_TRUE(endsWith(lines[4], "Drag: [none] (Drag Start): Wait -1 seconds")) << lines[4];
    EXPECT_EQ(mDebug->GetLogTagAbsolute(static_cast<int>(first)), DebugTag::Click);
}
#endif
} // namespace
} // namespace Tvr::Test
