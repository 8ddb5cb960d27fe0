/*
 * Captures the state of a scene's hierarchy objects into records and puts it back, compares it
 * with the live scene, and reads and writes it as archive entries. A Snapshot names objects by
 * persistent identifier and looks them up in the scene on each use, so objects that have gone are
 * passed over. SceneSnapshots keeps the ordered list of snapshots, preview images keyed by
 * snapshot identifier, and one extra snapshot of the scene's own state while a preview is shown.
 * SelectSnapshot takes that extra state before restoring a listed snapshot, and ClearSnapshot puts
 * it back. Origin changes must shift the recorded positions together with the scene, since records
 * hold world positions.
 */
#include "engine/scene/Snapshot.h"

#include "engine/app/AppRoot.h"
#include "engine/assets/ImageDecoders.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectIdentifier.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/game/Project.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace Tvr
{
namespace
{
// Byte offsets of the older flat record.
constexpr uint64_t kFlatPosition = 8;
// The offsets are packed: the position's two floats fill bytes 8 to 15, the rotation 16 to 19 and
// the scale 20 to 27. The object's 64-bit identifier comes first, at offset 0.
constexpr uint64_t kFlatRotation = 16;
constexpr uint64_t kFlatScale = 20;
constexpr uint64_t kFlatLayer = 28;
constexpr uint64_t kFlatEnabled = 32;

// A record with an empty reference matches no identifier, not even 0, which is what Serialize
// writes for such a record.
bool HoldsIdentifier(const Snapshot::GameObjectSnapshot& record, uint64_t persistentIdentifier)
{
    return record.object.Valid() && record.object->GetValue() == persistentIdentifier;
}

// The object a record names, when it is in the scene.
Handle<GameObject> FindRecordObject(const Scene& scene, const Snapshot::GameObjectSnapshot& record)
{
    if (!record.object.Valid())
    {
        return Handle<GameObject>();
    }
    return scene.FindObjectByReference(record.object);
}

// Two floats from the offset on; the vector is left as it is when the entry does not hold both in full.
void ReadVector(const Archive& archive, int entry, Vector2& value, uint64_t offset = 0)
{
    float x = 0.0f;
    float y = 0.0f;
    // Both floats go through locals, so an entry that ends after x cannot leave a vector with a
    // new x and an old y.
    if (archive.ReadValue(entry, x, offset) && archive.ReadValue(entry, y, offset + sizeof(float)))
    {
        value = {x, y};
    }
}

// The enabled flag by its lowest bit; left as it is when the entry does not hold the byte.
void ReadEnabled(const Archive& archive, int entry, bool& enabled, uint64_t offset = 0)
{
    uint8_t value = 1;
    if (archive.ReadValue(entry, value, offset))
    {
        // The other bits are ignored: a stored 3 reads as enabled, a stored 2 as disabled.
        enabled = (value & 1) != 0;
    }
}

// Packs x and then y into one eight-byte entry, the layout ReadVector takes back from offset 0.
void AddVector(Archive& archive, int type, int parent, const Vector2& value)
{
    const float data[2] = {value.x, value.y};
    archive.Add(type, parent, data, sizeof(data), true);
}

// How far the scene's content moves when its origin location changes: half the stage, towards the
// bottom-left origin or away from it. False when nothing moves.
bool OriginOffset(int pool, uint32_t from, uint32_t to, Vector2& offset)
{
    if (from == to)
    {
        // On false the offset has not been written, so callers use it only after a true result.
        return false;
    }
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    const Handle<Project> project = root.Valid() ? root->GetProject() : Handle<Project>();
    if (!project.Valid())
    {
        return false;
    }
    // A 1920 by 1080 stage gives (960, 540) when converting to the bottom-left origin and (-960,
    // -540) for any other target. The two cancel out, so converting there and back returns
    // positions to where they were, apart from float rounding.
    const float factor = to == static_cast<uint32_t>(Project::OriginLocation::BottomLeft) ? 0.5f : -0.5f;
    offset = {static_cast<float>(project->GetStageWidth()) * factor,
              static_cast<float>(project->GetStageHeight()) * factor};
    return true;
}

#ifdef TVR_EDITOR_BUILD
// Fills the image with four bytes per pixel. The result is the image's own validity check, so the
// caller must not keep the image when this returns false, even though its fields may have been
// written.
bool DecodePreview(const SceneFile::Preview& preview, SnapshotImage& image)
{
    // Sizes above INT_MAX are turned away before decoding, as are empty previews.
    if (preview.jpeg.empty() || preview.jpeg.size() > static_cast<size_t>(INT_MAX))
    {
        return false;
    }
    // A preview comes from a scene file, which may be damaged: it goes through the same hardened decoder as
    // the game's own JPEG images.
    int width = 0;
    int height = 0;
    // The unique_ptr owns the decoder's buffer, so it is freed on each return path after the
    // pixels are copied out.
    std::unique_ptr<uint8_t[]> pixels(DecodeJpeg(preview.jpeg.data(), preview.jpeg.size(), width, height));
    if (pixels == nullptr)
    {
        return false;
    }
    image.width = static_cast<uint32_t>(width);
    image.height = static_cast<uint32_t>(height);
    // The sides are widened before multiplying: 30000 by 30000 pixels at four bytes is 3.6
    // billion, more than an int holds.
    image.rgba.assign(pixels.get(), pixels.get() + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    return image.Valid();
}
#endif
} // namespace

/* Snapshot */

Snapshot::~Snapshot() = default;

void Snapshot::Init()
{
    // A new snapshot gets its own identifier here; Deserialize and CopyFrom may replace it later.
    mIdentifier = CreatePersistentIdentifier();
}

void Snapshot::Shutdown() {}

// Takes the position as the world place of the object's local zero point, so a child's record does
// not depend on where its parent stands later. The object is held by a reference made from its
// persistent identifier, not by a handle to the object itself.
Snapshot::GameObjectSnapshot Snapshot::MakeRecord(const GameObject& object) const
{
    GameObjectSnapshot record;
    record.object = GameObjectReference::CreateMonitoredReference(object.GetPersistentIdentifier(), GetPool());
    record.position = object.LocalToWorldSpace(Vector2::ZERO);
    record.rotation = object.GetRotation();
    record.scale = object.GetScale();
    record.layer = object.GetLayer();
    record.enabled = object.GetEnabledFlag();
    return record;
}

// Replaces the records with the present state of the scene's hierarchy members, in scene order.
// The previous snapshot must be a different one: the records are cleared first, so passing this
// snapshot as its own filter would leave it empty. An empty handle means no filter, while a valid
// snapshot without records filters out everything.
void Snapshot::Record(const Scene& scene, const Handle<Snapshot>& previous)
{
    mRecords.clear();
    const int count = scene.GetObjectCount();
    mRecords.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const Handle<GameObject> object = scene.GetObject(i);
        if (!object.Valid() || !object->IsHierarchyMember())
        {
            continue;
        }
        // A snapshot taken from another covers only the objects that one covers.
        if (previous.Valid() && !previous->GetObjectRecord(object->GetPersistentIdentifier()).object.Valid())
        {
            continue;
        }
        mRecords.push_back(MakeRecord(*object));
    }
}

// A default record, whose object reference is empty, stands for "not found"; Record tests exactly
// that to filter by a previous snapshot.
Snapshot::GameObjectSnapshot Snapshot::GetObjectRecord(uint64_t persistentIdentifier) const
{
    const int index = FindRecordIndex(persistentIdentifier);
    return index < 0 ? GameObjectSnapshot() : mRecords[static_cast<size_t>(index)];
}

// Linear search that returns the first match, or -1. AddObject uses it to keep one record per
// object, while ReadRecord appends without such a check.
int Snapshot::FindRecordIndex(uint64_t persistentIdentifier) const
{
    for (size_t i = 0; i < mRecords.size(); ++i)
    {
        if (HoldsIdentifier(mRecords[i], persistentIdentifier))
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Appends at the end, so the object is restored after those already recorded. An object that
// already has a record keeps its old recorded state; Update is the way to refresh it.
void Snapshot::AddObject(const Handle<GameObject>& object)
{
    if (!object.Valid() || !object->IsHierarchyMember() || FindRecordIndex(object->GetPersistentIdentifier()) >= 0)
    {
        return;
    }
    mRecords.push_back(MakeRecord(*object));
}

void Snapshot::RemoveObject(uint64_t persistentIdentifier)
{
    const int index = FindRecordIndex(persistentIdentifier);
    if (index >= 0)
    {
        mRecords.erase(mRecords.begin() + index);
    }
}

void Snapshot::RemoveAllObjects()
{
    mRecords.clear();
}

// Retakes the state of the objects already covered, without adding new ones. Records whose object
// is gone or has left the hierarchy are dropped for good, and the order of the rest is kept
// because RestoreObjects depends on it.
void Snapshot::Update(const Scene& scene)
{
    std::vector<GameObjectSnapshot> kept;
    kept.reserve(mRecords.size());
    for (GameObjectSnapshot& record : mRecords)
    {
        const Handle<GameObject> object = FindRecordObject(scene, record);
        if (!object.Valid() || !object->IsHierarchyMember())
        {
            continue;
        }
        record.position = object->LocalToWorldSpace(Vector2::ZERO);
        record.rotation = object->GetRotation();
        record.scale = object->GetScale();
        record.layer = object->GetLayer();
        record.enabled = object->GetEnabledFlag();
        // Moving the record keeps its existing object reference; the emptied originals are
        // discarded when the kept list replaces them below.
        kept.push_back(std::move(record));
    }
    mRecords = std::move(kept);
}

void Snapshot::Restore(const Scene& scene)
{
    RestoreObjects(scene);
}

// Writes each record's fields to its object. A record whose object cannot be found is skipped but
// stays in the snapshot, so it can apply again if an object with that identifier returns.
void Snapshot::RestoreObjects(const Scene& scene)
{
    // Record order: a parent restored earlier already stands where the snapshot put it when its
    // children are converted into its space.
    for (const GameObjectSnapshot& record : mRecords)
    {
        const Handle<GameObject> object = FindRecordObject(scene, record);
        if (!object.Valid() || !object->IsHierarchyMember())
        {
            continue;
        }
        // The recorded position is a world position, which is why the parent has to be in place
        // first.
        object->SetPosition(record.position);
        object->SetRotation(record.rotation);
        object->SetScale(record.scale);
        object->SetLayer(record.layer);
        object->SetEnabled(record.enabled);
    }
}

bool Snapshot::HaveObjectsChangedSinceSnapshot(const Scene& scene) const
{
    return CheckForChanges(scene);
}

// Stops at the first object that differs. Objects that are missing or outside the hierarchy do not
// count as a change, and neither do objects added to the scene since, because only the records are
// walked.
bool Snapshot::CheckForChanges(const Scene& scene) const
{
    for (const GameObjectSnapshot& record : mRecords)
    {
        const Handle<GameObject> object = FindRecordObject(scene, record);
        if (!object.Valid() || !object->IsHierarchyMember())
        {
            continue;
        }
        // Position and scale compare the squared distance with the threshold, rotation the plain
        // difference. With a threshold of 0.01, for example, a move of 0.05 would pass as
        // unchanged (0.0025) but a turn of 0.05 would not. Layer and enabled flag must match
        // exactly.
        const bool same = object->GetPosition().DistanceSquared(record.position) < kChangeThreshold &&
                          std::fabs(object->GetRotation() - record.rotation) < kChangeThreshold &&
                          object->GetScale().DistanceSquared(record.scale) < kChangeThreshold &&
                          object->GetLayer() == record.layer;
        if (!same || object->GetEnabledFlag() != record.enabled)
        {
            return true;
        }
    }
    return false;
}

// Collects the records of objects that differ from the scene. The output list is emptied first,
// and what it receives is the recorded state, not the object's present one. Objects that left the
// hierarchy but can still be found are compared too.
void Snapshot::BuildDeltaList(const Scene& scene, std::vector<GameObjectSnapshot>& out) const
{
    out.clear();
    for (const GameObjectSnapshot& record : mRecords)
    {
        const Handle<GameObject> object = FindRecordObject(scene, record);
        if (!object.Valid())
        {
            continue;
        }
        const bool differs = object->GetPosition().DistanceSquared(record.position) > kChangeThreshold ||
                             std::fabs(object->GetRotation() - record.rotation) >= kChangeThreshold ||
                             object->GetScale().DistanceSquared(record.scale) > kChangeThreshold ||
                             object->GetLayer() != record.layer || object->GetEnabledFlag() != record.enabled;
        if (differs)
        {
            out.push_back(record);
        }
    }
}

// Null leaves the name alone, while an empty string sets an empty name. The string object is made
// on first use and changed in place afterwards.
void Snapshot::SetName(const char* name)
{
    if (name == nullptr)
    {
        return;
    }
    if (!mName.Valid())
    {
        mName = StringObject::CreateFromCString(name, GetPool());
        return;
    }
    mName->Set(name);
}

// Shifts positions only; moving the origin changes neither rotation nor scale.
void Snapshot::AdjustOrigin(const Vector2& offset)
{
    for (GameObjectSnapshot& record : mRecords)
    {
        record.position += offset;
    }
}

void Snapshot::CopyFrom(const Handle<Snapshot>& other)
{
    if (!other.Valid() || other.Get() == this)
    {
        return;
    }
    // The identifier is taken over with the records, so the copy counts as the same snapshot:
    // InsertSnapshot refuses it while the other one is in the list.
    mRecords = other->mRecords;
    mIdentifier = other->mIdentifier;
    // The copy gets a string object of its own. SetName changes the string in place, so a shared
    // one would rename both snapshots.
    mName = StringObject::CreateFromCString(other->mName.Valid() ? other->mName->CString() : "", GetPool());
}

// Writes one entry holding the snapshot's identifier, with one child per record and, when it is
// not empty, the name. Each record entry holds the object's identifier and has a child for each
// field. Returns the entry's index, or -1 when there is no archive or the entry could not be
// added.
int Snapshot::Serialize(Handle<Archive> archive, int parent) const
{
    if (!archive.Valid())
    {
        return -1;
    }
    const int entry = archive->AddValue(kTagSnapshot, parent, mIdentifier);
    if (entry < 0)
    {
        return -1;
    }
    // Records are written in list order and read back in child order, so the restore order
    // survives saving.
    for (const GameObjectSnapshot& record : mRecords)
    {
        const uint64_t identifier = record.object.Valid() ? record.object->GetValue() : 0;
        const int recordEntry = archive->AddValue(kTagRecord, entry, identifier);
        AddVector(*archive, kTagPosition, recordEntry, record.position);
        archive->AddValue(kTagRotation, recordEntry, record.rotation);
        AddVector(*archive, kTagScale, recordEntry, record.scale);
        archive->AddValue(kTagLayer, recordEntry, record.layer);
        archive->AddFlag(kTagEnabled, recordEntry, record.enabled);
    }
    if (mName.Valid() && mName->Length() > 0)
    {
        CopyStringToArchive(archive, kTagName, mName, entry);
    }
    return entry;
}

// Replaces the records with those under the entry, accepting both the form Serialize writes and
// the older flat one. Unknown child types are skipped. The old records are dropped even when the
// entry turns out to be unusable.
void Snapshot::Deserialize(Handle<Archive> archive, int entry)
{
    mRecords.clear();
    // A found entry only: a negative index would name the archive's roots.
    if (!archive.Valid() || entry < 0 || entry >= archive->GetEntryCount() || archive->GetLength(entry) == 0)
    {
        return;
    }
    // A damaged identifier keeps the fresh one this snapshot was given; its records are still read.
    archive->ReadValue(entry, mIdentifier);
    const int count = archive->GetChildCount(entry);
    for (int n = 0; n < count; ++n)
    {
        const int child = archive->GetChildID(entry, n);
        switch (archive->GetType(child))
        {
        case kTagRecord:
            ReadRecord(*archive, child, false);
            break;
        case kTagFlatRecord:
            ReadRecord(*archive, child, true);
            break;
        case kTagName:
        {
            std::string name;
            if (archive->ReadString(child, name))
            {
                SetName(name.c_str());
            }
            break;
        }
        default:
            break;
        }
    }
}

// Appends one record from either form. Fields that cannot be read keep the defaults of a new
// record, so only a missing identifier makes the whole record fail.
void Snapshot::ReadRecord(const Archive& archive, int entry, bool flat)
{
    // A record without the object it names could never find anything.
    uint64_t identifier = 0;
    if (!archive.ReadValue(entry, identifier))
    {
        return;
    }
    GameObjectSnapshot record;
    record.object = GameObjectReference::CreateMonitoredReference(identifier, GetPool());
    if (flat)
    {
        // A cut-off record keeps the fields it holds in full; the rest take their defaults.
        ReadVector(archive, entry, record.position, kFlatPosition);
        archive.ReadValue(entry, record.rotation, kFlatRotation);
        // A flat record cut off after 24 bytes keeps its position and rotation. The scale's x
        // would fit, but its y starts at byte 24, so the whole scale stays at its default, as do
        // layer and enabled flag.
        ReadVector(archive, entry, record.scale, kFlatScale);
        archive.ReadValue(entry, record.layer, kFlatLayer);
        ReadEnabled(archive, entry, record.enabled, kFlatEnabled);
    }
    else
    {
        // In this form each field is a child entry found by its type, so the order of the children
        // does not matter.
        ReadVector(archive, archive.FindChildIDByType(kTagPosition, entry), record.position);
        archive.ReadValue(archive.FindChildIDByType(kTagRotation, entry), record.rotation);
        ReadVector(archive, archive.FindChildIDByType(kTagScale, entry), record.scale);
        archive.ReadValue(archive.FindChildIDByType(kTagLayer, entry), record.layer);
        ReadEnabled(archive, archive.FindChildIDByType(kTagEnabled, entry), record.enabled);
    }
    mRecords.push_back(std::move(record));
}

/* SceneSnapshots */

SceneSnapshots::~SceneSnapshots() = default;

// Appends a snapshot of the scene and returns its identifier. An index in the list limits it to
// the objects that snapshot covers; an index outside the list, such as -1, covers every hierarchy
// member.
uint64_t SceneSnapshots::CaptureSnapshot(const Scene& scene, int index)
{
    const Handle<Snapshot> previous = GetSnapshot(index);
    Handle<Snapshot> snapshot(ObjectTracker::CreateObject<Snapshot>(scene.GetPool()));
    snapshot->Record(scene, previous);
    snapshot->SetName(kDefaultName);
    mSnapshots.push_back(snapshot);
    return snapshot->GetIdentifier();
}

// The scene's own state is taken before the index is looked up, so an index outside the list still
// opens a preview that ClearSnapshot has to end. Selecting a second snapshot restores it over the
// first, without going back to the kept state in between.
void SceneSnapshots::SelectSnapshot(const Scene& scene, int index)
{
    // Kept only once per series of previews, so that it always holds the scene's own state.
    if (!mPrePreviewState.Valid())
    {
        Handle<Snapshot> state(ObjectTracker::CreateObject<Snapshot>(scene.GetPool()));
        state->Record(scene, Handle<Snapshot>());
        mPrePreviewState = state;
    }
    const Handle<Snapshot> snapshot = GetSnapshot(index);
    if (snapshot.Valid())
    {
        snapshot->Restore(scene);
    }
}

void SceneSnapshots::ClearSnapshot(const Scene& scene)
{
    if (!mPrePreviewState.Valid())
    {
        return;
    }
    mPrePreviewState->Restore(scene);
    // Dropping the kept state ends the preview and lets the next SelectSnapshot take a fresh one.
    // It must come after the restore, which reads it.
    mPrePreviewState.Clear();
}

// Later snapshots move down by one index, but their identifiers stay. The image stored under the
// deleted snapshot's identifier is not touched here.
void SceneSnapshots::DeleteSnapshot(int index)
{
    if (index >= 0 && index < GetSnapshotCount())
    {
        mSnapshots.erase(mSnapshots.begin() + index);
    }
}

void SceneSnapshots::SetSnapshotName(int index, const char* name)
{
    const Handle<Snapshot> snapshot = GetSnapshot(index);
    if (snapshot.Valid())
    {
        snapshot->SetName(name);
    }
}

Handle<Snapshot> SceneSnapshots::GetSnapshot(int index) const
{
    if (index < 0 || index >= GetSnapshotCount())
    {
        return Handle<Snapshot>();
    }
    return mSnapshots[static_cast<size_t>(index)];
}

// Returns 0 when the index is outside the list.
uint64_t SceneSnapshots::GetSnapshotIdentifier(int index) const
{
    const Handle<Snapshot> snapshot = GetSnapshot(index);
    return snapshot.Valid() ? snapshot->GetIdentifier() : 0;
}

bool SceneSnapshots::IsSnapshotDirty(const Scene& scene, int index) const
{
    const Handle<Snapshot> snapshot = GetSnapshot(index);
    return snapshot.Valid() && snapshot->HaveObjectsChangedSinceSnapshot(scene);
}

// Identifiers stay the same when the list is reordered or shortened, so they are the way to find a
// snapshot again after its index has moved.
int SceneSnapshots::FindSnapshotIndex(uint64_t identifier) const
{
    for (size_t i = 0; i < mSnapshots.size(); ++i)
    {
        if (mSnapshots[i].Valid() && mSnapshots[i]->GetIdentifier() == identifier)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void SceneSnapshots::InsertSnapshot(const Handle<Snapshot>& snapshot, int index)
{
    if (!snapshot.Valid() || FindSnapshotIndex(snapshot->GetIdentifier()) >= 0)
    {
        return;
    }
    // The index is clamped to the list: with three snapshots, -5 inserts at the front and 9
    // appends at position 3.
    const int position = index < 0 ? 0 : (index > GetSnapshotCount() ? GetSnapshotCount() : index);
    mSnapshots.insert(mSnapshots.begin() + position, snapshot);
}

// Drops the kept state without restoring it, so the objects stay as the preview left them. Images
// are not cleared.
void SceneSnapshots::Clear()
{
    mSnapshots.clear();
    mPrePreviewState.Clear();
}

// The pointer leads into the image map and ends with its entry; GetPreview hands out a copy
// instead.
const SnapshotImage* SceneSnapshots::GetSnapshotImage(uint64_t identifier) const
{
    const auto found = mSnapshotImages.find(identifier);
    return found == mSnapshotImages.end() ? nullptr : &found->second;
}

// Replaces an image already stored under the identifier and ignores an invalid one. Outside editor
// builds nothing is stored.
void SceneSnapshots::AddSnapshotImage(SnapshotImage image, uint64_t identifier)
{
#ifdef TVR_EDITOR_BUILD
    if (image.Valid())
    {
        mSnapshotImages[identifier] = std::move(image);
    }
#else
    (void)image;
    (void)identifier;
#endif
}

void SceneSnapshots::RemoveSnapshotImage(uint64_t identifier)
{
    mSnapshotImages.erase(identifier);
}

void SceneSnapshots::AdjustOrigin(const Vector2& offset)
{
    for (const Handle<Snapshot>& snapshot : mSnapshots)
    {
        if (snapshot.Valid())
        {
            snapshot->AdjustOrigin(offset);
        }
    }
    // The kept state moves with the scene too, or ending the preview would put every object back
    // where it stood under the old origin.
    if (mPrePreviewState.Valid())
    {
        mPrePreviewState->AdjustOrigin(offset);
    }
}

// Converts the scene and its snapshots as one step. When the origins are equal or there is no
// project, neither is touched, so the two cannot drift apart.
void SceneSnapshots::ConvertOrigin(const Handle<Scene>& scene, uint32_t from, uint32_t to)
{
    Vector2 offset;
    if (!scene.Valid() || !OriginOffset(scene->GetPool(), from, to, offset))
    {
        return;
    }
    SceneFile::ConvertOrigin(scene, from, to);
    AdjustOrigin(offset);
}

Handle<Archive> SceneSnapshots::WriteScene(const Handle<Scene>& scene, bool playerForm)
{
    if (!scene.Valid())
    {
        return Handle<Archive>();
    }
    // The file holds the scene's own state, never a previewed one.
    Handle<Snapshot> shown;
    if (mPrePreviewState.Valid())
    {
        shown = Handle<Snapshot>(ObjectTracker::CreateObject<Snapshot>(scene->GetPool()));
        // What is on screen must be recorded before the kept state is restored over it, or there
        // would be nothing to go back to after writing.
        shown->Record(*scene, Handle<Snapshot>());
        mPrePreviewState->Restore(*scene);
    }
    Handle<Archive> archive = SceneFile::Write(scene, playerForm, this);
    if (shown.Valid())
    {
        // Brings the preview back on screen. The kept state is still held, so the preview goes on
        // and ClearSnapshot can end it as usual.
        shown->Restore(*scene);
    }
    return archive;
}

// Loads the scene and replaces the snapshot list; any running preview is forgotten even if the
// scene handle is empty. Returns the origin location the positions now use: the project's, or the
// stored one when there is no project to convert to. An empty scene handle gives 0.
uint32_t SceneSnapshots::ReadScene(const Handle<Scene>& scene, Handle<Archive> archive)
{
    Clear();
    if (!scene.Valid())
    {
        return 0;
    }
    const SceneFile::ReadResult result = SceneFile::Read(scene, archive);
    const int pool = scene->GetPool();
    for (int entry : result.snapshotEntries)
    {
        Handle<Snapshot> snapshot(ObjectTracker::CreateObject<Snapshot>(pool));
        // Each snapshot is added even if its entry could not be read; it then has no records and
        // keeps the identifier it was created with.
        snapshot->Deserialize(archive, entry);
        mSnapshots.push_back(snapshot);
    }
#ifdef TVR_EDITOR_BUILD
    for (const auto& [identifier, preview] : result.previews)
    {
        SnapshotImage image;
        if (DecodePreview(preview, image))
        {
            mSnapshotImages[identifier] = std::move(image);
        }
    }
#endif
    // The reader moved the objects to the project's origin; the saved positions must follow.
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    const Handle<Project> project = root.Valid() ? root->GetProject() : Handle<Project>();
    if (!project.Valid())
    {
        return result.storedOrigin;
    }
    const auto projectOrigin = static_cast<uint32_t>(project->GetOriginLocation());
    Vector2 offset;
    // The positions just read still refer to the stored origin. If it equals the project's,
    // OriginOffset returns false and they stay as they are.
    if (OriginOffset(pool, result.storedOrigin, projectOrigin, offset))
    {
        AdjustOrigin(offset);
    }
    return projectOrigin;
}

// Writes the snapshot with parent -1, as a root entry of the archive. Returns 0 for an index
// outside the list or a failed write, otherwise the snapshot's identifier.
uint64_t SceneSnapshots::SerializeSnapshot(Handle<Archive> archive, int index) const
{
    const Handle<Snapshot> snapshot = GetSnapshot(index);
    if (!snapshot.Valid() || snapshot->Serialize(archive, -1) < 0)
    {
        return 0;
    }
    return snapshot->GetIdentifier();
}

// Copies the pixels out, so the result stays usable after the stored image is replaced or removed.
// On false the outputs are left unchanged.
bool SceneSnapshots::GetPreview(uint64_t identifier, uint32_t& width, uint32_t& height,
                                std::vector<unsigned char>& rgba) const
{
    const SnapshotImage* image = GetSnapshotImage(identifier);
    if (image == nullptr || !image->Valid())
    {
        return false;
    }
    width = image->width;
    height = image->height;
    rgba = image->rgba;
    return true;
}
} // namespace Tvr
