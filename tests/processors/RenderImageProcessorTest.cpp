/*
 * Checks how pictures become draw records and vertices, from the bounds a new picture gets to the
 * place, tint and texture window in its record. Vertices lie in runs of the render context's
 * array, found through the component's unique id, and pictures of equal shape may share a run. The
 * tests therefore watch two things after each frame: the records drawn and the number of vertices
 * uploaded. Most follow one pattern: run a frame so that the picture is built, change something,
 * run another and compare. The editor tests at the end repeat this under an editor root, with
 * selection and bounds tools in play.
 */
#include "engine/components/RenderBoundsComponent.h"
#include "engine/core/Region.h"
#include "engine/data/VariableDatabase.h"
#include "engine/render/MeshUtils.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/SelectionManager.h"
#include "tests/processors/DrawingFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace Tvr
{
namespace
{
using Test::RecordsAt;

class RenderImageProcessorTest : public Test::DrawingFixture
{
protected:
    // The picture's record in the last frame; fails the test when there is not exactly one.
    Mesh RecordOf(const Handle<RenderImageComponent>& image)
    {
        // A picture's record has identifier 0, so its vertex offset is the one link back to the
        // picture. Pictures that share a run have the same offset, and this helper fails for them;
        // tests that use it with several visible pictures give them different sizes.
        const int offset = Context().GetVertexOffsetForMesh(image.GetUniqueID());
        const std::vector<Mesh> found = RecordsAt(Drawn(), offset);
        EXPECT_EQ(found.size(), 1u) << "records at " << offset;
        // With no record the expectation above has already failed; the empty Mesh lets the
        // caller's checks go on without reading past the end.
        return found.empty() ? Mesh() : found.front();
    }
};

TEST_F(RenderImageProcessorTest, NewPictureGetsBoundsOneCellAndTheRecordOfItsSettings)
{
    Handle<GameObject> object = AddObject("Picture");
    Handle<RenderImageComponent> image = AddImage(object, 40, 20);
    object->SetLocalPosition(Vector2(100.0f, 50.0f));
    object->SetLocalScale(Vector2(2.0f, 3.0f));
    object->SetLayer(7);
    object->SetFlags(2 | 4);
    image->SetTint(Color(0.5f, 0.25f, 1.0f, 0.8f));
    image->SetOpacity(0.5f);
    image->SetBlending(4);
    image->SetFiltering(1);
    image->GetOffsetX() = ValueReference(0.25);
    image->GetOffsetY() = ValueReference(0.5);
    image->GetScaleX() = ValueReference(0.75);
    image->GetScaleY() = ValueReference(2.0);
    // The draw offset is added to the position in unscaled units: (100, 50) + (3, -4) = (103, 46).
    // Multiplied by the scale of 2 by 3 it would give (106, 38).
    image->SetDrawOffset(Vector2(3.0f, -4.0f));
    RunFrame();

    // The bounds are half the 40 x 20 image to each side of the origin. The object's scale is not
    // part of them; it travels in the record.
    const Region expected{Vector2(-20.0f, -10.0f), Vector2(-20.0f, 10.0f), Vector2(20.0f, 10.0f),
                          Vector2(20.0f, -10.0f)};
    EXPECT_TRUE(object->GetBounds().Equals(expected));
    const std::vector<RenderContext::Vertex> vertices = MeshVertices(image.GetUniqueID());
    ASSERT_EQ(vertices.size(), 6u) << "an axis-aligned rectangle is one grid cell";
    EXPECT_EQ(UploadedVertices(), Context().GetVertexArray().size()) << "the first frame sends the new block";

    const Mesh mesh = RecordOf(image);
    EXPECT_EQ(mesh.vertexCount, 6);
    EXPECT_GE(mesh.textureId, 100) << "a host texture";
    EXPECT_FLOAT_EQ(mesh.x, 103.0f);
    EXPECT_FLOAT_EQ(mesh.y, 46.0f);
    EXPECT_FLOAT_EQ(mesh.scaleX, 2.0f);
    EXPECT_FLOAT_EQ(mesh.scaleY, 3.0f);
    EXPECT_EQ(mesh.layer, 7);
    EXPECT_FLOAT_EQ(mesh.rotation, 0.0f);
    EXPECT_FLOAT_EQ(mesh.tint.r, 0.5f);
    EXPECT_FLOAT_EQ(mesh.tint.g, 0.25f);
    EXPECT_FLOAT_EQ(mesh.tint.b, 1.0f);
    EXPECT_FLOAT_EQ(mesh.tint.a, 0.4f) << "tint alpha times opacity";
    EXPECT_FLOAT_EQ(mesh.parameters[0], 0.25f);
    EXPECT_FLOAT_EQ(mesh.parameters[1], 0.5f);
    EXPECT_FLOAT_EQ(mesh.parameters[2], 0.75f);
    EXPECT_FLOAT_EQ(mesh.parameters[3], 2.0f);
    EXPECT_EQ(mesh.identifier, 0u);
    EXPECT_FALSE(mesh.masked);
    EXPECT_TRUE(mesh.ignoreZoom) << "a running game applies the object's screen flags";
    EXPECT_TRUE(mesh.ignorePan);
    EXPECT_EQ(mesh.blendMode, 4);
    EXPECT_EQ(mesh.filter, 1);

    // Without flag 4 zoom applies again, while flag 2 alone still holds the picture against
    // panning.
    object->SetFlags(2);
    RunFrame();
    EXPECT_FALSE(RecordOf(image).ignoreZoom);
    EXPECT_TRUE(RecordOf(image).ignorePan);
}

// A plain picture holds no slice or mapping values; its record shows the whole image all the same, and
// the pass does not make the values to read them.
TEST_F(RenderImageProcessorTest, PlainPictureIsDrawnWithTheWholeImage)
{
    Handle<GameObject> object = AddObject("plain");
    Handle<RenderImageComponent> image = AddImage(object, 10, 10);
    RunFrame();
    const Mesh mesh = RecordOf(image);
    EXPECT_FLOAT_EQ(mesh.parameters[0], 0.0f);
    EXPECT_FLOAT_EQ(mesh.parameters[1], 0.0f);
    EXPECT_FLOAT_EQ(mesh.parameters[2], 1.0f);
    EXPECT_FLOAT_EQ(mesh.parameters[3], 1.0f);
    EXPECT_FALSE(image->HasTextureValues());
}

TEST_F(RenderImageProcessorTest, MeshShapeFollowsTheBounds)
{
    struct Case
    {
        const char* name;
        Region bounds;
        bool nineSlice;
        // An axis-aligned rectangle needs one cell of two triangles, so 6 vertices. Four corners
        // in another shape get an 8 x 8 grid, 384 vertices. Five corners make a fan of three
        // triangles, 9 vertices, and a nine-slice has nine cells, 54 vertices. A corner that is
        // off by about 1e-6 still counts as aligned.
        size_t vertices;
    };
    const Case cases[] = {
        {"rectangle", Region{{-5, -5}, {-5, 5}, {5, 5}, {5, -5}}, false, 6},
        {"nearly aligned", Region{{-5, -5}, {-5.000001f, 5}, {5, 5}, {5, -5.000001f}}, false, 6},
        {"sheared", Region{{-5, -5}, {-3, 5}, {7, 5}, {5, -5}}, false, 8 * 8 * 6},
        {"rotated", Region{{0, -5}, {-5, 0}, {0, 5}, {5, 0}}, false, 8 * 8 * 6},
        {"pentagon", Region{{-5, -5}, {-5, 5}, {0, 8}, {5, 5}, {5, -5}}, false, 3 * 3},
        {"nine slice", Region{{-5, -5}, {-5, 5}, {5, 5}, {5, -5}}, true, 54},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Handle<GameObject> object = AddObject(c.name);
        Handle<RenderImageComponent> image = AddImage(object, 10, 10);
        image->SetNinePatch(c.nineSlice);
        // This frame fits the bounds to the new picture, so the shape of the case is set after it;
        // from then on edited bounds stay while the display size does.
        RunFrame();
        BeginChanges();
        object->SetBounds(c.bounds);
        RunFrame();
        EXPECT_EQ(MeshVertices(image.GetUniqueID()).size(), c.vertices);
        EXPECT_EQ(RecordOf(image).vertexCount, static_cast<int>(c.vertices));
        object->SetEnabled(false);
    }
}

TEST_F(RenderImageProcessorTest, PolygonTakesTextureCoordinatesFromTheAuthoredSize)
{
    Handle<GameObject> object = AddObject("Polygon");
    Handle<RenderImageComponent> image = AddImage(object, 20, 10);
    RunFrame();
    BeginChanges();
    // The point (0, 5) lies on the top edge, so the outline is still the 20 x 10 rectangle, but
    // five points send it down the polygon path.
    object->SetBounds(Region{{-10, -5}, {-10, 5}, {0, 5}, {10, 5}, {10, -5}});
    RunFrame();
    for (const RenderContext::Vertex& v : MeshVertices(image.GetUniqueID()))
    {
        // The authored size maps onto 0 to 1, with v running downwards: (-10, 5) gives (0, 0), (0,
        // 5) gives (0.5, 0) and (10, -5) gives (1, 1).
        EXPECT_FLOAT_EQ(v.u, (v.x + 10.0f) / 20.0f);
        EXPECT_FLOAT_EQ(v.v, (5.0f - v.y) / 10.0f);
    }
}

TEST_F(RenderImageProcessorTest, NineSliceIsBuiltFromWorldScaledBoundsAndSentUnscaled)
{
    Handle<GameObject> object = AddObject("Panel");
    Handle<RenderImageComponent> image = AddImage(object, 10, 10);
    image->SetNinePatch(true);
    object->SetLocalScale(Vector2(3.0f, 2.0f));
    RunFrame();
    float maxX = 0.0f;
    float maxY = 0.0f;
    for (const RenderContext::Vertex& v : MeshVertices(image.GetUniqueID()))
    {
        maxX = std::max(maxX, v.x);
        maxY = std::max(maxY, v.y);
    }
    // The half size of 5 is multiplied by the world scale: 5 * 3 = 15 across and 5 * 2 = 10 up.
    EXPECT_FLOAT_EQ(maxX, 15.0f);
    EXPECT_FLOAT_EQ(maxY, 10.0f);
    // The scale is already in the vertices, so the record must say 1; sending 3 by 2 as well would
    // scale the panel twice.
    EXPECT_FLOAT_EQ(RecordOf(image).scaleX, 1.0f);
    EXPECT_FLOAT_EQ(RecordOf(image).scaleY, 1.0f);
}

// Each change either rebuilds the picture's vertices (and so uploads them) or travels in the record alone.
TEST_F(RenderImageProcessorTest, OnlyTheFiveTriggersRebuild)
{
    // The cases cover four triggers: display size, bounds, the nine-slice switch, and scale on a
    // nine-slice picture. The fifth, a mesh that is no longer registered, needs the context and is
    // tested after the loop. Scale appears twice because a plain picture carries it in the record,
    // while a nine-slice has it built into its vertices.
    struct Case
    {
        const char* name;
        bool nineSlice;
        std::function<void(GameObject&, RenderImageComponent&)> change;
        bool rebuilds;
    };
    const Case cases[] = {
        {"nothing", false, [](GameObject&, RenderImageComponent&) {}, false},
        {"display size", false, [](GameObject&, RenderImageComponent& c) { c.SetSize(Vector2(30.0f, 30.0f)); }, true},
        {"bounds", false,
         [](GameObject& o, RenderImageComponent&) {
             o.SetBounds(Region{{-1, -1}, {-1, 1}, {1, 1}, {1, -1}});
         },
         true},
        {"nine-slice switch", false, [](GameObject&, RenderImageComponent& c) { c.SetNinePatch(true); }, true},
        {"nine-slice scale", true, [](GameObject& o, RenderImageComponent&) { o.SetLocalScale(Vector2(2.0f, 2.0f)); },
         true},
        {"plain scale", false, [](GameObject& o, RenderImageComponent&) { o.SetLocalScale(Vector2(2.0f, 2.0f)); },
         false},
        {"position and rotation", false,
         [](GameObject& o, RenderImageComponent&)
         {
             o.SetLocalPosition(Vector2(50.0f, 5.0f));
             o.SetLocalRotation(30.0f);
         },
         false},
        {"tint, opacity, blending, filtering", false,
         [](GameObject&, RenderImageComponent& c)
         {
             c.SetTint(Color(1.0f, 0.0f, 0.0f, 1.0f));
             c.SetOpacity(0.3f);
             c.SetBlending(2);
             c.SetFiltering(1);
         },
         false},
        {"texture window", false,
         [](GameObject&, RenderImageComponent& c)
         {
             // The window is passed as record parameters, so the texture coordinates in the
             // vertices need not change.
             c.SetUVOffset(Vector2(0.5f, 0.0f));
             c.SetUVScale(Vector2(0.5f, 1.0f));
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Handle<GameObject> object = AddObject(c.name);
        Handle<RenderImageComponent> image = AddImage(object, 10, 10);
        image->SetNinePatch(c.nineSlice);
        // The first frame builds the picture and may upload it; the second shows that nothing is
        // sent while nothing changes.
        RunFrame();
        RunFrame();
        EXPECT_EQ(UploadedVertices(), 0u) << "a steady scene uploads nothing";
        BeginChanges();
        c.change(*object.Get(), *image.Get());
        RunFrame();
        // An upload and a fresh mesh frame are separate signs of a rebuild. They agree here
        // because the rebuilding cases lead to vertices the array does not hold yet; after the
        // loop they come apart.
        EXPECT_EQ(UploadedVertices() > 0, c.rebuilds);
        EXPECT_EQ(image->GetMeshFrame() == static_cast<int32_t>(mRoot->GetTimeManager()->GetFrameCounter()),
                  c.rebuilds);
        RunFrame();
        EXPECT_EQ(UploadedVertices(), 0u) << "one rebuild per change";
        // Disabled, not removed: the picture draws no more but keeps its vertices, so its run
        // stays available for sharing.
        object->SetEnabled(false);
    }

    // The fifth trigger: a mesh that is no longer registered is built again.
    Handle<GameObject> object = AddObject("Discarded");
    Handle<RenderImageComponent> image = AddImage(object, 10, 10);
    RunFrame();
    // Drops this picture's registration only. Other 10 x 10 pictures still hold the run, which is
    // why the rebuild below finds its vertices in place.
    Context().DiscardMesh(image.GetUniqueID());
    RunFrame();
    EXPECT_EQ(MeshVertices(image.GetUniqueID()).size(), 6u);
    // Built again, into the run the earlier 10 x 10 pictures still share: nothing new to send.
    EXPECT_EQ(image->GetMeshFrame(), static_cast<int32_t>(mRoot->GetTimeManager()->GetFrameCounter()));
    EXPECT_EQ(UploadedVertices(), 0u);
}

// Pictures of one size share one run of vertices, each record placing it; a picture whose size changes
// moves to a run of its own without touching the shared one, and the run goes when its last picture does.
TEST_F(RenderImageProcessorTest, PicturesOfOneSizeShareTheirVertices)
{
    std::vector<Handle<GameObject>> objects;
    std::vector<Handle<RenderImageComponent>> images;
    for (int i = 0; i < 3; ++i)
    {
        objects.push_back(AddObject("same"));
        // The vertices are relative to the object, so pictures at x = 0, 10 and 20 can use the
        // same run and differ in their records alone.
        objects.back()->SetLocalPosition(Vector2(10.0f * static_cast<float>(i), 0.0f));
        images.push_back(AddImage(objects.back(), 16, 8));
    }
    RunFrame();
    const int shared = Context().GetVertexOffsetForMesh(images[0].GetUniqueID());
    const std::vector<Mesh> records = RecordsAt(Drawn(), shared);
    ASSERT_EQ(records.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Context().GetVertexOffsetForMesh(images[static_cast<size_t>(i)].GetUniqueID()), shared);
        // Records come in the order the pictures were made, which lets record i be compared with
        // picture i.
        EXPECT_FLOAT_EQ(records[static_cast<size_t>(i)].x, 10.0f * static_cast<float>(i));
    }
    EXPECT_EQ(Context().GetVertexCount(), 6) << "one run for three pictures";

    BeginChanges();
    // The middle picture leaves the run while the pictures on both sides of it stay, so writing
    // the new size in place would show up in theirs.
    images[1]->SetSize(Vector2(4.0f, 4.0f));
    RunFrame();
    const int own = Context().GetVertexOffsetForMesh(images[1].GetUniqueID());
    EXPECT_NE(own, shared);
    EXPECT_EQ(RecordsAt(Drawn(), shared).size(), 2u);
    const std::vector<RenderContext::Vertex> kept = MeshVertices(images[0].GetUniqueID());
    ASSERT_EQ(kept.size(), 6u);
    // Half of 16 is 8, and half of 4 is 2 for the picture that moved. The absolute value keeps the
    // check independent of which corner comes first.
    EXPECT_FLOAT_EQ(std::fabs(kept[0].x), 8.0f) << "the shared run still holds the 16 x 8 picture";
    EXPECT_FLOAT_EQ(std::fabs(MeshVertices(images[1].GetUniqueID())[0].x), 2.0f);

    // A nine-slice picture never writes into the run it shared.
    images[2]->SetNinePatch(true);
    RunFrame();
    EXPECT_EQ(MeshVertices(images[2].GetUniqueID()).size(), 54u);
    const std::vector<RenderContext::Vertex> after = MeshVertices(images[0].GetUniqueID());
    ASSERT_EQ(after.size(), kept.size());
    // Comparing bytes covers texture coordinates as well as positions, so any write into the
    // shared run would be noticed.
    EXPECT_EQ(std::memcmp(after.data(), kept.data(), kept.size() * sizeof(RenderContext::Vertex)), 0);
}

TEST_F(RenderImageProcessorTest, DisplaySizeChangeReplacesEditedBounds)
{
    Handle<GameObject> object = AddObject("Reshaped");
    Handle<RenderImageComponent> image = AddImage(object, 10, 10);
    RunFrame();
    BeginChanges();
    // Five points, so that the reset below is visible both in the shape and in the vertex count.
    object->SetBounds(Region{{-5, -5}, {-5, 5}, {0, 8}, {5, 5}, {5, -5}});
    RunFrame();
    EXPECT_EQ(object->GetBounds().GetPointCount(), 5u) << "edited bounds stay while the size does";
    BeginChanges();
    image->SetSize(Vector2(8.0f, 4.0f));
    RunFrame();
    // The new size of 8 x 4 replaces the five-point shape with a rectangle of half size 4 by 2;
    // the edit is lost, not scaled.
    EXPECT_TRUE(object->GetBounds().Equals(Region{{-4, -2}, {-4, 2}, {4, 2}, {4, -2}}));
    EXPECT_EQ(MeshVertices(image.GetUniqueID()).size(), 6u);
}

TEST_F(RenderImageProcessorTest, PivotOffsetTurnsWithTheObject)
{
    Handle<GameObject> object = AddObject("Pivoted");
    Handle<RenderImageComponent> image = AddImage(object, 10, 10);
    object->SetOffsetFromPivot(Vector2(1.0f, 0.0f));
    object->SetLocalPosition(Vector2(10.0f, 10.0f));
    RunFrame();
    const Vector2 unturned(RecordOf(image).x, RecordOf(image).y);
    // Unturned, the pivot offset is simply added: 10 + 1 = 11.
    EXPECT_FLOAT_EQ(unturned.x, 11.0f);
    EXPECT_FLOAT_EQ(unturned.y, 10.0f);
    object->SetLocalRotation(90.0f);
    RunFrame();
    // A turn of 90 degrees takes (1, 0) to (0, -1), so the picture moves from (11, 10) to (10, 9).
    // The tolerance allows for the rounding of sine and cosine.
    EXPECT_NEAR(RecordOf(image).x, 10.0f, 1e-5f);
    EXPECT_NEAR(RecordOf(image).y, 9.0f, 1e-5f);
    EXPECT_FLOAT_EQ(RecordOf(image).rotation, 90.0f);
}

TEST_F(RenderImageProcessorTest, MissingImageAndDisabledObjectsDrawNothing)
{
    Handle<GameObject> empty = AddObject("No image");
    Handle<RenderImageComponent> none = empty->AddComponent<RenderImageComponent>();
    Handle<GameObject> cleared = AddObject("Cleared image");
    Handle<RenderImageComponent> gone = AddImage(cleared, 10, 10);
    // Clearing the image before the first frame leaves the picture like one that had none: no mesh
    // is registered, and the offset reads -1.
    gone->SetImage(Handle<ImageAsset>());
    Handle<GameObject> parent = AddObject("Disabled parent");
    Handle<GameObject> child = AddObject("Child");
    child->SetParent(parent, 0);
    Handle<RenderImageComponent> hidden = AddImage(child, 10, 10);
    RunFrame();
    EXPECT_EQ(Context().GetVertexOffsetForMesh(none.GetUniqueID()), -1);
    EXPECT_EQ(empty->GetBounds().GetPointCount(), 0u) << "no bounds update without an image";
    EXPECT_EQ(Context().GetVertexOffsetForMesh(gone.GetUniqueID()), -1);
    // The one record is the child's; its parent is still enabled at this point, so the child gets
    // the block and bounds that must survive the next step.
    ASSERT_EQ(Drawn().size(), 1u);

    // The child itself stays enabled; a disabled parent is enough to hide it.
    parent->SetEnabled(false);
    RunFrame();
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(MeshVertices(hidden.GetUniqueID()).size(), 6u) << "a disabled picture keeps its block";
    EXPECT_EQ(child->GetBounds().GetPointCount(), 4u);
}

TEST_F(RenderImageProcessorTest, SpriteSheetCellIsTheTextureWindowAndTheDisplaySize)
{
    Handle<GameObject> object = AddObject("Sheet");
    Handle<RenderImageComponent> image = AddImage(object, 40, 20);
    image->GetCellSizeX() = ValueReference(10.0);
    image->GetCellSizeY() = ValueReference(10.0);
    // The 40 x 20 image holds four columns and two rows of 10 x 10 cells, counted from 0 along the
    // rows. Cell 5 is column 5 % 4 = 1 and row 5 / 4 = 1, which gives the offset (0.25, 0.5); one
    // cell covers 0.25 by 0.5 of the image.
    image->GetCurrentCell() = ValueReference(5.0);
    RunFrame();
    const Mesh mesh = RecordOf(image);
    EXPECT_FLOAT_EQ(mesh.parameters[2], 0.25f);
    EXPECT_FLOAT_EQ(mesh.parameters[3], 0.5f);
    EXPECT_FLOAT_EQ(mesh.parameters[0], 0.25f);
    EXPECT_FLOAT_EQ(mesh.parameters[1], 0.5f);
    // The display size is that of the cell, 10 x 10, and not of the whole sheet.
    EXPECT_TRUE(object->GetBounds().Equals(Region{{-5, -5}, {-5, 5}, {5, 5}, {5, -5}}));
}

TEST_F(RenderImageProcessorTest, SpriteSheetCellFollowsACellWidthBoundToAVariable)
{
    Handle<GameObject> object = AddObject("Bound sheet");
    Handle<RenderImageComponent> image = AddImage(object, 40, 20);
    const uint64_t width = mScene->GetSceneVariables()->Create("Cell width", 10.0);
    image->GetCellSizeX().LinkToVariable(width, Handle<GameObjectReference>());
    image->GetCellSizeY() = ValueReference(10.0);
    image->GetCurrentCell() = ValueReference(1.0);
    RunFrame();
    EXPECT_FLOAT_EQ(RecordOf(image).parameters[0], 0.25f);
    // Only the variable changes; the component is not touched, so the pass has to read the bound
    // width afresh. At width 20 the sheet has two columns, so cell 1 starts at 0.5 instead of 0.25
    // and is 0.5 wide.
    mScene->GetSceneVariables()->UpdateValue(width, 20.0);
    RunFrame();
    EXPECT_FLOAT_EQ(RecordOf(image).parameters[0], 0.5f);
    EXPECT_FLOAT_EQ(RecordOf(image).parameters[2], 0.5f);
}

// A run the context dropped is noticed although the picture's offset is now another mesh's: the picture
// gets a new run rather than drawing the other mesh's vertices.
TEST_F(RenderImageProcessorTest, DiscardedRunIsRebuiltEvenWhereAnotherMeshTookItsPlace)
{
    Handle<GameObject> object = AddObject("Picture");
    Handle<RenderImageComponent> image = AddImage(object, 10, 10);
    RunFrame();
    const int first = Context().GetVertexOffsetForMesh(image.GetUniqueID());
    ASSERT_EQ(RecordOf(image).vertexOffset, first);

    Context().DiscardMesh(image.GetUniqueID());
    int other = -1;
    int count = 0;
    // An axis-aligned square takes as many vertices as the picture's rectangle, so it fits the
    // place that was just freed.
    MeshUtils::CreateQuadFromRegion(mRoot->GetRenderContext(), Region{{0, 0}, {0, 3}, {3, 3}, {3, 0}}, 1, other, count);
    Context().RegisterMesh(0x5EED, other, count);
    // The rest of the test depends on this: the picture's old offset now leads to valid vertices
    // of another mesh, so an offset check alone would not reveal the loss.
    ASSERT_EQ(other, first) << "the other mesh takes the freed place";
    RunFrame();
    const int rebuilt = Context().GetVertexOffsetForMesh(image.GetUniqueID());
    EXPECT_NE(rebuilt, other);
    EXPECT_EQ(RecordOf(image).vertexOffset, rebuilt);
    // The other mesh is registered but has no picture to queue it, so a record at its offset could
    // only come from the picture using its old place.
    EXPECT_TRUE(RecordsAt(Drawn(), other).empty());
}

// Pictures under shared parents, queued in an order that leaves and comes back to each parent, placed
// exactly where each object's own world transform and pivot put it; a disabled ancestor hides its whole
// subtree. Parents move between frames, one of them through a variable its position is bound to.
TEST_F(RenderImageProcessorTest, PicturesUnderSharedParentsAreEachPlacedByTheirOwnWorldTransform)
{
    Handle<GameObject> turned = AddObject("Turned parent");
    turned->SetLocalPosition(Vector2(40.0f, -12.0f));
    // Rotation together with unequal scale makes the order of the transform steps matter, so a
    // wrong order gives a wrong place for the children.
    turned->SetLocalRotation(33.0f);
    turned->SetLocalScale(Vector2(1.5f, 0.75f));
    Handle<GameObject> nested = AddObject("Nested parent");
    nested->SetParent(turned, -1);
    nested->SetLocalPosition(Vector2(7.0f, 3.0f));
    nested->SetLocalRotation(-61.0f);
    Handle<GameObject> hidden = AddObject("Disabled parent");
    hidden->SetEnabled(false);
    Handle<GameObject> bound = AddObject("Bound parent");
    const uint64_t boundX = mScene->GetSceneVariables()->Create("Parent x", 5.0);
    bound->GetPositionXReference().LinkToVariable(boundX, Handle<GameObjectReference>());

    struct Picture
    {
        const char* name;
        Handle<GameObject> parent;
        Vector2 position;
        float rotation;
        bool inheritRotation;
        // Holds for the first two checks only; the last step switches parents on and off and
        // counts the records itself.
        bool visible;
    };
    const Picture pictures[] = {
        {"a", turned, {3.0f, 1.0f}, 10.0f, true, true},
        {"b", nested, {-2.0f, 5.0f}, 0.0f, true, true},
        {"c", turned, {-4.0f, 2.5f}, 0.0f, false, true},
        {"d", hidden, {1.0f, 1.0f}, 0.0f, true, false},
        {"e", Handle<GameObject>(), {9.0f, 9.0f}, 45.0f, true, true},
        {"f", turned, {0.5f, -6.0f}, 0.0f, true, true},
        {"g", bound, {2.0f, 0.0f}, 0.0f, true, true},
        {"h", nested, {1.0f, 1.0f}, 90.0f, true, true},
    };
    std::vector<Handle<GameObject>> objects;
    std::vector<Handle<RenderImageComponent>> images;
    for (const Picture& picture : pictures)
    {
        Handle<GameObject> object = AddObject(picture.name);
        if (picture.parent.Valid())
        {
            object->SetParent(picture.parent, -1);
        }
        // Picture c does not inherit rotation, so siblings under one parent differ in more than
        // their local values, and a rotation worked out for one of them cannot be reused for the
        // others.
        object->SetInheritRotation(picture.inheritRotation);
        object->SetLocalPosition(picture.position);
        object->SetLocalRotation(picture.rotation);
        object->SetOffsetFromPivot(Vector2(1.0f, -2.0f));
        objects.push_back(object);
        // Sizes apart, so that each picture has a run (and a record offset) of its own.
        images.push_back(AddImage(object, 8 + static_cast<int>(images.size()), 8));
    }

    // Takes the expected place from the object itself, so the same check works before and after
    // the parents move. The ASSERT inside leaves only this lambda; the test goes on with its next
    // step.
    const auto expectPlaced = [&](const char* when)
    {
        size_t visible = 0;
        for (size_t i = 0; i < objects.size(); ++i)
        {
            SCOPED_TRACE(std::string(when) + ", picture " + pictures[i].name);
            const int offset = Context().GetVertexOffsetForMesh(images[i].GetUniqueID());
            const std::vector<Mesh> found = RecordsAt(Drawn(), offset);
            if (!pictures[i].visible)
            {
                EXPECT_TRUE(found.empty());
                continue;
            }
            ++visible;
            ASSERT_EQ(found.size(), 1u);
            Vector2 position;
            float rotation = 0.0f;
            Vector2 scale;
            objects[i]->GetWorldTransform(position, rotation, scale);
            // The offset is scaled before it is turned; with unequal scale the other order would
            // give a different point.
            const Vector2 pivot = GameObject::Rotate(objects[i]->GetOffsetFromPivot() * scale, rotation);
            // Compared exactly, without a tolerance: the pass must reach the same floating-point
            // result as this sum, so a formula that is equal on paper but rounds differently
            // fails.
            EXPECT_EQ(found.front().x, position.x + pivot.x);
            EXPECT_EQ(found.front().y, position.y + pivot.y);
            EXPECT_EQ(found.front().rotation, rotation);
            EXPECT_EQ(found.front().scaleX, scale.x);
            EXPECT_EQ(found.front().scaleY, scale.y);
        }
        // No record may be left over: seven of the eight pictures are visible, since d is under
        // the disabled parent.
        EXPECT_EQ(Drawn().size(), visible);
    };
    RunFrame();
    expectPlaced("first frame");

    BeginChanges();
    turned->SetLocalRotation(-150.0f);
    // Nested is not the top of its branch: its children see their parent's new scale, mirrored in
    // y, and the new rotation of the parent above it.
    nested->SetLocalScale(Vector2(2.0f, -1.0f));
    mScene->GetSceneVariables()->UpdateValue(boundX, -30.0);
    RunFrame();
    expectPlaced("after the parents moved");
    // Picture g is at x = 2 under a parent that is neither turned nor scaled, so its world x is
    // -30 + 2 = -28.
    EXPECT_FLOAT_EQ(objects[6]->GetPosition().x, -28.0f);

    BeginChanges();
    // Switching this parent off hides a, c and f directly, and b and h through the nested parent.
    // Enabling the other parent brings back d, so d, e and g remain.
    turned->SetEnabled(false);
    hidden->SetEnabled(true);
    for (const size_t i : {0, 1, 2, 5, 7})
    {
        SCOPED_TRACE(pictures[i].name);
        // Asked before the next frame runs: an object's enabled state follows its ancestors at
        // once and does not wait for the pass.
        EXPECT_FALSE(objects[i]->GetEnabled());
    }
    RunFrame();
    EXPECT_EQ(Drawn().size(), 3u) << "d, e and g";
}

#ifdef TVR_EDITOR_BUILD
// Inherits RecordOf and the drawing fixture, but not the tests of the base class; those run only
// under the root the base sets up.
class RenderImageEditorTest : public RenderImageProcessorTest
{
protected:
    void SetUp() override
    {
        RenderImageProcessorTest::SetUp();
        // Switched before a test adds objects, so that they belong to the editor root's scene.
        Use(GetEditorRoot(true));
    }
};

TEST_F(RenderImageEditorTest, SelectedPictureIsHalfAlphaOnlyWhileDraggedAndScreenFlagsAreIgnored)
{
    Handle<GameObject> object = AddObject("Selected");
    Handle<RenderImageComponent> image = AddImage(object, 10, 10);
    Handle<GameObject> other = AddObject("Other");
    Handle<RenderImageComponent> otherImage =
        AddImage(other, 12, 10); // another size: pictures of one size share their vertices
    object->SetFlags(2 | 4);
    Handle<SelectionManager> selection = mRoot->GetSelectionManager();
    ASSERT_TRUE(selection.Valid());
    selection->SetSelection(object);
    // Selecting alone must not fade the picture, so the alpha is read once before the drag starts.
    RunFrame();
    EXPECT_FLOAT_EQ(RecordOf(image).tint.a, 1.0f) << "selected but not dragged";
    EXPECT_FALSE(RecordOf(image).ignoreZoom);
    EXPECT_FALSE(RecordOf(image).ignorePan);

    selection->DragSelection(Vector2(50.0f, 0.0f), Vector2());
    selection->DragSelection(Vector2(50.0f, 0.0f), Vector2());
    // Without a drag under way the alpha check below would fail for the wrong reason, so the test
    // stops here in that case.
    ASSERT_TRUE(selection->IsDragging());
    RunFrame();
    EXPECT_FLOAT_EQ(RecordOf(image).tint.a, 0.5f);
    EXPECT_FLOAT_EQ(RecordOf(otherImage).tint.a, 1.0f) << "only the selection fades";
    selection->StopDraggingSelection();
    // The fade is worked out per frame and not stored in the picture, so the first frame after the
    // drag has full alpha again.
    RunFrame();
    EXPECT_FLOAT_EQ(RecordOf(image).tint.a, 1.0f);
}

TEST_F(RenderImageEditorTest, FourCornerBoundsSwitchTheBoundsToolToCornerMode)
{
    Handle<GameObject> object = AddObject("Cornered");
    AddImage(object, 10, 10);
    Handle<RenderBoundsComponent> bounds = object->AddComponent<RenderBoundsComponent>();
    // The picture's bounds have four corners after the frame, so the pass changes the mode from 2
    // to 4.
    bounds->SetBoundsMode(2);
    RunFrame();
    EXPECT_EQ(bounds->GetBoundsMode(), 4);

    // The frame above left the mode at 4; it has to be put back to 2, or the check below could not
    // tell a kept mode from a switched one.
    bounds->SetBoundsMode(2);
    BeginChanges();
    object->SetBounds(Region{{-5, -5}, {-5, 5}, {0, 8}, {5, 5}, {5, -5}});
    RunFrame();
    EXPECT_EQ(bounds->GetBoundsMode(), 2) << "only four corners switch the mode";
}
#endif
} // namespace
} // namespace Tvr
