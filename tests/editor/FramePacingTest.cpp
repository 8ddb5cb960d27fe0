// When the editor draws: nothing while nothing changes, a frame for input, for a wake from another thread and
// for a finished thumbnail, frames at the display's rate while something moves, and the pacer's rules.
#include "editor/undo/UndoManager.h"
#include "editor/windows/FramePacer.h"
#include "engine/app/FileProblems.h"
#include "tests/editor/ShellFixture.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <thread>

using namespace ShellTest;

TEST(FramePacer, FramesComeForActivityMotionAndRequestsAndNeverFasterThanTheInterval)
{
    FramePacer pacer;
    pacer.SetFrameInterval(10);
    EXPECT_EQ(0, pacer.NextFrameTime()) << "the first frame comes at once";
    // Activity: the settle frames, each an interval after the one before, then none.
    int64_t now = 100;
    for (int frame = 0; frame < FramePacer::kSettleFrames; ++frame)
    {
        pacer.FrameDrawn(now);
        now += 10;
        if (frame + 1 < FramePacer::kSettleFrames)
        {
            EXPECT_EQ(now, pacer.NextFrameTime()) << "settle frame " << frame;
        }
    }
    EXPECT_EQ(FramePacer::kNever, pacer.NextFrameTime());
    // Motion asks for the next frame only.
    pacer.NoteMotion();
    EXPECT_EQ(now - 10 + 10, pacer.NextFrameTime());
    pacer.FrameDrawn(now);
    EXPECT_EQ(FramePacer::kNever, pacer.NextFrameTime());
    // A request: at its time, not before the interval is over, and gone once a frame came at that time.
    pacer.RequestFrameAt(now + 500);
    pacer.RequestFrameAt(now + 300);
    EXPECT_EQ(now + 300, pacer.NextFrameTime());
    pacer.RequestFrameAt(now + 1);
    EXPECT_EQ(now + 10, pacer.NextFrameTime());
    pacer.FrameDrawn(now + 10);
    EXPECT_EQ(FramePacer::kNever, pacer.NextFrameTime());
    // Input after a quiet while: the frame is due at once.
    pacer.NoteActivity();
    EXPECT_LE(pacer.NextFrameTime(), now + 20);
    pacer.SetFrameInterval(0);
    EXPECT_EQ(FramePacer::kDefaultFrameInterval, pacer.GetFrameInterval());
}

// A window test's input mark: answered once the input before it is in, the interface settled and, while frames
// come anyway, the frames asked for were drawn; an idle editor answers without them.
TEST(FramePacer, AnInputMarkIsAnsweredOnceItsInputIsHandledAndTheFramesAskedForAreDrawn)
{
    FramePacer pacer;
    pacer.SetFrameInterval(10);
    int64_t now = 0;
    const auto frame = [&pacer, &now](bool moving)
    {
        now += 10;
        pacer.FrameDrawn(now);
        if (moving)
        {
            pacer.NoteMotion();
        }
    };
    EXPECT_FALSE(pacer.TakeAnsweredMark(false)) << "no mark, no answer";

    // Idle: the settle frames, then the answer, although fewer frames than asked for come.
    pacer.NoteInputMark(7, 60);
    for (int settle = 0; settle < FramePacer::kSettleFrames; ++settle)
    {
        EXPECT_FALSE(pacer.TakeAnsweredMark(false)) << "settle frame " << settle;
        frame(false);
    }
    EXPECT_FALSE(pacer.TakeAnsweredMark(true)) << "input still queued";
    frame(false);
    EXPECT_EQ(std::optional<uint32_t>(7), pacer.TakeAnsweredMark(false));
    EXPECT_FALSE(pacer.TakeAnsweredMark(false)) << "answered once";
    EXPECT_EQ(FramePacer::kNever, pacer.NextFrameTime()) << "the answer asks for no frame";

    // Moving: the frames asked for (more than the settle frames), then the answer.
    pacer.NoteInputMark(8, 10);
    int frames = 0;
    while (!pacer.TakeAnsweredMark(false))
    {
        ASSERT_LT(frames, 100) << "never answered while moving";
        frame(true);
        ++frames;
    }
    EXPECT_EQ(10, frames);

    // A second mark before the first was answered: the later number, for the input before both.
    pacer.NoteInputMark(9, 0);
    pacer.NoteInputMark(10, 0);
    for (int settle = 0; settle < FramePacer::kSettleFrames; ++settle)
    {
        frame(true);
    }
    EXPECT_EQ(std::optional<uint32_t>(10), pacer.TakeAnsweredMark(false));
}

namespace
{
class FramePacingTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        mSleepWhenIdle = true;
        Start();
        ASSERT_TRUE(Settle()) << "the editor kept drawing with nothing to show";
    }
    // Updates until one draws nothing; false when that never happens.
    bool Settle()
    {
        for (int update = 0; update < 200; ++update)
        {
            const int before = mClient->GetFramesRun();
            mClient->Update();
            if (mClient->GetFramesRun() == before)
            {
                return true;
            }
        }
        return false;
    }
    // Frames drawn by one Update.
    int FramesOfOneUpdate()
    {
        const int before = mClient->GetFramesRun();
        mClient->Update();
        return mClient->GetFramesRun() - before;
    }
};
} // namespace

TEST_F(FramePacingTest, AnIdleEditorDrawsNothingUntilInputOrAWakeComes)
{
    // Each Update waits for the next event (with a deadline) and draws nothing when none came.
    EXPECT_EQ(0, FramesOfOneUpdate());
    EXPECT_EQ(0, FramesOfOneUpdate());

    // Input through the window system's queue: a frame, then the settle frames, then quiet again.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 300;
    motion.motion.y = 200;
    ASSERT_EQ(1, SDL_PushEvent(&motion)) << SDL_GetError();
    EXPECT_EQ(1, FramesOfOneUpdate());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(0, FramesOfOneUpdate());

    // A wake from another thread (an MCP call's hand-off, a finished job) brings a frame.
    std::thread([] { FramePacer::Wake(); }).join();
    EXPECT_EQ(1, FramesOfOneUpdate());
    ASSERT_TRUE(Settle());

    // A problem found on a loading thread (a damaged file) reaches the Debug Log without input: its frame is woken.
    const int32_t logged = Tvr::GetDebugLogCount();
    std::thread([] { TVR_REPORT_FILE_PROBLEM("%s", "a problem found while loading on a worker"); }).join();
    EXPECT_EQ(1, FramesOfOneUpdate());
    ASSERT_GT(Tvr::GetDebugLogCount(), logged);
    bool found = false;
    for (int32_t entry = logged; entry < Tvr::GetDebugLogCount(); ++entry)
    {
        found = found || std::strstr(Tvr::GetDebugLogTextAbsolute(entry), "a problem found while loading on a worker");
    }
    EXPECT_TRUE(found) << "the problem is not in the Debug Log";
    ASSERT_TRUE(Settle());

    // A thumbnail decoded on a worker wakes the loop; frames follow until it is on screen.
    mClient->GetThumbnailQueue().Request(mProject + "/key.png", "key.png", 64, 64);
    mClient->GetThumbnailQueue().WaitUntilIdle();
    EXPECT_EQ(1, FramesOfOneUpdate());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(0u, mClient->GetThumbnailQueue().GetFinishedCount());
}

TEST_F(FramePacingTest, FramesFollowWhileAButtonIsHeldAndForACaretsBlink)
{
    // A held button (a drag): every Update draws, at most at the display's rate.
    MouseMove(600, 400);
    MouseButton(600, 400, true);
    for (int update = 0; update < 3; ++update)
    {
        EXPECT_EQ(1, FramesOfOneUpdate()) << update;
    }
    MouseButton(600, 400, false);
    ASSERT_TRUE(Settle());

    // A text field being typed in: its caret blinks without input, so frames come by themselves.
    mClient->SetInterfaceDrawer(&DrawShellWithField);
    Frame();
    Click(440, 312);
    ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    ASSERT_TRUE(Settle());
    int frames = 0;
    for (int update = 0; update < 12 && frames == 0; ++update)
    {
        frames += FramesOfOneUpdate();
    }
    EXPECT_GT(frames, 0) << "no frame for the caret's blink";
    mClient->SetInterfaceDrawer(&DrawShellFrame);
}

// A quick shortcut through the window system's queue, all four events there before the sleeping editor
// wakes: the shortcut still fires.
TEST_F(FramePacingTest, AQuickShortcutWakesTheEditorAndFires)
{
    ASSERT_NE(0u, Tvr::CreateEmptyObject());
    const int32_t checkpoint = Tvr::GetCurrentCheckpointNumber();
    Frame();
    ASSERT_TRUE(Settle());
    for (const auto& [scancode, down] : std::vector<std::pair<SDL_Scancode, bool>>{
             {SDL_SCANCODE_LCTRL, true}, {SDL_SCANCODE_Z, true}, {SDL_SCANCODE_Z, false}, {SDL_SCANCODE_LCTRL, false}})
    {
        SDL_Event key{};
        key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        key.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        key.key.keysym.scancode = scancode;
        key.key.keysym.mod = scancode == SDL_SCANCODE_Z || down ? KMOD_LCTRL : KMOD_NONE;
        ASSERT_EQ(1, SDL_PushEvent(&key)) << SDL_GetError();
    }
    ASSERT_TRUE(Settle());
    EXPECT_NE(checkpoint, Tvr::GetCurrentCheckpointNumber()) << "the quick Ctrl+Z undid nothing";
}

// Ctrl+S while a text field has the keys lets the field give up its edit first and saves two frames later: those
// frames come by themselves, and the save browser opens without further input, after a pointer move too.
TEST_F(FramePacingTest, ASaveAskedWhileATextFieldIsActiveOpensWithoutFurtherInput)
{
    mClient->SetInterfaceDrawer(&DrawShellWithField);
    const auto push = [](SDL_Event event) { ASSERT_EQ(1, SDL_PushEvent(&event)) << SDL_GetError(); };
    SDL_Event mouse{};
    mouse.type = SDL_MOUSEMOTION;
    mouse.motion.x = 440;
    mouse.motion.y = 312;
    push(mouse);
    ASSERT_TRUE(Settle());
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP})
    {
        SDL_Event button{};
        button.type = type;
        button.button.button = SDL_BUTTON_LEFT;
        button.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        button.button.clicks = 1;
        button.button.x = 440;
        button.button.y = 312;
        push(button);
        // The field's caret blinks: frames keep coming, a few are enough.
        for (int update = 0; update < 3; ++update)
        {
            mClient->Update();
        }
    }
    ASSERT_TRUE(ImGui::GetIO().WantTextInput) << "the field did not take the keys";
    // The pointer moves away and the chord comes at once, in one batch, as quick hands give it.
    mouse.motion.x = 700;
    mouse.motion.y = 200;
    push(mouse);
    for (const auto& [scancode, down] : std::vector<std::pair<SDL_Scancode, bool>>{
             {SDL_SCANCODE_LCTRL, true}, {SDL_SCANCODE_S, true}, {SDL_SCANCODE_S, false}, {SDL_SCANCODE_LCTRL, false}})
    {
        SDL_Event key{};
        key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        key.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        key.key.keysym.scancode = scancode;
        key.key.keysym.mod = scancode == SDL_SCANCODE_S || down ? KMOD_LCTRL : KMOD_NONE;
        push(key);
    }
    // Each Update sleeps at most a quarter of a second when nothing is due: ten of them are time enough.
    for (int update = 0; update < 10 && !mClient->GetDialogs()->IsChoosing(); ++update)
    {
        mClient->Update();
    }
    EXPECT_TRUE(mClient->GetDialogs()->IsChoosing()) << "the save asked for with the field active never came";
}

// A burst of input that the engine's queue hands over one change a frame (a key tapped twice within one frame, as
// a busy machine batches it) gets the frames it needs by itself: the editor does not fall asleep with it waiting.
TEST_F(FramePacingTest, InputStillQueuedForTheEngineBringsItsFrames)
{
    constexpr int kKey = 'K';
    for (const bool held : {true, false, true, false, true, false})
    {
        gInputSystem->QueuePlatformKey(kKey, held);
    }
    FramePacer::Wake();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(0u, gInputSystem->GetQueuedInputCount()) << "the editor slept with input still queued";
}
