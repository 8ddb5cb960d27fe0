#pragma once
// Small text utilities: addressable-string prefixes, a strict float parser, Base64, file-name cleaning
// and the web-address test. None touches shared state.

#include <cstddef>
#include <string>

namespace Tvr
{
// True for a text that begins with "list:" or "text:" (case-sensitive).
bool IsAddressableString(const char* text);
// The editor's syntax check: 0 when the text is not addressable, 1 when it is malformed, 2 when it is
// well formed ("list:" name "[" row "]" "[" column "]", or "text:" and a key). Whether the list or key
// exists is not examined; the pool is where a caller's strings live and is not needed by the check.
int CheckAddressableString(const char* text, int pool);

// Parses like strtof in the C locale, whatever the process locale is. out always receives the parsed
// value (0 when nothing was parsed). False for an empty or null text and for a value out of range (as
// errno reports it: 1e999, and also values too small to hold); otherwise true exactly when only white
// space follows the number, so white space alone gives true with 0. "nan" and "inf" parse as such:
// callers that truncate to an integer check the value first.
bool AttemptFloatConversion(const char* text, float& out);

// Standard Base64 with "=" padding and no line breaks; empty when the output size would overflow.
std::string Base64Encode(const void* bytes, size_t count);
// The URL-safe alphabet ("-" and "_" in place of "+" and "/"), padded the same way.
std::string Base64UrlEncode(const void* bytes, size_t count);
// Decodes both alphabets, and "." like "-", "," like "_". Padding is optional; any other character,
// "=" in the middle included, counts as 0 and is not reported.
std::string Base64Decode(const char* text, size_t count);

// A name usable as a file name everywhere: control characters and / \ : * ? " < > | dropped, trailing
// spaces and dots and leading spaces removed; "Untitled" when nothing is left or the text is null.
std::string SanitizeFileName(const char* name);

// True for a text beginning with "http://" or "https://" in any mix of cases.
bool IsWebURL(const char* text);
} // namespace Tvr
