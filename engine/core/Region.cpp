/*
 * Measures, tests and transforms polygons held as a list of corner points. The edge loops pair
 * each point with its successor modulo the count, or start from the last point, so that the
 * closing edge takes part without being stored. Queries work directly on the points, while the
 * transforms fill a new list and move it into the region they return. Inflation, rotation and
 * alignment take their centre from the average of the points, so the way corners are spread along
 * the outline affects their results.
 */
#include "engine/core/Region.h"

#include <algorithm>
#include <cmath>

namespace Tvr
{
namespace
{
// Squared in single precision, as stored regions were compared that way.
constexpr float kEqualDistance = 0.0001f;
// Serves both as the coordinate slack in InSegmentBox and as the smallest determinant
// IntersectsLineSegment accepts, so changing it alters both tests.
constexpr float kSegmentEpsilon = 1e-10f;
constexpr float kRadiansPerDegree = 0.017453292f;

// Whether x lies on the segment's bounding box, widened by epsilon. A vertical segment tests only its
// y range and a horizontal one only its x range, since the computed crossing's other coordinate is
// subject to rounding.
bool InSegmentBox(const Vector2& x, const Vector2& a, const Vector2& b)
{
    const float minX = std::min(a.x, b.x);
    const float maxX = std::max(a.x, b.x);
    const float minY = std::min(a.y, b.y);
    const float maxY = std::max(a.y, b.y);
    const bool inX = x.x >= minX - kSegmentEpsilon && x.x <= maxX + kSegmentEpsilon;
    const bool inY = x.y >= minY - kSegmentEpsilon && x.y <= maxY + kSegmentEpsilon;
    if (maxX - minX < kSegmentEpsilon)
    {
        return inY;
    }
    if (maxY - minY < kSegmentEpsilon)
    {
        return inX;
    }
    return inX && inY;
}

// A zero-length segment (repeated point, or a region of one point) has its point as the nearest; the
// projection would divide 0 by 0 and hand NaN positions to whatever follows the outline.
Vector2 ClosestOnSegment(const Vector2& point, const Vector2& a, const Vector2& b)
{
    const Vector2 segment = b - a;
    const float lengthSquared = segment.LengthSquared();
    if (lengthSquared == 0.0f)
    {
        return a;
    }
    // The projection is clamped to the segment's ends. With a = (0,0) and b = (4,0), the point
    // (1,3) gives t = 4/16 and lands on (1,0), while (6,3) gives 24/16, held at 1, and lands on b.
    const float t = std::clamp((point - a).Dot(segment) / lengthSquared, 0.0f, 1.0f);
    return a + segment * t;
}
} // namespace

Vector2 Region::GetCentroid() const
{
    // Every point weighs the same, so an extra point on an edge shifts the result without changing
    // the shape: the square from (0,0) to (2,2) gives (1,1), but adding (1,0) gives (1,0.8).
    Vector2 sum;
    for (const Vector2& point : mPoints)
    {
        sum += point;
    }
    return sum / static_cast<float>(mPoints.size());
}

float Region::GetArea() const
{
    const size_t count = mPoints.size();
    float twiceArea = 0.0f;
    for (size_t i = 0; i < count; ++i)
    {
        const Vector2& current = mPoints[i];
        const Vector2& next = mPoints[(i + 1) % count];
        // For the unit square (0,0), (1,0), (1,1), (0,1) the terms are 0, 1, 1 and 0, so half the
        // sum is 1; the reverse order gives -1.
        twiceArea += current.x * next.y - next.x * current.y;
    }
    return twiceArea * 0.5f;
}

void Region::GetExtents(Vector2& min, Vector2& max) const
{
    if (mPoints.empty())
    {
        min = Vector2::ZERO;
        max = Vector2::ZERO;
        return;
    }
    // Starting from a real point keeps the origin out of the box when the whole region lies away
    // from it.
    min = mPoints[0];
    max = mPoints[0];
    for (const Vector2& point : mPoints)
    {
        min.x = std::min(min.x, point.x);
        min.y = std::min(min.y, point.y);
        max.x = std::max(max.x, point.x);
        max.y = std::max(max.y, point.y);
    }
}

Vector2 Region::GetSize() const
{
    Vector2 min;
    Vector2 max;
    GetExtents(min, max);
    return max - min;
}

bool Region::Equals(const Region& other) const
{
    if (mPoints.size() != other.mPoints.size())
    {
        return false;
    }
    for (size_t i = 0; i < mPoints.size(); ++i)
    {
        // Written as a negated less-than so that a NaN distance counts as different.
        if (!(mPoints[i].DistanceSquared(other.mPoints[i]) < kEqualDistance * kEqualDistance))
        {
            return false;
        }
    }
    return true;
}

bool Region::PointInRegion(const Vector2& point) const
{
    const size_t count = mPoints.size();
    if (count < 3)
    {
        return false;
    }
    int crossings = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const Vector2& p1 = mPoints[i];
        const Vector2& p2 = mPoints[(i + 1) % count];
        // Half-open in y (lower end excluded) so that a vertex shared by two edges counts once.
        if (!(point.y > std::min(p1.y, p2.y) && point.y <= std::max(p1.y, p2.y)))
        {
            continue;
        }
        // An edge wholly to the left of the point cannot be met by a ray along +x. The equal-y
        // test keeps horizontal edges away from the division below.
        if (!(point.x <= std::max(p1.x, p2.x)) || p1.y == p2.y)
        {
            continue;
        }
        // The test above already placed the point at or left of this x, so a vertical edge counts
        // without computing a crossing.
        if (p1.x == p2.x)
        {
            ++crossings;
            continue;
        }
        const float crossX = p1.x + (point.y - p1.y) * (p2.x - p1.x) / (p2.y - p1.y);
        if (point.x <= crossX)
        {
            ++crossings;
        }
    }
    // In the square from (0,0) to (2,2), the point (1,1) meets only the right edge, giving one
    // crossing and therefore inside; (-1,1) meets the left edge too, giving two and therefore
    // outside.
    return (crossings % 2) == 1;
}

bool Region::Intersects(const Region& other) const
{
    if (mPoints.empty() || other.mPoints.empty())
    {
        return false;
    }
    // Catches a region lying wholly within the other, where no edges cross. One point of each is
    // enough, because outlines that do not cross are either entirely inside or entirely outside
    // one another; partial overlaps are left to the edge loop.
    if (other.PointInRegion(mPoints[0]) || PointInRegion(other.mPoints[0]))
    {
        return true;
    }
    const size_t count = mPoints.size();
    const size_t otherCount = other.mPoints.size();
    for (size_t i = 0; i < count; ++i)
    {
        const Vector2& start = mPoints[i];
        const Vector2& end = mPoints[(i + 1) % count];
        for (size_t j = 0; j < otherCount; ++j)
        {
            if (Vector2::SegmentsIntersect(start, end, other.mPoints[j], other.mPoints[(j + 1) % otherCount]))
            {
                return true;
            }
        }
    }
    return false;
}

bool Region::IntersectsLineSegment(const Vector2& a, const Vector2& b, Vector2& out) const
{
    const size_t count = mPoints.size();
    if (count < 2)
    {
        return false;
    }
    bool hit = false;
    Vector2 best;
    float bestKey = 0.0f;
    for (size_t i = 0; i < count; ++i)
    {
        const Vector2& p = mPoints[i];
        const Vector2& q = mPoints[(i + 1) % count];
        // The cross product of the two directions, near zero when they are parallel. Such an edge
        // is skipped even if it overlaps a-b, so only its neighbours can report a hit there.
        const float den = (a.x - b.x) * (p.y - q.y) - (p.x - q.x) * (a.y - b.y);
        if (std::fabs(den) < kSegmentEpsilon)
        {
            continue;
        }
        const Vector2 crossing = Vector2::Intersection(a, b, p, q);
        // The crossing must lie within both segments, not merely on the lines through them.
        if (!InSegmentBox(crossing, a, b) || !InSegmentBox(crossing, p, q))
        {
            continue;
        }
        const float key = a.DistanceSquared(crossing);
        // Squared distance is enough for ranking, and the strict comparison keeps the earlier edge
        // on a tie.
        if (!hit || key < bestKey)
        {
            hit = true;
            best = crossing;
            bestKey = key;
        }
    }
    if (hit)
    {
        // Written only after the loop, so a stays intact throughout even when the caller passes
        // the same variable for a and out.
        out = best;
    }
    return hit;
}

Vector2 Region::ClosestPointOnEdge(const Vector2& point) const
{
    const size_t count = mPoints.size();
    if (count == 0)
    {
        return point;
    }
    // Taking the closing edge first also covers a region of one point: both ends are then that
    // point, and the loop does not run.
    Vector2 best = ClosestOnSegment(point, mPoints[count - 1], mPoints[0]);
    float bestKey = best.DistanceSquared(point);
    for (size_t i = 1; i < count; ++i)
    {
        const Vector2 candidate = ClosestOnSegment(point, mPoints[i - 1], mPoints[i]);
        const float key = candidate.DistanceSquared(point);
        if (key < bestKey)
        {
            best = candidate;
            bestKey = key;
        }
    }
    return best;
}

Vector2 Region::ClosestPointOnSegment(const Vector2& point, const Vector2& a, const Vector2& b) const
{
    // Uses none of this region's own points.
    return ClosestOnSegment(point, a, b);
}

Region Region::ApplyScale(const Vector2& scale) const
{
    RegionPoints points;
    points.reserve(mPoints.size());
    for (const Vector2& point : mPoints)
    {
        points.push_back(point * scale);
    }
    return Region(std::move(points));
}

Region Region::ApplyOffset(const Vector2& offset) const
{
    RegionPoints points;
    points.reserve(mPoints.size());
    for (const Vector2& point : mPoints)
    {
        points.push_back(point + offset);
    }
    return Region(std::move(points));
}

Region Region::Inflate(float amount) const
{
    const Vector2 centre = GetCentroid();
    // Each axis is handled separately, so a corner moves diagonally. With amount 1 the square from
    // (0,0) to (2,2) has its centre at (1,1) and becomes (-1,-1) to (3,3). A negative amount pulls
    // coordinates inward and does not stop at the centre: with -3, 0 becomes 3.
    const auto push = [amount](float value, float centreValue)
    {
        if (value > centreValue)
        {
            return value + amount;
        }
        if (value < centreValue)
        {
            return value - amount;
        }
        return value;
    };
    RegionPoints points;
    points.reserve(mPoints.size());
    for (const Vector2& point : mPoints)
    {
        points.push_back(Vector2(push(point.x, centre.x), push(point.y, centre.y)));
    }
    return Region(std::move(points));
}

Region Region::ApplyRotation(float degrees) const
{
    return ApplyRotationWithCentroid(degrees, GetCentroid());
}

Region Region::ApplyRotationWithCentroid(float degrees, Vector2 centre) const
{
    const float theta = degrees * kRadiansPerDegree;
    const double sine = std::sin(theta);
    const double cosine = std::cos(theta);
    RegionPoints points;
    points.reserve(mPoints.size());
    for (const Vector2& point : mPoints)
    {
        const double dx = point.x - centre.x;
        const double dy = point.y - centre.y;
        // Works on offsets from the centre, which is added back afterwards. At 90 degrees the
        // offset (1,0) becomes about (0,-1); the signs of the sine terms set the direction of
        // turning.
        const float x = static_cast<float>(dx * cosine + dy * sine);
        const float y = static_cast<float>(-dx * sine + dy * cosine);
        points.push_back(Vector2(centre.x + x, centre.y + y));
    }
    return Region(std::move(points));
}

Region Region::AlignCentroid(const Vector2& target) const
{
    // Shifting every point by one offset shifts their average equally: a centroid at (1,1) with
    // target (5,2) moves all points by (4,1).
    return ApplyOffset(target - GetCentroid());
}
} // namespace Tvr
