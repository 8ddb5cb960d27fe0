/*
 * Starts, joins or ends a network session and tells through mDone when the action has finished.
 * Run clears mDone and, for modes that need no waiting, sets it again before returning; a join
 * that got under way leaves it at 0. Update then checks the session on each call until the attempt
 * has succeeded or ended. A missing session or endpoint also finishes a join, so a sequence
 * waiting on it is not held up.
 */
#include "engine/actions/NetworkAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/StringObject.h"
#include "engine/game/Platform.h"
#include "engine/game/Project.h"
#include "engine/network/SessionManager.h"
#include "engine/sequence/ActionValues.h"

#include <string>

namespace Tvr
{
namespace
{

const char* const kModes[] = {"Host", "Join", "Leave", "Accept Invite", "Show Platform Invite UI"};
const int32_t kHostMode[] = {NetworkAction::Host};

Handle<SessionManager> FindSession(int pool)
{
    // A missing root gives an empty handle, so callers need to test only the session.
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetSessionManager() : Handle<SessionManager>();
}
} // namespace

const SettingTable<NetworkAction>& NetworkAction::Settings()
{
    static const SettingRow<NetworkAction> rows[] = {
        Setting<&NetworkAction::mWait>("WAIT").Shown("", FieldType::Boolean).Flags(kSettingLowBit).WrittenAt(1),
        Setting<&NetworkAction::mMode>("MODE", Host).Choices("Mode", kModes),
        Setting<&NetworkAction::mPort>("PORT", 5000).Shown("Port", FieldType::Integer).When("MODE", kHostMode),
    };
    static const SettingTable<NetworkAction> table(WithResetBeforeRead(ActionFacts(kType)), rows);
    return table;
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
            // The range check makes this cast lossless; 70000 would otherwise become 4464.
            session->Host(static_cast<uint16_t>(mPort));
        }
        mDone = 1;
        return;
    case Join:
    {
        Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
        Handle<Project> project = root.Valid() ? root->GetProject() : Handle<Project>();
        const char* endpoint = project.Valid() ? project->GetActiveJoinEndpoint() : nullptr;
        // The tests run left to right, so Join is reached only with a non-empty endpoint and a
        // valid session. When it returns true, mDone stays 0 and Update ends the action.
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
        // Cleared whether or not the join began, so a failed invite is not tried again by a later
        // run.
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
        // mDone is still 0 here, so an unknown mode is left for Update to finish.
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
    // An attempt under way has a role but is not yet in session, and that is the one state that
    // keeps waiting. A role back at RoleNone means the attempt ended without a session.
    if (!session.Valid() || session->IsInSession() || session->GetRole() == SessionManager::RoleNone)
    {
        mDone = 1;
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
