/*
 * Checks polygon triangulation through properties of the result instead of a fixed list of
 * triangles. Simple rings, read from a data file or generated, go through `Triangulate` and then
 * `ExpectFills`, which compares the indices with the ring's own area and with a grid of sample
 * points. Rings without area or with crossing edges have no such fill, so they get narrower checks
 * on emptiness, index count and index range. The fixture tests then go one level up, to
 * `TesselatePolygon`, which writes vertices into a render context and reports their block through
 * the `offset` and `count` arguments.
 */
#include "engine/render/PolygonTriangulator.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/Region.h"
#include "engine/render/MeshUtils.h"
#include "engine/render/RenderContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace Tvr
{
namespace
{
// Twice the signed area of a, b, c: positive when they turn counter-clockwise with y up, zero when
// they lie on a line. (0,0), (10,0), (0,10) gives 100. The casts make the subtractions run in
// double, so nearly flat triangles keep their sign.
double Cross(const Vector2& a, const Vector2& b, const Vector2& c)
{
    return (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
           (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x);
}

// Signed like `Cross`, so the sign tells the ring's turn: `kSquare` below gives -10000. An empty
// ring gives 0, since the loop with its modulo never runs.
double ShoelaceArea(const std::vector<Vector2>& ring)
{
    double twice = 0.0;
    for (size_t i = 0; i < ring.size(); ++i)
    {
        const Vector2& p = ring[i];
        const Vector2& q = ring[(i + 1) % ring.size()];
        twice += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return twice / 2.0;
}

// Removes only neighbouring repeats, including those across the closing edge; a point visited
// again later still counts. (0,0), (10,0), (10,0), (0,0) gives 2.
size_t DistinctCount(std::vector<Vector2> ring)
{
    std::vector<Vector2> kept;
    for (const Vector2& point : ring)
    {
        if (kept.empty() || !(kept.back() == point))
        {
            kept.push_back(point);
        }
    }
    // With one point left, back and front are the same element, so the size test keeps it from
    // being removed.
    while (kept.size() > 1 && kept.back() == kept.front())
    {
        kept.pop_back();
    }
    return kept.size();
}

// Accepts either turn but excludes the border: a sample on an edge shared by two triangles would
// count for neither.
bool InTriangle(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& p)
{
    const double d1 = Cross(a, b, p), d2 = Cross(b, c, p), d3 = Cross(c, a, p);
    return (d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0);
}

// Checks a triangulation against the polygon alone: n - 2 triangles of the ring's turn, none flat, their
// areas summing to the polygon's, and every sample point inside the polygon covered by exactly one
// triangle while no point outside is covered.
void ExpectFills(const std::vector<Vector2>& ring, const std::vector<uint32_t>& indices)
{
    ASSERT_EQ(indices.size() % 3, 0u);
    // Needs at least two distinct points, because the unsigned subtraction would wrap below that.
    EXPECT_EQ(indices.size() / 3, DistinctCount(ring) - 2);
    const double polygonArea = ShoelaceArea(ring);
    double covered = 0.0;
    for (size_t t = 0; t < indices.size(); t += 3)
    {
        ASSERT_LT(std::max({indices[t], indices[t + 1], indices[t + 2]}), ring.size());
        const double twice = Cross(ring[indices[t]], ring[indices[t + 1]], ring[indices[t + 2]]);
        EXPECT_GT(twice * polygonArea, 0.0) << "triangle " << t / 3 << " is flat or turned the wrong way";
        covered += std::fabs(twice) / 2.0;
    }
    // Matching area alone could hide an overlap that makes up for a gap of the same size, which is
    // why the samples below are needed too.
    EXPECT_NEAR(covered, std::fabs(polygonArea), std::fabs(polygonArea) * 1e-5);

    Region region{ring};
    Vector2 low, high;
    region.GetExtents(low, high);
    for (int i = 0; i < 23; ++i)
    {
        for (int j = 0; j < 29; ++j)
        {
            // The uneven fractions keep samples strictly inside the extents and away from round
            // coordinates, where polygon edges tend to lie and the strict triangle test would
            // miss.
            const Vector2 p(low.x + (high.x - low.x) * (i + 0.3183f) / 23.0f,
                            low.y + (high.y - low.y) * (j + 0.2718f) / 29.0f);
            int hits = 0;
            for (size_t t = 0; t < indices.size(); t += 3)
            {
                hits += InTriangle(ring[indices[t]], ring[indices[t + 1]], ring[indices[t + 2]], p) ? 1 : 0;
            }
            ASSERT_EQ(hits, region.PointInRegion(p) ? 1 : 0) << "sample " << p.x << ", " << p.y;
        }
    }
}

struct OracleRing
{
    std::string name;
    size_t triangles = 0;
    double area = 0.0;
    std::vector<Vector2> ring;
};

// Rings with the triangle count and area the reference ear clipper gives (make_earcut_oracle.py).
std::vector<OracleRing> ReadOracle()
{
    std::vector<OracleRing> rings;
    // A file that can't be opened yields an empty list, which the caller's minimum ring count
    // turns into a failure.
    std::ifstream file(TVR_TEST_DATA_DIR "/earcut_oracle.txt");
    std::string line;
    while (std::getline(file, line))
    {
        if (line.empty() || line[0] == '#')
        {
            continue;
        }
        // One ring per line: name, triangle count, area, point count, then that many x y pairs.
        // The name can't contain spaces.
        std::istringstream in(line);
        OracleRing ring;
        size_t points = 0;
        in >> ring.name >> ring.triangles >> ring.area >> points;
        for (size_t i = 0; i < points; ++i)
        {
            Vector2 point;
            in >> point.x >> point.y;
            ring.ring.push_back(point);
        }
        rings.push_back(ring);
    }
    return rings;
}

TEST(PolygonTriangulator, MatchesTheReferenceClippersCountAndAreaOnEveryRingKind)
{
    const std::vector<OracleRing> rings = ReadOracle();
    ASSERT_GE(rings.size(), 16u);
    for (const OracleRing& oracle : rings)
    {
        SCOPED_TRACE(oracle.name);
        std::vector<uint32_t> indices;
        PolygonTriangulator::Triangulate(oracle.ring, indices);
        EXPECT_EQ(indices.size() / 3, oracle.triangles);
        double area = 0.0;
        // This bound stays within `indices` even if its size is no multiple of 3, which is checked
        // only later, in `ExpectFills`.
        for (size_t t = 0; t + 2 < indices.size(); t += 3)
        {
            area +=
                std::fabs(Cross(oracle.ring[indices[t]], oracle.ring[indices[t + 1]], oracle.ring[indices[t + 2]])) / 2;
        }
        EXPECT_NEAR(area, oracle.area, oracle.area * 1e-5);
        ExpectFills(oracle.ring, indices);
    }
}

TEST(PolygonTriangulator, FillsRandomStarShapedPolygonsOfEitherTurn)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> radius(5.0f, 100.0f);
    for (int round = 0; round < 30; ++round)
    {
        const int n = 3 + static_cast<int>(random() % 120);
        std::vector<Vector2> ring;
        for (int k = 0; k < n; ++k)
        {
            // Angles rise steadily around the origin while the radius stays positive, so edges
            // can't cross however much the radii jump.
            const float angle = 6.2831853f * static_cast<float>(k) / static_cast<float>(n);
            const float r = radius(random);
            ring.emplace_back(r * std::cos(angle), r * std::sin(angle));
        }
        // Odd rounds run clockwise, giving a negative `ShoelaceArea`.
        if (round % 2 == 1)
        {
            std::reverse(ring.begin(), ring.end());
        }
        SCOPED_TRACE(testing::Message() << "round " << round << ", " << n << " points");
        std::vector<uint32_t> indices;
        PolygonTriangulator::Triangulate(ring, indices);
        ExpectFills(ring, indices);
    }
}

TEST(PolygonTriangulator, RingsWithoutAreaGiveNoTriangles)
{
    const std::vector<std::vector<Vector2>> rings{
        {},
        {{1, 1}},
        {{0, 0}, {5, 5}},
        {{0, 0}, {1, 1}, {2, 2}},
        {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {15, 0}, {5, 0}},
        {{4, 4}, {4, 4}, {4, 4}, {4, 4}},
        {{0, 0}, {10, 0}, {0, 0}},
    };
    for (size_t i = 0; i < rings.size(); ++i)
    {
        // Starts filled, so a return that leaves old indices in place fails.
        std::vector<uint32_t> indices{1, 2, 3};
        PolygonTriangulator::Triangulate(rings[i], indices);
        EXPECT_TRUE(indices.empty()) << "ring " << i;
    }
}

TEST(PolygonTriangulator, SelfIntersectingRingsEndWithValidIndices)
{
    std::mt19937 random(99);
    std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
    // A bow tie whose two halves turn opposite ways, so its signed area cancels to 0.
    std::vector<std::vector<Vector2>> rings{{{0, 0}, {100, 100}, {100, 0}, {0, 100}}};
    for (int round = 0; round < 50; ++round)
    {
        std::vector<Vector2> ring;
        for (int k = 0; k < 3 + round; ++k)
        {
            ring.emplace_back(coordinate(random), coordinate(random));
        }
        rings.push_back(ring);
    }
    for (const std::vector<Vector2>& ring : rings)
    {
        std::vector<uint32_t> indices;
        PolygonTriangulator::Triangulate(ring, indices);
        EXPECT_EQ(indices.size() % 3, 0u);
        // Rings here have at least 3 points, so the subtraction can't wrap. Fewer triangles are
        // allowed: the bow tie may give 0, 3 or 6 indices.
        EXPECT_LE(indices.size(), 3 * (ring.size() - 2));
        for (uint32_t index : indices)
        {
            ASSERT_LT(index, ring.size());
        }
    }
}

class TesselatePolygonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mContext = Handle<RenderContext>(
            ObjectTracker::CreateObject<RenderContext>(ObjectTracker::GetInstance()->CreatePool()));
    }

    Handle<RenderContext> mContext;
};

const Region kSquare{{-50, -50}, {-50, 50}, {50, 50}, {50, -50}};

TEST_F(TesselatePolygonTest, TextureSpansABoxCentredOnTheOrigin)
{
    int offset = -1, count = 0;
    EXPECT_TRUE(MeshUtils::TesselatePolygon(mContext, {100, 100}, kSquare, offset, count));
    ASSERT_EQ(count, 6);
    for (int i = 0; i < count; ++i)
    {
        const RenderContext::Vertex& vertex = mContext->GetVertices()[offset + i];
        // With a 100 by 100 texture, x from -50 to 50 maps to u from 0 to 1, while v runs
        // downward: y = 50 gives 0.
        EXPECT_EQ(vertex.u, vertex.x < 0 ? 0.0f : 1.0f);
        EXPECT_EQ(vertex.v, vertex.y > 0 ? 0.0f : 1.0f);
        EXPECT_EQ(vertex.a, 1.0f);
    }

    // A zero width divides nothing: u is the point's x.
    int flat = -1, flatCount = 0;
    MeshUtils::TesselatePolygon(mContext, {0, 100}, kSquare, flat, flatCount);
    for (int i = 0; i < flatCount; ++i)
    {
        EXPECT_EQ(mContext->GetVertices()[flat + i].u, mContext->GetVertices()[flat + i].x);
    }
}

TEST_F(TesselatePolygonTest, FollowsTheBlockRule)
{
    int offset = -1, count = 0;
    MeshUtils::TesselatePolygon(mContext, Vector2::ONE, kSquare, offset, count);
    const int first = offset;
    // Same size and a known offset: the block is kept, and false reports that no new one was
    // taken.
    EXPECT_FALSE(MeshUtils::TesselatePolygon(mContext, Vector2::ONE, kSquare, offset, count));
    EXPECT_EQ(offset, first);
    // A count that differs from the 6 vertices needed forces a new block, and the call corrects
    // the count.
    count = 10;
    EXPECT_TRUE(MeshUtils::TesselatePolygon(mContext, Vector2::ONE, kSquare, offset, count));
    EXPECT_NE(offset, first);
    EXPECT_EQ(count, 6);
    // A matching count isn't enough: offset -1 means no block is held yet.
    int fresh = -1, freshCount = 6;
    EXPECT_TRUE(MeshUtils::TesselatePolygon(mContext, Vector2::ONE, kSquare, fresh, freshCount));
    EXPECT_NE(fresh, offset);

    // No area: a first build still takes an empty block.
    int none = -1, noneCount = 0;
    EXPECT_TRUE(MeshUtils::TesselatePolygon(mContext, Vector2::ONE, Region{{0, 0}, {1, 1}, {2, 2}}, none, noneCount));
    EXPECT_EQ(noneCount, 0);
    EXPECT_EQ(none, mContext->GetVertexCount());
}

TEST_F(TesselatePolygonTest, PointsThatAreNotFiniteAreLeftOutOfTheRing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Dropping the two bad points leaves the four corners of `kSquare`, hence two triangles.
    const Region withHoles{{-50, -50}, {nan, 0}, {-50, 50}, {50, 50}, {std::numeric_limits<float>::infinity(), 3},
                           {50, -50}};
    int offset = -1, count = 0;
    MeshUtils::TesselatePolygon(mContext, {100, 100}, withHoles, offset, count);
    EXPECT_EQ(count, 6);
    for (int i = 0; i < count; ++i)
    {
        // NaN compares unequal to everything, so this also catches a bad point that got through.
        EXPECT_EQ(std::fabs(mContext->GetVertices()[offset + i].x), 50.0f);
    }
}
} // namespace
} // namespace Tvr
