#include "engine/components/ClipViewComponent.h"

#include "engine/components/ComponentArchive.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/scene/GameObjectReference.h"

namespace Tvr
{
namespace
{
constexpr int32_t kFieldFocal = ClipViewComponent::kTagFocal;
constexpr int32_t kFieldFeather = ClipViewComponent::kTagFeather;
constexpr int32_t kFieldPassClicks = ClipViewComponent::kTagPassClicks;
// The scene's objects only: no roles, no channels.
constexpr int32_t kReferenceModeSceneObjects = 2;

const FieldInfo kFields[] = {
    {kFieldFocal, "Focal point", FieldType::ObjectReference, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kFieldFeather, "Feather", FieldType::Float, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kFieldPassClicks, "Pass clicks through", FieldType::Boolean, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
};
const StructDescription sDescription = {MakeTypeID("CLPV"), "Clipped View",
                                        "Draws objects under the focal point into a region defined by this object.", 3,
                                        kFields};
} // namespace

ClipViewComponent::ClipViewComponent() : mFields(sDescription) {}

ClipViewComponent::~ClipViewComponent() = default;

int32_t& ClipViewComponent::FocalKindWord(FieldInstance& field)
{
    return field.listSource;
}

int32_t ClipViewComponent::FocalKindWord(const FieldInstance& field)
{
    return field.listSource;
}

void ClipViewComponent::Init()
{
    mFocalPoint = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mFocalPointKind = 0;
    mFeather = 0.0f;
    mPassClicksThrough = false;
    mMeshFeather = -1.0f;
    mFields.Make();
    if (FieldInstance* focal = mFields.Own(kFieldFocal))
    {
        focal->referenceMode = kReferenceModeSceneObjects;
    }
}

void ClipViewComponent::Shutdown()
{
    mFields.Free();
}

FieldInstance* ClipViewComponent::GetInfo(bool duplicate)
{
    FieldInstance* fields = mFields.Data();
    if (FieldInstance* focal = mFields.Find(fields, kFieldFocal))
    {
        focal->value.objectID = GetObjectIDFromReference(mFocalPoint, GetPool());
        FocalKindWord(*focal) = mFocalPointKind;
    }
    if (FieldInstance* feather = mFields.Find(fields, kFieldFeather))
    {
        feather->value.number = mFeather;
    }
    if (FieldInstance* pass = mFields.Find(fields, kFieldPassClicks))
    {
        pass->value.boolean = mPassClicksThrough;
    }
    return mFields.Give(duplicate);
}

void ClipViewComponent::UpdateInfo(const FieldInstance* fields)
{
    if (!mFields.Accepts(fields))
    {
        return;
    }
    if (const FieldInstance* focal = mFields.Find(fields, kFieldFocal); focal != nullptr && focal->modified)
    {
        mFocalPointKind = FocalKindWord(*focal);
        SetGameObjectReferenceFromObjectID(mFocalPoint, focal->value.objectID);
    }
    if (const FieldInstance* feather = mFields.Find(fields, kFieldFeather))
    {
        mFeather = feather->value.number < 0.0f ? 0.0f : feather->value.number;
    }
    if (const FieldInstance* pass = mFields.Find(fields, kFieldPassClicks))
    {
        mPassClicksThrough = pass->value.boolean;
    }
}

const StructDescription* ClipViewComponent::Describe()
{
    return &sDescription;
}

int ClipViewComponent::Serialize(Handle<Archive> archive, int parent, bool) const
{
    const int entry = AddComponentEntry(archive, kTypeIdentifier, parent);
    if (entry < 0)
    {
        return -1;
    }
    AddReferenceValue(*archive.Get(), kTagFocal, entry, mFocalPoint);
    archive->AddValue(kTagFocalKind, entry, mFocalPointKind);
    archive->AddValue(kTagFeather, entry, mFeather);
    archive->AddFlag(kTagPassClicks, entry, mPassClicksThrough);
    return entry;
}

void ClipViewComponent::Deserialize(Handle<Archive> archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const Archive& stored = *archive.Get();
    ReadReferenceValue(stored, entry, kTagFocal, mFocalPoint);
    mFocalPointKind = 0;
    ReadComponentChild(stored, entry, kTagFocalKind, mFocalPointKind);
    mFeather = 0.0f;
    ReadComponentChild(stored, entry, kTagFeather, mFeather);
    mPassClicksThrough = false;
    ReadComponentFlag(stored, entry, kTagPassClicks, mPassClicksThrough);
}
} // namespace Tvr
