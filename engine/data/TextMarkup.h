#pragma once
// The inline markup of texts: commands in angle brackets that style runs of text or stand for something
// (a reference, a variable, a page break, a clear, a wait). Text boxes read it at run time with the
// tokenizer and value readers; the editor draws marked-up texts from the records of Scan.

#include "engine/core/Color.h"

#include <cstdint>
#include <vector>

namespace Tvr
{
// One span of a scanned text: a styled text run or a command that the reader acts on.
struct MarkupSpanRecord
{
    enum Kind : int32_t
    {
        TEXT_RUN = 0,
        REFERENCE = 1,
        VARIABLE = 2,
        PAGE_BREAK = 3,
        CLEAR = 4,
        WAIT = 5,
    };

    int32_t kind = TEXT_RUN;
    // Byte offsets into the UTF-8 input: start of the span and just past it.
    int32_t start = 0;
    int32_t end = 0;
    Color color = Color::WHITE;
    float size = 1.0f;
    uint8_t hasColor = 0;
    uint8_t bold = 0;
    uint8_t italic = 0;
};

class TextMarkup
{
public:
    using CodePoints = std::vector<int32_t>;
    using TokenList = std::vector<CodePoints>;

    static constexpr const char* REFERENCE_COMMAND = "ref";
    static constexpr const char* COLOR_COMMAND = "color";
    static constexpr const char* END_COLOR_COMMAND = "/color";
    static constexpr const char* SPEED_COMMAND = "delay";
    static constexpr const char* END_SPEED_COMMAND = "/delay";
    static constexpr const char* SCALE_COMMAND = "size";
    static constexpr const char* END_SCALE_COMMAND = "/size";
    static constexpr const char* ITALIC_COMMAND = "i";
    static constexpr const char* END_ITALIC_COMMAND = "/i";
    static constexpr const char* BOLD_COMMAND = "b";
    static constexpr const char* END_BOLD_COMMAND = "/b";
    static constexpr const char* PAGINATION_COMMAND = "p";
    static constexpr const char* VO_COMMAND = "vo";
    static constexpr const char* CLEAR_COMMAND = "c";
    static constexpr const char* CLEAR_COMMAND_LONG = "clear";
    static constexpr const char* WAIT_COMMAND = "wait";
    static constexpr const char* VAR_COMMAND = "var";
    static constexpr const char* VAR_FORMAT_COMMAND = "format";

    // The largest number of words a reader accepts in one command.
    static constexpr int kMaxCommandTokens = 255;

    static bool IsWhitespace(int codePoint);
    // Where a line may wrap.
    static bool IsBreakingSpace(int codePoint);
    static bool IsCurlyDoubleQuote(int codePoint);
    static bool IsQuote(int codePoint);
    // Keyword matching folds case this way: a to z onto A to Z, everything else unchanged.
    static char ToLower(char c);

    // Reads the command whose '<' is at index: the index of its '>' with the words in tokens, or -1.
    // A negative maxTokens means no limit on the number of words.
    static int ParseCommand(const CodePoints& text, int index, TokenList& tokens, int maxTokens);
    // Loose match: true when text from index and keyword agree, ignoring ASCII case, up to the end of
    // the shorter one.
    static bool MatchCommand(const CodePoints& text, const char* keyword, int index);
    // "#RRGGBB" or "#RRGGBBAA"; white for a word without '#'. Missing digits read as 0.
    static Color ParseHexColor(const CodePoints& text, int index);
    // The number at the start of the word; 0 when there is none or the word is longer than 31.
    static float ParseFloat(const CodePoints& text, int index);

    static MarkupSpanRecord& ApplyStyle(MarkupSpanRecord& record, const std::vector<Color>& colors,
                                        const std::vector<float>& sizes, const std::vector<bool>& italics,
                                        const std::vector<bool>& bolds);
    static void AppendRun(std::vector<MarkupSpanRecord>& out, const MarkupSpanRecord& style,
                          const std::vector<int32_t>& offsets, int from, int to);
    // The byte span of a command's label: the text between its first pair of quotes, or the whole command.
    static void FindLabel(const CodePoints& text, const std::vector<int32_t>& offsets, int from, int to, int& start,
                          int& end);

    // Splits a UTF-8 text into styled runs and command records, in text order. out is cleared first.
    static void Scan(const char* utf8, std::vector<MarkupSpanRecord>& out);
};
} // namespace Tvr
