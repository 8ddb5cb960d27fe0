#include "engine/assets/FontAsset.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ImageAsset.h"
#include "engine/core/Log.h"

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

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
uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

int16_t ReadI16(const uint8_t* p)
{
    return static_cast<int16_t>(ReadU16(p));
}

uint32_t ReadU32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

struct TableSpan
{
    uint32_t offset = 0;
    uint32_t length = 0;
    bool found = false;
};

// The table directory at offset 0, checked against the byte count: stb_truetype itself reads tables
// without knowing where the bytes end, so nothing reaches it before every table lies inside them.
bool FindTables(const uint8_t* data, int size, const char* const* tags, TableSpan* spans, int tagCount)
{
    if (size < 12)
    {
        return false;
    }
    const uint32_t version = ReadU32(data);
    if (version != 0x00010000u && version != 0x74727565u /* true */ && version != 0x4F54544Fu /* OTTO */)
    {
        return false;
    }
    const uint32_t tableCount = ReadU16(data + 4);
    if (12u + tableCount * 16u > static_cast<uint32_t>(size))
    {
        return false;
    }
    for (uint32_t i = 0; i < tableCount; ++i)
    {
        const uint8_t* record = data + 12 + i * 16;
        const uint32_t offset = ReadU32(record + 8);
        const uint32_t length = ReadU32(record + 12);
        if (offset > static_cast<uint32_t>(size) || length > static_cast<uint32_t>(size) - offset)
        {
            return false;
        }
        for (int t = 0; t < tagCount; ++t)
        {
            if (std::memcmp(record, tags[t], 4) == 0)
            {
                spans[t] = {offset, length, true};
            }
        }
    }
    return true;
}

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
}

bool FontAsset::ReadTables(const uint8_t* data, int size)
{
    static const char* const kTags[] = {"cmap", "head", "hhea", "hmtx", "maxp"};
    TableSpan spans[5];
    if (!FindTables(data, size, kTags, spans, 5))
    {
        return false;
    }
    const TableSpan& head = spans[1];
    const TableSpan& hhea = spans[2];
    const TableSpan& hmtx = spans[3];
    if (!spans[0].found || !head.found || head.length < 54 || !hhea.found || hhea.length < 36 || !hmtx.found ||
        !spans[4].found || spans[4].length < 6)
    {
        return false;
    }
    mAscender = ReadI16(data + hhea.offset + 4);
    mDescender = ReadI16(data + hhea.offset + 6);
    mLineGap = ReadI16(data + hhea.offset + 8);
    mLongMetricCount = ReadU16(data + hhea.offset + 34);
    mHmtxOffset = hmtx.offset;
    mHmtxLength = hmtx.length;
    return mAscender - mDescender != 0;
}

bool FontAsset::ReadFont(const uint8_t* data, int size)
{
    if (mFontBytes != nullptr)
    {
        // A reloaded font loses all baked sizes.
        Discard();
    }
    SetLoadFailed(false);
    if (data == nullptr || size < 1)
    {
        SetLoadFailed(true);
        return false;
    }
    auto info = std::make_unique<stbtt_fontinfo>();
    if (!ReadTables(data, size) || stbtt_InitFont(info.get(), data, 0) == 0)
    {
        TVR_LOG_MESSAGE("Font '%s' is not a usable TrueType or OpenType font.", GetPath());
        mAscender = mDescender = mLineGap = 0;
        SetLoadFailed(true);
        return false;
    }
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
    mAscender = source.mAscender;
    mDescender = source.mDescender;
    mLineGap = source.mLineGap;
    mHmtxOffset = source.mHmtxOffset;
    mHmtxLength = source.mHmtxLength;
    mLongMetricCount = source.mLongMetricCount;
    source.mByteCount = 0;
    source.mFontInfo = nullptr;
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

bool FontAsset::Pack(FontRecord& record, uint8_t* pixels, int width, int height, int pixelSize,
                     const std::vector<int32_t>& codePoints)
{
    const int count = static_cast<int>(codePoints.size());
    ReleaseRecord(record);
    record.packContext = new stbtt_pack_context();
    record.packedGlyphs = new PackedGlyph[count]();
    // Clears the pixels as well.
    if (stbtt_PackBegin(record.packContext, pixels, width, height, 0, 1, nullptr) == 0)
    {
        delete record.packContext;
        record.packContext = nullptr;
        return false;
    }
    record.packContext->h_oversample = 2;
    record.packContext->v_oversample = 2;
    stbtt_pack_range range = {};
    range.font_size = static_cast<float>(pixelSize);
    range.first_unicode_codepoint_in_range = 0;
    range.array_of_unicode_codepoints = const_cast<int*>(codePoints.data());
    range.num_chars = count;
    range.chardata_for_range = reinterpret_cast<stbtt_packedchar*>(record.packedGlyphs);
    return stbtt_PackFontRanges(record.packContext, mFontBytes.get(), 0, &range, 1) != 0;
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
    // An atlas that exists keeps its size unless the list no longer fits it.
    if (atlas->Loaded() && atlas->GetChannels() == 1 && atlas->GetWidth() == atlas->GetHeight())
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
    bool packed = false;
    while (true)
    {
        if (!atlas->Loaded() || atlas->GetChannels() != 1 || static_cast<uint32_t>(atlas->GetWidth()) != side ||
            static_cast<uint32_t>(atlas->GetHeight()) != side)
        {
            atlas->SetRawData(new uint8_t[static_cast<size_t>(side) * side], static_cast<int>(side),
                              static_cast<int>(side), 1);
        }
        packed =
            Pack(record, atlas->GetPixels(), static_cast<int>(side), static_cast<int>(side), pixelSize, codePoints);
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

int FontAsset::AdvanceWidthUnits(int glyph) const
{
    if (mLongMetricCount <= 0)
    {
        return 0;
    }
    const uint32_t metric = static_cast<uint32_t>(glyph < mLongMetricCount ? glyph : mLongMetricCount - 1);
    if (metric * 4u + 2u > mHmtxLength)
    {
        return 0;
    }
    return ReadU16(mFontBytes.get() + mHmtxOffset + metric * 4u);
}

float FontAsset::GetAdvanceForCharacter(int pixelSize, int codePoint, int nextCodePoint) const
{
    if (!Loaded() || codePoint == 10)
    {
        return 0.0f;
    }
    const int glyph = codePoint >= 0 ? stbtt_FindGlyphIndex(mFontInfo, codePoint) : 0;
    const int next = nextCodePoint >= 0 ? stbtt_FindGlyphIndex(mFontInfo, nextCodePoint) : 0;
    const int kern = stbtt_GetGlyphKernAdvance(mFontInfo, glyph, next);
    return static_cast<float>(AdvanceWidthUnits(glyph) + kern) * GetScale(pixelSize);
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
    if (stbtt_GetGlyphBox(mFontInfo, stbtt_FindGlyphIndex(mFontInfo, 77), &x0, &y0, &x1, &y1) == 0)
    {
        return;
    }
    width = static_cast<float>(x1 - x0) * GetScale(pixelSize);
    height = static_cast<float>(y1 - y0) * GetScale(pixelSize);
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
