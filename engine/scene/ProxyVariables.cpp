/*
 * Turns a numeric variable identifier into a read or write of one value of a game object's
 * transform. The identifier picks a row in a constant table of accessor pairs, and the owner
 * reference is resolved to an object of the pool's current scene on each call. Reading and writing
 * pass the same two checks, identifier first and object second, before the table is touched. No
 * handle or value is kept between calls.
 */
#include "engine/scene/ProxyVariables.h"

#include "engine/core/ObjectIdentifier.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/SceneManager.h"

#include <iterator>

namespace Tvr
{
namespace
{
// Works on its own copy of the vector, so a setter can replace one axis and hand the other back as
// it was read.
Vector2 WithX(Vector2 vector, float x)
{
    vector.x = x;
    return vector;
}

Vector2 WithY(Vector2 vector, float y)
{
    vector.y = y;
    return vector;
}

// Each proxy variable, in identifier order: its name and how it reads and writes the object's transform.
struct ProxyAccess
{
    const char* name;
    // A plain function pointer suffices because the lambdas in the table capture nothing.
    float (*get)(const GameObject& object);
    void (*set)(GameObject& object, float value);
};

// The row is the identifier minus kFirstProxyVariable: identifier 7 gives row 6, "This/Local Y
// Position". Rows must keep the order of the ProxyVariable enumerators.
constexpr ProxyAccess kProxies[] = {
    {"This/X Position", [](const GameObject& object) { return object.GetPosition().x; },
     [](GameObject& object, float value) { object.SetPosition(WithX(object.GetPosition(), value)); }},
    {"This/Y Position", [](const GameObject& object) { return object.GetPosition().y; },
     [](GameObject& object, float value) { object.SetPosition(WithY(object.GetPosition(), value)); }},
    {"This/X Scale", [](const GameObject& object) { return object.GetScale().x; },
     [](GameObject& object, float value) { object.SetScale(WithX(object.GetScale(), value)); }},
    {"This/Y Scale", [](const GameObject& object) { return object.GetScale().y; },
     [](GameObject& object, float value) { object.SetScale(WithY(object.GetScale(), value)); }},
    {"This/Rotation", [](const GameObject& object) { return object.GetRotation(); },
     [](GameObject& object, float value) { object.SetRotation(value); }},
    {"This/Local X Position", [](const GameObject& object) { return object.GetLocalPosition().x; },
     [](GameObject& object, float value) { object.SetLocalPosition(WithX(object.GetLocalPosition(), value)); }},
    {"This/Local Y Position", [](const GameObject& object) { return object.GetLocalPosition().y; },
     [](GameObject& object, float value) { object.SetLocalPosition(WithY(object.GetLocalPosition(), value)); }},
    {"This/Local X Scale", [](const GameObject& object) { return object.GetLocalScale().x; },
     [](GameObject& object, float value) { object.SetLocalScale(WithX(object.GetLocalScale(), value)); }},
    {"This/Local Y Scale", [](const GameObject& object) { return object.GetLocalScale().y; },
     [](GameObject& object, float value) { object.SetLocalScale(WithY(object.GetLocalScale(), value)); }},
    {"This/Local Rotation", [](const GameObject& object) { return object.GetLocalRotation(); },
     [](GameObject& object, float value) { object.SetLocalRotation(value); }},
};
// Checks the row count, 10 - 1 + 1 = 10, but not the order: two swapped rows would still compile.
static_assert(std::size(kProxies) == kLastProxyVariable - kFirstProxyVariable + 1);

// Must pass before the table is indexed: for identifier 0 the unsigned subtraction would wrap
// round to a huge row.
bool IsProxyVariable(uint64_t identifier)
{
    return identifier >= kFirstProxyVariable && identifier <= kLastProxyVariable;
}

Handle<GameObject> FindOwnerObject(const Handle<GameObjectReference>& owner, int pool)
{
    if (!owner.Valid())
    {
        return Handle<GameObject>();
    }
    const uint64_t value = owner->GetValue();
    // Zero and the special reference values are turned away before the scene is searched.
    if (value == 0 || IsSpecialReferenceValue(value))
    {
        return Handle<GameObject>();
    }
    return SceneManager::FindCurrentSceneObject(pool, value);
}
} // namespace

const char* GetProxyVariableName(uint64_t identifier)
{
    return IsProxyVariable(identifier) ? kProxies[identifier - kFirstProxyVariable].name : nullptr;
}

double GetGameObjectProxyVariable(uint64_t identifier, Handle<GameObjectReference> owner, int pool)
{
    if (!IsProxyVariable(identifier))
    {
        return 0.0;
    }
    Handle<GameObject> object = FindOwnerObject(owner, pool);
    if (!object.Valid())
    {
        // A transform value can be 0 as well, so the caller can't tell a missing object from the
        // result.
        return 0.0;
    }
    return kProxies[identifier - kFirstProxyVariable].get(*object.Get());
}

void SetGameObjectProxyVariable(double value, uint64_t identifier, Handle<GameObjectReference> owner, int pool)
{
    if (!IsProxyVariable(identifier))
    {
        return;
    }
    Handle<GameObject> object = FindOwnerObject(owner, pool);
    if (!object.Valid())
    {
        return;
    }
    // The float cast rounds: 16777217.0 reaches the setter as 16777216.
    kProxies[identifier - kFirstProxyVariable].set(*object.Get(), static_cast<float>(value));
}
} // namespace Tvr
