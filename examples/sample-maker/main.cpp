// tavrel-make-sample: writes the sample game (project, scenes, both text databases) into a folder that
// already holds its pictures and sounds (scripts/make-sample makes those first).
//
//   tavrel-make-sample FOLDER [--start SCENE]
//
// --start makes another scene the start scene, to try one scene alone.
#include "engine/app/AppRoot.h"
#include "engine/core/ObjectIdentifier.h"
#include "engine/game/Project.h"
#include "engine/setup/AppRootSetup.h"
#include "examples/sample-maker/SampleMaker.h"
#include "examples/sample-maker/SceneBuilders.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace
{
// Identifiers of objects and variables come from a counter and a seeded generator instead of the clock,
// so that the same maker writes the same bytes: the committed game can be checked against its maker.
uint64_t gIdentifierTicks = 0;
uint64_t CountedClock()
{
    return ++gIdentifierTicks;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--start"))
    {
        std::fprintf(stderr, "usage: tavrel-make-sample FOLDER [--start SCENE]\n");
        return 2;
    }
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(argv[1], error);
    std::filesystem::create_directories(folder, error);
    if (error)
    {
        std::fprintf(stderr, "tavrel-make-sample: cannot create the folder \"%s\"\n", argv[1]);
        return 1;
    }
    // Writing the game plays nothing: no sound device is needed.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Tvr::SetPersistentIdentifierClock(CountedClock);
    std::srand(1);
    Tvr::Handle<Tvr::AppRoot> root = Tvr::GetPlayerRoot(true, 0);
    if (!root.Valid())
    {
        std::fprintf(stderr, "tavrel-make-sample: no engine instance\n");
        return 1;
    }
    bool made = true;
    {
        Sample::SampleContext context(root, folder);
        Tvr::Handle<Tvr::Project> project = context.GetProject();
        project->SetTitle("The Lighthouse Keeper");
        project->SetCompany("Tavrel");
        project->SetCopyright("Free to use");
        project->SetViewportSize({1280.0f, 720.0f});
        project->SetStartScenePath(argc == 4 ? argv[3] : Sample::kTitleScene);

        context.AddText("Game Title", "The Lighthouse Keeper", "灯台守");
        // The variables the scenes share: the chapter reached (2 once the lamp is to be lit), the language
        // shown (0 English, 1 Japanese) and the visits to the title.
        Sample::ProjectVariable(context, "chapter");
        Sample::ProjectVariable(context, "language");
        Sample::ProjectVariable(context, "visits");

        made = Sample::MakeTitleScene(context) && made;
        made = Sample::MakeShoreScene(context) && made;
        made = Sample::MakeLighthouseScene(context) && made;
        made = Sample::MakeLampRoomScene(context) && made;
        made = context.SaveTexts() && made;
        made = context.SaveProject() && made;
    }
    const int pool = root->GetPool();
    root.Clear();
    Tvr::AppRoot::DeleteInstance(pool);
    if (!made)
    {
        return 1;
    }
    std::printf("sample game written to %s\n", folder.c_str());
    return 0;
}
