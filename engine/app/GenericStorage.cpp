#include "engine/app/GenericStorage.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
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

bool GenericStorage::Save(const char* name, const uint8_t* data, size_t size)
{
    (void)name;
    (void)data;
    (void)size;
    return false;
}

bool GenericStorage::Load(const char* name, uint8_t** data, uint64_t* size)
{
    (void)name;
    (void)data;
    (void)size;
    return false;
}

bool GenericStorage::Exists(const char* name)
{
    (void)name;
    return false;
}

void GenericStorage::StartLoad(const char* name)
{
    (void)name;
}

bool GenericStorage::LoadComplete(const char* name, uint8_t** data, uint64_t* size)
{
    (void)name;
    (void)data;
    (void)size;
    return false;
}

bool GenericStorage::LoadError(const char* name)
{
    (void)name;
    return false;
}

void GenericStorage::CompleteLoad(const char* name, bool freeData)
{
    (void)name;
    (void)freeData;
}

void GenericStorage::Shutdown() {}
} // namespace Tvr
