#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace Tvr
{
class SessionManager;

// Triggers actions on the other players of a session, over system channel 2 of the session manager.
class ActionRPCManager : public Object
{
public:
    // Nothing when the handle is the one already set.
    void SetSessionManager(const Handle<SessionManager>& sessionManager);
    Handle<SessionManager> GetSessionManager() const { return mSessionManager; }

private:
    Handle<SessionManager> mSessionManager;
};
} // namespace Tvr
