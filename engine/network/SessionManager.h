#pragma once

#include "engine/core/Object.h"
#include "engine/network/NetworkBuffer.h"
#include "engine/network/Transport.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace Tvr
{
// One multiplayer session of one engine instance: a star whose hub is the host (peer 1). Clients get
// the numbers 2, 3, ... in order of connection, never reused within a session; a player's slot is its
// number minus 1. The transport is not owned: the engine instance keeps it alive and hands in null
// before it lets go of it. Everything that arrives is validated and dropped silently when wrong.
class SessionManager : public Object
{
public:
    enum Role : uint32_t
    {
        RoleNone = 0,
        RoleHost = 1,
        RoleClient = 2,
    };

    enum EventType : uint32_t
    {
        None = 0,
        SessionStarted = 1,
        SessionEnded = 2,
        JoinRejected = 3,
        PlayerJoined = 4,
        PlayerLeft = 5,
        DataReceived = 6,
        InviteReceived = 7,
    };

    enum MessageType : uint8_t
    {
        Hello = 0,
        Welcome = 1,
        Reject = 2,
        PeerJoined = 3,
        PeerLeft = 4,
        UserData = 5,
        SystemData = 6,
    };

    enum RejectReason : uint8_t
    {
        Unreadable = 0,
        Refused = 1,
    };

    static constexpr uint32_t kProtocolVersion = 1;
    static constexpr uint32_t kHostPeerID = 1;

    struct Event
    {
        uint32_t type = None;
        uint32_t peer = 0;
        std::vector<uint8_t> payload;
        Transport::DeliveryMethod delivery = Transport::Reliable;
        uint32_t rejectReason = 0;
    };

    // How an engine system receives the data of its channel. The bytes live only during the call; the
    // sender is the player that produced the data, also when the host relayed it.
    class SystemChannelHandler
    {
    public:
        virtual ~SystemChannelHandler() = default;
        virtual void OnSystemMessage(uint32_t sender, const uint8_t* bytes, size_t count,
                                     Transport::DeliveryMethod delivery) = 0;
    };

    struct PeerRecord
    {
        uint32_t peerID = 0;
        uint64_t connection = 0;
        bool welcomed = false;
    };

    // Leaves the session when in one. Also runs when the last reference goes, so a second call finds
    // the session already left and does nothing.
    void Shutdown() override;

    // Ignored while hosting or joined: the transport cannot change under a running session.
    void SetTransport(Transport* transport);
    Transport* GetTransport() const { return mTransport; }

    bool Host(uint16_t port);
    bool Join(const char* endpoint);
    void Leave();
    // Back to idle without telling the transport anything.
    void EndSession();

    uint32_t GetRole() const { return mRole; }
    uint32_t GetLocalPeerID() const { return mLocalPeerID; }
    // A joining client is not in the session until welcomed.
    bool IsInSession() const { return mRole != RoleNone && mLocalPeerID != 0; }
    const std::vector<uint32_t>& GetRemotePeers() const { return mRemotePeers; }
    int32_t GetLocalSlot() const;
    // The number is not looked up: any peer number gives its slot.
    int32_t GetSlotForPeer(uint32_t peer) const;
    // 0 for a slot without a player.
    uint32_t GetPeerForSlot(int32_t slot) const;

    // The per-frame poll of the transport.
    void Update();
    void ProcessTransportEvent(const Transport::Event& event);
    Event PollEvent();

    void PostInviteEvent(const char* endpoint);
    const char* GetPendingInviteEndpoint() const { return mPendingInviteEndpoint.c_str(); }
    void ClearPendingInvite() { mPendingInviteEndpoint.clear(); }

    bool Send(uint32_t peer, const void* bytes, size_t count, Transport::DeliveryMethod delivery);
    void Broadcast(const void* bytes, size_t count, Transport::DeliveryMethod delivery, uint32_t exceptedPeer);

    void RegisterSystemChannel(uint8_t channel, SystemChannelHandler* handler);
    void UnregisterSystemChannel(uint8_t channel);
    bool SendOnChannel(uint32_t peer, uint8_t channel, const void* bytes, size_t count,
                       Transport::DeliveryMethod delivery);
    void BroadcastOnChannel(uint8_t channel, const void* bytes, size_t count, Transport::DeliveryMethod delivery,
                            uint32_t exceptedPeer);
    // A client sends the batch to the host, the host to everybody; the batch is emptied in every case.
    void DispatchSystemBatch(uint8_t channel, NetworkBuffer& batch, Transport::DeliveryMethod delivery);

    const std::vector<PeerRecord>& GetPeers() const { return mPeers; }

private:
    struct SystemChannelRegistration
    {
        uint8_t channel = 0;
        SystemChannelHandler* handler = nullptr;
    };

    void Reset();
    void HandleConnected(uint64_t connection);
    void HandleDisconnected(uint64_t connection);
    void HandleData(uint64_t connection, const std::vector<uint8_t>& data, Transport::DeliveryMethod delivery);
    void HostHandleHello(uint64_t connection);
    void ClientHandleWelcome();
    void ClientHandleReject();
    void ClientHandlePeerJoined();
    void ClientHandlePeerLeft();
    // User data, or with onChannel a system message: delivered here, relayed by a host, or both.
    void HandleDataMessage(uint64_t connection, Transport::DeliveryMethod delivery, bool onChannel);
    void HostSendReject(uint64_t connection, uint8_t reason);
    // Channel 0 is user data; any other a system channel.
    bool SendData(uint32_t peer, uint8_t channel, const void* bytes, size_t count, Transport::DeliveryMethod delivery);
    void BroadcastData(uint8_t channel, const void* bytes, size_t count, Transport::DeliveryMethod delivery,
                       uint32_t exceptedPeer);
    void RelayData(uint32_t target, uint32_t sender, uint8_t channel, const uint8_t* data, uint32_t length,
                   Transport::DeliveryMethod delivery);
    void EmitDataEvent(uint32_t sender, const uint8_t* data, uint32_t length, Transport::DeliveryMethod delivery);
    // The welcomed record of the connection whose number is the claimed sender, or null.
    PeerRecord* FindSendingPeer(uint64_t connection, uint32_t sender);
    PeerRecord* FindPeerByID(uint32_t peer);
    PeerRecord* FindPeerByConnection(uint64_t connection);
    SystemChannelHandler* FindSystemChannelHandler(uint8_t channel) const;
    void EmitEvent(uint32_t type, uint32_t peer);
    void SendOnConnection(uint64_t connection, Transport::DeliveryMethod delivery);
    // The send buffer set to one message: user data for channel 0, else a system message on the channel.
    void WriteDataMessage(uint32_t target, uint32_t sender, uint8_t channel, const void* bytes, uint32_t length);
    void SendReliableToWelcomed(uint64_t exceptedConnection);

    Transport* mTransport = nullptr;
    uint32_t mRole = RoleNone;
    uint32_t mLocalPeerID = 0;
    // The host is peer 1, so the first incoming connection gets 2.
    uint32_t mNextPeerID = 2;
    std::vector<PeerRecord> mPeers;
    uint64_t mHostConnection = 0;
    std::vector<uint32_t> mRemotePeers;
    std::deque<Event> mEvents;
    std::vector<SystemChannelRegistration> mSystemChannels;
    NetworkBuffer mSendBuffer;
    NetworkBuffer mReceiveBuffer;
    std::string mPendingInviteEndpoint;
};
} // namespace Tvr
