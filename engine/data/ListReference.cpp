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

uint64_t SearchDatabase(const Handle<ListDatabase>& database, const char* name)
{
    return database.Valid() ? database->GetListByPartialName(name) : 0;
}
} // namespace

Handle<ListDatabase> ListReference::GetSourceDatabase(int pool) const
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    if (!root.Valid())
    {
        return Handle<ListDatabase>();
    }
    switch (static_cast<ListSourceKind>(mSourceKind))
    {
    case ListSourceKind::Scene:
        return SceneLists(pool);
    case ListSourceKind::Project:
        return ProjectLists(pool);
    case ListSourceKind::GameObject:
    {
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
    info.object = mObject.Valid() ? VariableScopes::ReferenceValue(mObject) : 0;
    return info;
}

void ListReference::DeserializeFromInfo(const Info* record, int pool)
{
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
    const ListServices& services = GetListServices();

    Handle<ListDatabase> objectLists = ObjectLists(object);
    if (uint64_t list = SearchDatabase(objectLists, name); list != 0)
    {
        result.mList = list;
        result.mSourceKind = static_cast<uint32_t>(ListSourceKind::GameObject);
        if (services.getObjectPersistentID != nullptr)
        {
            result.mObject = VariableScopes::CreateMonitoredReference(
                services.getObjectPersistentID(object), static_cast<const HandleBase&>(object).Get()->GetPool());
        }
        return result;
    }
    const std::pair<Handle<ListDatabase>, ListSourceKind> places[] = {
        {SceneLists(pool), ListSourceKind::Scene},
        {ProjectLists(pool), ListSourceKind::Project},
        {SessionLists(pool), ListSourceKind::Session},
    };
    for (const auto& [database, kind] : places)
    {
        if (uint64_t list = SearchDatabase(database, name); list != 0)
        {
            result.mList = list;
            result.mSourceKind = static_cast<uint32_t>(kind);
            return result;
        }
    }
    return result;
}
} // namespace Tvr
