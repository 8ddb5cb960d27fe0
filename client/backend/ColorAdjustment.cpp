/*
 * Runs the frame through a colour program in two passes: source to intermediate on the first view,
 * then intermediate back to source on the second. Init loads the programs and resets the settings,
 * SetFrameBuffer in the base leads to CreateBuffers, and Render picks program and uniforms from
 * mMode. The settings are plain fields that Render reads at the moment it is called, so they have
 * to be written before it.
 */
#include "client/backend/ColorAdjustment.h"

#include "client/backend/RenderSystem_Base.h"

void ColorAdjustment::Init(unsigned short view)
{
    FullScreenEffect::Init(view);
    mPrograms[kColorControl] = LoadProgram("shaders/color_tint.prog");
    mPrograms[kDesaturate] = LoadProgram("shaders/color_desaturate.prog");
    mPrograms[kSepia] = LoadProgram("shaders/color_sepia.prog");
    mPrograms[kFilmic] = LoadProgram("shaders/color_filmic.prog");
    mPrograms[kChromaticAberration] = LoadProgram("shaders/color_chromatic_aberration.prog");
    mBlitProgram = LoadProgram("shaders/color_blit.prog");
    using Tvr::Gpu::UniformType;
    mTexSampler = Tvr::Gpu::createUniform("s_tex", UniformType::Sampler);
    mHsvUniform = Tvr::Gpu::createUniform("u_hsv", UniformType::Vec4);
    mBrightnessContrastUniform = Tvr::Gpu::createUniform("u_brightnessContrast", UniformType::Vec4);
    mSaturationUniform = Tvr::Gpu::createUniform("u_saturation", UniformType::Vec4);
    mThresholdUniform = Tvr::Gpu::createUniform("u_threshold", UniformType::Vec4);
    mOffsetUniform = Tvr::Gpu::createUniform("u_offset", UniformType::Vec4);
    mAboveLayerView = uint16_t(view + 2);
    mMode = kColorControl;
    mHsv[0] = mHsv[1] = mHsv[2] = 0.0f;
    mBrightness = 0.0f;
    mContrast = 1.0f;
    mSaturation = 0.0f;
    mThreshold = 0.0f;
    mApplyThreshold = false;
    mOffset[0] = mOffset[1] = mOffset[2] = mOffset[3] = 0.0f;
}

void ColorAdjustment::Shutdown()
{
    for (Tvr::Gpu::UniformHandle* uniform : {&mTexSampler, &mHsvUniform, &mBrightnessContrastUniform,
                                             &mSaturationUniform, &mThresholdUniform, &mOffsetUniform})
    {
        DestroyUniform(*uniform);
    }
    ReleaseMemory();
}

void ColorAdjustment::CreateBuffers()
{
    // DestroyTarget clears the handle, so this release does nothing when SetFrameBuffer has
    // already released the target.
    ReleaseMemory();
    mIntermediate = CreateTarget(mWidth, mHeight, Tvr::Gpu::TextureFormat::RGB8);
    SetupTargetView(mView, mIntermediate, mWidth, mHeight, "ColorAdjustment");
    // The second view draws into the source itself. The detour through the intermediate is needed
    // because a pass cannot reliably sample the texture it is drawing into.
    SetupTargetView(uint16_t(mView + 1), mSource, mWidth, mHeight, "ColorAdjustment Blit");
    mBackEnd.InitDefaultView(mAboveLayerView, mBackEnd.GetPlayerRenderState(0));
    RegisterNamedView(mAboveLayerView, "ColorAdjustment Above Layer");
}

void ColorAdjustment::ReleaseMemory()
{
    DestroyTarget(mIntermediate);
}

void ColorAdjustment::Render()
{
    if (!Tvr::Gpu::isValid(mIntermediate) || !Tvr::Gpu::isValid(mSource))
    {
        return;
    }
    const RenderProgram* program = mPrograms[kColorControl];
    switch (mMode)
    {
    case kColorControl:
        SetVec4(mHsvUniform, mHsv[0], mHsv[1], mHsv[2], 0.0f);
        SetVec4(mBrightnessContrastUniform, mBrightness, mContrast, 0.0f, 0.0f);
        break;
    case kDesaturate:
        program = mPrograms[kDesaturate];
        SetVec4(mSaturationUniform, mSaturation, 0.0f, 0.0f, 0.0f);
        // The second component is a switch: 1 applies the threshold, 0 turns it off, so a
        // threshold of 0 can still be an active setting.
        SetVec4(mThresholdUniform, mThreshold, mApplyThreshold ? 1.0f : 0.0f, 0.0f, 0.0f);
        break;
    case kSepia:
    case kFilmic:
        // These two modes set no uniforms of their own, and mMode can index the array directly
        // because the case labels limit it to 2 or 3 here.
        program = mPrograms[mMode];
        break;
    case kChromaticAberration:
        program = mPrograms[kChromaticAberration];
        Tvr::Gpu::setUniform(mOffsetUniform, mOffset);
        break;
    default:
        // Another mode draws with the colour-control program and whatever its uniforms hold.
        break;
    }
    if (!Tvr::Gpu::isValid(ProgramOf(program)))
    {
        return; // copying back an unprocessed intermediate would replace the frame with stale pixels
    }
    // RenderPass also pushes its view into the frame's order, so these two calls must stay in this
    // sequence: the copy back needs the finished intermediate.
    RenderPass(mView, mTexSampler, Tvr::Gpu::getTexture(mSource), program);
    RenderPass(uint16_t(mView + 1), mTexSampler, Tvr::Gpu::getTexture(mIntermediate), mBlitProgram);
}
