#include "engine/actions/SetAnimationFrameAction.h"

#include "engine/assets/FlipbookAsset.h"
#include "engine/components/AnimationComponent.h"
#include "engine/components/FlipbookComponent.h"
#include "engine/components/FrameAnimationComponent.h"
#include "engine/components/ParticleComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionValues.h"

namespace Tvr
{
const char* const sAnimCommandNames[8] = {"Set Frame", "Pause",           "Play",     "Rewind",
                                          "Stop",      "Queue Next Clip", "Set Time", "Play If Not Already Playing"};

namespace
{
constexpr int32_t kType = MakeTypeID("STAF");
constexpr int32_t kSETO = MakeTypeID("SETO");
constexpr int32_t kANLP = MakeTypeID("ANLP");
constexpr int32_t kSEAF = MakeTypeID("SEAF");
constexpr int32_t kSEAT = MakeTypeID("SEAT");
constexpr int32_t kANSL = MakeTypeID("ANSL");

const int32_t kIfSetFrame[] = {0};
const int32_t kIfSetTime[] = {6};
const FieldInfo kFields[] = {
    MakeField(kSETO, "Target object", FieldType::ObjectReference),
    MakeField(kANLP, "Animation Command", FieldType::StringList, sAnimCommandNames, 8),
    MakeField(kSEAF, "Frame", FieldType::Integer, nullptr, 0, kANLP, kIfSetFrame, 1),
    MakeField(kSEAT, "Time", FieldType::Float, nullptr, 0, kANLP, kIfSetTime, 1),
    MakeField(kANSL, "Clip", FieldType::DynamicStringList),
};
const StructDescription sDescription = {kType, "Control Animation Action", "Allows animations to be controlled.", 5,
                                        kFields};
const ActionDescription sInfo = {1, &sDescription, 1};

void CommandSprite(FrameAnimationComponent& sprite, uint32_t command, int32_t clip, int32_t frame, float time)
{
    switch (command)
    {
    case SetAnimationFrameAction::SetFrame:
        sprite.SetCurrentFrameIndex(frame);
        break;
    case SetAnimationFrameAction::Pause:
        sprite.Pause();
        break;
    case SetAnimationFrameAction::Play:
        clip == -1 ? sprite.Play() : sprite.Play(clip);
        break;
    case SetAnimationFrameAction::Rewind:
        sprite.SetCurrentFrameIndex(0);
        break;
    case SetAnimationFrameAction::Stop:
        sprite.Stop();
        break;
    case SetAnimationFrameAction::QueueNextClip:
        sprite.SetQueuedSequence(clip);
        break;
    case SetAnimationFrameAction::SetTime:
        sprite.SetCurrentSequenceTime(time);
        break;
    case SetAnimationFrameAction::PlayIfNotAlreadyPlaying:
        if (clip == -1)
        {
            sprite.Play();
        }
        else if (clip != sprite.GetCurrentSequenceIndex())
        {
            sprite.Play(clip);
        }
        break;
    default:
        break;
    }
}

void CommandAnimation(AnimationComponent& animation, uint32_t command, float time)
{
    switch (command)
    {
    case SetAnimationFrameAction::Pause:
        animation.Pause();
        break;
    case SetAnimationFrameAction::Play:
        animation.Play();
        break;
    case SetAnimationFrameAction::Rewind:
        animation.Rewind();
        break;
    case SetAnimationFrameAction::Stop:
        animation.Stop();
        break;
    case SetAnimationFrameAction::SetTime:
        animation.SetTime(time);
        break;
    case SetAnimationFrameAction::PlayIfNotAlreadyPlaying:
        if (!animation.Playing())
        {
            animation.Play();
        }
        break;
    default:
        break;
    }
}

void CommandFlipbook(FlipbookComponent& flipbook, uint32_t command, float clockTime)
{
    switch (command)
    {
    case SetAnimationFrameAction::Pause:
        flipbook.Pause();
        break;
    case SetAnimationFrameAction::Play:
        flipbook.Play(clockTime);
        break;
    case SetAnimationFrameAction::Rewind:
        flipbook.Reset();
        break;
    case SetAnimationFrameAction::Stop:
        flipbook.Stop();
        break;
    case SetAnimationFrameAction::PlayIfNotAlreadyPlaying:
    {
        const Handle<FlipbookAsset>& asset = flipbook.GetAsset();
        const int frames = asset.Valid() ? asset->GetFrameCount() : 0;
        if (flipbook.GetStartTime() < 0.0f || flipbook.GetCurrentFrame() >= frames)
        {
            flipbook.Play(clockTime);
        }
        break;
    }
    default:
        break;
    }
}

void CommandParticles(ParticleComponent& particles, uint32_t command)
{
    switch (command)
    {
    case SetAnimationFrameAction::Pause:
        particles.Pause();
        break;
    case SetAnimationFrameAction::Play:
        particles.Play();
        break;
    case SetAnimationFrameAction::Rewind:
        particles.Rewind();
        break;
    case SetAnimationFrameAction::Stop:
        particles.Stop();
        break;
    case SetAnimationFrameAction::PlayIfNotAlreadyPlaying:
        if (particles.GetPlayState() == ParticleComponent::Paused)
        {
            particles.Play();
        }
        break;
    default:
        break;
    }
}
} // namespace

SetAnimationFrameAction::SetAnimationFrameAction() : Action(kType, sInfo) {}

void SetAnimationFrameAction::Init()
{
    mTarget = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mFrame = ValueReference(0.0);
    mTime = ValueReference(0.0);
    mCommand = Play;
    mClip = -1;
    mClipNames.clear();
    mClipNameStore.clear();
    MakeFields(sDescription);
}

void SetAnimationFrameAction::Run()
{
    const int pool = GetPool();
    Handle<GameObject> object = ResolveGameObjectReference(mTarget);
    const float clockTime = static_cast<float>(ClockElapsed(pool, GetClockID()));
    if (!object.Valid())
    {
        return;
    }
    const int32_t frame = mCommand == SetFrame ? TruncateToInt32(mFrame.Get(pool)) : 0;
    const float time = mCommand == SetTime ? static_cast<float>(mTime.Get(pool)) : 0.0f;
    // A copy: a command never changes the list, but the copy keeps the walk safe if one ever did.
    const std::vector<Handle<GameComponent>> components = object->GetComponentList();
    for (const Handle<GameComponent>& component : components)
    {
        if (!component.Valid())
        {
            continue;
        }
        switch (component->GetTypeIdentifier())
        {
        case FrameAnimationComponent::kTypeIdentifier:
            CommandSprite(*static_cast<FrameAnimationComponent*>(component.Get()), mCommand, mClip, frame, time);
            break;
        case AnimationComponent::kTypeIdentifier:
            CommandAnimation(*static_cast<AnimationComponent*>(component.Get()), mCommand, time);
            break;
        case FlipbookComponent::kTypeIdentifier:
            CommandFlipbook(*static_cast<FlipbookComponent*>(component.Get()), mCommand, clockTime);
            break;
        case ParticleComponent::kTypeIdentifier:
            CommandParticles(*static_cast<ParticleComponent*>(component.Get()), mCommand);
            break;
        default:
            break;
        }
    }
}

FieldInstance* SetAnimationFrameAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    if (FieldInstance* target = FindField(fields, sDescription, kSETO))
    {
        target->value.objectID = GetObjectIDFromReference(mTarget, GetPool());
    }
    if (FieldInstance* command = FindField(fields, sDescription, kANLP))
    {
        command->value.integer = static_cast<int32_t>(mCommand);
    }
    if (FieldInstance* frame = FindField(fields, sDescription, kSEAF))
    {
        mFrame.InitFieldInstance(frame, &kFields[2]);
    }
    if (FieldInstance* time = FindField(fields, sDescription, kSEAT))
    {
        mTime.InitFieldInstance(time, &kFields[3]);
    }
    mClipNames.clear();
    mClipNameStore.clear();
    Handle<GameObject> object =
        mTarget.Valid() && mTarget->GetValue() != 0 ? ResolveGameObjectReference(mTarget) : Handle<GameObject>();
    Handle<FrameAnimationComponent> sprite =
        object.Valid() ? object->GetComponent<FrameAnimationComponent>() : Handle<FrameAnimationComponent>();
    if (sprite.Valid())
    {
        for (const FrameAnimationComponent::Sequence& sequence : sprite->GetSequences())
        {
            mClipNameStore.emplace_back(sequence.name.Valid() ? sequence.name->CString() : "");
        }
        for (const std::string& name : mClipNameStore)
        {
            mClipNames.push_back(name.c_str());
        }
    }
    if (FieldInstance* clip = FindField(fields, sDescription, kANSL))
    {
        clip->dynamicChoices = mClipNames.empty() ? nullptr : mClipNames.data();
        clip->dynamicChoicesSize = static_cast<int32_t>(mClipNames.size() * sizeof(const char*));
        clip->value.integer = mClipNames.empty() ? -1 : (mClip == -1 ? 0 : mClip);
    }
    return FieldsForInfo(duplicate);
}

void SetAnimationFrameAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    const int pool = GetPool();
    if (const FieldInstance* target = FindField(fields, sDescription, kSETO))
    {
        SetGameObjectReferenceFromObjectID(mTarget, target->value.objectID);
    }
    if (const FieldInstance* frame = FindField(fields, sDescription, kSEAF))
    {
        mFrame.UpdateByFieldInstance(frame, &kFields[2], pool);
    }
    if (const FieldInstance* time = FindField(fields, sDescription, kSEAT))
    {
        mTime.UpdateByFieldInstance(time, &kFields[3], pool);
    }
    if (const FieldInstance* command = FindField(fields, sDescription, kANLP))
    {
        mCommand = static_cast<uint32_t>(command->value.integer);
    }
    if (const FieldInstance* clip = FindField(fields, sDescription, kANSL))
    {
        mClip = clip->value.integer;
    }
}

void SetAnimationFrameAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry < 0)
    {
        return;
    }
    Archive& a = *archive.Get();
    AddChildObjectReference(a, entry, kSETO, mTarget);
    a.AddValue(kANLP, entry, mCommand);
    AddChildValueReference(a, entry, kSEAF, mFrame);
    a.AddValue(kANSL, entry, mClip);
    AddChildValueReference(a, entry, kSEAT, mTime);
}

void SetAnimationFrameAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const Archive& a = *archive.Get();
    const int pool = GetPool();
    if (a.FindChildIDByType(kSETO, entry) >= 0)
    {
        ReadChildObjectReference(a, entry, kSETO, mTarget);
        mCommand = static_cast<uint32_t>(ReadChildInt32(a, entry, kANLP, SetFrame));
        ReadChildValueReference(a, entry, kSEAF, mFrame, pool);
        mClip = ReadChildInt32(a, entry, kANSL, -1);
        ReadChildValueReference(a, entry, kSEAT, mTime, pool);
        return;
    }
    // The older 24-byte record: the target, then the frame. A record too short for both is not read.
    uint64_t target = 0;
    ValueReference::Info frame;
    if (!a.ReadValue(entry, target, 0) || !a.ReadValue(entry, frame, 8))
    {
        return;
    }
    if (mTarget.Valid())
    {
        mTarget->SetValue(target);
    }
    mFrame.DeserializeFromInfo(frame, pool);
    mCommand = SetFrame;
    mTime = ValueReference(0.0);
}

Handle<StringObject> SetAnimationFrameAction::GetSummary()
{
    const int pool = GetPool();
    Handle<StringObject>& summary = SummaryText();
    const char* name = GetGameObjectReferenceName(mTarget);
    if (mCommand == SetFrame)
    {
        summary->Format("Set animation on %s to frame %d", name, TruncateToInt32(mFrame.Get(pool)));
    }
    else if (mCommand == SetTime)
    {
        summary->Format("Set animation on %s to time %g", name, mTime.Get(pool));
    }
    else
    {
        summary->Format("%s animation on %s", mCommand < 8 ? sAnimCommandNames[mCommand] : "????", name);
    }
    return summary;
}
} // namespace Tvr
