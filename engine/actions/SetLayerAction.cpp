#include "engine/actions/SetLayerAction.h"

#include "engine/actions/ObjectActionSupport.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLayers.h"

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ATSL");
constexpr int32_t kTARG = MakeTypeID("TARG");
constexpr int32_t kLREF = MakeTypeID("LREF");
constexpr int32_t kLYTP = MakeTypeID("LYTP");
constexpr int32_t kTATP = MakeTypeID("TATP");
constexpr int32_t kLRTP = MakeTypeID("LRTP");
constexpr int32_t kTAPT = MakeTypeID("TAPT");
constexpr int32_t kLRPT = MakeTypeID("LRPT");

const char* const kChanges[] = {"Move Target in front of Reference", "Move Target behind Reference"};

const FieldInfo kFields[] = {
    MakeField(kTARG, "Target object or group", FieldType::ObjectReference),
    MakeField(kLREF, "Reference object or group", FieldType::ObjectReference),
    MakeField(kLYTP, "Layer change", FieldType::StringList, kChanges, 2),
};
const StructDescription sDescription = {kType, "Set Layer",
                                        "Moves an object in front or behind another reference object.", 3, kFields};
const ActionDescription sInfo = {1, &sDescription, 3};

bool IsThisLayerFolder(const Handle<GameObjectReference>& reference)
{
    return reference.Valid() &&
           reference->GetValue() == static_cast<uint64_t>(GameObjectReference::SpecialReferenceValues::ThisLayerFolder);
}

// The editor's field for a reference that may also be a folder: its kind, and the identifier or the path.
void ShowSide(FieldInstance* field, const Handle<GameObjectReference>& reference, const Handle<StringObject>& path,
              int32_t kind, int pool)
{
    if (field == nullptr)
    {
        return;
    }
    field->referenceMode = 1;
    field->referenceIsText = kind;
    if (kind == SetLayerAction::FolderKind)
    {
        field->value.text = path.Valid() ? path->CString() : "";
    }
    else
    {
        field->value.objectID = GetObjectIDFromReference(reference, pool);
    }
}

void TakeSide(const FieldInstance* field, const Handle<GameObjectReference>& reference, Handle<StringObject>& path,
              int32_t& kind, int pool)
{
    if (field == nullptr || !field->modified)
    {
        return;
    }
    if (field->referenceIsText == SetLayerAction::FolderKind && field->value.text != nullptr)
    {
        SetText(path, field->value.text, pool);
        reference->SetValue(0);
        kind = SetLayerAction::FolderKind;
    }
    else if (field->referenceIsText == SetLayerAction::ObjectKind)
    {
        SetGameObjectReferenceFromObjectID(reference, field->value.objectID);
        SetText(path, "", pool);
        kind = SetLayerAction::ObjectKind;
    }
}
} // namespace

SetLayerAction::SetLayerAction() : Action(kType, sInfo) {}

void SetLayerAction::Init()
{
    const int pool = GetPool();
    mTarget = GameObjectReference::CreateMonitoredReference(0, pool);
    mReference = GameObjectReference::CreateMonitoredReference(0, pool);
    mTargetPath = StringObject::CreateFromCString("", pool);
    mReferencePath = StringObject::CreateFromCString("", pool);
    MakeFields(sDescription);
}

void SetLayerAction::SetTargetFolder(const char* path)
{
    SetText(mTargetPath, path, GetPool());
    mTarget->SetValue(0);
    mTargetKind = FolderKind;
}

void SetLayerAction::SetReferenceFolder(const char* path)
{
    SetText(mReferencePath, path, GetPool());
    mReference->SetValue(0);
    mReferenceKind = FolderKind;
}

bool SetLayerAction::ResolveSide(const Handle<GameObjectReference>& reference, Handle<StringObject>& path, uint64_t& id)
{
    id = 0;
    if (IsThisLayerFolder(reference))
    {
        const char* owner = ResolveIndirectFolderPath(reference);
        SetText(path, owner != nullptr ? owner : "", GetPool());
    }
    else
    {
        const Handle<GameObject> object = ResolveGameObjectReference(reference);
        id = object.Valid() ? object->GetUniqueID() : 0;
    }
    return id != 0 || HasText(path);
}

void SetLayerAction::Run()
{
    uint64_t targetID = 0;
    uint64_t referenceID = 0;
    if (!ResolveSide(mTarget, mTargetPath, targetID) || !ResolveSide(mReference, mReferencePath, referenceID))
    {
        return;
    }
    Handle<Scene> scene = FindCurrentScene(GetPool());
    if (scene.Valid())
    {
        scene->MoveLayer(mTargetPath, targetID, mReferencePath, referenceID, mLayerChange == 1);
    }
}

FieldInstance* SetLayerAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    const int pool = GetPool();
    ShowSide(FindField(fields, sDescription, kTARG), mTarget, mTargetPath, mTargetKind, pool);
    ShowSide(FindField(fields, sDescription, kLREF), mReference, mReferencePath, mReferenceKind, pool);
    if (FieldInstance* change = FindField(fields, sDescription, kLYTP))
    {
        change->value.integer = mLayerChange;
    }
    return FieldsForInfo(duplicate);
}

void SetLayerAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    const int pool = GetPool();
    TakeSide(FindField(fields, sDescription, kTARG), mTarget, mTargetPath, mTargetKind, pool);
    TakeSide(FindField(fields, sDescription, kLREF), mReference, mReferencePath, mReferenceKind, pool);
    mLayerChange = FindField(fields, sDescription, kLYTP)->value.integer;
}

void SetLayerAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry < 0)
    {
        return;
    }
    AddChildObjectReference(*archive.Get(), entry, kTARG, mTarget);
    AddChildObjectReference(*archive.Get(), entry, kLREF, mReference);
    archive->AddValue(kTATP, entry, mTargetKind);
    archive->AddValue(kLRTP, entry, mReferenceKind);
    archive->AddValue(kLYTP, entry, mLayerChange);
    if (HasText(mTargetPath))
    {
        WriteTextChild(archive, kTAPT, entry, mTargetPath);
    }
    if (HasText(mReferencePath))
    {
        WriteTextChild(archive, kLRPT, entry, mReferencePath);
    }
}

void SetLayerAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const int pool = GetPool();
    ReadChildObjectReference(*archive.Get(), entry, kTARG, mTarget);
    ReadChildObjectReference(*archive.Get(), entry, kLREF, mReference);
    mTargetKind = ReadChildInt32(*archive.Get(), entry, kTATP, 0);
    mReferenceKind = ReadChildInt32(*archive.Get(), entry, kLRTP, 0);
    mLayerChange = ReadChildInt32(*archive.Get(), entry, kLYTP, 0);
    if (const char* path = ReadTextChild(archive, kTAPT, entry))
    {
        SetText(mTargetPath, SkipLayerFolderIconPrefix(path), pool);
    }
    if (const char* path = ReadTextChild(archive, kLRPT, entry))
    {
        SetText(mReferencePath, SkipLayerFolderIconPrefix(path), pool);
    }
}

const char* SetLayerAction::Label(const Handle<GameObjectReference>& reference, const Handle<StringObject>& path,
                                  int32_t kind) const
{
    if (kind == FolderKind)
    {
        return path.Valid() ? path->CString() : "????";
    }
    if (kind != ObjectKind)
    {
        return "????";
    }
    if (const char* owner = ResolveIndirectFolderPath(reference))
    {
        return owner;
    }
    return GetGameObjectReferenceName(reference);
}

Handle<StringObject> SetLayerAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Format(mLayerChange == 0 ? "Move %s in front of %s" : "Move %s behind %s",
                    Label(mTarget, mTargetPath, mTargetKind), Label(mReference, mReferencePath, mReferenceKind));
    return summary;
}
} // namespace Tvr
