/*
 * Starts a path movement on a target object and cleans up after it, leaving the movement itself to
 * an attached component. Run attaches the component, hands it the settings and plays it; Update
 * then waits for playing to stop and takes it off. The follower handle links the two, and the
 * action counts as complete whenever that handle is not valid.
 */
#include "engine/actions/FollowPathAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/components/FollowPathComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionValues.h"

namespace Tvr
{
namespace
{

const char* const kLoops[] = {"Once", "Loop", "Ping Pong"};
const char* const kUnits[] = {"Paths Per Second", "World Units Per Second"};
const char* NameOf(const char* const* names, int32_t count, int32_t index)
{
    // Guards the array: loop type 3, for example, prints as question marks instead of reading past
    // the three names.
    return index >= 0 && index < count ? names[index] : "????";
}
} // namespace

const SettingTable<FollowPathAction>& FollowPathAction::Settings()
{
    using Self = FollowPathAction;
    static const SettingRow<Self> rows[] = {
        Setting<&Self::mWait>("WAIT").Shown("", FieldType::Boolean).Flags(kSettingLowBit),
        Setting<&Self::mTarget>("FPTO").Shown("Target Object", FieldType::ObjectReference).WrittenAt(1),
        Setting<&Self::mPath>("FPTG").Shown("Target Path", FieldType::ObjectReference).WrittenAt(5),
        Setting<&Self::mLoopType>("FPLP").Choices("Loop Type", kLoops).WrittenAt(2),
        // A new action moves at one unit a second; a record without the speed stands still.
        SettingMissingAs<&Self::mSpeed, 0>("FPSP", 1.0).Shown("Speed", FieldType::Float).WrittenAt(3),
        Setting<&Self::mSpeedUnits>("FPSU").Choices("Speed Units", kUnits).WrittenAt(4),
    };
    static const SettingTable<Self> table(

        ActionFacts(kType), rows);
    return table;
}

void FollowPathAction::Run()
{
    Handle<GameObject> object = ResolveGameObjectReference(mTarget);
    if (!object.Valid())
    {
        return;
    }
    mFollower = object->AddComponent<FollowPathComponent>();
    FollowPathComponent& follower = *mFollower.Get();
    // The settings go in before Play, so the component starts out with this action's path, speed
    // and loop type.
    follower.SetLoopType(mLoopType);
    follower.GetSpeed() = mSpeed;
    follower.SetSpeedUnits(mSpeedUnits);
    follower.SetPathReference(mPath);
    follower.Play();
}

void FollowPathAction::Update()
{
    Handle<GameObject> object = ResolveGameObjectReference(mTarget);
    if (!object.Valid())
    {
        // With the target object gone there is nothing to remove the component from; clearing the
        // handle is enough for Complete to return true.
        mFollower = nullptr;
        return;
    }
    if (!mFollower.Valid() || mFollower->Playing())
    {
        return;
    }
    // The handle names the component to remove, so it is cleared only afterwards.
    object->RemoveComponent(Handle<GameComponent>(mFollower.Get()));
    mFollower = nullptr;
}

Handle<StringObject> FollowPathAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Make %s follow the path: %s at %g %s (%s)", GetGameObjectReferenceName(mTarget),
                    GetGameObjectReferenceName(mPath), mSpeed.Get(GetPool()), NameOf(kUnits, 2, mSpeedUnits),
                    NameOf(kLoops, 3, mLoopType));
    return summary;
}
} // namespace Tvr
