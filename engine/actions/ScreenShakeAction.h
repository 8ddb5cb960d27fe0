#pragma once

#include "engine/core/ObjectTracker.h"
#include "engine/data/ValueReference.h"
#include "engine/sequence/Action.h"

#include <cstdint>

namespace Tvr
{
class ScreenShakeComponent;

// Shakes the camera: adds a temporary object carrying a screen-shake component to the current scene,
// which the screen-shake processor turns into a camera offset, and removes it once the shake is over.
class ScreenShakeAction : public Action
{
public:
    ScreenShakeAction();

    static Object* Factory(int pool) { return ObjectTracker::CreateObject<ScreenShakeAction>(pool); }

    void Init() override;
    void Run() override;
    void Update() override;
    bool Blocking() override { return mWait != 0; }
    bool Complete() override { return !mShakeComponent.Valid(); }

    FieldInstance* GetInfo(bool duplicate) override;
    void UpdateInfo(const FieldInstance* fields) override;
    void Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const override;
    void Deserialize(const Handle<Archive>& archive, int entry) override;
    Handle<StringObject> GetSummary() override;

    void SetWait(bool wait) { mWait = wait ? 1 : 0; }
    bool GetWait() const { return mWait != 0; }
    ValueReference& GetDuration() { return mDuration; }
    ValueReference& GetHorizontalAmplitude() { return mHorizontalAmplitude; }
    ValueReference& GetHorizontalFrequency() { return mHorizontalFrequency; }
    ValueReference& GetHorizontalDelay() { return mHorizontalDelay; }
    ValueReference& GetVerticalAmplitude() { return mVerticalAmplitude; }
    ValueReference& GetVerticalFrequency() { return mVerticalFrequency; }
    ValueReference& GetVerticalDelay() { return mVerticalDelay; }
    const Handle<GameObject>& GetShakeObject() const { return mShakeObject; }

private:
    uint8_t mWait = 0;
    Handle<GameObject> mShakeObject;
    Handle<ScreenShakeComponent> mShakeComponent;
    ValueReference mDuration;
    ValueReference mHorizontalFrequency;
    ValueReference mHorizontalAmplitude;
    ValueReference mVerticalFrequency;
    ValueReference mVerticalAmplitude;
    ValueReference mHorizontalDelay;
    ValueReference mVerticalDelay;
};
} // namespace Tvr
