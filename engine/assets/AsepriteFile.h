#pragma once
// An Aseprite file read into memory: canvas, layers, frames with their cels, palette, tags and the first
// slice pivot. Only what the editor composites and animates is kept; every other chunk is skipped.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Tvr
{
struct AsepriteLayer
{
    // Bits of flags.
    static constexpr uint16_t kVisible = 1;
    static constexpr uint16_t kBackground = 8;
    static constexpr uint16_t kReference = 64;
    // Values of type.
    static constexpr uint16_t kImage = 0;
    static constexpr uint16_t kGroup = 1;
    static constexpr uint16_t kTilemap = 2;

    std::string name;
    uint16_t flags = 0;
    uint16_t type = kImage;
    // Nesting depth; 0 at the top level.
    uint16_t childLevel = 0;
    int32_t blendMode = 0;
    int32_t opacity = 255;
};

struct AsepriteCel
{
    uint16_t layer = 0;
    int16_t x = 0;
    int16_t y = 0;
    uint8_t opacity = 255;
    int16_t zIndex = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    // The frame whose cel of the same layer this one shows; -1 when the cel holds its own pixels.
    int32_t linkedFrame = -1;
    // A linked cel's links followed: the frame whose cel of this layer holds the pixels it shows; -1 when
    // no frame does (a link past the last frame, to a frame without a cel of the layer, or a loop).
    int32_t sourceFrame = -1;
    // The part of the cel whose pixels are kept, in cel pixels: the whole cel, unless the cel is larger
    // than its canvas; then only the columns and rows that some frame showing it puts on the canvas.
    uint16_t keptLeft = 0;
    uint16_t keptTop = 0;
    uint16_t keptWidth = 0;
    uint16_t keptHeight = 0;
    // keptWidth * keptHeight pixels, rows from the top, 4, 2 or 1 bytes each by the file's colour depth.
    std::vector<uint8_t> pixels;
};

struct AsepriteFrame
{
    // Milliseconds; 0 means the header's speed.
    uint16_t duration = 0;
    std::vector<AsepriteCel> cels;
    // The entry of the file's palettes this frame draws with (a palette chunk applies from its own frame on);
    // -1 before any palette was read.
    int32_t palette = -1;
};

struct AsepriteTag
{
    std::string name;
    uint16_t from = 0;
    uint16_t to = 0;
    // 0 forward, 1 reverse, 2 ping-pong, 3 ping-pong reverse.
    uint8_t direction = 0;
    // 1 plays once; 0 repeats for ever.
    uint16_t repeat = 0;
};

struct AsepriteFile
{
    // Header flag bits.
    static constexpr uint32_t kLayerOpacityValid = 1;
    static constexpr uint32_t kGroupBlendValid = 2;
    // The largest canvas side and pixel count the reader accepts, the image asset's own limits.
    static constexpr int32_t kMaxDimension = 16384;
    static constexpr int64_t kMaxPixelCount = int64_t{1} << 26;
    // What the cels of a file may decode to in all, checked before any is decoded: this many times what the
    // file draws (its canvas, for every frame and every image layer), at least kMinDecodeBytes and at most
    // kMaxDecodeBytes. A small file whose cels claim far more is refused instead of exhausting memory.
    static constexpr uint64_t kDecodeCanvases = 4;
    static constexpr uint64_t kMinDecodeBytes = uint64_t{64} << 20;
    static constexpr uint64_t kMaxDecodeBytes = uint64_t{1} << 30;

    int32_t width = 0;
    int32_t height = 0;
    // Bits per pixel: 32 RGBA, 16 grey and alpha, 8 indexed.
    int32_t colourDepth = 32;
    uint32_t headerFlags = 0;
    // Milliseconds per frame, for frames that give no duration of their own.
    uint16_t speed = 0;
    uint8_t transparentIndex = 0;
    std::vector<AsepriteLayer> layers;
    std::vector<AsepriteFrame> frames;
    // RGBA entries: the palette as the last palette chunk left it.
    std::vector<uint32_t> palette;
    // Indexed files only: the palette as it stood at the end of each frame that changed it, the first 256
    // entries (all an index byte reaches), which AsepriteFrame::palette points into.
    std::vector<std::vector<uint32_t>> palettes;
    std::vector<AsepriteTag> tags;
    bool hasPivot = false;
    int32_t pivotX = 0;
    int32_t pivotY = 0;
    bool hasTilemap = false;
    // Why the reader refused the file, as its log said it; empty when the file was read.
    std::string problem;

    int32_t BytesPerPixel() const { return colourDepth / 8; }
    // The palette frame f draws with; empty when none applies (every index then draws nothing).
    const std::vector<uint32_t>& FramePalette(int frame) const;
    // Frame f's duration in milliseconds, the header's speed standing in for a frame that gives none.
    int32_t FrameDuration(int frame) const;
    // The decoded cel bytes this document's canvas, frames and layers allow (kDecodeCanvases above).
    uint64_t DecodeBudget() const;
};

// What a reader's caller refuses in a file read whole but not yet decoded (its layers, frames and cels known,
// no cel's pixels): the reason, or empty to go on.
using AsepriteDecodeCheck = std::function<std::string(const AsepriteFile& document)>;

// Parses the whole buffer into a fresh document; false (problems logged, a header that is no Aseprite file
// silently) when the bytes are not a usable file. A document left by a false result is to be discarded,
// once its problem has been read. `check`, when given, may refuse the file before any cel is decoded.
bool ReadAsepriteFile(const uint8_t* bytes, size_t length, AsepriteFile& out, const AsepriteDecodeCheck& check = {});

// Formats one of the reader's problems, logs it and returns its text, for the editor to show.
std::string LogAsepriteProblem(const char* format, va_list arguments);

// A palette entry's bytes in memory order.
inline void UnpackAsepriteColour(uint32_t entry, uint8_t rgba[4])
{
    rgba[0] = static_cast<uint8_t>(entry);
    rgba[1] = static_cast<uint8_t>(entry >> 8);
    rgba[2] = static_cast<uint8_t>(entry >> 16);
    rgba[3] = static_cast<uint8_t>(entry >> 24);
}
inline uint32_t PackAsepriteColour(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return (r & 255u) | (g & 255u) << 8 | (b & 255u) << 16 | (a & 255u) << 24;
}
} // namespace Tvr
