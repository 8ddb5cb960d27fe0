/*
 * Drives AssetDatabase inside an AppRoot instance, with FakeStorage in place of files and
 * ProbeAsset as an asset kind that notes its threads. A synchronous load finishes inside the call.
 * A background load waits in the pending list, is read through StartLoad and LoadComplete, is
 * decoded on a worker into a separate target, and is published once the test pumps frames, which
 * run the main-thread jobs and then fire the queued events. The storage and the Gate are used by
 * worker and test threads alike, so both lock.
 */
#include "engine/assets/AssetDatabase.h"

#include "engine/app/AppRoot.h"
#include "engine/app/FileProblems.h"
#include "engine/app/StorageInterface.h"
#include "engine/assets/ArchiveAsset.h"
#include "engine/assets/AssetChangedEvent.h"
#include "engine/assets/AssetImportSettings.h"
#include "engine/assets/AssetLoadingJobs.h"
#include "engine/assets/ImageAsset.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Archive.h"
#include "engine/core/EventManager.h"
#include "engine/core/JobManager.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/game/Project.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Tvr
{
namespace
{
// Files in memory. Names in the held set are "still being read": LoadComplete answers false for them.
class FakeStorage : public StorageInterface
{
public:
    // Also replaces the content of a known name. An asset that is already loaded keeps its old
    // content until it is refreshed or loaded again.
    void Put(const std::string& name, const std::string& bytes)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mFiles[name] = bytes;
    }
    void Remove(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mFiles.erase(name);
    }
    // A name may be held before its load starts. LoadComplete and LoadError both answer false for
    // it, which leaves the load unfinished until Release lets a later poll succeed.
    void Hold(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mHeld.insert(name);
    }
    void Release(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mHeld.erase(name);
    }
    // Returns a copy made under the lock, since a worker may append while the test goes through
    // the list. Loaded, AskedExists and Saved do the same.
    std::vector<std::string> Started()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mStarted;
    }
    bool WasStarted(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const std::string& started : mStarted)
        {
            if (started == name)
            {
                return true;
            }
        }
        return false;
    }
    std::vector<std::string> Loaded()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLoaded;
    }
    std::vector<std::string> AskedExists()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mAskedExists;
    }
    std::map<std::string, std::string> Saved()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mSaved;
    }
    // Counts the buffers given out by LoadComplete and not yet closed by CompleteLoad. Zero after
    // a load shows that its loader closed the record.
    size_t OpenRecords()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mHandedOut.size();
    }

    // Saved bytes go to a map of their own, so saving a file does not make it exist or become
    // loadable here.
    bool Save(const char* name, const uint8_t* data, size_t size) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSaved[name] = std::string(reinterpret_cast<const char*>(data), size);
        return true;
    }
    // The name is noted before the lookup, so failed reads count too. On success the buffer passes
    // to the caller and is not entered in mHandedOut.
    bool Load(const char* name, uint8_t** data, uint64_t* size) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLoaded.push_back(name);
        auto found = mFiles.find(name);
        if (found == mFiles.end())
        {
            return false;
        }
        *data = Copy(found->second);
        *size = found->second.size();
        return true;
    }
    bool Exists(const char* name) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mAskedExists.push_back(name);
        return mFiles.count(name) > 0;
    }
    // Only notes the name. The content is looked up when LoadComplete is called, so a test can
    // still hold, release or replace the file in between.
    void StartLoad(const char* name) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStarted.push_back(name);
    }
    // False means either that the file is held or that it is not there; LoadError tells the two
    // apart. On success the buffer is recorded under its name until CompleteLoad.
    bool LoadComplete(const char* name, uint8_t** data, uint64_t* size) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto found = mFiles.find(name);
        if (mHeld.count(name) > 0 || found == mFiles.end())
        {
            return false;
        }
        *data = Copy(found->second);
        *size = found->second.size();
        mHandedOut[name] = *data;
        return true;
    }
    // A held name is no error even if it has no file, because the outcome of its read is still
    // open.
    bool LoadError(const char* name) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mHeld.count(name) == 0 && mFiles.count(name) == 0;
    }
    // With freeData false the record is closed but the buffer stays with whoever took it. A name
    // without a record, such as a load cancelled while its file was held, is ignored.
    void CompleteLoad(const char* name, bool freeData) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto found = mHandedOut.find(name);
        if (found != mHandedOut.end())
        {
            if (freeData)
            {
                delete[] found->second;
            }
            mHandedOut.erase(found);
        }
    }

private:
    // The extra byte keeps the allocation from being empty for a file of no bytes, and is not
    // counted in the size handed out. The new[] matches the delete[] in CompleteLoad.
    static uint8_t* Copy(const std::string& bytes)
    {
        uint8_t* copy = new uint8_t[bytes.size() + 1];
        std::memcpy(copy, bytes.data(), bytes.size());
        return copy;
    }

    // Guards all the containers below. The locking methods do not call one another, because this
    // mutex is not recursive and a nested lock would never be granted.
    std::mutex mMutex;
    std::map<std::string, std::string> mFiles;
    std::set<std::string> mHeld;
    std::vector<std::string> mStarted;
    std::vector<std::string> mLoaded;
    std::vector<std::string> mAskedExists;
    std::map<std::string, std::string> mSaved;
    std::map<std::string, uint8_t*> mHandedOut;
};

// Holds decodes of paths beginning with "slow" until opened; the wait is bounded so a failing test
// cannot hang.
struct Gate
{
    // Sets entered before it waits, so a test can tell that a decode is under way. The wait gives
    // up the mutex, which lets Entered and Open run meanwhile. If the gate is open already, the
    // condition holds at once and nothing waits.
    void Pass()
    {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(10), [this] { return open; });
    }
    bool Entered()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return entered;
    }
    // The gate is not closed again, so decodes that arrive later pass straight through.
    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
};
// Null means that no decode is held. A test points it at the fixture's mGate, and TearDown resets
// it because that Gate ends with the fixture.
Gate* gGate = nullptr;

// An asset kind that records on which thread it was decoded and published.
class ProbeAsset : public Asset
{
public:
    // Null data stands for a failed read: the asset then counts as loaded with no bytes and is
    // marked as failed. Thread and count are noted first, ahead of a possible wait at the gate.
    bool DecodeRawData(const uint8_t* data, int size) override
    {
        mDecodeThread = std::this_thread::get_id();
        ++mDecodeCount;
        // The path is that of the object being decoded. In the background this is the decode
        // target, which therefore has to carry the path of the registered asset.
        if (gGate != nullptr && std::strncmp(GetPath(), "slow", 4) == 0)
        {
            gGate->Pass();
        }
        mBytes = data != nullptr ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
        mLoaded = true;
        SetLoadFailed(data == nullptr);
        return true;
    }
    void Discard() override
    {
        mLoaded = false;
        mBytes.clear();
    }
    bool Loaded() const override { return mLoaded; }
    Handle<Asset> CreateDecodeTarget() override { return MakeDecodeTarget(*this); }
    // Runs on the registered asset with the decode target as argument; the cast relies on the
    // target being of the same kind. mDecodeCount is not carried over, so a count of 0 on a loaded
    // asset shows that another object did the decoding.
    void TakeDecodedData(Asset& decoded) override
    {
        ProbeAsset& source = static_cast<ProbeAsset&>(decoded);
        mBytes = source.mBytes;
        mLoaded = source.mLoaded;
        mDecodeThread = source.mDecodeThread;
        mPublishThread = std::this_thread::get_id();
    }

    std::string mBytes;
    bool mLoaded = false;
    int mDecodeCount = 0;
    std::thread::id mDecodeThread;
    std::thread::id mPublishThread;
};

// Stands in for a kind that another instance may not borrow (scenes).
class UnsharedAsset : public ProbeAsset
{
public:
    bool SharableAcrossPools() const override { return false; }
    // Repeated because *this is an UnsharedAsset here, while the inherited override would pass it
    // on as a ProbeAsset.
    Handle<Asset> CreateDecodeTarget() override { return MakeDecodeTarget(*this); }
};

// Listens under the unique ID of one asset, which is the identifier its change events are sent
// with, and counts what arrives.
class ChangeCounter : public EventManager::EventReceiver
{
public:
    explicit ChangeCounter(uint64_t identifier) : mIdentifier(identifier) {}
    uint64_t GetEventIdentifier() const override { return mIdentifier; }
    void ReceiveEvent(Handle<Event> event) override { ++mCount; }

    uint64_t mIdentifier = 0;
    int mCount = 0;
};

// Pairs of settings ID and asset ID, in the order of application. The list is global and outlives
// a test, so TearDown clears it.
std::vector<std::pair<uint64_t, uint64_t>> gApplied;
// Import settings that record which object they were applied to.
class RecordingSettings : public AssetImportSettings
{
public:
    // Apart from the type identifier and Apply, the overrides are stubs: these tests neither edit
    // nor serialise the settings.
    FieldInstance* GetInfo(bool) override { return nullptr; }
    void UpdateInfo(const FieldInstance*) override {}
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("XREC")); }
    void Apply(const Handle<Asset>& asset) override
    {
        // Notes IDs rather than handles, so the list does not keep a decode target alive.
        gApplied.emplace_back(Object::GetUniqueID(), asset.GetUniqueID());
    }
    void Serialize(Handle<Archive>, int, bool) const override {}
    void Deserialize(Handle<Archive>, int) override {}
    const StructDescription* Describe() const override { return nullptr; }
};

class AssetDatabaseTest : public ::testing::Test
{
protected:
    // SharedSetup comes before the managers are fetched from the root, and the built-in images are
    // counted before a test can add assets of its own.
    void SetUp() override
    {
        mPool = ObjectTracker::GetInstance()->CreatePool();
        mRoot = Handle<AppRoot>(ObjectTracker::CreateObject<AppRoot>(mPool));
        mRoot->SharedSetup();
        mDatabase = mRoot->GetAssetDatabase();
        // The instance's render context has already registered its built-in images.
        mBuiltIns = mDatabase->GetAssetCount();
        mStorage = Handle<FakeStorage>(ObjectTracker::CreateObject<FakeStorage>(mPool));
        // From here on reads and writes go to the fake, so no test depends on files on disk.
        mDatabase->SetStorage(Handle<StorageInterface>(mStorage.Get()));
        mJobs = mRoot->GetJobManager();
        mEvents = mRoot->GetEventManager();
    }

    // Opening the gate and releasing the files comes first, so that a decode or read still under
    // way can end. The handles are dropped next and DeleteInstance comes last, as they refer to
    // objects of the instance it deletes.
    void TearDown() override
    {
        mGate.Open();
        gGate = nullptr;
        gApplied.clear();
        // Started gives a copy, so Release can take the storage's lock inside the loop.
        for (const std::string& name : mStorage->Started())
        {
            mStorage->Release(name);
        }
        mDatabase.Clear();
        mJobs.Clear();
        mEvents.Clear();
        mStorage.Clear();
        mRoot.Clear();
        AppRoot::DeleteInstance(mPool);
    }

    // Runs frames (main-thread jobs, then queued events) until the condition holds; a bounded number.
    template <class Condition> bool Pump(Condition done)
    {
        // 5000 frames of at least 1 ms each let a failing wait end after some five seconds or
        // more. A condition that is met returns without sleeping.
        for (int frame = 0; frame < 5000; ++frame)
        {
            // Jobs run first, so a change event queued by a publishing job is delivered in the
            // same frame, before the condition is tested.
            mJobs->Update();
            mEvents->FireQueuedEvents();
            if (done())
            {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Serves to show that nothing more happens, where there is no condition to wait for. It does
    // not sleep, so a worker gets no set time to finish.
    void PumpFrames(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
        {
            mJobs->Update();
            mEvents->FireQueuedEvents();
        }
    }

    // Has to be called before frames are pumped. Events are delivered by FireQueuedEvents alone,
    // so a counter added just after a load was requested still sees its event.
    Handle<ChangeCounter> Watch(const HandleBase& asset)
    {
        Handle<ChangeCounter> counter(ObjectTracker::CreateObject<ChangeCounter>(mPool, asset.GetUniqueID()));
        mEvents->Subscribe(Handle<EventManager::EventReceiver>(counter.Get()));
        return counter;
    }

    int mPool = 0;
    Handle<AppRoot> mRoot;
    Handle<AssetDatabase> mDatabase;
    Handle<FakeStorage> mStorage;
    Handle<JobManager> mJobs;
    Handle<EventManager> mEvents;
    // Added to expected registry counts, because the registry is not empty when a test starts.
    size_t mBuiltIns = 0;
    Gate mGate;
};

TEST(AssetFileType, ExtensionsMapToKindsWithoutRegardToCase)
{
    // The whole extension has to match, without its dot: "png ", ".png" and "pn" all give Other,
    // as do an empty string and null.
    const struct
    {
        const char* extension;
        FileType::FileType type;
    } cases[] = {
        {"png", FileType::Image},    {"Png", FileType::Image},         {"JPEG", FileType::Image},
        {"webp", FileType::Image},   {"ogg", FileType::Sound},         {"flip", FileType::Flipbook},
        {"sne", FileType::Scene},    {"snip", FileType::Snippet},      {"CSV", FileType::Text},
        {"otf", FileType::Font},     {"tvp", FileType::Project},       {"aset", FileType::AudioSet},
        {"ase", FileType::Aseprite}, {"ASEPRITE", FileType::Aseprite}, {"", FileType::Other},
        {"png ", FileType::Other},   {".png", FileType::Other},        {"pn", FileType::Other},
        {nullptr, FileType::Other},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.extension != nullptr ? row.extension : "(null)");
        EXPECT_EQ(GetFileType(row.extension), row.type);
    }
}

TEST_F(AssetDatabaseTest, PathsConvertAgainstTheAssetAndInternalDirectories)
{
    mDatabase->SetAssetDirectory("/games/demo/");
    AssetDatabase::SetInternalAssetDirectory("/opt/tavrel/internal/");
    const struct
    {
        const char* path;
        const char* absolute;
        const char* relative;
    } cases[] = {
        {"img/a.png", "/games/demo/img/a.png", "img/a.png"},
        {"/games/demo/img/a.png", "/games/demo/img/a.png", "img/a.png"},
        {"C:/x.png", "C:/x.png", "C:/x.png"},
        {"/other/a.png", "/other/a.png", "/other/a.png"},
        {"sub/games/demo/a.png", "/games/demo/sub/games/demo/a.png", "sub/games/demo/a.png"},
        {"__Internal/font.ttf", "/opt/tavrel/internal/font.ttf", "__Internal/font.ttf"},
    };
    for (const auto& row : cases)
    {
        // The directory counts only at the start of a path: sub/games/demo/a.png contains its text
        // further in and is still taken as relative, so the directory is put in front.
        SCOPED_TRACE(row.path);
        EXPECT_EQ(mDatabase->ConvertToAbsolutePath(row.path), row.absolute);
        EXPECT_EQ(mDatabase->ConvertToRelativePath(row.path), row.relative);
    }
    EXPECT_EQ(mDatabase->ConvertToRelativePath(nullptr), "");
    EXPECT_TRUE(AssetDatabase::IsInternalPath("__Internal/x"));
    // The internal prefix, unlike a file extension, is compared with regard to case.
    EXPECT_FALSE(AssetDatabase::IsInternalPath("__internal/x"));
    EXPECT_FALSE(AssetDatabase::IsAbsolutePath(""));

    // With no asset directory a relative path is left as it is.
    mDatabase->SetAssetDirectory("");
    EXPECT_EQ(mDatabase->ConvertToAbsolutePath("img/a.png"), "img/a.png");
    // This directory is static, shared by all databases in the process, and would otherwise carry
    // over into later tests.
    AssetDatabase::SetInternalAssetDirectory("");
}

TEST_F(AssetDatabaseTest, RegistryKeysRelativePathsRenamesAndRefusesOtherKinds)
{
    mDatabase->SetAssetDirectory("/games/demo/");
    // Names of this form are refused by lookup, load and creation alike. The unchanged count shows
    // that no entry was left behind on the way.
    EXPECT_FALSE(mDatabase->GetAsset("text:greeting").Valid());
    EXPECT_FALSE(mDatabase->LoadAsset<TextAsset>("list:items[0][1]", true).Valid());
    EXPECT_FALSE(mDatabase->CreateAsset<TextAsset>("text:greeting").Valid());
    EXPECT_EQ(mDatabase->GetAssetCount(), mBuiltIns);

    // The key is made by dropping the asset directory and turning backslashes into slashes, which
    // gives b/notes.txt. The spellings below therefore all lead to this one asset.
    Handle<TextAsset> b = mDatabase->CreateAsset<TextAsset>("/games/demo/b\\notes.txt");
    ASSERT_TRUE(b.Valid());
    EXPECT_STREQ(b->GetPath(), "b/notes.txt");
    EXPECT_TRUE(mDatabase->GetAsset("b\\notes.txt").Equal(b));
    EXPECT_TRUE(mDatabase->GetOrCreateAsset<TextAsset>("/games/demo/b\\notes.txt").Equal(b));
    // The same path asked for as another kind gives nothing rather than a wrongly typed handle.
    EXPECT_FALSE(mDatabase->GetAsset<ArchiveAsset>("b\\notes.txt").Valid());
    EXPECT_FALSE(mDatabase->LoadAsset<ArchiveAsset>("b\\notes.txt", true).Valid());

    Handle<TextAsset> a = mDatabase->CreateAsset<TextAsset>("a.txt");
    // Renaming keeps the object and moves its registry entry. The new name is converted like any
    // other, so the absolute path ends up as c.txt.
    mDatabase->RenameAsset(Handle<Asset>(a.Get()), "/games/demo/c.txt");
    EXPECT_FALSE(mDatabase->GetAsset("a.txt").Valid());
    EXPECT_TRUE(mDatabase->GetAsset("c.txt").Equal(a));
    EXPECT_STREQ(a->GetPath(), "c.txt");

    // The vector starts with one empty handle to show that GetAllAssets appends: that one, the
    // built-in images and the two assets made here.
    std::vector<Handle<Asset>> all(1);
    mDatabase->GetAllAssets(all);
    ASSERT_EQ(all.size(), 3u + mBuiltIns);
    EXPECT_FALSE(all[0].Valid());
    EXPECT_TRUE(all[1 + mBuiltIns].Equal(b));
    EXPECT_TRUE(all[2 + mBuiltIns].Equal(a));

    Handle<Asset> byType = GetOrCreateAssetByType("d.csv", FileType::Text, mPool);
    EXPECT_TRUE(byType.Valid());
    EXPECT_TRUE(mDatabase->GetAsset("d.csv").Equal(byType));
    // A project file has no asset kind, and 42 lies outside the named types; both give an empty
    // handle.
    EXPECT_FALSE(GetOrCreateAssetByType("e.tvp", FileType::Project, mPool).Valid());
    EXPECT_FALSE(GetOrCreateAssetByType("e.x", static_cast<FileType::FileType>(42), mPool).Valid());
}

TEST_F(AssetDatabaseTest, FallbackLendsOnlySharableAssetsAndRegistersNothing)
{
    // A second pool stands for the other instance, so the pool of an asset tells which of the two
    // owns it.
    const int editorPool = ObjectTracker::GetInstance()->CreatePool();
    Handle<AssetDatabase> editor(ObjectTracker::CreateObject<AssetDatabase>(editorPool));
    Handle<ProbeAsset> image = editor->CreateAsset<ProbeAsset>("hero.png");
    Handle<UnsharedAsset> scene = editor->CreateAsset<UnsharedAsset>("level.sne");
    mDatabase->SetFallbackDatabase(editor);

    EXPECT_TRUE(mDatabase->GetAsset("hero.png").Equal(image));
    EXPECT_TRUE(mDatabase->GetOrCreateAsset<ProbeAsset>("hero.png").Equal(image));
    EXPECT_FALSE(mDatabase->GetAsset("level.sne").Valid());
    // Lending hero.png added no entry here, neither through GetAsset nor through GetOrCreateAsset.
    EXPECT_EQ(mDatabase->GetAssetCount(), mBuiltIns);

    mStorage->Put("level.sne", "scene bytes");
    // This kind may not be lent, so the database makes an asset of its own in its own pool and
    // loads that. The editor's scene of the same name stays unloaded.
    Handle<UnsharedAsset> local = mDatabase->LoadAsset<UnsharedAsset>("level.sne", true);
    ASSERT_TRUE(local.Valid());
    EXPECT_FALSE(local.Equal(scene));
    EXPECT_EQ(local->GetPool(), mPool);
    EXPECT_EQ(local->mBytes, "scene bytes");
    EXPECT_TRUE(mDatabase->GetAsset("level.sne").Equal(local));
    EXPECT_FALSE(scene->Loaded());

    // A borrowed asset is loaded by the borrower, through the borrower's storage.
    mStorage->Put("hero.png", "pixels");
    EXPECT_TRUE(mDatabase->LoadAsset<ProbeAsset>("hero.png", true).Equal(image));
    EXPECT_EQ(image->mBytes, "pixels");
    // The one new entry is level.sne. hero.png was loaded through this database but stays
    // registered with the editor's alone.
    EXPECT_EQ(mDatabase->GetAssetCount(), mBuiltIns + 1);
    // Drops the reference to the editor's database before the teardown starts.
    mDatabase->SetFallbackDatabase(Handle<AssetDatabase>());
}

TEST_F(AssetDatabaseTest, RemapsApplyToSynchronousReadsOnly)
{
    mStorage->Put("a.txt", "english");
    mStorage->Put("a_de.txt", "deutsch");
    mDatabase->RemapFilePath("a.txt", "a_de.txt");
    EXPECT_STREQ(mDatabase->GetRemappedPath("a.txt"), "a_de.txt");
    EXPECT_STREQ(mDatabase->GetRemappedPath("b.txt"), "b.txt");

    Handle<TextAsset> text = mDatabase->LoadAsset<TextAsset>("a.txt", true);
    ASSERT_TRUE(text.Valid());
    // The asset is still registered as a.txt; only the bytes came from a_de.txt.
    EXPECT_EQ(text->GetText()->GetStdString(), "deutsch");
    EXPECT_FALSE(text->IsLoadPending());
    // The caller has the result as soon as the call returns, and no change event is queued.
    EXPECT_EQ(mEvents->GetQueuedEventCount(), 0u);

    // Loaded already: no second read, no event.
    mDatabase->LoadAsset<TextAsset>("a.txt", true);
    EXPECT_EQ(mStorage->Loaded().size(), 1u);
    EXPECT_EQ(mEvents->GetQueuedEventCount(), 0u);

    // A refresh tests the path itself, then reads the remapped file, and announces the change.
    Handle<ChangeCounter> changes = Watch(text);
    mStorage->Put("a_de.txt", "neu");
    mDatabase->RefreshAsset("a.txt");
    // Of the calls so far only the refresh asked whether a file exists. The load went straight to
    // the read.
    EXPECT_EQ(mStorage->AskedExists(), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(text->GetText()->GetStdString(), "neu");
    PumpFrames(1);
    EXPECT_EQ(changes->mCount, 1);

    // A queued load reads the asset's own path.
    mDatabase->ReleaseAsset(Handle<Asset>(text.Get()));
    // Releasing drops the content but keeps the asset registered, so the load below fills the same
    // object again.
    EXPECT_FALSE(text->Loaded());
    mDatabase->LoadAsset<TextAsset>("a.txt", false);
    ASSERT_TRUE(Pump([&] { return !text->IsLoadPending() && text->Loaded(); }));
    EXPECT_EQ(text->GetText()->GetStdString(), "english");
    // The remap was still in force, yet StartLoad was given a.txt and the text came out as
    // english.
    EXPECT_EQ(mStorage->Started(), std::vector<std::string>{"a.txt"});

    mDatabase->RemovePathRemapping("a.txt");
    EXPECT_STREQ(mDatabase->GetRemappedPath("a.txt"), "a.txt");
    mDatabase->RemapFilePath("x", "y");
    mDatabase->ClearAllPathRemapping();
    EXPECT_STREQ(mDatabase->GetRemappedPath("x"), "x");
}

TEST_F(AssetDatabaseTest, SynchronousReadFailureLogsAndLeavesTheKindsFailedState)
{
    Tvr::Test::LogCapture log;
    // A TextAsset that could not be read counts as loaded with an empty text. IsLoadFailed is what
    // tells it from a file that really is empty.
    Handle<TextAsset> text = mDatabase->LoadAsset<TextAsset>("missing.txt", true);
    ASSERT_TRUE(text.Valid());
    EXPECT_TRUE(log.Contains("Loading of asset failed: missing.txt"));
    EXPECT_TRUE(text->Loaded());
    EXPECT_TRUE(text->IsLoadFailed());
    EXPECT_EQ(text->GetText()->Length(), 0);
    EXPECT_EQ(mEvents->GetQueuedEventCount(), 0u);

    // Without a storage nothing can be read either, and nothing breaks.
    mDatabase->SetStorage(Handle<StorageInterface>());
    // Leaves only the messages of the next load to be searched.
    log.Clear();
    Handle<TextAsset> other = mDatabase->LoadAsset<TextAsset>("other.txt", true);
    EXPECT_TRUE(log.Contains("Loading of asset failed: other.txt"));
    EXPECT_TRUE(other->IsLoadFailed());
    EXPECT_FALSE(mDatabase->AssetExists("other.txt"));
    EXPECT_FALSE(mDatabase->SaveAsset(Handle<Asset>(other.Get())));
}

TEST_F(AssetDatabaseTest, BackgroundLoadDecodesOnAWorkerAndPublishesOnTheMainThread)
{
    mStorage->Put("hero.png", "pixels");
    Handle<ProbeAsset> probe = mDatabase->LoadAsset<ProbeAsset>("hero.png", false);
    ASSERT_TRUE(probe.Valid());
    Handle<ChangeCounter> changes = Watch(probe);
    // The request itself marks the asset as pending. Publishing needs a pumped frame, so these
    // checks hold however fast the worker is.
    EXPECT_TRUE(probe->IsLoadPending());
    EXPECT_FALSE(probe->Loaded());
    EXPECT_EQ(mDatabase->GetQueuedLoadCount(), 1);

    ASSERT_TRUE(Pump([&] { return changes->mCount > 0; }));
    EXPECT_EQ(changes->mCount, 1);
    EXPECT_TRUE(probe->Loaded());
    EXPECT_FALSE(probe->IsLoadPending());
    EXPECT_FALSE(probe->IsLoadFailed());
    EXPECT_EQ(probe->mBytes, "pixels");
    // The registered asset itself was never decoded; a worker decoded its target and the main thread
    // moved the result over.
    EXPECT_EQ(probe->mDecodeCount, 0);
    EXPECT_NE(probe->mDecodeThread, std::this_thread::get_id());
    EXPECT_EQ(probe->mPublishThread, std::this_thread::get_id());
    // The worker lets go of the file as its job ends, which may come just after the main thread was woken to
    // publish.
    EXPECT_TRUE(Pump([&] { return mStorage->OpenRecords() == 0u; }));

    // The loader can still be finishing after the asset was published, so the counters are read
    // only once nothing is in progress.
    ASSERT_TRUE(Pump([&] { return !mDatabase->LoadingInProgress(); }));
    EXPECT_FLOAT_EQ(mDatabase->GetLoadingPercentComplete(), 1.0f);
    EXPECT_EQ(mDatabase->GetQueuedLoadCount(), 0);
    EXPECT_EQ(mDatabase->GetLoaderCount(), 1u);

    // Loaded: a further request neither reads nor announces anything.
    mDatabase->LoadAsset<ProbeAsset>("hero.png", false);
    // An event queued by mistake would be delivered in these frames and raise the count to 2.
    PumpFrames(3);
    EXPECT_EQ(changes->mCount, 1);
    EXPECT_EQ(mStorage->Started().size(), 1u);

    // The idle loader is reused for the next load.
    mStorage->Put("text.txt", "zero\0byte");
    Handle<TextAsset> text = mDatabase->LoadAsset<TextAsset>("text.txt", false);
    ASSERT_TRUE(Pump([&] { return !text->IsLoadPending(); }));
    EXPECT_EQ(text->GetText()->GetStdString(), "zero");
    // Still one loader, although two loads have run.
    EXPECT_EQ(mDatabase->GetLoaderCount(), 1u);
}

TEST_F(AssetDatabaseTest, AssetRequestedTwiceWhileQueuedIsReadAndCountedOnce)
{
    mStorage->Put("a.bin", "a");
    // Holding the file keeps the first request unfinished while the same asset is asked for twice
    // more, once by its path and once by its handle.
    mStorage->Hold("a.bin");
    Handle<ProbeAsset> probe = mDatabase->LoadAsset<ProbeAsset>("a.bin", false);
    Handle<ChangeCounter> changes = Watch(probe);
    mDatabase->LoadAsset<ProbeAsset>("a.bin", false);
    mDatabase->LoadAsset(Handle<Asset>(probe.Get()), false);
    // Three requests, one load: an asset that is already pending is not queued again.
    EXPECT_EQ(mDatabase->GetQueuedLoadCount(), 1);
    EXPECT_TRUE(mDatabase->LoadingInProgress());

    mStorage->Release("a.bin");
    ASSERT_TRUE(Pump([&] { return changes->mCount > 0; }));
    PumpFrames(3);
    EXPECT_EQ(changes->mCount, 1);
    EXPECT_EQ(mStorage->Started(), std::vector<std::string>{"a.bin"});
}

TEST_F(AssetDatabaseTest, PendingAssetsAreTakenInIdentifierOrder)
{
    // Created in this order, so first has the lowest identifier.
    Handle<ProbeAsset> first = mDatabase->CreateAsset<ProbeAsset>("first.bin");
    Handle<ProbeAsset> second = mDatabase->CreateAsset<ProbeAsset>("second.bin");
    Handle<ProbeAsset> third = mDatabase->CreateAsset<ProbeAsset>("third.bin");
    for (const char* name : {"first.bin", "second.bin", "third.bin"})
    {
        mStorage->Put(name, name);
    }
    // Holding this file keeps the loader busy, so the next two requests have to wait side by side
    // in the pending list.
    mStorage->Hold("third.bin");
    mDatabase->LoadAsset(Handle<Asset>(third.Get()), false);
    // Without this wait all three could be pending together, and third.bin, which has the highest
    // identifier, would not be the first to start.
    ASSERT_TRUE(Pump([&] { return mStorage->WasStarted("third.bin"); }));
    // Requested in the opposite order to their identifiers. The expected list still has first.bin
    // ahead of second.bin, so the order of requests does not count.
    mDatabase->LoadAsset(Handle<Asset>(second.Get()), false);
    mDatabase->LoadAsset(Handle<Asset>(first.Get()), false);
    mStorage->Release("third.bin");

    ASSERT_TRUE(Pump([&] { return first->Loaded() && second->Loaded() && third->Loaded(); }));
    EXPECT_EQ(mStorage->Started(), (std::vector<std::string>{"third.bin", "first.bin", "second.bin"}));
}

TEST_F(AssetDatabaseTest, MissingFileInTheBackgroundFailsWithoutAChangeEvent)
{
    Tvr::Test::LogCapture log;
    Handle<TextAsset> text = mDatabase->LoadAsset<TextAsset>("gone.txt", false);
    Handle<ChangeCounter> changes = Watch(text);
    ASSERT_TRUE(Pump([&] { return !text->IsLoadPending(); }));
    PumpFrames(3);
    EXPECT_TRUE(log.Contains("Loading of asset failed: gone.txt"));
    EXPECT_TRUE(text->IsLoadFailed());
    EXPECT_TRUE(text->Loaded());
    // A failed background load ends the pending state and is logged, but queues no event, so a
    // listener cannot learn of the failure that way.
    EXPECT_EQ(changes->mCount, 0);
    // The read ended through LoadError, which hands out no buffer.
    EXPECT_EQ(mStorage->OpenRecords(), 0u);
    ASSERT_TRUE(Pump([&] { return !mDatabase->LoadingInProgress(); }));
}

// A file that is there but cannot be decoded (bytes that are no image) is named with what is wrong,
// loaded at once or in the background, and counted for the host; the game goes on without its pixels.
TEST_F(AssetDatabaseTest, UndecodableFileIsReportedByName)
{
    mStorage->Put("noise.png", "these bytes are not a picture");
    mStorage->Put("later.png", "nor are these");
    Tvr::Test::LogCapture log;
    // The counter belongs to the process and other tests may have raised it, so only the
    // difference is checked.
    const uint64_t before = Tvr::GetFileProblemCount();
    Handle<ImageAsset> now = mDatabase->LoadAsset<ImageAsset>("noise.png", true);
    ASSERT_TRUE(now.Valid());
    // An ImageAsset stays unloaded when its bytes cannot be decoded, where a TextAsset whose read
    // fails counts as loaded and empty.
    EXPECT_FALSE(now->Loaded());
    EXPECT_TRUE(log.Contains("Loading of asset failed: noise.png (damaged, or not in a form it can read)"));
    EXPECT_EQ(Tvr::GetFileProblemCount(), before + 1);

    Handle<ImageAsset> later = mDatabase->LoadAsset<ImageAsset>("later.png", false);
    ASSERT_TRUE(Pump([&] { return !later->IsLoadPending(); }));
    EXPECT_FALSE(later->Loaded());
    EXPECT_TRUE(log.Contains("Loading of asset failed: later.png (damaged, or not in a form it can read)"));
    EXPECT_EQ(Tvr::GetFileProblemCount(), before + 2);

    // A missing file is named but not counted (a game need not have every file the engine looks for, such
    // as a text database); one that decodes is neither.
    mDatabase->LoadAsset<TextAsset>("missing.txt", true);
    EXPECT_TRUE(log.Contains("Loading of asset failed: missing.txt (missing or unreadable)"));
    mStorage->Put("fine.txt", "fine");
    EXPECT_TRUE(mDatabase->LoadAsset<TextAsset>("fine.txt", true)->Loaded());
    // Neither the file that is not there nor the one that decodes has moved the count beyond the
    // two damaged images.
    EXPECT_EQ(Tvr::GetFileProblemCount(), before + 2);
}

TEST_F(AssetDatabaseTest, ProgressCountsPendingDecodingAndReadingLoads)
{
    // With nothing queued the progress is complete, not zero.
    EXPECT_FLOAT_EQ(mDatabase->GetLoadingPercentComplete(), 1.0f);
    // Set before the loads are requested, because a worker may reach the decode soon after.
    gGate = &mGate;
    // Pending assets are taken by identifier, so creating them in this order makes the loads run
    // from a to d. The "slow" prefix is what stops the second one at the gate.
    Handle<ProbeAsset> assets[] = {
        mDatabase->CreateAsset<ProbeAsset>("a.bin"),
        mDatabase->CreateAsset<ProbeAsset>("slow-b.bin"),
        mDatabase->CreateAsset<ProbeAsset>("c.bin"),
        mDatabase->CreateAsset<ProbeAsset>("d.bin"),
    };
    for (const Handle<ProbeAsset>& asset : assets)
    {
        mStorage->Put(asset->GetPath(), "bytes");
    }
    mStorage->Hold("c.bin");
    for (const Handle<ProbeAsset>& asset : assets)
    {
        mDatabase->LoadAsset(Handle<Asset>(asset.Get()), false);
    }

    // a done, b decoding behind the gate, c being read, d waiting.
    ASSERT_TRUE(Pump([&] { return assets[0]->Loaded() && mGate.Entered() && mStorage->WasStarted("c.bin"); }));
    // Only d is left in the list; c was taken out of it when its read began.
    EXPECT_EQ(mDatabase->GetPendingLoadCount(), 1u);
    EXPECT_EQ(mDatabase->GetDecodesInProgress(), 1);
    EXPECT_TRUE(mDatabase->LoadingInProgress());
    // One load of four is finished, 1 / 4. The one being decoded, the one being read and the one
    // waiting all count as unfinished.
    EXPECT_FLOAT_EQ(mDatabase->GetLoadingPercentComplete(), 0.25f);

    mGate.Open();
    mStorage->Release("c.bin");
    ASSERT_TRUE(Pump(
        [&] {
            return !mDatabase->LoadingInProgress() && assets[1]->Loaded() && assets[2]->Loaded() && assets[3]->Loaded();
        }));
    // The total starts over once everything is done, so finished loads do not weigh on the
    // progress of later ones.
    EXPECT_FLOAT_EQ(mDatabase->GetLoadingPercentComplete(), 1.0f);
    EXPECT_EQ(mDatabase->GetQueuedLoadCount(), 0);
}

TEST_F(AssetDatabaseTest, FlushKeepsHeldAndPendingAssetsAndDestroysTheRest)
{
    mStorage->Put("kept.txt", "k");
    mStorage->Put("loose.txt", "l");
    mStorage->Put("waiting.txt", "w");
    Handle<TextAsset> kept = mDatabase->LoadAsset<TextAsset>("kept.txt", true);
    // Only the ID is kept. The temporary handle ends with this statement, so no handle in the test
    // holds the asset when the flush comes.
    const uint64_t looseID = mDatabase->LoadAsset<TextAsset>("loose.txt", true).GetUniqueID();
    mStorage->Hold("waiting.txt");
    // No handle is kept here either; the load still pending is what saves this asset from the
    // flush.
    const uint64_t waitingID = mDatabase->LoadAsset<TextAsset>("waiting.txt", false).GetUniqueID();

    mDatabase->FlushAssets();
    EXPECT_TRUE(mDatabase->GetAsset("kept.txt").Valid());
    EXPECT_TRUE(kept->Loaded());
    EXPECT_TRUE(mDatabase->GetAsset("waiting.txt").Valid());
    EXPECT_FALSE(mDatabase->GetAsset("loose.txt").Valid());
    EXPECT_FALSE(ObjectTracker::GetInstance()->IsValid(looseID));
    EXPECT_TRUE(ObjectTracker::GetInstance()->IsValid(waitingID));

    mStorage->Release("waiting.txt");
    // Lets the load finish within the test instead of leaving it to the teardown.
    ASSERT_TRUE(Pump([&] { return !mDatabase->GetAsset("waiting.txt")->IsLoadPending(); }));
}

TEST_F(AssetDatabaseTest, RefreshAnnouncesEvenUnloadedAssetsAndDecodesNothingForVanishedFiles)
{
    Handle<TextAsset> idle = mDatabase->CreateAsset<TextAsset>("idle.txt");
    mStorage->Put("idle.txt", "never read");
    Handle<ChangeCounter> idleChanges = Watch(idle);
    // An unloaded asset has no content to renew, so the refresh queues its event without reading
    // the file.
    mDatabase->RefreshAsset("idle.txt");
    // No asset is registered under this path, so there is nothing to announce or to read.
    mDatabase->RefreshAsset("unknown.txt");
    PumpFrames(1);
    EXPECT_EQ(idleChanges->mCount, 1);
    EXPECT_FALSE(idle->Loaded());
    EXPECT_TRUE(mStorage->Loaded().empty());

    mStorage->Put("doc.txt", "v1");
    Handle<TextAsset> doc = mDatabase->LoadAsset<TextAsset>("doc.txt", true);
    Handle<ChangeCounter> docChanges = Watch(doc);
    mStorage->Remove("doc.txt");
    // The old text is not kept when the file is gone: the asset becomes empty and failed, and
    // listeners are told, so that they do not go on using v1.
    mDatabase->RefreshAsset("doc.txt");
    PumpFrames(1);
    EXPECT_EQ(docChanges->mCount, 1);
    EXPECT_TRUE(doc->Loaded());
    EXPECT_TRUE(doc->IsLoadFailed());
    EXPECT_EQ(doc->GetText()->Length(), 0);
}

TEST_F(AssetDatabaseTest, SaveWritesRelativePathsIntoTheAssetDirectory)
{
    mDatabase->SetAssetDirectory("/games/demo/");
    // The storage is given absolute names: the relative img/a.txt is read, and further down saved,
    // under this one.
    mStorage->Put("/games/demo/img/a.txt", "alpha");
    Handle<TextAsset> relative = mDatabase->LoadAsset<TextAsset>("img/a.txt", true);
    Handle<TextAsset> absolute = mDatabase->CreateAsset<TextAsset>("/tmp/a.txt");
    // Fills the asset without any read. Its path lies outside the asset directory and is saved
    // exactly where it points.
    absolute->DecodeRawData(reinterpret_cast<const uint8_t*>("beta"), 4);

    EXPECT_TRUE(mDatabase->SaveAsset(Handle<Asset>(relative.Get())));
    EXPECT_TRUE(mDatabase->SaveAsset(Handle<Asset>(absolute.Get())));
    // Empty handles are refused with false, and the comparison below shows that they wrote
    // nothing.
    EXPECT_FALSE(mDatabase->SaveAsset(Handle<Asset>()));
    EXPECT_FALSE(mDatabase->WriteAssetToDisk(Handle<Asset>(), "x", false, Handle<StorageInterface>()));
    const std::map<std::string, std::string> expected = {{"/games/demo/img/a.txt", "alpha"}, {"/tmp/a.txt", "beta"}};
    EXPECT_EQ(mStorage->Saved(), expected);
    EXPECT_TRUE(mDatabase->AssetExists("img/a.txt"));
    EXPECT_FALSE(mDatabase->AssetExists("img/b.txt"));
}

TEST_F(AssetDatabaseTest, ArchiveAssetTakesTheBufferAndEncodesItBack)
{
    Handle<Archive> source(ObjectTracker::CreateObject<Archive>(mPool));
    // -1 as the parent puts an entry at the top level. ROOT gets ID 0 and LEAF below it ID 1, as
    // the search further down expects.
    const int root = source->Add(MakeTypeID("ROOT"), -1, "abc", 3, true);
    source->Add(MakeTypeID("LEAF"), root, "x", 1, true);
    unsigned char* bytes = nullptr;
    size_t length = 0;
    // The encoded buffer belongs to the test. It is kept for the comparison below and deleted
    // after it.
    source->EncodeBuffer(&bytes, length);
    mStorage->Put("save.dat", std::string(reinterpret_cast<char*>(bytes), length));

    Handle<ArchiveAsset> sync = mDatabase->LoadAsset<ArchiveAsset>("save.dat", true);
    ASSERT_TRUE(sync->Loaded());
    EXPECT_FALSE(sync->IsLoadFailed());
    EXPECT_EQ(sync->GetArchive()->GetChildCount(-1), 1);
    EXPECT_EQ(sync->GetArchive()->FindChildIDByType(MakeTypeID("LEAF"), 0), 1);

    uint8_t* encoded = nullptr;
    size_t encodedLength = 0;
    // False goes with a buffer made for the caller, who has to delete it. TextAsset answers true
    // instead, and its buffer is left alone.
    EXPECT_FALSE(sync->GetRawData(&encoded, encodedLength, false));
    ASSERT_EQ(encodedLength, length);
    EXPECT_EQ(std::memcmp(encoded, bytes, length), 0);
    delete[] encoded;
    delete[] bytes;

    // Background: the archive made on the worker reaches the asset on the main thread.
    mDatabase->ReleaseAsset(Handle<Asset>(sync.Get()));
    EXPECT_FALSE(sync->Loaded());
    mDatabase->LoadAsset(Handle<Asset>(sync.Get()), false);
    ASSERT_TRUE(Pump([&] { return !sync->IsLoadPending(); }));
    ASSERT_TRUE(sync->Loaded());
    EXPECT_EQ(sync->GetArchive()->GetEntryCount(), 2);

    // No bytes: failed and unloaded; the buffer is the caller's to free.
    Handle<ArchiveAsset> empty = mDatabase->CreateAsset<ArchiveAsset>("empty.dat");
    EXPECT_TRUE(empty->DecodeRawData(nullptr, 0));
    EXPECT_TRUE(empty->IsLoadFailed());
    EXPECT_FALSE(empty->Loaded());
    // Starts as a non-null value, so the check below shows that the call itself writes the null.
    encoded = reinterpret_cast<uint8_t*>(1);
    EXPECT_FALSE(empty->GetRawData(&encoded, encodedLength, false));
    EXPECT_EQ(encoded, nullptr);
    EXPECT_EQ(encodedLength, 0u);

    // Bytes that are no archive still load, holding no entries.
    mStorage->Put("junk.dat", "not an archive");
    Handle<ArchiveAsset> junk = mDatabase->LoadAsset<ArchiveAsset>("junk.dat", true);
    EXPECT_TRUE(junk->Loaded());
    // A loaded archive can therefore be empty; its entry count has to be looked at, not just
    // Loaded.
    EXPECT_EQ(junk->GetArchive()->GetEntryCount(), 0);
}

TEST_F(AssetDatabaseTest, TextAssetKeepsExactBytesAndAZeroByteFileIsLoaded)
{
    // Reading a file of no bytes still gives a non-null buffer with size 0, which is what
    // separates it from a failed read, where the data is null.
    mStorage->Put("empty.txt", "");
    Handle<TextAsset> empty = mDatabase->LoadAsset<TextAsset>("empty.txt", true);
    EXPECT_TRUE(empty->Loaded());
    EXPECT_FALSE(empty->IsLoadFailed());
    EXPECT_EQ(empty->GetText()->Length(), 0);

    // The length is given because a plain literal would end at the zero byte and leave just the a.
    const std::string withZero("a\0b", 3);
    mStorage->Put("zero.txt", withZero);
    Handle<TextAsset> text = mDatabase->LoadAsset<TextAsset>("zero.txt", true);
    EXPECT_EQ(text->GetText()->GetStdString(), withZero);
    uint8_t* bytes = nullptr;
    size_t size = 0;
    EXPECT_TRUE(text->GetRawData(&bytes, size, true));
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), withZero);
    // A zero follows the three bytes without being counted in the size, so the buffer can also be
    // used as a C string.
    EXPECT_EQ(bytes[3], 0);

    text->Discard();
    EXPECT_FALSE(text->Loaded());
    // A discarded text still answers, with a size of 0.
    EXPECT_TRUE(text->GetRawData(&bytes, size, false));
    EXPECT_EQ(size, 0u);
}

TEST_F(AssetDatabaseTest, ImportSettingsReachTheDecodeTargetBeforeItDecodes)
{
    Handle<AssetImportSettings> settings(ObjectTracker::CreateObject<RecordingSettings>(mPool));
    // Settings are filed with the project under the asset's path, so they have to be there before
    // the load is requested.
    mRoot->GetProject()->SetImportSettingsForFile("with.bin", settings);
    mStorage->Put("with.bin", "1");
    mStorage->Put("without.bin", "2");
    Handle<ProbeAsset> with = mDatabase->LoadAsset<ProbeAsset>("with.bin", false);
    Handle<ProbeAsset> without = mDatabase->LoadAsset<ProbeAsset>("without.bin", false);
    ASSERT_TRUE(Pump([&] { return with->Loaded() && without->Loaded(); }));

    // Two files were loaded, but without.bin has no settings and adds no entry.
    ASSERT_EQ(gApplied.size(), 1u);
    EXPECT_EQ(gApplied[0].first, settings.GetUniqueID());
    // Applied to the object the worker decodes into, never to the registered asset.
    EXPECT_NE(gApplied[0].second, with.GetUniqueID());
    EXPECT_TRUE(mDatabase->GetImportSettings("with.bin").Equal(settings));
    EXPECT_FALSE(mDatabase->GetImportSettings("without.bin").Valid());
}

TEST_F(AssetDatabaseTest, ShutdownCancelsLoadersAndLeavesWaitingAssetsPending)
{
    mStorage->Put("a.bin", "a");
    mStorage->Put("b.bin", "b");
    // Keeps the loader busy with a, so that b is still waiting in the list when the shutdown
    // comes.
    mStorage->Hold("a.bin");
    Handle<ProbeAsset> a = mDatabase->LoadAsset<ProbeAsset>("a.bin", false);
    ASSERT_TRUE(Pump([&] { return mStorage->WasStarted("a.bin"); }));
    Handle<ProbeAsset> b = mDatabase->LoadAsset<ProbeAsset>("b.bin", false);
    mDatabase->Shutdown();
    // FindNextLoader gives a valid handle once a loader is idle, so this waits until the cancelled
    // one has ended.
    ASSERT_TRUE(Pump([&] { return mDatabase->FindNextLoader().Valid(); }));
    EXPECT_TRUE(mDatabase->FindNextLoader()->Done());
    // The file becomes readable only after the cancellation. The frames that follow must not pick
    // it up or publish it.
    mStorage->Release("a.bin");
    PumpFrames(5);
    // Cancelling does not clear the pending state, so for both assets the flag stays set without a
    // load behind it.
    EXPECT_TRUE(a->IsLoadPending());
    EXPECT_TRUE(b->IsLoadPending());
    EXPECT_FALSE(a->Loaded());
    EXPECT_EQ(mStorage->OpenRecords(), 0u);
}

TEST_F(AssetDatabaseTest, DatabaseAndAssetsGoWithTheirInstanceAfterBackgroundLoads)
{
    mStorage->Put("a.txt", "a");
    Handle<TextAsset> text = mDatabase->LoadAsset<TextAsset>("a.txt", false);
    // Waits beyond the publishing until the loader is idle too, as a running load could still hold
    // the asset or the database.
    ASSERT_TRUE(Pump([&] { return !text->IsLoadPending() && !mDatabase->LoadingInProgress(); }));
    // Only numbers are kept, because a handle would keep alive the objects that the test expects
    // to be gone.
    const uint64_t databaseID = mDatabase.GetUniqueID();
    const uint64_t assetID = text.GetUniqueID();
    text.Clear();

    // These handles have to go before the instance does, for the same reason as the one to the
    // text.
    mDatabase.Clear();
    mJobs.Clear();
    mEvents.Clear();
    mRoot.Clear();
    AppRoot::DeleteInstance(mPool);
    // The idle loader holds no reference to its database, so nothing keeps the database alive.
    EXPECT_FALSE(ObjectTracker::GetInstance()->IsValid(databaseID));
    EXPECT_FALSE(ObjectTracker::GetInstance()->IsValid(assetID));

    // TearDown expects an instance.
    mRoot = Handle<AppRoot>(ObjectTracker::CreateObject<AppRoot>(mPool));
    // Sets up a fresh instance under the same pool number, since TearDown drops these handles and
    // deletes the instance once more.
    mRoot->SharedSetup();
    mDatabase = mRoot->GetAssetDatabase();
    mJobs = mRoot->GetJobManager();
    mEvents = mRoot->GetEventManager();
}
} // namespace
} // namespace Tvr
