#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/data/ValueReference.h"

#include <cstdint>

namespace Tvr
{
// Turns its object into a post-processing layer: one effect kind over the object's area, with that kind's
// settings. Every numeric setting may be linked to a variable; the effect-layer processor reads them each
// frame.
class RenderEffectComponent : public ComponentKind<RenderEffectComponent, MakeTypeID("REFT")>
{
public:
    enum class Effect : int32_t
    {
        None = 0,
        Bloom = 1,
        Blur = 2,
        Noise = 3,
        ColorControl = 4,
        Desaturate = 5,
        SepiaTone = 6,
        Filmic = 7,
        ChromaticAberration = 8,
        VHS = 9,
        Pixelate = 10,
        Wave = 11,
        Sphere = 12,
    };

    // A missing number reads as the literal 0, a missing switch as off, a missing noise blending as 1. A
    // modified colour field overrides the hue, saturation and value fields of the same edit.
    static const SettingTable<RenderEffectComponent>& Settings();

    // The time the noise pattern was last renewed: now, once more game time than the noise delay has passed
    // since the given last renewal, otherwise the given time unchanged.
    float GetNoiseTime(float lastRenewal) const;

    int32_t GetEffect() const { return mEffect; }
    void SetEffect(int32_t effect) { mEffect = effect; }
    ValueReference& GetIntensity() { return mIntensity; }
    ValueReference& GetThreshold() { return mThreshold; }
    ValueReference& GetBlurAmount() { return mBlurAmount; }
    ValueReference& GetNoiseAlpha() { return mNoiseAlpha; }
    bool GetNoiseBlackAndWhite() const { return mNoiseBlackAndWhite; }
    int32_t GetNoiseBlending() const { return mNoiseBlending; }
    ValueReference& GetNoiseDelay() { return mNoiseDelay; }
    ValueReference& GetHue() { return mHue; }
    ValueReference& GetSaturation() { return mSaturation; }
    ValueReference& GetValue() { return mValue; }
    ValueReference& GetBrightness() { return mBrightness; }
    ValueReference& GetContrast() { return mContrast; }
    ValueReference& GetDesaturation() { return mDesaturation; }
    ValueReference& GetDesaturationThreshold() { return mDesaturationThreshold; }
    bool GetDesaturationApplyThreshold() const { return mDesaturationApplyThreshold; }
    ValueReference& GetAberrationHorizontal() { return mAberrationHorizontal; }
    ValueReference& GetAberrationVertical() { return mAberrationVertical; }
    ValueReference& GetVhsNoiseBoost() { return mVhsNoiseBoost; }
    ValueReference& GetVhsTrackingError() { return mVhsTrackingError; }
    bool GetVhsScanLines() const { return mVhsScanLines; }
    bool GetVhsScreenDistortion() const { return mVhsScreenDistortion; }
    bool GetVhsVignette() const { return mVhsVignette; }
    ValueReference& GetVhsVignetteFlicker() { return mVhsVignetteFlicker; }
    ValueReference& GetPixelateGranularity() { return mPixelateGranularity; }
    ValueReference& GetWaveStrength() { return mWaveStrength; }
    ValueReference& GetWaveFrequency() { return mWaveFrequency; }
    ValueReference& GetWaveSpeed() { return mWaveSpeed; }
    int32_t GetSphereMode() const { return mSphereMode; }
    ValueReference& GetSphereAmount() { return mSphereAmount; }

private:
    int32_t mEffect = 0;
    ValueReference mIntensity;
    ValueReference mThreshold;
    ValueReference mBlurAmount;
    ValueReference mNoiseAlpha;
    bool mNoiseBlackAndWhite = false;
    int32_t mNoiseBlending = 1;
    ValueReference mNoiseDelay;
    ValueReference mHue;
    ValueReference mSaturation;
    ValueReference mValue;
    ValueReference mBrightness;
    ValueReference mContrast;
    ValueReference mDesaturation;
    ValueReference mDesaturationThreshold;
    bool mDesaturationApplyThreshold = false;
    ValueReference mAberrationHorizontal;
    ValueReference mAberrationVertical;
    ValueReference mVhsNoiseBoost;
    ValueReference mVhsTrackingError;
    bool mVhsScanLines = true;
    bool mVhsScreenDistortion = false;
    bool mVhsVignette = false;
    ValueReference mVhsVignetteFlicker;
    ValueReference mPixelateGranularity;
    ValueReference mWaveStrength;
    ValueReference mWaveFrequency;
    ValueReference mWaveSpeed;
    int32_t mSphereMode = 0;
    ValueReference mSphereAmount;
};
} // namespace Tvr
