/*
 * Runs actions that set, compare, branch on, count into and wait for variables, plus one that
 * assigns objects, and checks the stored values, log lines and summaries they leave behind. A
 * typical case creates scene objects and variables, fills an ActionSequence, starts it for an
 * owner object and then reads the result. Variables are linked by identifier, while expressions
 * name them as text, so both kinds of lookup are exercised. Recorders and probes note which nested
 * sequences ran, in what order and with which context. Those logs live in the fixture and grow
 * across runs, so cases that start several sequences clear them in between.
 */
#include "engine/actions/CaseStatementAction.h"
#include "engine/actions/CheckVariableAction.h"
#include "engine/actions/CountChildrenAction.h"
#include "engine/actions/SetCurrentObjectAction.h"
#include "engine/actions/SetVariableAction.h"
#include "engine/actions/WaitForVariableAction.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"
#include "engine/game/Project.h"
#include "tests/actions/LogicFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Tvr::Test
{
namespace
{
using Special = GameObjectReference::SpecialReferenceValues;

class VariableActionsTest : public LogicFixture
{
protected:
    // Links the target by identifier and stores the expression as text. The returned handle lets a
    // caller relink the target or ask for the summary after the action is already in its sequence.
    Handle<SetVariableAction> AddSet(const Handle<ActionSequence>& sequence, uint64_t target, const char* expression)
    {
        Handle<SetVariableAction> set = sequence->AddAction<SetVariableAction>();
        set->GetTarget() = Linked(target);
        set->SetExpression(expression);
        return set;
    }

    // Runs one Set Variable for the owner and answers what it stored.
    double Evaluate(const char* expression, const Handle<GameObject>& owner, double parameter = 0.0)
    {
        // Evaluate is called many times within one test. The explicit write puts Result back to -1
        // each time, so a run that stores nothing gives -1 and not the answer of the previous
        // expression.
        const uint64_t result = SceneVariable("Result", -1.0);
        SetSceneValue(result, -1.0);
        Handle<ActionSequence> script = MakeSequence();
        AddSet(script, result, expression);
        ActionMonitor::ActionContext context;
        // An empty handle becomes owner identifier 0, which is how a caller asks for a run without
        // an owner.
        context.ownerObject = owner.Valid() ? owner->GetPersistentIdentifier() : 0;
        // Slot 0 is what an expression reads as "Parameter 1": with 21 passed in, "Parameter 1 *
        // 2" gives 42.
        context.parameters[0] = parameter;
        mMonitor->RunActionWithCustomContext(script, "set", context);
        return SceneValue(result);
    }
};

TEST_F(VariableActionsTest, SetVariableExpressions)
{
    Handle<GameObject> owner = AddObject("Owner");
    // The name has a folder part and a space, so the cases can reach the same variable by its last
    // part, without the space, or by its full path.
    SceneVariable("Inventory/Gold Coins", 10.0);
    SceneVariable("Score", 3.0);
    SceneVariable("Lives", 4.0);
    SceneVariable("Speed", 1.0);
    // Speed exists twice, as 1 in the scene and 7 on the owner. The owner's must win, and the
    // check without an owner must fall back to 1.
    owner->GetVariables()->Create("Speed", 7.0);
    struct Case
    {
        const char* expression;
        double expected;
    };
    // Names match regardless of case and of outer spaces. A slash can be part of a name or a
    // division: "Inventory/Gold Coins/2" takes the first slash as the path and the second as a
    // division, 10 / 2 = 5, while "score/lives" is 3 / 4 = 0.75. The max and min row is 4 + 3 = 7.
    const Case cases[] = {
        {"SCORE * 2", 6.0},
        {"  gold coins + 1", 11.0},
        {"GoldCoins", 10.0},
        {"Inventory/Gold Coins", 10.0},
        {"Inventory/Gold Coins/2", 5.0},
        {"score/lives", 0.75},
        {"max(score, lives) + min(score, lives)", 7.0},
        {"clamp(10, 0, 5)", 5.0},
        {"speed", 7.0},
        {"Parameter 1 * 2", 42.0},
        {"(1 + 2) * 3", 9.0},
    };
    for (const Case& c : cases)
    {
        // The streamed expression names the failing row, since all rows share this one line.
        EXPECT_DOUBLE_EQ(Evaluate(c.expression, owner, 21.0), c.expected) << c.expression;
    }
    // Without an owner only the shared scopes are visible.
    EXPECT_DOUBLE_EQ(Evaluate("speed", Handle<GameObject>()), 1.0);
}

TEST_F(VariableActionsTest, SetVariableRecompilesForAnotherOwnerAndAfterVariablesChange)
{
    Handle<GameObject> first = AddObject("First");
    Handle<GameObject> second = AddObject("Second");
    first->GetVariables()->Create("Speed", 7.0);
    second->GetVariables()->Create("Speed", 3.0);
    const uint64_t result = SceneVariable("Result", 0.0);
    Handle<ActionSequence> script = MakeSequence();
    // One action is reused for all the runs below, so anything it keeps from an earlier run could
    // leak into a later one.
    Handle<SetVariableAction> set = AddSet(script, result, "speed * 10");
    Start(script, first);
    EXPECT_EQ(SceneValue(result), 70.0);
    // Same clock, other owner: its own variable, not the first owner's.
    Start(script, second);
    EXPECT_EQ(SceneValue(result), 30.0);

    // The variable is removed and made again: the new storage is read.
    const uint64_t old = second->GetVariables()->GetIdentifier("Speed");
    second->GetVariables()->Remove(old);
    second->GetVariables()->Create("Speed", 5.0);
    Start(script, second);
    EXPECT_EQ(SceneValue(result), 50.0);

    // An owner that is gone: its storage is never read again (the sanitizer would see it).
    Handle<GameObject> gone = AddObject("Gone");
    gone->GetVariables()->Create("Speed", 9.0);
    Start(script, gone);
    EXPECT_EQ(SceneValue(result), 90.0);
    // The identifier is taken while the object still exists, because the last run has to name an
    // owner that is no longer there.
    const uint64_t goneIdentifier = gone->GetPersistentIdentifier();
    mScene->RemoveObject(gone);
    // Drops the test's own handle as well, so that it does not keep the removed object alive.
    gone.Clear();
    ActionMonitor::ActionContext context;
    context.ownerObject = goneIdentifier;
    mMonitor->RunActionWithCustomContext(script, "set", context);
    // The value alone proves little: a read of the old storage could give 9 * 10 = 90 again. The
    // action must also have dropped its compiled expression.
    EXPECT_FALSE(set->IsCompiled());
    EXPECT_EQ(SceneValue(result), 90.0);
}

TEST_F(VariableActionsTest, SetVariableWritesWhereTheTargetIsFoundAtEachRun)
{
    Handle<GameObject> owner = AddObject("Owner");
    const uint64_t first = SceneVariable("First", 0.0);
    const uint64_t second = SceneVariable("Second", 0.0);
    Handle<ActionSequence> script = MakeSequence();
    // The expression is constant and uses no variables, so the runs below differ just in where the
    // target is found.
    Handle<SetVariableAction> set = AddSet(script, first, "2 + 3");
    Start(script, owner);
    EXPECT_EQ(SceneValue(first), 5.0);
    // Linked to another variable and nothing else changed: the new one is written.
    set->GetTarget() = Linked(second);
    Start(script, owner);
    EXPECT_EQ(SceneValue(second), 5.0);
    // The identifier now lives in the project's scope.
    Handle<VariableDatabase> project = mRoot->GetProject()->GetProjectVariables();
    mScene->GetSceneVariables()->Remove(second);
    // CreateExplicit reuses the identifier that was removed from the scene, so the unchanged link
    // now leads to the project's variable. It starts at 0, so reading 5 proves the write.
    project->CreateExplicit(second, "Moved", 0.0);
    Start(script, owner);
    EXPECT_EQ(project->Get(second), 5.0);
    // In no scope at all: nothing is written anywhere.
    project->Remove(second);
    Start(script, owner);
    // A run whose target is missing must not create the variable again in either scope.
    EXPECT_FALSE(project->Exists(second));
    EXPECT_FALSE(mScene->GetSceneVariables()->Exists(second));

    // A target inside an object is looked for from the object up through its ancestors, which a move
    // to another parent changes with no variable made or removed.
    Handle<GameObject> left = AddObject("Left");
    Handle<GameObject> right = AddObject("Right");
    Handle<GameObject> child = AddObject("Child", left);
    // Both parents hold a variable with this same identifier and the child holds none, so the
    // child's current parent decides which one is written.
    const uint64_t height = VariableDatabase::kFirstUserIdentifier + 0x777;
    left->GetVariables()->CreateExplicit(height, "Height", 0.0);
    right->GetVariables()->CreateExplicit(height, "Height", 0.0);
    set->GetTarget() = Linked(height, Reference(child));
    Start(script, owner);
    EXPECT_EQ(left->GetVariables()->Get(height), 5.0);
    child->SetParent(right, 0);
    Start(script, owner);
    EXPECT_EQ(right->GetVariables()->Get(height), 5.0);
}

TEST_F(VariableActionsTest, SetVariableSummaryInAPlayer)
{
    Handle<GameObject> owner = AddObject("Owner");
    const uint64_t score = SceneVariable("Score", 3.0);
    Handle<ActionSequence> script = MakeSequence();
    Handle<SetVariableAction> set = AddSet(script, score, "score * 2");
    // In a player the summary evaluates the expression without a run: 3 * 2 gives the 6 in
    // brackets.
    EXPECT_TRUE(set->GetSummary()->Equals("'Score' = score * 2 (6)"));
    // A plain number is not a link to a variable, so there is nothing to write to and the summary
    // says so.
    set->GetTarget() = ValueReference(1.0);
    EXPECT_TRUE(set->GetSummary()->Equals("Attempt to set empty or invalid variable!"));
}

#ifdef TVR_EDITOR_BUILD
TEST_F(VariableActionsTest, SetVariableErrorsLeaveTheTargetAndAreLoggedWordForWord)
{
    UseDebugPlayer();
    Handle<GameObject> owner = AddObject("Owner");
    const uint64_t target = SceneVariable("Target", 99.0);
    SceneVariable("Score", 3.0);
    const std::string prefix = "** Math expression error in the Set Variable action on object 'Owner': ";
    struct Case
    {
        const char* expression;
        std::string reason;
    };
    // The messages quote the expression in lower case and without spaces, and positions count from
    // 1 in that form: in "1+*2" the stray * is character 3, although it stands further along in
    // the typed text. A known function without arguments, "Max", gets a different message from an
    // unknown name.
    const Case cases[] = {
        {"", "the expression is empty."},
        {"Nothing + 1", "'nothing' is not a variable or function that is visible here."},
        {"Max", "'max' is not used correctly in \"max\"; if it is a function, check the number of arguments."},
        {"(1 + 2", "\"(1+2\" is incomplete or has unbalanced parentheses."},
        {"1 + * 2", "unexpected \"*2\" at character 3 of \"1+*2\"."},
    };
    for (const Case& c : cases)
    {
        Handle<ActionSequence> script = MakeSequence();
        AddSet(script, target, c.expression);
        Start(script, owner);
        // The start line's summary evaluates too, so a run says it twice.
        const std::vector<std::string> errors = TakeErrors();
        // The whole list is compared, so an extra, missing or reordered line fails too.
        EXPECT_EQ(errors, (Log{prefix + c.reason, prefix + c.reason})) << c.expression;
        EXPECT_EQ(SceneValue(target), 99.0) << c.expression;
        // Every run tries again and says so again.
        Start(script, owner);
        // TakeErrors has to empty the log as it reads it; otherwise the second run would bring the
        // count to 4.
        EXPECT_EQ(TakeErrors().size(), 2u);
    }
}

TEST_F(VariableActionsTest, SetVariableSummaryInTheEditor)
{
    UseInstance(GetEditorRoot(true));
    const uint64_t score = SceneVariable("Score", 3.0);
    // The action stands alone in the pool, outside any sequence, because a summary needs no run.
    // In the editor it leaves out the computed value that a player appends.
    Handle<SetVariableAction> set(ObjectTracker::CreateObject<SetVariableAction>(mPool));
    set->GetTarget() = Linked(score);
    set->SetExpression("score * 2");
    EXPECT_TRUE(set->GetSummary()->Equals("'Score' = score * 2"));
}
#endif

TEST_F(VariableActionsTest, CheckVariableComparesInSinglePrecisionWithATolerance)
{
    Handle<GameObject> owner = AddObject("Owner");
    const uint64_t sum = SceneVariable("Sum", 0.0);
    struct Case
    {
        const char* expression;
        uint32_t method;
        double value;
        bool match;
    };
    // In double precision 0.1 + 0.2 is slightly above 0.3, but both round to the same float, so
    // method 0 (equal) matches and method 2 (greater) does not. Floats near 5 are about 0.0000005
    // apart, so 5.0000001 becomes exactly 5: method 4 (greater or equal) matches, method 2 does
    // not. Method 9 is outside the known range and takes the no match branch even for 5 against 5.
    const Case cases[] = {
        {"0.1 + 0.2", 0, 0.3, true}, {"0.1 + 0.2", 2, 0.3, false}, {"0.1 + 0.2", 1, 0.3, false},
        {"5.0000001", 4, 5.0, true}, {"5.0000001", 2, 5.0, false}, {"4.999999", 5, 5.0, true},
        {"4", 3, 5.0, true},         {"6", 3, 5.0, false},         {"5", 9, 5.0, false},
    };
    for (const Case& c : cases)
    {
        mSeen->clear();
        Handle<ActionSequence> script = MakeSequence();
        AddSet(script, sum, c.expression);
        Handle<CheckVariableAction> check = script->AddAction<CheckVariableAction>();
        check->GetVariable() = Linked(sum);
        check->GetValue() = ValueReference(c.value);
        check->SetMethod(c.method);
        // Both branches record, and the check below expects a single name, so running both or
        // neither fails as well.
        AddRecorder(check->GetMatchSequence(), "match");
        AddRecorder(check->GetNoMatchSequence(), "no match");
        Start(script, owner);
        EXPECT_EQ(SeenNames(), (Log{c.match ? "match" : "no match"})) << c.expression << " method " << c.method;
        // The nested sequence runs in the same context.
        EXPECT_EQ(mSeen->back().context.ownerObject, owner->GetPersistentIdentifier());
    }

    Handle<CheckVariableAction> check(ObjectTracker::CreateObject<CheckVariableAction>(mPool));
    check->GetVariable() = Linked(sum);
    check->SetMethod(4);
    check->GetValue() = ValueReference(2.5);
    EXPECT_TRUE(check->GetSummary()->Equals("'Sum' Is Greater Than or Equal To 2.5?"));
    // The right-hand side may also be a link, and the summary then shows the variable's name in
    // place of a number.
    check->GetValue() = Linked(sum);
    EXPECT_TRUE(check->GetSummary()->Equals("'Sum' Is Greater Than or Equal To 'Sum'?"));
}

TEST_F(VariableActionsTest, CaseStatementRunsTheFirstEqualCaseAndHoldsWhileItRuns)
{
    Handle<GameObject> owner = AddObject("Owner");
    const uint64_t choice = SceneVariable("Choice", 2.0);
    Handle<ActionSequence> script = MakeSequence();
    Handle<CaseStatementAction> cases = script->AddAction<CaseStatementAction>();
    // A new action with no variable and no cases does not count as complete.
    EXPECT_FALSE(cases->Complete());
    cases->GetVariable() = Linked(choice);
    AddRecorder(cases->AddCase(1.0).sequence, "one");
    // The 2 keeps this case running, so the probe after the statement is held back: it has not run
    // after the first frame and runs in the second. The next case has the same value and must stay
    // silent, because the first equal case wins.
    AddRecorder(cases->AddCase(2.0).sequence, "two", 2);
    AddRecorder(cases->AddCase(2.0).sequence, "two again");
    AddRecorder(cases->GetOtherwise(), "otherwise");
    AddProbe(script, "after", 0, false);
    Start(script, owner);
    EXPECT_EQ(SeenNames(), (Log{"two"}));
    RunFrame();
    EXPECT_NE(ProbeLog().back(), "after run");
    RunFrame();
    EXPECT_EQ(ProbeLog().back(), "after run");
    EXPECT_TRUE(cases->GetSummary()->Equals("Case Check 'Choice' (2)"));

    mSeen->clear();
    SetSceneValue(choice, 7.0);
    Start(script, owner);
    EXPECT_EQ(SeenNames(), (Log{"otherwise"}));

    mSeen->clear();
    Handle<ActionSequence> none = MakeSequence();
    // With neither a variable nor any case, the otherwise sequence still runs.
    Handle<CaseStatementAction> empty = none->AddAction<CaseStatementAction>();
    AddRecorder(empty->GetOtherwise(), "otherwise");
    Start(none, owner);
    EXPECT_EQ(SeenNames(), (Log{"otherwise"}));

    // The archive keeps the cases with their sequences.
    cases->GetCases()[1].sequence->AddAction<CountChildrenAction>();
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    // The entry is written under parent -1, and the search below uses the same -1 to find it
    // again.
    cases->Serialize(archive, -1, true);
    Handle<CaseStatementAction> read(ObjectTracker::CreateObject<CaseStatementAction>(mPool));
    read->Deserialize(archive, archive->FindChildIDByType(MakeTypeID("ATSW"), -1));
    ASSERT_EQ(read->GetCases().size(), 3u);
    EXPECT_EQ(read->GetCases()[1].value.Get(mPool), 2.0);
    const Handle<ActionSequence>& second = read->GetCases()[1].sequence;
    // Stops here if the sequence came back empty, since the next line would then ask for index -1.
    ASSERT_GE(second->GetActionCount(), 1);
    EXPECT_EQ(second->GetAction(second->GetActionCount() - 1)->GetTypeIdentifier(), uint32_t(MakeTypeID("ATCC")));
    EXPECT_EQ(read->GetVariable().GetVariableIdentifier(), choice);
}

#ifdef TVR_EDITOR_BUILD
TEST_F(VariableActionsTest, DeletingACaseInTheEditorKeepsTheOtherCasesSequences)
{
    Handle<CaseStatementAction> cases(ObjectTracker::CreateObject<CaseStatementAction>(mPool));
    // The handles are kept to compare identity later: it matters that the same sequence objects
    // survive, not just that the number of cases is right.
    const Handle<ActionSequence> a = cases->AddCase(1.0).sequence;
    cases->AddCase(2.0);
    const Handle<ActionSequence> c = cases->AddCase(3.0).sequence;
    FieldInstance* fields = cases->GetInfo(false);
    ASSERT_NE(fields, nullptr);
    const StructDescription& description = *cases->Describe()->description;
    // The sequences and the values are two parallel lists. Entry i of one belongs to entry i of
    // the other, so any edit has to change both lists and both counts alike.
    FieldInstance* actions = FindField(fields, description, MakeTypeID("CSAN"));
    FieldInstance* values = FindField(fields, description, MakeTypeID("CSVR"));
    // The inspector deletes the middle entry: the last moves up.
    actions->value.entries[1] = actions->value.entries[2];
    values->value.entries[1] = values->value.entries[2];
    actions->entryCount = 2;
    values->entryCount = 2;
    cases->UpdateInfo(fields);
    ASSERT_EQ(cases->GetCases().size(), 2u);
    // Values 1, 2, 3 have become 1, 3. Sequences must be matched by their identifier: matching by
    // position would give value 3 the sequence that belonged to value 2.
    EXPECT_TRUE(cases->GetCases()[0].sequence.Equal(a));
    EXPECT_TRUE(cases->GetCases()[1].sequence.Equal(c));
    EXPECT_EQ(cases->GetCases()[1].value.Get(mPool), 3.0);

    // An identifier naming a sequence that is not one of this action's gets a fresh one instead.
    Handle<ActionSequence> foreign = MakeSequence();
    // The fields are fetched again because the earlier ones describe the action as it was before
    // the update.
    fields = cases->GetInfo(false);
    actions = FindField(fields, description, MakeTypeID("CSAN"));
    actions->value.entries[0].value.identifier = foreign->GetUniqueID();
    actions->entryCount = 1;
    FindField(fields, description, MakeTypeID("CSVR"))->entryCount = 1;
    cases->UpdateInfo(fields);
    ASSERT_EQ(cases->GetCases().size(), 1u);
    EXPECT_FALSE(cases->GetCases()[0].sequence.Equal(foreign));
    // No entry names the old sequence any more, so it must not be handed out by position either.
    EXPECT_FALSE(cases->GetCases()[0].sequence.Equal(a));
}
#endif

TEST_F(VariableActionsTest, CountChildrenCountsDirectChildrenOnly)
{
    Handle<GameObject> owner = AddObject("Owner");
    Handle<GameObject> parent = AddObject("Parent");
    // This child has two children of its own. Counting all descendants would give 5, while the
    // expected answer is 3.
    Handle<GameObject> middle = AddObject("A", parent);
    AddObject("B", parent);
    AddObject("C", parent);
    AddObject("A1", middle);
    AddObject("A2", middle);
    // Starts at -1, a number no count can give, so the results 3 and 0 must both have been
    // written.
    const uint64_t count = SceneVariable("Count", -1.0);
    auto run = [&](uint64_t object)
    {
        Handle<ActionSequence> script = MakeSequence();
        Handle<CountChildrenAction> action = script->AddAction<CountChildrenAction>();
        action->GetObject()->SetValue(object);
        action->GetCountTarget() = Linked(count);
        Start(script, owner);
        return action;
    };
    Handle<CountChildrenAction> action = run(parent->GetPersistentIdentifier());
    EXPECT_EQ(SceneValue(count), 3.0);
    EXPECT_TRUE(action->GetSummary()->Equals("Parent has 3 children (saved to Count)"));
    run(owner->GetPersistentIdentifier());
    EXPECT_EQ(SceneValue(count), 0.0);
    // 8 matches neither earlier result, so if it is still there after a run with an object that
    // cannot be found, nothing was stored.
    SetSceneValue(count, 8.0);
    run(0x5151);
    EXPECT_EQ(SceneValue(count), 8.0);
}

TEST_F(VariableActionsTest, WaitForVariableChange)
{
    Handle<GameObject> owner = AddObject("Owner");
    const uint64_t level = SceneVariable("Level", 5.0);
    // The monitor lets go of a sequence nobody else holds.
    std::vector<Handle<ActionSequence>> scripts;
    auto started = [&](uint32_t comparison, double value)
    {
        // Clearing the log first means the checks see just what ran since this start. Sequences
        // started earlier that are still waiting can add to it later.
        ProbeLog().clear();
        Handle<ActionSequence> script = MakeSequence();
        scripts.push_back(script);
        Handle<WaitForVariableAction> wait = script->AddAction<WaitForVariableAction>();
        wait->GetVariable() = Linked(level);
        wait->GetValue() = ValueReference(value);
        wait->SetComparison(comparison);
        AddProbe(script, "after", 0, false);
        Start(script, owner);
        return wait;
    };
    // Already equal: continues in the same frame.
    started(0, 5.0);
    EXPECT_EQ(ProbeLog(), (Log{"after run"}));
    // Comparison 2 is strict: 5 is not greater than 5, so this sequence stays waiting and goes on
    // later, when the level becomes 7. Comparison 4 below accepts equality and continues at once.
    started(2, 5.0);
    EXPECT_TRUE(ProbeLog().empty());
    started(4, 5.0);
    EXPECT_EQ(ProbeLog(), (Log{"after run"}));

    // Waiting for 7: the frame after the variable gets there.
    Handle<WaitForVariableAction> wait = started(0, 7.0);
    RunFrame();
    EXPECT_TRUE(ProbeLog().empty());
    SetSceneValue(level, 7.0);
    RunFrame();
    // The earlier "Greater Than 5" goes on as well.
    EXPECT_EQ(ProbeLog(), (Log{"after run", "after run"}));
    EXPECT_TRUE(wait->GetSummary()->Equals("Wait until 'Level' = 7"));

    // A comparison outside 0 to 5 waits for ever.
    started(6, 7.0);
    // The level is 7 and so is the value, yet no frame lets it through. The earlier waits have all
    // finished by now, so nothing else can write to the log.
    for (int i = 0; i < 5; ++i)
    {
        RunFrame();
    }
    EXPECT_TRUE(ProbeLog().empty());
}

TEST_F(VariableActionsTest, AssignObjectToTheCurrentObjectAndColourChannels)
{
    Handle<GameObject> owner = AddObject("Owner");
    Handle<GameObject> door = AddObject("Door");
    // "(this object)" to "(current object)": later actions of the run, and the parent sequence, see the owner.
    Handle<ActionSequence> inner = MakeSequence();
    Handle<SetCurrentObjectAction> assign = inner->AddAction<SetCurrentObjectAction>();
    // Special references share one value with object identifiers, hence the cast. The channel is
    // left alone, and a new action assigns to the current object.
    assign->GetTarget()->SetValue(static_cast<uint64_t>(Special::ThisObject));
    AddRecorder(inner, "inner");
    Handle<ActionSequence> outer = MakeSequence();
    Handle<ProbeAction> runInner = AddProbe(outer, "run inner", 0, false);
    // The probe starts the inner sequence in the middle of the outer run and in the same context,
    // so a change made inside is visible to the outer recorder afterwards. The lambda holds its
    // own handle to the inner sequence.
    runInner->onRun = [this, inner](ProbeAction&) { mMonitor->RunActionWithCurrentContext(inner, "inner"); };
    AddRecorder(outer, "outer");
    Start(outer, owner);
    // Stops here on a wrong count, because both entries are indexed below: the inner recorder
    // comes first, then the outer one.
    ASSERT_EQ(mSeen->size(), 2u);
    EXPECT_EQ((*mSeen)[0].context.currentObject, owner->GetPersistentIdentifier());
    EXPECT_EQ((*mSeen)[1].context.currentObject, owner->GetPersistentIdentifier());

    // A new action has an unset target: it clears the current object.
    mSeen->clear();
    ActionMonitor::ActionContext context;
    context.ownerObject = owner->GetPersistentIdentifier();
    // The run begins with the door as current object, so finding 0 afterwards shows that the
    // action cleared it.
    context.currentObject = door->GetPersistentIdentifier();
    Handle<ActionSequence> clear = MakeSequence();
    Handle<SetCurrentObjectAction> clearing = clear->AddAction<SetCurrentObjectAction>();
    AddRecorder(clear, "after");
    mMonitor->RunActionWithCustomContext(clear, "clear", context);
    EXPECT_EQ(mSeen->back().context.currentObject, 0u);
    EXPECT_TRUE(clearing->GetSummary()->Equals("Clear current object."));

    // Colour channels: set, follow the object, and 0 or 999 change nothing.
    Handle<ActionSequence> red = MakeSequence();
    Handle<SetCurrentObjectAction> toRed = red->AddAction<SetCurrentObjectAction>();
    toRed->SetChannel(static_cast<int32_t>(Special::Red));
    toRed->GetTarget()->SetValue(door->GetPersistentIdentifier());
    Start(red, owner);
    EXPECT_TRUE(mScene->GetColorChannel(Special::Red).Equal(door));
    EXPECT_TRUE(toRed->GetSummary()->Equals("Assign Door to Red Channel"));
    // The target is set to 0 as well, which on a valid channel would clear it. Red still holding
    // the door shows that these channel numbers make the action do nothing.
    for (int32_t channel : {0, 999, -7})
    {
        toRed->SetChannel(channel);
        toRed->GetTarget()->SetValue(0);
        Start(red, owner);
        EXPECT_TRUE(mScene->GetColorChannel(Special::Red).Equal(door)) << channel;
    }
    // A target that does not resolve clears the channel.
    toRed->SetChannel(static_cast<int32_t>(Special::Red));
    toRed->GetTarget()->SetValue(0x5151);
    Start(red, owner);
    EXPECT_FALSE(mScene->GetColorChannel(Special::Red).Valid());
    EXPECT_TRUE(toRed->GetSummary()->Equals("Clear the Red channel."));

    // Fills the channel again, so that removing the door has something to take away: the channel
    // must not go on giving out a removed object.
    toRed->GetTarget()->SetValue(door->GetPersistentIdentifier());
    Start(red, owner);
    mScene->RemoveObject(door);
    door.Clear();
    EXPECT_FALSE(mScene->GetColorChannel(Special::Red).Valid());

    // An entry without 'CHAN' assigns to "(current object)".
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    // Builds the entry by hand with a target but no channel, which the action's own setters would
    // not show.
    const int entry = archive->AddValue(MakeTypeID("STCO"), -1, uint8_t(0));
    archive->AddValue(MakeTypeID("TARG"), entry, owner->GetPersistentIdentifier());
    Handle<SetCurrentObjectAction> read(ObjectTracker::CreateObject<SetCurrentObjectAction>(mPool));
    // The 7 is there to be overwritten. Reading back 2 proves that loading sets the default itself
    // and does not keep what the action held before.
    read->SetChannel(7);
    read->Deserialize(archive, entry);
    EXPECT_EQ(read->GetChannel(), 2);
    EXPECT_TRUE(read->GetSummary()->Equals("Set current object to Owner"));
}
} // namespace
} // namespace Tvr::Test
