/*
 * Holds a mutable byte string in one std::string, mText, with file-local helpers for formatting,
 * comparing, case mapping and escapes. Searches and comparisons come in pairs, one taking a char
 * pointer and one a handle; most pairs settle null or an invalid handle first, then view the
 * argument through TextOf and share one helper. Format, Replace, Escape and Unescape build their
 * result in a local string and swap it in last, so mText stays readable and unchanged while they
 * work. SubString and Tokenize leave the source alone and create new objects in its pool.
 */
#include "engine/core/StringObject.h"

#include "engine/core/ObjectTracker.h"
#include "engine/core/Utf8.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <new>
#include <stdexcept>
#include <string_view>

namespace Tvr
{
namespace
{
// Wider than IsWhitespace: trimming also takes vertical tab and form feed, which RemoveWhitespace
// leaves in place.
constexpr const char* kTrimWhitespace = " \t\n\v\f\r";
// Replacements that do not shrink the text could in principle rewrite forever; no engine caller makes
// them, and this bound makes sure such a call still ends.
constexpr size_t kMaxGrowingReplacements = size_t(1) << 20;

// Formatting runs in the "C" locale whatever the process or thread set, so that numbers always use a
// '.' and the same text comes out on every machine. uselocale changes only the calling thread.
class ScopedCLocale
{
public:
    ScopedCLocale()
    {
        // Made once on first use and then kept, so later scopes only switch locales. If newlocale
        // fails, mPrevious stays zero, the destructor does nothing and formatting runs in whatever
        // locale the thread already has.
        static const locale_t sCLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        if (sCLocale != static_cast<locale_t>(0))
        {
            mPrevious = uselocale(sCLocale);
        }
    }
    ~ScopedCLocale()
    {
        if (mPrevious != static_cast<locale_t>(0))
        {
            uselocale(mPrevious);
        }
    }
    // A copy would restore the previous locale a second time, perhaps after another scope had set
    // its own.
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t mPrevious = static_cast<locale_t>(0);
};

// Empty for an empty result or a formatting error.
std::string FormatToString(const char* format, va_list arguments)
{
    std::string result;
    if (format == nullptr)
    {
        return result;
    }
    // Must span both vsnprintf passes: with a different decimal separator in the second pass, the
    // length could differ from the measured one.
    ScopedCLocale cLocale;
    // A vsnprintf call uses up the va_list it is given, so the measuring pass works on a copy and
    // the writing pass takes the original. After this function the caller may only call va_end on
    // it.
    va_list measure;
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 1)
    {
        return result;
    }
    try
    {
        result.resize(static_cast<size_t>(length));
    }
    catch (const std::exception&)
    {
        return std::string();
    }
    // Writing the terminating NUL over data()[size()] is allowed: it already holds one.
    if (std::vsnprintf(result.data(), result.size() + 1, format, arguments) != length)
    {
        result.clear();
    }
    return result;
}

// Two overloads: this one serves byte comparison, the uint32_t one serves code points in
// MapCodePoints. Neither consults the locale, and bytes from 0x80 up come back unchanged.
unsigned char AsciiLower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

uint32_t AsciiLower(uint32_t c)
{
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

uint32_t AsciiUpper(uint32_t c)
{
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

// Both pointers must have at least length readable bytes; callers compare sizes first. Non-ASCII
// bytes must match exactly, so accented letters that differ in case are different here.
bool EqualIgnoringAsciiCase(const char* a, const char* b, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        if (AsciiLower(static_cast<unsigned char>(a[i])) != AsciiLower(static_cast<unsigned char>(b[i])))
        {
            return false;
        }
    }
    return true;
}

// Another string's text as the handle operations see it: up to its first NUL byte.
std::string_view TextOf(const Handle<StringObject>& other)
{
    return std::string_view(other->CString());
}

std::string_view TextOf(const char* text)
{
    return std::string_view(text);
}

// The common prefix decides first, as unsigned bytes; on a tie the shorter text comes first. "ab"
// against "abc" ties over 2 bytes, then 2 < 3 gives -1. Only the sign of the result has meaning,
// since memcmp may return any non-zero value.
int CompareBytes(const std::string& mine, std::string_view other)
{
    const size_t common = std::min(mine.size(), other.size());
    if (common > 0)
    {
        const int result = std::memcmp(mine.data(), other.data(), common);
        if (result != 0)
        {
            return result;
        }
    }
    if (mine.size() < other.size())
    {
        return -1;
    }
    return mine.size() > other.size() ? 1 : 0;
}

bool StartsWithText(const std::string& mine, std::string_view text)
{
    return text.size() <= mine.size() && mine.compare(0, text.size(), text) == 0;
}

// The size test must come first: it keeps mine.size() - text.size() from wrapping below zero. An
// empty text matches at the very end, so it is a suffix of every string.
bool EndsWithText(const std::string& mine, std::string_view text)
{
    return text.size() <= mine.size() && mine.compare(mine.size() - text.size(), text.size(), text) == 0;
}

// Tries each start offset in turn, so the cost grows with the product of the two lengths. An empty
// text is reported as not found, unlike in Contains, where std::string::find finds it at offset 0.
bool ContainsIgnoringCase(const std::string& mine, std::string_view text)
{
    if (text.empty() || mine.empty() || text.size() > mine.size())
    {
        return false;
    }
    for (size_t start = 0; start + text.size() <= mine.size(); ++start)
    {
        if (EqualIgnoringAsciiCase(mine.data() + start, text.data(), text.size()))
        {
            return true;
        }
    }
    return false;
}

// Pure ASCII text is mapped in place, one byte per character, which relies on map turning ASCII
// into ASCII. Other text is decoded and encoded again code point by code point into a second
// string, because the length in bytes may change on the way.
template <class Map> void MapCodePoints(std::string& text, Map map)
{
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
    {
        for (char& c : text)
        {
            c = static_cast<char>(map(static_cast<unsigned char>(c)));
        }
        return;
    }
    std::string result;
    result.reserve(text.size() + text.size() / 2);
    size_t position = 0;
    while (position < text.size())
    {
        // Utf8Decode moves position past the code point it read; that is what advances this loop.
        Utf8Append(result, map(Utf8Decode(text.data(), text.size(), position)));
    }
    text.swap(result);
}

// The characters Escape writes as a backslash and a letter, and Unescape reads back.
struct CharacterEscape
{
    char character;
    char letter;
};

// Both directions read this one table, so a pair added here is written by AppendEscaped and
// understood by Unescape. Characters and letters must each stay unique, since FindEscape returns
// the first match.
constexpr CharacterEscape kEscapes[] = {{'\n', 'n'}, {'\r', 'r'}, {'\t', 't'}, {'\f', 'f'}, {'\\', '\\'}, {'"', '"'}};

// The escape whose character (or letter) is `c`; null when there is none.
const CharacterEscape* FindEscape(char CharacterEscape::*side, char c)
{
    for (const CharacterEscape& escape : kEscapes)
    {
        if (escape.*side == c)
        {
            return &escape;
        }
    }
    return nullptr;
}
} // namespace

// Handles must be checked here, not left to Compare: it returns 0 for an invalid handle, which
// would make that handle equivalent to every string and break the strict weak ordering that maps
// need. Testing b first also makes two invalid handles compare false both ways.
bool StringObject::Comparator::operator()(const Handle<StringObject>& a, const Handle<StringObject>& b) const
{
    if (!b.Valid())
    {
        return false;
    }
    if (!a.Valid())
    {
        return true;
    }
    return a->Compare(b) < 0;
}

Handle<StringObject> StringObject::CreateFromCString(const char* text, int pool)
{
    Handle<StringObject> result(ObjectTracker::CreateObject<StringObject>(pool));
    result->Set(text);
    return result;
}

Handle<StringObject> StringObject::CreateFromStdString(const std::string& text, int pool)
{
    Handle<StringObject> result(ObjectTracker::CreateObject<StringObject>(pool));
    result->Set(text);
    return result;
}

void StringObject::Set(const char* text)
{
    if (text == nullptr)
    {
        mText.clear();
    }
    else
    {
        mText.assign(text);
    }
}

void StringObject::Set(const std::string& text)
{
    mText = text;
}

// Neither start nor the range is checked against the source, so the caller must make sure that
// length bytes from text + start are readable. NUL bytes inside the range are kept and count
// towards Length.
void StringObject::Set(const char* text, int start, int length)
{
    if (text == nullptr || length <= 0)
    {
        mText.clear();
        return;
    }
    mText.assign(text + start, static_cast<size_t>(length));
}

void StringObject::Set(const Handle<StringObject>& other)
{
    if (!other.Valid())
    {
        mText.clear();
        return;
    }
    // Up to the first NUL byte: the other string may hold embedded NULs.
    const std::string& source = other->mText;
    mText.assign(source.c_str(), std::strlen(source.c_str()));
}

// Zero and negative values are ignored; cast to size_t, a negative one would become a huge request
// and make reserve throw.
void StringObject::Reserve(int capacity)
{
    if (capacity > 0)
    {
        mText.reserve(static_cast<size_t>(capacity));
    }
}

// Replaces the whole text, so a null format, a formatting error or an empty result leaves the
// string empty. AppendFormat leaves it as it was in those cases.
void StringObject::Format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // Formatted aside first: the arguments may point into this very string.
    std::string result = FormatToString(format, arguments);
    va_end(arguments);
    mText.swap(result);
}

void StringObject::AppendFormat(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // Finished before mText is touched, because an argument may be this string's own CString and
    // append could move the buffer.
    const std::string result = FormatToString(format, arguments);
    va_end(arguments);
    mText.append(result);
}

// With size 4, "abc" fits and returns 3, while "abcd" leaves "abc" in the buffer and returns -1. A
// return of -1 therefore does not mean an empty buffer: after truncation it holds the start of the
// text.
int StringObject::vsnPrintf(char* buffer, int size, const char* format, va_list arguments)
{
    if (buffer == nullptr || size <= 0)
    {
        return -1;
    }
    if (format == nullptr)
    {
        buffer[0] = '\0';
        buffer[size - 1] = '\0';
        return -1;
    }
    ScopedCLocale cLocale;
    const int length = std::vsnprintf(buffer, static_cast<size_t>(size), format, arguments);
    if (length < 0)
    {
        buffer[0] = '\0';
    }
    buffer[size - 1] = '\0';
    return (length < 0 || length >= size) ? -1 : length;
}

void StringObject::Append(const char* text)
{
    if (text != nullptr)
    {
        mText.append(text);
    }
}

void StringObject::Append(const Handle<StringObject>& other)
{
    if (other.Valid())
    {
        // Copied first: the other string may be this one.
        const std::string source(TextOf(other));
        mText.append(source);
    }
}

void StringObject::Prepend(const char* text)
{
    if (text != nullptr)
    {
        // The temporary copy keeps the source bytes intact if text points into mText, whose
        // contents shift during the insert.
        mText.insert(0, std::string(text));
    }
}

void StringObject::Prepend(const Handle<StringObject>& other)
{
    if (other.Valid())
    {
        const std::string source(TextOf(other));
        mText.insert(0, source);
    }
}

// On "abcde", Remove(1, 3) leaves "ade" and Remove(2, 0) leaves "ab". A negative start counts as
// 0, and a start at or past the end changes nothing.
void StringObject::Remove(int start, int end)
{
    const size_t length = mText.size();
    const size_t first = static_cast<size_t>(std::max(start, 0));
    if (first >= length)
    {
        return;
    }
    // A negative end that is not before start becomes huge when cast and so also means the end of
    // the text. In each case last is at least first, so the subtraction below cannot wrap.
    size_t last = (end < start || static_cast<size_t>(end) > length) ? length : static_cast<size_t>(end);
    mText.erase(first, last - first);
}

// A null replacement deletes the occurrences, and an empty search text changes nothing. There are
// two strategies: a single pass when the replacement contains the search text, otherwise rewriting
// until no occurrence is left. Replacing "a" with "aa" in "aba" takes the first and gives "aabaa".
void StringObject::Replace(const char* find, const char* with)
{
    if (find == nullptr || find[0] == '\0')
    {
        return;
    }
    // Copies: either text may point into this string.
    const std::string search(find);
    const std::string replacement(with != nullptr ? with : "");

    std::string result;
    result.reserve(mText.size());
    if (replacement.find(search) != std::string::npos)
    {
        // Repeating would never end; each occurrence of the original text is replaced once instead.
        size_t from = 0;
        for (size_t at = mText.find(search); at != std::string::npos; at = mText.find(search, from))
        {
            result.append(mText, from, at - from);
            result.append(replacement);
            from = at + search.size();
        }
        result.append(mText, from, std::string::npos);
        mText.swap(result);
        return;
    }

    // Always the leftmost occurrence first, and a replacement may form a new one with the bytes around
    // it. The text is walked once: 'result' never holds an occurrence, and a replacement is pushed back
    // onto the input, so an occurrence is found as soon as its last byte arrives. All occurrences have
    // the same length, so the first to end is also the leftmost.
    const bool growing = replacement.size() >= search.size();
    size_t replacements = 0;
    std::string pending; // bytes to walk before the rest of mText, last byte first
    size_t next = 0;
    while (!pending.empty() || next < mText.size())
    {
        if (!pending.empty())
        {
            result.push_back(pending.back());
            pending.pop_back();
        }
        else
        {
            result.push_back(mText[next++]);
        }
        // Only the tail needs testing, since an earlier match would have been cut out when its
        // last byte arrived. Removing "ab" from "aabb": result grows to "aab", is cut to "a",
        // takes the last 'b', matches again and ends empty.
        if (result.size() >= search.size() && result.compare(result.size() - search.size(), search.size(), search) == 0)
        {
            if (growing && ++replacements > kMaxGrowingReplacements)
            {
                break;
            }
            result.resize(result.size() - search.size());
            // Stored reversed so that back() is the next byte to walk. With "ab" replaced by "ba",
            // the text "aab" becomes "aba" and then "baa".
            pending.append(replacement.rbegin(), replacement.rend());
        }
    }
    // Does something only after the break above: the unwalked bytes are put back, so stopping
    // early loses no text.
    result.append(pending.rbegin(), pending.rend());
    result.append(mText, next, std::string::npos);
    mText.swap(result);
}

void StringObject::ReplaceCharacter(char from, char to)
{
    std::replace(mText.begin(), mText.end(), from, to);
}

// Finds the last byte to keep and erases what follows; a string of nothing but whitespace becomes
// empty.
void StringObject::RTrim()
{
    const size_t last = mText.find_last_not_of(kTrimWhitespace);
    mText.erase(last == std::string::npos ? 0 : last + 1);
}

void StringObject::LTrim()
{
    const size_t first = mText.find_first_not_of(kTrimWhitespace);
    mText.erase(0, first == std::string::npos ? mText.size() : first);
}

void StringObject::Trim()
{
    // Trimming the right end first leaves fewer bytes for LTrim to move down.
    RTrim();
    LTrim();
}

void StringObject::RemoveWhitespace()
{
    mText.erase(std::remove_if(mText.begin(), mText.end(), IsWhitespace), mText.end());
}

void StringObject::Escape()
{
    std::string result;
    result.reserve(mText.size() + mText.size() / 8 + 2);
    AppendEscaped(result, mText.data(), mText.size());
    mText.swap(result);
}

// A backslash before an unknown letter, or as the last byte, is kept as it is.
void StringObject::Unescape()
{
    std::string result;
    result.reserve(mText.size());
    const size_t length = mText.size();
    for (size_t i = 0; i < length; ++i)
    {
        const char c = mText[i];
        if (c == '\\' && i + 1 < length)
        {
            const CharacterEscape* escape = FindEscape(&CharacterEscape::letter, mText[i + 1]);
            if (escape != nullptr)
            {
                result.push_back(escape->character);
                // Skips the letter as well, so an escaped backslash cannot start another escape:
                // two backslashes and an 'n' give one backslash and an 'n', not a line feed.
                ++i;
                continue;
            }
        }
        result.push_back(c);
    }
    mText.swap(result);
}

void StringObject::ToLower()
{
    // The lambda selects the uint32_t overload; the bare name AsciiLower is ambiguous as a
    // template argument.
    MapCodePoints(mText, [](uint32_t c) { return AsciiLower(c); });
}

void StringObject::ToUpper()
{
    MapCodePoints(mText, [](uint32_t c) { return AsciiUpper(c); });
}

// Returns a byte offset, not a character count, so it differs from the character position after
// multi-byte UTF-8. An empty text is found at 0, and by FindLast at the end of the string.
int StringObject::FindFirst(const char* text) const
{
    if (text == nullptr)
    {
        return -1;
    }
    const size_t at = mText.find(text);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int StringObject::FindLast(const char* text) const
{
    if (text == nullptr)
    {
        return -1;
    }
    const size_t at = mText.rfind(text);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int StringObject::Compare(const char* text) const
{
    // A null text compares as the empty text.
    return CompareBytes(mText, text != nullptr ? TextOf(text) : std::string_view());
}

// An invalid handle gives 0, the same as equal texts, while Equals gives false for it. Use Equals
// when the handle may be invalid.
int StringObject::Compare(const Handle<StringObject>& other) const
{
    return other.Valid() ? CompareBytes(mText, TextOf(other)) : 0;
}

// Null equals nothing, not even an empty string, although Compare returns 0 for that pair.
bool StringObject::Equals(const char* text) const
{
    return text != nullptr && mText == TextOf(text);
}

bool StringObject::Equals(const Handle<StringObject>& other) const
{
    return other.Valid() && mText == TextOf(other);
}

bool StringObject::EqualsIgnoreCase(const char* text) const
{
    if (text == nullptr)
    {
        return false;
    }
    return EqualTextsIgnoreCase(mText, TextOf(text));
}

bool StringObject::EqualTextsIgnoreCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && EqualIgnoringAsciiCase(a.data(), b.data(), b.size());
}

bool StringObject::EqualsIgnoreCase(const Handle<StringObject>& other) const
{
    if (!other.Valid())
    {
        return false;
    }
    return EqualTextsIgnoreCase(mText, TextOf(other));
}

bool StringObject::StartsWith(const char* text) const
{
    return text != nullptr && StartsWithText(mText, TextOf(text));
}

bool StringObject::StartsWith(const Handle<StringObject>& other) const
{
    return other.Valid() && StartsWithText(mText, TextOf(other));
}

bool StringObject::EndsWith(const char* text) const
{
    return text != nullptr && EndsWithText(mText, TextOf(text));
}

bool StringObject::EndsWith(const Handle<StringObject>& other) const
{
    return other.Valid() && EndsWithText(mText, TextOf(other));
}

bool StringObject::Contains(const char* text) const
{
    return text != nullptr && mText.find(TextOf(text)) != std::string::npos;
}

bool StringObject::Contains(const Handle<StringObject>& other) const
{
    return other.Valid() && mText.find(TextOf(other)) != std::string::npos;
}

bool StringObject::ContainsIgnoreCase(const char* text) const
{
    return text != nullptr && ContainsIgnoringCase(mText, TextOf(text));
}

bool StringObject::ContainsIgnoreCase(const Handle<StringObject>& other) const
{
    return other.Valid() && ContainsIgnoringCase(mText, TextOf(other));
}

const char* StringObject::GetFilenameExtension() const
{
    // A dot counts only with at least one byte after it, so the last byte is never the one searched from.
    if (mText.size() < 2)
    {
        return mText.c_str();
    }
    // Starting at size - 2 passes over a dot in the last byte: "a.b." gives "b.", and "name." has
    // no other dot and gives the whole text.
    const size_t dot = mText.rfind('.', mText.size() - 2);
    return dot == std::string::npos ? mText.c_str() : mText.c_str() + dot + 1;
}

// With a text of 5 bytes, (3, 1) gives bytes 3 and 4, (-2, 3) gives the first three, and (9, 12)
// gives an empty string. Offsets are bytes, so a cut can fall inside a multi-byte character.
Handle<StringObject> StringObject::SubString(int start, int end) const
{
    const size_t length = mText.size();
    const size_t first = std::min(static_cast<size_t>(std::max(start, 0)), length);
    const size_t last = (end < start || static_cast<size_t>(end) > length) ? length : static_cast<size_t>(end);
    return CreateFromStdString(mText.substr(first, last > first ? last - first : 0), GetPool());
}

// Splitting "a,,b" at "," appends "a", ",", ",", "b". Tokens are added after whatever out already
// holds, and joined in order they give back the source text.
void StringObject::Tokenize(std::vector<Handle<StringObject>>& out, const char* separators) const
{
    if (separators == nullptr)
    {
        return;
    }
    // Separators are matched as whole code points, so a multi-byte separator cannot match on just
    // one of its bytes. The sort is required by binary_search below.
    std::vector<uint32_t> separatorSet = Utf8DecodeAll(separators, std::strlen(separators));
    std::sort(separatorSet.begin(), separatorSet.end());

    const int pool = GetPool();
    const size_t length = mText.size();
    size_t pieceStart = 0;
    size_t position = 0;
    while (position < length)
    {
        const size_t codePointStart = position;
        const uint32_t codePoint = Utf8Decode(mText.data(), length, position);
        if (std::binary_search(separatorSet.begin(), separatorSet.end(), codePoint))
        {
            if (codePointStart > pieceStart)
            {
                out.push_back(CreateFromStdString(mText.substr(pieceStart, codePointStart - pieceStart), pool));
            }
            // Copies the separator's original bytes, from where its decoding began to where it
            // ended.
            out.push_back(CreateFromStdString(mText.substr(codePointStart, position - codePointStart), pool));
            pieceStart = position;
        }
    }
    if (pieceStart < length)
    {
        out.push_back(CreateFromStdString(mText.substr(pieceStart), pool));
    }
}

// Works by length, so NUL bytes are copied through. text must not point into out, whose buffer may
// move as it grows; Escape passes a separate string for that reason.
void AppendEscaped(std::string& out, const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        const char c = text[i];
        const CharacterEscape* escape = FindEscape(&CharacterEscape::character, c);
        if (escape != nullptr)
        {
            out.push_back('\\');
            out.push_back(escape->letter);
        }
        else
        {
            out.push_back(c);
        }
    }
}
} // namespace Tvr
