#include "engine/actions/ChangeSceneAction.h"
#include "engine/actions/BlockClicksAction.h"
#include "engine/app/GenericStorage.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SoundAsset.h"
#include "engine/core/Archive.h"
#include "engine/core/JobManager.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "tests/actions/ActionFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace Tvr::Test
{
namespace
{
// Frames as a player runs them: background loads published, the scene manager's frame (the current
// scene's frame, then the changes asked for during it), the end of the input frame.
class ChangeSceneActionTest : public ActionFixture
{
protected:
    void SetUp() override
    {
        ActionFixture::SetUp();
        mAssets = mRoot->GetAssetDatabase();
        mAssets->SetStorage(Handle<StorageInterface>(ObjectTracker::CreateObject<GenericStorage>(mPool)));
        mAssets->SetAssetDirectory((mFolder.Path() + "/").c_str());
        WriteScene("Second.sne", "Arrived");
    }

    void TearDown() override
    {
        mAssets.Clear();
        mSequences.clear();
        ActionFixture::TearDown();
    }

    void WriteScene(const std::string& name, const char* objectName)
    {
        Handle<Scene> scene(ObjectTracker::CreateObject<Scene>(mPool));
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(mPool));
        object->GetName()->Set(objectName);
        object->SetPersistentIdentifier(0xA11);
        scene->AddObject(object);
        const std::vector<unsigned char> bytes = EncodeArchive(SceneFile::Write(scene, false, nullptr));
        WriteWholeFile(mFolder / name, std::string(bytes.begin(), bytes.end()));
    }

    void PlayerFrame(bool publishLoads = true)
    {
        if (publishLoads)
        {
            // Loads finish on worker threads: give them a moment, as a frame would.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            mRoot->GetJobManager()->Update();
        }
        mRoot->GetSceneManager()->Update();
        mRoot->GetInputManager()->EndFrame();
    }

    bool SceneChanged() const { return !mRoot->GetSceneManager()->GetCurrentScene().Equal(mScene); }

    Handle<ChangeSceneAction> Start(const char* path, bool wait)
    {
        // Held here as a component holds its sequences: the monitor drops sequences nobody holds.
        Handle<ActionSequence> sequence = mSequences.emplace_back(MakeSequence());
        Handle<ChangeSceneAction> change = sequence->AddAction<ChangeSceneAction>();
        change->Init();
        change->SetScenePath(path);
        change->SetWait(wait);
        AddProbe(sequence, "after", 0, false);
        mMonitor->RunAction(sequence, "Start", AddObject("Door"), DebugTag::Start);
        return change;
    }

    std::vector<Handle<ActionSequence>> mSequences;
    TempFolder mFolder{"tvr-changescene"};
    Handle<AssetDatabase> mAssets;
};

TEST_F(ChangeSceneActionTest, WaitingChangeSelectsAConstructedSceneOnlyWhenNoLoadIsPending)
{
    mRoot->GetInputManager()->AddExclusiveMouseReceiver(BlockClicksAction::kBlockedClicksSentinel);
    Handle<ChangeSceneAction> change = Start("Second.sne", true);
    int frames = 0;
    bool held = false;
    while (!SceneChanged() && frames < 5000)
    {
        PlayerFrame(!held);
        ++frames;
        Handle<SceneAsset> asset = change->GetSceneAsset();
        if (!held && !SceneChanged() && asset.Valid() && asset->Constructed())
        {
            // Built, but a load is still queued: the scene must wait for it.
            Handle<SoundAsset> pending(ObjectTracker::CreateObject<SoundAsset>(mPool));
            pending->SetPath("late.wav");
            mAssets->AddPendingLoad(Handle<Asset>(pending.Get()));
            held = true;
            // The load finishes on a worker thread whenever it will. A load still running after a frame
            // was running throughout it (none is added meanwhile), so the scene must not have changed.
            for (int i = 0; i < 3; ++i)
            {
                PlayerFrame(false);
                // A change may come in these frames once the load is done: they count.
                ++frames;
                if (mAssets->LoadingInProgress() || mAssets->GetPendingLoadCount() > 0)
                {
                    EXPECT_FALSE(SceneChanged());
                    EXPECT_FALSE(change->Complete());
                    EXPECT_TRUE(ProbeLog().empty());
                }
            }
        }
        else if (held)
        {
            mRoot->GetJobManager()->Update();
        }
    }
    ASSERT_TRUE(SceneChanged());
    EXPECT_TRUE(held);
    EXPECT_GE(frames, 2);
    EXPECT_TRUE(SceneManager::FindCurrentSceneObject(mPool, 0xA11).Valid());
    // Selecting a scene gives clicks back to everyone.
    EXPECT_FALSE(mRoot->GetInputManager()->IsExclusiveReceiver(BlockClicksAction::kBlockedClicksSentinel));
}

TEST_F(ChangeSceneActionTest, ChangeWithoutWaitCompletesOnlyOnceItWasAskedFor)
{
    Handle<ChangeSceneAction> change = Start("Second.sne", false);
    // Not waiting: the sequence goes on in the frame of Run while the file still loads.
    PlayerFrame(false);
    EXPECT_EQ(ProbeLog(), Log{"after run"});
    EXPECT_FALSE(change->Complete());
    EXPECT_FALSE(SceneChanged());

    int frames = 0;
    while (!SceneChanged() && frames < 5000)
    {
        const bool loadedBefore = change->GetSceneAsset()->Loaded();
        PlayerFrame();
        ++frames;
        if (SceneChanged())
        {
            // Asked for construction and selection together: the frame that saw the file does both.
            EXPECT_TRUE(change->Complete());
            EXPECT_TRUE(loadedBefore || change->GetSceneAsset()->Loaded());
        }
    }
    ASSERT_TRUE(SceneChanged());
    EXPECT_TRUE(SceneManager::FindCurrentSceneObject(mPool, 0xA11).Valid());
}

TEST_F(ChangeSceneActionTest, ScenesThatCannotLoadAreGivenUpAndSaid)
{
    LogCapture log;
    for (const char* path : {"Missing.sne", "text:NoSuchKey"})
    {
        SCOPED_TRACE(path);
        ProbeLog().clear();
        Handle<ChangeSceneAction> change = Start(path, true);
        for (int frame = 0; frame < 5000 && ProbeLog().empty(); ++frame)
        {
            PlayerFrame();
        }
        EXPECT_EQ(ProbeLog(), Log{"after run"});
        EXPECT_TRUE(change->Complete());
        EXPECT_FALSE(SceneChanged());
    }
    EXPECT_TRUE(log.Contains("Missing.sne"));

    // No path at all: nothing is asked for and the action never completes.
    Handle<ActionSequence> sequence = MakeSequence();
    Handle<ChangeSceneAction> none = sequence->AddAction<ChangeSceneAction>();
    none->Init();
    EXPECT_STREQ(none->GetSummary()->CString(), "Change scene to ????");
    mMonitor->RunAction(sequence, "Start", AddObject("Idle"), DebugTag::Start);
    PlayerFrame();
    PlayerFrame();
    EXPECT_FALSE(none->Complete());
}

TEST_F(ChangeSceneActionTest, EntryKeepsThePathOnAZeroByteAndReadsWait)
{
    Handle<ChangeSceneAction> change(ObjectTracker::CreateObject<ChangeSceneAction>(mPool));
    change->Init();
    change->SetScenePath("Second.sne");
    change->SetWait(false);
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    change->Serialize(archive, -1, false);
    EXPECT_STREQ(static_cast<const char*>(archive->Get(0)), "Second.sne");
    EXPECT_TRUE(change->GetSceneAsset().Valid());
    EXPECT_FALSE(change->GetSceneAsset()->Loaded());
    EXPECT_STREQ(change->GetSummary()->CString(), "Change scene to Second.sne");

    // A single zero byte keeps the path; a missing 'WAIT' child means wait.
    Handle<Archive> zero(ObjectTracker::CreateObject<Archive>(mPool));
    zero->AddValue(MakeTypeID("ATCS"), -1, uint8_t(0));
    change->Deserialize(zero, 0);
    EXPECT_STREQ(change->GetScenePath(), "Second.sne");
    EXPECT_TRUE(change->GetWait());

    // An addressable path is resolved when the action runs: no asset entry is made for it.
    change->SetScenePath("text:Next");
    EXPECT_FALSE(change->GetSceneAsset().Valid());
}
} // namespace
} // namespace Tvr::Test
