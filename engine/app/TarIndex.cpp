/*
 * Opening a package walks its headers once into a map from name to header position and size, and
 * later lookups go through that map instead of the archive. A package comes from a file or from a
 * caller's buffer, and a non-null mBuffer marks the second case. Both ways of opening first close
 * the old package, then end in FinishOpen, which starts the walk. Reads from a file move the
 * shared position of mTar, while reads from a buffer are plain pointer arithmetic on the cached
 * positions.
 */
#include "engine/app/TarIndex.h"

#include "engine/core/Log.h"
#include "engine/core/MapUtilities.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>

namespace Tvr
{
TarIndex::~TarIndex()
{
    Close();
}

bool TarIndex::OpenFile(const char* path)
{
    Close();
    if (path == nullptr)
    {
        return false;
    }
    // The length bounds every member before a buffer is allocated for it, so a corrupt size cannot ask
    // for gigabytes from a small file.
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode))
    {
        return false;
    }
    mSourceSize = static_cast<uint64_t>(info.st_size);
    return FinishOpen(mtar_open(&mTar, path, "r"));
}

bool TarIndex::OpenBuffer(const void* buffer, size_t size)
{
    Close();
    if (buffer == nullptr)
    {
        return false;
    }
    mBuffer = static_cast<const unsigned char*>(buffer);
    mSourceSize = size;
    return FinishOpen(mtar_memory_open(&mTar, buffer, size));
}

bool TarIndex::FinishOpen(int err)
{
    if (err != MTAR_ESUCCESS)
    {
        mBuffer = nullptr;
        mSourceSize = 0;
        return false;
    }
    // Must be set before the walk, because RebuildDirectoryCache returns at once on an index that
    // is not open.
    mOpen = true;
    RebuildDirectoryCache();
    return true;
}

void TarIndex::Close()
{
    mDirectoryCache.clear();
    mDamage.clear();
    if (mOpen)
    {
        mtar_close(&mTar);
    }
    mOpen = false;
    mBuffer = nullptr;
    mSourceSize = 0;
}

void TarIndex::RebuildDirectoryCache()
{
    mDirectoryCache.clear();
    mDamage.clear();
    if (!mOpen)
    {
        return;
    }
    if (mtar_rewind(&mTar) != MTAR_ESUCCESS)
    {
        return;
    }
    int status = MTAR_ESUCCESS;
    size_t members = 0;
    std::string last;
    CachedEntry lastEntry;
    try
    {
        mtar_header_t header;
        while ((status = mtar_read_header(&mTar, &header)) == MTAR_ESUCCESS)
        {
            ++members;
            last = header.name;
            // mtar_read_header leaves the position at the header, so mTar.pos is still the start
            // of this member's header here.
            lastEntry = CachedEntry{mTar.pos, header.size};
            mDirectoryCache.insert_or_assign(last, lastEntry);
            if ((status = mtar_next(&mTar)) != MTAR_ESUCCESS)
            {
                break;
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        TVR_LOG_MESSAGE("Tar: out of memory after %zu package members; the rest are not listed",
                        mDirectoryCache.size());
    }
    // A whole package ends with a record of zeros after its last member's data.
    if (members > 0 && !InBounds(lastEntry))
    {
        mDamage = "it is cut short inside \"" + last + "\"";
    }
    else if (status == MTAR_EBADCHKSUM || status == MTAR_EBADHEADER)
    {
        mDamage = members > 0 ? "the header after \"" + last + "\" is damaged" : "its first header is damaged";
    }
    else if (status != MTAR_ENULLRECORD && status != MTAR_ESUCCESS)
    {
        mDamage = members > 0 ? "it is cut short after \"" + last + "\" (its end is missing)"
                              : "it is cut short before its first member";
    }
    mtar_rewind(&mTar);
}

const TarIndex::CachedEntry* TarIndex::Find(std::string_view name) const
{
    return FindMapped(mDirectoryCache, name);
}

std::vector<std::string> TarIndex::Names() const
{
    std::vector<std::string> names;
    names.reserve(mDirectoryCache.size());
    for (const auto& [name, entry] : mDirectoryCache)
    {
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool TarIndex::InBounds(const CachedEntry& entry) const
{
    // The sum is made in 64 bits because it can pass 4 GiB: a header at 4294966784 plus 512 would
    // wrap to 0 in 32 bits. Padding is not counted, so a 10-byte member at position 0 needs 522
    // bytes, not 1024.
    return static_cast<uint64_t>(entry.headerPosition) + MTAR_RECORD_SIZE + entry.size <= mSourceSize;
}

bool TarIndex::ReadMember(std::string_view name, std::unique_ptr<unsigned char[]>& data, uint32_t& size)
{
    data.reset();
    const CachedEntry* entry = Find(name);
    if (entry == nullptr || !mOpen || !InBounds(*entry))
    {
        return false;
    }
    // At least one byte, so that an empty member still hands out a buffer the caller can free.
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[entry->size > 0 ? entry->size : 1]);
    if (buffer == nullptr)
    {
        TVR_LOG_MESSAGE("Tar: out of memory for %u bytes of a package member", entry->size);
        return false;
    }
    if (mBuffer != nullptr)
    {
        std::memcpy(buffer.get(), mBuffer + entry->headerPosition + MTAR_RECORD_SIZE, entry->size);
    }
    else
    {
        mtar_header_t header;
        // The header is read again and its size compared, since the file may have changed after
        // the walk and the buffer was sized from the cached entry.
        const bool read = mtar_seek(&mTar, entry->headerPosition) == MTAR_ESUCCESS &&
                          mtar_read_header(&mTar, &header) == MTAR_ESUCCESS && header.size == entry->size &&
                          mtar_read_data(&mTar, buffer.get(), entry->size) == MTAR_ESUCCESS;
        if (!read)
        {
            mtar_rewind(&mTar);
            return false;
        }
    }
    // The outputs are filled only once the whole member has been read; on failure size keeps its
    // old value.
    data = std::move(buffer);
    size = entry->size;
    return true;
}

bool TarIndex::MemberView(std::string_view name, const unsigned char*& data, uint32_t& size) const
{
    const CachedEntry* entry = Find(name);
    if (entry == nullptr || mBuffer == nullptr || !InBounds(*entry))
    {
        return false;
    }
    // The view points into the caller's buffer, so it is valid only as long as that buffer is.
    data = mBuffer + entry->headerPosition + MTAR_RECORD_SIZE;
    size = entry->size;
    return true;
}
} // namespace Tvr
