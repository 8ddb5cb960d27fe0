#include "engine/actions/FollowPathAction.h"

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
constexpr int32_t kType = MakeTypeID("FPAC");
constexpr int32_t kWAIT = MakeTypeID("WAIT");
constexpr int32_t kFPTO = MakeTypeID("FPTO");
constexpr int32_t kFPTG = MakeTypeID("FPTG");
constexpr int32_t kFPLP = MakeTypeID("FPLP");
constexpr int32_t kFPSP = MakeTypeID("FPSP");
constexpr int32_t kFPSU = MakeTypeID("FPSU");

const char* const kLoops[] = {"Once", "Loop", "Ping Pong"};
const char* const kUnits[] = {"Paths Per Second", "World Units Per Second"};
const FieldInfo kFields[] = {
    MakeField(kWAIT, "", FieldType::Boolean),
    MakeField(kFPTO, "Target Object", FieldType::ObjectReference),
    MakeField(kFPTG, "Target Path", FieldType::ObjectReference),
    MakeField(kFPLP, "Loop Type", FieldType::StringList, kLoops, 3),
    MakeField(kFPSP, "Speed", FieldType::Float),
    MakeField(kFPSU, "Speed Units", FieldType::StringList, kUnits, 2),
};
const StructDescription sDescription = {kType, "Follow Path", "Makes a target object follow a specified path.", 6,
                                        kFields};
const ActionDescription sInfo = {2, &sDescription, 1};

const char* NameOf(const char* const* names, int32_t count, int32_t index)
{
    return index >= 0 && index < count ? names[index] : "????";
}
} // namespace

FollowPathAction::FollowPathAction() : Action(kType, sInfo) {}

void FollowPathAction::Init()
{
    const int pool = GetPool();
    mLoopType = 0;
    mSpeed = ValueReference(1.0);
    mSpeedUnits = 0;
    mPath = GameObjectReference::CreateMonitoredReference(0, pool);
    mWait = 0;
    mTarget = GameObjectReference::CreateMonitoredReference(0, pool);
    mFollower = nullptr;
    MakeFields(sDescription);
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
        mFollower = nullptr;
        return;
    }
    if (!mFollower.Valid() || mFollower->Playing())
    {
        return;
    }
    object->RemoveComponent(Handle<GameComponent>(mFollower.Get()));
    mFollower = nullptr;
}

FieldInstance* FollowPathAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    const int pool = GetPool();
    FindField(fields, sDescription, kWAIT)->value.boolean = mWait != 0;
    FindField(fields, sDescription, kFPTO)->value.objectID = GetObjectIDFromReference(mTarget, pool);
    FindField(fields, sDescription, kFPTG)->value.objectID = GetObjectIDFromReference(mPath, pool);
    FindField(fields, sDescription, kFPLP)->value.integer = mLoopType;
    mSpeed.InitFieldInstance(FindField(fields, sDescription, kFPSP), &kFields[4]);
    FindField(fields, sDescription, kFPSU)->value.integer = mSpeedUnits;
    return FieldsForInfo(duplicate);
}

void FollowPathAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    mWait = FindField(fields, sDescription, kWAIT)->value.boolean ? 1 : 0;
    SetGameObjectReferenceFromObjectID(mTarget, FindField(fields, sDescription, kFPTO)->value.objectID);
    SetGameObjectReferenceFromObjectID(mPath, FindField(fields, sDescription, kFPTG)->value.objectID);
    mLoopType = FindField(fields, sDescription, kFPLP)->value.integer;
    mSpeed.UpdateByFieldInstance(FindField(fields, sDescription, kFPSP), &kFields[4], GetPool());
    mSpeedUnits = FindField(fields, sDescription, kFPSU)->value.integer;
}

void FollowPathAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddWaitingActionEntry(archive, kType, parent, mWait);
    if (entry < 0)
    {
        return;
    }
    Archive& a = *archive.Get();
    AddChildObjectReference(a, entry, kFPTO, mTarget);
    a.AddValue(kFPLP, entry, mLoopType);
    AddChildValueReference(a, entry, kFPSP, mSpeed);
    a.AddValue(kFPSU, entry, mSpeedUnits);
    AddChildObjectReference(a, entry, kFPTG, mPath);
}

void FollowPathAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const Archive& a = *archive.Get();
    mWait = ReadChildBit(a, entry, kWAIT, 0);
    ReadChildObjectReference(a, entry, kFPTO, mTarget);
    mLoopType = ReadChildInt32(a, entry, kFPLP, 0);
    ReadChildValueReference(a, entry, kFPSP, mSpeed, GetPool());
    mSpeedUnits = ReadChildInt32(a, entry, kFPSU, 0);
    ReadChildObjectReference(a, entry, kFPTG, mPath);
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
