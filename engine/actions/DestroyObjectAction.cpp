/*
 * Resolves the target reference and asks the current scene to remove the object, leaving the
 * handling of its subtree and the timing to the scene.
 */
#include "engine/actions/DestroyObjectAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/actions/ObjectActionSupport.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"

namespace Tvr
{
const SettingTable<DestroyObjectAction>& DestroyObjectAction::Settings()
{
    static const SettingRow<DestroyObjectAction> rows[] = {
        Setting<&DestroyObjectAction::mTarget>("SETO").Shown("Object to destroy", FieldType::ObjectReference),
    };
    // This type code is the one given to ActionKind in the class declaration, and the two have to
    // stay equal.
    static const SettingTable<DestroyObjectAction> table(ActionFacts(MakeTypeID("KILO")), rows);
    return table;
}

void DestroyObjectAction::Run()
{
    Handle<GameObject> object = ResolveGameObjectReference(mTarget);
    Handle<Scene> scene = FindCurrentScene(GetPool());
    // An object that no longer resolves, or a pool without a current scene, makes the action do
    // nothing.
    if (object.Valid() && scene.Valid())
    {
        scene->RemoveObject(object);
    }
}

Handle<StringObject> DestroyObjectAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Destroy %s", GetGameObjectReferenceName(mTarget));
    return summary;
}
} // namespace Tvr
