#include "engine/network/ActionRPCManager.h"

#include "engine/network/SessionManager.h"

namespace Tvr
{
void ActionRPCManager::SetSessionManager(const Handle<SessionManager>& sessionManager)
{
    if (mSessionManager.Equal(sessionManager))
    {
        return;
    }
    mSessionManager = sessionManager;
}
} // namespace Tvr
