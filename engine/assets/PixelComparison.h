#pragma once

#include "engine/core/Vector3.h"

#include <cstdint>

namespace Tvr
{
// Perceptual comparison of two pixels: sRGB to CIE L*a*b* (D65) and the CIE94 colour difference, all in
// single precision. Pixels are 32-bit words with red in bits 0-7 and alpha in bits 24-31 (the bytes red,
// green, blue, alpha in memory order). Pure functions: any thread.

// Red, green and blue in 0-255 to (L*, a*, b*).
Vector3 ConvertRGBtoLAB(const Vector3& rgb);
// CIE94 with the first colour as reference, so it is not symmetric when the two chromas differ.
float ComputeDeltaE(const Vector3& lab1, const Vector3& lab2);
// Equal words, or, with a tolerance above 0, equal alpha and a colour difference below the tolerance.
bool ComparePixels(uint32_t a, uint32_t b, float tolerance);
// As ComparePixels, but pixels that differ in alpha may still match on colour.
bool ComparePixelsIgnoreAlpha(uint32_t a, uint32_t b, float tolerance);
} // namespace Tvr
