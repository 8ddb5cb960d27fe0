// Sections: shared helpers; quads and grids; circles; nine-patches. Lines and borders are in
// MeshLines.cpp, polygon filling in MeshPolygons.cpp.
#include "engine/render/MeshUtils.h"

#include "engine/render/MeshBuildInternal.h"
#include "engine/render/PolygonTriangulator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tvr
{
/* Shared helpers */

Vector2 ReadPoint(const Region& region, size_t index)
{
    // A region with too few points still builds: the missing corners fall on the origin. One bad
    // coordinate discards the whole point, not just that axis.
    if (index >= region.GetPointCount())
    {
        return Vector2::ZERO;
    }
    const Vector2& point = region.GetPoints()[index];
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
    {
        return Vector2::ZERO;
    }
    return point;
}

RenderContext::Vertex MakeVertex(const Vector2& position, float u, float v)
{
    // The last four values are the vertex colour, opaque white.
    return RenderContext::Vertex{position.x, position.y, u, v, 1.0f, 1.0f, 1.0f, 1.0f};
}

void AppendCell(std::vector<RenderContext::Vertex>& list, const RenderContext::Vertex& a,
                const RenderContext::Vertex& b, const RenderContext::Vertex& c, const RenderContext::Vertex& d)
{
    // Two triangles that share the corners a and c, written once and so bit for bit the same in both: a
    // software rasterizer (llvmpipe) recognises such a pair of an axis-aligned cell as one rectangle and
    // bins it once, where two separate triangles cost it about twice as much. Keep this order.
    list.insert(list.end(), {a, b, c, a, c, d});
}

std::vector<RenderContext::Vertex>& ScratchVertices()
{
    static std::vector<RenderContext::Vertex> scratch;
    // Every caller gets this same list, so one must be done with its contents before anything else
    // asks for it.
    scratch.clear();
    return scratch;
}

RenderContext::Vertex Finite(RenderContext::Vertex vertex)
{
    // The usual vertex leaves here after four tests. Only position and texture coordinates are
    // examined; the colour passes as it is.
    if (std::isfinite(vertex.x) && std::isfinite(vertex.y) && std::isfinite(vertex.u) && std::isfinite(vertex.v))
    {
        return vertex;
    }
    for (float* value : {&vertex.x, &vertex.y, &vertex.u, &vertex.v})
    {
        if (std::isnan(*value))
        {
            *value = 0.0f;
        }
        else if (std::isinf(*value))
        {
            *value = std::copysign(std::numeric_limits<float>::max(), *value);
        }
    }
    return vertex;
}

int TakeBlock(RenderContext& context, int count)
{
    // -1 is the context's answer when no freed block fits; only then does the vertex array grow.
    const int offset = context.FindFreeVertexOffset(count);
    return offset != -1 ? offset : context.AllocateVerts(count);
}

bool WriteBlock(RenderContext& context, const std::vector<RenderContext::Vertex>& scratch, int& offset, int& count)
{
    const int needed = static_cast<int>(scratch.size());
    bool taken = false;
    // Both tests are needed: -1 marks a caller without a block, and a different count means the
    // old block no longer fits exactly. offset is overwritten, so a caller that still needs the
    // old position must save it first.
    if (offset == -1 || count != needed)
    {
        offset = TakeBlock(context, needed);
        taken = true;
    }
    count = needed;
    // The vertex pointer is fetched after TakeBlock, which can add vertices to the array. Finite
    // runs on each vertex here, so builders that end in WriteBlock need not call it themselves.
    std::transform(scratch.begin(), scratch.end(), context.GetVertices() + offset, Finite);
    return taken;
}

/* Quads and grids */

int MeshUtils::CreateQuad(const Handle<RenderContext>& context, float width, float height)
{
    // Takes a block on each call and has no count to return: the quad is 6 vertices, one cell. Its
    // centre is the origin, so 40 by 20 spans -20 to 20 and -10 to 10, with v 0 along the top
    // edge.
    const int offset = TakeBlock(*context, 6);
    const Vector2 half(width / 2.0f, height / 2.0f);
    std::vector<RenderContext::Vertex>& cell = ScratchVertices();
    AppendCell(cell, MakeVertex({-half.x, -half.y}, 0.0f, 1.0f), MakeVertex({-half.x, half.y}, 0.0f, 0.0f),
               MakeVertex({half.x, half.y}, 1.0f, 0.0f), MakeVertex({half.x, -half.y}, 1.0f, 1.0f));
    std::copy(cell.begin(), cell.end(), context->GetVertices() + offset);
    return offset;
}

namespace
{
// The n x n grid over the four corners into the scratch list, each vertex made finite.
std::vector<RenderContext::Vertex>& BuildQuadGrid(const Region& corners, int subdivisions)
{
    const Vector2 p0 = ReadPoint(corners, 0);
    const Vector2 p1 = ReadPoint(corners, 1);
    const Vector2 p2 = ReadPoint(corners, 2);
    const Vector2 p3 = ReadPoint(corners, 3);
    // s runs from p0 towards p1, t from p0 towards p3.
    auto at = [&](float s, float t)
    {
        // The four weights add up to 1: at s = t = 0.5 each corner counts a quarter, and at a
        // corner the other three weights are 0. p0 gets the texture coordinates (0, 1), p1 (0, 0),
        // p2 (1, 0) and p3 (1, 1).
        const Vector2 point =
            p0 * ((1.0f - s) * (1.0f - t)) + p1 * (s * (1.0f - t)) + p2 * (s * t) + p3 * ((1.0f - s) * t);
        return Finite(MakeVertex(point, t, 1.0f - s));
    };
    // Zero or a negative number of subdivisions still gives one cell.
    const int n = std::max(subdivisions, 1);
    std::vector<RenderContext::Vertex>& scratch = ScratchVertices();
    // Six vertices per cell: n = 4 needs 96. The size_t factor comes first so that the product is
    // not computed in int.
    scratch.reserve(static_cast<size_t>(6) * n * n);
    const float cells = static_cast<float>(n);
    for (int i = 0; i < n; ++i)
    {
        // Edges come from the index by division, not by adding a step: t1 of one row and t0 of the
        // next are the same expression, so neighbouring cells share exactly equal corners and
        // leave no cracks.
        const float t0 = static_cast<float>(i) / cells;
        const float t1 = static_cast<float>(i + 1) / cells;
        for (int j = 0; j < n; ++j)
        {
            const float s0 = static_cast<float>(j) / cells;
            const float s1 = static_cast<float>(j + 1) / cells;
            AppendCell(scratch, at(s0, t0), at(s1, t0), at(s1, t1), at(s0, t1));
        }
    }
    return scratch;
}
} // namespace

void MeshUtils::CreateQuadFromRegion(const Handle<RenderContext>& context, const Region& corners, int subdivisions,
                                     int& offset, int& count)
{
    // WriteBlock's result is dropped, so a caller learns of a new block only by comparing offset
    // with its earlier value.
    WriteBlock(*context, BuildQuadGrid(corners, subdivisions), offset, count);
}

void MeshUtils::CreateSharedQuadFromRegion(const Handle<RenderContext>& context, uint64_t meshId, const Region& corners,
                                           int subdivisions, int& offset, int& count)
{
    // grid refers to the scratch list, so nothing that calls ScratchVertices may come between this
    // line and the registration.
    const std::vector<RenderContext::Vertex>& grid = BuildQuadGrid(corners, subdivisions);
    count = static_cast<int>(grid.size());
    // The context picks the run. offset and count are outputs only here: what the caller passes in
    // is not read, unlike in CreateQuadFromRegion.
    offset = context->RegisterSharedMesh(meshId, grid.data(), count);
}

void MeshUtils::TesselateTriangle(const Handle<RenderContext>& context, std::vector<RenderContext::Vertex>& list,
                                  RenderContext::Vertex& a, RenderContext::Vertex& b, RenderContext::Vertex& c,
                                  int depth)
{
    auto lengthSquared = [](const RenderContext::Vertex& p, const RenderContext::Vertex& q)
    { return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y); };
    auto midpoint = [](const RenderContext::Vertex& p, const RenderContext::Vertex& q)
    { return RenderContext::Vertex{(p.x + q.x) / 2, (p.y + q.y) / 2, (p.u + q.u) / 2, (p.v + q.v) / 2, 1, 1, 1, 1}; };
    // Squared lengths are enough to find the longest side. Cutting that side at its midpoint keeps
    // the pieces from growing ever thinner as depth rises.
    const float ab = lengthSquared(a, b);
    const float bc = lengthSquared(b, c);
    const float ca = lengthSquared(c, a);
    RenderContext::Vertex halves[6];
    // The comparisons are strict, so ties fall through: if ab and bc are equal and longest, bc is
    // cut, and with three equal sides ca is. In each case both halves keep the turning direction
    // of a, b, c.
    if (ab > bc && ab > ca)
    {
        RenderContext::Vertex m = midpoint(a, b);
        halves[0] = a, halves[1] = m, halves[2] = c, halves[3] = m, halves[4] = b, halves[5] = c;
    }
    else if (bc > ca)
    {
        RenderContext::Vertex m = midpoint(b, c);
        halves[0] = a, halves[1] = b, halves[2] = m, halves[3] = a, halves[4] = m, halves[5] = c;
    }
    else
    {
        RenderContext::Vertex m = midpoint(c, a);
        halves[0] = a, halves[1] = b, halves[2] = m, halves[3] = m, halves[4] = b, halves[5] = c;
    }
    // The cut is made before this test, so even depth 1 yields two triangles. Depth d yields 2 to
    // the power d: depth 3 gives 8 triangles, or 24 vertices.
    if (depth <= 1)
    {
        list.insert(list.end(), halves, halves + 6);
        return;
    }
    // halves holds copies local to this call, so the deeper calls cannot disturb the second half
    // while the first is being divided.
    TesselateTriangle(context, list, halves[0], halves[1], halves[2], depth - 1);
    TesselateTriangle(context, list, halves[3], halves[4], halves[5], depth - 1);
}

void MeshUtils::CreateTesselatedQuadFromRegion(const Handle<RenderContext>& context, const Region& corners, int depth,
                                               int& offset, int& count)
{
    RenderContext::Vertex p0 = MakeVertex(ReadPoint(corners, 0), 0.0f, 1.0f);
    RenderContext::Vertex p1 = MakeVertex(ReadPoint(corners, 1), 0.0f, 0.0f);
    RenderContext::Vertex p2 = MakeVertex(ReadPoint(corners, 2), 1.0f, 0.0f);
    RenderContext::Vertex p3 = MakeVertex(ReadPoint(corners, 3), 1.0f, 1.0f);
    std::vector<RenderContext::Vertex>& scratch = ScratchVertices();
    if (depth <= 0)
    {
        // Depth 0 or less gives the plain two-triangle quad.
        AppendCell(scratch, p0, p1, p2, p3);
    }
    else
    {
        // The two triangles share the side p0-p2. In a rectangle it is the longest side of both,
        // so both cut it at the same midpoint and the halves fit together. The total is 6 times 2
        // to the power depth: 48 vertices at depth 3.
        TesselateTriangle(context, scratch, p0, p1, p2, depth);
        TesselateTriangle(context, scratch, p0, p2, p3, depth);
    }
    WriteBlock(*context, scratch, offset, count);
}

void MeshUtils::StampParametricUVs(const Handle<RenderContext>& context, const Region& region, int offset, int count)
{
    // A negative offset, as a caller without a block has, must stop here: the loop would otherwise
    // start before the array.
    if (count < 1 || region.GetPointCount() == 0 || offset < 0)
    {
        return;
    }
    // The box starts from the first point, not from zero, so a region lying wholly away from the
    // origin is measured correctly. A point that is not finite counts as the origin and can widen
    // the box.
    Vector2 low = ReadPoint(region, 0);
    Vector2 high = low;
    for (size_t i = 1; i < region.GetPointCount(); ++i)
    {
        const Vector2 point = ReadPoint(region, i);
        low = {std::min(low.x, point.x), std::min(low.y, point.y)};
        high = {std::max(high.x, point.x), std::max(high.y, point.y)};
    }
    // In double: the extent of a far-flung region does not fit a float.
    const double extentX = static_cast<double>(high.x) - low.x;
    const double extentY = static_cast<double>(high.y) - low.y;
    // A region without width or height gets scale 0, so all its vertices receive coordinate 0 on
    // that axis instead of a division by zero.
    const double scaleX = extentX > 0.0 ? 1.0 / extentX : 0.0;
    const double scaleY = extentY > 0.0 ? 1.0 / extentY : 0.0;
    auto stamp = [](float position, float start, double scale)
    {
        // For x from -20 to 20 the scale is 0.025, and a vertex at x = 10 gets (10 + 20) * 0.025 =
        // 0.75. Nothing is clamped, so a vertex outside the region's box gets a value below 0 or
        // above 1.
        const float value = static_cast<float>((static_cast<double>(position) - start) * scale);
        return std::isfinite(value) ? value : 0.0f;
    };
    // The run is cut off at the end of the array, so a count that is too large stamps only
    // vertices that exist.
    const int end = std::min(offset + count, context->GetVertexCount());
    RenderContext::Vertex* vertices = context->GetVertices();
    for (int i = offset; i < end; ++i)
    {
        vertices[i].u = stamp(vertices[i].x, low.x, scaleX);
        vertices[i].v = stamp(vertices[i].y, low.y, scaleY);
    }
}

/* Circles */

bool MeshUtils::CreateCircle(const Handle<RenderContext>& context, float radius, int segments, int& offset, int& count)
{
    Region circle;
    for (int k = 0; k < segments; ++k)
    {
        // The step is computed in degrees and turned into radians. With no segments the loop never
        // runs, so there is no division by zero.
        const float angle = ((360.0f / static_cast<float>(segments)) * static_cast<float>(k)) * 0.017453292f;
        // Sine for x and cosine for y start the ring at the top and go clockwise: radius 10 with 4
        // segments gives about (0, 10), (10, 0), (0, -10) and (-10, 0).
        circle.AddPoint({radius * std::sin(angle), radius * std::cos(angle)});
    }
    // With size (1, 1) the texture coordinates are 0.5 + x and 0.5 - y, so the texture fits the
    // circle exactly once at radius 0.5 only.
    return TesselatePolygon(context, Vector2::ONE, circle, offset, count);
}

/* Nine-patches */

namespace
{
// G[c][r]: column c left to right, row r bottom to top.
using Lattice = Vector2[4][4];

void WriteNinePatch(RenderContext& context, const Lattice& grid, Vector2 sliceLeftBottom, Vector2 sliceRightTop,
                    int& offset, int& count)
{
    // Slices are fractions of the image. v is measured from the top, so row 0, the bottom, has v
    // 1, and sliceLeftBottom.y is normally the larger of the two y cuts.
    const float u[4] = {0.0f, sliceLeftBottom.x, sliceRightTop.x, 1.0f};
    const float v[4] = {1.0f, sliceLeftBottom.y, sliceRightTop.y, 0.0f};
    // Clockwise along the border from the bottom-left corner, then the centre.
    constexpr int kCells[9][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}, {1, 1}};
    std::vector<RenderContext::Vertex>& scratch = ScratchVertices();
    // Nine cells of six vertices. The count is the same for every nine-patch, so a resize rewrites
    // the caller's block in place.
    scratch.reserve(54);
    for (const auto& cell : kCells)
    {
        const int c = cell[0];
        const int r = cell[1];
        AppendCell(scratch, MakeVertex(grid[c][r], u[c], v[r]), MakeVertex(grid[c][r + 1], u[c], v[r + 1]),
                   MakeVertex(grid[c + 1][r + 1], u[c + 1], v[r + 1]), MakeVertex(grid[c + 1][r], u[c + 1], v[r]));
    }
    WriteBlock(context, scratch, offset, count);
}

// Border thicknesses in the units of the image size, not fractions.
struct Borders
{
    float left;
    float right;
    float bottom;
    float top;
};

Borders BordersOf(float imageWidth, float imageHeight, Vector2 sliceLeftBottom, Vector2 sliceRightTop)
{
    // An image of 100 by 50 with slices (0.2, 0.8) and (0.9, 0.1) has borders of left 20, right
    // 10, bottom 10 and top 5.
    return {imageWidth * sliceLeftBottom.x, imageWidth * (1.0f - sliceRightTop.x),
            imageHeight * (1.0f - sliceLeftBottom.y), imageHeight * sliceRightTop.y};
}

Vector2 Direction(const Vector2& from, const Vector2& to)
{
    const Vector2 d = to - from;
    const float length = d.Length();
    // Coinciding corners, or corners too far apart to measure, give no direction; the lattice
    // points stepped along that side then fall onto the corner itself.
    return length > 0.0f && std::isfinite(length) ? d / length : Vector2::ZERO;
}
} // namespace

void MeshUtils::Create9Patch(const Handle<RenderContext>& context, float imageWidth, float imageHeight,
                             float targetWidth, float targetHeight, Vector2 sliceLeftBottom, Vector2 sliceRightTop,
                             int& offset, int& count)
{
    const Borders border = BordersOf(imageWidth, imageHeight, sliceLeftBottom, sliceRightTop);
    const float w = targetWidth / 2.0f;
    const float h = targetHeight / 2.0f;
    // Borders keep their image size and only the middle stretches: target width 200 with left 20
    // and right 10 gives -100, -80, 90, 100. The values ascend only while the target is at least
    // as wide as both borders together.
    const float x[4] = {-w, -w + border.left, w - border.right, w};
    const float y[4] = {-h, -h + border.bottom, h - border.top, h};
    Lattice grid;
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 4; ++r)
        {
            grid[c][r] = {x[c], y[r]};
        }
    }
    WriteNinePatch(*context, grid, sliceLeftBottom, sliceRightTop, offset, count);
}

void MeshUtils::Create9PatchFromRegion(const Handle<RenderContext>& context, float imageWidth, float imageHeight,
                                       const Region& corners, Vector2 sliceLeftBottom, Vector2 sliceRightTop,
                                       int& offset, int& count)
{
    const Borders border = BordersOf(imageWidth, imageHeight, sliceLeftBottom, sliceRightTop);
    const Vector2 p0 = ReadPoint(corners, 0);
    const Vector2 p1 = ReadPoint(corners, 1);
    const Vector2 p2 = ReadPoint(corners, 2);
    const Vector2 p3 = ReadPoint(corners, 3);
    // Corners run p0 bottom left, p1 top left, p2 top right, p3 bottom right. Each direction
    // points up or to the right along one side, so left and bottom borders are added from its
    // start and right and top borders subtracted from its end.
    const Vector2 d01 = Direction(p0, p1);
    const Vector2 d03 = Direction(p0, p3);
    const Vector2 d12 = Direction(p1, p2);
    const Vector2 d32 = Direction(p3, p2);
    Lattice grid;
    grid[0][0] = p0;
    grid[1][0] = p0 + d03 * border.left;
    grid[2][0] = p3 - d03 * border.right;
    grid[3][0] = p3;
    grid[0][3] = p1;
    grid[1][3] = p1 + d12 * border.left;
    grid[2][3] = p2 - d12 * border.right;
    grid[3][3] = p2;
    grid[0][1] = p0 + d01 * border.bottom;
    grid[0][2] = p1 - d01 * border.top;
    grid[3][1] = p3 + d32 * border.bottom;
    grid[3][2] = p2 - d32 * border.top;
    // Inner points combine components rather than intersect the cut lines: exact for rectangles only.
    grid[1][1] = {grid[1][0].x, grid[0][1].y};
    // x comes from the column's point on the top side and y from the row's point on the left side:
    // (20, 60) and (0, 55) give (20, 55).
    grid[1][2] = {grid[1][3].x, grid[0][2].y};
    grid[2][1] = {grid[2][0].x, grid[3][1].y};
    grid[2][2] = {grid[2][3].x, grid[3][2].y};
    WriteNinePatch(*context, grid, sliceLeftBottom, sliceRightTop, offset, count);
}
} // namespace Tvr

/* Polygons */

namespace Tvr
{
namespace
{
// A zero numerator or divisor leaves the numerator, so a zero size never divides by zero.
float DivideOrKeep(float numerator, float divisor)
{
    // With divisor 0 the caller's coordinate is returned undivided, which keeps it finite.
    return numerator == 0.0f || divisor == 0.0f ? numerator : numerator / divisor;
}
} // namespace

bool MeshUtils::TesselatePolygon(const Handle<RenderContext>& context, const Vector2& size, const Region& polygon,
                                 int& offset, int& count)
{
    // Points that are not finite cannot bound an area: the ring leaves them out.
    std::vector<Vector2> ring;
    ring.reserve(polygon.GetPointCount());
    for (const Vector2& point : polygon.GetPoints())
    {
        if (std::isfinite(point.x) && std::isfinite(point.y))
        {
            ring.push_back(point);
        }
    }
    std::vector<uint32_t> indices;
    // The indices refer to ring, not to polygon: once a point has been left out the two numberings
    // differ, so vertices must be looked up in ring.
    PolygonTriangulator::Triangulate(ring, indices);
    const Vector2 half = size / 2.0f;
    std::vector<RenderContext::Vertex>& scratch = ScratchVertices();
    scratch.reserve(indices.size());
    for (uint32_t index : indices)
    {
        const Vector2& point = ring[index];
        // The texture spans a box of the given size centred on the origin, with v 0 at its top.
        // For size 40 by 20 the point (10, 5) gets u = (20 + 10) / 40 = 0.75 and v = (10 - 5) / 20
        // = 0.25.
        scratch.push_back(
            MakeVertex(point, DivideOrKeep(half.x + point.x, size.x), DivideOrKeep(half.y - point.y, size.y)));
    }
    // Vertices are written per triangle corner, without sharing, so count is the number of
    // indices. If triangulation yields none, the mesh ends up with count 0.
    return WriteBlock(*context, scratch, offset, count);
}
} // namespace Tvr
