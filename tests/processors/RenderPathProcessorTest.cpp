/*
 * Draws paths through whole frames and checks both what is drawn and how much geometry is sent for
 * it. Each test adds objects holding a PathComponent, calls RunFrame, and then reads the records
 * of that frame, the vertices stored for a path or the number of vertices uploaded. A path's
 * unique identifier leads to its vertex offset in the render context, and that offset leads to its
 * records. A change to a path or to the camera shows its effect only after another RunFrame. The
 * editor cases use the same set-up on an editor root, where paths that a game leaves out are
 * drawn.
 */
#include "engine/processors/RenderPathProcessor.h"
#include "engine/components/PathComponent.h"
#include "engine/components/SplinePoint.h"
#include "engine/game/CameraManager.h"
#include "tests/processors/DrawingFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Tvr
{
namespace
{
using Test::RecordsAt;

class RenderPathProcessorTest : public Test::DrawingFixture
{
protected:
    // Each call makes a new object and points mPathObject at it, so a test that adds several paths
    // reaches only the latest object through that field.
    Handle<PathComponent> AddPath(const std::vector<Vector2>& points, bool draw)
    {
        Handle<GameObject> object = AddObject("Path");
        Handle<PathComponent> path = object->AddComponent<PathComponent>();
        path->SetPoints(object, points);
        path->SetDraw(draw);
        mPathObject = object;
        return path;
    }

    // The path's record in the last frame; fails the test when there is not exactly one.
    Mesh RecordOf(const Handle<PathComponent>& path)
    {
        // Records are matched by where their vertices start, so the path must have been built by
        // an earlier frame; an unbuilt one has offset -1.
        const int offset = Context().GetVertexOffsetForMesh(path.GetUniqueID());
        const std::vector<Mesh> found = RecordsAt(Drawn(), offset);
        // A fatal assertion cannot be used in a function that returns a value, so this one only
        // notes the failure and the default Mesh below stands in for an empty result.
        EXPECT_EQ(found.size(), 1u) << "records at " << offset;
        return found.empty() ? Mesh() : found.front();
    }

    int WhiteTexture() { return Context().GetTextureHandle(Context().GetWhiteTexture()); }

    Handle<GameObject> mPathObject;
};

TEST_F(RenderPathProcessorTest, DrawnPathIsOneBandPerSampledSegmentInWorldSpace)
{
    // The path runs along x, so y shows nothing but the band's width: a thickness of 2 puts the
    // edges at y = 2 and y = -2, a band 4 wide.
    Handle<PathComponent> path = AddPath({Vector2(0.0f, 0.0f), Vector2(100.0f, 0.0f)}, true);
    path->GetThickness() = ValueReference(2.0);
    path->SetColor(Color(1.0f, 0.0f, 0.0f, 0.5f));
    mPathObject->SetLayer(12);
    RunFrame();

    // 101 samples (t = 0, 0.01, ... while t < 1 in single precision) give 100 segments of six vertices.
    const std::vector<RenderContext::Vertex> vertices = MeshVertices(path.GetUniqueID());
    // In exact arithmetic t would reach 1 after 100 samples, giving 99 segments and 594 vertices.
    // Rounding leaves the hundredth step slightly under 1, so one more sample passes the test.
    ASSERT_EQ(vertices.size(), 600u);
    float lastX = 0.0f;
    for (const RenderContext::Vertex& v : vertices)
    {
        EXPECT_NEAR(std::fabs(v.y), 2.0f, 1e-4f) << "the band reaches the thickness to each side";
        lastX = std::max(lastX, v.x);
    }
    EXPECT_LT(lastX, 100.0f) << "the last sample falls just short of the end";
    EXPECT_GT(lastX, 99.9f);

    const Mesh mesh = RecordOf(path);
    EXPECT_EQ(mesh.vertexCount, 600);
    EXPECT_EQ(mesh.textureId, WhiteTexture());
    EXPECT_EQ(mesh.x, 0.0f);
    EXPECT_EQ(mesh.y, 0.0f);
    EXPECT_EQ(mesh.scaleX, 1.0f);
    EXPECT_EQ(mesh.scaleY, 1.0f);
    EXPECT_EQ(mesh.layer, 12);
    EXPECT_EQ(mesh.rotation, 0.0f);
    EXPECT_EQ(mesh.tint.r, 1.0f);
    EXPECT_EQ(mesh.tint.a, 0.5f);
    EXPECT_EQ(mesh.parameters[2], 1.0f);
    EXPECT_EQ(mesh.blendMode, 0);
    EXPECT_FALSE(mesh.ignoreZoom);
    EXPECT_FALSE(mesh.ignorePan);
}

TEST_F(RenderPathProcessorTest, RebuildsOnlyOnZoomScaleOrCurveChanges)
{
    Handle<PathComponent> path = AddPath({Vector2(0.0f, 0.0f), Vector2(50.0f, 20.0f), Vector2(100.0f, 0.0f)}, true);
    // The second frame builds once more: the point-movement test, skipped while the first frame's zoom
    // change asked for a build, fills its cache then.
    RunFrame();
    RunFrame();
    RunFrame();
    EXPECT_EQ(UploadedVertices(), 0u) << "a steady path uploads nothing";

    BeginChanges();
    path->SetColor(Color(0.0f, 1.0f, 0.0f, 1.0f));
    RunFrame();
    EXPECT_EQ(UploadedVertices(), 0u) << "the colour travels in the record";
    EXPECT_EQ(RecordOf(path).tint.g, 1.0f);

    BeginChanges();
    // The point is moved through its own handle and the path is not told, so the rebuild has to
    // come from the processor noticing the movement.
    path->GetPoint(1)->SetPosition(Vector2(50.0f, 40.0f));
    RunFrame();
    EXPECT_GT(UploadedVertices(), 0u) << "a moved control point rebuilds in the same frame";

    BeginChanges();
    // This does not set the spline-changed flag, so the stored band keeps its old width until
    // SetSplineChanged asks for a build.
    path->GetThickness() = ValueReference(5.0);
    RunFrame();
    EXPECT_EQ(UploadedVertices(), 0u) << "a linked thickness waits for a trigger";
    path->SetSplineChanged(true);
    RunFrame();
    EXPECT_GT(UploadedVertices(), 0u);
    EXPECT_FALSE(path->GetSplineChanged()) << "cleared after the draw";

    BeginChanges();
    mPathObject->SetLocalScale(Vector2(2.0f, 2.0f));
    RunFrame();
    EXPECT_GT(UploadedVertices(), 0u);

    mRoot->GetCameraManager()->SetZoom(2.0f);
    RunFrame();
    EXPECT_GT(UploadedVertices(), 0u) << "a zoom change rebuilds every shown path";
    // The count does not add up over frames: with the zoom unchanged since the last build it falls
    // back to 0.
    RunFrame();
    EXPECT_EQ(UploadedVertices(), 0u);
}

TEST_F(RenderPathProcessorTest, HiddenDisabledAndDegeneratePathsDrawNothing)
{
    Handle<PathComponent> hidden = AddPath({Vector2(0.0f, 0.0f), Vector2(10.0f, 0.0f)}, false);
    Handle<PathComponent> disabled = AddPath({Vector2(0.0f, 0.0f), Vector2(10.0f, 0.0f)}, true);
    // Disables the second path's object, the latest one added; the line must stay ahead of the
    // next AddPath, which changes mPathObject.
    mPathObject->SetEnabled(false);
    Handle<PathComponent> single = AddPath({Vector2(5.0f, 5.0f)}, true);
    Handle<PathComponent> empty = AddPath({}, true);
    RunFrame();
    EXPECT_TRUE(Drawn().empty());
    // An offset of -1 marks a path that has no block at all, while the two degenerate paths below
    // are checked by their vertex count.
    EXPECT_EQ(Context().GetVertexOffsetForMesh(hidden.GetUniqueID()), -1) << "a game never builds a hidden path";
    EXPECT_EQ(Context().GetVertexCountForMesh(single.GetUniqueID()), 0) << "fewer than two points: no quads";
    EXPECT_EQ(Context().GetVertexCountForMesh(empty.GetUniqueID()), 0);
    RunFrame();
    EXPECT_EQ(UploadedVertices(), 0u);
}

TEST_F(RenderPathProcessorTest, MarkerOutlinesAreEditorOnly)
{
    Handle<GameObject> marker = AddObject("Marker");
    marker->SetBounds(Region{{-4, -4}, {-4, 4}, {4, 4}, {4, -4}});
    Handle<PathComponent> outline = marker->AddComponent<PathComponent>();
    outline->SetEditorOutline(true);
    RunFrame();
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(Context().GetVertexOffsetForMesh(outline.GetUniqueID()), -1);
}

#ifdef TVR_EDITOR_BUILD
class RenderPathEditorTest : public RenderPathProcessorTest
{
protected:
    void SetUp() override
    {
        RenderPathProcessorTest::SetUp();
        Use(GetEditorRoot(true));
    }
};

TEST_F(RenderPathEditorTest, UndrawnPathIsAThinBlackLineOfOneZoomUnit)
{
    // The line reaches 1 / zoom to each side: 1 / 4 = 0.25 at the first zoom and 1 / 0.5 = 2 at
    // the second, which keeps its width on screen constant. The red set on the path gives way to
    // opaque black.
    Handle<PathComponent> path = AddPath({Vector2(0.0f, 0.0f), Vector2(100.0f, 0.0f)}, false);
    path->SetColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
    mRoot->GetCameraManager()->SetZoom(4.0f);
    RunFrame();
    const Mesh mesh = RecordOf(path);
    EXPECT_EQ(mesh.tint.r, 0.0f);
    EXPECT_EQ(mesh.tint.a, 1.0f);
    EXPECT_NEAR(std::fabs(MeshVertices(path.GetUniqueID()).front().y), 0.25f, 1e-5f);

    mRoot->GetCameraManager()->SetZoom(0.5f);
    RunFrame();
    EXPECT_NEAR(std::fabs(MeshVertices(path.GetUniqueID()).front().y), 2.0f, 1e-5f);
}

TEST_F(RenderPathEditorTest, MarkerOutlineIsFourShiftedBlackRecordsAboveEverything)
{
    Handle<GameObject> marker = AddObject("Marker");
    marker->SetBounds(Region{{-4, -4}, {-4, 4}, {4, 4}, {4, -4}});
    marker->SetLocalPosition(Vector2(20.0f, 30.0f));
    marker->SetLocalRotation(15.0f);
    Handle<PathComponent> outline = marker->AddComponent<PathComponent>();
    outline->SetEditorOutline(true);
    mRoot->GetCameraManager()->SetZoom(2.0f);
    RunFrame();
    // All four records point at one shared block, four edges of six vertices, so a single offset
    // finds them all.
    const int offset = Context().GetVertexOffsetForMesh(outline.GetUniqueID());
    ASSERT_GE(offset, 0);
    EXPECT_EQ(Context().GetVertexCountForMesh(outline.GetUniqueID()), 4 * 6);
    const std::vector<Mesh> records = RecordsAt(Drawn(), offset);
    ASSERT_EQ(records.size(), 4u);
    // At zoom 2 one zoom unit is 0.5. The shifts follow the world axes and are not turned with the
    // marker's 15 degrees.
    const float shifts[4][2] = {{-0.5f, 0.0f}, {0.0f, -0.5f}, {0.5f, 0.0f}, {0.0f, 0.5f}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(records[i].x, 20.0f + shifts[i][0]);
        EXPECT_FLOAT_EQ(records[i].y, 30.0f + shifts[i][1]);
        EXPECT_EQ(records[i].layer, 2100000000);
        EXPECT_EQ(records[i].rotation, 15.0f);
        EXPECT_EQ(records[i].tint.r, 0.0f);
        EXPECT_EQ(records[i].tint.a, 1.0f);
        EXPECT_EQ(records[i].scaleX, 1.0f);
        EXPECT_EQ(records[i].blendMode, 0);
    }

    // A zoom change rebuilds even a disabled marker, which is still not drawn.
    marker->SetEnabled(false);
    // This frame passes at the old zoom with the marker already disabled, so the upload that
    // follows can only come from the zoom change.
    RunFrame();
    EXPECT_EQ(UploadedVertices(), 0u);
    mRoot->GetCameraManager()->SetZoom(1.0f);
    RunFrame();
    EXPECT_GT(UploadedVertices(), 0u);
    EXPECT_TRUE(Drawn().empty());
}
#endif
} // namespace
} // namespace Tvr
