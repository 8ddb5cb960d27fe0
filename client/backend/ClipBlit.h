#pragma once
// A clip view's capture: a target that receives the frame's records at or below the clip's layer, at one
// pixel per world unit, and is then drawn through the clip's shape. Render does nothing: the back end
// draws into and out of it.

#include "client/backend/FullScreenEffect.h"

class ClipBlit : public FullScreenEffect
{
public:
    // Size changes up to this many pixels on each axis keep the existing target.
    static constexpr int kSizeTolerance = 8;

    using FullScreenEffect::FullScreenEffect;

    void Init(unsigned short view) override;
    void Shutdown() override;
    void Render() override {}
    bool CanRenderEffect(Tvr::RenderCommands command) const override
    {
        return command == Tvr::RenderCommands::ClipCapture;
    }
    // Keeps the target when each size is within kSizeTolerance of the stored one; otherwise makes a new
    // width x height RGBA8 target cleared to transparent black each frame. Stores position and layer.
    void Configure(int width, int height, float x, float y, int layer);

    RenderProgram* mProgram = nullptr;
    Tvr::Gpu::FrameBufferHandle mCaptureBuffer;
    uint16_t mAfterView = 0;
    int32_t mCaptureWidth = 0;
    int32_t mCaptureHeight = 0;
    float mCaptureX = 0.0f;
    float mCaptureY = 0.0f;
    int32_t mCaptureLayer = 0;

protected:
    void CreateBuffers() override;
    void ReleaseMemory() override;
};
