#include "engine/core/TextUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

namespace
{
// Runs a coreutils encoder over the bytes through a temporary file and returns its output without the
// final newline.
std::string RunEncoder(const std::string& command, const std::string& bytes)
{
    char path[] = "/tmp/tvr-base64-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
    {
        ADD_FAILURE() << "mkstemp failed";
        return {};
    }
    const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    std::string output;
    if (written)
    {
        FILE* pipe = popen((command + " -w0 " + path).c_str(), "r");
        if (pipe != nullptr)
        {
            char buffer[4096];
            size_t got = 0;
            while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            {
                output.append(buffer, got);
            }
            EXPECT_EQ(0, pclose(pipe)) << command;
        }
    }
    unlink(path);
    if (!output.empty() && output.back() == '\n')
    {
        output.pop_back();
    }
    return output;
}

std::string Decode(const std::string& text)
{
    return Tvr::Base64Decode(text.data(), text.size());
}
} // namespace

TEST(AttemptFloatConversion, AcceptsANumberWithOnlyWhiteSpaceAround)
{
    struct Row
    {
        const char* text;
        bool accepted;
        float value;
    };
    const Row rows[] = {
        {"3.5", true, 3.5f},
        {"  3.5\t\n ", true, 3.5f},
        {"3.5a", false, 3.5f}, // the number is stored all the same
        {"3,5", false, 3.0f},  // the decimal mark is always '.'
        {"-2.75e2", true, -275.0f},
        {"+7", true, 7.0f},
        {"0x10", true, 16.0f},
        {" ", true, 0.0f},
        {"", false, 0.0f},
        {"abc", false, 0.0f},
        {"1e999", false, HUGE_VALF}, // out of range
        {"-1e999", false, -HUGE_VALF},
        {"1e-50", false, 0.0f}, // too small to hold: also a range error
        {"inf", true, HUGE_VALF},
        {"-Infinity ", true, -HUGE_VALF},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        float value = 123.0f;
        EXPECT_EQ(row.accepted, Tvr::AttemptFloatConversion(row.text, value));
        EXPECT_EQ(row.value, value);
    }

    float value = 123.0f;
    EXPECT_TRUE(Tvr::AttemptFloatConversion("nan", value));
    EXPECT_TRUE(std::isnan(value));
    value = 123.0f;
    EXPECT_FALSE(Tvr::AttemptFloatConversion(nullptr, value));
    EXPECT_EQ(0.0f, value);

    const std::string overlong = std::string(100000, '9') + ".5";
    EXPECT_FALSE(Tvr::AttemptFloatConversion(overlong.c_str(), value));
}

TEST(Base64, EncodesAndPadsShortInputs)
{
    struct Row
    {
        std::string bytes;
        const char* standard;
        const char* url;
    };
    const Row rows[] = {
        {"", "", ""},
        {"A", "QQ==", "QQ=="},
        {"AB", "QUI=", "QUI="},
        {"ABC", "QUJD", "QUJD"},
        {"ABCD", "QUJDRA==", "QUJDRA=="},
        {std::string("\xFB\xFF\xBF", 3), "+/+/", "-_-_"},
        {std::string("\0\0\0\0", 4), "AAAAAA==", "AAAAAA=="},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.standard);
        EXPECT_EQ(row.standard, Tvr::Base64Encode(row.bytes.data(), row.bytes.size()));
        EXPECT_EQ(row.url, Tvr::Base64UrlEncode(row.bytes.data(), row.bytes.size()));
        EXPECT_EQ(row.bytes, Decode(row.standard));
        EXPECT_EQ(row.bytes, Decode(row.url));
    }
    EXPECT_EQ("", Tvr::Base64Encode(nullptr, 0));
    EXPECT_EQ("", Tvr::Base64Encode(nullptr, 5));
    // An output size that does not fit in 64 bits gives an empty result, without touching the input.
    const char one = 'x';
    EXPECT_EQ("", Tvr::Base64Encode(&one, SIZE_MAX));
    EXPECT_EQ("", Tvr::Base64Encode(&one, SIZE_MAX / 2));
}

TEST(Base64, DecodesWithOrWithoutPaddingAndBothAlphabets)
{
    struct Row
    {
        const char* text;
        std::string bytes;
    };
    const Row rows[] = {
        {"QQ", "A"},
        {"QUI", "AB"},
        {"QUJDRA", "ABCD"},
        {"QUJDREU", "ABCDE"},
        {"-_-_", std::string("\xFB\xFF\xBF", 3)},
        {".,.,", std::string("\xFB\xFF\xBF", 3)},
        {"+/+/", std::string("\xFB\xFF\xBF", 3)},
        // 4k + 1 characters: the last byte comes from the last character alone.
        {"QUJDQ", std::string("ABC\x40", 4)},
        // Characters outside the table decode as 0 and are not reported.
        {"Q!==", std::string("\x40", 1)},
        {"*\x80\xFF~", std::string("\0\0\0", 3)},
        {"QQ=A", std::string("A\0\0", 3)},
        {"====", std::string(1, '\0')},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.bytes, Decode(row.text));
    }
    EXPECT_EQ("", Tvr::Base64Decode(nullptr, 12));
    EXPECT_EQ("", Tvr::Base64Decode("QUJD", 0));
    EXPECT_EQ("A", Tvr::Base64Decode("QUJD", 2)); // the count is honoured, not the terminator
}

TEST(Base64, MatchesCoreutils)
{
    std::mt19937 random(1234);
    for (size_t length : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(4), size_t(5), size_t(31), size_t(32),
                          size_t(33), size_t(1000), size_t(65537)})
    {
        SCOPED_TRACE(length);
        std::string bytes(length, '\0');
        for (char& c : bytes)
        {
            c = static_cast<char>(random() & 0xFF);
        }
        const std::string standard = RunEncoder("base64", bytes);
        const std::string url = RunEncoder("basenc --base64url", bytes);
        EXPECT_EQ(standard, Tvr::Base64Encode(bytes.data(), bytes.size()));
        EXPECT_EQ(url, Tvr::Base64UrlEncode(bytes.data(), bytes.size()));
        EXPECT_EQ(bytes, Decode(standard));
        EXPECT_EQ(bytes, Decode(url));
    }
}

TEST(SanitizeFileName, DropsForbiddenCharactersAndTrimsTheEnds)
{
    struct Row
    {
        const char* name;
        const char* expected;
    };
    const Row rows[] = {
        {"  my:scene?. ", "myscene"},
        {"...", "Untitled"},
        {"\t", "Untitled"},
        {"", "Untitled"},
        {" . ", "Untitled"},
        {" .x. ", ".x"},
        {".hidden", ".hidden"},
        {"a/b\\c:d*e?f\"g<h>i|j", "abcdefghij"},
        {"line\none\x7F", "lineone\x7F"},
        {"caf\xC3\xA9 menu", "caf\xC3\xA9 menu"},
        {"name. . .", "name"},
        {"  inner  space  ", "inner  space"},
        {"<>|", "Untitled"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, Tvr::SanitizeFileName(row.name));
    }
    EXPECT_EQ("Untitled", Tvr::SanitizeFileName(nullptr));
}

TEST(IsWebURL, AcceptsHttpAndHttpsInAnyCase)
{
    struct Row
    {
        const char* text;
        bool expected;
    };
    const Row rows[] = {
        {"http://example.org", true}, {"HtTp://x", true},           {"HTTPS://X", true},    {"https://", true},
        {"ftp://example.org", false}, {"http:/example.org", false}, {"http", false},        {"", false},
        {" http://x", false},         {"httpss://x", false},        {"file:///tmp", false},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.expected, Tvr::IsWebURL(row.text)) << row.text;
    }
    EXPECT_FALSE(Tvr::IsWebURL(nullptr));
}

TEST(AddressableString, PrefixAndSyntaxCheck)
{
    struct Row
    {
        const char* text;
        bool addressable;
        int check;
    };
    const Row rows[] = {
        {"list:Scores[2][Name]", true, 2},
        {"list: Scores [ 2 ][ Name ]", true, 2},
        {"list:Scores[1]", true, 1},
        {"list:", true, 1},
        {"list:Scores[1][2][3]", true, 1},
        {"list:Scores(1)(2)", true, 1},
        {"list:Sc:ores[1][2]", true, 1},
        {"list:Scores[][2]", true, 1},
        {"List:Scores[2][Name]", false, 0},
        {"text:greeting", true, 2},
        {"text:", true, 1},
        {"text: ", true, 2},
        {"TEXT:greeting", false, 0},
        {"plain", false, 0},
        {"", false, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.addressable, Tvr::IsAddressableString(row.text));
        EXPECT_EQ(row.check, Tvr::CheckAddressableString(row.text, 0));
    }
    EXPECT_FALSE(Tvr::IsAddressableString(nullptr));
    EXPECT_EQ(0, Tvr::CheckAddressableString(nullptr, 0));
}
