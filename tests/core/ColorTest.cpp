/*
 * Checks colour arithmetic against values worked out by hand: comparison with a tolerance, the
 * product and blend of two colours, and conversion from hue, saturation and lightness. Apart from
 * the comparison test, the cases go through ExpectColor, which allows 1e-5 of rounding per
 * channel. Table rows and loop values are put in scoped traces, so a failure names the case it
 * came from.
 */
#include "engine/core/Color.h"

#include <gtest/gtest.h>

namespace
{
using Tvr::Color;

// Compares channel by channel instead of calling Color::Equal, so a failure shows which channel is
// off and does not depend on the comparison under test.
void ExpectColor(const Color& actual, const Color& expected, const char* note = "")
{
    SCOPED_TRACE(note);
    EXPECT_NEAR(actual.r, expected.r, 1e-5f);
    EXPECT_NEAR(actual.g, expected.g, 1e-5f);
    EXPECT_NEAR(actual.b, expected.b, 1e-5f);
    EXPECT_NEAR(actual.a, expected.a, 1e-5f);
}
} // namespace

TEST(Color, EqualToleratesLessThanAHundredThousandthPerComponent)
{
    const Color base{0.2f, 0.4f, 0.6f, 0.8f};
    EXPECT_TRUE(base.Equal(base));
    EXPECT_TRUE(base.Equal({0.2f + 0.000009f, 0.4f, 0.6f, 0.8f - 0.000009f}));
    for (int component = 0; component < 4; ++component)
    {
        SCOPED_TRACE(component);
        Color other = base;
        // The copy is fresh in each round and one channel is shifted through its pointer, so a
        // channel left out of the comparison would be caught.
        float* values[] = {&other.r, &other.g, &other.b, &other.a};
        *values[component] += 0.00002f;
        // Swapping the operands flips the sign of the difference, which a comparison without an
        // absolute value would get wrong one way.
        EXPECT_FALSE(base.Equal(other));
        EXPECT_FALSE(other.Equal(base));
    }
}

TEST(Color, ConstantsMultiplyAndLerp)
{
    ExpectColor(Color::ORANGE, {1, 0.5f, 0, 1});
    ExpectColor(Color::VIOLET, {0.5f, 0, 1, 1});
    ExpectColor(Color::TRANSPARENT, {0, 0, 0, 0});
    ExpectColor(Color::BLACK, {0, 0, 0, 1});

    ExpectColor(Color::Multiply({0.5f, 1, 2, 0.5f}, {0.5f, 0.25f, 0.5f, 0.5f}), {0.25f, 0.25f, 1, 0.25f});
    ExpectColor(Color::Multiply(Color::ORANGE, Color::TRANSPARENT), Color::TRANSPARENT, "alpha multiplies too");

    ExpectColor(Color::Lerp(Color::BLACK, Color::WHITE, 0.25f), {0.25f, 0.25f, 0.25f, 1});
    ExpectColor(Color::Lerp(Color::TRANSPARENT, Color::RED, 0.5f), {0.5f, 0, 0, 0.5f});
    ExpectColor(Color::Lerp(Color::BLACK, Color::WHITE, 2.0f), {2, 2, 2, 1}, "t is not clamped");
    // Extrapolates backwards: red is 1 + (0 - 1) * -1 = 2 and blue is 0 + (1 - 0) * -1 = -1.
    ExpectColor(Color::Lerp(Color::RED, Color::BLUE, -1.0f), {2, 0, -1, 1});
}

TEST(Color, HslToRgbAtEverySectorBoundary)
{
    struct Row
    {
        const char* name;
        float h, s, l;
        Color expected;
    };
    // Hue is a fraction of a full turn, so sectors meet at multiples of 1/6. For the
    // half-saturated green the spread is 0.5 around lightness 0.5, giving 0.75 and 0.25.
    const Row rows[] = {
        {"red at 0", 0.0f, 1, 0.5f, {1, 0, 0, 1}},
        {"yellow at 1/6", 1.0f / 6.0f, 1, 0.5f, {1, 1, 0, 1}},
        {"chartreuse mid-sector", 0.25f, 1, 0.5f, {0.5f, 1, 0, 1}},
        {"green at 1/3", 1.0f / 3.0f, 1, 0.5f, {0, 1, 0, 1}},
        {"cyan at 1/2", 0.5f, 1, 0.5f, {0, 1, 1, 1}},
        {"blue at 2/3", 2.0f / 3.0f, 1, 0.5f, {0, 0, 1, 1}},
        {"magenta at 5/6", 5.0f / 6.0f, 1, 0.5f, {1, 0, 1, 1}},
        {"rose in the last sector", 11.0f / 12.0f, 1, 0.5f, {1, 0, 0.5f, 1}},
        {"red again at 1", 1.0f, 1, 0.5f, {1, 0, 0, 1}},
        {"dark red", 0.0f, 1, 0.25f, {0.5f, 0, 0, 1}},
        {"pale blue", 2.0f / 3.0f, 1, 0.75f, {0.5f, 0.5f, 1, 1}},
        {"half-saturated green", 1.0f / 3.0f, 0.5f, 0.5f, {0.25f, 0.75f, 0.25f, 1}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ExpectColor(Color::HslToRgb(row.h, row.s, row.l), row.expected);
    }
}

TEST(Color, HslToRgbFullLightnessIsWhiteAndNoSaturationIsGrey)
{
    const float hues[] = {0.0f, 0.1f, 1.0f / 6.0f, 0.4f, 0.5f, 0.7f, 5.0f / 6.0f, 0.99f, 1.0f};
    for (float h : hues)
    {
        SCOPED_TRACE(h);
        for (float s : {0.0f, 0.3f, 1.0f})
        {
            ExpectColor(Color::HslToRgb(h, s, 1.0f), Color::WHITE);
            ExpectColor(Color::HslToRgb(h, s, 0.0f), Color::BLACK);
        }
        for (float l : {0.1f, 0.5f, 0.8f})
        {
            ExpectColor(Color::HslToRgb(h, 0.0f, l), {l, l, l, 1});
        }
    }
}
