#include "engine/actions/SetParentAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/actions/ObjectActionSupport.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"

namespace Tvr
{
const SettingTable<SetParentAction>& SetParentAction::Settings()
{
    static const SettingRow<SetParentAction> rows[] = {
        Setting<&SetParentAction::mTarget>("TARG").Shown("Target object", FieldType::ObjectReference),
        Setting<&SetParentAction::mParent>("PRNT").Shown("Set parent to", FieldType::ObjectReference),
    };
    static const SettingTable<SetParentAction> table(

        ActionFacts(MakeTypeID("ATSP")), rows);
    return table;
}

void SetParentAction::Run()
{
    Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    if (!target.Valid())
    {
        return;
    }
    Handle<GameObject> parent = ResolveGameObjectReference(mParent);
    // The object itself or one of its descendants as parent would close a cycle in the scene tree.
    if (parent.Valid() && (parent.Equal(target) || parent->IsDescendantOf(target)))
    {
        return;
    }
    target->SetParent(parent, -1);
}

Handle<StringObject> SetParentAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Make %s the parent of %s", GetGameObjectReferenceName(mParent),
                    GetGameObjectReferenceName(mTarget));
    return summary;
}
} // namespace Tvr
