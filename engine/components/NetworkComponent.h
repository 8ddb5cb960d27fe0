#pragma once

#include "engine/components/ComponentKind.h"

#include <cstdint>

namespace Tvr
{
// Marks the object and its children as replicated from the instance of one session slot (0 the host,
// 1 to 7 the joined players). The entry's 4-byte payload is the owner slot; there are no children.
class NetworkComponent : public ComponentKind<NetworkComponent, MakeTypeID("NETC")>
{
public:
    static const SettingTable<NetworkComponent>& Settings();

    uint32_t GetOwnerSlot() const { return mOwnerSlot; }
    void SetOwnerSlot(uint32_t slot) { mOwnerSlot = slot; }

private:
    uint32_t mOwnerSlot = 0;
};
} // namespace Tvr
