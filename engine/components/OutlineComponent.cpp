#include "engine/components/OutlineComponent.h"

#include "engine/components/ComponentArchive.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"

#include <utility>

namespace Tvr
{
namespace
{
constexpr int32_t kOutline = MakeTypeID("OOUT");
constexpr int32_t kOutlineColor = MakeTypeID("OCOL");
constexpr int32_t kWidth = MakeTypeID("OWID");
constexpr int32_t kShadow = MakeTypeID("OSHD");
constexpr int32_t kShadowColor = MakeTypeID("OSHC");
constexpr int32_t kAngle = MakeTypeID("OSAN");
constexpr int32_t kOffset = MakeTypeID("OSOF");
constexpr int32_t kSoftness = MakeTypeID("OSSO");
constexpr int32_t kChildren = MakeTypeID("OCHL");

const int32_t kOn[] = {1};
const FieldInfo kFields[] = {
    {kOutline, "Outline", FieldType::Boolean, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kOutlineColor, "Color", FieldType::Color, nullptr, 0, kOutline, kOn, 1, 0, 0.0f, 0.0f, 0.0f},
    {kWidth, "Width", FieldType::Float, nullptr, 0, kOutline, kOn, 1, 0, 0.0f, 0.0f, 0.0f},
    {kShadow, "Drop Shadow", FieldType::Boolean, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kShadowColor, "Color", FieldType::Color, nullptr, 0, kShadow, kOn, 1, 0, 0.0f, 0.0f, 0.0f},
    {kAngle, "Angle", FieldType::Float, nullptr, 0, kShadow, kOn, 1, 0, 0.0f, 0.0f, 0.0f},
    {kOffset, "Offset", FieldType::Float, nullptr, 0, kShadow, kOn, 1, 0, 0.0f, 0.0f, 0.0f},
    {kSoftness, "Softness", FieldType::Float, nullptr, 0, kShadow, kOn, 1, 0, 0.0f, 0.0f, 0.0f},
    {kChildren, "Include children", FieldType::Boolean, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
};
const StructDescription sDescription = {MakeTypeID("OUTL"), "Outline and Drop Shadow", nullptr, 9, kFields};
} // namespace

OutlineComponent::OutlineComponent() : mFields(sDescription) {}

OutlineComponent::~OutlineComponent() = default;

void OutlineComponent::SetDefaults()
{
    mOutline = true;
    mWidth = ValueReference(1.0);
    mOutlineColor = Color::BLACK;
    mDropShadow = false;
    mShadowColor = Color::BLACK;
    mAngle = ValueReference(135.0);
    mOffset = ValueReference(2.0);
    mSoftness = ValueReference(0.0);
    mIncludeChildren = false;
}

void OutlineComponent::Init()
{
    SetDefaults();
    mFields.Make();
}

void OutlineComponent::Shutdown()
{
    mFields.Free();
}

FieldInstance* OutlineComponent::GetInfo(bool duplicate)
{
    FieldInstance* fields = mFields.Data();
    if (fields == nullptr)
    {
        return nullptr;
    }
    mFields.Find(fields, kOutline)->value.boolean = mOutline;
    mFields.Find(fields, kOutlineColor)->value.color = mOutlineColor;
    mFields.Find(fields, kShadow)->value.boolean = mDropShadow;
    mFields.Find(fields, kShadowColor)->value.color = mShadowColor;
    mFields.Find(fields, kChildren)->value.boolean = mIncludeChildren;
    const std::pair<int32_t, const ValueReference*> references[] = {
        {kWidth, &mWidth}, {kAngle, &mAngle}, {kOffset, &mOffset}, {kSoftness, &mSoftness}};
    for (const auto& [id, reference] : references)
    {
        reference->InitFieldInstance(mFields.Find(fields, id), mFields.Info(id));
    }
    return mFields.Give(duplicate);
}

void OutlineComponent::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !mFields.Accepts(fields))
    {
        return;
    }
    mOutline = mFields.Find(fields, kOutline)->value.boolean;
    mOutlineColor = mFields.Find(fields, kOutlineColor)->value.color;
    mDropShadow = mFields.Find(fields, kShadow)->value.boolean;
    mShadowColor = mFields.Find(fields, kShadowColor)->value.color;
    mIncludeChildren = mFields.Find(fields, kChildren)->value.boolean;
    const std::pair<int32_t, ValueReference*> references[] = {
        {kWidth, &mWidth}, {kAngle, &mAngle}, {kOffset, &mOffset}, {kSoftness, &mSoftness}};
    for (const auto& [id, reference] : references)
    {
        reference->UpdateByFieldInstance(mFields.Find(fields, id), mFields.Info(id), GetPool());
    }
}

const StructDescription* OutlineComponent::Describe()
{
    return &sDescription;
}

int OutlineComponent::Serialize(Handle<Archive> archive, int parent, bool) const
{
    const int entry = AddComponentEntry(archive, kTypeIdentifier, parent);
    if (entry < 0)
    {
        return -1;
    }
    archive->AddFlag(kOutline, entry, mOutline);
    archive->AddValue(kOutlineColor, entry, mOutlineColor);
    archive->AddValue(kWidth, entry, mWidth.SerializeToInfo());
    archive->AddFlag(kShadow, entry, mDropShadow);
    archive->AddValue(kShadowColor, entry, mShadowColor);
    archive->AddValue(kAngle, entry, mAngle.SerializeToInfo());
    archive->AddValue(kOffset, entry, mOffset.SerializeToInfo());
    archive->AddValue(kSoftness, entry, mSoftness.SerializeToInfo());
    archive->AddFlag(kChildren, entry, mIncludeChildren);
    return entry;
}

void OutlineComponent::Deserialize(Handle<Archive> archive, int entry)
{
    SetDefaults();
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const Archive& stored = *archive.Get();
    ReadComponentFlag(stored, entry, kOutline, mOutline);
    ReadComponentChild(stored, entry, kOutlineColor, mOutlineColor);
    ReadComponentFlag(stored, entry, kShadow, mDropShadow);
    ReadComponentChild(stored, entry, kShadowColor, mShadowColor);
    ReadComponentFlag(stored, entry, kChildren, mIncludeChildren);
    const std::pair<int32_t, ValueReference*> references[] = {
        {kWidth, &mWidth}, {kAngle, &mAngle}, {kOffset, &mOffset}, {kSoftness, &mSoftness}};
    for (const auto& [id, reference] : references)
    {
        ValueReference::Info info;
        if (ReadComponentChild(stored, entry, id, info))
        {
            reference->DeserializeFromInfo(info, GetPool());
        }
    }
}

void OutlineComponent::SetOutline(bool on, const Color& color, float width)
{
    mOutline = on;
    mOutlineColor = color;
    mWidth.Set(width, GetPool());
}

void OutlineComponent::SetDropShadow(bool on, const Color& color, float angle, float offset)
{
    mDropShadow = on;
    mShadowColor = color;
    mAngle.Set(angle, GetPool());
    mOffset.Set(offset, GetPool());
}
} // namespace Tvr
