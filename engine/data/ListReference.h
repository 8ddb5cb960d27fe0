#pragma once

#include "engine/core/Handle.h"

#include <cstdint>

struct FieldInfo;
struct FieldInstance;

namespace Tvr
{
class GameObject;
class GameObjectReference;
class ListDatabase;

// Where a list database is found; the same values a list database records about its owner.
enum class ListSourceKind : uint32_t
{
    Scene = 0,
    Project = 1,
    None = 2,
    GameObject = 3,
    Session = 5,
};

// One list together with the place its database lives. Holds identifiers only and is resolved on each
// use, so it follows scene changes and never keeps a database alive.
class ListReference
{
public:
    // The stored form: 24 bytes, little-endian.
    struct Info
    {
        uint64_t list;
        uint32_t sourceKind;
        uint32_t padding;
        uint64_t object;
    };
    static_assert(sizeof(Info) == 24, "the stored record is 24 bytes");

    // Empty when the place has no database now. The list itself is not looked up.
    Handle<ListDatabase> GetSourceDatabase(int pool) const;

    Info SerializeToInfo() const;
    // A null record gives list 0, source kind 2 and no object reference.
    void DeserializeFromInfo(const Info* record, int pool);
    void DeserializeFromInfo(const Info& record, int pool);

    void InitFieldInstance(FieldInstance* instance, const FieldInfo* info) const;
    void UpdateByFieldInstance(const FieldInstance* instance, const FieldInfo* info, int pool);

    // Searches the object's own lists, the current scene's, the project's and the session's, in that
    // order; the name may be a full name or the tail of a folder path, ignoring ASCII case.
    static ListReference FindListByName(const char* name, Handle<GameObject> object, int pool);
    // The database FindListByName's reference would reach (GetSourceDatabase), and the list, without
    // making the reference: for lookups that run every frame. Empty, with list 0, when none is found.
    static Handle<ListDatabase> FindListDatabaseByName(const char* name, const Handle<GameObject>& object, int pool,
                                                       uint64_t& list);

    uint64_t mList = 0;
    uint32_t mSourceKind = static_cast<uint32_t>(ListSourceKind::None);
    Handle<GameObjectReference> mObject;
};
} // namespace Tvr
