#pragma once
// The publishing service's side of a deployment: checks that an account is signed in and that the target
// has an address, waits for the data package, then uploads it in chunks (resuming from the offset the
// service holds), creates a version of it and makes that version live; and checks whether an address is
// free. It polls its one outstanding request once per frame; each reply starts the next request at once.
// Every request carries the account's token. Main thread only.

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/StringObject.h"

#include <cstdint>
#include <string>
#include <vector>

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
    // Lets go of the requests still outstanding.
    void Shutdown() override;

    void Begin(const char* address, const char* packagePath);
    void Continue();
    void ExportFailed();
    // The per-frame step: an availability reply, then the progress and the publishing reply.
    void HandlePublishReply();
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
    float GetPublishProgress() const;
    std::string GetStageText() const;

    int32_t GetAddressStatus() const { return mAddressStatus; }
    const std::string& GetVersion() const { return mVersion; }
    const std::string& GetServiceState() const { return mServiceState; }
    const std::string& GetPageAddress() const { return mPageAddress; }
    uint64_t GetConfirmedOffset() const { return mConfirmedOffset; }

    static const char* GetServiceName();
    // The largest chunk one upload request carries.
    static constexpr uint64_t kChunkLimit = 64ull * 1024 * 1024;
    // Replies of 409 in a row that move the service's offset nowhere before the run gives up.
    static constexpr int32_t kStalledConflictLimit = 8;
    // Tests make the chunks smaller so that a resumed upload needs no large file.
    void SetChunkLimit(uint64_t bytes) { mChunkLimit = bytes > 0 && bytes < kChunkLimit ? bytes : kChunkLimit; }

private:
    struct FileStamp
    {
        bool exists = false;
        uint64_t size = 0;
        int64_t modifiedSeconds = 0;
        int64_t modifiedNanoseconds = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp StampOf(const std::string& path);

    // The headers of every request; false (nothing added) without a signed-in account.
    bool AddPublishHeaders(std::vector<Handle<StringObject>>& headers) const;
    // A request on the base address; -1 when nothing was sent.
    int Send(const std::string& path, const char* body);
    void QueryUploadOffset();
    void UploadPackageChunk();
    void CreatePackageVersion();
    void PublishPackageVersion();
    // The sender's common end: the identifier kept, or the run failed when nothing went out.
    void Sent(int request);
    // False (the run failed) when no account can sign the request.
    bool CanSend();
    void SetPublishStage();
    void HandleAvailabilityReply();
    void HandleReply(int status, const std::string& body);
    void FinishPublished();
    void Fail(int32_t reason);
    void EndProgress();
    void ReleaseRequest(int request);

    int32_t mState = kIdle;
    int32_t mError = 0;
    int32_t mRequest = -1;
    std::string mAddress;
    std::string mPackagePath;
    std::string mVersion;
    std::string mPageAddress;
    uint64_t mPackageSize = 0;
    uint64_t mConfirmedOffset = 0;
    uint64_t mChunkStart = 0;
    uint64_t mChunkLength = 0;
    bool mOnline = true;
    std::string mServiceState;
    int32_t mAddressCheckRequest = -1;
    int32_t mAddressStatus = kAddressUnchecked;
    std::string mCheckedAddress;
    FileStamp mPackageStamp;
    uint64_t mChunkLimit = kChunkLimit;
    int32_t mStalledConflicts = 0;
    uint64_t mConflictOffset = 0;
};
} // namespace Tvr
