// The "Sign in to Tavrel" window in the editor's own frames, driven by simulated clicks against the local
// stand-in service: connect, the approval page opened once per code (and again on request), a refusal and a
// new attempt, cancel, an approved sign-in kept in the preferences, and sign-out; pictures against goldens.
#include "editor/panes/LoginPane.h"
#include "editor/interface/AccountManager.h"
#include "editor/interface/EditorInterface.h"
#include "editor/interface/OnlineServiceSettings.h"
#include "engine/app/AppRoot.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/setup/HostInterface.h"
#include "tests/editor/PaneFixture.h"
#include "tests/editor/WebServiceStandIn.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using namespace ShellTest;

namespace
{
constexpr const char* kTitle = "Sign in to Tavrel";
constexpr uint64_t kSecond = 1000000000ull;

class ManualClock : public Tvr::TimeManager::TimeSource
{
public:
    uint64_t Nanoseconds() override { return now; }
    uint64_t now = 1000 * kSecond;
};

std::vector<std::string> sOpened;

class LoginPaneTest : public PaneFixture
{
protected:
    void SetUp() override
    {
        PaneFixture::SetUp();
        Tvr::OnlineServiceSettings::SetWebServiceAddress(mService.Url().c_str());
        // The editor's own folder with the interface pictures: the window shows the logos.
        const std::filesystem::path assets = mRoot / "assets";
        std::filesystem::create_directories(assets);
        std::filesystem::create_directory_symlink(std::string(TVR_SOURCE_DIR) + "/shaders", assets / "shaders");
        std::filesystem::create_directory_symlink(std::string(TVR_SOURCE_DIR) + "/assets/ui", assets / "ui");
        mAssetFolder = assets.string();
        StartEditor();
        sOpened.clear();
        ::SetOpenURLCallback([](const char* url) { sOpened.emplace_back(url); });
        Tvr::GetEditorRoot(false)->GetAccountManager()->SetTimeSource(&mClock);
        Pane().open = true;
        Frame(2);
        ASSERT_TRUE(WindowActive(kTitle));
    }
    void TearDown() override
    {
        ::SetOpenURLCallback(nullptr);
        Tvr::OnlineServiceSettings::SetWebServiceAddress("");
        PaneFixture::TearDown();
    }
    static LoginPane& Pane() { return *static_cast<LoginPane*>(Fixed(EditorShell::kLogin)); }
    void ClickRect(const float (&rect)[4])
    {
        ASSERT_LT(rect[0], rect[2]);
        Click((rect[0] + rect[2]) * 0.5f, (rect[1] + rect[3]) * 0.5f);
    }
    // Editor frames until the condition holds (the answers arrive between them), at most five seconds.
    bool FramesUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 2500; ++i)
        {
            Frame();
            if (done())
            {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Connect, and the frames until the code is shown.
    void Connect()
    {
        ClickRect(Pane().secondRect);
        ASSERT_TRUE(FramesUntil([] { return Tvr::GetLoginUserCode()[0] != '\0'; }));
    }
    // The poll interval passes; the frames until the attempt ends.
    void ApproveOrRefuse()
    {
        mClock.now += 5 * kSecond;
        ASSERT_TRUE(FramesUntil([] { return !Tvr::IsAwaitingLoginApproval(); }));
        Frame(2);
    }
    size_t Authorizations() const
    {
        return mService.RequestsTo("/auth/device").size() - mService.RequestsTo("/auth/device/token").size();
    }

    Tvr::Test::WebServiceStandIn mService;
    ManualClock mClock;
};
} // namespace

// Connect opens the approval page once for the code; the link opens it again. A refusal in the browser
// ends the wait with its message, and Connect starts a new request.
TEST_F(LoginPaneTest, ARefusedSignInCanBeTriedAgain)
{
    EXPECT_TRUE(PaneMatchesGolden(kTitle, "login_pane_signed_out"));
    mService.SetOutcome(Tvr::Test::WebServiceStandIn::SignInOutcome::Deny);
    Connect();
    Frame(3);
    const std::string approval = mService.Url() + "/device?user_code=WDJB-MJHT";
    EXPECT_EQ(std::vector<std::string>{approval}, sOpened);
    EXPECT_TRUE(Pane().approvalPageOpened);
    ClickRect(Pane().reopenLinkRect);
    EXPECT_EQ((std::vector<std::string>{approval, approval}), sOpened);

    ApproveOrRefuse();
    EXPECT_TRUE(Tvr::WasLoginRefused());
    EXPECT_FALSE(Pane().connectRequested);
    EXPECT_TRUE(PaneMatchesGolden(kTitle, "login_pane_refused"));

    mService.SetOutcome(Tvr::Test::WebServiceStandIn::SignInOutcome::Approve);
    Connect();
    EXPECT_FALSE(Tvr::HasLoginFailed());
    EXPECT_EQ(2u, Authorizations());
    EXPECT_EQ(3u, sOpened.size());
}

// Cancel while waiting stops the request and closes the window; opened again it is signed out.
TEST_F(LoginPaneTest, CancelWhileWaitingClosesThePane)
{
    Connect();
    ClickRect(Pane().cancelRect);
    Frame(2);
    EXPECT_FALSE(Tvr::IsAwaitingLoginApproval());
    EXPECT_FALSE(Pane().open);
    EXPECT_FALSE(WindowActive(kTitle));
    Pane().open = true;
    Frame(2);
    ASSERT_TRUE(WindowActive(kTitle));
    EXPECT_FALSE(Tvr::HasLoginFailed());
    EXPECT_EQ(1u, Authorizations());
    EXPECT_TRUE(PaneMatchesGolden(kTitle, "login_pane_signed_out"));
}

// An approved sign-in shows the account and is written to the preferences (the e-mail in the file, the
// token not); Sign Out signs out and writes them again.
TEST_F(LoginPaneTest, ApprovedSignInIsKeptUntilSignOut)
{
    Connect();
    ApproveOrRefuse();
    ASSERT_TRUE(Tvr::IsSignedIn());
    EXPECT_FALSE(Pane().connectRequested);
    EXPECT_TRUE(PaneMatchesGolden(kTitle, "login_pane_signed_in"));
    const std::string prefs = EditorShell::Get().localDataFolder + "tavrel.prefs";
    ASSERT_TRUE(std::filesystem::exists(prefs));
    const auto contains = [&prefs](const std::string& text)
    {
        std::ifstream file(prefs, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        return bytes.find(text) != std::string::npos;
    };
    EXPECT_TRUE(contains("author@example.com"));
    EXPECT_FALSE(contains("tok-5b1f0c9e"));

    ClickRect(Pane().secondRect);
    Frame(2);
    EXPECT_FALSE(Tvr::IsSignedIn());
    EXPECT_FALSE(contains("author@example.com"));
}
