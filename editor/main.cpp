// tavrel-editor: the editor.
//
//   tavrel-editor [--headless] [--frames N] [--report-startup] [--widget-sheet] [--screenshot FILE]
//                 [--layout default|simple] [--light] [--scene FILE] [project folder]
//   tavrel-editor --shakedown-test <project folder> --shakedown-out <output folder> [--headless]
//
// A project folder named on the command line is opened in place of the last project (holding Alt while
// the editor starts skips the last project). --headless draws off-screen (EGL) instead of into a window;
// --frames closes the editor after N frames; --report-startup prints the seconds from start to the first
// presented frame and, at the end, the peak memory; --widget-sheet shows the sheet of the themed widgets in
// place of the editor's panes; --screenshot (headless only) writes a PNG of the window after the frames
// (30 without --frames), once the Project pane has its thumbnails, and then closes the editor; --layout
// builds that dock layout at start. The editor is light or dark as the desktop prefers (dark without a
// window); --light takes the light theme. SIGTERM and SIGINT close the editor without asking.
// The capture options play every scene file of the project's root folder and write a picture of each and a
// log into the output folder (see ShakedownHarness.h); the process then ends with 0, or 1 at a failure.
#include "client/backend/RenderSystem_Base.h"
#include "client/host/Client.h"
#include "editor/interface/EditorInterface.h"
#include "editor/interface/OnlineServiceSettings.h"
#include "editor/services/EditorPackageBuilder.h"
#include "editor/services/PlayerZip.h"
#include "editor/shell/Alert.h"
#include "editor/shell/EditorShell.h"
#include "editor/shell/EditorTheme.h"
#include "editor/shell/WidgetSheet.h"
#include "editor/undo/UndoManager.h"
#include "editor/windows/EditorClient_Windows.h"
#include "editor/windows/FileSystem_Windows.h"
#include "editor/windows/ImGui_BgFX.h"
#include "editor/windows/InputSystem_Windows.h"
#include "editor/windows/ShakedownHarness.h"
#include "engine/app/AppRoot.h"
#include "engine/core/TimeManager.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/setup/HostInterface.h"

#include <imgui.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <SDL2/SDL.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{
EditorClient_Windows gEditorClient;
FileSystem_Windows gFileSystem_Windows;
InputSystem_Windows gInputSystem_Windows;
// The sheet of the themed widgets, shown in place of the shell with --widget-sheet.
WidgetSheetState gWidgetSheet;
bool gShowWidgetSheet = false;
std::string gScreenshotPath;
int gLayoutAtStart = 0; // 0 as saved, 1 default, 3 simple
bool gLightTheme = false;
// A scene of the project opened once the project has loaded (--scene, a path inside the project folder).
std::string gSceneAtStart;
// The same path taken from the folder the editor was started in.
std::string gSceneFromStartFolder;

void DrawWidgetSheetInterface()
{
    DrawMainMenuBar(gWidgetSheet);
    DrawWidgetSheet(gWidgetSheet);
    if (gWidgetSheet.quitRequested)
    {
        gWidgetSheet.quitRequested = false;
        gEditorClient.RequestClose();
    }
}

// The file --scene names, when it is a file inside the project folder: a path relative to the project folder,
// one relative to the folder the editor was started in (fromStartFolder, made absolute then) or an absolute one;
// inside is its path in the project. Empty, with the
// reason in why, otherwise.
std::string ResolveSceneAtStart(const std::string& given, const std::string& fromStartFolder,
                                const std::string& projectFolder, std::string& inside, std::string& why)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (projectFolder.empty())
    {
        why = "no project is open";
        return std::string();
    }
    const fs::path project = fs::weakly_canonical(projectFolder, error);
    const fs::path named(given);
    fs::path file = named.is_absolute() ? named : fs::path(projectFolder) / named;
    if (!named.is_absolute() && !fs::is_regular_file(file, error) && fs::is_regular_file(fromStartFolder, error))
    {
        file = fromStartFolder;
    }
    file = fs::weakly_canonical(file, error);
    const fs::path relative = file.lexically_relative(project);
    if (error || relative.empty() || relative == "." || relative.is_absolute() || *relative.begin() == "..")
    {
        why = "it is outside the project folder " + projectFolder + " (--scene opens a scene of the open project)";
        return std::string();
    }
    if (!fs::is_regular_file(file, error))
    {
        why = "there is no such file in the project folder " + projectFolder;
        return std::string();
    }
    inside = relative.generic_string();
    return file.string();
}

// The host's save for the unsaved-changes questions (a scene never saved asks for its file first).
bool SaveOpenScene()
{
    return gEditorClient.SaveSceneBeforeClosing();
}

// The off-screen window's picture (headless runs only) as a PNG file.
bool WriteWindowPicture(const std::string& path)
{
    RenderSystem_Base* renderer = RenderSystem_Base::GetInstance();
    if (renderer == nullptr || ImGui::GetCurrentContext() == nullptr)
    {
        return false;
    }
    const std::vector<uint8_t> pixels = renderer->ReadHeadlessWindow();
    const ImGuiIO& io = ImGui::GetIO();
    const int width = static_cast<int>(io.DisplaySize.x * io.DisplayFramebufferScale.x);
    const int height = static_cast<int>(io.DisplaySize.y * io.DisplayFramebufferScale.y);
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    {
        return false;
    }
    return stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4) != 0;
}

void OnTerminate(int)
{
    ClientCommon_Windows::NoteTerminationSignal();
}

bool ParseOptions(int argc, char** argv, EditorOptions& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--headless")
        {
            options.headless = true;
        }
        else if (argument == "--frames" && i + 1 < argc)
        {
            const char* text = argv[++i];
            const char* end = text + std::strlen(text);
            auto [ptr, error] = std::from_chars(text, end, options.frames);
            if (error != std::errc() || ptr != end || options.frames < 0)
            {
                std::fprintf(stderr, "tavrel-editor: --frames needs a whole number of at least 0\n");
                return false;
            }
        }
        else if (IsShakedownArgument(argument.c_str()) && i + 1 < argc)
        {
            // Read by ParseShakedownArguments.
            ++i;
        }
        else if (argument == "--report-startup")
        {
            options.reportStartup = true;
        }
        else if (argument == "--widget-sheet")
        {
            gShowWidgetSheet = true;
        }
        else if (argument == "--screenshot" && i + 1 < argc)
        {
            // Absolute now: the editor works in its asset folder once it runs.
            gScreenshotPath = std::filesystem::absolute(argv[++i]).string();
        }
        else if (argument == "--layout" && i + 1 < argc &&
                 (std::strcmp(argv[i + 1], "default") == 0 || std::strcmp(argv[i + 1], "simple") == 0))
        {
            gLayoutAtStart = std::strcmp(argv[++i], "simple") == 0 ? 3 : 1;
        }
        else if (argument == "--light")
        {
            gLightTheme = true;
        }
        else if (argument == "--scene" && i + 1 < argc)
        {
            gSceneAtStart = argv[++i];
            // The editor works from its own folder once it has started: a path from the current folder is
            // taken now.
            std::error_code error;
            gSceneFromStartFolder = std::filesystem::absolute(gSceneAtStart, error).string();
        }
        else if (!argument.empty() && argument[0] != '-' && options.projectFolder.empty())
        {
            options.projectFolder = argument;
        }
        else
        {
            std::fprintf(stderr, "tavrel-editor: unknown or incomplete option \"%s\"\n", argument.c_str());
            return false;
        }
    }
    return true;
}
// The scene file the capture's play mode saves the open scene to, outside the project.
std::string ShakedownPlayScenePath()
{
    return (std::filesystem::temp_directory_path() / ("tavrel-shakedown-" + std::to_string(::getpid()) + ".sne"))
        .string();
}

void OnShakedownScreenshot(ImageReadInstruction_t& instruction)
{
    ShakedownHarness::Get().OnCapture(instruction.pixels, instruction.width, instruction.height, 4);
    delete[] instruction.pixels;
    instruction.pixels = nullptr;
}

void StartShakedown()
{
    ShakedownHost host;
    host.rootFiles = []
    {
        std::vector<std::string> files;
        for (const auto& item : gEditorClient.GetProjectTree().children)
        {
            if (item->kind == 0)
            {
                files.push_back(item->fullPath);
            }
        }
        return files;
    };
    host.loadScene = [](const char* path) { return LoadScene(path); };
    host.startPlayMode = []
    {
        Tvr::StartPlayer(ShakedownPlayScenePath().c_str());
        // What the stage pane does with its drawing area: the whole capture-sized window here.
        Tvr::SetPlayerInstanceWindowSize(0, ShakedownHarness::kCaptureWidth, ShakedownHarness::kCaptureHeight);
    };
    host.stopPlayMode = []
    {
        Tvr::DisposePlayer();
        std::error_code ignored;
        std::filesystem::remove(ShakedownPlayScenePath(), ignored);
    };
    host.captureNextFrame = []
    {
        RenderSystem_Base* renderer = RenderSystem_Base::GetInstance();
        // The running game's picture: player 0 draws into a render state of its own, named by its pool.
        const int context = Tvr::IsPlayerInstanceRunning(0) ? Tvr::GetPlayerInstancePool(0) : 0;
        return renderer != nullptr && renderer->RequestScreenShot(&OnShakedownScreenshot, context);
    };
    host.clockNanoseconds = [] { return GetTimeInNanoseconds(); };
    host.gameSeconds = []
    {
        if (!Tvr::IsPlayerInstanceRunning(0))
        {
            return 0.0;
        }
        const Tvr::Handle<Tvr::AppRoot> game = Tvr::AppRoot::GetInstance(Tvr::GetPlayerInstancePool(0));
        const Tvr::Handle<Tvr::TimeManager> time =
            game.Valid() ? game->GetTimeManager() : Tvr::Handle<Tvr::TimeManager>();
        return time.Valid() ? double(time->SecondsSinceStart()) : 0.0;
    };
    host.displayMetrics = [](float& width, float& height, float& scaleX, float& scaleY)
    {
        if (ImGui::GetCurrentContext() != nullptr)
        {
            const ImGuiIO& io = ImGui::GetIO();
            width = io.DisplaySize.x;
            height = io.DisplaySize.y;
            scaleX = io.DisplayFramebufferScale.x;
            scaleY = io.DisplayFramebufferScale.y;
        }
    };
    host.profilerFrameCount = [] { return Tvr::GetProfilerFrameCount(); };
    host.profilerFrameSamples = [](int32_t frame, const ProfileSample*& samples, int32_t& count)
    { Tvr::GetProfilerFrameSamples(frame, samples, count); };
    ShakedownHarness::Get().SetHost(host);
    ShakedownHarness::Get().Start();
}
// The online services' addresses and the statistics key are settings of the build; the environment's
// TVR_WEB_SERVICE_URL, TVR_ANALYTICS_HOST and TVR_ANALYTICS_KEY replace them (scripts/run-web-services
// points an editor at its local stand-ins so).
void ApplyOnlineServiceSettings()
{
    const auto setting = [](const char* name, const char* built)
    {
        const char* value = std::getenv(name);
        return value != nullptr ? value : built;
    };
    Tvr::OnlineServiceSettings::SetWebServiceAddress(setting("TVR_WEB_SERVICE_URL", TVR_WEB_SERVICE_URL));
    Tvr::OnlineServiceSettings::SetAnalyticsHost(setting("TVR_ANALYTICS_HOST", TVR_ANALYTICS_HOST));
    Tvr::OnlineServiceSettings::SetAnalyticsKey(setting("TVR_ANALYTICS_KEY", TVR_ANALYTICS_KEY));
}

} // namespace

int RunEditor(int argc, char** argv)
{
    EditorOptions options;
    const bool shakedown = ParseShakedownArguments(argc, argv);
    if (!ParseOptions(argc, argv, options))
    {
        std::fprintf(
            stderr,
            "usage: tavrel-editor [--headless] [--frames N] [--report-startup] [--widget-sheet] [--screenshot FILE]\n"
            "                     [--layout default|simple] [--light] [--scene FILE] [project folder]\n"
            "       tavrel-editor --shakedown-test <project folder> --shakedown-out <output folder>\n");
        return 2;
    }
    if (shakedown)
    {
        options.projectFolder = GetShakedownProjectFolder();
        options.frames = -1;
    }
    // The editor ends on its own signals (through its close path); SDL must not turn them into quit
    // requests, and closing the window is the editor's decision, not a quit by itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    std::signal(SIGTERM, OnTerminate);
    std::signal(SIGINT, OnTerminate);

    // A screenshot is taken after the frames and the thumbnails; the editor closes once it is written.
    const int screenshotFrame = options.frames >= 0 ? options.frames : 30;
    constexpr int kScreenshotSettleFrames = 3000;
    if (!gScreenshotPath.empty())
    {
        options.frames = -1;
    }
    // A window's editor draws only while something changes; off-screen runs, the capture and a set number of
    // frames draw every frame, as fast as they can.
    // TVR_EDITOR_DRAW_EVERY_FRAME=1 keeps a window's editor drawing every frame, as headless runs do: for
    // tools that count the frames a window shows (the window tests mark their input and wait for the answer).
    const char* everyFrame = std::getenv("TVR_EDITOR_DRAW_EVERY_FRAME");
    options.sleepWhenIdle = !options.headless && !shakedown && options.frames < 0 &&
                            !(everyFrame != nullptr && std::strcmp(everyFrame, "1") == 0);
    gClient = &gEditorClient;
    gFileSystem = &gFileSystem_Windows;
    gInputSystem = &gInputSystem_Windows;
    // --light keeps the light mode; a window follows the desktop's preference; without one (headless)
    // there is no desktop to follow, and pictures come out the same everywhere: dark.
    options.theme = gLightTheme        ? ClientCommon_Windows::ThemeChoice::Light
                    : options.headless ? ClientCommon_Windows::ThemeChoice::Dark
                                       : ClientCommon_Windows::ThemeChoice::Desktop;
    ClientCommon_Windows::SetThemeHandler(&ApplyEditorStyle);
    gEditorClient.SetOptions(options);

    ClientDescription description;
    description.title = "Tavrel";
    const std::string assetFolder = EditorClient_Windows::FindAssetFolder();
    description.assetFolder = assetFolder.c_str();
    description.width = 1280;
    description.height = 720;
    ClientInputDescription inputDescription;
    inputDescription.mouseWheelScale = 1.0f;
    gClient->Initialize(description, inputDescription);
    // The editor instance's undo history numbers the edits; the scene counts as unsaved while its current
    // number differs from the one stored at the last load or save.
    // The editor interface works on the editor instance: its undo history and its usage statistics
    // (which send nothing until the editor is given a service address and enables them).
    ApplyOnlineServiceSettings();
    Tvr::InstallEditorInterface(Tvr::GetEditorRoot(true));
    // The shell: its panes, menu and shortcuts, drawn in every frame of the client.
    if (gShowWidgetSheet)
    {
        gEditorClient.SetInterfaceDrawer(&DrawWidgetSheetInterface);
    }
    else
    {
        AttachShellToHost(gEditorClient);
        if (gLayoutAtStart != 0)
        {
            EditorShell::Get().resetLayoutOnStart = false;
            EditorShell::Get().layoutState = gLayoutAtStart;
        }
    }
    ClientCommon_Windows::SetCheckpointSource(&Tvr::GetCurrentCheckpointNumber, &Tvr::StopUndoMerging);
    ClientCommon_Windows::SetSceneStateSource(&Tvr::GetSceneStateNumber);
    ClientCommon_Windows::SetSaveScene(&SaveOpenScene);
    EditorClient_Windows::SceneOperations scenes;
    scenes.saveCurrentScene = &Tvr::SaveCurrentScene;
    scenes.alert = &TellInAlert;
    scenes.newProject = &Tvr::NewProject;
    scenes.saveProjectFile = &Tvr::SaveProjectFile;
    scenes.projectDataUnsaved = &Tvr::ProjectDataDiffersFromFiles;
    scenes.recordSnapshot = [](const uint8_t* pixels, int32_t width, int32_t height, int32_t base)
    { Tvr::RecordSnapshot(pixels, width, height, false, 4, base); };
    scenes.updateSnapshot = &Tvr::UpdateSnapshot;
    EditorClient_Windows::SetSceneOperations(scenes);
    // Export: the package builder and the sounds' MP3 encoder, the deployment the host's export commands
    // start, and the host's step that builds the game around the exported package.
    Tvr::InstallExportServices();
    EditorClient_Windows::ExportOperations exports;
    exports.startDeployment = &Tvr::StartExternalDeployment;
    exports.updatePlayerZip = &UpdatePlayerZip;
    exports.alert = [](const char* message) { ShowAlert(message, "OK", nullptr); };
    exports.describeUnstartable = &Tvr::DescribeUnstartableExport;
    EditorClient_Windows::SetExportOperations(exports);
    Tvr::SetAssembleGameCallback([](const char* packagePath, uint64_t target, std::string& why)
                                 { return gEditorClient.ExportPlayerForTarget(packagePath, target, why); });
    // The update feed's address is a setting of the build (none by default: the feed then checks nothing).
    gEditorClient.GetUpdateFeed().SetAppcastUrl(TVR_UPDATE_FEED_URL);
    gEditorClient.GetUpdateFeed().Init();
    if (shakedown)
    {
        StartShakedown();
    }
    int exitCode = 0;
    if (!gSceneAtStart.empty())
    {
        std::string inside;
        std::string why;
        const std::string file =
            ResolveSceneAtStart(gSceneAtStart, gSceneFromStartFolder, gEditorClient.GetProjectFolder(), inside, why);
        // Only a scene of the open project, opened as File > Open Scene opens one (the window's title and
        // Save then name it).
        if (file.empty() || !gEditorClient.OpenSceneCommand(file.c_str(), true))
        {
            std::fprintf(stderr, "tavrel-editor: the scene \"%s\" was not opened: %s\n", gSceneAtStart.c_str(),
                         why.empty() ? "it could not be read as a scene" : why.c_str());
            exitCode = 3;
            gEditorClient.ShutdownNow();
        }
        else
        {
            gEditorClient.Log_Info("Scene %s: opened", inside.c_str());
        }
    }
    int settledFrames = 0;
    while (gClient->IsActive())
    {
        gClient->Update();
        // The picture shows the project as it settles: once the thumbnails the Project pane waits for are
        // drawn (two frames with none pending), or at the latest a bounded number of frames later.
        settledFrames = gEditorClient.GetPendingThumbnailCount() == 0 ? settledFrames + 1 : 0;
        const int framesRun = gEditorClient.GetFramesRun();
        if (!gScreenshotPath.empty() && framesRun >= screenshotFrame &&
            (settledFrames >= 2 || framesRun >= screenshotFrame + kScreenshotSettleFrames))
        {
            if (!WriteWindowPicture(gScreenshotPath))
            {
                std::fprintf(stderr, "tavrel-editor: the screenshot %s was not written\n", gScreenshotPath.c_str());
                exitCode = 4;
            }
            gEditorClient.ShutdownNow();
        }
    }
    gEditorClient.GetUpdateFeed().Cleanup();
    if (!gShowWidgetSheet)
    {
        DetachShellFromHost();
    }
    // A game still playing goes first, while the renderer its stage draws with is still there.
    if (Tvr::IsPlayerInstanceRunning(0))
    {
        Tvr::DisposePlayer();
    }
    gClient->Shutdown();
    return exitCode != 0 ? exitCode : gEditorClient.GetExitCode();
}

int main(int argc, char** argv)
{
    return RunEditor(argc, argv);
}
