#include "engine/assets/FlipbookAsset.h"

#include "engine/app/FileProblems.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/FlipbookAssetImportSettings.h"
#include "engine/assets/ParallelWork.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/ObjectTracker.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace Tvr
{
namespace
{
constexpr int kTagCOMP = MakeTypeID("COMP");
constexpr int kTagDFRG = MakeTypeID("DFRG");
constexpr int kTagWIDH = MakeTypeID("WIDH");
constexpr int kTagHIGT = MakeTypeID("HIGT");
constexpr int kTagBPPX = MakeTypeID("BPPX");
constexpr int kTagCPCT = MakeTypeID("CPCT");
constexpr int kTagRLCF = MakeTypeID("RLCF");
// Coded frames of more bytes than this in all are deflated on several threads.
constexpr uint64_t kParallelCompressBytes = uint64_t{1} << 20;
constexpr unsigned kCompressThreads = 8;
constexpr int kTagRLEF = MakeTypeID("RLEF");
constexpr int kTagMAXL = MakeTypeID("MAXL");
constexpr int kTagAPID = MakeTypeID("APID");
constexpr int kTagFPS = MakeTypeID("FPS!");
constexpr int kTagLOOP = MakeTypeID("LOOP");
constexpr float kDefaultCompression = 0.7f;
constexpr float kDefaultLegacyFramesPerSecond = 20.0f;

// A single value of a root entry, read only when the entry's payload holds all of it.
template <class T> void ReadRootValue(const Archive& archive, int tag, T& value)
{
    archive.ReadValue(archive.FindChildIDByType(tag, -1), value);
}
} // namespace

FlipbookAsset::~FlipbookAsset()
{
    // Normally Shutdown released the frames; an asset destroyed without it must not leak them.
    for (RLEFrame& frame : mFrames)
    {
        delete[] frame.data;
    }
}

void FlipbookAsset::Init()
{
    Asset::Init();
    mFrames.clear();
    mCompression = 0.0f;
    mDefringe = false;
    mCompressionRatio = 0.0f;
    mCodedSize = 0;
    mInputFiles.clear();
    mWidth = 0;
    mHeight = 0;
    mBytesPerPixel = 0;
    mLoaded = false;
    mFramesPerSecond = 0.0f;
    mLoop = false;
    mLegacyPending = false;
}

void FlipbookAsset::Shutdown()
{
    Discard();
    Asset::Shutdown();
}

void FlipbookAsset::Discard()
{
    for (RLEFrame& frame : mFrames)
    {
        delete[] frame.data;
    }
    mFrames.clear();
    mInputFiles.clear();
    mCodedSize = 0;
    mLoaded = false;
}

uint64_t FlipbookAsset::MaxFrameStreamSize(int64_t width, int64_t height, int64_t bytesPerPixel)
{
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0 || bytesPerPixel > 4 || width * height > kMaxPixelCount)
    {
        return 0;
    }
    // The costliest coding spends a control word on every pixel besides its value (8 bytes a pixel), and
    // closes each row with one word.
    return static_cast<uint64_t>(width * height) * 8u + static_cast<uint64_t>(height) * 4u + 16u;
}

void FlipbookAsset::AddFrame(unsigned char* data, uint64_t size)
{
    mFrames.push_back({data, size});
    mCodedSize += size;
}

bool FlipbookAsset::DecodeRawData(const uint8_t* data, int size)
{
    SetLoadFailed(false);
    mDamaged = false;
    if (data == nullptr)
    {
        SetLoadFailed(true);
        return true;
    }
    Discard();
    mLegacyPending = false;
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(GetPool()));
    // The archive keeps whatever it could read of a cut-short buffer.
    const bool whole = archive->DecodeBuffer(data, size > 0 ? static_cast<size_t>(size) : 0u);
    const Archive& a = *archive.Get();

    mCompression = kDefaultCompression;
    ReadRootValue(a, kTagCOMP, mCompression);
    uint8_t defringe = 0;
    ReadRootValue(a, kTagDFRG, defringe);
    mDefringe = (defringe & 1) != 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bytesPerPixel = 0;
    ReadRootValue(a, kTagWIDH, width);
    ReadRootValue(a, kTagHIGT, height);
    ReadRootValue(a, kTagBPPX, bytesPerPixel);
    mWidth = static_cast<int32_t>(std::min<uint32_t>(width, 0x7FFFFFFFu));
    mHeight = static_cast<int32_t>(std::min<uint32_t>(height, 0x7FFFFFFFu));
    mBytesPerPixel = static_cast<int32_t>(std::min<uint32_t>(bytesPerPixel, 0x7FFFFFFFu));
    mCompressionRatio = 0.0f;
    ReadRootValue(a, kTagCPCT, mCompressionRatio);

    const int fps = a.FindChildIDByType(kTagFPS, -1);
    if (fps >= 0)
    {
        // Recorded only: the settings are made on the main thread (CompleteDecode).
        mLegacyPending = true;
        mLegacyFramesPerSecond = kDefaultLegacyFramesPerSecond;
        a.ReadValue(fps, mLegacyFramesPerSecond);
        uint8_t loop = 0;
        ReadRootValue(a, kTagLOOP, loop);
        mLegacyLoop = (loop & 1) != 0;
    }

    uint64_t largest = 0;
    ReadRootValue(a, kTagMAXL, largest);
    if (largest > MaxFrameStreamSize(mWidth, mHeight, mBytesPerPixel))
    {
        // A size no frame of these dimensions can reach is refused rather than allocated.
        largest = 0;
    }
    const int leftOut = DecodeFramesFromArchive(archive, -1, largest);
    mDamaged = !whole || leftOut > 0;
    if (mDamaged)
    {
        TVR_REPORT_FILE_PROBLEM("Flipbook %s is damaged: %s%d of its frames cannot be read and are left out.",
                                GetPath(), whole ? "" : "it is cut short or not a flipbook file; ", leftOut);
    }
    mLoaded = true;
    return false;
}

int FlipbookAsset::DecodeFramesFromArchive(const Handle<Archive>& archive, int parent, uint64_t largestFrameSize)
{
    if (!archive.Valid())
    {
        return 0;
    }
    const Archive& a = *archive.Get();
    const int count = a.GetChildCount(parent);
    if (count == 0)
    {
        return 0;
    }
    int leftOut = 0;
    std::vector<unsigned char> scratch;
    if (largestFrameSize > 0)
    {
        scratch.resize(static_cast<size_t>(largestFrameSize));
    }
    // A stream longer than any frame of these dimensions can need holds no frame: a stored one is left
    // out as a deflated one would be (and without dimensions every frame is).
    const uint64_t longestStream = MaxFrameStreamSize(mWidth, mHeight, mBytesPerPixel);
    for (int n = 0; n < count; ++n)
    {
        const int child = a.GetChildID(parent, n);
        const int type = a.GetType(child);
        const auto* bytes = static_cast<const unsigned char*>(a.Get(child));
        const uint64_t length = a.GetLength(child);
        if (type == kTagAPID)
        {
            std::string path;
            if (a.ReadString(child, path))
            {
                mInputFiles.push_back(StringObject::CreateFromStdString(path, GetPool()));
            }
        }
        else if (type == kTagRLCF)
        {
            if (scratch.empty() || bytes == nullptr || length == 0 || length > static_cast<uint64_t>(ULONG_MAX))
            {
                ++leftOut;
                continue;
            }
            uLongf inflated = static_cast<uLongf>(scratch.size());
            if (uncompress(scratch.data(), &inflated, bytes, static_cast<uLong>(length)) != Z_OK)
            {
                ++leftOut;
                continue;
            }
            auto* frame = new unsigned char[inflated > 0 ? inflated : 1];
            std::memcpy(frame, scratch.data(), inflated);
            AddFrame(frame, inflated);
        }
        else if (type == kTagRLEF)
        {
            if (length > longestStream)
            {
                ++leftOut;
                continue;
            }
            auto* frame = new unsigned char[length > 0 ? length : 1];
            if (length > 0 && bytes != nullptr)
            {
                std::memcpy(frame, bytes, static_cast<size_t>(length));
            }
            AddFrame(frame, bytes != nullptr ? length : 0);
        }
    }
    return leftOut;
}

bool FlipbookAsset::LegacyDecode(const Handle<Archive>& archive, int entry, LegacyRecord& record)
{
    Discard();
    if (!archive.Valid() || entry < 0)
    {
        return false;
    }
    const Archive& a = *archive.Get();
    const auto* bytes = static_cast<const unsigned char*>(a.BoundedPointer(entry, 0, kLegacyRecordSize));
    if (bytes == nullptr)
    {
        // Missing or shorter than a whole record: nothing in it can be trusted.
        return false;
    }
    std::memcpy(&record.frameCount, bytes + 0, 4);
    std::memcpy(&record.framesPerSecond, bytes + 4, 4);
    std::memcpy(&record.compression, bytes + 8, 4);
    std::memcpy(&record.compressionRatio, bytes + 12, 4);
    std::memcpy(&record.height, bytes + 16, 4);
    std::memcpy(&record.width, bytes + 20, 4);
    std::memcpy(&record.bytesPerPixel, bytes + 24, 4);
    record.loop = bytes[28];
    if (record.frameCount < 1)
    {
        return true;
    }
    mFramesPerSecond = record.framesPerSecond;
    mCompression = record.compression;
    mCompressionRatio = record.compressionRatio;
    mHeight = static_cast<int32_t>(std::min<uint32_t>(record.height, 0x7FFFFFFFu));
    mWidth = static_cast<int32_t>(std::min<uint32_t>(record.width, 0x7FFFFFFFu));
    mBytesPerPixel = static_cast<int32_t>(std::min<uint32_t>(record.bytesPerPixel, 0x7FFFFFFFu));
    mLoop = record.loop != 0;
    DecodeFramesFromArchive(archive, entry, 0);
    mLoaded = true;
    return true;
}

void FlipbookAsset::ManualSetup(std::vector<RLEFrame>& frames, std::vector<Handle<StringObject>>& inputFiles,
                                float compression, bool defringe, uint64_t codedSize, float compressionRatio, int width,
                                int height, int bytesPerPixel)
{
    Discard();
    mFrames = frames;
    frames.clear();
    mInputFiles = inputFiles;
    mCompression = compression;
    mDefringe = defringe;
    mCodedSize = codedSize;
    mCompressionRatio = compressionRatio;
    mWidth = width;
    mHeight = height;
    mBytesPerPixel = bytesPerPixel;
    mLoaded = true;
}

bool FlipbookAsset::GetRawData(uint8_t** data, size_t& size, bool encode)
{
    if (data == nullptr)
    {
        return false;
    }
    *data = nullptr;
    size = 0;
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(GetPool()));
    Archive& a = *archive.Get();
    a.AddValue(kTagCOMP, -1, mCompression);
    a.AddValue(kTagDFRG, -1, static_cast<uint8_t>(mDefringe ? 1 : 0));
    a.AddValue(kTagWIDH, -1, static_cast<uint32_t>(mWidth));
    a.AddValue(kTagHIGT, -1, static_cast<uint32_t>(mHeight));
    a.AddValue(kTagBPPX, -1, static_cast<uint32_t>(mBytesPerPixel));
    a.AddValue(kTagCPCT, -1, mCompressionRatio);
    uint64_t largest = 0;
    // The frames deflate independently, side by side; they are stored in frame order.
    std::vector<std::vector<Bytef>> compressed(mFrames.size());
    uint64_t total = 0;
    for (const RLEFrame& frame : mFrames)
    {
        total += frame.size;
    }
    RunInParallel(mFrames.size(), total < kParallelCompressBytes ? 1u : kCompressThreads,
                  [&](size_t i)
                  {
                      const RLEFrame& frame = mFrames[i];
                      if (frame.size > static_cast<uint64_t>(ULONG_MAX) / 2)
                      {
                          return;
                      }
                      uLongf length = compressBound(static_cast<uLong>(frame.size));
                      compressed[i].resize(length);
                      if (compress(compressed[i].data(), &length, frame.data, static_cast<uLong>(frame.size)) != Z_OK)
                      {
                          compressed[i].clear();
                          return;
                      }
                      compressed[i].resize(length);
                  });
    for (size_t i = 0; i < mFrames.size(); ++i)
    {
        if (compressed[i].empty())
        {
            continue;
        }
        a.Add(kTagRLCF, -1, compressed[i].data(), compressed[i].size(), true);
        largest = std::max(largest, mFrames[i].size);
    }
    a.AddValue(kTagMAXL, -1, largest);
    if (!encode)
    {
        for (const Handle<StringObject>& path : mInputFiles)
        {
            if (path.Valid())
            {
                a.Add(kTagAPID, -1, path->CString(), std::strlen(path->CString()) + 1, true);
            }
        }
    }
    unsigned char* out = nullptr;
    a.EncodeBuffer(&out, size);
    *data = out;
    return false;
}

Handle<Asset> FlipbookAsset::CreateDecodeTarget()
{
    Handle<Asset> target = MakeDecodeTarget(*this);
    auto& flipbook = static_cast<FlipbookAsset&>(*target.Get());
    flipbook.mFramesPerSecond = mFramesPerSecond;
    flipbook.mLoop = mLoop;
    return target;
}

void FlipbookAsset::TakeDecodedData(Asset& decoded)
{
    auto& source = static_cast<FlipbookAsset&>(decoded);
    Discard();
    mFrames = std::move(source.mFrames);
    source.mFrames.clear();
    mInputFiles = std::move(source.mInputFiles);
    source.mInputFiles.clear();
    mCompression = source.mCompression;
    mDefringe = source.mDefringe;
    mCompressionRatio = source.mCompressionRatio;
    mCodedSize = source.mCodedSize;
    mWidth = source.mWidth;
    mHeight = source.mHeight;
    mBytesPerPixel = source.mBytesPerPixel;
    mLoaded = source.mLoaded;
    // The import settings were applied to the target just before it decoded.
    mFramesPerSecond = source.mFramesPerSecond;
    mLoop = source.mLoop;
    mLegacyPending = source.mLegacyPending;
    mLegacyFramesPerSecond = source.mLegacyFramesPerSecond;
    mLegacyLoop = source.mLegacyLoop;
    mDamaged = source.mDamaged;
    source.mLegacyPending = false;
    source.Discard();
}

void FlipbookAsset::CompleteDecode()
{
    Handle<AssetDatabase> database = AssetDatabase::ForPool(GetPool());
    // On the main thread, where the list of damaged files is kept: a build or a new tolerance written over
    // a damaged file would replace the frames that could not be read.
    const std::string file = database.Valid() ? database->ConvertToAbsolutePath(GetPath()) : std::string(GetPath());
    if (mDamaged)
    {
        NoteDamagedFile(GetPool(), file.c_str(), GetFrameCount(), "frames");
    }
    else
    {
        NoteWholeFile(file.c_str());
    }
    if (!mLegacyPending)
    {
        return;
    }
    mLegacyPending = false;
    if (!database.Valid() || database->GetImportSettings(GetPath()).Valid())
    {
        // Settings the project already keeps for the file win over the file's own older values.
        return;
    }
    Handle<FlipbookAssetImportSettings> settings(ObjectTracker::CreateObject<FlipbookAssetImportSettings>(GetPool()));
    settings->SetFramesPerSecond(mLegacyFramesPerSecond);
    settings->SetLoop(mLegacyLoop);
    database->StoreImportSettings(GetPath(), Handle<AssetImportSettings>(settings.Get()));
}

Handle<StringObject> FlipbookAsset::GetFlipbookNameFromInputFiles() const
{
    Handle<StringObject> name = StringObject::CreateFromCString("", GetPool());
    if (mInputFiles.empty() || !mInputFiles[0].Valid())
    {
        return name;
    }
    std::string path = mInputFiles[0]->CString();
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos)
    {
        path.resize(slash);
    }
    else if (const size_t dot = path.rfind('.'); dot != std::string::npos)
    {
        path.resize(dot);
    }
    path += ".flip";
    name->Set(path);
    return name;
}
} // namespace Tvr
