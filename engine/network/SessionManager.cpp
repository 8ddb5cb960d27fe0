#include "engine/network/SessionManager.h"

namespace Tvr
{
void SessionManager::Shutdown()
{
    if (mRole != 0)
    {
        Leave();
    }
}

void SessionManager::SetTransport(Transport* transport)
{
    if (mRole == 0)
    {
        mTransport = transport;
    }
}

void SessionManager::Update()
{
    // Nothing to poll until a session can be hosted or joined.
}

void SessionManager::Leave()
{
    mRole = 0;
    mLocalPeerID = 0;
    mNextPeerID = 2;
}
} // namespace Tvr
