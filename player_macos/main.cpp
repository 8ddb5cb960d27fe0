// tavrel-player: runs one exported game from its data package "data.tvk", found in "Assets/" inside the
// program's folder or in the folder that holds the program's folder.
//
//   tavrel-player [--headless] [--frames N] [--screenshot out.png] [--report] [--report-startup]
//                 [--trace-input] [--script file] [--screenshots folder] [package]
//
// --headless runs without a display (EGL), each frame one fixed physics step long; --frames quits after N
// drawn frames; --screenshot writes the render back end's screenshot, taken right after those frames, as a
// PNG; --report prints the scene report (scene, objects, their world places and component kinds) on
// standard output when the run ends; --report-startup prints the seconds from start to the first drawn
// frame; --trace-input prints every input call made to the engine on standard output; --script plays a
// scripted run (input into the window at the frames it names, screenshots into the --screenshots folder,
// checks of the scene and variables; see PlayerScript) and, without --frames, ends when it is done; a
// package named on the command line replaces the search.
#include "client/host/Client.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/setup/HostInterface.h"
#include "player_macos/FileSystem_MacOS.h"
#include "player_macos/InputSystem_MacOS.h"
#include "player_macos/PlayerClient_MacOS.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace
{
PlayerClient_MacOS gClient_MacOS;
FileSystem_MacOS gFileSystem_MacOS;
InputSystem_MacOS gInputSystem_MacOS;

// Each engine input call printed on one line, then made.
InputSystem_Base::EngineInput TracingInput()
{
    InputSystem_Base::EngineInput calls = InputSystem_Base::HostInterfaceInput();
    calls.mouseDown = [](float x, float y, int b)
    {
        std::printf("input: mouse-down %d %.1f %.1f\n", b, x, y);
        MouseDownEvent(x, y, b);
    };
    calls.mouseUp = [](float x, float y, bool d, int b)
    {
        std::printf("input: mouse-up %d %.1f %.1f%s\n", b, x, y, d ? " double" : "");
        MouseUpEvent(x, y, d, b);
    };
    calls.mouseMoved = [](float x, float y, float dx, float dy)
    {
        std::printf("input: mouse-move %.1f %.1f %.1f %.1f\n", x, y, dx, dy);
        MouseMovedEvent(x, y, dx, dy);
    };
    calls.mouseDrag = [](float x, float y, float dx, float dy, int b)
    {
        std::printf("input: mouse-drag %d %.1f %.1f %.1f %.1f\n", b, x, y, dx, dy);
        MouseDragEvent(x, y, dx, dy, b);
    };
    calls.mouseScrolled = [](float amount)
    {
        std::printf("input: scroll %.1f\n", amount);
        MouseScrolledEvent(amount);
    };
    calls.keyDown = [](uint64_t mask)
    {
        std::printf("input: key-down %d\n", __builtin_ctzll(mask));
        KeyDown(mask);
    };
    calls.keyUp = [](uint64_t mask)
    {
        std::printf("input: key-up %d\n", __builtin_ctzll(mask));
        KeyUp(mask);
    };
    calls.typedKeys = [](const char* text)
    {
        if (text != nullptr && text[0] != '\0')
        {
            std::printf("input: typed \"%s\"\n", text);
        }
        TypedKeys(text);
    };
    calls.controllerButton = [](int c, int b, bool pressed)
    {
        if (pressed)
        {
            std::printf("input: controller-button %d %d\n", c, b);
        }
        ControllerButtonState(c, b, pressed);
    };
    return calls;
}

bool ParseOptions(int argc, char** argv, PlayerOptions& options, bool& traceInput)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--headless")
        {
            options.headless = true;
        }
        else if (argument == "--frames" && hasValue)
        {
            const char* text = argv[++i];
            const char* end = text + std::strlen(text);
            auto [ptr, error] = std::from_chars(text, end, options.frames);
            if (error != std::errc() || ptr != end || options.frames < 0)
            {
                std::fprintf(stderr, "tavrel-player: --frames needs a whole number of at least 0\n");
                return false;
            }
        }
        else if (argument == "--screenshot" && hasValue)
        {
            options.screenshotPath = argv[++i];
        }
        else if (argument == "--script" && hasValue)
        {
            options.scriptPath = argv[++i];
        }
        else if (argument == "--screenshots" && hasValue)
        {
            options.screenshotFolder = argv[++i];
        }
        else if (argument == "--trace-input")
        {
            traceInput = true;
        }
        else if (argument == "--report")
        {
            options.report = true;
        }
        else if (argument == "--report-startup")
        {
            options.reportStartup = true;
        }
        else if (!argument.empty() && argument[0] != '-' && options.packagePath.empty())
        {
            options.packagePath = argument;
        }
        else
        {
            std::fprintf(stderr, "tavrel-player: unknown or incomplete option \"%s\"\n", argument.c_str());
            return false;
        }
    }
    if (options.headless && options.frames < 0 && options.scriptPath.empty())
    {
        // A headless run has no window to close: without a count or a script it draws one frame.
        options.frames = 1;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    PlayerOptions options;
    bool traceInput = false;
    if (!ParseOptions(argc, argv, options, traceInput))
    {
        std::fprintf(stderr, "usage: tavrel-player [--headless] [--frames N] [--screenshot out.png] "
                             "[--report] [--report-startup] [--trace-input] [--script file] [--screenshots folder] "
                             "[package]\n");
        return 2;
    }
#ifdef TVR_STEAM_PLAYER
    // The store flavour: the store platform and transport. With no store client on this system the
    // stand-in service starts only when TVR_STEAM_SERVICE=1 says so.
    const char* service = std::getenv("TVR_STEAM_SERVICE");
    Tvr::SetSteamLayer(true, service != nullptr && std::strcmp(service, "1") == 0);
#endif
    gClient = &gClient_MacOS;
    gFileSystem = &gFileSystem_MacOS;
    gInputSystem = &gInputSystem_MacOS;
    if (traceInput)
    {
        // Lines go out as they come, so a watcher sees them while the player runs.
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        gInputSystem_MacOS.SetEngineInput(TracingInput());
    }

    ClientDescription description;
    ClientInputDescription inputDescription;
    gClient_MacOS.SetOptions(options);
    gClient->Initialize(description, inputDescription);
    gClient->Update();
    // The loop ends once termination was approved, which has shut the client down.
    gClient->Shutdown();
    return gClient_MacOS.GetExitCode();
}
