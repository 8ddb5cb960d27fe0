#include "engine/actions/SetupSaveGameUIAction.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/game/SaveGameManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionValues.h"

#include <cstdio>
#include <ctime>
#include <utility>

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("SVUI");
constexpr int32_t kTypeSLOT = MakeTypeID("SLOT");
constexpr int32_t kTypeFILL = MakeTypeID("FILL");
constexpr int32_t kTypeEMPY = MakeTypeID("EMPY");
constexpr int32_t kTypeDATE = MakeTypeID("DATE");

const FieldInfo kFields[] = {
    MakeField(kTypeSLOT, "Slot", FieldType::Integer),
    MakeField(kTypeFILL, "Object to enable if slot is filled", FieldType::ObjectReference),
    MakeField(kTypeEMPY, "Object to enable if slot is empty", FieldType::ObjectReference),
    MakeField(kTypeDATE, "Time stamp text box", FieldType::ObjectReference),
};
const StructDescription sDescription = {kType, "Setup Save Game UI", "Manipulate objects based on save game meta data.",
                                        4, kFields};
const ActionDescription sInfo = {1, &sDescription, 8};

SetupSaveGameUIAction::ShowTextFunction sShowText = nullptr;

uint64_t ReferenceValue(const Handle<GameObjectReference>& reference)
{
    return reference.Valid() ? reference->GetValue() : 0;
}
} // namespace

std::string FormatSaveTime(uint64_t secondsSinceEpoch)
{
    if (secondsSinceEpoch == 0)
    {
        return std::string();
    }
    const std::time_t time = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local = {};
    if (localtime_r(&time, &local) == nullptr)
    {
        return std::string();
    }
    char text[256] = {};
    std::snprintf(text, sizeof(text), "%d/%d/%d %d:%d:%d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900,
                  local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

SetupSaveGameUIAction::SetupSaveGameUIAction() : Action(kType, sInfo) {}

void SetupSaveGameUIAction::SetShowTextFunction(ShowTextFunction function)
{
    sShowText = function;
}

void SetupSaveGameUIAction::Init()
{
    const int pool = GetPool();
    mSlot = ValueReference(0.0);
    mFilledObject = GameObjectReference::CreateMonitoredReference(0, pool);
    mEmptyObject = GameObjectReference::CreateMonitoredReference(0, pool);
    mTimeStampText = GameObjectReference::CreateMonitoredReference(0, pool);
    MakeFields(sDescription);
}

void SetupSaveGameUIAction::Run()
{
    const int pool = GetPool();
    const int32_t slot = TruncateToInt32(mSlot.Get(pool));
    SaveGameManager::MetaData meta;
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    Handle<SaveGameManager> saves = root.Valid() ? root->GetSaveGameManager() : Handle<SaveGameManager>();
    if (saves.Valid())
    {
        meta = saves->GetMetaData(slot);
    }

    Handle<GameObject> filled = ResolveGameObjectReference(mFilledObject);
    Handle<GameObject> empty = ResolveGameObjectReference(mEmptyObject);
    const bool slotFilled = meta.saveTime != 0 && meta.operation != -1;
    // The flags are written as they stand: no Enabled or Disabled events go out.
    if (filled.Valid())
    {
        filled->SetEnabled(slotFilled);
    }
    if (empty.Valid())
    {
        empty->SetEnabled(!slotFilled);
    }

    Handle<GameObject> textBox = ResolveGameObjectReference(mTimeStampText);
    if (textBox.Valid() && sShowText != nullptr)
    {
        sShowText(textBox, FormatSaveTime(meta.saveTime).c_str());
    }
}

FieldInstance* SetupSaveGameUIAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (FieldInstance* slot = FindField(fields, sDescription, kTypeSLOT))
    {
        mSlot.InitFieldInstance(slot, &kFields[0]);
    }
    const int pool = GetPool();
    if (FieldInstance* filled = FindField(fields, sDescription, kTypeFILL))
    {
        filled->value.objectID = GetObjectIDFromReference(mFilledObject, pool);
    }
    if (FieldInstance* empty = FindField(fields, sDescription, kTypeEMPY))
    {
        empty->value.objectID = GetObjectIDFromReference(mEmptyObject, pool);
    }
    if (FieldInstance* date = FindField(fields, sDescription, kTypeDATE))
    {
        date->value.objectID = GetObjectIDFromReference(mTimeStampText, pool);
    }
    return FieldsForInfo(duplicate);
}

void SetupSaveGameUIAction::UpdateInfo(const FieldInstance* fields)
{
    if (!CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    if (const FieldInstance* slot = FindField(fields, sDescription, kTypeSLOT))
    {
        mSlot.UpdateByFieldInstance(slot, &kFields[0], GetPool());
    }
    if (const FieldInstance* filled = FindField(fields, sDescription, kTypeFILL))
    {
        SetGameObjectReferenceFromObjectID(mFilledObject, filled->value.objectID);
    }
    if (const FieldInstance* empty = FindField(fields, sDescription, kTypeEMPY))
    {
        SetGameObjectReferenceFromObjectID(mEmptyObject, empty->value.objectID);
    }
    if (const FieldInstance* date = FindField(fields, sDescription, kTypeDATE))
    {
        SetGameObjectReferenceFromObjectID(mTimeStampText, date->value.objectID);
    }
}

void SetupSaveGameUIAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry >= 0)
    {
        archive->AddValue(kTypeSLOT, entry, mSlot.SerializeToInfo());
        archive->AddValue(kTypeFILL, entry, ReferenceValue(mFilledObject));
        archive->AddValue(kTypeEMPY, entry, ReferenceValue(mEmptyObject));
        archive->AddValue(kTypeDATE, entry, ReferenceValue(mTimeStampText));
    }
}

void SetupSaveGameUIAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    ValueReference::Info info;
    if (archive->ReadValue(archive->FindChildIDByType(kTypeSLOT, entry), info))
    {
        mSlot.DeserializeFromInfo(info, GetPool());
    }
    else
    {
        mSlot = ValueReference(0.0);
    }
    const std::pair<int32_t, const Handle<GameObjectReference>*> references[] = {
        {kTypeFILL, &mFilledObject}, {kTypeEMPY, &mEmptyObject}, {kTypeDATE, &mTimeStampText}};
    for (const auto& [type, reference] : references)
    {
        uint64_t value = 0;
        archive->ReadValue(archive->FindChildIDByType(type, entry), value);
        if (reference->Valid())
        {
            (*reference)->SetValue(value);
        }
    }
}

Handle<StringObject> SetupSaveGameUIAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Setup UI for slot %d (enable %s, disable %s) ", TruncateToInt32(mSlot.Get(GetPool())),
                    GetGameObjectReferenceName(mFilledObject), GetGameObjectReferenceName(mEmptyObject));
    return summary;
}
} // namespace Tvr
