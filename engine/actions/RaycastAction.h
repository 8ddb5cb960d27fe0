#pragma once

#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
class ActionSequence;

// Traces a line from one object to another, against the objects' bounds or the physics shapes, and runs
// one of two branches: the target was reached, or something else was hit first. Waits until the branch
// it started has finished.
class RaycastAction : public ActionKind<RaycastAction, MakeTypeID("ATRC")>
{
public:
    static const SettingTable<RaycastAction>& Settings();

    enum Mode : int32_t
    {
        ObjectBounds = 0,
        PhysicsShapes = 1,
    };

    void Init() override;
    void Run() override;
    bool Complete() override;

    Handle<StringObject> GetSummary() override;

    const Handle<ActionSequence>& GetHitTargetSequence() const { return mHitTarget; }
    const Handle<ActionSequence>& GetHitOtherSequence() const { return mHitOther; }
    const Handle<GameObjectReference>& GetFrom() const { return mFrom; }
    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    void SetRequireTag(const char* tag);
    void SetIgnoreTag(const char* tag);
    ValueReference& GetHitX() { return mHitX; }
    ValueReference& GetHitY() { return mHitY; }
    void SetMode(int32_t mode) { mMode = mode; }
    void SetChannel(int32_t channel) { mChannel = channel; }

private:
    Handle<GameObject> CastAgainstBounds(const Handle<GameObject>& from, const Vector2& p0, const Vector2& p1,
                                         Vector2& hitPoint) const;

    Handle<ActionSequence> mHitTarget;
    Handle<ActionSequence> mHitOther;
    Handle<GameObjectReference> mFrom;
    Handle<GameObjectReference> mTarget;
    Handle<StringObject> mRequireTag;
    Handle<StringObject> mComparableRequireTag;
    Handle<StringObject> mIgnoreTag;
    Handle<StringObject> mComparableIgnoreTag;
    ValueReference mHitX;
    ValueReference mHitY;
    int32_t mMode = ObjectBounds;
    int32_t mChannel = 0;
};
} // namespace Tvr
