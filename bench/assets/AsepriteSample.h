/*
 * Draws a small animation by formula, with no random input, and keeps it in two matching forms:
 * the bytes of a whole file and a list of compressed cels for each frame. The pictures are drawn
 * and compressed once, then one loop over the frames hands each cel to the writer and appends its
 * counterpart to the frame's list. Both forms must change together, or the decoder and the plain
 * baseline would no longer composite the same picture.
 */
#pragma once
// The Aseprite file the benchmarks read: 64 frames of 256 x 256 over 8 layers, a gradient background shared
// by linked cels and seven moving discs with soft edges, every cel compressed. Beside the file, each
// frame's cels in drawing order with their compressed pixels, for plain-code baselines.

#include "tests/support/AsepriteWriter.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace Tvr::Bench
{
struct AsepriteSample
{
    static constexpr int kFrames = 64;
    static constexpr int kLayers = 8;
    static constexpr int kSide = 256;
    static constexpr int kDisc = 96;

    // Position is the top left corner within the frame and may be negative. The stream does not
    // state its inflated size; a reader needs width * height * 4 bytes for it.
    struct Cel
    {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        std::vector<uint8_t> stream;
    };

    std::vector<uint8_t> file;
    // frames[f]: the cels of frame f, bottom layer first.
    std::vector<std::vector<Cel>> frames;
};

// Allocates the worst-case size first, as compress needs that much room to be sure of succeeding,
// then cuts the vector to the length written back into size.
inline std::vector<uint8_t> CompressForSample(const std::vector<uint8_t>& pixels)
{
    uLongf size = compressBound(static_cast<uLong>(pixels.size()));
    std::vector<uint8_t> stream(size);
    compress(stream.data(), &size, pixels.data(), static_cast<uLong>(pixels.size()));
    stream.resize(size);
    return stream;
}

// The first call builds the sample and later calls return the same object, so benchmarks fetch it
// before their timed loop.
inline const AsepriteSample& GetAsepriteSample()
{
    static const AsepriteSample sSample = []
    {
        AsepriteSample sample;
        constexpr int side = AsepriteSample::kSide;
        constexpr int disc = AsepriteSample::kDisc;
        std::vector<uint8_t> background(static_cast<size_t>(side) * side * 4);
        for (int y = 0; y < side; ++y)
        {
            for (int x = 0; x < side; ++x)
            {
                uint8_t* p = &background[(static_cast<size_t>(y) * side + x) * 4];
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(y);
                p[2] = static_cast<uint8_t>((x + y) / 2);
                p[3] = 255;
            }
        }
        std::vector<std::vector<uint8_t>> discs;
        for (int layer = 1; layer < AsepriteSample::kLayers; ++layer)
        {
            std::vector<uint8_t> pixels(static_cast<size_t>(disc) * disc * 4);
            for (int y = 0; y < disc; ++y)
            {
                for (int x = 0; x < disc; ++x)
                {
                    uint8_t* p = &pixels[(static_cast<size_t>(y) * disc + x) * 4];
                    // 47.5 is the middle of pixels 0 to 95, which makes the disc symmetric.
                    const float d = std::hypot(static_cast<float>(x) - 47.5f, static_cast<float>(y) - 47.5f);
                    p[0] = static_cast<uint8_t>(layer * 36);
                    p[1] = static_cast<uint8_t>(255 - layer * 30);
                    p[2] = static_cast<uint8_t>(x * 2);
                    // Three alpha levels reach the three paths of a blend: copy inside radius 40,
                    // mix in the ring up to 46, skip outside.
                    p[3] = d < 40.0f ? 255 : (d < 46.0f ? 128 : 0);
                }
            }
            discs.push_back(std::move(pixels));
        }
        const std::vector<uint8_t> backgroundStream = CompressForSample(background);
        std::vector<std::vector<uint8_t>> discStreams;
        for (const std::vector<uint8_t>& pixels : discs)
        {
            discStreams.push_back(CompressForSample(pixels));
        }

        Test::AsepriteWriter writer(side, side);
        for (int f = 0; f < AsepriteSample::kFrames; ++f)
        {
            writer.BeginFrame(static_cast<uint16_t>(40 + f % 3 * 10));
            std::vector<AsepriteSample::Cel> cels;
            if (f == 0)
            {
                for (int layer = 0; layer < AsepriteSample::kLayers; ++layer)
                {
                    writer.Layer("layer " + std::to_string(layer), static_cast<uint16_t>(layer == 0 ? 1 | 8 : 1));
                }
                writer.Cel(0, 0, 0, side, side, background);
            }
            else
            {
                writer.LinkedCel(0, 0);
            }
            // Linked frames still get the full background stream here, so a baseline inflates it
            // for every frame.
            cels.push_back(AsepriteSample::Cel{0, 0, side, side, backgroundStream});
            for (int layer = 1; layer < AsepriteSample::kLayers; ++layer)
            {
                const float t = static_cast<float>(f) * 0.1f + static_cast<float>(layer);
                // Discs may hang over the frame's edge: frame 0, layer 5 has t = 5, giving x = -15
                // - 48 = -63 and y = 225 - 48 = 177, past the left and bottom sides.
                const int x = static_cast<int>(80.0f + 100.0f * std::sin(t)) - disc / 2;
                const int y = static_cast<int>(128.0f + 100.0f * std::cos(t * 1.3f)) - disc / 2;
                writer.Cel(static_cast<uint16_t>(layer), static_cast<int16_t>(x), static_cast<int16_t>(y), disc, disc,
                           discs[static_cast<size_t>(layer - 1)]);
                cels.push_back(AsepriteSample::Cel{x, y, disc, disc, discStreams[static_cast<size_t>(layer - 1)]});
            }
            sample.frames.push_back(std::move(cels));
        }
        sample.file = writer.Finish();
        return sample;
    }();
    return sSample;
}
} // namespace Tvr::Bench
