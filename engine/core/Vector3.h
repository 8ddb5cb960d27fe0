#pragma once

namespace Tvr
{
// Three floats; the image utilities hold colours in it (red, green, blue in 0-255, or L*, a*, b*).
struct Vector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}

    constexpr bool operator==(const Vector3& other) const = default;
};
} // namespace Tvr
