/*
 * Ties a receiver to the event manager of its pool's AppRoot between Init and Shutdown, for the
 * request-completion event. mSubscribed records whether Init got that far, so Shutdown undoes only
 * a subscription that was made.
 */
#include "editor/interface/OnlineRequestReceiver.h"

#include "engine/app/AppRoot.h"
#include "engine/network/NetworkManager.h"
#include "engine/network/NetworkRequestCompletedEvent.h"

#include <algorithm>

namespace Tvr
{
void OnlineRequestReceiver::Init()
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (root.Valid() && root->GetEventManager().Valid())
    {
        root->GetEventManager()->Subscribe(Handle<EventManager::EventReceiver>(this));
        mSubscribed = true;
    }
}

void OnlineRequestReceiver::Shutdown()
{
    if (!mSubscribed)
    {
        return;
    }
    // Cleared before the root is looked up, so a second Shutdown returns early even when the root
    // has already gone.
    mSubscribed = false;
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (root.Valid() && root->GetEventManager().Valid())
    {
        root->GetEventManager()->Unsubscribe(Handle<EventManager::EventReceiver>(this));
    }
}

uint64_t OnlineRequestReceiver::GetEventIdentifier() const
{
    return NetworkRequestCompletedEvent::kEventIdentifier;
}

Handle<NetworkManager> OnlineRequestReceiver::Network() const
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    return root.Valid() ? root->GetNetworkManager() : Handle<NetworkManager>();
}

bool OnlineRequestReceiver::TakeRequest(std::vector<int>& requests, int request)
{
    // Only the first match goes: taking 7 from {7, 9} leaves {9}, and taking 7 again returns
    // false.
    const auto found = std::find(requests.begin(), requests.end(), request);
    if (found == requests.end())
    {
        return false;
    }
    requests.erase(found);
    return true;
}
} // namespace Tvr
