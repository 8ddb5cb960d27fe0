/*
 * Resolves two objects, traces the segment between their positions and starts one of two
 * sub-sequences according to what the line met. Run chooses the tracer by mode: CastAgainstBounds
 * walks the current scene's objects, while the other path asks PhysicsManager for a shape and maps
 * it back to its object. Both deliver a hit object and a hit point, so the rest of Run is the same
 * for either. Complete then waits for the sub-sequences.
 */
#include "engine/actions/RaycastAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/actions/ObjectActionSupport.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/ObjectIdentifier.h"
#include "engine/core/Region.h"
#include "engine/core/StringObject.h"
#include "engine/scene/ComponentInterfaces.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/PhysicsManager.h"
#include "engine/scene/Scene.h"
#include "engine/sequence/ActionSequence.h"

#include <string>
#include <vector>

namespace Tvr
{
namespace
{

// Ordered like Mode: entry 0 names ObjectBounds and entry 1 PhysicsShapes.
const char* const kModes[] = {"Collide with object bounds", "Collide with physics shapes"};

} // namespace

const SettingTable<RaycastAction>& RaycastAction::Settings()
{
    using Self = RaycastAction;
    using Row = SettingRow<Self>;
    // The two tag rows depend on MODE because only the bounds trace filters by tag; the physics
    // trace takes no account of them.
    static const Row rows[] = {
        Setting<&Self::mMode>("MODE", ObjectBounds).Choices("Mode", kModes).WrittenAt(3),
        Setting<&Self::mFrom>("OBJ1").ShownAs("COI1", "From Object", FieldType::ObjectReference).WrittenAt(1),
        Setting<&Self::mTarget>("OBJ2").ShownAs("COI2", "Target Object", FieldType::ObjectReference).WrittenAt(1),
        TrimmedTagSetting<&Self::mRequireTag, &Self::SetRequireTag>("CTAG")
            .ShownAs("COTG", "Require Tag", FieldType::String)
            .When("MODE", kShownWhenOff)
            .WrittenAt(5),
        TrimmedTagSetting<&Self::mIgnoreTag, &Self::SetIgnoreTag>("ITAG")
            .ShownAs("CITG", "Ignore Tag", FieldType::String)
            .When("MODE", kShownWhenOff)
            .WrittenAt(5),
        ChannelSetting<&Self::mChannel>("CHAN", "Assign hit object to channel").WrittenAt(2),
        ResultVariableSetting<&Self::mHitX>("HITX")
            .Shown("Store hit point X in variable", FieldType::Float)
            .WrittenAt(4),
        ResultVariableSetting<&Self::mHitY>("HITY")
            .Shown("Store hit point Y in variable", FieldType::Float)
            .WrittenAt(4),
        SequenceField<&Self::mHitTarget>("COAT", "Action if hit target"),
        SequenceField<&Self::mHitOther>("COAF", "Action if hit something else"),
        ActionSequencesSetting<Self, &Self::mHitTarget, &Self::mHitOther>("ACTN").WrittenAt(6),
    };
    static const SettingTable<Self> table(ActionFacts(kType), rows);
    return table;
}

// Both branches are created before the base initialisation, so they already exist while it runs.
void RaycastAction::Init()
{
    const int pool = GetPool();
    mHitTarget = ActionSequence::Create(pool);
    mHitOther = ActionSequence::Create(pool);
    ActionKind::Init();
}
// The text and its comparable form change together: CastAgainstBounds checks the first for being
// empty and matches with the second, so they must not drift apart.
void RaycastAction::SetRequireTag(const char* tag)
{
    SetTag(mRequireTag, mComparableRequireTag, tag, GetPool());
}

void RaycastAction::SetIgnoreTag(const char* tag)
{
    SetTag(mIgnoreTag, mComparableIgnoreTag, tag, GetPool());
}

// Run starts at most one branch, but checking both saves remembering which one it was.
bool RaycastAction::Complete()
{
    return SequenceIdle(mHitTarget) && SequenceIdle(mHitOther);
}

// Returns the object whose bounds cross the segment nearest to p0, or an empty handle. hitPoint is
// written only along with a hit, so otherwise it keeps the caller's value. Distances stay squared
// throughout, which keeps their order without taking roots.
Handle<GameObject> RaycastAction::CastAgainstBounds(const Handle<GameObject>& from, const Vector2& p0,
                                                    const Vector2& p1, Vector2& hitPoint) const
{
    const Handle<Scene> scene = FindCurrentScene(GetPool());
    if (!scene.Valid())
    {
        return Handle<GameObject>();
    }
    const bool requireSet = mRequireTag.Valid();
    const bool ignoreSet = mIgnoreTag.Valid();
    const bool filtered = HasText(mRequireTag) || HasText(mIgnoreTag);
    // Objects positioned farther from p0 than p1 are passed over before their bounds are tested.
    // From (0,0) to (3,4) the reach is 25, so an object at (6,0), with 36, is skipped. The target
    // itself sits at exactly 25 and stays in because the comparison is strict.
    const float reach = p0.DistanceSquared(p1);
    Handle<GameObject> hit;
    // Has no meaning until hit is valid; the first crossing is taken without comparing against
    // this 0.
    float hitDistance = 0.0f;
    std::vector<TagCarrier*> tags;
    const int count = scene->GetObjectCount();
    for (int i = 0; i < count; ++i)
    {
        const Handle<GameObject> object = scene->GetObject(i);
        if (!object.Valid() || object.Equal(from) || p0.DistanceSquared(object->GetPosition()) > reach)
        {
            continue;
        }
        if (filtered)
        {
            // The first carrier that matches either tag decides, and within one carrier the
            // required tag is tried before the ignored one. A carrier matching both therefore
            // accepts the object.
            int decision = 0; // 1 accept, -1 skip
            FindComponentInterfaces(*object.Get(), tags);
            for (TagCarrier* tag : tags)
            {
                if (requireSet && tag->TagsMatch(mComparableRequireTag))
                {
                    decision = 1;
                    break;
                }
                if (ignoreSet && tag->TagsMatch(mComparableIgnoreTag))
                {
                    decision = -1;
                    break;
                }
            }
            // No carrier matched. With a required tag that rules the object out; with only an
            // ignored tag it lets the object through.
            if (decision == 0)
            {
                decision = HasText(mRequireTag) ? -1 : 1;
            }
            if (decision < 0)
            {
                continue;
            }
        }
        Vector2 crossing;
        if (!object->GetWorldBounds().IntersectsLineSegment(p0, p1, crossing))
        {
            continue;
        }
        const float distance = p0.DistanceSquared(crossing);
        // Of two equally near crossings the earlier object in the scene's order stays.
        if (!hit.Valid() || distance < hitDistance)
        {
            hit = object;
            hitDistance = distance;
            hitPoint = crossing;
        }
    }
    return hit;
}

void RaycastAction::Run()
{
    const int pool = GetPool();
    const Handle<GameObject> from = ResolveGameObjectReference(mFrom);
    const Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    if (!from.Valid() || !target.Valid())
    {
        // Without both ends no line was traced, so the target cannot count as reached.
        RunBranch(pool, mHitOther, "Ray Hit Something Else");
        return;
    }
    const Vector2 p0 = from->GetPosition();
    const Vector2 p1 = target->GetPosition();
    Handle<GameObject> hit;
    Vector2 hitPoint;
    // SetMode stores its number unchecked, and any value other than ObjectBounds takes the physics
    // path.
    if (mMode == ObjectBounds)
    {
        hit = CastAgainstBounds(from, p0, p1, hitPoint);
    }
    else
    {
        Handle<AppRoot> root = AppRoot::GetInstance(pool);
        Handle<PhysicsManager> physics = root.Valid() ? root->GetPhysicsManager() : Handle<PhysicsManager>();
        if (physics.Valid())
        {
            const b2ShapeId shape = physics->Raycast(p0, p1, hitPoint);
            if (!(shape == b2_nullShapeId))
            {
                hit = physics->GetGameObjectFromShape(shape);
            }
        }
    }
    // An empty hit means nothing stood in the way, so the target counts as reached. The channel
    // and the hit variables keep their earlier contents.
    if (!hit.Valid())
    {
        RunBranch(pool, mHitTarget, "Ray Hit Target");
        return;
    }
    // Stored before a branch starts, so that its actions already see this trace's object and
    // point.
    AssignFoundObject(pool, mChannel, hit);
    mHitX.Set(hitPoint.x, pool);
    mHitY.Set(hitPoint.y, pool);
    if (hit.Equal(target))
    {
        RunBranch(pool, mHitTarget, "Ray Hit Target");
    }
    else
    {
        RunBranch(pool, mHitOther, "Ray Hit Something Else");
    }
}

Handle<StringObject> RaycastAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const std::string from = GetGameObjectReferenceName(mFrom);
    const std::string to = GetGameObjectReferenceName(mTarget);
    // The fallback word appears only beside an ignored tag: the middle case below has a required
    // tag, and the last one prints no tags.
    const char* required = HasText(mRequireTag) ? mRequireTag->CString() : "everything";
    if (HasText(mIgnoreTag))
    {
        summary->Format("Raycast from %s to %s, hitting tag %s and ignoring %s...", from.c_str(), to.c_str(), required,
                        mIgnoreTag->CString());
    }
    else if (HasText(mRequireTag))
    {
        summary->Format("Raycast from %s to %s, hitting tag %s and ignoring %s...", from.c_str(), to.c_str(), required,
                        "nothing");
    }
    else
    {
        summary->Format("Raycast from %s to %s...", from.c_str(), to.c_str());
    }
    return summary;
}
} // namespace Tvr
