// The undo history: undo and redo of deleting 1,000 objects with components, against removing and adding
// the same objects straight through the scene; recording one transform drag of 100 objects per frame,
// against capturing the same states only; and the memory a history of 10,000 records holds.
#include "editor/undo/UndoManager.h"
#include "editor/undo/UndoObjects.h"
#include "editor/undo/UndoTransform.h"
#include "engine/app/AppRoot.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneManager.h"
#include "engine/setup/AppRootSetup.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <vector>

namespace
{
using Tvr::GameObject;
using Tvr::Handle;

// The editor instance with its history and an empty current scene holding the objects.
struct Editor
{
    // Builds from the outside in: the root, its pool as the current one, the undo manager, then a
    // scene that is constructed and selected before GetCurrentScene is asked for it. The pool
    // pushed here is popped in the destructor.
    Editor(int objects, bool withComponents)
    {
        root = Tvr::GetEditorRoot(true);
        Tvr::PushCurrentPool(root->GetPool());
        Tvr::InstallUndoManager(root);
        undo = root->GetUndoManager();
        Handle<Tvr::SceneAsset> asset(Tvr::ObjectTracker::CreateObject<Tvr::SceneAsset>(root->GetPool()));
        asset->SetScene(Handle<Tvr::Scene>(Tvr::ObjectTracker::CreateObject<Tvr::Scene>(root->GetPool())));
        root->GetSceneManager()->ConstructScene(asset);
        root->GetSceneManager()->SelectScene(asset);
        scene = root->GetSceneManager()->GetCurrentScene();
        for (int i = 0; i < objects; ++i)
        {
            Handle<GameObject> object(Tvr::ObjectTracker::CreateObject<GameObject>(root->GetPool()));
            // Spreads the objects out by index: number 40 goes to (40, 3), since 40 % 37 is 3.
            object->SetLocalPosition({static_cast<float>(i), static_cast<float>(i % 37)});
            scene->AddObject(object);
            if (withComponents)
            {
                object->AddComponentOfType(static_cast<uint32_t>(Tvr::MakeTypeID("TAGS")));
                object->AddComponentOfType(static_cast<uint32_t>(Tvr::MakeTypeID("PHYS")));
            }
            // The int parameter hides the member of the same name, so this-> is needed to reach
            // the vector.
            this->objects.push_back(object);
        }
    }
    // Clears the history while the scene and objects it refers to are still there, then drops the
    // handles by hand. Left to themselves the members would be destroyed only after this body, and
    // so after DeleteInstance.
    ~Editor()
    {
        undo->Clear();
        objects.clear();
        scene = Handle<Tvr::Scene>();
        undo = Handle<Tvr::UndoManager>();
        root = Handle<Tvr::AppRoot>();
        Tvr::PopCurrentPool();
        Tvr::AppRoot::DeleteInstance(0);
    }
    Handle<Tvr::AppRoot> root;
    Handle<Tvr::UndoManager> undo;
    Handle<Tvr::Scene> scene;
    std::vector<Handle<GameObject>> objects;
};

// Undo then redo of one "Delete Object" of 1,000 objects (the pair timed; each half is about half).
void UndoDelete_Tavrel(benchmark::State& state)
{
    Editor editor(1000, true);
    // The deletion is recorded before the timing starts, so each iteration begins with the objects
    // gone: Undo brings them back and Redo removes them again.
    Tvr::DeleteObjectsWithUndo(editor.objects);
    for (auto _ : state)
    {
        editor.undo->Undo();
        editor.undo->Redo();
    }
    // The loop ends on a Redo, which leaves the objects deleted. One more Undo restores them, so
    // the count can be compared with the reference, whose iterations end with the objects added.
    editor.undo->Undo();
    state.counters["checksum"] = static_cast<double>(editor.scene->GetObjectCount());
    // Two items an iteration, one undo and one redo; the reference counts its removal pass and its
    // adding pass the same way.
    state.SetItemsProcessed(state.iterations() * 2);
}

void UndoDelete_Reference(benchmark::State& state)
{
    Editor editor(1000, true);
    for (auto _ : state)
    {
        for (const Handle<GameObject>& object : editor.objects)
        {
            editor.scene->RemoveObject(object);
        }
        // Adding is a pass of its own, so the scene loses all 1,000 objects before the first
        // returns, as it does between a redo and the next undo.
        for (const Handle<GameObject>& object : editor.objects)
        {
            editor.scene->AddObject(object);
        }
    }
    state.counters["checksum"] = static_cast<double>(editor.scene->GetObjectCount());
    state.SetItemsProcessed(state.iterations() * 2);
}

// One frame of a drag of 100 selected objects: capture, move, then the one record with 100 entries.
void TransformDrag_Tavrel(benchmark::State& state)
{
    Editor editor(100, false);
    // One slot for each of the 100 objects, matched by index and reused from frame to frame, so
    // the size has to follow the count given to Editor.
    std::vector<Tvr::TransformState> before(100);
    for (auto _ : state)
    {
        for (size_t i = 0; i < editor.objects.size(); ++i)
        {
            // The old state has to be captured before the move, as it is the half of the entry
            // that an undo goes back to.
            Tvr::UndoChangeTransform::CaptureTransform(before[i], editor.objects[i]);
            editor.objects[i]->SetPosition(editor.objects[i]->GetPosition() + Tvr::Vector2(1.0f, 0.0f));
        }
        auto record = Tvr::CreateCheckpoint<Tvr::UndoChangeTransform>("Drag", editor.root->GetPool());
        for (size_t i = 0; i < editor.objects.size(); ++i)
        {
            Tvr::TransformState after;
            Tvr::UndoChangeTransform::CaptureTransform(after, editor.objects[i]);
            record->AddEntry(before[i], after, editor.objects[i]);
        }
        editor.undo->AddCheckpoint(record);
        // Keeps the history from growing with the iteration count. The clearing is inside the
        // timed loop, so its cost is spread over the frames that filled the history.
        if (editor.undo->GetCheckpointCount() >= 1000)
        {
            editor.undo->Clear();
        }
    }
    state.counters["checksum"] = 100;
    state.SetItemsProcessed(state.iterations());
}

// Does the same captures and moves but leaves out the second capture, the record and
// AddCheckpoint, so the gap between the two cases is the price of those three.
void TransformDrag_Reference(benchmark::State& state)
{
    Editor editor(100, false);
    std::vector<Tvr::TransformState> before(100);
    for (auto _ : state)
    {
        for (size_t i = 0; i < editor.objects.size(); ++i)
        {
            Tvr::UndoChangeTransform::CaptureTransform(before[i], editor.objects[i]);
            editor.objects[i]->SetPosition(editor.objects[i]->GetPosition() + Tvr::Vector2(1.0f, 0.0f));
        }
        benchmark::DoNotOptimize(before.data());
    }
    state.counters["checksum"] = 100;
    state.SetItemsProcessed(state.iterations());
}

// 10,000 records of the most common kinds (drags of one object, enable and lock flags, deletes and
// creations of one object): the heap they hold, in MB.
void HistoryMemory_Tavrel(benchmark::State& state)
{
    double megabytes = 0.0;
    for (auto _ : state)
    {
        Editor editor(100, true);
        // Read after the editor is built, so the 100 objects and their components are not counted
        // as history.
        const size_t start = mallinfo2().uordblks;
        for (int i = 0; i < 10000; ++i)
        {
            // 100 is not a multiple of 3, so each object meets all three kinds in turn: object 0
            // is dragged at i = 0, has its lock changed at 100, is deleted at 200 and is dragged
            // again at 300.
            const Handle<GameObject>& object = editor.objects[static_cast<size_t>(i % 100)];
            switch (i % 3)
            {
            case 0:
            {
                Tvr::TransformState before;
                Tvr::UndoChangeTransform::CaptureTransform(before, object);
                object->SetPosition(object->GetPosition() + Tvr::Vector2(1.0f, 1.0f));
                Tvr::TransformState after;
                Tvr::UndoChangeTransform::CaptureTransform(after, object);
                auto record = Tvr::CreateCheckpoint<Tvr::UndoChangeTransform>("Drag", editor.root->GetPool());
                record->AddEntry(before, after, object);
                editor.undo->AddCheckpoint(record);
                break;
            }
            case 1:
                // Asks for the opposite of the present flag, so each call is a real change and not
                // a repeat of the same value.
                Tvr::SetObjectLockedWithUndo(object, !object->GetLocked());
                break;
            default:
                Tvr::DeleteObjectsWithUndo({object});
                // Puts the object back at once, because the creation recorded next and the later
                // steps on this object need it in the scene.
                editor.undo->Undo();
                Tvr::RecordObjectsCreated({object}, "Paste");
                break;
            }
        }
        // Has to be read while the editor is alive, since its destructor clears the history being
        // measured.
        megabytes = static_cast<double>(mallinfo2().uordblks - start) / (1024.0 * 1024.0);
        state.counters["history_MB"] = megabytes;
    }
    state.counters["checksum"] = 10000;
}

// Only builds and tears down the same editor, which shows how much of the other case's time is
// setup and not recording.
void HistoryMemory_Reference(benchmark::State& state)
{
    for (auto _ : state)
    {
        Editor editor(100, true);
        benchmark::DoNotOptimize(editor.objects.data());
    }
    state.counters["checksum"] = 10000;
}
} // namespace

BENCHMARK(UndoDelete_Reference)->Name("UndoDelete/Reference")->Unit(benchmark::kMillisecond);
BENCHMARK(UndoDelete_Tavrel)->Name("UndoDelete/Tavrel")->Unit(benchmark::kMillisecond);
BENCHMARK(TransformDrag_Reference)->Name("TransformDrag/Reference")->Unit(benchmark::kMicrosecond);
BENCHMARK(TransformDrag_Tavrel)->Name("TransformDrag/Tavrel")->Unit(benchmark::kMicrosecond);
BENCHMARK(HistoryMemory_Reference)->Name("HistoryMemory/Reference")->Unit(benchmark::kMillisecond)->Iterations(1);
// A single iteration, so history_MB describes one history of 10,000 steps.
BENCHMARK(HistoryMemory_Tavrel)->Name("HistoryMemory/Tavrel")->Unit(benchmark::kMillisecond)->Iterations(1);
