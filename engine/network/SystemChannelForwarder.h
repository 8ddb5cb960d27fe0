#pragma once

#include "engine/core/Handle.h"
#include "engine/network/SessionManager.h"

#include <cstddef>
#include <cstdint>

namespace Tvr
{
// An engine system's end of a session manager's system channel: hands the channel's messages to the
// owner's HandleSystemMessage (nothing while it has no owner), and keeps track of the one session manager
// it is registered with.
template <class Owner> class SystemChannelForwarder : public SessionManager::SystemChannelHandler
{
public:
    SystemChannelForwarder(Owner* owner, uint8_t channel) : mOwner(owner), mChannel(channel) {}

    void OnSystemMessage(uint32_t sender, const uint8_t* bytes, size_t count,
                         Transport::DeliveryMethod delivery) override
    {
        if (mOwner != nullptr)
        {
            mOwner->HandleSystemMessage(sender, bytes, count, delivery);
        }
    }

    // Unregisters the channel from `from` when it was registered there, and registers it with `to`; an
    // empty handle is no session manager.
    void Move(const Handle<SessionManager>& from, const Handle<SessionManager>& to)
    {
        if (from.Valid() && mRegistered)
        {
            from->UnregisterSystemChannel(mChannel);
        }
        mRegistered = false;
        if (to.Valid())
        {
            to->RegisterSystemChannel(mChannel, this);
            mRegistered = true;
        }
    }

    // Drops the record of a registration without telling any session manager.
    void Forget() { mRegistered = false; }

private:
    Owner* mOwner;
    uint8_t mChannel;
    bool mRegistered = false;
};
} // namespace Tvr
