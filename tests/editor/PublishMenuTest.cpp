// Publishing reached from the editor's File menu with a signed-in account: the export of the publishing
// target builds the package in whole editor frames and the shell's frame uploads and publishes it to the
// local stand-in service, which then holds the package's bytes; the game's page opens in the browser.
#include "editor/interface/EditorInterface.h"
#include "editor/interface/ExternalDeploymentManager.h"
#include "editor/interface/OnlineServiceSettings.h"
#include "editor/services/EditorPackageBuilder.h"
#include "editor/shell/Alert.h"
#include "engine/app/AppRoot.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/setup/HostInterface.h"
#include "tests/editor/ShellFixture.h"
#include "tests/editor/WebServiceStandIn.h"
#include "tests/support/WaitFor.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::vector<std::string> sOpened;

bool Deploying()
{
    return Tvr::GetEditorRoot(false)->GetExternalDeploymentManager()->IsDeploying();
}

class PublishMenuTest : public ShellTest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The package is built in the temporary folder: this test's own.
        const char* kept = std::getenv("TMPDIR");
        mOldTemporary = kept != nullptr ? kept : "";
        setenv("TMPDIR", mRoot.Path().c_str(), 1);
        Tvr::OnlineServiceSettings::SetWebServiceAddress(mService.Url().c_str());
    }
    void TearDown() override
    {
        EditorClient_Windows::SetExportOperations({});
        ::SetOpenURLCallback(nullptr);
        Tvr::OnlineServiceSettings::SetWebServiceAddress("");
        ShellFixture::TearDown();
        if (mOldTemporary.empty())
        {
            unsetenv("TMPDIR");
        }
        else
        {
            setenv("TMPDIR", mOldTemporary.c_str(), 1);
        }
    }
    std::string mOldTemporary;
    Tvr::Test::WebServiceStandIn mService;
};
} // namespace

TEST_F(PublishMenuTest, TheExportMenuPublishesToTheService)
{
    Start();
    Tvr::InstallExportServices();
    EditorClient_Windows::ExportOperations exports;
    exports.startDeployment = &Tvr::StartExternalDeployment;
    EditorClient_Windows::SetExportOperations(exports);
    sOpened.clear();
    ::SetOpenURLCallback([](const char* url) { sOpened.emplace_back(url); });
    Tvr::SetAccountCredentials(true, "tok-5b1f0c9e", "author@example.com");
    const uint64_t target = Tvr::CreateExportPackage();
    Tvr::SetExportPackageName(target, "Tavrels");
    Tvr::SetExportPackageType(target, 4);
    Tvr::SetExternalDeploymentAddress(target, "lighthouse");

    EditorShell::Get().RefreshExportMenu();
    MenuItem* item = FindMenuItem(*EditorShell::Get().mainMenu, "File/Export Package/Export for Tavrels");
    ASSERT_NE(nullptr, item);
    item->action(item->userData);
    // The export begins once the frame without the menu was shown.
    Frame(3);
    Tvr::Test::WaitFor([this] { return !Tvr::IsExportRunning() && !Deploying(); },
                       [this]
                       {
                           Frame();
                           std::this_thread::sleep_for(std::chrono::milliseconds(1));
                       },
                       std::chrono::seconds(180));
    Frame();
    ASSERT_FALSE(Deploying());
    EXPECT_FALSE(Tvr::HasDeploymentFailed()) << Tvr::GetDeploymentStatusText();

    // The one package of the run, in a folder of its own under the temporary folder.
    std::vector<std::filesystem::path> packages;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(mRoot.Path()))
    {
        if (entry.path().filename() == "tvr-external-deploy.tvk")
        {
            packages.push_back(entry.path());
        }
    }
    ASSERT_EQ(1u, packages.size());
    EXPECT_EQ(0u, packages[0].parent_path().filename().string().rfind("tavrel-publish-", 0));
    std::ifstream file(packages[0], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, mService.Held("lighthouse"));
    EXPECT_EQ(1u, mService.RequestsTo("/publish/lighthouse/v1").size());
    EXPECT_EQ((std::vector<std::string>{mService.Url() + "/p/lighthouse/"}), sOpened);
}
