// A LAN session of 8 peers on 127.0.0.1 exchanging shared variables at 60 Hz: each tick every client sends
// its variable to the host reliably and the host relays each one to the other six. An iteration is one
// tick's sending and servicing; after the run every relayed message must have arrived (the "lost" counter).
// Tavrel goes through the editor's socket transport; the Reference does the same on ENet directly.
#include "editor/engine_ext/SocketTransport.h"

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Tvr::SocketTransport;
using Tvr::Transport;

constexpr int kClients = 7;

// A variable update as the session sends it: the variable's identifier and its new value.
struct Update
{
    uint64_t variable = 0;
    double value = 0.0;
};

using Clock = std::chrono::steady_clock;

struct TransportSession
{
    SocketTransport host;
    SocketTransport clients[kClients];
    uint64_t toHost[kClients] = {};
    int64_t received = 0;
    int connected = 0;

    // Starts the host and the clients' connections; RunSession waits for them.
    bool Open()
    {
        if (!host.Initialize() || !host.StartListening(0))
        {
            return false;
        }
        const std::string endpoint = "127.0.0.1:" + std::to_string(host.GetHostPort());
        for (int i = 0; i < kClients; ++i)
        {
            if (!clients[i].Initialize() || (toHost[i] = clients[i].Connect(endpoint.c_str())) == 0)
            {
                return false;
            }
        }
        return true;
    }
    void Send(int tick)
    {
        for (int i = 0; i < kClients; ++i)
        {
            const Update update{static_cast<uint64_t>(i + 1), static_cast<double>(tick)};
            clients[i].Send(toHost[i], &update, sizeof update, Transport::Reliable);
        }
    }
    void Service()
    {
        for (Transport::Event e = host.Poll(); e.type != Transport::None; e = host.Poll())
        {
            connected += e.type == Transport::Connected;
            if (e.type == Transport::Data)
            {
                host.Broadcast(e.data.data(), e.data.size(), Transport::Reliable, e.connection);
            }
        }
        for (SocketTransport& client : clients)
        {
            for (Transport::Event e = client.Poll(); e.type != Transport::None; e = client.Poll())
            {
                connected += e.type == Transport::Connected;
                received += e.type == Transport::Data;
            }
        }
    }
};

struct EnetSession
{
    ENetHost* host = nullptr;
    ENetHost* clients[kClients] = {};
    ENetPeer* toHost[kClients] = {};
    int64_t received = 0;
    int connected = 0;

    EnetSession() { enet_initialize(); }
    ~EnetSession()
    {
        for (ENetHost* client : clients)
        {
            if (client != nullptr)
            {
                enet_host_destroy(client);
            }
        }
        if (host != nullptr)
        {
            enet_host_destroy(host);
        }
        enet_deinitialize();
    }
    bool Open()
    {
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = 0;
        if ((host = enet_host_create(&address, 16, 2, 0, 0)) == nullptr)
        {
            return false;
        }
        address.port = host->address.port;
        for (int i = 0; i < kClients; ++i)
        {
            if ((clients[i] = enet_host_create(nullptr, 1, 2, 0, 0)) == nullptr ||
                (toHost[i] = enet_host_connect(clients[i], &address, 2, 0)) == nullptr)
            {
                return false;
            }
        }
        return true;
    }
    void Send(int tick)
    {
        for (int i = 0; i < kClients; ++i)
        {
            const Update update{static_cast<uint64_t>(i + 1), static_cast<double>(tick)};
            enet_peer_send(toHost[i], 0, enet_packet_create(&update, sizeof update, ENET_PACKET_FLAG_RELIABLE));
            enet_host_flush(clients[i]);
        }
    }
    void Service()
    {
        ENetEvent e;
        while (enet_host_service(host, &e, 0) > 0)
        {
            connected += e.type == ENET_EVENT_TYPE_CONNECT;
            if (e.type == ENET_EVENT_TYPE_RECEIVE)
            {
                for (size_t p = 0; p < host->peerCount; ++p)
                {
                    ENetPeer* peer = &host->peers[p];
                    if (peer != e.peer && peer->state == ENET_PEER_STATE_CONNECTED)
                    {
                        enet_peer_send(
                            peer, 0,
                            enet_packet_create(e.packet->data, e.packet->dataLength, ENET_PACKET_FLAG_RELIABLE));
                    }
                }
                enet_packet_destroy(e.packet);
            }
        }
        enet_host_flush(host);
        for (ENetHost* client : clients)
        {
            while (enet_host_service(client, &e, 0) > 0)
            {
                connected += e.type == ENET_EVENT_TYPE_CONNECT;
                if (e.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    ++received;
                    enet_packet_destroy(e.packet);
                }
            }
        }
    }
};

// Services the session until done() holds or five seconds pass; false when it did not come to hold.
template <class Session, class Done> bool ServiceUntil(Session& session, Done done)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    while (!done() && Clock::now() < deadline)
    {
        session.Service();
    }
    return done();
}

template <class Session> void RunSession(benchmark::State& state)
{
    Session session;
    if (!session.Open() || !ServiceUntil(session, [&] { return session.connected == 2 * kClients; }))
    {
        state.SkipWithError("the session could not be opened on 127.0.0.1");
        return;
    }
    session.received = 0;
    int tick = 0;
    for (auto _ : state)
    {
        session.Send(tick++);
        session.Service();
    }
    // What is still in flight arrives within the drain; anything missing after it was lost.
    const int64_t expected = static_cast<int64_t>(tick) * kClients * (kClients - 1);
    ServiceUntil(session, [&] { return session.received >= expected; });
    state.counters["lost"] = static_cast<double>(expected - session.received);
    state.counters["checksum"] = session.received == expected ? 1 : 0;
    state.SetItemsProcessed(state.iterations() * kClients * kClients);
}

void SocketSession_Tavrel(benchmark::State& state)
{
    RunSession<TransportSession>(state);
}

void SocketSession_Reference(benchmark::State& state)
{
    RunSession<EnetSession>(state);
}
} // namespace

// Ten seconds of play at 60 Hz.
BENCHMARK(SocketSession_Tavrel)->Name("SocketSession8/Tavrel")->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(SocketSession_Reference)->Name("SocketSession8/Reference")->Iterations(600)->Unit(benchmark::kMicrosecond);
