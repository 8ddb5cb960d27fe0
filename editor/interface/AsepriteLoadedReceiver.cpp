/*
 * Answers the awaited asset's event by refilling the sprite animations that show it, then ends its
 * own subscription.
 */
#include "editor/interface/AsepriteLoadedReceiver.h"

#include "editor/interface/EditorInterface.h"
#include "engine/app/AppRoot.h"

namespace Tvr
{
uint64_t AsepriteLoadedReceiver::GetEventIdentifier() const
{
    return mAsset.Valid() ? mAsset->GetUniqueID() : 0;
}

void AsepriteLoadedReceiver::ReceiveEvent(Handle<Event> event)
{
    // The event itself is not read; mAsset alone decides what is refilled.
    ApplyAsepriteToSceneAnimations(mAsset);
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    // Without an app root this stays empty and unsubscribing is skipped.
    Handle<EventManager> events = root.Valid() ? root->GetEventManager() : Handle<EventManager>();
    if (events.Valid())
    {
        // Delivery holds its own reference, so the receiver outlives this call.
        events->Unsubscribe(Handle<EventManager::EventReceiver>(this));
    }
}
} // namespace Tvr
