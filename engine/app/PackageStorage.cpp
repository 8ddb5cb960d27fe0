#include "engine/app/PackageStorage.h"

#include "engine/app/FileProblems.h"
#include "engine/core/Log.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tvr
{
void PackageStorage::Init()
{
    ScopedObjectMutex lock(mPackageMutex);
    mSourceFile = -1;
    mSourcePackage.Close();
    mOutputPackage = mtar_t{};
    mOutputOpen = false;
    mOutputDirectory.clear();
}

void PackageStorage::Shutdown()
{
    {
        ScopedObjectMutex lock(mPackageMutex);
        CloseSourceLocked();
        CommitLocked();
        mOutputDirectory.clear();
    }
    GenericStorage::Shutdown();
}

void PackageStorage::CloseSourceLocked()
{
    mSourcePackage.Close();
    // Members mapped earlier keep the mapping alive; only this storage's hold on it ends here.
    mSourceMapping.reset();
    mSourceMappingSize = 0;
    if (mSourceFile >= 0)
    {
        close(mSourceFile);
        mSourceFile = -1;
    }
}

bool PackageStorage::AddSourcePackage(const char* path)
{
    ScopedObjectMutex lock(mPackageMutex);
    CloseSourceLocked();
    if (path == nullptr)
    {
        return false;
    }
    // Without waiting: opening a FIFO (or a device) for reading could block until something writes to it.
    // Only a regular file is a package.
    mSourceFile = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info = {};
    if (mSourceFile < 0 || fstat(mSourceFile, &info) != 0 || !S_ISREG(info.st_mode) || !mSourcePackage.OpenFile(path))
    {
        CloseSourceLocked();
        return false;
    }
    if (!mSourcePackage.GetDamage().empty())
    {
        // The members read before the damage stay usable: the game goes on without the rest.
        TVR_REPORT_FILE_PROBLEM("Package %s is damaged: %s", path, mSourcePackage.GetDamage().c_str());
    }
    return true;
}

bool PackageStorage::AddSourcePackageFromBuffer(const void* buffer, size_t size)
{
    ScopedObjectMutex lock(mPackageMutex);
    CloseSourceLocked();
    if (!mSourcePackage.OpenBuffer(buffer, size))
    {
        return false;
    }
    if (!mSourcePackage.GetDamage().empty())
    {
        TVR_REPORT_FILE_PROBLEM("Package in memory is damaged: %s", mSourcePackage.GetDamage().c_str());
    }
    return true;
}

bool PackageStorage::ReadFileMember(const CachedEntry& entry, uint8_t*& data)
{
    // At least one byte, so that an empty member still hands out a buffer the caller can free.
    uint8_t* buffer = new (std::nothrow) uint8_t[entry.size > 0 ? entry.size : 1];
    if (buffer == nullptr)
    {
        return false;
    }
    off_t offset = static_cast<off_t>(entry.headerPosition) + MTAR_RECORD_SIZE;
    size_t done = 0;
    while (done < entry.size)
    {
        const ssize_t got = pread(mSourceFile, buffer + done, entry.size - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        if (got <= 0)
        {
            // The package ends inside the member: its data cannot be read in full.
            delete[] buffer;
            return false;
        }
        done += static_cast<size_t>(got);
    }
    data = buffer;
    return true;
}

bool PackageStorage::PackageLoaded() const
{
    ScopedObjectMutex lock(mPackageMutex);
    return mSourcePackage.IsOpen();
}

void PackageStorage::RebuildDirectoryCache()
{
    ScopedObjectMutex lock(mPackageMutex);
    mSourcePackage.RebuildDirectoryCache();
}

bool PackageStorage::IsSafeMemberName(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.front() == '\\' || (name.size() >= 2 && name[1] == ':'))
    {
        return false;
    }
    size_t start = 0;
    while (start <= name.size())
    {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
        {
            end = name.size();
        }
        if (name.substr(start, end - start) == "..")
        {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool PackageStorage::Load(const char* name, uint8_t** data, uint64_t* size)
{
    if (name == nullptr || data == nullptr || size == nullptr || !IsSafeMemberName(name))
    {
        return false;
    }
    ScopedObjectMutex lock(mPackageMutex);
    if (mSourceFile >= 0)
    {
        const CachedEntry* entry = mSourcePackage.Find(name);
        uint8_t* buffer = nullptr;
        if (entry == nullptr || !ReadFileMember(*entry, buffer))
        {
            return false;
        }
        *data = buffer;
        *size = entry->size;
        return true;
    }
    std::unique_ptr<unsigned char[]> buffer;
    uint32_t length = 0;
    if (!mSourcePackage.ReadMember(name, buffer, length))
    {
        return false;
    }
    *data = buffer.release();
    *size = length;
    return true;
}

std::shared_ptr<const uint8_t> PackageStorage::Map(const char* name, uint64_t* size)
{
    if (name == nullptr || size == nullptr || !IsSafeMemberName(name))
    {
        return nullptr;
    }
    ScopedObjectMutex lock(mPackageMutex);
    if (mSourceFile < 0)
    {
        // A package in memory belongs to its caller, who may free it while the bytes are still held.
        return nullptr;
    }
    const CachedEntry* entry = mSourcePackage.Find(name);
    if (entry == nullptr || entry->size == 0)
    {
        return nullptr;
    }
    if (mSourceMapping == nullptr)
    {
        struct stat info = {};
        if (fstat(mSourceFile, &info) != 0 || info.st_size <= 0)
        {
            return nullptr;
        }
        const size_t length = static_cast<size_t>(info.st_size);
        void* base = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, mSourceFile, 0);
        if (base == MAP_FAILED)
        {
            return nullptr;
        }
        mSourceMapping =
            std::shared_ptr<const uint8_t>(static_cast<const uint8_t*>(base), [length](const uint8_t* mapped)
                                           { munmap(const_cast<uint8_t*>(mapped), length); });
        mSourceMappingSize = length;
    }
    const uint64_t start = static_cast<uint64_t>(entry->headerPosition) + MTAR_RECORD_SIZE;
    if (start > mSourceMappingSize || entry->size > mSourceMappingSize - start)
    {
        // The package ends inside the member: the usual load reports it.
        return nullptr;
    }
    *size = entry->size;
    // Shares the mapping's ownership and points at the member inside it.
    return std::shared_ptr<const uint8_t>(mSourceMapping, mSourceMapping.get() + start);
}

bool PackageStorage::Exists(const char* name)
{
    if (name == nullptr || !IsSafeMemberName(name))
    {
        return false;
    }
    ScopedObjectMutex lock(mPackageMutex);
    return mSourcePackage.Exists(name) || mOutputDirectory.find(name) != mOutputDirectory.end();
}

bool PackageStorage::SetOutputPackage(const char* path)
{
    if (path == nullptr)
    {
        return false;
    }
    ScopedObjectMutex lock(mPackageMutex);
    CommitLocked();
    mOutputDirectory.clear();
    mOutputOpen = mtar_open(&mOutputPackage, path, "wb") == MTAR_ESUCCESS;
    return mOutputOpen;
}

bool PackageStorage::OutputPackageOpened() const
{
    ScopedObjectMutex lock(mPackageMutex);
    return mOutputOpen;
}

bool PackageStorage::Save(const char* name, const uint8_t* data, size_t size)
{
    // An empty member is a valid part of a package (an empty text file, say), so size 0 is written.
    if (name == nullptr || (data == nullptr && size > 0) || size > std::numeric_limits<uint32_t>::max() ||
        !IsSafeMemberName(name))
    {
        return false;
    }
    ScopedObjectMutex lock(mPackageMutex);
    if (!mOutputOpen)
    {
        return false;
    }
    const unsigned position = mOutputPackage.pos;
    const unsigned length = static_cast<unsigned>(size);
    const bool written = mtar_write_file_header(&mOutputPackage, name, length) == MTAR_ESUCCESS &&
                         mtar_write_data(&mOutputPackage, data, length) == MTAR_ESUCCESS;
    if (!written)
    {
        // Back to where the member began: the next member or the end marker overwrites the partial one, so
        // the package stays readable.
        mtar_seek(&mOutputPackage, position);
        return false;
    }
    try
    {
        mOutputDirectory.insert_or_assign(std::string(name), CachedEntry{position, length});
    }
    catch (const std::bad_alloc&)
    {
        // The member is in the package; only Exists will not know of it.
    }
    return true;
}

void PackageStorage::CommitToDisk()
{
    ScopedObjectMutex lock(mPackageMutex);
    CommitLocked();
}

void PackageStorage::CommitLocked()
{
    if (!mOutputOpen)
    {
        return;
    }
    const int finalized = mtar_finalize(&mOutputPackage);
    const int closed = mtar_close(&mOutputPackage);
    mOutputOpen = false;
    // Nobody can be told through a result here, and an export that lost its end marker is unreadable.
    if (finalized != MTAR_ESUCCESS || closed != MTAR_ESUCCESS)
    {
        TVR_LOG_MESSAGE("Package: the output package could not be finished: %s",
                        mtar_strerror(finalized != MTAR_ESUCCESS ? finalized : closed));
    }
}
} // namespace Tvr
