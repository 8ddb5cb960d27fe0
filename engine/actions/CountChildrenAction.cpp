#include "engine/actions/CountChildrenAction.h"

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
namespace
{
constexpr int32_t kCCOB = MakeTypeID("CCOB");
constexpr int32_t kCCVR = MakeTypeID("CCVR");
} // namespace

const SettingTable<CountChildrenAction>& CountChildrenAction::Settings()
{
    static const SettingRow<CountChildrenAction> rows[] = {
        Setting<&CountChildrenAction::mObject>(kCCOB).Shown("Target object", FieldType::ObjectReference),
        ResultVariableSetting<&CountChildrenAction::mCountTarget>(kCCVR).Shown("Store number of children in variable",
                                                                               FieldType::Float),
    };
    static const SettingTable<CountChildrenAction> table(
        WithoutResetBeforeRead(
            ActionFacts(kType, "Count Children", "Counts the number of children under an object", 1, 7)),
        rows);
    return table;
}

void CountChildrenAction::Run()
{
    const Handle<GameObject> object = ResolveGameObjectReference(mObject);
    if (object.Valid())
    {
        mCountTarget.Set(static_cast<double>(object->GetChildCount()), GetPool());
    }
}

Handle<StringObject> CountChildrenAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const char* variable = mCountTarget.GetName(GetPool());
    const std::string name = variable != nullptr ? variable : "????";
    summary->Format("%s has %d children (saved to %s)", GetGameObjectReferenceName(mObject),
                    TruncateToInt32(mCountTarget.Get(GetPool())), name.c_str());
    return summary;
}
} // namespace Tvr
