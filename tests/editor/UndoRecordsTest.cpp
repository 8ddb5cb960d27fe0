// Every change record through the engine's own objects: do, undo, redo and undo again give back the scene
// file's bytes, and the cases each record is known for.
#include "editor/undo/UndoActionSequence.h"
#include "editor/undo/UndoComponents.h"
#include "editor/undo/UndoObjects.h"
#include "editor/undo/UndoTransform.h"
#include "engine/components/ButtonComponent.h"
#include "engine/components/RenderBoundsComponent.h"
#include "engine/core/Fields.h"
#include "engine/core/Region.h"
#include "engine/core/TimeManager.h"
#include "engine/scene/GameComponent.h"
#include "engine/sequence/Action.h"
#include "engine/sequence/ActionSequence.h"
#include "tests/editor/UndoFixture.h"

#include <string>
#include <vector>

using Tvr::GameObject;
using Tvr::Handle;
using Tvr::Vector2;

namespace
{
// Puts change records to work on live objects and compares the scene's bytes around undo and redo.
// A test usually builds its objects, takes the bytes, makes a change through one of the undo
// functions or a record filled by hand, and then lets ExpectRoundTrip step the history. Some tests
// call Undo and Redo on a record that never enters the history, which leaves the manager out of
// it. ExpectRoundTrip ends with the record undone, so a test that needs the changed state must
// redo first, and the next recorded edit drops that redo tail.
class UndoRecordsTest : public Tvr::Test::UndoFixture
{
protected:
    // Undo, redo and undo again of the current record: the scene's bytes alternate between before and
    // after exactly.
    void ExpectRoundTrip(const std::vector<unsigned char>& before)
    {
        // The change must already be made and be the current record when this is called, since the
        // bytes taken here are what redo has to reproduce. The second undo catches a record that
        // redoes correctly but can no longer be undone afterwards.
        const std::vector<unsigned char> after = SceneBytes();
        mUndo->Undo();
        EXPECT_EQ(before, SceneBytes()) << "first undo";
        mUndo->Redo();
        EXPECT_EQ(after, SceneBytes()) << "redo";
        mUndo->Undo();
        EXPECT_EQ(before, SceneBytes()) << "second undo";
    }
    std::vector<std::string> ChildNames(const Handle<GameObject>& parent) const
    {
        std::vector<std::string> names;
        // The names come in sibling order, so comparing the result also checks each child's place.
        for (const Handle<GameObject>& child : parent->GetChildren())
        {
            names.emplace_back(child->GetName()->CString());
        }
        return names;
    }
};
} // namespace

/* Transform */

TEST_F(UndoRecordsTest, ADragOfThreeObjectsIsOneRecord)
{
    std::vector<Handle<GameObject>> objects{AddObject("A"), AddObject("B"), AddObject("C")};
    // B starts away from the origin, so a record that mixed up its entries or reset positions to
    // zero would show.
    objects[1]->SetLocalPosition({10.0f, 5.0f});
    const std::vector<unsigned char> before = SceneBytes();
    std::vector<Tvr::TransformState> states(3);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        // Capturing and moving in one pass works because the three objects are unrelated. With a
        // parent and its child in the list, moving the parent first would spoil the child's
        // captured world state.
        Tvr::UndoChangeTransform::CaptureTransform(states[i], objects[i]);
        objects[i]->SetPosition(objects[i]->GetPosition() + Vector2(3.5f, -1.25f));
        objects[i]->SetRotation(30.0f);
    }
    auto record = Tvr::CreateCheckpoint<Tvr::UndoChangeTransform>("Drag", mRoot->GetPool());
    for (size_t i = 0; i < objects.size(); ++i)
    {
        Tvr::TransformState after;
        Tvr::UndoChangeTransform::CaptureTransform(after, objects[i]);
        record->AddEntry(states[i], after, objects[i]);
    }
    mUndo->AddCheckpoint(record);
    EXPECT_EQ(3u, record->GetEntryCount());
    ExpectRoundTrip(before);
    // The round trip ends undone, so B is back at 10 and not at the dragged 13.5.
    EXPECT_FLOAT_EQ(10.0f, objects[1]->GetPosition().x);
}

TEST_F(UndoRecordsTest, WorldStatesConvertThroughTheParentOfTheMoment)
{
    Handle<GameObject> parent = AddObject("Parent");
    Handle<GameObject> child = AddObject("Child", parent);
    parent->SetLocalScale({2.0f, 0.0f});
    // A state made in world terms only: the parent's zero scale leaves y undivided.
    Tvr::TransformState state;
    Tvr::UndoChangeTransform::CaptureTransform(state, child);
    // Without local values the record has to work them out from the world values and the parent's
    // current scale: x becomes 4 / 2 = 2, while y keeps 3 because it cannot be divided by 0.
    state.hasLocal = false;
    state.worldScale = {4.0f, 3.0f};
    auto record = Tvr::CreateCheckpoint<Tvr::UndoChangeTransform>("Drag", mRoot->GetPool());
    record->AddEntry(state, state, child);
    // Both states of the entry are the same, so this undo simply applies the state, without the
    // history taking part.
    record->Undo();
    EXPECT_FLOAT_EQ(2.0f, child->GetLocalScale().x);
    EXPECT_FLOAT_EQ(3.0f, child->GetLocalScale().y);

    // Re-parented after the capture: the object comes back to the recorded world placement.
    parent->SetLocalScale({1.0f, 1.0f});
    // The parent at (100, 50) and the child at local (10, 0) put the child at world (110, 50),
    // which is the placement expected after the undo.
    parent->SetLocalPosition({100.0f, 50.0f});
    child->SetLocalPosition({10.0f, 0.0f});
    Handle<GameObject> other = AddObject("Other");
    other->SetLocalPosition({-40.0f, 7.0f});
    // The turned and shifted new parent makes the old local values wrong for the child. To stand
    // at world rotation 0 under it, the child needs a local rotation of -90.
    other->SetLocalRotation(90.0f);
    Tvr::TransformState before;
    Tvr::UndoChangeTransform::CaptureTransform(before, child);
    auto move = Tvr::CreateCheckpoint<Tvr::UndoChangeTransform>("Move", mRoot->GetPool());
    move->AddEntry(before, before, child);
    child->SetParent(other, -1);
    child->SetLocalPosition({0.0f, 0.0f});
    move->Undo();
    EXPECT_NEAR(110.0f, child->GetPosition().x, 1e-3f);
    EXPECT_NEAR(50.0f, child->GetPosition().y, 1e-3f);
    EXPECT_NEAR(0.0f, child->GetRotation(), 1e-3f);
}

TEST_F(UndoRecordsTest, BoundsAndTheirEditModeComeBack)
{
    Handle<GameObject> object = AddObject("Shape");
    Tvr::TransformState noBounds;
    Tvr::UndoChangeTransform::CaptureTransform(noBounds, object);
    // The value -1 marks a state captured while the object had no bounds component, so there is no
    // mode to give back.
    EXPECT_EQ(-1, noBounds.boundsEditMode);
    auto bounds = object->AddComponent<Tvr::RenderBoundsComponent>();
    bounds->SetBoundsMode(2);
    auto stale = Tvr::CreateCheckpoint<Tvr::UndoChangeTransform>("Drag", mRoot->GetPool());
    stale->AddEntry(noBounds, noBounds, object);
    stale->Undo();
    EXPECT_EQ(2, bounds->GetBoundsMode()) << "a state without a bounds component leaves the mode";

    bounds->SetBoundsMode(0);
    // Three corners before and four after let the point count tell which shape is in place.
    object->SetBounds(Tvr::Region{{0, 0}, {4, 0}, {4, 4}});
    Tvr::TransformState before;
    Tvr::UndoChangeTransform::CaptureTransform(before, object);
    const std::vector<unsigned char> bytes = SceneBytes();
    object->SetBounds(Tvr::Region{{1, 1}, {9, 1}, {9, 9}, {1, 9}});
    bounds->SetBoundsMode(1);
    Tvr::TransformState after;
    Tvr::UndoChangeTransform::CaptureTransform(after, object);
    auto fit = Tvr::CreateCheckpoint<Tvr::UndoChangeTransform>("Fit To Bounds", mRoot->GetPool());
    fit->AddEntry(before, after, object);
    mUndo->AddCheckpoint(fit);
    // The two states differ in bounds and mode only, so undo and redo are expected to leave the
    // position stamp alone.
    const uint32_t positionStamp = object->GetPositionChangeFrame();
    ExpectRoundTrip(bytes);
    EXPECT_EQ(0, bounds->GetBoundsMode());
    EXPECT_EQ(3u, object->GetBounds().GetPointCount());
    EXPECT_EQ(positionStamp, object->GetPositionChangeFrame());
    // The round trip left the record undone, so one more redo is needed to see the later mode
    // return.
    mUndo->Redo();
    EXPECT_EQ(1, bounds->GetBoundsMode());
}

/* Created and deleted objects */

TEST_F(UndoRecordsTest, AParentWithFourChildrenIsDeletedAndRestoredTwice)
{
    Handle<GameObject> parent = AddObject("Parent");
    // Most of these values have no exact binary form. A restore that recalculated them through
    // world space could round differently, and the byte comparison would show it.
    parent->SetLocalPosition({33.3f, -12.7f});
    parent->SetLocalRotation(17.0f);
    parent->SetLocalScale({1.5f, 0.75f});
    for (const char* name : {"One", "Two", "Three", "Four"})
    {
        Handle<GameObject> child = AddObject(name, parent);
        child->SetLocalPosition({1.1f, 2.3f});
    }
    AddObject("Bystander");
    const std::vector<unsigned char> before = SceneBytes();
    Tvr::DeleteObjectsWithUndo({parent});
    // The parent's four children go with it although only the parent is listed. The bystander is
    // the one object left.
    EXPECT_EQ(1, mScene->GetObjectCount());
    const std::vector<unsigned char> deleted = SceneBytes();
    // The second round deletes and restores objects that have already been put back once. The
    // parent handle stays usable throughout because the same objects return.
    for (int round = 0; round < 2; ++round)
    {
        mUndo->Undo();
        EXPECT_EQ(before, SceneBytes());
        EXPECT_EQ((std::vector<std::string>{"One", "Two", "Three", "Four"}), ChildNames(parent));
        mUndo->Redo();
        EXPECT_EQ(deleted, SceneBytes());
    }
}

TEST_F(UndoRecordsTest, ObjectsListedTwiceOrWithAnAncestorAreHandledOnce)
{
    Handle<GameObject> parent = AddObject("Parent");
    Handle<GameObject> a = AddObject("A", parent);
    Handle<GameObject> b = AddObject("B", parent);
    Handle<GameObject> c = AddObject("C", parent);
    const std::vector<unsigned char> before = SceneBytes();
    // B is listed twice and is also covered by its parent. Handling it more than once could remove
    // or restore it twice, which the bytes and the order of the children would reveal.
    Tvr::DeleteObjectsWithUndo({b, parent, b});
    EXPECT_EQ(0, mScene->GetObjectCount());
    ExpectRoundTrip(before);
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), ChildNames(parent));

    // Siblings A and C removed together come back in their places.
    mUndo->Redo();
    mUndo->Undo();
    // A was at index 0 and C at index 2. With only B left, index 2 does not exist until A is back,
    // so the order of restoring matters.
    Tvr::DeleteObjectsWithUndo({a, c});
    EXPECT_EQ((std::vector<std::string>{"B"}), ChildNames(parent));
    ExpectRoundTrip(before);
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), ChildNames(parent));
}

TEST_F(UndoRecordsTest, RedoingACreationBringsBackTheTreeUnderItsParent)
{
    Handle<GameObject> holder = AddObject("Holder");
    const std::vector<unsigned char> before = SceneBytes();
    // A pasted tree: a top object under an existing parent, with a child of its own.
    Handle<GameObject> pasted = AddObject("Pasted", holder);
    Handle<GameObject> inner = AddObject("Inner", pasted);
    const uint64_t identifier = pasted->GetPersistentIdentifier();
    // Only the top object is listed, and it is recorded once its child is attached. The inner
    // object has to leave and return as part of the tree, which the check for its scene confirms.
    Tvr::RecordObjectsCreated({pasted}, "Paste");
    const std::vector<unsigned char> after = SceneBytes();
    mUndo->Undo();
    EXPECT_EQ(before, SceneBytes());
    EXPECT_FALSE(inner->GetScene().Valid());
    mUndo->Redo();
    EXPECT_EQ(after, SceneBytes());
    EXPECT_TRUE(pasted->GetParent().Equal(holder));
    EXPECT_TRUE(inner->GetParent().Equal(pasted));
    // References to an object are stored by its persistent identifier, so a redo that gave out a
    // new one would break them.
    EXPECT_EQ(identifier, pasted->GetPersistentIdentifier());
}

TEST_F(UndoRecordsTest, EnableAndLockRecordsTouchOnlyTheirFlag)
{
    Handle<GameObject> parent = AddObject("Parent");
    Handle<GameObject> child = AddObject("Child", parent);
    // The parent is switched off directly, so the child's record is the first one in the history.
    parent->SetEnabled(false);
    // Decided by the child's own flag, not the value in effect: switching it off under a disabled parent is
    // recorded, and its undo switches it back on.
    Tvr::SetObjectEnabledWithUndo(child, false);
    ASSERT_EQ(1, mUndo->GetCheckpointCount());
    EXPECT_STREQ("Disable Child", mUndo->GetUndoTitle());
    // The lock is changed without a record, after the enable record was made. Undoing that record
    // must not put the lock back to an earlier value.
    child->SetLocked(true);
    mUndo->Undo();
    EXPECT_TRUE(child->GetEnabledFlag());
    EXPECT_TRUE(child->GetLocked());
    mUndo->Redo();
    EXPECT_FALSE(child->GetEnabledFlag());
    child->SetEnabled(false);
    Tvr::SetObjectEnabledWithUndo(child, true);
    mUndo->Undo();
    EXPECT_FALSE(child->GetEnabledFlag());
    mUndo->Redo();
    Tvr::SetObjectLockedWithUndo(child, false);
    EXPECT_STREQ("Unlock Child", mUndo->GetUndoTitle());
    // The same check the other way round: the enabled flag changes behind the lock record, and
    // undoing the lock must leave that flag off.
    child->SetEnabled(false);
    mUndo->Undo();
    EXPECT_TRUE(child->GetLocked());
    EXPECT_FALSE(child->GetEnabledFlag());
    // An empty object handle does nothing either way.
    auto empty = Tvr::CreateCheckpoint<Tvr::UndoEnableDisableObject>("Lock", mRoot->GetPool());
    // A value to apply is set on purpose, so that the missing object is the only reason for
    // nothing to happen.
    empty->lockedAfter = 1;
    empty->Redo();
    empty->Undo();
}

/* Parent and layers */

TEST_F(UndoRecordsTest, AMoveToAnotherParentComesBackInPlace)
{
    Handle<GameObject> a = AddObject("A");
    Handle<GameObject> b = AddObject("B");
    a->SetLocalPosition({5.5f, 1.25f});
    a->SetLocalRotation(33.0f);
    // One parent is shifted and turned, the other scaled unevenly, so the child's local values
    // must change for it to keep its place in the world.
    b->SetLocalScale({3.0f, 0.5f});
    AddObject("First", a);
    // The moved child sits between two siblings, so putting it back at the end or the front would
    // not pass.
    Handle<GameObject> moved = AddObject("Moved", a);
    moved->SetLocalPosition({0.3f, 0.7f});
    AddObject("Third", a);
    const Vector2 world = moved->GetPosition();
    const std::vector<unsigned char> before = SceneBytes();
    ASSERT_TRUE(Tvr::SetObjectParentWithUndo(moved, b, -1));
    // The title depends on both ends of the move: from parent to parent here, to the top level and
    // from the top level in the cases below.
    EXPECT_STREQ("Change Parent", mUndo->GetUndoTitle());
    // The world position only has to agree within a tolerance, as it is recalculated under the new
    // parent. The undo has to restore the exact bytes.
    EXPECT_NEAR(world.x, moved->GetPosition().x, 1e-4f);
    ExpectRoundTrip(before);
    EXPECT_EQ((std::vector<std::string>{"First", "Moved", "Third"}), ChildNames(a));

    // To the top level and back; and a top-level object given a parent.
    ASSERT_TRUE(Tvr::SetObjectParentWithUndo(moved, Handle<GameObject>(), 0));
    EXPECT_STREQ("Remove from Parent", mUndo->GetUndoTitle());
    ExpectRoundTrip(before);
    ASSERT_TRUE(Tvr::SetObjectParentWithUndo(b, a, 0));
    EXPECT_STREQ("Parent Object", mUndo->GetUndoTitle());
    ExpectRoundTrip(before);
    // A loop is refused and records nothing.
    const int32_t count = mUndo->GetCheckpointCount();
    // A is the parent of the moved object at this point, so putting A under it would close a loop.
    EXPECT_FALSE(Tvr::SetObjectParentWithUndo(a, moved, 0));
    EXPECT_EQ(count, mUndo->GetCheckpointCount());
}

TEST_F(UndoRecordsTest, AMoveAmongItsSiblingsComesBackInPlace)
{
    Handle<GameObject> parent = AddObject("Parent");
    const std::vector<Handle<GameObject>> children{AddObject("A", parent), AddObject("B", parent),
                                                   AddObject("C", parent), AddObject("D", parent)};
    const std::vector<unsigned char> before = SceneBytes();
    // Up, down, to the end and to where it is.
    const struct
    {
        // A position in the fixed list of handles above, which does not change when the siblings
        // are reordered.
        size_t child;
        // The index counts places while the moved child is still in the list. Moving A to 3 means
        // in front of D, and once A has left its old place it ends up at 2. The value -1 means the
        // end.
        int index;
        std::vector<std::string> after;
    } moves[] = {{3, 0, {"D", "A", "B", "C"}},
                 {2, 1, {"A", "C", "B", "D"}},
                 {0, 3, {"B", "C", "A", "D"}},
                 {1, -1, {"A", "C", "D", "B"}},
                 {1, 1, {"A", "B", "C", "D"}}};
    for (const auto& move : moves)
    {
        ASSERT_TRUE(Tvr::SetObjectParentWithUndo(children[move.child], parent, move.index));
        EXPECT_EQ(move.after, ChildNames(parent)) << move.child << " to " << move.index;
        // Each round trip restores A, B, C, D for the next move. The move to the same place has to
        // be recorded as well: otherwise the redo would replay the previous move, which is still
        // in the redo tail, and the bytes would differ.
        ExpectRoundTrip(before);
        EXPECT_EQ((std::vector<std::string>{"A", "B", "C", "D"}), ChildNames(parent))
            << move.child << " to " << move.index;
    }
}

TEST_F(UndoRecordsTest, BringToFrontUndoStampsOnlyTheObjectsItChanges)
{
    std::vector<Handle<GameObject>> objects;
    for (const char* name : {"A", "B", "C", "D"})
    {
        objects.push_back(AddObject(name));
    }
    // Layers are settled before the bytes are taken, so that the recorded change is the only
    // difference between the two states.
    mScene->RecomputeAllSceneLayers();
    const std::vector<unsigned char> before = SceneBytes();
    // One above the highest layer asks for a place in front of everything.
    Tvr::ChangeLayersWithUndo({objects[1]}, mScene->GetMaxLayer() + 1);
    EXPECT_STREQ("Change Layer", mUndo->GetUndoTitle());
    ExpectRoundTrip(before);

    // Only objects whose layer really changes get a new stamp.
    mUndo->Redo();
    std::vector<int32_t> layersAfter;
    for (const Handle<GameObject>& object : objects)
    {
        layersAfter.push_back(object->GetLayer());
    }
    // The frame moves on between the redo and the undo. Within one frame, a stamp set again by the
    // undo would carry the same number as before and could not be told apart.
    mRoot->GetTimeManager()->AdvanceFrameButNotTime();
    std::vector<uint32_t> stamps;
    for (const Handle<GameObject>& object : objects)
    {
        stamps.push_back(object->GetLayerChangeFrame());
    }
    mUndo->Undo();
    for (size_t i = 0; i < objects.size(); ++i)
    {
        // The comparison works in both directions: an object whose layer changed must have a new
        // stamp, and one whose layer stayed must keep its old one.
        const bool changed = objects[i]->GetLayer() != layersAfter[i];
        EXPECT_EQ(changed, objects[i]->GetLayerChangeFrame() != stamps[i]) << objects[i]->GetName()->CString();
    }
}

TEST_F(UndoRecordsTest, ALayerPathChangeBringsBackTheEmptyFolders)
{
    Handle<GameObject> object = AddObject("Walker");
    mScene->AddEmptyFolderData("Background/Sky", 3);
    const std::vector<unsigned char> before = SceneBytes();
    auto record = Tvr::CreateCheckpoint<Tvr::UndoChangeGameObjectPath>("Change Layer Path", mRoot->GetPool());
    // This record is filled in two halves around the change. SetBefore has to run while the old
    // path and the empty folder still exist, and SetAfter once both changes are done.
    record->SetBefore();
    Tvr::SetLayerPath(object, "Background/Sky");
    // The folder is cleared in the same step, so the undo has to restore the scene's folder data
    // as well as the object's path.
    mScene->ClearEmptyFolderData();
    record->SetAfter();
    mUndo->AddCheckpoint(record);
    ExpectRoundTrip(before);
    ASSERT_EQ(1, mScene->GetEmptyFolderCount());
    EXPECT_STREQ("Background/Sky", mScene->GetEmptyFolderPath(0));
    EXPECT_STREQ("", object->GetLayerPath()->CString());
}

/* Components, fields and object info */

TEST_F(UndoRecordsTest, ComponentsComeBackAsTheSameObjects)
{
    Handle<GameObject> a = AddObject("A");
    Handle<GameObject> b = AddObject("B");
    const std::vector<unsigned char> before = SceneBytes();
    // A body with its shape: two components per object, recorded from the highest index down.
    auto record = Tvr::CreateCheckpoint<Tvr::UndoChangeGameComponent>("Add Physics", mRoot->GetPool());
    // The record enters the history while still empty and is filled through the handle afterwards,
    // so it must be complete before the first undo.
    mUndo->AddCheckpoint(record);
    for (const Handle<GameObject>& object : {a, b})
    {
        object->AddComponentOfType(static_cast<uint32_t>(Tvr::MakeTypeID("PHYS")));
        object->AddComponentOfType(static_cast<uint32_t>(Tvr::MakeTypeID("PSHP")));
        const int32_t count = static_cast<int32_t>(object->GetComponentList().size());
        // With two components this records index 1 and then 0. Taking 1 away leaves 0 where it
        // was, whereas removing 0 first would slide the shape down to 0 and leave nothing at 1.
        record->AddComponent(object, count - 1);
        record->AddComponent(object, count - 2);
    }
    // Handles to both components are kept to prove that redo attaches the same objects again and
    // not newly made ones with equal values.
    const auto body = a->GetComponentList()[0];
    const auto shape = a->GetComponentList()[1];
    ExpectRoundTrip(before);
    EXPECT_TRUE(a->GetComponentList().empty());
    mUndo->Redo();
    ASSERT_EQ(2u, a->GetComponentList().size());
    EXPECT_EQ(body.Get(), a->GetComponentList()[0].Get());
    EXPECT_EQ(shape.Get(), a->GetComponentList()[1].Get());

    // The second of three deleted and restored in its place.
    a->AddComponentOfType(static_cast<uint32_t>(Tvr::MakeTypeID("PHYS")));
    const std::vector<unsigned char> three = SceneBytes();
    ASSERT_TRUE(Tvr::DeleteComponentWithUndo(a, 1));
    // Two components remain here, so index 7 is refused. No record is made for it, and the round
    // trip below still acts on the deletion.
    EXPECT_FALSE(Tvr::DeleteComponentWithUndo(a, 7));
    ExpectRoundTrip(three);
    EXPECT_EQ(shape.Get(), a->GetComponentList()[1].Get());
}

TEST_F(UndoRecordsTest, AnIndexOutsideTheComponentListIsSkipped)
{
    Handle<GameObject> object = AddObject("A");
    object->AddComponentOfType(static_cast<uint32_t>(Tvr::MakeTypeID("PHYS")));
    auto record = Tvr::CreateCheckpoint<Tvr::UndoChangeGameComponent>("Delete Physics", mRoot->GetPool());
    // In this mode Redo takes the component off and Undo attaches it. The component has to be
    // added to the record while the object still has it.
    record->mode = Tvr::UndoChangeGameComponent::kRemoved;
    record->AddComponent(object, 0);
    record->Redo();
    EXPECT_TRUE(object->GetComponentList().empty());
    // The list is already empty, so index 0 is out of range this time. The repeated redo must not
    // lose the component held since the first one, and the undo must bring back exactly one.
    record->Redo();
    record->Undo();
    EXPECT_EQ(1u, object->GetComponentList().size());
}

TEST_F(UndoRecordsTest, FieldEditsOfOneComponentMergeUnderTheFirstTitle)
{
    Handle<GameObject> object = AddObject("Picture");
    auto component = object->AddComponentOfType(static_cast<uint32_t>(Tvr::MakeTypeID("RDIM")));
    ASSERT_TRUE(component.Valid());
    const StructDescription* description = component->Describe();
    ASSERT_NE(nullptr, description);
    const std::vector<unsigned char> before = SceneBytes();
    const char* firstLabel = nullptr;
    for (const int32_t id : {Tvr::MakeTypeID("RDOP"), Tvr::MakeTypeID("CELX"), Tvr::MakeTypeID("CELY")})
    {
        // Each round takes a fresh duplicate of the fields, which therefore includes the earlier
        // edits, and frees it after the write.
        FieldInstance* fields = component->GetInfo(true);
        ASSERT_NE(nullptr, fields);
        FieldInstance* field = Tvr::FindField(fields, *description, id);
        ASSERT_NE(nullptr, field);
        field->value.number = 0.5f;
        field->modified = true;
        if (firstLabel == nullptr)
        {
            // The label belongs to the component's description and not to the duplicated fields,
            // so the pointer stays usable after those are freed.
            firstLabel = description->fields[Tvr::GetFieldIndex(*description, field->id)].label;
        }
        Tvr::SetObjectComponentFieldsWithUndo(object, 0, fields);
        Tvr::FreeDuplicatedFields(fields, *description);
    }
    // Three edits to three different fields share one record. It keeps the title of the first
    // edit, undoes to the state before it and redoes to the state after the last.
    ASSERT_EQ(1, mUndo->GetCheckpointCount());
    EXPECT_EQ(std::string("Change ") + (firstLabel != nullptr ? firstLabel : "Object"), mUndo->GetUndoTitle());
    ExpectRoundTrip(before);
}

TEST_F(UndoRecordsTest, FieldsHandedBackUneditedLeaveAReferenceToADeletedObject)
{
    Handle<GameObject> button = AddObject("Button");
    Handle<GameObject> idle = AddObject("Idle");
    Handle<GameObject> hover = AddObject("Hover");
    auto component = button->AddComponentOfType(static_cast<uint32_t>(Tvr::MakeTypeID("BUTT")));
    ASSERT_TRUE(component.Valid());
    const StructDescription* description = component->Describe();
    ASSERT_NE(nullptr, description);
    // The inspector's way: the component's fields, one of them changed, written back whole.
    const auto setReference = [&](int32_t tag, const Handle<GameObject>& object)
    {
        FieldInstance* fields = Tvr::GetComponentFields(button, 0, true);
        // A failed assertion inside a lambda leaves only the lambda, and the test goes on after
        // the call.
        ASSERT_NE(nullptr, fields);
        FieldInstance* field = Tvr::FindField(fields, *description, tag);
        ASSERT_NE(nullptr, field);
        // The field names its object by unique identifier, with -1 for none. The component keeps
        // the persistent identifier instead, which is why the check further down compares against
        // that one.
        field->value.objectID = object.Valid() ? static_cast<int64_t>(object->GetUniqueID()) : -1;
        field->modified = true;
        Tvr::SetObjectComponentFieldsWithUndo(button, 0, fields);
        Tvr::FreeDuplicatedFields(fields, *description);
    };
    const auto idleValue = [&] { return button->GetComponent<Tvr::ButtonComponent>()->GetIdleReference()->GetValue(); };
    setReference(Tvr::ButtonComponent::kTagIdle, idle);
    const std::vector<unsigned char> referring = SceneBytes();
    Tvr::DeleteObjectsWithUndo({idle});
    // The idle object is gone and its field reads as none. Fields handed back with nothing edited record
    // nothing and change nothing, so the undo of the deletion finds the reference as it left it.
    const int32_t records = mUndo->GetCheckpointCount();
    FieldInstance* fields = Tvr::GetComponentFields(button, 0, true);
    ASSERT_NE(nullptr, fields);
    Tvr::SetObjectComponentFieldsWithUndo(button, 0, fields);
    Tvr::FreeDuplicatedFields(fields, *description);
    EXPECT_EQ(records, mUndo->GetCheckpointCount());
    // The deleted object is still held by its handle, so its identifier can be read and compared
    // with the stored reference.
    EXPECT_EQ(idle->GetPersistentIdentifier(), idleValue());
    mUndo->Undo();
    EXPECT_EQ(referring, SceneBytes());
    // An edit writes the component back whole.
    setReference(Tvr::ButtonComponent::kTagHover, hover);
    ExpectRoundTrip(referring);
}

TEST_F(UndoRecordsTest, TypedNamesMergeAndPositionEditsDoNot)
{
    Handle<GameObject> object = AddObject("Box");
    Tvr::ObjectInfo info = Tvr::GetObjectInfo(object);
    info.positionX = 10.0f;
    Tvr::SetObjectInfoWithUndo(object, info);
    // The second edit changes the same field of the same object straight after the first, and
    // still gets a record of its own.
    info.positionX = 20.0f;
    Tvr::SetObjectInfoWithUndo(object, info);
    EXPECT_EQ(2, mUndo->GetCheckpointCount());
    EXPECT_STREQ("Change Position", mUndo->GetUndoTitle());
    // Only the locked flag: nothing recorded.
    info = Tvr::GetObjectInfo(object);
    info.locked = 1;
    EXPECT_FALSE(Tvr::RecordObjectInfoChange(info, object));
    // The lock is cleared directly, so that the bytes taken next start from an unlocked object.
    object->SetLocked(false);
    // Name and position at once: a name record whose undo restores both.
    const std::vector<unsigned char> before = SceneBytes();
    info = Tvr::GetObjectInfo(object);
    // The name is a local string because info.name only points at it, and it has to outlive the
    // call.
    const std::string name = "Crate";
    info.name = name.c_str();
    info.positionY = 44.0f;
    Tvr::SetObjectInfoWithUndo(object, info);
    EXPECT_STREQ("Change Name", mUndo->GetUndoTitle());
    ExpectRoundTrip(before);
    EXPECT_STREQ("Box", object->GetName()->CString());
    EXPECT_FLOAT_EQ(0.0f, object->GetLocalPosition().y);
}

/* Action sequences */

TEST_F(UndoRecordsTest, ActionListEditsPutTheSameActionsBack)
{
    Handle<Tvr::ActionSequence> sequence(Tvr::ObjectTracker::CreateObject<Tvr::ActionSequence>(mRoot->GetPool()));
    const int32_t kind = Tvr::MakeTypeID("ATBC");
    std::vector<Handle<Tvr::Action>> actions;
    for (int i = 0; i < 5; ++i)
    {
        actions.push_back(Tvr::AddActionWithUndo(sequence, kind, i));
        ASSERT_TRUE(actions.back().Valid());
    }
    // Comparing pointers shows that the same actions returned in the same order. The vector of
    // handles above keeps the actions alive while they are out of the sequence.
    auto order = [&]
    {
        std::vector<Tvr::Action*> now;
        for (int i = 0; i < sequence->GetActionCount(); ++i)
        {
            now.push_back(sequence->GetAction(i).Get());
        }
        return now;
    };
    const std::vector<Tvr::Action*> start = order();
    // From index 4 to the end: it really stays at 4, and undo uses that.
    EXPECT_EQ(4, Tvr::MoveActionWithUndo(sequence, 4, 5));
    mUndo->Undo();
    EXPECT_EQ(start, order());
    EXPECT_EQ(1, Tvr::MoveActionWithUndo(sequence, 3, 1));
    mUndo->Undo();
    EXPECT_EQ(start, order());
    mUndo->Redo();
    mUndo->Undo();
    EXPECT_EQ(start, order());

    // The flag is switched off without a record before the removal. It sits in the sequence's
    // entry for the action, so putting back the action alone would lose it.
    sequence->SetEnabled(2, false);
    Tvr::RemoveActionWithUndo(sequence, 2);
    EXPECT_EQ(4, sequence->GetActionCount());
    mUndo->Undo();
    EXPECT_EQ(start, order());
    EXPECT_EQ(0, sequence->GetRecords()[2].enabled);

    // Into another object's sequence and back.
    Handle<Tvr::ActionSequence> other(Tvr::ObjectTracker::CreateObject<Tvr::ActionSequence>(mRoot->GetPool()));
    // This one record changes two sequences: a single undo must take the action out of the second
    // and return it to index 1 of the first.
    Tvr::MoveActionToSequenceWithUndo(sequence, 1, AddObject("Source"), other, 0, AddObject("Target"));
    EXPECT_EQ(1, other->GetActionCount());
    mUndo->Undo();
    EXPECT_EQ(0, other->GetActionCount());
    EXPECT_EQ(start, order());
    mUndo->Redo();
    // The redo has to hand over the original action object, not a copy made for the other
    // sequence.
    EXPECT_EQ(actions[1].Get(), other->GetAction(0).Get());
}
