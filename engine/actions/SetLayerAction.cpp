#include "engine/actions/SetLayerAction.h"

#include "engine/actions/ActionKinds.h"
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

const char* const kChanges[] = {"Move Target in front of Reference", "Move Target behind Reference"};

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
        ApplyShownObjectID(reference, field->value.objectID);
        SetText(path, "", pool);
        kind = SetLayerAction::ObjectKind;
    }
}

using Row = SettingRow<SetLayerAction>;

// One side of the move as its field: the object reference, with the folder path and the kind beside it.
template <auto Reference, auto Path, auto SideKind> Row SideSetting(SettingTag tag, const char* label)
{
    return Setting<Reference>(tag)
        .Shown(label, FieldType::ObjectReference)
        .Shows([](const SetLayerAction& action, const Row&, FieldInstance& field, int pool)
               { ShowSide(&field, action.*Reference, action.*Path, action.*SideKind, pool); })
        .Applies(
            [](SetLayerAction& action, const Row&, const FieldInstance& field, int pool)
            {
                Handle<StringObject>& path = action.*Path;
                TakeSide(&field, action.*Reference, path, action.*SideKind, pool);
            });
}

// A side's folder path: written only when set; read, without the layer-folder icon, only when the record
// holds a terminated text (otherwise the path stays as it is).
template <auto Path> Row FolderPathSetting(SettingTag tag)
{
    return NonEmptyTextSetting<Path>(tag).Reads(
        [](SetLayerAction& action, const Row&, const SettingIO& io, int index)
        {
            if (const char* path = io.archive->GetString(index))
            {
                SetText(action.*Path, SkipLayerFolderIconPrefix(path), io.pool);
            }
        });
}
} // namespace

const SettingTable<SetLayerAction>& SetLayerAction::Settings()
{
    static const Row rows[] = {
        SideSetting<&SetLayerAction::mTarget, &SetLayerAction::mTargetPath, &SetLayerAction::mTargetKind>(
            "TARG", "Target object or group"),
        SideSetting<&SetLayerAction::mReference, &SetLayerAction::mReferencePath, &SetLayerAction::mReferenceKind>(
            "LREF", "Reference object or group"),
        Setting<&SetLayerAction::mLayerChange>("LYTP").Choices("Layer change", kChanges).WrittenAt(2),
        Setting<&SetLayerAction::mTargetKind>("TATP", ObjectKind).WrittenAt(1),
        Setting<&SetLayerAction::mReferenceKind>("LRTP", ObjectKind).WrittenAt(1),
        FolderPathSetting<&SetLayerAction::mTargetPath>("TAPT").WrittenAt(3),
        FolderPathSetting<&SetLayerAction::mReferencePath>("LRPT").WrittenAt(3),
    };
    static const SettingTable<SetLayerAction> table(

        ActionFacts(kType), rows);
    return table;
}

void SetLayerAction::Init()
{
    const int pool = GetPool();
    mTarget = GameObjectReference::CreateMonitoredReference(0, pool);
    mReference = GameObjectReference::CreateMonitoredReference(0, pool);
    mTargetPath = StringObject::CreateFromCString("", pool);
    mReferencePath = StringObject::CreateFromCString("", pool);
    ActionKind::Init();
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
