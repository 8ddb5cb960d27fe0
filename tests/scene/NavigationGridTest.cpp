#include "engine/scene/NavigationGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using Tvr::NavigationGrid;
using Tvr::Region;
using Tvr::Vector2;

namespace
{
constexpr float kSqrt2 = 1.4142135f;
constexpr float kPointRequired = 0.5f; // an agent of radius 0

Region Rect(float x0, float y0, float x1, float y1)
{
    return Region{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Cell index of the cell whose centre is (cx, cy) in region coordinates, for a grid of cell size 1.
int CellOf(const NavigationGrid& grid, float cx, float cy)
{
    return grid.GetCellAt(Vector2(cx, cy));
}

// Every leg of a path must keep its line of sight; unless points were moved off walls afterwards, the
// resampling keeps legs at most four cells long.
void ExpectWalkable(const NavigationGrid& grid, const std::vector<Vector2>& path, float required, bool resampled = true)
{
    for (size_t i = 0; i + 1 < path.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(grid.LineOfSight(path[i], path[i + 1], required));
        if (resampled)
        {
            EXPECT_LE(path[i].Distance(path[i + 1]), 4.0f * grid.GetCellSize() + 1e-3f);
        }
    }
}

TEST(NavigationGrid, SquareGivesRingOfBlockedCellsAroundWalkableInterior)
{
    NavigationGrid grid;
    // The extent is a whole number of cells: the last column's centre (10.5) lies beyond the square.
    ASSERT_EQ(grid.Build({Rect(0, 0, 10, 10)}, 1.0f), 0);
    EXPECT_EQ(grid.GetWidth(), 12);
    EXPECT_EQ(grid.GetHeight(), 12);
    EXPECT_EQ(grid.GetOrigin(), Vector2(-1.0f, -1.0f));
    int walkable = 0;
    for (int y = 0; y < 12; ++y)
    {
        for (int x = 0; x < 12; ++x)
        {
            const bool ring = x == 0 || y == 0 || x == 11 || y == 11;
            const bool usable = grid.PassableAt(x, y, kPointRequired);
            EXPECT_EQ(usable, !ring) << x << "," << y;
            walkable += usable ? 1 : 0;
        }
    }
    EXPECT_EQ(walkable, 100);

    // A fractional extent rounds up.
    ASSERT_EQ(grid.Build({Rect(0, 0, 10.5f, 3)}, 1.0f), 0);
    EXPECT_EQ(grid.GetWidth(), 13);
    EXPECT_EQ(grid.GetHeight(), 5);
}

TEST(NavigationGrid, BuildFailuresLeaveTheGridEmpty)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        std::vector<Region> regions;
        float cellSize;
        int result;
    };
    const Case cases[] = {
        {"zero cell size", {Rect(0, 0, 10, 10)}, 0.0f, 1},
        {"negative cell size", {Rect(0, 0, 10, 10)}, -1.0f, 1},
        {"NaN cell size", {Rect(0, 0, 10, 10)}, nan, 1},
        {"infinite cell size", {Rect(0, 0, 10, 10)}, inf, 1},
        {"no regions", {}, 1.0f, 1},
        {"regions without points", {Region(), Region()}, 1.0f, 1},
        {"1025 x 1025", {Rect(0, 0, 1023, 1023)}, 1.0f, 2},
        {"one row too wide", {Rect(0, 0, 1e9f, 0)}, 1.0f, 2},
        {"huge extent", {Rect(-1e30f, -1e30f, 1e30f, 1e30f)}, 1.0f, 2},
        {"infinite extent", {Rect(0, 0, inf, 10)}, 1.0f, 2},
        {"NaN extent", {Region{{nan, 0}, {1, 0}, {1, 1}}}, 1.0f, 2},
        {"tiny cells", {Rect(0, 0, 10, 10)}, 1e-6f, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NavigationGrid grid;
        ASSERT_EQ(grid.Build({Rect(0, 0, 4, 4)}, 1.0f), 0);
        EXPECT_EQ(grid.Build(c.regions, c.cellSize), c.result);
        EXPECT_TRUE(grid.IsEmpty());
        EXPECT_EQ(grid.GetCellCount(), 0);
        EXPECT_EQ(grid.GetCellSize(), 0.0f);
        EXPECT_TRUE(grid.GetClearance().empty());
        std::vector<Vector2> path{Vector2(1, 1)};
        EXPECT_FALSE(grid.FindPath(Vector2(1, 1), Vector2(2, 2), 0.0f, true, path));
        EXPECT_TRUE(path.empty());
        EXPECT_EQ(grid.GetCellAt(Vector2(1, 1)), -1);
        EXPECT_EQ(grid.ClearanceAt(Vector2(1, 1)), 0.0f);
        EXPECT_FALSE(grid.LineOfSight(Vector2(1, 1), Vector2(1, 1), kPointRequired));
        EXPECT_EQ(grid.GetDistanceField(Vector2(1, 1), kPointRequired), nullptr);
    }
}

TEST(NavigationGrid, LargestGridIsBuiltAndRegionsWithoutPointsAreIgnored)
{
    NavigationGrid grid;
    ASSERT_EQ(grid.Build({Region(), Rect(0, 0, 1022, 1022)}, 1.0f), 0);
    EXPECT_EQ(grid.GetWidth(), 1024);
    EXPECT_EQ(grid.GetHeight(), 1024);
    std::vector<Vector2> path;
    ASSERT_TRUE(grid.FindPath(Vector2(0.5f, 0.5f), Vector2(1021.5f, 1021.5f), 0.0f, false, path));
    EXPECT_EQ(path.front(), Vector2(0.5f, 0.5f));
    EXPECT_EQ(path.back(), Vector2(1021.5f, 1021.5f));
}

TEST(NavigationGrid, OverlappingRegionsAddUp)
{
    NavigationGrid grid;
    ASSERT_EQ(grid.Build({Rect(0, 0, 6, 2), Rect(4, 0, 10, 2)}, 1.0f), 0);
    for (float x = 0.5f; x < 10.0f; x += 1.0f)
    {
        EXPECT_TRUE(grid.Passable(CellOf(grid, x, 0.5f), kPointRequired)) << x;
    }
}

TEST(NavigationGrid, ClearanceIsChamferDistanceToNearestBlockedCell)
{
    NavigationGrid grid;
    // An L: the cell centred at (3.5, 3.5) touches the blocked inner corner (4.5, 4.5) only diagonally.
    ASSERT_EQ(grid.Build({Rect(0, 0, 10, 4), Rect(0, 0, 4, 10)}, 1.0f), 0);
    const std::vector<float>& clearance = grid.GetClearance();
    EXPECT_FLOAT_EQ(clearance[CellOf(grid, 0.5f, 0.5f)], 1.0f);
    EXPECT_FLOAT_EQ(clearance[CellOf(grid, 3.5f, 0.5f)], 1.0f);
    EXPECT_FLOAT_EQ(clearance[CellOf(grid, 3.5f, 3.5f)], kSqrt2);
    EXPECT_FLOAT_EQ(clearance[CellOf(grid, 1.5f, 1.5f)], 2.0f);
    EXPECT_FLOAT_EQ(clearance[CellOf(grid, 2.5f, 2.5f)], 2.0f * kSqrt2); // two diagonal steps to the corner
    EXPECT_FLOAT_EQ(clearance[CellOf(grid, 4.5f, 4.5f)], 0.0f);

    // Radius 0 makes every walkable cell usable; a radius of one cell (required 1.5) drops clearance 1
    // and sqrt 2.
    const float oneCell = 1.0f / grid.GetCellSize() + 0.5f;
    EXPECT_TRUE(grid.Passable(CellOf(grid, 0.5f, 0.5f), kPointRequired));
    EXPECT_TRUE(grid.Passable(CellOf(grid, 3.5f, 3.5f), kPointRequired));
    EXPECT_FALSE(grid.Passable(CellOf(grid, 0.5f, 0.5f), oneCell));
    EXPECT_FALSE(grid.Passable(CellOf(grid, 3.5f, 3.5f), oneCell));
    EXPECT_TRUE(grid.Passable(CellOf(grid, 2.5f, 2.5f), oneCell));

    // Blocked cells never count as usable, even for a required clearance of 0 or below.
    EXPECT_FALSE(grid.Passable(0, 0.0f));
    EXPECT_FALSE(grid.Passable(0, -5.0f));
    EXPECT_FALSE(grid.Passable(-1, kPointRequired));
    EXPECT_FALSE(grid.Passable(grid.GetCellCount(), kPointRequired));
    EXPECT_FALSE(grid.PassableAt(-1, 1, kPointRequired));
    EXPECT_FALSE(grid.PassableAt(1, grid.GetHeight(), kPointRequired));
}

TEST(NavigationGrid, ClearanceAtInterpolatesAndIsZeroAtTheEdge)
{
    NavigationGrid grid;
    ASSERT_EQ(grid.Build({Rect(0, 0, 10, 10)}, 2.0f), 0);
    // Cell size 2: width 7, origin (-2, -2); the cell (1, 1) is centred at (1, 1) with clearance 1.
    EXPECT_FLOAT_EQ(grid.ClearanceAt(Vector2(1, 1)), 1.0f);
    EXPECT_FLOAT_EQ(grid.ClearanceAt(Vector2(3, 3)), 2.0f);
    // Halfway between clearance 1 at (1, 3) and 2 at (3, 3).
    EXPECT_FLOAT_EQ(grid.ClearanceAt(Vector2(2, 3)), 1.5f);
    // Within half a cell of the grid's edge, and beyond it.
    EXPECT_EQ(grid.ClearanceAt(Vector2(-1.5f, 5)), 0.0f);
    EXPECT_EQ(grid.ClearanceAt(Vector2(11.5f, 5)), 0.0f);
    EXPECT_EQ(grid.ClearanceAt(Vector2(5, 1e30f)), 0.0f);
    EXPECT_EQ(grid.ClearanceAt(Vector2(std::nanf(""), 5)), 0.0f);
}

TEST(NavigationGrid, CellLookupsAndGeometry)
{
    NavigationGrid grid;
    ASSERT_EQ(grid.Build({Rect(0, 0, 10, 10)}, 1.0f), 0);
    EXPECT_EQ(grid.GetCellAt(Vector2(-1, -1)), 0);
    EXPECT_EQ(grid.GetCellAt(Vector2(0.5f, 0.5f)), 13);
    EXPECT_EQ(grid.GetCellAt(Vector2(-1.01f, 0)), -1);
    EXPECT_EQ(grid.GetCellAt(Vector2(11, 0)), -1);
    EXPECT_EQ(grid.GetCellAt(Vector2(std::nanf(""), 0)), -1);
    EXPECT_EQ(grid.GetCellAt(Vector2(0, 1e38f)), -1);
    EXPECT_EQ(grid.GetCellCenter(13), Vector2(0.5f, 0.5f));

    // The point's own cell when usable, else the nearest usable centre, lowest index on ties.
    EXPECT_EQ(grid.ResolvePassableCell(Vector2(5.2f, 5.7f), kPointRequired), CellOf(grid, 5.5f, 5.5f));
    EXPECT_EQ(grid.ResolvePassableCell(Vector2(-5, 5.1f), kPointRequired), CellOf(grid, 0.5f, 5.5f));
    EXPECT_EQ(grid.ResolvePassableCell(Vector2(-5, 5), kPointRequired), CellOf(grid, 0.5f, 4.5f));
    EXPECT_EQ(grid.ResolvePassableCell(Vector2(-5, -5), kPointRequired), CellOf(grid, 0.5f, 0.5f));
    // (5, -0.5) is as near to (4.5, 0.5) as to (5.5, 0.5): the lower index wins.
    EXPECT_EQ(grid.FindNearestPassableCell(Vector2(5, -0.5f), kPointRequired), CellOf(grid, 4.5f, 0.5f));
    EXPECT_EQ(grid.FindNearestPassableCell(Vector2(5, 5), 100.0f), -1);
    EXPECT_EQ(grid.FindNearestPassableCell(Vector2(std::nanf(""), 5), kPointRequired), -1);
}

TEST(NavigationGrid, DiagonalStepsNeverCutCorners)
{
    NavigationGrid grid;
    // Two squares meeting only at the corner (4, 4): the cells on either side of it are diagonal
    // neighbours whose shared orthogonal neighbours are both blocked.
    ASSERT_EQ(grid.Build({Rect(0, 0, 4, 4), Rect(4, 4, 8, 8)}, 1.0f), 0);
    const int lower = CellOf(grid, 3.5f, 3.5f);
    const int upper = CellOf(grid, 4.5f, 4.5f);
    ASSERT_TRUE(grid.Passable(lower, kPointRequired));
    ASSERT_TRUE(grid.Passable(upper, kPointRequired));
    EXPECT_FALSE(grid.EnterableFrom(lower, 6, kPointRequired));
    EXPECT_FALSE(grid.EnterableFrom(upper, 2, kPointRequired));
    EXPECT_TRUE(grid.EnterableFrom(lower, 2, kPointRequired));
    EXPECT_TRUE(grid.EnterableFrom(lower, 1, kPointRequired));
    EXPECT_FALSE(grid.EnterableFrom(lower, 8, kPointRequired));
    EXPECT_FALSE(grid.EnterableFrom(0, 2, kPointRequired)); // from the ring toward outside the grid

    std::vector<float> distances;
    grid.FloodFromCell(lower, kPointRequired, distances);
    EXPECT_EQ(distances[static_cast<size_t>(upper)], Tvr::UNREACHED);
    EXPECT_FLOAT_EQ(distances[static_cast<size_t>(CellOf(grid, 2.5f, 2.5f))], kSqrt2);
    EXPECT_FLOAT_EQ(distances[static_cast<size_t>(CellOf(grid, 0.5f, 2.5f))], 2.0f + kSqrt2);

    // A single blocked orthogonal neighbour is enough to forbid the diagonal: the way round costs 2.
    ASSERT_EQ(grid.Build({Rect(0, 0, 2, 1), Rect(1, 1, 2, 2)}, 1.0f), 0);
    ASSERT_TRUE(grid.Passable(CellOf(grid, 1.5f, 1.5f), kPointRequired));
    ASSERT_FALSE(grid.Passable(CellOf(grid, 0.5f, 1.5f), kPointRequired));
    EXPECT_FALSE(grid.EnterableFrom(CellOf(grid, 0.5f, 0.5f), 6, kPointRequired));
    EXPECT_TRUE(grid.EnterableFrom(CellOf(grid, 1.5f, 0.5f), 5, kPointRequired));
    grid.FloodFromCell(CellOf(grid, 0.5f, 0.5f), kPointRequired, distances);
    EXPECT_FLOAT_EQ(distances[static_cast<size_t>(CellOf(grid, 1.5f, 1.5f))], 2.0f);
}

TEST(NavigationGrid, LineOfSight)
{
    NavigationGrid grid;
    // A U: two arms joined along the bottom, a wall between them from y 2 up.
    ASSERT_EQ(grid.Build({Rect(0, 0, 10, 2), Rect(0, 0, 3, 10), Rect(7, 0, 10, 10)}, 1.0f), 0);
    EXPECT_TRUE(grid.LineOfSight(Vector2(1, 9), Vector2(1, 1), kPointRequired));
    EXPECT_TRUE(grid.LineOfSight(Vector2(1, 1), Vector2(9, 1), kPointRequired));
    EXPECT_FALSE(grid.LineOfSight(Vector2(1, 9), Vector2(9, 9), kPointRequired));
    // a = b checks that one cell.
    EXPECT_TRUE(grid.LineOfSight(Vector2(1, 5), Vector2(1, 5), kPointRequired));
    EXPECT_FALSE(grid.LineOfSight(Vector2(5, 5), Vector2(5, 5), kPointRequired));
    // Leaving the grid, or starting outside it.
    EXPECT_FALSE(grid.LineOfSight(Vector2(1, 1), Vector2(1, 1e30f), kPointRequired));
    EXPECT_FALSE(grid.LineOfSight(Vector2(-50, 1), Vector2(1, 1), kPointRequired));
    EXPECT_FALSE(grid.LineOfSight(Vector2(1, 1), Vector2(std::nanf(""), 1), kPointRequired));
    // A wider agent no longer fits along the single-cell rim next to the wall.
    EXPECT_FALSE(grid.LineOfSight(Vector2(0.5f, 1), Vector2(0.5f, 9), 1.5f));
    EXPECT_TRUE(grid.LineOfSight(Vector2(1.5f, 1.5f), Vector2(1.5f, 8.5f), 1.5f));
}

TEST(NavigationGrid, PathGoesAroundWallsAndIsDeterministic)
{
    NavigationGrid grid;
    ASSERT_EQ(grid.Build({Rect(0, 0, 10, 2), Rect(0, 0, 3, 10), Rect(7, 0, 10, 10)}, 1.0f), 0);
    const Vector2 start(1.2f, 9.1f);
    const Vector2 goal(8.7f, 8.8f);
    for (const float radius : {0.0f, 0.4f})
    {
        SCOPED_TRACE(radius);
        const float required = radius / grid.GetCellSize() + 0.5f;
        for (const bool bias : {false, true})
        {
            std::vector<Vector2> path;
            ASSERT_TRUE(grid.FindPath(start, goal, radius, bias, path));
            ASSERT_GE(path.size(), 3u);
            EXPECT_EQ(path.front(), start);
            EXPECT_EQ(path.back(), goal);
            ExpectWalkable(grid, path, required, !bias);
            // The path dips into the bottom corridor.
            float lowest = path.front().y;
            for (const Vector2& point : path)
            {
                lowest = std::min(lowest, point.y);
            }
            EXPECT_LT(lowest, 2.0f);

            // The same request again (now from the cache), and on a second grid built alike.
            std::vector<Vector2> again;
            ASSERT_TRUE(grid.FindPath(start, goal, radius, bias, again));
            EXPECT_EQ(again, path);
            NavigationGrid other;
            ASSERT_EQ(other.Build({Rect(0, 0, 10, 2), Rect(0, 0, 3, 10), Rect(7, 0, 10, 10)}, 1.0f), 0);
            ASSERT_TRUE(other.FindPath(start, goal, radius, bias, again));
            EXPECT_EQ(again, path);
        }
    }
}

TEST(NavigationGrid, SameCellPathIsStartAndGoal)
{
    NavigationGrid grid;
    ASSERT_EQ(grid.Build({Rect(0, 0, 10, 10)}, 1.0f), 0);
    std::vector<Vector2> path;
    ASSERT_TRUE(grid.FindPath(Vector2(4.1f, 4.2f), Vector2(4.8f, 4.9f), 0.0f, false, path));
    EXPECT_EQ(path, (std::vector<Vector2>{Vector2(4.1f, 4.2f), Vector2(4.8f, 4.9f)}));
}

TEST(NavigationGrid, GoalInsideAWallEndsAtNearestUsableCentre)
{
    NavigationGrid grid;
    // Two rooms joined on the left; the wall between them spans y 4 to 6 from x 2 rightward.
    ASSERT_EQ(grid.Build({Rect(0, 0, 10, 4), Rect(0, 6, 10, 10), Rect(0, 0, 2, 10)}, 1.0f), 0);
    std::vector<Vector2> path;
    ASSERT_TRUE(grid.FindPath(Vector2(8.5f, 1.5f), Vector2(6, 5), 0.0f, false, path));
    // Four centres lie at the same distance from (6, 5); the lowest index, (5.5, 3.5), wins.
    EXPECT_EQ(path.back(), Vector2(5.5f, 3.5f));
    ExpectWalkable(grid, path, kPointRequired);

    // A goal outside the grid altogether.
    ASSERT_TRUE(grid.FindPath(Vector2(1.5f, 1.5f), Vector2(30, 1.2f), 0.0f, false, path));
    EXPECT_EQ(path.back(), Vector2(9.5f, 1.5f));
}

TEST(NavigationGrid, GoalOnAnIslandHeadsForNearestReachableCell)
{
    NavigationGrid grid;
    ASSERT_EQ(grid.Build({Rect(0, 0, 4, 4), Rect(4, 4, 8, 8)}, 1.0f), 0);
    std::vector<Vector2> path;
    ASSERT_TRUE(grid.FindPath(Vector2(0.5f, 0.5f), Vector2(6, 6), 0.0f, false, path));
    EXPECT_EQ(path.front(), Vector2(0.5f, 0.5f));
    EXPECT_EQ(path.back(), Vector2(3.5f, 3.5f));
    ExpectWalkable(grid, path, kPointRequired);
}

TEST(NavigationGrid, StartOutsideTheGridOrInAWallStartsThere)
{
    NavigationGrid grid;
    ASSERT_EQ(grid.Build({Rect(0, 0, 10, 10)}, 1.0f), 0);
    std::vector<Vector2> path;
    ASSERT_TRUE(grid.FindPath(Vector2(-3, 5.5f), Vector2(8.5f, 5.5f), 0.0f, false, path));
    EXPECT_EQ(path.front(), Vector2(-3, 5.5f));
    EXPECT_EQ(path[1], Vector2(0.5f, 5.5f));
    EXPECT_EQ(path.back(), Vector2(8.5f, 5.5f));

    // Far away: the leg toward the grid stays a bounded number of points.
    ASSERT_TRUE(grid.FindPath(Vector2(-1e9f, 5.5f), Vector2(8.5f, 5.5f), 0.0f, true, path));
    EXPECT_LT(path.size(), 100u);
    EXPECT_EQ(path.front(), Vector2(-1e9f, 5.5f));

    // Nowhere at all: no cell is nearest.
    ASSERT_FALSE(grid.FindPath(Vector2(std::nanf(""), 0), Vector2(8.5f, 5.5f), 0.0f, false, path));
    EXPECT_TRUE(path.empty());
    ASSERT_TRUE(grid.FindPath(Vector2(5.5f, 5.5f), Vector2(std::nanf(""), 0), 0.0f, false, path));
    EXPECT_EQ(path.front(), Vector2(5.5f, 5.5f));
}

TEST(NavigationGrid, RadiusDecidesUsableCells)
{
    NavigationGrid grid;
    // A corridor 2 cells wide leads from a 6-wide room to another; its cells have clearance 1.
    ASSERT_EQ(grid.Build({Rect(0, 0, 6, 6), Rect(6, 2, 14, 4), Rect(14, 0, 20, 6)}, 1.0f), 0);
    std::vector<Vector2> path;
    ASSERT_TRUE(grid.FindPath(Vector2(3, 3), Vector2(17, 3), 0.2f, false, path));
    EXPECT_EQ(path.back(), Vector2(17, 3));
    // Too wide for the corridor: heads for the nearest cell it can reach in its own room.
    ASSERT_TRUE(grid.FindPath(Vector2(3, 3), Vector2(17, 3), 1.0f, false, path));
    EXPECT_LT(path.back().x, 6.0f);
    // Too wide for anything.
    EXPECT_FALSE(grid.FindPath(Vector2(3, 3), Vector2(17, 3), 10.0f, false, path));
    EXPECT_TRUE(path.empty());
    EXPECT_FALSE(grid.FindPath(Vector2(3, 3), Vector2(17, 3), std::numeric_limits<float>::infinity(), false, path));
}

TEST(NavigationGrid, NegativeRadiusCountsAsZero)
{
    NavigationGrid grid;
    ASSERT_EQ(grid.Build({Rect(0, 0, 10, 10)}, 1.0f), 0);
    std::vector<Vector2> expected;
    ASSERT_TRUE(grid.FindPath(Vector2(-0.5f, -0.5f), Vector2(10.5f, 10.5f), 0.0f, true, expected));
    EXPECT_EQ(expected[1], Vector2(0.5f, 0.5f));
    for (const float radius : {-0.6f, -5.0f, -1e30f, std::nanf("")})
    {
        SCOPED_TRACE(radius);
        std::vector<Vector2> path;
        // Starting and ending on the blocked ring: the path must still keep to usable cells.
        ASSERT_TRUE(grid.FindPath(Vector2(-0.5f, -0.5f), Vector2(10.5f, 10.5f), radius, true, path));
        EXPECT_EQ(path, expected);
    }

    // Direct field requests with a required clearance of 0 or less do not cover the ring either.
    const NavigationGrid::DistanceField* field = grid.GetDistanceField(Vector2(-0.5f, -0.5f), -3.0f);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->goalCell, CellOf(grid, 0.5f, 0.5f));
    EXPECT_EQ(field->distances[0], Tvr::UNREACHED);
}

TEST(NavigationGrid, DistanceFieldCacheReusesAndReplacesInTurn)
{
    NavigationGrid grid;
    ASSERT_EQ(grid.Build({Rect(0, 0, 10, 10)}, 1.0f), 0);
    const NavigationGrid::DistanceField* first = grid.GetDistanceField(Vector2(1.5f, 1.5f), kPointRequired);
    ASSERT_NE(first, nullptr);
    // Another point in the same cell, and the same clearance: the same field.
    EXPECT_EQ(grid.GetDistanceField(Vector2(1.2f, 1.9f), kPointRequired), first);
    EXPECT_EQ(grid.GetCachedFieldCount(), 1);
    // The clearance must match exactly.
    const NavigationGrid::DistanceField* wide = grid.GetDistanceField(Vector2(1.5f, 1.5f), 1.5f);
    EXPECT_NE(wide, first);
    EXPECT_EQ(grid.GetCachedFieldCount(), 2);
    EXPECT_EQ(wide->goalCell, CellOf(grid, 1.5f, 1.5f));

    const NavigationGrid::DistanceField* third = grid.GetDistanceField(Vector2(3.5f, 3.5f), kPointRequired);
    const NavigationGrid::DistanceField* fourth = grid.GetDistanceField(Vector2(4.5f, 4.5f), kPointRequired);
    EXPECT_EQ(grid.GetCachedFieldCount(), 4);
    EXPECT_EQ(first->goalCell, CellOf(grid, 1.5f, 1.5f)); // earlier fields did not move
    EXPECT_FLOAT_EQ(first->distances[static_cast<size_t>(CellOf(grid, 2.5f, 1.5f))], 1.0f);

    // The fifth distinct field takes the first one's place, the sixth the second's.
    const NavigationGrid::DistanceField* fifth = grid.GetDistanceField(Vector2(5.5f, 5.5f), kPointRequired);
    EXPECT_EQ(fifth, first);
    EXPECT_EQ(fifth->goalCell, CellOf(grid, 5.5f, 5.5f));
    EXPECT_FLOAT_EQ(fifth->distances[static_cast<size_t>(CellOf(grid, 5.5f, 5.5f))], 0.0f);
    const NavigationGrid::DistanceField* sixth = grid.GetDistanceField(Vector2(6.5f, 6.5f), kPointRequired);
    EXPECT_EQ(sixth, wide);
    EXPECT_EQ(grid.GetCachedFieldCount(), 4);
    EXPECT_EQ(grid.GetDistanceField(Vector2(3.5f, 3.5f), kPointRequired), third);
    EXPECT_EQ(grid.GetDistanceField(Vector2(4.5f, 4.5f), kPointRequired), fourth);

    // No usable cell: no field, and nothing cached.
    EXPECT_EQ(grid.GetDistanceField(Vector2(1, 1), 50.0f), nullptr);
    EXPECT_EQ(grid.GetCachedFieldCount(), 4);

    // A rebuild throws the fields away.
    ASSERT_EQ(grid.Build({Rect(0, 0, 10, 10)}, 1.0f), 0);
    EXPECT_EQ(grid.GetCachedFieldCount(), 0);
}

TEST(NavigationGrid, StepsRejectMismatchedInput)
{
    NavigationGrid grid;
    ASSERT_EQ(grid.Build({Rect(0, 0, 10, 10)}, 1.0f), 0);
    std::vector<int> cells{7};
    const std::vector<float> shortField(5, 0.0f);
    EXPECT_EQ(grid.TraceDownhill(shortField, kPointRequired, 13, cells), Tvr::UNREACHED);
    EXPECT_TRUE(cells.empty());
    std::vector<float> field;
    grid.FloodFromCell(CellOf(grid, 5.5f, 5.5f), kPointRequired, field);
    EXPECT_EQ(grid.TraceDownhill(field, kPointRequired, -1, cells), Tvr::UNREACHED);
    EXPECT_EQ(grid.TraceDownhill(field, kPointRequired, grid.GetCellCount(), cells), Tvr::UNREACHED);
    // From a ring cell the walk cannot go anywhere.
    EXPECT_EQ(grid.TraceDownhill(field, kPointRequired, 0, cells), Tvr::UNREACHED);
    EXPECT_EQ(cells, std::vector<int>{0});
    EXPECT_EQ(grid.TraceDownhill(field, kPointRequired, CellOf(grid, 0.5f, 5.5f), cells), 0.0f);
    EXPECT_EQ(cells.back(), CellOf(grid, 5.5f, 5.5f));
    EXPECT_EQ(cells.size(), 6u);
    EXPECT_EQ(grid.FindClosestReached(shortField, Vector2(100, 100)), 4);
    EXPECT_EQ(grid.FindClosestReached({}, Vector2(1, 1)), -1);

    // Flooding from a ring cell or outside the grid reaches nothing else.
    grid.FloodFromCell(0, kPointRequired, field);
    EXPECT_EQ(field[0], 0.0f);
    EXPECT_EQ(field[static_cast<size_t>(CellOf(grid, 0.5f, 0.5f))], Tvr::UNREACHED);
    grid.FloodFromCell(-4, kPointRequired, field);
    EXPECT_EQ(field.size(), static_cast<size_t>(grid.GetCellCount()));
    EXPECT_EQ(field[0], Tvr::UNREACHED);

    // Clearance from flags of the wrong size: missing flags are blocked, the ring stays blocked.
    grid.ComputeClearance(std::vector<bool>(20, true));
    EXPECT_EQ(grid.GetClearance()[0], 0.0f);
    EXPECT_EQ(grid.GetClearance()[13], 1.0f);
    EXPECT_EQ(grid.GetClearance()[30], 0.0f);
}

TEST(NavigationGrid, SmoothingAndResampling)
{
    NavigationGrid grid;
    ASSERT_EQ(grid.Build({Rect(0, 0, 20, 2), Rect(0, 0, 2, 20)}, 1.0f), 0);
    std::vector<Vector2> out;
    // Points in sight of one another collapse; the corner stays.
    grid.SmoothPath({Vector2(1, 19), Vector2(1, 10), Vector2(1, 1), Vector2(10, 1), Vector2(19, 1)}, kPointRequired,
                    out);
    EXPECT_EQ(out, (std::vector<Vector2>{Vector2(1, 19), Vector2(1, 1), Vector2(19, 1)}));
    grid.SmoothPath({}, kPointRequired, out);
    EXPECT_TRUE(out.empty());

    // 18 units at four cells per piece: 5 pieces.
    grid.ResamplePath({Vector2(1, 19), Vector2(1, 1)}, out);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out.front(), Vector2(1, 19));
    EXPECT_EQ(out.back(), Vector2(1, 1));
    EXPECT_NEAR(out[1].y, 19.0f - 18.0f / 5.0f, 1e-4f);
    grid.ResamplePath({Vector2(1, 1)}, out);
    EXPECT_EQ(out, std::vector<Vector2>{Vector2(1, 1)});
    grid.ResamplePath({Vector2(1, 1), Vector2(1, 1)}, out);
    EXPECT_EQ(out, (std::vector<Vector2>{Vector2(1, 1), Vector2(1, 1)}));
}

TEST(NavigationGrid, BiasMovesPointsTowardTheMiddleOfCorridors)
{
    NavigationGrid grid;
    ASSERT_EQ(grid.Build({Rect(0, 0, 8, 20)}, 1.0f), 0);
    // A path hugging the left wall of an 8-wide corridor.
    std::vector<Vector2> path{Vector2(0.5f, 1), Vector2(0.5f, 5), Vector2(0.5f, 9), Vector2(0.5f, 13)};
    const std::vector<Vector2> before = path;
    grid.BiasFromWalls(path, kPointRequired);
    EXPECT_EQ(path.front(), before.front());
    EXPECT_EQ(path.back(), before.back());
    for (size_t i = 1; i + 1 < path.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_GT(path[i].x, 2.0f);
        EXPECT_FLOAT_EQ(path[i].y, before[i].y);
        EXPECT_GT(grid.ClearanceAt(path[i]), grid.ClearanceAt(before[i]));
    }
    ExpectWalkable(grid, path, kPointRequired, false);

    // Two points, or a point whose neighbours coincide, stay where they are.
    std::vector<Vector2> shortPath{Vector2(0.5f, 1), Vector2(0.5f, 5)};
    grid.BiasFromWalls(shortPath, kPointRequired);
    EXPECT_EQ(shortPath, (std::vector<Vector2>{Vector2(0.5f, 1), Vector2(0.5f, 5)}));
    std::vector<Vector2> backAndForth{Vector2(0.5f, 1), Vector2(0.5f, 5), Vector2(0.5f, 1)};
    grid.BiasFromWalls(backAndForth, kPointRequired);
    EXPECT_EQ(backAndForth[1], Vector2(0.5f, 5));
}
} // namespace
