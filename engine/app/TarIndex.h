#pragma once
// The directory of a tar package opened for reading: every member's header position and size, found once
// by walking the headers, so that a load seeks straight to its member. Names are matched byte for byte as
// stored in the package; nothing is normalised. Not thread-safe: the archive is one stream with one
// position, so the owner serialises every call.

#include "engine/app/Tar.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Tvr
{
class TarIndex
{
public:
    struct CachedEntry
    {
        uint32_t headerPosition = 0;
        uint32_t size = 0;
    };

    TarIndex() = default;
    ~TarIndex();
    TarIndex(const TarIndex&) = delete;
    TarIndex& operator=(const TarIndex&) = delete;

    // Each closes the current package first. False when the package cannot be opened or its first header
    // is not valid; the index is then closed and empty.
    bool OpenFile(const char* path);
    // The buffer is not copied: it must stay alive and unchanged until Close or the next open.
    bool OpenBuffer(const void* buffer, size_t size);
    void Close();
    bool IsOpen() const { return mOpen; }
    bool IsMemory() const { return mBuffer != nullptr; }

    // Walks the headers from the start; a later member of the same name replaces the earlier one. The walk
    // ends at the end marker, at a header that is not valid, or at the end of the data, keeping what it read.
    void RebuildDirectoryCache();

    // What the last walk found wrong with the package, or "" when it ended at the end marker with every
    // member whole: a package cut short (inside a member's data, or before the end marker) or with a
    // damaged header. The members read before the damage stay listed.
    const std::string& GetDamage() const { return mDamage; }

    const CachedEntry* Find(std::string_view name) const;
    bool Exists(std::string_view name) const { return Find(name) != nullptr; }
    size_t Count() const { return mDirectoryCache.size(); }
    // Every member name, sorted byte by byte.
    std::vector<std::string> Names() const;

    // A copy of the member's data in a new buffer of exactly its size. False, with data reset, when the
    // member is unknown or its data cannot be read in full.
    bool ReadMember(std::string_view name, std::unique_ptr<unsigned char[]>& data, uint32_t& size);
    // The member's data inside the package's memory buffer, without copying. False for a package opened
    // from a file, an unknown member, or data that would run past the end of the buffer.
    bool MemberView(std::string_view name, const unsigned char*& data, uint32_t& size) const;

private:
    struct NameHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };

    bool FinishOpen(int err);
    // The member's data lies inside the package as it was when opened.
    bool InBounds(const CachedEntry& entry) const;

    mtar_t mTar;
    bool mOpen = false;
    const unsigned char* mBuffer = nullptr;
    uint64_t mSourceSize = 0;
    std::unordered_map<std::string, CachedEntry, NameHash, std::equal_to<>> mDirectoryCache;
    std::string mDamage;
};
} // namespace Tvr
