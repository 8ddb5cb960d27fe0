#include "engine/app/StorageInterface.h"

#include <cstring>

namespace Tvr
{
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
