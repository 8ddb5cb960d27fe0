#pragma once
// A file in a byte buffer, owned or the caller's. Contents are always followed by a zero byte when the
// buffer has room for it, so text can be read in place.

#include "client/host/File.h"

#include <string>

class File_Memory : public File
{
public:
    File_Memory();
    explicit File_Memory(const char* name);
    File_Memory(const char* name, const char* path);
    // Writes into the caller's buffer until it is outgrown; the contents then move to a buffer of our own.
    File_Memory(const char* name, char* buffer, size_t size);
    // Reads the caller's bytes in place; writes are refused.
    File_Memory(const char* name, const char* buffer, size_t size);
    ~File_Memory() override;
    File_Memory(const File_Memory&) = delete;
    File_Memory& operator=(const File_Memory&) = delete;

    // Becomes a read-only view of the caller's bytes, which must outlive it.
    void SetData(const char* data, int size);
    const char* GetData() const { return mData; }
    uint64_t GetCapacity() const { return mCapacity; }

    const char* GetName() const override { return mName.c_str(); }
    const char* GetFullPath() const override { return mPath.c_str(); }
    size_t Read(void* buffer, size_t size) override;
    long long ReadOffset(long long offset, void* buffer, size_t size) override;
    size_t Write(const void* buffer, size_t size) override;
    long long WriteOffset(long long offset, const void* buffer, size_t size) override;
    uint64_t Length() const override { return mLength; }
    // Grows the buffer to exactly the length when needed; the cursor stays where it is.
    void SetLength(size_t length) override;
    long Tell() const override { return static_cast<long>(mCursor - mData); }
    // From the end, a positive offset counts back. Out of range is clamped and gives -1.
    int Seek(long long offset, FileOrigin_t origin) override;
    // Empties the file; with release the buffer goes too.
    virtual void Clear(bool release);

private:
    bool OwnsBuffer() const { return mData != nullptr && mCapacity != 0 && mMaximumSize == 0; }
    void Grow(uint64_t capacity);

    std::string mName;
    std::string mPath;
    FileMode_t mMode = FILE_MODE_WRITE;
    uint64_t mMaximumSize = 0;
    uint64_t mLength = 0;
    uint64_t mCapacity = 0;
    char* mData = nullptr;
    char* mCursor = nullptr;
    bool mCallerBytesReadOnly = false;
};
