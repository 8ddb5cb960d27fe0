#pragma once
// The editor's publishing-service account and its device-code sign-in: the editor asks the service for a
// code, the author approves it in the browser, and the editor polls until the service hands out a token,
// refuses, lets the code expire or the author cancels. Only the editor instance holds one. The token is the
// user's secret: nothing here logs or shows it. Main thread only.

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/TimeManager.h"

#include <cstdint>
#include <string>

namespace Tvr
{
class AccountLoader;

class AccountManager : public Object
{
public:
    enum FailureReason : int32_t
    {
        kNoFailure = 0,
        kServiceError = 1,
        kNoAnswer = 2,
        kUnreadableAnswer = 3,
        kRefused = 4,
        kExpired = 5,
    };
    static constexpr int32_t kDefaultPollSeconds = 5;

    // Creates the loader; every text empty, every flag clear, a 5 s interval.
    void Init() override;
    void Shutdown() override;

    // Starts a sign-in unless one is awaiting approval already.
    void RequestLogin();
    // Stops waiting; failed and its reason stay, and a poll already sent still delivers its answer.
    void CancelLogin();
    // The poll step, every frame: asks for the token once the interval has passed and no poll is in flight.
    void Update();
    void SignOut();

    bool IsSignedIn() const { return mSignedIn; }
    bool IsAwaitingApproval() const { return mAwaitingApproval; }
    bool HasLoginFailed() const { return mFailed; }
    bool IsConnectionError() const { return mFailed && mFailureReason == kNoAnswer; }
    bool IsPollInFlight() const { return mPollInFlight; }
    int32_t GetFailureReason() const { return mFailureReason; }
    int32_t GetPollInterval() const { return mPollInterval; }
    uint64_t GetNextPollTime() const { return mNextPollTime; }
    const std::string& GetEmail() const { return mEmail; }
    const std::string& GetToken() const { return mToken; }
    const std::string& GetDeviceCode() const { return mDeviceCode; }
    const std::string& GetUserCode() const { return mUserCode; }
    const std::string& GetApprovalAddress() const { return mApprovalAddress; }
    // Replaces the flag, the token and the e-mail and nothing else; null texts store empty ones.
    void SetCredentials(bool signedIn, const char* token, const char* email);

    // The loader's answers.
    void OnDeviceCode(const std::string& deviceCode, const std::string& userCode, const std::string& approvalAddress,
                      int32_t interval);
    void OnApprovalPending();
    void OnSignedIn(const std::string& token, const std::string& email);
    void OnLoginFailed(int32_t reason);

    // Where the poll times are read; null (the default) reads the monotonic clock. The source outlives
    // the manager. Tests move one by hand so that no test waits for an interval.
    void SetTimeSource(TimeManager::TimeSource* source) { mTimeSource = source; }
    const Handle<AccountLoader>& GetLoader() const { return mLoader; }

private:
    uint64_t Now() const;
    void ClearCodes();

    Handle<AccountLoader> mLoader;
    bool mSignedIn = false;
    std::string mEmail;
    std::string mToken;
    std::string mDeviceCode;
    std::string mUserCode;
    std::string mApprovalAddress;
    bool mAwaitingApproval = false;
    bool mFailed = false;
    int32_t mPollInterval = kDefaultPollSeconds;
    uint64_t mNextPollTime = 0;
    bool mPollInFlight = false;
    int32_t mFailureReason = kNoFailure;
    TimeManager::TimeSource* mTimeSource = nullptr;
};
} // namespace Tvr
