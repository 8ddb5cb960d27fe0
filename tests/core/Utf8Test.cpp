#include "engine/core/Utf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A heap copy of exactly the given bytes, with no terminator after them, so that AddressSanitizer reports
// any read past the end.
std::unique_ptr<char[]> ExactCopy(const std::string& bytes)
{
    std::unique_ptr<char[]> copy(new char[bytes.size()]);
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    return copy;
}

struct DecodeRow
{
    const char* name;
    std::string bytes;
    std::vector<uint32_t> codePoints;
};

std::vector<uint32_t> DecodeExact(const std::string& bytes)
{
    const auto copy = ExactCopy(bytes);
    return Tvr::Utf8DecodeAll(copy.get(), bytes.size());
}
} // namespace

TEST(Utf8, DecodesLeniently)
{
    const DecodeRow rows[] = {
        {"ascii", "Az~", {'A', 'z', '~'}},
        {"two bytes", "\xC3\xA9", {0xE9}},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}},
        {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
        {"embedded NUL", std::string("a\0b", 3), {'a', 0, 'b'}},
        {"stray continuation byte is itself", "\x80z", {0x80, 'z'}},
        {"bytes F8 to FF are themselves", "\xF8\xFF", {0xF8, 0xFF}},
        // No validation: the byte after a lead byte is its continuation whatever it is.
        {"lead byte swallows the next byte",
         "\xC3"
         "A!",
         {0xC1, '!'}},
        {"overlong form is decoded", "\xC0\x80", {0}},
        {"largest four-byte lead", "\xF7\xBF\xBF\xBF", {0x1FFFFF}},
    };
    for (const DecodeRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DecodeExact(row.bytes), row.codePoints);
    }
}

TEST(Utf8, SequenceCutOffByTheEndIsTakenAsFarAsItGoes)
{
    struct Row
    {
        std::string bytes;
        uint32_t lastCodePoint;
        size_t codePoints;
    } rows[] = {
        {"\xC3", 0x03, 1},
        {"ab\xC3", 0x03, 3},
        {"\xE2\x82", (0x2u << 6) | 0x02, 1},
        {"\xE2", 0x02, 1},
        {"\xF0\x9F\x98", (((0x0u << 6) | 0x1F) << 6) | 0x18, 1},
        {"x\xF0", 0x00, 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::PrintToString(row.bytes));
        const auto copy = ExactCopy(row.bytes);
        size_t position = 0;
        uint32_t last = 0;
        size_t count = 0;
        while (position < row.bytes.size())
        {
            const size_t before = position;
            last = Tvr::Utf8Decode(copy.get(), row.bytes.size(), position);
            ASSERT_GT(position, before);
            ASSERT_LE(position, row.bytes.size());
            ++count;
        }
        EXPECT_EQ(last, row.lastCodePoint);
        EXPECT_EQ(count, row.codePoints);
    }
}

TEST(Utf8, EncodesTheShortestForm)
{
    struct Row
    {
        uint32_t codePoint;
        std::string bytes;
    } rows[] = {
        {0x00, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1FFFFF, "\xF7\xBF\xBF\xBF"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.codePoint);
        std::string out = "x";
        Tvr::Utf8Append(out, row.codePoint);
        EXPECT_EQ(out, "x" + row.bytes);
    }
}

TEST(Utf8, ValidTextSurvivesARoundTripAndAStrayByteDoesNot)
{
    const std::string valid = "na\xC3\xAFve \xE2\x82\xAC \xF0\x9F\x98\x80 \xE6\x97\xA5";
    std::string out;
    for (const uint32_t codePoint : DecodeExact(valid))
    {
        Tvr::Utf8Append(out, codePoint);
    }
    EXPECT_EQ(out, valid);

    out.clear();
    for (const uint32_t codePoint : DecodeExact("a\x80"))
    {
        Tvr::Utf8Append(out, codePoint);
    }
    EXPECT_EQ(out, "a\xC2\x80");
}

// One mark for each broken character, in its place: the bytes around it are kept as they are.
TEST(Utf8, BytesThatAreNotTextBecomeOneReplacementMarkEach)
{
    const std::string mark = "\xEF\xBF\xBD";
    struct Row
    {
        const char* name;
        std::string bytes;
        std::string text;
        std::vector<size_t> at;
    } rows[] = {
        {"whole text", "caf\xC3\xA9\n", "caf\xC3\xA9\n", {}},
        {"another encoding", "d\xE9j\xE0 vu", "d" + mark + "j" + mark + " vu", {1, 3}},
        {"a zero byte", std::string("a\0b", 3), "a" + mark + "b", {1}},
        {"a stray continuation byte", "x\xB2y", "x" + mark + "y", {1}},
        {"cut inside a character", "caf\xE2\x82", "caf" + mark, {3}},
        {"an overlong form", "\xE0\x80\x80z", mark + "z", {0}},
        {"a broken character before a whole one", "\xF0\x9F\xC3\xA9", mark + "\xC3\xA9", {0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<size_t> at;
        const std::string text = Tvr::ReplaceBytesNotText(row.bytes.data(), row.bytes.size(), &at);
        EXPECT_EQ(text, row.text);
        EXPECT_EQ(at, row.at);
        EXPECT_EQ(Tvr::FirstByteNotText(text.data(), text.size()), text.size());
    }
}
