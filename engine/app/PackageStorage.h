#pragma once
// A data package: a tar archive read from a file ("data.tvk") or from a buffer in memory, and a second tar
// that Save writes for an export. Names are tar member names, matched byte for byte: no prefix is taken
// off, no case is folded. The source package is one stream with one position, so Load, Exists and Save
// hold the package mutex throughout and reads of different members are serialised.

#include "engine/app/GenericStorage.h"
#include "engine/app/Tar.h"
#include "engine/app/TarIndex.h"
#include "engine/core/ObjectMutex.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Tvr
{
class PackageStorage : public GenericStorage
{
public:
    using CachedEntry = TarIndex::CachedEntry;

    void Init() override;
    // Empties the directory cache, closes the source package, then commits the output package.
    void Shutdown() override;

    // Each replaces the current source package. False when the package cannot be opened or its first
    // header is not valid: no source package is open afterwards.
    bool AddSourcePackage(const char* path);
    // The buffer is not copied and not freed: it must stay alive and unchanged while it is the source.
    bool AddSourcePackageFromBuffer(const void* buffer, size_t size);
    bool PackageLoaded() const;
    // Every member of the source package, and every member written with Save.
    void RebuildDirectoryCache();

    bool Load(const char* name, uint8_t** data, uint64_t* size) override;
    bool Exists(const char* name) override;
    // Members of a package file on disk, straight from a read-only mapping of the whole file: pages are
    // read in as they are touched, so a large member that is used a little (a font) costs little memory.
    std::shared_ptr<const uint8_t> Map(const char* name, uint64_t* size) override;

    // Commits any open output package first, then creates (or truncates) the tar file at path.
    bool SetOutputPackage(const char* path);
    bool OutputPackageOpened() const;
    // Appends a member to the output package; Exists reports it at once, before CommitToDisk.
    bool Save(const char* name, const uint8_t* data, size_t size) override;
    // Writes the end marker and closes the output package, when one is open.
    void CommitToDisk() override;

    // A member name that stays inside the folder a package is unpacked into: not empty, not absolute
    // ("/…", "\…", "X:…"), and no ".." component. Other names are neither listed nor written.
    static bool IsSafeMemberName(std::string_view name);

private:
    void CommitLocked();

    // Reads a member's data from the open package file, at its known place, in one call.
    bool ReadFileMember(const CachedEntry& entry, uint8_t*& data);
    void CloseSourceLocked();

    TarIndex mSourcePackage;
    // The source package file, read with positioned reads once the index has found the members; -1 for a
    // package in memory or none.
    int mSourceFile = -1;
    // The source package file mapped whole, made by the first Map; every mapped member shares it.
    std::shared_ptr<const uint8_t> mSourceMapping;
    uint64_t mSourceMappingSize = 0;
    mtar_t mOutputPackage;
    bool mOutputOpen = false;
    mutable ObjectMutex mPackageMutex;
    // Members written to the output package by Save: header position and size in that package.
    std::unordered_map<std::string, CachedEntry> mOutputDirectory;
};
} // namespace Tvr
