/*
 * Keeps one engine instance's assets in a map keyed by relative path and gets their file bytes
 * loaded, decoded, refreshed and saved. A synchronous load reads and decodes into the asset on the
 * calling thread. A background load gathers its inputs into a PendingLoad, queues it under
 * mPendingLock and wakes or creates a loader job that takes entries from the queue. Failed loads
 * are reported under the path of the asset that was asked for. The import settings hooks, the
 * internal directory and the record of reported files are shared by the whole process, which is
 * why calls into them carry a pool number where instances must be told apart.
 */
#include "engine/assets/AssetDatabase.h"

#include "engine/app/AppRoot.h"
#include "engine/app/FileProblems.h"
#include "engine/app/StorageInterface.h"
#include "engine/assets/AssetChangedEvent.h"
#include "engine/assets/AssetImportSettings.h"
#include "engine/assets/AssetKindRegistry.h"
#include "engine/assets/AssetLoadingJobs.h"
#include "engine/core/EventManager.h"
#include "engine/core/JobManager.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

namespace Tvr
{
std::string AssetDatabase::sInternalAssetDirectoryPath;

namespace
{
// Both hooks stay null until installed, and their callers check for that. One pair serves every
// database; the pool argument selects the instance.
AssetDatabase::ImportSettingsSource sImportSettingsSource = nullptr;
AssetDatabase::ImportSettingsStore sImportSettingsStore = nullptr;

// sizeof counts the terminating zero, so one is taken off: 12 bytes give a prefix length of 11.
constexpr size_t kInternalPrefixLength = sizeof(AssetDatabase::kInternalPrefix) - 1;

struct FileTypeEntry
{
    FileType::FileType type;
    // GetFileType walks this list until it meets a null, so each row needs one. The image row
    // fills all nine places with eight extensions and the null; a ninth extension needs a larger
    // array.
    const char* extensions[9];
};

// Tested in this order; the first match wins.
constexpr FileTypeEntry kFileTypes[] = {
    {FileType::Image, {"jpg", "png", "gif", "jpeg", "bmp", "tga", "psd", "webp", nullptr}},
    {FileType::Sound, {"wav", "mp3", "flac", "ogg", nullptr}},
    {FileType::Flipbook, {"flip", nullptr}},
    {FileType::Scene, {"sne", nullptr}},
    {FileType::Snippet, {"snip", nullptr}},
    {FileType::Text, {"txt", "csv", nullptr}},
    {FileType::Font, {"ttf", "otf", nullptr}},
    {FileType::Project, {"tvp", nullptr}},
    {FileType::AudioSet, {"aset", nullptr}},
    {FileType::Aseprite, {"aseprite", "ase", nullptr}},
};

// Folds only A to Z, so the result does not depend on the locale.
bool EqualsIgnoreAsciiCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
    {
        char x = *a;
        char y = *b;
        if (x >= 'A' && x <= 'Z')
        {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z')
        {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y)
        {
            return false;
        }
    }
    // The loop also stops when just one text has ended. Comparing the two stopping characters
    // rejects a mere prefix: "ase" against "aseprite" ends with a zero against 'p' and gives
    // false.
    return *a == *b;
}

// An exact, case-sensitive comparison. An empty prefix matches every text, so callers test for an
// empty directory first.
bool StartsWith(const char* text, const std::string& prefix)
{
    return std::strncmp(text, prefix.c_str(), prefix.size()) == 0;
}
} // namespace

/* File types */

FileType::FileType GetFileType(const char* extension)
{
    if (extension == nullptr || *extension == '\0')
    {
        return FileType::Other;
    }
    for (const FileTypeEntry& entry : kFileTypes)
    {
        for (const char* const* candidate = entry.extensions; *candidate != nullptr; ++candidate)
        {
            if (EqualsIgnoreAsciiCase(extension, *candidate))
            {
                return entry.type;
            }
        }
    }
    return FileType::Other;
}

Handle<Asset> GetOrCreateAssetByType(const char* path, FileType::FileType type, int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    if (!root.Valid() || !root->GetAssetDatabase().Valid())
    {
        return Handle<Asset>();
    }
    // A file type without a registered creator yields a null pointer here and so an empty handle
    // below.
    const AssetKindRegistry::Creator creator = AssetKindRegistry::Find(type);
    return creator != nullptr ? creator(*root->GetAssetDatabase(), path) : Handle<Asset>();
}

Handle<AssetDatabase> AssetDatabase::ForPool(int pool)
{
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetAssetDatabase() : Handle<AssetDatabase>();
}

/* Life */

void AssetDatabase::Init()
{
    mDecodesInProgress.store(0);
    mSynchronousLoading = false;
    mLoaderTimeBudget = 0;
    mQueuedLoadCount = 0;
}

namespace
{
// The files said to be missing, by instance and path: a file asked for again and again (every sound an audio
// set hands out, a text box redrawn) is said once, not once a request. Loader jobs report from workers.
std::mutex sSaidUnreadableMutex;
std::set<std::pair<int, std::string>> sSaidUnreadable;
constexpr size_t kMaxSaidUnreadable = 4096;

void ForgetSaidUnreadable(int pool, const char* path)
{
    const std::lock_guard<std::mutex> lock(sSaidUnreadableMutex);
    sSaidUnreadable.erase({pool, path != nullptr ? path : ""});
}

// An instance's pool number is taken again by the next instance made: that one says its own missing files.
void ForgetSaidUnreadableOf(int pool)
{
    const std::lock_guard<std::mutex> lock(sSaidUnreadableMutex);
    // Pairs sort by pool first and by path second, so one range covers an instance. For pool 2 it
    // starts at the first possible path of 2 and ends before the first possible path of 3.
    sSaidUnreadable.erase(sSaidUnreadable.lower_bound({pool, std::string()}),
                          sSaidUnreadable.lower_bound({pool + 1, std::string()}));
}
} // namespace

void AssetDatabase::Shutdown()
{
    ForgetSaidUnreadableOf(GetPool());
    ScopedObjectMutex lock(mPendingLock);
    for (Handle<LoaderJob>& loader : mLoaders)
    {
        if (loader.Get() != nullptr)
        {
            // Only raises the flag: the loop does not wait for a loader to stop, and the queue
            // keeps its entries. The lock keeps mLoaders from growing during the walk.
            loader->SetAborted(true);
        }
    }
}

void AssetDatabase::SetStorage(const Handle<StorageInterface>& storage)
{
    mStorage = storage;
}

void AssetDatabase::SetInternalAssetDirectory(const char* directory)
{
    sInternalAssetDirectoryPath = directory != nullptr ? directory : "";
}

const char* AssetDatabase::GetInternalAssetDirectory()
{
    return sInternalAssetDirectoryPath.c_str();
}

/* Paths */

std::string AssetDatabase::ConvertToRelativePath(const char* path) const
{
    if (path == nullptr)
    {
        return std::string();
    }
    // With the directory "/game/", "/game/img/a.png" becomes "img/a.png". A path outside the
    // directory comes back unchanged, so it is registered under its full form. The directory's
    // trailing separator matters: without it the key would begin with a slash.
    if (!mAssetDirectory.empty() && StartsWith(path, mAssetDirectory))
    {
        return std::string(path + mAssetDirectory.size());
    }
    return std::string(path);
}

std::string AssetDatabase::ConvertToAbsolutePath(const char* path) const
{
    if (path == nullptr)
    {
        return std::string();
    }
    // Tested first because an internal path looks relative and would otherwise be placed in the
    // project's folder. The prefix is cut together with its slash, so the internal directory must
    // end in a separator: "/opt/" and "__Internal/a.ttf" give "/opt/a.ttf".
    if (IsInternalPath(path))
    {
        return sInternalAssetDirectoryPath + (path + kInternalPrefixLength);
    }
    // The last test matters for a project folder that is itself relative: with "game/", the path
    // "game/a.png" must not become "game/game/a.png". Converting a path of the project twice
    // therefore changes nothing.
    if (IsAbsolutePath(path) || mAssetDirectory.empty() || StartsWith(path, mAssetDirectory))
    {
        return std::string(path);
    }
    return mAssetDirectory + path;
}

bool AssetDatabase::IsAbsolutePath(const char* path)
{
    // A leading slash or a colon in second place, as in "C:", marks an absolute path. The first
    // character is checked before the second is read, so an empty path is not read past its end.
    return path != nullptr && (path[0] == '/' || (path[0] != '\0' && path[1] == ':'));
}

bool AssetDatabase::IsInternalPath(const char* path)
{
    return path != nullptr && std::strncmp(path, kInternalPrefix, kInternalPrefixLength) == 0;
}

const char* AssetDatabase::GetRemappedPath(const char* path) const
{
    if (path == nullptr)
    {
        return path;
    }
    // Looks up the path exactly as given and follows one step only: with a mapped to b and b
    // mapped to c, asking for a gives b.
    auto found = mPathRemapping.find(path);
    return found != mPathRemapping.end() ? found->second.c_str() : path;
}

void AssetDatabase::RemapFilePath(const char* from, const char* to)
{
    if (from == nullptr || to == nullptr)
    {
        return;
    }
    mPathRemapping[from] = to;
}

void AssetDatabase::RemovePathRemapping(const char* path)
{
    if (path != nullptr)
    {
        mPathRemapping.erase(path);
    }
}

/* Lookup and registration */

Handle<Asset> AssetDatabase::GetAsset(const char* path)
{
    if (path == nullptr || IsAddressableString(path))
    {
        return Handle<Asset>();
    }
    auto found = mAssets.find(ConvertToRelativePath(path));
    if (found != mAssets.end())
    {
        return found->second;
    }
    // Without the check against this database, a fallback set to itself would call GetAsset again
    // without end for an unknown path.
    if (mFallbackDatabase.Valid() && mFallbackDatabase.Get() != this)
    {
        Handle<Asset> lent = mFallbackDatabase->GetAsset(path);
        // An asset that may not be shared counts as not found, so CreateAsset goes on to make a
        // local one.
        if (lent.Valid() && lent->SharableAcrossPools())
        {
            return lent;
        }
    }
    return Handle<Asset>();
}

void AssetDatabase::AddAsset(const Handle<Asset>& asset, const char* path)
{
    if (!asset.Valid() || path == nullptr)
    {
        return;
    }
    std::string key = ConvertToRelativePath(path);
    // Replacing an entry drops the registry's handle to the earlier asset; that asset lives on
    // only if something else holds it.
    mAssets[key] = asset;
    asset->SetPath(key.c_str());
}

void AssetDatabase::RenameAsset(const Handle<Asset>& asset, const char* path)
{
    if (!asset.Valid() || path == nullptr)
    {
        return;
    }
    // The registry's reference goes with the old key: hold the asset across the move.
    Handle<Asset> held = asset;
    mAssets.erase(std::string(held->GetPath()));
    AddAsset(held, path);
}

void AssetDatabase::GetAllAssets(std::vector<Handle<Asset>>& assets) const
{
    assets.reserve(assets.size() + mAssets.size());
    for (const auto& entry : mAssets)
    {
        assets.push_back(entry.second);
    }
}

/* Loading */

void AssetDatabase::LoadAssetData(const Handle<Asset>& asset, bool synchronous)
{
    // An asset that already holds data is left alone, so a caller that wants a fresh read must
    // call Discard first, as RefreshAsset does.
    if (!asset.Valid() || asset->Loaded())
    {
        return;
    }
    // The pending flag keeps repeated background requests from queuing the asset again. A
    // synchronous request does not consult it and loads at once.
    if (!synchronous && !mSynchronousLoading)
    {
        if (!asset->IsLoadPending())
        {
            AddPendingLoad(asset);
        }
        return;
    }
    LoadSynchronously(asset);
}

void AssetDatabase::LoadSynchronously(const Handle<Asset>& asset)
{
    // Only the read uses the remapped file. Import settings and failure reports go by the asset's
    // own path.
    const std::string path = ConvertToAbsolutePath(GetRemappedPath(asset->GetPath()));
    uint8_t* data = nullptr;
    uint64_t size = 0;
    std::shared_ptr<const uint8_t> mapped;
    // Mapping is tried only for kinds that keep their bytes. When it gives nothing, the ordinary
    // Load below takes over, so a storage that cannot map a file still serves it.
    if (mStorage.Valid() && asset->KeepsFileBytes())
    {
        mapped = mStorage->Map(path.c_str(), &size);
        if (mapped != nullptr && size > static_cast<uint64_t>(INT_MAX))
        {
            mapped.reset();
        }
    }
    bool read = mapped != nullptr || (mStorage.Valid() && mStorage->Load(path.c_str(), &data, &size));
    if (read && size > static_cast<uint64_t>(INT_MAX))
    {
        // Decoders take a signed 32-bit size: a larger file is refused rather than cut short.
        delete[] data;
        data = nullptr;
        read = false;
    }
    // The settings reach a synchronous decode as they reach a background one: applied just before it.
    const Handle<AssetImportSettings> settings = GetImportSettings(asset->GetPath());
    if (settings.Valid())
    {
        settings->Apply(asset);
    }
    // The kind still gets a decode call, with no data, so it can set up its placeholder, and
    // CompleteDecode follows as it does after a good read. There is no buffer to free on this
    // path.
    if (!read)
    {
        ReportUnreadable(*asset);
        asset->DecodeRawData(nullptr, 0);
        asset->CompleteDecode();
        return;
    }
    // A null pointer would tell the decoder that the file could not be read. A one-byte array with
    // size 0 keeps the two cases apart and can be freed or kept like any other buffer.
    if (mapped == nullptr && data == nullptr)
    {
        // An empty file read as no buffer at all is still a file that was read.
        data = new uint8_t[1];
        size = 0;
    }
    // The asset is both target and reported here, as a synchronous decode writes straight into it.
    DecodeAndReport(*asset, *asset, mapped, data, static_cast<int>(size));
    asset->CompleteDecode();
}

void AssetDatabase::DecodeAndReport(Asset& target, const Asset& reported, const std::shared_ptr<const uint8_t>& shared,
                                    const uint8_t* data, int size)
{
    bool release = true;
    bool threw = false;
    try
    {
        if (shared != nullptr)
        {
            // No raw buffer accompanies shared bytes, so release stays true and the delete below
            // acts on a null pointer, which does nothing.
            target.DecodeSharedData(shared, size);
        }
        else
        {
            release = target.DecodeRawData(data, size);
        }
    }
    catch (...)
    {
        // The exception ends here, so one damaged file cannot unwind through the caller. Setting
        // release again covers a throw that came before DecodeRawData could return its answer.
        threw = true;
        release = true;
    }
    if (release)
    {
        delete[] data;
    }
    // Three signs of failure are needed: a decoder may throw, may make a placeholder and set the
    // load-failed flag, or may return normally and leave the target without data.
    if (threw || target.IsLoadFailed() || !target.Loaded())
    {
        ReportUndecodable(reported);
    }
}

void AssetDatabase::ReportUnreadable(const Asset& asset)
{
    {
        // The inner block ends the lock before the log call, so other threads do not wait on
        // logging.
        const std::lock_guard<std::mutex> lock(sSaidUnreadableMutex);
        std::pair<int, std::string> key{asset.GetPool(), asset.GetPath() != nullptr ? asset.GetPath() : ""};
        if (sSaidUnreadable.count(key) != 0)
        {
            return;
        }
        // Once 4096 files are remembered, further ones are no longer added. They are then logged
        // at every request, which bounds the memory rather than the log.
        if (sSaidUnreadable.size() < kMaxSaidUnreadable)
        {
            sSaidUnreadable.insert(std::move(key));
        }
    }
    TVR_LOG_MESSAGE("Loading of asset failed: %s (missing or unreadable)", asset.GetPath());
}

void AssetDatabase::ReportUndecodable(const Asset& asset)
{
    TVR_REPORT_FILE_PROBLEM("Loading of asset failed: %s (damaged, or not in a form it can read)", asset.GetPath());
}

void AssetDatabase::RefreshAsset(const char* path)
{
    // The file changed on disk: should it go missing again, that is said again.
    ForgetSaidUnreadable(GetPool(), path);
    Handle<Asset> asset = GetAsset(path);
    if (!asset.Valid())
    {
        return;
    }
    if (asset->Loaded())
    {
        // Must come before the reload, since LoadAssetData returns at once for an asset that is
        // still loaded.
        asset->Discard();
        if (mStorage.Valid() && mStorage->Exists(ConvertToAbsolutePath(path).c_str()))
        {
            // Synchronous, so the new data is in place before the change is announced below.
            LoadAssetData(asset, true);
        }
        else
        {
            asset->DecodeRawData(nullptr, 0);
        }
    }
    NotifyAssetChanged(asset);
}

void AssetDatabase::ReleaseAsset(const Handle<Asset>& asset)
{
    if (asset.Valid())
    {
        // The asset keeps its registry entry, so a later load under the same path fills this same
        // object again.
        asset->Discard();
    }
}

void AssetDatabase::FlushAssets()
{
    // Collected first and erased after: erasing drops the registry's reference, and the collected one is
    // then the last, so each asset is destroyed when its entry goes below.
    std::vector<std::pair<std::string, Handle<Asset>>> unused;
    for (const auto& entry : mAssets)
    {
        // A count of 1 means the registry's own handle is the only one. An asset waiting in
        // mPendingLoads has a second handle there and is kept.
        if (entry.second.Get() != nullptr && entry.second->GetReferenceCount() == 1)
        {
            unused.emplace_back(entry.first, entry.second);
        }
    }
    for (auto& entry : unused)
    {
        if (entry.second.Valid())
        {
            entry.second->Discard();
        }
        mAssets.erase(entry.first);
    }
}

bool AssetDatabase::WriteAssetToDisk(const Handle<Asset>& asset, const char* path, bool encode,
                                     const Handle<StorageInterface>& storage, size_t* written)
{
    if (written != nullptr)
    {
        *written = 0;
    }
    Handle<StorageInterface> target = storage.Valid() ? storage : mStorage;
    if (!asset.Valid() || path == nullptr || !target.Valid())
    {
        return false;
    }
    // A file of the project that was read only in part (damaged) is replaced by what the asset holds only
    // once the author agreed; an export into another storage leaves the file alone.
    const bool projectFile = target.Get() == mStorage.Get();
    if (projectFile && !MayWriteOverDamagedFile(path))
    {
        return false;
    }
    uint8_t* data = nullptr;
    size_t size = 0;
    // The answer decides who frees the buffer. An array handed to the caller must outlive Save and
    // is deleted after it, whether or not the save succeeded.
    const bool assetKeepsBuffer = asset->GetRawData(&data, size, encode);
    const bool saved = target->Save(path, data, size);
    if (saved && written != nullptr)
    {
        *written = size;
    }
    if (!assetKeepsBuffer)
    {
        delete[] data;
    }
    // Noted only after a successful save into the project's storage; a failed write or an export
    // says nothing about the project's file.
    if (saved && projectFile)
    {
        NoteWholeFile(path);
    }
    return saved;
}

bool AssetDatabase::SaveAsset(const Handle<Asset>& asset)
{
    if (!asset.Valid())
    {
        return false;
    }
    std::string path = asset->GetPath();
    // A registered path is normally relative to the project, so the folder is put in front; an
    // asset registered from outside the project already has its full path.
    if (!IsAbsolutePath(path.c_str()))
    {
        path = mAssetDirectory + path;
    }
    return WriteAssetToDisk(asset, path.c_str(), false, mStorage);
}

bool AssetDatabase::AssetExists(const char* path)
{
    return path != nullptr && mStorage.Valid() && mStorage->Exists(ConvertToAbsolutePath(path).c_str());
}

void AssetDatabase::NotifyAssetChanged(const Handle<Asset>& asset)
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<EventManager> events = root.Valid() ? root->GetEventManager() : Handle<EventManager>();
    if (!events.Valid())
    {
        return;
    }
    AssetChangedEvent* event = ObjectTracker::CreateObject<AssetChangedEvent>(GetPool());
    // Held before the event is filled in and passed on, so a reference exists throughout this
    // function.
    Handle<Event> held(event);
    event->SetAsset(asset);
    events->BroadcastEvent(held);
}

Handle<AssetImportSettings> AssetDatabase::GetImportSettings(const char* path)
{
    if (sImportSettingsSource == nullptr || path == nullptr)
    {
        return Handle<AssetImportSettings>();
    }
    return sImportSettingsSource(GetPool(), path);
}

void AssetDatabase::SetImportSettingsSource(ImportSettingsSource source)
{
    sImportSettingsSource = source;
}

bool AssetDatabase::StoreImportSettings(const char* path, const Handle<AssetImportSettings>& settings)
{
    // The tests run left to right, so the hook is called only when it is installed and there is a
    // path. Its own answer is then the result.
    return sImportSettingsStore != nullptr && path != nullptr && sImportSettingsStore(GetPool(), path, settings);
}

void AssetDatabase::SetImportSettingsStore(ImportSettingsStore store)
{
    sImportSettingsStore = store;
}

/* Background loading */

void AssetDatabase::AddPendingLoad(const Handle<Asset>& asset)
{
    if (!asset.Valid())
    {
        return;
    }
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<JobManager> jobs = root.Valid() ? root->GetJobManager() : Handle<JobManager>();
    if (!jobs.Valid())
    {
        // No job manager would ever run a loader: load now rather than leave the asset pending for good.
        LoadSynchronously(asset);
        return;
    }

    // Everything a worker needs is gathered here, on the main thread: the decode target, the import
    // settings and the file's absolute path.
    PendingLoad load;
    load.asset = asset;
    load.absolutePath = ConvertToAbsolutePath(asset->GetPath());
    load.settings = GetImportSettings(asset->GetPath());
    load.target = asset->CreateDecodeTarget();

    ScopedObjectMutex lock(mPendingLock);
    // Counts loads since the last idle moment and is not lowered as they finish;
    // GetLoadingPercentComplete measures against it and resets it.
    ++mQueuedLoadCount;
    mPendingLoads.emplace(asset.GetUniqueID(), load);
    // Raised while the lock is held: TakeNextPendingLoad needs the same lock, so no loader can
    // take the entry before the flag is set.
    asset->SetLoadPending(true);

    Handle<LoaderJob> loader = FindNextLoader();
    if (!loader.Valid())
    {
        // Reached when no loader is free for reuse. One that is not done will still look at the
        // queue; if every loader is done but still active, none can be counted on, and a new one
        // is made.
        bool allDone = true;
        for (const Handle<LoaderJob>& existing : mLoaders)
        {
            if (existing.Get() != nullptr && !existing->Done())
            {
                allDone = false;
                break;
            }
        }
        if (!allDone)
        {
            // A working loader will reach the new asset.
            return;
        }
        loader = Handle<LoaderJob>(ObjectTracker::CreateObject<LoaderJob>(GetPool()));
        mLoaders.push_back(loader);
    }
    // An idle loader holds no reference to the database; it gets one back for the work ahead.
    loader->Setup(Handle<AssetDatabase>(this), mStorage, static_cast<unsigned long>(mLoaderTimeBudget));
    // Busy from the hand-over on, not only once a worker starts it: a load queued in between must find
    // this loader working, or it would start a second loader beside it.
    loader->mIdle.store(false);
    jobs->AddJob(Handle<Job>(loader.Get()));
}

bool AssetDatabase::TakeNextPendingLoad(PendingLoad& load)
{
    ScopedObjectMutex lock(mPendingLock);
    if (mPendingLoads.empty())
    {
        return false;
    }
    // The map is ordered by identifier, so the first entry is the lowest. It is copied out before
    // the erase destroys it. On an empty queue the caller's load is left untouched.
    auto first = mPendingLoads.begin();
    load = first->second;
    mPendingLoads.erase(first);
    return true;
}

Handle<Asset> AssetDatabase::GetNextPendingLoad()
{
    PendingLoad load;
    if (!TakeNextPendingLoad(load))
    {
        return Handle<Asset>();
    }
    // Hands back only the asset; the decode target, settings and path gathered for it are dropped.
    // The pending flag stays set, so LoadAssetData will not queue the asset again until it is
    // cleared.
    return load.asset;
}

Handle<AssetDatabase::LoaderJob> AssetDatabase::FindNextLoader()
{
    for (const Handle<LoaderJob>& loader : mLoaders)
    {
        // Both tests are needed: a loader may report done while its job is still active, and such
        // a job must not be set up anew. AddPendingLoad calls this with mPendingLock held, as no
        // lock is taken here.
        if (loader.Get() != nullptr && loader->Done() && !loader->IsActive())
        {
            return loader;
        }
    }
    return Handle<LoaderJob>();
}

bool AssetDatabase::LoadingInProgress() const
{
    const int32_t decodes = mDecodesInProgress.load();
    // A running decode settles the answer without looking at the loaders, and so does having no
    // loaders. Otherwise any active loader means that loading goes on, even with no decode under
    // way.
    if (mLoaders.empty() || decodes > 0)
    {
        return decodes > 0;
    }
    for (const Handle<LoaderJob>& loader : mLoaders)
    {
        if (loader.Get() != nullptr && loader->IsActive())
        {
            return true;
        }
    }
    return false;
}

size_t AssetDatabase::GetPendingLoadCount()
{
    ScopedObjectMutex lock(mPendingLock);
    return mPendingLoads.size();
}

float AssetDatabase::GetLoadingPercentComplete()
{
    // Adds up waiting loads, running decodes and, below, active loaders. With 10 queued, 3
    // waiting, 1 decoding and 1 loader active, 5 are outstanding and the result is 0.5.
    int64_t outstanding = static_cast<int64_t>(GetPendingLoadCount()) + mDecodesInProgress.load();
    for (const Handle<LoaderJob>& loader : mLoaders)
    {
        if (loader.Get() != nullptr && loader->IsActive())
        {
            ++outstanding;
        }
    }
    if (outstanding == 0)
    {
        // Idle ends the batch, so the next queued load starts a new count instead of joining
        // finished ones.
        mQueuedLoadCount = 0;
        return 1.0f;
    }
    // Work can be outstanding while the count is zero; returning here avoids a division by zero.
    if (mQueuedLoadCount < 1)
    {
        return 1.0f;
    }
    const float fraction = static_cast<float>(mQueuedLoadCount - outstanding) / static_cast<float>(mQueuedLoadCount);
    // An active loader counts as well as the load it works on, so outstanding can exceed the
    // queued count: 1 queued with 2 outstanding gives -1, which becomes 0.
    return std::clamp(fraction, 0.0f, 1.0f);
}
} // namespace Tvr
