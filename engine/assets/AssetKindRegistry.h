#pragma once
// The asset kinds by file type: one entry per kind, filled by the top-level set-up (RegisterTypes) and
// read by GetOrCreateAssetByType. The asset database includes no asset kind.
//
// Adding an asset kind: write the class in engine/assets (or the folder whose objects it holds) and add
// one line to RegisterAssetTypes in engine/setup/RegisterTypes.cpp:
//     AssetKindRegistry::Register<MyAsset>(FileType::MyKind);
// A file type without an entry makes no asset.

#include "engine/assets/AssetDatabase.h"

namespace Tvr
{
class AssetKindRegistry
{
public:
    // Finds the kind's asset under the path in the database, or creates and registers one.
    using Creator = Handle<Asset> (*)(AssetDatabase& database, const char* path);

    // Main thread, before the first asset is made (RegisterTypes runs it once per process). A later
    // registration for the same file type replaces the earlier one.
    static void Register(FileType::FileType type, Creator creator);
    template <class T> static void Register(FileType::FileType type) { Register(type, &GetOrCreate<T>); }
    // Null for a file type without a kind.
    static Creator Find(FileType::FileType type);

private:
    template <class T> static Handle<Asset> GetOrCreate(AssetDatabase& database, const char* path)
    {
        return Handle<Asset>(database.GetOrCreateAsset<T>(path).Get());
    }
};
} // namespace Tvr
