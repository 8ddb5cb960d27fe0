#pragma once
// The publishing service's side of a deployment: checks that an account is signed in and that the target
// has an address, waits for the data package, and would then upload and publish it. This editor has no
// publishing client yet, so a run that gets past its checks ends in the failure for an unreachable service;
// address checks answer the same way. Main thread only.

#include "engine/core/Object.h"

#include <cstdint>
#include <string>

namespace Tvr
{
class TavrelWebLoader : public Object
{
public:
    enum State : int32_t
    {
        kIdle = 0,
        kWaitingForExport = 1,
        kContacting = 2,
        kUploading = 3,
        kUnpacking = 4,
        kGoingLive = 5,
        kPublished = 6,
        kFailed = 7,
    };
    enum AddressStatus : int32_t
    {
        kAddressUnchecked = 0,
        kAddressChecking = 1,
        kAddressAvailable = 2,
        kAddressTaken = 3,
        kAddressReserved = 4,
        kAddressUnreachable = 5,
    };

    void Init() override;

    void Begin(const char* address, const char* packagePath);
    void Continue();
    void ExportFailed();
    void HandlePublishReply() {}
    void CheckAddressAvailability(const char* address);
    void ClearFinished();

    std::string GetAddressStatusText() const;
    std::string GetErrorText() const;
    std::string GetOfflineNotice() const;
    State GetState() const { return static_cast<State>(mState); }
    int32_t GetError() const { return mError; }
    bool IsOnline() const { return mOnline; }
    bool IsBusy() const { return mState >= kWaitingForExport && mState <= kGoingLive; }
    bool IsAddressUnavailable() const { return mAddressStatus == kAddressTaken || mAddressStatus == kAddressReserved; }
    float GetPublishProgress() const { return 0.0f; }
    std::string GetStageText() const;

    static const char* GetServiceName();

private:
    void Fail(int32_t reason);

    int32_t mState = kIdle;
    int32_t mError = 0;
    std::string mAddress;
    std::string mPackagePath;
    bool mOnline = true;
    int32_t mAddressStatus = kAddressUnchecked;
};
} // namespace Tvr
