// The scripted run's reading and playing, against a recording player. The player program plays scripts
// for real in the player.program.scene-scripted-run tests.
#include "player_macos/PlayerScript.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Tvr::HostPlatform::HostEventType;

// The script sees this object only through its hooks. The test's loop advances the frame, which
// labels each entry, so the list shows both the order and the time of what was played.
struct Recorder
{
    std::string scene = "Start.sne";
    double score = 3.0;
    std::vector<std::string> played; // "<frame> <what>"
    int frame = 0;

    // The hooks capture this object's address, so it must outlive them and stay in place. They
    // read the fields when called, which lets a test change the scene after the hooks were made.
    PlayerScript::Player Hooks()
    {
        PlayerScript::Player player;
        player.input = [this](const Tvr::HostPlatform::HostEvent& event)
        { played.push_back(std::to_string(frame) + (event.type == HostEventType::MouseDown ? " down" : " input")); };
        player.screenshot = [this](const std::string& name) { played.push_back(std::to_string(frame) + " " + name); };
        player.scenePath = [this]() { return scene; };
        // Only the project's score is known. Any other name answers false, although the value is
        // written then too.
        player.readVariable = [this](const std::string& scope, const std::string& name, double& value)
        {
            value = score;
            return scope == "project" && name == "score";
        };
        return player;
    }
};

bool LoadText(PlayerScript& script, const std::string& text, std::string& error)
{
    Tvr::Test::TempFolder folder("tvr-script");
    Tvr::Test::WriteWholeFile(folder / "script.txt", text);
    return script.Load(folder / "script.txt", 7, error);
}

TEST(PlayerScriptTest, RefusesLinesItDoesNotKnow)
{
    // The entries cover an unknown command, a negative frame, a coordinate above 1, missing
    // arguments, screenshot names with a path, a wrong scope, a value that is not a number, an
    // extra word, a blank scene name and frames that run backwards (5 after 10).
    const char* const bad[] = {
        "5 jump 0.5 0.5",
        "-1 mouse-down 0.5 0.5",
        "5 mouse-down 1.5 0.5",
        "5 mouse-down 0.5",
        "5 key-down",
        "5 screenshot",
        "5 screenshot ../up.png",
        "5 screenshot shots/a.png",
        "5 expect-variable global score 1",
        "5 expect-variable project score nan",
        "5 expect-variable project score 1 extra",
        "5 expect-scene",
        "5 wait-scene   ",
        "10 key-down 49\n5 key-up 49",
    };
    for (const char* text : bad)
    {
        PlayerScript script;
        std::string error;
        EXPECT_FALSE(LoadText(script, text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    PlayerScript missing;
    std::string error;
    EXPECT_FALSE(missing.Load("/nonexistent/script.txt", 7, error));
    EXPECT_NE(error.find("Unable to read the script"), std::string::npos);
}

// The wait starts at frame 3 and the scene arrives at frame 9, which becomes the new zero: the
// screenshot at 0 plays on frame 9 and the key at 2 on frame 11. The checks also pass a scene name
// with a space, and a score of 3 against 3.00001.
TEST(PlayerScriptTest, FramesCountAgainFromTheFrameAWaitedSceneCame)
{
    PlayerScript script;
    std::string error;
    ASSERT_TRUE(LoadText(script,
                         "# a comment\n"
                         "2 mouse-down 0.5 0.5\n"
                         "3 wait-scene Second Room.sne\n"
                         "0 screenshot arrived.png\n"
                         "2 key-down 49\n"
                         "2 expect-scene Second Room.sne\n"
                         "2 expect-variable project score 3.00001\n",
                         error))
        << error;
    Recorder recorder;
    const PlayerScript::Player hooks = recorder.Hooks();
    for (recorder.frame = 0; recorder.frame < 20 && !script.IsFinished(); ++recorder.frame)
    {
        // The scene changes before Play is called for this frame, so the wait can end on frame 9
        // itself.
        if (recorder.frame == 9)
        {
            recorder.scene = "Second Room.sne";
        }
        script.Play(recorder.frame, hooks);
    }
    EXPECT_EQ(recorder.played, (std::vector<std::string>{"2 down", "9 arrived.png", "11 input"}));
    EXPECT_TRUE(script.IsFinished());
    EXPECT_EQ(script.GetFailures(), 0);
}

// The four failures are the wrong scene, the wrong score, the unknown variable and the abandoned
// wait; the check for Start.sne passes. The screenshot after the wait must not be played.
TEST(PlayerScriptTest, FailedChecksAreCountedAndAWaitThatNeverEndsGivesUp)
{
    PlayerScript script;
    std::string error;
    ASSERT_TRUE(LoadText(script,
                         "0 expect-scene Other.sne\n"
                         "0 expect-variable project score 4\n"
                         "0 expect-variable project missing 0\n"
                         "0 expect-scene Start.sne\n"
                         "1 wait-scene Never.sne\n"
                         "0 screenshot never.png\n",
                         error))
        << error;
    Recorder recorder;
    const PlayerScript::Player hooks = recorder.Hooks();
    for (recorder.frame = 0; recorder.frame < 5000 && !script.IsFinished(); ++recorder.frame)
    {
        script.Play(recorder.frame, hooks);
    }
    EXPECT_EQ(script.GetFailures(), 4);
    EXPECT_TRUE(script.IsFinished());
    // The wait begins on frame 1 and gives up kWaitSceneFrames later; the loop's increment then
    // adds one more before the finished test is read.
    EXPECT_EQ(recorder.frame, PlayerScript::kWaitSceneFrames + 2);
    EXPECT_TRUE(recorder.played.empty());
}
} // namespace
