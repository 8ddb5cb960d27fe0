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
        object->SetPosition(WithX(object->GetPosition(), narrowed));
        break;
    case ProxyVariable::YPosition:
        object->SetPosition(WithY(object->GetPosition(), narrowed));
        break;
    case ProxyVariable::XScale:
        object->SetScale(WithX(object->GetScale(), narrowed));
        break;
    case ProxyVariable::YScale:
        object->SetScale(WithY(object->GetScale(), narrowed));
        break;
    case ProxyVariable::Rotation:
        object->SetRotation(narrowed);
        break;
    case ProxyVariable::LocalXPosition:
        object->SetLocalPosition(WithX(object->GetLocalPosition(), narrowed));
        break;
    case ProxyVariable::LocalYPosition:
        object->SetLocalPosition(WithY(object->GetLocalPosition(), narrowed));
        break;
    case ProxyVariable::LocalXScale:
        object->SetLocalScale(WithX(object->GetLocalScale(), narrowed));
        break;
    case ProxyVariable::LocalYScale:
        object->SetLocalScale(WithY(object->GetLocalScale(), narrowed));
        break;
    case ProxyVariable::LocalRotation:
        object->SetLocalRotation(narrowed);
        break;
    }
}
} // namespace Tvr
