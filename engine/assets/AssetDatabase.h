#pragma once

#include "engine/assets/Asset.h"
#include "engine/assets/AssetsFwd.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectMutex.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/TextUtilities.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tvr
{
class AssetImportSettings;
class StorageInterface;

// The extension without its dot, compared without regard to ASCII case; Other for anything unknown.
FileType::FileType GetFileType(const char* extension);
// The asset of the kind the file type calls for, found or created in the database of the pool's engine
// instance; empty for kinds that make no asset and for a pool without an instance.
Handle<Asset> GetOrCreateAssetByType(const char* path, FileType::FileType type, int pool);

// The assets of one engine instance by path, relative to the project's asset directory. Everything but
// the loading jobs' work belongs to the main thread. Background loads go through three jobs: a loader
// reads the file through the storage on a worker, a decoder decodes it on a worker, and a notification
// on the main thread publishes the result into the asset and announces it with an AssetChangedEvent.
class AssetDatabase : public Object
{
public:
    class LoaderJob;
    class DecoderJob;
    class NotificationJob;

    // The asset database of the pool's engine instance; empty when the pool has no instance.
    static Handle<AssetDatabase> ForPool(int pool);
    // LoadAsset through the pool's database; an empty handle when the pool has none.
    template <class T> static Handle<T> LoadForPool(const char* path, bool synchronous, int pool);

    void Init() override;
    // Cancels every loader; assets still waiting stay load-pending.
    void Shutdown() override;

    // Every later load reads through this storage; replaces an earlier one.
    void SetStorage(const Handle<StorageInterface>& storage);
    Handle<StorageInterface> GetStorage() const { return mStorage; }
    // Assets this database does not hold are looked up there, and used when they may be shared.
    void SetFallbackDatabase(const Handle<AssetDatabase>& fallback) { mFallbackDatabase = fallback; }
    Handle<AssetDatabase> GetFallbackDatabase() const { return mFallbackDatabase; }
    // The project's folder, with its trailing separator; empty until a project is loaded.
    void SetAssetDirectory(const char* directory) { mAssetDirectory = directory != nullptr ? directory : ""; }
    const char* GetAssetDirectory() const { return mAssetDirectory.c_str(); }
    // Process-wide folder of the built-in (kInternalPrefix) assets. Set it before loads run.
    static void SetInternalAssetDirectory(const char* directory);
    static const char* GetInternalAssetDirectory();
    // While set, every load reads and decodes at once on the calling thread.
    void SetSynchronousLoading(bool synchronous) { mSynchronousLoading = synchronous; }
    bool GetSynchronousLoading() const { return mSynchronousLoading; }

    /* Lookup and creation. "list:" and "text:" references are not files: they give empty handles. */
    // The registered asset, else a sharable one of the fallback database (not registered here).
    Handle<Asset> GetAsset(const char* path);
    // The typed forms give an empty handle when the path holds an asset of another kind.
    template <class T> Handle<T> GetAsset(const char* path) { return AsKind<T>(GetAsset(path)); }
    // The asset found by GetAsset, else a new T registered under the path. Nothing is loaded.
    template <class T> Handle<T> CreateAsset(const char* path);
    template <class T> Handle<T> GetOrCreateAsset(const char* path) { return CreateAsset<T>(path); }
    // Finds or creates the asset, then LoadAssetData. A foreign asset that may not be shared is replaced
    // by a local one.
    template <class T> Handle<T> LoadAsset(const char* path, bool synchronous);
    void LoadAsset(const Handle<Asset>& asset, bool synchronous) { LoadAssetData(asset, synchronous); }
    // Registers the asset under the relative form of the path, replacing an earlier entry.
    void AddAsset(const Handle<Asset>& asset, const char* path);
    void RenameAsset(const Handle<Asset>& asset, const char* path);
    // Appends every registered asset, in path order; the vector is not cleared.
    void GetAllAssets(std::vector<Handle<Asset>>& assets) const;
    size_t GetAssetCount() const { return mAssets.size(); }

    /* Loading and saving */
    // Nothing for a loaded asset. Synchronous loads read the remapped path and decode on the calling
    // thread and send no event; background loads queue the asset unless it is already pending.
    void LoadAssetData(const Handle<Asset>& asset, bool synchronous);
    // Reloads a registered asset whose file changed (or decodes no data when the file is gone), and
    // announces it whether it was loaded or not.
    void RefreshAsset(const char* path);
    void ReleaseAsset(const Handle<Asset>& asset);
    // Destroys every asset that nothing but the registry holds.
    void FlushAssets();
    bool SaveAsset(const Handle<Asset>& asset);
    // Through the given storage, or this database's when that handle is empty. Into this database's storage a
    // file noted as damaged is written over only when MayWriteOverDamagedFile allows it (false otherwise).
    // `written`, when given, receives the number of bytes written.
    bool WriteAssetToDisk(const Handle<Asset>& asset, const char* path, bool encode,
                          const Handle<StorageInterface>& storage, size_t* written = nullptr);
    bool AssetExists(const char* path);
    // Queues an AssetChangedEvent for the asset with the event manager of this database's instance.
    void NotifyAssetChanged(const Handle<Asset>& asset);
    // The project's import settings for the path; empty when it keeps none.
    Handle<AssetImportSettings> GetImportSettings(const char* path);
    // The project lives above the assets: the top-level set-up installs the lookup of a pool's project.
    using ImportSettingsSource = Handle<AssetImportSettings> (*)(int pool, const char* path);
    static void SetImportSettingsSource(ImportSettingsSource source);
    // Stores settings for the path in the project (main thread only, like every use of the project's
    // table); false when no project takes them.
    bool StoreImportSettings(const char* path, const Handle<AssetImportSettings>& settings);
    using ImportSettingsStore = bool (*)(int pool, const char* path, const Handle<AssetImportSettings>& settings);
    static void SetImportSettingsStore(ImportSettingsStore store);

    /* Background loading */
    void AddPendingLoad(const Handle<Asset>& asset);
    // Removes and returns the pending asset with the lowest unique identifier; empty when none.
    Handle<Asset> GetNextPendingLoad();
    Handle<LoaderJob> FindNextLoader();
    bool LoadingInProgress() const;
    // The share of the loads queued since the database was last found idle that have finished, 0 to 1.
    float GetLoadingPercentComplete();
    size_t GetPendingLoadCount();
    size_t GetLoaderCount() const { return mLoaders.size(); }
    int32_t GetQueuedLoadCount() const { return mQueuedLoadCount; }
    int32_t GetDecodesInProgress() const { return mDecodesInProgress.load(); }

    /* Paths */
    // How a path names one of the engine's built-in files; a package holds them in a folder of that name.
    static constexpr char kInternalPrefix[] = "__Internal/";
    std::string ConvertToAbsolutePath(const char* path) const;
    std::string ConvertToRelativePath(const char* path) const;
    static bool IsAbsolutePath(const char* path);
    static bool IsInternalPath(const char* path);
    // The remapped target of the path, or the path itself; the pointer lives until the table changes.
    const char* GetRemappedPath(const char* path) const;
    void RemapFilePath(const char* from, const char* to);
    void RemovePathRemapping(const char* path);
    void ClearAllPathRemapping() { mPathRemapping.clear(); }

private:
    // A load that left the asset without usable data: one log line naming the file. A file that was read
    // but could not be decoded counts as a problem with the game's files (FileProblems.h); one that could
    // not be read only logs, as some loads are of files a game need not have (its text database).
    static void ReportUnreadable(const Asset& asset);
    static void ReportUndecodable(const Asset& asset);
    // Decodes the shared bytes when there are any, else the raw bytes, which are freed unless the decoder
    // kept them (a decoder that throws has kept nothing). A decode that threw or left the target without
    // data is reported under `reported`, the asset the game asked for.
    static void DecodeAndReport(Asset& target, const Asset& reported, const std::shared_ptr<const uint8_t>& shared,
                                const uint8_t* data, int size);

    // What a queued asset needs for its background load, gathered on the main thread when it is queued,
    // so that the workers read nothing the main thread may change.
    struct PendingLoad
    {
        Handle<Asset> asset;
        Handle<Asset> target;
        Handle<AssetImportSettings> settings;
        std::string absolutePath;
    };

    template <class T> static Handle<T> AsKind(const Handle<Asset>& asset)
    {
        Handle<T> result;
        T* typed = asset.Valid() ? dynamic_cast<T*>(asset.Get()) : nullptr;
        if (typed != nullptr)
        {
            result = Handle<T>(typed);
        }
        return result;
    }

    // Under mPendingLock: takes the pending load with the lowest asset identifier.
    bool TakeNextPendingLoad(PendingLoad& load);
    // The synchronous read and decode of LoadAssetData.
    void LoadSynchronously(const Handle<Asset>& asset);

    std::map<std::string, Handle<Asset>> mAssets;
    // Keyed by the asset's unique identifier, so no asset waits twice and the lowest goes first.
    std::map<uint64_t, PendingLoad> mPendingLoads;
    // Guards mPendingLoads and mLoaders; taken before the job manager's queue lock.
    ObjectMutex mPendingLock;
    std::string mAssetDirectory;
    Handle<AssetDatabase> mFallbackDatabase;
    Handle<StorageInterface> mStorage;
    std::vector<Handle<LoaderJob>> mLoaders;
    std::atomic<int32_t> mDecodesInProgress{0};
    bool mSynchronousLoading = false;
    int32_t mQueuedLoadCount = 0;
    std::map<std::string, std::string> mPathRemapping;
    // Milliseconds a loader pass may spend reading and decoding inline; 0 hands each decode to a worker.
    uint64_t mLoaderTimeBudget = 0;

    static std::string sInternalAssetDirectoryPath;
};

template <class T> Handle<T> AssetDatabase::CreateAsset(const char* path)
{
    if (path == nullptr || IsAddressableString(path))
    {
        return Handle<T>();
    }
    Handle<Asset> found = GetAsset(path);
    if (found.Valid())
    {
        return AsKind<T>(found);
    }
    Handle<T> created(ObjectTracker::CreateObject<T>(GetPool()));
    AddAsset(Handle<Asset>(created.Get()), path);
    return created;
}

template <class T> Handle<T> AssetDatabase::LoadAsset(const char* path, bool synchronous)
{
    if (path == nullptr || IsAddressableString(path))
    {
        return Handle<T>();
    }
    Handle<T> asset;
    Handle<Asset> found = GetAsset(path);
    if (found.Valid() && (found->GetPool() == GetPool() || found->SharableAcrossPools()))
    {
        asset = AsKind<T>(found);
        if (!asset.Valid())
        {
            return asset;
        }
    }
    else
    {
        asset = Handle<T>(ObjectTracker::CreateObject<T>(GetPool()));
        AddAsset(Handle<Asset>(asset.Get()), path);
    }
    LoadAssetData(Handle<Asset>(asset.Get()), synchronous);
    return asset;
}

template <class T> Handle<T> AssetDatabase::LoadForPool(const char* path, bool synchronous, int pool)
{
    const Handle<AssetDatabase> database = ForPool(pool);
    return database.Valid() ? database->LoadAsset<T>(path, synchronous) : Handle<T>();
}
} // namespace Tvr
