#pragma once

#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
class FollowPathComponent;

// Moves an object along another object's path: attaches a new follow-path component to it, which the
// follow-path processor advances, and takes that component off again once it has stopped.
class FollowPathAction : public ActionKind<FollowPathAction, MakeTypeID("FPAC")>
{
public:
    static const SettingTable<FollowPathAction>& Settings();

    void Run() override;
    void Update() override;
    bool Blocking() override { return mWait != 0; }
    bool Complete() override { return !mFollower.Valid(); }

    Handle<StringObject> GetSummary() override;

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    const Handle<GameObjectReference>& GetPath() const { return mPath; }
    ValueReference& GetSpeed() { return mSpeed; }
    void SetLoopType(int32_t loopType) { mLoopType = loopType; }
    void SetSpeedUnits(int32_t units) { mSpeedUnits = units; }
    void SetWait(bool wait) { mWait = wait ? 1 : 0; }
    const Handle<FollowPathComponent>& GetFollower() const { return mFollower; }

private:
    int32_t mLoopType = 0;
    ValueReference mSpeed;
    int32_t mSpeedUnits = 0;
    Handle<GameObjectReference> mPath;
    uint8_t mWait = 0;
    Handle<GameObjectReference> mTarget;
    Handle<FollowPathComponent> mFollower;
};
} // namespace Tvr
