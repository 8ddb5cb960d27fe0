/*
 * Replaces or stacks the current text database when a sequence runs it, and lets the author pick
 * that database from the loaded ones. The action keeps only a name; each run, edit and description
 * asks the manager of its pool afresh. The field holds a position in the manager's list, and an
 * edit turns that position back into a name. Describe must therefore offer the same list that the
 * edit callback indexes.
 */
#include "engine/actions/SetTextDatabaseAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/sequence/ActionValues.h"

namespace Tvr
{
namespace
{
// Shared by the name row and Describe, which finds the field under this id to fill in its choices.
constexpr int32_t kFieldName = MakeTypeID("TDBS");

// In the order of SetType, so position 1 is PushDatabase.
const char* const kSetTypes[] = {"Set database", "Push database on stack"};

// A pool without an instance gives an invalid handle, so callers need only one test for both a
// missing instance and a missing manager.
Handle<TextDatabaseManager> ManagerOf(int pool)
{
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetTextDatabaseManager() : Handle<TextDatabaseManager>();
}
} // namespace

const SettingTable<SetTextDatabaseAction>& SetTextDatabaseAction::Settings()
{
    using Row = SettingRow<SetTextDatabaseAction>;
    static const Row rows[] = {
        // Shown as the database's place among the loaded ones (Describe offers their names).
        TextSetting<&SetTextDatabaseAction::mName>("DBTX", "Default")
            .ShownAs(kFieldName, "New text database name", FieldType::StringList)
            .WrittenAt(1)
            .Shows(
                [](const SetTextDatabaseAction& kind, const Row&, FieldInstance& field, int pool)
                {
                    const Handle<TextDatabaseManager> manager = ManagerOf(pool);
                    // Without a manager there is no list to have a place in, hence -1.
                    field.value.integer = manager.Valid() ? manager->GetTextDatabaseIndex(kind.mName.c_str()) : -1;
                })
            .Applies(
                [](SetTextDatabaseAction& kind, const Row&, const FieldInstance& field, int pool)
                {
                    const Handle<TextDatabaseManager> manager = ManagerOf(pool);
                    const int32_t count = manager.Valid() ? manager->GetTextDatabaseCount() : 0;
                    const char** names = manager.Valid() ? manager->GetTextDatabaseList() : nullptr;
                    // With no database loaded there is no name to pick: the stored name stays.
                    if (names != nullptr && count > 0)
                    {
                        int32_t position = field.value.integer;
                        // With three databases, both -1 and 3 become 0, so a position that matches
                        // nothing picks the first name.
                        if (position < 0 || position >= count)
                        {
                            position = 0;
                        }
                        // The list may hold a null entry, and a std::string must not be assigned
                        // from null.
                        kind.mName = names[position] != nullptr ? names[position] : "";
                    }
                }),
        Setting<&SetTextDatabaseAction::mSetType>("TDBT", SetDatabase).Choices("Set type", kSetTypes),
    };
    static const SettingTable<SetTextDatabaseAction> table(ActionFacts(kType), rows);
    return table;
}

void SetTextDatabaseAction::Run()
{
    const Handle<TextDatabaseManager> manager = ManagerOf(GetPool());
    if (!manager.Valid())
    {
        return;
    }
    // A stored type other than 0 or 1 matches neither branch, and the run changes nothing.
    if (mSetType == SetDatabase)
    {
        manager->SetCurrentTextDatabase(mName.c_str());
    }
    else if (mSetType == PushDatabase)
    {
        manager->PushTextDatabase(mName.c_str());
    }
}

const ActionDescription* SetTextDatabaseAction::Describe()
{
    // One description serves all actions of this kind, so the choices are filled in again on each
    // call for the pool of the action being asked.
    static ActionDescriptionCopy<SetTextDatabaseAction> description;
    const Handle<TextDatabaseManager> manager = ManagerOf(GetPool());
    const char** names = manager.Valid() ? manager->GetTextDatabaseList() : nullptr;
    FieldInfo* name = description.Field(kFieldName);
    name->choices = names;
    // The count is 0 whenever the list is null, so a reader that loops by count never touches a
    // null list.
    name->choiceCount = names != nullptr ? manager->GetTextDatabaseCount() : 0;
    return description.Info();
}

Handle<StringObject> SetTextDatabaseAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Set text database to '%s', using action %i", mName.c_str(), mSetType);
    return summary;
}
} // namespace Tvr
