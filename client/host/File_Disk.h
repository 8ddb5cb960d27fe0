#pragma once
// A file on disk through a buffered stream. A file that did not open has no stream: the file system's
// factory functions test it and hand out no such object.

#include "client/host/File.h"

#include <cstdio>
#include <string>

class File_Disk : public File
{
public:
    // With create set and mode read-write, a missing file is created empty.
    File_Disk(const char* name, const char* fullPath, FileMode_t mode, bool create);
    ~File_Disk() override;
    File_Disk(const File_Disk&) = delete;
    File_Disk& operator=(const File_Disk&) = delete;

    bool IsOpen() const { return mStream != nullptr; }
    FileMode_t GetMode() const { return mMode; }

    const char* GetName() const override { return mName.c_str(); }
    const char* GetFullPath() const override { return mFullPath.c_str(); }
    size_t Read(void* buffer, size_t size) override;
    long long ReadOffset(long long offset, void* buffer, size_t size) override;
    size_t Write(const void* buffer, size_t size) override;
    long long WriteOffset(long long offset, const void* buffer, size_t size) override;
    uint64_t Length() const override { return mLength; }
    // Disk files keep their length; the call does nothing.
    void SetLength(size_t length) override {}
    long Tell() const override;
    int Seek(long long offset, FileOrigin_t origin) override;

private:
    std::string mName;
    std::string mFullPath;
    FileMode_t mMode;
    uint64_t mLength = 0;
    FILE* mStream = nullptr;
};
