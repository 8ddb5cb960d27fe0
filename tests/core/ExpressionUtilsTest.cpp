/*
 * Covers the layer that turns authored expressions into text for the te_* compiler and explains
 * compile errors in words. The fixture binds a few variables under canonical names, appends the
 * common functions and swaps in a reporter that collects error lines in a global list. Tests go
 * through RewriteExpression to see the rewritten text, or through PreParseExpression to get an
 * expression that te_eval can run. TearDown frees the last expression and puts the former reporter
 * back, since the reporter is shared by the whole process.
 */
#include "engine/core/ExpressionUtils.h"

#include "engine/core/StringObject.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Tvr;

namespace
{
// Global because the reporter is a plain function pointer and cannot carry a reference to the
// fixture.
std::vector<std::string> gReported;

void Record(const char* line)
{
    // Stores a copy, so the text stays readable whatever the caller does with its buffer
    // afterwards.
    gReported.emplace_back(line);
}

// Variables bound under canonical names, as the variable databases bind them, ahead of the common
// functions.
class ExpressionUtilsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gReported.clear();
        // The setter returns the reporter it replaces; it is kept for TearDown and for the test of
        // the default reporter.
        mPrevious = ExpressionUtils::SetErrorReporter(&Record);
        mMap.push_back({"playerscore", &mScore, TE_VARIABLE, nullptr});
        // An authored underscore is doubled while a folder separator becomes a single one, so
        // "my_var" and "my/var" end up as different names.
        mMap.push_back({"my__var", &mMyVar, TE_VARIABLE, nullptr});
        mMap.push_back({"inventory_gold", &mGold, TE_VARIABLE, nullptr});
        mMap.push_back({"parameters_parameter1", &mParameter, TE_VARIABLE, nullptr});
        mMap.push_back({"a", &mA, TE_VARIABLE, nullptr});
        // Appended last because the first entry of a name wins: a variable bound above would hide
        // a common function of the same name.
        ExpressionUtils::AddCommonFunctions(mMap);
    }

    void TearDown() override
    {
        te_free(mCompiled);
        ExpressionUtils::SetErrorReporter(mPrevious);
    }

    // Returns the error position in the rewritten text, or 0 on success, and leaves the expression
    // in mCompiled for the caller and TearDown.
    int Compile(const char* text, const char* context = "Set Variable")
    {
        const Handle<StringObject> expression = StringObject::CreateFromCString(text, 0);
        return ExpressionUtils::PreParseExpression(expression, &mCompiled, mMap, context);
    }

    double Evaluate(const char* text)
    {
        EXPECT_EQ(Compile(text), 0);
        EXPECT_NE(mCompiled, nullptr);
        return te_eval(mCompiled);
    }

    // Its entries hold the addresses of the values below, so a test can change a member and see it
    // in the next te_eval.
    ExpressionMap mMap;
    te_expr* mCompiled = nullptr;
    ExpressionErrorReporter mPrevious = nullptr;
    double mScore = 7.0;
    double mMyVar = 3.0;
    double mGold = 40.0;
    double mParameter = 1.5;
    double mA = 10.0;
};
} // namespace

TEST_F(ExpressionUtilsTest, AuthoredNamesAreRewrittenToTheirBoundNames)
{
    // NAN in the last column marks a row that checks the rewriting only: "2a" is not meant to be
    // evaluated. In the first row spaces go and letters become lower case, so "Player Score * 2"
    // finds playerscore = 7 and gives 14.
    const struct
    {
        const char* text;
        const char* rewritten;
        double value;
    } rows[] = {
        {"Player Score * 2", "playerscore*2", 14.0},
        {"my_var", "my__var", 3.0},
        {"Inventory/Gold", "inventory_gold", 40.0},
        {"Parameters/Parameter 1 * 2", "parameters_parameter1*2", 3.0},
        // A shortened match leaves its "/" as a division sign.
        {"inventory/gold/2", "inventory_gold/2", 20.0},
        {"a/4", "a/4", 2.5},
        {"2A", "2a", NAN},
        // Names nobody binds reach the compiler as written: built-ins and number forms keep working.
        {"sin(PI/2) + 1E5", "sin(pi/2)+1e5", 100001.0},
        {"MAX(a, Player Score)", "max(a,playerscore)", 10.0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ExpressionUtils::RewriteExpression(row.text, mMap, nullptr, nullptr), row.rewritten);
        if (!std::isnan(row.value))
        {
            EXPECT_DOUBLE_EQ(Evaluate(row.text), row.value);
        }
    }
}

TEST_F(ExpressionUtilsTest, RewriteRecordsTokensAndSourcePositions)
{
    std::vector<ExpressionUtils::IdentifierToken> tokens;
    std::vector<int> positions;
    // Tokens keep the name before replacement, but their start and end count in the output:
    // "my_var" covers 0 to 7 because "my__var" has seven characters.
    const std::string output = ExpressionUtils::RewriteExpression("My_Var + q/r", mMap, &tokens, &positions);
    EXPECT_EQ(output, "my__var+q/r");
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].text, "my_var");
    EXPECT_EQ(tokens[0].start, 0);
    EXPECT_EQ(tokens[0].end, 7);
    EXPECT_TRUE(tokens[0].matched);
    // Unknown "q/r" stops at its first "/": two unmatched names around a division sign.
    EXPECT_EQ(tokens[1].text, "q");
    EXPECT_EQ(tokens[1].start, 8);
    EXPECT_FALSE(tokens[1].matched);
    EXPECT_EQ(tokens[2].text, "r");
    EXPECT_EQ(tokens[2].start, 10);
    // One entry per output character, giving its place in the text without spaces, "my_var+q/r".
    // The seven characters of the replaced name all point to its start, 0; "+" follows at 6.
    EXPECT_EQ(positions, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 6, 7, 8, 9}));
}

TEST_F(ExpressionUtilsTest, CommonFunctions)
{
    // Edge cases by number: sign(0) counts as positive. clamp(5, 10, 0) has its limits reversed
    // and ends at the upper one, 0. approach(5, 3, 4) would overshoot and stops at 3. loop(-1, 0,
    // 10) wraps to 9, and loop(1, 2, 2) has an empty range and gives NaN. lerp(0, 10, 2) is not
    // limited to its ends and gives 20.
    const struct
    {
        const char* text;
        double value;
    } rows[] = {
        {"sign(0)", 1.0},
        {"sign(-0.5)", -1.0},
        {"max(1, 2) + min(1, 2)", 3.0},
        {"clamp(5, 10, 0)", 0.0},
        {"clamp(-1, 0, 10)", 0.0},
        {"clamp(3, 0, 10)", 3.0},
        {"approach(5, 3, 4)", 3.0},
        {"approach(3, 5, 1)", 4.0},
        {"approach(2, 2, 1)", 2.0},
        {"loop(11, 0, 10)", 1.0},
        {"loop(-1, 0, 10)", 9.0},
        {"loop(5, 10, 0)", 5.0},
        {"loop(1, 2, 2)", NAN},
        // Single precision: 0.1 comes back as the nearest float.
        {"lerp(0, 1, 0.1)", static_cast<double>(0.1f)},
        {"lerp(0, 10, 2)", 20.0},
        {"easein(0, 10, 1)", 10.0},
        {"easeout(0, 10, 1)", 10.0},
        {"easeinout(0, 10, 0.5)", 5.0},
        {"deg2rad", 0.01745329238474369},
        {"rad2deg", 57.2957763671875},
        {"deg2rad()", 0.01745329238474369},
        {"distance(0, 0, 3, 4)", 5.0},
        {"distance2(0, 0, 3, 4)", 25.0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        const double value = Evaluate(row.text);
        if (std::isnan(row.value))
        {
            EXPECT_TRUE(std::isnan(value)) << value;
        }
        else
        {
            // Compared exactly, which is why the expected angle factors are spelled out as single
            // precision values.
            EXPECT_EQ(value, row.value);
        }
    }
    EXPECT_TRUE(gReported.empty());
}

TEST_F(ExpressionUtilsTest, RandomIsDrawnAtEveryEvaluation)
{
    std::srand(12345);
    ASSERT_EQ(Compile("Random"), 0);
    double first = te_eval(mCompiled);
    bool changed = false;
    for (int i = 0; i < 1000; ++i)
    {
        const double value = te_eval(mCompiled);
        EXPECT_GE(value, 0.0);
        EXPECT_LT(value, 1.0);
        // One draw that differs from the first is enough; equal draws in between are allowed.
        changed = changed || value != first;
    }
    EXPECT_TRUE(changed);
    // An earlier entry of the same name hides the common function.
    double fixed = 0.25;
    // Inserted at the front because the lookup takes the first match. At the end, "random" would
    // still be the function.
    mMap.insert(mMap.begin(), te_variable{"random", &fixed, TE_VARIABLE, nullptr});
    EXPECT_EQ(Evaluate("random * 4"), 1.0);
}

TEST_F(ExpressionUtilsTest, CompileErrorsExplainThemselves)
{
    // The error counts in the rewritten text, but the message counts in the source without spaces.
    // For "My_Var + #123456789" the "#" is character 9 of "my__var+#..." and character 8 of
    // "my_var+#...".
    const struct
    {
        const char* text;
        int error;
        const char* message;
    } rows[] = {
        {"", 1, "the expression is empty."},
        {" \t ", 1, "the expression is empty."},
        {"Foo + 1", 3, "'foo' is not a variable or function that is visible here."},
        {"2 * Max", 5, "'max' is not used correctly in \"2*max\"; if it is a function, check the number of arguments."},
        // A name that runs to the end is the culprit even there.
        {"(1 + Player Score", 14,
         "'playerscore' is not used correctly in \"(1+playerscore\"; if it is a function, check the number of "
         "arguments."},
        {"(1 + Player Score + 2", 16, "\"(1+playerscore+2\" is incomplete or has unbalanced parentheses."},
        {"1 + #", 3, "\"1+#\" is incomplete or has unbalanced parentheses."},
        {"1 + \xC3\xA9", 3, "unexpected \"\xC3\xA9\" at character 3 of \"1+\xC3\xA9\"."},
        {"1 + # + 2", 3, "unexpected \"#+2\" at character 3 of \"1+#+2\"."},
        // At most eight characters of the source, located in the source: the rewritten name is longer.
        {"My_Var + #123456789", 9, "unexpected \"#1234567\" at character 8 of \"my_var+#123456789\"."},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        gReported.clear();
        // Puts a real expression in place first, so the null check below shows that a failed
        // compile clears the out-parameter and does not merely leave it untouched.
        mCompiled = te_compile("1", nullptr, 0, nullptr);
        EXPECT_EQ(Compile(row.text, "Set Variable"), row.error);
        EXPECT_EQ(mCompiled, nullptr);
        ASSERT_EQ(gReported.size(), 1u);
        EXPECT_EQ(gReported[0], std::string("** Math expression error in Set Variable: ") + row.message);
    }
}

TEST_F(ExpressionUtilsTest, ErrorLinesAreBoundedAndOptional)
{
    // The parenthesis is never closed, so the compile fails, and both the text and the context are
    // longer than the line may become.
    const std::string longText = "(" + std::string(3000, '1');
    EXPECT_GT(Compile(longText.c_str(), std::string(2000, 'c').c_str()), 0);
    ASSERT_EQ(gReported.size(), 1u);
    // The context alone has 2000 characters, so the line must have been cut.
    EXPECT_EQ(gReported[0].size(), 1023u);

    // Without a reporter nothing is written, and compilation fails all the same.
    ExpressionUtils::SetErrorReporter(nullptr);
    gReported.clear();
    EXPECT_EQ(Compile("1 +"), 2);
    EXPECT_EQ(mCompiled, nullptr);
    EXPECT_TRUE(gReported.empty());

    // An invalid handle is an empty expression; a null out-parameter still compiles and frees.
    ExpressionUtils::SetErrorReporter(&Record);
    EXPECT_EQ(ExpressionUtils::PreParseExpression(Handle<StringObject>(), &mCompiled, mMap, "ctx"), 1);
    ASSERT_EQ(gReported.size(), 1u);
    EXPECT_EQ(gReported[0], "** Math expression error in ctx: the expression is empty.");
    const Handle<StringObject> good = StringObject::CreateFromCString("1+1", 0);
    // Returns success although there is nowhere to store the expression.
    EXPECT_EQ(ExpressionUtils::PreParseExpression(good, nullptr, mMap, "ctx"), 0);
}

TEST_F(ExpressionUtilsTest, LongTextIsRewrittenInOnePass)
{
    // Runs of names and folder separators used to be rescanned from every name start.
    std::string slashes;
    std::string sums;
    for (int i = 0; i < 20000; ++i)
    {
        slashes += "inventory/";
        sums += "ab+";
    }
    slashes += "gold";
    sums += "a";
    const std::string rewritten = ExpressionUtils::RewriteExpression(slashes, mMap, nullptr, nullptr);
    // Each "/" either stays or becomes one "_", so the length does not change.
    EXPECT_EQ(rewritten.size(), slashes.size());
    // Only the last folder and name form a bound name. The separators before it stay as division
    // signs.
    EXPECT_EQ(rewritten.substr(rewritten.size() - 15), "/inventory_gold");
    // Still an error: "inventory" on its own is not bound. The same holds for "ab" in the next
    // line, so two lines are reported.
    EXPECT_GT(Compile(slashes.c_str()), 0);
    EXPECT_GT(Compile(sums.c_str()), 0);
    EXPECT_EQ(gReported.size(), 2u);
}

TEST_F(ExpressionUtilsTest, DefaultReporterWritesTheEngineLog)
{
    // Takes out the recording reporter, so the message goes wherever it went before SetUp.
    ExpressionUtils::SetErrorReporter(mPrevious);
    Tvr::Test::LogCapture capture;
    EXPECT_EQ(Compile("", "Dialog Flow"), 1);
    EXPECT_TRUE(capture.Contains("** Math expression error in Dialog Flow: the expression is empty."));
    // The line is logged, but not at error level.
    EXPECT_TRUE(capture.Errors().empty());
}

TEST_F(ExpressionUtilsTest, CallersStringIsUnchangedAndMapResetKeepsStorage)
{
    const Handle<StringObject> expression = StringObject::CreateFromCString("Player Score + 1", 0);
    EXPECT_EQ(ExpressionUtils::PreParseExpression(expression, &mCompiled, mMap, "ctx"), 0);
    // Rewriting works on a copy, so the authored text keeps its case and spaces.
    EXPECT_STREQ(expression->CString(), "Player Score + 1");
    EXPECT_EQ(te_eval(mCompiled), 8.0);
    // The bound value is read in place: no recompilation for a new score.
    mScore = 9.0;
    EXPECT_EQ(te_eval(mCompiled), 10.0);

    const size_t capacity = mMap.capacity();
    ExpressionUtils::ResetExpressionMap(mMap);
    EXPECT_TRUE(mMap.empty());
    // Equal capacity means that refilling the map after a reset need not allocate again.
    EXPECT_EQ(mMap.capacity(), capacity);
    ExpressionUtils::AddCommonFunctions(mMap);
    // Must stop the test on a mismatch, because the loop below reads 15 entries.
    ASSERT_EQ(mMap.size(), 15u);
    const char* names[] = {"random",  "max",       "min",     "clamp",   "approach", "loop",     "lerp",     "easein",
                           "easeout", "easeinout", "deg2rad", "rad2deg", "sign",     "distance", "distance2"};
    for (size_t i = 0; i < 15; ++i)
    {
        EXPECT_STREQ(mMap[i].name, names[i]);
        // No common function is marked pure, so calls with constant arguments are not folded. For
        // "random" a folded call would return the same number at each evaluation.
        EXPECT_EQ(mMap[i].type & TE_FLAG_PURE, 0);
    }
}
