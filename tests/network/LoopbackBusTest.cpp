/*
 * Exercises an in-process packet bus and the simulator that gives its packets latency, jitter and
 * loss. A send only queues a packet: a test sends, moves the clock with SetCurrentTimeMs, then
 * drains one endpoint and compares the events. Connect and disconnect events can be polled without
 * a clock step. The simulator tests pin the generator's exact sequence for fixed seeds, so an
 * extra or missing random draw makes them fail.
 */
#include "engine/app/LoopbackBus.h"
#include "engine/app/NetworkSimulator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace Tvr
{
namespace
{
// The bus never looks behind its transport pointers, so plain addresses stand in for transports.
LoopbackTransport* Fake(int index)
{
    // Static storage gives an index the same address on every call, so Fake(0) names one transport
    // throughout. The index must stay in 0 to 3.
    static char slots[4];
    return reinterpret_cast<LoopbackTransport*>(&slots[index]);
}

struct Seen
{
    uint32_t type;
    uint64_t connection;
    std::vector<uint8_t> data;
};

// Polls until the None event, so it empties the transport's queue. Tests also call it just to
// discard events before the ones they count.
std::vector<Seen> Drain(LoopbackBus& bus, LoopbackTransport* transport)
{
    std::vector<Seen> seen;
    for (LoopbackBus::Event event = bus.PollFor(transport); event.type != LoopbackBus::None;
         event = bus.PollFor(transport))
    {
        seen.push_back({event.type, event.connection, event.data});
    }
    return seen;
}

class LoopbackBusTest : public ::testing::Test
{
protected:
    LoopbackBus mBus;
    LoopbackTransport* mHost = Fake(0);
    LoopbackTransport* mClient = Fake(1);
    LoopbackTransport* mOther = Fake(2);

    void SetUp() override
    {
        for (int i = 0; i < 3; ++i)
        {
            mBus.RegisterTransport(Fake(i));
        }
        // Port 7000 is taken by mHost in every test of this fixture, so a test can connect at
        // once.
        ASSERT_TRUE(mBus.StartListening(mHost, 7000));
    }

    void Send(LoopbackTransport* from, uint64_t connection, uint8_t value, uint32_t delivery)
    {
        mBus.Send(from, connection, &value, 1, delivery);
    }
};

TEST_F(LoopbackBusTest, ConnectionsNumberEndsAndListenersAreExclusive)
{
    // Nobody listens on 7001: the result is 0, and the caller gets no event either.
    EXPECT_EQ(mBus.Connect(mClient, 7001), 0u);
    EXPECT_TRUE(Drain(mBus, mClient).empty());
    // Three refusals: the port is taken, the transport already listens on another port, and port 0
    // is not accepted.
    EXPECT_FALSE(mBus.StartListening(mOther, 7000));
    EXPECT_FALSE(mBus.StartListening(mHost, 7002));
    EXPECT_FALSE(mBus.StartListening(mOther, 0));

    // A link uses two consecutive numbers, one for each end. The first gives the client 1 and the
    // host 2, the second 3 and 4; the failed attempt above used none.
    EXPECT_EQ(mBus.Connect(mClient, 7000), 1u);
    EXPECT_EQ(mBus.Connect(mOther, 7000), 3u);
    const std::vector<Seen> host = Drain(mBus, mHost);
    ASSERT_EQ(host.size(), 2u);
    EXPECT_EQ(host[0].type, LoopbackBus::Connected);
    EXPECT_EQ(host[0].connection, 2u);
    EXPECT_EQ(host[1].connection, 4u);
    ASSERT_EQ(Drain(mBus, mClient).size(), 1u);
}

TEST_F(LoopbackBusTest, PacketsMoveOnlyWhenTheClockIsSetAndKeepTheirOrder)
{
    const uint64_t connection = mBus.Connect(mClient, 7000);
    Drain(mBus, mHost);
    for (uint8_t value : {1, 2, 3})
    {
        Send(mClient, connection, value, LoopbackBus::Reliable);
    }
    EXPECT_TRUE(Drain(mBus, mHost).empty());
    mBus.SetCurrentTimeMs(10);
    // Going back in time keeps the clock but still delivers what is due.
    Send(mClient, connection, 4, LoopbackBus::Reliable);
    mBus.SetCurrentTimeMs(5);
    EXPECT_EQ(mBus.GetCurrentTimeMs(), 10u);
    const std::vector<Seen> seen = Drain(mBus, mHost);
    // Nothing was drained after the first clock step, so packets 1 to 3 and the later 4 come out
    // together. They were sent on the client's end, 1, but the host sees its own end, 2.
    ASSERT_EQ(seen.size(), 4u);
    for (size_t i = 0; i < seen.size(); ++i)
    {
        EXPECT_EQ(seen[i].type, LoopbackBus::Data);
        EXPECT_EQ(seen[i].connection, 2u);
        EXPECT_EQ(seen[i].data, std::vector<uint8_t>{static_cast<uint8_t>(i + 1)});
    }
}

TEST_F(LoopbackBusTest, DisconnectFlushesReliablePacketsBeforeTheEvent)
{
    NetworkSimulator::Config config;
    config.reliable.latencyMs = 100;
    config.unreliable.latencyMs = 100;
    mBus.GetSimulator().SetConfig(config);
    const uint64_t connection = mBus.Connect(mClient, 7000);
    Drain(mBus, mHost);
    // Both Connected events are removed here so that the sizes checked below count only what the
    // disconnect causes.
    Drain(mBus, mClient);
    Send(mClient, connection, 1, LoopbackBus::Reliable);
    Send(mClient, connection, 2, LoopbackBus::Unreliable);
    Send(mClient, connection, 3, LoopbackBus::Reliable);
    // The clock is still at 0 and the latency is 100 ms, so no packet is due. Disconnecting hands
    // over the reliable 1 and 3 at once and discards the unreliable 2.
    mBus.Disconnect(mClient, connection);
    const std::vector<Seen> host = Drain(mBus, mHost);
    ASSERT_EQ(host.size(), 3u);
    EXPECT_EQ(host[0].data, std::vector<uint8_t>{1});
    EXPECT_EQ(host[1].data, std::vector<uint8_t>{3});
    EXPECT_EQ(host[2].type, LoopbackBus::Disconnected);
    EXPECT_EQ(host[2].connection, 2u);
    const std::vector<Seen> client = Drain(mBus, mClient);
    ASSERT_EQ(client.size(), 1u);
    EXPECT_EQ(client[0].type, LoopbackBus::Disconnected);
    // Well past the 100 ms latency: packet 2 must not turn up late, nor 1 and 3 a second time.
    mBus.SetCurrentTimeMs(1000);
    EXPECT_TRUE(Drain(mBus, mHost).empty());
}

TEST_F(LoopbackBusTest, UnregisteringClosesLinksAndBroadcastSkipsTheExcepted)
{
    const uint64_t first = mBus.Connect(mClient, 7000);
    mBus.Connect(mOther, 7000);
    Drain(mBus, mClient);
    Drain(mBus, mOther);
    const uint8_t value = 5;
    mBus.Broadcast(mHost, &value, 1, LoopbackBus::Reliable, 0);
    // The exception names the host's end of the link, which is the client's number plus one. With
    // first = 1, end 2 is skipped, so mClient gets one packet and mOther two; the 0 above excludes
    // nobody.
    mBus.Broadcast(mHost, &value, 1, LoopbackBus::Reliable, first + 1);
    mBus.SetCurrentTimeMs(1);
    EXPECT_EQ(Drain(mBus, mClient).size(), 1u);
    EXPECT_EQ(Drain(mBus, mOther).size(), 2u);

    mBus.UnregisterTransport(mHost);
    EXPECT_EQ(Drain(mBus, mClient).back().type, LoopbackBus::Disconnected);
    EXPECT_EQ(Drain(mBus, mOther).back().type, LoopbackBus::Disconnected);
    // Unregistering the host also freed its port, so there is no listener left to connect to.
    EXPECT_EQ(mBus.Connect(mClient, 7000), 0u);
}

TEST(NetworkSimulatorTest, GeneratorFollowsXorshiftAndRestartsOnlyOnANewSeed)
{
    NetworkSimulator::Config config;
    // Xorshift never leaves state 0, so seed 0 has to start from another state; it gives the same
    // first number as seed 1.
    config.seed = 0;
    NetworkSimulator simulator(config);
    // From 1, the shift by 13 gives 8193, the shift right by 17 changes nothing, and the shift by
    // 5 gives 8193 ^ 262176 = 270369.
    EXPECT_EQ(simulator.NextU32(), 270369u); // xorshift32 from state 1
    // An empty range returns 0 without a draw: the next number is still the second of the
    // sequence.
    EXPECT_EQ(simulator.NextU32InRange(0), 0u);
    EXPECT_EQ(simulator.NextU32(), 67634689u);
    // The seed is unchanged, so the sequence goes on with its third number. Going from 0 to 1
    // below counts as a new seed and restarts it.
    simulator.SetConfig(config);
    EXPECT_EQ(simulator.NextU32(), 2647435461u);
    config.seed = 1;
    simulator.SetConfig(config);
    EXPECT_EQ(simulator.NextU32(), 270369u);
    const float draw = simulator.NextFloat01();
    EXPECT_GE(draw, 0.0f);
    EXPECT_LT(draw, 1.0f);
}

// Jitter, loss and reordering against an independent reference of the generator.
TEST(NetworkSimulatorTest, ArrivalsMatchThePythonReference)
{
    struct Case
    {
        uint32_t seed, latency, jitter;
        float drop;
        bool reorder;
    };
    // The script is not told about the reorder flag, so it stays true in every case here.
    const Case cases[] = {{7, 50, 20, 0.3f, true}, {12345, 10, 9, 0.0f, true}, {99, 0, 5, 1.0f, true}};
    for (const Case& c : cases)
    {
        NetworkSimulator::Config config;
        config.seed = c.seed;
        config.unreliable = {c.latency, c.jitter, c.drop, c.reorder};
        LoopbackBus bus(config);
        bus.RegisterTransport(Fake(0));
        bus.RegisterTransport(Fake(1));
        bus.StartListening(Fake(0), 9);
        const uint64_t connection = bus.Connect(Fake(1), 9);
        Drain(bus, Fake(0));
        constexpr int kCount = 40;
        for (int i = 0; i < kCount; ++i)
        {
            const uint8_t value = static_cast<uint8_t>(i);
            bus.Send(Fake(1), connection, &value, 1, LoopbackBus::Unreliable);
        }
        // Far beyond the longest delay, 50 + 20 ms, so each packet that was not dropped is due.
        bus.SetCurrentTimeMs(10000);
        std::ostringstream actual;
        for (const Seen& seen : Drain(bus, Fake(0)))
        {
            actual << (actual.tellp() > 0 ? " " : "") << static_cast<int>(seen.data[0]);
        }

        const std::string command = std::string("python3 ") + TVR_TEST_DATA_DIR + "/xorshift_reference.py " +
                                    std::to_string(c.seed) + " " + std::to_string(kCount) + " " +
                                    std::to_string(c.latency) + " " + std::to_string(c.jitter) + " " +
                                    std::to_string(c.drop);
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string expected;
        char chunk[256];
        while (fgets(chunk, sizeof(chunk), pipe) != nullptr)
        {
            expected += chunk;
        }
        // A non-zero status means the script itself failed, which is reported before its output is
        // compared.
        ASSERT_EQ(pclose(pipe), 0);
        while (!expected.empty() && (expected.back() == '\n' || expected.back() == ' '))
        {
            expected.pop_back();
        }
        EXPECT_EQ(actual.str(), expected) << "seed " << c.seed;
    }
}

TEST(NetworkSimulatorTest, OrderedUnreliablePacketsNeverOvertake)
{
    NetworkSimulator::Config config;
    config.seed = 3;
    // Delays that vary by up to 19 ms would let later packets pass earlier ones; with reorder off
    // they must still arrive as sent.
    config.unreliable = {20, 19, 0.0f, false};
    LoopbackBus bus(config);
    bus.StartListening(Fake(0), 9);
    const uint64_t connection = bus.Connect(Fake(1), 9);
    Drain(bus, Fake(0));
    for (uint8_t i = 0; i < 30; ++i)
    {
        bus.Send(Fake(1), connection, &i, 1, LoopbackBus::Unreliable);
    }
    bus.SetCurrentTimeMs(1000);
    const std::vector<Seen> seen = Drain(bus, Fake(0));
    ASSERT_EQ(seen.size(), 30u);
    for (size_t i = 0; i < seen.size(); ++i)
    {
        EXPECT_EQ(seen[i].data[0], i);
    }
}
} // namespace
} // namespace Tvr
