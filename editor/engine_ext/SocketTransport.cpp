/*
 * Carries the engine's transport interface over ENet, with one host per transport for both
 * outgoing and incoming connections. A static object registers the factory at program start; a
 * created transport must be initialized before it can connect or listen. Connections are handed
 * out as integers made from peer pointers, and the list of tracked ones decides which integers may
 * be turned back into peers. Network traffic is serviced from Poll, which queues the events it
 * collects and returns them one at a time. The ENet library itself is shared by all transports
 * through a user count.
 */
#include "editor/engine_ext/SocketTransport.h"

#include "engine/core/ObjectTracker.h"
#include "engine/setup/AppRootSetup.h"

#include <enet/enet.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

// Referenced by the library's link options, so that the editor program keeps this file and with it the
// installation of the socket transport below.
extern "C" const int TvrSocketTransportAnchor = 0;

namespace Tvr
{
namespace
{
// A peer that floods the host must not hold up the frame: one servicing round takes at most this many
// events, and the rest wait for the next round.
constexpr int kMaxEventsPerService = 4096;

ENetPeer* AsPeer(uint64_t connection)
{
    return reinterpret_cast<ENetPeer*>(static_cast<uintptr_t>(connection));
}

// The pointer's value serves as the identifier. A real peer is never null, which leaves 0 free to
// mean no connection.
uint64_t AsConnection(const ENetPeer* peer)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(peer));
}

// ENet copies the bytes into the packet, so the caller's buffer may be reused at once.
ENetPacket* MakePacket(const void* bytes, size_t count, Transport::DeliveryMethod delivery)
{
    return enet_packet_create(bytes, count, delivery == Transport::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
}

// ENet orders packets within a channel, so keeping the two kinds apart means a reliable packet
// being resent does not hold back unreliable ones. ServiceHost reads the delivery method back from
// this numbering.
uint8_t ChannelOf(Transport::DeliveryMethod delivery)
{
    return delivery == Transport::Reliable ? 0 : 1;
}

struct Installer
{
    // Runs during static initialization, so the factory is set without any explicit call.
    Installer() { InstallSocketTransport(); }
} sInstaller;
} // namespace

SocketTransport::~SocketTransport()
{
    // The qualified name states which version runs: virtual dispatch in a destructor does not
    // reach a derived class.
    SocketTransport::Shutdown();
}

// The order matters. StopListening does nothing once mInitialized is false, so the flag falls
// last, and the host must be destroyed before the last user closes the library. A second call
// returns at once and cannot lower the count twice.
void SocketTransport::Shutdown()
{
    if (!mInitialized)
    {
        return;
    }
    StopListening();
    DropHost();
    mEvents.clear();
    if (--sUserCount == 0)
    {
        enet_deinitialize();
    }
    mInitialized = false;
}

bool SocketTransport::Initialize()
{
    if (mInitialized)
    {
        return false;
    }
    // Only the first user starts the library. If that fails the count is untouched, so the next
    // attempt tries again.
    if (sUserCount < 1 && enet_initialize() != 0)
    {
        return false;
    }
    mInitialized = true;
    ++sUserCount;
    return true;
}

bool SocketTransport::StartListening(uint16_t port)
{
    return mInitialized && CreateHost(true, port);
}

void SocketTransport::StopListening()
{
    if (mInitialized)
    {
        mListening = false;
    }
}

// Splits at the last colon: localhost:5000 gives a host of 9 characters and port 5000, while :5000
// and localhost: are refused. The cheap checks all come before the name lookup, which can block.
bool SocketTransport::ParseHostPort(const char* endpoint, ENetAddress& address)
{
    if (endpoint == nullptr || *endpoint == '\0')
    {
        return false;
    }
    const char* colon = std::strrchr(endpoint, ':');
    if (colon == nullptr || colon == endpoint || colon[1] == '\0')
    {
        return false;
    }
    const size_t hostLength = static_cast<size_t>(colon - endpoint);
    // A colon left in the host part (a:b:5000, a bracketed IPv6 literal) can name no IPv4 host: refused
    // here rather than after a name-server round trip that would hold up the frame.
    if (hostLength > kMaxHostLength || std::memchr(endpoint, ':', hostLength) != nullptr)
    {
        return false;
    }
    char host[kMaxHostLength + 1];
    std::memcpy(host, endpoint, hostLength);
    host[hostLength] = '\0';
    const long port = std::strtol(colon + 1, nullptr, 10);
    // Text without a leading number parses as 0 and falls out here too, as do numbers too large
    // for a port.
    if (port < 1 || port > 65535)
    {
        return false;
    }
    if (enet_address_set_host(&address, host) != 0)
    {
        return false;
    }
    address.port = static_cast<enet_uint16>(port);
    return true;
}

uint64_t SocketTransport::Connect(const char* endpoint)
{
    if (!mInitialized)
    {
        return 0;
    }
    ENetAddress address{};
    if (!ParseHostPort(endpoint, address))
    {
        return 0;
    }
    // The first outgoing connection opens a client host if there is none; a host that already
    // exists is used as it is.
    if (mHost == nullptr && !CreateHost(false, 0))
    {
        return 0;
    }
    // Returns before the handshake is done, which proceeds while the host is serviced. Null means
    // that no peer slot is free.
    ENetPeer* peer = enet_host_connect(mHost, &address, kChannels, 0);
    if (peer == nullptr)
    {
        return 0;
    }
    const uint64_t connection = AsConnection(peer);
    // Tracked at once so that a failed attempt is also reported: ENet signals it as a disconnect,
    // and ServiceHost passes on only those of tracked peers.
    TrackConnection(connection);
    return connection;
}

void SocketTransport::Disconnect(uint64_t connection)
{
    // Only a tracked identifier is ever turned back into a peer: anything else is a stranger's number.
    if (mInitialized && connection != 0 && IsTracked(connection))
    {
        // An established connection stays tracked until ServiceHost meets its disconnect event.
        enet_peer_disconnect(AsPeer(connection), 0);
    }
}

bool SocketTransport::Send(uint64_t connection, const void* bytes, size_t count, DeliveryMethod delivery)
{
    if (!mInitialized || connection == 0 || bytes == nullptr || count == 0 || !IsTracked(connection))
    {
        return false;
    }
    ENetPacket* packet = MakePacket(bytes, count, delivery);
    if (packet == nullptr)
    {
        return false;
    }
    // ENet takes the packet over only on success, so after a refusal, such as for a peer still
    // connecting, it must be destroyed here.
    if (enet_peer_send(AsPeer(connection), ChannelOf(delivery), packet) != 0)
    {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

// One packet is shared by all receivers. An exceptedConnection of 0 leaves nobody out, since no
// tracked identifier is 0.
void SocketTransport::Broadcast(const void* bytes, size_t count, DeliveryMethod delivery, uint64_t exceptedConnection)
{
    if (!mInitialized || bytes == nullptr || count == 0 || mTracked.empty())
    {
        return;
    }
    ENetPacket* packet = MakePacket(bytes, count, delivery);
    if (packet == nullptr)
    {
        return;
    }
    for (uint64_t connection : mTracked)
    {
        if (connection != exceptedConnection)
        {
            enet_peer_send(AsPeer(connection), ChannelOf(delivery), packet);
        }
    }
    // Each successful send raises the reference count. At zero no peer took the packet, so ENet
    // will not free it.
    if (packet->referenceCount == 0)
    {
        enet_packet_destroy(packet);
    }
}

Transport::Event SocketTransport::Poll()
{
    Event result;
    if (!mInitialized || mHost == nullptr)
    {
        return result;
    }
    // The host is serviced only once the queue is empty, so events keep their order. A default
    // event means there is nothing to report.
    if (mEvents.empty())
    {
        ServiceHost();
    }
    if (mEvents.empty())
    {
        return result;
    }
    result = std::move(mEvents.front());
    mEvents.pop_front();
    return result;
}

void SocketTransport::ServiceHost()
{
    ENetEvent event;
    int status = 0;
    for (int taken = 0; taken < kMaxEventsPerService; ++taken)
    {
        // A timeout of 0 makes this return without waiting: above 0 for an event, 0 for none,
        // below 0 for a failure.
        status = enet_host_service(mHost, &event, 0);
        if (status <= 0)
        {
            break;
        }
        const uint64_t connection = AsConnection(event.peer);
        switch (event.type)
        {
        case ENET_EVENT_TYPE_CONNECT:
        {
            // Incoming peers are first tracked here; those from Connect are already listed and are
            // not added twice.
            TrackConnection(connection);
            Event connected;
            connected.type = Connected;
            connected.connection = connection;
            mEvents.push_back(std::move(connected));
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT:
            if (IsTracked(connection))
            {
                // ENet reuses its peer slots, so the same identifier may later stand for another
                // connection and has to leave the list now.
                UntrackConnection(connection);
                Event disconnected;
                disconnected.type = Disconnected;
                disconnected.connection = connection;
                mEvents.push_back(std::move(disconnected));
            }
            break;
        case ENET_EVENT_TYPE_RECEIVE:
        {
            Event data;
            data.type = Data;
            data.connection = connection;
            data.delivery = event.channelID != 0 ? Unreliable : Reliable;
            if (event.packet != nullptr)
            {
                if (event.packet->dataLength > 0)
                {
                    data.data.assign(event.packet->data, event.packet->data + event.packet->dataLength);
                }
                // A received packet belongs to the receiver. Its bytes have been copied, and it is
                // freed even when empty.
                enet_packet_destroy(event.packet);
            }
            mEvents.push_back(std::move(data));
            break;
        }
        default:
            break;
        }
    }
    // The failure is queued behind the events taken before it, so those are still delivered first.
    if (status < 0)
    {
        Event error;
        error.type = Error;
        mEvents.push_back(std::move(error));
    }
}

bool SocketTransport::CreateHost(bool listen, uint16_t port)
{
    if (!mInitialized)
    {
        return false;
    }
    if (mHost != nullptr)
    {
        // Any open host will do for connecting. One that already listens is kept on its present
        // port, whatever port is asked for.
        if (!listen || mListening)
        {
            return true;
        }
        // A client host cannot be bound afterwards: its connections go without events.
        DropHost();
    }
    if (!listen)
    {
        mHost = enet_host_create(nullptr, kMaxPeers, kChannels, 0, 0);
        mListening = false;
        return mHost != nullptr;
    }
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    mHost = enet_host_create(&address, kMaxPeers, kChannels, 0, 0);
    mListening = mHost != nullptr;
    return mListening;
}

// Peers live inside the host, so they are told of the disconnect and the list is cleared before
// the host is destroyed; no identifier may outlive it. The immediate disconnect produces no event.
void SocketTransport::DropHost()
{
    if (mHost == nullptr)
    {
        return;
    }
    for (uint64_t connection : mTracked)
    {
        enet_peer_disconnect_now(AsPeer(connection), 0);
    }
    mTracked.clear();
    enet_host_destroy(mHost);
    mHost = nullptr;
}

bool SocketTransport::IsTracked(uint64_t connection) const
{
    return std::find(mTracked.begin(), mTracked.end(), connection) != mTracked.end();
}

uint16_t SocketTransport::GetHostPort() const
{
    if (mHost == nullptr)
    {
        return 0;
    }
    ENetAddress bound{};
    // Asks the socket rather than remembering the requested port, because listening on port 0 lets
    // the system choose one.
    if (enet_socket_get_address(mHost->socket, &bound) != 0)
    {
        return 0;
    }
    return bound.port;
}

void SocketTransport::TrackConnection(uint64_t connection)
{
    if (!IsTracked(connection))
    {
        mTracked.push_back(connection);
    }
}

void SocketTransport::UntrackConnection(uint64_t connection)
{
    const auto found = std::find(mTracked.begin(), mTracked.end(), connection);
    if (found != mTracked.end())
    {
        mTracked.erase(found);
    }
}

Handle<Transport> CreateSocketTransport(int pool)
{
    return Handle<Transport>(ObjectTracker::CreateObject<SocketTransport>(pool));
}

void InstallSocketTransport()
{
    SetSocketTransportFactory(&CreateSocketTransport);
}
} // namespace Tvr
