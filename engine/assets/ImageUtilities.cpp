#include "engine/assets/ImageUtilities.h"

#include "engine/assets/ImageAsset.h"
#include "engine/core/Region.h"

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
constexpr int32_t kUnreached = INT32_MAX;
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

// Sweep k is the pass in which a pixel turns non-transparent; the originally non-transparent pixels have
// sweep 0. Within a sweep the left and upper neighbours have already been visited, the right and lower
// ones not yet, so a transparent pixel p turns in sweep
//   min(sweep(right) + 1, sweep(below) + 1, max(sweep(left), 1), max(sweep(above), 1)),
// a shortest path with edges of weight 0 and 1, found level by level. In its sweep p copies the first of
// right (sweep < k), left (sweep <= k), below (sweep < k) and above (sweep <= k) that is non-transparent
// by then; taking pixels in order of sweep and, within one, of rows and columns reproduces that order.
void DilateTransparentPixels(uint8_t* rgba, int width, int height)
{
    if (rgba == nullptr || width < 1 || height < 1)
    {
        return;
    }
    const size_t w = static_cast<size_t>(width);
    const size_t count = w * static_cast<size_t>(height);
    std::vector<uint32_t> words(count);
    std::memcpy(words.data(), rgba, count * 4);

    std::vector<int32_t> sweep(count, kUnreached);
    std::vector<uint32_t> level;
    std::vector<uint32_t> nextLevel;
    size_t transparent = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if ((words[i] >> 24) != 0)
        {
            sweep[i] = 0;
            level.push_back(static_cast<uint32_t>(i));
        }
        else
        {
            ++transparent;
        }
    }
    if (transparent == 0 || level.empty())
    {
        return;
    }

    int32_t k = 0;
    int32_t deepest = 0;
    while (!level.empty())
    {
        // Pixels reached through a weight-0 edge join the level being walked.
        for (size_t n = 0; n < level.size(); ++n)
        {
            const size_t u = level[n];
            if (sweep[u] != k)
            {
                continue;
            }
            deepest = k;
            const size_t x = u % w;
            const bool source = k == 0;
            const auto relax = [&](size_t v, bool followsInSweep)
            {
                if (sweep[v] == 0)
                {
                    return;
                }
                const int32_t reached = (followsInSweep && !source) ? k : k + 1;
                if (reached < sweep[v])
                {
                    sweep[v] = reached;
                    (reached == k ? level : nextLevel).push_back(static_cast<uint32_t>(v));
                }
            };
            if (x + 1 < w)
            {
                relax(u + 1, true);
            }
            if (u + w < count)
            {
                relax(u + w, true);
            }
            if (x > 0)
            {
                relax(u - 1, false);
            }
            if (u >= w)
            {
                relax(u - w, false);
            }
        }
        level.swap(nextLevel);
        nextLevel.clear();
        ++k;
    }

    // Counting sort by sweep, rows and columns kept in order inside each sweep.
    std::vector<uint32_t> start(static_cast<size_t>(deepest) + 2, 0);
    for (size_t i = 0; i < count; ++i)
    {
        if (sweep[i] != kUnreached && sweep[i] > 0)
        {
            ++start[static_cast<size_t>(sweep[i]) + 1];
        }
    }
    for (size_t s = 1; s < start.size(); ++s)
    {
        start[s] += start[s - 1];
    }
    std::vector<uint32_t> order(start.back());
    for (size_t i = 0; i < count; ++i)
    {
        if (sweep[i] != kUnreached && sweep[i] > 0)
        {
            order[start[static_cast<size_t>(sweep[i])]++] = static_cast<uint32_t>(i);
        }
    }

    for (const uint32_t p : order)
    {
        const int32_t s = sweep[p];
        const size_t x = p % w;
        size_t from = count;
        if (x + 1 < w && sweep[p + 1] < s)
        {
            from = p + 1;
        }
        else if (x > 0 && sweep[p - 1] <= s)
        {
            from = p - 1;
        }
        else if (p + w < count && sweep[p + w] < s)
        {
            from = p + w;
        }
        else if (p >= w && sweep[p - w] <= s)
        {
            from = p - w;
        }
        if (from < count)
        {
            words[p] = words[from];
        }
    }
    // The filled pixels keep their new colour and get their alpha of 0 back.
    for (const uint32_t p : order)
    {
        words[p] &= 0x00FFFFFFu;
    }
    std::memcpy(rgba, words.data(), count * 4);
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
