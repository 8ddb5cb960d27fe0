/*
 * Turns a list identifier plus a source kind into the database that holds the list, and turns a
 * name into such a pair. Databases are reached through the function table from GetListServices,
 * whose entries may be null; a null entry counts as a place without lists. Name searches go
 * through SearchByName, whose result becomes either a storable reference or a database handle. The
 * remaining methods carry the same three fields to and from the stored record and the editable
 * field instance.
 */
#include "engine/data/ListReference.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Fields.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/ListServices.h"
#include "engine/data/VariableScopes.h"

namespace Tvr
{
namespace
{
Handle<ListDatabase> SceneLists(int pool)
{
    const ListServices& services = GetListServices();
    return services.getCurrentSceneLists != nullptr ? services.getCurrentSceneLists(pool) : Handle<ListDatabase>();
}

Handle<ListDatabase> ProjectLists(int pool)
{
    const ListServices& services = GetListServices();
    return services.getProjectLists != nullptr ? services.getProjectLists(pool) : Handle<ListDatabase>();
}

// An invalid object gives an empty handle, so callers can pass on the result of a failed object
// lookup unchecked.
Handle<ListDatabase> ObjectLists(const Handle<GameObject>& object)
{
    const ListServices& services = GetListServices();
    if (!object.Valid() || services.getObjectLists == nullptr)
    {
        return Handle<ListDatabase>();
    }
    return services.getObjectLists(object);
}

Handle<ListDatabase> SessionLists(int pool)
{
    const ListServices& services = GetListServices();
    return services.getSessionLists != nullptr ? services.getSessionLists(pool) : Handle<ListDatabase>();
}

// 0 stands both for no database and for no match, so callers need a single test; a list identifier
// of 0 therefore never counts as found.
uint64_t SearchDatabase(const Handle<ListDatabase>& database, const char* name)
{
    return database.Valid() ? database->GetListByPartialName(name) : 0;
}

struct FoundList
{
    uint64_t list = 0;
    ListSourceKind kind = ListSourceKind::None;
    Handle<ListDatabase> database;
};

// The object's own lists, then the scene's, the project's and the session's.
FoundList SearchByName(const char* name, const Handle<GameObject>& object, int pool)
{
    Handle<ListDatabase> objectLists = ObjectLists(object);
    if (uint64_t list = SearchDatabase(objectLists, name); list != 0)
    {
        return FoundList{list, ListSourceKind::GameObject, objectLists};
    }
    // All three databases are fetched while this array is built, even if the scene already has a
    // match. A match in the object's own lists returns before that cost.
    const std::pair<Handle<ListDatabase>, ListSourceKind> places[] = {
        {SceneLists(pool), ListSourceKind::Scene},
        {ProjectLists(pool), ListSourceKind::Project},
        {SessionLists(pool), ListSourceKind::Session},
    };
    for (const auto& [database, kind] : places)
    {
        // The first place with any match wins: a path-tail match in the scene hides a full-name
        // match in the project.
        if (uint64_t list = SearchDatabase(database, name); list != 0)
        {
            return FoundList{list, kind, database};
        }
    }
    return FoundList{};
}
} // namespace

Handle<ListDatabase> ListReference::GetSourceDatabase(int pool) const
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    if (!root.Valid())
    {
        return Handle<ListDatabase>();
    }
    // The kind is a raw number that may come from stored data, so values without a case, such as 2
    // (None) or 4, end in the default and give an empty handle.
    switch (static_cast<ListSourceKind>(mSourceKind))
    {
    case ListSourceKind::Scene:
        return SceneLists(pool);
    case ListSourceKind::Project:
        return ProjectLists(pool);
    case ListSourceKind::GameObject:
    {
        // An object's lists are reachable only while a current scene database exists, because the
        // object is looked up again in the scene on each call.
        if (!mObject.Valid() || !SceneLists(pool).Valid())
        {
            return Handle<ListDatabase>();
        }
        return ObjectLists(VariableScopes::FindSceneObject(pool, VariableScopes::ReferenceValue(mObject)));
    }
    case ListSourceKind::Session:
        return SessionLists(pool);
    default:
        return Handle<ListDatabase>();
    }
}

ListReference::Info ListReference::SerializeToInfo() const
{
    Info info{};
    info.list = mList;
    info.sourceKind = mSourceKind;
    info.padding = 0;
    // 0 means no object; DeserializeFromInfo creates no reference for it.
    info.object = mObject.Valid() ? VariableScopes::ReferenceValue(mObject) : 0;
    return info;
}

void ListReference::DeserializeFromInfo(const Info* record, int pool)
{
    // Cleared before anything else, so that a null record or one with object 0 cannot keep the
    // previous owner.
    mObject.Clear();
    if (record == nullptr)
    {
        mList = 0;
        mSourceKind = static_cast<uint32_t>(ListSourceKind::None);
        return;
    }
    mList = record->list;
    mSourceKind = record->sourceKind;
    if (record->object != 0)
    {
        mObject = VariableScopes::CreateMonitoredReference(record->object, pool);
    }
}

void ListReference::DeserializeFromInfo(const Info& record, int pool)
{
    DeserializeFromInfo(&record, pool);
}

void ListReference::InitFieldInstance(FieldInstance* instance, const FieldInfo*) const
{
    if (instance == nullptr)
    {
        return;
    }
    instance->value.identifier = mList;
    instance->listSource = static_cast<int32_t>(mSourceKind);
    // Stays 0 when there is no object reference or no service to translate it.
    instance->listOwner = 0;
    const ListServices& services = GetListServices();
    if (mObject.Valid() && services.getObjectIDFromReference != nullptr)
    {
        instance->listOwner =
            services.getObjectIDFromReference(mObject, static_cast<const HandleBase&>(mObject).Get()->GetPool());
    }
}

void ListReference::UpdateByFieldInstance(const FieldInstance* instance, const FieldInfo*, int pool)
{
    if (instance == nullptr)
    {
        return;
    }
    mList = instance->value.identifier;
    mSourceKind = static_cast<uint32_t>(instance->listSource);
    // Only -1 drops the reference. Any other number, 0 included, goes to the service below with a
    // reference object to fill in.
    if (instance->listOwner == -1)
    {
        mObject.Clear();
        return;
    }
    const ListServices& services = GetListServices();
    if (!mObject.Valid())
    {
        mObject = VariableScopes::CreateMonitoredReference(0, pool);
    }
    else
    {
        // Resets the existing reference object in place, so if the service is absent it holds 0
        // instead of the former owner.
        VariableScopes::SetReferenceValue(mObject, 0);
    }
    if (mObject.Valid() && services.setReferenceFromObjectID != nullptr)
    {
        services.setReferenceFromObjectID(mObject, instance->listOwner);
    }
}

ListReference ListReference::FindListByName(const char* name, Handle<GameObject> object, int pool)
{
    ListReference result;
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    if (name == nullptr || !root.Valid())
    {
        return result;
    }
    const FoundList found = SearchByName(name, object, pool);
    if (found.list == 0)
    {
        return result;
    }
    result.mList = found.list;
    result.mSourceKind = static_cast<uint32_t>(found.kind);
    const ListServices& services = GetListServices();
    // This kind comes only from a match in ObjectLists, which requires a valid object, so the
    // object can be dereferenced here.
    if (found.kind == ListSourceKind::GameObject && services.getObjectPersistentID != nullptr)
    {
        result.mObject = VariableScopes::CreateMonitoredReference(
            services.getObjectPersistentID(object), static_cast<const HandleBase&>(object).Get()->GetPool());
    }
    return result;
}

Handle<ListDatabase> ListReference::FindListDatabaseByName(const char* name, const Handle<GameObject>& object, int pool,
                                                           uint64_t& list)
{
    // Set before the early returns, so the caller never reads a leftover value.
    list = 0;
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    if (name == nullptr || !root.Valid())
    {
        return Handle<ListDatabase>();
    }
    const FoundList found = SearchByName(name, object, pool);
    list = found.list;
    // Also covers a failed search: the kind is then None, the database empty and the list 0.
    if (found.kind != ListSourceKind::GameObject)
    {
        return found.database;
    }
    // As a reference to the object would reach it: through the current scene, by persistent identifier.
    const ListServices& services = GetListServices();
    if (services.getObjectPersistentID == nullptr || !SceneLists(pool).Valid())
    {
        return Handle<ListDatabase>();
    }
    return ObjectLists(VariableScopes::FindSceneObject(pool, services.getObjectPersistentID(object)));
}
} // namespace Tvr
