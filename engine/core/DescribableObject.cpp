#include "engine/core/DescribableObject.h"

namespace Tvr
{
// Out of line so that the class's virtual table has one home.
DescribableObject::~DescribableObject() = default;
} // namespace Tvr
