/*
 * Carries engine messages over the peer-to-peer connections of the networking service. Two paths
 * fill one queue, mEvents: status notifications, which arrive through a static callback and
 * sActive, and messages, which Poll drains from the poll group before it hands out one event per
 * call. mTracked holds the connections this transport opened in Connect or accepted on its listen
 * socket, and Send, Broadcast and Disconnect act on those alone. Nothing works until Initialize
 * has succeeded, and Shutdown takes everything down again.
 */
#include "engine/game/SteamTransport.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Tvr
{
namespace
{
SteamNetworkingStandIn& Service()
{
    return SteamNetworkingStandIn::Get();
}

// Digits only, no sign or spaces: an identity is a plain decimal number.
bool ParseDecimal(const std::string& text, uint64_t& value)
{
    if (text.empty())
    {
        return false;
    }
    value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
        {
            return false;
        }
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests for overflow before multiplying. With value 1844674407370955161, a digit 5 gives
        // exactly UINT64_MAX and passes, while a digit 6 lowers the limit to 1844674407370955160
        // and is refused.
        if (value > (UINT64_MAX - digit) / 10)
        {
            return false;
        }
        value = value * 10 + digit;
    }
    return true;
}
} // namespace

SteamTransport::~SteamTransport()
{
    // Named with its class because virtual dispatch does not reach further derived classes from a
    // destructor. After an earlier Shutdown it returns at once.
    SteamTransport::Shutdown();
}

bool SteamTransport::Initialize()
{
    // The status callback is a static function that finds its object through sActive, so one
    // transport at a time can be initialized. A second one, or a second call on the same one, gets
    // false until Shutdown.
    if (mInitialized || sActive != nullptr)
    {
        return false;
    }
    if (!Service().IsApiStarted())
    {
        return false;
    }
    Service().SetGlobalStatusCallback(&SteamTransport::OnConnectionStatusChanged);
    mPollGroup = Service().CreatePollGroup();
    // Without a poll group sActive stays unset, so notifications are ignored and a later
    // Initialize can try again.
    mInitialized = mPollGroup != 0;
    if (mInitialized)
    {
        sActive = this;
    }
    return mInitialized;
}

void SteamTransport::Shutdown()
{
    if (!mInitialized)
    {
        return;
    }
    StopListening();
    for (uint32_t connection : mTracked)
    {
        Service().CloseConnection(connection, 0, "SteamTransport shutdown", false);
    }
    mTracked.clear();
    Service().DestroyPollGroup(mPollGroup);
    mPollGroup = 0;
    if (sActive == this)
    {
        sActive = nullptr;
    }
    // Events not yet polled are lost, and the connections closed above get no Disconnected event.
    mEvents.clear();
    mInitialized = false;
}

bool SteamTransport::StartListening(uint16_t port)
{
    // One listen socket at a time: a second call fails until StopListening has cleared the first.
    if (!mInitialized || mListenSocket != 0)
    {
        return false;
    }
    mListenSocket = Service().CreateListenSocketP2P(port);
    return mListenSocket != 0;
}

void SteamTransport::StopListening()
{
    // Only the listen socket goes; connections already accepted stay tracked and usable.
    if (mListenSocket != 0)
    {
        Service().CloseListenSocket(mListenSocket);
        mListenSocket = 0;
    }
}

uint64_t SteamTransport::Connect(const char* endpoint)
{
    if (!mInitialized || endpoint == nullptr || *endpoint == '\0')
    {
        return 0;
    }
    const std::string text(endpoint);
    const size_t colon = text.find(':');
    // Without a colon, find gives npos and substr takes the whole text. "76:5" is identity 76 on
    // port 5, "76" uses port 0, and "76:" fails because ParseDecimal refuses empty text.
    const std::string identityText = text.substr(0, colon);
    uint64_t identity = 0;
    // A 64-bit number has at most 20 digits, so the length limit matters only for text padded with
    // leading zeros.
    if (identityText.size() > 31 || !ParseDecimal(identityText, identity) || identity == 0)
    {
        return 0;
    }
    uint64_t port = 0;
    if (colon != std::string::npos && (!ParseDecimal(text.substr(colon + 1), port) || port > INT32_MAX))
    {
        return 0;
    }
    const uint32_t connection = Service().ConnectP2P(identity, static_cast<int32_t>(port));
    if (connection == 0)
    {
        return 0;
    }
    // DrainMessages reads from the poll group only, so a connection left out of it would never
    // deliver data here. Tracking starts before the connection is up, so that a failed attempt
    // still yields a Disconnected event.
    Service().SetConnectionPollGroup(connection, mPollGroup);
    TrackConnection(connection);
    return connection;
}

void SteamTransport::Disconnect(uint64_t connection)
{
    // IsTracked compares all 64 bits with the 32-bit handles, so a larger value never matches and
    // the casts below lose nothing.
    if (connection == 0 || !mInitialized || !IsTracked(connection))
    {
        return;
    }
    Service().CloseConnection(static_cast<uint32_t>(connection), 0, "SteamTransport disconnect", false);
    UntrackConnection(static_cast<uint32_t>(connection));
    // The event is queued here because the connection is no longer tracked: a closing notification
    // that comes later adds no second one.
    Event event;
    event.type = Disconnected;
    event.connection = connection;
    mEvents.push_back(std::move(event));
}

bool SteamTransport::Send(uint64_t connection, const void* bytes, size_t count, DeliveryMethod delivery)
{
    // The service takes a 32-bit length, so larger counts are refused rather than cut short by the
    // cast.
    if (count == 0 || bytes == nullptr || connection == 0 || !mInitialized || !IsTracked(connection) ||
        count > UINT32_MAX)
    {
        return false;
    }
    const int32_t flags = delivery == Reliable ? SteamNetworkingStandIn::kSendReliable : 0;
    return Service().SendMessageToConnection(static_cast<uint32_t>(connection), bytes, static_cast<uint32_t>(count),
                                             flags) == SteamNetworkingStandIn::kResultOK;
}

void SteamTransport::Broadcast(const void* bytes, size_t count, DeliveryMethod delivery, uint64_t exceptedConnection)
{
    if (count == 0 || bytes == nullptr || !mInitialized)
    {
        return;
    }
    // Iterates over a copy, so that a change to mTracked during a send cannot invalidate the loop.
    // A failed send to one connection does not stop the others.
    const std::vector<uint32_t> tracked = mTracked;
    for (uint32_t connection : tracked)
    {
        if (connection != exceptedConnection)
        {
            Send(connection, bytes, count, delivery);
        }
    }
}

Transport::Event SteamTransport::Poll()
{
    if (!mInitialized)
    {
        return Event();
    }
    // Runs on every call, even while events wait, and takes at most kMaxMessagesPerPoll messages.
    // They queue behind earlier events, so a Connected event already waiting comes out before the
    // data.
    DrainMessages();
    if (mEvents.empty())
    {
        return Event();
    }
    Event event = std::move(mEvents.front());
    mEvents.pop_front();
    return event;
}

void SteamTransport::DrainMessages()
{
    if (mPollGroup == 0)
    {
        return;
    }
    std::vector<SteamNetworkingStandIn::Message> messages;
    Service().ReceiveMessagesOnPollGroup(mPollGroup, messages, kMaxMessagesPerPoll);
    for (SteamNetworkingStandIn::Message& message : messages)
    {
        Event event;
        event.type = Data;
        event.connection = message.connection;
        event.data = std::move(message.data);
        event.delivery = (message.flags & SteamNetworkingStandIn::kSendReliable) != 0 ? Reliable : Unreliable;
        mEvents.push_back(std::move(event));
    }
}

bool SteamTransport::IsTracked(uint64_t connection) const
{
    return std::find(mTracked.begin(), mTracked.end(), connection) != mTracked.end();
}

void SteamTransport::TrackConnection(uint32_t connection)
{
    if (!IsTracked(connection))
    {
        mTracked.push_back(connection);
    }
}

void SteamTransport::UntrackConnection(uint32_t connection)
{
    mTracked.erase(std::remove(mTracked.begin(), mTracked.end(), connection), mTracked.end());
}

void SteamTransport::OnConnectionStatusChanged(const SteamNetworkingStandIn::StatusChanged* notification)
{
    // sActive is null before Initialize and after Shutdown; notifications arriving then are
    // dropped.
    if (notification != nullptr && sActive != nullptr)
    {
        sActive->HandleStatusChanged(*notification);
    }
}

void SteamTransport::HandleStatusChanged(const SteamNetworkingStandIn::StatusChanged& notification)
{
    const uint32_t connection = notification.connection;
    switch (notification.newState)
    {
    case SteamNetworkingStandIn::StateConnecting:
        // Only a new incoming connection on this transport's own listen socket is accepted. An
        // outgoing one also passes through this state, but Connect has already tracked it.
        if (notification.oldState == SteamNetworkingStandIn::StateNone && mListenSocket != 0 &&
            notification.listenSocket == mListenSocket)
        {
            if (Service().AcceptConnection(connection) != SteamNetworkingStandIn::kResultOK)
            {
                Service().CloseConnection(connection, 0, "Accept failed", false);
                return;
            }
            Service().SetConnectionPollGroup(connection, mPollGroup);
            // No event yet: the engine hears of the connection when it reaches StateConnected.
            TrackConnection(connection);
        }
        return;
    case SteamNetworkingStandIn::StateConnected:
    {
        Event event;
        event.type = Connected;
        event.connection = connection;
        mEvents.push_back(std::move(event));
        return;
    }
    case SteamNetworkingStandIn::StateClosedByPeer:
    case SteamNetworkingStandIn::StateProblemDetectedLocally:
        // The check keeps Disconnected to one per connection, and an untracked connection closes
        // without an event.
        if (IsTracked(connection))
        {
            UntrackConnection(connection);
            Event event;
            event.type = Disconnected;
            event.connection = connection;
            mEvents.push_back(std::move(event));
        }
        // The handle is closed on this side too, whether or not the connection was tracked.
        Service().CloseConnection(connection, 0, "Peer closed", false);
        return;
    default:
        return;
    }
}
} // namespace Tvr
