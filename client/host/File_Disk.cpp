/*
 * Backs the file interface with a C stdio stream. The constructor opens the stream, measures the
 * length and goes back to the start; if opening fails, mStream stays null and the methods here
 * return 0 or -1 without touching it. The offset forms seek and then use the plain Read or Write,
 * so they move the same position those use.
 */
#include "client/host/File_Disk.h"

#include "client/host/HostInternal.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/types.h>

namespace
{
// Both tables are indexed directly by the enum values, so their order must follow FileMode_t and
// FileOrigin_t.
constexpr const char* kModeMapping[] = {"rb", "wb", "r+b", "a+"};
constexpr int kSeekMapping[] = {SEEK_CUR, SEEK_END, SEEK_SET};

// Caps the reported count only: 3,000,000,000 bytes moved are returned as 2,147,483,647.
int32_t Narrow(size_t count)
{
    return count > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(count);
}
} // namespace

File_Disk::File_Disk(const char* name, const char* fullPath, FileMode_t mode, bool create)
    : mName(name != nullptr ? name : ""), mFullPath(fullPath != nullptr ? fullPath : ""), mMode(mode)
{
    // The unsigned cast turns a negative mode into a huge one, so one comparison guards the table
    // lookup at both ends.
    if (static_cast<uint32_t>(mode) > FILE_MODE_APPEND)
    {
        WarnThroughClient(" %s Invalid file open mode", "File_Disk");
        return;
    }
    mStream = std::fopen(mFullPath.c_str(), kModeMapping[mode]);
    // "r+b" is tried first because it keeps existing contents; "w+b" would empty the file, so it
    // runs only after that open fails.
    if (mStream == nullptr && create && mode == FILE_MODE_READ_WRITE)
    {
        mStream = std::fopen(mFullPath.c_str(), "w+b");
    }
    if (mStream == nullptr)
    {
        // Saved before anything else is called, since later library calls may overwrite errno.
        const int error = errno;
        WarnThroughClient("Failed to open %s (%d: %s)", mName.c_str(), error, std::strerror(error));
        return;
    }
    const long position = Tell();
    if (fseeko(mStream, 0, SEEK_END) == 0)
    {
        const off_t end = ftello(mStream);
        mLength = end > 0 ? static_cast<uint64_t>(end) : 0;
    }
    // Measuring moved the position to the end, so it is put back; a failed Tell gives -1, which
    // becomes 0.
    fseeko(mStream, position > 0 ? position : 0, SEEK_SET);
}

File_Disk::~File_Disk()
{
    if (mStream != nullptr)
    {
        std::fclose(mStream);
    }
}

size_t File_Disk::Read(void* buffer, size_t size)
{
    if (mStream == nullptr)
    {
        return 0;
    }
    if (size == 0)
    {
        WarnThroughClient("%s %s File is Empty!", "Read", mName.c_str());
        return 0;
    }
    if (mMode != FILE_MODE_READ && mMode != FILE_MODE_READ_WRITE)
    {
        WarnThroughClient("%s %s not opened in read mode", "Read", mName.c_str());
        return 0;
    }
    const size_t count = std::fread(buffer, 1, size, mStream);
    // A short count without a stream error just means the end of the file. The indicator is read
    // before clearerr resets it, and clearing keeps this error from being reported again by a
    // later read.
    if (count < size && std::ferror(mStream) != 0)
    {
        const int indicator = std::ferror(mStream);
        std::clearerr(mStream);
        WarnThroughClient("%s fread %s: fserror %d\n", "Read", mName.c_str(), indicator);
    }
    return count;
}

long long File_Disk::ReadOffset(long long offset, void* buffer, size_t size)
{
    Seek(offset, FILE_ORIGIN_BEGIN);
    return Narrow(Read(buffer, size));
}

size_t File_Disk::Write(const void* buffer, size_t size)
{
    if (mStream == nullptr)
    {
        return 0;
    }
    if (mMode == FILE_MODE_READ)
    {
        WarnThroughClient("%s %s not opened in write mode", "Write", mName.c_str());
        return 0;
    }
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    size_t written = 0;
    while (written < size)
    {
        const size_t pass = std::fwrite(bytes + written, 1, size - written, mStream);
        if (pass == 0)
        {
            return 0;
        }
        written += pass;
        // Overwritten bytes do not lengthen the file.
        const off_t position = ftello(mStream);
        // With a length of 100, writing 10 bytes at 20 leaves 100, while writing them at 95 makes
        // it 105.
        mLength = position > 0 && static_cast<uint64_t>(position) > mLength ? static_cast<uint64_t>(position) : mLength;
    }
    return size;
}

long long File_Disk::WriteOffset(long long offset, const void* buffer, size_t size)
{
    Seek(offset, FILE_ORIGIN_BEGIN);
    return Narrow(Write(buffer, size));
}

long File_Disk::Tell() const
{
    return mStream != nullptr ? static_cast<long>(ftello(mStream)) : 0;
}

int File_Disk::Seek(long long offset, FileOrigin_t origin)
{
    // Checked before the stream, so a bad origin is warned about even on a file that never opened.
    if (static_cast<uint32_t>(origin) > FILE_ORIGIN_BEGIN)
    {
        // A bad origin is a failure, not a success that left the position where it was.
        WarnThroughClient("%s bad origin for %s\n", "Seek", mName.c_str());
        return -1;
    }
    if (mStream == nullptr)
    {
        return -1;
    }
    return fseeko(mStream, static_cast<off_t>(offset), kSeekMapping[origin]) == 0 ? 0 : -1;
}
