// The editor's client. Sections:
//   [SECTION] Start-up
//   [SECTION] Frame
//   [SECTION] Shutdown
//   [SECTION] Window and input
//   [SECTION] Projects, watching and drops
//   [SECTION] Thumbnails
//   [SECTION] Preferences
#include "editor/windows/EditorClient_Windows.h"

#include "editor/windows/ShakedownHarness.h"

#include "client/backend/RenderSystem_Base.h"
#include "client/host/InputSystem_Base.h"
#include "client/render/RenderProgram.h"
#include "client/render/Texture.h"
#include "editor/engine_ext/Editor.h"
#include "editor/engine_ext/EditorFrame.h"
#include "editor/engine_ext/EditorScene.h"
#include "editor/windows/EditorRenderer.h"
#include "editor/windows/FileSystem_Windows.h"
#include "editor/windows/ImGuiPlatform.h"
#include "editor/windows/ImGui_BgFX.h"
#include "editor/windows/ProjectFolder.h"
#include "editor/windows/StageViewHost.h"
#include "engine/app/AppRoot.h"
#include "engine/app/FileProblems.h"
#include "engine/app/GenericStorage.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ImageDecoders.h"
#include "engine/core/Archive.h"
#include "engine/core/JobManager.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/TimeManager.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SnippetAsset.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/setup/HostInterface.h"
#include "gpu/Gpu.h"
#include "platform/HostEvents.h"
#include "platform/HostServices.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

namespace
{
constexpr int kTextureTypeThumbnail = 2;
constexpr int kTextureTypeInterface = 3;
constexpr int32_t kChunkLastProject = Tvr::MakeTypeID("LPRJ");
constexpr int32_t kChunkChecksum = Tvr::MakeTypeID("PSUM");
// A dark grey: the editor's frame while no interface is drawn over it.
constexpr uint32_t kBackgroundColor = 0x202124ff;

EditorClient_Windows* sInstance = nullptr;
// The client that tells the author about damaged files and asks before one is written over.
EditorClient_Windows* sDamagedFilesClient = nullptr;
EditorClient_Windows::KeyQuery sAltKeyQuery = &Tvr::HostPlatform::IsAltKeyHeld;

FileSystem_Windows* Files()
{
    return dynamic_cast<FileSystem_Windows*>(gFileSystem);
}

bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::string Absolute(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

std::string WithoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
    {
        path.pop_back();
    }
    return path;
}

// A SIGABRT anywhere leaves a record in the crash folder, then ends the process as an abort does. Only
// async-signal-safe calls.
char sCrashRecordPath[4096] = {};

void OnAbort(int)
{
    if (sCrashRecordPath[0] != '\0')
    {
        const int file = open(sCrashRecordPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (file >= 0)
        {
            static const char kText[] = "SIGABRT\n";
            [[maybe_unused]] const ssize_t written = write(file, kText, sizeof(kText) - 1);
            close(file);
        }
    }
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
}

long PeakResidentKilobytes()
{
    rusage usage{};
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : 0;
}

// True when the project file holds exactly what the editor's asset of that path holds in memory: the
// editor's own save (a snippet's instances were rebuilt when it was made; a text database's edits typed
// since the report are newer than the file, and a reload finishing after them would drop them).
bool FileMatchesMemory(const Tvr::Handle<Tvr::Asset>& asset, Tvr::AssetDatabase& assets,
                       const std::string& relativePath)
{
    if (!asset.Valid() || !asset->Loaded())
    {
        return false;
    }
    uint8_t* data = nullptr;
    size_t size = 0;
    const bool kept = asset->GetRawData(&data, size, false);
    const std::string memory(reinterpret_cast<const char*>(data), data != nullptr ? size : 0);
    if (!kept)
    {
        delete[] data;
    }
    std::ifstream file(assets.ConvertToAbsolutePath(relativePath.c_str()), std::ios::binary);
    if (!file.is_open() || memory.empty())
    {
        return false;
    }
    // Read no further than the size in memory and one byte more: a longer file differs.
    std::string bytes(memory.size() + 1, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(file.gcount()));
    return bytes == memory;
}
} // namespace

EditorClient_Windows::EditorClient_Windows()
    : mThumbnails(std::make_unique<ThumbnailQueue>()), mStageViews(std::make_unique<StageViewHost>())
{
    // From the first project opened on, before Initialize: the project file is the first file read.
    sDamagedFilesClient = this;
    Tvr::SetDamagedFileHandlers(&OnDamagedFileRead, &AskToWriteOverDamagedFile);
}

// Releases only: Shutdown is the program's to call while the file system and the engine still exist.
EditorClient_Windows::~EditorClient_Windows()
{
    if (sInstance == this)
    {
        sInstance = nullptr;
    }
    if (sDamagedFilesClient == this)
    {
        sDamagedFilesClient = nullptr;
        Tvr::SetDamagedFileHandlers(nullptr, nullptr);
    }
    ForgetSnapshotCapture();
}

void EditorClient_Windows::SetAltKeyQuery(KeyQuery query)
{
    sAltKeyQuery = query != nullptr ? query : &Tvr::HostPlatform::IsAltKeyHeld;
}

// [SECTION] Start-up

std::string EditorClient_Windows::FindAssetFolder()
{
    // The editor's own assets: "Assets" beside the working folder, then inside it, then beside the program.
    if (IsFolder("../Assets"))
    {
        return "../Assets";
    }
    if (IsFolder("Assets"))
    {
        return "Assets";
    }
    return Tvr::HostPlatform::GetExecutableFolder() + "/Assets";
}

void EditorClient_Windows::Initialize(ClientDescription& description, ClientInputDescription& inputDescription)
{
    mStartNanoseconds = GetTimeInNanoseconds();
    sInstance = this;
    mFirstFrame = true;
    Client::Initialize(description, inputDescription);
    if (!mOptions.projectFolder.empty())
    {
        mOptions.projectFolder = Absolute(mOptions.projectFolder);
    }
    if (!Tvr::HostPlatform::StartHostEvents())
    {
        Log_Error("%s Unable to start the event queue", "EditorClient_Windows::Initialize");
    }

    Log_Debug("Start-up: file system");
    FileSystem_Windows* files = Files();
    char working[4096] = {};
    const std::string current = getcwd(working, sizeof(working)) != nullptr ? working : ".";
    if (files != nullptr)
    {
        const std::string assets = mDescription.assetFolder != nullptr ? mDescription.assetFolder : "Assets";
        // An absolute asset folder stands alone; a relative one is under the working folder.
        if (!assets.empty() && assets[0] == '/')
        {
            files->Initialize("", assets.c_str());
        }
        else
        {
            files->Initialize(current.c_str(), assets.c_str());
        }
        mLocalDataFolder = files->GetApplicationLocalDataDirectory();
        Log_Debug("Search directory: %s", files->GetSearchDirectory().c_str());
        Log_Debug("Local data folder: %s", mLocalDataFolder.c_str());
    }

    Log_Debug("Start-up: crash reports");
    // The crash-report service has no client on this system: its stand-in keeps its records in the
    // hidden ".sentry" folder of the local data folder and records aborts there.
    {
        const std::string database = mLocalDataFolder + ".sentry";
        std::error_code error;
        std::filesystem::create_directories(database, error);
        if (error)
        {
            Log_Error("Failed to initialize Sentry crash reporting\n");
        }
        else
        {
            std::snprintf(sCrashRecordPath, sizeof(sCrashRecordPath), "%s/aborts.txt", database.c_str());
        }
    }
    std::signal(SIGABRT, OnAbort);

    Log_Debug("Start-up: engine callbacks");
    SetLoggerCallbacks(Tvr_Callback_Logger, Tvr_Callback_LoggerError);
    RenderSystem_Base::InstallEngineCallbacks();
    SetOpenURLCallback(OpenURLWithShell);
    SetQuitCallback([] { Tvr::HostPlatform::PushQuitRequest(); });
    // A game's window-mode requests have no effect in the editor.
    SetSetWindowModeCallback(nullptr);
    SetGetWindowModeCallback(nullptr);

    Log_Debug("Start-up: engine instance");
    GetViewportSize(&mDescription.width, &mDescription.height);
    // The capture mode's pictures are always 1280 x 720, whatever the stage size.
    if (IsShakedownMode() || mDescription.width <= 0 || mDescription.height <= 0)
    {
        mDescription.width = 1280;
        mDescription.height = 720;
    }

    Log_Debug("Start-up: window");
    mRenderer = std::make_unique<EditorRenderer>();
    RenderProgram::sShaderSearchDirectory = "shaders/glsl/";
    // The render back end reads its programs from "shaders/" under the working folder: the editor works
    // in its asset folder when the shaders are there (paths from the command line are absolute by now).
    if (files != nullptr && IsFolder(files->GetSearchDirectory() + "shaders"))
    {
        if (chdir(files->GetSearchDirectory().c_str()) != 0)
        {
            Log_Error("Unable to work in %s", files->GetSearchDirectory().c_str());
        }
    }
    bool started = false;
    if (mOptions.headless)
    {
        started = mRenderer->StartHeadless(mDescription.width, mDescription.height);
    }
    else
    {
        const char* title = mDescription.title != nullptr ? mDescription.title : "Tavrel";
        Log_Debug("Start-up: renderer");
        started = mRenderer->StartWindowed(title, mDescription.width, mDescription.height);
        mWindowId = mRenderer->GetWindowId();
        if (mWindowId == 0)
        {
            Log_Error("%s Window Creation Failed!", "ClientCommon_Windows::CreateClientWindow");
        }
        else
        {
            mWindowTitle = title;
            // A window test's tool marks its input and waits for the answer rather than for frames.
            Tvr::HostPlatform::ListenForInputMarks();
            int drawableWidth = 0;
            int drawableHeight = 0;
            mRenderer->GetDrawableSize(drawableWidth, drawableHeight);
            mDescription.scale = mDescription.width > 0
                                     ? static_cast<float>(drawableWidth) / static_cast<float>(mDescription.width)
                                     : 1.0f;
            mDescription.width = drawableWidth;
            mDescription.height = drawableHeight;
        }
    }
    if (!started)
    {
        mExitCode = 1;
    }
    SetWindowSize(mDescription.width, mDescription.height);

    if (started)
    {
        Log_Debug("Start-up: interface renderer");
        ImGui_BgFX::create(mDescription.scale);
        bool fallbackAccepted = false;
        for (const std::string& path : ImGui_BgFX::DefaultFallbackFontPaths())
        {
            if (ImGui_BgFX::AddFallbackFont(path.c_str(), ImGui_BgFX::GetFallbackFontScale()))
            {
                fallbackAccepted = true;
                break;
            }
        }
        if (!fallbackAccepted)
        {
            Log_Warning("No East Asian fallback font: Japanese text shows no glyphs");
        }
        ImGui_BgFX::AddMergedFonts();
        ImGuiPlatform::Init();
        // Light or dark as the desktop prefers, and again whenever it says the preference changed.
        mThemeChoice = mOptions.theme;
        ApplySystemTheme();
        if (mThemeChoice == ThemeChoice::Desktop)
        {
            mDesktopTheme.Watch();
        }
        // The interface's layout file sits in the local data folder.
        ImGui_BgFX::SetSettingsFile((mLocalDataFolder + "layout.ini").c_str());
        if (gInputSystem != nullptr)
        {
            // The engine's mouse goes to the stage pane under it, measured in that stage's picture. What is under
            // it is known from the interface's last frame: a press that comes with a move waits for the frame
            // that drew the pointer at its place, so a press beside the stage never lands on it.
            gInputSystem->SetEngineInput(StageViewHost::RoutedInput());
            gInputSystem->SetPressesFollowPointer(true);
        }
    }
    // The editor's core object, its panes and menus start here once they exist.
    Log_Debug("Start-up: drag and drop");
    Log_Debug("Start-up: internal assets");
    if (files != nullptr)
    {
        SetInternalAssetDirectoryPath(files->GetSearchDirectory().c_str());
        Log_Debug("Start-up: local data tree");
        files->ScanFolder(mLocalDataFolder, mLocalDataTree);
    }
    Log_Debug("Start-up: host hooks");
    FileDescription::sRequestThumbnail = &EditorClient_Windows::RequestThumbnail;
    // Work the engine's threads hand to the main thread ends an idle editor's wait.
    Tvr::JobManager::SetMainThreadWake(&Tvr::HostPlatform::WakeHostLoop);
    // The update feed's thread asks through the main thread's pump, and posts its shutdown request.
    SetAnsweringShutdownQuestions(true);
    mUpdateFeed.SetCanShutdownCallback(&ClientCommon_Windows::AskCanShutdown);
    mUpdateFeed.SetShutdownRequestCallback(&ClientCommon_Windows::PostShutdownRequest);

    Log_Debug("Start-up: preferences");
    RestoreWindowPlacement();
    Log_Debug("Start-up: show window");
    ShowClientWindow();
    mSnapshotToUpdate = -1;

    Log_Debug("Start-up: project");
    if (!mOptions.projectFolder.empty())
    {
        OpenProjectFolder(mOptions.projectFolder);
    }
    else if (sAltKeyQuery())
    {
        Log_Info("Alt is held: no project is opened");
    }
    else
    {
        OpenProjectFolder(ReadLastProjectPath(mLocalDataFolder));
    }
    mStartupComplete = true;
}

// [SECTION] Frame

void EditorClient_Windows::Update()
{
    if (mOptions.sleepWhenIdle && !AwaitFrame())
    {
        return;
    }
    // Frames are paced from one's start to the next one's: a frame that takes part of the interval does not
    // push the next one back by as much.
    mFrameStart = static_cast<int64_t>(GetTimeInNanoseconds());
    if (mFirstFrame)
    {
        Tvr::LogEventEditorOnly("App_launched");
        mFirstFrame = false;
    }
    TellUntold();
    mDoubleClickThisFrame = false;
    HandOverDrops();
    mRenderer->GetRenderSystem().BeginFrame(false);
    if (gInputSystem != nullptr)
    {
        gInputSystem->BeginFrame();
    }
    if (PumpMessages() > 0)
    {
        mPacer.NoteActivity();
    }
    // A modifier held back for a key of its chord waits for that key's release, which may come with a later
    // batch of events (a chord typed over 100 ms), but not for ever: a release the window system never hands
    // over (a key let go in another window) leaves no modifier held.
    constexpr int64_t kLongestModifierDeferral = 500'000'000;
    if (!mDeferredModifierUps.empty() && mFrameStart - mDeferredSince > kLongestModifierDeferral)
    {
        ReleaseDeferredModifiers();
    }
    if ((mDesktopThemeChanged || mDesktopTheme.PollChanged()) && mThemeChoice == ThemeChoice::Desktop)
    {
        ApplySystemTheme();
    }
    mDesktopThemeChanged = false;
    PollProjectFolderChanges();
    PollGamepads();
    UpdateWindowTitle();
    if (gInputSystem != nullptr)
    {
        gInputSystem->Update();
    }
    const bool interface = ImGui_BgFX::IsCreated();
    if (interface && mBeforeInterfaceFrame)
    {
        mBeforeInterfaceFrame();
    }
    if (interface)
    {
        ImGui_BgFX::BeginFrame(mDescription.width, mDescription.height, 0);
    }
    Tvr::RunEditorFrame();

    // The window's back buffer: the interface draws into it, the stages' pictures among its panes.
    Tvr::Gpu::setViewFrameBuffer(0, Tvr::Gpu::FrameBufferHandle{});
    mStageViews->SetWindowMetrics(mDescription.height, mDescription.scale);
    mStageViews->BeginFrame(mRenderer->GetRenderSystem());
    if (interface)
    {
        if (mInterfaceDrawer)
        {
            mInterfaceDrawer();
        }
        // A file dialog is modal: drawn over everything else.
        if (mDialogs != nullptr)
        {
            mDialogs->Draw();
        }
        ImGuiPlatform::UpdateMouseCursor();
        ImGui_BgFX::EndFrame();
    }
    else
    {
        Tvr::Gpu::setViewRect(0, 0, 0, mDescription.width, mDescription.height);
        Tvr::Gpu::setViewClear(0, Tvr::Gpu::kClearColor, kBackgroundColor);
        Tvr::Gpu::touch(0);
    }
    mRenderer->GetRenderSystem().EndFrame();

    // Without an interface (or in the capture mode) no stage pane sizes the editor's picture: it follows the
    // window.
    if (mStageBuffersStale && (!interface || IsShakedownMode()))
    {
        mRenderer->GetRenderSystem().ResizeFrameBuffer(0, mDescription.width, mDescription.height);
    }
    mStageBuffersStale = false;
    mStageViews->ApplyResizes(mRenderer->GetRenderSystem());
    RequestStageReadBack();
    // A picture uploaded after the panes were drawn shows in the next frame.
    if (UploadOneThumbnail())
    {
        mPacer.NoteActivity();
    }

    NoteWhatComesNext();

    ++mFramesRun;
    if (mFramesRun == 1 && mOptions.reportStartup)
    {
        const double seconds = static_cast<double>(GetTimeInNanoseconds() - mStartNanoseconds) / 1e9;
        std::printf("startup-seconds %.3f\n", seconds);
        std::fflush(stdout);
    }
    if (mOptions.frames >= 0 && mFramesRun >= mOptions.frames)
    {
        ShutdownNow();
    }
    if (!mActive && mRunning)
    {
        // Minimized: nothing to show, so wait for the desktop rather than spin.
        Tvr::HostPlatform::WaitForHostEvent(100);
    }
}

bool EditorClient_Windows::PollIdleSources()
{
    const int64_t folderChanges = mFolderChanges;
    PollProjectFolderChanges();
    if (!mDesktopThemeChanged && mDesktopTheme.PollChanged())
    {
        mDesktopThemeChanged = true;
    }
    // Input handed in without the window system's queue (a test's, a tool's) is input too.
    return folderChanges != mFolderChanges || mDesktopThemeChanged || HasHostRequests() ||
           (ImGui_BgFX::IsCreated() && ImGui_BgFX::HasQueuedInput());
}

void EditorClient_Windows::FollowDisplayRate()
{
    const int hertz = GetWindowId() != 0 ? Tvr::HostPlatform::GetWindowRefreshRate(GetWindowId()) : 0;
    mPacer.SetFrameInterval(hertz > 0 ? 1'000'000'000 / hertz : FramePacer::kDefaultFrameInterval);
}

bool EditorClient_Windows::AwaitFrame()
{
    if (mFramesRun == 0)
    {
        FollowDisplayRate();
    }
    if (PollIdleSources())
    {
        mPacer.NoteActivity();
    }
    const auto now = [] { return static_cast<int64_t>(GetTimeInNanoseconds()); };
    const auto milliseconds = [](int64_t nanoseconds)
    { return static_cast<uint32_t>(std::clamp<int64_t>((nanoseconds + 999'999) / 1'000'000, 0, 1000)); };
    int64_t due = mPacer.NextFrameTime();
    int64_t wait = due == FramePacer::kNever ? FramePacer::kLongestWait : due - now();
    if (wait <= 0)
    {
        return true;
    }
    // Events stay queued for the frame's pump; any of them means the interface has something to show.
    if (Tvr::HostPlatform::WaitForHostEvent(milliseconds(std::min(wait, FramePacer::kLongestWait))))
    {
        mPacer.NoteActivity();
    }
    if (PollIdleSources())
    {
        mPacer.NoteActivity();
    }
    due = mPacer.NextFrameTime();
    wait = due == FramePacer::kNever ? FramePacer::kNever : due - now();
    if (wait <= 0)
    {
        return true;
    }
    if (wait > mPacer.GetFrameInterval())
    {
        return false;
    }
    // Input that came early waits for its frame's time: frames never come faster than the display's rate.
    Tvr::HostPlatform::SleepMilliseconds(milliseconds(wait));
    return true;
}

void EditorClient_Windows::NoteWhatComesNext()
{
    const int64_t now = static_cast<int64_t>(GetTimeInNanoseconds());
    // What this frame was for is done; what follows asks for the next one.
    mPacer.FrameDrawn(mFrameStart);
    mPacer.TakeInterfaceRequests(now);
    // A game playing in the editor moves by itself; so does a stage whose pictures follow the time (a playing
    // animation, particles), main-thread work of the engine, a read-back under way and thumbnails to upload.
    bool moving = mPendingReadBack != nullptr || mStageReadBack != nullptr ||
                  (mThumbnails != nullptr && mThumbnails->GetFinishedCount() > 0) ||
                  Tvr::GetEditorPlayerRoot(false, 0).Valid();
    for (int instance = -1; instance < 4 && !moving; ++instance)
    {
        const Tvr::Handle<Tvr::AppRoot> root =
            instance < 0 ? Tvr::GetEditorRoot(false) : Tvr::GetEditorPlayerRoot(false, instance);
        if (root.Valid())
        {
            moving = (root->GetTimeManager().Valid() && root->GetTimeManager()->IsTimeDriven()) ||
                     (root->GetJobManager().Valid() && root->GetJobManager()->HasMainThreadJobs());
        }
    }
    // Input still queued (a burst that came in one frame is handed over one change a frame) needs the frames that
    // hand it over, the engine's queue as much as the interface's: without them the editor would sleep with it
    // waiting, and an input mark behind it would go unanswered until the next event.
    const bool inputQueued = (ImGui_BgFX::IsCreated() && ImGui_BgFX::HasQueuedInput()) ||
                             (gInputSystem != nullptr && gInputSystem->GetQueuedInputCount() > 0);
    if (inputQueued)
    {
        mPacer.NoteActivity();
    }
    if (ImGui_BgFX::IsCreated())
    {
        const int64_t interfaceFrame = ImGui_BgFX::NextFrameWanted();
        if (interfaceFrame == 0)
        {
            moving = true;
        }
        else if (interfaceFrame > 0)
        {
            mPacer.RequestFrameAt(now + interfaceFrame);
        }
    }
    if (moving)
    {
        mPacer.NoteMotion();
    }
    if (const std::optional<uint32_t> mark = mPacer.TakeAnsweredMark(inputQueued))
    {
        Tvr::HostPlatform::AnswerInputMark(GetWindowId(), *mark);
    }
}

// [SECTION] Shutdown

void EditorClient_Windows::Shutdown()
{
    if (mShutDown || !mStartupComplete)
    {
        return;
    }
    mShutDown = true;
    mFirstFrame = false;
    // A feed check still waiting for an answer gets "no" and ends.
    SetAnsweringShutdownQuestions(false);
    mUpdateFeed.Cleanup();
    mThumbnails.reset();
    HideClientWindow();
    if (gFileSystem != nullptr)
    {
        gFileSystem->Shutdown();
    }
    mWatch.Stop();
    FileDescription::sRequestThumbnail = nullptr;
    Tvr::JobManager::SetMainThreadWake(nullptr);
    mProjectTree.ClearChildren();
    mLocalDataTree.ClearChildren();
    // The textures this client made go with the GPU layer that holds them: a later client must not find
    // their handles.
    Texture::FreeAllTexturesOfType(kTextureTypeInterface);
    Texture::FreeAllTexturesOfType(kTextureTypeThumbnail);
    // The interface renderer, then the back end, go before the engine that registered its textures.
    mDesktopTheme.StopWatching();
    ImGuiPlatform::Shutdown();
    ImGui_BgFX::destroy();
    mRenderer.reset();
    DisposeEngine();
    std::signal(SIGABRT, SIG_DFL);
    Tvr::HostPlatform::StopHostEvents();
    if (mOptions.reportStartup)
    {
        std::printf("peak-rss-kb %ld\n", PeakResidentKilobytes());
        std::fflush(stdout);
    }
}

// [SECTION] Window and input

void EditorClient_Windows::UpdateWindowTitle()
{
    std::string title = mProjectFolder.empty() ? "Tavrel" : !mScenePath.empty() ? mScenePath : "Untitled Scene";
    if (HasUnsavedChanges())
    {
        title += "*";
    }
    SetTitle(title);
}

void EditorClient_Windows::ResizeClient(int width, int height)
{
    if (mRenderer == nullptr)
    {
        return;
    }
    if (mWindowId != 0)
    {
        // Window events speak in points; the engine and the back buffer in pixels.
        const int points = width;
        mRenderer->GetDrawableSize(width, height);
        if (points > 0 && width > 0)
        {
            ImGui_BgFX::SetScale(static_cast<float>(width) / static_cast<float>(points));
        }
    }
    if (width < 1 || height < 1)
    {
        return;
    }
    mDescription.width = width;
    mDescription.height = height;
    mRenderer->Resize(width, height);
    SetWindowSize(width, height);
    mStageBuffersStale = true;
}

namespace
{
// As the shortcuts read it: a focused text field, or a pane that takes the keys for itself.
bool InterfaceHasKeyboard()
{
    const Tvr::EditorHooks& hooks = Tvr::GetEditorHooks();
    return hooks.keyboardCaptured != nullptr && hooks.keyboardCaptured();
}
} // namespace

bool EditorClient_Windows::HandleInputEvent(const Tvr::HostPlatform::HostEvent& event)
{
    using Tvr::HostPlatform::HostEventType;
    // A key let go and pressed again at once (two quick chords, Ctrl+Z Ctrl+Z) can reach the window system's
    // events as a held key's repeat: the X11 events take such a release for the key's own auto-repeat. No
    // desktop repeats a key this soon after its press, so such a "repeat" is the release and the press it
    // stands for.
    if (event.type == HostEventType::KeyDown && event.virtualKey >= 0 &&
        static_cast<size_t>(event.virtualKey) < mKeyPressedAt.size())
    {
        constexpr int64_t kShortestRepeatDelay = 100'000'000;
        const auto now = static_cast<int64_t>(GetTimeInNanoseconds());
        int64_t& pressedAt = mKeyPressedAt[static_cast<size_t>(event.virtualKey)];
        if (event.repeat && now - pressedAt < kShortestRepeatDelay)
        {
            Tvr::HostPlatform::HostEvent release = event;
            release.type = HostEventType::KeyUp;
            release.repeat = false;
            HandleInputEvent(release);
            Tvr::HostPlatform::HostEvent press = event;
            press.repeat = false;
            return HandleInputEvent(press);
        }
        if (!event.repeat)
        {
            pressedAt = now;
        }
    }
    switch (event.type)
    {
    case HostEventType::InputMark:
        mPacer.NoteInputMark(event.mark, event.markFrames);
        return false;
    case HostEventType::DropBegin:
        mDropTarget.DragEnter();
        return false;
    case HostEventType::DropFile:
        mDropTarget.AddPath(event.text);
        return false;
    case HostEventType::DropComplete:
        mDropTarget.Drop();
        return false;
    case HostEventType::TextInput:
        // Characters typed anywhere in the editor join the characters the project's text uses.
        Tvr::AddTypedCharactersToTextDatabase(event.text.c_str());
        break;
    case HostEventType::MouseDown:
        // The second press of a double click (left or right).
        if (event.clicks >= 2 && event.button <= 1)
        {
            NoteDoubleClick();
        }
        break;
    default:
        break;
    }
    FeedInterface(event);
    if (gInputSystem == nullptr)
    {
        return false;
    }
    // Window pixels with y measured upward from the bottom of the client area.
    if (QueuePointerEvent(event, mDescription.scale, mDescription.height, 4))
    {
        return true;
    }
    // Keys typed while Alt (and not Control) is held are system keys: the engine does not see them. Alt
    // itself does reach it (the stage's edge snapping and zoom-out gestures hold it).
    const bool systemKey = event.virtualKey != 0x12 && event.altHeld && !event.controlHeld;
    switch (event.type)
    {
    case HostEventType::FocusLost:
        // Alt+Tab takes the focus away before Alt is let go: the release would never arrive.
        gInputSystem->QueuePlatformKey(0x12, false);
        return false;
    case HostEventType::KeyDown:
    case HostEventType::KeyUp:
    {
        if (systemKey || event.virtualKey < 0)
        {
            return false;
        }
        // Keys typed into an editor field (or a pane that claims the keys) are the interface's, not the
        // game's. A release always goes on, so that a key held when a field took the keyboard is let go.
        if (event.type == HostEventType::KeyDown && InterfaceHasKeyboard())
        {
            return true;
        }
        // The keypad's Enter is the plain Return key to the engine.
        const int key = event.virtualKey > 255 ? event.virtualKey - 256 : event.virtualKey;
        gInputSystem->QueuePlatformKey(key, event.type == HostEventType::KeyDown);
        if (event.type == HostEventType::KeyDown)
        {
            // What typing gives for keys the desktop's text events leave out.
            static const std::pair<int, const char*> kTyped[] = {
                {0x08, "\x7f"}, {0x0D, "\r"}, {0x09, "\t"}, {0x1B, "\x1b"}};
            for (const auto& [vk, text] : kTyped)
            {
                if (key == vk)
                {
                    gInputSystem->AppendTypedText(text);
                }
            }
        }
        return true;
    }
    case HostEventType::TextInput:
        if (!InterfaceHasKeyboard())
        {
            gInputSystem->AppendTypedText(event.text.c_str());
        }
        return true;
    case HostEventType::MouseWheel:
        // Whole notches only: a high-resolution wheel's partial steps add nothing. Queued behind the pointer's
        // moves, so that the stage under the pointer where it turned takes it.
        gInputSystem->QueueWheel(static_cast<int32_t>(event.wheelY));
        return true;
    default:
        return false;
    }
}

void EditorClient_Windows::FeedInterface(const Tvr::HostPlatform::HostEvent& event)
{
    using Tvr::HostPlatform::HostEventType;
    // The interface measures in window points from the top-left corner, as the events do.
    switch (event.type)
    {
    case HostEventType::MouseMove:
        ImGui_BgFX::AddMousePosEvent(event.x, event.y);
        break;
    case HostEventType::MouseDown:
    case HostEventType::MouseUp:
        ImGui_BgFX::AddMousePosEvent(event.x, event.y);
        ImGui_BgFX::AddMouseButtonEvent(event.button, event.type == HostEventType::MouseDown, event.clicks);
        break;
    case HostEventType::MouseWheel:
        ImGui_BgFX::AddMouseWheelEvent(event.wheelX, event.wheelY);
        break;
    case HostEventType::KeyDown:
    case HostEventType::KeyUp:
        FeedInterfaceKey(event.virtualKey, event.type == HostEventType::KeyDown);
        break;
    case HostEventType::TextInput:
        ImGui_BgFX::AddInputCharactersUTF8(event.text.c_str());
        break;
    case HostEventType::FocusGained:
    case HostEventType::FocusLost:
        // Keys let go elsewhere never come back up here.
        mKeysDown.clear();
        ReleaseDeferredModifiers();
        ImGui_BgFX::AddFocusEvent(event.type == HostEventType::FocusGained);
        break;
    default:
        break;
    }
}

void EditorClient_Windows::FeedInterfaceKey(int virtualKey, bool down)
{
    // A quick chord can come from the window system with its modifier's release before its key's (Control
    // down, S down, Control up, S up): the shortcuts read the key's release with the modifiers held, so a
    // modifier goes up once the keys pressed with it are up (or half a second after it was let go).
    if (ImGui_BgFX::IsModifierKey(virtualKey))
    {
        const auto deferred = std::find(mDeferredModifierUps.begin(), mDeferredModifierUps.end(), virtualKey);
        if (down && deferred != mDeferredModifierUps.end())
        {
            mDeferredModifierUps.erase(deferred);
            return;
        }
        if (!down && !mKeysDown.empty())
        {
            if (mDeferredModifierUps.empty())
            {
                mDeferredSince = static_cast<int64_t>(GetTimeInNanoseconds());
            }
            if (deferred == mDeferredModifierUps.end())
            {
                mDeferredModifierUps.push_back(virtualKey);
            }
            return;
        }
        ImGui_BgFX::AddKeyEvent(0, down, virtualKey);
        return;
    }
    const auto held = std::find(mKeysDown.begin(), mKeysDown.end(), virtualKey);
    if (down && held == mKeysDown.end())
    {
        mKeysDown.push_back(virtualKey);
    }
    else if (!down && held != mKeysDown.end())
    {
        mKeysDown.erase(held);
    }
    ImGui_BgFX::AddKeyEvent(0, down, virtualKey);
    if (mKeysDown.empty())
    {
        ReleaseDeferredModifiers();
    }
}

void EditorClient_Windows::ReleaseDeferredModifiers()
{
    for (const int modifier : mDeferredModifierUps)
    {
        ImGui_BgFX::AddKeyEvent(0, false, modifier);
    }
    mDeferredModifierUps.clear();
}

void EditorClient_Windows::PollGamepads()
{
    ReadControllersIntoInput();
}

// [SECTION] Projects, watching and drops

void EditorClient_Windows::OpenProjectFolder(const std::string& requested)
{
    if (requested.empty())
    {
        return;
    }
    const std::string folder = WithoutTrailingSeparators(requested);
    if (Exists(folder) && !IsFolder(folder))
    {
        Log_Error("Not a project folder: %s is a file", folder.c_str());
        return;
    }
    if (!Exists(folder))
    {
        Log_Error("The project folder %s does not exist", folder.c_str());
    }
    // The folder's own project file, whatever it is called: one opens, several are a question, none is said
    // before anything is written (the first settings change then makes one named after the folder).
    std::vector<std::string> projectFiles = ProjectFilesInFolder(folder);
    if (projectFiles.size() > 1)
    {
        if (mDialogs == nullptr)
        {
            TellUser("The folder " + folder + " holds several project files (.tvp): it was not opened.");
            return;
        }
        FileRequest request;
        request.kind = FileRequest::Kind::Open;
        request.title = "Choose the project file to open";
        request.folder = folder;
        request.filters = {{"Project files", "*.tvp"}};
        request.defaultExtension = "tvp";
        mDialogs->ChooseFile(request,
                             [this, folder, projectFiles](const std::string& chosen)
                             {
                                 if (std::find(projectFiles.begin(), projectFiles.end(), chosen) != projectFiles.end())
                                 {
                                     OpenProjectFile(folder, chosen);
                                 }
                             });
        return;
    }
    if (projectFiles.empty())
    {
        projectFiles.push_back(ProjectFilePath(folder));
        if (Exists(folder))
        {
            TellUser("The folder " + folder + " holds no project file (.tvp): its settings start empty, and " +
                     std::filesystem::path(projectFiles[0]).filename().string() +
                     " is written there at their first change.");
        }
    }
    OpenProjectFile(folder, projectFiles[0]);
}

void EditorClient_Windows::OpenProjectFile(const std::string& folder, const std::string& projectFile)
{
    // What saves of processes killed while writing left behind, as the player sweeps its save folder.
    SweepAbandonedTemporaries(folder);
    FileSystem_Windows* files = Files();
    // A damaged file is said as it is read (OnDamagedFileRead).
    const bool loaded = LoadProject(projectFile.c_str());
    mProjectFile = projectFile;
    if (Tvr::GetDamagedFileDescription(projectFile.c_str()).empty())
    {
        Log_Info("Project %s: %s", projectFile.c_str(), loaded ? "loaded" : "not loaded");
    }
    Texture::FreeAllTexturesOfType(kTextureTypeThumbnail);
    mThumbnails->Clear();
    if (files != nullptr)
    {
        files->SetProjectDirectory(folder.c_str());
    }
    WatchProjectFolder(folder);
    if (files != nullptr)
    {
        files->ScanFolder(folder, mProjectTree);
    }
    mProjectTree.RequestThumbnails();
    mProjectFolder = folder;
    mSceneFolder = folder;
    mScenePath.clear();
    Tvr::CreateNewScene();
    // Everything of the project is as its files hold it now.
    mProjectEditsUnsaved = false;
    MarkSceneSaved();
    SetSaveGamePath(mLocalDataFolder.c_str());
    // The shell keeps the folder as its last project and writes it with the rest of its preferences.
    if (mProjectOpened)
    {
        mProjectOpened();
    }
}

bool EditorClient_Windows::CanAskUser() const
{
    return mDialogs != nullptr && !(mOptions.headless && mDesktopDialogs);
}

void EditorClient_Windows::OnDamagedFileRead(int pool, const char* /*path*/, const char* description)
{
    // Players inside the editor read the same files again: the author hears of each from the editor's own read.
    Tvr::Handle<Tvr::AppRoot> root =
        Tvr::AppRoot::IsInstanceValid(pool) ? Tvr::AppRoot::GetInstance(pool) : Tvr::Handle<Tvr::AppRoot>();
    if (sDamagedFilesClient == nullptr || !root.Valid() || root->GetMode() != Tvr::AppRoot::Mode::Editor)
    {
        return;
    }
    sDamagedFilesClient->TellUser(std::string(description) + ". It is not written over without asking.");
}

bool EditorClient_Windows::AskToWriteOverDamagedFile(const char* path, const char* description, bool unattended)
{
    EditorClient_Windows* client = sDamagedFilesClient;
    const std::string damage = description;
    if (client == nullptr)
    {
        return false;
    }
    if (unattended || !client->CanAskUser())
    {
        client->Log_Error("%s: it was not written over, as no one was there to agree", damage.c_str());
        client->mDamagedWriteRefused = true;
        return false;
    }
    const std::string question =
        damage + ".\n\nWrite what the editor has now over it? Yes: what the file held " +
        "that the editor could not read is lost. No: the file is kept as it is, and the changes to it " +
        "stay in the editor, unsaved.";
    // The answer comes at once (a scripted one, or none to be had) or frames later from the question in the
    // window: then this write is refused for now, and a Yes writes the file over by the save again.
    struct Given
    {
        bool answered = false;
        bool yes = false;
        bool returned = false;
    };
    auto given = std::make_shared<Given>();
    const std::string file = path;
    client->AskUser("Damaged File", question,
                    [client, given, file](HostDialogs::Answer answer)
                    {
                        given->answered = true;
                        given->yes = answer == HostDialogs::Answer::Yes;
                        if (!given->yes)
                        {
                            client->Log_Warning("%s was not written over: it is damaged", file.c_str());
                        }
                        else if (given->returned)
                        {
                            client->WriteOverDamagedFile(file);
                        }
                    });
    given->returned = true;
    const bool agreed = given->answered && given->yes;
    client->mDamagedWriteRefused = client->mDamagedWriteRefused || !agreed;
    return agreed;
}

void EditorClient_Windows::WriteOverDamagedFile(const std::string& file)
{
    // Agreed: off the list, so that the save's write goes through.
    Tvr::NoteWholeFile(file.c_str());
    if (file == mProjectFile)
    {
        SaveProjectFileCommand();
        return;
    }
    // The other damaged files a save writes (text databases) are written with the scene.
    if (!mScenePath.empty())
    {
        SaveSceneToFile(mSceneFolder + FileSystem_Windows::kSeparator + mScenePath);
        SaveProjectFileCommand();
        return;
    }
    SaveSceneCommand();
}

void EditorClient_Windows::SweepAbandonedTemporaries(const std::string& folder)
{
    std::vector<std::string> folders{folder};
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    {
        if (it.depth() > 32)
        {
            it.disable_recursion_pending();
        }
        if (it->is_directory(error) && !it->is_symlink(error))
        {
            folders.push_back(it->path().string());
        }
    }
    for (const std::string& each : folders)
    {
        for (const std::string& removed : Tvr::GenericStorage::RemoveAbandonedTemporaries(each.c_str()))
        {
            Log_Info("Removed %s, left behind by a save that did not finish", removed.c_str());
        }
    }
}

void EditorClient_Windows::RescanProjectFiles()
{
    if (Files() == nullptr || mProjectTree.fullPath.empty())
    {
        return;
    }
    Files()->ScanFolder(mProjectTree.fullPath, mProjectTree);
    mProjectTree.RequestThumbnails();
}

void EditorClient_Windows::WatchProjectFolder(const std::string& folder)
{
    mProjectFolderGone = false;
    if (!mWatch.Start(folder))
    {
        Log_Debug("Project folder %s is not watched", folder.c_str());
    }
}

void EditorClient_Windows::PollProjectFolderChanges()
{
    // A project folder moved away or deleted by another program is said once; the editor goes on with what it
    // holds, and takes the folder up again (watch and files) once it is back where it was.
    std::error_code error;
    if (!mProjectFolder.empty() && std::filesystem::is_directory(mProjectFolder, error) == mProjectFolderGone)
    {
        ++mFolderChanges;
        if (!mProjectFolderGone)
        {
            mWatch.Stop();
            mProjectFolderGone = true;
            TellUser("The project folder " + mProjectFolder +
                     " was moved or deleted. The editor keeps the open scene; saving fails until the folder is back.");
            return;
        }
        Log_Info("The project folder %s is back", mProjectFolder.c_str());
        WatchProjectFolder(mProjectFolder);
        RescanProjectFiles();
        return;
    }
    if (mProjectFolderGone)
    {
        return;
    }
    std::vector<Tvr::HostPlatform::FolderChange> changes;
    bool overflowed = false;
    if (!mWatch.IsWatching() || !mWatch.Poll(changes, overflowed))
    {
        return;
    }
    ++mFolderChanges;
    if (Files() != nullptr && !mProjectTree.fullPath.empty())
    {
        Files()->ScanFolder(mProjectTree.fullPath, mProjectTree);
        mProjectTree.RequestThumbnails();
    }
    // A lost batch may have held any change: the shell looks again as for a known one.
    bool changed = overflowed;
    if (overflowed)
    {
        Log_Warning("Some changes of the project folder were lost: the project was rescanned");
    }
    static const char* const kLines[] = {"       Added: %s\n", "     Removed: %s\n", "    Modified: %s\n",
                                         "Renamed from: %s\n", "          to: %s\n"};
    // A rename comes as its "from" followed by its "to".
    const Tvr::HostPlatform::FolderChange* renamedFrom = nullptr;
    for (const Tvr::HostPlatform::FolderChange& change : changes)
    {
        const std::string path = mProjectTree.fullPath + change.relativePath;
        if (change.action < 1 || change.action > 5)
        {
            Log_Info("Unknown action!\n");
            continue;
        }
        Log_Info(kLines[change.action - 1], path.c_str());
        changed = true;
        if (change.action == 5 && renamedFrom != nullptr)
        {
            FollowRenamedSceneFile(renamedFrom->relativePath, change.relativePath);
        }
        renamedFrom = change.action == 4 ? &change : nullptr;
        // The editor instance's asset registered at that path reloads, except the open scene's own file:
        // the editor's copy in memory, with its edits, wins over what was written to disk.
        if (IsOpenSceneFile(change.relativePath))
        {
            continue;
        }
        Tvr::Handle<Tvr::AppRoot> editor = Tvr::AppRoot::GetInstance(0);
        Tvr::Handle<Tvr::AssetDatabase> assets =
            editor.Valid() ? editor->GetAssetDatabase() : Tvr::Handle<Tvr::AssetDatabase>();
        // A text database with edits not saved yet keeps them, as the open scene does: the change may be the
        // editor's own save, reported after the author typed on, and reloading would drop what was typed since.
        if (editor.Valid() && editor->GetTextDatabaseManager().Valid() &&
            editor->GetTextDatabaseManager()->HasUnsavedTextDBs(change.relativePath.c_str()))
        {
            Log_Info("%s was written while the editor holds newer edits of it: they are kept, and the next save "
                     "writes them to the file",
                     path.c_str());
            continue;
        }
        if (assets.Valid() && assets->AssetExists(change.relativePath.c_str()))
        {
            // A snippet the editor itself has just saved (and whose instances it rebuilt then) holds what is
            // in memory: reloading it would rebuild the instances once more, under new identifiers.
            const Tvr::Handle<Tvr::Asset> asset = assets->GetAsset(change.relativePath.c_str());
            if (FileMatchesMemory(asset, *assets, change.relativePath))
            {
                if (assets->GetAsset<Tvr::SnippetAsset>(change.relativePath.c_str()).Valid())
                {
                    assets->NotifyAssetChanged(asset);
                }
                continue;
            }
            assets->RefreshAsset(change.relativePath.c_str());
        }
    }
    if (changed && mProjectChanged)
    {
        mProjectChanged();
    }
}

void EditorClient_Windows::FollowRenamedSceneFile(const std::string& from, const std::string& to)
{
    std::string moved;
    if (!from.empty() && mScenePath == from)
    {
        moved = to;
    }
    else if (!from.empty() && mScenePath.size() > from.size() && mScenePath.compare(0, from.size(), from) == 0 &&
             mScenePath[from.size()] == '/')
    {
        moved = to + mScenePath.substr(from.size());
    }
    std::error_code error;
    const std::string folder = mProjectFolder + FileSystem_Windows::kSeparator;
    if (moved.empty() || std::filesystem::exists(std::filesystem::symlink_status(folder + from, error)) ||
        !std::filesystem::exists(std::filesystem::symlink_status(folder + to, error)))
    {
        return;
    }
    Tvr::Handle<Tvr::AppRoot> editor = Tvr::AppRoot::GetInstance(0);
    if (editor.Valid() && editor->GetSceneManager().Valid() && editor->GetAssetDatabase().Valid())
    {
        const Tvr::Handle<Tvr::SceneAsset> scene = editor->GetSceneManager()->GetCurrentSceneAsset();
        const char* current = scene.Valid() ? scene->GetPath() : nullptr;
        if (current != nullptr && mScenePath == current)
        {
            editor->GetAssetDatabase()->RenameAsset(Tvr::Handle<Tvr::Asset>(scene.Get()), moved.c_str());
        }
    }
    mScenePath = moved;
    Log_Info("The open scene's file is now %s", moved.c_str());
}

bool EditorClient_Windows::IsOpenSceneFile(const std::string& relativePath) const
{
    if (relativePath.empty())
    {
        return false;
    }
    const std::string full = mProjectTree.fullPath + relativePath;
    const std::string current = Tvr::GetCurrentScenePath();
    return relativePath == mScenePath || relativePath == current || full == current;
}

void EditorClient_Windows::HandOverDrops()
{
    if (!mDropTarget.IsDropCompleted())
    {
        return;
    }
    mDroppedFiles = mDropTarget.TakeDroppedPaths();
    if (mDroppedFilesHandler)
    {
        mDroppedFilesHandler(mDroppedFiles);
    }
}

// [SECTION] Thumbnails

void EditorClient_Windows::RequestThumbnail(FileDescription& file, int maxWidth, int maxHeight)
{
    if (sInstance == nullptr || file.texture != FileDescription::kInvalidTexture || file.thumbnailRequested)
    {
        return;
    }
    // A thumbnail uploaded before a rescan is found again under the file's relative path.
    if (auto* texture = static_cast<Texture*>(Texture::mResourceManager.FindResourceByName(file.relativePath.c_str()));
        texture != nullptr && Tvr::Gpu::isValid(texture->mHandle) && texture->mType == kTextureTypeThumbnail)
    {
        file.texture = texture->mHandle.idx;
        file.thumbnailWidth = texture->mWidth;
        file.thumbnailHeight = texture->mHeight;
        return;
    }
    file.thumbnailRequested = true;
    sInstance->mThumbnails->Request(file.fullPath, file.relativePath, maxWidth, maxHeight);
}

// [SECTION] Interface pictures

bool EditorClient_Windows::LoadInterfaceImage(const char* fileName, uint16_t& handle, int32_t& width, int32_t& height)
{
    handle = 0xFFFF;
    width = 0;
    height = 0;
    const std::string name = fileName != nullptr ? fileName : "";
    const std::string key = "__ui/" + name;
    if (auto* texture = static_cast<Texture*>(Texture::mResourceManager.FindResourceByName(key.c_str()));
        texture != nullptr && Tvr::Gpu::isValid(texture->mHandle) && texture->mType == kTextureTypeInterface)
    {
        handle = texture->mHandle.idx;
        width = texture->mWidth;
        height = texture->mHeight;
        return true;
    }
    if (std::find(mRefusedInterfaceImages.begin(), mRefusedInterfaceImages.end(), name) !=
        mRefusedInterfaceImages.end())
    {
        return false;
    }
    // Only a plain name: the picture comes from the editor's own folder and nowhere else.
    const bool plain = !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
                       name.find('\\') == std::string::npos;
    std::vector<uint8_t> bytes;
    if (plain && gFileSystem != nullptr)
    {
        std::ifstream input(gFileSystem->GetSearchDirectory() + "ui/" + name, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
    }
    int w = 0;
    int h = 0;
    std::unique_ptr<uint8_t[]> pixels(bytes.empty() ? nullptr : Tvr::DecodeImage(bytes.data(), bytes.size(), w, h));
    Tvr::Gpu::TextureHandle created;
    if (pixels != nullptr && ImGui_BgFX::IsCreated())
    {
        created = Tvr::Gpu::createTexture2D(w, h, false, Tvr::Gpu::TextureFormat::RGBA8, 0, pixels.get(),
                                            static_cast<uint32_t>(w) * static_cast<uint32_t>(h) * 4u);
    }
    auto* texture = Tvr::Gpu::isValid(created)
                        ? static_cast<Texture*>(Texture::mResourceManager.CreateResource(key.c_str()))
                        : nullptr;
    if (texture == nullptr)
    {
        if (Tvr::Gpu::isValid(created))
        {
            Tvr::Gpu::destroy(created);
        }
        Log_Error("The interface picture %s is missing or does not decode", name.c_str());
        mRefusedInterfaceImages.push_back(name);
        return false;
    }
    texture->mHandle = created;
    texture->mWidth = w;
    texture->mHeight = h;
    texture->mFormat = Tvr::Gpu::TextureFormat::RGBA8;
    texture->mType = kTextureTypeInterface;
    handle = created.idx;
    width = w;
    height = h;
    return true;
}

bool EditorClient_Windows::UploadOneThumbnail()
{
    ThumbnailResult result;
    if (!mThumbnails->TakeNewest(result))
    {
        return false;
    }
    const Tvr::Gpu::TextureHandle handle =
        Tvr::Gpu::createTexture2D(result.width, result.height, false, result.format, 0, result.pixels.data(),
                                  static_cast<uint32_t>(result.pixels.size()));
    if (!Tvr::Gpu::isValid(handle))
    {
        return true;
    }
    auto* texture = static_cast<Texture*>(Texture::mResourceManager.CreateResource(result.relativePath.c_str()));
    if (texture == nullptr)
    {
        Tvr::Gpu::destroy(handle);
        return true;
    }
    if (Tvr::Gpu::isValid(texture->mHandle))
    {
        Tvr::Gpu::destroy(texture->mHandle);
    }
    texture->mHandle = handle;
    texture->mWidth = result.width;
    texture->mHeight = result.height;
    texture->mFormat = result.format;
    texture->mType = kTextureTypeThumbnail;
    // The item that asked may be gone (a rescan): the current tree's item of that path takes it.
    if (FileDescription* file = FindFileByRelativePath(mProjectTree, result.relativePath))
    {
        file->texture = handle.idx;
        file->thumbnailRequested = false;
        file->thumbnailWidth = result.width;
        file->thumbnailHeight = result.height;
    }
    return true;
}

// [SECTION] Preferences

namespace
{
// Without a local data folder (a client never initialised) there is no preferences file: never one in
// whatever the working folder happens to be.
std::string PreferencesPath(const std::string& localDataFolder)
{
    return localDataFolder.empty() ? std::string() : localDataFolder + "tavrel.prefs";
}
} // namespace

Tvr::Handle<Tvr::Archive> EditorClient_Windows::ReadPreferencesArchive(const std::string& localDataFolder)
{
    std::ifstream input(PreferencesPath(localDataFolder), std::ios::binary);
    if (!input)
    {
        return Tvr::Handle<Tvr::Archive>();
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    if (bytes.empty())
    {
        return Tvr::Handle<Tvr::Archive>();
    }
    Tvr::Handle<Tvr::Archive> archive(Tvr::ObjectTracker::CreateObject<Tvr::Archive>(0));
    auto* data = new unsigned char[bytes.size()];
    std::memcpy(data, bytes.data(), bytes.size());
    if (!archive->DecodeBuffer(data, bytes.size()) || !IsSealedWhole(*archive))
    {
        return Tvr::Handle<Tvr::Archive>();
    }
    return archive;
}

namespace
{
// FNV-1a over each chunk's type, parent, length and bytes, in file order, from the first one on.
uint64_t PreferencesChecksum(const Tvr::Archive& archive, int first)
{
    uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](const void* bytes, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
        {
            hash = (hash ^ static_cast<const unsigned char*>(bytes)[i]) * 1099511628211ull;
        }
    };
    for (int i = first; i < archive.GetEntryCount(); ++i)
    {
        const int32_t type = archive.GetType(i);
        const int32_t parent = archive.GetParent(i);
        const uint64_t length = archive.GetLength(i);
        mix(&type, sizeof(type));
        mix(&parent, sizeof(parent));
        mix(&length, sizeof(length));
        mix(archive.Get(i), static_cast<size_t>(length));
    }
    return hash;
}
} // namespace

void EditorClient_Windows::SealPreferencesArchive(const Tvr::Archive& chunks, Tvr::Archive& sealed)
{
    sealed.AddValue(kChunkChecksum, -1, PreferencesChecksum(chunks, 0));
    for (int i = 0; i < chunks.GetEntryCount(); ++i)
    {
        sealed.Add(chunks.GetType(i), -1, chunks.Get(i), static_cast<size_t>(chunks.GetLength(i)), true);
    }
}

namespace
{
// Every chunk a preferences file from before checksums may hold: the window's place, the panes' open flags
// and the shell's values.
using Tvr::MakeTypeID;
constexpr std::array<int32_t, 28> kUnsealedPreferenceTags = {
    MakeTypeID("SEWW"), MakeTypeID("SEWH"), MakeTypeID("SEWX"), MakeTypeID("SEWY"), MakeTypeID("STAG"),
    MakeTypeID("INSP"), MakeTypeID("PROJ"), MakeTypeID("SNAP"), MakeTypeID("TOOL"), MakeTypeID("OBJS"),
    MakeTypeID("LAYR"), MakeTypeID("VARS"), MakeTypeID("PSET"), MakeTypeID("TXDB"), MakeTypeID("LIST"),
    MakeTypeID("DBUG"), MakeTypeID("CHAN"), MakeTypeID("APAL"), MakeTypeID("NETW"), MakeTypeID("COLR"),
    MakeTypeID("LPRJ"), MakeTypeID("LBRF"), MakeTypeID("ACID"), MakeTypeID("PLFS"), MakeTypeID("SFPS"),
    MakeTypeID("ACCD"), MakeTypeID("ACCK"), MakeTypeID("ACCU")};

bool IsUnsealedPreferenceTag(int32_t type)
{
    return std::find(kUnsealedPreferenceTags.begin(), kUnsealedPreferenceTags.end(), type) !=
           kUnsealedPreferenceTags.end();
}
} // namespace

bool EditorClient_Windows::IsSealedWhole(const Tvr::Archive& archive)
{
    const int entry = archive.FindEntryIndex(kChunkChecksum, 0);
    uint64_t stored = 0;
    if (entry < 0)
    {
        // Without its checksum a file is an older editor's only in that one's form: top-level chunks it
        // wrote, each of them. A changed bit in the checksum's own tag leaves a chunk no editor wrote.
        for (int i = 0; i < archive.GetEntryCount(); ++i)
        {
            if (archive.GetParent(i) >= 0 || !IsUnsealedPreferenceTag(archive.GetType(i)))
            {
                return false;
            }
        }
        return true;
    }
    return entry == 0 && archive.ReadValue(entry, stored) && stored == PreferencesChecksum(archive, 1);
}

std::string EditorClient_Windows::ReadLastProjectPath(const std::string& localDataFolder)
{
    const Tvr::Handle<Tvr::Archive> archive = ReadPreferencesArchive(localDataFolder);
    if (!archive.Valid())
    {
        return std::string();
    }
    const int entry = archive->GetID(kChunkLastProject, 0);
    const auto* text = static_cast<const char*>(archive->Get(entry));
    const uint64_t length = archive->GetLength(entry);
    if (text == nullptr || length == 0)
    {
        return std::string();
    }
    // The chunk's text ends at its NUL, or at the chunk's end when a damaged file has none.
    return std::string(text, strnlen(text, static_cast<size_t>(length)));
}

Tvr::WindowPlacement EditorClient_Windows::GetWindowPlacement() const
{
    // The windowed placement, in the window system's points.
    if (mDescription.fullscreen)
    {
        return {mSavedWidth, mSavedHeight, mSavedX, mSavedY};
    }
    int width = 0;
    int height = 0;
    if (mWindowId != 0)
    {
        Tvr::HostPlatform::GetWindowContentSize(mWindowId, width, height);
    }
    return {width, height, mDescription.x, mDescription.y};
}

bool EditorClient_Windows::RestoreWindowPlacementFrom(const Tvr::Archive& archive)
{
    // The capture's pictures need the window at its start-up size: it stays, and that counts as restored.
    if (IsShakedownMode())
    {
        return true;
    }
    Tvr::WindowPlacement placed;
    if (!Tvr::RestoreWindowPlacement(mWindowId, archive, placed))
    {
        return false;
    }
    mDescription.x = placed.x;
    mDescription.y = placed.y;
    ResizeClient(placed.width, placed.height);
    return true;
}

void EditorClient_Windows::RestoreWindowPlacement()
{
    const Tvr::Handle<Tvr::Archive> archive = ReadPreferencesArchive(mLocalDataFolder);
    if (archive.Valid() && mWindowId != 0)
    {
        RestoreWindowPlacementFrom(*archive);
    }
}
