// The player's client. Sections:
//   [SECTION] Pure rules (window fit, package search)
//   [SECTION] Start-up
//   [SECTION] Main loop
//   [SECTION] Window notifications
//   [SECTION] Shutdown
#include "player_macos/PlayerClient_MacOS.h"

#include "client/host/AssetWait.h"
#include "client/host/FileSystem_Base.h"
#include "client/host/InputSystem_Base.h"
#include "client/host/SceneReport.h"
#include "engine/app/AppRoot.h"
#include "engine/app/FileProblems.h"
#include "engine/app/GenericStorage.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/network/CurlInitialization.h"
#include "engine/scene/PhysicsManager.h"
#include "engine/setup/HostInterface.h"
#include "platform/HostEvents.h"
#include "platform/HostServices.h"
#include "player_macos/PlayerRenderer.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace
{
constexpr int kStartWidth = 1280;
constexpr int kStartHeight = 720;

const char* TrueFalse(bool value)
{
    return value ? "true" : "false";
}

const char* ProcessName()
{
    return program_invocation_short_name != nullptr ? program_invocation_short_name : "tavrel-player";
}
} // namespace

// [SECTION] Pure rules

PlayerClient_MacOS::WindowFit PlayerClient_MacOS::FitWindowToStage(int stageWidth, int stageHeight, float backingScale,
                                                                   int visibleWidth, int visibleHeight,
                                                                   float descriptionScale)
{
    int w = stageWidth;
    int h = stageHeight;
    const float b = backingScale;
    const int px = static_cast<int>(b * static_cast<float>(w));
    const int py = static_cast<int>(b * static_cast<float>(h));
    const int sx = static_cast<int>(b * static_cast<float>(visibleWidth));
    const int sy = static_cast<int>(b * static_cast<float>(visibleHeight));
    if ((sx < px || sy < py) && px > 0 && py > 0)
    {
        const float rx = static_cast<float>(sx) / static_cast<float>(px);
        const float ry = static_cast<float>(sy) / static_cast<float>(py);
        float f = 0.0f;
        if (rx * static_cast<float>(py) > static_cast<float>(sy))
        {
            f = ry;
        }
        else if (ry * static_cast<float>(px) > static_cast<float>(sx))
        {
            f = rx;
        }
        else
        {
            f = sx > sy ? ry : rx;
        }
        w = static_cast<int>(f * static_cast<float>(w));
        h = static_cast<int>(f * static_cast<float>(h));
    }
    WindowFit fit;
    fit.contentWidth = w;
    fit.contentHeight = h;
    fit.pixelWidth = static_cast<int>(static_cast<float>(w) * descriptionScale);
    fit.pixelHeight = static_cast<int>(static_cast<float>(h) * descriptionScale);
    return fit;
}

std::string PlayerClient_MacOS::FindPackage(FileSystem_Base& fileSystem, const std::string& programFolder, bool& found)
{
    const std::string inside = fileSystem.GetSearchDirectory() + "data.tvk";
    if (fileSystem.FileExists(inside.c_str()))
    {
        found = true;
        return inside;
    }
    std::string container = programFolder;
    const size_t slash = container.find_last_of('/');
    container = slash == std::string::npos ? std::string(".") : container.substr(0, slash);
    const std::string beside = container + "/data.tvk";
    found = fileSystem.FileExists(beside.c_str());
    return beside;
}

// [SECTION] Start-up

PlayerClient_MacOS::PlayerClient_MacOS() : mRenderer(std::make_unique<PlayerRenderer>()) {}

PlayerClient_MacOS::~PlayerClient_MacOS() = default;

bool PlayerClient_MacOS::LoadTVK(const char* packagePath, const char* projectPath)
{
    const bool packageSet = SetPlayerPackage(packagePath);
    Log_Debug("Package set: %s", TrueFalse(packageSet));
    if (!packageSet)
    {
        Log_Error("%s %s is not a package the player can read", "Initialize", packagePath);
        return false;
    }
    const bool projectLoaded = LoadProject(projectPath);
    Log_Debug("Project loaded: %s", TrueFalse(projectLoaded));
    if (!projectLoaded)
    {
        Log_Error("%s The package %s has no usable project \"%s\"", "Initialize", packagePath, projectPath);
        return false;
    }
    const ProjectInfo info = GetProjectInfo();
    const bool sceneLoaded = info.startScenePath != nullptr && LoadScene(info.startScenePath);
    Log_Debug("Scene loaded: %s", TrueFalse(sceneLoaded));
    if (!sceneLoaded)
    {
        Log_Error("%s The start scene \"%s\" of %s could not be loaded", "Initialize",
                  info.startScenePath != nullptr ? info.startScenePath : "", packagePath);
    }
    return sceneLoaded;
}

bool PlayerClient_MacOS::LoadProjectWithPath(const char* folder)
{
    if (folder == nullptr || folder[0] == '\0' || gFileSystem == nullptr)
    {
        return false;
    }
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
    {
        path.pop_back();
    }
    const std::string projectFile = path + "/" + gFileSystem->GetFileName(path.c_str()) + ".tvp";
    bool loaded = false;
    if (gFileSystem->FileExists(projectFile.c_str()))
    {
        loaded = LoadProject(projectFile.c_str());
        if (loaded)
        {
            mProjectFileUrl = path;
        }
    }
    gFileSystem->SetProjectDirectory(path.c_str());
    return loaded;
}

void PlayerClient_MacOS::Initialize(ClientDescription& description, ClientInputDescription& inputDescription)
{
    mStartNanoseconds = GetTimeInNanoseconds();
    mFileProblemsAtStart = Tvr::GetFileProblemCount();
    Client::Initialize(description, inputDescription);
    if (!Tvr::HostPlatform::StartHostEvents())
    {
        Log_Error("%s Unable to start the event queue", "Initialize");
    }

    const std::string programFolder = Tvr::HostPlatform::GetExecutableFolder();
    if (gFileSystem != nullptr)
    {
        gFileSystem->Initialize((programFolder + "/").c_str(), "Assets/");
        // The render back end reads its shaders from "shaders/" under the working folder: the player
        // works in its asset folder when the shaders are there. Paths named on the command line keep
        // meaning the files they named.
        const std::string assets = gFileSystem->GetSearchDirectory();
        if (gFileSystem->FileExists((assets + "shaders").c_str()))
        {
            for (std::string* path :
                 {&mOptions.packagePath, &mOptions.screenshotPath, &mOptions.scriptPath, &mOptions.screenshotFolder})
            {
                std::error_code error;
                const std::filesystem::path absolute = std::filesystem::absolute(*path, error);
                *path = path->empty() || error ? *path : absolute.string();
            }
            if (chdir(assets.c_str()) != 0)
            {
                Log_Error("%s Unable to work in %s", "Initialize", assets.c_str());
            }
        }
    }

    SetLoggerCallbacks(Tvr_Callback_Logger, Tvr_Callback_LoggerError);
    PlayerRenderer::InstallEngineCallbacks();
    SetOpenURLCallback(OpenUrlCallback);
    SetSetWindowModeCallback(SetWindowModeCallback);
    SetGetWindowModeCallback(GetWindowModeCallback);
    SetQuitCallback(QuitCallback);

    // The window (or the headless frame buffer) opens at 1280 x 720 points until the project says more.
    bool started = false;
    if (mOptions.headless)
    {
        started = mRenderer->StartHeadless(kStartWidth, kStartHeight);
    }
    else
    {
        started = mRenderer->StartWindowed(ProcessName(), kStartWidth, kStartHeight);
    }
    if (!started)
    {
        Log_Error("%s Unable to open %s", "Initialize", mOptions.headless ? "a headless context" : "a window");
        mExitCode = 1;
        if (!mOptions.headless)
        {
            // Without a window nothing could ever close the player: it ends at once.
            ApplicationShouldTerminate();
            return;
        }
    }
    const uint32_t windowId = mRenderer->GetWindowId();
    const float scale = mOptions.headless ? 1.0f : Tvr::HostPlatform::GetWindowBackingScale(windowId);
    int drawableWidth = 0;
    int drawableHeight = 0;
    mRenderer->GetDrawableSize(drawableWidth, drawableHeight);
    SetWindowGeometry(windowId, scale, drawableHeight);
    mDescription.width = static_cast<int>(scale * static_cast<float>(kStartWidth));
    mDescription.height = static_cast<int>(scale * static_cast<float>(kStartHeight));
    mDescription.scale = scale;
    int displayWidth = kStartWidth;
    int displayHeight = kStartHeight;
    if (!mOptions.headless && Tvr::HostPlatform::GetUsableDisplaySize(windowId, displayWidth, displayHeight))
    {
        mDescription.x = (displayWidth - kStartWidth) / 2;
        mDescription.y = (displayHeight - kStartHeight) / 2;
    }
    SetWindowSize(mDescription.width, mDescription.height);
    Tvr::HostPlatform::RaiseWindow(windowId);
    std::string scriptError;
    if (!mOptions.scriptPath.empty() && !mScript.Load(mOptions.scriptPath, mWindowId, scriptError))
    {
        Log_Error("%s %s", "Initialize", scriptError.c_str());
        mExitCode = 5;
        ApplicationShouldTerminate();
    }
    else if (!mOptions.scriptPath.empty())
    {
        // The script's screenshots need their folder; one that cannot be made shows as unwritten shots.
        std::error_code error;
        std::filesystem::create_directories(mOptions.screenshotFolder, error);
    }

    std::string saveFolder = gFileSystem != nullptr ? gFileSystem->GetApplicationLocalDataDirectory() : std::string();
    Log_Info("Save game path: %s", saveFolder.c_str());
    if (saveFolder.empty())
    {
        // Without a folder of its own the player keeps no save games (they would otherwise land in "/").
        Log_Error("%s No writable data folder: save games are switched off", "Initialize");
    }
    SetSaveGamePath(saveFolder.c_str());
    // A player killed while writing a save leaves its temporary file beside the saves; it would stay for
    // good. Before anything is saved in this run.
    for (const std::string& removed : Tvr::GenericStorage::RemoveAbandonedTemporaries(saveFolder.c_str()))
    {
        Log_Info("Removed the unfinished save %s", removed.c_str());
    }

    bool found = false;
    if (!mOptions.packagePath.empty())
    {
        mPackagePath = mOptions.packagePath;
        found = gFileSystem != nullptr && gFileSystem->FileExists(mPackagePath.c_str());
    }
    else if (gFileSystem != nullptr)
    {
        mPackagePath = FindPackage(*gFileSystem, programFolder, found);
    }
    // The engine's built-in assets travel in the package under their own prefix.
    SetInternalAssetDirectoryPath(Tvr::AssetDatabase::kInternalPrefix);

    std::error_code statError;
    if (found && !std::filesystem::is_regular_file(mPackagePath, statError))
    {
        // A FIFO, a device or a folder: reading it could wait forever or never end.
        Log_Error("%s The package %s is not a regular file", "Initialize", mPackagePath.c_str());
        mExitCode = mExitCode != 0 ? mExitCode : 3;
    }
    else if (found)
    {
        if (mOptions.headless)
        {
            // Measured frame times would feed the physics accumulator a different number of steps on every
            // run: a headless run advances exactly one physics step per frame, so its results repeat.
            SetFixedDelta(Tvr::PhysicsManager::kFixedStep);
        }
        if (!LoadTVK(mPackagePath.c_str(), "project.tvp"))
        {
            Log_Error("%s Unable to Open Package!", "Initialize");
            mExitCode = mExitCode != 0 ? mExitCode : 3;
        }
        SizeWindowToProject();
    }
    else
    {
        Log_Error("%s Unable to find a package at %s", "Initialize", mPackagePath.c_str());
        mExitCode = mExitCode != 0 ? mExitCode : 3;
    }
    mWindowIsKey = true;
    if (mExitCode == 3 && !mOptions.headless)
    {
        // A window without a game would stay black until closed: the player ends with the message instead.
        ApplicationShouldTerminate();
    }
}

void PlayerClient_MacOS::SizeWindowToProject()
{
    int stageWidth = 0;
    int stageHeight = 0;
    GetViewportSize(&stageWidth, &stageHeight);
    if (stageWidth <= 0 || stageHeight <= 0)
    {
        return;
    }
    const uint32_t windowId = mRenderer->GetWindowId();
    WindowFit fit;
    if (mOptions.headless)
    {
        // No screen limits a headless frame buffer: it takes the stage's size.
        fit = FitWindowToStage(stageWidth, stageHeight, 1.0f, stageWidth, stageHeight, 1.0f);
        mRenderer->Resize(fit.pixelWidth, fit.pixelHeight);
        SetWindowGeometry(0, 1.0f, fit.pixelHeight);
        mDescription.width = fit.pixelWidth;
        mDescription.height = fit.pixelHeight;
    }
    else
    {
        Tvr::HostPlatform::SetWindowContentSize(windowId, stageWidth, stageHeight);
        const float backing = Tvr::HostPlatform::GetWindowBackingScale(windowId);
        int visibleWidth = stageWidth;
        int visibleHeight = stageHeight;
        Tvr::HostPlatform::GetUsableDisplaySize(windowId, visibleWidth, visibleHeight);
        fit = FitWindowToStage(stageWidth, stageHeight, backing, visibleWidth, visibleHeight, mDescription.scale);
        Tvr::HostPlatform::SetWindowContentSize(windowId, fit.contentWidth, fit.contentHeight);
    }
    SetWindowSize(fit.pixelWidth, fit.pixelHeight);

    const ProjectInfo info = GetProjectInfo();
    if (info.title != nullptr && info.title[0] != '\0')
    {
        Tvr::HostPlatform::SetWindowTitle(windowId, info.title);
    }
    Tvr::HostPlatform::CenterWindow(windowId);
}

// [SECTION] Main loop

void PlayerClient_MacOS::Update()
{
    mHasTerminated = ApplicationHasTerminated();
    if (mHasTerminated)
    {
        return;
    }
    bool cursorShown = true;
    while (!mHasTerminated)
    {
        if (gInputSystem != nullptr)
        {
            gInputSystem->BeginFrame();
        }
        Tvr::HostPlatform::HostEvent event;
        while (!ApplicationHasTerminated() && Tvr::HostPlatform::PollHostEvent(event))
        {
            if (event.type == Tvr::HostPlatform::HostEventType::MouseMove && event.windowId == mWindowId)
            {
                const bool hide =
                    !GetMouseVisibilityInStage() && Tvr::HostPlatform::IsPointInsideWindow(mWindowId, event.x, event.y);
                if (hide == cursorShown)
                {
                    Tvr::HostPlatform::ShowSystemCursor(!hide);
                    cursorShown = !hide;
                }
            }
            HandleEvent(event, false);
        }
        PlayScript();
        if (ApplicationHasTerminated())
        {
            break;
        }
        ReadJoystickState();
        mRenderer->BeginFrame();
        if (gInputSystem != nullptr)
        {
            gInputSystem->Update();
        }
        if (mWindowIsKey)
        {
            // Every frame, as fast frames would otherwise outrun a large font or a dialog script: each sees the
            // same assets in every run. The first frame only when start-up is not timed to it (it then shows
            // as soon as it can).
            if (mOptions.headless && (mOptions.frames >= 0 || !mOptions.scriptPath.empty()) &&
                (mFramesRun > 0 || !mOptions.reportStartup))
            {
                WaitForAssetLoads(mAssetWaitNanoseconds);
            }
            RunFrame();
            mRenderer->EndFrame();
            ++mFramesRun;
            if (mFramesRun == 1 && mOptions.reportStartup)
            {
                const double seconds = static_cast<double>(GetTimeInNanoseconds() - mStartNanoseconds) * 1e-9;
                std::printf("startup to first frame: %.4f s\n", seconds);
                std::fflush(stdout);
            }
        }
        else
        {
            // No engine frame while another window has the focus: time, sound and networking stand still.
            Tvr::HostPlatform::SleepMilliseconds(100);
        }
        TakeScreenshots();
        if (IsRunDone())
        {
            ApplicationShouldTerminate();
        }
        mHasTerminated = ApplicationHasTerminated();
    }
}

bool PlayerClient_MacOS::IsRunDone()
{
    const bool scripted = !mOptions.scriptPath.empty();
    if (mOptions.frames >= 0 ? mFramesRun < mOptions.frames : !scripted || !mScript.IsFinished())
    {
        return false;
    }
    if (!mFinalScreenshotAsked && !mOptions.screenshotPath.empty())
    {
        mFinalScreenshotAsked = true;
        mScreenshots.push_back(mOptions.screenshotPath);
        TakeScreenshots();
    }
    return mScreenshots.empty();
}

void PlayerClient_MacOS::TakeScreenshots()
{
    if (mScreenshots.empty())
    {
        return;
    }
    // The read-back takes a few frames; one that never comes is given up after this many.
    constexpr int kScreenshotFrames = 10;
    if (mScreenshotDeadline < 0)
    {
        mScreenshotDeadline = mRenderer->RequestScreenshot() ? mFramesRun + kScreenshotFrames : mFramesRun;
        return;
    }
    if (!mRenderer->IsScreenshotReady() && mFramesRun < mScreenshotDeadline)
    {
        return;
    }
    const std::string path = mScreenshots.front();
    mScreenshots.pop_front();
    mScreenshotDeadline = -1;
    if (!mRenderer->WriteScreenshot(path))
    {
        Log_Error("%s Unable to write the screenshot %s", "Update", path.c_str());
        mExitCode = mExitCode != 0 ? mExitCode : 4;
    }
    else
    {
        Log_Info("Screenshot written: %s", path.c_str());
    }
    TakeScreenshots();
}

// [SECTION] Scripted runs

void PlayerClient_MacOS::PlayScript()
{
    if (mScript.IsEmpty() || mScript.IsFinished())
    {
        return;
    }
    using Tvr::HostPlatform::HostEventType;
    PlayerScript::Player player;
    player.input = [this](const Tvr::HostPlatform::HostEvent& scripted)
    {
        Tvr::HostPlatform::HostEvent event = scripted;
        if (event.type == HostEventType::MouseDown || event.type == HostEventType::MouseUp ||
            event.type == HostEventType::MouseMove)
        {
            int width = 0;
            int height = 0;
            mRenderer->GetDrawableSize(width, height);
            const float scale = mBackingScale > 0.0f ? mBackingScale : 1.0f;
            event.x *= static_cast<float>(width) / scale;
            event.y *= static_cast<float>(height) / scale;
        }
        HandleEvent(event, false);
    };
    player.screenshot = [this](const std::string& name)
    { mScreenshots.push_back((std::filesystem::path(mOptions.screenshotFolder) / name).string()); };
    player.scenePath = []() { return CurrentScenePath(); };
    player.readVariable = [](const std::string& scope, const std::string& name, double& value)
    { return ReadVariable(scope == "project", name, value); };
    mScript.Play(mFramesRun, player);
}

// [SECTION] Window notifications

void PlayerClient_MacOS::WindowDidResize()
{
    int width = 0;
    int height = 0;
    mRenderer->GetDrawableSize(width, height);
    if (width <= 0 || height <= 0)
    {
        return;
    }
    mDescription.width = width;
    mDescription.height = height;
    SetWindowGeometry(mWindowId, Tvr::HostPlatform::GetWindowBackingScale(mWindowId), height);
    SetWindowSize(width, height);
    mRenderer->Resize(width, height);
}

void PlayerClient_MacOS::WindowDidBecomeKey()
{
    mWindowIsKey = true;
    ResumeSound();
}

void PlayerClient_MacOS::WindowDidResignKey()
{
    mWindowIsKey = false;
    PauseSound();
}

// [SECTION] Shutdown

void PlayerClient_MacOS::Shutdown()
{
    if (mShutdownCount > 0)
    {
        return;
    }
    ++mShutdownCount;
    if (!mScript.IsEmpty())
    {
        // However the run ended: a run counted by frames may stop the script; anything else (the game's
        // Quit, the window closed) left steps unplayed.
        if (mOptions.frames < 0)
        {
            mScript.EndedEarly();
        }
        if (mScript.GetFailures() > 0)
        {
            mExitCode = mExitCode != 0 ? mExitCode : 6;
        }
    }
    const bool checked = mOptions.headless || !mOptions.scriptPath.empty();
    if (checked && mFramesRun > 0)
    {
        // A file the last frames asked for counts whether or not its load outran the run.
        SettleAssetLoads(mAssetWaitNanoseconds);
    }
    const uint64_t fileProblems = Tvr::GetFileProblemCount() - mFileProblemsAtStart;
    if (fileProblems > 0 && checked)
    {
        // The game went on without them; a run that checks the game must not pass all the same.
        Log_Error("%s %llu of the game's files could not be used (each is named above)", "Shutdown",
                  static_cast<unsigned long long>(fileProblems));
        mExitCode = mExitCode != 0 ? mExitCode : 7;
    }
    if (mOptions.report)
    {
        // Before the engine goes: the report reads the scene as the last frame left it.
        std::fputs(DescribeCurrentScene().c_str(), stdout);
        std::fflush(stdout);
    }
    mRenderer->Shutdown();
    if (gFileSystem != nullptr)
    {
        gFileSystem->Shutdown();
    }
    DisposeEngine();
    Tvr::CurlInitialization::Shutdown();
    SetLoggerCallbacks(nullptr, nullptr);
    Tvr::HostPlatform::StopHostEvents();
}
