// The editor stage's editing processors, through the real scene frame of the editor instance: which
// scenes get them, what the overlays queue, and how the bounds and path handles edit objects.
#include "editor/engine_ext/EditorProcessors.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/components/HitRegionComponent.h"
#include "engine/components/PathComponent.h"
#include "engine/components/PhysicsConstraintComponent.h"
#include "engine/components/PhysicsShapeComponent.h"
#include "engine/components/RenderBoundsComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/core/Region.h"
#include "engine/game/CameraManager.h"
#include "engine/game/InputManager.h"
#include "engine/game/Project.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/SelectionManager.h"
#include "tests/editor/UndoFixture.h"
#include "tests/support/Instances.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace Tvr::Test
{
namespace
{
// Layer shared by the selection overlays. Overlays() matches it exactly and RulerRecords() takes
// what lies above it, so a change of this value must go together with the layer the processors
// queue on.
constexpr int32_t kOverlay = 2100000000;

// Fixture for tests that change objects, run one scene frame and then read back what that frame
// queued or which handles it placed. Nothing is rasterised here: the checks are on the draw list,
// the scene's objects and the selection.
class EditorOverlaysTest : public UndoFixture
{
protected:
    void TearDown() override
    {
        // The query is set through a free function and not on the scene, so a lambda installed by
        // one test is taken out here before the base class tears the instance down.
        SetStageToolQuery(nullptr);
        UndoFixture::TearDown();
    }

    // Copies the overlay meshes of the last frame in the order they were queued, which lets tests
    // index them. Only the Mesh records are copied: vertexOffset still points into the context's
    // vertex array, so vertices have to be read before another frame is run.
    std::vector<Mesh> Overlays() const
    {
        std::vector<Mesh> out;
        for (const Mesh& mesh : mRoot->GetRenderContext()->GetDrawList())
        {
            // Equality and not "at least": the ruler, grid and stage frame are queued above this
            // layer and would otherwise upset the counts.
            if (mesh.layer == kOverlay)
            {
                out.push_back(mesh);
            }
        }
        return out;
    }

    // A square 40 units across centred on the object at (100, 50).
    Handle<GameObject> AddBox(const char* name)
    {
        Handle<GameObject> box = AddObject(name);
        box->SetPosition({100.0f, 50.0f});
        // The points run bottom-left, top-left, top-right, bottom-right, so index 2 is the
        // top-right corner and index 0 the one opposite. With the position added the world corners
        // are (80, 30) and (120, 70), the numbers the drag tests start from.
        box->SetBounds(Region{{-20, -20}, {-20, 20}, {20, 20}, {20, -20}});
        return box;
    }

    // Finds handles by name among the scene's objects, in scene order, which the tests rely on to
    // match handle i with point i. By default a disabled handle is left out, so an empty result
    // means that none is shown, whether or not the object still exists.
    std::vector<Handle<GameObject>> HandlesNamed(const char* name, bool enabledOnly = true) const
    {
        std::vector<Handle<GameObject>> out;
        for (const Handle<GameObject>& object : mScene->GetObjects())
        {
            if (object->GetName()->Equals(name) && (!enabledOnly || object->GetEnabledFlag()))
            {
                out.push_back(object);
            }
        }
        return out;
    }

    SelectionManager& Selection() { return *mRoot->GetSelectionManager(); }
};

// Names of a phase's processors in list order. A phase with no list gives an empty vector, the
// same as an empty list, so callers need no null check.
std::vector<std::string> PhaseNames(const Scene& scene, int phase)
{
    std::vector<std::string> names;
    if (const auto* list = scene.GetProcessorsForPhase(static_cast<ComponentProcessor::ProcessPhase>(phase)))
    {
        for (const Handle<ComponentProcessor>& processor : *list)
        {
            names.emplace_back(processor->GetName());
        }
    }
    return names;
}

// Compares each axis on its own with an absolute tolerance. A failure is reported at these lines
// and not at the caller's, which is why loops that call it set a SCOPED_TRACE; it is not fatal, so
// the test goes on.
void ExpectNear(const Vector2& actual, const Vector2& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}
} // namespace

// The lists are compared whole, order included: adding, removing or swapping a processor in one of
// these phases means updating the names here.
TEST_F(EditorOverlaysTest, EditorStageRunsTheEditingProcessorsAndPlayersNone)
{
    using Names = std::vector<std::string>;
    EXPECT_EQ(PhaseNames(*mScene, 1), (Names{"SnippetProcessor", "TagProcessor"}));
    EXPECT_EQ(PhaseNames(*mScene, 3), (Names{"BoundsEditorProcessor", "PathProcessor"}));
    EXPECT_EQ(PhaseNames(*mScene, 4),
              (Names{"RenderImageProcessor", "TextProcessor", "DebugRenderMousePositionProcessor",
                     "RenderEffectProcessor", "RenderPathProcessor", "ParticleProcessor", "OutlineProcessor",
                     "RenderBoundsProcessor", "RenderHitRegionProcessor", "RulerProcessor",
                     "RenderPhysicsShapeProcessor", "RenderPhysicsConstraintProcessor", "ClipViewProcessor"}));
    EXPECT_TRUE(PhaseNames(*mScene, 5).empty());
    const std::vector<Handle<ComponentProcessor>>* untyped = mScene->GetProcessorsForType(0);
    // Fatal, because the pointer is dereferenced on the next line.
    ASSERT_NE(untyped, nullptr);
    EXPECT_EQ(untyped->size(), 3u);
    // Both bounds processors receive every render-bounds component.
    ASSERT_NE(mScene->GetProcessorsForType(RenderBoundsComponent::kTypeIdentifier), nullptr);
    EXPECT_EQ(mScene->GetProcessorsForType(RenderBoundsComponent::kTypeIdentifier)->size(), 2u);

    // A player instance living next to the editor's. Its scene is created from the player's own
    // pool, so the processors it gets are those of a player and not of the editor stage.
    Handle<AppRoot> player = GetEditorPlayerRoot(true, 0);
    ASSERT_TRUE(player.Valid());
    Handle<Scene> played(ObjectTracker::CreateObject<Scene>(player->GetPool()));
    for (int phase = 1; phase <= 5; ++phase)
    {
        for (const std::string& name : PhaseNames(*played, phase))
        {
            for (const char* editing :
                 {"BoundsEditorProcessor", "PathProcessor", "RenderBoundsProcessor", "RenderHitRegionProcessor",
                  "RulerProcessor", "RenderPhysicsShapeProcessor", "RenderPhysicsConstraintProcessor"})
            {
                EXPECT_NE(name, editing);
            }
        }
    }
    // The loop above would also pass on a scene with no processors at all; this exact list shows
    // that the player's scene did get its own.
    EXPECT_EQ(PhaseNames(*played, 3), (Names{"CameraAnimationProcessor", "ScreenShakeProcessor"}));
    // The scene came from the player's pool, so its handle is dropped before that instance is
    // released.
    played.Clear();
    ReleaseInstance(player);
}

// One outline is five meshes: four black copies shifted to the sides as a shadow, then the
// coloured band, queued last so that it lies on top. The test steps through what shows, hides or
// resizes them, one frame for each change.
TEST_F(EditorOverlaysTest, BoundsOutlineFollowsSelectionFlagEnabledAndZoom)
{
    Handle<GameObject> box = AddBox("Box");
    Handle<RenderBoundsComponent> bounds = box->AddComponent<RenderBoundsComponent>();
    bounds->SetColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
    mScene->RunFrame();
    EXPECT_TRUE(Overlays().empty()) << "only when selected, and not selected";

    Selection().SetSelection(box);
    mScene->RunFrame();
    std::vector<Mesh> drawn = Overlays();
    ASSERT_EQ(drawn.size(), 5u);
    // Left, down, right, up, in the order the copies are queued. At zoom 1 the shift is one stage
    // unit, so the first copy sits at x = 99.
    const float shifts[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(drawn[i].blendMode, 0);
        EXPECT_FLOAT_EQ(drawn[i].x, 100.0f + shifts[i][0]);
        EXPECT_FLOAT_EQ(drawn[i].y, 50.0f + shifts[i][1]);
        EXPECT_EQ(drawn[i].tint.r, 0.0f);
    }
    EXPECT_EQ(drawn[4].blendMode, 3);
    EXPECT_EQ(drawn[4].tint.r, 1.0f);
    EXPECT_GT(drawn[4].vertexCount, 0);
    const int builtCount = drawn[4].vertexCount;

    // Twice the zoom: shadows half as far in stage units, and the band rebuilt.
    mRoot->GetCameraManager()->SetZoom(2.0f);
    mScene->RunFrame();
    drawn = Overlays();
    ASSERT_EQ(drawn.size(), 5u);
    // The shift is one unit divided by the zoom: 1 / 2 = 0.5, and 100 - 0.5 = 99.5.
    EXPECT_FLOAT_EQ(drawn[0].x, 99.5f);
    EXPECT_EQ(drawn[4].vertexCount, builtCount);

    // A zoom of zero draws at unit width instead of an infinite one.
    mRoot->GetCameraManager()->SetZoom(0.0f);
    mScene->RunFrame();
    drawn = Overlays();
    ASSERT_EQ(drawn.size(), 5u);
    // Dividing by this zoom would put the copy at minus infinity, which the count of five alone
    // would not show.
    EXPECT_TRUE(std::isfinite(drawn[0].x));
    mRoot->GetCameraManager()->SetZoom(1.0f);

    // The flag is turned off and the selection cleared together, so the five meshes that follow
    // can only come from the flag.
    bounds->SetOnlyWhenSelected(false);
    Selection().ClearSelection();
    mScene->RunFrame();
    EXPECT_EQ(Overlays().size(), 5u);

    Handle<GameObject> parent = AddObject("Parent");
    box->SetParent(parent, -1);
    // The box's own flag is left alone: what counts is whether the object is enabled through its
    // whole chain of parents.
    parent->SetEnabled(false);
    mScene->RunFrame();
    EXPECT_TRUE(Overlays().empty()) << "a disabled parent hides the outline";
}

// A scale or bounds change made after the frame's pass (as the Inspector's edits are) reaches the outline at
// the next pass; the outline takes the world scale (a scaled parent too), the one the game's hit test uses.
TEST_F(EditorOverlaysTest, BoundsOutlineFollowsScaleSetBetweenFramesAtTheWorldScale)
{
    Handle<GameObject> box = AddBox("Box");
    box->AddComponent<RenderBoundsComponent>();
    Selection().SetSelection(box);
    // Rightmost x of the coloured band, relative to the mesh's position, so the box at x = 100
    // measures about 20 and not 120. The count is checked with EXPECT because a fatal assertion
    // cannot be used in a lambda that returns a value; on a wrong count the result stays at -1e9
    // and the caller's comparison fails without indexing past the end.
    const auto outlineRight = [this]
    {
        const std::vector<Mesh> drawn = Overlays();
        EXPECT_EQ(drawn.size(), 5u);
        float right = -1e9f;
        if (drawn.size() == 5u)
        {
            const auto& vertices = mRoot->GetRenderContext()->GetVertexArray();
            for (int k = 0; k < drawn[4].vertexCount; ++k)
            {
                // All meshes share one vertex array; a mesh owns the run of vertexCount entries
                // that starts at vertexOffset.
                right = std::max(right, vertices[static_cast<size_t>(drawn[4].vertexOffset + k)].x);
            }
        }
        return right;
    };
    mScene->RunFrame();
    const float unscaled = outlineRight();
    // The band has a width of its own, so its outer edge is only near 20. The later checks compare
    // with this measured value, and the width, which does not scale with the object, cancels out.
    EXPECT_NEAR(unscaled, 20.0f, 2.0f);
    box->SetScale({1.5f, 1.5f});
    mScene->RunFrame();
    // Half the box is now 20 * 1.5 = 30, ten more than before.
    EXPECT_NEAR(outlineRight(), unscaled + 10.0f, 0.01f);
    box->SetBounds(Region{{-10, -10}, {-10, 10}, {10, 10}, {10, -10}});
    mScene->RunFrame();
    // The scale of 1.5 still applies to the smaller bounds: 10 * 1.5 = 15, five less than the
    // first 20.
    EXPECT_NEAR(outlineRight(), unscaled - 5.0f, 0.01f);
    Handle<GameObject> parent = AddObject("Parent");
    box->SetParent(parent, -1);
    parent->SetScale({2.0f, 2.0f});
    mScene->RunFrame();
    // The parent's scale multiplies the box's own: 10 * 1.5 * 2 = 30, ten more than 20. Using the
    // local scale alone would give 15.
    EXPECT_NEAR(outlineRight(), unscaled + 10.0f, 0.01f);
    // Where the outline is drawn is where a click lands on the object.
    const Region world = box->GetWorldBounds();
    const Mesh outline = Overlays()[4];
    // The half width is 30 by now, so a point 29 units from the centre hits and one at 31 misses.
    EXPECT_TRUE(world.PointInRegion({outline.x + 29.0f, outline.y}));
    EXPECT_FALSE(world.PointInRegion({outline.x + 31.0f, outline.y}));
}

// Nothing is selected at any point, since hit regions are filled regardless of selection. The
// second object has the component but no bounds, and must add no mesh.
TEST_F(EditorOverlaysTest, HitRegionsFillEveryEnabledObject)
{
    Handle<GameObject> box = AddBox("Region");
    Handle<HitRegionComponent> region = box->AddComponent<HitRegionComponent>();
    Handle<GameObject> bare = AddObject("No outline");
    bare->AddComponent<HitRegionComponent>();
    mScene->RunFrame();
    std::vector<Mesh> drawn = Overlays();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].blendMode, 1);
    EXPECT_FLOAT_EQ(drawn[0].tint.b, region->GetFillColor().b);
    EXPECT_FLOAT_EQ(drawn[0].x, 100.0f);
    // Filling a four-sided outline takes at least two triangles.
    EXPECT_GE(drawn[0].vertexCount, 6);

    box->SetEnabled(false);
    mScene->RunFrame();
    EXPECT_TRUE(Overlays().empty());
}

// The meshes come in the order pin A, pin B, line; the indices below depend on it.
TEST_F(EditorOverlaysTest, ConstraintsDrawPinsAndDistanceLinesOfSelectedObjects)
{
    Handle<GameObject> a = AddBox("A");
    Handle<GameObject> b = AddObject("B");
    b->SetPosition({300.0f, 50.0f});
    Handle<PhysicsConstraintComponent> joint = a->AddComponent<PhysicsConstraintComponent>();
    // Body A the object itself, body B the other one.
    SetGameObjectReferenceFromObjectID(joint->GetBodyAReference(), static_cast<int64_t>(a->GetUniqueID()));
    SetGameObjectReferenceFromObjectID(joint->GetBodyBReference(), static_cast<int64_t>(b->GetUniqueID()));
    // The pin is an offset from body A: 50 + 10 gives the y of 60 expected below. Pin B is left
    // unset and falls on the body's own position.
    joint->SetPinA(0.0f, 10.0f);
    mScene->RunFrame();
    EXPECT_TRUE(Overlays().empty()) << "nothing while not selected";

    Selection().SetSelection(a);
    mScene->RunFrame();
    std::vector<Mesh> drawn = Overlays();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_FLOAT_EQ(drawn[0].x, 100.0f);
    EXPECT_FLOAT_EQ(drawn[0].y, 60.0f);
    EXPECT_FLOAT_EQ(drawn[1].x, 300.0f);
    EXPECT_EQ(drawn[2].blendMode, 0) << "the distance line";

    joint->SetContactType(PhysicsConstraintComponent::Hinge);
    mScene->RunFrame();
    EXPECT_EQ(Overlays().size(), 2u) << "a hinge has pins and no line";

    joint->SetContactType(PhysicsConstraintComponent::Distance);
    // Pin A is at (100, 60) and pin B now at (100, 60.5), half a unit apart, which is under the
    // limit for a line.
    b->SetPosition({100.0f, 60.5f});
    mScene->RunFrame();
    EXPECT_EQ(Overlays().size(), 2u) << "pins closer than one unit have no line";
}

// Follows one set of handles through its life: absent without an edit mode, placed on the corners,
// dragged, rescaled by zoom and hidden by another tool. Each change shows only after the next
// scene frame, so a RunFrame() stands between every change and its check.
TEST_F(EditorOverlaysTest, BoundsHandlesSitOnTheOutlineAndResizeByDragging)
{
    Handle<GameObject> box = AddBox("Text box");
    Handle<RenderBoundsComponent> bounds = box->AddComponent<RenderBoundsComponent>();
    Selection().SetSelection(box);
    mScene->RunFrame();
    EXPECT_TRUE(HandlesNamed("__Bounds Point").empty()) << "edit mode 0 shows no handles";

    bounds->SetBoundsMode(2);
    mScene->RunFrame();
    std::vector<Handle<GameObject>> corners = HandlesNamed("__Bounds Point");
    ASSERT_EQ(corners.size(), 4u);
    ExpectNear(corners[2]->GetPosition(), {120.0f, 70.0f});
    // A handle is 8/3 in scale at zoom 1 and 4/3 at zoom 2 below: the scale is divided by the zoom
    // so that handles keep their size on screen.
    EXPECT_NEAR(corners[0]->GetScale().x, 8.0f / 3.0f, 1e-4f);
    EXPECT_TRUE(HandlesNamed("__Pivot").empty()) << "the pivot handle shows only with Control";

    // Drag the top-right corner 10 units right and 20 up: the box grows, the opposite corner stays.
    Selection().SetSelection(Vector2(120.0f, 70.0f));
    ASSERT_TRUE(Selection().GetSelectedControl().Equal(corners[2]));
    Selection().DragSelection({10.0f, 20.0f}, {});
    ASSERT_TRUE(Selection().IsDragging());
    mScene->RunFrame();
    const Region world = box->GetWorldBounds();
    ExpectNear(world.GetPoints()[0], {80.0f, 30.0f});
    ExpectNear(world.GetPoints()[2], {130.0f, 90.0f});
    // Mode 2 resizes the bounds themselves and leaves the scale at 1, unlike modes 3 and 4, which
    // ScaleModesChangeTheScaleAndKeepTheOppositeCorner covers.
    ExpectNear(box->GetScale(), {1.0f, 1.0f});
    // The handle is put back on the new corner in the same frame that resized the box.
    ExpectNear(corners[2]->GetPosition(), {130.0f, 90.0f});
    Selection().StopDraggingSelection();

    // Zooming changes only the handles' size.
    mRoot->GetCameraManager()->SetZoom(2.0f);
    mScene->RunFrame();
    EXPECT_NEAR(corners[0]->GetScale().x, 4.0f / 3.0f, 1e-4f);
    ExpectNear(corners[2]->GetPosition(), {130.0f, 90.0f});

    // Another tool hides every handle in the next frame.
    SetStageToolQuery([](int) { return 3; });
    mScene->RunFrame();
    EXPECT_TRUE(HandlesNamed("__Bounds Point").empty());

    // Handles are never part of the scene file.
    for (const Handle<GameObject>& object : mScene->GetObjects())
    {
        // Turned the other way round, the rule is that an object kept out of the hierarchy must be
        // a handle, told by the two underscores its name starts with.
        if (!object->IsHierarchyMember())
        {
            EXPECT_EQ(std::strncmp(object->GetName()->CString(), "__", 2), 0);
        }
    }
    const std::vector<unsigned char> bytes = SceneBytes();
    // Building the string from a range keeps zero bytes, so the search covers the whole file and
    // does not end at the first of them.
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.find("__Bounds Point"), std::string::npos);
}

// Many selected: each selected outline is drawn once and no other; every handle sits on the last selected
// object that has a point of its number (a triangle last takes three, a pentagon before it keeps two).
TEST_F(EditorOverlaysTest, ManySelectedDrawTheirOwnOutlinesAndTheLastPlacesTheHandles)
{
    // Every third of the 90 boxes, 30 in all, in the order they will be selected. The boxes stand
    // 50 units apart so that a position identifies one box in the map of outlines below.
    std::vector<Handle<GameObject>> chosen;
    for (int i = 0; i < 90; ++i)
    {
        Handle<GameObject> box = AddBox("Box");
        box->SetPosition({static_cast<float>(i * 50), 0.0f});
        box->AddComponent<RenderBoundsComponent>()->SetBoundsMode(2);
        if (i % 3 == 0)
        {
            chosen.push_back(box);
        }
    }
    const Region pentagon{{0, 0}, {0, 10}, {10, 10}, {20, 5}, {10, 0}};
    chosen[chosen.size() - 2]->SetBounds(pentagon);
    chosen.back()->SetBounds(Region{{0, 0}, {0, 10}, {10, 0}});
    for (const Handle<GameObject>& box : chosen)
    {
        // The order matters: the box added last is the one that places the handles first.
        Selection().AddSelection(box);
    }
    mScene->RunFrame();

    std::map<std::pair<float, float>, int> outlines;
    for (const Mesh& mesh : Overlays())
    {
        // Counts the coloured band alone, which occurs once per outline; the four shadow copies
        // would give five entries at different positions.
        if (mesh.blendMode == 3)
        {
            ++outlines[{mesh.x, mesh.y}];
        }
    }
    // Equal sizes rule out an outline for an unselected box, and the loop below rules out a
    // missing or doubled one. Exact float keys are fine here, as the positions are whole multiples
    // of 50.
    ASSERT_EQ(outlines.size(), chosen.size());
    for (const Handle<GameObject>& box : chosen)
    {
        EXPECT_EQ((outlines[{box->GetPosition().x, box->GetPosition().y}]), 1);
    }

    const std::vector<Handle<GameObject>> corners = HandlesNamed("__Bounds Point");
    // One handle per point number and not per object: the pentagon has the most points, so there
    // are five.
    ASSERT_EQ(corners.size(), 5u);
    const Region triangle = chosen.back()->GetWorldBounds();
    const Region earlier = chosen[chosen.size() - 2]->GetWorldBounds();
    for (size_t i = 0; i < 3; ++i)
    {
        ExpectNear(corners[i]->GetPosition(), triangle.GetPoints()[i]);
    }
    // The triangle has no points 3 and 4. Earlier boxes have a point 3 too, but the pentagon was
    // selected after them and wins.
    ExpectNear(corners[3]->GetPosition(), earlier.GetPoints()[3]);
    ExpectNear(corners[4]->GetPosition(), earlier.GetPoints()[4]);
}

TEST_F(EditorOverlaysTest, ScaleModesChangeTheScaleAndKeepTheOppositeCorner)
{
    struct Case
    {
        int32_t mode;
        Vector2 scale;
    };
    // The 40 by 40 box is pulled to 50 by 60, so the scale becomes 50 / 40 = 1.25 and 60 / 40 =
    // 1.5 in both modes.
    for (const Case& c : {Case{3, {1.25f, 1.5f}}, Case{4, {1.25f, 1.5f}}})
    {
        SCOPED_TRACE(c.mode);
        Handle<GameObject> box = AddBox("Picture");
        box->AddComponent<RenderBoundsComponent>()->SetBoundsMode(c.mode);
        Selection().SetSelection(box);
        mScene->RunFrame();
        const Vector2 corner = box->GetWorldBounds().GetPoints()[2];
        Selection().SetSelection(corner);
        ASSERT_TRUE(Selection().GetSelectedControl().Valid());
        Selection().DragSelection({10.0f, 20.0f}, {});
        mScene->RunFrame();
        ExpectNear(box->GetScale(), c.scale);
        ExpectNear(box->GetWorldBounds().GetPoints()[0], {80.0f, 30.0f});
        ExpectNear(box->GetWorldBounds().GetPoints()[2], {130.0f, 90.0f});
        Selection().StopDraggingSelection();
        // The next round puts its box in the same place, so this one must be gone before a corner
        // is picked by position again.
        mScene->RemoveObject(box);
    }
}

TEST_F(EditorOverlaysTest, PathHandlesMovePointsAndRefitTheOutline)
{
    Handle<GameObject> track = AddObject("Track");
    track->SetPosition({200.0f, 100.0f});
    Handle<PathComponent> path = track->AddComponent<PathComponent>();
    mScene->RunFrame();
    EXPECT_TRUE(HandlesNamed("__Spline Point").empty()) << "no points, no handles";
    EXPECT_EQ(track->GetBounds().GetPointCount(), 0u) << "no points, no refit";

    // Points are given in stage coordinates: the first lies on the track's own position and the
    // second 60 right and 40 up from it.
    path->SetPoints(track, {{200.0f, 100.0f}, {260.0f, 140.0f}});
    Selection().SetSelection(track);
    mScene->RunFrame();
    std::vector<Handle<GameObject>> handles = HandlesNamed("__Spline Point");
    ASSERT_EQ(handles.size(), 2u);
    ExpectNear(handles[1]->GetPosition(), {260.0f, 140.0f});
    const Region fitted = track->GetBounds();
    ASSERT_EQ(fitted.GetPointCount(), 4u);
    // The bounds are local to the track and leave 15 units around the points. They span (0, 0) to
    // (60, 40), which gives (-15, -15) to (75, 55).
    ExpectNear(fitted.GetPoints()[0], {-15.0f, -15.0f});
    ExpectNear(fitted.GetPoints()[2], {75.0f, 55.0f});

    Selection().SetSelection(Vector2(260.0f, 140.0f));
    ASSERT_TRUE(Selection().GetSelectedControl().Equal(handles[1]));
    Selection().DragSelection({20.0f, 0.0f}, {});
    mScene->RunFrame();
    ExpectNear(path->GetPoint(1)->GetPosition(), {280.0f, 140.0f});
    // The point is now 80 units from the track, and 80 + 15 = 95: moving a handle refits the
    // outline in the same frame.
    ExpectNear(track->GetBounds().GetPoints()[2], {95.0f, 55.0f});
    Selection().StopDraggingSelection();

    SetStageToolQuery([](int) { return 1; });
    mScene->RunFrame();
    EXPECT_TRUE(HandlesNamed("__Spline Point").empty());
}

TEST_F(EditorOverlaysTest, DoubleClickInsideASelectedPathInsertsOnePointWhereTheCurvePasses)
{
    Handle<GameObject> track = AddObject("Track");
    Handle<PathComponent> path = track->AddComponent<PathComponent>();
    path->SetPoints(track, {{200.0f, 100.0f}, {260.0f, 140.0f}, {320.0f, 100.0f}});
    Selection().SetSelection(track);
    // This frame fits the outline around the points, which the clicks are then tested against.
    mScene->RunFrame();
    InputManager& input = *mRoot->GetInputManager();

    // A press arms; a double-click at a stage point inserts. The press lands where the double-click does,
    // as a user's does, so the stage tool sees it too. The host ends each input frame.
    auto doubleClickAt = [&](const Vector2& at)
    {
        // Button events take window coordinates while SetMousePosition takes stage ones, so the
        // same spot is passed in both forms.
        const Vector2 w = mRoot->GetCameraManager()->StageSpaceToWindowSpace(at);
        input.MouseDownEvent(w.x, w.y, 0);
        input.SetMousePosition(at);
        mScene->RunFrame();
        // Closes the input frame so that the press and the release are seen by separate scene
        // frames, the first arming and the second inserting.
        input.EndFrame();
        input.MouseUpEvent(w.x, w.y, true, 0);
        input.SetMousePosition(at);
        mScene->RunFrame();
        input.EndFrame();
    };
    struct Case
    {
        Vector2 at;
        int index;
        int countAfter;
    };
    // Near the start: before point 0; near the end: before the last point; outside the outline: nothing.
    for (const Case& c : {Case{{192.0f, 97.0f}, 0, 4}, Case{{328.0f, 97.0f}, 3, 5}, Case{{500.0f, 500.0f}, -1, 5}})
    {
        SCOPED_TRACE(c.index);
        doubleClickAt(c.at);
        // The rounds build on each other: three points become four, then five, and the last adds
        // none. Fatal, so that a missing point is not read below.
        ASSERT_EQ(path->GetPointCount(), c.countAfter);
        // A press on empty stage deselects, which is the stage tool's part.
        EXPECT_EQ(c.index >= 0, Selection().IsSelected(track));
        if (c.index >= 0)
        {
            ExpectNear(path->GetPoint(c.index)->GetPosition(), c.at);
        }
    }

    // Another tool: double-clicks insert nothing.
    Selection().SetSelection(track);
    SetStageToolQuery([](int) { return 2; });
    // The spot is well inside the outline and the track is selected again, so the tool is the only
    // thing left that stops an insertion.
    doubleClickAt({260.0f, 120.0f});
    EXPECT_EQ(path->GetPointCount(), 5);
}

TEST_F(EditorOverlaysTest, ControlShowsThePivotHandleWhichMovesThePivot)
{
    Handle<GameObject> box = AddBox("Box");
    box->AddComponent<RenderBoundsComponent>()->SetBoundsMode(4);
    Selection().SetSelection(box);
    mScene->RunFrame();
    EXPECT_TRUE(HandlesNamed("__Pivot").empty());

    InputManager& input = *mRoot->GetInputManager();
    // The key mask is 64 bits wide; shifting a plain int by 46 would be undefined. The key stays
    // down until the KeyUpEvent at the end, so the handle lasts through the frames of the drag.
    input.KeyDownEvent(uint64_t{1} << 46);
    mScene->RunFrame();
    const std::vector<Handle<GameObject>> pivots = HandlesNamed("__Pivot");
    ASSERT_EQ(pivots.size(), 1u);
    ExpectNear(pivots[0]->GetPosition(), {100.0f, 50.0f});

    // Dragging it moves the pivot; the picture stays where it was.
    const Region before = box->GetWorldBounds();
    Selection().SetSelection(Vector2(100.0f, 50.0f));
    ASSERT_TRUE(Selection().GetSelectedControl().Equal(pivots[0]));
    Selection().DragSelection({20.0f, 12.0f}, {});
    mScene->RunFrame();
    // The pivot is the object's position, so the drag of (20, 12) turns (100, 50) into (120, 62).
    // For the world corners to stay, the local bounds have to shift by the opposite amount.
    ExpectNear(box->GetPosition(), {120.0f, 62.0f});
    for (size_t i = 0; i < before.GetPointCount(); ++i)
    {
        ExpectNear(box->GetWorldBounds().GetPoints()[i], before.GetPoints()[i]);
    }
    Selection().StopDraggingSelection();
    input.KeyUpEvent(uint64_t{1} << 46);
    mScene->RunFrame();
    EXPECT_TRUE(HandlesNamed("__Pivot").empty());
}

TEST_F(EditorOverlaysTest, ShiftKeepsTheAspectOfTheImage)
{
    // A resize outline follows the picture's 2:1 ratio from the opposite corner; an image-scale one ends
    // with equal world scales.
    struct Case
    {
        int32_t mode;
        Vector2 farCorner;
        Vector2 scale;
    };
    InputManager& input = *mRoot->GetInputManager();
    // Held over both rounds and released after the loop.
    input.KeyDownEvent(uint64_t{1} << 36);
    // Dragging by (20, 0) makes the box 60 wide. Mode 2 takes the height from the picture's 2:1
    // ratio, 60 / 2 = 30, so the corner ends at y = 30 + 30 = 60. Mode 4 applies the width's scale
    // of 60 / 40 = 1.5 to both axes, giving a height of 60 and y = 90.
    for (const Case& c : {Case{2, {140.0f, 60.0f}, {1.0f, 1.0f}}, Case{4, {140.0f, 90.0f}, {1.5f, 1.5f}}})
    {
        SCOPED_TRACE(c.mode);
        Handle<GameObject> box = AddBox("Picture");
        box->AddComponent<RenderImageComponent>()->SetSize({80.0f, 40.0f});
        box->AddComponent<RenderBoundsComponent>()->SetBoundsMode(c.mode);
        Selection().SetSelection(box);
        mScene->RunFrame();
        Selection().SetSelection(Vector2(120.0f, 70.0f));
        ASSERT_TRUE(Selection().GetSelectedControl().Valid());
        Selection().DragSelection({20.0f, 0.0f}, {});
        mScene->RunFrame();
        ExpectNear(box->GetWorldBounds().GetPoints()[0], {80.0f, 30.0f});
        ExpectNear(box->GetWorldBounds().GetPoints()[2], c.farCorner);
        ExpectNear(box->GetScale(), c.scale);
        Selection().StopDraggingSelection();
        mScene->RemoveObject(box);
    }
    input.KeyUpEvent(uint64_t{1} << 36);
}

TEST_F(EditorOverlaysTest, PhysicsShapesOfSelectedObjectsOnly)
{
    Handle<GameObject> box = AddBox("Body");
    box->AddComponent<PhysicsShapeComponent>();
    // Has no shape of its own, so once it is selected instead, anything drawn would have to come
    // from the unselected body.
    Handle<GameObject> other = AddBox("Other");
    mScene->RunFrame();
    EXPECT_TRUE(Overlays().empty());
    Selection().SetSelection(box);
    mScene->RunFrame();
    std::vector<Mesh> drawn = Overlays();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].blendMode, 1);
    EXPECT_FLOAT_EQ(drawn[0].tint.g, 0.5f);
    EXPECT_FLOAT_EQ(drawn[0].tint.a, 0.7f);
    Selection().SetSelection(other);
    mScene->RunFrame();
    EXPECT_TRUE(Overlays().empty()) << "another selection shows only its own shapes";
}

namespace
{
// The ruler's records of the last frame, by their sort order above the overlays.
std::map<int32_t, std::vector<Mesh>> RulerRecords(const RenderContext& context)
{
    // Keyed by the distance above the overlay layer: 1 is the grid, 2 the stage frame, 6 the
    // rulers' backgrounds, 8 their ticks and 12 the labels. A part that was not drawn has no key.
    std::map<int32_t, std::vector<Mesh>> out;
    for (const Mesh& mesh : context.GetDrawList())
    {
        if (mesh.layer > kOverlay)
        {
            out[mesh.layer - kOverlay].push_back(mesh);
        }
    }
    return out;
}
} // namespace

TEST_F(EditorOverlaysTest, RulersGridAndStageFrameFollowTheSettingsAndZoom)
{
    // The labels' font is the editor's built-in one; the ruler takes it when its scene starts.
    AssetDatabase::SetInternalAssetDirectory(TVR_INTERNAL_ASSETS_DIR);
    // Replaces the scene made in SetUp, which started without the font directory and so would have
    // no labels to check.
    mScene = MakeCurrentScene(mRoot);
    AssetDatabase::SetInternalAssetDirectory("");
    Project& project = *mRoot->GetProject();
    // With the origin at the centre, the view runs from -200 to 200 across and from -150 to 150
    // up, which the edge positions below are measured from.
    project.SetViewportSize({400.0f, 300.0f});
    project.SetOriginLocation(Project::OriginLocation::Center);
    project.SetRulerUnits(100);
    project.SetGridUnits(50);
    project.SetRulersVisible(false);
    project.SetGridVisible(false);
    RenderContext& context = *mRoot->GetRenderContext();
    mScene->RunFrame();
    auto records = RulerRecords(context);
    // Checked before any indexing, because operator[] on the map adds an empty entry for a missing
    // key. The later checks for absence use count() for the same reason.
    ASSERT_EQ(records.size(), 1u) << "with rulers and grid hidden only the stage frame is drawn";
    ASSERT_EQ(records[2].size(), 1u);
    EXPECT_EQ(records[2][0].blendMode, 1);

    project.SetRulersVisible(true);
    project.SetGridVisible(true);
    mScene->RunFrame();
    records = RulerRecords(context);
    ASSERT_EQ(records[6].size(), 2u);
    ASSERT_EQ(records[8].size(), 2u);
    EXPECT_EQ(records[1].size(), 1u) << "the grid";
    // Along the top and left edges of the view with the origin at the centre, fixed to the view.
    EXPECT_FLOAT_EQ(records[6][0].y, 150.0f - 12.5f);
    // Index 0 is the top ruler and index 1 the left one; each background is centred 12.5 units
    // inside its edge, here at x = -187.5.
    EXPECT_FLOAT_EQ(records[6][1].x, -200.0f + 12.5f);
    EXPECT_TRUE(records[6][0].ignoreZoom && records[6][0].ignorePan);
    ASSERT_EQ(records[12].size(), 2u) << "labels on both rulers";
    const bool labelled = true;
    const int ticksAtOne = records[8][0].vertexCount;

    // Zooming out drops the smallest ticks, then the half-unit ones, then the labels.
    struct Step
    {
        float zoom;
        bool fewerTicks;
        bool labels;
    };
    int previous = ticksAtOne;
    for (const Step& step : {Step{0.5f, true, true}, Step{0.25f, false, true}, Step{0.1f, false, false}})
    {
        SCOPED_TRACE(step.zoom);
        mRoot->GetCameraManager()->SetZoom(step.zoom);
        mScene->RunFrame();
        records = RulerRecords(context);
        ASSERT_EQ(records[8].size(), 2u);
        if (step.zoom == 0.5f)
        {
            EXPECT_LT(records[8][0].vertexCount, previous);
        }
        previous = records[8][0].vertexCount;
        if (labelled)
        {
            // Labels survive down to a zoom of 0.25 and are gone at 0.1, where layer 12 has no
            // record at all.
            EXPECT_EQ(records.count(12) != 0, step.labels);
        }
    }

    // Panning rebuilds in the same frame; the backgrounds stay put on screen.
    mRoot->GetCameraManager()->SetZoom(1.0f);
    mScene->RunFrame();
    const float topY = RulerRecords(context)[6][0].y;
    mRoot->GetCameraManager()->SetPan({30.0f, 0.0f});
    mScene->RunFrame();
    records = RulerRecords(context);
    EXPECT_FLOAT_EQ(records[6][0].y, topY);

    // Units that would give a zero step draw no ticks and no grid, and nothing hangs.
    project.SetRulerUnits(5);
    // A step of zero would never advance a loop over the grid lines, so the grid has to be
    // skipped. The zoom of zero set next covers the division by zoom in the same frame.
    project.SetGridUnits(0);
    mRoot->GetCameraManager()->SetZoom(0.0f);
    mScene->RunFrame();
    records = RulerRecords(context);
    EXPECT_EQ(records.count(1), 0u);
    // The stage frame depends on neither unit and is still drawn.
    EXPECT_EQ(records[2].size(), 1u);
}
} // namespace Tvr::Test
