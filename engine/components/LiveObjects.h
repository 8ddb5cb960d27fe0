#pragma once

#include "engine/core/Handle.h"
#include "engine/core/ObjectMutex.h"
#include "engine/core/ObjectTracker.h"

#include <cstdint>

namespace Tvr
{
// The live object of kind T behind a unique identifier (pool in the high 32 bits, slot in the low), taken
// under the tracker's lock so that it cannot go between the test and the count; empty when the identifier
// names no live object or one of another kind. Identifiers come from edited fields and event receivers,
// so any value may arrive.
template <class T> Handle<T> FindLiveObject(uint64_t uniqueIdentifier)
{
    ObjectTracker* tracker = ObjectTracker::GetInstance();
    ScopedObjectMutex lock(tracker->GetMutex());
    const int slot = static_cast<int>(static_cast<int32_t>(uniqueIdentifier & 0xFFFFFFFFu));
    const int pool = static_cast<int>(static_cast<int32_t>(uniqueIdentifier >> 32));
    if (uniqueIdentifier == 0 || slot < 0 || !tracker->IsValidLocked(slot, pool))
    {
        return Handle<T>();
    }
    return Handle<T>(dynamic_cast<T*>(tracker->GetObjectLocked(slot, pool)));
}
} // namespace Tvr
