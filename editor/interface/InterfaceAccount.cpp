// The statistics client identifier and the publishing account, as the preferences save and restore them.
#include "editor/interface/AccountManager.h"
#include "editor/interface/AnalyticsManager.h"
#include "editor/interface/EditorInterface.h"
#include "editor/interface/InterfaceInternal.h"
#include "engine/app/AppRoot.h"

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
} // namespace Tvr
