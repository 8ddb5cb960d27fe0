#include "engine/actions/ScreenShakeAction.h"

#include "engine/components/ScreenShakeComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/sequence/ActionValues.h"

#include <cmath>
#include <cstdlib>

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("CSSA");
constexpr int32_t kWAIT = MakeTypeID("WAIT");
constexpr int32_t kCSDR = MakeTypeID("CSDR");
constexpr int32_t kHAMP = MakeTypeID("HAMP");
constexpr int32_t kHFRQ = MakeTypeID("HFRQ");
constexpr int32_t kHDLY = MakeTypeID("HDLY");
constexpr int32_t kVAMP = MakeTypeID("VAMP");
constexpr int32_t kVFRQ = MakeTypeID("VFRQ");
constexpr int32_t kVDLY = MakeTypeID("VDLY");
constexpr int32_t kCSAM = MakeTypeID("CSAM");
constexpr int32_t kCSFQ = MakeTypeID("CSFQ");
constexpr int32_t kCSAN = MakeTypeID("CSAN");
constexpr int32_t kCSRN = MakeTypeID("CSRN");

const FieldInfo kFields[] = {
    MakeField(kWAIT, "", FieldType::Boolean),
    MakeField(kCSDR, "Duration", FieldType::Float),
    MakeField(kHAMP, "Horizontal Amplitude", FieldType::Float),
    MakeField(kHFRQ, "Horizontal Frequency", FieldType::Float),
    MakeField(kHDLY, "Horizontal Start Delay", FieldType::Float),
    MakeField(kVAMP, "Vertical Amplitude", FieldType::Float),
    MakeField(kVFRQ, "Vertical Frequency", FieldType::Float),
    MakeField(kVDLY, "Vertical Start Delay", FieldType::Float),
};
const StructDescription sDescription = {
    kType, "Shake Screen", "Causes the screen to shake at the requested frequency and amplitude", 8, kFields};
const ActionDescription sInfo = {2, &sDescription, 3};

// A number in (0, 1) from the C library's generator, as older scenes drew their random shake.
float LegacyRandom()
{
    int value = std::rand();
    while (value > 2147483645)
    {
        value = std::rand();
    }
    if (value < 2)
    {
        value = 1;
    }
    return static_cast<float>(static_cast<double>(value) / 2147483648.0);
}
} // namespace

ScreenShakeAction::ScreenShakeAction() : Action(kType, sInfo) {}

void ScreenShakeAction::Init()
{
    mWait = 0;
    mShakeObject = nullptr;
    mShakeComponent = nullptr;
    for (ValueReference* value : {&mDuration, &mHorizontalFrequency, &mHorizontalAmplitude, &mVerticalFrequency,
                                  &mVerticalAmplitude, &mHorizontalDelay, &mVerticalDelay})
    {
        *value = ValueReference(0.0);
    }
    MakeFields(sDescription);
}

void ScreenShakeAction::Run()
{
    const int pool = GetPool();
    Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(pool));
    Handle<ScreenShakeComponent> shake = object->AddComponent<ScreenShakeComponent>();
    shake->SetCameraShake(mDuration, mHorizontalAmplitude, mHorizontalFrequency, mHorizontalDelay, mVerticalAmplitude,
                          mVerticalFrequency, mVerticalDelay);
    shake->Play();
    object->GetName()->Set("Camera Shake Effect");
    Handle<Scene> scene = FindCurrentScene(pool);
    if (scene.Valid())
    {
        scene->AddObject(object);
    }
    mShakeObject = object;
    mShakeComponent = shake;
}

void ScreenShakeAction::Update()
{
    if (mShakeObject.Valid() && mShakeComponent.Valid() && mShakeComponent->Playing())
    {
        return;
    }
    Handle<Scene> scene = FindCurrentScene(GetPool());
    if (scene.Valid() && mShakeObject.Valid())
    {
        scene->RemoveObject(mShakeObject);
    }
    mShakeObject = nullptr;
    mShakeComponent = nullptr;
}

FieldInstance* ScreenShakeAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    FindField(fields, sDescription, kWAIT)->value.boolean = mWait != 0;
    const std::pair<int32_t, ValueReference*> values[] = {
        {kCSDR, &mDuration},        {kHAMP, &mHorizontalAmplitude}, {kHFRQ, &mHorizontalFrequency},
        {kHDLY, &mHorizontalDelay}, {kVAMP, &mVerticalAmplitude},   {kVFRQ, &mVerticalFrequency},
        {kVDLY, &mVerticalDelay}};
    for (const auto& [id, value] : values)
    {
        value->InitFieldInstance(FindField(fields, sDescription, id), &kFields[GetFieldIndex(sDescription, id)]);
    }
    return FieldsForInfo(duplicate);
}

void ScreenShakeAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    mWait = FindField(fields, sDescription, kWAIT)->value.boolean ? 1 : 0;
    const std::pair<int32_t, ValueReference*> values[] = {
        {kCSDR, &mDuration},        {kHAMP, &mHorizontalAmplitude}, {kHFRQ, &mHorizontalFrequency},
        {kHDLY, &mHorizontalDelay}, {kVAMP, &mVerticalAmplitude},   {kVFRQ, &mVerticalFrequency},
        {kVDLY, &mVerticalDelay}};
    for (const auto& [id, value] : values)
    {
        value->UpdateByFieldInstance(FindField(fields, sDescription, id), &kFields[GetFieldIndex(sDescription, id)],
                                     GetPool());
    }
}

void ScreenShakeAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry < 0)
    {
        return;
    }
    Archive& a = *archive.Get();
    AddChildValueReference(a, entry, kCSDR, mDuration);
    AddChildValueReference(a, entry, kHAMP, mHorizontalAmplitude);
    AddChildValueReference(a, entry, kHFRQ, mHorizontalFrequency);
    AddChildValueReference(a, entry, kVAMP, mVerticalAmplitude);
    AddChildValueReference(a, entry, kVFRQ, mVerticalFrequency);
    AddChildValueReference(a, entry, kHDLY, mHorizontalDelay);
    AddChildValueReference(a, entry, kVDLY, mVerticalDelay);
    a.AddValue(kWAIT, entry, mWait);
}

void ScreenShakeAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const Archive& a = *archive.Get();
    const int pool = GetPool();
    ReadChildValueReference(a, entry, kCSDR, mDuration, pool);
    mWait = ReadChildBit(a, entry, kWAIT, 0);
    if (a.FindChildIDByType(kHAMP, entry) >= 0)
    {
        ReadChildValueReference(a, entry, kHAMP, mHorizontalAmplitude, pool);
        ReadChildValueReference(a, entry, kHFRQ, mHorizontalFrequency, pool);
        ReadChildValueReference(a, entry, kVAMP, mVerticalAmplitude, pool);
        ReadChildValueReference(a, entry, kVFRQ, mVerticalFrequency, pool);
        ReadChildValueReference(a, entry, kHDLY, mHorizontalDelay, pool);
        ReadChildValueReference(a, entry, kVDLY, mVerticalDelay, pool);
        return;
    }
    // The older layout: one amplitude and frequency along an angle (or a random one), turned into the
    // two axes once, as literals.
    ValueReference amplitude;
    ValueReference frequency;
    ValueReference angle;
    ValueReference random;
    ReadChildValueReference(a, entry, kCSAM, amplitude, pool);
    ReadChildValueReference(a, entry, kCSFQ, frequency, pool);
    ReadChildValueReference(a, entry, kCSAN, angle, pool);
    ReadChildValueReference(a, entry, kCSRN, random, pool);
    const float kDegreesToRadians = 0.01745329238474369f;
    const float a0 = static_cast<float>(amplitude.Get(pool));
    float f = static_cast<float>(frequency.Get(pool));
    float theta = static_cast<float>(angle.Get(pool)) * kDegreesToRadians;
    if (random.Get(pool) > 0.0)
    {
        f = LegacyRandom();
        theta = LegacyRandom() * kDegreesToRadians * 360.0f;
    }
    mHorizontalAmplitude = ValueReference(static_cast<double>(a0 * std::sin(theta)));
    mHorizontalFrequency = ValueReference(static_cast<double>(f * std::sin(theta)));
    mVerticalAmplitude = ValueReference(static_cast<double>(a0 * std::cos(theta)));
    mVerticalFrequency = ValueReference(static_cast<double>(f * std::cos(theta)));
    mHorizontalDelay = ValueReference(0.0);
    mVerticalDelay = ValueReference(0.0);
}

Handle<StringObject> ScreenShakeAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Shake for %g seconds", mDuration.Get(GetPool()));
    return summary;
}
} // namespace Tvr
