// The Aseprite file reader: the header, then frame after frame its chunks, each through a bounded cursor
// that never reads past the buffer. A read that does not fit yields zeros and marks the cursor, and the
// parse then ends as a truncated file.
//
//   [Cursor]   bounded little-endian reads
//   [Chunks]   layer, cel, old and new palette, tags, slice pivot
//   [File]     header and frames
#include "engine/assets/AsepriteFile.h"

#include "engine/assets/AsepriteBlending.h"
#include "engine/assets/ParallelWork.h"
#include "engine/core/Log.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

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

// What the reader accepts in decoded cel pixels over the whole file: a small file whose cels claim to
// inflate to gigabytes is refused instead of exhausting memory.
constexpr uint64_t kMaxCelBytes = uint64_t{1} << 30;
// A cel may reach past its canvas (the art beyond the edges is kept), but not by more than this: a cel of
// more pixels than this many canvases, and than kMaxCelPixels, is refused before it is inflated.
constexpr uint64_t kMaxCelCanvases = 4;
constexpr uint64_t kMaxCelPixels = uint64_t{1} << 22;
// Deflate cannot expand its input by more than this factor, so a cel that claims more is broken.
constexpr uint64_t kMaxInflateRatio = 1032;
// Palettes are indexed by bytes in indexed files; a larger size only ever serves RGB files' swatches.
constexpr uint32_t kMaxPaletteSize = 65536;

// A compressed cel whose stream is inflated once the whole file has been read, side by side with the others.
struct PendingInflate
{
    size_t frame = 0;
    size_t cel = 0;
    size_t input = 0;
    size_t inputLength = 0;
    int result = Z_OK;
};

// Cels of more decoded bytes than this in all are inflated on several threads.
constexpr uint64_t kParallelInflateBytes = uint64_t{1} << 20;
constexpr unsigned kInflateThreads = 8;

struct ReadState
{
    bool newPaletteRead = false;
    // A palette chunk of the current frame changed the palette.
    bool paletteChanged = false;
    uint64_t celBytes = 0;
    bool celBudgetExceeded = false;
    std::vector<PendingInflate> inflates;
};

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

// Inflates the zlib stream into exactly `length` bytes; the inflater's result code on failure (a stream
// that yields fewer or more bytes counts as a buffer error).
int InflateCel(const uint8_t* input, size_t inputLength, uint8_t* output, size_t length)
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
    stream.next_out = output;
    stream.avail_out = static_cast<uInt>(length);
    result = inflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    if (result == Z_STREAM_END)
    {
        return produced == length ? Z_OK : Z_BUF_ERROR;
    }
    return result == Z_OK ? Z_BUF_ERROR : result;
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
    const uint64_t canvasPixels = uint64_t(out.width) * uint64_t(out.height);
    if (uint64_t{cel.width} * cel.height > std::max(canvasPixels * kMaxCelCanvases, kMaxCelPixels))
    {
        TVR_LOG_MESSAGE("Aseprite cel of layer %d in frame %d is %dx%d pixels, far more than its %dx%d canvas "
                        "shows; it was skipped.",
                        cel.layer, static_cast<int>(out.frames.size()) - 1, cel.width, cel.height, out.width,
                        out.height);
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
    if (state.celBytes + length > kMaxCelBytes)
    {
        state.celBudgetExceeded = true;
        return;
    }
    cel.pixels.resize(static_cast<size_t>(length));
    if (type == 0)
    {
        std::memcpy(cel.pixels.data(), cursor.data + cursor.position, cel.pixels.size());
    }
    else
    {
        state.inflates.push_back(PendingInflate{out.frames.size() - 1, frame.cels.size(), cursor.position, available});
    }
    state.celBytes += length;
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
    state.celBytes += kept * sizeof(uint32_t);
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
        return false;
    }
    // Refused before anything is sized by it: every frame is composited onto a canvas of this size.
    if (out.width > AsepriteFile::kMaxDimension || out.height > AsepriteFile::kMaxDimension ||
        int64_t{out.width} * out.height > AsepriteFile::kMaxPixelCount)
    {
        TVR_LOG_MESSAGE("Aseprite file has a %dx%d canvas, larger than an image may be.", out.width, out.height);
        return false;
    }
    return true;
}

// Fills the compressed cels from their streams; a stream that does not inflate to exactly the cel's pixels
// drops its cel.
void InflateCels(const uint8_t* bytes, ReadState& state, AsepriteFile& out)
{
    RunInParallel(state.inflates.size(), state.celBytes < kParallelInflateBytes ? 1u : kInflateThreads,
                  [&](size_t i)
                  {
                      PendingInflate& pending = state.inflates[i];
                      std::vector<uint8_t>& pixels = out.frames[pending.frame].cels[pending.cel].pixels;
                      pending.result =
                          InflateCel(bytes + pending.input, pending.inputLength, pixels.data(), pixels.size());
                  });
    bool failed = false;
    for (const PendingInflate& pending : state.inflates)
    {
        if (pending.result != Z_OK)
        {
            TVR_LOG_MESSAGE("Aseprite cel decompression failed (decompression result %d).", pending.result);
            out.frames[pending.frame].cels[pending.cel].pixels.clear();
            failed = true;
        }
    }
    if (!failed)
    {
        return;
    }
    // Only a failed cel is left without pixels: linked cels have none, and empty cels were never kept.
    for (AsepriteFrame& frame : out.frames)
    {
        std::erase_if(frame.cels, [](const AsepriteCel& cel) { return cel.linkedFrame < 0 && cel.pixels.empty(); });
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

int32_t AsepriteFile::FrameDuration(int frame) const
{
    if (frame < 0 || static_cast<size_t>(frame) >= frames.size())
    {
        return 0;
    }
    const uint16_t duration = frames[static_cast<size_t>(frame)].duration;
    return duration != 0 ? duration : speed;
}

bool ReadAsepriteFile(const uint8_t* bytes, size_t length, AsepriteFile& out)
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
            TVR_LOG_MESSAGE("Aseprite frame %d has a bad header.", i);
            return false;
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
                TVR_LOG_MESSAGE("Aseprite chunk %d in frame %d has an impossible length.", static_cast<int>(j), i);
                return false;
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
            if (state.celBudgetExceeded)
            {
                TVR_LOG_MESSAGE("%s", "Aseprite file's cels hold more pixels than the reader accepts.");
                return false;
            }
        }
        KeepFramePalette(out, state);
        cursor.Seek(uint64_t{frameStart} + frameBytes);
    }
    if (cursor.overflow)
    {
        TVR_LOG_MESSAGE("%s", "Aseprite file is truncated or malformed.");
        return false;
    }
    InflateCels(bytes, state, out);
    ReportDanglingCels(out);
    return true;
}
} // namespace Tvr
