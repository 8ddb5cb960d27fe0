#include "engine/components/FlipbookComponent.h"

#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/FlipbookAsset.h"
#include "engine/assets/FlipbookAssetImportSettings.h"
#include "engine/assets/ImageAsset.h"
#include "engine/assets/RunLength.h"
#include "engine/components/ComponentArchive.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"
#include "engine/core/ObjectTracker.h"
#include "engine/game/Project.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace Tvr
{
namespace
{
constexpr int kTagCurrentForm = MakeTypeID("FPS!");
constexpr int kTagPath = MakeTypeID("APID");

bool IsEditor(int pool)
{
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() && root->GetMode() == AppRoot::Mode::Editor;
}

bool SameFrameSize(const ImageAsset& image, const FlipbookAsset& flipbook)
{
    return image.GetWidth() == flipbook.GetWidth() && image.GetHeight() == flipbook.GetHeight() &&
           image.GetChannels() == flipbook.GetBytesPerPixel();
}
} // namespace

const SettingTable<FlipbookComponent>& FlipbookComponent::Settings()
{
    using Kind = FlipbookComponent;
    using Row = SettingRow<Kind>;
    static const Row rows[] = {
        // The mark of the current form. A record without it holds the older inline flipbook.
        CustomSetting<Kind>(kTagCurrentForm)
            .Writes([](const Kind&, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                    { return io.archive->AddValue(tag, parent, uint32_t{0}); })
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int index)
                {
                    if (index >= 0)
                    {
                        return;
                    }
                    const int pool = io.pool;
                    const Handle<AssetDatabase> database = AssetDatabase::ForPool(pool);
                    char name[256];
                    std::snprintf(name, sizeof(name), "Flipbook Temp (%" PRIu64 ")", kind.GetUniqueID());
                    Handle<FlipbookAsset> flipbook =
                        database.Valid() ? database->CreateAsset<FlipbookAsset>(name) : Handle<FlipbookAsset>();
                    if (!flipbook.Valid())
                    {
                        flipbook = Handle<FlipbookAsset>(ObjectTracker::CreateObject<FlipbookAsset>(pool));
                        flipbook->SetPath(name);
                    }
                    kind.mFlipbook = flipbook;
                    FlipbookAsset::LegacyRecord record;
                    if (flipbook->LegacyDecode(io.archive, io.entry, record) && record.frameCount > 0)
                    {
                        kind.mOutputImage.Clear();
                        if (flipbook->GetFrameCount() > 0)
                        {
                            kind.CreateCurrentFrame();
                        }
                        if (IsEditor(pool))
                        {
                            kind.ConvertLegacyFlipbook(record);
                        }
                    }
                }),
        // The flipbook file's path, written only when the flipbook has one; the field shows "(none)" without.
        CustomSetting<Kind>(kTagPath)
            .ShownAs("FBNM", "Flipbook", FieldType::AssetReference)
            .Writes(
                [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                {
                    if (!kind.mFlipbook.Valid() || kind.mFlipbook->GetPath()[0] == '\0')
                    {
                        return -1;
                    }
                    return AddComponentText(*io.archive, tag, parent, kind.mFlipbook->GetPath());
                })
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int index)
                {
                    if (io.archive->FindChildIDByType(kTagCurrentForm, io.entry) < 0)
                    {
                        return;
                    }
                    const Handle<AssetDatabase> database = AssetDatabase::ForPool(io.pool);
                    std::string path;
                    if (index >= 0 && io.archive->GetLength(index) > 0 && io.archive->ReadString(index, path) &&
                        path != "none" && database.Valid())
                    {
                        kind.mFlipbook = database->LoadAsset<FlipbookAsset>(path.c_str(), false);
                    }
                    kind.mOutputImage = Handle<ImageAsset>();
                })
            .Shows(
                [](const Kind& kind, const Row&, FieldInstance& field, int)
                {
                    const bool named = kind.mFlipbook.Valid() && kind.mFlipbook->GetPath()[0] != '\0';
                    field.value.text = named ? kind.mFlipbook->GetPath() : "(none)";
                })
            .Applies(
                [](Kind& kind, const Row&, const FieldInstance& field, int pool)
                {
                    const char* path = field.value.text;
                    // "(none)" is how the field shows no flipbook, not a file.
                    if (path == nullptr || path[0] == '\0' || std::strcmp(path, "(none)") == 0)
                    {
                        return;
                    }
                    if (kind.mFlipbook.Valid() && std::strcmp(path, kind.mFlipbook->GetPath()) == 0)
                    {
                        return;
                    }
                    const Handle<AssetDatabase> database = AssetDatabase::ForPool(pool);
                    if (!database.Valid())
                    {
                        return;
                    }
                    const Handle<FlipbookAsset> flipbook = database->LoadAsset<FlipbookAsset>(path, true);
                    if (flipbook.Valid() && !flipbook->IsLoadFailed())
                    {
                        kind.SetAsset(flipbook);
                    }
                })
            // An undo back to "(none)" takes the file off again; an edit to it is refused as above.
            .Restores(
                [](Kind& kind, const Row& row, const FieldInstance& field, int pool)
                {
                    const char* path = field.value.text;
                    const bool none = path == nullptr || path[0] == '\0' || std::strcmp(path, "(none)") == 0;
                    if (!none)
                    {
                        row.apply(kind, row, field, pool);
                    }
                    else if (kind.mFlipbook.Valid() && kind.mFlipbook->GetPath()[0] != '\0')
                    {
                        kind.SetAsset(Handle<FlipbookAsset>());
                    }
                }),
        Decoration<Kind>("FBFS", "Frame stats", FieldType::Label).Shows(ShowText<&Kind::mFrameStatistics>),
        Decoration<Kind>("FBCS", "Compression stats", FieldType::Label).Shows(ShowText<&Kind::mCompressionStatistics>),
        // Not a setting: once read, the statistics are brought up to date and a player's instance starts.
        CustomSetting<Kind>(static_cast<int32_t>(kTypeIdentifier))
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int)
                {
                    kind.UpdateStatsString();
                    if (IsPlayerInstance(io.pool))
                    {
                        kind.mStartTime = 0.0f;
                    }
                }),
    };
    static const SettingTable<FlipbookComponent> table(
        ComponentFacts(static_cast<int32_t>(kTypeIdentifier), "Flipbook",
                       "Plays a flipbook file, frame by frame, into the object's image."),
        rows);
    return table;
}

void FlipbookComponent::Init()
{
    ComponentKind::Init();
    mCurrentFrame = 0;
    mTimeOffset = 0.0f;
    mStartTime = -1.0f;
    mPaused = false;
}

/* Playback */

void FlipbookComponent::SetAsset(const Handle<FlipbookAsset>& flipbook)
{
    if (flipbook.Get() == mFlipbook.Get())
    {
        return;
    }
    mFlipbook = flipbook;
    // Emptied with its identifier: a cleared handle still equals the picture's handle to the last frame,
    // and the picture would go on showing that frame.
    mOutputImage = Handle<ImageAsset>();
    Reset();
    if (!mFlipbook.Valid())
    {
        UpdateStatsString();
    }
}

bool FlipbookComponent::CheckLoadCompleted() const
{
    return mFlipbook.Valid() && mFlipbook->Loaded();
}

void FlipbookComponent::DecodeFrame(int frame)
{
    if (!mOutputImage.Valid() || !mFlipbook.Valid() || frame < 0 || frame >= mFlipbook->GetFrameCount())
    {
        return;
    }
    ImageAsset& image = *mOutputImage.Get();
    uint8_t* pixels = image.GetPixels();
    if (pixels == nullptr)
    {
        return;
    }
    const FlipbookAsset::RLEFrame& coded = mFlipbook->GetFrames()[static_cast<size_t>(frame)];
    // The image's own length bounds the decode, whatever the stream claims.
    const unsigned long length = static_cast<unsigned long>(image.GetWidth()) *
                                 static_cast<unsigned long>(image.GetHeight()) *
                                 static_cast<unsigned long>(image.GetChannels());
    DecodeRLE(coded.data, static_cast<unsigned long>(coded.size), pixels, length);
    image.SetNeedsUpload(true);
    image.SetMipsDirty(true);
}

void FlipbookComponent::Reset()
{
    mCurrentFrame = 0;
    if (CheckLoadCompleted() && mOutputImage.Valid() && mFlipbook->GetFrameCount() > 0)
    {
        DecodeFrame(0);
    }
}

void FlipbookComponent::Play(float now)
{
    mPaused = false;
    if (mCurrentFrame != 0)
    {
        Reset();
    }
    mCurrentFrame = 0;
    mTimeOffset = 0.0f;
    mStartTime = now;
}

void FlipbookComponent::Resume(float now)
{
    if (!mPaused)
    {
        return;
    }
    mPaused = false;
    if (mStartTime >= 0.0f)
    {
        // The paused interval is not caught up: playing goes on from the frame shown.
        mTimeOffset = now - mStartTime;
    }
}

void FlipbookComponent::Stop()
{
    mPaused = false;
    mStartTime = -1.0f;
    Reset();
}

bool FlipbookComponent::IsPlaying() const
{
    return mFlipbook.Valid() && mStartTime >= 0.0f && mCurrentFrame < mFlipbook->GetFrameCount();
}

void FlipbookComponent::CreateCurrentFrame()
{
    if (!CheckLoadCompleted())
    {
        return;
    }
    const FlipbookAsset& flipbook = *mFlipbook.Get();
    const int64_t width = flipbook.GetWidth();
    const int64_t height = flipbook.GetHeight();
    const int64_t bytesPerPixel = flipbook.GetBytesPerPixel();
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0 || bytesPerPixel > 4 ||
        width * height > FlipbookAsset::kMaxPixelCount)
    {
        // No image can hold frames of that size.
        return;
    }
    Handle<ImageAsset> image(ObjectTracker::CreateObject<ImageAsset>(GetPool()));
    image->SetRawData(new uint8_t[static_cast<size_t>(width * height * bytesPerPixel)](), static_cast<int>(width),
                      static_cast<int>(height), static_cast<int>(bytesPerPixel));
    mOutputImage = image;
    if (flipbook.GetFrameCount() > 0)
    {
        DecodeFrame(0);
    }
    image->SetNeedsUpload(true);
    image->SetMipsDirty(true);
    UpdateStatsString();
}

void FlipbookComponent::UpdateStatsString()
{
    if (!IsEditor(GetPool()))
    {
        return;
    }
    if (!mFlipbook.Valid())
    {
        // No flipbook (an undo back to "(none)"): no statistics of the one before.
        if (mFrameStatistics.Valid())
        {
            mFrameStatistics->Set("");
            mCompressionStatistics->Set("");
        }
        return;
    }
    if (!mFrameStatistics.Valid())
    {
        mFrameStatistics = StringObject::CreateFromCString("", GetPool());
        mCompressionStatistics = StringObject::CreateFromCString("", GetPool());
    }
    char text[64];
    std::snprintf(text, sizeof(text), "Frame Count: %d", mFlipbook->GetFrameCount());
    mFrameStatistics->Set(text);
    std::snprintf(text, sizeof(text), "Compressed Size: %d KB (%.2f%%)",
                  static_cast<int>(mFlipbook->GetCodedSize() >> 10),
                  static_cast<double>(mFlipbook->GetCompressionRatio() * 100.0f));
    mCompressionStatistics->Set(text);
}

void FlipbookComponent::RenderFrame(float now)
{
    // A clock gone to infinity is held at the largest time, one that is no number at all is passed over:
    // the frame count below is made from it.
    if (std::isnan(now) || !CheckLoadCompleted())
    {
        return;
    }
    now = std::clamp(now, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    const FlipbookAsset& flipbook = *mFlipbook.Get();
    if (!mOutputImage.Valid() || !SameFrameSize(*mOutputImage.Get(), flipbook))
    {
        // First frame after a load (or a reload that changed the frame size): a fresh image at frame 0.
        CreateCurrentFrame();
        mCurrentFrame = 0;
        if (mStartTime >= 0.0f)
        {
            mStartTime = now;
            mTimeOffset = 0.0f;
        }
        else
        {
            mTimeOffset = now;
        }
        return;
    }
    if (mStartTime < 0.0f)
    {
        // Stopped: the offset doubles as the marker that the stopped image shows frame 0.
        if (mTimeOffset == 0.0f)
        {
            Reset();
            mTimeOffset = now;
        }
        return;
    }
    if (mPaused)
    {
        return;
    }
    const float framesPerSecond = flipbook.GetFramesPerSecond();
    if (!(framesPerSecond > 0.0f) || !std::isfinite(framesPerSecond))
    {
        // No speed: the flipbook stays on its frame.
        return;
    }
    const float elapsed = now - mStartTime;
    const float step = 1.0f / framesPerSecond;
    if (!std::isfinite(step))
    {
        // So slow that no frame ever comes.
        return;
    }
    float pending = elapsed - mTimeOffset;
    if (!(pending >= step))
    {
        return;
    }
    const int64_t count = flipbook.GetFrameCount();
    // Bounded so that a clock far ahead cannot overflow the frame counter.
    int64_t steps = static_cast<int64_t>(std::min(static_cast<double>(pending / step), 1.0e9));
    int64_t budget = kMaxFramesPerCall;
    if (flipbook.GetLoop() && count >= 1 && mCurrentFrame + steps >= count)
    {
        const int64_t target = (mCurrentFrame + steps) % count;
        pending -= step * static_cast<float>(steps - target);
        DecodeFrame(0);
        mCurrentFrame = 0;
        steps = target;
        budget = kMaxFramesPerCall - 1;
    }
    const int64_t runs = std::min(steps, budget);
    for (int64_t i = 0; i < runs; ++i)
    {
        ++mCurrentFrame;
        if (mCurrentFrame < count)
        {
            DecodeFrame(mCurrentFrame);
        }
        pending -= step;
    }
    mTimeOffset = elapsed - pending;
}

/* Reflection */

void FlipbookComponent::ConvertLegacyFlipbook(const FlipbookAsset::LegacyRecord& record)
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    const Handle<AssetDatabase> database = AssetDatabase::ForPool(GetPool());
    const Handle<StringObject> name = mFlipbook->GetFlipbookNameFromInputFiles();
    if (!database.Valid() || !name.Valid() || name->CString()[0] == '\0')
    {
        // Without the images' paths there is no name to give the file.
        return;
    }
    const Handle<Asset> asset(mFlipbook.Get());
    database->RenameAsset(asset, name->CString());
    database->SaveAsset(asset);
    const Handle<Project> project = root.Valid() ? root->GetProject() : Handle<Project>();
    if (!project.Valid())
    {
        return;
    }
    const Handle<AssetImportSettings> existing = project->GetImportSettingsForFile(name->CString());
    auto* settings = existing.Valid() ? dynamic_cast<FlipbookAssetImportSettings*>(existing.Get()) : nullptr;
    if (settings == nullptr)
    {
        settings = ObjectTracker::CreateObject<FlipbookAssetImportSettings>(GetPool());
        settings->SetFramesPerSecond(record.framesPerSecond);
        settings->SetLoop(record.loop != 0);
        project->SetImportSettingsForFile(name->CString(), Handle<AssetImportSettings>(settings));
        return;
    }
    settings->SetFramesPerSecond(record.framesPerSecond);
    settings->SetLoop(record.loop != 0);
}
} // namespace Tvr
