#include "engine/components/OutlineComponent.h"

#include "engine/core/CoreFwd.h"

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
} // namespace

const SettingTable<OutlineComponent>& OutlineComponent::Settings()
{
    static const SettingRow<OutlineComponent> rows[] = {
        LowBitFlagSetting<&OutlineComponent::mOutline>(kOutline, true).Shown("Outline", FieldType::Boolean),
        ColorSetting<&OutlineComponent::mOutlineColor>(kOutlineColor, Color::BLACK)
            .Shown("Color", FieldType::Color)
            .When(kOutline, kOn),
        Setting<&OutlineComponent::mWidth>(kWidth, 1.0).Shown("Width", FieldType::Float).When(kOutline, kOn),
        LowBitFlagSetting<&OutlineComponent::mDropShadow>(kShadow).Shown("Drop Shadow", FieldType::Boolean),
        ColorSetting<&OutlineComponent::mShadowColor>(kShadowColor, Color::BLACK)
            .Shown("Color", FieldType::Color)
            .When(kShadow, kOn),
        Setting<&OutlineComponent::mAngle>(kAngle, 135.0).Shown("Angle", FieldType::Float).When(kShadow, kOn),
        Setting<&OutlineComponent::mOffset>(kOffset, 2.0).Shown("Offset", FieldType::Float).When(kShadow, kOn),
        Setting<&OutlineComponent::mSoftness>(kSoftness).Shown("Softness", FieldType::Float).When(kShadow, kOn),
        LowBitFlagSetting<&OutlineComponent::mIncludeChildren>(kChildren).Shown("Include children", FieldType::Boolean),
    };
    static const SettingTable<OutlineComponent> table(
        []
        {
            SettingKindFacts facts = ComponentFacts(MakeTypeID("OUTL"), "Outline and Drop Shadow", nullptr);
            facts.resetBeforeRead = true;
            return facts;
        }(),
        rows);
    return table;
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
