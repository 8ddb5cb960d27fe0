#pragma once

#include "engine/core/Handle.h"
#include "engine/scene/ComponentProcessor.h"

#include <cstdint>
#include <set>

namespace Tvr
{
class GameObject;

// Queues, for every enabled object with an active outline or drop shadow, the command records that tell
// the back end which layers form the outlined group, with which colour, width and shadow. Draws nothing
// itself.
class OutlineProcessor : public ComponentProcessor
{
public:
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase4; }
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("OUTL")); }
    const char* GetName() const override { return "OutlineProcessor"; }

    // Adds the layer of every enabled descendant of the object, depth first; a disabled child's subtree
    // is left out whole.
    static void CollectChildLayers(const Handle<GameObject>& object, std::set<int>& layers);
};
} // namespace Tvr
