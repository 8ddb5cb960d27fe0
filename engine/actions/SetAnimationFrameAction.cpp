/*
 * Sends one playback command to the components of a target object, translating it for four
 * component kinds. Run resolves the target, fetches the frame or time the command needs, then
 * walks the component list and hands each match to the helper for its kind. A command without a
 * case in a helper does nothing there, so one action can address an object with mixed components.
 * The settings table reads the current record and an older one, and its Clip row depends on the
 * name list that GetInfo rebuilds.
 */
#include "engine/actions/SetAnimationFrameAction.h"

#include "engine/actions/ActionKinds.h"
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
// Indexed by the command value, so 4 gives "Stop". The length 8 also stands in the header and in
// the bound check of GetSummary; a new command has to change them together with the enum.
const char* const sAnimCommandNames[8] = {"Set Frame", "Pause",           "Play",     "Rewind",
                                          "Stop",      "Queue Next Clip", "Set Time", "Play If Not Already Playing"};

namespace
{
// Both the target row and the form test use this tag: whether the record holds such an entry is
// what tells the two layouts apart.
constexpr int32_t kSETO = MakeTypeID("SETO");

// Command values under which the Frame row and, below, the Time row apply. They repeat SetFrame
// (0) and SetTime (6) as plain numbers and must follow the enum.
const int32_t kIfSetFrame[] = {0};
const int32_t kIfSetTime[] = {6};
// The current record names its target as a child entry; the older one held target and frame in its data.
constexpr auto kCurrentForm = &RecordHolds<kSETO>;

// Has a case for each of the eight commands. A clip of -1 names no particular clip, so Play then
// uses the overload without an index.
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
        // With clip 2 chosen, a sprite on clip 1 switches to 2, while one already on 2 gets no
        // call. With -1 there is no index to compare, so Play is called regardless.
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

// Takes neither frame nor clip: SetFrame and QueueNextClip end in the default case and leave the
// animation as it is.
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

// Play needs a start time, which Run passes as the elapsed time of the action's clock. SetFrame,
// QueueNextClip and SetTime have no case here.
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
        // A negative start time or a frame at or past the end counts as not playing. With 12
        // frames, frame 11 is left to run and frame 12 starts again. Without an asset the count is
        // 0, so frame 0 already passes the test.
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
        // Only the Paused state leads to a call; an emitter in another state is left as it is.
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

const SettingTable<SetAnimationFrameAction>& SetAnimationFrameAction::Settings()
{
    using Self = SetAnimationFrameAction;
    using Row = SettingRow<Self>;
    static const Row rows[] = {
        SettingOfForm<kCurrentForm, &Self::mTarget>(kSETO).Shown("Target object", FieldType::ObjectReference),
        // A record without the command sets a frame.
        SettingOfForm<kCurrentForm, &Self::mCommand, SetFrame>("ANLP", Play)
            .Choices("Animation Command", sAnimCommandNames),
        SettingOfForm<kCurrentForm, &Self::mFrame>("SEAF").Shown("Frame", FieldType::Integer).When("ANLP", kIfSetFrame),
        SettingOfForm<kCurrentForm, &Self::mTime>("SEAT")
            .Shown("Time", FieldType::Float)
            .When("ANLP", kIfSetTime)
            .WrittenAt(1),
        // Shown among the clip names GetInfo gathered: none (-1) without them, the first for "any clip" (-1).
        SettingOfForm<kCurrentForm, &Self::mClip>("ANSL", -1)
            .Shown("Clip", FieldType::DynamicStringList)
            .Shows(
                [](const Self& action, const Row&, FieldInstance& field, int)
                {
                    // The field receives pointers into this action's own vectors, so they hold
                    // only until the next RefreshClipNames. The size is in bytes: three names with
                    // 8-byte pointers give 24.
                    const std::vector<const char*>& names = action.mClipNames;
                    field.dynamicChoices = names.empty() ? nullptr : names.data();
                    field.dynamicChoicesSize = static_cast<int32_t>(names.size() * sizeof(const char*));
                    // Only the shown value changes here; a stored -1 stays -1 in the action.
                    field.value.integer = names.empty() ? -1 : (action.mClip == -1 ? 0 : action.mClip);
                }),
        // The older 24-byte record: the target, then the frame. A record too short for both is not read.
        CustomSetting<Self>(kSettingPayload)
            .Reads(
                [](Self& action, const Row&, const SettingIO& io, int entry)
                {
                    uint64_t target = 0;
                    ValueReference::Info frame;
                    // Both values are read into locals first, so a failed read leaves the settings
                    // unchanged. The target takes the first 8 bytes and the frame starts at offset
                    // 8.
                    if (kCurrentForm(io) || !io.archive->ReadValue(entry, target, 0) ||
                        !io.archive->ReadValue(entry, frame, 8))
                    {
                        return;
                    }
                    if (action.mTarget.Valid())
                    {
                        action.mTarget->SetValue(target);
                    }
                    action.mFrame.DeserializeFromInfo(frame, io.pool);
                    // This branch reads no command or time from the older record, so both get
                    // fixed values to match the frame just read.
                    action.mCommand = SetFrame;
                    action.mTime = ValueReference(0.0);
                }),
    };
    static const SettingTable<Self> table(

        ActionFacts(kType), rows);
    return table;
}

void SetAnimationFrameAction::Run()
{
    const int pool = GetPool();
    Handle<GameObject> object = ResolveGameObjectReference(mTarget);
    // Read once before the walk, so flipbooks on the same object are started with the same time.
    const float clockTime = static_cast<float>(ClockElapsed(pool, GetClockID()));
    if (!object.Valid())
    {
        return;
    }
    // A value is fetched only for the command that uses it; otherwise the helpers get 0 and have
    // no case that reads it.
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
        // static_cast does no check of its own, so the identifier must match the class named in
        // the cast. Components of other types are skipped.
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
    if (FieldsForInfo(false) != nullptr)
    {
        // Has to come before the base call, because the Clip row takes its choices from the list
        // built here.
        RefreshClipNames();
    }
    return ActionKind::GetInfo(duplicate);
}

// Rebuilds the names in two passes: first the strings, then the pointers to them. Taking pointers
// while the string vector still grows would leave them dangling after a reallocation.
void SetAnimationFrameAction::RefreshClipNames()
{
    mClipNames.clear();
    mClipNameStore.clear();
    // A reference value of 0 is not resolved at all and counts as no target, which leaves both
    // lists empty.
    Handle<GameObject> object =
        mTarget.Valid() && mTarget->GetValue() != 0 ? ResolveGameObjectReference(mTarget) : Handle<GameObject>();
    Handle<FrameAnimationComponent> sprite =
        object.Valid() ? object->GetComponent<FrameAnimationComponent>() : Handle<FrameAnimationComponent>();
    if (!sprite.Valid())
    {
        return;
    }
    for (const FrameAnimationComponent::Sequence& sequence : sprite->GetSequences())
    {
        // An unnamed sequence still adds an empty string, so that a position in the list stays
        // equal to the sequence index stored in mClip.
        mClipNameStore.emplace_back(sequence.name.Valid() ? sequence.name->CString() : "");
    }
    for (const std::string& name : mClipNameStore)
    {
        mClipNames.push_back(name.c_str());
    }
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
