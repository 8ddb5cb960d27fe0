#include "engine/processors/ActionProcessor.h"

#include "engine/app/AppRoot.h"
#include "engine/sequence/ActionMonitor.h"

namespace Tvr
{
void ActionProcessor::Process()
{
    // The pause ends first, so that a break taken in an earlier frame releases its sequences in this pass.
    Handle<ActionMonitor> monitor = FindActionMonitor(GetPool());
    if (!monitor.Valid())
    {
        return;
    }
    monitor->ClearExecutionPaused();
    monitor = FindActionMonitor(GetPool());
    if (monitor.Valid())
    {
        monitor->UpdateActions();
    }
}
} // namespace Tvr
