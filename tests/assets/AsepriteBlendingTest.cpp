#include "engine/assets/AsepriteBlending.h"

#include <gtest/gtest.h>

namespace Tvr
{
namespace
{
// The full sweep of every mode is checked against an independent computation by
// aseprite_blend_reference.py; these are the rules that hold whatever the mode.
TEST(AsepriteBlendingTest, TransparentBackdropsAndSourcesHoldInEveryMode)
{
    EXPECT_EQ(mul8(255, 255), 255);
    EXPECT_EQ(mul8(128, 255), 128);
    EXPECT_EQ(mul8(0, 77), 0);
    const AsepritePixel backdrop{30, 140, 220, 180};
    const AsepritePixel source{200, 10, 90, 150};
    for (int mode = 0; mode < kAsepriteBlendModeCount; ++mode)
    {
        SCOPED_TRACE(mode);
        const AsepritePixel unchanged = BlendAsepritePixel(backdrop, AsepritePixel{1, 2, 3, 0}, mode, 255);
        EXPECT_EQ(unchanged.r, backdrop.r);
        EXPECT_EQ(unchanged.a, backdrop.a);
        const AsepritePixel over = BlendAsepritePixel(AsepritePixel{30, 140, 220, 0}, source, mode, 100);
        EXPECT_EQ(over.a, mul8(100, 150));
        // The in-place form gives the same bytes.
        uint8_t bytes[4] = {30, 140, 220, 180};
        const uint8_t sourceBytes[4] = {200, 10, 90, 150};
        BlendAsepritePixelInPlace(bytes, sourceBytes, mode, 200);
        const AsepritePixel expected = BlendAsepritePixel(backdrop, source, mode, 200);
        EXPECT_EQ(bytes[0], expected.r);
        EXPECT_EQ(bytes[1], expected.g);
        EXPECT_EQ(bytes[2], expected.b);
        EXPECT_EQ(bytes[3], expected.a);
    }
    const AsepritePixel normal =
        BlendAsepritePixel(AsepritePixel{0, 0, 200, 255}, AsepritePixel{200, 0, 0, 128}, AsepriteBlendMode_Normal, 255);
    EXPECT_EQ(normal.r, 100);
    EXPECT_EQ(normal.b, 100);
    EXPECT_EQ(normal.a, 255);
}
} // namespace
} // namespace Tvr
