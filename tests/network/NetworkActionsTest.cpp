/*
 * Runs network, ad and achievement actions on test peers, each with its own pool, scene and root.
 * MakePeers has to come first, since the helpers index mPeers. RunAction starts an action through
 * a peer's action monitor, and Frame then lets sessions and sequences proceed. Outcomes are read
 * from the session, from Complete, or from the shared RecordLog, which On narrows to one peer. The
 * archive tests instead write an action and read it into a second one.
 */
#include "engine/actions/NetworkAction.h"
#include "engine/actions/ShowAdAction.h"
#include "engine/actions/SyncAchievementsAction.h"
#include "engine/components/EventComponent.h"
#include "engine/core/Archive.h"
#include "engine/game/AchievementManager.h"
#include "engine/game/Platform.h"
#include "tests/network/NetworkPeers.h"

#include <gtest/gtest.h>

namespace Tvr::Test
{
namespace
{
using Lines = std::vector<std::string>;

// Holds the ad callback until the test answers, and records achievement reports.
class DeferredPlatform : public Platform
{
public:
    // Keeps only the latest request: another call before the answer replaces the callback and its
    // data, while placements goes on counting every call.
    void ShowAd(const char* placement, void* userData, AdCallback callback) override
    {
        placements.push_back(placement != nullptr ? placement : "");
        pendingData = userData;
        pending = callback;
    }
    void SaveAchievement(const char* name, float progress) override
    {
        // The text form has six decimals and three characters are kept, so 0.5 becomes "0.500000"
        // and then "0.5".
        reports.push_back(std::string(name) + " " + std::to_string(progress).substr(0, 3));
    }
    void Answer(bool rewarded)
    {
        // Call this only after ShowAd has stored a callback. The field is cleared before the call,
        // so a new request made from inside the callback is not wiped out afterwards.
        AdCallback callback = pending;
        pending = nullptr;
        callback(rewarded, pendingData);
    }
    std::vector<std::string> placements;
    std::vector<std::string> reports;
    AdCallback pending = nullptr;
    void* pendingData = nullptr;
};

class NetworkActionsTest : public NetworkPeers
{
protected:
    // A receiver of the event type whose sequence records "<label> <parameter 1>".
    void AddReceiver(size_t peer, uint32_t type, const char* label)
    {
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(mPeers[peer].pool));
        // Gives each event type its own identifier, for example 0x505 for type 5. Peers use the
        // same numbers in their separate scenes.
        object->SetPersistentIdentifier(0x500 + type);
        mPeers[peer].scene->AddObject(object);
        Handle<EventComponent> receiver = object->AddComponent<EventComponent>();
        receiver->SetEventType(type);
        receiver->GetActions()->AddAction<RecordAction>()->SetName(label);
    }

    // Runs a one-action sequence on the peer through its action monitor; the scene's frames go on with it.
    template <class T> Handle<T> RunAction(size_t peer, const std::function<void(T&)>& setUp)
    {
        Handle<ActionSequence> sequence(ObjectTracker::CreateObject<ActionSequence>(mPeers[peer].pool));
        Handle<T> action = sequence->AddAction<T>();
        // The action is set up before it is handed to the monitor, because it can run, and even
        // complete, inside the RunAction call below.
        setUp(*action);
        // The stored handle keeps the sequence and its action available until TearDown, however
        // soon the sequence ends.
        mSequences.push_back(sequence);
        mPeers[peer].root->GetActionMonitor()->RunAction(sequence, "test", Handle<GameObject>(), DebugTag::None);
        return action;
    }

    // Returns this peer's log lines in order, without their pool prefix: for pool 3, "3:left 2"
    // becomes "left 2". The colon is part of the prefix, so pool 1 does not pick up the lines of
    // pool 12.
    Lines On(size_t peer) const
    {
        Lines lines;
        const std::string prefix = std::to_string(mPeers[peer].pool) + ":";
        for (const std::string& line : RecordLog())
        {
            if (line.rfind(prefix, 0) == 0)
            {
                lines.push_back(line.substr(prefix.size()));
            }
        }
        return lines;
    }

    void TearDown() override
    {
        // The sequences were created in the peers' pools, so their handles are dropped before the
        // base class takes the peers down.
        mSequences.clear();
        NetworkPeers::TearDown();
    }

    std::vector<Handle<ActionSequence>> mSequences;
};

TEST_F(NetworkActionsTest, SessionEventsReachTheirReceiversWithSlotOrReason)
{
    MakePeers(3);
    for (size_t peer = 0; peer < 3; ++peer)
    {
        // The receivers are added in ascending event type, and the expected lines below depend on
        // that order.
        AddReceiver(peer, 5, "started");
        AddReceiver(peer, 6, "ended");
        AddReceiver(peer, 7, "joined");
        AddReceiver(peer, 8, "left");
        AddReceiver(peer, 9, "invite");
    }
    Connect();
    Frame(2);
    // The parameter of a join is the slot of the other peer, so the host lists 1 and 2 but not
    // itself.
    EXPECT_EQ(On(0), (Lines{"started", "joined 1", "joined 2"}));
    EXPECT_EQ(On(2), (Lines{"started", "joined", "joined 1"})); // the host is slot 0
    RecordLog().clear();
    mPeers[2].Session().Leave();
    mPeers[1].Session().PostInviteEvent("31999");
    Frame(3);
    EXPECT_EQ(On(2), (Lines{"ended"}));
    EXPECT_EQ(On(0), (Lines{"left 2"}));
    // Events of one frame reach the receivers in the receivers' order.
    EXPECT_EQ(On(1), (Lines{"left 2", "invite"}));

    // A rejected join: the reason as the first parameter, then the plain end.
    RecordLog().clear();
    // A bare transport plays the host here, so that the test can write the reject message by hand.
    LoopbackTransport refuser;
    refuser.Initialize();
    ASSERT_TRUE(refuser.StartListening(31998));
    mPeers[2].Session().Join("31998");
    Frame(2);
    Transport::Event hello;
    // Polls everything that has arrived and keeps the last event; only its connection number is
    // used, to answer the joining peer.
    for (Transport::Event event = refuser.Poll(); event.type != Transport::None; event = refuser.Poll())
    {
        hello = event;
    }
    const uint8_t reject[] = {SessionManager::Reject, 1};
    // The reject has to be reliable: a disconnect delivers waiting reliable packets ahead of its
    // own event but drops unreliable ones. The second byte, 1, is the reason that shows up in
    // "ended 1".
    refuser.Send(hello.connection, reject, sizeof(reject), Transport::Reliable);
    refuser.Disconnect(hello.connection);
    Frame(2);
    EXPECT_EQ(On(2), (Lines{"ended 1", "ended"}));
}

TEST_F(NetworkActionsTest, NetworkActionHostsLeavesAndAcceptsInvites)
{
    MakePeers(2);
    Handle<NetworkAction> bad = RunAction<NetworkAction>(0,
                                                         [](NetworkAction& action)
                                                         {
                                                             action.SetMode(NetworkAction::Host);
                                                             // 70000 is above 65535, the highest port number. The
                                                             // action then completes without starting a session,
                                                             // and the role stays 0.
                                                             action.SetPort(70000);
                                                         });
    EXPECT_TRUE(bad->Complete());
    EXPECT_EQ(mPeers[0].Session().GetRole(), 0u);
    // No mode is set, so this relies on Host being the default; role 1 is the hosting peer.
    RunAction<NetworkAction>(0, [](NetworkAction& action) { action.SetPort(31997); });
    EXPECT_EQ(mPeers[0].Session().GetRole(), 1u);

    // Accept Invite without an invite completes at once; with one it joins (waiting) and forgets it.
    Handle<NetworkAction> none =
        RunAction<NetworkAction>(1, [](NetworkAction& action) { action.SetMode(NetworkAction::AcceptInvite); });
    EXPECT_TRUE(none->Complete());
    mPeers[1].Session().PostInviteEvent("31997");
    Handle<NetworkAction> accept = RunAction<NetworkAction>(1,
                                                            [](NetworkAction& action)
                                                            {
                                                                action.SetMode(NetworkAction::AcceptInvite);
                                                                action.SetWait(true);
                                                            });
    // With wait set, the action stays incomplete until the join is through, although the invite is
    // cleared as soon as it is used.
    EXPECT_FALSE(accept->Complete());
    EXPECT_STREQ(mPeers[1].Session().GetPendingInviteEndpoint(), "");
    // Gives the join up to six frames and stops early once the action completes.
    for (int f = 0; f < 6 && !accept->Complete(); ++f)
    {
        Frame();
    }
    EXPECT_TRUE(accept->Complete());
    EXPECT_TRUE(mPeers[1].Session().IsInSession());

    // Join: the exported player has no join endpoint and completes without joining.
    RunAction<NetworkAction>(1, [](NetworkAction& action) { action.SetMode(NetworkAction::Leave); });
    EXPECT_EQ(mPeers[1].Session().GetRole(), 0u);
    Handle<NetworkAction> join =
        RunAction<NetworkAction>(1, [](NetworkAction& action) { action.SetMode(NetworkAction::Join); });
#ifndef TVR_EDITOR_BUILD
    EXPECT_TRUE(join->Complete());
    EXPECT_EQ(mPeers[1].Session().GetRole(), 0u);
#else
    (void)join;
#endif
    EXPECT_STREQ(RunAction<NetworkAction>(0, [](NetworkAction&) {})->GetSummary()->CString(),
                 "Network: Host on port 5000");
}

TEST_F(NetworkActionsTest, NetworkActionArchiveForm)
{
    MakePeers(1);
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPeers[0].pool));
    Handle<NetworkAction> action(ObjectTracker::CreateObject<NetworkAction>(mPeers[0].pool));
    // Mode and port differ from the defaults, Host and 5000, so a value that was not read back
    // would show in the copy.
    action->SetMode(NetworkAction::Leave);
    action->SetPort(6000);
    action->SetWait(true);
    action->Serialize(archive, -1, false);
    Handle<NetworkAction> copy(ObjectTracker::CreateObject<NetworkAction>(mPeers[0].pool));
    // The entry was written under parent -1, so it is looked up there by its type.
    copy->Deserialize(archive, archive->FindChildIDByType(MakeTypeID("NETA"), -1));
    EXPECT_EQ(copy->GetMode(), NetworkAction::Leave);
    EXPECT_EQ(copy->GetPort(), 6000);
    EXPECT_TRUE(copy->Blocking());
    EXPECT_STREQ(copy->GetSummary()->CString(), "Network: Leave");
}

TEST_F(NetworkActionsTest, ShowAdRunsTheOutcomeSequenceTheFrameAfter)
{
    MakePeers(1);
    // Each outcome sequence logs its own word, so the log tells which of the two ran.
    auto addRecorders = [](ShowAdAction& action)
    {
        action.GetRewardSequence()->AddAction<RecordAction>()->SetName("reward");
        action.GetCancelSequence()->AddAction<RecordAction>()->SetName("cancel");
        action.SetPlacement("level end");
    };
    // The base platform answers at once: the cancel sequence starts in the next frame.
    Handle<ShowAdAction> base = RunAction<ShowAdAction>(0, addRecorders);
    EXPECT_TRUE(On(0).empty());
    EXPECT_FALSE(base->Complete());
    Frame();
    EXPECT_EQ(On(0), (Lines{"cancel"}));
    EXPECT_TRUE(base->Complete());
    EXPECT_STREQ(base->GetSummary()->CString(), "Show Ad on 'level end'");

    // A platform that answers later.
    Handle<DeferredPlatform> platform(ObjectTracker::CreateObject<DeferredPlatform>(mPeers[0].pool));
    // The test keeps its own handle to the platform, because it has to trigger the answer and read
    // the records itself.
    mPeers[0].root->UsePlatform(Handle<Platform>(platform.Get()));
    RecordLog().clear();
    Handle<ShowAdAction> deferred = RunAction<ShowAdAction>(0, addRecorders);
    Frame(2);
    EXPECT_TRUE(deferred->IsShowing());
    EXPECT_TRUE(deferred->Blocking());
    deferred->Run(); // a second run while showing does not ask again
    EXPECT_EQ(platform->placements.size(), 1u);
    // The answer alone runs nothing: the log stays empty until the next frame starts the reward
    // sequence.
    platform->Answer(true);
    EXPECT_TRUE(On(0).empty());
    Frame();
    EXPECT_EQ(On(0), (Lines{"reward"}));

    // The action is gone before the answer: nothing happens.
    Handle<ShowAdAction> lost(ObjectTracker::CreateObject<ShowAdAction>(mPeers[0].pool));
    lost->Run();
    lost.Clear();
    platform->Answer(true);
    EXPECT_EQ(On(0), (Lines{"reward"}));

    // Sync Achievements reports to the platform.
    Handle<AchievementManager> achievements = mPeers[0].root->GetAchievementManager();
    const uint64_t first = achievements->CreateNewAchievement("first", AchievementManager::AchievementType::Percentage);
    achievements->SetAchievementValue(first, 0.5f);
    RunAction<SyncAchievementsAction>(0, [](SyncAchievementsAction&) {});
    EXPECT_EQ(platform->reports, (std::vector<std::string>{"first 0.5"}));
    // Puts a plain platform back, so the root no longer uses the test's own one when the peers are
    // taken down.
    mPeers[0].root->UsePlatform(Handle<Platform>(ObjectTracker::CreateObject<Platform>(mPeers[0].pool)));
}

TEST_F(NetworkActionsTest, ShowAdArchiveForm)
{
    MakePeers(1);
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPeers[0].pool));
    Handle<ShowAdAction> action(ObjectTracker::CreateObject<ShowAdAction>(mPeers[0].pool));
    action->SetPlacement("menu");
    action->GetRewardSequence()->AddAction<RecordAction>();
    action->Serialize(archive, -1, false);
    const int entry = archive->FindChildIDByType(MakeTypeID("ATSA"), -1);
    Handle<ShowAdAction> copy(ObjectTracker::CreateObject<ShowAdAction>(mPeers[0].pool));
    copy->Deserialize(archive, entry);
    EXPECT_STREQ(copy->GetSummary()->CString(), "Show Ad on 'menu'");
    EXPECT_TRUE(copy->GetWait());
    // Without 'WAIT' the action reads wait 0, although a new one has 1.
    Handle<Archive> bare(ObjectTracker::CreateObject<Archive>(mPeers[0].pool));
    // Adds only the entry itself, with no values under it, to show what reading does when they are
    // absent.
    bare->AddValue(MakeTypeID("ATSA"), -1, uint8_t{0});
    copy->Deserialize(bare, bare->FindChildIDByType(MakeTypeID("ATSA"), -1));
    EXPECT_FALSE(copy->GetWait());
    // The placement keeps its earlier "menu" when its value is absent, unlike the wait flag, which
    // falls to 0.
    EXPECT_STREQ(copy->GetSummary()->CString(), "Show Ad on 'menu'");
}
} // namespace
} // namespace Tvr::Test
