/*
 * Checks the Steam platform and transport against an in-process networking service whose remote
 * side is played by the tests. The service is a single shared object that is reset around each
 * test, and it delivers state changes and join requests only when its callbacks run. Tests of the
 * transport run those callbacks directly, while the platform test advances whole frames. The last
 * test builds a complete player root to check the order in which platform and transport start.
 */
#include "engine/game/SteamNetworkingStandIn.h"
#include "engine/game/SteamPlatform.h"
#include "engine/game/SteamTransport.h"
#include "tests/network/NetworkPeers.h"

#include <gtest/gtest.h>

#include <string>

namespace Tvr::Test
{
namespace
{
using Service = SteamNetworkingStandIn;

// Empties the transport's queue up to the None that marks its end, so a later call returns only
// what is new since then.
std::vector<Transport::Event> Drain(Transport& transport)
{
    std::vector<Transport::Event> events;
    for (Transport::Event event = transport.Poll(); event.type != Transport::None; event = transport.Poll())
    {
        events.push_back(event);
    }
    return events;
}

class SteamTest : public NetworkPeers
{
protected:
    void SetUp() override
    {
        NetworkPeers::SetUp();
        Service::Get().Reset();
    }
    // The transport shuts down while the service still knows its connections; the service is reset
    // last, after the peers are gone as well. The layer switches are turned off here because the
    // last test turns them on.
    void TearDown() override
    {
        mTransport.Shutdown();
        SetSteamLayer(false, false);
        NetworkPeers::TearDown();
        Service::Get().Reset();
    }

    // A connected store platform in a player instance.
    Handle<SteamPlatform> Platform(size_t peer, bool starts, const char* launchLine = "")
    {
        Handle<SteamPlatform> steam(ObjectTracker::CreateObject<SteamPlatform>(mPeers[peer].pool));
        steam->SetStartSucceeds(starts);
        steam->SetLaunchCommandLine(launchLine);
        // The start result and launch line are set and the platform is given to the root before
        // Connect, which uses all three: an invite found in the launch line is already pending in
        // that root's session when this helper returns.
        mPeers[peer].root->UsePlatform(Handle<Tvr::Platform>(steam.Get()));
        steam->Connect();
        return steam;
    }

    SteamTransport mTransport;
};

TEST_F(SteamTest, PlatformStartsPublishesPresenceOncePerStateAndTurnsJoinTextsIntoInvites)
{
    MakePeers(2);
    // The launch line holds a valid invite, but a platform that failed to start must not pass it
    // on or open the overlay.
    Handle<SteamPlatform> off = Platform(1, false, "+connect 5");
    EXPECT_FALSE(off->IsConnected());
    off->ShowInviteUI();
    EXPECT_TRUE(off->GetOverlayCalls().empty());
    EXPECT_FALSE(Service::Get().IsApiStarted());
    EXPECT_STREQ(mPeers[1].Session().GetPendingInviteEndpoint(), "");

    // The endpoint is the first token after "+connect ", with further spaces and tabs skipped. The
    // program name before it and the option after it are left out.
    Handle<SteamPlatform> steam = Platform(0, true, "game.app +connect  \t76561197960287931 -windowed");
    EXPECT_TRUE(steam->IsConnected());
    EXPECT_STREQ(mPeers[0].Session().GetPendingInviteEndpoint(), "76561197960287931");
    steam->ShowInviteUI();
    EXPECT_EQ(steam->GetOverlayCalls(), (std::vector<std::string>{"friends"}));

    // Hosting (over the loopback bus here) is published once, not every frame; leaving clears it.
    mPort = 31700;
    ASSERT_TRUE(mPeers[0].Session().Host(mPort));
    Frame(3);
    const std::string connect = "+connect " + std::to_string(Service::Get().GetLocalIdentity());
    EXPECT_STREQ(steam->GetRichPresence("connect"), connect.c_str());
    EXPECT_STREQ(steam->GetRichPresence("status"), "Hosting");
    // One write for "connect" and one for "status". Publishing in each of the three frames would
    // have made six.
    EXPECT_EQ(steam->GetRichPresenceWrites(), 2);
    mPeers[0].Session().Leave();
    Frame(2);
    EXPECT_STREQ(steam->GetRichPresence("status"), "");
    // Clearing everything counts as one write, and the second idle frame adds none.
    EXPECT_EQ(steam->GetRichPresenceWrites(), 3);

    // Join requests arrive with the callbacks; texts without "+connect " or a token are ignored.
    mPeers[0].Session().ClearPendingInvite();
    steam->PostJoinRequest("+connect");
    steam->PostJoinRequest("+connect   ");
    Frame();
    EXPECT_STREQ(mPeers[0].Session().GetPendingInviteEndpoint(), "");
    steam->PostJoinRequest("+connect 42:7");
    // The request is only waiting here; the next frame runs the callbacks and turns it into an
    // invite, with the port kept in the text.
    EXPECT_STREQ(mPeers[0].Session().GetPendingInviteEndpoint(), "");
    Frame();
    EXPECT_STREQ(mPeers[0].Session().GetPendingInviteEndpoint(), "42:7");
    EXPECT_EQ(SteamPlatform::ExtractConnectEndpoint(nullptr), "");
}

TEST_F(SteamTest, TransportConnectsByIdentityAndReportsEachCloseOnce)
{
    // The transport cannot start before the service's API has, and a failed attempt does not
    // prevent a later one.
    EXPECT_FALSE(mTransport.Initialize());
    Service::Get().SetApiStarted(true);
    ASSERT_TRUE(mTransport.Initialize());
    SteamTransport second;
    // Refused while the first transport is in use.
    EXPECT_FALSE(second.Initialize());

    // Refused are identity 0, a number of 32 digits, which no 64-bit identity can hold, and
    // letters in the identity or the port. Each gives 0, and the service is never asked to
    // connect.
    for (const char* bad : {"0", "", "12345678901234567890123456789012", "12a", "5:x"})
    {
        EXPECT_EQ(mTransport.Connect(bad), 0u) << bad;
    }
    EXPECT_EQ(mTransport.Connect(nullptr), 0u);
    EXPECT_TRUE(Service::Get().GetOutgoing().empty());
    const uint64_t seven = mTransport.Connect("76561197960287931:7");
    const uint64_t zero = mTransport.Connect("76561197960287932");
    ASSERT_EQ(Service::Get().GetOutgoing().size(), 2u);
    // The number after the colon is the virtual port; without one it is 0.
    EXPECT_EQ(Service::Get().GetOutgoing()[0].virtualPort, 7);
    EXPECT_EQ(Service::Get().GetOutgoing()[0].identity, 76561197960287931ull);
    EXPECT_EQ(Service::Get().GetOutgoing()[1].virtualPort, 0);

    // States change only inside the service's callback run.
    Service::Get().RemoteAccept(seven);
    Service::Get().RemoteAccept(zero);
    EXPECT_TRUE(Drain(mTransport).empty());
    Service::Get().RunCallbacks();
    std::vector<Transport::Event> events = Drain(mTransport);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, Transport::Connected);
    EXPECT_EQ(events[0].connection, seven);

    const uint8_t hello[] = {1, 2};
    EXPECT_FALSE(mTransport.Send(999, hello, 2, Transport::Reliable));
    EXPECT_TRUE(mTransport.Send(seven, hello, 2, Transport::Reliable));
    // The last argument leaves out one connection, so only the other gets a copy. Together with
    // the single send above that makes two messages; the send to the unknown 999 adds none.
    mTransport.Broadcast(hello, 1, Transport::Unreliable, seven);
    ASSERT_EQ(Service::Get().GetSent().size(), 2u);
    EXPECT_EQ(Service::Get().GetSent()[0].flags, Service::kSendReliable);
    EXPECT_EQ(Service::Get().GetSent()[1].connection, zero);
    EXPECT_EQ(Service::Get().GetSent()[1].flags, 0);

    // A local close reports at once; the peer's later close of it adds nothing. A peer's close reports once.
    mTransport.Disconnect(seven);
    Service::Get().RemoteClose(zero);
    Service::Get().RunCallbacks();
    events = Drain(mTransport);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, Transport::Disconnected);
    EXPECT_EQ(events[0].connection, seven);
    EXPECT_EQ(events[1].connection, zero);
    // This connection was already reported as closed, so closing it again must not queue another
    // event.
    Service::Get().RemoteClose(zero);
    Service::Get().RunCallbacks();
    EXPECT_TRUE(Drain(mTransport).empty());
}

TEST_F(SteamTest, ListeningAcceptsAndPollsAtMostThirtyTwoMessagesAtATime)
{
    Service::Get().SetApiStarted(true);
    ASSERT_TRUE(mTransport.Initialize());
    ASSERT_TRUE(mTransport.StartListening(5));
    // One listener at a time, even when the second asks for a different port.
    EXPECT_FALSE(mTransport.StartListening(6));
    const uint32_t incoming = Service::Get().RemoteConnect(76561197960287999ull, 5);
    ASSERT_NE(incoming, 0u);
    Service::Get().RunCallbacks(); // accepted: tracked, and connected at the next run
    EXPECT_TRUE(mTransport.IsTracked(incoming));
    Service::Get().RunCallbacks();
    std::vector<Transport::Event> events = Drain(mTransport);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, Transport::Connected);

    // 40 messages are more than one fetch of 32 returns, so the transport has to go back for the
    // remaining 8. Even numbers are sent reliably, odd ones not.
    for (uint8_t i = 0; i < 40; ++i)
    {
        Service::Get().RemoteSend(incoming, &i, 1, i % 2 == 0);
    }
    // One poll hands out message 0 alone. The other 39 must follow in order, so index i holds the
    // number i + 1 and index 0 is message 1, an unreliable one.
    const Transport::Event first = mTransport.Poll();
    EXPECT_EQ(first.data, std::vector<uint8_t>{0});
    EXPECT_EQ(first.delivery, Transport::Reliable);
    events = Drain(mTransport);
    ASSERT_EQ(events.size(), 39u);
    for (size_t i = 0; i < events.size(); ++i)
    {
        EXPECT_EQ(events[i].data[0], i + 1);
    }
    EXPECT_EQ(events[0].delivery, Transport::Unreliable);
    mTransport.Shutdown();
    EXPECT_EQ(mTransport.Poll().type, Transport::None);
    // The service is still started, but a transport that was shut down no longer connects.
    EXPECT_EQ(mTransport.Connect("5"), 0u);
}

TEST_F(SteamTest, StoreFlavourRetriesTheTransportAfterThePlatformStarts)
{
    SetSteamLayer(true, true);
    Handle<AppRoot> root = GetPlayerRoot(true, 1);
    auto* transport = dynamic_cast<SteamTransport*>(root->GetTransport().Get());
    ASSERT_NE(transport, nullptr);
    // The root already holds a Steam transport, but it could not initialize because the platform
    // has not started the API yet.
    EXPECT_FALSE(transport->IsInitialized());
    ASSERT_NE(dynamic_cast<SteamPlatform*>(root->GetPlatform().Get()), nullptr);
    PushCurrentPool(root->GetPool());
    // Loading starts the platform and then tries the transport again. The root's pool is made
    // current for the call and must be popped afterwards.
    LoadProject(nullptr);
    PopCurrentPool();
    EXPECT_TRUE(transport->IsInitialized());
    // Hosting succeeds only if the session uses the transport that has just been initialized. The
    // session is left before the instance is released.
    EXPECT_TRUE(root->GetSessionManager()->Host(9));
    root->GetSessionManager()->Leave();
    ReleaseInstance(root);
}
} // namespace
} // namespace Tvr::Test
