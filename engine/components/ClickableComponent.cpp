#include "engine/components/ClickableComponent.h"

#include "engine/core/CoreFwd.h"
#include "engine/core/ObjectTracker.h"
#include "engine/sequence/ActionSequence.h"

namespace Tvr
{
namespace
{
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
            .ShownAs("CLTP", "Type", FieldType::StringList)
            .ChoicesOf(kTypes, 7)
            .Flags(kSettingKeepWhenMissing),
        ChildSequenceSetting<&Self::mActions>(kTagSequence)
            .ShownAs("CLAT", "Actions", FieldType::ActionObject)
            .When("CLTP", kNotDrag),
        SequenceSetting<&Self::mDragStartActions>(kTagDragStart)
            .ShownAs("CLDS", "Drag Start Action", FieldType::ActionObject)
            .When("CLTP", kDrag)
            .Flags(kSettingKeepWhenMissing),
        // The main sequence again: for the type Drag it is the one run while dragging.
        SequenceField<&Self::mActions>()
            .ShownAs("CLDI", "Dragging Action", FieldType::ActionObject)
            .When("CLTP", kDrag),
        SequenceSetting<&Self::mDragEndActions>(kTagDragEnd)
            .ShownAs("CLDE", "Drag End Action", FieldType::ActionObject)
            .When("CLTP", kDrag)
            .Flags(kSettingKeepWhenMissing),
    };
    static const SettingTable<ClickableComponent> table(
        ComponentFacts(MakeTypeID("CLIK"), "Clickable",
                       "Runs an action sequence when a pointer event of the chosen type (click, double click, button "
                       "down or up, hover on or off, drag) reaches the object.",
                       SettingEntryForm::Payload),
        rows);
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
