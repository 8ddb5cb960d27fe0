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
// The process-wide table of object pools. Each pool numbers its objects in creation order and never gives
// a number out twice, so an identifier, once invalid, stays invalid for the life of the process, and
// identifiers rise with creation. Only the live objects are held: a table keyed by number, whose room
// follows the number alive rather than the number ever made. The limit is 2^31 objects per pool over the
// whole run (numbers are 32-bit).
class ObjectTracker
{
public:
    // Created with pool 0 on first use, never destroyed.
    static ObjectTracker* GetInstance();

    int CreatePool();
    int GetPoolCount();

    // Gives the object the pool's next number (its slot, the low half of its identifier) and holds it under
    // that number. Adds no reference. Callers pass pool 0 or a number returned by CreatePool.
    void AddObject(Object* object, int pool);

    // Called only by the last ReleaseReference: drops the object from its pool, then runs Shutdown and
    // deletes it outside the lock. A second call for a number no longer held does nothing.
    void DestroyObject(int slot, int pool);

    bool IsValid(uint64_t identifier);
    bool IsValid(int slot, int pool);
    // For a caller that already holds GetMutex().
    bool IsValidLocked(int slot, int pool) const;
    // The object behind a slot, or null; the caller holds GetMutex() and checked IsValidLocked.
    Object* GetObjectLocked(int slot, int pool) const;

    ObjectMutex& GetMutex() { return mMutex; }
    // How many objects the pool's table has room for now (for measurements and tests).
    size_t GetPoolRoom(int pool);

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

    // The live objects of a pool in an open-addressed table (linear probing, no tombstones) keyed by their
    // numbers, which each object carries itself. The table keeps at most seven eighths of its room filled,
    // and gives room back once it is seven eighths empty, so a game that loads and drops scenes for hours keeps the
    // size of what it holds at once.
    struct Pool
    {
        std::unique_ptr<Object*[]> table;
        uint32_t capacity = 0;
        uint32_t shift = 32;
        size_t live = 0;
        // The number the next object gets.
        uint32_t next = 0;

        uint32_t Home(uint32_t number) const { return (number * 0x9E3779B1u) >> shift; }
        Object* Find(uint32_t number) const;
        void Insert(Object* object);
        void Remove(uint32_t number);
        void Resize(uint32_t capacity);
    };

    std::vector<Pool> mPools;
    mutable ObjectMutex mMutex;
};
} // namespace Tvr
