#pragma once

#include "engine/core/ObjectMutex.h"
#include "engine/network/NetworkRequestJob.h"

#include <atomic>
#include <cstddef>
#include <memory>

namespace Tvr
{
// Carries the request job's transfers out with the transfer library's multi interface. A step runs
// the transfers once, completes the finished ones and starts a waiting one; it may wait a few
// milliseconds for socket activity, and a thread that adds or cancels a transfer wakes it.
//
// mTransferLock guards the multi handle and the transfers in progress (and so the records' response
// bytes and headers, which the transfers write). It is taken after the job's lock, never before it.
class NetworkRequestJobCurl : public NetworkRequestJob
{
public:
    NetworkRequestJobCurl();
    ~NetworkRequestJobCurl() override;

    // Creates the multi handle.
    void Init() override;
    // Stops every transfer in progress, releases the multi handle, then deletes the records.
    void Shutdown() override;
    void ProcessSingleItem() override;
    void MakeRequest(Request* request) override;
    // Closes the upload file.
    void CleanUpCompletedRequest(Request* request) override;

    // Transfers handed to the transfer library and not yet finished.
    size_t GetTransfersInProgress() const;

protected:
    bool CancelTransfer(Request* request) override;

private:
    struct CurlState;

    // Removes transfer `index` from the multi handle, cleans it up and drops it. Transfer lock held.
    void ReleaseHandle(size_t index);
    // Loads the transfer library and makes the multi handle on the first request; false when it cannot
    // (requests then complete without an answer). Called with the transfer lock held.
    bool StartLibrary();
    // Wakes a step waiting for sockets and takes the transfer lock.
    void LockTransfersFromOutside();

    std::unique_ptr<CurlState> mCurl;
    mutable ObjectMutex mTransferLock;
    // Threads waiting for the transfer lock; a step does not wait for sockets while one does.
    std::atomic<int> mOutsideWaiters{0};
};
} // namespace Tvr
