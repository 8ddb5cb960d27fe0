// The scene tool behind the player scene tests: writes a registered case's package through the engine's
// own project and scene writers, and checks a report of a run against the case.
//
//   <tool> list
//   <tool> write <case> <package.tvk>
//   <tool> check <case> <report file>

#include "engine/app/PackageStorage.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/scene/SceneFile.h"
#include "engine/setup/AppRootSetup.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/Instances.h"
#include "tests/support/PlayerSceneCase.h"
#include "tests/support/SceneBuilder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
using Tvr::Handle;
using Tvr::Test::PlayerSceneCase;

// Names are compared exactly and the first match wins. On a miss it prints the message itself and
// returns null, so main only has to turn null into an exit code.
const PlayerSceneCase* FindCase(const std::string& name)
{
    for (const PlayerSceneCase& sceneCase : Tvr::Test::PlayerSceneCases())
    {
        if (sceneCase.name == name)
        {
            return &sceneCase;
        }
    }
    std::fprintf(stderr, "player scenes: no case \"%s\"\n", name.c_str());
    return nullptr;
}

// The scene goes through two forms, first an archive and then encoded bytes. An invalid archive
// returns false before anything is stored under the path, and otherwise the storage's own answer
// decides.
bool SaveScene(Tvr::PackageStorage& package, const std::string& path, const Handle<Tvr::Scene>& scene, bool forPlay)
{
    Handle<Tvr::Archive> archive = Tvr::SceneFile::Write(scene, forPlay, nullptr);
    if (!archive.Valid())
    {
        return false;
    }
    const std::vector<unsigned char> bytes = Tvr::Test::EncodeArchive(archive);
    return package.Save(path.c_str(), bytes.data(), bytes.size());
}

// Everything built here stays in the caller's context, on failure as on success, because main
// hands the same context to Release whatever this returns.
int Write(const PlayerSceneCase& sceneCase, const std::string& packagePath, Tvr::Test::PlayerSceneContext& context)
{
    context.root = Tvr::GetPlayerRoot(true, 0);
    if (!context.root.Valid())
    {
        std::fprintf(stderr, "player scenes: no player instance\n");
        return 1;
    }
    const int pool = context.root->GetPool();
    context.project = Handle<Tvr::Project>(Tvr::ObjectTracker::CreateObject<Tvr::Project>(pool));
    context.project->SetTitle(sceneCase.name.c_str());
    // The path must equal the one the start scene is saved under below, or the project would name
    // a scene that the package does not hold.
    context.project->SetStartScenePath("Start.sne");
    context.scene = Tvr::Test::MakeCurrentScene(context.root);
    // The case's builder runs only now because builders work on what is already in the context:
    // they add objects to the scene, create them in the root's pool and change the project.
    sceneCase.build(context);

    std::error_code error;
    // An old package goes first, so that the size check further down cannot be satisfied by a file
    // from an earlier run.
    std::filesystem::remove(packagePath, error);
    Handle<Tvr::PackageStorage> package(Tvr::ObjectTracker::CreateObject<Tvr::PackageStorage>(pool));
    // The chain stops at the first failure. The loops below keep that false in the same flag and
    // then store nothing more, so one message at the end covers every step.
    bool saved = package->SetOutputPackage(packagePath.c_str()) &&
                 context.project->Save("project.tvp", Handle<Tvr::StorageInterface>(package.Get()), 0) &&
                 SaveScene(*package.Get(), "Start.sne", context.scene, sceneCase.forPlay);
    for (const auto& [path, scene] : context.scenes)
    {
        saved = saved && SaveScene(*package.Get(), path, scene, sceneCase.forPlay);
    }
    for (const auto& [name, bytes] : context.files)
    {
        saved = saved && package->Save(name.c_str(), bytes.data(), bytes.size());
    }
    package->CommitToDisk();
    // With an error code, file_size returns the largest value on failure and not zero, so a
    // missing file is caught by the last test and not by the comparison. A successful call clears
    // whatever the earlier remove left in the code.
    if (!saved || std::filesystem::file_size(packagePath, error) == 0 || error)
    {
        std::fprintf(stderr, "player scenes: cannot write the package \"%s\"\n", packagePath.c_str());
        return 1;
    }
    // The script has a fixed name beside the package: "out/a.tvk" gives "out/input.txt". It is
    // removed even when the case has no script, or the one of a case written earlier to the same
    // folder would stay.
    const std::filesystem::path script = std::filesystem::path(packagePath).parent_path() / "input.txt";
    std::filesystem::remove(script, error);
    if (!sceneCase.inputScript.empty())
    {
        std::ofstream(script) << sceneCase.inputScript;
    }
    std::printf("player scenes: wrote \"%s\" (%d objects in the start scene)\n", packagePath.c_str(),
                context.scene->GetObjectCount());
    return 0;
}

// The scenes the instance does not own are shut down by hand; then the instance goes, so that a sanitizer
// run sees no leak.
void Release(Tvr::Test::PlayerSceneContext& context)
{
    // Each scene is shut down while its handle is still held; the handles are dropped after that,
    // and the instance is released last.
    for (const auto& entry : context.scenes)
    {
        entry.second->Shutdown();
    }
    context.scenes.clear();
    context.scene.Clear();
    context.project.Clear();
    Tvr::Test::ReleaseInstance(context.root);
}

// Returns 1 for a report that cannot be read or parsed as well as for failed expectations, and 0
// only when no failure was recorded.
int Check(const PlayerSceneCase& sceneCase, const std::string& reportPath)
{
    std::ifstream file(reportPath);
    if (!file)
    {
        std::fprintf(stderr, "player scenes: cannot read the report \"%s\"\n", reportPath.c_str());
        return 1;
    }
    std::stringstream text;
    text << file.rdbuf();
    Tvr::Test::PlayerReport report;
    std::string error;
    if (!report.Parse(text.str(), error))
    {
        std::fprintf(stderr, "player scenes: %s: %s\n", sceneCase.name.c_str(), error.c_str());
        return 1;
    }
    Tvr::Test::ReportChecks checks;
    // An empty end scene means the case does not care where the run stopped. A mismatch does not
    // return here, so the case's own check still adds its failures to the same list.
    checks.Expect(sceneCase.endScene.empty() || report.scene == sceneCase.endScene,
                  "the run ended in the scene \"" + report.scene + "\", not " + sceneCase.endScene);
    if (sceneCase.check)
    {
        sceneCase.check(report, checks);
    }
    for (const std::string& failure : checks.failures)
    {
        std::fprintf(stderr, "player scenes: %s: %s\n", sceneCase.name.c_str(), failure.c_str());
    }
    return checks.failures.empty() ? 0 : 1;
}
} // namespace

// Exit codes: 0 for success, 1 when writing or checking failed, 2 for wrong usage or an unknown
// case.
int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "list" && argc == 2)
    {
        for (const PlayerSceneCase& sceneCase : Tvr::Test::PlayerSceneCases())
        {
            std::printf("%s\n", sceneCase.name.c_str());
        }
        return 0;
    }
    // The argument count must match exactly, so a missing or an extra argument falls through to
    // the usage text.
    if ((command == "write" || command == "check") && argc == 4)
    {
        const PlayerSceneCase* sceneCase = FindCase(argv[2]);
        if (sceneCase == nullptr)
        {
            return 2;
        }
        if (command == "check")
        {
            return Check(*sceneCase, argv[3]);
        }
        Tvr::Test::PlayerSceneContext context;
        const int result = Write(*sceneCase, argv[3], context);
        Release(context);
        return result;
    }
    std::fprintf(stderr, "usage: %s list | write <case> <package.tvk> | check <case> <report file>\n",
                 argc > 0 ? argv[0] : "player-scenes");
    return 2;
}
