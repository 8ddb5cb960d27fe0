#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Handle.h"
#include "engine/scene/ComponentInterfaces.h"

#include <cstdint>
#include <string>

namespace Tvr
{
class SnippetAsset;

// Marks an object as part of a saved or placed snippet: the snippet asset it belongs to and the identifier
// the object had inside the snippet's own tree. The snippet finds its instances in a scene through these
// to rebuild them when its file changes. Editor documents only: a game exported for play carries none.
class SnippetComponent : public ComponentKind<SnippetComponent, MakeTypeID("SNIP")>, public SnippetMarker
{
public:
    // Both bases name the identifier; they agree.
    static constexpr uint32_t kTypeIdentifier = SnippetMarker::kTypeIdentifier;
    static constexpr int kTagAssetPath = MakeTypeID("SAPI");

    // The entry's payload is the source identifier; a 'SAPI' child holds the asset's path when an asset is
    // set. For play nothing is written (-1). Reading takes the source identifier, then loads the named
    // snippet through the engine instance's asset database; an entry without a payload reads nothing.
    // The defaults: source identifier 0, no asset.
    static const SettingTable<SnippetComponent>& Settings();
    void Shutdown() override;

    uint64_t GetSnippetObjectIdentifier() const override { return mSnippetObjectIdentifier; }
    void SetSnippetObjectIdentifier(uint64_t identifier) override { mSnippetObjectIdentifier = identifier; }
    Handle<SnippetAsset> GetSnippetAsset() const override { return mSnippetAsset; }
    void SetSnippetAsset(const Handle<SnippetAsset>& asset) override { mSnippetAsset = asset; }

    // A stored asset path as it is looked up: each run of slashes becomes one, and whatever follows the
    // first ".snip" is cut off (a backup name like "Bat.snip.bak" still finds "Bat.snip").
    static std::string NormalizeSnippetPath(const std::string& path);

private:
    uint64_t mSnippetObjectIdentifier = 0;
    Handle<SnippetAsset> mSnippetAsset;
};
} // namespace Tvr
