#pragma once
// Several player instances in one process, each with a current scene and a loopback transport, whose
// frames run through the engine's own frame (bus clock, session, sync, remote triggers, scene).

#include "engine/app/AppRoot.h"
#include "engine/components/ActionLibraryComponent.h"
#include "engine/components/NetworkComponent.h"
#include "engine/core/Fields.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"
#include "engine/network/LoopbackTransport.h"
#include "engine/network/SessionManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/sequence/Action.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/sequence/ActionSequence.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/setup/HostInterface.h"
#include "tests/support/Instances.h"
#include "tests/support/SceneBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace Tvr::Test
{
// What recording actions saw when they ran: "<pool>:<name> p1 p2 ...".
inline std::vector<std::string>& RecordLog()
{
    static std::vector<std::string> sLog;
    return sLog;
}

// Writes the parameters of the context it runs in to the record log.
class RecordAction : public Action
{
public:
    void SetName(const char* name) { mName = name; }
    void Run() override
    {
        std::string line = std::to_string(GetPool()) + ":" + mName;
        Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
        const ActionMonitor::ActionContext* context =
            root.Valid() ? root->GetActionMonitor()->GetRunningContext() : nullptr;
        if (context != nullptr)
        {
            int last = 0;
            for (int i = 0; i < static_cast<int>(context->parameters.size()); ++i)
            {
                last = context->parameters[i] != 0.0 ? i + 1 : last;
            }
            for (int i = 0; i < last; ++i)
            {
                char value[32];
                std::snprintf(value, sizeof(value), " %g", context->parameters[i]);
                line += value;
            }
        }
        RecordLog().push_back(line);
    }
    void Update() override {}
    bool Blocking() override { return false; }
    bool Complete() override { return true; }
    FieldInstance* GetInfo(bool) override { return nullptr; }
    void UpdateInfo(const FieldInstance*) override {}
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("RECA")); }
    const ActionDescription* Describe() override
    {
        static const StructDescription sStruct = {MakeTypeID("RECA"), "Record", "A test step.", 0, nullptr};
        static const ActionDescription sRecord = {1, &sStruct, 0};
        return &sRecord;
    }

private:
    std::string mName;
};

class NetworkPeers : public ::testing::Test
{
protected:
    struct Peer
    {
        Handle<AppRoot> root;
        Handle<Scene> scene;
        int pool = 0;
        SessionManager& Session() const { return *root->GetSessionManager(); }
    };

    void SetUp() override { RecordLog().clear(); }

    void TearDown() override
    {
        for (Peer& peer : mPeers)
        {
            peer.scene.Clear();
            ReleaseInstance(peer.root);
        }
        mPeers.clear();
        RecordLog().clear();
    }

    // Instances 0 .. count-1; the first hosts when Connect is called.
    void MakePeers(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            Peer peer;
            peer.root = GetPlayerRoot(true, i);
            ASSERT_TRUE(peer.root.Valid());
            peer.pool = peer.root->GetPool();
            peer.root->GetTimeManager()->SetFixedDelta(1.0f / 60.0f);
            peer.scene = MakeCurrentScene(peer.root);
            peer.root->UseTransport(Handle<Transport>(ObjectTracker::CreateObject<LoopbackTransport>(peer.pool)));
            mPeers.push_back(peer);
        }
    }

    // One engine frame of every instance, in order.
    void Frame(int frames = 1)
    {
        for (int f = 0; f < frames; ++f)
        {
            for (Peer& peer : mPeers)
            {
                PushCurrentPool(peer.pool);
                ::RunFrame();
                PopCurrentPool();
            }
        }
    }

    // The first peer hosts, the others join; frames run until everybody is in the session.
    void Connect()
    {
        mPort = static_cast<uint16_t>(31000 + sNextPort++);
        ASSERT_TRUE(mPeers[0].Session().Host(mPort));
        for (size_t i = 1; i < mPeers.size(); ++i)
        {
            Join(i);
        }
        // The joiners' snapshots arrive: what they held before is replaced by the host's state.
        Frame(4);
    }

    void Join(size_t index)
    {
        ASSERT_TRUE(mPeers[index].Session().Join(std::to_string(mPort).c_str()));
        for (int f = 0; f < 10 && !mPeers[index].Session().IsInSession(); ++f)
        {
            Frame();
        }
        ASSERT_TRUE(mPeers[index].Session().IsInSession());
    }

    // The same object, by persistent identifier, in every instance's scene.
    std::vector<Handle<GameObject>> AddEverywhere(const char* name, uint64_t identifier, uint64_t parent = 0)
    {
        std::vector<Handle<GameObject>> objects;
        for (Peer& peer : mPeers)
        {
            Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(peer.pool));
            object->GetName()->Set(name);
            object->SetPersistentIdentifier(identifier);
            peer.scene->AddObject(object);
            if (parent != 0)
            {
                object->SetParent(peer.scene->FindObjectByIdentifier(parent), -1);
            }
            objects.push_back(object);
        }
        return objects;
    }

    // A library sequence under the name whose step records "<label>".
    static void AddRecorder(const Handle<GameObject>& object, const char* sequenceName, const char* label)
    {
        Handle<ActionLibraryComponent> library = object->AddComponent<ActionLibraryComponent>();
        library->AddAction(sequenceName);
        library->GetAction(sequenceName)->AddAction<RecordAction>()->SetName(label);
    }

    std::vector<Peer> mPeers;
    uint16_t mPort = 0;
    static inline int sNextPort = 0;
};
} // namespace Tvr::Test
