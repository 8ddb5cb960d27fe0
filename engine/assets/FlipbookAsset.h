#pragma once

#include "engine/assets/Asset.h"
#include "engine/core/Handle.h"
#include "engine/core/StringObject.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tvr
{
class Archive;

// A frame-by-frame animation file ('.flip'): the frame size and one run-length stream per frame (the first
// complete, each later one against the frame before it), stored deflated. Frames per second and looping
// are not in the file: the project's import settings for the file supply them before it is decoded.
//
// Decoding runs on a worker into a decode target; the main thread publishes the result. An older file
// that still carries its own speed ('FPS!') only has its values recorded while decoding: the import
// settings made from them are created and stored on the main thread, once the decode is published, so the
// loader threads never touch the project's settings table.
class FlipbookAsset : public Asset
{
public:
    struct RLEFrame
    {
        // Owned by the asset once added (delete[]).
        unsigned char* data = nullptr;
        uint64_t size = 0;
    };
    // The settings record of a flipbook stored inside an older scene's component entry.
    struct LegacyRecord
    {
        int32_t frameCount = 0;
        float framesPerSecond = 0.0f;
        float compression = 0.0f;
        float compressionRatio = 0.0f;
        uint32_t height = 0;
        uint32_t width = 0;
        uint32_t bytesPerPixel = 0;
        uint8_t loop = 0;
    };
    static constexpr size_t kLegacyRecordSize = 29;
    // The largest frame a flipbook may declare; larger sizes decode to no frames.
    static constexpr int64_t kMaxPixelCount = int64_t{1} << 26;

    ~FlipbookAsset() override;
    void Init() override;
    void Shutdown() override;

    // Reads whatever entries the bytes hold (a cut-short archive keeps its defaults) and marks the asset
    // loaded; no data marks the load as failed. The archive takes the bytes over (false).
    bool DecodeRawData(const uint8_t* data, int size) override;
    void Discard() override;
    bool Loaded() const override { return mLoaded; }
    // The file in a new buffer the caller frees (false). With encode (a package) the source image paths
    // are left out.
    bool GetRawData(uint8_t** data, size_t& size, bool encode) override;
    Handle<Asset> CreateDecodeTarget() override;
    void TakeDecodedData(Asset& decoded) override;
    void CompleteDecode() override;

    // Takes the frames over (their arrays now belong to the asset) and the paths, and marks it loaded.
    void ManualSetup(std::vector<RLEFrame>& frames, std::vector<Handle<StringObject>>& inputFiles, float compression,
                     bool defringe, uint64_t codedSize, float compressionRatio, int width, int height,
                     int bytesPerPixel);
    // Reads a flipbook stored inline in an older scene's component entry (uncompressed frames only). False
    // when the entry holds no complete record; the asset is then left discarded.
    bool LegacyDecode(const Handle<Archive>& archive, int entry, LegacyRecord& record);
    // Appends the frames and image paths among the children of parent (-1: the roots). Deflated frames
    // need a largest frame size; a frame that does not inflate within it is left out, as is a stored frame
    // longer than any frame of the asset's dimensions (MaxFrameStreamSize). Returns how many were left out.
    int DecodeFramesFromArchive(const Handle<Archive>& archive, int parent, uint64_t largestFrameSize);
    // A file name for a new flipbook from the first image path: its folder's name, else the name without
    // its extension, with ".flip" ("walk/frame001.png" -> "walk.flip"); empty without image paths.
    Handle<StringObject> GetFlipbookNameFromInputFiles() const;
    // The largest inflated frame stream a file of this frame size may declare.
    static uint64_t MaxFrameStreamSize(int64_t width, int64_t height, int64_t bytesPerPixel);

    const std::vector<RLEFrame>& GetFrames() const { return mFrames; }
    int GetFrameCount() const { return static_cast<int>(mFrames.size()); }
    const std::vector<Handle<StringObject>>& GetInputFiles() const { return mInputFiles; }
    // The image paths a build reads (before its frames exist); the frames are left alone.
    void SetInputFiles(const std::vector<Handle<StringObject>>& inputFiles) { mInputFiles = inputFiles; }
    float GetCompression() const { return mCompression; }
    bool GetDefringe() const { return mDefringe; }
    float GetCompressionRatio() const { return mCompressionRatio; }
    uint64_t GetCodedSize() const { return mCodedSize; }
    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    int32_t GetBytesPerPixel() const { return mBytesPerPixel; }
    float GetFramesPerSecond() const { return mFramesPerSecond; }
    void SetFramesPerSecond(float framesPerSecond) { mFramesPerSecond = framesPerSecond; }
    bool GetLoop() const { return mLoop; }
    void SetLoop(bool loop) { mLoop = loop; }
    // Whether the last decode found the older speed entries whose settings are still to be stored.
    bool HasLegacySettingsPending() const { return mLegacyPending; }
    // Whether the last decode found the file cut short or frames it could not read (CompleteDecode notes
    // the file as damaged then).
    bool WasDamaged() const { return mDamaged; }

private:
    void AddFrame(unsigned char* data, uint64_t size);

    std::vector<RLEFrame> mFrames;
    float mCompression = 0.0f;
    bool mDefringe = false;
    float mCompressionRatio = 0.0f;
    uint64_t mCodedSize = 0;
    std::vector<Handle<StringObject>> mInputFiles;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mBytesPerPixel = 0;
    bool mLoaded = false;
    float mFramesPerSecond = 0.0f;
    bool mLoop = false;
    // Read from an older file's 'FPS!' and 'LOOP' by a decode; turned into import settings on the main thread.
    bool mLegacyPending = false;
    float mLegacyFramesPerSecond = 0.0f;
    bool mLegacyLoop = false;
    bool mDamaged = false;
};
} // namespace Tvr
