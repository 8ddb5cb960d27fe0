/*
 * Reads one save slot's metadata and reflects it in up to three scene objects. Run decides from
 * the metadata whether the slot is filled, switches the two state objects to opposite settings,
 * and passes the formatted save time to an installed text function. Each object is optional: a
 * reference that resolves to nothing is skipped and the others are still handled.
 */
#include "engine/actions/SetupSaveGameUIAction.h"

#include "engine/actions/ActionKinds.h"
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

namespace Tvr
{
namespace
{

// One function for all actions of this kind; while it is null, Run leaves the text box as it is.
SetupSaveGameUIAction::ShowTextFunction sShowText = nullptr;

} // namespace

// A save made on 5 March 2024 at 07:08:09 local time comes out as "3/5/2024 7:8:9". A time that
// cannot be converted gives the same empty text as 0.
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
    // The C library counts months from 0 and years from 1900: tm_mon 2 and tm_year 124 print as 3
    // and 2024.
    std::snprintf(text, sizeof(text), "%d/%d/%d %d:%d:%d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900,
                  local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

const SettingTable<SetupSaveGameUIAction>& SetupSaveGameUIAction::Settings()
{
    using Kind = SetupSaveGameUIAction;
    static const SettingRow<Kind> rows[] = {
        Setting<&Kind::mSlot>("SLOT").Shown("Slot", FieldType::Integer),
        Setting<&Kind::mFilledObject>("FILL").Shown("Object to enable if slot is filled", FieldType::ObjectReference),
        Setting<&Kind::mEmptyObject>("EMPY").Shown("Object to enable if slot is empty", FieldType::ObjectReference),
        Setting<&Kind::mTimeStampText>("DATE").Shown("Time stamp text box", FieldType::ObjectReference),
    };
    static const SettingTable<Kind> table(

        ActionFacts(kType), rows);
    return table;
}

void SetupSaveGameUIAction::SetShowTextFunction(ShowTextFunction function)
{
    sShowText = function;
}

void SetupSaveGameUIAction::Run()
{
    const int pool = GetPool();
    const int32_t slot = TruncateToInt32(mSlot.Get(pool));
    // Keeps its default values when there is no save-game manager, and the steps below then work
    // from those.
    SaveGameManager::MetaData meta;
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    Handle<SaveGameManager> saves = root.Valid() ? root->GetSaveGameManager() : Handle<SaveGameManager>();
    if (saves.Valid())
    {
        meta = saves->GetMetaData(slot);
    }

    Handle<GameObject> filled = ResolveGameObjectReference(mFilledObject);
    Handle<GameObject> empty = ResolveGameObjectReference(mEmptyObject);
    // Both tests must pass: a slot with a save time but operation -1 still counts as empty.
    const bool slotFilled = meta.saveTime != 0 && meta.operation != -1;
    // The flags are written as they stand: no Enabled or Disabled events go out.
    if (filled.Valid())
    {
        filled->SetEnabled(slotFilled);
    }
    // Written second, so if both references name the same object, this is the setting that stays.
    if (empty.Valid())
    {
        empty->SetEnabled(!slotFilled);
    }

    Handle<GameObject> textBox = ResolveGameObjectReference(mTimeStampText);
    if (textBox.Valid() && sShowText != nullptr)
    {
        // Called for an empty slot too: a save time of 0 formats as "", which replaces the stamp
        // shown before.
        sShowText(textBox, FormatSaveTime(meta.saveTime).c_str());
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
