#include "editor/windows/FramePacer.h"

#include "platform/HostEvents.h"

#include <algorithm>
#include <cmath>

namespace
{
bool sAnimationRequested = false;
double sRequestedInSeconds = -1.0;
} // namespace

void FramePacer::NoteActivity()
{
    mSettleFrames = kSettleFrames;
}

void FramePacer::NoteMotion()
{
    mMotion = true;
}

void FramePacer::RequestFrameAt(int64_t nanoseconds)
{
    mRequestedAt = std::min(mRequestedAt, nanoseconds);
}

void FramePacer::SetFrameInterval(int64_t nanoseconds)
{
    mFrameInterval = nanoseconds > 0 ? nanoseconds : kDefaultFrameInterval;
}

int64_t FramePacer::NextFrameTime() const
{
    const int64_t paced = mFramesDrawn == 0 ? 0 : mLastFrame + mFrameInterval;
    if (mSettleFrames > 0 || mMotion)
    {
        return paced;
    }
    if (mRequestedAt == kNever)
    {
        return kNever;
    }
    return std::max(paced, mRequestedAt);
}

void FramePacer::FrameDrawn(int64_t nanoseconds)
{
    mLastFrame = nanoseconds;
    ++mFramesDrawn;
    mSettleFrames = std::max(mSettleFrames - 1, 0);
    mMarkFrames = std::max(mMarkFrames - 1, 0);
    mMotion = false;
    if (mRequestedAt <= nanoseconds)
    {
        mRequestedAt = kNever;
    }
}

void FramePacer::RequestAnimationFrame()
{
    sAnimationRequested = true;
}

void FramePacer::RequestFrameIn(double seconds)
{
    if (!(seconds >= 0.0))
    {
        seconds = 0.0;
    }
    sRequestedInSeconds = sRequestedInSeconds < 0.0 ? seconds : std::min(sRequestedInSeconds, seconds);
}

void FramePacer::Wake()
{
    Tvr::HostPlatform::WakeHostLoop();
}

void FramePacer::TakeInterfaceRequests(int64_t now)
{
    if (sAnimationRequested)
    {
        NoteMotion();
        sAnimationRequested = false;
    }
    if (sRequestedInSeconds >= 0.0)
    {
        // Bounded: an hour is as good as never, and the sum stays far from overflowing.
        const double seconds = std::min(sRequestedInSeconds, 3600.0);
        RequestFrameAt(now + static_cast<int64_t>(std::ceil(seconds * 1e9)));
        sRequestedInSeconds = -1.0;
    }
}

void FramePacer::NoteInputMark(uint32_t mark, int frames)
{
    // A later mark stands for the earlier one too: it came after the same input.
    mMark = mark;
    mMarkFrames = std::max(frames, 0);
    NoteActivity();
}

std::optional<uint32_t> FramePacer::TakeAnsweredMark(bool inputQueued)
{
    if (!mMark || inputQueued || mSettleFrames > 0 || (mMotion && mMarkFrames > 0))
    {
        return std::nullopt;
    }
    const std::optional<uint32_t> answered = mMark;
    mMark.reset();
    return answered;
}
