#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectMutex.h"

#include <string>

namespace Tvr
{
class StorageInterface;

// The assets of an engine instance by path. Nothing is loaded until a storage is set.
class AssetDatabase : public Object
{
public:
    // Every later load reads through this storage; replaces an earlier one.
    void SetStorage(const Handle<StorageInterface>& storage);
    Handle<StorageInterface> GetStorage() const { return mStorage; }

private:
    // Guards the asset maps: worker threads finish loads while the main thread looks assets up.
    ObjectMutex mAssetMutex;
    Handle<StorageInterface> mStorage;
    std::string mProjectFolder;
};
} // namespace Tvr
