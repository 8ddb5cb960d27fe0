// Sections: band geometry; line pieces and polylines; outlines with mitred joins; polygon offsets and
// borders.
#include "engine/render/MeshBuildInternal.h"
#include "engine/render/MeshUtils.h"

#include <algorithm>
#include <cmath>

namespace Tvr
{
namespace
{
/* Band geometry */

// The unit normal to the left of p -> q; (0, 0) for a zero-length segment (and for one too long to
// measure), never NaN.
Vector2 SegmentNormal(const Vector2& p, const Vector2& q)
{
    // The difference is turned a quarter to the left and scaled to length 1: from (0, 0) to (10,
    // 0), d is (10, 0) and the normal (0, 1).
    const Vector2 d = q - p;
    const float length = d.Length();
    if (!std::isfinite(length))
    {
        return Vector2::ZERO;
    }
    return Vector2(-d.y, d.x) / length;
}

// Closer than 0.00001 on both axes.
bool SamePoint(const Vector2& a, const Vector2& b)
{
    return std::fabs(a.x - b.x) < 0.00001f && std::fabs(a.y - b.y) < 0.00001f;
}

// w is half the band's width: from (0, 0) to (10, 0) with w 2 the corners are (0, -2), (0, 2),
// (10, 2) and (10, -2). u runs from 0 to 1 along each segment anew, and v is 0 on its left side.
void AppendBand(std::vector<RenderContext::Vertex>& list, const Vector2& p, const Vector2& q, float w)
{
    const Vector2 o = SegmentNormal(p, q) * w;
    AppendCell(list, MakeVertex(p - o, 0.0f, 1.0f), MakeVertex(p + o, 0.0f, 0.0f), MakeVertex(q + o, 1.0f, 0.0f),
               MakeVertex(q - o, 1.0f, 1.0f));
}

// A NaN or infinite width becomes 0, which collapses the bands onto their segments instead of
// spoiling the corners. A negative width passes and swaps the two sides.
float SafeWidth(float w)
{
    return std::isfinite(w) ? w : 0.0f;
}

// The mitred corner when it is a finite point within four half-widths of the square one.
void Mitre(Vector2& corner, const Vector2& mitred, float w)
{
    // Square and mitred corner lie w times the tangent of half the turn apart: w at a right angle,
    // more than 4w from a turn of about 152 degrees. Beyond that the corner stays square, so a
    // sharp join grows no long spike.
    const float limit = 4.0f * w;
    if (std::isfinite(mitred.x) && std::isfinite(mitred.y) && corner.DistanceSquared(mitred) <= limit * limit)
    {
        corner = mitred;
    }
}
} // namespace

/* Line pieces and polylines */

bool MeshUtils::CreateOrUpdateLines(const Handle<RenderContext>& context, const Region& points, float w, int& offset,
                                    int& count)
{
    w = SafeWidth(w);
    const size_t n = points.GetPointCount();
    // Points are read in pairs and a last one without a partner is dropped: of five points, even
    // is 4 and the pairs are (0, 1) and (2, 3).
    const size_t even = n - n % 2;
    std::vector<RenderContext::Vertex>& scratch = ScratchVertices();
    for (size_t k = 0; k + 1 < even; k += 2)
    {
        const Vector2 p = ReadPoint(points, k);
        const Vector2 q = ReadPoint(points, k + 1);
        // A skipped pair adds no vertices, so count follows the bands drawn, and a pair that
        // collapses makes WriteBlock take another block.
        if (!SamePoint(p, q))
        {
            AppendBand(scratch, p, q, w);
        }
    }
    return WriteBlock(*context, scratch, offset, count);
}

bool MeshUtils::CreateOrUpdateSegmentedLine(const Handle<RenderContext>& context, const Region& points, float w,
                                            int& offset, int& count)
{
    w = SafeWidth(w);
    std::vector<RenderContext::Vertex>& scratch = ScratchVertices();
    if (points.GetPointCount() >= 2)
    {
        Vector2 start = ReadPoint(points, 0);
        for (size_t k = 1; k < points.GetPointCount(); ++k)
        {
            const Vector2 point = ReadPoint(points, k);
            // start moves only after a band is drawn: steps too small to draw add up against the
            // last drawn point instead of being lost one by one.
            if (!SamePoint(point, start))
            {
                AppendBand(scratch, start, point, w);
                start = point;
            }
        }
    }
    return WriteBlock(*context, scratch, offset, count);
}

/* Outlines with mitred joins */

bool MeshUtils::CreateOrUpdateOutline(const Handle<RenderContext>& context, const Region& points, float w, bool closed,
                                      int& offset, int& count)
{
    w = SafeWidth(w);
    const int n = static_cast<int>(points.GetPointCount());
    // Each point gives one cell, even where two points coincide, so count depends on the number of
    // points alone, and moving them or changing w rewrites the same block.
    const int needed = 6 * n;
    if (count != needed)
    {
        offset = -1;
    }
    const bool taken = offset == -1;
    if (taken)
    {
        count = needed;
        offset = TakeBlock(*context, needed);
    }
    // This return must come before point() is used, whose remainder by n would divide by zero.
    if (n < 1)
    {
        return taken;
    }
    std::vector<Vector2> ring(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        ring[static_cast<size_t>(i)] = ReadPoint(points, static_cast<size_t>(i));
    }
    // Wraps on both sides: with n 4, index -1 gives 3 and 5 gives 1. The added n is needed because
    // a C++ remainder keeps the sign of the dividend.
    auto point = [&](int i) { return ring[static_cast<size_t>(((i % n) + n) % n)]; };
    RenderContext::Vertex* out = context->GetVertices() + offset;
    for (int i = 0; i < n; ++i)
    {
        const Vector2 p = point(i);
        const Vector2 q = point(i + 1);
        const Vector2 o = SegmentNormal(p, q) * w;
        Vector2 a = p - o;
        Vector2 b = p + o;
        Vector2 c = q + o;
        Vector2 d = q - o;
        // With two points the neighbouring segment runs back along the same line, so there is no
        // corner to cut.
        if (n >= 3)
        {
            // Both sides of a join are cut by the same pair of lines, so neighbouring bands meet exactly.
            const Vector2 squareB = b;
            const Vector2 squareA = a;
            if (closed || i != n - 1)
            {
                const Vector2 r = point(i + 2);
                const Vector2 o2 = SegmentNormal(q, r) * w;
                // For (0, 0), (0, 10), (10, 10) and w 1, the first band's left side is x = -1 and
                // the next one's y = 11, so c moves from (-1, 10) to (-1, 11), and d on the other
                // side from (1, 10) to (1, 9).
                Mitre(c, Vector2::Intersection(b, c, q + o2, r + o2), w);
                Mitre(d, Vector2::Intersection(a, d, q - o2, r - o2), w);
            }
            const Vector2 m = point(i - 1);
            const Vector2 o3 = SegmentNormal(m, p) * w;
            // q + o and q - o stand for the square c and d, which the step above may have moved.
            Mitre(b, Vector2::Intersection(squareB, q + o, m + o3, p + o3), w);
            Mitre(a, Vector2::Intersection(squareA, q - o, m - o3, p - o3), w);
        }
        const RenderContext::Vertex va = Finite(MakeVertex(a, 0.0f, 1.0f));
        const RenderContext::Vertex vb = Finite(MakeVertex(b, 0.0f, 0.0f));
        const RenderContext::Vertex vc = Finite(MakeVertex(c, 1.0f, 0.0f));
        const RenderContext::Vertex vd = Finite(MakeVertex(d, 1.0f, 1.0f));
        RenderContext::Vertex* cell = out + 6 * i;
        cell[0] = va, cell[1] = vb, cell[2] = vc, cell[3] = va, cell[4] = vc, cell[5] = vd;
    }
    return taken;
}

/* Polygon offsets and borders */

Vector2 InwardOffsetForVertex(const Region& polygon, int index, float distance)
{
    const int n = static_cast<int>(polygon.GetPointCount());
    // Written as a negated comparison so that a NaN distance is refused too. A zero result leaves
    // the vertex where it is.
    if (!(distance > 0.0f) || n < 3 || index < 0 || index >= n)
    {
        return Vector2::ZERO;
    }
    auto point = [&](int i) { return ReadPoint(polygon, static_cast<size_t>(((i % n) + n) % n)); };
    const Vector2 pi = point(index);
    const Vector2 e1 = pi - point(index - 1);
    const Vector2 e2 = point(index + 1) - pi;
    const float l1 = e1.Length();
    const float l2 = e2.Length();
    if (!(l1 >= 0.0001f) || !(l2 >= 0.0001f) || !std::isfinite(l1) || !std::isfinite(l2))
    {
        return Vector2::ZERO;
    }
    // The right-hand normals point inward on a clockwise ring: an edge going up, (0, 10), gives
    // (1, 0).
    const Vector2 nA = Vector2(e1.y, -e1.x) / l1;
    const Vector2 nB = Vector2(e2.y, -e2.x) / l2;
    const Vector2 s = nA + nB;
    const float sLength = s.Length();
    Vector2 direction = nA;
    float length = distance;
    if (sLength >= 0.0001f)
    {
        direction = s / sLength;
        // k is the cosine between the bisector and an edge normal; dividing by it moves both edges
        // in by the full distance. At a square corner k is 0.707 and the length 1.414 times
        // distance. The factor stops at 4 for sharp corners.
        const float k = direction.Dot(nA);
        if (k > 0.0001f)
        {
            length = distance * std::min(1.0f / k, 4.0f);
        }
    }
    // An offset vertex stops halfway to any other edge, so thin parts never fold over.
    const int previous = ((index - 1) % n + n) % n;
    for (int j = 0; j < n; ++j)
    {
        // The two edges that meet at this vertex are at distance 0 and would cut the length to
        // nothing.
        if (j == index || j == previous)
        {
            continue;
        }
        const Vector2 start = point(j);
        const Vector2 e = point(j + 1) - start;
        const float lengthSquared = e.LengthSquared();
        Vector2 closest = start;
        if (lengthSquared >= 0.0001f)
        {
            const float t = std::clamp((pi - start).Dot(e) / lengthSquared, 0.0f, 1.0f);
            closest = start + e * t;
        }
        // On a 10 by 10 square both other edges are 10 away, so a requested distance of 8 ends at
        // length 5, not 11.3.
        length = std::min(length, pi.Distance(closest) / 2.0f);
    }
    return direction * length;
}

// Direction comes from side, not from the sign of distance: a distance of 0 or less moves nothing.
// The result keeps the number and order of the points.
Region MeshUtils::OffsetPolygon(const Region& polygon, BorderSide side, float distance)
{
    Region result;
    const int n = static_cast<int>(polygon.GetPointCount());
    for (int k = 0; k < n; ++k)
    {
        const Vector2 move = InwardOffsetForVertex(polygon, k, distance);
        const Vector2 point = ReadPoint(polygon, static_cast<size_t>(k));
        result.AddPoint(side == BorderSide::Inside ? point + move : point - move);
    }
    return result;
}

bool MeshUtils::AddBorderToMesh(const Handle<RenderContext>& context, const Region& polygon, BorderSide side, float w,
                                const float* color, int& offset, int& count)
{
    const int n = static_cast<int>(polygon.GetPointCount());
    // A refusal leaves offset and count as they were.
    if (!(w > 0.0f) || !std::isfinite(w) || n < 3)
    {
        return false;
    }
    std::vector<Vector2> inner(static_cast<size_t>(n));
    std::vector<Vector2> outer(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
    {
        const Vector2 point = ReadPoint(polygon, static_cast<size_t>(k));
        const Vector2 move = InwardOffsetForVertex(polygon, k, w);
        const bool inside = side == BorderSide::Inside;
        inner[static_cast<size_t>(k)] = inside ? point + move : point;
        outer[static_cast<size_t>(k)] = inside ? point : point - move;
    }
    // A block the context does not hold is taken as empty rather than read out of bounds.
    const int kept = offset >= 0 && count > 0 && offset + count <= context->GetVertexCount() ? count : 0;
    // Mesh and border must form one run, so the old vertices are copied to a larger block and the
    // border follows them. A quad of 6 vertices with a four-point border becomes 30, and a second
    // call adds another 24.
    const int newOffset = TakeBlock(*context, kept + 6 * n);
    RenderContext::Vertex* vertices = context->GetVertices();
    // With nothing kept, offset may be -1; the product makes it 0, so no pointer before the array
    // is formed.
    std::copy(vertices + offset * (kept > 0), vertices + offset * (kept > 0) + kept, vertices + newOffset);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float* edge = color != nullptr ? color : white;
    RenderContext::Vertex* out = vertices + newOffset + kept;
    for (int k = 0; k < n; ++k)
    {
        const size_t i = static_cast<size_t>(k);
        const size_t j = static_cast<size_t>((k + 1) % n);
        // The inner ring is white and the outer one takes the given colour, so the tint changes
        // across the border's width.
        const RenderContext::Vertex ik = Finite({inner[i].x, inner[i].y, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f});
        const RenderContext::Vertex ij = Finite({inner[j].x, inner[j].y, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f});
        const RenderContext::Vertex oj =
            Finite({outer[j].x, outer[j].y, 0.0f, 0.0f, edge[0], edge[1], edge[2], edge[3]});
        const RenderContext::Vertex ok =
            Finite({outer[i].x, outer[i].y, 0.0f, 0.0f, edge[0], edge[1], edge[2], edge[3]});
        RenderContext::Vertex* cell = out + 6 * k;
        cell[0] = ik, cell[1] = ij, cell[2] = oj, cell[3] = ik, cell[4] = oj, cell[5] = ok;
    }
    offset = newOffset;
    count = kept + 6 * n;
    return true;
}
} // namespace Tvr
