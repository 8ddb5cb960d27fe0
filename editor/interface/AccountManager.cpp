/*
 * Runs the device-code sign-in as a small state machine, moved on by the user's requests, the
 * per-frame Update and the loader's answers. RequestLogin sends the first request, OnDeviceCode
 * stores the codes and schedules the first poll, and OnApprovalPending schedules each further one.
 * mPollInFlight keeps polls from overlapping. Success, failure, cancelling and signing out all
 * clear the codes, which also stops the polling.
 */
#include "editor/interface/AccountManager.h"

#include "editor/interface/AccountLoader.h"
#include "engine/core/ObjectTracker.h"

namespace Tvr
{
namespace
{
constexpr uint64_t kNanosecondsPerSecond = 1000000000ull;
} // namespace

void AccountManager::Init()
{
    mLoader = Handle<AccountLoader>(ObjectTracker::CreateObject<AccountLoader>(GetPool()));
    mLoader->SetManager(this);
    mSignedIn = false;
    mEmail.clear();
    mToken.clear();
    ClearCodes();
    mAwaitingApproval = false;
    mFailed = false;
    mPollInterval = kDefaultPollSeconds;
    mNextPollTime = 0;
    mPollInFlight = false;
    mFailureReason = kNoFailure;
}

void AccountManager::Shutdown()
{
    if (mLoader.Valid())
    {
        // The loader holds a plain pointer to this manager, so it is cleared before the handle is
        // let go.
        mLoader->SetManager(nullptr);
        mLoader->Shutdown();
        mLoader = Handle<AccountLoader>();
    }
}

uint64_t AccountManager::Now() const
{
    return mTimeSource != nullptr ? mTimeSource->Nanoseconds() : TimeManager::Nanoseconds();
}

void AccountManager::ClearCodes()
{
    mDeviceCode.clear();
    mUserCode.clear();
    mApprovalAddress.clear();
}

void AccountManager::RequestLogin()
{
    if (mAwaitingApproval)
    {
        return;
    }
    // The state is reset before the request goes out, because a failed send calls OnLoginFailed at
    // once and its failure flag and reason must not be overwritten.
    mAwaitingApproval = true;
    mFailed = false;
    mNextPollTime = 0;
    mFailureReason = kNoFailure;
    mPollInFlight = false;
    ClearCodes();
    if (!mLoader.Valid() || !mLoader->StartDeviceAuthorization())
    {
        // Nothing was sent, so no answer will end the wait.
        OnLoginFailed(kNoAnswer);
    }
}

void AccountManager::CancelLogin()
{
    mAwaitingApproval = false;
    mPollInFlight = false;
    ClearCodes();
}

void AccountManager::Update()
{
    // An empty device code means the first request is still unanswered. A poll is due as soon as
    // the clock equals mNextPollTime.
    if (!mAwaitingApproval || mPollInFlight || mDeviceCode.empty() || Now() < mNextPollTime)
    {
        return;
    }
    mPollInFlight = true;
    if (!mLoader.Valid() || !mLoader->PollDeviceToken(mDeviceCode))
    {
        OnLoginFailed(kNoAnswer);
    }
}

void AccountManager::SignOut()
{
    mEmail.clear();
    mToken.clear();
    ClearCodes();
    mSignedIn = false;
    mAwaitingApproval = false;
    mFailed = false;
    mPollInFlight = false;
    mNextPollTime = 0;
    mFailureReason = kNoFailure;
}

void AccountManager::SetCredentials(bool signedIn, const char* token, const char* email)
{
    mSignedIn = signedIn;
    mToken = token != nullptr ? token : "";
    mEmail = email != nullptr ? email : "";
}

void AccountManager::OnDeviceCode(const std::string& deviceCode, const std::string& userCode,
                                  const std::string& approvalAddress, int32_t interval)
{
    mDeviceCode = deviceCode;
    mUserCode = userCode;
    mApprovalAddress = approvalAddress;
    mPollInFlight = false;
    mPollInterval = interval > 0 ? interval : kDefaultPollSeconds;
    // Widening to 64 bits before multiplying matters: the default 5 s is already 5000000000 ns,
    // more than 32 bits hold.
    mNextPollTime = Now() + static_cast<uint64_t>(mPollInterval) * kNanosecondsPerSecond;
}

void AccountManager::OnApprovalPending()
{
    mPollInFlight = false;
    // The interval counts from the arrival of the answer, not from the sending of the poll, so a
    // slow service is asked less often.
    mNextPollTime = Now() + static_cast<uint64_t>(mPollInterval) * kNanosecondsPerSecond;
}

void AccountManager::OnSignedIn(const std::string& token, const std::string& email)
{
    mToken = token;
    mEmail = email;
    mSignedIn = true;
    mAwaitingApproval = false;
    mFailed = false;
    mPollInFlight = false;
    mFailureReason = kNoFailure;
    ClearCodes();
}

void AccountManager::OnLoginFailed(int32_t reason)
{
    mSignedIn = false;
    mAwaitingApproval = false;
    mFailed = true;
    mPollInFlight = false;
    mFailureReason = reason;
    ClearCodes();
}
} // namespace Tvr
