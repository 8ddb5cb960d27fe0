#include "engine/components/ClickableComponent.h"

#include "engine/core/CoreFwd.h"
#include "engine/core/ObjectTracker.h"
#include "engine/sequence/ActionSequence.h"

namespace Tvr
{
namespace
{
constexpr int32_t kFieldType = MakeTypeID("CLTP");
constexpr int32_t kFieldActions = MakeTypeID("CLAT");
constexpr int32_t kFieldDragStart = MakeTypeID("CLDS");
constexpr int32_t kFieldDragging = MakeTypeID("CLDI");
constexpr int32_t kFieldDragEnd = MakeTypeID("CLDE");
constexpr int kTagSequence = MakeTypeID("ATSQ");

const char* const kTypes[] = {"Click", "Double Click", "Button Down", "Button Up", "Hover On", "Hover Off", "Drag"};
const int32_t kNotDrag[] = {0, 1, 2, 3, 4, 5};
const int32_t kDrag[] = {6};
} // namespace

const SettingTable<ClickableComponent>& ClickableComponent::Settings()
{
    using Self = ClickableComponent;
    static const SettingRow<ClickableComponent> rows[] = {
        Setting<&Self::mClickType>(kSettingPayload)
            .ShownAs(kFieldType, "Type", FieldType::StringList)
            .ChoicesOf(kTypes, 7)
            .Flags(kSettingKeepWhenMissing),
        ChildSequenceSetting<&Self::mActions>(kTagSequence)
            .ShownAs(kFieldActions, "Actions", FieldType::ActionObject)
            .When(kFieldType, kNotDrag),
        SequenceSetting<&Self::mDragStartActions>(kTagDragStart)
            .ShownAs(kFieldDragStart, "Drag Start Action", FieldType::ActionObject)
            .When(kFieldType, kDrag)
            .Flags(kSettingKeepWhenMissing),
        // The main sequence again: for the type Drag it is the one run while dragging.
        SequenceField<&Self::mActions>()
            .ShownAs(kFieldDragging, "Dragging Action", FieldType::ActionObject)
            .When(kFieldType, kDrag),
        SequenceSetting<&Self::mDragEndActions>(kTagDragEnd)
            .ShownAs(kFieldDragEnd, "Drag End Action", FieldType::ActionObject)
            .When(kFieldType, kDrag)
            .Flags(kSettingKeepWhenMissing),
    };
    static const SettingTable<ClickableComponent> table(
        ComponentFacts(MakeTypeID("CLIK"), "Clickable", nullptr, SettingEntryForm::Payload), rows);
    return table;
}

void ClickableComponent::Init()
{
    ComponentKind::Init();
    mActions = ActionSequence::Create(GetPool());
    mDragStartActions = ActionSequence::Create(GetPool());
    mDragEndActions = ActionSequence::Create(GetPool());
}
} // namespace Tvr
