/*
 * Converts pixel colours to L*a*b* through linear light and takes two as alike when their colour
 * difference lies below a tolerance. Both comparisons settle equal words and tolerances of 0 or
 * less first, without converting. The rest passes through PixelToLab, ConvertRGBtoLAB and
 * ComputeDeltaE; the one shared state is a lookup table that stays constant once built.
 */
#include "engine/assets/PixelComparison.h"

#include <array>
#include <cmath>

namespace Tvr
{
namespace
{
float Linearise(float c)
{
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// The run-length coder compares millions of pixels: the per-byte linearisation is looked up, with the
// very values the formula gives for whole bytes.
const std::array<float, 256>& LinearTable()
{
    // A static local is initialised once, even when several threads make the first call together.
    static const std::array<float, 256> sTable = []
    {
        std::array<float, 256> table{};
        for (int i = 0; i < 256; ++i)
        {
            table[i] = Linearise(static_cast<float>(i) / 255.0f);
        }
        return table;
    }();
    return sTable;
}

float LineariseChannel(float value)
{
    // Whole byte values (all that pixels carry) come from the table; anything else is computed.
    if (value >= 0.0f && value <= 255.0f && value == std::floor(value))
    {
        return LinearTable()[static_cast<int>(value)];
    }
    return Linearise(value / 255.0f);
}

float LabF(float t)
{
    // The straight line stands in for the cube root near black and meets it at the threshold: both
    // give about 0.2069 at t = 0.008856.
    return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f;
}

Vector3 PixelToLab(uint32_t pixel)
{
    return ConvertRGBtoLAB(Vector3(static_cast<float>(pixel & 0xFFu), static_cast<float>((pixel >> 8) & 0xFFu),
                                   static_cast<float>((pixel >> 16) & 0xFFu)));
}
} // namespace

Vector3 ConvertRGBtoLAB(const Vector3& rgb)
{
    const float r = LineariseChannel(rgb.x);
    const float g = LineariseChannel(rgb.y);
    const float b = LineariseChannel(rgb.z);
    // Dividing by the white point brings white to about 1 on each axis, hence L* near 100 and a*,
    // b* near 0.
    const float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
    const float y = (0.2126f * r + 0.7152f * g + 0.0722f * b) / 1.0f;
    const float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
    const float fx = LabF(x);
    const float fy = LabF(y);
    const float fz = LabF(z);
    return Vector3(116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz));
}

float ComputeDeltaE(const Vector3& lab1, const Vector3& lab2)
{
    const float deltaL = lab1.x - lab2.x;
    const float c1 = std::sqrt(lab1.y * lab1.y + lab1.z * lab1.z);
    const float c2 = std::sqrt(lab2.y * lab2.y + lab2.z * lab2.z);
    const float deltaC = c1 - c2;
    const float da = lab1.y - lab2.y;
    const float db = lab1.z - lab2.z;
    float deltaH2 = da * da + db * db - deltaC * deltaC;
    // For equal hues rounding can leave a tiny negative value, whose square root would be NaN and
    // fail the tolerance test.
    if (deltaH2 < 0.0f)
    {
        deltaH2 = 0.0f;
    }
    const float termC = deltaC / (1.0f + 0.045f * c1);
    const float termH = std::sqrt(deltaH2) / (1.0f + 0.015f * c1);
    return std::sqrt(deltaL * deltaL + termC * termC + termH * termH);
}

bool ComparePixelsIgnoreAlpha(uint32_t a, uint32_t b, float tolerance)
{
    // Written as a negation so that a NaN tolerance also ends in the exact comparison, where alpha
    // counts even here.
    if (a == b || !(tolerance > 0.0f))
    {
        return a == b;
    }
    return ComputeDeltaE(PixelToLab(a), PixelToLab(b)) < tolerance;
}

bool ComparePixels(uint32_t a, uint32_t b, float tolerance)
{
    if (a == b || !(tolerance > 0.0f))
    {
        return a == b;
    }
    if ((a >> 24) != (b >> 24))
    {
        return false;
    }
    return ComputeDeltaE(PixelToLab(a), PixelToLab(b)) < tolerance;
}
} // namespace Tvr
