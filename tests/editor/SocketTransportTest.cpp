// The socket transport over real UDP on 127.0.0.1: endpoint parsing, the process-wide ENet start, listening
// and connecting, reliable and unreliable messages, disconnects (graceful and a peer that vanishes), and
// the LAN test mode giving play-in-editor player 0 this transport, and a LAN test session joining the address
// the Network pane holds.
#include "editor/engine_ext/SocketTransport.h"
#include "engine/actions/NetworkAction.h"
#include "engine/app/AppRoot.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/TimeManager.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/Project.h"
#include "engine/network/LoopbackTransport.h"
#include "engine/network/NetworkSync.h"
#include "engine/network/SessionManager.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/setup/HostInterface.h"
#include "tests/support/Instances.h"
#include "tests/support/SceneBuilder.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using Tvr::SocketTransport;
using Tvr::Transport;

namespace
{
using Events = std::vector<Transport::Event>;

// Polls every transport until done holds or five seconds pass; each poll's events go to that transport's
// list. Never waits inside a poll, so a short sleep keeps the loop from spinning.
bool PollUntil(const std::vector<std::pair<SocketTransport*, Events*>>& sides, const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::milliseconds(5000))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
        {
            return false;
        }
        for (const auto& [transport, events] : sides)
        {
            for (Transport::Event event = transport->Poll(); event.type != Transport::None; event = transport->Poll())
            {
                events->push_back(std::move(event));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

size_t Count(const Events& events, Transport::EventType type, uint64_t connection = 0)
{
    size_t count = 0;
    for (const auto& event : events)
    {
        count += event.type == type && (connection == 0 || event.connection == connection) ? 1 : 0;
    }
    return count;
}

const Transport::Event* FindData(const Events& events, const std::string& text)
{
    for (const auto& event : events)
    {
        if (event.type == Transport::Data && std::string(event.data.begin(), event.data.end()) == text)
        {
            return &event;
        }
    }
    return nullptr;
}

std::string Endpoint(const SocketTransport& server)
{
    return "127.0.0.1:" + std::to_string(server.GetHostPort());
}

bool Send(SocketTransport& transport, uint64_t connection, const std::string& text, Transport::DeliveryMethod how)
{
    return transport.Send(connection, text.data(), text.size(), how);
}

// A listening server on a free port and a client connected to it, both sides told.
struct Pair
{
    SocketTransport server;
    SocketTransport client;
    Events serverEvents;
    Events clientEvents;
    uint64_t toServer = 0;
    uint64_t toClient = 0;

    std::vector<std::pair<SocketTransport*, Events*>> Sides()
    {
        return {{&server, &serverEvents}, {&client, &clientEvents}};
    }
    bool Open()
    {
        if (!server.Initialize() || !client.Initialize() || !server.StartListening(0))
        {
            return false;
        }
        toServer = client.Connect(Endpoint(server).c_str());
        if (toServer == 0 || !PollUntil(Sides(), [&] { return !serverEvents.empty() && !clientEvents.empty(); }))
        {
            return false;
        }
        toClient = serverEvents.front().connection;
        return serverEvents.front().type == Transport::Connected && clientEvents.front().type == Transport::Connected &&
               clientEvents.front().connection == toServer;
    }
};
} // namespace

TEST(SocketTransportTest, BadEndpointsGiveNoConnectionAndMakeNoHost)
{
    SocketTransport transport;
    EXPECT_EQ(0u, transport.Connect("127.0.0.1:5000")) << "not initialised";
    ASSERT_TRUE(transport.Initialize());
    const std::string longHost(256, 'a');
    const std::string longEndpoint = longHost + ":5000";
    const char* bad[] = {nullptr,
                         "",
                         "5000",
                         ":5000",
                         "localhost:",
                         "localhost:0",
                         "localhost:65536",
                         "localhost:-1",
                         "localhost:99999999999999999999",
                         "localhost:x",
                         "a:b:5000",
                         "[::1]:5000",
                         longEndpoint.c_str()};
    for (const char* endpoint : bad)
    {
        EXPECT_EQ(0u, transport.Connect(endpoint)) << (endpoint ? endpoint : "(null)");
    }
    EXPECT_FALSE(transport.HasHost());

    ENetAddress address{};
    ASSERT_TRUE(SocketTransport::ParseHostPort("localhost:80x", address));
    EXPECT_EQ(80, address.port);
    EXPECT_FALSE(SocketTransport::ParseHostPort("a:b:127.0.0.1: 6000", address));
    ASSERT_TRUE(SocketTransport::ParseHostPort("127.0.0.1: +6000", address));
    EXPECT_EQ(6000, address.port);

    EXPECT_NE(0u, transport.Connect("localhost:5000"));
    EXPECT_TRUE(transport.HasHost());
    EXPECT_FALSE(transport.IsListening());
}

TEST(SocketTransportTest, EnetStartsOnceAndStopsWithTheLastTransport)
{
    ASSERT_EQ(0, SocketTransport::GetUserCount());
    {
        Pair pair;
        ASSERT_TRUE(pair.Open());
        EXPECT_EQ(2, SocketTransport::GetUserCount());
        EXPECT_FALSE(pair.server.Initialize()) << "already initialised";
        EXPECT_EQ(2, SocketTransport::GetUserCount());

        // The client going leaves the server working: it sees the disconnect and can still listen.
        pair.client.Shutdown();
        pair.client.Shutdown();
        EXPECT_EQ(1, SocketTransport::GetUserCount());
        EXPECT_EQ(Transport::None, pair.client.Poll().type);
        EXPECT_FALSE(Send(pair.client, pair.toServer, "late", Transport::Reliable));
        ASSERT_TRUE(PollUntil(pair.Sides(), [&] { return Count(pair.serverEvents, Transport::Disconnected) == 1; }));
        EXPECT_FALSE(pair.server.IsTracked(pair.toClient));

        // Shut down and initialised again, the transport works as new.
        ASSERT_TRUE(pair.client.Initialize());
        EXPECT_EQ(2, SocketTransport::GetUserCount());
        EXPECT_NE(0u, pair.client.Connect(Endpoint(pair.server).c_str()));
    }
    EXPECT_EQ(0, SocketTransport::GetUserCount()) << "the destructors shut down";
}

TEST(SocketTransportTest, ReliableAndUnreliableMessagesArriveWithTheirChannel)
{
    Pair pair;
    ASSERT_TRUE(pair.Open());
    EXPECT_TRUE(pair.server.IsTracked(pair.toClient));

    // Payloads travel unchanged, binary zeros included; the channel tells the delivery method.
    const std::string binary("a\0b\xff", 4);
    EXPECT_TRUE(Send(pair.client, pair.toServer, binary, Transport::Reliable));
    EXPECT_TRUE(Send(pair.client, pair.toServer, "fast", Transport::Unreliable));
    EXPECT_TRUE(Send(pair.server, pair.toClient, "reply", Transport::Reliable));
    ASSERT_TRUE(PollUntil(pair.Sides(),
                          [&]
                          {
                              return FindData(pair.serverEvents, binary) && FindData(pair.serverEvents, "fast") &&
                                     FindData(pair.clientEvents, "reply");
                          }));
    EXPECT_EQ(Transport::Reliable, FindData(pair.serverEvents, binary)->delivery);
    EXPECT_EQ(pair.toClient, FindData(pair.serverEvents, binary)->connection);
    EXPECT_EQ(Transport::Unreliable, FindData(pair.serverEvents, "fast")->delivery);
    EXPECT_EQ(pair.toServer, FindData(pair.clientEvents, "reply")->connection);

    // Refused sends: an identifier the transport never gave out, none, no bytes.
    const uint64_t stranger = pair.toServer + 0x1000;
    EXPECT_FALSE(Send(pair.client, stranger, "x", Transport::Reliable));
    EXPECT_FALSE(Send(pair.client, 0, "x", Transport::Reliable));
    EXPECT_FALSE(pair.client.Send(pair.toServer, nullptr, 4, Transport::Reliable));
    EXPECT_FALSE(pair.client.Send(pair.toServer, "x", 0, Transport::Reliable));
    pair.client.Disconnect(stranger);

    // A broadcast reaches every peer but the excepted one.
    SocketTransport second;
    Events secondEvents;
    ASSERT_TRUE(second.Initialize());
    const uint64_t secondToServer = second.Connect(Endpoint(pair.server).c_str());
    ASSERT_NE(0u, secondToServer);
    auto sides = pair.Sides();
    sides.push_back({&second, &secondEvents});
    ASSERT_TRUE(PollUntil(sides, [&] { return Count(pair.serverEvents, Transport::Connected) == 2; }));
    const uint64_t toSecond = pair.serverEvents.back().connection;
    pair.server.Broadcast("all", 3, Transport::Reliable, 0);
    pair.server.Broadcast("not-first", 9, Transport::Unreliable, pair.toClient);
    ASSERT_TRUE(PollUntil(sides,
                          [&]
                          {
                              return FindData(pair.clientEvents, "all") && FindData(secondEvents, "all") &&
                                     FindData(secondEvents, "not-first");
                          }));
    EXPECT_EQ(Transport::Unreliable, FindData(secondEvents, "not-first")->delivery);
    PollUntil(
        sides, [] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(nullptr, FindData(pair.clientEvents, "not-first"));

    // A graceful disconnect is reported once on each side; a second one on the identifier does nothing.
    pair.client.Disconnect(pair.toServer);
    ASSERT_TRUE(PollUntil(sides,
                          [&]
                          {
                              return Count(pair.serverEvents, Transport::Disconnected) == 1 &&
                                     Count(pair.clientEvents, Transport::Disconnected) == 1;
                          }));
    EXPECT_EQ(pair.toClient, pair.serverEvents.back().connection);
    pair.client.Disconnect(pair.toServer);
    EXPECT_FALSE(Send(pair.client, pair.toServer, "gone", Transport::Reliable));
    PollUntil(
        sides, [] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(1u, Count(pair.serverEvents, Transport::Disconnected));
    EXPECT_EQ(1u, Count(pair.clientEvents, Transport::Disconnected));
    EXPECT_TRUE(Send(pair.server, toSecond, "still", Transport::Reliable));
    ASSERT_TRUE(PollUntil(sides, [&] { return FindData(secondEvents, "still") != nullptr; }));
}

TEST(SocketTransportTest, ListeningKeepsItsFirstPortAndReplacesAClientHost)
{
    SocketTransport probe;
    ASSERT_TRUE(probe.Initialize());
    ASSERT_TRUE(probe.StartListening(0));
    const uint16_t taken = probe.GetHostPort();

    SocketTransport transport;
    EXPECT_FALSE(transport.StartListening(0)) << "not initialised";
    ASSERT_TRUE(transport.Initialize());
    EXPECT_FALSE(transport.StartListening(taken)) << "port in use";
    EXPECT_FALSE(transport.HasHost());

    // A pending connection of a client host goes without an event when the transport starts listening.
    const uint64_t pending = transport.Connect(Endpoint(probe).c_str());
    ASSERT_NE(0u, pending);
    ASSERT_TRUE(transport.StartListening(0));
    EXPECT_TRUE(transport.IsListening());
    EXPECT_FALSE(transport.IsTracked(pending));
    const uint16_t port = transport.GetHostPort();
    ASSERT_NE(0, port);
    EXPECT_TRUE(transport.StartListening(port));
    EXPECT_TRUE(transport.StartListening(static_cast<uint16_t>(port + 1)));
    EXPECT_EQ(port, transport.GetHostPort());
    Events events;
    PollUntil(
        {{&transport, &events}}, [] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(0u, Count(events, Transport::Disconnected));

    // StopListening only clears the flag: peers can still connect.
    transport.StopListening();
    EXPECT_FALSE(transport.IsListening());
    SocketTransport client;
    Events clientEvents;
    ASSERT_TRUE(client.Initialize());
    ASSERT_NE(0u, client.Connect(Endpoint(transport).c_str()));
    EXPECT_TRUE(PollUntil({{&transport, &events}, {&client, &clientEvents}},
                          [&] { return Count(events, Transport::Connected) == 1; }));
}

// The client side runs in a child process: it connects, sends, waits for the reply and then either leaves
// politely or vanishes without a word (the process ends with its host still open).
TEST(SocketTransportTest, APeerInAnotherProcessExchangesAndItsVanishingIsReported)
{
    for (const bool vanish : {false, true})
    {
        SCOPED_TRACE(vanish ? "vanishing peer" : "polite peer");
        SocketTransport server;
        ASSERT_TRUE(server.Initialize());
        ASSERT_TRUE(server.StartListening(0));
        const std::string endpoint = Endpoint(server);
        // A local peer that must not notice the other one going.
        SocketTransport bystander;
        Events bystanderEvents;
        ASSERT_TRUE(bystander.Initialize());
        const uint64_t bystanderToServer = bystander.Connect(endpoint.c_str());

        const pid_t child = fork();
        ASSERT_NE(-1, child);
        if (child == 0)
        {
            SocketTransport client;
            Events events;
            const bool ok = client.Initialize();
            const uint64_t toServer = ok ? client.Connect(endpoint.c_str()) : 0;
            bool done = toServer != 0 &&
                        PollUntil({{&client, &events}}, [&] { return Count(events, Transport::Connected) == 1; });
            done = done && Send(client, toServer, "hello", Transport::Reliable) &&
                   Send(client, toServer, "tick", Transport::Unreliable) &&
                   PollUntil({{&client, &events}}, [&] { return FindData(events, "welcome") != nullptr; });
            if (done && !vanish)
            {
                client.Disconnect(toServer);
                done = PollUntil({{&client, &events}}, [&] { return Count(events, Transport::Disconnected) == 1; });
            }
            _exit(done ? 0 : 1);
        }

        Events events;
        std::vector<std::pair<SocketTransport*, Events*>> sides = {{&server, &events}, {&bystander, &bystanderEvents}};
        ASSERT_TRUE(PollUntil(sides, [&] { return FindData(events, "hello") != nullptr; }));
        const uint64_t toChild = FindData(events, "hello")->connection;
        ASSERT_TRUE(server.IsTracked(toChild));
        EXPECT_EQ(Transport::Reliable, FindData(events, "hello")->delivery);
        // Shorter timeouts than ENet's defaults, so that the vanished peer is noticed within a second.
        enet_peer_timeout(reinterpret_cast<ENetPeer*>(static_cast<uintptr_t>(toChild)), 0, 200, 1000);
        EXPECT_TRUE(Send(server, toChild, "welcome", Transport::Reliable));
        ASSERT_TRUE(PollUntil(sides, [&] { return Count(events, Transport::Disconnected, toChild) == 1; }));
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_FALSE(server.IsTracked(toChild));
        EXPECT_FALSE(Send(server, toChild, "gone", Transport::Reliable));

        // Everything else goes on.
        EXPECT_EQ(0u, Count(bystanderEvents, Transport::Disconnected));
        EXPECT_TRUE(Send(bystander, bystanderToServer, "still here", Transport::Reliable));
        EXPECT_TRUE(PollUntil(sides, [&] { return FindData(events, "still here") != nullptr; }));
        EXPECT_EQ(1u, Count(events, Transport::Disconnected));
    }
}

namespace
{
using Session = Tvr::SessionManager;
using SessionEvents = std::vector<Session::Event>;

bool PumpSession(Session& session, SessionEvents& events, const std::function<bool()>& done)
{
    return PollUntil({},
                     [&]
                     {
                         session.Update();
                         for (Session::Event event = session.PollEvent(); event.type != Session::None;
                              event = session.PollEvent())
                         {
                             events.push_back(std::move(event));
                         }
                         return done();
                     });
}

const Session::Event* FindSessionEvent(const SessionEvents& events, uint32_t type)
{
    for (const auto& event : events)
    {
        if (event.type == type)
        {
            return &event;
        }
    }
    return nullptr;
}
} // namespace

// The session protocol unchanged over the socket transport: a host here, a client in a child process that
// joins, is welcomed, exchanges user data and leaves.
TEST(SocketTransportTest, ASessionRunsAcrossTwoProcesses)
{
    SocketTransport hostTransport;
    ASSERT_TRUE(hostTransport.Initialize());
    Session host;
    host.SetTransport(&hostTransport);
    ASSERT_TRUE(host.Host(0));
    const std::string endpoint = Endpoint(hostTransport);

    const pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0)
    {
        SocketTransport transport;
        Session client;
        SessionEvents events;
        bool done = transport.Initialize();
        client.SetTransport(&transport);
        done =
            done && client.Join(endpoint.c_str()) &&
            PumpSession(client, events, [&] { return FindSessionEvent(events, Session::SessionStarted); }) &&
            client.GetLocalPeerID() == 2 && client.Send(Session::kHostPeerID, "ping", 4, Transport::Reliable) &&
            PumpSession(client, events,
                        [&]
                        {
                            const Session::Event* data = FindSessionEvent(events, Session::DataReceived);
                            return data != nullptr && std::string(data->payload.begin(), data->payload.end()) == "pong";
                        });
        // Leaving asks for a graceful disconnect; the transport is serviced until it has gone out.
        client.Leave();
        Events transportEvents;
        done = done && PollUntil({{&transport, &transportEvents}},
                                 [&] { return Count(transportEvents, Transport::Disconnected) == 1; });
        client.SetTransport(nullptr);
        _exit(done ? 0 : 1);
    }

    SessionEvents events;
    ASSERT_TRUE(PumpSession(host, events, [&] { return FindSessionEvent(events, Session::DataReceived); }));
    const Session::Event* joined = FindSessionEvent(events, Session::PlayerJoined);
    ASSERT_NE(nullptr, joined);
    EXPECT_EQ(2u, joined->peer);
    const Session::Event* data = FindSessionEvent(events, Session::DataReceived);
    EXPECT_EQ(2u, data->peer);
    EXPECT_EQ("ping", std::string(data->payload.begin(), data->payload.end()));
    EXPECT_TRUE(host.Send(2, "pong", 4, Transport::Reliable));
    ASSERT_TRUE(PumpSession(host, events, [&] { return FindSessionEvent(events, Session::PlayerLeft); }));
    EXPECT_EQ(2u, FindSessionEvent(events, Session::PlayerLeft)->peer);
    EXPECT_TRUE(host.GetRemotePeers().empty());
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    host.SetTransport(nullptr);
}

TEST(SocketTransportTest, PlayerZeroTalksOverSocketsOnlyInTheLanTestMode)
{
    using Tvr::AppRoot;
    AppRoot::DeleteInstance(0);
    for (const int mode : {0, 1})
    {
        SCOPED_TRACE(mode);
        Tvr::Handle<AppRoot> editor = Tvr::GetEditorRoot(true);
        ASSERT_TRUE(editor.Valid());
        editor->SetNetworkPlayTest(mode);
        Tvr::Handle<AppRoot> players[2] = {Tvr::GetEditorPlayerRoot(true, 0), Tvr::GetEditorPlayerRoot(true, 1)};
        ASSERT_TRUE(players[0].Valid() && players[1].Valid());
        auto* socket = dynamic_cast<SocketTransport*>(players[0]->GetTransport().Get());
        if (mode == 1)
        {
            ASSERT_NE(nullptr, socket);
            EXPECT_TRUE(socket->IsInitialized());
            EXPECT_EQ(players[0]->GetPool(), socket->GetPool());
        }
        else
        {
            EXPECT_EQ(nullptr, socket);
            EXPECT_NE(nullptr, dynamic_cast<Tvr::LoopbackTransport*>(players[0]->GetTransport().Get()));
        }
        EXPECT_NE(nullptr, dynamic_cast<Tvr::LoopbackTransport*>(players[1]->GetTransport().Get()));
        for (int player = 0; player < 2; ++player)
        {
            AppRoot::DeleteInstance(Tvr::GetPlayerPool(player));
        }
        AppRoot::DeleteInstance(0);
    }
    EXPECT_EQ(0, SocketTransport::GetUserCount()) << "the player's shut-down ends the transport";
}

namespace
{
// A frame of the instance through the engine's own frame (session, sync, scene).
void RunInstanceFrame(const Tvr::Handle<Tvr::AppRoot>& root)
{
    Tvr::PushCurrentPool(root->GetPool());
    ::RunFrame();
    Tvr::PopCurrentPool();
}

// Runs frames of the instance until done holds or ten seconds pass.
bool FramesUntil(const Tvr::Handle<Tvr::AppRoot>& root, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            return false;
        }
        RunInstanceFrame(root);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
} // namespace

// A LAN test session as the editor starts it: a game hosts in another process, the Network pane's join
// address names it, and play-in-editor player 0's Join action connects there over sockets; the host's shared
// variable then reaches the editor's game.
TEST(SocketTransportTest, ALanTestSessionJoinsTheAddressTheNetworkPaneHolds)
{
    using Tvr::AppRoot;
    using Tvr::Handle;
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(0, pipe(toParent));
    ASSERT_EQ(0, pipe(toChild));
    const pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0)
    {
        close(toParent[0]);
        close(toChild[1]);
        fcntl(toChild[0], F_SETFL, O_NONBLOCK);
        Handle<AppRoot> host = Tvr::GetPlayerRoot(true, 3);
        bool done = host.Valid();
        if (done)
        {
            host->GetTimeManager()->SetFixedDelta(1.0f / 60.0f);
            Tvr::Test::MakeCurrentScene(host);
            auto* transport = Tvr::ObjectTracker::CreateObject<SocketTransport>(host->GetPool());
            host->UseTransport(Handle<Transport>(transport));
            // The instance starts the transport it is given.
            done = transport->IsInitialized() && host->GetSessionManager()->Host(0);
            const uint16_t port = done ? transport->GetHostPort() : 0;
            done = done && write(toParent[1], &port, sizeof(port)) == sizeof(port);
            Tvr::SessionManager& session = *host->GetSessionManager();
            done = done && FramesUntil(host, [&] { return !session.GetRemotePeers().empty(); });
            if (done)
            {
                host->GetNetworkSync()->GetVariables()->Create("lamp", 42.0);
            }
            // Frames go on until the parent has seen the value and closes its end.
            char byte = 0;
            while (done && read(toChild[0], &byte, 1) < 0)
            {
                RunInstanceFrame(host);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        _exit(done ? 0 : 1);
    }
    close(toParent[1]);
    close(toChild[0]);
    uint16_t port = 0;
    ASSERT_EQ(static_cast<ssize_t>(sizeof(port)), read(toParent[0], &port, sizeof(port)));

    AppRoot::DeleteInstance(0);
    Handle<AppRoot> editor = Tvr::GetEditorRoot(true);
    ASSERT_TRUE(editor.Valid());
    editor->SetNetworkPlayTest(1);
    const std::string address = "127.0.0.1:" + std::to_string(port);
    // What the Network pane's join field stores.
    editor->GetProject()->SetEditorPlaytestPeerEndpoint(address.c_str());
    Handle<AppRoot> player = Tvr::GetEditorPlayerRoot(true, 0);
    ASSERT_TRUE(player.Valid());
    player->GetTimeManager()->SetFixedDelta(1.0f / 60.0f);
    Tvr::Test::MakeCurrentScene(player);
    EXPECT_STREQ(address.c_str(), player->GetProject()->GetActiveJoinEndpoint());

    Handle<Tvr::NetworkAction> join(Tvr::ObjectTracker::CreateObject<Tvr::NetworkAction>(player->GetPool()));
    join->SetMode(Tvr::NetworkAction::Join);
    Tvr::PushCurrentPool(player->GetPool());
    join->Run();
    Tvr::PopCurrentPool();
    Tvr::SessionManager& session = *player->GetSessionManager();
    EXPECT_TRUE(FramesUntil(player, [&] { return session.IsInSession(); }));
    Handle<Tvr::VariableDatabase> shared = player->GetNetworkSync()->GetVariables();
    EXPECT_TRUE(FramesUntil(player,
                            [&]
                            {
                                const uint64_t lamp = shared->FindByNameOrPath("lamp");
                                return lamp != 0 && shared->Get(lamp) == 42.0;
                            }));
    close(toChild[1]);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(toParent[0]);
    join.Clear();
    shared.Clear();
    Tvr::Test::ReleaseInstance(player);
    editor.Clear();
    AppRoot::DeleteInstance(0);
}
