// The export reached from the editor's File menu: the "Export for" item of a target runs the host's export
// command in whole editor frames, and the shell shows a failed export once in its alert.
#include "editor/shell/Alert.h"
#include "tests/editor/ExportWiring.h"
#include "tests/editor/ShellFixture.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace
{
// Every file dialog answers with the one path.
class AnswerDialogs : public HostDialogs
{
public:
    explicit AnswerDialogs(std::string path) : mPath(std::move(path)) {}
    Answer AskYesNoCancel(const char*, const char*) override { return Answer::No; }
    void ChooseFile(const FileRequest&, FileAnswer answer) override { answer(mPath); }

private:
    std::string mPath;
};

class ExportMenuTest : public ShellTest::ShellFixture
{
protected:
    void InstallExports() { ShellTest::InstallExportWiring(*mClient); }
    void TearDown() override
    {
        ShellTest::RemoveExportWiring();
        ShellFixture::TearDown();
    }
    // Frames until the export's package build has ended.
    void FramesUntilExported()
    {
        for (int i = 0; i < 2000 && Tvr::IsExportRunning(); ++i)
        {
            Frame();
        }
        ASSERT_FALSE(Tvr::IsExportRunning());
        Frame();
    }
    MenuItem* ExportItem(const char* name)
    {
        EditorShell::Get().RefreshExportMenu();
        return FindMenuItem(*EditorShell::Get().mainMenu,
                            (std::string("File/Export Package/Export for ") + name).c_str());
    }
};
} // namespace

TEST_F(ExportMenuTest, TheFileMenuExportsAPackageAndShowsAFailureOnce)
{
    Start();
    InstallExports();
    const std::string package = mRoot / "Lighthouse.tvk";
    mClient->SetDialogs(std::make_unique<AnswerDialogs>(package));
    const uint64_t web = Tvr::CreateExportPackage();
    Tvr::SetExportPackageName(web, "Web");
    Tvr::SetExportPackageType(web, 2);
    MenuItem* item = ExportItem("Web");
    ASSERT_NE(nullptr, item);
    ASSERT_TRUE(item->enabled);
    item->action(item->userData);
    FramesUntilExported();
    int status = -1;
    if (FILE* pipe = popen(("tar -tf '" + package + "' | grep -c '^project.tvp$'").c_str(), "r"))
    {
        char line[16] = {};
        EXPECT_NE(nullptr, std::fgets(line, sizeof(line), pipe));
        EXPECT_STREQ("1\n", line);
        status = pclose(pipe);
    }
    EXPECT_EQ(0, status);

    // A standalone target without a player build fails: the alert says so once.
    EditorClient_Windows::SetPlayersFolder(mRoot / "no-players");
    mClient->SetDialogs(std::make_unique<AnswerDialogs>(mRoot.Path()));
    const uint64_t linuxTarget = Tvr::CreateExportPackage();
    Tvr::SetExportPackageName(linuxTarget, "Linux");
    Tvr::SetExportPackageType(linuxTarget, 5);
    item = ExportItem("Linux");
    ASSERT_NE(nullptr, item);
    item->action(item->userData);
    FramesUntilExported();
    EditorClient_Windows::SetPlayersFolder("");
    ModalDialog* alert = EditorShell::Get().GetAlert();
    ASSERT_NE(nullptr, alert);
    EXPECT_TRUE(alert->open);
    EXPECT_EQ("The game data was exported, but the game could not be assembled. See the debug log for the reason.",
              alert->message);
    EXPECT_FALSE(Tvr::HasDeploymentFailed());
}
