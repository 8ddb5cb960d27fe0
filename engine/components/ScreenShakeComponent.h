#pragma once

#include "engine/components/ComponentFields.h"
#include "engine/components/GameComponentKind.h"
#include "engine/core/Vector2.h"
#include "engine/data/ValueReference.h"

namespace Tvr
{
// A shake of the view: per axis a sine of the running time at a frequency (radians per second) times an
// amplitude, after that axis' start delay, for the duration. The screen-shake processor advances every
// playing shake and sums their offsets into the camera's shake offset.
class ScreenShakeComponent : public GameComponentKind<ScreenShakeComponent, MakeTypeID("CSHK")>
{
public:
    ScreenShakeComponent();
    void Init() override;
    void Shutdown() override;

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

    FieldInstance* GetInfo(bool duplicate) override;
    void UpdateInfo(const FieldInstance* fields) override;
    const StructDescription* Describe() override;
    int Serialize(Handle<Archive> archive, int parent, bool forPlay) const override;
    // Reads the per-axis form, or converts the older single shake with a direction; a player's instance
    // starts the shake at once.
    void Deserialize(Handle<Archive> archive, int entry) override;

private:
    ValueReference mDuration;
    ValueReference mHorizontalFrequency;
    ValueReference mHorizontalAmplitude;
    ValueReference mVerticalFrequency;
    ValueReference mVerticalAmplitude;
    ValueReference mHorizontalDelay;
    ValueReference mVerticalDelay;
    float mTime = -1.0f;
    ComponentFields mFields;
};
} // namespace Tvr
