/*
 * Turns image files into small pixel buffers on worker threads. Request puts a job into mQueue, a
 * worker in WorkerLoop pops it and runs LoadThumbnail with the lock released, and the finished
 * buffer waits in mResults until TakeNewest moves it out. LoadThumbnail reads, decodes and shrinks
 * one file without touching queue state, so it needs no lock. mMutex guards everything the workers
 * and callers share, while mWorkers belongs to the thread that calls Request.
 */
#include "editor/windows/Thumbnails.h"

#include "client/host/Client.h"
#include "engine/assets/ImageAsset.h"
#include "engine/assets/ImageDecoders.h"
#include "platform/HostEvents.h"

#include <png.h>
#include <webp/decode.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// False when the file does not open, a read fails or it holds more than 1 GiB; an empty file gives
// true and no bytes.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (file == nullptr)
    {
        return false;
    }
    // One read of the size the file has (no growing copies); a file that grows meanwhile is read on.
    struct stat info;
    if (fstat(fileno(file.get()), &info) == 0 && info.st_size > 0)
    {
        if (static_cast<uint64_t>(info.st_size) > (uint64_t{1} << 30))
        {
            return false; // no picture file is this large
        }
        bytes.resize(static_cast<size_t>(info.st_size));
        // The second resize cuts the buffer to what fread delivered, so a file that shrank after
        // fstat leaves no zero bytes at the end.
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    }
    uint8_t chunk[65536];
    size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof(chunk), file.get())) > 0)
    {
        bytes.insert(bytes.end(), chunk, chunk + count);
        // The check on st_size saw only the size at opening; this one bounds a file that grows or
        // that reports no size.
        if (bytes.size() > (size_t{1} << 30))
        {
            return false;
        }
    }
    // fread gives 0 both at the end and on an error; ferror tells them apart, so a partly read
    // file is not passed on as whole.
    return std::ferror(file.get()) == 0;
}

// Decoded pixels, owned either by the engine decoder's array or by a vector (no full-size copy between the
// two): 1 channel for grey images without alpha, otherwise 4.
struct DecodedImage
{
    // Pixels() chooses by this pointer, so a decoder that fills the vector instead has to leave it
    // null.
    std::unique_ptr<uint8_t[]> decoder;
    std::vector<uint8_t> owned;
    int width = 0;
    int height = 0;
    int channels = 4;
    const uint8_t* Pixels() const { return decoder != nullptr ? decoder.get() : owned.data(); }
};

// WebP decodes straight to the size that fits the box.
bool DecodeWebP(const std::vector<uint8_t>& bytes, int maxWidth, int maxHeight, DecodedImage& image)
{
    int width = 0;
    int height = 0;
    // WebPGetInfo reads only the header, so an unacceptable size is refused before the pixel
    // buffer is allocated.
    if (WebPGetInfo(bytes.data(), bytes.size(), &width, &height) == 0 || !Tvr::ImageSizeAcceptable(width, height))
    {
        return false;
    }
    int fittedWidth = width;
    int fittedHeight = height;
    ThumbnailQueue::FitToBox(width, height, maxWidth, maxHeight, fittedWidth, fittedHeight);
    // FitToBox truncates: 1000 x 2 in a 100 x 100 box gives a height of 0.2, so 0. One pixel is
    // the least a buffer can have.
    fittedWidth = std::max(fittedWidth, 1);
    fittedHeight = std::max(fittedHeight, 1);
    WebPDecoderConfig config;
    if (WebPInitDecoderConfig(&config) == 0)
    {
        return false;
    }
    image.owned.resize(static_cast<size_t>(fittedWidth) * static_cast<size_t>(fittedHeight) * 4);
    config.options.use_scaling = fittedWidth != width || fittedHeight != height ? 1 : 0;
    config.options.scaled_width = fittedWidth;
    config.options.scaled_height = fittedHeight;
    config.output.colorspace = MODE_RGBA;
    // libwebp writes straight into the vector through this raw pointer, so the vector must not be
    // resized before WebPDecode returns. WebPFreeDecBuffer leaves external memory alone, and the
    // vector stays the owner.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image.owned.data();
    config.output.u.RGBA.stride = fittedWidth * 4;
    config.output.u.RGBA.size = image.owned.size();
    const bool decoded = WebPDecode(bytes.data(), bytes.size(), &config) == VP8_STATUS_OK;
    WebPFreeDecBuffer(&config.output);
    image.width = fittedWidth;
    image.height = fittedHeight;
    image.channels = 4;
    return decoded;
}

// PNG through libpng, whose inflate is much quicker than the general decoder's. False when the file
// does not decode.
bool DecodePng(const std::vector<uint8_t>& bytes, DecodedImage& image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0)
    {
        return false;
    }
    if (!Tvr::ImageSizeAcceptable(png.width, png.height))
    {
        png_image_free(&png);
        return false;
    }
    // After the header is read, format describes the file itself. Grey with transparency counts as
    // RGBA here, as one channel would lose its alpha.
    const bool grey = (png.format & (PNG_FORMAT_FLAG_COLOR | PNG_FORMAT_FLAG_ALPHA)) == 0;
    png.format = grey ? PNG_FORMAT_GRAY : PNG_FORMAT_RGBA;
    image.channels = grey ? 1 : 4;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    // PNG_IMAGE_SIZE works from the format just set, so that assignment has to come first: 300 x
    // 200 needs 60000 bytes as grey and 240000 as RGBA.
    image.owned.resize(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, image.owned.data(), 0, nullptr) == 0)
    {
        png_image_free(&png);
        return false;
    }
    return true;
}

// The format comes from the bytes, not from the file's extension. Only WebP uses the box; the
// other formats come back at full size and LoadThumbnail shrinks them.
bool Decode(const std::vector<uint8_t>& bytes, int maxWidth, int maxHeight, DecodedImage& image)
{
    switch (Tvr::SniffImageFormat(bytes.data(), bytes.size()))
    {
    case Tvr::ImageFormat::WebP:
        return DecodeWebP(bytes, maxWidth, maxHeight, image);
    case Tvr::ImageFormat::Png:
        return DecodePng(bytes, image);
    default:
        break;
    }
    // Everything else through the engine's own decoders, which refuse what the game could not load either.
    image.channels = 4;
    image.decoder.reset(Tvr::DecodeImage(bytes.data(), bytes.size(), image.width, image.height));
    return image.decoder != nullptr;
}

// Area averaging for a reduction: every source pixel counts, by the share of it an output pixel covers.
// Thumbnails shrink by large factors, where this is both faster and steadier than a wide filter.
void ShrinkByArea(const uint8_t* source, int sourceWidth, int sourceHeight, int channels, uint8_t* out, int width,
                  int height)
{
    // Both scales are source pixels per output pixel. The output must be at least 1 x 1 and no
    // larger than the source.
    const double scaleX = static_cast<double>(sourceWidth) / width;
    const double scaleY = static_cast<double>(sourceHeight) / height;
    // Column spans and weights, shared by every row.
    struct Span
    {
        int first = 0;
        int last = 0;
        float firstWeight = 1.0f;
        float lastWeight = 1.0f;
    };
    // Finds the source pixels one output pixel covers and how much of the two end ones. From 5
    // pixels to 2 the scale is 2.5: index 0 covers 0 to 2.5, so pixels 0 to 2 with a last weight
    // of 0.5; index 1 covers 2.5 to 5, so pixels 2 to 4 with a first weight of 0.5. Pixel 2 is
    // shared half and half. The limits keep last inside the row and never before first.
    const auto makeSpan = [](int index, double scale, int limit)
    {
        Span span;
        const double start = index * scale;
        const double end = std::min((index + 1) * scale, static_cast<double>(limit));
        span.first = static_cast<int>(start);
        span.last = std::max(span.first, std::min(static_cast<int>(std::ceil(end)) - 1, limit - 1));
        span.firstWeight = static_cast<float>(std::min(end, span.first + 1.0) - start);
        span.lastWeight = span.last > span.first ? static_cast<float>(end - span.last) : span.firstWeight;
        return span;
    };
    std::vector<Span> columns(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
    {
        columns[static_cast<size_t>(x)] = makeSpan(x, scaleX, sourceWidth);
    }
    std::vector<float> rowSums(static_cast<size_t>(width) * channels);
    for (int y = 0; y < height; ++y)
    {
        const Span rows = makeSpan(y, scaleY, sourceHeight);
        // The sums hold one output row at a time, so they start from zero for each.
        std::fill(rowSums.begin(), rowSums.end(), 0.0f);
        float totalRowWeight = 0.0f;
        for (int sy = rows.first; sy <= rows.last; ++sy)
        {
            // The first row is tested before the last: when a span is a single row, its one weight
            // is the first weight, and it is counted once.
            const float rowWeight = sy == rows.first ? rows.firstWeight : sy == rows.last ? rows.lastWeight : 1.0f;
            totalRowWeight += rowWeight;
            const uint8_t* line = source + static_cast<size_t>(sy) * sourceWidth * channels;
            for (int x = 0; x < width; ++x)
            {
                const Span& span = columns[static_cast<size_t>(x)];
                float* sum = &rowSums[static_cast<size_t>(x) * channels];
                for (int sx = span.first; sx <= span.last; ++sx)
                {
                    const float weight = rowWeight * (sx == span.first  ? span.firstWeight
                                                      : sx == span.last ? span.lastWeight
                                                                        : 1.0f);
                    const uint8_t* pixel = line + static_cast<size_t>(sx) * channels;
                    for (int c = 0; c < channels; ++c)
                    {
                        sum[c] += weight * pixel[c];
                    }
                }
            }
        }
        uint8_t* target = out + static_cast<size_t>(y) * width * channels;
        for (int x = 0; x < width; ++x)
        {
            const Span& span = columns[static_cast<size_t>(x)];
            float columnWeight = 0.0f;
            for (int sx = span.first; sx <= span.last; ++sx)
            {
                columnWeight += sx == span.first ? span.firstWeight : sx == span.last ? span.lastWeight : 1.0f;
            }
            // Dividing by the weights really added, not by scaleX * scaleY, keeps an even area at
            // its value even where the float weights are slightly rounded.
            const float total = columnWeight * totalRowWeight;
            for (int c = 0; c < channels; ++c)
            {
                const float value = rowSums[static_cast<size_t>(x) * channels + c] / total;
                // The cast truncates, so adding 0.5 rounds to nearest: 127.6 becomes 128.1 and is
                // stored as 128.
                target[static_cast<size_t>(x) * channels + c] =
                    static_cast<uint8_t>(std::clamp(value + 0.5f, 0.0f, 255.0f));
            }
        }
    }
}
} // namespace

ThumbnailQueue::ThumbnailQueue(int workerCount)
{
    if (workerCount <= 0)
    {
        // hardware_concurrency may answer 0 when it does not know; 0 - 1 is then clamped to 1.
        // With 16 processors, 15 is clamped to 8. No thread starts here, only the limit is set.
        const int processors = static_cast<int>(std::thread::hardware_concurrency());
        workerCount = std::clamp(processors - 1, 1, 8);
    }
    mWorkerCount = workerCount;
}

ThumbnailQueue::~ThumbnailQueue()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Set under the lock, so a worker cannot test the flag, miss the change and then sleep
        // through the wake-up.
        mStopping = true;
        mQueue.clear();
    }
    mWake.notify_all();
    // The workers use this object's mutex and queue, so each has to end before the members are
    // destroyed.
    for (std::thread& worker : mWorkers)
    {
        worker.join();
    }
}

// Tries the width first, then the height. 400 x 200 in a 100 x 100 box: width 100 gives height 50,
// which fits, so 100 x 50. 200 x 400 in the same box: width 100 would give height 200, too tall,
// so the first step is skipped and the second makes it 50 x 100. A picture inside the box keeps
// its size.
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

// True also for the placeholder, so a caller tells a real picture from it by undecodable alone.
bool ThumbnailQueue::LoadThumbnail(const std::string& path, int maxWidth, int maxHeight, ThumbnailResult& result,
                                   bool& undecodable)
{
    undecodable = false;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes))
    {
        return false;
    }
    DecodedImage image;
    if (!Decode(bytes, maxWidth, maxHeight, image))
    {
        undecodable = true;
        // A decoder may have set sizes, a channel count of 1 or part of the pixels before it
        // failed; starting afresh brings back 4 channels, which the RGBA fill below relies on.
        image = DecodedImage();
        image.width = image.height = Tvr::ImageAsset::kPlaceholderSize;
        for (int i = 0; i < image.width * image.height; ++i)
        {
            image.owned.insert(image.owned.end(), {255, 0, 255, 255});
        }
    }
    // The file's bytes are no longer needed; freeing them now keeps them from adding to the memory
    // the shrinking takes.
    bytes.clear();
    bytes.shrink_to_fit();
    const int width = image.width;
    const int height = image.height;
    const int channels = image.channels;
    int fittedWidth = width;
    int fittedHeight = height;
    // A WebP already has its fitted size, and a second fit leaves it unchanged, so it goes on
    // without ShrinkByArea.
    FitToBox(width, height, maxWidth, maxHeight, fittedWidth, fittedHeight);
    fittedWidth = std::max(fittedWidth, 1);
    fittedHeight = std::max(fittedHeight, 1);
    std::vector<uint8_t> pixels;
    if (fittedWidth != width || fittedHeight != height)
    {
        pixels.resize(static_cast<size_t>(fittedWidth) * fittedHeight * channels);
        ShrinkByArea(image.Pixels(), width, height, channels, pixels.data(), fittedWidth, fittedHeight);
    }
    else if (image.decoder != nullptr)
    {
        // A vector cannot take over the decoder's array, so an image that already fits is copied
        // once here.
        pixels.assign(image.decoder.get(), image.decoder.get() + static_cast<size_t>(width) * height * channels);
    }
    else
    {
        pixels = std::move(image.owned);
    }
    result.width = fittedWidth;
    result.height = fittedHeight;
    result.format = channels == 1 ? Tvr::Gpu::TextureFormat::A8 : Tvr::Gpu::TextureFormat::RGBA8;
    result.pixels = std::move(pixels);
    return true;
}

void ThumbnailQueue::Request(const std::string& fullPath, const std::string& relativePath, int maxWidth, int maxHeight)
{
    bool grow = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mQueue.push_back({fullPath, relativePath, maxWidth, maxHeight});
        // The pool grows with the work, up to its size: a project without images starts no thread.
        grow = static_cast<int>(mWorkers.size()) < mWorkerCount &&
               mQueue.size() + static_cast<size_t>(mBusy) > mWorkers.size();
    }
    // Only the main thread adds workers, and outside the lock: a thread's start is slow, and the workers
    // need the lock meanwhile.
    if (grow)
    {
        mWorkers.emplace_back(&ThumbnailQueue::WorkerLoop, this);
    }
    mWake.notify_one();
}

void ThumbnailQueue::WorkerLoop()
{
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;)
    {
        // The test runs under the lock before each sleep, so a request queued before this worker
        // got here is still found.
        mWake.wait(lock, [this] { return mStopping || !mQueue.empty(); });
        if (mStopping)
        {
            return;
        }
        Request_ request = std::move(mQueue.front());
        mQueue.pop_front();
        // Read under the same lock as the pop: Clear either removes the request from the queue or
        // raises mGeneration after this copy, and the result is then dropped.
        const uint64_t generation = mGeneration;
        // Counted before the lock is released, so WaitUntilIdle never sees the job as neither
        // queued nor busy.
        ++mBusy;
        lock.unlock();

        ThumbnailResult result;
        bool undecodable = false;
        bool loaded = false;
        // An exception that left the thread function would end the whole process. One caught here,
        // such as a failed allocation, leaves loaded false, and the worker goes on to the next
        // request.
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
            // The editor may sleep with nothing to draw: the picture has to reach the screen.
            Tvr::HostPlatform::WakeHostLoop();
        }
        // Reached also after a failed or dropped decode, so a waiter is woken whatever became of
        // the last job.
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
    // With no decode under way, emptying the queue has made the queue idle and no worker will
    // announce it. Otherwise the last busy worker does.
    if (mBusy == 0)
    {
        mIdle.notify_all();
    }
}

void ThumbnailQueue::WaitUntilIdle()
{
    std::unique_lock<std::mutex> lock(mMutex);
    // Finished results may still be waiting in mResults when this returns.
    mIdle.wait(lock, [this] { return mBusy == 0 && mQueue.empty(); });
}

size_t ThumbnailQueue::GetFinishedCount()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mResults.size();
}

size_t ThumbnailQueue::GetPendingCount()
{
    std::lock_guard<std::mutex> lock(mMutex);
    // A file that could not be read leaves the count without ever becoming a result, so the count
    // can fall without a TakeNewest.
    return mQueue.size() + static_cast<size_t>(mBusy) + mResults.size();
}
