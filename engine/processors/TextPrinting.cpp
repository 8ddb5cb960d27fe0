/*
 * Walks the display codes of the text's current page with a pen and appends quads in code order.
 * ComputeCursorStart places the pen from the measured line sizes and page height; line feeds move
 * it to the next line and negative codes switch the style. RunPlayerSteps in the text processor
 * depends on this layout: it counts 6 vertices for a plain glyph and 30 for a bold one, and reads
 * the last three to find where the last glyph stands.
 */
#include "engine/processors/TextPrinting.h"

#include "engine/assets/FontAsset.h"
#include "engine/components/TextComponent.h"
#include "engine/data/TextMarkup.h"

namespace Tvr
{
namespace
{
// The x of a line's pen: flush left, centred or flush right.
float LineStartX(int justification, float halfWidth, float lineWidth)
{
    if (justification == 0)
    {
        return -halfWidth;
    }
    if (justification == 1)
    {
        return -lineWidth * 0.5f;
    }
    return (halfWidth * 2.0f - lineWidth) - halfWidth;
}
} // namespace

void PrintCharacter(std::vector<RenderContext::Vertex>& out, const RenderContext::Vertex* corners)
{
    // Corners run lower left, upper left, upper right, lower right, so the two triangles share the
    // diagonal from 0 to 2.
    out.push_back(corners[0]);
    out.push_back(corners[1]);
    out.push_back(corners[2]);
    out.push_back(corners[0]);
    out.push_back(corners[2]);
    out.push_back(corners[3]);
}

void PrintBold(std::vector<RenderContext::Vertex>& out, float offset, Color color, const RenderContext::Vertex* corners)
{
    static const float kShifts[4][2] = {{-1.0f, 0.0f}, {0.0f, -1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
    for (const auto& shift : kShifts)
    {
        RenderContext::Vertex copy[4];
        for (int i = 0; i < 4; ++i)
        {
            // The texture coordinates are kept, so each copy shows the same glyph.
            copy[i] = corners[i];
            copy[i].x += shift[0] * offset;
            copy[i].y += shift[1] * offset;
            copy[i].r = color.r;
            copy[i].g = color.g;
            copy[i].b = color.b;
            copy[i].a = color.a;
        }
        PrintCharacter(out, copy);
    }
}

Vector2 ComputeCursorStart(Handle<TextComponent> text, float halfWidth, float halfHeight, int page)
{
    Vector2 line;
    const auto& pages = text->GetPageLineSizes();
    if (page >= 0 && page < static_cast<int>(pages.size()) && !pages[page].empty())
    {
        line = pages[page][0];
    }
    const float x = LineStartX(text->GetJustification(), halfWidth, line.x);
    const float pageHeight = text->GetPageHeight(text->GetCurrentPage());
    float y = 0.0f;
    switch (text->GetVerticalAlignment())
    {
    case 1:
        y = pageHeight > 0.0f ? pageHeight * 0.5f - line.y : -line.y * 0.5f;
        break;
    case 2:
        y = (pageHeight - halfHeight) - line.y;
        break;
    default:
        y = halfHeight - line.y;
        break;
    }
    return Vector2(x, y);
}

void PrintText(Handle<GameObject>, Handle<TextComponent> text, std::vector<RenderContext::Vertex>& out, float halfWidth,
               float halfHeight, int page, bool playerMode)
{
    const std::vector<int32_t>& codes = text->GetDisplayCodes();
    if (codes.empty())
    {
        return;
    }
    const int currentPage = text->GetCurrentPage();
    TextComponent::Style style = text->GetStyleForPage(currentPage);
    Handle<FontAsset> font = text->GetFont();
    const int size = text->GetFontSize();
    const int start = text->GetOffsetForPage(currentPage);
    const int end = text->GetOffsetForPage(currentPage + 1);
    const Vector2 startPen = ComputeCursorStart(text, halfWidth, halfHeight, page);
    Vector2 pen = startPen;
    int line = 0;
    const bool hidden = playerMode && text->GetFadeInText();
    const auto& pages = text->GetPageLineSizes();
    const auto& tops = text->GetPageLineTops();
    const auto& scales = text->GetPageScales();
    const float pageScale =
        text->GetShrinkTextToFit() && currentPage >= 0 && currentPage < static_cast<int>(scales.size())
            ? scales[currentPage]
            : 1.0f;
    const int count = static_cast<int>(codes.size());
    for (int i = start; i < count && i < end; ++i)
    {
        const int c = codes[i];
        if (c == 10)
        {
            ++line;
            pen.x = startPen.x;
            const bool known = page >= 0 && page < static_cast<int>(pages.size());
            if (known && line < static_cast<int>(pages[page].size()))
            {
                const float lineWidth = pages[page][line].x;
                if (text->GetJustification() != 0)
                {
                    pen.x = LineStartX(text->GetJustification(), halfWidth, lineWidth);
                }
                if (line < static_cast<int>(tops[page].size()))
                {
                    // Tops are distances down from the first line's pen: a start of 30 and a top
                    // of 24 give 6.
                    pen.y = startPen.y - tops[page][line];
                }
            }
            continue;
        }
        if (c < 0)
        {
            // A marker draws nothing and leaves the pen alone, but still takes a place between the
            // page offsets.
            style = text->GetStyle(c);
            continue;
        }
        const float s = style.scale * pageScale;
        if (!TextMarkup::IsWhitespace(c) && font.Valid())
        {
            float left = 0.0f;
            float top = 0.0f;
            float right = 0.0f;
            float bottom = 0.0f;
            Vector2 lowerLeft;
            Vector2 upperRight;
            font->GetQuadForCharacter(size, s, c, left, top, right, bottom, lowerLeft, upperRight, pen);
            // The quad grows about its lower left corner: one from 4 to 14 reaches 19 at scale
            // 1.5.
            upperRight.x = lowerLeft.x + (upperRight.x - lowerLeft.x) * s;
            upperRight.y = lowerLeft.y + (upperRight.y - lowerLeft.y) * s;
            // Italics push only the upper corners right, by a tenth of the scaled size: 4 units at
            // size 40.
            const float slant = style.italic ? s * static_cast<float>(size) * 0.1f : 0.0f;
            const Color color(style.color.r, style.color.g, style.color.b, hidden ? 0.0f : style.color.a);
            RenderContext::Vertex corners[4];
            corners[0] = {lowerLeft.x, lowerLeft.y, left, bottom, color.r, color.g, color.b, color.a};
            corners[1] = {lowerLeft.x + slant, upperRight.y, left, top, color.r, color.g, color.b, color.a};
            corners[2] = {upperRight.x + slant, upperRight.y, right, top, color.r, color.g, color.b, color.a};
            corners[3] = {upperRight.x, lowerLeft.y, right, bottom, color.r, color.g, color.b, color.a};
            if (style.bold)
            {
                // The copies go first, so the glyph's own quad is drawn over them and stays last
                // in the list.
                PrintBold(out, s * static_cast<float>(size) * 0.014f, color, corners);
            }
            PrintCharacter(out, corners);
        }
        if (i + 1 < count && font.Valid())
        {
            // The next code takes part in the advance, so the last code of the text moves nothing.
            // Whitespace gets here too, without a quad.
            pen.x += s * font->GetAdvanceForCharacter(size, c, codes[i + 1]);
        }
    }
}
} // namespace Tvr
