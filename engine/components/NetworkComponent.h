#pragma once

#include "engine/components/ComponentFields.h"
#include "engine/components/GameComponentKind.h"

#include <cstdint>

namespace Tvr
{
// Marks the object and its children as replicated from the instance of one session slot (0 the host,
// 1 to 7 the joined players).
class NetworkComponent : public GameComponentKind<NetworkComponent, MakeTypeID("NETC")>
{
public:
    NetworkComponent();
    ~NetworkComponent() override;
    void Init() override;
    void Shutdown() override;

    FieldInstance* GetInfo(bool duplicate) override;
    void UpdateInfo(const FieldInstance* fields) override;
    const StructDescription* Describe() override;

    // The entry's 4-byte payload is the owner slot; there are no children.
    int Serialize(Handle<Archive> archive, int parent, bool forPlay) const override;
    void Deserialize(Handle<Archive> archive, int entry) override;

    uint32_t GetOwnerSlot() const { return mOwnerSlot; }
    void SetOwnerSlot(uint32_t slot) { mOwnerSlot = slot; }

private:
    uint32_t mOwnerSlot = 0;
    ComponentFields mFields;
};
} // namespace Tvr
