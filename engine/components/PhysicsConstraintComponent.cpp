#include "engine/components/PhysicsConstraintComponent.h"

#include "engine/app/AppRoot.h"
#include "engine/components/ComponentArchive.h"
#include "engine/components/PhysicsComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/TimeManager.h"
#include "engine/scene/PhysicsManager.h"

namespace Tvr
{
namespace
{
constexpr int32_t kTagContactType = MakeTypeID("JONT");
constexpr int32_t kTagBodyA = MakeTypeID("OBJA");
constexpr int32_t kTagPinAX = MakeTypeID("PNAX");
constexpr int32_t kTagLineA = MakeTypeID("LINA");
constexpr int32_t kTagPinAY = MakeTypeID("PNAY");
constexpr int32_t kTagBodyB = MakeTypeID("OBJB");
constexpr int32_t kTagPinBX = MakeTypeID("PNBX");
constexpr int32_t kTagLineB = MakeTypeID("LINB");
constexpr int32_t kTagPinBY = MakeTypeID("PNBY");
constexpr int32_t kTagAllowCollisions = MakeTypeID("COLS");
constexpr int32_t kTagSoftSpring = MakeTypeID("SPRN");
constexpr int32_t kTagSpringFrequency = MakeTypeID("HRTZ");
constexpr int32_t kTagDamping = MakeTypeID("DAMP");
constexpr int32_t kTagMinLength = MakeTypeID("MINL");
constexpr int32_t kTagMaxLength = MakeTypeID("MAXL");
constexpr int32_t kTagLimitAngle = MakeTypeID("LROT");
constexpr int32_t kTagMinAngle = MakeTypeID("MINR");
constexpr int32_t kTagMaxAngle = MakeTypeID("MAXR");
constexpr double kHingeDegreesToRadians = 0.01745329238474369;

const char* const kContactTypes[] = {"Distance", "Hinge"};
const int32_t kWhenPinB[] = {0, 2, 4};
const int32_t kWhenDistance[] = {0};
const int32_t kWhenHinge[] = {1};
const int32_t kWhenOn[] = {1};

constexpr FieldInfo Field(int32_t id, const char* label, FieldType type, int32_t when = 0,
                          const int32_t* values = nullptr, int32_t count = 0)
{
    return FieldInfo{id, label, type, nullptr, 0, when, values, count, 0, 0.0f, 0.0f, 0.0f};
}

const FieldInfo kFields[] = {
    {kTagContactType, "Contact Type", FieldType::StringList, kContactTypes, 2, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    Field(kTagBodyA, "Body A", FieldType::ObjectReference),
    Field(kTagPinAX, "Pin Position", FieldType::Float),
    Field(kTagLineA, nullptr, FieldType::SameLine),
    Field(kTagPinAY, nullptr, FieldType::Float),
    Field(kTagBodyB, "Body B", FieldType::ObjectReference),
    Field(kTagPinBX, "Pin Position", FieldType::Float, kTagContactType, kWhenPinB, 3),
    Field(kTagLineB, nullptr, FieldType::SameLine, kTagContactType, kWhenPinB, 3),
    Field(kTagPinBY, nullptr, FieldType::Float, kTagContactType, kWhenPinB, 3),
    Field(kTagAllowCollisions, "Allow collisions", FieldType::Boolean, kTagContactType, kWhenDistance, 1),
    Field(kTagSoftSpring, "Soft spring", FieldType::Boolean, kTagContactType, kWhenDistance, 1),
    Field(kTagSpringFrequency, "Spring frequency", FieldType::Float, kTagSoftSpring, kWhenOn, 1),
    {kTagDamping, "Damping", FieldType::Float, nullptr, 0, kTagSoftSpring, kWhenOn, 1, 0, 0.0f, 1.0f, 0.01f},
    Field(kTagMinLength, "Min length", FieldType::Float, kTagSoftSpring, kWhenOn, 1),
    Field(kTagMaxLength, "Max length", FieldType::Float, kTagSoftSpring, kWhenOn, 1),
    Field(kTagLimitAngle, "Limit angle", FieldType::Boolean, kTagContactType, kWhenHinge, 1),
    Field(kTagMinAngle, "Min angle", FieldType::Float, kTagLimitAngle, kWhenOn, 1),
    Field(kTagMaxAngle, "Max angle", FieldType::Float, kTagLimitAngle, kWhenOn, 1),
};
const StructDescription sDescription = {static_cast<int32_t>(PhysicsConstraintComponent::kTypeIdentifier),
                                        "Physics Constraint", nullptr, 18, kFields};

struct ValueField
{
    int32_t tag;
    ValueReference PhysicsConstraintComponent::*member;
};
} // namespace

PhysicsConstraintComponent::PhysicsConstraintComponent() : mFields(sDescription) {}

PhysicsConstraintComponent::~PhysicsConstraintComponent() = default;

void PhysicsConstraintComponent::Init()
{
    mContactType = Distance;
    mAllowCollisions = false;
    mSoftSpring = false;
    mLimitAngle = true;
    mBodyA = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mBodyB = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mJoint = b2_nullJointId;
    mLastChangeFrame = 0;
    mFields.Make();
}

void PhysicsConstraintComponent::Shutdown()
{
    mFields.Free();
    if (b2Joint_IsValid(mJoint))
    {
        b2DestroyJoint(mJoint);
    }
    mJoint = b2_nullJointId;
}

Vector2 PhysicsConstraintComponent::RotatePin(const Vector2& pin, float degrees)
{
    return GameObject::Rotate(pin, degrees);
}

void PhysicsConstraintComponent::SetPinA(float x, float y)
{
    mPinAX = ValueReference(x);
    mPinAY = ValueReference(y);
}

void PhysicsConstraintComponent::SetPinB(float x, float y)
{
    mPinBX = ValueReference(x);
    mPinBY = ValueReference(y);
}

void PhysicsConstraintComponent::MarkAsChanged()
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (root.Valid() && root->GetTimeManager().Valid())
    {
        mLastChangeFrame = root->GetTimeManager()->GetFrameCounter();
    }
}

/* Fields and archive */

FieldInstance* PhysicsConstraintComponent::GetInfo(bool duplicate)
{
    FieldInstance* fields = mFields.Data();
    if (fields == nullptr)
    {
        return nullptr;
    }
    const auto put = [&](int32_t tag, const ValueReference& value)
    {
        if (FieldInstance* field = mFields.Find(fields, tag))
        {
            value.InitFieldInstance(field, mFields.Info(tag));
        }
    };
    const auto flag = [&](int32_t tag, bool value)
    {
        if (FieldInstance* field = mFields.Find(fields, tag))
        {
            field->value.boolean = value;
        }
    };
    if (FieldInstance* field = mFields.Find(fields, kTagContactType))
    {
        field->value.integer = mContactType;
    }
    if (FieldInstance* field = mFields.Find(fields, kTagBodyA))
    {
        field->value.objectID = GetObjectIDFromReference(mBodyA, GetPool());
    }
    if (FieldInstance* field = mFields.Find(fields, kTagBodyB))
    {
        field->value.objectID = GetObjectIDFromReference(mBodyB, GetPool());
    }
    put(kTagPinAX, mPinAX);
    put(kTagPinAY, mPinAY);
    put(kTagPinBX, mPinBX);
    put(kTagPinBY, mPinBY);
    if (mContactType == Hinge)
    {
        flag(kTagLimitAngle, mLimitAngle);
        put(kTagMinAngle, mMinAngle);
        put(kTagMaxAngle, mMaxAngle);
    }
    else if (mContactType == Distance)
    {
        flag(kTagAllowCollisions, mAllowCollisions);
        flag(kTagSoftSpring, mSoftSpring);
        put(kTagSpringFrequency, mSpringFrequency);
        put(kTagDamping, mDamping);
        put(kTagMinLength, mMinLength);
        put(kTagMaxLength, mMaxLength);
    }
    return mFields.Give(duplicate);
}

void PhysicsConstraintComponent::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    const int pool = GetPool();
    const auto take = [&](int32_t tag, ValueReference& value)
    {
        if (const FieldInstance* field = mFields.Find(fields, tag))
        {
            value.UpdateByFieldInstance(field, mFields.Info(tag), pool);
        }
    };
    const auto flag = [&](int32_t tag, bool& value)
    {
        if (const FieldInstance* field = mFields.Find(fields, tag))
        {
            value = field->value.boolean;
        }
    };
    if (const FieldInstance* field = mFields.Find(fields, kTagContactType))
    {
        mContactType = field->value.integer;
    }
    if (const FieldInstance* field = mFields.Find(fields, kTagBodyA))
    {
        SetGameObjectReferenceFromObjectID(mBodyA, field->value.objectID);
    }
    if (const FieldInstance* field = mFields.Find(fields, kTagBodyB))
    {
        SetGameObjectReferenceFromObjectID(mBodyB, field->value.objectID);
    }
    take(kTagPinAX, mPinAX);
    take(kTagPinAY, mPinAY);
    if (mContactType == Distance)
    {
        take(kTagPinBX, mPinBX);
        take(kTagPinBY, mPinBY);
        flag(kTagAllowCollisions, mAllowCollisions);
        flag(kTagSoftSpring, mSoftSpring);
        take(kTagSpringFrequency, mSpringFrequency);
        take(kTagDamping, mDamping);
        take(kTagMinLength, mMinLength);
        take(kTagMaxLength, mMaxLength);
    }
    else if (mContactType == Hinge)
    {
        flag(kTagLimitAngle, mLimitAngle);
        take(kTagMinAngle, mMinAngle);
        take(kTagMaxAngle, mMaxAngle);
    }
    MarkAsChanged();
}

const StructDescription* PhysicsConstraintComponent::Describe()
{
    return &sDescription;
}

int PhysicsConstraintComponent::Serialize(Handle<Archive> archive, int parent, bool) const
{
    const int entry = AddComponentEntry(archive, kTypeIdentifier, parent);
    if (entry < 0)
    {
        return entry;
    }
    archive->AddValue(kTagContactType, entry, mContactType);
    archive->AddValue(kTagBodyA, entry, mBodyA.Valid() ? mBodyA->GetValue() : uint64_t{0});
    archive->AddValue(kTagBodyB, entry, mBodyB.Valid() ? mBodyB->GetValue() : uint64_t{0});
    AddComponentReference(*archive.Get(), kTagPinAX, entry, mPinAX);
    AddComponentReference(*archive.Get(), kTagPinAY, entry, mPinAY);
    AddComponentReference(*archive.Get(), kTagPinBX, entry, mPinBX);
    AddComponentReference(*archive.Get(), kTagPinBY, entry, mPinBY);
    archive->AddValue(kTagAllowCollisions, entry, static_cast<uint8_t>(mAllowCollisions ? 1 : 0));
    archive->AddValue(kTagSoftSpring, entry, static_cast<uint8_t>(mSoftSpring ? 1 : 0));
    AddComponentReference(*archive.Get(), kTagSpringFrequency, entry, mSpringFrequency);
    AddComponentReference(*archive.Get(), kTagDamping, entry, mDamping);
    AddComponentReference(*archive.Get(), kTagMinLength, entry, mMinLength);
    AddComponentReference(*archive.Get(), kTagMaxLength, entry, mMaxLength);
    archive->AddValue(kTagLimitAngle, entry, static_cast<uint8_t>(mLimitAngle ? 1 : 0));
    AddComponentReference(*archive.Get(), kTagMinAngle, entry, mMinAngle);
    AddComponentReference(*archive.Get(), kTagMaxAngle, entry, mMaxAngle);
    return entry;
}

void PhysicsConstraintComponent::Deserialize(Handle<Archive> archive, int entry)
{
    if (!archive.Valid())
    {
        return;
    }
    const int pool = GetPool();
    mContactType = Distance;
    ReadComponentChild(*archive.Get(), entry, kTagContactType, mContactType);
    uint64_t value = 0;
    ReadComponentChild(*archive.Get(), entry, kTagBodyA, value);
    mBodyA->SetValue(value);
    value = 0;
    ReadComponentChild(*archive.Get(), entry, kTagBodyB, value);
    mBodyB->SetValue(value);
    const ValueField values[] = {{kTagPinAX, &PhysicsConstraintComponent::mPinAX},
                                 {kTagPinAY, &PhysicsConstraintComponent::mPinAY},
                                 {kTagPinBX, &PhysicsConstraintComponent::mPinBX},
                                 {kTagPinBY, &PhysicsConstraintComponent::mPinBY},
                                 {kTagSpringFrequency, &PhysicsConstraintComponent::mSpringFrequency},
                                 {kTagDamping, &PhysicsConstraintComponent::mDamping},
                                 {kTagMinLength, &PhysicsConstraintComponent::mMinLength},
                                 {kTagMaxLength, &PhysicsConstraintComponent::mMaxLength},
                                 {kTagMinAngle, &PhysicsConstraintComponent::mMinAngle},
                                 {kTagMaxAngle, &PhysicsConstraintComponent::mMaxAngle}};
    for (const ValueField& field : values)
    {
        ReadComponentReference(*archive.Get(), entry, field.tag, this->*field.member, pool, 1.0);
    }
    mAllowCollisions = ReadComponentBit(*archive.Get(), entry, kTagAllowCollisions);
    mSoftSpring = ReadComponentBit(*archive.Get(), entry, kTagSoftSpring);
    mLimitAngle = ReadComponentBit(*archive.Get(), entry, kTagLimitAngle);
}

/* Joint */

void PhysicsConstraintComponent::CreateJoint(const Handle<GameObject>& object, b2WorldId world)
{
    const Handle<PhysicsManager> physics = PhysicsManager::GetForPool(GetPool());
    if (!physics.Valid())
    {
        return;
    }
    const Handle<GameObject> objectA = ResolveGameObjectReference(object, mBodyA);
    const Handle<GameObject> objectB = ResolveGameObjectReference(object, mBodyB);
    const Handle<PhysicsComponent> physicsA =
        objectA.Valid() ? objectA->GetComponent<PhysicsComponent>() : Handle<PhysicsComponent>();
    const Handle<PhysicsComponent> physicsB =
        objectB.Valid() ? objectB->GetComponent<PhysicsComponent>() : Handle<PhysicsComponent>();
    // A body that does not exist yet (or no longer) is never handed to Box2D: the processor tries again.
    if (!physicsA.Valid() || !physicsB.Valid() || !physicsA->BodyValid() || !physicsB->BodyValid())
    {
        return;
    }
    const int pool = GetPool();
    const Vector2 pinA(static_cast<float>(mPinAX.Get(pool)), static_cast<float>(mPinAY.Get(pool)));
    const Vector2 anchorA = objectA->GetPosition() + RotatePin(pinA, objectA->GetRotation());
    Vector2 anchorB;
    Vector2 localB;
    if (mContactType == Distance)
    {
        const Vector2 pinB(static_cast<float>(mPinBX.Get(pool)), static_cast<float>(mPinBY.Get(pool)));
        anchorB = objectB->GetPosition() + RotatePin(pinB, objectB->GetRotation());
        localB = pinB;
    }
    else
    {
        // The hinge's pin on B is where A's pin is, as a plain world-axis difference from B.
        anchorB = anchorA;
        localB = anchorA - objectB->GetPosition();
    }
    b2JointDef base;
    base.bodyIdA = physicsA->GetBodyId();
    base.bodyIdB = physicsB->GetBodyId();
    base.localFrameA.p = physics->WorldToPhysicsPoint(pinA);
    base.localFrameB.p = physics->WorldToPhysicsPoint(localB);

    if (mContactType == Distance)
    {
        b2DistanceJointDef def = b2DefaultDistanceJointDef();
        def.base = base;
        def.length = physics->WorldToPhysicsLength(anchorA.Distance(anchorB));
        def.base.collideConnected = mAllowCollisions;
        def.enableSpring = mSoftSpring;
        def.hertz = static_cast<float>(mSpringFrequency.Get(pool));
        def.dampingRatio = static_cast<float>(mDamping.Get(pool));
        def.minLength = physics->WorldToPhysicsLength(static_cast<float>(mMinLength.Get(pool)));
        def.maxLength = physics->WorldToPhysicsLength(static_cast<float>(mMaxLength.Get(pool)));
        mJoint = b2CreateDistanceJoint(world, &def);
    }
    else if (mContactType == Hinge)
    {
        b2RevoluteJointDef def = b2DefaultRevoluteJointDef();
        def.base = base;
        def.enableLimit = mLimitAngle;
        // No sign change, although Box2D turns the other way round than the engine.
        def.lowerAngle = static_cast<float>(mMinAngle.Get(pool) * kHingeDegreesToRadians);
        def.upperAngle = static_cast<float>(mMaxAngle.Get(pool) * kHingeDegreesToRadians);
        def.base.collideConnected = false;
        mJoint = b2CreateRevoluteJoint(world, &def);
    }
}
} // namespace Tvr
