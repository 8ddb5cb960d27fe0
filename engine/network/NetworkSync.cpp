#include "engine/network/NetworkSync.h"

#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/ObjectTracker.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/ListReference.h"
#include "engine/data/VariableDatabase.h"
#include "engine/network/SessionManager.h"

#include <cstdint>

namespace Tvr
{
namespace
{
constexpr int kTypeNSYN = MakeTypeID("NSYN");
constexpr int kTypeVRDB = MakeTypeID("VRDB");
constexpr int kTypeLIST = MakeTypeID("LIST");
} // namespace

void NetworkSync::Init()
{
    mSessionManager.Clear();
    const int pool = GetPool();
    mVariables = Handle<VariableDatabase>(ObjectTracker::CreateObject<VariableDatabase>(pool));
    mVariables->SetSourceKind(static_cast<int32_t>(VariableDatabase::SourceKind::NetworkSession));
    mLists = Handle<ListDatabase>(ObjectTracker::CreateObject<ListDatabase>(pool));
    mLists->SetSourceKind(static_cast<uint32_t>(ListSourceKind::Session));
}

void NetworkSync::Shutdown()
{
    mSessionManager.Clear();
    mVariables.Clear();
    mLists.Clear();
}

void NetworkSync::SetSessionManager(const Handle<SessionManager>& sessionManager)
{
    if (mSessionManager.Equal(sessionManager))
    {
        return;
    }
    mSessionManager = sessionManager;
}

void NetworkSync::Serialize(Handle<Archive> archive, int parent, bool forPlay) const
{
    if (!archive.Valid())
    {
        return;
    }
    const int entry = archive->AddValue(kTypeNSYN, parent, uint8_t{0});
    if (entry < 0)
    {
        return;
    }
    if (mVariables.Valid())
    {
        mVariables->Serialize(archive, entry, forPlay);
    }
    if (mLists.Valid())
    {
        mLists->Serialize(archive, entry, forPlay);
    }
}

void NetworkSync::Deserialize(Handle<Archive> archive, int parent)
{
    if (!archive.Valid())
    {
        return;
    }
    const int entry = archive->FindChildIDByType(kTypeNSYN, parent);
    if (entry < 0)
    {
        return;
    }
    // Without their own entry the databases keep what they hold: the variable reader would empty its
    // database first.
    if (mVariables.Valid() && archive->FindChildIDByType(kTypeVRDB, entry) >= 0)
    {
        mVariables->Deserialize(archive, entry, false);
    }
    if (mLists.Valid() && archive->FindChildIDByType(kTypeLIST, entry) >= 0)
    {
        mLists->Deserialize(archive, entry, Handle<GameObject>());
    }
}
} // namespace Tvr
