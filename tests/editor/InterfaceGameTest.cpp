// A small game made only through the editor interface: a new project, two scenes, objects of five kinds,
// a snippet and a snapshot, saved into a project folder. The folder named by TVR_INTERFACE_GAME_OUT
// receives the files and, in expected.txt, the first scene's report as the editor reads the saved file
// back; RunInterfaceGame.cmake packs the folder and has tavrel-player report the same scene.
#include "client/host/SceneReport.h"
#include "editor/interface/EditorInterface.h"
#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/game/Project.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/setup/HostInterface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Tvr::Test
{
TEST(InterfaceGameTest, BuildsASmallGameThroughTheInterface)
{
    const char* out = std::getenv("TVR_INTERFACE_GAME_OUT");
    if (out == nullptr || out[0] == '\0')
    {
        GTEST_SKIP() << "run by editor.interface.game";
    }
    const std::filesystem::path folder = std::filesystem::path(out) / "Harbour";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string sample = TVR_SOURCE_DIR "/examples/sample-game/";
    const std::string base = folder.string() + "/";

    AppRoot::DeleteInstance(0);
    Handle<AppRoot> root = GetEditorRoot(true);
    InstallEditorInterface(root);
    root->GetAssetDatabase()->SetAssetDirectory(base.c_str());
    root->GetProject()->Reset();
    ASSERT_TRUE(CopyFileIntoFolder((sample + "crate.png").c_str(), folder.string().c_str()));
    ASSERT_TRUE(CopyFileIntoFolder((sample + "chime.ogg").c_str(), folder.string().c_str()));

    // The dock: an image, a sound, a button, a region and a particle emitter, a snippet made of the crate
    // and placed again, and a snapshot.
    CreateNewScene();
    AddImageToScene((base + "crate.png").c_str(), 300, 200);
    const uint64_t crate = GetSelectedObject(0);
    AddSoundToScene((base + "chime.ogg").c_str(), 10, 10);
    AddButtonToScene(640, 600);
    CreateRegion();
    CreateParticleEmitter();
    SetObjectTransform(GetSelectedObject(0), 100.0f, 50.0f, 45.0f, 2.0f, 2.0f);
    ASSERT_TRUE(SaveObjectAsSnippet(crate, base.c_str()));
    AddSnippetToScene((base + "crate.snip").c_str(), 900, 250);
    std::vector<uint8_t> picture(64u * 36u * 4u, 128);
    RecordSnapshot(picture.data(), 64, 36, false, 4, -1);
    ASSERT_EQ(1, GetSnapshotCount());
    ASSERT_TRUE(SaveCurrentScene((base + "Dock.sne").c_str()));

    // The lighthouse: one more image under an empty parent.
    CreateNewScene();
    const uint64_t group = CreateEmptyObject();
    AddImageToScene((base + "crate.png").c_str(), -40, 20);
    ASSERT_TRUE(SetObjectParent(GetSelectedObject(0), group, 0));
    ASSERT_TRUE(SaveCurrentScene((base + "Lighthouse.sne").c_str()));

    root->GetProject()->SetStartScenePath("Dock.sne");
    ASSERT_TRUE(root->GetProject()->Save((base + "Harbour.tvp").c_str(), root->GetPackageStorage(), 0));

    // The editor reads its saved scene back: that is what the player must show.
    ASSERT_TRUE(LoadScene("Dock.sne"));
    const std::string report = DescribeCurrentScene();
    EXPECT_NE(std::string::npos, report.find("objects: 6"));
    std::ofstream(std::filesystem::path(out) / "expected.txt") << report;
    root = Handle<AppRoot>();
    AppRoot::DeleteInstance(0);
}
} // namespace Tvr::Test
