/*
 * Cuts one ring of points into triangles by clipping ears from a doubly linked ring of corners
 * kept in an array. The constructor merges repeated neighbours, links the corners and takes the
 * signed area, whose sign lets the later turn tests treat both orientations alike. The run then
 * walks the ring, emits and unlinks ears, and asks a grid of reflex and straight corners whether
 * one of them blocks a candidate. A lap without an ear leads first to dropping straight corners
 * and then to clipping a convex corner unchecked, so the ring keeps shrinking or the run stops.
 */
#include "engine/render/PolygonTriangulator.h"

#include <algorithm>
#include <cmath>

namespace Tvr
{
namespace
{
// prev and next are positions in the node array, while index is the point's position in the
// caller's ring. They differ once a repeat is skipped: in A, A, B the point B is node 1 with index
// 2.
struct Node
{
    double x = 0.0;
    double y = 0.0;
    uint32_t index = 0;
    int prev = 0;
    int next = 0;
    bool alive = true;
};

// Cells over the bounding box holding the vertices that may block an ear (reflex or flat ones). A vertex
// only ever turns from reflex to convex while ears are clipped, never back, so stale entries are
// skipped when read rather than removed.
class BlockerGrid
{
public:
    void Build(const std::vector<Node>& nodes, const std::vector<int>& blockers)
    {
        mCells.clear();
        if (blockers.empty())
        {
            // A side of 0 makes AnyIn answer false at once, which is the case for a convex ring
            // without straight corners.
            mSide = 0;
            return;
        }
        mMinX = mMaxX = nodes[static_cast<size_t>(blockers[0])].x;
        mMinY = mMaxY = nodes[static_cast<size_t>(blockers[0])].y;
        for (int b : blockers)
        {
            const Node& node = nodes[static_cast<size_t>(b)];
            mMinX = std::min(mMinX, node.x), mMaxX = std::max(mMaxX, node.x);
            mMinY = std::min(mMinY, node.y), mMaxY = std::max(mMaxY, node.y);
        }
        // About one blocker per cell when they are evenly spread: 100 blockers give a 10 x 10
        // grid, 20,000 would give 141 and are held to 128.
        mSide = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(blockers.size()))), 1, 128);
        mCells.assign(static_cast<size_t>(mSide) * mSide, {});
        for (int b : blockers)
        {
            const Node& node = nodes[static_cast<size_t>(b)];
            mCells[static_cast<size_t>(CellY(node.y) * mSide + CellX(node.x))].push_back(b);
        }
    }

    // Visits whole cells, so the visitor also gets blockers outside the box and has to test the
    // position itself. Stops at the first true.
    template <class Visit> bool AnyIn(double x0, double y0, double x1, double y1, Visit visit) const
    {
        if (mSide == 0 || x1 < mMinX || x0 > mMaxX || y1 < mMinY || y0 > mMaxY)
        {
            return false;
        }
        const int cx0 = CellX(x0), cx1 = CellX(x1), cy0 = CellY(y0), cy1 = CellY(y1);
        for (int cy = cy0; cy <= cy1; ++cy)
        {
            for (int cx = cx0; cx <= cx1; ++cx)
            {
                for (int b : mCells[static_cast<size_t>(cy * mSide + cx)])
                {
                    if (visit(b))
                    {
                        return true;
                    }
                }
            }
        }
        return false;
    }

private:
    int Cell(double value, double low, double high) const
    {
        // Blockers in one row or column have no extent on that axis; everything goes to cell 0
        // instead of dividing by zero.
        if (!(high > low))
        {
            return 0;
        }
        const double t = (value - low) / (high - low) * mSide;
        // The highest value lands one past the end: between 0 and 10 with 4 cells, 5 gives cell 2
        // but 10 gives 4, which is clamped to 3.
        return std::clamp(static_cast<int>(t), 0, mSide - 1);
    }
    int CellX(double x) const { return Cell(x, mMinX, mMaxX); }
    int CellY(double y) const { return Cell(y, mMinY, mMaxY); }

    std::vector<std::vector<int>> mCells;
    int mSide = 0;
    double mMinX = 0.0, mMaxX = 0.0, mMinY = 0.0, mMaxY = 0.0;
};

class EarClipper
{
public:
    EarClipper(const std::vector<Vector2>& ring, std::vector<uint32_t>& indices) : mIndices(indices)
    {
        for (size_t i = 0; i < ring.size(); ++i)
        {
            const double x = ring[i].x;
            const double y = ring[i].y;
            // A repeated neighbour would make an edge of no length, and the turn at both its ends
            // would read as straight.
            if (!mNodes.empty() && mNodes.back().x == x && mNodes.back().y == y)
            {
                continue;
            }
            mNodes.push_back(Node{x, y, static_cast<uint32_t>(i)});
        }
        // The ring closes by itself, so a last point equal to the first is a repeated neighbour
        // too.
        while (mNodes.size() > 1 && mNodes.back().x == mNodes.front().x && mNodes.back().y == mNodes.front().y)
        {
            mNodes.pop_back();
        }
        const int n = static_cast<int>(mNodes.size());
        double area = 0.0;
        for (int i = 0; i < n; ++i)
        {
            Node& node = mNodes[static_cast<size_t>(i)];
            node.prev = (i + n - 1) % n;
            node.next = (i + 1) % n;
            const Node& next = mNodes[static_cast<size_t>(node.next)];
            // Sums to twice the signed area: (0, 0), (4, 0), (4, 3) gives 0 + 12 + 0 = 12 for an
            // area of 6.
            area += node.x * next.y - next.x * node.y;
        }
        mSign = area > 0.0 ? 1.0 : -1.0;
        mRemaining = n;
        mUsable = n >= 3 && area != 0.0 && std::isfinite(area);
    }

    void Run()
    {
        if (!mUsable)
        {
            return;
        }
        RebuildGrid();
        int ear = 0;
        int stalled = 0;
        bool filtered = false;
        while (mRemaining > 3)
        {
            const int next = At(ear).next;
            if (IsEar(ear))
            {
                Clip(ear);
                ear = next;
                stalled = 0;
                filtered = false;
                continue;
            }
            ear = next;
            // stalled counts the corners refused since the ring last changed; at mRemaining each
            // live corner has been tried on the same ring.
            if (++stalled < mRemaining)
            {
                continue;
            }
            // A whole lap without an ear: first drop the corners that lie on a straight stretch, then, for
            // rings that cross themselves, clip any convex corner so that the work always ends.
            stalled = 0;
            if (!filtered)
            {
                // Allows one drop between clips; if the next lap fails as well, a corner is
                // forced.
                filtered = true;
                ear = DropFlatCorners(ear);
                // A turn of 0 is also the tip of a spike that doubles back. Dropping it can make a
                // convex neighbour reflex, which the old grid would not hold.
                RebuildGrid();
                continue;
            }
            const int forced = FindConvex(ear);
            if (forced < 0)
            {
                return;
            }
            ear = At(forced).next;
            Clip(forced);
            filtered = false;
        }
        // With three corners left, any of them names the whole triangle; one collapsed to a line
        // is left out.
        if (mRemaining == 3 && Turn(At(ear).prev, ear, At(ear).next) != 0.0)
        {
            Emit(ear);
        }
    }

private:
    Node& At(int i) { return mNodes[static_cast<size_t>(i)]; }

    // Positive for a convex corner in the ring's own direction, 0 for a straight one.
    double Turn(int a, int b, int c)
    {
        const Node& p = At(a);
        const Node& q = At(b);
        const Node& r = At(c);
        return mSign * ((q.x - p.x) * (r.y - q.y) - (q.y - p.y) * (r.x - q.x));
    }

    // Zero or more when p is on the edge from a to b or on its inner side, taken in the ring's
    // direction.
    double Side(const Node& a, const Node& b, const Node& p) const
    {
        return mSign * ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x));
    }

    bool IsEar(int ear)
    {
        const int a = At(ear).prev;
        const int c = At(ear).next;
        if (Turn(a, ear, c) <= 0.0)
        {
            return false;
        }
        const Node& pa = At(a);
        const Node& pb = At(ear);
        const Node& pc = At(c);
        const double x0 = std::min({pa.x, pb.x, pc.x}), x1 = std::max({pa.x, pb.x, pc.x});
        const double y0 = std::min({pa.y, pb.y, pc.y}), y1 = std::max({pa.y, pb.y, pc.y});
        // Only a reflex or straight corner can stand in an ear of a simple polygon; one on the ear's
        // border blocks it too, so no triangle ever passes through a corner.
        return !mGrid.AnyIn(x0, y0, x1, y1,
                            [&](int p)
                            {
                                const Node& node = At(p);
                                // The ear's own corners lie on its border and would block it. They
                                // are told apart by node, so another reflex corner at the same
                                // coordinates still blocks.
                                if (!node.alive || p == a || p == ear || p == c || Turn(node.prev, p, node.next) > 0.0)
                                {
                                    return false;
                                }
                                return Side(pa, pb, node) >= 0.0 && Side(pb, pc, node) >= 0.0 &&
                                       Side(pc, pa, node) >= 0.0;
                            });
    }

    void Emit(int ear)
    {
        mIndices.push_back(At(At(ear).prev).index);
        mIndices.push_back(At(ear).index);
        mIndices.push_back(At(At(ear).next).index);
    }

    // The node keeps its slot in the array, so positions stored in links and grid cells stay
    // valid; alive tells readers to pass over it.
    void Unlink(int node)
    {
        Node& removed = At(node);
        At(removed.prev).next = removed.next;
        At(removed.next).prev = removed.prev;
        removed.alive = false;
        --mRemaining;
    }

    void Clip(int ear)
    {
        Emit(ear);
        Unlink(ear);
    }

    // Returns a live corner to continue from.
    int DropFlatCorners(int start)
    {
        int node = start;
        // One lap, counted before anything is dropped, and never below the three corners of a last
        // triangle.
        for (int steps = mRemaining; steps > 0 && mRemaining > 3; --steps)
        {
            const int next = At(node).next;
            if (Turn(At(node).prev, node, next) == 0.0)
            {
                Unlink(node);
            }
            node = next;
        }
        return node;
    }

    // Looks at the turn alone and not at blockers, so it can return a corner that IsEar refused.
    int FindConvex(int start)
    {
        int node = start;
        for (int steps = mRemaining; steps > 0; --steps)
        {
            if (Turn(At(node).prev, node, At(node).next) > 0.0)
            {
                return node;
            }
            node = At(node).next;
        }
        return -1;
    }

    void RebuildGrid()
    {
        std::vector<int> blockers;
        for (int i = 0; i < static_cast<int>(mNodes.size()); ++i)
        {
            if (At(i).alive && Turn(At(i).prev, i, At(i).next) <= 0.0)
            {
                blockers.push_back(i);
            }
        }
        mGrid.Build(mNodes, blockers);
    }

    std::vector<Node> mNodes;
    std::vector<uint32_t>& mIndices;
    BlockerGrid mGrid;
    double mSign = 1.0;
    int mRemaining = 0;
    bool mUsable = false;
};
} // namespace

void PolygonTriangulator::Triangulate(const std::vector<Vector2>& ring, std::vector<uint32_t>& indices)
{
    indices.clear();
    EarClipper clipper(ring, indices);
    clipper.Run();
}
} // namespace Tvr
