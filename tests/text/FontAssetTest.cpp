#include "TextFixture.h"

#include "engine/app/PackageStorage.h"
#include "engine/app/Tar.h"
#include "engine/assets/FontValidator.h"
#include "engine/assets/ImageAsset.h"
#include "engine/core/JobManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

#include <stb/stb_truetype.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace Tvr
{
namespace
{
using Test::TextFixture;

// The reference metrics written by data/make_dejavu_metrics.py from ttx's reading of DejaVu Sans.
struct Reference
{
    int ascender = 0;
    int descender = 0;
    int lineGap = 0;
    std::map<int, int> advances;
    std::vector<std::array<int, 3>> kerns;
    int mWidth = 0;
    int mHeight = 0;
};

Reference ReadReference()
{
    Reference reference;
    std::ifstream file(std::string(TVR_TEST_DATA_DIR) + "/dejavu_sans_metrics.txt");
    std::string line;
    while (std::getline(file, line))
    {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "hhea")
        {
            words >> reference.ascender >> reference.descender >> reference.lineGap;
        }
        else if (kind == "advance")
        {
            int c = 0;
            int advance = 0;
            words >> c >> advance;
            reference.advances[c] = advance;
        }
        else if (kind == "kern")
        {
            std::array<int, 3> kern{};
            words >> kern[0] >> kern[1] >> kern[2];
            reference.kerns.push_back(kern);
        }
        else if (kind == "mbox")
        {
            words >> reference.mWidth >> reference.mHeight;
        }
    }
    return reference;
}

using FontAssetTest = TextFixture;

TEST_F(FontAssetTest, MetricsAgreeWithTtxForDejaVuSans)
{
    const Reference reference = ReadReference();
    ASSERT_FALSE(reference.advances.empty());
    ASSERT_FALSE(reference.kerns.empty());
    EXPECT_EQ(mFont->GetAscender(), reference.ascender);
    EXPECT_EQ(mFont->GetDescender(), reference.descender);
    EXPECT_EQ(mFont->GetLineGapUnits(), reference.lineGap);
    // At a pixel size of ascender - descender one font unit is one pixel.
    const int unitSize = reference.ascender - reference.descender;
    EXPECT_FLOAT_EQ(mFont->GetScale(unitSize), 1.0f);
    EXPECT_FLOAT_EQ(mFont->GetLineGap(unitSize), static_cast<float>(unitSize + reference.lineGap));
    EXPECT_FLOAT_EQ(mFont->GetEmWidth(unitSize), static_cast<float>(reference.mWidth));
    EXPECT_FLOAT_EQ(mFont->GetEmHeight(unitSize), static_cast<float>(reference.mHeight));
    for (const auto& [c, advance] : reference.advances)
    {
        SCOPED_TRACE(c);
        EXPECT_FLOAT_EQ(mFont->GetAdvanceForCharacter(unitSize, c, 0), static_cast<float>(advance));
    }
    for (const auto& [left, right, kern] : reference.kerns)
    {
        SCOPED_TRACE(std::string(1, static_cast<char>(left)) + static_cast<char>(right));
        EXPECT_FLOAT_EQ(mFont->GetAdvanceForCharacter(unitSize, left, right),
                        static_cast<float>(reference.advances.count(left) != 0 ? reference.advances.at(left) : 0) +
                            static_cast<float>(kern))
            << "advance table lacks the left glyph";
    }
    // Scaled sizes scale every metric; a line feed never advances.
    EXPECT_NEAR(mFont->GetLineGap(24), 24.0f, 1e-4f);
    EXPECT_NEAR(mFont->GetAdvanceForCharacter(24, 'A', 'V'), (1401.0f - 131.0f) * 24.0f / unitSize, 1e-4f);
    EXPECT_EQ(mFont->GetAdvanceForCharacter(24, 10, 'A'), 0.0f);
}

TEST_F(FontAssetTest, AtlasSideFollowsCountAndSizeAndIsRegisteredUnderPathAndSize)
{
    struct Case
    {
        int count;
        int size;
        int side;
        // The rows below the glyphs are trimmed to a power of two.
        int height;
    };
    const Case cases[] = {{1, 10, 32, 32}, {95, 24, 512, 256}, {100, 32, 1024, 256}, {4, 4, 32, 32}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << " code points at " << c.size);
        std::vector<int32_t> codePoints;
        for (int i = 0; i < c.count; ++i)
        {
            codePoints.push_back(33 + i);
        }
        mFont->RenderCharacters(c.size, codePoints);
        ASSERT_TRUE(mFont->HasTextureForSize(c.size));
        Handle<ImageAsset> atlas = mFont->GetTextureForCharacter(c.size, 'A');
        ASSERT_TRUE(atlas.Valid());
        EXPECT_EQ(atlas->GetWidth(), c.side);
        EXPECT_EQ(atlas->GetHeight(), c.height);
        EXPECT_EQ(atlas->GetChannels(), 1);
        EXPECT_TRUE(atlas->NeedsUpload());
        const std::string name = "fonts/DejaVuSans.ttf_" + std::to_string(c.size);
        EXPECT_EQ(AssetDatabase::ForPool(mPool)->GetAsset<ImageAsset>(name.c_str()).GetUniqueID(), atlas.GetUniqueID());
    }
    EXPECT_FALSE(mFont->HasTextureForSize(11));
    EXPECT_FALSE(mFont->GetTextureForCharacter(11, 'A').Valid());
}

TEST_F(FontAssetTest, QuadHangsOnTheBaselineByTheFactor)
{
    mFont->RenderCharacters(32, {'g', 'A'});
    float l = -1.0f;
    float t = -1.0f;
    float r = -1.0f;
    float b = -1.0f;
    Vector2 lowerLeft;
    Vector2 upperRight;
    mFont->GetQuadForCharacter(32, 1.0f, 'g', l, t, r, b, lowerLeft, upperRight, Vector2(0.0f, 0.0f));
    // 'g' has a descender: its box reaches below the baseline.
    EXPECT_LT(lowerLeft.y, 0.0f);
    EXPECT_GT(upperRight.y, 0.0f);
    EXPECT_LT(l, r);
    EXPECT_LT(t, b);
    const float descent = -lowerLeft.y;
    const float height = upperRight.y - lowerLeft.y;
    mFont->GetQuadForCharacter(32, 0.0f, 'g', l, t, r, b, lowerLeft, upperRight, Vector2(10.0f, 5.0f));
    EXPECT_FLOAT_EQ(lowerLeft.y, 5.0f);
    EXPECT_FLOAT_EQ(upperRight.y - lowerLeft.y, height);
    EXPECT_GT(lowerLeft.x, 10.0f - descent);

    // A code point that was not baked draws the first baked glyph.
    Vector2 missingLow;
    Vector2 missingHigh;
    Vector2 firstLow;
    Vector2 firstHigh;
    mFont->GetQuadForCharacter(32, 1.0f, 'Z', l, t, r, b, missingLow, missingHigh, Vector2(0.0f, 0.0f));
    mFont->GetQuadForCharacter(32, 1.0f, 'g', l, t, r, b, firstLow, firstHigh, Vector2(0.0f, 0.0f));
    EXPECT_EQ(missingLow.y, firstLow.y);
    EXPECT_EQ(missingHigh.x, firstHigh.x);

    // An unbaked size writes nothing.
    float untouched = 7.0f;
    Vector2 low(3.0f, 3.0f);
    Vector2 high(4.0f, 4.0f);
    mFont->GetQuadForCharacter(33, 1.0f, 'g', untouched, untouched, untouched, untouched, low, high, Vector2());
    EXPECT_EQ(untouched, 7.0f);
    EXPECT_EQ(low.x, 3.0f);
    EXPECT_EQ(high.y, 4.0f);
}

TEST_F(FontAssetTest, RebakeWithMoreGlyphsGrowsTheAtlasAndEveryGlyphGetsItsPlace)
{
    mFont->RenderCharacters(10, {'A'});
    Handle<ImageAsset> atlas = mFont->GetTextureForCharacter(10, 'A');
    ASSERT_EQ(atlas->GetWidth(), 32);
    std::vector<int32_t> many;
    for (int c = 0x21; c < 0x21 + 600; ++c)
    {
        many.push_back(c);
    }
    mFont->RenderCharacters(10, many);
    // Same image, grown: a 32 x 32 atlas cannot hold 600 glyphs.
    EXPECT_EQ(mFont->GetTextureForCharacter(10, 'A').GetUniqueID(), atlas.GetUniqueID());
    EXPECT_GT(atlas->GetWidth(), 32);
    int empty = 0;
    for (int c : many)
    {
        float l = 0.0f;
        float t = 0.0f;
        float r = 0.0f;
        float b = 0.0f;
        Vector2 low;
        Vector2 high;
        mFont->GetQuadForCharacter(10, 1.0f, c, l, t, r, b, low, high, Vector2());
        empty += r <= l ? 1 : 0;
        // The trimmed atlas holds the glyph and the empty rows below the lowest one.
        EXPECT_LE(b * static_cast<float>(atlas->GetHeight()) + static_cast<float>(FontAsset::kTrimMargin),
                  static_cast<float>(atlas->GetHeight()))
            << c;
    }
    EXPECT_EQ(empty, 0);
    EXPECT_LT(atlas->GetHeight(), atlas->GetWidth());
    // A re-bake with fewer glyphs keeps the grown side.
    const int grown = atlas->GetWidth();
    mFont->RenderCharacters(10, {'A', 'B'});
    EXPECT_EQ(atlas->GetWidth(), grown);
}

TEST_F(FontAssetTest, BadFontBytesAreAFailedLoadWithZeroMetrics)
{
    const std::vector<uint8_t> real = Tvr::Test::ReadFileBytes(TVR_DEJAVU_SANS);
    ASSERT_GT(real.size(), 1000u);
    // The "hhea" record's tag and the table's ascender and descender, found through the directory.
    size_t hheaRecord = 0;
    const size_t tableCount = (real[4] << 8) | real[5];
    for (size_t i = 0; i < tableCount; ++i)
    {
        if (std::memcmp(&real[12 + i * 16], "hhea", 4) == 0)
        {
            hheaRecord = 12 + i * 16;
        }
    }
    ASSERT_NE(hheaRecord, 0u);
    const size_t hhea = (static_cast<size_t>(real[hheaRecord + 8]) << 24) | (real[hheaRecord + 9] << 16) |
                        (real[hheaRecord + 10] << 8) | real[hheaRecord + 11];
    std::vector<uint8_t> noHhea = real;
    std::memcpy(&noHhea[hheaRecord], "xxxx", 4);
    std::vector<uint8_t> zeroHeight = real;
    std::fill(zeroHeight.begin() + static_cast<long>(hhea) + 4, zeroHeight.begin() + static_cast<long>(hhea) + 8, 0);
    // Ascender and descender swapped: the rasteriser would be asked to draw every glyph mirrored.
    std::vector<uint8_t> upsideDown = real;
    std::swap_ranges(upsideDown.begin() + static_cast<long>(hhea) + 4, upsideDown.begin() + static_cast<long>(hhea) + 6,
                     upsideDown.begin() + static_cast<long>(hhea) + 6);
    std::vector<uint8_t> tableOutside = real;
    tableOutside.resize(real.size() / 2);
    std::vector<uint8_t> garbage(4096);
    for (size_t i = 0; i < garbage.size(); ++i)
    {
        garbage[i] = static_cast<uint8_t>(i * 131 + 7);
    }
    std::vector<uint8_t> trueTypeHeaderOnly = {0, 1, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};

    struct Case
    {
        const char* name;
        const std::vector<uint8_t>* bytes;
        bool nullData;
    };
    const std::vector<uint8_t> none;
    const Case cases[] = {{"null", &none, true},
                          {"empty", &none, false},
                          {"garbage", &garbage, false},
                          {"header claiming 65535 tables", &trueTypeHeaderOnly, false},
                          {"truncated", &tableOutside, false},
                          {"no hhea", &noHhea, false},
                          {"zero height", &zeroHeight, false},
                          {"descender above ascender", &upsideDown, false}};
    Tvr::Test::LogCapture log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Handle<FontAsset> font(ObjectTracker::CreateObject<FontAsset>(mPool));
        font->SetPath("bad.ttf");
        uint8_t* bytes = nullptr;
        if (!c.nullData)
        {
            bytes = new uint8_t[c.bytes->size() + 1];
            std::copy(c.bytes->begin(), c.bytes->end(), bytes);
        }
        if (font->DecodeRawData(bytes, static_cast<int>(c.bytes->size())))
        {
            delete[] bytes;
        }
        EXPECT_TRUE(font->IsLoadFailed());
        EXPECT_FALSE(font->Loaded());
        EXPECT_EQ(font->GetAdvanceForCharacter(20, 'A', 'V'), 0.0f);
        EXPECT_EQ(font->GetLineGap(20), 0.0f);
        EXPECT_EQ(font->GetEmHeight(20), 0.0f);
        EXPECT_EQ(font->GetEmWidth(20), 0.0f);
        font->RenderCharacters(20, {'A'});
        EXPECT_FALSE(font->HasTextureForSize(20));
    }
}

// Whether the glyph of the code point at the size was baked with a box of its own (a glyph left out of
// the atlas keeps an empty record and draws nothing).
bool DrawsSomething(const FontAsset& font, int size, int codePoint)
{
    float l = 0.0f;
    float t = 0.0f;
    float r = 0.0f;
    float b = 0.0f;
    Vector2 low;
    Vector2 high;
    font.GetQuadForCharacter(size, 1.0f, codePoint, l, t, r, b, low, high, Vector2());
    return r > l && high.x > low.x;
}

// The glyph of the code point at the size is the reference font's, pixel for pixel (both baked).
void ExpectSameGlyph(const FontAsset& font, const FontAsset& reference, int size, int codePoint)
{
    const auto& record = font.GetRecords().at(size);
    const auto& expectedRecord = reference.GetRecords().at(size);
    const Handle<ImageAsset> atlas = font.GetTextureForCharacter(size, codePoint);
    const Handle<ImageAsset> expected = reference.GetTextureForCharacter(size, codePoint);
    const FontAsset::PackedGlyph& g = record.packedGlyphs[record.glyphIndex.at(codePoint)];
    const FontAsset::PackedGlyph& r = expectedRecord.packedGlyphs[expectedRecord.glyphIndex.at(codePoint)];
    ASSERT_EQ(g.x1 - g.x0, r.x1 - r.x0);
    ASSERT_EQ(g.y1 - g.y0, r.y1 - r.y0);
    for (int y = 0; y < g.y1 - g.y0; ++y)
    {
        EXPECT_EQ(std::memcmp(atlas->GetPixels() + (g.y0 + y) * atlas->GetWidth() + g.x0,
                              expected->GetPixels() + (r.y0 + y) * expected->GetWidth() + r.x0,
                              static_cast<size_t>(g.x1 - g.x0)),
                  0)
            << codePoint;
    }
}

size_t BigEndian16(const std::vector<uint8_t>& bytes, size_t at)
{
    return (static_cast<size_t>(bytes[at]) << 8) | bytes[at + 1];
}

size_t BigEndian32(const std::vector<uint8_t>& bytes, size_t at)
{
    return (BigEndian16(bytes, at) << 16) | BigEndian16(bytes, at + 2);
}

// The offset of a font's table, from its table directory.
size_t FindTable(const std::vector<uint8_t>& font, const char* tag)
{
    for (size_t i = 0; i < BigEndian16(font, 4); ++i)
    {
        const size_t record = 12 + i * 16;
        if (std::memcmp(&font[record], tag, 4) == 0)
        {
            return BigEndian32(font, record + 8);
        }
    }
    return 0;
}

// Where a TrueType font's glyph outlines lie: "glyf", "loca" and the form of the offsets in "loca".
struct GlyphTables
{
    size_t glyf = 0;
    size_t loca = 0;
    bool longOffsets = false;

    explicit GlyphTables(const std::vector<uint8_t>& font)
        : glyf(FindTable(font, "glyf")), loca(FindTable(font, "loca")),
          longOffsets(BigEndian16(font, FindTable(font, "head") + 50) != 0)
    {
    }

    size_t Outline(const std::vector<uint8_t>& font, size_t glyph) const
    {
        return glyf + (longOffsets ? BigEndian32(font, loca + glyph * 4) : BigEndian16(font, loca + glyph * 2) * 2);
    }
};

// Fonts on which the font reader read past the font's bytes, asserted, or made the rectangle packer
// dereference null, read from a data package as the player reads them and drawn by a text box: each is
// refused with its reason, or loads and draws what can be drawn safely, the rest empty.
TEST_F(FontAssetTest, MalformedFontsInAPackageAreRefusedOrDrawOnlyWhatIsSafe)
{
    const struct
    {
        const char* file;
        // Null: the font loads.
        const char* reason;
        std::vector<int32_t> empty;
    } kCases[] = {
        {"font-cff-operand-assert-initfont.otf", "its CFF outlines are malformed", {}},
        {"font-table-offset-overread-initfont.ttf", "its character map's encoding records run past the end", {}},
        {"font-cmap-overread-advance.otf", "its Unicode character map's glyph array runs past the end", {}},
        {"font-huge-glyph-pack-null-deref.ttf", nullptr, {'g', 'y', 0x6F22}},
        {"font-glyf-overread-glyphshape.ttf", nullptr, {0x6F22}},
    };
    Tvr::Test::TempFolder folder("tvr-bad-fonts");
    const std::string packagePath = folder / "data.tvk";
    mtar_t tar;
    ASSERT_EQ(mtar_open(&tar, packagePath.c_str(), "w"), MTAR_ESUCCESS);
    for (const auto& c : kCases)
    {
        std::vector<uint8_t> bytes = Tvr::Test::ReadFileBytes((std::string(TVR_TEST_DATA_DIR) + "/" + c.file).c_str());
        ASSERT_FALSE(bytes.empty()) << c.file;
        if (std::strcmp(c.file, "font-cff-operand-assert-initfont.otf") == 0)
        {
            // Its descender lies above its ascender as well, which alone refuses it: set right (-200), so that
            // its CFF dictionary is what the reader stops at.
            const size_t hhea = FindTable(bytes, "hhea");
            ASSERT_NE(hhea, 0u);
            bytes[hhea + 6] = 0xFF;
            bytes[hhea + 7] = 0x38;
        }
        const std::string name = std::string("fonts/") + c.file;
        ASSERT_EQ(mtar_write_file_header(&tar, name.c_str(), static_cast<unsigned>(bytes.size())), MTAR_ESUCCESS);
        ASSERT_EQ(mtar_write_data(&tar, bytes.data(), static_cast<unsigned>(bytes.size())), MTAR_ESUCCESS);
    }
    ASSERT_EQ(mtar_finalize(&tar), MTAR_ESUCCESS);
    mtar_close(&tar);
    auto* packageStorage = ObjectTracker::CreateObject<PackageStorage>(mPool);
    Handle<StorageInterface> package(packageStorage);
    ASSERT_TRUE(packageStorage->AddSourcePackage(packagePath.c_str()));
    Handle<AssetDatabase> database = AssetDatabase::ForPool(mPool);
    database->SetStorage(package);
    Database()->AddUniqueCharacters("gy\xE6\xBC\xA2");

    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.file);
        Tvr::Test::LogCapture log;
        Handle<FontAsset> font = database->LoadAsset<FontAsset>((std::string("fonts/") + c.file).c_str(), true);
        ASSERT_TRUE(font.Valid());
        if (c.reason != nullptr)
        {
            EXPECT_TRUE(font->IsLoadFailed());
            EXPECT_FALSE(font->Loaded());
            EXPECT_TRUE(log.Contains(c.reason));
            continue;
        }
        ASSERT_TRUE(font->Loaded());
        Handle<TextComponent> box = AddTextBox("Agy \xE6\xBC\xA2", 20);
        box->SetFont(font);
        RunFrame();
        RunFrame();
        ASSERT_TRUE(font->HasTextureForSize(20));
        EXPECT_TRUE(DrawsSomething(*font.Get(), 20, 'A'));
        for (const int32_t codePoint : c.empty)
        {
            EXPECT_FALSE(DrawsSomething(*font.Get(), 20, codePoint)) << codePoint;
        }
        EXPECT_TRUE(log.Contains("cannot be drawn safely"));
        EXPECT_GT(font->GetAdvanceForCharacter(20, 'A', 'g'), 0.0f);
        mScene->RemoveObject(ObjectOf(box));
    }
    database->SetStorage(mRoot->GetPlainFileStorage());
}

// The checks made before the font reader sees a font pass every glyph of real fonts: TrueType outlines
// with components (DejaVu Sans) and CFF charstrings with subroutines (Font Awesome), which then draw.
TEST_F(FontAssetTest, EveryGlyphOfRealFontsPassesTheChecksAndCffOutlinesDraw)
{
    for (const char* path : {TVR_DEJAVU_SANS, TVR_FONT_AWESOME_OTF})
    {
        SCOPED_TRACE(path);
        const std::vector<uint8_t> bytes = Tvr::Test::ReadFileBytes(path);
        FontValidator validator;
        ASSERT_TRUE(validator.Open(bytes.data(), static_cast<int>(bytes.size()))) << validator.GetError();
        ASSERT_GT(validator.GetGlyphCount(), 700);
        int unusable = 0;
        for (int glyph = 0; glyph < validator.GetGlyphCount(); ++glyph)
        {
            unusable += validator.GlyphUsable(glyph) ? 0 : 1;
        }
        EXPECT_EQ(unusable, 0);
    }
    Handle<FontAsset> icons = Tvr::Test::LoadFontFile(mPool, TVR_FONT_AWESOME_OTF, "fonts/FontAwesome.otf");
    ASSERT_TRUE(icons->Loaded());
    Tvr::Test::LogCapture log;
    icons->RenderCharacters(24, {0xF000, 0xF0C0, ' '});
    EXPECT_TRUE(DrawsSomething(*icons.Get(), 24, 0xF000));
    EXPECT_TRUE(DrawsSomething(*icons.Get(), 24, 0xF0C0));
    EXPECT_GT(icons->GetEmHeight(24), 0.0f);
    EXPECT_TRUE(log.Messages().empty());
}

// A composite glyph that contains itself would recurse for ever in the font reader, and one whose
// component is placed by matching points makes it assert: each such glyph draws empty while the rest of
// the font draws as before.
TEST_F(FontAssetTest, CompositeGlyphsTheReaderCannotDrawAreLeftOutOfTheAtlas)
{
    const std::vector<uint8_t> real = Tvr::Test::ReadFileBytes(TVR_DEJAVU_SANS);
    // DejaVu Sans builds eacute (glyph 171) from e and acute.
    const size_t eacute = GlyphTables(real).Outline(real, 171);
    ASSERT_EQ(real[eacute], 0xFF);
    ASSERT_EQ(real[eacute + 1], 0xFF);
    std::vector<uint8_t> loop = real;
    loop[eacute + 12] = 0;
    loop[eacute + 13] = 171;
    std::vector<uint8_t> matched = real;
    matched[eacute + 11] &= static_cast<uint8_t>(~2u);
    for (const std::vector<uint8_t>* bytes : {&loop, &matched})
    {
        Handle<FontAsset> font(ObjectTracker::CreateObject<FontAsset>(mPool));
        font->SetPath(bytes == &loop ? "loop.ttf" : "matched.ttf");
        SCOPED_TRACE(font->GetPath());
        auto* copy = new uint8_t[bytes->size()];
        std::copy(bytes->begin(), bytes->end(), copy);
        ASSERT_FALSE(font->DecodeRawData(copy, static_cast<int>(bytes->size())));
        Tvr::Test::LogCapture log;
        font->RenderCharacters(24, {'e', 0xE9, 'A'});
        mFont->RenderCharacters(24, {'e', 0xE9, 'A'});
        EXPECT_TRUE(log.Contains("1 of 3 glyphs cannot be drawn safely"));
        EXPECT_FALSE(DrawsSomething(*font.Get(), 24, 0xE9));
        EXPECT_TRUE(DrawsSomething(*mFont.Get(), 24, 0xE9));
        for (const int codePoint : {'e', 'A'})
        {
            ExpectSameGlyph(*font.Get(), *mFont.Get(), 24, codePoint);
        }
    }
}

// A glyph whose box says it ends lower than its outline does hands the rasteriser edges above its first
// row, which fail its checks (the shared library ends the program there): that glyph draws empty with a
// message, and the glyphs around it draw as in the undamaged font.
TEST_F(FontAssetTest, AGlyphTheRasteriserFindsDamagedDrawsEmpty)
{
    std::vector<uint8_t> bytes = Tvr::Test::ReadFileBytes(TVR_DEJAVU_SANS);
    // DejaVu Sans's comma is glyph 15; its box's top (yMax, at 8) drops by 300 units.
    const size_t comma = GlyphTables(bytes).Outline(bytes, 15);
    const int yMax = static_cast<int16_t>(BigEndian16(bytes, comma + 8)) - 300;
    bytes[comma + 8] = static_cast<uint8_t>((yMax >> 8) & 0xFF);
    bytes[comma + 9] = static_cast<uint8_t>(yMax & 0xFF);
    Handle<FontAsset> font(ObjectTracker::CreateObject<FontAsset>(mPool));
    font->SetPath("damaged.ttf");
    auto* copy = new uint8_t[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), copy);
    ASSERT_FALSE(font->DecodeRawData(copy, static_cast<int>(bytes.size())));
    const std::vector<int32_t> text = {'A', ',', 'e'};
    Tvr::Test::LogCapture log;
    font->RenderCharacters(24, text);
    mFont->RenderCharacters(24, text);
    EXPECT_TRUE(log.Contains("the outlines of 1 of 3 glyphs are damaged; they draw empty"));
    EXPECT_FALSE(DrawsSomething(*font.Get(), 24, ','));
    const auto& reference = mFont->GetRecords().at(24);
    const Handle<ImageAsset> atlas = font->GetTextureForCharacter(24, 'A');
    const Handle<ImageAsset> expected = mFont->GetTextureForCharacter(24, 'A');
    for (const int codePoint : {'A', 'e'})
    {
        ASSERT_TRUE(DrawsSomething(*font.Get(), 24, codePoint));
        ExpectSameGlyph(*font.Get(), *mFont.Get(), 24, codePoint);
    }
    // Nothing of the damaged glyph is left in the atlas: only the two good glyphs' pixels are set.
    size_t lit = 0;
    size_t expectedLit = 0;
    for (int i = 0; i < atlas->GetWidth() * atlas->GetHeight(); ++i)
    {
        lit += atlas->GetPixels()[i] != 0 ? 1 : 0;
    }
    for (const int codePoint : {'A', 'e'})
    {
        const FontAsset::PackedGlyph& r = reference.packedGlyphs[reference.glyphIndex.at(codePoint)];
        for (int y = r.y0; y < r.y1; ++y)
        {
            for (int x = r.x0; x < r.x1; ++x)
            {
                expectedLit += expected->GetPixels()[y * expected->GetWidth() + x] != 0 ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(lit, expectedLit);
}

TEST_F(FontAssetTest, KeepsTheDecodedBytesAndDropsEverythingOnDiscard)
{
    uint8_t* bytes = nullptr;
    size_t size = 0;
    ASSERT_TRUE(mFont->GetRawData(&bytes, size, false));
    EXPECT_EQ(size, Tvr::Test::ReadFileBytes(TVR_DEJAVU_SANS).size());
    EXPECT_EQ(std::memcmp(bytes, "\0\1\0\0", 4), 0);
    mFont->RenderCharacters(16, {'A'});
    Handle<ImageAsset> atlas = mFont->GetTextureForCharacter(16, 'A');
    mFont->Discard();
    EXPECT_FALSE(mFont->Loaded());
    EXPECT_FALSE(mFont->HasTextureForSize(16));
    EXPECT_FALSE(atlas->Loaded());
    EXPECT_EQ(mFont->GetLineGap(16), 0.0f);
    // Font size 0 bakes nothing.
    Handle<FontAsset> again = Tvr::Test::LoadFontFile(mPool, TVR_DEJAVU_SANS, "fonts/DejaVuSans.ttf");
    again->RenderCharacters(0, {'A'});
    EXPECT_FALSE(again->HasTextureForSize(0));
}

TEST_F(FontAssetTest, BuiltInFontLoadsThroughTheAssetDatabase)
{
    // scripts/install-deps places Debian's Klee One there.
    AssetDatabase::SetInternalAssetDirectory(TVR_INTERNAL_ASSETS_DIR);
    Handle<AssetDatabase> database = AssetDatabase::ForPool(mPool);
    database->SetStorage(mRoot->GetPlainFileStorage());
    Handle<FontAsset> klee = database->LoadAsset<FontAsset>("__Internal/KleeOne-SemiBold.ttf", true);
    AssetDatabase::SetInternalAssetDirectory("");
    ASSERT_TRUE(klee.Valid());
    ASSERT_TRUE(klee->Loaded()) << "run scripts/install-deps";
    // A font for Japanese text: hiragana and kanji have glyphs of their own.
    EXPECT_GT(klee->GetAdvanceForCharacter(24, 0x3042, 0), 0.0f);
    EXPECT_NEAR(klee->GetLineGap(24),
                24.0f * (klee->GetAscender() - klee->GetDescender() + klee->GetLineGapUnits()) /
                    (klee->GetAscender() - klee->GetDescender()),
                1e-3f);
    klee->RenderCharacters(24, {0x3042, 0x6F22, 'A'});
    EXPECT_EQ(klee->GetTextureForCharacter(24, 'A')->GetWidth(), 128);
}

// Big-endian numbers of a font file.
uint32_t ReadBig(const std::vector<unsigned char>& bytes, size_t at, int size)
{
    uint32_t value = 0;
    for (int i = 0; i < size && at + static_cast<size_t>(i) < bytes.size(); ++i)
    {
        value = (value << 8) | bytes[at + static_cast<size_t>(i)];
    }
    return value;
}

// Offset of a table of the font's table directory; 0 when it has none.
size_t TableOffset(const std::vector<unsigned char>& bytes, const char* tag)
{
    const uint32_t count = ReadBig(bytes, 4, 2);
    for (uint32_t i = 0; i < count; ++i)
    {
        const size_t record = 12 + 16 * static_cast<size_t>(i);
        if (record + 16 <= bytes.size() && std::memcmp(bytes.data() + record, tag, 4) == 0)
        {
            return ReadBig(bytes, record + 8, 4);
        }
    }
    return 0;
}

TEST_F(FontAssetTest, GlyphsPastTheLongMetricsTakeTheLastLongAdvance)
{
    AssetDatabase::SetInternalAssetDirectory(TVR_INTERNAL_ASSETS_DIR);
    Handle<AssetDatabase> database = AssetDatabase::ForPool(mPool);
    database->SetStorage(mRoot->GetPlainFileStorage());
    Handle<FontAsset> klee = database->LoadAsset<FontAsset>("__Internal/KleeOne-SemiBold.ttf", true);
    AssetDatabase::SetInternalAssetDirectory("");
    ASSERT_TRUE(klee.Valid());
    ASSERT_TRUE(klee->Loaded()) << "run scripts/install-deps";

    // The expectation straight from the file's tables: "hhea" holds the number of long metrics, "hmtx"
    // the long metrics (advance, left side bearing) and then the side bearings of the glyphs after them.
    std::ifstream file(std::string(TVR_INTERNAL_ASSETS_DIR) + "/KleeOne-SemiBold.ttf", std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t hhea = TableOffset(bytes, "hhea");
    const size_t hmtx = TableOffset(bytes, "hmtx");
    ASSERT_NE(hhea, 0u);
    ASSERT_NE(hmtx, 0u);
    const uint32_t longMetrics = ReadBig(bytes, hhea + 34, 2);
    ASSERT_GT(longMetrics, 0u);
    const uint32_t lastAdvance = ReadBig(bytes, hmtx + (longMetrics - 1) * 4, 2);
    ASSERT_NE(lastAdvance, ReadBig(bytes, hmtx + longMetrics * 4, 2)) << "the entry after would tell a misread";

    // U+00A0 (no-break space) is one of the glyphs past the long metrics in this font.
    stbtt_fontinfo info;
    ASSERT_TRUE(stbtt_InitFont(&info, bytes.data(), 0));
    ASSERT_GE(stbtt_FindGlyphIndex(&info, 0xA0), static_cast<int>(longMetrics));
    const int unitSize = klee->GetAscender() - klee->GetDescender();
    EXPECT_FLOAT_EQ(klee->GetAdvanceForCharacter(unitSize, 0xA0, 0), static_cast<float>(lastAdvance));
    EXPECT_NEAR(klee->GetAdvanceForCharacter(24, 0xA0, 0), lastAdvance * 24.0f / unitSize, 1e-4f);
}

// Whether the address lies in a mapping of the named file (from /proc/self/maps).
bool InMappingOf(const void* address, const std::string& file)
{
    std::ifstream maps("/proc/self/maps");
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::string line;
    while (std::getline(maps, line))
    {
        unsigned long long start = 0;
        unsigned long long end = 0;
        if (std::sscanf(line.c_str(), "%llx-%llx", &start, &end) == 2 && at >= start && at < end)
        {
            return line.size() >= file.size() && line.compare(line.size() - file.size(), file.size(), file) == 0;
        }
    }
    return false;
}

TEST_F(FontAssetTest, AFontInAPackageFileIsReadInPlaceAndOutlivesThePackage)
{
    Tvr::Test::TempFolder folder("tvr-font-package");
    const std::string packagePath = folder / "data.tvk";
    const std::vector<uint8_t> bytes = Tvr::Test::ReadFileBytes(TVR_DEJAVU_SANS);
    mtar_t tar;
    ASSERT_EQ(mtar_open(&tar, packagePath.c_str(), "w"), MTAR_ESUCCESS);
    for (const char* name : {"fonts/Sync.ttf", "fonts/Background.ttf"})
    {
        ASSERT_EQ(mtar_write_file_header(&tar, name, static_cast<unsigned>(bytes.size())), MTAR_ESUCCESS);
        ASSERT_EQ(mtar_write_data(&tar, bytes.data(), static_cast<unsigned>(bytes.size())), MTAR_ESUCCESS);
    }
    ASSERT_EQ(mtar_finalize(&tar), MTAR_ESUCCESS);
    mtar_close(&tar);

    auto* packageStorage = ObjectTracker::CreateObject<PackageStorage>(mPool);
    Handle<StorageInterface> package(packageStorage);
    ASSERT_TRUE(packageStorage->AddSourcePackage(packagePath.c_str()));
    Handle<AssetDatabase> database = AssetDatabase::ForPool(mPool);
    database->SetStorage(package);
    Handle<FontAsset> sync = database->LoadAsset<FontAsset>("fonts/Sync.ttf", true);
    Handle<FontAsset> background = database->LoadAsset<FontAsset>("fonts/Background.ttf", false);
    Handle<JobManager> jobs = mRoot->GetJobManager();
    for (int pass = 0; pass < 5000 && background->IsLoadPending(); ++pass)
    {
        jobs->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The package goes away while both fonts still read their glyphs from it.
    database->SetStorage(mRoot->GetPlainFileStorage());
    package.Clear();

    for (const Handle<FontAsset>& font : {sync, background})
    {
        ASSERT_TRUE(font->Loaded()) << font->GetPath();
        uint8_t* held = nullptr;
        size_t size = 0;
        ASSERT_TRUE(font->GetRawData(&held, size, false));
        ASSERT_EQ(size, bytes.size());
        EXPECT_EQ(std::memcmp(held, bytes.data(), size), 0);
        // Read where the package file lies, not from a copy.
        EXPECT_TRUE(InMappingOf(held, packagePath)) << font->GetPath();
        EXPECT_EQ(font->GetAdvanceForCharacter(24, 'W', 'A'), mFont->GetAdvanceForCharacter(24, 'W', 'A'));
        font->RenderCharacters(24, {'A', 'g', 'W'});
        mFont->RenderCharacters(24, {'A', 'g', 'W'});
        Handle<ImageAsset> atlas = font->GetTextureForCharacter(24, 'g');
        Handle<ImageAsset> expected = mFont->GetTextureForCharacter(24, 'g');
        ASSERT_TRUE(atlas.Valid() && atlas->Loaded());
        ASSERT_EQ(atlas->GetWidth(), expected->GetWidth());
        EXPECT_EQ(std::memcmp(atlas->GetPixels(), expected->GetPixels(),
                              static_cast<size_t>(atlas->GetWidth()) * atlas->GetHeight()),
                  0);
    }
}

// Writes an atlas as a PNG for a person to look at: TVR_DUMP_ATLAS=<file> runs it.
TEST_F(FontAssetTest, DumpAtlasOnRequest)
{
    const char* target = std::getenv("TVR_DUMP_ATLAS");
    if (target == nullptr)
    {
        GTEST_SKIP() << "set TVR_DUMP_ATLAS to a file name to write the atlas";
    }
    std::vector<int32_t> codePoints;
    for (int c = 32; c < 127; ++c)
    {
        codePoints.push_back(c);
    }
    for (int c : {0xE9, 0x416, 0x3A9, 0x20AC})
    {
        codePoints.push_back(c);
    }
    mFont->RenderCharacters(24, codePoints);
    uint8_t* png = nullptr;
    size_t size = 0;
    mFont->GetTextureForCharacter(24, 'A')->CompressPNG(&png, size);
    ASSERT_NE(png, nullptr);
    std::ofstream(target, std::ios::binary).write(reinterpret_cast<const char*>(png), static_cast<long>(size));
    delete[] png;
}
} // namespace
} // namespace Tvr
