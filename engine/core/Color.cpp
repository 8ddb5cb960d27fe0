/*
 * Compares colours within a tolerance and builds an opaque RGB colour from hue, saturation and
 * lightness by choosing one of six hue sectors.
 */
#include "engine/core/Color.h"

#include <cmath>

namespace Tvr
{
namespace
{
constexpr float kEqualTolerance = 0.00001f;
} // namespace

bool Color::Equal(const Color& other) const
{
    return std::fabs(r - other.r) < kEqualTolerance && std::fabs(g - other.g) < kEqualTolerance &&
           std::fabs(b - other.b) < kEqualTolerance && std::fabs(a - other.a) < kEqualTolerance;
}

Color Color::HslToRgb(float h, float s, float l)
{
    // For h 0.25, s 1 and l 0.5, chroma is 1, second 0.5 and m 0, which gives (0.5, 1, 0).
    const float chroma = s * (1.0f - std::fabs(2.0f * l - 1.0f));
    // fmod keeps the sign of 6h, and a negative hue falls into the first sector: hues are not wrapped.
    const float second = chroma * (1.0f - std::fabs(std::fmod(6.0f * h, 2.0f) - 1.0f));
    const float m = l - chroma / 2.0f;

    // These defaults are the last sector's answer, kept for a hue of 5/6 or more, including hues
    // above 1.
    float r1 = chroma;
    float g1 = 0.0f;
    float b1 = second;
    if (h < 1.0f / 6.0f)
    {
        r1 = chroma;
        g1 = second;
        b1 = 0.0f;
    }
    else if (h < 1.0f / 3.0f)
    {
        r1 = second;
        g1 = chroma;
        b1 = 0.0f;
    }
    else if (h < 1.0f / 2.0f)
    {
        r1 = 0.0f;
        g1 = chroma;
        b1 = second;
    }
    else if (h < 2.0f / 3.0f)
    {
        r1 = 0.0f;
        g1 = second;
        b1 = chroma;
    }
    else if (h < 5.0f / 6.0f)
    {
        r1 = second;
        g1 = 0.0f;
        b1 = chroma;
    }
    return {r1 + m, g1 + m, b1 + m, 1.0f};
}
} // namespace Tvr
