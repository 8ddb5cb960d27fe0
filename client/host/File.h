#pragma once
// A file behind one interface: on disk (File_Disk) or in a byte buffer (File_Memory). Misuse and I/O
// failures are warnings through the host client; the object stays usable and nothing throws.

#include "client/host/HostFwd.h"

#include <cstddef>
#include <cstdint>

class File
{
public:
    virtual ~File() = default;

    virtual const char* GetName() const = 0;
    virtual const char* GetFullPath() const = 0;
    // Byte counts; 0 when nothing could be read or written.
    virtual size_t Read(void* buffer, size_t size) = 0;
    virtual long long ReadOffset(long long offset, void* buffer, size_t size) = 0;
    virtual size_t Write(const void* buffer, size_t size) = 0;
    virtual long long WriteOffset(long long offset, const void* buffer, size_t size) = 0;
    virtual uint64_t Length() const = 0;
    virtual void SetLength(size_t length) = 0;
    virtual long Tell() const = 0;
    // 0 on success, -1 on failure.
    virtual int Seek(long long offset, FileOrigin_t origin) = 0;
};
