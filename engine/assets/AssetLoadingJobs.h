#pragma once
// The three stages of a background asset load. Each job is created in the database's pool and held by
// handles only; the job manager lets go of it once it is done.

#include "engine/assets/Asset.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Handle.h"
#include "engine/core/Job.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Tvr
{
class AssetImportSettings;
class StorageInterface;

// Worker thread: takes the queued assets one after another, reads each file through the storage and
// hands the bytes to a decoder job. Turns idle when the queue is empty and is then reused.
class AssetDatabase::LoaderJob : public Job
{
public:
    void Setup(const Handle<AssetDatabase>& database, const Handle<StorageInterface>& storage,
               unsigned long timeBudget);
    void ProcessSingleItem() override;
    bool Done() const override { return mIdle.load() || IsAborted(); }
    float PrecentComplete() const override { return 0.0f; }

    bool IsIdle() const { return mIdle.load(); }

private:
    friend class AssetDatabase;

    void RunPass();
    // Hands the current load's bytes (an array of size bytes, or shared bytes with data null) to a
    // decoder job, run here under a time budget and on the job manager otherwise.
    void StartDecoder(const uint8_t* data, uint64_t size, std::shared_ptr<const uint8_t> shared);
    // One read ended in an error: the asset takes its failed state, without a change event.
    void FailCurrent();
    // The job's hold on the database and its current read end here, so that an idle or cancelled loader
    // does not keep the database alive (the database holds its loaders).
    void LetGo();

    // Counted only while the loader works: AddPendingLoad gives it back before handing the loader over.
    Handle<AssetDatabase> mDatabase;
    Handle<StorageInterface> mStorage;
    PendingLoad mCurrent;
    bool mHasCurrent = false;
    std::atomic<bool> mIdle{true};
    uint64_t mTimeBudget = 0;
};

// Worker thread: applies the file's import settings and decodes the bytes into the load's decode target,
// then posts the notification that publishes the result on the main thread.
class AssetDatabase::DecoderJob : public Job
{
public:
    // Takes over data, an array of size bytes.
    void Setup(const Handle<AssetDatabase>& database, const Handle<Asset>& asset, const uint8_t* data, int size,
               const Handle<AssetImportSettings>& settings);
    // Decodes shared bytes (a storage's mapping) instead: set after Setup, which was given no array.
    void SetSharedData(std::shared_ptr<const uint8_t> data) { mShared = std::move(data); }
    // Counts the decode as in progress from now until its result is posted to the main thread (or the
    // job is dropped), so that no moment between the read and the publishing looks idle.
    void CountAsDecoding();
    // The object the decode writes into; without one the asset decodes in place.
    void SetDecodeTarget(const Handle<Asset>& target) { mTarget = target; }
    void ProcessSingleItem() override;
    bool Done() const override { return mFinished.load() || IsAborted(); }
    float PrecentComplete() const override { return 0.0f; }

    // Frees bytes that were never decoded (a job cancelled before it ran).
    void Shutdown() override;

private:
    Handle<AssetDatabase> mDatabase;
    Handle<Asset> mAsset;
    Handle<AssetImportSettings> mSettings;
    const uint8_t* mData = nullptr;
    std::shared_ptr<const uint8_t> mShared;
    int32_t mSize = 0;
    Handle<Asset> mTarget;
    std::atomic<bool> mFinished{false};
    std::atomic<bool> mCounted{false};

    void Uncount();
};

// Main thread: moves a background decode's result into the asset, ends its pending state and queues its
// AssetChangedEvent.
class AssetDatabase::NotificationJob : public Job
{
public:
    void Setup(const Handle<AssetDatabase>& database, const Handle<Asset>& asset);
    // The decode target to publish; with notify false (a failed read) no event follows.
    void SetDecodedData(const Handle<Asset>& decoded, bool notify);
    void ProcessSingleItem() override;
    bool Done() const override { return mFinished || IsAborted(); }
    float PrecentComplete() const override { return 0.0f; }

private:
    Handle<AssetDatabase> mDatabase;
    Handle<Asset> mAsset;
    Handle<Asset> mDecoded;
    bool mNotify = true;
    bool mFinished = false;
};
} // namespace Tvr
