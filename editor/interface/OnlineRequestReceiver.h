#pragma once
// What the editor's online-service loaders share: a receiver of the pool's request-completion events that
// subscribes while it lives, and the lists of request identifiers it waits on. Main thread only.

#include "engine/core/EventManager.h"

#include <vector>

namespace Tvr
{
class NetworkManager;

class OnlineRequestReceiver : public EventManager::EventReceiver
{
public:
    // Subscribes to the completion events of the pool's engine instance; Shutdown unsubscribes while that
    // instance still exists.
    void Init() override;
    void Shutdown() override;
    uint64_t GetEventIdentifier() const override;

protected:
    Handle<NetworkManager> Network() const;
    // Removes the identifier from the list; false when it was not there.
    static bool TakeRequest(std::vector<int>& requests, int request);

private:
    bool mSubscribed = false;
};
} // namespace Tvr
