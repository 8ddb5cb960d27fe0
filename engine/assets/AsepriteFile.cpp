// The Aseprite file reader: the header, then frame after frame its chunks, each through a bounded cursor
// that never reads past the buffer. A read that does not fit yields zeros and marks the cursor, and the
// parse then ends as a truncated file.
//
//   [Cursor]   bounded little-endian reads
//   [Budget]   what a file's cels may decode to, and the reasons a file is refused
//   [Chunks]   layer, cel, old and new palette, tags, slice pivot
//   [File]     header and frames; links followed, the drawn parts of cels kept and decoded
#include "engine/assets/AsepriteFile.h"

#include "engine/assets/AsepriteBlending.h"
#include "engine/assets/ParallelWork.h"
#include "engine/core/Log.h"

#include <zlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include <unordered_map>

namespace Tvr
{
namespace
{
/* [Cursor] */

struct AsepriteByteCursor
{
    const uint8_t* data = nullptr;
    size_t end = 0;
    size_t position = 0;
    bool overflow = false;

    bool Fits(size_t count) const { return !overflow && position <= end && end - position >= count; }
    size_t Remaining() const { return position < end ? end - position : 0; }

    uint32_t ReadLittle(size_t count)
    {
        if (!Fits(count))
        {
            overflow = true;
            return 0;
        }
        uint32_t value = 0;
        for (size_t i = 0; i < count; ++i)
        {
            value |= static_cast<uint32_t>(data[position + i]) << (8 * i);
        }
        position += count;
        return value;
    }
    uint8_t Byte() { return static_cast<uint8_t>(ReadLittle(1)); }
    uint16_t Word() { return static_cast<uint16_t>(ReadLittle(2)); }
    int16_t Short() { return static_cast<int16_t>(ReadLittle(2)); }
    uint32_t Dword() { return ReadLittle(4); }
    int32_t Long() { return static_cast<int32_t>(ReadLittle(4)); }
    std::string String()
    {
        const uint16_t count = Word();
        if (!Fits(count))
        {
            overflow = true;
            position = end;
            return std::string();
        }
        std::string text(reinterpret_cast<const char*>(data + position), count);
        position += count;
        return text;
    }
    void Skip(size_t count)
    {
        if (!Fits(count))
        {
            overflow = true;
            position = end;
            return;
        }
        position += count;
    }
    // Places the cursor at an absolute offset; past the end it stops at the end, marked.
    void Seek(uint64_t offset)
    {
        if (offset > end)
        {
            overflow = true;
            position = end;
            return;
        }
        position = static_cast<size_t>(offset);
    }
};

/* [Budget] */

// Deflate cannot expand its input by more than this factor, so a cel that claims more is broken.
constexpr uint64_t kMaxInflateRatio = 1032;
// Palettes are indexed by bytes in indexed files; a larger size only ever serves RGB files' swatches.
constexpr uint32_t kMaxPaletteSize = 65536;

// A cel whose pixels are copied or inflated once the whole file has been read and found within its
// budget, the compressed ones side by side.
struct PendingCel
{
    size_t frame = 0;
    size_t cel = 0;
    size_t input = 0;
    size_t inputLength = 0;
    bool compressed = false;
    int result = Z_OK;
    // The part of the cel its pixels were decoded for; nothing before it is decoded.
    bool decoded = false;
    uint16_t decodedLeft = 0;
    uint16_t decodedTop = 0;
    uint16_t decodedWidth = 0;
    uint16_t decodedHeight = 0;
};

// Cels of more decoded bytes than this in all are inflated on several threads.
constexpr uint64_t kParallelInflateBytes = uint64_t{1} << 20;
constexpr unsigned kInflateThreads = 8;

struct ReadState
{
    bool newPaletteRead = false;
    // A palette chunk of the current frame changed the palette.
    bool paletteChanged = false;
    // What the cels claim to decode to, and the palettes kept, as they are read.
    uint64_t decodeBytes = 0;
    std::vector<PendingCel> cels;
    // The (frame << 16 | layer) whose drawn cel was dropped as damaged: every cel of the layer in that frame
    // is then decoded, and the first whole one is drawn.
    std::set<uint64_t> fallbacks;
};

// Logs why the file is refused and keeps it in the document for the editor to show.
bool Refuse(AsepriteFile& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool Refuse(AsepriteFile& out, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    out.problem = LogAsepriteProblem(format, arguments);
    va_end(arguments);
    return false;
}

uint64_t SaturatingProduct(uint64_t a, uint64_t b, uint64_t limit)
{
    return a != 0 && b > limit / a ? limit : std::min(a * b, limit);
}

uint64_t DecodeBudgetOf(const AsepriteFile& file, uint64_t frames, uint64_t imageLayers)
{
    const uint64_t limit = AsepriteFile::kMaxDecodeBytes;
    const uint64_t canvas = uint64_t(file.width) * uint64_t(file.height) * uint64_t(file.BytesPerPixel());
    const uint64_t drawn =
        SaturatingProduct(SaturatingProduct(canvas, frames, limit), std::max<uint64_t>(imageLayers, 1), limit);
    return std::clamp(SaturatingProduct(drawn, AsepriteFile::kDecodeCanvases, limit), AsepriteFile::kMinDecodeBytes,
                      limit);
}

uint64_t ImageLayerCount(const AsepriteFile& file)
{
    return static_cast<uint64_t>(std::count_if(file.layers.begin(), file.layers.end(),
                                               [](const AsepriteLayer& layer)
                                               { return layer.type == AsepriteLayer::kImage; }));
}

bool RefuseOverBudget(AsepriteFile& out, uint64_t decodeBytes, uint64_t frames)
{
    const uint64_t layers = std::max<uint64_t>(ImageLayerCount(out), 1);
    const auto megabytes = [](uint64_t bytes)
    { return static_cast<unsigned long long>((bytes + (1u << 20) - 1) >> 20); };
    return Refuse(out,
                  "Aseprite file's cels decode to %llu MB, more than the %llu MB allowed for what it draws (%llu "
                  "frames of %dx%d, %llu image layers); it was not read.",
                  megabytes(decodeBytes), megabytes(DecodeBudgetOf(out, frames, layers)),
                  static_cast<unsigned long long>(frames), out.width, out.height,
                  static_cast<unsigned long long>(layers));
}

/* [Chunks] */

void ReadAsepriteLayer(AsepriteByteCursor& cursor, AsepriteFile& out)
{
    AsepriteLayer layer;
    layer.flags = cursor.Word();
    layer.type = cursor.Word();
    layer.childLevel = cursor.Word();
    cursor.Skip(4);
    const uint16_t blendMode = cursor.Word();
    const uint8_t opacity = cursor.Byte();
    cursor.Skip(3);
    layer.name = cursor.String();
    if (blendMode >= kAsepriteBlendModeCount)
    {
        TVR_LOG_MESSAGE("Aseprite layer uses unknown blend mode %d; compositing as Normal.", blendMode);
        layer.blendMode = AsepriteBlendMode_Normal;
    }
    else
    {
        layer.blendMode = blendMode;
    }
    layer.opacity = (out.headerFlags & AsepriteFile::kLayerOpacityValid) != 0 ? opacity : 255;
    if (layer.type == AsepriteLayer::kTilemap)
    {
        out.hasTilemap = true;
    }
    out.layers.push_back(std::move(layer));
}

void ReadAsepriteCel(AsepriteByteCursor& cursor, AsepriteFile& out, uint64_t chunkEnd, AsepriteFrame& frame,
                     ReadState& state)
{
    AsepriteCel cel;
    cel.layer = cursor.Word();
    cel.x = cursor.Short();
    cel.y = cursor.Short();
    cel.opacity = cursor.Byte();
    const uint16_t type = cursor.Word();
    cel.zIndex = cursor.Short();
    cursor.Skip(5);
    switch (type)
    {
    case 1:
        cel.linkedFrame = cursor.Word();
        frame.cels.push_back(std::move(cel));
        return;
    case 0:
    case 2:
        break;
    case 3:
        out.hasTilemap = true;
        return;
    default:
        return;
    }
    cel.width = cursor.Word();
    cel.height = cursor.Word();
    if (cursor.overflow)
    {
        return;
    }
    const uint64_t length = uint64_t{cel.width} * cel.height * static_cast<uint64_t>(out.BytesPerPixel());
    if (length == 0 || chunkEnd < cursor.position)
    {
        return;
    }
    // Everything the cel's data may use lies between the cursor and the end of its chunk, within the file.
    const size_t available = static_cast<size_t>(std::min<uint64_t>(chunkEnd, cursor.end)) - cursor.position;
    if (type == 0)
    {
        if (!cursor.Fits(static_cast<size_t>(std::min<uint64_t>(length, SIZE_MAX))))
        {
            return;
        }
    }
    else if (length > uint64_t{available} * kMaxInflateRatio + 64)
    {
        TVR_LOG_MESSAGE("Aseprite cel decompression failed (decompression result %d).", Z_DATA_ERROR);
        return;
    }
    cel.keptWidth = cel.width;
    cel.keptHeight = cel.height;
    state.decodeBytes += length;
    state.cels.push_back(PendingCel{out.frames.size() - 1, frame.cels.size(), cursor.position,
                                    type == 0 ? static_cast<size_t>(length) : available, type == 2});
    frame.cels.push_back(std::move(cel));
}

void ResizePalette(AsepriteFile& out, size_t size, uint32_t fill)
{
    out.palette.resize(size, fill);
}

void ReadAsepriteOldPalette(AsepriteByteCursor& cursor, AsepriteFile& out, bool sixBit, ReadState& state)
{
    state.paletteChanged = true;
    ResizePalette(out, 256, PackAsepriteColour(0, 0, 0, 255));
    const uint16_t packets = cursor.Word();
    size_t index = 0;
    for (uint16_t packet = 0; packet < packets && !cursor.overflow; ++packet)
    {
        index += cursor.Byte();
        const uint8_t stated = cursor.Byte();
        const int count = stated == 0 ? 256 : stated;
        for (int i = 0; i < count && !cursor.overflow; ++i, ++index)
        {
            uint32_t rgb[3];
            for (uint32_t& c : rgb)
            {
                c = cursor.Byte();
                if (sixBit)
                {
                    // 0..63 spread over 0..255, so that 63 is full intensity.
                    c &= 63u;
                    c = c << 2 | c >> 4;
                }
            }
            if (!cursor.overflow && index < out.palette.size())
            {
                out.palette[index] = PackAsepriteColour(rgb[0], rgb[1], rgb[2], 255);
            }
        }
    }
}

void ReadAsepritePalette(AsepriteByteCursor& cursor, AsepriteFile& out, ReadState& state)
{
    const uint32_t size = cursor.Dword();
    const uint32_t first = cursor.Dword();
    const uint32_t last = cursor.Dword();
    cursor.Skip(8);
    if (size == 0 || last < first || cursor.overflow)
    {
        return;
    }
    // The chunk states the whole palette's size: a smaller one drops the entries past its end, whose
    // indices then draw nothing.
    state.paletteChanged = true;
    ResizePalette(out, std::min(size, kMaxPaletteSize), PackAsepriteColour(0, 0, 0, 0));
    for (uint64_t index = first; index <= last && !cursor.overflow; ++index)
    {
        const uint16_t flags = cursor.Word();
        const uint32_t r = cursor.Byte();
        const uint32_t g = cursor.Byte();
        const uint32_t b = cursor.Byte();
        const uint32_t a = cursor.Byte();
        if ((flags & 1) != 0)
        {
            cursor.String();
        }
        if (!cursor.overflow && index < out.palette.size())
        {
            out.palette[static_cast<size_t>(index)] = PackAsepriteColour(r, g, b, a);
        }
    }
}

void ReadAsepriteTags(AsepriteByteCursor& cursor, AsepriteFile& out)
{
    const uint16_t count = cursor.Word();
    cursor.Skip(8);
    for (uint16_t i = 0; i < count && !cursor.overflow; ++i)
    {
        AsepriteTag tag;
        tag.from = cursor.Word();
        tag.to = cursor.Word();
        tag.direction = cursor.Byte();
        tag.repeat = cursor.Word();
        cursor.Skip(6 + 3 + 1);
        tag.name = cursor.String();
        if (!cursor.overflow)
        {
            out.tags.push_back(std::move(tag));
        }
    }
}

void ReadAsepriteSlicePivot(AsepriteByteCursor& cursor, AsepriteFile& out)
{
    const uint32_t keys = cursor.Dword();
    const uint32_t flags = cursor.Dword();
    cursor.Skip(4);
    cursor.String();
    if ((flags & 2) == 0 || keys == 0 || out.hasPivot)
    {
        return;
    }
    cursor.Skip(4);
    const int32_t x = cursor.Long();
    const int32_t y = cursor.Long();
    cursor.Skip(8);
    if ((flags & 1) != 0)
    {
        cursor.Skip(16);
    }
    const int32_t pivotX = cursor.Long();
    const int32_t pivotY = cursor.Long();
    if (cursor.overflow)
    {
        return;
    }
    // Unsigned sums: a damaged file's extreme values wrap instead of overflowing.
    out.pivotX = static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(pivotX));
    out.pivotY = static_cast<int32_t>(static_cast<uint32_t>(y) + static_cast<uint32_t>(pivotY));
    out.hasPivot = true;
}

/* [File] */

// Indexed files draw each frame with the palette as of that frame: a palette chunk applies from its own
// frame on, so each frame that changed it keeps the state it ended in.
void KeepFramePalette(AsepriteFile& out, ReadState& state)
{
    AsepriteFrame& frame = out.frames.back();
    frame.palette = out.frames.size() > 1 ? out.frames[out.frames.size() - 2].palette : -1;
    if (!state.paletteChanged || out.colourDepth != 8)
    {
        return;
    }
    state.paletteChanged = false;
    const size_t kept = std::min<size_t>(out.palette.size(), 256);
    out.palettes.emplace_back(out.palette.begin(), out.palette.begin() + static_cast<long>(kept));
    state.decodeBytes += kept * sizeof(uint32_t);
    frame.palette = static_cast<int32_t>(out.palettes.size()) - 1;
}

bool ReadHeader(AsepriteByteCursor& cursor, AsepriteFile& out, uint16_t& frameCount)
{
    cursor.Skip(4);
    const uint16_t magic = cursor.Word();
    frameCount = cursor.Word();
    out.width = cursor.Word();
    out.height = cursor.Word();
    out.colourDepth = cursor.Word();
    out.headerFlags = cursor.Dword();
    out.speed = cursor.Word();
    cursor.Skip(8);
    out.transparentIndex = cursor.Byte();
    cursor.Skip(3 + 2 + 94);
    if (magic != 0xA5E0 || frameCount == 0 || out.width <= 0 || out.height <= 0 ||
        (out.colourDepth != 8 && out.colourDepth != 16 && out.colourDepth != 32))
    {
        out.problem = "The file is not an Aseprite file.";
        return false;
    }
    // Refused before anything is sized by it: every frame is composited onto a canvas of this size.
    if (out.width > AsepriteFile::kMaxDimension || out.height > AsepriteFile::kMaxDimension ||
        int64_t{out.width} * out.height > AsepriteFile::kMaxPixelCount)
    {
        return Refuse(out, "Aseprite file has a %dx%d canvas, larger than an image may be.", out.width, out.height);
    }
    return true;
}

// The first cel of each layer in each frame: the one a frame draws for that layer.
using FirstCels = std::vector<std::unordered_map<uint16_t, size_t>>;

FirstCels IndexFirstCels(const AsepriteFile& out)
{
    FirstCels first(out.frames.size());
    for (size_t f = 0; f < out.frames.size(); ++f)
    {
        const std::vector<AsepriteCel>& cels = out.frames[f].cels;
        for (size_t c = 0; c < cels.size(); ++c)
        {
            first[f].try_emplace(cels[c].layer, c);
        }
    }
    return first;
}

// Follows every linked cel's links to the frame whose cel holds its pixels, each (frame, layer) once, so
// that a long chain or a loop of links costs no more than the frames it passes.
void ResolveLinks(AsepriteFile& out, const FirstCels& first)
{
    const int64_t frameCount = static_cast<int64_t>(out.frames.size());
    std::unordered_map<uint64_t, int32_t> known;
    std::vector<uint64_t> path;
    for (AsepriteFrame& frame : out.frames)
    {
        for (AsepriteCel& cel : frame.cels)
        {
            if (cel.linkedFrame < 0)
            {
                continue;
            }
            path.clear();
            int32_t found = -1;
            int64_t current = cel.linkedFrame;
            for (int64_t step = 0; step <= frameCount; ++step)
            {
                const uint64_t key = static_cast<uint64_t>(current) << 16 | cel.layer;
                if (const auto seen = known.find(key); seen != known.end())
                {
                    found = seen->second;
                    break;
                }
                if (current >= frameCount)
                {
                    break;
                }
                const auto& layers = first[static_cast<size_t>(current)];
                const auto shown = layers.find(cel.layer);
                if (shown == layers.end())
                {
                    break;
                }
                path.push_back(key);
                const AsepriteCel& next = out.frames[static_cast<size_t>(current)].cels[shown->second];
                if (next.linkedFrame < 0)
                {
                    found = static_cast<int32_t>(current);
                    break;
                }
                current = next.linkedFrame;
            }
            for (const uint64_t key : path)
            {
                known[key] = found;
            }
            cel.sourceFrame = found;
        }
    }
}

uint64_t FallbackKey(size_t frame, uint16_t layer)
{
    return static_cast<uint64_t>(frame) << 16 | layer;
}

// A frame draws the first cel of each of the file's layers: a later cel of the same layer in that frame, or a
// cel of a layer the file lacks, is never drawn and keeps no pixels, so that it is never decoded either
// (unless the drawn one turned out damaged: see ReadState::fallbacks). A kept cel keeps the whole of itself
// (KeepDrawnParts then trims one larger than the canvas).
void KeepOnlyDrawnCels(AsepriteFile& out, const FirstCels& first, const std::set<uint64_t>& fallbacks)
{
    for (size_t f = 0; f < out.frames.size(); ++f)
    {
        std::vector<AsepriteCel>& cels = out.frames[f].cels;
        for (size_t c = 0; c < cels.size(); ++c)
        {
            AsepriteCel& cel = cels[c];
            const bool drawn = cel.layer < out.layers.size() &&
                               (first[f].at(cel.layer) == c || fallbacks.count(FallbackKey(f, cel.layer)) != 0);
            cel.keptLeft = cel.keptTop = 0;
            cel.keptWidth = drawn ? cel.width : 0;
            cel.keptHeight = drawn ? cel.height : 0;
        }
    }
}

// A cel larger than its canvas keeps only the columns and rows that the frames showing it (its own and
// those linking to it, each placing it where its own cel says) put on the canvas: art moved off the
// canvas is never drawn, and keeping it would let a small file hold many canvases' worth of pixels.
void KeepDrawnParts(AsepriteFile& out, const FirstCels& first)
{
    const int width = out.width;
    const int height = out.height;
    const auto larger = [&](const AsepriteCel& cel) { return cel.width > width || cel.height > height; };
    for (AsepriteFrame& frame : out.frames)
    {
        for (AsepriteCel& cel : frame.cels)
        {
            if (cel.linkedFrame < 0 && larger(cel))
            {
                cel.keptWidth = cel.keptHeight = 0;
            }
        }
    }
    for (size_t f = 0; f < out.frames.size(); ++f)
    {
        for (const auto& [layer, index] : first[f])
        {
            const AsepriteCel& placed = out.frames[f].cels[index];
            const int32_t source = placed.linkedFrame < 0 ? static_cast<int32_t>(f) : placed.sourceFrame;
            if (source < 0)
            {
                continue;
            }
            AsepriteCel& cel =
                out.frames[static_cast<size_t>(source)].cels[first[static_cast<size_t>(source)].at(layer)];
            if (!larger(cel))
            {
                continue;
            }
            const int left = std::max(0, -placed.x);
            const int top = std::max(0, -placed.y);
            const int right = std::min<int>(cel.width, width - placed.x);
            const int bottom = std::min<int>(cel.height, height - placed.y);
            if (left >= right || top >= bottom)
            {
                continue;
            }
            if (cel.keptWidth == 0)
            {
                cel.keptLeft = static_cast<uint16_t>(left);
                cel.keptTop = static_cast<uint16_t>(top);
                cel.keptWidth = static_cast<uint16_t>(right - left);
                cel.keptHeight = static_cast<uint16_t>(bottom - top);
                continue;
            }
            const int keptRight = std::max(cel.keptLeft + cel.keptWidth, right);
            const int keptBottom = std::max(cel.keptTop + cel.keptHeight, bottom);
            cel.keptLeft = static_cast<uint16_t>(std::min<int>(cel.keptLeft, left));
            cel.keptTop = static_cast<uint16_t>(std::min<int>(cel.keptTop, top));
            cel.keptWidth = static_cast<uint16_t>(keptRight - cel.keptLeft);
            cel.keptHeight = static_cast<uint16_t>(keptBottom - cel.keptTop);
        }
    }
}

// Inflates the zlib stream of a cel into its kept pixels; the inflater's result code on failure (a stream
// that yields fewer or more bytes than the whole cel counts as a buffer error). The whole stream is
// inflated even where only part of the cel is kept, so that a damaged stream fails the same either way.
int InflateCel(const uint8_t* input, size_t inputLength, const AsepriteCel& cel, size_t bytesPerPixel, uint8_t* output)
{
    z_stream stream;
    std::memset(&stream, 0, sizeof(stream));
    int result = inflateInit(&stream);
    if (result != Z_OK)
    {
        return result;
    }
    stream.next_in = const_cast<Bytef*>(input);
    stream.avail_in = static_cast<uInt>(std::min<size_t>(inputLength, 0xFFFFFFFFu));
    const size_t rowBytes = cel.width * bytesPerPixel;
    const size_t keptRowBytes = cel.keptWidth * bytesPerPixel;
    if (cel.keptWidth == cel.width && cel.keptHeight == cel.height)
    {
        // The whole cel in one call, straight into its pixels.
        stream.next_out = output;
        stream.avail_out = static_cast<uInt>(rowBytes * cel.height);
        result = inflate(&stream, Z_FINISH);
        result = result == Z_STREAM_END ? (stream.avail_out == 0 ? Z_OK : Z_BUF_ERROR)
                                        : (result == Z_OK ? Z_BUF_ERROR : result);
        inflateEnd(&stream);
        return result;
    }
    // Row by row through a row of scratch, the kept columns of the kept rows copied out.
    std::vector<uint8_t> row(rowBytes);
    result = Z_OK;
    for (size_t y = 0; y < cel.height && result == Z_OK; ++y)
    {
        stream.next_out = row.data();
        stream.avail_out = static_cast<uInt>(rowBytes);
        while (stream.avail_out > 0 && result == Z_OK)
        {
            result = inflate(&stream, Z_NO_FLUSH);
            if (result == Z_STREAM_END && stream.avail_out > 0)
            {
                result = Z_BUF_ERROR;
            }
        }
        if (result == Z_STREAM_END && y + 1 < cel.height)
        {
            result = Z_BUF_ERROR;
        }
        const size_t keptRow = y - cel.keptTop;
        if (y >= cel.keptTop && keptRow < cel.keptHeight && (result == Z_OK || result == Z_STREAM_END))
        {
            std::memcpy(output + keptRow * keptRowBytes, row.data() + cel.keptLeft * bytesPerPixel, keptRowBytes);
        }
    }
    if (result == Z_OK)
    {
        // Every row is in: the stream must end here, with nothing more to give.
        uint8_t spare = 0;
        stream.next_out = &spare;
        stream.avail_out = 1;
        result = inflate(&stream, Z_FINISH);
        result = result == Z_STREAM_END && stream.avail_out == 1 ? Z_STREAM_END : (result < 0 ? result : Z_BUF_ERROR);
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END ? Z_OK : result;
}

// Gives every drawn cel its kept pixels, copied or inflated, each once for the part it keeps; true when a
// compressed cel whose stream does not inflate to exactly its pixels was dropped, which may make another cel
// of its layer the one its frame draws.
bool DecodeDrawnCels(const uint8_t* bytes, ReadState& state, AsepriteFile& out)
{
    const size_t bytesPerPixel = static_cast<size_t>(out.BytesPerPixel());
    std::vector<PendingCel*> inflates;
    for (PendingCel& pending : state.cels)
    {
        AsepriteCel& cel = out.frames[pending.frame].cels[pending.cel];
        if (pending.decoded && pending.decodedLeft == cel.keptLeft && pending.decodedTop == cel.keptTop &&
            pending.decodedWidth == cel.keptWidth && pending.decodedHeight == cel.keptHeight)
        {
            continue;
        }
        pending.result = Z_OK;
        pending.decoded = true;
        pending.decodedLeft = cel.keptLeft;
        pending.decodedTop = cel.keptTop;
        pending.decodedWidth = cel.keptWidth;
        pending.decodedHeight = cel.keptHeight;
        cel.pixels.assign(size_t{cel.keptWidth} * cel.keptHeight * bytesPerPixel, 0);
        if (cel.pixels.empty())
        {
            continue;
        }
        if (pending.compressed)
        {
            inflates.push_back(&pending);
            continue;
        }
        const size_t keptRowBytes = cel.keptWidth * bytesPerPixel;
        for (size_t y = 0; y < cel.keptHeight; ++y)
        {
            const size_t from = ((cel.keptTop + y) * cel.width + cel.keptLeft) * bytesPerPixel;
            std::memcpy(cel.pixels.data() + y * keptRowBytes, bytes + pending.input + from, keptRowBytes);
        }
    }
    RunInParallel(inflates.size(), state.decodeBytes < kParallelInflateBytes ? 1u : kInflateThreads,
                  [&](size_t i)
                  {
                      PendingCel& pending = *inflates[i];
                      AsepriteCel& cel = out.frames[pending.frame].cels[pending.cel];
                      pending.result =
                          InflateCel(bytes + pending.input, pending.inputLength, cel, bytesPerPixel, cel.pixels.data());
                  });
    bool failed = false;
    for (const PendingCel& pending : state.cels)
    {
        if (pending.result != Z_OK)
        {
            TVR_LOG_MESSAGE("Aseprite cel decompression failed (decompression result %d).", pending.result);
            failed = true;
        }
    }
    if (!failed)
    {
        return false;
    }
    // The damaged cels leave their frames in one pass, the others' places in the pending list following.
    std::vector<std::vector<size_t>> places(out.frames.size());
    for (const PendingCel& pending : state.cels)
    {
        if (pending.result != Z_OK)
        {
            std::vector<size_t>& place = places[pending.frame];
            if (place.empty())
            {
                place.resize(out.frames[pending.frame].cels.size());
            }
            place[pending.cel] = SIZE_MAX;
            state.fallbacks.insert(FallbackKey(pending.frame, out.frames[pending.frame].cels[pending.cel].layer));
        }
    }
    for (size_t f = 0; f < out.frames.size(); ++f)
    {
        std::vector<AsepriteCel>& cels = out.frames[f].cels;
        std::vector<size_t>& place = places[f];
        size_t kept = 0;
        for (size_t c = 0; c < place.size(); ++c)
        {
            if (place[c] == SIZE_MAX)
            {
                continue;
            }
            place[c] = kept;
            if (kept != c)
            {
                cels[kept] = std::move(cels[c]);
            }
            ++kept;
        }
        if (!place.empty())
        {
            cels.resize(kept);
        }
    }
    state.cels.erase(std::remove_if(state.cels.begin(), state.cels.end(),
                                    [](const PendingCel& pending) { return pending.result != Z_OK; }),
                     state.cels.end());
    for (PendingCel& pending : state.cels)
    {
        if (!places[pending.frame].empty())
        {
            pending.cel = places[pending.frame][pending.cel];
        }
    }
    return true;
}

// Follows the links, finds what each frame draws and decodes it; a dropped cel starts the round again over
// the cels that are left, every cel of its layer in its frame then decoded, so that a file takes a few rounds
// however many of its cels are damaged.
void FillCels(const uint8_t* bytes, ReadState& state, AsepriteFile& out)
{
    FirstCels first;
    do
    {
        first = IndexFirstCels(out);
        ResolveLinks(out, first);
        KeepOnlyDrawnCels(out, first, state.fallbacks);
        KeepDrawnParts(out, first);
    } while (DecodeDrawnCels(bytes, state, out));
    // What was decoded past a damaged cel and is not drawn after all is let go.
    for (const PendingCel& pending : state.cels)
    {
        AsepriteCel& cel = out.frames[pending.frame].cels[pending.cel];
        if (first[pending.frame].at(cel.layer) != pending.cel)
        {
            cel.keptWidth = cel.keptHeight = 0;
            cel.pixels = std::vector<uint8_t>();
        }
    }
}

// Cels that name a layer the file lacks, or link to a frame it lacks, draw nothing; the file is still used.
void ReportDanglingCels(const AsepriteFile& out)
{
    int missingLayers = 0;
    int missingFrames = 0;
    for (const AsepriteFrame& frame : out.frames)
    {
        for (const AsepriteCel& cel : frame.cels)
        {
            missingLayers += cel.layer >= out.layers.size() ? 1 : 0;
            missingFrames += cel.linkedFrame >= 0 && static_cast<size_t>(cel.linkedFrame) >= out.frames.size() ? 1 : 0;
        }
    }
    if (missingLayers > 0)
    {
        TVR_LOG_MESSAGE("Aseprite file has %d cels on layers it does not have; they were skipped.", missingLayers);
    }
    if (missingFrames > 0)
    {
        TVR_LOG_MESSAGE("Aseprite file has %d cels linked to frames it does not have; they were skipped.",
                        missingFrames);
    }
}
} // namespace

const std::vector<uint32_t>& AsepriteFile::FramePalette(int frame) const
{
    static const std::vector<uint32_t> kNone;
    if (frame < 0 || static_cast<size_t>(frame) >= frames.size())
    {
        return kNone;
    }
    const int32_t index = frames[static_cast<size_t>(frame)].palette;
    return index >= 0 && static_cast<size_t>(index) < palettes.size() ? palettes[static_cast<size_t>(index)] : kNone;
}

std::string LogAsepriteProblem(const char* format, va_list arguments)
{
    char text[512];
    std::vsnprintf(text, sizeof(text), format, arguments);
    TVR_LOG_MESSAGE("%s", text);
    return text;
}

uint64_t AsepriteFile::DecodeBudget() const
{
    return DecodeBudgetOf(*this, frames.size(), ImageLayerCount(*this));
}

int32_t AsepriteFile::FrameDuration(int frame) const
{
    if (frame < 0 || static_cast<size_t>(frame) >= frames.size())
    {
        return 0;
    }
    const uint16_t duration = frames[static_cast<size_t>(frame)].duration;
    return duration != 0 ? duration : speed;
}

bool ReadAsepriteFile(const uint8_t* bytes, size_t length, AsepriteFile& out, const AsepriteDecodeCheck& check)
{
    out = AsepriteFile();
    if (bytes == nullptr)
    {
        return false;
    }
    AsepriteByteCursor cursor{bytes, length, 0, false};
    uint16_t frameCount = 0;
    if (!ReadHeader(cursor, out, frameCount))
    {
        return false;
    }
    ReadState state;
    for (int i = 0; i < frameCount && !cursor.overflow; ++i)
    {
        const size_t frameStart = cursor.position;
        const uint32_t frameBytes = cursor.Dword();
        const uint16_t magic = cursor.Word();
        const uint16_t oldCount = cursor.Word();
        const uint16_t duration = cursor.Word();
        cursor.Skip(2);
        const uint32_t newCount = cursor.Dword();
        if (cursor.overflow)
        {
            break;
        }
        if (magic != 0xF1FA || frameBytes <= 15)
        {
            return Refuse(out, "Aseprite frame %d has a bad header.", i);
        }
        out.frames.push_back(AsepriteFrame{duration, {}});
        AsepriteFrame& frame = out.frames.back();
        const int64_t chunkCount = static_cast<int32_t>(newCount) > 0 ? int64_t{newCount} : int64_t{oldCount};
        for (int64_t j = 0; j < chunkCount && !cursor.overflow; ++j)
        {
            const size_t chunkStart = cursor.position;
            const uint32_t size = cursor.Dword();
            const uint16_t type = cursor.Word();
            if (cursor.overflow)
            {
                break;
            }
            if (size < 6)
            {
                return Refuse(out, "Aseprite chunk %d in frame %d has an impossible length.", static_cast<int>(j), i);
            }
            const uint64_t chunkEnd = uint64_t{chunkStart} + size;
            switch (type)
            {
            case 0x0004:
            case 0x0011:
                if (!state.newPaletteRead)
                {
                    ReadAsepriteOldPalette(cursor, out, type == 0x0011, state);
                }
                break;
            case 0x2004:
                ReadAsepriteLayer(cursor, out);
                break;
            case 0x2005:
                ReadAsepriteCel(cursor, out, chunkEnd, frame, state);
                break;
            case 0x2018:
                ReadAsepriteTags(cursor, out);
                break;
            case 0x2019:
                ReadAsepritePalette(cursor, out, state);
                state.newPaletteRead = true;
                break;
            case 0x2022:
                ReadAsepriteSlicePivot(cursor, out);
                break;
            default:
                break;
            }
            cursor.Seek(chunkEnd);
            // No budget reaches past the ceiling: the rest of the file need not be read.
            if (state.decodeBytes > AsepriteFile::kMaxDecodeBytes)
            {
                return RefuseOverBudget(out, state.decodeBytes, frameCount);
            }
        }
        KeepFramePalette(out, state);
        cursor.Seek(uint64_t{frameStart} + frameBytes);
    }
    if (cursor.overflow)
    {
        return Refuse(out, "%s", "Aseprite file is truncated or malformed.");
    }
    // Checked before a single cel is decoded: a refused file costs no more than its own bytes.
    if (state.decodeBytes > out.DecodeBudget())
    {
        return RefuseOverBudget(out, state.decodeBytes, out.frames.size());
    }
    if (check)
    {
        if (const std::string problem = check(out); !problem.empty())
        {
            return Refuse(out, "%s", problem.c_str());
        }
    }
    FillCels(bytes, state, out);
    ReportDanglingCels(out);
    return true;
}
} // namespace Tvr
