#include "engine/scene/SelectionManager.h"

#include "engine/app/AppRoot.h"
#include "engine/components/RenderBoundsComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/game/CameraManager.h"
#include "engine/game/InputManager.h"
#include "engine/game/Project.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/SceneBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Tvr
{
namespace
{
Region Box(float left, float bottom, float right, float top)
{
    return Region{Vector2(left, bottom), Vector2(right, bottom), Vector2(right, top), Vector2(left, top)};
}

uint64_t KeyBit(Keycode key)
{
    return uint64_t(1) << static_cast<int>(key);
}

class SelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPool = ObjectTracker::GetInstance()->CreatePool();
        mRoot = Handle<AppRoot>(ObjectTracker::CreateObject<AppRoot>(mPool));
        mRoot->SharedSetup();
        // The editor build's set-up makes the manager itself; the players never do, so the tests make
        // their own in both builds, in the instance's pool as the editor would.
        mSelection = Handle<SelectionManager>(ObjectTracker::CreateObject<SelectionManager>(mPool));
        mScene = ShowScene(SceneFile::Write(Handle<Scene>(ObjectTracker::CreateObject<Scene>(mPool)), false, nullptr));
    }

    void TearDown() override
    {
        mSelection.Clear();
        mScene.Clear();
        mRoot.Clear();
        AppRoot::DeleteInstance(mPool);
    }

    // Makes the scene of a scene archive the instance's current scene, as loading a file would.
    Handle<Scene> ShowScene(const Handle<Archive>& archive) { return Tvr::Test::ShowSceneArchive(mRoot, archive); }

    Handle<GameObject> Add(const char* name, const Region& bounds, Vector2 position = {}, int layer = -1)
    {
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(mPool));
        object->GetName()->Set(name);
        object->SetBounds(bounds);
        object->SetLocalPosition(position);
        object->SetLayer(layer);
        mScene->AddObject(object);
        return object;
    }

    // An editor point handle: a small "__" object outside the hierarchy.
    Handle<GameObject> AddHandle(Vector2 position, int layer = 0)
    {
        Handle<GameObject> handle = Add("__Bounds Point", Box(-2, -2, 2, 2), position, layer);
        handle->SetHierarchyMember(false);
        return handle;
    }

    void HoldKey(Keycode key) { mRoot->GetInputManager()->KeyDownEvent(KeyBit(key)); }
    void ReleaseKey(Keycode key) { mRoot->GetInputManager()->KeyUpEvent(KeyBit(key)); }
    void SetZoom(float zoom) { mRoot->GetCameraManager()->SetZoom(zoom); }

    void ShowGrid(int units)
    {
        mRoot->GetProject()->SetGridUnits(units);
        mRoot->GetProject()->SetGridVisible(true);
    }

    int mPool = 0;
    Handle<AppRoot> mRoot;
    Handle<SelectionManager> mSelection;
    Handle<Scene> mScene;
};

TEST_F(SelectionTest, HitTestPrefersControlsThenHigherLayersAndLooksThroughLockedObjects)
{
    Handle<GameObject> low = Add("Low", Box(0, 0, 100, 100), {}, 1);
    Handle<GameObject> high = Add("High", Box(50, 50, 150, 150), {}, 2);
    Handle<GameObject> handle = AddHandle({80, 80}, 0);

    // The handle lies on the lowest layer, inside both objects, and still wins.
    EXPECT_TRUE(mSelection->FindObjectAtPoint({80, 80}).Equal(handle));
    // Within 8 pixels of its bounds it is still grabbed; at zoom 2 the reach is 4 stage units.
    EXPECT_TRUE(mSelection->FindObjectAtPoint({89, 80}).Equal(handle));
    SetZoom(2.0f);
    EXPECT_TRUE(mSelection->FindObjectAtPoint({89, 80}).Equal(high));
    SetZoom(-1.0f);
    EXPECT_FALSE(mSelection->FindControlAtPoint({80, 80}, mScene).Valid());
    SetZoom(1.0f);

    EXPECT_TRUE(mSelection->FindObjectAtPoint({60, 60}).Equal(high));
    EXPECT_TRUE(mSelection->FindObjectAtPoint({20, 20}).Equal(low));
    EXPECT_FALSE(mSelection->FindObjectAtPoint({500, 500}).Valid());

    // A locked object on top is looked through; where only locked objects lie, nothing is hit.
    high->SetLocked(true);
    mSelection->SetSelection(high);
    EXPECT_TRUE(mSelection->SetSelection(Vector2(60, 60)).Equal(low));
    EXPECT_EQ(mSelection->GetSelectedCount(), 1);
    EXPECT_TRUE(mSelection->GetSelected(0).Equal(low));
    EXPECT_FALSE(mSelection->SetSelection(Vector2(140, 140)).Valid());
    EXPECT_EQ(mSelection->GetSelectedCount(), 0);

    // Of two controls under the point, the one whose centre is nearer wins.
    Handle<GameObject> other = AddHandle({84, 80}, 0);
    EXPECT_TRUE(mSelection->FindObjectAtPoint({83, 80}).Equal(other));
    EXPECT_TRUE(mSelection->FindObjectAtPoint({81, 80}).Equal(handle));
    // A disabled control is not grabbed.
    other->SetEnabled(false);
    EXPECT_TRUE(mSelection->FindObjectAtPoint({83, 80}).Equal(handle));
}

TEST_F(SelectionTest, GrabbingAControlKeepsTheSelectedObjectsAndDragsOnlyTheControl)
{
    Handle<GameObject> object = Add("Object", Box(0, 0, 100, 100));
    Handle<GameObject> handle = AddHandle({80, 80});
    mSelection->SetSelection(object);

    EXPECT_TRUE(mSelection->SetSelection(Vector2(80, 80)).Equal(handle));
    EXPECT_TRUE(mSelection->GetSelectedControl().Equal(handle));
    EXPECT_TRUE(mSelection->IsSelected(object));
    EXPECT_FALSE(mSelection->IsSelected(handle));
    // The pointer is over the control, not over the selected object.
    EXPECT_FALSE(mSelection->IsObjectAtPointSelected({80, 80}));
    EXPECT_TRUE(mSelection->IsObjectAtPointSelected({20, 20}));

    // Handles ignore the grid and Shift.
    ShowGrid(50);
    HoldKey(Keycode::Shift);
    mSelection->DragSelection({17, 3}, {});
    EXPECT_EQ(handle->GetPosition(), Vector2(97, 83));
    EXPECT_EQ(object->GetPosition(), Vector2(0, 0));

    mSelection->ClearSelectedControl();
    EXPECT_FALSE(mSelection->GetSelectedControl().Valid());
    EXPECT_FALSE(mSelection->IsDragging());
    EXPECT_TRUE(mSelection->IsSelected(object));
}

TEST_F(SelectionTest, AddingRemovingAndSelectAll)
{
    Handle<GameObject> a = Add("A", Box(0, 0, 10, 10));
    Handle<GameObject> b = Add("B", Box(20, 0, 30, 10));
    Handle<GameObject> hidden = Add("Outside", Box(40, 0, 50, 10));
    hidden->SetHierarchyMember(false);
    AddHandle({100, 100});

    EXPECT_TRUE(mSelection->AddSelection(Vector2(5, 5)).Equal(a));
    EXPECT_TRUE(mSelection->AddSelection(Vector2(25, 5)).Equal(b));
    // Adding an object that is already selected gives nothing and changes nothing.
    EXPECT_FALSE(mSelection->AddSelection(Vector2(5, 5)).Valid());
    mSelection->AddSelection(a);
    mSelection->AddSelection(Handle<GameObject>());
    ASSERT_EQ(mSelection->GetSelectedCount(), 2);
    EXPECT_TRUE(mSelection->GetSelected(0).Equal(a));
    EXPECT_TRUE(mSelection->GetSelected(1).Equal(b));
    EXPECT_FALSE(mSelection->GetSelected(2).Valid());
    EXPECT_FALSE(mSelection->GetSelected(-1).Valid());

    mSelection->RemoveSelectionByIndex(5);
    mSelection->RemoveSelection(Handle<GameObject>());
    EXPECT_EQ(mSelection->GetSelectedCount(), 2);
    mSelection->RemoveSelection(a);
    ASSERT_EQ(mSelection->GetSelectedCount(), 1);
    EXPECT_TRUE(mSelection->GetSelected(0).Equal(b));
    mSelection->RemoveSelectionByIndex(0);
    EXPECT_EQ(mSelection->GetSelectedCount(), 0);

    // Select-all leaves out the editor's own objects and objects outside the hierarchy.
    mSelection->SelectAll();
    ASSERT_EQ(mSelection->GetSelectedCount(), 2);
    EXPECT_TRUE(mSelection->IsSelected(a));
    EXPECT_TRUE(mSelection->IsSelected(b));
    EXPECT_FALSE(mSelection->IsSelected(hidden));

    mSelection->ClearSelectedObjects();
    EXPECT_EQ(mSelection->GetSelectedCount(), 0);
}

TEST_F(SelectionTest, SignatureFollowsTheSelectedIdentifiersInOrder)
{
    Handle<GameObject> a = Add("A", Box(0, 0, 10, 10));
    Handle<GameObject> b = Add("B", Box(20, 0, 30, 10));
    EXPECT_EQ(mSelection->GetSelectionSignature(), 0xcbf29ce484222325ULL);

    mSelection->AddSelection(a);
    mSelection->AddSelection(b);
    const uint64_t ab = mSelection->GetSelectionSignature();
    mSelection->SetSelection(b);
    mSelection->AddSelection(a);
    const uint64_t ba = mSelection->GetSelectionSignature();
    EXPECT_NE(ab, 0xcbf29ce484222325ULL);
    EXPECT_NE(ab, ba);
    mSelection->SetSelection(a);
    mSelection->AddSelection(b);
    EXPECT_EQ(mSelection->GetSelectionSignature(), ab);
}

TEST_F(SelectionTest, DragStartsPastTheThresholdAndCatchesUpAtOnce)
{
    Handle<GameObject> a = Add("A", Box(0, 0, 10, 10), {0, 0});
    Handle<GameObject> b = Add("B", Box(0, 0, 10, 10), {100, 0});
    mSelection->AddSelection(a);
    mSelection->AddSelection(b);

    // A collected offset of length exactly 15 does not start the drag.
    mSelection->DragSelection({9, 0}, {});
    mSelection->DragSelection({0, 12}, {});
    EXPECT_FALSE(mSelection->IsDragging());
    EXPECT_EQ(mSelection->GetDragOffset(), Vector2(9, 12));
    EXPECT_EQ(a->GetPosition(), Vector2(0, 0));

    // One more step starts it, and both objects jump by the whole collected offset.
    mSelection->DragSelection({0, 1}, {});
    EXPECT_TRUE(mSelection->IsDragging());
    EXPECT_EQ(mSelection->GetDragOffset(), Vector2(0, 0));
    EXPECT_EQ(a->GetPosition(), Vector2(9, 13));
    EXPECT_EQ(b->GetPosition(), Vector2(109, 13));

    // From then on step by step.
    mSelection->DragSelection({1, -2}, {});
    EXPECT_EQ(a->GetPosition(), Vector2(10, 11));
    EXPECT_EQ(b->GetPosition(), Vector2(110, 11));

    // A new drag waits for the threshold again.
    mSelection->StopDraggingSelection();
    EXPECT_FALSE(mSelection->IsDragging());
    SetZoom(2.0f);
    mSelection->DragSelection({6, 4.5f}, {}); // 7.5: the threshold at zoom 2
    EXPECT_EQ(a->GetPosition(), Vector2(10, 11));
    mSelection->DragSelection({0.5f, 0}, {});
    EXPECT_EQ(a->GetPosition(), Vector2(16.5f, 15.5f));

    // A vanished object only ends the drag.
    Vector2 step(5, 5);
    mSelection->DragIndividualObject(Handle<GameObject>(), step, {}, true);
    EXPECT_FALSE(mSelection->IsDragging());
}

TEST_F(SelectionTest, ShiftHoldsTheAxisTheDragMovedLeast)
{
    struct Row
    {
        Vector2 step;
        Vector2 expected;
    };
    // The axis is decided once the object is more than 4 units from its start, here on the starting step.
    for (const Row& row : {Row{{20, -6}, {20, 0}}, Row{{12, -12}, {0, -12}}, Row{{6, -18}, {0, -18}}})
    {
        SCOPED_TRACE(testing::Message() << row.step.x << ", " << row.step.y);
        Handle<GameObject> object = Add("Object", Box(0, 0, 10, 10));
        mSelection->SetSelection(object);
        HoldKey(Keycode::Shift);
        mSelection->DragSelection(row.step, {});
        EXPECT_EQ(object->GetPosition(), row.expected);
        mSelection->StopDraggingSelection();
        mScene->RemoveObject(object);
        ReleaseKey(Keycode::Shift);
    }

    // Mostly vertical with Shift held: x stays at 0 while y follows the pointer.
    Handle<GameObject> object = Add("Object", Box(0, 0, 10, 10));
    mSelection->SetSelection(object);
    HoldKey(Keycode::Shift);
    mSelection->DragSelection({3, 16}, {});
    mSelection->DragSelection({4, 5}, {});
    EXPECT_EQ(object->GetPosition(), Vector2(0, 21));

    // Letting go of Shift sends the object to where the axis was decided, then it follows freely.
    ReleaseKey(Keycode::Shift);
    mSelection->DragSelection({1, 1}, {});
    EXPECT_EQ(object->GetPosition(), Vector2(3, 16));
    mSelection->DragSelection({1, 1}, {});
    EXPECT_EQ(object->GetPosition(), Vector2(4, 17));
}

TEST_F(SelectionTest, AltSnapsEdgesAndShowsTheGuideline)
{
    Handle<GameObject> moving = Add("Moving", Box(0, 0, 100, 20), {0, 0});
    Handle<GameObject> other = Add("Other", Box(0, 0, 50, 20), {3, 200});
    const int objectsBefore = mScene->GetObjectCount();
    mSelection->SetSelection(moving);
    HoldKey(Keycode::Option);

    // The left edges lie 3 apart: the object moves 3 to the right and not with the pointer.
    mSelection->DragSelection({16, 0}, {});
    EXPECT_EQ(moving->GetPosition(), Vector2(3, 0));
    Handle<GameObject> vertical = mSelection->GetVerticalGuideline();
    Handle<GameObject> horizontal = mSelection->GetHorizontalGuideline();
    ASSERT_TRUE(vertical.Valid());
    ASSERT_TRUE(horizontal.Valid());
    EXPECT_EQ(mScene->GetObjectCount(), objectsBefore + 2);
    EXPECT_TRUE(vertical->GetEnabledFlag());
    EXPECT_FALSE(horizontal->GetEnabledFlag());
    ASSERT_EQ(vertical->GetBounds().GetPointCount(), 2u);
    EXPECT_EQ(vertical->GetBounds().GetPoints()[0].x, 3.0f);
    EXPECT_EQ(vertical->GetBounds().GetPoints()[1].x, 3.0f);
    EXPECT_STREQ(vertical->GetName()->CString(), "__Guideline");
    EXPECT_FALSE(vertical->IsHierarchyMember());
    Handle<RenderBoundsComponent> outline = vertical->GetComponent<RenderBoundsComponent>();
    ASSERT_TRUE(outline.Valid());
    EXPECT_TRUE(outline->GetColor().Equal(Color(0.717f, 0.756f, 0.98f, 1.0f)));
    EXPECT_EQ(outline->GetWidth(), 1.0f);
    EXPECT_FALSE(outline->GetOnlyWhenSelected());

    // While the edges stay within reach, pointer movement along x does not move the object.
    mSelection->DragSelection({2, 0}, {});
    mSelection->DragSelection({5, 0}, {});
    EXPECT_EQ(moving->GetPosition(), Vector2(3, 0));

    // Guidelines are neither hit nor selected.
    EXPECT_FALSE(mSelection->FindObjectAtPoint({3, 100}).Valid());
    mSelection->SelectAll();
    EXPECT_FALSE(mSelection->IsSelected(vertical));
    mSelection->SetSelection(moving);

    // Letting go of Alt sends the object to the unsnapped target of its last Alt step.
    ReleaseKey(Keycode::Option);
    mSelection->DragSelection({1, 0}, {});
    EXPECT_EQ(moving->GetPosition(), Vector2(8, 0));
    EXPECT_FALSE(vertical->GetEnabledFlag());

    // Nothing within 8 units: Alt leaves the pointer's movement alone.
    other->SetLocalPosition({500, 500});
    HoldKey(Keycode::Option);
    mSelection->DragSelection({5, 0}, {});
    EXPECT_EQ(moving->GetPosition(), Vector2(13, 0));

    // Going away, the manager takes its guidelines out of the scene.
    mSelection.Clear();
    EXPECT_EQ(mScene->GetObjectCount(), objectsBefore);
}

TEST_F(SelectionTest, AlternateSnapKeyStandsInForAlt)
{
    Handle<GameObject> moving = Add("Moving", Box(0, 0, 100, 20), {0, 0});
    Add("Other", Box(0, 0, 50, 20), {3, 200});
    mSelection->SetSelection(moving);
    HoldKey(Keycode::Control);
    // Control alone is an ordinary key until it is chosen as the snapping key.
    mSelection->DragSelection({0, 16}, {});
    EXPECT_EQ(moving->GetPosition(), Vector2(0, 16));
    mSelection->StopDraggingSelection();

    mSelection->SetAlternateSnapKey(Keycode::Control);
    mSelection->DragSelection({16, -16}, {});
    EXPECT_EQ(moving->GetPosition(), Vector2(3, 0));
    ASSERT_TRUE(mSelection->GetVerticalGuideline().Valid());
    EXPECT_TRUE(mSelection->GetVerticalGuideline()->GetEnabledFlag());
}

TEST_F(SelectionTest, EdgePairingPicksTheNearestEdges)
{
    struct Row
    {
        float otherLow, otherHigh, movingLow, movingHigh;
        float offset, guide;
    };
    for (const Row& row : {
             Row{3, 53, 0, 100, 3, 3},      // left edges
             Row{-40, 98, 0, 100, -2, 98},  // right edges
             Row{105, 200, 0, 100, 5, 105}, // other's left edge against the moving right edge
             Row{-50, -1, 0, 100, -1, -1},  // other's right edge against the moving left edge
             Row{0, 100, 0, 100, 0, 100},   // ties go to the high edges
         })
    {
        SCOPED_TRACE(testing::Message() << row.otherLow << " " << row.otherHigh);
        for (int axis = 0; axis < 2; ++axis)
        {
            const auto point = [axis](float v) { return axis == 0 ? Vector2(v, 7) : Vector2(7, v); };
            Vector2 guide;
            float offset = 99.0f;
            SelectionManager::FindShortestDistance(axis, point(row.otherLow), point(row.otherHigh),
                                                   point(row.movingLow), point(row.movingHigh), guide, offset);
            EXPECT_EQ(offset, row.offset);
            EXPECT_EQ(axis == 0 ? guide.x : guide.y, row.guide);
        }
    }

    // The first point wins ties; later points replace it only when strictly beyond.
    Vector2 left, right, top, bottom;
    SelectionManager::FindBoundingPoints(Region{{0, 0}, {0, 5}, {4, 5}, {4, -1}, {-0, 9}}, left, right, top, bottom);
    EXPECT_EQ(left, Vector2(0, 0));
    EXPECT_EQ(right, Vector2(4, 5));
    EXPECT_EQ(top, Vector2(0, 9));
    EXPECT_EQ(bottom, Vector2(4, -1));
}

TEST_F(SelectionTest, GridSnapsWithinFourPixels)
{
    struct Row
    {
        int units;
        bool shown;
        float zoom;
        float x;
        float expected;
    };
    for (const Row& row :
         {Row{50, true, 1, 148, 150}, Row{50, true, 1, 145, 145}, Row{50, true, 1, 197, 200},
          Row{50, true, 1, -148, -150}, Row{6, true, 1, 3, 6}, Row{50, false, 1, 148, 148}, Row{50, true, 2, 148, 148},
          Row{50, true, 2, 149, 150}, Row{0, true, 1, 148, 148}, Row{-5, true, 1, 148, 148}})
    {
        SCOPED_TRACE(testing::Message() << row.units << (row.shown ? " shown " : " hidden ") << row.x);
        mRoot->GetProject()->SetGridUnits(row.units);
        mRoot->GetProject()->SetGridVisible(row.shown);
        SetZoom(row.zoom);
        Handle<GameObject> object = Add("Object", Box(0, 0, 10, 10), {row.x - 20, 0});
        mSelection->SetSelection(object);
        mSelection->DragSelection({20, 0}, {});
        EXPECT_EQ(object->GetPosition(), Vector2(row.expected, 0));
        mSelection->StopDraggingSelection();
        mScene->RemoveObject(object);
    }
}

TEST_F(SelectionTest, SelectionFollowsTheSceneByIdentifier)
{
    Handle<GameObject> a = Add("A", Box(0, 0, 10, 10));
    Handle<GameObject> b = Add("B", Box(20, 0, 30, 10));
    Handle<GameObject> handle = AddHandle({100, 100});
    mSelection->SetSelection(b);
    mSelection->AddSelection(a);
    mSelection->SetSelection(Vector2(100, 100));
    ASSERT_TRUE(mSelection->GetSelectedControl().Equal(handle));
    mSelection->SetGuideline(true, 5);
    ASSERT_TRUE(mSelection->GetHorizontalGuideline().Valid());

    // Reloading the scene from its file selects the objects with the same identifiers again, in order.
    const uint64_t signature = mSelection->GetSelectionSignature();
    Handle<Scene> reloaded = ShowScene(SceneFile::Write(mScene, false, nullptr));
    ASSERT_TRUE(reloaded.Valid());
    ASSERT_FALSE(reloaded.Equal(mScene));
    ASSERT_EQ(mSelection->GetSelectedCount(), 2);
    const Handle<GameObject> newB = reloaded->FindObjectByIdentifier(b->GetPersistentIdentifier());
    const Handle<GameObject> newA = reloaded->FindObjectByIdentifier(a->GetPersistentIdentifier());
    ASSERT_TRUE(newA.Valid());
    ASSERT_TRUE(newB.Valid());
    EXPECT_TRUE(mSelection->GetSelected(0).Equal(newB));
    EXPECT_TRUE(mSelection->GetSelected(1).Equal(newA));
    EXPECT_FALSE(mSelection->IsSelected(b));
    EXPECT_EQ(mSelection->GetSelectionSignature(), signature);
    EXPECT_FALSE(mSelection->GetSelectedControl().Valid());
    EXPECT_FALSE(mSelection->GetHorizontalGuideline().Valid());

    // An object the next scene does not hold drops out.
    reloaded->RemoveObject(newB);
    Handle<Scene> withoutB = ShowScene(SceneFile::Write(reloaded, false, nullptr));
    ASSERT_TRUE(withoutB.Valid());
    ASSERT_EQ(mSelection->GetSelectedCount(), 1);
    EXPECT_TRUE(mSelection->GetSelected(0).Equal(withoutB->FindObjectByIdentifier(a->GetPersistentIdentifier())));

    // No current scene: nothing stays selected and every point query finds nothing.
    mRoot->GetSceneManager()->SelectScene(Handle<SceneAsset>());
    EXPECT_EQ(mSelection->GetSelectedCount(), 0);
    EXPECT_FALSE(mSelection->FindObjectAtPoint({5, 5}).Valid());
    EXPECT_FALSE(mSelection->SetSelection(Vector2(5, 5)).Valid());
    EXPECT_FALSE(mSelection->IsObjectAtPointSelected({5, 5}));
    mSelection->SelectAll();
    EXPECT_EQ(mSelection->GetSelectedCount(), 0);
    mSelection->SetGuideline(false, 3);
    EXPECT_FALSE(mSelection->GetVerticalGuideline().Valid());
}

TEST_F(SelectionTest, OnlyTheEditorSetUpCreatesAManager)
{
    const int pool = ObjectTracker::GetInstance()->CreatePool();
    Handle<AppRoot> root(ObjectTracker::CreateObject<AppRoot>(pool));
    root->SetupForEditor();
#ifdef TVR_EDITOR_BUILD
    ASSERT_TRUE(root->GetSelectionManager().Valid());
    EXPECT_EQ(root->GetSelectionManager()->GetPool(), pool);
#else
    EXPECT_FALSE(root->GetSelectionManager().Valid());
#endif
    root.Clear();
    AppRoot::DeleteInstance(pool);
}

TEST(RenderBoundsComponent, DefaultsAndStoredEditMode)
{
    const int pool = ObjectTracker::GetInstance()->CreatePool();
    Handle<RenderBoundsComponent> component(static_cast<RenderBoundsComponent*>(RenderBoundsComponent::Factory(pool)));
    EXPECT_EQ(component->GetTypeIdentifier(), static_cast<uint32_t>(MakeTypeID("RBND")));
    EXPECT_EQ(component->GetWidth(), RenderBoundsComponent::sWidth);
    EXPECT_EQ(component->GetMeshFrame(), -1);
    EXPECT_TRUE(component->GetColor().Equal(Color::WHITE));
    EXPECT_EQ(component->GetBoundsMode(), 0);
    EXPECT_TRUE(component->GetOnlyWhenSelected());
    EXPECT_EQ(component->GetSizeFactors(), Vector2(1, 1));
    EXPECT_EQ(component->GetScaleFactors(), Vector2(1, 1));
    EXPECT_EQ(component->GetInfo(false), nullptr);
    EXPECT_EQ(component->Describe(), nullptr);

    struct Row
    {
        int32_t mode;
        int32_t readBack;
    };
    for (const Row& row : {Row{4, 4}, Row{0, 0}, Row{200, -56}, Row{0x104, 4}})
    {
        SCOPED_TRACE(row.mode);
        Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(pool));
        component->SetBoundsMode(row.mode);
        // Made for play: nothing is written.
        EXPECT_EQ(component->Serialize(archive, -1, true), -1);
        EXPECT_EQ(archive->GetEntryCount(), 0);
        const int entry = component->Serialize(archive, -1, false);
        ASSERT_GE(entry, 0);
        EXPECT_EQ(archive->GetType(entry), MakeTypeID("RBND"));
        EXPECT_EQ(archive->GetLength(entry), 1u);
        Handle<RenderBoundsComponent> read(static_cast<RenderBoundsComponent*>(RenderBoundsComponent::Factory(pool)));
        read->Deserialize(archive, entry);
        EXPECT_EQ(read->GetBoundsMode(), row.readBack);
    }

    // An entry that lost its byte keeps the mode instead of reading past the data.
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(pool));
    const int entry = archive->Add(MakeTypeID("RBND"), -1, nullptr, 0, true);
    component->SetBoundsMode(3);
    component->Deserialize(archive, entry);
    component->Deserialize(archive, 99);
    EXPECT_EQ(component->GetBoundsMode(), 3);
}
} // namespace
} // namespace Tvr
