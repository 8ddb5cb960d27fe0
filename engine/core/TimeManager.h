#pragma once

#include "engine/core/Object.h"

#include <cstdint>
#include <map>

namespace Tvr
{
// The time of one engine instance: a frame counter, the game time (the sum of the frame deltas, each
// capped or fixed), the real time of the last frame step, and named clocks with their own time scales.
// Belongs to the main thread, except the two static functions, which any thread may call.
class TimeManager : public Object
{
public:
    struct Clock
    {
        // Scaled seconds since the clock was (re)registered.
        double mElapsed = 0.0;
        // Scaled seconds of the last frame.
        double mDelta = 0.0;
        float mTimeScale = 1.0f;
    };

    // Where the frame functions read the time. Tests hand in one they move by hand, so they never sleep;
    // the source must outlive the manager.
    class TimeSource
    {
    public:
        virtual ~TimeSource() = default;
        virtual uint64_t Nanoseconds() = 0;
    };

    static constexpr float kMaxMeasuredDelta = 0.1f;

    // A null source reads the monotonic clock.
    explicit TimeManager(TimeSource* source = nullptr);

    void Init() override;

    void NextFrame();
    // Counts a frame without moving game time; the real time spent in it is lost to the next NextFrame.
    void AdvanceFrameButNotTime();

    float SecondsSinceStart() const { return mSecondsSinceStart; }
    // The real time of the last frame step, not of the moment of the call.
    float RealTimeSecondsSinceStart() const;

    uint32_t GetFrameCounter() const { return mFrameCounter; }
    float GetDelta() const { return mDelta; }
    uint64_t GetStartTime() const { return mStartTime; }
    uint64_t GetFrameTime() const { return mFrameTime; }
    float GetFixedDelta() const { return mFixedDelta; }
    // Above 0, every NextFrame advances by exactly this many seconds; 0 measures the real time again.
    void SetFixedDelta(float seconds) { mFixedDelta = seconds; }

    // Something shown in this frame moves with time (a playing animation, live particles): a host that draws
    // only when something changes draws the next frame too. Cleared when the next frame begins.
    void NoteTimeDriven() { mTimeDriven = true; }
    bool IsTimeDriven() const { return mTimeDriven; }

    void RegisterClock(uint64_t id);
    // Clock 0 may be removed too; GetClock creates it again on demand.
    void RemoveClock(uint64_t id);
    // Leaves only clock 0, fresh.
    void ClearClocks();
    // The clock, or clock 0 when there is none under the identifier (created when missing too). The
    // reference stays valid until that clock is removed.
    Clock& GetClock(uint64_t id);
    void SetTimeScale(uint64_t id, float scale);
    bool HasClock(uint64_t id) const { return mClocks.count(id) != 0; }
    size_t GetClockCount() const { return mClocks.size(); }

    // Monotonic time in nanoseconds. Any thread.
    static uint64_t Nanoseconds();
    // Wall-clock seconds since 1970-01-01 00:00 UTC. Any thread.
    static int64_t SecondsSinceEpoch();

private:
    uint64_t ReadTime();

    TimeSource* mSource = nullptr;
    uint32_t mFrameCounter = 0;
    uint64_t mStartTime = 0;
    uint64_t mFrameTime = 0;
    float mDelta = 0.0f;
    float mSecondsSinceStart = 0.0f;
    float mFixedDelta = 0.0f;
    bool mTimeDriven = false;
    std::map<uint64_t, Clock> mClocks;
};
} // namespace Tvr
