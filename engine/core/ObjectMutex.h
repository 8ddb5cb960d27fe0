#pragma once

#include <mutex>

namespace Tvr
{
// A plain, non-recursive lock. Code that holds the object tracker's mutex must not copy, validate or
// release handles: each of those may take the same mutex.
class ObjectMutex
{
public:
    ObjectMutex() = default;
    ObjectMutex(const ObjectMutex&) = delete;
    ObjectMutex& operator=(const ObjectMutex&) = delete;

    void Lock() { mMutex.lock(); }
    void Unlock() { mMutex.unlock(); }
    bool TryLock() { return mMutex.try_lock(); }

    // For std::condition_variable and std::unique_lock.
    std::mutex& Native() { return mMutex; }

private:
    std::mutex mMutex;
};

class ScopedObjectMutex
{
public:
    explicit ScopedObjectMutex(ObjectMutex& mutex) : mMutex(mutex) { mMutex.Lock(); }
    ~ScopedObjectMutex() { mMutex.Unlock(); }
    ScopedObjectMutex(const ScopedObjectMutex&) = delete;
    ScopedObjectMutex& operator=(const ScopedObjectMutex&) = delete;

private:
    ObjectMutex& mMutex;
};
} // namespace Tvr
