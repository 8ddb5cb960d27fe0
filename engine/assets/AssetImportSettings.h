#pragma once

#include "engine/core/DescribableObject.h"
#include "engine/core/Handle.h"

#include <cstdint>

struct FieldInstance;
struct StructDescription;

namespace Tvr
{
class Archive;
class Asset;

// How one file becomes an asset (mip maps for an image, a flipbook's frame rate, an audio set's sounds).
// The project keeps one record per asset path and writes it into the project document under its type
// identifier; the decoder job applies it to the asset just before the asset decodes its bytes, on a
// worker thread. Everything else runs on the main thread.
class AssetImportSettings : public DescribableObject
{
public:
    // Copies the settings into the asset; the base does nothing.
    virtual void Apply(const Handle<Asset>& asset) {}
    // Whether a change of the settings needs the file decoded again.
    virtual bool SettingsChangeRequiresReload() const { return true; }
    // Writes one entry, typed by the kind, under the parent entry.
    virtual void Serialize(Handle<Archive> archive, int parent, bool forPlay) const = 0;
    // Reads the record from its entry; what the entry lacks keeps its default.
    virtual void Deserialize(Handle<Archive> archive, int entry) = 0;
    virtual const StructDescription* Describe() const = 0;
};
} // namespace Tvr
