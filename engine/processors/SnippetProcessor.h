#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
class Scene;

// Rebuilds the snippet instances whose snippet has been reloaded.
class SnippetProcessor : public ComponentProcessor
{
public:
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase1; }
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("SNIP")); }
    const char* GetName() const override { return "SnippetProcessor"; }

    // Re-instantiates, in the scene, the instances of every distinct snippet its components use,
    // whether or not a reload is pending.
    void RefreshAllSnippets(const Handle<Scene>& scene);
};
} // namespace Tvr
