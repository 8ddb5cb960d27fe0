/*
 * Builds Aseprite files in memory with AsepriteWriter, reads them back through ReadAsepriteFile
 * and compares the resulting AsepriteFile with what was written. Damaged input is made by patching
 * bytes of a finished file at fixed offsets, or by cutting it short. LogCapture and HeapPeak are
 * set up before the read they watch, since the reader's messages and memory use are part of what
 * is checked. The last tests bound that memory: cels that are not drawn, or that claim more than
 * their bytes can hold, must not cost their claimed size.
 */
#include "engine/assets/AsepriteFile.h"

#include "tests/support/AsepriteWriter.h"
#include "tests/support/HeapPeak.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace Tvr
{
namespace
{
using Test::AsepriteWriter;
using Bytes = std::vector<uint8_t>;

// Each pixel is four bytes in the order r, g, b, a, as a 32-bit cel stores them. A count of 3
// gives 12 bytes, which a test below uses to fall short of the 16 that a 2x2 cel needs.
Bytes Rgba(int count, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    Bytes pixels;
    for (int i = 0; i < count; ++i)
    {
        pixels.insert(pixels.end(), {r, g, b, a});
    }
    return pixels;
}

// The size passed is exactly the vector's, so the reader has to stop at the last byte written.
bool Read(const Bytes& bytes, AsepriteFile& file)
{
    return ReadAsepriteFile(bytes.data(), bytes.size(), file);
}

// Writes the low byte first: 0x1234 at offset 4 puts 0x34 at 4 and 0x12 at 5. Both offsets must
// lie inside the vector, as nothing here extends it.
void PutWord(Bytes& bytes, size_t offset, uint16_t value)
{
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

TEST(AsepriteFileTest, ReadsLayersCelsTagsDurationsAndThePivot)
{
    // The last argument is the header's flags; with 1 the layer opacity of 128 below is kept
    // instead of being read as 255.
    AsepriteWriter writer(4, 3, 32, 1);
    writer.BeginFrame(120);
    writer.Layer("Back", 1 | 8);
    // A group takes a layer index like any other layer, so "Inside" is layer 2 and its cel below
    // has to name 2.
    writer.Layer("Group", 1, 1);
    writer.Layer("Inside", 1, 0, 1, 3, 128);
    writer.Cel(0, 0, 0, 4, 3, Rgba(12, 10, 20, 30, 255), false);
    // Stored compressed where the cel before it is raw. The negative x and z-index check that both
    // fields are read as signed.
    writer.Cel(2, -1, 2, 2, 1, Rgba(2, 200, 0, 0, 128), true, 77, -2);
    writer.Tags({{"Walk", 0, 1, 2, 3}, {"Die", 1, 1, 1, 1}});
    // The pivot is relative to its slice: 1 + 3 and 2 + 4 give the 4 and 6 expected below. Taking
    // the second slice would give 18 and 18.
    writer.Slice("first", 1, 2, true, 3, 4, true);
    writer.Slice("second", 9, 9, true, 9, 9);
    writer.BeginFrame(40);
    writer.LinkedCel(0, 0);

    AsepriteFile file;
    ASSERT_TRUE(Read(writer.Finish(), file));
    EXPECT_EQ(file.width, 4);
    EXPECT_EQ(file.height, 3);
    EXPECT_EQ(file.colourDepth, 32);
    ASSERT_EQ(file.layers.size(), 3u);
    EXPECT_EQ(file.layers[0].name, "Back");
    EXPECT_EQ(file.layers[0].flags, 9);
    EXPECT_EQ(file.layers[1].type, AsepriteLayer::kGroup);
    EXPECT_EQ(file.layers[2].childLevel, 1);
    EXPECT_EQ(file.layers[2].blendMode, 3);
    EXPECT_EQ(file.layers[2].opacity, 128);

    ASSERT_EQ(file.frames.size(), 2u);
    EXPECT_EQ(file.frames[0].duration, 120);
    EXPECT_EQ(file.frames[1].duration, 40);
    ASSERT_EQ(file.frames[0].cels.size(), 2u);
    const AsepriteCel& raw = file.frames[0].cels[0];
    // -1 marks a cel with pixels of its own; 0 could not, being a frame that a cel may link to.
    EXPECT_EQ(raw.linkedFrame, -1);
    EXPECT_EQ(raw.pixels, Rgba(12, 10, 20, 30, 255));
    const AsepriteCel& packed = file.frames[0].cels[1];
    EXPECT_EQ(packed.layer, 2);
    EXPECT_EQ(packed.x, -1);
    EXPECT_EQ(packed.y, 2);
    EXPECT_EQ(packed.opacity, 77);
    EXPECT_EQ(packed.zIndex, -2);
    EXPECT_EQ(packed.pixels, Rgba(2, 200, 0, 0, 128));
    ASSERT_EQ(file.frames[1].cels.size(), 1u);
    // A linked cel names the frame it repeats and carries no pixels, so its vector stays empty
    // after the read.
    EXPECT_EQ(file.frames[1].cels[0].linkedFrame, 0);
    EXPECT_TRUE(file.frames[1].cels[0].pixels.empty());

    ASSERT_EQ(file.tags.size(), 2u);
    EXPECT_EQ(file.tags[0].name, "Walk");
    EXPECT_EQ(file.tags[0].to, 1);
    EXPECT_EQ(file.tags[0].direction, 2);
    EXPECT_EQ(file.tags[0].repeat, 3);
    EXPECT_EQ(file.tags[1].name, "Die");
    // The first slice with a pivot counts, its nine-slice centre skipped.
    EXPECT_TRUE(file.hasPivot);
    EXPECT_EQ(file.pivotX, 4);
    EXPECT_EQ(file.pivotY, 6);
    EXPECT_FALSE(file.hasTilemap);
}

TEST(AsepriteFileTest, LayerOpacityCountsOnlyWhenTheHeaderSaysSoAndUnknownModesBecomeNormal)
{
    for (const uint32_t flags : {0u, 1u})
    {
        AsepriteWriter writer(2, 2, 32, flags);
        writer.BeginFrame();
        writer.Layer("a", 1, 0, 0, 2, 128);
        writer.Layer("b", 1, 0, 0, 19, 255);
        // A layer of type 2 is enough to set hasTilemap; no tilemap cel is written here.
        writer.Layer("tiles", 1, 2);
        Tvr::Test::LogCapture log;
        AsepriteFile file;
        ASSERT_TRUE(Read(writer.Finish(), file));
        // The stored 128 counts with flag 1; without it the layer is fully opaque.
        EXPECT_EQ(file.layers[0].opacity, flags == 1 ? 128 : 255);
        EXPECT_EQ(file.layers[1].blendMode, 0);
        EXPECT_TRUE(log.Contains("Aseprite layer uses unknown blend mode 19; compositing as Normal."));
        EXPECT_TRUE(file.hasTilemap);
    }
}

TEST(AsepriteFileTest, HeadersThatAreNoUsableFileAreRefused)
{
    AsepriteWriter good(8, 8);
    good.BeginFrame();
    const Bytes base = good.Finish();
    // Each row overwrites one 16-bit header field: the magic at 4, the frame count at 6, the width
    // at 8, the height at 10 or the colour depth at 12.
    const struct
    {
        const char* name;
        size_t offset;
        uint16_t value;
    } cases[] = {
        {"magic", 4, 0x1234}, {"no frames", 6, 0},  {"width 0", 8, 0},
        {"height 0", 10, 0},  {"depth 24", 12, 24}, {"canvas 65535", 8, 0xFFFF},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        Bytes bytes = base;
        PutWord(bytes, row.offset, row.value);
        // This row needs both sides at 65535; with the base height the canvas would be only 65535
        // x 8.
        if (std::strcmp(row.name, "canvas 65535") == 0)
        {
            PutWord(bytes, 10, 0xFFFF);
        }
        AsepriteFile file;
        Tvr::Test::LogCapture log;
        EXPECT_FALSE(Read(bytes, file));
        // The comparison works both ways: the size message must appear for the huge canvas and
        // must be absent for the other rows, which fail for different reasons.
        EXPECT_EQ(log.Contains("larger than an image may be"), std::strcmp(row.name, "canvas 65535") == 0);
    }
    AsepriteFile file;
    EXPECT_FALSE(ReadAsepriteFile(base.data(), 5, file));
    EXPECT_FALSE(ReadAsepriteFile(nullptr, 0, file));
    // The unpatched bytes still read, so the refusals above come from the patches and not from the
    // base file.
    EXPECT_TRUE(Read(base, file));
}

TEST(AsepriteFileTest, FramesTakeTheOldChunkCountWhenTheNewIsZero)
{
    AsepriteWriter writer(2, 2);
    writer.BeginFrame();
    writer.Layer("a");
    writer.BeginFrame();
    Bytes bytes = writer.Finish();
    // The first frame's new count (offset 128 + 12) cleared: its old count (1) still reads the layer.
    bytes[140] = bytes[141] = bytes[142] = bytes[143] = 0;
    AsepriteFile file;
    ASSERT_TRUE(Read(bytes, file));
    EXPECT_EQ(file.layers.size(), 1u);
    // The second frame is exactly its 16-byte header.
    ASSERT_EQ(file.frames.size(), 2u);
    // A frame without chunks keeps its place in the list; dropping it would shift the frame
    // indices that tags and links use.
    EXPECT_TRUE(file.frames[1].cels.empty());
}

TEST(AsepriteFileTest, PalettesOldAndNew)
{
    AsepriteWriter writer(2, 2, 8);
    writer.BeginFrame();
    writer.OldPalette(0x0004, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Starts at entry 3, after the three colours of the chunk before. Its components have six
    // bits: 32 becomes 32 * 4 + 32 / 16 = 130, and 63 becomes 252 + 3 = 255.
    writer.OldPalette(0x0011, 3, {63, 0, 32});
    writer.Palette(4, 1, {0x80112233u});
    // Were this chunk applied, entry 0 would turn into 99, 99, 99.
    writer.OldPalette(0x0004, 0, {99, 99, 99});
    AsepriteFile file;
    ASSERT_TRUE(Read(writer.Finish(), file));
    // The new palette's size is the palette's: the old chunks' 256 entries end at 4.
    ASSERT_EQ(file.palette.size(), 4u);
    EXPECT_EQ(file.palette[0], PackAsepriteColour(1, 2, 3, 255));
    // Overwritten by the new palette's range; the old chunk after it changed nothing.
    EXPECT_EQ(file.palette[1], 0x80112233u);
    EXPECT_EQ(file.palette[2], PackAsepriteColour(7, 8, 9, 255));
    // Six-bit components widened so that 63 is full intensity.
    EXPECT_EQ(file.palette[3], PackAsepriteColour(255, 0, 130, 255));
    // All four chunks belong to one frame and yield a single stored palette, which the frame
    // refers to by index 0.
    ASSERT_EQ(file.palettes.size(), 1u);
    EXPECT_EQ(file.palettes[0], file.palette);
    EXPECT_EQ(file.frames[0].palette, 0);
}

TEST(AsepriteFileTest, CelsThatCannotBeUsedAreDroppedAndTheRestIsRead)
{
    AsepriteWriter writer(4, 4);
    writer.BeginFrame();
    writer.Layer("a");
    writer.Cel(0, 0, 0, 0, 4, {}, false);
    // Three pixels inflate to 12 bytes where a 2x2 cel needs 16, so the stream ends too early,
    // which is result -5.
    writer.CelStream(0, 2, 2, AsepriteWriter::Deflate(Rgba(3, 1, 1, 1, 1)));
    // These bytes do not begin a zlib stream, which is result -3.
    writer.CelStream(0, 2, 2, Bytes{1, 2, 3, 4, 5, 6, 7, 8});
    writer.TilemapCel(0);
    // This cel follows the unusable ones, so it is found only if the reader is still at a chunk
    // boundary after each of them.
    writer.Cel(0, 1, 1, 1, 1, Rgba(1, 9, 9, 9, 9), true);
    Tvr::Test::LogCapture log;
    AsepriteFile file;
    ASSERT_TRUE(Read(writer.Finish(), file));
    ASSERT_EQ(file.frames[0].cels.size(), 1u);
    EXPECT_EQ(file.frames[0].cels[0].pixels, Rgba(1, 9, 9, 9, 9));
    EXPECT_TRUE(log.Contains("Aseprite cel decompression failed (decompression result -5)."));
    EXPECT_TRUE(log.Contains("Aseprite cel decompression failed (decompression result -3)."));
    EXPECT_TRUE(file.hasTilemap);
}

TEST(AsepriteFileTest, DamagedFilesFailWithTheirReasonAndNeverReadPastTheBuffer)
{
    AsepriteWriter writer(4, 4);
    writer.BeginFrame();
    writer.Layer("a");
    writer.Cel(0, 0, 0, 4, 4, Rgba(16, 1, 2, 3, 4), true);
    writer.Tags({{"t", 0, 0, 0, 0}});
    writer.BeginFrame();
    // The file has layer 0 alone and frames 0 and 1, so this cel and the link to frame 9 after it
    // are skipped and counted without failing the read.
    writer.Cel(7, 0, 0, 1, 1, Rgba(1, 1, 1, 1, 1), false);
    writer.LinkedCel(0, 9);
    const Bytes whole = writer.Finish();
    {
        Tvr::Test::LogCapture log;
        AsepriteFile file;
        ASSERT_TRUE(Read(whole, file));
        EXPECT_TRUE(log.Contains("Aseprite file has 1 cels on layers it does not have; they were skipped."));
        EXPECT_TRUE(log.Contains("Aseprite file has 1 cels linked to frames it does not have; they were skipped."));
    }
    // Every cut of the file: the buffer is exactly the cut, so a read past it is a read past the array.
    for (size_t length = 0; length < whole.size(); ++length)
    {
        SCOPED_TRACE(length);
        Tvr::Test::LogCapture log;
        // For length 0 one byte is allocated but 0 is passed, so the reader gets a real pointer
        // with nothing behind it that it may read.
        std::unique_ptr<uint8_t[]> cut(new uint8_t[length > 0 ? length : 1]);
        std::memcpy(cut.get(), whole.data(), length);
        AsepriteFile file;
        EXPECT_FALSE(ReadAsepriteFile(cut.get(), length, file));
        // A cut of 128 bytes or fewer holds no more than the file header and may fail without a
        // message; a longer one must say why.
        if (length > 128)
        {
            EXPECT_FALSE(log.Messages().empty());
        }
    }

    // The 128-byte file header and the 16-byte frame header come first, so offset 144 is the first
    // chunk's 32-bit length.
    const size_t firstChunk = 128 + 16;
    const struct
    {
        const char* name;
        size_t offset;
        uint32_t value;
        const char* message;
    } cases[] = {
        {"chunk beyond the file", firstChunk, 0x00FFFFFF, "Aseprite file is truncated or malformed."},
        {"chunk shorter than its header", firstChunk, 5, "Aseprite chunk 0 in frame 0 has an impossible length."},
        {"frame magic", 128 + 4, 0xBEEF, "Aseprite frame 0 has a bad header."},
        {"frame too short", 128, 15, "Aseprite frame 0 has a bad header."},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        Bytes bytes = whole;
        // The frame magic is a 16-bit field. Writing four bytes here would also overwrite the
        // field after it.
        if (row.offset == 128 + 4)
        {
            PutWord(bytes, row.offset, static_cast<uint16_t>(row.value));
        }
        else
        {
            for (int i = 0; i < 4; ++i)
            {
                bytes[row.offset + i] = static_cast<uint8_t>(row.value >> (8 * i));
            }
        }
        Tvr::Test::LogCapture log;
        AsepriteFile file;
        EXPECT_FALSE(Read(bytes, file));
        EXPECT_TRUE(log.Contains(row.message));
    }
}

TEST(AsepriteFileTest, CelsTheirBytesCannotHoldAreDroppedBeforeTheirPixelsAreAllocated)
{
    AsepriteWriter writer(8, 8);
    writer.BeginFrame();
    writer.Layer("a");
    // 65535 x 65535 RGBA claimed by a raw cel of a few bytes and by a compressed one.
    writer.Cel(0, 0, 0, 0xFFFF, 0xFFFF, Rgba(4, 1, 1, 1, 1), false);
    // Both claims come to 65535 * 65535 * 4 bytes, about 17 GB. Deflate cannot expand much beyond
    // a thousand to one, so eight bytes are ruled out by their number alone.
    writer.CelStream(0, 0xFFFF, 0xFFFF, Bytes{0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    const Bytes bytes = writer.Finish();
    Tvr::Test::LogCapture log;
    AsepriteFile file;
    Tvr::Test::HeapPeak peak;
    ASSERT_TRUE(Read(bytes, file));
    EXPECT_TRUE(file.frames[0].cels.empty());
    EXPECT_TRUE(log.Contains("Aseprite cel decompression failed (decompression result -3)."));
    if (Tvr::Test::HeapPeak::Available())
    {
        EXPECT_LT(peak.Bytes(), size_t{1} << 20);
    }
}

// A frame draws its first cel of a layer: further cels of that layer in the frame, and cels of layers the
// file lacks, are never drawn and never decoded.
TEST(AsepriteFileTest, CelsNoFrameDrawsAreNotDecoded)
{
    const int side = 1024;
    const Bytes other = AsepriteWriter::Deflate(Rgba(side * side, 1, 2, 3, 255));
    AsepriteWriter writer(side, side);
    writer.BeginFrame();
    writer.Layer("a");
    writer.CelStream(0, side, side, AsepriteWriter::Deflate(Rgba(side * side, 9, 8, 7, 255)));
    // Three more cels on layer 0 and one on layer 5, which the file lacks. With the first cel that
    // makes five claims of 4 MB each.
    for (const uint16_t layer : {0, 0, 0, 5})
    {
        writer.CelStream(layer, side, side, other);
    }
    writer.BeginFrame();
    writer.LinkedCel(0, 0);
    const Bytes bytes = writer.Finish();
    AsepriteFile file;
    size_t held = 0;
    {
        Tvr::Test::HeapPeak peak;
        ASSERT_TRUE(Read(bytes, file));
        held = peak.Bytes();
    }
    // Cels that are not drawn keep their entries in the list; only their pixels are left empty.
    ASSERT_EQ(file.frames[0].cels.size(), 5u);
    EXPECT_EQ(file.frames[0].cels[0].pixels.size(), size_t(side) * side * 4);
    EXPECT_EQ(file.frames[0].cels[0].pixels[0], 9);
    for (size_t c = 1; c < 5; ++c)
    {
        EXPECT_TRUE(file.frames[0].cels[c].pixels.empty()) << c;
    }
    EXPECT_EQ(file.frames[1].cels.at(0).sourceFrame, 0);
    if (Tvr::Test::HeapPeak::Available())
    {
        // Allows for the file's own bytes, one decoded cel of 4 MB and 1 MB of overhead. A second
        // decoded cel would bring the total to 8 MB and break the limit.
        EXPECT_LT(held, bytes.size() + size_t(side) * side * 4 + (size_t{1} << 20));
    }
}

// What a file's cels may decode to in all is bounded by what it draws, and checked before any cel is
// decoded: a small file claiming gigabytes is refused at the cost of its own bytes, with the figures.
TEST(AsepriteFileTest, WhatTheCelsMayDecodeToIsBoundedByWhatTheFileDraws)
{
    // One stream for every cel of a size: 2048 x 2048 (16 MB) of a colour, and 1024 x 1024 (4 MB).
    const Bytes big = AsepriteWriter::Deflate(Rgba(2048 * 2048, 9, 8, 7, 255));
    const Bytes canvas = AsepriteWriter::Deflate(Rgba(1024 * 1024, 9, 8, 7, 255));
    const struct
    {
        int canvas;
        int frames;
        // Side of the one square cel in each frame, which may be larger than the canvas.
        int cel;
        bool read;
        const char* message;
    } cases[] = {
        // The floor of 64 MB holds four of them, not five.
        {16, 4, 2048, true, nullptr},
        {16, 5, 2048, false,
         "Aseprite file's cels decode to 80 MB, more than the 64 MB allowed for what it draws (5 frames of 16x16, 1 "
         "image layers); it was not read."},
        // 1 GB, a little over a megabyte of file: refused before a byte is inflated.
        {16, 64, 2048, false, "cels decode to 1024 MB, more than the 64 MB allowed"},
        // Past the ceiling the rest of the file is not read.
        {16, 65, 2048, false, "cels decode to 1040 MB, more than the 64 MB allowed"},
        // A large canvas drawn whole in every frame is within four times what it draws.
        {1024, 17, 1024, true, nullptr},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(std::to_string(row.frames) + " frames of " + std::to_string(row.cel));
        AsepriteWriter writer(row.canvas, row.canvas);
        for (int f = 0; f < row.frames; ++f)
        {
            writer.BeginFrame();
            // Layers are declared once, in the first frame, and hold for the whole file.
            if (f == 0)
            {
                writer.Layer("a");
            }
            writer.CelStream(0, static_cast<uint16_t>(row.cel), static_cast<uint16_t>(row.cel),
                             row.cel == 2048 ? big : canvas);
        }
        const Bytes bytes = writer.Finish();
        Tvr::Test::LogCapture log;
        AsepriteFile file;
        size_t held = 0;
        bool read = false;
        {
            Tvr::Test::HeapPeak peak;
            read = Read(bytes, file);
            held = peak.Bytes();
        }
        ASSERT_EQ(read, row.read);
        const size_t canvasBytes = size_t(row.canvas) * row.canvas * 4;
        if (!row.read)
        {
            EXPECT_TRUE(log.Contains(row.message)) << file.problem;
            // The reason reaches the caller in the file object as well as in the log.
            EXPECT_NE(file.problem.find(row.message), std::string::npos);
            EXPECT_FALSE(log.Contains("decompression"));
        }
        else
        {
            ASSERT_EQ(file.frames.size(), size_t(row.frames));
            const AsepriteCel& cel = file.frames.back().cels.at(0);
            // Pixels are cropped to the canvas: a 2048 x 2048 cel on a 16 x 16 canvas keeps 16 *
            // 16 * 4 = 1024 bytes of its 16 MB.
            EXPECT_EQ(cel.pixels.size(), canvasBytes);
            EXPECT_EQ(cel.pixels.back(), 255);
        }
        // What is held is what the file draws, however much its cels claim.
        if (Tvr::Test::HeapPeak::Available())
        {
            // The four-frame 16 x 16 file may hold 4096 bytes plus 1 MB, so not even one of its
            // cels may be inflated whole. The 1024 row may hold 17 * 4 + 1 = 69 MB, and a refused
            // file just the 1 MB.
            EXPECT_LT(held, (row.read ? canvasBytes * row.frames : 0) + (size_t{1} << 20));
        }
    }
}
} // namespace
} // namespace Tvr
