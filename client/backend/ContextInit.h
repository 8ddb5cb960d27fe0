#pragma once
// What the GPU layer needs of a window or headless context: drawable size, window frame buffer and the
// present hook. Kept apart from RenderSystem_Base.h so that engine headers and the platform layer's
// namespace never meet in one file.

#include "gpu/Gpu.h"
#include "platform/Platform.h"

inline Tvr::Gpu::InitDesc MakeInitDesc(Tvr::Platform::GraphicsContext& context)
{
    Tvr::Gpu::InitDesc desc;
    context.GetDrawableSize(desc.width, desc.height);
    desc.windowFrameBuffer = context.GetWindowFrameBuffer();
    desc.present = &Tvr::Platform::GraphicsContext::PresentCallback;
    desc.presentUser = &context;
    return desc;
}
