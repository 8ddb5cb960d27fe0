#pragma once
// The in-place sweeps that define alpha dilation, run until a sweep changes nothing: rows top to bottom,
// each left to right; a pixel with alpha 0 takes the whole word of the first of its right, left, lower
// and upper neighbours whose alpha is not 0; at the end every pixel gets its alpha back. Quadratic and
// worse: the reference that the engine's linear-time dilation must match bit for bit (tests) and the
// baseline it is measured against (benchmarks). Header-only.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tvr::Test
{
inline void SweepDilate(std::vector<uint32_t>& pixels, int width, int height)
{
    const std::vector<uint32_t> original = pixels;
    bool changed = true;
    while (changed)
    {
        changed = false;
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                uint32_t& pixel = pixels[static_cast<size_t>(y) * width + x];
                if ((pixel >> 24) != 0)
                {
                    continue;
                }
                const int candidates[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
                for (const auto& c : candidates)
                {
                    if (c[0] < 0 || c[1] < 0 || c[0] >= width || c[1] >= height)
                    {
                        continue;
                    }
                    const uint32_t neighbour = pixels[static_cast<size_t>(c[1]) * width + c[0]];
                    if ((neighbour >> 24) != 0)
                    {
                        pixel = neighbour;
                        changed = true;
                        break;
                    }
                }
            }
        }
    }
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | (original[i] & 0xFF000000u);
    }
}
} // namespace Tvr::Test
