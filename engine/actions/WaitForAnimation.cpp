/*
 * Decides whether a sequence may go on by searching the target for an animation that still has to
 * finish. Complete resolves the target and walks it, and its subtree if asked, stopping at the
 * first animation that holds the wait. No result is kept between calls, so each check repeats the
 * search.
 */
#include "engine/actions/WaitForAnimation.h"

#include "engine/actions/ActionKinds.h"
#include "engine/components/AnimationComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionValues.h"

#include <vector>

namespace Tvr
{
namespace
{

// Looping animations are left out because they might never complete and would hold the sequence
// for good.
bool HoldsTheWait(const AnimationComponent& animation)
{
    return animation.Playing() && !animation.Complete() && animation.GetLoopType() == AnimationComponent::kLoopOnce;
}

// The object's own animations first, then each child's subtree in child order.
bool AnyHolds(const GameObject& object, bool children, std::vector<Handle<AnimationComponent>>& scratch, int depth)
{
    // The recursive calls reuse this vector, so the loop over it has to be finished before the
    // walk goes down to the children.
    object.GetComponents<AnimationComponent>(scratch);
    for (const Handle<AnimationComponent>& animation : scratch)
    {
        if (HoldsTheWait(*animation.Get()))
        {
            return true;
        }
    }
    // The hierarchy has no cycles; the bound only keeps a corrupt one from recursing without end.
    if (!children || depth > 4096)
    {
        // An object at depth 4097 still has its own animations checked above, but its children are
        // not visited.
        return false;
    }
    const std::vector<Handle<GameObject>> kids = object.GetChildren();
    for (const Handle<GameObject>& child : kids)
    {
        // Empty child handles are skipped, and the first holder found ends the whole walk.
        if (child.Valid() && AnyHolds(*child.Get(), true, scratch, depth + 1))
        {
            return true;
        }
    }
    return false;
}
} // namespace

const SettingTable<WaitForAnimation>& WaitForAnimation::Settings()
{
    static const SettingRow<WaitForAnimation> rows[] = {
        TargetSetting("TARG", "Target"),
        IncludeChildrenSetting<&WaitForAnimation::mIncludeChildren>("SRCH"),
    };
    static const SettingTable<WaitForAnimation> table(ActionFacts(kType), rows);
    return table;
}

bool WaitForAnimation::Complete()
{
    Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    if (!target.Valid())
    {
        // With nothing to watch the wait ends at once, so a missing target can't stall the
        // sequence.
        return true;
    }
    std::vector<Handle<AnimationComponent>> scratch;
    return !AnyHolds(*target.Get(), mIncludeChildren != 0, scratch, 0);
}

Handle<StringObject> WaitForAnimation::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Format(mIncludeChildren != 0 ? "Wait for animations in %s and children to complete."
                                          : "Wait for animations in %s to complete.",
                    GetGameObjectReferenceName(mTarget));
    return summary;
}
} // namespace Tvr
