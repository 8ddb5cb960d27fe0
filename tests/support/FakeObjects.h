#pragma once
// Stand-ins for objects of layers a test does not build, reached only through hook tables: any engine
// object can be handed out as a handle of the type the hook expects.

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

#include <cstdint>

namespace Tvr::Test
{
// A stand-in for an object reference: just the value it holds.
struct FakeReference : Object
{
    uint64_t value = 0;
};

template <class T> Handle<T> Wrap(Object* object)
{
    Handle<T> handle;
    static_cast<HandleBase&>(handle) = HandleBase(object);
    return handle;
}

template <class T> T* Unwrap(const HandleBase& handle)
{
    return static_cast<T*>(handle.Get());
}
} // namespace Tvr::Test
