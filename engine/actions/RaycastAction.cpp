#include "engine/actions/RaycastAction.h"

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
constexpr int32_t kType = MakeTypeID("ATRC");
constexpr int32_t kMODE = MakeTypeID("MODE");
constexpr int32_t kCOI1 = MakeTypeID("COI1");
constexpr int32_t kCOI2 = MakeTypeID("COI2");
constexpr int32_t kCOTG = MakeTypeID("COTG");
constexpr int32_t kCITG = MakeTypeID("CITG");
constexpr int32_t kCHAN = MakeTypeID("CHAN");
constexpr int32_t kHITX = MakeTypeID("HITX");
constexpr int32_t kHITY = MakeTypeID("HITY");
constexpr int32_t kCOAT = MakeTypeID("COAT");
constexpr int32_t kCOAF = MakeTypeID("COAF");
constexpr int32_t kOBJ1 = MakeTypeID("OBJ1");
constexpr int32_t kOBJ2 = MakeTypeID("OBJ2");
constexpr int32_t kCTAG = MakeTypeID("CTAG");
constexpr int32_t kITAG = MakeTypeID("ITAG");
constexpr int32_t kACTN = MakeTypeID("ACTN");

const char* const kModes[] = {"Collide with object bounds", "Collide with physics shapes"};

const FieldInfo kFields[] = {
    MakeField(kMODE, "Mode", FieldType::StringList, kModes, 2),
    MakeField(kCOI1, "From Object", FieldType::ObjectReference),
    MakeField(kCOI2, "Target Object", FieldType::ObjectReference),
    MakeField(kCOTG, "Require Tag", FieldType::String, nullptr, 0, kMODE, kShownWhenOff, 1),
    MakeField(kCITG, "Ignore Tag", FieldType::String, nullptr, 0, kMODE, kShownWhenOff, 1),
    MakeField(kCHAN, "Assign hit object to channel", FieldType::ChannelList),
    MakeField(kHITX, "Store hit point X in variable", FieldType::Float),
    MakeField(kHITY, "Store hit point Y in variable", FieldType::Float),
    MakeField(kCOAT, "Action if hit target", FieldType::ActionObject),
    MakeField(kCOAF, "Action if hit something else", FieldType::ActionObject),
};
const StructDescription sDescription = {
    kType, "Raycast", "Checks to see if a line can be traced between two objects without hitting something in between.",
    static_cast<int32_t>(std::size(kFields)), kFields};
const ActionDescription sInfo = {0, &sDescription, 6};

const FieldInfo* FieldOf(int32_t id)
{
    const int index = GetFieldIndex(sDescription, id);
    return index >= 0 ? &kFields[index] : nullptr;
}

void ReadTag(const Handle<Archive>& archive, int type, int entry, Handle<StringObject>& tag,
             Handle<StringObject>& comparable, int pool)
{
    if (const char* text = ReadTextChild(archive, type, entry))
    {
        SetTag(tag, comparable, text, pool);
    }
}
} // namespace

RaycastAction::RaycastAction() : Action(kType, sInfo) {}

void RaycastAction::Init()
{
    const int pool = GetPool();
    mHitTarget = Handle<ActionSequence>(ObjectTracker::CreateObject<ActionSequence>(pool));
    mHitOther = Handle<ActionSequence>(ObjectTracker::CreateObject<ActionSequence>(pool));
    mFrom = GameObjectReference::CreateMonitoredReference(0, pool);
    mTarget = GameObjectReference::CreateMonitoredReference(0, pool);
    MakeFields(sDescription);
    FieldInstance* fields = FieldsForInfo(false);
    ShowSequence(FindField(fields, sDescription, kCOAT), mHitTarget);
    ShowSequence(FindField(fields, sDescription, kCOAF), mHitOther);
    for (const int32_t id : {kHITX, kHITY})
    {
        if (FieldInstance* field = FindField(fields, sDescription, id))
        {
            field->valueMode = 2;
        }
    }
}

void RaycastAction::SetRequireTag(const char* tag)
{
    SetTag(mRequireTag, mComparableRequireTag, tag, GetPool());
}

void RaycastAction::SetIgnoreTag(const char* tag)
{
    SetTag(mIgnoreTag, mComparableIgnoreTag, tag, GetPool());
}

bool RaycastAction::Complete()
{
    return SequenceIdle(mHitTarget) && SequenceIdle(mHitOther);
}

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
    const float reach = p0.DistanceSquared(p1);
    Handle<GameObject> hit;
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
    if (!hit.Valid())
    {
        RunBranch(pool, mHitTarget, "Ray Hit Target");
        return;
    }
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

FieldInstance* RaycastAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    const int pool = GetPool();
    FindField(fields, sDescription, kMODE)->value.integer = mMode;
    ShowReference(FindField(fields, sDescription, kCOI1), mFrom, pool);
    ShowReference(FindField(fields, sDescription, kCOI2), mTarget, pool);
    FindField(fields, sDescription, kCOTG)->value.text = mRequireTag.Valid() ? mRequireTag->CString() : "";
    FindField(fields, sDescription, kCITG)->value.text = mIgnoreTag.Valid() ? mIgnoreTag->CString() : "";
    FindField(fields, sDescription, kCHAN)->value.objectID =
        IndirectReferenceToObjectID(static_cast<uint64_t>(mChannel));
    mHitX.InitFieldInstance(FindField(fields, sDescription, kHITX), FieldOf(kHITX));
    mHitY.InitFieldInstance(FindField(fields, sDescription, kHITY), FieldOf(kHITY));
    ShowSequence(FindField(fields, sDescription, kCOAT), mHitTarget);
    ShowSequence(FindField(fields, sDescription, kCOAF), mHitOther);
    return FieldsForInfo(duplicate);
}

void RaycastAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    const int pool = GetPool();
    mMode = FindField(fields, sDescription, kMODE)->value.integer;
    TakeReference(FindField(fields, sDescription, kCOI1), mFrom);
    TakeReference(FindField(fields, sDescription, kCOI2), mTarget);
    SetText(mRequireTag, FindField(fields, sDescription, kCOTG)->value.text, pool);
    SetText(mIgnoreTag, FindField(fields, sDescription, kCITG)->value.text, pool);
    mRequireTag->Trim();
    mIgnoreTag->Trim();
    // Copies: each tag string is rewritten from its own text.
    const std::string require = mRequireTag->CString();
    const std::string ignore = mIgnoreTag->CString();
    SetRequireTag(require.c_str());
    SetIgnoreTag(ignore.c_str());
    mChannel =
        static_cast<int32_t>(ObjectIDToIndirectReference(FindField(fields, sDescription, kCHAN)->value.objectID));
    mHitX.UpdateByFieldInstance(FindField(fields, sDescription, kHITX), FieldOf(kHITX), pool);
    mHitY.UpdateByFieldInstance(FindField(fields, sDescription, kHITY), FieldOf(kHITY), pool);
}

void RaycastAction::Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry < 0)
    {
        return;
    }
    AddChildObjectReference(*archive.Get(), entry, kOBJ1, mFrom);
    AddChildObjectReference(*archive.Get(), entry, kOBJ2, mTarget);
    archive->AddValue(kCHAN, entry, mChannel);
    archive->AddValue(kMODE, entry, mMode);
    AddChildValueReference(*archive.Get(), entry, kHITX, mHitX);
    AddChildValueReference(*archive.Get(), entry, kHITY, mHitY);
    WriteTextChild(archive, kCTAG, entry, mRequireTag);
    WriteTextChild(archive, kITAG, entry, mIgnoreTag);
    const int actions = archive->AddValue(kACTN, entry, uint8_t(0));
    mHitTarget->Serialize(archive, actions, playerForm);
    mHitOther->Serialize(archive, actions, playerForm);
}

void RaycastAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const int pool = GetPool();
    mMode = ReadChildInt32(*archive.Get(), entry, kMODE, 0);
    ReadChildObjectReference(*archive.Get(), entry, kOBJ1, mFrom);
    ReadChildObjectReference(*archive.Get(), entry, kOBJ2, mTarget);
    ReadChildValueReference(*archive.Get(), entry, kHITX, mHitX, pool);
    ReadChildValueReference(*archive.Get(), entry, kHITY, mHitY, pool);
    mChannel = ReadChildInt32(*archive.Get(), entry, kCHAN, 0);
    ReadTag(archive, kCTAG, entry, mRequireTag, mComparableRequireTag, pool);
    ReadTag(archive, kITAG, entry, mIgnoreTag, mComparableIgnoreTag, pool);
    const int actions = archive->FindChildIDByType(kACTN, entry);
    ReadSequenceChild(archive, actions, 0, mHitTarget);
    ReadSequenceChild(archive, actions, 1, mHitOther);
}

Handle<StringObject> RaycastAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const std::string from = GetGameObjectReferenceName(mFrom);
    const std::string to = GetGameObjectReferenceName(mTarget);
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
