#pragma once

#include "engine/core/Vector2.h"

#include <cstdint>
#include <vector>

namespace Tvr
{
// Ear clipping of one outline ring, either orientation. A simple polygon of n distinct points gives
// n - 2 triangles covering exactly its area; points on a straight stretch of the outline are kept as
// corners where an ear can use them and dropped only when no ear is left. Repeated neighbouring points
// count once. Fewer than three points, or no area, give no triangles. A self-intersecting ring still
// ends with whatever triangles clipping reaches, never a hang. Triangle order is this clipper's own.
class PolygonTriangulator
{
public:
    // Indices into ring, three per triangle, each triangle turning the way the ring does.
    static void Triangulate(const std::vector<Vector2>& ring, std::vector<uint32_t>& indices);
};
} // namespace Tvr
