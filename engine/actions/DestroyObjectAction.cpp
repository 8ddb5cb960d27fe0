#include "engine/actions/DestroyObjectAction.h"

#include "engine/actions/ObjectActionSupport.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("KILO");
constexpr int32_t kSETO = MakeTypeID("SETO");

const FieldInfo kFields[] = {
    MakeField(kSETO, "Object to destroy", FieldType::ObjectReference),
};
const StructDescription sDescription = {kType, "Destroy Object", "Destroys an object.", 1, kFields};
const ActionDescription sInfo = {1, &sDescription, 5};
} // namespace

DestroyObjectAction::DestroyObjectAction() : Action(kType, sInfo) {}

void DestroyObjectAction::Init()
{
    mTarget = GameObjectReference::CreateMonitoredReference(0, GetPool());
    MakeFields(sDescription);
}

void DestroyObjectAction::Run()
{
    Handle<GameObject> object = ResolveGameObjectReference(mTarget);
    Handle<Scene> scene = FindCurrentScene(GetPool());
    if (object.Valid() && scene.Valid())
    {
        scene->RemoveObject(object);
    }
}

FieldInstance* DestroyObjectAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    ShowReference(FindField(fields, sDescription, kSETO), mTarget, GetPool());
    return FieldsForInfo(duplicate);
}

void DestroyObjectAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields != nullptr && CheckFieldIntegrity(sDescription, fields))
    {
        TakeReference(FindField(fields, sDescription, kSETO), mTarget);
    }
}

void DestroyObjectAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry >= 0)
    {
        AddChildObjectReference(*archive.Get(), entry, kSETO, mTarget);
    }
}

void DestroyObjectAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (archive.Valid() && entry >= 0)
    {
        ReadChildObjectReference(*archive.Get(), entry, kSETO, mTarget);
    }
}

Handle<StringObject> DestroyObjectAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Destroy %s", GetGameObjectReferenceName(mTarget));
    return summary;
}
} // namespace Tvr
