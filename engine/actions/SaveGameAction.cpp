#include "engine/actions/SaveGameAction.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/game/SaveGameManager.h"
#include "engine/sequence/ActionValues.h"

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("SAVE");
constexpr int32_t kTypeWAIT = MakeTypeID("WAIT");
constexpr int32_t kTypeOPER = MakeTypeID("OPER");
constexpr int32_t kTypeSLOT = MakeTypeID("SLOT");

const char* const kOperations[] = {"Save Game", "Restore Game", "Load Meta Data", "Delete Slot"};
const FieldInfo kFields[] = {
    MakeField(kTypeWAIT, "", FieldType::Boolean),
    MakeField(kTypeOPER, "Operation", FieldType::StringList, kOperations, 4),
    MakeField(kTypeSLOT, "Slot", FieldType::Integer),
};
const StructDescription sDescription = {kType, "Save / Restore Game",
                                        "Save a game in progress or Restore a saved game.", 3, kFields};
const ActionDescription sInfo = {2, &sDescription, 8};

bool IsKnownOperation(int32_t operation)
{
    return operation >= SaveGameAction::SaveGame && operation <= SaveGameAction::DeleteSlot;
}
} // namespace

SaveGameAction::SaveGameAction() : Action(kType, sInfo) {}

void SaveGameAction::Init()
{
    mSlot = ValueReference(0.0);
    mWait = 1;
    mDone = 1;
    mOperation = SaveGame;
    MakeFields(sDescription);
}

void SaveGameAction::Run()
{
    mDone = 0;
    if (!IsKnownOperation(mOperation))
    {
        return;
    }
    const int pool = GetPool();
    const int32_t slot = TruncateToInt32(mSlot.Get(pool));
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    Handle<SaveGameManager> saves = root.Valid() ? root->GetSaveGameManager() : Handle<SaveGameManager>();
    if (saves.Valid())
    {
        switch (mOperation)
        {
        case SaveGame:
            saves->Save(slot, SaveGameManager::SaveOperation::Full, pool);
            break;
        case RestoreGame:
            saves->Restore(slot, pool);
            break;
        case LoadMetaData:
            saves->Load(slot, pool);
            break;
        default:
            saves->Delete(slot, pool);
            break;
        }
    }
    mDone = 1;
}

void SaveGameAction::Update()
{
    if (IsKnownOperation(mOperation))
    {
        mDone = 1;
    }
}

FieldInstance* SaveGameAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (FieldInstance* wait = FindField(fields, sDescription, kTypeWAIT))
    {
        wait->value.boolean = mWait != 0;
    }
    if (FieldInstance* operation = FindField(fields, sDescription, kTypeOPER))
    {
        operation->value.integer = mOperation;
    }
    if (FieldInstance* slot = FindField(fields, sDescription, kTypeSLOT))
    {
        mSlot.InitFieldInstance(slot, &kFields[2]);
    }
    return FieldsForInfo(duplicate);
}

void SaveGameAction::UpdateInfo(const FieldInstance* fields)
{
    if (!CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    if (const FieldInstance* wait = FindField(fields, sDescription, kTypeWAIT))
    {
        mWait = wait->value.boolean ? 1 : 0;
    }
    if (const FieldInstance* operation = FindField(fields, sDescription, kTypeOPER))
    {
        mOperation = operation->value.integer;
    }
    if (const FieldInstance* slot = FindField(fields, sDescription, kTypeSLOT))
    {
        mSlot.UpdateByFieldInstance(slot, &kFields[2], GetPool());
    }
}

void SaveGameAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry >= 0)
    {
        archive->AddValue(kTypeSLOT, entry, mSlot.SerializeToInfo());
        archive->AddValue(kTypeWAIT, entry, mWait);
        archive->AddValue(kTypeOPER, entry, mOperation);
    }
}

void SaveGameAction::Deserialize(const Handle<Archive>& archive, int entry)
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
    uint8_t wait = 1;
    archive->ReadValue(archive->FindChildIDByType(kTypeWAIT, entry), wait);
    mWait = wait & 1;
    mOperation = SaveGame;
    archive->ReadValue(archive->FindChildIDByType(kTypeOPER, entry), mOperation);
    mDone = 0;
}

Handle<StringObject> SaveGameAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const int32_t slot = TruncateToInt32(mSlot.Get(GetPool()));
    switch (mOperation)
    {
    case SaveGame:
        summary->Format("Save game in slot %d", slot);
        break;
    case RestoreGame:
        summary->Format("Restore game in slot %d", slot);
        break;
    case DeleteSlot:
        summary->Format("Delete game in slot %d", slot);
        break;
    default:
        // Loading a slot's time and kind has no summary of its own: the last one stays.
        break;
    }
    return summary;
}
} // namespace Tvr
