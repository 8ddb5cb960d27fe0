/*
 * Resolves an object reference, asks the object for its child count and stores that as a double in
 * a variable. The summary does not count again but reads the variable back, so its number is
 * whatever the variable holds at that moment.
 */
#include "engine/actions/CountChildrenAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionValues.h"

#include <string>

namespace Tvr
{
const SettingTable<CountChildrenAction>& CountChildrenAction::Settings()
{
    static const SettingRow<CountChildrenAction> rows[] = {
        Setting<&CountChildrenAction::mObject>("CCOB").Shown("Target object", FieldType::ObjectReference),
        ResultVariableSetting<&CountChildrenAction::mCountTarget>("CCVR").Shown("Store number of children in variable",
                                                                                FieldType::Float),
    };
    static const SettingTable<CountChildrenAction> table(

        ActionFacts(kType), rows);
    return table;
}

void CountChildrenAction::Run()
{
    const Handle<GameObject> object = ResolveGameObjectReference(mObject);
    // If the reference does not resolve, the variable is left alone and may still hold an earlier
    // count.
    if (object.Valid())
    {
        mCountTarget.Set(static_cast<double>(object->GetChildCount()), GetPool());
    }
}

Handle<StringObject> CountChildrenAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const char* variable = mCountTarget.GetName(GetPool());
    // Copied because the variable's value is fetched in the same call that prints the name. A
    // variable n holding 3 ends the line as "has 3 children (saved to n)".
    const std::string name = variable != nullptr ? variable : "????";
    summary->Format("%s has %d children (saved to %s)", GetGameObjectReferenceName(mObject),
                    TruncateToInt32(mCountTarget.Get(GetPool())), name.c_str());
    return summary;
}
} // namespace Tvr
