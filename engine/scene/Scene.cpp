/*
 * Builds a scene's processors and databases, runs its frames phase by phase and keeps its objects
 * in a list sorted by engine identifier. While the phases run, adding or removing an object only
 * queues it; RunFrame applies the queues after the last phase, removals first. An open removal
 * batch puts off the erasing from the object list and from the processors, and does both in bulk
 * when the outermost batch closes. Components reach their processors through a map keyed by type,
 * while the frame uses separate lists per phase. Reading, writing and origin conversion are passed
 * on to the snapshot member.
 */
#include "engine/scene/Scene.h"

#include "engine/app/AppRoot.h"
#include "engine/core/DebugManager.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/TimeManager.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/InputManager.h"
#include "engine/game/Project.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ProcessorRegistry.h"

#include <algorithm>

namespace Tvr
{
namespace
{
// The one ordering shared by insertion, erasing and searching. A list sorted in another way would
// make the binary searches miss objects that are there.
bool ByEngineIdentifier(const Handle<GameObject>& a, const Handle<GameObject>& b)
{
    return a.GetUniqueID() < b.GetUniqueID();
}

// Sorted insert into a list ordered by engine identifier; false when the object is already there.
bool InsertSorted(std::vector<Handle<GameObject>>& list, const Handle<GameObject>& object)
{
    // Objects made one after another have rising identifiers: a loader's land at the end.
    if (list.empty() || ByEngineIdentifier(list.back(), object))
    {
        list.push_back(object);
        return true;
    }
    // With identifiers 3, 7 and 9 listed, inserting 8 finds the place of 9; the identifiers
    // differ, so 8 goes in before it. Inserting 7 finds 7 itself and is refused.
    auto it = std::lower_bound(list.begin(), list.end(), object, ByEngineIdentifier);
    if (it != list.end() && it->GetUniqueID() == object.GetUniqueID())
    {
        return false;
    }
    list.insert(it, object);
    return true;
}

// The result tells whether the object was listed; RemoveObject relies on it to notice a queued
// addition.
bool EraseSorted(std::vector<Handle<GameObject>>& list, const Handle<GameObject>& object)
{
    auto it = std::lower_bound(list.begin(), list.end(), object, ByEngineIdentifier);
    if (it == list.end() || it->GetUniqueID() != object.GetUniqueID())
    {
        return false;
    }
    list.erase(it);
    return true;
}

bool ContainsSorted(const std::vector<Handle<GameObject>>& list, const Handle<GameObject>& object)
{
    return std::binary_search(list.begin(), list.end(), object, ByEngineIdentifier);
}
} // namespace

Scene::Scene() = default;

Scene::~Scene() = default;

void Scene::Init()
{
    mDebugTools = false;
    mRunning = false;
    // Registering only appends to the phase lists, so they are sorted once after all processors
    // are in.
    CreateProcessors();
    SortProcessors();

    const int pool = GetPool();
    mSceneVariables = Handle<VariableDatabase>(ObjectTracker::CreateObject<VariableDatabase>(pool));
    mSceneVariables->SetSourceKind(static_cast<int32_t>(VariableDatabase::SourceKind::Scene));
    mSceneLists = Handle<ListDatabase>(ObjectTracker::CreateObject<ListDatabase>(pool));
    mSceneLists->SetSourceKind(0);

    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    Handle<Project> project = root.Valid() ? root->GetProject() : Handle<Project>();
    if (!project.Valid())
    {
        // Without a project the built-in variable identifiers and the origin keep the values they
        // had before.
        return;
    }
    Handle<VariableDatabase> globals = project->GetGlobalVariables();
    if (globals.Valid())
    {
        // Looked up by name once here, so that the frame update can write by identifier.
        mTimeVariableID = globals->GetIdentifier(TIME_VAR_NAME);
        mDeltaTimeVariableID = globals->GetIdentifier(DELTA_TIME_VAR_NAME);
        mRealTimeVariableID = globals->GetIdentifier(REAL_TIME_VAR_NAME);
        mMouseXVariableID = globals->GetIdentifier(MOUSE_X_VAR_NAME);
        mMouseYVariableID = globals->GetIdentifier(MOUSE_Y_VAR_NAME);
    }
    mOriginLocation = static_cast<uint32_t>(project->GetOriginLocation());
}

void Scene::Shutdown()
{
    for (const Handle<GameObject>& object : mObjects)
    {
        if (object.Get() != nullptr)
        {
            object->BreakFromHierarchy();
        }
    }
    mRunning = false;
}

/* Processors */

void Scene::CreateProcessors()
{
    // The editor's own stage is edited, not played: nothing of the game runs there, and its own
    // processors draw the editing aids instead.
    bool editorStage = false;
#ifdef TVR_EDITOR_BUILD
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    // Without a root the scene counts as a played one, as it does in any build but the editor's.
    editorStage = root.Valid() && root->GetMode() == AppRoot::Mode::Editor;
#endif
    std::vector<Handle<ComponentProcessor>> created;
    for (const ProcessorEntry& entry : ProcessorRegistry::GetEntries())
    {
        if (ProcessorRegistry::RunsOn(entry, editorStage))
        {
            Handle<ComponentProcessor> processor(entry.factory(GetPool()));
            RegisterProcessor(processor);
            created.push_back(processor);
        }
    }
    // A second pass, so that each processor can already find all the others by type, whatever the
    // order of the registry. The phase lists are not yet sorted by priority at this point.
    for (const Handle<ComponentProcessor>& processor : created)
    {
        processor->OnSceneProcessorsCreated(*this);
    }
}

// Appends without sorting: a processor registered after Init runs last in its phase until
// SortProcessors is called again.
void Scene::RegisterProcessor(const Handle<ComponentProcessor>& processor)
{
    if (processor.Get() == nullptr)
    {
        return;
    }
    const int phase = static_cast<int>(processor->GetProcessPhase());
    // Several processors may share one type; each of them is then handed the type's components.
    mProcessorMap[static_cast<int32_t>(processor->GetTypeIdentifier())].push_back(processor);
    // A processor outside the five phases still receives its components; it just never runs.
    if (phase >= 1 && phase <= 5)
    {
        // Phases count from 1 and the array from 0, so phase 4 goes to list 3.
        mPhaseLists[static_cast<size_t>(phase - 1)].push_back(processor);
    }
}

// Puts invalid handles behind valid ones. Two invalid handles compare as equal, which keeps this a
// strict ordering, as the sort requires.
bool Scene::ProcessorSort(const Handle<ComponentProcessor>& a, const Handle<ComponentProcessor>& b)
{
    const bool validA = a.Valid();
    const bool validB = b.Valid();
    if (validA && validB)
    {
        return a->GetPhasePriority() < b->GetPhasePriority();
    }
    return validA && !validB;
}

void Scene::SortProcessors()
{
    for (ProcessorList& list : mPhaseLists)
    {
        // Stable, so processors of equal priority run in the order they were registered.
        std::stable_sort(list.begin(), list.end(), &Scene::ProcessorSort);
    }
}

// Null means a phase outside 1 to 5; a phase without processors gives an empty list instead.
const std::vector<Handle<ComponentProcessor>>*
Scene::GetProcessorsForPhase(ComponentProcessor::ProcessPhase phase) const
{
    const int index = static_cast<int>(phase);
    if (index < 1 || index > 5)
    {
        return nullptr;
    }
    return &mPhaseLists[static_cast<size_t>(index - 1)];
}

const std::vector<Handle<ComponentProcessor>>* Scene::GetProcessorsForType(uint32_t typeIdentifier) const
{
    // The cast must match the one made when registering: type 0xFFFFFFFF is stored under -1 and
    // has to be looked up under -1.
    auto it = mProcessorMap.find(static_cast<int32_t>(typeIdentifier));
    return it != mProcessorMap.end() ? &it->second : nullptr;
}

/* Frame */

void Scene::UpdateBuiltInVariables()
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    // In any mode but the player's the built-in variables are left as they are.
    if (!root.Valid() || root->GetMode() != AppRoot::Mode::Player)
    {
        return;
    }
    Handle<Project> project = root->GetProject();
    Handle<VariableDatabase> globals = project.Valid() ? project->GetGlobalVariables() : Handle<VariableDatabase>();
    if (!globals.Valid())
    {
        return;
    }
    Handle<TimeManager> time = root->GetTimeManager();
    if (time.Valid())
    {
        globals->UpdateValue(mTimeVariableID, static_cast<double>(time->SecondsSinceStart()));
        globals->UpdateValue(mDeltaTimeVariableID, static_cast<double>(time->GetDelta()));
        globals->UpdateValue(mRealTimeVariableID, static_cast<double>(time->RealTimeSecondsSinceStart()));
    }
    Handle<InputManager> input = root->GetInputManager();
    if (input.Valid())
    {
        const Vector2 mouse = input->GetMousePosition();
        globals->UpdateValue(mMouseXVariableID, static_cast<double>(mouse.x));
        globals->UpdateValue(mMouseYVariableID, static_cast<double>(mouse.y));
    }
}

void Scene::RunPhase(int phase, DebugManager* profiler)
{
    // By index: a processor may register another processor's component, but never a processor.
    const ProcessorList& list = mPhaseLists[static_cast<size_t>(phase - 1)];
    for (size_t i = 0; i < list.size(); ++i)
    {
        ComponentProcessor* processor = list[i].Get();
        // A null entry is skipped, so one empty handle doesn't stop the rest of the phase.
        if (processor == nullptr)
        {
            continue;
        }
#ifdef TVR_EDITOR_BUILD
        if (profiler != nullptr)
        {
            profiler->PushSample(processor->GetName());
            processor->Process();
            profiler->PopSample();
            // Without this the processor would run a second time below the profiled call.
            continue;
        }
#endif
        processor->Process();
    }
}

void Scene::RunFrame()
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<TimeManager> time = root.Valid() ? root->GetTimeManager() : Handle<TimeManager>();
    Handle<RenderContext> render = root.Valid() ? root->GetRenderContext() : Handle<RenderContext>();
    Handle<DebugManager> debug = root.Valid() ? root->GetDebugManager() : Handle<DebugManager>();

    if (time.Valid())
    {
        // The clock moves first, so that the built-in variables and all phases see the time of
        // this frame and not of the last one.
        time->NextFrame();
    }
    // From here on AddObject and RemoveObject only queue, which keeps the object list unchanged by
    // them while processors run.
    mRunning = true;
    UpdateBuiltInVariables();
    if (render.Valid())
    {
        render->StartFrame();
    }
    if (debug.Valid())
    {
        debug->StartFrame();
    }
    for (int phase = 1; phase <= 4; ++phase)
    {
        RunPhase(phase, debug.Get());
    }
    if (render.Valid())
    {
        render->SubmitFrame();
    }
    // Runs after the frame was submitted but still counts as running, so objects added or removed
    // in this phase are queued too.
    RunPhase(5, debug.Get());
    // Must be cleared before the queues are applied; otherwise the calls below would put the
    // objects back into the queues instead of changing the scene.
    mRunning = false;

    // Taken out first: applying one change may request another, which then takes effect at once.
    const std::vector<Handle<GameObject>> removals = std::move(mPendingRemovals);
    // A moved-from vector is only promised to be valid, not empty; clearing makes sure that no
    // object is applied again next frame.
    mPendingRemovals.clear();
    const std::vector<Handle<GameObject>> additions = std::move(mPendingAdditions);
    mPendingAdditions.clear();
    {
        // The inner block closes the batch before the additions start, so the object list and the
        // processors have dropped the removed objects by the time AddObject runs.
        RemovalBatch batch(*this);
        for (const Handle<GameObject>& object : removals)
        {
            RemoveObject(object);
        }
    }
    for (const Handle<GameObject>& object : additions)
    {
        AddObject(object);
    }
    // Layers are recomputed once for all changes, and not at all in a frame without queued ones.
    if (!removals.empty() || !additions.empty())
    {
        RecomputeAllSceneLayers();
    }
    if (debug.Valid())
    {
        debug->EndFrame();
    }
}

// Draws without a game step: only phase 4 runs, and the built-in variables are not updated.
// Objects queued during this call stay queued, since only RunFrame applies them.
void Scene::RunFrameRenderingOnly()
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<TimeManager> time = root.Valid() ? root->GetTimeManager() : Handle<TimeManager>();
    Handle<RenderContext> render = root.Valid() ? root->GetRenderContext() : Handle<RenderContext>();
    if (time.Valid())
    {
        time->AdvanceFrameButNotTime();
    }
    mRunning = true;
    if (render.Valid())
    {
        render->StartFrame();
    }
    RunPhase(4, nullptr);
    if (render.Valid())
    {
        render->SubmitFrame();
    }
    mRunning = false;
}

/* Objects */

void Scene::AddObject(const Handle<GameObject>& object)
{
    if (!object.Valid())
    {
        return;
    }
    if (mRunning)
    {
        // A removal queued earlier in the frame is left in place. As removals are applied first,
        // an object removed and then added again leaves the scene and comes back.
        InsertSorted(mPendingAdditions, object);
        return;
    }
    // Taken out by an open removal batch: still listed, so it only stops being on the way out.
    if (mBatchRemovedObjects.erase(object.GetUniqueID()) == 0)
    {
        InsertSorted(mObjects, object);
    }
    object->AssignToScene(object->GetScene(), Handle<Scene>(this));
    // A negative layer stands for none chosen yet. The list already holds the object, so the third
    // object of a scene gets layer 3; objects on their way out in an open batch count as well.
    if (object->GetLayer() < 0)
    {
        object->SetLayer(static_cast<int32_t>(mObjects.size()));
    }
}

void Scene::RemoveObject(const Handle<GameObject>& object)
{
    if (!object.Valid())
    {
        return;
    }
    if (mRunning)
    {
        // Removing what was added earlier in the same frame cancels the addition: applying all
        // removals before all additions would otherwise bring the object into the scene after all.
        if (EraseSorted(mPendingAdditions, object) && !ContainsSorted(mObjects, object))
        {
            return;
        }
        // Also reached by an object that is both listed and queued for addition: the test above
        // has already erased the addition, so the removal alone remains.
        InsertSorted(mPendingRemovals, object);
        return;
    }
    // An object of another scene (or of none) is not this scene's to detach or unassign.
    if (!ContainsSorted(mObjects, object) || mBatchRemovedObjects.contains(object.GetUniqueID()))
    {
        return;
    }
    if (object->GetParent().Get() != nullptr)
    {
        // An empty parent handle detaches the object, so its former parent doesn't keep a removed
        // child.
        object->SetParent(Handle<GameObject>(), 0);
    }
    const Handle<Scene> self(this);
    object->RemoveChildren(self);
    if (mRemovalBatchDepth > 0)
    {
        // Only marked here, because erasing from the vector one by one would shift the rest of the
        // list each time. The mark also makes a second removal in the same batch return early.
        mBatchRemovedObjects.insert(object.GetUniqueID());
    }
    else
    {
        EraseSorted(mObjects, object);
    }
    // Done at once even in an open batch, unlike the erasing from the object list.
    mTransformCache.Remove(*object);
    object->AssignToScene(self, Handle<Scene>());
}

bool Scene::ChangeParent(const Handle<GameObject>& child, const Handle<GameObject>& parent, int index)
{
    if (!child.Valid())
    {
        return false;
    }
    // Refuses a parent that is the child itself or lies below it, since that would close a loop in
    // the hierarchy. An invalid parent handle passes and leaves the child without a parent.
    if (parent.Valid() && (parent.Equal(child) || parent->IsDescendantOf(child)))
    {
        return false;
    }
    child->SetParent(parent, index);
    return true;
}

// Calls visit for each processor of the component's type, and does nothing for an invalid
// component or a type without processors. The list is walked in place, so visit must not register
// a processor.
template <class Visit> void Scene::ForEachProcessorOf(const Handle<GameComponent>& component, Visit visit)
{
    const ProcessorList* processors =
        component.Valid() ? GetProcessorsForType(component->GetTypeIdentifier()) : nullptr;
    if (processors == nullptr)
    {
        return;
    }
    for (const Handle<ComponentProcessor>& processor : *processors)
    {
        if (processor.Get() != nullptr)
        {
            visit(*processor.Get());
        }
    }
}

void Scene::RegisterComponent(const Handle<GameComponent>& component, const Handle<GameObject>& object)
{
    ForEachProcessorOf(component, [&](ComponentProcessor& processor) { processor.Add(component, object); });
}

void Scene::UnregisterComponent(const Handle<GameComponent>& component, const Handle<GameObject>& object)
{
    // Outside a batch the pair is dropped at once; inside one it is noted for the batch's
    // destructor.
    if (mRemovalBatchDepth == 0)
    {
        ForEachProcessorOf(component, [&](ComponentProcessor& processor) { processor.Remove(component, object); });
        return;
    }
    // The pair is noted by the two engine identifiers, not by handles. The processor is noted by a
    // bare pointer, so it has to stay registered until the batch closes.
    const ComponentProcessor::PairKey key{component.GetUniqueID(), object.GetUniqueID()};
    ForEachProcessorOf(component,
                       [&](ComponentProcessor& processor) { mBatchUnregistered.emplace_back(&processor, key); });
}

Scene::RemovalBatch::RemovalBatch(Scene& scene) : mScene(scene)
{
    // Batches nest: a depth above zero is what RemoveObject and UnregisterComponent look at to
    // defer their work.
    ++mScene.mRemovalBatchDepth;
}

Scene::RemovalBatch::~RemovalBatch()
{
    // Only the outermost batch applies the changes: closing an inner one takes the depth from 2 to
    // 1 and returns.
    if (--mScene.mRemovalBatchDepth > 0)
    {
        return;
    }
    if (!mScene.mBatchRemovedObjects.empty())
    {
        // One pass over the list takes out all marked objects and keeps the others in their sorted
        // order.
        std::erase_if(mScene.mObjects, [this](const Handle<GameObject>& object)
                      { return mScene.mBatchRemovedObjects.contains(object.GetUniqueID()); });
        mScene.mBatchRemovedObjects.clear();
    }
    // Each processor drops its pairs in one pass, in the order they were unregistered.
    std::stable_sort(mScene.mBatchUnregistered.begin(), mScene.mBatchUnregistered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ComponentProcessor::PairKey> keys;
    // Each turn handles one run of equal processors. Entries for A, B, A are sorted to A, A, B (if
    // A sorts first); the first turn covers 0 to 2 and the second 2 to 3.
    for (size_t begin = 0; begin < mScene.mBatchUnregistered.size();)
    {
        ComponentProcessor* processor = mScene.mBatchUnregistered[begin].first;
        size_t end = begin;
        keys.clear();
        while (end < mScene.mBatchUnregistered.size() && mScene.mBatchUnregistered[end].first == processor)
        {
            keys.push_back(mScene.mBatchUnregistered[end].second);
            ++end;
        }
        processor->RemovePairs(keys);
        begin = end;
    }
    mScene.mBatchUnregistered.clear();
}

/* Queries */

Handle<GameObject> Scene::FindObjectByIdentifier(uint64_t persistentIdentifier) const
{
    // Zero stands for no object, so it must not match an object whose own identifier is still
    // zero.
    if (persistentIdentifier == 0)
    {
        return Handle<GameObject>();
    }
    // Objects waiting to be added are searched too, so one created during a frame can be found in
    // that same frame. A listed object wins over a waiting one, and an object queued for removal
    // is still found.
    for (const std::vector<Handle<GameObject>>* list : {&mObjects, &mPendingAdditions})
    {
        for (const Handle<GameObject>& object : *list)
        {
            if (object.Get() != nullptr && object->GetPersistentIdentifier() == persistentIdentifier)
            {
                return object;
            }
        }
    }
    return Handle<GameObject>();
}

Handle<GameObject> Scene::FindObjectByReference(const Handle<GameObjectReference>& reference) const
{
    if (!reference.Valid())
    {
        return Handle<GameObject>();
    }
    return FindObjectByIdentifier(reference->GetValue());
}

// The index is a place in engine identifier order, so it may mean another object after an addition
// or removal.
Handle<GameObject> Scene::GetObject(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= mObjects.size())
    {
        return Handle<GameObject>();
    }
    return mObjects[static_cast<size_t>(index)];
}

// Appends to the caller's list without clearing it first, unlike the point and component queries
// below.
void Scene::GetRootObjects(std::vector<Handle<GameObject>>& out) const
{
    for (const Handle<GameObject>& object : mObjects)
    {
        if (object.Get() != nullptr && object->GetParent().Get() == nullptr)
        {
            out.push_back(object);
        }
    }
}

void Scene::FindObjectsByPoint(Vector2 point, std::vector<Handle<GameObject>>& out)
{
    out.clear();
    // Objects lie scattered on the heap: their memory is asked for a few objects before the test reads it.
    constexpr size_t kPrefetchAhead = 8;
    for (size_t i = 0; i < mObjects.size(); ++i)
    {
        // The bound keeps the look-ahead inside the list: with 10 objects only turns 0 and 1
        // prefetch, for objects 8 and 9.
        if (i + kPrefetchAhead < mObjects.size() && mObjects[i + kPrefetchAhead].Get() != nullptr)
        {
            const char* ahead = reinterpret_cast<const char*>(mObjects[i + kPrefetchAhead].Get());
            for (size_t line = 0; line < sizeof(GameObject); line += 64)
            {
                // Only a hint to the processor, one per 64-byte step; the result of the query
                // doesn't depend on it.
                __builtin_prefetch(ahead + line);
            }
        }
        if (ContainsPoint(mObjects[i], point))
        {
            out.push_back(mObjects[i]);
        }
    }
    // Objects that LayerSort ranks as equal stay in engine identifier order, because the list was
    // walked in that order and the sort is stable.
    std::stable_sort(out.begin(), out.end(), &Scene::LayerSort);
}

bool Scene::ContainsPoint(const Handle<GameObject>& object, Vector2 point)
{
    // The null test has to come first, as the others read the object. Objects without bounds
    // points and disabled ones are ruled out before the transform cache is asked.
    if (object.Get() == nullptr || object->GetBounds().GetPointCount() == 0 || !object->GetEnabled())
    {
        return false;
    }
    const GameObjectTransformCache::CachedTransformRecord* cached = mTransformCache.GetCachedTransform(object);
    return cached != nullptr && cached->Contains(point);
}

void Scene::FindObjectsByComponentType(uint32_t typeIdentifier, std::vector<Handle<GameObject>>& out) const
{
    out.clear();
    const ProcessorList* processors = GetProcessorsForType(typeIdentifier);
    // Without a usable first processor for the type, the components of all listed objects are
    // searched instead.
    if (processors == nullptr || processors->empty() || processors->front().Get() == nullptr)
    {
        for (const Handle<GameObject>& object : mObjects)
        {
            if (object.Get() == nullptr)
            {
                continue;
            }
            for (const Handle<GameComponent>& component : object->GetComponentList())
            {
                if (component.Valid() && component->GetTypeIdentifier() == typeIdentifier)
                {
                    out.push_back(object);
                    // One match is enough; going on would list an object twice if it had two
                    // components of the type.
                    break;
                }
            }
        }
        return;
    }
    // RegisterComponent hands a pair to all processors of its type, so the first one is asked for
    // all of them.
    const ComponentProcessor& processor = *processors->front();
    const int count = processor.GetPairCount();
    for (int i = 0; i < count; ++i)
    {
        Handle<GameObject> object = processor.GetObjectAt(i);
        if (object.Get() != nullptr)
        {
            out.push_back(object);
        }
    }
    // Sorting brings repeated objects together, which std::unique needs: identifiers 7, 3, 7
    // become 3, 7, 7 and then 3, 7. It also gives the same order as the search over all objects.
    std::sort(out.begin(), out.end(), ByEngineIdentifier);
    out.erase(std::unique(out.begin(), out.end(),
                          [](const Handle<GameObject>& a, const Handle<GameObject>& b) { return a.Equal(b); }),
              out.end());
}

/* Scene data */

bool Scene::IsValidColorChannel(uint64_t channel)
{
    return GameObjectReference::IsBuiltInChannel(channel) || GameObjectReference::IsCustomChannel(channel);
}

void Scene::SetColorChannel(GameObjectReference::SpecialReferenceValues channel, const Handle<GameObject>& object)
{
    const uint64_t index = static_cast<uint64_t>(channel);
    // The channel value is used directly as an index into the channel array, so this test has to
    // come before the access.
    if (!IsValidColorChannel(index))
    {
        return;
    }
    Handle<GameObjectReference>& entry = mColorChannels[static_cast<size_t>(index)];
    if (object.Valid())
    {
        if (entry.Valid())
        {
            // The existing reference is changed in place, so whoever shares it sees the new
            // object.
            entry->SetValue(object->GetPersistentIdentifier());
        }
        else
        {
            entry = GameObjectReference::CreateMonitoredReference(object->GetPersistentIdentifier(), GetPool());
        }
    }
    else if (entry.Valid())
    {
        // The reference is kept and set to zero, which FindObjectByIdentifier reads as no object.
        // A channel that never had a reference needs nothing.
        entry->SetValue(0);
    }
}

Handle<GameObject> Scene::GetColorChannel(GameObjectReference::SpecialReferenceValues channel) const
{
    const uint64_t index = static_cast<uint64_t>(channel);
    if (!IsValidColorChannel(index))
    {
        return Handle<GameObject>();
    }
    return FindObjectByReference(mColorChannels[static_cast<size_t>(index)]);
}

// Gives the stored identifier even if no object of the scene bears it, where GetColorChannel would
// return an empty handle. Zero stands for an unset or unknown channel.
uint64_t Scene::GetColorChannelValue(GameObjectReference::SpecialReferenceValues channel) const
{
    const uint64_t index = static_cast<uint64_t>(channel);
    if (!IsValidColorChannel(index) || !mColorChannels[static_cast<size_t>(index)].Valid())
    {
        return 0;
    }
    return mColorChannels[static_cast<size_t>(index)]->GetValue();
}

void Scene::SetColorChannelValue(GameObjectReference::SpecialReferenceValues channel, uint64_t persistentIdentifier)
{
    const uint64_t index = static_cast<uint64_t>(channel);
    if (!IsValidColorChannel(index))
    {
        return;
    }
    Handle<GameObjectReference>& entry = mColorChannels[static_cast<size_t>(index)];
    if (entry.Valid())
    {
        entry->SetValue(persistentIdentifier);
    }
    else if (persistentIdentifier != 0)
    {
        entry = GameObjectReference::CreateMonitoredReference(persistentIdentifier, GetPool());
    }
}

void Scene::SynchronizeSnippets()
{
    // Goes through the type map and not the phase lists, so processors outside the five phases are
    // synchronized too.
    for (const auto& entry : mProcessorMap)
    {
        for (const Handle<ComponentProcessor>& processor : entry.second)
        {
            if (processor.Valid())
            {
                processor->SynchronizeWithScene(Handle<Scene>(this));
            }
        }
    }
}

/* Scene file */

Handle<Archive> Scene::Serialize(bool playerForm)
{
    return mSnapshots.WriteScene(Handle<Scene>(this), playerForm);
}

void Scene::Deserialize(Handle<Archive> archive)
{
    // The origin returned by the reader replaces the one that Init took from the project; no
    // conversion is made here.
    mOriginLocation = mSnapshots.ReadScene(Handle<Scene>(this), archive);
}

void Scene::SetOrigin(OriginLocation location)
{
    const auto to = static_cast<uint32_t>(location);
    if (location != Project::OriginLocation::BottomLeft && location != Project::OriginLocation::Center)
    {
        TVR_LOG_MESSAGE("Ignored the unknown origin location %u for the scene", static_cast<unsigned>(to));
        return;
    }
    // Converting is only right between two different origins, so a repeated call with the same one
    // leaves the objects alone.
    if (to == mOriginLocation)
    {
        return;
    }
    // The conversion needs the old origin as well as the new one, so the member is overwritten
    // only afterwards.
    mSnapshots.ConvertOrigin(Handle<Scene>(this), mOriginLocation, to);
    mOriginLocation = to;
}
} // namespace Tvr
