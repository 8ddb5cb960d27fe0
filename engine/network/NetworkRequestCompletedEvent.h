#pragma once

#include "engine/core/Event.h"

#include <cstdint>

namespace Tvr
{
// Queued by the network manager when a request completes; delivered on the main thread to the receivers
// subscribed to 'NETE'. It carries only the identifier: receivers read the rest from the manager.
class NetworkRequestCompletedEvent : public Event
{
public:
    static constexpr uint64_t kEventIdentifier = MakeEventID("NETE");

    ~NetworkRequestCompletedEvent() override;

    uint64_t GetEventIdentifier() const override { return kEventIdentifier; }

    int32_t GetRequestIdentifier() const { return mRequestIdentifier; }
    void SetRequestIdentifier(int32_t request) { mRequestIdentifier = request; }

private:
    int32_t mRequestIdentifier = 0;
};
} // namespace Tvr
