#pragma once
// Plain files of the operating system, by path. Load and Save take a leading "file://" off the path;
// Exists tests the name exactly as passed.

#include "engine/app/StorageInterface.h"
#include "engine/core/ObjectMutex.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Tvr
{
class GenericStorage : public StorageInterface
{
public:
    // Replaces the file only once every byte is on disk: the data goes to a temporary file in the same
    // folder, which is then renamed over the old one, so a failed write leaves the previous file intact.
    bool Save(const char* name, const uint8_t* data, size_t size) override;
    bool Load(const char* name, uint8_t** data, uint64_t* size) override;
    bool Exists(const char* name) override;

    // StartLoad reads the whole file at once, on the calling thread, through this storage's own Load, and
    // keeps the result under the name until CompleteLoad. A second StartLoad of the same name replaces the
    // record without freeing its buffer, which a caller may already have taken over.
    void StartLoad(const char* name) override;
    bool LoadComplete(const char* name, uint8_t** data, uint64_t* size) override;
    bool LoadError(const char* name) override;
    void CompleteLoad(const char* name, bool freeData) override;

    void Shutdown() override;

    // The path a plain-file operation opens: "file://" taken off, and '\' turned into '/'.
    static std::string OSPath(const char* name);

    // Removes from the folder what Saves of ended processes left behind (a process killed while writing):
    // regular files named as Save names its temporary files, "<file>.tmp-<process id>-<n>", whose process no
    // longer runs. Nothing else is touched, nor the temporary files of a process that still runs. This
    // process's own count as left behind: call it before this process saves anything there. The paths of
    // the files removed.
    static std::vector<std::string> RemoveAbandonedTemporaries(const char* folder);

    // How Save writes its bytes: returns how many of size bytes reached the file. Tests replace it to make
    // a write fail part way; null restores the real write.
    using WriteFunction = size_t (*)(const uint8_t* data, size_t size, std::FILE* file);
    static void SetWriteFunctionForTesting(WriteFunction write);

protected:
    struct ResultData
    {
        uint8_t* data = nullptr;
        uint64_t size = 0;
        bool error = false;
    };

    std::map<std::string, ResultData, std::less<>> mLoadRecords;
    ObjectMutex mRecordMutex;
};
} // namespace Tvr
