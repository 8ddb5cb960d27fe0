// The flipbook build job and the editor operations that start it.
#include "editor/services/FlipbookLoaderJob.h"

#include "editor/engine_ext/Editor.h"
#include "editor/interface/EditorInterface.h"
#include "editor/interface/InterfaceInternal.h"
#include "editor/services/AsepriteFrameSource.h"
#include "engine/app/AppRoot.h"
#include "engine/app/FileProblems.h"
#include "engine/app/StorageInterface.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/FlipbookAssetImportSettings.h"
#include "engine/assets/ImageDecoders.h"
#include "engine/assets/ImageUtilities.h"
#include "engine/assets/ParallelWork.h"
#include "engine/assets/RunLength.h"
#include "engine/core/JobManager.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectTracker.h"
#include "engine/game/Project.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Tvr
{
namespace
{
constexpr int kChannels = 4;

// Runs the job's last step on the main thread.
class FlipbookFinishJob : public Job
{
public:
    void SetOwner(const Handle<FlipbookLoaderJob>& owner) { mOwner = owner; }
    void ProcessSingleItem() override
    {
        if (mOwner.Valid())
        {
            mOwner->Finish();
        }
        mOwner = Handle<FlipbookLoaderJob>();
        mRan = true;
    }
    bool Done() const override { return mRan || IsAborted(); }
    float PrecentComplete() const override { return mRan ? 1.0f : 0.0f; }

private:
    Handle<FlipbookLoaderJob> mOwner;
    bool mRan = false;
};

// One image file per frame, read through the asset database's storage (which workers may use) into the
// job's own buffers: the database itself belongs to the main thread.
class ImageFileSource : public FlipbookFrameSource
{
public:
    bool Prepare(const Handle<FlipbookAsset>& flipbook, const std::vector<Handle<StringObject>>& files) override
    {
        Handle<AssetDatabase> assets = AssetDatabase::ForPool(flipbook->GetPool());
        mStorage = assets.Valid() ? assets->GetStorage() : Handle<StorageInterface>();
        mNames.clear();
        mPaths.clear();
        for (const Handle<StringObject>& file : files)
        {
            mNames.emplace_back(file.Valid() ? file->CString() : "");
            mPaths.push_back(assets.Valid()
                                 ? assets->ConvertToAbsolutePath(assets->GetRemappedPath(mNames.back().c_str()))
                                 : mNames.back());
        }
        return mStorage.Valid();
    }
    size_t GetFrameCount() const override { return mPaths.size(); }
    const char* GetFrameName(size_t index) const override { return mNames[index].c_str(); }
    uint8_t* ReadFrame(size_t index, int& width, int& height) override
    {
        uint8_t* data = nullptr;
        uint64_t size = 0;
        if (!mStorage->Load(mPaths[index].c_str(), &data, &size))
        {
            TVR_LOG_ERROR("Flipbook build: could not read the image %s", mNames[index].c_str());
            return nullptr;
        }
        std::unique_ptr<uint8_t[]> bytes(data);
        uint8_t* pixels = DecodeImage(bytes.get(), static_cast<size_t>(size), width, height);
        if (pixels == nullptr)
        {
            TVR_LOG_ERROR("Flipbook build: %s is no image that can be read", mNames[index].c_str());
        }
        return pixels;
    }

private:
    Handle<StorageInterface> mStorage;
    std::vector<std::string> mNames;
    std::vector<std::string> mPaths;
};

Handle<FlipbookAssetImportSettings> FlipbookSettings(const Handle<AppRoot>& root, const char* path)
{
    Handle<Project> project = root.Valid() ? root->GetProject() : Handle<Project>();
    Handle<AssetImportSettings> settings =
        project.Valid() ? project->GetImportSettingsForFile(path) : Handle<AssetImportSettings>();
    auto* flipbook = settings.Valid() ? dynamic_cast<FlipbookAssetImportSettings*>(settings.Get()) : nullptr;
    return flipbook != nullptr ? Handle<FlipbookAssetImportSettings>(flipbook) : Handle<FlipbookAssetImportSettings>();
}
} // namespace

FlipbookLoaderJob::~FlipbookLoaderJob()
{
    // A job dropped before it finished still closes its progress bar.
    if (mEditor.Valid() && !mDone.load())
    {
        mEditor->EndProgress();
    }
    FreeFrames();
}

void FlipbookLoaderJob::Init()
{
    Job::Init();
    SetName("Compressing Flipbook");
}

Handle<FlipbookAsset> FlipbookLoaderJob::Start(const std::vector<Handle<StringObject>>& inputFiles, float tolerance)
{
    Handle<AssetDatabase> assets = AssetDatabase::ForPool(GetPool());
    if (!assets.Valid())
    {
        Fail();
        return Handle<FlipbookAsset>();
    }
    char name[256];
    std::snprintf(name, sizeof(name), "Flipbook Processing (%lu)", static_cast<unsigned long>(GetUniqueID()));
    Handle<FlipbookAsset> flipbook = assets->GetOrCreateAsset<FlipbookAsset>(name);
    if (!flipbook.Valid())
    {
        Fail();
        return flipbook;
    }
    flipbook->SetInputFiles(inputFiles);
    return SetupBuild(flipbook, tolerance, true) ? flipbook : Handle<FlipbookAsset>();
}

bool FlipbookLoaderJob::Setup(const Handle<FlipbookAsset>& flipbook, float tolerance)
{
    return SetupBuild(flipbook, tolerance, false);
}

bool FlipbookLoaderJob::SetupBuild(const Handle<FlipbookAsset>& flipbook, float tolerance, bool rename)
{
    FreeFrames();
    mFlipbook = flipbook;
    mDone.store(false);
    mFailed.store(false);
    mFinished.store(false);
    mIndex.store(0);
    mRename = rename;
    mCompressedSize = 0;
    mUncompressedSize = 0;
    mPrevious = Picture();
    mTolerance = tolerance;
    if (!flipbook.Valid())
    {
        Fail();
        return false;
    }
    mInputFiles = flipbook->GetInputFiles();
    mDefringe = flipbook->GetDefringe();

    Handle<AppRoot> root = AppRoot::GetInstance(flipbook->GetPool());
    mJobManager = root.Valid() ? root->GetJobManager() : Handle<JobManager>();
    if (mSource == nullptr)
    {
        // One Aseprite file gives all its frames; otherwise each input file is one frame.
        if (AsepriteFrameSource::Handles(mInputFiles))
        {
            mSource = std::make_unique<AsepriteFrameSource>();
        }
        else
        {
            mSource = std::make_unique<ImageFileSource>();
        }
    }
    const bool prepared = mSource->Prepare(flipbook, mInputFiles);
    mFrameCount = prepared ? mSource->GetFrameCount() : 0;
    if (mFrameCount == 0)
    {
        TVR_LOG_ERROR("%s", "Flipbook build: there are no images to build from");
        Fail();
        return false;
    }

    mInEditor = root.Valid() && root->GetMode() == AppRoot::Mode::Editor;
    if (mInEditor)
    {
        mEditor = root->GetEditor();
        if (mEditor.Valid())
        {
            mEditor->BeginProgress("Compressing Flipbook");
            mEditor->SetProgress(mSource->GetFrameName(0), 0.0f);
        }
        // The settings of the file the build writes: a fresh build's name comes from its images.
        const std::string file = rename ? flipbook->GetFlipbookNameFromInputFiles()->CString() : flipbook->GetPath();
        EnsureFlipbookImportSettings(file.c_str());
        if (Handle<FlipbookAssetImportSettings> settings = FlipbookSettings(root, file.c_str()); settings.Valid())
        {
            settings->Apply(Handle<Asset>(flipbook.Get()));
            mDefringe = settings->GetDefringe();
        }
    }

    Picture first;
    if (!ReadPicture(0, first) || !CodeFrame(first))
    {
        Fail();
        return false;
    }
    mUncompressedSize =
        static_cast<uint64_t>(mPrevious.width) * static_cast<uint64_t>(mPrevious.height) * kChannels * mFrameCount;
    mCompressedSize = mFrames[0].size;
    return true;
}

void FlipbookLoaderJob::ProcessSingleItem()
{
    if (mDone.load(std::memory_order_acquire))
    {
        return;
    }
    const size_t index = static_cast<size_t>(mIndex.load()) + 1;
    bool done = index >= mFrameCount || IsAborted();
    if (!done)
    {
        if (mEditor.Valid())
        {
            mEditor->SetProgress(mSource->GetFrameName(index), PrecentComplete());
        }
        const size_t end = std::min(mFrameCount, index + std::max<size_t>(1, mSource->FramesPerStep()));
        if (!CodeFrames(index, end))
        {
            mFailed.store(true);
            done = true;
        }
        mIndex.store(static_cast<int>(end - 1));
    }
    else
    {
        mIndex.store(static_cast<int>(std::min(index, mFrameCount)));
    }
    if (done)
    {
        if (mEditor.Valid())
        {
            mEditor->EndProgress();
        }
        mPrevious = Picture();
        mDone.store(true, std::memory_order_release);
        PostFinish();
    }
}

float FlipbookLoaderJob::PrecentComplete() const
{
    if (Done())
    {
        return 1.0f;
    }
    return mFrameCount == 0 ? 0.0f : static_cast<float>(mIndex.load()) / static_cast<float>(mFrameCount);
}

bool FlipbookLoaderJob::ReadPicture(size_t index, Picture& picture)
{
    int width = 0;
    int height = 0;
    picture.pixels.reset(mSource->ReadFrame(index, width, height));
    if (picture.pixels == nullptr)
    {
        return false;
    }
    if (index == 0)
    {
        mWidth = width;
        mHeight = height;
    }
    if (index > 0 && (width != mWidth || height != mHeight))
    {
        TVR_LOG_ERROR("Flipbook build: %s is %dx%d, but the first image is %dx%d", mSource->GetFrameName(index), width,
                      height, mWidth, mHeight);
        return false;
    }
    picture.width = width;
    picture.height = height;
    if (mDefringe)
    {
        DilateTransparentPixels(picture.pixels.get(), width, height);
    }
    return true;
}

bool FlipbookLoaderJob::CodeFrame(Picture& picture)
{
    unsigned char* stream = nullptr;
    unsigned long length = 0;
    if (!EncodeRLE(picture.pixels.get(), static_cast<unsigned long>(picture.width),
                   static_cast<unsigned long>(picture.height), mTolerance, &stream, length, mPrevious.pixels.get()))
    {
        TVR_LOG_ERROR("%s", "Flipbook build: a frame is too wide to be coded");
        return false;
    }
    mFrames.push_back(FlipbookAsset::RLEFrame{stream, static_cast<uint64_t>(length)});
    mPrevious = std::move(picture);
    return true;
}

bool FlipbookLoaderJob::CodeFrames(size_t first, size_t end)
{
    const size_t count = end - first;
    if (count == 1)
    {
        Picture picture;
        if (!ReadPicture(first, picture) || !CodeFrame(picture))
        {
            return false;
        }
        mCompressedSize += mFrames.back().size;
        return true;
    }
    // Each frame is coded against the picture before it, which is known before any is coded: the frames
    // of a step read and code side by side and give the bytes a frame-by-frame build gives.
    std::vector<Picture> pictures(count);
    std::vector<FlipbookAsset::RLEFrame> coded(count);
    std::vector<char> read(count, 0);
    RunInParallel(count, static_cast<unsigned>(count),
                  [&](size_t k) { read[k] = ReadPicture(first + k, pictures[k]) ? 1 : 0; });
    if (std::find(read.begin(), read.end(), 0) != read.end())
    {
        return false;
    }
    std::vector<char> codedOk(count, 0);
    RunInParallel(count, static_cast<unsigned>(count),
                  [&](size_t k)
                  {
                      const Picture& previous = k == 0 ? mPrevious : pictures[k - 1];
                      unsigned char* stream = nullptr;
                      unsigned long length = 0;
                      codedOk[k] = EncodeRLE(pictures[k].pixels.get(), static_cast<unsigned long>(pictures[k].width),
                                             static_cast<unsigned long>(pictures[k].height), mTolerance, &stream,
                                             length, previous.pixels.get())
                                       ? 1
                                       : 0;
                      coded[k] = FlipbookAsset::RLEFrame{stream, static_cast<uint64_t>(length)};
                  });
    bool ok = true;
    for (size_t k = 0; k < count; ++k)
    {
        if (codedOk[k] == 0 || !ok)
        {
            delete[] coded[k].data;
            ok = false;
            continue;
        }
        mFrames.push_back(coded[k]);
        mCompressedSize += coded[k].size;
    }
    if (!ok)
    {
        TVR_LOG_ERROR("%s", "Flipbook build: a frame is too wide to be coded");
        return false;
    }
    mPrevious = std::move(pictures.back());
    return true;
}

void FlipbookLoaderJob::Fail()
{
    mFailed.store(true);
    FreeFrames();
    mPrevious = Picture();
    if (mEditor.Valid())
    {
        mEditor->EndProgress();
    }
    mEditor = Handle<Editor>();
    mDone.store(true, std::memory_order_release);
    mFinished.store(true, std::memory_order_release);
}

void FlipbookLoaderJob::FreeFrames()
{
    for (FlipbookAsset::RLEFrame& frame : mFrames)
    {
        delete[] frame.data;
    }
    mFrames.clear();
}

void FlipbookLoaderJob::PostFinish()
{
    if (!mJobManager.Valid())
    {
        Finish();
        return;
    }
    Handle<FlipbookFinishJob> finisher(ObjectTracker::CreateObject<FlipbookFinishJob>(GetPool()));
    finisher->SetOwner(Handle<FlipbookLoaderJob>(this));
    mJobManager->RunOnMainThread(Handle<Job>(finisher.Get()));
}

void FlipbookLoaderJob::Finish()
{
    if (IsFinished())
    {
        return;
    }
    if (IsAborted() || Failed() || !mFlipbook.Valid() || mFrames.size() != mFrameCount)
    {
        FreeFrames();
        mCompressedSize = 0;
        mUncompressedSize = 0;
    }
    else
    {
        const double ratio = 1.0 - static_cast<double>(mCompressedSize) / static_cast<double>(mUncompressedSize);
        std::vector<Handle<StringObject>> files = mInputFiles;
        mFlipbook->ManualSetup(mFrames, files, mTolerance, mDefringe, mCompressedSize, static_cast<float>(ratio),
                               mWidth, mHeight, kChannels);
        Handle<AssetDatabase> assets = AssetDatabase::ForPool(mFlipbook->GetPool());
        if (mInEditor && assets.Valid())
        {
            if (mRename)
            {
                assets->RenameAsset(Handle<Asset>(mFlipbook.Get()),
                                    mFlipbook->GetFlipbookNameFromInputFiles()->CString());
            }
            // A damaged file is replaced only once the author agreed (the refusal is said where it is asked).
            const std::string file = assets->ConvertToAbsolutePath(mFlipbook->GetPath());
            if (MayWriteOverDamagedFile(file.c_str()) && !assets->SaveAsset(Handle<Asset>(mFlipbook.Get())))
            {
                TVR_LOG_ERROR("Flipbook build: could not write %s", mFlipbook->GetPath());
            }
        }
    }
    mFlipbook = Handle<FlipbookAsset>();
    mSource.reset();
    mJobManager = Handle<JobManager>();
    mEditor = Handle<Editor>();
    mFinished.store(true, std::memory_order_release);
}

/* Starting builds */

namespace
{
// On the instance's workers; where it has none, at once on this thread.
void QueueBuild(const Handle<AppRoot>& root, const Handle<FlipbookLoaderJob>& job)
{
    Handle<JobManager> jobs = root->GetJobManager();
    if (jobs.Valid())
    {
        jobs->AddJob(Handle<Job>(job.Get()));
        return;
    }
    while (!job->Done())
    {
        job->ProcessSingleItem();
    }
}

Handle<AssetDatabase> AssetsOf(const Handle<AppRoot>& root)
{
    return root.Valid() ? root->GetAssetDatabase() : Handle<AssetDatabase>();
}
} // namespace

Handle<FlipbookAsset> StartFlipbookBuild(const char* const* paths, int32_t count, float tolerance)
{
    Handle<AppRoot> root = CurrentRoot();
    Handle<AssetDatabase> assets = AssetsOf(root);
    if (paths == nullptr || count <= 0 || !assets.Valid())
    {
        return Handle<FlipbookAsset>();
    }
    std::vector<Handle<StringObject>> files;
    for (int32_t i = 0; i < count; ++i)
    {
        if (paths[i] == nullptr)
        {
            TVR_LOG_ERROR("%s", "Flipbook build: an image path is missing");
            return Handle<FlipbookAsset>();
        }
        files.push_back(
            StringObject::CreateFromCString(assets->ConvertToRelativePath(paths[i]).c_str(), root->GetPool()));
    }
    Handle<FlipbookLoaderJob> job(ObjectTracker::CreateObject<FlipbookLoaderJob>(root->GetPool()));
    Handle<FlipbookAsset> flipbook = job->Start(files, tolerance);
    if (flipbook.Valid())
    {
        QueueBuild(root, job);
    }
    return flipbook;
}

void AddFlipbookFromImagesToScene(const char* const* paths, int32_t count, float tolerance, int32_t x, int32_t y)
{
    if (paths == nullptr || count <= 0)
    {
        return;
    }
    TrackAnalyticsEvent("Scene_add_flipbook");
    Handle<AssetDatabase> assets = AssetsOf(CurrentRoot());
    if (!CurrentScene().Valid() || !assets.Valid() || paths[0] == nullptr)
    {
        return;
    }
    Handle<FlipbookAsset> flipbook = StartFlipbookBuild(paths, count, tolerance);
    if (flipbook.Valid())
    {
        PlaceFlipbookObject(flipbook, FileStemFromPath(assets->ConvertToRelativePath(paths[0]).c_str()).c_str(), x, y);
    }
}

void BuildFlipbookFromImages(const char* const* paths, int32_t count, float tolerance)
{
    TrackAnalyticsEvent("Scene_add_flipbook");
    StartFlipbookBuild(paths, count, tolerance);
}

void SetFlipbookCompression(const char* path, float tolerance)
{
    Handle<AppRoot> root = CurrentRoot();
    Handle<AssetDatabase> assets = AssetsOf(root);
    if (path == nullptr || !assets.Valid())
    {
        return;
    }
    const std::string relative = assets->ConvertToRelativePath(path);
    Handle<FlipbookAsset> flipbook = assets->GetAsset<FlipbookAsset>(relative.c_str());
    Handle<FlipbookAssetImportSettings> settings = FlipbookSettings(root, relative.c_str());
    if (!flipbook.Valid() || !flipbook->Loaded() || !settings.Valid())
    {
        return;
    }
    if (std::fabs(flipbook->GetCompression() - tolerance) < 0.00001f &&
        settings->GetDefringe() == flipbook->GetDefringe())
    {
        return;
    }
    if (tolerance < 0.0f)
    {
        return;
    }
    Handle<FlipbookLoaderJob> job(ObjectTracker::CreateObject<FlipbookLoaderJob>(root->GetPool()));
    if (job->Setup(flipbook, tolerance))
    {
        QueueBuild(root, job);
    }
}
} // namespace Tvr
