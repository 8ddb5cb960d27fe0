/*
 * Brings the current scene to the state held in one of its snapshots, at once or over a duration.
 * Run lists the objects to change in mDeltaList, gives them animation components tracked in
 * mAnimations and takes the exclusive mouse. Update follows the action's clock: past halfway it
 * switches layers and, for a fade, restores the snapshot and turns the fades round; past the end
 * it waits for the animations, then removes them and frees the mouse. A valid mActiveSnapshot
 * marks a transition under way, and Shutdown cuts one short through ReleaseTransition.
 */
#include "engine/actions/SelectSnapshotAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/app/AppRoot.h"
#include "engine/components/AnimationComponent.h"
#include "engine/components/ComponentRoles.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/game/InputManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/sequence/ActionValues.h"

#include <array>
#include <cmath>
#include <cstring>

namespace Tvr
{
namespace
{
constexpr int32_t kSNTO = MakeTypeID("SNTO");

// Compared with a squared distance for position and scale but with a plain difference for
// rotation. A move of 0.003 gives 0.000009 and is ignored, a move of 0.004 gives 0.000016 and is
// animated, while a rotation counts from 0.00001 on.
constexpr float kDifference = 1e-5f;
constexpr size_t kRecordSize = 40;
// Size of the table in Run that marks which targets are already animated. Targets looked up there
// must be below this number, since the lookup itself has no range check.
constexpr int kTargetCount = 12;

const char* const kNone[] = {"NONE"};
const char* const kCurves[] = {"Linear", "Ease In", "Ease Out", "Ease In and Out"};
const char* const kMethods[] = {"Move", "Fade"};

Handle<InputManager> InputOf(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetInputManager() : Handle<InputManager>();
}

// Identifier 0 means that no snapshot is chosen. An identifier the scene no longer knows gives a
// negative index and ends as an empty handle too, so callers need just one check.
Handle<Snapshot> FindSnapshot(const Handle<Scene>& scene, uint64_t identifier)
{
    if (!scene.Valid() || identifier == 0)
    {
        return Handle<Snapshot>();
    }
    const int index = scene->FindSnapshotIndex(identifier);
    return index >= 0 ? scene->GetSnapshot(index) : Handle<Snapshot>();
}

// Reads through the snapshot without a check, so callers test the handle first. The returned text
// belongs to the snapshot's name object, not to the caller.
const char* SnapshotName(const Handle<Snapshot>& snapshot)
{
    const Handle<StringObject> name = snapshot->GetName();
    return name.Valid() && name->CString()[0] != '\0' ? name->CString() : "Untitled Snapshot";
}

// The object and everything below it, depth first.
template <class Visit> void WalkSubtree(const Handle<GameObject>& object, Visit&& visit, int depth = 0)
{
    // The depth limit bounds the recursion, so even a hierarchy that loops back on itself comes to
    // an end.
    if (!object.Valid() || depth > 4096)
    {
        return;
    }
    visit(object);
    // The children are held in a local list, so the loop keeps its footing if a visit changes the
    // hierarchy. They are fetched after the parent's own visit.
    const std::vector<Handle<GameObject>> children = object->GetChildren();
    for (const Handle<GameObject>& child : children)
    {
        WalkSubtree(child, visit, depth + 1);
    }
}
} // namespace

const SettingTable<SelectSnapshotAction>& SelectSnapshotAction::Settings()
{
    using Kind = SelectSnapshotAction;
    using Row = SettingRow<Kind>;
    static const Row rows[] = {
        // Every setting is in one fixed record, the entry's own data: the curve at 0, the duration at 8,
        // the snapshot at 24, the method at 32 and the wait flag at 33. A shorter record is not read: its
        // fields would be guesses.
        CustomSetting<Kind>(kSettingPayload)
            .Writes(
                [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                {
                    // Starts zeroed, so the bytes no field uses, such as 1 to 7 and 34 to 39, are
                    // written as 0 and equal settings give equal records.
                    uint8_t record[kRecordSize] = {};
                    record[0] = static_cast<uint8_t>(static_cast<int8_t>(kind.mCurve));
                    const ValueReference::Info duration = kind.mDuration.SerializeToInfo();
                    // There are 16 bytes between offset 8 and the snapshot identifier at 24. A
                    // larger Info would have its tail overwritten by the next copy.
                    std::memcpy(record + 8, &duration, sizeof(duration));
                    std::memcpy(record + 24, &kind.mSnapshotIdentifier, sizeof(kind.mSnapshotIdentifier));
                    record[32] = static_cast<uint8_t>(static_cast<int8_t>(kind.mMethod));
                    record[33] = kind.mWait;
                    return io.archive->AddValue(tag, parent, record);
                })
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int index)
                {
                    uint8_t record[kRecordSize];
                    // The action keeps its present settings when the read fails.
                    if (!io.archive->ReadValue(index, record))
                    {
                        return;
                    }
                    // The byte is widened with its sign: a stored 255 becomes -1 and then
                    // 4294967295 in the unsigned field, while 0 to 127 come back unchanged. The
                    // method below is read the same way.
                    kind.mCurve = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(record[0])));
                    ValueReference::Info duration;
                    std::memcpy(&duration, record + 8, sizeof(duration));
                    kind.mDuration.DeserializeFromInfo(duration, io.pool);
                    std::memcpy(&kind.mSnapshotIdentifier, record + 24, sizeof(kind.mSnapshotIdentifier));
                    kind.mMethod = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(record[32])));
                    kind.mWait = record[33];
                }),
        Setting<&Kind::mWait>(0, 1).ShownAs("WAIT", "", FieldType::Boolean),
        // The snapshot is chosen by its place in the current scene's list.
        Setting<&Kind::mSnapshotIdentifier>(0)
            .ShownAs(kSNTO, "Snapshot", FieldType::StringList)
            .ChoicesOf(kNone, 1)
            .Shows(
                [](const Kind& kind, const Row&, FieldInstance& field, int pool)
                {
                    Handle<Scene> scene = FindCurrentScene(pool);
                    // The field shows a list position, but the setting holds the identifier, so
                    // the choice still names the same snapshot after the list is reordered.
                    // Without a scene it shows -1, no selection.
                    field.value.integer = scene.Valid() ? scene->FindSnapshotIndex(kind.mSnapshotIdentifier) : -1;
                })
            .Applies(
                [](Kind& kind, const Row&, const FieldInstance& field, int pool)
                {
                    Handle<Scene> scene = FindCurrentScene(pool);
                    const int index = field.value.integer;
                    Handle<Snapshot> snapshot = scene.Valid() && index >= 0 && index < scene->GetSnapshotCount()
                                                    ? scene->GetSnapshot(index)
                                                    : Handle<Snapshot>();
                    // A position outside the list stores 0, which Run takes as nothing to do.
                    kind.mSnapshotIdentifier = snapshot.Valid() ? snapshot->GetIdentifier() : 0;
                }),
        Setting<&Kind::mCurve>(0).ShownAs("SNCV", "Animation", FieldType::StringList).ChoicesOf(kCurves, 4),
        // Any method but Move shows as Fade.
        Setting<&Kind::mMethod>(0, kMethodMove)
            .ShownAs("SNAT", "Method", FieldType::StringList)
            .ChoicesOf(kMethods, 2)
            .Shows([](const Kind& kind, const Row&, FieldInstance& field, int)
                   { field.value.integer = kind.mMethod != 0 ? 1 : 0; }),
        Setting<&Kind::mDuration>(0).ShownAs("SNDR", "Duration", FieldType::Float),
    };
    static const SettingTable<Kind> table(WithPayloadEntry(ActionFacts(kType)), rows);
    return table;
}

// Undoes a running transition first, because that still needs the action's pool and unique ID, and
// leaves the base class shutdown for last. Passing true puts faded objects back to full opacity,
// as no later Update will finish the fade.
void SelectSnapshotAction::Shutdown()
{
    ReleaseTransition(true);
    mActiveSnapshot = nullptr;
    mDeltaList.clear();
    Action::Shutdown();
}

// Run and Update both take their time from here, so mStartTime and the elapsed time are measured
// on the same clock, the one chosen by the action's clock ID.
double SelectSnapshotAction::ClockNow() const
{
    return ClockElapsed(GetPool(), GetClockID());
}

// Builds and starts one tween for the Move method. It plays once over the action's full duration
// with no delay or offset, using the chosen curve; the caller must add the result to mAnimations,
// or ReleaseTransition will not remove it.
Handle<AnimationComponent> SelectSnapshotAction::MakeAnimComponent(const Handle<GameObject>& object, int32_t target,
                                                                   float from, float to)
{
    Handle<AnimationComponent> animation = object->AddComponent<AnimationComponent>();
    animation->SetTarget(static_cast<AnimationComponent::Target>(target));
    animation->SetEasingType(static_cast<int32_t>(mCurve));
    animation->SetLoopType(AnimationComponent::kLoopOnce);
    animation->GetDuration() = mDuration;
    animation->GetDelayBeforeStart() = ValueReference(0.0);
    animation->GetCycleOffset() = ValueReference(0.0);
    animation->GetStartValue() = ValueReference(static_cast<double>(from));
    animation->GetEndValue() = ValueReference(static_cast<double>(to));
    animation->Play();
    return animation;
}

void SelectSnapshotAction::Run()
{
    const int pool = GetPool();
    // A run that replaces a running transition gives its mouse block back first: the receiver is listed
    // once per hold, and only the transition that holds it would remove it.
    ReleaseMouse();
    // With the active snapshot cleared, Update does nothing. The early returns below rely on this
    // to leave the action idle.
    mActiveSnapshot = nullptr;
    mDeltaList.clear();
    mHalfway = 0;
    if (mSnapshotIdentifier == 0)
    {
        return;
    }
    Handle<Scene> scene = FindCurrentScene(pool);
    Handle<Snapshot> snapshot = FindSnapshot(scene, mSnapshotIdentifier);
    if (!snapshot.Valid())
    {
        return;
    }
    const double duration = mDuration.Get(pool);
    // A zero duration puts the snapshot in place within this call, with no animation, no hold on
    // the mouse and nothing left for Update.
    if (duration == 0.0)
    {
        snapshot->Restore(*scene.Get());
        return;
    }
    mStartTime = static_cast<float>(ClockNow());
    mFinished = 0;
    mActiveSnapshot = snapshot;
    snapshot->BuildDeltaList(*scene.Get(), mDeltaList);
    Handle<InputManager> input = InputOf(pool);
    if (input.Valid())
    {
        input->AddExclusiveMouseReceiver(GetUniqueID());
        // Remembers that the hold was really taken, so ReleaseMouse gives back exactly this one.
        mHoldsMouse = 1;
    }

    for (const Snapshot::GameObjectSnapshot& record : mDeltaList)
    {
        Handle<GameObject> object = scene->FindObjectByReference(record.object);
        if (!object.Valid())
        {
            continue;
        }
        // Collects what already animates this object before new tweens are added. A target that is
        // already driven gets no tween, since two animations would write the same value against
        // each other; for Move, the final restore still sets it.
        std::array<bool, kTargetCount> marked{};
        std::vector<Handle<AnimationComponent>> existing;
        object->GetComponents<AnimationComponent>(existing);
        for (const Handle<AnimationComponent>& animation : existing)
        {
            const int32_t target = static_cast<int32_t>(animation->GetTarget());
            if (target >= 0 && target < kTargetCount)
            {
                marked[static_cast<size_t>(target)] = true;
            }
        }
        const auto isMarked = [&](AnimationComponent::Target target) { return marked[static_cast<size_t>(target)]; };
        const auto tween = [&](AnimationComponent::Target target, float from, float to)
        {
            mAnimations.push_back(
                {object->GetPersistentIdentifier(), MakeAnimComponent(object, static_cast<int32_t>(target), from, to)});
        };
        using Target = AnimationComponent::Target;
        if (mMethod == kMethodMove)
        {
            // An object the snapshot disables is put in its end state directly, as there is
            // nothing to see moving. One it enables is switched on now, so that its movement is
            // visible.
            object->SetEnabled(record.enabled);
            if (!record.enabled)
            {
                object->SetPosition(record.position);
                object->SetRotation(record.rotation);
                object->SetScale(record.scale);
                object->SetLayer(record.layer);
                continue;
            }
            // The object's own origin, taken to world space, gives the position to compare with
            // the one in the record.
            const Vector2 position = object->LocalToWorldSpace(Vector2::ZERO);
            if (position.DistanceSquared(record.position) >= kDifference)
            {
                // The axes are separate targets, so an object whose x is already animated can
                // still get a tween for y.
                if (!isMarked(Target::XPosition))
                {
                    tween(Target::XPosition, position.x, record.position.x);
                }
                if (!isMarked(Target::YPosition))
                {
                    tween(Target::YPosition, position.y, record.position.y);
                }
            }
            const float rotation = object->GetRotation();
            if (std::fabs(rotation - record.rotation) >= kDifference && !isMarked(Target::Rotation))
            {
                tween(Target::Rotation, rotation, record.rotation);
            }
            const Vector2 scale = object->GetScale();
            if (scale.DistanceSquared(record.scale) >= kDifference)
            {
                if (!isMarked(Target::ScaleX))
                {
                    tween(Target::ScaleX, scale.x, record.scale.x);
                }
                if (!isMarked(Target::ScaleY))
                {
                    tween(Target::ScaleY, scale.y, record.scale.y);
                }
            }
        }
        else if (mMethod == kMethodFade && !isMarked(Target::Opacity))
        {
            // A fade has two halves. With a duration of 2, objects fade out during the first
            // second, and Update reuses the same components to fade them in during the next.
            const double half = duration * 0.5;
            WalkSubtree(object,
                        [&](const Handle<GameObject>& member)
                        {
                            // Each member of the subtree gets an opacity animation of its own. If
                            // a parent's record comes first, its children are already marked when
                            // their own records are reached and are not faded twice.
                            Handle<AnimationComponent> fade = member->AddComponent<AnimationComponent>();
                            fade->SetLoopType(AnimationComponent::kLoopOnce);
                            fade->GetDuration() = ValueReference(half);
                            fade->GetDelayBeforeStart() = ValueReference(0.0);
                            fade->GetCycleOffset() = ValueReference(0.0);
                            fade->SetTarget(Target::Opacity);
                            fade->GetStartValue() = ValueReference(1.0);
                            fade->GetEndValue() = ValueReference(0.0);
                            fade->SetEasingType(static_cast<int32_t>(mCurve));
                            fade->Play();
                            mAnimations.push_back({member->GetPersistentIdentifier(), fade});
                        });
        }
    }
}

// Takes one step per call. With a duration of 2, the first call after 1 second does the halfway
// work, the first after 2 seconds looks for unfinished animations, and a later one cleans up.
void SelectSnapshotAction::Update()
{
    if (!mActiveSnapshot.Valid())
    {
        return;
    }
    const int pool = GetPool();
    const double elapsed = ClockNow() - static_cast<double>(mStartTime);
    const double duration = mDuration.Get(pool);
    Handle<Scene> scene = FindCurrentScene(pool);
    if (mHalfway == 0 && elapsed > duration * 0.5)
    {
        if (scene.Valid())
        {
            for (const Snapshot::GameObjectSnapshot& record : mDeltaList)
            {
                Handle<GameObject> object = scene->FindObjectByReference(record.object);
                if (object.Valid())
                {
                    // Layers cannot be blended, so they change in one step midway, for Move as
                    // well as for Fade.
                    object->SetLayer(record.layer);
                }
            }
        }
        mHalfway = 1;
        if (mMethod == kMethodFade)
        {
            if (scene.Valid())
            {
                // Restored at the moment the first half of the fade is over, so the jump to the
                // new state happens while the objects are faded out.
                mActiveSnapshot->Restore(*scene.Get());
            }
            for (ObjectAnimPair& pair : mAnimations)
            {
                if (pair.animation.Valid())
                {
                    // The component's duration is already half of the whole, so only its start and
                    // end need swapping before it plays again.
                    pair.animation->Reset();
                    pair.animation->GetStartValue() = ValueReference(0.0);
                    pair.animation->GetEndValue() = ValueReference(1.0);
                    pair.animation->Play();
                }
            }
        }
        // Leaves even if the whole duration has passed, as after one very long frame. The end is
        // then handled by a later call, which gives the fade-in its time to play.
        return;
    }
    if (elapsed <= duration)
    {
        return;
    }
    if (mFinished == 0)
    {
        // Assumes the end and takes it back if an animation still runs. When the flag survives,
        // the cleanup waits for the next Update.
        mFinished = 1;
        for (const ObjectAnimPair& pair : mAnimations)
        {
            if (!pair.animation.Valid() || pair.animation->Complete() || !scene.Valid())
            {
                continue;
            }
            Handle<GameObject> object = scene->FindObjectByIdentifier(pair.object);
            // Only an enabled object that is still in the scene can hold up the end. Waiting for a
            // disabled one could last for ever, as its animation may not advance.
            if (object.Valid() && object->GetEnabled())
            {
                mFinished = 0;
                return;
            }
        }
        return;
    }
    // The animations go first, so that none is left to write over the restored values. The restore
    // then sets the exact end state for Move, while a fade had its restore at the halfway point.
    ReleaseTransition(false);
    if (mMethod != kMethodFade && scene.Valid())
    {
        mActiveSnapshot->Restore(*scene.Get());
    }
    // Cleared last, because the restore above still uses it.
    mActiveSnapshot = nullptr;
}

// Removes the components Run added, empties the list and frees the mouse. Objects that have left
// the scene are skipped, but the list and the mouse hold are released in every case.
void SelectSnapshotAction::ReleaseTransition(bool cutShort)
{
    const int pool = GetPool();
    Handle<Scene> scene = FindCurrentScene(pool);
    for (const ObjectAnimPair& pair : mAnimations)
    {
        Handle<GameObject> object = scene.Valid() ? scene->FindObjectByIdentifier(pair.object) : Handle<GameObject>();
        if (!object.Valid())
        {
            continue;
        }
        if (pair.animation.Valid())
        {
            object->RemoveComponent(Handle<GameComponent>(pair.animation.Get()));
        }
        // A fade that was cut short may have stopped at partial opacity, and Update does not wait
        // for disabled objects, so theirs may be unfinished too. Both are set to full opacity;
        // otherwise they could stay see-through when next shown.
        if (mMethod == kMethodFade && (cutShort || !object->GetEnabled()))
        {
            SetOpacity(object, 1.0f);
        }
    }
    mAnimations.clear();
    ReleaseMouse();
}

// May be called at times when nothing is held: the flag makes a repeated call do nothing, so Run,
// the normal end and Shutdown can all use it.
void SelectSnapshotAction::ReleaseMouse()
{
    if (mHoldsMouse == 0)
    {
        return;
    }
    Handle<InputManager> input = InputOf(GetPool());
    if (input.Valid())
    {
        input->RemoveExclusiveMouseReceiver(GetUniqueID());
    }
    mHoldsMouse = 0;
}

// Rebuilds the snapshot choices from the current scene on each call. The lists and the description
// are shared, so the pointers from an earlier call are no longer good once this has run again.
const ActionDescription* SelectSnapshotAction::Describe()
{
    // The description is one for every Select Snapshot, so its choices live as long as it does: held by
    // an action, they were freed with it (a temporary one made to look up the type) while the description
    // still pointed at them.
    static std::vector<std::string> nameStore;
    static std::vector<const char*> names;
    nameStore.clear();
    names.clear();
    Handle<Scene> scene = FindCurrentScene(GetPool());
    if (scene.Valid())
    {
        for (int i = 0; i < scene->GetSnapshotCount(); ++i)
        {
            Handle<Snapshot> snapshot = scene->GetSnapshot(i);
            nameStore.emplace_back(snapshot.Valid() ? SnapshotName(snapshot) : "Untitled Snapshot");
        }
    }
    // The pointers are taken in a second pass, when nameStore has stopped growing. Adding a string
    // can move the earlier ones, and a pointer taken before that would then dangle.
    for (const std::string& name : nameStore)
    {
        names.push_back(name.c_str());
    }
    static ActionDescriptionCopy<SelectSnapshotAction> description;
    FieldInfo* field = description.Field(kSNTO);
    // With no snapshots the field gets a null list and a count of 0, replacing whatever the
    // previous call left there.
    field->choices = names.empty() ? nullptr : names.data();
    field->choiceCount = static_cast<int32_t>(names.size());
    return description.Info();
}

Handle<StringObject> SelectSnapshotAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    Handle<Snapshot> snapshot = FindSnapshot(FindCurrentScene(GetPool()), mSnapshotIdentifier);
    // The question marks stand for no choice, no current scene or a snapshot that no longer
    // exists; a snapshot without a name shows as "Untitled Snapshot".
    summary->Format("Select snapshot %s", snapshot.Valid() ? SnapshotName(snapshot) : "????");
    return summary;
}
} // namespace Tvr
