/*
 * Two helpers shared by the storages: one encodes an archive and passes the bytes to the virtual
 * Save, the other steps over a URL prefix without allocating.
 */
#include "engine/app/StorageInterface.h"

#include "engine/core/Archive.h"

#include <cstring>

namespace Tvr
{
bool StorageInterface::SaveArchive(const char* name, Archive& archive)
{
    unsigned char* bytes = nullptr;
    size_t length = 0;
    archive.EncodeBuffer(&bytes, length);
    const bool saved = bytes != nullptr && Save(name, bytes, length);
    // Freed whether or not Save succeeded; delete[] on null does nothing.
    delete[] bytes;
    return saved;
}

const char* StorageInterface::SanitizePath(const char* path)
{
    constexpr const char* kFilePrefix = "file://";
    constexpr size_t kFilePrefixLength = 7;
    if (path != nullptr && std::strncmp(path, kFilePrefix, kFilePrefixLength) == 0)
    {
        return path + kFilePrefixLength;
    }
    return path;
}
} // namespace Tvr
