#pragma once
// Unattended capture of a project: started with "--shakedown-test <project> --shakedown-out <folder>",
// the editor plays every scene file of the project's root folder in turn, lets each run for ten seconds
// (of the wall clock and of the game's own time, which falls behind when frames are long)
// while it measures frame times, writes a 1280 x 720 PNG of each and a log ("shakedown.log") with the
// timings and the costliest processors, and ends the process with 0 when every scene was captured or 1 at
// the first failure. Main thread only; the host advances it once a frame and hands it the read-back.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct ProfileSample;

// Reads the capture options; true when capture mode is on (both folders given).
bool ParseShakedownArguments(int argc, const char* const* argv);
bool IsShakedownMode();
const std::string& GetShakedownProjectFolder();
const std::string& GetShakedownOutputFolder();
// True for the capture options and the argument each takes, so the host's own parsing skips them.
bool IsShakedownArgument(const char* argument);

enum class ShakedownState : int32_t
{
    Idle = 0,
    LoadScene = 1,
    AwaitFirstFrame = 2,
    Settling = 3,
    Capturing = 4,
    AwaitingCapture = 5,
    ExitPlayMode = 6,
    Done = 7,
};
const char* ShakedownStateName(int32_t state);

// What the harness asks of the editor; a null entry does nothing (a null scene load fails).
struct ShakedownHost
{
    // The paths of the project folder's root entries that are files, in the project tree's order.
    std::vector<std::string> (*rootFiles)() = nullptr;
    bool (*loadScene)(const char* path) = nullptr;
    void (*startPlayMode)() = nullptr;
    void (*stopPlayMode)() = nullptr;
    // Reads back the next rendered frame into ShakedownHarness::OnCapture; false when it cannot.
    bool (*captureNextFrame)() = nullptr;
    uint64_t (*clockNanoseconds)() = nullptr;
    // The running game's own time in seconds (the sum of its capped frame steps); null: the wall clock only.
    double (*gameSeconds)() = nullptr;
    // Ends the process; by default the standard exit.
    void (*exitProcess)(int code) = nullptr;
    // The interface's display size and frame-buffer scale, for the capture's log line.
    void (*displayMetrics)(float& width, float& height, float& scaleX, float& scaleY) = nullptr;
    // The current instance's recorded profile frames and one frame's samples.
    int32_t (*profilerFrameCount)() = nullptr;
    void (*profilerFrameSamples)(int32_t frame, const ProfileSample*& samples, int32_t& count) = nullptr;
};

class ShakedownHarness
{
public:
    static constexpr int32_t kCaptureWidth = 1280;
    static constexpr int32_t kCaptureHeight = 720;
    static constexpr uint64_t kSettleMilliseconds = 10000;
    // A game whose time stands still (or crawls on a very busy machine) is captured after this much wall time.
    static constexpr uint64_t kSettleLimitMilliseconds = 180000;
    static constexpr int32_t kCaptureFrameLimit = 600;

    static ShakedownHarness& Get();
    ~ShakedownHarness();

    void SetHost(const ShakedownHost& host) { mHost = host; }
    const ShakedownHost& GetHost() const { return mHost; }
    // Opens the log in the output folder and lists the root's ".sne" files; fails when there are none.
    void Start();
    void Step();
    void OnCapture(const uint8_t* pixels, int32_t width, int32_t height, int32_t channels);
    void SetState(ShakedownState state);
    // Logs the failure, moves to DONE and ends the process with 1.
    void Fail(const char* message);
    void WriteReport();
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    ShakedownState GetState() const { return mState; }
    int32_t GetExitCode() const { return mExitCode; }
    int32_t GetSceneIndex() const { return mSceneIndex; }
    const std::vector<std::string>& GetScenePaths() const { return mScenePaths; }
    // Back to the state at process start (the log closed).
    void Reset();

private:
    uint64_t Now() const;
    // The game's time; with no game clock, the wall clock's.
    double GameSeconds() const;
    void Exit(int code);

    ShakedownHost mHost;
    std::vector<std::string> mScenePaths;
    FILE* mLog = nullptr;
    int32_t mSceneIndex = 0;
    ShakedownState mState = ShakedownState::Idle;
    int32_t mFramesInState = 0;
    uint64_t mStateStart = 0;
    // The game's time when the scene began to settle.
    double mGameStart = 0.0;
    uint64_t mLastFrame = 0;
    uint64_t mLongestFrame = 0;
    uint64_t mShortestInterval = 0;
    uint64_t mIntervalSum = 0;
    int32_t mIntervalCount = 0;
    int32_t mHistogram[6] = {};
    bool mCaptured = false;
    int32_t mExitCode = 0;
};
