// The text and dialog actions and the dialog flow processor, on real text boxes with a real font, run
// through Scene::RunFrame with the action processor and monitor.
#include "engine/actions/DialogAction.h"
#include "engine/actions/PaginateTextAction.h"
#include "engine/actions/SetTextAction.h"
#include "engine/actions/SetTextDatabaseAction.h"
#include "engine/actions/WaitForClickAction.h"
#include "engine/actions/WaitForText.h"
#include "engine/components/ActionLibraryComponent.h"
#include "engine/components/DialogFlowComponent.h"
#include "engine/components/EventComponent.h"
#include "engine/processors/DialogFlowProcessor.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/ProcessorRegistry.h"
#include "tests/actions/ActionFixture.h"
#include "tests/text/TextFixture.h"

#include <gtest/gtest.h>

namespace Tvr::Test
{
namespace
{
// Key events take a mask with one bit per key, so each constant is a single bit shifted to its
// keycode. The one that is shifted is 64 bits wide because a plain int could not hold a bit for
// keycodes of 31 and above.
constexpr uint64_t kSpace = uint64_t{1} << static_cast<int>(Keycode::Space);
constexpr uint64_t kReturn = uint64_t{1} << static_cast<int>(Keycode::Return);

std::string Text(const Handle<StringObject>& text)
{
    return text.Valid() ? text->CString() : "<null>";
}

// Sequences run through the action monitor on behalf of mOwner, and frames then carry them on. A
// test must keep its own handle to a sequence for as long as it should run, because the monitor
// drops sequences nobody holds.
class DialogActionsTest : public TextFixture
{
protected:
    void SetUp() override
    {
        TextFixture::SetUp();
        // Emptied before and after each test, so a comparison with the log sees only what that
        // test's own probes wrote.
        ProbeLog().clear();
        mMonitor = mRoot->GetActionMonitor();
        mOwner = AddObject("Owner");
    }

    void TearDown() override
    {
        // The handles go before the base fixture tears down, so this class no longer holds the
        // monitor or the owner while that happens.
        mMonitor.Clear();
        mOwner.Clear();
        ProbeLog().clear();
        TextFixture::TearDown();
    }

    Handle<ActionSequence> MakeSequence()
    {
        return Handle<ActionSequence>(ObjectTracker::CreateObject<ActionSequence>(mPool));
    }

    // Runs no frame: what an action does as it starts can be checked right after this call, and
    // anything that takes time needs RunFrame afterwards.
    void Run(const Handle<ActionSequence>& sequence) { mMonitor->RunAction(sequence, "test", mOwner, DebugTag::None); }

    // A reference stores the persistent identifier of an object rather than a handle to it. A null
    // object is written as 0, the value of a reference that points at nothing.
    static void Point(const Handle<GameObjectReference>& reference, const Handle<GameObject>& object)
    {
        reference->SetValue(object.Valid() ? object->GetPersistentIdentifier() : 0);
    }

    // A mouse click: pressed in one frame, released before the next, which sees the release.
    void Click()
    {
        mRoot->GetInputManager()->MouseDownEvent(10.0f, 10.0f, 0);
        RunFrame();
        mRoot->GetInputManager()->MouseUpEvent(10.0f, 10.0f, false, 0);
        RunFrame();
    }

    // Takes two frames, as Click does: one with the key down and one after it is released. Text
    // that is typing goes on during both.
    void Press(uint64_t key)
    {
        mRoot->GetInputManager()->KeyDownEvent(key);
        RunFrame();
        mRoot->GetInputManager()->KeyUpEvent(key);
        RunFrame();
    }

    Handle<GameObject> AddIndicator()
    {
        Handle<GameObject> indicator = AddObject("Arrow");
        // Starts out enabled, so a test that later finds the indicator disabled knows that an
        // action hid it.
        indicator->SetEnabled(true);
        return indicator;
    }

    Handle<ActionMonitor> mMonitor;
    Handle<GameObject> mOwner;
};

// Covers a plain key, an addressable key and a key without a text, each on the same box, and then
// an action without a target.
TEST_F(DialogActionsTest, SetTextShowsTheKeysTextAndWaitsUntilAllIsTyped)
{
    Database()->SetText("greeting", "Hello there");
    // The text stored here is itself the name of a key. "text:pointer" is first resolved to
    // "greeting", and that key then gives "Hello there".
    Database()->SetText("pointer", "greeting");
    Handle<TextComponent> box = AddTextBox("");

    struct Case
    {
        const char* key;
        const char* shown;
    };
    for (const Case& c : {Case{"greeting", "Hello there"}, Case{"text:pointer", "Hello there"}, Case{"absent", ""}})
    {
        SCOPED_TRACE(c.key);
        // Leftover text makes the "absent" case meaningful: the box must end up empty, not merely
        // stay as it was.
        box->SetTextDynamic("old");
        Handle<ActionSequence> sequence = MakeSequence();
        Handle<SetTextAction> set = sequence->AddAction<SetTextAction>();
        Point(set->GetTarget(), ObjectOf(box));
        set->SetKey(c.key);
        set->SetWait(true);
        EXPECT_TRUE(set->Blocking());
        Run(sequence);
        // The text is replaced during the run itself, before any frame; only the typing is spread
        // over frames.
        EXPECT_EQ(box->GetText(), c.shown);
        int frames = 0;
        // The limit keeps a wait that never ends from hanging the test.
        while (!sequence->Complete() && frames < 40)
        {
            RunFrame();
            ++frames;
        }
        EXPECT_TRUE(box->AllTextShown());
        // "Hello there" has 11 characters and must take more than one frame to type. The empty
        // text has nothing to type, so at most one frame may pass before the wait ends.
        EXPECT_EQ(frames > 1, std::string(c.shown).size() > 1) << frames;
    }

    // No box to show it in: nothing changes, and the wait is over at once.
    Handle<ActionSequence> lost = MakeSequence();
    Handle<SetTextAction> set = lost->AddAction<SetTextAction>();
    set->SetKey("greeting");
    set->SetWait(true);
    Run(lost);
    EXPECT_TRUE(lost->Complete());
    EXPECT_EQ(set->GetSummary()->CString(), std::string("Set ???? text to greeting "));
}

TEST_F(DialogActionsTest, WaitForTextWaitsForTheCurrentPageOnly)
{
    // The <p> splits the text into two pages. The wait must end once "One" is typed, while "Two"
    // is still to come, which is why AllTextShown has to be false afterwards.
    Handle<TextComponent> box = AddTextBox("One<p>Two");
    Handle<ActionSequence> sequence = MakeSequence();
    Handle<WaitForText> wait = sequence->AddAction<WaitForText>();
    Point(wait->GetTarget(), ObjectOf(box));
    Run(sequence);
    // Typing needs frames, so the wait cannot be over straight after the run.
    EXPECT_FALSE(sequence->Complete());
    int frames = 0;
    while (!sequence->Complete() && frames < 40)
    {
        RunFrame();
        ++frames;
    }
    EXPECT_TRUE(box->CurrentPageComplete());
    EXPECT_FALSE(box->AllTextShown());
    // A page already complete completes in the frame of the run.
    Run(sequence);
    EXPECT_TRUE(sequence->Complete());
    EXPECT_EQ(std::string(wait->GetSummary()->CString()), "Wait for Box to finish typing.");
}

TEST_F(DialogActionsTest, SetTextDatabaseSetsOrPushes)
{
    Handle<TextDatabaseManager> manager = mRoot->GetTextDatabaseManager();
    struct Step
    {
        const char* name;
        int32_t type;
        const char* current;
    };
    // The order matters, since every step starts from the database the one before it left current.
    // Jokes is pushed on top of French, so pushing French again leaves Jokes current. Type 7 is
    // neither a set nor a push, so the last step leaves Default in place.
    const Step steps[] = {
        {"French", SetTextDatabaseAction::SetDatabase, "French"},
        {"Jokes", SetTextDatabaseAction::PushDatabase, "Jokes"},
        // Already in the chain: nothing happens.
        {"French", SetTextDatabaseAction::PushDatabase, "Jokes"},
        {"Default", SetTextDatabaseAction::SetDatabase, "Default"},
        {"French", 7, "Default"},
    };
    for (const Step& step : steps)
    {
        Handle<ActionSequence> sequence = MakeSequence();
        Handle<SetTextDatabaseAction> action = sequence->AddAction<SetTextDatabaseAction>();
        action->SetDatabaseName(step.name);
        action->SetSetType(step.type);
        Run(sequence);
        EXPECT_TRUE(sequence->Complete());
        EXPECT_STREQ(manager->GetCurrentTextDatabaseName(), step.current) << step.name << " " << step.type;
    }
}

// Follows one paging from start to finish over three pages, with the indicator and the exclusive
// hold on clicks checked along the way.
TEST_F(DialogActionsTest, PaginateTextPagesByClicksAndKeysAndShowsTheIndicatorWhileWaiting)
{
    Handle<TextComponent> box = AddTextBox("");
    Database()->SetText("story", "Once upon<p>a time<p>the end");
    Handle<GameObject> arrow = AddIndicator();
    // The paging starts in the frame of the click that ends a wait before it: that click does not count.
    Handle<ActionSequence> sequence = MakeSequence();
    sequence->AddAction<WaitForClickAction>()->SetBlockClicks(false);
    Handle<PaginateTextAction> paginate = sequence->AddAction<PaginateTextAction>();
    Point(paginate->GetTextBox(), ObjectOf(box));
    Point(paginate->GetClickToContinue(), arrow);
    paginate->SetSetText(true);
    paginate->SetKey("story");
    paginate->SetBlockClicks(true);
    Handle<InputManager> input = mRoot->GetInputManager();
    Run(sequence);
    RunFrame();
    // The release ends the first wait and lets the paging start in the same frame, so the
    // expectations below describe a page that has only just begun.
    Click();
    EXPECT_EQ(box->GetText(), "Once upon<p>a time<p>the end");
    EXPECT_FALSE(arrow->GetEnabledFlag());
    // The hold on clicks is registered under the persistent identifier of the text box object, not
    // of the action or its owner.
    EXPECT_TRUE(input->IsExclusiveReceiver(ObjectOf(box)->GetPersistentIdentifier()));
    // Pages count from 0, so the first page is 0 here. Had the starting click been counted, this
    // page would already be revealed in full.
    EXPECT_EQ(box->GetCurrentPage(), 0);
    EXPECT_FALSE(box->CurrentPageComplete());
    EXPECT_FALSE(arrow->GetEnabledFlag());

    // Page 1 while typing: a click reveals it and the arrow shows; the next turns the page.
    Click();
    EXPECT_TRUE(box->CurrentPageComplete());
    EXPECT_TRUE(arrow->GetEnabledFlag());
    Click();
    EXPECT_EQ(box->GetCurrentPage(), 1);
    // Turning the page hides the arrow again, because the new page is still typing and has nothing
    // to wait for yet.
    EXPECT_FALSE(arrow->GetEnabledFlag());
    // Page 2 by keys: Space reveals, Return turns.
    Press(kSpace);
    EXPECT_TRUE(box->CurrentPageComplete());
    Press(kReturn);
    EXPECT_EQ(box->GetCurrentPage(), 2);
    // The last page types out by itself; the arrow shows once it is complete.
    for (int frame = 0; frame < 40 && !box->AllTextShown(); ++frame)
    {
        RunFrame();
    }
    // One frame more lets the paging action notice the completed page before the arrow is checked.
    RunFrame();
    EXPECT_TRUE(arrow->GetEnabledFlag());
    // Showing the last page in full is not the end: the action still waits for a click on it.
    EXPECT_FALSE(sequence->Complete());
    // The click on the shown last page completes the action, hides the arrow and frees the clicks.
    Click();
    EXPECT_TRUE(sequence->Complete());
    EXPECT_FALSE(arrow->GetEnabledFlag());
    EXPECT_FALSE(input->IsExclusiveReceiver(ObjectOf(box)->GetPersistentIdentifier()));
    EXPECT_EQ(std::string(paginate->GetSummary()->CString()), "Set Box text to story, and paginate");
}

// No click or key is sent in this test, so the move to the second page can only come from the <c>
// in the text.
TEST_F(DialogActionsTest, APageEndingInTheClearCommandTurnsByItself)
{
    Handle<TextComponent> box = AddTextBox("Ab<c>Cd");
    Handle<GameObject> arrow = AddIndicator();
    Handle<ActionSequence> sequence = MakeSequence();
    Handle<PaginateTextAction> paginate = sequence->AddAction<PaginateTextAction>();
    Point(paginate->GetTextBox(), ObjectOf(box));
    Point(paginate->GetClickToContinue(), arrow);
    Run(sequence);
    // Gathers the arrow's state after every frame of the loop, so that even a single frame with
    // the arrow shown would be caught. The arrow was enabled to begin with, so the paging must
    // also have hidden it by the end of the first frame.
    bool arrowWhileOnFirstPage = false;
    for (int frame = 0; frame < 40 && box->GetCurrentPage() == 0; ++frame)
    {
        RunFrame();
        arrowWhileOnFirstPage = arrowWhileOnFirstPage || arrow->GetEnabledFlag();
    }
    EXPECT_EQ(box->GetCurrentPage(), 1);
    EXPECT_FALSE(arrowWhileOnFirstPage);
    EXPECT_FALSE(arrow->GetEnabledFlag());
    // No key was set, so the action pages the text already in the box and its summary mentions
    // only the box.
    EXPECT_EQ(std::string(paginate->GetSummary()->CString()), "Paginate Box");
}

TEST_F(DialogActionsTest, PaginateTextGivesBackBlockedClicksWhenDestroyedAndEndsWithoutABox)
{
    Handle<TextComponent> box = AddTextBox("Long enough to still be typing");
    // Kept as a plain number, so the checks after the inner scope need no handle from inside it.
    const uint64_t boxValue = ObjectOf(box)->GetPersistentIdentifier();
    Handle<InputManager> input = mRoot->GetInputManager();
    {
        // Both handles live only in this scope. Leaving it lets go of the sequence while the page
        // is still typing.
        Handle<ActionSequence> sequence = MakeSequence();
        Handle<PaginateTextAction> paginate = sequence->AddAction<PaginateTextAction>();
        paginate->ManualSetup(ObjectOf(box), Handle<GameObject>(), true, true);
        // Run twice before completing: held once, so the one removal below frees the clicks.
        paginate->Run();
        Run(sequence);
        RunFrame();
        EXPECT_TRUE(input->IsExclusiveReceiver(boxValue));
    }
    // The holder let go mid-paging: the monitor drops the sequence and the action with it.
    RunFrame();
    EXPECT_FALSE(input->IsExclusiveReceiver(boxValue));

    // A box that does not resolve ends the action at its first update; one without a text component too,
    // with the arrow hidden.
    Handle<GameObject> arrow = AddIndicator();
    Handle<GameObject> plain = AddObject("Plain");
    for (const Handle<GameObject>& target : {Handle<GameObject>(), plain})
    {
        Handle<ActionSequence> sequence = MakeSequence();
        Handle<PaginateTextAction> paginate = sequence->AddAction<PaginateTextAction>();
        paginate->ManualSetup(target, arrow, true, false);
        Run(sequence);
        // Enabled after the run, so that the state checked below is the work of the update and not
        // of the start.
        arrow->SetEnabled(true);
        RunFrame();
        EXPECT_TRUE(sequence->Complete());
        // For the empty target the arrow must still be enabled, as !Valid() is true. For "Plain"
        // the target is valid, so the arrow must be hidden.
        EXPECT_EQ(arrow->GetEnabledFlag(), !target.Valid());
    }
}

TEST_F(DialogActionsTest, PaginateTextReadsItsOlderRecord)
{
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    // The layout as read back below: the text box identifier starts at byte 0, the wait flag is
    // byte 8, the indicator identifier starts at byte 16 and the block clicks flag is byte 24. The
    // last flag makes 25 the full length. Identifiers are little-endian, so 0x42 in the first byte
    // reads as 0x42.
    unsigned char record[25] = {};
    record[0] = 0x42;
    record[8] = 0;
    record[16] = 0x43;
    record[24] = 1;
    const int full = archive->Add(MakeTypeID("ATPG"), -1, record, sizeof(record), true);
    // The same bytes without the last one, so only the block clicks flag is cut off. That is
    // enough for the whole record to be refused.
    const int shorter = archive->Add(MakeTypeID("ATPG"), -1, record, 24, true);
    // This child says not to wait, yet the action must still wait after reading. It shows that
    // children of a refused record are not applied either.
    archive->AddFlag(MakeTypeID("WAIT"), shorter, false);

    Handle<ActionSequence> sequence = MakeSequence();
    Handle<PaginateTextAction> read = sequence->AddAction<PaginateTextAction>();
    // Set beforehand to show that reading an older record, which carries no key, resets both the
    // set text flag and the key instead of leaving them.
    read->SetSetText(true);
    read->SetKey("kept");
    read->Deserialize(archive, full);
    EXPECT_EQ(read->GetTextBox()->GetValue(), 0x42u);
    EXPECT_FALSE(read->GetWait());
    EXPECT_EQ(read->GetClickToContinue()->GetValue(), 0x43u);
    EXPECT_TRUE(read->GetBlockClicks());
    EXPECT_FALSE(read->GetSetText());
    EXPECT_EQ(read->GetKey(), "");

    // Shorter than its layout: damaged, and read as nothing.
    Handle<PaginateTextAction> untouched = sequence->AddAction<PaginateTextAction>();
    untouched->Deserialize(archive, shorter);
    EXPECT_EQ(untouched->GetTextBox()->GetValue(), 0u);
    EXPECT_TRUE(untouched->GetWait());
    EXPECT_FALSE(untouched->GetBlockClicks());
}

// Plays a script through a complete dialog: a text box, an indicator, a library object for named
// actions and the dialog object itself. Control and the component's own methods only change the
// dialog's state; the processor acts on it as frames run.
class DialogFlowRunTest : public DialogActionsTest
{
protected:
    void SetUp() override
    {
        DialogActionsTest::SetUp();
        mBox = AddTextBox("");
        mArrow = AddIndicator();
        mLibraryObject = AddObject("Library");
        mLibrary = mLibraryObject->AddComponent<ActionLibraryComponent>();
        mDialogObject = AddObject("Dialog");
        mDialog = mDialogObject->AddComponent<DialogFlowComponent>();
        Point(mDialog->GetTargetTextBox(), ObjectOf(mBox));
        Point(mDialog->GetClickToContinue(), mArrow);
        // The dialog needs a library that resolves even when its script names no action; without
        // one it does not enter its first block.
        mDialog->GetActionLibraries().push_back(
            GameObjectReference::CreateMonitoredReference(mLibraryObject->GetPersistentIdentifier(), mPool));
    }

    void TearDown() override
    {
        mDialog.Clear();
        mLibrary.Clear();
        mBox.Clear();
        DialogActionsTest::TearDown();
    }

    // Hands the script to the asset as raw bytes with an explicit length, so no file is needed.
    // Call it before starting the dialog.
    void UseScript(const std::string& text)
    {
        Handle<TextAsset> asset = mRoot->GetAssetDatabase()->CreateAsset<TextAsset>("dialog.txt");
        asset->DecodeRawData(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
        mDialog->SetDialogText(asset);
    }

    // An action of the library whose probe runs for that many frames.
    Handle<ProbeAction> AddLibraryAction(const char* name, int updates)
    {
        mLibrary->AddAction(name);
        // The library creates a sequence under the name, and the probe is then added to that
        // sequence. Running the named action is therefore visible in the probe log.
        Handle<ProbeAction> probe = mLibrary->GetAction(name)->AddAction<ProbeAction>();
        probe->Configure(name, updates, true);
        return probe;
    }

    // A choice slot: a text box for the option, and an object whose trigger receiver logs.
    Handle<TextComponent> AddChoiceSlot(const char* name)
    {
        Handle<TextComponent> text = AddTextBox("", 20, 400.0f, 200.0f, name);
        Handle<GameObject> choice = AddObject((std::string(name) + " button").c_str());
        Handle<EventComponent> trigger = choice->AddComponent<EventComponent>();
        trigger->SetEventType(static_cast<uint32_t>(EventComponent::EventType::Trigger));
        trigger->GetActions()->AddAction<ProbeAction>()->Configure(name, 0, false);
        // The text reference comes first and the trigger object second. Slots are filled in the
        // order they are added, so the first slot added gets the first option.
        mDialog->GetChoiceObjects().push_back(
            {GameObjectReference::CreateMonitoredReference(ObjectOf(text)->GetPersistentIdentifier(), mPool),
             GameObjectReference::CreateMonitoredReference(choice->GetPersistentIdentifier(), mPool)});
        return text;
    }

    // Looked up on every call and possibly null, hence the assertion in the test before the result
    // is first used.
    Handle<DialogFlowProcessor> Processor() const { return mScene->FindProcessor<DialogFlowProcessor>(); }

    // Frames until the box has typed all of its text (bounded).
    void TypeOut()
    {
        for (int frame = 0; frame < 60 && !mBox->AllTextShown(); ++frame)
        {
            RunFrame();
        }
        RunFrame();
    }

    // Applies one dialog action at once. The sequence is local and let go on return, which is
    // enough because the action does its work during the run. A null label stands for no label.
    void Control(int32_t mode, double choice, const char* label)
    {
        Handle<ActionSequence> sequence = MakeSequence();
        Handle<DialogAction> control = sequence->AddAction<DialogAction>();
        Point(control->GetTarget(), mDialogObject);
        control->SetMode(mode);
        control->GetChoice() = ValueReference(choice);
        control->SetLabel(label);
        Run(sequence);
    }

    Handle<TextComponent> mBox;
    Handle<GameObject> mArrow;
    Handle<GameObject> mLibraryObject;
    Handle<ActionLibraryComponent> mLibrary;
    Handle<GameObject> mDialogObject;
    Handle<DialogFlowComponent> mDialog;
};

TEST_F(DialogFlowRunTest, ABlockRunsItsActionThenPagesItsTextAndChoicesWaitForAPick)
{
    // The bracketed action name opens a block of its own. The "start" label is thus an empty block
    // 0, while "greet", its text and its choices form block 1.
    UseScript(":: start\n"
              "[greet]\n"
              "Hello.\n"
              "[[Ask the way|way]]\n"
              "[[Leave|leave]]\n"
              "[[Dance|dance]]\n"
              ":: way\n"
              "Down the hill.\n"
              ":: leave\n"
              "Bye.");
    // Two updates keep the action alive when the text starts, yet let it finish before the text is
    // typed out, so its entry can be seen both present and gone.
    AddLibraryAction("Greet", 2);
    Handle<TextComponent> first = AddChoiceSlot("First");
    Handle<TextComponent> second = AddChoiceSlot("Second");

    // Not started: nothing happens.
    RunFrame();
    EXPECT_EQ(mDialog->GetCurrentBlock(), -1);

    Control(DialogAction::StartDialog, 0, nullptr);
    RunFrame();
    // The empty "start" block: no action, no text, so the next frame goes on.
    EXPECT_EQ(mDialog->GetCurrentBlock(), 0);
    RunFrame();
    // "greet" is found in the library whatever its case: the action starts, then its text is paged.
    EXPECT_EQ(mDialog->GetCurrentBlock(), 1);
    EXPECT_EQ(ProbeLog(), (Log{"Greet run"}));
    EXPECT_EQ(mBox->GetText(), "Hello.");
    ASSERT_TRUE(Processor().Valid());
    EXPECT_EQ(Processor()->GetPaginateSequences().size(), 1u);
    EXPECT_EQ(Processor()->GetBlockActionSequences().size(), 1u);
    TypeOut();
    // The action has finished and its entry is gone; the text waits for its click.
    EXPECT_EQ(Processor()->GetBlockActionSequences().size(), 0u);
    EXPECT_EQ(Processor()->GetPaginateSequences().size(), 1u);
    EXPECT_TRUE(mArrow->GetEnabledFlag());
    EXPECT_EQ(mDialog->GetCurrentBlock(), 1);
    // Drops the "Greet run" entry, so the log checked below holds only what the choice triggers
    // wrote.
    ProbeLog().clear();
    // The click completes the paging, and the frame after it gives the processor time to move on
    // to the choices.
    Click();
    RunFrame();
    // Three options, two slots: two texts set, both triggers run, and the flow stops.
    EXPECT_EQ(first->GetText(), "Ask the way");
    EXPECT_EQ(second->GetText(), "Leave");
    EXPECT_EQ(ProbeLog(), (Log{"First run", "Second run"}));
    EXPECT_FALSE(mDialog->IsRunning());
    EXPECT_TRUE(Processor()->GetPaginateSequences().empty());
    for (int frame = 0; frame < 3; ++frame)
    {
        RunFrame();
    }
    // The stopped dialog keeps block 1 as its current block, so the options of that block can
    // still be selected afterwards.
    EXPECT_EQ(mDialog->GetCurrentBlock(), 1);

    // Choice 1.9 is choice 1.
    Control(DialogAction::SelectChoice, 1.9, nullptr);
    RunFrame();
    EXPECT_EQ(Text(mDialog->GetCurrentBlockText()), "Bye.");
    EXPECT_EQ(mBox->GetText(), "Bye.");
    TypeOut();
    Click();
    RunFrame();
    // The last block has ended the dialog.
    EXPECT_EQ(mDialog->GetCurrentBlock(), -1);
    EXPECT_FALSE(mDialog->IsRunning());
}

TEST_F(DialogFlowRunTest, ControlDialogJumpsPausesAndStopsOnAnUnknownLabel)
{
    UseScript(":: start\nOne.\n[[Stay|start]]\n:: middle\nTwo.\n");
    // A jump needs no StartDialog before it: it sets the dialog running, and the next frame shows
    // the block.
    Control(DialogAction::JumpToLabel, 0, "middle");
    RunFrame();
    EXPECT_EQ(mBox->GetText(), "Two.");
    // Choices outside the current block's, or no whole number at all, select nothing.
    mDialog->JumpToLabel("start");
    // The jump only leaves a pending block. NextBlock makes it current without running a frame, so
    // its choices can be selected while the pending block is back at -1.
    ASSERT_TRUE(mDialog->NextBlock(mDialogObject));
    // The block has one choice, so 0 is the only valid index. 1.0 is one past the end and -1.5 is
    // below the start. The two large values do not fit a 32-bit integer, so they have to be
    // refused rather than converted.
    for (const double choice : {1.0, -1.5, 1e12, -1e12})
    {
        Control(DialogAction::SelectChoice, choice, nullptr);
        EXPECT_EQ(mDialog->GetPendingBlock(), -1) << choice;
    }
    // 0.9 is cut to 0, the "Stay" option, which leads back to "start", block 0.
    Control(DialogAction::SelectChoice, 0.9, nullptr);
    EXPECT_EQ(mDialog->GetPendingBlock(), 0);
    Control(DialogAction::JumpToLabel, 0, "nowhere");
    // An unknown label stops the dialog, unlike a null label, which is tried further down and
    // starts from the first block.
    EXPECT_FALSE(mDialog->IsRunning());
    Control(DialogAction::StartDialog, 0, nullptr);
    EXPECT_TRUE(mDialog->IsRunning());
    Control(DialogAction::PauseDialog, 0, nullptr);
    EXPECT_FALSE(mDialog->IsRunning());
    // No label at all: the first block, running.
    Control(DialogAction::JumpToLabel, 0, nullptr);
    EXPECT_TRUE(mDialog->IsRunning());
    EXPECT_EQ(mDialog->GetPendingBlock(), 0);

    Handle<DialogAction> summary(ObjectTracker::CreateObject<DialogAction>(mPool));
    // No mode is set, so the summary shows that selecting a choice is the default. The number is
    // cut as in a real selection: 2.7 is shown as 2.
    summary->GetChoice() = ValueReference(2.7);
    EXPECT_EQ(std::string(summary->GetSummary()->CString()), "Select choice 2 from dialog ????.");
    summary->SetMode(DialogAction::JumpToLabel);
    EXPECT_EQ(std::string(summary->GetSummary()->CString()), "Jump to label (none) in dialog ????.");
}

TEST_F(DialogFlowRunTest, ATextOnlyDialogNeedsAResolvableLibraryAndADisabledObjectWaits)
{
    UseScript(":: start\nOne.");
    // Removes the one library the fixture added. The dialog is then started, yet a frame leaves it
    // before its first block.
    mDialog->GetActionLibraries().clear();
    Control(DialogAction::StartDialog, 0, nullptr);
    RunFrame();
    EXPECT_EQ(mDialog->GetCurrentBlock(), -1);

    mDialog->GetActionLibraries().push_back(
        GameObjectReference::CreateMonitoredReference(mLibraryObject->GetPersistentIdentifier(), mPool));
    // The library is back, so the disabled object is now the only thing holding the dialog.
    mDialogObject->SetEnabled(false);
    RunFrame();
    EXPECT_EQ(mDialog->GetCurrentBlock(), -1);
    // The dialog is not started a second time: the earlier request has outlasted both obstacles,
    // and one frame is enough to show the text.
    mDialogObject->SetEnabled(true);
    RunFrame();
    EXPECT_EQ(mBox->GetText(), "One.");
}
#ifdef TVR_EDITOR_BUILD
TEST_F(DialogActionsTest, EditedFieldsWriteTextsAndKeepOnlyKnownKeys)
{
    Database()->SetText("known", "Known text");
    Database()->SetText("other", "Other text");
    Handle<GameObject> arrow = AddIndicator();
    // Belongs to no sequence, because only its editor fields are exercised and it is never run.
    Handle<PaginateTextAction> paginate(ObjectTracker::CreateObject<PaginateTextAction>(mPool));
    const StructDescription& description = *paginate->Describe()->description;
    struct Edit
    {
        const char* key;
        const char* text;
        const char* keptKey;
    };
    // A key the database does not hold leaves the previous one; the text of the kept key is written.
    for (const Edit& edit : {Edit{"known", "", "known"}, Edit{"missing", "", "known"},
                             Edit{"known", "Rewritten", "known"}, Edit{"other", "Ignored", "other"}})
    {
        // Fetched anew for each edit, so the fields begin with the action's present state. The
        // edits build on one another: "missing" keeps "known" only because the edit before it set
        // that key.
        FieldInstance* fields = paginate->GetInfo(false);
        FindField(fields, description, MakeTypeID("PTKY"))->value.text = edit.key;
        FindField(fields, description, MakeTypeID("PTTX"))->value.text = edit.text;
        // The editor field carries the object's unique ID, while the reference stores its
        // persistent identifier. UpdateInfo translates one into the other, as the check after the
        // loop confirms.
        FindField(fields, description, MakeTypeID("PTCC"))->value.objectID = static_cast<int64_t>(arrow->GetUniqueID());
        paginate->UpdateInfo(fields);
        EXPECT_EQ(paginate->GetKey(), edit.keptKey) << edit.key;
    }
    EXPECT_STREQ(Database()->GetText("known"), "Rewritten");
    // "Ignored" arrived together with a change of key from "known" to "other", so it was not
    // written to the newly chosen key.
    EXPECT_STREQ(Database()->GetText("other"), "Other text");
    EXPECT_EQ(paginate->GetClickToContinue()->GetValue(), arrow->GetPersistentIdentifier());
    FieldInstance* fields = paginate->GetInfo(false);
    // No object has this ID, so the reference is cleared to 0 instead of keeping the arrow.
    FindField(fields, description, MakeTypeID("PTCC"))->value.objectID = 12345;
    paginate->UpdateInfo(fields);
    EXPECT_EQ(paginate->GetClickToContinue()->GetValue(), 0u);

    // Set Text Database picks by position; one outside the list picks the first.
    Handle<SetTextDatabaseAction> database(ObjectTracker::CreateObject<SetTextDatabaseAction>(mPool));
    // Loaded before the fields are fetched, so that the list to pick from holds two names: Default
    // at position 0 and French at position 1.
    mRoot->GetTextDatabaseManager()->LoadTextDatabase("French");
    const StructDescription& databaseDescription = *database->Describe()->description;
    FieldInstance* databaseFields = database->GetInfo(false);
    EXPECT_EQ(databaseFields[0].value.integer, 0);
    // Position 1 picks French. Position 9 lies beyond the two entries and falls back to Default,
    // while the set type written beside it is still taken over.
    for (const int32_t position : {1, 9})
    {
        databaseFields[0].value.integer = position;
        databaseFields[1].value.integer = 1;
        database->UpdateInfo(databaseFields);
        EXPECT_EQ(database->GetDatabaseName(), position == 1 ? "French" : "Default");
        EXPECT_EQ(database->GetSetType(), 1);
    }
    EXPECT_EQ(databaseDescription.fields[0].choiceCount, 2);
}
#endif
} // namespace
} // namespace Tvr::Test
