/*
 * Turns marked-up UTF-8 text into styled runs and command records. Scan decodes the text into code
 * points with a parallel table of byte offsets, and passes a '<' with a near enough '>' to
 * ParseCommand, whose words MatchCommand compares with the keywords. Style commands push or pop
 * stacks local to the call, and ApplyStyle copies their tops into the records. Indexes count code
 * points while records hold byte offsets, so positions go through the offsets table before they
 * are written out.
 */
#include "engine/data/TextMarkup.h"

#include "engine/core/TextUtilities.h"
#include "engine/core/Utf8.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace Tvr
{
namespace
{
// Scan walks on after a '<' that opens nothing, so every '<' inside a long stretch would read that
// stretch again. Commands are short in practice; one whose '>' lies further away is ordinary text, which
// keeps scanning linear in the text's length.
constexpr int kMaxScannedCommandLength = 1024;

// Tests the full code point. MatchCommand relies on this before it narrows to char: U+0152 would
// otherwise be cut to 0x52 and pass for an 'R'.
bool IsLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Reads two code points as a base-16 number the way strtol does. Code points beyond ASCII and positions
// past the end of the text end the number.
long ReadHexPair(const TextMarkup::CodePoints& text, int index)
{
    // The third element stays zero and ends the string for strtol. A pair cut short is read as it
    // stands: "F" gives 15, not 240.
    char digits[3] = {0, 0, 0};
    const int count = static_cast<int>(text.size());
    for (int k = 0; k < 2; ++k)
    {
        const int at = index + k;
        if (at < 0 || at >= count || text[at] <= 0 || text[at] > 127)
        {
            break;
        }
        digits[k] = static_cast<char>(text[at]);
    }
    return std::strtol(digits, nullptr, 16);
}

Color ReadColorWord(const TextMarkup::CodePoints& word)
{
    if (TextMarkup::MatchCommand(word, "red", 0))
    {
        return Color(1.0f, 0.0f, 0.0f, 1.0f);
    }
    if (TextMarkup::MatchCommand(word, "green", 0))
    {
        return Color(0.0f, 1.0f, 0.0f, 1.0f);
    }
    return TextMarkup::ParseHexColor(word, 0);
}

// An end command can appear without its start, and pop_back on an empty vector is undefined.
template <class T> void Pop(std::vector<T>& stack)
{
    if (!stack.empty())
    {
        stack.pop_back();
    }
}
} // namespace

bool TextMarkup::IsWhitespace(int c)
{
    return (c >= 9 && c <= 13) || c == 23 || (c >= 28 && c <= 32) || c == 160 || c == 5760 ||
           (c >= 8192 && c <= 8203) || c == 8232 || c == 8233 || c == 8239 || c == 8287 || c == 12288;
}

// Narrower than IsWhitespace: a no-break space (160) separates the words of a command but offers
// no place to wrap, and neither do tabs or line feeds.
bool TextMarkup::IsBreakingSpace(int c)
{
    return c == 32 || c == 8203 || c == 12288;
}

bool TextMarkup::IsCurlyDoubleQuote(int c)
{
    return c == 8220 || c == 8221;
}

bool TextMarkup::IsQuote(int c)
{
    return c == '"' || c == '\'' || IsCurlyDoubleQuote(c);
}

char TextMarkup::ToLower(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// '=', unquoted whitespace and accepted quotes start a new word, and empty words are squeezed out
// at the end, so <ref="My label"> gives "ref" and "My label". On -1 the list still holds the words
// read before the stop.
int TextMarkup::ParseCommand(const CodePoints& text, int index, TokenList& tokens, int maxTokens)
{
    // Words already in tokens are emptied and reused rather than freed, so that a caller scanning many
    // commands with one list allocates only while its words grow.
    size_t used = 0;
    const auto startWord = [&tokens, &used]()
    {
        if (used == tokens.size())
        {
            tokens.emplace_back();
        }
        tokens[used++].clear();
    };
    startWord();
    bool inQuote = false;
    bool quotingAllowed = false;
    int result = -1;
    const int count = static_cast<int>(text.size());
    if (index >= 0 && index < count && text[index] == '<' && index + 1 < count)
    {
        for (int i = index + 1; i < count; ++i)
        {
            const int c = text[i];
            // Tested before the quotes, so a '>' ends the command even inside a quoted word.
            if (c == '>')
            {
                result = i;
                break;
            }
            if (IsQuote(c))
            {
                // Quoting opens only after '=' and closes with the next quote of whatever kind,
                // which also bars further quoting until another '='. Other quotes are dropped
                // without splitting the word.
                if (quotingAllowed)
                {
                    startWord();
                    inQuote = !inQuote;
                    quotingAllowed = inQuote;
                }
                continue;
            }
            if (c == '=')
            {
                startWord();
                quotingAllowed = true;
                continue;
            }
            if (inQuote || !IsWhitespace(c))
            {
                tokens[used - 1].push_back(c);
                // used counts empty words too, so with a limit of 2 the first character put into a
                // third slot abandons the command with -1.
                if (maxTokens >= 0 && static_cast<int>(used) > maxTokens)
                {
                    break;
                }
                continue;
            }
            startWord();
        }
    }
    // Empty words go to the back, where the resize drops them.
    size_t kept = 0;
    for (size_t word = 0; word < used; ++word)
    {
        if (!tokens[word].empty())
        {
            // Slots from kept up to word are empty here, so the swap preserves the order of the
            // words.
            if (word != kept)
            {
                std::swap(tokens[kept], tokens[word]);
            }
            ++kept;
        }
    }
    tokens.resize(kept);
    return result;
}

// Because the shorter side decides, a prefix is enough: "col" matches "color", and "bold" matches
// "b". An empty text is refused, since it would agree with every keyword.
bool TextMarkup::MatchCommand(const CodePoints& text, const char* keyword, int index)
{
    if (text.empty() || keyword == nullptr || index < 0)
    {
        return false;
    }
    const size_t count = text.size();
    for (size_t k = 0;; ++k)
    {
        const size_t at = static_cast<size_t>(index) + k;
        if (at >= count || keyword[k] == '\0')
        {
            return true;
        }
        const int a = text[at];
        const int b = static_cast<unsigned char>(keyword[k]);
        if (a == b)
        {
            continue;
        }
        if (IsLetter(a) && IsLetter(b) && ToLower(static_cast<char>(a)) == ToLower(static_cast<char>(b)))
        {
            continue;
        }
        return false;
    }
}

// "#FF8000" gives 255/255, 128/255 and 0/255, thus 1, about 0.5 and 0, with alpha 1.
Color TextMarkup::ParseHexColor(const CodePoints& text, int index)
{
    const int count = static_cast<int>(text.size());
    if (index < 0 || index >= count || text[index] != '#')
    {
        return Color::WHITE;
    }
    Color color;
    color.r = static_cast<float>(ReadHexPair(text, index + 1)) / 255.0f;
    color.g = static_cast<float>(ReadHexPair(text, index + 3)) / 255.0f;
    color.b = static_cast<float>(ReadHexPair(text, index + 5)) / 255.0f;
    // Alpha needs both of its digits: from index 0, the eight characters of "#FF80004" leave the
    // colour opaque.
    color.a = index + 8 < count ? static_cast<float>(ReadHexPair(text, index + 7)) / 255.0f : 1.0f;
    return color;
}

float TextMarkup::ParseFloat(const CodePoints& text, int index)
{
    const int count = static_cast<int>(text.size());
    // Thirty-one characters and the terminating zero fill the buffer, so a longer rest is refused
    // instead of cut.
    if (index < 0 || index > count || count - index > 31)
    {
        return 0.0f;
    }
    char buffer[32] = {};
    for (int i = index; i < count; ++i)
    {
        buffer[i - index] = static_cast<char>(text[i] & 0xFF);
    }
    float value = 0.0f;
    // Trailing characters ("2.5px") are allowed: only the value matters here, not the verdict.
    AttemptFloatConversion(buffer, value);
    return value;
}

// The innermost open command wins, and sizes replace one another instead of multiplying: 3 inside
// 2 gives 3. hasColor tells a chosen white from the default.
MarkupSpanRecord& TextMarkup::ApplyStyle(MarkupSpanRecord& record, const std::vector<Color>& colors,
                                         const std::vector<float>& sizes, const std::vector<bool>& italics,
                                         const std::vector<bool>& bolds)
{
    record.hasColor = colors.empty() ? 0 : 1;
    record.color = colors.empty() ? Color::WHITE : colors.back();
    record.size = sizes.empty() ? 1.0f : sizes.back();
    record.italic = (!italics.empty() && italics.back()) ? 1 : 0;
    record.bold = (!bolds.empty() && bolds.back()) ? 1 : 0;
    return record;
}

// from and to index code points, with to just past the run. It may equal the text's length,
// because offsets has one entry more than the text.
void TextMarkup::AppendRun(std::vector<MarkupSpanRecord>& out, const MarkupSpanRecord& style,
                           const std::vector<int32_t>& offsets, int from, int to)
{
    MarkupSpanRecord run = style;
    run.kind = MarkupSpanRecord::TEXT_RUN;
    run.start = offsets[from];
    run.end = offsets[to];
    out.push_back(run);
}

// from and to are the places of '<' and '>'. In <var="hp"> at the start of a text the quotes sit
// at 5 and 8, so the span is bytes 6 to 8; <var=hp> gives 0 to 8, brackets included.
void TextMarkup::FindLabel(const CodePoints& text, const std::vector<int32_t>& offsets, int from, int to, int& start,
                           int& end)
{
    start = offsets[from];
    end = offsets[to + 1];
    int quote = -1;
    for (int i = from + 1; i <= to - 1; ++i)
    {
        if (IsQuote(text[i]))
        {
            quote = i;
            break;
        }
    }
    if (quote < 0)
    {
        return;
    }
    // A label whose closing quote is missing runs up to the '>'.
    int close = to;
    for (int i = quote + 1; i < to; ++i)
    {
        if (IsQuote(text[i]))
        {
            close = i;
            break;
        }
    }
    start = offsets[quote + 1];
    end = offsets[close];
}

// runStart marks the first code point not yet written out. A recognised command closes the run
// before it; anything else stays in the run as text. "a<b>c" gives a plain run at bytes 0 to 1 and
// a bold one at 4 to 5. Commands left open hold to the end.
void TextMarkup::Scan(const char* utf8, std::vector<MarkupSpanRecord>& out)
{
    out.clear();
    if (utf8 == nullptr || utf8[0] == '\0')
    {
        return;
    }
    const size_t length = std::strlen(utf8);
    CodePoints text;
    std::vector<int32_t> offsets;
    text.reserve(length);
    offsets.reserve(length + 1);
    for (size_t position = 0; position < length;)
    {
        offsets.push_back(static_cast<int32_t>(position));
        text.push_back(static_cast<int32_t>(Utf8Decode(utf8, length, position)));
    }
    offsets.push_back(static_cast<int32_t>(length));

    std::vector<Color> colors;
    std::vector<float> sizes;
    std::vector<bool> italics;
    std::vector<bool> bolds;
    TokenList tokens;
    const int count = static_cast<int>(text.size());
    int runStart = 0;
    // The first '>' at or after the current position; count when there is none.
    int nextClose = 0;
    int i = 0;
    while (i < count)
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }
        // The found '>' is kept until i reaches it, so the search passes over the text once,
        // however many '<' come before it.
        if (nextClose <= i)
        {
            nextClose = i + 1;
            while (nextClose < count && text[nextClose] != '>')
            {
                ++nextClose;
            }
        }
        if (nextClose >= count)
        {
            // No '>' anywhere after this point: nothing that follows can be a command.
            break;
        }
        if (nextClose - i > kMaxScannedCommandLength)
        {
            ++i;
            continue;
        }
        const int close = ParseCommand(text, i, tokens, kMaxCommandTokens);
        // <> reaches its '>' without a word and stays text; tokens[0] below relies on this test.
        if (close < 0 || tokens.empty())
        {
            ++i;
            continue;
        }
        const CodePoints& word = tokens[0];
        const size_t words = tokens.size();
        MarkupSpanRecord style;
        // Taken before the command changes the stacks: this style belongs to the run that ends
        // here and to the command's own record.
        ApplyStyle(style, colors, sizes, italics, bolds);
        int recordKind = -1;
        bool recognised = true;
        // Since MatchCommand accepts prefixes, the order of the branches and the word counts
        // decide. <c=red> has two words and matches "color" here; <c> has one, so it falls through
        // to the clear command near the end.
        if (MatchCommand(word, REFERENCE_COMMAND, 0) && words >= 2)
        {
            recordKind = MarkupSpanRecord::REFERENCE;
        }
        else if (MatchCommand(word, COLOR_COMMAND, 0) && words >= 2)
        {
            colors.push_back(ReadColorWord(tokens[1]));
        }
        else if (MatchCommand(word, SPEED_COMMAND, 0) && words >= 2)
        {
            // The typing delay concerns the typewriter only; nothing to draw.
        }
        else if (MatchCommand(word, SCALE_COMMAND, 0) && words >= 2)
        {
            sizes.push_back(ParseFloat(tokens[1], 0));
        }
        else if (MatchCommand(word, WAIT_COMMAND, 0) && words >= 2)
        {
            recordKind = MarkupSpanRecord::WAIT;
        }
        else if (MatchCommand(word, VAR_COMMAND, 0) && words >= 2)
        {
            recordKind = MarkupSpanRecord::VARIABLE;
        }
        else if (MatchCommand(word, ITALIC_COMMAND, 0))
        {
            italics.push_back(true);
        }
        else if (MatchCommand(word, BOLD_COMMAND, 0))
        {
            bolds.push_back(true);
        }
        else if (MatchCommand(word, END_COLOR_COMMAND, 0))
        {
            Pop(colors);
        }
        else if (MatchCommand(word, END_SPEED_COMMAND, 0))
        {
        }
        else if (MatchCommand(word, END_SCALE_COMMAND, 0))
        {
            Pop(sizes);
        }
        else if (MatchCommand(word, END_ITALIC_COMMAND, 0))
        {
            Pop(italics);
        }
        else if (MatchCommand(word, END_BOLD_COMMAND, 0))
        {
            Pop(bolds);
        }
        else if (MatchCommand(word, PAGINATION_COMMAND, 0))
        {
            recordKind = MarkupSpanRecord::PAGE_BREAK;
        }
        else if (MatchCommand(word, CLEAR_COMMAND, 0) || MatchCommand(word, CLEAR_COMMAND_LONG, 0))
        {
            recordKind = MarkupSpanRecord::CLEAR;
        }
        else
        {
            recognised = false;
        }
        // Moving on by one instead of past the '>' keeps the '<' in the run and gives a later '<'
        // in the rejected stretch its own chance, as in <x <b>.
        if (!recognised)
        {
            ++i;
            continue;
        }
        if (runStart < i)
        {
            AppendRun(out, style, offsets, runStart, i);
        }
        // Style and delay commands leave recordKind at -1 and add no record, though they still
        // split the run around them.
        if (recordKind >= 0)
        {
            MarkupSpanRecord record = style;
            record.kind = recordKind;
            FindLabel(text, offsets, i, close, record.start, record.end);
            out.push_back(record);
        }
        runStart = close + 1;
        i = close + 1;
    }
    // Writes what follows the last command, also after the early break. The style is built again
    // because that command may have changed the stacks.
    if (runStart < count)
    {
        MarkupSpanRecord style;
        ApplyStyle(style, colors, sizes, italics, bolds);
        AppendRun(out, style, offsets, runStart, count);
    }
}
} // namespace Tvr
