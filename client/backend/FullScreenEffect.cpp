/*
 * Holds the machinery that the full-screen effects share: target and uniform lifetime, view setup
 * and the single-triangle pass. SetFrameBuffer drives the rebuild through the virtual
 * ReleaseMemory and CreateBuffers, and RenderPass ties texture, state, geometry and program
 * together for one draw. Init has to run before any drawing, since it fetches the capabilities and
 * builds the static vertex layout that the triangle is allocated with.
 */
#include "client/backend/FullScreenEffect.h"

#include "client/backend/RenderSystem_Base.h"
#include "client/render/RenderProgram.h"

Tvr::Gpu::VertexLayout PosTexCoord0Vertex::ms_layout;

void PosTexCoord0Vertex::Init()
{
    ms_layout.begin()
        .add(Tvr::Gpu::Attrib::Position, 3, Tvr::Gpu::AttribType::Float)
        .add(Tvr::Gpu::Attrib::TexCoord0, 2, Tvr::Gpu::AttribType::Float)
        .end();
}

Tvr::Gpu::ProgramHandle ProgramOf(const RenderProgram* program)
{
    return program != nullptr ? program->mProgram : Tvr::Gpu::ProgramHandle{};
}

RenderProgram* LoadProgram(const char* name)
{
    return static_cast<RenderProgram*>(RenderProgram::mResourceManager.LoadResource(name));
}

void FullScreenEffect::Init(unsigned short view)
{
    mCaps = Tvr::Gpu::getCaps();
    mView = view;
    PosTexCoord0Vertex::Init();
    // A zero size makes the next SetFrameBuffer with a real size rebuild the buffers, even if it
    // brings the same source handle as before.
    mWidth = 0;
    mHeight = 0;
}

void FullScreenEffect::Shutdown()
{
    ReleaseMemory();
}

void FullScreenEffect::SetFrameBuffer(Tvr::Gpu::FrameBufferHandle source, int width, int height)
{
    if (source.idx == mSource.idx && width == mWidth && height == mHeight)
    {
        return;
    }
    // The old buffers go first, and the fields are set before CreateBuffers because the overrides
    // read mSource, mWidth and mHeight to size and bind their views.
    ReleaseMemory();
    mSource = source;
    mWidth = width;
    mHeight = height;
    CreateBuffers();
}

void FullScreenEffect::SubmitFullScreenQuad(int width, int height)
{
    if (width < 1 || height < 1 || Tvr::Gpu::getAvailTransientVertexBuffer(3, PosTexCoord0Vertex::ms_layout) < 3)
    {
        return;
    }
    Tvr::Gpu::TransientVertexBuffer buffer;
    if (!Tvr::Gpu::allocTransientVertexBuffer(&buffer, 3, PosTexCoord0Vertex::ms_layout))
    {
        return;
    }
    const bool bottomLeft = mCaps == nullptr || mCaps->originBottomLeft;
    auto* vertex = reinterpret_cast<PosTexCoord0Vertex*>(buffer.data);
    // The long side follows y = x + 1, so the triangle covers the whole unit square and the rest
    // falls outside the view. One triangle avoids the diagonal seam of two.
    const float corners[3][2] = {{-1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 2.0f}};
    for (int i = 0; i < 3; ++i)
    {
        const float x = corners[i][0];
        const float y = corners[i][1];
        // u equals x, and v is flipped for a bottom-left origin: the top edge, y = 0, gets v = 1
        // there and v = 0 otherwise.
        vertex[i] = {x, y, 0.0f, x, bottomLeft ? 1.0f - y : y};
    }
    Tvr::Gpu::setVertexBuffer(0, &buffer);
}

void FullScreenEffect::SetEffectProjection(uint16_t view) const
{
    float projection[16];
    const bool homogeneous = mCaps == nullptr || mCaps->homogeneousDepth;
    // Bottom is 1 and top is 0, which makes y run downwards. The last argument selects the depth
    // range that the graphics API expects.
    Tvr::Gpu::mtxOrtho(projection, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 100.0f, 0.0f, homogeneous);
    Tvr::Gpu::setViewTransform(view, nullptr, projection);
}

void FullScreenEffect::RenderPass(uint16_t view, Tvr::Gpu::UniformHandle sampler, Tvr::Gpu::TextureHandle texture,
                                  const RenderProgram* program, uint64_t blend)
{
    Tvr::Gpu::setTexture(0, sampler, texture);
    Tvr::Gpu::setState(Tvr::Gpu::kStateWriteRgb | Tvr::Gpu::kStateWriteA | blend);
    SubmitFullScreenQuad(mWidth, mHeight);
    Tvr::Gpu::submit(view, ProgramOf(program), 0);
    mBackEnd.PushView(view);
}

void FullScreenEffect::RegisterNamedView(uint16_t view, const char* name)
{
    mBackEnd.RegisterView(view);
    Tvr::Gpu::setViewName(view, name);
}

Tvr::Gpu::FrameBufferHandle FullScreenEffect::CreateTarget(int width, int height, Tvr::Gpu::TextureFormat format)
{
    if (width < 1 || height < 1)
    {
        return {};
    }
    return Tvr::Gpu::createFrameBuffer(width, height, format, Tvr::Gpu::kTextureRenderTarget | Tvr::Gpu::kSamplerClamp);
}

void FullScreenEffect::DestroyTarget(Tvr::Gpu::FrameBufferHandle& target)
{
    if (Tvr::Gpu::isValid(target))
    {
        Tvr::Gpu::destroy(target);
        // Clearing the caller's handle makes a second call harmless.
        target = {};
    }
}

void FullScreenEffect::DestroyUniform(Tvr::Gpu::UniformHandle& uniform)
{
    if (Tvr::Gpu::isValid(uniform))
    {
        Tvr::Gpu::destroy(uniform);
        uniform = {};
    }
}

void FullScreenEffect::SetVec4(Tvr::Gpu::UniformHandle uniform, float x, float y, float z, float w)
{
    const float value[4] = {x, y, z, w};
    Tvr::Gpu::setUniform(uniform, value);
}

void FullScreenEffect::SetupTargetView(uint16_t view, Tvr::Gpu::FrameBufferHandle target, int width, int height,
                                       const char* name)
{
    RegisterNamedView(view, name);
    Tvr::Gpu::setViewFrameBuffer(view, target);
    Tvr::Gpu::setViewRect(view, 0, 0, width, height);
    Tvr::Gpu::setViewScissor(view, 0, 0, 0, 0);
    // Without a clear the target keeps its contents, which blended passes and scissored copies
    // depend on.
    Tvr::Gpu::setViewClear(view, Tvr::Gpu::kClearNone);
    Tvr::Gpu::setViewMode(view, Tvr::Gpu::ViewMode::Sequential);
    SetEffectProjection(view);
}
