#pragma once
// Thumbnails of the project's images, decoded off the main thread by a small pool of workers (started
// on the first request, never one thread per file) and handed back through a list under a mutex. The
// main thread takes at most one result per frame, the most recently finished first, and matches it to
// the project tree by relative path: a rescan may have destroyed the item that asked.

#include "gpu/Gpu.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

struct ThumbnailResult
{
    std::string relativePath;
    int32_t width = 0;
    int32_t height = 0;
    // RGBA8 for images with colour, A8 for one channel.
    Tvr::Gpu::TextureFormat format = Tvr::Gpu::TextureFormat::RGBA8;
    // Rows top to bottom.
    std::vector<uint8_t> pixels;
};

class ThumbnailQueue
{
public:
    // Workers: 0 picks one fewer than the processors (at least 1, at most 8).
    explicit ThumbnailQueue(int workerCount = 0);
    // Stops the workers; queued requests are dropped, a decode under way finishes first.
    ~ThumbnailQueue();
    ThumbnailQueue(const ThumbnailQueue&) = delete;
    ThumbnailQueue& operator=(const ThumbnailQueue&) = delete;

    // Main thread. The paths are copies: the worker never reads the tree.
    void Request(const std::string& fullPath, const std::string& relativePath, int maxWidth, int maxHeight);
    // Main thread: the most recently finished result, removed from the list; false when none.
    bool TakeNewest(ThumbnailResult& result);
    // Drops queued requests and finished results (another project opens).
    void Clear();
    // Blocks until no request is queued or being decoded (tests and measurements).
    void WaitUntilIdle();
    size_t GetFinishedCount();
    // Requests not yet handed back: queued, being decoded or finished and not yet taken.
    size_t GetPendingCount();
    int GetWorkerCount() const { return mWorkerCount; }
    // How many threads have been started so far.
    int GetStartedWorkerCount() const { return static_cast<int>(mWorkers.size()); }

    /* Pure parts, for tests */
    // The size that fits (w, h) into the box (a, b) without enlarging, single precision, truncated.
    static void FitToBox(int width, int height, int maxWidth, int maxHeight, int& outWidth, int& outHeight);
    // Reads and decodes one file and fits it into the box. False when the file cannot be read (no
    // message). Bytes that do not decode give the 8 x 8 magenta placeholder and set undecodable.
    static bool LoadThumbnail(const std::string& path, int maxWidth, int maxHeight, ThumbnailResult& result,
                              bool& undecodable);

private:
    struct Request_
    {
        std::string fullPath;
        std::string relativePath;
        int maxWidth = 0;
        int maxHeight = 0;
    };
    void WorkerLoop();

    int mWorkerCount = 1;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mIdle;
    std::deque<Request_> mQueue;
    std::vector<ThumbnailResult> mResults;
    // Paths whose bytes did not decode, so each is logged once.
    std::set<std::string> mReported;
    int mBusy = 0;
    uint64_t mGeneration = 0;
    bool mStopping = false;
    std::vector<std::thread> mWorkers;
};
