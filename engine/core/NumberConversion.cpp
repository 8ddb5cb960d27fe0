/*
 * Settles NaN and both ends of the 32-bit range before casting, so the cast only meets values an
 * int32_t can hold.
 */
#include "engine/core/NumberConversion.h"

#include <cmath>
#include <limits>

namespace Tvr
{
int32_t TruncateToInt32(double value)
{
    if (std::isnan(value))
    {
        return 0;
    }
    const double truncated = std::trunc(value);
    // For example, 2147483647.9 truncates to the maximum itself, while -0.9 becomes 0.
    if (truncated <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    {
        return std::numeric_limits<int32_t>::min();
    }
    if (truncated >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(truncated);
}
} // namespace Tvr
