/*
 * Keeps the peer-to-peer service as in-memory tables of poll groups, listen sockets and
 * connections. Local calls and the Remote calls work on the same connection records, so a test
 * moves a connection on by playing the other side. Notify queues the state changes, and
 * RunCallbacks hands them to the status callback. Messages sent locally are only recorded, while
 * those from a remote peer wait in the incoming queue until their poll group fetches them. The API
 * must be started before groups, listen sockets or outgoing connections can be created.
 */
#include "engine/game/SteamNetworkingStandIn.h"

#include <algorithm>

namespace Tvr
{
SteamNetworkingStandIn& SteamNetworkingStandIn::Get()
{
    static SteamNetworkingStandIn sService;
    return sService;
}

// Assigning a fresh object keeps its address, so references from Get stay valid. Callback
// registrations, the status callback and the started flag go too, and handles count from 1 again.
void SteamNetworkingStandIn::Reset()
{
    *this = SteamNetworkingStandIn();
}

uint32_t SteamNetworkingStandIn::CreatePollGroup()
{
    if (!mApiStarted)
    {
        return 0;
    }
    // Groups, listen sockets and connections share this counter, which starts at 1 and leaves 0 to
    // mean failure or none.
    const uint32_t group = mNextHandle++;
    mPollGroups[group] = true;
    return group;
}

bool SteamNetworkingStandIn::DestroyPollGroup(uint32_t group)
{
    return mPollGroups.erase(group) != 0;
}

uint32_t SteamNetworkingStandIn::CreateListenSocketP2P(int32_t virtualPort)
{
    if (!mApiStarted)
    {
        return 0;
    }
    // One listen socket per virtual port: a second request for a port in use gets 0 until the
    // first socket is closed.
    for (const auto& [socket, port] : mListenSockets)
    {
        if (port == virtualPort)
        {
            return 0;
        }
    }
    const uint32_t socket = mNextHandle++;
    mListenSockets[socket] = virtualPort;
    return socket;
}

bool SteamNetworkingStandIn::CloseListenSocket(uint32_t socket)
{
    return mListenSockets.erase(socket) != 0;
}

uint32_t SteamNetworkingStandIn::ConnectP2P(uint64_t identity, int32_t virtualPort)
{
    if (!mApiStarted || identity == 0)
    {
        return 0;
    }
    const uint32_t connection = mNextHandle++;
    Connection record;
    record.identity = identity;
    record.state = StateConnecting;
    // Stored before Notify, which looks the record up for the remote identity. listenSocket stays
    // 0, which marks the connection as outgoing and makes AcceptConnection refuse it.
    mConnections[connection] = record;
    mOutgoing.push_back({connection, identity, virtualPort});
    Notify(connection, StateNone, StateConnecting);
    return connection;
}

int32_t SteamNetworkingStandIn::AcceptConnection(uint32_t connection)
{
    auto found = mConnections.find(connection);
    // Only an incoming connection that is still connecting can be accepted, so a second accept
    // fails and queues no notification.
    if (found == mConnections.end() || found->second.state != StateConnecting || found->second.listenSocket == 0)
    {
        return kResultFail;
    }
    found->second.state = StateConnected;
    Notify(connection, StateConnecting, StateConnected);
    return kResultOK;
}

bool SteamNetworkingStandIn::SetConnectionPollGroup(uint32_t connection, uint32_t group)
{
    auto found = mConnections.find(connection);
    if (found == mConnections.end() || mPollGroups.count(group) == 0)
    {
        return false;
    }
    found->second.pollGroup = group;
    return true;
}

bool SteamNetworkingStandIn::CloseConnection(uint32_t connection, int32_t, const char*, bool)
{
    // Closing locally tells this side nothing more; the messages not yet received go with it.
    if (mConnections.erase(connection) == 0)
    {
        return false;
    }
    mIncoming.erase(std::remove_if(mIncoming.begin(), mIncoming.end(),
                                   [connection](const Message& message) { return message.connection == connection; }),
                    mIncoming.end());
    return true;
}

int32_t SteamNetworkingStandIn::SendMessageToConnection(uint32_t connection, const void* data, uint32_t size,
                                                        int32_t flags)
{
    auto found = mConnections.find(connection);
    if (found == mConnections.end() || found->second.state != StateConnected)
    {
        return kResultFail;
    }
    Message message;
    message.connection = connection;
    const auto* bytes = static_cast<const uint8_t*>(data);
    message.data.assign(bytes, bytes + size);
    message.flags = flags;
    mSent.push_back(std::move(message));
    return kResultOK;
}

int32_t SteamNetworkingStandIn::ReceiveMessagesOnPollGroup(uint32_t group, std::vector<Message>& out, int32_t max)
{
    out.clear();
    // Takes matches out oldest first and leaves the rest in order. With A1, B1, A2 queued and a
    // max of 1, A's group gets A1, and B1, A2 remain. A max of 0 or less takes nothing.
    for (auto message = mIncoming.begin(); message != mIncoming.end() && static_cast<int32_t>(out.size()) < max;)
    {
        auto connection = mConnections.find(message->connection);
        // Connections without a group hold 0, so asking for group 0 must match nothing or it would
        // collect their messages.
        if (connection != mConnections.end() && connection->second.pollGroup == group && group != 0)
        {
            out.push_back(std::move(*message));
            message = mIncoming.erase(message);
        }
        else
        {
            ++message;
        }
    }
    return static_cast<int32_t>(out.size());
}

void SteamNetworkingStandIn::RunCallbacks()
{
    // Taken out first: a callback may close connections and queue new notifications for the next run.
    std::deque<StatusChanged> due;
    due.swap(mNotifications);
    for (const StatusChanged& notification : due)
    {
        // With no callback set the notifications are dropped, as they have already left the queue.
        if (mStatusCallback != nullptr)
        {
            mStatusCallback(&notification);
        }
    }
}

void SteamNetworkingStandIn::Notify(uint32_t connection, int32_t oldState, int32_t newState)
{
    StatusChanged notification;
    notification.connection = connection;
    const auto found = mConnections.find(connection);
    if (found != mConnections.end())
    {
        // Copied when queued, so the callback still gets the socket and identity if the connection
        // is closed before the run.
        notification.listenSocket = found->second.listenSocket;
        notification.remoteIdentity = found->second.identity;
    }
    notification.oldState = oldState;
    notification.newState = newState;
    mNotifications.push_back(notification);
}

uint32_t SteamNetworkingStandIn::RemoteConnect(uint64_t identity, int32_t virtualPort)
{
    for (const auto& [socket, port] : mListenSockets)
    {
        if (port == virtualPort)
        {
            const uint32_t connection = mNextHandle++;
            Connection record;
            // A nonzero socket here is what lets AcceptConnection take the connection.
            record.listenSocket = socket;
            record.identity = identity;
            record.state = StateConnecting;
            mConnections[connection] = record;
            Notify(connection, StateNone, StateConnecting);
            return connection;
        }
    }
    return 0;
}

void SteamNetworkingStandIn::RemoteAccept(uint32_t connection)
{
    auto found = mConnections.find(connection);
    if (found != mConnections.end() && found->second.state == StateConnecting)
    {
        found->second.state = StateConnected;
        Notify(connection, StateConnecting, StateConnected);
    }
}

void SteamNetworkingStandIn::RemoteSend(uint32_t connection, const void* data, uint32_t size, bool reliable)
{
    if (mConnections.count(connection) == 0)
    {
        return;
    }
    Message message;
    message.connection = connection;
    const auto* bytes = static_cast<const uint8_t*>(data);
    message.data.assign(bytes, bytes + size);
    message.flags = reliable ? kSendReliable : 0;
    mIncoming.push_back(std::move(message));
}

void SteamNetworkingStandIn::RemoteClose(uint32_t connection)
{
    auto found = mConnections.find(connection);
    if (found != mConnections.end())
    {
        const int32_t old = found->second.state;
        // The record stays, so waiting messages can still be fetched until CloseConnection removes
        // both. Sending fails from here on, because the state is no longer connected.
        found->second.state = StateClosedByPeer;
        Notify(connection, old, StateClosedByPeer);
    }
}

int32_t SteamNetworkingStandIn::GetConnectionState(uint32_t connection) const
{
    const auto found = mConnections.find(connection);
    // A connection closed locally reads like an unknown handle, while one closed by the peer keeps
    // its own state until it is closed here too.
    return found != mConnections.end() ? found->second.state : StateNone;
}
} // namespace Tvr
