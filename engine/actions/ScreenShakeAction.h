#pragma once

#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
class ScreenShakeComponent;

// Shakes the camera: adds a temporary object carrying a screen-shake component to the current scene,
// which the screen-shake processor turns into a camera offset, and removes it once the shake is over.
class ScreenShakeAction : public ActionKind<ScreenShakeAction, MakeTypeID("CSSA")>
{
public:
    static const SettingTable<ScreenShakeAction>& Settings();

    void Run() override;
    void Update() override;
    bool Blocking() override { return mWait != 0; }
    bool Complete() override { return !mShakeComponent.Valid(); }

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
    // The six axis settings from the record: its two-axis children, or the older single-axis layout.
    void ReadAxes(const Archive& archive, int entry, bool twoAxes);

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
