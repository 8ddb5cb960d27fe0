#pragma once
// The editor's publishing-service account as the preferences keep it: signed in or not, the e-mail and the
// access token. Only the editor instance holds one. The token is the user's secret: nothing here logs it.
// Main thread only.

#include "engine/core/Object.h"

#include <string>

namespace Tvr
{
class AccountManager : public Object
{
public:
    void Init() override {}
    void Shutdown() override { SignOut(); }

    bool IsSignedIn() const { return mSignedIn; }
    const std::string& GetEmail() const { return mEmail; }
    const std::string& GetToken() const { return mToken; }
    // Null texts store empty ones.
    void SetCredentials(bool signedIn, const char* token, const char* email)
    {
        mSignedIn = signedIn;
        mToken = token != nullptr ? token : "";
        mEmail = email != nullptr ? email : "";
    }
    void SignOut() { SetCredentials(false, nullptr, nullptr); }

private:
    bool mSignedIn = false;
    std::string mEmail;
    std::string mToken;
};
} // namespace Tvr
