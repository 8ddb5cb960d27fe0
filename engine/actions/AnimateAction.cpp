/*
 * Animates a property of an object, or a variable, by adding an animation component to a game
 * object and letting that component do the work. Run picks the host object, copies the settings
 * into the component and starts it; Update then watches it through the handle in mComponent. That
 * handle is the action's whole running state: while it is set the action is unfinished, and
 * letting go of it is what makes Complete true. The settings table reads two record layouts, one
 * made of child entries and an older one of fixed offsets, into the same members.
 */
#include "engine/actions/AnimateAction.h"

#include "engine/actions/ActionKinds.h"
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
constexpr int32_t kANMO = MakeTypeID("ANMO");

// The target that is animated between two colours rather than two numbers. It decides which fields
// the editor shows and how the summary is worded.
constexpr uint32_t kTintTarget = 5;

// Values that a controlling field must have for a dependent field to be shown. The first two are
// compared with the mode, the next two with the computed 'HCOL' flag and the last with the loop
// type.
const int32_t kIfObject[] = {0};
const int32_t kIfVariable[] = {1};
const int32_t kIfValues[] = {0};
const int32_t kIfColors[] = {1};
const int32_t kIfLooping[] = {1, 2};

// The current record names its mode as a child entry; the older one held a fixed record in its data.
constexpr auto kCurrentForm = &RecordHolds<kANMO>;

using Row = SettingRow<AnimateAction>;

// A colour of the current record: one the record lacks reads as opaque black, not as the default white.
template <auto Member> void ReadColorOrBlack(AnimateAction& action, const Row& self, const SettingIO& io, int index)
{
    // Works on a copy because the row belongs to the static table shared by all actions; changing
    // its default in place would also change the white default.
    Row missing = self;
    missing.defaultValue.color = Color(0.0f, 0.0f, 0.0f, 1.0f);
    SettingOfForm<kCurrentForm, Member>(self.tag).read(action, missing, io, index);
}

// An index read from a record can be anything. The type is unsigned, so a stored negative number
// arrives as a very large index and also gives the placeholder.
const char* NameOf(const char* const* names, size_t count, uint32_t index)
{
    return index < count ? names[index] : "????";
}
} // namespace

// The rows tied to kCurrentForm handle records with an 'ANMO' child, and the last row handles the
// older layout. The 'HCOL' row has no member behind it: it is computed from mode and target so
// that other rows can depend on it. A new setting needs a row for the current form only, unless
// the old layout also held it.
const SettingTable<AnimateAction>& AnimateAction::Settings()
{
    using Self = AnimateAction;
    static const Row rows[] = {
        SettingOfForm<kCurrentForm, &Self::mWait>("WAIT").Shown("", FieldType::Boolean).Flags(kSettingLowBit),
        // Whether the colours are shown rather than the values: the tint of an object.
        CustomSetting<Self>(0)
            .ShownAs("HCOL", "", FieldType::Boolean)
            .Shows([](const Self& action, const Row&, FieldInstance& field, int)
                   { field.value.boolean = action.mMode == kModeObject && action.mTarget == kTintTarget; }),
        SettingOfForm<kCurrentForm, &Self::mMode>(kANMO, kModeObject)
            .Choices("Mode", AnimationComponent::kModeChoices)
            .Flags(kSettingLowBit)
            .Shows([](const Self& action, const Row&, FieldInstance& field, int)
                   { field.value.integer = action.mMode != 0 ? 1 : 0; })
            .Applies([](Self& action, const Row&, const FieldInstance& field, int)
                     { action.mMode = field.value.integer != 0 ? kModeVariable : kModeObject; }),
        SettingOfForm<kCurrentForm, &Self::mTargetObject>("ANTO")
            .Shown("Target object", FieldType::ObjectReference)
            .When(kANMO, kIfObject),
        SettingOfForm<kCurrentForm, &Self::mTargetVariable>("TVAR")
            .Shown("Target variable", FieldType::Float)
            .When(kANMO, kIfVariable)
            .Shows(ResultVariableSetting<&Self::mTargetVariable>("TVAR").show),
        SettingOfForm<kCurrentForm, &Self::mTarget>("ANTG")
            .Choices("Target", AnimationComponent::kTargetChoices)
            .When(kANMO, kIfObject),
        SettingOfForm<kCurrentForm, &Self::mCurve>("ANCV").Choices("Type", AnimationComponent::kCurveChoices),
        SettingOfForm<kCurrentForm, &Self::mLoopType>("ANLP").Choices("Loop Type", AnimationComponent::kLoopChoices),
        SettingOfForm<kCurrentForm, &Self::mDuration>("ANDR").Shown("Duration", FieldType::Float),
        SettingOfForm<kCurrentForm, &Self::mStartValue>("ANSV")
            .Shown("Start Value", FieldType::Float)
            .When("HCOL", kIfValues),
        SettingOfForm<kCurrentForm, &Self::mEndValue>("ANEV")
            .Shown("End Value", FieldType::Float)
            .When("HCOL", kIfValues),
        ColorSetting<&Self::mStartColor>("ANSC", Color::WHITE)
            .Shown("Start Color", FieldType::Color)
            .When("HCOL", kIfColors)
            .Reads(&ReadColorOrBlack<&Self::mStartColor>),
        ColorSetting<&Self::mEndColor>("ANEC", Color::WHITE)
            .Shown("End Color", FieldType::Color)
            .When("HCOL", kIfColors)
            .Reads(&ReadColorOrBlack<&Self::mEndColor>),
        SettingOfForm<kCurrentForm, &Self::mAnimateWhenDisabled>("ANRD")
            .Shown("Animate when target is disabled", FieldType::Boolean)
            .Flags(kSettingLowBit),
        SettingOfForm<kCurrentForm, &Self::mEndAfterTime>("ANET")
            .Shown("End After Time", FieldType::Float)
            .When("ANLP", kIfLooping),
        SettingOfForm<kCurrentForm, &Self::mDelay>("ANSD").Shown("Delay Before Start", FieldType::Float),
        SettingOfForm<kCurrentForm, &Self::mCycleOffset>("ANCO")
            .Shown("Cycle Offset", FieldType::Float)
            .Range(0.0f, 1.0f, 0.01f),
        // The older fixed record; each field is read only when it lies wholly inside the data, so a short
        // record keeps the settings it lacks. An empty one changes nothing.
        CustomSetting<Self>(kSettingPayload)
            .Reads(
                [](Self& action, const Row&, const SettingIO& io, int entry)
                {
                    const Archive& a = *io.archive;
                    // The rows above have already dealt with a current record, so its own data
                    // must not be decoded as the fixed layout on top of them.
                    if (kCurrentForm(io) || a.GetLength(entry) == 0)
                    {
                        return;
                    }
                    // The first three fields are signed bytes, widened with their sign before
                    // becoming unsigned: a stored -1 turns into 0xFFFFFFFF, not 255. NameOf then
                    // treats it as out of range.
                    int8_t small = 0;
                    if (a.ReadValue(entry, small, 0))
                    {
                        action.mTarget = static_cast<uint32_t>(static_cast<int32_t>(small));
                    }
                    if (a.ReadValue(entry, small, 1))
                    {
                        action.mCurve = static_cast<uint32_t>(static_cast<int32_t>(small));
                    }
                    if (a.ReadValue(entry, small, 2))
                    {
                        action.mLoopType = static_cast<uint32_t>(static_cast<int32_t>(small));
                    }
                    ValueReference::Info info;
                    // Byte offsets within the record. The four value references lie 16 bytes apart
                    // from 8 on, followed by the colours at 72 and 88, the object at 104 and the
                    // wait flag at 112. They describe saved data and must not be changed to follow
                    // the order of the members.
                    const std::pair<uint64_t, ValueReference*> references[] = {{8, &action.mDuration},
                                                                               {24, &action.mDelay},
                                                                               {40, &action.mStartValue},
                                                                               {56, &action.mEndValue}};
                    for (const auto& [offset, reference] : references)
                    {
                        if (a.ReadValue(entry, info, offset))
                        {
                            reference->DeserializeFromInfo(info, io.pool);
                        }
                    }
                    a.ReadValue(entry, action.mStartColor, 72);
                    a.ReadValue(entry, action.mEndColor, 88);
                    uint64_t object = 0;
                    // The identifier goes into the existing reference object, so nothing is stored
                    // when the action holds none.
                    if (a.ReadValue(entry, object, 104) && action.mTargetObject.Valid())
                    {
                        action.mTargetObject->SetValue(object);
                    }
                    a.ReadValue(entry, action.mWait, 112);
                    // This layout is given no value for the flag, so it is cleared explicitly and
                    // does not keep what the action held before.
                    action.mAnimateWhenDisabled = 0;
                }),
    };
    static const SettingTable<Self> table(ActionFacts(kType), rows);
    return table;
}

// Starts the animation and decides whether the action has to follow it. Each path that finds
// nothing to animate leaves mComponent empty, so the action counts as complete at once instead of
// holding up its sequence.
void AnimateAction::Run()
{
    const int pool = GetPool();
    Handle<GameObject> object = ResolveGameObjectReference(mTargetObject);
    // A disabled object is accepted only when the setting allows it.
    const bool qualifies = object.Valid() && (object->GetEnabled() || mAnimateWhenDisabled != 0);
    // Cleared before the first return, so a component left from an earlier run cannot keep
    // Complete false.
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
        // A variable has no object of its own to carry a component, so the component goes on the
        // object that owns this action. FindAnimatedObject has to make the same choice, or Update
        // would look for the component in the wrong place.
        const uint64_t owner = GetOwnerObjectID();
        Handle<Scene> scene = FindCurrentScene(pool);
        Handle<GameObject> ownerObject =
            owner != 0 && scene.Valid() ? scene->FindObjectByIdentifier(owner) : Handle<GameObject>();
        if (ownerObject.Valid())
        {
            mComponent = ownerObject->AddComponent<AnimationComponent>();
            // Needed in this mode only; in object mode the component works on the object it was
            // added to.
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
    // The references are evaluated now and handed over as literal values. If the duration comes
    // from a variable holding 2, the animation keeps 2 seconds even when that variable changes
    // while it plays.
    c.GetDuration() = ValueReference(mDuration.Get(pool));
    c.GetDelayBeforeStart() = ValueReference(mDelay.Get(pool));
    c.GetCycleOffset() = ValueReference(mCycleOffset.Get(pool));
    c.GetStartValue() = ValueReference(mStartValue.Get(pool));
    c.GetEndValue() = ValueReference(mEndValue.Get(pool));
    c.SetColors(mStartColor, mEndColor);
    c.SetAnimateWhenDisabled(mAnimateWhenDisabled != 0);
    // The component leaves its object once it has finished, so repeated runs do not pile up
    // components. Update relies on this too, taking a component that is no longer listed as a
    // finished one.
    c.SetRemoveWhenFinished(true);
    c.Play();
    // Dropping the handle makes the action complete immediately while the component plays on. A
    // loop with an end time keeps the handle even without waiting, because Update has to stop it:
    // looping with an end time of 5 is followed, looping with 0 is left to run.
    if (mWait == 0 && (mLoopType == AnimationComponent::kLoopOnce || mEndAfterTime.Get(pool) == 0.0))
    {
        mComponent = nullptr;
    }
    // Taken in scaled game seconds at the start of the action, so an end time also covers the
    // delay before the animation begins.
    mStartTime = GameSecondsSinceStart(pool);
}

// Looks the object up afresh on each call instead of keeping a handle from Run, so an object that
// can no longer be found is noticed. The mode decides between the target and the owner, as in Run.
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

// Lets go of the component as soon as there is nothing left to follow: the object or component is
// gone, the end time has passed, or playing has ended by itself. The checks run in that order so
// that a component already taken off its object is not stopped or queried.
void AnimateAction::Update()
{
    if (!mComponent.Valid())
    {
        return;
    }
    Handle<GameObject> object = FindAnimatedObject();
    // A valid handle is not enough here, since it can still refer to a component that has been
    // removed; the object's own list decides.
    if (!object.Valid() || !ObjectHoldsComponent(object, mComponent))
    {
        // The object is gone, or the processor has removed the finished component.
        mComponent = nullptr;
        return;
    }
    // Evaluated on each update, unlike the values copied in Run, so a change to the variable
    // behind it takes effect while the loop plays. With a start at 10 and an end time of 2.5, the
    // loop stops at the first update at or after 12.5. Zero or less means no limit.
    const float endAfter = static_cast<float>(mEndAfterTime.Get(GetPool()));
    if (mLoopType != AnimationComponent::kLoopOnce && endAfter > 0.0f &&
        GameSecondsSinceStart(GetPool()) - mStartTime >= endAfter)
    {
        mComponent->Stop();
        mComponent = nullptr;
        return;
    }
    // Covers a component that has stopped but is still on its object's list, so completion does
    // not have to wait for the removal.
    if (!mComponent->Playing())
    {
        mComponent = nullptr;
    }
}

// Does not look at the component itself, so after Run the answer changes only when Update releases
// the handle. Without updates, a followed animation would never be reported as complete.
bool AnimateAction::Complete()
{
    return !mComponent.Valid();
}

// Chooses among three wordings: a variable by name, a tint without numbers, and any other target
// with its start and end values. The numbers are evaluated at the time of the call, so a setting
// that refers to a variable shows that variable's present value.
Handle<StringObject> AnimateAction::GetSummary()
{
    const int pool = GetPool();
    Handle<StringObject>& summary = SummaryText();
    const char* loop = NameOf(AnimationComponent::kLoopChoices, std::size(AnimationComponent::kLoopChoices), mLoopType);
    const char* curve = NameOf(AnimationComponent::kCurveChoices, std::size(AnimationComponent::kCurveChoices), mCurve);
    if (mMode == kModeVariable)
    {
        Handle<VariableDatabase> database = mTargetVariable.FindVariableDatabase(pool);
        // The name stays null without a database, and may be null with one; the placeholder below
        // keeps a null pointer away from %s.
        const char* name = database.Valid() ? database->GetName(mTargetVariable.GetVariableIdentifier()) : nullptr;
        summary->Format("Animate %s from %g to %g in %g seconds (%s, %s)", name != nullptr ? name : "(none)",
                        mStartValue.Get(pool), mEndValue.Get(pool), mDuration.Get(pool), loop, curve);
    }
    else if (mTarget == kTintTarget)
    {
        // The start and end values play no part in a tint, which runs between the two colours, so
        // they are left out.
        summary->Format(
            "Animate %s's %s in %g seconds (%s, %s)", GetGameObjectReferenceName(mTargetObject),
            NameOf(AnimationComponent::kTargetChoices, std::size(AnimationComponent::kTargetChoices), mTarget),
            mDuration.Get(pool), loop, curve);
    }
    else
    {
        summary->Format(
            "Animate %s's %s from %g to %g in %g seconds (%s, %s)", GetGameObjectReferenceName(mTargetObject),
            NameOf(AnimationComponent::kTargetChoices, std::size(AnimationComponent::kTargetChoices), mTarget),
            mStartValue.Get(pool), mEndValue.Get(pool), mDuration.Get(pool), loop, curve);
    }
    return summary;
}
} // namespace Tvr
