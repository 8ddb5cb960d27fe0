#pragma once
// When the editor draws. An idle editor draws nothing and sleeps in the window system's event wait; input,
// a wake from another thread (an MCP call, a finished job or its progress), or a timer the interface asked for
// (a caret's blink, a delay) bring frames back: the frame that handles it and a few more, so hovers and
// highlights settle. While something moves (a game playing, an animated stage, a drag) frames follow at
// the display's rate, never faster. Main thread only, except Wake.

#include <cstdint>
#include <optional>

class FramePacer
{
public:
    // Frames drawn after the last activity, for the interface to settle.
    static constexpr int kSettleFrames = 3;
    // Without a display that says, frames come at most this often.
    static constexpr int64_t kDefaultFrameInterval = 1'000'000'000 / 60;
    // Sources that cannot wake the loop themselves (a signal, the folder watch) are looked at this often.
    static constexpr int64_t kLongestWait = 250'000'000;
    static constexpr int64_t kNever = INT64_MAX;

    /* What the frame learned */
    // Input or a wake arrived: frames until the interface settled.
    void NoteActivity();
    // Something moves: the next frame at the display's rate. Said once per frame for as long as it lasts.
    void NoteMotion();
    // A frame is wanted at that time (nanoseconds of the engine's clock).
    void RequestFrameAt(int64_t nanoseconds);
    void SetFrameInterval(int64_t nanoseconds);
    int64_t GetFrameInterval() const { return mFrameInterval; }

    /* Deciding */
    // The time the next frame is due: the frame interval after the last one while frames are wanted, the
    // earliest requested time otherwise; kNever when nothing asks for one.
    int64_t NextFrameTime() const;
    // A frame that began then was drawn: it used up one settle frame, the motion it was drawn for and the
    // requests due by its start. What the frame learned about the next one is noted after this.
    void FrameDrawn(int64_t nanoseconds);
    int64_t GetFramesDrawn() const { return mFramesDrawn; }

    /* Requests from anywhere in the interface (taken by the host's pacer each frame) */
    // Something on screen animates (a spinner, a progress bar): the next frame at the display's rate.
    static void RequestAnimationFrame();
    // A frame in that many seconds (a delay that ends, a caret that blinks).
    static void RequestFrameIn(double seconds);
    // Any thread: the main loop's wait ends at once.
    static void Wake();
    // Moves the requests above into this pacer.
    void TakeInterfaceRequests(int64_t now);

    /* Input marks (a window test's tool waits for one to be answered): a mark is answered once the input
       that came before it reached the interface, the frames for it were drawn and the interface settled,
       and, while frames come anyway (something moves), `frames` frames were drawn after it. An idle editor
       answers without further frames: a test that waits for frames would wait for ever. */
    void NoteInputMark(uint32_t mark, int frames);
    // After a frame and what it learned: the mark to answer now, if any. inputQueued: input still waits in
    // the interface's or the engine's queue.
    std::optional<uint32_t> TakeAnsweredMark(bool inputQueued);

private:
    int64_t mFrameInterval = kDefaultFrameInterval;
    int64_t mLastFrame = 0;
    int64_t mRequestedAt = kNever;
    int64_t mFramesDrawn = 0;
    int mSettleFrames = kSettleFrames;
    bool mMotion = false;
    std::optional<uint32_t> mMark;
    int mMarkFrames = 0;
};
