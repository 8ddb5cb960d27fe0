// Fonts and text boxes. FontBake: baking 95 / 1,000 / 5,000 code points of DejaVu Sans at 48 px into one
// atlas, beside the same packing done with stb_truetype directly (atlas bytes reported). TextLayout: laying
// out 10,000 characters in a text box, beside a plain greedy word wrap over the same advances. TextPrint:
// printing a page of 10,000 characters, beside a plain loop emitting the same quads.
#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/FontAsset.h"
#include "engine/assets/ImageAsset.h"
#include "engine/components/TextComponent.h"
#include "engine/core/ObjectTracker.h"
#include "engine/data/TextMarkup.h"
#include "engine/processors/TextPrinting.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/GameObject.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/setup/RegisterTypes.h"

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using Tvr::FontAsset;
using Tvr::Handle;

constexpr int kBakeSize = 48;
constexpr int kCharacters = 10000;

// Loaded once and kept for the whole run, because stbtt_fontinfo and the pack calls read from
// these bytes rather than from a copy.
const std::vector<uint8_t>& FontBytes()
{
    static const std::vector<uint8_t> sBytes = []
    {
        std::ifstream file(TVR_DEJAVU_SANS, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }();
    return sBytes;
}

// The first count code points from the space on that the font has a glyph for.
std::vector<int32_t> CodePoints(int count)
{
    stbtt_fontinfo info;
    stbtt_InitFont(&info, FontBytes().data(), 0);
    std::vector<int32_t> codePoints;
    // Glyph index 0 means the font has no glyph, so such code points are skipped. The upper bound
    // ends the search when the font runs out, so the list can be shorter than count; the items
    // counters of the bakes therefore report its real size.
    for (int c = 32; static_cast<int>(codePoints.size()) < count && c < 0x30000; ++c)
    {
        if (stbtt_FindGlyphIndex(&info, c) != 0)
        {
            codePoints.push_back(c);
        }
    }
    return codePoints;
}

Handle<FontAsset> LoadFont(int pool)
{
    Handle<FontAsset> font(Tvr::ObjectTracker::CreateObject<FontAsset>(pool));
    font->SetPath("bench/DejaVuSans.ttf");
    auto* bytes = new uint8_t[FontBytes().size()];
    std::copy(FontBytes().begin(), FontBytes().end(), bytes);
    if (font->DecodeRawData(bytes, static_cast<int>(FontBytes().size())))
    {
        delete[] bytes;
    }
    return font;
}

// A glyph counts when its box has an extent in either direction. Both bakes report this number as
// their checksum, so they can be compared without comparing pixels.
int CountPlaced(const stbtt_packedchar* glyphs, size_t count)
{
    int placed = 0;
    for (size_t i = 0; i < count; ++i)
    {
        placed += glyphs[i].x1 > glyphs[i].x0 || glyphs[i].y1 > glyphs[i].y0 ? 1 : 0;
    }
    return placed;
}

/* FontBake */

void FontBakeBaseline(benchmark::State& state)
{
    const std::vector<int32_t> codePoints = CodePoints(static_cast<int>(state.range(0)));
    // The same side the asset arrives at (it grows by doubling while the glyphs do not fit).
    Tvr::Handle<Tvr::AppRoot> root = Tvr::GetPlayerRoot(true, 0);
    Handle<FontAsset> font = LoadFont(root->GetPool());
    // This bake is outside the timing and serves only to find the atlas side, so the baseline
    // packs into an area of that width.
    font->RenderCharacters(kBakeSize, codePoints);
    const int side = font->GetTextureForCharacter(kBakeSize, 0)->GetWidth();
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side);
    std::vector<stbtt_packedchar> glyphs(codePoints.size());
    int placed = 0;
    for (auto _ : state)
    {
        stbtt_pack_context context;
        // A stride of 0 means the rows are tightly packed, and one pixel of padding separates the
        // glyphs. The context is rebuilt on each iteration, so each one packs into an empty atlas.
        stbtt_PackBegin(&context, pixels.data(), side, side, 0, 1, nullptr);
        // Must come before the ranges are packed, since the oversampling in force then is what
        // sizes the glyph rectangles. 2 by 2 gives each glyph about four times the pixels.
        stbtt_PackSetOversampling(&context, 2, 2);
        stbtt_pack_range range = {};
        range.font_size = kBakeSize;
        // Setting this pointer makes stb_truetype take the code points from the list instead of a
        // run of consecutive ones. The cast only fits the C interface, which does not write
        // through it.
        range.array_of_unicode_codepoints = const_cast<int*>(codePoints.data());
        range.num_chars = static_cast<int>(codePoints.size());
        range.chardata_for_range = glyphs.data();
        stbtt_PackFontRanges(&context, FontBytes().data(), 0, &range, 1);
        stbtt_PackEnd(&context);
        placed = CountPlaced(glyphs.data(), glyphs.size());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["checksum"] = placed;
    state.counters["items"] = static_cast<double>(codePoints.size());
    state.counters["atlas_bytes"] = static_cast<double>(pixels.size());
}

void FontBakeTavrel(benchmark::State& state)
{
    const std::vector<int32_t> codePoints = CodePoints(static_cast<int>(state.range(0)));
    Tvr::Handle<Tvr::AppRoot> root = Tvr::GetPlayerRoot(true, 0);
    Handle<FontAsset> font = LoadFont(root->GetPool());
    font->RenderCharacters(kBakeSize, codePoints);
    int placed = 0;
    for (auto _ : state)
    {
        font->RenderCharacters(kBakeSize, codePoints);
        const auto& record = font->GetRecords().at(kBakeSize);
        // The cast relies on packedGlyphs having the layout of stbtt_packedchar, with at least one
        // entry for each code point in the list.
        placed = CountPlaced(reinterpret_cast<const stbtt_packedchar*>(record.packedGlyphs), codePoints.size());
        benchmark::DoNotOptimize(record.atlas->GetPixels());
    }
    Handle<Tvr::ImageAsset> atlas = font->GetTextureForCharacter(kBakeSize, 0);
    state.counters["checksum"] = placed;
    state.counters["items"] = static_cast<double>(codePoints.size());
    state.counters["atlas_bytes"] = static_cast<double>(atlas->GetWidth()) * atlas->GetHeight();
}

/* TextLayout and TextPrint: 10,000 characters of words */

std::string Words()
{
    static const char* const kWords[] = {"the", "quiet", "lantern", "flickered",   "as",  "Mira", "opened",
                                         "an",  "old",   "door,",   "whispering:", "who", "is",   "there?"};
    std::string text;
    for (int i = 0; static_cast<int>(text.size()) < kCharacters; ++i)
    {
        text += kWords[(i * 7) % 14];
        text += ' ';
    }
    // The loop stops at the first word that reaches the limit, so the text may overshoot; the cut
    // makes it exactly 10,000 characters.
    text.resize(kCharacters);
    return text;
}

struct Box
{
    Tvr::Handle<Tvr::AppRoot> root;
    Handle<FontAsset> font;
    Handle<Tvr::GameObject> object;
    Handle<Tvr::TextComponent> text;
};

Box MakeBox(float width, float height)
{
    Tvr::RegisterTypes();
    Box box;
    box.root = Tvr::GetPlayerRoot(true, 0);
    box.font = LoadFont(box.root->GetPool());
    box.object = Handle<Tvr::GameObject>(Tvr::ObjectTracker::CreateObject<Tvr::GameObject>(box.root->GetPool()));
    box.text = box.object->AddComponent<Tvr::TextComponent>();
    box.text->SetTypeOutText(false);
    box.text->SetFont(box.font);
    box.text->SetFontSize(20);
    box.text->SetTextBoxSize(Tvr::Vector2(width, height));
    return box;
}

// Greedy wrap at the last breaking space, as the layout does for text without markup; rows counted.
int WrapRows(const std::vector<int32_t>& codes, const FontAsset& font, float width)
{
    int rows = 1;
    float lineWidth = 0.0f;
    int lastSpace = -1;
    for (size_t i = 0; i < codes.size(); ++i)
    {
        const int c = codes[i];
        // Recorded before the width test, so a space that itself overflows the row can be the
        // break.
        if (Tvr::TextMarkup::IsBreakingSpace(c))
        {
            lastSpace = static_cast<int>(i);
        }
        const float advance = font.GetAdvanceForCharacter(20, c, i + 1 < codes.size() ? codes[i + 1] : 0);
        lineWidth += advance;
        // No break happens for a character as wide as the box or wider, nor while the row has no
        // space to break at; a long word then runs past the edge.
        if (advance < width && lineWidth > width && lastSpace >= 0)
        {
            ++rows;
            // The loop's ++i resumes just after the space: with a space at 40 and the overflow at
            // 45, characters 41 to 45 are measured again on the new row. Clearing lastSpace stops
            // the same space from being used twice, which would repeat forever for a word longer
            // than the row.
            i = static_cast<size_t>(lastSpace);
            lineWidth = 0.0f;
            lastSpace = -1;
        }
    }
    return rows;
}

void TextLayoutBaseline(benchmark::State& state)
{
    // The height is far more than the text can need: even one character per row at 24 units a row
    // would take 240,000 of the 10,000,000.
    Box box = MakeBox(600.0f, 1e7f);
    const std::string text = Words();
    std::vector<int32_t> codes(text.begin(), text.end());
    int rows = 0;
    for (auto _ : state)
    {
        rows = WrapRows(codes, *box.font.Get(), 600.0f);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["checksum"] = rows;
    state.counters["items"] = kCharacters;
}

void TextLayoutTavrel(benchmark::State& state)
{
    Box box = MakeBox(600.0f, 1e7f);
    const std::string text = Words();
    int rows = 0;
    for (auto _ : state)
    {
        box.text->SetTextDynamic(text.c_str());
        rows = 0;
        // Rows are summed over all pages, so the total does not depend on how the text is split
        // between them.
        for (const auto& lines : box.text->GetPageLineSizes())
        {
            rows += static_cast<int>(lines.size());
        }
        benchmark::DoNotOptimize(rows);
    }
    state.counters["checksum"] = rows;
    state.counters["items"] = kCharacters;
}

void TextPrintBaseline(benchmark::State& state)
{
    Box box = MakeBox(600.0f, 1e7f);
    const std::string text = Words();
    box.text->SetTextDynamic(text.c_str());
    std::vector<int32_t> printable(text.begin(), text.end());
    box.font->RenderCharacters(20, CodePoints(95));
    // The codes come from the laid-out text, so line breaks already stand in them as code 10 and
    // the loop needs no wrapping of its own.
    const std::vector<int32_t>& codes = box.text->GetDisplayCodes();
    std::vector<Tvr::RenderContext::Vertex> out;
    size_t count = 0;
    for (auto _ : state)
    {
        // clear keeps the capacity, so later iterations do not grow the vector again.
        out.clear();
        // The pen starts at the left edge of a 600-wide box centred on 0, and each new row lowers
        // y by 24.
        Tvr::Vector2 pen(-300.0f, 0.0f);
        for (size_t i = 0; i < codes.size(); ++i)
        {
            const int c = codes[i];
            if (c == 10)
            {
                pen = Tvr::Vector2(-300.0f, pen.y - 24.0f);
                continue;
            }
            if (!Tvr::TextMarkup::IsWhitespace(c))
            {
                float l = 0.0f;
                float t = 0.0f;
                float r = 0.0f;
                float b = 0.0f;
                Tvr::Vector2 low;
                Tvr::Vector2 high;
                box.font->GetQuadForCharacter(20, 1.0f, c, l, t, r, b, low, high, pen);
                const Tvr::RenderContext::Vertex corners[4] = {{low.x, low.y, l, b, 1, 1, 1, 1},
                                                               {low.x, high.y, l, t, 1, 1, 1, 1},
                                                               {high.x, high.y, r, t, 1, 1, 1, 1},
                                                               {high.x, low.y, r, b, 1, 1, 1, 1}};
                // Two triangles share the diagonal from corner 0 to corner 2, six vertices per
                // visible character, so 100 of them give a checksum of 600.
                out.insert(out.end(), {corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]});
            }
            // Whitespace emits no quad but still moves the pen.
            pen.x += box.font->GetAdvanceForCharacter(20, c, i + 1 < codes.size() ? codes[i + 1] : 0);
        }
        count = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["checksum"] = static_cast<double>(count);
    state.counters["items"] = kCharacters;
}

void TextPrintTavrel(benchmark::State& state)
{
    Box box = MakeBox(600.0f, 1e7f);
    box.text->SetTextDynamic(Words().c_str());
    box.font->RenderCharacters(20, CodePoints(95));
    std::vector<Tvr::RenderContext::Vertex> out;
    for (auto _ : state)
    {
        out.clear();
        // 300 and 5e6 are half the box's width and height.
        Tvr::PrintText(box.object, box.text, out, 300.0f, 5e6f, 0, true);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["checksum"] = static_cast<double>(out.size());
    state.counters["items"] = kCharacters;
}
} // namespace

// Each Arg becomes state.range(0), the number of code points asked for.
BENCHMARK(FontBakeBaseline)->Name("FontBake/Baseline")->Arg(95)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(FontBakeTavrel)->Name("FontBake/Tavrel")->Arg(95)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(TextLayoutBaseline)->Name("TextLayout/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(TextLayoutTavrel)->Name("TextLayout/Tavrel")->Unit(benchmark::kMicrosecond);
BENCHMARK(TextPrintBaseline)->Name("TextPrint/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(TextPrintTavrel)->Name("TextPrint/Tavrel")->Unit(benchmark::kMicrosecond);
