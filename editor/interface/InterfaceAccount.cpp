// The statistics client identifier and the publishing account: the preferences save and restore them, and
// the login pane runs the sign-in through them.
#include "editor/interface/AccountManager.h"
#include "editor/interface/AnalyticsManager.h"
#include "editor/interface/EditorInterface.h"
#include "editor/interface/InterfaceInternal.h"
#include "engine/app/AppRoot.h"

#include <cstdio>

namespace Tvr
{
namespace
{
Handle<AccountManager> CurrentAccount()
{
    Handle<AppRoot> root = CurrentRoot();
    return root.Valid() ? root->GetAccountManager() : Handle<AccountManager>();
}

Handle<AnalyticsManager> CurrentAnalytics()
{
    Handle<AppRoot> root = CurrentRoot();
    return root.Valid() ? root->GetAnalyticsManager() : Handle<AnalyticsManager>();
}
} // namespace

void StartAnalytics(const char* clientId)
{
    Handle<AnalyticsManager> analytics = CurrentAnalytics();
    if (analytics.Valid() && clientId != nullptr)
    {
        analytics->Enable(clientId);
    }
}

const char* GetAnalyticsClientId()
{
    static const char kNone[22] = {};
    Handle<AnalyticsManager> analytics = CurrentAnalytics();
    return analytics.Valid() ? analytics->GetClientIdentifier() : kNone;
}

void GetAccountCredentials(bool& signedIn, const char*& token, const char*& email)
{
    Handle<AccountManager> account = CurrentAccount();
    if (!account.Valid())
    {
        return;
    }
    signedIn = account->IsSignedIn();
    token = signedIn ? account->GetToken().c_str() : nullptr;
    email = signedIn ? account->GetEmail().c_str() : nullptr;
}

void SetAccountCredentials(bool signedIn, const char* token, const char* email)
{
    Handle<AccountManager> account = CurrentAccount();
    if (account.Valid())
    {
        account->SetCredentials(signedIn, token, email);
    }
}

void RequestLogin()
{
    TrackAnalyticsEvent("Account_request_login");
    if (Handle<AccountManager> account = CurrentAccount(); account.Valid())
    {
        account->RequestLogin();
    }
}

void PollLoginApproval()
{
    if (Handle<AccountManager> account = CurrentAccount(); account.Valid())
    {
        account->Update();
    }
}

void CancelLogin()
{
    if (Handle<AccountManager> account = CurrentAccount(); account.Valid())
    {
        account->CancelLogin();
    }
}

bool IsAwaitingLoginApproval()
{
    Handle<AccountManager> account = CurrentAccount();
    return account.Valid() && account->IsAwaitingApproval();
}

const char* GetLoginUserCode()
{
    Handle<AccountManager> account = CurrentAccount();
    return account.Valid() ? account->GetUserCode().c_str() : "";
}

const char* GetLoginVerificationUrl()
{
    Handle<AccountManager> account = CurrentAccount();
    return account.Valid() ? account->GetApprovalAddress().c_str() : "";
}

bool HasLoginFailed()
{
    Handle<AccountManager> account = CurrentAccount();
    return account.Valid() && account->HasLoginFailed();
}

bool IsLoginConnectionError()
{
    Handle<AccountManager> account = CurrentAccount();
    return account.Valid() && account->IsConnectionError();
}

bool WasLoginRefused()
{
    Handle<AccountManager> account = CurrentAccount();
    return account.Valid() && account->GetFailureReason() == AccountManager::kRefused;
}

bool DidLoginCodeExpire()
{
    Handle<AccountManager> account = CurrentAccount();
    return account.Valid() && account->GetFailureReason() == AccountManager::kExpired;
}

bool IsSignedIn()
{
    Handle<AccountManager> account = CurrentAccount();
    return account.Valid() && account->IsSignedIn();
}

const char* GetAccountEmail()
{
    Handle<AccountManager> account = CurrentAccount();
    return account.Valid() ? account->GetEmail().c_str() : "";
}

void SignOut()
{
    TrackAnalyticsEvent("Account_request_logout");
    if (Handle<AccountManager> account = CurrentAccount(); account.Valid())
    {
        account->SignOut();
    }
}

void MakeAnalyticsSessionId(char* buffer, size_t size)
{
    if (buffer != nullptr && size > 0)
    {
        std::snprintf(buffer, size, "%010u", MakeAnalyticsMixedValue());
    }
}
} // namespace Tvr
