#include "engine/components/NetworkComponent.h"

#include "engine/core/CoreFwd.h"

namespace Tvr
{
namespace
{

const char* const kSlots[] = {"Host (Player 0)", "Player 1", "Player 2", "Player 3",
                              "Player 4",        "Player 5", "Player 6", "Player 7"};
} // namespace

const SettingTable<NetworkComponent>& NetworkComponent::Settings()
{
    static const SettingRow<NetworkComponent> rows[] = {
        Setting<&NetworkComponent::mOwnerSlot>(kSettingPayload)
            .ShownAs("OWNS", "Owner Slot", FieldType::StringList)
            .ChoicesOf(kSlots, 8)
            .Flags(kSettingKeepWhenMissing),
    };
    static const SettingTable<NetworkComponent> table(
        ComponentFacts(static_cast<int32_t>(kTypeIdentifier), "Network",
                       "Marks this object and its children as synchronized across all clients.",
                       SettingEntryForm::Payload),
        rows);
    return table;
}
} // namespace Tvr
