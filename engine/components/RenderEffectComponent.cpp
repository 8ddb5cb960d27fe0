#include "engine/components/RenderEffectComponent.h"

#include "engine/app/AppRoot.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/TimeManager.h"

namespace Tvr
{
namespace
{
constexpr int32_t kFieldColor = MakeTypeID("RNCL");

const char* const kEffects[] = {"None",
                                "Bloom",
                                "Blur",
                                "Noise",
                                "Color Control",
                                "Color: Desaturate",
                                "Color: Sepia Tone",
                                "Color: Filmic",
                                "Color: Chromatic Aberration",
                                "VHS",
                                "Pixelate",
                                "Distort: Wave",
                                "Distort: Sphere"};
const char* const kBlendings[] = {"Opaque", "Alpha", "Addititive", "Darken", "Lighten"};
const char* const kSphereModes[] = {"Push Out", "Pull In"};

const int32_t kBloom[] = {1};
const int32_t kBlur[] = {2};
const int32_t kNoise[] = {3};
const int32_t kColorControl[] = {4};
const int32_t kDesaturate[] = {5};
const int32_t kAberration[] = {8};
const int32_t kVhs[] = {9};
const int32_t kPixelate[] = {10};
const int32_t kWave[] = {11};
const int32_t kSphere[] = {12};

constexpr int32_t kEffect = MakeTypeID("REFT");

using Row = SettingRow<RenderEffectComponent>;

// A number shown for one effect; a record without it reads the literal 0.
template <auto Member>
constexpr Row Number(const char (&id)[5], const char* label, const int32_t (&shownFor)[1], int32_t rank,
                     double defaultValue, float minimum = 0.0f, float maximum = 0.0f, float step = 0.0f)
{
    return SettingMissingAs<Member, 0>(MakeTypeID(id), defaultValue)
        .Shown(label, FieldType::Float)
        .When(kEffect, shownFor)
        .Range(minimum, maximum, step)
        .WrittenAt(rank);
}

// Hue, saturation or value taken back from its own field, then from its part of the colour field when an
// edit changed the colour.
template <auto Member, float Color::*Part>
void ApplyWithColor(RenderEffectComponent& kind, const Row& self, const FieldInstance& field, int pool)
{
    Setting<Member>(self.tag).apply(kind, self, field, pool);
    const FieldInstance* color = SiblingField(self, field, kFieldColor);
    if (color != nullptr && color->modified)
    {
        (kind.*Member).Set(color->value.color.*Part, pool);
    }
}

// A switch shown for one effect; a record without it reads off.
template <auto Member>
constexpr Row Switch(const char (&id)[5], const char* label, const int32_t (&shownFor)[1], int32_t rank,
                     bool defaultValue)
{
    return SettingMissingAs<Member, 0>(MakeTypeID(id), defaultValue ? 1.0 : 0.0)
        .Shown(label, FieldType::Boolean)
        .When(kEffect, shownFor)
        .WrittenAt(rank);
}
} // namespace

// The archive keeps the settings in another order than the fields show them (the ranks). Brightness is
// stored under 'RNCC' and contrast under 'RNCB', crosswise to their fields: files depend on it.
const SettingTable<RenderEffectComponent>& RenderEffectComponent::Settings()
{
    using Self = RenderEffectComponent;
    static const Row rows[] = {
        Setting<&Self::mEffect>(kEffect).Choices("Effect", kEffects),
        Number<&Self::mIntensity>("RINT", "Intensity", kBloom, 1, 1.0, 0.0f, 10.0f, 0.1f),
        Number<&Self::mThreshold>("RTOL", "Threshold", kBloom, 2, 0.0, 0.0f, 1.0f, 0.01f),
        Number<&Self::mBlurAmount>("RBLR", "Amount", kBlur, 3, 1.0, 0.0f, 50.0f, 0.1f),
        Number<&Self::mNoiseAlpha>("RNAL", "Alpha Amount", kNoise, 4, 1.0, 0.0f, 1.0f, 0.1f),
        Setting<&Self::mNoiseBlending>("RNBT", 1.0).Choices("Blending", kBlendings).When(kEffect, kNoise).WrittenAt(6),
        Number<&Self::mNoiseDelay>("RNSP", "Delay", kNoise, 7, 0.0, 0.0f, 10.0f, 0.1f),
        Switch<&Self::mNoiseBlackAndWhite>("RNBW", "Black and White", kNoise, 5, false),
        // Hue, saturation and value as one colour; their rows take a modified colour back.
        CustomSetting<Self>(0)
            .ShownAs(kFieldColor, "Color", FieldType::ColorHSV)
            .When(kEffect, kColorControl)
            .Shows(
                [](const Self& kind, const Row&, FieldInstance& field, int pool)
                {
                    field.value.color =
                        Color(static_cast<float>(kind.mHue.Get(pool)), static_cast<float>(kind.mSaturation.Get(pool)),
                              static_cast<float>(kind.mValue.Get(pool)), 1.0f);
                }),
        Number<&Self::mHue>("RNCH", "Hue", kColorControl, 8, 0.0, 0.0f, 1.0f, 0.1f)
            .Applies(&ApplyWithColor<&Self::mHue, &Color::r>),
        Number<&Self::mSaturation>("RNCS", "Saturation", kColorControl, 9, 0.0, -1.0f, 1.0f, 0.1f)
            .Applies(&ApplyWithColor<&Self::mSaturation, &Color::g>),
        Number<&Self::mValue>("RNCV", "Value", kColorControl, 10, 0.0, -1.0f, 1.0f, 0.1f)
            .Applies(&ApplyWithColor<&Self::mValue, &Color::b>),
        Number<&Self::mBrightness>("RNCC", "Brightness", kColorControl, 11, 0.0, -1.0f, 1.0f, 0.1f)
            .ShownAs("RNCB", "Brightness", FieldType::Float),
        Number<&Self::mContrast>("RNCB", "Contrast", kColorControl, 12, 1.0, 0.0f, 10.0f, 0.1f)
            .ShownAs("RNCC", "Contrast", FieldType::Float),
        Number<&Self::mDesaturation>("RDST", "Saturation", kDesaturate, 13, 0.0, 0.0f, 1.0f, 0.1f),
        Switch<&Self::mDesaturationApplyThreshold>("RDAT", "Apply Threshold", kDesaturate, 15, false),
        Number<&Self::mDesaturationThreshold>("RDCS", "Threshold", kDesaturate, 14, 0.5, 0.0f, 1.0f, 0.1f),
        Number<&Self::mAberrationHorizontal>("RCAH", "Horizontal Offset", kAberration, 16, 0.5, -100.0f, 100.0f, 0.1f),
        Number<&Self::mAberrationVertical>("RCAV", "Vertical Offset", kAberration, 17, 0.5, -100.0f, 100.0f, 0.1f),
        Number<&Self::mVhsNoiseBoost>("RVNB", "Noise Boost", kVhs, 18, 1.0),
        Number<&Self::mVhsTrackingError>("RVTE", "Tracking Error", kVhs, 19, 1.0, 0.0f, 10.0f, 0.1f),
        Switch<&Self::mVhsScanLines>("RVSN", "Scan Lines", kVhs, 20, true),
        Switch<&Self::mVhsScreenDistortion>("RVDS", "Screen Distortion", kVhs, 21, false),
        Switch<&Self::mVhsVignette>("RVVG", "Vignette", kVhs, 22, false),
        Number<&Self::mVhsVignetteFlicker>("RVVF", "Vignette Flicker", kVhs, 23, 1.0, 0.0f, 3.0f, 0.1f),
        Number<&Self::mPixelateGranularity>("RPXG", "Granularity", kPixelate, 24, 1.0),
        Number<&Self::mWaveStrength>("RWST", "Wave Strength", kWave, 25, 0.01, 0.0f, 0.1f, 0.001f),
        Number<&Self::mWaveFrequency>("RWFQ", "Wave Frequency", kWave, 26, 64.0),
        Number<&Self::mWaveSpeed>("RWSD", "Wave Speed", kWave, 27, 0.5),
        Setting<&Self::mSphereMode>("RSPM").Choices("Mode", kSphereModes).When(kEffect, kSphere).WrittenAt(28),
        Number<&Self::mSphereAmount>("RSPA", "Amount", kSphere, 29, 0.5, 0.0f, 1.0f, 0.01f),
    };
    static const SettingTable<Self> table(
        ComponentFacts(kEffect, "Effect Layer",
                       "Applies a post-processing effect (chosen from a fixed list) over the area of the object."),
        rows);
    return table;
}

float RenderEffectComponent::GetNoiseTime(float lastRenewal) const
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    const Handle<TimeManager> time = root.Valid() ? root->GetTimeManager() : Handle<TimeManager>();
    const float now = time.Valid() ? time->SecondsSinceStart() : 0.0f;
    const float delay = static_cast<float>(mNoiseDelay.Get(GetPool()));
    return now - lastRenewal > delay ? now : lastRenewal;
}
} // namespace Tvr
