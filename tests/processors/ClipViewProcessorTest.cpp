/*
 * Checks what a frame makes of a clip view: one capture record and one draw record in the draw
 * list, plus a block of vertices in the render context. The tests add a view through the fixture,
 * run frames, then pick its two records out by command and by the component's unique ID, which
 * also keys its vertices. Position, scale, rotation and layer travel in the records, while bounds
 * and feather shape the vertices, so the tests look at the two separately. A view that is disabled
 * or has too few points must leave neither records nor vertices.
 */
#include "engine/components/ClipViewComponent.h"
#include "engine/core/Region.h"
#include "engine/scene/GameObjectReference.h"
#include "tests/processors/DrawingFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Tvr
{
namespace
{
using Test::RecordsAt;

class ClipViewProcessorTest : public Test::DrawingFixture
{
protected:
    // Each call overwrites mView, so with several views it means the object added last. Earlier
    // views stay reachable only through the component handles returned here.
    Handle<ClipViewComponent> AddView(const char* name, const Region& bounds)
    {
        mView = AddObject(name);
        mView->SetBounds(bounds);
        return mView->AddComponent<ClipViewComponent>();
    }

    // These records carry their command in vertexOffset, so the command and the identifier
    // together single out one record. The result points into the given vector: look it up again
    // after another frame, and compare two results for draw order only when both come from the
    // same vector.
    static const Mesh* Find(const std::vector<Mesh>& meshes, RenderCommands command, uint64_t identifier)
    {
        for (const Mesh& mesh : meshes)
        {
            if (mesh.vertexOffset == static_cast<int32_t>(command) && mesh.identifier == identifier)
            {
                return &mesh;
            }
        }
        return nullptr;
    }

    Handle<GameObject> mView;
};

// 20 by 20 units around the origin, so a local coordinate c maps to the texture coordinate (c +
// 10) / 20: -10 gives 0 and 10 gives 1.
const Region kSquare{{-10, -10}, {-10, 10}, {10, 10}, {10, -10}};

TEST_F(ClipViewProcessorTest, ViewWithoutFocalCapturesAroundItselfAndDrawsItsRegion)
{
    Handle<ClipViewComponent> view = AddView("View", kSquare);
    mView->SetLocalPosition(Vector2(100.0f, 50.0f));
    mView->SetLocalScale(Vector2(2.0f, 1.5f));
    mView->SetLayer(4);
    mView->SetFlags(2 | 4);
    RunFrame();
    const uint64_t id = view.GetUniqueID();
    const Mesh* capture = Find(Drawn(), RenderCommands::ClipCapture, id);
    const Mesh* draw = Find(Drawn(), RenderCommands::ClipDraw, id);
    ASSERT_NE(capture, nullptr);
    ASSERT_NE(draw, nullptr);
    // Both pointers lie in the same draw list, so the smaller one is drawn earlier. Here both
    // records share layer 4.
    EXPECT_LT(capture, draw) << "capture first";

    EXPECT_EQ(capture->vertexCount, 1);
    EXPECT_EQ(capture->textureId, 0);
    EXPECT_FLOAT_EQ(capture->x, 100.0f);
    EXPECT_FLOAT_EQ(capture->y, 50.0f);
    // The capture gets the world size of the region, 20 * 2 = 40 by 20 * 1.5 = 30. The draw record
    // keeps the plain scale of 2 and 1.5, because its vertices already hold the local size.
    EXPECT_FLOAT_EQ(capture->scaleX, 40.0f) << "the region's size in the world";
    EXPECT_FLOAT_EQ(capture->scaleY, 30.0f);
    EXPECT_EQ(capture->layer, 4);
    EXPECT_EQ(capture->tint.a, 0.0f);
    EXPECT_EQ(capture->parameters[2], 0.0f);
    EXPECT_EQ(capture->blendMode, 0);
    EXPECT_FALSE(capture->ignoreZoom);

    const std::vector<RenderContext::Vertex> vertices = MeshVertices(id);
    ASSERT_EQ(vertices.size(), 6u);
    for (const RenderContext::Vertex& v : vertices)
    {
        EXPECT_FLOAT_EQ(v.u, (v.x + 10.0f) / 20.0f);
        EXPECT_FLOAT_EQ(v.v, (v.y + 10.0f) / 20.0f);
    }
    EXPECT_EQ(draw->vertexCount, 6);
    // The command occupies vertexOffset, so the start of the vertex run needs another field.
    EXPECT_EQ(draw->textureId, Context().GetVertexOffsetForMesh(id)) << "the run travels in textureId";
    EXPECT_FLOAT_EQ(draw->x, 100.0f);
    EXPECT_FLOAT_EQ(draw->scaleX, 2.0f);
    EXPECT_FLOAT_EQ(draw->scaleY, 1.5f);
    EXPECT_EQ(draw->layer, 4);
    EXPECT_EQ(draw->tint.a, 1.0f);
    EXPECT_EQ(draw->parameters[2], 0.0f);
    EXPECT_EQ(draw->blendMode, 1);
    EXPECT_TRUE(draw->ignoreZoom) << "a running game copies the screen flags";
    EXPECT_TRUE(draw->ignorePan);
}

TEST_F(ClipViewProcessorTest, CaptureFollowsAnEnabledFocalObjectOnItsLayer)
{
    Handle<GameObject> focal = AddObject("Focal");
    focal->SetLocalPosition(Vector2(500.0f, -20.0f));
    focal->SetLayer(9);
    Handle<ClipViewComponent> view = AddView("View", kSquare);
    mView->SetLayer(2);
    view->GetFocalPoint()->SetValue(focal->GetPersistentIdentifier());
    RunFrame();
    const uint64_t id = view.GetUniqueID();
    const Mesh* capture = Find(Drawn(), RenderCommands::ClipCapture, id);
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->x, 500.0f);
    EXPECT_EQ(capture->y, -20.0f);
    EXPECT_EQ(capture->layer, 9);
    EXPECT_EQ(Find(Drawn(), RenderCommands::ClipDraw, id)->layer, 2);
    EXPECT_GT(Find(Drawn(), RenderCommands::ClipCapture, id), Find(Drawn(), RenderCommands::ClipDraw, id))
        << "the higher capture layer sorts after the draw";

    // A disabled focal object counts as none: the capture falls back to the view's own position
    // (0, 0) and its layer 2.
    focal->SetEnabled(false);
    RunFrame();
    // The frame has made new records, so the earlier pointer must not be used again.
    capture = Find(Drawn(), RenderCommands::ClipCapture, id);
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->x, 0.0f);
    EXPECT_EQ(capture->layer, 2);

    view->GetFocalPoint()->SetValue(0x123456789);
    RunFrame();
    ASSERT_NE(Find(Drawn(), RenderCommands::ClipCapture, id), nullptr) << "an unresolved focal object";
}

TEST_F(ClipViewProcessorTest, FeatherAddsATransparentBandAndRebuildsWithoutLeakingVertices)
{
    Handle<ClipViewComponent> view = AddView("View", kSquare);
    const uint64_t id = view.GetUniqueID();
    RunFrame();
    ASSERT_EQ(MeshVertices(id).size(), 6u);

    view->SetFeather(2.0f);
    RunFrame();
    std::vector<RenderContext::Vertex> vertices = MeshVertices(id);
    // The core is two triangles, and each of the four edges adds a quad of two more: 6 + 4 * 6 =
    // 30 vertices.
    ASSERT_EQ(vertices.size(), 6u + 4u * 6u) << "an inset core and one band piece per edge";
    float coreMax = 0.0f;
    // The core comes first in the run. A feather of 2 pulls its edge in from 10 to 8.
    for (size_t i = 0; i < 6; ++i)
    {
        coreMax = std::max(coreMax, vertices[i].x);
    }
    EXPECT_FLOAT_EQ(coreMax, 8.0f);
    const auto clear = std::count_if(vertices.begin(), vertices.end(), [](const auto& v) { return v.a == 0.0f; });
    // The two triangles of a band quad share a diagonal, so three of their six vertices lie on the
    // outer edge: two from one triangle and one from the other.
    EXPECT_EQ(clear, 4 * 3) << "the band fades out at the region's edge";
    EXPECT_EQ(Find(Drawn(), RenderCommands::ClipDraw, id)->vertexCount, 30);

    const int arraySize = Context().GetVertexCount();
    // If each rebuild took fresh space, these five would add 30 + 30 + 30 + 6 + 30 = 126 vertices.
    // The limit below leaves room for only one feathered and one plain mesh, 30 + 6.
    for (float feather : {3.0f, 1.0f, 2.5f, 0.0f, 2.0f})
    {
        view->SetFeather(feather);
        RunFrame();
    }
    EXPECT_LE(Context().GetVertexCount(), arraySize + 36) << "rebuilds give their blocks back";
    view->SetFeather(0.0f);
    RunFrame();
    EXPECT_EQ(MeshVertices(id).size(), 6u);
}

TEST_F(ClipViewProcessorTest, MovingKeepsTheMeshAndEditingBoundsRebuilds)
{
    Handle<ClipViewComponent> view = AddView("View", kSquare);
    RunFrame();
    // The first frame builds the mesh. Nothing changes before the second, so no vertices may be
    // uploaded again.
    RunFrame();
    EXPECT_EQ(UploadedVertices(), 0u);
    BeginChanges();
    mView->SetLocalPosition(Vector2(30.0f, 0.0f));
    mView->SetLocalRotation(45.0f);
    RunFrame();
    // The vertices are in local space, so moving and turning the object only changes its record.
    EXPECT_EQ(UploadedVertices(), 0u);
    EXPECT_EQ(Find(Drawn(), RenderCommands::ClipDraw, view.GetUniqueID())->rotation, 45.0f);
    BeginChanges();
    // Three points make a single triangle, hence three vertices after the rebuild.
    mView->SetBounds(Region{{-10, -10}, {0, 10}, {10, -10}});
    RunFrame();
    EXPECT_GT(UploadedVertices(), 0u);
    EXPECT_EQ(MeshVertices(view.GetUniqueID()).size(), 3u);
}

TEST_F(ClipViewProcessorTest, DisabledViewsAndRegionsUnderThreePointsAreSkipped)
{
    Handle<ClipViewComponent> line = AddView("Line", Region{{0, 0}, {10, 0}});
    Handle<ClipViewComponent> none = AddView("None", Region());
    Handle<ClipViewComponent> disabled = AddView("Disabled", kSquare);
    // mView is now the object of the third view, so only that one is disabled. The other two are
    // enabled and are skipped for their regions alone.
    mView->SetEnabled(false);
    RunFrame();
    EXPECT_TRUE(Drawn().empty());
    // An offset of -1 means that no vertices are stored under the ID, so a skipped view takes no
    // space in the vertex array either.
    EXPECT_EQ(Context().GetVertexOffsetForMesh(line.GetUniqueID()), -1);
    EXPECT_EQ(Context().GetVertexOffsetForMesh(none.GetUniqueID()), -1);
    EXPECT_EQ(Context().GetVertexOffsetForMesh(disabled.GetUniqueID()), -1);
}

#ifdef TVR_EDITOR_BUILD
TEST_F(ClipViewProcessorTest, EditorIgnoresTheScreenFlags)
{
    // The root is chosen before the view is added, so that the view is built under the editor
    // root. The flags are the ones that set ignoreZoom and ignorePan in a running game.
    Use(GetEditorRoot(true));
    Handle<ClipViewComponent> view = AddView("View", kSquare);
    mView->SetFlags(2 | 4);
    RunFrame();
    const Mesh* draw = Find(Drawn(), RenderCommands::ClipDraw, view.GetUniqueID());
    ASSERT_NE(draw, nullptr);
    EXPECT_FALSE(draw->ignoreZoom);
    EXPECT_FALSE(draw->ignorePan);
}
#endif
} // namespace
} // namespace Tvr
