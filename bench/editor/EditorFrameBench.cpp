// A whole editor frame, headless (EGL on llvmpipe, 1280 x 720): the client's update with the shell drawing
// every pane of the default layout over a copy of the sample game with its shore scene open, against the
// same client's frame on the "No Project" screen; EditorFrame/Tavrel10000 is the shore scene with 10,000
// more objects (100 folders of 99 children, the Objects pane showing its first rows, one folder open). Each iteration
// is one frame; the time is the main thread's CPU time (the frame's build and its hand-over to the GPU layer). The
// software rasteriser works on threads of its own: its share shows in the frame's wall time (counter wall_ms) beyond
// the main thread's.
#include "editor/interface/EditorInterface.h"
#include "editor/shell/EditorShell.h"
#include "editor/windows/EditorClient_Windows.h"
#include "editor/windows/FileSystem_Windows.h"
#include "editor/windows/InputSystem_Windows.h"
#include "engine/app/AppRoot.h"
#include "engine/core/ObjectTracker.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/setup/AppRootSetup.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
namespace fs = std::filesystem;

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The editor as the program runs it, in a scratch folder of its own (preferences and layout included).
class EditorUnderBench
{
public:
    explicit EditorUnderBench(bool withProject, int extraObjects = 0)
    {
        mRoot = fs::temp_directory_path() / ("tavrel-bench-frame-" + std::to_string(getpid()));
        std::error_code error;
        fs::remove_all(mRoot, error);
        fs::create_directories(mRoot / "config");
        setenv("XDG_CONFIG_HOME", (mRoot / "config").c_str(), 1);
        const fs::path project = mRoot / "sample-game";
        fs::copy(std::string(TVR_EXAMPLES_DIR) + "/sample-game", project, fs::copy_options::recursive, error);

        mOldClient = gClient;
        mOldFiles = gFileSystem;
        mOldInput = gInputSystem;
        gClient = &mClient;
        gFileSystem = &mFiles;
        gInputSystem = &mInput;
        EditorOptions options;
        options.headless = true;
        if (withProject)
        {
            options.projectFolder = project.string();
        }
        else
        {
            // Alt held at start: the editor opens no project.
            EditorClient_Windows::SetAltKeyQuery([] { return true; });
        }
        mClient.SetOptions(options);
        ClientDescription description;
        description.title = "Tavrel";
        // The editor program's own asset folder: its shaders and interface pictures.
        mAssets = fs::path(TVR_EDITOR_PROGRAM).parent_path() / "Assets";
        description.assetFolder = mAssets.c_str();
        description.width = 1280;
        description.height = 720;
        ClientInputDescription input;
        mClient.Initialize(description, input);
        Tvr::InstallEditorInterface(Tvr::GetEditorRoot(true));
        AttachShellToHost(mClient);
        if (withProject)
        {
            // The game's busiest scene, as an author would have it open.
            mClient.OpenSceneCommand((project / "Shore.sne").c_str(), true);
        }
        if (extraObjects > 0)
        {
            AddObjects(extraObjects);
        }
        // The first frames build the layout, load the scene's pictures and settle the dock space.
        for (int i = 0; i < 30; ++i)
        {
            mClient.Update();
        }
    }
    ~EditorUnderBench()
    {
        DetachShellFromHost();
        mClient.Shutdown();
        EditorClient_Windows::SetAltKeyQuery(nullptr);
        gClient = mOldClient;
        gFileSystem = mOldFiles;
        gInputSystem = mOldInput;
        unsetenv("XDG_CONFIG_HOME");
        std::error_code error;
        fs::remove_all(mRoot, error);
    }
    EditorClient_Windows& GetClient() { return mClient; }

private:
    // Folders of 99 children each, straight into the open scene (no undo steps: the frame is what is
    // measured); the first child selected, so that its folder's row is open.
    static void AddObjects(int count)
    {
        using Tvr::GameObject;
        using Tvr::Handle;
        Handle<Tvr::AppRoot> root = Tvr::GetEditorRoot(false);
        Handle<Tvr::Scene> scene = root->GetSceneManager()->GetCurrentScene();
        Handle<GameObject> parent;
        uint64_t first = 0;
        for (int i = 0; i < count; ++i)
        {
            Handle<GameObject> object(Tvr::ObjectTracker::CreateObject<GameObject>(scene->GetPool()));
            object->GetName()->Set(i % 100 == 0 ? "Folder" : "Object");
            scene->AddObject(object);
            if (i % 100 == 0)
            {
                parent = object;
            }
            else
            {
                scene->ChangeParent(object, parent, -1);
                if (first == 0)
                {
                    first = object.GetUniqueID();
                }
            }
        }
        Tvr::SetSelection(first);
    }

    fs::path mRoot;
    std::string mAssets;
    EditorClient_Windows mClient;
    FileSystem_Windows mFiles;
    InputSystem_Windows mInput;
    Client* mOldClient = nullptr;
    FileSystem_Base* mOldFiles = nullptr;
    InputSystem_Base* mOldInput = nullptr;
};

void RunFrames(benchmark::State& state, bool withProject, int extraObjects = 0)
{
    EditorUnderBench editor(withProject, extraObjects);
    double wall = 0.0;
    for (auto _ : state)
    {
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuSeconds();
        editor.GetClient().Update();
        const double cpu = ThreadCpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        state.SetIterationTime(cpu);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["frames"] = frames;
    state.counters["wall_ms"] = frames > 0 ? wall * 1000.0 / frames : 0.0;
    state.counters["checksum"] = editor.GetClient().IsActive() ? 1.0 : 0.0;
}

void EditorFrame_Tavrel(benchmark::State& state)
{
    RunFrames(state, true);
}

void EditorFrame_Tavrel10000(benchmark::State& state)
{
    RunFrames(state, true, 10000);
}

void EditorFrame_Reference(benchmark::State& state)
{
    RunFrames(state, false);
}
} // namespace

BENCHMARK(EditorFrame_Tavrel)->Name("EditorFrame/Tavrel")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(EditorFrame_Tavrel10000)->Name("EditorFrame/Tavrel10000")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(EditorFrame_Reference)->Name("EditorFrame/Reference")->Unit(benchmark::kMillisecond)->UseManualTime();
