#include "engine/app/Device.h"

namespace Tvr
{
void Device::Init()
{
    mWindowSizeFrame = 0;
}
} // namespace Tvr
