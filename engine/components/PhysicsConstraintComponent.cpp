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
constexpr int32_t kTagPinAX = MakeTypeID("PNAX");
constexpr int32_t kTagPinAY = MakeTypeID("PNAY");
constexpr int32_t kTagPinBX = MakeTypeID("PNBX");
constexpr int32_t kTagPinBY = MakeTypeID("PNBY");
constexpr int32_t kTagSpringFrequency = MakeTypeID("HRTZ");
constexpr int32_t kTagDamping = MakeTypeID("DAMP");
constexpr int32_t kTagMinLength = MakeTypeID("MINL");
constexpr int32_t kTagMaxLength = MakeTypeID("MAXL");
constexpr int32_t kTagMinAngle = MakeTypeID("MINR");
constexpr int32_t kTagMaxAngle = MakeTypeID("MAXR");
constexpr double kHingeDegreesToRadians = 0.01745329238474369;

const char* const kContactTypes[] = {"Distance", "Hinge"};
const int32_t kWhenPinB[] = {0, 2, 4};
const int32_t kWhenDistance[] = {0};
const int32_t kWhenHinge[] = {1};
const int32_t kWhenOn[] = {1};

using Row = SettingRow<PhysicsConstraintComponent>;

// A value of the contact type's own fields: shown and taken back only while the constraint has that type.
template <auto Member, int32_t Type>
void ShowForType(const PhysicsConstraintComponent& kind, const Row& self, FieldInstance& field, int pool)
{
    if (kind.GetContactType() == Type)
    {
        Setting<Member>(self.tag).show(kind, self, field, pool);
    }
}
template <auto Member, int32_t Type>
void ApplyForType(PhysicsConstraintComponent& kind, const Row& self, const FieldInstance& field, int pool)
{
    if (kind.GetContactType() == Type)
    {
        Setting<Member>(self.tag).apply(kind, self, field, pool);
    }
}

// A value reference: a missing entry reads the literal 1; a new component keeps its literal 0.
template <auto Member> constexpr Row Value(SettingTag tag)
{
    return Setting<Member>(tag, 1.0).Resets(nullptr).WrittenAt(1);
}
template <auto Member> constexpr Row TypeValue(SettingTag tag, const char* label)
{
    return Value<Member>(tag)
        .Shown(label, FieldType::Float)
        .Shows(ShowForType<Member, PhysicsConstraintComponent::Distance>)
        .Applies(ApplyForType<Member, PhysicsConstraintComponent::Distance>);
}
template <auto Member> constexpr Row HingeValue(SettingTag tag, const char* label)
{
    return Value<Member>(tag)
        .Shown(label, FieldType::Float)
        .Shows(ShowForType<Member, PhysicsConstraintComponent::Hinge>)
        .Applies(ApplyForType<Member, PhysicsConstraintComponent::Hinge>);
}
} // namespace

const SettingTable<PhysicsConstraintComponent>& PhysicsConstraintComponent::Settings()
{
    using Kind = PhysicsConstraintComponent;
    static const Row rows[] = {
        Setting<&Kind::mContactType>("JONT", Distance).Choices("Contact Type", kContactTypes),
        Setting<&Kind::mBodyA>("OBJA").Shown("Body A", FieldType::ObjectReference),
        Value<&Kind::mPinAX>(kTagPinAX).Shown("Pin Position", FieldType::Float),
        Decoration<Kind>("LINA", nullptr, FieldType::SameLine),
        Value<&Kind::mPinAY>(kTagPinAY).Shown(nullptr, FieldType::Float),
        Setting<&Kind::mBodyB>("OBJB").Shown("Body B", FieldType::ObjectReference),
        // Pin B is taken back only for a distance joint, though a hinge shows it too.
        Value<&Kind::mPinBX>(kTagPinBX)
            .Shown("Pin Position", FieldType::Float)
            .When("JONT", kWhenPinB)
            .Applies(ApplyForType<&Kind::mPinBX, Distance>),
        Decoration<Kind>("LINB", nullptr, FieldType::SameLine).When("JONT", kWhenPinB),
        Value<&Kind::mPinBY>(kTagPinBY)
            .Shown(nullptr, FieldType::Float)
            .When("JONT", kWhenPinB)
            .Applies(ApplyForType<&Kind::mPinBY, Distance>),
        LowBitFlagSetting<&Kind::mAllowCollisions>("COLS")
            .Shown("Allow collisions", FieldType::Boolean)
            .When("JONT", kWhenDistance)
            .WrittenAt(1)
            .Shows(ShowForType<&Kind::mAllowCollisions, Distance>)
            .Applies(ApplyForType<&Kind::mAllowCollisions, Distance>),
        LowBitFlagSetting<&Kind::mSoftSpring>("SPRN")
            .Shown("Soft spring", FieldType::Boolean)
            .When("JONT", kWhenDistance)
            .WrittenAt(1)
            .Shows(ShowForType<&Kind::mSoftSpring, Distance>)
            .Applies(ApplyForType<&Kind::mSoftSpring, Distance>),
        TypeValue<&Kind::mSpringFrequency>(kTagSpringFrequency, "Spring frequency").When("SPRN", kWhenOn),
        TypeValue<&Kind::mDamping>(kTagDamping, "Damping").When("SPRN", kWhenOn).Range(0.0f, 1.0f, 0.01f),
        TypeValue<&Kind::mMinLength>(kTagMinLength, "Min length").When("SPRN", kWhenOn),
        TypeValue<&Kind::mMaxLength>(kTagMaxLength, "Max length").When("SPRN", kWhenOn),
        // On for a new component, yet a record without the entry reads it off.
        LowBitFlagSetting<&Kind::mLimitAngle>("LROT", true)
            .Shown("Limit angle", FieldType::Boolean)
            .When("JONT", kWhenHinge)
            .WrittenAt(1)
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int index)
                {
                    uint8_t byte = 0;
                    kind.mLimitAngle = io.archive->ReadValue(index, byte) && (byte & 1) != 0;
                })
            .Shows(ShowForType<&Kind::mLimitAngle, Hinge>)
            .Applies(ApplyForType<&Kind::mLimitAngle, Hinge>),
        HingeValue<&Kind::mMinAngle>(kTagMinAngle, "Min angle").When("LROT", kWhenOn),
        // The last field: an accepted edit is marked once every field is taken back.
        HingeValue<&Kind::mMaxAngle>(kTagMaxAngle, "Max angle")
            .When("LROT", kWhenOn)
            .Applies(
                [](Kind& kind, const Row& self, const FieldInstance& field, int pool)
                {
                    ApplyForType<&Kind::mMaxAngle, Hinge>(kind, self, field, pool);
                    kind.MarkAsChanged();
                }),
    };
    static const SettingTable<PhysicsConstraintComponent> table(
        WithAbsentRecordReadEmpty(ComponentFacts(
            static_cast<int32_t>(kTypeIdentifier), "Physics Constraint",
            "Joins the physics bodies of two objects with a distance joint (rigid or a spring) or a hinge.")),
        rows);
    return table;
}

void PhysicsConstraintComponent::Init()
{
    ComponentKind::Init();
    mJoint = b2_nullJointId;
    mLastChangeFrame = 0;
}

void PhysicsConstraintComponent::Shutdown()
{
    ComponentKind::Shutdown();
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

Vector2 PhysicsConstraintComponent::GetPinA(int pool) const
{
    return {static_cast<float>(mPinAX.Get(pool)), static_cast<float>(mPinAY.Get(pool))};
}

Vector2 PhysicsConstraintComponent::GetPinB(int pool) const
{
    return {static_cast<float>(mPinBX.Get(pool)), static_cast<float>(mPinBY.Get(pool))};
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
