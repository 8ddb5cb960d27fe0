#include "engine/assets/FontAsset.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/FontValidator.h"
#include "engine/assets/ImageAsset.h"
#include "engine/core/Log.h"

#include <stb/stb_rect_pack.h>

namespace
{
// Failed consistency checks of the font reader on this thread (see below).
thread_local int tFailedFontChecks = 0;
} // namespace

// stb_truetype's rasteriser checks its own arithmetic with assertions, and a damaged outline fails them (an
// edge that ends above the glyph's box, for one): the shared library would end the program there. This
// private copy counts a failed check instead, and the glyph that failed one draws empty. Its writes stay in
// the glyph's rectangle whatever the checks say.
#define STBTT_STATIC
#define STBTT_assert(x) ((x) ? (void)0 : (void)++tFailedFontChecks)
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

namespace Tvr
{
static_assert(sizeof(FontAsset::PackedGlyph) == sizeof(stbtt_packedchar) &&
                  offsetof(FontAsset::PackedGlyph, yoff2) == offsetof(stbtt_packedchar, yoff2),
              "the packer writes the glyph records in place");

namespace
{
constexpr int kOversampling = 2;
constexpr int kPadding = 1;
// No real glyph reaches this many times the font's line height (ascender to descender) in either direction.
constexpr int kMaxGlyphLines = 16;

uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t side = 1;
    while (side < value && side < 0x80000000u)
    {
        side <<= 1;
    }
    return side;
}
} // namespace

FontAsset::~FontAsset()
{
    Discard();
}

void FontAsset::Init()
{
    Asset::Init();
    mFontBytes.reset();
    mByteCount = 0;
    mFontInfo = nullptr;
    mValidator = nullptr;
}

bool FontAsset::ReadFont(const uint8_t* data, int size)
{
    if (mFontBytes != nullptr)
    {
        // A reloaded font loses all baked sizes.
        Discard();
    }
    SetLoadFailed(false);
    mLoadProblem.clear();
    if (data == nullptr || size < 1)
    {
        mLoadProblem = "the file is empty or could not be read";
        SetLoadFailed(true);
        return false;
    }
    // stb_truetype follows whatever offsets the bytes hold: it sees them only once the validator has walked
    // the same way through them, and only when both arrive at the same places.
    auto validator = std::make_unique<FontValidator>();
    auto info = std::make_unique<stbtt_fontinfo>();
    const char* reason = nullptr;
    if (!validator->Open(data, size))
    {
        reason = validator->GetError();
    }
    else if (stbtt_InitFont(info.get(), data, 0) == 0 ||
             static_cast<uint32_t>(info->index_map) != validator->GetIndexMapOffset() ||
             (info->cff.size != 0) != validator->IsCff() || info->numGlyphs != validator->GetGlyphCount())
    {
        reason = "the font reader does not accept it";
    }
    if (reason != nullptr)
    {
        TVR_LOG_MESSAGE("Font '%s' is not a usable TrueType or OpenType font: %s.", GetPath(), reason);
        mLoadProblem = std::string("it is not a usable TrueType or OpenType font: ") + reason;
        mAscender = mDescender = mLineGap = 0;
        SetLoadFailed(true);
        return false;
    }
    mAscender = validator->GetAscender();
    mDescender = validator->GetDescender();
    mLineGap = validator->GetLineGap();
    mValidator = validator.release();
    mFontInfo = info.release();
    mByteCount = size;
    return true;
}

bool FontAsset::DecodeRawData(const uint8_t* data, int size)
{
    if (!ReadFont(data, size))
    {
        return true;
    }
    mFontBytes = std::shared_ptr<const uint8_t>(data, std::default_delete<const uint8_t[]>());
    return false;
}

void FontAsset::DecodeSharedData(const std::shared_ptr<const uint8_t>& data, int size)
{
    if (ReadFont(data.get(), size))
    {
        mFontBytes = data;
    }
}

void FontAsset::ReleaseRecord(FontRecord& record)
{
    if (record.packContext != nullptr)
    {
        // Releases the node array and pack information with the C allocator.
        stbtt_PackEnd(record.packContext);
        delete record.packContext;
        record.packContext = nullptr;
    }
    delete[] record.packedGlyphs;
    record.packedGlyphs = nullptr;
}

void FontAsset::Discard()
{
    mFontBytes.reset();
    mByteCount = 0;
    delete mFontInfo;
    mFontInfo = nullptr;
    delete mValidator;
    mValidator = nullptr;
    for (auto& [size, record] : mRecords)
    {
        if (record.atlas.Valid())
        {
            // The image stays registered under its name and is refilled by the next bake of the size.
            record.atlas->Discard();
        }
        ReleaseRecord(record);
    }
    mRecords.clear();
}

bool FontAsset::GetRawData(uint8_t** data, size_t& size, bool)
{
    // Written out, never changed: mapped bytes are read-only.
    *data = const_cast<uint8_t*>(mFontBytes.get());
    size = static_cast<size_t>(mByteCount);
    return true;
}

void FontAsset::TakeDecodedData(Asset& decoded)
{
    auto& source = static_cast<FontAsset&>(decoded);
    Discard();
    mFontBytes = std::move(source.mFontBytes);
    mByteCount = source.mByteCount;
    mFontInfo = source.mFontInfo;
    mValidator = source.mValidator;
    mAscender = source.mAscender;
    mDescender = source.mDescender;
    mLineGap = source.mLineGap;
    mLoadProblem = std::move(source.mLoadProblem);
    source.mByteCount = 0;
    source.mFontInfo = nullptr;
    source.mValidator = nullptr;
}

int FontAsset::GetGlyphCount() const
{
    return mFontInfo != nullptr ? mFontInfo->numGlyphs : 0;
}

uint32_t FontAsset::ComputeAtlasSide(size_t count, int pixelSize)
{
    const double wanted = 2.0 * std::sqrt(static_cast<double>(count)) * pixelSize;
    const uint32_t truncated = wanted >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(wanted);
    const uint32_t side = NextPowerOfTwo(truncated);
    return side < kMinAtlasSide ? kMinAtlasSide : side;
}

std::vector<int32_t> FontAsset::BakeableGlyphs(int pixelSize, const std::vector<int32_t>& codePoints) const
{
    // The packer's scale and rectangle: the glyph's box at the size, oversampled, plus the padding.
    const float scale = stbtt_ScaleForPixelHeight(mFontInfo, static_cast<float>(pixelSize)) * kOversampling;
    std::vector<int32_t> positions;
    positions.reserve(codePoints.size());
    for (size_t i = 0; i < codePoints.size(); ++i)
    {
        const int glyph = stbtt_FindGlyphIndex(mFontInfo, mValidator->LookupCodePoint(codePoints[i]));
        if (!mValidator->GlyphUsable(glyph))
        {
            continue;
        }
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        if (stbtt_GetGlyphBox(mFontInfo, glyph, &x0, &y0, &x1, &y1) != 0)
        {
            // The packer turns the scaled box into ints: a box too large for that is far too large to bake.
            bool representable = true;
            for (const int corner : {x0, y0, x1, y1})
            {
                representable = representable && std::fabs(static_cast<double>(corner) * scale) < 1073741824.0;
            }
            if (!representable)
            {
                continue;
            }
            int left = 0;
            int top = 0;
            int right = 0;
            int bottom = 0;
            stbtt_GetGlyphBitmapBoxSubpixel(mFontInfo, glyph, scale, scale, 0.0f, 0.0f, &left, &top, &right, &bottom);
            const int64_t width = int64_t{right} - left + kPadding + kOversampling - 1;
            const int64_t height = int64_t{bottom} - top + kPadding + kOversampling - 1;
            // An inverted box would hand the packer and the rasteriser negative sizes; a glyph many times
            // the size of the font's line is a malformed one that would only blow the atlas up.
            const int64_t largest = std::min<int64_t>(
                kMaxAtlasSide, int64_t{kMaxGlyphLines} * pixelSize * kOversampling + kPadding + kOversampling);
            if (right < left || bottom < top || width > largest || height > largest)
            {
                continue;
            }
        }
        positions.push_back(static_cast<int32_t>(i));
    }
    return positions;
}

bool FontAsset::Pack(FontRecord& record, ImageAsset& atlas, uint32_t side, int pixelSize,
                     const std::vector<int32_t>& codePoints, const std::vector<int32_t>& positions, bool renderUnfitted,
                     int& unrendered)
{
    unrendered = 0;
    const int count = static_cast<int>(codePoints.size());
    ReleaseRecord(record);
    record.packContext = new stbtt_pack_context();
    record.packedGlyphs = new PackedGlyph[count]();
    const int width = static_cast<int>(side);
    // No pixels yet: the rectangles are placed first, so that the atlas is made only as high as they reach.
    if (stbtt_PackBegin(record.packContext, nullptr, width, width, 0, kPadding, nullptr) == 0)
    {
        delete record.packContext;
        record.packContext = nullptr;
        return false;
    }
    record.packContext->h_oversample = kOversampling;
    record.packContext->v_oversample = kOversampling;
    // The steps of stbtt_PackFontRanges, over the bakeable glyphs only; the others keep empty records.
    const size_t n = positions.size();
    std::vector<int> bakeable(n);
    std::vector<stbtt_packedchar> packed(n);
    std::vector<stbrp_rect> rects(n);
    for (size_t k = 0; k < n; ++k)
    {
        bakeable[k] = mValidator->LookupCodePoint(codePoints[static_cast<size_t>(positions[k])]);
    }
    stbtt_pack_range range = {};
    range.font_size = static_cast<float>(pixelSize);
    range.first_unicode_codepoint_in_range = 0;
    range.array_of_unicode_codepoints = bakeable.data();
    range.num_chars = static_cast<int>(n);
    range.chardata_for_range = packed.data();
    int gathered = 0;
    if (n > 0)
    {
        gathered = stbtt_PackFontRangesGatherRects(record.packContext, mFontInfo, &range, 1, rects.data());
        stbtt_PackFontRangesPackRects(record.packContext, rects.data(), gathered);
    }
    bool allPlaced = true;
    uint32_t bottom = 0;
    for (int k = 0; k < gathered; ++k)
    {
        const stbrp_rect& rect = rects[static_cast<size_t>(k)];
        allPlaced = allPlaced && rect.was_packed != 0;
        if (rect.was_packed != 0)
        {
            bottom = std::max(bottom, static_cast<uint32_t>(rect.y) + static_cast<uint32_t>(rect.h));
        }
    }
    if (!allPlaced && !renderUnfitted)
    {
        return false;
    }
    // The packer fills the square from its top row down, so the rows below the lowest glyph would never be
    // sampled: the atlas has the side's width and only the first rows, the least power of two that holds
    // every glyph with kTrimMargin empty rows below. Each mip level is then the top of the square's level
    // (a level's texel averages the same rows in both), and the glyphs sample as they would from the
    // square wherever a box is drawn no smaller than 1 / kTrimMargin. The GPU's copy of a large size's atlas
    // is often a quarter or an eighth of the square, and the square is never made in memory.
    const uint32_t height =
        allPlaced ? std::min(side, std::max(kMinAtlasSide, NextPowerOfTwo(bottom + kTrimMargin))) : side;
    if (!atlas.Loaded() || atlas.GetChannels() != 1 || static_cast<uint32_t>(atlas.GetWidth()) != side ||
        static_cast<uint32_t>(atlas.GetHeight()) != height)
    {
        atlas.SetRawData(new uint8_t[static_cast<size_t>(side) * height], width, static_cast<int>(height), 1);
    }
    std::memset(atlas.GetPixels(), 0, static_cast<size_t>(side) * height);
    record.packContext->pixels = atlas.GetPixels();
    record.packContext->height = static_cast<int>(height);
    if (n == 0)
    {
        return true;
    }
    // One glyph at a time, so that a glyph the rasteriser's checks fail on is known: its pixels are cleared
    // and its record stays empty. A code point without a glyph shares the first such one's record, as the
    // packer would have it.
    bool fitted = true;
    int missing = -1;
    for (size_t k = 0; k < n; ++k)
    {
        stbrp_rect& rect = rects[k];
        if (rect.was_packed == 0)
        {
            fitted = false;
            continue;
        }
        if (rect.w == 0 && rect.h == 0)
        {
            if (missing < 0)
            {
                fitted = false;
            }
            else
            {
                packed[k] = packed[static_cast<size_t>(missing)];
            }
            continue;
        }
        stbtt_pack_range one = range;
        one.array_of_unicode_codepoints = &bakeable[k];
        one.num_chars = 1;
        one.chardata_for_range = &packed[k];
        tFailedFontChecks = 0;
        stbtt_PackFontRangesRenderIntoRects(record.packContext, mFontInfo, &one, 1, &rect);
        if (tFailedFontChecks != 0)
        {
            ++unrendered;
            packed[k] = stbtt_packedchar();
            // The packer keeps each rectangle inside the square, and the atlas holds every placed one's rows.
            for (int y = rect.y; y < rect.y + rect.h; ++y)
            {
                std::memset(atlas.GetPixels() + static_cast<size_t>(y) * side + static_cast<size_t>(rect.x), 0,
                            static_cast<size_t>(rect.w));
            }
        }
        else if (missing < 0 && stbtt_FindGlyphIndex(mFontInfo, bakeable[k]) == 0)
        {
            missing = static_cast<int>(k);
        }
    }
    tFailedFontChecks = 0;
    for (size_t k = 0; k < n; ++k)
    {
        std::memcpy(&record.packedGlyphs[positions[k]], &packed[k], sizeof(PackedGlyph));
    }
    return fitted && allPlaced;
}

void FontAsset::RenderCharacters(int pixelSize, const std::vector<int32_t>& codePoints)
{
    if (!Loaded() || codePoints.empty() || pixelSize < 1)
    {
        return;
    }
    FontRecord& record = mRecords[pixelSize];
    Handle<ImageAsset> atlas = record.atlas;
    uint32_t side = ComputeAtlasSide(codePoints.size(), pixelSize);
    if (!atlas.Valid())
    {
        const std::string name = std::string(GetPath()) + "_" + std::to_string(pixelSize);
        Handle<AssetDatabase> database = AssetDatabase::ForPool(GetPool());
        if (database.Valid())
        {
            atlas = database->CreateAsset<ImageAsset>(name.c_str());
        }
        if (!atlas.Valid())
        {
            atlas = Handle<ImageAsset>(ObjectTracker::CreateObject<ImageAsset>(GetPool()));
            atlas->SetPath(name.c_str());
        }
        record.atlas = atlas;
    }
    // An atlas that exists keeps its side (its width: the height may have been trimmed) unless the list no
    // longer fits it (also when its pixels went once the GPU had them).
    if ((atlas->Loaded() || atlas->PixelsReleasedOnUpload()) && atlas->GetChannels() == 1 &&
        atlas->GetWidth() >= atlas->GetHeight())
    {
        const uint32_t existing = static_cast<uint32_t>(atlas->GetWidth());
        side = existing > side ? existing : side;
    }
    if (side > kMaxAtlasSide)
    {
        TVR_LOG_MESSAGE("Font '%s' at %d px: %zu glyphs want a %u x %u atlas; the atlas stops at %u.", GetPath(),
                        pixelSize, codePoints.size(), side, side, kMaxAtlasSide);
        side = kMaxAtlasSide;
    }
    const std::vector<int32_t> positions = BakeableGlyphs(pixelSize, codePoints);
    if (positions.size() < codePoints.size())
    {
        TVR_LOG_MESSAGE("Font '%s' at %d px: %zu of %zu glyphs cannot be drawn safely or are larger than any "
                        "atlas; they draw empty.",
                        GetPath(), pixelSize, codePoints.size() - positions.size(), codePoints.size());
    }
    bool packed = false;
    int unrendered = 0;
    while (true)
    {
        packed = Pack(record, *atlas.Get(), side, pixelSize, codePoints, positions, side >= kMaxAtlasSide, unrendered);
        if (packed || side >= kMaxAtlasSide)
        {
            break;
        }
        side *= 2;
    }
    if (!packed)
    {
        TVR_LOG_MESSAGE("Font '%s' at %d px: not every one of %zu glyphs fits a %u x %u atlas; the rest draw empty.",
                        GetPath(), pixelSize, codePoints.size(), side, side);
    }
    if (unrendered > 0)
    {
        TVR_LOG_MESSAGE("Font '%s' at %d px: the outlines of %d of %zu glyphs are damaged; they draw empty.", GetPath(),
                        pixelSize, unrendered, codePoints.size());
    }
    atlas->SetNeedsUpload(true);
    atlas->SetMipsDirty(true);
    record.glyphIndex.clear();
    for (size_t i = 0; i < codePoints.size(); ++i)
    {
        record.glyphIndex[codePoints[i]] = static_cast<int32_t>(i);
    }
}

Handle<ImageAsset> FontAsset::GetTextureForCharacter(int pixelSize, int) const
{
    const auto found = mRecords.find(pixelSize);
    return found != mRecords.end() ? found->second.atlas : Handle<ImageAsset>();
}

void FontAsset::GetQuadForCharacter(int pixelSize, float baselineFactor, int codePoint, float& textureLeft,
                                    float& textureTop, float& textureRight, float& textureBottom, Vector2& lowerLeft,
                                    Vector2& upperRight, Vector2 pen) const
{
    const auto found = mRecords.find(pixelSize);
    if (found == mRecords.end() || found->second.packedGlyphs == nullptr || !found->second.atlas.Valid())
    {
        return;
    }
    const FontRecord& record = found->second;
    const auto entry = record.glyphIndex.find(codePoint);
    const int index = entry != record.glyphIndex.end() ? entry->second : 0;
    const PackedGlyph& g = record.packedGlyphs[index];
    const float w = static_cast<float>(record.atlas->GetWidth());
    const float h = static_cast<float>(record.atlas->GetHeight());
    if (w <= 0.0f || h <= 0.0f)
    {
        return;
    }
    const float x = pen.x;
    const float y = pen.y;
    textureLeft = g.x0 / w;
    textureTop = g.y0 / h;
    textureRight = g.x1 / w;
    textureBottom = g.y1 / h;
    const float d = baselineFactor * ((y + g.yoff2) - y);
    lowerLeft = Vector2(x + g.xoff, y - d);
    upperRight = Vector2(x + g.xoff2, (y + ((y + g.yoff2) - (y + g.yoff))) - d);
}

float FontAsset::GetScale(int pixelSize) const
{
    const int height = mAscender - mDescender;
    return height != 0 ? static_cast<float>(pixelSize) / static_cast<float>(height) : 0.0f;
}

float FontAsset::GetAdvanceForCharacter(int pixelSize, int codePoint, int nextCodePoint) const
{
    if (!Loaded() || codePoint == 10)
    {
        return 0.0f;
    }
    const int glyph = codePoint >= 0 ? stbtt_FindGlyphIndex(mFontInfo, codePoint) : 0;
    const int next = nextCodePoint >= 0 ? stbtt_FindGlyphIndex(mFontInfo, nextCodePoint) : 0;
    // stb_truetype's kerning look-up reads the pair tables unchecked: the validator gives its answer with
    // every step bounded.
    const int kern = mValidator->GetKernAdvance(glyph, next);
    return static_cast<float>(mValidator->GetAdvanceWidth(glyph) + kern) * GetScale(pixelSize);
}

float FontAsset::GetLineGap(int pixelSize) const
{
    if (!Loaded())
    {
        return 0.0f;
    }
    return GetScale(pixelSize) * static_cast<float>(mAscender - mDescender + mLineGap);
}

void FontAsset::EmBox(int pixelSize, float& width, float& height) const
{
    width = 0.0f;
    height = 0.0f;
    if (!Loaded())
    {
        return;
    }
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    const int glyph = stbtt_FindGlyphIndex(mFontInfo, 77);
    if (!mValidator->GlyphUsable(glyph) || stbtt_GetGlyphBox(mFontInfo, glyph, &x0, &y0, &x1, &y1) == 0)
    {
        return;
    }
    width = static_cast<float>(int64_t{x1} - x0) * GetScale(pixelSize);
    height = static_cast<float>(int64_t{y1} - y0) * GetScale(pixelSize);
}

float FontAsset::GetEmHeight(int pixelSize) const
{
    float width = 0.0f;
    float height = 0.0f;
    EmBox(pixelSize, width, height);
    return height;
}

float FontAsset::GetEmWidth(int pixelSize) const
{
    float width = 0.0f;
    float height = 0.0f;
    EmBox(pixelSize, width, height);
    return width;
}
} // namespace Tvr
