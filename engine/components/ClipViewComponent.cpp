#include "engine/components/ClipViewComponent.h"

#include "engine/core/CoreFwd.h"
#include "engine/scene/GameObjectReference.h"

namespace Tvr
{
namespace
{
constexpr int32_t kFieldFocal = ClipViewComponent::kTagFocal;
constexpr int32_t kFieldFeather = ClipViewComponent::kTagFeather;
constexpr int32_t kFieldPassClicks = ClipViewComponent::kTagPassClicks;
// The scene's objects only: no roles, no channels.
constexpr int32_t kReferenceModeSceneObjects = 2;

} // namespace

const SettingTable<ClipViewComponent>& ClipViewComponent::Settings()
{
    using Row = SettingRow<ClipViewComponent>;
    static const Row rows[] = {
        Setting<&ClipViewComponent::mFocalPoint>(kTagFocal)
            .ShownAs(kFieldFocal, "Focal point", FieldType::ObjectReference)
            .Shows(
                [](const ClipViewComponent& kind, const Row&, FieldInstance& field, int pool)
                {
                    field.value.objectID = GetObjectIDFromReference(kind.mFocalPoint, pool);
                    FocalKindWord(field) = kind.mFocalPointKind;
                })
            .Applies(
                [](ClipViewComponent& kind, const Row&, const FieldInstance& field, int)
                {
                    if (field.modified)
                    {
                        kind.mFocalPointKind = FocalKindWord(field);
                        ApplyShownObjectID(kind.mFocalPoint, field.value.objectID);
                    }
                }),
        Setting<&ClipViewComponent::mFocalPointKind>(kTagFocalKind),
        Setting<&ClipViewComponent::mFeather>(kTagFeather)
            .ShownAs(kFieldFeather, "Feather", FieldType::Float)
            .Applies([](ClipViewComponent& kind, const Row&, const FieldInstance& field, int)
                     { kind.mFeather = field.value.number < 0.0f ? 0.0f : field.value.number; }),
        LowBitFlagSetting<&ClipViewComponent::mPassClicksThrough>(kTagPassClicks)
            .ShownAs(kFieldPassClicks, "Pass clicks through", FieldType::Boolean),
    };
    static const SettingTable<ClipViewComponent> table(
        ComponentFacts(MakeTypeID("CLPV"), "Clipped View",
                       "Draws objects under the focal point into a region defined by this object."),
        rows);
    return table;
}

int32_t& ClipViewComponent::FocalKindWord(FieldInstance& field)
{
    return field.listSource;
}

int32_t ClipViewComponent::FocalKindWord(const FieldInstance& field)
{
    return field.listSource;
}

void ClipViewComponent::Init()
{
    ComponentKind::Init();
    mMeshFeather = -1.0f;
    if (FieldInstance* focal = FindField(FieldArray(), *Settings().Description(), kFieldFocal))
    {
        focal->referenceMode = kReferenceModeSceneObjects;
    }
}
} // namespace Tvr
