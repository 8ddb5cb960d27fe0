#include "engine/components/ScreenShakeComponent.h"

#include "engine/components/ComponentArchive.h"
#include "engine/core/Fields.h"

#include <cmath>
#include <cstdlib>

namespace Tvr
{
namespace
{
constexpr int32_t kTypeHAMP = MakeTypeID("HAMP");
// The older single shake with a direction.
constexpr int32_t kTypeCSAM = MakeTypeID("CSAM");
constexpr int32_t kTypeCSFQ = MakeTypeID("CSFQ");
constexpr int32_t kTypeCSAN = MakeTypeID("CSAN");
constexpr int32_t kTypeCSRN = MakeTypeID("CSRN");
constexpr float kDegreesToRadians = 0.017453292f;

// A record of the per-axis form has the horizontal amplitude.
constexpr auto kPerAxisForm = &RecordHolds<kTypeHAMP>;

// A draw in [0, 1): rand until it is at most 2147483645, 0 raised to 1, over 2^31.
float RandomFraction()
{
    int u = 0;
    do
    {
        u = std::rand();
    } while (u > 2147483645);
    if (u == 0)
    {
        u = 1;
    }
    return static_cast<float>(static_cast<double>(u) / 2147483648.0);
}

float AxisOffset(float time, float delay, float frequency, float amplitude)
{
    return time > delay ? std::sin((time - delay) * frequency) * amplitude : 0.0f;
}

using Row = SettingRow<ScreenShakeComponent>;

// A value reference of the older form: a missing or short one is the literal 0.
float ReadOlder(const SettingIO& io, int32_t tag)
{
    ValueReference reference;
    ReadComponentReference(*io.archive, io.entry, tag, reference, io.pool);
    return static_cast<float>(reference.Get(io.pool));
}
} // namespace

const SettingTable<ScreenShakeComponent>& ScreenShakeComponent::Settings()
{
    using Kind = ScreenShakeComponent;
    // The per-axis settings are read only from a record of the per-axis form (one with 'HAMP').
    static const Row rows[] = {
        Setting<&Kind::mDuration>("CSDR").Shown("Duration", FieldType::Float),
        SettingOfForm<kPerAxisForm, &Kind::mHorizontalAmplitude>(kTypeHAMP).Shown("Horizontal Amplitude",
                                                                                  FieldType::Float),
        SettingOfForm<kPerAxisForm, &Kind::mHorizontalFrequency>("HFRQ").Shown("Horizontal Frequency",
                                                                               FieldType::Float),
        SettingOfForm<kPerAxisForm, &Kind::mHorizontalDelay>("HDLY")
            .Shown("Horizontal Start Delay", FieldType::Float)
            .WrittenAt(1),
        SettingOfForm<kPerAxisForm, &Kind::mVerticalAmplitude>("VAMP").Shown("Vertical Amplitude", FieldType::Float),
        SettingOfForm<kPerAxisForm, &Kind::mVerticalFrequency>("VFRQ").Shown("Vertical Frequency", FieldType::Float),
        SettingOfForm<kPerAxisForm, &Kind::mVerticalDelay>("VDLY")
            .Shown("Vertical Start Delay", FieldType::Float)
            .WrittenAt(1),
        // The older single shake: amplitude and frequency along a direction (or a random one), split into
        // the two axes; the start delays keep their values.
        CustomSetting<Kind>(kTypeCSAM).Reads(
            [](Kind& kind, const Row&, const SettingIO& io, int)
            {
                if (RecordHolds<kTypeHAMP>(io))
                {
                    return;
                }
                const AxisShake axes = SplitSingleShake(ReadOlder(io, kTypeCSAM), ReadOlder(io, kTypeCSFQ),
                                                        ReadOlder(io, kTypeCSAN), ReadOlder(io, kTypeCSRN) > 0.0f);
                kind.mHorizontalAmplitude = ValueReference(axes.horizontalAmplitude);
                kind.mHorizontalFrequency = ValueReference(axes.horizontalFrequency);
                kind.mVerticalAmplitude = ValueReference(axes.verticalAmplitude);
                kind.mVerticalFrequency = ValueReference(axes.verticalFrequency);
            }),
        // Not a setting: a player's instance starts its shake as soon as it is read.
        CustomSetting<Kind>("CSDR").Reads(
            [](Kind& kind, const Row&, const SettingIO& io, int)
            {
                if (IsPlayerInstance(io.pool) && kind.mTime < 0.0f)
                {
                    kind.mTime = 0.0f;
                }
            }),
    };
    static const SettingTable<ScreenShakeComponent> table(
        ComponentFacts(static_cast<int32_t>(kTypeIdentifier), "ScreenShake", "Shakes the screen."), rows);
    return table;
}

ScreenShakeComponent::AxisShake ScreenShakeComponent::SplitSingleShake(float amplitude, float frequency,
                                                                       float angleDegrees, bool random)
{
    float angle = angleDegrees * kDegreesToRadians;
    if (random)
    {
        frequency = RandomFraction();
        angle = RandomFraction() * kDegreesToRadians * 360.0f;
    }
    const float sine = std::sin(angle);
    const float cosine = std::cos(angle);
    return {sine * amplitude, frequency * sine, cosine * amplitude, frequency * cosine};
}

void ScreenShakeComponent::Init()
{
    ComponentKind::Init();
    mTime = -1.0f;
}

void ScreenShakeComponent::SetCameraShake(const ValueReference& duration, const ValueReference& horizontalAmplitude,
                                          const ValueReference& horizontalFrequency,
                                          const ValueReference& horizontalDelay,
                                          const ValueReference& verticalAmplitude,
                                          const ValueReference& verticalFrequency, const ValueReference& verticalDelay)
{
    const int pool = GetPool();
    mDuration.Set(duration.Get(pool), pool);
    mHorizontalAmplitude = horizontalAmplitude;
    mHorizontalFrequency = horizontalFrequency;
    mHorizontalDelay = horizontalDelay;
    mVerticalAmplitude = verticalAmplitude;
    mVerticalFrequency = verticalFrequency;
    mVerticalDelay = verticalDelay;
}

void ScreenShakeComponent::Play()
{
    if (mTime < 0.0f)
    {
        mTime = 0.0f;
    }
}

bool ScreenShakeComponent::Complete() const
{
    return static_cast<float>(mDuration.Get(GetPool())) < mTime;
}

Vector2 ScreenShakeComponent::GetShakeOffset() const
{
    const int pool = GetPool();
    auto get = [pool](const ValueReference& value) { return static_cast<float>(value.Get(pool)); };
    return {AxisOffset(mTime, get(mHorizontalDelay), get(mHorizontalFrequency), get(mHorizontalAmplitude)),
            AxisOffset(mTime, get(mVerticalDelay), get(mVerticalFrequency), get(mVerticalAmplitude))};
}

float ScreenShakeComponent::GetPercentComplete() const
{
    const float duration = static_cast<float>(mDuration.Get(GetPool()));
    if (duration <= 0.0f)
    {
        return 0.0f;
    }
    if (mTime >= duration || duration - mTime < 1e-5f)
    {
        return 1.0f;
    }
    return mTime / duration;
}
} // namespace Tvr
