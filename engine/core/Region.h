#pragma once

#include "engine/core/InlineVector.h"
#include "engine/core/Vector2.h"

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Tvr
{
// A region's corner points: four, as most regions (every object's bounds) have, are held inside the region.
using RegionPoints = InlineVector<Vector2, 4>;

// A polygon given by its corner points. The outline always closes from the last point back to the
// first, which is not repeated. Either orientation is accepted; self-intersecting outlines are neither
// rejected nor detected. The centroid is the plain average of the points, not the area centroid.
// The transforms return a new region of the same number of points and leave this one unchanged.
class Region
{
public:
    Region() = default;
    Region(std::initializer_list<Vector2> points) : mPoints(points) {}
    explicit Region(const std::vector<Vector2>& points) : mPoints(points) {}
    explicit Region(RegionPoints points) : mPoints(std::move(points)) {}

    const RegionPoints& GetPoints() const { return mPoints; }
    RegionPoints& GetPoints() { return mPoints; }
    size_t GetPointCount() const { return mPoints.size(); }
    void AddPoint(const Vector2& point) { mPoints.push_back(point); }
    void Clear() { mPoints.clear(); }

    // Vector2::ZERO for an empty region.
    Vector2 GetCentroid() const;
    // Signed shoelace area: positive for counter-clockwise points when y grows upward.
    float GetArea() const;
    // Both ZERO for an empty region.
    void GetExtents(Vector2& min, Vector2& max) const;
    // Width and height of the bounding box.
    Vector2 GetSize() const;

    // Same point count and every pair of points at the same index closer than 0.0001. The order of the
    // points matters.
    bool Equals(const Region& other) const;

    // Even-odd crossing test along +x. For a convex region the right-hand part of the outline and a
    // top-most horizontal edge are inside; the left-hand part and a bottom-most edge are outside.
    // False for fewer than three points.
    bool PointInRegion(const Vector2& point) const;
    // True when either contains the other's first point or two edges cross properly; regions that only
    // touch or share an edge do not intersect.
    bool Intersects(const Region& other) const;
    // True when segment a-b meets an edge; out receives the meeting point nearest to a and is left
    // untouched on false.
    bool IntersectsLineSegment(const Vector2& a, const Vector2& b, Vector2& out) const;
    // The point of the outline nearest to point; point itself for an empty region. On equal distances
    // the closing edge wins, then the earlier edge.
    Vector2 ClosestPointOnEdge(const Vector2& point) const;
    // The point of segment a-b nearest to point; a for a zero-length segment.
    Vector2 ClosestPointOnSegment(const Vector2& point, const Vector2& a, const Vector2& b) const;

    // Scales about the origin, not about the centroid.
    Region ApplyScale(const Vector2& scale) const;
    Region ApplyOffset(const Vector2& offset) const;
    // Pushes each coordinate amount further from the centroid's on its own axis; a coordinate level
    // with the centroid stays.
    Region Inflate(float amount) const;
    // Rotates about the centroid; a positive angle turns clockwise when y grows upward.
    Region ApplyRotation(float degrees) const;
    Region ApplyRotationWithCentroid(float degrees, Vector2 centre) const;
    // Moves the region so that its centroid lands on target.
    Region AlignCentroid(const Vector2& target) const;

private:
    RegionPoints mPoints;
};
} // namespace Tvr
