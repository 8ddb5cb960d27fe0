#include "engine/actions/NetworkAction.h"

#include "engine/actions/ActionValues.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/StringObject.h"
#include "engine/game/Platform.h"
#include "engine/game/Project.h"
#include "engine/network/SessionManager.h"

#include <string>

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("NETA");
constexpr int32_t kTypeWAIT = MakeTypeID("WAIT");
constexpr int32_t kTypeMODE = MakeTypeID("MODE");
constexpr int32_t kTypePORT = MakeTypeID("PORT");

const char* const kModes[] = {"Host", "Join", "Leave", "Accept Invite", "Show Platform Invite UI"};
const int32_t kHostMode[] = {0};
const FieldInfo kFields[] = {
    MakeField(kTypeWAIT, "", FieldType::Boolean),
    MakeField(kTypeMODE, "Mode", FieldType::StringList, kModes, 5),
    MakeField(kTypePORT, "Port", FieldType::Integer, nullptr, 0, kTypeMODE, kHostMode, 1),
};
const StructDescription sDescription = {kType, "Network", "Hosts, joins, or leaves a multiplayer session.", 3, kFields};
const ActionDescription sInfo = {2, &sDescription, 8};

Handle<SessionManager> FindSession(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetSessionManager() : Handle<SessionManager>();
}
} // namespace

NetworkAction::NetworkAction() : Action(kType, sInfo) {}

void NetworkAction::Init()
{
    mMode = Host;
    mPort = 5000;
    mWait = 0;
    mDone = 1;
    MakeFields(sDescription);
}

void NetworkAction::Run()
{
    mDone = 0;
    Handle<SessionManager> session = FindSession(GetPool());
    switch (mMode)
    {
    case Host:
        // Port 0 would listen nowhere and a larger number would wrap to some other port: both are
        // refused rather than hosted on a port the game did not ask for.
        if (mPort < 1 || mPort > 65535)
        {
            TVR_LOG_MESSAGE("Network: port %d is outside 1 to 65535; no session is hosted", mPort);
        }
        else if (session.Valid())
        {
            session->Host(static_cast<uint16_t>(mPort));
        }
        mDone = 1;
        return;
    case Join:
    {
        Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
        Handle<Project> project = root.Valid() ? root->GetProject() : Handle<Project>();
        const char* endpoint = project.Valid() ? project->GetActiveJoinEndpoint() : nullptr;
        if (endpoint != nullptr && *endpoint != '\0' && session.Valid() && session->Join(endpoint))
        {
            return;
        }
        mDone = 1;
        return;
    }
    case Leave:
        if (session.Valid())
        {
            session->Leave();
        }
        mDone = 1;
        return;
    case AcceptInvite:
    {
        if (!session.Valid())
        {
            mDone = 1;
            return;
        }
        // Copied: the join may not keep the stored text alive, and the invite is forgotten after it.
        const std::string endpoint = session->GetPendingInviteEndpoint();
        mDone = endpoint.empty() || !session->Join(endpoint.c_str()) ? 1 : 0;
        session->ClearPendingInvite();
        return;
    }
    case ShowInviteUI:
    {
        Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
        if (root.Valid() && root->GetPlatform().Valid())
        {
            root->GetPlatform()->ShowInviteUI();
        }
        mDone = 1;
        return;
    }
    default:
        return;
    }
}

void NetworkAction::Update()
{
    if (mDone != 0)
    {
        return;
    }
    Handle<SessionManager> session = FindSession(GetPool());
    if (!session.Valid() || session->IsInSession() || session->GetRole() == SessionManager::RoleNone)
    {
        mDone = 1;
    }
}

FieldInstance* NetworkAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (FieldInstance* wait = FindField(fields, sDescription, kTypeWAIT))
    {
        wait->value.boolean = mWait != 0;
    }
    if (FieldInstance* mode = FindField(fields, sDescription, kTypeMODE))
    {
        mode->value.integer = mMode;
    }
    if (FieldInstance* port = FindField(fields, sDescription, kTypePORT))
    {
        port->value.integer = mPort;
    }
    return FieldsForInfo(duplicate);
}

void NetworkAction::UpdateInfo(const FieldInstance* fields)
{
    if (!CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    if (const FieldInstance* wait = FindField(fields, sDescription, kTypeWAIT))
    {
        mWait = wait->value.boolean ? 1 : 0;
    }
    if (const FieldInstance* mode = FindField(fields, sDescription, kTypeMODE))
    {
        mMode = mode->value.integer;
    }
    if (const FieldInstance* port = FindField(fields, sDescription, kTypePORT))
    {
        mPort = port->value.integer;
    }
}

void NetworkAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry >= 0)
    {
        archive->AddValue(kTypeMODE, entry, mMode);
        archive->AddValue(kTypePORT, entry, mPort);
        archive->AddValue(kTypeWAIT, entry, mWait);
    }
}

void NetworkAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    mMode = Host;
    mPort = 5000;
    mWait = 0;
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    archive->ReadValue(archive->FindChildIDByType(kTypeMODE, entry), mMode);
    archive->ReadValue(archive->FindChildIDByType(kTypePORT, entry), mPort);
    uint8_t wait = 0;
    if (archive->ReadValue(archive->FindChildIDByType(kTypeWAIT, entry), wait))
    {
        mWait = wait & 1;
    }
}

Handle<StringObject> NetworkAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    switch (mMode)
    {
    case Host:
        summary->Format("Network: Host on port %d", mPort);
        break;
    case Join:
        summary->Set("Network: Join");
        break;
    case Leave:
        summary->Set("Network: Leave");
        break;
    case AcceptInvite:
        summary->Set("Network: Accept Invite");
        break;
    case ShowInviteUI:
        summary->Set("Network: Show Invite UI");
        break;
    default:
        break;
    }
    return summary;
}
} // namespace Tvr
