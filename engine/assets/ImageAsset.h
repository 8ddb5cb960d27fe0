#pragma once

#include "engine/assets/Asset.h"
#include "engine/core/Color.h"
#include "engine/core/Handle.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tvr
{
// The pixels of an image file, a font atlas, a flipbook's output or a computed picture, as a chain of
// levels: level 0 is the image, the others its mip maps, each half the one before. Every operation that
// changes pixels works on level 0 and raises the flags that tell the render context to send it again.
// Decoding (with dilation and mip levels) may run on a worker; everything else is main-thread work.
class ImageAsset : public Asset
{
public:
    struct Image
    {
        int32_t width = 0;
        int32_t height = 0;
        // Bytes per pixel; 4 after every decode that produced pixels (red, green, blue, alpha).
        int32_t channels = 0;
        // Rows top to bottom, each width * channels bytes, without padding; an engine array (delete[]).
        uint8_t* pixels = nullptr;
    };

    // The largest side and pixel count a decode accepts; larger declared sizes are refused before any
    // pixel memory is taken.
    static constexpr int32_t kMaxDimension = 16384;
    static constexpr int64_t kMaxPixelCount = int64_t{1} << 26;
    // The placeholder made when a file could not be read: 8 x 8 opaque magenta.
    static constexpr int32_t kPlaceholderSize = 8;

    ~ImageAsset() override;
    void Init() override;

    // Decodes level 0 from the bytes with the decoder their format calls for (ImageDecoders: WebP when they
    // say RIFF....WEBP in 13 bytes or more, PNG, JPEG, PSD, else GIF, BMP or TGA through stb_image), then
    // dilates and builds mip levels as the options ask. Without bytes: the magenta placeholder and the
    // load-failed flag. Undecodable or refused bytes leave no pixels. Always true.
    bool DecodeRawData(const uint8_t* data, int size) override;
    // Releases every level's pixels and keeps level 0 alone, with its size fields.
    void Discard() override;
    bool Loaded() const override;
    // Without encode: level 0's own pixels (true). With encode: a new WebP file for 3 or 4 channels, PNG
    // otherwise, scaled down while an export limits image sizes (false: the caller owns it). The WebP is
    // lossless for images of at most 256 colours or 128 x 128 pixels, for assets that export losslessly,
    // and wherever lossless is no larger; lossy at quality 80 otherwise.
    bool GetRawData(uint8_t** data, size_t& size, bool encode) override;
    // Whether an export stores this image without loss whatever its content (pixel art made elsewhere).
    virtual bool ExportsLosslessly() const { return false; }
    // The size of one picture as the image's file draws it, for the editor to show: the image's own size,
    // unless the image is an atlas composed from a file of several frames (an Aseprite file's canvas).
    virtual void GetPictureSize(int32_t& width, int32_t& height) const
    {
        width = GetWidth();
        height = GetHeight();
    }
    Handle<Asset> CreateDecodeTarget() override;
    void TakeDecodedData(Asset& decoded) override;

    // Adopts an engine array as level 0.
    void SetRawData(uint8_t* pixels, int width, int height, int channels);
    void FreeImage(int level);
    // Rebuilds levels 1 and up from level 0 when forced or when the mip levels are dirty.
    void UpdateMipMaps(bool force);
    // Clears the upload flag; an image that releases its pixels on upload lets every level's pixels go here.
    void MarkAsUploaded();
    // Whether any pixel's alpha is below 255 (4-channel images only).
    bool HasAlpha() const;
    // Gives fully transparent pixels the colour of their nearest non-transparent neighbourhood, keeping
    // every alpha value, so that filtering at sprite edges pulls in no stray colour.
    void DilateAlpha();
    void Resize(int width, int height);
    // A new engine array holding the buffer resized, or null when the resize fails.
    static uint8_t* ResizeImageBuffer(const uint8_t* source, int sourceWidth, int sourceHeight, int channels, int width,
                                      int height);
    // 1 channel becomes grey, 2 grey with alpha, 3 the same colours, each with opaque alpha where the
    // source has none.
    void AddAlphaChannel();
    void FlipVertical();
    void ClearAlpha();
    // Makes the area around (x, y) that is similar to its colour transparent, and its edge ring
    // transparent or 68/255 opaque (4-channel images).
    void ConvertClearColorToAlpha(int x, int y, float tolerance);
    // Every pixel takes the colour (red, green, blue in memory order) and keeps its alpha.
    void ReplaceColorPreserveAlpha(const Color& color);

    /* Encoders to memory: new arrays owned by the caller (delete[]); null and 0 when they fail */
    void CompressPNG(uint8_t** data, size_t& size) const;
    void CompressJPEG(uint8_t** data, size_t& size, int quality) const;
    void CompressWEBP(uint8_t** data, size_t& size, int quality) const;
    bool CompressRLE(uint8_t** data, size_t& size, float tolerance, const Handle<ImageAsset>& previous) const;

    const std::vector<Image>& GetLevels() const { return mLevels; }
    const Image& GetImage() const { return mLevels[0]; }
    int32_t GetWidth() const { return mLevels[0].width; }
    int32_t GetHeight() const { return mLevels[0].height; }
    int32_t GetChannels() const { return mLevels[0].channels; }
    const uint8_t* GetPixels() const { return mLevels[0].pixels; }
    uint8_t* GetPixels() { return mLevels[0].pixels; }

    uint8_t GetGenerateMipMaps() const { return mGenerateMipMaps; }
    void SetGenerateMipMaps(uint8_t generate) { mGenerateMipMaps = generate; }
    uint8_t GetDilateAlpha() const { return mDilateAlpha; }
    void SetDilateAlpha(uint8_t dilate) { mDilateAlpha = dilate; }
    bool NeedsUpload() const { return mNeedsUpload.load(); }
    void SetNeedsUpload(bool needsUpload) { mNeedsUpload.store(needsUpload); }
    bool MipsDirty() const { return mMipsDirty.load(); }
    void SetMipsDirty(bool dirty) { mMipsDirty.store(dirty); }
    // A picture that its maker can make again (a font atlas) need not stay in memory beside the copy the
    // GPU holds: with the flag, the pixels go once they are sent, the sizes stay, and the maker makes them
    // again when the texture is wanted anew. Off by default.
    void SetReleasePixelsOnUpload(bool release) { mReleasePixelsOnUpload = release; }
    // Level 0's pixels went on an upload (its sizes are kept); new pixels end that.
    bool PixelsReleasedOnUpload() const { return mPixelsReleasedOnUpload; }

private:
    // Releases levels 1 and up.
    void DropMipLevels();
    // Level 0 becomes the engine array, 4 channels or as given; flags as for new pixels.
    void AdoptLevel0(uint8_t* pixels, int width, int height, int channels);
    // The size an export writes this image at: unchanged unless a package build limits image sizes.
    void GetExportSize(int& width, int& height) const;

    std::vector<Image> mLevels;
    uint8_t mGenerateMipMaps = 0;
    uint8_t mDilateAlpha = 0;
    bool mReleasePixelsOnUpload = false;
    bool mPixelsReleasedOnUpload = false;
    std::atomic<bool> mNeedsUpload{false};
    std::atomic<bool> mMipsDirty{false};
    std::atomic<bool> mDecoding{false};
};

// The image at the path, found or created in the database of the pool's engine instance and loaded (at
// once with the flag); empty for a pool without an instance. Aseprite files are of the kind the build's
// asset-kind table names (the editor's Aseprite asset, a plain image in the players).
Handle<ImageAsset> LoadImageAsset(const char* path, bool synchronous, int pool);

// The write callback handed to stb_image_write: appends the bytes to the std::vector<uint8_t> that the
// context points at.
void WriteImageToBuffer(void* context, void* data, int count);
} // namespace Tvr
