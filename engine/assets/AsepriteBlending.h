#pragma once
// How a pixel of an Aseprite layer is laid over the pixels beneath it: the file format's 19 blend modes
// with opacity, on 8-bit RGBA values. Integer arithmetic throughout except Soft Light and the four
// non-separable modes (Hue, Saturation, Color, Luminosity), which work in double precision; the bytes a
// blend produces are therefore the same on every machine.

#include <cstdint>

namespace Tvr
{
// The layer chunk's blend mode. The reader turns any other value into Normal.
enum AsepriteBlendMode : int32_t
{
    AsepriteBlendMode_Normal = 0,
    AsepriteBlendMode_Multiply = 1,
    AsepriteBlendMode_Screen = 2,
    AsepriteBlendMode_Overlay = 3,
    AsepriteBlendMode_Darken = 4,
    AsepriteBlendMode_Lighten = 5,
    AsepriteBlendMode_ColorDodge = 6,
    AsepriteBlendMode_ColorBurn = 7,
    AsepriteBlendMode_HardLight = 8,
    AsepriteBlendMode_SoftLight = 9,
    AsepriteBlendMode_Difference = 10,
    AsepriteBlendMode_Exclusion = 11,
    AsepriteBlendMode_Hue = 12,
    AsepriteBlendMode_Saturation = 13,
    AsepriteBlendMode_Color = 14,
    AsepriteBlendMode_Luminosity = 15,
    AsepriteBlendMode_Addition = 16,
    AsepriteBlendMode_Subtract = 17,
    AsepriteBlendMode_Divide = 18,
};
constexpr int32_t kAsepriteBlendModeCount = 19;

struct AsepritePixel
{
    int32_t r = 0;
    int32_t g = 0;
    int32_t b = 0;
    int32_t a = 0;
};

// The rounded product of two 8-bit values, as a value 0..255.
inline int32_t mul8(int32_t a, int32_t b)
{
    const int32_t t = a * b + 128;
    return ((t >> 8) + t) >> 8;
}

// The source laid over the backdrop with the mode and an opacity 0..255.
AsepritePixel BlendAsepritePixel(const AsepritePixel& backdrop, const AsepritePixel& source, int32_t mode,
                                 int32_t opacity);

// The same on RGBA bytes in memory order, in place over the destination.
void BlendAsepritePixelInPlace(uint8_t* destination, const uint8_t* source, int32_t mode, int32_t opacity);
} // namespace Tvr
