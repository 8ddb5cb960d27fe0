// tvr-mcp-project-switch: switches a project's MCP server on at a port, through the engine's own project
// reader and writer, so that a test can start the editor on a copy of a game with its server listening.
// With --new it writes a new project's file instead of reading one (what File > New Project writes), so
// that an AI tool can start from an empty folder: the server runs only while a project is open.
//
//   tvr-mcp-project-switch [--new] <project file (.tvp)> <port>
#include "engine/app/AppRoot.h"
#include "engine/app/GenericStorage.h"
#include "engine/core/ObjectTracker.h"
#include "engine/game/Project.h"
#include "engine/setup/AppRootSetup.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const bool fresh = argc == 4 && std::string(argv[1]) == "--new";
    if (argc != 3 && !fresh)
    {
        std::fprintf(stderr, "usage: tvr-mcp-project-switch [--new] <project file> <port>\n");
        return 2;
    }
    const char* path = argv[argc - 2];
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const long port = std::strtol(argv[argc - 1], nullptr, 10);
    Tvr::Handle<Tvr::AppRoot> root = Tvr::GetEditorRoot(true);
    if (!root.Valid())
    {
        std::fprintf(stderr, "tvr-mcp-project-switch: no engine instance\n");
        return 1;
    }
    auto storage =
        Tvr::Handle<Tvr::StorageInterface>(Tvr::ObjectTracker::CreateObject<Tvr::GenericStorage>(root->GetPool()));
    Tvr::Handle<Tvr::Project> project = root->GetProject();
    if (fresh)
    {
        project->Reset();
    }
    else if (!project->Load(path, storage))
    {
        std::fprintf(stderr, "tvr-mcp-project-switch: cannot read %s\n", path);
        return 1;
    }
    project->SetMCPServerEnabled(true);
    project->SetMCPServerPort(static_cast<uint32_t>(port));
    if (!project->Save(path, storage, 0))
    {
        std::fprintf(stderr, "tvr-mcp-project-switch: cannot write %s\n", path);
        return 1;
    }
    return 0;
}
