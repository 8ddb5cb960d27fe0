// The editor instance's stage tool driven the way the host drives it: mouse and key events into the
// instance's input manager, then the editor's frame; and its clipboard, editing commands and progress
// state through the editor interface.
#include "editor/engine_ext/Editor.h"
#include "editor/engine_ext/EditorFrame.h"
#include "editor/interface/EditorInterface.h"
#include "editor/undo/UndoManager.h"
#include "engine/actions/SetEnabledAction.h"
#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ImageAsset.h"
#include "engine/components/FollowPathComponent.h"
#include "engine/components/FrameAnimationComponent.h"
#include "engine/components/HitRegionComponent.h"
#include "engine/components/RenderBoundsComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/core/JobManager.h"
#include "engine/core/TimeManager.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/CameraManager.h"
#include "engine/game/InputManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SelectionManager.h"
#include "engine/sequence/ActionSequence.h"
#include "engine/setup/AppRootSetup.h"
#include "tests/editor/EditorInstanceFixture.h"
#include "tests/support/SceneBuilder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace Tvr::Test
{
// Drives the editor's stage tool with input events given in stage coordinates, which the helpers
// turn into window coordinates through the camera. The press, drag and move helpers only send
// events; Release and HoldKeys also run an editor frame, so a test can check results right after
// them. The undo manager, the scene and the step helpers come from the base fixture. A test that
// replaces the root in the middle has to fetch these handles again.
class EditorStageTest : public EditorInstanceTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the handles below are all taken from mRoot.
        EditorInstanceTest::SetUp();
        mEditor = mRoot->GetEditor();
        mInput = mRoot->GetInputManager();
        mCamera = mRoot->GetCameraManager();
        mSelection = mRoot->GetSelectionManager();
        // A fixed frame time makes movement a function of the frame count alone: holding an arrow
        // key for 30 frames moves an object 30 units on any machine.
        mRoot->GetTimeManager()->SetFixedDelta(1.0f / 60.0f);
        // The stage keys read the last frame's time: one frame has run in a live editor.
        RunEditorFrame();
    }
    void TearDown() override
    {
        // The handles are let go before the base teardown, in the reverse of the order in SetUp,
        // so that none of them points into the instance while the base class finishes.
        mEditor = Handle<Editor>();
        mInput = Handle<InputManager>();
        mCamera = Handle<CameraManager>();
        mSelection = Handle<SelectionManager>();
        EditorInstanceTest::TearDown();
    }

    // A 20 × 20 object centred on the point.
    Handle<GameObject> Box(const char* name, Vector2 at = Vector2::ZERO, Handle<Scene> scene = Handle<Scene>())
    {
        // The object is made in the editor root's pool and gets its place before it joins a scene.
        // Without a scene argument it goes into mScene.
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(mRoot->GetPool()));
        object->GetName()->Set(name);
        // The order of the points matters to callers: index 2 is the (10, 10) corner, which the
        // handle test grabs.
        object->SetBounds(Region{{-10, -10}, {10, -10}, {10, 10}, {-10, 10}});
        object->SetPosition(at);
        (scene.Valid() ? scene : mScene)->AddObject(object);
        return object;
    }
    // Converts with the camera's pan and zoom at the moment of the call, so a test that moves the
    // camera between two events gets different window points for the same stage point.
    Vector2 Window(Vector2 stage) const { return mCamera->StageSpaceToWindowSpace(stage); }
    // Sends the button press only. No frame runs until the test or Release asks for one.
    void Press(Vector2 stage)
    {
        const Vector2 w = Window(stage);
        mInput->MouseDownEvent(w.x, w.y, 0);
    }
    // Moves the pointer there with the button held, in steps of at most 5 units (or in one).
    void DragTo(Vector2 from, Vector2 to, bool oneStep = false)
    {
        // A drag from (0, 0) to (40, 0) is 40 / 5 = 8 steps. The lower limit of 1 covers a drag of
        // no length, which would otherwise send no event at all.
        const int steps = oneStep ? 1 : std::max(1, static_cast<int>(std::ceil(from.Distance(to) / 5.0f)));
        Vector2 last = Window(from);
        for (int i = 1; i <= steps; ++i)
        {
            const Vector2 w = Window(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            // The deltas are the difference of two converted points, so they are in window units
            // like the position and stay consistent with it at any zoom.
            mInput->MouseDragEvent(w.x, w.y, w.x - last.x, w.y - last.y, 0);
            last = w;
        }
    }
    // Sends a position with zero deltas, so whatever reacts to it can go only by where the pointer
    // is.
    void MoveTo(Vector2 stage)
    {
        const Vector2 w = Window(stage);
        mInput->MouseMoveEvent(w.x, w.y, 0.0f, 0.0f);
    }
    // The frame after the event lets the editor finish what it does per frame before the test
    // looks at the result.
    void Release(Vector2 stage, bool doubleClick = false)
    {
        const Vector2 w = Window(stage);
        mInput->MouseUpEvent(w.x, w.y, doubleClick, 0);
        RunEditorFrame();
    }
    // Press and release arrive within the same frame; only the release is followed by one.
    void Click(Vector2 stage, bool doubleClick = false)
    {
        Press(stage);
        Release(stage, doubleClick);
    }
    // Each key is one bit of a 64-bit mask, so several keys held together are joined with |. The
    // shift is done on a uint64_t because key codes of 32 and more would not fit an int.
    static uint64_t Key(Keycode key) { return uint64_t{1} << static_cast<int>(key); }
    // Sends one key-down, runs the given number of frames with the keys held, then releases them
    // and runs one more frame. That last frame is where actions that wait for the release take
    // place, and it does not count as held.
    void HoldKeys(uint64_t keys, int frames)
    {
        mInput->KeyDownEvent(keys);
        for (int i = 0; i < frames; ++i)
        {
            RunEditorFrame();
        }
        mInput->KeyUpEvent(keys);
        RunEditorFrame();
    }
    std::string Name(const Handle<GameObject>& object) const { return object->GetName()->CString(); }
    Handle<GameObject> Selected(int index) const { return mSelection->GetSelected(index); }
    // Lists only objects without a parent, in the scene's own order, so a child never shows up in
    // the expected lists.
    std::vector<std::string> RootNames() const
    {
        std::vector<Handle<GameObject>> roots;
        mScene->GetRootObjects(roots);
        std::vector<std::string> names;
        for (const Handle<GameObject>& object : roots)
        {
            names.push_back(Name(object));
        }
        return names;
    }

    Handle<Editor> mEditor;
    Handle<InputManager> mInput;
    Handle<CameraManager> mCamera;
    Handle<SelectionManager> mSelection;
};

/* Selection tool */

TEST_F(EditorStageTest, OnlyTheEditorInstanceHasAStageToolListeningToItsInput)
{
    ASSERT_TRUE(mEditor.Valid());
    EXPECT_EQ(Editor::kSelectionTool, mEditor->GetTool());
    // A player instance is made next to the editor to show that it gets no Editor object.
    Handle<AppRoot> player = GetEditorPlayerRoot(true, 1);
    EXPECT_FALSE(player->GetEditor().Valid());
    // The local handle is emptied before the instance is deleted, so that it does not outlive what
    // it points to.
    player = Handle<AppRoot>();
    AppRoot::DeleteInstance(GetPlayerPool(1));

    Handle<GameObject> box = Box("Box");
    // (2, 2) lies inside the box, which spans -10 to 10 on both axes.
    Click(Vector2(2, 2));
    EXPECT_TRUE(mSelection->IsSelected(box));
}

TEST_F(EditorStageTest, ClickOnOneObjectOfASelectionKeepsOnlyItAndRecordsNothing)
{
    Handle<GameObject> a = Box("A", Vector2(-50, 0));
    Handle<GameObject> b = Box("B", Vector2(50, 0));
    mSelection->SetSelection(a);
    mSelection->AddSelection(b);
    // Most tests here compare with a count taken after the setup, so that only steps recorded by
    // the gesture itself matter.
    const int32_t before = Steps();
    Click(Vector2(50, 0));
    ASSERT_EQ(1, mSelection->GetSelectedCount());
    EXPECT_TRUE(Selected(0).Equal(b));
    EXPECT_EQ(before, Steps());

    // Shift-clicking a selected object neither deselects nor records.
    mSelection->AddSelection(a);
    // Shift has to stay down through both the press and the release, so the key-up is sent only
    // after the whole click.
    mInput->KeyDownEvent(Key(Keycode::Shift));
    Click(Vector2(-50, 0));
    mInput->KeyUpEvent(Key(Keycode::Shift));
    EXPECT_EQ(2, mSelection->GetSelectedCount());
    EXPECT_EQ(before, Steps());
}

// Two selected objects are dragged by one of them. The whole gesture, made of eight drag events,
// must give a single step that undoes both.
TEST_F(EditorStageTest, ADragIsOneUndoStepUnlessReleasedWhereItStarted)
{
    Handle<GameObject> a = Box("A", Vector2(0, 0));
    Handle<GameObject> b = Box("B", Vector2(100, 0));
    mSelection->SetSelection(a);
    mSelection->AddSelection(b);
    const int32_t before = Steps();
    Press(Vector2(0, 0));
    DragTo(Vector2(0, 0), Vector2(40, 0));
    Release(Vector2(40, 0));
    EXPECT_EQ(before + 1, Steps());
    EXPECT_EQ("Drag", UndoTitle());
    // Only a clear move in the right direction is checked: more than 10 units for A from 0 and for
    // B from 100.
    EXPECT_GT(a->GetPosition().x, 10.0f);
    EXPECT_GT(b->GetPosition().x, 110.0f);
    EXPECT_EQ(2, mSelection->GetSelectedCount()) << "a drag keeps the whole selection";
    mUndo->Undo();
    EXPECT_FLOAT_EQ(0.0f, a->GetPosition().x);
    EXPECT_FLOAT_EQ(100.0f, b->GetPosition().x);

    // Away and back to the press point: the objects moved in between, but nothing is recorded.
    Press(Vector2(0, 0));
    // Sixteen drag events go out and back. What decides is the release point compared with the
    // press point, not whether the objects moved on the way.
    DragTo(Vector2(0, 0), Vector2(40, 0));
    DragTo(Vector2(40, 0), Vector2(0, 0));
    Release(Vector2(0, 0));
    // The step undone above is still counted. The count alone would not tell a kept tail from a
    // new step that took the undone one's place, so the redo title is checked as well.
    EXPECT_EQ(before + 1, Steps());
    EXPECT_NE(nullptr, mUndo->GetRedoTitle()) << "the redo tail is kept too";
}

// A press that chose nothing (Shift held beside the selection) drags nothing: the selection moves only from a
// press that took its places before, so that every move is an undo step.
TEST_F(EditorStageTest, APressThatChoseNothingDragsNothing)
{
    Handle<GameObject> a = Box("A", Vector2(0, 0));
    mSelection->SetSelection(a);
    const int32_t before = Steps();
    mInput->KeyDownEvent(Key(Keycode::Shift));
    // (200, 200) is far outside the 20 × 20 object at the origin, so the press hits nothing while
    // A stays selected.
    Press(Vector2(200, 200));
    DragTo(Vector2(200, 200), Vector2(260, 200));
    Release(Vector2(260, 200));
    mInput->KeyUpEvent(Key(Keycode::Shift));
    RunEditorFrame();
    EXPECT_FLOAT_EQ(0.0f, a->GetPosition().x);
    EXPECT_EQ(before, Steps());
    EXPECT_EQ(1, mSelection->GetSelectedCount());
}

TEST_F(EditorStageTest, DraggingAControlIsTitledByTheControlsName)
{
    // The pivot control has an undo title of its own, while the bounds point gets the general one.
    const struct
    {
        const char* control;
        const char* title;
    } cases[] = {{"__Pivot", "Move Pivot"}, {"__Bounds Point", "Drag Control"}};
    for (const auto& c : cases)
    {
        Handle<GameObject> object = Box("Object", Vector2(0, 0));
        // The control is an ordinary object that differs from any other box by its name, so the
        // tool can only recognise it by that.
        Handle<GameObject> control = Box(c.control, Vector2(200, 0));
        control->SetBounds(Region{{-4, -4}, {4, -4}, {4, 4}, {-4, 4}});
        mSelection->SetSelection(object);
        Press(Vector2(200, 0));
        DragTo(Vector2(200, 0), Vector2(240, 0));
        Release(Vector2(240, 0));
        EXPECT_EQ(c.title, UndoTitle()) << c.control;
        // The release must also let go of the control, or the next press would still be taken for
        // a drag of it.
        EXPECT_FALSE(mSelection->GetSelectedControl().Valid());
        // Both objects leave the scene so that the next case, which puts its own at the same
        // places, cannot hit leftovers.
        mScene->RemoveObject(object);
        mScene->RemoveObject(control);
    }
}

// A corner handle scales the object; the handle is let go with the release, so that the next press on an
// object's body drags that object (the same one or another), each drag one step, and a press on empty
// space after it chooses nothing.
TEST_F(EditorStageTest, BodyDragsMoveTheirObjectAfterAHandleDrag)
{
    Handle<GameObject> a = Box("A", Vector2(0, 0));
    Handle<GameObject> b = Box("B", Vector2(200, 0));
    a->AddComponent<RenderBoundsComponent>()->SetBoundsMode(3);
    // Unlike DragTo, this runs a frame after the press and after every drag event, as in a live
    // editor where frames pass during a gesture. It always takes eight equal steps: a move by (20,
    // 20) goes 2.5 units at a time on each axis.
    const auto gesture = [this](Vector2 from, Vector2 to)
    {
        Press(from);
        RunEditorFrame();
        for (int i = 1; i <= 8; ++i)
        {
            const Vector2 w = Window(from + (to - from) * (static_cast<float>(i) / 8.0f));
            const Vector2 before = Window(from + (to - from) * (static_cast<float>(i - 1) / 8.0f));
            mInput->MouseDragEvent(w.x, w.y, w.x - before.x, w.y - before.y, 0);
            RunEditorFrame();
        }
        Release(to);
    };
    mSelection->SetSelection(a);
    // A frame passes between selecting and pressing, so that the editor has seen the new selection
    // before the press arrives.
    RunEditorFrame();
    const int32_t before = Steps();
    // Point 2 is the upper right corner, (10, 10) for the unscaled box; y grows upwards on the
    // stage. World bounds are used because a handle lies where the scaled object is drawn.
    const Vector2 corner = a->GetWorldBounds().GetPoints()[2];
    gesture(corner, corner + Vector2(20, 20));
    ASSERT_EQ(before + 1, Steps());
    EXPECT_EQ("Drag Control", UndoTitle());
    // Moving the corner from (10, 10) to (30, 30) doubles the size if the opposite corner stays in
    // place and triples it if the centre does, so 1.5 is passed either way.
    EXPECT_GT(a->GetScale().x, 1.5f) << "the handle scaled the object";

    struct Step
    {
        const char* name;
        Handle<GameObject> object;
    };
    // A running count, brought up to date at the end of each pass, so that every drag is checked
    // to add exactly one step.
    int32_t steps = Steps();
    // The order is the point: first the object whose handle was just dragged, then one that had no
    // part in it, then the first again after a body drag elsewhere.
    for (const Step& s : {Step{"the scaled object", a}, Step{"another object", b}, Step{"the scaled one again", a}})
    {
        SCOPED_TRACE(s.name);
        mSelection->SetSelection(s.object);
        RunEditorFrame();
        // The press point is read afresh in each pass, because the earlier drags have already
        // moved the objects.
        const Vector2 at = s.object->GetPosition();
        gesture(at, at + Vector2(0, 60));
        // The positions go through window coordinates and back, so they are compared with a small
        // tolerance instead of exactly.
        EXPECT_NEAR(at.y + 60.0f, s.object->GetPosition().y, 1e-3f);
        EXPECT_EQ(steps + 1, Steps());
        EXPECT_EQ("Drag", UndoTitle());
        EXPECT_TRUE(mSelection->IsSelected(s.object)) << "the release of a drag keeps the selection";
        steps = Steps();
    }
    // A press that the window system counts as a double click (it came soon after a click nearby) is told as
    // such right after the press: the handle it took still drags.
    const float scaleBefore = a->GetScale().x;
    mSelection->SetSelection(a);
    RunEditorFrame();
    // The corner is looked up again, as the scaling and the body drags since the first gesture
    // have moved it.
    const Vector2 grown = a->GetWorldBounds().GetPoints()[2];
    Press(grown);
    // The event is sent directly and not through Release, because the drag events that follow
    // belong to the same press.
    mInput->MouseUpEvent(Window(grown).x, Window(grown).y, true, 0);
    RunEditorFrame();
    // Eight steps of 2.5 units on each axis end at the offset (20, 20), the point of the final
    // release.
    for (int i = 1; i <= 8; ++i)
    {
        const Vector2 w = Window(grown + Vector2(2.5f * i, 2.5f * i));
        const Vector2 before = Window(grown + Vector2(2.5f * (i - 1), 2.5f * (i - 1)));
        mInput->MouseDragEvent(w.x, w.y, w.x - before.x, w.y - before.y, 0);
        RunEditorFrame();
    }
    Release(grown + Vector2(20, 20));
    EXPECT_GT(a->GetScale().x, scaleBefore + 0.2f) << "the double click's press dragged its handle";
    EXPECT_EQ("Drag Control", UndoTitle());

    // Undone, the last drag takes the object back; the next one still moves it.
    mUndo->Undo();
    // The position is read after the undo, so the last drag is measured from where the undo left
    // the object.
    const Vector2 back = a->GetPosition();
    gesture(back, back + Vector2(30, 0));
    EXPECT_NEAR(back.x + 30.0f, a->GetPosition().x, 1e-3f);
}

// An area that is an outline and nothing else (where the hero may walk) shows nothing on the stage: a press on a
// picture that lies under it takes the picture, and a drag moves the picture. Where nothing else lies under it,
// or once it is selected, the press takes the area.
TEST_F(EditorStageTest, APressGoesThroughABareAreaToTheObjectUnderIt)
{
    Handle<GameObject> key = Box("Key", Vector2(0, 0));
    // The component alone, without any image set, is what makes this object count as a picture and
    // not as a bare outline.
    key->AddComponent<RenderImageComponent>();
    key->SetLayer(1);
    Handle<GameObject> area = Box("Walkable", Vector2(0, 0));
    area->SetBounds(Region{{-100, -20}, {100, -20}, {100, 20}, {-100, 20}});
    area->SetLayer(5);
    // A plain lookup by point returns the area, since its layer 5 is above the key's 1. That the
    // press below takes the key is therefore the stage tool's choice and not a result of the
    // layers.
    ASSERT_TRUE(mSelection->FindObjectAtPoint(Vector2(0, 0)).Equal(area)) << "the area lies over the key";

    // Nothing is selected before this press, so the one gesture both chooses the key and drags it.
    Press(Vector2(0, 0));
    DragTo(Vector2(0, 0), Vector2(0, 40));
    Release(Vector2(0, 40));
    ASSERT_EQ(1, mSelection->GetSelectedCount());
    EXPECT_EQ("Key", Name(Selected(0)));
    EXPECT_NEAR(40.0f, key->GetPosition().y, 1e-3f);
    EXPECT_NEAR(0.0f, area->GetPosition().y, 1e-3f) << "the area stayed";

    // At x = 80 the point is inside the area, which reaches from -100 to 100, but well away from
    // the key, which is only 20 units wide.
    Click(Vector2(80, 0));
    ASSERT_EQ(1, mSelection->GetSelectedCount());
    EXPECT_EQ("Walkable", Name(Selected(0))) << "nothing else lies there";
    Press(Vector2(0, 0));
    DragTo(Vector2(0, 0), Vector2(30, 0));
    Release(Vector2(30, 0));
    EXPECT_NEAR(30.0f, area->GetPosition().x, 1e-3f) << "a selected area is dragged";
    EXPECT_NEAR(0.0f, key->GetPosition().x, 1e-3f);
}

/* Region, text-box and zoom tools */

TEST_F(EditorStageTest, RegionClicksTruncateTheFirstPointAndADoubleClickCentresTheRegion)
{
    mEditor->SetTool(Editor::kRegionTool);
    // The point is cut towards zero, not floored: 10.7 becomes 10 and -3.2 becomes -3, where
    // flooring would give -4.
    Click(Vector2(10.7f, -3.2f));
    Handle<GameObject> region = mEditor->GetRegionUnderConstruction();
    ASSERT_TRUE(region.Valid());
    // One click already gives two equal points: the one just placed and the trailing one that the
    // pointer will move.
    EXPECT_EQ((std::vector<Vector2>{{10, -3}, {10, -3}}), region->GetBounds().GetPoints());
    // Nothing is recorded while the region is being drawn; the single step comes when it is
    // finished.
    EXPECT_EQ(0, Steps());
    // The trailing point follows the pointer; the double-click's extra release drops it.
    MoveTo(Vector2(30.5f, -3.0f));
    Click(Vector2(30.5f, -3.0f));
    MoveTo(Vector2(20.0f, 20.0f));
    Click(Vector2(20.0f, 20.0f));
    // The second click at the same place ends the region, and the repeated point does not stay in
    // it: three corners remain.
    Click(Vector2(20.0f, 20.0f), true);
    EXPECT_FALSE(mEditor->GetRegionUnderConstruction().Valid());
    EXPECT_EQ(Editor::kSelectionTool, mEditor->GetTool());
    EXPECT_EQ("Create Region", UndoTitle());
    EXPECT_TRUE(region->GetComponent<HitRegionComponent>().Valid());
    const Region world = region->GetWorldBounds();
    ASSERT_EQ(3u, world.GetPointCount());
    // The centroid is the mean of the three corners: x = (10 + 30.5 + 20) / 3, about 20.17, and y
    // = (-3 - 3 + 20) / 3, about 4.67. The 30.5 keeps its fraction because only the first point is
    // cut.
    const Vector2 centre = Region{{10, -3}, {30.5f, -3}, {20, 20}}.GetCentroid();
    EXPECT_NEAR(centre.x, region->GetPosition().x, 1e-4);
    EXPECT_NEAR(centre.y, region->GetPosition().y, 1e-4);
    // The object is placed at the centroid, yet its corners must stay where they were clicked, so
    // the local points have to be shifted by the same amount the other way.
    EXPECT_NEAR(30.5f, world.GetPoints()[1].x, 1e-4);
    EXPECT_TRUE(mSelection->IsSelected(region));

    // Switching tools drops a half-drawn region without a record.
    mEditor->SetTool(Editor::kRegionTool);
    Click(Vector2(100, 100));
    // The handle is kept so that the object can still be asked for its scene after the editor has
    // dropped it.
    Handle<GameObject> half = mEditor->GetRegionUnderConstruction();
    const int32_t steps = Steps();
    mEditor->SetTool(Editor::kSelectionTool);
    // A region belongs to the scene while it is being drawn, so dropping it means taking it out
    // again.
    EXPECT_FALSE(half->GetScene().Valid());
    EXPECT_EQ(steps, Steps());
}

TEST_F(EditorStageTest, RegionClickNearAnEdgeOfTheSelectedFreeShapeInsertsAPoint)
{
    Handle<GameObject> shape = Box("Shape", Vector2(0, 0));
    shape->SetBounds(Region{{-50, -50}, {50, -50}, {50, 50}, {-50, 50}});
    shape->AddComponent<RenderBoundsComponent>()->SetBoundsMode(1);
    mSelection->SetSelection(shape);
    mEditor->SetTool(Editor::kRegionTool);
    Click(Vector2(0, -41)); // 9 units above the bottom edge
    EXPECT_EQ("Add Point", UndoTitle());
    // The click adds a corner to the existing shape instead of beginning a new region, so four
    // points become five.
    EXPECT_EQ(5u, shape->GetBounds().GetPointCount());
    EXPECT_EQ(Editor::kSelectionTool, mEditor->GetTool());
    EXPECT_FALSE(mEditor->GetRegionUnderConstruction().Valid());
    mUndo->Undo();
    EXPECT_EQ(4u, shape->GetBounds().GetPointCount());

    // Exactly ten units away a new region starts instead.
    mSelection->SetSelection(shape);
    // The tool has to be chosen again, because inserting the point switched back to the selection
    // tool.
    mEditor->SetTool(Editor::kRegionTool);
    // The bottom edge is at y = -50, so this click is 10 units from it. Together with the click at
    // 9 units above, it pins the limit: less than ten inserts, ten does not.
    Click(Vector2(0, -40));
    EXPECT_TRUE(mEditor->GetRegionUnderConstruction().Valid());
    EXPECT_EQ(4u, shape->GetBounds().GetPointCount());
}

TEST_F(EditorStageTest, TextBoxGrowsOnlyWhenDraggedRightAndDownPastItsSize)
{
    AssetDatabase::SetInternalAssetDirectory(TVR_SOURCE_DIR "/assets/internal/");
    mEditor->SetTool(Editor::kTextBoxTool);
    Press(Vector2(0, 0));
    // The press alone makes the box and selects it; no drag or release is needed for that.
    ASSERT_EQ(1, mSelection->GetSelectedCount());
    Handle<GameObject> box = Selected(0);
    EXPECT_EQ("Text Box", Name(box));
    // Each drag here is a single event, so the box is judged by one known pointer position and not
    // by points on the way.
    DragTo(Vector2(0, 0), Vector2(20, -40), true);
    EXPECT_EQ(Vector2(0, 0), box->GetPosition()) << "20 units right is not past the size";
    // The pointer is 60 units to the right but 40 above the press point. Width alone is not enough
    // to resize the box.
    DragTo(Vector2(20, -40), Vector2(60, 40), true);
    EXPECT_EQ(Vector2(0, 0), box->GetPosition()) << "dragging up never resizes";
    DragTo(Vector2(60, 40), Vector2(60, -40), true);
    // With the press at (0, 0) and the pointer at (60, -40), the box covers that rectangle and its
    // position is the middle, (30, -20).
    EXPECT_NEAR(30.0f, box->GetPosition().x, 1e-3);
    EXPECT_NEAR(-20.0f, box->GetPosition().y, 1e-3);
    Release(Vector2(60, -40));
    EXPECT_EQ("Create Text Box", UndoTitle());
    EXPECT_EQ(Editor::kSelectionTool, mEditor->GetTool());
}

TEST_F(EditorStageTest, CameraKeysActOnlyWithoutModifiers)
{
    // A pan other than zero is needed to tell a key that resets the pan from one that leaves it
    // alone.
    mCamera->SetPan(Vector2(40, 40));
    const float zoom = mCamera->GetZoom();
    HoldKeys(Key(Keycode::Control) | Key(Keycode::Z), 1);
    HoldKeys(Key(Keycode::Option) | Key(Keycode::Num1), 1);
    EXPECT_EQ(zoom, mCamera->GetZoom());
    EXPECT_EQ(Vector2(40, 40), mCamera->GetPan());
    // The 1 key sets the zoom to one half and also brings the pan back to zero.
    HoldKeys(Key(Keycode::Num1), 1);
    EXPECT_FLOAT_EQ(0.5f, mCamera->GetZoom());
    EXPECT_EQ(Vector2::ZERO, mCamera->GetPan());
    mCamera->SetPan(Vector2(40, 40));
    // Z sets the zoom to 1 and leaves the pan, which is why the pan was set again after the 1 key
    // had cleared it.
    HoldKeys(Key(Keycode::Z), 1);
    EXPECT_FLOAT_EQ(1.0f, mCamera->GetZoom());
    EXPECT_EQ(Vector2(40, 40), mCamera->GetPan());
}

/* Nudging and deleting */

TEST_F(EditorStageTest, HoldingRightNudgesTheSelectionAsOneMove)
{
    Handle<GameObject> a = Box("A", Vector2(0, 0));
    Handle<GameObject> locked = Box("Locked", Vector2(100, 0));
    // A locked object may be part of the selection, but the nudge passes over it and moves only
    // the others.
    locked->SetLocked(true);
    mSelection->SetSelection(a);
    mSelection->AddSelection(locked);
    // At 1/60 second per frame the nudge is one unit a frame, so 30 held frames give 30 units. The
    // frame after the release adds nothing.
    HoldKeys(Key(Keycode::RightArrow), 30);
    EXPECT_NEAR(30.0f, a->GetPosition().x, 1e-3);
    EXPECT_FLOAT_EQ(100.0f, locked->GetPosition().x);
    // The frames of one hold share a single undo step, so one undo takes back the whole distance.
    EXPECT_EQ(1, Steps());
    EXPECT_EQ("Move", UndoTitle());
    mUndo->Undo();
    EXPECT_FLOAT_EQ(0.0f, a->GetPosition().x);
}

TEST_F(EditorStageTest, NudgeStepsAboveOneUnitLandOnWholeUnits)
{
    Handle<GameObject> a = Box("A", Vector2(0.5f, 0.25f));
    mSelection->SetSelection(a);
    // With Shift the step is 10 units a frame: 0.5 + 10 = 10.5, floored to 10. The y axis is not
    // being moved and so keeps its 0.25.
    HoldKeys(Key(Keycode::Shift) | Key(Keycode::RightArrow), 1);
    EXPECT_FLOAT_EQ(10.0f, a->GetPosition().x) << "10.5 floored";
    EXPECT_FLOAT_EQ(0.25f, a->GetPosition().y);

    mRoot->GetTimeManager()->SetFixedDelta(1.0f / 120.0f);
    // The nudge uses the time of the frame before, so one frame has to pass before the new length
    // takes effect.
    RunEditorFrame();
    // At 1/120 second a frame the step is half a unit: 0.25 + 0.5 = 0.75, with no rounding.
    HoldKeys(Key(Keycode::UpArrow), 1);
    EXPECT_FLOAT_EQ(0.75f, a->GetPosition().y) << "half-unit steps keep their fractions";
    EXPECT_EQ(2, Steps());
}

TEST_F(EditorStageTest, DeleteActsOnReleaseAndNotWhileTheKeyboardIsCaptured)
{
    Handle<GameObject> a = Box("A");
    mSelection->SetSelection(a);
    // The flag is static so that the lambda can read it without a capture.
    static bool sCaptured = true;
    SetKeyboardCapturedQuery([] { return sCaptured; });
    // HoldKeys also releases the key, so this covers both the hold and the release while the
    // keyboard is captured.
    HoldKeys(Key(Keycode::Delete), 3);
    EXPECT_TRUE(a->GetScene().Valid());

    sCaptured = false;
    // The events are sent one by one instead of through HoldKeys, because the state has to be
    // checked between the held frames and the release.
    mInput->KeyDownEvent(Key(Keycode::Backspace));
    for (int i = 0; i < 3; ++i)
    {
        RunEditorFrame();
    }
    EXPECT_TRUE(a->GetScene().Valid()) << "held, not yet released";
    mInput->KeyUpEvent(Key(Keycode::Backspace));
    RunEditorFrame();
    // Deleting takes the object out of its scene; the object itself lives on, which is what lets
    // the undo put it back.
    EXPECT_FALSE(a->GetScene().Valid());
    EXPECT_EQ(0, mSelection->GetSelectedCount());
    EXPECT_EQ("Delete Object", UndoTitle());
    mUndo->Undo();
    EXPECT_TRUE(a->GetScene().Valid());
}

/* Mask tool */

class EditorMaskTest : public EditorStageTest
{
protected:
    // Adds a temporary project folder with one small picture to the stage fixture, and makes it
    // the asset directory, so that paths such as "art/hero.png" are relative to it.
    void SetUp() override
    {
        EditorStageTest::SetUp();
        MakeTestFolder("tvr-mask");
        std::filesystem::create_directories(mFolder / "art");
        mRoot->GetAssetDatabase()->SetAssetDirectory((mFolder.string() + "/").c_str());
        // A 4 × 4 picture: white, with one red corner pixel.
        std::vector<uint8_t> pixels(4 * 4 * 4, 255);
        // Clearing the green and blue bytes of pixel 0 leaves it pure red and still opaque, as
        // every byte began at 255.
        pixels[0 + 1] = 0;
        pixels[0 + 2] = 0;
        uint8_t* png = nullptr;
        int32_t size = 0;
        ASSERT_TRUE(EncodePixelsAsPng(pixels.data(), 4, 4, 4, &png, size));
        FILE* file = std::fopen((mFolder / "art" / "hero.png").c_str(), "wb");
        std::fwrite(png, 1, static_cast<size_t>(size), file);
        std::fclose(file);
        // The encoder allocated this buffer, so it goes back through FreePng once its bytes are on
        // disk.
        FreePng(png);
    }
};

TEST_F(EditorMaskTest, AClickMakesTheColourTransparentAndWritesTheMaskFile)
{
    AddImageToScene("art/hero.png", 0, 0);
    ASSERT_EQ(1, mSelection->GetSelectedCount());
    Handle<GameObject> object = Selected(0);
    Handle<ImageAsset> image = object->GetComponent<RenderImageComponent>()->GetImage();
    ASSERT_TRUE(image.Valid());
    RunEditorFrame(); // the image gives the object its bounds
    // The count is taken after the picture was added, so a step recorded for that does not disturb
    // the check.
    const int32_t before = Steps();
    mEditor->SetTool(Editor::kMaskTool);
    // The click lands in the middle of the picture, away from the red corner, and so picks white.
    Click(object->GetPosition());
    EXPECT_EQ(before + 1, Steps());
    EXPECT_EQ("Remove Image Color", UndoTitle());
    EXPECT_STREQ("art/hero_transparentMask.png", image->GetPath());
    EXPECT_TRUE(std::filesystem::exists(mFolder / "art" / "hero_transparentMask.png"));
    // Four bytes a pixel: 4 * 5 + 3 is the alpha of pixel 5, the one in the second row and second
    // column. Index 3 is the alpha of the red pixel 0.
    EXPECT_EQ(0, image->GetPixels()[4 * 5 + 3]) << "the white pixels became transparent";
    EXPECT_GT(image->GetPixels()[3], 0) << "the red one did not";

    // A second click keeps the name.
    Click(object->GetPosition());
    // The suffix is not added a second time to a path that already has it, though the click still
    // counts as a step.
    EXPECT_STREQ("art/hero_transparentMask.png", image->GetPath());
    EXPECT_EQ(before + 2, Steps());
}

TEST_F(EditorMaskTest, APressNeedsExactlyOneSelectedObjectWithAnImage)
{
    AddImageToScene("art/hero.png", 0, 0);
    Handle<GameObject> picture = Selected(0);
    RunEditorFrame();
    Handle<GameObject> plain = Box("Plain", Vector2(200, 0));
    // Three refused presses follow: with nothing selected, with two objects selected, and with one
    // object that has no image.
    const int32_t before = Steps();
    mEditor->SetTool(Editor::kMaskTool);
    mSelection->ClearSelection();
    Click(picture->GetPosition());
    mSelection->SetSelection(picture);
    mSelection->AddSelection(plain);
    Click(picture->GetPosition());
    mSelection->SetSelection(plain);
    Click(plain->GetPosition());
    EXPECT_EQ(before, Steps());
    // A refused press leaves the mask tool active, so the user can correct the selection and click
    // again.
    EXPECT_EQ(Editor::kMaskTool, mEditor->GetTool());
    EXPECT_FALSE(std::filesystem::exists(mFolder / "art" / "hero_transparentMask.png"));

    // Outside the selected object the tool gives up.
    Click(Vector2(500, 500));
    // The plain object is still selected, and a press far outside it switches back to the
    // selection tool.
    EXPECT_EQ(Editor::kSelectionTool, mEditor->GetTool());
}

/* Clipboard */

TEST_F(EditorStageTest, PastesAndDuplicatesGetNumberedNames)
{
    static int sSceneChanges = 0;
    // The counter is static so that the callback needs no capture, and it is set back to zero
    // because a static keeps its value if the test runs again.
    sSceneChanges = 0;
    SetSceneChangedCallback([] { ++sSceneChanges; });
    Box("Box");
    Handle<GameObject> box2 = Box("Box 2");
    mSelection->SetSelection(box2);
    CopySelectedObjects();
    PasteObjects();
    PasteObjects();
    // Copying "Box 2" does not give "Box 2 2": the number is taken off and the next free one is
    // used, first 3 and then 4.
    EXPECT_EQ((std::vector<std::string>{"Box", "Box 2", "Box 3", "Box 4"}), RootNames());
    EXPECT_EQ("Paste", UndoTitle());
    // Each paste tells the shell once. Copying does not, and neither does adding boxes straight to
    // the scene.
    EXPECT_EQ(2, sSceneChanges);
    mUndo->Undo();
    EXPECT_EQ(3, sSceneChanges) << "undo tells the shell through the stage tool";
    mUndo->Redo();

    Handle<GameObject> door = Box("Door");
    Box("door 2");
    // "door 2" differs in case but still takes the number 2, so the copy of "Door" becomes "Door
    // 3".
    DuplicateObject(door->GetUniqueID());
    EXPECT_EQ("Door 3", Name(Selected(0)));
    EXPECT_EQ("Duplicate", UndoTitle());

    Handle<GameObject> digits = Box("42");
    // A name made only of digits has no text left once the number is taken off, so it is kept
    // whole, and two objects then share it.
    DuplicateObject(digits->GetUniqueID());
    EXPECT_EQ("42", Name(Selected(0)));
    EXPECT_FALSE(Selected(0).Equal(digits));
}

TEST_F(EditorStageTest, PastedObjectsLandAboveEveryLayerInTheirOrder)
{
    Handle<GameObject> low = Box("Low");
    Handle<GameObject> high = Box("High");
    // Layers are assigned before they are compared; of the two objects, the one added first ends
    // up lower.
    mScene->RecomputeAllSceneLayers();
    ASSERT_LT(low->GetLayer(), high->GetLayer());
    Box("Other");
    mScene->RecomputeAllSceneLayers();
    // The higher object is selected first on purpose: the copies must follow the layer order and
    // not the order of selection.
    mSelection->SetSelection(high);
    mSelection->AddSelection(low);
    CopySelectedObjects();
    PasteObjects();
    ASSERT_EQ(2, mSelection->GetSelectedCount());
    Handle<GameObject> first = Selected(0);
    Handle<GameObject> second = Selected(1);
    const int32_t top = std::max({low->GetLayer(), high->GetLayer(), FindObjectNamed(mScene, "Other")->GetLayer()});
    for (const Handle<GameObject>& pasted : {first, second})
    {
        EXPECT_GT(pasted->GetLayer(), top);
    }
    // The copies are told apart by name, so the test does not depend on the order in which the
    // paste selects them.
    const Handle<GameObject> pastedLow = Name(first) == "Low 2" ? first : second;
    const Handle<GameObject> pastedHigh = Name(first) == "High 2" ? first : second;
    EXPECT_LT(pastedLow->GetLayer(), pastedHigh->GetLayer());

    // Duplicates keep their place.
    const int32_t layers = mScene->GetMaxLayer();
    // The highest layer is read before duplicating. The copy of the lowest object has to come out
    // below it, unlike a pasted one, which goes on top.
    DuplicateObject(low->GetUniqueID());
    EXPECT_LT(Selected(0)->GetLayer(), layers);
}

TEST_F(EditorStageTest, DuplicatingTheSelectionKeepsChildrenUnderTheirParent)
{
    Handle<GameObject> parent = Box("Parent");
    Handle<GameObject> child = Box("Child");
    Handle<GameObject> other = Box("Other");
    child->SetParent(parent, 0);
    other->SetParent(parent, 1);
    mSelection->SetSelection(child);
    DuplicateSelectedObjects();
    ASSERT_EQ(3, parent->GetChildCount());
    // The copy is added after the existing children, at index 2, so Child and Other keep their
    // places.
    EXPECT_TRUE(parent->GetChildren()[2].Equal(Selected(0)));
    EXPECT_EQ("Child 2", Name(Selected(0)));
    EXPECT_EQ("Duplicate", UndoTitle());

    DuplicateObject(child->GetUniqueID());
    EXPECT_FALSE(Selected(0)->GetParent().Valid()) << "a single duplicate is a root object";
}

TEST_F(EditorStageTest, CutIsRecordedSoThatUndoBringsTheObjectsBack)
{
    Handle<GameObject> a = Box("A");
    mSelection->SetSelection(a);
    CutSelectedObjects();
    EXPECT_FALSE(a->GetScene().Valid());
    EXPECT_EQ(0, mSelection->GetSelectedCount());
    EXPECT_EQ("Cut", UndoTitle());
    mUndo->Undo();
    EXPECT_TRUE(a->GetScene().Valid());
    // The undo has put "A" back and so its name is taken again; that is why the pasted object is
    // called "A 2".
    PasteObjects();
    EXPECT_EQ("A 2", Name(Selected(0))) << "the cut filled the clipboard";
}

TEST_F(EditorStageTest, OneObjectIsCopiedOrCutByIdentifierInTheEditorInstanceOnly)
{
    Handle<GameObject> a = Box("A");
    Handle<GameObject> b = Box("B");
    Handle<GameObject> child = Box("Child");
    child->SetParent(a, 0);
    // The named object with its subtree, whatever is selected.
    mSelection->SetSelection(b);
    // B is selected while A is copied by its identifier, so the paste shows which of the two the
    // command went by.
    CopyGameObject(a->GetUniqueID());
    PasteObjects();
    // The pasted child is missing from this list because only root objects are in it; the child
    // count below shows that it came along.
    EXPECT_EQ((std::vector<std::string>{"A", "B", "A 2"}), RootNames());
    EXPECT_EQ(1, Selected(0)->GetChildCount());

    mSelection->SetSelection(b);
    CutGameObject(b->GetUniqueID());
    EXPECT_FALSE(b->GetScene().Valid());
    EXPECT_EQ(0, mSelection->GetSelectedCount());
    EXPECT_EQ("Cut", UndoTitle());
    PasteObjects();
    EXPECT_EQ("B", Name(Selected(0))) << "the cut filled the clipboard and freed the name";
    // Two undos are needed: the first takes back the paste, the second the cut.
    mUndo->Undo();
    mUndo->Undo();
    EXPECT_TRUE(b->GetScene().Valid());

    // Unknown identifiers change nothing; neither does anything while a game plays inside the editor.
    const int32_t steps = Steps();
    CutGameObject(0);
    // An offset this large gives an identifier that no object of the test has, next to the 0 tried
    // above.
    CutGameObject(a->GetUniqueID() + 100000);
    CopyGameObject(0);
    Handle<AppRoot> player = GetEditorPlayerRoot(true, 0);
    ASSERT_TRUE(player.Valid());
    // The editing commands look at the current pool. With the player's pool pushed, the cut is
    // refused although A exists in the editor. The pop has to come before the player instance is
    // deleted.
    PushCurrentPool(player->GetPool());
    CutGameObject(a->GetUniqueID());
    PopCurrentPool();
    player = Handle<AppRoot>();
    AppRoot::DeleteInstance(GetPlayerPool(0));
    EXPECT_TRUE(a->GetScene().Valid());
    EXPECT_EQ(steps, Steps());
    PasteObjects();
    // B is back in the scene after the undos, so its copy is numbered. The failed cuts and the
    // copy of identifier 0 did not empty the clipboard.
    EXPECT_EQ("B 2", Name(Selected(0))) << "the clipboard still holds the cut object";
}

TEST_F(EditorStageTest, PastedValueReferencesFollowTheTargetScenesVariableOfTheSameName)
{
    const uint64_t speed = mScene->GetSceneVariables()->Create("speed", 3.0);
    Handle<GameObject> a = Box("A");
    a->GetPositionXReference().LinkToVariable(speed, Handle<GameObjectReference>());
    mSelection->SetSelection(a);
    CopySelectedObjects();

    mScene = MakeCurrentScene(mRoot);
    // With "other" made first, "speed" is the second variable here but the first in the old scene,
    // so a match by position would pick the wrong one.
    mScene->GetSceneVariables()->Create("other", 1.0);
    const uint64_t targetSpeed = mScene->GetSceneVariables()->Create("speed", 5.0);
    ASSERT_NE(speed, targetSpeed);
    PasteObjects();
    ASSERT_EQ(1, mSelection->GetSelectedCount());
    // The link is stored as an identifier that means nothing in the new scene; the paste has to
    // replace it with that of the variable bearing the same name.
    EXPECT_EQ(targetSpeed, Selected(0)->GetPositionXReference().GetVariableIdentifier());
}

TEST_F(EditorStageTest, APastedComponentNamesItsNewOwnerWhereItNamedTheOldOne)
{
    Handle<GameObject> a = Box("A");
    Handle<GameObject> b = Box("B");
    Handle<FollowPathComponent> follow = a->AddComponent<FollowPathComponent>();
    // The path reference names the component's own object, which is the case a paste has to
    // rewrite.
    follow->SetPathReference(GameObjectReference::CreateMonitoredReference(a->GetPersistentIdentifier(), 0));
    EXPECT_FALSE(HasCopiedComponent());
    // A component is addressed by its index in the owner's list; the one just added is the last.
    CopyComponent(a->GetUniqueID(), static_cast<int32_t>(a->GetComponentList().size()) - 1);
    EXPECT_TRUE(HasCopiedComponent());

    PasteComponent(b->GetUniqueID());
    Handle<FollowPathComponent> pasted = b->GetComponent<FollowPathComponent>();
    ASSERT_TRUE(pasted.Valid());
    EXPECT_EQ(b->GetPersistentIdentifier(), pasted->GetPathReference()->GetValue());
    EXPECT_EQ("Paste Component", UndoTitle());
    mUndo->Undo();
    EXPECT_FALSE(b->GetComponent<FollowPathComponent>().Valid());

    // Pasting onto the original owner adds a second component of the same type, and its reference
    // still names A.
    PasteComponent(a->GetUniqueID());
    std::vector<Handle<FollowPathComponent>> onA;
    a->GetComponents(onA);
    ASSERT_EQ(2u, onA.size());
    EXPECT_EQ(a->GetPersistentIdentifier(), onA[1]->GetPathReference()->GetValue());
}

TEST_F(EditorStageTest, AnActionMovedToAnotherObjectIsACopyNamingTheNewOwner)
{
    Handle<GameObject> a = Box("A");
    Handle<GameObject> b = Box("B");
    Handle<ActionSequence> first = ActionSequence::Create(mRoot->GetPool());
    Handle<ActionSequence> second = ActionSequence::Create(mRoot->GetPool());
    Handle<SetEnabledAction> action = first->AddAction<SetEnabledAction>();
    first->AddAction<SetEnabledAction>();
    // The action's target is its own owner, A, so it can be seen whether a move to B rewrites it.
    action->GetTarget()->SetValue(a->GetPersistentIdentifier());

    // Within one owner the action object itself moves.
    mEditor->MoveActionToSequence(first, 0, a, first, 1, a);
    EXPECT_TRUE(first->GetAction(1).Equal(action));
    // Between two owners the move makes a new action in the target list and takes the old one out
    // of the source, leaving one action in each.
    mEditor->MoveActionToSequence(first, 1, a, second, 0, b);
    ASSERT_EQ(1, first->GetActionCount());
    ASSERT_EQ(1, second->GetActionCount());
    Handle<SetEnabledAction> moved = HandleCast<Action, SetEnabledAction>(second->GetAction(0));
    EXPECT_FALSE(moved.Equal(action));
    EXPECT_EQ(b->GetPersistentIdentifier(), moved->GetTarget()->GetValue());

    // Out of an ownerless list (the palette's catalogue) it is copied and stays there.
    mEditor->MoveActionToSequence(first, 0, Handle<GameObject>(), second, 1, b);
    // The source count stays at 1, which shows that nothing was taken out of the ownerless list.
    EXPECT_EQ(1, first->GetActionCount());
    EXPECT_EQ(2, second->GetActionCount());
}

TEST_F(EditorStageTest, ClipboardCommandsWithoutAClipboardOrSceneDoNothing)
{
    Handle<GameObject> a = Box("A");
    PasteObjects();
    PasteComponent(a->GetUniqueID());
    DuplicateObject(kNoObjectIdentifier);
    EXPECT_EQ(0, Steps());
    EXPECT_EQ(1u, RootNames().size());
    EXPECT_TRUE(a->GetComponentList().empty());

    // An editor instance without a scene: nothing is made, and the clipboard still fills.
    AppRoot::DeleteInstance(0);
    // Deleting instance 0 ended the root that SetUp had found, so the root, the interface and
    // mEditor are all set up anew before they are used.
    mRoot = GetEditorRoot(true);
    InstallEditorInterface(mRoot);
    mEditor = mRoot->GetEditor();
    // The object belongs to the new root's pool but to no scene, so it can be copied while there
    // is nowhere to paste it.
    Handle<GameObject> loose(ObjectTracker::CreateObject<GameObject>(mRoot->GetPool()));
    mEditor->CopyObject(loose);
    EXPECT_TRUE(mEditor->HasCopiedObjects());
    PasteObjects();
    DuplicateObject(loose->GetUniqueID());
    mRoot->GetSelectionManager()->SetSelection(loose);
    DuplicateSelectedObjects();
    ChangeSelectionOrder(Editor::kBringToFront);
    EXPECT_FALSE(mEditor->BeginRegion(0, 0).Valid());
    EXPECT_FALSE(mEditor->CreateTextBox(Vector2::ZERO, Vector2(25, 25)).Valid());
    EXPECT_EQ(0, mEditor->FixBrokenAssetPaths(Handle<UndoChangeAssetPath>()));
    // The new root's own undo manager is asked, because the root was replaced in the middle of the
    // test.
    EXPECT_EQ(0, mRoot->GetUndoManager()->GetCheckpointCount());
}

/* Draw order */

TEST_F(EditorStageTest, DrawOrderMovesWithinTheObjectsOwnFolder)
{
    Handle<GameObject> back = Box("Back");
    Handle<GameObject> inner1 = Box("Inner 1");
    Handle<GameObject> inner2 = Box("Inner 2");
    Handle<GameObject> front = Box("Front");
    // The two inner objects share a layer path and so form one folder between Back and Front.
    for (const Handle<GameObject>& object : {inner1, inner2})
    {
        object->GetLayerPath()->Set("Folder");
    }
    mScene->RecomputeAllSceneLayers();
    mSelection->SetSelection(front);
    const int32_t before = Steps();
    // Front is already on top, so the command has nothing to change and must not leave an empty
    // undo step.
    ChangeSelectionOrder(Editor::kBringForward);
    EXPECT_EQ(before, Steps()) << "the topmost object goes nowhere";

    // One step back from the front passes the whole folder.
    ChangeSelectionOrder(Editor::kSendBackward);
    EXPECT_EQ("Send Backward", UndoTitle());
    EXPECT_LT(front->GetLayer(), inner1->GetLayer());
    EXPECT_LT(front->GetLayer(), inner2->GetLayer());
    EXPECT_GT(front->GetLayer(), back->GetLayer());
    mUndo->Undo();
    EXPECT_GT(front->GetLayer(), inner2->GetLayer());

    // Inside the folder, "Bring to Front" stays inside it.
    mSelection->SetSelection(inner1);
    // Inner 1 rises above Inner 2 but stays below Front: the front of the folder is the limit, and
    // the layer path is untouched.
    ChangeSelectionOrder(Editor::kBringToFront);
    EXPECT_GT(inner1->GetLayer(), inner2->GetLayer());
    EXPECT_LT(inner1->GetLayer(), front->GetLayer());
    EXPECT_STREQ("Folder", inner1->GetLayerPath()->CString());

    // A selected neighbour is not leapfrogged.
    mSelection->SetSelection(inner1);
    mSelection->AddSelection(inner2);
    const int32_t steps = Steps();
    // Inner 1 and Inner 2 now fill the top of their folder and are both selected, so neither may
    // pass the other and nothing changes.
    ChangeSelectionOrder(Editor::kBringForward);
    EXPECT_EQ(steps, Steps());
}

/* Progress, stepping and sprite-animation edits */

namespace
{
// Kept outside the test so that the progress callbacks can write to it without a capture.
std::vector<std::string> sProgressLog;
}

TEST_F(EditorStageTest, ProgressReachesTheInterfaceOncePerFrameWithTheLatestText)
{
    sProgressLog.clear();
    // The callbacks write one line each to the log, with the fraction as a whole percentage, so
    // 0.5 shows as 50.
    SetProgressCallbacks(
        [](const char* title) { sProgressLog.push_back(std::string("begin ") + title); },
        [](const char* text, double fraction)
        { sProgressLog.push_back(std::string(text) + " " + std::to_string(static_cast<int>(fraction * 100))); },
        [] { sProgressLog.push_back("end"); });

    // Reported from a job's thread, progress and its end wake a host asleep while idle (each report once).
    static std::atomic<int> wakes{0};
    // The counter is atomic because the wake callback runs on the thread that reports, which is
    // the worker for the first two calls.
    wakes = 0;
    JobManager::SetMainThreadWake([] { ++wakes; });
    mEditor->BeginProgress("Export Package");
    // The thread gets a plain pointer to the editor. That holds because the test keeps mEditor and
    // joins the thread before going on.
    std::thread worker(
        [editor = mEditor.Get()]
        {
            editor->SetProgress("Packing", 0.25f);
            editor->SetProgress("Writing", 0.5f);
        });
    worker.join();
    // Both reports woke the host, though only the later one will reach the log; beginning the job
    // did not count.
    EXPECT_EQ(wakes, 2);
    RunEditorFrame();
    // The second frame shows that a report is delivered once: with nothing new, the log does not
    // grow.
    RunEditorFrame();
    EXPECT_EQ((std::vector<std::string>{"begin Export Package", "Writing 50"}), sProgressLog);

    // Ended and begun again before the next frame: no end for the first job.
    EXPECT_FALSE(mEditor->EndProgress());
    EXPECT_EQ(wakes, 3);
    JobManager::SetMainThreadWake(nullptr);
    mEditor->BeginProgress("Compressing Flipbook");
    RunEditorFrame();
    EXPECT_EQ("begin Compressing Flipbook", sProgressLog.back());
    EXPECT_FALSE(mEditor->EndProgress());
    // The call returns false when it ends a running job and true when there is none left to end.
    EXPECT_TRUE(mEditor->EndProgress());
    RunEditorFrame();
    EXPECT_EQ("end", sProgressLog.back());
    // Four entries in all: the first begin, one report, the second begin and one end. The first
    // job's end was overtaken by the next begin.
    EXPECT_EQ(4u, sProgressLog.size());
}

TEST_F(EditorStageTest, ARequestedStepAdvancesAPausedStageExactlyOneFrame)
{
    // Game time in sixtieths: a frame drawn while paused moves no time.
    const Handle<TimeManager> time = mRoot->GetTimeManager();
    // The time is rounded to the nearest sixtieth, since a float sum that falls slightly short
    // would lose a whole frame if it were cut off.
    auto frames = [&] { return static_cast<int>(std::lround(time->SecondsSinceStart() * 60.0f)); };
    mEditor->SetPlayPaused(true);
    const int start = frames();
    RunEditorFrame();
    EXPECT_EQ(start, frames());
    mEditor->RequestSingleStep();
    // Two requests before the same frame count as one: the next frame advances the time and the
    // one after it stands still.
    mEditor->RequestSingleStep();
    RunEditorFrame();
    RunEditorFrame();
    EXPECT_EQ(start + 1, frames());
    mEditor->SetPlayPaused(false);
    RunEditorFrame();
    EXPECT_EQ(start + 2, frames());
}

TEST_F(EditorStageTest, ASpriteAnimationBracketIsOneCheckpointOnlyWhenSomethingChanged)
{
    Handle<GameObject> a = Box("A");
    Handle<FrameAnimationComponent> animation = a->AddComponent<FrameAnimationComponent>();
    // A bracket without a change in between records nothing.
    mEditor->BeginFrameAnimationEdit(a->GetUniqueID(), "Edit Frames");
    mEditor->EndFrameAnimationEdit();
    EXPECT_EQ(0, Steps());

    mEditor->BeginFrameAnimationEdit(a->GetUniqueID(), "Add Sequence");
    // Brackets may be nested. The inner one neither records a step nor changes the title; the step
    // is made when the outer one ends, under the outer title.
    mEditor->BeginFrameAnimationEdit(a->GetUniqueID(), "Nested");
    animation->SetPlayOnStart(0);
    mEditor->EndFrameAnimationEdit();
    mEditor->EndFrameAnimationEdit();
    EXPECT_EQ(1, Steps());
    EXPECT_EQ("Add Sequence", UndoTitle());
}
} // namespace Tvr::Test
