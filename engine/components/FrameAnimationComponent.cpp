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
constexpr int32_t kTypeARCT = MakeTypeID("ARCT");
constexpr int32_t kTypePLAY = MakeTypeID("PLAY");
constexpr int32_t kTypeRWND = MakeTypeID("RWND");
constexpr int32_t kTypeAISZ = MakeTypeID("AISZ");
constexpr int32_t kTypeFRRI = MakeTypeID("FRRI");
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
constexpr uint64_t kNoTarget = ~0ull;

const StructDescription sDescription = {static_cast<int32_t>(FrameAnimationComponent::kTypeIdentifier),
                                        "Sprite Animation", "Plays sprite-sheet animations.", 0, nullptr};

struct SequenceRecord
{
    uint32_t frameCount;
    int32_t mode;
    int32_t transition;
};
static_assert(sizeof(SequenceRecord) == 12);

float Divide(float value, float divisor)
{
    return value == 0.0f || divisor == 0.0f ? value : value / divisor;
}

// The elements of a blob of T that lie wholly inside it, at most max.
template <class T> std::vector<T> ReadArray(const Archive& archive, int index, size_t max)
{
    std::vector<T> values;
    if (index < 0)
    {
        return values;
    }
    const size_t available = static_cast<size_t>(archive.GetLength(index) / sizeof(T));
    values.resize(std::min(available, max));
    if (!values.empty())
    {
        std::memcpy(values.data(), archive.Get(index), values.size() * sizeof(T));
    }
    return values;
}
} // namespace

FrameAnimationComponent::FrameAnimationComponent() : mFields(sDescription) {}

void FrameAnimationComponent::Init()
{
    mFrames.clear();
    mSpriteLibrary.clear();
    mSequences.clear();
    mCurrentSequence = -1;
    mCurrentFrame = 0;
    mTime = 0.0f;
    mFrameEnd = 0.0f;
    mPlaying = false;
    mPlayOnStart = -1;
    mFrameChanged = false;
    mRewindWhenDisabled = false;
    mAuthoredImageSize = Vector2::ZERO;
    mQueuedSequence = -1;
    mRevision = 0;
    mFields.Make();
}

void FrameAnimationComponent::Shutdown()
{
    mFields.Free();
    mSequences.clear();
}

const FrameAnimationComponent::Sequence* FrameAnimationComponent::GetCurrentSequence() const
{
    return ValidSequence(mCurrentSequence) ? &mSequences[static_cast<size_t>(mCurrentSequence)] : nullptr;
}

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

int FrameAnimationComponent::FrameWalk(const Sequence& sequence, float t)
{
    const int count = static_cast<int>(std::min(sequence.frames.size(), sequence.holds.size()));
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
                return i;
            case ClipPlayMode_PingPong:
                i -= step;
                step = -step;
                i = std::clamp(i, 0, count - 1);
                break;
            default:
                break;
            }
        }
        if (accumulated >= t)
        {
            return i;
        }
        if (++stepsInPass >= pass)
        {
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
    if (mTime <= mFrameEnd)
    {
        return reported;
    }
    const int count = static_cast<int>(std::min(sequence->frames.size(), sequence->holds.size()));
    if (count <= mCurrentFrame + 1 && sequence->mode == ClipPlayMode_Once)
    {
        mPlaying = false;
        mTime = 0.0f;
        return reported;
    }
    if (count == 0)
    {
        mPlaying = false;
        return reported;
    }
    mCurrentFrame = FrameWalk(*sequence, mTime);
    mFrameEnd = mTime + sequence->holds[static_cast<size_t>(mCurrentFrame)];
    return true;
}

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
        return FrameRect{0.5f, 0.5f, 0.0f, 0.0f, 1.0f, 1.0f};
    }
    return FrameRect{Divide(rect->pivotX, sheetSize.x),       Divide(rect->pivotY, sheetSize.y),
                     Divide(rect->topLeftX, sheetSize.x),     Divide(rect->topLeftY, sheetSize.y),
                     Divide(rect->bottomRightX, sheetSize.x), Divide(rect->bottomRightY, sheetSize.y)};
}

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

void FrameAnimationComponent::Reset()
{
    mCurrentFrame = 0;
    mFrameChanged = true;
    float hold = 0.0f;
    if (FirstHold(hold))
    {
        mTime = 0.0f;
        mFrameEnd = hold;
    }
}

void FrameAnimationComponent::SetCurrentSequence(int sequence)
{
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
        mCurrentSequence = 0;
    }
    mCurrentFrame = frame;
    mTime = 0.0f;
    mFrameEnd = 0.0f;
    mFrameChanged = true;
}

void FrameAnimationComponent::SetCurrentSequenceTime(float time)
{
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

int FrameAnimationComponent::SeekToFrame(int sequence, float time) const
{
    return ValidSequence(sequence) ? FrameWalk(mSequences[static_cast<size_t>(sequence)], time) : 0;
}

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
        mSequences.erase(mSequences.begin() + sequence);
    }
}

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
    s.length = std::accumulate(s.holds.begin(), s.holds.end(), 0.0f);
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
    if (sourceSequence == targetSequence || !ValidSequence(sourceSequence) || !ValidSequence(targetSequence))
    {
        return;
    }
    const Sequence& source = mSequences[static_cast<size_t>(sourceSequence)];
    if (sourceFrame < 0 || sourceFrame >= static_cast<int>(source.frames.size()))
    {
        return;
    }
    const int32_t rect = source.frames[static_cast<size_t>(sourceFrame)];
    const float hold = source.holds[static_cast<size_t>(sourceFrame)];
    RemoveFrame(sourceSequence, sourceFrame);
    AddFrame(targetSequence, rect, hold);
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
    mSequences[static_cast<size_t>(sequence)].events.push_back(event);
}

void FrameAnimationComponent::ClearAll()
{
    mPlaying = false;
    mCurrentSequence = -1;
    mCurrentFrame = 0;
    mSequences.clear();
    mFrames.clear();
    mSpriteLibrary.clear();
}

FieldInstance* FrameAnimationComponent::GetInfo(bool duplicate)
{
    return mFields.Give(duplicate);
}

const StructDescription* FrameAnimationComponent::Describe()
{
    return &sDescription;
}

int FrameAnimationComponent::Serialize(Handle<Archive> archive, int parent, bool forPlay) const
{
    const int entry = AddComponentEntry(archive, kTypeIdentifier, parent);
    const uint8_t zero = 0;
    if (entry < 0)
    {
        return entry;
    }
    archive->AddValue(kTypeRECT, entry, static_cast<uint64_t>(mFrames.size()));
    archive->AddValue(kTypeARCT, entry, forPlay ? 0 : static_cast<int32_t>(mSpriteLibrary.size()));
    archive->AddValue(kTypePLAY, entry, mPlayOnStart);
    archive->AddFlag(kTypeRWND, entry, mRewindWhenDisabled);
    archive->AddValue(kTypeAISZ, entry, mAuthoredImageSize);
    if (!mFrames.empty())
    {
        archive->Add(kTypeFRRI, entry, mFrames.data(), mFrames.size() * sizeof(FrameRect), true);
    }
    if (!forPlay && !mSpriteLibrary.empty())
    {
        archive->Add(kTypeFRAR, entry, mSpriteLibrary.data(), mSpriteLibrary.size() * sizeof(FrameRect), true);
    }
    for (const Sequence& sequence : mSequences)
    {
        if (sequence.frames.empty())
        {
            continue;
        }
        const SequenceRecord record{static_cast<uint32_t>(sequence.frames.size()), sequence.mode,
                                    static_cast<int32_t>(sequence.transition)};
        const int sequenceEntry = archive->AddValue(kTypeFRSQ, entry, record);
        if (sequenceEntry < 0)
        {
            continue;
        }
        const char* name = sequence.name.Valid() ? sequence.name->CString() : "";
        archive->Add(kTypeFRSN, sequenceEntry, name, std::strlen(name) + 1, true);
        archive->Add(kTypeFRSI, sequenceEntry, sequence.frames.data(), sequence.frames.size() * sizeof(int32_t), true);
        archive->Add(kTypeFRST, sequenceEntry, sequence.holds.data(), sequence.holds.size() * sizeof(float), true);
        const int events = archive->AddValue(kTypeFREN, sequenceEntry, static_cast<int32_t>(sequence.events.size()));
        for (const FrameEvent& event : sequence.events)
        {
            const int eventEntry = archive->AddValue(static_cast<int>(kTypeIdentifier), events, zero);
            if (eventEntry < 0)
            {
                continue;
            }
            archive->AddValue(kTypeTYPE, eventEntry, static_cast<int32_t>(event.type));
            archive->AddValue(kTypeIDNT, eventEntry, event.target);
            archive->AddValue(kTypeTIME, eventEntry, event.time);
            const char* eventName = event.name.Valid() ? event.name->CString() : "";
            archive->Add(kTypeNAME, eventEntry, eventName, std::strlen(eventName) + 1, true);
        }
    }
    return entry;
}

void FrameAnimationComponent::Deserialize(Handle<Archive> archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const Archive& a = *archive.Get();
    ClearAll();

    uint32_t rectCount = 0;
    if (a.FindChildIDByType(kTypeRECT, entry) >= 0)
    {
        ReadComponentChild(a, entry, kTypeRECT, rectCount);
        mPlayOnStart = -1;
        ReadComponentChild(a, entry, kTypePLAY, mPlayOnStart);
        mRewindWhenDisabled = ReadComponentBit(a, entry, kTypeRWND);
        mAuthoredImageSize = Vector2::ZERO;
        ReadComponentChild(a, entry, kTypeAISZ, mAuthoredImageSize);
    }
    else if (a.GetLength(entry) > 0)
    {
        // The older form: count and play-on-start packed in the entry's payload.
        a.ReadValue(entry, rectCount, 0);
        a.ReadValue(entry, mPlayOnStart, 4);
        mRewindWhenDisabled = false;
        mAuthoredImageSize = Vector2::ZERO;
    }

    int32_t libraryCount = 0;
    if (ReadComponentChild(a, entry, kTypeARCT, libraryCount) && libraryCount > 0)
    {
        mSpriteLibrary =
            ReadArray<FrameRect>(a, a.FindChildIDByType(kTypeFRAR, entry), static_cast<size_t>(libraryCount));
    }
    if (rectCount >= 1)
    {
        mFrames = ReadArray<FrameRect>(a, a.FindChildIDByType(kTypeFRRI, entry), rectCount);
        const int children = a.GetChildCount(entry);
        for (int n = 0; n < children; ++n)
        {
            if (a.GetChildType(entry, n) != kTypeFRSQ)
            {
                continue;
            }
            const int sequenceEntry = a.GetChildID(entry, n);
            SequenceRecord record{0, 0, 0};
            a.ReadValue(sequenceEntry, record);
            std::string name;
            a.ReadString(a.FindChildIDByType(kTypeFRSN, sequenceEntry), name);
            const int sequence = CreateSequence(name.c_str());
            SetMode(sequence, static_cast<ClipPlayMode>(record.mode));
            SetTransition(sequence, static_cast<Transition>(record.transition));
            // The count, the indices and the holds may disagree in a damaged file: only whole pairs count.
            const std::vector<int32_t> frames =
                ReadArray<int32_t>(a, a.FindChildIDByType(kTypeFRSI, sequenceEntry), record.frameCount);
            const std::vector<float> holds =
                ReadArray<float>(a, a.FindChildIDByType(kTypeFRST, sequenceEntry), frames.size());
            for (size_t i = 0; i < holds.size(); ++i)
            {
                AddFrame(sequence, frames[i], holds[i]);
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
                AddEvent(sequence, static_cast<ClipFrameEventType>(type), time, target, eventName.c_str());
            }
        }
    }

    if (IsPlayerInstance(GetPool()) && mPlayOnStart != -1)
    {
        if (ValidSequence(mPlayOnStart))
        {
            Play(mPlayOnStart);
        }
    }
    else if (!mSequences.empty())
    {
        mCurrentSequence = 0;
        mCurrentFrame = 0;
        mFrameChanged = true;
        mTime = 0.0f;
        mFrameEnd = 0.0f;
    }
}
} // namespace Tvr
