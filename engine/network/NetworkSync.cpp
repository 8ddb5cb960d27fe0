#include "engine/network/NetworkSync.h"

#include "engine/network/SessionManager.h"

namespace Tvr
{
void NetworkSync::SetSessionManager(const Handle<SessionManager>& sessionManager)
{
    if (mSessionManager.Equal(sessionManager))
    {
        return;
    }
    mSessionManager = sessionManager;
}
} // namespace Tvr
