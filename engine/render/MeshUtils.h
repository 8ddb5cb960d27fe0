#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Region.h"
#include "engine/core/Vector2.h"
#include "engine/render/RenderContext.h"

#include <vector>

namespace Tvr
{
// Builders that turn sizes, corners and point lists into triangle lists in a render context's vertex
// array. Builders with an in-out offset and count rewrite the caller's block in place when the new
// vertex count equals the old one, else take a freed block of exactly that size or grow the array; they
// never register, release or mark anything: the caller registers the block under its mesh identifier
// (or, after rewriting in place, marks the range changed). A bool result is true when a new block was
// taken. Points that are missing, or not finite, read as (0, 0); a polygon to triangulate leaves them
// out. Main thread only.
class MeshUtils
{
public:
    enum class BorderSide : int
    {
        Inside = 0,
        Outside = 1,
    };

    /* Quads, grids and circles */
    // A new block of six vertices centred on the origin; the caller owns it.
    static int CreateQuad(const Handle<RenderContext>& context, float width, float height);
    // An n x n grid over the four corners (left bottom, left top, right top, right bottom).
    static void CreateQuadFromRegion(const Handle<RenderContext>& context, const Region& corners, int subdivisions,
                                     int& offset, int& count);
    // The same grid, registered under the mesh identifier in a run shared with every mesh of the same
    // vertices (RenderContext::RegisterSharedMesh): the one builder that registers. The run is read-only.
    static void CreateSharedQuadFromRegion(const Handle<RenderContext>& context, uint64_t meshId, const Region& corners,
                                           int subdivisions, int& offset, int& count);
    // The two triangles of the corners, each split at its longest edge depth times.
    static void CreateTesselatedQuadFromRegion(const Handle<RenderContext>& context, const Region& corners, int depth,
                                               int& offset, int& count);
    static void TesselateTriangle(const Handle<RenderContext>& context, std::vector<RenderContext::Vertex>& list,
                                  RenderContext::Vertex& a, RenderContext::Vertex& b, RenderContext::Vertex& c,
                                  int depth);
    // Texture coordinates from the region's bounding box; here v grows with y.
    static void StampParametricUVs(const Handle<RenderContext>& context, const Region& region, int offset, int count);
    static bool CreateCircle(const Handle<RenderContext>& context, float radius, int segments, int& offset, int& count);

    /* Nine-patches: 54 vertices, corners at the picture's own size */
    static void Create9Patch(const Handle<RenderContext>& context, float imageWidth, float imageHeight,
                             float targetWidth, float targetHeight, Vector2 sliceLeftBottom, Vector2 sliceRightTop,
                             int& offset, int& count);
    static void Create9PatchFromRegion(const Handle<RenderContext>& context, float imageWidth, float imageHeight,
                                       const Region& corners, Vector2 sliceLeftBottom, Vector2 sliceRightTop,
                                       int& offset, int& count);

    /* Lines, outlines and borders; w is the half-width */
    // Independent pieces from consecutive pairs of points.
    static bool CreateOrUpdateLines(const Handle<RenderContext>& context, const Region& points, float w, int& offset,
                                    int& count);
    // One quad per segment of the polyline, without joins.
    static bool CreateOrUpdateSegmentedLine(const Handle<RenderContext>& context, const Region& points, float w,
                                            int& offset, int& count);
    // One band per edge of the closed loop with mitred joins; six vertices per point, so moving points
    // rewrite the block in place.
    static bool CreateOrUpdateOutline(const Handle<RenderContext>& context, const Region& points, float w, bool closed,
                                      int& offset, int& count);
    static Region OffsetPolygon(const Region& polygon, BorderSide side, float distance);
    // Appends a band along the polygon's edge to the mesh, always in a new block holding the old vertices
    // first; false (nothing changed) for no width or fewer than three points.
    static bool AddBorderToMesh(const Handle<RenderContext>& context, const Region& polygon, BorderSide side, float w,
                                const float* color, int& offset, int& count);

    /* Polygons */
    // Fills the polygon with triangles; texture coordinates span a box of the size centred on the origin.
    static bool TesselatePolygon(const Handle<RenderContext>& context, const Vector2& size, const Region& polygon,
                                 int& offset, int& count);
};
} // namespace Tvr
