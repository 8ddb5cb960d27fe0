/*
 * Keeps an image as a list of mip levels in CPU memory, fills it from file bytes or caller pixels,
 * edits it in place and encodes it for export. Level 0 is the picture itself and the base that
 * UpdateMipMaps halves into the rest, and most methods index it unchecked, so the list must never
 * be left empty. Each level's pixels are a raw new[] array that the level owns without freeing it
 * by itself. New pixels come in through DecodeRawData, AdoptLevel0 or TakeDecodedData, which free
 * the old ones; atomic flags then tell the uploader and Loaded what state they are in.
 */
#include "engine/assets/ImageAsset.h"

#include "engine/app/AppRoot.h"
#include "engine/app/PackageBuilder.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ImageDecoders.h"
#include "engine/assets/ImageUtilities.h"
#include "engine/assets/PixelComparison.h"
#include "engine/assets/RunLength.h"

#include <stb/stb_image_resize.h>
#include <stb/stb_image_write.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>

namespace Tvr
{
namespace
{
// On WebP's lossy scale of 0 to 100.
constexpr int kExportWebPQuality = 80;
// Lossy coding blurs hard pixel edges and shifts flat colours, which an image of few colours (pixel art,
// flat graphics) or of few pixels shows at once: those are exported losslessly. Up to this many pixels an
// image is tried both ways and the smaller file kept.
constexpr int64_t kSmallImagePixels = 128 * 128;
// Exactly 256 colours still count as few; the 257th ends the count.
constexpr size_t kFewColours = 256;
// 1048576 pixels, so a 1024 x 1024 image is still tried both ways.
constexpr int64_t kTryBothPixels = int64_t{1} << 20;
// 68 of 255: the mostly transparent alpha that ConvertClearColorToAlpha gives to the pixels
// bordering the cleared area.
constexpr uint8_t kEdgeAlpha = 0x44;

// Nulling the pointer makes a second release harmless. Width, height and channels stay as they
// were, so only the pointer tells whether a level holds data.
void ReleasePixels(ImageAsset::Image& image)
{
    delete[] image.pixels;
    image.pixels = nullptr;
}

// The guard for the edits and encoders: a level whose pixels were released still carries its old
// size, so the size alone proves nothing.
bool HasPixels(const ImageAsset::Image& image)
{
    return image.pixels != nullptr && image.width > 0 && image.height > 0 && image.channels > 0;
}

// Widens each factor before multiplying: 32768 x 32768 x 4 is 4294967296 bytes, which would
// overflow an int product.
size_t ByteCount(int width, int height, int channels)
{
    return static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels);
}

// Returns null instead of throwing when memory runs out, so callers must test the result; they
// then keep the image they had or report no output.
uint8_t* NewArray(size_t size)
{
    return new (std::nothrow) uint8_t[size];
}

// Copies an encoder's output into an engine array, so that every caller releases it with delete[].
void HandOver(const uint8_t* bytes, size_t count, uint8_t** data, size_t& size)
{
    *data = nullptr;
    size = 0;
    if (bytes == nullptr || count == 0)
    {
        return;
    }
    // The encoders' buffers belong to a vector or to libwebp's allocator, and delete[] on either
    // would be undefined, hence the copy.
    uint8_t* copy = NewArray(count);
    if (copy == nullptr)
    {
        return;
    }
    std::memcpy(copy, bytes, count);
    *data = copy;
    size = count;
}

void EncodePNG(const uint8_t* pixels, int width, int height, int channels, uint8_t** data, size_t& size)
{
    std::vector<uint8_t> out;
    // Rows are tightly packed, so the stride is just width times channels. The writer returns 0 on
    // failure, and whatever had reached the vector by then is dropped.
    const int written =
        stbi_write_png_to_func(&WriteImageToBuffer, &out, width, height, channels, pixels, width * channels);
    if (written == 0)
    {
        *data = nullptr;
        size = 0;
        return;
    }
    HandOver(out.data(), out.size(), data, size);
}

void EncodeWebP(const uint8_t* pixels, int width, int height, int channels, int quality, uint8_t** data, size_t& size)
{
    *data = nullptr;
    size = 0;
    uint8_t* encoded = nullptr;
    size_t count = 0;
    // libwebp's simple calls take only RGB or RGBA. Other channel counts leave the output null
    // with size 0, which callers read as failure.
    if (channels == 3)
    {
        count = WebPEncodeRGB(pixels, width, height, width * 3, static_cast<float>(quality), &encoded);
    }
    else if (channels == 4)
    {
        count = WebPEncodeRGBA(pixels, width, height, width * 4, static_cast<float>(quality), &encoded);
    }
    else
    {
        return;
    }
    HandOver(encoded, count, data, size);
    // Runs on failure too: encoded starts as null, which WebPFree accepts.
    WebPFree(encoded);
}

// Lossless WebP that keeps every byte, the colour under fully transparent pixels too (filtering reads it).
void EncodeLosslessWebP(const uint8_t* pixels, int width, int height, int channels, uint8_t** data, size_t& size)
{
    *data = nullptr;
    size = 0;
    WebPConfig config;
    WebPPicture picture;
    // Both init calls return 0 when the libwebp headers and the linked library do not match;
    // nothing has been allocated by then, so a plain return is enough.
    if ((channels != 3 && channels != 4) || WebPConfigInit(&config) == 0 || WebPPictureInit(&picture) == 0)
    {
        return;
    }
    config.lossless = 1;
    // Without exact the encoder may rewrite the colour of pixels whose alpha is 0 to gain
    // compression.
    config.exact = 1;
    // Must be set before the import, which otherwise converts the pixels to YUV and loses
    // precision. The import also reads width and height, so those come first as well.
    picture.use_argb = 1;
    picture.width = width;
    picture.height = height;
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    const int imported = channels == 4 ? WebPPictureImportRGBA(&picture, pixels, width * 4)
                                       : WebPPictureImportRGB(&picture, pixels, width * 3);
    if (imported != 0 && WebPEncode(&config, &picture) != 0)
    {
        HandOver(writer.mem, writer.size, data, size);
    }
    // Both are released whether or not the import and the encode worked; HandOver has already
    // copied the result out of the writer.
    WebPPictureFree(&picture);
    WebPMemoryWriterClear(&writer);
}

// Whether the image holds at most kFewColours distinct colours (alpha counted), stopping at the first one
// past them.
bool HasFewColours(const uint8_t* pixels, int width, int height, int channels)
{
    std::unordered_set<uint32_t> colours;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* p = pixels + i * static_cast<size_t>(channels);
        uint32_t colour = 0;
        for (int c = 0; c < channels; ++c)
        {
            // Packs up to four channels into one key: the bytes 1, 2, 3, 4 become 0x01020304, so
            // two pixels share a key only when all their channels match.
            colour = colour << 8 | p[c];
        }
        // Only a colour not seen before can push the set past the limit, so the set never holds
        // more than 257 entries however large the image is.
        if (colours.insert(colour).second && colours.size() > kFewColours)
        {
            return false;
        }
    }
    return true;
}

// The export's WebP: lossless where lossy coding would visibly change the picture (few colours, few pixels,
// or an asset that asks for it) or where lossless is no larger; otherwise lossy at the export quality.
void EncodeExportWebP(const uint8_t* pixels, int width, int height, int channels, bool lossless, uint8_t** data,
                      size_t& size)
{
    const int64_t pixelCount = int64_t{width} * height;
    // The cheap tests stand first, so the colour count scans the pixels only of images that
    // neither ask for lossless nor are small.
    if (lossless || pixelCount <= kSmallImagePixels || HasFewColours(pixels, width, height, channels))
    {
        EncodeLosslessWebP(pixels, width, height, channels, data, size);
        // When the lossless encoder fails, the lossy path below still gets its chance.
        if (*data != nullptr)
        {
            return;
        }
    }
    EncodeWebP(pixels, width, height, channels, kExportWebPQuality, data, size);
    // Above the limit a second encode is skipped for its cost. A null result here goes back to
    // GetRawData, which then writes a PNG.
    if (pixelCount > kTryBothPixels || *data == nullptr)
    {
        return;
    }
    uint8_t* exact = nullptr;
    size_t exactSize = 0;
    EncodeLosslessWebP(pixels, width, height, channels, &exact, exactSize);
    // A tie goes to lossless: at 9000 bytes each way the exact picture costs nothing extra.
    if (exact != nullptr && exactSize <= size)
    {
        delete[] * data;
        *data = exact;
        size = exactSize;
        return;
    }
    delete[] exact;
}
} // namespace

// Callback for the stb writers, which hand over their output in several pieces; context must be a
// std::vector<uint8_t>, and each piece is appended to it in order.
void WriteImageToBuffer(void* context, void* data, int count)
{
    if (context == nullptr || data == nullptr || count <= 0)
    {
        return;
    }
    auto* buffer = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    buffer->insert(buffer->end(), bytes, bytes + count);
}

// Returns an empty handle when the pool has no app root or the root has no asset database. Paths
// other than Aseprite ones go straight to the typed load.
Handle<ImageAsset> LoadImageAsset(const char* path, bool synchronous, int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    Handle<AssetDatabase> database = root.Valid() ? root->GetAssetDatabase() : Handle<AssetDatabase>();
    if (!database.Valid())
    {
        return Handle<ImageAsset>();
    }
    // Aseprite files take the kind the build's asset-kind table names for them (an image in the players).
    const char* point = path != nullptr ? std::strrchr(path, '.') : nullptr;
    // Looks at the text after the last dot, so a path without a dot, or a null path, skips this
    // branch.
    if (point != nullptr && GetFileType(point + 1) == FileType::Aseprite)
    {
        const Handle<Asset> asset = GetOrCreateAssetByType(path, FileType::Aseprite, pool);
        // The type table decides which class is created, so the cast is checked, and before the
        // load: an asset of another kind gives an empty handle without its data being requested
        // here.
        auto* image = asset.Valid() ? dynamic_cast<ImageAsset*>(asset.Get()) : nullptr;
        if (image == nullptr)
        {
            return Handle<ImageAsset>();
        }
        database->LoadAssetData(asset, synchronous);
        return Handle<ImageAsset>(image);
    }
    return database->LoadAsset<ImageAsset>(path, synchronous);
}

ImageAsset::~ImageAsset()
{
    // Shutdown has released the pixels of an asset that went through the tracker; a bare object
    // releases them here.
    for (Image& level : mLevels)
    {
        ReleasePixels(level);
    }
}

void ImageAsset::Init()
{
    Asset::Init();
    for (Image& level : mLevels)
    {
        ReleasePixels(level);
    }
    // One empty level, not none, because the methods below read mLevels[0] directly.
    mLevels.assign(1, Image());
    mGenerateMipMaps = 0;
    mDilateAlpha = 0;
    mNeedsUpload.store(false);
    mMipsDirty.store(false);
    mDecoding.store(false);
}

/* Life */

bool ImageAsset::DecodeRawData(const uint8_t* data, int size)
{
    // Called with null data it builds the placeholder instead of decoding. While mDecoding is set,
    // Loaded answers false, so nobody who asks it first touches half-built levels.
    mNeedsUpload.store(false);
    mMipsDirty.store(false);
    mDecoding.store(true);
    if (mLevels.empty())
    {
        mLevels.assign(1, Image());
    }
    if (mLevels[0].pixels != nullptr)
    {
        // Frees the old levels before decoding, so the old and the new picture are not held in
        // memory together.
        Discard();
    }
    SetLoadFailed(false);

    Image& image = mLevels[0];
    if (data != nullptr)
    {
        int width = 0;
        int height = 0;
        // A negative size becomes 0 rather than wrapping to a huge unsigned count.
        const size_t count = size > 0 ? static_cast<size_t>(size) : 0u;
        // Each decoder checks the declared size before it takes memory for the pixels.
        uint8_t* pixels = DecodeImage(data, count, width, height);
        if (pixels != nullptr)
        {
            // Decoded pixels are taken as four channels whatever the file held. If the decoder
            // gave null, the level stays empty and Loaded stays false.
            image = Image{width, height, 4, pixels};
        }
        if (image.pixels != nullptr)
        {
            // Dilation has to come before the mip levels: they are averaged from level 0, so
            // colours filled in under transparent pixels reach the smaller levels too.
            if (mDilateAlpha == 1)
            {
                DilateAlpha();
            }
            if (mGenerateMipMaps == 1)
            {
                // Forced, because mMipsDirty was cleared at the top and an unforced call would
                // return at once.
                UpdateMipMaps(true);
            }
        }
    }
    else
    {
        const size_t bytes = ByteCount(kPlaceholderSize, kPlaceholderSize, 4);
        uint8_t* pixels = new uint8_t[bytes];
        for (size_t i = 0; i < bytes; i += 4)
        {
            // Opaque magenta, easy to spot on screen.
            pixels[i + 0] = 255;
            pixels[i + 1] = 0;
            pixels[i + 2] = 255;
            pixels[i + 3] = 255;
        }
        image = Image{kPlaceholderSize, kPlaceholderSize, 4, pixels};
        // The placeholder has pixels, so Loaded will say true; this flag is what marks the asset
        // as failed.
        SetLoadFailed(true);
    }
    // Raised before mDecoding drops, so a thread that sees Loaded turn true also finds the upload
    // request in place.
    mNeedsUpload.store(true);
    mDecoding.store(false);
    return true;
}

// Back to one level without pixels. The release must come before the resize, since shrinking the
// list would lose the dropped levels' raw pointers.
void ImageAsset::Discard()
{
    if (mLevels.empty())
    {
        mLevels.assign(1, Image());
    }
    for (Image& level : mLevels)
    {
        ReleasePixels(level);
    }
    mLevels.resize(1);
    mPixelsReleasedOnUpload = false;
    SetLoadFailed(false);
}

bool ImageAsset::Loaded() const
{
    return !mDecoding.load() && !mLevels.empty() && mLevels[0].pixels != nullptr;
}

// Decoding works on a separate object, so this asset's levels stay untouched until TakeDecodedData
// moves the result over. The target needs the import options because DecodeRawData reads them from
// its own members.
Handle<Asset> ImageAsset::CreateDecodeTarget()
{
    Handle<Asset> target = MakeDecodeTarget(*this);
    auto* image = static_cast<ImageAsset*>(target.Get());
    image->mGenerateMipMaps = mGenerateMipMaps;
    image->mDilateAlpha = mDilateAlpha;
    return target;
}

void ImageAsset::TakeDecodedData(Asset& decoded)
{
    auto& source = static_cast<ImageAsset&>(decoded);
    // The move below overwrites the list without freeing what its raw pointers refer to, so the
    // old arrays go first.
    for (Image& level : mLevels)
    {
        ReleasePixels(level);
    }
    mLevels = std::move(source.mLevels);
    // The arrays now belong to this asset; the source gets a fresh empty level so that its
    // destructor has nothing of theirs to free and its level 0 exists again.
    source.mLevels.assign(1, Image());
    if (mLevels.empty())
    {
        mLevels.assign(1, Image());
    }
    // The options the decode ran with (the file's import settings) become the asset's.
    mGenerateMipMaps = source.mGenerateMipMaps;
    mDilateAlpha = source.mDilateAlpha;
    mNeedsUpload.store(source.mNeedsUpload.load());
    mMipsDirty.store(source.mMipsDirty.load());
}

/* Pixels */

void ImageAsset::AdoptLevel0(uint8_t* pixels, int width, int height, int channels)
{
    // Takes ownership of pixels, which must come from new[] and must not be the current level 0
    // array, as that is freed here before the new one is stored.
    if (mLevels[0].pixels != nullptr)
    {
        Discard();
    }
    mLevels[0] = Image{width, height, channels, pixels};
    mPixelsReleasedOnUpload = false;
    mNeedsUpload.store(true);
    // The mip levels went with the old picture; the next UpdateMipMaps call rebuilds them even
    // unforced.
    mMipsDirty.store(true);
    SetLoadFailed(false);
}

// The caller gives the array away and must not delete it afterwards.
void ImageAsset::SetRawData(uint8_t* pixels, int width, int height, int channels)
{
    AdoptLevel0(pixels, width, height, channels);
}

// To be called once the pixels have been uploaded. With mReleasePixelsOnUpload set, the CPU copy
// goes, but level 0 keeps its width and height; Loaded then says false, and
// mPixelsReleasedOnUpload tells this state from an image that never had pixels.
void ImageAsset::MarkAsUploaded()
{
    mNeedsUpload.store(false);
    if (mReleasePixelsOnUpload && !mLevels.empty() && mLevels[0].pixels != nullptr)
    {
        for (Image& level : mLevels)
        {
            ReleasePixels(level);
        }
        mLevels.resize(1);
        mPixelsReleasedOnUpload = true;
    }
}

// Empties one level but keeps its entry, so the other levels keep their indexes. A level out of
// range is ignored.
void ImageAsset::FreeImage(int level)
{
    if (level >= 0 && static_cast<size_t>(level) < mLevels.size())
    {
        ReleasePixels(mLevels[level]);
    }
}

void ImageAsset::DropMipLevels()
{
    for (size_t i = 1; i < mLevels.size(); ++i)
    {
        ReleasePixels(mLevels[i]);
    }
    mLevels.resize(1);
}

// Rebuilds the levels below level 0, each half the size of the one before, rounded down. Without
// force it does nothing unless level 0 was replaced since the last run. With generation switched
// off, or a side under 6, only level 0 remains.
void ImageAsset::UpdateMipMaps(bool force)
{
    if (!force && !mMipsDirty.load())
    {
        return;
    }
    DropMipLevels();
    // A copy, not a reference: push_back below may move the list's storage.
    const Image base = mLevels[0];
    if (mGenerateMipMaps == 1 && base.pixels != nullptr && base.width >= 6 && base.height >= 6)
    {
        Image last = base;
        while (true)
        {
            Image level{last.width / 2, last.height / 2, base.channels, nullptr};
            level.pixels =
                ResizeImageBuffer(last.pixels, last.width, last.height, base.channels, level.width, level.height);
            mLevels.push_back(level);
            // Stops after the first level made from a side under 12, so no side falls below 3. A
            // 64 x 32 image gets 32 x 16, 16 x 8 and 8 x 4, the last because 16 x 8 has a side of
            // 8. A failed resize ends the chain too.
            if (level.pixels == nullptr || last.width < 12 || last.height < 12)
            {
                break;
            }
            last = level;
        }
    }
    mMipsDirty.store(false);
}

// Returns a new[] array the caller owns, or null for a size or channel count below 1, a null
// source, no memory or a failed resize. The source is only read.
uint8_t* ImageAsset::ResizeImageBuffer(const uint8_t* source, int sourceWidth, int sourceHeight, int channels,
                                       int width, int height)
{
    if (source == nullptr || sourceWidth < 1 || sourceHeight < 1 || channels < 1 || width < 1 || height < 1)
    {
        return nullptr;
    }
    uint8_t* out = NewArray(ByteCount(width, height, channels));
    if (out == nullptr)
    {
        return nullptr;
    }
    // Alpha is filtered like any other channel, without weighting colour by it, so colour under
    // transparent pixels blends into its neighbours. The linear setting averages the stored bytes
    // as they are, with no sRGB conversion.
    const int done = stbir_resize_uint8_generic(
        source, sourceWidth, sourceHeight, sourceWidth * channels, out, width, height, width * channels, channels,
        STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_LINEAR, nullptr);
    if (done == 0)
    {
        delete[] out;
        return nullptr;
    }
    return out;
}

// A resize that fails leaves the image as it was. One that works leaves at least four channels if
// AddAlphaChannel finds the memory.
void ImageAsset::Resize(int width, int height)
{
    const Image& image = mLevels[0];
    uint8_t* resized = ResizeImageBuffer(image.pixels, image.width, image.height, image.channels, width, height);
    if (resized == nullptr)
    {
        return;
    }
    AdoptLevel0(resized, width, height, image.channels);
    if (mLevels[0].channels < 4)
    {
        AddAlphaChannel();
    }
}

void ImageAsset::AddAlphaChannel()
{
    const Image& image = mLevels[0];
    if (image.channels >= 4 || !HasPixels(image))
    {
        return;
    }
    uint8_t* rgba = NewArray(ByteCount(image.width, image.height, 4));
    if (rgba == nullptr)
    {
        return;
    }
    ExpandToRGBA(image.pixels, static_cast<size_t>(image.width) * static_cast<size_t>(image.height), image.channels,
                 rgba);
    // Width and height are passed by value, so they survive AdoptLevel0 freeing and replacing the
    // level that image refers to.
    AdoptLevel0(rgba, image.width, image.height, 4);
}

void ImageAsset::FlipVertical()
{
    Image& image = mLevels[0];
    if (!HasPixels(image))
    {
        return;
    }
    const size_t stride = static_cast<size_t>(image.width) * static_cast<size_t>(image.channels);
    std::vector<uint8_t> row(stride);
    // Swaps rows from both ends inwards. With 5 rows, 0 and 4 swap, then 1 and 3, and row 2 stays
    // where it is.
    for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom)
    {
        uint8_t* a = image.pixels + static_cast<size_t>(top) * stride;
        uint8_t* b = image.pixels + static_cast<size_t>(bottom) * stride;
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
    mNeedsUpload.store(true);
}

void ImageAsset::ClearAlpha()
{
    Image& image = mLevels[0];
    if (!HasPixels(image) || image.channels != 4)
    {
        return;
    }
    const size_t bytes = ByteCount(image.width, image.height, 4);
    // Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4.
    for (size_t i = 3; i < bytes; i += 4)
    {
        image.pixels[i] = 255;
    }
    mNeedsUpload.store(true);
}

// Asks whether some pixel is less than opaque, not whether an alpha channel exists: an RGBA image
// filled with 255 gives false. An opaque image is scanned to its end.
bool ImageAsset::HasAlpha() const
{
    const Image& image = mLevels[0];
    if (!HasPixels(image) || image.channels < 4)
    {
        return false;
    }
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    for (size_t i = 0; i < count; ++i)
    {
        if (image.pixels[i * image.channels + 3] < 255)
        {
            return true;
        }
    }
    return false;
}

void ImageAsset::DilateAlpha()
{
    Image& image = mLevels[0];
    if (!HasPixels(image) || image.channels != 4)
    {
        return;
    }
    DilateTransparentPixels(image.pixels, image.width, image.height);
}

// Flood fill from (x, y) over side neighbours, not diagonals. Pixels close to the seed colour
// become transparent and spread the fill; the ones it runs into are cleared or made faint and stop
// it. A start outside the image, or an image without four channels, changes nothing.
void ImageAsset::ConvertClearColorToAlpha(int x, int y, float tolerance)
{
    Image& image = mLevels[0];
    if (!HasPixels(image) || image.channels != 4 || x < 0 || y < 0 || x >= image.width || y >= image.height)
    {
        return;
    }
    const size_t width = static_cast<size_t>(image.width);
    const size_t count = width * static_cast<size_t>(image.height);
    const auto read = [&](size_t index)
    {
        uint32_t word = 0;
        std::memcpy(&word, image.pixels + index * 4, 4);
        return word;
    };
    const auto write = [&](size_t index, uint32_t word) { std::memcpy(image.pixels + index * 4, &word, 4); };

    // The mask drops the alpha, which is the top byte of the word on a little-endian machine, so
    // colours are compared whatever their alpha.
    const uint32_t seed = read(static_cast<size_t>(y) * width + static_cast<size_t>(x)) & 0x00FFFFFFu;
    // A pixel's decision depends on its own colour alone, which the fill never changes (only alpha), so
    // each pixel is taken once: marking at push time gives what repeated visits would.
    std::vector<uint8_t> queued(count, 0);
    // An explicit stack, since recursion could go as deep as the image has pixels; each index is
    // pushed at most once.
    std::vector<size_t> stack;
    stack.push_back(static_cast<size_t>(y) * width + static_cast<size_t>(x));
    queued[stack.back()] = 1;
    while (!stack.empty())
    {
        const size_t index = stack.back();
        stack.pop_back();
        const uint32_t colour = read(index) & 0x00FFFFFFu;
        // The equality test lets the seed's own colour through whatever ComparePixels answers at a
        // tolerance of 0.
        if (colour == seed || ComparePixels(seed, colour, tolerance))
        {
            write(index, colour);
            const size_t px = index % width;
            // count stands for no neighbour and is filtered out below. In a 4 x 3 image (count
            // 12), index 3 has left 2 and below 7, while right and above are both 12; testing px
            // keeps the fill from wrapping onto the next row.
            const size_t neighbours[4] = {px > 0 ? index - 1 : count, index + width < count ? index + width : count,
                                          px + 1 < width ? index + 1 : count, index >= width ? index - width : count};
            for (size_t next : neighbours)
            {
                if (next < count && queued[next] == 0)
                {
                    queued[next] = 1;
                    stack.push_back(next);
                }
            }
        }
        else if (ComparePixels(seed, colour, tolerance * 4.0f))
        {
            // Cleared, but its neighbours are not queued, so the wider tolerance trims the rim of
            // the area without letting the fill leak onwards.
            write(index, colour);
        }
        else
        {
            // The masked colour has a zero top byte, so the OR sets alpha exactly: 0x00102030
            // becomes 0x44102030.
            write(index, colour | (static_cast<uint32_t>(kEdgeAlpha) << 24));
        }
    }
    mNeedsUpload.store(true);
}

void ImageAsset::ReplaceColorPreserveAlpha(const Color& color)
{
    Image& image = mLevels[0];
    if (!HasPixels(image) || image.channels < 3)
    {
        return;
    }
    // Expects components from 0 to 1 and truncates: 0.5 gives 127.5 and is stored as 127. The
    // alpha of color is not used.
    const auto toByte = [](float value) { return static_cast<uint8_t>(static_cast<int>(value * 255.0f)); };
    const uint8_t rgb[3] = {toByte(color.r), toByte(color.g), toByte(color.b)};
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    for (size_t i = 0; i < count; ++i)
    {
        std::memcpy(image.pixels + i * image.channels, rgb, 3);
    }
    mNeedsUpload.store(true);
}

/* Encoding */

void ImageAsset::GetExportSize(int& width, int& height) const
{
    // Leaves width and height alone unless a package build is running with clamping on, a limit
    // other than 0 and a side above it.
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<PackageBuilder> builder = root.Valid() ? root->GetPackageBuilder() : Handle<PackageBuilder>();
    if (!builder.Valid() || !builder->IsBuildInProgress())
    {
        return;
    }
    const ExportQualitySettings& quality = builder->GetExportQualitySettings();
    const int64_t limit = quality.maxImageDimension;
    if (!quality.clampImages || limit == 0 || (width <= limit && height <= limit))
    {
        return;
    }
    // Scales by the longer side to keep the proportions: with a limit of 1024, 2048 x 512 gives
    // 0.5 and so 1024 x 256.
    const float scale = static_cast<float>(limit) / static_cast<float>(std::max(width, height));
    width = static_cast<int>(scale * static_cast<float>(width));
    height = static_cast<int>(scale * static_cast<float>(height));
}

// The return value tells who owns the data. True means *data is level 0's own array, which the
// caller must not delete; false, the answer whenever encode is set, means a new[] array for the
// caller to delete, or null with size 0 if there was nothing to encode.
bool ImageAsset::GetRawData(uint8_t** data, size_t& size, bool encode)
{
    const Image& image = mLevels[0];
    if (!encode)
    {
        if (data != nullptr)
        {
            *data = image.pixels;
        }
        size = image.pixels != nullptr ? ByteCount(image.width, image.height, image.channels) : 0;
        return true;
    }
    // A caller may pass null to learn only the size; the encode still runs, into a local pointer
    // that is deleted at the end.
    uint8_t* ignored = nullptr;
    uint8_t** target = data != nullptr ? data : &ignored;
    *target = nullptr;
    size = 0;
    if (!HasPixels(image))
    {
        return false;
    }
    int width = image.width;
    int height = image.height;
    GetExportSize(width, height);
    const uint8_t* pixels = image.pixels;
    uint8_t* scaled = nullptr;
    if (width != image.width || height != image.height)
    {
        scaled = ResizeImageBuffer(image.pixels, image.width, image.height, image.channels, width, height);
        if (scaled != nullptr)
        {
            pixels = scaled;
        }
        else
        {
            // Falls back to full size. This also catches very thin images: 4096 x 2 with a limit
            // of 1024 scales to a height of 0, which ResizeImageBuffer refuses.
            width = image.width;
            height = image.height;
        }
    }
    // WebP holds no side past WEBP_MAX_DIMENSION, one short of the largest image: such a picture, and one
    // the WebP encoder fails on, is stored as a PNG, which the players read as well.
    if ((image.channels == 3 || image.channels == 4) && width <= WEBP_MAX_DIMENSION && height <= WEBP_MAX_DIMENSION)
    {
        EncodeExportWebP(pixels, width, height, image.channels, ExportsLosslessly(), target, size);
    }
    if (*target == nullptr)
    {
        // Images of one or two channels arrive here too, as the WebP branch takes only three or
        // four.
        EncodePNG(pixels, width, height, image.channels, target, size);
    }
    // Freed only now because pixels may point into it during both encodes.
    delete[] scaled;
    if (data == nullptr)
    {
        delete[] ignored;
    }
    return false;
}

// Encodes level 0 at its full size, without the export limit. The caller deletes the result with
// delete[]; null means no pixels or a failed encode.
void ImageAsset::CompressPNG(uint8_t** data, size_t& size) const
{
    const Image& image = mLevels[0];
    *data = nullptr;
    size = 0;
    if (HasPixels(image))
    {
        EncodePNG(image.pixels, image.width, image.height, image.channels, data, size);
    }
}

void ImageAsset::CompressJPEG(uint8_t** data, size_t& size, int quality) const
{
    const Image& image = mLevels[0];
    *data = nullptr;
    size = 0;
    if (!HasPixels(image))
    {
        return;
    }
    std::vector<uint8_t> out;
    // JPEG has no transparency: the stb writer ignores an alpha channel, so colours under
    // transparent pixels become visible.
    if (stbi_write_jpg_to_func(&WriteImageToBuffer, &out, image.width, image.height, image.channels, image.pixels,
                               quality) != 0)
    {
        HandOver(out.data(), out.size(), data, size);
    }
}

// Lossy at the quality given, without the lossless choice GetRawData makes, and null for images
// that do not have three or four channels.
void ImageAsset::CompressWEBP(uint8_t** data, size_t& size, int quality) const
{
    const Image& image = mLevels[0];
    *data = nullptr;
    size = 0;
    if (HasPixels(image))
    {
        EncodeWebP(image.pixels, image.width, image.height, image.channels, quality, data, size);
    }
}

bool ImageAsset::CompressRLE(uint8_t** data, size_t& size, float tolerance, const Handle<ImageAsset>& previous) const
{
    const Image& image = mLevels[0];
    *data = nullptr;
    size = 0;
    if (!HasPixels(image) || image.channels != 4)
    {
        return false;
    }
    const uint8_t* before = nullptr;
    // The previous frame is handed on only if its size matches and it has four channels, so that
    // pixels at the same offset correspond; otherwise this image is encoded by itself. If its
    // pixels were released, before is null, the same as having no previous frame.
    if (previous.Valid() && previous->GetWidth() == image.width && previous->GetHeight() == image.height &&
        previous->GetChannels() == 4)
    {
        before = previous->GetPixels();
    }
    // Separate locals because EncodeRLE writes through its own types: unsigned long differs from
    // size_t on some platforms, so size could not be passed directly.
    unsigned char* stream = nullptr;
    unsigned long length = 0;
    const bool result = EncodeRLE(image.pixels, static_cast<unsigned long>(image.width),
                                  static_cast<unsigned long>(image.height), tolerance, &stream, length, before);
    *data = stream;
    size = length;
    return result;
}
} // namespace Tvr
