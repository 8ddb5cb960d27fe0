// The checks every editor tool shares: the items rule, paging, the name filter, wildcards and identifiers.
#include "mcp/McpToolUtilities.h"
#include "mcp/McpException.h"

#include <gtest/gtest.h>

namespace
{
// Each item equals its own index, so the contents of a page show directly where the page started
// and how long it is.
McpJson Numbers(int count)
{
    McpJson items = McpJson::array();
    for (int i = 0; i < count; ++i)
    {
        items.push_back(i);
    }
    return items;
}
} // namespace

// The last argument, 3, is the limit used when the arguments give no usable one. Comparing the
// dumped text also pins the order of the keys and the absence of nextOffset once the page reaches
// the end.
TEST(McpToolUtilities, PagingReadsOffsetAndLimitAsTheirNumbersOnly)
{
    struct Case
    {
        const char* arguments;
        const char* expected;
    };
    // A limit below 1 becomes 1 and a negative offset becomes 0, while a string counts as not
    // given. Fractions are cut: offset 1.9 and limit 2.7 give items 1 and 2, and nextOffset 3. An
    // offset past the end is reported as it came, with no items.
    const Case cases[] = {
        {R"({"offset": 3, "limit": 10})", R"({"totalMatches":5,"offset":3,"items":[3,4]})"},
        {R"({"offset": 3, "limit": 1})", R"({"totalMatches":5,"offset":3,"items":[3],"nextOffset":4})"},
        {R"({"limit": 0})", R"({"totalMatches":5,"offset":0,"items":[0],"nextOffset":1})"},
        {R"({"limit": -7})", R"({"totalMatches":5,"offset":0,"items":[0],"nextOffset":1})"},
        {R"({"offset": -2, "limit": 2})", R"({"totalMatches":5,"offset":0,"items":[0,1],"nextOffset":2})"},
        {R"({"offset": "3", "limit": 2})", R"({"totalMatches":5,"offset":0,"items":[0,1],"nextOffset":2})"},
        {R"({"offset": 1.9, "limit": 2.7})", R"({"totalMatches":5,"offset":1,"items":[1,2],"nextOffset":3})"},
        {R"({"offset": 9})", R"({"totalMatches":5,"offset":9,"items":[]})"},
        {R"([1, 2])", R"({"totalMatches":5,"offset":0,"items":[0,1,2],"nextOffset":3})"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ApplyPaging(Numbers(5), McpJson::parse(c.arguments), 3).dump(), c.expected) << c.arguments;
    }
}

TEST(McpToolUtilities, NameFilterIsACaseBlindSubstringWhenGiven)
{
    const McpJson filter = McpJson::parse(R"({"name": "button"})");
    EXPECT_TRUE(MatchNameFilter(filter, "Start Button"));
    EXPECT_TRUE(MatchNameFilter(filter, "BUTTON"));
    EXPECT_FALSE(MatchNameFilter(filter, "Label"));
    EXPECT_FALSE(MatchNameFilter(filter, nullptr));
    // An empty name, a name that is not a string, a missing key and a null document all switch the
    // filter off, and then even a null text passes.
    for (const char* inactive : {R"({"name": ""})", R"({"name": 7})", R"({})", R"(null)"})
    {
        EXPECT_TRUE(MatchNameFilter(McpJson::parse(inactive), "Label")) << inactive;
        EXPECT_TRUE(MatchNameFilter(McpJson::parse(inactive), nullptr)) << inactive;
    }
}

TEST(McpToolUtilities, WildcardsMatchTheWholeText)
{
    struct Case
    {
        const char* pattern;
        const char* text;
        bool matches;
    };
    // Unlike the name filter, case counts here. A star may stand for nothing, a question mark
    // needs exactly one character, and an empty pattern fits only an empty text.
    const Case cases[] = {
        {"*.png", "a.png", true},
        {"*.png", "a.PNG", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"**a", "bba", true},
        {"*a*", "bbb", false},
        {"?", "", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(MatchWildcard(c.pattern, c.text), c.matches) << c.pattern << " / " << c.text;
    }
}

TEST(McpToolUtilities, ItemsMustBeAnArrayInsideAnObject)
{
    for (const char* wrong : {R"([1])", R"({"items": {}})", R"({"0": 1})", R"(null)"})
    {
        try
        {
            RequireItemsArray(McpJson::parse(wrong), "values");
            ADD_FAILURE() << wrong;
        }
        catch (const mcp::mcp_exception& e)
        {
            // -32602 is the JSON-RPC code for invalid parameters.
            EXPECT_EQ(e.code(), -32602);
            EXPECT_EQ(std::string(e.what()),
                      "USER_ERROR: 'values' must be an object containing an 'items' array.\nWhy: Any other shape "
                      "matches nothing here, so the write would be discarded while the call still reported "
                      "success.\nFix: Pass values: {\"items\": [ ... ]} -- not a bare array, and not an object "
                      "keyed by index.");
        }
    }
    // The rule is about shape, so an empty array passes.
    EXPECT_NO_THROW(RequireItemsArray(McpJson::parse(R"({"items": []})"), "values"));
}

// The largest 64-bit value cannot be held exactly by a double, which many JSON readers use for
// numbers, so identifiers are written as strings.
TEST(McpToolUtilities, IdentifiersTravelAsDecimalStrings)
{
    EXPECT_EQ(IdentifierToJson(18446744073709551615ull).dump(), "\"18446744073709551615\"");
    EXPECT_EQ(IdentifierFromJson("18446744073709551615"), 18446744073709551615ull);
    // Reading stops at the first character that is not a digit. Text without leading digits and a
    // plain JSON number both give 0, so 0 also stands for "not readable"; IsAllDigits is the
    // stricter check.
    EXPECT_EQ(IdentifierFromJson("42abc"), 42u);
    EXPECT_EQ(IdentifierFromJson("abc"), 0u);
    EXPECT_EQ(IdentifierFromJson(42), 0u);
    EXPECT_TRUE(IsAllDigits("0123"));
    EXPECT_FALSE(IsAllDigits(""));
    EXPECT_FALSE(IsAllDigits("12a"));
}
