// The editor's online services on the editor instance against the local stand-in service: the device-code
// sign-in and its failures, the token kept out of the preferences file, the usage statistics and their
// switch, and the publishing client's resumable upload, publish and address checks. Poll intervals run on a
// clock the test moves, so no test waits for them.
#include "editor/interface/AccountManager.h"
#include "editor/interface/AnalyticsLoader.h"
#include "editor/interface/AnalyticsManager.h"
#include "editor/interface/EditorInterface.h"
#include "editor/interface/ExternalDeploymentManager.h"
#include "editor/interface/OnlineServiceSettings.h"
#include "editor/interface/TavrelWebLoader.h"
#include "editor/shell/PreferencesFile.h"
#include "editor/windows/CredentialStore.h"
#include "engine/core/EventManager.h"
#include "engine/core/ObjectTracker.h"
#include "engine/game/Project.h"
#include "engine/network/NetworkManager.h"
#include "engine/setup/HostInterface.h"
#include "tests/editor/EditorInstanceFixture.h"
#include "tests/editor/WebServiceStandIn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Tvr::Test
{
namespace
{
constexpr uint64_t kSecond = 1000000000ull;

class ManualClock : public TimeManager::TimeSource
{
public:
    uint64_t Nanoseconds() override { return now; }
    uint64_t now = 1000 * kSecond;
};

std::vector<std::string> sOpenedUrls;

using Outcome = WebServiceStandIn::SignInOutcome;
} // namespace

class OnlineServicesTest : public EditorInstanceTest
{
protected:
    void SetUp() override
    {
        EditorInstanceTest::SetUp();
        AnalyticsManager::ResetIdentity();
        OnlineServiceSettings::SetWebServiceAddress(mService.Url().c_str());
        OnlineServiceSettings::SetAnalyticsHost(mService.Url().c_str());
        OnlineServiceSettings::SetAnalyticsKey("phc_test");
        Account()->SetTimeSource(&mClock);
        sOpenedUrls.clear();
        SetOpenURLCallback([](const char* url) { sOpenedUrls.push_back(url); });
    }
    void TearDown() override
    {
        SetOpenURLCallback(nullptr);
        OnlineServiceSettings::SetWebServiceAddress("");
        OnlineServiceSettings::SetAnalyticsHost("");
        OnlineServiceSettings::SetAnalyticsKey("");
        AnalyticsManager::ResetIdentity();
        EditorInstanceTest::TearDown();
    }
    Handle<AccountManager> Account() const { return mRoot->GetAccountManager(); }

    // Delivers the editor instance's queued events until the condition holds (at most five seconds).
    bool Pump(const std::function<bool()>& done, const std::function<void()>& step = nullptr)
    {
        for (int i = 0; i < 5000; ++i)
        {
            mRoot->GetEventManager()->FireQueuedEvents();
            if (step)
            {
                step();
            }
            if (done())
            {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Starts a sign-in and waits for the device code.
    void RequestAndWaitForCode()
    {
        RequestLogin();
        ASSERT_TRUE(Pump([] { return GetLoginUserCode()[0] != '\0' || !IsAwaitingLoginApproval(); }));
        ASSERT_TRUE(IsAwaitingLoginApproval());
    }
    // Moves the clock past the poll interval, polls and waits for the answer.
    void PollOnce()
    {
        mClock.now += static_cast<uint64_t>(Account()->GetPollInterval()) * kSecond;
        PollLoginApproval();
        ASSERT_TRUE(Account()->IsPollInFlight());
        ASSERT_TRUE(Pump([this] { return !Account()->IsPollInFlight(); }));
    }
    size_t Polls() const { return mService.RequestsTo("/auth/device/token").size(); }

    WebServiceStandIn mService;
    ManualClock mClock;
};

/* Sign-in */

// Every way a sign-in ends, from the token poll's answer: the flags and the reason the login pane words.
TEST_F(OnlineServicesTest, TokenAnswersEndTheSignInWithTheirReason)
{
    struct Case
    {
        const char* name;
        int status;
        const char* body;
        bool signedIn;
        int32_t reason;
        const char* email;
    };
    const Case cases[] = {
        {"approved", 200, R"({"token":"t-1","email":"a@b.c"})", true, 0, "a@b.c"},
        {"approved without e-mail", 200, R"({"token":"t-2"})", true, 0, ""},
        {"no token", 200, R"({"email":"a@b.c"})", false, AccountManager::kUnreadableAnswer, ""},
        {"not JSON", 200, "<html>oops", false, AccountManager::kUnreadableAnswer, ""},
        {"denied", 400, R"({"error":"denied"})", false, AccountManager::kRefused, ""},
        {"expired", 400, R"({"error":"expired"})", false, AccountManager::kExpired, ""},
        {"other error", 400, R"({"error":"slow_down"})", false, AccountManager::kServiceError, ""},
        {"5xx with a page", 503, "<h1>Service Unavailable</h1>", false, AccountManager::kServiceError, ""},
        {"200 without a body", 200, "", false, AccountManager::kServiceError, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SignOut();
        RequestAndWaitForCode();
        mService.AddOverride({"POST", "/auth/device/token", c.status, c.body});
        PollOnce();
        EXPECT_EQ(c.signedIn, IsSignedIn());
        EXPECT_FALSE(IsAwaitingLoginApproval());
        EXPECT_EQ(!c.signedIn, HasLoginFailed());
        EXPECT_EQ(c.reason, Account()->GetFailureReason());
        EXPECT_EQ(c.reason == AccountManager::kRefused, WasLoginRefused());
        EXPECT_EQ(c.reason == AccountManager::kExpired, DidLoginCodeExpire());
        EXPECT_STREQ("", GetLoginUserCode());
        if (c.signedIn)
        {
            EXPECT_STREQ(c.email, GetAccountEmail());
        }
    }
}

// The requests as the service reads them: the two headers in order and the bodies, the device code sent back.
TEST_F(OnlineServicesTest, SignInRequestsCarryTheirHeadersAndBodies)
{
    RequestAndWaitForCode();
    PollOnce();
    ASSERT_TRUE(IsSignedIn());
    EXPECT_EQ("tok-5b1f0c9e", Account()->GetToken());
    const auto device = mService.RequestsTo("/auth/device");
    ASSERT_EQ(2u, device.size());
    EXPECT_EQ(R"({"client_name":"Tavrel Editor 0.2.24"})", device[0].body);
    EXPECT_EQ("application/json", device[0].Header("Content-Type"));
    EXPECT_EQ("Tavrel-Editor/0.2.24", device[0].Header("User-Agent"));
    EXPECT_EQ("/auth/device/token", device[1].path);
    EXPECT_EQ(R"({"device_code":"dev-7Q2K"})", device[1].body);
}

// A device code holding quotation marks, a backslash and a control character goes back as the same JSON
// string, not as text pasted into the body.
TEST_F(OnlineServicesTest, TheDeviceCodeIsSentBackAsAJsonString)
{
    mService.AddOverride({"POST", "/auth/device", 200,
                          R"({"device_code":"a\"b\\c\n\"}","user_code":"U","verification_uri_complete":"http://x"})"});
    RequestAndWaitForCode();
    mClock.now += static_cast<uint64_t>(Account()->GetPollInterval()) * kSecond;
    PollLoginApproval();
    ASSERT_TRUE(Pump([this] { return !Account()->IsPollInFlight(); }));
    const auto device = mService.RequestsTo("/auth/device/token");
    ASSERT_EQ(1u, device.size());
    EXPECT_EQ(R"({"device_code":"a\"b\\c\n\"}"})", device[0].body);
}

// Pending answers move the next poll by the interval (5 s when the service gives 0, a negative value or
// none); no second poll goes out while one is in flight, and none before the device code is known.
TEST_F(OnlineServicesTest, PendingAnswersPollAtTheInterval)
{
    for (const std::optional<int> interval : {std::optional<int>(0), std::optional<int>(-3), std::optional<int>()})
    {
        SCOPED_TRACE(interval ? std::to_string(*interval) : "none");
        SignOut();
        mService.SetInterval(interval);
        RequestLogin();
        PollLoginApproval(); // before the code arrived: nothing to poll with
        ASSERT_TRUE(Pump([] { return GetLoginUserCode()[0] != '\0'; }));
        EXPECT_EQ(5, Account()->GetPollInterval());
        EXPECT_EQ(mClock.now + 5 * kSecond, Account()->GetNextPollTime());
        const size_t before = Polls();
        mClock.now += 5 * kSecond - 1;
        PollLoginApproval();
        EXPECT_FALSE(Account()->IsPollInFlight());
        mClock.now += 1;
        mService.SetPendingPolls(2);
        PollLoginApproval();
        PollLoginApproval();
        ASSERT_TRUE(Pump([this] { return !Account()->IsPollInFlight(); }));
        EXPECT_EQ(before + 1, Polls());
        EXPECT_TRUE(IsAwaitingLoginApproval());
        EXPECT_EQ(mClock.now + 5 * kSecond, Account()->GetNextPollTime());
        PollOnce();
        EXPECT_TRUE(IsAwaitingLoginApproval());
        PollOnce();
        EXPECT_TRUE(IsSignedIn());
        EXPECT_EQ(before + 3, Polls());
    }
}

// A second request while one waits sends nothing; cancel and a new request start a fresh authorisation,
// and the failure flags of the last attempt are cleared by it.
TEST_F(OnlineServicesTest, RepeatedRequestsWhileWaitingChangeNothing)
{
    mService.SetOutcome(Outcome::Deny);
    RequestAndWaitForCode();
    RequestLogin();
    RequestLogin();
    EXPECT_EQ(1u, mService.RequestsTo("/auth/device").size() - Polls());
    PollOnce();
    EXPECT_TRUE(WasLoginRefused());
    mService.SetOutcome(Outcome::Expire);
    RequestLogin();
    EXPECT_FALSE(WasLoginRefused());
    EXPECT_FALSE(HasLoginFailed());
    ASSERT_TRUE(Pump([] { return GetLoginUserCode()[0] != '\0'; }));
    CancelLogin();
    EXPECT_FALSE(IsAwaitingLoginApproval());
    RequestAndWaitForCode();
    EXPECT_EQ(3u, mService.RequestsTo("/auth/device").size() - Polls());
    PollOnce();
    EXPECT_TRUE(DidLoginCodeExpire());
}

// Cancelling does not withdraw a poll already sent: its refusal still ends the attempt as refused, and an
// approval that arrives after a cancel still signs in.
TEST_F(OnlineServicesTest, AnAnswerAfterCancelStillTakesEffect)
{
    for (const Outcome outcome : {Outcome::Deny, Outcome::Approve})
    {
        SignOut();
        mService.SetOutcome(outcome);
        RequestAndWaitForCode();
        const size_t polls = Polls();
        mClock.now += 5 * kSecond;
        PollLoginApproval();
        ASSERT_TRUE(Account()->IsPollInFlight());
        CancelLogin();
        EXPECT_FALSE(Account()->IsPollInFlight());
        // Nothing more goes out once cancelled.
        mClock.now += 5 * kSecond;
        PollLoginApproval();
        ASSERT_TRUE(Pump([] { return HasLoginFailed() || IsSignedIn(); }));
        EXPECT_EQ(outcome == Outcome::Deny, WasLoginRefused());
        EXPECT_EQ(outcome == Outcome::Approve, IsSignedIn());
        EXPECT_EQ(polls + 1, Polls());
    }
}

// The device authorisation's failures: no service (connection error), an empty answer, unreadable JSON,
// missing members, a 100 MB answer (refused while it arrives, as no answer), and a service address a token
// may not travel to (nothing sent).
TEST_F(OnlineServicesTest, DeviceAuthorizationFailures)
{
    struct Case
    {
        const char* name;
        WebServiceStandIn::Override answer;
        int32_t reason;
    };
    const Case cases[] = {
        {"empty", {"POST", "/auth/device", 200, ""}, AccountManager::kNoAnswer},
        {"not JSON", {"POST", "/auth/device", 200, "{\"device_code\":"}, AccountManager::kUnreadableAnswer},
        {"an array", {"POST", "/auth/device", 200, "[1,2]"}, AccountManager::kUnreadableAnswer},
        {"no user code",
         {"POST", "/auth/device", 200, R"({"device_code":"d","verification_uri_complete":"u"})"},
         AccountManager::kUnreadableAnswer},
        {"500 with a page",
         {"POST", "/auth/device", 500, "<h1>Internal error</h1>"},
         AccountManager::kUnreadableAnswer},
        {"100 MB", {"POST", "/auth/device", 200, "", 100ull * 1024 * 1024}, AccountManager::kNoAnswer},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mService.AddOverride(c.answer);
        RequestLogin();
        ASSERT_TRUE(Pump([] { return !IsAwaitingLoginApproval(); }));
        EXPECT_TRUE(HasLoginFailed());
        EXPECT_EQ(c.reason, Account()->GetFailureReason());
        EXPECT_EQ(c.reason == AccountManager::kNoAnswer, IsLoginConnectionError());
    }

    // A port nobody listens on.
    std::string closed;
    {
        WebServiceStandIn gone;
        closed = gone.Url();
    }
    OnlineServiceSettings::SetWebServiceAddress(closed.c_str());
    RequestLogin();
    ASSERT_TRUE(Pump([] { return !IsAwaitingLoginApproval(); }));
    EXPECT_TRUE(IsLoginConnectionError());

    const size_t seen = mService.Requests().size();
    OnlineServiceSettings::SetWebServiceAddress("http://example.com");
    RequestLogin();
    EXPECT_TRUE(IsLoginConnectionError());
    EXPECT_FALSE(IsAwaitingLoginApproval());
    EXPECT_EQ(seen, mService.Requests().size());
}

TEST_F(OnlineServicesTest, TokensTravelOnlyOverHttpsOrToThisMachine)
{
    const std::pair<const char*, bool> cases[] = {{"https://tavrels.example", true},
                                                  {"http://127.0.0.1:8080", true},
                                                  {"http://localhost", true},
                                                  {"http://[::1]:9/x", true},
                                                  {"http://example.com", false},
                                                  {"http://localhost.evil.io", false},
                                                  {"http://127.0.0.1.evil.io", false},
                                                  {"ftp://127.0.0.1", false},
                                                  {"", false},
                                                  {"https://", false}};
    for (const auto& [address, allowed] : cases)
    {
        EXPECT_EQ(allowed, OnlineServiceSettings::MayCarryToken(address)) << address;
    }
}

// The signed-in account through the preferences and a restart: the token goes to the credential store and
// never into the file; reading the file back restores the account without asking the service.
TEST_F(OnlineServicesTest, TheTokenIsStoredOutsideThePreferencesFile)
{
    RequestAndWaitForCode();
    PollOnce();
    ASSERT_TRUE(IsSignedIn());
    MakeTestFolder("tvr-online");
    const std::string path = (mFolder / "tavrel.prefs").string();
    MemoryCredentialStore store;
    WritePreferencesFile(path, PreferenceValues(), &store);
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::string::npos, bytes.find("tok-5b1f0c9e"));
    EXPECT_NE(std::string::npos, bytes.find("author@example.com"));
    std::string stored;
    ASSERT_TRUE(store.Load(stored));
    EXPECT_EQ("tok-5b1f0c9e", stored);

    SignOut();
    const size_t seen = mService.Requests().size();
    ASSERT_TRUE(ReadPreferencesFile(path, PreferenceValues(), &store));
    EXPECT_TRUE(IsSignedIn());
    EXPECT_EQ("tok-5b1f0c9e", Account()->GetToken());
    EXPECT_STREQ("author@example.com", GetAccountEmail());
    EXPECT_EQ(seen, mService.Requests().size());
}

/* Usage statistics */

// Events leave only while the project's switch is on, with the keys in order; the capture server sees
// nothing of the events made while it was off (the event after them shows they would have arrived).
TEST_F(OnlineServicesTest, StatisticsAreSentOnlyWhileTheSwitchIsOn)
{
    StartAnalytics("0000000001.0000000002");
    const std::string session = mRoot->GetAnalyticsManager()->GetSessionIdentifier();
    ASSERT_EQ(10u, session.size());
    mRoot->GetProject()->SetUsageStatisticsEnabled(false);
    TrackAnalyticsEvent("Snapshot_record");
    TrackAnalyticsEventWithValue("Tool_set_zoom", 3);
    RequestLogin(); // "Account_request_login"
    mRoot->GetProject()->SetUsageStatisticsEnabled(true);
    TrackAnalyticsEventWithValue("Tool_set_zoom", -7);
    const std::vector<std::string> events = mService.WaitForEvents(1);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(R"({"api_key":"phc_test","event":"Tool_set_zoom","distinct_id":"0000000001.0000000002",)"
              R"("properties":{"$session_id":")" +
                  session + R"(","param1":-7}})",
              events[0]);
    const auto posted = mService.RequestsTo("/i/v0/e/");
    ASSERT_EQ(1u, posted.size());
    EXPECT_EQ("application/json", posted[0].Header("Content-Type"));
}

// The operations whose events were never sent: each posts its event while the switch is on and nothing
// while it is off; the loader lets go of each answer and keeps the request as finished.
TEST_F(OnlineServicesTest, EveryOperationSendsItsEventOnlyWhileTheSwitchIsOn)
{
    MakeTestFolder("tvr-usage-events");
    const uint64_t desktop = CreateExportPackage();
    SetExportPackageType(desktop, static_cast<uint32_t>(Project::ExportPackageType::Linux));
    const uint64_t web = CreateExportPackage();
    SetExportPackageType(web, static_cast<uint32_t>(Project::ExportPackageType::Web));
    const std::string folder = mFolder.string();
    struct Case
    {
        const char* event;
        std::function<void()> operation;
    };
    const Case cases[] = {
        {"Open_URL", [] { ::OpenURL("https://example.com/"); }},
        {"Package_Export_web", [&] { StartExternalDeployment(folder.c_str(), web); }},
        {"Package_Export_desktop", [&] { StartExternalDeployment(folder.c_str(), desktop); }},
        {"FrameAnimation_sequence_setEventTime", [] { SetFrameAnimationEventTime(0, 0, 0, 0.5f); }},
        {"Scene_add_text_box", [] { AddFontToScene(nullptr, 0, 0); }},
        // Settings are added once a file: each call names another.
        {"Project_add_audio_set_import_settings", [voices = 0]() mutable
         { EnsureAudioSetImportSettings(("Voices " + std::to_string(++voices) + ".aset").c_str()); }},
    };
    StartAnalytics("0000000001.0000000002");
    size_t sent = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.event);
        mRoot->GetProject()->SetUsageStatisticsEnabled(false);
        c.operation();
        mRoot->GetProject()->SetUsageStatisticsEnabled(true);
        c.operation();
        // Only the second call's event arrives: had the first sent one, it would come first.
        const std::vector<std::string> events = mService.WaitForEvents(++sent);
        ASSERT_EQ(sent, events.size());
        EXPECT_NE(std::string::npos, events.back().find(std::string("\"event\":\"") + c.event + "\"")) << events.back();
    }
    Handle<AnalyticsLoader> loader = mRoot->GetAnalyticsManager()->GetLoader();
    ASSERT_TRUE(loader.Valid());
    ASSERT_TRUE(Pump([&] { return loader->GetPendingCount() == 0; }));
    ASSERT_EQ(sent, loader->GetFinishedRequests().size());
    Handle<NetworkManager> network = mRoot->GetNetworkManager();
    ASSERT_TRUE(network.Valid());
    for (const int request : loader->GetFinishedRequests())
    {
        EXPECT_TRUE(loader->IsRequestFinished(request));
        // Released: the network layer holds neither the answer nor its status any more.
        EXPECT_EQ(0, network->GetRequestStatusCode(request)) << request;
        EXPECT_EQ(0u, network->GetRequestDataSize(request)) << request;
    }
    EXPECT_FALSE(loader->IsRequestFinished(-1));
}

// An address given with a closing "/" (or two) posts to the service's event path, not to "//i/v0/e/".
TEST_F(OnlineServicesTest, AnAddressEndingInASlashPostsToTheEventPath)
{
    StartAnalytics("0000000001.0000000002");
    mRoot->GetProject()->SetUsageStatisticsEnabled(true);
    Handle<AnalyticsLoader> loader = mRoot->GetAnalyticsManager()->GetLoader();
    ASSERT_TRUE(loader.Valid());
    size_t sent = 0;
    for (const char* ending : {"/", "//"})
    {
        SCOPED_TRACE(ending);
        loader->SetServiceAddress((mService.Url() + ending).c_str());
        TrackAnalyticsEvent("Snapshot_record");
        ++sent;
        EXPECT_EQ(sent, mService.WaitForEvents(sent).size());
    }
    for (const WebServiceStandIn::Seen& seen : mService.Requests())
    {
        EXPECT_EQ("/i/v0/e/", seen.path);
    }
    loader->SetServiceAddress("");
}

// Every start makes a new session identifier; within one run it stays, through the preferences read again
// and the editor instance made again when a project opens, whose manager sends under it.
TEST_F(OnlineServicesTest, TheSessionIsNewAtEveryStartAndOutlivesTheInstance)
{
    StartAnalytics("0000000001.0000000002");
    const std::string first = mRoot->GetAnalyticsManager()->GetSessionIdentifier();
    AnalyticsManager::ResetIdentity(); // the next start of the editor
    StartAnalytics("0000000001.0000000002");
    const std::string second = mRoot->GetAnalyticsManager()->GetSessionIdentifier();
    EXPECT_NE(first, second);
    StartAnalytics("0000000001.0000000002");
    EXPECT_EQ(second, mRoot->GetAnalyticsManager()->GetSessionIdentifier());

    mScene = Handle<Scene>();
    mUndo = Handle<UndoManager>();
    mRoot = Handle<AppRoot>();
    AppRoot::DeleteInstance(0);
    mRoot = GetEditorRoot(true);
    InstallEditorInterface(mRoot);
    mScene = MakeCurrentScene(mRoot);
    mRoot->GetProject()->SetUsageStatisticsEnabled(true);
    EXPECT_TRUE(mRoot->GetAnalyticsManager()->IsEnabled());
    TrackAnalyticsEvent("Project_load");
    const std::vector<std::string> events = mService.WaitForEvents(1);
    ASSERT_EQ(1u, events.size());
    EXPECT_NE(std::string::npos, events[0].find("\"$session_id\":\"" + second + "\""));
}

// A project opened (at start-up as later) is counted under its own switch: the event comes from the instance
// that holds it, once it is in. A project whose switch is off sends nothing.
TEST_F(OnlineServicesTest, AProjectOpenedIsCountedUnderItsOwnSwitch)
{
    MakeTestFolder("tvr-project-load-event");
    StartAnalytics("0000000001.0000000002");
    const auto save = [this](const char* name, bool counted)
    {
        mRoot->GetProject()->SetUsageStatisticsEnabled(counted);
        const std::string path = (mFolder / name).string();
        EXPECT_TRUE(mRoot->GetProject()->Save(path.c_str(), mRoot->GetPackageStorage(), 0));
        return path;
    };
    const std::string off = save("Quiet.tvp", false);
    const std::string on = save("Counted.tvp", true);
    // The instance the test made has its switch off, as an editor that has just started has.
    mRoot->GetProject()->SetUsageStatisticsEnabled(false);
    const auto open = [this](const std::string& path)
    {
        mScene = Handle<Scene>();
        mUndo = Handle<UndoManager>();
        mRoot = Handle<AppRoot>();
        ASSERT_TRUE(::LoadProject(path.c_str()));
        mRoot = GetEditorRoot(false);
        ASSERT_TRUE(mRoot.Valid());
    };
    open(off);
    EXPECT_FALSE(mRoot->GetProject()->GetUsageStatisticsEnabled());
    open(on);
    EXPECT_TRUE(mRoot->GetProject()->GetUsageStatisticsEnabled());
    TrackAnalyticsEvent("Scene_new");
    // Each event is a request of its own, and they may arrive in any order.
    std::vector<std::string> names;
    for (const std::string& event : mService.WaitForEvents(2))
    {
        const size_t at = event.find("\"event\":\"");
        names.push_back(at == std::string::npos ? event : event.substr(at + 9, event.find('"', at + 9) - at - 9));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"Project_load", "Scene_new"}), names);
}

/* Publishing */

class PublishingTest : public OnlineServicesTest
{
protected:
    void SetUp() override
    {
        OnlineServicesTest::SetUp();
        MakeTestFolder("tvr-publish");
        mPackage = (mFolder / "data.tvk").string();
        WritePackage("0123456789");
        SetAccountCredentials(true, "tok-5b1f0c9e", "author@example.com");
        Loader()->SetChunkLimit(4);
    }
    Handle<TavrelWebLoader> Loader() const { return mRoot->GetExternalDeploymentManager()->GetPublishingLoader(); }
    void WritePackage(const std::string& bytes)
    {
        std::ofstream(mPackage, std::ios::binary | std::ios::trunc) << bytes;
    }
    // Begins and continues a run for the address, then steps it until it ends (or it stays in a state).
    void Publish(const char* address = "lighthouse")
    {
        Loader()->Begin(address, mPackage.c_str());
        Loader()->Continue();
        Finish();
    }
    void Finish()
    {
        ASSERT_TRUE(Pump([this] { return !Loader()->IsBusy(); }, [this] { Loader()->HandlePublishReply(); }));
    }
    std::vector<std::string> Ranges() const
    {
        std::vector<std::string> ranges;
        for (const auto& seen : mService.RequestsTo("/upload/lighthouse"))
        {
            if (seen.method == "PUT")
            {
                ranges.push_back(seen.Header("Content-Range"));
            }
        }
        return ranges;
    }
    std::string mPackage;
};

// Offset, three chunks (the last one short), version and publish, each with the bearer token; the page
// opens in the browser once the game is live.
TEST_F(PublishingTest, UploadsInChunksThenPublishes)
{
    Publish();
    EXPECT_EQ(TavrelWebLoader::kPublished, Loader()->GetState()) << Loader()->GetErrorText();
    EXPECT_EQ("0123456789", mService.Held("lighthouse"));
    EXPECT_EQ((std::vector<std::string>{"bytes 0-3/10", "bytes 4-7/10", "bytes 8-9/10"}), Ranges());
    EXPECT_EQ("v1", Loader()->GetVersion());
    EXPECT_EQ("live", Loader()->GetServiceState());
    std::vector<std::string> paths;
    for (const auto& seen : mService.Requests())
    {
        paths.push_back(seen.method + " " + seen.path);
        EXPECT_EQ("Bearer tok-5b1f0c9e", seen.Header("Authorization")) << seen.path;
    }
    EXPECT_EQ((std::vector<std::string>{"GET /upload/lighthouse/offset?total=10", "PUT /upload/lighthouse",
                                        "PUT /upload/lighthouse", "PUT /upload/lighthouse",
                                        "POST /packages/lighthouse/versions", "POST /publish/lighthouse/v1"}),
              paths);
    EXPECT_EQ((std::vector<std::string>{mService.Url() + "/p/lighthouse/"}), sOpenedUrls);
}

// A package as long as one chunk goes in one request; one byte more needs a second carrying that byte.
TEST_F(PublishingTest, ChunkBoundaries)
{
    for (const std::string bytes : {"abcd", "abcde"})
    {
        SCOPED_TRACE(bytes);
        mService.Hold("lighthouse", "");
        const size_t before = Ranges().size();
        WritePackage(bytes);
        Publish();
        EXPECT_EQ(TavrelWebLoader::kPublished, Loader()->GetState());
        const std::vector<std::string> all = Ranges();
        const std::vector<std::string> ranges(all.begin() + static_cast<long>(before), all.end());
        const std::vector<std::string> expected = bytes.size() == 4
                                                      ? std::vector<std::string>{"bytes 0-3/4"}
                                                      : std::vector<std::string>{"bytes 0-3/5", "bytes 4-4/5"};
        EXPECT_EQ(expected, ranges);
        EXPECT_EQ(bytes, mService.Held("lighthouse"));
    }
}

// An upload that broke off fails the run; the next run asks where the service stopped and sends only the
// rest. An offset equal to the size skips the upload; one above it starts again from byte 0.
TEST_F(PublishingTest, AnInterruptedUploadResumesWhereItStopped)
{
    mService.BreakNextChunkAfter(2);
    Publish();
    EXPECT_EQ(TavrelWebLoader::kFailed, Loader()->GetState());
    EXPECT_EQ(6, Loader()->GetError());
    EXPECT_EQ("01", mService.Held("lighthouse"));
    Loader()->ClearFinished();
    Publish();
    EXPECT_EQ(TavrelWebLoader::kPublished, Loader()->GetState());
    EXPECT_EQ("0123456789", mService.Held("lighthouse"));
    EXPECT_EQ((std::vector<std::string>{"bytes 0-3/10", "bytes 2-5/10", "bytes 6-9/10"}), Ranges());

    const size_t chunks = Ranges().size();
    Publish();
    EXPECT_EQ(TavrelWebLoader::kPublished, Loader()->GetState());
    EXPECT_EQ(chunks, Ranges().size());

    mService.AddOverride({"GET", "/upload/lighthouse/offset", 200, R"({"offset":20})"});
    mService.Hold("lighthouse", "");
    Publish();
    EXPECT_EQ(TavrelWebLoader::kPublished, Loader()->GetState());
    EXPECT_EQ("bytes 0-3/10", Ranges()[chunks]);
}

// The service's answers at each step and what the run makes of them.
TEST_F(PublishingTest, RepliesDecideTheRun)
{
    struct Case
    {
        const char* name;
        std::vector<WebServiceStandIn::Override> answers;
        TavrelWebLoader::State state;
        int32_t error;
    };
    const Case cases[] = {
        {"409 to a chunk asks again and goes on",
         {{"PUT", "/upload/lighthouse", 409, R"({"offset":0})"}},
         TavrelWebLoader::kPublished,
         0},
        {"500 to a chunk", {{"PUT", "/upload/lighthouse", 500, "{}"}}, TavrelWebLoader::kFailed, 6},
        {"a chunk reply without offset", {{"PUT", "/upload/lighthouse", 200, "{}"}}, TavrelWebLoader::kFailed, 6},
        {"a negative offset",
         {{"GET", "/upload/lighthouse/offset", 200, R"({"offset":-1})"}},
         TavrelWebLoader::kFailed,
         6},
        {"an offset that is not JSON",
         {{"GET", "/upload/lighthouse/offset", 200, "offset=0"}},
         TavrelWebLoader::kFailed,
         6},
        {"401", {{"GET", "/upload/lighthouse/offset", 401, ""}}, TavrelWebLoader::kFailed, 1},
        {"403", {{"PUT", "/upload/lighthouse", 403, "not yours"}}, TavrelWebLoader::kFailed, 4},
        {"403 under review",
         {{"POST", "/publish/", 403, R"({"error":"game under review"})"}},
         TavrelWebLoader::kFailed,
         8},
        {"422 to the version", {{"POST", "/packages/lighthouse/versions", 422, "{}"}}, TavrelWebLoader::kFailed, 5},
        {"200 to the version",
         {{"POST", "/packages/lighthouse/versions", 200, R"({"version":"b7"})"}},
         TavrelWebLoader::kPublished,
         0},
        {"a version that is a number",
         {{"POST", "/packages/lighthouse/versions", 201, R"({"version":7})"}},
         TavrelWebLoader::kFailed,
         6},
        {"500 to publish", {{"POST", "/publish/", 500, "{}"}}, TavrelWebLoader::kFailed, 6},
        {"publish without a readable body", {{"POST", "/publish/", 200, "ok"}}, TavrelWebLoader::kPublished, 0},
        {"a 100 MB answer",
         {{"POST", "/packages/lighthouse/versions", 201, "", 100ull * 1024 * 1024}},
         TavrelWebLoader::kFailed,
         7},
        {"a service stuck answering 409",
         {{"PUT", "/upload/lighthouse", 409, R"({"offset":0})", 0, 0}},
         TavrelWebLoader::kFailed,
         6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mService.Hold("lighthouse", "");
        for (const auto& answer : c.answers)
        {
            mService.AddOverride(answer);
        }
        Publish();
        EXPECT_EQ(c.state, Loader()->GetState());
        EXPECT_EQ(c.error, Loader()->GetError());
        Loader()->ClearFinished();
        mService.ClearOverrides();
    }
}

// The run's own checks: no account, no address, an empty package; and a package that changes or vanishes
// while it is being uploaded, whose bytes would no longer make one package.
TEST_F(PublishingTest, ThePackageMustStayAsExported)
{
    Loader()->Begin("", mPackage.c_str());
    EXPECT_EQ(2, Loader()->GetError());
    WritePackage("");
    Loader()->Begin("lighthouse", mPackage.c_str());
    Loader()->Continue();
    EXPECT_EQ(3, Loader()->GetError());
    SetAccountCredentials(false, nullptr, nullptr);
    Loader()->Begin("lighthouse", mPackage.c_str());
    EXPECT_EQ(1, Loader()->GetError());
    EXPECT_TRUE(mService.Requests().empty());
    SetAccountCredentials(true, "tok-5b1f0c9e", "author@example.com");

    for (const bool vanish : {false, true})
    {
        SCOPED_TRACE(vanish ? "vanishes" : "changes");
        mService.Hold("lighthouse", "");
        WritePackage("0123456789");
        Loader()->Begin("lighthouse", mPackage.c_str());
        Loader()->Continue();
        // The first chunk is on its way; the package changes under it.
        ASSERT_TRUE(Pump([this] { return Loader()->GetState() == TavrelWebLoader::kUploading; },
                         [this] { Loader()->HandlePublishReply(); }));
        if (vanish)
        {
            std::filesystem::remove(mPackage);
        }
        else
        {
            std::ofstream(mPackage, std::ios::binary | std::ios::app) << "abcdef";
        }
        Finish();
        EXPECT_EQ(TavrelWebLoader::kFailed, Loader()->GetState());
        EXPECT_EQ(3, Loader()->GetError());
        EXPECT_EQ("0123", mService.Held("lighthouse"));
    }
}

// A publish the service answers with "serving" false ends published with the offline notice, and the page
// is not opened.
TEST_F(PublishingTest, AnOfflineGameIsNotOpened)
{
    mService.SetServing(false);
    Publish();
    EXPECT_EQ(TavrelWebLoader::kPublished, Loader()->GetState());
    EXPECT_FALSE(Loader()->IsOnline());
    EXPECT_EQ("Uploaded, but this game is offline so nobody can reach it yet. Change its status on Tavrels to put it "
              "back.",
              Loader()->GetOfflineNotice());
    EXPECT_TRUE(sOpenedUrls.empty());
}

TEST_F(PublishingTest, AddressChecks)
{
    mService.SetTakenAddresses({"taken"}, {"admin"});
    struct Case
    {
        const char* address;
        std::optional<WebServiceStandIn::Override> answer;
        int32_t status;
        bool unavailable;
    };
    const Case cases[] = {
        {"free-name", std::nullopt, TavrelWebLoader::kAddressAvailable, false},
        {"taken", std::nullopt, TavrelWebLoader::kAddressTaken, true},
        {"admin", std::nullopt, TavrelWebLoader::kAddressReserved, true},
        {"odd", WebServiceStandIn::Override{"GET", "/packages/odd/", 200, R"({"available":"yes"})"},
         TavrelWebLoader::kAddressUnreachable, false},
        {"judged-by-body",
         WebServiceStandIn::Override{"GET", "/packages/judged-by-body/", 500, R"({"available":true})"},
         TavrelWebLoader::kAddressAvailable, false},
        {"no-reason", WebServiceStandIn::Override{"GET", "/packages/no-reason/", 200, R"({"available":false})"},
         TavrelWebLoader::kAddressTaken, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.address);
        if (c.answer)
        {
            mService.AddOverride(*c.answer);
        }
        Loader()->CheckAddressAvailability(c.address);
        EXPECT_EQ(TavrelWebLoader::kAddressChecking, Loader()->GetAddressStatus());
        ASSERT_TRUE(Pump([this] { return Loader()->GetAddressStatus() != TavrelWebLoader::kAddressChecking; },
                         [this] { Loader()->HandlePublishReply(); }));
        EXPECT_EQ(c.status, Loader()->GetAddressStatus());
        EXPECT_EQ(c.unavailable, Loader()->IsAddressUnavailable());
    }
    // A name that would leave its path segment is sent encoded.
    Loader()->CheckAddressAvailability("../upload/x?y");
    ASSERT_TRUE(Pump([this] { return Loader()->GetAddressStatus() != TavrelWebLoader::kAddressChecking; },
                     [this] { Loader()->HandlePublishReply(); }));
    EXPECT_EQ("/packages/..%2Fupload%2Fx%3Fy/available", mService.Requests().back().path);
}
} // namespace Tvr::Test
