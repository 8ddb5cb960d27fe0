// The capture mode's command line and its harness, driven frame by frame with a clock and a read-back of
// the test's own: the scene list, the state log, the pictures, the report and every failure.
#include "editor/windows/ShakedownHarness.h"
#include "engine/core/DebugManager.h"

#include <gtest/gtest.h>

#include <stb/stb_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Drives the capture harness without a renderer or a real clock. The record below holds both what
// a test scripts (root files, failing loads, a missing read-back, picture size, clock) and what
// the harness did in return (scenes loaded, play mode starts and stops, exit code). The fixture
// installs callbacks that read and write the current record, then steps the harness frame by frame
// until it is done, and the tests judge the record, the log and the pictures. The last test stands
// apart and compares pictures from a real run.
struct FakeHost
{
    std::vector<std::string> files;
    std::vector<std::string> loaded;
    bool failLoad = false;
    bool readBack = true;
    int width = 1280;
    int height = 720;
    // Set when a picture is asked for and cleared when the frame loop delivers it.
    bool capturePending = false;
    uint64_t clock = 1;
    // Stays -1 until the harness asks to exit, so a run that never ends matches neither the
    // expected 0 nor 1.
    int exitCode = -1;
    int playStarts = 0;
    int playStops = 0;
    std::vector<ProfileSample> samples;
    double game = 0.0;
};
// The host callbacks capture nothing and reach the running test's record through this pointer, so
// it must be set before the harness calls any of them.
FakeHost* sRun = nullptr;

bool Parse(std::vector<const char*> arguments)
{
    // The parser is given a program name in front, as main's argv has. The vector is taken by
    // value, so the caller's list stays as it was.
    arguments.insert(arguments.begin(), "tavrel-editor");
    return ParseShakedownArguments(static_cast<int>(arguments.size()), arguments.data());
}

class ShakedownHarnessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test name keep tests that run at the same time in separate
        // processes out of each other's folders.
        mFolder =
            std::filesystem::temp_directory_path() / ("tvr-shakedown-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(mFolder);
        sRun = &mRun;
        ShakedownHost host;
        host.rootFiles = [] { return sRun->files; };
        host.loadScene = [](const char* path)
        {
            // The path is noted before the result is decided, so a load that fails is recorded
            // too.
            sRun->loaded.push_back(path);
            return !sRun->failLoad;
        };
        host.startPlayMode = [] { ++sRun->playStarts; };
        host.stopPlayMode = [] { ++sRun->playStops; };
        host.captureNextFrame = []
        {
            // With readBack off the request is refused and nothing becomes pending, so no picture
            // ever arrives.
            sRun->capturePending = sRun->readBack;
            return sRun->readBack;
        };
        host.clockNanoseconds = [] { return sRun->clock; };
        // Records the code instead of ending the process. Control returns to the harness, and the
        // test can look at its state afterwards.
        host.exitProcess = [](int code) { sRun->exitCode = code; };
        // Either no profile at all or 300 frames, each of which reports the same samples. A
        // sample's cost in the log is therefore 300 times its own length.
        host.profilerFrameCount = [] { return sRun->samples.empty() ? 0 : 300; };
        host.profilerFrameSamples = [](int32_t, const ProfileSample*& samples, int32_t& count)
        {
            samples = sRun->samples.data();
            count = static_cast<int32_t>(sRun->samples.size());
        };
        Harness().SetHost(host);
        // The harness is one shared object, so state left by an earlier test is cleared before
        // this one starts.
        Harness().Reset();
    }
    void TearDown() override
    {
        Harness().Reset();
        // The callbacks are replaced before the pointer they use is cleared, and mRun itself goes
        // away with the fixture.
        Harness().SetHost(ShakedownHost());
        sRun = nullptr;
        std::filesystem::remove_all(mFolder);
    }
    static ShakedownHarness& Harness() { return ShakedownHarness::Get(); }
    void StartWithOutput(const std::string& output)
    {
        const std::string project = mFolder.string();
        // A failed assertion here leaves this helper only: Start() is skipped, but the calling
        // test goes on.
        ASSERT_TRUE(Parse({"--shakedown-test", project.c_str(), "--shakedown-out", output.c_str()}));
        Harness().Start();
    }
    // Frames 20 ms apart until the harness is done (or the frame budget runs out); a requested read-back
    // arrives one frame later, as the renderer's does.
    void RunFrames(int budget = 10000)
    {
        // One grey picture of four bytes a pixel serves every capture of the run. The cast comes
        // first so that the whole product is worked out in size_t.
        const std::vector<uint8_t> pixels(static_cast<size_t>(mRun.width) * mRun.height * 4, 0x80);
        for (int frame = 0; frame < budget && Harness().GetState() != ShakedownState::Done; ++frame)
        {
            mRun.clock += 20000000;
            // Delivery comes before Step(). A request made inside Step() is thus answered in the
            // next pass, never within the frame that made it.
            if (mRun.capturePending)
            {
                mRun.capturePending = false;
                Harness().OnCapture(pixels.data(), mRun.width, mRun.height, 4);
            }
            Harness().Step();
        }
    }
    std::string Log() const
    {
        std::ifstream file(mFolder / "shakedown.log");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::filesystem::path mFolder;
    FakeHost mRun;
};
} // namespace

TEST(ShakedownArgumentsTest, CaptureModeNeedsBothFoldersInAnyOrder)
{
    struct Case
    {
        std::vector<const char*> arguments;
        bool on;
        const char* project;
    };
    // A flag without its value does not count, and a repeated flag takes the last value, here
    // "/b". The final case expects an empty project although the one before it set "/b", so each
    // parse must start afresh.
    const std::vector<Case> cases = {
        {{"--shakedown-test", "/p", "--shakedown-out", "/o"}, true, "/p"},
        {{"--shakedown-out", "/o", "--shakedown-test", "/p"}, true, "/p"},
        {{"--shakedown-test", "/p"}, false, "/p"},
        {{"--shakedown-test", "/p", "--shakedown-out"}, false, "/p"},
        {{"--shakedown-test", "/a", "--shakedown-out", "/o", "--shakedown-test", "/b"}, true, "/b"},
        {{"--headless", "project"}, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments.size());
        EXPECT_EQ(c.on, Parse(c.arguments));
        EXPECT_EQ(c.on, IsShakedownMode());
        EXPECT_EQ(c.project, GetShakedownProjectFolder());
    }
    EXPECT_TRUE(IsShakedownArgument("--shakedown-out"));
    EXPECT_FALSE(IsShakedownArgument("--frames"));
    // 8 lies outside the named states and must give a fallback text instead of reading past the
    // names.
    EXPECT_STREQ("UNKNOWN", ShakedownStateName(8));
    EXPECT_STREQ("AWAITING_CAPTURE", ShakedownStateName(5));
}

TEST_F(ShakedownHarnessTest, EveryRootSceneIsPlayedSettledAndCaptured)
{
    static const char* const kName = "RenderProcessor";
    // The times are nanoseconds: the first sample lasts 3000000 - 1000000 = 2 ms, which over 300
    // frames gives the 600.00 ms total expected below. The second lasts 0.5 ms, 150 ms in all, and
    // so ranks after it.
    mRun.samples = {{1, 1000000, 3000000, kName, 1, 0}, {1, 3000000, 3500000, "PhysicsProcessor", 2, 0}};
    const std::string root = mFolder.string() + "/";
    // The extension is matched with its case, so "Old.SNE" is left out along with the text file.
    // "Shore.v2.sne" checks that only the last extension is dropped for the picture's name. The
    // order given is the order played.
    mRun.files = {root + "Title.sne", root + "Notes.txt", root + "Old.SNE", root + "Shore.v2.sne", root + "End.sne"};
    StartWithOutput(mFolder.string());
    EXPECT_EQ((std::vector<std::string>{root + "Title.sne", root + "Shore.v2.sne", root + "End.sne"}),
              Harness().GetScenePaths());
    RunFrames();

    EXPECT_EQ(0, mRun.exitCode);
    EXPECT_EQ(ShakedownState::Done, Harness().GetState());
    EXPECT_EQ(Harness().GetScenePaths(), mRun.loaded);
    EXPECT_EQ(1, mRun.playStarts) << "later scenes load into the running player";
    EXPECT_EQ(1, mRun.playStops);
    for (const char* picture : {"Title.png", "Shore.v2.png", "End.png"})
    {
        int width = 0;
        int height = 0;
        int channels = 0;
        EXPECT_EQ(1, stbi_info((mFolder / picture).string().c_str(), &width, &height, &channels)) << picture;
        EXPECT_EQ(1280, width);
        EXPECT_EQ(720, height);
        EXPECT_EQ(4, channels);
    }
    const std::string log = Log();
    // Position 0 means that the log opens with this line.
    EXPECT_EQ(0u, log.find("[Shakedown] 3 scenes to capture; output: " + mFolder.string() + "\n"));
    // Every frame lasts exactly 20 ms, so all 499 fall in the 20-28 bucket, which includes its
    // lower bound. The processor's name has 15 letters and is padded with 25 spaces to a column of
    // 40.
    for (const std::string& line :
         {"Loading scene 1/3: " + root + "Title.sne", "Loading scene 3/3: " + root + "End.sne",
          std::string("Capture Shore.v2: 1280 x 720 (4 channels)"),
          std::string("LOAD_SCENE         -> AWAIT_FIRST_FRAME  :    1 frames"),
          std::string("frame time: 499 frames; avg 20.00 ms (50.0 fps); shortest 20.00 ms"),
          std::string("histogram: <12ms=0  12-20=0  20-28=499  28-40=0  40-60=0  >60=0"),
          std::string("profile: 300 frames of scene samples; top processors by total cost:"),
          std::string("RenderProcessor") + std::string(25, ' ') + "  total= 600.00 ms  calls=  300  avg=2.000 ms",
          std::string("PhysicsProcessor")})
    {
        EXPECT_NE(std::string::npos, log.find(line)) << line;
    }
    EXPECT_LT(log.find("RenderProcessor "), log.find("PhysicsProcessor")) << "costliest first";
    EXPECT_NE(std::string::npos, log.rfind("[Shakedown] Complete: 3 scenes captured\n"));
}

// Frames of 300 ms whose game steps are capped at 100 ms (a busy machine): ten wall seconds are only three of
// the game's, and the picture waits for ten of those. A game whose time stands still is still captured, late.
TEST_F(ShakedownHarnessTest, EachSceneSettlesForTenSecondsOfTheGamesOwnTime)
{
    // The host is copied and given back with one callback more, so those installed by SetUp stay
    // in force. SetUp gives no game clock, which is why the other tests settle by the wall clock.
    ShakedownHost host = Harness().GetHost();
    host.gameSeconds = [] { return sRun->game; };
    Harness().SetHost(host);
    const std::string root = mFolder.string() + "/";
    mRun.files = {root + "Title.sne"};
    // With 0.1 the game needs 100 frames to reach ten seconds, which is 30 seconds on the wall
    // clock. With 0.0 it never gets there, and the settle limit has to end the wait.
    for (const double step : {0.1, 0.0})
    {
        Harness().Reset();
        mRun.game = 0.0;
        StartWithOutput(mFolder.string());
        const std::vector<uint8_t> pixels(static_cast<size_t>(mRun.width) * mRun.height * 4, 0x80);
        double gameAtCapture = -1.0;
        uint64_t wallAtCapture = 0;
        for (int frame = 0; frame < 2000 && Harness().GetState() != ShakedownState::Done; ++frame)
        {
            mRun.clock += 300000000;
            mRun.game += step;
            if (mRun.capturePending)
            {
                mRun.capturePending = false;
                Harness().OnCapture(pixels.data(), mRun.width, mRun.height, 4);
            }
            Harness().Step();
            // Looked at after Step(), which is where the state changes. The negative start value
            // makes this keep the first capturing frame and ignore later ones.
            if (Harness().GetState() == ShakedownState::Capturing && gameAtCapture < 0.0)
            {
                gameAtCapture = mRun.game;
                wallAtCapture = mRun.clock;
            }
        }
        EXPECT_EQ(0, mRun.exitCode) << step;
        if (step > 0.0)
        {
            // Adding 0.1 a hundred times does not give exactly 10 in floating point, hence the
            // small allowance.
            EXPECT_GE(gameAtCapture, 10.0 - 1e-6);
        }
        else
        {
            EXPECT_GE(wallAtCapture / 1000000, ShakedownHarness::kSettleLimitMilliseconds);
        }
    }
}

TEST_F(ShakedownHarnessTest, TheFirstFailureEndsTheRunWithItsMessage)
{
    const std::string scene = mFolder.string() + "/Only.sne";
    struct Case
    {
        const char* what;
        std::vector<std::string> files;
        std::string output;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"only capitals", {mFolder.string() + "/Only.SNE"}, "", "No scene files (*.sne) found in project root"},
        {"no load", {scene}, "", "LoadScene returned false"},
        {"no read-back", {scene}, "", "Screenshot readback timed out"},
        {"resized",
         {scene},
         "",
         "Capture dimensions 1024 x 720 != expected 1280 x 720 -- window was resized by the OS mid-run"},
        {"no output folder", {scene}, mFolder.string() + "/missing", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Harness().Reset();
        // Assigning a fresh record restores the defaults, clock and exit code included, while the
        // object keeps its address, so sRun still points to it.
        mRun = FakeHost();
        mRun.files = c.files;
        mRun.failLoad = std::string(c.what) == "no load";
        mRun.readBack = std::string(c.what) != "no read-back";
        // The harness expects 1280 x 720, so a picture 1024 wide stands for a window that changed
        // size during the run.
        mRun.width = std::string(c.what) == "resized" ? 1024 : 1280;
        StartWithOutput(c.output.empty() ? mFolder.string() : c.output);
        RunFrames();
        EXPECT_EQ(1, mRun.exitCode);
        EXPECT_EQ(ShakedownState::Done, Harness().GetState());
        // An empty message marks the case whose log cannot be written. There the exit code and the
        // final state are what show the failure.
        if (c.message[0] != '\0')
        {
            const std::string log = Log();
            EXPECT_NE(std::string::npos, log.find(std::string("[Shakedown] FAIL at scene 0: ") + c.message + "\n"))
                << log;
            // A failure before the first state change has no transition to log.
            EXPECT_EQ(std::string(c.what) != "only capitals", log.find("-> DONE") != std::string::npos);
        }
        else
        {
            EXPECT_FALSE(std::filesystem::exists(c.output)) << "the log and the picture have nowhere to go";
        }
    }
}

namespace
{
// The mean of each channel over the picture, 0 to 255.
std::vector<double> ChannelMeans(const std::string& path)
{
    int width = 0;
    int height = 0;
    int channels = 0;
    // Asking for 4 gives four bytes a pixel whatever the file holds, so the loop below can step by
    // four. The channels variable receives the file's own count.
    unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (pixels == nullptr)
    {
        return {};
    }
    std::vector<double> means(4, 0.0);
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i)
    {
        for (size_t c = 0; c < 4; ++c)
        {
            means[c] += pixels[i * 4 + c];
        }
    }
    stbi_image_free(pixels);
    for (double& mean : means)
    {
        mean /= static_cast<double>(count);
    }
    // Added after the division, so the size is not averaged along with the channels.
    means.push_back(width);
    means.push_back(height);
    return means;
}
} // namespace

// Run by the capture mode's program test on its output: the game's animations move between runs, so each
// picture is compared with its golden by the mean of every channel.
TEST(ShakedownProgramTest, PicturesMatchTheGoldensByTheirMeanColour)
{
    const char* out = std::getenv("TVR_SHAKEDOWN_OUT");
    if (out == nullptr)
    {
        GTEST_SKIP() << "only with the capture mode's output";
    }
    for (const char* name : {"Lamp Room", "Lighthouse", "Shore", "Title"})
    {
        SCOPED_TRACE(name);
        const std::vector<double> picture = ChannelMeans(std::string(out) + "/" + name + ".png");
        const std::vector<double> golden =
            ChannelMeans(std::string(TVR_SOURCE_DIR) + "/tests/editor/data/shakedown/" + name + ".png");
        // A picture that is missing or unreadable stops the test here, before the indexing below.
        ASSERT_EQ(6u, picture.size());
        ASSERT_EQ(6u, golden.size());
        EXPECT_EQ(1280, picture[4]);
        EXPECT_EQ(720, picture[5]);
        for (size_t c = 0; c < 4; ++c)
        {
            // The allowance is 6 steps of 255, a little over 2 percent of the range, for each
            // channel, alpha included.
            EXPECT_NEAR(golden[c], picture[c], 6.0) << "channel " << c;
        }
    }
}
