#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/core/Vector2.h"
#include "engine/data/ValueReference.h"

#include <cstdint>

namespace Tvr
{
class GameObjectReference;
class PathComponent;

// Moves its object along the path of another object. Progress counts in path lengths: the integer part
// is the cycles done, the fraction the place in the current one; negative means stopped. Speed is in
// paths or in world units per second; at the end of a cycle it stops, starts over or turns back.
class FollowPathComponent : public ComponentKind<FollowPathComponent, MakeTypeID("FOPA")>
{
public:
    static constexpr int32_t kLoopOnce = 0;
    static constexpr int32_t kLoopLoop = 1;
    static constexpr int32_t kLoopPingPong = 2;
    static constexpr int32_t kPathsPerSecond = 0;
    static constexpr int32_t kWorldUnitsPerSecond = 1;

    // Reading a record, a player's instance starts the follower at once.
    static const SettingTable<FollowPathComponent>& Settings();
    void Init() override;

    /* Playback */
    void Play();
    void Pause() { mPaused = true; }
    // A stopped follower stays stopped.
    void Rewind();
    void Reset();
    bool Playing() const { return mProgress >= 0.0f; }
    bool Paused() const { return mPaused; }
    // Stopped, or a "Once" follower past the end.
    bool Complete() const;
    void Advance(float seconds);
    // Walks the distance along the chords between the curve's control-point places; a walk that reaches
    // the end of the cycle stops on it and drops the rest.
    void AdvanceByDistance(float distance);
    float GetProgress() const { return mProgress; }
    void SetProgress(float progress) { mProgress = progress; }

    /* The path */
    Handle<PathComponent> GetPathComponent() const;
    // Ping-pong's odd cycles run backwards.
    bool IsForward(int64_t cycle) const;
    Vector2 GetPathPosition(const Handle<PathComponent>& path, float t, bool forward) const;
    // Bisection for the parameter between t0 and t1 whose curve point lies at the distance from p0.
    float SearchPathDistance(const Handle<PathComponent>& path, bool forward, float t0, Vector2 p0, float t1,
                             Vector2 p1, float distance) const;
    // The world position for the current progress; (0, 0) without a path.
    Vector2 GetValue() const;

    /* Settings */
    int32_t GetLoopType() const { return mLoopType; }
    void SetLoopType(int32_t loopType) { mLoopType = loopType; }
    ValueReference& GetSpeed() { return mSpeed; }
    int32_t GetSpeedUnits() const { return mSpeedUnits; }
    void SetSpeedUnits(int32_t units) { mSpeedUnits = units; }
    bool GetRewindWhenDisabled() const { return mRewindWhenDisabled; }
    void SetRewindWhenDisabled(bool rewind) { mRewindWhenDisabled = rewind; }
    const Handle<GameObjectReference>& GetPathReference() const { return mTargetPath; }
    // Shares the reference object.
    void SetPathReference(const Handle<GameObjectReference>& reference) { mTargetPath = reference; }

private:
    int32_t mLoopType = 0;
    ValueReference mSpeed;
    int32_t mSpeedUnits = 0;
    float mProgress = -1.0f;
    bool mRewindWhenDisabled = false;
    bool mPaused = false;
    Handle<GameObjectReference> mTargetPath;
};
} // namespace Tvr
