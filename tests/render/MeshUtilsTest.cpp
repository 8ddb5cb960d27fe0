/*
 * Builds meshes into a fresh RenderContext and checks the vertices that end up in its shared
 * array. Many of the builders take an offset and a count by reference, write a block of triangles
 * and hand back where it lies; an offset of -1 means there is no block yet. The tests read the
 * block back at that offset and compare it with worked-out values or with another builder's
 * result. Passing the same pair to a later call shows when a block is rewritten in place and when
 * a new one is taken. The last test gives the builders points that are not finite or that
 * overflow.
 */
#include "engine/render/MeshUtils.h"
#include "engine/core/ObjectTracker.h"
#include "engine/render/MeshBuildInternal.h"
#include "engine/render/RenderContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Tvr
{
namespace
{
// Leaves out the colour, which the few tests that care about it read from the vertex directly.
struct Expected
{
    float x;
    float y;
    float u;
    float v;
};

// Every test gets its own pool and context, so the vertex array starts empty and the first block
// built lies at offset 0; one nine-patch check relies on that.
class MeshUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPool = ObjectTracker::GetInstance()->CreatePool();
        mContext = Handle<RenderContext>(ObjectTracker::CreateObject<RenderContext>(mPool));
    }

    // Fetches the array anew on each call, so it stays right after a builder has made the array
    // grow. Do not keep the returned reference across a builder call.
    const RenderContext::Vertex& At(int index) { return mContext->GetVertices()[index]; }

    void ExpectVertices(int offset, const std::vector<Expected>& expected, float tolerance = 1e-4f)
    {
        // Guards the reads below against a block shorter than expected. A fatal failure here
        // leaves only this helper; the calling test goes on.
        ASSERT_LE(offset + static_cast<int>(expected.size()), mContext->GetVertexCount());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "vertex " << i);
            const RenderContext::Vertex& vertex = At(offset + static_cast<int>(i));
            EXPECT_NEAR(vertex.x, expected[i].x, tolerance);
            EXPECT_NEAR(vertex.y, expected[i].y, tolerance);
            EXPECT_NEAR(vertex.u, expected[i].u, tolerance);
            EXPECT_NEAR(vertex.v, expected[i].v, tolerance);
        }
    }

    // Has no check against the end of the array, so callers first make sure that the block holds
    // the vertices they name.
    void ExpectPositions(int offset, const std::vector<Vector2>& expected, float tolerance = 1e-3f)
    {
        for (size_t i = 0; i < expected.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "vertex " << i);
            EXPECT_NEAR(At(offset + static_cast<int>(i)).x, expected[i].x, tolerance);
            EXPECT_NEAR(At(offset + static_cast<int>(i)).y, expected[i].y, tolerance);
        }
    }

    // Returns the vertices by value, so a test can build more meshes and still compare with the
    // earlier state.
    std::vector<RenderContext::Vertex> Copy(int offset, int count)
    {
        return {mContext->GetVertices() + offset, mContext->GetVertices() + offset + count};
    }

    int mPool = 0;
    Handle<RenderContext> mContext;
};

// Compares exactly, without a tolerance: two builders must do the same arithmetic to pass.
// Position, texture coordinates and alpha take part.
bool SameVertices(const std::vector<RenderContext::Vertex>& a, const std::vector<RenderContext::Vertex>& b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].u != b[i].u || a[i].v != b[i].v || a[i].a != b[i].a)
        {
            return false;
        }
    }
    return true;
}

// Corners run from the low x, low y one along the left side first. This rectangle is 300 by 200
// around the origin, the shape CreateQuad gives for those sizes, while kWide below has a corner on
// the origin.
const Region kRectangle{{-150, -100}, {-150, 100}, {150, 100}, {150, -100}};
const Region kWide{{0, 0}, {0, 100}, {200, 100}, {200, 0}};

/* Quads, grids and circles */

TEST_F(MeshUtilsTest, QuadIsTwoTrianglesCentredOnTheOriginInCornerOrder)
{
    // Sizes are halved around the origin, so 40 by 20 reaches from -20 to 20 and from -10 to 10.
    // With corners numbered 0 to 3 the triangles are 0, 1, 2 and 0, 2, 3, and v is 1 at the low y
    // edge.
    const int offset = MeshUtils::CreateQuad(mContext, 40, 20);
    ExpectVertices(
        offset, {{-20, -10, 0, 1}, {-20, 10, 0, 0}, {20, 10, 1, 0}, {-20, -10, 0, 1}, {20, 10, 1, 0}, {20, -10, 1, 1}});
    EXPECT_EQ(At(offset).r + At(offset).g + At(offset).b + At(offset).a, 4.0f);
    // A freed block of six is taken before the array grows.
    mContext->RegisterMesh(1, offset, 6);
    // The first block is still registered here, so this quad goes elsewhere. Only the discard
    // after it frees six vertices for the third quad to take.
    MeshUtils::CreateQuad(mContext, 1, 1);
    mContext->DiscardMesh(1);
    EXPECT_EQ(MeshUtils::CreateQuad(mContext, 2, 2), offset);
}

TEST_F(MeshUtilsTest, GridOverFourCornersRunsColumnAfterColumn)
{
    int offset = -1, count = 0;
    // One cell per side is the plain quad, so both builders must give identical vertices.
    MeshUtils::CreateQuadFromRegion(mContext, kRectangle, 1, offset, count);
    const std::vector<RenderContext::Vertex> single = Copy(offset, count);
    const int quad = MeshUtils::CreateQuad(mContext, 300, 200);
    EXPECT_TRUE(SameVertices(single, Copy(quad, 6)));

    offset = -1, count = 0;
    // Two cells per side make 2 * 2 * 6 = 24 vertices, with cells of 100 by 50. The second cell
    // starts at (0, 50) and the third at (100, 0), so y advances before x.
    MeshUtils::CreateQuadFromRegion(mContext, kWide, 2, offset, count);
    ASSERT_EQ(count, 24);
    ExpectVertices(offset, {{0, 0, 0, 1},
                            {0, 50, 0, 0.5f},
                            {100, 50, 0.5f, 0.5f},
                            {0, 0, 0, 1},
                            {100, 50, 0.5f, 0.5f},
                            {100, 0, 0.5f, 1}});
    ExpectPositions(offset + 6, {{0, 50}});
    ExpectPositions(offset + 12, {{100, 0}});

    // Counts follow n * n * 6: 8 * 8 * 6 = 384 and 12 * 12 * 6 = 864. Four places before the end
    // of the block is the third vertex of the last cell, its far corner.
    for (auto [n, vertices] : {std::pair{8, 384}, std::pair{12, 864}})
    {
        offset = -1, count = 0;
        MeshUtils::CreateQuadFromRegion(mContext, Region{{0, 0}, {20, 100}, {230, 140}, {200, 10}}, n, offset, count);
        EXPECT_EQ(count, vertices);
        // The last cell ends on the far corners, never past them.
        ExpectPositions(offset + count - 4, {{230, 140}}, 1e-3f);
    }
}

TEST_F(MeshUtilsTest, BlockRuleRewritesInPlaceOnlyForTheSameCount)
{
    int offset = -1, count = 0;
    MeshUtils::CreateQuadFromRegion(mContext, kWide, 2, offset, count);
    const int first = offset;
    const int size = mContext->GetVertexCount();
    // Both shapes need 24 vertices at two cells per side, so the second call overwrites the first
    // block and the array keeps its size.
    MeshUtils::CreateQuadFromRegion(mContext, kRectangle, 2, offset, count);
    EXPECT_EQ(offset, first);
    EXPECT_EQ(mContext->GetVertexCount(), size);
    EXPECT_NEAR(At(first).x, -150.0f, 1e-4f);

    const std::vector<RenderContext::Vertex> kept = Copy(first, 24);
    // Three cells per side need 54 vertices instead of 24, so the offset moves to another block.
    // The old vertices stay untouched, since another mesh record could still use them.
    MeshUtils::CreateQuadFromRegion(mContext, kWide, 3, offset, count);
    EXPECT_NE(offset, first);
    EXPECT_EQ(count, 54);
    EXPECT_TRUE(SameVertices(kept, Copy(first, 24)));

    // No block yet: a new one even when the count matches.
    int fresh = -1, freshCount = 54;
    MeshUtils::CreateQuadFromRegion(mContext, kWide, 3, fresh, freshCount);
    EXPECT_NE(fresh, offset);

    // A freed block of exactly the size is reused.
    mContext->RegisterMesh(7, first, 24);
    // Blocks are freed through the identifier they are registered under, so both are registered
    // before one is discarded. The request below needs 24 vertices and gets the freed block of 24
    // back.
    mContext->RegisterMesh(8, fresh, 54);
    mContext->DiscardMesh(7);
    int reused = -1, reusedCount = 0;
    MeshUtils::CreateQuadFromRegion(mContext, kWide, 2, reused, reusedCount);
    EXPECT_EQ(reused, first);
}

TEST_F(MeshUtilsTest, TesselatedQuadSplitsLongestEdges)
{
    int offset = -1, count = 0;
    MeshUtils::CreateTesselatedQuadFromRegion(mContext, kWide, 1, offset, count);
    ASSERT_EQ(count, 12);
    // The longest edge of both starting triangles is the shared diagonal from (0, 0) to (200,
    // 100), and m is its midpoint. Each triangle splits there into two, which gives 4 * 3 = 12
    // vertices.
    const Expected m{100, 50, 0.5f, 0.5f};
    ExpectVertices(offset, {{0, 0, 0, 1},
                            {0, 100, 0, 0},
                            m,
                            m,
                            {0, 100, 0, 0},
                            {200, 100, 1, 0},
                            {0, 0, 0, 1},
                            m,
                            {200, 0, 1, 1},
                            m,
                            {200, 100, 1, 0},
                            {200, 0, 1, 1}});
    // Each level doubles the triangles, so the count is 6 * 2^depth: 6, 24 and 48 for depths 0, 2
    // and 3.
    for (auto [depth, vertices] : {std::pair{0, 6}, std::pair{2, 24}, std::pair{3, 48}})
    {
        int o = -1, c = 0;
        MeshUtils::CreateTesselatedQuadFromRegion(mContext, kWide, depth, o, c);
        EXPECT_EQ(c, vertices) << depth;
    }
}

TEST_F(MeshUtilsTest, ParametricCoordinatesSpanTheBoundingBox)
{
    // The box is 100 wide and 50 high from (-50, -20). The vertex at the origin gets u = 50 / 100
    // = 0.5 and v = 20 / 50 = 0.4; here v grows with y, unlike on the quads.
    const int offset = mContext->AllocateVerts(3);
    mContext->GetVertices()[offset + 1].x = 50;
    mContext->GetVertices()[offset + 2].y = -20;
    MeshUtils::StampParametricUVs(mContext, Region{{-50, -20}, {50, 30}}, offset, 3);
    EXPECT_NEAR(At(offset).u, 0.5f, 1e-6f);
    EXPECT_NEAR(At(offset).v, 0.4f, 1e-6f);
    EXPECT_NEAR(At(offset + 1).u, 1.0f, 1e-6f);
    EXPECT_NEAR(At(offset + 2).v, 0.0f, 1e-6f);
    // A box without width would mean dividing by zero, so u becomes 0 instead.
    MeshUtils::StampParametricUVs(mContext, Region{{10, -20}, {10, 30}}, offset, 3);
    EXPECT_EQ(At(offset + 1).u, 0.0f);
    // A range reaching past the array writes only what exists.
    MeshUtils::StampParametricUVs(mContext, Region{{0, 0}, {1, 1}}, offset + 2, 100);
    EXPECT_EQ(mContext->GetVertexCount(), offset + 3);
}

TEST_F(MeshUtilsTest, CircleIsAFanOfSegmentsMinusTwoTriangles)
{
    int offset = -1, count = 0;
    // A fan over 8 rim points has 8 - 2 = 6 triangles, or 18 vertices, without a vertex at the
    // centre. The return value is true because a new block was taken.
    EXPECT_TRUE(MeshUtils::CreateCircle(mContext, 0.5f, 8, offset, count));
    ASSERT_EQ(count, 18);
    float low = 1, high = 0;
    double area = 0;
    for (int i = 0; i < count; i += 3)
    {
        const RenderContext::Vertex &a = At(offset + i), &b = At(offset + i + 1), &c = At(offset + i + 2);
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2.0;
        for (const RenderContext::Vertex* vertex : {&a, &b, &c})
        {
            low = std::min({low, vertex->u, vertex->v});
            high = std::max({high, vertex->u, vertex->v});
            // Holds because the radius is 0.5, which makes the circle exactly one unit wide; v
            // runs against y.
            EXPECT_NEAR(vertex->u, 0.5f + vertex->x, 1e-6f);
            EXPECT_NEAR(vertex->v, 0.5f - vertex->y, 1e-6f);
        }
    }
    EXPECT_NEAR(low, 0.0f, 1e-6f);
    EXPECT_NEAR(high, 1.0f, 1e-6f);
    // The area of a regular octagon is 8 * r * r * sin(45 degrees) / 2, about 0.707 for r = 0.5.
    // Matching it shows that the triangles fill the shape without overlapping.
    EXPECT_NEAR(area, 8 * 0.5 * 0.25 * std::sin(M_PI / 4), 1e-5);
    // Same count and an existing block: the vertices are rewritten in place, which is reported as
    // false.
    EXPECT_FALSE(MeshUtils::CreateCircle(mContext, 0.5f, 8, offset, count));

    // Two segments leave no triangle, yet the call still returns true, so callers must look at the
    // count before drawing.
    int none = -1, noneCount = 0;
    EXPECT_TRUE(MeshUtils::CreateCircle(mContext, 1, 2, none, noneCount));
    EXPECT_EQ(noneCount, 0);
}

/* Nine-patches */

const Vector2 kSliceLeftBottom{0.25f, 0.75f};
// On the 100 by 50 picture used below, the cuts at u = 0.25 and 0.625 leave side borders of 25 and
// 37.5, and those at v = 0.75 and 0.125 leave 12.5 at the bottom and 6.25 at the top.
const Vector2 kSliceRightTop{0.625f, 0.125f};

TEST_F(MeshUtilsTest, NinePatchKeepsCornersAtThePicturesSize)
{
    int offset = -1, count = 0;
    // The borders keep those sizes on the 300 by 200 target: the inner columns lie at -150 + 25 =
    // -125 and 150 - 37.5 = 112.5, the inner rows at -100 + 12.5 = -87.5 and 100 - 6.25 = 93.75.
    MeshUtils::Create9Patch(mContext, 100, 50, 300, 200, kSliceLeftBottom, kSliceRightTop, offset, count);
    ASSERT_EQ(count, 54);
    ExpectVertices(offset, {{-150, -100, 0, 1},
                            {-150, -87.5f, 0, 0.75f},
                            {-125, -87.5f, 0.25f, 0.75f},
                            {-150, -100, 0, 1},
                            {-125, -87.5f, 0.25f, 0.75f},
                            {-125, -100, 0.25f, 1}});
    // The eight border cells come first and the centre last, at 8 * 6 = 48.
    ExpectVertices(offset + 48, {{-125, -87.5f, 0.25f, 0.75f},
                                 {-125, 93.75f, 0.25f, 0.125f},
                                 {112.5f, 93.75f, 0.625f, 0.125f},
                                 {-125, -87.5f, 0.25f, 0.75f},
                                 {112.5f, 93.75f, 0.625f, 0.125f},
                                 {112.5f, -87.5f, 0.625f, 0.75f}});
    // The border cells in order: left edge above the first corner, then the top-left corner.
    ExpectPositions(offset + 6, {{-150, -87.5f}, {-150, 93.75f}});
    ExpectPositions(offset + 12, {{-150, 93.75f}, {-150, 100}});
    // The border cells go around the edge, so the eighth, at 7 * 6 = 42, is the middle of the
    // bottom edge, next to the corner where the round began.
    ExpectPositions(offset + 42, {{-125, -100}, {-125, -87.5f}, {112.5f, -87.5f}});

    const std::vector<RenderContext::Vertex> axisAligned = Copy(offset, 54);
    int fromRegion = -1, regionCount = 0;
    MeshUtils::Create9PatchFromRegion(mContext, 100, 50, kRectangle, kSliceLeftBottom, kSliceRightTop, fromRegion,
                                      regionCount);
    EXPECT_TRUE(SameVertices(axisAligned, Copy(fromRegion, 54)));

    // Rebuilt with the returned block: always in place.
    MeshUtils::Create9Patch(mContext, 100, 50, 30, 20, kSliceLeftBottom, kSliceRightTop, offset, count);
    EXPECT_EQ(offset, 0);
    // A matching count alone does not make a block: with offset -1 the call allocates.
    int other = -1, otherCount = 54;
    MeshUtils::Create9Patch(mContext, 100, 50, 30, 20, kSliceLeftBottom, kSliceRightTop, other, otherCount);
    EXPECT_NE(other, offset);
}

TEST_F(MeshUtilsTest, NinePatchOverASkewedQuadCombinesEdgePoints)
{
    const Region quad{{0, 0}, {20, 100}, {230, 140}, {200, 10}};
    int offset = -1, count = 0;
    MeshUtils::Create9PatchFromRegion(mContext, 100, 50, quad, kSliceLeftBottom, kSliceRightTop, offset, count);
    // Borders are measured along the edges, not along the axes. These are the unit directions of
    // the bottom and left edges, scaled below by 25 and 12.5, the picture's left and bottom
    // borders.
    const Vector2 d03 = Vector2(200, 10) / Vector2(200, 10).Length();
    const Vector2 d01 = Vector2(20, 100) / Vector2(20, 100).Length();
    const Vector2 g10 = d03 * 25.0f;
    const Vector2 g01 = d01 * 12.5f;
    // Cell (0, 0) is G00, G01, G11, G00, G11, G10.
    ExpectPositions(offset, {{0, 0}, g01, {g10.x, g01.y}, {0, 0}, {g10.x, g01.y}, g10});
}

TEST_F(MeshUtilsTest, NinePatchWithoutBordersAndWithCrossedCuts)
{
    int offset = -1, count = 0;
    // Cuts on the picture's edges leave borders of width 0. The eight border cells are still
    // written, so the count does not depend on the cuts, but they have no area and the centre
    // covers the whole target.
    MeshUtils::Create9Patch(mContext, 100, 50, 300, 200, {0, 1}, {1, 0}, offset, count);
    for (int cell = 0; cell < 8; ++cell)
    {
        const RenderContext::Vertex &a = At(offset + cell * 6), &b = At(offset + cell * 6 + 1),
                                    &c = At(offset + cell * 6 + 2);
        EXPECT_EQ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0.0f) << cell;
    }
    ExpectVertices(offset + 48, {{-150, -100, 0, 1},
                                 {-150, 100, 0, 0},
                                 {150, 100, 1, 0},
                                 {-150, -100, 0, 1},
                                 {150, 100, 1, 0},
                                 {150, -100, 1, 1}});

    // A target narrower than both side borders: the inner columns cross, nothing is clamped.
    MeshUtils::Create9Patch(mContext, 100, 50, 10, 200, kSliceLeftBottom, kSliceRightTop, offset, count);
    // The target reaches from -5 to 5. The left cut lands at -5 + 25 = 20 and the right one at 5 -
    // 37.5 = -32.5, so they change sides.
    EXPECT_NEAR(At(offset + 2).x, 20.0f, 1e-4f);
    EXPECT_NEAR(At(offset + 47).x, -32.5f, 1e-4f);

    // Missing corners read as the origin.
    MeshUtils::Create9PatchFromRegion(mContext, 100, 50, Region{{-150, -100}}, kSliceLeftBottom, kSliceRightTop, offset,
                                      count);
    ExpectPositions(offset + 24, {{0, 0}});
}

/* Lines, outlines and borders */

TEST_F(MeshUtilsTest, LinePiecesComeFromConsecutivePairs)
{
    int offset = -1, count = 0;
    EXPECT_TRUE(
        MeshUtils::CreateOrUpdateLines(mContext, Region{{0, 0}, {100, 0}, {100, 50}, {0, 50}}, 4, offset, count));
    ASSERT_EQ(count, 12);
    // Points 0 and 1 make one piece, points 2 and 3 the other; nothing joins them. The second
    // piece runs towards lower x, so its first vertex is at y = 54 rather than 46: the side is
    // taken relative to the direction. Along a piece u goes from 0 to 1.
    ExpectVertices(offset, {{0, -4, 0, 1},
                            {0, 4, 0, 0},
                            {100, 4, 1, 0},
                            {0, -4, 0, 1},
                            {100, 4, 1, 0},
                            {100, -4, 1, 1},
                            {100, 54, 0, 1},
                            {100, 46, 0, 0},
                            {0, 46, 1, 0},
                            {100, 54, 0, 1},
                            {0, 46, 1, 0},
                            {0, 54, 1, 1}});
    // Two pieces again, so the block is reused and the call returns false.
    EXPECT_FALSE(MeshUtils::CreateOrUpdateLines(mContext, Region{{1, 0}, {5, 0}, {0, 0}, {0, 9}}, 4, offset, count));

    // The third point has no partner and is dropped, leaving one piece.
    int odd = -1, oddCount = 0;
    MeshUtils::CreateOrUpdateLines(mContext, Region{{0, 0}, {10, 0}, {20, 0}}, 1, odd, oddCount);
    EXPECT_EQ(oddCount, 6);
    // The first pair is too short to have a direction and gives no piece. Pairing still goes by
    // position, so the piece left is 100 to 200 and not one from the near-zero point to 100.
    int near = -1, nearCount = 0;
    MeshUtils::CreateOrUpdateLines(mContext, Region{{0, 0}, {0.000001f, 0}, {100, 0}, {200, 0}}, 1, near, nearCount);
    ASSERT_EQ(nearCount, 6);
    ExpectPositions(near, {{100, -1}, {100, 1}, {200, 1}});
}

TEST_F(MeshUtilsTest, SegmentedLineSkipsRepeatedPoints)
{
    // Each segment keeps square ends, so at (100, 0) the two bands overlap instead of being
    // mitred.
    const std::vector<Vector2> expected{{0, -4},  {0, 4},  {100, 4}, {0, -4},  {100, 4}, {100, -4},
                                        {104, 0}, {96, 0}, {96, 50}, {104, 0}, {96, 50}, {104, 50}};
    for (const Region& points :
         {Region{{0, 0}, {100, 0}, {100, 50}}, Region{{0, 0}, {100, 0}, {100, 0.000001f}, {100, 50}}})
    {
        int offset = -1, count = 0;
        EXPECT_TRUE(MeshUtils::CreateOrUpdateSegmentedLine(mContext, points, 4, offset, count));
        ASSERT_EQ(count, 12);
        ExpectPositions(offset, expected);
    }
    // With a single distinct point there is no segment to draw; the call succeeds with a count of
    // 0.
    for (const Region& points : {Region{{3, 3}}, Region{{3, 3}, {3, 3}, {3, 3}}})
    {
        int offset = -1, count = 0;
        EXPECT_TRUE(MeshUtils::CreateOrUpdateSegmentedLine(mContext, points, 4, offset, count));
        EXPECT_EQ(count, 0);
    }
}

TEST_F(MeshUtilsTest, OutlineMitresClosedLoops)
{
    const Region square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    int offset = -1, count = 0;
    EXPECT_TRUE(MeshUtils::CreateOrUpdateOutline(mContext, square, 4, true, offset, count));
    ASSERT_EQ(count, 24);
    // At a right angle the mitre moves the corner by 4 on both axes: (-4, -4) on the outside and
    // (4, 4) on the inside.
    ExpectVertices(offset,
                   {{-4, -4, 0, 1}, {4, 4, 0, 0}, {96, 4, 1, 0}, {-4, -4, 0, 1}, {96, 4, 1, 0}, {104, -4, 1, 1}});
    // These belong to the last edge, which starts at 3 * 6 = 18. Its far end meets the mitred
    // start of the first edge, so the loop closes without a gap.
    ExpectPositions(offset + 20, {{4, 4}});
    ExpectPositions(offset + 23, {{-4, -4}});

    // Open: the end of the last edge stays square, the start of the first is still mitred.
    const int first = offset;
    // An open outline still has all four edges, so the count stays 24 and the block is rewritten
    // in place.
    EXPECT_FALSE(MeshUtils::CreateOrUpdateOutline(mContext, square, 4, false, offset, count));
    EXPECT_EQ(offset, first);
    ExpectPositions(offset + 20, {{4, 0}});
    ExpectPositions(offset + 23, {{-4, 0}});
    ExpectPositions(offset, {{-4, -4}, {4, 4}});

    // A new point count takes a new block.
    EXPECT_TRUE(MeshUtils::CreateOrUpdateOutline(mContext, Region{{0, 0}, {1, 0}, {0, 1}}, 4, true, offset, count));
    EXPECT_EQ(count, 18);
}

TEST_F(MeshUtilsTest, OutlineKeepsSquareCornersBeyondTheMitreLimitAndAtStraightJoins)
{
    int offset = -1, count = 0;
    // The angle at the origin is about 26.6 degrees, where a mitre would reach 4 / sin(13.3
    // degrees), about 17.4, more than four times the half width. Both edges keep their own square
    // end there instead.
    MeshUtils::CreateOrUpdateOutline(mContext, Region{{0, 0}, {100, 0}, {100, 50}}, 4, true, offset, count);
    ExpectPositions(offset, {{0, -4}, {0, 4}});
    ExpectPositions(offset + 16, {{1.789f, -3.578f}, {-1.789f, 3.578f}});
    ExpectPositions(offset + 14, {{1.789f, -3.578f}});

    // Edges in line have parallel sides that never cross at one point, and a repeated point gives
    // an edge of no length. Both would put a division by zero into the mitre, so the joint at
    // (100, 0) must come out square and finite.
    for (const Region& path :
         {Region{{0, 0}, {100, 0}, {200, 0}, {200, 100}}, Region{{0, 0}, {100, 0}, {100, 0}, {200, 0}, {200, 100}}})
    {
        int o = -1, c = 0;
        MeshUtils::CreateOrUpdateOutline(mContext, path, 4, true, o, c);
        for (int i = 0; i < c; ++i)
        {
            ASSERT_TRUE(std::isfinite(At(o + i).x) && std::isfinite(At(o + i).y)) << i;
        }
        ExpectPositions(o + 2, {{100, 4}});
        ExpectPositions(o + 5, {{100, -4}});
    }
    // Same joint, unrepeated: the second edge starts where the first ended.
    int o = -1, c = 0;
    MeshUtils::CreateOrUpdateOutline(mContext, Region{{0, 0}, {100, 0}, {200, 0}, {200, 100}}, 4, true, o, c);
    ExpectPositions(o + 6, {{100, -4}, {100, 4}});
}

TEST_F(MeshUtilsTest, InwardOffsetsStopAtTheMitreLimitAndHalfwayAcross)
{
    const Region square{{-50, -50}, {-50, 50}, {50, 50}, {50, -50}};
    const Vector2 expected[] = {{5, 5}, {5, -5}, {-5, -5}, {-5, 5}};
    for (int i = 0; i < 4; ++i)
    {
        // On a right angle the offset is 5 along each axis, so its length is about 7.07 and not 5.
        const Vector2 offset = InwardOffsetForVertex(square, i, 5);
        EXPECT_NEAR(offset.x, expected[i].x, 1e-4f);
        EXPECT_NEAR(offset.y, expected[i].y, 1e-4f);
    }
    // The rectangle is only 4 high. An offset of 5 would push opposite sides past each other, so
    // its length is held to half of that, 2.
    const Region thin{{-50, -2}, {-50, 2}, {50, 2}, {50, -2}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(InwardOffsetForVertex(thin, i, 5).Length(), 2.0f, 1e-4f);
    }
    // The tip at (0, 100) is so sharp that the full mitre would be about 100 long. The limit is
    // four times the width: 4 * 5 = 20.
    EXPECT_NEAR(InwardOffsetForVertex(Region{{0, 0}, {0, 100}, {10, 0}}, 1, 5).Length(), 20.0f, 1e-3f);
    EXPECT_EQ(InwardOffsetForVertex(square, 0, 0), Vector2::ZERO);
    EXPECT_EQ(InwardOffsetForVertex(Region{{0, 0}, {1, 1}}, 0, 5), Vector2::ZERO);

    // The half size of 50 becomes 50 - 5 = 45 inside and 50 + 5 = 55 outside.
    for (auto [side, half] :
         {std::pair{MeshUtils::BorderSide::Inside, 45.0f}, std::pair{MeshUtils::BorderSide::Outside, 55.0f}})
    {
        const Region moved = MeshUtils::OffsetPolygon(square, side, 5);
        ASSERT_EQ(moved.GetPointCount(), 4u);
        for (const Vector2& point : moved.GetPoints())
        {
            EXPECT_NEAR(std::fabs(point.x), half, 1e-4f);
            EXPECT_NEAR(std::fabs(point.y), half, 1e-4f);
        }
    }
    // With fewer than three points there is no inside to move towards, so the points come back as
    // they were.
    EXPECT_EQ(MeshUtils::OffsetPolygon(Region{}, MeshUtils::BorderSide::Inside, 5).GetPointCount(), 0u);
    EXPECT_TRUE(MeshUtils::OffsetPolygon(Region{{1, 2}, {3, 4}}, MeshUtils::BorderSide::Outside, 5)
                    .Equals(Region{{1, 2}, {3, 4}}));
}

TEST_F(MeshUtilsTest, BorderIsAppendedInANewBlockFadingToTheGivenColour)
{
    const Region square{{-50, -50}, {-50, 50}, {50, 50}, {50, -50}};
    // Alpha 0 at full white lets the border fade out without changing its tint.
    const float colour[4] = {1, 1, 1, 0};
    int offset = -1, count = 0;
    ASSERT_TRUE(MeshUtils::AddBorderToMesh(mContext, square, MeshUtils::BorderSide::Inside, 5, colour, offset, count));
    ASSERT_EQ(count, 24);
    // Inside, the band lies between the ring at 45 and the polygon's own edge at 50. Vertices 0, 1
    // and 3 of each piece are on the inner ring and stay opaque; 2, 4 and 5 are on the outer one
    // and take the given colour, as the alphas below show.
    ExpectPositions(offset, {{-45, -45}, {-45, 45}, {-50, 50}, {-45, -45}, {-50, 50}, {-50, -50}});
    const float alphas[] = {1, 1, 0, 1, 0, 0};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(At(offset + i).a, alphas[i]);
        EXPECT_EQ(At(offset + i).u, 0.0f);
    }

    int outside = -1, outsideCount = 0;
    MeshUtils::AddBorderToMesh(mContext, square, MeshUtils::BorderSide::Outside, 5, colour, outside, outsideCount);
    // Outside, the polygon itself becomes the opaque ring and the faded one lies at 55.
    ExpectPositions(outside, {{-50, -50}, {-50, 50}, {-55, 55}, {-50, -50}, {-55, 55}, {-55, -55}});

    // On an existing mesh: always a new block, the old vertices first.
    const int quad = MeshUtils::CreateQuad(mContext, 10, 10);
    // The quad's 6 vertices are copied ahead of the border's 24, which makes 30, and the quad's
    // own block is left as it was.
    int mesh = quad, meshCount = 6;
    ASSERT_TRUE(
        MeshUtils::AddBorderToMesh(mContext, square, MeshUtils::BorderSide::Inside, 5, colour, mesh, meshCount));
    EXPECT_NE(mesh, quad);
    EXPECT_EQ(meshCount, 30);
    EXPECT_TRUE(SameVertices(Copy(quad, 6), Copy(mesh, 6)));
    const int previous = mesh;
    const int before = meshCount;
    // Registering the mesh first does not change the rule: a second border again moves to a new
    // block, now of 30 + 24 = 54 vertices.
    mContext->RegisterMesh(5, mesh, meshCount);
    ASSERT_TRUE(
        MeshUtils::AddBorderToMesh(mContext, square, MeshUtils::BorderSide::Inside, 5, colour, mesh, meshCount));
    EXPECT_NE(mesh, previous);
    EXPECT_EQ(meshCount, before + 24);

    // Refused without width or with fewer than three points.
    int kept = mesh, keptCount = meshCount;
    // A refused call must leave the caller's offset alone and must not allocate, so the size of
    // the array is compared as well.
    const int size = mContext->GetVertexCount();
    EXPECT_FALSE(
        MeshUtils::AddBorderToMesh(mContext, square, MeshUtils::BorderSide::Inside, 0, colour, kept, keptCount));
    EXPECT_FALSE(MeshUtils::AddBorderToMesh(mContext, Region{{0, 0}, {1, 1}}, MeshUtils::BorderSide::Inside, 5, colour,
                                            kept, keptCount));
    EXPECT_EQ(kept, mesh);
    EXPECT_EQ(mContext->GetVertexCount(), size);
}

/* Bad input */

TEST_F(MeshUtilsTest, PointsThatAreNotFiniteNeverGiveNonFiniteVertices)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The third region is made of finite numbers, but its sides are 6e38 long, beyond the largest
    // float of about 3.4e38, so differences overflow to infinity. The others mix NaN and infinite
    // coordinates with usable points.
    const std::vector<Region> regions{
        Region{{nan, 0}, {0, 100}, {inf, 100}, {100, -inf}},
        Region{{0, 0}, {100, nan}, {100, 100}, {0, 100}, {nan, nan}},
        Region{{-3e38f, -3e38f}, {3e38f, -3e38f}, {3e38f, 3e38f}, {-3e38f, 3e38f}},
        Region{{0, 0}, {100, 0}, {inf, inf}, {0, 100}, {0, 50}},
    };
    const float colour[4] = {1, 0, 0, 1};
    for (size_t r = 0; r < regions.size(); ++r)
    {
        SCOPED_TRACE(testing::Message() << "region " << r);
        const Region& region = regions[r];
        std::vector<std::pair<int, int>> blocks;
        // Starts every builder without a block and stores the result in call order; the index in
        // this list is the builder number in the failure message.
        auto build = [&](auto builder)
        {
            int offset = -1, count = 0;
            builder(offset, count);
            blocks.emplace_back(offset, count);
        };
        build([&](int& o, int& c) { MeshUtils::CreateQuadFromRegion(mContext, region, 3, o, c); });
        build([&](int& o, int& c) { MeshUtils::CreateTesselatedQuadFromRegion(mContext, region, 2, o, c); });
        build(
            [&](int& o, int& c)
            { MeshUtils::Create9PatchFromRegion(mContext, 100, 50, region, kSliceLeftBottom, kSliceRightTop, o, c); });
        build([&](int& o, int& c) { MeshUtils::CreateOrUpdateLines(mContext, region, 2, o, c); });
        build([&](int& o, int& c) { MeshUtils::CreateOrUpdateSegmentedLine(mContext, region, 2, o, c); });
        build([&](int& o, int& c) { MeshUtils::CreateOrUpdateOutline(mContext, region, 2, true, o, c); });
        build([&](int& o, int& c)
              { MeshUtils::AddBorderToMesh(mContext, region, MeshUtils::BorderSide::Inside, 3, colour, o, c); });
        build([&](int& o, int& c)
              { MeshUtils::AddBorderToMesh(mContext, region, MeshUtils::BorderSide::Outside, 3, colour, o, c); });
        build([&](int& o, int& c) { MeshUtils::TesselatePolygon(mContext, {100, 100}, region, o, c); });
        // Stamps over the first builder's block before the checks below, so texture coordinates
        // derived from a box that is not finite are tested too.
        MeshUtils::StampParametricUVs(mContext, region, blocks[0].first, blocks[0].second);
        for (size_t b = 0; b < blocks.size(); ++b)
        {
            const auto [offset, count] = blocks[b];
            // A builder that found nothing to draw has a count of 0 and passes without reading a
            // vertex, so dropping bad points is as acceptable as replacing them.
            for (int i = 0; i < count; ++i)
            {
                const RenderContext::Vertex& vertex = At(offset + i);
                ASSERT_TRUE(std::isfinite(vertex.x) && std::isfinite(vertex.y) && std::isfinite(vertex.u) &&
                            std::isfinite(vertex.v))
                    << "builder " << b << ", vertex " << i;
            }
        }
    }
}
} // namespace
} // namespace Tvr
