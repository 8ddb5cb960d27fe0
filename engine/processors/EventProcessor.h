#pragma once

#include "engine/scene/ProcessorKind.h"

#include <cstdint>

namespace Tvr
{
// Starts the sequences of event receivers when their event happens to the object: its first processed
// frame (Start, also on a disabled object, once in its life), every frame while it is enabled and its
// clock runs (Idle), a pending trigger (Trigger), and a change of its enabled state (Enabled, Disabled).
// Runs after the action processor, so a sequence started here takes its first step at once and is
// advanced from the next frame on. A sequence that is still running is never restarted. The memory of
// what was handled lives in the components, so the processor keeps nothing between frames.
class EventProcessor : public ProcessorKind<MakeTypeID("EVNT"), "EventProcessor", ProcessorPhase::Phase1>
{
public:
    void Process() override;
};
} // namespace Tvr
