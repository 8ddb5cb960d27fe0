#pragma once

#include "engine/core/CoreFwd.h"

#include <cstdint>

namespace Tvr
{
// A counted reference to an engine object, valid only while the object tracker still holds the
// target's identifier. A null target means the handle holds no reference: a copy of a handle whose
// object is already gone takes none, and so releases none.
class HandleBase
{
public:
    HandleBase() = default;
    HandleBase(Object* object);
    HandleBase(const HandleBase& other);
    virtual ~HandleBase();

    HandleBase& operator=(const HandleBase& other);
    HandleBase& operator=(const NullType*);
    void Clear();

    bool Valid() const;
    Object* Get() const { return mTarget; }
    // Compares identifiers only: a cleared handle still equals another handle to the same object.
    bool Equal(const HandleBase& other) const { return mIdentifier == other.mIdentifier; }
    uint64_t GetUniqueID() const { return mIdentifier; }

protected:
    uint64_t mIdentifier = kInvalidUniqueID;
    Object* mTarget = nullptr;

private:
    void CopyFrom(const HandleBase& other);
};

template <class T> class Handle : public HandleBase
{
public:
    Handle() = default;
    Handle(T* object) : HandleBase(object) {}
    Handle(const Handle& other) = default;
    Handle& operator=(const Handle& other) = default;
    Handle& operator=(const NullType* null)
    {
        HandleBase::operator=(null);
        return *this;
    }
    ~Handle() override = default;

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
