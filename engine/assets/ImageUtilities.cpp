#include "engine/assets/ImageUtilities.h"

#include "engine/assets/ImageAsset.h"
#include "engine/core/Region.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Tvr
{
namespace
{
constexpr int kDirectionX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kDirectionY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// Corners whose doubled triangle area is below this are dropped from an outline.
constexpr int64_t kSimplifyThreshold = 20;

struct Point
{
    int x;
    int y;
};
} // namespace

void ExpandToRGBA(const uint8_t* source, size_t count, int channels, uint8_t* rgba)
{
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* in = source + i * static_cast<size_t>(channels);
        uint8_t* out = rgba + i * 4;
        switch (channels)
        {
        case 1:
            out[0] = out[1] = out[2] = in[0];
            out[3] = 255;
            break;
        case 2:
            out[0] = out[1] = out[2] = in[0];
            out[3] = in[1];
            break;
        default:
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 255;
            break;
        }
    }
}

// Sweep k is the pass in which a pixel turns non-transparent; the originally non-transparent pixels (the
// sources) have sweep 0. Within a sweep the left and upper neighbours have already been visited and the
// right and lower ones not yet, so a transparent pixel p turns in sweep
//   min(sweep(right) + 1, sweep(below) + 1, max(sweep(left), 1), max(sweep(above), 1)):
// a path from a source costs one per step to the left or up and nothing to the right or down, except
// that the first step always costs one. Sources are the only special pixels and block nothing, so a
// cheapest path can take its left and up steps first: sweep(p) = max(1, min over sources s of
// (s.x - p.x)+ + (s.y - p.y)+), one backward raster pass for the left and up steps and one forward pass
// for the free ones.
// In its sweep p copies the first of right (sweep < k), left (sweep <= k), below (sweep < k) and above
// (sweep <= k); each such source pointer leads to a smaller (sweep, raster index), so following the
// pointers ends at a source, whose colour p takes.
void DilateTransparentPixels(uint8_t* rgba, int width, int height)
{
    if (rgba == nullptr || width < 1 || height < 1)
    {
        return;
    }
    const size_t w = static_cast<size_t>(width);
    const size_t h = static_cast<size_t>(height);
    const size_t count = w * h;
    // Only transparent pixels are written, and only their colour bytes: sources keep their words.
    const auto opaque = [rgba](size_t i) { return rgba[i * 4 + 3] != 0; };

    constexpr int32_t kFar = INT32_MAX / 2;
    std::vector<int32_t> sweep(count);
    size_t sources = 0;
    // Backward: the cheapest left and up steps from a source.
    for (size_t y = h; y-- > 0;)
    {
        const size_t row = y * w;
        for (size_t x = w; x-- > 0;)
        {
            const size_t i = row + x;
            if (opaque(i))
            {
                sweep[i] = 0;
                ++sources;
                continue;
            }
            int32_t best = kFar;
            if (x + 1 < w)
            {
                best = std::min(best, sweep[i + 1] + 1);
            }
            if (y + 1 < h)
            {
                best = std::min(best, sweep[i + w] + 1);
            }
            sweep[i] = std::min(best, kFar);
        }
    }
    if (sources == 0 || sources == count)
    {
        return;
    }
    // Forward: the free right and down steps, and the first step's cost of one.
    for (size_t y = 0; y < h; ++y)
    {
        const size_t row = y * w;
        for (size_t x = 0; x < w; ++x)
        {
            const size_t i = row + x;
            if (opaque(i))
            {
                continue;
            }
            int32_t best = sweep[i];
            if (x > 0)
            {
                best = std::min(best, sweep[i - 1]);
            }
            if (y > 0)
            {
                best = std::min(best, sweep[i - w]);
            }
            sweep[i] = std::max(best, 1);
        }
    }

    // The neighbour p copies in its sweep; x is p's column and follows the step.
    const auto sourceOf = [&](size_t p, size_t& x)
    {
        const int32_t s = sweep[p];
        if (x + 1 < w && sweep[p + 1] < s)
        {
            ++x;
            return p + 1;
        }
        if (x > 0 && sweep[p - 1] <= s)
        {
            --x;
            return p - 1;
        }
        if (p + w < count && sweep[p + w] < s)
        {
            return p + w;
        }
        return p - w; // above: the only neighbour left, since p turns in sweep s
    };
    // A pixel is final once it is a source or its colour has been found.
    std::vector<uint8_t> final(count);
    for (size_t i = 0; i < count; ++i)
    {
        final[i] = opaque(i) ? 1 : 0;
    }
    std::vector<size_t> chain;
    for (size_t y = 0; y < h; ++y)
    {
        for (size_t column = 0; column < w; ++column)
        {
            size_t q = y * w + column;
            if (final[q] != 0)
            {
                continue;
            }
            chain.clear();
            size_t x = column;
            while (final[q] == 0)
            {
                chain.push_back(q);
                q = sourceOf(q, x);
            }
            // The filled pixels take the colour and keep their alpha of 0.
            const uint8_t* colour = rgba + q * 4;
            for (const size_t p : chain)
            {
                std::memcpy(rgba + p * 4, colour, 3);
                final[p] = 1;
            }
        }
    }
}

bool IsAdjacentPixelFilled(const uint8_t* rgba, int width, int height, int& x, int& y, int direction)
{
    const int d = ((direction % 8) + 8) % 8;
    x += kDirectionX[d];
    y += kDirectionY[d];
    if (rgba == nullptr || x < 0 || y < 0 || x >= width || y >= height)
    {
        return false;
    }
    return rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 + 3] != 0;
}

int DeltaToTestIndex(int dx, int dy)
{
    if (dx > 0)
    {
        return 6;
    }
    if (dx < 0)
    {
        return 2;
    }
    return dy < 0 ? 4 : 0;
}

void GenerateRegionAlpha(const Handle<ImageAsset>& image, Region& region)
{
    if (!image.Valid())
    {
        return;
    }
    region.Clear();
    uint8_t* pixels = nullptr;
    size_t size = 0;
    image->GetRawData(&pixels, size, false);
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    if (pixels == nullptr || image->GetChannels() != 4 || width < 1 || height < 1)
    {
        return;
    }

    Point first{-1, -1};
    for (int y = 0; y < height && first.x < 0; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            if (pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 + 3] != 0)
            {
                first = {x, y};
                break;
            }
        }
    }
    if (first.x < 0)
    {
        return;
    }

    std::vector<Point> points{first};
    Point current = first;
    int backtrack = 6;
    // Every (pixel, direction) state occurs at most once before the trace closes; the bound only guards
    // against an outline that never returns to its start.
    const int64_t maxSteps = static_cast<int64_t>(width) * height * 8 + 8;
    for (int64_t step = 0; step < maxSteps; ++step)
    {
        bool found = false;
        Point next{};
        Point before{};
        for (int i = 0; i < 8; ++i)
        {
            const int direction = (backtrack + i) % 8;
            int x = current.x;
            int y = current.y;
            if (IsAdjacentPixelFilled(pixels, width, height, x, y, direction))
            {
                const int previous = (direction + 7) % 8;
                next = {x, y};
                before = {current.x + kDirectionX[previous], current.y + kDirectionY[previous]};
                found = true;
                break;
            }
        }
        if (!found)
        {
            break;
        }
        const int dx = next.x - before.x;
        const int dy = next.y - before.y;
        backtrack = DeltaToTestIndex(dx, dy);
        if (next.x == first.x && next.y == first.y && dx > 0)
        {
            break;
        }
        points.push_back(next);
        current = next;
    }

    if (points.size() > 3)
    {
        bool removed = true;
        while (removed && points.size() > 1)
        {
            removed = false;
            for (size_t i = 0; i + 1 < points.size(); ++i)
            {
                const Point& p0 = points[i];
                const Point& p1 = points[i + 1];
                const Point& p2 = points[(i + 2) % points.size()];
                const int64_t cross = static_cast<int64_t>(p0.y - p1.y) * (p0.x - p2.x) -
                                      static_cast<int64_t>(p0.y - p2.y) * (p0.x - p1.x);
                if (std::llabs(cross) < kSimplifyThreshold)
                {
                    points.erase(points.begin() + static_cast<std::ptrdiff_t>(i + 1));
                    removed = true;
                }
            }
        }
    }

    const int cx = (width + 1) / 2;
    const int cy = (height + 1) / 2;
    for (const Point& point : points)
    {
        region.AddPoint(Vector2(static_cast<float>(point.x - cx), static_cast<float>(-(point.y - cy))));
    }
}
} // namespace Tvr
