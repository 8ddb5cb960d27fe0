/*
 * Packs 32-bit pixels into a stream of words and unpacks it again. A control word has its kind in
 * the top byte and a count below it; a repeat is followed by one pixel value, a literal by its
 * pixels, a skip by nothing. EncodeRLE goes row by row and prefers skips over pixels like the
 * previous picture, then runs, then literals, with RowEncoder holding what is still unwritten.
 * DecodeRLE leaves skipped pixels as they are, so the buffer must already hold that previous
 * picture.
 */
#include "engine/assets/RunLength.h"

#include "engine/assets/PixelComparison.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Tvr
{
namespace
{
static_assert(std::endian::native == std::endian::little, "streams and pixels are little-endian words");

constexpr float kDefaultTolerance = 0.7f;

uint32_t ReadWord(const unsigned char* bytes, unsigned long index)
{
    uint32_t word = 0;
    std::memcpy(&word, bytes + index * 4, 4);
    return word;
}

// L*a*b* of recently seen colours, direct-mapped by colour: frames repeat few colours across rows and
// frames, and each conversion costs three cube roots. Entries hold exactly what ConvertRGBtoLAB gives.
class LabCache
{
public:
    LabCache() : mEntries(kSize) {}

    // Alpha is masked off, so pixels that differ in alpha alone share an entry. The reference is
    // good only until the next Get, which may put another colour in the same entry.
    const Vector3& Get(uint32_t pixel)
    {
        const uint32_t colour = pixel & 0x00FFFFFFu;
        // The product wraps at 32 bits and its top 12 bits pick the entry: colour 1 goes to entry
        // 2531.
        Entry& entry = mEntries[(colour * 2654435761u) >> (32 - kBits)];
        if (entry.colour != colour)
        {
            entry.colour = colour;
            entry.lab =
                ConvertRGBtoLAB(Vector3(static_cast<float>(colour & 0xFFu), static_cast<float>((colour >> 8) & 0xFFu),
                                        static_cast<float>((colour >> 16) & 0xFFu)));
        }
        return entry.lab;
    }

private:
    static constexpr uint32_t kBits = 12;
    static constexpr size_t kSize = size_t{1} << kBits;
    struct Entry
    {
        uint32_t colour = 0xFFFFFFFFu; // no colour: the top byte is never set
        Vector3 lab;
    };
    std::vector<Entry> mEntries;
};

// ComparePixels(first, second, tolerance), the first pixel as the colour difference's reference.
bool Similar(LabCache& cache, uint32_t first, uint32_t second, float tolerance)
{
    if (first == second || !(tolerance > 0.0f))
    {
        return first == second;
    }
    if ((first >> 24) != (second >> 24))
    {
        return false;
    }
    // Copied, not referenced: the second Get may land on the same entry and replace this value.
    const Vector3 a = cache.Get(first);
    return ComputeDeltaE(a, cache.Get(second)) < tolerance;
}

// The coder's per-row state and the words written so far.
class RowEncoder
{
public:
    RowEncoder(std::vector<uint32_t>& words, const uint32_t* row) : mWords(words), mRow(row) {}

    void Literal(unsigned long from, unsigned long to) // pixels from ... to - 1
    {
        mWords.push_back(static_cast<uint32_t>(kRLELiteral + (to - from)));
        mWords.insert(mWords.end(), mRow + from, mRow + to);
    }
    // A run of `count` pixels of the value `baseline` from the open run's start, after the literal that
    // precedes it.
    void Run(unsigned long count, uint32_t baseline)
    {
        if (runStart > literalStart)
        {
            Literal(literalStart, runStart);
        }
        mWords.push_back(static_cast<uint32_t>(kRLERepeat + count));
        mWords.push_back(baseline);
        literalStart = runStart + count;
        runOpen = false;
    }

    // Pixels from literalStart on are not yet written; runStart has a meaning only while runOpen
    // is set.
    unsigned long literalStart = 0;
    unsigned long runStart = 0;
    bool runOpen = false;

private:
    std::vector<uint32_t>& mWords;
    const uint32_t* mRow;
};
} // namespace

// With tolerance 0 and no previous picture, the row A A A A B C becomes six words: repeat 4, A,
// literal 2, B, C, end of row. The array in out belongs to the caller, who frees it with delete[];
// on false out is null and length 0.
bool EncodeRLE(const unsigned char* pixels, unsigned long width, unsigned long height, float tolerance,
               unsigned char** out, unsigned long& length, const unsigned char* previous)
{
    length = 0;
    if (out == nullptr)
    {
        return true;
    }
    *out = nullptr;
    if (width > kRLEMaxCount)
    {
        // A literal or run of this row could not be counted in 24 bits: the stream would be corrupt.
        return false;
    }
    if (width == 0 || height == 0 || pixels == nullptr)
    {
        *out = new unsigned char[0];
        return true;
    }
    const float effective = tolerance < 0.0f ? kDefaultTolerance : tolerance;
    std::vector<uint32_t> current(width);
    std::vector<uint32_t> before(previous != nullptr ? width : 0);
    std::vector<uint32_t> words;
    words.reserve(width * height);
    LabCache labs;

    for (unsigned long y = 0; y < height; ++y)
    {
        std::memcpy(current.data(), pixels + y * width * 4, width * 4);
        if (previous != nullptr)
        {
            std::memcpy(before.data(), previous + y * width * 4, width * 4);
        }
        RowEncoder row(words, current.data());
        uint32_t baseline = 0;
        bool segmentStart = true;
        unsigned long x = 0;
        while (x < width)
        {
            const uint32_t pixel = current[x];
            if (previous != nullptr && Similar(labs, pixel, before[x], effective))
            {
                unsigned long same = 1;
                while (x + same < width && Similar(labs, current[x + same], before[x + same], effective))
                {
                    ++same;
                }
                // Shorter matches fall through and are coded like other pixels. Four are enough to
                // pay: a skip takes one word, or two when a literal has to start again after it.
                if (same >= 4)
                {
                    // Pixels pending before the skip go out first, as a run if at least four are
                    // alike and otherwise as a literal.
                    if (row.runOpen && x - row.runStart >= 4)
                    {
                        row.Run(x - row.runStart, baseline);
                    }
                    if (row.literalStart < x)
                    {
                        row.Literal(row.literalStart, x);
                    }
                    words.push_back(static_cast<uint32_t>(kRLESkip + same));
                    x += same;
                    row.literalStart = x;
                    row.runOpen = false;
                    // Without this the next pixel would be compared with one from before the skip,
                    // and a run could start at x - 1, inside the skipped pixels.
                    segmentStart = true;
                    continue;
                }
            }
            if (!segmentStart)
            {
                if (Similar(labs, baseline, pixel, effective))
                {
                    if (!row.runOpen)
                    {
                        row.runOpen = true;
                        row.runStart = x - 1;
                    }
                }
                else if (row.runOpen)
                {
                    if (x - row.runStart >= 4)
                    {
                        row.Run(x - row.runStart, baseline);
                    }
                    row.runOpen = false;
                }
            }
            segmentStart = false;
            if (x == width - 1)
            {
                // Pixel x belongs to the run here, hence the + 1 below, but the test counts only
                // the pixels before it: five equal pixels in a row of 5 give 4 - 0 and a run of 5,
                // while a row of 4 gives 3 and becomes a literal.
                if (row.runOpen && x - row.runStart >= 4)
                {
                    row.Run(x - row.runStart + 1, baseline);
                }
                if (row.literalStart <= x)
                {
                    row.Literal(row.literalStart, x + 1);
                }
                words.push_back(static_cast<uint32_t>(kRLEEndOfRow));
            }
            // The baseline moves along, so a run is a chain of neighbours each like the one
            // before, not each like the first.
            baseline = pixel;
            ++x;
        }
    }

    length = static_cast<unsigned long>(words.size() * 4);
    *out = new unsigned char[length];
    if (length > 0)
    {
        std::memcpy(*out, words.data(), length);
    }
    return true;
}

// Input that is too short or breaks off ends the decoding early and still gives true; pixels not
// reached stay as they were.
bool DecodeRLE(const unsigned char* stream, unsigned long streamLength, unsigned char* pixels,
               unsigned long pixelLength)
{
    if (stream == nullptr || pixels == nullptr || streamLength < 4 || pixelLength < 4)
    {
        return true;
    }
    const unsigned long words = streamLength / 4;
    const unsigned long capacity = pixelLength / 4;
    unsigned long i = 0;
    unsigned long p = 0;
    while (i < words && p < capacity)
    {
        const uint32_t control = ReadWord(stream, i);
        const unsigned long count = control & kRLEMaxCount;
        switch (control >> 24)
        {
        case kRLESkip >> 24:
            // This may pass capacity, which ends the loop; the other kinds are clipped to it.
            p += count;
            i += 1;
            break;
        case kRLERepeat >> 24:
        {
            if (i + 1 >= words)
            {
                return true;
            }
            const uint32_t value = ReadWord(stream, i + 1);
            const unsigned long n = std::min(count, capacity - p);
            unsigned char* at = pixels + p * 4;
            for (unsigned long k = 0; k < n; ++k)
            {
                std::memcpy(at + k * 4, &value, 4);
            }
            p += n;
            i += 2;
            break;
        }
        case kRLELiteral >> 24:
        {
            // Clipped to the words left as well as the pixels left; i < words keeps words - i - 1
            // from wrapping below zero.
            const unsigned long n = std::min({count, words - i - 1, capacity - p});
            std::memcpy(pixels + p * 4, stream + (i + 1) * 4, n * 4);
            p += n;
            i += 1 + n;
            break;
        }
        default:
            // Other words advance the stream but not the picture. Rows need no marking here, since
            // p counts through the whole buffer.
            i += 1;
            break;
        }
    }
    return true;
}
} // namespace Tvr
