#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/core/Handle.h"
#include "engine/core/Vector2.h"

#include <cstdint>
#include <vector>

namespace Tvr
{
class GameObjectReference;
class StringObject;

// How a sprite animation's sequence ends.
enum ClipPlayMode : int32_t
{
    ClipPlayMode_Once = 0,
    ClipPlayMode_Loop = 1,
    ClipPlayMode_PingPong = 2,
    ClipPlayMode_Clamp = 3,
};

// What a sprite animation's frame event does to its target.
enum ClipFrameEventType : int32_t
{
    // The target's event receivers that listen for animation triggers run.
    ClipFrameEventType_Trigger = 0,
    // The target's action library runs the action of the event's name.
    ClipFrameEventType_ActionLibrary = 1,
};

// A sprite-sheet animation: frame rectangles cut from the sheet, named sequences of frames with a hold
// time each, a play mode per sequence and timed events, plus the playback state. The frame-animation
// processor advances it and shows the current frame in the object's picture; it has no inspector fields.
class FrameAnimationComponent : public ComponentKind<FrameAnimationComponent, MakeTypeID("FRAN")>
{
public:
    // In sheet pixels; the pivot is an offset (0, 0 is none).
    struct FrameRect
    {
        float pivotX = 0.0f;
        float pivotY = 0.0f;
        float topLeftX = 0.0f;
        float topLeftY = 0.0f;
        float bottomRightX = 0.0f;
        float bottomRightY = 0.0f;
    };
    static_assert(sizeof(FrameRect) == 24);

    enum class Transition : int32_t
    {
        None = 0,
    };

    struct FrameEvent
    {
        ClipFrameEventType type = ClipFrameEventType_Trigger;
        // A game-object reference's stored value; -1 for none.
        uint64_t target = ~0ull;
        Handle<GameObjectReference> targetReference;
        Handle<StringObject> name;
        float time = 0.0f;
    };

    struct Sequence
    {
        Handle<StringObject> name;
        std::vector<int32_t> frames;
        std::vector<float> holds;
        std::vector<FrameEvent> events;
        ClipPlayMode mode = ClipPlayMode_Once;
        Transition transition = Transition::None;
        // The sum of the holds.
        float length = 0.0f;
    };

    void Init() override;
    void Shutdown() override;

    /* Playback */
    // Moves the time on and reports whether the shown frame changed (or an operation marked it changed).
    bool AdvanceFrame(float elapsed, bool force);
    // The frame's rectangle and pivot divided by the sheet size (a zero value or divisor stays undivided);
    // out-of-range indices fall back to the first frame of the first sequence, and without one to the
    // whole sheet with a centred pivot.
    FrameRect GetFrame(int frame, const Vector2& sheetSize) const;
    // The pixel size of the rectangle that frame of that sequence shows; (0, 0) out of range.
    Vector2 GetFrameRectSize(int sequence, int frame) const;
    void Play() { mPlaying = true; }
    void Play(int sequence);
    void Pause() { mPlaying = false; }
    void Stop();
    // As Stop, leaving playing as it is.
    void Reset();
    void SetCurrentSequence(int sequence);
    void SetCurrentFrameIndex(int frame);
    void SetCurrentSequenceTime(float time);
    int GetNextFrameIndex() const;
    int SeekToFrame(int sequence, float time) const;

    /* Editing */
    int AddRect(const FrameRect& rect);
    int CreateSequence(const char* name);
    void DestroySequence(int sequence);
    int GetSequenceIndex(const char* name) const;
    void SetMode(int sequence, ClipPlayMode mode);
    void SetTransition(int sequence, Transition transition);
    void AddFrame(int sequence, int rect, float hold);
    void MoveFrame(int sequence, int from, int to);
    void RemoveFrame(int sequence, int frame);
    void MoveFrameToSequence(int sourceSequence, int sourceFrame, int targetSequence, int targetFrame);
    void AddEvent(int sequence, ClipFrameEventType type, float time, uint64_t target, const char* name);
    void ClearAll();
    // Stores a sequence's total duration as given (normally the sum of its holds); nothing for a bad index.
    void SetSequenceLength(int sequence, float length)
    {
        if (ValidSequence(sequence))
        {
            mSequences[static_cast<size_t>(sequence)].length = length;
        }
    }

    /* State */
    const std::vector<FrameRect>& GetFrames() const { return mFrames; }
    const std::vector<FrameRect>& GetSpriteLibrary() const { return mSpriteLibrary; }
    void SetSpriteLibrary(const std::vector<FrameRect>& library) { mSpriteLibrary = library; }
    const std::vector<Sequence>& GetSequences() const { return mSequences; }
    int GetSequenceCount() const { return static_cast<int>(mSequences.size()); }
    // For edits in place (names, holds, events); null for an index that names no sequence or rectangle.
    Sequence* EditSequence(int sequence)
    {
        return ValidSequence(sequence) ? &mSequences[static_cast<size_t>(sequence)] : nullptr;
    }
    FrameRect* EditRect(int rect)
    {
        return rect >= 0 && static_cast<size_t>(rect) < mFrames.size() ? &mFrames[static_cast<size_t>(rect)] : nullptr;
    }
    // Null when the index is not a sequence.
    const Sequence* GetCurrentSequence() const;
    int GetCurrentSequenceIndex() const { return mCurrentSequence; }
    int GetCurrentFrame() const { return mCurrentFrame; }
    float GetTime() const { return mTime; }
    float GetFrameEnd() const { return mFrameEnd; }
    bool GetPlaying() const { return mPlaying; }
    bool GetFrameChanged() const { return mFrameChanged; }
    int GetPlayOnStart() const { return mPlayOnStart; }
    void SetPlayOnStart(int sequence) { mPlayOnStart = sequence; }
    bool GetRewindWhenDisabled() const { return mRewindWhenDisabled; }
    void SetRewindWhenDisabled(bool rewind) { mRewindWhenDisabled = rewind; }
    Vector2 GetAuthoredImageSize() const { return mAuthoredImageSize; }
    void SetAuthoredImageSize(const Vector2& size) { mAuthoredImageSize = size; }
    int GetQueuedSequence() const { return mQueuedSequence; }
    void SetQueuedSequence(int sequence) { mQueuedSequence = sequence; }
    uint32_t GetRevision() const { return mRevision; }
    void SetRevision(uint32_t revision) { mRevision = revision; }

    /* Reflection and archive */
    // Sequences without frames are not written; for play the sprite library is left out.
    static const SettingTable<FrameAnimationComponent>& Settings();

    // The frame shown at time t of a sequence: holds walked from frame 0 by the play mode. Bounded: a pass
    // that adds no time ends the walk where it stands.
    static int FrameWalk(const Sequence& sequence, float t);

private:
    bool ValidSequence(int sequence) const { return sequence >= 0 && sequence < GetSequenceCount(); }
    // The first hold of the current sequence; false when it has no frames.
    bool FirstHold(float& hold) const;

    std::vector<FrameRect> mFrames;
    std::vector<FrameRect> mSpriteLibrary;
    std::vector<Sequence> mSequences;
    int32_t mCurrentSequence = -1;
    int32_t mCurrentFrame = 0;
    float mTime = 0.0f;
    float mFrameEnd = 0.0f;
    bool mPlaying = false;
    int32_t mPlayOnStart = -1;
    bool mFrameChanged = false;
    bool mRewindWhenDisabled = false;
    Vector2 mAuthoredImageSize;
    int32_t mQueuedSequence = -1;
    uint32_t mRevision = 0;
};
} // namespace Tvr
