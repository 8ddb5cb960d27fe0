/*
 * Exercises the markup scanner through Scan, which turns a text into span records, and on its own
 * through ParseCommand, which splits one bracketed command into words. The two count differently:
 * Scan takes UTF-8 and reports byte offsets, while ParseCommand takes decoded code points and
 * returns the index of the closing bracket, or -1. The small helpers Decode, Words and Scan adapt
 * plain strings to these calls, so that the tests compare simple values. Later tests cover keyword
 * and colour matching, number reading, character classes and very long input.
 */
#include "engine/data/TextMarkup.h"
#include "engine/core/Utf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using Tvr::MarkupSpanRecord;
using Tvr::TextMarkup;

// Code points come back unsigned from the decoder and are cast to the signed element type that
// CodePoints holds.
TextMarkup::CodePoints Decode(const char* utf8)
{
    TextMarkup::CodePoints result;
    for (const uint32_t c : Tvr::Utf8DecodeAll(utf8, std::strlen(utf8)))
    {
        result.push_back(static_cast<int32_t>(c));
    }
    return result;
}

// Parses from index 0, so the command must open with its bracket as the first character. The words
// come back as UTF-8, and the return value of ParseCommand goes to result when a pointer is given.
// After a -1 the tests look only at result, not at the words.
std::vector<std::string> Words(const char* command, int maxTokens = TextMarkup::kMaxCommandTokens,
                               int* result = nullptr)
{
    TextMarkup::TokenList tokens;
    const int close = TextMarkup::ParseCommand(Decode(command), 0, tokens, maxTokens);
    if (result != nullptr)
    {
        *result = close;
    }
    std::vector<std::string> words;
    for (const auto& token : tokens)
    {
        std::string word;
        for (const int32_t c : token)
        {
            Tvr::Utf8Append(word, static_cast<uint32_t>(c));
        }
        words.push_back(word);
    }
    return words;
}

// Starts from an empty list on each call, so the counts in the tests belong to one text. A null
// text is passed on as it is, which the empty-input checks use.
std::vector<MarkupSpanRecord> Scan(const char* text)
{
    std::vector<MarkupSpanRecord> out;
    TextMarkup::Scan(text, out);
    return out;
}

// EXPECT_FLOAT_EQ allows a few units of rounding, which channels such as 128/255 need.
void ExpectColor(const Tvr::Color& color, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(color.r, r);
    EXPECT_FLOAT_EQ(color.g, g);
    EXPECT_FLOAT_EQ(color.b, b);
    EXPECT_FLOAT_EQ(color.a, a);
}

TEST(TextMarkup, ScanSplitsStyledRunsAroundCommands)
{
    const auto runs = Scan("Hello <color=red>you</color>!");
    // The size checks are ASSERT, because a shorter list would make the indexing below them read
    // past its end.
    ASSERT_EQ(runs.size(), 3u);
    // Ends are exclusive and command bytes belong to no run: "Hello " is 0 to 6, the 11-byte
    // opening command fills 6 to 17, "you" is 17 to 20, the 8-byte closing command ends at 28, and
    // "!" is 28 to 29.
    EXPECT_EQ(runs[0].start, 0);
    EXPECT_EQ(runs[0].end, 6);
    EXPECT_EQ(runs[0].hasColor, 0);
    // An uncoloured run still carries opaque white, so hasColor is what tells it from a run that
    // was given a colour.
    ExpectColor(runs[0].color, 1, 1, 1, 1);
    EXPECT_EQ(runs[1].start, 17);
    EXPECT_EQ(runs[1].end, 20);
    EXPECT_EQ(runs[1].hasColor, 1);
    ExpectColor(runs[1].color, 1, 0, 0, 1);
    EXPECT_EQ(runs[2].start, 28);
    EXPECT_EQ(runs[2].end, 29);
    EXPECT_EQ(runs[2].hasColor, 0);
    for (const auto& run : runs)
    {
        EXPECT_EQ(run.kind, MarkupSpanRecord::TEXT_RUN);
    }

    // Unknown commands and unclosed brackets are text.
    for (const char* text : {"a<zzz>b", "<size=1.5", "x < y", "<>", "<vo=a>", "<format=1>"})
    {
        SCOPED_TRACE(text);
        const auto plain = Scan(text);
        // The text must stay in one piece: "a<zzz>b" gives one run from 0 to 7, not separate runs
        // around the brackets.
        ASSERT_EQ(plain.size(), 1u);
        EXPECT_EQ(plain[0].start, 0);
        EXPECT_EQ(plain[0].end, static_cast<int>(std::strlen(text)));
    }
    EXPECT_TRUE(Scan("").empty());
    EXPECT_TRUE(Scan(nullptr).empty());
    // Style commands alone leave no record, because there is no text for them to apply to.
    EXPECT_TRUE(Scan("<b><i>").empty());
}

TEST(TextMarkup, ScanRecordsCommandsWithTheirLabels)
{
    const auto page = Scan("<p>");
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].kind, MarkupSpanRecord::PAGE_BREAK);
    EXPECT_EQ(page[0].start, 0);
    // A page break has no label, so its record covers the whole command, brackets included.
    EXPECT_EQ(page[0].end, 3);

    const auto variable = Scan("Score: <var=\"Score\"> pts");
    ASSERT_EQ(variable.size(), 3u);
    EXPECT_EQ(variable[1].kind, MarkupSpanRecord::VARIABLE);
    // The record covers the label only: 7 bytes of text, 5 for the bracket, the word and the
    // equals sign, and 1 for the quote put its start at 13.
    EXPECT_EQ(variable[1].start, 13);
    EXPECT_EQ(variable[1].end, 18);

    // A colour command without a value clears instead of setting a colour, and an extra attribute
    // on a page break adds no second record.
    const struct
    {
        const char* text;
        int kind;
    } commands[] = {
        {"<ref=a>", MarkupSpanRecord::REFERENCE}, {"<wait=1>", MarkupSpanRecord::WAIT},
        {"<c>", MarkupSpanRecord::CLEAR},         {"<clear>", MarkupSpanRecord::CLEAR},
        {"<color>", MarkupSpanRecord::CLEAR},     {"<p vo=Voice/a.wav>", MarkupSpanRecord::PAGE_BREAK},
    };
    for (const auto& c : commands)
    {
        SCOPED_TRACE(c.text);
        const auto records = Scan(c.text);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].kind, c.kind);
    }

    // A label runs to the end of the command when its quote is not closed.
    const auto open = Scan("<ref='abc>");
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].start, 6);
    EXPECT_EQ(open[0].end, 9);
}

TEST(TextMarkup, ScanStacksStylesAndPopsThemOneAtATime)
{
    const auto runs = Scan("<c=#00FF0080>x<b><i>y</i></b><size=2.5px>z</size></>w</>v");
    // One run each for x, y, z, w and v.
    ASSERT_EQ(runs.size(), 5u);
    ExpectColor(runs[0].color, 0, 1, 0, 128.0f / 255.0f);
    EXPECT_EQ(runs[0].hasColor, 1);
    EXPECT_EQ(runs[1].bold, 1);
    EXPECT_EQ(runs[1].italic, 1);
    EXPECT_FLOAT_EQ(runs[2].size, 2.5f);
    EXPECT_EQ(runs[2].bold, 0);
    // The size was closed by name, so the bare closing command before w takes off the colour, the
    // last style left. The run is then back to the defaults, with size 1.
    EXPECT_EQ(runs[3].hasColor, 0);
    EXPECT_FLOAT_EQ(runs[3].size, 1.0f);
    // Popping an empty stack does nothing.
    EXPECT_EQ(runs[4].hasColor, 0);

    // Keywords match on their common beginning, so a word that starts with i is taken as italic.
    const auto italic = Scan("<image=x>a");
    ASSERT_EQ(italic.size(), 1u);
    EXPECT_EQ(italic[0].italic, 1);

    const auto blue = Scan("<color=blue>a");
    ASSERT_EQ(blue.size(), 1u);
    // A colour word that is not recognised still sets the flag and gives white.
    EXPECT_EQ(blue[0].hasColor, 1);
    ExpectColor(blue[0].color, 1, 1, 1, 1);
}

TEST(TextMarkup, OffsetsAreBytesOfTheUtf8Text)
{
    // "é" is 2 bytes, "日" 3, the emoji 4.
    const auto runs = Scan("é<b>日</b>🙂<var=\"名前\">");
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].end, 2);
    EXPECT_EQ(runs[1].start, 5);
    EXPECT_EQ(runs[1].end, 8);
    // Counted in code points the emoji would start at 9; the extra bytes of the two characters
    // before it make that 12.
    EXPECT_EQ(runs[2].start, 12);
    EXPECT_EQ(runs[2].end, 16);
    EXPECT_EQ(runs[3].kind, MarkupSpanRecord::VARIABLE);
    EXPECT_EQ(runs[3].start, 22);
    EXPECT_EQ(runs[3].end, 28);

    // A lead byte cut off at the end is one code point; the run still ends at the last byte.
    const auto cut = Scan("<b>a\xE6\x97");
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].start, 3);
    // The letter is byte 3 and the two leftover bytes are 4 and 5, so the exclusive end is 6.
    EXPECT_EQ(cut[0].end, 6);
}

TEST(TextMarkup, ParseCommandSplitsWordsAndHonoursQuotesOnlyAfterEquals)
{
    // Without an equals sign before it, a quote merely separates words, so the quoted space still
    // splits. The next case shows that an equals sign splits even inside quotes.
    EXPECT_EQ(Words("<a \"b c\">"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Words("<x=\"a=b\">"), (std::vector<std::string>{"x", "a", "b"}));
    EXPECT_EQ(Words("<var=\"Big Score\" format=0.00>"),
              (std::vector<std::string>{"var", "Big Score", "format", "0.00"}));
    // The closing quote need not be of the same kind as the opening one.
    EXPECT_EQ(Words("<ref=\u201Cmy label'>"), (std::vector<std::string>{"ref", "my label"}));
    EXPECT_EQ(Words("<  p   vo = a.wav >"), (std::vector<std::string>{"p", "vo", "a.wav"}));

    int result = 0;
    Words("<size=1.5", TextMarkup::kMaxCommandTokens, &result);
    EXPECT_EQ(result, -1);
    Words("<", TextMarkup::kMaxCommandTokens, &result);
    EXPECT_EQ(result, -1);

    std::string many = "<";
    // 256 words are more than kMaxCommandTokens allows, so the command is refused although it is
    // properly closed.
    for (int i = 0; i < 256; ++i)
    {
        many += "w ";
    }
    many += ">";
    Words(many.c_str(), TextMarkup::kMaxCommandTokens, &result);
    EXPECT_EQ(result, -1);
    // A limit of -1 means no limit. The text has 1 + 512 + 1 = 514 characters, so the closing
    // bracket is at index 513.
    Words(many.c_str(), -1, &result);
    EXPECT_EQ(result, static_cast<int>(many.size()) - 1);
    // The first word is now a known command, so one run over the whole text shows that going over
    // the limit turns the command into text instead of applying part of it.
    many[1] = 'b';
    ASSERT_EQ(Scan(many.c_str()).size(), 1u);
    EXPECT_EQ(Scan(many.c_str())[0].end, static_cast<int>(many.size()));

    TextMarkup::TokenList tokens;
    // The start index has to point at an opening bracket; any other character, or an index past
    // the end, gives -1.
    EXPECT_EQ(TextMarkup::ParseCommand(Decode("a<b>"), 0, tokens, 255), -1);
    EXPECT_EQ(TextMarkup::ParseCommand(Decode("a<b>"), 1, tokens, 255), 3);
    EXPECT_EQ(TextMarkup::ParseCommand(Decode("a<b>"), 9, tokens, 255), -1);
}

TEST(TextMarkup, KeywordsMatchLooselyAndColourWordsReadAsNamesOrHex)
{
    // Case is ignored and the shorter of the two words decides: "c" fits both keywords and
    // "italic" fits "i", but "colour" differs from "color" at its fifth letter. An empty word
    // matches nothing.
    const struct
    {
        const char* word;
        const char* keyword;
        bool matches;
    } matches[] = {
        {"c", "color", true},     {"c", "clear", true},    {"colour", "color", false}, {"italic", "i", true},
        {"COLOR", "color", true}, {"</", "/color", false}, {"/", "/color", true},      {"", "ref", false},
    };
    for (const auto& m : matches)
    {
        SCOPED_TRACE(std::string(m.word) + " " + m.keyword);
        EXPECT_EQ(TextMarkup::MatchCommand(Decode(m.word), m.keyword, 0), m.matches);
    }

    // Names match as loosely as commands do, so "Re" and "REDDISH" are red, while "rose" breaks
    // off at its second letter and gives white. Hex is read in pairs: missing channels are 0, a
    // missing alpha is 1, a lone digit counts as its own value, and a bad digit counts as 0, so
    // "#zz1" has red 0 and green 1/255.
    const struct
    {
        const char* word;
        float r, g, b, a;
    } colors[] = {
        {"R", 1, 0, 0, 1},
        {"Re", 1, 0, 0, 1},
        {"REDDISH", 1, 0, 0, 1},
        {"rose", 1, 1, 1, 1},
        {"g", 0, 1, 0, 1},
        {"#00FF00", 0, 1, 0, 1},
        {"#FF000080", 1, 0, 0, 128.0f / 255},
        {"#F", 15.0f / 255, 0, 0, 1},
        {"#", 0, 0, 0, 1},
        {"#zz1", 0, 1.0f / 255, 0, 1},
    };
    for (const auto& c : colors)
    {
        SCOPED_TRACE(c.word);
        const auto runs = Scan((std::string("<color=") + c.word + ">x").c_str());
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].hasColor, 1);
        ExpectColor(runs[0].color, c.r, c.g, c.b, c.a);
    }

    EXPECT_FLOAT_EQ(TextMarkup::ParseFloat(Decode("2.5px"), 0), 2.5f);
    EXPECT_FLOAT_EQ(TextMarkup::ParseFloat(Decode(" 3"), 0), 3.0f);
    EXPECT_FLOAT_EQ(TextMarkup::ParseFloat(Decode("abc"), 0), 0.0f);
    // A run of 40 digits reads as 0, not as a huge number.
    EXPECT_FLOAT_EQ(TextMarkup::ParseFloat(Decode(std::string(40, '1').c_str()), 0), 0.0f);
    // The second argument is the index to start from: 30 leaves a single digit of the 31.
    EXPECT_FLOAT_EQ(TextMarkup::ParseFloat(Decode(std::string(31, '1').c_str()), 30), 1.0f);
}

TEST(TextMarkup, CharacterClassesAndCaseFolding)
{
    // The values are decimal code points. 8203, the zero-width space, counts as whitespace here
    // although Unicode does not class it so.
    for (const int c : {9, 13, 23, 32, 160, 5760, 8192, 8203, 8232, 8233, 8239, 8287, 12288})
    {
        EXPECT_TRUE(TextMarkup::IsWhitespace(c)) << c;
    }
    for (const int c : {0, 8, 14, 22, 33, 8204, 65279})
    {
        EXPECT_FALSE(TextMarkup::IsWhitespace(c)) << c;
    }
    // Breaking is a separate question from being whitespace: the no-break space 160 passes the
    // test above but offers no break.
    EXPECT_TRUE(TextMarkup::IsBreakingSpace(8203));
    EXPECT_FALSE(TextMarkup::IsBreakingSpace(160));
    EXPECT_TRUE(TextMarkup::IsQuote('\''));
    EXPECT_TRUE(TextMarkup::IsQuote(8221));
    EXPECT_FALSE(TextMarkup::IsQuote(8216));
    // Despite its name the function folds to upper case, so both sides of a comparison have to go
    // through it.
    EXPECT_EQ(TextMarkup::ToLower('a'), 'A');
    EXPECT_EQ(TextMarkup::ToLower('Z'), 'Z');
    EXPECT_EQ(TextMarkup::ToLower('1'), '1');
}

// Every '<' without a '>' after it, or inside a stretch of them, must not make the scan read the rest of
// the text again.
TEST(TextMarkup, LongRunsOfOpenBracketsScanInOnePass)
{
    // Looking for a closing bracket anew from each of the 200000 openings would take about 20
    // billion steps. No time limit is checked, so a return to that shows as a very slow test, not
    // as a failed expectation.
    const std::string open(200000, '<');
    const auto runs = Scan(open.c_str());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].end, 200000);

    // Here a closing bracket exists, but behind an open quote and the long stretch. The command is
    // unknown, so all 200006 bytes are one run.
    std::string closed = "<a='" + std::string(200000, '<') + ">x";
    const auto closedRuns = Scan(closed.c_str());
    ASSERT_EQ(closedRuns.size(), 1u);
    EXPECT_EQ(closedRuns[0].end, static_cast<int>(closed.size()));
}
} // namespace
