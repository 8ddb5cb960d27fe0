// tvr-mcp-project-switch: switches a project's MCP server on at a port, through the engine's own project
// reader and writer, so that a test can start the editor on a copy of a game with its server listening.
//
//   tvr-mcp-project-switch <project file (.tvp)> <port>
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
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: tvr-mcp-project-switch <project file> <port>\n");
        return 2;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const long port = std::strtol(argv[2], nullptr, 10);
    Tvr::Handle<Tvr::AppRoot> root = Tvr::GetEditorRoot(true);
    if (!root.Valid())
    {
        std::fprintf(stderr, "tvr-mcp-project-switch: no engine instance\n");
        return 1;
    }
    auto storage =
        Tvr::Handle<Tvr::StorageInterface>(Tvr::ObjectTracker::CreateObject<Tvr::GenericStorage>(root->GetPool()));
    Tvr::Handle<Tvr::Project> project = root->GetProject();
    if (!project->Load(argv[1], storage))
    {
        std::fprintf(stderr, "tvr-mcp-project-switch: cannot read %s\n", argv[1]);
        return 1;
    }
    project->SetMCPServerEnabled(true);
    project->SetMCPServerPort(static_cast<uint32_t>(port));
    if (!project->Save(argv[1], storage, 0))
    {
        std::fprintf(stderr, "tvr-mcp-project-switch: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
