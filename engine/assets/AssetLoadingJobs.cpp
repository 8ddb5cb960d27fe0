#include "engine/assets/AssetLoadingJobs.h"

#include "engine/app/AppRoot.h"
#include "engine/app/StorageInterface.h"
#include "engine/assets/AssetImportSettings.h"
#include "engine/core/JobManager.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/TimeManager.h"

#include <climits>
#include <thread>

namespace Tvr
{
namespace
{
Handle<JobManager> JobManagerOfPool(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetJobManager() : Handle<JobManager>();
}

// Hands the job to the main thread of the pool's instance. False when the pool has no job manager left.
bool PostToMainThread(int pool, const Handle<Job>& job)
{
    Handle<JobManager> jobs = JobManagerOfPool(pool);
    if (!jobs.Valid())
    {
        return false;
    }
    jobs->RunOnMainThread(job);
    return true;
}
} // namespace

/* LoaderJob */

void AssetDatabase::LoaderJob::Setup(const Handle<AssetDatabase>& database, const Handle<StorageInterface>& storage,
                                     unsigned long timeBudget)
{
    mIdle.store(true);
    mDatabase = database;
    mStorage = storage;
    mTimeBudget = timeBudget;
    SetName("ASSET LOADER");
}

void AssetDatabase::LoaderJob::LetGo()
{
    if (mHasCurrent)
    {
        if (mStorage.Valid())
        {
            mStorage->CompleteLoad(mCurrent.absolutePath.c_str(), true);
        }
        mCurrent = PendingLoad();
        mHasCurrent = false;
    }
    mDatabase.Clear();
}

void AssetDatabase::LoaderJob::FailCurrent()
{
    ReportUnreadable(*mCurrent.asset);
    // The failed state is made on the decode target, off the main thread, and published like a decode;
    // only the change event is left out.
    Handle<Asset> target = mCurrent.target.Valid() ? mCurrent.target : mCurrent.asset;
    target->DecodeRawData(nullptr, 0);
    bool posted = false;
    if (mCurrent.target.Valid())
    {
        NotificationJob* publish = ObjectTracker::CreateObject<NotificationJob>(mDatabase->GetPool());
        Handle<Job> publishJob(publish);
        publish->Setup(mDatabase, mCurrent.asset);
        publish->SetDecodedData(mCurrent.target, false);
        posted = PostToMainThread(mDatabase->GetPool(), publishJob);
    }
    if (!posted)
    {
        // Decoded in place, or no main thread left to publish on: the asset must not stay pending.
        mCurrent.asset->SetLoadPending(false);
    }
    mStorage->CompleteLoad(mCurrent.absolutePath.c_str(), true);
    mCurrent = PendingLoad();
    mHasCurrent = false;
}

void AssetDatabase::LoaderJob::ProcessSingleItem()
{
    RunPass();
    if (IsAborted())
    {
        // Cancelled during the pass: the job manager drops the job now, and it must not keep the
        // database alive from the database's own loader list.
        LetGo();
    }
}

void AssetDatabase::LoaderJob::RunPass()
{
    if (IsAborted() || !mDatabase.Valid() || !mStorage.Valid())
    {
        // Cancelled, or handed over without a database: nothing more will be read by this pass.
        LetGo();
        mIdle.store(true);
        return;
    }
    mIdle.store(false);
    const uint64_t start = mTimeBudget > 0 ? TimeManager::Nanoseconds() : 0;
    for (;;)
    {
        if (!mHasCurrent && mDatabase->TakeNextPendingLoad(mCurrent))
        {
            mHasCurrent = true;
            uint64_t mappedSize = 0;
            std::shared_ptr<const uint8_t> mapped;
            if (mCurrent.asset->KeepsFileBytes())
            {
                mapped = mStorage->Map(mCurrent.absolutePath.c_str(), &mappedSize);
            }
            if (mapped != nullptr && mappedSize <= static_cast<uint64_t>(INT_MAX))
            {
                StartDecoder(nullptr, mappedSize, std::move(mapped));
                mCurrent = PendingLoad();
                mHasCurrent = false;
                if (mTimeBudget == 0 || TimeManager::Nanoseconds() - start >= mTimeBudget * 1000000u)
                {
                    return;
                }
                continue;
            }
            mStorage->StartLoad(mCurrent.absolutePath.c_str());
        }
        if (!mHasCurrent)
        {
            // Going idle and letting go of the database happen under the pending lock, so that a load
            // queued meanwhile either is seen here or finds this loader idle. The database itself is
            // released only after the lock: this may be its last reference.
            Handle<AssetDatabase> database = mDatabase;
            bool idle = false;
            {
                ScopedObjectMutex lock(database->mPendingLock);
                if (database->mPendingLoads.empty())
                {
                    mDatabase.Clear();
                    mIdle.store(true);
                    idle = true;
                }
            }
            if (idle)
            {
                return;
            }
            continue;
        }

        if (mStorage->LoadError(mCurrent.absolutePath.c_str()))
        {
            FailCurrent();
            return;
        }
        uint8_t* data = nullptr;
        uint64_t size = 0;
        if (!mStorage->LoadComplete(mCurrent.absolutePath.c_str(), &data, &size))
        {
            // Polled again by the job manager; leave the core to others meanwhile.
            std::this_thread::yield();
            return;
        }
        if (size > static_cast<uint64_t>(INT_MAX))
        {
            // Decoders take a signed 32-bit size: a larger file is refused rather than cut short, and
            // the storage frees the bytes it handed out.
            FailCurrent();
            return;
        }
        if (data == nullptr)
        {
            // An empty file read as no buffer at all still counts as read.
            data = new uint8_t[1];
            size = 0;
        }

        StartDecoder(data, size, nullptr);
        const std::string path = mCurrent.absolutePath;
        mCurrent = PendingLoad();
        mHasCurrent = false;
        mStorage->CompleteLoad(path.c_str(), false);

        if (mTimeBudget == 0 || TimeManager::Nanoseconds() - start >= mTimeBudget * 1000000u)
        {
            return;
        }
    }
}

void AssetDatabase::LoaderJob::StartDecoder(const uint8_t* data, uint64_t size, std::shared_ptr<const uint8_t> shared)
{
    DecoderJob* decoder = ObjectTracker::CreateObject<DecoderJob>(mDatabase->GetPool());
    Handle<Job> decoderJob(decoder);
    decoder->Setup(mDatabase, mCurrent.asset, data, static_cast<int>(size), mCurrent.settings);
    decoder->SetSharedData(std::move(shared));
    decoder->SetDecodeTarget(mCurrent.target);
    decoder->CountAsDecoding();
    if (mTimeBudget > 0)
    {
        decoder->ProcessSingleItem();
        return;
    }
    Handle<JobManager> jobs = JobManagerOfPool(GetPool());
    if (jobs.Valid())
    {
        jobs->AddJob(decoderJob);
    }
    else
    {
        decoder->ProcessSingleItem();
    }
}

/* DecoderJob */

void AssetDatabase::DecoderJob::Setup(const Handle<AssetDatabase>& database, const Handle<Asset>& asset,
                                      const uint8_t* data, int size, const Handle<AssetImportSettings>& settings)
{
    mFinished.store(false);
    mDatabase = database;
    mAsset = asset;
    mData = data;
    mSize = size;
    mSettings = settings;
    SetName("ASSET DECODER");
}

void AssetDatabase::DecoderJob::ProcessSingleItem()
{
    if (mFinished.load())
    {
        return;
    }
    if (!mDatabase.Valid() || !mAsset.Valid())
    {
        Uncount();
        mFinished.store(true);
        return;
    }
    const bool inPlace = !mTarget.Valid();
    Handle<Asset> target = inPlace ? mAsset : mTarget;
    if (mSettings.Valid())
    {
        mSettings->Apply(target);
    }
    // A decoder that throws leaves the asset to be published without data.
    DecodeAndReport(*target, *mAsset, mShared, mData, mSize);
    mData = nullptr;
    mShared.reset();
    if (inPlace)
    {
        mAsset->SetLoadPending(false);
    }
    NotificationJob* notification = ObjectTracker::CreateObject<NotificationJob>(mDatabase->GetPool());
    Handle<Job> notificationJob(notification);
    notification->Setup(mDatabase, mAsset);
    notification->SetDecodedData(mTarget, true);
    if (!PostToMainThread(GetPool(), notificationJob) && !inPlace)
    {
        // No main thread to publish on: the instance is going away, but the asset must not stay pending.
        mAsset->SetLoadPending(false);
    }
    // Only now, with the result on its way to the main thread.
    Uncount();
    mFinished.store(true);
}

void AssetDatabase::DecoderJob::CountAsDecoding()
{
    if (mDatabase.Valid() && !mCounted.exchange(true))
    {
        mDatabase->mDecodesInProgress.fetch_add(1);
    }
}

void AssetDatabase::DecoderJob::Uncount()
{
    if (mCounted.exchange(false) && mDatabase.Valid())
    {
        mDatabase->mDecodesInProgress.fetch_sub(1);
    }
}

void AssetDatabase::DecoderJob::Shutdown()
{
    // Dropped before it ran: no longer a decode under way.
    Uncount();
    delete[] mData;
    mData = nullptr;
    mShared.reset();
}

/* NotificationJob */

void AssetDatabase::NotificationJob::Setup(const Handle<AssetDatabase>& database, const Handle<Asset>& asset)
{
    mFinished = false;
    mNotify = true;
    mDatabase = database;
    mAsset = asset;
    SetName("NOTIFICATION");
}

void AssetDatabase::NotificationJob::SetDecodedData(const Handle<Asset>& decoded, bool notify)
{
    mDecoded = decoded;
    mNotify = notify;
}

void AssetDatabase::NotificationJob::ProcessSingleItem()
{
    if (mFinished)
    {
        return;
    }
    if (mAsset.Valid() && mDecoded.Valid())
    {
        mAsset->PublishDecodedData(*mDecoded);
        mAsset->SetLoadPending(false);
    }
    mDecoded.Clear();
    if (mNotify && mDatabase.Valid())
    {
        mDatabase->NotifyAssetChanged(mAsset);
    }
    mFinished = true;
}
} // namespace Tvr
