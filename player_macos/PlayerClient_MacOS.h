#pragma once
// The player's client: finds the game's data package, loads the project and its first scene, opens the
// window sized to the stage and runs the engine frame by frame until the application ends. The headless
// form runs a set number of frames without a display, each one fixed physics step long so that two runs
// agree, and can write the last one as a PNG.

#include "platform/HostEvents.h"
#include "player_macos/ClientCommon_MacOS.h"
#include "player_macos/PlayerScript.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

class PlayerRenderer;
class FileSystem_Base;

// What the command line may change; the defaults are the plain player.
struct PlayerOptions
{
    // A package to run instead of the one found beside the program.
    std::string packagePath;
    bool headless = false;
    // Frames to run before quitting; below 0 the player runs until it is closed.
    int frames = -1;
    // Where the screenshot taken right after the asked frames goes, as a PNG.
    std::string screenshotPath;
    // Prints the seconds from start to the first drawn frame.
    bool reportStartup = false;
    // Prints the scene report (the current scene, its objects, their world places and component kinds) on
    // standard output when the run ends.
    bool report = false;
    // A scripted run (see PlayerScript): input played into the window at set frames, screenshots and
    // checks of the scene and variables. With a script and no frame count the run ends when the script is
    // done.
    std::string scriptPath;
    // Where the script's screenshots go.
    std::string screenshotFolder = ".";
};

class PlayerClient_MacOS : public ClientCommon_MacOS
{
public:
    PlayerClient_MacOS();
    ~PlayerClient_MacOS() override;

    void SetOptions(const PlayerOptions& options) { mOptions = options; }

    /* Life */
    void Initialize(ClientDescription& description, ClientInputDescription& inputDescription) override;
    // Runs frames until the application has terminated.
    void Update() override;
    // Render system, file system, engine, transfer library, in that order; once.
    void Shutdown() override;

    // Package, project and first scene; true only when all three loaded.
    bool LoadTVK(const char* packagePath, const char* projectPath);
    // A project folder (not a package): its "<folder name>.tvp" is loaded and the folder becomes the file
    // system's project directory.
    bool LoadProjectWithPath(const char* folder);

    /* Window notifications */
    void WindowDidResize() override;
    // Focus also resumes and pauses all sound.
    void WindowDidBecomeKey() override;
    void WindowDidResignKey() override;

    /* Pure rules, for tests */
    struct WindowFit
    {
        int contentWidth = 0; // points
        int contentHeight = 0;
        int pixelWidth = 0; // what the engine is told
        int pixelHeight = 0;
    };
    // The window's content size for a stage of stageWidth x stageHeight pixels: the stage in points,
    // shrunk by the smaller of the two ratios (aspect kept) when it does not fit the visible screen area;
    // the engine's size is that times the description's scale.
    static WindowFit FitWindowToStage(int stageWidth, int stageHeight, float backingScale, int visibleWidth,
                                      int visibleHeight, float descriptionScale);
    // "data.tvk" in the search directory, else in the folder that holds the program's folder. The last
    // path tried when neither exists.
    static std::string FindPackage(FileSystem_Base& fileSystem, const std::string& programFolder, bool& found);

    /* State */
    int GetShutdownCount() const { return mShutdownCount; }
    int GetFramesRun() const { return mFramesRun; }
    // 1 no window or context, 3 no usable package, 4 no screenshot written, 5 a script that cannot be
    // read, 6 a script's check failed, 7 (headless or scripted runs) files of the game damaged while the
    // game went on; 0 otherwise.
    int GetExitCode() const { return mExitCode; }
    const std::string& GetPackagePath() const { return mPackagePath; }

private:
    void SizeWindowToProject();
    // True once the run may end: the asked frames run or the script done, and every screenshot asked for
    // written or given up.
    bool IsRunDone();
    // Plays the script's steps due before the coming frame; input goes through the event handling as if
    // the window had sent it.
    void PlayScript();
    // Takes the screenshots asked for, one after another: each is requested before a frame is drawn and
    // written once its read-back has come.
    void TakeScreenshots();

    PlayerOptions mOptions;
    std::unique_ptr<PlayerRenderer> mRenderer;
    std::string mPackagePath;
    int mShutdownCount = 0;
    int mFramesRun = 0;
    int mExitCode = 0;
    uint64_t mStartNanoseconds = 0;
    // Problems with the game's files reported before this run (FileProblems.h): the run counts its own.
    uint64_t mFileProblemsAtStart = 0;
    PlayerScript mScript;
    // Paths of the screenshots still to take; the first is requested when mScreenshotDeadline >= 0.
    std::deque<std::string> mScreenshots;
    bool mFinalScreenshotAsked = false;
    int mScreenshotDeadline = -1;
    // Time counted or scripted headless runs have waited for asset loads (WaitForAssetLoads), against its budget.
    int64_t mAssetWaitNanoseconds = 0;
};
