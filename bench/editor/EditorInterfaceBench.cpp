// The editor interface at scale: creating 10,000 objects one call each, selecting all of them and deleting
// them with undo, and saving a scene of 10,000 objects; each against the same engine work done straight
// on the scene (Reference: no usage gate, selection, undo records or file). And the editor stage's frame
// with its overlays over 10,000 selected objects against the same frame with nothing selected.
#include "bench/editor/EditorInstance.h"
#include "editor/interface/EditorInterface.h"
#include "editor/undo/UndoManager.h"
#include "editor/undo/UndoObjects.h"
#include "engine/app/AppRoot.h"
#include "engine/components/RenderBoundsComponent.h"
#include "engine/core/Archive.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/setup/AppRootSetup.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using Tvr::GameObject;
using Tvr::Handle;

constexpr int kObjects = 10000;

// The editor instance as the interface finds it: its history, usage statistics and an empty scene.
struct Editor
{
    Editor()
    {
        root = Tvr::Bench::MakeEditorInstanceWithScene();
        scene = root->GetSceneManager()->GetCurrentScene();
    }
    ~Editor()
    {
        root->GetUndoManager()->Clear();
        scene = Handle<Tvr::Scene>();
        root = Handle<Tvr::AppRoot>();
        Tvr::AppRoot::DeleteInstance(0);
    }
    void Fill()
    {
        for (int i = 0; i < kObjects; ++i)
        {
            Tvr::CreateEmptyObject();
        }
        root->GetUndoManager()->Clear();
    }
    Handle<Tvr::AppRoot> root;
    Handle<Tvr::Scene> scene;
};

void InterfaceCreate_Tavrel(benchmark::State& state)
{
    double count = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        {
            Editor editor;
            state.ResumeTiming();
            for (int i = 0; i < kObjects; ++i)
            {
                Tvr::CreateEmptyObject();
            }
            state.PauseTiming();
            count = editor.scene->GetObjectCount();
        }
        state.ResumeTiming();
    }
    state.counters["checksum"] = count;
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void InterfaceCreate_Reference(benchmark::State& state)
{
    double count = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        {
            Editor editor;
            state.ResumeTiming();
            for (int i = 0; i < kObjects; ++i)
            {
                Handle<GameObject> object(Tvr::ObjectTracker::CreateObject<GameObject>(editor.scene->GetPool()));
                object->AddComponent<Tvr::RenderBoundsComponent>();
                editor.scene->AddObject(object);
            }
            state.PauseTiming();
            count = editor.scene->GetObjectCount();
        }
        state.ResumeTiming();
    }
    state.counters["checksum"] = count;
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// Select all, then delete the selection as one undo step, as the stage's Delete key does.
void InterfaceDeleteAll_Tavrel(benchmark::State& state)
{
    double count = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        {
            Editor editor;
            editor.Fill();
            state.ResumeTiming();
            Tvr::SelectAllObjects();
            std::vector<Handle<GameObject>> selected(static_cast<size_t>(Tvr::GetSelectionCount()));
            for (size_t i = 0; i < selected.size(); ++i)
            {
                selected[i] = Tvr::FindGameObjectByUniqueID(Tvr::GetSelectedObject(static_cast<int32_t>(i)));
            }
            Tvr::DeleteObjectsWithUndo(selected);
            state.PauseTiming();
            count = kObjects - editor.scene->GetObjectCount() + editor.root->GetUndoManager()->GetCheckpointCount();
        }
        state.ResumeTiming();
    }
    state.counters["checksum"] = count;
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void InterfaceDeleteAll_Reference(benchmark::State& state)
{
    double count = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        {
            Editor editor;
            editor.Fill();
            const std::vector<Handle<GameObject>> objects = editor.scene->GetObjects();
            state.ResumeTiming();
            {
                Tvr::Scene::RemovalBatch batch(*editor.scene);
                for (const Handle<GameObject>& object : objects)
                {
                    editor.scene->RemoveObject(object);
                }
            }
            state.PauseTiming();
            // One step, as the Tavrel half records.
            count = kObjects - editor.scene->GetObjectCount() + 1;
        }
        state.ResumeTiming();
    }
    state.counters["checksum"] = count;
    state.SetItemsProcessed(state.iterations() * kObjects);
}

std::string SavePath()
{
    return (std::filesystem::temp_directory_path() / ("tvr-bench-save-" + std::to_string(::getpid()) + ".sne"))
        .string();
}

void InterfaceSaveScene_Tavrel(benchmark::State& state)
{
    Editor editor;
    editor.Fill();
    const std::string path = SavePath();
    double saved = 0;
    for (auto _ : state)
    {
        saved += Tvr::SaveScene(path.c_str(), false) ? 1 : 0;
    }
    std::remove(path.c_str());
    state.counters["checksum"] = saved > 0 ? editor.scene->GetObjectCount() : 0;
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// The scene file's archive only, without encoding or writing it.
void InterfaceSaveScene_Reference(benchmark::State& state)
{
    Editor editor;
    editor.Fill();
    for (auto _ : state)
    {
        Handle<Tvr::Archive> archive = Tvr::SceneFile::Write(editor.scene, false, nullptr);
        benchmark::DoNotOptimize(archive.Get());
    }
    state.counters["checksum"] = editor.scene->GetObjectCount();
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// Every object selected, so that each draws its outline (the most the overlays draw for a scene).
void EditorOverlays_Tavrel(benchmark::State& state)
{
    Editor editor;
    editor.Fill();
    Tvr::SelectAllObjects();
    editor.scene->RunFrame();
    for (auto _ : state)
    {
        editor.scene->RunFrame();
    }
    state.counters["checksum"] = editor.scene->GetObjectCount();
    state.counters["meshes"] = static_cast<double>(editor.root->GetRenderContext()->GetDrawList().size());
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// The same scene with nothing selected: the overlays then draw no outline, so the difference is what
// drawing 10,000 outlines costs.
void EditorOverlays_Reference(benchmark::State& state)
{
    Editor editor;
    editor.Fill();
    Tvr::ClearSelection();
    editor.scene->RunFrame();
    for (auto _ : state)
    {
        editor.scene->RunFrame();
    }
    state.counters["checksum"] = editor.scene->GetObjectCount();
    state.SetItemsProcessed(state.iterations() * kObjects);
}
} // namespace

BENCHMARK(InterfaceCreate_Tavrel)->Name("InterfaceCreate/Tavrel")->Unit(benchmark::kMillisecond);
BENCHMARK(InterfaceCreate_Reference)->Name("InterfaceCreate/Reference")->Unit(benchmark::kMillisecond);
BENCHMARK(InterfaceDeleteAll_Tavrel)->Name("InterfaceDeleteAll/Tavrel")->Unit(benchmark::kMillisecond);
BENCHMARK(InterfaceDeleteAll_Reference)->Name("InterfaceDeleteAll/Reference")->Unit(benchmark::kMillisecond);
BENCHMARK(InterfaceSaveScene_Tavrel)->Name("InterfaceSaveScene/Tavrel")->Unit(benchmark::kMillisecond);
BENCHMARK(InterfaceSaveScene_Reference)->Name("InterfaceSaveScene/Reference")->Unit(benchmark::kMillisecond);
BENCHMARK(EditorOverlays_Tavrel)->Name("EditorOverlays/Tavrel")->Unit(benchmark::kMillisecond);
BENCHMARK(EditorOverlays_Reference)->Name("EditorOverlays/Reference")->Unit(benchmark::kMillisecond);
