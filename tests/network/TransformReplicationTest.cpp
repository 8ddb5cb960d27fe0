#include "engine/components/NetworkComponent.h"
#include "engine/network/NetworkBuffer.h"
#include "engine/network/SessionManager.h"
#include "engine/processors/NetworkProcessor.h"
#include "tests/network/NetworkPeers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>

namespace Tvr::Test
{
namespace
{
// Records what arrives on the transform channel of one session, in place of the processor.
class Capture : public SessionManager::SystemChannelHandler
{
public:
    void OnSystemMessage(uint32_t sender, const uint8_t* bytes, size_t count,
                         Transport::DeliveryMethod delivery) override
    {
        messages.emplace_back(bytes, bytes + count);
        senders.push_back(sender);
        deliveries.push_back(delivery);
    }
    std::vector<std::vector<uint8_t>> messages;
    std::vector<uint32_t> senders;
    std::vector<Transport::DeliveryMethod> deliveries;
};

class TransformReplicationTest : public NetworkPeers
{
protected:
    // A networked object owned by the slot, the same in every scene.
    std::vector<Handle<GameObject>> AddNetworked(const char* name, uint64_t id, int32_t slot, uint64_t parent = 0)
    {
        std::vector<Handle<GameObject>> objects = AddEverywhere(name, id, parent);
        for (const Handle<GameObject>& object : objects)
        {
            object->AddComponent<NetworkComponent>()->SetOwnerSlot(static_cast<uint32_t>(slot));
        }
        return objects;
    }

    Handle<GameObject> On(size_t peer, uint64_t id) { return mPeers[peer].scene->FindObjectByIdentifier(id); }

    // Replaces the peer's transform processor by a capture; the processor takes the channel back when its
    // scene runs, so a capture is set right before the frames it watches and the peer is not run.
    static std::vector<uint64_t> Identifiers(const std::vector<uint8_t>& batch)
    {
        std::vector<uint64_t> ids;
        for (size_t at = 0; at + 41 <= batch.size(); at += 41)
        {
            uint64_t id = 0;
            std::memcpy(&id, batch.data() + at + 1, 8);
            ids.push_back(id);
        }
        return ids;
    }
};

TEST_F(TransformReplicationTest, OwnedMovesReachOtherInstancesAndSmallOnesDoNot)
{
    MakePeers(3);
    auto hostOwned = AddNetworked("Ship", 0x20, 0);
    AddEverywhere("Cannon", 0x21, 0x20);
    AddEverywhere("Mast", 0x23, 0x20);
    auto clientOwned = AddNetworked("Boat", 0x30, 1);
    Connect();
    Frame(3);

    hostOwned[0]->SetPosition(Vector2(1, 1));
    Frame(3);
    EXPECT_EQ(On(1, 0x20)->GetPosition().x, 1.0f);
    EXPECT_EQ(On(2, 0x21)->GetParent()->GetPersistentIdentifier(), 0x20u);

    struct Move
    {
        Vector2 from, to;
        bool sent;
    };
    // The sum of the old signature would cancel (10, 20) -> (10.5, 19.95); each term on its own does not.
    const Move moves[] = {
        {{1, 1}, {1.0005f, 1}, false}, {{1, 1}, {1.002f, 1}, true}, {{10, 20}, {10.5f, 19.95f}, true}};
    for (const Move& move : moves)
    {
        hostOwned[0]->SetPosition(move.from);
        Frame(3);
        const Vector2 before = On(1, 0x20)->GetPosition();
        hostOwned[0]->SetPosition(move.to);
        Frame(3);
        const Vector2 after = On(1, 0x20)->GetPosition();
        EXPECT_EQ(after.x != before.x || after.y != before.y, move.sent) << move.to.x << "," << move.to.y;
    }

    // A client's own object goes through the host to the other client; others' objects are refused.
    clientOwned[1]->SetPosition(Vector2(-5, 7));
    Frame(3);
    EXPECT_EQ(On(0, 0x30)->GetPosition().x, -5.0f);
    EXPECT_EQ(On(2, 0x30)->GetPosition().y, 7.0f);
    const Vector2 shipOnHost = On(0, 0x20)->GetPosition();
    On(1, 0x20)->SetPosition(Vector2(99, 99));
    Frame(3);
    EXPECT_EQ(On(0, 0x20)->GetPosition().x, shipOnHost.x);

    // Layer or parent alone is a change.
    hostOwned[0]->SetLayer(4);
    Frame(3);
    EXPECT_EQ(On(2, 0x20)->GetLayer(), 4);
    On(0, 0x21)->SetParent(On(0, 0x23), -1);
    Frame(3);
    EXPECT_EQ(On(1, 0x21)->GetParent()->GetPersistentIdentifier(), 0x23u);
}

TEST_F(TransformReplicationTest, NestedOwnershipSnapshotOnJoinAndNoEchoToTheSender)
{
    MakePeers(3);
    AddNetworked("Ship", 0x20, 0);
    auto nested = AddNetworked("Turret", 0x22, 2, 0x20); // owned by the third player inside the host's ship
    mPort = 31950;
    ASSERT_TRUE(mPeers[0].Session().Host(mPort));
    Join(1);
    On(0, 0x20)->SetPosition(Vector2(3, 4));
    Frame(3);

    // The late joiner gets every networked subtree, its own included, reliably from the host.
    On(0, 0x22)->SetRotation(45);
    Capture capture;
    ASSERT_TRUE(mPeers[2].Session().Join(std::to_string(mPort).c_str()));
    for (int f = 0; f < 6; ++f)
    {
        mPeers[2].Session().RegisterSystemChannel(NetworkProcessor::kChannel, &capture);
        Frame();
    }
    ASSERT_FALSE(capture.messages.empty());
    EXPECT_EQ(capture.deliveries[0], Transport::Reliable);
    EXPECT_EQ(capture.senders[0], 1u);
    EXPECT_EQ(Identifiers(capture.messages[0]), (std::vector<uint64_t>{0x20, 0x22}));
    Handle<NetworkProcessor> joiner = mPeers[2].scene->FindProcessor<NetworkProcessor>();
    joiner->HandleSystemMessage(1, capture.messages[0].data(), capture.messages[0].size(), Transport::Reliable);
    EXPECT_EQ(On(2, 0x20)->GetPosition().x, 3.0f);
    EXPECT_EQ(On(2, 0x22)->GetRotation(), 45.0f);

    // The nested object is sent by its owner only; the host relays it to client 2, never back.
    capture.messages.clear();
    Capture hostCapture;
    nested[2]->SetPosition(Vector2(8, 8));
    for (int f = 0; f < 3; ++f)
    {
        mPeers[2].Session().RegisterSystemChannel(NetworkProcessor::kChannel, &capture);
        Frame();
    }
    EXPECT_EQ(On(1, 0x22)->GetPosition().x, 8.0f);
    EXPECT_EQ(On(0, 0x22)->GetPosition().x, 8.0f);
    for (const auto& message : capture.messages)
    {
        EXPECT_EQ(Identifiers(message), (std::vector<uint64_t>{0x20})) << "nothing of its own comes back";
    }
    mPeers[2].Session().UnregisterSystemChannel(NetworkProcessor::kChannel);
}

TEST_F(TransformReplicationTest, LeavingForgetsWhatWasSent)
{
    MakePeers(2);
    AddNetworked("Boat", 0x30, 1);
    Connect();
    On(1, 0x30)->SetPosition(Vector2(2, 2));
    Frame(3);
    EXPECT_EQ(On(0, 0x30)->GetPosition().x, 2.0f);
    Handle<NetworkProcessor> processor = mPeers[1].scene->FindProcessor<NetworkProcessor>();
    EXPECT_EQ(processor->GetLastSentCount(), 1u);
    mPeers[1].Session().Leave();
    Frame(2);
    // A later session sends every owned object again, changed or not.
    EXPECT_EQ(processor->GetLastSentCount(), 0u);
    Join(1);
    // The rejoined player has a new slot; given the object again, it sends it at once.
    for (const Peer& peer : mPeers)
    {
        On(&peer - mPeers.data(), 0x30)->GetComponent<NetworkComponent>()->SetOwnerSlot(2);
    }
    Frame(1);
    EXPECT_EQ(processor->GetLastSentCount(), 1u);
}

TEST_F(TransformReplicationTest, BadRecordsAreDroppedAndPayloadsDecodeInPython)
{
    MakePeers(2);
    AddNetworked("Ship", 0x20, 0);
    AddEverywhere("Dock", 0x40);
    Connect();
    Handle<NetworkProcessor> processor = mPeers[1].scene->FindProcessor<NetworkProcessor>();
    ASSERT_TRUE(processor.Valid());

    NetworkBuffer batch;
    auto record = [&](uint64_t id, float x, uint64_t parent)
    {
        batch.Write(NetworkProcessor::kCodeTransform);
        batch.Write(id);
        batch.Write(x);
        batch.Write(2.0f);
        batch.Write(30.0f);
        batch.Write(1.0f);
        batch.Write(1.0f);
        batch.Write(int32_t{2});
        batch.Write(parent);
    };
    record(0x20, 5, 0x40);   // applied: re-parented under the dock
    record(0x999, 5, 0);     // unknown object
    record(0x20, 6, 0x20);   // a parent inside its own subtree detaches
    batch.Write(uint8_t{7}); // an unknown code ends the batch
    record(0x20, 100, 0);
    processor->HandleSystemMessage(1, batch.Data(), batch.Size(), Transport::Unreliable);
    EXPECT_EQ(On(1, 0x20)->GetPosition().x, 6.0f);
    EXPECT_FALSE(On(1, 0x20)->GetParent().Valid());
    // The host takes from a client only what that client's slot owns.
    batch.Reset();
    record(0x40, 9, 0); // the dock has no owner
    record(0x20, 9, 0); // the ship is the host's
    Handle<NetworkProcessor> host = mPeers[0].scene->FindProcessor<NetworkProcessor>();
    host->HandleSystemMessage(2, batch.Data(), batch.Size(), Transport::Unreliable);
    EXPECT_EQ(On(0, 0x40)->GetPosition().x, 0.0f);
    EXPECT_NE(On(0, 0x20)->GetPosition().x, 9.0f);
    // A truncated record and records from another sender than the host change nothing on a client.
    batch.Reset();
    record(0x20, 50, 0);
    processor->HandleSystemMessage(3, batch.Data(), batch.Size(), Transport::Unreliable);
    processor->HandleSystemMessage(1, batch.Data(), 20, Transport::Unreliable);
    EXPECT_EQ(On(1, 0x20)->GetPosition().x, 6.0f);

    // The record layout, read back by an independent decoder.
    batch.Reset();
    NetworkProcessor::WriteTransformRecord(batch, *On(1, 0x20));
    ASSERT_EQ(batch.Size(), 41u);
    const std::string path = ::testing::TempDir() + "transform_record.bin";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(batch.Data()), 41);
    const std::string command = "python3 -c \"import struct,sys; r=open(sys.argv[1],'rb').read(); "
                                "print('%d %x %g %g %g %g %g %d %x' % struct.unpack('<BQfffffiQ', r))\" " +
                                path;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256] = {};
    ASSERT_NE(fgets(line, sizeof(line), pipe), nullptr);
    pclose(pipe);
    EXPECT_STREQ(line, "1 20 6 2 30 1 1 2 0\n");
}
} // namespace
} // namespace Tvr::Test
