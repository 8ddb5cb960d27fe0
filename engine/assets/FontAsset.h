#pragma once

#include "engine/assets/Asset.h"
#include "engine/core/Handle.h"
#include "engine/core/Vector2.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct stbtt_fontinfo;
struct stbtt_pack_context;

namespace Tvr
{
class FontValidator;
class ImageAsset;

// A TrueType or OpenType font file: keeps the file's bytes, answers metric questions at a pixel size and
// bakes the glyphs of a list of code points at a pixel size into one one-channel atlas image, registered
// in the asset database as "<font path>_<size>" so that it reaches the host like any other image.
// Decoding may run on a worker; baking and every query are main-thread work.
class FontAsset : public Asset
{
public:
    // One glyph's place in the atlas, laid out as the packer writes it: the atlas rectangle in pixels,
    // then offsets from the pen (y down) and the advance.
    struct PackedGlyph
    {
        uint16_t x0, y0, x1, y1;
        float xoff, yoff, xadvance;
        float xoff2, yoff2;
    };

    // The packing of one baked pixel size.
    struct FontRecord
    {
        stbtt_pack_context* packContext = nullptr;
        Handle<ImageAsset> atlas;
        // One per baked code point, in list order; zeroed before packing, so a glyph that did not fit
        // draws an empty quad rather than garbage.
        PackedGlyph* packedGlyphs = nullptr;
        std::map<int32_t, int32_t> glyphIndex;
    };

    // Atlas sides a bake may grow to; a larger atlas would not fit a GL texture.
    static constexpr uint32_t kMinAtlasSide = 32;
    static constexpr uint32_t kMaxAtlasSide = 16384;
    // The empty rows a baked atlas keeps at least below its lowest glyph.
    static constexpr uint32_t kTrimMargin = 16;

    ~FontAsset() override;
    void Init() override;

    // Keeps the bytes (false) when they hold a font with its horizontal header and a non-zero height whose
    // structures the font reader can follow safely (FontValidator); anything else is a failed load, logged
    // with its reason, that keeps nothing (true: the caller releases the bytes).
    bool DecodeRawData(const uint8_t* data, int size) override;
    // The bytes are read glyph by glyph for the asset's whole life: mapped bytes spare a copy.
    bool KeepsFileBytes() const override { return true; }
    void DecodeSharedData(const std::shared_ptr<const uint8_t>& data, int size) override;
    // Releases the bytes and every baked size; the atlas images stay registered without pixels.
    void Discard() override;
    bool Loaded() const override { return mFontBytes != nullptr; }
    // Why the last load kept no font, as it was logged ("the file is empty", "it is not a usable TrueType or
    // OpenType font: <the reader's reason>"); empty after a good load.
    const std::string& GetLoadProblem() const { return mLoadProblem; }
    // The stored bytes themselves (true: they stay the asset's).
    bool GetRawData(uint8_t** data, size_t& size, bool encode) override;
    Handle<Asset> CreateDecodeTarget() override { return MakeDecodeTarget(*this); }
    void TakeDecodedData(Asset& decoded) override;

    /* Baking */
    // Bakes the listed code points at the size into that size's atlas. The atlas side follows from the
    // number of code points and the size; it grows (and the glyphs are packed again) while they do not
    // fit, up to kMaxAtlasSide, past which the glyphs that do not fit are logged; the rows below the glyphs
    // are then trimmed (the width stays the side, the height a power of two). A glyph whose outline
    // cannot be read safely, or that is larger than the largest atlas or 16 line heights, is left out and
    // draws empty.
    void RenderCharacters(int pixelSize, const std::vector<int32_t>& codePoints);
    bool HasTextureForSize(int pixelSize) const { return mRecords.count(pixelSize) != 0; }
    // The atlas of the size (every glyph of a size is in one atlas); empty for an unbaked size.
    Handle<ImageAsset> GetTextureForCharacter(int pixelSize, int codePoint) const;
    // One character's box at the pen, y up, and its atlas rectangle. With baselineFactor 1 the glyph
    // hangs on the baseline at pen.y; with 0 its lower edge sits on pen.y. Writes nothing for an unbaked
    // size; a code point that was not baked uses the first baked one.
    void GetQuadForCharacter(int pixelSize, float baselineFactor, int codePoint, float& textureLeft, float& textureTop,
                             float& textureRight, float& textureBottom, Vector2& lowerLeft, Vector2& upperRight,
                             Vector2 pen) const;

    /* Metrics in pixels at a size; 0 while no font is loaded */
    // Advance including kerning with the next code point; 0 for a line feed.
    float GetAdvanceForCharacter(int pixelSize, int codePoint, int nextCodePoint) const;
    // Distance between baselines: ascender - descender + line gap, scaled.
    float GetLineGap(int pixelSize) const;
    // Height and width of the box of the capital letter M.
    float GetEmHeight(int pixelSize) const;
    float GetEmWidth(int pixelSize) const;
    // Pixels per font unit at the size: size / (ascender - descender).
    float GetScale(int pixelSize) const;

    /* Header values in font units, for callers that check them */
    int GetAscender() const { return mAscender; }
    int GetDescender() const { return mDescender; }
    int GetLineGapUnits() const { return mLineGap; }
    int GetGlyphCount() const;
    // The atlas side of a first bake of count code points at the size: 2 * sqrt(count) * size rounded
    // up to a power of two, at least kMinAtlasSide.
    static uint32_t ComputeAtlasSide(size_t count, int pixelSize);
    const std::map<int32_t, FontRecord>& GetRecords() const { return mRecords; }

private:
    // Drops what was loaded and reads the font's tables; false (a failed load) for bytes that are not a
    // usable font. The caller keeps the bytes alive as mFontBytes when this succeeds.
    bool ReadFont(const uint8_t* data, int size);
    void ReleaseRecord(FontRecord& record);
    void EmBox(int pixelSize, float& width, float& height) const;
    // The positions in codePoints of the glyphs that can be baked at the size: their outlines are safe to
    // read and their packed rectangles no larger than the largest atlas.
    std::vector<int32_t> BakeableGlyphs(int pixelSize, const std::vector<int32_t>& codePoints) const;
    // Packs the code points at the positions into a side x side square and renders them into the atlas,
    // which gets the side's width and only the rows the glyphs reach (see the definition); true when every
    // glyph fitted. A square too small renders nothing unless renderUnfitted (the largest side) says so.
    // unrendered counts the glyphs whose outlines the rasteriser found damaged: they are left empty.
    bool Pack(FontRecord& record, ImageAsset& atlas, uint32_t side, int pixelSize,
              const std::vector<int32_t>& codePoints, const std::vector<int32_t>& positions, bool renderUnfitted,
              int& unrendered);

    std::shared_ptr<const uint8_t> mFontBytes;
    std::string mLoadProblem;
    int32_t mByteCount = 0;
    stbtt_fontinfo* mFontInfo = nullptr;
    // Checked the bytes before stb_truetype read them; answers which glyphs it may draw.
    FontValidator* mValidator = nullptr;
    std::map<int32_t, FontRecord> mRecords;
    int32_t mAscender = 0;
    int32_t mDescender = 0;
    int32_t mLineGap = 0;
};
} // namespace Tvr
