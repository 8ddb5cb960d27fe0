#pragma once

#include "engine/core/Handle.h"
#include "engine/scene/ProcessorKind.h"

#include <cstdint>
#include <set>

namespace Tvr
{
class Scene;
class SnippetAsset;

// Rebuilds the snippet instances of the current scene whose snippet has been reloaded, once per frame
// and before input and actions touch the objects. Keeps no state: the pending rebuild is the asset's
// refresh flag.
class SnippetProcessor : public ProcessorKind<MakeTypeID("SNIP"), "SnippetProcessor", ProcessorPhase::Phase1>
{
public:
    struct UniqueIDOrder
    {
        bool operator()(const HandleBase& a, const HandleBase& b) const { return a.GetUniqueID() < b.GetUniqueID(); }
    };
    // Each asset once, walked in ascending order of unique identifier.
    using SnippetSet = std::set<Handle<SnippetAsset>, UniqueIDOrder>;

    void Process() override;

    // Adds the snippet asset of every registered component that names one.
    void GetUniqueSnippets(SnippetSet& snippets) const;
    // Rebuilds, in the scene, the instances of every distinct snippet the components use, whether or not
    // a reload is pending. The scene calls it when it becomes current.
    void RefreshAllSnippets(const Handle<Scene>& scene);
    void SynchronizeWithScene(const Handle<Scene>& scene) override { RefreshAllSnippets(scene); }
};
} // namespace Tvr
