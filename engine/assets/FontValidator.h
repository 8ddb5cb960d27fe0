#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tvr
{
// Walks what stb_truetype will read in a font's bytes before it reads it. stb_truetype trusts every offset,
// count and operand it finds, never learns where the bytes end and asserts on forms it does not know, so
// each structure it follows is walked here first, in the same steps, with every read checked against the
// byte count: the table directory, the header tables, the character map and the CFF indexes and
// dictionaries when the font is opened; a glyph's metrics and outline (TrueType contours and components, or
// a CFF charstring with its subroutines) the first time the glyph is asked for.
//
// Open runs on the decoding thread; GlyphUsable (which keeps its answers) on the main thread only.
class FontValidator
{
public:
    // A component nests at most this deep, and a glyph (with its components) has at most this many
    // outline points, so that no font can make drawing one glyph recurse or allocate without bound.
    static constexpr int kMaxComponentDepth = 8;
    static constexpr int kMaxComponents = 256;
    static constexpr uint32_t kMaxGlyphVertices = 1u << 16;
    // How far (in line heights) a TrueType outline may stray outside the box its glyph's header gives.
    static constexpr int kBoxMarginLines = 4;
    // Operators a CFF charstring may run, subroutines included.
    static constexpr uint32_t kMaxCharstringOperators = 1u << 16;

    // Checks the font-wide structures of the bytes, which must outlive the validator. False, with the
    // reason in GetError, for bytes stb_truetype must not be given.
    bool Open(const uint8_t* data, int size);
    const char* GetError() const { return mError.c_str(); }

    /* Header values (after a successful Open) */
    int GetAscender() const { return mAscender; }
    int GetDescender() const { return mDescender; }
    int GetLineGap() const { return mLineGap; }
    // The advance width in font units of a glyph from "hmtx" (the last long metric's beyond them); 0 when
    // the table does not hold it.
    int GetAdvanceWidth(int glyph) const;
    // What stb_truetype's kerning of the pair gives ("GPOS" pair adjustment when the font has that table,
    // else "kern"), read with every step checked; 0 where the tables are cut short.
    int GetKernAdvance(int glyph1, int glyph2) const;

    // A code point stb_truetype looks up as it would the given one, without reading outside the character
    // map: a negative one finds glyph 0 in every map but the byte map, where it would read before the map.
    int LookupCodePoint(int codePoint) const { return codePoint < 0 && mMapFormat == 0 ? 0x7FFFFFFF : codePoint; }

    // Offsets stb_truetype's own reading arrives at, for a check that both read the font alike.
    uint32_t GetIndexMapOffset() const { return mIndexMap; }
    int GetGlyphCount() const { return mGlyphCount; }
    bool IsCff() const { return mCff.offset != 0; }

    // Whether stb_truetype may measure and draw the glyph: its metrics and outline lie inside the bytes,
    // its components nest boundedly and without loops, its charstring stays inside its buffers and ends.
    bool GlyphUsable(int glyph);

private:
    struct Span
    {
        uint32_t offset = 0;
        uint32_t length = 0;
    };
    // A CFF buffer as stb_truetype walks it: data, size and cursor. A buffer marked open is one that
    // stb_truetype believes larger than the bytes behind it (the whole table is handed to it as 512 MB), so
    // a step past its end here is a read past the font there.
    struct CffBuffer
    {
        const uint8_t* data = nullptr;
        int32_t size = 0;
        int32_t cursor = 0;
        bool open = false;
    };
    enum class GlyphState : uint8_t
    {
        Unknown,
        Checking,
        Usable,
        Unusable,
    };
    enum class Outline
    {
        Usable,
        Unusable,
        // The component chain went deeper than allowed below a glyph that may itself be fine.
        TooDeep,
    };

    bool Fail(const char* reason);
    bool Has(uint64_t offset, uint64_t count) const { return offset <= mSize && count <= mSize - offset; }
    uint16_t U16(uint64_t offset) const;
    uint32_t U32(uint64_t offset) const;
    // A binary search over count records of size bytes from start, sorted by the key range [first, last]
    // that bounds gives for a record's offset: the record whose range holds the key, none (index -1), or
    // cutShort when a record it looks at lies past the end of the file.
    struct RecordSearch
    {
        bool cutShort = false;
        int64_t index = -1;
        uint64_t record = 0;
    };
    template <class Bounds>
    RecordSearch SearchRecords(uint64_t start, int64_t count, uint64_t size, int64_t key, Bounds bounds) const;
    bool CheckCharacterMap(uint32_t cmap);
    bool CheckSegmentMap(uint32_t map);
    bool HorizontalMetricsInside(int glyph) const;
    Outline CheckTrueTypeGlyph(int glyph, int depth);
    bool CheckSimpleOutline(uint32_t at, int contours, uint32_t& vertices);
    // Whether a point lies within the glyph's box (from its header) widened by kBoxMarginLines on every side:
    // the rasteriser's work grows with how far an outline strays from the box it draws into.
    bool NearBox(const int16_t box[4], float x, float y) const;
    int GposKernAdvance(int glyph1, int glyph2) const;
    int KernTableAdvance(int glyph1, int glyph2) const;

    /* The CFF walk, one step of stb_truetype's reader each */
    bool OpenCff();
    bool CheckCharstring(int glyph);
    uint8_t CffGet8(CffBuffer& b);
    uint8_t CffPeek8(CffBuffer& b);
    void CffSeek(CffBuffer& b, int64_t offset);
    void CffSkip(CffBuffer& b, int64_t count) { CffSeek(b, static_cast<int64_t>(b.cursor) + count); }
    uint32_t CffGet(CffBuffer& b, int count);
    CffBuffer CffRange(const CffBuffer& b, int64_t offset, int64_t size);
    CffBuffer CffGetIndex(CffBuffer& b);
    uint32_t CffInt(CffBuffer& b);
    void CffSkipOperand(CffBuffer& b);
    CffBuffer CffDictGet(CffBuffer& b, int key);
    void CffDictGetInts(CffBuffer& b, int key, int count, uint32_t* out);
    CffBuffer CffIndexGet(CffBuffer b, int index);
    CffBuffer CffGetSubrs(CffBuffer cff, CffBuffer fontDict);
    CffBuffer CffGetSubr(CffBuffer index, int number);
    CffBuffer CffGlyphSubrs(int glyph);

    const uint8_t* mData = nullptr;
    uint32_t mSize = 0;
    std::string mError;
    Span mCmap, mHead, mHhea, mHmtx, mMaxp, mLoca, mGlyf, mKern, mGpos, mCff;
    int mAscender = 0;
    int mDescender = 0;
    int mLineGap = 0;
    int mLongMetricCount = 0;
    int mGlyphCount = 0;
    int mIndexToLocFormat = 0;
    uint32_t mIndexMap = 0;
    int mMapFormat = 0;
    // The CFF structures stb_truetype keeps from its start-up.
    CffBuffer mCffTop, mCharstrings, mGlobalSubrs, mSubrs, mFontDicts, mFdSelect;
    bool mCid = false;
    // Set by any step at which stb_truetype would read past the bytes or assert.
    bool mCffBad = false;
    std::vector<GlyphState> mStates;
    // Outline points of each glyph found usable (TrueType), for the bound on composites; and the height of
    // its component tree.
    std::vector<uint32_t> mVertexCounts;
    std::vector<uint8_t> mHeights;
    // The header box (x min, y min, x max, y max) of each glyph found usable with an outline.
    std::vector<std::array<int16_t, 4>> mBoxes;
    std::vector<uint8_t> mFlags;
    std::vector<std::array<int16_t, 2>> mPoints;
};
} // namespace Tvr
