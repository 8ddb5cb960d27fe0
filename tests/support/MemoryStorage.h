#pragma once
// Whole files in memory, for tests (and benchmarks) that must see exactly the bytes a save hands over
// and feed loads without touching the disk. Every file operation takes a lock: background loads read
// on workers while a test writes. Header-only: only suites that link the engine instance use it.

#include "engine/app/StorageInterface.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Tvr::Test
{
class MemoryStorage : public StorageInterface
{
public:
    using Bytes = std::vector<uint8_t>;

    void Put(const std::string& name, Bytes bytes)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mFiles[name] = std::move(bytes);
    }
    void Put(const std::string& name, std::string_view text) { Put(name, Bytes(text.begin(), text.end())); }
    // The file's bytes; empty when there is no such file.
    Bytes BytesOf(const std::string& name) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const auto found = mFiles.find(name);
        return found != mFiles.end() ? found->second : Bytes();
    }
    std::string TextOf(const std::string& name) const
    {
        const Bytes bytes = BytesOf(name);
        return std::string(bytes.begin(), bytes.end());
    }
    size_t FileCount() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mFiles.size();
    }
    // While set, every save fails and changes nothing.
    void SetRefuseSaves(bool refuse)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mRefuseSaves = refuse;
    }

    bool Save(const char* name, const uint8_t* data, size_t size) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mRefuseSaves)
        {
            return false;
        }
        mFiles[name] = Bytes(data, data + size);
        return true;
    }
    bool Load(const char* name, uint8_t** data, uint64_t* size) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const auto found = mFiles.find(name);
        if (found == mFiles.end())
        {
            return false;
        }
        *data = new uint8_t[std::max<size_t>(found->second.size(), 1)];
        std::copy(found->second.begin(), found->second.end(), *data);
        *size = found->second.size();
        return true;
    }
    bool Exists(const char* name) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mFiles.count(name) != 0;
    }
    // A background load is answered at once from memory.
    void StartLoad(const char*) override {}
    bool LoadComplete(const char* name, uint8_t** data, uint64_t* size) override { return Load(name, data, size); }
    bool LoadError(const char* name) override { return !Exists(name); }
    void CompleteLoad(const char*, bool) override {}

private:
    mutable std::mutex mMutex;
    std::map<std::string, Bytes> mFiles;
    bool mRefuseSaves = false;
};
} // namespace Tvr::Test
