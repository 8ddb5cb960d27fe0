#pragma once
// Engine core: the object model and the services every other folder stands on.
//   ObjectMutex, ScopedObjectMutex  the engine's lock and its guard
//   Object                          root of every engine object: reference count, slot, pool
//   HandleBase, Handle<T>           counted references that know whether their target still exists
//   ObjectTracker                   the process-wide table of object pools
//   DescribableObject               an object whose fields an editor can list and edit: the base of
//                                   components, actions and import settings
//   TypeMap                         four-character type identifier -> factory
//   Archive                         the binary container of every engine document
//   StringObject                    the engine's reference-counted string
//   Vector2, Color, Region          geometry and colour values
//   Log functions                   LogMessage, LogError, Assert, AssertWarning (Log.h)

#include <cstdint>

namespace Tvr
{
class ObjectMutex;
class ScopedObjectMutex;
class Object;
class HandleBase;
template <class T> class Handle;
class ObjectTracker;
class DescribableObject;
class TypeMap;
class Archive;
class StringObject;
struct Vector2;
struct Color;
class Region;

struct NullType
{
};

// Four letters packed with the first in the most significant byte: MakeTypeID("BUTT") == 0x42555454.
constexpr int32_t MakeTypeID(const char (&letters)[5])
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(letters[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(letters[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(letters[2])) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(letters[3])));
}

// The identifier of an object in no pool, and of an empty handle.
constexpr uint64_t kInvalidUniqueID = ~uint64_t(0);
} // namespace Tvr
