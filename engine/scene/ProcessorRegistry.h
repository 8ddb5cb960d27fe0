#pragma once
// The processor roster: one entry per processor kind, filled by the top-level set-up (RegisterTypes)
// and read by every scene as it starts. The scene includes no processor header; it creates each entry's
// processor through its factory, in registration order.
//
// Adding a processor kind: write the class in engine/processors (it derives from ProcessorKind, which
// states its type identifier, name and phase; a priority other than the default is an override) and add
// one line to RegisterProcessorTypes in engine/setup/RegisterTypes.cpp:
//     ProcessorRegistry::Register<MyProcessor>(ProcessorStage::Game);
// Registration order is creation order, and among processors of one phase and priority the order in
// which they run.

#include "engine/core/ObjectTracker.h"
#include "engine/scene/ComponentProcessor.h"

#include <cstdint>
#include <vector>

namespace Tvr
{
class Scene;

// Which stages create a processor kind.
enum class ProcessorStage : uint8_t
{
    // Every scene: the players' and the editor's own stage.
    All,
    // Scenes that run the game: players and play-in-editor players.
    Game,
    // Only the editor's own stage (editor builds): the editing aids.
    EditorStage,
};

struct ProcessorEntry
{
    ComponentProcessor* (*factory)(int pool) = nullptr;
    const char* name = nullptr;
    ComponentProcessor::ProcessPhase phase = ComponentProcessor::ProcessPhase::Phase2;
    int32_t priority = ComponentProcessor::kDefaultPriority;
    uint32_t typeIdentifier = ComponentProcessor::kNoComponentType;
    ProcessorStage stage = ProcessorStage::All;
};

class ProcessorRegistry
{
public:
    // Main thread, before the first scene starts (RegisterTypes runs it once per process).
    static void Register(const ProcessorEntry& entry);
    template <class T> static void Register(ProcessorStage stage);

    static const std::vector<ProcessorEntry>& GetEntries();
    // Whether a scene on that stage creates the entry's processor.
    static bool RunsOn(const ProcessorEntry& entry, bool editorStage);

private:
    template <class T> static ComponentProcessor* Create(int pool);
};

template <class T> ComponentProcessor* ProcessorRegistry::Create(int pool)
{
    return ObjectTracker::CreateObject<T>(pool);
}

template <class T> void ProcessorRegistry::Register(ProcessorStage stage)
{
    // The kind's constant answers come from a probe that never joins a pool, so that the class stays the
    // one place that states them.
    const T probe;
    ProcessorEntry entry;
    entry.factory = &Create<T>;
    entry.name = probe.GetName();
    entry.phase = probe.GetProcessPhase();
    entry.priority = probe.GetPhasePriority();
    entry.typeIdentifier = probe.GetTypeIdentifier();
    entry.stage = stage;
    Register(entry);
}
} // namespace Tvr
