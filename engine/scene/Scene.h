#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/Vector2.h"
#include "engine/game/GameFwd.h"
#include "engine/scene/ComponentProcessor.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/GameObjectTransformCache.h"
#include "engine/scene/SceneLayers.h"
#include "engine/scene/Snapshot.h"

#include <array>
#include <cstdint>
#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Tvr
{
class Archive;
class DebugManager;
class GameComponent;
class GameObject;
class ListDatabase;
class StringObject;
class VariableDatabase;

// The built-in variables of the project's global variables that every player frame refreshes.
inline constexpr char TIME_VAR_NAME[] = "time";
inline constexpr char DELTA_TIME_VAR_NAME[] = "deltaTime";
inline constexpr char REAL_TIME_VAR_NAME[] = "realTime";
inline constexpr char MOUSE_X_VAR_NAME[] = "mouseX";
inline constexpr char MOUSE_Y_VAR_NAME[] = "mouseY";

// A scene while it runs: its game objects, the processors that bring their components to life, its own
// variables and lists, its colour channels, its layer folders and the frame loop. Main thread only.
//
// While a frame runs its processors, additions and removals of objects are only recorded: the object
// set and the processors' lists must not change under the processors that walk them. They are applied
// when the frame is over, removals before additions, each in the order of engine identifiers.
class Scene : public Object
{
public:
    // A layer folder that holds no object, kept so that it keeps its place in the draw order.
    struct EmptyFolderData
    {
        Handle<StringObject> path;
        int32_t layer = 0;
    };

    // A working item of the renumbering operations: one object or one empty folder. The folder pointer
    // points into the scene's empty-folder list, which must not reallocate while items exist.
    struct LayerFolderData
    {
        Handle<GameObject> object;
        EmptyFolderData* folder = nullptr;
        // 0 other, 1 part of the moved source, 2 part of the target.
        int32_t group = 0;
    };

    static constexpr int kColorChannelTableSize = 1152;
    // Editor-internal objects ("__" names) sort this many layers higher than their layer says.
    static constexpr int32_t kInternalObjectLayerBonus = 10000;

    Scene();
    ~Scene() override;
    // Creates the processors, the scene's variables and lists, and reads the project's built-in
    // variables and origin.
    void Init() override;
    void Shutdown() override;

    /* Processors */
    void RegisterProcessor(const Handle<ComponentProcessor>& processor);
    // True when a runs before b: the lower priority first, invalid handles last.
    static bool ProcessorSort(const Handle<ComponentProcessor>& a, const Handle<ComponentProcessor>& b);
    // Keeps processors of equal priority in registration order.
    void SortProcessors();
    // Null for a phase outside 1 to 5.
    const std::vector<Handle<ComponentProcessor>>* GetProcessorsForPhase(ComponentProcessor::ProcessPhase phase) const;
    // Every processor filed under the type identifier, in registration order; null when none.
    const std::vector<Handle<ComponentProcessor>>* GetProcessorsForType(uint32_t typeIdentifier) const;
    // The scene's first processor of class T (the caller includes T's header); empty when it has none.
    template <class T> Handle<T> FindProcessor() const
    {
        for (const auto& entry : mProcessorMap)
        {
            for (const Handle<ComponentProcessor>& processor : entry.second)
            {
                if (T* typed = dynamic_cast<T*>(processor.Get()))
                {
                    return Handle<T>(typed);
                }
            }
        }
        return Handle<T>();
    }

    /* Frame */
    void RunFrame();
    // Draws the scene without advancing it: phase 4 only; pending changes stay pending.
    void RunFrameRenderingOnly();
    bool IsRunning() const { return mRunning; }
    bool GetDebugToolsEnabled() const { return mDebugTools; }
    void SetDebugToolsEnabled(bool enabled) { mDebugTools = enabled; }

    /* Objects */
    void AddObject(const Handle<GameObject>& object);
    // Takes the object and its whole subtree out of the scene.
    void RemoveObject(const Handle<GameObject>& object);
    // While one lives, removals detach objects and unregister their components at once, but the object
    // list and the processors' lists shed them together when the last batch ends: removing many objects
    // one by one would otherwise shift those lists once per object. Queries of the object list see the
    // removals only then.
    class RemovalBatch
    {
    public:
        explicit RemovalBatch(Scene& scene);
        ~RemovalBatch();
        RemovalBatch(const RemovalBatch&) = delete;
        RemovalBatch& operator=(const RemovalBatch&) = delete;

    private:
        Scene& mScene;
    };
    // Refuses (false) to make an object its own ancestor; an empty parent makes the child a root.
    bool ChangeParent(const Handle<GameObject>& child, const Handle<GameObject>& parent, int index);
    // Immediate, also while a frame runs.
    void RegisterComponent(const Handle<GameComponent>& component, const Handle<GameObject>& object);
    void UnregisterComponent(const Handle<GameComponent>& component, const Handle<GameObject>& object);

    /* Queries */
    // Also finds objects whose addition waits for the end of the frame; 0 finds nothing.
    Handle<GameObject> FindObjectByIdentifier(uint64_t persistentIdentifier) const;
    Handle<GameObject> FindObjectByReference(const Handle<GameObjectReference>& reference) const;
    // The index-th object in engine-identifier order; empty outside the set.
    Handle<GameObject> GetObject(int index) const;
    int GetObjectCount() const { return static_cast<int>(mObjects.size()); }
    const std::vector<Handle<GameObject>>& GetObjects() const { return mObjects; }
    // How many objects of the scene hold a component of a pointer kind (see
    // GameObject::HoldsPointerComponent): with none, the per-frame pointer hit test has nothing to walk.
    // The objects keep it as they join and leave the scene and as their pointer components come and go.
    uint32_t GetPointerObjectCount() const { return mPointerObjects; }
    void CountPointerObject(int change) { mPointerObjects = static_cast<uint32_t>(int64_t(mPointerObjects) + change); }
    // Appends; does not empty out.
    void GetRootObjects(std::vector<Handle<GameObject>>& out) const;
    // The enabled objects whose world bounds contain the point, frontmost first.
    void FindObjectsByPoint(Vector2 point, std::vector<Handle<GameObject>>& out);
    // The object that FindObjectsByPoint would list first among those accept(const Handle<GameObject>&)
    // takes, or an empty handle; found in one pass without sorting, since pointer hit tests run every
    // frame whether or not there was input.
    template <class Accept> Handle<GameObject> FindTopmostObjectByPoint(Vector2 point, Accept accept)
    {
        Handle<GameObject> best;
        for (const Handle<GameObject>& object : mObjects)
        {
            // Earlier objects win ties, as in the stable sort of FindObjectsByPoint.
            if ((!best.Valid() || LayerSort(object, best)) && ContainsPoint(object, point) && accept(object))
            {
                best = object;
            }
        }
        return best;
    }
    // The objects that carry a component of kind T, each once, in engine-identifier order.
    template <class T> void FindObjectsByComponent(std::vector<Handle<GameObject>>& out) const
    {
        FindObjectsByComponentType(static_cast<uint32_t>(T::kTypeIdentifier), out);
    }
    void FindObjectsByComponentType(uint32_t typeIdentifier, std::vector<Handle<GameObject>>& out) const;
    GameObjectTransformCache& GetTransformCache() { return mTransformCache; }

    /* Scene data */
    Handle<VariableDatabase> GetSceneVariables() const { return mSceneVariables; }
    Handle<ListDatabase> GetListDatabase() const { return mSceneLists; }
    uint32_t GetOriginLocation() const { return mOriginLocation; }
    // Channels 5 to 14 and 1024 to 1151; any other channel is ignored. An empty object clears the channel.
    void SetColorChannel(GameObjectReference::SpecialReferenceValues channel, const Handle<GameObject>& object);
    Handle<GameObject> GetColorChannel(GameObjectReference::SpecialReferenceValues channel) const;
    // The persistent identifier a channel holds (0 for none), whether or not that object is in the scene now;
    // setting it puts back exactly what was held.
    uint64_t GetColorChannelValue(GameObjectReference::SpecialReferenceValues channel) const;
    void SetColorChannelValue(GameObjectReference::SpecialReferenceValues channel, uint64_t persistentIdentifier);
    void SynchronizeSnippets();
    static const char* TimeVarName() { return TIME_VAR_NAME; }
    static const char* DeltaTimeVarName() { return DELTA_TIME_VAR_NAME; }

    /* Scene file */
    // The scene as a scene document, in the scene's pool. playerForm leaves out empty layer folders and
    // snapshot pictures. Saving during a snapshot preview writes the scene's own state.
    Handle<Archive> Serialize(bool playerForm);
    // Fills a freshly constructed and initialised scene from a scene document; afterwards the scene is
    // laid out for the project's origin location, whatever the file was laid out for.
    void Deserialize(Handle<Archive> archive);
    // Moves the root objects, the snapshots and the camera's pan so that the scene keeps its look under
    // the new origin location. A location the project does not know is refused.
    void SetOrigin(OriginLocation location);

    /* Snapshots (indices 0-based) */
    // index names the snapshot whose objects the new one covers; -1 records the whole scene.
    uint64_t CaptureSnapshot(int index) { return mSnapshots.CaptureSnapshot(*this, index); }
    // Shows the snapshot over the scene, keeping the scene's own state until ClearSnapshot.
    void SelectSnapshot(int index) { mSnapshots.SelectSnapshot(*this, index); }
    void ClearSnapshot() { mSnapshots.ClearSnapshot(*this); }
    bool IsPreviewingSnapshot() const { return mSnapshots.IsPreviewing(); }
    void DeleteSnapshot(int index) { mSnapshots.DeleteSnapshot(index); }
    void SetSnapshotName(int index, const char* name) { mSnapshots.SetSnapshotName(index, name); }
    Handle<Snapshot> GetSnapshot(int index) const { return mSnapshots.GetSnapshot(index); }
    uint64_t GetSnapshotIdentifier(int index) const { return mSnapshots.GetSnapshotIdentifier(index); }
    bool IsSnapshotDirty(int index) const { return mSnapshots.IsSnapshotDirty(*this, index); }
    int FindSnapshotIndex(uint64_t identifier) const { return mSnapshots.FindSnapshotIndex(identifier); }
    void InsertSnapshot(const Handle<Snapshot>& snapshot, int index) { mSnapshots.InsertSnapshot(snapshot, index); }
    int GetSnapshotCount() const { return mSnapshots.GetSnapshotCount(); }
    // Preview pictures are editor data: the player build keeps none.
    const SnapshotImage* GetSnapshotImage(uint64_t identifier) const { return mSnapshots.GetSnapshotImage(identifier); }
    void AddSnapshotImage(SnapshotImage image, uint64_t identifier)
    {
        mSnapshots.AddSnapshotImage(std::move(image), identifier);
    }
    void RemoveSnapshotImage(uint64_t identifier) { mSnapshots.RemoveSnapshotImage(identifier); }

    /* Layers */
    // Frontmost first, invalid handles last.
    static bool LayerSort(const Handle<GameObject>& a, const Handle<GameObject>& b);
    // Back to front.
    static bool ReverseLayerSort(const Handle<GameObject>& a, const Handle<GameObject>& b);
    static bool LayerFolderSort(const LayerFolderData& a, const LayerFolderData& b);
    // Moves one object (sourceObjectID != 0) or a whole folder directly in front of or behind one object
    // or folder, into the target's folder, and renumbers every layer.
    void MoveLayer(const Handle<StringObject>& sourcePath, uint64_t sourceObjectID,
                   const Handle<StringObject>& targetPath, uint64_t targetObjectID, bool behind);
    // Moves the objects to a layer position and renumbers; a layer outside 0 … object count is clamped.
    void ChangeLayers(const std::vector<Handle<GameObject>>& objects, int layer);
    // Moves one object to a layer by shifting the objects in between, and sets its folder path.
    void ChangeLayer(const Handle<GameObject>& object, int layer, const Handle<StringObject>& path);
    // Numbers objects and empty folders 0 … N-1 in their current order.
    void RecomputeAllSceneLayers();
    // At least 0; counts objects waiting to be added, not empty folders.
    int GetMaxLayer() const;
    void AddEmptyFolderData(const char* path, int layer);
    void ClearEmptyFolderData() { mEmptyFolders.clear(); }
    int GetEmptyFolderCount() const { return static_cast<int>(mEmptyFolders.size()); }
    // Null and -1 outside the list.
    const char* GetEmptyFolderPath(int index) const;
    int GetEmptyFolderLayer(int index) const;
    // The count is always set; the pointer only when there is at least one record.
    void GetGameObjectRecordList(GameObjectRecord*& records, int& count);
    void GetGameObjectAndEmptyFolderRecordList(GameObjectRecord*& records, int& count);

private:
    using ProcessorList = std::vector<Handle<ComponentProcessor>>;

    void CreateProcessors();
    // The hit test of FindObjectsByPoint for one object: enabled, with bounds that contain the point.
    bool ContainsPoint(const Handle<GameObject>& object, Vector2 point);
    void RunPhase(int phase, DebugManager* profiler);
    // Calls visit(ComponentProcessor&) for every processor registered under the component's type.
    template <class Visit> void ForEachProcessorOf(const Handle<GameComponent>& component, Visit visit);
    void UpdateBuiltInVariables();
    // Flagged objects in set order, then the empty folders.
    void BuildLayerItems(std::vector<LayerFolderData>& items);
    void AppendObjectRecords();
    static bool IsValidColorChannel(uint64_t channel);

    // Every list below is kept sorted by engine identifier.
    std::vector<Handle<GameObject>> mObjects;
    uint32_t mPointerObjects = 0;
    std::vector<Handle<GameObject>> mPendingAdditions;
    std::vector<Handle<GameObject>> mPendingRemovals;
    bool mRunning = false;
    // The open removal batches, the objects they took out (still in mObjects) and the component pairs
    // each processor is still to drop, in the order they were unregistered.
    int32_t mRemovalBatchDepth = 0;
    std::unordered_set<uint64_t> mBatchRemovedObjects;
    std::vector<std::pair<ComponentProcessor*, ComponentProcessor::PairKey>> mBatchUnregistered;
    std::map<int32_t, ProcessorList> mProcessorMap;
    std::array<ProcessorList, 5> mPhaseLists;
    // The snapshot list, the pre-preview state and the preview pictures.
    SceneSnapshots mSnapshots;
    Handle<VariableDatabase> mSceneVariables;
    Handle<ListDatabase> mSceneLists;
    uint64_t mTimeVariableID = 0;
    uint64_t mDeltaTimeVariableID = 0;
    uint64_t mRealTimeVariableID = 0;
    uint64_t mMouseXVariableID = 0;
    uint64_t mMouseYVariableID = 0;
    uint32_t mOriginLocation = 0;
    std::array<Handle<GameObjectReference>, kColorChannelTableSize> mColorChannels;
    bool mDebugTools = false;
    std::vector<EmptyFolderData> mEmptyFolders;
    GameObjectTransformCache mTransformCache;
    std::vector<GameObjectRecord> mRecords;
};

// Whether a layer item belongs to a source or target: a folder item when its path lies inside the path;
// an object item by its folder path when the object identifier is 0, else by its engine identifier.
bool IsLfdInTarget(const Scene::LayerFolderData& item, const Handle<StringObject>& path, uint64_t objectID);
} // namespace Tvr
