/*
 * Binds a test to one engine instance and gives it the parts to build and step sequences. The
 * root, scene, monitor and pool number all come from the root last passed to UseInstance, which
 * SetUp calls first; objects and sequences made afterwards land in that pool. Probes added to a
 * sequence write to one shared log as they are run and updated, so the order of its entries shows
 * how several actions interleave. The log is emptied before and after each test.
 */
#pragma once
// A player instance with a current scene whose frames run through Scene::RunFrame, so that sequences are
// advanced by the real action processor and monitor; and a probe action whose timing a test sets.

#include "engine/app/AppRoot.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"
#include "engine/game/InputManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/sequence/Action.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/sequence/ActionSequence.h"
#include "engine/setup/AppRootSetup.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/Instances.h"
#include "tests/support/SceneBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Tvr::Test
{
// What probes did, in order: "A run", "A update", and so on.
inline std::vector<std::string>& ProbeLog()
{
    static std::vector<std::string> sLog;
    return sLog;
}

// An action that completes after a set number of its own updates (0: inside Run) and blocks or not.
class ProbeAction : public Action
{
public:
    static constexpr uint32_t kType = static_cast<uint32_t>(MakeTypeID("PRBA"));
    static const ActionDescription* Description()
    {
        static const StructDescription sStruct = {MakeTypeID("PRBA"), "Probe", "A test step.", 0, nullptr};
        static const ActionDescription sRecord = {1, &sStruct, 0};
        return &sRecord;
    }

    // Set these before the probe runs. With updates 2, Complete is false after Run and after the
    // first update, and true from the second (2 >= 2); with 0 it is true even before Run.
    void Configure(const char* name, int updates, bool blocking)
    {
        mName = name;
        mUpdatesToComplete = updates;
        mBlocking = blocking;
    }

    void Run() override
    {
        ProbeLog().push_back(mName + " run");
        // A probe that is run again needs its full number of updates again, while mRuns goes on
        // counting.
        mUpdates = 0;
        ++mRuns;
        // Calling an empty std::function throws, so the hook is optional. It comes after the
        // counters, so it sees this run counted and can call Finish to end the probe inside Run.
        if (onRun)
        {
            onRun(*this);
        }
    }
    void Update() override
    {
        ProbeLog().push_back(mName + " update");
        ++mUpdates;
        if (onUpdate)
        {
            onUpdate(*this);
        }
    }
    bool Blocking() override { return mBlocking; }
    bool Complete() override { return mUpdates >= mUpdatesToComplete; }
    FieldInstance* GetInfo(bool) override { return nullptr; }
    void UpdateInfo(const FieldInstance*) override {}
    uint32_t GetTypeIdentifier() const override { return kType; }
    const ActionDescription* Describe() override { return Description(); }
    Handle<StringObject> GetSummary() override
    {
        Handle<StringObject>& summary = SummaryText();
        summary->Set(("probe " + mName).c_str());
        return summary;
    }

    // Lets a test finish a probe from outside.
    void Finish() { mUpdatesToComplete = 0; }
    int Runs() const { return mRuns; }

    std::function<void(ProbeAction&)> onRun;
    std::function<void(ProbeAction&)> onUpdate;

private:
    std::string mName;
    int mUpdatesToComplete = 0;
    int mUpdates = 0;
    int mRuns = 0;
    bool mBlocking = false;
};

class ActionFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProbeLog().clear();
        UseInstance(GetPlayerRoot(true, 0));
    }

    void TearDown() override
    {
        mScene.Clear();
        mMonitor.Clear();
        Tvr::Test::ReleaseInstance(mRoot);
        ProbeLog().clear();
    }

    void UseInstance(const Handle<AppRoot>& root)
    {
        mScene.Clear();
        mMonitor.Clear();
        // Passing the root already in use keeps it; releasing it here would leave the fixture on a
        // released instance.
        if (!mRoot.Equal(root))
        {
            Tvr::Test::ReleaseInstance(mRoot);
        }
        mRoot = root;
        // An ASSERT returns from this function only. Under SetUp that is enough, since googletest
        // then skips the test body; a test that calls UseInstance itself runs on after a failure.
        ASSERT_TRUE(mRoot.Valid());
        mPool = mRoot->GetPool();
        // Time follows the frame count, not the wall clock: four frames make 2 s on any machine.
        mRoot->GetTimeManager()->SetFixedDelta(0.5f);
        mScene = MakeCurrentScene(mRoot);
        mMonitor = mRoot->GetActionMonitor();
        ASSERT_TRUE(mScene.Valid());
        ASSERT_TRUE(mMonitor.Valid());
    }

    Handle<GameObject> AddObject(const char* name, const Handle<GameObject>& parent = Handle<GameObject>())
    {
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(mPool));
        object->GetName()->Set(name);
        // Identifiers count up from 0x100000 and do not start over when the instance changes, so
        // no two objects made here in one test share one.
        object->SetPersistentIdentifier(mNextIdentifier++);
        mScene->AddObject(object);
        if (parent.Valid())
        {
            object->SetParent(parent, -1);
        }
        return object;
    }

    Handle<ActionSequence> MakeSequence()
    {
        return Handle<ActionSequence>(ObjectTracker::CreateObject<ActionSequence>(mPool));
    }

    Handle<ProbeAction> AddProbe(const Handle<ActionSequence>& sequence, const char* name, int updates, bool blocking)
    {
        Handle<ProbeAction> probe = sequence->AddAction<ProbeAction>();
        probe->Configure(name, updates, blocking);
        return probe;
    }

    // One host frame: the scene's frame, then the end of the input frame.
    void RunFrame()
    {
        mScene->RunFrame();
        mRoot->GetInputManager()->EndFrame();
    }

    uint32_t Frame() const { return mRoot->GetTimeManager()->GetFrameCounter(); }

    Handle<AppRoot> mRoot;
    Handle<Scene> mScene;
    Handle<ActionMonitor> mMonitor;
    int mPool = 0;
    uint64_t mNextIdentifier = 0x100000;
};

using Log = std::vector<std::string>;
} // namespace Tvr::Test
