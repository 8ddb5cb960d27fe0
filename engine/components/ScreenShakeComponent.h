#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/core/Vector2.h"
#include "engine/data/ValueReference.h"

namespace Tvr
{
// A shake of the view: per axis a sine of the running time at a frequency (radians per second) times an
// amplitude, after that axis' start delay, for the duration. The screen-shake processor advances every
// playing shake and sums their offsets into the camera's shake offset.
class ScreenShakeComponent : public ComponentKind<ScreenShakeComponent, MakeTypeID("CSHK")>
{
public:
    // Reading, the per-axis form, or the older single shake with a direction converted; a player's instance
    // starts the shake at once.
    static const SettingTable<ScreenShakeComponent>& Settings();

    // What the older single shake of records and actions gives the two axes: its amplitude and frequency
    // along a direction in degrees, or with `random` a random frequency and direction (two draws of rand,
    // the frequency first).
    struct AxisShake
    {
        float horizontalAmplitude = 0.0f;
        float horizontalFrequency = 0.0f;
        float verticalAmplitude = 0.0f;
        float verticalFrequency = 0.0f;
    };
    static AxisShake SplitSingleShake(float amplitude, float frequency, float angleDegrees, bool random);
    void Init() override;

    // The duration's current value goes into the component's duration (its literal or its variable); the
    // other six replace the component's references as they are. The running time is not touched.
    void SetCameraShake(const ValueReference& duration, const ValueReference& horizontalAmplitude,
                        const ValueReference& horizontalFrequency, const ValueReference& horizontalDelay,
                        const ValueReference& verticalAmplitude, const ValueReference& verticalFrequency,
                        const ValueReference& verticalDelay);
    // A stopped shake starts at 0; a playing one goes on.
    void Play();
    void Rewind() { mTime = -1.0f; }
    void Advance(float seconds) { mTime += seconds; }
    bool Playing() const { return mTime >= 0.0f; }
    bool Complete() const;
    float GetTime() const { return mTime; }
    Vector2 GetShakeOffset() const;
    float GetPercentComplete() const;
    float GetValue() const { return GetPercentComplete(); }

    ValueReference& GetDuration() { return mDuration; }
    ValueReference& GetHorizontalFrequency() { return mHorizontalFrequency; }
    ValueReference& GetHorizontalAmplitude() { return mHorizontalAmplitude; }
    ValueReference& GetVerticalFrequency() { return mVerticalFrequency; }
    ValueReference& GetVerticalAmplitude() { return mVerticalAmplitude; }
    ValueReference& GetHorizontalDelay() { return mHorizontalDelay; }
    ValueReference& GetVerticalDelay() { return mVerticalDelay; }

private:
    ValueReference mDuration;
    ValueReference mHorizontalFrequency;
    ValueReference mHorizontalAmplitude;
    ValueReference mVerticalFrequency;
    ValueReference mVerticalAmplitude;
    ValueReference mHorizontalDelay;
    ValueReference mVerticalDelay;
    float mTime = -1.0f;
};
} // namespace Tvr
