#include "engine/assets/AsepriteBlending.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Tvr
{
namespace
{
int32_t Screen(int32_t p, int32_t q)
{
    return p + q - mul8(p, q);
}

int32_t BlendChannel(int32_t b, int32_t s, int32_t mode)
{
    switch (mode)
    {
    case AsepriteBlendMode_Multiply:
        return mul8(b, s);
    case AsepriteBlendMode_Screen:
        return Screen(b, s);
    case AsepriteBlendMode_Overlay:
        return b >= 128 ? Screen(s, 2 * b - 255) : mul8(s, 2 * b);
    case AsepriteBlendMode_Darken:
        return std::min(b, s);
    case AsepriteBlendMode_Lighten:
        return std::max(b, s);
    case AsepriteBlendMode_ColorDodge:
        if (b == 0)
        {
            return 0;
        }
        if (s >= 255)
        {
            return 255;
        }
        return std::min(255, b * 255 / (255 - s));
    case AsepriteBlendMode_ColorBurn:
        if (b == 255)
        {
            return 255;
        }
        if (s == 0)
        {
            return 0;
        }
        return 255 - std::min(255, (255 - b) * 255 / s);
    case AsepriteBlendMode_HardLight:
        return s >= 128 ? Screen(b, 2 * s - 255) : mul8(b, 2 * s);
    case AsepriteBlendMode_SoftLight:
    {
        const double p = b / 255.0;
        const double q = s / 255.0;
        const double d = p <= 0.25 ? ((16.0 * p - 12.0) * p + 4.0) * p : std::sqrt(p);
        const double value = q <= 0.5 ? p - (1.0 - 2.0 * q) * p * (1.0 - p) : p + (2.0 * q - 1.0) * (d - p);
        return std::clamp(static_cast<int32_t>(value * 255.0 + 0.5), 0, 255);
    }
    case AsepriteBlendMode_Difference:
        return std::abs(b - s);
    case AsepriteBlendMode_Exclusion:
        return b + s - 2 * mul8(b, s);
    case AsepriteBlendMode_Addition:
        return std::min(b + s, 255);
    case AsepriteBlendMode_Subtract:
        return std::max(b - s, 0);
    case AsepriteBlendMode_Divide:
        if (b == 0)
        {
            return 0;
        }
        if (b >= s)
        {
            return 255;
        }
        return b * 255 / s;
    default:
        return s;
    }
}

/* The non-separable modes, on colours whose channels run 0..1 */

struct Colour
{
    double c[3];
};

double Lum(const Colour& colour)
{
    return 0.3 * colour.c[0] + 0.59 * colour.c[1] + 0.11 * colour.c[2];
}

double Sat(const Colour& colour)
{
    return std::max({colour.c[0], colour.c[1], colour.c[2]}) - std::min({colour.c[0], colour.c[1], colour.c[2]});
}

Colour ClipColor(Colour colour)
{
    const double l = Lum(colour);
    const double n = std::min({colour.c[0], colour.c[1], colour.c[2]});
    const double x = std::max({colour.c[0], colour.c[1], colour.c[2]});
    if (n < 0.0 && l - n != 0.0)
    {
        for (double& c : colour.c)
        {
            c = l + (c - l) * l / (l - n);
        }
    }
    if (x > 1.0 && x - l != 0.0)
    {
        for (double& c : colour.c)
        {
            c = l + (c - l) * (1.0 - l) / (x - l);
        }
    }
    return colour;
}

Colour SetLum(Colour colour, double l)
{
    const double d = l - Lum(colour);
    for (double& c : colour.c)
    {
        c += d;
    }
    return ClipColor(colour);
}

Colour SetSat(Colour colour, double s)
{
    // The indices of the smallest, middle and largest channel; ties keep channel order.
    int order[3] = {0, 1, 2};
    std::stable_sort(order, order + 3, [&](int p, int q) { return colour.c[p] < colour.c[q]; });
    double& smallest = colour.c[order[0]];
    double& middle = colour.c[order[1]];
    double& largest = colour.c[order[2]];
    if (largest > smallest)
    {
        middle = (middle - smallest) * s / (largest - smallest);
        largest = s;
    }
    else
    {
        middle = 0.0;
        largest = 0.0;
    }
    smallest = 0.0;
    return colour;
}

int32_t ToByte(double value)
{
    return std::clamp(static_cast<int32_t>(value * 255.0 + 0.5), 0, 255);
}

void BlendNonSeparable(const AsepritePixel& backdrop, const AsepritePixel& source, int32_t mode, int32_t out[3])
{
    const Colour b{{backdrop.r / 255.0, backdrop.g / 255.0, backdrop.b / 255.0}};
    const Colour s{{source.r / 255.0, source.g / 255.0, source.b / 255.0}};
    Colour x;
    switch (mode)
    {
    case AsepriteBlendMode_Hue:
        x = SetLum(SetSat(s, Sat(b)), Lum(b));
        break;
    case AsepriteBlendMode_Saturation:
        x = SetLum(SetSat(b, Sat(s)), Lum(b));
        break;
    case AsepriteBlendMode_Color:
        x = SetLum(s, Lum(b));
        break;
    default:
        x = SetLum(b, Lum(s));
        break;
    }
    for (int i = 0; i < 3; ++i)
    {
        out[i] = ToByte(x.c[i]);
    }
}
} // namespace

AsepritePixel BlendAsepritePixel(const AsepritePixel& backdrop, const AsepritePixel& source, int32_t mode,
                                 int32_t opacity)
{
    int32_t x[3];
    if (mode >= AsepriteBlendMode_Hue && mode <= AsepriteBlendMode_Luminosity)
    {
        BlendNonSeparable(backdrop, source, mode, x);
    }
    else
    {
        x[0] = BlendChannel(backdrop.r, source.r, mode);
        x[1] = BlendChannel(backdrop.g, source.g, mode);
        x[2] = BlendChannel(backdrop.b, source.b, mode);
    }
    const int32_t a = mul8(opacity, source.a);
    if (backdrop.a == 0)
    {
        return AsepritePixel{x[0], x[1], x[2], a};
    }
    if (source.a == 0)
    {
        return backdrop;
    }
    const int32_t ra = backdrop.a + a - mul8(backdrop.a, a);
    // C++ division truncates toward zero, as the blend wants for a darkening difference.
    return AsepritePixel{a * (x[0] - backdrop.r) / ra + backdrop.r, a * (x[1] - backdrop.g) / ra + backdrop.g,
                         a * (x[2] - backdrop.b) / ra + backdrop.b, ra};
}

void BlendAsepritePixelInPlace(uint8_t* destination, const uint8_t* source, int32_t mode, int32_t opacity)
{
    // The common case of sprite art, an opaque Normal pixel at full opacity, replaces the backdrop.
    if (mode == AsepriteBlendMode_Normal && opacity == 255 && source[3] == 255)
    {
        destination[0] = source[0];
        destination[1] = source[1];
        destination[2] = source[2];
        destination[3] = 255;
        return;
    }
    const AsepritePixel result =
        BlendAsepritePixel(AsepritePixel{destination[0], destination[1], destination[2], destination[3]},
                           AsepritePixel{source[0], source[1], source[2], source[3]}, mode, opacity);
    destination[0] = static_cast<uint8_t>(result.r);
    destination[1] = static_cast<uint8_t>(result.g);
    destination[2] = static_cast<uint8_t>(result.b);
    destination[3] = static_cast<uint8_t>(result.a);
}
} // namespace Tvr
