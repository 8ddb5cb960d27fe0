#include "engine/core/TimeManager.h"
#include "engine/core/Handle.h"
#include "engine/core/ObjectTracker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace
{
constexpr uint64_t kSecond = 1000000000ull;

struct ManualTime : Tvr::TimeManager::TimeSource
{
    uint64_t now = 5 * kSecond; // not 0, so that start time and frame time are seen to be read
    uint64_t Nanoseconds() override { return now; }
    void Advance(double seconds) { now += static_cast<uint64_t>(seconds * 1e9 + 0.5); }
};

class TimeManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mTime = Tvr::Handle<Tvr::TimeManager>(Tvr::ObjectTracker::CreateObject<Tvr::TimeManager>(0, &mSource));
    }

    ManualTime mSource;
    Tvr::Handle<Tvr::TimeManager> mTime;
};
} // namespace

TEST_F(TimeManagerTest, InitStartsAtTheSourceTimeWithTheDefaultClock)
{
    EXPECT_EQ(mTime->GetFrameCounter(), 0u);
    EXPECT_EQ(mTime->GetStartTime(), 5 * kSecond);
    EXPECT_EQ(mTime->GetFrameTime(), 5 * kSecond);
    EXPECT_EQ(mTime->SecondsSinceStart(), 0.0f);
    EXPECT_EQ(mTime->RealTimeSecondsSinceStart(), 0.0f);
    EXPECT_EQ(mTime->GetFixedDelta(), 0.0f);
    ASSERT_EQ(mTime->GetClockCount(), 1u);
    ASSERT_TRUE(mTime->HasClock(0));
    EXPECT_EQ(mTime->GetClock(0).mTimeScale, 1.0f);
    EXPECT_EQ(mTime->GetClock(0).mElapsed, 0.0);
}

TEST_F(TimeManagerTest, MeasuredDeltaIsCappedAtOneTenth)
{
    struct Row
    {
        uint64_t gapNanoseconds;
        float expected;
    } rows[] = {
        {kSecond / 2, 0.1f},         // a stall moves the game by the cap only
        {kSecond / 20, 0.05f},       // an ordinary frame is measured
        {kSecond / 10, 0.1f},        // exactly the cap is left as it is
        {kSecond / 10 + 1000, 0.1f}, // just above the cap
        {0, 0.0f},                   // two steps in the same nanosecond
        {3600 * kSecond, 0.1f},      // an hour in a debugger
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.gapNanoseconds);
        const float before = mTime->SecondsSinceStart();
        mSource.now += row.gapNanoseconds;
        mTime->NextFrame();
        EXPECT_EQ(mTime->GetDelta(), row.expected);
        EXPECT_EQ(mTime->SecondsSinceStart(), before + row.expected);
        EXPECT_EQ(mTime->GetClock(0).mDelta, static_cast<double>(row.expected));
    }
    EXPECT_EQ(mTime->GetFrameCounter(), 6u);
}

TEST_F(TimeManagerTest, FixedDeltaIgnoresRealTimeAndGameTimeIsAFloatSum)
{
    constexpr float kStep = 1.0f / 60.0f;
    mTime->SetFixedDelta(kStep);
    mTime->RegisterClock(7);

    float floatSum = 0.0f;
    double clockSum = 0.0;
    const double gaps[] = {0.0, 0.5, 0.001, 2.0};
    for (int frame = 0; frame < 1000; ++frame)
    {
        mSource.Advance(gaps[frame % 4]);
        mTime->NextFrame();
        ASSERT_EQ(mTime->GetDelta(), kStep);
        floatSum += kStep;
        clockSum += static_cast<double>(kStep);
    }
    // The precondition that makes the check below mean something: float and double sums part ways.
    ASSERT_NE(floatSum, static_cast<float>(1000.0 * static_cast<double>(kStep)));
    EXPECT_EQ(mTime->SecondsSinceStart(), floatSum);
    EXPECT_EQ(mTime->GetClock(7).mElapsed, clockSum) << "clocks accumulate in double";
    EXPECT_EQ(mTime->GetClock(0).mElapsed, clockSum);
}

TEST_F(TimeManagerTest, ClocksRunAtTheirOwnScaleWithTheProductTakenInFloat)
{
    constexpr float kStep = 1.0f / 60.0f;
    constexpr float kOddScale = 0.3f;
    mTime->SetFixedDelta(kStep);
    mTime->RegisterClock(1);
    mTime->SetTimeScale(1, 2.0f);
    mTime->SetTimeScale(2, 0.0f); // created by SetTimeScale
    mTime->SetTimeScale(3, kOddScale);

    const double floatProduct = static_cast<double>(kStep * kOddScale);
    ASSERT_NE(floatProduct, static_cast<double>(kStep) * static_cast<double>(kOddScale))
        << "the scale must tell a float product from a double one";

    double expectedOdd = 0.0;
    for (int frame = 0; frame < 10; ++frame)
    {
        mTime->NextFrame();
        expectedOdd += floatProduct;
    }
    const Tvr::TimeManager::Clock& doubled = mTime->GetClock(1);
    const Tvr::TimeManager::Clock& paused = mTime->GetClock(2);
    EXPECT_EQ(doubled.mDelta, static_cast<double>(2.0f * kStep));
    EXPECT_DOUBLE_EQ(doubled.mElapsed, 2.0 * mTime->GetClock(0).mElapsed);
    EXPECT_EQ(paused.mElapsed, 0.0);
    EXPECT_EQ(paused.mDelta, 0.0);
    EXPECT_EQ(mTime->GetClock(3).mElapsed, expectedOdd);
    EXPECT_EQ(mTime->GetClock(3).mDelta, floatProduct);
    EXPECT_EQ(mTime->GetDelta(), kStep) << "the frame delta is not scaled by any clock";
}

TEST_F(TimeManagerTest, UnknownClockFallsBackToClockZeroItself)
{
    Tvr::TimeManager::Clock& fallback = mTime->GetClock(42);
    EXPECT_EQ(&fallback, &mTime->GetClock(0));
    fallback.mTimeScale = 3.0f;
    EXPECT_EQ(mTime->GetClock(0).mTimeScale, 3.0f);
    EXPECT_FALSE(mTime->HasClock(42)) << "a lookup creates nothing but clock 0";

    // References stay put while other clocks come and go.
    mTime->RegisterClock(9);
    mTime->RegisterClock(10);
    mTime->RemoveClock(10);
    EXPECT_EQ(&fallback, &mTime->GetClock(0));

    // Clock 0 can be removed; the next fallback creates it fresh.
    mTime->RemoveClock(0);
    EXPECT_FALSE(mTime->HasClock(0));
    EXPECT_EQ(mTime->GetClock(42).mTimeScale, 1.0f);
    EXPECT_TRUE(mTime->HasClock(0));
}

TEST_F(TimeManagerTest, RegisterResetsAndClearLeavesOnlyAFreshClockZero)
{
    mTime->SetFixedDelta(0.5f);
    mTime->SetTimeScale(0, 4.0f);
    mTime->SetTimeScale(5, 2.0f);
    mTime->NextFrame();
    EXPECT_EQ(mTime->GetClock(5).mElapsed, 1.0);

    mTime->RegisterClock(5);
    EXPECT_EQ(mTime->GetClock(5).mElapsed, 0.0);
    EXPECT_EQ(mTime->GetClock(5).mDelta, 0.0);
    EXPECT_EQ(mTime->GetClock(5).mTimeScale, 1.0f);

    mTime->ClearClocks();
    ASSERT_EQ(mTime->GetClockCount(), 1u);
    ASSERT_TRUE(mTime->HasClock(0));
    EXPECT_EQ(mTime->GetClock(0).mTimeScale, 1.0f);
    EXPECT_EQ(mTime->GetClock(0).mElapsed, 0.0);
    EXPECT_EQ(mTime->SecondsSinceStart(), 0.5f) << "clearing clocks leaves the game time alone";
}

TEST_F(TimeManagerTest, FrameWithoutTimeLosesItsRealTimeToTheNextFrame)
{
    mTime->SetTimeScale(3, 2.0f);
    mSource.Advance(0.03);
    mTime->NextFrame();
    const float gameTime = mTime->SecondsSinceStart();
    const double clockTime = mTime->GetClock(3).mElapsed;

    mSource.Advance(0.3);
    mTime->AdvanceFrameButNotTime();
    EXPECT_EQ(mTime->GetFrameCounter(), 2u);
    EXPECT_EQ(mTime->GetDelta(), 0.0f);
    EXPECT_EQ(mTime->SecondsSinceStart(), gameTime);
    EXPECT_EQ(mTime->GetClock(3).mElapsed, clockTime);
    EXPECT_EQ(mTime->GetClock(3).mDelta, 0.0);

    mSource.Advance(0.05);
    mTime->NextFrame();
    EXPECT_EQ(mTime->GetDelta(), 0.05f) << "measured from the frame without time, not the frame before";
    EXPECT_EQ(mTime->GetFrameCounter(), 3u);
}

TEST_F(TimeManagerTest, RealTimeIsThatOfTheLastFrameStep)
{
    mSource.Advance(1.25);
    mTime->NextFrame();
    EXPECT_EQ(mTime->RealTimeSecondsSinceStart(), 1.25f);
    mSource.Advance(0.7);
    EXPECT_EQ(mTime->RealTimeSecondsSinceStart(), 1.25f) << "unchanged between frame steps";
    mTime->AdvanceFrameButNotTime();
    EXPECT_EQ(mTime->RealTimeSecondsSinceStart(), 1.95f) << "real time runs on in frames without game time";
    EXPECT_EQ(mTime->SecondsSinceStart(), 0.1f) << "while the game time got one capped frame";
}

TEST(TimeManager, StaticClocksReadTheSystem)
{
    timespec monotonic{};
    clock_gettime(CLOCK_MONOTONIC, &monotonic);
    const uint64_t before =
        static_cast<uint64_t>(monotonic.tv_sec) * kSecond + static_cast<uint64_t>(monotonic.tv_nsec);
    const uint64_t first = Tvr::TimeManager::Nanoseconds();
    const uint64_t second = Tvr::TimeManager::Nanoseconds();
    EXPECT_GE(first, before);
    EXPECT_LT(first - before, 10 * kSecond);
    EXPECT_GE(second, first);

    const int64_t wall = static_cast<int64_t>(std::time(nullptr));
    EXPECT_LE(std::llabs(Tvr::TimeManager::SecondsSinceEpoch() - wall), 2);
}

TEST(TimeManager, WithoutASourceTheManagerRunsOnTheMonotonicClock)
{
    const uint64_t before = Tvr::TimeManager::Nanoseconds();
    Tvr::Handle<Tvr::TimeManager> time(Tvr::ObjectTracker::CreateObject<Tvr::TimeManager>(0));
    EXPECT_GE(time->GetStartTime(), before);
    time->NextFrame();
    EXPECT_GE(time->GetFrameTime(), time->GetStartTime());
    EXPECT_GE(time->GetDelta(), 0.0f);
    EXPECT_LE(time->GetDelta(), 0.1f);
}
