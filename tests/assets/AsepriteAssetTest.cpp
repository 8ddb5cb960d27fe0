/*
 * Builds small Aseprite files in memory with AsepriteWriter, decodes them through AsepriteAsset
 * and compares atlas pixels, frame durations, animation data, log messages and, where it can be
 * measured, heap use with values worked out by hand. The fixture creates one object pool, an
 * AppRoot and an in-memory storage for each test. Most tests take the same path: write frames,
 * layers, tags and cels, call Finish for the bytes, pass them to Decode, then read single pixels
 * with At. At takes atlas coordinates, so a test about a later frame first works out that frame's
 * cell. Two tests differ: one reads a sample file from disk, and the editor-only one loads through
 * the storage and the job system.
 */
#include "engine/assets/AsepriteAsset.h"

#include "engine/app/AppRoot.h"
#include "engine/assets/AsepriteAssetImportSettings.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/EventManager.h"
#include "engine/core/JobManager.h"
#include "engine/core/ObjectTracker.h"
#include "engine/game/Project.h"
#include "engine/setup/RegisterTypes.h"
#include "tests/support/AsepriteWriter.h"
#include "tests/support/HeapPeak.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MemoryStorage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace Tvr
{
namespace
{
using Test::AsepriteWriter;
using Bytes = std::vector<uint8_t>;

// Gives w * h identical pixels in R, G, B, A byte order, the layout used for the 32-bit cels here.
// The size must match the cel's width and height: Solid(2, 2, ...) gives 16 bytes.
Bytes Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    Bytes pixels;
    for (int i = 0; i < w * h; ++i)
    {
        pixels.insert(pixels.end(), {r, g, b, a});
    }
    return pixels;
}

// The channels are ints rather than bytes so that a failed comparison prints numbers instead of
// characters, and so that test arithmetic does not wrap before it is compared.
struct Rgba
{
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};
// GoogleTest finds this operator through the type's namespace and uses it when an EXPECT_EQ on
// pixels fails. The large-cel test also streams pixels with it directly.
std::ostream& operator<<(std::ostream& out, const Rgba& p)
{
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

class AsepriteAssetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Type registration comes ahead of the first CreateObject, and the pool ahead of the
        // objects placed in it.
        RegisterTypes();
        mPool = ObjectTracker::GetInstance()->CreatePool();
        mRoot = Handle<AppRoot>(ObjectTracker::CreateObject<AppRoot>(mPool));
        mRoot->SharedSetup();
        mStorage = Handle<Tvr::Test::MemoryStorage>(ObjectTracker::CreateObject<Tvr::Test::MemoryStorage>(mPool));
        // The asset database reads from this memory storage, so a test that loads by path must
        // first Put the file there.
        mRoot->GetAssetDatabase()->SetStorage(Handle<StorageInterface>(mStorage.Get()));
    }
    void TearDown() override
    {
        // Both handles are released before the root instance of the pool is deleted, so the
        // fixture holds no reference into the pool during that step.
        mStorage.Clear();
        mRoot.Clear();
        AppRoot::DeleteInstance(mPool);
    }

    // Expects DecodeRawData to return true even for the tests that feed broken files: a refused
    // file still yields a usable placeholder image. Failure therefore has to be checked through
    // IsLoadFailed, not through the return value. With groups set, the asset gives each top-level
    // group its own row of cells; the flag is set before decoding because it changes the atlas.
    Handle<AsepriteAsset> Decode(const Bytes& bytes, bool groups = false)
    {
        Handle<AsepriteAsset> asset(ObjectTracker::CreateObject<AsepriteAsset>(mPool));
        asset->SetPath("test.aseprite");
        asset->SetImportEveryTopLevelGroup(groups);
        EXPECT_TRUE(asset->DecodeRawData(bytes.data(), static_cast<int>(bytes.size())));
        return asset;
    }
    // Reads one pixel of the whole atlas, four bytes each, row by row. There is no bounds check,
    // so the caller must stay inside GetWidth and GetHeight. For frame f the caller adds (f %
    // columns) * frame width to x and (f / columns) * frame height to y.
    static Rgba At(const Handle<AsepriteAsset>& asset, int x, int y)
    {
        const uint8_t* p = asset->GetPixels() + (static_cast<size_t>(y) * asset->GetWidth() + x) * 4;
        return Rgba{p[0], p[1], p[2], p[3]};
    }

    int mPool = 0;
    Handle<AppRoot> mRoot;
    Handle<Tvr::Test::MemoryStorage> mStorage;
};

TEST_F(AsepriteAssetTest, AtlasLayoutIsTheSheetClosestToSquare)
{
    // For 12 frames of 16x32, five columns need three rows and give 80x96, 16 apart, while four
    // (64x96) or six (96x64) are 32 apart. Two 10x10 frames tie at 10x20 and 20x10, and the fewer
    // columns win. No frames or a zero width still gives one column, so callers can divide by the
    // result.
    const struct
    {
        int frames, w, h, columns;
    } cases[] = {{1, 10, 10, 1}, {2, 10, 10, 1}, {8, 32, 32, 3}, {12, 16, 32, 5}, {0, 8, 8, 1}, {4, 0, 8, 1}};
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.frames);
        EXPECT_EQ(AsepriteAsset::AtlasColumns(row.frames, row.w, row.h), row.columns);
    }
    AsepriteWriter writer(32, 32);
    for (int f = 0; f < 8; ++f)
    {
        // Durations run from 10 to 80 ms. The asset reports seconds, so frame 7 is expected as
        // 0.08.
        writer.BeginFrame(static_cast<uint16_t>(10 * (f + 1)));
        if (f == 0)
        {
            writer.Layer("a");
        }
        writer.Cel(0, 0, 0, 32, 32, Solid(32, 32, static_cast<uint8_t>(f * 30), 0, 0, 255));
    }
    Handle<AsepriteAsset> asset = Decode(writer.Finish());
    EXPECT_EQ(asset->GetWidth(), 96);
    EXPECT_EQ(asset->GetHeight(), 96);
    EXPECT_EQ(asset->GetColumns(), 3);
    // Frame 1 sits in column 1 of row 0 with red 1 * 30. Frame 7 sits in column 1 of row 2 with
    // red 7 * 30 = 210. The ninth cell of the 3x3 sheet has no frame and must stay fully
    // transparent.
    EXPECT_EQ(At(asset, 32 + 5, 5), (Rgba{30, 0, 0, 255}));
    EXPECT_EQ(At(asset, 32 + 5, 64 + 5), (Rgba{210, 0, 0, 255}));
    EXPECT_EQ(At(asset, 64 + 5, 64 + 5), (Rgba{0, 0, 0, 0}));
    ASSERT_EQ(asset->GetFrameDurations().size(), 8u);
    EXPECT_FLOAT_EQ(asset->GetFrameDurations()[7], 0.08f);
}

TEST_F(AsepriteAssetTest, FramesCompositeTheirVisibleLayersInOrder)
{
    // The third argument is the colour depth and the fourth the header flags. Bit 2 of the flags
    // makes group opacity and blend mode count, which the half-opaque group below depends on.
    AsepriteWriter writer(8, 4, 32, 1 | 2);
    writer.BeginFrame();
    // Layer flags combine 1 for visible, 8 for background and 64 for reference. The numbers that
    // follow are type (1 is a group), nesting level, blend mode (1 is Multiply) and opacity.
    writer.Layer("back", 1 | 8);
    writer.Layer("multiply", 1, 0, 0, 1, 255);
    writer.Layer("hidden", 0);
    writer.Layer("reference", 1 | 64);
    writer.Layer("group", 1, 1, 0, 0, 128);
    writer.Layer("in group", 1, 0, 1);
    writer.Cel(0, 0, 0, 8, 4, Solid(8, 4, 200, 100, 50, 255));
    // Cut by the left edge: its first five columns are lost.
    writer.Cel(1, -5, 0, 6, 1, Solid(6, 1, 128, 128, 128, 255));
    // Neither the hidden nor the reference layer may leave a trace. Both cover the whole canvas
    // with (9, 9, 9), so drawing either one would spoil the pixels checked below.
    writer.Cel(2, 0, 0, 8, 4, Solid(8, 4, 9, 9, 9, 255));
    writer.Cel(3, 0, 0, 8, 4, Solid(8, 4, 9, 9, 9, 255));
    writer.Cel(5, 4, 2, 2, 2, Solid(2, 2, 0, 0, 255, 255));
    // Beyond the right edge: nothing.
    writer.Cel(1, 8, 3, 2, 1, Solid(2, 1, 0, 0, 0, 255));
    writer.BeginFrame();
    writer.LinkedCel(0, 0);
    // Layer 0 with z-index 2 moves above layer 1: the backdrop colour wins there.
    writer.Cel(1, 0, 0, 8, 4, Solid(8, 4, 0, 255, 0, 255));
    writer.LinkedCel(0, 0);
    Bytes bytes = writer.Finish();
    Handle<AsepriteAsset> asset = Decode(bytes);
    // Two 8x4 frames stack into an 8x8 sheet, so frame 1 starts at row 4. The checks below rely on
    // this, hence the ASSERT.
    ASSERT_EQ(asset->GetColumns(), 1);
    // Only column 0 meets the clipped cel, which spans columns -5 to 0. Multiply by 128 turns
    // (200, 100, 50) into (100, 50, 25), and column 1 keeps the plain backdrop.
    EXPECT_EQ(At(asset, 0, 0), (Rgba{100, 50, 25, 255}));
    EXPECT_EQ(At(asset, 1, 0), (Rgba{200, 100, 50, 255}));
    EXPECT_EQ(At(asset, 7, 3), (Rgba{200, 100, 50, 255}));
    // The group at half opacity over the backdrop: 128 * (0 - 200) / 255 + 200 = 100.
    EXPECT_EQ(At(asset, 4, 2), (Rgba{100, 50, 152, 255}));
    // Frame 1: the linked backdrop under green multiplied.
    EXPECT_EQ(At(asset, 2, 4 + 1), (Rgba{0, 100, 0, 255}));
}

TEST_F(AsepriteAssetTest, CelZIndexReordersLayersAndEqualKeysKeepLayerOrder)
{
    // A cel's sort key is its layer index plus its z-index. Red's key is 0, 1 or 2 against blue's
    // 1. At z = 1 the keys are equal and blue, the higher layer, stays on top; only z = 2 lifts
    // red above it.
    for (const int z : {0, 1, 2})
    {
        SCOPED_TRACE(z);
        AsepriteWriter writer(2, 2);
        writer.BeginFrame();
        writer.Layer("red");
        writer.Layer("blue");
        writer.Cel(0, 0, 0, 2, 2, Solid(2, 2, 255, 0, 0, 255), true, 255, static_cast<int16_t>(z));
        writer.Cel(1, 0, 0, 2, 2, Solid(2, 2, 0, 0, 255, 255));
        Handle<AsepriteAsset> asset = Decode(writer.Finish());
        EXPECT_EQ(At(asset, 0, 0), z == 2 ? (Rgba{255, 0, 0, 255}) : (Rgba{0, 0, 255, 255}));
    }
}

TEST_F(AsepriteAssetTest, IndexedAndGreyPixelsComeThroughThePaletteAndTheTransparentIndex)
{
    for (const bool background : {false, true})
    {
        SCOPED_TRACE(background);
        // The last argument makes index 1 the transparent one. The palette below holds indices 0
        // and 1, so pixel 7 lies outside it.
        AsepriteWriter writer(3, 1, 8, 1, 1);
        writer.BeginFrame();
        // Palette entries are packed with red in the lowest byte and alpha in the highest:
        // 0xFF0000FF is opaque red and 0xFF00FF00 opaque green.
        writer.Palette(2, 0, {0xFF0000FFu, 0xFF00FF00u});
        writer.Layer("indexed", static_cast<uint16_t>(background ? 1 | 8 : 1));
        writer.Cel(0, 0, 0, 3, 1, Bytes{0, 1, 7});
        Tvr::Test::LogCapture log;
        Handle<AsepriteAsset> asset = Decode(writer.Finish());
        EXPECT_EQ(At(asset, 0, 0), (Rgba{255, 0, 0, 255}));
        // The transparent index is see-through on ordinary layers, but a background layer draws it
        // with its palette colour. An index past the palette draws nothing on either kind and is
        // reported in the log.
        EXPECT_EQ(At(asset, 1, 0), background ? (Rgba{0, 255, 0, 255}) : (Rgba{0, 0, 0, 0}));
        EXPECT_EQ(At(asset, 2, 0), (Rgba{0, 0, 0, 0}));
        EXPECT_TRUE(log.Contains("uses palette index 7 in frame 0 but its palette has 2 colours there"));
    }
    AsepriteWriter grey(1, 1, 16);
    grey.BeginFrame();
    grey.Layer("grey");
    // A 16-bit pixel is a grey value followed by alpha, and the grey is copied into all three
    // colour channels.
    grey.Cel(0, 0, 0, 1, 1, Bytes{90, 255});
    EXPECT_EQ(At(Decode(grey.Finish()), 0, 0), (Rgba{90, 90, 90, 255}));
}

TEST_F(AsepriteAssetTest, UnreadableFilesGiveThePlaceholderAndNoFrames)
{
    AsepriteWriter writer(4, 4);
    writer.BeginFrame();
    Bytes cut = writer.Finish();
    // The start of this file is intact but its last three bytes are gone, so the parser has to
    // notice that the data ends early rather than reject the header.
    cut.resize(cut.size() - 3);
    for (const Bytes& bytes : {Bytes{1, 2, 3}, cut})
    {
        Tvr::Test::LogCapture log;
        Handle<AsepriteAsset> asset = Decode(bytes);
        EXPECT_TRUE(log.Contains("Failed to parse Aseprite file test.aseprite."));
        EXPECT_TRUE(asset->IsLoadFailed());
        EXPECT_EQ(asset->GetWidth(), ImageAsset::kPlaceholderSize);
        // A failed read leaves no frame data behind. The width is that of the placeholder image
        // while the frame width is 0, so the two must not be mixed up on a failed asset.
        EXPECT_TRUE(asset->GetFrameDurations().empty());
        EXPECT_EQ(asset->GetFrameWidth(), 0);
    }
    // Tall frames that would need an atlas beyond any image are refused before it is allocated; a wide one
    // that only some graphics cards refuse is warned about and decoded.
    for (const int height : {4096, 32})
    {
        // The frames carry no cels, so the outcome rests on canvas size and frame count alone. Two
        // 4097x32 frames make one column of 4097x64, which is closer to square than 8194x32.
        AsepriteWriter big(height == 32 ? 4097 : 4096, static_cast<uint16_t>(height));
        for (int f = 0; f < (height == 32 ? 2 : 5); ++f)
        {
            big.BeginFrame();
        }
        Tvr::Test::LogCapture log;
        Handle<AsepriteAsset> asset = Decode(big.Finish());
        if (height == 32)
        {
            EXPECT_TRUE(log.Contains("produces a 4097x64 atlas, which may exceed the maximum texture size."));
            EXPECT_EQ(asset->GetWidth(), 4097);
            EXPECT_FALSE(asset->IsLoadFailed());
        }
        else
        {
            EXPECT_TRUE(log.Contains("more than one image may hold"));
            EXPECT_TRUE(asset->IsLoadFailed());
        }
    }
}

// Found by fuzzing: a cel that starts left of the canvas computed a row address before the destination.
TEST_F(AsepriteAssetTest, CelLeftOfTheCanvasDrawsOnlyItsVisibleColumns)
{
    std::ifstream in(TVR_TEST_DATA_DIR "/aseprite-cel-left-of-canvas.aseprite", std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    Tvr::Test::LogCapture log;
    Handle<AsepriteAsset> asset = Decode(bytes);
    EXPECT_FALSE(asset->IsLoadFailed());
    // Two frames share one 9-pixel column, so each is 9x7 and the first one fills rows 0 to 6.
    EXPECT_EQ(asset->GetWidth(), 9);
    EXPECT_EQ(asset->GetHeight(), 14);
    EXPECT_EQ(asset->GetFrameDurations().size(), 2u);
    // Columns 3 to 8 of the first frame lie right of the cel's last column (-6 + 9).
    EXPECT_NE(At(asset, 0, 0).a, 0);
    EXPECT_EQ(At(asset, 3, 0), (Rgba{0, 0, 0, 0}));
}

TEST_F(AsepriteAssetTest, AnimationHasACellPerRectangleAndASequencePerTag)
{
    AsepriteWriter writer(16, 16);
    for (int f = 0; f < 9; ++f)
    {
        writer.BeginFrame(static_cast<uint16_t>(100 + f));
        if (f == 0)
        {
            writer.Layer("a");
            // Each tag gives name, first frame, last frame, direction (0 forward, 1 reverse, 2
            // ping-pong, 3 reverse ping-pong) and repeat count, where 0 means without end.
            writer.Tags({{"Walk", 0, 3, 0, 0}, {"Die", 4, 5, 1, 1}, {"Pong", 0, 1, 2, 1}, {"Late", 9, 12, 0, 0}});
            writer.Slice("pivot", 0, 0, true, 10, 20);
        }
    }
    Handle<AsepriteAsset> asset = Decode(writer.Finish());
    // The origin is measured from the centre of the 16x16 frame, with the axes signed differently:
    // x is 8 - 10 = -2 and y is 20 - 8 = 12. Each rectangle's pivot takes the same x value.
    EXPECT_FLOAT_EQ(asset->GetOriginX(), -2.0f);
    EXPECT_FLOAT_EQ(asset->GetOriginY(), 12.0f);
    std::vector<AsepriteAsset::AnimationRect> rects;
    std::vector<AsepriteAsset::AnimationSequence> sequences;
    ASSERT_TRUE(asset->BuildAnimation(rects, sequences));
    ASSERT_EQ(asset->GetColumns(), 3);
    ASSERT_EQ(rects.size(), 9u);
    // Rectangle 4 is frame 4 in a three-column sheet: column 1, row 1, so its corners are (16, 16)
    // and (32, 32) in atlas pixels.
    EXPECT_FLOAT_EQ(rects[4].left, 16.0f);
    EXPECT_FLOAT_EQ(rects[4].top, 16.0f);
    EXPECT_FLOAT_EQ(rects[4].right, 32.0f);
    EXPECT_FLOAT_EQ(rects[4].bottom, 32.0f);
    EXPECT_FLOAT_EQ(rects[4].pivotX, -2.0f);
    ASSERT_EQ(sequences.size(), 4u);
    EXPECT_EQ(sequences[0].name, "Walk");
    EXPECT_EQ(sequences[0].rects, (std::vector<int32_t>{0, 1, 2, 3}));
    // Mode 1 loops, mode 0 plays the listed rectangles once and mode 2 bounces without end. A
    // reversed tag has its rectangles listed backwards instead of using a mode of its own.
    EXPECT_EQ(sequences[0].mode, 1);
    // Holds run parallel to the sequence's rectangles: entry 3 is frame 3 with 103 ms.
    EXPECT_FLOAT_EQ(sequences[0].holds[3], 0.103f);
    EXPECT_EQ(sequences[1].rects, (std::vector<int32_t>{5, 4}));
    EXPECT_EQ(sequences[1].mode, 0);
    // Ping-pong counted once plays forward once.
    EXPECT_EQ(sequences[2].rects, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(sequences[2].mode, 0);
    // A range past the last frame collapses onto it.
    EXPECT_EQ(sequences[3].rects, (std::vector<int32_t>{8}));

    Handle<AsepriteAsset> empty(ObjectTracker::CreateObject<AsepriteAsset>(mPool));
    // An asset that has decoded nothing has no frames to build from and reports that by returning
    // false.
    EXPECT_FALSE(empty->BuildAnimation(rects, sequences));
}

TEST_F(AsepriteAssetTest, ImportingEveryTopLevelGroupGivesEachItsRow)
{
    AsepriteWriter writer(4, 4);
    for (int f = 0; f < 3; ++f)
    {
        writer.BeginFrame();
        if (f == 0)
        {
            writer.Layer("Red", 1, 1);
            writer.Layer("red body", 1, 0, 1);
            // This group is hidden in the file. Its row must still show it, because each row
            // switches on its own group and leaves the other groups out.
            writer.Layer("Blue", 0, 1);
            writer.Layer("blue body", 1, 0, 1);
            writer.Layer("Outline");
            writer.Tags({{"Idle", 0, 2, 0, 0}});
        }
        // Cel indices count groups as layers too: 0 is Red, 1 its body, 2 Blue, 3 its body and 4
        // the ungrouped Outline.
        writer.Cel(1, 0, 0, 1, 1, Solid(1, 1, 255, 0, 0, 255));
        writer.Cel(3, 0, 0, 1, 1, Solid(1, 1, 0, 0, 255, 255));
        writer.Cel(4, 3, 3, 1, 1, Solid(1, 1, 9, 9, 9, 255));
    }
    const Bytes bytes = writer.Finish();
    Handle<AsepriteAsset> plain = Decode(bytes, false);
    EXPECT_TRUE(plain->GetGroupNames().empty());
    // Three 4x4 frames come closest to square as two columns by two rows, so the 8x8 sheet has 64
    // pixels: 48 for the frames and 16 for one spare cell.
    EXPECT_EQ(plain->GetWidth() * plain->GetHeight(), 3 * 16 + (plain->GetColumns() == 3 ? 0 : 16));

    Handle<AsepriteAsset> rows = Decode(bytes, true);
    EXPECT_EQ(rows->GetGroupNames(), (std::vector<std::string>{"Red", "Blue"}));
    ASSERT_EQ(rows->GetColumns(), 2);
    std::vector<AsepriteAsset::AnimationRect> rects;
    std::vector<AsepriteAsset::AnimationSequence> sequences;
    ASSERT_TRUE(rows->BuildAnimation(rects, sequences));
    EXPECT_EQ(rects.size(), 6u);
    ASSERT_EQ(sequences.size(), 2u);
    EXPECT_EQ(sequences[0].name, "Idle (Red)");
    EXPECT_EQ(sequences[1].name, "Idle (Blue)");
    // Cells are numbered by row * frame count + frame, so Blue (row 1) with three frames owns
    // cells 3 to 5. These rows are logical: the atlas wraps the six cells into two columns, which
    // puts cell 3 at (4, 4). The tag is repeated for each group with the group's name added.
    EXPECT_EQ(sequences[1].rects, (std::vector<int32_t>{3, 4, 5}));
    // Cell 3 (row Blue, frame 0) shows the blue group, made visible for its row, and the plain layer; cell
    // 0 the red group alone.
    const int cell3x = (3 % 2) * 4;
    const int cell3y = (3 / 2) * 4;
    EXPECT_EQ(At(rows, cell3x, cell3y), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(At(rows, cell3x + 3, cell3y + 3), (Rgba{9, 9, 9, 255}));
    EXPECT_EQ(At(rows, 0, 0), (Rgba{255, 0, 0, 255}));
}

TEST_F(AsepriteAssetTest, CountedTagsPlayTheirPassesAndFramesWithoutDurationTakeTheHeaderSpeed)
{
    AsepriteWriter writer(2, 2);
    for (int f = 0; f < 3; ++f)
    {
        // The writer's header speed is 100 ms; frame 1 gives no duration of its own.
        writer.BeginFrame(static_cast<uint16_t>(f == 1 ? 0 : 40));
        if (f == 0)
        {
            writer.Layer("a");
            writer.Tags({{"Twice", 0, 2, 0, 2},
                         {"Bounce3", 0, 2, 2, 3},
                         {"BackBounce2", 0, 2, 3, 2},
                         {"Bounce", 0, 2, 2, 0},
                         {"Long", 0, 2, 0, 5000},
                         {"Hold2", 1, 1, 2, 2},
                         {"Hold3", 1, 1, 3, 3}});
        }
    }
    Handle<AsepriteAsset> asset = Decode(writer.Finish());
    EXPECT_EQ(asset->GetFrameDurations(), (std::vector<float>{0.04f, 0.1f, 0.04f}));
    std::vector<AsepriteAsset::AnimationRect> rects;
    std::vector<AsepriteAsset::AnimationSequence> sequences;
    ASSERT_TRUE(asset->BuildAnimation(rects, sequences));
    const struct
    {
        std::vector<int32_t> rects;
        int32_t mode;
    } expected[] = {
        {{0, 1, 2, 0, 1, 2}, 0},
        {{0, 1, 2, 1, 0, 1, 2}, 0},
        {{2, 1, 0, 1, 2}, 0},
        {{0, 1, 2}, 2},
        // Too many passes to spell out: it loops.
        {{0, 1, 2}, 1},
        // One frame has no turn: each pass holds it again.
        {{1, 1}, 0},
        {{1, 1, 1}, 0},
    };
    // Stops the test on a length mismatch, since the loop indexes both lists together.
    ASSERT_EQ(sequences.size(), std::size(expected));
    for (size_t i = 0; i < sequences.size(); ++i)
    {
        SCOPED_TRACE(sequences[i].name);
        EXPECT_EQ(sequences[i].rects, expected[i].rects);
        EXPECT_EQ(sequences[i].mode, expected[i].mode);
        EXPECT_EQ(sequences[i].holds.size(), expected[i].rects.size());
    }
    // Entry 4 of the doubled sequence is frame 1 again, so its hold is the 0.1 s that frame took
    // from the header.
    EXPECT_FLOAT_EQ(sequences[0].holds[4], 0.1f);
}

TEST_F(AsepriteAssetTest, LinkedCelsKeepTheirOwnPositionOpacityAndZIndex)
{
    AsepriteWriter writer(4, 2);
    writer.BeginFrame();
    writer.Layer("red");
    writer.Layer("blue");
    writer.Cel(0, 0, 0, 2, 2, Solid(2, 2, 255, 0, 0, 255));
    writer.Cel(1, 1, 0, 2, 2, Solid(2, 2, 0, 0, 255, 255));
    writer.BeginFrame();
    // Frame 1 shows frame 0's red pixels moved two columns right, at half opacity, above the blue layer.
    writer.LinkedCel(0, 0, 2, 0, 128, 2);
    // Blue's key is 1, while the linked red cel has 0 + 2 = 2. Red covers columns 2 and 3 and blue
    // columns 1 and 2, so row 2 of the atlas shows, from left to right, nothing, blue, the mix and
    // half-opaque red.
    writer.LinkedCel(1, 0, 1, 0);
    Handle<AsepriteAsset> asset = Decode(writer.Finish());
    ASSERT_EQ(asset->GetColumns(), 1);
    const int row = 2;
    EXPECT_EQ(At(asset, 0, row), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(At(asset, 1, row), (Rgba{0, 0, 255, 255}));
    // Half red over blue: a = 128, red 128 * 255 / 255 = 128, blue 128 * (0 - 255) / 255 + 255 = 127.
    EXPECT_EQ(At(asset, 2, row), (Rgba{128, 0, 127, 255}));
    EXPECT_EQ(At(asset, 3, row + 1), (Rgba{255, 0, 0, 128}));
    // Frame 0 itself is untouched by the links.
    EXPECT_EQ(At(asset, 0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(asset, 1, 0), (Rgba{0, 0, 255, 255}));
}

TEST_F(AsepriteAssetTest, EachFrameDrawsWithThePaletteAsOfThatFrame)
{
    // The transparent index is 9, which no pixel uses, so any empty pixel below comes from the
    // palette's size and not from transparency.
    AsepriteWriter writer(2, 1, 8, 1, 9);
    writer.BeginFrame();
    writer.Palette(2, 0, {0xFF0000FFu, 0xFF00FF00u});
    writer.Layer("indexed");
    writer.Cel(0, 0, 0, 2, 1, Bytes{0, 1});
    writer.BeginFrame();
    // A smaller palette: index 1 lies past its end now and draws nothing.
    writer.Palette(1, 0, {0xFF00FFFFu});
    // The link reuses frame 0's indices, but they are looked up in the palette of the frame that
    // shows them. Resolving a cel to colours once and sharing the result would paint frame 0's red
    // and green here.
    writer.LinkedCel(0, 0);
    writer.BeginFrame();
    writer.LinkedCel(0, 0);
    Tvr::Test::LogCapture log;
    Handle<AsepriteAsset> asset = Decode(writer.Finish());
    ASSERT_EQ(asset->GetColumns(), 1);
    EXPECT_EQ(At(asset, 0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(asset, 1, 0), (Rgba{0, 255, 0, 255}));
    // Frames 1 and 2 (rows 1 and 2): the smaller palette, kept by the frame that has no palette chunk.
    for (const int y : {1, 2})
    {
        SCOPED_TRACE(y);
        EXPECT_EQ(At(asset, 0, y), (Rgba{255, 255, 0, 255}));
        EXPECT_EQ(At(asset, 1, y), (Rgba{0, 0, 0, 0}));
    }
    EXPECT_TRUE(log.Contains("uses palette index 1 in frame 1 but its palette has 1 colours there"));
}

TEST_F(AsepriteAssetTest, GroupsOfFilesThatFlagThemCompositeInIsolation)
{
    // Bit 2 of the header flags is what switches group compositing on; without it the group's
    // children blend straight onto what lies below.
    for (const uint32_t flags : {1u, 1u | 2u})
    {
        SCOPED_TRACE(flags);
        AsepriteWriter writer(2, 1, 32, flags);
        writer.BeginFrame();
        // A background's own Multiply mode and low opacity do not apply: it draws as opaque paper.
        writer.Layer("base", 1 | 8, 0, 0, 1, 40);
        writer.Layer("group", 1, 1);
        writer.Layer("grey", 1, 0, 1);
        writer.Layer("multiply", 1, 0, 1, 1);
        writer.Cel(0, 0, 0, 2, 1, Solid(2, 1, 200, 100, 50, 255));
        // The grey cel covers column 0 only. Column 1 therefore has nothing under the Multiply
        // child within the group, which is the one place where the two flag values give different
        // results.
        writer.Cel(2, 0, 0, 1, 1, Solid(1, 1, 100, 100, 100, 255));
        writer.Cel(3, 0, 0, 2, 1, Solid(2, 1, 128, 128, 128, 255));
        Handle<AsepriteAsset> asset = Decode(writer.Finish());
        // Over the grey child: mul8(100, 128) = 50 either way.
        EXPECT_EQ(At(asset, 0, 0), (Rgba{50, 50, 50, 255}));
        if (flags == 1u)
        {
            // No isolation: the child multiplies the background, mul8 of (200, 100, 50) with 128.
            EXPECT_EQ(At(asset, 1, 0), (Rgba{100, 50, 25, 255}));
        }
        else
        {
            // Isolated: over the group's empty canvas Multiply gives mul8(0, 128) = 0 at the source's alpha,
            // which the group then lays over the background.
            EXPECT_EQ(At(asset, 1, 0), (Rgba{0, 0, 0, 255}));
        }
    }
}

// Art moved off the canvas is ordinary: a cel larger than its canvas is drawn where it meets the canvas,
// and only that part of it is kept, so the decode holds little more than the canvas and the atlas.
TEST_F(AsepriteAssetTest, CelsLargerThanTheCanvasAreDrawnWhereTheyMeetIt)
{
    // Every cel pixel tells where in the cel it lies.
    const auto shade = [](int x, int y) { return Rgba{x & 255, y & 255, (x >> 8 & 15) | (y >> 8 & 15) << 4, 255}; };
    const struct
    {
        int canvasWidth;
        int canvasHeight;
        int celWidth;
        int celHeight;
        int x;
        int y;
        // Where a second frame, linked to the first one's cel, places it (-1: no second frame).
        int linkX;
        int linkY;
    } cases[] = {
        {1100, 1000, 2201, 2000, -550, -500, -1, -1},
        {320, 240, 2100, 2100, -900, -1000, -1, -1},
        {16, 16, 32, 32, -16, -16, -1, -1},
        // The second frame shows another corner of the same cel: both parts are kept.
        {8, 8, 40, 40, 0, 0, -32, -30},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(std::to_string(row.celWidth) + "x" + std::to_string(row.celHeight) + " over " +
                     std::to_string(row.canvasWidth) + "x" + std::to_string(row.canvasHeight));
        Bytes pixels(size_t(row.celWidth) * row.celHeight * 4);
        for (int y = 0; y < row.celHeight; ++y)
        {
            for (int x = 0; x < row.celWidth; ++x)
            {
                const Rgba c = shade(x, y);
                uint8_t* p = &pixels[(size_t(y) * row.celWidth + x) * 4];
                p[0] = uint8_t(c.r);
                p[1] = uint8_t(c.g);
                p[2] = uint8_t(c.b);
                p[3] = uint8_t(c.a);
            }
        }
        AsepriteWriter writer(row.canvasWidth, row.canvasHeight);
        writer.BeginFrame();
        writer.Layer("moved");
        writer.Cel(0, int16_t(row.x), int16_t(row.y), uint16_t(row.celWidth), uint16_t(row.celHeight), pixels);
        const bool linked = row.linkX != -1;
        if (linked)
        {
            writer.BeginFrame();
            writer.LinkedCel(0, 0, int16_t(row.linkX), int16_t(row.linkY));
        }
        const Bytes bytes = writer.Finish();
        // The source pixels are released before the measured block, leaving the compressed file as
        // the input to the decode.
        pixels = Bytes();
        Tvr::Test::LogCapture log;
        Handle<AsepriteAsset> asset;
        size_t held = 0;
        {
            Tvr::Test::HeapPeak peak;
            asset = Decode(bytes);
            held = peak.Bytes();
        }
        ASSERT_FALSE(asset->IsLoadFailed());
        EXPECT_TRUE(log.Messages().empty());
        const int frames = linked ? 2 : 1;
        // Holds only while the sheet has no spare cell, as with the one or two frames used here.
        ASSERT_EQ(asset->GetWidth() * asset->GetHeight(), row.canvasWidth * row.canvasHeight * frames);
        int wrong = 0;
        for (int f = 0; f < frames; ++f)
        {
            const int left = (f % asset->GetColumns()) * row.canvasWidth;
            const int top = (f / asset->GetColumns()) * row.canvasHeight;
            const int x = f == 0 ? row.x : row.linkX;
            const int y = f == 0 ? row.y : row.linkY;
            for (int j = 0; j < row.canvasHeight; ++j)
            {
                for (int i = 0; i < row.canvasWidth; ++i)
                {
                    const Rgba wanted = shade(i - x, j - y);
                    // Each wrong pixel is counted, but only the first three are printed, so a
                    // broken decode does not flood the output with a million messages.
                    if (!(At(asset, left + i, top + j) == wanted) && ++wrong < 4)
                    {
                        ADD_FAILURE() << "frame " << f << " pixel " << i << "," << j << ": "
                                      << At(asset, left + i, top + j) << ", not " << wanted;
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        if (Tvr::Test::HeapPeak::Available() && !linked)
        {
            // The kept part and the atlas, each a canvas, and the inflater's own few kilobytes.
            EXPECT_LT(held, size_t(row.canvasWidth) * row.canvasHeight * 4 * 2 + (size_t{1} << 20));
        }
    }
}

// The file's refusal reaches the asset, so that the editor can say why the image shows its placeholder.
TEST_F(AsepriteAssetTest, AFileOverItsDecodeBudgetIsRefusedWithTheReason)
{
    // One cel unpacks to 2048 * 2048 * 4 bytes, or 16 MB, and 64 of them make the 1024 MB in the
    // message. The stream is compressed once and reused, which keeps the test quick and the file
    // small.
    const Bytes stream = AsepriteWriter::Deflate(Bytes(size_t(2048) * 2048 * 4, 0));
    AsepriteWriter writer(16, 16);
    for (int f = 0; f < 64; ++f)
    {
        writer.BeginFrame();
        if (f == 0)
        {
            writer.Layer("a");
        }
        writer.CelStream(0, 2048, 2048, stream);
    }
    Tvr::Test::LogCapture log;
    Handle<AsepriteAsset> asset = Decode(writer.Finish());
    EXPECT_TRUE(asset->IsLoadFailed());
    EXPECT_TRUE(asset->GetFrameDurations().empty());
    EXPECT_EQ(asset->GetReadProblem(), "Aseprite file's cels decode to 1024 MB, more than the 64 MB allowed for what "
                                       "it draws (64 frames of 16x16, 1 image layers); it was not read.");
    EXPECT_TRUE(log.Contains("Failed to parse Aseprite file test.aseprite."));
    // Read again as a good file, the reason goes.
    AsepriteWriter good(2, 2);
    good.BeginFrame();
    const Bytes bytes = good.Finish();
    // The same asset object is decoded a second time, so this checks that state from the failed
    // read is cleared and not merely that a new asset starts without a reason.
    asset->DecodeRawData(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_TRUE(asset->GetReadProblem().empty());
}

// The frames and the canvas alone say the atlas no image can hold: the file is refused having decoded
// nothing, though its cels are within the decode budget (100 canvases of 4 MB each, zeros, a few
// kilobytes apiece in the file).
TEST_F(AsepriteAssetTest, AnAtlasNoImageCanHoldIsRefusedBeforeAnyCelIsDecoded)
{
    const Bytes zeros = AsepriteWriter::Deflate(Bytes(size_t(1024) * 1024 * 4, 0));
    AsepriteWriter writer(1024, 1024);
    for (int f = 0; f < 100; ++f)
    {
        writer.BeginFrame();
        if (f == 0)
        {
            writer.Layer("a");
        }
        writer.CelStream(0, 1024, 1024, zeros);
    }
    const Bytes bytes = writer.Finish();
    Tvr::Test::LogCapture log;
    Handle<AsepriteAsset> asset;
    size_t held = 0;
    {
        Tvr::Test::HeapPeak peak;
        asset = Decode(bytes);
        held = peak.Bytes();
    }
    EXPECT_TRUE(asset->IsLoadFailed());
    EXPECT_EQ(asset->GetReadProblem(),
              "Aseprite file test.aseprite has 100 cells of 1024x1024, more than one image may hold.");
    if (Tvr::Test::HeapPeak::Available())
    {
        // Unpacking all the cels would take 400 MB and a single one already 4 MB, so staying
        // within 4 MB of the file's own size shows that the refusal came first.
        EXPECT_LT(held, bytes.size() + (size_t{4} << 20));
    }
}

#ifdef TVR_EDITOR_BUILD
// The editor's table makes Aseprite files Aseprite assets, which the decoder job loads with the
// project's import settings applied.
TEST_F(AsepriteAssetTest, EditorLoadsAsepriteFilesAsAsepriteAssetsWithTheirImportSettings)
{
    AsepriteWriter writer(4, 4);
    writer.BeginFrame(250);
    writer.Layer("G", 1, 1);
    writer.Layer("x", 1, 0, 1);
    writer.Cel(1, 0, 0, 4, 4, Solid(4, 4, 1, 2, 3, 255));
    mStorage->Put("hero.aseprite", writer.Finish());
    Handle<AsepriteAssetImportSettings> settings(ObjectTracker::CreateObject<AsepriteAssetImportSettings>(mPool));
    settings->SetImportEveryTopLevelGroup(true);
    // The settings are attached to the path before the load starts, since the group option has to
    // be known when the file is decoded.
    mRoot->GetProject()->SetImportSettingsForFile("hero.aseprite", Handle<AssetImportSettings>(settings.Get()));

    Handle<ImageAsset> image = LoadImageAsset("hero.aseprite", false, mPool);
    auto* asset = dynamic_cast<AsepriteAsset*>(image.Get());
    ASSERT_NE(asset, nullptr);
    // Loading finishes on another job, so the test pumps the job manager and then the event queue
    // by hand. The 5000 rounds with a 1 ms sleep bound the wait to some seconds and upwards, and
    // the ASSERT after the loop turns a stuck load into a failure instead of a hang.
    for (int frame = 0; frame < 5000 && !asset->Loaded(); ++frame)
    {
        mRoot->GetJobManager()->Update();
        mRoot->GetEventManager()->FireQueuedEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(asset->Loaded());
    EXPECT_EQ(asset->GetGroupNames(), (std::vector<std::string>{"G"}));
    EXPECT_EQ(asset->GetFrameDurations(), (std::vector<float>{0.25f}));
    EXPECT_EQ(asset->GetWidth(), 4);
    // Byte 2 is the blue channel of the first pixel, 3 in the colour (1, 2, 3, 255), which shows
    // that the group's child layer was drawn.
    EXPECT_EQ(asset->GetPixels()[2], 3);
    EXPECT_TRUE(asset->GetImportEveryTopLevelGroup());

    // Discarding drops the frame data along with the loaded state, so durations must not be read
    // from the asset afterwards without a new load.
    asset->Discard();
    EXPECT_TRUE(asset->GetFrameDurations().empty());
    EXPECT_FALSE(asset->Loaded());
}
#endif
} // namespace
} // namespace Tvr
