/*
 * Checks the vertices that PrintText writes for a box: where the pen starts, how glyphs follow one
 * another, and what bold, italic, colour, fade-in and a missing font size do to them. SetUp
 * renders the characters at size 20, Print() draws the current page, and Quad() asks the font for
 * the box a glyph should fill at a given pen. Glyphs are found in the output by counting six
 * vertices for each plain one.
 */
#include "TextFixture.h"

#include "engine/processors/TextPrinting.h"

namespace Tvr
{
namespace
{
class TextPrintingTest : public Test::TextFixture
{
protected:
    void SetUp() override
    {
        // Must come first, as it loads the font used below.
        TextFixture::SetUp();
        std::vector<int32_t> codePoints;
        // Printable ASCII, 32 to 126, at size 20 only; the test of an unbaked size relies on 21
        // being absent.
        for (int c = 32; c < 127; ++c)
        {
            codePoints.push_back(c);
        }
        mFont->RenderCharacters(20, codePoints);
    }

    std::vector<RenderContext::Vertex> Print(const Handle<TextComponent>& box, bool playerMode = false)
    {
        std::vector<RenderContext::Vertex> out;
        // The box is centred on the origin, so half its size less the padding is the distance from
        // the centre to each usable edge.
        const float halfWidth = box->GetTextBoxSize().x * 0.5f - box->GetPadding();
        const float halfHeight = box->GetTextBoxSize().y * 0.5f - box->GetPadding();
        PrintText(ObjectOf(box), box, out, halfWidth, halfHeight, box->GetCurrentPage(), playerMode);
        return out;
    }

    // The box the font gives for c with its lower-left corner, at a pen and baseline factor.
    void Quad(int c, Vector2 pen, Vector2& lowerLeft, Vector2& upperRight, float factor = 1.0f)
    {
        // The font call needs these four outputs; the tests compare just the corners.
        float l = 0.0f;
        float t = 0.0f;
        float r = 0.0f;
        float b = 0.0f;
        mFont->GetQuadForCharacter(20, factor, c, l, t, r, b, lowerLeft, upperRight, pen);
    }
};

TEST_F(TextPrintingTest, FirstPenFollowsJustificationAndAlignment)
{
    Handle<TextComponent> box = AddTextBox("Hello", 20, 200.0f, 100.0f);
    const Vector2 line = box->GetPageLineSizes()[0][0];
    const float pageHeight = box->GetPageHeight(0);
    struct Case
    {
        int justification;
        int alignment;
        float x;
        float y;
    };
    // The pen is the baseline of the first line, one line height below the top of the text. Bottom
    // alignment puts that top at pageHeight - 50, so the last line ends on the lower edge.
    const Case cases[] = {{0, 0, -100.0f, 50.0f - line.y},
                          {1, 0, -line.x * 0.5f, 50.0f - line.y},
                          {2, 0, 100.0f - line.x, 50.0f - line.y},
                          {0, 1, -100.0f, pageHeight * 0.5f - line.y},
                          {0, 2, -100.0f, (pageHeight - 50.0f) - line.y}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.justification << "/" << c.alignment);
        box->SetJustification(c.justification);
        box->SetVerticalAlignment(c.alignment);
        const Vector2 pen = ComputeCursorStart(box, 100.0f, 50.0f, 0);
        EXPECT_FLOAT_EQ(pen.x, c.x);
        EXPECT_FLOAT_EQ(pen.y, c.y);
    }
    // A missing page reads as an empty line: middle alignment without a page height centres nothing.
    box->SetVerticalAlignment(1);
    box->SetPage(5);
    EXPECT_FLOAT_EQ(ComputeCursorStart(box, 100.0f, 50.0f, 5).y, 0.0f);
}

TEST_F(TextPrintingTest, SixVerticesPerVisibleGlyphPlacedByAdvanceAndKerning)
{
    Handle<TextComponent> box = AddTextBox("A V\nTo", 20, 400.0f, 200.0f);
    const std::vector<RenderContext::Vertex> out = Print(box);
    // A, V, T and o are drawn; the space and the newline are not. Their vertices start at 0, 6, 12
    // and 18.
    ASSERT_EQ(out.size(), 4u * 6u);
    const Vector2 start = ComputeCursorStart(box, 200.0f, 100.0f, 0);
    // The space draws nothing but moves the pen, kerned with what follows.
    Vector2 low;
    Vector2 high;
    Quad('V', Vector2(start.x + Advance('A', ' ') + Advance(' ', 'V'), start.y), low, high);
    // Vertex 6 is V's lower-left corner and vertex 8 its upper-right.
    EXPECT_FLOAT_EQ(out[6].x, low.x);
    EXPECT_FLOAT_EQ(out[6].y, low.y);
    EXPECT_FLOAT_EQ(out[8].x, high.x);
    EXPECT_FLOAT_EQ(out[8].y, high.y);
    // Triangles 0-1-2 and 0-2-3 of corners (left, bottom), (left, top), (right, top), (right, bottom).
    EXPECT_EQ(out[0].x, out[3].x);
    EXPECT_EQ(out[2].x, out[4].x);
    EXPECT_EQ(out[1].x, out[0].x);
    EXPECT_EQ(out[5].y, out[0].y);
    EXPECT_LT(out[1].v, out[0].v) << "the top of a glyph is the atlas's earlier row";
    // The second line starts at the left edge, one line lower.
    Quad('T', Vector2(start.x, start.y - box->GetPageLineTops()[0][1]), low, high);
    EXPECT_FLOAT_EQ(out[12].x, low.x);
    EXPECT_FLOAT_EQ(out[12].y, low.y);
    Quad('o', Vector2(start.x + Advance('T', 'o'), start.y - box->GetPageLineTops()[0][1]), low, high);
    EXPECT_FLOAT_EQ(out[18].x, low.x);
}

TEST_F(TextPrintingTest, BoldAddsFourShiftedCopiesAndItalicSlants)
{
    Handle<TextComponent> box = AddTextBox("<b>A</b><i>A</i>", 20, 400.0f, 200.0f);
    const std::vector<RenderContext::Vertex> out = Print(box);
    // The bold A writes its four copies first and itself last, at 24; the italic A follows at 30.
    ASSERT_EQ(out.size(), 24u + 6u + 6u);
    // At size 20 the shift is 0.28 units.
    const float d = 20.0f * 0.014f;
    const RenderContext::Vertex& own = out[24];
    const float shifts[4][2] = {{-d, 0.0f}, {0.0f, -d}, {d, 0.0f}, {0.0f, d}};
    for (int copy = 0; copy < 4; ++copy)
    {
        SCOPED_TRACE(copy);
        EXPECT_FLOAT_EQ(out[copy * 6].x, own.x + shifts[copy][0]);
        EXPECT_FLOAT_EQ(out[copy * 6].y, own.y + shifts[copy][1]);
        EXPECT_EQ(out[copy * 6].u, own.u);
    }
    const RenderContext::Vertex* italic = &out[30];
    const float slant = 20.0f * 0.1f;
    // Only the top corners lean, by 2 units at size 20; the bottom edge stays at the pen, as the
    // last check shows.
    EXPECT_FLOAT_EQ(italic[1].x - italic[0].x, slant);
    EXPECT_FLOAT_EQ(italic[2].x - italic[5].x, slant);
    // The pen moved by A's advance kerned with the marker that follows it.
    const std::vector<int32_t>& codes = box->GetDisplayCodes();
    // The codes are <b>, A, </b>, <i>, A, </i>, so index 2 is the marker right after the first A.
    ASSERT_LT(codes[2], 0);
    const Vector2 start = ComputeCursorStart(box, 200.0f, 100.0f, 0);
    Vector2 low;
    Vector2 high;
    Quad('A', Vector2(start.x + Advance('A', codes[2]), start.y), low, high);
    EXPECT_FLOAT_EQ(italic[0].x, low.x);
}

TEST_F(TextPrintingTest, ColourFadeAndStyleCarryAcrossLines)
{
    Handle<TextComponent> box = AddTextBox("a<color=#FF000080>b\nc", 20, 400.0f, 200.0f);
    box->SetFadeInText(true);
    const std::vector<RenderContext::Vertex> editor = Print(box, false);
    ASSERT_EQ(editor.size(), 18u);
    EXPECT_EQ(editor[0].r, 1.0f);
    EXPECT_EQ(editor[0].g, 1.0f);
    // A line end does not reset the style.
    EXPECT_EQ(editor[12].g, 0.0f);
    // The last two hex digits are the alpha: 80 is 128 of 255.
    EXPECT_NEAR(editor[12].a, 128.0f / 255.0f, 1e-6f);
    // In a running game with fade-in, every glyph starts transparent.
    const std::vector<RenderContext::Vertex> player = Print(box, true);
    for (const RenderContext::Vertex& v : player)
    {
        EXPECT_EQ(v.a, 0.0f);
    }
    box->SetFadeInText(false);
    EXPECT_EQ(Print(box, true)[0].a, 1.0f);
}

TEST_F(TextPrintingTest, UnbakedSizeCollapsesEveryQuad)
{
    Handle<TextComponent> box = AddTextBox("ab", 21, 400.0f, 200.0f);
    const std::vector<RenderContext::Vertex> out = Print(box);
    // Both glyphs still write their six vertices, but all twelve fall on one point and cover no
    // area.
    ASSERT_EQ(out.size(), 12u);
    for (const RenderContext::Vertex& v : out)
    {
        EXPECT_EQ(v.x, out[0].x);
        EXPECT_EQ(v.y, out[0].y);
    }
    Handle<TextComponent> empty = AddTextBox("", 20);
    EXPECT_TRUE(Print(empty).empty());
}
} // namespace
} // namespace Tvr
