/*
 * Walks a font file's tables and glyph outlines along the paths stb_truetype takes, testing reads
 * against the file's size, so that bytes which would lead that reader astray are refused first.
 * Opening a font locates its tables, checks the font-wide ones and, as its last act, sizes the
 * per-glyph caches, so glyph queries need a successful open. A glyph's outline is judged when
 * first asked for and the verdict is cached, by walking its "glyf" data or by a dry run of its CFF
 * charstring. Kerning is looked up separately and comes out as 0 where it cannot be followed. The
 * CFF helpers share the sticky mCffBad flag: after a bad step they go on with zeros or empty
 * buffers, so a walk is trusted only once the flag has been tested. The font's bytes are
 * referenced, not copied, and must outlive the validator.
 */
#include "engine/assets/FontValidator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <tuple>
#include <utility>

// Sections: [OPEN] the font-wide tables; [CMAP] the character map; [GLYF] TrueType outlines; [KERN] kerning
// read with bounds; [CFF] the CFF walk that shadows stb_truetype's CFF reader.

namespace Tvr
{
namespace
{
// stb_truetype hands the CFF table to its reader as a buffer of this size, whatever the table's length.
constexpr int64_t kStbCffBufferSize = 512 * 1024 * 1024;

// The pen of a CFF charstring as stb_truetype moves it, for the values it converts to integers and the
// points it counts.
struct CharstringPen
{
    // Where the current contour began; Close compares the pen with it.
    float firstX = 0.0f;
    float firstY = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    // One per move, line or curve, closing lines included. CheckCharstring holds it against
    // kMaxGlyphVertices.
    uint32_t vertices = 0;
    // Sticky: once a coordinate has left int's range, later good ones do not clear it.
    bool bad = false;

    // Counts one vertex however many values it is given: a curve passes its end point and both
    // control points, six values, because stb_truetype stores all of them in a single vertex.
    void Vertex(std::initializer_list<float> values)
    {
        for (const float value : values)
        {
            // stb_truetype converts each to an int: a value outside int's range has no defined conversion.
            if (!(std::fabs(value) < 2147483648.0f))
            {
                // The comparison is negated so that a NaN, which compares false with everything,
                // ends up here too. The bound is 2^31, the first float above int's range.
                bad = true;
            }
        }
        ++vertices;
    }
    // Adds the closing line only when the pen is away from the contour's start: a contour begun at
    // (10, 10) gains a vertex if it ends at (50, 10) and none if it ends at (10, 10).
    void Close()
    {
        if (firstX != x || firstY != y)
        {
            Vertex({firstX, firstY});
        }
    }
    // The previous contour has to be closed before its start is overwritten. On the first move the
    // start and the pen are both still (0, 0), so nothing is added.
    void MoveTo(float dx, float dy)
    {
        Close();
        firstX = x = x + dx;
        firstY = y = y + dy;
        Vertex({x, y});
    }
    void LineTo(float dx, float dy)
    {
        x += dx;
        y += dy;
        Vertex({x, y});
    }
    // Each pair of deltas counts from the point before it, not from the curve's start. From (0,
    // 0), the deltas (10, 0), (5, 5), (0, 10) give control points (10, 0) and (15, 5) and the end
    // point (15, 15).
    void CurveTo(float dx1, float dy1, float dx2, float dy2, float dx3, float dy3)
    {
        const float cx1 = x + dx1;
        const float cy1 = y + dy1;
        const float cx2 = cx1 + dx2;
        const float cy2 = cy1 + dy2;
        x = cx2 + dx3;
        y = cy2 + dy3;
        Vertex({x, y, cx1, cy1, cx2, cy2});
    }
};

// Keeps the low 32 bits and reads them as signed, which reproduces a wrapped int sum without
// overflowing one: 0xFFFFFFFF becomes -1 and 0x80000000 becomes -2147483648.
int32_t Wrap32(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}
} // namespace

/* [OPEN] */

bool FontValidator::Fail(const char* reason)
{
    mError = reason;
    // The constant result lets a caller record the reason and leave in one statement, as in
    // "return Fail(...)" or "inside || Fail(...)".
    return false;
}

// Big-endian, as font files are: the bytes 1 and 2 give 258. There is no bounds test here or in
// U32, so the caller must already know that the bytes lie inside the file.
uint16_t FontValidator::U16(uint64_t offset) const
{
    return static_cast<uint16_t>((mData[offset] << 8) | mData[offset + 1]);
}

// The bytes are widened to unsigned before the shift; as an int, a first byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t FontValidator::U32(uint64_t offset) const
{
    return (static_cast<uint32_t>(mData[offset]) << 24) | (static_cast<uint32_t>(mData[offset + 1]) << 16) |
           (static_cast<uint32_t>(mData[offset + 2]) << 8) | static_cast<uint32_t>(mData[offset + 3]);
}

// May be called again on the same object: everything from an earlier font is reset first. On false
// the reason is in mError and the per-glyph caches are still empty, so no glyph may be asked
// about.
bool FontValidator::Open(const uint8_t* data, int size)
{
    *this = FontValidator();
    mData = data;
    // Null data or a size of zero or less counts as an empty file, which the length test below
    // then refuses.
    mSize = data != nullptr && size > 0 ? static_cast<uint32_t>(size) : 0;
    if (mSize < 12)
    {
        return Fail("too short for a table directory");
    }
    const uint32_t version = U32(0);
    if (version != 0x00010000u && version != 0x74727565u /* true */ && version != 0x4F54544Fu /* OTTO */)
    {
        return Fail("not a TrueType or OpenType font");
    }
    const uint32_t tableCount = U16(4);
    if (!Has(12, uint64_t{tableCount} * 16))
    {
        return Fail("its table directory runs past the end of the file");
    }
    struct Wanted
    {
        const char* tag;
        Span* span;
        // Kept apart from the span because a first record with offset 0 also counts as found: a
        // later duplicate of the tag must not take its place.
        bool found;
    };
    // Tags are compared as four bytes, hence the trailing space in "CFF ".
    Wanted wanted[] = {{"cmap", &mCmap, false}, {"head", &mHead, false}, {"hhea", &mHhea, false},
                       {"hmtx", &mHmtx, false}, {"maxp", &mMaxp, false}, {"loca", &mLoca, false},
                       {"glyf", &mGlyf, false}, {"kern", &mKern, false}, {"GPOS", &mGpos, false},
                       {"CFF ", &mCff, false}};
    for (uint32_t i = 0; i < tableCount; ++i)
    {
        // A record is 16 bytes, with the tag first, the offset at 8 and the length at 12, after a
        // 12-byte header. Record 2 therefore starts at byte 44 and has its offset at 52 and its
        // length at 56.
        const uint64_t record = 12 + uint64_t{i} * 16;
        const uint32_t offset = U32(record + 8);
        const uint32_t length = U32(record + 12);
        // Applies to each record of the directory, so one table out of bounds refuses the font
        // even when nothing here would read that table.
        if (!Has(offset, length))
        {
            return Fail("a table lies outside the file");
        }
        // The first record of a tag is the one stb_truetype reads; an offset of 0 is a missing table to it.
        for (Wanted& w : wanted)
        {
            if (!w.found && std::memcmp(mData + record, w.tag, 4) == 0)
            {
                *w.span = {offset, length};
                w.found = true;
            }
        }
    }
    if (mCmap.offset == 0 || mHead.offset == 0 || mHhea.offset == 0 || mHmtx.offset == 0)
    {
        return Fail("a table it needs (cmap, head, hhea or hmtx) is missing");
    }
    // The lengths cover the header fields read below: "hhea" is read up to byte 35, "maxp" up to
    // byte 5 and "head" up to byte 51.
    if (mHead.length < 54 || mHhea.length < 36 || mMaxp.offset == 0 || mMaxp.length < 6)
    {
        return Fail("a header table (head, hhea or maxp) is missing or too short");
    }
    // The three are signed: a stored 0xFE0C is -500. Descenders normally lie below zero, so an
    // ascender of 1900 with a descender of -500 makes a line height of 2400 units.
    mAscender = static_cast<int16_t>(U16(mHhea.offset + 4));
    mDescender = static_cast<int16_t>(U16(mHhea.offset + 6));
    mLineGap = static_cast<int16_t>(U16(mHhea.offset + 8));
    mLongMetricCount = U16(mHhea.offset + 34);
    mGlyphCount = U16(mMaxp.offset + 4);
    mIndexToLocFormat = U16(mHead.offset + 50);
    // The line height sets the scale: turned upside down it would have the rasteriser draw every glyph
    // mirrored into its box, which stb_truetype's rasteriser asserts against.
    if (mAscender - mDescender <= 0)
    {
        return Fail("its ascender does not lie above its descender");
    }
    // The size of the per-glyph caches. TrueType outlines go by the count in "maxp"; for CFF it is
    // replaced below by the number of charstrings, which GlyphUsable then uses as its upper bound.
    size_t glyphStates = static_cast<size_t>(mGlyphCount);
    if (mGlyf.offset != 0)
    {
        if (mLoca.offset == 0)
        {
            return Fail("it has glyph outlines but no glyph locations");
        }
        // With "glyf" present the CFF table is never read.
        mCff = Span();
    }
    else
    {
        if (mCff.offset == 0)
        {
            return Fail("it has neither TrueType nor CFF outlines");
        }
        if (!OpenCff())
        {
            // OpenCff has already recorded its reason, and so has CheckCharacterMap below.
            return false;
        }
        // The first two bytes of an INDEX are its count. They are read through a copy so that the
        // cursor of mCharstrings stays where it is.
        CffBuffer charstrings = mCharstrings;
        CffSeek(charstrings, 0);
        glyphStates = CffGet(charstrings, 2);
    }
    if (!CheckCharacterMap(mCmap.offset))
    {
        return false;
    }
    // Done last, once the font as a whole is accepted. Every glyph starts as Unknown, and its
    // outline is walked on first request.
    mStates.assign(glyphStates, GlyphState::Unknown);
    mVertexCounts.assign(glyphStates, 0);
    mHeights.assign(glyphStates, 0);
    // Boxes serve the placement check of composite TrueType glyphs; a CFF font has no use for
    // them.
    mBoxes.assign(IsCff() ? 0 : glyphStates, std::array<int16_t, 4>{});
    return true;
}

// In font units. Glyphs past the last long metric share its advance: with 3 long metrics, glyph 10
// reads metric 2, at byte 8 of "hmtx". A negative glyph, a font without long metrics or a table
// too short for the entry gives 0.
int FontValidator::GetAdvanceWidth(int glyph) const
{
    if (mLongMetricCount <= 0 || glyph < 0)
    {
        return 0;
    }
    const uint32_t metric = static_cast<uint32_t>(glyph < mLongMetricCount ? glyph : mLongMetricCount - 1);
    // A long metric is four bytes, but only the advance in its first two is read, hence the 2.
    if (uint64_t{metric} * 4 + 2 > mHmtx.length)
    {
        return 0;
    }
    return U16(uint64_t{mHmtx.offset} + metric * 4u);
}

bool FontValidator::HorizontalMetricsInside(int glyph) const
{
    // The reads of stb_truetype's horizontal metrics: the glyph's long metric, or the last long metric's
    // advance and the glyph's entry in the side-bearing array after them.
    const int64_t hmtx = mHmtx.offset;
    const int64_t longs = mLongMetricCount;
    if (glyph < longs)
    {
        return Has(static_cast<uint64_t>(hmtx + 4 * int64_t{glyph}), 4);
    }
    // With no long metrics at all this lies four bytes before the table and may be negative. It is
    // therefore worked out signed and tested before it is converted to an unsigned offset.
    const int64_t last = hmtx + 4 * (longs - 1);
    // With 3 long metrics, glyph 5 takes its advance from byte 8 of the table and its bearing from
    // byte 12 + 2 * 2 = 16.
    const int64_t bearing = hmtx + 4 * longs + 2 * (int64_t{glyph} - longs);
    return last >= 0 && Has(static_cast<uint64_t>(last), 2) && Has(static_cast<uint64_t>(bearing), 2);
}

// True means that stb_truetype can be given the glyph, not that it draws something: an empty glyph
// is usable too. Outline verdicts are cached, which is why this is not const; the metrics test
// runs on each call.
bool FontValidator::GlyphUsable(int glyph)
{
    if (glyph < 0 || !HorizontalMetricsInside(glyph))
    {
        return false;
    }
    if (IsCff())
    {
        // A charstring that does not exist makes stb_truetype assert.
        if (static_cast<size_t>(glyph) >= mStates.size())
        {
            return false;
        }
        GlyphState& state = mStates[static_cast<size_t>(glyph)];
        if (state == GlyphState::Unknown)
        {
            state = CheckCharstring(glyph) ? GlyphState::Usable : GlyphState::Unusable;
        }
        return state == GlyphState::Usable;
    }
    // stb_truetype draws nothing for a glyph past the count.
    if (glyph >= mGlyphCount)
    {
        return true;
    }
    // Depth 0 marks the glyph the walk starts from, the one at which nesting that goes too deep
    // becomes a lasting verdict.
    return CheckTrueTypeGlyph(glyph, 0) == Outline::Usable;
}

/* [CMAP] */

bool FontValidator::CheckCharacterMap(uint32_t cmap)
{
    if (!Has(cmap, 4))
    {
        return Fail("its character map is cut short");
    }
    const uint32_t count = U16(uint64_t{cmap} + 2);
    if (!Has(uint64_t{cmap} + 4, uint64_t{count} * 8))
    {
        return Fail("its character map's encoding records run past the end of the file");
    }
    // stb_truetype takes the last Unicode encoding record, with its offset added in 32 bits.
    uint32_t map = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Records of 8 bytes follow the 4-byte header: platform, encoding, then the subtable's
        // offset from the start of "cmap".
        const uint64_t record = uint64_t{cmap} + 4 + uint64_t{i} * 8;
        const uint16_t platform = U16(record);
        const uint16_t encoding = U16(record + 2);
        // Platform 0 counts with any encoding, platform 3 with 1 or 10. As each match overwrites
        // the one before, records (0, 3), (3, 1), (3, 10) in that order select the third.
        if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))
        {
            // stb_truetype reads a 32-bit value into a signed int: one with the top bit set has no defined
            // result there (and lies outside any font this reader takes).
            if (U32(record + 4) >= 0x80000000u)
            {
                return Fail("its character map's encoding records point outside the file");
            }
            // Both terms lie below 2^31, so the sum cannot wrap. Whether it lies inside the file
            // is tested after the loop, for the record that won.
            map = cmap + U32(record + 4);
        }
    }
    mIndexMap = map;
    // "cmap" itself lies at a non-zero offset, so 0 can only mean that no record matched.
    if (map == 0)
    {
        return Fail("it has no Unicode character map");
    }
    if (!Has(map, 2))
    {
        return Fail("its Unicode character map lies outside the file");
    }
    const uint16_t format = U16(map);
    mMapFormat = format;
    bool inside = false;
    switch (format)
    {
    // A length of 6 or less covers no code point, so no glyph byte is read and the length needs no
    // test. A length of 262 covers code points 0 to 255, at bytes 6 to 261.
    case 0:
        // Code point c reads the byte at 6 + c, for c below the table's length - 6.
        inside = Has(map, 4) && (U16(uint64_t{map} + 2) <= 6 || Has(map, U16(uint64_t{map} + 2)));
        break;
    // Glyph ids of two bytes follow a 10-byte header whose last field is their count: 100 entries
    // need 210 bytes.
    case 6:
        inside = Has(map, 10) && Has(uint64_t{map} + 10, uint64_t{U16(uint64_t{map} + 8)} * 2);
        break;
    // Returns directly because the segment check records reasons of its own.
    case 4:
        return CheckSegmentMap(map);
    case 12:
    case 13:
    {
        // Groups of 12 bytes follow a 16-byte header. The count is a full 32-bit value, so the
        // product is formed in 64 bits; in 32 it could wrap to a small size and pass.
        inside = Has(map, 16) && Has(uint64_t{map} + 16, uint64_t{U32(uint64_t{map} + 12)} * 12);
        // Character codes and glyph ids end far below 2^31; the reader's 32-bit reads go wrong above it.
        const uint64_t end = inside ? uint64_t{map} + 16 + uint64_t{U32(uint64_t{map} + 12)} * 12 : 0;
        // Steps through all three fields of every group. When the groups do not fit the file the
        // end is 0 and the loop does not run, leaving the report to the return at the bottom.
        for (uint64_t at = uint64_t{map} + 16; at < end; at += 4)
        {
            if (U32(at) >= 0x80000000u)
            {
                return Fail("its Unicode character map holds codes beyond any character");
            }
        }
        break;
    }
    default:
    {
        char reason[96];
        std::snprintf(reason, sizeof(reason), "its Unicode character map has a form (format %u) the reader lacks",
                      static_cast<unsigned>(format));
        return Fail(reason);
    }
    }
    return inside || Fail("its Unicode character map runs past the end of the file");
}

bool FontValidator::CheckSegmentMap(uint32_t map)
{
    if (!Has(map, 14))
    {
        return Fail("its Unicode character map is cut short");
    }
    // The table stores this count, the search range and the range shift doubled, as byte
    // distances; halving turns them into numbers of segments.
    const uint64_t segments = U16(uint64_t{map} + 6) >> 1;
    const uint32_t searchRange = U16(uint64_t{map} + 8) >> 1;
    const uint32_t entrySelector = U16(uint64_t{map} + 10);
    const uint64_t rangeShift = U16(uint64_t{map} + 12) >> 1;
    // stb_truetype's binary search steps by the table's own search fields rather than its segment count:
    // the furthest segment it can reach is the range shift plus every halving of the search range.
    uint64_t reach = rangeShift;
    // For 10 segments the usual fields give a search range of 8, a selector of 3 and a range shift
    // of 2. The reach is then 2 + 4 + 2 + 1 = 9, exactly the last segment. Fields that do not
    // match the segment count can lead further.
    uint32_t step = searchRange;
    for (uint32_t k = 0; k < entrySelector && step != 0; ++k)
    {
        step >>= 1;
        reach += step;
    }
    const uint64_t endCodes = uint64_t{map} + 14;
    // Two bytes of padding separate the end codes from the start codes. With 10 segments the end
    // codes begin at byte 14 of the subtable, the start codes at 36, the deltas at 56 and the
    // range offsets at 76.
    const uint64_t startCodes = endCodes + segments * 2 + 2;
    const uint64_t rangeOffsets = endCodes + segments * 6 + 2;
    // The four arrays are read at every segment up to the reach; the range offsets' array is the last.
    if (!Has(rangeOffsets + reach * 2, 2))
    {
        return Fail("its Unicode character map's segments run past the end of the file");
    }
    for (uint64_t item = 0; item <= reach; ++item)
    {
        const uint16_t rangeOffset = U16(rangeOffsets + item * 2);
        const uint16_t first = U16(startCodes + item * 2);
        const uint16_t last = U16(endCodes + item * 2);
        // A range offset of 0 means that the glyph comes from the delta alone, and a segment whose
        // first code lies above its last matches no code. Neither leads to a read of the glyph
        // array.
        if (rangeOffset == 0 || first > last)
        {
            continue;
        }
        // A range offset counts from its own position in the file, and the last code has the
        // furthest entry, so testing that one covers the segment. An entry at byte 80 holding 20,
        // for codes 65 to 90, reaches byte 80 + 20 + 50 = 150.
        if (!Has(rangeOffsets + item * 2 + rangeOffset + uint64_t(last - first) * 2u, 2))
        {
            return Fail("its Unicode character map's glyph array runs past the end of the file");
        }
    }
    return true;
}

/* [GLYF] */

FontValidator::Outline FontValidator::CheckTrueTypeGlyph(int glyph, int depth)
{
    if (glyph >= mGlyphCount || mIndexToLocFormat >= 2)
    {
        // stb_truetype finds no outline for either: the glyph is empty.
        return Outline::Usable;
    }
    // Held by reference across the recursion below, which is sound because mStates is not resized
    // during a walk.
    GlyphState& state = mStates[static_cast<size_t>(glyph)];
    switch (state)
    {
    case GlyphState::Usable:
        return Outline::Usable;
    case GlyphState::Unusable:
        return Outline::Unusable;
    case GlyphState::Checking:
        // A component that contains itself: stb_truetype would recurse for ever.
        return Outline::Unusable;
    case GlyphState::Unknown:
        break;
    }
    // Tested after the cache, so a glyph settled earlier is answered at any depth. The nesting
    // hidden behind such an answer is accounted for by mHeights.
    if (depth > kMaxComponentDepth)
    {
        return Outline::TooDeep;
    }
    const size_t index = static_cast<size_t>(glyph);
    // Records a verdict together with the two numbers a composite needs from its parts: the vertex
    // count, and the height, which is the number of component levels below the glyph. A simple
    // glyph has height 0. Every final verdict goes through here, so the three caches stay in step.
    auto settle = [&](GlyphState result, uint32_t vertices, int height)
    {
        state = result;
        mVertexCounts[index] = vertices;
        mHeights[index] = static_cast<uint8_t>(height);
        return result == GlyphState::Usable ? Outline::Usable : Outline::Unusable;
    };

    // stb_truetype's glyph offset: the location entries added to "glyf" in int arithmetic.
    int32_t start = 0;
    int32_t end = 0;
    if (mIndexToLocFormat == 0)
    {
        const uint64_t at = uint64_t{mLoca.offset} + uint64_t(glyph) * 2;
        if (!Has(at, 4))
        {
            return settle(GlyphState::Unusable, 0, 0);
        }
        // The short form stores offsets halved: entries 100 and 160 mean bytes 200 to 320 of
        // "glyf". A glyph's end is the next glyph's start, so two entries are read.
        start = Wrap32(int64_t{mGlyf.offset} + int64_t{U16(at)} * 2);
        end = Wrap32(int64_t{mGlyf.offset} + int64_t{U16(at + 2)} * 2);
    }
    else
    {
        const uint64_t at = uint64_t{mLoca.offset} + uint64_t(glyph) * 4;
        if (!Has(at, 8) || U32(at) >= 0x80000000u || U32(at + 4) >= 0x80000000u)
        {
            return settle(GlyphState::Unusable, 0, 0);
        }
        start = Wrap32(int64_t{mGlyf.offset} + int64_t{U32(at)});
        end = Wrap32(int64_t{mGlyf.offset} + int64_t{U32(at + 4)});
    }
    // Equal locations mark a glyph without an outline, and stb_truetype takes a negative offset
    // for the same thing; in both cases it reads no further.
    if (start == end || start < 0)
    {
        return settle(GlyphState::Usable, 0, 0);
    }
    // The header: contour count and bounding box.
    if (!Has(static_cast<uint32_t>(start), 10))
    {
        return settle(GlyphState::Unusable, 0, 0);
    }
    // Signed, because a negative count marks a composite: 0xFFFF is -1.
    const int contours = static_cast<int16_t>(U16(static_cast<uint32_t>(start)));
    std::array<int16_t, 4>& box = mBoxes[index];
    for (int i = 0; i < 4; ++i)
    {
        // The order is least x, least y, greatest x, greatest y, which NearBox and the corner loop
        // below rely on.
        box[static_cast<size_t>(i)] = static_cast<int16_t>(U16(static_cast<uint32_t>(start) + 2 + 2 * i));
    }
    if (contours == 0)
    {
        return settle(GlyphState::Usable, 0, 0);
    }
    if (contours > 0)
    {
        uint32_t vertices = 0;
        const bool usable = CheckSimpleOutline(static_cast<uint32_t>(start), contours, vertices);
        return settle(usable ? GlyphState::Usable : GlyphState::Unusable, vertices, 0);
    }

    // A composite: each component's outline, placed. stb_truetype reads components until one says no more
    // follow, and recurses into each.
    state = GlyphState::Checking;
    // The component records begin right after the 10-byte header.
    uint64_t at = static_cast<uint64_t>(start) + 10;
    uint64_t vertices = 0;
    int height = 0;
    int components = 0;
    bool more = true;
    while (more)
    {
        // The limit on components ends a long chain of records that each announce another. The
        // four bytes tested are the flags and the component's glyph id.
        if (++components > kMaxComponents || !Has(at, 4))
        {
            return settle(GlyphState::Unusable, 0, 0);
        }
        const uint16_t flags = U16(at);
        const int component = U16(at + 2);
        at += 4;
        if ((flags & 2) == 0)
        {
            // Components placed by matching points: stb_truetype asserts on them.
            return settle(GlyphState::Unusable, 0, 0);
        }
        // stb_truetype's placement: an offset, then a scale, one per axis or a 2 x 2 matrix.
        float matrix[6] = {1, 0, 0, 1, 0, 0};
        const uint64_t arguments = at;
        // The record's extent is worked out from the flags first and tested once, so the reads
        // after the test need none of their own. Flags 1 and 0x40 together mean 4 bytes of
        // arguments and 4 of scales, so the next record starts 8 bytes on.
        at += (flags & 1) != 0 ? 4 : 2;
        const uint64_t scales = at;
        if ((flags & 8) != 0)
        {
            at += 2;
        }
        else if ((flags & 0x40) != 0)
        {
            at += 4;
        }
        else if ((flags & 0x80) != 0)
        {
            at += 8;
        }
        if (at > mSize)
        {
            return settle(GlyphState::Unusable, 0, 0);
        }
        // A signed fixed-point number with 14 fraction bits: 0x4000 is 1, 0x6000 is 1.5 and 0xC000
        // is -1.
        auto f2dot14 = [&](uint64_t offset) { return static_cast<int16_t>(U16(offset)) / 16384.0f; };
        if ((flags & 1) != 0)
        {
            matrix[4] = static_cast<int16_t>(U16(arguments));
            matrix[5] = static_cast<int16_t>(U16(arguments + 2));
        }
        else
        {
            matrix[4] = static_cast<int8_t>(mData[arguments]);
            matrix[5] = static_cast<int8_t>(mData[arguments + 1]);
        }
        if ((flags & 8) != 0)
        {
            matrix[0] = matrix[3] = f2dot14(scales);
        }
        else if ((flags & 0x40) != 0)
        {
            matrix[0] = f2dot14(scales);
            matrix[3] = f2dot14(scales + 2);
        }
        else if ((flags & 0x80) != 0)
        {
            for (int i = 0; i < 4; ++i)
            {
                matrix[i] = f2dot14(scales + 2 * static_cast<uint64_t>(i));
            }
        }
        const Outline inner = CheckTrueTypeGlyph(component, depth + 1);
        if (inner == Outline::TooDeep)
        {
            // How deep an inner glyph sits depends on where the walk began, so only the starting
            // glyph may be condemned for it.
            if (depth == 0)
            {
                return settle(GlyphState::Unusable, 0, 0);
            }
            // Decided by the glyph the walk started from: this one may be fine on its own.
            state = GlyphState::Unknown;
            return Outline::TooDeep;
        }
        if (inner == Outline::Unusable)
        {
            return settle(GlyphState::Unusable, 0, 0);
        }
        // A component past the glyph count, or in a font with an unknown location format, has no
        // cache entry to read. It draws nothing and counts as one level of nesting.
        if (component < mGlyphCount && mIndexToLocFormat < 2)
        {
            const size_t inner = static_cast<size_t>(component);
            // A component is counted each time it is placed, since stb_truetype copies its
            // vertices each time: a 40-vertex part used three times adds 120.
            vertices += mVertexCounts[inner];
            height = std::max(height, mHeights[inner] + 1);
            // The component's box where stb_truetype places it (it scales the offset as well).
            const float m = std::sqrt(matrix[0] * matrix[0] + matrix[1] * matrix[1]);
            // The lengths m and n multiply the whole placed position. With a scale of 0.5 and an x
            // offset of 100, x = 200 lands at 0.5 * (0.5 * 200 + 100) = 100, where scaling the
            // point alone would give 200.
            const float n = std::sqrt(matrix[2] * matrix[2] + matrix[3] * matrix[3]);
            const std::array<int16_t, 4>& part = mBoxes[inner];
            // Indices 0 and 2 are the box's x limits, 1 and 3 its y limits. The placement is
            // linear, so the extremes of the placed box fall on its corners and four points are
            // enough.
            for (const int cx : {0, 2})
            {
                for (const int cy : {1, 3})
                {
                    const float x = part[static_cast<size_t>(cx)];
                    const float y = part[static_cast<size_t>(cy)];
                    // A component without vertices draws nothing, so it does not matter where its
                    // box would land.
                    if (mVertexCounts[inner] != 0 &&
                        !NearBox(box.data(), m * (matrix[0] * x + matrix[2] * y + matrix[4]),
                                 n * (matrix[1] * x + matrix[3] * y + matrix[5])))
                    {
                        return settle(GlyphState::Unusable, 0, 0);
                    }
                }
            }
        }
        else
        {
            height = std::max(height, 1);
        }
        // Tested after every component, so the totals are caught as soon as they pass a limit. The
        // height matters where cached parts let the walk stay shallow.
        if (vertices > kMaxGlyphVertices || height > kMaxComponentDepth)
        {
            return settle(GlyphState::Unusable, 0, 0);
        }
        more = (flags & 0x20) != 0;
    }
    return settle(GlyphState::Usable, static_cast<uint32_t>(vertices), height);
}

// Runs over the glyph in three passes: expand the flags, decode the coordinates, then count the
// vertices stb_truetype would produce. mFlags and mPoints are scratch space reused between glyphs.
// "vertices" is written only when the outline is accepted.
bool FontValidator::CheckSimpleOutline(uint32_t at, int contours, uint32_t& vertices)
{
    const uint64_t endPoints = uint64_t{at} + 10;
    // One two-byte end point per contour, then the two-byte length of the instructions.
    if (!Has(endPoints, uint64_t(contours) * 2 + 2))
    {
        return false;
    }
    const uint32_t instructions = U16(endPoints + uint64_t(contours) * 2);
    // Each contour stores the index of its last point, so the final entry gives the total: ends at
    // 3 and 7 mean 8 points. The widest entry gives 65536, one more than 16 bits hold.
    const uint32_t points = 1u + U16(endPoints + uint64_t(contours) * 2 - 2);
    uint64_t cursor = endPoints + uint64_t(contours) * 2 + 2 + instructions;
    mFlags.resize(points);
    uint8_t flags = 0;
    uint8_t repeat = 0;
    for (uint32_t i = 0; i < points; ++i)
    {
        if (repeat == 0)
        {
            if (!Has(cursor, 1))
            {
                return false;
            }
            flags = mData[cursor++];
            if ((flags & 8) != 0)
            {
                if (!Has(cursor, 1))
                {
                    return false;
                }
                // The number of further points that share this flag byte: a repeat of 3 covers
                // four points in all.
                repeat = mData[cursor++];
            }
        }
        else
        {
            --repeat;
        }
        mFlags[i] = flags;
    }
    // x then y: one byte for a short delta (its sign in the flags), two for a long one, none for a repeated
    // value. The points are kept as stb_truetype keeps them (16 bits) and must stay near the glyph's box.
    int16_t box[4];
    for (int i = 0; i < 4; ++i)
    {
        box[i] = static_cast<int16_t>(U16(uint64_t{at} + 2 + 2 * static_cast<uint64_t>(i)));
    }
    mPoints.resize(points);
    for (const auto& [shortBit, sameBit, axis] :
         {std::tuple<int, int, int>{2, 16, 0}, std::tuple<int, int, int>{4, 32, 1}})
    {
        // Deltas add up from 0 on each axis, while the cursor runs on: all x values are stored
        // before the first y value.
        int32_t value = 0;
        for (uint32_t i = 0; i < points; ++i)
        {
            if ((mFlags[i] & shortBit) != 0)
            {
                if (!Has(cursor, 1))
                {
                    return false;
                }
                const int32_t delta = mData[cursor++];
                value += (mFlags[i] & sameBit) != 0 ? delta : -delta;
            }
            else if ((mFlags[i] & sameBit) == 0)
            {
                if (!Has(cursor, 2))
                {
                    return false;
                }
                value += static_cast<int16_t>(U16(cursor));
                cursor += 2;
            }
            // Narrowing happens per point and the running sum stays wide. A sum of 40000 is kept
            // as -25536, and that is the value the box test below judges.
            mPoints[i][static_cast<size_t>(axis)] = static_cast<int16_t>(value);
        }
    }
    for (uint32_t i = 0; i < points; ++i)
    {
        if (!NearBox(box, mPoints[i][0], mPoints[i][1]))
        {
            return false;
        }
    }
    // stb_truetype's conversion into moves, lines and curves, counted: it allocates points + 2 × contours.
    const uint64_t capacity = uint64_t{points} + uint64_t(contours) * 2;
    uint64_t count = 0;
    uint64_t nextMove = 0;
    int contour = 0;
    bool wasOff = false;
    bool startOff = false;
    // Closing a contour takes one vertex, or two when it both started and ended off the curve, as
    // the last control point then needs an extra curve to the implied point. Four on-curve points
    // count 1 move, 3 lines and 1 closing line: 5 of the 4 + 2 = 6 allocated.
    auto close = [&]() { count += startOff && wasOff ? 2 : 1; };
    for (uint32_t i = 0; i < points; ++i)
    {
        const uint8_t f = mFlags[i];
        if (nextMove == i)
        {
            if (i != 0)
            {
                close();
            }
            startOff = (f & 1) == 0;
            if (startOff)
            {
                // A contour that starts off the curve looks at the next point; after the last there is none.
                if (i + 1 >= points)
                {
                    return false;
                }
                if ((mFlags[i + 1] & 1) != 0)
                {
                    // The following on-curve point becomes the contour's start and is used up by
                    // the move. If it were off the curve too, the start would be the midpoint of
                    // the two and the next point would still be due.
                    ++i;
                }
            }
            ++count;
            wasOff = false;
            if (contour >= contours)
            {
                return false;
            }
            // The next contour starts one past this contour's end point.
            nextMove = 1u + U16(endPoints + uint64_t(contour) * 2);
            ++contour;
        }
        else if ((f & 1) == 0)
        {
            // Two off-curve points in a row imply an on-curve point halfway between them, which
            // ends a curve. A single one waits for the point that follows.
            count += wasOff ? 1 : 0;
            wasOff = true;
        }
        else
        {
            ++count;
            wasOff = false;
        }
    }
    close();
    // A count above the capacity would write past the array that stb_truetype allocates for the
    // glyph.
    if (count > capacity || count > kMaxGlyphVertices)
    {
        return false;
    }
    vertices = static_cast<uint32_t>(count);
    return true;
}

// Widens the box on each side by kBoxMarginLines line heights; a font with ascender 1900 and
// descender -500 has a line of 2400 units. The box is ordered least x, least y, greatest x,
// greatest y.
bool FontValidator::NearBox(const int16_t box[4], float x, float y) const
{
    // Generous: stb_truetype places scaled components a little off where the box says they are.
    const float margin = kBoxMarginLines * std::fabs(static_cast<float>(mAscender - mDescender));
    return x >= box[0] - margin && x <= box[2] + margin && y >= box[1] - margin && y <= box[3] + margin;
}

/* [KERN] */

int FontValidator::GetKernAdvance(int glyph1, int glyph2) const
{
    // The presence of "GPOS" decides: when it yields no kerning for the pair, "kern" is not asked.
    // The result is in font units.
    if (mGpos.offset != 0)
    {
        return GposKernAdvance(glyph1, glyph2);
    }
    if (mKern.offset != 0)
    {
        return KernTableAdvance(glyph1, glyph2);
    }
    return 0;
}

// Binary search over sorted records of a fixed size; "bounds" returns the first and last key a
// record covers. Only the records it probes are tested against the file, so a list cut short can
// still give an answer. A probe outside the file is reported as cutShort, which callers can tell
// from a key that is absent. A count of 0 reads nothing.
template <class Bounds>
FontValidator::RecordSearch FontValidator::SearchRecords(uint64_t start, int64_t count, uint64_t size, int64_t key,
                                                         Bounds bounds) const
{
    int64_t low = 0;
    int64_t high = count - 1;
    while (low <= high)
    {
        const int64_t middle = (low + high) >> 1;
        const uint64_t record = start + uint64_t(middle) * size;
        if (!Has(record, size))
        {
            return {true, -1, 0};
        }
        const auto [first, last] = bounds(record);
        if (key < first)
        {
            high = middle - 1;
        }
        else if (key > last)
        {
            low = middle + 1;
        }
        else
        {
            return {false, middle, record};
        }
    }
    return {};
}

int FontValidator::KernTableAdvance(int glyph1, int glyph2) const
{
    // The first subtable only, horizontal and of format 0: pairs sorted by (left << 16 | right).
    const uint64_t kern = mKern.offset;
    if (!Has(kern, 12) || U16(kern + 2) < 1 || U16(kern + 8) != 1)
    {
        return 0;
    }
    // Glyphs 3 and 5 make 0x00030005. Built unsigned and compared in 64 bits, so left glyphs from
    // 0x8000 up keep their place in the order.
    const uint32_t needle = (static_cast<uint32_t>(glyph1) << 16) | static_cast<uint32_t>(glyph2);
    const RecordSearch found = SearchRecords(kern + 18, U16(kern + 10), 6, needle,
                                             [&](uint64_t pair)
                                             {
                                                 const int64_t straw = U32(pair);
                                                 return std::pair{straw, straw};
                                             });
    // A search cut short also has a negative index, so it gives 0 like an absent pair.
    return found.index >= 0 ? static_cast<int16_t>(U16(found.record + 4)) : 0;
}

int FontValidator::GposKernAdvance(int glyph1, int glyph2) const
{
    // The pair adjustment lookups that stb_truetype reads (x advance of the first glyph only), in its
    // order; a structure cut short ends the search with no kerning.
    auto coverageIndex = [&](uint64_t table, int glyph, bool& ok) -> int64_t
    {
        // Gives the glyph's coverage index, or -1 when it is not covered. "ok" turns false only
        // when the table is cut short; an unknown format counts as not covered, and the caller
        // moves on to the next subtable.
        if (!Has(table, 2))
        {
            ok = false;
            return -1;
        }
        const uint16_t format = U16(table);
        if (format != 1 && format != 2)
        {
            return -1;
        }
        if (!Has(table, 4))
        {
            ok = false;
            return -1;
        }
        // Format 1 lists glyphs, format 2 ranges of them with the coverage index of their first.
        const RecordSearch found =
            SearchRecords(table + 4, U16(table + 2), format == 1 ? 2 : 6, glyph,
                          [&](uint64_t record)
                          {
                              const int64_t first = U16(record);
                              return std::pair{first, format == 1 ? first : int64_t{U16(record + 2)}};
                          });
        if (found.cutShort)
        {
            ok = false;
            return -1;
        }
        if (found.index < 0)
        {
            return -1;
        }
        // Within a range the index advances with the glyph: a range from 40 whose first index is 7
        // gives glyph 43 the index 7 + 43 - 40 = 10.
        return format == 1 ? found.index : int64_t{U16(found.record + 4)} + glyph - U16(found.record);
    };
    auto glyphClass = [&](uint64_t table, int glyph, bool& ok) -> int64_t
    {
        // Glyphs that the table does not list belong to class 0, which is a real class with its
        // own values. An unknown format gives -1, which the caller refuses.
        if (!Has(table, 2))
        {
            ok = false;
            return -1;
        }
        const uint16_t format = U16(table);
        if (format == 1)
        {
            if (!Has(table, 6))
            {
                ok = false;
                return -1;
            }
            const int first = U16(table + 2);
            const int count = U16(table + 4);
            if (glyph >= first && glyph < first + count)
            {
                const uint64_t at = table + 6 + uint64_t(glyph - first) * 2;
                if (!Has(at, 2))
                {
                    ok = false;
                    return -1;
                }
                return U16(at);
            }
            return 0;
        }
        if (format == 2)
        {
            if (!Has(table, 4))
            {
                ok = false;
                return -1;
            }
            const RecordSearch found =
                SearchRecords(table + 4, U16(table + 2), 6, glyph,
                              [&](uint64_t record) {
                                  return std::pair<int64_t, int64_t>{U16(record), U16(record + 2)};
                              });
            if (found.cutShort)
            {
                ok = false;
                return -1;
            }
            return found.index >= 0 ? U16(found.record + 4) : 0;
        }
        return -1;
    };

    // The table that the 16-bit offset at `offsetAt` points to, counted from `base`; none when the offset
    // or the table's first `size` bytes lie outside the file.
    auto tableAt = [&](uint64_t base, uint64_t offsetAt, uint64_t size) -> std::optional<uint64_t>
    {
        if (!Has(offsetAt, 2))
        {
            return std::nullopt;
        }
        const uint64_t table = base + U16(offsetAt);
        return Has(table, size) ? std::optional<uint64_t>(table) : std::nullopt;
    };

    const uint64_t gpos = mGpos.offset;
    // Needs version 1.0; the lookup list's offset is the field at byte 8.
    if (!Has(gpos, 10) || U16(gpos) != 1 || U16(gpos + 2) != 0)
    {
        return 0;
    }
    const uint64_t lookupList = gpos + U16(gpos + 8);
    if (!Has(lookupList, 2))
    {
        return 0;
    }
    const uint32_t lookupCount = U16(lookupList);
    for (uint32_t i = 0; i < lookupCount; ++i)
    {
        const std::optional<uint64_t> lookupAt = tableAt(lookupList, lookupList + 2 + uint64_t{i} * 2, 6);
        if (!lookupAt)
        {
            return 0;
        }
        const uint64_t lookup = *lookupAt;
        // Type 2 is pair adjustment; the other types do not carry kerning between two glyphs and
        // are passed over.
        if (U16(lookup) != 2)
        {
            continue;
        }
        const uint32_t subtableCount = U16(lookup + 4);
        for (uint32_t s = 0; s < subtableCount; ++s)
        {
            const std::optional<uint64_t> subtableAt = tableAt(lookup, lookup + 6 + uint64_t{s} * 2, 4);
            if (!subtableAt)
            {
                return 0;
            }
            const uint64_t table = *subtableAt;
            bool ok = true;
            const int64_t coverage = coverageIndex(table + U16(table + 2), glyph1, ok);
            if (!ok)
            {
                return 0;
            }
            // An uncovered first glyph leaves the search open for later subtables, unlike the
            // returns around it, which end it with no kerning.
            if (coverage == -1)
            {
                continue;
            }
            const uint16_t format = U16(table);
            if (format != 1 && format != 2)
            {
                return 0;
            }
            // Exactly an x advance for the first glyph and nothing for the second. This fixes the
            // record sizes used below: 4 bytes for a listed pair, 2 for a cell of the class
            // matrix.
            if (!Has(table, format == 1 ? 10 : 16) || U16(table + 4) != 4 || U16(table + 6) != 0)
            {
                return 0;
            }
            if (format == 1)
            {
                // The coverage index picks the pair set that belongs to the first glyph; one
                // beyond the stored number of sets ends the search.
                const std::optional<uint64_t> pairSetAt =
                    coverage < U16(table + 8) ? tableAt(table, table + 10 + uint64_t(coverage) * 2, 2) : std::nullopt;
                if (!pairSetAt)
                {
                    return 0;
                }
                const uint64_t pairSet = *pairSetAt;
                const RecordSearch found = SearchRecords(pairSet + 2, U16(pairSet), 4, glyph2,
                                                         [&](uint64_t pair)
                                                         {
                                                             const int64_t second = U16(pair);
                                                             return std::pair{second, second};
                                                         });
                if (found.cutShort)
                {
                    return 0;
                }
                if (found.index >= 0)
                {
                    return static_cast<int16_t>(U16(found.record + 2));
                }
                // A pair missing from its set may still be in a later subtable. The class form
                // below settles the question at once, even with a value of 0.
                continue;
            }
            const int64_t class1 = glyphClass(table + U16(table + 8), glyph1, ok);
            const int64_t class2 = glyphClass(table + U16(table + 10), glyph2, ok);
            if (!ok || class1 < 0 || class1 >= U16(table + 12) || class2 < 0 || class2 >= U16(table + 14))
            {
                return 0;
            }
            // The matrix holds one row per first class. With 10 second classes, class 2 against
            // class 3 is cell 23, at byte 16 + 46 = 62 of the subtable.
            const uint64_t at = table + 16 + uint64_t(class1 * U16(table + 14) + class2) * 2;
            return Has(at, 2) ? static_cast<int16_t>(U16(at)) : 0;
        }
    }
    return 0;
}

/* [CFF] */

uint8_t FontValidator::CffGet8(CffBuffer& b)
{
    if (b.cursor >= b.size)
    {
        // Past the end of an ordinary buffer stb_truetype itself reads 0, so that is no error. An
        // open buffer stands for one that stb_truetype believes to be larger than the bytes, where
        // it would read on.
        mCffBad = mCffBad || b.open;
        return 0;
    }
    return b.data[b.cursor++];
}

uint8_t FontValidator::CffPeek8(CffBuffer& b)
{
    if (b.cursor >= b.size)
    {
        mCffBad = mCffBad || b.open;
        return 0;
    }
    return b.data[b.cursor];
}

void FontValidator::CffSeek(CffBuffer& b, int64_t offset)
{
    // stb_truetype asserts on a seek outside a buffer; in an open one it would go on past the bytes.
    if (offset < 0 || offset > b.size)
    {
        mCffBad = true;
        // Moving to the end makes the loops that run while bytes remain stop.
        b.cursor = b.size;
        return;
    }
    b.cursor = static_cast<int32_t>(offset);
}

uint32_t FontValidator::CffGet(CffBuffer& b, int count)
{
    // Values are one to four bytes, most significant first; any other width counts as malformed.
    if (count < 1 || count > 4)
    {
        mCffBad = true;
        return 0;
    }
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
    {
        value = (value << 8) | CffGet8(b);
    }
    return value;
}

FontValidator::CffBuffer FontValidator::CffRange(const CffBuffer& b, int64_t offset, int64_t size)
{
    // A negative request yields an empty buffer without marking the font bad, as it does in
    // stb_truetype.
    if (offset < 0 || size < 0)
    {
        return CffBuffer();
    }
    if (offset > b.size || size > b.size - offset)
    {
        // stb_truetype gives an empty buffer too, unless its buffer is larger than the bytes.
        mCffBad = mCffBad || b.open;
        return CffBuffer();
    }
    // The part is closed even when cut from an open buffer, because its size is now exact.
    return CffBuffer{b.data + offset, static_cast<int32_t>(size), 0, false};
}

// Takes the INDEX at the cursor and leaves the cursor just behind it, so consecutive calls walk
// consecutive INDEXes. An empty one is its two count bytes alone.
FontValidator::CffBuffer FontValidator::CffGetIndex(CffBuffer& b)
{
    const int32_t start = b.cursor;
    const uint32_t count = CffGet(b, 2);
    if (count != 0)
    {
        const uint32_t offsetSize = CffGet8(b);
        if (offsetSize < 1 || offsetSize > 4)
        {
            mCffBad = true;
            return CffBuffer();
        }
        // Skips to the last offset, which marks the end of the data; offsets count from 1. With
        // count 2 and one-byte offsets 1, 4, 9, it skips two bytes, reads 9 and skips 8 data
        // bytes, for 2 + 1 + 3 + 8 = 14 bytes.
        CffSkip(b, int64_t{offsetSize} * count);
        CffSkip(b, Wrap32(int64_t{CffGet(b, static_cast<int>(offsetSize))} - 1));
    }
    return CffRange(b, start, int64_t{b.cursor} - start);
}

// Decodes one integer operand of one to five bytes: 139 is 0, the bytes 247, 0 are 108 and 251, 0
// are -108. Negative values come back wrapped to unsigned, so a caller that wants the sign has to
// cast.
uint32_t FontValidator::CffInt(CffBuffer& b)
{
    const int b0 = CffGet8(b);
    if (b0 >= 32 && b0 <= 246)
    {
        return static_cast<uint32_t>(b0 - 139);
    }
    if (b0 >= 247 && b0 <= 250)
    {
        return static_cast<uint32_t>((b0 - 247) * 256 + CffGet8(b) + 108);
    }
    if (b0 >= 251 && b0 <= 254)
    {
        return static_cast<uint32_t>(-(b0 - 251) * 256 - CffGet8(b) - 108);
    }
    if (b0 == 28)
    {
        // The two bytes are not sign-extended: 0xFFFF is 65535 here, and CheckCharstring narrows
        // it to 16 bits to obtain -1.
        return CffGet(b, 2);
    }
    if (b0 == 29)
    {
        return CffGet(b, 4);
    }
    // A real number or a reserved byte where an integer is read: stb_truetype asserts.
    mCffBad = true;
    return 0;
}

void FontValidator::CffSkipOperand(CffBuffer& b)
{
    const int b0 = CffPeek8(b);
    // Bytes below 28 are operators, which cannot stand where an operand is expected.
    if (b0 < 28)
    {
        mCffBad = true;
        return;
    }
    if (b0 != 30)
    {
        CffInt(b);
        return;
    }
    // A real number is packed as half-bytes after its marker and ends at the first half-byte of
    // 15, high or low.
    CffSkip(b, 1);
    while (b.cursor < b.size)
    {
        const int v = CffGet8(b);
        if ((v & 0xF) == 0xF || (v >> 4) == 0xF)
        {
            return;
        }
    }
    mCffBad = mCffBad || b.open;
}

// In a dictionary the operands come before their operator, so each entry's start is remembered
// until its operator shows whether it was the one wanted. Two-byte operators are keyed as 0x100
// plus the second byte: 12, 36 is 0x124. A missing key gives an empty buffer.
FontValidator::CffBuffer FontValidator::CffDictGet(CffBuffer& b, int key)
{
    CffSeek(b, 0);
    while (b.cursor < b.size && !mCffBad)
    {
        const int32_t start = b.cursor;
        while (CffPeek8(b) >= 28 && !mCffBad)
        {
            CffSkipOperand(b);
        }
        const int32_t end = b.cursor;
        int op = CffGet8(b);
        if (op == 12)
        {
            op = CffGet8(b) | 0x100;
        }
        if (op == key)
        {
            return CffRange(b, start, end - start);
        }
    }
    return CffRange(b, 0, 0);
}

// Entries of "out" without an operand keep what the caller put there, so the caller's initial
// values act as defaults for missing keys.
void FontValidator::CffDictGetInts(CffBuffer& b, int key, int count, uint32_t* out)
{
    CffBuffer operands = CffDictGet(b, key);
    for (int i = 0; i < count && operands.cursor < operands.size && !mCffBad; ++i)
    {
        out[i] = CffInt(operands);
    }
}

// Takes the buffer by value, so the caller's cursor does not move. Unlike a subroutine number, an
// index out of range marks the font bad.
FontValidator::CffBuffer FontValidator::CffIndexGet(CffBuffer b, int index)
{
    CffSeek(b, 0);
    const int count = static_cast<int>(CffGet(b, 2));
    const int offsetSize = CffGet8(b);
    if (index < 0 || index >= count || offsetSize < 1 || offsetSize > 4)
    {
        mCffBad = true;
        return CffBuffer();
    }
    CffSkip(b, int64_t{index} * offsetSize);
    const int32_t start = static_cast<int32_t>(CffGet(b, offsetSize));
    const int32_t end = static_cast<int32_t>(CffGet(b, offsetSize));
    // The data starts after the count, the size byte and count + 1 offsets, less one for the
    // offsets' base. With one-byte offsets 1, 4, 9, entry 1 begins at byte 2 + 3 + 4 = 9 and is 9
    // - 4 = 5 bytes long.
    return CffRange(b, Wrap32(2 + (int64_t{count} + 1) * offsetSize + start), Wrap32(int64_t{end} - start));
}

// Follows a font dictionary to its private dictionary and from there to its local subroutines. An
// empty result is legitimate: such a font has none.
FontValidator::CffBuffer FontValidator::CffGetSubrs(CffBuffer cff, CffBuffer fontDict)
{
    uint32_t subrsOffset = 0;
    uint32_t privateDict[2] = {0, 0};
    CffDictGetInts(fontDict, 18, 2, privateDict);
    if (privateDict[1] == 0 || privateDict[0] == 0)
    {
        return CffBuffer();
    }
    // The first operand is the private dictionary's size, the second its offset in the CFF table.
    CffBuffer dict = CffRange(cff, static_cast<int32_t>(privateDict[1]), static_cast<int32_t>(privateDict[0]));
    CffDictGetInts(dict, 19, 1, &subrsOffset);
    if (subrsOffset == 0)
    {
        return CffBuffer();
    }
    // This offset counts from the private dictionary, not from the table: a dictionary at 1000
    // with an offset of 50 puts the subroutines at 1050.
    CffSeek(cff, static_cast<int32_t>(privateDict[1] + subrsOffset));
    return CffGetIndex(cff);
}

FontValidator::CffBuffer FontValidator::CffGetSubr(CffBuffer index, int number)
{
    CffBuffer counted = index;
    CffSeek(counted, 0);
    const int count = static_cast<int>(CffGet(counted, 2));
    // Charstrings store subroutine numbers less a bias that depends on the count. With 500
    // subroutines the bias is 107, so number -107 calls the first one.
    const int bias = count >= 33900 ? 32768 : count >= 1240 ? 1131 : 107;
    const int64_t n = int64_t{number} + bias;
    if (n < 0 || n >= count)
    {
        // Empty but not marked bad: CheckCharstring takes it as the point where the glyph is given
        // up.
        return CffBuffer();
    }
    return CffIndexGet(index, static_cast<int>(n));
}

FontValidator::CffBuffer FontValidator::CffGlyphSubrs(int glyph)
{
    CffBuffer select = mFdSelect;
    int selector = -1;
    CffSeek(select, 0);
    const int format = CffGet8(select);
    if (format == 0)
    {
        // Format 0 stores one selector byte per glyph.
        CffSkip(select, glyph);
        selector = CffGet8(select);
    }
    else if (format == 3)
    {
        const int ranges = static_cast<int>(CffGet(select, 2));
        // Format 3 stores ranges, each ending where the next begins. Starts 0 and 50 with a
        // closing value of 80 put glyph 60 in the second range.
        int start = static_cast<int>(CffGet(select, 2));
        for (int i = 0; i < ranges && !mCffBad; ++i)
        {
            const int value = CffGet8(select);
            const int end = static_cast<int>(CffGet(select, 2));
            if (glyph >= start && glyph < end)
            {
                selector = value;
                break;
            }
            start = end;
        }
    }
    // A glyph no range selects goes on with selector -1, on which stb_truetype asserts.
    return CffGetSubrs(mCffTop, CffIndexGet(mFontDicts, selector));
}

// The header is followed by four INDEXes back to back, which is why the calls below must keep
// their order. Errors need no test after each step: the flag is sticky, and the helpers bound
// their own reads until it is looked at.
bool FontValidator::OpenCff()
{
    mCffBad = false;
    CffBuffer b{mData + mCff.offset, static_cast<int32_t>(mCff.length), 0, true};
    mCffTop = b;
    CffSkip(b, 2);
    // The third byte is the header's own length, where the first INDEX begins.
    CffSeek(b, CffGet8(b));
    CffGetIndex(b);
    CffBuffer topDictIndex = CffGetIndex(b);
    CffBuffer topDict = CffIndexGet(topDictIndex, 0);
    CffGetIndex(b);
    mGlobalSubrs = CffGetIndex(b);
    uint32_t charstrings = 0;
    // The value that stands when the dictionary does not name a type.
    uint32_t charstringType = 2;
    uint32_t fdArray = 0;
    uint32_t fdSelect = 0;
    CffDictGetInts(topDict, 17, 1, &charstrings);
    CffDictGetInts(topDict, 0x100 | 6, 1, &charstringType);
    CffDictGetInts(topDict, 0x100 | 36, 1, &fdArray);
    CffDictGetInts(topDict, 0x100 | 37, 1, &fdSelect);
    // The buffer goes in by value, so the seeks inside leave this cursor alone. When glyphs select
    // a font dictionary, CheckCharstring replaces these subroutines with the glyph's own.
    mSubrs = CffGetSubrs(b, topDict);
    if (mCffBad)
    {
        return Fail("its CFF outlines are malformed");
    }
    if (charstringType != 2 || charstrings == 0)
    {
        return Fail("its CFF outlines are not Type 2 charstrings");
    }
    if (fdArray != 0)
    {
        if (fdSelect == 0)
        {
            return Fail("its CFF outlines have font dictionaries but no selection of them");
        }
        CffSeek(b, static_cast<int32_t>(fdArray));
        mFontDicts = CffGetIndex(b);
        // stb_truetype takes everything from the selector's offset to the end of its 512 MB buffer.
        const int64_t at = static_cast<int32_t>(fdSelect);
        if (at > 0 && at < kStbCffBufferSize)
        {
            mCid = true;
            if (at > b.size)
            {
                mCffBad = true;
            }
            else
            {
                // Open, because its true length is not known: a read past the table's bytes is one
                // that stb_truetype would carry on with.
                mFdSelect = CffBuffer{b.data + at, static_cast<int32_t>(b.size - at), 0, true};
            }
        }
    }
    CffSeek(b, static_cast<int32_t>(charstrings));
    mCharstrings = CffGetIndex(b);
    if (mCffBad)
    {
        return Fail("its CFF outlines are malformed");
    }
    return true;
}

bool FontValidator::CheckCharstring(int glyph)
{
    // stb_truetype's charstring interpreter, step for step, without drawing: every buffer step, index
    // look-up and integer conversion it makes is checked, and its run is bounded.
    mCffBad = false;
    CharstringPen pen;
    // Decides the exits where stb_truetype gives a glyph up, such as too few operands. Giving up
    // is orderly and leaves the glyph empty, so the result is still true unless something bad
    // happened before that point.
    auto safe = [&]() { return !mCffBad && !pen.bad; };
    // True until the first move or mask; while it holds, operands in front of a mask are still
    // hint declarations.
    bool inHeader = true;
    int maskBits = 0;
    int subrDepth = 0;
    int sp = 0;
    // Whether the local subroutines have been looked up. In a font with several dictionaries this
    // costs a search, so it waits for the first local call and is done once per glyph.
    bool hasSubrs = false;
    float s[48] = {};
    CffBuffer subrStack[10];
    CffBuffer subrs = mSubrs;
    CffBuffer b = CffIndexGet(mCharstrings, glyph);
    uint32_t operators = 0;
    while (safe() && b.cursor < b.size)
    {
        // Counts each number as well as each operator. Subroutines can call others repeatedly, so
        // a few bytes can unfold into a very long run, and the charstring's length alone bounds
        // nothing.
        if (++operators > kMaxCharstringOperators || pen.vertices > kMaxGlyphVertices)
        {
            return false;
        }
        int i = 0;
        bool clearStack = true;
        const int b0 = CffGet8(b);
        switch (b0)
        {
        case 0x13: // hintmask
        case 0x14: // cntrmask
            if (inHeader)
            {
                // Stem hints come as pairs, and those still on the stack before the first mask
                // count without an operator of their own.
                maskBits += sp / 2;
            }
            inHeader = false;
            // The mask holds one bit per hint, rounded up to whole bytes: 10 hints take 2. A wrong
            // count would make mask bytes run as operators.
            CffSkip(b, (maskBits + 7) / 8);
            break;
        case 0x01: // hstem
        case 0x03: // vstem
        case 0x12: // hstemhm
        case 0x17: // vstemhm
            maskBits += sp / 2;
            break;
        case 0x15: // rmoveto
            inHeader = false;
            if (sp < 2)
            {
                return safe();
            }
            // Taken from the top of the stack, because the first move may have the glyph's width
            // in front of its operands.
            pen.MoveTo(s[sp - 2], s[sp - 1]);
            break;
        case 0x04: // vmoveto
            inHeader = false;
            if (sp < 1)
            {
                return safe();
            }
            pen.MoveTo(0, s[sp - 1]);
            break;
        case 0x16: // hmoveto
            inHeader = false;
            if (sp < 1)
            {
                return safe();
            }
            pen.MoveTo(s[sp - 1], 0);
            break;
        case 0x05: // rlineto
            if (sp < 2)
            {
                return safe();
            }
            for (; i + 1 < sp; i += 2)
            {
                pen.LineTo(s[i], s[i + 1]);
            }
            break;
        case 0x06: // hlineto
        case 0x07: // vlineto
        {
            if (sp < 1)
            {
                return safe();
            }
            bool vertical = b0 == 0x07;
            // Directions alternate along the operands, beginning with the one the operator names.
            for (; i < sp; ++i, vertical = !vertical)
            {
                if (vertical)
                {
                    pen.LineTo(0, s[i]);
                }
                else
                {
                    pen.LineTo(s[i], 0);
                }
            }
            break;
        }
        case 0x1E: // vhcurveto
        case 0x1F: // hvcurveto
        {
            if (sp < 4)
            {
                return safe();
            }
            bool horizontal = b0 == 0x1F;
            for (; i + 3 < sp; i += 4, horizontal = !horizontal)
            {
                // The end of a curve normally runs along one axis. A fifth operand left over for
                // the final curve gives the other axis: of 9 operands, s[8] belongs to the second
                // curve.
                const float last = sp - i == 5 ? s[i + 4] : 0.0f;
                if (horizontal)
                {
                    pen.CurveTo(s[i], 0, s[i + 1], s[i + 2], last, s[i + 3]);
                }
                else
                {
                    pen.CurveTo(0, s[i], s[i + 1], s[i + 2], s[i + 3], last);
                }
            }
            break;
        }
        case 0x08: // rrcurveto
            if (sp < 6)
            {
                return safe();
            }
            for (; i + 5 < sp; i += 6)
            {
                pen.CurveTo(s[i], s[i + 1], s[i + 2], s[i + 3], s[i + 4], s[i + 5]);
            }
            break;
        case 0x18: // rcurveline
            if (sp < 8)
            {
                return safe();
            }
            // Keeps the last two operands for the closing line: 8 operands make one curve and one
            // line.
            for (; i + 5 < sp - 2; i += 6)
            {
                pen.CurveTo(s[i], s[i + 1], s[i + 2], s[i + 3], s[i + 4], s[i + 5]);
            }
            if (i + 1 >= sp)
            {
                return safe();
            }
            pen.LineTo(s[i], s[i + 1]);
            break;
        case 0x19: // rlinecurve
            if (sp < 8)
            {
                return safe();
            }
            // Keeps the last six operands for the closing curve: 8 operands make one line and one
            // curve.
            for (; i + 1 < sp - 6; i += 2)
            {
                pen.LineTo(s[i], s[i + 1]);
            }
            if (i + 5 >= sp)
            {
                return safe();
            }
            pen.CurveTo(s[i], s[i + 1], s[i + 2], s[i + 3], s[i + 4], s[i + 5]);
            break;
        case 0x1A: // vvcurveto
        case 0x1B: // hhcurveto
        {
            if (sp < 4)
            {
                return safe();
            }
            float f = 0.0f;
            if ((sp & 1) != 0)
            {
                // An odd count means a leading cross-axis delta, which applies to the first curve
                // and is zeroed after it.
                f = s[i];
                i++;
            }
            for (; i + 3 < sp; i += 4)
            {
                if (b0 == 0x1B)
                {
                    pen.CurveTo(s[i], f, s[i + 1], s[i + 2], s[i + 3], 0.0f);
                }
                else
                {
                    pen.CurveTo(f, s[i], s[i + 1], s[i + 2], 0.0f, s[i + 3]);
                }
                f = 0.0f;
            }
            break;
        }
        case 0x0A: // callsubr
            if (!hasSubrs)
            {
                if (mCid)
                {
                    subrs = CffGlyphSubrs(glyph);
                }
                hasSubrs = true;
            }
            [[fallthrough]];
        case 0x1D: // callgsubr
        {
            if (sp < 1)
            {
                return safe();
            }
            // Pushed numbers are 16-bit integers or 16.16 fractions, so they stay within 32768 of
            // zero and the conversion to int is defined.
            const int number = static_cast<int>(s[--sp]);
            if (subrDepth >= 10)
            {
                return safe();
            }
            // The saved buffer carries its cursor, which already stands behind the call, so a
            // return resumes there.
            subrStack[subrDepth++] = b;
            b = CffGetSubr(b0 == 0x0A ? subrs : mGlobalSubrs, number);
            if (b.size == 0)
            {
                return safe();
            }
            b.cursor = 0;
            // Subroutines receive and leave operands on the shared stack, so neither a call nor a
            // return may clear it.
            clearStack = false;
            break;
        }
        case 0x0B: // return
            if (subrDepth <= 0)
            {
                return safe();
            }
            b = subrStack[--subrDepth];
            clearStack = false;
            break;
        case 0x0E: // endchar
            pen.Close();
            // The vertex limit is tested again because closing may have added one and the test at
            // the top of the loop is not reached.
            return safe() && pen.vertices <= kMaxGlyphVertices;
        case 0x0C: // two-byte escape: the flex forms
        {
            const int b1 = CffGet8(b);
            switch (b1)
            {
            case 0x22: // hflex
                if (sp < 7)
                {
                    return safe();
                }
                pen.CurveTo(s[0], 0, s[1], s[2], s[3], 0);
                // The negated delta brings the second curve back to the height at which the first
                // began.
                pen.CurveTo(s[4], 0, s[5], -s[2], s[6], 0);
                break;
            case 0x23: // flex
                if (sp < 13)
                {
                    return safe();
                }
                pen.CurveTo(s[0], s[1], s[2], s[3], s[4], s[5]);
                pen.CurveTo(s[6], s[7], s[8], s[9], s[10], s[11]);
                break;
            case 0x24: // hflex1
                if (sp < 9)
                {
                    return safe();
                }
                pen.CurveTo(s[0], s[1], s[2], s[3], s[4], 0);
                // The last y delta cancels those before it, so the flex ends at its starting
                // height.
                pen.CurveTo(s[5], 0, s[6], s[7], s[8], -(s[1] + s[3] + s[7]));
                break;
            case 0x25: // flex1
            {
                if (sp < 11)
                {
                    return safe();
                }
                const float dx = s[0] + s[2] + s[4] + s[6] + s[8];
                const float dy = s[1] + s[3] + s[5] + s[7] + s[9];
                float dx6 = s[10];
                float dy6 = s[10];
                // The single last operand runs along the axis with the larger total, and the other
                // axis returns to its start. With totals of 100 and 5 the final deltas are s[10]
                // and -5.
                if (std::fabs(dx) > std::fabs(dy))
                {
                    dy6 = -dy;
                }
                else
                {
                    dx6 = -dx;
                }
                pen.CurveTo(s[0], s[1], s[2], s[3], s[4], s[5]);
                pen.CurveTo(s[6], s[7], s[8], s[9], dx6, dy6);
                break;
            }
            default:
                return safe();
            }
            break;
        }
        default:
        {
            if (b0 != 255 && b0 != 28 && b0 < 32)
            {
                return safe();
            }
            float f = 0.0f;
            if (b0 == 255)
            {
                // Signed 16.16 fixed point: 0x00018000 is 1.5.
                f = static_cast<float>(static_cast<int32_t>(CffGet(b, 4))) / 0x10000;
            }
            else
            {
                // Steps back onto the byte already read, because CffInt decodes a number from its
                // first byte.
                CffSkip(b, -1);
                f = static_cast<float>(static_cast<int16_t>(CffInt(b)));
            }
            if (sp >= 48)
            {
                return safe();
            }
            s[sp++] = f;
            clearStack = false;
            break;
        }
        }
        // Drawing and hint operators consume the whole stack; pushed numbers, calls and returns
        // leave it as it is.
        if (clearStack)
        {
            sp = 0;
        }
    }
    // Out of bytes without "endchar": stb_truetype gives the glyph up.
    return safe();
}
} // namespace Tvr
