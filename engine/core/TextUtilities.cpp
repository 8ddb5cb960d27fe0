/*
 * Classifies, converts and cleans plain text: "list:" and "text:" references, floats, Base64, file
 * names and web address prefixes. The functions are independent of one another apart from small
 * shared helpers, and the only state kept between calls is a "C" locale made on first use. Null
 * input is answered with an ordinary result such as false, 0, an empty string or "Untitled".
 */
#include "engine/core/TextUtilities.h"

#include "engine/core/Log.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <new>
#include <stdexcept>
#include <vector>

namespace
{
// Numbers in lists and settings files are written with a '.', whatever language the user runs in.
locale_t CLocale()
{
    // Null if newlocale fails, which AttemptFloatConversion handles by falling back to strtof and
    // its own whitespace test.
    static const locale_t sLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return sLocale;
}

bool StartsWith(const char* text, const char* prefix)
{
    // strncmp stops at the NUL of a text shorter than the prefix, so no length check is needed.
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Cuts at ':', '[' and ']', each delimiter a token of its own; empty pieces are dropped.
std::vector<std::string> TokenizeReference(const char* text)
{
    std::vector<std::string> tokens;
    std::string piece;
    for (const char* p = text; *p != '\0'; ++p)
    {
        if (*p == ':' || *p == '[' || *p == ']')
        {
            if (!piece.empty())
            {
                tokens.push_back(piece);
                piece.clear();
            }
            tokens.emplace_back(1, *p);
        }
        else
        {
            piece.push_back(*p);
        }
    }
    if (!piece.empty())
    {
        tokens.push_back(piece);
    }
    return tokens;
}

constexpr char kStandardAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrlAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

struct DecodeTable
{
    uint8_t values[256] = {};

    // Accepts both alphabets at once, with '.' and ',' as further spellings of 62 and 63. Every
    // other byte, '=' included, keeps the value 0 and so decodes like 'A' instead of being
    // rejected.
    constexpr DecodeTable()
    {
        for (int i = 0; i < 64; ++i)
        {
            values[static_cast<unsigned char>(kStandardAlphabet[i])] = static_cast<uint8_t>(i);
        }
        values[static_cast<unsigned char>('-')] = 62;
        values[static_cast<unsigned char>('.')] = 62;
        values[static_cast<unsigned char>(',')] = 63;
        values[static_cast<unsigned char>('_')] = 63;
    }
};

constexpr DecodeTable kDecodeTable;

std::string Encode(const void* bytes, size_t count, const char* alphabet)
{
    const uint64_t n = count;
    // Four characters for each started group of three bytes: 4 bytes give 4 * (6 / 3) = 8. If the
    // arithmetic wraps, the result is smaller than n, which the next test catches.
    const uint64_t length = 4 * ((n + 2) / 3);
    if (length < n || (count > 0 && bytes == nullptr))
    {
        return {};
    }
    std::string out;
    try
    {
        out.resize(length);
    }
    catch (const std::exception&)
    {
        TVR_LOG_MESSAGE("No memory for %llu characters of Base64", static_cast<unsigned long long>(length));
        return {};
    }
    const auto* in = static_cast<const unsigned char*>(bytes);
    size_t o = 0;
    size_t i = 0;
    // i never passes count, so the subtraction cannot wrap. The bytes 77, 97, 110 ("Man") split
    // into the 6-bit values 19, 22, 5, 46 and give "TWFu".
    for (; count - i >= 3; i += 3)
    {
        out[o++] = alphabet[in[i] >> 2];
        out[o++] = alphabet[(in[i] & 3) << 4 | in[i + 1] >> 4];
        out[o++] = alphabet[(in[i + 1] & 15) << 2 | in[i + 2] >> 6];
        out[o++] = alphabet[in[i + 2] & 63];
    }
    // One byte left over fills two characters and two left over fill three, with '=' making up the
    // four: "M" gives "TQ==" and "Ma" gives "TWE=".
    if (count - i == 1)
    {
        out[o++] = alphabet[in[i] >> 2];
        out[o++] = alphabet[(in[i] & 3) << 4];
        out[o++] = '=';
        out[o++] = '=';
    }
    else if (count - i == 2)
    {
        out[o++] = alphabet[in[i] >> 2];
        out[o++] = alphabet[(in[i] & 3) << 4 | in[i + 1] >> 4];
        out[o++] = alphabet[(in[i + 1] & 15) << 2];
        out[o++] = '=';
    }
    return out;
}
} // namespace

namespace Tvr
{
bool IsAddressableString(const char* text)
{
    return text != nullptr && (StartsWith(text, "list:") || StartsWith(text, "text:"));
}

// Returns 0 for text without a known prefix, 1 for a malformed reference and 2 for an accepted
// one.
int CheckAddressableString(const char* text, int pool)
{
    if (!IsAddressableString(text))
    {
        return 0;
    }
    // Both prefixes are five characters long, so anything shorter than six has nothing after the
    // colon.
    if (std::strlen(text) < 6)
    {
        return 1;
    }
    if (StartsWith(text, "text:"))
    {
        return 2;
    }
    const std::vector<std::string> tokens = TokenizeReference(text);
    // "list:ab[c][d]" cuts into exactly nine tokens, with the delimiters at 1, 3, 5, 6 and 8.
    // Without "ab" there are only eight, and the result is 1.
    const bool wellFormed = tokens.size() == 9 && tokens[1] == ":" && tokens[3] == "[" && tokens[5] == "]" &&
                            tokens[6] == "[" && tokens[8] == "]";
    return wellFormed ? 2 : 1;
}

bool AttemptFloatConversion(const char* text, float& out)
{
    out = 0.0f;
    if (text == nullptr || text[0] == '\0')
    {
        return false;
    }
    const locale_t locale = CLocale();
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it on success, so an old ERANGE would
    // fail a good number.
    errno = 0;
    out = locale != nullptr ? strtof_l(text, &end, locale) : std::strtof(text, &end);
    if (errno == ERANGE)
    {
        return false;
    }
    // Only whitespace may follow the number: "1.5 " succeeds and "1.5x" fails. On that failure out
    // still holds 1.5, so callers must go by the return value.
    for (const char* p = end; *p != '\0'; ++p)
    {
        const int c = static_cast<unsigned char>(*p);
        if (!(locale != nullptr ? isspace_l(c, locale) : (c == ' ' || (c >= '\t' && c <= '\r'))))
        {
            return false;
        }
    }
    return true;
}

std::string Base64Encode(const void* bytes, size_t count)
{
    return Encode(bytes, count, kStandardAlphabet);
}

// Differs from Base64Encode only in the last two characters of the alphabet; '=' padding is still
// written.
std::string Base64UrlEncode(const void* bytes, size_t count)
{
    return Encode(bytes, count, kUrlAlphabet);
}

std::string Base64Decode(const char* text, size_t count)
{
    if (text == nullptr || count == 0)
    {
        return {};
    }
    size_t groups = 0;
    bool tail = false;
    // Splits the input into full groups and an optional shorter tail. "TWE=" has 0 groups and a
    // tail, while the unpadded "TWFuTQ" has (6 - 1) / 4 = 1 group and a tail of two characters.
    if (count % 4 == 0)
    {
        tail = text[count - 1] == '=';
        groups = tail ? count / 4 - 1 : count / 4;
    }
    else
    {
        groups = (count - 1) / 4;
        tail = true;
    }
    // Positions past the end read as 0, so a tail cut short needs no bounds checks of its own.
    auto value = [&](size_t position) -> uint32_t
    { return position < count ? kDecodeTable.values[static_cast<unsigned char>(text[position])] : 0; };

    std::string out;
    try
    {
        out.reserve(groups * 3 + 2);
    }
    catch (const std::exception&)
    {
        TVR_LOG_MESSAGE("No memory to decode %llu characters of Base64", static_cast<unsigned long long>(count));
        return {};
    }
    for (size_t g = 0; g < groups; ++g)
    {
        const size_t t = g * 4;
        const uint32_t bits = value(t) << 18 | value(t + 1) << 12 | value(t + 2) << 6 | value(t + 3);
        out.push_back(static_cast<char>(bits >> 16 & 255));
        out.push_back(static_cast<char>(bits >> 8 & 255));
        out.push_back(static_cast<char>(bits & 255));
    }
    if (tail)
    {
        const size_t t = groups * 4;
        // For "TWE=" the first byte is 19 << 2 | 22 >> 4 = 77. The third character, 'E' with value
        // 4, adds 6 << 4 | 4 >> 2 = 97, giving "Ma".
        out.push_back(static_cast<char>((value(t) << 2 | value(t + 1) >> 4) & 255));
        if (count > t + 2 && text[t + 2] != '=')
        {
            out.push_back(static_cast<char>(((value(t + 1) & 15) << 4 | value(t + 2) >> 2) & 255));
        }
    }
    return out;
}

std::string SanitizeFileName(const char* name)
{
    if (name == nullptr)
    {
        return "Untitled";
    }
    std::string result;
    for (const char* p = name; *p != '\0'; ++p)
    {
        const unsigned char c = static_cast<unsigned char>(*p);
        // The c < 32 test also keeps NUL away from strchr, which would match it against the list's
        // terminator. Bytes from 0x80 up pass through, so UTF-8 names survive.
        if (c < 32 || std::strchr("/\\:*?\"<>|", c) != nullptr)
        {
            continue;
        }
        result.push_back(static_cast<char>(c));
    }
    // Runs after the filtering, since dropping a character can expose a new ending: "name.?"
    // becomes "name." and then "name". At the front only spaces are removed, so a leading dot
    // stays.
    while (!result.empty() && (result.back() == ' ' || result.back() == '.'))
    {
        result.pop_back();
    }
    const size_t first = result.find_first_not_of(' ');
    result.erase(0, first == std::string::npos ? result.size() : first);
    return result.empty() ? "Untitled" : result;
}

bool IsWebURL(const char* text)
{
    if (text == nullptr)
    {
        return false;
    }
    // Only the text is lowered, so prefixes must be given in lower case. A text that ends early
    // fails at its NUL before anything beyond it is read.
    auto hasPrefix = [text](const char* prefix)
    {
        for (size_t i = 0; prefix[i] != '\0'; ++i)
        {
            char c = text[i];
            if (c >= 'A' && c <= 'Z')
            {
                c = static_cast<char>(c - 'A' + 'a');
            }
            if (c != prefix[i])
            {
                return false;
            }
        }
        return true;
    };
    return hasPrefix("http://") || hasPrefix("https://");
}
} // namespace Tvr
