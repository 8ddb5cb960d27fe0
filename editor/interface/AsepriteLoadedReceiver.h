#pragma once

#include "engine/assets/Asset.h"
#include "engine/core/EventManager.h"
#include "engine/core/Handle.h"

namespace Tvr
{
// Waits for one Aseprite asset placed in the scene before it had loaded: when the asset database announces
// that asset, the sprite animations of the open scene that show it are filled, and the receiver
// unsubscribes itself (the event manager's reference was its last).
class AsepriteLoadedReceiver : public EventManager::EventReceiver
{
public:
    void SetAsset(const Handle<Asset>& asset) { mAsset = asset; }
    const Handle<Asset>& GetAsset() const { return mAsset; }

    // The asset's unique identifier, the identifier of its changed event; 0 without an asset.
    uint64_t GetEventIdentifier() const override;
    void ReceiveEvent(Handle<Event> event) override;

private:
    Handle<Asset> mAsset;
};
} // namespace Tvr
