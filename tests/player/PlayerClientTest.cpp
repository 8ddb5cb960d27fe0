// The player's client run in this process, headless: start-up from a package, the window fit, the main
// loop's frames, focus and quitting, and what it says about packages it cannot use.
#include "client/host/File_Disk.h"
#include "engine/app/AppRoot.h"
#include "engine/app/PackageStorage.h"
#include "engine/core/ObjectTracker.h"
#include "engine/game/SaveGameManager.h"
#include "engine/setup/HostInterface.h"
#include "player_macos/FileSystem_MacOS.h"
#include "player_macos/InputSystem_MacOS.h"
#include "player_macos/PlayerClient_MacOS.h"
#include "tests/support/TempFolder.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The engine logs from its loader threads as well as the main thread.
std::mutex sLogMutex;
// Guarded by sLogMutex and shared by the whole test program, so SetUp empties it before each case.
std::vector<std::string> sLog;

// The sink given to the client. It copies the text at once, so the caller's buffer need not
// outlive the call.
void Record(const char* line)
{
    const std::lock_guard<std::mutex> lock(sLogMutex);
    sLog.emplace_back(line);
}

void ClearLog()
{
    const std::lock_guard<std::mutex> lock(sLogMutex);
    sLog.clear();
}

// Returns a copy taken under the lock, so a caller can walk the lines while another thread is
// still logging.
std::vector<std::string> LogLines()
{
    const std::lock_guard<std::mutex> lock(sLogMutex);
    return sLog;
}

// Matches a whole line, not a part of one: "Save game path: " is found only when nothing follows
// the space.
bool Logged(const std::string& text)
{
    const std::vector<std::string> lines = LogLines();
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// Packs project files into a package with the engine's own writer; the project file becomes "project.tvp".
void Pack(const std::string& package, const std::vector<std::pair<std::string, std::string>>& members)
{
    // The storage lives in the app root's pool, so packing needs an engine instance. Callers
    // dispose of that instance afterwards, so that the client under test does not start on it.
    Tvr::Handle<Tvr::PackageStorage> storage(
        Tvr::ObjectTracker::CreateObject<Tvr::PackageStorage>(Tvr::GetAppRoot()->GetPool()));
    ASSERT_TRUE(storage->SetOutputPackage(package.c_str()));
    for (const auto& [name, source] : members)
    {
        std::ifstream in(source, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A source that cannot be opened also reads as empty, so this catches a wrong path as well
        // as an empty file. A failed ASSERT leaves Pack alone; the caller carries on.
        ASSERT_FALSE(bytes.empty()) << source;
        ASSERT_TRUE(storage->Save(name.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
    storage->CommitToDisk();
}

class PlayerClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
#ifdef TVR_EDITOR_BUILD
        // The player is a player build: the editor build's engine instance has no package storage.
        GTEST_SKIP() << "tavrel-player runs on the player build's engine";
#endif
        ClearLog();
        mWorkingFolder = fs::current_path();
        ClientCommon_MacOS::SetLogSink(Record);
        mSample = std::string(TVR_SOURCE_DIR) + "/examples/sample-game";
        mPackage = mFolder / "data.tvk";
        Pack(mPackage, {{"project.tvp", mSample + "/sample-game.tvp"},
                        {"Title.sne", mSample + "/Title.sne"},
                        {"Shore.sne", mSample + "/Shore.sne"}});
        DisposeEngine();
        // Sends saves into the temporary folder; the start-up test expects this path with
        // "/tavrel-player" added.
        setenv("XDG_DATA_HOME", (mFolder / "data").c_str(), 1);
        mClient = std::make_unique<PlayerClient_MacOS>();
        // A plain pointer to what mClient owns. A test that replaces mClient has to set it again
        // before calling Start.
        gClient = mClient.get();
        gFileSystem = &mFiles;
        gInputSystem = &mInput;
    }

    void TearDown() override
    {
        // googletest runs TearDown even after SetUp has skipped, and then no client was made and
        // no global was set.
        if (mClient == nullptr)
        {
            return;
        }
        // Shuts down while the globals still point at live objects. A test may have shut the
        // client down already; a repeated call is not counted again.
        mClient->Shutdown();
        gClient = nullptr;
        gFileSystem = nullptr;
        gInputSystem = nullptr;
        ClientCommon_MacOS::SetLogSink(nullptr);
        unsetenv("XDG_DATA_HOME");
        // The client works in its asset folder; later cases start where this one did.
        fs::current_path(mWorkingFolder);
    }

    // Takes the client through start-up only. No frame runs until the test calls Update, so events
    // can be queued in between.
    void Start(const std::string& package, int frames)
    {
        PlayerOptions options;
        options.headless = true;
        options.frames = frames;
        options.packagePath = package;
        mClient->SetOptions(options);
        ClientDescription description;
        ClientInputDescription input;
        mClient->Initialize(description, input);
    }

    // SDL copies the event into its queue, so the local may go out of scope. Being static, it can
    // also be called from the captureless timer callback.
    static void PushWindowEvent(SDL_WindowEventID id)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = id;
        event.window.windowID = 0; // the headless client's "window"
        SDL_PushEvent(&event);
    }

    Tvr::Test::TempFolder mFolder{"tvr-player"};
    fs::path mWorkingFolder;
    std::string mSample;
    std::string mPackage;
    std::unique_ptr<PlayerClient_MacOS> mClient;
    FileSystem_MacOS mFiles;
    InputSystem_MacOS mInput;
};

TEST(PlayerWindowFit, StageInPointsOrShrunkByTheSmallerRatio)
{
    struct Row
    {
        const char* name;
        int stageW, stageH;
        float backing;
        int visibleW, visibleH;
        float scale;
        PlayerClient_MacOS::WindowFit expected;
    };
    // The smaller of visible/stage for width and height sets the shrink. For 1000x3000 in 1500x900
    // the ratios are 1.5 and 0.3, so the content is 300x900 points, and a backing of 2 makes that
    // 600x1800 pixels. A stage that fits, even exactly, keeps its size.
    const Row rows[] = {
        {"fits on a doubled display", 1280, 720, 2.0f, 1920, 1080, 2.0f, {1280, 720, 2560, 1440}},
        {"fits on a plain display", 800, 600, 1.0f, 1920, 1080, 1.0f, {800, 600, 800, 600}},
        {"too wide, doubled display", 3000, 1000, 2.0f, 1500, 900, 2.0f, {1500, 500, 3000, 1000}},
        {"too tall, doubled display", 1000, 3000, 2.0f, 1500, 900, 2.0f, {300, 900, 600, 1800}},
        {"too large both ways, equal ratios", 2000, 2000, 1.0f, 1000, 1000, 1.0f, {1000, 1000, 1000, 1000}},
        {"exactly the visible area", 1920, 1080, 1.0f, 1920, 1080, 1.0f, {1920, 1080, 1920, 1080}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const PlayerClient_MacOS::WindowFit fit = PlayerClient_MacOS::FitWindowToStage(
            row.stageW, row.stageH, row.backing, row.visibleW, row.visibleH, row.scale);
        EXPECT_EQ(fit.contentWidth, row.expected.contentWidth);
        EXPECT_EQ(fit.contentHeight, row.expected.contentHeight);
        EXPECT_EQ(fit.pixelWidth, row.expected.pixelWidth);
        EXPECT_EQ(fit.pixelHeight, row.expected.pixelHeight);
    }
}

TEST(PlayerDescription, DefaultsMatchTheStaticClient)
{
    const ClientDescription description;
    EXPECT_EQ(description.title, nullptr);
    EXPECT_STREQ(description.assetFolder, "Assets");
    EXPECT_EQ(description.width, 800);
    EXPECT_EQ(description.height, 600);
    EXPECT_EQ(description.x, 0);
    EXPECT_EQ(description.y, 0);
    EXPECT_EQ(description.scale, 1.0f);
    EXPECT_FALSE(description.fullscreen);
    EXPECT_EQ(ClientInputDescription().mouseWheelScale, 1.0f);
}

TEST_F(PlayerClientTest, PackageInsideTheAssetFolderWinsOverOneBesideTheProgramFolder)
{
    const std::string program = mFolder / "Game/bin";
    fs::create_directories(program + "/Assets");
    mFiles.Initialize((program + "/").c_str(), "Assets/");
    bool found = false;
    // With no package anywhere the path is still filled in, with the place beside the program
    // folder, and only the flag tells that nothing is there. That path is what a "not found"
    // message can name.
    EXPECT_EQ(PlayerClient_MacOS::FindPackage(mFiles, program, found), mFolder / "Game/data.tvk");
    EXPECT_FALSE(found);
    fs::copy_file(mPackage, mFolder / "Game/data.tvk");
    EXPECT_EQ(PlayerClient_MacOS::FindPackage(mFiles, program, found), mFolder / "Game/data.tvk");
    EXPECT_TRUE(found);
    // Both packages exist from here on, so the result shows which place takes precedence.
    fs::copy_file(mPackage, program + "/Assets/data.tvk");
    EXPECT_EQ(PlayerClient_MacOS::FindPackage(mFiles, program, found), program + "/Assets/data.tvk");
    EXPECT_TRUE(found);
}

TEST_F(PlayerClientTest, StartsFromThePackageAndRunsTheAskedFrames)
{
    Start(mPackage, 3);
    EXPECT_TRUE(Logged("Package set: true"));
    EXPECT_TRUE(Logged("Project loaded: true"));
    EXPECT_TRUE(Logged("Scene loaded: true"));
    EXPECT_TRUE(Logged("Save game path: " + (mFolder / "data/tavrel-player")));
    int width = 0;
    int height = 0;
    GetWindowSize(&width, &height);
    EXPECT_EQ(width, 1280); // the sample's stage, headless at scale 1
    EXPECT_EQ(height, 720);
    EXPECT_TRUE(mClient->IsWindowKey());

    // One call runs the whole loop: three frames, then termination and the shutdown, which is why
    // the count is already 1 below.
    mClient->Update();
    EXPECT_EQ(mClient->GetFramesRun(), 3);
    EXPECT_TRUE(mClient->ApplicationHasTerminated());
    EXPECT_EQ(mClient->GetShutdownCount(), 1);
    mClient->Update(); // returns at once after termination
    mClient->Shutdown();
    EXPECT_EQ(mClient->GetShutdownCount(), 1);
    EXPECT_EQ(mClient->GetExitCode(), 0);
}

TEST_F(PlayerClientTest, QuitRequestAndWindowCloseEndTheLoopWithOneShutdown)
{
    for (bool close : {false, true})
    {
        SCOPED_TRACE(close ? "window closed" : "engine asked to quit");
        // Each pass needs a fresh client, since a terminated one returns from Update at once. The
        // first pass replaces the client SetUp made, which was never started.
        mClient = std::make_unique<PlayerClient_MacOS>();
        gClient = mClient.get();
        // With -1 there is no frame count to reach, so the loop's end has to come from the quit
        // request or the close event.
        Start(mPackage, -1);
        if (close)
        {
            // Queued before Update, so the loop meets it ahead of its first frame and the frame
            // count stays 0.
            PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
        }
        else
        {
            ClientCommon_MacOS::QuitCallback();
        }
        mClient->Update();
        EXPECT_TRUE(mClient->ApplicationHasTerminated());
        EXPECT_EQ(mClient->GetShutdownCount(), 1);
        EXPECT_EQ(mClient->GetFramesRun(), 0);
    }
}

TEST_F(PlayerClientTest, NoEngineFramesRunWhileTheWindowHasNoFocus)
{
    Start(mPackage, 2);
    // Already waiting when Update begins, so neither of the two frames can run before the focus is
    // lost.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0);
    // Three unfocused passes of 0.1 s, then the focus comes back and the two frames run.
    const SDL_TimerID timer = SDL_AddTimer(
        330,
        [](Uint32, void*) -> Uint32
        {
            PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
            // Zero stops SDL from repeating the timer, so focus comes back once. The callback runs
            // outside the main thread and does no more than queue an event.
            return 0;
        },
        nullptr);
    const uint64_t start = GetTimeInNanoseconds();
    mClient->Update();
    const double seconds = static_cast<double>(GetTimeInNanoseconds() - start) * 1e-9;
    SDL_RemoveTimer(timer);
    SDL_QuitSubSystem(SDL_INIT_TIMER);
    EXPECT_EQ(mClient->GetFramesRun(), 2);
    // Focus returns about 330 ms after the timer was set, so the bound leaves some 30 ms for the
    // clock having started a little later. Two frames run without the wait would finish well below
    // it.
    EXPECT_GE(seconds, 0.3);
    EXPECT_TRUE(mClient->IsWindowKey());
}

TEST_F(PlayerClientTest, PackagesThatCannotBeUsedAreReported)
{
    // Not a tar archive at all.
    const std::string corrupt = mFolder / "corrupt.tvk";
    // 700 bytes is more than one 512-byte tar header block, so the file is refused for its content
    // and not for being too short to hold a header.
    std::ofstream(corrupt, std::ios::binary) << std::string(700, '\x7f');
    // A project whose first scene is not in the package.
    const std::string sceneless = mFolder / "sceneless.tvk";
    Pack(sceneless, {{"project.tvp", mSample + "/sample-game.tvp"}, {"Shore.sne", mSample + "/Shore.sne"}});
    // Pack brought up an engine instance again; drop it as SetUp does.
    DisposeEngine();
    struct Row
    {
        std::string package;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {mFolder / "missing.tvk", {"Initialize Unable to find a package at " + (mFolder / "missing.tvk")}},
        {corrupt, {"Package set: false", "Initialize Unable to Open Package!"}},
        {sceneless,
         {"Package set: true", "Project loaded: true", "Scene loaded: false", "Initialize Unable to Open Package!"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.package);
        // Rows share some messages, such as "Initialize Unable to Open Package!", so a line left
        // from the row before could satisfy this one.
        ClearLog();
        mClient = std::make_unique<PlayerClient_MacOS>();
        gClient = mClient.get();
        Start(row.package, 1);
        // Checked before Update, so the messages must come from start-up itself.
        for (const std::string& line : row.lines)
        {
            EXPECT_TRUE(Logged(line)) << line;
        }
        // The loop still runs frames over whatever the engine holds.
        mClient->Update();
        EXPECT_EQ(mClient->GetFramesRun(), 1);
        // The failed start-up shows in the exit code even though the loop ran; a good run gives 0.
        EXPECT_EQ(mClient->GetExitCode(), 3);
        mClient->Shutdown();
    }
}

TEST_F(PlayerClientTest, WithoutAWritableDataFolderSavesAreRefused)
{
    // A regular file stands where the data folder should be, so no directory can be created under
    // it. Unsetting HOME takes away the other usual place.
    std::ofstream(mFolder / "plainfile") << "x";
    setenv("XDG_DATA_HOME", (mFolder / "plainfile").c_str(), 1);
    const char* home = std::getenv("HOME");
    // Copied because the pointer from getenv may no longer be valid once the variable is unset.
    const std::string savedHome = home != nullptr ? home : "";
    unsetenv("HOME");
    const fs::path before = fs::current_path();
    // A save written to a relative path would now land in the temporary folder, where the scan at
    // the end finds it.
    fs::current_path(mFolder.Path());
    Start(mPackage, 1);
    // An exact match, so the path was logged as empty.
    EXPECT_TRUE(Logged("Save game path: "));
    Tvr::Handle<Tvr::AppRoot> root = Tvr::GetAppRoot();
    root->GetSaveGameManager()->Save(1, Tvr::SaveGameManager::SaveOperation::Full, root->GetPool());
    fs::current_path(before);
    const std::vector<std::string> lines = LogLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line)
                            { return line.find("Save game refused") != std::string::npos; }));
    if (!savedHome.empty())
    {
        setenv("HOME", savedHome.c_str(), 1);
    }
    // An empty save folder joined to a file name with a slash would give a path in the root of the
    // disk.
    EXPECT_FALSE(fs::exists("/The Lighthouse Keeper Slot 1.save"));
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(mFolder.Path()))
    {
        // Fails for a ".save" file, which is compared with ".none"; other entries are compared
        // with themselves and pass.
        EXPECT_EQ(entry.path().extension(), entry.path().extension() == ".save" ? ".none" : entry.path().extension())
            << entry.path();
    }
}

TEST_F(PlayerClientTest, ProjectFolderBecomesTheProjectDirectoryWhereFileReadLooksSecond)
{
    // The folder holds no "<folder name>.tvp": nothing loads, the folder is still taken.
    fs::create_directories(mFolder / "Quest");
    std::ofstream(mFolder / "Quest/notes.txt") << "second folder";
    // The trailing slash is dropped: "Quest/" is stored as "Quest". The false result concerns the
    // project, not the folder.
    EXPECT_FALSE(mClient->LoadProjectWithPath((mFolder / "Quest/").c_str()));
    EXPECT_EQ(mFiles.GetProjectDirectory(), mFolder / "Quest");
    // The main folder now points at "bin", which holds no notes.txt, so the read can succeed only
    // through the project directory, which must survive this call.
    mFiles.Initialize((mFolder / "bin/").c_str(), "Assets/");
    std::unique_ptr<File_Disk> notes(mFiles.FileRead("notes.txt"));
    ASSERT_NE(notes, nullptr);
    // "second folder" is 13 characters long, which shows that the file read is the one written
    // above.
    EXPECT_EQ(notes->Length(), 13u);
}
} // namespace
