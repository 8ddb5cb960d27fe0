/*
 * Plays sprite-sheet animations. mFrames holds the rectangles, and each sequence lists indices
 * into it with a hold time for each, in two parallel arrays that the editing methods change
 * together. AdvanceFrame adds to mTime and, once that passes mFrameEnd, asks FrameWalk which frame
 * the total time falls on; GetFrame then turns a frame index into a rectangle. mFrameChanged
 * carries changes made outside AdvanceFrame to its next call, which reports and clears them. The
 * rows in Settings depend on their order when read: the first empties the animation, and the last
 * builds the sequences and picks the one to play or show.
 */
#include "engine/components/FrameAnimationComponent.h"

#include "engine/components/ComponentArchive.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObjectReference.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>

namespace Tvr
{
namespace
{
constexpr int32_t kTypeRECT = MakeTypeID("RECT");
constexpr int32_t kTypeFRAR = MakeTypeID("FRAR");
constexpr int32_t kTypeFRSQ = MakeTypeID("FRSQ");
constexpr int32_t kTypeFRSN = MakeTypeID("FRSN");
constexpr int32_t kTypeFRSI = MakeTypeID("FRSI");
constexpr int32_t kTypeFRST = MakeTypeID("FRST");
constexpr int32_t kTypeFREN = MakeTypeID("FREN");
constexpr int32_t kTypeTYPE = MakeTypeID("TYPE");
constexpr int32_t kTypeIDNT = MakeTypeID("IDNT");
constexpr int32_t kTypeTIME = MakeTypeID("TIME");
constexpr int32_t kTypeNAME = MakeTypeID("NAME");
// Marks an event without a target. AddEvent creates no object reference for it.
constexpr uint64_t kNoTarget = ~0ull;

// The payload of a 'FRSQ' entry, copied to and from the archive as raw bytes, so the order and
// size of the fields are part of the file format.
struct SequenceRecord
{
    uint32_t frameCount;
    int32_t mode;
    int32_t transition;
};
static_assert(sizeof(SequenceRecord) == 12);

// A zero divisor returns the value unchanged instead of infinity: 64 by 256 gives 0.25, 64 by 0
// gives 64. A sheet without a size therefore leaves coordinates undivided.
float Divide(float value, float divisor)
{
    return value == 0.0f || divisor == 0.0f ? value : value / divisor;
}

// The elements of a blob of T that lie wholly inside it, at most max.
template <class T> std::vector<T> ReadArray(const Archive& archive, int index, size_t max)
{
    std::vector<T> values;
    // A missing child has a negative index and reads as an empty list.
    if (index < 0)
    {
        return values;
    }
    // The division drops an incomplete last element: 10 bytes of 4-byte values give 2. The result
    // is then limited by max, so a count from the file can never make the copy run past the blob.
    const size_t available = static_cast<size_t>(archive.GetLength(index) / sizeof(T));
    values.resize(std::min(available, max));
    if (!values.empty())
    {
        std::memcpy(values.data(), archive.Get(index), values.size() * sizeof(T));
    }
    return values;
}

// Entries with a 'RECT' child carry their header as children; without it an entry with a payload is of the
// older form, with the rectangle count and play-on-start packed in the payload; one without either has
// no header at all.
enum class HeaderForm
{
    Children,
    Packed,
    None,
};

HeaderForm HeaderFormOf(const Archive& archive, int entry)
{
    // The 'RECT' child is looked for first and decides the form even when the entry also has a
    // payload.
    if (archive.FindChildIDByType(kTypeRECT, entry) >= 0)
    {
        return HeaderForm::Children;
    }
    return archive.GetLength(entry) > 0 ? HeaderForm::Packed : HeaderForm::None;
}

uint32_t StoredRectCount(const Archive& archive, int entry)
{
    uint32_t count = 0;
    switch (HeaderFormOf(archive, entry))
    {
    case HeaderForm::Children:
        ReadComponentChild(archive, entry, kTypeRECT, count);
        break;
    case HeaderForm::Packed:
        archive.ReadValue(entry, count, 0);
        break;
    case HeaderForm::None:
        break;
    }
    return count;
}

int AddRects(const SettingIO& io, int parent, int32_t tag, const std::vector<FrameAnimationComponent::FrameRect>& rects)
{
    // An empty list writes no entry, so a reader finds the tag missing rather than a blob of
    // length 0.
    if (rects.empty())
    {
        return -1;
    }
    return io.archive->Add(tag, parent, rects.data(), rects.size() * sizeof(FrameAnimationComponent::FrameRect), true);
}

// Each sequence with frames: its record, name, frame indices, holds and events.
void WriteSequences(const FrameAnimationComponent& kind, const SettingIO& io, int parent, int32_t tag)
{
    Archive& archive = *io.archive;
    for (const FrameAnimationComponent::Sequence& sequence : kind.GetSequences())
    {
        // A sequence without frames is not stored, so later ones move up when read back: if the
        // second of three is empty, the third returns with index 1.
        if (sequence.frames.empty())
        {
            continue;
        }
        const SequenceRecord record{static_cast<uint32_t>(sequence.frames.size()), sequence.mode,
                                    static_cast<int32_t>(sequence.transition)};
        const int sequenceEntry = archive.AddValue(tag, parent, record);
        if (sequenceEntry < 0)
        {
            continue;
        }
        const char* name = sequence.name.Valid() ? sequence.name->CString() : "";
        // The extra byte stores the terminating zero. A sequence without a name is written as an
        // empty string.
        archive.Add(kTypeFRSN, sequenceEntry, name, std::strlen(name) + 1, true);
        archive.Add(kTypeFRSI, sequenceEntry, sequence.frames.data(), sequence.frames.size() * sizeof(int32_t), true);
        archive.Add(kTypeFRST, sequenceEntry, sequence.holds.data(), sequence.holds.size() * sizeof(float), true);
        // The value is the number of events and the events hang below it as children.
        // ReadSequences goes by the children it finds, not by this number.
        const int events = archive.AddValue(kTypeFREN, sequenceEntry, static_cast<int32_t>(sequence.events.size()));
        for (const FrameAnimationComponent::FrameEvent& event : sequence.events)
        {
            // The event's own payload is a single zero byte; its data follows in the children
            // added below.
            const int eventEntry =
                archive.AddValue(static_cast<int>(FrameAnimationComponent::kTypeIdentifier), events, uint8_t{0});
            if (eventEntry < 0)
            {
                continue;
            }
            archive.AddValue(kTypeTYPE, eventEntry, static_cast<int32_t>(event.type));
            archive.AddValue(kTypeIDNT, eventEntry, event.target);
            archive.AddValue(kTypeTIME, eventEntry, event.time);
            const char* eventName = event.name.Valid() ? event.name->CString() : "";
            archive.Add(kTypeNAME, eventEntry, eventName, std::strlen(eventName) + 1, true);
        }
    }
}

// Every 'FRSQ' child of the entry, in order.
void ReadSequences(FrameAnimationComponent& kind, const Archive& a, int entry)
{
    const int children = a.GetChildCount(entry);
    for (int n = 0; n < children; ++n)
    {
        // The header values and rectangles are children of the same entry, so other types are
        // passed over.
        if (a.GetChildType(entry, n) != kTypeFRSQ)
        {
            continue;
        }
        const int sequenceEntry = a.GetChildID(entry, n);
        SequenceRecord record{0, 0, 0};
        a.ReadValue(sequenceEntry, record);
        std::string name;
        a.ReadString(a.FindChildIDByType(kTypeFRSN, sequenceEntry), name);
        // The sequence is built through the same methods an editor would call, which keeps its
        // length equal to the sum of its holds. The returned index addresses it in the calls
        // below.
        const int sequence = kind.CreateSequence(name.c_str());
        kind.SetMode(sequence, static_cast<ClipPlayMode>(record.mode));
        kind.SetTransition(sequence, static_cast<FrameAnimationComponent::Transition>(record.transition));
        // The count, the indices and the holds may disagree in a damaged file: only whole pairs count.
        const std::vector<int32_t> frames =
            ReadArray<int32_t>(a, a.FindChildIDByType(kTypeFRSI, sequenceEntry), record.frameCount);
        const std::vector<float> holds =
            ReadArray<float>(a, a.FindChildIDByType(kTypeFRST, sequenceEntry), frames.size());
        // The list of holds was limited to the number of frames, so frames[i] exists for each: 5
        // frames with 3 holds give 3 pairs, and the other 2 frames are dropped.
        for (size_t i = 0; i < holds.size(); ++i)
        {
            kind.AddFrame(sequence, frames[i], holds[i]);
        }
        const int events = a.FindChildIDByType(kTypeFREN, sequenceEntry);
        const int eventCount = events >= 0 ? a.GetChildCount(events) : 0;
        for (int e = 0; e < eventCount; ++e)
        {
            const int eventEntry = a.GetChildID(events, e);
            int32_t type = 0;
            float time = 0.0f;
            uint64_t target = kNoTarget;
            std::string eventName;
            ReadComponentChild(a, eventEntry, kTypeTYPE, type);
            ReadComponentChild(a, eventEntry, kTypeTIME, time);
            ReadComponentChild(a, eventEntry, kTypeIDNT, target);
            a.ReadString(a.FindChildIDByType(kTypeNAME, eventEntry), eventName);
            kind.AddEvent(sequence, static_cast<ClipFrameEventType>(type), time, target, eventName.c_str());
        }
    }
}
} // namespace

const SettingTable<FrameAnimationComponent>& FrameAnimationComponent::Settings()
{
    using Self = FrameAnimationComponent;
    using Row = SettingRow<Self>;
    static const Row rows[] = {
        // The rectangle count; reading starts from an empty animation.
        CustomSetting<Self>(kTypeRECT)
            .Resets([](Self& kind, const Row&) { kind.mFrames.clear(); })
            .Writes([](const Self& kind, const Row&, const SettingIO& io, int parent, int32_t tag)
                    { return io.archive->AddValue(tag, parent, static_cast<uint64_t>(kind.mFrames.size())); })
            .Reads([](Self& kind, const Row&, const SettingIO&, int) { kind.ClearAll(); }),
        // The sprite library's size (0 for play); the library itself follows under 'FRAR'.
        CustomSetting<Self>("ARCT")
            .Resets([](Self& kind, const Row&) { kind.mSpriteLibrary.clear(); })
            .Writes(
                [](const Self& kind, const Row&, const SettingIO& io, int parent, int32_t tag) {
                    return io.archive->AddValue(tag, parent,
                                                io.forPlay ? 0 : static_cast<int32_t>(kind.mSpriteLibrary.size()));
                })
            .Reads(
                [](Self& kind, const Row&, const SettingIO& io, int index)
                {
                    const Archive& archive = *io.archive;
                    int32_t count = 0;
                    // The count is only an upper limit, as ReadArray also stops at the end of the
                    // blob. An archive written for play holds 0 here, so the library stays empty.
                    if (archive.ReadValue(index, count) && count > 0)
                    {
                        kind.mSpriteLibrary = ReadArray<FrameRect>(
                            archive, archive.FindChildIDByType(kTypeFRAR, io.entry), static_cast<size_t>(count));
                    }
                }),
        // Missing from a header of children: -1. The packed header holds it at offset 4.
        Setting<&Self::mPlayOnStart>("PLAY", -1)
            .Reads(
                [](Self& kind, const Row& self, const SettingIO& io, int index)
                {
                    switch (HeaderFormOf(*io.archive, io.entry))
                    {
                    case HeaderForm::Children:
                        // Hands over to the reader of the plain setting, because this row's own
                        // reader has been replaced by the function we are in.
                        Setting<&Self::mPlayOnStart>("PLAY").read(kind, self, io, index);
                        break;
                    case HeaderForm::Packed:
                        io.archive->ReadValue(io.entry, kind.mPlayOnStart, 4);
                        break;
                    case HeaderForm::None:
                        break;
                    }
                }),
        LowBitFlagSetting<&Self::mRewindWhenDisabled>("RWND").Reads(
            [](Self& kind, const Row& self, const SettingIO& io, int index)
            {
                switch (HeaderFormOf(*io.archive, io.entry))
                {
                case HeaderForm::Children:
                    LowBitFlagSetting<&Self::mRewindWhenDisabled>("RWND").read(kind, self, io, index);
                    break;
                case HeaderForm::Packed:
                    // The packed header has no place for this flag, so it is turned off rather
                    // than left at an earlier value.
                    kind.mRewindWhenDisabled = false;
                    break;
                case HeaderForm::None:
                    break;
                }
            }),
        CustomSetting<Self>("AISZ")
            .Resets([](Self& kind, const Row&) { kind.mAuthoredImageSize = Vector2::ZERO; })
            .Writes([](const Self& kind, const Row&, const SettingIO& io, int parent, int32_t tag)
                    { return io.archive->AddValue(tag, parent, kind.mAuthoredImageSize); })
            .Reads(
                [](Self& kind, const Row&, const SettingIO& io, int index)
                {
                    // Without a header the size is left untouched. With one, it is first set to
                    // zero so that no earlier size survives.
                    if (HeaderFormOf(*io.archive, io.entry) != HeaderForm::None)
                    {
                        kind.mAuthoredImageSize = Vector2::ZERO;
                        io.archive->ReadValue(index, kind.mAuthoredImageSize);
                    }
                }),
        // The rectangles, as many as the header counts.
        CustomSetting<Self>("FRRI")
            .Writes([](const Self& kind, const Row&, const SettingIO& io, int parent, int32_t tag)
                    { return AddRects(io, parent, tag, kind.mFrames); })
            .Reads(
                [](Self& kind, const Row&, const SettingIO& io, int index)
                {
                    const uint32_t count = StoredRectCount(*io.archive, io.entry);
                    if (count >= 1)
                    {
                        // The count from the header limits the list: a longer blob is cut to it, a
                        // shorter one gives the rectangles it has.
                        kind.mFrames = ReadArray<FrameRect>(*io.archive, index, count);
                    }
                }),
        CustomSetting<Self>(kTypeFRAR)
            .Flags(kSettingDocumentOnly)
            .Writes([](const Self& kind, const Row&, const SettingIO& io, int parent, int32_t tag)
                    { return AddRects(io, parent, tag, kind.mSpriteLibrary); }),
        // The sequences, read only when the header counts rectangles; then playback starts where the
        // player asks for it, and otherwise shows the first sequence.
        CustomSetting<Self>(kTypeFRSQ)
            .Resets([](Self& kind, const Row&) { kind.mSequences.clear(); })
            .Writes(
                [](const Self& kind, const Row&, const SettingIO& io, int parent, int32_t tag)
                {
                    WriteSequences(kind, io, parent, tag);
                    // This row may write several entries or none, so there is no single entry
                    // index to return.
                    return parent;
                })
            .Reads(
                [](Self& kind, const Row&, const SettingIO& io, int)
                {
                    if (StoredRectCount(*io.archive, io.entry) >= 1)
                    {
                        ReadSequences(kind, *io.archive, io.entry);
                    }
                    if (IsPlayerInstance(kind.GetPool()) && kind.mPlayOnStart != -1)
                    {
                        // A start index that names no sequence plays nothing and does not fall
                        // back to the branch below. No sequence is then selected, and GetFrame
                        // shows the first frame of the first one.
                        if (kind.ValidSequence(kind.mPlayOnStart))
                        {
                            kind.Play(kind.mPlayOnStart);
                        }
                    }
                    else if (!kind.mSequences.empty())
                    {
                        kind.mCurrentSequence = 0;
                        kind.mCurrentFrame = 0;
                        // Makes the next AdvanceFrame report a change even though nothing is
                        // playing, so the first frame gets shown.
                        kind.mFrameChanged = true;
                        kind.mTime = 0.0f;
                        kind.mFrameEnd = 0.0f;
                    }
                }),
    };
    static const SettingTable<Self> table(
        ComponentFacts(static_cast<int32_t>(kTypeIdentifier), "Sprite Animation", "Plays sprite-sheet animations."),
        rows);
    return table;
}

void FrameAnimationComponent::Init()
{
    ComponentKind::Init();
    mCurrentSequence = -1;
    mCurrentFrame = 0;
    mTime = 0.0f;
    mFrameEnd = 0.0f;
    mPlaying = false;
    mFrameChanged = false;
    mQueuedSequence = -1;
    mRevision = 0;
}

void FrameAnimationComponent::Shutdown()
{
    ComponentKind::Shutdown();
    mSequences.clear();
}

// The pointer leads into mSequences and holds only until a sequence is added or removed. It is
// null when the index is out of range, including the -1 for none.
const FrameAnimationComponent::Sequence* FrameAnimationComponent::GetCurrentSequence() const
{
    return ValidSequence(mCurrentSequence) ? &mSequences[static_cast<size_t>(mCurrentSequence)] : nullptr;
}

// On false, hold keeps the value the caller gave it.
bool FrameAnimationComponent::FirstHold(float& hold) const
{
    const Sequence* sequence = GetCurrentSequence();
    if (sequence == nullptr || sequence->holds.empty())
    {
        return false;
    }
    hold = sequence->holds.front();
    return true;
}

// Adds up the holds from frame 0 until the sum passes t. With holds 0.1, 0.2 and 0.3, a time of
// 0.25 stops at the sum 0.3 and gives frame 1; at 0.65 a loop has come round to frame 0. The time
// is the total since the start, not the time within a pass, so the walk gets longer as t grows.
int FrameAnimationComponent::FrameWalk(const Sequence& sequence, float t)
{
    const int count = static_cast<int>(std::min(sequence.frames.size(), sequence.holds.size()));
    // The negated comparison also catches NaN. An infinite time could never be reached by the sum.
    if (!(t > 0.0f) || !std::isfinite(t) || count == 0)
    {
        return 0;
    }
    int i = 0;
    int step = 1;
    float accumulated = 0.0f;
    // Holds that add up to nothing (or to NaN) would walk for ever: after each full pass the sum must
    // have grown, else the walk stops where it stands.
    const int pass = 2 * count;
    float passStart = accumulated;
    int stepsInPass = 0;
    for (;;)
    {
        accumulated += sequence.holds[static_cast<size_t>(i)];
        if (accumulated > t)
        {
            return i;
        }
        const int next = i + step;
        if (next >= 0 && next < count)
        {
            i = next;
        }
        else
        {
            switch (sequence.mode)
            {
            case ClipPlayMode_Loop:
                i = 0;
                break;
            case ClipPlayMode_Once:
            case ClipPlayMode_Clamp:
                // Both modes stay on the last frame for any later time; AdvanceFrame is what stops
                // a "Once" sequence.
                return i;
            case ClipPlayMode_PingPong:
                // Turns round without repeating the end frame: three frames run 0, 1, 2, 1, 0, 1.
                i -= step;
                step = -step;
                // With a single frame the step back gives -1, which this brings back to 0.
                i = std::clamp(i, 0, count - 1);
                break;
            default:
                break;
            }
        }
        // A time exactly on a boundary belongs to the following frame, and i has already moved
        // there: with holds 0.1 and 0.2, a time of 0.1 gives frame 1.
        if (accumulated >= t)
        {
            return i;
        }
        if (++stepsInPass >= pass)
        {
            // This also ends the walk when the sum has grown so large that adding a hold no longer
            // changes it.
            if (!(accumulated > passStart))
            {
                return i;
            }
            passStart = accumulated;
            stepsInPass = 0;
        }
    }
}

bool FrameAnimationComponent::AdvanceFrame(float elapsed, bool force)
{
    // Taken before it is cleared, so a change made by SetCurrentFrameIndex, Reset or the like is
    // reported exactly once, even when the animation is not playing.
    const bool reported = mFrameChanged;
    mFrameChanged = false;
    if (!force && !mPlaying)
    {
        return reported;
    }
    const Sequence* sequence = GetCurrentSequence();
    if (sequence == nullptr)
    {
        return reported;
    }
    mTime += elapsed;
    // Play and SetCurrentSequence set mFrameEnd to 0, so the first step with a positive elapsed
    // time goes past this test.
    if (mTime <= mFrameEnd)
    {
        return reported;
    }
    const int count = static_cast<int>(std::min(sequence->frames.size(), sequence->holds.size()));
    // The end of a "Once" sequence: playback stops and mCurrentFrame stays on the last frame, so
    // no new change is reported.
    if (count <= mCurrentFrame + 1 && sequence->mode == ClipPlayMode_Once)
    {
        mPlaying = false;
        mTime = 0.0f;
        return reported;
    }
    // Must come before the lookup of holds below, which needs at least one frame.
    if (count == 0)
    {
        mPlaying = false;
        return reported;
    }
    // The frame is worked out from the total time instead of being counted up, so one long step
    // can skip several frames.
    mCurrentFrame = FrameWalk(*sequence, mTime);
    // The end is counted from the time reached, not from the start of the frame: a time of 0.05
    // and a hold of 0.1 give 0.15.
    mFrameEnd = mTime + sequence->holds[static_cast<size_t>(mCurrentFrame)];
    return true;
}

// Tries the wanted frame of the current sequence, then the first frame of the first sequence, and
// last the whole sheet. The result is in fractions of the sheet: an edge at 64 on a sheet 256 wide
// becomes 0.25.
FrameAnimationComponent::FrameRect FrameAnimationComponent::GetFrame(int frame, const Vector2& sheetSize) const
{
    const FrameRect* rect = nullptr;
    auto rectOf = [this](const Sequence& sequence, int index) -> const FrameRect*
    {
        if (index < 0 || index >= static_cast<int>(sequence.frames.size()))
        {
            return nullptr;
        }
        const int32_t r = sequence.frames[static_cast<size_t>(index)];
        // AddFrame stores rectangle indices unchecked and files supply them too, so each is tested
        // here before use.
        return r >= 0 && r < static_cast<int32_t>(mFrames.size()) ? &mFrames[static_cast<size_t>(r)] : nullptr;
    };
    if (const Sequence* sequence = GetCurrentSequence())
    {
        rect = rectOf(*sequence, frame);
    }
    if (rect == nullptr && !mSequences.empty())
    {
        rect = rectOf(mSequences.front(), 0);
    }
    if (rect == nullptr)
    {
        // The whole sheet, with the pivot in its middle, already in fractions and so not divided.
        return FrameRect{0.5f, 0.5f, 0.0f, 0.0f, 1.0f, 1.0f};
    }
    return FrameRect{Divide(rect->pivotX, sheetSize.x),       Divide(rect->pivotY, sheetSize.y),
                     Divide(rect->topLeftX, sheetSize.x),     Divide(rect->topLeftY, sheetSize.y),
                     Divide(rect->bottomRightX, sheetSize.x), Divide(rect->bottomRightY, sheetSize.y)};
}

// The size is in the sheet's own units, not in fractions. Unlike GetFrame it has no fallback: a
// bad sequence, frame or rectangle index gives zero.
Vector2 FrameAnimationComponent::GetFrameRectSize(int sequence, int frame) const
{
    if (!ValidSequence(sequence))
    {
        return Vector2::ZERO;
    }
    const Sequence& s = mSequences[static_cast<size_t>(sequence)];
    if (frame < 0 || frame >= static_cast<int>(s.frames.size()))
    {
        return Vector2::ZERO;
    }
    const int32_t r = s.frames[static_cast<size_t>(frame)];
    if (r < 0 || r >= static_cast<int32_t>(mFrames.size()))
    {
        return Vector2::ZERO;
    }
    const FrameRect& rect = mFrames[static_cast<size_t>(r)];
    return {rect.bottomRightX - rect.topLeftX, rect.bottomRightY - rect.topLeftY};
}

// Starts from the first frame even when the same sequence is already running. An invalid index
// leaves the current playback as it was.
void FrameAnimationComponent::Play(int sequence)
{
    if (!ValidSequence(sequence))
    {
        return;
    }
    mCurrentSequence = sequence;
    mCurrentFrame = 0;
    mTime = 0.0f;
    mFrameEnd = 0.0f;
    mPlaying = true;
}

void FrameAnimationComponent::Stop()
{
    mPlaying = false;
    Reset();
}

// Goes back to the first frame without touching mPlaying, so a running animation carries on from
// there. Without a hold to read, the time and the frame's end keep their values.
void FrameAnimationComponent::Reset()
{
    mCurrentFrame = 0;
    mFrameChanged = true;
    float hold = 0.0f;
    if (FirstHold(hold))
    {
        mTime = 0.0f;
        // Unlike Play, which leaves 0 here, this keeps the first frame for its full hold.
        mFrameEnd = hold;
    }
}

void FrameAnimationComponent::SetCurrentSequence(int sequence)
{
    // Choosing the sequence that is already current does nothing, so repeated calls do not restart
    // it. A real change keeps mPlaying, and a running animation goes on in the new sequence.
    if (!ValidSequence(sequence) || sequence == mCurrentSequence)
    {
        return;
    }
    mCurrentSequence = sequence;
    mCurrentFrame = 0;
    mTime = 0.0f;
    mFrameEnd = 0.0f;
    mFrameChanged = true;
}

void FrameAnimationComponent::SetCurrentFrameIndex(int frame)
{
    if (!ValidSequence(mCurrentSequence))
    {
        // Sequence 0 is chosen even when none exist; GetCurrentSequence still returns null then.
        mCurrentSequence = 0;
    }
    // The frame is not checked here. GetFrame shows its fallback for an index outside the
    // sequence.
    mCurrentFrame = frame;
    mTime = 0.0f;
    mFrameEnd = 0.0f;
    mFrameChanged = true;
}

void FrameAnimationComponent::SetCurrentSequenceTime(float time)
{
    // The time is stored even when there are no rectangles to show. mFrameEnd is not moved, so
    // playback next picks a frame once the time passes the old end.
    mTime = time;
    if (mFrames.empty())
    {
        return;
    }
    mFrameChanged = true;
    const Sequence* sequence = GetCurrentSequence();
    mCurrentFrame = sequence != nullptr ? FrameWalk(*sequence, time) : 0;
}

int FrameAnimationComponent::GetNextFrameIndex() const
{
    const Sequence* sequence = GetCurrentSequence();
    if (sequence == nullptr)
    {
        return 0;
    }
    const int count = static_cast<int>(sequence->frames.size());
    auto valid = [count](int frame) { return frame >= 0 && frame < count; };
    switch (sequence->mode)
    {
    case ClipPlayMode_Once:
        return valid(mCurrentFrame + 1) ? mCurrentFrame + 1 : mCurrentFrame;
    case ClipPlayMode_Loop:
        return valid(mCurrentFrame + 1) ? mCurrentFrame + 1 : 0;
    case ClipPlayMode_PingPong:
    {
        // Counts how often the sequence's length fits into the time; even passes run forward, odd
        // ones back. With a length of 0.6, a time of 0.7 is in pass 1 and the next frame is the
        // one before. The test for zero avoids a division by it.
        const float passes = sequence->length != 0.0f ? std::floor(mTime / sequence->length) : 0.0f;
        const int direction = std::fmod(passes, 2.0f) == 0.0f ? 1 : -1;
        if (valid(mCurrentFrame + direction))
        {
            return mCurrentFrame + direction;
        }
        return mCurrentFrame - direction;
    }
    default:
        return 0;
    }
}

// A pure query: it finds the frame for a time in any sequence and changes nothing in the playback.
int FrameAnimationComponent::SeekToFrame(int sequence, float time) const
{
    return ValidSequence(sequence) ? FrameWalk(mSequences[static_cast<size_t>(sequence)], time) : 0;
}

// Returns the index that AddFrame expects. Rectangles are only appended, so indices given out
// earlier stay valid until the list is cleared or read again.
int FrameAnimationComponent::AddRect(const FrameRect& rect)
{
    mFrames.push_back(rect);
    return static_cast<int>(mFrames.size()) - 1;
}

int FrameAnimationComponent::CreateSequence(const char* name)
{
    Sequence sequence;
    sequence.name = StringObject::CreateFromCString(name != nullptr ? name : "", GetPool());
    mSequences.push_back(sequence);
    return GetSequenceCount() - 1;
}

void FrameAnimationComponent::DestroySequence(int sequence)
{
    if (ValidSequence(sequence))
    {
        // The sequences behind it move down by one, so an index kept from before may now name a
        // different sequence.
        mSequences.erase(mSequences.begin() + sequence);
    }
}

// The comparison is exact, including case. When several sequences share a name, the first one
// wins.
int FrameAnimationComponent::GetSequenceIndex(const char* name) const
{
    if (name == nullptr)
    {
        return -1;
    }
    for (int i = 0; i < GetSequenceCount(); ++i)
    {
        const Handle<StringObject>& own = mSequences[static_cast<size_t>(i)].name;
        if (own.Valid() && std::strcmp(own->CString(), name) == 0)
        {
            return i;
        }
    }
    return -1;
}

void FrameAnimationComponent::SetMode(int sequence, ClipPlayMode mode)
{
    if (ValidSequence(sequence))
    {
        mSequences[static_cast<size_t>(sequence)].mode = mode;
    }
}

void FrameAnimationComponent::SetTransition(int sequence, Transition transition)
{
    if (ValidSequence(sequence))
    {
        mSequences[static_cast<size_t>(sequence)].transition = transition;
    }
}

// Adds to both arrays and to the length in one step, which keeps them in agreement; frames should
// not be added in any other way.
void FrameAnimationComponent::AddFrame(int sequence, int rect, float hold)
{
    if (!ValidSequence(sequence))
    {
        return;
    }
    Sequence& s = mSequences[static_cast<size_t>(sequence)];
    s.frames.push_back(rect);
    s.holds.push_back(hold);
    s.length += hold;
}

// The target is the position after the move: moving 0 to 2 in A B C D gives B C A D. The length
// needs no update, since the same holds remain.
void FrameAnimationComponent::MoveFrame(int sequence, int from, int to)
{
    if (!ValidSequence(sequence) || from == to)
    {
        return;
    }
    Sequence& s = mSequences[static_cast<size_t>(sequence)];
    const int count = static_cast<int>(s.frames.size());
    if (from < 0 || from >= count || to < 0 || to >= count)
    {
        return;
    }
    const int32_t frame = s.frames[static_cast<size_t>(from)];
    const float hold = s.holds[static_cast<size_t>(from)];
    s.frames.erase(s.frames.begin() + from);
    s.holds.erase(s.holds.begin() + from);
    s.frames.insert(s.frames.begin() + to, frame);
    s.holds.insert(s.holds.begin() + to, hold);
}

void FrameAnimationComponent::RemoveFrame(int sequence, int frame)
{
    if (!ValidSequence(sequence))
    {
        return;
    }
    Sequence& s = mSequences[static_cast<size_t>(sequence)];
    if (frame < 0 || frame >= static_cast<int>(s.frames.size()))
    {
        return;
    }
    s.frames.erase(s.frames.begin() + frame);
    s.holds.erase(s.holds.begin() + frame);
    // Summed afresh rather than reduced by one hold, so rounding errors do not pile up and an
    // emptied sequence gets a length of exactly 0, which GetNextFrameIndex tests for.
    s.length = std::accumulate(s.holds.begin(), s.holds.end(), 0.0f);
    // The old frame index may no longer exist, so the sequence on show goes back to its first
    // frame, with that frame's full hold ahead.
    if (sequence == mCurrentSequence)
    {
        mCurrentFrame = 0;
        mFrameChanged = true;
        if (!s.holds.empty())
        {
            mTime = 0.0f;
            mFrameEnd = s.holds.front();
        }
    }
}

void FrameAnimationComponent::MoveFrameToSequence(int sourceSequence, int sourceFrame, int targetSequence,
                                                  int targetFrame)
{
    // A move within one sequence is refused here and belongs to MoveFrame.
    if (sourceSequence == targetSequence || !ValidSequence(sourceSequence) || !ValidSequence(targetSequence))
    {
        return;
    }
    const Sequence& source = mSequences[static_cast<size_t>(sourceSequence)];
    if (sourceFrame < 0 || sourceFrame >= static_cast<int>(source.frames.size()))
    {
        return;
    }
    // Both values are copied before RemoveFrame erases them from the source.
    const int32_t rect = source.frames[static_cast<size_t>(sourceFrame)];
    const float hold = source.holds[static_cast<size_t>(sourceFrame)];
    RemoveFrame(sourceSequence, sourceFrame);
    AddFrame(targetSequence, rect, hold);
    // AddFrame put the frame at the end, and from there it moves to its place: with 3 frames in
    // the target and position 1 wanted, it goes from 3 to 1. A position outside the sequence
    // leaves it at the end.
    const int last = static_cast<int>(mSequences[static_cast<size_t>(targetSequence)].frames.size()) - 1;
    if (targetFrame >= 0 && targetFrame < last)
    {
        MoveFrame(targetSequence, last, targetFrame);
    }
}

void FrameAnimationComponent::AddEvent(int sequence, ClipFrameEventType type, float time, uint64_t target,
                                       const char* name)
{
    if (!ValidSequence(sequence))
    {
        return;
    }
    FrameEvent event;
    event.type = type;
    event.time = time;
    event.target = target;
    event.name = StringObject::CreateFromCString(name != nullptr ? name : "", GetPool());
    if (target != kNoTarget)
    {
        event.targetReference = GameObjectReference::CreateMonitoredReference(target, GetPool());
    }
    // Events keep the order in which they were added; they are not sorted by time.
    mSequences[static_cast<size_t>(sequence)].events.push_back(event);
}

// Stops playback and deselects the sequence along with emptying the lists, so no index outlives
// what it pointed to. The time and the settings, such as mPlayOnStart, are kept.
void FrameAnimationComponent::ClearAll()
{
    mPlaying = false;
    mCurrentSequence = -1;
    mCurrentFrame = 0;
    mSequences.clear();
    mFrames.clear();
    mSpriteLibrary.clear();
}
} // namespace Tvr
