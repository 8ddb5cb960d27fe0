#pragma once

#include <cstdint>

namespace Tvr
{
// A script value used as a whole number (a row, a count, a slot): truncated toward zero, with NaN giving
// 0 and values beyond the 32-bit range held at its ends, where a plain cast would be undefined.
int32_t TruncateToInt32(double value);
} // namespace Tvr
