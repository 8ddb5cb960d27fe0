#pragma once
// Images as the GPU layer's read-back delivers them and their comparison with golden PNGs (header-only,
// free of GL and of the platform layer, so that suites holding engine instances can use it too).
#include "gpu/Gpu.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace Tvr::Test
{
struct Rgba
{
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgba& c)
{
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

// Pixels as the GPU layer's read-back delivers them: RGBA8, rows from the top.
struct Image
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    Rgba At(int x, int y) const
    {
        const uint8_t* p = pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

// Colours within tolerance per channel (llvmpipe rounds blends and filters slightly differently).
inline ::testing::AssertionResult Near(const Rgba& actual, const Rgba& expected, int tolerance = 2)
{
    auto off = [&](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) ||
        off(actual.a, expected.a))
    {
        ::testing::Message message;
        message << actual << " is not near " << expected;
        return ::testing::AssertionFailure() << message;
    }
    return ::testing::AssertionSuccess();
}

// The engine's vertex (position, texture coordinate, colour) and its layout.
struct MeshVertex
{
    float x, y, u, v, r, g, b, a;
};

inline Gpu::VertexLayout MeshLayout()
{
    Gpu::VertexLayout layout;
    layout.begin()
        .add(Gpu::Attrib::Position, 2, Gpu::AttribType::Float)
        .add(Gpu::Attrib::TexCoord0, 2, Gpu::AttribType::Float)
        .add(Gpu::Attrib::Color0, 4, Gpu::AttribType::Float)
        .end();
    return layout;
}

inline bool SavePng(const Image& image, const std::string& path)
{
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4) != 0;
}

inline Image LoadPng(const std::string& path)
{
    Image image;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 4);
    if (data != nullptr)
    {
        image.pixels.assign(data, data + size_t(image.width) * size_t(image.height) * 4);
        stbi_image_free(data);
    }
    return image;
}

// Where rendered images are written for a look: $TMPDIR/tavrel-test-images.
inline std::string ActualImagePath(const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tavrel-test-images";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return (folder / (name + ".png")).string();
}

// Compares with data/<name>.png beside the suite (each channel within tolerance). The rendered image is
// always written to ActualImagePath(name); TVR_UPDATE_GOLDENS=1 rewrites the golden instead of comparing.
inline ::testing::AssertionResult MatchesGolden(const Image& image, const std::string& dataDir, const std::string& name,
                                                int tolerance = 3)
{
    SavePng(image, ActualImagePath(name));
    const std::string golden = dataDir + "/" + name + ".png";
    const char* update = std::getenv("TVR_UPDATE_GOLDENS");
    if (update != nullptr && std::string(update) == "1")
    {
        SavePng(image, golden);
        return ::testing::AssertionSuccess();
    }
    const Image expected = LoadPng(golden);
    if (expected.width != image.width || expected.height != image.height)
    {
        return ::testing::AssertionFailure() << "golden " << golden << " is missing or of another size";
    }
    for (int y = 0; y < image.height; ++y)
    {
        for (int x = 0; x < image.width; ++x)
        {
            if (!Near(image.At(x, y), expected.At(x, y), tolerance))
            {
                return ::testing::AssertionFailure() << name << " differs at (" << x << ", " << y
                                                     << "): " << image.At(x, y) << " against " << expected.At(x, y);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Reads a texture through the GPU layer's read-back (runs one GPU frame, so call it between frames).
inline Image ReadTexture(Gpu::TextureHandle texture, int width, int height)
{
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t(width) * size_t(height) * 4, 0);
    const uint32_t ready = Gpu::readTexture(texture, image.pixels.data());
    const uint32_t frame = Gpu::frame();
    EXPECT_GE(frame, ready);
    return image;
}
} // namespace Tvr::Test
