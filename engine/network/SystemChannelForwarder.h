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

    // Makes `to` the owner's session manager `current`: unregisters the channel from the old one when it
    // was registered there and registers it with the new one (an empty handle is no session manager).
    // False, and nothing done, when `to` is already current.
    bool Move(Handle<SessionManager>& current, const Handle<SessionManager>& to)
    {
        if (current.Equal(to))
        {
            return false;
        }
        if (current.Valid() && mRegistered)
        {
            current->UnregisterSystemChannel(mChannel);
        }
        mRegistered = false;
        if (to.Valid())
        {
            to->RegisterSystemChannel(mChannel, this);
            mRegistered = true;
        }
        current = to;
        return true;
    }

    // Drops the record of a registration without telling any session manager.
    void Forget() { mRegistered = false; }

private:
    Owner* mOwner;
    uint8_t mChannel;
    bool mRegistered = false;
};
} // namespace Tvr
