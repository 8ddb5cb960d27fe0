/*
 * Keeps one process-wide table of function pointers and forwards scope queries to it. Install
 * overwrites the table; the wrappers read it through Installed on each call, so a replacement
 * takes effect at the next query. A null pointer in the table turns into an empty handle, 0, false
 * or a skipped write, so callers need not test which accessors exist. Wrappers that take a handle
 * also stop at an invalid one before calling out.
 */
#include "engine/data/VariableScopes.h"

#include "engine/data/VariableDatabase.h"

namespace Tvr
{
namespace
{
// A function-local static is built on first use, so the table exists, with its pointers null, even
// if a query comes before any Install. The reference returned is the table itself, which is how
// Install writes to it.
VariableScopes::Access& Installed()
{
    static VariableScopes::Access sAccess;
    return sAccess;
}

Handle<VariableDatabase> CallDatabase(Handle<VariableDatabase> (*accessor)(int), int pool)
{
    return accessor != nullptr ? accessor(pool) : Handle<VariableDatabase>();
}
} // namespace

// Copies the pointers, so the caller's struct may be a temporary. Nothing is merged with the
// former table.
void VariableScopes::Install(const Access& access)
{
    Installed() = access;
}

// Refers to the live table: a reference kept across a later Install shows the new accessors.
const VariableScopes::Access& VariableScopes::Get()
{
    return Installed();
}

Handle<VariableDatabase> VariableScopes::SceneVariables(int pool)
{
    return CallDatabase(Installed().sceneVariables, pool);
}

Handle<VariableDatabase> VariableScopes::ProjectVariables(int pool)
{
    return CallDatabase(Installed().projectVariables, pool);
}

Handle<VariableDatabase> VariableScopes::SystemVariables(int pool)
{
    return CallDatabase(Installed().systemVariables, pool);
}

Handle<VariableDatabase> VariableScopes::ActionParameters(int pool)
{
    return CallDatabase(Installed().actionParameters, pool);
}

Handle<VariableDatabase> VariableScopes::NetworkVariables(int pool)
{
    return CallDatabase(Installed().networkVariables, pool);
}

Handle<VariableDatabase> VariableScopes::CopiedSceneVariables(int pool)
{
    return CallDatabase(Installed().copiedSceneVariables, pool);
}

Handle<GameObject> VariableScopes::FindSceneObject(int pool, uint64_t persistentIdentifier)
{
    const Access& access = Installed();
    // Identifier 0 means no object, so it is answered here without a search.
    if (access.findSceneObject == nullptr || persistentIdentifier == 0)
    {
        return Handle<GameObject>();
    }
    return access.findSceneObject(pool, persistentIdentifier);
}

Handle<VariableDatabase> VariableScopes::ObjectVariables(const Handle<GameObject>& object)
{
    const Access& access = Installed();
    if (access.objectVariables == nullptr || !object.Valid())
    {
        return Handle<VariableDatabase>();
    }
    return access.objectVariables(object);
}

Handle<StringObject> VariableScopes::ObjectName(const Handle<GameObject>& object)
{
    const Access& access = Installed();
    if (access.objectName == nullptr || !object.Valid())
    {
        return Handle<StringObject>();
    }
    return access.objectName(object);
}

Handle<GameObject> VariableScopes::ObjectParent(const Handle<GameObject>& object)
{
    const Access& access = Installed();
    if (access.objectParent == nullptr || !object.Valid())
    {
        return Handle<GameObject>();
    }
    return access.objectParent(object);
}

uint64_t VariableScopes::ReferenceValue(const Handle<GameObjectReference>& reference)
{
    const Access& access = Installed();
    if (access.referenceValue == nullptr || !reference.Valid())
    {
        return 0;
    }
    return access.referenceValue(reference);
}

void VariableScopes::SetReferenceValue(const Handle<GameObjectReference>& reference, uint64_t value)
{
    const Access& access = Installed();
    // Without an accessor or a valid reference the write is dropped silently.
    if (access.setReferenceValue != nullptr && reference.Valid())
    {
        access.setReferenceValue(reference, value);
    }
}

Handle<GameObjectReference> VariableScopes::CreateMonitoredReference(uint64_t value, int pool)
{
    const Access& access = Installed();
    if (access.createMonitoredReference == nullptr)
    {
        return Handle<GameObjectReference>();
    }
    return access.createMonitoredReference(value, pool);
}

bool VariableScopes::IsReadingScene(int pool)
{
    const Access& access = Installed();
    // The null test must come first: && then skips the call through a missing pointer.
    return access.isReadingScene != nullptr && access.isReadingScene(pool);
}
} // namespace Tvr
