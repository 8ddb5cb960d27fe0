/*
 * Keeps one process-wide table of host pointers: readers get it const, while Set writes through
 * Writable.
 */
#include "engine/app/HostCallbacks.h"

namespace Tvr
{
namespace
{
HostCallbacks sHostCallbacks;
} // namespace

const HostCallbacks& HostCallbacks::Get()
{
    return sHostCallbacks;
}

HostCallbacks& HostCallbacks::Writable()
{
    return sHostCallbacks;
}

void HostCallbacks::Reset()
{
    sHostCallbacks = HostCallbacks();
}
} // namespace Tvr
