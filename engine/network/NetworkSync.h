#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace Tvr
{
class SessionManager;
class VariableDatabase;
class ListDatabase;

// Replicates the session-shared variables and lists over system channel 1 of the session manager.
class NetworkSync : public Object
{
public:
    // Nothing when the handle is the one already set.
    void SetSessionManager(const Handle<SessionManager>& sessionManager);
    Handle<SessionManager> GetSessionManager() const { return mSessionManager; }

    // Either may be empty.
    Handle<VariableDatabase> GetVariables() const { return mVariables; }
    Handle<ListDatabase> GetLists() const { return mLists; }

private:
    Handle<VariableDatabase> mVariables;
    Handle<ListDatabase> mLists;
    Handle<SessionManager> mSessionManager;
};
} // namespace Tvr
