#pragma once

#include "engine/assets/FlipbookAsset.h"
#include "engine/components/ComponentKind.h"
#include "engine/core/StringObject.h"
#include "engine/scene/ComponentInterfaces.h"

#include <cstdint>

namespace Tvr
{
class ImageAsset;

// Plays a flipbook asset by decoding its run-length frames, one onto the next, into an image of its own
// that the flipbook processor hands to the object's image component. Time is the object's clock time: the
// start time marks when playback began (negative: stopped) and the time offset the part of the time since
// then that the shown frames account for.
class FlipbookComponent : public ComponentKind<FlipbookComponent, MakeTypeID("FLIP")>, public FlipbookTarget
{
public:
    static constexpr uint32_t kTypeIdentifier = FlipbookTarget::kTypeIdentifier;
    // Frames decoded by one RenderFrame at most; the rest of the time is caught up later.
    static constexpr int kMaxFramesPerCall = 3;

    // Reading, the current form names a flipbook file; the older form holds the flipbook inline, which
    // becomes a temporary asset (and, in the editor, a flipbook file of its own).
    static const SettingTable<FlipbookComponent>& Settings();
    void Init() override;

    /* Playback */
    void SetAsset(const Handle<FlipbookAsset>& flipbook) override;
    const Handle<FlipbookAsset>& GetAsset() const { return mFlipbook; }
    void Reset();
    bool CheckLoadCompleted() const;
    void Play(float now);
    void Pause() { mPaused = true; }
    void Resume(float now);
    void Stop();
    // Brings the output image up to the frame that the time calls for.
    void RenderFrame(float now);
    void CreateCurrentFrame();
    void UpdateStatsString();
    // Started and not yet past the last frame; false without a flipbook.
    bool IsPlaying() const;

    const Handle<ImageAsset>& GetOutputImage() const { return mOutputImage; }
    int32_t GetCurrentFrame() const { return mCurrentFrame; }
    float GetTimeOffset() const { return mTimeOffset; }
    float GetStartTime() const { return mStartTime; }
    bool GetPaused() const { return mPaused; }
    const Handle<StringObject>& GetFrameStatistics() const { return mFrameStatistics; }
    const Handle<StringObject>& GetCompressionStatistics() const { return mCompressionStatistics; }

private:
    // Applies the frame's stream onto the output image and marks the image for upload.
    void DecodeFrame(int frame);
    // The editor turns an inline flipbook into a file of its own, with import settings from the record.
    void ConvertLegacyFlipbook(const FlipbookAsset::LegacyRecord& record);

    Handle<FlipbookAsset> mFlipbook;
    Handle<ImageAsset> mOutputImage;
    Handle<StringObject> mFrameStatistics;
    Handle<StringObject> mCompressionStatistics;
    int32_t mCurrentFrame = 0;
    float mTimeOffset = 0.0f;
    float mStartTime = -1.0f;
    bool mPaused = false;
};
} // namespace Tvr
