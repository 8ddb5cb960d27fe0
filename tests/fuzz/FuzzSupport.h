#pragma once
// What every harness starts with: the engine's log lines silenced (a damaged input logs one or more, at
// thousands of runs a second), an object pool of its own, and the input as a heap array of exactly its
// bytes, so that a read past them is a read past the array.
#include "engine/core/Log.h"
#include "engine/core/ObjectTracker.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace Tvr::Fuzz
{
inline void Quiet(const char*) {}

inline int Pool()
{
    static const int sPool = []
    {
        SetLogCallbacks(&Quiet, &Quiet);
        return ObjectTracker::GetInstance()->CreatePool();
    }();
    return sPool;
}

// A new[] copy of the input: the readers take over such arrays.
inline uint8_t* Copy(const uint8_t* data, size_t size)
{
    auto* bytes = new uint8_t[size > 0 ? size : 1];
    if (size > 0)
    {
        std::memcpy(bytes, data, size);
    }
    return bytes;
}

// A file of this process for readers that take a path; rewritten for every input, in memory where the
// system has a folder for that.
inline std::string WriteInputFile(const char* name, const uint8_t* data, size_t size)
{
    static const std::string sFolder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    const std::string path = sFolder + "/tvr-fuzz-" + std::to_string(getpid()) + "-" + name;
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        if (size > 0)
        {
            std::fwrite(data, 1, size, file);
        }
        std::fclose(file);
    }
    return path;
}
} // namespace Tvr::Fuzz
