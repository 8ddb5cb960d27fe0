#pragma once
// Writes Aseprite files for tests and benchmarks: the header, frames and the chunks the reader handles
// (layers, raw, compressed and linked cels, old and new palettes, tags, slices), plus any raw chunk, so a
// test can build exactly the file that shows a fault.

#include "engine/assets/AsepriteFile.h"

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Tvr::Test
{
class AsepriteWriter
{
public:
    using ByteVector = std::vector<uint8_t>;

    using Tag = AsepriteTag;

    AsepriteWriter(int width, int height, int depth = 32, uint32_t flags = 1, uint8_t transparentIndex = 0)
        : mWidth(width), mHeight(height), mDepth(depth), mFlags(flags), mTransparentIndex(transparentIndex)
    {
    }

    void BeginFrame(uint16_t duration = 100) { mFrames.push_back(Frame{duration, {}}); }

    void Layer(const std::string& name, uint16_t flags = 1, uint16_t type = 0, uint16_t childLevel = 0,
               uint16_t blendMode = 0, uint8_t opacity = 255)
    {
        Bytes b;
        Word(b, flags);
        Word(b, type);
        Word(b, childLevel);
        Word(b, 0);
        Word(b, 0);
        Word(b, blendMode);
        b.push_back(opacity);
        b.insert(b.end(), 3, 0);
        String(b, name);
        Chunk(0x2004, b);
    }

    // pixels: width * height * depth / 8 bytes.
    void Cel(uint16_t layer, int16_t x, int16_t y, uint16_t width, uint16_t height, const ByteVector& pixels,
             bool compressed = true, uint8_t opacity = 255, int16_t zIndex = 0)
    {
        Bytes b = CelHeader(layer, x, y, opacity, compressed ? 2 : 0, zIndex);
        Word(b, width);
        Word(b, height);
        if (compressed)
        {
            const Bytes packed = Deflate(pixels);
            b.insert(b.end(), packed.begin(), packed.end());
        }
        else
        {
            b.insert(b.end(), pixels.begin(), pixels.end());
        }
        Chunk(0x2005, b);
    }

    // The zlib stream of a compressed cel's pixels, for cels that share one stream (CelStream).
    static ByteVector Deflate(const ByteVector& pixels)
    {
        uLongf size = compressBound(static_cast<uLong>(pixels.size()));
        Bytes packed(size);
        compress(packed.data(), &size, pixels.data(), static_cast<uLong>(pixels.size()));
        packed.resize(size);
        return packed;
    }

    // A compressed cel whose stream is given as it stands (broken streams for tests, shared ones).
    void CelStream(uint16_t layer, uint16_t width, uint16_t height, const ByteVector& stream)
    {
        Bytes b = CelHeader(layer, 0, 0, 255, 2, 0);
        Word(b, width);
        Word(b, height);
        b.insert(b.end(), stream.begin(), stream.end());
        Chunk(0x2005, b);
    }

    void LinkedCel(uint16_t layer, uint16_t frame, int16_t x = 0, int16_t y = 0, uint8_t opacity = 255,
                   int16_t zIndex = 0)
    {
        Bytes b = CelHeader(layer, x, y, opacity, 1, zIndex);
        Word(b, frame);
        Chunk(0x2005, b);
    }

    void TilemapCel(uint16_t layer)
    {
        Bytes b = CelHeader(layer, 0, 0, 255, 3, 0);
        Chunk(0x2005, b);
    }

    // The new palette chunk: entries from `first`, each RGBA.
    void Palette(uint32_t size, uint32_t first, const std::vector<uint32_t>& rgba)
    {
        Bytes b;
        Dword(b, size);
        Dword(b, first);
        Dword(b, first + static_cast<uint32_t>(rgba.size()) - 1);
        b.insert(b.end(), 8, 0);
        for (uint32_t c : rgba)
        {
            Word(b, 0);
            b.push_back(static_cast<uint8_t>(c));
            b.push_back(static_cast<uint8_t>(c >> 8));
            b.push_back(static_cast<uint8_t>(c >> 16));
            b.push_back(static_cast<uint8_t>(c >> 24));
        }
        Chunk(0x2019, b);
    }

    // An old palette chunk (0x0004 8-bit, 0x0011 6-bit) of one packet: skip, then the RGB triples.
    void OldPalette(uint16_t type, uint8_t skip, const std::vector<uint8_t>& rgb)
    {
        Bytes b;
        Word(b, 1);
        b.push_back(skip);
        b.push_back(static_cast<uint8_t>(rgb.size() / 3));
        b.insert(b.end(), rgb.begin(), rgb.end());
        Chunk(type, b);
    }

    void Tags(const std::vector<Tag>& tags)
    {
        Bytes b;
        Word(b, static_cast<uint16_t>(tags.size()));
        b.insert(b.end(), 8, 0);
        for (const Tag& tag : tags)
        {
            Word(b, tag.from);
            Word(b, tag.to);
            b.push_back(tag.direction);
            Word(b, tag.repeat);
            b.insert(b.end(), 6 + 3 + 1, 0);
            String(b, tag.name);
        }
        Chunk(0x2018, b);
    }

    // A slice with one key at (x, y), its pivot at (pivotX, pivotY) inside it when hasPivot.
    void Slice(const std::string& name, int32_t x, int32_t y, bool hasPivot, int32_t pivotX, int32_t pivotY,
               bool nineSlice = false)
    {
        Bytes b;
        Dword(b, 1);
        Dword(b, (hasPivot ? 2u : 0u) | (nineSlice ? 1u : 0u));
        Dword(b, 0);
        String(b, name);
        Dword(b, 0);
        Dword(b, static_cast<uint32_t>(x));
        Dword(b, static_cast<uint32_t>(y));
        Dword(b, 8);
        Dword(b, 8);
        if (nineSlice)
        {
            b.insert(b.end(), 16, 0);
        }
        if (hasPivot)
        {
            Dword(b, static_cast<uint32_t>(pivotX));
            Dword(b, static_cast<uint32_t>(pivotY));
        }
        Chunk(0x2022, b);
    }

    void Chunk(uint16_t type, const ByteVector& payload)
    {
        Bytes b;
        Dword(b, static_cast<uint32_t>(payload.size() + 6));
        Word(b, type);
        b.insert(b.end(), payload.begin(), payload.end());
        mFrames.back().chunks.push_back(std::move(b));
    }

    ByteVector Finish() const
    {
        Bytes out;
        Dword(out, 0);
        Word(out, 0xA5E0);
        Word(out, static_cast<uint16_t>(mFrames.size()));
        Word(out, static_cast<uint16_t>(mWidth));
        Word(out, static_cast<uint16_t>(mHeight));
        Word(out, static_cast<uint16_t>(mDepth));
        Dword(out, mFlags);
        Word(out, 100);
        Dword(out, 0);
        Dword(out, 0);
        out.push_back(mTransparentIndex);
        out.insert(out.end(), 3, 0);
        Word(out, 0);
        out.push_back(1);
        out.push_back(1);
        out.insert(out.end(), 92, 0);
        for (const Frame& frame : mFrames)
        {
            size_t size = 16;
            for (const Bytes& chunk : frame.chunks)
            {
                size += chunk.size();
            }
            Dword(out, static_cast<uint32_t>(size));
            Word(out, 0xF1FA);
            Word(out, static_cast<uint16_t>(frame.chunks.size() < 0xFFFF ? frame.chunks.size() : 0xFFFF));
            Word(out, frame.duration);
            Word(out, 0);
            Dword(out, static_cast<uint32_t>(frame.chunks.size()));
            for (const Bytes& chunk : frame.chunks)
            {
                out.insert(out.end(), chunk.begin(), chunk.end());
            }
        }
        const auto total = static_cast<uint32_t>(out.size());
        for (int i = 0; i < 4; ++i)
        {
            out[static_cast<size_t>(i)] = static_cast<uint8_t>(total >> (8 * i));
        }
        return out;
    }

private:
    using Bytes = ByteVector;
    struct Frame
    {
        uint16_t duration = 100;
        std::vector<Bytes> chunks;
    };

    static void Word(Bytes& b, uint16_t v)
    {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    }
    static void Dword(Bytes& b, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
        {
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    }
    static void String(Bytes& b, const std::string& s)
    {
        Word(b, static_cast<uint16_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
    static Bytes CelHeader(uint16_t layer, int16_t x, int16_t y, uint8_t opacity, uint16_t type, int16_t zIndex)
    {
        Bytes b;
        Word(b, layer);
        Word(b, static_cast<uint16_t>(x));
        Word(b, static_cast<uint16_t>(y));
        b.push_back(opacity);
        Word(b, type);
        Word(b, static_cast<uint16_t>(zIndex));
        b.insert(b.end(), 5, 0);
        return b;
    }

    int mWidth;
    int mHeight;
    int mDepth;
    uint32_t mFlags;
    uint8_t mTransparentIndex;
    std::vector<Frame> mFrames;
};
} // namespace Tvr::Test
