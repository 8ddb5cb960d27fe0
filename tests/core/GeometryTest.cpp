/*
 * Checks Vector2 arithmetic and line geometry first, then Region, a polygon whose last point joins
 * back to its first. Many Region cases query one constant unit square, wound counter-clockwise
 * with y up. The expectations fix conventions that callers depend on, such as half-open
 * boundaries, signed area and a rotation direction opposite to the sign of AngleTo. They also fix
 * results for degenerate input, where a plain formula would divide by zero.
 */
#include "engine/core/Region.h"
#include "engine/core/Vector2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Tvr::Region;
using Tvr::Vector2;

constexpr float kTolerance = 1e-5f;

void ExpectNear(const Vector2& actual, const Vector2& expected, const char* note = "", float tolerance = kTolerance)
{
    SCOPED_TRACE(note);
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Compares in order, so the same polygon listed from another corner fails.
void ExpectPoints(const Region& region, std::initializer_list<Vector2> expected, const char* note = "",
                  float tolerance = kTolerance)
{
    SCOPED_TRACE(note);
    // This has to be an ASSERT: it leaves the helper before the loop could index past the end of a
    // shorter region. The calling test still goes on.
    ASSERT_EQ(region.GetPointCount(), expected.size());
    size_t i = 0;
    for (const Vector2& point : expected)
    {
        SCOPED_TRACE(i);
        ExpectNear(region.GetPoints()[i++], point, "", tolerance);
    }
}

// Counter-clockwise when y grows upward.
const Region kUnitSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
} // namespace

TEST(Vector2, DivisionLeavesZeroComponentsUndivided)
{
    // Plain 0 / 0 would be NaN, so a component that is exactly zero stays zero. Normalized must
    // give the same for a zero vector, whose length is 0.
    const Vector2 zeroByZero = Vector2::ZERO / 0.0f;
    EXPECT_EQ(zeroByZero, Vector2::ZERO);
    EXPECT_FALSE(std::isnan(zeroByZero.x) || std::isnan(zeroByZero.y));
    EXPECT_EQ(Vector2::ZERO.Normalized(), Vector2::ZERO);

    const Vector2 half = Vector2(0.0f, 3.0f) / 0.0f;
    EXPECT_EQ(half.x, 0.0f);
    EXPECT_TRUE(std::isinf(half.y)) << "only exact zeros are spared";
    ExpectNear(Vector2(3, 4).Normalized(), {0.6f, 0.8f});
    EXPECT_EQ(Vector2(2, 3) * Vector2(4, 5), Vector2(8, 15));
    EXPECT_EQ(2.0f * Vector2(1, -2) - Vector2::ONE, Vector2(1, -5));
}

TEST(Vector2, AngleToIsSignedDegreesCounterClockwisePositive)
{
    struct Row
    {
        Vector2 from, to;
        float degrees;
    };
    // Length has no effect, and a half turn is +180, not -180. From {1, 0} to {-1, -1} both the
    // cross and the dot product are -1, which atan2 places at -135 degrees.
    const Row rows[] = {
        {{1, 0}, {0, 1}, 90.0f}, {{0, 1}, {1, 0}, -90.0f},    {{1, 0}, {-1, 0}, 180.0f}, {{1, 0}, {1, 1}, 45.0f},
        {{2, 0}, {5, 0}, 0.0f},  {{1, 0}, {-1, -1}, -135.0f}, {{0, 0}, {0, 0}, 0.0f}, // atan2(0, 0)
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "(" << row.from.x << "," << row.from.y << ") to (" << row.to.x << ","
                                        << row.to.y << ")");
        EXPECT_NEAR(row.from.AngleTo(row.to), row.degrees, 1e-4f);
    }
}

TEST(Vector2, SegmentsIntersectOnlyOnProperCrossings)
{
    struct Row
    {
        const char* name;
        Vector2 a, b, c, d;
        bool crosses;
    };
    // Each segment must have its end points strictly on opposite sides of the other. In the first
    // row c and d give cross products -2 and 2 against a-b; an end point on the line gives 0 and
    // does not count. In the row "apart" c and d do straddle the line through a and b, but a and b
    // lie on one side of c-d, so both directions have to be tested.
    const Row rows[] = {
        {"proper crossing", {0, 0}, {2, 0}, {1, -1}, {1, 1}, true},
        {"touching at an end point", {0, 0}, {2, 0}, {1, 0}, {1, 1}, false},
        {"shared end point", {0, 0}, {2, 0}, {2, 0}, {3, 1}, false},
        {"collinear overlap", {0, 0}, {2, 0}, {1, 0}, {3, 0}, false},
        {"parallel", {0, 0}, {2, 0}, {0, 1}, {2, 1}, false},
        {"apart", {0, 0}, {1, 0}, {2, -1}, {2, 1}, false},
        {"diagonals of a square", {0, 0}, {1, 1}, {1, 0}, {0, 1}, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Vector2::SegmentsIntersect(row.a, row.b, row.c, row.d), row.crosses);
        EXPECT_EQ(Vector2::SegmentsIntersect(row.c, row.d, row.a, row.b), row.crosses) << "symmetric";
    }
    EXPECT_GT(Vector2::CrossProduct({0, 0}, {1, 0}, {1, 1}), 0.0f) << "left turn is positive when y grows upward";
    EXPECT_LT(Vector2::CrossProduct({0, 0}, {1, 0}, {1, -1}), 0.0f);
}

TEST(Vector2, IntersectionAndClosestPointOnLine)
{
    ExpectNear(Vector2::Intersection({0, 0}, {2, 2}, {0, 2}, {2, 0}), {1, 1});
    ExpectNear(Vector2::Intersection({0, 0}, {1, 0}, {5, 3}, {5, 4}), {5, 0}, "lines, not segments");

    // The projection is a fraction of the way from a to b, limited to 0..1: (2, 3) gives 8 / 16 =
    // 0.5, (-3, 1) gives -0.75 and stops at a, (9, -1) gives 2.25 and stops at b. With a equal to
    // b it would be 0 / 0.
    ExpectNear(Vector2::ClosestPointOnLine({0, 0}, {4, 0}, {2, 3}), {2, 0});
    ExpectNear(Vector2::ClosestPointOnLine({0, 0}, {4, 0}, {-3, 1}), {0, 0}, "clamped before a");
    ExpectNear(Vector2::ClosestPointOnLine({0, 0}, {4, 0}, {9, -1}), {4, 0}, "clamped after b");
    EXPECT_EQ(Vector2::ClosestPointOnLine({2, 3}, {2, 3}, {7, 7}), Vector2(2, 3)) << "zero-length segment";
}

// Under this rule a point on the border of two adjoining squares is inside just one: (1, 0.5)
// belongs to this square but lies on the excluded left edge of a neighbour spanning x = 1 to 2.
TEST(Region, PointInRegionOnTheUnitSquareBoundary)
{
    struct Row
    {
        const char* name;
        Vector2 point;
        bool inside;
    };
    // The half-open rule: right-hand and top edges belong to the square, left-hand and bottom do not.
    const Row rows[] = {
        {"centre", {0.5f, 0.5f}, true},
        {"right edge", {1, 0.5f}, true},
        {"top edge", {0.5f, 1}, true},
        {"top-right corner", {1, 1}, true},
        {"left edge", {0, 0.5f}, false},
        {"bottom edge", {0.5f, 0}, false},
        {"bottom-left corner", {0, 0}, false},
        {"bottom-right corner", {1, 0}, false},
        {"top-left corner", {0, 1}, false},
        {"right of the square", {2, 0.5f}, false},
        {"left of the square", {-1, 0.5f}, false},
        {"above", {0.5f, 1.5f}, false},
    };
    const Region clockwise{{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(kUnitSquare.PointInRegion(row.point), row.inside);
        EXPECT_EQ(clockwise.PointInRegion(row.point), row.inside) << "orientation does not matter";
    }
}

TEST(Region, PointInRegionOnConcaveAndDegenerateOutlines)
{
    // A U shape: the notch between the arms is outside, the arms inside.
    const Region u{{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    // At y = 2 a horizontal ray from x = 0.5 meets one edge to the left or three to the right, an
    // odd number, so the point is inside. From x = 1.5 it meets two either way and is outside.
    EXPECT_TRUE(u.PointInRegion({0.5f, 2}));
    EXPECT_TRUE(u.PointInRegion({2.5f, 2}));
    EXPECT_FALSE(u.PointInRegion({1.5f, 2}));
    EXPECT_TRUE(u.PointInRegion({1.5f, 0.5f}));
    // A ray through a vertex that joins an edge going up and one going down counts once.
    const Region diamond{{1, 0}, {2, 1}, {1, 2}, {0, 1}};
    // Both points are level with the corners (2, 1) and (0, 1), so a horizontal ray hits a vertex
    // exactly. Counting both edges there would make the number even and report outside.
    EXPECT_TRUE(diamond.PointInRegion({0.5f, 1}));
    EXPECT_TRUE(diamond.PointInRegion({1, 1}));

    EXPECT_FALSE(Region({{0, 0}, {2, 0}}).PointInRegion({1, 0})) << "two points enclose nothing";
    EXPECT_FALSE(Region().PointInRegion({0, 0}));
}

TEST(Region, MeasuresAndEmptyRegions)
{
    EXPECT_FLOAT_EQ(kUnitSquare.GetArea(), 1.0f);
    EXPECT_FLOAT_EQ(Region({{0, 1}, {1, 1}, {1, 0}, {0, 0}}).GetArea(), -1.0f) << "clockwise is negative";
    EXPECT_FLOAT_EQ(Region({{0, 0}, {4, 0}, {0, 3}}).GetArea(), 6.0f);
    // For the square both kinds of centroid agree. In the next case the doubled corner (3, 0)
    // counts twice, giving 6 / 4 = 1.5 and 3 / 4 = 0.75, where the area centroid is (1, 1).
    ExpectNear(kUnitSquare.GetCentroid(), {0.5f, 0.5f});
    // The plain average of the points, not the area centroid.
    ExpectNear(Region({{0, 0}, {3, 0}, {3, 0}, {0, 3}}).GetCentroid(), {1.5f, 0.75f});

    Vector2 min, max;
    Region({{2, -1}, {-3, 4}, {1, 7}}).GetExtents(min, max);
    EXPECT_EQ(min, Vector2(-3, -1));
    EXPECT_EQ(max, Vector2(2, 7));
    EXPECT_EQ(Region({{2, -1}, {-3, 4}, {1, 7}}).GetSize(), Vector2(5, 8));
    // A search that started from zero instead of from a real point would report a minimum of (0,
    // 0) here.
    Region({{4, 5}}).GetExtents(min, max);
    EXPECT_EQ(min, Vector2(4, 5));
    EXPECT_EQ(max, Vector2(4, 5));

    const Region empty;
    // Preset to 9 so that zeros prove the outputs are written even without points.
    min = max = Vector2(9, 9);
    empty.GetExtents(min, max);
    EXPECT_EQ(min, Vector2::ZERO);
    EXPECT_EQ(max, Vector2::ZERO);
    EXPECT_EQ(empty.GetCentroid(), Vector2::ZERO);
    EXPECT_EQ(empty.GetSize(), Vector2::ZERO);
    EXPECT_EQ(empty.GetArea(), 0.0f);
    EXPECT_EQ(empty.ClosestPointOnEdge({3, 4}), Vector2(3, 4));
    EXPECT_EQ(empty.ApplyOffset({1, 1}).GetPointCount(), 0u);
    EXPECT_EQ(empty.Inflate(1).GetPointCount(), 0u);
    EXPECT_EQ(empty.ApplyRotation(45).GetPointCount(), 0u);
    EXPECT_EQ(empty.AlignCentroid({5, 5}).GetPointCount(), 0u);
}

TEST(Region, EqualsComparesPointByPointWithinATenThousandth)
{
    const Region base{{0, 0}, {1, 0}, {1, 1}};
    EXPECT_TRUE(base.Equals(Region({{0.00005f, 0}, {1, 0}, {1, 1}})));
    EXPECT_FALSE(base.Equals(Region({{0.0002f, 0}, {1, 0}, {1, 1}})));
    EXPECT_FALSE(base.Equals(Region({{0, 0}, {1, 0}})));
    EXPECT_FALSE(base.Equals(Region({{1, 0}, {1, 1}, {0, 0}}))) << "same polygon, other first corner";
    EXPECT_TRUE(Region().Equals(Region()));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN compares false with everything, so a test that only looks for a difference above the
    // limit would call these equal.
    EXPECT_FALSE(Region({{nan, 0}}).Equals(Region({{nan, 0}})));
}

TEST(Region, IntersectsNeedsOverlapNotJustContact)
{
    struct Row
    {
        const char* name;
        Region other;
        bool intersects;
    };
    // The nested rows have no crossing edges and depend on testing a point of each region against
    // the other; the narrow bar has no corner inside and depends on the edges. The two corner rows
    // hold the same square, but starting at (2, 1), outside, or at (1, 1), on the included corner,
    // changes the answer.
    const Row rows[] = {
        {"shares only an edge", Region{{1, 0}, {2, 0}, {2, 1}, {1, 1}}, false},
        {"touches at a corner", Region{{2, 1}, {2, 2}, {1, 2}, {1, 1}}, false},
        // The first-point test counts a touching corner that lies on the inside part of the outline.
        {"first point on the top-right corner", Region{{1, 1}, {2, 1}, {2, 2}, {1, 2}}, true},
        {"fully inside", Region{{0.25f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}}, true},
        {"fully around", Region{{-1, -1}, {2, -1}, {2, 2}, {-1, 2}}, true},
        {"edges cross, no corner inside", Region{{0.4f, -1}, {0.6f, -1}, {0.6f, 2}, {0.4f, 2}}, true},
        {"apart", Region{{3, 3}, {4, 3}, {4, 4}}, false},
        {"empty", Region{}, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(kUnitSquare.Intersects(row.other), row.intersects);
        EXPECT_EQ(row.other.Intersects(kUnitSquare), row.intersects);
    }
}

TEST(Region, IntersectsLineSegmentKeepsTheCrossingNearestTheStart)
{
    Vector2 out(-9, -9);
    ASSERT_TRUE(kUnitSquare.IntersectsLineSegment({-1, 0.5f}, {2, 0.5f}, out));
    ExpectNear(out, {0, 0.5f});
    ASSERT_TRUE(kUnitSquare.IntersectsLineSegment({2, 0.5f}, {-1, 0.5f}, out));
    ExpectNear(out, {1, 0.5f}, "from the other side the right edge is nearer");
    ASSERT_TRUE(kUnitSquare.IntersectsLineSegment({0.5f, 0.5f}, {0.5f, 3}, out));
    ExpectNear(out, {0.5f, 1}, "a segment starting inside meets the edge it leaves through");
    // Unlike Vector2::SegmentsIntersect, touching the end point of an edge counts here.
    ASSERT_TRUE(kUnitSquare.IntersectsLineSegment({-1, -1}, {2, 2}, out));
    ExpectNear(out, {0, 0}, "through a corner");

    // The bottom edge is parallel to the segment and gives no single crossing; the hits come from
    // the side edges at (0, 0) and (1, 0), and the nearer one is kept.
    ASSERT_TRUE(kUnitSquare.IntersectsLineSegment({-1, 0}, {2, 0}, out));
    ExpectNear(out, {0, 0}, "along the bottom edge it still meets the side edges");

    // Reset because out still holds the last hit; a write by any of the four misses below then
    // shows.
    out = Vector2(-9, -9);
    EXPECT_FALSE(kUnitSquare.IntersectsLineSegment({-2, 0.5f}, {-1, 0.5f}, out)) << "stops short";
    EXPECT_FALSE(kUnitSquare.IntersectsLineSegment({0.2f, 0.2f}, {0.8f, 0.8f}, out)) << "wholly inside";
    EXPECT_FALSE(kUnitSquare.IntersectsLineSegment({0.2f, 0}, {0.8f, 0}, out)) << "lies along an edge";
    EXPECT_FALSE(Region({{0, 0}}).IntersectsLineSegment({-1, 0}, {1, 0}, out));
    EXPECT_EQ(out, Vector2(-9, -9)) << "out is untouched without a hit";

    ASSERT_TRUE(Region({{0, -1}, {0, 1}}).IntersectsLineSegment({-1, 0}, {1, 0}, out)) << "two-point region";
    ExpectNear(out, {0, 0});
}

TEST(Region, ClosestPointOnEdgeAndSegment)
{
    ExpectNear(kUnitSquare.ClosestPointOnEdge({2, 0.5f}), {1, 0.5f});
    ExpectNear(kUnitSquare.ClosestPointOnEdge({0.5f, 0.1f}), {0.5f, 0}, "from inside");
    ExpectNear(kUnitSquare.ClosestPointOnEdge({-1, -1}), {0, 0});
    ExpectNear(kUnitSquare.ClosestPointOnEdge({-0.5f, 0.3f}), {0, 0.3f}, "on the closing edge");

    // The point comes first here, while Vector2::ClosestPointOnLine takes it last. The square's
    // own outline plays no part in the result.
    ExpectNear(kUnitSquare.ClosestPointOnSegment({5, 5}, {0, 0}, {2, 0}), {2, 0});
    ExpectNear(kUnitSquare.ClosestPointOnSegment({1, 5}, {0, 0}, {2, 0}), {1, 0});
}

TEST(Region, ClosestPointOnEdgeWithRepeatedPointsStaysFinite)
{
    // Outlines often repeat their first point at the end, or hold a doubled point from editing; such a
    // zero-length edge has its point as nearest instead of poisoning the result with NaN.
    const Region closedTwice{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    ExpectNear(closedTwice.ClosestPointOnEdge({2, 0.5f}), {1, 0.5f});
    const Region doubled{{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The zero-length edge comes directly before the edge that holds the answer. A NaN distance
    // kept as the best so far would block that edge, since no comparison with it is true.
    ExpectNear(doubled.ClosestPointOnEdge({2, 0.5f}), {1, 0.5f});
    EXPECT_EQ(Region({{3, 4}}).ClosestPointOnEdge({0, 0}), Vector2(3, 4));
    EXPECT_EQ(kUnitSquare.ClosestPointOnSegment({5, 5}, {2, 2}, {2, 2}), Vector2(2, 2));
}

TEST(Region, TransformsReturnNewRegionsAndLeaveTheSourceAlone)
{
    const Region source = kUnitSquare;
    ExpectPoints(source.ApplyScale({2, 3}), {{0, 0}, {2, 0}, {2, 3}, {0, 3}});
    ExpectPoints(Region({{1, 1}, {2, 1}}).ApplyScale({2, 2}), {{2, 2}, {4, 2}}, "about the origin");
    ExpectPoints(source.ApplyOffset({-1, 2}), {{-1, 2}, {0, 2}, {0, 3}, {-1, 3}});
    // Each coordinate moves away from the centroid on its own axis: (0, 0) lies left of and below
    // (0.5, 0.5) and goes to (-1, -1). A corner thus moves by the full amount on both axes.
    ExpectPoints(source.Inflate(1), {{-1, -1}, {2, -1}, {2, 2}, {-1, 2}});
    // The apex is level with the centroid in x and keeps that coordinate.
    ExpectPoints(Region({{0, 0}, {2, 0}, {1, 3}}).Inflate(0.5f), {{-0.5f, -0.5f}, {2.5f, -0.5f}, {1, 3.5f}});
    ExpectPoints(source.AlignCentroid({10, 20}), {{9.5f, 19.5f}, {10.5f, 19.5f}, {10.5f, 20.5f}, {9.5f, 20.5f}});
    EXPECT_TRUE(source.Equals(kUnitSquare));
}

TEST(Region, RotationTurnsClockwiseWithYUp)
{
    // The centroid is (0, 0), and (1, 0) turns to (0, -1). Since AngleTo counts counter-clockwise
    // as positive, its result needs the opposite sign to serve as a rotation.
    ExpectPoints(Region({{1, 0}, {-1, 0}}).ApplyRotation(90), {{0, -1}, {0, 1}});
    ExpectPoints(Region({{1, 0}, {-1, 0}}).ApplyRotation(180), {{-1, 0}, {1, 0}});
    // The given point replaces the region's own centroid as the pivot, so the corner (0, 0) stays
    // and (1, 1) goes to (1, -1).
    ExpectPoints(kUnitSquare.ApplyRotationWithCentroid(90, {0, 0}), {{0, 0}, {0, -1}, {1, -1}, {1, 0}});
    const Region turned = kUnitSquare.ApplyRotation(37);
    ExpectNear(turned.GetCentroid(), kUnitSquare.GetCentroid());
    EXPECT_NEAR(turned.GetArea(), 1.0f, kTolerance) << "rotation keeps area and orientation";
    // Turning back restores the corners within the tolerance of Equals, not necessarily bit for
    // bit.
    EXPECT_TRUE(turned.ApplyRotation(-37).Equals(kUnitSquare));
}
