#pragma once
// Snapshots: named, saved arrangements of some of a scene's objects (world position, rotation, scale,
// layer and enabled flag per object), and the scene's list of them with its preview state and, in the
// editor, a preview picture per snapshot.

#include "engine/core/CoreFwd.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/Vector2.h"
#include "engine/scene/SceneFile.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Tvr
{
class Archive;
class GameObject;
class GameObjectReference;
class Scene;
class StringObject;

// Objects are named through monitored references, so a record survives its object being given a new
// identifier and simply finds nothing once the object is gone. Only hierarchy members are recorded,
// restored and compared: the editor's own helper objects never belong to a snapshot. Main thread only.
class Snapshot : public Object
{
public:
    struct GameObjectSnapshot
    {
        // Copies share the reference object.
        Handle<GameObjectReference> object;
        Vector2 position;
        float rotation = 0.0f;
        Vector2 scale = Vector2::ONE;
        int32_t layer = 0;
        bool enabled = true;
    };

    /* Record tags */
    static constexpr int kTagSnapshot = MakeTypeID("SNAP");
    static constexpr int kTagRecord = MakeTypeID("SNGM");
    static constexpr int kTagPosition = MakeTypeID("POSN");
    static constexpr int kTagRotation = MakeTypeID("ROTN");
    static constexpr int kTagScale = MakeTypeID("SCAL");
    static constexpr int kTagLayer = MakeTypeID("LAYR");
    static constexpr int kTagEnabled = MakeTypeID("ENBL");
    static constexpr int kTagName = MakeTypeID("SNNM");
    // The older flat record: read, never written.
    static constexpr int kTagFlatRecord = MakeTypeID("GOSP");
    static constexpr uint64_t kFlatRecordSize = 33;

    // Below this a squared distance or a rotation difference counts as unchanged.
    static constexpr float kChangeThreshold = 0.00001f;

    ~Snapshot() override;
    // Gives the snapshot a fresh identifier.
    void Init() override;
    void Shutdown() override;

    // Replaces the records with the scene's current state. With a valid previous snapshot only the
    // objects that one covers are recorded.
    void Record(const Scene& scene, const Handle<Snapshot>& previous);
    // A record with an empty reference when no record holds the identifier.
    GameObjectSnapshot GetObjectRecord(uint64_t persistentIdentifier) const;
    int FindRecordIndex(uint64_t persistentIdentifier) const;
    // Nothing for an invalid object, one that is not a hierarchy member, or one already recorded.
    void AddObject(const Handle<GameObject>& object);
    void RemoveObject(uint64_t persistentIdentifier);
    void RemoveAllObjects();
    // Refreshes every record from the scene and drops the records whose objects are gone.
    void Update(const Scene& scene);
    void Restore(const Scene& scene);
    void RestoreObjects(const Scene& scene);
    bool HaveObjectsChangedSinceSnapshot(const Scene& scene) const;
    bool CheckForChanges(const Scene& scene) const;
    // The records whose objects differ from them, carrying the saved values: where each object must go.
    void BuildDeltaList(const Scene& scene, std::vector<GameObjectSnapshot>& out) const;

    // A null pointer changes nothing.
    void SetName(const char* name);
    // Empty until a name was first set.
    Handle<StringObject> GetName() const { return mName; }
    uint64_t GetIdentifier() const { return mIdentifier; }
    const std::vector<GameObjectSnapshot>& GetRecords() const { return mRecords; }
    int GetRecordCount() const { return static_cast<int>(mRecords.size()); }

    // Moves every saved position by the offset, for a scene whose coordinate origin moved.
    void AdjustOrigin(const Vector2& offset);
    void CopyFrom(const Handle<Snapshot>& other);

    // Adds the 'SNAP' record under the parent (-1 for the root) and returns its entry, or -1.
    int Serialize(Handle<Archive> archive, int parent) const;
    // Reads a 'SNAP' entry. Short or missing child entries take their defaults; nothing is read beyond
    // an entry's data.
    void Deserialize(Handle<Archive> archive, int entry);

private:
    GameObjectSnapshot MakeRecord(const GameObject& object) const;
    // An 'SNGM' record of child entries, or with flat the older 'GOSP' record of fixed offsets.
    void ReadRecord(const Archive& archive, int entry, bool flat);

    std::vector<GameObjectSnapshot> mRecords;
    uint64_t mIdentifier = 0;
    Handle<StringObject> mName;
};

// A snapshot's preview picture: tightly packed RGBA rows.
struct SnapshotImage
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<unsigned char> rgba;

    bool Valid() const { return width > 0 && height > 0 && rgba.size() >= static_cast<uint64_t>(width) * height * 4; }
};

// What a scene keeps of its snapshots: the ordered list, the scene's own state while a snapshot is
// being previewed, and the preview pictures. The scene holds one and forwards its snapshot operations
// to it; it is also what the scene file asks for the snapshots it writes. Indices are 0-based.
class SceneSnapshots : public SceneFile::SnapshotSource
{
public:
    SceneSnapshots() = default;
    ~SceneSnapshots() override;
    SceneSnapshots(const SceneSnapshots&) = delete;
    SceneSnapshots& operator=(const SceneSnapshots&) = delete;

    static constexpr char kDefaultName[] = "Untitled Snapshot";

    // Records a new snapshot, appends it and returns its identifier. A valid index names the snapshot
    // whose objects the new one covers; -1 (or any index outside the list) records the whole scene.
    uint64_t CaptureSnapshot(const Scene& scene, int index);
    // Shows the snapshot at the index, first keeping the scene's own state when no preview is showing.
    // An index outside the list only keeps that state.
    void SelectSnapshot(const Scene& scene, int index);
    // Ends the preview: the scene returns to its state from before the first selection.
    void ClearSnapshot(const Scene& scene);
    bool IsPreviewing() const { return mPrePreviewState.Valid(); }
    Handle<Snapshot> GetPrePreviewState() const { return mPrePreviewState; }

    // An index outside the list does nothing. The snapshot's picture stays until RemoveSnapshotImage.
    void DeleteSnapshot(int index);
    void SetSnapshotName(int index, const char* name);
    Handle<Snapshot> GetSnapshot(int index) const;
    uint64_t GetSnapshotIdentifier(int index) const;
    bool IsSnapshotDirty(const Scene& scene, int index) const;
    int FindSnapshotIndex(uint64_t identifier) const;
    // Puts a snapshot back (undo). Nothing when its identifier is already listed or the handle is
    // invalid; an index past the end appends.
    void InsertSnapshot(const Handle<Snapshot>& snapshot, int index);
    int GetSnapshotCount() const override { return static_cast<int>(mSnapshots.size()); }
    const std::vector<Handle<Snapshot>>& GetSnapshots() const { return mSnapshots; }
    // Empties the list and drops the preview state; the pictures stay.
    void Clear();

    /* Preview pictures: editor data. The player build keeps none: adding one does nothing there. */
    // Null when the identifier has none.
    const SnapshotImage* GetSnapshotImage(uint64_t identifier) const;
    // Sets or replaces the picture of the identifier; an invalid picture is ignored.
    void AddSnapshotImage(SnapshotImage image, uint64_t identifier);
    void RemoveSnapshotImage(uint64_t identifier);

    // Tells every snapshot, and the kept pre-preview state, that the scene's origin moved by the offset.
    void AdjustOrigin(const Vector2& offset);
    // Moves the scene and its snapshots from one origin location to another.
    void ConvertOrigin(const Handle<Scene>& scene, uint32_t from, uint32_t to);

    // The scene's document with its snapshots and (unless playerForm) their pictures. During a preview
    // the file gets the scene's own state, and the preview is shown again afterwards.
    Handle<Archive> WriteScene(const Handle<Scene>& scene, bool playerForm);
    // Fills a freshly constructed scene from its document, snapshots and pictures included, and returns
    // the origin location its content is laid out for now: the project's, or the file's without a project.
    uint32_t ReadScene(const Handle<Scene>& scene, Handle<Archive> archive);

    /* SceneFile::SnapshotSource */
    uint64_t SerializeSnapshot(Handle<Archive> archive, int index) const override;
    bool GetPreview(uint64_t identifier, uint32_t& width, uint32_t& height,
                    std::vector<unsigned char>& rgba) const override;

private:
    std::vector<Handle<Snapshot>> mSnapshots;
    Handle<Snapshot> mPrePreviewState;
    std::map<uint64_t, SnapshotImage> mSnapshotImages;
};
} // namespace Tvr
