/*
 * Drives session managers and bare transports over the process's loopback bus and checks the peer
 * numbers, queued events and exact wire bytes that come out. A test adds players through the
 * fixture, calls Step to move the shared clock and update the sessions, then empties a queue and
 * compares it. Where one side has to send broken or scripted bytes, a raw transport takes the
 * place of that session. Reading a queue also clears it, so each comparison covers only what
 * happened since the previous read.
 */
#include "engine/network/SessionManager.h"
#include "engine/app/AppRoot.h"
#include "engine/app/LoopbackBus.h"
#include "engine/network/LoopbackTransport.h"
#include "engine/network/NetworkBuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Tvr
{
namespace
{
using Event = SessionManager::Event;

// Raw bytes on the wire, little-endian.
std::vector<uint8_t> Wire(std::initializer_list<uint32_t> words, uint8_t kind)
{
    // The kind comes first, then four bytes for each word, low byte first: the word 258 becomes 2,
    // 1, 0, 0. Shifting instead of copying memory keeps the expected bytes the same on a machine
    // of either byte order.
    std::vector<uint8_t> bytes{kind};
    for (uint32_t word : words)
    {
        for (int i = 0; i < 4; ++i)
        {
            bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
        }
    }
    return bytes;
}

// Records what a session hands to a system channel. The session is registered with a plain
// pointer, so a test unregisters the channel before this object goes out of scope; TearDown still
// works on the sessions after the test's locals are gone.
class Channel : public SessionManager::SystemChannelHandler
{
public:
    struct Message
    {
        uint32_t sender;
        std::vector<uint8_t> bytes;
        Transport::DeliveryMethod delivery;
    };
    void OnSystemMessage(uint32_t sender, const uint8_t* bytes, size_t count,
                         Transport::DeliveryMethod delivery) override
    {
        // The bytes are copied, so a test can compare them after the call that delivered them has
        // returned.
        messages.push_back({sender, std::vector<uint8_t>(bytes, bytes + count), delivery});
    }
    std::vector<Message> messages;
};

// Session managers and raw transports on the process's loopback bus; each step advances its clock.
class SessionTest : public ::testing::Test
{
protected:
    // The transport is declared before the session, so it is destroyed after it and outlives the
    // session that points to it.
    struct Player
    {
        LoopbackTransport transport;
        SessionManager session;
    };

    // Each test gets its own port, 20000, 20001 and so on, because the bus is shared by the whole
    // process and a port in use cannot be hosted twice.
    void SetUp() override { mPort = static_cast<uint16_t>(20000 + sNextPort++); }
    // Runs while every player still exists: each session is shut down and let go of its transport
    // before mPlayers is destroyed with the fixture.
    void TearDown() override
    {
        for (auto& player : mPlayers)
        {
            player->session.Shutdown();
            player->session.SetTransport(nullptr);
        }
    }

    // The returned reference stays valid when more players are added, since each Player has its
    // own allocation and only the pointers move when the vector grows.
    SessionManager& Add()
    {
        mPlayers.push_back(std::make_unique<Player>());
        mPlayers.back()->transport.Initialize();
        mPlayers.back()->session.SetTransport(&mPlayers.back()->transport);
        return mPlayers.back()->session;
    }

    // Sessions are updated in the order they were added. What a later player sends during its
    // update can reach an earlier one in the next frame at the soonest, so a join, which goes back
    // and forth, is given more than one frame.
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            LoopbackBus* bus = GetSharedLoopbackBus();
            bus->SetCurrentTimeMs(bus->GetCurrentTimeMs() + 1);
            for (auto& player : mPlayers)
            {
                player->session.Update();
            }
        }
    }

    static std::vector<Event> Events(SessionManager& session)
    {
        std::vector<Event> events;
        // None marks an empty queue and is not stored. Tests also call this with the result
        // unused, to throw away events they do not want in the next comparison.
        for (Event event = session.PollEvent(); event.type != SessionManager::None; event = session.PollEvent())
        {
            events.push_back(event);
        }
        return events;
    }

    // Reduces each event to its type and one number: the reason for a rejection, the peer for the
    // rest. {3, 1} is thus a rejection with reason 1, while {4, 2} is player 2 joining. It empties
    // the queue like Events.
    static std::vector<std::pair<uint32_t, uint32_t>> Kinds(SessionManager& session)
    {
        std::vector<std::pair<uint32_t, uint32_t>> kinds;
        for (const Event& event : Events(session))
        {
            kinds.emplace_back(event.type,
                               event.type == SessionManager::JoinRejected ? event.rejectReason : event.peer);
        }
        return kinds;
    }

    // A raw peer: connects to the host's port and sees every message the host sends it.
    struct Raw
    {
        LoopbackTransport transport;
        uint64_t connection = 0;
    };
    // Only opens the connection and sends no hello, so the host does not count it as a player yet.
    // The result is not in mPlayers: Step does not update it, and the test reads its events
    // through Received.
    std::unique_ptr<Raw> Connect()
    {
        auto raw = std::make_unique<Raw>();
        raw->transport.Initialize();
        raw->connection = raw->transport.Connect(std::to_string(mPort).c_str());
        return raw;
    }
    // Bypasses the session code, so the bytes go out exactly as given, malformed or not.
    static void SendRaw(Raw& raw, const std::vector<uint8_t>& bytes)
    {
        raw.transport.Send(raw.connection, bytes.data(), bytes.size(), Transport::Reliable);
    }
    // Returns connection changes as well as messages, so the first read of a new connection starts
    // with Connected and its first message is at index 1.
    static std::vector<Transport::Event> Received(Raw& raw)
    {
        std::vector<Transport::Event> events;
        for (Transport::Event event = raw.transport.Poll(); event.type != Transport::None; event = raw.transport.Poll())
        {
            events.push_back(event);
        }
        return events;
    }

    std::string Endpoint() const { return std::to_string(mPort); }

    uint16_t mPort = 0;
    std::vector<std::unique_ptr<Player>> mPlayers;
    // Static because the test framework builds a new fixture for each test; an ordinary member
    // would give every test the same port.
    static inline int sNextPort = 0;
};

using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

// The host is player 1 and clients are numbered from 2 in the order they connect; a player's slot
// is its number less one. In the pairs below, 1 is a session start with the own number, 2 its end,
// 4 a player joining and 5 one leaving.
TEST_F(SessionTest, HostAndThreeClientsReachTheirStates)
{
    SessionManager& host = Add();
    EXPECT_FALSE(host.Join(""));
    ASSERT_TRUE(host.Host(mPort));
    // Refused while a session is running, and without an event: the queue read next holds a single
    // start.
    EXPECT_FALSE(host.Host(mPort));
    EXPECT_EQ(Kinds(host), (Pairs{{SessionManager::SessionStarted, 1}}));

    SessionManager* clients[3];
    for (SessionManager*& client : clients)
    {
        client = &Add();
        ASSERT_TRUE(client->Join(Endpoint().c_str()));
        // Between Join and the host's welcome the client already refuses another join, yet it is
        // not in a session and has neither a slot nor known peers.
        EXPECT_FALSE(client->Join(Endpoint().c_str()));
        EXPECT_FALSE(client->IsInSession());
        EXPECT_EQ(client->GetLocalSlot(), -1);
        EXPECT_EQ(client->GetPeerForSlot(0), 0u);
    }
    Step(3);
    EXPECT_EQ(host.GetRemotePeers(), (std::vector<uint32_t>{2, 3, 4}));
    EXPECT_EQ(Kinds(host), (Pairs{{4, 2}, {4, 3}, {4, 4}}));
    // Client 2 was welcomed when only the host was there and hears of 3 and 4 later. The last
    // client learns of everybody from its own welcome. In both queues the own start comes before
    // any join.
    EXPECT_EQ(Kinds(*clients[0]), (Pairs{{1, 2}, {4, 1}, {4, 3}, {4, 4}}));
    EXPECT_EQ(Kinds(*clients[2]), (Pairs{{1, 4}, {4, 1}, {4, 2}, {4, 3}}));
    EXPECT_EQ(clients[1]->GetLocalSlot(), 2);
    EXPECT_EQ(clients[1]->GetRemotePeers(), (std::vector<uint32_t>{1, 2, 4}));
    // Emptied so that the departure of player 2 is the only thing left to compare below.
    Events(*clients[1]);

    // Client 2 leaves: the host announces it, and the next client gets 5, never 2 again.
    clients[0]->Leave();
    // The leaving side queues its own end at once, without a step; the others learn of it through
    // the host.
    EXPECT_EQ(Kinds(*clients[0]), (Pairs{{2, 0}}));
    EXPECT_EQ(clients[0]->GetRole(), 0u);
    Step(2);
    EXPECT_EQ(Kinds(host), (Pairs{{5, 2}}));
    EXPECT_EQ(Kinds(*clients[1]), (Pairs{{5, 2}}));
    EXPECT_EQ(host.GetRemotePeers(), (std::vector<uint32_t>{3, 4}));
    EXPECT_EQ(host.GetSlotForPeer(3), 2);
    // The slot is worked out from the number alone, so 7 gives 6 although no player 7 exists. The
    // opposite direction checks who is present: slot 1 gives 0 now that player 2 has left.
    EXPECT_EQ(host.GetSlotForPeer(7), 6);
    EXPECT_EQ(host.GetPeerForSlot(1), 0u);
    EXPECT_EQ(host.GetPeerForSlot(2), 3u);
    EXPECT_EQ(host.GetPeerForSlot(0), 1u);
    EXPECT_EQ(host.GetPeerForSlot(-1), 0u);
    ASSERT_TRUE(clients[0]->Join(Endpoint().c_str()));
    Step(3);
    EXPECT_EQ(clients[0]->GetLocalPeerID(), 5u);

    // The host leaves: every client's session ends.
    host.Leave();
    Step(2);
    for (SessionManager* client : clients)
    {
        EXPECT_EQ(client->GetRole(), 0u);
        // These queues still hold earlier events, such as the arrival of player 5, so only the
        // last one is compared.
        EXPECT_EQ(Events(*client).back().type, SessionManager::SessionEnded);
        EXPECT_EQ(client->GetSlotForPeer(3), -1);
    }
}

// Pins the bytes the host sends, which a test between two sessions would not notice changing on
// both sides at once.
TEST_F(SessionTest, WelcomeBytesAndHelloRefusals)
{
    SessionManager& host = Add();
    ASSERT_TRUE(host.Host(mPort));
    Events(host);
    auto first = Connect();
    SendRaw(*first, Wire({1}, SessionManager::Hello));
    Step(2);
    std::vector<Transport::Event> got = Received(*first);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].type, Transport::Connected);
    // After the kind come the new player's number, the count of players already there and their
    // numbers. {2, 1, 1} is player 2 finding one player, the host; {5, 2, 1, 2} further down is
    // player 5 finding players 1 and 2.
    EXPECT_EQ(got[1].data, Wire({2, 1, 1}, SessionManager::Welcome));

    struct Case
    {
        const char* name;
        std::vector<uint8_t> hello;
        uint8_t reason;
    };
    // A hello without its version word is refused with reason 0, a version other than 1 with
    // reason 1.
    const Case cases[] = {
        {"no body", {SessionManager::Hello}, 0},
        {"version 2", Wire({2}, SessionManager::Hello), 1},
    };
    for (const Case& c : cases)
    {
        auto raw = Connect();
        SendRaw(*raw, c.hello);
        Step(2);
        got = Received(*raw);
        // Connected, the rejection, then Disconnected: the reason has to arrive before the
        // connection closes, or the client could not tell why it was dropped.
        ASSERT_EQ(got.size(), 3u) << c.name;
        EXPECT_EQ(got[1].data, (std::vector<uint8_t>{SessionManager::Reject, c.reason})) << c.name;
        EXPECT_EQ(got[2].type, Transport::Disconnected) << c.name;
    }
    // Both rejected connections used up their numbers: the next player is 5.
    auto late = Connect();
    SendRaw(*late, Wire({1}, SessionManager::Hello));
    Step(2);
    got = Received(*late);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].data, Wire({5, 2, 1, 2}, SessionManager::Welcome));
    EXPECT_EQ(Received(*first).back().data, Wire({5}, SessionManager::PeerJoined));

    // A second hello is refused and the player is announced as gone.
    SendRaw(*late, Wire({1}, SessionManager::Hello));
    Step(2);
    got = Received(*late);
    ASSERT_EQ(got.size(), 2u);
    // The version is right this time, but a repeated hello gets reason 1 as well.
    EXPECT_EQ(got[0].data, (std::vector<uint8_t>{SessionManager::Reject, 1}));
    EXPECT_EQ(Received(*first).back().data, Wire({5}, SessionManager::PeerLeft));
    // The refused connections 3 and 4 left no events behind; only players that were welcomed are
    // reported as joining or leaving.
    EXPECT_EQ(Kinds(host), (Pairs{{4, 2}, {4, 5}, {5, 5}}));
}

TEST_F(SessionTest, RejectedClientSeesRejectThenEnd)
{
    SessionManager& host = Add();
    ASSERT_TRUE(host.Host(mPort));
    // A hello sent twice: welcomed, then refused and dropped.
    auto raw = Connect();
    SendRaw(*raw, Wire({1}, SessionManager::Hello));
    // Both hellos are waiting before the host runs, so it has to welcome and drop the same player
    // within one update.
    SendRaw(*raw, Wire({1}, SessionManager::Hello));
    Step();
    EXPECT_EQ(host.GetRemotePeers(), (std::vector<uint32_t>{}));

    // The client side of a rejection.
    LoopbackTransport fakeHost;
    fakeHost.Initialize();
    const uint16_t port = static_cast<uint16_t>(mPort + 5000);
    ASSERT_TRUE(fakeHost.StartListening(port));
    SessionManager& client = Add();
    ASSERT_TRUE(client.Join(std::to_string(port).c_str()));
    Step(2);
    Transport::Event event = fakeHost.Poll();
    ASSERT_EQ(event.type, Transport::Connected);
    // The first poll gave the connection, this one the hello. The event keeps the client's
    // connection number, which the reply and the disconnect below use.
    event = fakeHost.Poll();
    EXPECT_EQ(event.data, Wire({1}, SessionManager::Hello));
    const std::vector<uint8_t> reject{SessionManager::Reject, 1};
    fakeHost.Send(event.connection, reject.data(), reject.size(), Transport::Reliable);
    // Closed right after the rejection and before the client runs. The client must still read the
    // rejection first and then end exactly once.
    fakeHost.Disconnect(event.connection);
    Step();
    EXPECT_EQ(Kinds(client), (Pairs{{3, 1}, {2, 0}}));
    EXPECT_EQ(client.GetRole(), 0u);
}

// Clients a, b and c become players 2, 3 and 4. They are connected only to the host, which passes
// messages on, so the sender and delivery seen at the far end show whether the relay kept them.
TEST_F(SessionTest, UserDataRelaysKeepSenderAndDelivery)
{
    SessionManager& host = Add();
    ASSERT_TRUE(host.Host(mPort));
    SessionManager& a = Add();
    SessionManager& b = Add();
    SessionManager& c = Add();
    for (SessionManager* client : {&a, &b, &c})
    {
        ASSERT_TRUE(client->Join(Endpoint().c_str()));
    }
    Step(3);
    for (SessionManager* session : {&host, &a, &b, &c})
    {
        Events(*session);
    }
    const uint8_t payload[] = {7, 8};
    a.Broadcast(payload, sizeof(payload), Transport::Unreliable, 0);
    EXPECT_TRUE(a.Send(4, payload, 1, Transport::Reliable));
    // 2 is a's own number and 9 belongs to nobody. Both calls fail at once, and the event counts
    // below show that nothing was queued for them.
    EXPECT_FALSE(a.Send(2, payload, 1, Transport::Reliable));
    EXPECT_FALSE(host.Send(9, payload, 1, Transport::Reliable));
    Step(2);
    std::vector<Event> got = Events(host);
    // Only the broadcast counts as the host's own. The message for player 4 also passes through it
    // but raises no event here.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].peer, 2u);
    EXPECT_EQ(got[0].payload, (std::vector<uint8_t>{7, 8}));
    EXPECT_EQ(got[0].delivery, Transport::Unreliable);
    EXPECT_TRUE(Events(a).empty());
    got = Events(b);
    ASSERT_EQ(got.size(), 1u);
    // The sender is a, player 2, not the host that delivered the message.
    EXPECT_EQ(got[0].peer, 2u);
    EXPECT_EQ(got[0].delivery, Transport::Unreliable);
    got = Events(c);
    ASSERT_EQ(got.size(), 2u);
    // The broadcast is at index 0 and the direct message, one byte long, follows it: the order of
    // sending is kept across different delivery methods.
    EXPECT_EQ(got[1].payload, (std::vector<uint8_t>{7}));
    EXPECT_EQ(got[1].delivery, Transport::Reliable);

    // System channels: the host hands to its channel first and relays to everybody else.
    Channel hostChannel, bChannel, replaced;
    host.RegisterSystemChannel(3, &replaced);
    // A later registration takes over the channel, so the object registered first must receive
    // nothing.
    host.RegisterSystemChannel(3, &hostChannel);
    host.RegisterSystemChannel(0, &replaced);
    b.RegisterSystemChannel(3, &bChannel);
    a.BroadcastOnChannel(3, payload, 1, Transport::Unreliable, 0);
    // A client's batch goes to the host alone.
    NetworkBuffer batch;
    batch.Write(uint8_t{42});
    a.DispatchSystemBatch(3, batch, Transport::Reliable);
    // The batch is emptied by the call itself, before any step, and can be filled again right
    // away.
    EXPECT_EQ(batch.Size(), 0u);
    Step(2);
    EXPECT_TRUE(replaced.messages.empty());
    // The host sees the broadcast and then the batch, while b sees the broadcast alone, which
    // proves the batch was not relayed.
    ASSERT_EQ(hostChannel.messages.size(), 2u);
    EXPECT_EQ(hostChannel.messages[0].sender, 2u);
    EXPECT_EQ(hostChannel.messages[1].bytes, std::vector<uint8_t>{42});
    ASSERT_EQ(bChannel.messages.size(), 1u);
    EXPECT_EQ(bChannel.messages[0].sender, 2u);
    EXPECT_EQ(bChannel.messages[0].delivery, Transport::Unreliable);
    EXPECT_FALSE(host.SendOnChannel(2, 0, payload, 1, Transport::Reliable));

    // Outside a session a batch is emptied without sending.
    SessionManager idle;
    batch.Write(uint8_t{1});
    idle.DispatchSystemBatch(1, batch, Transport::Reliable);
    EXPECT_EQ(batch.Size(), 0u);
    // The channel objects are locals of this test, so the sessions must forget them before they
    // are destroyed.
    host.UnregisterSystemChannel(3);
    b.UnregisterSystemChannel(3);
}

// The first raw connection becomes player 2 and sends everything bad. The second, player 3, is
// there to show that none of it is relayed.
TEST_F(SessionTest, MalformedMessagesAreDroppedWithoutEvents)
{
    SessionManager& host = Add();
    ASSERT_TRUE(host.Host(mPort));
    Channel channel;
    host.RegisterSystemChannel(1, &channel);
    auto first = Connect();
    SendRaw(*first, Wire({1}, SessionManager::Hello));
    auto second = Connect();
    SendRaw(*second, Wire({1}, SessionManager::Hello));
    Step(2);
    Events(host);
    Received(*first);
    Received(*second);

    // Builds user data as target, sender, length and payload. The length is passed separately from
    // the tail, so a message can claim more or fewer bytes than it carries.
    auto data = [](uint32_t target, uint32_t sender, uint32_t length, std::vector<uint8_t> tail)
    {
        std::vector<uint8_t> bytes = Wire({target, sender, length}, SessionManager::UserData);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    // The channel is a single byte between the words, so the length after it is written out by
    // hand instead of through Wire. One payload byte, 9, follows.
    auto system = [](uint32_t target, uint32_t sender, uint8_t channelNumber, uint32_t length)
    {
        std::vector<uint8_t> bytes = Wire({target, sender}, SessionManager::SystemData);
        bytes.push_back(channelNumber);
        for (int i = 0; i < 4; ++i)
        {
            bytes.push_back(static_cast<uint8_t>(length >> (8 * i)));
        }
        bytes.push_back(9);
        return bytes;
    };
    // Most of these break one rule each. Welcome, PeerJoined, PeerLeft and Reject are messages a
    // host sends, so a host that receives them from a client must not act on them: after PeerLeft
    // for 2, player 2 is still listed.
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        data(1, 3, 1, {1}),    // client 2 claims to be 3
        data(1, 2, 5, {1, 2}), // length beyond the message
        system(1, 2, 0, 1),    // channel 0
        system(1, 3, 1, 1),    // spoofed sender on a channel
        {7, 1, 2, 3},
        {200},
        Wire({2, 1, 1}, SessionManager::Welcome),
        Wire({4}, SessionManager::PeerJoined),
        Wire({2}, SessionManager::PeerLeft),
        {SessionManager::Reject, 0},
        {SessionManager::UserData, 1, 0},
    };
    for (const std::vector<uint8_t>& bytes : bad)
    {
        if (!bytes.empty())
        {
            SendRaw(*first, bytes);
        }
    }
    Step();
    EXPECT_TRUE(Events(host).empty());
    EXPECT_TRUE(channel.messages.empty());
    // Dropping a message does not drop its sender, unlike a second hello, which ends the
    // connection.
    EXPECT_EQ(host.GetRemotePeers(), (std::vector<uint32_t>{2, 3}));
    EXPECT_TRUE(Received(*second).empty());

    // Bytes past the length are ignored; data for an unwelcomed connection goes nowhere.
    SendRaw(*first, data(1, 2, 1, {5, 6, 7}));
    auto stranger = Connect();
    // 4 is the next number to be given out, but without a hello this connection is not a player
    // and its data raises no event.
    SendRaw(*stranger, data(1, 4, 1, {1}));
    Step();
    const std::vector<Event> got = Events(host);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].payload, std::vector<uint8_t>{5});
    host.UnregisterSystemChannel(1);
}

TEST_F(SessionTest, ClientIgnoresHelloAndCountsUnknownLeaves)
{
    LoopbackTransport fakeHost;
    fakeHost.Initialize();
    const uint16_t port = static_cast<uint16_t>(mPort + 5000);
    ASSERT_TRUE(fakeHost.StartListening(port));
    SessionManager& client = Add();
    ASSERT_TRUE(client.Join(std::to_string(port).c_str()));
    Step(2);
    fakeHost.Poll();
    // The poll before took the Connected event; this one takes the hello, of which only the
    // connection is needed.
    const uint64_t connection = fakeHost.Poll().connection;
    auto send = [&](const std::vector<uint8_t>& bytes)
    { fakeHost.Send(connection, bytes.data(), bytes.size(), Transport::Reliable); };
    // A welcome cut short keeps the number but queues no events.
    send(Wire({3, 3, 1}, SessionManager::Welcome));
    send(Wire({1}, SessionManager::Hello));
    // Player 9 was never announced, yet its departure is still reported as {5, 9}.
    send(Wire({9}, SessionManager::PeerLeft));
    // This welcome is complete, one peer announced and one listed, but it adds no start or join
    // event either: the queue compared below holds only the departure.
    send(Wire({3, 1, 1}, SessionManager::Welcome));
    Step();
    EXPECT_EQ(client.GetLocalPeerID(), 3u);
    EXPECT_EQ(client.GetRemotePeers(), (std::vector<uint32_t>{1}));
    EXPECT_EQ(Kinds(client), (Pairs{{5, 9}}));
}

TEST_F(SessionTest, ErrorsEndTheSessionAndIdleCallsDoNothing)
{
    SessionManager idle;
    idle.Leave();
    EXPECT_EQ(idle.PollEvent().type, SessionManager::None);
    // Without a transport there is nothing to host on, so the call fails instead of starting a
    // session.
    EXPECT_FALSE(idle.Host(mPort));
    // An invite needs neither a session nor a transport. A null endpoint reads back as empty text,
    // and the event is queued all the same.
    idle.PostInviteEvent(nullptr);
    EXPECT_STREQ(idle.GetPendingInviteEndpoint(), "");
    EXPECT_EQ(idle.PollEvent().type, SessionManager::InviteReceived);

    SessionManager& host = Add();
    SessionManager& other = Add();
    ASSERT_TRUE(host.Host(mPort));
    // The port is already taken by the first session on the same bus.
    EXPECT_FALSE(other.Host(mPort));
    EXPECT_FALSE(other.Join("0"));
    EXPECT_FALSE(other.Join("70000"));
    EXPECT_FALSE(other.Join(nullptr));
    EXPECT_FALSE(other.Join(std::to_string(mPort + 1).c_str()));
    // None of the failed attempts left a role behind, so the valid join that follows can start
    // from a clean state.
    EXPECT_EQ(other.GetRole(), 0u);
    ASSERT_TRUE(other.Join(Endpoint().c_str()));
    Step(2);
    Events(host);
    Transport::Event error;
    error.type = Transport::Error;
    // The error is handed straight to the session and names no connection. It ends the whole
    // session with a single event; the connected client is forgotten without a departure of its
    // own.
    host.ProcessTransportEvent(error);
    EXPECT_EQ(Kinds(host), (Pairs{{2, 0}}));
    EXPECT_TRUE(host.GetRemotePeers().empty());
    EXPECT_TRUE(host.GetPeers().empty());
}

TEST(LoopbackTransportTest, EndpointsAndPolling)
{
    EXPECT_EQ(LoopbackTransport::ParsePort("5000"), 5000);
    // 0 is the answer for bad text, so it cannot be a port itself. Cut to 16 bits, 70000 would
    // pass as 4464, which is why the range must be checked first. Signs, spaces and trailing
    // letters are refused too.
    for (const char* bad : {"", "0", "65536", "70000", "12a", "-1", " 1"})
    {
        EXPECT_EQ(LoopbackTransport::ParsePort(bad), 0) << bad;
    }
    LoopbackTransport transport;
    // Before Initialize, polling finds nothing and connecting gives 0, the value that stands for
    // no connection.
    EXPECT_EQ(transport.Poll().type, Transport::None);
    EXPECT_EQ(transport.Connect("5000"), 0u);
    ASSERT_TRUE(transport.Initialize());
    const Transport::Event none = transport.Poll();
    EXPECT_EQ(none.type, Transport::None);
    EXPECT_EQ(none.connection, 0u);
    EXPECT_EQ(transport.Connect(""), 0u);
    EXPECT_EQ(transport.Poll().type, Transport::None);
    transport.Shutdown();
    // A second shutdown must do no harm, since an owner may shut down a transport that was already
    // stopped.
    transport.Shutdown();
}
} // namespace
} // namespace Tvr
