#pragma once

#include <cmath>

namespace Tvr
{
// A point or a vector in the plane, in whatever unit the caller uses (stage units, pixels, scale).
struct Vector2
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float xValue, float yValue) : x(xValue), y(yValue) {}

    static const Vector2 ZERO;
    static const Vector2 ONE;

    constexpr Vector2 operator+(const Vector2& other) const { return {x + other.x, y + other.y}; }
    constexpr Vector2 operator-(const Vector2& other) const { return {x - other.x, y - other.y}; }
    constexpr Vector2 operator*(const Vector2& other) const { return {x * other.x, y * other.y}; }
    constexpr Vector2 operator*(float scalar) const { return {x * scalar, y * scalar}; }
    // A component that is exactly zero stays zero: a zero vector divided by zero is still a zero
    // vector, and normalising a zero-length vector gives (0, 0) instead of NaN.
    constexpr Vector2 operator/(float scalar) const { return {x == 0.0f ? x : x / scalar, y == 0.0f ? y : y / scalar}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }

    constexpr Vector2& operator+=(const Vector2& other) { return *this = *this + other; }
    constexpr Vector2& operator-=(const Vector2& other) { return *this = *this - other; }
    constexpr Vector2& operator*=(const Vector2& other) { return *this = *this * other; }
    constexpr Vector2& operator*=(float scalar) { return *this = *this * scalar; }
    constexpr Vector2& operator/=(float scalar) { return *this = *this / scalar; }

    constexpr bool operator==(const Vector2& other) const = default;

    constexpr float Dot(const Vector2& other) const { return x * other.x + y * other.y; }
    constexpr float LengthSquared() const { return x * x + y * y; }
    float Length() const { return std::sqrt(LengthSquared()); }
    Vector2 Normalized() const { return *this / Length(); }
    float DistanceSquared(const Vector2& other) const { return (*this - other).LengthSquared(); }
    float Distance(const Vector2& other) const { return (*this - other).Length(); }

    // Signed angle in degrees from this vector to other, -180 ... 180; positive counter-clockwise
    // when y grows upward.
    float AngleTo(const Vector2& other) const;

    // The turn a -> b -> c: positive for a counter-clockwise turn when y grows upward, 0 when collinear.
    static float CrossProduct(const Vector2& a, const Vector2& b, const Vector2& c);
    // True only when segments a-b and c-d cross properly: touching at an end point, an end point on
    // the other segment and collinear overlap are not crossings.
    static bool SegmentsIntersect(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d);
    // Where the infinite lines through a, b and through c, d meet. The lines must not be parallel:
    // parallel lines give infinities or NaN.
    static Vector2 Intersection(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d);
    // The point of segment a-b nearest to p; a for a zero-length segment.
    static Vector2 ClosestPointOnLine(const Vector2& a, const Vector2& b, Vector2 p);
};

inline constexpr Vector2 Vector2::ZERO{0.0f, 0.0f};
inline constexpr Vector2 Vector2::ONE{1.0f, 1.0f};

constexpr Vector2 operator*(float scalar, const Vector2& vector)
{
    return vector * scalar;
}
} // namespace Tvr
