/*
 * Keeps the process-wide list of processor entries in registration order and decides by stage
 * which of them a scene creates.
 */
#include "engine/scene/ProcessorRegistry.h"

namespace Tvr
{
namespace
{
std::vector<ProcessorEntry>& Entries()
{
    // Built on first use and never deleted, so the list stays usable while other static objects
    // are destroyed.
    static std::vector<ProcessorEntry>* sEntries = new std::vector<ProcessorEntry>();
    return *sEntries;
}
} // namespace

void ProcessorRegistry::Register(const ProcessorEntry& entry)
{
    if (entry.factory != nullptr)
    {
        Entries().push_back(entry);
    }
}

const std::vector<ProcessorEntry>& ProcessorRegistry::GetEntries()
{
    return Entries();
}

bool ProcessorRegistry::RunsOn(const ProcessorEntry& entry, bool editorStage)
{
    switch (entry.stage)
    {
    case ProcessorStage::All:
        return true;
    case ProcessorStage::Game:
        return !editorStage;
    case ProcessorStage::EditorStage:
        return editorStage;
    }
    return false;
}
} // namespace Tvr
