#pragma once
// One draw record of a frame and the command values it may carry instead of a vertex run. The host
// receives arrays of these as they are, so the layout is part of the host interface.

#include "engine/core/Color.h"

#include <cstdint>

namespace Tvr
{
// Values of Mesh::vertexOffset that make a record a command rather than a run of vertices.
enum class RenderCommands : int32_t
{
    Bloom = -1,
    Blur = -2,
    Noise = -3,
    ColorControl = -4,
    ColorDesaturate = -5,
    ColorSepiaTone = -6,
    ColorFilmic = -7,
    ColorChromaticAberration = -8,
    VHS = -9,
    Pixelate = -10,
    DistortWave = -11,
    ClipCapture = -12,
    ClipDraw = -13,
    Particles = -14,
    Outline = -15,
    OutlineLayer = -16,
    OutlineShadow = -17,
    DistortSphere = -18,
};

struct Mesh
{
    // First vertex of the run; negative: the record is a command of that RenderCommands value.
    int32_t vertexOffset = 0;
    // Records with fewer than one vertex are not queued.
    int32_t vertexCount = 0;
    // Host texture; the clip-draw command carries the drawn run's vertex offset here.
    int32_t textureId = 0;
    float x = 0.0f;
    float y = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // Lower layers are drawn first.
    int32_t layer = 0;
    // Degrees.
    float rotation = 0.0f;
    Color tint = Color::WHITE;
    // Texture offset and scale for a textured mesh (0, 0, 1, 1: the whole texture once); a command's
    // own parameters otherwise.
    float parameters[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // The four flags fill the word before the identifier: a record is 88 bytes with no padding, and a
    // frame of 50,000 records 400 KB less than with them after it.
    bool masked = false;
    bool ignoreZoom = false;
    bool ignorePan = false;
    // Filled by SubmitFrame: the run's vertices changed since the previous submission.
    bool verticesChanged = false;
    uint64_t identifier = 0;
    // 0 opaque, 1 alpha, 2 additive, 3 inverse, 4 multiply, 5 screen, 6 overlay.
    int32_t blendMode = 1;
    // 0 smooth, 1 pixelated.
    int32_t filter = 0;
};

// Draw order: by layer, then clip captures, clip draws and outlines ahead of everything else of their
// layer. Used with a stable sort, so records that compare equal keep the order they were queued in.
bool MeshSort(const Mesh& a, const Mesh& b);

static_assert(sizeof(Mesh) == 88, "a draw record has no padding");
} // namespace Tvr
