/*
 * Ties the event's identifier to its asset handle while that is valid.
 */
#include "engine/assets/AssetChangedEvent.h"

namespace Tvr
{
uint64_t AssetChangedEvent::GetEventIdentifier() const
{
    return mAsset.Valid() ? mAsset.GetUniqueID() : 0;
}
} // namespace Tvr
