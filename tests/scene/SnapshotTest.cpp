/*
 * Checks how snapshots of a scene's objects are captured, compared, previewed, restored and
 * stored. The fixture gives each test its own object pool, instance and default scene, and the
 * tests then work on a single snapshot, on a snapshot list, or on a scene that carries its own
 * list. Records refer to objects by persistent identifier, so a snapshot can be applied to a scene
 * rebuilt from an archive. The last tests join the parts: they save during a preview, read back
 * under another origin, and convert the origin while a preview is running.
 */
#include "engine/scene/Snapshot.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/game/Project.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "tests/support/SceneBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using Tvr::Archive;
using Tvr::GameObject;
using Tvr::Handle;
using Tvr::Scene;
using Tvr::SceneFile;
using Tvr::SceneSnapshots;
using Tvr::Snapshot;
using Tvr::Vector2;
using Tvr::Test::FindObjectNamed;

namespace
{
// Owns what a test builds. Scenes come from MakeScene so that TearDown can find them again; a
// scene created directly from the pool would miss the Shutdown call there.
class SnapshotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPool = Tvr::ObjectTracker::GetInstance()->CreatePool();
        mRoot = Handle<Tvr::AppRoot>(Tvr::ObjectTracker::CreateObject<Tvr::AppRoot>(mPool));
        mRoot->SharedSetup();
        mScene = MakeScene();
    }

    void TearDown() override
    {
        // mScene is also an element of mScenes, so this loop covers it too. Shutdown comes first,
        // while the scenes are still held and the instance exists; the handles are released next,
        // so that no fixture member still refers to the pool when its instance is deleted.
        for (Handle<Scene>& scene : mScenes)
        {
            scene->Shutdown();
        }
        mScenes.clear();
        mScene.Clear();
        mRoot.Clear();
        Tvr::AppRoot::DeleteInstance(mPool);
    }

    Handle<Scene> MakeScene()
    {
        // The vector keeps a second handle to the scene, so it stays held until TearDown even if
        // the test lets its own handle go.
        mScenes.emplace_back(Tvr::ObjectTracker::CreateObject<Scene>(mPool));
        return mScenes.back();
    }

    // An empty scene handle selects mScene. The position is set before the object joins a scene,
    // when it has no parent yet, so the local position given here is also its starting world
    // position for objects left at the top level.
    Handle<GameObject> Add(const char* name, Vector2 position = {}, const Handle<Scene>& scene = Handle<Scene>())
    {
        Handle<GameObject> object(Tvr::ObjectTracker::CreateObject<GameObject>(mPool));
        object->GetName()->Set(name);
        object->SetLocalPosition(position);
        (scene.Valid() ? scene : mScene)->AddObject(object);
        return object;
    }

    Handle<Snapshot> NewSnapshot() { return Handle<Snapshot>(Tvr::ObjectTracker::CreateObject<Snapshot>(mPool)); }
    Handle<Archive> NewArchive() { return Handle<Archive>(Tvr::ObjectTracker::CreateObject<Archive>(mPool)); }

    // A record's reference object returns this same number from GetValue(), which is how the tests
    // match records to scene objects.
    static uint64_t Id(const Handle<GameObject>& object) { return object->GetPersistentIdentifier(); }

    int mPool = 0;
    Handle<Tvr::AppRoot> mRoot;
    Handle<Scene> mScene;
    std::vector<Handle<Scene>> mScenes;
};

// Compares each component within 0.0001, since positions and scales pass through world and local
// conversions that may round.
void ExpectNear(Vector2 actual, Vector2 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

TEST_F(SnapshotTest, CaptureRecordsHierarchyMembersAndAppendsANamedSnapshot)
{
    SceneSnapshots list;
    // Taken while the scene is still empty, so the list already holds one entry and the later
    // capture has to land at index 1. The -1 means that no earlier snapshot limits which objects
    // are recorded.
    list.CaptureSnapshot(*mScene, -1);
    Handle<GameObject> a = Add("A", {1, 2});
    Handle<GameObject> b = Add("B");
    Handle<GameObject> c = Add("C");
    Handle<GameObject> guide = Add("__guide");
    // Leaves three hierarchy members out of four objects, hence the record count of 3 below.
    guide->SetHierarchyMember(false);
    a->SetRotation(15);
    a->SetScale({2, 3});
    a->SetLayer(4);
    a->SetEnabled(false);

    const uint64_t identifier = list.CaptureSnapshot(*mScene, -1);
    ASSERT_EQ(list.GetSnapshotCount(), 2);
    Handle<Snapshot> snapshot = list.GetSnapshot(1);
    EXPECT_EQ(snapshot->GetIdentifier(), identifier);
    EXPECT_NE(identifier, list.GetSnapshotIdentifier(0));
    EXPECT_STREQ(snapshot->GetName()->CString(), "Untitled Snapshot");
    EXPECT_EQ(snapshot->GetRecordCount(), 3);
    EXPECT_EQ(snapshot->FindRecordIndex(Id(guide)), -1);
    EXPECT_EQ(list.FindSnapshotIndex(identifier), 1);

    const Snapshot::GameObjectSnapshot record = snapshot->GetObjectRecord(Id(a));
    ASSERT_TRUE(record.object.Valid());
    ExpectNear(record.position, {1, 2});
    EXPECT_FLOAT_EQ(record.rotation, 15);
    ExpectNear(record.scale, {2, 3});
    EXPECT_EQ(record.layer, 4);
    EXPECT_FALSE(record.enabled);
    // An unknown identifier yields a record with an empty object handle, so callers must test that
    // handle before they use the other fields.
    EXPECT_FALSE(snapshot->GetObjectRecord(12345).object.Valid());

    // AddObject refuses what Record would have skipped.
    snapshot->AddObject(guide);
    // This object already has a record; adding it again must not make a second one. The calls
    // around it cover an object outside the hierarchy and an empty handle.
    snapshot->AddObject(a);
    snapshot->AddObject(Handle<GameObject>());
    EXPECT_EQ(snapshot->GetRecordCount(), 3);
}

TEST_F(SnapshotTest, CaptureFromAnotherSnapshotCoversOnlyItsObjects)
{
    Handle<GameObject> a = Add("A");
    Handle<GameObject> b = Add("B");
    Handle<GameObject> c = Add("C");
    SceneSnapshots list;
    list.CaptureSnapshot(*mScene, -1);
    // Drops only the snapshot's record; B itself stays in the scene. The derived capture must
    // therefore leave out B, which is present but unrecorded, as well as the object added next,
    // which the source never knew. A and C remain, giving 2 records.
    list.GetSnapshot(0)->RemoveObject(Id(b));
    Add("Later");

    list.CaptureSnapshot(*mScene, 0);
    Handle<Snapshot> derived = list.GetSnapshot(1);
    EXPECT_EQ(derived->GetRecordCount(), 2);
    EXPECT_GE(derived->FindRecordIndex(Id(a)), 0);
    EXPECT_EQ(derived->FindRecordIndex(Id(b)), -1);
    EXPECT_GE(derived->FindRecordIndex(Id(c)), 0);
    // A derived snapshot names its own reference objects.
    EXPECT_FALSE(derived->GetObjectRecord(Id(a)).object.Equal(list.GetSnapshot(0)->GetObjectRecord(Id(a)).object));
}

TEST_F(SnapshotTest, DirtyOnlyBeyondTheThresholds)
{
    // The change is a plain function pointer, which works because none of the lambdas in the table
    // captures anything.
    struct Case
    {
        const char* name;
        void (*change)(GameObject&);
        bool dirty;
    };
    // The small and large steps bracket the tolerances: a move of 0.001 is ignored and one of 0.01
    // counts, while for rotation 0.000001 is ignored and 0.01 counts. Layer and enabled state have
    // no tolerance, so a single step of either makes the snapshot dirty.
    const Case cases[] = {
        {"unchanged", [](GameObject&) {}, false},
        {"moved 0.001",
         [](GameObject& o) {
             o.SetPosition({10.001f, 20});
         },
         false},
        {"moved 0.01",
         [](GameObject& o) {
             o.SetPosition({10.01f, 20});
         },
         true},
        {"turned 0.000001", [](GameObject& o) { o.SetRotation(0.000001f); }, false},
        {"turned 0.01", [](GameObject& o) { o.SetRotation(0.01f); }, true},
        {"scaled 0.01",
         [](GameObject& o) {
             o.SetScale({1.01f, 1});
         },
         true},
        {"layer", [](GameObject& o) { o.SetLayer(o.GetLayer() + 1); }, true},
        {"disabled", [](GameObject& o) { o.SetEnabled(false); }, true},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        // A fresh scene for each row keeps one row's change from making the next one dirty.
        Handle<Scene> scene = MakeScene();
        Handle<GameObject> object = Add("O", {10, 20}, scene);
        // Never changed, so a delta list of length 1 shows that unchanged objects are left out of
        // it.
        Handle<GameObject> other = Add("Other", {}, scene);
        SceneSnapshots list;
        list.CaptureSnapshot(*scene, -1);
        row.change(*object);
        EXPECT_EQ(list.IsSnapshotDirty(*scene, 0), row.dirty);

        std::vector<Snapshot::GameObjectSnapshot> delta;
        list.GetSnapshot(0)->BuildDeltaList(*scene, delta);
        ASSERT_EQ(delta.size(), row.dirty ? 1u : 0u);
        if (row.dirty)
        {
            // The delta carries where the object must go back to.
            EXPECT_EQ(delta[0].object->GetValue(), Id(object));
            ExpectNear(delta[0].position, {10, 20});
            EXPECT_TRUE(delta[0].enabled);
        }
    }
    // Index 0 does not exist in an empty list, and a missing snapshot counts as not dirty.
    EXPECT_FALSE(SceneSnapshots().IsSnapshotDirty(*mScene, 0));
}

TEST_F(SnapshotTest, MissingAndHelperObjectsArePassedOver)
{
    Handle<GameObject> kept = Add("Kept", {1, 1});
    Handle<GameObject> gone = Add("Gone", {2, 2});
    Handle<GameObject> helper = Add("Helper", {3, 3});
    Handle<Snapshot> snapshot = NewSnapshot();
    snapshot->Record(*mScene, Handle<Snapshot>());
    ASSERT_EQ(snapshot->GetRecordCount(), 3);

    // The snapshot now has one record whose object is gone and one whose object has left the
    // hierarchy. Neither may count as a change, even though the helper is then moved far from its
    // recorded (3, 3), and Restore must not pull the helper back.
    mScene->RemoveObject(gone);
    helper->SetHierarchyMember(false);
    helper->SetPosition({50, 50});
    EXPECT_FALSE(snapshot->CheckForChanges(*mScene));
    snapshot->Restore(*mScene);
    ExpectNear(helper->GetPosition(), {50, 50});

    // The delta list does not ask whether an object is a hierarchy member.
    std::vector<Snapshot::GameObjectSnapshot> delta;
    snapshot->BuildDeltaList(*mScene, delta);
    // Kept has not moved and Gone cannot be found, so the helper is the single entry.
    ASSERT_EQ(delta.size(), 1u);
    EXPECT_EQ(delta[0].object->GetValue(), Id(helper));

    kept->SetPosition({7, 8});
    // Update takes new values and also prunes: of the three records, those for the removed object
    // and the helper disappear, and Kept is stored again at (7, 8).
    snapshot->Update(*mScene);
    ASSERT_EQ(snapshot->GetRecordCount(), 1);
    ExpectNear(snapshot->GetRecords()[0].position, {7, 8});
    EXPECT_EQ(snapshot->GetRecords()[0].object->GetValue(), Id(kept));
}

TEST_F(SnapshotTest, PreviewSeriesReturnsToTheStateBeforeTheFirstSelection)
{
    Handle<GameObject> door = Add("Door", {0, 0});
    SceneSnapshots list;
    list.CaptureSnapshot(*mScene, -1);
    door->SetPosition({10, 0});
    list.CaptureSnapshot(*mScene, -1);
    door->SetPosition({20, 0});
    list.CaptureSnapshot(*mScene, -1);
    // The live state now differs from all three snapshots, which hold x = 0, 10 and 20 with the
    // door enabled. A return to (5, 5) and disabled can therefore only come from the state kept at
    // the first selection.
    door->SetPosition({5, 5});
    door->SetEnabled(false);

    list.SelectSnapshot(*mScene, 1);
    EXPECT_TRUE(list.IsPreviewing());
    ExpectNear(door->GetPosition(), {10, 0});
    EXPECT_TRUE(door->GetEnabledFlag());
    // Added during the preview, so neither the snapshots nor the kept state has a record of it.
    // Selecting and clearing must leave it where it is.
    Handle<GameObject> created = Add("Created", {3, 3});
    list.SelectSnapshot(*mScene, 2);
    ExpectNear(door->GetPosition(), {20, 0});
    // An index past the end applies nothing, so the door stays at snapshot 2's position and the
    // preview goes on.
    list.SelectSnapshot(*mScene, 99);
    ExpectNear(door->GetPosition(), {20, 0});

    list.ClearSnapshot(*mScene);
    EXPECT_FALSE(list.IsPreviewing());
    ExpectNear(door->GetPosition(), {5, 5});
    EXPECT_FALSE(door->GetEnabledFlag());
    ExpectNear(created->GetPosition(), {3, 3});
    // The preview has already ended, so a second clear must change nothing.
    list.ClearSnapshot(*mScene);
    ExpectNear(door->GetPosition(), {5, 5});

    // An index outside the list still keeps the scene's state for the next clear.
    list.SelectSnapshot(*mScene, -1);
    EXPECT_TRUE(list.IsPreviewing());
}

TEST_F(SnapshotTest, RestoreConvertsWorldValuesIntoTheParentsSpace)
{
    Handle<GameObject> parent = Add("Parent", {100, 0});
    Handle<GameObject> child = Add("Child", {10, 0});
    Handle<GameObject> squashed = Add("Squashed");
    Handle<GameObject> noInherit = Add("NoInherit");
    for (const Handle<GameObject>& object : {child, squashed, noInherit})
    {
        mScene->ChangeParent(object, parent, -1);
    }
    // With rotation not inherited, the world rotation is the local one, so Restore must not
    // subtract the parent's rotation for this object.
    noInherit->SetInheritRotation(false);
    child->SetRotation(50);
    noInherit->SetRotation(50);
    squashed->SetScale({2, 0});
    Handle<Snapshot> snapshot = NewSnapshot();
    snapshot->Record(*mScene, Handle<Snapshot>());
    // Without this, Restore would also turn the parent back to its recorded state, and the
    // children would no longer be converted against the rotation and scale set below.
    snapshot->RemoveObject(Id(parent));

    parent->SetLocalRotation(30);
    // A zero parent scale cannot be divided out. On x the recorded 2 is kept as the local value;
    // on y the ordinary division gives 0 / 4 = 0. The expected local scale is therefore (2, 0).
    parent->SetLocalScale({0, 4});
    snapshot->Restore(*mScene);

    // The recorded world rotation is 50 and the parent is now at 30, so the local rotation becomes
    // 50 - 30 = 20.
    EXPECT_NEAR(child->GetLocalRotation(), 20, 1e-4f);
    EXPECT_NEAR(child->GetRotation(), 50, 1e-4f);
    EXPECT_NEAR(noInherit->GetLocalRotation(), 50, 1e-4f);
    ExpectNear(squashed->GetLocalScale(), {2, 0});
}

TEST_F(SnapshotTest, ListUpkeep)
{
    Add("A");
    SceneSnapshots list;
    list.CaptureSnapshot(*mScene, -1);
    list.CaptureSnapshot(*mScene, -1);
    const uint64_t first = list.GetSnapshotIdentifier(0);
    // This handle keeps the snapshot available after it is deleted from the list, so that it can
    // be inserted again further down.
    Handle<Snapshot> second = list.GetSnapshot(1);

    // The snapshot is already in the list, so inserting it neither duplicates nor moves it: the
    // first one stays at index 0.
    list.InsertSnapshot(second, 0);
    EXPECT_EQ(list.GetSnapshotCount(), 2);
    EXPECT_EQ(list.FindSnapshotIndex(first), 0);

    list.DeleteSnapshot(1);
    list.DeleteSnapshot(5);
    EXPECT_EQ(list.GetSnapshotCount(), 1);
    // Now that it is no longer listed, the same call succeeds and pushes the first snapshot to
    // index 1.
    list.InsertSnapshot(second, 0);
    EXPECT_EQ(list.FindSnapshotIndex(second->GetIdentifier()), 0);
    EXPECT_EQ(list.FindSnapshotIndex(first), 1);

    list.SetSnapshotName(1, "Open");
    list.SetSnapshotName(7, "Nowhere");
    // A null name is ignored instead of clearing the name, so "Open" survives, and so is the
    // out-of-range index before it.
    list.SetSnapshotName(1, nullptr);
    EXPECT_STREQ(list.GetSnapshot(1)->GetName()->CString(), "Open");
    EXPECT_FALSE(list.GetSnapshot(2).Valid());
    EXPECT_FALSE(list.GetSnapshot(-1).Valid());
    EXPECT_EQ(list.GetSnapshotIdentifier(2), 0u);
    EXPECT_EQ(list.FindSnapshotIndex(42), -1);

    // Deleting a snapshot leaves its picture until it is removed explicitly.
    Tvr::SnapshotImage image{1, 1, {1, 2, 3, 4}};
    list.AddSnapshotImage(image, first);
#ifdef TVR_EDITOR_BUILD
    // Index 1 is the first snapshot after the insertion above, the one whose identifier the
    // picture was stored under. In other builds the picture is not kept at all, so the final check
    // holds without any removal.
    list.DeleteSnapshot(1);
    ASSERT_NE(list.GetSnapshotImage(first), nullptr);
    list.RemoveSnapshotImage(first);
#endif
    EXPECT_EQ(list.GetSnapshotImage(first), nullptr);
}

TEST_F(SnapshotTest, CopyFromTakesRecordsIdentifierAndName)
{
    Add("A", {1, 1});
    Handle<Snapshot> source = NewSnapshot();
    source->Record(*mScene, Handle<Snapshot>());
    source->SetName("Closed");
    Handle<Snapshot> copy = NewSnapshot();
    copy->CopyFrom(source);
    EXPECT_EQ(copy->GetIdentifier(), source->GetIdentifier());
    ASSERT_EQ(copy->GetRecordCount(), 1);
    // The copied record shares the source's reference object, whereas the name is copied into a
    // string object of its own, so renaming one snapshot does not rename the other.
    EXPECT_TRUE(copy->GetRecords()[0].object.Equal(source->GetRecords()[0].object));
    EXPECT_STREQ(copy->GetName()->CString(), "Closed");
    EXPECT_FALSE(copy->GetName().Equal(source->GetName()));

    Handle<Snapshot> unnamed = NewSnapshot();
    // Copying from a snapshot without a name empties the existing string instead of dropping it,
    // so the name handle stays valid. The records are replaced as well, leaving none.
    copy->CopyFrom(unnamed);
    EXPECT_EQ(copy->GetRecordCount(), 0);
    ASSERT_TRUE(copy->GetName().Valid());
    EXPECT_STREQ(copy->GetName()->CString(), "");
    // Copying onto itself must not lose the identifier just taken over.
    copy->CopyFrom(copy);
    EXPECT_EQ(copy->GetIdentifier(), unnamed->GetIdentifier());

    copy->AdjustOrigin({5, 5});
    // The offset is added to each recorded position: (1, 1) + (-1, 2) = (0, 3). The call before it
    // does the same on a snapshot with no records.
    source->AdjustOrigin({-1, 2});
    ExpectNear(source->GetRecords()[0].position, {0, 3});
}

TEST_F(SnapshotTest, RecordLayoutAndRoundTrip)
{
    Handle<GameObject> a = Add("A", {1.5f, -2});
    a->SetRotation(45);
    a->SetScale({2, 0.5f});
    a->SetLayer(3);
    a->SetEnabled(false);
    Handle<Snapshot> snapshot = NewSnapshot();
    snapshot->Record(*mScene, Handle<Snapshot>());
    snapshot->SetName("Door open");

    Handle<Archive> archive = NewArchive();
    const int entry = snapshot->Serialize(archive, -1);
    ASSERT_GE(entry, 0);
    uint64_t identifier = 0;
    ASSERT_TRUE(archive->ReadValue(entry, identifier));
    EXPECT_EQ(identifier, snapshot->GetIdentifier());
    // The entry's own data is the identifier; its children are the single record followed by the
    // name.
    ASSERT_EQ(archive->GetChildCount(entry), 2);
    const int record = archive->GetChildID(entry, 0);
    EXPECT_EQ(archive->GetType(record), Snapshot::kTagRecord);
    EXPECT_EQ(archive->GetChildType(entry, 1), Snapshot::kTagName);
    EXPECT_STREQ(archive->GetString(archive->GetChildID(entry, 1)), "Door open");
    const int tags[] = {Snapshot::kTagPosition, Snapshot::kTagRotation, Snapshot::kTagScale, Snapshot::kTagLayer,
                        Snapshot::kTagEnabled};
    // Sizes in bytes: two floats for position and for scale, one float for rotation, a 32-bit
    // layer and one byte for the enabled state. Changing any of them, or the order of the tags,
    // changes the stored format.
    const uint64_t sizes[] = {8, 4, 8, 4, 1};
    ASSERT_EQ(archive->GetChildCount(record), 5);
    for (int n = 0; n < 5; ++n)
    {
        EXPECT_EQ(archive->GetChildType(record, n), tags[n]);
        EXPECT_EQ(archive->GetLength(archive->GetChildID(record, n)), sizes[n]);
    }

    // Through the bytes, as a file would.
    unsigned char* bytes = nullptr;
    size_t length = 0;
    archive->EncodeBuffer(&bytes, length);
    Handle<Archive> decoded = NewArchive();
    ASSERT_TRUE(decoded->DecodeBuffer(bytes, length));
    Handle<Snapshot> read = NewSnapshot();
    read->Deserialize(decoded, decoded->FindEntryIndex(Snapshot::kTagSnapshot, 0));
    EXPECT_EQ(read->GetIdentifier(), snapshot->GetIdentifier());
    EXPECT_STREQ(read->GetName()->CString(), "Door open");
    ASSERT_EQ(read->GetRecordCount(), 1);
    const Snapshot::GameObjectSnapshot& copy = read->GetRecords()[0];
    const Snapshot::GameObjectSnapshot& original = snapshot->GetRecords()[0];
    EXPECT_EQ(copy.object->GetValue(), Id(a));
    // Compared exactly, without a tolerance: the floats must come through the bytes unchanged.
    EXPECT_EQ(copy.position, original.position);
    EXPECT_EQ(copy.rotation, original.rotation);
    EXPECT_EQ(copy.scale, original.scale);
    EXPECT_EQ(copy.layer, 3);
    EXPECT_FALSE(copy.enabled);
    // The decoded snapshot finds its object in the live scene by identifier, and as nothing has
    // changed since the recording it counts as clean.
    EXPECT_FALSE(read->CheckForChanges(*mScene));

    // An empty name is not written and reads back as none.
    Handle<Snapshot> blank = NewSnapshot();
    blank->SetName("");
    Handle<Archive> second = NewArchive();
    const int blankEntry = blank->Serialize(second, -1);
    EXPECT_EQ(second->GetChildCount(blankEntry), 0);
    Handle<Snapshot> blankRead = NewSnapshot();
    blankRead->Deserialize(second, blankEntry);
    EXPECT_FALSE(blankRead->GetName().Valid());
}

TEST_F(SnapshotTest, ReadsFlatRecordsMixedWithNewOnesAndDefaultsShortEntries)
{
    Handle<Archive> archive = NewArchive();
    const int entry = archive->AddValue(Snapshot::kTagSnapshot, -1, uint64_t{77});
    // A record with nothing but its object.
    archive->AddValue(Snapshot::kTagRecord, entry, uint64_t{1});
    // The older flat form.
    unsigned char flat[33] = {};
    // Byte layout of the flat form: identifier at 0, position at 8, rotation at 16, scale at 20,
    // layer at 28 and the enabled byte at 32, 33 bytes in total. The fields are copied one by one
    // into a byte array, so no struct padding can shift them.
    const uint64_t flatId = 2;
    const float flatValues[] = {3, 4, 90, 2, 5};
    const int32_t flatLayer = 6;
    std::memcpy(flat, &flatId, 8);
    std::memcpy(flat + 8, flatValues, sizeof(flatValues));
    std::memcpy(flat + 28, &flatLayer, 4);
    // Nonzero, yet the record must read back as disabled: the lowest bit of 0xFE is clear, so a
    // plain test for nonzero would give the wrong result.
    flat[32] = 0xFE;
    archive->Add(Snapshot::kTagFlatRecord, entry, flat, sizeof(flat), true);
    // Short entries: the record keeps its defaults for them.
    const int shortRecord = archive->AddValue(Snapshot::kTagRecord, entry, uint64_t{3});
    // Each entry below holds less than its field needs: 4 of 8 bytes for position, 2 of 4 for
    // rotation, 4 of 8 for scale, 3 of 4 for layer and none for the enabled state.
    archive->AddValue(Snapshot::kTagPosition, shortRecord, 1.0f);
    archive->Add(Snapshot::kTagRotation, shortRecord, flat, 2, true);
    archive->AddValue(Snapshot::kTagScale, shortRecord, 9.0f);
    archive->Add(Snapshot::kTagLayer, shortRecord, flat, 3, true);
    archive->Add(Snapshot::kTagEnabled, shortRecord, flat, 0, true);
    // Records that name no object are dropped; a flat record cut short keeps the fields it holds.
    archive->Add(Snapshot::kTagRecord, entry, flat, 4, true);
    archive->Add(Snapshot::kTagRecord, entry, nullptr, 0, true);
    archive->Add(Snapshot::kTagFlatRecord, entry, nullptr, 0, true);
    // Five bytes cannot hold the 8-byte identifier, so this one is dropped.
    archive->Add(Snapshot::kTagFlatRecord, entry, flat, 5, true);
    // Twenty bytes end right after the rotation: identifier, position and rotation are read, while
    // scale, layer and enabled state keep their defaults.
    archive->Add(Snapshot::kTagFlatRecord, entry, flat, 20, true);
    // A child with an unrelated tag must be skipped without disturbing its neighbours.
    archive->AddValue(Tvr::MakeTypeID("XTRA"), entry, uint32_t{0});
    // The length of 3 leaves out the terminating zero, so the reader has to take the end of the
    // name from the entry's length.
    archive->Add(Snapshot::kTagName, entry, "Old", 3, true);

    Handle<Snapshot> snapshot = NewSnapshot();
    snapshot->Deserialize(archive, entry);
    EXPECT_EQ(snapshot->GetIdentifier(), 77u);
    EXPECT_STREQ(snapshot->GetName()->CString(), "Old");
    // Kept in archive order: objects 1, 2 and 3, then 2 again from the shortened flat record.
    // Reading does not merge records that name the same object.
    ASSERT_EQ(snapshot->GetRecordCount(), 4);
    const std::vector<Snapshot::GameObjectSnapshot>& records = snapshot->GetRecords();

    // These are the record with nothing but its object and the one whose entries were all too
    // short.
    for (int i : {0, 2})
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[static_cast<size_t>(i)].position, Vector2(0, 0));
        EXPECT_EQ(records[static_cast<size_t>(i)].rotation, 0.0f);
        EXPECT_EQ(records[static_cast<size_t>(i)].scale, Vector2(1, 1));
        EXPECT_EQ(records[static_cast<size_t>(i)].layer, 0);
        EXPECT_TRUE(records[static_cast<size_t>(i)].enabled);
    }
    EXPECT_EQ(records[0].object->GetValue(), 1u);
    EXPECT_EQ(records[2].object->GetValue(), 3u);

    EXPECT_EQ(records[1].object->GetValue(), 2u);
    EXPECT_EQ(records[1].position, Vector2(3, 4));
    EXPECT_EQ(records[1].rotation, 90.0f);
    EXPECT_EQ(records[1].scale, Vector2(2, 5));
    EXPECT_EQ(records[1].layer, 6);
    EXPECT_FALSE(records[1].enabled);

    EXPECT_EQ(records[3].object->GetValue(), 2u);
    EXPECT_EQ(records[3].position, Vector2(3, 4));
    EXPECT_EQ(records[3].rotation, 90.0f);
    EXPECT_EQ(records[3].scale, Vector2(1, 1));
    EXPECT_EQ(records[3].layer, 0);
    EXPECT_TRUE(records[3].enabled);

    // A 'SNAP' without data: no records, and the identifier stays as it was.
    const int empty = archive->Add(Snapshot::kTagSnapshot, -1, nullptr, 0, true);
    archive->AddValue(Snapshot::kTagRecord, empty, uint64_t{9});
    snapshot->Deserialize(archive, empty);
    EXPECT_EQ(snapshot->GetRecordCount(), 0);
    EXPECT_EQ(snapshot->GetIdentifier(), 77u);
    snapshot->Deserialize(archive, -1);
    EXPECT_EQ(snapshot->GetRecordCount(), 0);
}
TEST_F(SnapshotTest, SceneFileKeepsSnapshotsAndTheUnpreviewedState)
{
#ifdef TVR_EDITOR_BUILD
    mRoot->SetupForEditor();
#endif
    Handle<Tvr::Project> project = mRoot->GetProject();
    // Half of this size, (500, 300), is the distance between the bottom-left and centre origins,
    // and every converted position below follows from it.
    project->SetViewportSize({1000, 600});
    project->SetOriginLocation(Tvr::Project::OriginLocation::BottomLeft);
    Handle<Scene> scene = MakeScene();
    Handle<GameObject> door = Add("Door", {0, 0}, scene);
    const uint64_t closed = scene->CaptureSnapshot(-1);
    door->SetPosition({10, 0});
    scene->CaptureSnapshot(-1);
    scene->SetSnapshotName(1, "Open");
    // Differs from both snapshots, so the checks after loading can tell the unpreviewed state from
    // either of them.
    door->SetPosition({5, 5});
    Tvr::SnapshotImage image{8, 8, std::vector<unsigned char>(8 * 8 * 4, 200)};
    scene->AddSnapshotImage(image, closed);

    scene->SelectSnapshot(1);
    Handle<Archive> archive = scene->Serialize(false);
    ASSERT_TRUE(archive.Valid());
    // Saving during a preview must not disturb it: the door still stands at snapshot 1's position
    // and the preview is still on.
    ExpectNear(door->GetPosition(), {10, 0});
    EXPECT_TRUE(scene->IsPreviewingSnapshot());
    EXPECT_EQ(scene->Serialize(true)->GetCount(SceneFile::kTagPreviewHeader), 0);
#ifdef TVR_EDITOR_BUILD
    EXPECT_EQ(archive->GetCount(SceneFile::kTagPreviewHeader), 1);
#else
    EXPECT_EQ(archive->GetCount(SceneFile::kTagPreviewHeader), 0);
#endif

    // Read under the other origin: objects and saved positions move together, and the scene says so.
    project->SetOriginLocation(Tvr::Project::OriginLocation::Center);
    Handle<Scene> loaded = MakeScene();
    loaded->Deserialize(archive);
    EXPECT_EQ(loaded->GetOriginLocation(), 1u);
    Handle<GameObject> loadedDoor = FindObjectNamed(loaded, "Door");
    ASSERT_TRUE(loadedDoor.Valid());
    // The archive held the state from before the preview, not the previewed (10, 0): (5, 5) -
    // (500, 300) = (-495, -295).
    ExpectNear(loadedDoor->GetPosition(), {-495, -295});
    ASSERT_EQ(loaded->GetSnapshotCount(), 2);
    EXPECT_FALSE(loaded->IsPreviewingSnapshot());
    EXPECT_EQ(loaded->GetSnapshotIdentifier(0), closed);
    EXPECT_STREQ(loaded->GetSnapshot(0)->GetName()->CString(), "Untitled Snapshot");
    EXPECT_STREQ(loaded->GetSnapshot(1)->GetName()->CString(), "Open");
    // Snapshot 0 was moved along with the objects, from (0, 0) to (-500, -300), so it still
    // differs from the door by (5, 5).
    EXPECT_TRUE(loaded->IsSnapshotDirty(0));
    loaded->SelectSnapshot(1);
    // The saved (10, 0) moves by the same offset, to (-490, -300).
    ExpectNear(loadedDoor->GetPosition(), {-490, -300});
    loaded->ClearSnapshot();
    ExpectNear(loadedDoor->GetPosition(), {-495, -295});
    EXPECT_FALSE(loaded->IsSnapshotDirty(5));
#ifdef TVR_EDITOR_BUILD
    const Tvr::SnapshotImage* picture = loaded->GetSnapshotImage(closed);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 8u);
    EXPECT_EQ(picture->height, 8u);
    // The picture may lose some precision in storage, so a colour value may be off by up to 8.
    EXPECT_NEAR(picture->rgba[0], 200, 8);
#else
    EXPECT_EQ(loaded->GetSnapshotImage(closed), nullptr);
#endif
}

TEST_F(SnapshotTest, OriginChangeDuringAPreviewMovesTheKeptState)
{
    Handle<Tvr::Project> project = mRoot->GetProject();
    project->SetViewportSize({1000, 600});
    Handle<GameObject> door = Add("Door", {0, 0});
    SceneSnapshots list;
    list.CaptureSnapshot(*mScene, -1);
    door->SetPosition({5, 5});
    list.SelectSnapshot(*mScene, 0);

    // Three things have to move by (-500, -300) together: the objects in the scene, the snapshot's
    // records and the state kept for ending the preview. If the kept state were missed, the clear
    // below would put the door at (5, 5) in the new coordinates instead of (-495, -295).
    list.ConvertOrigin(mScene, 0, 1);
    ExpectNear(door->GetPosition(), {-500, -300});
    ExpectNear(list.GetSnapshot(0)->GetRecords()[0].position, {-500, -300});
    list.ClearSnapshot(*mScene);
    ExpectNear(door->GetPosition(), {-495, -295});
}
} // namespace
