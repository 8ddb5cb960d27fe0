/*
 * Runs one network session as either host or client on top of a polled transport. Hosting or
 * joining sets the role; Update then drains the transport, and each arrival is passed by type, and
 * for messages by role, to a handler that changes the peer lists and queues events for PollEvent.
 * The host keeps one record per connection, admits a peer when its hello is accepted, and relays
 * data between clients, which know only their connection to the host. Outgoing messages are built
 * in one shared send buffer and sent at once, so a message must be written completely before it is
 * sent and before the next one is started.
 */
#include "engine/network/SessionManager.h"

#include <algorithm>

namespace Tvr
{
void SessionManager::Shutdown()
{
    if (mRole != RoleNone)
    {
        Leave();
    }
}

// Null is accepted too: Host and Join then fail and Update does nothing until a transport is set
// again.
void SessionManager::SetTransport(Transport* transport)
{
    if (mRole == RoleNone)
    {
        mTransport = transport;
    }
}

// A host needs no welcome: it takes number 1 here, so it is in the session and SessionStarted is
// queued before the call returns. On failure nothing has changed and the call can be repeated.
bool SessionManager::Host(uint16_t port)
{
    if (mTransport == nullptr || mRole != RoleNone)
    {
        return false;
    }
    if (!mTransport->StartListening(port))
    {
        return false;
    }
    mRole = RoleHost;
    mLocalPeerID = kHostPeerID;
    mNextPeerID = 2;
    EmitEvent(SessionStarted, kHostPeerID);
    return true;
}

// True means only that connecting has begun. The role is set but the local number stays 0, so
// sending is refused until the chain is complete: the transport reports the connection,
// HandleConnected sends the hello, and the host's welcome brings the number.
bool SessionManager::Join(const char* endpoint)
{
    if (mTransport == nullptr || mRole != RoleNone)
    {
        return false;
    }
    const uint64_t connection = mTransport->Connect(endpoint);
    // Connection 0 stands for failure here, which lets mHostConnection use 0 for having no host.
    if (connection == 0)
    {
        return false;
    }
    mRole = RoleClient;
    mHostConnection = connection;
    return true;
}

void SessionManager::Leave()
{
    // Kept because Reset clears the role, and the check for SessionEnded below still needs it.
    const uint32_t role = mRole;
    if (mTransport != nullptr)
    {
        if (role == RoleClient && mHostConnection != 0)
        {
            mTransport->Disconnect(mHostConnection);
        }
        else if (role == RoleHost)
        {
            // A copy: the transport may report the disconnections while we walk.
            const std::vector<PeerRecord> peers = mPeers;
            for (const PeerRecord& peer : peers)
            {
                mTransport->Disconnect(peer.connection);
            }
            mTransport->StopListening();
        }
    }
    // Once the role is gone, ProcessTransportEvent drops disconnections that the transport reports
    // later, so leaving does not queue a PlayerLeft for each peer.
    Reset();
    if (role != RoleNone)
    {
        // Also queued for a client that leaves before it was welcomed, so SessionEnded can come
        // without a SessionStarted before it.
        EmitEvent(SessionEnded, 0);
    }
}

void SessionManager::EndSession()
{
    const uint32_t role = mRole;
    Reset();
    if (role != RoleNone)
    {
        EmitEvent(SessionEnded, 0);
    }
}

// Clears what belongs to one session. Queued events, the transport, the registered channels and
// the pending invite stay, so a SessionEnded or earlier data can still be polled afterwards and
// systems need not register again for the next session.
void SessionManager::Reset()
{
    mPeers.clear();
    mRemotePeers.clear();
    mHostConnection = 0;
    mRole = RoleNone;
    mLocalPeerID = 0;
    mNextPeerID = 2;
}

// The host, peer 1, has slot 0 and peer 3 has slot 2. A client still waiting for its welcome gets
// -1.
int32_t SessionManager::GetLocalSlot() const
{
    if (mLocalPeerID == 0 || mRole == RoleNone)
    {
        return -1;
    }
    return static_cast<int32_t>(mLocalPeerID - 1);
}

int32_t SessionManager::GetSlotForPeer(uint32_t peer) const
{
    if (peer == 0 || mRole == RoleNone || mLocalPeerID == 0)
    {
        return -1;
    }
    return static_cast<int32_t>(peer - 1);
}

// Reverses GetSlotForPeer, but checks that the player is there: slot 2 means peer 3, which is
// returned only if it is the local peer or in mRemotePeers. On the host a connection without an
// accepted hello is not in that list and gives 0.
uint32_t SessionManager::GetPeerForSlot(int32_t slot) const
{
    if (slot < 0 || mRole == RoleNone || mLocalPeerID == 0)
    {
        return 0;
    }
    // The slot is not negative here, and adding after the cast keeps even the largest int32_t from
    // overflowing.
    const uint32_t peer = static_cast<uint32_t>(slot) + 1;
    if (peer == mLocalPeerID)
    {
        return peer;
    }
    return std::find(mRemotePeers.begin(), mRemotePeers.end(), peer) != mRemotePeers.end() ? peer : 0;
}

// Handles everything the transport has waiting, until Poll returns an event of type None. System
// channel handlers run inside this call, while session events are only queued for PollEvent.
void SessionManager::Update()
{
    if (mTransport == nullptr)
    {
        return;
    }
    for (;;)
    {
        // A handler may leave the session and with it hand the transport back.
        Transport* transport = mTransport;
        if (transport == nullptr)
        {
            return;
        }
        const Transport::Event event = transport->Poll();
        if (event.type == Transport::None)
        {
            return;
        }
        ProcessTransportEvent(event);
    }
}

void SessionManager::ProcessTransportEvent(const Transport::Event& event)
{
    // Drops what still arrives for a session that has already been left, such as the
    // disconnections caused by Leave.
    if (mRole == RoleNone)
    {
        return;
    }
    switch (event.type)
    {
    case Transport::Connected:
        HandleConnected(event.connection);
        break;
    case Transport::Disconnected:
        HandleDisconnected(event.connection);
        break;
    case Transport::Data:
        HandleData(event.connection, event.data, event.delivery);
        break;
    // An error ends the session for a host and a client alike, without a disconnect or a stop of
    // listening being sent to the transport.
    case Transport::Error:
        Reset();
        EmitEvent(SessionEnded, 0);
        break;
    default:
        break;
    }
}

// An empty queue gives a default event, whose type is None, so a caller can poll until it sees
// None. The event is moved out before the pop, which spares copying the payload.
SessionManager::Event SessionManager::PollEvent()
{
    if (mEvents.empty())
    {
        return Event();
    }
    Event event = std::move(mEvents.front());
    mEvents.pop_front();
    return event;
}

// Works without a session. The event does not carry the endpoint, which is read through
// GetPendingInviteEndpoint; a second invite replaces the first endpoint even if both events are
// still queued.
void SessionManager::PostInviteEvent(const char* endpoint)
{
    mPendingInviteEndpoint = endpoint != nullptr ? endpoint : "";
    EmitEvent(InviteReceived, 0);
}

bool SessionManager::Send(uint32_t peer, const void* bytes, size_t count, Transport::DeliveryMethod delivery)
{
    return SendData(peer, 0, bytes, count, delivery);
}

void SessionManager::Broadcast(const void* bytes, size_t count, Transport::DeliveryMethod delivery,
                               uint32_t exceptedPeer)
{
    BroadcastData(0, bytes, count, delivery, exceptedPeer);
}

// A client hands every message to the host, whatever the peer: when peer 2 sends to peer 3, the
// message names target 3 and sender 2 and the host passes it on. True therefore means handed to
// the transport, not received.
bool SessionManager::SendData(uint32_t peer, uint8_t channel, const void* bytes, size_t count,
                              Transport::DeliveryMethod delivery)
{
    // The length travels as 32 bits, so larger counts are refused before the cast would cut them:
    // 4294967296 would become 0.
    if (mRole == RoleNone || mLocalPeerID == 0 || peer == 0 || peer == mLocalPeerID || bytes == nullptr || count == 0 ||
        count > UINT32_MAX)
    {
        return false;
    }
    uint64_t connection = mHostConnection;
    if (mRole == RoleHost)
    {
        const PeerRecord* record = FindPeerByID(peer);
        // A peer without a welcome does not know its number yet and gets no data.
        if (record == nullptr || !record->welcomed)
        {
            return false;
        }
        connection = record->connection;
    }
    WriteDataMessage(peer, mLocalPeerID, channel, bytes, static_cast<uint32_t>(count));
    SendOnConnection(connection, delivery);
    return true;
}

void SessionManager::BroadcastData(uint8_t channel, const void* bytes, size_t count, Transport::DeliveryMethod delivery,
                                   uint32_t exceptedPeer)
{
    if (mRole == RoleNone || mLocalPeerID == 0 || bytes == nullptr || count == 0 || count > UINT32_MAX)
    {
        return;
    }
    // One message with target 0 is enough from a client; the host delivers it and relays it to the
    // other welcomed peers.
    if (mRole == RoleClient)
    {
        WriteDataMessage(0, mLocalPeerID, channel, bytes, static_cast<uint32_t>(count));
        SendOnConnection(mHostConnection, delivery);
        return;
    }
    const std::vector<PeerRecord> peers = mPeers;
    for (const PeerRecord& peer : peers)
    {
        // Recorded peers are numbered from 2, so an exceptedPeer of 0 leaves nobody out.
        if (peer.welcomed && peer.peerID != exceptedPeer)
        {
            // Written anew for each peer because the target is part of the message.
            WriteDataMessage(peer.peerID, mLocalPeerID, channel, bytes, static_cast<uint32_t>(count));
            SendOnConnection(peer.connection, delivery);
        }
    }
}

// A channel has one handler, and registering it again replaces the handler. The pointer is not
// owned, so the channel must be unregistered before its handler is destroyed.
void SessionManager::RegisterSystemChannel(uint8_t channel, SystemChannelHandler* handler)
{
    if (channel == 0 || handler == nullptr)
    {
        return;
    }
    for (SystemChannelRegistration& registration : mSystemChannels)
    {
        if (registration.channel == channel)
        {
            registration.handler = handler;
            return;
        }
    }
    mSystemChannels.push_back({channel, handler});
}

// An unknown channel is no error. A handler may unregister its own channel while it receives a
// message, since the lookup is over by then and the list is not being walked.
void SessionManager::UnregisterSystemChannel(uint8_t channel)
{
    mSystemChannels.erase(std::remove_if(mSystemChannels.begin(), mSystemChannels.end(),
                                         [channel](const SystemChannelRegistration& registration)
                                         { return registration.channel == channel; }),
                          mSystemChannels.end());
}

// Channel 0 is refused because SendData would send it as user data.
bool SessionManager::SendOnChannel(uint32_t peer, uint8_t channel, const void* bytes, size_t count,
                                   Transport::DeliveryMethod delivery)
{
    return channel != 0 && SendData(peer, channel, bytes, count, delivery);
}

void SessionManager::BroadcastOnChannel(uint8_t channel, const void* bytes, size_t count,
                                        Transport::DeliveryMethod delivery, uint32_t exceptedPeer)
{
    if (channel != 0)
    {
        BroadcastData(channel, bytes, count, delivery, exceptedPeer);
    }
}

void SessionManager::DispatchSystemBatch(uint8_t channel, NetworkBuffer& batch, Transport::DeliveryMethod delivery)
{
    if (mRole != RoleNone && mLocalPeerID != 0 && batch.Size() > 0)
    {
        // A client's batch reaches the host's handler alone; the other clients see nothing of it
        // unless the host's system sends it on.
        if (mRole == RoleClient)
        {
            SendOnChannel(kHostPeerID, channel, batch.Data(), batch.Size(), delivery);
        }
        else
        {
            BroadcastOnChannel(channel, batch.Data(), batch.Size(), delivery, 0);
        }
    }
    // A batch gathered outside a session is dropped here and does not leak into the next one.
    batch.Reset();
}

/* Receiving */

void SessionManager::HandleConnected(uint64_t connection)
{
    if (mRole == RoleClient)
    {
        // Only the connection that Join opened gets the hello.
        if (connection != 0 && connection == mHostConnection)
        {
            mSendBuffer.Reset();
            mSendBuffer.Write(static_cast<uint8_t>(Hello));
            mSendBuffer.Write(kProtocolVersion);
            SendOnConnection(connection, Transport::Reliable);
        }
        return;
    }
    // The record starts unwelcomed, which keeps the peer out of sends, broadcasts, relays and
    // mRemotePeers until HostHandleHello accepts it.
    if (mRole == RoleHost)
    {
        // The number is used up even when the hello never comes or is refused.
        mPeers.push_back({mNextPeerID++, connection, false});
    }
}

void SessionManager::HandleDisconnected(uint64_t connection)
{
    if (mRole == RoleClient)
    {
        if (connection == mHostConnection)
        {
            Reset();
            EmitEvent(SessionEnded, 0);
        }
        return;
    }
    if (mRole != RoleHost)
    {
        return;
    }
    auto found = std::find_if(mPeers.begin(), mPeers.end(),
                              [connection](const PeerRecord& peer) { return peer.connection == connection; });
    if (found == mPeers.end())
    {
        return;
    }
    // Copied because the erase invalidates the iterator, while the number is still needed for the
    // message and the event.
    const PeerRecord gone = *found;
    mPeers.erase(found);
    // A peer that was never welcomed was never announced, so nobody is told that it went.
    if (!gone.welcomed)
    {
        return;
    }
    mSendBuffer.Reset();
    mSendBuffer.Write(static_cast<uint8_t>(PeerLeft));
    mSendBuffer.Write(gone.peerID);
    SendReliableToWelcomed(0);
    mRemotePeers.clear();
    // Rebuilt from the remaining records. If 3 goes from 2, 3 and 4, the list becomes 2 and 4;
    // peer 4 keeps slot 3 and slot 2 stays empty.
    for (const PeerRecord& peer : mPeers)
    {
        if (peer.welcomed)
        {
            mRemotePeers.push_back(peer.peerID);
        }
    }
    EmitEvent(PlayerLeft, gone.peerID);
}

void SessionManager::HandleData(uint64_t connection, const std::vector<uint8_t>& data,
                                Transport::DeliveryMethod delivery)
{
    if (data.empty())
    {
        return;
    }
    // The message is read in place. Its first byte is the kind, and the handlers called below go
    // on reading from where this method stopped.
    mReceiveBuffer.AdoptReadOnly(data.data(), data.size());
    uint8_t kind = 0;
    if (!mReceiveBuffer.Read(kind))
    {
        return;
    }
    // Only the host's connection speaks to a client.
    const bool heard = mRole == RoleHost || (mRole == RoleClient && connection == mHostConnection);
    // Data messages are handled in both roles. The other kinds depend on the role: a host listens
    // only for Hello, and a client ignores Hello.
    if (heard && (kind == UserData || kind == SystemData))
    {
        HandleDataMessage(connection, delivery, kind == SystemData);
    }
    else if (heard && mRole == RoleHost)
    {
        if (kind == Hello)
        {
            HostHandleHello(connection);
        }
    }
    else if (heard)
    {
        switch (kind)
        {
        case Welcome:
            ClientHandleWelcome();
            break;
        case Reject:
            ClientHandleReject();
            break;
        case PeerJoined:
            ClientHandlePeerJoined();
            break;
        case PeerLeft:
            ClientHandlePeerLeft();
            break;
        default:
            break;
        }
    }
    // The adopted bytes are the caller's and go with it.
    mReceiveBuffer.AdoptReadOnly(nullptr, 0);
}

// Admits a peer in a fixed order: the newcomer gets its number and the list of players, the others
// hear of it, and only then is its record marked welcomed. Marking it earlier would put the
// newcomer into its own list and count.
void SessionManager::HostHandleHello(uint64_t connection)
{
    uint32_t version = 0;
    const bool read = mReceiveBuffer.Read(version);
    PeerRecord* record = FindPeerByConnection(connection);
    if (record == nullptr)
    {
        return;
    }
    // A second hello from a welcomed peer is refused just like a wrong version, and costs it the
    // connection.
    if (!read || record->welcomed || version != kProtocolVersion)
    {
        // Sent before the disconnect so that the client can learn the reason. The record stays
        // until HandleDisconnected removes it.
        HostSendReject(connection, read ? Refused : Unreadable);
        if (mTransport != nullptr)
        {
            mTransport->Disconnect(connection);
        }
        return;
    }
    const uint32_t newPeer = record->peerID;
    // Starts at 1 for the host, which has no record of its own. With 2 and 3 welcomed and 4
    // arriving, the count is 3 and the numbers written are 1, 2 and 3.
    uint32_t count = 1;
    for (const PeerRecord& peer : mPeers)
    {
        count += peer.welcomed ? 1 : 0;
    }
    mSendBuffer.Reset();
    mSendBuffer.Write(static_cast<uint8_t>(Welcome));
    mSendBuffer.Write(newPeer);
    mSendBuffer.Write(count);
    mSendBuffer.Write(kHostPeerID);
    for (const PeerRecord& peer : mPeers)
    {
        if (peer.welcomed)
        {
            mSendBuffer.Write(peer.peerID);
        }
    }
    SendOnConnection(connection, Transport::Reliable);

    mSendBuffer.Reset();
    mSendBuffer.Write(static_cast<uint8_t>(PeerJoined));
    mSendBuffer.Write(newPeer);
    SendReliableToWelcomed(connection);

    // Looked up again: nothing above changes the records, but keep no pointer across sends.
    if (PeerRecord* welcomed = FindPeerByConnection(connection); welcomed != nullptr)
    {
        welcomed->welcomed = true;
        mRemotePeers.push_back(newPeer);
        EmitEvent(PlayerJoined, newPeer);
    }
}

void SessionManager::ClientHandleWelcome()
{
    uint32_t number = 0;
    uint32_t count = 0;
    // A local number other than 0 means a welcome was already taken, so a second one is ignored.
    if (!mReceiveBuffer.Read(number) || !mReceiveBuffer.Read(count) || mLocalPeerID != 0 || number == 0)
    {
        return;
    }
    mLocalPeerID = number;
    mRemotePeers.clear();
    // The loop stops at the first number that cannot be read, so a count larger than the message
    // does no more work than the message has numbers.
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t peer = 0;
        if (!mReceiveBuffer.Read(peer))
        {
            // A welcome cut short leaves the number but starts no session events.
            return;
        }
        if (peer != number)
        {
            mRemotePeers.push_back(peer);
        }
    }
    // SessionStarted comes before the players. A client welcomed as 4 with the list 1, 2, 3 queues
    // SessionStarted for 4, then PlayerJoined for 1, 2 and 3, the host included.
    EmitEvent(SessionStarted, number);
    for (uint32_t peer : mRemotePeers)
    {
        EmitEvent(PlayerJoined, peer);
    }
}

// Only reports the reason. The role stays until the disconnection arrives, and HandleDisconnected
// then ends the session.
void SessionManager::ClientHandleReject()
{
    uint8_t reason = 0;
    if (!mReceiveBuffer.Read(reason))
    {
        return;
    }
    Event event;
    event.type = JoinRejected;
    event.rejectReason = reason;
    mEvents.push_back(std::move(event));
}

void SessionManager::ClientHandlePeerJoined()
{
    uint32_t peer = 0;
    if (!mReceiveBuffer.Read(peer) || peer == mLocalPeerID)
    {
        return;
    }
    mRemotePeers.push_back(peer);
    EmitEvent(PlayerJoined, peer);
}

void SessionManager::ClientHandlePeerLeft()
{
    uint32_t peer = 0;
    if (!mReceiveBuffer.Read(peer))
    {
        return;
    }
    auto found = std::find(mRemotePeers.begin(), mRemotePeers.end(), peer);
    if (found != mRemotePeers.end())
    {
        // Slots come from the number and not from the position in this list, so erasing moves
        // nobody to another slot.
        mRemotePeers.erase(found);
    }
    EmitEvent(PlayerLeft, peer);
}

// Ties the claimed sender to the connection: a message naming sender 3 that arrives on peer 2's
// connection gives null, and HandleDataMessage drops it.
SessionManager::PeerRecord* SessionManager::FindSendingPeer(uint64_t connection, uint32_t sender)
{
    PeerRecord* record = FindPeerByConnection(connection);
    if (record == nullptr || !record->welcomed || record->peerID != sender)
    {
        return nullptr;
    }
    return record;
}

void SessionManager::HandleDataMessage(uint64_t connection, Transport::DeliveryMethod delivery, bool onChannel)
{
    uint32_t target = 0;
    uint32_t sender = 0;
    uint8_t channel = 0;
    uint32_t length = 0;
    // The fields must be read in the order WriteDataMessage writes them. Channel 0 is refused in a
    // system message because deliver below would take it for user data.
    if (!mReceiveBuffer.Read(target) || !mReceiveBuffer.Read(sender) ||
        (onChannel && (!mReceiveBuffer.Read(channel) || channel == 0)) || !mReceiveBuffer.Read(length))
    {
        return;
    }
    const uint8_t* data = mReceiveBuffer.PeekBytes(length);
    // Null with a length above 0 means the message holds fewer bytes than it claims. A length of 0
    // is allowed and gives a user data event without payload, but it is neither relayed nor given
    // to a channel handler.
    if (data == nullptr && length > 0)
    {
        return;
    }
    // User data becomes an event; a system message goes to its channel's handler.
    auto deliver = [&]()
    {
        if (channel == 0)
        {
            EmitDataEvent(sender, data, length, delivery);
        }
        else if (SystemChannelHandler* handler = FindSystemChannelHandler(channel); handler != nullptr && length > 0)
        {
            handler->OnSystemMessage(sender, data, length, delivery);
        }
    };
    // A client takes the sender as written, because the host has already compared it with the
    // connection.
    if (mRole == RoleClient)
    {
        deliver();
        return;
    }
    if (FindSendingPeer(connection, sender) == nullptr)
    {
        return;
    }
    // Target 1 stays here, target 0 is delivered here and relayed, and any other target is only
    // relayed. A broadcast from 2 with 3 and 4 present is delivered on the host, then sent to 3
    // and 4, still with 2 as the sender.
    if (target == kHostPeerID)
    {
        deliver();
    }
    else if (target == 0)
    {
        // Taken before the message is delivered: a channel's handler may send, and so change the records.
        const std::vector<PeerRecord> peers = mPeers;
        deliver();
        // RelayData looks each target up again, so a peer that went while the handler ran is
        // skipped, and nothing is sent if the handler left the session.
        for (const PeerRecord& peer : peers)
        {
            if (peer.welcomed && peer.connection != connection)
            {
                RelayData(peer.peerID, sender, channel, data, length, delivery);
            }
        }
    }
    else
    {
        RelayData(target, sender, channel, data, length, delivery);
    }
}

void SessionManager::HostSendReject(uint64_t connection, uint8_t reason)
{
    mSendBuffer.Reset();
    mSendBuffer.Write(static_cast<uint8_t>(Reject));
    mSendBuffer.Write(reason);
    SendOnConnection(connection, Transport::Reliable);
}

// Writes the message again with the receiver as target, and keeps the original sender and the
// delivery method it arrived with.
void SessionManager::RelayData(uint32_t target, uint32_t sender, uint8_t channel, const uint8_t* data, uint32_t length,
                               Transport::DeliveryMethod delivery)
{
    const PeerRecord* record = FindPeerByID(target);
    if (record == nullptr || !record->welcomed || length == 0)
    {
        return;
    }
    const uint64_t connection = record->connection;
    WriteDataMessage(target, sender, channel, data, length);
    SendOnConnection(connection, delivery);
}

void SessionManager::EmitDataEvent(uint32_t sender, const uint8_t* data, uint32_t length,
                                   Transport::DeliveryMethod delivery)
{
    Event event;
    event.type = DataReceived;
    event.peer = sender;
    if (data != nullptr && length > 0)
    {
        // Copied because the event is polled later, when the received bytes may be gone. Channel
        // handlers get the bytes in place instead.
        event.payload.assign(data, data + length);
    }
    event.delivery = delivery;
    mEvents.push_back(std::move(event));
}

// The pointer leads into mPeers and holds only until a record is added or erased.
SessionManager::PeerRecord* SessionManager::FindPeerByID(uint32_t peer)
{
    for (PeerRecord& record : mPeers)
    {
        if (record.peerID == peer)
        {
            return &record;
        }
    }
    return nullptr;
}

SessionManager::PeerRecord* SessionManager::FindPeerByConnection(uint64_t connection)
{
    for (PeerRecord& record : mPeers)
    {
        if (record.connection == connection)
        {
            return &record;
        }
    }
    return nullptr;
}

// Without a handler the message is dropped on this machine only; a host still relays it to the
// other peers.
SessionManager::SystemChannelHandler* SessionManager::FindSystemChannelHandler(uint8_t channel) const
{
    for (const SystemChannelRegistration& registration : mSystemChannels)
    {
        if (registration.channel == channel)
        {
            return registration.handler;
        }
    }
    return nullptr;
}

// Only queues and calls nobody back, so the handlers can use it without the session changing under
// them.
void SessionManager::EmitEvent(uint32_t type, uint32_t peer)
{
    Event event;
    event.type = type;
    event.peer = peer;
    mEvents.push_back(std::move(event));
}

// Leaves the send buffer as it is, which lets SendReliableToWelcomed send one message to several
// connections.
void SessionManager::SendOnConnection(uint64_t connection, Transport::DeliveryMethod delivery)
{
    if (mTransport != nullptr && mSendBuffer.Size() > 0)
    {
        mTransport->Send(connection, mSendBuffer.Data(), mSendBuffer.Size(), delivery);
    }
}

// The order is kind, target, sender, channel for system messages only, length, bytes. Ten bytes of
// user data broadcast by client 2 become 5, 0, 2, 10 and the bytes. HandleDataMessage must be
// changed together with this.
void SessionManager::WriteDataMessage(uint32_t target, uint32_t sender, uint8_t channel, const void* bytes,
                                      uint32_t length)
{
    mSendBuffer.Reset();
    mSendBuffer.Write(static_cast<uint8_t>(channel == 0 ? UserData : SystemData));
    mSendBuffer.Write(target);
    mSendBuffer.Write(sender);
    if (channel != 0)
    {
        mSendBuffer.Write(channel);
    }
    mSendBuffer.Write(length);
    mSendBuffer.WriteBytes(bytes, length);
}

// The caller fills the send buffer first; every receiver gets the same bytes, so this suits
// messages that carry no target.
void SessionManager::SendReliableToWelcomed(uint64_t exceptedConnection)
{
    for (const PeerRecord& peer : mPeers)
    {
        if (peer.welcomed && peer.connection != exceptedConnection)
        {
            SendOnConnection(peer.connection, Transport::Reliable);
        }
    }
}
} // namespace Tvr
