// Play control, the play log, input injection and screenshots through the server and the editor's pump.
#include "editor/interface/EditorInterface.h"
#include "editor/shell/EditorShell.h"
#include "editor/windows/ProjectTree.h"
#include "engine/app/AppRoot.h"
#include "engine/core/DebugManager.h"
#include "engine/game/InputManager.h"
#include "engine/setup/AppRootSetup.h"
#include "tests/mcp/McpToolFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using McpTest::McpToolTest;

// Drives the editor by calling tools by name and comparing the text or JSON they answer, then
// checks the effect on player 0's input state, the log or the returned picture. The tests share
// the one EditorShell, so the fixture lends it a local data folder, remembers the previous one,
// and in TearDown stops play and clears the hooks a test may have set. Input tests advance the
// editor a frame at a time with Pump, and their expectations count those frames. Within a test the
// calls build on one another, so reordering them changes the expected answers.
class McpPlayToolsTest : public McpToolTest
{
protected:
    void SetUp() override
    {
        // The base runs first because the path below is built from mFolder.
        McpToolTest::SetUp();
        // Where play mode saves the scene it plays.
        mLocalData.fullPath = mFolder.string() + "/";
        // The shell holds only a pointer to this fixture's member, so the old pointer must be back
        // in place before the fixture is destroyed.
        mSavedLocalData = EditorShell::Get().localDataTree;
        EditorShell::Get().localDataTree = &mLocalData;
    }
    void TearDown() override
    {
        // A test may end while still playing, either by design or because an ASSERT left it early.
        // Play is stopped while localDataTree still points at mLocalData, the folder the session
        // was started with.
        if (EditorShell::Get().playing)
        {
            EditorShell::Get().StopPlayMode();
        }
        EditorShell::Get().localDataTree = mSavedLocalData;
        // The shell outlives the test, so a hook or receiver left here would be met by the next
        // one.
        EditorShell::Get().recordSnapshot = nullptr;
        EditorShell::Get().pendingReadBack = nullptr;
        SetScreenshotTimeout(std::chrono::milliseconds(10000));
        // Runs after play has stopped, so no running game loses its instance, and the next test
        // does not inherit key state or a player from this one.
        for (int player = 0; player < Tvr::kPlayerInstanceCount; ++player)
        {
            Tvr::AppRoot::DeleteInstance(Tvr::GetPlayerInstancePool(player));
        }
        McpToolTest::TearDown();
    }
    FolderDescription mLocalData;
    FolderDescription* mSavedLocalData = nullptr;
    // A bit mask with one bit per key: the tests below read A as bit 0, B as bit 1 and Space as
    // bit 44. The player root is dereferenced unchecked, so call this only after play_start.
    static uint64_t PlayerKeys() { return Tvr::GetEditorPlayerRoot(false, 0)->GetInputManager()->GetKeysDown(); }
};

// Collects six bits per character and emits a byte whenever eight are present. For "cG5n", 'c' is
// 28 and 'G' is 6, giving 1798 in twelve bits; shifting right by the four left over gives 112,
// 'p'. Before the first '=' the text may hold only characters of the alphabet, as line breaks are
// not skipped.
std::string DecodeBase64(const std::string& text)
{
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    uint32_t bits = 0;
    int count = 0;
    for (const char c : text)
    {
        if (c == '=')
        {
            break;
        }
        bits = (bits << 6) | static_cast<uint32_t>(kAlphabet.find(c));
        count += 6;
        if (count >= 8)
        {
            count -= 8;
            // Bits already emitted are still in the upper part of the accumulator; the mask drops
            // them.
            bytes += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return bytes;
}

// Reads four bytes, most significant first, so 00 00 00 03 gives 3. The caller makes sure that at
// + 3 lies inside the string. Each byte passes through uint8_t because a signed char of 0x80 or
// more would otherwise extend its sign over the higher bytes.
uint32_t BigEndian(const std::string& bytes, size_t at)
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
}
} // namespace

TEST_F(McpPlayToolsTest, ControlToolsAnswerEveryStateWithItsSentence)
{
    EXPECT_EQ(Ok("get_play_state"), R"({"inPlayMode":false,"paused":false})");
    // Stopping when nothing plays counts as success, unlike the three tools below.
    EXPECT_EQ(Ok("play_stop"), "Not in play mode.");
    // Without a game nothing is paused, resumed or stepped: a failure, not a sentence of success.
    for (const char* tool : {"play_pause", "play_resume", "play_step"})
    {
        EXPECT_EQ(Error(tool), "STATE_ERROR: Not in play mode.\nWhy: There is no running game to control.\nFix: Call "
                               "play_start first.")
            << tool;
    }
    // The arguments are valid, so only the missing game can cause this refusal.
    EXPECT_EQ(Error("submit_input", {{"type", "key"}, {"action", "tap"}, {"key", "Space"}}),
              "STATE_ERROR: submit_input requires play mode.\nWhy: Input is delivered to the running game; there is "
              "no game to receive it in editor mode.\nFix: Start play mode (play_start) first.");
    EXPECT_EQ(Ok("play_start"), "Play mode started.");
    EXPECT_EQ(Ok("play_start"), "Already in play mode.");
    EXPECT_TRUE(Tvr::IsPlayerInstanceRunning(0));
    EXPECT_EQ(Ok("play_resume"), "Player is not paused.");
    // rfind with position 0 matches only at the start, so this is a prefix check that leaves the
    // rest of the message open.
    EXPECT_EQ(Error("play_step").rfind("STATE_ERROR: Player must be paused to step.\n", 0), 0u);
    EXPECT_EQ(Ok("play_pause"), "Player paused.");
    EXPECT_EQ(Ok("play_pause"), "Player is already paused.");
    EXPECT_EQ(Ok("get_play_state"), R"({"inPlayMode":true,"paused":true})");
    EXPECT_EQ(Ok("play_step"), "Advanced one frame.");
    // Stops straight from the paused state; the next line shows that the pause does not outlast
    // the session.
    EXPECT_EQ(Ok("play_stop"), "Play mode stopped.");
    EXPECT_EQ(Ok("get_play_state"), R"({"inPlayMode":false,"paused":false})");
    EXPECT_FALSE(Tvr::IsPlayerInstanceRunning(0));
}

TEST_F(McpPlayToolsTest, InputReachesThePlayerAndATapReleasesThreeFramesLater)
{
    Ok("play_start");
    struct Case
    {
        McpJson arguments;
        const char* error;
    };
    // Play is already on, so each row fails for its arguments. The first row has both a bad type
    // and a bad action and expects the action to be reported, which fixes the order of the checks.
    // "space" fails because key names are case-sensitive.
    const Case cases[] = {
        {{{"type", "nothing"}, {"action", "hold"}},
         "USER_ERROR: Invalid 'action'.\nWhy: action must be press, release, or tap.\nFix: Use one of: press, "
         "release, tap."},
        {{{"type", "pad"}, {"action", "tap"}},
         "USER_ERROR: Invalid 'type'.\nWhy: type must be key, mouse, or virtual_button.\nFix: Use one of: key, mouse, "
         "virtual_button."},
        {{{"type", "key"}, {"action", "tap"}, {"key", "space"}},
         "USER_ERROR: Unknown key 'space'.\nFix: Use a key name from Check For Key's values, e.g. \"Space\" or \"Left "
         "Arrow\"."},
        {{{"type", "virtual_button"}, {"action", "tap"}, {"name", "Jump"}},
         "USER_ERROR: Virtual button 'Jump' not found or not key-mapped.\nWhy: Only key-mapped virtual buttons can be "
         "injected; controller/mouse-only mappings cannot.\nFix: Check the name, or inject the mapped key directly."},
        {{{"type", "mouse"}, {"action", "tap"}, {"x", 3}},
         "USER_ERROR: Mouse input requires 'x' and 'y'.\nFix: Pass stage-space x and y."},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Error("submit_input", c.arguments), c.error) << c.arguments.dump();
    }
    // The 64-bit type is needed because a plain int cannot be shifted by 44.
    const uint64_t space = uint64_t{1} << 44;
    EXPECT_EQ(Ok("submit_input", {{"type", "key"}, {"action", "tap"}, {"key", "Space"}}), "OK");
    EXPECT_EQ(PlayerKeys() & space, space);
    Pump();
    Pump();
    EXPECT_EQ(PlayerKeys() & space, space);
    Pump();
    // The third pump after the call brings the release; the two before it still found the key
    // down.
    EXPECT_EQ(PlayerKeys() & space, 0u);

    Ok("submit_input", {{"type", "key"}, {"action", "press"}, {"key", "A"}});
    EXPECT_EQ(PlayerKeys() & 1u, 1u);
    Ok("submit_input", {{"type", "key"}, {"action", "release"}, {"key", "A"}});
    EXPECT_EQ(PlayerKeys() & 1u, 0u);
    Ok("submit_input", {{"type", "mouse"}, {"action", "press"}, {"x", 120}, {"y", 40}, {"button", "Right"}});
    const Tvr::Vector2 mouse = Tvr::GetEditorPlayerRoot(false, 0)->GetInputManager()->GetMousePosition();
    EXPECT_EQ(mouse.x, 120.0f);
    EXPECT_EQ(mouse.y, 40.0f);

    // A tap pending when play stops never reaches a later session.
    Ok("submit_input", {{"type", "key"}, {"action", "tap"}, {"key", "B"}});
    Ok("play_stop");
    Pump();
    Ok("play_start");
    // B is pressed without a release and then watched for five frames, longer than a tap lasts. A
    // release left over from the tap above would clear bit 1 within that time.
    Ok("submit_input", {{"type", "key"}, {"action", "press"}, {"key", "B"}});
    for (int i = 0; i < 5; ++i)
    {
        Pump();
    }
    EXPECT_EQ(PlayerKeys() & 2u, 2u);
}

// The game reads a press against the frame before: every press and release gets a frame of its own.
TEST_F(McpPlayToolsTest, InputSentBackToBackReachesTheGameOneEventAFrame)
{
    Ok("play_start");
    const uint64_t space = uint64_t{1} << 44;
    // Two taps in two frames, then a press of another key: one pump a frame, as the editor runs.
    std::string seen;
    const auto look = [&] { seen += (PlayerKeys() & space) != 0 ? 'S' : '-'; };
    Ok("submit_input", {{"type", "key"}, {"action", "tap"}, {"key", "Space"}});
    look();
    Ok("submit_input", {{"type", "key"}, {"action", "tap"}, {"key", "Space"}});
    look();
    Ok("submit_input", {{"type", "key"}, {"action", "press"}, {"key", "A"}});
    look();
    for (int i = 0; i < 7; ++i)
    {
        Pump();
        look();
    }
    // Each call counts as a frame, as each pump does. The first tap fills the three looks after
    // the calls, the first pump releases it, pumps two to four hold the second tap, and the fifth
    // releases it. That leaves two frames for A to arrive.
    EXPECT_EQ("SSS-SSS---", seen) << "each tap held three frames and released before the next";
    EXPECT_EQ(PlayerKeys() & 1u, 1u) << "the press after them";

    // A client that floods the queue is told so, and what was queued before still arrives.
    std::string refusal;
    int32_t accepted = 0;
    // A tap takes longer to play out than the one frame each call gives it, so the backlog grows
    // until a call is refused. The bound of 4000 ends the loop if no refusal comes, and the prefix
    // check then fails on the empty text. The counter includes the refused call.
    for (; accepted < 4000 && refusal.empty(); ++accepted)
    {
        const McpTest::ToolResult result = Call("submit_input", {{"type", "key"}, {"action", "tap"}, {"key", "B"}});
        refusal = result.isError ? result.text : "";
    }
    EXPECT_EQ(0u, refusal.rfind("STATE_ERROR: Too much input is waiting: this input was not queued.\n", 0)) << refusal;
    EXPECT_GT(accepted, 100);
}

TEST_F(McpPlayToolsTest, TheLogIsReadNewestFirstInWindowsAndByTag)
{
    EXPECT_EQ(Ok("get_log"), R"({"entries":[],"totalLog":0})");
    EXPECT_EQ(Ok("get_log", {{"aroundIndex", 3}}), R"({"entries":[],"totalLog":0})");
    Tvr::SetDebugLogFileName((mFolder / "log").string().c_str());
    Tvr::Handle<Tvr::DebugManager> log = mRoot->GetDebugManager();
    // Asserted, since the loop below dereferences the handle.
    ASSERT_TRUE(log.Valid());
    // Tags in turn: Start, Idle, Error, Idle, Info, Network Session Started, Click, ...
    const int tags[] = {1, 2, 16, 2, 17, 11, 4, 2, 16, 3};
    for (int i = 0; i < 10; ++i)
    {
        log->LogEvent(("entry " + std::to_string(i)).c_str(), static_cast<DebugTag>(tags[i]));
    }
    const auto indexes = [&](const McpJson& arguments)
    {
        std::vector<int> found;
        const McpJson log = McpJson::parse(Ok("get_log", arguments));
        for (const McpJson& entry : log["entries"])
        {
            found.push_back(entry["index"]);
        }
        return found;
    };
    // Without a tag filter, the Idle entries 1, 3 and 7 and the Network Session Started entry 5
    // are left out. Naming a tag, or asking for a window around an index, brings such entries
    // back.
    EXPECT_EQ(indexes(McpJson::object()), (std::vector<int>{0, 2, 4, 6, 8, 9}));
    EXPECT_EQ(indexes({{"tags", {"Idle"}}}), (std::vector<int>{1, 3, 7}));
    // Tag names match by exact case, whereas the text search further down ignores case.
    EXPECT_EQ(indexes({{"tags", {"error"}}}), std::vector<int>{});
    EXPECT_EQ(indexes({{"limit", 1}}), std::vector<int>{9});
    // Below 1 reads as 1, above 1000 as 1000.
    EXPECT_EQ(indexes({{"limit", 0}}), std::vector<int>{9});
    EXPECT_EQ(indexes({{"limit", -7}}), std::vector<int>{9});
    EXPECT_EQ(indexes({{"limit", 5000}}), (std::vector<int>{0, 2, 4, 6, 8, 9}));
    // beforeIndex is exclusive and the limit keeps the newest: of 0, 2, 4 and 6, the last two
    // remain, listed in ascending order.
    EXPECT_EQ(indexes({{"limit", 2}, {"beforeIndex", 8}}), (std::vector<int>{4, 6}));
    EXPECT_EQ(indexes({{"beforeIndex", 0}}), std::vector<int>{});
    EXPECT_EQ(indexes({{"text", "ENTRY 8"}}), std::vector<int>{8});
    EXPECT_EQ(indexes({{"aroundIndex", 3}, {"radius", 1}}), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(indexes({{"aroundIndex", 3}, {"radius", 0}}), std::vector<int>{3});
    // The window 10 to 14 starts past the last entry, 9. Around 11 it is 9 to 13, which still
    // catches that one.
    EXPECT_EQ(indexes({{"aroundIndex", 12}, {"radius", 2}}), (std::vector<int>{}));
    EXPECT_EQ(indexes({{"aroundIndex", 11}, {"radius", 2}}), std::vector<int>{9});
    const McpJson entry = McpJson::parse(Ok("get_log", {{"tags", {"Error"}}, {"limit", 1}}));
    // Counts the whole log, not the matches or the entries returned.
    EXPECT_EQ(entry["totalLog"], 10);
    EXPECT_EQ(entry["entries"][0]["tag"], "Error");
    EXPECT_NE(entry["entries"][0]["message"].get<std::string>().find("Error: entry 8"), std::string::npos);
    EXPECT_EQ(Error("get_log", {{"limit", "5"}}).rfind("USER_ERROR: 'get_log' argument 'limit' must be a number", 0),
              0u);
}

TEST_F(McpPlayToolsTest, AScreenshotIsThePngOfTheNextFrame)
{
    // Keeps the timeout case below short; TearDown puts the longer wait back.
    SetScreenshotTimeout(std::chrono::milliseconds(200));
    // No host to read the stage back: a failure at once, never an empty picture.
    EXPECT_EQ(Error("take_screenshot"),
              "INTERNAL_ERROR: The stage's picture could not be read back or encoded as PNG.");
    // A host that accepts the request but never delivers a frame, so the wait runs out.
    EditorShell::Get().recordSnapshot = [](int32_t) {};
    EXPECT_EQ(Error("take_screenshot").rfind("INTERNAL_ERROR: No picture of the stage arrived within 200 ms.", 0), 0u);
    EditorShell::Get().recordSnapshot = [](int32_t)
    {
        EditorShell& shell = EditorShell::Get();
        // Three by two pixels of four bytes each. Being static, the buffer remains valid after the
        // lambda returns.
        static uint8_t pixels[3 * 2 * 4];
        std::memset(pixels, 0x80, sizeof(pixels));
        // The receiver is copied out and the slot emptied before the call, so a request made
        // during the call would not be wiped afterwards.
        const FrameReceiver receiver = shell.pendingReadBack;
        shell.pendingReadBack = nullptr;
        receiver(pixels, 3, 2, 4);
    };
    const McpTest::ToolResult shot = Call("take_screenshot");
    // Asserted, because the lines below index into the content.
    ASSERT_FALSE(shot.isError) << shot.text;
    ASSERT_EQ(shot.content.size(), 1u);
    EXPECT_EQ(shot.content[0]["type"], "image");
    EXPECT_EQ(shot.content[0]["mimeType"], "image/png");
    const std::string png = DecodeBase64(shot.content[0]["data"].get<std::string>());
    // The 8-byte PNG signature and the 25-byte IHDR chunk make 33 bytes, which covers every offset
    // read below.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // The width follows the signature, the chunk length and the chunk type: 8 + 4 + 4 = 16. The
    // height comes four bytes later, and the colour type is at 25, after the bit depth.
    EXPECT_EQ(BigEndian(png, 16), 3u);
    EXPECT_EQ(BigEndian(png, 20), 2u);
    EXPECT_EQ(png[25], 6) << "RGBA";
}
