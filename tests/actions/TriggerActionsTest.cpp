#include "engine/actions/SendTriggerAction.h"
#include "engine/actions/WaitForTrigger.h"
#include "engine/core/Archive.h"
#include "tests/actions/LogicFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Tvr::Test
{
namespace
{
using Type = EventComponent::EventType;

class TriggerActionsTest : public LogicFixture
{
protected:
    Handle<SendTriggerAction> AddSend(const Handle<ActionSequence>& sequence, const Handle<GameObject>& target,
                                      const char* name = nullptr, int32_t scope = 0)
    {
        Handle<SendTriggerAction> send = sequence->AddAction<SendTriggerAction>();
        send->GetTarget()->SetValue(target.Valid() ? target->GetPersistentIdentifier() : 0);
        if (name != nullptr)
        {
            send->SetTriggerType(1);
            send->SetTriggerName(name);
            send->SetSearchScope(scope);
        }
        return send;
    }
};

TEST_F(TriggerActionsTest, PlainTriggerStartsTheTriggerReceiversInComponentOrder)
{
    Handle<GameObject> owner = AddObject("Owner");
    Handle<GameObject> target = AddObject("Target");
    AddRecorder(AddReceiver(target, Type::Trigger), "first");
    AddRecorder(AddReceiver(target, Type::Start), "start");
    AddRecorder(AddReceiver(target, Type::Trigger), "second");
    Handle<ActionSequence> script = MakeSequence();
    AddSend(script, target);
    Start(script, owner);
    EXPECT_EQ(SeenNames(), (Log{"first", "second"}));
    // Without 'VALS' each receiver runs in a fresh context of its own, on its own clock, tagged Trigger.
    EXPECT_EQ((*mSeen)[0].context.ownerObject, target->GetPersistentIdentifier());
    EXPECT_EQ((*mSeen)[0].context.debugTag, DebugTag::Trigger);
    EXPECT_EQ((*mSeen)[0].context.currentObject, 0u);
}

TEST_F(TriggerActionsTest, NamedTriggerIgnoresCaseAndRunsEveryLibrary)
{
    Handle<GameObject> owner = AddObject("Owner");
    Handle<GameObject> target = AddObject("Target");
    AddRecorder(AddCommand(target, "Open Door"), "library 1");
    Handle<ActionLibraryComponent> second = target->AddComponent<ActionLibraryComponent>();
    AddRecorder(AddCommand(second, "Close"), "close");
    AddRecorder(AddCommand(second, "OPEN DOOR"), "library 2");
    Handle<ActionSequence> script = MakeSequence();
    AddSend(script, target, "open door");
    Start(script, owner);
    EXPECT_EQ(SeenNames(), (Log{"library 1", "library 2"}));
}

TEST_F(TriggerActionsTest, ScopesReachParentsNearestFirstThenDescendantsInPreOrder)
{
    Handle<GameObject> owner = AddObject("Owner");
    Handle<GameObject> grandparent = AddObject("Grandparent");
    Handle<GameObject> parent = AddObject("Parent", grandparent);
    Handle<GameObject> target = AddObject("Target", parent);
    Handle<GameObject> child1 = AddObject("Child1", target);
    Handle<GameObject> grandchild = AddObject("Grandchild", child1);
    Handle<GameObject> child2 = AddObject("Child2", target);
    Handle<GameObject> lonely = AddObject("Lonely");
    for (const Handle<GameObject>& object : {grandparent, parent, target, child1, grandchild, child2, lonely})
    {
        AddRecorder(AddCommand(object, "go"), object->GetName()->CString());
    }
    struct Case
    {
        int32_t scope;
        Handle<GameObject> target;
        Log expected;
    };
    const Case cases[] = {
        {0, target, {"Target"}},
        {1, target, {"Target", "Parent", "Grandparent"}},
        {2, target, {"Target", "Child1", "Grandchild", "Child2"}},
        {3, target, {"Target", "Parent", "Grandparent", "Child1", "Grandchild", "Child2"}},
        {3, lonely, {"Lonely"}},
        // Outside a session the broadcast runs the target's own libraries only.
        {4, target, {"Target"}},
    };
    for (const Case& c : cases)
    {
        mSeen->clear();
        Handle<ActionSequence> script = MakeSequence();
        AddSend(script, c.target, "GO", c.scope);
        Start(script, owner);
        EXPECT_EQ(SeenNames(), c.expected) << "scope " << c.scope;
    }
}

TEST_F(TriggerActionsTest, ValuesContextAndReturnValueShapeTheReceiversContext)
{
    constexpr uint64_t kOwnerClock = 0xC1;
    constexpr uint64_t kReceiverClock = 0xC2;
    Handle<GameObject> owner = AddObject("Owner");
    owner->SetClockIdentifier(kOwnerClock);
    Handle<GameObject> current = AddObject("Current");
    Handle<GameObject> target = AddObject("Target");
    target->SetClockIdentifier(kReceiverClock);
    const uint64_t counter = SceneVariable("Counter", 5.0);
    const uint64_t result = SceneVariable("Result", 0.0);
    // Each receiver bumps the counter: the next one's parameter shows that it was evaluated afresh.
    for (const char* name : {"r1", "r2"})
    {
        Handle<ProbeAction> probe = AddRecorder(AddReceiver(target, Type::Trigger), name);
        auto record = probe->onRun;
        probe->onRun = [this, record, counter](ProbeAction& self)
        {
            record(self);
            SetSceneValue(counter, SceneValue(counter) + 1.0);
        };
    }

    auto run = [&](bool values, bool context, int parameters, bool returnVariable)
    {
        mSeen->clear();
        Handle<ActionSequence> script = MakeSequence();
        Handle<SendTriggerAction> send = AddSend(script, target);
        send->SetSendValues(values);
        send->SetSendContext(context);
        send->SetParameters(std::vector<ValueReference>(static_cast<size_t>(parameters), Linked(counter)));
        if (returnVariable)
        {
            send->GetReturnValue() = Linked(result);
        }
        ActionMonitor::ActionContext caller;
        caller.ownerObject = owner->GetPersistentIdentifier();
        caller.currentObject = current->GetPersistentIdentifier();
        caller.clock = kOwnerClock;
        caller.parameters[5] = 42.0;
        mMonitor->RunActionWithCustomContext(script, "caller", caller);
        return caller.contextIdentifier;
    };

    // 'VALS' with nothing to pass starts the receivers as without it: their own clock.
    run(true, false, 0, false);
    ASSERT_EQ(mSeen->size(), 2u);
    EXPECT_EQ((*mSeen)[0].context.clock, kReceiverClock);

    // A return variable alone switches to a custom context on clock 0 with no current object.
    run(true, false, 0, true);
    ASSERT_EQ(mSeen->size(), 2u);
    EXPECT_EQ((*mSeen)[0].context.clock, 0u);
    EXPECT_EQ((*mSeen)[0].context.currentObject, 0u);
    EXPECT_EQ((*mSeen)[0].context.ownerObject, target->GetPersistentIdentifier());
    EXPECT_EQ((*mSeen)[0].context.returnValue.GetVariableIdentifier(), result);
    EXPECT_EQ((*mSeen)[0].context.debugTag, DebugTag::Trigger);

    // 'CNTX' keeps the caller's current object, clock and context identifier; parameters are evaluated per
    // started sequence, and those beyond the count (and the caller's own) read 0.
    SetSceneValue(counter, 10.0);
    const uint64_t callerContext = run(true, true, 2, false);
    ASSERT_EQ(mSeen->size(), 2u);
    const ActionMonitor::ActionContext& first = (*mSeen)[0].context;
    EXPECT_EQ(first.clock, kOwnerClock);
    EXPECT_EQ(first.currentObject, current->GetPersistentIdentifier());
    EXPECT_EQ(first.contextIdentifier, callerContext);
    EXPECT_EQ(first.ownerObject, target->GetPersistentIdentifier());
    EXPECT_EQ(first.parameters[0], 10.0);
    EXPECT_EQ(first.parameters[1], 10.0);
    EXPECT_EQ(first.parameters[2], 0.0);
    EXPECT_EQ(first.parameters[5], 0.0);
    EXPECT_EQ((*mSeen)[1].context.parameters[0], 11.0);

    // Without 'VALS' nothing of it travels.
    run(false, true, 2, true);
    EXPECT_EQ((*mSeen)[0].context.clock, kReceiverClock);
    EXPECT_EQ((*mSeen)[0].context.parameters[0], 0.0);
}

TEST_F(TriggerActionsTest, WaitHoldsUntilTheLastStartedSequenceFinishesAndRunningOnesAreNotRestarted)
{
    Handle<GameObject> owner = AddObject("Owner");
    Handle<GameObject> target = AddObject("Target");
    Handle<ActionSequence> slow = AddReceiver(target, Type::Trigger);
    Handle<ProbeAction> slowProbe = AddProbe(slow, "slow", 2, true);
    AddProbe(AddReceiver(target, Type::Trigger), "quick", 0, false);
    Handle<ActionSequence> script = MakeSequence();
    Handle<SendTriggerAction> send = AddSend(script, target);
    send->SetWait(true);
    AddProbe(script, "done", 0, false);
    Start(script, owner);
    EXPECT_EQ(send->GetWaitedSequences().size(), 1u);
    RunFrame();
    EXPECT_NE(ProbeLog().back(), "done run");
    RunFrame();
    EXPECT_EQ(ProbeLog().back(), "done run");

    // Every started sequence done at once: the send completes in its own frame.
    ProbeLog().clear();
    Handle<ActionSequence> quickOnly = MakeSequence();
    Handle<GameObject> other = AddObject("Other");
    AddProbe(AddReceiver(other, Type::Trigger), "quick", 0, false);
    AddSend(quickOnly, other)->SetWait(true);
    AddProbe(quickOnly, "done", 0, false);
    Start(quickOnly, owner);
    EXPECT_EQ(ProbeLog().back(), "done run");

    // A receiver still running is left alone.
    Start(slow, target);
    Handle<ActionSequence> again = MakeSequence();
    AddSend(again, target);
    Start(again, owner);
    EXPECT_EQ(slowProbe->Runs(), 2);
}

TEST_F(TriggerActionsTest, ArchiveFormsIncludingOlderAndOversizedEntries)
{
    Handle<GameObject> target = AddObject("Target");
    const uint64_t result = SceneVariable("Result", 0.0);
    Handle<SendTriggerAction> send(ObjectTracker::CreateObject<SendTriggerAction>(mPool));
    send->GetTarget()->SetValue(target->GetPersistentIdentifier());
    send->SetTriggerType(1);
    send->SetTriggerName("Hello");
    send->SetSearchScope(3);
    send->SetWait(true);
    send->SetSendValues(true);
    send->SetLogError(false);
    send->SetParameters({ValueReference(1.0), ValueReference(2.0)});
    send->GetReturnValue() = Linked(result);
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    send->Serialize(archive, -1, true);
    const int entry = archive->FindChildIDByType(MakeTypeID("SDTG"), -1);
    ASSERT_GE(entry, 0);
    Handle<SendTriggerAction> read(ObjectTracker::CreateObject<SendTriggerAction>(mPool));
    read->Deserialize(archive, entry);
    EXPECT_EQ(read->GetTarget()->GetValue(), target->GetPersistentIdentifier());
    EXPECT_TRUE(read->GetTriggerName()->Equals("Hello"));
    EXPECT_EQ(read->GetSearchScope(), 3);
    EXPECT_TRUE(read->GetWait());
    EXPECT_TRUE(read->GetSendValues());
    EXPECT_FALSE(read->GetSendContext());
    EXPECT_FALSE(read->GetLogError());
    ASSERT_EQ(read->GetParameterCount(), 2);
    EXPECT_EQ(read->GetParameter(1).Get(mPool), 2.0);
    EXPECT_EQ(read->GetReturnValue().GetVariableIdentifier(), result);
    EXPECT_TRUE(read->GetSummary()->Equals("Trigger Target (and parents + children) with 'Hello'"));

    // 'PARM' claiming 12 with 12 children: ten are taken.
    Handle<Archive> big(ObjectTracker::CreateObject<Archive>(mPool));
    const int bigEntry = big->AddValue(MakeTypeID("SDTG"), -1, uint8_t(0));
    big->AddValue(MakeTypeID("TARG"), bigEntry, uint64_t(5));
    const int parameters = big->AddValue(MakeTypeID("PARM"), bigEntry, int32_t(12));
    for (int i = 0; i < 12; ++i)
    {
        big->AddValue(MakeTypeID("PARA"), parameters, ValueReference(i + 1.0).SerializeToInfo());
    }
    read->Deserialize(big, bigEntry);
    EXPECT_EQ(read->GetParameterCount(), 10);
    EXPECT_EQ(read->GetParameter(9).Get(mPool), 10.0);
    // Missing 'VALS' follows 'CNTX'; missing 'EROR' is on; no 'TGNM' leaves the name empty.
    EXPECT_FALSE(read->GetSendValues());
    EXPECT_TRUE(read->GetLogError());
    EXPECT_EQ(read->GetTriggerName()->Length(), 0);

    // The older layout: no 'TARG', the target in the payload, everything else reset.
    Handle<Archive> old(ObjectTracker::CreateObject<Archive>(mPool));
    const int oldEntry = old->AddValue(MakeTypeID("SDTG"), -1, target->GetPersistentIdentifier());
    read->Deserialize(old, oldEntry);
    EXPECT_EQ(read->GetTarget()->GetValue(), target->GetPersistentIdentifier());
    EXPECT_EQ(read->GetTriggerType(), 0);
    EXPECT_EQ(read->GetParameterCount(), 0);
    EXPECT_FALSE(read->GetWait());
    EXPECT_TRUE(read->GetSummary()->Equals("Trigger Target"));
}

#ifdef TVR_EDITOR_BUILD
TEST_F(TriggerActionsTest, FailureMessagesWordForWord)
{
    UseDebugPlayer();
    Handle<GameObject> owner = AddObject("Owner");
    Handle<GameObject> empty = AddObject("Empty");
    Handle<GameObject> busy = AddObject("Busy");
    Handle<ActionSequence> plainBusy = AddReceiver(busy, Type::Trigger);
    AddProbe(plainBusy, "hold", 5, true);
    Handle<ActionSequence> namedBusy = AddCommand(busy, "Go");
    AddProbe(namedBusy, "hold", 5, true);
    Start(plainBusy, busy);
    Start(namedBusy, busy);
    TakeErrors();

    struct Case
    {
        Handle<GameObject> target;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {Handle<GameObject>(), nullptr, "** Action triggered from Owner doesn't have a valid target, skipped!"},
        {empty, nullptr, "** Action triggered on Empty from Owner not found, skipped!"},
        {busy, nullptr, "** Action triggered on Busy from Owner is already running, skipped!"},
        {Handle<GameObject>(), "Go", "** Action '????' triggered from Owner doesn't have a valid target, skipped!"},
        {empty, "Go", "** Action 'Go' triggered on Empty from Owner not found, skipped!"},
        {busy, "Go", "** Action 'Go' triggered on Busy from Owner is already running, skipped!"},
    };
    for (const Case& c : cases)
    {
        Handle<ActionSequence> script = MakeSequence();
        Handle<SendTriggerAction> send = AddSend(script, c.target, c.name);
        send->GetTarget()->SetValue(c.target.Valid() ? c.target->GetPersistentIdentifier() : 0x5151);
        Start(script, owner);
        std::vector<DebugTag> tags;
        const std::vector<std::string> errors = TakeErrors(&tags);
        ASSERT_FALSE(errors.empty()) << c.expected;
        EXPECT_EQ(errors.back(), c.expected);
        EXPECT_EQ(tags.back(), DebugTag::Error);
    }

    // 'EROR' off: the running context's tag; an empty name: nothing at all.
    Handle<ActionSequence> quiet = MakeSequence();
    AddSend(quiet, empty, "Go")->SetLogError(false);
    Start(quiet, owner);
    std::vector<DebugTag> tags;
    ASSERT_EQ(TakeErrors(&tags), (Log{"** Action 'Go' triggered on Empty from Owner not found, skipped!"}));
    EXPECT_EQ(tags.back(), DebugTag::Start);
    Handle<ActionSequence> unnamed = MakeSequence();
    AddSend(unnamed, empty, "");
    Start(unnamed, owner);
    EXPECT_TRUE(TakeErrors().empty());
}
#endif

TEST_F(TriggerActionsTest, WaitForTriggerWatchesReceiversOfTheTargetAndOptionallyItsSubtree)
{
    Handle<GameObject> owner = AddObject("Owner");
    Handle<GameObject> target = AddObject("Target");
    Handle<GameObject> child = AddObject("Child", target);
    Handle<GameObject> grandchild = AddObject("Grandchild", child);
    // A running Start receiver and an idle Trigger receiver on the target hold nothing.
    Handle<ActionSequence> start = AddReceiver(target, Type::Start);
    AddProbe(start, "start", 100, true);
    Start(start, target);
    AddReceiver(target, Type::Trigger);
    Handle<ActionSequence> deep = AddReceiver(grandchild, Type::Trigger);
    Handle<ProbeAction> deepProbe = AddProbe(deep, "deep", 100, true);
    Start(deep, grandchild);

    auto holds = [&](bool children, int32_t mode, const char* name)
    {
        ProbeLog().clear();
        Handle<ActionSequence> script = MakeSequence();
        Handle<WaitForTrigger> wait = script->AddAction<WaitForTrigger>();
        wait->GetTarget()->SetValue(target->GetPersistentIdentifier());
        wait->SetIncludeChildren(children);
        wait->SetMode(mode);
        wait->SetName(name);
        AddProbe(script, "after", 0, false);
        Start(script, owner);
        const bool held = ProbeLog().empty() || ProbeLog().back() != "after run";
        return held;
    };
    EXPECT_FALSE(holds(false, 0, nullptr));
    EXPECT_TRUE(holds(true, 0, nullptr));

    // Named mode: case does not matter; a later library holding the running command holds.
    Handle<ActionLibraryComponent> first = target->AddComponent<ActionLibraryComponent>();
    AddCommand(first, "Other");
    Handle<ActionLibraryComponent> second = target->AddComponent<ActionLibraryComponent>();
    Handle<ActionSequence> named = AddCommand(second, "Open");
    AddProbe(named, "open", 100, true);
    EXPECT_FALSE(holds(false, 1, "OPEN"));
    Start(named, target);
    EXPECT_TRUE(holds(false, 1, "OPEN"));
    EXPECT_FALSE(holds(false, 1, nullptr));
    EXPECT_FALSE(holds(false, 7, "Open"));

    // The hold ends in the frame after the watched sequence finishes.
    deepProbe->Finish();
    ProbeLog().clear();
    Handle<ActionSequence> script = MakeSequence();
    Handle<WaitForTrigger> wait = script->AddAction<WaitForTrigger>();
    wait->GetTarget()->SetValue(target->GetPersistentIdentifier());
    wait->SetIncludeChildren(true);
    AddProbe(script, "after", 0, false);
    Start(script, owner);
    const auto afterRan = [] { return std::count(ProbeLog().begin(), ProbeLog().end(), "after run"); };
    EXPECT_EQ(afterRan(), 0);
    RunFrame();
    RunFrame();
    EXPECT_GE(afterRan(), 1);
    EXPECT_TRUE(wait->GetSummary()->Equals("Wait for trigger in Target and children to complete."));
    wait->SetMode(1);
    wait->SetName("Open");
    wait->SetIncludeChildren(false);
    EXPECT_TRUE(wait->GetSummary()->Equals("Wait for trigger named 'Open' in Target to complete."));
}
} // namespace
} // namespace Tvr::Test
