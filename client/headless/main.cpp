// tavrel-headless: a player without a window. It loads a data package (or packs a project folder into
// one), loads the project and its first scene through the engine's host interface, runs a set number of
// frames with a fixed step, feeds scripted input, changes scene when the script says so, and reports.
//
//   tavrel-headless [--frames N] [--delta S] [--script FILE] [--report] <data.tvk | project folder>
//
// Script lines: "frame N <command> <arguments>", '#' starts a comment. Commands: key-down CODE,
// key-up CODE, mouse-down X Y BUTTON, mouse-up X Y BUTTON [double], mouse-move X Y DX DY,
// mouse-drag X Y DX DY BUTTON, scroll AMOUNT, type TEXT, button CONTROLLER BUTTON 0|1,
// axis CONTROLLER AXIS VALUE, window-size W H, load-scene PATH. Events of a frame are fed before it runs.

#include "client/host/AssetWait.h"
#include "client/host/SceneReport.h"
#include "engine/app/AppRoot.h"
#include "engine/app/PackageStorage.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/ObjectTracker.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/setup/HostInterface.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr int kExitUsage = 2;
constexpr int kExitPackage = 3;
constexpr int kExitProject = 4;
constexpr int kExitScene = 5;
constexpr int kExitScript = 6;

struct LogCounter
{
    std::mutex mutex;
    int lines = 0;
    int errors = 0;
};
LogCounter gLog;

// The engine may log from worker threads.
void OnLog(const char* text)
{
    std::lock_guard<std::mutex> lock(gLog.mutex);
    ++gLog.lines;
    std::fprintf(stderr, "log: %s\n", text != nullptr ? text : "");
}

void OnLogError(const char* text)
{
    std::lock_guard<std::mutex> lock(gLog.mutex);
    ++gLog.lines;
    ++gLog.errors;
    std::fprintf(stderr, "log error: %s\n", text != nullptr ? text : "");
}

struct Options
{
    std::string input;
    std::string script;
    int frames = 60;
    float delta = 1.0f / 60.0f;
    bool report = false;
};

struct ScriptEvent
{
    int frame = 0;
    int line = 0;
    std::string command;
    std::vector<std::string> arguments;
    // The rest of the line after the command, for "type" and "load-scene" whose argument may hold spaces.
    std::string text;
};

void PrintUsage()
{
    std::fprintf(stderr, "usage: tavrel-headless [--frames N] [--delta S] [--script FILE] [--report] "
                         "<data.tvk | project folder>\n");
}

bool ParseInt(const std::string& text, int& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && ptr == end;
}

bool ParseFloat(const std::string& text, float& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && ptr == end;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--frames" && hasValue)
        {
            if (!ParseInt(argv[++i], options.frames) || options.frames < 0)
            {
                std::fprintf(stderr, "tavrel-headless: --frames needs a whole number of at least 0\n");
                return false;
            }
        }
        else if (argument == "--delta" && hasValue)
        {
            if (!ParseFloat(argv[++i], options.delta) || !(options.delta > 0.0f))
            {
                std::fprintf(stderr, "tavrel-headless: --delta needs a number of seconds above 0\n");
                return false;
            }
        }
        else if (argument == "--script" && hasValue)
        {
            options.script = argv[++i];
        }
        else if (argument == "--report")
        {
            options.report = true;
        }
        else if (!argument.empty() && argument[0] != '-' && options.input.empty())
        {
            options.input = argument;
        }
        else
        {
            std::fprintf(stderr, "tavrel-headless: unknown or incomplete option \"%s\"\n", argument.c_str());
            return false;
        }
    }
    if (options.input.empty())
    {
        std::fprintf(stderr, "tavrel-headless: no data package or project folder given\n");
        return false;
    }
    return true;
}

// How many numeric arguments each command takes, and whether it takes free text instead.
struct CommandShape
{
    const char* name;
    size_t minimum;
    size_t maximum;
    bool text;
};
constexpr CommandShape kCommands[] = {
    {"key-down", 1, 1, false},   {"key-up", 1, 1, false},     {"mouse-down", 3, 3, false},  {"mouse-up", 3, 4, false},
    {"mouse-move", 4, 4, false}, {"mouse-drag", 5, 5, false}, {"scroll", 1, 1, false},      {"type", 0, 0, true},
    {"button", 3, 3, false},     {"axis", 3, 3, false},       {"window-size", 2, 2, false}, {"load-scene", 0, 0, true},
};

bool ParseScript(const std::string& path, std::vector<ScriptEvent>& events)
{
    std::ifstream file(path);
    if (!file)
    {
        std::fprintf(stderr, "tavrel-headless: cannot read the script \"%s\"\n", path.c_str());
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(file, line))
    {
        ++number;
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
        {
            continue;
        }
        std::istringstream words(line);
        std::string keyword;
        std::string frame;
        ScriptEvent event;
        event.line = number;
        words >> keyword >> frame >> event.command;
        const CommandShape* shape = nullptr;
        for (const CommandShape& candidate : kCommands)
        {
            if (event.command == candidate.name)
            {
                shape = &candidate;
            }
        }
        if (keyword != "frame" || !ParseInt(frame, event.frame) || event.frame < 0 || shape == nullptr)
        {
            std::fprintf(stderr, "tavrel-headless: %s:%d: expected \"frame N <command> ...\" with a known command\n",
                         path.c_str(), number);
            return false;
        }
        if (shape->text)
        {
            std::getline(words, event.text);
            const size_t start = event.text.find_first_not_of(" \t");
            event.text = start == std::string::npos ? "" : event.text.substr(start);
            if (event.text.empty())
            {
                std::fprintf(stderr, "tavrel-headless: %s:%d: \"%s\" needs a text\n", path.c_str(), number,
                             event.command.c_str());
                return false;
            }
        }
        else
        {
            std::string word;
            while (words >> word)
            {
                float unused = 0.0f;
                if (!(event.command == "mouse-up" && word == "double") && !ParseFloat(word, unused))
                {
                    std::fprintf(stderr, "tavrel-headless: %s:%d: \"%s\" is not a number\n", path.c_str(), number,
                                 word.c_str());
                    return false;
                }
                event.arguments.push_back(word);
            }
            if (event.arguments.size() < shape->minimum || event.arguments.size() > shape->maximum)
            {
                std::fprintf(stderr, "tavrel-headless: %s:%d: wrong number of arguments for \"%s\"\n", path.c_str(),
                             number, event.command.c_str());
                return false;
            }
        }
        events.push_back(event);
    }
    // Events of one frame keep the order of the script.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return true;
}

float Number(const ScriptEvent& event, size_t index)
{
    float value = 0.0f;
    ParseFloat(event.arguments[index], value);
    return value;
}

int Whole(const ScriptEvent& event, size_t index)
{
    return static_cast<int>(Number(event, index));
}

// Key codes 0 to 63 are bits of the key set; anything else has no bit.
uint64_t KeyBit(const ScriptEvent& event)
{
    const int code = Whole(event, 0);
    return code >= 0 && code < 64 ? uint64_t{1} << code : 0;
}

struct RunState
{
    int sceneChanges = 0;
    int failedSceneChanges = 0;
    int inputEvents = 0;
};

void Feed(const ScriptEvent& event, RunState& state)
{
    const std::string& c = event.command;
    if (c == "load-scene")
    {
        if (LoadScene(event.text.c_str()))
        {
            ++state.sceneChanges;
        }
        else
        {
            ++state.failedSceneChanges;
            std::fprintf(stderr, "tavrel-headless: frame %d: cannot load the scene \"%s\"\n", event.frame,
                         event.text.c_str());
        }
        return;
    }
    ++state.inputEvents;
    if (c == "key-down")
    {
        KeyDown(KeyBit(event));
    }
    else if (c == "key-up")
    {
        KeyUp(KeyBit(event));
    }
    else if (c == "mouse-down")
    {
        MouseDownEvent(Number(event, 0), Number(event, 1), Whole(event, 2));
    }
    else if (c == "mouse-up")
    {
        MouseUpEvent(Number(event, 0), Number(event, 1), event.arguments.size() > 3, Whole(event, 2));
    }
    else if (c == "mouse-move")
    {
        MouseMovedEvent(Number(event, 0), Number(event, 1), Number(event, 2), Number(event, 3));
    }
    else if (c == "mouse-drag")
    {
        MouseDragEvent(Number(event, 0), Number(event, 1), Number(event, 2), Number(event, 3), Whole(event, 4));
    }
    else if (c == "scroll")
    {
        MouseScrolledEvent(Number(event, 0));
    }
    else if (c == "type")
    {
        TypedKeys(event.text.c_str());
    }
    else if (c == "button")
    {
        ControllerButtonState(Whole(event, 0), Whole(event, 1), Whole(event, 2) != 0);
    }
    else if (c == "axis")
    {
        ControllerAxisMoved(Whole(event, 0), Whole(event, 1), Number(event, 2));
    }
    else if (c == "window-size")
    {
        SetWindowSize(Whole(event, 0), Whole(event, 1));
    }
}

bool ReadWholeFile(const fs::path& path, std::vector<uint8_t>& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// A project folder holds its project file named after the folder; a package holds it as "project.tvp".
fs::path FindProjectFile(const fs::path& folder)
{
    const fs::path named = folder / (folder.filename().string() + ".tvp");
    if (fs::is_regular_file(named))
    {
        return named;
    }
    std::vector<fs::path> candidates;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
    {
        if (entry.is_regular_file() && entry.path().extension() == ".tvp")
        {
            candidates.push_back(entry.path());
        }
    }
    // Listings come in no set order: take the first by name so that runs agree.
    std::sort(candidates.begin(), candidates.end());
    return candidates.empty() ? fs::path() : candidates.front();
}

// Packs a project folder into a temporary package the way an export names its members: paths relative to
// the folder with "/" between folders, and the project file as "project.tvp". Hidden files stay out.
bool PackFolder(const fs::path& folder, std::string& packagePath)
{
    const fs::path projectFile = FindProjectFile(folder);
    if (projectFile.empty())
    {
        std::fprintf(stderr, "tavrel-headless: no project file (.tvp) in \"%s\"\n", folder.c_str());
        return false;
    }
    std::string pattern = (fs::temp_directory_path() / "tavrel-headless-XXXXXX").string();
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0)
    {
        std::fprintf(stderr, "tavrel-headless: cannot create a temporary package\n");
        return false;
    }
    close(descriptor);
    packagePath = pattern;

    const int pool = Tvr::GetAppRoot()->GetPool();
    Tvr::Handle<Tvr::PackageStorage> package(Tvr::ObjectTracker::CreateObject<Tvr::PackageStorage>(pool));
    if (!package->SetOutputPackage(packagePath.c_str()))
    {
        std::fprintf(stderr, "tavrel-headless: cannot write the temporary package \"%s\"\n", packagePath.c_str());
        return false;
    }
    std::vector<fs::path> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
    {
        if (it->path().filename().string().starts_with("."))
        {
            if (it->is_directory())
            {
                it.disable_recursion_pending();
            }
            continue;
        }
        if (it->is_regular_file())
        {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
    {
        const std::string name =
            file == projectFile ? std::string("project.tvp") : fs::relative(file, folder).generic_string();
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(file, bytes) || (!bytes.empty() && !package->Save(name.c_str(), bytes.data(), bytes.size())))
        {
            std::fprintf(stderr, "tavrel-headless: cannot pack \"%s\"\n", file.c_str());
            return false;
        }
    }
    package->CommitToDisk();
    return true;
}

int Run(const Options& options)
{
    std::vector<ScriptEvent> events;
    if (!options.script.empty() && !ParseScript(options.script, events))
    {
        return kExitScript;
    }

    std::string packagePath = options.input;
    std::string temporaryPackage;
    std::error_code error;
    if (fs::is_directory(options.input, error))
    {
        if (!PackFolder(options.input, temporaryPackage))
        {
            if (!temporaryPackage.empty())
            {
                fs::remove(temporaryPackage, error);
            }
            return kExitPackage;
        }
        packagePath = temporaryPackage;
    }
    // As in the player: the engine's built-in assets travel in the package under their own prefix.
    SetInternalAssetDirectoryPath(Tvr::AssetDatabase::kInternalPrefix);
    const bool packageOpened = SetPlayerPackage(packagePath.c_str());
    if (!temporaryPackage.empty())
    {
        // The package storage keeps its descriptor open: the name can go at once.
        fs::remove(temporaryPackage, error);
    }
    if (!packageOpened)
    {
        std::fprintf(stderr, "tavrel-headless: cannot open the data package \"%s\"\n", options.input.c_str());
        return kExitPackage;
    }
    if (!LoadProject("project.tvp"))
    {
        std::fprintf(stderr, "tavrel-headless: cannot load the project \"project.tvp\" from \"%s\"\n",
                     options.input.c_str());
        return kExitProject;
    }
    const ProjectInfo info = GetProjectInfo();
    const std::string firstScene = info.startScenePath != nullptr ? info.startScenePath : "";
    if (firstScene.empty())
    {
        std::fprintf(stderr, "tavrel-headless: the project names no start scene\n");
        return kExitScene;
    }
    int width = 0;
    int height = 0;
    GetViewportSize(&width, &height);
    SetWindowSize(width, height);
    if (!LoadScene(firstScene.c_str()))
    {
        std::fprintf(stderr, "tavrel-headless: cannot load the scene \"%s\"\n", firstScene.c_str());
        return kExitScene;
    }

    RunState state;
    SetFixedDelta(options.delta);
    size_t next = 0;
    int64_t assetWait = 0;
    for (int frame = 0; frame < options.frames; ++frame)
    {
        for (; next < events.size() && events[next].frame == frame; ++next)
        {
            Feed(events[next], state);
        }
        // The same script gives the same report only if each frame finds the same files loaded, however busy
        // the machine: a scene's dialog script would otherwise arrive after the frames that start it in one
        // run and before them in the next.
        WaitForAssetLoads(assetWait);
        RunFrame();
    }
    const size_t unreached = events.size() - next;
    SettleAssetLoads(assetWait);

    Tvr::Handle<Tvr::AppRoot> root = Tvr::GetAppRoot();
    // Sequences still running after the last frame: what the scene's scripts (events, clicks) left going.
    const size_t runningActions =
        root->GetActionMonitor().Valid() ? root->GetActionMonitor()->GetRunningActions().size() : 0;
    if (options.report)
    {
        int lines = 0;
        int errors = 0;
        {
            std::lock_guard<std::mutex> lock(gLog.mutex);
            lines = gLog.lines;
            errors = gLog.errors;
        }
        std::printf("tavrel-headless report\n");
        std::printf("  package:         %s\n", options.input.c_str());
        std::printf("  project:         %s\n", info.title != nullptr ? info.title : "");
        std::printf("  frames run:      %d (fixed step %.6f s, %.3f s of game time)\n", options.frames,
                    static_cast<double>(options.delta), static_cast<double>(GetSecondsSinceStart()));
        std::printf("  actions running: %zu\n", runningActions);
        std::printf("  scene changes:   %d (%d failed)\n", state.sceneChanges, state.failedSceneChanges);
        std::printf("  input events:    %d (%zu scripted events after the last frame)\n", state.inputEvents, unreached);
        std::printf("  log lines seen:  %d (%d errors)\n", lines, errors);
        std::printf("  nothing was drawn and no screenshot was written (this host does not draw)\n");
        // The scene part is the same text tavrel-player prints, so one reader serves both.
        std::fputs(DescribeCurrentScene().c_str(), stdout);
    }
    return state.failedSceneChanges > 0 ? kExitScene : 0;
}
} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
    {
        PrintUsage();
        return kExitUsage;
    }
    SetLoggerCallbacks(OnLog, OnLogError);
    const int result = Run(options);
    DisposeEngine();
    SetLoggerCallbacks(nullptr, nullptr);
    return result;
}
