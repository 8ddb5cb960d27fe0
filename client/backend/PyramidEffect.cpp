/*
 * Builds and frees the chain of render targets that a pyramid effect blurs through, and sets up
 * the views that write them. Init fixes the view numbers first; CreateBuffers then fills the
 * parallel handle and size arrays from the source size and ties each target to its views.
 * LevelsReady tells a caller how far down the chain it may go.
 */
#include "client/backend/PyramidEffect.h"

#include "client/backend/RenderSystem_Base.h"

#include <cstdio>

void PyramidEffect::Init(unsigned short view)
{
    FullScreenEffect::Init(view);
    mAboveLayerView = uint16_t(view + 8);
}

bool PyramidEffect::LevelsReady(int count) const
{
    for (int i = 0; i < count && i < kLevels; ++i)
    {
        if (!Tvr::Gpu::isValid(mTargets[i]))
        {
            return false;
        }
    }
    return true;
}

void PyramidEffect::CreateBuffers()
{
    // The old targets go first, because the loop below overwrites their handles.
    ReleaseMemory();
    char name[64];
    for (int i = 0; i < kLevels; ++i)
    {
        // The shift drops remainders: height 1080 gives 540, 270, 135 and 67.
        mTargetWidth[i] = mWidth >> (i + 1);
        mTargetHeight[i] = mHeight >> (i + 1);
        mTargets[i] = CreateTarget(mTargetWidth[i], mTargetHeight[i], Tvr::Gpu::TextureFormat::RGBA32F);
        std::snprintf(name, sizeof(name), "%s Downsample Step %d", mName, i);
        SetupTargetView(uint16_t(mView + i), mTargets[i], mTargetWidth[i], mTargetHeight[i], name);
    }
    // Upsample steps 0 to 2 write t3, t2 and t1.
    for (int i = 0; i < kLevels - 1; ++i)
    {
        const int level = kLevels - 2 - i;
        std::snprintf(name, sizeof(name), "%s Upsample Step %d", mName, i);
        SetupTargetView(uint16_t(mView + kLevels + i), mTargets[level], mTargetWidth[level], mTargetHeight[level],
                        name);
    }
    std::snprintf(name, sizeof(name), "%s Combine", mName);
    SetupTargetView(uint16_t(mView + 7), mSource, mWidth, mHeight, name);
    mBackEnd.InitDefaultView(mAboveLayerView, mBackEnd.GetPlayerRenderState(0));
    std::snprintf(name, sizeof(name), "%s Above Layer", mName);
    RegisterNamedView(mAboveLayerView, name);
}

void PyramidEffect::ReleaseMemory()
{
    for (int i = 0; i < kLevels; ++i)
    {
        DestroyTarget(mTargets[i]);
        mTargetWidth[i] = 0;
        mTargetHeight[i] = 0;
    }
}
