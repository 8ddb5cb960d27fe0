#include "engine/actions/SelectSnapshotAction.h"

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
constexpr int32_t kType = MakeTypeID("SLSP");
constexpr int32_t kWAIT = MakeTypeID("WAIT");
constexpr int32_t kSNTO = MakeTypeID("SNTO");
constexpr int32_t kSNCV = MakeTypeID("SNCV");
constexpr int32_t kSNAT = MakeTypeID("SNAT");
constexpr int32_t kSNDR = MakeTypeID("SNDR");

constexpr float kDifference = 1e-5f;
constexpr size_t kRecordSize = 40;
constexpr int kTargetCount = 12;

const char* const kNone[] = {"NONE"};
const char* const kCurves[] = {"Linear", "Ease In", "Ease Out", "Ease In and Out"};
const char* const kMethods[] = {"Move", "Fade"};

// Not const: Describe points the snapshot list at the current scene's names.
FieldInfo sFields[] = {
    MakeField(kWAIT, "", FieldType::Boolean),
    MakeField(kSNTO, "Snapshot", FieldType::StringList, kNone, 1),
    MakeField(kSNCV, "Animation", FieldType::StringList, kCurves, 4),
    MakeField(kSNAT, "Method", FieldType::StringList, kMethods, 2),
    MakeField(kSNDR, "Duration", FieldType::Float),
};
const StructDescription sDescription = {
    kType, "Select Snapshot Action", "Causes a new snapshot to be displayed, optionally with animation.", 5, sFields};
const ActionDescription sInfo = {2, &sDescription, 3};

Handle<InputManager> InputOf(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetInputManager() : Handle<InputManager>();
}

Handle<Snapshot> FindSnapshot(const Handle<Scene>& scene, uint64_t identifier)
{
    if (!scene.Valid() || identifier == 0)
    {
        return Handle<Snapshot>();
    }
    const int index = scene->FindSnapshotIndex(identifier);
    return index >= 0 ? scene->GetSnapshot(index) : Handle<Snapshot>();
}

const char* SnapshotName(const Handle<Snapshot>& snapshot)
{
    const Handle<StringObject> name = snapshot->GetName();
    return name.Valid() && name->CString()[0] != '\0' ? name->CString() : "Untitled Snapshot";
}

// The object and everything below it, depth first.
template <class Visit> void WalkSubtree(const Handle<GameObject>& object, Visit&& visit, int depth = 0)
{
    if (!object.Valid() || depth > 4096)
    {
        return;
    }
    visit(object);
    const std::vector<Handle<GameObject>> children = object->GetChildren();
    for (const Handle<GameObject>& child : children)
    {
        WalkSubtree(child, visit, depth + 1);
    }
}
} // namespace

SelectSnapshotAction::SelectSnapshotAction() : Action(kType, sInfo) {}

void SelectSnapshotAction::Init()
{
    mSnapshotIdentifier = 0;
    mCurve = 0;
    mDuration = ValueReference(0.0);
    mMethod = kMethodMove;
    mWait = 1;
    mActiveSnapshot = nullptr;
    mAnimations.clear();
    mDeltaList.clear();
    mStartTime = 0.0f;
    mHalfway = 0;
    mFinished = 0;
    mHoldsMouse = 0;
    MakeFields(sDescription);
}

void SelectSnapshotAction::Shutdown()
{
    ReleaseTransition(true);
    mActiveSnapshot = nullptr;
    mDeltaList.clear();
    Action::Shutdown();
}

double SelectSnapshotAction::ClockNow() const
{
    return ClockElapsed(GetPool(), GetClockID());
}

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
        mHoldsMouse = 1;
    }

    for (const Snapshot::GameObjectSnapshot& record : mDeltaList)
    {
        Handle<GameObject> object = scene->FindObjectByReference(record.object);
        if (!object.Valid())
        {
            continue;
        }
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
            object->SetEnabled(record.enabled);
            if (!record.enabled)
            {
                object->SetPosition(record.position);
                object->SetRotation(record.rotation);
                object->SetScale(record.scale);
                object->SetLayer(record.layer);
                continue;
            }
            const Vector2 position = object->LocalToWorldSpace(Vector2::ZERO);
            if (position.DistanceSquared(record.position) >= kDifference)
            {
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
            const double half = duration * 0.5;
            WalkSubtree(object,
                        [&](const Handle<GameObject>& member)
                        {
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
                    object->SetLayer(record.layer);
                }
            }
        }
        mHalfway = 1;
        if (mMethod == kMethodFade)
        {
            if (scene.Valid())
            {
                mActiveSnapshot->Restore(*scene.Get());
            }
            for (ObjectAnimPair& pair : mAnimations)
            {
                if (pair.animation.Valid())
                {
                    pair.animation->Reset();
                    pair.animation->GetStartValue() = ValueReference(0.0);
                    pair.animation->GetEndValue() = ValueReference(1.0);
                    pair.animation->Play();
                }
            }
        }
        return;
    }
    if (elapsed <= duration)
    {
        return;
    }
    if (mFinished == 0)
    {
        mFinished = 1;
        for (const ObjectAnimPair& pair : mAnimations)
        {
            if (!pair.animation.Valid() || pair.animation->Complete() || !scene.Valid())
            {
                continue;
            }
            Handle<GameObject> object = scene->FindObjectByIdentifier(pair.object);
            if (object.Valid() && object->GetEnabled())
            {
                mFinished = 0;
                return;
            }
        }
        return;
    }
    ReleaseTransition(false);
    if (mMethod != kMethodFade && scene.Valid())
    {
        mActiveSnapshot->Restore(*scene.Get());
    }
    mActiveSnapshot = nullptr;
}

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
        if (mMethod == kMethodFade && (cutShort || !object->GetEnabled()))
        {
            SetOpacity(object, 1.0f);
        }
    }
    mAnimations.clear();
    ReleaseMouse();
}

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

FieldInstance* SelectSnapshotAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    Handle<Scene> scene = FindCurrentScene(GetPool());
    FindField(fields, sDescription, kWAIT)->value.boolean = mWait != 0;
    FindField(fields, sDescription, kSNTO)->value.integer =
        scene.Valid() ? scene->FindSnapshotIndex(mSnapshotIdentifier) : -1;
    FindField(fields, sDescription, kSNCV)->value.integer = static_cast<int32_t>(mCurve);
    FindField(fields, sDescription, kSNAT)->value.integer = mMethod != 0 ? 1 : 0;
    mDuration.InitFieldInstance(FindField(fields, sDescription, kSNDR), &sFields[4]);
    return FieldsForInfo(duplicate);
}

void SelectSnapshotAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    Handle<Scene> scene = FindCurrentScene(GetPool());
    mWait = FindField(fields, sDescription, kWAIT)->value.boolean ? 1 : 0;
    const int index = FindField(fields, sDescription, kSNTO)->value.integer;
    Handle<Snapshot> snapshot = scene.Valid() && index >= 0 && index < scene->GetSnapshotCount()
                                    ? scene->GetSnapshot(index)
                                    : Handle<Snapshot>();
    mSnapshotIdentifier = snapshot.Valid() ? snapshot->GetIdentifier() : 0;
    mCurve = static_cast<uint32_t>(FindField(fields, sDescription, kSNCV)->value.integer);
    mMethod = static_cast<uint32_t>(FindField(fields, sDescription, kSNAT)->value.integer);
    mDuration.UpdateByFieldInstance(FindField(fields, sDescription, kSNDR), &sFields[4], GetPool());
}

const ActionDescription* SelectSnapshotAction::Describe()
{
    mSnapshotNameStore.clear();
    mSnapshotNames.clear();
    Handle<Scene> scene = FindCurrentScene(GetPool());
    if (scene.Valid())
    {
        for (int i = 0; i < scene->GetSnapshotCount(); ++i)
        {
            Handle<Snapshot> snapshot = scene->GetSnapshot(i);
            mSnapshotNameStore.emplace_back(snapshot.Valid() ? SnapshotName(snapshot) : "Untitled Snapshot");
        }
    }
    for (const std::string& name : mSnapshotNameStore)
    {
        mSnapshotNames.push_back(name.c_str());
    }
    sFields[1].choices = mSnapshotNames.empty() ? nullptr : mSnapshotNames.data();
    sFields[1].choiceCount = static_cast<int32_t>(mSnapshotNames.size());
    return &sInfo;
}

void SelectSnapshotAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    uint8_t record[kRecordSize] = {};
    record[0] = static_cast<uint8_t>(static_cast<int8_t>(mCurve));
    const ValueReference::Info duration = mDuration.SerializeToInfo();
    std::memcpy(record + 8, &duration, sizeof(duration));
    std::memcpy(record + 24, &mSnapshotIdentifier, sizeof(mSnapshotIdentifier));
    record[32] = static_cast<uint8_t>(static_cast<int8_t>(mMethod));
    record[33] = mWait;
    AddActionEntry(archive, kType, parent, record);
}

void SelectSnapshotAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    // A record shorter than the fixed size is not read: its fields would be guesses.
    uint8_t record[kRecordSize];
    if (!archive->ReadValue(entry, record))
    {
        return;
    }
    mCurve = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(record[0])));
    ValueReference::Info duration;
    std::memcpy(&duration, record + 8, sizeof(duration));
    mDuration.DeserializeFromInfo(duration, GetPool());
    std::memcpy(&mSnapshotIdentifier, record + 24, sizeof(mSnapshotIdentifier));
    mMethod = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(record[32])));
    mWait = record[33];
}

Handle<StringObject> SelectSnapshotAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    Handle<Snapshot> snapshot = FindSnapshot(FindCurrentScene(GetPool()), mSnapshotIdentifier);
    summary->Format("Select snapshot %s", snapshot.Valid() ? SnapshotName(snapshot) : "????");
    return summary;
}
} // namespace Tvr
