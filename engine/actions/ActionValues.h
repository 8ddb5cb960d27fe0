#pragma once
// Small conversions shared by action kinds.

#include <cstdint>

namespace Tvr
{
// A script value used as a whole number (a slot, an index): truncated toward zero, with NaN giving 0 and
// values beyond the 32-bit range held at its ends, so that no value a variable can hold is undefined.
int32_t TruncateToInt(double value);
} // namespace Tvr
