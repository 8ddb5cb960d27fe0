#include "engine/core/Vector2.h"

#include <algorithm>

namespace Tvr
{
namespace
{
// 180 / pi rounded to single precision, so that angles match across platforms.
constexpr float kDegreesPerRadian = 57.29578f;
} // namespace

float Vector2::AngleTo(const Vector2& other) const
{
    return std::atan2(x * other.y - y * other.x, x * other.x + y * other.y) * kDegreesPerRadian;
}

float Vector2::CrossProduct(const Vector2& a, const Vector2& b, const Vector2& c)
{
    return (b.x - a.x) * (c.y - b.y) - (c.x - b.x) * (b.y - a.y);
}

bool Vector2::SegmentsIntersect(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d)
{
    return CrossProduct(a, c, d) * CrossProduct(b, c, d) < 0.0f && CrossProduct(c, a, b) * CrossProduct(d, a, b) < 0.0f;
}

Vector2 Vector2::Intersection(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d)
{
    const float den = (a.x - b.x) * (c.y - d.y) - (c.x - d.x) * (a.y - b.y);
    const float p = a.x * b.y - b.x * a.y;
    const float q = c.x * d.y - d.x * c.y;
    return {(p * (c.x - d.x) - q * (a.x - b.x)) / den, (p * (c.y - d.y) - q * (a.y - b.y)) / den};
}

Vector2 Vector2::ClosestPointOnLine(const Vector2& a, const Vector2& b, Vector2 p)
{
    const Vector2 segment = b - a;
    const float length = segment.Length();
    const Vector2 direction = segment / length; // (0, 0) for a zero-length segment, so the result is a
    const float t = std::clamp((p - a).Dot(direction), 0.0f, length);
    return a + direction * t;
}
} // namespace Tvr
