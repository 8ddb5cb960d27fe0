/*
 * Turns authored math text into compiled te_expr programs and reports why a text fails to compile.
 * PreParseExpression is the guarded entry. It calls Compile, which strips and lower-cases the
 * text, has RewriteExpression replace names containing "/" or "_" with the form they are bound
 * under, and passes the result to te_compile with the caller's map. The rewrite also records
 * tokens and source positions, from which FormatReason explains a failure in terms of the authored
 * text. The map has to be filled before compiling, and what its entries point to must outlive the
 * compiled programs. The error reporter is the one piece of state shared between calls, held in an
 * atomic.
 */
#include "engine/core/ExpressionUtils.h"

#include "engine/core/Log.h"
#include "engine/core/StringObject.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <unordered_set>

namespace Tvr
{
namespace
{
constexpr float kPiSingle = 3.14159265358979323846f;
constexpr size_t kExcerptLength = 8;

void LogToEngine(const char* line)
{
    // The line is passed as an argument and not as the format, because it quotes expressions and
    // these may contain "%" as an operator.
    TVR_LOG_MESSAGE("%s", line);
}

// Swapped by SetErrorReporter and read by Compile. A null value silences compile failures; the
// return code still tells of them.
std::atomic<ExpressionErrorReporter> sErrorReporter{&LogToEngine};

/* The functions every expression can call. None is pure: "random" must not be folded, and the rest
   keep their single-precision results exactly as authored. */

double Random()
{
    // The modulo maps a draw equal to RAND_MAX to 0, so the result stays in [0, 1) and never
    // reaches 1.
    return static_cast<double>(std::rand() % RAND_MAX) / static_cast<double>(RAND_MAX);
}

double Max(double a, double b)
{
    // A comparison with NaN is false, so b is returned whenever either argument is NaN: max(NaN,
    // 1) is 1, but max(1, NaN) is NaN.
    return a > b ? a : b;
}

double Min(double a, double b)
{
    return a < b ? a : b;
}

// The upper bound is tested first, so inverted bounds give the upper one.
double Clamp(double x, double lo, double hi)
{
    if (x > hi)
    {
        return hi;
    }
    if (x < lo)
    {
        return lo;
    }
    return x;
}

// Moves current towards target by step without passing it: approach(9.5, 10, 1) is 10, approach(3,
// 10, 1) is 4. The clamp only guards the target's side, so a negative step moves away without
// limit.
double Approach(double current, double target, double step)
{
    if (target > current)
    {
        const double next = current + step;
        return next > target ? target : next;
    }
    if (target < current)
    {
        const double next = current - step;
        return next < target ? target : next;
    }
    return current;
}

// Equal bounds make fmod divide by zero: the result is NaN.
double Loop(double x, double a, double b)
{
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    // fmod keeps the sign of its first argument, so an x below lo leaves v below lo and the next
    // branch wraps it down from hi. For loop(-1, 0, 10), v is -1 and the result is 9. An x equal
    // to hi gives lo: loop(10, 0, 10) is 0.
    const double v = lo + std::fmod(x - lo, hi - lo);
    if (v < lo)
    {
        return hi - std::fabs(lo - v);
    }
    if (v > hi)
    {
        return lo + std::fabs(v - hi);
    }
    return v;
}

// Weights are not limited to 0..1, so a k outside that range extrapolates. The float parameters
// make the whole blend single precision, whatever the callers started from.
double Blend(float a, float b, float k)
{
    return static_cast<double>((1.0f - k) * a + k * b);
}

double Lerp(double a, double b, double t)
{
    return Blend(static_cast<float>(a), static_cast<float>(b), static_cast<float>(t));
}

double EaseIn(double a, double b, double t)
{
    // A quarter cosine wave: slow at the start, steepest at the end. A t of 0.5 gives a weight of
    // about 0.293, where EaseOut gives about 0.707.
    const float k = 1.0f - std::cos(static_cast<float>(t) * kPiSingle / 2.0f);
    return Blend(static_cast<float>(a), static_cast<float>(b), k);
}

double EaseOut(double a, double b, double t)
{
    const float k = std::sin(static_cast<float>(t) * kPiSingle / 2.0f);
    return Blend(static_cast<float>(a), static_cast<float>(b), k);
}

double EaseInOut(double a, double b, double t)
{
    const float ts = static_cast<float>(t);
    // The cubic 3t^2 - 2t^3, flat at both ends: 0.25 gives 0.15625 and 0.5 gives 0.5. It turns
    // back outside 0..1, so t = 1.5 gives 0 again and yields a.
    const float k = ts * ts * (3.0f - 2.0f * ts);
    return Blend(static_cast<float>(a), static_cast<float>(b), k);
}

double DegreesToRadians()
{
    return static_cast<double>(kPiSingle / 180.0f);
}

double RadiansToDegrees()
{
    return static_cast<double>(180.0f / kPiSingle);
}

double Sign(double x)
{
    // Zero counts as positive, and so does NaN because its comparison is false; the result is
    // never 0.
    return x < 0.0 ? -1.0 : 1.0;
}

float SquaredDistance(double x1, double y1, double x2, double y2)
{
    // Each coordinate is narrowed to float before subtracting, so whole numbers above 2^24 may
    // already be rounded when the difference is taken.
    const float dx = static_cast<float>(x1) - static_cast<float>(x2);
    const float dy = static_cast<float>(y1) - static_cast<float>(y2);
    return dx * dx + dy * dy;
}

double Distance(double x1, double y1, double x2, double y2)
{
    return static_cast<double>(std::sqrt(SquaredDistance(x1, y1, x2, y2)));
}

double Distance2(double x1, double y1, double x2, double y2)
{
    return static_cast<double>(SquaredDistance(x1, y1, x2, y2));
}

template <class F> te_variable Entry(const char* name, F function, int type)
{
    // The cast drops the signature, so type is all the compiler has to tell how many arguments to
    // pass; it must agree with the function's parameter list. The context stays null because these
    // are plain functions, not closures.
    return te_variable{name, reinterpret_cast<const void*>(function), type, nullptr};
}

bool IsNameStart(char c)
{
    // Accepts lower case only, so callers must lower-case the text first.
    return c >= 'a' && c <= 'z';
}

bool IsNameCharacter(char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '_' || c == '/';
}

// The name a variable is bound under: "_" doubled, "/" made "_". The text is already lower case and
// free of whitespace here.
std::string CanonicalName(const std::string& text, size_t start, size_t end)
{
    std::string result;
    result.reserve((end - start) * 2);
    for (size_t i = start; i < end; ++i)
    {
        // Doubling keeps "a_b" (bound as "a__b") apart from "a/b" (bound as "a_b"). Reserving
        // twice the length covers a name made of underscores alone.
        if (text[i] == '_')
        {
            result.append("__");
        }
        else
        {
            result.push_back(text[i] == '/' ? '_' : text[i]);
        }
    }
    return result;
}

void AppendName(std::string& output, std::vector<ExpressionUtils::IdentifierToken>* tokens, std::vector<int>* positions,
                std::string sourceText, const std::string& outputText, size_t sourceStart, bool matched)
{
    const int start = static_cast<int>(output.size());
    output.append(outputText);
    if (positions != nullptr)
    {
        // Adds one entry per output character, all pointing at the start of the name, so that
        // positions can be indexed with an offset into output even where a canonical name has
        // grown.
        positions->insert(positions->end(), outputText.size(), static_cast<int>(sourceStart));
    }
    if (tokens != nullptr)
    {
        tokens->push_back({std::move(sourceText), start, static_cast<int>(output.size()), matched});
    }
}

// The reason a compilation failed, chosen by where the compiler stopped.
void FormatReason(char* reason, size_t size, const std::string& source, const std::string& output,
                  const std::vector<ExpressionUtils::IdentifierToken>& tokens, const std::vector<int>& positions,
                  int error)
{
    // Out of memory arrives as -1; clamping to 1 keeps the index i from going negative.
    const int e = std::max(error, 1);
    const int i = e - 1;
    const ExpressionUtils::IdentifierToken* culprit = nullptr;
    for (const ExpressionUtils::IdentifierToken& token : tokens)
    {
        if (token.start <= i && i < token.end)
        {
            culprit = &token;
            break;
        }
    }
    if (source.empty())
    {
        std::snprintf(reason, size, "the expression is empty.");
    }
    else if (culprit != nullptr && culprit->matched)
    {
        std::snprintf(reason, size,
                      "'%s' is not used correctly in \"%s\"; if it is a function, check the number of arguments.",
                      culprit->text.c_str(), source.c_str());
    }
    else if (culprit != nullptr)
    {
        std::snprintf(reason, size, "'%s' is not a variable or function that is visible here.", culprit->text.c_str());
    }
    else if (static_cast<size_t>(e) < output.size())
    {
        // Maps the compiler's offset back to the stripped source. If "a_b" is bound, "a_b+)1" is
        // compiled as "a__b+)1"; the ")" at output index 5 is at source index 4 and is reported as
        // character 5.
        const size_t p = static_cast<size_t>(positions[static_cast<size_t>(i)]);
        const std::string excerpt = source.substr(p, kExcerptLength);
        std::snprintf(reason, size, "unexpected \"%s\" at character %d of \"%s\".", excerpt.c_str(),
                      static_cast<int>(p + 1), source.c_str());
    }
    else
    {
        std::snprintf(reason, size, "\"%s\" is incomplete or has unbalanced parentheses.", source.c_str());
    }
}

// Returns 0 on success, otherwise te_compile's error value. On entry *compiled must be null or a
// live program, since it is freed here; after a failure it is null.
int Compile(const Handle<StringObject>& expression, te_expr** compiled, const ExpressionMap& map, const char* context)
{
    std::string source;
    if (expression.Valid())
    {
        Handle<StringObject> text = StringObject::CreateFromCString(expression->CString(), expression->GetPool());
        text->RemoveWhitespace();
        text->ToLower();
        source = text->GetStdString();
    }
    std::vector<ExpressionUtils::IdentifierToken> tokens;
    std::vector<int> positions;
    const std::string output = ExpressionUtils::RewriteExpression(source, map, &tokens, &positions);

    // The pointer is cleared right after the free, so an exception further down cannot make
    // PreParseExpression free the same program twice.
    te_free(*compiled);
    *compiled = nullptr;
    int error = 0;
    *compiled = te_compile(output.c_str(), map.data(), static_cast<int>(map.size()), &error);
    if (*compiled != nullptr)
    {
        return 0;
    }

    // Loaded once into a local so that the null test and the call use the same pointer, even if
    // another thread swaps the reporter in between.
    const ExpressionErrorReporter reporter = sErrorReporter.load(std::memory_order_acquire);
    if (reporter != nullptr)
    {
        // Both buffers are fixed; snprintf cuts long expressions short and still terminates the
        // text.
        char reason[512];
        FormatReason(reason, sizeof(reason), source, output, tokens, positions, error);
        char line[1024];
        std::snprintf(line, sizeof(line), "** Math expression error in %s: %s", context != nullptr ? context : "",
                      reason);
        reporter(line);
    }
    return error;
}
} // namespace

void ExpressionUtils::ResetExpressionMap(ExpressionMap& map)
{
    map.clear();
}

void ExpressionUtils::AddCommonFunctions(ExpressionMap& map)
{
    // Entries are appended without a check for duplicates. As the first equal name wins, a name
    // already in the map takes precedence over the one added here.
    map.push_back(Entry("random", &Random, TE_FUNCTION0));
    map.push_back(Entry("max", &Max, TE_FUNCTION2));
    map.push_back(Entry("min", &Min, TE_FUNCTION2));
    map.push_back(Entry("clamp", &Clamp, TE_FUNCTION3));
    map.push_back(Entry("approach", &Approach, TE_FUNCTION3));
    map.push_back(Entry("loop", &Loop, TE_FUNCTION3));
    map.push_back(Entry("lerp", &Lerp, TE_FUNCTION3));
    map.push_back(Entry("easein", &EaseIn, TE_FUNCTION3));
    map.push_back(Entry("easeout", &EaseOut, TE_FUNCTION3));
    map.push_back(Entry("easeinout", &EaseInOut, TE_FUNCTION3));
    map.push_back(Entry("deg2rad", &DegreesToRadians, TE_FUNCTION0));
    map.push_back(Entry("rad2deg", &RadiansToDegrees, TE_FUNCTION0));
    map.push_back(Entry("sign", &Sign, TE_FUNCTION1));
    map.push_back(Entry("distance", &Distance, TE_FUNCTION4));
    map.push_back(Entry("distance2", &Distance2, TE_FUNCTION4));
}

// Both output vectors may be null and are appended to, not cleared. Pass them empty, or their
// offsets will not line up with the returned text. Map names must be in lower-case canonical form
// to be found.
std::string ExpressionUtils::RewriteExpression(const std::string& text, const ExpressionMap& map,
                                               std::vector<IdentifierToken>* tokens, std::vector<int>* positions)
{
    std::string source;
    source.reserve(text.size());
    for (const char c : text)
    {
        if (!IsWhitespace(c))
        {
            source.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
        }
    }

    std::unordered_set<std::string_view> names;
    size_t longestName = 0;
    for (const te_variable& entry : map)
    {
        if (entry.name != nullptr)
        {
            // The views borrow the characters of the map's names, which is enough because the set
            // does not outlive this call.
            const std::string_view name(entry.name);
            names.insert(name);
            longestName = std::max(longestName, name.size());
        }
    }

    std::string output;
    output.reserve(source.size() + source.size() / 4);
    size_t i = 0;
    while (i < source.size())
    {
        if (!IsNameStart(source[i]))
        {
            output.push_back(source[i]);
            if (positions != nullptr)
            {
                positions->push_back(static_cast<int>(i));
            }
            ++i;
            continue;
        }
        // Try the whole run, then cut it back one folder at a time: "a/b/c", "a/b", "a". A canonical name
        // is never shorter than its run, so candidates longer than the longest bound name are skipped
        // unseen; that keeps long hostile runs linear. What follows a shortened match is copied, its "/"
        // becoming a division sign.
        const size_t limit = std::min(source.size(), i + longestName + 1);
        size_t scanEnd = i + 1;
        while (scanEnd < limit && IsNameCharacter(source[scanEnd]))
        {
            ++scanEnd;
        }
        const bool wholeRunSeen = scanEnd == source.size() || !IsNameCharacter(source[scanEnd]);
        // The last "/" inside (i, end), or i when there is none.
        const auto lastSlash = [&source, i](size_t end)
        {
            while (end > i + 1)
            {
                --end;
                if (source[end] == '/')
                {
                    return end;
                }
            }
            return i;
        };
        // If the scan stopped inside a run, its end is no name boundary, so the first candidate
        // ends at the last slash seen.
        size_t tryEnd = wholeRunSeen ? scanEnd : lastSlash(scanEnd);
        bool matched = false;
        while (tryEnd > i)
        {
            // With only "a_b" bound, "a/b/c" is tried as "a_b_c", then as "a_b", which matches.
            // The outer loop then copies "/" and looks up "c" on its own.
            const std::string canonical = CanonicalName(source, i, tryEnd);
            if (names.count(canonical) != 0)
            {
                AppendName(output, tokens, positions, source.substr(i, tryEnd - i), canonical, i, true);
                i = tryEnd;
                matched = true;
                break;
            }
            // Gives i when no slash is left, which ends the loop; a run starts with a letter, so i
            // can't be a slash itself.
            tryEnd = lastSlash(tryEnd);
        }
        if (!matched)
        {
            // Unknown names reach the compiler as written, up to the first "/", so built-ins such as
            // "sin" and number forms such as "1e5" keep working.
            size_t end = i + 1;
            while (end < source.size() && IsNameCharacter(source[end]) && source[end] != '/')
            {
                ++end;
            }
            const std::string name = source.substr(i, end - i);
            AppendName(output, tokens, positions, name, name, i, false);
            i = end;
        }
    }
    return output;
}

int ExpressionUtils::PreParseExpression(const Handle<StringObject>& expression, te_expr** compiled,
                                        const ExpressionMap& map, const char* context)
{
    // With a null compiled the text is only checked: the program lands in ignored and is freed
    // below. Otherwise ignored stays null, which te_free accepts.
    te_expr* ignored = nullptr;
    te_expr** target = compiled != nullptr ? compiled : &ignored;
    try
    {
        const int error = Compile(expression, target, map, context);
        te_free(ignored);
        return error;
    }
    catch (const std::exception& exception)
    {
        TVR_LOG_MESSAGE("Math expression in %s could not be compiled: %s", context != nullptr ? context : "",
                        exception.what());
        // The exception may have come before Compile released the previous program, so that is
        // done here, and the caller is left with null as after any other failure.
        te_free(*target);
        *target = nullptr;
        return -1;
    }
}

ExpressionErrorReporter ExpressionUtils::SetErrorReporter(ExpressionErrorReporter reporter)
{
    // Hands back the previous reporter, so a caller can put it back later.
    return sErrorReporter.exchange(reporter, std::memory_order_acq_rel);
}
} // namespace Tvr
