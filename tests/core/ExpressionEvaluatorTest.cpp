/*
 * Pins down the te_* expression compiler and evaluator: grammar, error positions, bound names,
 * call order, constant folding, limits on nesting and independence from the locale. Most tests run
 * tables of short texts through Evaluate or CompileError, which compile, check the error code and
 * free the expression. Where the moment of a call or a read matters, a test compiles by hand,
 * evaluates more than once and looks at call counters or changes a bound variable in between.
 * Expressions refer to variables and contexts by address, so these have to live as long as the
 * expression is evaluated.
 */
#include "engine/core/ExpressionEvaluator.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

using namespace Tvr;

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kE = 2.71828182845904523536;

// The expected value may be NAN or INFINITY; ExpectValue treats both separately.
struct ValueRow
{
    const char* text;
    double expected;
};

// Compiles with no names of the caller's; fails the test when the text does not compile.
double Evaluate(const char* text, const te_variable* variables = nullptr, int count = 0)
{
    // Starts at a value that is neither success nor a position, so the check for 0 also proves
    // that te_compile wrote it.
    int error = -2;
    te_expr* expression = te_compile(text, variables, count, &error);
    EXPECT_NE(expression, nullptr) << "error at " << error;
    EXPECT_EQ(error, 0);
    // After a failed compile the pointer is null. te_eval then gives NaN and te_free accepts it,
    // so the non-fatal checks above are enough.
    const double value = te_eval(expression);
    te_free(expression);
    return value;
}

// NaN is unequal even to itself, and the difference of two equal infinities is NaN, so neither can
// go through the tolerance check. The tolerance is 1e-12 for values up to 1 and grows with the
// value above that: 1.024e-9 for an expected 1024.
void ExpectValue(double actual, double expected)
{
    if (std::isnan(expected))
    {
        EXPECT_TRUE(std::isnan(actual)) << actual;
    }
    else if (std::isinf(expected))
    {
        // Exact comparison also tells positive from negative infinity.
        EXPECT_EQ(actual, expected);
    }
    else
    {
        EXPECT_NEAR(actual, expected, 1e-12 * std::max(1.0, std::fabs(expected)));
    }
}

// Returns the reported position, or 0 if none was written, which matches no expected position. The
// te_free call matters only when a text compiles against expectation.
int CompileError(const char* text, const te_variable* variables = nullptr, int count = 0)
{
    int error = 0;
    te_expr* expression = te_compile(text, variables, count, &error);
    EXPECT_EQ(expression, nullptr);
    te_free(expression);
    return error;
}

double Twice(double a)
{
    return 2.0 * a;
}

// The weights give each argument a decimal place, so swapped arguments change the result:
// (1,2,3,4) gives 1 + 20 + 300 + 4000 = 4321.
double SumOfFour(double a, double b, double c, double d)
{
    return a + 10.0 * b + 100.0 * c + 1000.0 * d;
}

double FortyTwo()
{
    return 42.0;
}

// A global, since a plain function gets no context pointer. A test that reads it must set it to 0
// first.
int gPureCalls = 0;
double CountedSquare(double a)
{
    ++gPureCalls;
    return a * a;
}

// Context for the two closures below, passed to them as a void pointer.
struct Counter
{
    int calls = 0;
    double step = 1.0;
};

// Counts before it computes, so the first call returns step and the second 2 * step. The result
// thus reveals how many calls came before.
double NextCount(void* context)
{
    Counter* counter = static_cast<Counter*>(context);
    ++counter->calls;
    return counter->calls * counter->step;
}

// Subtraction makes the order of the two arguments visible in the sign of the result.
double ScaledDifference(void* context, double a, double b)
{
    return static_cast<Counter*>(context)->step * (a - b);
}

// A map entry holds functions and variables through the same untyped address, and a function
// pointer does not convert to that type by itself.
template <class F> const void* FunctionAddress(F function)
{
    return reinterpret_cast<const void*>(function);
}
} // namespace

TEST(ExpressionEvaluator, GrammarOperatorsAndBuiltins)
{
    // Some rows worked out: "-2^2" is (-2)^2 = 4 and "2^3^2" is (2^3)^2 = 64. "2*sin 0+1" gives
    // sin just the 0, so 2 * 0 + 1 = 1. "fac(5.9)" drops the fraction and gives 5! = 120.
    // "fac(30)" and "ncr(100,50)" must be infinity although a double could hold their true values,
    // about 2.7e32 and 1.0e29.
    const ValueRow rows[] = {
        {"1+2*3", 7.0},
        {"(1+2)*3", 9.0},
        {"10-4-3", 3.0},
        {"64/4/2", 8.0},
        // Unary signs bind tighter than "^", and "^" runs left to right.
        {"-2^2", 4.0},
        {"2^3^2", 64.0},
        {"2^-1", 0.5},
        {"-(2^2)", -4.0},
        {"--3", 3.0},
        {"+-3", -3.0},
        {"2*-3", -6.0},
        // "%" is fmod: the sign follows the dividend.
        {"7%3", 1.0},
        {"-7%3", -1.0},
        {"5.5%2", 1.5},
        {"1%0", NAN},
        // "," is a sequence: the last value counts, also inside parentheses.
        {"1,2,3", 3.0},
        {"(1,2)*3", 6.0},
        {"1e5", 100000.0},
        {"2.5e-1", 0.25},
        {".5", 0.5},
        {" 1 +\t2\r\n", 3.0},
        {"1/0", INFINITY},
        {"pi", kPi},
        {"pi()", kPi},
        {"e", kE},
        {"sin(pi/2)", 1.0},
        // One-argument functions take what follows without parentheses...
        {"sqrt 16", 4.0},
        {"2*sin 0+1", 1.0},
        // ...and a parenthesised sequence as their argument.
        {"sqrt(9,16)", 4.0},
        {"fac 5", 120.0},
        {"fac(0)", 1.0},
        {"fac(5.9)", 120.0},
        {"fac(-1)", NAN},
        {"fac(30)", INFINITY},
        {"ncr(6,2)", 15.0},
        {"ncr(6,0)", 1.0},
        {"ncr(2,3)", NAN},
        {"ncr(100,50)", INFINITY},
        {"npr(6,2)", 30.0},
        {"ln(e)", 1.0},
        {"log(1000)", 3.0},
        {"log10(100)", 2.0},
        {"abs(-3)", 3.0},
        {"atan2(1,1)", kPi / 4.0},
        {"pow(2,10)", 1024.0},
        {"floor(-1.5)", -2.0},
        {"ceil(1.2)", 2.0},
        {"exp(0)+cos(0)+tan(0)+cosh(0)+sinh(0)+tanh(0)", 3.0},
        {"asin(1)+acos(1)+atan(0)", kPi / 2.0},
    };
    for (const ValueRow& row : rows)
    {
        SCOPED_TRACE(row.text);
        ExpectValue(Evaluate(row.text), row.expected);
    }
}

TEST(ExpressionEvaluator, ErrorsReportTheOneBasedPositionPastTheFaultyToken)
{
    // A name is reported at its last character: 5 for "1+foo". A wrong argument count is reported
    // where parsing stops fitting: the closing parenthesis of "atan2(1)" at 8, the second comma of
    // "atan2(1,2,3)" at 10. Text that ends too early gives its length, but at least 1, because 0
    // means success. Positions count bytes.
    const struct
    {
        const char* text;
        int position;
    } rows[] = {
        {"", 1},
        {"   ", 3},
        {"1+", 2},
        {"(1+2", 4},
        {"1+2)", 4},
        {"()", 2},
        {"foo+1", 3},
        {"1+foo", 5},
        {"Sin(1)", 3},
        {"1 # 2", 3},
        {"1 2", 3},
        {"atan2(1)", 8},
        {"atan2(1,2,3)", 10},
        {"atan2 1", 7},
        {"pi(1)", 4},
        {"sin", 3},
        {".", 1},
        {"1+.", 3},
        {"1<2", 2},
        {"\xC3\xA9", 1},
        {"1+\xFF", 3},
        {"x_1", 3},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(CompileError(row.text), row.position);
    }
    int error = 0;
    EXPECT_EQ(te_compile(nullptr, nullptr, 0, &error), nullptr);
    EXPECT_EQ(error, 1);
    // The error pointer may be null; the null result alone then reports the failure.
    EXPECT_EQ(te_compile("1+", nullptr, 0, nullptr), nullptr);
    // te_interp returns no expression to test for null, so NaN together with a nonzero error marks
    // a failed compile.
    EXPECT_TRUE(std::isnan(te_interp("1+", &error)));
    EXPECT_EQ(error, 2);
    EXPECT_EQ(te_interp("2^10", &error), 1024.0);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(std::isnan(te_eval(nullptr)));
    te_free(nullptr);
}

TEST(ExpressionEvaluator, BoundVariablesAreReadAtEveryEvaluation)
{
    double x = 3.0;
    double y = 0.5;
    double shadow = 100.0;
    // The name "x" occurs twice. The first entry wins: with shadow's 100 the first result would be
    // 200.5 instead of 3 * 2 + 0.5 = 6.5.
    const te_variable variables[] = {
        {"x", &x, TE_VARIABLE, nullptr},
        {"y_2", &y, TE_VARIABLE, nullptr},
        {"x", &shadow, TE_VARIABLE, nullptr},
    };
    int error = -2;
    te_expr* expression = te_compile("x*2 + y_2", variables, 3, &error);
    ASSERT_NE(expression, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(te_eval(expression), 6.5);
    // Changes the variables behind the compiled expression. The same expression must now give 5 *
    // 2 - 1 = 9 without another compile.
    x = 5.0;
    y = -1.0;
    EXPECT_EQ(te_eval(expression), 9.0);
    te_free(expression);

    // Names match whole: "xx" and "y" are not "x" and "y_2".
    EXPECT_EQ(CompileError("xx", variables, 3), 2);
    EXPECT_EQ(CompileError("y+1", variables, 3), 1);
}

TEST(ExpressionEvaluator, FunctionsClosuresAndTheirArities)
{
    Counter counter;
    // A step other than 1 shows that the context reaches the closures: scaled(5,1) is 3 * (5 - 1)
    // = 12.
    counter.step = 3.0;
    const te_variable variables[] = {
        {"twice", FunctionAddress(&Twice), TE_FUNCTION1, nullptr},
        {"four", FunctionAddress(&SumOfFour), TE_FUNCTION4, nullptr},
        {"answer", FunctionAddress(&FortyTwo), TE_FUNCTION0, nullptr},
        {"next", FunctionAddress(&NextCount), TE_CLOSURE0, &counter},
        {"scaled", FunctionAddress(&ScaledDifference), TE_CLOSURE2, &counter},
        // A name of the caller's hides the built-in of the same name.
        {"sin", FunctionAddress(&Twice), TE_FUNCTION1, nullptr},
    };
    const ValueRow rows[] = {
        {"twice 4", 8.0}, {"four(1,2,3,4)", 4321.0}, {"answer+answer()", 84.0}, {"scaled(5,1)", 12.0}, {"sin(2)", 4.0},
    };
    for (const ValueRow& row : rows)
    {
        SCOPED_TRACE(row.text);
        ExpectValue(Evaluate(row.text, variables, 6), row.expected);
    }
    // The fourth argument is missing, so the error sits at the closing parenthesis, character 11.
    EXPECT_EQ(CompileError("four(1,2,3)", variables, 6), 11);

    // A zero-argument closure is called at every evaluation, with its context.
    int error = 0;
    te_expr* expression = te_compile("next", variables, 6, &error);
    ASSERT_NE(expression, nullptr);
    // The values 3 and 6 come from calls one and two, so compiling made no call of its own.
    EXPECT_EQ(te_eval(expression), 3.0);
    EXPECT_EQ(te_eval(expression), 6.0);
    EXPECT_EQ(counter.calls, 2);
    te_free(expression);
}

TEST(ExpressionEvaluator, OperandsAndArgumentsAreTakenLeftToRightAtAnyDepth)
{
    Counter counter;
    double x = 10.0;
    const te_variable variables[] = {
        {"x", &x, TE_VARIABLE, nullptr},
        {"next", FunctionAddress(&NextCount), TE_CLOSURE0, &counter},
        {"scaled", FunctionAddress(&ScaledDifference), TE_CLOSURE2, &counter},
        {"four", FunctionAddress(&SumOfFour), TE_FUNCTION4, nullptr},
    };
    // The closure's calls are numbered, so the value tells the order they were made in.
    const ValueRow rows[] = {
        {"scaled(next, next)", -1.0},
        {"next - next * 10", -19.0},
        {"x / next - next", 8.0},
        {"four(next, x, next, 2 - next)", 1.0 + 10.0 * 10.0 + 100.0 * 2.0 + 1000.0 * -1.0},
        {"(x - next) / (next + 2) * x - x % 3", 90.0 / 4.0 - 1.0},
    };
    for (const ValueRow& row : rows)
    {
        SCOPED_TRACE(row.text);
        // Restarts the numbering for each row. In "next - next * 10" the left operand is call 1
        // and the right one call 2, so 1 - 2 * 10 = -19; taking the right side first would give 2
        // - 10 = -8.
        counter.calls = 0;
        ExpectValue(Evaluate(row.text, variables, 4), row.expected);
    }

    // Right-nested text holds one pending value per level: far more than a typical expression, so the
    // evaluation must not run out of room. x - (x - (x - ... (x - next)...)) alternates around x.
    for (const int depth : {10, 63, 64, 65, 200})
    {
        std::string text;
        for (int i = 0; i < depth; ++i)
        {
            text += "x - (";
        }
        text += "next";
        text += std::string(static_cast<size_t>(depth), ')');
        // The innermost "next" is call 1. Each level around it turns the value v into 10 - v, so
        // it switches between 1 and 9: depth 10 ends at 1, depth 63 at 9.
        double expected = 1.0;
        for (int i = 0; i < depth; ++i)
        {
            expected = x - expected;
        }
        SCOPED_TRACE(depth);
        counter.calls = 0;
        ExpectValue(Evaluate(text.c_str(), variables, 4), expected);
        // The closure must run once however deep it sits.
        EXPECT_EQ(counter.calls, 1);
    }
}

TEST(ExpressionEvaluator, OnlyPureCallsWithConstantArgumentsAreFolded)
{
    double x = 2.0;
    // Two names for the same function that differ only in TE_FLAG_PURE, so a difference in the
    // call counts comes from the flag.
    const te_variable variables[] = {
        {"pure", FunctionAddress(&CountedSquare), TE_FUNCTION1 | TE_FLAG_PURE, nullptr},
        {"impure", FunctionAddress(&CountedSquare), TE_FUNCTION1, nullptr},
        {"x", &x, TE_VARIABLE, nullptr},
    };
    const struct
    {
        const char* text;
        int callsAtCompile;
        int callsPerEvaluation;
    } rows[] = {
        {"pure(3)+1", 1, 0},
        {"impure(3)+1", 0, 1},
        {"pure(x)", 0, 1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        // Must come before te_compile, because folding calls the function during compilation.
        gPureCalls = 0;
        int error = 0;
        te_expr* expression = te_compile(row.text, variables, 3, &error);
        ASSERT_NE(expression, nullptr);
        EXPECT_EQ(gPureCalls, row.callsAtCompile);
        te_eval(expression);
        te_eval(expression);
        // Two evaluations were made: "pure(3)+1" stays at 1 call, while "impure(3)+1" and
        // "pure(x)" go from 0 to 2.
        EXPECT_EQ(gPureCalls, row.callsAtCompile + 2 * row.callsPerEvaluation);
        te_free(expression);
    }

    // The flag means nothing on a variable: it is still read at every evaluation, never folded.
    double live = 4.0;
    const te_variable liveVariable[] = {{"live", &live, TE_VARIABLE | TE_FLAG_PURE, nullptr}};
    int error = 0;
    te_expr* expression = te_compile("live * 2", liveVariable, 1, &error);
    ASSERT_NE(expression, nullptr);
    live = 5.0;
    // A value folded at compile time would still be 4 * 2 = 8.
    EXPECT_EQ(te_eval(expression), 10.0);
    te_free(expression);
}

TEST(ExpressionEvaluator, MalformedMapEntriesFailToCompileInsteadOfCrashing)
{
    // The entry without a name comes first, so each lookup has to get past it to reach the others.
    const te_variable variables[] = {
        {nullptr, FunctionAddress(&Twice), TE_FUNCTION1, nullptr},
        {"nowhere", nullptr, TE_VARIABLE, nullptr},
        {"odd", FunctionAddress(&Twice), 5, nullptr},
        {"twice", FunctionAddress(&Twice), TE_FUNCTION1, nullptr},
    };
    // The name is found but has no address to read, so the compile fails at the last character of
    // the name, 7.
    EXPECT_EQ(CompileError("nowhere+1", variables, 4), 7);
    EXPECT_EQ(CompileError("odd 1", variables, 4), 3);
    // A usable entry still works behind the malformed ones.
    ExpectValue(Evaluate("twice 1", variables, 4), 2.0);
    // A negative count means no names of the caller's.
    EXPECT_EQ(CompileError("twice 1", variables, -1), 5);
}

TEST(ExpressionEvaluator, HostileTextFailsCleanly)
{
    // Deep nesting is bounded instead of exhausting the stack.
    const std::string deepParentheses = std::string(100000, '(') + "1" + std::string(100000, ')');
    // Checks that there is an error, not where, so the test does not depend on the exact nesting
    // limit.
    EXPECT_GT(CompileError(deepParentheses.c_str()), 0);
    std::string deepCalls;
    for (int i = 0; i < 20000; ++i)
    {
        deepCalls += "sin ";
    }
    deepCalls += "1";
    EXPECT_GT(CompileError(deepCalls.c_str()), 0);
    // Long chains build deep trees: they are bounded too, since evaluation recurses through them.
    std::string longSum;
    for (int i = 0; i < 100000; ++i)
    {
        longSum += "1+";
    }
    longSum += "1";
    EXPECT_GT(CompileError(longSum.c_str()), 0);
    std::string longList;
    for (int i = 0; i < 100000; ++i)
    {
        longList += "1,";
    }
    longList += "1";
    EXPECT_GT(CompileError(longList.c_str()), 0);

    // Moderate depth, long runs of signs and whitespace, and huge numbers still work.
    const std::string moderate = std::string(200, '(') + "2" + std::string(200, ')');
    ExpectValue(Evaluate(moderate.c_str()), 2.0);
    std::string sum;
    for (int i = 0; i < 500; ++i)
    {
        sum += "1+";
    }
    sum += "1";
    ExpectValue(Evaluate(sum.c_str()), 501.0);
    // An even number of minus signs cancels out, leaving 1.
    ExpectValue(Evaluate((std::string(100000, '-') + "1").c_str()), 1.0);
    ExpectValue(Evaluate((std::string(1000000, ' ') + "7").c_str()), 7.0);
    // A number of 5000 digits is beyond the range of a double, about 1.8e308, and becomes infinity
    // rather than an error.
    ExpectValue(Evaluate(std::string(5000, '9').c_str()), INFINITY);

    // Every byte value is either accepted or rejected at a valid position.
    for (int byte = 1; byte < 256; ++byte)
    {
        // Four bytes in total, which is why a valid position lies between 1 and 4. Byte 0 is left
        // out of the loop because it would end the C string early.
        const std::string text = "1+" + std::string(1, static_cast<char>(byte)) + "2";
        int error = 0;
        te_expr* expression = te_compile(text.c_str(), nullptr, 0, &error);
        EXPECT_TRUE(expression != nullptr || (error >= 1 && error <= 4)) << byte;
        te_free(expression);
    }
}

TEST(ExpressionEvaluator, NumbersIgnoreTheProcessLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, since a later setlocale call may overwrite the string it returned.
    const std::string saved = previous != nullptr ? previous : "C";
    bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    if (!switched)
    {
        // Build a decimal-comma locale of our own when none is installed.
        const std::string folder = testing::TempDir() + "tvr-expression-locale";
        const std::string command =
            "mkdir -p '" + folder + "' && localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
        // LOCPATH makes the C library look for locales in the new folder, so the second setlocale
        // can find the one just built.
        if (std::system(command.c_str()) == 0 && setenv("LOCPATH", folder.c_str(), 1) == 0)
        {
            switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        }
    }
    if (!switched)
    {
        // A failed setlocale leaves the locale as it was, so nothing has to be restored before
        // skipping.
        GTEST_SKIP() << "no locale with a decimal comma is available";
    }
    // With a decimal comma, strtod stops at the "." and returns 1. Without this check the test
    // could pass under a locale that proves nothing.
    ASSERT_EQ(std::strtod("1.5", nullptr), 1.0) << "the locale does not use a decimal comma";
    int error = -1;
    const double value = te_interp("1.5*2", &error);
    // Restored before the checks, so that a failing check does not leave later tests with a
    // decimal comma.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(error, 0);
    EXPECT_EQ(value, 3.0);
}
