// The shell's keyboard shortcuts and its edit commands through the editor's own frame: the client started
// headless on the sample game, key events into its event handler, and the shell matching its shortcuts
// against the interface's keys.
#include "editor/shell/Alert.h"
#include "editor/undo/UndoComponents.h"
#include "editor/undo/UndoManager.h"
#include "editor/windows/Shortcuts.h"
#include "engine/app/AppRoot.h"
#include "engine/data/TextDatabase.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectRecord.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "tests/editor/ShellFixture.h"
#include "tests/support/ArchiveBytes.h"

#include <algorithm>
#include <fstream>

#include "editor/engine_ext/EditorProcessors.h"

using namespace ShellTest;
using Tvr::HostPlatform::HostEvent;
using Tvr::HostPlatform::HostEventType;

namespace
{
TEST(Shortcut, TextsGiveModifiersAndKeys)
{
    const struct
    {
        const char* text;
        bool ctrl, shift, alt;
        int key;
    } cases[] = {{"CTRL+Z", true, false, false, 'Z'},       {"SHIFT+CTRL+Z", true, true, false, 'Z'},
                 {"CTRL+SHIFT+]", true, true, false, 0xDD}, {"CTRL+>", true, false, false, 0x27},
                 {"CTRL+.", true, false, false, 0xBE},      {"ALT+F4", false, false, true, 0x73},
                 {"1", false, false, false, '1'},           {"CTRL+", true, false, false, -1},
                 {"CTRL+F13", true, false, false, -1}};
    for (const auto& c : cases)
    {
        Shortcut record;
        record.text = c.text;
        Shortcut::Parse(record);
        EXPECT_EQ(c.ctrl, record.ctrl) << c.text;
        EXPECT_EQ(c.shift, record.shift) << c.text;
        EXPECT_EQ(c.alt, record.alt) << c.text;
        EXPECT_EQ(c.key, record.key) << c.text;
    }
}

// The text field of the shell fixture's field window.
char (&sText)[sizeof(gFieldText)] = gFieldText;

class EditorShortcutsTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        Start(true, mWidth, mHeight);
        // The project opens with a new scene: one object in it to edit, and nothing that runs by itself.
        Tvr::Handle<Tvr::Scene> scene = CurrentScene();
        if (scene.Valid())
        {
            Tvr::Handle<Tvr::GameObject> box(Tvr::ObjectTracker::CreateObject<Tvr::GameObject>(scene->GetPool()));
            box->GetName()->Set("Box");
            scene->AddObject(box);
        }
        Frame(3);
    }
    Tvr::Handle<Tvr::Scene> CurrentScene() const
    {
        return Tvr::FindCurrentAppRoot()->GetSceneManager()->GetCurrentScene();
    }
    std::vector<unsigned char> SceneBytes() const
    {
        return Tvr::Test::EncodeArchive(Tvr::SceneFile::Write(CurrentScene(), false, nullptr));
    }
    // A recorded move of the scene's first object.
    void Move(float x)
    {
        const Tvr::Handle<Tvr::GameObject> object = CurrentScene()->GetObject(0);
        Tvr::ObjectInfo info = Tvr::GetObjectInfo(object);
        info.positionX = x;
        Tvr::SetObjectInfoWithUndo(object, info);
    }
    // Clicks into the text field and types.
    void TypeIntoField(const char* text)
    {
        Click(440, 312);
        for (const char* c = text; *c != '\0'; ++c)
        {
            HostEvent typed;
            typed.type = HostEventType::TextInput;
            typed.text = std::string(1, *c);
            Send(typed);
            Frame();
        }
    }
    static float Zoom() { return Tvr::GetStageZoom(*Tvr::GetEditorRoot(false)); }
    int mWidth = 1280;
    int mHeight = 720;
};
} // namespace

TEST_F(EditorShortcutsTest, CtrlZUndoesOnReleaseAndOnlyExactModifiersMatch)
{
    ASSERT_TRUE(mClient->IsStartupComplete());
    ASSERT_TRUE(CurrentScene().Valid());
    const std::vector<unsigned char> start = SceneBytes();
    Move(40.0f);
    const std::vector<unsigned char> first = SceneBytes();
    Move(-75.0f);
    const std::vector<unsigned char> second = SceneBytes();
    ASSERT_NE(start, first);
    ASSERT_NE(first, second);

    // Ctrl+Z: nothing on the press, the undo on the release.
    Key(kControl, true);
    Key('Z', true);
    EXPECT_EQ(second, SceneBytes()) << "undone on the press";
    Key('Z', false);
    EXPECT_EQ(first, SceneBytes()) << "not undone on the release";
    Key(kControl, false);

    // Another modifier held: no shortcut of the two.
    Chord({kControl, kAlt}, 'Z');
    EXPECT_EQ(first, SceneBytes()) << "Ctrl+Alt+Z";
    Chord({}, 'Z');
    EXPECT_EQ(first, SceneBytes()) << "Z alone";

    // Ctrl+Shift+Z redoes and does not undo as well (undo then redo would leave the first move).
    Chord({kControl, kShift}, 'Z');
    EXPECT_EQ(second, SceneBytes()) << "Ctrl+Shift+Z";
    // Ctrl+Y redoes as well.
    Chord({kControl}, 'Z');
    ASSERT_EQ(first, SceneBytes());
    Chord({kControl}, 'Y');
    EXPECT_EQ(second, SceneBytes()) << "Ctrl+Y";
    Chord({kControl}, 'Z');
    Chord({kControl}, 'Z');
    EXPECT_EQ(start, SceneBytes()) << "Ctrl+Z twice";
    // Nothing left to undo: the key changes nothing.
    Chord({kControl}, 'Z');
    EXPECT_EQ(start, SceneBytes());
}

// Presses and releases that all arrive before one frame (a quick shortcut, a quick click on a slow frame)
// reach the interface one change per frame: the shortcut still fires with its modifier held, the click
// still clicks.
TEST_F(EditorShortcutsTest, APressAndReleaseInsideOneFrameBothReachTheInterface)
{
    const std::vector<unsigned char> start = SceneBytes();
    Move(40.0f);
    const std::vector<unsigned char> moved = SceneBytes();
    Move(-75.0f);
    // In order, and as the window system may hand a quick chord over: the modifier let go before its key.
    const std::vector<std::pair<int, bool>> chords[] = {
        {{kControl, true}, {'Z', true}, {'Z', false}, {kControl, false}},
        {{kControl, true}, {'Z', true}, {kControl, false}, {'Z', false}}};
    const std::vector<unsigned char>* expected[] = {&moved, &start};
    for (int chord = 0; chord < 2; ++chord)
    {
        for (const auto& [key, down] : chords[chord])
        {
            HostEvent event;
            event.type = down ? HostEventType::KeyDown : HostEventType::KeyUp;
            event.virtualKey = key;
            Send(event);
        }
        Frame(6);
        EXPECT_EQ(*expected[chord], SceneBytes()) << "quick Ctrl+Z " << chord << " did not undo";
        EXPECT_FALSE(ImGui::IsKeyDown(kControl));
        EXPECT_FALSE(ImGui::IsKeyDown('Z'));
    }

    // Two quick chords in one batch (two Ctrl+Z as quick hands give them): two undos.
    Move(40.0f);
    Move(-75.0f);
    for (int chord = 0; chord < 2; ++chord)
    {
        for (const auto& [key, down] : chords[0])
        {
            HostEvent event;
            event.type = down ? HostEventType::KeyDown : HostEventType::KeyUp;
            event.virtualKey = key;
            Send(event);
        }
    }
    Frame(12);
    EXPECT_EQ(start, SceneBytes()) << "two quick Ctrl+Z in one batch did not undo twice";
    // The same as the X11 events hand two chords typed at once over: the second chord's presses as repeats of
    // the first's keys, whose releases do not come.
    Move(40.0f);
    Move(-75.0f);
    const struct
    {
        int key;
        bool down;
        bool repeat;
    } merged[] = {{kControl, true, false}, {'Z', true, false},       {kControl, true, true},
                  {'Z', true, true},       {kControl, false, false}, {'Z', false, false}};
    for (const auto& step : merged)
    {
        HostEvent event;
        event.type = step.down ? HostEventType::KeyDown : HostEventType::KeyUp;
        event.virtualKey = step.key;
        event.repeat = step.repeat;
        Send(event);
    }
    Frame(12);
    EXPECT_EQ(start, SceneBytes()) << "two chords merged into repeats did not undo twice";

    // The same with the modifier let go first, its key's release coming with the next frame's events (a chord
    // typed over 30 ms): the key is still let go with the modifier held.
    Move(40.0f);
    Move(-75.0f);
    for (int chord = 0; chord < 2; ++chord)
    {
        for (const auto& [key, down] : chords[1])
        {
            HostEvent event;
            event.type = down ? HostEventType::KeyDown : HostEventType::KeyUp;
            event.virtualKey = key;
            Send(event);
            if (!down)
            {
                Frame();
            }
        }
    }
    Frame(12);
    EXPECT_EQ(start, SceneBytes()) << "two Ctrl+Z typed over several frames did not undo twice";

    // A quick click on the File menu (the bar's first item) opens it; the pointer's move after the release
    // waits for a later frame than the press.
    for (const HostEventType type : {HostEventType::MouseMove, HostEventType::MouseDown, HostEventType::MouseUp})
    {
        HostEvent event;
        event.type = type;
        event.x = 20.0f;
        event.y = 10.0f;
        Send(event);
    }
    HostEvent away;
    away.type = HostEventType::MouseMove;
    away.x = 600.0f;
    away.y = 500.0f;
    Send(away);
    Frame(4);
    EXPECT_GT(ImGui::GetCurrentContext()->OpenPopupStack.Size, 0) << "the quick click opened no menu";

    // Escape closes the open menu, with nothing selected too (no Inspector field of its own drawn to close it).
    Tvr::ClearSelection();
    Frame(2);
    ASSERT_GT(ImGui::GetCurrentContext()->OpenPopupStack.Size, 0);
    for (const bool down : {true, false})
    {
        HostEvent escape;
        escape.type = down ? HostEventType::KeyDown : HostEventType::KeyUp;
        escape.virtualKey = 0x1B;
        Send(escape);
    }
    Frame(3);
    EXPECT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 0) << "Escape left the menu open";
}

// While a modal alert is open its keys are its own: Ctrl+A selects nothing behind it, Ctrl+Z undoes nothing;
// once it is answered they act again.
TEST_F(EditorShortcutsTest, ShortcutsDoNotActBehindAModalAlert)
{
    Tvr::ClearSelection();
    Move(40.0f);
    const std::vector<unsigned char> moved = SceneBytes();
    ShowAlert("Something to read", "OK", nullptr);
    Frame(3);
    ASSERT_NE(nullptr, ImGui::GetTopMostPopupModal());
    Chord({kControl}, 'A');
    Chord({kControl}, 'Z');
    EXPECT_EQ(0, Tvr::GetSelectionCount()) << "Ctrl+A selected the scene behind the alert";
    EXPECT_EQ(moved, SceneBytes()) << "Ctrl+Z undid behind the alert";
    EditorShell::Get().GetAlert()->open = false;
    ImGui::ClosePopupToLevel(0, true);
    Frame(3);
    ASSERT_EQ(nullptr, ImGui::GetTopMostPopupModal());
    Chord({kControl}, 'A');
    EXPECT_GT(Tvr::GetSelectionCount(), 0);
}

// The editor in a 1024 x 768 window with its default layout.
class SmallWindowTest : public EditorShortcutsTest
{
protected:
    SmallWindowTest()
    {
        mWidth = 1024;
        mHeight = 768;
    }
};

// The Inspector's rows fit its default width: the X and Y fields of Position and Scale (with their variable
// pickers) end inside the pane, none cut off at its edge.
TEST_F(SmallWindowTest, TheInspectorsTransformPairsFitItsDefaultWidth)
{
    Chord({kControl}, 'A');
    ASSERT_GT(Tvr::GetSelectionCount(), 0);
    Frame(3);
    const ImGuiWindow* inspector = nullptr;
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
    {
        if (window->Active && std::string(window->Name).rfind(Fixed(EditorShell::kInspector)->title, 0) == 0)
        {
            inspector = window;
        }
    }
    ASSERT_NE(nullptr, inspector);
    const float inside = inspector->InnerRect.Max.x - inspector->WindowPadding.x;
    EXPECT_LE(inspector->DC.CursorMaxPos.x, inside + 0.5f)
        << "the rows reach " << inspector->DC.CursorMaxPos.x << ", the pane's inside ends at " << inside;
}

// The editor's own questions, drawn inside its 1024 x 768 window in its own font by the program's dialogs.
class QuestionBoxTest : public EditorShortcutsTest
{
protected:
    QuestionBoxTest()
    {
        mWidth = 1024;
        mHeight = 768;
    }
    void SetUp() override
    {
        EditorShortcutsTest::SetUp();
        mClient->SetDialogs(HostDialogs::CreateDesktop(true));
        Frame(2);
    }
    void Ask(const char* caption = "Damaged File")
    {
        mClient->AskUser(caption, mText, [this](HostDialogs::Answer answer) { answers.push_back(answer); });
        Frame(3);
    }
    // The question shown, whatever its caption (its window's name ends in ##tvr_question).
    static ImGuiWindow* Box()
    {
        const std::string mark = "##tvr_question";
        for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
        {
            const std::string name = window->Name;
            if (window->Active && name.size() > mark.size() &&
                name.compare(name.size() - mark.size(), mark.size(), mark) == 0)
            {
                return window;
            }
        }
        return nullptr;
    }
    // The centre of button i of the box's row (0 Yes, 1 No, 2 Cancel), laid out as the box lays it out.
    static ImVec2 Button(ImGuiWindow* box, int i)
    {
        const ImGuiStyle& style = ImGui::GetStyle();
        const float inner = box->Size.x - 2.0f * style.WindowPadding.x;
        const float width = std::min(HostDialogs::kQuestionButtonWidth, (inner - 2.0f * style.ItemSpacing.x) / 3.0f);
        const float right = box->Pos.x + box->Size.x - style.WindowPadding.x;
        return ImVec2(right - width * 0.5f - (width + style.ItemSpacing.x) * static_cast<float>(2 - i),
                      box->Pos.y + box->Size.y - style.WindowPadding.y - ImGui::GetFrameHeight() * 0.5f);
    }

    std::string mText = "/home/author/Games/The Lighthouse at the End of the Long Road/sample-game.tvp is damaged; "
                        "only its first 12 entries were read.\n\nWrite what the editor has now over it? Yes: what "
                        "the file held that the editor could not read is lost. No: the file is kept as it is, and "
                        "the changes to it stay in the editor, unsaved.";
    std::vector<HostDialogs::Answer> answers;
};

// The question lies wholly inside the window, its text wrapped to the box's width; while it is open nothing behind
// it acts (Ctrl+A selects nothing, Ctrl+Z undoes nothing), and a second question is not stacked on it.
TEST_F(QuestionBoxTest, AQuestionLiesInsideTheWindowWrappedAndKeepsTheKeys)
{
    Tvr::ClearSelection();
    Move(40.0f);
    const std::vector<unsigned char> moved = SceneBytes();
    Ask();
    ImGuiWindow* box = Box();
    ASSERT_NE(nullptr, box) << "no question drawn";
    EXPECT_TRUE(mClient->GetDialogs()->IsChoosing());
    EXPECT_GE(box->Pos.x, 0.0f);
    EXPECT_GE(box->Pos.y, 0.0f);
    EXPECT_LE(box->Pos.x + box->Size.x, 1024.0f);
    EXPECT_LE(box->Pos.y + box->Size.y, 768.0f);
    EXPECT_LE(box->Size.x, HostDialogs::kQuestionWidth + 0.5f);
    // A line of the text is wider than the box: wrapped, the text is as wide as its part of the box and takes
    // more lines than its three paragraphs.
    ASSERT_FALSE(box->DC.ChildWindows.empty());
    const ImGuiWindow* text = box->DC.ChildWindows[0];
    EXPECT_LE(text->ContentSize.x, text->Size.x + 0.5f) << "the text was not wrapped";
    EXPECT_GT(box->Size.y, ImGui::GetTextLineHeightWithSpacing() * 6.0f) << "the text was not wrapped";
    EXPECT_LE(Button(box, 2).x + HostDialogs::kQuestionButtonWidth * 0.5f, 1024.0f) << "Cancel lies outside";

    Chord({kControl}, 'A');
    Chord({kControl}, 'Z');
    EXPECT_EQ(0, Tvr::GetSelectionCount()) << "Ctrl+A selected the scene behind the question";
    EXPECT_EQ(moved, SceneBytes()) << "Ctrl+Z undid behind the question";

    // One question at a time: the second is answered Cancel at once, the first stays.
    Ask("Unsaved Changes");
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ(HostDialogs::Answer::Cancel, answers[0]);
    ASSERT_NE(nullptr, Box());
    EXPECT_STREQ("Damaged File##tvr_question", Box()->Name);
    Key(0x1B, true);
    Key(0x1B, false);
    Frame(2);
    ASSERT_EQ(2u, answers.size());
    EXPECT_EQ(HostDialogs::Answer::Cancel, answers[1]);
    EXPECT_FALSE(mClient->GetDialogs()->IsChoosing());
    Chord({kControl}, 'A');
    EXPECT_GT(Tvr::GetSelectionCount(), 0) << "the keys did not come back once it was answered";
}

// The stage's own keys (the arrows nudge, Delete and Backspace delete the selection) do nothing behind a question;
// once it is answered they act again.
TEST_F(QuestionBoxTest, StageKeysDoNothingBehindAQuestion)
{
    Chord({kControl}, 'A');
    ASSERT_GT(Tvr::GetSelectionCount(), 0);
    const std::vector<unsigned char> before = SceneBytes();
    const auto undoTitle = []
    {
        const char* title = Tvr::GetUndoTitle();
        return std::string(title != nullptr ? title : "");
    };
    const std::string undo = undoTitle();
    Ask();
    ASSERT_NE(nullptr, Box());
    for (const int key : {0x25, 0x26, 0x27, 0x28, 0x2E, 0x08})
    {
        Key(key, true);
        Frame(3);
        Key(key, false);
        Frame(2);
        EXPECT_EQ(before, SceneBytes()) << "key " << key << " acted behind the question";
        EXPECT_EQ(undo, undoTitle()) << "key " << key << " made an undo step behind the question";
    }
    EXPECT_TRUE(answers.empty()) << "a stage key answered the question";
    const ImVec2 cancel = Button(Box(), 2);
    Click(cancel.x, cancel.y);
    Frame(2);
    ASSERT_EQ(nullptr, Box());
    Key(0x2E, true);
    Frame(2);
    Key(0x2E, false);
    Frame(2);
    EXPECT_NE(before, SceneBytes()) << "Delete did not come back once the question was answered";
}

// Nor do the wheel and the pointer reach the stage behind a question: its zoom and view stay as they were, and the
// selection tool's press selects nothing; once it is answered the wheel zooms again.
TEST_F(QuestionBoxTest, TheWheelAndThePointerDoNotReachTheStageBehindAQuestion)
{
    const float* rect = EditorShell::Get().stageView->imageRect[0];
    ASSERT_GT(rect[2], 0.0f);
    const ImVec2 centre(rect[0] + rect[2] * 0.5f, rect[1] + rect[3] * 0.5f);
    const auto wheel = [&](float notches)
    {
        MouseMove(centre.x, centre.y);
        Tvr::HostPlatform::HostEvent turn;
        turn.type = Tvr::HostPlatform::HostEventType::MouseWheel;
        turn.x = centre.x;
        turn.y = centre.y;
        turn.wheelY = notches;
        Send(turn);
        Frame(3);
    };
    Tvr::SetStageZoom(1.0);
    Tvr::ClearSelection();
    MouseMove(centre.x, centre.y);
    Frame(2);
    // The wheel turned as the question comes up, in the frame it is asked, and while it is shown.
    mClient->AskUser("Damaged File", mText, [this](HostDialogs::Answer answer) { answers.push_back(answer); });
    Tvr::HostPlatform::HostEvent turn;
    turn.type = Tvr::HostPlatform::HostEventType::MouseWheel;
    turn.x = centre.x;
    turn.y = centre.y;
    turn.wheelY = 2.0f;
    Send(turn);
    Frame(3);
    ASSERT_NE(nullptr, Box());
    EXPECT_NEAR(1.0f, Zoom(), 1e-5f) << "the wheel zoomed the stage as the question came up";
    const std::vector<unsigned char> before = SceneBytes();
    wheel(2.0f);
    EXPECT_NEAR(1.0f, Zoom(), 1e-5f) << "the wheel zoomed the stage behind the question";
    // A press and a drag over the stage, away from the box.
    const ImVec2 corner(rect[0] + 12.0f, rect[1] + rect[3] - 12.0f);
    MouseButton(corner.x, corner.y, true);
    MouseMove(corner.x + 40.0f, corner.y - 30.0f);
    MouseButton(corner.x + 40.0f, corner.y - 30.0f, false);
    Frame(2);
    EXPECT_EQ(before, SceneBytes()) << "the pointer acted on the stage behind the question";
    EXPECT_TRUE(answers.empty()) << "the pointer answered the question";
    Key(0x1B, true);
    Key(0x1B, false);
    Frame(2);
    ASSERT_EQ(nullptr, Box());
    wheel(2.0f);
    EXPECT_GT(Zoom(), 1.0f) << "the wheel did not zoom once the question was answered";
}

// Escape answers Cancel with an object selected too (its Inspector's pickers close only their own menus), and an
// alert's one button (OK) answers Return and Escape.
TEST_F(QuestionBoxTest, EscapeAnswersWithASelectionAndAnAlertsOkTakesReturnAndEscape)
{
    Chord({kControl}, 'A');
    ASSERT_GT(Tvr::GetSelectionCount(), 0);
    Ask();
    ASSERT_NE(nullptr, Box());
    Key(0x1B, true);
    Key(0x1B, false);
    Frame(2);
    EXPECT_EQ(std::vector<HostDialogs::Answer>{HostDialogs::Answer::Cancel}, answers);
    EXPECT_EQ(nullptr, Box());

    for (const int key : {0x0D, 0x1B})
    {
        ShowAlert("Something to read", "OK", nullptr);
        Frame(3);
        ASSERT_TRUE(WindowActive("Alert"));
        Key(key, true);
        Key(key, false);
        Frame(3);
        EXPECT_FALSE(WindowActive("Alert")) << "key " << key << " did not answer the alert's OK";
    }
}

// Enter answers Yes and Escape Cancel; a click on each button gives its answer, once.
TEST_F(QuestionBoxTest, KeysAndClicksAnswer)
{
    using Answer = HostDialogs::Answer;
    const struct
    {
        int key;
        int button;
        Answer answer;
    } cases[] = {{0x0D, -1, Answer::Yes},
                 {0x1B, -1, Answer::Cancel},
                 {0, 0, Answer::Yes},
                 {0, 1, Answer::No},
                 {0, 2, Answer::Cancel}};
    for (const auto& c : cases)
    {
        answers.clear();
        Ask();
        ImGuiWindow* box = Box();
        ASSERT_NE(nullptr, box);
        if (c.key != 0)
        {
            Key(c.key, true);
            Key(c.key, false);
        }
        else
        {
            const ImVec2 at = Button(box, c.button);
            Click(at.x, at.y);
        }
        Frame(2);
        ASSERT_EQ(1u, answers.size()) << "key " << c.key << ", button " << c.button;
        EXPECT_EQ(c.answer, answers[0]) << "key " << c.key << ", button " << c.button;
        EXPECT_EQ(nullptr, Box());
    }
}

// Closing with unsaved changes asks inside the window; closing again while it is shown asks no second question;
// Cancel keeps the editor, No closes it, and a termination signal ends it with the question still open.
TEST_F(QuestionBoxTest, TheQuittingQuestionIsAskedOnceAndATerminationEndsIt)
{
    ClientCommon_Windows::SetCheckpointSource(&Tvr::GetCurrentCheckpointNumber);
    mClient->MarkSceneSaved();
    Move(25.0f);
    ASSERT_TRUE(mClient->HasUnsavedChanges());
    Tvr::HostPlatform::HostEvent close;
    close.type = Tvr::HostPlatform::HostEventType::WindowClose;
    const auto closeAndAnswer = [&](int key, float button)
    {
        Send(close);
        Frame(3);
        ImGuiWindow* box = Box();
        ASSERT_NE(nullptr, box) << "no question before quitting";
        EXPECT_STREQ("Unsaved Changes##tvr_question", box->Name);
        // The X again, and a quit after it: the one question stays, and the editor with it.
        Send(close);
        close.type = Tvr::HostPlatform::HostEventType::Quit;
        Send(close);
        close.type = Tvr::HostPlatform::HostEventType::WindowClose;
        Frame(2);
        EXPECT_EQ(box, Box());
        EXPECT_TRUE(mClient->IsRunning());
        if (key != 0)
        {
            Key(key, true);
            Key(key, false);
        }
        else if (button >= 0.0f)
        {
            const ImVec2 at = Button(box, static_cast<int>(button));
            Click(at.x, at.y);
        }
        Frame(2);
    };
    closeAndAnswer(0x1B, -1.0f);
    EXPECT_EQ(nullptr, Box());
    EXPECT_TRUE(mClient->IsRunning()) << "Cancel closed the editor";

    // A termination signal while the question is shown: the editor ends, the question unanswered.
    closeAndAnswer(0, -1.0f);
    ASSERT_NE(nullptr, Box());
    ClientCommon_Windows::NoteTerminationSignal();
    mClient->PumpMessages();
    EXPECT_FALSE(mClient->IsRunning());
    ClientCommon_Windows::SetCheckpointSource(nullptr);
}

// No closes the editor; the question's No is its click.
TEST_F(QuestionBoxTest, NoToTheQuittingQuestionCloses)
{
    ClientCommon_Windows::SetCheckpointSource(&Tvr::GetCurrentCheckpointNumber);
    mClient->MarkSceneSaved();
    Move(25.0f);
    Tvr::HostPlatform::HostEvent close;
    close.type = Tvr::HostPlatform::HostEventType::WindowClose;
    Send(close);
    Frame(3);
    ImGuiWindow* box = Box();
    ASSERT_NE(nullptr, box);
    const ImVec2 at = Button(box, 1);
    Click(at.x, at.y);
    EXPECT_FALSE(mClient->IsRunning()) << "No kept the editor open";
    ClientCommon_Windows::SetCheckpointSource(nullptr);
}

// A question asked while an alert is open waits behind it, and is shown once the alert is answered.
TEST_F(QuestionBoxTest, AQuestionWaitsBehindAnOpenAlert)
{
    ShowAlert("Something to read", "OK", nullptr);
    Frame(3);
    Ask();
    Frame(3);
    EXPECT_EQ(nullptr, Box()) << "the question was drawn over the alert";
    EXPECT_TRUE(answers.empty()) << "the question was answered for the author";
    EXPECT_TRUE(WindowActive("Alert"));
    const ImVec2 ok = AlertButton(0);
    Click(ok.x, ok.y);
    Frame(3);
    EXPECT_FALSE(WindowActive("Alert"));
    ASSERT_NE(nullptr, Box()) << "the question never came after the alert";
    Key(0x0D, true);
    Key(0x0D, false);
    Frame(2);
    EXPECT_EQ(std::vector<HostDialogs::Answer>{HostDialogs::Answer::Yes}, answers);
}

EditorClient_Windows* sQuitting = nullptr;

// Yes to the quitting question saves; when that save asks whether to write over the damaged project file, the
// editor stays for the answer, and the answer writes the file.
TEST_F(QuestionBoxTest, QuittingStaysForTheQuestionItsSaveAsked)
{
    const std::string projectFile = mProject + "/sample-game.tvp";
    const std::string whole = Tvr::Test::ReadWholeFile(projectFile);
    const std::string cut = whole.substr(0, whole.size() / 2);
    Tvr::Test::WriteWholeFile(projectFile, cut);
    mClient->OpenProjectFolder(mProject);
    ASSERT_TRUE(mClient->OpenSceneCommand("Shore.sne", true));
    Frame(3);
    // The damage said as it was read: answered first.
    if (WindowActive("Alert"))
    {
        const ImVec2 ok = AlertButton(0);
        Click(ok.x, ok.y);
        Frame(2);
    }
    // What the editor program plugs in: saves of the scene and the project file.
    EditorClient_Windows::SceneOperations operations;
    operations.saveCurrentScene = &Tvr::SaveCurrentScene;
    operations.saveProjectFile = &Tvr::SaveProjectFile;
    EditorClient_Windows::SetSceneOperations(operations);
    ClientCommon_Windows::SetCheckpointSource(&Tvr::GetCurrentCheckpointNumber);
    sQuitting = mClient.get();
    ClientCommon_Windows::SetSaveScene([] { return sQuitting->SaveSceneBeforeClosing(); });
    mClient->MarkSceneSaved();
    Move(25.0f);
    ASSERT_TRUE(mClient->HasUnsavedChanges());

    Tvr::HostPlatform::HostEvent close;
    close.type = Tvr::HostPlatform::HostEventType::WindowClose;
    Send(close);
    Frame(3);
    ASSERT_NE(nullptr, Box());
    EXPECT_STREQ("Unsaved Changes##tvr_question", Box()->Name);
    const ImVec2 yes = Button(Box(), 0);
    Click(yes.x, yes.y);
    Frame(3);
    EXPECT_TRUE(mClient->IsRunning()) << "the editor closed with its damaged-file question unanswered";
    ASSERT_NE(nullptr, Box());
    EXPECT_STREQ("Damaged File##tvr_question", Box()->Name);
    EXPECT_EQ(cut, Tvr::Test::ReadWholeFile(projectFile));
    Key(0x0D, true);
    Key(0x0D, false);
    Frame(2);
    EXPECT_NE(cut, Tvr::Test::ReadWholeFile(projectFile)) << "Yes did not write the project file";
    EXPECT_TRUE(mClient->IsRunning());
    ClientCommon_Windows::SetSaveScene(nullptr);
    ClientCommon_Windows::SetCheckpointSource(nullptr);
    EditorClient_Windows::SetSceneOperations({});
}

// No or Cancel to writing over a damaged text database keeps the changes unsaved: the mark stays, the next save
// asks again, and quitting asks; Yes writes the file and the changes are saved.
TEST_F(QuestionBoxTest, ARefusedWriteOverADamagedFileLeavesTheChangesUnsaved)
{
    const std::string textFile = mProject + "/Text Database.txt";
    std::ofstream(textFile, std::ios::binary | std::ios::app) << "\xe9t\xe9\n";
    const std::string damaged = Tvr::Test::ReadWholeFile(textFile);
    mClient->OpenProjectFolder(mProject);
    ASSERT_TRUE(mClient->OpenSceneCommand("Shore.sne", true));
    Frame(3);
    if (WindowActive("Alert"))
    {
        const ImVec2 ok = AlertButton(0);
        Click(ok.x, ok.y);
        Frame(2);
    }
    EditorClient_Windows::SceneOperations operations;
    operations.saveCurrentScene = &Tvr::SaveCurrentScene;
    operations.saveProjectFile = &Tvr::SaveProjectFile;
    operations.projectDataUnsaved = &Tvr::ProjectDataDiffersFromFiles;
    EditorClient_Windows::SetSceneOperations(operations);
    ClientCommon_Windows::SetCheckpointSource(&Tvr::GetCurrentCheckpointNumber);
    mClient->MarkSceneSaved();
    Tvr::Handle<Tvr::TextDatabase> texts = Tvr::FindCurrentAppRoot()->GetTextDatabaseManager()->GetCurrentTextDatabase();
    ASSERT_TRUE(texts.Valid());
    texts->SetText("Shore Hint", "The door is locked. Bring the brass key to it. Hurry.");
    Move(25.0f);
    ASSERT_TRUE(mClient->HasUnsavedChanges());

    // No by its button, then Cancel by Escape: each time the save asks, and nothing counts as saved.
    for (const int key : {0, 0x1B})
    {
        Chord({kControl}, 'S');
        Frame(3);
        ASSERT_NE(nullptr, Box()) << "the save did not ask (key " << key << ")";
        EXPECT_STREQ("Damaged File##tvr_question", Box()->Name);
        if (key == 0)
        {
            const ImVec2 no = Button(Box(), 1);
            Click(no.x, no.y);
        }
        else
        {
            Key(key, true);
            Key(key, false);
        }
        Frame(2);
        EXPECT_EQ(nullptr, Box());
        EXPECT_TRUE(mClient->HasUnsavedChanges()) << "a refused write was counted as saved (key " << key << ")";
        EXPECT_EQ(damaged, Tvr::Test::ReadWholeFile(textFile));
    }
    Tvr::HostPlatform::HostEvent close;
    close.type = Tvr::HostPlatform::HostEventType::WindowClose;
    Send(close);
    Frame(3);
    ASSERT_NE(nullptr, Box()) << "quitting asked nothing";
    EXPECT_STREQ("Unsaved Changes##tvr_question", Box()->Name);
    const ImVec2 cancel = Button(Box(), 2);
    Click(cancel.x, cancel.y);
    Frame(2);
    ASSERT_TRUE(mClient->IsRunning());

    Chord({kControl}, 'S');
    Frame(3);
    ASSERT_NE(nullptr, Box());
    Key(0x0D, true);
    Key(0x0D, false);
    Frame(3);
    EXPECT_NE(std::string::npos, Tvr::Test::ReadWholeFile(textFile).find("Bring the brass key to it. Hurry."))
        << "Yes did not write the text database";
    EXPECT_FALSE(mClient->HasUnsavedChanges());
    ClientCommon_Windows::SetCheckpointSource(nullptr);
    EditorClient_Windows::SetSceneOperations({});
}

TEST_F(EditorShortcutsTest, UndoAndRedoItemsFollowTheHistory)
{
    EditorShell& shell = EditorShell::Get();
    ASSERT_NE(nullptr, shell.undoItem);
    EXPECT_EQ("Undo", shell.undoItem->name);
    EXPECT_TRUE(shell.undoItem->enabled) << "enabled until the first label update";
    Move(10.0f);
    const std::string title = Tvr::GetUndoTitle();
    EXPECT_EQ("Undo " + title, shell.undoItem->name);
    EXPECT_EQ("Redo", shell.redoItem->name);
    EXPECT_FALSE(shell.redoItem->enabled);

    Chord({kControl}, 'Z');
    EXPECT_EQ("Redo " + title, shell.redoItem->name) << "the title the Undo item showed";
    EXPECT_TRUE(shell.redoItem->enabled);
    EXPECT_EQ("Undo", shell.undoItem->name);
    EXPECT_FALSE(shell.undoItem->enabled);

    shell.redoItem->action(shell.redoItem->userData);
    EXPECT_EQ("Undo " + title, shell.undoItem->name);
    EXPECT_EQ("Redo", shell.redoItem->name);

    // Another scene starts an empty history: nothing of the scene before is offered, and the Redo item, chosen
    // all the same, offers nothing afterwards either.
    Chord({kControl}, 'Z');
    ASSERT_TRUE(shell.redoItem->enabled);
    Tvr::CreateNewScene();
    Frame();
    EXPECT_EQ("Redo", shell.redoItem->name);
    EXPECT_FALSE(shell.redoItem->enabled);
    EXPECT_EQ("Undo", shell.undoItem->name);
    EXPECT_FALSE(shell.undoItem->enabled);
    shell.redoItem->action(shell.redoItem->userData);
    EXPECT_EQ("Undo", shell.undoItem->name);
    EXPECT_FALSE(shell.undoItem->enabled);
}

// An Edit menu command over a selection of several objects is one step: one Ctrl+Z undoes it on all of them.
TEST_F(EditorShortcutsTest, AnEditCommandOverTheSelectionIsOneStep)
{
    EditorShell& shell = EditorShell::Get();
    ASSERT_NE(0u, Tvr::CreateEmptyObject());
    ASSERT_NE(0u, Tvr::CreateEmptyObject());
    Tvr::SelectAllObjects();
    ASSERT_GE(Tvr::GetSelectionCount(), 3);
    Frame();
    for (const char* command : {"Edit/Flip Horizontal", "Edit/Flip Vertical"})
    {
        SCOPED_TRACE(command);
        MenuItem* item = FindMenuItem(*shell.mainMenu, command);
        ASSERT_NE(nullptr, item);
        const std::vector<unsigned char> before = SceneBytes();
        const int32_t index = Tvr::GetCurrentUndoManager()->GetCurrentIndex();
        item->action(item->userData);
        EXPECT_EQ(index + 1, Tvr::GetCurrentUndoManager()->GetCurrentIndex());
        const std::vector<unsigned char> after = SceneBytes();
        EXPECT_NE(before, after);
        Chord({kControl}, 'Z');
        EXPECT_EQ(before, SceneBytes());
        Chord({kControl, kShift}, 'Z');
        EXPECT_EQ(after, SceneBytes());
    }
}

TEST_F(EditorShortcutsTest, ATextFieldKeepsItsKeys)
{
    sText[0] = '\0';
    mClient->SetInterfaceDrawer(&DrawShellWithField);
    Frame();
    const auto x = [this] { return Tvr::GetObjectInfo(CurrentScene()->GetObject(0)).positionX; };
    const float before = x();
    Move(before + 40.0f);
    TypeIntoField("ab");
    ASSERT_STREQ("ab", sText);
    const std::vector<unsigned char> moved = SceneBytes();

    // The field undoes its last letter on the press and has one more to undo at the release: the scene
    // keeps its move.
    Chord({kControl}, 'Z');
    EXPECT_STREQ("a", sText);
    EXPECT_EQ(moved, SceneBytes());

    // "1" types into the field and leaves the zoom alone; the same key on the stage zooms to 50%.
    Tvr::SetStageZoom(1.0);
    Chord({}, '1');
    EXPECT_FLOAT_EQ(1.0f, Zoom());
    ImGui::ClearActiveID();
    Frame();
    Chord({}, '1');
    EXPECT_FLOAT_EQ(0.5f, Zoom());
    Chord({}, '3');
    EXPECT_FLOAT_EQ(2.0f, Zoom());

    // With the field let go Ctrl+Z undoes the move.
    Chord({kControl}, 'Z');
    EXPECT_FLOAT_EQ(before, x());
    EXPECT_STREQ("a", sText);
    mClient->SetInterfaceDrawer(&DrawShellFrame);
}

TEST_F(EditorShortcutsTest, MenuCopyCopiesTheTextFieldsSelection)
{
    sText[0] = '\0';
    mClient->SetInterfaceDrawer(&DrawShellWithField);
    Frame();
    TypeIntoField("hello");
    ASSERT_STREQ("hello", sText);
    ImGui::SetClipboardText("");
    // Select all of the field with its own Ctrl+A (the shell's Select All leaves a field alone).
    Chord({kControl}, 'A');
    ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    const std::vector<unsigned char> before = SceneBytes();
    RunMenuItem("Edit/Copy");
    Frame(3);
    EXPECT_STREQ("hello", ImGui::GetClipboardText());
    EXPECT_FALSE(ImGui::IsKeyDown('C')) << "the pressed keys are let go";
    EXPECT_FALSE(ImGui::GetIO().KeyCtrl);
    EXPECT_EQ(before, SceneBytes());
    mClient->SetInterfaceDrawer(&DrawShellFrame);
}

TEST_F(EditorShortcutsTest, ObjectKeysReachTheStageTool)
{
    const Tvr::Handle<Tvr::GameObject> box = CurrentScene()->GetObject(0);
    Tvr::SetSelection(box->GetUniqueID());

    Chord({kControl}, 'D');
    ASSERT_EQ(2, CurrentScene()->GetObjectCount());
    const auto undoTitle = []
    {
        const char* title = Tvr::GetEditorRoot(false)->GetUndoManager()->GetUndoTitle();
        return std::string(title != nullptr ? title : "");
    };
    EXPECT_EQ("Duplicate", undoTitle());
    const Tvr::Handle<Tvr::GameObject> copy = Tvr::FindGameObjectByUniqueID(Tvr::GetSelectedObject(0));
    EXPECT_STREQ("Box 2", copy->GetName()->CString());

    // The arrow keys nudge the selection; Delete removes it when let go.
    const float x = copy->GetPosition().x;
    Key(0x27, true); // VK_RIGHT
    Key(0x27, false);
    EXPECT_GT(copy->GetPosition().x, x);
    EXPECT_EQ("Move", undoTitle());
    Key(0x2E, true); // VK_DELETE
    EXPECT_EQ(2, CurrentScene()->GetObjectCount());
    Key(0x2E, false);
    EXPECT_EQ(1, CurrentScene()->GetObjectCount());
    EXPECT_EQ("Delete Object", undoTitle());
}

TEST_F(EditorShortcutsTest, PlayKeysIgnoreTheMenusConditionsAndFullScreenHidesDockedPanes)
{
    EditorShell& shell = EditorShell::Get();
    ASSERT_FALSE(shell.GetPlayerScenePath().empty());
    Frame(2);
    ASSERT_TRUE(WindowActive("Inspector"));
    Chord({kControl}, 'P');
    ASSERT_TRUE(shell.playing);
    ASSERT_TRUE(Tvr::IsPlayerInstanceRunning(0));
    Frame(2);
    // Full screen: the stage alone, over the whole dock space, without its tab.
    EXPECT_TRUE(WindowActive("Stage"));
    EXPECT_FALSE(WindowActive("Inspector"));
    EXPECT_FALSE(WindowActive("Project"));
    ImVec2 tab;
    EXPECT_FALSE(TabCenter("Stage", tab));

    // Play again while playing: the shortcut runs whatever the menu's Play item says.
    Chord({kControl}, 'P');
    EXPECT_TRUE(shell.playing);

    // Pause: the docked panes come back, the Inspector among the windows given focus again.
    Chord({kControl, kShift}, 'P');
    ASSERT_TRUE(Tvr::IsPlayerPaused());
    Frame();
    EXPECT_TRUE(WindowActive("Inspector"));
    EXPECT_TRUE(WindowActive("Project"));
    EXPECT_TRUE(TabCenter("Stage", tab));
    EXPECT_NE("", FocusedWindow());

    // Resume enters full screen again; stop leaves play mode.
    Chord({kControl, kShift}, 'P');
    Frame();
    EXPECT_FALSE(WindowActive("Inspector"));
    Key(kControl, true);
    Key(0xBE, true);
    Key(0xBE, false);
    Key(kControl, false);
    EXPECT_FALSE(shell.playing);
    EXPECT_FALSE(Tvr::IsPlayerInstanceRunning(0));
    Frame();
    EXPECT_TRUE(WindowActive("Inspector"));
}

TEST_F(EditorShortcutsTest, AdditionalPlayersTakeTheLowestFreeIndex)
{
    EditorShell& shell = EditorShell::Get();
    RunMenuItem("Run/Play");
    ASSERT_TRUE(shell.playing);
    RunMenuItem("Run/Start Additional Network Player");
    RunMenuItem("Run/Start Additional Network Player");
    Frame();
    ASSERT_EQ(2u, shell.editorWindows.size());
    EXPECT_STREQ("Player 2", shell.editorWindows[0]->title);
    EXPECT_EQ(PaneId("STG1"), shell.editorWindows[0]->id);
    EXPECT_STREQ("Player 3", shell.editorWindows[1]->title);
    EXPECT_EQ(PaneId("STG2"), shell.editorWindows[1]->id);

    // Player 2 (index 1) ends: the next one takes its index again.
    Tvr::DisposePlayerInstance(1);
    shell.editorWindows[0]->open = false;
    Frame();
    RunMenuItem("Run/Start Additional Network Player");
    ASSERT_EQ(2u, shell.editorWindows.size());
    EXPECT_EQ(PaneId("STG1"), shell.editorWindows[1]->id);
    RunMenuItem("Run/Start Additional Network Player");
    EXPECT_TRUE(Tvr::IsPlayerInstanceRunning(3));
    // All three running: nothing more starts.
    RunMenuItem("Run/Start Additional Network Player");
    EXPECT_EQ(3u, shell.editorWindows.size());

    // Stop closes the player stages; they go at the start of the next frame.
    Frame();
    RunMenuItem("Run/Stop");
    EXPECT_TRUE(shell.editorWindows.empty());
    EXPECT_EQ(3u, shell.deleteQueue.size());
    Frame();
    EXPECT_TRUE(shell.deleteQueue.empty());
}
