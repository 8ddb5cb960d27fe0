#include "engine/actions/WaitForAnimation.h"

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
constexpr int32_t kType = MakeTypeID("ATWA");
constexpr int32_t kTARG = MakeTypeID("TARG");
constexpr int32_t kSRCH = MakeTypeID("SRCH");

const char* const kIncludes[] = {"Target only", "Target and children"};
const FieldInfo kFields[] = {
    MakeField(kTARG, "Target", FieldType::ObjectReference),
    MakeField(kSRCH, "Include", FieldType::StringList, kIncludes, 2),
};
const StructDescription sDescription = {kType, "Wait for Animation",
                                        "Waits until all non-looping animations on the target complete.", 2, kFields};
const ActionDescription sInfo = {0, &sDescription, 5};

bool HoldsTheWait(const AnimationComponent& animation)
{
    return animation.Playing() && !animation.Complete() && animation.GetLoopType() == AnimationComponent::kLoopOnce;
}

// The object's own animations first, then each child's subtree in child order.
bool AnyHolds(const GameObject& object, bool children, std::vector<Handle<AnimationComponent>>& scratch, int depth)
{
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
        return false;
    }
    const std::vector<Handle<GameObject>> kids = object.GetChildren();
    for (const Handle<GameObject>& child : kids)
    {
        if (child.Valid() && AnyHolds(*child.Get(), true, scratch, depth + 1))
        {
            return true;
        }
    }
    return false;
}
} // namespace

WaitForAnimation::WaitForAnimation() : Action(kType, sInfo) {}

void WaitForAnimation::Init()
{
    mTarget = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mIncludeChildren = 0;
    MakeFields(sDescription);
}

bool WaitForAnimation::Complete()
{
    Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    if (!target.Valid())
    {
        return true;
    }
    std::vector<Handle<AnimationComponent>> scratch;
    return !AnyHolds(*target.Get(), mIncludeChildren != 0, scratch, 0);
}

FieldInstance* WaitForAnimation::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (FieldInstance* target = FindField(fields, sDescription, kTARG))
    {
        target->value.objectID = GetObjectIDFromReference(mTarget, GetPool());
    }
    if (FieldInstance* include = FindField(fields, sDescription, kSRCH))
    {
        include->value.integer = mIncludeChildren != 0 ? 1 : 0;
    }
    return FieldsForInfo(duplicate);
}

void WaitForAnimation::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    if (const FieldInstance* target = FindField(fields, sDescription, kTARG))
    {
        SetGameObjectReferenceFromObjectID(mTarget, target->value.objectID);
    }
    if (const FieldInstance* include = FindField(fields, sDescription, kSRCH))
    {
        mIncludeChildren = include->value.integer == 1 ? 1 : 0;
    }
}

void WaitForAnimation::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry >= 0)
    {
        AddChildObjectReference(*archive.Get(), entry, kTARG, mTarget);
        archive->AddValue(kSRCH, entry, mIncludeChildren);
    }
}

void WaitForAnimation::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    ReadChildObjectReference(*archive.Get(), entry, kTARG, mTarget);
    mIncludeChildren = ReadChildBit(*archive.Get(), entry, kSRCH, 0);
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
