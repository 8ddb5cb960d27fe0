#include "engine/scene/NavigationGrid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

// Sections: building and clearance · cells and geometry · line of sight · distance fields and tracing ·
// path post-processing · path requests.

namespace Tvr
{
namespace
{
constexpr float kSqrt2 = 1.4142135f;

// Walkable cells have a clearance of at least 1 and blocked ones 0, so any positive value below 1 keeps
// blocked cells unusable; the neighbour steps of the searches depend on that.
float SafeRequired(float required)
{
    return required > 0.0f ? required : std::numeric_limits<float>::min();
}

bool IsDiagonal(int direction)
{
    return NEIGHBOR_X[direction] != 0 && NEIGHBOR_Y[direction] != 0;
}

// The cell range covered by [low, high] along one axis, clamped to the grid; false when empty or NaN.
bool CellRange(float low, float high, int size, int& first, int& last)
{
    const float lowCell = std::floor(low);
    const float highCell = std::floor(high);
    if (!(lowCell <= highCell) || !(highCell >= 0.0f) || !(lowCell < static_cast<float>(size)))
    {
        return false;
    }
    first = lowCell < 0.0f ? 0 : static_cast<int>(lowCell);
    last = highCell >= static_cast<float>(size) ? size - 1 : static_cast<int>(highCell);
    return true;
}

// The region's bounding box; false for a region without points, which the grid leaves out.
bool PointExtents(const Region& region, Vector2& min, Vector2& max)
{
    if (region.GetPointCount() == 0)
    {
        return false;
    }
    region.GetExtents(min, max);
    return true;
}
} // namespace

// ---- Building and clearance -------------------------------------------------------------------------

int NavigationGrid::Build(const std::vector<Region>& regions, float cellSize)
{
    Clear();

    bool anyPoints = false;
    Vector2 minAll;
    Vector2 maxAll;
    for (const Region& region : regions)
    {
        Vector2 min;
        Vector2 max;
        if (!PointExtents(region, min, max))
        {
            continue;
        }
        if (!anyPoints)
        {
            minAll = min;
            maxAll = max;
            anyPoints = true;
            continue;
        }
        minAll.x = std::min(minAll.x, min.x);
        minAll.y = std::min(minAll.y, min.y);
        maxAll.x = std::max(maxAll.x, max.x);
        maxAll.y = std::max(maxAll.y, max.y);
    }
    // An infinite cell size would put every cell centre at NaN: nothing to build either.
    if (!anyPoints || !(cellSize > 0.0f) || !std::isfinite(cellSize))
    {
        return 1;
    }

    // Checked before anything is converted or allocated: extents far apart (or NaN) must not turn into a
    // huge allocation or an overflowing cell count.
    const float columns = std::ceil((maxAll.x - minAll.x) / cellSize) + 2.0f;
    const float rows = std::ceil((maxAll.y - minAll.y) / cellSize) + 2.0f;
    const double cells = static_cast<double>(columns) * static_cast<double>(rows);
    if (!(cells <= MAX_CELLS) || !(columns >= 1.0f) || !(rows >= 1.0f))
    {
        return 2;
    }

    mOrigin = Vector2(minAll.x - cellSize, minAll.y - cellSize);
    mCellSize = cellSize;
    mWidth = static_cast<int>(columns);
    mHeight = static_cast<int>(rows);

    std::vector<bool> walkable(static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight), false);
    for (const Region& region : regions)
    {
        Vector2 min;
        Vector2 max;
        if (!PointExtents(region, min, max))
        {
            continue;
        }
        int x0 = 0;
        int x1 = 0;
        int y0 = 0;
        int y1 = 0;
        if (!CellRange((min.x - mOrigin.x) / mCellSize, (max.x - mOrigin.x) / mCellSize, mWidth, x0, x1) ||
            !CellRange((min.y - mOrigin.y) / mCellSize, (max.y - mOrigin.y) / mCellSize, mHeight, y0, y1))
        {
            continue;
        }
        for (int y = y0; y <= y1; ++y)
        {
            for (int x = x0; x <= x1; ++x)
            {
                const int cell = x + y * mWidth;
                // Cells only ever become walkable, so overlapping regions add up.
                if (!walkable[static_cast<size_t>(cell)] && region.PointInRegion(GetCellCenter(cell)))
                {
                    walkable[static_cast<size_t>(cell)] = true;
                }
            }
        }
    }

    ComputeClearance(walkable);
    return 0;
}

void NavigationGrid::Clear()
{
    mOrigin = Vector2::ZERO;
    mCellSize = 0.0f;
    mWidth = 0;
    mHeight = 0;
    std::vector<float>().swap(mClearance);
    DropFields();
}

void NavigationGrid::DropFields()
{
    for (DistanceField& field : mFieldCache)
    {
        field = DistanceField();
    }
    mFieldCount = 0;
    mNextCacheSlot = 0;
}

void NavigationGrid::ComputeClearance(const std::vector<bool>& walkable)
{
    // Fields flooded over the old clearance no longer hold.
    DropFields();

    const int width = mWidth;
    const int count = GetCellCount();
    mClearance.assign(static_cast<size_t>(count), 0.0f);

    // The ring stays blocked so that both passes, and every later neighbour step, stay inside the grid.
    for (int y = 1; y < mHeight - 1; ++y)
    {
        for (int x = 1; x < width - 1; ++x)
        {
            const size_t cell = static_cast<size_t>(x + y * width);
            if (cell < walkable.size() && walkable[cell])
            {
                mClearance[cell] = UNREACHED;
            }
        }
    }

    // Two-pass 3x3 chamfer distance to the nearest blocked cell, weights 1 and sqrt 2. Walkable cells
    // keep a value of at least 1 throughout, so "above 0" still tells them apart.
    float* c = mClearance.data();
    for (int y = 1; y < mHeight - 1; ++y)
    {
        for (int x = 1; x < width - 1; ++x)
        {
            const int i = x + y * width;
            if (c[i] > 0.0f)
            {
                c[i] = std::min(
                    {c[i], c[i - 1] + 1.0f, c[i - width] + 1.0f, c[i - width - 1] + kSqrt2, c[i - width + 1] + kSqrt2});
            }
        }
    }
    for (int y = mHeight - 2; y >= 1; --y)
    {
        for (int x = width - 2; x >= 1; --x)
        {
            const int i = x + y * width;
            if (c[i] > 0.0f)
            {
                c[i] = std::min(
                    {c[i], c[i + 1] + 1.0f, c[i + width] + 1.0f, c[i + width + 1] + kSqrt2, c[i + width - 1] + kSqrt2});
            }
        }
    }
}

// ---- Cells and geometry -----------------------------------------------------------------------------

int NavigationGrid::GetCellAt(const Vector2& point) const
{
    if (IsEmpty())
    {
        return -1;
    }
    const float fx = std::floor((point.x - mOrigin.x) / mCellSize);
    const float fy = std::floor((point.y - mOrigin.y) / mCellSize);
    if (!(fx >= 0.0f && fx < static_cast<float>(mWidth) && fy >= 0.0f && fy < static_cast<float>(mHeight)))
    {
        return -1;
    }
    return static_cast<int>(fx) + static_cast<int>(fy) * mWidth;
}

Vector2 NavigationGrid::GetCellCenter(int cell) const
{
    const int row = mWidth > 0 ? cell / mWidth : 0;
    const int column = cell - row * mWidth;
    return Vector2(mOrigin.x + (static_cast<float>(column) + 0.5f) * mCellSize,
                   mOrigin.y + (static_cast<float>(row) + 0.5f) * mCellSize);
}

int NavigationGrid::ResolvePassableCell(const Vector2& point, float required) const
{
    required = SafeRequired(required);
    const int cell = GetCellAt(point);
    if (cell >= 0 && Usable(cell, required))
    {
        return cell;
    }
    return FindNearestPassableCell(point, required);
}

int NavigationGrid::FindNearestPassableCell(const Vector2& point, float required) const
{
    required = SafeRequired(required);
    int best = -1;
    float bestDistance = UNREACHED;
    for (int y = 0; y < mHeight; ++y)
    {
        const float dy = mOrigin.y + (static_cast<float>(y) + 0.5f) * mCellSize - point.y;
        for (int x = 0; x < mWidth; ++x)
        {
            const int cell = x + y * mWidth;
            if (!Usable(cell, required))
            {
                continue;
            }
            const float dx = mOrigin.x + (static_cast<float>(x) + 0.5f) * mCellSize - point.x;
            const float distance = dx * dx + dy * dy;
            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = cell;
            }
        }
    }
    return best;
}

bool NavigationGrid::Passable(int cell, float required) const
{
    return cell >= 0 && cell < GetCellCount() && Usable(cell, SafeRequired(required));
}

bool NavigationGrid::PassableAt(int x, int y, float required) const
{
    if (x < 0 || x >= mWidth || y < 0 || y >= mHeight)
    {
        return false;
    }
    return Usable(x + y * mWidth, SafeRequired(required));
}

bool NavigationGrid::Interior(int cell) const
{
    const int x = cell % mWidth;
    const int y = cell / mWidth;
    return x >= 1 && x < mWidth - 1 && y >= 1 && y < mHeight - 1;
}

bool NavigationGrid::Enterable(int cell, int direction, float required) const
{
    const int dx = NEIGHBOR_X[direction];
    const int dy = NEIGHBOR_Y[direction] * mWidth;
    if (!Usable(cell + dx + dy, required))
    {
        return false;
    }
    return !IsDiagonal(direction) || (Usable(cell + dx, required) && Usable(cell + dy, required));
}

bool NavigationGrid::EnterableFrom(int cell, int direction, float required) const
{
    if (cell < 0 || cell >= GetCellCount() || direction < 0 || direction > 7)
    {
        return false;
    }
    const int x = cell % mWidth;
    const int y = cell / mWidth;
    const int nx = x + NEIGHBOR_X[direction];
    const int ny = y + NEIGHBOR_Y[direction];
    if (!PassableAt(nx, ny, required))
    {
        return false;
    }
    return !IsDiagonal(direction) || (PassableAt(nx, y, required) && PassableAt(x, ny, required));
}

float NavigationGrid::ClearanceAt(const Vector2& point) const
{
    if (IsEmpty())
    {
        return 0.0f;
    }
    const float fx = (point.x - mOrigin.x) / mCellSize - 0.5f;
    const float fy = (point.y - mOrigin.y) / mCellSize - 0.5f;
    const float x0 = std::floor(fx);
    const float y0 = std::floor(fy);
    if (!(x0 >= 0.0f && x0 + 1.0f < static_cast<float>(mWidth) && y0 >= 0.0f &&
          y0 + 1.0f < static_cast<float>(mHeight)))
    {
        return 0.0f;
    }
    const float tx = fx - x0;
    const float ty = fy - y0;
    const int cell = static_cast<int>(x0) + static_cast<int>(y0) * mWidth;
    const float c00 = mClearance[static_cast<size_t>(cell)];
    const float c10 = mClearance[static_cast<size_t>(cell + 1)];
    const float c01 = mClearance[static_cast<size_t>(cell + mWidth)];
    const float c11 = mClearance[static_cast<size_t>(cell + mWidth + 1)];
    return ((1.0f - tx) * c00 + tx * c10) * (1.0f - ty) + ((1.0f - tx) * c01 + tx * c11) * ty;
}

// ---- Line of sight ----------------------------------------------------------------------------------

bool NavigationGrid::LineOfSight(const Vector2& from, const Vector2& to, float required) const
{
    if (IsEmpty())
    {
        return false;
    }
    required = SafeRequired(required);
    const Vector2 a = (from - mOrigin) / mCellSize;
    const Vector2 b = (to - mOrigin) / mCellSize;
    // A segment to or from nowhere crosses no known cells.
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
    {
        return false;
    }
    const float fx = std::floor(a.x);
    const float fy = std::floor(a.y);
    if (!(fx >= 0.0f && fx < static_cast<float>(mWidth) && fy >= 0.0f && fy < static_cast<float>(mHeight)))
    {
        return false;
    }
    int x = static_cast<int>(fx);
    int y = static_cast<int>(fy);

    const int stepX = b.x > a.x ? 1 : -1;
    const int stepY = b.y > a.y ? 1 : -1;
    const float tDeltaX = b.x == a.x ? UNREACHED : std::fabs(1.0f / (b.x - a.x));
    const float tDeltaY = b.y == a.y ? UNREACHED : std::fabs(1.0f / (b.y - a.y));
    float tMaxX = b.x == a.x ? UNREACHED : tDeltaX * (b.x < a.x ? a.x - fx : fx + 1.0f - a.x);
    float tMaxY = b.y == a.y ? UNREACHED : tDeltaY * (b.y < a.y ? a.y - fy : fy + 1.0f - a.y);

    // The walk leaves a grid of width + height cells within that many steps, so an end point far outside
    // needs no larger count.
    const double remaining =
        std::fabs(std::floor(static_cast<double>(b.x)) - x) + std::fabs(std::floor(static_cast<double>(b.y)) - y);
    const long long steps = static_cast<long long>(std::min(remaining, static_cast<double>(mWidth + mHeight + 2)));

    const int first = x + y * mWidth;
    if (!Usable(first, required) || steps == 0)
    {
        return Usable(first, required);
    }
    for (long long i = 0; i < steps; ++i)
    {
        if (tMaxX < tMaxY)
        {
            x += stepX;
            tMaxX += tDeltaX;
        }
        else
        {
            y += stepY;
            tMaxY += tDeltaY;
        }
        if (x < 0 || x >= mWidth || y < 0 || y >= mHeight || !Usable(x + y * mWidth, required))
        {
            return false;
        }
    }
    return true;
}

// ---- Distance fields and tracing --------------------------------------------------------------------

const NavigationGrid::DistanceField* NavigationGrid::GetDistanceField(const Vector2& goal, float required)
{
    required = SafeRequired(required);
    const int goalCell = ResolvePassableCell(goal, required);
    for (int index = 0; index < mFieldCount; ++index)
    {
        DistanceField& field = mFieldCache[static_cast<size_t>(index)];
        if (field.goalCell == goalCell && field.required == required)
        {
            return &field;
        }
    }
    if (goalCell < 0)
    {
        return nullptr;
    }

    DistanceField* field = nullptr;
    if (mFieldCount >= CACHE_SIZE)
    {
        // Replaced in turn, oldest first.
        field = &mFieldCache[static_cast<size_t>(mNextCacheSlot)];
        mNextCacheSlot = (mNextCacheSlot + 1) % CACHE_SIZE;
    }
    else
    {
        field = &mFieldCache[static_cast<size_t>(mFieldCount++)];
    }
    field->goalCell = goalCell;
    field->required = required;
    FloodFromCell(goalCell, required, field->distances);
    return field;
}

void NavigationGrid::FloodFromCell(int cell, float required, std::vector<float>& distances) const
{
    const int count = GetCellCount();
    distances.assign(static_cast<size_t>(count), UNREACHED);
    if (cell < 0 || cell >= count)
    {
        return;
    }
    required = SafeRequired(required);
    distances[static_cast<size_t>(cell)] = 0.0f;
    // A ring cell has neighbours outside the grid; nothing usable lies beside it anyway.
    if (!Interior(cell))
    {
        return;
    }

    // Dijkstra with a bucket queue: every step costs at least 1, so no cell can lower another cell of the
    // same unit bucket, and the buckets can be drained in any order within. Each cell's distance is the
    // minimum over its settled neighbours either way, so the field equals that of an ordered heap; a step
    // costs less than 2, so three buckets in rotation suffice. A cell is pushed only when its distance
    // strictly falls, so the one entry carrying its final distance is the one that expands it; a settled
    // neighbour never passes the "candidate is smaller" test, which makes closed flags unnecessary.
    struct Entry
    {
        int cell;
        float distance;
    };
    std::array<std::vector<Entry>, 3> buckets;
    buckets[0].push_back({cell, 0.0f});
    size_t pending = 1;
    float* distance = distances.data();
    const float* clearance = mClearance.data();
    int offsets[8];
    for (int direction = 0; direction < 8; ++direction)
    {
        offsets[direction] = NEIGHBOR_X[direction] + NEIGHBOR_Y[direction] * mWidth;
    }
    // The orthogonal directions beside each diagonal one (its x step and its y step).
    constexpr int kBesideX[8] = {0, 0, 0, 4, 0, 0, 4, 0};
    constexpr int kBesideY[8] = {0, 0, 1, 1, 0, 0, 5, 5};

    for (size_t bucket = 0; pending > 0; ++bucket)
    {
        std::vector<Entry>& current = buckets[bucket % 3];
        pending -= current.size();
        for (size_t index = 0; index < current.size(); ++index)
        {
            const Entry entry = current[index];
            if (entry.distance != distance[entry.cell])
            {
                continue;
            }
            bool usable[8];
            for (int direction = 0; direction < 8; ++direction)
            {
                usable[direction] = clearance[entry.cell + offsets[direction]] >= required;
            }
            for (int direction = 0; direction < 8; ++direction)
            {
                if (!usable[direction] ||
                    (IsDiagonal(direction) && !(usable[kBesideX[direction]] && usable[kBesideY[direction]])))
                {
                    continue;
                }
                const int next = entry.cell + offsets[direction];
                const float candidate = entry.distance + NEIGHBOR_COST[direction];
                if (candidate < distance[next])
                {
                    distance[next] = candidate;
                    buckets[static_cast<size_t>(candidate) % 3].push_back({next, candidate});
                    ++pending;
                }
            }
        }
        current.clear();
    }
}

float NavigationGrid::TraceDownhill(const std::vector<float>& distances, float required, int start,
                                    std::vector<int>& cells) const
{
    cells.clear();
    const int count = GetCellCount();
    if (start < 0 || start >= count || distances.size() != static_cast<size_t>(count))
    {
        return UNREACHED;
    }
    required = SafeRequired(required);
    cells.push_back(start);
    int current = start;
    if (!Interior(current))
    {
        return distances[static_cast<size_t>(current)];
    }
    // Every step lands on a usable, hence interior, cell and strictly lowers the distance: the walk ends.
    for (;;)
    {
        int best = -1;
        float bestDistance = distances[static_cast<size_t>(current)];
        for (int direction = 0; direction < 8; ++direction)
        {
            if (!Enterable(current, direction, required))
            {
                continue;
            }
            const int next = current + NEIGHBOR_X[direction] + NEIGHBOR_Y[direction] * mWidth;
            if (distances[static_cast<size_t>(next)] < bestDistance)
            {
                bestDistance = distances[static_cast<size_t>(next)];
                best = next;
            }
        }
        if (best < 0)
        {
            return distances[static_cast<size_t>(current)];
        }
        cells.push_back(best);
        current = best;
    }
}

int NavigationGrid::FindClosestReached(const std::vector<float>& distances, const Vector2& point) const
{
    const int count = std::min(GetCellCount(), static_cast<int>(distances.size()));
    int best = -1;
    float bestDistance = UNREACHED;
    for (int cell = 0; cell < count; ++cell)
    {
        if (!(distances[static_cast<size_t>(cell)] < UNREACHED))
        {
            continue;
        }
        const float distance = GetCellCenter(cell).DistanceSquared(point);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = cell;
        }
    }
    return best;
}

// ---- Path post-processing ---------------------------------------------------------------------------

void NavigationGrid::SmoothPath(const std::vector<Vector2>& path, float required, std::vector<Vector2>& out) const
{
    out.clear();
    if (path.empty())
    {
        return;
    }
    out.push_back(path[0]);
    size_t anchor = 0;
    const size_t last = path.size() - 1;
    for (size_t i = 1; i <= last; ++i)
    {
        if (i != last && LineOfSight(path[anchor], path[i + 1], required))
        {
            continue;
        }
        out.push_back(path[i]);
        anchor = i;
    }
}

void NavigationGrid::ResamplePath(const std::vector<Vector2>& path, std::vector<Vector2>& out) const
{
    out.clear();
    if (path.empty())
    {
        return;
    }
    // Inside the grid no leg needs more pieces than this; the cap only matters for an end point far
    // outside, whose leg would otherwise become millions of points.
    const float maxPieces = static_cast<float>(std::max(1, mWidth + mHeight));
    for (size_t i = 0; i + 1 < path.size(); ++i)
    {
        const Vector2 from = path[i];
        const Vector2 leg = path[i + 1] - from;
        float pieces = mCellSize > 0.0f ? std::ceil(leg.Length() / (4.0f * mCellSize)) : 1.0f;
        if (!(pieces >= 1.0f))
        {
            pieces = 1.0f;
        }
        const int k = static_cast<int>(std::min(pieces, maxPieces));
        for (int j = 0; j < k; ++j)
        {
            out.push_back(from + leg * (static_cast<float>(j) / static_cast<float>(k)));
        }
    }
    out.push_back(path.back());
}

void NavigationGrid::BiasFromWalls(std::vector<Vector2>& path, float required) const
{
    const float step = mCellSize * 0.25f;
    if (path.size() < 3 || !(step > 0.0f))
    {
        return;
    }
    const std::vector<Vector2> unmoved = path;

    struct Climb
    {
        Vector2 point;
        float clearance;
    };
    // Clearance is 0 outside the grid and must rise strictly at every step, so the climb ends.
    const auto climb = [this](Vector2 point, float clearance, const Vector2& offset)
    {
        for (;;)
        {
            const Vector2 next = point + offset;
            const float nextClearance = ClearanceAt(next);
            if (!(nextClearance > clearance))
            {
                return Climb{point, clearance};
            }
            point = next;
            clearance = nextClearance;
        }
    };

    for (size_t i = 1; i + 1 < path.size(); ++i)
    {
        const Vector2 d = unmoved[i + 1] - unmoved[i - 1];
        if (d == Vector2::ZERO)
        {
            continue;
        }
        const Vector2 p = unmoved[i];
        const Vector2 normal = Vector2(-d.y, d.x) * step / d.Length();
        const float c0 = ClearanceAt(p);
        const Climb minus = climb(p, c0, -normal);
        const Climb plus = climb(p, c0, normal);

        Vector2 target = p;
        if (plus.clearance > c0 && plus.clearance > minus.clearance)
        {
            target = plus.point;
        }
        else if (minus.clearance > c0)
        {
            target = minus.point;
        }
        if ((target - p).Length() < step)
        {
            continue;
        }
        // The legs on either side must stay clear: the previous point as already moved, the next as it came.
        while ((target - p).Length() >= step)
        {
            if (LineOfSight(path[i - 1], target, required) && LineOfSight(target, path[i + 1], required))
            {
                path[i] = target;
                break;
            }
            target = (target + p) * 0.5f;
        }
    }
}

// ---- Path requests ----------------------------------------------------------------------------------

bool NavigationGrid::FindPath(const Vector2& start, const Vector2& goal, float radius, bool biasFromWalls,
                              std::vector<Vector2>& path)
{
    path.clear();
    if (IsEmpty())
    {
        return false;
    }
    // A negative (or NaN) radius would make blocked ring cells usable and let the searches step off the
    // grid: such an agent is a point.
    const float agentRadius = radius > 0.0f ? radius : 0.0f;
    const float required = agentRadius / mCellSize + 0.5f;
    const int startCell = ResolvePassableCell(start, required);
    if (startCell < 0)
    {
        return false;
    }

    std::vector<Vector2> raw{start};
    std::vector<int> cells;
    const DistanceField* field = GetDistanceField(goal, required);
    if (field != nullptr && field->distances[static_cast<size_t>(startCell)] < UNREACHED)
    {
        TraceDownhill(field->distances, required, startCell, cells);
        for (const int cell : cells)
        {
            raw.push_back(GetCellCenter(cell));
        }
        if (GetCellAt(goal) == field->goalCell)
        {
            raw.push_back(goal);
        }
    }
    else
    {
        // Unreachable: head for the reachable cell nearest the goal.
        std::vector<float> fromStart;
        FloodFromCell(startCell, required, fromStart);
        int closest = FindClosestReached(fromStart, goal);
        if (closest < 0)
        {
            // Only a goal with no finite distance to anything gets here.
            closest = startCell;
        }
        TraceDownhill(fromStart, required, closest, cells);
        for (auto cell = cells.rbegin(); cell != cells.rend(); ++cell)
        {
            raw.push_back(GetCellCenter(*cell));
        }
    }

    std::vector<Vector2> smoothed;
    SmoothPath(raw, required, smoothed);
    ResamplePath(smoothed, path);
    if (biasFromWalls)
    {
        BiasFromWalls(path, required);
    }
    return true;
}
} // namespace Tvr
