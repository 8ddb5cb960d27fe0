/*
 * Checks that a character, a navigation space and a path object are all usable, then passes them
 * with a target point and radius to the character's navigation component, which does the planning.
 * The request has to be set before CreatePath is called. A component added here is not removed
 * again by this action, so a later run finds and reuses it.
 */
#include "engine/actions/CreateNavigationPathAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/app/AppRoot.h"
#include "engine/components/NavigationComponent.h"
#include "engine/components/NavigationSpaceComponent.h"
#include "engine/components/PathComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/DebugManager.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionValues.h"

namespace Tvr
{
const SettingTable<CreateNavigationPathAction>& CreateNavigationPathAction::Settings()
{
    using Self = CreateNavigationPathAction;
    static const SettingRow<Self> rows[] = {
        Setting<&Self::mCharacter>("NAAG").Shown("Character", FieldType::ObjectReference),
        Setting<&Self::mSpace>("NASP").Shown("Navigation Space", FieldType::ObjectReference),
        Setting<&Self::mPath>("NAPT").Shown("Path", FieldType::ObjectReference),
        Setting<&Self::mTargetX>("NATX").Shown("Target X", FieldType::Float),
        Setting<&Self::mTargetY>("NATY").Shown("Target Y", FieldType::Float),
        Setting<&Self::mRadius>("NARD").Shown("Character Radius", FieldType::Float),
        Setting<&Self::mStayAwayFromWalls>("NAWB")
            .Shown("Stay Away From Walls", FieldType::Boolean)
            .Flags(kSettingLowBit),
    };
    static const SettingTable<Self> table(ActionFacts(kType), rows);
    return table;
}

void CreateNavigationPathAction::Run()
{
    const int pool = GetPool();
    Handle<GameObject> character = ResolveGameObjectReference(mCharacter);
    Handle<GameObject> space = ResolveGameObjectReference(mSpace);
    Handle<GameObject> path = ResolveGameObjectReference(mPath);
    // The order matters: each handle is tested before a component is asked of it, and the chain
    // stops at the first failure.
    if (!character.Valid() || !space.Valid() || !space->GetComponent<NavigationSpaceComponent>().Valid() ||
        !path.Valid() || !path->GetComponent<PathComponent>().Valid())
    {
        Handle<AppRoot> root = AppRoot::GetInstance(pool);
        Handle<DebugManager> debug = root.Valid() ? root->GetDebugManager() : Handle<DebugManager>();
        // Without a debug manager the action gives up with no message.
        if (debug.Valid())
        {
            debug->LogEvent("** Create Navigation Path needs a character, an object with a Navigation Space "
                            "component, and an object with a Path component.",
                            DebugTag::Error);
        }
        return;
    }
    Handle<NavigationComponent> navigation = character->GetComponent<NavigationComponent>();
    if (!navigation.Valid())
    {
        // Added only after all checks have passed, so a refused run leaves the character as it
        // was.
        navigation = character->AddComponent<NavigationComponent>();
    }
    // The values are taken once per run and narrowed from double to float. Variables that change
    // later have no effect on this request until the action runs again.
    const Vector2 target(static_cast<float>(mTargetX.Get(pool)), static_cast<float>(mTargetY.Get(pool)));
    navigation->SetRequest(space, path, target, static_cast<float>(mRadius.Get(pool)), mStayAwayFromWalls != 0);
    navigation->CreatePath(character);
}

Handle<StringObject> CreateNavigationPathAction::GetSummary()
{
    const int pool = GetPool();
    Handle<StringObject>& summary = SummaryText();
    // Shows the values as they are now, in short form: a target of 1.50 and 20 appears as (1.5,
    // 20).
    summary->Format("Create a navigation path for %s to (%g, %g) in %s", GetGameObjectReferenceName(mCharacter),
                    mTargetX.Get(pool), mTargetY.Get(pool), GetGameObjectReferenceName(mPath));
    return summary;
}
} // namespace Tvr
