#include "engine/app/PackageStorage.h"

namespace Tvr
{
void PackageStorage::Init() {}

void PackageStorage::Shutdown() {}

bool PackageStorage::AddSourcePackage(const char* path)
{
    (void)path;
    return false;
}

bool PackageStorage::AddSourcePackageFromBuffer(const void* buffer, size_t size)
{
    (void)buffer;
    (void)size;
    return false;
}

bool PackageStorage::PackageLoaded() const
{
    return false;
}

void PackageStorage::RebuildDirectoryCache() {}

bool PackageStorage::Load(const char* name, uint8_t** data, uint64_t* size)
{
    (void)name;
    (void)data;
    (void)size;
    return false;
}

bool PackageStorage::Exists(const char* name)
{
    (void)name;
    return false;
}

bool PackageStorage::SetOutputPackage(const char* path)
{
    (void)path;
    return false;
}

bool PackageStorage::OutputPackageOpened() const
{
    return false;
}

bool PackageStorage::Save(const char* name, const uint8_t* data, size_t size)
{
    (void)name;
    (void)data;
    (void)size;
    return false;
}

void PackageStorage::CommitToDisk() {}

bool PackageStorage::IsSafeMemberName(std::string_view name)
{
    (void)name;
    return false;
}

void PackageStorage::CommitLocked() {}
} // namespace Tvr
