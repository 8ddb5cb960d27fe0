#pragma once

#include "engine/core/Handle.h"
#include "engine/scene/ProcessorKind.h"

#include <cstdint>
#include <set>

namespace Tvr
{
class GameObject;

// Queues, for every enabled object with an active outline or drop shadow, the command records that tell
// the back end which layers form the outlined group, with which colour, width and shadow. Draws nothing
// itself.
class OutlineProcessor : public ProcessorKind<MakeTypeID("OUTL"), "OutlineProcessor", ProcessorPhase::Phase4>
{
public:
    void Process() override;

    // Adds the layer of every enabled descendant of the object, depth first; a disabled child's subtree
    // is left out whole.
    static void CollectChildLayers(const Handle<GameObject>& object, std::set<int>& layers);
};
} // namespace Tvr
