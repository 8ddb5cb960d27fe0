#pragma once
// A half-resolution particle layer: particles are drawn into a quarter-area target (premultiplied) and
// composited over the state's frame buffer, trading resolution for fill rate.

#include "client/backend/FullScreenEffect.h"

class ParticleBlit : public FullScreenEffect
{
public:
    using FullScreenEffect::FullScreenEffect;

    void Init(unsigned short view) override;
    void Shutdown() override;
    void Render() override;
    bool CanRenderEffect(Tvr::RenderCommands command) const override
    {
        return command == Tvr::RenderCommands::Particles;
    }
    // Stores the blend; with a target and program the particle view starts empty each time it is used.
    void Configure(bool additive);
    bool Usable() const;

    RenderProgram* mProgram = nullptr;
    Tvr::Gpu::UniformHandle mTexSampler;
    Tvr::Gpu::FrameBufferHandle mTarget;
    bool mAdditive = false;
    int32_t mTargetWidth = 0;
    int32_t mTargetHeight = 0;

protected:
    void CreateBuffers() override;
    void ReleaseMemory() override;
};
