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
// third or fourth position also sets every bit above its own byte. Identifiers have four characters; a
// shorter text reads as if padded with NUL bytes (nothing is read past its end), and null gives 0.
inline int32_t StringToFieldID(const char* text)
{
    if (text == nullptr)
    {
        return 0;
    }
    int32_t letters[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && text[i] != '\0'; ++i)
    {
        letters[i] = static_cast<signed char>(text[i]);
    }
    return static_cast<int32_t>((static_cast<uint32_t>(letters[0]) << 24) | (static_cast<uint32_t>(letters[1]) << 16) |
                                (static_cast<uint32_t>(letters[2]) << 8)) |
           letters[3];
}
} // namespace Tvr
