#include "editor/windows/Thumbnails.h"

#include "client/host/Client.h"
#include "engine/assets/ImageAsset.h"

#include <stb/stb_image.h>
#include <webp/decode.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace
{
struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (file == nullptr)
    {
        return false;
    }
    uint8_t chunk[65536];
    size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof(chunk), file.get())) > 0)
    {
        bytes.insert(bytes.end(), chunk, chunk + count);
        if (bytes.size() > (size_t{1} << 30))
        {
            return false; // no picture file is this large
        }
    }
    return std::ferror(file.get()) == 0;
}

bool IsWebP(const std::vector<uint8_t>& bytes)
{
    return bytes.size() >= 13 && std::equal(bytes.begin(), bytes.begin() + 4, "RIFF") &&
           std::equal(bytes.begin() + 8, bytes.begin() + 12, "WEBP");
}

bool AcceptableSize(int width, int height)
{
    return width > 0 && height > 0 && width <= Tvr::ImageAsset::kMaxDimension &&
           height <= Tvr::ImageAsset::kMaxDimension && int64_t{width} * height <= Tvr::ImageAsset::kMaxPixelCount;
}

// Decoded pixels: 1 channel for grey images without alpha, otherwise 4.
bool Decode(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& pixels, int& width, int& height, int& channels)
{
    if (IsWebP(bytes))
    {
        if (WebPGetInfo(bytes.data(), bytes.size(), &width, &height) == 0 || !AcceptableSize(width, height))
        {
            return false;
        }
        pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        channels = 4;
        return WebPDecodeRGBAInto(bytes.data(), bytes.size(), pixels.data(), pixels.size(), width * 4) != nullptr;
    }
    const int size = bytes.size() > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(bytes.size());
    int fileChannels = 0;
    if (stbi_info_from_memory(bytes.data(), size, &width, &height, &fileChannels) == 0 ||
        !AcceptableSize(width, height))
    {
        return false;
    }
    channels = fileChannels == 1 ? 1 : 4;
    int decodedWidth = 0;
    int decodedHeight = 0;
    int ignored = 0;
    stbi_uc* decoded = stbi_load_from_memory(bytes.data(), size, &decodedWidth, &decodedHeight, &ignored, channels);
    if (decoded == nullptr)
    {
        return false;
    }
    width = decodedWidth;
    height = decodedHeight;
    pixels.assign(decoded, decoded + static_cast<size_t>(width) * static_cast<size_t>(height) * channels);
    stbi_image_free(decoded);
    return true;
}
} // namespace

ThumbnailQueue::ThumbnailQueue(int workerCount)
{
    if (workerCount <= 0)
    {
        const int processors = static_cast<int>(std::thread::hardware_concurrency());
        workerCount = std::clamp(processors - 1, 1, 8);
    }
    mWorkerCount = workerCount;
}

ThumbnailQueue::~ThumbnailQueue()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
        mQueue.clear();
    }
    mWake.notify_all();
    for (std::thread& worker : mWorkers)
    {
        worker.join();
    }
}

void ThumbnailQueue::FitToBox(int width, int height, int maxWidth, int maxHeight, int& outWidth, int& outHeight)
{
    float w = static_cast<float>(width);
    float h = static_cast<float>(height);
    const float a = static_cast<float>(maxWidth);
    const float b = static_cast<float>(maxHeight);
    if (a > 0.0f && a < w)
    {
        const float fittedHeight = static_cast<float>(static_cast<int>(h / w * a));
        if (b < 0.0f || b >= fittedHeight)
        {
            w = a;
            h = fittedHeight;
        }
    }
    if (b > 0.0f && b < h)
    {
        w = static_cast<float>(static_cast<int>(w / h * b));
        h = b;
    }
    outWidth = static_cast<int>(w);
    outHeight = static_cast<int>(h);
}

bool ThumbnailQueue::LoadThumbnail(const std::string& path, int maxWidth, int maxHeight, ThumbnailResult& result,
                                   bool& undecodable)
{
    undecodable = false;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes))
    {
        return false;
    }
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    int channels = 4;
    if (!Decode(bytes, pixels, width, height, channels))
    {
        undecodable = true;
        width = height = Tvr::ImageAsset::kPlaceholderSize;
        channels = 4;
        pixels.clear();
        for (int i = 0; i < width * height; ++i)
        {
            pixels.insert(pixels.end(), {255, 0, 255, 255});
        }
    }
    int fittedWidth = width;
    int fittedHeight = height;
    FitToBox(width, height, maxWidth, maxHeight, fittedWidth, fittedHeight);
    fittedWidth = std::max(fittedWidth, 1);
    fittedHeight = std::max(fittedHeight, 1);
    if (fittedWidth != width || fittedHeight != height)
    {
        uint8_t* resized =
            Tvr::ImageAsset::ResizeImageBuffer(pixels.data(), width, height, channels, fittedWidth, fittedHeight);
        if (resized == nullptr)
        {
            return false;
        }
        pixels.assign(resized, resized + static_cast<size_t>(fittedWidth) * fittedHeight * channels);
        delete[] resized;
    }
    result.width = fittedWidth;
    result.height = fittedHeight;
    result.format = channels == 1 ? Tvr::Gpu::TextureFormat::A8 : Tvr::Gpu::TextureFormat::RGBA8;
    result.pixels = std::move(pixels);
    return true;
}

void ThumbnailQueue::Request(const std::string& fullPath, const std::string& relativePath, int maxWidth, int maxHeight)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mQueue.push_back({fullPath, relativePath, maxWidth, maxHeight});
        // The pool grows with the work, up to its size: a project without images starts no thread.
        if (static_cast<int>(mWorkers.size()) < mWorkerCount &&
            mQueue.size() + static_cast<size_t>(mBusy) > mWorkers.size())
        {
            mWorkers.emplace_back(&ThumbnailQueue::WorkerLoop, this);
        }
    }
    mWake.notify_one();
}

void ThumbnailQueue::WorkerLoop()
{
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;)
    {
        mWake.wait(lock, [this] { return mStopping || !mQueue.empty(); });
        if (mStopping)
        {
            return;
        }
        Request_ request = std::move(mQueue.front());
        mQueue.pop_front();
        const uint64_t generation = mGeneration;
        ++mBusy;
        lock.unlock();

        ThumbnailResult result;
        bool undecodable = false;
        bool loaded = false;
        try
        {
            loaded = LoadThumbnail(request.fullPath, request.maxWidth, request.maxHeight, result, undecodable);
        }
        catch (const std::exception& error)
        {
            if (gClient != nullptr)
            {
                gClient->Log_Error("Thumbnail of %s failed: %s", request.fullPath.c_str(), error.what());
            }
        }
        result.relativePath = std::move(request.relativePath);

        lock.lock();
        --mBusy;
        if (undecodable && mReported.insert(request.fullPath).second && gClient != nullptr)
        {
            gClient->Log_Warning("Unable to decode %s: shown as a placeholder", request.fullPath.c_str());
        }
        if (loaded && generation == mGeneration)
        {
            mResults.push_back(std::move(result));
        }
        if (mBusy == 0 && mQueue.empty())
        {
            mIdle.notify_all();
        }
    }
}

bool ThumbnailQueue::TakeNewest(ThumbnailResult& result)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mResults.empty())
    {
        return false;
    }
    result = std::move(mResults.back());
    mResults.pop_back();
    return true;
}

void ThumbnailQueue::Clear()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mQueue.clear();
    mResults.clear();
    ++mGeneration; // decodes under way now finish into nothing
    if (mBusy == 0)
    {
        mIdle.notify_all();
    }
}

void ThumbnailQueue::WaitUntilIdle()
{
    std::unique_lock<std::mutex> lock(mMutex);
    mIdle.wait(lock, [this] { return mBusy == 0 && mQueue.empty(); });
}

size_t ThumbnailQueue::GetFinishedCount()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mResults.size();
}
