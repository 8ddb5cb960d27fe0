#pragma once

#include "engine/assets/Asset.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"

#include <cstdint>

namespace Tvr
{
// Sent when a background load of an asset finished or the asset was refreshed. Receivers subscribe under
// the unique identifier of the asset they show.
class AssetChangedEvent : public Event
{
public:
    // The asset's unique identifier, or 0 once the asset is gone.
    uint64_t GetEventIdentifier() const override;

    const Handle<Asset>& GetAsset() const { return mAsset; }
    void SetAsset(const Handle<Asset>& asset) { mAsset = asset; }

private:
    Handle<Asset> mAsset;
};
} // namespace Tvr
