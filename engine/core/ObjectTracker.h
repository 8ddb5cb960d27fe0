#pragma once

#include "engine/core/Object.h"
#include "engine/core/ObjectMutex.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace Tvr
{
// The process-wide table of object pools. Slots are never reused and pools never shrink, so an
// identifier, once invalid, stays invalid for the life of the process. The price is one pointer per
// object ever created, and a limit of 2^31 objects per pool over the whole run (slots are 32-bit).
class ObjectTracker
{
public:
    // Created with pool 0 on first use, never destroyed.
    static ObjectTracker* GetInstance();

    int CreatePool();
    int GetPoolCount();

    // Appends the object to the pool and gives it its slot. Adds no reference. Callers pass pool 0 or a
    // number returned by CreatePool.
    void AddObject(Object* object, int pool);

    // Called only by the last ReleaseReference: clears the slot, then runs Shutdown and deletes the
    // object outside the lock. A second call for a cleared slot does nothing.
    void DestroyObject(int slot, int pool);

    bool IsValid(uint64_t identifier);
    bool IsValid(int slot, int pool);
    // For a caller that already holds GetMutex().
    bool IsValidLocked(int slot, int pool) const;
    // The object behind a slot, or null; the caller holds GetMutex() and checked IsValidLocked.
    Object* GetObjectLocked(int slot, int pool) const;

    ObjectMutex& GetMutex() { return mMutex; }

    // Resolves a unique identifier to its object under the tracker's mutex; null when invalid.
    // The pointer is only safe while something else keeps the object alive.
    Object* FindObject(uint64_t identifier);

    // Creates a T in the pool: zero-filled storage, construction, AddObject, Init. Reference count 0;
    // the caller normally wraps it in a handle at once.
    template <class T, class... Args> static T* CreateObject(int pool, Args&&... args)
    {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned engine objects are not supported");
        // Zero the bytes first: members a class leaves uninitialised start as zero, as stored files and
        // older code expect.
        void* storage = ::operator new(sizeof(T));
        std::memset(storage, 0, sizeof(T));
        T* object = ::new (storage) T(std::forward<Args>(args)...);
        GetInstance()->AddObject(object, pool);
        object->Init();
        return object;
    }

private:
    ObjectTracker();

    // A pool's slots live in fixed blocks: since slots are never reused, a pool only grows, and one
    // array of them would copy every slot ever made each time it outgrew its room.
    static constexpr int kBlockShift = 13;
    static constexpr size_t kBlockSlots = size_t{1} << kBlockShift;
    struct Pool
    {
        std::vector<std::unique_ptr<Object*[]>> blocks;
        size_t count = 0;

        Object*& At(size_t slot) { return blocks[slot >> kBlockShift][slot & (kBlockSlots - 1)]; }
        Object* At(size_t slot) const { return blocks[slot >> kBlockShift][slot & (kBlockSlots - 1)]; }
    };

    std::vector<Pool> mPools;
    mutable ObjectMutex mMutex;
};
} // namespace Tvr
