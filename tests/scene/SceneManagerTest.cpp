/*
 * Drives the scene manager through a real AppRoot and real scene files, which a typical test
 * writes to a temporary folder and takes through preload, construct, select and Update. Preloading
 * reads and decodes the file, constructing builds the scene from the decoded archive, and
 * selecting makes it current and releases a different asset selected before. Requests made inside
 * a running frame wait until Update has finished it. The tests watch this through probes that log
 * to gLog, load callbacks that log to gLoadCalls and a recorder for scene change events; both logs
 * are shared and cleared around each test.
 */
#include "engine/scene/SceneManager.h"

#include "engine/app/AppRoot.h"
#include "engine/app/GenericStorage.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Archive.h"
#include "engine/core/EventManager.h"
#include "engine/core/JobManager.h"
#include "engine/core/ObjectTracker.h"
#include "engine/game/CameraManager.h"
#include "engine/game/Project.h"
#include "engine/scene/ComponentProcessor.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/ReferenceMonitor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneChangedEvent.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneGameObjectFinder.h"
#include "engine/scene/Snapshot.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace Tvr
{
namespace
{
std::vector<std::string> gLog;

// Logs each run of its scene's frame and may act inside it.
class FrameProbe : public ComponentProcessor
{
public:
    FrameProbe(std::string name, int phase) : mName(std::move(name)), mPhase(phase) {}
    // The name is logged before the hook runs, so a frame whose hook asks for another scene still
    // shows up in the log.
    void Process() override
    {
        gLog.push_back(mName);
        if (mHook)
        {
            mHook();
        }
    }
    ProcessPhase GetProcessPhase() const override { return static_cast<ProcessPhase>(mPhase); }
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("PRBF")); }
    const char* GetName() const override { return mName.c_str(); }
    int32_t GetPhasePriority() const override { return 0; }

    std::function<void()> mHook;

private:
    std::string mName;
    int mPhase;
};

// Keeps identifiers instead of handles, so recording an event does not hold a scene alive and the
// tests can see old scenes go. The cast in ReceiveEvent relies on GetEventIdentifier, which ties
// this receiver to scene changes. Clearing the current scene is recorded as kInvalidUniqueID.
class SceneChangeRecorder : public EventManager::EventReceiver
{
public:
    uint64_t GetEventIdentifier() const override { return SceneChangedEvent::kEventIdentifier; }
    void ReceiveEvent(Handle<Event> event) override
    {
        mScenes.push_back(static_cast<SceneChangedEvent*>(event.Get())->GetScene().GetUniqueID());
    }

    std::vector<uint64_t> mScenes;
};

// Global because the load callbacks are plain function pointers with no room for a recorder
// object. Clearing the scene reports a null path, which is logged as "(null)", since a std::string
// must not be built from a null pointer.
std::vector<std::string> gLoadCalls;
void RecordLoadStart(const char* path)
{
    gLoadCalls.push_back(std::string("start ") + (path != nullptr ? path : "(null)"));
}
void RecordLoadEnd(const char* path)
{
    gLoadCalls.push_back(std::string("end ") + (path != nullptr ? path : "(null)"));
}

class SceneManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gLog.clear();
        gLoadCalls.clear();
        mPool = ObjectTracker::GetInstance()->CreatePool();
        mRoot = Handle<AppRoot>(ObjectTracker::CreateObject<AppRoot>(mPool));
        // The handles below are fetched only after SharedSetup has run. The slash added to the
        // asset directory lets a bare name such as "first.sne" be found inside the temporary
        // folder.
        mRoot->SharedSetup();
        mManager = mRoot->GetSceneManager();
        mDatabase = mRoot->GetAssetDatabase();
        mJobs = mRoot->GetJobManager();
        Handle<StorageInterface> storage(ObjectTracker::CreateObject<GenericStorage>(mPool));
        mDatabase->SetStorage(storage);
        mDatabase->SetAssetDirectory((mFolder.Path() + "/").c_str());
        ASSERT_TRUE(mManager.Valid());
        ASSERT_TRUE(mJobs.Valid());
    }

    void TearDown() override
    {
        // The callbacks are static and would otherwise stay set for the next test. The handles are
        // cleared before DeleteInstance so that the fixture holds nothing of the root when it is
        // removed.
        SceneManager::SetSceneLoadCallbacks(nullptr, nullptr);
        mManager.Clear();
        mDatabase.Clear();
        mJobs.Clear();
        mRoot.Clear();
        AppRoot::DeleteInstance(mPool);
        gLog.clear();
        gLoadCalls.clear();
    }

    // A scene file holding one object with the given persistent identifier.
    void WriteSceneFile(const std::string& name, uint64_t objectIdentifier)
    {
        // The scene built here serves only to produce bytes: it is written to an archive, encoded
        // and stored in the folder. A failed assertion leaves this helper only, not the test that
        // called it.
        Handle<Scene> scene(ObjectTracker::CreateObject<Scene>(mPool));
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(mPool));
        object->SetPersistentIdentifier(objectIdentifier);
        scene->AddObject(object);
        Handle<Archive> archive = SceneFile::Write(scene, false, nullptr);
        ASSERT_TRUE(archive.Valid());
        const std::vector<unsigned char> bytes = Tvr::Test::EncodeArchive(archive);
        Tvr::Test::WriteWholeFile(mFolder / name, std::string(bytes.begin(), bytes.end()));
    }

    // Loads synchronously and builds the scene but does not select it. ConstructScene also
    // replaces the top reference monitor, which matters to a test that counts monitors.
    Handle<SceneAsset> LoadConstructed(const std::string& name, uint64_t objectIdentifier)
    {
        WriteSceneFile(name, objectIdentifier);
        Handle<SceneAsset> asset = mManager->PreloadScene(name.c_str(), true);
        mManager->ConstructScene(asset);
        return asset;
    }

    // SortProcessors follows each registration so that probes run by phase, whatever order they
    // were added in. The scene keeps a registered probe, so callers may drop the returned handle
    // unless they want to set a hook.
    Handle<FrameProbe> AddProbe(const Handle<Scene>& scene, const std::string& name, int phase)
    {
        Handle<FrameProbe> probe(ObjectTracker::CreateObject<FrameProbe>(mPool, name, phase));
        scene->RegisterProcessor(Handle<ComponentProcessor>(probe.Get()));
        scene->SortProcessors();
        return probe;
    }

    // Runs the main thread's share of background work until the condition holds, a bounded number of times.
    template <class Condition> bool Pump(Condition done)
    {
        // Each step sleeps for at least a millisecond, so the wait lasts 5 seconds or more before
        // it gives up and returns false. The condition is tested after Update, because finished
        // background loads take effect there.
        for (int step = 0; step < 5000; ++step)
        {
            mJobs->Update();
            if (done())
            {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    Handle<SceneChangeRecorder> Record()
    {
        Handle<SceneChangeRecorder> recorder(ObjectTracker::CreateObject<SceneChangeRecorder>(mPool));
        mRoot->GetEventManager()->Subscribe(Handle<EventManager::EventReceiver>(recorder.Get()));
        return recorder;
    }

    Tvr::Test::TempFolder mFolder{"tvr-scenemgr"};
    int mPool = 0;
    Handle<AppRoot> mRoot;
    Handle<SceneManager> mManager;
    Handle<AssetDatabase> mDatabase;
    Handle<JobManager> mJobs;
};

TEST_F(SceneManagerTest, PreloadConstructSelectAndSwitch)
{
    SceneManager::SetSceneLoadCallbacks(&RecordLoadStart, &RecordLoadEnd);
    Handle<SceneChangeRecorder> recorder = Record();
    WriteSceneFile("first.sne", 101);
    WriteSceneFile("second.sne", 202);

    // With true the file is read and decoded before the call returns, so the asset is loaded at
    // once but has no scene yet. The database hands out the same asset for the same name.
    Handle<SceneAsset> first = mManager->PreloadScene("first.sne", true);
    ASSERT_TRUE(first.Valid());
    EXPECT_TRUE(first->Loaded());
    EXPECT_FALSE(first->Constructed());
    EXPECT_FALSE(first->SharableAcrossPools());
    EXPECT_TRUE(first.Equal(mDatabase->GetAsset("first.sne")));

    // Constructed but not selected: not reachable through its identifier, its objects not current.
    mManager->ConstructScene(first);
    ASSERT_TRUE(first->Constructed());
    EXPECT_FALSE(first->GetArchive().Valid());
    const Handle<Scene> firstScene = first->GetScene();
    EXPECT_FALSE(mManager->GetSceneByID(firstScene.GetUniqueID()).Valid());
    EXPECT_FALSE(SceneManager::FindCurrentSceneObject(mPool, 101).Valid());

    mManager->SelectScene(first);
    EXPECT_TRUE(mManager->GetCurrentScene().Equal(firstScene));
    EXPECT_TRUE(mManager->GetSceneByID(firstScene.GetUniqueID()).Equal(firstScene));
    Handle<GameObject> object = SceneManager::FindCurrentSceneObject(mPool, 101);
    ASSERT_TRUE(object.Valid());
    EXPECT_TRUE(object->GetScene().Equal(firstScene));
    EXPECT_TRUE(SceneGameObjectFinder(firstScene).FindByIdentifier(101).Equal(object));
    EXPECT_FALSE(SceneGameObjectFinder(firstScene).FindByIdentifier(202).Valid());

    // Switching releases the old asset: its scene goes.
    Handle<SceneAsset> second = mManager->PreloadScene("second.sne", true);
    mManager->ConstructScene(second);
    mManager->SelectScene(second);
    EXPECT_TRUE(mManager->GetCurrentSceneAsset().Equal(second));
    EXPECT_FALSE(first->Constructed());
    EXPECT_FALSE(object->GetScene().Valid());
    EXPECT_TRUE(SceneManager::FindCurrentSceneObject(mPool, 202).Valid());
    EXPECT_FALSE(SceneManager::FindCurrentSceneObject(mPool, 101).Valid());

    // Selecting the current asset again keeps it and still announces the change; its flush drops the old
    // asset once nothing else holds it.
    first.Clear();
    EXPECT_TRUE(mDatabase->GetAsset("first.sne").Valid());
    mManager->SelectScene(second);
    EXPECT_TRUE(second->Constructed());
    EXPECT_FALSE(mDatabase->GetAsset("first.sne").Valid());

    // An empty handle clears the current scene.
    mManager->SelectScene(Handle<SceneAsset>());
    EXPECT_FALSE(mManager->GetCurrentScene().Valid());
    EXPECT_FALSE(second->Constructed());

    // The four events are first, second, second again and the cleared scene. No handle to the
    // second scene was kept, so its identifier is taken from the record itself: entries 1 and 2
    // must match and differ from the first.
    ASSERT_EQ(recorder->mScenes.size(), 4u);
    const std::vector<uint64_t> expectedScenes = {firstScene.GetUniqueID(), recorder->mScenes[1], recorder->mScenes[1],
                                                  kInvalidUniqueID};
    EXPECT_EQ(recorder->mScenes, expectedScenes);
    EXPECT_NE(recorder->mScenes[1], firstScene.GetUniqueID());
    // Preloading calls the start callback and selecting calls the end callback, while constructing
    // calls neither. Selecting the same asset again therefore adds an end without a start, and
    // clearing adds one with a null path.
    const std::vector<std::string> expectedCalls = {"start first.sne", "end first.sne",  "start second.sne",
                                                    "end second.sne",  "end second.sne", "end (null)"};
    EXPECT_EQ(gLoadCalls, expectedCalls);
}

TEST_F(SceneManagerTest, AddressableAndMissingPaths)
{
    // The end callback may be null. Paths beginning with text: or list: give no asset in either
    // loading mode, but the start callback is still called.
    SceneManager::SetSceneLoadCallbacks(&RecordLoadStart, nullptr);
    EXPECT_FALSE(mManager->PreloadScene("text:Menu", true).Valid());
    EXPECT_FALSE(mManager->PreloadScene("list:Scenes", false).Valid());
    const std::vector<std::string> expectedCalls = {"start text:Menu", "start list:Scenes"};
    EXPECT_EQ(gLoadCalls, expectedCalls);

    // A file that is not there: nothing to build, nothing to select.
    Handle<SceneAsset> missing = mManager->PreloadScene("missing.sne", true);
    // A missing file still gives a valid handle. The failure is kept in the asset's state, so
    // callers have to look at Loaded or IsLoadFailed.
    ASSERT_TRUE(missing.Valid());
    EXPECT_FALSE(missing->Loaded());
    EXPECT_TRUE(missing->IsLoadFailed());
    mManager->ConstructScene(missing);
    EXPECT_FALSE(missing->Constructed());
}

TEST_F(SceneManagerTest, ZeroByteSceneFileCannotBeSelected)
{
    Handle<SceneAsset> current = LoadConstructed("current.sne", 5);
    mManager->SelectScene(current);
    Tvr::Test::WriteWholeFile(mFolder / "empty.sne", "");

    // Synchronous and background loads alike; the empty buffer is freed (the leak check sees it).
    Handle<SceneAsset> empty = mManager->PreloadScene("empty.sne", true);
    Tvr::Test::WriteWholeFile(mFolder / "empty2.sne", "");
    Handle<SceneAsset> emptyAsync = mManager->PreloadScene("empty2.sne", false);
    ASSERT_TRUE(Pump([&] { return !emptyAsync->IsLoadPending(); }));

    for (const Handle<SceneAsset>& asset : {empty, emptyAsync})
    {
        ASSERT_TRUE(asset.Valid());
        EXPECT_FALSE(asset->Loaded());
        EXPECT_TRUE(asset->IsLoadFailed());
        mManager->ConstructScene(asset);
        EXPECT_FALSE(asset->Constructed());
        // Selecting an asset without a scene is refused and leaves the current one in place. An
        // empty handle behaves differently: it clears the scene.
        mManager->SelectScene(asset);
        EXPECT_TRUE(mManager->GetCurrentSceneAsset().Equal(current));
        EXPECT_TRUE(current->Constructed());
    }
}

TEST_F(SceneManagerTest, ChangeRequestedDuringFrameAppliesAfterIt)
{
    Handle<SceneAsset> oldAsset = LoadConstructed("old.sne", 1);
    mManager->SelectScene(oldAsset);
    WriteSceneFile("new.sne", 2);
    Handle<SceneAsset> newAsset = mManager->PreloadScene("new.sne", true);

    Handle<Scene> oldScene = oldAsset->GetScene();
    Handle<FrameProbe> action = AddProbe(oldScene, "old phase 1", 1);
    AddProbe(oldScene, "old phase 5", 5);
    action->mHook = [&]
    {
        // A change-scene action: both requests wait, and the old scene keeps running meanwhile.
        mManager->ConstructScene(newAsset);
        mManager->SelectScene(newAsset);
        EXPECT_TRUE(mManager->IsUpdating());
        EXPECT_FALSE(newAsset->Constructed());
        EXPECT_TRUE(mManager->GetCurrentSceneAsset().Equal(oldAsset));
        action->mHook = nullptr;
    };

    mManager->Update();
    // Phase 5 runs although phase 1 already asked for the new scene: the requests are applied
    // after the whole frame, and only then is the old asset released.
    EXPECT_EQ(gLog, (std::vector<std::string>{"old phase 1", "old phase 5"}));
    EXPECT_FALSE(mManager->IsUpdating());
    EXPECT_FALSE(mManager->HasPendingConstruction());
    EXPECT_FALSE(mManager->HasPendingSelection());
    ASSERT_TRUE(newAsset->Constructed());
    EXPECT_TRUE(mManager->GetCurrentSceneAsset().Equal(newAsset));
    EXPECT_FALSE(oldAsset->Constructed());

    gLog.clear();
    AddProbe(newAsset->GetScene(), "new phase 1", 1);
    mManager->Update();
    EXPECT_EQ(gLog, (std::vector<std::string>{"new phase 1"}));
}

TEST_F(SceneManagerTest, LaterRequestWinsAndConstructionComesFirst)
{
    Handle<SceneAsset> start = LoadConstructed("start.sne", 1);
    Handle<SceneAsset> a = LoadConstructed("a.sne", 2);
    WriteSceneFile("b.sne", 3);
    Handle<SceneAsset> b = mManager->PreloadScene("b.sne", true);
    mManager->SelectScene(start);
    Handle<FrameProbe> action = AddProbe(start->GetScene(), "action", 1);

    // Two selections: only the second is applied. The selection is asked for before the construction it
    // needs, yet works, since constructions are applied first.
    action->mHook = [&]
    {
        mManager->SelectScene(a);
        mManager->SelectScene(b);
        mManager->ConstructScene(b);
        action->mHook = nullptr;
    };
    // Subscribed after the first scene was selected, so one recorded event means that the frame
    // led to a single change and a was not current in between.
    Handle<SceneChangeRecorder> recorder = Record();
    mManager->Update();
    EXPECT_TRUE(mManager->GetCurrentSceneAsset().Equal(b));
    ASSERT_EQ(recorder->mScenes.size(), 1u);
    EXPECT_EQ(recorder->mScenes[0], b->GetScene().GetUniqueID());

    // A request to clear the scene from inside a frame is carried out too.
    Handle<FrameProbe> clear = AddProbe(b->GetScene(), "clear", 1);
    clear->mHook = [&] { mManager->SelectScene(Handle<SceneAsset>()); };
    mManager->Update();
    EXPECT_FALSE(mManager->GetCurrentScene().Valid());

    // Drawing only runs the drawing phase and leaves requests for the next Update.
    Handle<SceneAsset> c = LoadConstructed("c.sne", 4);
    mManager->SelectScene(c);
    gLog.clear();
    Handle<FrameProbe> draw = AddProbe(c->GetScene(), "draw", 4);
    draw->mHook = [&] { mManager->SelectScene(a); };
    // The request made while drawing outlives RenderOnly. The hook is removed before Update so
    // that the request applied there is the stored one and not a new one. Asset a can still be
    // selected because it was constructed at the start and has not been current since, so no
    // switch has released its scene.
    mManager->RenderOnly();
    EXPECT_EQ(gLog, std::vector<std::string>{"draw"});
    EXPECT_TRUE(mManager->GetCurrentSceneAsset().Equal(c));
    EXPECT_TRUE(mManager->HasPendingSelection());
    draw->mHook = nullptr;
    mManager->Update();
    EXPECT_TRUE(mManager->GetCurrentSceneAsset().Equal(a));
}

TEST_F(SceneManagerTest, ReferenceMonitorStack)
{
    mManager->PopReferenceMonitor(true);
    EXPECT_EQ(mManager->GetReferenceMonitorCount(), 0u);
    EXPECT_FALSE(mManager->GetReferenceMonitor().Valid());

    // A single monitor pops without merging anywhere.
    mManager->PushNewReferenceMonitor();
    mManager->PopReferenceMonitor(true);
    EXPECT_EQ(mManager->GetReferenceMonitorCount(), 0u);

    // Monitored references register with the top; a merging pop hands them down.
    mManager->PushNewReferenceMonitor();
    const Handle<ReferenceMonitor> bottom = mManager->GetReferenceMonitor();
    mManager->PushNewReferenceMonitor();
    const Handle<ReferenceMonitor> top = mManager->GetReferenceMonitor();
    // The new reference registers with the top monitor. The merging pop moves it to the one below,
    // which is how bottom comes to hold one entry.
    Handle<GameObjectReference> reference = GameObjectReference::CreateMonitoredReference(77, mPool);
    ASSERT_EQ(top->GetMonitoredReferences().size(), 1u);
    mManager->PopReferenceMonitor(true);
    EXPECT_TRUE(mManager->GetReferenceMonitor().Equal(bottom));
    ASSERT_EQ(bottom->GetMonitoredReferences().size(), 1u);
    EXPECT_TRUE(bottom->GetMonitoredReferences()[0].Equal(reference));

    // Without merge the references go with the popped monitor.
    mManager->PushNewReferenceMonitor();
    GameObjectReference::CreateMonitoredReference(78, mPool);
    mManager->PopReferenceMonitor(false);
    EXPECT_EQ(bottom->GetMonitoredReferences().size(), 1u);

    // Constructing replaces the top with a fresh monitor, also when there is nothing to build.
    Handle<SceneAsset> asset = LoadConstructed("scene.sne", 9);
    const Handle<ReferenceMonitor> built = mManager->GetReferenceMonitor();
    EXPECT_EQ(mManager->GetReferenceMonitorCount(), 1u);
    EXPECT_FALSE(built.Equal(bottom));
    const Handle<Scene> scene = asset->GetScene();
    // The asset already has a scene, so constructing again keeps it, yet the monitor is replaced
    // all the same. The count stays 1 because the top is exchanged and no further monitor is
    // added; an empty handle leaves the count alone too.
    mManager->ConstructScene(asset);
    EXPECT_TRUE(asset->GetScene().Equal(scene));
    EXPECT_EQ(mManager->GetReferenceMonitorCount(), 1u);
    EXPECT_FALSE(mManager->GetReferenceMonitor().Equal(built));
    mManager->ConstructScene(Handle<SceneAsset>());
    EXPECT_EQ(mManager->GetReferenceMonitorCount(), 1u);
}

TEST_F(SceneManagerTest, BackgroundDecodeIsPublishedOnTheMainThread)
{
    WriteSceneFile("async.sne", 42);
    Handle<SceneAsset> asset = mManager->PreloadScene("async.sne", false);
    ASSERT_TRUE(asset.Valid());
    EXPECT_TRUE(asset->IsLoadPending());

    // The workers read and decode meanwhile; until the main thread publishes, the asset the main thread
    // holds is left alone.
    for (int step = 0; step < 50; ++step)
    {
        // For at least 100 ms, 50 steps of 2 ms, the test does not call Update on the job manager,
        // so a finished decode does not reach the asset. Pump then calls Update and lets it
        // through.
        EXPECT_FALSE(asset->Loaded());
        EXPECT_FALSE(asset->GetArchive().Valid());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(Pump([&] { return asset->Loaded() && !asset->IsLoadPending(); }));
    EXPECT_FALSE(asset->IsLoadFailed());

    mManager->ConstructScene(asset);
    mManager->SelectScene(asset);
    EXPECT_TRUE(SceneManager::FindCurrentSceneObject(mPool, 42).Valid());
    // A second preload of a loaded asset starts nothing.
    EXPECT_TRUE(mManager->PreloadScene("async.sne", false).Equal(asset));
    EXPECT_FALSE(asset->IsLoadPending());
}

TEST_F(SceneManagerTest, RawDataRoundTrip)
{
    Handle<SceneAsset> asset = mManager->PreloadScene("absent.sne", true);
    // The outputs start with arbitrary non-null and non-zero values so that the test can see them
    // being reset. The address of asset is a mere marker that the test does not read through.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&asset);
    size_t size = 99;
    EXPECT_FALSE(asset->GetRawData(&bytes, size, false));
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(size, 0u);

    Handle<SceneAsset> built = LoadConstructed("built.sne", 314);
    // The call returns false here too although it delivers bytes, so success shows in the pointer
    // and the size, not in the result. DecodeRawData likewise returns false for data that decodes.
    EXPECT_FALSE(built->GetRawData(&bytes, size, true));
    ASSERT_NE(bytes, nullptr);
    ASSERT_GT(size, 0u);

    // The bytes decode into a scene with the same object.
    Handle<SceneAsset> copy(ObjectTracker::CreateObject<SceneAsset>(mPool));
    EXPECT_FALSE(copy->DecodeRawData(bytes, static_cast<int>(size)));
    mManager->ConstructScene(copy);
    mManager->SelectScene(copy);
    EXPECT_TRUE(SceneManager::FindCurrentSceneObject(mPool, 314).Valid());
}

TEST_F(SceneManagerTest, SnapshotsTravelWithTheSceneAsset)
{
    Handle<SceneAsset> built = LoadConstructed("snapshots.sne", 7);
    Handle<Scene> scene = built->GetScene();
    Handle<GameObject> object = scene->FindObjectByIdentifier(7);
    ASSERT_TRUE(object.Valid());
    // Snapshot 0 is taken at the starting position and snapshot 1 at x 40, then the object goes
    // back to 0. Selecting snapshot 1 previews 40 while the scene's own value stays 0, so the two
    // can be told apart in the saved data.
    const uint64_t closed = scene->CaptureSnapshot(-1);
    object->SetPosition({40, 0});
    scene->CaptureSnapshot(-1);
    object->SetPosition({0, 0});
    // Saved during a preview: the file holds the scene's own state.
    scene->SelectSnapshot(1);

    uint8_t* bytes = nullptr;
    size_t size = 0;
    built->GetRawData(&bytes, size, true);
    ASSERT_NE(bytes, nullptr);
    // Saving must not end the preview: the object still shows 40 after the bytes were made from
    // the state with 0.
    EXPECT_FLOAT_EQ(object->GetPosition().x, 40.0f);

    Handle<SceneAsset> copy(ObjectTracker::CreateObject<SceneAsset>(mPool));
    copy->DecodeRawData(bytes, static_cast<int>(size));
    mManager->ConstructScene(copy);
    ASSERT_TRUE(copy->Constructed());
    Handle<Scene> loaded = copy->GetScene();
    ASSERT_EQ(loaded->GetSnapshotCount(), 2);
    // Snapshot identifiers are kept across saving and loading. The loaded object is at 0 while
    // snapshot 1 was captured at 40, and that snapshot is reported as dirty.
    EXPECT_EQ(loaded->GetSnapshotIdentifier(0), closed);
    EXPECT_FLOAT_EQ(loaded->FindObjectByIdentifier(7)->GetPosition().x, 0.0f);
    EXPECT_TRUE(loaded->IsSnapshotDirty(1));
}

TEST_F(SceneManagerTest, ProjectOriginChangeReplacesTheOpenScene)
{
    Handle<Project> project = mRoot->GetProject();
    project->SetViewportSize({1000, 600});
    ASSERT_EQ(project->GetOriginLocation(), Project::OriginLocation::Center);
    // Without an open scene the project only keeps the value.
    project->SetOriginLocation(Project::OriginLocation::BottomLeft);
    project->SetOriginLocation(Project::OriginLocation::Center);

    Handle<SceneAsset> asset = LoadConstructed("open.sne", 11);
    mManager->SelectScene(asset);
    Handle<Scene> scene = mManager->GetCurrentScene();
    Handle<GameObject> parent = scene->FindObjectByIdentifier(11);
    Handle<GameObject> child(ObjectTracker::CreateObject<GameObject>(mPool));
    scene->AddObject(child);
    scene->ChangeParent(child, parent, -1);
    parent->SetLocalPosition({10, 20});
    child->SetLocalPosition({3, 4});
    scene->CaptureSnapshot(-1);
    mRoot->GetCameraManager()->SetPan({1, 1});

    project->SetOriginLocation(Project::OriginLocation::BottomLeft);
    EXPECT_EQ(scene->GetOriginLocation(), 0u);
    // The centre of a 1000 by 600 viewport is 500, 300 from the bottom left corner, so the parent
    // goes from 10, 20 to 510, 320 and the pan from 1 to 301 in y. The child's local position
    // stays, as the parent carries it along; shifting it too would move it twice. Snapshot records
    // are shifted as well, and snapshot 0 does not become dirty.
    EXPECT_FLOAT_EQ(parent->GetPosition().x, 510.0f);
    EXPECT_FLOAT_EQ(parent->GetPosition().y, 320.0f);
    EXPECT_FLOAT_EQ(child->GetLocalPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(scene->GetSnapshot(0)->GetObjectRecord(11).position.x, 510.0f);
    EXPECT_FLOAT_EQ(mRoot->GetCameraManager()->GetPan().y, 301.0f);
    EXPECT_FALSE(scene->IsSnapshotDirty(0));

    // The same location again, or one the project does not know, moves nothing.
    project->SetOriginLocation(Project::OriginLocation::BottomLeft);
    project->SetOriginLocation(static_cast<Project::OriginLocation>(7));
    scene->SetOrigin(static_cast<Project::OriginLocation>(7));
    EXPECT_EQ(project->GetOriginLocation(), Project::OriginLocation::BottomLeft);
    EXPECT_EQ(scene->GetOriginLocation(), 0u);
    EXPECT_FLOAT_EQ(parent->GetPosition().x, 510.0f);

    // And back: the scene's look is where it started.
    project->SetOriginLocation(Project::OriginLocation::Center);
    EXPECT_EQ(scene->GetOriginLocation(), 1u);
    EXPECT_FLOAT_EQ(parent->GetPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(mRoot->GetCameraManager()->GetPan().x, 1.0f);
    // Starts at 9, which is neither of the two locations used here, so the 1 checked below must
    // have been read from the archive.
    uint32_t saved = 9;
    ASSERT_TRUE(scene->Serialize(false)->ReadFirstValue(SceneFile::kTagOrigin, saved));
    EXPECT_EQ(saved, 1u);
}
} // namespace
} // namespace Tvr
