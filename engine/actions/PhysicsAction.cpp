#include "engine/actions/PhysicsAction.h"

#include "engine/actions/ObjectActionSupport.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/StringObject.h"
#include "engine/scene/ComponentInterfaces.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/PhysicsManager.h"

#include <utility>

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ATPH");
constexpr int32_t kPCMD = MakeTypeID("PCMD");
constexpr int32_t kTARG = MakeTypeID("TARG");
constexpr int32_t kFORX = MakeTypeID("FORX");
constexpr int32_t kLIN1 = MakeTypeID("LIN1");
constexpr int32_t kAPLX = MakeTypeID("APLX");
constexpr int32_t kFORY = MakeTypeID("FORY");
constexpr int32_t kLIN2 = MakeTypeID("LIN2");
constexpr int32_t kAPLY = MakeTypeID("APLY");
constexpr int32_t kANGL = MakeTypeID("ANGL");

const char* const kCommands[] = {
    "Apply Impulse",       "Apply Angular Impulse", "Apply Force",       "Apply Torque",
    "Set Velocity",        "Set Angular Velocity",  "Set World Gravity", "Store Velocity in Variables",
    "Set Gravity Modifier"};
constexpr int32_t kTargetCommands[] = {0, 1, 2, 3, 4, 5, 7, 8};
constexpr int32_t kVectorCommands[] = {0, 2, 4, 6, 7};
constexpr int32_t kScalarCommands[] = {1, 3, 5, 8};

const FieldInfo kFields[] = {
    MakeField(kPCMD, "Command", FieldType::StringList, kCommands, 9),
    MakeField(kTARG, "Target object", FieldType::ObjectReference, nullptr, 0, kPCMD, kTargetCommands, 8),
    MakeField(kFORX, "X", FieldType::Float, nullptr, 0, kPCMD, kVectorCommands, 5),
    MakeField(kLIN1, "", FieldType::SameLine, nullptr, 0, kPCMD, kVectorCommands, 5),
    MakeField(kAPLX, "", FieldType::Boolean, nullptr, 0, kPCMD, kVectorCommands, 5),
    MakeField(kFORY, "Y", FieldType::Float, nullptr, 0, kPCMD, kVectorCommands, 5),
    MakeField(kLIN2, "", FieldType::SameLine, nullptr, 0, kPCMD, kVectorCommands, 5),
    MakeField(kAPLY, "", FieldType::Boolean, nullptr, 0, kPCMD, kVectorCommands, 5),
    MakeField(kANGL, "Amount", FieldType::Float, nullptr, 0, kPCMD, kScalarCommands, 4),
};
const StructDescription sDescription = {kType, "Physics", "Apply forces and change physics settings.",
                                        static_cast<int32_t>(std::size(kFields)), kFields};
const ActionDescription sInfo = {1, &sDescription, 1};

const FieldInfo* FieldOf(int32_t id)
{
    const int index = GetFieldIndex(sDescription, id);
    return index >= 0 ? &kFields[index] : nullptr;
}

// "????" for a value that is no variable or whose variable is gone.
const char* VariableNameOrUnknown(const ValueReference& value, int pool)
{
    const char* name = value.GetName(pool);
    return name != nullptr ? name : "????";
}
} // namespace

PhysicsAction::PhysicsAction() : Action(kType, sInfo) {}

void PhysicsAction::Init()
{
    mTarget = GameObjectReference::CreateMonitoredReference(0, GetPool());
    MakeFields(sDescription);
}

void PhysicsAction::Run()
{
    const int pool = GetPool();
    const float x = mApplyX != 0 ? static_cast<float>(mX.Get(pool)) : 0.0f;
    const float y = mApplyY != 0 ? static_cast<float>(mY.Get(pool)) : 0.0f;
    if (mCommand == SetWorldGravity)
    {
        Handle<AppRoot> root = AppRoot::GetInstance(pool);
        Handle<PhysicsManager> physics = root.Valid() ? root->GetPhysicsManager() : Handle<PhysicsManager>();
        if (physics.Valid())
        {
            physics->SetGravity(x, y);
        }
        return;
    }
    const Handle<GameObject> object = ResolveGameObjectReference(mTarget);
    PhysicsBodyControl* body = object.Valid() ? FindComponentInterface<PhysicsBodyControl>(*object.Get()) : nullptr;
    if (body == nullptr)
    {
        return;
    }
    switch (mCommand)
    {
    case ApplyImpulse:
        body->ApplyImpulse(x, y);
        break;
    case ApplyAngularImpulse:
        body->ApplyAngularImpulse(static_cast<float>(mAmount.Get(pool)));
        break;
    case ApplyForce:
        body->ApplyForce(x, y);
        break;
    case ApplyTorque:
        body->ApplyTorque(static_cast<float>(mAmount.Get(pool)));
        break;
    case SetVelocity:
    {
        // An unticked component keeps its current speed.
        const Vector2 v = body->GetVelocity();
        body->SetVelocity(mApplyX != 0 ? x : v.x, mApplyY != 0 ? y : v.y);
        break;
    }
    case SetAngularVelocity:
        body->SetAngularVelocity(static_cast<float>(mAmount.Get(pool)));
        break;
    case StoreVelocity:
    {
        const Vector2 v = body->GetVelocity();
        if (mApplyX != 0)
        {
            mX.Set(v.x, pool);
        }
        if (mApplyY != 0)
        {
            mY.Set(v.y, pool);
        }
        break;
    }
    case SetGravityModifier:
        body->SetGravityModifier(static_cast<float>(mAmount.Get(pool)));
        break;
    default:
        break;
    }
}

FieldInstance* PhysicsAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    FindField(fields, sDescription, kPCMD)->value.integer = mCommand;
    ShowReference(FindField(fields, sDescription, kTARG), mTarget, GetPool());
    FindField(fields, sDescription, kAPLX)->value.boolean = mApplyX != 0;
    FindField(fields, sDescription, kAPLY)->value.boolean = mApplyY != 0;
    const std::pair<int32_t, const ValueReference*> values[] = {{kFORX, &mX}, {kFORY, &mY}, {kANGL, &mAmount}};
    for (const auto& [id, value] : values)
    {
        value->InitFieldInstance(FindField(fields, sDescription, id), FieldOf(id));
    }
    return FieldsForInfo(duplicate);
}

void PhysicsAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    mCommand = FindField(fields, sDescription, kPCMD)->value.integer;
    TakeReference(FindField(fields, sDescription, kTARG), mTarget);
    mApplyX = FindField(fields, sDescription, kAPLX)->value.boolean ? 1 : 0;
    mApplyY = FindField(fields, sDescription, kAPLY)->value.boolean ? 1 : 0;
    const std::pair<int32_t, ValueReference*> values[] = {{kFORX, &mX}, {kFORY, &mY}, {kANGL, &mAmount}};
    for (const auto& [id, value] : values)
    {
        value->UpdateByFieldInstance(FindField(fields, sDescription, id), FieldOf(id), GetPool());
    }
}

void PhysicsAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry < 0)
    {
        return;
    }
    AddChildObjectReference(*archive.Get(), entry, kTARG, mTarget);
    archive->AddValue(kPCMD, entry, mCommand);
    AddChildValueReference(*archive.Get(), entry, kFORX, mX);
    AddChildValueReference(*archive.Get(), entry, kFORY, mY);
    AddChildValueReference(*archive.Get(), entry, kANGL, mAmount);
    archive->AddValue(kAPLX, entry, mApplyX);
    archive->AddValue(kAPLY, entry, mApplyY);
}

void PhysicsAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const int pool = GetPool();
    ReadChildObjectReference(*archive.Get(), entry, kTARG, mTarget);
    mCommand = ReadChildInt32(*archive.Get(), entry, kPCMD, 0);
    ReadChildValueReference(*archive.Get(), entry, kFORX, mX, pool);
    ReadChildValueReference(*archive.Get(), entry, kFORY, mY, pool);
    ReadChildValueReference(*archive.Get(), entry, kANGL, mAmount, pool);
    mApplyX = (ReadChildBit(*archive.Get(), entry, kAPLX, true) != 0) ? 1 : 0;
    mApplyY = (ReadChildBit(*archive.Get(), entry, kAPLY, true) != 0) ? 1 : 0;
}

Handle<StringObject> PhysicsAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const int pool = GetPool();
    const char* target = GetGameObjectReferenceName(mTarget);
    const float x = mApplyX != 0 ? static_cast<float>(mX.Get(pool)) : 0.0f;
    const float y = mApplyY != 0 ? static_cast<float>(mY.Get(pool)) : 0.0f;
    const double amount = static_cast<float>(mAmount.Get(pool));
    switch (mCommand)
    {
    case ApplyImpulse:
        summary->Format("Apply Impuse to %s (%g, %g)", target, x, y);
        break;
    case ApplyAngularImpulse:
        summary->Format("Apply Angular Impuse to %s (%g)", target, amount);
        break;
    case ApplyForce:
        summary->Format("Apply Force to %s (%g, %g)", target, x, y);
        break;
    case ApplyTorque:
        summary->Format("Apply Torque to %s (%g)", target, amount);
        break;
    case SetVelocity:
        summary->Format("Set Velocity of %s (%g, %g)", target, x, y);
        break;
    case SetAngularVelocity:
        summary->Format("Set Angular Velocity of %s (%g)", target, amount);
        break;
    case SetWorldGravity:
        summary->Format("Set World Gravity to (%g, %g)", x, y);
        break;
    case StoreVelocity:
        summary->Format("Store %s velocity in %s, %s", target, VariableNameOrUnknown(mX, pool),
                        VariableNameOrUnknown(mY, pool));
        break;
    case SetGravityModifier:
        summary->Format("Set gravity multiplier on %s to %g", target, amount);
        break;
    default:
        break;
    }
    return summary;
}
} // namespace Tvr
