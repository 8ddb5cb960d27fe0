#pragma once

namespace Tvr
{
// Run-length streams of 32-bit pixels (flipbook frames). A stream is a list of little-endian words; each
// operation starts with a control word whose top byte is the code and whose low 24 bits are a count:
// 0x01 literal (that many pixels follow), 0x02 repeat (one pixel follows), 0x04 skip (the pixels keep
// what the buffer holds: the previous frame), 0x08 end of row. Both functions are pure: any thread.
inline constexpr unsigned long kRLELiteral = 0x01000000ul;
inline constexpr unsigned long kRLERepeat = 0x02000000ul;
inline constexpr unsigned long kRLESkip = 0x04000000ul;
inline constexpr unsigned long kRLEEndOfRow = 0x08000000ul;
inline constexpr unsigned long kRLEMaxCount = 0x00FFFFFFul;

// Codes the frame row by row, against the previous frame when one is given (same size) so that unchanged
// stretches become skips. Pixels similar under the tolerance (ComparePixels; a negative tolerance means
// 0.7, 0 exact equality) count as equal. The output is a new array of exactly `length` bytes that the
// caller releases with delete[]. False, with no output, only for rows wider than a count can hold.
bool EncodeRLE(const unsigned char* pixels, unsigned long width, unsigned long height, float tolerance,
               unsigned char** out, unsigned long& length, const unsigned char* previous);
// Applies the stream to the pixel buffer in place, never writing past either end: a stream that runs
// past the frame stops at its end, a literal cut short copies what is there, unknown codes are passed
// over. Always true.
bool DecodeRLE(const unsigned char* stream, unsigned long streamLength, unsigned char* pixels,
               unsigned long pixelLength);
} // namespace Tvr
