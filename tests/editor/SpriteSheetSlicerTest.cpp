// The sprite sheet slicer and the canvas arithmetic without a window: the automatic cut (regions, merging,
// small fragments and their clusters), the grid cut, shrinking, the rectangle operations, the reading order
// and the canvas's zoom about the mouse.
#include "editor/panes/SpriteSheetSlicer.h"
#include "editor/panes/SpriteCanvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct Sheet
{
    int32_t width;
    int32_t height;
    std::vector<uint8_t> pixels;

    Sheet(int32_t w, int32_t h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4, 0) {}
    // An opaque block; the colour bytes stay 0 (only alpha counts).
    Sheet& Fill(int32_t x, int32_t y, int32_t w, int32_t h)
    {
        for (int32_t j = y; j < y + h; ++j)
        {
            for (int32_t i = x; i < x + w; ++i)
            {
                pixels[(size_t(j) * size_t(width) + size_t(i)) * 4 + 3] = 255;
            }
        }
        return *this;
    }
};

std::string Describe(const std::vector<SpriteRect>& sprites)
{
    std::string text;
    for (const SpriteRect& s : sprites)
    {
        text += std::to_string(s.x) + "," + std::to_string(s.y) + " " + std::to_string(s.width) + "x" +
                std::to_string(s.height) + ";";
    }
    return text;
}

std::string Cut(const Sheet& sheet)
{
    SpriteSheetSlicer slicer;
    slicer.SetImage(sheet.pixels.data(), sheet.width, sheet.height);
    slicer.AutoCut();
    SpriteSheetSlicer::SortReadingOrder(slicer.Sprites());
    return Describe(slicer.Sprites());
}
} // namespace

TEST(SpriteSheetSlicerTest, AutomaticCutCases)
{
    struct Case
    {
        const char* name;
        Sheet sheet;
        const char* expected;
    };
    const Case cases[] = {
        {"transparent", Sheet(32, 32), ""},
        {"two blobs", Sheet(40, 20).Fill(1, 1, 8, 8).Fill(20, 2, 6, 10), "1,1 8x8;20,2 6x10;"},
        // Corners touching diagonally are two regions.
        {"diagonal", Sheet(20, 20).Fill(0, 0, 5, 5).Fill(5, 5, 5, 5), "0,0 5x5;5,5 5x5;"},
        // An L and a block whose boxes overlap by a pixel become one sprite.
        {"overlapping boxes", Sheet(30, 30).Fill(0, 0, 10, 2).Fill(0, 0, 2, 10).Fill(3, 3, 8, 8), "0,0 11x11;"},
        // A 3 x 10 bar alone is too narrow; next to another bar the cluster grows to a sprite.
        {"narrow bar alone", Sheet(20, 20).Fill(2, 2, 3, 10), ""},
        {"bar cluster", Sheet(20, 20).Fill(2, 2, 3, 10).Fill(8, 2, 3, 10), "2,2 9x10;"},
        // A small fragment inside a sprite's box is absorbed.
        {"fragment absorbed", Sheet(30, 30).Fill(0, 0, 20, 2).Fill(0, 0, 2, 20).Fill(10, 10, 2, 2), "0,0 20x20;"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, Cut(c.sheet)) << c.name;
    }
}

TEST(SpriteSheetSlicerTest, HugeRegionDoesNotExhaustTheStack)
{
    Sheet sheet(1024, 1024);
    sheet.Fill(0, 0, 1024, 1024);
    const std::vector<SpriteSheetSlicer::Region> regions =
        SpriteSheetSlicer::FindOpaqueRegions(sheet.pixels.data(), sheet.width, sheet.height);
    ASSERT_EQ(1u, regions.size());
    EXPECT_EQ(1023, regions[0].maxX);
    EXPECT_EQ(1023, regions[0].maxY);
}

TEST(SpriteSheetSlicerTest, FixedSizeCutAndBadSizes)
{
    SpriteSheetSlicer slicer;
    Sheet sheet(100, 70);
    slicer.SetImage(sheet.pixels.data(), sheet.width, sheet.height);
    slicer.CutFixedSize(32, 32);
    ASSERT_EQ(12u, slicer.Sprites().size());
    EXPECT_EQ(128, slicer.Sprites().back().Right());
    EXPECT_EQ(96, slicer.Sprites().back().Bottom());
    // A cell of 0 counts as 1; a cell larger than the sheet is one cell reaching past it.
    slicer.CutFixedSize(0, 35);
    EXPECT_EQ(200u, slicer.Sprites().size());
    slicer.CutFixedSize(500, 500);
    EXPECT_EQ("0,0 500x500;", Describe(slicer.Sprites()));
    // Without an image every cut is empty and shrinking does nothing.
    SpriteSheetSlicer empty;
    empty.SetImage(nullptr, 10, 10);
    empty.CutFixedSize(4, 4);
    empty.AutoCut();
    EXPECT_TRUE(empty.Sprites().empty());
    SpriteRect sprite{1, 2, 3, 4, 0};
    empty.ShrinkToContent(sprite);
    EXPECT_EQ("1,2 3x4;", Describe({sprite}));
}

TEST(SpriteSheetSlicerTest, ShrinkClipsToTheSheetAndKeepsEmptySprites)
{
    SpriteSheetSlicer slicer;
    Sheet sheet(20, 20);
    sheet.Fill(15, 15, 5, 5);
    slicer.SetImage(sheet.pixels.data(), sheet.width, sheet.height);
    SpriteRect past{10, 10, 40, 40, SpriteRect::kSelected};
    slicer.ShrinkToContent(past);
    EXPECT_EQ("15,15 5x5;", Describe({past}));
    EXPECT_EQ(SpriteRect::kSelected, past.flags);
    SpriteRect clear{0, 0, 10, 10, 0};
    slicer.ShrinkToContent(clear);
    EXPECT_EQ("0,0 10x10;", Describe({clear}));
}

TEST(SpriteSheetSlicerTest, RectangleOperations)
{
    const SpriteRect a{0, 0, 10, 10, SpriteRect::kSelected};
    const SpriteRect touching{10, 0, 5, 5, 0};
    const SpriteRect inside{2, 2, 8, 8, 0};
    EXPECT_FALSE(a.Overlaps(touching));
    EXPECT_TRUE(a.Overlaps(inside));
    EXPECT_TRUE(a.Contains(inside));
    EXPECT_FALSE(inside.Contains(a));
    EXPECT_TRUE(a.ContainsPoint(10.0f, 10.0f));
    EXPECT_FALSE(a.ContainsPoint(10.5f, 0.0f));
    const SpriteRect joined = SpriteRect::Union(a, touching);
    EXPECT_EQ("0,0 15x10;", Describe({joined}));
    EXPECT_EQ(SpriteRect::kSelected, joined.flags);

    SpriteRect first;
    SpriteRect second;
    // On the left edge: an empty first half and the whole sprite as the second.
    ASSERT_TRUE(SpriteRect::SplitAt(a, 0.0f, 5.0f, false, first, second));
    EXPECT_EQ("0,0 0x10;0,0 10x10;", Describe({first, second}));
    ASSERT_TRUE(SpriteRect::SplitAt(a, 3.0f, 4.7f, true, first, second));
    EXPECT_EQ("0,0 10x4;0,4 10x6;", Describe({first, second}));
    EXPECT_FALSE(SpriteRect::SplitAt(a, 11.0f, 5.0f, false, first, second));
}

TEST(SpriteSheetSlicerTest, ReadingOrderRows)
{
    // y 8 joins the row of y 0 (8 + 10 < 20); y 12 starts a new one (12 + 10 >= 20).
    std::vector<SpriteRect> one{{50, 8, 10, 20, 0}, {10, 0, 10, 20, 0}};
    SpriteSheetSlicer::SortReadingOrder(one);
    EXPECT_EQ("10,0 10x20;50,8 10x20;", Describe(one));
    std::vector<SpriteRect> two{{10, 12, 10, 20, 0}, {50, 0, 10, 20, 0}};
    SpriteSheetSlicer::SortReadingOrder(two);
    EXPECT_EQ("50,0 10x20;10,12 10x20;", Describe(two));
}

// The canvas zooms about the mouse: the sheet point under it stays there, and zooming out stops at 0.1.
TEST(SpriteCanvasTest, ZoomKeepsThePointUnderTheMouseAndStopsAtATenth)
{
    SpriteCanvas canvas;
    canvas.origin = ImVec2(100, 50);
    canvas.pan = ImVec2(30, 20);
    canvas.zoom = 2.0f;
    const ImVec2 mouse(260, 190);
    const ImVec2 before = canvas.ScreenToImage(mouse);
    canvas.ZoomAbout(mouse, 3.0f);
    EXPECT_NEAR(2.0f * 1.66f, canvas.zoom, 1e-4f);
    const ImVec2 after = canvas.ScreenToImage(mouse);
    EXPECT_NEAR(before.x, after.x, 1e-3f);
    EXPECT_NEAR(before.y, after.y, 1e-3f);
    for (int i = 0; i < 40; ++i)
    {
        canvas.ZoomAbout(mouse, -2.0f);
    }
    EXPECT_FLOAT_EQ(SpriteCanvas::kMinZoom, canvas.zoom);
    // A zoom of exactly 0 counts as 1.
    canvas.zoom = 0.0f;
    EXPECT_FLOAT_EQ(mouse.x - canvas.origin.x - canvas.pan.x, canvas.ScreenToImage(mouse).x);
}
