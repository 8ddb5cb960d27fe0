// tavrel-player: runs one exported game from its data package "data.tvk", found in "Assets/" inside the
// program's folder or in the folder that holds the program's folder.
//
//   tavrel-player [--headless] [--frames N] [--screenshot out.png] [--report-startup] [package]
//
// --headless runs without a display (EGL); --frames quits after N drawn frames; --screenshot writes the
// last frame as a PNG when the run ends; a package named on the command line replaces the search.
#include "client/host/Client.h"
#include "player_macos/FileSystem_MacOS.h"
#include "player_macos/InputSystem_MacOS.h"
#include "player_macos/PlayerClient_MacOS.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

namespace
{
PlayerClient_MacOS gClient_MacOS;
FileSystem_MacOS gFileSystem_MacOS;
InputSystem_MacOS gInputSystem_MacOS;

bool ParseOptions(int argc, char** argv, PlayerOptions& options)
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
    if (options.headless && options.frames < 0)
    {
        // A headless run has no window to close: without a count it draws one frame.
        options.frames = 1;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    PlayerOptions options;
    if (!ParseOptions(argc, argv, options))
    {
        std::fprintf(stderr, "usage: tavrel-player [--headless] [--frames N] [--screenshot out.png] "
                             "[--report-startup] [package]\n");
        return 2;
    }
    gClient = &gClient_MacOS;
    gFileSystem = &gFileSystem_MacOS;
    gInputSystem = &gInputSystem_MacOS;

    ClientDescription description;
    ClientInputDescription inputDescription;
    gClient_MacOS.SetOptions(options);
    gClient->Initialize(description, inputDescription);
    gClient->Update();
    // The loop ends once termination was approved, which has shut the client down.
    gClient->Shutdown();
    return options.headless ? gClient_MacOS.GetExitCode() : 0;
}
