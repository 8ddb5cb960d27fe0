#include "engine/actions/AnimateAction.h"

#include "engine/components/AnimationComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/data/VariableDatabase.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/sequence/ActionValues.h"

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ANAC");
constexpr int32_t kWAIT = MakeTypeID("WAIT");
constexpr int32_t kHCOL = MakeTypeID("HCOL");
constexpr int32_t kANMO = MakeTypeID("ANMO");
constexpr int32_t kANTO = MakeTypeID("ANTO");
constexpr int32_t kTVAR = MakeTypeID("TVAR");
constexpr int32_t kANTG = MakeTypeID("ANTG");
constexpr int32_t kANCV = MakeTypeID("ANCV");
constexpr int32_t kANLP = MakeTypeID("ANLP");
constexpr int32_t kANDR = MakeTypeID("ANDR");
constexpr int32_t kANSV = MakeTypeID("ANSV");
constexpr int32_t kANEV = MakeTypeID("ANEV");
constexpr int32_t kANSC = MakeTypeID("ANSC");
constexpr int32_t kANEC = MakeTypeID("ANEC");
constexpr int32_t kANRD = MakeTypeID("ANRD");
constexpr int32_t kANET = MakeTypeID("ANET");
constexpr int32_t kANSD = MakeTypeID("ANSD");
constexpr int32_t kANCO = MakeTypeID("ANCO");

constexpr uint32_t kTintTarget = 5;

const char* const kModes[] = {"Object", "Variable"};
const char* const kTargets[] = {"X Position",       "Y Position",     "Rotation",      "Scale X",
                                "Scale Y",          "Tint Color",     "Opacity",       "Local X Position",
                                "Local Y Position", "Local Rotation", "Local Scale X", "Local Scale Y"};
const char* const kCurves[] = {"Linear",  "Ease In",           "Ease Out",           "Ease In and Out",
                               "Clamped", "Ease In Overshoot", "East Out Overshoot", "Ease In and Out Overshoot"};
const char* const kLoops[] = {"Once", "Loop", "Ping Pong"};
const int32_t kIfObject[] = {0};
const int32_t kIfVariable[] = {1};
const int32_t kIfValues[] = {0};
const int32_t kIfColors[] = {1};
const int32_t kIfLooping[] = {1, 2};

const FieldInfo kFields[] = {
    MakeField(kWAIT, "", FieldType::Boolean),
    MakeField(kHCOL, "", FieldType::Boolean),
    MakeField(kANMO, "Mode", FieldType::StringList, kModes, 2),
    MakeField(kANTO, "Target object", FieldType::ObjectReference, nullptr, 0, kANMO, kIfObject, 1),
    MakeField(kTVAR, "Target variable", FieldType::Float, nullptr, 0, kANMO, kIfVariable, 1),
    MakeField(kANTG, "Target", FieldType::StringList, kTargets, 12, kANMO, kIfObject, 1),
    MakeField(kANCV, "Type", FieldType::StringList, kCurves, 8),
    MakeField(kANLP, "Loop Type", FieldType::StringList, kLoops, 3),
    MakeField(kANDR, "Duration", FieldType::Float),
    MakeField(kANSV, "Start Value", FieldType::Float, nullptr, 0, kHCOL, kIfValues, 1),
    MakeField(kANEV, "End Value", FieldType::Float, nullptr, 0, kHCOL, kIfValues, 1),
    MakeField(kANSC, "Start Color", FieldType::Color, nullptr, 0, kHCOL, kIfColors, 1),
    MakeField(kANEC, "End Color", FieldType::Color, nullptr, 0, kHCOL, kIfColors, 1),
    MakeField(kANRD, "Animate when target is disabled", FieldType::Boolean),
    MakeField(kANET, "End After Time", FieldType::Float, nullptr, 0, kANLP, kIfLooping, 2),
    MakeField(kANSD, "Delay Before Start", FieldType::Float),
    MakeField(kANCO, "Cycle Offset", FieldType::Float, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 1.0f, 0.01f),
};
const StructDescription sDescription = {kType, "Animate", "Animates a target value over time.",
                                        static_cast<int32_t>(std::size(kFields)), kFields};
const ActionDescription sInfo = {2, &sDescription, 1};

const char* NameOf(const char* const* names, size_t count, uint32_t index)
{
    return index < count ? names[index] : "????";
}
} // namespace

AnimateAction::AnimateAction() : Action(kType, sInfo) {}

void AnimateAction::Init()
{
    mTarget = 0;
    mCurve = 0;
    mLoopType = 0;
    mDuration = ValueReference(0.0);
    mDelay = ValueReference(0.0);
    mStartValue = ValueReference(0.0);
    mEndValue = ValueReference(0.0);
    mStartColor = Color::WHITE;
    mEndColor = Color::WHITE;
    mWait = 0;
    mTargetObject = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mComponent = nullptr;
    mTargetVariable = ValueReference(0.0);
    mMode = kModeObject;
    mAnimateWhenDisabled = 0;
    mEndAfterTime = ValueReference(0.0);
    mCycleOffset = ValueReference(0.0);
    mStartTime = 0.0f;
    MakeFields(sDescription);
}

void AnimateAction::Run()
{
    const int pool = GetPool();
    Handle<GameObject> object = ResolveGameObjectReference(mTargetObject);
    const bool qualifies = object.Valid() && (object->GetEnabled() || mAnimateWhenDisabled != 0);
    mComponent = nullptr;
    if (!qualifies && mTargetVariable.GetVariableIdentifier() == 0)
    {
        return;
    }
    if (mMode == kModeObject)
    {
        if (object.Valid())
        {
            mComponent = object->AddComponent<AnimationComponent>();
        }
    }
    else if (mTargetVariable.GetVariableIdentifier() != 0)
    {
        const uint64_t owner = GetOwnerObjectID();
        Handle<Scene> scene = FindCurrentScene(pool);
        Handle<GameObject> ownerObject =
            owner != 0 && scene.Valid() ? scene->FindObjectByIdentifier(owner) : Handle<GameObject>();
        if (ownerObject.Valid())
        {
            mComponent = ownerObject->AddComponent<AnimationComponent>();
            mComponent->GetTargetVariable() = mTargetVariable;
        }
    }
    if (!mComponent.Valid())
    {
        mComponent = nullptr;
        return;
    }
    AnimationComponent& c = *mComponent.Get();
    c.SetMode(mMode == kModeObject ? AnimationComponent::Mode::Object : AnimationComponent::Mode::Variable);
    c.SetTarget(static_cast<AnimationComponent::Target>(mTarget));
    c.SetEasingType(static_cast<int32_t>(mCurve));
    c.SetLoopType(static_cast<int32_t>(mLoopType));
    c.GetDuration() = ValueReference(mDuration.Get(pool));
    c.GetDelayBeforeStart() = ValueReference(mDelay.Get(pool));
    c.GetCycleOffset() = ValueReference(mCycleOffset.Get(pool));
    c.GetStartValue() = ValueReference(mStartValue.Get(pool));
    c.GetEndValue() = ValueReference(mEndValue.Get(pool));
    c.SetColors(mStartColor, mEndColor);
    c.SetAnimateWhenDisabled(mAnimateWhenDisabled != 0);
    c.SetRemoveWhenFinished(true);
    c.Play();
    if (mWait == 0 && (mLoopType == AnimationComponent::kLoopOnce || mEndAfterTime.Get(pool) == 0.0))
    {
        mComponent = nullptr;
    }
    mStartTime = GameSecondsSinceStart(pool);
}

Handle<GameObject> AnimateAction::FindAnimatedObject()
{
    if (mMode == kModeObject)
    {
        return ResolveGameObjectReference(mTargetObject);
    }
    const uint64_t owner = GetOwnerObjectID();
    Handle<Scene> scene = FindCurrentScene(GetPool());
    return owner != 0 && scene.Valid() ? scene->FindObjectByIdentifier(owner) : Handle<GameObject>();
}

void AnimateAction::Update()
{
    if (!mComponent.Valid())
    {
        return;
    }
    Handle<GameObject> object = FindAnimatedObject();
    if (!object.Valid() || !ObjectHoldsComponent(object, mComponent))
    {
        // The object is gone, or the processor has removed the finished component.
        mComponent = nullptr;
        return;
    }
    const float endAfter = static_cast<float>(mEndAfterTime.Get(GetPool()));
    if (mLoopType != AnimationComponent::kLoopOnce && endAfter > 0.0f &&
        GameSecondsSinceStart(GetPool()) - mStartTime >= endAfter)
    {
        mComponent->Stop();
        mComponent = nullptr;
        return;
    }
    if (!mComponent->Playing())
    {
        mComponent = nullptr;
    }
}

bool AnimateAction::Complete()
{
    return !mComponent.Valid();
}

FieldInstance* AnimateAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    const int pool = GetPool();
    const auto field = [&](int32_t id) { return FindField(fields, sDescription, id); };
    const auto info = [](int32_t id) { return &kFields[GetFieldIndex(sDescription, id)]; };
    field(kWAIT)->value.boolean = mWait != 0;
    field(kHCOL)->value.boolean = mMode == kModeObject && mTarget == kTintTarget;
    field(kANMO)->value.integer = mMode != 0 ? 1 : 0;
    field(kANTO)->value.objectID = GetObjectIDFromReference(mTargetObject, pool);
    mTargetVariable.InitFieldInstance(field(kTVAR), info(kTVAR));
    field(kTVAR)->valueMode = 2;
    field(kANTG)->value.integer = static_cast<int32_t>(mTarget);
    field(kANCV)->value.integer = static_cast<int32_t>(mCurve);
    field(kANLP)->value.integer = static_cast<int32_t>(mLoopType);
    mDuration.InitFieldInstance(field(kANDR), info(kANDR));
    mStartValue.InitFieldInstance(field(kANSV), info(kANSV));
    mEndValue.InitFieldInstance(field(kANEV), info(kANEV));
    field(kANSC)->value.color = mStartColor;
    field(kANEC)->value.color = mEndColor;
    field(kANRD)->value.boolean = mAnimateWhenDisabled != 0;
    mEndAfterTime.InitFieldInstance(field(kANET), info(kANET));
    mDelay.InitFieldInstance(field(kANSD), info(kANSD));
    mCycleOffset.InitFieldInstance(field(kANCO), info(kANCO));
    return FieldsForInfo(duplicate);
}

void AnimateAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    const int pool = GetPool();
    const auto field = [&](int32_t id) { return FindField(fields, sDescription, id); };
    const auto info = [](int32_t id) { return &kFields[GetFieldIndex(sDescription, id)]; };
    mWait = field(kWAIT)->value.boolean ? 1 : 0;
    mMode = field(kANMO)->value.integer != 0 ? kModeVariable : kModeObject;
    SetGameObjectReferenceFromObjectID(mTargetObject, field(kANTO)->value.objectID);
    mTargetVariable.UpdateByFieldInstance(field(kTVAR), info(kTVAR), pool);
    mTarget = static_cast<uint32_t>(field(kANTG)->value.integer);
    mCurve = static_cast<uint32_t>(field(kANCV)->value.integer);
    mLoopType = static_cast<uint32_t>(field(kANLP)->value.integer);
    mDuration.UpdateByFieldInstance(field(kANDR), info(kANDR), pool);
    mStartValue.UpdateByFieldInstance(field(kANSV), info(kANSV), pool);
    mEndValue.UpdateByFieldInstance(field(kANEV), info(kANEV), pool);
    mStartColor = field(kANSC)->value.color;
    mEndColor = field(kANEC)->value.color;
    mAnimateWhenDisabled = field(kANRD)->value.boolean ? 1 : 0;
    mEndAfterTime.UpdateByFieldInstance(field(kANET), info(kANET), pool);
    mDelay.UpdateByFieldInstance(field(kANSD), info(kANSD), pool);
    mCycleOffset.UpdateByFieldInstance(field(kANCO), info(kANCO), pool);
}

void AnimateAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddWaitingActionEntry(archive, kType, parent, mWait);
    if (entry < 0)
    {
        return;
    }
    Archive& a = *archive.Get();
    a.AddValue(kANMO, entry, mMode);
    AddChildObjectReference(a, entry, kANTO, mTargetObject);
    AddChildValueReference(a, entry, kTVAR, mTargetVariable);
    a.AddValue(kANTG, entry, mTarget);
    a.AddValue(kANCV, entry, mCurve);
    a.AddValue(kANLP, entry, mLoopType);
    AddChildValueReference(a, entry, kANDR, mDuration);
    AddChildValueReference(a, entry, kANSV, mStartValue);
    AddChildValueReference(a, entry, kANEV, mEndValue);
    a.AddValue(kANSC, entry, mStartColor);
    a.AddValue(kANEC, entry, mEndColor);
    a.AddValue(kANRD, entry, mAnimateWhenDisabled);
    AddChildValueReference(a, entry, kANET, mEndAfterTime);
    AddChildValueReference(a, entry, kANSD, mDelay);
    AddChildValueReference(a, entry, kANCO, mCycleOffset);
}

void AnimateAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const Archive& a = *archive.Get();
    const int pool = GetPool();
    if (a.FindChildIDByType(kANMO, entry) >= 0)
    {
        mWait = ReadChildBit(a, entry, kWAIT, 0);
        mMode = ReadChildBit(a, entry, kANMO, 0);
        ReadChildObjectReference(a, entry, kANTO, mTargetObject);
        ReadChildValueReference(a, entry, kTVAR, mTargetVariable, pool);
        mTarget = static_cast<uint32_t>(ReadChildInt32(a, entry, kANTG, 0));
        mCurve = static_cast<uint32_t>(ReadChildInt32(a, entry, kANCV, 0));
        mLoopType = static_cast<uint32_t>(ReadChildInt32(a, entry, kANLP, 0));
        ReadChildValueReference(a, entry, kANDR, mDuration, pool);
        ReadChildValueReference(a, entry, kANSV, mStartValue, pool);
        ReadChildValueReference(a, entry, kANEV, mEndValue, pool);
        mStartColor = ReadChildColor(a, entry, kANSC);
        mEndColor = ReadChildColor(a, entry, kANEC);
        mAnimateWhenDisabled = ReadChildBit(a, entry, kANRD, 0);
        ReadChildValueReference(a, entry, kANET, mEndAfterTime, pool);
        ReadChildValueReference(a, entry, kANSD, mDelay, pool);
        ReadChildValueReference(a, entry, kANCO, mCycleOffset, pool);
        return;
    }
    // The older fixed record; each field is read only when it lies wholly inside the data, so a short
    // record keeps the defaults for what it lacks.
    if (a.GetLength(entry) == 0)
    {
        return;
    }
    int8_t small = 0;
    if (a.ReadValue(entry, small, 0))
    {
        mTarget = static_cast<uint32_t>(static_cast<int32_t>(small));
    }
    if (a.ReadValue(entry, small, 1))
    {
        mCurve = static_cast<uint32_t>(static_cast<int32_t>(small));
    }
    if (a.ReadValue(entry, small, 2))
    {
        mLoopType = static_cast<uint32_t>(static_cast<int32_t>(small));
    }
    ValueReference::Info info;
    const std::pair<uint64_t, ValueReference*> references[] = {
        {8, &mDuration}, {24, &mDelay}, {40, &mStartValue}, {56, &mEndValue}};
    for (const auto& [offset, reference] : references)
    {
        if (a.ReadValue(entry, info, offset))
        {
            reference->DeserializeFromInfo(info, pool);
        }
    }
    a.ReadValue(entry, mStartColor, 72);
    a.ReadValue(entry, mEndColor, 88);
    uint64_t object = 0;
    if (a.ReadValue(entry, object, 104) && mTargetObject.Valid())
    {
        mTargetObject->SetValue(object);
    }
    a.ReadValue(entry, mWait, 112);
    mAnimateWhenDisabled = 0;
}

Handle<StringObject> AnimateAction::GetSummary()
{
    const int pool = GetPool();
    Handle<StringObject>& summary = SummaryText();
    const char* loop = NameOf(kLoops, std::size(kLoops), mLoopType);
    const char* curve = NameOf(kCurves, std::size(kCurves), mCurve);
    if (mMode == kModeVariable)
    {
        Handle<VariableDatabase> database = mTargetVariable.FindVariableDatabase(pool);
        const char* name = database.Valid() ? database->GetName(mTargetVariable.GetVariableIdentifier()) : nullptr;
        summary->Format("Animate %s from %g to %g in %g seconds (%s, %s)", name != nullptr ? name : "(none)",
                        mStartValue.Get(pool), mEndValue.Get(pool), mDuration.Get(pool), loop, curve);
    }
    else if (mTarget == kTintTarget)
    {
        summary->Format("Animate %s's %s in %g seconds (%s, %s)", GetGameObjectReferenceName(mTargetObject),
                        NameOf(kTargets, std::size(kTargets), mTarget), mDuration.Get(pool), loop, curve);
    }
    else
    {
        summary->Format("Animate %s's %s from %g to %g in %g seconds (%s, %s)",
                        GetGameObjectReferenceName(mTargetObject), NameOf(kTargets, std::size(kTargets), mTarget),
                        mStartValue.Get(pool), mEndValue.Get(pool), mDuration.Get(pool), loop, curve);
    }
    return summary;
}
} // namespace Tvr
