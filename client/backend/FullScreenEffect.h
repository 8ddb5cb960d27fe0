#pragma once
// Base of every full-screen pass: a set of numbered views, frame buffers, programs and uniforms that
// reads a player render state's frame buffer (the source) and writes a processed image back into it, or
// elsewhere. Effects number their views consecutively from the view Init receives; the back end pools
// them and hands each one its source every time it is used.

#include "engine/render/Mesh.h"
#include "gpu/Gpu.h"

#include <cstdint>

class RenderSystem_Base;
class RenderProgram;

// The full-screen triangle's vertex: position (x, y, z) and texture coordinate.
struct PosTexCoord0Vertex
{
    float x, y, z;
    float u, v;
    static Tvr::Gpu::VertexLayout ms_layout;
    static void Init();
};

class FullScreenEffect
{
public:
    explicit FullScreenEffect(RenderSystem_Base& backEnd) : mBackEnd(backEnd) {}
    virtual ~FullScreenEffect() = default;
    FullScreenEffect(const FullScreenEffect&) = delete;
    FullScreenEffect& operator=(const FullScreenEffect&) = delete;

    /* Life */
    // Takes the capabilities and the first view; subclasses call it first, then set their own views.
    virtual void Init(unsigned short view);
    // Releases the effect's frame buffers; subclasses destroy their uniforms first.
    virtual void Shutdown();
    virtual void Render() = 0;
    virtual bool CanRenderEffect(Tvr::RenderCommands command) const = 0;

    // Nothing when source and size are unchanged; otherwise releases and rebuilds the effect's buffers.
    void SetFrameBuffer(Tvr::Gpu::FrameBufferHandle source, int width, int height);
    // One triangle over the unit square (v runs 1 at the top edge to 0 at the bottom with the texture
    // origin at the bottom left). Nothing when a size is below 1 or transient memory is short.
    void SubmitFullScreenQuad(int width, int height);
    // The projection of every view an effect draws full-screen into: the unit square, y down.
    void SetEffectProjection(uint16_t view) const;
    // One pass: texture through the sampler, state (no blending unless given), full-screen triangle,
    // submitted to the view with the program and pushed into the frame's view order.
    void RenderPass(uint16_t view, Tvr::Gpu::UniformHandle sampler, Tvr::Gpu::TextureHandle texture,
                    const RenderProgram* program, uint64_t blend = 0);

    Tvr::Gpu::FrameBufferHandle mSource;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    const Tvr::Gpu::Caps* mCaps = nullptr;
    uint16_t mView = 0;
    uint16_t mAboveLayerView = 0;
    int32_t mMode = 0;

    /* Helpers of the effects' passes */
    // A clamped render target; invalid when a size is below 1.
    static Tvr::Gpu::FrameBufferHandle CreateTarget(int width, int height, Tvr::Gpu::TextureFormat format);
    static void DestroyTarget(Tvr::Gpu::FrameBufferHandle& target);
    static void DestroyUniform(Tvr::Gpu::UniformHandle& uniform);
    static void SetVec4(Tvr::Gpu::UniformHandle uniform, float x, float y, float z, float w);
    // Registers and names a full-screen view drawing into target (rectangle (0, 0, width, height), the
    // effects' projection, no clear, no scissor, draws in submission order).
    void SetupTargetView(uint16_t view, Tvr::Gpu::FrameBufferHandle target, int width, int height, const char* name);

protected:
    // Build and release the effect's own frame buffers (nothing in the base).
    virtual void CreateBuffers() {}
    virtual void ReleaseMemory() {}
    // Registers the view with the back end and names it.
    void RegisterNamedView(uint16_t view, const char* name);

    RenderSystem_Base& mBackEnd;
};

// A program's handle, invalid when the program did not load.
Tvr::Gpu::ProgramHandle ProgramOf(const RenderProgram* program);
// Loads a program description through the program manager.
RenderProgram* LoadProgram(const char* name);
