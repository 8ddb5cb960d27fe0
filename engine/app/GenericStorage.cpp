#include "engine/app/GenericStorage.h"

#include "engine/core/UniqueResource.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <new>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Tvr
{
namespace
{
size_t RealWrite(const uint8_t* data, size_t size, std::FILE* file)
{
    return std::fwrite(data, 1, size, file);
}

std::atomic<GenericStorage::WriteFunction> gWriteFunction{&RealWrite};

} // namespace

void GenericStorage::SetWriteFunctionForTesting(WriteFunction write)
{
    gWriteFunction.store(write != nullptr ? write : &RealWrite);
}

std::string GenericStorage::OSPath(const char* name)
{
    std::string path = SanitizePath(name);
    // Project data written on Windows may carry '\' between folders; on this system only '/' separates
    // them, and no file name of ours contains a backslash, so it is read as a separator.
    for (char& c : path)
    {
        if (c == '\\')
        {
            c = '/';
        }
    }
    return path;
}

namespace
{
// Where Save writes: the file itself, or, when the path is a symbolic link to an existing file, that file,
// so that replacing it keeps the link.
std::string ResolveTarget(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
    {
        if (char* resolved = realpath(path.c_str(), nullptr))
        {
            std::string target(resolved);
            std::free(resolved);
            return target;
        }
    }
    return path;
}

void CloseDirectory(DIR* directory)
{
    closedir(directory);
}
using DirectoryHandle = UniqueResource<DIR*, CloseDirectory>;

constexpr char kTemporaryMarker[] = ".tmp-";

// The process id of a name Save gave a temporary file ("<file>.tmp-<process id>-<n>"), or 0 for any
// other name.
pid_t TemporaryFileProcess(const std::string& name)
{
    const size_t marker = name.rfind(kTemporaryMarker);
    if (marker == std::string::npos || marker == 0)
    {
        return 0;
    }
    const char* digits = name.c_str() + marker + sizeof(kTemporaryMarker) - 1;
    uint64_t process = 0;
    const char* p = digits;
    for (; *p >= '0' && *p <= '9' && process <= std::numeric_limits<pid_t>::max(); ++p)
    {
        process = process * 10 + static_cast<uint64_t>(*p - '0');
    }
    if (p == digits || *p != '-' || process == 0 || process > std::numeric_limits<pid_t>::max())
    {
        return 0;
    }
    const char* counter = p + 1;
    for (p = counter; *p >= '0' && *p <= '9'; ++p)
    {
    }
    return p != counter && *p == '\0' ? static_cast<pid_t>(process) : 0;
}

bool ProcessRuns(pid_t process)
{
    return process == getpid() ? false : kill(process, 0) == 0 || errno == EPERM;
}

// A new file beside target, opened for writing, created with the default permissions (or the old file's,
// when there is one). Null when none can be created.
std::FILE* CreateTemporaryBeside(const std::string& target, std::string& temporaryPath)
{
    static std::atomic<unsigned> sCounter{0};
    struct stat old;
    const bool hasOld = stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        temporaryPath =
            target + kTemporaryMarker + std::to_string(getpid()) + "-" + std::to_string(sCounter.fetch_add(1));
        const int fd = open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
        {
            if (errno == EEXIST)
            {
                continue;
            }
            return nullptr;
        }
        if (hasOld)
        {
            fchmod(fd, old.st_mode & 07777);
        }
        std::FILE* file = fdopen(fd, "wb");
        if (file == nullptr)
        {
            close(fd);
            unlink(temporaryPath.c_str());
        }
        return file;
    }
    return nullptr;
}
} // namespace

std::vector<std::string> GenericStorage::RemoveAbandonedTemporaries(const char* folder)
{
    std::vector<std::string> removed;
    if (folder == nullptr || folder[0] == '\0')
    {
        return removed;
    }
    DirectoryHandle directory(opendir(OSPath(folder).c_str()));
    if (!directory)
    {
        return removed;
    }
    while (const dirent* entry = readdir(directory.Get()))
    {
        const std::string name = entry->d_name;
        const pid_t process = TemporaryFileProcess(name);
        struct stat info;
        // Relative to the folder's own descriptor, and without following links: only the file itself.
        if (process == 0 || ProcessRuns(process) ||
            fstatat(dirfd(directory.Get()), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
        {
            continue;
        }
        if (unlinkat(dirfd(directory.Get()), name.c_str(), 0) == 0)
        {
            std::string path = OSPath(folder);
            removed.push_back(path + (path.empty() || path.back() == '/' ? "" : "/") + name);
        }
    }
    return removed;
}

bool GenericStorage::Save(const char* name, const uint8_t* data, size_t size)
{
    if (name == nullptr || data == nullptr || size == 0)
    {
        return false;
    }
    std::string target;
    std::string temporaryPath;
    try
    {
        target = ResolveTarget(OSPath(name));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    FileHandle file(CreateTemporaryBeside(target, temporaryPath));
    if (!file)
    {
        return false;
    }
    const WriteFunction write = gWriteFunction.load();
    bool written = write(data, size, file.Get()) == size;
    written = std::fflush(file.Get()) == 0 && written;
    written = fsync(fileno(file.Get())) == 0 && written;
    // Closing can be where a write fails: its result counts.
    written = std::fclose(file.Detach()) == 0 && written;
    if (!written || std::rename(temporaryPath.c_str(), target.c_str()) != 0)
    {
        unlink(temporaryPath.c_str());
        return false;
    }
    return true;
}

bool GenericStorage::Load(const char* name, uint8_t** data, uint64_t* size)
{
    if (name == nullptr || data == nullptr || size == nullptr)
    {
        return false;
    }
    FileHandle file;
    try
    {
        file.Reset(std::fopen(OSPath(name).c_str(), "rb"));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    if (!file)
    {
        return false;
    }
    struct stat info;
    // Lengths reach callers as signed 32-bit values: files of 2 GiB or more are beyond this storage.
    if (fstat(fileno(file.Get()), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        info.st_size > std::numeric_limits<int32_t>::max())
    {
        return false;
    }
    const size_t length = static_cast<size_t>(info.st_size);
    // At least one byte, so that an empty file still hands out a buffer the caller can free.
    uint8_t* buffer = new (std::nothrow) uint8_t[length > 0 ? length : 1];
    if (buffer == nullptr)
    {
        return false;
    }
    const size_t read = length > 0 ? std::fread(buffer, 1, length, file.Get()) : 0;
    file.Reset();
    if (read != length)
    {
        delete[] buffer;
        return false;
    }
    *data = buffer;
    *size = length;
    return true;
}

bool GenericStorage::Exists(const char* name)
{
    if (name == nullptr)
    {
        return false;
    }
    // The name as passed: no "file://" is taken off here, unlike Load and Save.
    std::string path(name);
    for (char& c : path)
    {
        if (c == '\\')
        {
            c = '/';
        }
    }
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

void GenericStorage::StartLoad(const char* name)
{
    if (name == nullptr)
    {
        return;
    }
    // The file is read before the lock is taken, so that loads of different files overlap.
    ResultData record;
    record.error = !Load(name, &record.data, &record.size);
    if (record.error)
    {
        record.data = nullptr;
        record.size = 0;
    }
    try
    {
        ScopedObjectMutex lock(mRecordMutex);
        // A record being replaced may already have handed its buffer to a caller that has not yet called
        // CompleteLoad, so its buffer is not freed here.
        mLoadRecords.insert_or_assign(std::string(name), record);
    }
    catch (const std::bad_alloc&)
    {
        delete[] record.data;
    }
}

bool GenericStorage::LoadComplete(const char* name, uint8_t** data, uint64_t* size)
{
    if (name == nullptr || data == nullptr || size == nullptr)
    {
        return false;
    }
    ScopedObjectMutex lock(mRecordMutex);
    const auto it = mLoadRecords.find(std::string_view(name));
    if (it == mLoadRecords.end())
    {
        return false;
    }
    *data = it->second.data;
    *size = it->second.size;
    return true;
}

bool GenericStorage::LoadError(const char* name)
{
    if (name == nullptr)
    {
        return false;
    }
    ScopedObjectMutex lock(mRecordMutex);
    const auto it = mLoadRecords.find(std::string_view(name));
    return it != mLoadRecords.end() && it->second.error;
}

void GenericStorage::CompleteLoad(const char* name, bool freeData)
{
    if (name == nullptr)
    {
        return;
    }
    ScopedObjectMutex lock(mRecordMutex);
    const auto it = mLoadRecords.find(std::string_view(name));
    if (it == mLoadRecords.end())
    {
        return;
    }
    if (freeData)
    {
        delete[] it->second.data;
    }
    mLoadRecords.erase(it);
}

void GenericStorage::Shutdown()
{
    // Records still here were never completed: nobody took their buffers over.
    ScopedObjectMutex lock(mRecordMutex);
    for (auto& [name, record] : mLoadRecords)
    {
        delete[] record.data;
    }
    mLoadRecords.clear();
}
} // namespace Tvr
