/*
 * Runs one save-slot operation through the app root's save-game manager and reports itself done in
 * the same call. Run checks the operation, cuts the slot value to a whole number and hands both to
 * the manager. mDone links the parts: reading a record clears it, Run and Update set it, and
 * Complete returns it to the sequence.
 */
#include "engine/actions/SaveGameAction.h"

#include "engine/actions/ActionKinds.h"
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

// The position in this list is the stored operation number, so the order has to match the
// Operation enum.
const char* const kOperations[] = {"Save Game", "Restore Game", "Load Meta Data", "Delete Slot"};

// Tests against the first and last enumerators, so -1 and 4 are refused. A new operation has to
// lie between them to be accepted.
bool IsKnownOperation(int32_t operation)
{
    return operation >= SaveGameAction::SaveGame && operation <= SaveGameAction::DeleteSlot;
}
} // namespace

const SettingTable<SaveGameAction>& SaveGameAction::Settings()
{
    using Row = SettingRow<SaveGameAction>;
    static const Row rows[] = {
        Setting<&SaveGameAction::mWait>("WAIT", 1).Shown("", FieldType::Boolean).Flags(kSettingLowBit).WrittenAt(1),
        Setting<&SaveGameAction::mOperation>("OPER", SaveGame).Choices("Operation", kOperations).WrittenAt(2),
        Setting<&SaveGameAction::mSlot>("SLOT").Shown("Slot", FieldType::Integer),
        // A record read into the action leaves it not done until it runs.
        CustomSetting<SaveGameAction>(kSettingPayload)
            .Reads([](SaveGameAction& kind, const Row&, const SettingIO&, int) { kind.mDone = 0; }),
    };
    static const SettingTable<SaveGameAction> table(

        ActionFacts(kType), rows);
    return table;
}

void SaveGameAction::Run()
{
    mDone = 0;
    if (!IsKnownOperation(mOperation))
    {
        return;
    }
    const int pool = GetPool();
    // The slot may come from a variable and is a floating-point value: 2.9 means slot 2.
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
        // Only DeleteSlot can arrive here, because unknown numbers have already returned above. A
        // new operation needs its own case, or it would delete the slot.
        default:
            saves->Delete(slot, pool);
            break;
        }
    }
    // Set even when there was no manager to call, so that a waiting sequence goes on.
    mDone = 1;
}

void SaveGameAction::Update()
{
    if (IsKnownOperation(mOperation))
    {
        mDone = 1;
    }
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
