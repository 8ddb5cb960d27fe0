#pragma once
// Every file the engine reads or writes goes through a storage: whole files by name, loaded at once or in
// the background. Buffers handed out by Load and LoadComplete are arrays allocated with new[]; the caller
// that takes one over frees it with delete[].

#include "engine/core/Object.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Tvr
{
class Archive;

class StorageInterface : public Object
{
public:
    // False when the bytes were not all written.
    virtual bool Save(const char* name, const uint8_t* data, size_t size) = 0;
    // On success *data is a new array of *size bytes owned by the caller. On failure data and size are
    // left alone (the network storage resets them to null and 0).
    virtual bool Load(const char* name, uint8_t** data, uint64_t* size) = 0;
    virtual bool Exists(const char* name) = 0;
    // Encodes the archive and saves its bytes under the name; false when either step fails.
    bool SaveArchive(const char* name, Archive& archive);

    // The background protocol: StartLoad once; then, on later steps, LoadError and, while that is false,
    // LoadComplete until it returns true; finally CompleteLoad, with freeData false when the caller took
    // over the buffer LoadComplete handed out and true when it did not want it.
    virtual void StartLoad(const char* name) = 0;
    virtual bool LoadComplete(const char* name, uint8_t** data, uint64_t* size) = 0;
    virtual bool LoadError(const char* name) = 0;
    virtual void CompleteLoad(const char* name, bool freeData) = 0;

    // A stored file's bytes, read-only, for a caller that keeps them as long as it uses them, without a
    // copy where the storage can map them (a package file on disk): the pointer keeps the mapping alive,
    // also past the storage's own life. Null where the storage cannot: the caller loads the usual way.
    virtual std::shared_ptr<const uint8_t> Map(const char* name, uint64_t* size) { return nullptr; }

    // Finishes what Save wrote, for storages that collect it. Nothing by default.
    virtual void CommitToDisk() {}

    // The path without a leading "file://" (a pointer into the same text), or the path itself.
    static const char* SanitizePath(const char* path);
};
} // namespace Tvr
