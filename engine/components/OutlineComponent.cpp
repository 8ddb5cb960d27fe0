#include "engine/components/OutlineComponent.h"

#include "engine/core/CoreFwd.h"

namespace Tvr
{
namespace
{

const int32_t kOn[] = {1};
} // namespace

const SettingTable<OutlineComponent>& OutlineComponent::Settings()
{
    static const SettingRow<OutlineComponent> rows[] = {
        LowBitFlagSetting<&OutlineComponent::mOutline>("OOUT", true).Shown("Outline", FieldType::Boolean),
        ColorSetting<&OutlineComponent::mOutlineColor>("OCOL", Color::BLACK)
            .Shown("Color", FieldType::Color)
            .When("OOUT", kOn),
        Setting<&OutlineComponent::mWidth>("OWID", 1.0).Shown("Width", FieldType::Float).When("OOUT", kOn),
        LowBitFlagSetting<&OutlineComponent::mDropShadow>("OSHD").Shown("Drop Shadow", FieldType::Boolean),
        ColorSetting<&OutlineComponent::mShadowColor>("OSHC", Color::BLACK)
            .Shown("Color", FieldType::Color)
            .When("OSHD", kOn),
        Setting<&OutlineComponent::mAngle>("OSAN", 135.0).Shown("Angle", FieldType::Float).When("OSHD", kOn),
        Setting<&OutlineComponent::mOffset>("OSOF", 2.0).Shown("Offset", FieldType::Float).When("OSHD", kOn),
        Setting<&OutlineComponent::mSoftness>("OSSO").Shown("Softness", FieldType::Float).When("OSHD", kOn),
        LowBitFlagSetting<&OutlineComponent::mIncludeChildren>("OCHL").Shown("Include children", FieldType::Boolean),
    };
    static const SettingTable<OutlineComponent> table(
        WithResetBeforeRead(
            ComponentFacts(MakeTypeID("OUTL"), "Outline and Drop Shadow",
                           "Draws the object, optionally with its children, with an outline and/or a drop shadow.")),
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
