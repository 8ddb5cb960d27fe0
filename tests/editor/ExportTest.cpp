// Exporting the sample game from the editor: through the host's export commands (the dialogs answered from a
// script) into the deployment, the package builder's jobs and the host's assembly from player builds. The
// results are read by tools nobody here wrote: GNU tar, zipinfo, ffprobe and mpg123.
#include "editor/engine_ext/Editor.h"
#include "editor/engine_ext/EditorScene.h"
#include "editor/interface/EditorInterface.h"
#include "editor/interface/StandaloneBuildLoader.h"
#include "editor/services/EditorPackageBuilder.h"
#include "editor/services/PlayerZip.h"
#include "editor/windows/EditorClient_Windows.h"
#include "editor/windows/FileSystem_Windows.h"
#include "engine/actions/SpawnSnippetAction.h"
#include "engine/app/AppRoot.h"
#include "engine/app/PackageBuilder.h"
#include "engine/app/PackageStorage.h"
#include "engine/assets/AsepriteAsset.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SoundAsset.h"
#include "engine/components/ActionLibraryComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/JobManager.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectTracker.h"
#include "engine/game/Project.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/sequence/ActionSequence.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/setup/HostInterface.h"
#include "tests/support/AsepriteWriter.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using Tvr::Test::ReadWholeFile;
using Tvr::Test::TempFolder;
using Tvr::Test::WriteWholeFile;
namespace fs = std::filesystem;

namespace
{
const std::string kGame = "The Lighthouse Keeper";

std::string RunCommand(const std::string& command, int* status = nullptr)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        std::array<char, 4096> buffer{};
        size_t read = 0;
        while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        {
            out.append(buffer.data(), read);
        }
        const int result = pclose(pipe);
        if (status != nullptr)
        {
            *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
        }
    }
    return out;
}

std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

// The file dialogs answered in order from a list (an empty answer cancels).
class ScriptedFileDialogs : public HostDialogs
{
public:
    void Ask(const char*, const std::string&, Answered answered) override { answered(answer); }
    Answer answer = Answer::No;
    void ChooseFile(const FileRequest& request, FileAnswer answer) override
    {
        requests.push_back(request);
        const std::string chosen = files.empty() ? std::string() : files.front();
        if (!files.empty())
        {
            files.pop_front();
        }
        answer(chosen);
    }
    std::deque<std::string> files;
    std::vector<FileRequest> requests;
};

std::vector<std::string> sAlerts;
std::vector<std::string> sProgress;

void WriteExecutable(const std::string& path, const std::string& text)
{
    WriteWholeFile(path, text);
    ::chmod(path.c_str(), 0755);
}

class ExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mProject = mRoot / "sample-game";
        fs::copy(std::string(TVR_SOURCE_DIR) + "/examples/sample-game", mProject, fs::copy_options::recursive);
        mOldFiles = gFileSystem;
        gFileSystem = &mFiles;
        setenv("XDG_CONFIG_HOME", (mRoot / "config").c_str(), 1);
        mFiles.Initialize(mRoot.Path().c_str(), "Assets");
        Tvr::AssetDatabase::SetInternalAssetDirectory(TVR_INTERNAL_ASSETS_DIR);
        mClient = std::make_unique<EditorClient_Windows>();
        Tvr::InstallEditorInterface(Tvr::GetEditorRoot(true));
        Tvr::InstallExportServices();
        EditorClient_Windows::ExportOperations exports;
        exports.startDeployment = &Tvr::StartExternalDeployment;
        exports.updatePlayerZip = &UpdatePlayerZip;
        exports.alert = [](const char* message) { sAlerts.push_back(message); };
        exports.describeUnstartable = &Tvr::DescribeUnstartableExport;
        EditorClient_Windows::SetExportOperations(exports);
        sClient = mClient.get();
        Tvr::SetAssembleGameCallback([](const char* packagePath, uint64_t target, std::string& why)
                                     { return sClient->ExportPlayerForTarget(packagePath, target, why); });
        Tvr::SetProgressCallbacks([](const char* title) { sProgress.push_back(std::string("begin ") + title); },
                                  nullptr, [] { sProgress.push_back("end"); });
        EditorClient_Windows::SetPlayersFolder(mRoot / "Players");
        auto dialogs = std::make_unique<ScriptedFileDialogs>();
        mDialogs = dialogs.get();
        mClient->SetDialogs(std::move(dialogs));
        mClient->OpenProjectCommand(mProject.c_str());
        ASSERT_TRUE(mClient->OpenSceneCommand("Shore.sne", true));
        sAlerts.clear();
        sProgress.clear();
    }
    void TearDown() override
    {
        Tvr::SetProgressCallbacks(nullptr, nullptr, nullptr);
        Tvr::SetAssembleGameCallback(nullptr);
        EditorClient_Windows::SetExportOperations({});
        EditorClient_Windows::SetPlayersFolder("");
        mClient.reset();
        sClient = nullptr;
        unsetenv("XDG_CONFIG_HOME");
        DisposeEngine();
        gFileSystem = mOldFiles;
    }

    uint64_t Target(Tvr::Project::ExportPackageType type)
    {
        const uint64_t id = Tvr::CreateExportPackage();
        Tvr::SetExportPackageType(id, static_cast<uint32_t>(type));
        return id;
    }

    // Editor frames (the main-thread jobs, the progress hand-over, the deployment step) until the build ends.
    void RunExport()
    {
        Tvr::Handle<Tvr::AppRoot> root = Tvr::GetEditorRoot(false);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (root->GetPackageBuilder()->IsBuildInProgress() && std::chrono::steady_clock::now() < deadline)
        {
            root->GetJobManager()->Update();
            root->GetEditor()->PumpProgress();
            Tvr::UpdateExternalDeployment();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        root->GetEditor()->PumpProgress();
        ASSERT_FALSE(root->GetPackageBuilder()->IsBuildInProgress()) << "the export did not end";
    }

    // The deployment's failure as the shell shows it: once, then cleared.
    std::string TakeFailure()
    {
        if (!Tvr::HasDeploymentFailed())
        {
            return "";
        }
        const std::string text = Tvr::GetDeploymentStatusText();
        Tvr::ClearDeploymentFailure();
        EXPECT_FALSE(Tvr::HasDeploymentFailed());
        return text;
    }

    // Exports the project as a plain package into the file and returns tar's listing of it.
    std::string ExportPlainPackage(const std::string& package)
    {
        fs::create_directories(fs::path(package).parent_path());
        mDialogs->files = {package};
        mClient->ExportPackageFileCommand(Target(Tvr::Project::ExportPackageType::Web));
        RunExport();
        EXPECT_EQ("", TakeFailure());
        return RunCommand("tar -tf " + Quoted(package));
    }
    // Exports the game into the folder and returns the game's own folder there; the export must succeed.
    fs::path ExportGameInto(const fs::path& folder, uint64_t target)
    {
        fs::create_directories(folder);
        mDialogs->files = {folder.string()};
        mClient->ExportGameToFolder(target);
        RunExport();
        EXPECT_EQ("", TakeFailure());
        return folder / kGame;
    }
    // How many chunks of each type the scene file's bytes hold (-1 each when they do not decode).
    static std::vector<int> ChunkCounts(const std::string& bytes, const std::vector<int>& types)
    {
        auto* data = new unsigned char[bytes.size()];
        std::copy(bytes.begin(), bytes.end(), data);
        Tvr::Handle<Tvr::Archive> archive(Tvr::ObjectTracker::CreateObject<Tvr::Archive>(0));
        std::vector<int> counts(types.size(), -1);
        if (archive->DecodeBuffer(data, bytes.size()))
        {
            for (size_t i = 0; i < types.size(); ++i)
            {
                counts[i] = archive->GetCount(types[i]);
            }
        }
        return counts;
    }

    // The first scene a package's project file names.
    static std::string PackagedFirstScene(const std::string& package)
    {
        const std::string bytes = ReadWholeFile(package);
        Tvr::Handle<Tvr::PackageStorage> storage(Tvr::ObjectTracker::CreateObject<Tvr::PackageStorage>(0));
        uint8_t* data = nullptr;
        uint64_t size = 0;
        if (!storage->AddSourcePackageFromBuffer(bytes.data(), bytes.size()) ||
            !storage->Load("project.tvp", &data, &size))
        {
            return "(no project file)";
        }
        Tvr::Handle<Tvr::Archive> archive(Tvr::ObjectTracker::CreateObject<Tvr::Archive>(0));
        archive->DecodeBuffer(data, size);
        std::string scene;
        archive->ReadFirstString(Tvr::MakeTypeID("STRT"), scene);
        return scene;
    }
    // With the editor's own player build (TVR_EXPORT_PLAYERS), the exported Linux game's report after a few
    // frames of its first scene, and its exit status; empty without one.
    std::string PlayExportedGame(const fs::path& game, int* status)
    {
        if (std::getenv("TVR_EXPORT_PLAYERS") == nullptr)
        {
            return "";
        }
        const std::string data = mRoot / "game-data";
        return RunCommand("cd " + Quoted(game.string()) + " && XDG_DATA_HOME=" + Quoted(data) +
                              " SDL_AUDIODRIVER=dummy ./" + Quoted(kGame) + " --headless --frames 3 --report 2>&1",
                          status);
    }
    void UseRealPlayers()
    {
        if (const char* players = std::getenv("TVR_EXPORT_PLAYERS"))
        {
            EditorClient_Windows::SetPlayersFolder(players);
        }
        else
        {
            WriteExecutable(mRoot / "Players/Linux/tavrel-player", "#!/bin/sh\n");
        }
    }

    static inline EditorClient_Windows* sClient = nullptr;
    TempFolder mRoot{"tvr-export"};
    std::string mProject;
    FileSystem_Windows mFiles;
    FileSystem_Base* mOldFiles = nullptr;
    std::unique_ptr<EditorClient_Windows> mClient;
    ScriptedFileDialogs* mDialogs = nullptr;
};

double Duration(const std::string& file)
{
    return std::atof(RunCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 " + Quoted(file)).c_str());
}
} // namespace

TEST_F(ExportTest, APlainPackageIsATarOfTheReachableGameWithItsSoundsAsMp3)
{
    // A sound that does not decode: named in the log, shipped empty, and the rest exported all the same.
    WriteWholeFile(mProject + "/broken.wav", "RIFF, but no sound follows");
    Tvr::Handle<Tvr::SoundAsset> broken =
        Tvr::GetEditorRoot(false)->GetAssetDatabase()->LoadAsset<Tvr::SoundAsset>("broken.wav", true);
    static std::vector<std::string> errors;
    errors.clear();
    Tvr::SetLogCallbacks(nullptr, [](const char* line) { errors.push_back(line); });
    const uint64_t target = Target(Tvr::Project::ExportPackageType::Web);
    const std::string package = mRoot / "out/Lighthouse.tvk";
    fs::create_directories(mRoot / "out");
    mDialogs->files = {package};
    mClient->ExportPackageFileCommand(target);
    ASSERT_EQ(1u, mDialogs->requests.size());
    EXPECT_EQ(FileRequest::Kind::Save, mDialogs->requests[0].kind);
    ASSERT_EQ(1u, mDialogs->requests[0].filters.size());
    EXPECT_EQ("*.tvk", mDialogs->requests[0].filters[0].second);
    RunExport();
    Tvr::SetLogCallbacks(nullptr, nullptr);
    EXPECT_EQ("", TakeFailure());
    // Named by the sound's encoder, and once more in the export's own word on what the game lacks.
    EXPECT_EQ(2, std::count_if(errors.begin(), errors.end(),
                               [](const std::string& line) { return line.find("broken.wav") != std::string::npos; }));
    EXPECT_EQ(1, std::count_if(errors.begin(), errors.end(),
                               [](const std::string& line)
                               {
                                   return line.find("without files it names") != std::string::npos &&
                                          line.find("broken.wav (it does not decode as a sound)") != std::string::npos;
                               }));
    // The progress bar opened for the export and closed at its end; the scene open before is open again.
    ASSERT_FALSE(sProgress.empty());
    EXPECT_EQ("begin Export Package", sProgress.front());
    EXPECT_EQ("end", sProgress.back());
    EXPECT_EQ("Shore.sne", Tvr::GetCurrentScenePath());

    int status = -1;
    const std::string listing = RunCommand("tar -tf " + Quoted(package), &status);
    ASSERT_EQ(0, status) << listing;
    for (const char* member : {"project.tvp", "Title.sne", "Shore.sne", "Lighthouse.sne", "Lamp Room.sne", "music.ogg",
                               "click.wav", "keeper.png", "Text Database.txt"})
    {
        EXPECT_NE(std::string::npos, listing.find(std::string(member) + "\n")) << member << " missing:\n" << listing;
    }
    // Each member once.
    EXPECT_EQ(1u,
              [&]
              {
                  size_t count = 0;
                  for (size_t at = listing.find("Shore.sne\n"); at != std::string::npos;
                       at = listing.find("Shore.sne\n", at + 1))
                  {
                      ++count;
                  }
                  return count;
              }());
    const std::string unpacked = mRoot / "unpacked";
    fs::create_directories(unpacked);
    RunCommand("tar -xf " + Quoted(package) + " -C " + Quoted(unpacked), &status);
    ASSERT_EQ(0, status);

    // Sounds keep their names but are MP3 now: 48,000 Hz stereo of the source's length.
    for (const char* sound : {"music.ogg", "click.wav"})
    {
        const std::string exported = unpacked + "/" + sound;
        const std::string probe = RunCommand("ffprobe -v error -show_entries stream=codec_name,channels,sample_rate "
                                             "-of csv=p=0 " +
                                             Quoted(exported));
        EXPECT_EQ("mp3,48000,2\n", probe) << sound;
        EXPECT_NEAR(Duration(mProject + "/" + sound), Duration(exported), 0.06) << sound;
        RunCommand("mpg123 -q -t " + Quoted(exported) + " 2>&1", &status);
        EXPECT_EQ(0, status) << sound;
    }

    EXPECT_TRUE(fs::exists(unpacked + "/broken.wav"));
    EXPECT_EQ(0u, fs::file_size(unpacked + "/broken.wav"));

    // The players' way in: the package from memory, no file opened.
    const std::string bytes = ReadWholeFile(package);
    Tvr::Handle<Tvr::PackageStorage> storage(Tvr::ObjectTracker::CreateObject<Tvr::PackageStorage>(0));
    ASSERT_TRUE(storage->AddSourcePackageFromBuffer(bytes.data(), bytes.size()));
    EXPECT_TRUE(storage->Exists("project.tvp"));
    uint8_t* data = nullptr;
    uint64_t size = 0;
    ASSERT_TRUE(storage->Load("Title.sne", &data, &size));
    EXPECT_GT(size, 0u);
    delete[] data;
}

// A 32 x 32 pixel-art sprite drawn in an Aseprite file: the exported game, reading the package the way the
// players do, shows every pixel exactly as the editor does.
TEST_F(ExportTest, ExportedPixelArtShowsEveryPixelAsTheEditorDoes)
{
    Tvr::Test::AsepriteWriter writer(32, 32);
    writer.BeginFrame();
    writer.Layer("sprite");
    std::vector<uint8_t> pixels;
    const std::array<std::array<uint8_t, 4>, 6> inks = {{{0, 0, 0, 0},
                                                         {28, 22, 38, 255},
                                                         {214, 96, 52, 255},
                                                         {245, 218, 120, 255},
                                                         {64, 140, 210, 255},
                                                         {255, 255, 255, 160}}};
    for (int y = 0; y < 32; ++y)
    {
        for (int x = 0; x < 32; ++x)
        {
            // A round body with an outline, a stripe and a half-transparent highlight: hard edges throughout.
            const int dx = x - 16;
            const int dy = y - 16;
            const int d = dx * dx + dy * dy;
            const size_t ink = d > 196            ? 0
                               : d > 150          ? 1
                               : (y / 4) % 3 == 0 ? 4
                               : (x + y) % 7 == 0 ? 5
                                                  : 2 + (x / 6) % 2;
            pixels.insert(pixels.end(), inks[ink].begin(), inks[ink].end());
        }
    }
    writer.Cel(0, 0, 0, 32, 32, pixels);
    const std::vector<uint8_t> file = writer.Finish();
    WriteWholeFile(mProject + "/sprite.aseprite", std::string(file.begin(), file.end()));
    Tvr::Handle<Tvr::AppRoot> root = Tvr::GetEditorRoot(false);
    Tvr::Handle<Tvr::ImageAsset> shown = Tvr::LoadImageAsset("sprite.aseprite", true, root->GetPool());
    ASSERT_TRUE(shown.Valid());
    ASSERT_NE(dynamic_cast<Tvr::AsepriteAsset*>(shown.Get()), nullptr);
    ASSERT_EQ(shown->GetWidth(), 32);
    ASSERT_EQ(shown->GetHeight(), 32);
    ASSERT_EQ(shown->GetChannels(), 4);
    Tvr::Handle<Tvr::ImageAsset> painted = Tvr::LoadImageAsset("keeper.png", true, root->GetPool());
    ASSERT_TRUE(painted.Valid());
    // A smoothly shaded Aseprite picture under fine grain, larger than the pictures stored losslessly for
    // their size: lossy coding would be chosen for it from a PNG, and it is smaller, but an Aseprite file is
    // always stored exactly.
    Tvr::Test::AsepriteWriter shadedWriter(200, 150);
    shadedWriter.BeginFrame();
    shadedWriter.Layer("backdrop");
    std::vector<uint8_t> shadedPixels;
    uint32_t seed = 11;
    for (int y = 0; y < 150; ++y)
    {
        for (int x = 0; x < 200; ++x)
        {
            seed = seed * 1664525u + 1013904223u;
            const int grain = static_cast<int>(seed >> 28) - 8;
            const double shade = 0.5 + 0.5 * std::sin(x * 0.03) * std::cos(y * 0.04);
            shadedPixels.insert(shadedPixels.end(), {static_cast<uint8_t>(40 + shade * 180 + grain),
                                                     static_cast<uint8_t>(60 + shade * 120 - grain),
                                                     static_cast<uint8_t>(90 + shade * 90 + grain), 255});
        }
    }
    shadedWriter.Cel(0, 0, 0, 200, 150, shadedPixels);
    const std::vector<uint8_t> shadedFile = shadedWriter.Finish();
    WriteWholeFile(mProject + "/shaded.aseprite", std::string(shadedFile.begin(), shadedFile.end()));
    Tvr::Handle<Tvr::ImageAsset> shaded = Tvr::LoadImageAsset("shaded.aseprite", true, root->GetPool());
    ASSERT_TRUE(shaded.Valid());
    ASSERT_EQ(shaded->GetWidth(), 200);
    // A cut-out whose fully transparent pixels hold a colour of their own, as painting programs leave it:
    // filtering reads that colour at the edges of the opaque part, so it is kept under the transparency.
    std::vector<uint8_t> cutoutPixels;
    for (int y = 0; y < 24; ++y)
    {
        for (int x = 0; x < 24; ++x)
        {
            const bool inside = x >= 6 && x < 18 && y >= 6 && y < 18;
            cutoutPixels.insert(cutoutPixels.end(), inside ? std::initializer_list<uint8_t>{20, 60, 200, 255}
                                                           : std::initializer_list<uint8_t>{180, 90, 40, 0});
        }
    }
    uint8_t* cutoutPng = nullptr;
    int32_t cutoutSize = 0;
    ASSERT_TRUE(Tvr::EncodePixelsAsPng(cutoutPixels.data(), 24, 24, 4, &cutoutPng, cutoutSize));
    WriteWholeFile(mProject + "/cutout.png", std::string(reinterpret_cast<const char*>(cutoutPng), size_t(cutoutSize)));
    Tvr::FreePng(cutoutPng);
    Tvr::Handle<Tvr::ImageAsset> cutout = Tvr::LoadImageAsset("cutout.png", true, root->GetPool());
    ASSERT_TRUE(cutout.Valid());
    ASSERT_EQ(cutout->GetChannels(), 4);
    ASSERT_EQ(0, std::memcmp(cutout->GetPixels(), cutoutPixels.data(), cutoutPixels.size())) << "as painted";
    const struct
    {
        const char* name;
        Tvr::Handle<Tvr::ImageAsset> image;
        std::vector<uint8_t> pixels;
    } shownInEditor[] = {
        {"sprite.aseprite", shown, std::vector<uint8_t>(shown->GetPixels(), shown->GetPixels() + 32 * 32 * 4)},
        // The sample's keeper, painted in flat colours, is a picture lossy coding would change as well.
        {"keeper.png", painted,
         std::vector<uint8_t>(painted->GetPixels(),
                              painted->GetPixels() + size_t(painted->GetWidth()) * painted->GetHeight() * 4)},
        {"shaded.aseprite", shaded, std::vector<uint8_t>(shaded->GetPixels(), shaded->GetPixels() + 200 * 150 * 4)},
        {"cutout.png", cutout, cutoutPixels},
    };

    const std::string package = mRoot / "out/Sprite.tvk";
    fs::create_directories(mRoot / "out");
    mDialogs->files = {package};
    mClient->ExportPackageFileCommand(Target(Tvr::Project::ExportPackageType::Web));
    RunExport();
    EXPECT_EQ("", TakeFailure());

    const std::string bytes = ReadWholeFile(package);
    Tvr::Handle<Tvr::PackageStorage> storage(Tvr::ObjectTracker::CreateObject<Tvr::PackageStorage>(0));
    ASSERT_TRUE(storage->AddSourcePackageFromBuffer(bytes.data(), bytes.size()));
    for (const auto& editor : shownInEditor)
    {
        SCOPED_TRACE(editor.name);
        uint8_t* data = nullptr;
        uint64_t size = 0;
        ASSERT_TRUE(storage->Load(editor.name, &data, &size));
        ASSERT_GT(size, 16u);
        EXPECT_EQ("VP8L", std::string(reinterpret_cast<const char*>(data) + 12, 4));
        // The players load the exported file as a plain image.
        Tvr::Handle<Tvr::ImageAsset> played(Tvr::ObjectTracker::CreateObject<Tvr::ImageAsset>(0));
        played->DecodeRawData(data, static_cast<int>(size));
        delete[] data;
        ASSERT_EQ(played->GetWidth(), editor.image->GetWidth());
        ASSERT_EQ(played->GetHeight(), editor.image->GetHeight());
        ASSERT_EQ(played->GetChannels(), 4);
        int differing = 0;
        for (size_t i = 0; i < editor.pixels.size(); i += 4)
        {
            differing += std::memcmp(played->GetPixels() + i, editor.pixels.data() + i, 4) != 0 ? 1 : 0;
        }
        EXPECT_EQ(0, differing);
    }
}

// WebP holds no side past 16383 pixels: a 16384-wide strip (as large as an image may be) is stored as a PNG,
// whole, which the players decode to the editor's pixels.
TEST_F(ExportTest, APictureWiderThanWebPHoldsIsStoredWholeAsAPng)
{
    const int width = 16384;
    const int height = 64;
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            pixels.insert(pixels.end(),
                          {static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(y * 4), 255});
        }
    }
    Tvr::Test::AsepriteWriter writer(width, height);
    writer.BeginFrame();
    writer.Layer("strip");
    writer.Cel(0, 0, 0, static_cast<uint16_t>(width), static_cast<uint16_t>(height), pixels);
    const std::vector<uint8_t> file = writer.Finish();
    WriteWholeFile(mProject + "/strip.aseprite", std::string(file.begin(), file.end()));
    Tvr::Handle<Tvr::ImageAsset> shown =
        Tvr::LoadImageAsset("strip.aseprite", true, Tvr::GetEditorRoot(false)->GetPool());
    ASSERT_TRUE(shown.Valid());
    ASSERT_EQ(shown->GetWidth(), width);

    const std::string package = mRoot / "out/Strip.tvk";
    fs::create_directories(mRoot / "out");
    mDialogs->files = {package};
    mClient->ExportPackageFileCommand(Target(Tvr::Project::ExportPackageType::Web));
    RunExport();
    EXPECT_EQ("", TakeFailure());

    const std::string bytes = ReadWholeFile(package);
    Tvr::Handle<Tvr::PackageStorage> storage(Tvr::ObjectTracker::CreateObject<Tvr::PackageStorage>(0));
    ASSERT_TRUE(storage->AddSourcePackageFromBuffer(bytes.data(), bytes.size()));
    uint8_t* data = nullptr;
    uint64_t size = 0;
    ASSERT_TRUE(storage->Load("strip.aseprite", &data, &size));
    ASSERT_GT(size, 8u);
    EXPECT_EQ("\x89PNG", std::string(reinterpret_cast<const char*>(data), 4));
    Tvr::Handle<Tvr::ImageAsset> played(Tvr::ObjectTracker::CreateObject<Tvr::ImageAsset>(0));
    played->DecodeRawData(data, static_cast<int>(size));
    delete[] data;
    EXPECT_FALSE(played->IsLoadFailed());
    ASSERT_EQ(played->GetWidth(), width);
    ASSERT_EQ(played->GetHeight(), height);
    ASSERT_EQ(played->GetChannels(), 4);
    EXPECT_EQ(0, std::memcmp(played->GetPixels(), pixels.data(), pixels.size()));
}

TEST_F(ExportTest, ALinuxGameIsAFolderWithThePlayerRenamedAndItsPackageInAssets)
{
    const char* out = std::getenv("TVR_EXPORT_OUT");
    // The playthrough check (tests/editor/RunExportedGame.cmake) exports with the editor's own player build.
    const std::string parent = out != nullptr ? std::string(out) : mRoot / "exports";
    if (const char* players = std::getenv("TVR_EXPORT_PLAYERS"))
    {
        EditorClient_Windows::SetPlayersFolder(players);
    }
    else
    {
        WriteExecutable(mRoot / "Players/Linux/tavrel-player", "#!/bin/sh\n");
        WriteWholeFile(mRoot / "Players/Linux/Assets/shaders/sprite.vert", "void main() {}\n");
    }
    fs::create_directories(parent);
    const uint64_t target = Target(Tvr::Project::ExportPackageType::Linux);
    mDialogs->files = {parent};
    mClient->ExportGameToFolder(target);
    ASSERT_EQ(1u, mDialogs->requests.size());
    EXPECT_EQ("Choose where to create the game folder", mDialogs->requests[0].title);
    RunExport();
    EXPECT_EQ("", TakeFailure());
    const fs::path game = fs::path(parent) / kGame;
    EXPECT_TRUE(fs::exists(game / kGame));
    EXPECT_NE(fs::perms::none, fs::status(game / kGame).permissions() & fs::perms::owner_exec);
    EXPECT_FALSE(fs::exists(game / "tavrel-player"));
    EXPECT_FALSE(fs::exists(game / "data.tvk"));
    EXPECT_TRUE(fs::is_directory(game / "Assets/shaders"));
    int status = -1;
    const std::string listing = RunCommand("tar -tf " + Quoted((game / "Assets/data.tvk").string()), &status);
    EXPECT_EQ(0, status);
    EXPECT_NE(std::string::npos, listing.find("project.tvp\n"));
    // The next export's browser opens where this one went.
    mDialogs->files = {""};
    mClient->ExportGameToFolder(target);
    ASSERT_EQ(2u, mDialogs->requests.size());
    EXPECT_EQ(parent, mDialogs->requests[1].folder);
}

TEST_F(ExportTest, WindowsAndMacGamesAreMadeFromTheirPlayerBuilds)
{
    WriteWholeFile(mRoot / "Players/Windows/Player.exe", "MZ player");
    WriteWholeFile(mRoot / "Players/Windows/Player.dll", "library");
    WriteWholeFile(mRoot / "Players/Windows/data/readme.txt", "kept");
    WriteWholeFile(mRoot / "Players/WindowsSteam/SteamPlayer.exe", "MZ steam player");
    fs::copy_file(std::string(TVR_SOURCE_DIR) + "/tests/editor/data/player-zip/MacOS.zip", mRoot / "Players/MacOS.zip");

    const uint64_t windows = Target(Tvr::Project::ExportPackageType::Windows);
    const fs::path game = ExportGameInto(mRoot / "out", windows);
    EXPECT_EQ("MZ player", ReadWholeFile(game / (kGame + ".exe")));
    EXPECT_FALSE(fs::exists(game / "Player.exe"));
    EXPECT_EQ("library", ReadWholeFile(game / "Player.dll"));
    EXPECT_EQ("kept", ReadWholeFile(game / "data/readme.txt"));
    EXPECT_TRUE(fs::exists(game / "data.tvk"));

    // A Steam target takes the Steam build; exporting again into the same folder reuses it.
    Tvr::SetExportPackageSteamAppId(windows, 480);
    ExportGameInto(mRoot / "out", windows);
    EXPECT_EQ("MZ steam player", ReadWholeFile(game / (kGame + ".exe")));

    const fs::path macGame = ExportGameInto(mRoot / "mac", Target(Tvr::Project::ExportPackageType::MacOS));
    EXPECT_FALSE(fs::exists(macGame / "data.tvk"));
    const std::string zip = (macGame / (kGame + ".zip")).string();
    int status = -1;
    const std::string listing = RunCommand("zipinfo " + Quoted(zip), &status);
    ASSERT_EQ(0, status) << listing;
    EXPECT_NE(std::string::npos, listing.find(" data.tvk\n")) << listing;
    EXPECT_NE(std::string::npos, listing.find(" " + kGame + ".app/")) << listing;
    EXPECT_EQ(std::string::npos, listing.find("Tavrel Player.app/")) << listing;
    // The player's program inside the bundle is still executable.
    EXPECT_NE(std::string::npos, listing.find("-rwxr-xr-x")) << listing;
    RunCommand("unzip -tq " + Quoted(zip), &status);
    EXPECT_EQ(0, status);
}

TEST_F(ExportTest, ExportsThatCannotBeMadeSayWhyOnce)
{
    fs::create_directories(mRoot / "out");
    const uint64_t linuxTarget = Target(Tvr::Project::ExportPackageType::Linux);

    // No player build, a player build without a program, and a damaged macOS player archive (an entry
    // claiming 4 GiB): the game cannot be assembled, the reason is said, and nothing is left in the folder.
    const std::string players = (mRoot / "Players");
    const auto notAssembled = [](const std::string& why)
    { return "The game could not be assembled, so nothing was exported: " + why + "."; };
    mDialogs->files = {mRoot / "out"};
    mClient->ExportGameToFolder(linuxTarget);
    RunExport();
    EXPECT_EQ(notAssembled("the player could not be copied from " + players + "/Linux"), TakeFailure());
    EXPECT_EQ(Tvr::StandaloneBuildLoader::kNotAssembled, Tvr::GetGameExportOutcome());
    EXPECT_TRUE(fs::is_empty(mRoot / "out"));
    WriteWholeFile(mRoot / "Players/Linux/readme.txt", "no program here");
    mDialogs->files = {mRoot / "out"};
    mClient->ExportGameToFolder(linuxTarget);
    RunExport();
    EXPECT_EQ(notAssembled("the player in " + players + "/Linux has no program (an executable file)"), TakeFailure());
    EXPECT_TRUE(fs::is_empty(mRoot / "out"));
    fs::copy_file(std::string(TVR_SOURCE_DIR) + "/tests/editor/data/player-zip/MacOS-entry-claims-4GiB.zip",
                  mRoot / "Players/MacOS.zip");
    mDialogs->files = {mRoot / "out"};
    mClient->ExportGameToFolder(Target(Tvr::Project::ExportPackageType::MacOS));
    RunExport();
    EXPECT_EQ(notAssembled("the macOS game could not be built from the player " + players +
                           "/MacOS.zip: the player archive's entry Tavrel Player.app/Info.plist claims 4294967280 "
                           "bytes, more than the whole archive (159 bytes): it is damaged"),
              TakeFailure());
    EXPECT_TRUE(fs::is_empty(mRoot / "out"));

    // Cancelled dialogs, a folder inside the project and a folder that cannot be made start nothing.
    WriteWholeFile(mRoot / "a-file", "not a folder");
    mDialogs->files = {"", mProject, mRoot / "a-file"};
    mClient->ExportGameToFolder(linuxTarget);
    mClient->ExportGameToFolder(linuxTarget);
    mClient->ExportGameToFolder(linuxTarget);
    mDialogs->files = {"", mProject + "/inside.tvk"};
    mClient->ExportPackageFileCommand(Target(Tvr::Project::ExportPackageType::Console));
    mClient->ExportPackageFileCommand(Target(Tvr::Project::ExportPackageType::Console));
    EXPECT_FALSE(Tvr::GetEditorRoot(false)->GetPackageBuilder()->IsBuildInProgress());
    EXPECT_EQ((std::vector<std::string>{"Choose an export folder outside the project folder.",
                                        "Could not create the export folder.",
                                        "Choose a place for the package outside the project folder."}),
              sAlerts);
    EXPECT_FALSE(fs::exists(mProject + "/" + kGame));
    EXPECT_FALSE(fs::exists(mProject + "/inside.tvk"));

    // Publishing needs an account first.
    mClient->ExportForPublishingCommand(Target(Tvr::Project::ExportPackageType::WebService));
    EXPECT_EQ("Sign in to Tavrel before publishing.", TakeFailure());

    // Without a start scene nothing is exported: refused before the browser is asked, no game folder made.
    Tvr::GetEditorRoot(false)->GetProject()->SetStartScenePath("");
    sAlerts.clear();
    fs::create_directories(mRoot / "out2");
    mDialogs->files = {mRoot / "out2"};
    mClient->ExportGameToFolder(linuxTarget);
    EXPECT_EQ(1u, mDialogs->files.size());
    EXPECT_EQ("", TakeFailure());
    EXPECT_EQ((std::vector<std::string>{"The game cannot be exported: the project has no first scene. Choose one in "
                                        "Project Settings > General."}),
              sAlerts);
    EXPECT_TRUE(fs::is_empty(mRoot / "out2"));
}

TEST_F(ExportTest, ACancelledExportLeavesNoPackage)
{
    const std::string package = mRoot / "cancelled.tvk";
    mDialogs->files = {package};
    mClient->ExportPackageFileCommand(Target(Tvr::Project::ExportPackageType::Web));
    Tvr::Handle<Tvr::AppRoot> root = Tvr::GetEditorRoot(false);
    ASSERT_TRUE(root->GetPackageBuilder()->IsBuildInProgress());
    root->GetJobManager()->Update();
    Tvr::CancelExternalDeployment();
    RunExport();
    EXPECT_EQ("", TakeFailure());
    EXPECT_FALSE(fs::exists(package));
    EXPECT_EQ("Shore.sne", Tvr::GetCurrentScenePath());
}

// A cancelled build writes nothing that stays: the package's file goes, and the project file is never added to
// it (the file's contents are read through a second name that outlives the removal).
TEST_F(ExportTest, ACancelledExportWritesNoProjectFileIntoThePackage)
{
    const std::string package = mRoot / "cancelled.tvk";
    const std::string kept = mRoot / "kept.tvk";
    mDialogs->files = {package};
    mClient->ExportPackageFileCommand(Target(Tvr::Project::ExportPackageType::Web));
    Tvr::Handle<Tvr::AppRoot> root = Tvr::GetEditorRoot(false);
    ASSERT_TRUE(root->GetPackageBuilder()->IsBuildInProgress());
    ASSERT_TRUE(fs::exists(package)) << "the package is opened as the build starts";
    fs::create_hard_link(package, kept);
    root->GetJobManager()->Update();
    Tvr::CancelExternalDeployment();
    RunExport();
    EXPECT_FALSE(fs::exists(package));
    int status = -1;
    const std::string listing = RunCommand("tar -tf " + Quoted(kept), &status);
    EXPECT_EQ(0, status) << listing;
    EXPECT_EQ(std::string::npos, listing.find("project.tvp")) << listing;
}

// The scenes go out in the player's form: the editor's empty folders and the snapshots' preview pictures stay
// behind.
TEST_F(ExportTest, AnExportedSceneLeavesTheEditorsFoldersAndPreviewsBehind)
{
    Tvr::Handle<Tvr::AppRoot> root = Tvr::GetEditorRoot(false);
    Tvr::Handle<Tvr::Scene> scene = root->GetSceneManager()->GetCurrentScene();
    ASSERT_TRUE(scene.Valid());
    scene->AddEmptyFolderData("Props/Empty", 0);
    const int32_t snapshots = Tvr::GetSnapshotCount();
    std::vector<uint8_t> picture(64u * 36u * 4u, 128);
    Tvr::RecordSnapshot(picture.data(), 64, 36, false, 4, -1);
    ASSERT_EQ(snapshots + 1, Tvr::GetSnapshotCount());
    ASSERT_TRUE(Tvr::SaveScene((mProject + "/Shore.sne").c_str(), false));
    const std::vector<int> editorOnly = {Tvr::SceneFile::kTagEmptyFolder, Tvr::SceneFile::kTagPreviewHeader,
                                         Tvr::SceneFile::kTagPreviewData};
    const std::vector<int> saved = ChunkCounts(ReadWholeFile(mProject + "/Shore.sne"), editorOnly);
    for (size_t i = 0; i < saved.size(); ++i)
    {
        ASSERT_GT(saved[i], 0) << "the editor's own file holds chunk " << i;
    }

    const std::string package = mRoot / "out/Lighthouse.tvk";
    ExportPlainPackage(package);
    const std::string unpacked = mRoot / "unpacked";
    fs::create_directories(unpacked);
    int status = -1;
    RunCommand("tar -xf " + Quoted(package) + " -C " + Quoted(unpacked), &status);
    ASSERT_EQ(0, status);
    const std::string exported = ReadWholeFile(unpacked + "/Shore.sne");
    EXPECT_EQ((std::vector<int>{0, 0, 0}), ChunkCounts(exported, editorOnly));
    EXPECT_EQ(std::vector<int>{1}, ChunkCounts(exported, {Tvr::SceneFile::kTagVersion}));
}

// A snippet that no scene places, only spawns at run time (a scene's Spawn Snippet action names it), goes into
// the package, and so does the image that only the snippet shows.
TEST_F(ExportTest, ASnippetNoScenePlacesAndItsOwnImageAreInThePackage)
{
    fs::copy_file(mProject + "/spark.png", mProject + "/lonely.png");
    Tvr::AddImageToScene((mProject + "/lonely.png").c_str(), 0, 0);
    const uint64_t image = Tvr::GetSelectedObject(0);
    ASSERT_NE(0u, image);
    ASSERT_TRUE(Tvr::SaveObjectAsSnippet(image, (mProject + "/Lonely.snip").c_str()));
    ASSERT_TRUE(Tvr::DeleteObject(image));
    Tvr::Handle<Tvr::GameObject> spawner = Tvr::FindGameObjectByUniqueID(Tvr::CreateEmptyObject());
    ASSERT_TRUE(spawner.Valid());
    Tvr::Handle<Tvr::ActionLibraryComponent> library = spawner->AddComponent<Tvr::ActionLibraryComponent>();
    library->AddAction("Spawn");
    library->GetAction("Spawn")->AddAction<Tvr::SpawnSnippetAction>()->SetSnippetPath("Lonely.snip");
    ASSERT_TRUE(Tvr::SaveScene((mProject + "/Shore.sne").c_str(), false));
    // The project opened anew: nothing in memory knows the image or the snippet but the saved action.
    mClient->OpenProjectCommand(mProject.c_str());
    ASSERT_TRUE(mClient->OpenSceneCommand("Shore.sne", true));
    const std::string listing = ExportPlainPackage(mRoot / "out/Lighthouse.tvk");
    for (const char* member : {"Lonely.snip", "lonely.png"})
    {
        EXPECT_NE(std::string::npos, listing.find(std::string(member) + "\n")) << member << " missing:\n" << listing;
    }
}

TEST(ExportTargetTest, KindsNamesAndPublishingAddresses)
{
    Tvr::AppRoot::DeleteInstance(0);
    Tvr::Handle<Tvr::AppRoot> root = Tvr::GetEditorRoot(true);
    Tvr::InstallEditorInterface(root);
    const uint64_t id = Tvr::CreateExportPackage();
    ASSERT_NE(0u, id);
    EXPECT_EQ(1u, Tvr::GetExportPackageType(id));
    EXPECT_EQ(2, Tvr::GetExportPackageDeployKind(id));
    EXPECT_FALSE(Tvr::GetExportPackageSignEnabled(id));
    EXPECT_EQ(0u, Tvr::GetExportPackageSteamAppId(id));
    Tvr::SetExportPackageType(id, 3);
    EXPECT_EQ(1, Tvr::GetExportPackageDeployKind(id));
    EXPECT_STREQ("console", Tvr::GetExportPackagePlatformName(id));
    Tvr::SetExportPackageType(id, 4);
    EXPECT_EQ(0, Tvr::GetExportPackageDeployKind(id));
    EXPECT_TRUE(Tvr::IsPublishingServicePackage(id));
    Tvr::SetExportPackageType(id, 5);
    EXPECT_EQ(2, Tvr::GetExportPackageDeployKind(id));
    EXPECT_STREQ("Linux", Tvr::GetExportPackageTypeName(5));
    // Signing asked for on a host that cannot sign makes the target unusable until it is switched off.
    Tvr::SetExportPackageType(id, 0);
    Tvr::SetExportPackageSignEnabled(id, true);
    EXPECT_FALSE(Tvr::IsExportPackageSigningUsable(id));
    Tvr::SetExportPackageSignEnabled(id, false);
    EXPECT_TRUE(Tvr::IsExportPackageSigningUsable(id));

    const struct
    {
        std::string address;
        bool valid;
    } cases[] = {
        {"my-game-2", true}, {"2nd-game", true}, {std::string(63, 'a'), true}, {std::string(64, 'a'), false},
        {"-game", false},    {"My-game", false}, {"my_game", false},           {"", false},
        {"game!", false},
    };
    for (const auto& row : cases)
    {
        EXPECT_EQ(row.valid, Tvr::IsValidPublishAddress(row.address.c_str())) << row.address;
    }
    EXPECT_FALSE(Tvr::IsValidPublishAddress(nullptr));
    root = Tvr::Handle<Tvr::AppRoot>();
    Tvr::AppRoot::DeleteInstance(0);
}

TEST_F(ExportTest, AnEditorClosedDuringAnExportLetsItsInstanceGo)
{
    mDialogs->files = {mRoot / "unfinished.tvk"};
    mClient->ExportPackageFileCommand(Target(Tvr::Project::ExportPackageType::Web));
    Tvr::Handle<Tvr::AppRoot> root = Tvr::GetEditorRoot(false);
    ASSERT_TRUE(root->GetPackageBuilder()->IsBuildInProgress());
    root->GetJobManager()->Update();
    static uint64_t builder = 0;
    static bool released = false;
    builder = root->GetPackageBuilder()->GetUniqueID();
    released = false;
    Tvr::AppRoot::SetReleaseObserverForTesting([](uint64_t id) { released = released || id == builder; });
    // Nothing the unfinished build holds keeps the instance alive: it shuts down and lets its managers go.
    root = Tvr::Handle<Tvr::AppRoot>();
    Tvr::AppRoot::DeleteInstance(0);
    Tvr::AppRoot::SetReleaseObserverForTesting(nullptr);
    EXPECT_TRUE(released);
}

// A game that cannot start is not exported, and no export says it was: a first scene renamed away or cut short is
// refused before the folder browser opens (nothing made), and a scene the game changes to that cannot be read fails
// the export with its name, leaving no package behind.
TEST_F(ExportTest, AGameThatCannotStartIsRefusedWithTheReason)
{
    UseRealPlayers();
    const uint64_t target = Target(Tvr::Project::ExportPackageType::Linux);
    const std::string title = mProject + "/Title.sne";
    const std::string whole = ReadWholeFile(title);
    const std::string out = mRoot / "out";
    fs::create_directories(out);
    const struct
    {
        const char* name;
        std::function<void()> damage;
        std::string said;
    } rows[] = {
        {"the first scene renamed away", [&] { fs::rename(title, mProject + "/Opening.sne"); },
         "The game cannot be exported: its first scene, Title.sne, is not in the project folder. Mend or restore it, "
         "or choose another first scene in Project Settings > General."},
        {"the first scene cut short", [&] { WriteWholeFile(title, whole.substr(0, whole.size() / 2)); },
         "The game cannot be exported: its first scene, Title.sne, is damaged (cut short or corrupt, or not a scene "
         "file). Mend or restore it, or choose another first scene in Project Settings > General."},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        row.damage();
        sAlerts.clear();
        mDialogs->files = {out};
        mClient->ExportGameToFolder(target);
        EXPECT_EQ(1u, mDialogs->files.size()) << "no browser was asked";
        EXPECT_EQ(std::vector<std::string>{row.said}, sAlerts);
        EXPECT_EQ(row.said, Tvr::DescribeUnstartableExport(target));
        EXPECT_FALSE(Tvr::GetEditorRoot(false)->GetPackageBuilder()->IsBuildInProgress());
        EXPECT_TRUE(fs::is_empty(out));
        fs::remove(mProject + "/Opening.sne");
        WriteWholeFile(title, whole);
    }

    // The lamp room, which the lighthouse's door changes to, cut short: the build finds it and fails.
    const std::string lamp = mProject + "/Lamp Room.sne";
    WriteWholeFile(lamp, ReadWholeFile(lamp).substr(0, 300));
    mDialogs->files = {out};
    mClient->ExportGameToFolder(target);
    RunExport();
    EXPECT_EQ("The game was not exported: it needs scenes that cannot be read. Lamp Room.sne is damaged (cut short or "
              "corrupt, or not a scene file). Mend or restore them, or change what names them, and export again.",
              TakeFailure());
    EXPECT_EQ(Tvr::StandaloneBuildLoader::kRefused, Tvr::GetGameExportOutcome());
    EXPECT_FALSE(fs::exists(fs::path(out) / kGame / "data.tvk"));
    EXPECT_FALSE(fs::exists(fs::path(out) / kGame / kGame)) << "no game was assembled";
    EXPECT_EQ("Shore.sne", Tvr::GetCurrentScenePath()) << "the open scene is open again";
}

// An export target with a first scene of its own packs that scene, though nothing else reaches it, and its game
// starts there; the project file keeps the choice for the next session.
TEST_F(ExportTest, AnExportedGameStartsOnItsTargetsOwnFirstScene)
{
    UseRealPlayers();
    fs::copy_file(mProject + "/Shore.sne", mProject + "/Cove.sne");
    const uint64_t target = Target(Tvr::Project::ExportPackageType::Linux);
    Tvr::SetExportPackageStartScenePath(target, "Cove.sne");
    ASSERT_TRUE(Tvr::SaveProjectFile((mProject + "/sample-game.tvp").c_str()));
    mClient->OpenProjectCommand(mProject.c_str());
    ASSERT_TRUE(mClient->OpenSceneCommand("Shore.sne", true));
    EXPECT_STREQ("Cove.sne", Tvr::GetExportPackageStartScenePath(target)) << "kept in the project file";
    EXPECT_EQ("Cove.sne", Tvr::GetExportStartScene(target));

    const std::string out = mRoot / "out";
    const fs::path game = ExportGameInto(out, target);
    const std::string package = (game / "Assets/data.tvk").string();
    EXPECT_EQ("Cove.sne", PackagedFirstScene(package));
    int status = -1;
    const std::string listing = RunCommand("tar -tf " + Quoted(package), &status);
    EXPECT_NE(std::string::npos, listing.find("Cove.sne\n")) << listing;
    const std::string report = PlayExportedGame(game, &status);
    if (!report.empty())
    {
        EXPECT_EQ(0, status) << report;
        EXPECT_NE(std::string::npos, report.find("\nscene: Cove.sne\n")) << report;
    }

    // The target's scene renamed away: refused with where to choose it again.
    fs::rename(mProject + "/Cove.sne", mProject + "/Bay.sne");
    sAlerts.clear();
    mDialogs->files = {out};
    mClient->ExportGameToFolder(target);
    EXPECT_EQ((std::vector<std::string>{"The game cannot be exported: its first scene, Cove.sne, is not in the project "
                                        "folder. Mend or restore it, or choose another in Project Settings > Targets "
                                        "> Override First Scene."}),
              sAlerts);
}

// Yes to saving before an export saves the scene, and the editor then counts it as saved: the export's reopening of
// the scene is no change of the author's.
TEST_F(ExportTest, SavingBeforeAnExportLeavesTheSceneSaved)
{
    // As the program has it: the undo history's number tells unsaved changes, and the interface saves scenes.
    ClientCommon_Windows::SetCheckpointSource(&Tvr::GetCurrentCheckpointNumber, &Tvr::StopUndoMerging);
    EditorClient_Windows::SceneOperations operations;
    operations.saveCurrentScene = &Tvr::SaveCurrentScene;
    operations.saveProjectFile = &Tvr::SaveProjectFile;
    EditorClient_Windows::SetSceneOperations(operations);
    mClient->OpenSceneCommand("Shore.sne", true);
    const std::string package = mRoot / "out/Lighthouse.tvk";
    fs::create_directories(mRoot / "out");
    ASSERT_FALSE(mClient->HasUnsavedChanges());
    ASSERT_NE(0u, Tvr::CreateEmptyObject());
    ASSERT_TRUE(mClient->HasUnsavedChanges());
    const std::string before = ReadWholeFile(mProject + "/Shore.sne");
    mDialogs->answer = HostDialogs::Answer::Yes;
    mDialogs->files = {package};
    mClient->ExportPackageFileCommand(Target(Tvr::Project::ExportPackageType::Web));
    EXPECT_FALSE(mClient->HasUnsavedChanges()) << "saved before the export";
    EXPECT_NE(before, ReadWholeFile(mProject + "/Shore.sne"));
    RunExport();
    EXPECT_EQ("", TakeFailure());
    EXPECT_FALSE(mClient->HasUnsavedChanges()) << "the export changed nothing of the author's";
    mClient->UpdateWindowTitle();
    EXPECT_EQ("Shore.sne", mClient->GetWindowTitle());
    EditorClient_Windows::SetSceneOperations({});
    ClientCommon_Windows::SetCheckpointSource(nullptr, nullptr);
}

// One Latin-1 byte in the second line of the text database costs that line one character, in the editor and in the
// exported game: every other text is there.
TEST_F(ExportTest, AStrayByteInTheTextDatabaseCostsOneCharacterInTheExportedGame)
{
    UseRealPlayers();
    const std::string file = mProject + "/Text Database.txt";
    std::string text = ReadWholeFile(file);
    const size_t tale = text.find("short tale");
    ASSERT_NE(std::string::npos, tale);
    text.replace(tale + 7, 1, "\xE9");
    WriteWholeFile(file, text);
    mClient->OpenProjectCommand(mProject.c_str());
    ASSERT_TRUE(mClient->OpenSceneCommand("Title.sne", true));
    EXPECT_STREQ("A short t\xEF\xBF\xBDle of the sea at night", Tvr::GetTextDatabaseText("Default", "Title Tagline"));
    EXPECT_STREQ("Start", Tvr::GetTextDatabaseText("Default", "Title Start"));
    EXPECT_EQ(21, Tvr::GetTextDatabaseEntryCount("Default"));

    const fs::path game = ExportGameInto(mRoot / "out", Target(Tvr::Project::ExportPackageType::Linux));
    int status = -1;
    const std::string report = PlayExportedGame(game, &status);
    if (report.empty())
    {
        return;
    }
    // A run that checks the game ends with an error while one of its files is damaged, and says which.
    EXPECT_EQ(7, status) << report;
    EXPECT_NE(std::string::npos, report.find("Text Database.txt is damaged: line 2 holds a byte")) << report;
    for (const char* shown : {"  text \"A short t\xEF\xBF\xBDle of the sea at night\"\n", "  text \"Start\"\n"})
    {
        EXPECT_NE(std::string::npos, report.find(shown)) << shown << "\n" << report;
    }
}

// A new text box shows the built-in text of its key in the exported game as in the editor: the author's text
// database, packed as it is, holds no entry of the key, and the player reads the same fallback chain.
TEST_F(ExportTest, ANewTextBoxShowsTheBuiltInTextInTheExportedGame)
{
    UseRealPlayers();
    const std::string database = ReadWholeFile(mProject + "/Text Database.txt");
    ASSERT_TRUE(mClient->OpenSceneCommand("Title.sne", true));
    Tvr::AddFontToScene(nullptr, 200, 200);
    ASSERT_TRUE(Tvr::SaveCurrentScene((mProject + "/Title.sne").c_str()));
    ASSERT_TRUE(Tvr::SaveProjectFile((mProject + "/sample-game.tvp").c_str()));
    EXPECT_EQ(database, ReadWholeFile(mProject + "/Text Database.txt"));

    const fs::path game = ExportGameInto(mRoot / "out", Target(Tvr::Project::ExportPackageType::Linux));
    int status = -1;
    const std::string packed =
        RunCommand("tar -xOf " + Quoted((game / "Assets/data.tvk").string()) + " 'Text Database.txt'", &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(database, packed);
    EXPECT_EQ(std::string::npos, packed.find("Lorem Ipsum"));
    const std::string report = PlayExportedGame(game, &status);
    if (report.empty())
    {
        return;
    }
    EXPECT_EQ(0, status) << report;
    EXPECT_NE(std::string::npos, report.find("  text \"Lorem ipsum dolor sit amet")) << report;
}
