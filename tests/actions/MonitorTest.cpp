/*
 * Checks frame by frame how the action monitor starts, updates, pauses and drops sequences, and
 * how a run's context (owner, current object, parameters, clock, return value) reaches its
 * actions. RunAction executes actions at once until one has to wait; the sequence then sits in the
 * started list until a frame's pass moves it to the running list and updates it. Probes log their
 * runs and updates, and their callbacks let a test act while a run's context is available. The
 * tests at the end resolve object references from such a callback and check which failures reach
 * the debug log.
 */
#include "engine/actions/WaitAction.h"
#include "engine/core/DebugManager.h"
#include "engine/data/ValueReference.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/Project.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionMonitor.h"
#include "tests/actions/ActionFixture.h"
#include "tests/support/Instances.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace Tvr::Test
{
namespace
{
class MonitorTest : public ActionFixture
{
protected:
    // The value comes from the context of the run in progress, so this is meant to be called from
    // a probe's callback; elsewhere it returns 0.
    double ReadParameter1(const Handle<GameObject>& object)
    {
        Handle<VariableDatabase> database;
        ValueReference reference = ValueReference::FindVariable("Parameters/Parameter 1", object, mPool, database);
        return reference.Get(mPool);
    }
    // Changes the parameter of the run in progress only. A write made in a sub-sequence does not
    // come back to the run that started it.
    void WriteParameter1(const Handle<GameObject>& object, double value)
    {
        Handle<VariableDatabase> database;
        ValueReference reference = ValueReference::FindVariable("Parameters/Parameter 1", object, mPool, database);
        reference.Set(value, mPool);
    }
};

TEST_F(MonitorTest, StartedBeforeTheActionPassTheFirstUpdateComesInTheSameFrame)
{
    // A processor of phase 1 that runs before the action processor starts a sequence in frame N.
    Handle<ActionSequence> early = MakeSequence();
    AddProbe(early, "E", 1, true);
    mMonitor->RunAction(early, "Click", Handle<GameObject>(), DebugTag::Click);
    // The first action has run inside RunAction, but the entry waits in the started list until a
    // frame picks it up.
    EXPECT_EQ(mMonitor->GetStartedActions().size(), 1u);
    EXPECT_TRUE(mMonitor->GetRunningActions().empty());
    RunFrame();
    EXPECT_EQ(ProbeLog(), (Log{"E run", "E update"}));
    // An index of -1 means the sequence is not running: its last action has finished.
    EXPECT_EQ(early->GetCurrentIndex(), -1);

    // Started by an action during the pass: it waits in the started list and is updated one frame later.
    ProbeLog().clear();
    Handle<ActionSequence> inner = MakeSequence();
    AddProbe(inner, "I", 1, true);
    Handle<ActionSequence> outer = MakeSequence();
    Handle<ProbeAction> starter = AddProbe(outer, "O", 1, true);
    starter->onUpdate = [&](ProbeAction&) { mMonitor->RunActionWithCurrentContext(inner, "Case Check"); };
    mMonitor->RunAction(outer, "Start", Handle<GameObject>(), DebugTag::Start);
    RunFrame();
    EXPECT_EQ(ProbeLog(), (Log{"O run", "O update", "I run"}));
    EXPECT_EQ(mMonitor->GetStartedActions().size(), 1u);
    RunFrame();
    EXPECT_EQ(ProbeLog().back(), "I update");
}

TEST_F(MonitorTest, PauseInFrameNHoldsNewStartsUntilFrameNPlusOne)
{
    Handle<ActionSequence> breaking = MakeSequence();
    Handle<ProbeAction> pause = AddProbe(breaking, "P", 1, true);
    pause->onUpdate = [&](ProbeAction&) { mMonitor->PauseExecution(); };
    AddProbe(breaking, "P2", 0, false);
    Handle<ActionSequence> other = MakeSequence();
    Handle<ProbeAction> waiting = AddProbe(other, "W", 1, true);
    Handle<ProbeAction> lasting = AddProbe(other, "L", 5, false);
    AddProbe(other, "X", 0, false);
    // The start order matters: breaking is updated first, so the pause is already set when W
    // finishes and its sequence would go on to L.
    mMonitor->RunAction(breaking, "a", Handle<GameObject>(), DebugTag::Start);
    mMonitor->RunAction(other, "b", Handle<GameObject>(), DebugTag::Start);
    ProbeLog().clear();

    RunFrame();
    const uint32_t pausedIn = Frame();
    // P paused during the pass: nothing new starts, but W, already active, still gets its update.
    EXPECT_EQ(ProbeLog(), (Log{"P update", "W update"}));
    EXPECT_TRUE(mMonitor->IsPaused());
    // A second pause call changes nothing; clearing in the same frame does not end it.
    mMonitor->PauseExecution();
    mMonitor->ClearExecutionPaused();
    EXPECT_TRUE(mMonitor->IsPaused());

    ProbeLog().clear();
    RunFrame();
    EXPECT_EQ(Frame(), pausedIn + 1);
    // The test does nothing here to end the pause; running the next frame ends it, and what was
    // held back starts in that frame.
    EXPECT_FALSE(mMonitor->IsPaused());
    // L does not make its sequence wait, so X starts in the same frame although L has updates
    // left.
    EXPECT_EQ(ProbeLog(), (Log{"P2 run", "L run", "X run"}));
    EXPECT_EQ(lasting->Runs(), 1);
    (void)waiting;
}

TEST_F(MonitorTest, DebugBreakStyleActionStopsRunNextAndTheNextStartsAfterThePause)
{
    Handle<ActionSequence> sequence = MakeSequence();
    Handle<ProbeAction> breaker = AddProbe(sequence, "B", 0, false);
    breaker->onRun = [&](ProbeAction&) { mMonitor->PauseExecution(); };
    AddProbe(sequence, "C", 0, false);
    mMonitor->RunAction(sequence, "s", Handle<GameObject>(), DebugTag::Start);
    EXPECT_EQ(ProbeLog(), (Log{"B run"}));
    // The index already points at C, although C has not run, so the sequence can go on from there
    // once the pause is over.
    EXPECT_EQ(sequence->GetCurrentIndex(), 1);
    RunFrame();
    EXPECT_EQ(ProbeLog(), (Log{"B run", "C run"}));
    EXPECT_EQ(sequence->GetCurrentIndex(), -1);
}

TEST_F(MonitorTest, ContextChangesTravelToLaterFramesAndSubSequencesShareTheCurrentObject)
{
    Handle<GameObject> owner = AddObject("Owner");
    Handle<GameObject> target = AddObject("Target");
    // The parent runs a sub-sequence with its current context; the sub-sequence assigns the current
    // object and writes Parameter 1. The assignment reaches the parent, the parameter does not.
    Handle<ActionSequence> sub = MakeSequence();
    Handle<ProbeAction> assign = AddProbe(sub, "S", 0, false);
    assign->onRun = [&](ProbeAction&)
    {
        mMonitor->SetCurrentObject(target);
        WriteParameter1(owner, 99.0);
    };
    Handle<ActionSequence> parent = MakeSequence();
    Handle<ProbeAction> first = AddProbe(parent, "A", 0, false);
    first->onRun = [&](ProbeAction&) { WriteParameter1(owner, 7.0); };
    Handle<ProbeAction> call = AddProbe(parent, "Call", 0, false);
    // The sub-sequence finishes inside this call, so Observe, which comes next, already sees the
    // object it assigned.
    call->onRun = [&](ProbeAction&) { mMonitor->RunActionWithCurrentContext(sub, "Case Check"); };
    std::vector<uint64_t> seenCurrent;
    std::vector<double> seenParameter;
    // Sampled once on run and once in each of two updates, which gives the three values expected
    // below and covers the frames after the start.
    Handle<ProbeAction> observe = AddProbe(parent, "Observe", 2, true);
    auto record = [&](ProbeAction& action)
    {
        seenCurrent.push_back(action.GetCurrentObjectID());
        seenParameter.push_back(ReadParameter1(owner));
    };
    observe->onRun = record;
    observe->onUpdate = record;

    mMonitor->RunAction(parent, "Start", owner, DebugTag::Start);
    RunFrame();
    RunFrame();
    const std::vector<uint64_t> expectedCurrent(3, target->GetPersistentIdentifier());
    EXPECT_EQ(seenCurrent, expectedCurrent);
    // The 99 written by the sub-sequence stayed in its own context; the parent's 7 holds in all
    // three samples.
    EXPECT_EQ(seenParameter, (std::vector<double>{7.0, 7.0, 7.0}));
    // Outside any run the proxy reads 0 and a write changes nothing.
    WriteParameter1(owner, 5.0);
    EXPECT_EQ(ReadParameter1(owner), 0.0);
    EXPECT_EQ(mMonitor->GetParameter(0), 0.0);
    mMonitor->SetParameter(0, 1.0);
}

TEST_F(MonitorTest, SetCurrentObjectReachesOnlyCopiesOfTheSameRun)
{
    Handle<GameObject> owner = AddObject("Owner");
    Handle<GameObject> target = AddObject("Target");
    Handle<ActionSequence> one = MakeSequence();
    AddProbe(one, "1", 3, true);
    Handle<ActionSequence> two = MakeSequence();
    AddProbe(two, "2", 3, true);
    // Both runs have the same owner, so a shared owner is not what makes an assignment reach
    // another entry.
    mMonitor->RunAction(one, "a", owner, DebugTag::Start);
    mMonitor->RunAction(two, "b", owner, DebugTag::Start);
    RunFrame();
    ASSERT_EQ(mMonitor->GetRunningActions().size(), 2u);
    // Assigning inside a custom context copied from the first run reaches the first, not the second.
    ActionMonitor::ActionContext context = mMonitor->GetRunningActions()[0].context;
    Handle<ActionSequence> assigner = MakeSequence();
    Handle<ProbeAction> assign = AddProbe(assigner, "S", 0, false);
    assign->onRun = [&](ProbeAction&) { mMonitor->SetCurrentObject(target); };
    mMonitor->RunActionWithCustomContext(assigner, "t", context);
    EXPECT_EQ(mMonitor->GetRunningActions()[0].context.currentObject, target->GetPersistentIdentifier());
    EXPECT_EQ(mMonitor->GetRunningActions()[1].context.currentObject, 0u);
    // Without a running context nothing changes; an empty handle clears.
    mMonitor->SetCurrentObject(owner);
    EXPECT_EQ(mMonitor->GetRunningActions()[0].context.currentObject, target->GetPersistentIdentifier());
    assign->onRun = [&](ProbeAction&) { mMonitor->SetCurrentObject(Handle<GameObject>()); };
    mMonitor->RunActionWithCustomContext(assigner, "t", context);
    EXPECT_EQ(mMonitor->GetRunningActions()[0].context.currentObject, 0u);
}

TEST_F(MonitorTest, SequenceReleasedByItsHolderIsDroppedWithoutAnotherCall)
{
    Handle<ActionSequence> kept = MakeSequence();
    AddProbe(kept, "K", 5, true);
    Handle<ActionSequence> dropped = MakeSequence();
    AddProbe(dropped, "D", 5, true);
    mMonitor->RunAction(kept, "k", Handle<GameObject>(), DebugTag::Start);
    mMonitor->RunAction(dropped, "d", Handle<GameObject>(), DebugTag::Start);
    RunFrame();
    EXPECT_EQ(ProbeLog(), (Log{"K run", "D run", "K update", "D update"}));
    const uint64_t identifier = dropped->GetUniqueID();
    // This was the holder's handle. The monitor's entry does not keep the sequence going: the next
    // pass drops it without an update.
    dropped.Clear();
    ProbeLog().clear();
    RunFrame();
    EXPECT_EQ(ProbeLog(), (Log{"K update"}));
    EXPECT_EQ(mMonitor->GetRunningActions().size(), 1u);
    // Once the monitor let go of it, the sequence (and its action) is gone.
    EXPECT_FALSE(ObjectTracker::GetInstance()->IsValid(identifier));
}

TEST_F(MonitorTest, RemovedAndTwiceStartedSequences)
{
    Handle<ActionSequence> sequence = MakeSequence();
    AddProbe(sequence, "A", 4, true);
    mMonitor->RunAction(sequence, "a", Handle<GameObject>(), DebugTag::Start);
    // A second start adds a second entry: the sequence is advanced twice per frame.
    mMonitor->RunAction(sequence, "a", Handle<GameObject>(), DebugTag::Start);
    RunFrame();
    // A is run once, since the second start finds the sequence already active, but both entries
    // update it in the same frame.
    EXPECT_EQ(ProbeLog(), (Log{"A run", "A update", "A update"}));
    mMonitor->RemoveAction(mMonitor->GetRunningActions()[0]);
    mMonitor->RemoveAction(mMonitor->GetRunningActions()[0]);
    ProbeLog().clear();
    RunFrame();
    // A needs four updates and has had two, so the silence comes from the removals and not from a
    // finished action.
    EXPECT_TRUE(ProbeLog().empty());
    EXPECT_TRUE(mMonitor->GetRunningActions().empty());
}

TEST_F(MonitorTest, RunActionTakesTheClockOfTheNearestAncestorWithOne)
{
    Handle<GameObject> grandparent = AddObject("Grandparent");
    Handle<GameObject> parent = AddObject("Parent", grandparent);
    Handle<GameObject> child = AddObject("Child", parent);
    grandparent->SetClockIdentifier(77);
    // Starts at 1, a value none of the checks expects, so a callback that never ran would be
    // noticed.
    uint64_t seen = 1;
    Handle<ActionSequence> sequence = MakeSequence();
    Handle<ProbeAction> probe = AddProbe(sequence, "A", 0, false);
    probe->onRun = [&](ProbeAction& action) { seen = action.GetClockID(); };
    mMonitor->RunAction(sequence, "a", child, DebugTag::Start);
    EXPECT_EQ(seen, 77u);
    parent->SetClockIdentifier(5);
    mMonitor->RunAction(sequence, "a", child, DebugTag::Start);
    // The clock is looked up at each start: the same sequence now finds the parent's 5 before the
    // grandparent's 77.
    EXPECT_EQ(seen, 5u);
    mMonitor->RunAction(sequence, "a", Handle<GameObject>(), DebugTag::Start);
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(probe->GetClockID(), 0u);
}

TEST_F(MonitorTest, ReturnValueWritesGoToTheNamedVariableOnly)
{
    Handle<GameObject> owner = AddObject("Owner");
    Handle<VariableDatabase> scene = mScene->GetSceneVariables();
    const uint64_t result = scene->Create("Result", 0.0);
    // Both runs below use this same write; only the context they are started with decides where
    // the value goes.
    auto writeReturn = [&](ProbeAction&)
    {
        Handle<VariableDatabase> database;
        ValueReference reference = ValueReference::FindVariable("Return Value", owner, mPool, database);
        reference.Set(12.0, mPool);
    };
    Handle<ActionSequence> sequence = MakeSequence();
    AddProbe(sequence, "R", 0, false)->onRun = writeReturn;
    // Started by RunAction: the return value names no variable, and the write leaves no trace.
    mMonitor->RunAction(sequence, "a", owner, DebugTag::Start);
    EXPECT_EQ(scene->Get(result), 0.0);

    ActionMonitor::ActionContext context;
    context.ownerObject = owner->GetPersistentIdentifier();
    // This link is what gives the name "Return Value" a target: the write of 12 ends up in Result.
    context.returnValue.LinkToVariable(result, Handle<GameObjectReference>());
    mMonitor->RunActionWithCustomContext(sequence, "Trigger", context);
    EXPECT_EQ(scene->Get(result), 12.0);
}

// Object references, resolved from inside a run.
class ReferenceTest : public ActionFixture
{
protected:
    // Resolves one value inside a run of its own and returns the object found. RunAction executes
    // the probe at once, so result is filled before the return. The callback refers to locals of
    // this method and must not run again later; tests that reuse mProbe call only its resolve
    // method.
    Handle<GameObject> Resolve(uint64_t value, const Handle<GameObject>& owner, uint64_t current = 0)
    {
        Handle<GameObjectReference> reference = GameObjectReference::CreateMonitoredReference(value, mPool);
        Handle<GameObject> result;
        Handle<ActionSequence> sequence = MakeSequence();
        mProbe = AddProbe(sequence, "R", 0, false);
        mProbe->onRun = [&](ProbeAction& action)
        {
            // The context exists only once RunAction has set it up, so the current object is put
            // in from the callback, before the reference is resolved. A current of 0 leaves it
            // unset.
            if (current != 0)
            {
                mMonitor->GetRunningContext()->currentObject = current;
            }
            result = action.ResolveGameObjectReference(reference);
            mFolder = action.ResolveIndirectFolderPath(reference);
        };
        mMonitor->RunAction(sequence, "r", owner, DebugTag::Start);
        return result;
    }

    Handle<ProbeAction> mProbe;
    // Overwritten by each Resolve call, so it must be read before the next one. Null when the
    // reference names no folder.
    const char* mFolder = nullptr;
};

TEST_F(ReferenceTest, ValuesResolveAsTheyAreDefined)
{
    Handle<GameObject> root = AddObject("Root");
    Handle<GameObject> owner = AddObject("Owner", root);
    Handle<GameObject> other = AddObject("Other");
    owner->GetLayerPath()->Set("Folder/Sub");
    mScene->SetColorChannel(GameObjectReference::SpecialReferenceValues::Blue, other);
    mScene->SetColorChannel(static_cast<GameObjectReference::SpecialReferenceValues>(1024 + 3), root);

    // Value by value: 0 names nothing, 1 the owner, 2 the current object, 3 the owner's parent, 4
    // the owner's folder and 7 the channel set as Blue. Channel 8 was never set here. A number
    // such as other's identifier is looked up as an object, and an unknown one gives an empty
    // handle.
    EXPECT_FALSE(Resolve(0, owner).Valid());
    EXPECT_TRUE(Resolve(1, owner).Equal(owner));
    EXPECT_TRUE(Resolve(2, owner, other->GetPersistentIdentifier()).Equal(other));
    EXPECT_FALSE(Resolve(2, owner).Valid());
    EXPECT_TRUE(Resolve(3, owner).Equal(root));
    EXPECT_FALSE(Resolve(3, root).Valid());
    // A folder is not an object, so the handle is empty and the answer is in mFolder.
    EXPECT_FALSE(Resolve(4, owner).Valid());
    EXPECT_STREQ(mFolder, "Folder/Sub");
    Resolve(1, owner);
    EXPECT_EQ(mFolder, nullptr);
    EXPECT_TRUE(Resolve(7, owner).Equal(other));
    EXPECT_FALSE(Resolve(8, owner).Valid());
    EXPECT_TRUE(Resolve(1024 + 3, owner).Equal(root));
    EXPECT_TRUE(Resolve(other->GetPersistentIdentifier(), owner).Equal(other));
    EXPECT_FALSE(Resolve(0x7777777777, owner).Valid());

    // Channels resolve outside a run too; the context's objects do not.
    Handle<GameObjectReference> blue = GameObjectReference::CreateMonitoredReference(7, mPool);
    Handle<GameObjectReference> self = GameObjectReference::CreateMonitoredReference(1, mPool);
    // The run of mProbe is over, so there is no context: the channel comes from the scene and
    // still resolves, while the owner cannot.
    EXPECT_TRUE(mProbe->ResolveGameObjectReference(blue).Equal(other));
    EXPECT_FALSE(mProbe->ResolveGameObjectReference(self).Valid());

    // Names for summaries.
    Handle<GameObjectReference> named =
        GameObjectReference::CreateMonitoredReference(other->GetPersistentIdentifier(), mPool);
    EXPECT_STREQ(Action::GetGameObjectReferenceName(named), "Other");
    EXPECT_STREQ(Action::GetGameObjectReferenceName(self), "(this object)");
    EXPECT_STREQ(Action::GetGameObjectReferenceName(GameObjectReference::CreateMonitoredReference(0, mPool)), "????");
    EXPECT_STREQ(Action::GetGameObjectReferenceName(GameObjectReference::CreateMonitoredReference(0x7777777777, mPool)),
                 "????");
}

#ifdef TVR_EDITOR_BUILD
// Messages are written only by a play-in-editor player: mode 2 with a debug manager.
TEST_F(ReferenceTest, FailedReferencesAreLoggedWordForWordInAPlayInEditorPlayer)
{
    TempFolder folder;
    // The player created below takes its debug log from the editor's instance, so the editor comes
    // first.
    Handle<AppRoot> editor = GetEditorRoot(true);
    editor->GetDebugManager()->SetDebugFileName((folder / "log").c_str());
    // The editor's own instance (mode 1) keeps a debug log but runs no game: it reports nothing.
    {
        const int editorPool = editor->GetPool();
        Handle<ProbeAction> editorProbe(ObjectTracker::CreateObject<ProbeAction>(editorPool));
        const uint64_t editorLines = editor->GetDebugManager()->GetLineCount();
        editorProbe->ResolveGameObjectReference(GameObjectReference::CreateMonitoredReference(1, editorPool));
        EXPECT_EQ(editor->GetDebugManager()->GetLineCount(), editorLines);
    }
    // From here on the fixture, and with it AddObject and Resolve, works on the player instead of
    // its usual instance.
    UseInstance(GetEditorPlayerRoot(true, 1));
    Handle<DebugManager> debug = mRoot->GetDebugManager();
    ASSERT_TRUE(debug.Valid());
    Handle<GameObject> owner = AddObject("Owner");
    const uint64_t before = debug->GetLineCount();
    // Seven calls give five errors. Values 1, 2, 3 and 9 each produce their own message, in call
    // order; of the other three calls, one does.
    Resolve(1, Handle<GameObject>());
    Resolve(2, owner);
    Resolve(3, owner);
    Resolve(9, owner);
    Resolve(0x7777777777, owner);
    Resolve(0, owner);
    Resolve(4, owner);
    // Each run also writes its start line ("[Owner] (r): probe R"); the messages follow them.
    std::vector<std::string> errors;
    for (uint64_t line = before; line < debug->GetLineCount(); ++line)
    {
        if (debug->GetLogTagAbsolute(static_cast<int>(line)) == DebugTag::Error)
        {
            errors.emplace_back(debug->GetLogTextAbsolute(static_cast<int>(line)));
        }
    }
    ASSERT_EQ(errors.size(), 5u);
    EXPECT_NE(errors[0].find("** Action 'Probe' attempted to access (this object) but has no owner object!"),
              std::string::npos);
    EXPECT_NE(errors[1].find("** Action 'Probe' attempted to access the Current Object, but it has not been set."),
              std::string::npos);
    EXPECT_NE(errors[2].find("** Action Probe attempted to access the parent object, but its owner has no parent."),
              std::string::npos);
    EXPECT_NE(errors[3].find("** Action 'Probe' attempted to access the a color channel, but it has not been set."),
              std::string::npos);
    EXPECT_NE(errors[4].find("** Action 'Probe' requires an object reference that has not been set."),
              std::string::npos);
    // The fixture's handles into the player are dropped before the player is released, and the
    // editor goes last.
    mScene.Clear();
    mMonitor.Clear();
    Tvr::Test::ReleaseInstance(mRoot);
    editor.Clear();
    AppRoot::DeleteInstance(0);
}
#endif

TEST_F(ReferenceTest, ExportedPlayersStaySilent)
{
    // The fixture's usual instance has no debug manager, so a failed resolve must manage without
    // one and still return an empty handle.
    EXPECT_FALSE(mRoot->GetDebugManager().Valid());
    EXPECT_FALSE(Resolve(1, Handle<GameObject>()).Valid());
}
} // namespace
} // namespace Tvr::Test
