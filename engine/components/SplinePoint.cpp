#include "engine/components/SplinePoint.h"

#include "engine/components/ComponentArchive.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace Tvr
{
namespace
{
constexpr int32_t kTypeSPGO = MakeTypeID("SPGO");
} // namespace

void SplinePoint::Init()
{
    mReference = GameObjectReference::CreateMonitoredReference(0, GetPool());
}

void SplinePoint::SetPositionGameObject(uint64_t persistentIdentifier)
{
    mReference = GameObjectReference::CreateMonitoredReference(persistentIdentifier, GetPool());
}

uint64_t SplinePoint::GetPositionGameObjectIdentifier() const
{
    return mReference.Valid() ? mReference->GetValue() : 0;
}

Handle<GameObject> SplinePoint::FindObject() const
{
    const Handle<SceneManager> manager = SceneManager::GetForPool(GetPool());
    const Handle<Scene> scene = manager.Valid() ? manager->GetCurrentScene() : Handle<Scene>();
    return scene.Valid() ? scene->FindObjectByReference(mReference) : Handle<GameObject>();
}

Vector2 SplinePoint::GetPosition() const
{
    const Handle<GameObject> object = FindObject();
    return object.Valid() ? object->LocalToWorldSpace(Vector2::ZERO) : Vector2::ZERO;
}

Vector2 SplinePoint::GetLocalPosition() const
{
    const Handle<GameObject> object = FindObject();
    return object.Valid() ? object->GetLocalPosition() : Vector2::ZERO;
}

void SplinePoint::SetPosition(const Vector2& world)
{
    const Handle<GameObject> object = FindObject();
    if (object.Valid())
    {
        object->SetLocalPosition(object->WorldToLocalSpace(world));
    }
}

void SplinePoint::SetLocalPosition(const Vector2& local)
{
    const Handle<GameObject> object = FindObject();
    if (object.Valid())
    {
        object->SetLocalPosition(local);
    }
}

void SplinePoint::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    if (archive.Valid())
    {
        archive->AddValue(kTypeSPGO, parent, GetPositionGameObjectIdentifier());
    }
}

void SplinePoint::Deserialize(const Handle<Archive>& archive, int entry)
{
    uint64_t value = 0;
    if (archive.Valid() && entry >= 0)
    {
        ReadComponentChild(*archive.Get(), entry, kTypeSPGO, value);
    }
    if (!mReference.Valid())
    {
        mReference = GameObjectReference::CreateMonitoredReference(value, GetPool());
    }
    mReference->SetValue(value);
}
} // namespace Tvr
