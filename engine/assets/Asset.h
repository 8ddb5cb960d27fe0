#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectTracker.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Tvr
{
// A file held in memory, registered in an asset database under its path. Byte buffers passed in and out
// are arrays allocated with new[].
//
// Background loads never decode into the asset itself: on the main thread the database asks the asset
// for a decode target (an unregistered asset of the same kind), a worker decodes into that target, and
// the main thread then moves the result over with PublishDecodedData. A kind's decoded members are
// therefore only ever written on the main thread, and need no lock.
class Asset : public Object
{
public:
    // Clears the load-failed flag; kinds that override it call it first.
    void Init() override;
    // Drops the decoded data.
    void Shutdown() override;

    // Turns file bytes into the decoded form. True: the caller releases the bytes; false: the asset kept
    // the buffer and owns it from now on. A null pointer with size 0 means the file could not be read.
    virtual bool DecodeRawData(const uint8_t* data, int size) = 0;
    // Kinds that keep their file's bytes for as long as they are loaded (a font) say so: a load then asks
    // the storage for bytes it can map instead of copying, and hands them to DecodeSharedData.
    virtual bool KeepsFileBytes() const { return false; }
    // Decodes bytes that stay valid while the pointer is held; a kind that keeps them holds the pointer.
    // By default the bytes are copied into a new array for DecodeRawData.
    virtual void DecodeSharedData(const std::shared_ptr<const uint8_t>& data, int size);
    // Drops the decoded data; the asset stays registered and can be loaded again.
    virtual void Discard() = 0;
    virtual bool Loaded() const = 0;
    // Whether another engine instance's database may lend this asset through its fallback.
    virtual bool SharableAcrossPools() const { return true; }
    // The bytes to write to a file. True: the buffer still belongs to the asset; false: the caller owns
    // it. With encode set, the file encoding rather than the in-memory form, where a kind has both.
    virtual bool GetRawData(uint8_t** data, size_t& size, bool encode);

    // Main thread: a new, unregistered asset of the same kind in the same pool, holding whatever this
    // asset's decode depends on (settings a decode reads), for a background decode to write into.
    virtual Handle<Asset> CreateDecodeTarget() = 0;
    // Main thread: takes over the decoded state of a target made by CreateDecodeTarget, replacing this
    // asset's own. The target is left without data.
    virtual void TakeDecodedData(Asset& decoded) = 0;
    // Main thread: TakeDecodedData, and the target's load-failed flag with it, then CompleteDecode.
    void PublishDecodedData(Asset& decoded);
    // Main thread, once a decode's result is in place (published, or decoded synchronously): the work a
    // decode must not do on a worker, such as storing what it found in the project.
    virtual void CompleteDecode() {}

    // Stores the path with every '\' turned into '/'. A null path empties it.
    void SetPath(const char* path);
    const char* GetPath() const { return mPath.c_str(); }

    // Set while the asset waits for or goes through a background load.
    bool IsLoadPending() const { return mLoadPending.load(); }
    void SetLoadPending(bool pending) { mLoadPending.store(pending); }
    // Set by a kind's decode that was given no data and made a placeholder.
    bool IsLoadFailed() const { return mLoadFailed.load(std::memory_order_acquire); }
    void SetLoadFailed(bool failed) { mLoadFailed.store(failed, std::memory_order_release); }

protected:
    // The usual CreateDecodeTarget: a fresh T in the source's pool, with the source's path.
    template <class T> static Handle<Asset> MakeDecodeTarget(const T& source)
    {
        T* target = ObjectTracker::CreateObject<T>(source.GetPool());
        target->SetPath(source.GetPath());
        return Handle<Asset>(target);
    }

private:
    std::string mPath;
    std::atomic<bool> mLoadPending{false};
    std::atomic<bool> mLoadFailed{false};
};
} // namespace Tvr
