#pragma once

#include "engine/core/CoreFwd.h"

#include <cstddef>

namespace Tvr
{
// The process-wide map from four-character type identifier to the factory of the kind stored under
// it. Archives rebuild their objects through it. The map is filled once at start-up on the main
// thread (RegisterTypes, engine/setup/RegisterTypes.h) and only read afterwards, so CreateByType takes no lock:
// registering while another thread creates objects is not supported.
class TypeMap
{
public:
    // A kind's static Factory(int pool): creates the object in the pool exactly as
    // ObjectTracker::CreateObject does (Init already run, reference count 0).
    using Factory = Object* (*)(int pool);

    // Replaces any factory registered earlier under the same identifier. Always true.
    static bool RegisterType(int type, Factory factory);

    // The new object, reference count 0 (the caller wraps it in a handle), or null when nothing is
    // registered under the identifier. Logs nothing: the reader that asked decides what to skip.
    static Object* CreateByType(int type, int pool);

    static bool IsRegistered(int type);
    static size_t GetRegisteredCount();
};
} // namespace Tvr
