#pragma once

#include "engine/core/Object.h"

#include <atomic>
#include <cstdint>

namespace Tvr
{
// Background work cut into items. The job manager calls ProcessSingleItem until Done reports true, on a
// worker thread or one item per frame on the main thread. Always held through Handle<Job>.
class Job : public Object
{
public:
    // Clears both flags and the integer field; derived jobs that override Init call this first.
    void Init() override;

    virtual void ProcessSingleItem() = 0;
    // Every job must also answer true as soon as IsAborted() holds: the manager relies on that to drop
    // the jobs of a pool that is going away.
    virtual bool Done() const = 0;
    // Progress from 0 to 1, for display only.
    virtual float PrecentComplete() const = 0;

    // Set from the moment the job is handed to the job manager until the manager sees it done. Read it
    // before handing a long-lived job over again.
    bool IsActive() const { return mActive.load(std::memory_order_acquire); }
    void SetActive(bool active) { mActive.store(active, std::memory_order_release); }

    bool IsAborted() const { return mAborted.load(std::memory_order_acquire); }
    void SetAborted(bool aborted) { mAborted.store(aborted, std::memory_order_release); }

    // A free field for the job's own use; the manager never reads it.
    int32_t GetUserValue() const { return mUserValue; }
    void SetUserValue(int32_t value) { mUserValue = value; }

    // An optional label for progress displays and log lines. The text is not copied: pass a literal or
    // text that outlives the job.
    const char* GetName() const { return mName != nullptr ? mName : ""; }
    void SetName(const char* name) { mName = name; }

private:
    std::atomic<bool> mAborted{false};
    std::atomic<bool> mActive{false};
    int32_t mUserValue = 0;
    const char* mName = nullptr;
};
} // namespace Tvr
