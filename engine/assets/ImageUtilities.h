#pragma once

#include "engine/core/Handle.h"

#include <cstddef>
#include <cstdint>

namespace Tvr
{
class ImageAsset;
class Region;

// Pixel work shared by the image asset and the import settings. Buffers are rows top to bottom without
// padding; 4-byte pixels are red, green, blue, alpha in memory order.

// Writes `count` 4-byte pixels from a source of 1 (grey), 2 (grey, alpha) or 3 (red, green, blue)
// channels; alpha is 255 where the source has none.
void ExpandToRGBA(const uint8_t* source, size_t count, int channels, uint8_t* rgba);

// Gives every fully transparent pixel (alpha 0) that is connected to a non-transparent one the colour it
// would get from repeated in-place sweeps (rows top to bottom, each left to right; a transparent pixel
// copies the first non-transparent of its right, left, lower and upper neighbours; until a sweep changes
// nothing), and keeps every alpha value. Linear in the pixel count: each pixel's sweep number and source
// are found directly instead of sweeping again and again.
void DilateTransparentPixels(uint8_t* rgba, int width, int height);

/* Outline of an image's opaque area */

// Moves (x, y) one step in the direction (0 up, then clockwise to 7 up-left; y grows downwards) and
// tells whether the new place is inside the image and its alpha is not 0. The place moves either way.
bool IsAdjacentPixelFilled(const uint8_t* rgba, int width, int height, int& x, int& y, int direction);
// The direction from a pixel back to the 4-neighbour it was entered from, given the offset from that
// neighbour to the pixel.
int DeltaToTestIndex(int dx, int dy);
// Replaces the region's points with the simplified clockwise outline of the first opaque area (scanning
// rows from the top), relative to the image centre with y up. Nothing for an invalid handle; an empty
// region for an image without filled pixels or without 4 channels.
void GenerateRegionAlpha(const Handle<ImageAsset>& image, Region& region);
} // namespace Tvr
