#include "engine/actions/SendTriggerAction.h"
#include "engine/network/ActionRPCManager.h"
#include "engine/network/NetworkBuffer.h"
#include "tests/network/NetworkPeers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Tvr::Test
{
namespace
{
using Lines = std::vector<std::string>;

class RemoteTriggerTest : public NetworkPeers
{
protected:
    void SetUp() override
    {
        NetworkPeers::SetUp();
        MakePeers(3);
        // A door with a parent and two children, the same in every scene; each fires "Open Door".
        for (const auto& [name, id, parent] : {std::tuple{"House", 0x10, 0}, std::tuple{"Door", 0x11, 0x10},
                                               std::tuple{"Knob", 0x12, 0x11}, std::tuple{"Hinge", 0x13, 0x11}})
        {
            for (const Handle<GameObject>& object : AddEverywhere(name, id, parent))
            {
                AddRecorder(object, "Open Door", name);
            }
        }
        Connect();
        RecordLog().clear();
    }

    ActionRPCManager& Rpc(size_t peer) { return *mPeers[peer].root->GetActionRPCManager(); }

    std::string Pool(size_t peer, const char* rest) const { return std::to_string(mPeers[peer].pool) + ":" + rest; }

    Lines FiredOn(size_t peer) const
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
};

TEST_F(RemoteTriggerTest, ClientTriggerFiresOnEveryOtherPlayerWithItsValues)
{
    const double values[] = {1.5, -2};
    ASSERT_TRUE(Rpc(1).QueueTriggerForNextUpdate(0x11, "open DOOR", values, 2, TriggerScope::TargetOnly));
    Frame(4);
    EXPECT_EQ(FiredOn(0), (Lines{"Door 1.5 -2"}));
    EXPECT_EQ(FiredOn(2), (Lines{"Door 1.5 -2"}));
    EXPECT_TRUE(FiredOn(1).empty());

    // From the host, with twelve values (ten travel) and scope 3: target, parent chain, then children.
    RecordLog().clear();
    double twelve[12];
    for (int i = 0; i < 12; ++i)
    {
        twelve[i] = i + 1;
    }
    ASSERT_TRUE(Rpc(0).QueueTriggerForNextUpdate(0x11, "Open Door", twelve, 12, TriggerScope::ParentsAndChildren));
    Frame(4);
    const std::string ten = " 1 2 3 4 5 6 7 8 9 10";
    EXPECT_EQ(FiredOn(1), (Lines{"Door" + ten, "House" + ten, "Knob" + ten, "Hinge" + ten}));
    EXPECT_EQ(FiredOn(2), FiredOn(1));
    EXPECT_TRUE(FiredOn(0).empty());
}

TEST_F(RemoteTriggerTest, RecordsAreWrittenAsTheWireSaysAndBadInputIsRefused)
{
    // Outside a session nothing is queued.
    mPeers[2].Session().Leave();
    EXPECT_FALSE(Rpc(2).QueueTriggerForNextUpdate(0x11, "Open Door", nullptr, 0, TriggerScope::TargetOnly));
    EXPECT_FALSE(Rpc(0).QueueTriggerForNextUpdate(0x11, nullptr, nullptr, 0, TriggerScope::TargetOnly));

    // Two values without a value array travel as zeros; a negative count travels as none.
    ASSERT_TRUE(Rpc(0).QueueTriggerForNextUpdate(0x11, "A", nullptr, 2, TriggerScope::TargetOnly));
    ASSERT_TRUE(Rpc(0).QueueTriggerForNextUpdate(7, "B", nullptr, -3, TriggerScope::Parents));
    const NetworkBuffer& out = Rpc(0).GetOutgoing();
    const std::vector<uint8_t> bytes(out.Data(), out.Data() + out.Size());
    const std::vector<uint8_t> expected = {1, 0x11, 0, 0, 0, 0, 0,   0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   0,
                                           0, 0,    0, 0, 1, 0, 'A', 0, 1, 7, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 'B', 0};
    EXPECT_EQ(bytes, expected);
    Frame(4);
    RecordLog().clear();

    // A batch whose second record claims 11 values fires the first record only; a bad name or kind too.
    NetworkBuffer batch;
    auto record = [&](uint8_t count, const char* name)
    {
        batch.Write(uint8_t{1});
        batch.Write(uint64_t{0x12});
        batch.Write(uint8_t{0});
        batch.Write(count);
        for (uint8_t i = 0; i < std::min<uint8_t>(count, 10); ++i)
        {
            batch.Write(3.0);
        }
        batch.WriteString(name);
    };
    record(1, "open door");
    record(11, "open door");
    record(1, "open door");
    Rpc(1).HandleSystemMessage(1, batch.Data(), batch.Size(), Transport::Reliable);
    EXPECT_EQ(FiredOn(1), (Lines{"Knob 3"}));
    RecordLog().clear();
    batch.Reset();
    record(0, "open door");
    batch.Write(uint8_t{2});
    record(0, "open door");
    Rpc(1).HandleSystemMessage(1, batch.Data(), batch.Size(), Transport::Reliable);
    // Unknown names and objects fire nothing.
    batch.Reset();
    record(0, "Close Door");
    batch.Write(uint8_t{1});
    batch.Write(uint64_t{0x99});
    batch.Write(uint16_t{0});
    batch.WriteString("open door");
    Rpc(1).HandleSystemMessage(1, batch.Data(), batch.Size(), Transport::Reliable);
    EXPECT_EQ(FiredOn(1), (Lines{"Knob"}));
}

TEST_F(RemoteTriggerTest, BothLibrariesRunAndARunningSequenceIsNotRestarted)
{
    for (const Peer& peer : mPeers)
    {
        AddRecorder(peer.scene->FindObjectByIdentifier(0x12), "OPEN DOOR", "Knob second");
    }
    ASSERT_TRUE(Rpc(2).QueueTriggerForNextUpdate(0x12, "open door", nullptr, 0, TriggerScope::TargetOnly));
    ASSERT_TRUE(Rpc(2).QueueTriggerForNextUpdate(0x12, "open door", nullptr, 0, TriggerScope::TargetOnly));
    Frame(4);
    // Two records in one batch fire in order; each sequence completes inside its run, so both fire twice.
    EXPECT_EQ(FiredOn(0), (Lines{"Knob", "Knob second", "Knob", "Knob second"}));
    EXPECT_EQ(FiredOn(1), FiredOn(0));
    EXPECT_TRUE(FiredOn(2).empty());
}
} // namespace
} // namespace Tvr::Test

namespace Tvr::Test
{
namespace
{
// The send-trigger action with "Network Broadcast" as its receivers: it fires on its own player's target
// and, with its parameters, on every other player's copy of it.
TEST_F(RemoteTriggerTest, SendTriggerActionBroadcastsThroughTheSession)
{
    Handle<ActionSequence> script(ObjectTracker::CreateObject<ActionSequence>(mPeers[1].pool));
    Handle<SendTriggerAction> send = script->AddAction<SendTriggerAction>();
    send->GetTarget()->SetValue(0x11);
    send->SetTriggerType(1);
    send->SetTriggerName("open door");
    send->SetSearchScope(4);
    send->SetParameters({ValueReference(2.5), ValueReference(-1.0)});
    const Handle<GameObject> door = mPeers[1].scene->FindObjectByIdentifier(0x11);
    ASSERT_TRUE(door.Valid());
    mPeers[1].root->GetActionMonitor()->RunAction(script, "broadcast", door, DebugTag::None);
    Frame(4);
    // Without passing values on, none travel.
    EXPECT_EQ(FiredOn(1), (Lines{"Door"}));
    EXPECT_EQ(FiredOn(0), (Lines{"Door"}));
    EXPECT_EQ(FiredOn(2), (Lines{"Door"}));

    RecordLog().clear();
    send->SetSendValues(true);
    mPeers[1].root->GetActionMonitor()->RunAction(script, "broadcast", door, DebugTag::None);
    Frame(4);
    EXPECT_EQ(FiredOn(1), (Lines{"Door 2.5 -1"}));
    EXPECT_EQ(FiredOn(0), (Lines{"Door 2.5 -1"}));
    EXPECT_EQ(FiredOn(2), (Lines{"Door 2.5 -1"}));
}
} // namespace
} // namespace Tvr::Test
