#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace Tvr
{
class Archive;
class SessionManager;
class VariableDatabase;
class ListDatabase;

// Replicates the session-shared variables and lists over system channel 1 of the session manager. The
// project document keeps their starting state under one 'NSYN' entry.
class NetworkSync : public Object
{
public:
    // Creates the two shared databases in this object's pool.
    void Init() override;
    void Shutdown() override;

    // Nothing when the handle is the one already set.
    void SetSessionManager(const Handle<SessionManager>& sessionManager);
    Handle<SessionManager> GetSessionManager() const { return mSessionManager; }

    // Either may be empty.
    Handle<VariableDatabase> GetVariables() const { return mVariables; }
    Handle<ListDatabase> GetLists() const { return mLists; }

    /* Archive form */
    // One 'NSYN' entry under the parent (-1 for the roots) holding the shared variables and lists; the
    // flag goes on to both databases.
    void Serialize(Handle<Archive> archive, int parent, bool forPlay) const;
    // Replaces the shared variables and lists with those of the parent's 'NSYN' child; nothing when the
    // parent has none, and a database whose entry is missing keeps its content.
    void Deserialize(Handle<Archive> archive, int parent);

private:
    Handle<VariableDatabase> mVariables;
    Handle<ListDatabase> mLists;
    Handle<SessionManager> mSessionManager;
};
} // namespace Tvr
