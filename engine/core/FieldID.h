#pragma once
// Four-character identifiers of types and fields, as text. Stand-alone: any header may include it.

#include <cstdint>

namespace Tvr
{
// Writes the four characters, most significant byte first, and a terminating NUL into out[5].
inline void FieldIDToString(int32_t identifier, char* out)
{
    const uint32_t bits = static_cast<uint32_t>(identifier);
    out[0] = static_cast<char>((bits >> 24) & 0xFF);
    out[1] = static_cast<char>((bits >> 16) & 0xFF);
    out[2] = static_cast<char>((bits >> 8) & 0xFF);
    out[3] = static_cast<char>(bits & 0xFF);
    out[4] = '\0';
}

// Packs the first four characters, the first into the most significant byte. The characters are taken
// as signed bytes, as stored identifiers were made that way: a character of 128 or more in the second,
// third or fourth position also sets every bit above its own byte. The text must have four characters.
inline int32_t StringToFieldID(const char* text)
{
    const int32_t a = static_cast<signed char>(text[0]);
    const int32_t b = static_cast<signed char>(text[1]);
    const int32_t c = static_cast<signed char>(text[2]);
    const int32_t d = static_cast<signed char>(text[3]);
    return static_cast<int32_t>((static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(b) << 16) |
                                (static_cast<uint32_t>(c) << 8)) |
           d;
}
} // namespace Tvr
