#pragma once

#include "engine/core/CoreFwd.h"

#include <atomic>
#include <cstdint>

namespace Tvr
{
// Root of every engine object. Objects are created through ObjectTracker::CreateObject (or a kind's
// Factory), live in a numbered pool, and are deleted when the last counted reference goes.
class Object
{
public:
    Object() = default;
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Runs once, right after the object joined its pool: slot and pool are already set.
    virtual void Init() {}
    // Runs once, when the last reference went, before deletion. Handles to this object already
    // answer Valid() false here.
    virtual void Shutdown() {}

    void AddReference() { mReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    void ReleaseReference()
    {
        if (mReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            LastReferenceReleased();
        }
    }

    void SetAllocID(int slot, int pool)
    {
        mSlot = slot;
        mPool = pool;
    }

    // Pool in the high 32 bits, the slot sign-extended below it: all bits set while in no pool.
    uint64_t GetUniqueID() const
    {
        return static_cast<uint64_t>(static_cast<int64_t>(mSlot)) |
               (static_cast<uint64_t>(static_cast<uint32_t>(mPool)) << 32);
    }

    // Whether the tracker still holds this object under the identifier: it joined a pool, and its
    // pool has not dropped it. Only for a caller that holds a reference, so that the object cannot
    // be deleted meanwhile; no lock needed, since a referenced object cannot die concurrently.
    bool IsTrackedAs(uint64_t identifier) const
    {
        return mSlot >= 0 && GetUniqueID() == identifier && !mUntracked.load(std::memory_order_acquire);
    }
    // Called by the tracker, under its lock, as it drops the object from its pool.
    void MarkUntracked() { mUntracked.store(true, std::memory_order_release); }

    // The object's number in its pool (the low half of its identifier): given in creation order, never
    // given twice; -1 while in no pool.
    int GetSlot() const { return mSlot; }
    int GetPool() const { return mPool; }
    uint32_t GetReferenceCount() const { return mReferenceCount.load(std::memory_order_relaxed); }

private:
    // Hands the object to the tracker for destruction (ObjectTracker.cpp).
    void LastReferenceReleased();

    std::atomic<uint32_t> mReferenceCount{0};
    int32_t mSlot = -1;
    int32_t mPool = 0;
    std::atomic<bool> mUntracked{false};
};
} // namespace Tvr
