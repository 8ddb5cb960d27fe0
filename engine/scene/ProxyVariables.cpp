#include "engine/scene/ProxyVariables.h"

#include "engine/core/ObjectIdentifier.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/SceneManager.h"

namespace Tvr
{
namespace
{
constexpr const char* kProxyNames[] = {"This/X Position",       "This/Y Position",    "This/X Scale",
                                       "This/Y Scale",          "This/Rotation",      "This/Local X Position",
                                       "This/Local Y Position", "This/Local X Scale", "This/Local Y Scale",
                                       "This/Local Rotation"};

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
    if (value == 0 || IsSpecialReferenceValue(value))
    {
        return Handle<GameObject>();
    }
    return SceneManager::FindCurrentSceneObject(pool, value);
}
} // namespace

const char* GetProxyVariableName(uint64_t identifier)
{
    return IsProxyVariable(identifier) ? kProxyNames[identifier - kFirstProxyVariable] : nullptr;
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
        return 0.0;
    }
    switch (static_cast<ProxyVariable>(identifier))
    {
    case ProxyVariable::XPosition:
        return object->GetPosition().x;
    case ProxyVariable::YPosition:
        return object->GetPosition().y;
    case ProxyVariable::XScale:
        return object->GetScale().x;
    case ProxyVariable::YScale:
        return object->GetScale().y;
    case ProxyVariable::Rotation:
        return object->GetRotation();
    case ProxyVariable::LocalXPosition:
        return object->GetLocalPosition().x;
    case ProxyVariable::LocalYPosition:
        return object->GetLocalPosition().y;
    case ProxyVariable::LocalXScale:
        return object->GetLocalScale().x;
    case ProxyVariable::LocalYScale:
        return object->GetLocalScale().y;
    case ProxyVariable::LocalRotation:
        return object->GetLocalRotation();
    }
    return 0.0;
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
    const float narrowed = static_cast<float>(value);
    switch (static_cast<ProxyVariable>(identifier))
    {
    case ProxyVariable::XPosition:
    {
        Vector2 position = object->GetPosition();
        position.x = narrowed;
        object->SetPosition(position);
        break;
    }
    case ProxyVariable::YPosition:
    {
        Vector2 position = object->GetPosition();
        position.y = narrowed;
        object->SetPosition(position);
        break;
    }
    case ProxyVariable::XScale:
    {
        Vector2 scale = object->GetScale();
        scale.x = narrowed;
        object->SetScale(scale);
        break;
    }
    case ProxyVariable::YScale:
    {
        Vector2 scale = object->GetScale();
        scale.y = narrowed;
        object->SetScale(scale);
        break;
    }
    case ProxyVariable::Rotation:
        object->SetRotation(narrowed);
        break;
    case ProxyVariable::LocalXPosition:
    {
        Vector2 position = object->GetLocalPosition();
        position.x = narrowed;
        object->SetLocalPosition(position);
        break;
    }
    case ProxyVariable::LocalYPosition:
    {
        Vector2 position = object->GetLocalPosition();
        position.y = narrowed;
        object->SetLocalPosition(position);
        break;
    }
    case ProxyVariable::LocalXScale:
    {
        Vector2 scale = object->GetLocalScale();
        scale.x = narrowed;
        object->SetLocalScale(scale);
        break;
    }
    case ProxyVariable::LocalYScale:
    {
        Vector2 scale = object->GetLocalScale();
        scale.y = narrowed;
        object->SetLocalScale(scale);
        break;
    }
    case ProxyVariable::LocalRotation:
        object->SetLocalRotation(narrowed);
        break;
    }
}
} // namespace Tvr
