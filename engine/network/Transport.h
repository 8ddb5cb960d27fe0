#pragma once

#include "engine/core/Object.h"

namespace Tvr
{
// The message transport under a session manager. Each kind (Steam, sockets, the in-process loopback
// bus) derives from it. Shutdown is the object's own, so it also runs when the last reference goes:
// a transport must tolerate being shut down twice.
class Transport : public Object
{
public:
    // Prepares the transport for use; the player set-up calls it once and ignores the result.
    virtual bool Initialize() = 0;
    // Closes everything the transport has open.
    void Shutdown() override = 0;
};
} // namespace Tvr
