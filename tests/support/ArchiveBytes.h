#pragma once
// Archives as the bytes a file holds (header-only: every suite links the core).

#include "engine/core/Archive.h"
#include "engine/core/Handle.h"

#include <vector>

namespace Tvr::Test
{
inline std::vector<unsigned char> EncodeArchive(Archive& archive)
{
    unsigned char* data = nullptr;
    size_t length = 0;
    archive.EncodeBuffer(&data, length);
    std::vector<unsigned char> bytes(data, data + length);
    delete[] data;
    return bytes;
}

inline std::vector<unsigned char> EncodeArchive(const Handle<Archive>& archive)
{
    return EncodeArchive(*archive.Get());
}
} // namespace Tvr::Test
