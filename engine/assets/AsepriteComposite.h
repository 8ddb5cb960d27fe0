#pragma once
// Compositing one frame of a read Aseprite file: its visible layers in order (cel z-indices taken into
// account), groups with their own blend mode and opacity through a canvas of their own, each pixel laid
// over the one beneath with the layer's blend mode.

#include "engine/assets/AsepriteFile.h"

#include <cstdint>

namespace Tvr
{
// Draws layers first .. end - 1 of one nesting level of frame f into the canvas-sized area whose top-left
// pixel is `destination` (RGBA bytes, `stride` pixels per row of the buffer it lies in).
void CompositeAsepriteFrame(const AsepriteFile& document, int frame, int first, int end, uint8_t* destination,
                            int stride);
void CompositeAsepriteGroup(const AsepriteFile& document, int frame, int group, int firstChild, int end,
                            uint8_t* destination, int stride);
// Draws the pixels of `cel` where `placed` puts them (its position, with its opacity), through frame f's
// palette; `placed` is the frame's own cel, `cel` the one it links to or the same cel.
void BlendAsepriteCel(const AsepriteFile& document, int frame, const AsepriteLayer& layer, const AsepriteCel& placed,
                      const AsepriteCel& cel, uint8_t* destination, int stride);
// The cel that shows layer `layer` in frame f, linked cels followed to the one holding pixels; null when
// there is none.
const AsepriteCel* FindAsepriteCel(const AsepriteFile& document, int frame, int layer);
// Composites frames [firstFrame, endFrame) each into its own cell, on several threads when the work is
// large enough to pay for them. cellOrigin(f) gives the top-left pixel of frame f's cell.
void CompositeAsepriteFrames(const AsepriteFile& document, int firstFrame, int endFrame,
                             uint8_t* (*cellOrigin)(void*, int), void* context, int stride);
} // namespace Tvr
