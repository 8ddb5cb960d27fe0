#include "engine/core/TimeManager.h"

#include <ctime>

namespace Tvr
{
TimeManager::TimeManager(TimeSource* source) : mSource(source) {}

uint64_t TimeManager::ReadTime()
{
    return mSource != nullptr ? mSource->Nanoseconds() : Nanoseconds();
}

void TimeManager::Init()
{
    mFrameCounter = 0;
    mStartTime = ReadTime();
    mFrameTime = mStartTime;
    mDelta = 0.0f;
    mSecondsSinceStart = 0.0f;
    mFixedDelta = 0.0f;
    mClocks[0] = Clock();
}

void TimeManager::NextFrame()
{
    ++mFrameCounter;
    mTimeDriven = false;
    const uint64_t previous = mFrameTime;
    mFrameTime = ReadTime();
    if (mFixedDelta > 0.0f)
    {
        mDelta = mFixedDelta;
    }
    else
    {
        // A stall of the host (a window drag, a breakpoint, a long load) moves the game by at most the
        // cap; a frame of exactly the cap is left as it is.
        const float measured = static_cast<float>(static_cast<double>(mFrameTime - previous) / 1e9);
        mDelta = measured > kMaxMeasuredDelta ? kMaxMeasuredDelta : measured;
    }
    // Game time is a single-precision sum, and each clock's step is a single-precision product widened
    // afterwards: animations and waits that compare against these values depend on the rounding.
    mSecondsSinceStart += mDelta;
    for (auto& [id, clock] : mClocks)
    {
        const double step = static_cast<double>(mDelta * clock.mTimeScale);
        clock.mElapsed += step;
        clock.mDelta = step;
    }
}

void TimeManager::AdvanceFrameButNotTime()
{
    ++mFrameCounter;
    mTimeDriven = false;
    mFrameTime = ReadTime();
    mDelta = 0.0f;
    for (auto& [id, clock] : mClocks)
    {
        const double step = static_cast<double>(0.0f * clock.mTimeScale);
        clock.mElapsed += step;
        clock.mDelta = step;
    }
}

float TimeManager::RealTimeSecondsSinceStart() const
{
    return static_cast<float>(static_cast<double>(mFrameTime - mStartTime) / 1e9);
}

void TimeManager::RegisterClock(uint64_t id)
{
    mClocks[id] = Clock();
}

void TimeManager::RemoveClock(uint64_t id)
{
    mClocks.erase(id);
}

void TimeManager::ClearClocks()
{
    mClocks.clear();
    mClocks[0] = Clock();
}

TimeManager::Clock& TimeManager::GetClock(uint64_t id)
{
    auto found = mClocks.find(id);
    if (found != mClocks.end())
    {
        return found->second;
    }
    return mClocks[0];
}

void TimeManager::SetTimeScale(uint64_t id, float scale)
{
    mClocks[id].mTimeScale = scale;
}

uint64_t TimeManager::Nanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

int64_t TimeManager::SecondsSinceEpoch()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec);
}
} // namespace Tvr
