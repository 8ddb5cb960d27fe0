#pragma once
// A lenient UTF-8 reader and writer for engine text. Reading never validates and never touches a byte at
// or past the end of the buffer, so callers may hand it any bytes, NUL-terminated or not.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tvr
{
// Decodes the code point that starts at text[position] and moves position past the bytes it took (at
// least one). A lead byte 110xxxxx, 1110xxxx or 11110xxx takes the next one, two or three bytes as its
// continuation whatever their values; any other byte of 0x80 or above (a stray continuation byte, 0xF8 to
// 0xFF) is its own code point. A sequence cut off by the end of the buffer is assembled from the bytes
// that are there. The caller guarantees position < length.
uint32_t Utf8Decode(const char* text, size_t length, size_t& position);

// The first byte that no text file holds: a zero byte, or one that breaks UTF-8 (a stray continuation byte,
// a sequence cut short, an overlong or out-of-range form, a surrogate); length when every byte is text.
size_t FirstByteNotText(const char* text, size_t length);

// The text with each piece that FirstByteNotText finds replaced by U+FFFD: a byte that breaks UTF-8 together
// with the continuation bytes that follow it (one mark for one broken character), or a zero byte. The byte
// offsets of the pieces replaced are appended to replacedAt when it is given.
std::string ReplaceBytesNotText(const char* text, size_t length, std::vector<size_t>* replacedAt);

// Every code point of the buffer, in order.
std::vector<uint32_t> Utf8DecodeAll(const char* text, size_t length);

// Appends the shortest standard form of a code point: 1 byte below 0x80, 2 below 0x800, 3 below 0x10000,
// else 4. Values up to 0x1FFFFF (all that Utf8Decode can produce) are written without loss.
void Utf8Append(std::string& out, uint32_t codePoint);
} // namespace Tvr
