#pragma once

#include "engine/core/Handle.h"
#include "engine/core/ObjectTracker.h"
#include "engine/scene/GameComponent.h"

#include <cstdint>

namespace Tvr
{
// A registered component kind whose behaviour is not built yet. It keeps the entry it was read from, with
// every child, byte for byte, and writes it back unchanged, so that scenes pass through the engine without
// loss; a new one writes the kind's entry without settings. It knows its kind's display name, and has no
// fields.
class PendingComponent : public GameComponent
{
public:
    explicit PendingComponent(uint32_t type) : mType(type) {}

    template <uint32_t Type> static Object* Factory(int pool)
    {
        return ObjectTracker::CreateObject<PendingComponent>(pool, Type);
    }

    uint32_t GetTypeIdentifier() const override { return mType; }
    // A description without fields that carries the kind's display name; null for a kind without one.
    const StructDescription* Describe() override;
    // The kind's display name; null when it has none or the kind is not one of the pending kinds.
    static const char* GetDisplayName(uint32_t type);

    int Serialize(Handle<Archive> archive, int parent, bool forPlay) const override;
    void Deserialize(Handle<Archive> archive, int entry) override;

private:
    uint32_t mType = 0;
    // The entry as read, as the only root of an archive of its own; empty until read.
    Handle<Archive> mStored;
};
} // namespace Tvr
