// The editor host's parts that need no window: the project tree scan, the key table and input events,
// drops, folder watching, thumbnails, the close path and the last project.
#include "client/host/InputSystem_Base.h"
#include "editor/engine_ext/EditorScene.h"
#include "editor/windows/EditorClient_Windows.h"
#include "editor/windows/FileSystem_Windows.h"
#include "editor/windows/HostDialogs.h"
#include "editor/windows/InputSystem_Windows.h"
#include "editor/windows/ProjectTree.h"
#include "editor/windows/Thumbnails.h"
#include "editor/windows/UpdateFeed.h"
#include "editor/windows/WindowPlacement.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/data/TextDatabase.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/network/LoopbackTransport.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneManager.h"
#include "engine/setup/HostInterface.h"
#include "platform/FolderWatch.h"
#include "platform/HostEvents.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"

#include <SDL2/SDL.h>
#include <stb/stb_image_write.h>
#include <webp/encode.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using Tvr::HostPlatform::HostEvent;
using Tvr::HostPlatform::HostEventType;
using Tvr::Test::ReadWholeFile;
using Tvr::Test::TempFolder;
using Tvr::Test::WriteWholeFile;

namespace
{
// Feeds the host made-up events, temporary folders and a local HTTP server, and checks the state
// that results. Input events go through the client's HandleEvent() into the global input system
// and are read back from the frame its Update() fills. Dialog answers, the unsaved-changes
// checkpoint and the save function are scripted, so the closing and update paths run without a
// person. Several tests swap process-wide state such as gInputSystem, gFileSystem, gClient or the
// log sink for local objects and must put it back before those objects go. Tests with worker
// threads wait for the work to finish before they read results.
std::vector<std::string> Names(const FolderDescription& folder)
{
    std::vector<std::string> names;
    for (const auto& child : folder.children)
    {
        names.push_back(child->name);
    }
    return names;
}

// Fills all channels with 200, so a four-channel picture is slightly transparent too. Rows are
// packed without padding, hence the stride of width * channels. The function has to return void
// for ASSERT_NE to compile in it.
void WritePng(const std::string& path, int width, int height, int channels)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(width * height * channels), 200);
    ASSERT_NE(0, stbi_write_png(path.c_str(), width, height, channels, pixels.data(), width * channels));
}

// The scripted answers of the close question.
class ScriptedDialogs : public HostDialogs
{
public:
    explicit ScriptedDialogs(std::vector<Answer> answers) : mAnswers(std::move(answers)) {}
    // Answers before it returns, so a test can check the outcome right after sending the event.
    // Answers are used from the front, and an empty script answers Cancel, which keeps the editor
    // running. The question is recorded as caption, a bar and text.
    void Ask(const char* caption, const std::string& text, Answered answered) override
    {
        asked.push_back(std::string(caption) + "|" + text);
        Answer answer = mAnswers.empty() ? Answer::Cancel : mAnswers.front();
        if (!mAnswers.empty())
        {
            mAnswers.erase(mAnswers.begin());
        }
        answered(answer);
    }
    // Public because the client owns the dialogs: a test keeps a raw pointer and reads the
    // questions through it while the client lives.
    std::vector<std::string> asked;

private:
    std::vector<Answer> mAnswers;
};

// Read through the checkpoint source that the fixture installs. The tests set it to 3 for a scene
// with unsaved edits and back to 0 for a saved one.
int32_t sCheckpoint = 0;
} // namespace

TEST(ProjectTree, ScanHidesDotNamesEndsFoldersInSeparatorAndSortsNaturally)
{
    TempFolder root("tvr-editor-scan");
    // The names mix case, numbers of different length and dot names for both a file and a folder,
    // so one scan covers hiding and sorting together.
    for (const char* file : {"img10.png", "IMG2.png", "b.txt", ".hidden", "sub/inner.png", ".sentry/x", "Sub2/a.txt"})
    {
        WriteWholeFile(root / file, "x");
    }
    FileSystem_Windows files;
    files.SetProjectDirectory(root.Path().c_str());
    FolderDescription tree;
    files.ScanFolder(root.Path(), tree);
    // The scan was given the path without a final separator and adds it, so a child's path is the
    // folder's path plus the name.
    EXPECT_EQ(root.Path() + "/", tree.fullPath);
    // Numbers compare by value and case is ignored, so IMG2 comes before img10 and sub before
    // Sub2. The dot folder is gone together with the file in it.
    EXPECT_EQ((std::vector<std::string>{"b.txt", "IMG2.png", "img10.png", "sub", "Sub2"}), Names(tree));
    // The cast gives null both for a missing item and for a plain file, so the assertion below
    // covers the two.
    auto* sub = dynamic_cast<FolderDescription*>(FindDirectoryItem(&tree, "sub"));
    ASSERT_NE(nullptr, sub);
    EXPECT_EQ("sub/", sub->relativePath);
    EXPECT_EQ(root.Path() + "/sub/", sub->fullPath);
    ASSERT_EQ(1u, sub->children.size());
    EXPECT_EQ("sub/inner.png", sub->children[0]->relativePath);
    // The static_cast is unchecked and relies on this child being the file inner.png. The
    // extension is kept without its dot.
    EXPECT_EQ("png", static_cast<FileDescription*>(sub->children[0].get())->extension);
    // Compares addresses: a child points at the very folder object that lists it, so a folder must
    // stay where it is while its children are in use.
    EXPECT_EQ(sub, sub->children[0]->parent);
    EXPECT_NE(nullptr, FindFileByRelativePath(tree, "sub/inner.png"));
    EXPECT_EQ(nullptr, FindFileByRelativePath(tree, "sub/missing.png"));

    // A rescan of unchanged files gives the same tree in the same order.
    FolderDescription again;
    files.ScanFolder(root.Path(), again);
    EXPECT_EQ(Names(tree), Names(again));
}

TEST(ProjectTree, BadFoldersAndNamesNeverStopTheScan)
{
    TempFolder root("tvr-editor-bad");
    WriteWholeFile(root / "ok.txt", "x");
    WriteWholeFile(root / "locked/secret.txt", "x");
    // Takes away all permissions, so listing this folder fails for an ordinary user in the middle
    // of the scan.
    chmod((root / "locked").c_str(), 0);
    WriteWholeFile(root / "bad\xff\xfe.png", "x");
    FileSystem_Windows files;
    FolderDescription tree;
    files.ScanFolder(root.Path(), tree);
    // The permissions come back before the first ASSERT that could end the test, so the folder can
    // be opened again whatever the checks find.
    chmod((root / "locked").c_str(), 0755);
    ASSERT_EQ(3u, tree.children.size());
    // The unreadable folder is listed empty (root can read it anyway, so only its listing is checked).
    auto* locked = dynamic_cast<FolderDescription*>(FindDirectoryItem(&tree, "locked"));
    ASSERT_NE(nullptr, locked);
    // A name that is not UTF-8 shows with replacement characters; its path keeps the bytes.
    const DirectoryItem* bad = tree.children[0].get();
    // The bytes FF and FE each become their own U+FFFD, written EF BF BD. This item sorts first
    // because b comes before locked and ok.txt. Opening the file needs fullPath, as the repaired
    // name no longer matches the one on disk.
    EXPECT_EQ("bad\xEF\xBF\xBD\xEF\xBF\xBD.png", bad->name);
    EXPECT_EQ(root.Path() + "/bad\xff\xfe.png", bad->fullPath);

    FolderDescription missing;
    // A folder that does not exist gives an empty tree with its path filled in, so callers tell it
    // from an empty folder by other means.
    files.ScanFolder(root / "none", missing);
    EXPECT_TRUE(missing.children.empty());
    EXPECT_EQ(root / "none/", missing.fullPath);
}

TEST(ProjectTree, NaturalOrderAndUtf8Repair)
{
    // Plain byte order would decide the other way, since a has a higher code than A and the digit
    // 2 a higher one than 1. Here the letters count as equal and 2 is less than 10.
    EXPECT_TRUE(NaturalLessNoCase("a2", "A10"));
    EXPECT_TRUE(NaturalLessNoCase("a02", "a3"));
    EXPECT_FALSE(NaturalLessNoCase("B", "a"));
    // The last resort gives names that differ only in case a fixed order, so a sorted listing does
    // not depend on the order in which they were read.
    EXPECT_TRUE(NaturalLessNoCase("A", "a")); // equal under the rules: byte order decides
    EXPECT_TRUE(NaturalLessNoCase("abc", "abcd"));
    EXPECT_EQ("ok \xC3\xA9", SanitizeUtf8("ok \xC3\xA9"));
    // C3 opens a two-byte sequence whose second byte is missing, so one replacement character
    // stands for it.
    EXPECT_EQ("\xEF\xBF\xBD", SanitizeUtf8("\xC3"));                 // cut short
    // C0 AF is a slash spelled in two bytes, which UTF-8 forbids. The two bytes are replaced one
    // by one and no slash comes out, so a repaired name gains no path separator.
    EXPECT_EQ("\xEF\xBF\xBD\xEF\xBF\xBD", SanitizeUtf8("\xC0\xAF")); // overlong
}

TEST(FileSystemWindows, LocalDataFolderFileNamesAndPaths)
{
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied into strings before the first setenv, since a later change of the environment may
    // invalidate the pointers that getenv returned.
    const std::string savedConfig = oldConfig != nullptr ? oldConfig : "";
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    FileSystem_Windows files;
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ("/cfg/tavrel/", files.GetApplicationLocalDataDirectory());
    // A relative XDG_CONFIG_HOME is passed over and the folder is built from HOME instead;
    // otherwise the settings would move with the working directory.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ("/home/u/.config/tavrel/", files.GetApplicationLocalDataDirectory());
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    // With neither variable set the result is checked by its shape alone: not empty and ending in
    // the separator, so a file name can be appended directly.
    const std::string fallback = files.GetApplicationLocalDataDirectory();
    EXPECT_FALSE(fallback.empty());
    EXPECT_EQ('/', fallback.back());
    // An empty saved string is put back by unsetting the variable, not by setting it to nothing.
    savedConfig.empty() ? unsetenv("XDG_CONFIG_HOME") : setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    savedHome.empty() ? unsetenv("HOME") : setenv("HOME", savedHome.c_str(), 1);

    EXPECT_EQ("c.png", files.GetFileName("a/b/c.png"));
    // Backslashes separate folders here as well, so a path written in Windows style gives the same
    // name.
    EXPECT_EQ("c.png", files.GetFileName("a\\b\\c.png"));
    EXPECT_EQ("plain", files.GetFileName("plain"));
    // The first part already ends in a slash, and the joint does not double it.
    EXPECT_EQ("/a/b", files.BuildOSPath("/a/", "b"));
}

TEST(InputSystemWindows, ScancodesBecomeVirtualKeysAndEngineKeys)
{
    InputSystem_Windows input;
    // One key on its way through two tables: SDL's scancode, the Windows virtual key the host
    // makes of it, and the engine's own key number.
    struct Row
    {
        SDL_Scancode scancode;
        int virtualKey;
        int engineKey;
    };
    // The mapping is not one to one: both minus keys give 55, and Print Screen, F1 and keypad
    // Enter share 60. A gives 0, so 0 is a real engine key and cannot stand for no key. Keypad
    // Enter has the virtual key 269, outside the byte range of Windows' own codes, which keeps it
    // apart from Return at 0x0D.
    const Row rows[] = {
        {SDL_SCANCODE_A, 'A', 0},           {SDL_SCANCODE_Z, 'Z', 25},
        {SDL_SCANCODE_0, '0', 26},          {SDL_SCANCODE_9, '9', 35},
        {SDL_SCANCODE_LSHIFT, 0x10, 36},    {SDL_SCANCODE_RCTRL, 0x11, 46},
        {SDL_SCANCODE_LEFT, 0x25, 37},      {SDL_SCANCODE_UP, 0x26, 39},
        {SDL_SCANCODE_RETURN, 0x0D, 41},    {SDL_SCANCODE_DELETE, 0x2E, 42},
        {SDL_SCANCODE_TAB, 0x09, 43},       {SDL_SCANCODE_SPACE, 0x20, 44},
        {SDL_SCANCODE_LALT, 0x12, 45},      {SDL_SCANCODE_COMMA, 0xBC, 47},
        {SDL_SCANCODE_PERIOD, 0xBE, 48},    {SDL_SCANCODE_BACKSLASH, 0xDC, 49},
        {SDL_SCANCODE_SLASH, 0xBF, 50},     {SDL_SCANCODE_LEFTBRACKET, 0xDB, 51},
        {SDL_SCANCODE_SEMICOLON, 0xBA, 53}, {SDL_SCANCODE_APOSTROPHE, 0xDE, 54},
        {SDL_SCANCODE_MINUS, 0xBD, 55},     {SDL_SCANCODE_KP_MINUS, 0x6D, 55},
        {SDL_SCANCODE_EQUALS, 0xBB, 56},    {SDL_SCANCODE_KP_PLUS, 0x6B, 56},
        {SDL_SCANCODE_GRAVE, 0xC0, 57},     {SDL_SCANCODE_ESCAPE, 0x1B, 58},
        {SDL_SCANCODE_BACKSPACE, 0x08, 59}, {SDL_SCANCODE_PRINTSCREEN, 0x2C, 60},
        {SDL_SCANCODE_F1, 0x70, 60},        {SDL_SCANCODE_KP_ENTER, 269, 60},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(SDL_GetScancodeName(row.scancode));
        EXPECT_EQ(row.virtualKey, Tvr::HostPlatform::ScancodeToVirtualKey(row.scancode));
        // Starts from the table's virtual key and not from the result of the first step, so a
        // mistake in one mapping does not show up as a failure of the other.
        EXPECT_EQ(row.engineKey, input.VirtualKeyToKeyCode(row.virtualKey));
    }
    // -1 means there is no virtual key. It must be tested for before the result is used as an
    // index into platformKeys.
    EXPECT_EQ(-1, Tvr::HostPlatform::ScancodeToVirtualKey(SDL_SCANCODE_UNKNOWN));
}

// Gives a test its own input system and client and points gInputSystem at the former. TearDown()
// runs before the members are destroyed, so the global pointer is back on the old object while
// mInput still exists.
class EditorClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mOldInput = gInputSystem;
        gInputSystem = &mInput;
        mInput.BeginFrame();
        sCheckpoint = 0;
        // The source is asked at the time of the question, so a test can change sCheckpoint
        // between two events.
        ClientCommon_Windows::SetCheckpointSource([] { return sCheckpoint; });
    }
    void TearDown() override
    {
        // Both settings are static and would outlast the fixture. The save function is cleared
        // here on behalf of the tests that set one.
        ClientCommon_Windows::SetCheckpointSource(nullptr);
        ClientCommon_Windows::SetSaveScene(nullptr);
        gInputSystem = mOldInput;
    }
    static HostEvent Event(HostEventType type)
    {
        HostEvent event;
        event.type = type;
        return event;
    }

    InputSystem_Windows mInput;
    InputSystem_Base* mOldInput = nullptr;
    // Built before SetUp() points gInputSystem at mInput, and destroyed before mInput because it
    // is declared after it.
    EditorClient_Windows mClient;
};

TEST_F(EditorClientTest, KeysTextMouseAndWheelFillTheInputFrame)
{
    // Events are queued; a frame's update applies them (suspended: without calling into an engine).
    mInput.SetSuspended(true);
    // Applies the queued events and returns the address of the input system's own frame, not a
    // copy. Values must be read before the next BeginFrame() or Update().
    const auto nextFrame = [this]
    {
        mInput.Update();
        return &mInput.GetCurrentFrame();
    };
    HostEvent key = Event(HostEventType::KeyDown);
    key.virtualKey = 'A';
    mClient.HandleEvent(key);
    EXPECT_EQ(1, nextFrame()->platformKeys['A']);
    mInput.BeginFrame();
    key.virtualKey = 269; // keypad Enter is Return to the engine
    mClient.HandleEvent(key);
    EXPECT_EQ(1, nextFrame()->platformKeys[0x0D]);
    EXPECT_EQ("\r", mInput.GetTypedText()); // what typing gives for Enter
    mInput.BeginFrame();
    key.virtualKey = 'B';
    key.altHeld = true; // a system key: not recorded
    mClient.HandleEvent(key);
    EXPECT_EQ(0, nextFrame()->platformKeys['B']);
    // Alt itself is recorded, and let go when the window loses the focus (Alt+Tab: no release comes).
    mInput.BeginFrame();
    // altHeld is still true from the key before, yet this key is recorded: the rule that skips
    // system keys makes an exception for Alt itself.
    key.virtualKey = 0x12;
    mClient.HandleEvent(key);
    EXPECT_EQ(1, nextFrame()->platformKeys[0x12]);
    mInput.BeginFrame();
    mClient.HandleEvent(Event(HostEventType::FocusLost));
    EXPECT_EQ(0, nextFrame()->platformKeys[0x12]);
    key.altHeld = false;

    HostEvent text = Event(HostEventType::TextInput);
    text.text = "h\xC3\xA9";
    mClient.HandleEvent(text);
    HostEvent back = Event(HostEventType::KeyDown);
    back.virtualKey = 0x08;
    // A held Backspace goes on typing: a repeated press adds to the text just like a first one.
    back.repeat = true;
    mClient.HandleEvent(back);
    nextFrame();
    // Text and keys share one stream in the order of their events, with Backspace as the character
    // 0x7F after the two typed letters.
    EXPECT_EQ("h\xC3\xA9\x7f", mInput.GetTypedText());

    mInput.BeginFrame();
    HostEvent down = Event(HostEventType::MouseDown);
    down.button = 0;
    down.clicks = 2;
    down.x = 10;
    down.y = 20;
    mClient.HandleEvent(down);
    const InputSystem_Base::InputFrame& frame = *nextFrame();
    EXPECT_EQ(1, frame.left);
    EXPECT_EQ(1, frame.leftDoubleClick);
    EXPECT_FLOAT_EQ(10.0f, frame.pointerX);
    // Host events count y from the top of the window and the engine counts from the bottom, so 20
    // arrives as height - 20.
    EXPECT_FLOAT_EQ(static_cast<float>(mClient.GetDescription().height) - 20.0f, frame.pointerY);
    // A press and its release inside one frame both arrive: the release a frame later.
    mInput.BeginFrame();
    // The button is still down from the double click. Release and new press are queued together:
    // this frame applies the release and shows 0, the next applies the press and shows 1. Merged
    // into one frame, the release would be lost.
    HostEvent up = down;
    up.type = HostEventType::MouseUp;
    mClient.HandleEvent(up);
    down.clicks = 1;
    mClient.HandleEvent(down);
    EXPECT_EQ(0, nextFrame()->left);
    mInput.BeginFrame();
    EXPECT_EQ(1, nextFrame()->left);
    EXPECT_EQ(0, mInput.GetCurrentFrame().leftDoubleClick);
    // The double click's second press was noted for the interface.
    EXPECT_TRUE(mClient.WasDoubleClickThisFrame());

    mInput.BeginFrame();
    // The wheel value is a running count that BeginFrame() does not clear, so the checks compare
    // with this starting value.
    const int32_t wheelBefore = mInput.GetCurrentFrame().wheel;
    HostEvent wheel = Event(HostEventType::MouseWheel);
    // 1 - 1 + 0 + 2 gives the 2 that is expected below.
    for (float notch : {1.0f, -1.0f, 0.5f, 2.0f})
    {
        wheel.wheelY = notch;
        mClient.HandleEvent(wheel);
    }
    EXPECT_EQ(wheelBefore + 2, nextFrame()->wheel); // the half notch adds nothing

    // A jump and a notch in one batch (the pointer left the stage for another pane): the notch waits for the
    // frame that has drawn the pointer at its new place, as a press does, and a move after it waits in turn.
    mInput.SetPressesFollowPointer(true);
    mInput.BeginFrame();
    HostEvent move = Event(HostEventType::MouseMove);
    move.x = 300;
    move.y = 40;
    mClient.HandleEvent(move);
    wheel.wheelY = 1.0f;
    mClient.HandleEvent(wheel);
    move.x = 320;
    mClient.HandleEvent(move);
    // The batch of move, notch and move is spread over three frames: pointer at 300, then the
    // notch with the pointer still at 300, then pointer at 320. A notch applied at once would
    // scroll whatever was under the old place.
    const InputSystem_Base::InputFrame* jumped = nextFrame();
    EXPECT_FLOAT_EQ(300.0f, jumped->pointerX);
    EXPECT_EQ(wheelBefore + 2, jumped->wheel) << "the notch came in the jump's frame";
    mInput.BeginFrame();
    const InputSystem_Base::InputFrame* turned = nextFrame();
    EXPECT_EQ(wheelBefore + 3, turned->wheel);
    EXPECT_FLOAT_EQ(300.0f, turned->pointerX) << "the move after the notch came with it";
    mInput.BeginFrame();
    EXPECT_FLOAT_EQ(320.0f, nextFrame()->pointerX);
    mInput.SetPressesFollowPointer(false);
}

TEST_F(EditorClientTest, DropsAreHandedOverOnceInOrder)
{
    std::vector<std::vector<std::string>> handed;
    mClient.SetDroppedFilesHandler([&](const std::vector<std::string>& paths) { handed.push_back(paths); });
    mClient.HandleEvent(Event(HostEventType::DropBegin));
    for (const char* path : {"/a/one.png", "/b/tw\xC3\xB6.png", "/c/folder"})
    {
        HostEvent file = Event(HostEventType::DropFile);
        file.text = path;
        mClient.HandleEvent(file);
    }
    // Paths alone do not finish a drop. The target reports it once DropComplete has come, so a
    // half-delivered list is not taken.
    EXPECT_FALSE(mClient.GetDropTarget().IsDropCompleted());
    mClient.HandleEvent(Event(HostEventType::DropComplete));
    ASSERT_TRUE(mClient.GetDropTarget().IsDropCompleted());
    // Taking the paths empties the target and clears the completed flag. The caller has to keep
    // the returned list, as a second call gives nothing.
    EXPECT_EQ((std::vector<std::string>{"/a/one.png", "/b/tw\xC3\xB6.png", "/c/folder"}),
              mClient.GetDropTarget().TakeDroppedPaths());
    EXPECT_FALSE(mClient.GetDropTarget().IsDropCompleted());
    EXPECT_TRUE(mClient.GetDropTarget().TakeDroppedPaths().empty());

    // A drag that ends without a path hands nothing over.
    mClient.HandleEvent(Event(HostEventType::DropBegin));
    // Completion needs at least one path: begin directly followed by complete leaves the flag
    // false.
    mClient.HandleEvent(Event(HostEventType::DropComplete));
    EXPECT_FALSE(mClient.GetDropTarget().IsDropCompleted());
}

TEST_F(EditorClientTest, ClosingWithUnsavedChangesAsksOnce)
{
    // saves is what the scripted save function returns, and running is whether the client is still
    // active after the close event.
    struct Case
    {
        const char* name;
        std::vector<HostDialogs::Answer> answers;
        bool saves;
        bool running;
    };
    using A = HostDialogs::Answer;
    const Case cases[] = {
        {"No closes", {A::No}, false, false},
        {"Cancel keeps running", {A::Cancel}, false, true},
        {"Yes with a save closes", {A::Yes}, true, false},
        {"Yes without a save keeps running", {A::Yes}, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new client per case, because two of the cases end with the client closed.
        EditorClient_Windows client;
        client.ShowClientWindow();
        auto dialogs = std::make_unique<ScriptedDialogs>(c.answers);
        // Taken before the move below hands the dialogs to the client. It stays usable as long as
        // the client keeps them.
        ScriptedDialogs* asked = dialogs.get();
        client.SetDialogs(std::move(dialogs));
        // The unary plus turns each lambda into a plain function pointer, which gives both
        // branches of the conditional the same type.
        ClientCommon_Windows::SetSaveScene(c.saves ? +[] { return true; } : +[] { return false; });
        sCheckpoint = 3; // an edit since the last save
        client.HandleEvent(Event(HostEventType::WindowClose));
        // Yes closes the editor only if the save reports success. A failed save keeps it running,
        // so the edits are still in memory, while No closes without saving.
        EXPECT_EQ(c.running, client.IsActive());
        ASSERT_EQ(1u, asked->asked.size());
        EXPECT_EQ("Unsaved Changes|Save changes to Untitled Scene before quitting?", asked->asked[0]);
        sCheckpoint = 0;
    }
    // Nothing unsaved: no question.
    EditorClient_Windows client;
    client.ShowClientWindow();
    // The script is empty, so an unexpected question would be answered with Cancel. The client
    // would then stay active and the question would be in the list, and both checks below would
    // fail.
    auto dialogs = std::make_unique<ScriptedDialogs>(std::vector<HostDialogs::Answer>{});
    ScriptedDialogs* asked = dialogs.get();
    client.SetDialogs(std::move(dialogs));
    client.HandleEvent(Event(HostEventType::Quit));
    EXPECT_FALSE(client.IsActive());
    EXPECT_TRUE(asked->asked.empty());
}

TEST(UpdateFeed, VersionsFromTheAppcast)
{
    struct Row
    {
        const char* appcast;
        const char* latest;
    };
    // The version may be an attribute in either kind of quotes or an element of its own, and the
    // highest one wins wherever it stands: 1.0 before 0.9.9 and 0.2.10 after 0.2.9. Text without a
    // number and a quote that is never closed give an empty result.
    const Row rows[] = {
        {"<item><enclosure sparkle:version=\"0.2.30\" url=\"x\"/></item>", "0.2.30"},
        {"<sparkle:version>1.0</sparkle:version><sparkle:version>0.9.9</sparkle:version>", "1.0"},
        {"<enclosure sparkle:version='0.2.9'/><enclosure sparkle:version='0.2.10'/>", "0.2.10"},
        {"<sparkle:version>beta</sparkle:version>", ""},
        {"sparkle:version=\"0.3", ""},
        {"", ""},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.latest, UpdateFeed::ReadLatestVersion(row.appcast)) << row.appcast;
    }
    // The parts compare as numbers, so 10 is above 9, and the sign of the result carries the
    // answer as with strcmp.
    EXPECT_GT(UpdateFeed::CompareVersions("0.2.10", "0.2.9"), 0);
    EXPECT_EQ(0, UpdateFeed::CompareVersions("0.2.24", "0.2.24"));
    // A version that runs out of parts first is the lower one.
    EXPECT_LT(UpdateFeed::CompareVersions("0.2", "0.2.1"), 0);
}

// The feed's thread asks the main thread whether the editor may shut down; the event pump answers (with
// the quitting question while the scene has unsaved changes), then the posted request closes the editor.
TEST_F(EditorClientTest, UpdateFeedAsksThroughTheMainThreadAndClosesOnlyWhenAllowed)
{
    // The route holds a reference to this string and serves what the current case has put there.
    // It is declared before the server, so it is destroyed after it.
    std::string appcast;
    Tvr::Test::LocalHttpServer server(
        [&](httplib::Server& routes)
        {
            routes.Get("/windows/appcast.xml", [&](const httplib::Request&, httplib::Response& response)
                       { response.set_content(appcast, "application/xml"); });
        });
    ASSERT_TRUE(server.Ready());
    using A = HostDialogs::Answer;
    // An empty version makes the server send a document without one. The number of answers is also
    // the number of questions expected.
    struct Case
    {
        const char* name;
        const char* version;
        std::vector<A> answers;
        UpdateFeed::CheckResult result;
        bool running;
    };
    const Case cases[] = {
        {"older version: nothing asked", "0.2.3", {}, UpdateFeed::CheckResult::UpToDate, true},
        {"Cancel keeps the editor", "0.2.30", {A::Cancel}, UpdateFeed::CheckResult::UpdateDeclined, true},
        {"No closes it", "0.2.30", {A::No}, UpdateFeed::CheckResult::ShutdownRequested, false},
        {"garbage", "", {}, UpdateFeed::CheckResult::Failed, true},
    };
    // Has to be on before a check starts: while it is off, AskCanShutdown() returns false at once
    // and an update would count as declined.
    ClientCommon_Windows::SetAnsweringShutdownQuestions(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        appcast = c.version[0] != '\0' ? std::string("<enclosure sparkle:version=\"") + c.version + "\"/>" : "<rss>";
        EditorClient_Windows client;
        client.ShowClientWindow();
        auto dialogs = std::make_unique<ScriptedDialogs>(c.answers);
        ScriptedDialogs* asked = dialogs.get();
        client.SetDialogs(std::move(dialogs));
        // Unsaved edits make the shutdown request lead to a question. In the first case none is
        // expected despite them, since no update is on offer.
        sCheckpoint = 3;
        UpdateFeed& feed = client.GetUpdateFeed();
        feed.SetAppcastUrl(server.Url("/windows/appcast.xml"));
        feed.SetCanShutdownCallback(&ClientCommon_Windows::AskCanShutdown);
        feed.SetShutdownRequestCallback(&ClientCommon_Windows::PostShutdownRequest);
        feed.Init();
        ASSERT_TRUE(feed.CheckUpdateWithUi());
        // The wait must pump: the feed's thread stands still in its question until PumpMessages()
        // answers it on this thread. A wait that merely slept would not see a result.
        Tvr::Test::WaitFor([&] { return feed.GetLastResult() != UpdateFeed::CheckResult::NotChecked; },
                           [&]
                           {
                               client.PumpMessages();
                               std::this_thread::sleep_for(std::chrono::milliseconds(1));
                           });
        feed.Cleanup();
        // Pumps once more after the feed has stopped, so a shutdown request posted after the last
        // turn of the wait still reaches the client before IsActive() is checked.
        client.PumpMessages();
        EXPECT_EQ(c.result, feed.GetLastResult());
        EXPECT_EQ(c.answers.size(), asked->asked.size());
        EXPECT_EQ(c.running, client.IsActive());
        sCheckpoint = 0;
    }
    // A question left when the editor stops answering is answered "no" at once.
    ClientCommon_Windows::SetAnsweringShutdownQuestions(false);
    // Called on the main thread, where nobody would pump for it: if it waited for an answer here,
    // the test would hang.
    EXPECT_FALSE(ClientCommon_Windows::AskCanShutdown());
    ClientCommon_Windows::SetAnsweringShutdownQuestions(true);
}

TEST_F(EditorClientTest, AltEnterTogglesOncePerPress)
{
    mClient.ShowClientWindow();
    HostEvent press = Event(HostEventType::KeyDown);
    press.virtualKey = 0x0D;
    press.altHeld = true;
    mClient.HandleEvent(press);
    EXPECT_TRUE(mClient.IsFullscreen());
    // Holding the keys sends further presses marked as repeats, and these must not toggle the
    // window.
    press.repeat = true;
    mClient.HandleEvent(press);
    mClient.HandleEvent(press);
    EXPECT_TRUE(mClient.IsFullscreen());
    // No release is sent in between, so the repeat flag alone tells a new press from a held one.
    press.repeat = false;
    mClient.HandleEvent(press);
    EXPECT_FALSE(mClient.IsFullscreen());
}

TEST(EditorPreferences, StartUpReadsTheLastProjectAndThePlacement)
{
    TempFolder folder("tvr-editor-prefs");
    // Passed with a closing separator, the form in which GetApplicationLocalDataDirectory()
    // returns the folder.
    const std::string local = folder.Path() + "/";
    Tvr::WindowPlacement placement;
    // The placement as start-up reads it: from the decoded file, through the shared chunk reader.
    const auto readPlacement = [&]
    {
        const Tvr::Handle<Tvr::Archive> file = EditorClient_Windows::ReadPreferencesArchive(local);
        // The handle is tested first, so a missing or undecodable file gives false without being
        // dereferenced.
        return file.Valid() && Tvr::ReadWindowPlacement(*file, placement);
    };
    // With no file yet, as on a first start, both readers report nothing found and raise no error.
    EXPECT_EQ("", EditorClient_Windows::ReadLastProjectPath(local));
    EXPECT_FALSE(readPlacement());

    // The file as the shell writes it: the placement first, the last project among the other chunks.
    Tvr::Archive archive;
    // The negative x is a valid place, such as a screen to the left of the main one, and has to
    // keep its sign on the way through the file.
    Tvr::WriteWindowPlacement(archive, {900, 600, -40, 30});
    // An unrelated chunk between the two that are read back: the readers have to find theirs by
    // type, not by position.
    archive.AddValue(Tvr::MakeTypeID("COLR"), -1, int32_t{2});
    const char project[] = "/projects/three";
    // sizeof counts the closing zero, so 16 bytes are stored for 15 characters. The path read back
    // must not contain that zero.
    archive.Add(Tvr::MakeTypeID("LPRJ"), -1, project, sizeof(project), true);
    unsigned char* bytes = nullptr;
    size_t length = 0;
    archive.EncodeBuffer(&bytes, length);
    ASSERT_NE(nullptr, bytes);
    // Pointer and length go together because the encoded bytes may contain zeros, at which a plain
    // C string would end.
    WriteWholeFile(folder / "tavrel.prefs", std::string(reinterpret_cast<char*>(bytes), length));
    // EncodeBuffer() leaves the buffer to the caller, who has to release it with delete[].
    delete[] bytes;
    EXPECT_EQ("/projects/three", EditorClient_Windows::ReadLastProjectPath(local));
    ASSERT_TRUE(readPlacement());
    EXPECT_EQ(900, placement.width);
    EXPECT_EQ(600, placement.height);
    EXPECT_EQ(-40, placement.x);
    EXPECT_EQ(30, placement.y);

    // A damaged file reads as no last project and no placement.
    WriteWholeFile(folder / "tavrel.prefs", "not an archive");
    EXPECT_EQ("", EditorClient_Windows::ReadLastProjectPath(local));
    EXPECT_FALSE(readPlacement());
}

TEST(FolderWatch, ChangesInSubFoldersAndMovesAreReported)
{
    TempFolder root("tvr-editor-watch");
    WriteWholeFile(root / "sub/a.txt", "1");
    Tvr::HostPlatform::FolderWatch watch;
    ASSERT_TRUE(watch.Start(root.Path()));
    // The root and sub count as one folder each, so a watch grows with the number of folders below
    // its root.
    EXPECT_EQ(2u, watch.GetWatchedFolderCount());
    WriteWholeFile(root / "sub/a.txt", "2");
    // Both levels are made before the first Poll(), so deeper can exist before new is being
    // watched. The later check on c.png shows that it is picked up all the same.
    std::filesystem::create_directories(root / "new/deeper");
    std::filesystem::rename(root / "sub/a.txt", root / "sub/b.txt");
    std::vector<Tvr::HostPlatform::FolderChange> changes;
    bool overflowed = false;
    ASSERT_TRUE(watch.Poll(changes, overflowed));
    EXPECT_FALSE(overflowed);
    // Looks for a change with both this action and this path anywhere in the list, so neither
    // order nor extra reports matter.
    auto has = [&](int action, const std::string& path)
    {
        for (const auto& change : changes)
        {
            if (change.action == action && change.relativePath == path)
            {
                return true;
            }
        }
        return false;
    };
    // The numbers are those of Windows' file actions: 1 for added, 3 for modified, 4 and 5 for the
    // old and the new name of a move.
    EXPECT_TRUE(has(3, "sub/a.txt"));
    EXPECT_TRUE(has(1, "new"));
    EXPECT_TRUE(has(4, "sub/a.txt"));
    EXPECT_TRUE(has(5, "sub/b.txt"));
    // The folder made a moment ago is watched too.
    changes.clear();
    WriteWholeFile(root / "new/deeper/c.png", "x");
    // The list was emptied beforehand, so an entry left from the first Poll() cannot satisfy the
    // check.
    ASSERT_TRUE(watch.Poll(changes, overflowed));
    EXPECT_TRUE(has(1, "new/deeper/c.png"));
    changes.clear();
    // False means that nothing has happened since the last call, so a caller can poll every frame
    // and skip the work.
    EXPECT_FALSE(watch.Poll(changes, overflowed));

    EXPECT_FALSE(watch.Start(root / "missing"));
    // A failed Start() also ends the watch that was running on the old root, so the caller is left
    // with none.
    EXPECT_FALSE(watch.IsWatching());
}

TEST(Thumbnails, FitsIntoTheBoxWithoutEnlarging)
{
    struct Row
    {
        int w, h, outW, outH;
    };
    // The scale is the smaller of 128 / width and 128 / height, but at most 1. For 1000 x 500 that
    // is 0.128, which gives 128 x 64, while 100 x 50 keeps its size.
    for (const Row& row :
         {Row{1000, 500, 128, 64}, Row{500, 1000, 64, 128}, Row{100, 50, 100, 50}, Row{128, 128, 128, 128}})
    {
        int w = 0;
        int h = 0;
        ThumbnailQueue::FitToBox(row.w, row.h, 128, 128, w, h);
        EXPECT_EQ(row.outW, w) << row.w << "x" << row.h;
        EXPECT_EQ(row.outH, h) << row.w << "x" << row.h;
    }
}

TEST(Thumbnails, DecodeOffTheMainThreadWithFormatsPlaceholdersAndGoneFiles)
{
    TempFolder root("tvr-editor-thumbs");
    WritePng(root / "wide.png", 1000, 500, 4);
    WritePng(root / "grey.png", 40, 20, 1);
    WriteWholeFile(root / "broken.png", "not a picture");
    // 2 is the upper limit of worker threads. None runs before the first request, as the next
    // check shows.
    ThumbnailQueue queue(2);
    EXPECT_EQ(0, queue.GetStartedWorkerCount());
    // broken.png is asked for twice, and the map below keeps one entry per path: five requests
    // lead to three entries, as gone.png gives no result.
    for (const char* name : {"wide.png", "grey.png", "broken.png", "gone.png", "broken.png"})
    {
        queue.Request(root / name, name, 128, 128);
    }
    // Requests are worked off on other threads. Without this wait the loop below could find the
    // list empty too early.
    queue.WaitUntilIdle();
    EXPECT_LE(queue.GetStartedWorkerCount(), 2);
    std::map<std::string, ThumbnailResult> results;
    ThumbnailResult result;
    while (queue.TakeNewest(result))
    {
        results[result.relativePath] = result;
    }
    ASSERT_EQ(3u, results.size()); // the file deleted before its turn gives nothing
    EXPECT_EQ(128, results["wide.png"].width);
    EXPECT_EQ(64, results["wide.png"].height);
    EXPECT_EQ(Tvr::Gpu::TextureFormat::RGBA8, results["wide.png"].format);
    // The pixels are packed without row padding. Four-channel pictures take 4 bytes per pixel,
    // while the grey one below becomes A8 with a single byte and keeps its 40 x 20, as it fits the
    // box.
    EXPECT_EQ(128u * 64u * 4u, results["wide.png"].pixels.size());
    EXPECT_EQ(Tvr::Gpu::TextureFormat::A8, results["grey.png"].format);
    EXPECT_EQ(40u * 20u, results["grey.png"].pixels.size());
    // A file that exists but cannot be decoded still gives a result, a small placeholder 8 pixels
    // wide.
    EXPECT_EQ(8, results["broken.png"].width);
}

// Reductions average every source pixel they cover, for PNG, for WebP (which decodes straight to the
// reduced size) and for the formats the engine's own decoders read; an undecodable file is a placeholder
// logged once however often it is asked for.
TEST(Thumbnails, ReducedPixelsAverageTheirAreaAndBrokenFilesAreLoggedOnce)
{
    TempFolder root("tvr-editor-pixels");
    // Left half black, right half white; 1000 x 500 fits 128 x 64.
    std::vector<unsigned char> halves(1000 * 500 * 4, 255);
    // Blackens the left 500 columns and leaves alpha at 255, so a sharp edge runs down the middle
    // of an opaque picture.
    for (int y = 0; y < 500; ++y)
    {
        for (int x = 0; x < 500; ++x)
        {
            unsigned char* pixel = &halves[(static_cast<size_t>(y) * 1000 + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = 0;
        }
    }
    ASSERT_NE(0, stbi_write_png((root / "halves.png").c_str(), 1000, 500, 4, halves.data(), 1000 * 4));
    uint8_t* webp = nullptr;
    const size_t webpSize = WebPEncodeLosslessRGBA(halves.data(), 1000, 500, 1000 * 4, &webp);
    ASSERT_GT(webpSize, 0u);
    WriteWholeFile(root / "halves.webp", std::string(reinterpret_cast<const char*>(webp), webpSize));
    // The encoder allocated this buffer, so it goes back through the library's own WebPFree once
    // the bytes are on disk.
    WebPFree(webp);
    ASSERT_NE(0, stbi_write_bmp((root / "halves.bmp").c_str(), 1000, 500, 4, halves.data()));
    ASSERT_NE(0, stbi_write_jpg((root / "halves.jpg").c_str(), 1000, 500, 4, halves.data(), 95));
    for (const char* name : {"halves.png", "halves.webp", "halves.bmp", "halves.jpg"})
    {
        SCOPED_TRACE(name);
        const bool lossy = std::string(name).ends_with(".jpg");
        ThumbnailResult result;
        // Starts as true, so the check after the call proves that LoadThumbnail() clears it on
        // success.
        bool undecodable = true;
        ASSERT_TRUE(ThumbnailQueue::LoadThumbnail(root / name, 128, 128, result, undecodable));
        EXPECT_FALSE(undecodable);
        ASSERT_EQ(128, result.width);
        ASSERT_EQ(64, result.height);
        // Red stands for the grey value, as the three colours are equal in the source. The index
        // relies on rows of exactly 128 pixels, which the two assertions above guarantee.
        const auto red = [&](int x, int y) { return int(result.pixels[(static_cast<size_t>(y) * 128 + x) * 4]); };
        EXPECT_LE(red(10, 30), 8);
        EXPECT_GE(red(120, 30), 247);
        EXPECT_EQ(255, int(result.pixels[(30 * 128 + 10) * 4 + 3]));
        // The halves meet where column 64 begins (500 = 64 x 7.8125): no bleed either way (JPEG rings there).
        EXPECT_LE(red(63, 30), lossy ? 24 : 8);
        // The limits mirror those for black: 247 is 255 - 8 and 231 is 255 - 24, the wider margin
        // being for JPEG.
        EXPECT_GE(red(64, 30), lossy ? 231 : 247);
    }

    // Static, so that the sink below can reach it without a capture. It is emptied because a
    // repeated run in the same process would find the old lines.
    static std::vector<std::string> sLines;
    sLines.clear();
    ClientCommon_Windows::SetLogSink([](const char* line) { sLines.emplace_back(line); });
    EditorClient_Windows client; // the log's client
    Client* oldClient = gClient;
    gClient = &client;
    // Begins like a PNG signature and then breaks off, so a check of the first bytes might accept
    // it and the failure comes from decoding.
    WriteWholeFile(root / "broken.png", "\x89PNG but nothing after");
    {
        // The queue lives in a scope of its own, so it is gone before gClient and the log sink are
        // put back and the local client is destroyed.
        ThumbnailQueue queue(2);
        for (int i = 0; i < 3; ++i)
        {
            queue.Request(root / "broken.png", "broken.png", 128, 128);
        }
        queue.WaitUntilIdle();
        // All three requests run to their end although the file failed the first time, so a
        // repeated failure is not dropped from the count. The log still gets a single line for it.
        EXPECT_EQ(3u, queue.GetFinishedCount());
    }
    gClient = oldClient;
    ClientCommon_Windows::SetLogSink(nullptr);
    EXPECT_EQ(1, std::count_if(sLines.begin(), sLines.end(),
                               [](const std::string& line) { return line.find("broken.png") != std::string::npos; }));
}

TEST(Thumbnails, NewestFinishedResultComesFirst)
{
    TempFolder root("tvr-editor-order");
    WritePng(root / "a.png", 4, 4, 4);
    WritePng(root / "b.png", 4, 4, 4);
    // One worker and a wait after each request fix the order in which the pictures finish: a, then
    // b.
    ThumbnailQueue queue(1);
    queue.Request(root / "a.png", "a.png", 128, 128);
    queue.WaitUntilIdle();
    queue.Request(root / "b.png", "b.png", 128, 128);
    queue.WaitUntilIdle();
    ThumbnailResult result;
    // Results come back like a stack, b before a, so the thumbnails asked for last appear first.
    // Each call removes one result, and false means that none is left.
    ASSERT_TRUE(queue.TakeNewest(result));
    EXPECT_EQ("b.png", result.relativePath);
    ASSERT_TRUE(queue.TakeNewest(result));
    EXPECT_EQ("a.png", result.relativePath);
    EXPECT_FALSE(queue.TakeNewest(result));
}

TEST(LoopbackTransport, PortTexts)
{
    EXPECT_EQ(5000, Tvr::LoopbackTransport::ParsePort("5000"));
    EXPECT_EQ(5000, Tvr::LoopbackTransport::ParsePort("05000"));
    // 0 is the failure value, so port 0 cannot be told from an error and counts as one. An empty
    // text fails as well.
    for (const char* bad : {"5000a", "-5000", " 5000", "65536", "0", ""})
    {
        EXPECT_EQ(0, Tvr::LoopbackTransport::ParsePort(bad)) << '"' << bad << '"';
    }
}

// Opening a project leaves a new, empty scene open; the folder watch reloads changed assets but never the
// open scene's own file, whose edits live in the editor.
TEST(EditorProject, OpensWithANewSceneAndTheWatchKeepsTheOpenScene)
{
    TempFolder root("tvr-editor-open");
    const std::string project = root / "sample-game";
    // The test writes into the project, so it works on a copy and leaves the example in the source
    // tree as it is.
    std::filesystem::copy(std::string(TVR_SOURCE_DIR) + "/examples/sample-game", project,
                          std::filesystem::copy_options::recursive);
    FileSystem_Windows files;
    auto* oldFiles = gFileSystem;
    gFileSystem = &files;
    const std::string local = root / "local/";
    // Moves the local data folder into the temporary one, so that the user's own preferences play
    // no part in the test. It has to come before the client opens a project.
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    files.Initialize(root.Path().c_str(), "Assets");
    static std::vector<std::string> sLines;
    sLines.clear();
    ClientCommon_Windows::SetLogSink([](const char* line) { sLines.emplace_back(line); });
    {
        // The client lives in an inner scope, so it is destroyed while the engine and the local
        // file system still exist.
        EditorClient_Windows client;
        // A folder that is gone opens all the same, empty and unwatched; a file is refused.
        client.OpenProjectFolder(root / "missing");
        EXPECT_EQ(root / "missing", client.GetProjectFolder());
        EXPECT_TRUE(client.GetProjectTree().children.empty());
        WriteWholeFile(root / "plain.txt", "x");
        client.OpenProjectFolder(root / "plain.txt");
        // The refused path leaves the project opened before in place; the reason goes to the log.
        EXPECT_EQ(root / "missing", client.GetProjectFolder());
        EXPECT_NE(std::find(sLines.begin(), sLines.end(),
                            "ERROR: Not a project folder: " + (root / "plain.txt") + " is a file"),
                  sLines.end());

        client.OpenProjectFolder(project);
        using namespace Tvr;
        Handle<SceneManager> scenes = FindCurrentAppRoot()->GetSceneManager();
        ASSERT_TRUE(scenes.Valid());
        const std::string first = GetCurrentScenePath();
        // Searching backwards from position 0 can match at the very start alone, so this tests for
        // the prefix. The rest of the name is left open.
        EXPECT_EQ(0u, first.rfind("New Scene ", 0)) << first;
        EXPECT_TRUE(scenes->GetCurrentScene().Valid());
        EXPECT_FALSE(client.HasUnsavedChanges());

        ASSERT_TRUE(LoadScene("Title.sne"));
        // Kept to compare with the scene after the poll: a reload would put another object in its
        // place.
        const Handle<Scene> open = scenes->GetCurrentSceneAsset()->GetScene();
        ASSERT_TRUE(open.Valid());
        // Writes the same text back. The watch reports a write, not a difference in content, so
        // this is enough to count as a change.
        WriteWholeFile(project + "/Title.sne", ReadWholeFile(project + "/Title.sne"));
        client.PollProjectFolderChanges();
        // The editor's scene in memory, with its edits, lives on: the same object, still alive.
        const Handle<Scene> after = scenes->GetCurrentSceneAsset()->GetScene();
        // Valid() is asked as well, so that two handles to a scene that is gone do not pass as
        // equal.
        EXPECT_TRUE(after.Valid() && after.Equal(open)) << "the open scene was reloaded from disk";
        // Shows that the watch did see the write. Without it the scene check would also pass if
        // the change had gone unnoticed.
        bool logged = false;
        for (const std::string& line : sLines)
        {
            logged = logged || line == "INFO:     Modified: " + project + "/Title.sne\n";
        }
        EXPECT_TRUE(logged);

        // Characters typed into the editor join the current text database; control characters do not.
        Handle<TextDatabase> database = FindCurrentAppRoot()->GetTextDatabaseManager()->GetCurrentTextDatabase();
        ASSERT_TRUE(database.Valid());
        const auto has = [&](int32_t c)
        {
            const std::vector<int32_t> all = database->GetUniqueCharacters();
            return std::find(all.begin(), all.end(), c) != all.end();
        };
        // The character must be absent beforehand, or finding it later would prove nothing about
        // the typing.
        ASSERT_FALSE(has(0x20AC));
        HostEvent typed;
        typed.type = HostEventType::TextInput;
        // E2 82 AC is the euro sign, U+20AC, followed by a tab as the control character that has
        // to be left out.
        typed.text = "\xE2\x82\xAC\t";
        client.HandleEvent(typed);
        EXPECT_TRUE(has(0x20AC));
        EXPECT_FALSE(has('\t'));
    }
    ClientCommon_Windows::SetLogSink(nullptr);
    unsetenv("XDG_CONFIG_HOME");
    // The engine goes after the client and before gFileSystem is switched back, so the file system
    // it was started with is still in place while it shuts down.
    DisposeEngine();
    gFileSystem = oldFiles;
}
