/*
 * Keeps a file's contents in one byte buffer that is either its own or the caller's. A cursor into
 * that buffer is shared by reading, writing and seeking, and the offset variants seek first and
 * then go the same way. Ownership is not stored but follows from capacity and maximum size, so
 * those two must change together with the data pointer. A write that outgrows the buffer moves the
 * contents to a new one that the object owns, which ends any tie to the caller's memory.
 */
#include "client/host/File_Memory.h"

#include "client/host/HostInternal.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint64_t kMinimumCapacity = 1024;
}

File_Memory::File_Memory() : mName("INVALID") {}

// A null name becomes an empty one, because a std::string must not be built from a null pointer.
File_Memory::File_Memory(const char* name) : mName(name != nullptr ? name : "") {}

File_Memory::File_Memory(const char* name, const char* path)
    : mName(name != nullptr ? name : ""), mPath(path != nullptr ? path : "")
{
}

// The nonzero maximum size marks the buffer as the caller's, so it is not freed here. The length
// starts at 0 whatever the buffer already holds.
File_Memory::File_Memory(const char* name, char* buffer, size_t size)
    : mName(name != nullptr ? name : ""), mMaximumSize(size), mCapacity(size), mData(buffer), mCursor(buffer)
{
}

// Write returns before it stores anything while mCallerBytesReadOnly is set, so casting away const
// does not lead to a change of the caller's bytes.
File_Memory::File_Memory(const char* name, const char* buffer, size_t size)
    : mName(name != nullptr ? name : ""), mMode(FILE_MODE_READ), mMaximumSize(size), mLength(size), mCapacity(size),
      mData(const_cast<char*>(buffer)), mCursor(const_cast<char*>(buffer)), mCallerBytesReadOnly(true)
{
}

File_Memory::~File_Memory()
{
    if (OwnsBuffer())
    {
        delete[] mData;
    }
}

// The data must not point into a buffer this object owns, since that is freed first. A size of
// zero or less gives an empty view.
void File_Memory::SetData(const char* data, int size)
{
    // Has to come before the fields change: OwnsBuffer reads them to decide.
    if (OwnsBuffer())
    {
        delete[] mData;
    }
    mMaximumSize = 0;
    mLength = size > 0 ? static_cast<uint64_t>(size) : 0;
    // With no capacity OwnsBuffer is false, so the view is not freed, and a longer SetLength
    // copies the bytes out first.
    mCapacity = 0;
    mData = const_cast<char*>(data);
    mCursor = mData;
    mMode = FILE_MODE_READ;
    mCallerBytesReadOnly = true;
}

size_t File_Memory::Read(void* buffer, size_t size)
{
    // The warning does not stop the read; a file in write mode still gives its bytes.
    if (mMode != FILE_MODE_READ)
    {
        WarnThroughClient("%s %s not opened in read mode", "Read", mName.c_str());
    }
    const uint64_t offset = static_cast<uint64_t>(mCursor - mData);
    // SetLength can leave the cursor beyond the end. This test also keeps the subtraction below
    // from wrapping around.
    if (mData == nullptr || offset >= mLength)
    {
        return 0;
    }
    const size_t count = static_cast<size_t>(std::min<uint64_t>(size, mLength - offset));
    std::memcpy(buffer, mCursor, count);
    mCursor += count;
    return count;
}

// The seek's result is not looked at: a negative offset reads from the start, and one past the end
// reads nothing. The cursor stays behind the bytes read.
long long File_Memory::ReadOffset(long long offset, void* buffer, size_t size)
{
    Seek(offset, FILE_ORIGIN_BEGIN);
    return static_cast<long long>(Read(buffer, size));
}

// Replaces the buffer by an owned one of the given capacity, keeping the contents and the cursor's
// offset. Pointers got earlier from GetData no longer point at the file's contents.
void File_Memory::Grow(uint64_t capacity)
{
    char* grown = new char[capacity];
    if (mData != nullptr && mCapacity != 0)
    {
        std::memcpy(grown, mData, static_cast<size_t>(std::min(mCapacity, capacity)));
    }
    else if (mData != nullptr && mLength != 0)
    {
        // A read-only view has no capacity of its own: its bytes are its length.
        std::memcpy(grown, mData, static_cast<size_t>(std::min(mLength, capacity)));
    }
    // Taken while both pointers still belong to the old buffer; the new cursor is rebuilt from it.
    const uint64_t offset = static_cast<uint64_t>(mCursor - mData);
    if (OwnsBuffer())
    {
        delete[] mData;
    }
    mData = grown;
    mCursor = grown + offset;
    mCapacity = capacity;
    // The new buffer is ours, whoever supplied the old one.
    mMaximumSize = 0;
    mCallerBytesReadOnly = false;
}

size_t File_Memory::Write(const void* buffer, size_t size)
{
    if (mMode == FILE_MODE_READ)
    {
        WarnThroughClient("%s %s not opened in write mode", "Write", mName.c_str());
        if (mCallerBytesReadOnly)
        {
            // The bytes belong to the caller, who handed them over to be read.
            return 0;
        }
    }
    const uint64_t offset = static_cast<uint64_t>(mCursor - mData);
    // The extra byte is for the closing zero. In a caller's buffer of 16 bytes a first write of 15
    // fits, while one of 16 needs 17 and moves the contents to an owned buffer.
    const uint64_t needed = offset + size + 1;
    if (needed > mCapacity)
    {
        // Warns once per outgrown buffer, since Grow sets the maximum to 0. The write itself still
        // goes through in full.
        if (mMaximumSize != 0)
        {
            WarnThroughClient("%s exceeded maximum size %d", "Write", static_cast<int>(mMaximumSize));
        }
        // Doubling keeps a run of small writes from copying each time. A first write of 10 bytes
        // needs 11 and gets 1024; one of 600 needs 601 and gets 1202.
        Grow(needed * 2 > kMinimumCapacity ? needed * 2 : kMinimumCapacity);
    }
    // memcpy must not be given a null pointer even for zero bytes.
    if (size != 0)
    {
        std::memcpy(mCursor, buffer, size);
    }
    mCursor += size;
    // Overwriting in the middle does not shorten the file.
    mLength = std::max(mLength, static_cast<uint64_t>(mCursor - mData));
    // There may be no room when SetLength made the length equal to the capacity and the write
    // ended before the last byte.
    if (mLength < mCapacity)
    {
        mData[mLength] = '\0';
    }
    return size;
}

// An offset past the end is clamped to the end, so the write appends there and leaves no gap.
long long File_Memory::WriteOffset(long long offset, const void* buffer, size_t size)
{
    Seek(offset, FILE_ORIGIN_BEGIN);
    return static_cast<long long>(Write(buffer, size));
}

void File_Memory::SetLength(size_t length)
{
    if (length > mCapacity)
    {
        if (mMaximumSize != 0)
        {
            WarnThroughClient("%s exceeded maximum size %d", "SetLength", static_cast<int>(mMaximumSize));
        }
        Grow(length);
    }
    // Shortening keeps the bytes and the capacity. It can leave the cursor beyond the new end,
    // where Read gives 0.
    mLength = length;
}

int File_Memory::Seek(long long offset, FileOrigin_t origin)
{
    const long long length = static_cast<long long>(mLength);
    long long target = 0;
    switch (origin)
    {
    case FILE_ORIGIN_CURRENT:
        target = static_cast<long long>(mCursor - mData) + offset;
        break;
    case FILE_ORIGIN_END:
        // With a length of 100, an offset of 10 gives 90; an offset of -5 gives 105, which is
        // clamped to 100 below.
        target = length - offset;
        break;
    case FILE_ORIGIN_BEGIN:
        target = offset;
        break;
    default:
        WarnThroughClient("%s bad origin for %s\n", "Seek", mName.c_str());
        target = static_cast<long long>(mCursor - mData);
        break;
    }
    if (target < 0)
    {
        mCursor = mData;
        return -1;
    }
    if (target > length)
    {
        mCursor = mData + length;
        return -1;
    }
    mCursor = mData + target;
    return 0;
}

// Without release the capacity stays, so later writes reuse the memory. With release a caller's
// buffer is merely let go, not freed.
void File_Memory::Clear(bool release)
{
    mLength = 0;
    if (release)
    {
        if (OwnsBuffer())
        {
            delete[] mData;
        }
        mCapacity = 0;
        mData = nullptr;
        mCursor = nullptr;
        return;
    }
    mCursor = mData;
}
