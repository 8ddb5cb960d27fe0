#pragma once

#include "engine/data/ValueReference.h"
#include "engine/scene/Snapshot.h"
#include "engine/sequence/ActionKind.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tvr
{
class AnimationComponent;

// Brings the current scene into one of its snapshots: at once, or over a duration by tweening the
// differing objects into place ("Move") or fading them out and back in around the switch ("Fade"). The
// tweens are animation components the action adds and removes itself; while a transition runs no game
// object gets the mouse.
class SelectSnapshotAction : public ActionKind<SelectSnapshotAction, MakeTypeID("SLSP")>
{
public:
    static constexpr uint32_t kMethodMove = 0;
    static constexpr uint32_t kMethodFade = 1;

    struct ObjectAnimPair
    {
        uint64_t object = 0;
        Handle<AnimationComponent> animation;
    };

    static const SettingTable<SelectSnapshotAction>& Settings();

    // A transition cut short (the sequence or scene going away) takes its tweens and its mouse block
    // with it.
    void Shutdown() override;
    void Run() override;
    void Update() override;
    bool Blocking() override { return mWait != 0; }
    bool Complete() override { return !mActiveSnapshot.Valid(); }

    // Offers the current scene's snapshots by name.
    const ActionDescription* Describe() override;
    Handle<StringObject> GetSummary() override;

    Handle<AnimationComponent> MakeAnimComponent(const Handle<GameObject>& object, int32_t target, float from,
                                                 float to);

    void SetSnapshotIdentifier(uint64_t identifier) { mSnapshotIdentifier = identifier; }
    uint64_t GetSnapshotIdentifier() const { return mSnapshotIdentifier; }
    void SetCurve(uint32_t curve) { mCurve = curve; }
    void SetMethod(uint32_t method) { mMethod = method; }
    ValueReference& GetDuration() { return mDuration; }
    void SetWait(bool wait) { mWait = wait ? 1 : 0; }
    bool GetWait() const { return mWait != 0; }
    const std::vector<ObjectAnimPair>& GetAnimations() const { return mAnimations; }

private:
    double ClockNow() const;
    // Takes every tween off its object (opacity back to 1 for a faded object that is disabled, or for every
    // faded object when the transition is cut short) and lets the mouse go again.
    void ReleaseTransition(bool cutShort);
    void ReleaseMouse();

    uint64_t mSnapshotIdentifier = 0;
    uint32_t mCurve = 0;
    ValueReference mDuration;
    uint32_t mMethod = kMethodMove;
    uint8_t mWait = 1;
    Handle<Snapshot> mActiveSnapshot;
    std::vector<ObjectAnimPair> mAnimations;
    std::vector<Snapshot::GameObjectSnapshot> mDeltaList;
    float mStartTime = 0.0f;
    uint8_t mHalfway = 0;
    uint8_t mFinished = 0;
    // Set while this action holds an exclusive mouse receiver.
    uint8_t mHoldsMouse = 0;
};
} // namespace Tvr
