#pragma once
// Building flipbooks from image sequences in the background, and the editor operations that start a build
// or re-encode a flipbook with another tolerance.

#include "engine/assets/FlipbookAsset.h"
#include "engine/core/Handle.h"
#include "engine/core/Job.h"
#include "engine/core/StringObject.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tvr
{
class Editor;
class JobManager;

// Where a build's pictures come from: one image file per frame, or every frame of a single Aseprite
// input file, unless the build was given another source before Setup.
class FlipbookFrameSource
{
public:
    virtual ~FlipbookFrameSource() = default;
    // Main thread, from Setup: the flipbook being built and its input files. False when nothing can be read.
    virtual bool Prepare(const Handle<FlipbookAsset>& flipbook, const std::vector<Handle<StringObject>>& files) = 0;
    virtual size_t GetFrameCount() const = 0;
    // The text the progress bar shows while the frame is coded.
    virtual const char* GetFrameName(size_t index) const = 0;
    // Setup's thread for frame 0, a worker for the rest: the frame as 4-channel rows top to bottom in a new[]
    // array, or null with the reason logged.
    virtual uint8_t* ReadFrame(size_t index, int& width, int& height) = 0;
    // How many frames one step of the job reads and codes, each on a thread of its own; more than 1 only
    // for a source whose ReadFrame may run on several threads at once.
    virtual size_t FramesPerStep() const { return 1; }
};

// Codes a list of image files into a flipbook's run-length frames, each frame against the one before it
// within a colour tolerance. Setup runs on the main thread and codes the first frame; each later item
// codes one more frame on a worker. The worker never touches the flipbook, the asset database or the
// project: images are read through the storage into buffers of the job's own, and the finished frames
// are handed to the flipbook (then, in the editor, the file is named and written) in one step on the
// main thread, where the flipbook's players read their frames.
//
// A build fails as a whole, with a logged error and the flipbook untouched, when an image cannot be read
// or decoded or differs in size from the first: a frame coded against a picture of another size would
// play back as garbage.
class FlipbookLoaderJob : public Job
{
public:
    ~FlipbookLoaderJob() override;
    void Init() override;
    void Shutdown() override {}

    // A new flipbook registered as "Flipbook Processing (<job id>)" with these image paths (relative to
    // the asset folder), then Setup. The flipbook stays empty until the job has finished.
    Handle<FlipbookAsset> Start(const std::vector<Handle<StringObject>>& inputFiles, float tolerance);
    // Prepares a build of the flipbook from its image paths and codes the first frame. A fresh build
    // (Start) is renamed after its images when it finishes in the editor; an existing flipbook keeps its
    // file. False, with the job done and nothing to hand over, when the first image cannot be used.
    bool Setup(const Handle<FlipbookAsset>& flipbook, float tolerance);
    // Replaces the image-file source for the next Setup.
    void SetFrameSource(std::unique_ptr<FlipbookFrameSource> source) { mSource = std::move(source); }

    void ProcessSingleItem() override;
    // Also true once aborted, so that a pool going away can drop the job before its next item.
    bool Done() const override { return mDone.load(std::memory_order_acquire) || IsAborted(); }
    float PrecentComplete() const override;

    // Set once the result has been handed to the flipbook, or dropped after a failure or an abort.
    bool IsFinished() const { return mFinished.load(std::memory_order_acquire); }
    bool Failed() const { return mFailed.load(std::memory_order_acquire); }
    uint64_t GetCompressedSize() const { return mCompressedSize; }
    uint64_t GetUncompressedSize() const { return mUncompressedSize; }
    float GetTolerance() const { return mTolerance; }
    bool GetDefringe() const { return mDefringe; }

    // The last step, on the main thread: hands the frames over (or drops them) and, in the editor, names
    // and writes the file.
    void Finish();

private:
    struct Picture
    {
        std::unique_ptr<uint8_t[]> pixels;
        int width = 0;
        int height = 0;
    };
    bool SetupBuild(const Handle<FlipbookAsset>& flipbook, float tolerance, bool rename);
    // Reads frame `index` from the source (alpha-dilated when asked); false, with the reason logged.
    bool ReadPicture(size_t index, Picture& picture);
    // Codes the picture against the previous one (none for the first) and keeps it as the previous one.
    bool CodeFrame(Picture& picture);
    // Reads and codes frames [first, end) of a step, several at once when the source allows; false, with
    // the reason logged, when one of them fails.
    bool CodeFrames(size_t first, size_t end);
    void Fail();
    void FreeFrames();
    // Hands Finish to the main thread (inline when the instance has no job manager).
    void PostFinish();

    std::atomic<int> mIndex{0};
    std::atomic<bool> mDone{false};
    std::atomic<bool> mFailed{false};
    std::atomic<bool> mFinished{false};
    float mTolerance = 0.0f;
    bool mDefringe = false;
    bool mRename = false;
    // Built in the editor's own instance: the file is written when the build finishes.
    bool mInEditor = false;
    // The first image's size, which every later image must have.
    int mWidth = 0;
    int mHeight = 0;
    uint64_t mCompressedSize = 0;
    uint64_t mUncompressedSize = 0;
    std::vector<Handle<StringObject>> mInputFiles;
    std::unique_ptr<FlipbookFrameSource> mSource;
    size_t mFrameCount = 0;
    std::vector<FlipbookAsset::RLEFrame> mFrames;
    Picture mPrevious;
    Handle<FlipbookAsset> mFlipbook;
    Handle<JobManager> mJobManager;
    // The editor whose progress bar shows the build; empty outside the editor instance.
    Handle<Editor> mEditor;
};

// Starts a build of the images (paths absolute or relative to the asset folder) on the current
// instance's workers and returns the flipbook it fills; empty when count is not positive or the first
// image cannot be used.
Handle<FlipbookAsset> StartFlipbookBuild(const char* const* paths, int32_t count, float tolerance);

/* Editor operations (the stage and project panes pass a tolerance of 0.7) */

// A flipbook object named after the first image at (x, y), showing the flipbook a background build of the
// images fills: "Add Flipbook". Nothing without a scene or images.
void AddFlipbookFromImagesToScene(const char* const* paths, int32_t count, float tolerance, int32_t x, int32_t y);
// Only the build, with no object.
void BuildFlipbookFromImages(const char* const* paths, int32_t count, float tolerance);
// Re-encodes the loaded flipbook from its images with the tolerance (and the file's current "Remove Alpha
// Fringing"), in the background. Nothing when the flipbook is not loaded, the project keeps no import
// settings for it, the tolerance is negative, or neither the tolerance (by 0.00001 or more) nor the
// fringe option would change.
void SetFlipbookCompression(const char* path, float tolerance);
} // namespace Tvr
