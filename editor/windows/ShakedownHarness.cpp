#include "editor/windows/ShakedownHarness.h"

#include "engine/core/DebugManager.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <map>

namespace
{
bool sShakedownMode = false;
std::string sProjectFolder;
std::string sOutputFolder;

constexpr const char* kTestOption = "--shakedown-test";
constexpr const char* kOutOption = "--shakedown-out";

uint64_t SteadyNanoseconds()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// The file's name without folders, cut before its last point.
std::string PictureName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (const size_t dot = name.find_last_of('.'); dot != std::string::npos)
    {
        name.erase(dot);
    }
    return name;
}

double Milliseconds(uint64_t nanoseconds)
{
    return static_cast<double>(nanoseconds / 1000) / 1000.0;
}
} // namespace

bool ParseShakedownArguments(int argc, const char* const* argv)
{
    sShakedownMode = false;
    sProjectFolder.clear();
    sOutputFolder.clear();
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], kTestOption) == 0 && i + 1 < argc)
        {
            sProjectFolder = argv[++i];
            sShakedownMode = true;
        }
        else if (std::strcmp(argv[i], kOutOption) == 0 && i + 1 < argc)
        {
            sOutputFolder = argv[++i];
        }
    }
    if (sShakedownMode && sOutputFolder.empty())
    {
        sShakedownMode = false;
    }
    return sShakedownMode;
}

bool IsShakedownMode()
{
    return sShakedownMode;
}

const std::string& GetShakedownProjectFolder()
{
    return sProjectFolder;
}

const std::string& GetShakedownOutputFolder()
{
    return sOutputFolder;
}

bool IsShakedownArgument(const char* argument)
{
    return argument != nullptr && (std::strcmp(argument, kTestOption) == 0 || std::strcmp(argument, kOutOption) == 0);
}

const char* ShakedownStateName(int32_t state)
{
    static const char* const kNames[] = {"IDLE",      "LOAD_SCENE",       "AWAIT_FIRST_FRAME", "SETTLING",
                                         "CAPTURING", "AWAITING_CAPTURE", "EXIT_PLAY_MODE",    "DONE"};
    return state >= 0 && state < 8 ? kNames[state] : "UNKNOWN";
}

ShakedownHarness& ShakedownHarness::Get()
{
    static ShakedownHarness harness;
    return harness;
}

ShakedownHarness::~ShakedownHarness()
{
    if (mLog != nullptr)
    {
        std::fclose(mLog);
    }
}

void ShakedownHarness::Reset()
{
    if (mLog != nullptr)
    {
        std::fclose(mLog);
        mLog = nullptr;
    }
    mScenePaths.clear();
    mSceneIndex = 0;
    mState = ShakedownState::Idle;
    mFramesInState = 0;
    mStateStart = 0;
    mLastFrame = 0;
    mLongestFrame = 0;
    mShortestInterval = 0;
    mIntervalSum = 0;
    mIntervalCount = 0;
    std::fill(std::begin(mHistogram), std::end(mHistogram), 0);
    mCaptured = false;
    mExitCode = 0;
}

uint64_t ShakedownHarness::Now() const
{
    return mHost.clockNanoseconds != nullptr ? mHost.clockNanoseconds() : SteadyNanoseconds();
}

double ShakedownHarness::GameSeconds() const
{
    return mHost.gameSeconds != nullptr ? mHost.gameSeconds() : double(Now()) / 1e9;
}

void ShakedownHarness::Exit(int code)
{
    if (mLog != nullptr)
    {
        std::fflush(mLog);
    }
    if (mHost.exitProcess != nullptr)
    {
        mHost.exitProcess(code);
        return;
    }
    // The capture ends in the middle of a frame: the static window client's destructor would tear the
    // renderer down under a frame still being drawn (a double free in a Release build). Every picture is
    // written and closed by now, so the streams are flushed and the process ends without its destructors.
    std::fflush(nullptr);
    std::_Exit(code);
}

void ShakedownHarness::Log(const char* format, ...)
{
    if (mLog == nullptr)
    {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(mLog, format, arguments);
    va_end(arguments);
    std::fputc('\n', mLog);
    std::fflush(mLog);
}

void ShakedownHarness::SetState(ShakedownState state)
{
    const uint64_t now = Now();
    if (mState != ShakedownState::Idle)
    {
        Log("[Shakedown] %-18s -> %-18s : %4d frames, %8.1f ms wall, longest frame %6.1f ms",
            ShakedownStateName(static_cast<int32_t>(mState)), ShakedownStateName(static_cast<int32_t>(state)),
            mFramesInState, Milliseconds(now - mStateStart), Milliseconds(mLongestFrame));
    }
    mState = state;
    mFramesInState = 0;
    mLastFrame = 0;
    mLongestFrame = 0;
    mStateStart = now;
}

void ShakedownHarness::Fail(const char* message)
{
    Log("[Shakedown] FAIL at scene %d: %s", mSceneIndex, message);
    mExitCode = 1;
    SetState(ShakedownState::Done);
    Exit(1);
}

void ShakedownHarness::Start()
{
    if (mLog != nullptr)
    {
        std::fclose(mLog);
    }
    // An output folder that does not exist leaves the log unopened; the first picture then fails.
    mLog = std::fopen((sOutputFolder + "/shakedown.log").c_str(), "w");
    mScenePaths.clear();
    if (mHost.rootFiles != nullptr)
    {
        for (const std::string& path : mHost.rootFiles())
        {
            const size_t dot = path.find_last_of('.');
            const size_t slash = path.find_last_of("/\\");
            if (dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
                path.compare(dot + 1, std::string::npos, "sne") == 0)
            {
                mScenePaths.push_back(path);
            }
        }
    }
    if (mScenePaths.empty())
    {
        Fail("No scene files (*.sne) found in project root");
        return;
    }
    mSceneIndex = 0;
    Log("[Shakedown] %d scenes to capture; output: %s", static_cast<int>(mScenePaths.size()), sOutputFolder.c_str());
    SetState(ShakedownState::LoadScene);
}

void ShakedownHarness::Step()
{
    if (mState == ShakedownState::Idle || mState == ShakedownState::Done)
    {
        return;
    }
    const uint64_t now = Now();
    uint64_t interval = 0;
    if (mLastFrame != 0)
    {
        interval = now - mLastFrame;
        mLongestFrame = std::max(mLongestFrame, interval);
    }
    ++mFramesInState;
    mLastFrame = now;

    switch (mState)
    {
    case ShakedownState::LoadScene:
    {
        const std::string& path = mScenePaths[static_cast<size_t>(mSceneIndex)];
        Log("[Shakedown] Loading scene %d/%d: %s", mSceneIndex + 1, static_cast<int>(mScenePaths.size()), path.c_str());
        if (mHost.loadScene == nullptr || !mHost.loadScene(path.c_str()))
        {
            Fail("LoadScene returned false");
            return;
        }
        // Later scenes load into the running player.
        if (mSceneIndex == 0 && mHost.startPlayMode != nullptr)
        {
            mHost.startPlayMode();
        }
        SetState(ShakedownState::AwaitFirstFrame);
        break;
    }
    case ShakedownState::AwaitFirstFrame:
        mShortestInterval = 0;
        mIntervalSum = 0;
        mIntervalCount = 0;
        std::fill(std::begin(mHistogram), std::end(mHistogram), 0);
        mGameStart = GameSeconds();
        SetState(ShakedownState::Settling);
        break;
    case ShakedownState::Settling:
        if (interval != 0)
        {
            mIntervalSum += interval;
            ++mIntervalCount;
            mShortestInterval = mShortestInterval == 0 ? interval : std::min(mShortestInterval, interval);
            const uint64_t ms = interval / 1000000;
            const int bucket = ms < 12 ? 0 : ms < 20 ? 1 : ms < 28 ? 2 : ms < 40 ? 3 : ms < 60 ? 4 : 5;
            ++mHistogram[bucket];
        }
        // Ten seconds of the game's own time too: under load each frame's step is capped, and a fade or a
        // walk that the picture should show finished would still be under way after ten wall seconds.
        if (((now - mStateStart) / 1000000 >= kSettleMilliseconds &&
             GameSeconds() - mGameStart >= double(kSettleMilliseconds) / 1000.0) ||
            (now - mStateStart) / 1000000 >= kSettleLimitMilliseconds)
        {
            WriteReport();
            SetState(ShakedownState::Capturing);
        }
        break;
    case ShakedownState::Capturing:
        mCaptured = false;
        if (mHost.captureNextFrame != nullptr)
        {
            mHost.captureNextFrame();
        }
        SetState(ShakedownState::AwaitingCapture);
        break;
    case ShakedownState::AwaitingCapture:
        if (mCaptured)
        {
            ++mSceneIndex;
            SetState(mSceneIndex < static_cast<int32_t>(mScenePaths.size()) ? ShakedownState::LoadScene
                                                                            : ShakedownState::ExitPlayMode);
        }
        else if (mFramesInState > kCaptureFrameLimit)
        {
            Fail("Screenshot readback timed out");
        }
        break;
    case ShakedownState::ExitPlayMode:
        if (mHost.stopPlayMode != nullptr)
        {
            mHost.stopPlayMode();
        }
        Log("[Shakedown] Complete: %d scenes captured", static_cast<int>(mScenePaths.size()));
        SetState(ShakedownState::Done);
        Exit(mExitCode);
        break;
    default:
        break;
    }
}

void ShakedownHarness::OnCapture(const uint8_t* pixels, int32_t width, int32_t height, int32_t channels)
{
    // A read-back that arrives while no picture is wanted (or after a failure) is dropped.
    if ((mState != ShakedownState::Capturing && mState != ShakedownState::AwaitingCapture) ||
        mSceneIndex >= static_cast<int32_t>(mScenePaths.size()))
    {
        return;
    }
    const std::string name = PictureName(mScenePaths[static_cast<size_t>(mSceneIndex)]);
    Log("[Shakedown] Capture %s: %d x %d (%d channels)", name.c_str(), width, height, channels);
    float displayWidth = 0.0f;
    float displayHeight = 0.0f;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    if (mHost.displayMetrics != nullptr)
    {
        mHost.displayMetrics(displayWidth, displayHeight, scaleX, scaleY);
    }
    Log("[Shakedown]   imgui DisplaySize=%.1fx%.1f  DisplayFramebufferScale=%.3f,%.3f", displayWidth, displayHeight,
        scaleX, scaleY);
    if (width != kCaptureWidth || height != kCaptureHeight)
    {
        char message[256];
        std::snprintf(message, sizeof(message),
                      "Capture dimensions %d x %d != expected %d x %d -- window was resized by the OS mid-run", width,
                      height, kCaptureWidth, kCaptureHeight);
        Fail(message);
        return;
    }
    const std::string path = sOutputFolder + "/" + name + ".png";
    if (pixels == nullptr || channels < 1 || channels > 4 ||
        stbi_write_png(path.c_str(), width, height, channels, pixels, channels * kCaptureWidth) == 0)
    {
        Fail("stbi_write_png failed (does the output directory exist?)");
        return;
    }
    mCaptured = true;
}

void ShakedownHarness::WriteReport()
{
    if (mIntervalCount > 0)
    {
        const double average = static_cast<double>(mIntervalSum) / 1000000.0 / mIntervalCount;
        const double fps = average > 0.0 ? 1000.0 / average : 0.0;
        Log("[Shakedown]   frame time: %d frames; avg %.2f ms (%.1f fps); shortest %.2f ms; longest %.2f ms",
            mIntervalCount, average, fps, static_cast<double>(mShortestInterval) / 1000000.0,
            static_cast<double>(mLongestFrame) / 1000000.0);
        Log("[Shakedown]   frame time histogram: <12ms=%d  12-20=%d  20-28=%d  28-40=%d  40-60=%d  >60=%d",
            mHistogram[0], mHistogram[1], mHistogram[2], mHistogram[3], mHistogram[4], mHistogram[5]);
    }
    const int32_t frames = mHost.profilerFrameCount != nullptr ? mHost.profilerFrameCount() : 0;
    if (frames <= 0 || mHost.profilerFrameSamples == nullptr)
    {
        Log("[Shakedown]   profile: no samples recorded (scene not driving debug samples)");
        return;
    }
    struct Cost
    {
        uint64_t total = 0;
        int32_t calls = 0;
    };
    // By identity: the processors name their samples with static texts.
    std::map<const char*, Cost> costs;
    int32_t framesWithSamples = 0;
    for (int32_t frame = 0; frame < frames; ++frame)
    {
        const ProfileSample* samples = nullptr;
        int32_t count = 0;
        mHost.profilerFrameSamples(frame, samples, count);
        if (samples == nullptr || count <= 0)
        {
            continue;
        }
        ++framesWithSamples;
        for (int32_t i = 0; i < count; ++i)
        {
            Cost& cost = costs[samples[i].mName];
            cost.total += samples[i].mEnd >= samples[i].mStart ? samples[i].mEnd - samples[i].mStart : 0;
            ++cost.calls;
        }
    }
    Log("[Shakedown]   profile: %d frames of scene samples; top processors by total cost:", framesWithSamples);
    std::vector<std::pair<const char*, Cost>> sorted(costs.begin(), costs.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return a.second.total > b.second.total; });
    for (size_t i = 0; i < sorted.size() && i < 10; ++i)
    {
        const double total = static_cast<double>(sorted[i].second.total) / 1000000.0;
        const int32_t calls = sorted[i].second.calls;
        Log("[Shakedown]     %-40s  total=%7.2f ms  calls=%5d  avg=%.3f ms",
            sorted[i].first != nullptr ? sorted[i].first : "(unnamed)", total, calls, calls > 0 ? total / calls : 0.0);
    }
}
