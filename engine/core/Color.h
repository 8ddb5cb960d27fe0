#pragma once

namespace Tvr
{
// An RGBA colour, nominally 0 ... 1 per component. No operation clamps: values outside the range pass
// through, so callers can carry over-bright or negative intermediate results.
struct Color
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}

    static const Color WHITE;
    static const Color BLACK;
    static const Color RED;
    static const Color ORANGE;
    static const Color YELLOW;
    static const Color GREEN;
    static const Color BLUE;
    static const Color VIOLET;
    static const Color MAGENTA;
    static const Color TRANSPARENT;

    // True when every component differs from other's by less than 0.00001.
    bool Equal(const Color& other) const;

    // Component-wise product, alpha included.
    static constexpr Color Multiply(const Color& a, const Color& b)
    {
        return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
    }
    // a * (1 - t) + b * t per component, alpha included; t is not clamped.
    static constexpr Color Lerp(const Color& a, const Color& b, float t)
    {
        const float s = 1.0f - t;
        return {a.r * s + b.r * t, a.g * s + b.g * t, a.b * s + b.b * t, a.a * s + b.a * t};
    }
    // Opaque colour from hue (a fraction of a full turn), saturation and lightness, each nominally 0 ... 1.
    static Color HslToRgb(float h, float s, float l);
};

inline constexpr Color Color::WHITE{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::BLACK{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::RED{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::ORANGE{1.0f, 0.5f, 0.0f, 1.0f};
inline constexpr Color Color::YELLOW{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::GREEN{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::BLUE{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::VIOLET{0.5f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::MAGENTA{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::TRANSPARENT{0.0f, 0.0f, 0.0f, 0.0f};
} // namespace Tvr
