#include "engine/components/ScreenShakeComponent.h"

#include "engine/components/ComponentArchive.h"
#include "engine/core/Fields.h"

#include <cmath>
#include <cstdlib>
#include <iterator>

namespace Tvr
{
namespace
{
constexpr int32_t kTypeCSDR = MakeTypeID("CSDR");
constexpr int32_t kTypeHAMP = MakeTypeID("HAMP");
constexpr int32_t kTypeHFRQ = MakeTypeID("HFRQ");
constexpr int32_t kTypeHDLY = MakeTypeID("HDLY");
constexpr int32_t kTypeVAMP = MakeTypeID("VAMP");
constexpr int32_t kTypeVFRQ = MakeTypeID("VFRQ");
constexpr int32_t kTypeVDLY = MakeTypeID("VDLY");
// The older single shake with a direction.
constexpr int32_t kTypeCSAM = MakeTypeID("CSAM");
constexpr int32_t kTypeCSFQ = MakeTypeID("CSFQ");
constexpr int32_t kTypeCSAN = MakeTypeID("CSAN");
constexpr int32_t kTypeCSRN = MakeTypeID("CSRN");
constexpr float kDegreesToRadians = 0.017453292f;

const FieldInfo sFields[] = {
    {kTypeCSDR, "Duration", FieldType::Float, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kTypeHAMP, "Horizontal Amplitude", FieldType::Float, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kTypeHFRQ, "Horizontal Frequency", FieldType::Float, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kTypeHDLY, "Horizontal Start Delay", FieldType::Float, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kTypeVAMP, "Vertical Amplitude", FieldType::Float, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kTypeVFRQ, "Vertical Frequency", FieldType::Float, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kTypeVDLY, "Vertical Start Delay", FieldType::Float, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
};
const StructDescription sDescription = {static_cast<int32_t>(ScreenShakeComponent::kTypeIdentifier), "ScreenShake",
                                        "Shakes the screen.", 7, sFields};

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
} // namespace

ScreenShakeComponent::ScreenShakeComponent() : mFields(sDescription) {}

void ScreenShakeComponent::Init()
{
    mDuration = ValueReference(0.0);
    mHorizontalFrequency = ValueReference(0.0);
    mHorizontalAmplitude = ValueReference(0.0);
    mVerticalFrequency = ValueReference(0.0);
    mVerticalAmplitude = ValueReference(0.0);
    mHorizontalDelay = ValueReference(0.0);
    mVerticalDelay = ValueReference(0.0);
    mTime = -1.0f;
    mFields.Make();
}

void ScreenShakeComponent::Shutdown()
{
    mFields.Free();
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

FieldInstance* ScreenShakeComponent::GetInfo(bool duplicate)
{
    // Filled in the own array, then copied: a copy owns its texts, the own array borrows them.
    FieldInstance* fields = mFields.Data();
    if (fields == nullptr)
    {
        return nullptr;
    }
    const ValueReference* members[] = {&mDuration,        &mHorizontalAmplitude, &mHorizontalFrequency,
                                       &mHorizontalDelay, &mVerticalAmplitude,   &mVerticalFrequency,
                                       &mVerticalDelay};
    for (size_t i = 0; i < std::size(members); ++i)
    {
        members[i]->InitFieldInstance(mFields.Find(fields, sFields[i].id), &sFields[i]);
    }
    return mFields.Give(duplicate);
}

void ScreenShakeComponent::UpdateInfo(const FieldInstance* fields)
{
    if (!CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    ValueReference* members[] = {&mDuration,          &mHorizontalAmplitude, &mHorizontalFrequency, &mHorizontalDelay,
                                 &mVerticalAmplitude, &mVerticalFrequency,   &mVerticalDelay};
    for (size_t i = 0; i < std::size(members); ++i)
    {
        if (const FieldInstance* field = mFields.Find(fields, sFields[i].id))
        {
            members[i]->UpdateByFieldInstance(field, &sFields[i], GetPool());
        }
    }
}

const StructDescription* ScreenShakeComponent::Describe()
{
    return &sDescription;
}

int ScreenShakeComponent::Serialize(Handle<Archive> archive, int parent, bool) const
{
    const int entry = AddComponentEntry(archive, kTypeIdentifier, parent);
    if (entry >= 0)
    {
        archive->AddValue(kTypeCSDR, entry, mDuration.SerializeToInfo());
        archive->AddValue(kTypeHAMP, entry, mHorizontalAmplitude.SerializeToInfo());
        archive->AddValue(kTypeHFRQ, entry, mHorizontalFrequency.SerializeToInfo());
        archive->AddValue(kTypeVAMP, entry, mVerticalAmplitude.SerializeToInfo());
        archive->AddValue(kTypeVFRQ, entry, mVerticalFrequency.SerializeToInfo());
        archive->AddValue(kTypeHDLY, entry, mHorizontalDelay.SerializeToInfo());
        archive->AddValue(kTypeVDLY, entry, mVerticalDelay.SerializeToInfo());
    }
    return entry;
}

void ScreenShakeComponent::Deserialize(Handle<Archive> archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const Archive& a = *archive.Get();
    const int pool = GetPool();
    ReadComponentReference(a, entry, kTypeCSDR, mDuration, pool);
    if (a.FindChildIDByType(kTypeHAMP, entry) >= 0)
    {
        ReadComponentReference(a, entry, kTypeHAMP, mHorizontalAmplitude, pool);
        ReadComponentReference(a, entry, kTypeHFRQ, mHorizontalFrequency, pool);
        ReadComponentReference(a, entry, kTypeVAMP, mVerticalAmplitude, pool);
        ReadComponentReference(a, entry, kTypeVFRQ, mVerticalFrequency, pool);
        ReadComponentReference(a, entry, kTypeHDLY, mHorizontalDelay, pool);
        ReadComponentReference(a, entry, kTypeVDLY, mVerticalDelay, pool);
    }
    else
    {
        ValueReference amplitudeReference;
        ValueReference frequencyReference;
        ValueReference angleReference;
        ValueReference randomReference;
        ReadComponentReference(a, entry, kTypeCSAM, amplitudeReference, pool);
        ReadComponentReference(a, entry, kTypeCSFQ, frequencyReference, pool);
        ReadComponentReference(a, entry, kTypeCSAN, angleReference, pool);
        ReadComponentReference(a, entry, kTypeCSRN, randomReference, pool);
        const float amplitude = static_cast<float>(amplitudeReference.Get(pool));
        float frequency = static_cast<float>(frequencyReference.Get(pool));
        float angle = 0.0f;
        if (static_cast<float>(randomReference.Get(pool)) > 0.0f)
        {
            frequency = RandomFraction();
            angle = RandomFraction() * kDegreesToRadians * 360.0f;
        }
        else
        {
            angle = static_cast<float>(angleReference.Get(pool)) * kDegreesToRadians;
        }
        const float sine = std::sin(angle);
        const float cosine = std::cos(angle);
        mHorizontalAmplitude = ValueReference(sine * amplitude);
        mHorizontalFrequency = ValueReference(frequency * sine);
        mVerticalAmplitude = ValueReference(cosine * amplitude);
        mVerticalFrequency = ValueReference(frequency * cosine);
    }
    if (IsPlayerInstance(pool) && mTime < 0.0f)
    {
        mTime = 0.0f;
    }
}
} // namespace Tvr
