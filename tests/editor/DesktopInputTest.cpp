// The editor's frame and the desktop's input: the Alt key on the stage, the pointer shapes the interface
// asks the desktop for and where the input method's window goes. The calls to the desktop are recorded.
#include "editor/engine_ext/EditorProcessors.h"
#include "editor/windows/ImGuiPlatform.h"
#include "editor/windows/ImGui_BgFX.h"
#include "engine/app/AppRoot.h"
#include "engine/core/StringObject.h"
#include "engine/game/InputManager.h"
#include "engine/setup/AppRootSetup.h"
#include "tests/editor/ShellFixture.h"

#include <SDL2/SDL.h>

#include <array>
#include <cctype>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace ShellTest;
using Tvr::HostPlatform::SystemCursor;

namespace
{
// What the editor asked of the desktop.
struct DesktopRecord
{
    std::vector<SystemCursor> shapes;
    std::vector<bool> shown;
    std::vector<std::array<int, 4>> textRects;
};
DesktopRecord sDesktop;

// The fixture's field window in the shell's frame, and what the frame asks of the pointer.
char (&sText)[sizeof(gFieldText)] = gFieldText;
ImGuiMouseCursor sRequestedShape = ImGuiMouseCursor_Arrow;
bool sRequesting = false;
void DrawShellWithFieldAndShape()
{
    DrawShellWithField();
    if (sRequesting)
    {
        ImGui::SetMouseCursor(sRequestedShape);
    }
}

// What one frame got of the letter keys and the text: the letters whose keys went down in it, and the
// characters it was handed.
struct TypingFrame
{
    std::string presses;
    std::string text;
};

class DesktopInputTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        sDesktop = {};
        ImGuiPlatform::SetDesktopCalls({[](bool visible) { sDesktop.shown.push_back(visible); },
                                        [](SystemCursor shape) { sDesktop.shapes.push_back(shape); },
                                        [](int x, int y, int width, int height) {
                                            sDesktop.textRects.push_back({x, y, width, height});
                                        }});
        Start();
        Frame(8);
    }
    void TearDown() override
    {
        mClient->SetBeforeInterfaceFrame({});
        ShellFixture::TearDown();
        ImGuiPlatform::SetDesktopCalls(ImGuiPlatform::DesktopDefaults());
    }
    SystemCursor ShapeAt(float x, float y)
    {
        MouseMove(x, y);
        Frame();
        return sDesktop.shapes.empty() ? SystemCursor::NotAllowed : sDesktop.shapes.back();
    }
    static float Zoom() { return Tvr::GetStageZoom(*Tvr::GetEditorRoot(false)); }
    // From the next frame on, what the running game's input holds in each frame once the host has handed it
    // the frame's input (the game's scripts read it so; by the frame's end it is cleared).
    void RecordGameTyping(Tvr::InputManager& input)
    {
        mGameFrames.clear();
        mClient->SetBeforeInterfaceFrame(
            [&input, &frames = mGameFrames, held = input.GetKeysDown()]() mutable
            {
                TypingFrame frame;
                const uint64_t now = input.GetKeysDown();
                for (int letter = 0; letter < 26; ++letter)
                {
                    const uint64_t bit = uint64_t{1} << letter;
                    if ((now & bit) != 0 && (held & bit) == 0)
                    {
                        frame.presses += static_cast<char>('a' + letter);
                    }
                }
                held = now;
                frame.text = input.GetTypedText().Valid() ? input.GetTypedText()->CString() : "";
                frames.push_back(frame);
            });
    }
    std::string GameText() const
    {
        std::string all;
        for (const TypingFrame& frame : mGameFrames)
        {
            all += frame.text;
        }
        return all;
    }
    // Through the window system's queue, as a desktop delivers them: the editor's frame reads them in its own
    // time (after it began the frame). Letters and the space bar.
    static void PushKey(char c, bool down)
    {
        SDL_Event key{};
        key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        key.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        key.key.keysym.scancode =
            c == ' ' ? SDL_SCANCODE_SPACE : static_cast<SDL_Scancode>(SDL_SCANCODE_A + (std::tolower(c) - 'a'));
        ASSERT_EQ(1, SDL_PushEvent(&key)) << SDL_GetError();
    }
    static void PushText(char c)
    {
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        text.text.text[0] = c;
        ASSERT_EQ(1, SDL_PushEvent(&text)) << SDL_GetError();
    }
    // Each character's key down, the character, the key up.
    static void PushTyped(const std::string& text)
    {
        for (const char c : text)
        {
            PushKey(c, true);
            PushText(c);
            PushKey(c, false);
        }
    }
    // Frames until the input the window system had, and what the editor and the game queued of it, is all
    // handed over, and one more.
    void FrameUntilInputIsTaken()
    {
        Frame();
        for (int frame = 0; frame < 40 && (ImGui_BgFX::HasQueuedInput() || gInputSystem->GetQueuedInputCount() > 0);
             ++frame)
        {
            Frame();
        }
        Frame();
    }
    std::vector<TypingFrame> mGameFrames;
    // The middle of the stage's picture, in window points.
    static ImVec2 StageCentre()
    {
        const float* rect = EditorShell::Get().stageView->imageRect[0];
        return ImVec2(rect[0] + rect[2] * 0.5f, rect[1] + rect[3] * 0.5f);
    }
};
} // namespace

// The zoom tool zooms in on a click and out on an Alt+click; choosing it with Alt held resets the zoom.
// While Alt is held the camera keys do not act: Alt+1 leaves the zoom alone.
TEST_F(DesktopInputTest, AltReachesTheStageTool)
{
    ASSERT_GT(EditorShell::Get().stageView->imageRect[0][2], 0.0f);
    Tvr::SetStageZoom(1.0);
    Tvr::SetZoomTool();
    const ImVec2 centre = StageCentre();
    Click(centre.x, centre.y);
    Frame();
    EXPECT_NEAR(1.1f, Zoom(), 1e-4f);

    Key(kAlt, true);
    Click(centre.x, centre.y);
    Frame();
    EXPECT_NEAR(1.1f * 0.9f, Zoom(), 1e-4f);
    Key('1', true);
    Key('1', false);
    EXPECT_NEAR(1.1f * 0.9f, Zoom(), 1e-4f);
    Tvr::SetZoomTool();
    EXPECT_FLOAT_EQ(1.0f, Zoom());
    Key(kAlt, false);
    Frame();

    // Alt let go: a click zooms in again.
    Click(centre.x, centre.y);
    Frame();
    EXPECT_NEAR(1.1f, Zoom(), 1e-4f);
    Tvr::SetSelectionTool();
}

// While the game plays beside the panes, keys and characters typed into an editor field stay the field's;
// once the field lets go of the keyboard, the game gets them again.
TEST_F(DesktopInputTest, KeysTypedIntoAFieldDoNotReachTheRunningGame)
{
    sText[0] = '\0';
    mClient->SetInterfaceDrawer(&DrawShellWithFieldAndShape);
    EditorShell& shell = EditorShell::Get();
    shell.playInFullScreen = false;
    shell.StartPlayMode();
    Frame(10);
    ASSERT_TRUE(shell.playing);
    Tvr::Handle<Tvr::AppRoot> player = Tvr::GetEditorPlayerRoot(false, 0);
    ASSERT_TRUE(player.Valid());
    Tvr::InputManager& input = *player->GetInputManager();

    Click(440, 312);
    Frame();
    RecordGameTyping(input);
    PushKey('q', true);
    PushText('q');
    Frame(2);
    EXPECT_STREQ("q", sText);
    EXPECT_FALSE(input.GetKey(Tvr::Keycode::Q));
    EXPECT_EQ("", GameText());
    PushKey('q', false);
    Frame();

    // Escape leaves the field: the next key and its character are the game's.
    Key(0x1B, true);
    Key(0x1B, false);
    Frame(2);
    RecordGameTyping(input);
    PushKey('w', true);
    PushText('w');
    Frame();
    EXPECT_TRUE(input.GetKey(Tvr::Keycode::W));
    EXPECT_EQ("w", GameText());
    PushKey('w', false);
    Frame();
    mClient->SetBeforeInterfaceFrame({});
    shell.StopPlayMode();
    Frame(3);
    mClient->SetInterfaceDrawer(&DrawShellFrame);
}

// The pointer follows the interface: a splitter between docked panes, a text field, the plain pane; a shape
// is sent once, when it changes.
TEST_F(DesktopInputTest, ThePointerTakesTheInterfacesShape)
{
    ASSERT_FALSE(sDesktop.shapes.empty()) << "the first frame sets the pointer";
    sText[0] = '\0';
    mClient->SetInterfaceDrawer(&DrawShellWithFieldAndShape);
    const DockHost::Node* root = DockHost::Get().FindNode(DockHost::Get().GetRootId());
    ASSERT_NE(nullptr, root);
    ASSERT_NE(DockHost::SplitNone, root->split);
    const DockHost::Node* first = DockHost::Get().FindNode(root->children[0]);
    ASSERT_NE(nullptr, first);
    const bool sideBySide = root->split == DockHost::SplitX;
    // Near the splitter's start, away from the test's field.
    const ImVec2 splitter = sideBySide
                                ? ImVec2(first->rect.Max.x + DockHost::kSplitterSize * 0.5f, first->rect.Min.y + 30.0f)
                                : ImVec2(first->rect.Min.x + 30.0f, first->rect.Max.y + DockHost::kSplitterSize * 0.5f);
    EXPECT_EQ(sideBySide ? SystemCursor::SizeWE : SystemCursor::SizeNS, ShapeAt(splitter.x, splitter.y));
    // The field's window in front first (a click beside the field).
    Click(440, 380);
    EXPECT_EQ(SystemCursor::TextInput, ShapeAt(440, 312));
    EXPECT_EQ(SystemCursor::Arrow, ShapeAt(440, 380));
    const size_t sent = sDesktop.shapes.size();
    ShapeAt(450, 385);
    EXPECT_EQ(sent, sDesktop.shapes.size()) << "an unchanged shape is not sent again";
    EXPECT_TRUE(sDesktop.shown.empty()) << "the pointer was never hidden";

    // Hidden while the interface asks for none or draws its own, shown again after; a hand is a hand.
    sRequesting = true;
    sRequestedShape = ImGuiMouseCursor_None;
    Frame();
    EXPECT_EQ(std::vector<bool>{false}, sDesktop.shown);
    sRequestedShape = ImGuiMouseCursor_Hand;
    Frame();
    EXPECT_EQ((std::vector<bool>{false, true}), sDesktop.shown);
    EXPECT_EQ(SystemCursor::Hand, sDesktop.shapes.back());
    ImGui::GetIO().MouseDrawCursor = true;
    Frame();
    ImGui::GetIO().MouseDrawCursor = false;
    Frame();
    EXPECT_EQ((std::vector<bool>{false, true, false, true}), sDesktop.shown);
    sRequesting = false;

    // A running game that hides its pointer over the stage hides the desktop's there.
    static bool sInStage = false;
    ImGuiPlatform::SetStageQueries({[] { return sInStage; }, [] { return false; }});
    sInStage = true;
    Frame();
    EXPECT_FALSE(sDesktop.shown.back());
    sInStage = false;
    Frame();
    EXPECT_TRUE(sDesktop.shown.back());
    mClient->SetInterfaceDrawer(&DrawShellFrame);
}

// The input method composes at the caret of the focused field, a line high, and follows the caret.
TEST_F(DesktopInputTest, TheInputMethodWindowSitsAtTheCaret)
{
    sText[0] = '\0';
    mClient->SetInterfaceDrawer(&DrawShellWithFieldAndShape);
    Frame();
    // No field focused: the interface's default place, the window's top-left corner.
    ASSERT_FALSE(sDesktop.textRects.empty());
    EXPECT_EQ(1, sDesktop.textRects.back()[0]);
    EXPECT_EQ(1, sDesktop.textRects.back()[1]);
    Click(440, 312);
    Frame();
    const ImGuiWindow* window = ImGui::FindWindowByName("Field");
    ASSERT_NE(nullptr, window);
    const std::array<int, 4> empty = sDesktop.textRects.back();
    const ImGuiStyle& style = ImGui::GetStyle();
    EXPECT_NEAR(window->DC.CursorStartPos.x + style.FramePadding.x, empty[0], 2.0f);
    EXPECT_NEAR(window->DC.CursorStartPos.y + style.FramePadding.y, empty[1], 2.0f);
    EXPECT_EQ(static_cast<int>(std::ceil(ImGui::GetFontSize())), empty[3]);

    Tvr::HostPlatform::HostEvent typed;
    typed.type = Tvr::HostPlatform::HostEventType::TextInput;
    typed.text = "abc";
    Send(typed);
    Frame(2);
    ASSERT_STREQ("abc", sText);
    EXPECT_NEAR(empty[0] + ImGui::CalcTextSize("abc").x, sDesktop.textRects.back()[0], 1.0f);
    EXPECT_EQ(empty[1], sDesktop.textRects.back()[1]);
    mClient->SetInterfaceDrawer(&DrawShellFrame);
}

// A double click whose presses came together while frames were long (a busy machine): the queue hands the
// interface one press a frame, so by the interface's own frame times the second press is too late; the
// window system counted it as the second click, and the interface takes it so. Without that count, the same
// slow frames make two single clicks.
TEST_F(DesktopInputTest, ADoubleClickCountedByTheDesktopSurvivesLongFrames)
{
    static int sDoubleClicks = 0;
    sDoubleClicks = 0;
    mClient->SetInterfaceDrawer(
        []
        {
            DrawShellFrame();
            sDoubleClicks += ImGui::IsMouseDoubleClicked(0) ? 1 : 0;
            // Longer than the interface's double-click time over the two frames between the presses.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        });
    MouseMove(500, 400);
    for (const int secondCount : {2, 1})
    {
        sDoubleClicks = 0;
        for (const auto& [down, clicks] :
             std::vector<std::pair<bool, int>>{{true, 1}, {false, 0}, {true, secondCount}, {false, 0}})
        {
            Tvr::HostPlatform::HostEvent event;
            event.type = down ? Tvr::HostPlatform::HostEventType::MouseDown : Tvr::HostPlatform::HostEventType::MouseUp;
            event.x = 500;
            event.y = 400;
            event.clicks = clicks;
            Send(event);
        }
        Frame(6);
        EXPECT_EQ(secondCount == 2 ? 1 : 0, sDoubleClicks) << "second press counted " << secondCount;
    }
    mClient->SetInterfaceDrawer(&DrawShellFrame);
}

namespace
{
Tvr::HostPlatform::HostEvent KeyEvent(int key, bool down)
{
    Tvr::HostPlatform::HostEvent event;
    event.type = down ? Tvr::HostPlatform::HostEventType::KeyDown : Tvr::HostPlatform::HostEventType::KeyUp;
    event.virtualKey = key;
    return event;
}

// What the desktop sends for text typed as a hand types it: each character's key down, the character, the key
// up; Shift around capitals.
std::vector<Tvr::HostPlatform::HostEvent> Typed(const std::string& text)
{
    std::vector<Tvr::HostPlatform::HostEvent> events;
    for (const char c : text)
    {
        const bool capital = c >= 'A' && c <= 'Z';
        const int key = c == ' ' ? 0x20 : std::toupper(static_cast<unsigned char>(c));
        if (capital)
        {
            events.push_back(KeyEvent(kShift, true));
        }
        events.push_back(KeyEvent(key, true));
        Tvr::HostPlatform::HostEvent character;
        character.type = Tvr::HostPlatform::HostEventType::TextInput;
        character.text = std::string(1, c);
        events.push_back(character);
        events.push_back(KeyEvent(key, false));
        if (capital)
        {
            events.push_back(KeyEvent(kShift, false));
        }
    }
    return events;
}

// A key tapped with modifiers, all at once.
std::vector<Tvr::HostPlatform::HostEvent> Tapped(const std::vector<int>& modifiers, int key)
{
    std::vector<Tvr::HostPlatform::HostEvent> events;
    for (const int modifier : modifiers)
    {
        events.push_back(KeyEvent(modifier, true));
    }
    events.push_back(KeyEvent(key, true));
    events.push_back(KeyEvent(key, false));
    for (const int modifier : modifiers)
    {
        events.push_back(KeyEvent(modifier, false));
    }
    return events;
}
} // namespace

// Everything a slow frame gathered reaches the interface without a frame per key: typing in a burst shows
// within two frames, while what depends on its order still comes in order (a Backspace after the letters it
// takes back, Control+A with Control held, the text typed after it replacing the selection).
TEST_F(DesktopInputTest, TypingThatComesTogetherArrivesTogetherAndInOrder)
{
    mClient->SetInterfaceDrawer(&DrawShellWithFieldAndShape);
    using Events = std::vector<Tvr::HostPlatform::HostEvent>;
    const auto join = [](std::initializer_list<Events> parts)
    {
        Events all;
        for (const Events& part : parts)
        {
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    };
    const struct
    {
        const char* what;
        Events events;
        int frames;
        const char* text;
    } cases[] = {
        {"thirty characters", Typed("The quick brown fox jumps over"), 2, "The quick brown fox jumps over"},
        {"a Backspace between letters", join({Typed("abd"), Tapped({}, 0x08), Typed("c")}), 6, "abc"},
        {"Control+A, then a letter", join({Typed("old"), Tapped({kControl}, 'A'), Typed("new")}), 8, "new"},
        {"the same letter twice", Typed("aab"), 2, "aab"},
    };
    for (const auto& c : cases)
    {
        sText[0] = '\0';
        Click(440, 312);
        Frame(2);
        for (const Tvr::HostPlatform::HostEvent& event : c.events)
        {
            Send(event);
        }
        Frame(c.frames);
        EXPECT_STREQ(c.text, sText) << c.what;
        // The keys' releases trail behind (a key goes down again only after it went up): they all come.
        for (int frame = 0; frame < 40 && ImGui_BgFX::HasQueuedInput(); ++frame)
        {
            Frame();
        }
        EXPECT_FALSE(ImGui_BgFX::HasQueuedInput()) << c.what;
        EXPECT_STREQ(c.text, sText) << c.what;
        // Out of the field, so that the next case's click starts afresh.
        Send(KeyEvent(0x1B, true));
        Send(KeyEvent(0x1B, false));
        Frame(4);
    }
    mClient->SetInterfaceDrawer(&DrawShellFrame);
}

namespace
{
// What each interface frame got of the letter keys and the text, as the field reads them.
std::vector<TypingFrame> sTypingFrames;
bool sLettersDown['Z' + 1] = {};
void DrawShellRecordingTyping()
{
    const ImGuiIO& io = ImGui::GetIO();
    TypingFrame frame;
    for (const ImWchar c : io.InputQueueCharacters)
    {
        frame.text += static_cast<char>(c);
    }
    for (int letter = 'A'; letter <= 'Z'; ++letter)
    {
        if (io.KeysDown[letter] && !sLettersDown[letter])
        {
            frame.presses += static_cast<char>(std::tolower(letter));
        }
        sLettersDown[letter] = io.KeysDown[letter];
    }
    sTypingFrames.push_back(frame);
    DrawShellWithFieldAndShape();
}
} // namespace

// A character typed in a burst reaches the interface no sooner than its key's press: a frame that hands over the
// letter also has the key down (the releases that have to wait for the next frame hold back neither). Letters
// differ here: a letter typed twice in one frame has its second press wait for the release between.
TEST_F(DesktopInputTest, TypedKeysArePressedNoLaterThanTheirCharactersArrive)
{
    mClient->SetInterfaceDrawer(&DrawShellRecordingTyping);
    for (const std::string word : {"ab", "quick", "jumpy fox"})
    {
        sText[0] = '\0';
        Click(440, 312);
        Frame(2);
        sTypingFrames.clear();
        for (const Tvr::HostPlatform::HostEvent& event : Typed(word))
        {
            Send(event);
        }
        for (int frame = 0; frame < 40 && ImGui_BgFX::HasQueuedInput(); ++frame)
        {
            Frame();
        }
        Frame();
        EXPECT_STREQ(word.c_str(), sText) << word;
        // The frame each letter's key went down in (each letter once), and the frames the characters came in.
        std::map<char, size_t> pressFrames;
        std::string arrived;
        std::vector<size_t> textFrames;
        for (size_t i = 0; i < sTypingFrames.size(); ++i)
        {
            for (const char c : sTypingFrames[i].presses)
            {
                EXPECT_TRUE(pressFrames.emplace(c, i).second) << word << ": '" << c << "' pressed twice";
            }
            for (const char c : sTypingFrames[i].text)
            {
                arrived += c;
                textFrames.push_back(i);
            }
        }
        ASSERT_EQ(word, arrived) << word;
        for (size_t i = 0; i < word.size(); ++i)
        {
            if (word[i] == ' ')
            {
                continue;
            }
            const auto press = pressFrames.find(word[i]);
            ASSERT_NE(pressFrames.end(), press) << word << ": '" << word[i] << "' never pressed";
            EXPECT_LE(press->second, textFrames[i]) << word << ": '" << word[i] << "' arrived in frame "
                                                    << textFrames[i] << ", its key went down in frame " << press->second;
        }
        Send(KeyEvent(0x1B, true));
        Send(KeyEvent(0x1B, false));
        Frame(4);
    }
    mClient->SetInterfaceDrawer(&DrawShellFrame);
}

// The same for a game playing beside the panes: typed in a burst, each character reaches the game's scripts no
// sooner than its key's press, though the keys' presses and releases come a frame at a time (a letter typed
// twice has its second press after the release between).
TEST_F(DesktopInputTest, TheRunningGameGetsEachTypedKeysPressNoLaterThanItsCharacter)
{
    EditorShell& shell = EditorShell::Get();
    shell.playInFullScreen = false;
    shell.StartPlayMode();
    Frame(10);
    ASSERT_TRUE(shell.playing);
    Tvr::Handle<Tvr::AppRoot> player = Tvr::GetEditorPlayerRoot(false, 0);
    ASSERT_TRUE(player.Valid());
    for (const std::string word : {"abca", "jumpy fox"})
    {
        RecordGameTyping(*player->GetInputManager());
        PushTyped(word);
        FrameUntilInputIsTaken();
        ASSERT_EQ(word, GameText()) << word;
        // Each letter's presses in order, against the frames its characters came in.
        std::map<char, std::vector<size_t>> pressFrames;
        std::map<char, std::vector<size_t>> textFrames;
        for (size_t i = 0; i < mGameFrames.size(); ++i)
        {
            for (const char c : mGameFrames[i].presses)
            {
                pressFrames[c].push_back(i);
            }
            for (const char c : mGameFrames[i].text)
            {
                if (c != ' ')
                {
                    textFrames[c].push_back(i);
                }
            }
        }
        for (const auto& [letter, frames] : textFrames)
        {
            ASSERT_EQ(frames.size(), pressFrames[letter].size()) << word << ": '" << letter << "' pressed as often";
            for (size_t n = 0; n < frames.size(); ++n)
            {
                EXPECT_LE(pressFrames[letter][n], frames[n])
                    << word << ": '" << letter << "' #" << n << " arrived in frame " << frames[n]
                    << ", its key went down in frame " << pressFrames[letter][n];
            }
        }
    }
    mClient->SetBeforeInterfaceFrame({});
    shell.StopPlayMode();
    Frame(3);
}
