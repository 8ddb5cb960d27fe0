// The Objects pane's ImGui frame on a scene of 10,000 objects (100 top-level objects of 99 children each,
// one of them open because a child is selected) against the same frame on an empty scene: the difference
// is what the pane costs a big scene each editor frame. The checksum counts the frames built.
#include "bench/editor/EditorInstance.h"
#include "editor/panes/ObjectsPane.h"
#include "editor/shell/EditorTheme.h"
#include "editor/windows/ImGui_BgFX.h"
#include "engine/scene/GameObject.h"

#include <benchmark/benchmark.h>
#include <imgui/imgui.h>

#include <vector>

namespace
{
using Tvr::GameObject;
using Tvr::Handle;

constexpr int kRoots = 100;
constexpr int kChildren = 99;

struct PaneFrame
{
    Handle<Tvr::AppRoot> root;
    ObjectsPane pane;
};

// The editor instance with its scene and an ImGui context with the editor's fonts, shared by both cases.
PaneFrame& Shared()
{
    static PaneFrame sFrame;
    static const bool sReady = [](PaneFrame& frame)
    {
        frame.root = Tvr::Bench::MakeEditorInstanceWithScene();
        ImGui_BgFX::create(1.0f);
        ImGui_BgFX::AddMergedFonts();
        ApplyEditorStyle(false);
        return true;
    }(sFrame);
    (void)sReady;
    return sFrame;
}

// The big scene's objects, children after their parents; the first child of the first parent comes first.
std::vector<Handle<GameObject>> Populate(const Handle<Tvr::Scene>& scene)
{
    std::vector<Handle<GameObject>> objects;
    for (int r = 0; r < kRoots; ++r)
    {
        Handle<GameObject> parent(Tvr::ObjectTracker::CreateObject<GameObject>(scene->GetPool()));
        parent->GetName()->Set("Folder");
        scene->AddObject(parent);
        objects.push_back(parent);
        for (int c = 0; c < kChildren; ++c)
        {
            Handle<GameObject> child(Tvr::ObjectTracker::CreateObject<GameObject>(scene->GetPool()));
            child->GetName()->Set("Object");
            scene->AddObject(child);
            scene->ChangeParent(child, parent, -1);
            objects.push_back(child);
        }
    }
    return objects;
}

void DrawFrame(PaneFrame& frame)
{
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280, 720);
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(250, 600));
    ImGui::Begin("Objects", nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoTitleBar);
    frame.pane.visible = true;
    frame.pane.DrawContents(nullptr);
    ImGui::End();
    ImGui::Render();
}

void Run(benchmark::State& state, bool big)
{
    PaneFrame& frame = Shared();
    Handle<Tvr::Scene> scene = frame.root->GetSceneManager()->GetCurrentScene();
    std::vector<Handle<GameObject>> objects;
    if (big)
    {
        objects = Populate(scene);
        Tvr::SetSelection(objects[1]->GetUniqueID());
    }
    // The first frames lay the window out and open the selected object's branch.
    for (int i = 0; i < 3; ++i)
    {
        DrawFrame(frame);
    }
    double frames = 0;
    for (auto _ : state)
    {
        DrawFrame(frame);
        benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
        frames += 1;
    }
    state.counters["checksum"] = frames > 0 ? 1.0 : 0.0;
    state.counters["listed"] = static_cast<double>(frame.pane.ListedRows().size());
    state.counters["drawn"] = static_cast<double>(frame.pane.DrawnRows().size());
    Tvr::ClearSelection();
    for (auto object = objects.rbegin(); object != objects.rend(); ++object)
    {
        scene->RemoveObject(*object);
    }
}

void ObjectsPane_Baseline(benchmark::State& state)
{
    Run(state, false);
}

void ObjectsPane_Tavrel(benchmark::State& state)
{
    Run(state, true);
}
} // namespace

BENCHMARK(ObjectsPane_Baseline)->Name("ObjectsPane/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(ObjectsPane_Tavrel)->Name("ObjectsPane/Tavrel")->Unit(benchmark::kMicrosecond);
