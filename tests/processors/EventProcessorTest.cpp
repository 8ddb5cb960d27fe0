// Event receivers driven by the real event processor, action processor and action monitor through
// Scene::RunFrame.
#include "engine/actions/SetClockAction.h"
#include "engine/actions/WaitAction.h"
#include "engine/app/GenericStorage.h"
#include "engine/app/PackageStorage.h"
#include "engine/components/EventComponent.h"
#include "engine/game/Project.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/setup/HostInterface.h"
#include "tests/actions/ActionFixture.h"

#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace Tvr::Test
{
namespace
{
using EventType = EventComponent::EventType;

// Builds event receivers whose sequences hold probe actions, runs frames, and judges the result by
// the text lines the probes leave in ProbeLog: "<name> run" when a probe starts and "<name>
// update" when it is advanced. Probes are told apart by name alone, so two receivers in one test
// need different names to be counted separately.
class EventProcessorTest : public ActionFixture
{
protected:
    // A receiver of the event whose sequence is one probe named name.
    Handle<EventComponent> Receiver(const Handle<GameObject>& object, EventType type, const char* name, int updates,
                                    bool blocking)
    {
        // The probe goes into the receiver's own action list. Its updates value is the number of
        // further steps it needs before it is done, so a blocking probe with 3 keeps its sequence
        // running for several frames, while 0 lets the sequence finish at once.
        Handle<EventComponent> receiver = object->AddComponent<EventComponent>();
        receiver->SetEventType(static_cast<uint32_t>(type));
        AddProbe(receiver->GetActions(), name, updates, blocking);
        return receiver;
    }

    // Totals cover the whole log so far, not the last frame, so expectations later in a test
    // include the earlier runs.
    static int Count(const std::string& entry)
    {
        int count = 0;
        for (const std::string& line : ProbeLog())
        {
            // The whole line must match: an entry for "on enabled" does not count towards
            // "enabled".
            count += line == entry ? 1 : 0;
        }
        return count;
    }
    static int Runs(const std::string& name) { return Count(name + " run"); }

    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            RunFrame();
        }
    }
};

// Three receivers cover a sequence that takes time, an object that is disabled, and a sequence
// that someone else has already started.
TEST_F(EventProcessorTest, StartFiresOnceInTheFirstProcessedFrameAlsoOnDisabledObjects)
{
    const Handle<GameObject> enabled = AddObject("enabled");
    Receiver(enabled, EventType::Start, "A", 3, true);
    const Handle<GameObject> disabled = AddObject("disabled");
    disabled->SetEnabled(false);
    Receiver(disabled, EventType::Start, "B", 0, false);
    // A Start receiver whose sequence is already running when it is first processed still counts as
    // handled: it does not fire once that run is over.
    const Handle<GameObject> busy = AddObject("busy");
    const Handle<EventComponent> busyReceiver = Receiver(busy, EventType::Start, "C", 3, true);
    // Started by hand before the first frame, so the one "C run" entry expected at the end comes
    // from this call and not from the processor.
    mMonitor->RunAction(busyReceiver->GetActions(), "", busy, DebugTag::None);

    RunFrame();
    EXPECT_EQ(Runs("A"), 1);
    EXPECT_EQ(Runs("B"), 1);
    EXPECT_TRUE(busyReceiver->GetStartDone());
    // Started for the object, on its clock, tagged as a Start event.
    ASSERT_FALSE(mMonitor->GetStartedActions().empty());
    // The receiver of "enabled" was added first, so its sequence is expected at the front of the
    // started actions.
    const ActionMonitor::ActionContext& context = mMonitor->GetStartedActions().front().context;
    EXPECT_EQ(context.ownerObject, enabled->GetPersistentIdentifier());
    EXPECT_EQ(context.debugTag, DebugTag::Start);

    // Seven frames in all are longer than the three updates that A and C need, so a second firing
    // after their sequences end would show up as a count of 2.
    RunFrames(2);
    disabled->SetEnabled(true);
    RunFrames(4);
    EXPECT_EQ(Runs("A"), 1);
    EXPECT_EQ(Runs("B"), 1) << "enabling the object must not fire Start again";
    EXPECT_EQ(Runs("C"), 1);

    // A receiver that arrives later fires in its own first frame.
    Receiver(AddObject("late"), EventType::Start, "D", 0, false);
    RunFrame();
    EXPECT_EQ(Runs("D"), 1);
}

// All rows live in one scene and run through the same six frames. An object with clock 0 takes the
// clock of its ancestor, its own clock wins over an inherited one, and a stopped clock or a
// disabled object or ancestor keeps Idle from starting.
TEST_F(EventProcessorTest, IdleRestartsItsSequenceWhenIdleAndPausesWithTheObjectsClock)
{
    const Handle<TimeManager> time = mRoot->GetTimeManager();
    // Clock 7 stands still, 8 runs at half speed and 9 keeps the scale it is registered with,
    // which the table expects to be running.
    time->RegisterClock(7);
    time->SetTimeScale(7, 0.0f);
    time->RegisterClock(8);
    time->SetTimeScale(8, 0.5f);
    time->RegisterClock(9);

    struct Row
    {
        const char* name;
        uint64_t parentClock;
        uint64_t childClock;
        bool parentEnabled;
        bool childEnabled;
        // Over six frames a sequence that needs two updates starts in frames 1, 3 and 5.
        int runs;
    };
    // The half-speed row expects the same 3 runs as the default clock, because a probe counts
    // updates and not seconds: only a stopped clock changes the number.
    const Row rows[] = {
        {"default clock", 0, 0, true, true, 3},
        {"ancestor's clock at half speed", 8, 0, true, true, 3},
        {"ancestor's clock stopped", 7, 0, true, true, 0},
        {"own running clock under a stopped one", 7, 9, true, true, 3},
        {"own clock stopped", 0, 7, true, true, 0},
        {"object disabled", 0, 0, true, false, 0},
        {"ancestor disabled", 0, 0, false, true, 0},
    };
    for (const Row& row : rows)
    {
        const Handle<GameObject> parent = AddObject("parent");
        parent->SetClockIdentifier(row.parentClock);
        parent->SetEnabled(row.parentEnabled);
        const Handle<GameObject> child = AddObject(row.name, parent);
        child->SetClockIdentifier(row.childClock);
        child->SetEnabled(row.childEnabled);
        // The row's name doubles as the probe's name, which is how the loop below finds the runs
        // of this row in the shared log.
        Receiver(child, EventType::Idle, row.name, 2, true);
    }
    RunFrames(6);
    for (const Row& row : rows)
    {
        EXPECT_EQ(Runs(row.name), row.runs) << row.name;
    }
}

// The sequence needs four updates, long enough for a second trigger to arrive in the middle of it.
// The pending flag is expected to be cleared by the frame that sees it, whether or not a sequence
// was started.
TEST_F(EventProcessorTest, TriggerStartsOncePerPendingTriggerAndNeverRestartsARunningSequence)
{
    const Handle<GameObject> object = AddObject("target");
    const Handle<EventComponent> receiver = Receiver(object, EventType::Trigger, "T", 4, true);
    // Without a pending trigger the receiver stays silent, unlike an Idle or Start receiver.
    RunFrames(2);
    EXPECT_EQ(Runs("T"), 0);

    receiver->SetTriggerPending(true);
    RunFrame();
    EXPECT_EQ(Runs("T"), 1);
    EXPECT_FALSE(receiver->GetTriggerPending());
    ASSERT_FALSE(mMonitor->GetStartedActions().empty());
    EXPECT_EQ(mMonitor->GetStartedActions().front().context.debugTag, DebugTag::Trigger);

    // Arriving while the sequence runs, the trigger is used up without a restart: the sequence keeps
    // taking one step per frame.
    RunFrame();
    receiver->SetTriggerPending(true);
    RunFrame();
    EXPECT_FALSE(receiver->GetTriggerPending());
    RunFrame();
    // The frame that starts the sequence logs no update, so the three frames after it give 3.
    EXPECT_EQ(Count("T update"), 3);
    // One of these frames supplies the fourth and last update. The other two leave room for a
    // trigger that was wrongly kept to start the sequence again.
    RunFrames(3);
    EXPECT_EQ(Runs("T"), 1);
    EXPECT_EQ(Count("T update"), 4);

    // A trigger reaches a receiver whatever the object's enabled state.
    object->SetEnabled(false);
    receiver->SetTriggerPending(true);
    RunFrame();
    EXPECT_EQ(Runs("T"), 2);
}

// The processor compares the state it finds in a frame with the one it found before, so what
// happens between two frames counts only by its end result. An ancestor's state is part of what it
// sees.
TEST_F(EventProcessorTest, EnabledAndDisabledFollowTheStateTheProcessorSees)
{
    const Handle<GameObject> on = AddObject("on");
    Receiver(on, EventType::Enabled, "on enabled", 0, false);
    Receiver(on, EventType::Disabled, "on disabled", 0, false);
    const Handle<GameObject> off = AddObject("off");
    off->SetEnabled(false);
    Receiver(off, EventType::Enabled, "off enabled", 0, false);
    Receiver(off, EventType::Disabled, "off disabled", 0, false);
    const Handle<GameObject> parent = AddObject("parent");
    // The child itself is never disabled here, so its Disabled event can come only from the
    // parent.
    Receiver(AddObject("child", parent), EventType::Disabled, "child disabled", 0, false);

    struct Step
    {
        const char* what;
        std::function<void()> change;
        std::map<std::string, int> runs;
    };
    // The steps build on each other and must keep their order. The counts are totals since the
    // test began: "on enabled" reaches 2 at "enabling again" because the first frame already gave
    // it 1.
    const std::vector<Step> steps = {
        {"first frame: an enabled object's Enabled fires, a disabled one's Disabled does not",
         [] {},
         {{"on enabled", 1}, {"on disabled", 0}, {"off enabled", 0}, {"off disabled", 0}, {"child disabled", 0}}},
        {"enabling an enabled object again", [&] { on->SetEnabled(true); }, {{"on enabled", 1}}},
        {"disabling", [&] { on->SetEnabled(false); }, {{"on disabled", 1}, {"on enabled", 1}}},
        {"staying disabled", [] {}, {{"on disabled", 1}}},
        {"enabling the object disabled from the start",
         [&] { off->SetEnabled(true); },
         {{"off enabled", 1}, {"off disabled", 0}}},
        {"and disabling it", [&] { off->SetEnabled(false); }, {{"off enabled", 1}, {"off disabled", 1}}},
        {"enabling again", [&] { on->SetEnabled(true); }, {{"on enabled", 2}, {"on disabled", 1}}},
        {"off and on between two frames",
         [&]
         {
             // Both calls fall before the same frame, which finds the object enabled as it was, so
             // neither count moves.
             on->SetEnabled(false);
             on->SetEnabled(true);
         },
         {{"on enabled", 2}, {"on disabled", 1}}},
        {"an ancestor disabled", [&] { parent->SetEnabled(false); }, {{"child disabled", 1}}},
        {"the ancestor still disabled", [] {}, {{"child disabled", 1}}},
    };
    for (const Step& step : steps)
    {
        // The change is made before the frame, so this very frame must already report it.
        step.change();
        RunFrame();
        // A step checks just the names it lists; the others are not looked at in that step.
        for (const auto& [name, runs] : step.runs)
        {
            EXPECT_EQ(Runs(name), runs) << step.what << ": " << name;
        }
    }
}

TEST_F(EventProcessorTest, ReceiverOrObjectDeletedByItsOwnSequence)
{
    // One sequence takes its own receiver off its object, the other removes its object from the scene;
    // each then waits on a step that must never be advanced once its owner is gone. The test keeps no
    // handle to either receiver or to the removed object.
    const Handle<GameObject> keeper = AddObject("keeper");
    // Just the number is kept. The handle returned by AddObject ends with this statement, leaving
    // the scene to hold the object.
    const uint64_t doomed = AddObject("doomed")->GetPersistentIdentifier();
    {
        // The enclosing block ends this handle before any frame runs, so it cannot keep the
        // receiver alive when the sequence removes it.
        const Handle<EventComponent> receiver = keeper->AddComponent<EventComponent>();
        receiver->SetEventType(static_cast<uint32_t>(EventType::Idle));
        // The callback refers to keeper by reference, which holds because keeper lives until the
        // end of the test, past the last frame.
        AddProbe(receiver->GetActions(), "drop receiver", 0, false)->onRun = [&keeper](ProbeAction&)
        { keeper->RemoveComponent(keeper->GetComponentOfType(EventComponent::kTypeIdentifier)); };
        AddProbe(receiver->GetActions(), "receiver tail", 5, true);
    }
    {
        const Handle<EventComponent> receiver = mScene->FindObjectByIdentifier(doomed)->AddComponent<EventComponent>();
        receiver->SetEventType(static_cast<uint32_t>(EventType::Idle));
        // The object is looked up by identifier when the callback runs. Capturing a handle instead
        // would keep the object alive and defeat the test.
        AddProbe(receiver->GetActions(), "remove object", 0, false)->onRun = [this, doomed](ProbeAction&)
        { mScene->RemoveObject(mScene->FindObjectByIdentifier(doomed)); };
        AddProbe(receiver->GetActions(), "object tail", 5, true);
    }

    // Four frames are fewer than the five updates each tail needs, so a tail that was still being
    // advanced would show in the log and in the running actions. An Idle receiver that survived
    // could also start its sequence again.
    RunFrames(4);
    EXPECT_EQ(Runs("drop receiver"), 1);
    EXPECT_EQ(Runs("remove object"), 1);
    EXPECT_FALSE(mScene->FindObjectByIdentifier(doomed).Valid());
    EXPECT_FALSE(keeper->GetComponentOfType(EventComponent::kTypeIdentifier).Valid());
    EXPECT_EQ(Count("receiver tail update"), 0);
    EXPECT_EQ(Count("object tail update"), 0);
    EXPECT_TRUE(mMonitor->GetRunningActions().empty());
}

// A game as the player runs it: a data package read through the host interface, whose start scene holds
// a Start receiver that slows a project clock and an Idle receiver that waits.
class EventReceiversInAGame : public ::testing::Test
{
protected:
    // The process id in the folder name keeps test processes that run at the same time apart, and
    // removing the folder first clears what an earlier run with the same id left behind.
    void SetUp() override
    {
        mFolder = std::filesystem::temp_directory_path() / ("tavrel-events-" + std::to_string(getpid()));
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
        const int pool = ObjectTracker::GetInstance()->CreatePool();
        mRoot = Handle<AppRoot>(ObjectTracker::CreateObject<AppRoot>(pool));
        mRoot->SetupForPlayer(Handle<StorageInterface>(ObjectTracker::CreateObject<PackageStorage>(pool)),
                              Handle<StorageInterface>(ObjectTracker::CreateObject<GenericStorage>(pool)));
        // Has to be matched by the PopCurrentPool in TearDown, which comes before the instance is
        // released.
        PushCurrentPool(pool);
    }

    void TearDown() override
    {
        PopCurrentPool();
        ReleaseInstance(mRoot);
        std::error_code error;
        // Passing an error code makes a failed removal report through it instead of throwing out
        // of TearDown.
        std::filesystem::remove_all(mFolder, error);
    }

    std::filesystem::path mFolder;
    Handle<AppRoot> mRoot;
};

// First writes a project and a scene into a package, then loads them back by the host interface's
// functions and runs two frames. The receivers that fire are therefore the ones read from the
// file, not the ones built here.
TEST_F(EventReceiversInAGame, FireWhenThePlayerRunsTheScene)
{
    const std::string package = (mFolder / "data.tvk").string();
    const Handle<AppRoot> root = mRoot;
    const int pool = root->GetPool();
    uint64_t clock = 0;
    {
        Handle<PackageStorage> output(ObjectTracker::CreateObject<PackageStorage>(pool));
        ASSERT_TRUE(output->SetOutputPackage(package.c_str()));
        Handle<Project> project(ObjectTracker::CreateObject<Project>(pool));
        project->SetTitle("Events");
        project->SetStartScenePath("Start.sne");
        project->SetViewportSize({640.0f, 480.0f});
        // The identifier is kept outside the block because the scene's action refers to the clock
        // by it, and the final check looks the clock up by it in the loaded project.
        clock = project->GetClock(project->AddClock("Slow", 1.0f)).identifier;
        ASSERT_TRUE(project->Save("project.tvp", Handle<StorageInterface>(output.Get()), 0));

        Handle<Scene> scene(ObjectTracker::CreateObject<Scene>(pool));
        // Gives the scene an object with one receiver and returns that receiver's action list, so
        // the caller can append the action directly.
        const auto add = [&](const char* name, EventType type)
        {
            Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(pool));
            object->GetName()->Set(name);
            scene->AddObject(object);
            Handle<EventComponent> receiver = object->AddComponent<EventComponent>();
            receiver->SetEventType(static_cast<uint32_t>(type));
            return receiver->GetActions();
        };
        Handle<SetClockAction> slow = add("Switch", EventType::Start)->AddAction<SetClockAction>();
        slow->SetClock(clock);
        slow->GetTimeScale() = ValueReference(0.25);
        // Ten seconds are far more than two frames take, so the sequence is still waiting when the
        // test looks at it.
        add("Lamp", EventType::Idle)->AddAction<WaitAction>()->GetSeconds() = ValueReference(10.0);
        Handle<Archive> archive = SceneFile::Write(scene, true, nullptr);
        uint8_t* bytes = nullptr;
        size_t length = 0;
        archive->EncodeBuffer(&bytes, length);
        ASSERT_TRUE(output->Save("Start.sne", bytes, length));
        // The encoded buffer belongs to the caller and is released once the package has saved it.
        delete[] bytes;
        scene->Shutdown();
        // Comes after both the project and the scene are saved, and before the package is opened
        // for playing.
        output->CommitToDisk();
    }

    ASSERT_TRUE(SetPlayerPackage(package.c_str()));
    ASSERT_TRUE(LoadProject("project.tvp"));
    ASSERT_TRUE(LoadScene("Start.sne"));
    RunFrame();
    RunFrame();
    // 0.25 has an exact binary form, so the float can be compared without a tolerance.
    EXPECT_EQ(root->GetTimeManager()->GetClock(clock).mTimeScale, 0.25f);
    const uint64_t lamp =
        FindObjectNamed(root->GetSceneManager()->GetCurrentScene(), "Lamp")->GetPersistentIdentifier();
    const std::vector<ActionMonitor::ActionWithContext>& running = root->GetActionMonitor()->GetRunningActions();
    // Stops the test unless there is exactly one entry, which also keeps front() below from
    // reading an empty list.
    ASSERT_EQ(running.size(), 1u) << "the Idle sequence waits and is not started twice";
    EXPECT_EQ(running.front().context.ownerObject, lamp);
    EXPECT_EQ(running.front().context.debugTag, DebugTag::Idle);
}
} // namespace
} // namespace Tvr::Test
