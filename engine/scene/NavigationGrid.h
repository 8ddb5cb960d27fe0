#pragma once

#include "engine/core/Region.h"
#include "engine/core/Vector2.h"

#include <array>
#include <vector>

namespace Tvr
{
// Distance of a cell that a flood did not reach; also the unbounded start value of the clearance passes
// and of the nearest-cell searches.
inline constexpr float UNREACHED = 1e30f;

// The eight neighbour directions. Every search visits neighbours in this order, which decides its ties.
// Directions 2, 3, 6 and 7 are the diagonals; y grows with the row index.
inline constexpr int NEIGHBOR_X[8] = {-1, 0, -1, 1, 1, 0, 1, -1};
inline constexpr int NEIGHBOR_Y[8] = {0, -1, -1, -1, 0, 1, 1, 1};
inline constexpr float NEIGHBOR_COST[8] = {1.0f, 1.0f, 1.4142135f, 1.4142135f, 1.0f, 1.0f, 1.4142135f, 1.4142135f};

// Walkable regions rasterised into square cells, each with its distance to the nearest blocked cell (its
// clearance), answering path requests for agents of any radius. An agent of radius r may stand in a cell
// whose clearance is at least r / cell size + 0.5 (the "required" clearance, in cells). Diagonal steps
// never cut a corner: both orthogonal cells beside the move must be usable too.
//
// The outermost ring of cells is always blocked, so every usable cell has all eight neighbours. A
// required clearance at or below 0 is treated as the smallest positive one, so blocked cells never
// count as usable and no search can step off the grid.
//
// A plain value owned by its navigation space; it logs nothing and uses no threads.
class NavigationGrid
{
public:
    struct DistanceField
    {
        int goalCell = -1;
        // The clearance the field was flooded for; a request must match it exactly to reuse the field.
        float required = 0.0f;
        // Path length in cells from each cell to the goal cell, or UNREACHED.
        std::vector<float> distances;
    };

    // Building. Build answers 0 when built, 1 when there is nothing to build (cell size not above 0,
    // or no region with a point) and 2 when the grid would exceed 1,048,576 cells; on 1 and 2 the grid
    // is left empty. Any rebuild or Clear throws the cached distance fields away.
    int Build(const std::vector<Region>& regions, float cellSize);
    void Clear();
    // Fills the clearance from one flag per cell (missing flags count as blocked); the outermost ring
    // is kept blocked whatever the flags say. Empties the distance-field cache.
    void ComputeClearance(const std::vector<bool>& walkable);

    // Path requests. Clears path, then fills it from start toward goal: with the goal point itself when
    // the goal's own cell is reachable, else ending at the reachable cell centre nearest the goal. False,
    // with an empty path, only when the grid is empty or no cell is usable for the radius. A negative
    // radius counts as 0.
    bool FindPath(const Vector2& start, const Vector2& goal, float radius, bool biasFromWalls,
                  std::vector<Vector2>& path);
    // The cached field toward the usable cell resolved from the goal point, flooded on demand; null when
    // no cell is usable. The pointer stays valid until the field is replaced (the fifth distinct request
    // replaces the oldest), or the grid is rebuilt or cleared.
    const DistanceField* GetDistanceField(const Vector2& goal, float required);

    // Cells and geometry. A cell index is x + y * width.
    int GetCellAt(const Vector2& point) const;
    Vector2 GetCellCenter(int cell) const;
    int ResolvePassableCell(const Vector2& point, float required) const;
    // The usable cell whose centre is nearest the point, the lowest index on ties; -1 when none.
    int FindNearestPassableCell(const Vector2& point, float required) const;
    bool Passable(int cell, float required) const;
    bool PassableAt(int x, int y, float required) const;
    bool EnterableFrom(int cell, int direction, float required) const;
    // Bilinear between cell centres; 0 within half a cell of the edge and beyond.
    float ClearanceAt(const Vector2& point) const;
    // Every cell the segment crosses is inside the grid and usable.
    bool LineOfSight(const Vector2& from, const Vector2& to, float required) const;

    // The steps of a path request, for callers that compose their own.
    void FloodFromCell(int cell, float required, std::vector<float>& distances) const;
    // Walks strictly downhill from start; returns the distance of the last cell (0 at a flood's goal).
    float TraceDownhill(const std::vector<float>& distances, float required, int start, std::vector<int>& cells) const;
    // The reached cell whose centre is nearest the point, the lowest index on ties; -1 when none.
    int FindClosestReached(const std::vector<float>& distances, const Vector2& point) const;
    void SmoothPath(const std::vector<Vector2>& path, float required, std::vector<Vector2>& out) const;
    // Points at most four cells apart; every input point stays in the output.
    void ResamplePath(const std::vector<Vector2>& path, std::vector<Vector2>& out) const;
    // Pushes interior points sideways toward higher clearance where the neighbouring legs keep their
    // line of sight.
    void BiasFromWalls(std::vector<Vector2>& path, float required) const;

    // State.
    bool IsEmpty() const { return mWidth < 1; }
    const Vector2& GetOrigin() const { return mOrigin; }
    float GetCellSize() const { return mCellSize; }
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    int GetCellCount() const { return mWidth * mHeight; }
    // Per cell, in cells; 0 for a blocked cell.
    const std::vector<float>& GetClearance() const { return mClearance; }
    int GetCachedFieldCount() const { return mFieldCount; }

    static constexpr double MAX_CELLS = 1048576.0;
    static constexpr int CACHE_SIZE = 4;

private:
    bool Usable(int cell, float required) const { return mClearance[cell] >= required; }
    bool Interior(int cell) const;
    bool Enterable(int cell, int direction, float required) const;
    void DropFields();

    Vector2 mOrigin;
    float mCellSize = 0.0f;
    int mWidth = 0;
    int mHeight = 0;
    std::vector<float> mClearance;
    // A fixed array, so that fields handed out stay where they are, copies of the grid included.
    std::array<DistanceField, CACHE_SIZE> mFieldCache;
    int mFieldCount = 0;
    int mNextCacheSlot = 0;
};
} // namespace Tvr
