#pragma once
// The peer-to-peer networking sockets of the store service, and the callback registrations of its API.
// There is no store client on this system: this process-wide stand-in answers the calls the store
// transport and platform make, with the same handles, states and flags, and lets a test play the remote
// peers. Status notifications are queued and delivered only
// when the callbacks are run (the platform's Update), as the service delivers them.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace Tvr
{
class SteamNetworkingStandIn
{
public:
    enum State : int32_t
    {
        StateNone = 0,
        StateConnecting = 1,
        StateConnected = 3,
        StateClosedByPeer = 4,
        StateProblemDetectedLocally = 5,
    };
    static constexpr int32_t kSendReliable = 8;
    static constexpr int32_t kResultOK = 1;
    static constexpr int32_t kResultFail = 2;

    struct StatusChanged
    {
        uint32_t connection = 0;
        uint32_t listenSocket = 0;
        uint64_t remoteIdentity = 0;
        int32_t oldState = StateNone;
        int32_t newState = StateNone;
    };
    using StatusCallback = void (*)(const StatusChanged* notification);

    struct Message
    {
        uint32_t connection = 0;
        std::vector<uint8_t> data;
        int32_t flags = 0;
    };

    static SteamNetworkingStandIn& Get();

    // Whether the service's API runs; the interfaces answer only then. The platform's Connect starts it.
    void SetApiStarted(bool started) { mApiStarted = started; }
    bool IsApiStarted() const { return mApiStarted; }
    uint64_t GetLocalIdentity() const { return mLocalIdentity; }

    /* The calls of the networking interfaces */
    void SetGlobalStatusCallback(StatusCallback callback) { mStatusCallback = callback; }
    uint32_t CreatePollGroup();
    bool DestroyPollGroup(uint32_t group);
    uint32_t CreateListenSocketP2P(int32_t virtualPort);
    bool CloseListenSocket(uint32_t socket);
    // Starts an outgoing connection; the remote side accepts it later (RemoteAccept).
    uint32_t ConnectP2P(uint64_t identity, int32_t virtualPort);
    int32_t AcceptConnection(uint32_t connection);
    bool SetConnectionPollGroup(uint32_t connection, uint32_t group);
    bool CloseConnection(uint32_t connection, int32_t reason, const char* debug, bool linger);
    int32_t SendMessageToConnection(uint32_t connection, const void* data, uint32_t size, int32_t flags);
    // Up to max messages of the group's connections, oldest first.
    int32_t ReceiveMessagesOnPollGroup(uint32_t group, std::vector<Message>& out, int32_t max);
    // Delivers the queued status notifications to the global callback.
    void RunCallbacks();

    /* Callback registrations: which object listens for which callback number */
    void RegisterCallback(int32_t number, const void* listener) { mCallbacks.insert({number, listener}); }
    void UnregisterCallback(int32_t number, const void* listener) { mCallbacks.erase({number, listener}); }
    bool IsCallbackRegistered(int32_t number, const void* listener) const
    {
        return mCallbacks.count({number, listener}) != 0;
    }
    size_t GetRegisteredCallbackCount() const { return mCallbacks.size(); }

    /* The remote peers, played by a test */
    // An incoming connection from the identity to the listen socket of that virtual port; 0 when none.
    uint32_t RemoteConnect(uint64_t identity, int32_t virtualPort);
    void RemoteAccept(uint32_t connection);
    void RemoteSend(uint32_t connection, const void* data, uint32_t size, bool reliable);
    void RemoteClose(uint32_t connection);

    struct Outgoing
    {
        uint32_t connection;
        uint64_t identity;
        int32_t virtualPort;
    };
    const std::vector<Outgoing>& GetOutgoing() const { return mOutgoing; }
    // What the local side sent, oldest first.
    const std::vector<Message>& GetSent() const { return mSent; }
    int32_t GetConnectionState(uint32_t connection) const;
    // Everything back to a fresh service (not started).
    void Reset();

private:
    struct Connection
    {
        uint32_t listenSocket = 0;
        uint32_t pollGroup = 0;
        uint64_t identity = 0;
        int32_t state = StateNone;
    };

    void Notify(uint32_t connection, int32_t oldState, int32_t newState);

    bool mApiStarted = false;
    uint64_t mLocalIdentity = 76561197960287930ull;
    StatusCallback mStatusCallback = nullptr;
    uint32_t mNextHandle = 1;
    std::map<uint32_t, bool> mPollGroups;
    std::map<uint32_t, int32_t> mListenSockets;
    std::map<uint32_t, Connection> mConnections;
    std::deque<Message> mIncoming;
    std::deque<StatusChanged> mNotifications;
    std::vector<Outgoing> mOutgoing;
    std::vector<Message> mSent;
    std::set<std::pair<int32_t, const void*>> mCallbacks;
};
} // namespace Tvr
