#include "engine/components/NetworkComponent.h"

#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"

namespace Tvr
{
namespace
{
constexpr int32_t kFieldOwner = MakeTypeID("OWNS");

const char* const kSlots[] = {"Host (Player 0)", "Player 1", "Player 2", "Player 3",
                              "Player 4",        "Player 5", "Player 6", "Player 7"};
const FieldInfo kFields[] = {
    {kFieldOwner, "Owner Slot", FieldType::StringList, kSlots, 8, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
};
const StructDescription sDescription = {MakeTypeID("NETC"), "Network",
                                        "Marks this object and its children as synchronized across all clients.", 1,
                                        kFields};
} // namespace

NetworkComponent::NetworkComponent() : mFields(sDescription) {}

NetworkComponent::~NetworkComponent() = default;

void NetworkComponent::Init()
{
    mOwnerSlot = 0;
    mFields.Make();
}

void NetworkComponent::Shutdown()
{
    mFields.Free();
}

FieldInstance* NetworkComponent::GetInfo(bool duplicate)
{
    FieldInstance* fields = mFields.Data();
    if (FieldInstance* owner = mFields.Find(fields, kFieldOwner))
    {
        owner->value.integer = static_cast<int32_t>(mOwnerSlot);
    }
    return mFields.Give(duplicate);
}

void NetworkComponent::UpdateInfo(const FieldInstance* fields)
{
    if (!mFields.Accepts(fields))
    {
        return;
    }
    if (const FieldInstance* owner = mFields.Find(fields, kFieldOwner))
    {
        mOwnerSlot = static_cast<uint32_t>(owner->value.integer);
    }
}

const StructDescription* NetworkComponent::Describe()
{
    return &sDescription;
}

int NetworkComponent::Serialize(Handle<Archive> archive, int parent, bool) const
{
    return archive.Valid() ? archive->AddValue(static_cast<int>(kTypeIdentifier), parent, mOwnerSlot) : -1;
}

void NetworkComponent::Deserialize(Handle<Archive> archive, int entry)
{
    if (archive.Valid() && entry >= 0)
    {
        archive->ReadValue(entry, mOwnerSlot);
    }
}
} // namespace Tvr
