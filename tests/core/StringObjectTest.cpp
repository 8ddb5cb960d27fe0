/*
 * Drives StringObject through handles and compares the resulting bytes with tables of expected
 * text. Most tests build a string with Make, change it in place and read it back with Text; where
 * one row tries several operations, the text is set again in between because the previous one
 * altered it. Calls that take another string are tried with a C string and with a handle, and also
 * with null pointers, empty handles and a handle whose string is gone. Malformed UTF-8 and
 * embedded NUL bytes have fixed results here, so a change in decoding or length handling shows up
 * as a failed row.
 */
#include "engine/core/StringObject.h"
#include "engine/core/ObjectTracker.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <locale.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

using Tvr::Handle;
using Tvr::StringObject;

namespace
{
// The length comes from the std::string, so NUL bytes inside the text are kept. The handle must be
// valid before it is dereferenced, which this helper does not check.
Handle<StringObject> Make(const std::string& text, int pool = 0)
{
    return StringObject::CreateFromStdString(text, pool);
}

// Needs a valid handle. The result spans the full length, including bytes after an embedded NUL.
std::string Text(const Handle<StringObject>& string)
{
    return string->GetStdString();
}

std::vector<std::string> Texts(const std::vector<Handle<StringObject>>& strings)
{
    std::vector<std::string> result;
    for (const Handle<StringObject>& string : strings)
    {
        result.push_back(Text(string));
    }
    return result;
}

// A handle that once pointed at a string that is gone.
Handle<StringObject> DeadHandle()
{
    Handle<StringObject> string = Make("gone");
    Handle<StringObject> copy = string;
    // Both handles refer to the one string, so clearing just the first would leave a reference to
    // it.
    string.Clear();
    copy.Clear();
    return copy;
}

// vsnPrintf takes a va_list, so the variadic arguments have to be gathered here. The result is
// stored first because va_end must run before returning.
int CallVsnPrintf(char* buffer, int size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int result = StringObject::vsnPrintf(buffer, size, format, arguments);
    va_end(arguments);
    return result;
}
} // namespace

TEST(StringObject, SetForms)
{
    // A null C string still yields a real, empty string, not an invalid handle.
    Handle<StringObject> string = StringObject::CreateFromCString(nullptr, 0);
    ASSERT_TRUE(string.Valid());
    EXPECT_EQ(string->Length(), 0);
    EXPECT_STREQ(string->CString(), "");

    // The explicit 3 is needed: built from the literal alone, the std::string would stop at the
    // NUL and hold one character.
    string->Set(std::string("a\0b", 3));
    EXPECT_EQ(string->Length(), 3);

    // The cast selects the const char* overload from the several forms of Set.
    string->Set(static_cast<const char*>(nullptr));
    EXPECT_EQ(string->Length(), 0);

    // Exactly the bytes asked for, from a buffer with no terminator after them.
    const char source[] = {'x', 'h', 'e', 'l', 'l', 'o'};
    // The heap block is exactly six bytes long, so a read past the requested range leaves the
    // allocation and a memory checker can report it.
    std::unique_ptr<char[]> exact(new char[sizeof(source)]);
    std::memcpy(exact.get(), source, sizeof(source));
    // Offset 1 and count 5 take indexes 1 to 5, up to the very last byte of the block.
    string->Set(exact.get(), 1, 5);
    EXPECT_EQ(Text(string), "hello");
    string->Set(exact.get(), 2, 0);
    EXPECT_EQ(Text(string), "");

    // Another string counts up to its first NUL; an invalid handle empties.
    string->Set(Make(std::string("ab\0cd", 5)));
    EXPECT_EQ(Text(string), "ab");
    string->Set(Handle<StringObject>());
    EXPECT_EQ(Text(string), "");
    string->Set("self");
    // Source and destination are the same object here, so emptying the destination before reading
    // the source would lose the text.
    string->Set(string);
    EXPECT_EQ(Text(string), "self");

    string->Reserve(1000);
    EXPECT_EQ(Text(string), "self");
}

TEST(StringObject, NewStringsGoToTheSourcePool)
{
    const int pool = Tvr::ObjectTracker::GetInstance()->CreatePool();
    Handle<StringObject> string = Make("a,b", pool);
    EXPECT_EQ(string->GetPool(), pool);
    // A count of 1 means the returned handle is the sole owner; a higher one would keep the string
    // alive after its last user let go.
    EXPECT_EQ(string->GetReferenceCount(), 1u);
    EXPECT_EQ(string->SubString(0, 1)->GetPool(), pool);
    std::vector<Handle<StringObject>> tokens;
    string->Tokenize(tokens, ",");
    // The separator is a token too, so "a,b" gives "a", "," and "b".
    ASSERT_EQ(tokens.size(), 3u);
    for (const Handle<StringObject>& token : tokens)
    {
        EXPECT_EQ(token->GetPool(), pool);
        EXPECT_EQ(token->GetReferenceCount(), 1u);
    }
}

TEST(StringObject, TrimUsesTheWiderSetAndRemoveWhitespaceTheNarrower)
{
    // Trimming strips vertical tab and form feed as well as space, tab, carriage return and line
    // feed, but at the ends only. RemoveWhitespace works through the whole text and leaves those
    // first two alone, so "\v\f a b \f\v" trims to "a b" but loses only its spaces to become
    // "\v\fab\f\v".
    struct Row
    {
        std::string text;
        std::string trimmed;
        std::string leftTrimmed;
        std::string rightTrimmed;
        std::string withoutWhitespace;
    } rows[] = {
        {"\v\f a b \f\v", "a b", "a b \f\v", "\v\f a b", "\v\fab\f\v"},
        {" \t\r\n", "", "", "", ""},
        {"\v\f", "", "", "", "\v\f"},
        {"", "", "", "", ""},
        {"x", "x", "x", "x", "x"},
        {"\ta\tb\n", "a\tb", "a\tb\n", "\ta\tb", "ab"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::PrintToString(row.text));
        Handle<StringObject> string = Make(row.text);
        string->Trim();
        EXPECT_EQ(Text(string), row.trimmed);
        string->Set(row.text);
        string->LTrim();
        EXPECT_EQ(Text(string), row.leftTrimmed);
        string->Set(row.text);
        string->RTrim();
        EXPECT_EQ(Text(string), row.rightTrimmed);
        string->Set(row.text);
        string->RemoveWhitespace();
        EXPECT_EQ(Text(string), row.withoutWhitespace);
    }
    EXPECT_TRUE(Tvr::IsWhitespace('\r'));
    EXPECT_FALSE(Tvr::IsWhitespace('\v'));
    EXPECT_FALSE(Tvr::IsWhitespace('\f'));
}

TEST(StringObject, EscapeAndUnescape)
{
    // Rows are read in both directions: text escapes to escaped, which must unescape to text
    // again. A backslash followed by the letter n becomes two backslashes and n, and so does not
    // come back as a line feed. Vertical tab has no escape and passes through unchanged.
    struct Row
    {
        std::string text;
        std::string escaped;
    } rows[] = {
        {"\\\"\t\n", "\\\\\\\"\\t\\n"},
        {"line\r\nfeed\f", "line\\r\\nfeed\\f"},
        {"plain \v text", "plain \v text"},
        {"\\n", "\\\\n"},
        {"", ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::PrintToString(row.text));
        Handle<StringObject> string = Make(row.text);
        string->Escape();
        EXPECT_EQ(Text(string), row.escaped);
        string->Unescape();
        EXPECT_EQ(Text(string), row.text);
    }

    // Backslash, quote, tab and line feed escape to eight characters without a control character.
    Handle<StringObject> four = Make("\\\"\t\n");
    four->Escape();
    EXPECT_EQ(four->Length(), 8);
    for (const char c : Text(four))
    {
        EXPECT_GE(static_cast<unsigned char>(c), 32);
    }

    // Every byte value survives the round trip.
    std::string allBytes;
    // The counter is an int because a char type of eight bits could not reach 256 and the loop
    // would not end.
    for (int c = 0; c < 256; ++c)
    {
        allBytes.push_back(static_cast<char>(c));
    }
    // The tail adds three backslashes, an n and a final lone backslash. Escape doubles each
    // backslash, so Unescape finds complete pairs even at the very end.
    allBytes += "\\\\\\n\\";
    Handle<StringObject> all = Make(allBytes);
    all->Escape();
    all->Unescape();
    EXPECT_EQ(Text(all), allBytes);
}

TEST(StringObject, UnescapeLeavesUnknownPairsAndNeverRescansItsOutput)
{
    // Pairs are taken from left to right. In the row with three backslashes and a t, the first two
    // make one backslash and the third joins the t to make a tab. A backslash with nothing after
    // it stays.
    const std::pair<std::string, std::string> rows[] = {
        {"\\x", "\\x"},      {"end\\", "end\\"},
        {"\\", "\\"},        {"\\\\n", "\\n"}, // the produced backslash does not start a pair with n
        {"\\q\\n", "\\q\n"},                   // after an unknown pair the walk goes on with its second byte
        {"\\\\\\t", "\\\t"}, {"\\\"quoted\\\"", "\"quoted\""},
    };
    for (const auto& [text, unescaped] : rows)
    {
        SCOPED_TRACE(testing::PrintToString(text));
        Handle<StringObject> string = Make(text);
        string->Unescape();
        EXPECT_EQ(Text(string), unescaped);
    }
}

TEST(StringObject, CaseMappingChangesOnlyAsciiLetters)
{
    // Some literals are split after a hex escape because the following e or a is itself a hex
    // digit and would be read as part of the escape.
    struct Row
    {
        const char* name;
        std::string text;
        std::string upper;
        std::string lower;
    } rows[] = {
        {"ascii", "Hello, World 42", "HELLO, WORLD 42", "hello, world 42"},
        {"sharp s stays",
         "stra\xC3\x9F"
         "e",
         "STRA\xC3\x9F"
         "E",
         "stra\xC3\x9F"
         "e"},
        {"non-ascii capitals stay", "\xC3\x89t\xC3\xA9", "\xC3\x89T\xC3\xA9", "\xC3\x89t\xC3\xA9"},
        {"four-byte character", "a\xF0\x9F\x98\x80z", "A\xF0\x9F\x98\x80Z", "a\xF0\x9F\x98\x80z"},
        {"stray byte becomes two bytes", "a\x80", "A\xC2\x80", "a\xC2\x80"},
        {"lead byte swallows the next letter",
         "\xC3"
         "a",
         "\xC3\xA1", "\xC3\xA1"},
        {"empty", "", "", ""},
    };
    // Case mapping decodes and re-encodes the text, so malformed input can change even where no
    // letter does. A lone 0x80 is taken as code point 0x80 and written as C2 80, growing the
    // string by a byte. C3 followed by 'a' (0x61) combines as 3 * 64 + 0x21 = 0xE1, written as C3
    // A1, so that 'a' is never seen as a letter.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Handle<StringObject> string = Make(row.text);
        string->ToUpper();
        EXPECT_EQ(Text(string), row.upper);
        string->Set(row.text);
        string->ToLower();
        EXPECT_EQ(Text(string), row.lower);
    }
}

TEST(StringObject, CaseMappingOfATruncatedSequenceStopsAtTheEnd)
{
    // The string's own buffer is exactly the bytes given; a three-byte lead with one continuation ends it.
    const std::string bytes = "ab\xE2\x82";
    Handle<StringObject> string = Make(bytes);
    string->ToUpper();
    // E2 announces three bytes but only 82 follows. The pair comes back as C2 82, the encoding of
    // code point 0x82, and nothing beyond the end is read into it.
    EXPECT_EQ(Text(string), "AB\xC2\x82");
}

TEST(StringObject, FindFirstAndFindLast)
{
    Handle<StringObject> string = Make("abcabc");
    // The empty text matches at both ends, so its last position is the length, 6. Text longer than
    // the string and a null pointer both give -1.
    struct Row
    {
        const char* text;
        int first;
        int last;
    } rows[] = {
        {"", 0, 6}, {"abc", 0, 3}, {"c", 2, 5}, {"abcabcabc", -1, -1}, {"x", -1, -1}, {nullptr, -1, -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text == nullptr ? "null" : row.text);
        EXPECT_EQ(string->FindFirst(row.text), row.first);
        EXPECT_EQ(string->FindLast(row.text), row.last);
    }
    EXPECT_EQ(Make("")->FindLast(""), 0);
    EXPECT_EQ(Make("")->FindFirst("a"), -1);
}

// A differing byte fixes only the sign of the result. When one text is a prefix of the other, the
// lengths decide and the result is exactly -1 or 1. Bytes compare as unsigned: 0xC3 is 195 and
// sorts after 'z' (122), where a signed char would put it first.
TEST(StringObject, CompareIsBytewiseThenByLength)
{
    struct Row
    {
        std::string mine;
        const char* text;
        int sign;
        bool exactlyOne; // a length decision gives exactly -1 or 1
    } rows[] = {
        {"abc", "abc", 0, true}, {"ab", "abc", -1, true},     {"abc", "ab", 1, true}, {"abc", "abd", -1, false},
        {"B", "a", -1, false},   {"\xC3\xA9", "z", 1, false}, {"", "", 0, true},      {"a", "", 1, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mine + " vs " + row.text);
        Handle<StringObject> string = Make(row.mine);
        for (const int result : {string->Compare(row.text), string->Compare(Make(row.text))})
        {
            // Reduces a result of whatever size to -1, 0 or 1, since the magnitude after a byte
            // difference is not fixed.
            EXPECT_EQ((result > 0) - (result < 0), row.sign);
            if (row.exactlyOne)
            {
                EXPECT_EQ(result, row.sign);
            }
        }
    }
    // An invalid handle gives 0, the same answer as equal text, so 0 proves equality only when the
    // other handle is known to be valid. Equals returns false for such a handle.
    EXPECT_EQ(Make("abc")->Compare(Handle<StringObject>()), 0);
    EXPECT_EQ(Make("abc")->Compare(DeadHandle()), 0);
    // The other string counts up to its first NUL.
    EXPECT_EQ(Make("ab")->Compare(Make(std::string("ab\0z", 4))), 0);
}

TEST(StringObject, ComparatorOrdersMapKeys)
{
    std::map<Handle<StringObject>, int, StringObject::Comparator> map;
    for (const char* key : {"b", "a", "abc", "ab", "B", "\xC3\xA9", ""})
    {
        // Make creates a new object each time, so entries are found by text and not by identity.
        // Changing the text of a string while it is a key would break the map's order.
        map[Make(key)] = 1;
    }
    map[Make("ab")] = 2; // the same text finds the same entry
    std::vector<std::string> keys;
    for (const auto& entry : map)
    {
        keys.push_back(Text(entry.first));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"", "B", "a", "ab", "abc", "b", "\xC3\xA9"}));
    EXPECT_EQ(map.at(Make("ab")), 2);

    // Invalid handles sort first and are equivalent to one another, never to a string.
    const StringObject::Comparator less;
    // Compare alone could not provide this order: its 0 for an invalid handle would make that
    // handle equivalent to strings that differ from each other, which std::map does not allow.
    EXPECT_TRUE(less(Handle<StringObject>(), Make("")));
    EXPECT_FALSE(less(Make(""), Handle<StringObject>()));
    EXPECT_FALSE(less(Handle<StringObject>(), DeadHandle()));
    EXPECT_FALSE(less(DeadHandle(), Handle<StringObject>()));
}

TEST(StringObject, EqualityAndContainment)
{
    Handle<StringObject> string = Make("Hello World");
    // The empty text counts as a prefix, a suffix and a substring, yet ContainsIgnoreCase rejects
    // it. Code that switches between the two searches has to allow for that.
    struct Row
    {
        const char* text;
        bool equals, equalsIgnoreCase, startsWith, endsWith, contains, containsIgnoreCase;
    } rows[] = {
        {"Hello World", true, true, true, true, true, true}, {"hello world", false, true, false, false, false, true},
        {"Hello", false, false, true, false, true, true},    {"World", false, false, false, true, true, true},
        {"o W", false, false, false, false, true, true},     {"O w", false, false, false, false, false, true},
        {"", false, false, true, true, true, false},         {"Hello World!", false, false, false, false, false, false},
        {"xyz", false, false, false, false, false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        const Handle<StringObject> other = Make(row.text);
        EXPECT_EQ(string->Equals(row.text), row.equals);
        EXPECT_EQ(string->Equals(other), row.equals);
        EXPECT_EQ(string->EqualsIgnoreCase(row.text), row.equalsIgnoreCase);
        EXPECT_EQ(string->EqualsIgnoreCase(other), row.equalsIgnoreCase);
        EXPECT_EQ(string->StartsWith(row.text), row.startsWith);
        EXPECT_EQ(string->StartsWith(other), row.startsWith);
        EXPECT_EQ(string->EndsWith(row.text), row.endsWith);
        EXPECT_EQ(string->EndsWith(other), row.endsWith);
        EXPECT_EQ(string->Contains(row.text), row.contains);
        EXPECT_EQ(string->Contains(other), row.contains);
        EXPECT_EQ(string->ContainsIgnoreCase(row.text), row.containsIgnoreCase);
        EXPECT_EQ(string->ContainsIgnoreCase(other), row.containsIgnoreCase);
    }

    for (const Handle<StringObject>& invalid : {Handle<StringObject>(), DeadHandle()})
    {
        EXPECT_FALSE(string->Equals(invalid));
        EXPECT_FALSE(string->EqualsIgnoreCase(invalid));
        EXPECT_FALSE(string->StartsWith(invalid));
        EXPECT_FALSE(string->EndsWith(invalid));
        EXPECT_FALSE(string->Contains(invalid));
        EXPECT_FALSE(string->ContainsIgnoreCase(invalid));
    }
    // A typed variable picks the const char* overload, which a bare nullptr would not do clearly
    // next to the handle overload.
    const char* null = nullptr;
    EXPECT_FALSE(string->Equals(null));
    EXPECT_FALSE(string->EqualsIgnoreCase(null));
    EXPECT_FALSE(string->StartsWith(null));
    EXPECT_FALSE(string->EndsWith(null));
    EXPECT_FALSE(string->Contains(null));
    EXPECT_FALSE(string->ContainsIgnoreCase(null));

    // Only ASCII letters fold, and an empty string contains nothing without regard to case.
    EXPECT_FALSE(Make("\xC3\xA9")->EqualsIgnoreCase("\xC3\x89"));
    EXPECT_FALSE(Make("")->ContainsIgnoreCase(""));
    EXPECT_TRUE(Make("")->Contains(""));
    EXPECT_TRUE(Make("")->Equals(""));
    // Length counts in equality: two bytes, 'a' and NUL, are not the one-byte "a", although both
    // look the same as C strings.
    EXPECT_FALSE(Make(std::string("a\0", 2))->Equals("a"));
}

TEST(StringObject, GetFilenameExtension)
{
    // The extension starts after the last dot that has something behind it. In "a.b." the final
    // dot does not qualify, so the one before b is used and the result is "b.". Without such a dot
    // the whole name comes back, so a result does not prove that there was an extension.
    const std::pair<const char*, const char*> rows[] = {
        {"archive.tar.gz", "gz"},
        {".hidden", "hidden"},
        {"readme", "readme"},
        {"name.", "name."},
        {"a.b.", "b."},
        {"", ""},
        {".", "."},
        {"x.y", "y"},
    };
    for (const auto& [name, extension] : rows)
    {
        SCOPED_TRACE(name);
        // The handle is kept in a variable because the result points into this string's buffer and
        // is not a copy. It must not be used once the string is changed or released.
        Handle<StringObject> string = Make(name);
        const char* result = string->GetFilenameExtension();
        EXPECT_STREQ(result, extension);
        EXPECT_GE(result, string->CString());
        EXPECT_LE(result, string->CString() + string->Length());
    }
}

TEST(StringObject, SubStringAndRemove)
{
    struct Row
    {
        // The range includes start and excludes end, so 1, 3 gives "bc". An end before the start
        // or past the length means the end of the text: 2, 1 gives "cdef" and 0, -1 gives
        // everything. Equal values give an empty range.
        int start, end;
        std::string sub;
        std::string removed;
    } rows[] = {
        {0, 6, "abcdef", ""}, {2, 1, "cdef", "ab"}, {1, 100, "bcdef", "a"}, {1, 3, "bc", "adef"},
        {3, 3, "", "abcdef"}, {6, 6, "", "abcdef"}, {6, 2, "", "abcdef"},   {0, -1, "abcdef", ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.start << ", " << row.end);
        Handle<StringObject> string = Make("abcdef");
        EXPECT_EQ(Text(string->SubString(row.start, row.end)), row.sub);
        EXPECT_EQ(Text(string), "abcdef");
        // Remove cuts in place the same range that SubString copied, so the two expected texts
        // together hold the six letters once.
        string->Remove(row.start, row.end);
        EXPECT_EQ(Text(string), row.removed);
    }
}

TEST(StringObject, AppendPrependAndReplaceCharacter)
{
    Handle<StringObject> string = Make("mid");
    string->Append("end");
    string->Prepend("start-");
    // Null pointers and invalid handles add nothing and leave the text as it was.
    string->Append(static_cast<const char*>(nullptr));
    string->Prepend(static_cast<const char*>(nullptr));
    string->Append(Handle<StringObject>());
    string->Prepend(DeadHandle());
    EXPECT_EQ(Text(string), "start-midend");

    string->Set("ab");
    // The string is its own source here, and growing may move the buffer being read. Each call
    // doubles the text, from "ab" to "abab" and then to eight characters.
    string->Append(string);
    string->Prepend(string);
    EXPECT_EQ(Text(string), "abababab");
    // Only "!" arrives, because text taken from another handle ends at its first NUL.
    string->Append(Make(std::string("!\0?", 3)));
    EXPECT_EQ(Text(string), "abababab!");

    string->ReplaceCharacter('a', '-');
    EXPECT_EQ(Text(string), "-b-b-b-b!");
}

TEST(StringObject, ReplaceRepeatsUntilNoOccurrenceIsLeft)
{
    // Replacement goes on until the search text is gone, including matches formed by earlier
    // replacements: "xaaabbby" shrinks to "xaabby", then "xaby", then "xy". With "ba" for "ab",
    // "aab" becomes "aba" and then "baa", where no match is left.
    struct Row
    {
        const char* name;
        std::string text;
        const char* find;
        const char* with;
        std::string result;
    } rows[] = {
        {"removal creates a new occurrence", "aabb", "ab", "", ""},
        {"nested removals", "xaaabbby", "ab", "", "xy"},
        {"every occurrence", "a-b-c", "-", "+", "a+b+c"},
        {"replacement joins with the byte before it", "aab", "ab", "b", "b"},
        {"replacement joins with the byte after it", "abbb", "ab", "a", "a"},
        {"no occurrence", "abc", "x", "", "abc"},
        {"null replacement removes", "a.b.c", ".", nullptr, "abc"},
        {"growing but ending", "aab", "ab", "ba", "baa"},
        {"empty search text does nothing", "abc", "", "x", "abc"},
        {"null search text does nothing", "abc", nullptr, "x", "abc"},
        // Would never end by the repeating rule: each original occurrence is replaced once.
        {"replacement holds the search text", "a.b", ".", "..", "a..b"},
        {"replacement equals the search text", "aaa", "a", "a", "aaa"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Handle<StringObject> string = Make(row.text);
        string->Replace(row.find, row.with);
        EXPECT_EQ(Text(string), row.result);
    }

    // The search text may point into the string itself.
    Handle<StringObject> self = Make("abc");
    // The search text is "bc", read from the buffer that the call itself edits, so it has to stay
    // intact until the last match is handled.
    self->Replace(self->CString() + 1, "");
    EXPECT_EQ(Text(self), "a");
}

TEST(StringObject, TokenizeKeepsEverySeparatorAsAToken)
{
    // Separators are matched as whole UTF-8 characters, so the three-byte bullet is one token and
    // not three. An empty separator list yields the whole text as one token, while a null list
    // yields none, even for text that is not empty.
    struct Row
    {
        const char* name;
        std::string text;
        const char* separators;
        std::vector<std::string> tokens;
    } rows[] = {
        {"comma and space", "a, b", ", ", {"a", ",", " ", "b"}},
        {"leading separators", ",,a", ",", {",", ",", "a"}},
        {"trailing separator", "a,", ",", {"a", ","}},
        {"no separators", "a b", "", {"a b"}},
        {"empty string", "", ",", {}},
        {"null separators", "a,b", nullptr, {}},
        {"multi-byte separator",
         "x\xE2\x80\xA2y\xE2\x80\xA2",
         "\xE2\x80\xA2",
         {"x", "\xE2\x80\xA2", "y", "\xE2\x80\xA2"}},
        {"multi-byte text", "\xC3\xA9,\xC3\xA8", ",", {"\xC3\xA9", ",", "\xC3\xA8"}},
        // A lead byte takes the separator as its continuation, so that comma is not seen.
        {"lead byte swallows a separator", "\xC3,a,b", ",", {"\xC3,a", ",", "b"}},
        {"truncated sequence at the end", "a,\xE2\x82", ",", {"a", ",", "\xE2\x82"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<Handle<StringObject>> tokens;
        // The source handle is a temporary that is gone after this statement; the tokens are
        // strings of their own and can still be read below.
        Make(row.text)->Tokenize(tokens, row.separators);
        EXPECT_EQ(Texts(tokens), row.tokens);
    }

    // Tokenize adds to the vector without clearing it, so a caller that reuses one has to empty it
    // first.
    std::vector<Handle<StringObject>> tokens{Make("existing")};
    Make("p q")->Tokenize(tokens, " ");
    EXPECT_EQ(Texts(tokens), (std::vector<std::string>{"existing", "p", " ", "q"}));
}

TEST(StringObject, FormatAndAppendFormat)
{
    Handle<StringObject> string = Make("old");
    // Output of length zero must still replace the old text, not be mistaken for nothing to do.
    string->Format("%s", "");
    EXPECT_EQ(Text(string), "");

    string->Format("%d-%s-%.2f", 42, "x", 1.5);
    EXPECT_EQ(Text(string), "42-x-1.50");
    string->AppendFormat("[%c]", 'y');
    EXPECT_EQ(Text(string), "42-x-1.50[y]");
    string->AppendFormat("%s", "");
    EXPECT_EQ(Text(string), "42-x-1.50[y]");

    // No length limit.
    const std::string longText(100000, 'z');
    string->Format("<%s>", longText.c_str());
    EXPECT_EQ(Text(string), "<" + longText + ">");

    // The arguments may be this string's own text.
    string->Set("me");
    // Both arguments point at the text being replaced, so the output has to be complete before the
    // old buffer is overwritten or released.
    string->Format("%s+%s", string->CString(), string->CString());
    EXPECT_EQ(Text(string), "me+me");
    string->AppendFormat("/%s", string->CString());
    EXPECT_EQ(Text(string), "me+me/me+me");
}

TEST(StringObject, FormattingIgnoresTheThreadLocale)
{
    locale_t comma = static_cast<locale_t>(0);
    // Installed locales and their spelling differ between systems, so the first name that loads is
    // used. Without a locale that writes a decimal comma the checks below would prove nothing,
    // hence the skip.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8", "nl_NL.UTF-8"})
    {
        comma = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0));
        if (comma != static_cast<locale_t>(0))
        {
            break;
        }
    }
    if (comma == static_cast<locale_t>(0))
    {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    // uselocale affects the calling thread only and returns the locale to put back.
    const locale_t previous = uselocale(comma);
    Handle<StringObject> string = Make("");
    string->Format("%.1f", 2.5);
    char buffer[16];
    const int length = CallVsnPrintf(buffer, sizeof(buffer), "%.1f", 3.5);
    // The old locale is restored before the new one is freed, because a locale still in use must
    // not be freed, and before the checks, so that they run under the usual settings.
    uselocale(previous);
    freelocale(comma);
    EXPECT_EQ(Text(string), "2.5");
    EXPECT_EQ(length, 3);
    EXPECT_STREQ(buffer, "3.5");
}

TEST(StringObject, VsnPrintfTerminatesTheLastByteAndReportsOverflow)
{
    // The size includes the terminator: "abc" fits in 4 bytes, but in 3 it is cut to "ab" and
    // reported as -1, not as the length that would have been needed.
    struct Row
    {
        int size;
        const char* argument;
        int result;
        std::string contents;
    } rows[] = {
        {8, "abc", 3, "abc"}, {4, "abc", 3, "abc"}, // all but one byte filled
        {3, "abc", -1, "ab"},                       // did not fit: cut, and NUL in the last byte
        {1, "abc", -1, ""},   {8, "", 0, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.size << " " << row.argument);
        std::unique_ptr<char[]> buffer(new char[row.size]);
        // The filler shows that the call itself wrote the NUL found in the last byte. That byte is
        // set even when the text is shorter, as with "abc" in 8 bytes, where index 7 is checked.
        std::memset(buffer.get(), '#', row.size);
        EXPECT_EQ(CallVsnPrintf(buffer.get(), row.size, "%s", row.argument), row.result);
        EXPECT_EQ(buffer[row.size - 1], '\0');
        EXPECT_EQ(std::string(buffer.get()), row.contents);
    }
    char small[4] = {'#', '#', '#', '#'};
    // With size 0 there is no last byte to terminate, so the call fails and must leave the buffer
    // untouched.
    EXPECT_EQ(CallVsnPrintf(small, 0, "%s", "abc"), -1);
    EXPECT_EQ(small[0], '#');
    EXPECT_EQ(CallVsnPrintf(nullptr, 4, "%s", "abc"), -1);
}
