#include "engine/actions/SetParentAction.h"

#include "engine/actions/ObjectActionSupport.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ATSP");
constexpr int32_t kTARG = MakeTypeID("TARG");
constexpr int32_t kPRNT = MakeTypeID("PRNT");

const FieldInfo kFields[] = {
    MakeField(kTARG, "Target object", FieldType::ObjectReference),
    MakeField(kPRNT, "Set parent to", FieldType::ObjectReference),
};
const StructDescription sDescription = {kType, "Set Parent", "Sets the parent of an object to another object.", 2,
                                        kFields};
const ActionDescription sInfo = {1, &sDescription, 5};
} // namespace

SetParentAction::SetParentAction() : Action(kType, sInfo) {}

void SetParentAction::Init()
{
    mTarget = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mParent = GameObjectReference::CreateMonitoredReference(0, GetPool());
    MakeFields(sDescription);
}

void SetParentAction::Run()
{
    Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    if (!target.Valid())
    {
        return;
    }
    Handle<GameObject> parent = ResolveGameObjectReference(mParent);
    // The object itself or one of its descendants as parent would close a cycle in the scene tree.
    if (parent.Valid() && (parent.Equal(target) || parent->IsDescendantOf(target)))
    {
        return;
    }
    target->SetParent(parent, -1);
}

FieldInstance* SetParentAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    ShowReference(FindField(fields, sDescription, kTARG), mTarget, GetPool());
    ShowReference(FindField(fields, sDescription, kPRNT), mParent, GetPool());
    return FieldsForInfo(duplicate);
}

void SetParentAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    TakeReference(FindField(fields, sDescription, kTARG), mTarget);
    TakeReference(FindField(fields, sDescription, kPRNT), mParent);
}

void SetParentAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry >= 0)
    {
        AddChildObjectReference(*archive.Get(), entry, kTARG, mTarget);
        AddChildObjectReference(*archive.Get(), entry, kPRNT, mParent);
    }
}

void SetParentAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    ReadChildObjectReference(*archive.Get(), entry, kTARG, mTarget);
    ReadChildObjectReference(*archive.Get(), entry, kPRNT, mParent);
}

Handle<StringObject> SetParentAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Make %s the parent of %s", GetGameObjectReferenceName(mParent),
                    GetGameObjectReferenceName(mTarget));
    return summary;
}
} // namespace Tvr
