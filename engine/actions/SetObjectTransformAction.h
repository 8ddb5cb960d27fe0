#pragma once

#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
// Moves, turns and sizes an object, or saves its position, rotation and scale (or bounds size) into the
// same fields, in world terms or relative to the parent. Completes in the frame it runs.
class SetObjectTransformAction : public ActionKind<SetObjectTransformAction, MakeTypeID("ATOT")>
{
public:
    static const SettingTable<SetObjectTransformAction>& Settings();

    void Run() override;

    Handle<StringObject> GetSummary() override;

    enum Mode : int32_t
    {
        Set = 0,
        Save = 1,
    };
    enum Consider : int32_t
    {
        ScaleFactors = 0,
        Dimensions = 1,
    };

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    void SetSwitches(bool position, bool rotation, bool scale)
    {
        mPosition = position;
        mRotation = rotation;
        mScale = scale;
    }
    bool GetPositionSwitch() const { return mPosition; }
    bool GetRotationSwitch() const { return mRotation; }
    bool GetScaleSwitch() const { return mScale; }
    ValueReference& GetPositionX() { return mPositionX; }
    ValueReference& GetPositionY() { return mPositionY; }
    ValueReference& GetRotationValue() { return mRotationValue; }
    ValueReference& GetScaleX() { return mScaleX; }
    ValueReference& GetScaleY() { return mScaleY; }
    ValueReference& GetWidth() { return mWidth; }
    ValueReference& GetHeight() { return mHeight; }
    int32_t GetConsider() const { return mConsider; }
    void SetConsider(int32_t consider) { mConsider = consider; }
    bool GetRelative() const { return mRelative; }
    void SetRelative(bool relative) { mRelative = relative; }
    int32_t GetMode() const { return mMode; }
    void SetMode(int32_t mode) { mMode = mode; }

private:
    Handle<GameObjectReference> mTarget;
    bool mPosition = false;
    ValueReference mPositionX;
    ValueReference mPositionY;
    bool mRotation = false;
    ValueReference mRotationValue;
    bool mScale = false;
    ValueReference mScaleX;
    ValueReference mScaleY;
    int32_t mConsider = ScaleFactors;
    ValueReference mWidth;
    ValueReference mHeight;
    bool mRelative = false;
    int32_t mMode = Set;
};
} // namespace Tvr
