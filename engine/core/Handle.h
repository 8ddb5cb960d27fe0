#pragma once

#include "engine/core/CoreFwd.h"
#include "engine/core/Object.h"

#include <cstdint>

namespace Tvr
{
// A counted reference to an engine object, valid only while the object tracker still holds the
// target's identifier. A null target means the handle holds no reference: a copy of a handle whose
// object is already gone takes none, and so releases none.
//
// Copies, moves and releases are inline: scenes copy handles by the million while loading and
// walking, and a call per copy was a good part of that. A move hands the reference over without
// touching the count; the handle moved from is left cleared (no target, identifier kept).
class HandleBase
{
public:
    HandleBase() = default;
    HandleBase(Object* object)
    {
        if (object != nullptr)
        {
            mIdentifier = object->GetUniqueID();
            mTarget = object;
            object->AddReference();
        }
    }
    HandleBase(const HandleBase& other) : mIdentifier(other.mIdentifier)
    {
        // The other handle holds a reference, so its target is alive and the check needs no lock.
        if (other.mTarget != nullptr && other.mTarget->IsTrackedAs(other.mIdentifier))
        {
            mTarget = other.mTarget;
            mTarget->AddReference();
        }
    }
    HandleBase(HandleBase&& other) noexcept : mIdentifier(other.mIdentifier), mTarget(other.mTarget)
    {
        other.mTarget = nullptr;
        DropUntrackedTarget();
    }
    ~HandleBase() { Clear(); }

    HandleBase& operator=(const HandleBase& other)
    {
        if (this != &other)
        {
            // Take the new reference before dropping the old one, so that assigning a handle that
            // shares our target cannot destroy it in between.
            HandleBase copy(other);
            Clear();
            mIdentifier = copy.mIdentifier;
            mTarget = copy.mTarget;
            copy.mTarget = nullptr;
        }
        return *this;
    }
    HandleBase& operator=(HandleBase&& other) noexcept
    {
        if (this != &other)
        {
            Object* previous = mTarget;
            mIdentifier = other.mIdentifier;
            mTarget = other.mTarget;
            other.mTarget = nullptr;
            DropUntrackedTarget();
            if (previous != nullptr)
            {
                previous->ReleaseReference();
            }
        }
        return *this;
    }
    HandleBase& operator=(const NullType*)
    {
        Clear();
        return *this;
    }
    void Clear()
    {
        if (mTarget != nullptr)
        {
            Object* target = mTarget;
            mTarget = nullptr;
            target->ReleaseReference();
        }
    }

    // A handle with a target holds a reference to it: no lock needed.
    bool Valid() const { return mTarget != nullptr && mTarget->IsTrackedAs(mIdentifier); }
    Object* Get() const { return mTarget; }
    // Compares identifiers only: a cleared handle still equals another handle to the same object.
    bool Equal(const HandleBase& other) const { return mIdentifier == other.mIdentifier; }
    uint64_t GetUniqueID() const { return mIdentifier; }

protected:
    uint64_t mIdentifier = kInvalidUniqueID;
    Object* mTarget = nullptr;

private:
    // A moved handle ends as a copy would: without a target the tracker no longer holds.
    void DropUntrackedTarget()
    {
        if (mTarget != nullptr && !mTarget->IsTrackedAs(mIdentifier))
        {
            Clear();
        }
    }
};

template <class T> class Handle : public HandleBase
{
public:
    Handle() = default;
    Handle(T* object) : HandleBase(object) {}
    Handle(const Handle& other) = default;
    Handle(Handle&& other) noexcept = default;
    Handle& operator=(const Handle& other) = default;
    Handle& operator=(Handle&& other) noexcept = default;
    Handle& operator=(const NullType* null)
    {
        HandleBase::operator=(null);
        return *this;
    }
    ~Handle() = default;

    T* Get() const { return static_cast<T*>(mTarget); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
};

// Re-wraps the same object as another class. No run-time type test: callers compare type identifiers
// first and cast only to the class the object really has (or a base of it).
template <class From, class To> Handle<To> HandleCast(const HandleBase& source)
{
    Handle<To> result;
    if (source.Valid())
    {
        result = Handle<To>(static_cast<To*>(static_cast<From*>(source.Get())));
    }
    return result;
}
} // namespace Tvr
