#include "engine/components/RenderEffectComponent.h"

#include "engine/app/AppRoot.h"
#include "engine/components/ComponentArchive.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/TimeManager.h"

namespace Tvr
{
namespace
{
constexpr int32_t kFieldColor = MakeTypeID("RNCL");
constexpr int32_t kFieldHue = MakeTypeID("RNCH");
constexpr int32_t kFieldSaturation = MakeTypeID("RNCS");
constexpr int32_t kFieldValue = MakeTypeID("RNCV");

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

constexpr FieldInfo Field(const char (&id)[5], const char* label, FieldType type, const int32_t* shownFor,
                          float minimum = 0.0f, float maximum = 0.0f, float step = 0.0f)
{
    return {MakeTypeID(id), label, type, nullptr, 0, kEffect, shownFor, 1, 0, minimum, maximum, step};
}

constexpr FieldInfo List(const char (&id)[5], const char* label, const char* const* options, int count,
                         const int32_t* shownFor)
{
    return {MakeTypeID(id),
            label,
            FieldType::StringList,
            options,
            count,
            shownFor != nullptr ? kEffect : 0,
            shownFor,
            shownFor != nullptr ? 1 : 0,
            0,
            0.0f,
            0.0f,
            0.0f};
}

const FieldInfo kFields[] = {
    List("REFT", "Effect", kEffects, 13, nullptr),
    Field("RINT", "Intensity", FieldType::Float, kBloom, 0.0f, 10.0f, 0.1f),
    Field("RTOL", "Threshold", FieldType::Float, kBloom, 0.0f, 1.0f, 0.01f),
    Field("RBLR", "Amount", FieldType::Float, kBlur, 0.0f, 50.0f, 0.1f),
    Field("RNAL", "Alpha Amount", FieldType::Float, kNoise, 0.0f, 1.0f, 0.1f),
    List("RNBT", "Blending", kBlendings, 5, kNoise),
    Field("RNSP", "Delay", FieldType::Float, kNoise, 0.0f, 10.0f, 0.1f),
    Field("RNBW", "Black and White", FieldType::Boolean, kNoise),
    Field("RNCL", "Color", FieldType::ColorHSV, kColorControl),
    Field("RNCH", "Hue", FieldType::Float, kColorControl, 0.0f, 1.0f, 0.1f),
    Field("RNCS", "Saturation", FieldType::Float, kColorControl, -1.0f, 1.0f, 0.1f),
    Field("RNCV", "Value", FieldType::Float, kColorControl, -1.0f, 1.0f, 0.1f),
    Field("RNCB", "Brightness", FieldType::Float, kColorControl, -1.0f, 1.0f, 0.1f),
    Field("RNCC", "Contrast", FieldType::Float, kColorControl, 0.0f, 10.0f, 0.1f),
    Field("RDST", "Saturation", FieldType::Float, kDesaturate, 0.0f, 1.0f, 0.1f),
    Field("RDAT", "Apply Threshold", FieldType::Boolean, kDesaturate),
    Field("RDCS", "Threshold", FieldType::Float, kDesaturate, 0.0f, 1.0f, 0.1f),
    Field("RCAH", "Horizontal Offset", FieldType::Float, kAberration, -100.0f, 100.0f, 0.1f),
    Field("RCAV", "Vertical Offset", FieldType::Float, kAberration, -100.0f, 100.0f, 0.1f),
    Field("RVNB", "Noise Boost", FieldType::Float, kVhs),
    Field("RVTE", "Tracking Error", FieldType::Float, kVhs, 0.0f, 10.0f, 0.1f),
    Field("RVSN", "Scan Lines", FieldType::Boolean, kVhs),
    Field("RVDS", "Screen Distortion", FieldType::Boolean, kVhs),
    Field("RVVG", "Vignette", FieldType::Boolean, kVhs),
    Field("RVVF", "Vignette Flicker", FieldType::Float, kVhs, 0.0f, 3.0f, 0.1f),
    Field("RPXG", "Granularity", FieldType::Float, kPixelate),
    Field("RWST", "Wave Strength", FieldType::Float, kWave, 0.0f, 0.1f, 0.001f),
    Field("RWFQ", "Wave Frequency", FieldType::Float, kWave),
    Field("RWSD", "Wave Speed", FieldType::Float, kWave),
    List("RSPM", "Mode", kSphereModes, 2, kSphere),
    Field("RSPA", "Amount", FieldType::Float, kSphere, 0.0f, 1.0f, 0.01f),
};
const StructDescription sDescription = {kEffect, "Effect Layer", nullptr, 31, kFields};
} // namespace

struct RenderEffectComponent::Setting
{
    int32_t field;
    int32_t tag;
    // Exactly one of the three is set.
    int32_t RenderEffectComponent::*integer;
    bool RenderEffectComponent::*flag;
    ValueReference RenderEffectComponent::*number;
    double defaultValue;
    // What an archive without the setting gives.
    double missingValue;
};

namespace
{
using Self = RenderEffectComponent;
} // namespace

// Brightness is stored under 'RNCC' and contrast under 'RNCB', crosswise to their fields: files depend on it.
const RenderEffectComponent::Setting RenderEffectComponent::kSettings[] = {
    {MakeTypeID("REFT"), MakeTypeID("REFT"), &Self::mEffect, nullptr, nullptr, 0.0, 0.0},
    {MakeTypeID("RINT"), MakeTypeID("RINT"), nullptr, nullptr, &Self::mIntensity, 1.0, 0.0},
    {MakeTypeID("RTOL"), MakeTypeID("RTOL"), nullptr, nullptr, &Self::mThreshold, 0.0, 0.0},
    {MakeTypeID("RBLR"), MakeTypeID("RBLR"), nullptr, nullptr, &Self::mBlurAmount, 1.0, 0.0},
    {MakeTypeID("RNAL"), MakeTypeID("RNAL"), nullptr, nullptr, &Self::mNoiseAlpha, 1.0, 0.0},
    {MakeTypeID("RNBW"), MakeTypeID("RNBW"), nullptr, &Self::mNoiseBlackAndWhite, nullptr, 0.0, 0.0},
    {MakeTypeID("RNBT"), MakeTypeID("RNBT"), &Self::mNoiseBlending, nullptr, nullptr, 1.0, 1.0},
    {MakeTypeID("RNSP"), MakeTypeID("RNSP"), nullptr, nullptr, &Self::mNoiseDelay, 0.0, 0.0},
    {MakeTypeID("RNCH"), MakeTypeID("RNCH"), nullptr, nullptr, &Self::mHue, 0.0, 0.0},
    {MakeTypeID("RNCS"), MakeTypeID("RNCS"), nullptr, nullptr, &Self::mSaturation, 0.0, 0.0},
    {MakeTypeID("RNCV"), MakeTypeID("RNCV"), nullptr, nullptr, &Self::mValue, 0.0, 0.0},
    {MakeTypeID("RNCB"), MakeTypeID("RNCC"), nullptr, nullptr, &Self::mBrightness, 0.0, 0.0},
    {MakeTypeID("RNCC"), MakeTypeID("RNCB"), nullptr, nullptr, &Self::mContrast, 1.0, 0.0},
    {MakeTypeID("RDST"), MakeTypeID("RDST"), nullptr, nullptr, &Self::mDesaturation, 0.0, 0.0},
    {MakeTypeID("RDCS"), MakeTypeID("RDCS"), nullptr, nullptr, &Self::mDesaturationThreshold, 0.5, 0.0},
    {MakeTypeID("RDAT"), MakeTypeID("RDAT"), nullptr, &Self::mDesaturationApplyThreshold, nullptr, 0.0, 0.0},
    {MakeTypeID("RCAH"), MakeTypeID("RCAH"), nullptr, nullptr, &Self::mAberrationHorizontal, 0.5, 0.0},
    {MakeTypeID("RCAV"), MakeTypeID("RCAV"), nullptr, nullptr, &Self::mAberrationVertical, 0.5, 0.0},
    {MakeTypeID("RVNB"), MakeTypeID("RVNB"), nullptr, nullptr, &Self::mVhsNoiseBoost, 1.0, 0.0},
    {MakeTypeID("RVTE"), MakeTypeID("RVTE"), nullptr, nullptr, &Self::mVhsTrackingError, 1.0, 0.0},
    {MakeTypeID("RVSN"), MakeTypeID("RVSN"), nullptr, &Self::mVhsScanLines, nullptr, 1.0, 0.0},
    {MakeTypeID("RVDS"), MakeTypeID("RVDS"), nullptr, &Self::mVhsScreenDistortion, nullptr, 0.0, 0.0},
    {MakeTypeID("RVVG"), MakeTypeID("RVVG"), nullptr, &Self::mVhsVignette, nullptr, 0.0, 0.0},
    {MakeTypeID("RVVF"), MakeTypeID("RVVF"), nullptr, nullptr, &Self::mVhsVignetteFlicker, 1.0, 0.0},
    {MakeTypeID("RPXG"), MakeTypeID("RPXG"), nullptr, nullptr, &Self::mPixelateGranularity, 1.0, 0.0},
    {MakeTypeID("RWST"), MakeTypeID("RWST"), nullptr, nullptr, &Self::mWaveStrength, 0.01, 0.0},
    {MakeTypeID("RWFQ"), MakeTypeID("RWFQ"), nullptr, nullptr, &Self::mWaveFrequency, 64.0, 0.0},
    {MakeTypeID("RWSD"), MakeTypeID("RWSD"), nullptr, nullptr, &Self::mWaveSpeed, 0.5, 0.0},
    {MakeTypeID("RSPM"), MakeTypeID("RSPM"), &Self::mSphereMode, nullptr, nullptr, 0.0, 0.0},
    {MakeTypeID("RSPA"), MakeTypeID("RSPA"), nullptr, nullptr, &Self::mSphereAmount, 0.5, 0.0},
};

RenderEffectComponent::RenderEffectComponent() : mFields(sDescription) {}

RenderEffectComponent::~RenderEffectComponent() = default;

void RenderEffectComponent::SetDefaults()
{
    for (const Setting& setting : kSettings)
    {
        if (setting.integer != nullptr)
        {
            this->*setting.integer = static_cast<int32_t>(setting.defaultValue);
        }
        else if (setting.flag != nullptr)
        {
            this->*setting.flag = setting.defaultValue != 0.0;
        }
        else
        {
            this->*setting.number = ValueReference(setting.defaultValue);
        }
    }
}

void RenderEffectComponent::Init()
{
    SetDefaults();
    mFields.Make();
}

void RenderEffectComponent::Shutdown()
{
    mFields.Free();
}

FieldInstance* RenderEffectComponent::GetInfo(bool duplicate)
{
    FieldInstance* fields = mFields.Data();
    if (fields == nullptr)
    {
        return nullptr;
    }
    for (const Setting& setting : kSettings)
    {
        FieldInstance* field = mFields.Find(fields, setting.field);
        if (setting.integer != nullptr)
        {
            field->value.integer = this->*setting.integer;
        }
        else if (setting.flag != nullptr)
        {
            field->value.boolean = this->*setting.flag;
        }
        else
        {
            (this->*setting.number).InitFieldInstance(field, mFields.Info(setting.field));
        }
    }
    FieldInstance* color = mFields.Find(fields, kFieldColor);
    color->value.color = Color(static_cast<float>(mHue.Get(GetPool())), static_cast<float>(mSaturation.Get(GetPool())),
                               static_cast<float>(mValue.Get(GetPool())), 1.0f);
    return mFields.Give(duplicate);
}

void RenderEffectComponent::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !mFields.Accepts(fields))
    {
        return;
    }
    for (const Setting& setting : kSettings)
    {
        const FieldInstance* field = mFields.Find(fields, setting.field);
        if (setting.integer != nullptr)
        {
            this->*setting.integer = field->value.integer;
        }
        else if (setting.flag != nullptr)
        {
            this->*setting.flag = field->value.boolean;
        }
        else
        {
            (this->*setting.number).UpdateByFieldInstance(field, mFields.Info(setting.field), GetPool());
        }
    }
    const FieldInstance* color = mFields.Find(fields, kFieldColor);
    if (color->modified)
    {
        mHue.Set(color->value.color.r, GetPool());
        mSaturation.Set(color->value.color.g, GetPool());
        mValue.Set(color->value.color.b, GetPool());
    }
}

const StructDescription* RenderEffectComponent::Describe()
{
    return &sDescription;
}

int RenderEffectComponent::Serialize(Handle<Archive> archive, int parent, bool) const
{
    const int entry = AddComponentEntry(archive, kTypeIdentifier, parent);
    for (const Setting& setting : kSettings)
    {
        if (entry < 0)
        {
            break;
        }
        if (setting.integer != nullptr)
        {
            archive->AddValue(setting.tag, entry, this->*setting.integer);
        }
        else if (setting.flag != nullptr)
        {
            archive->AddFlag(setting.tag, entry, this->*setting.flag);
        }
        else
        {
            archive->AddValue(setting.tag, entry, (this->*setting.number).SerializeToInfo());
        }
    }
    return entry;
}

void RenderEffectComponent::Deserialize(Handle<Archive> archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const Archive& stored = *archive.Get();
    for (const Setting& setting : kSettings)
    {
        if (setting.integer != nullptr)
        {
            int32_t& value = this->*setting.integer;
            value = static_cast<int32_t>(setting.missingValue);
            ReadComponentChild(stored, entry, setting.tag, value);
        }
        else if (setting.flag != nullptr)
        {
            bool& value = this->*setting.flag;
            value = false;
            ReadComponentFlag(stored, entry, setting.tag, value);
        }
        else
        {
            ReadComponentReference(stored, entry, setting.tag, this->*setting.number, GetPool());
        }
    }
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
