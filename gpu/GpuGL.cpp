// The GPU layer on OpenGL 3.3 core through libepoxy.
// Index of this file:
//   [SECTION] State (pools, views, the pending draw)
//   [SECTION] Helpers (formats, samplers, deferred destruction)
//   [SECTION] Start-up
//   [SECTION] Resources
//   [SECTION] Views and submission
//   [SECTION] Replay (frame)
//   [SECTION] Math
#include "gpu/Gpu.h"

#include "engine/core/Log.h"
#include "gpu/ProgramBinaryCache.h"

#include <epoxy/gl.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Tvr::Gpu
{
namespace
{
// [SECTION] State

// Attribute locations bound before linking; instance data follows the per-vertex attributes.
constexpr const char* kAttribNames[int(Attrib::Count)] = {"a_position", "a_texcoord0", "a_color0", "a_texcoord1"};
constexpr int kInstanceLocation = int(Attrib::Count);
constexpr int kMaxInstanceVectors = 5;
constexpr int kMaxAttribLocations = kInstanceLocation + kMaxInstanceVectors;
constexpr int kMaxTextureStages = 8;

template <typename T> class Pool
{
public:
    uint16_t Add(T&& item)
    {
        if (!mFree.empty())
        {
            const uint16_t idx = mFree.back();
            mFree.pop_back();
            mItems[idx] = std::move(item);
            mAlive[idx] = true;
            return idx;
        }
        if (mItems.size() >= kInvalidHandle)
        {
            return kInvalidHandle;
        }
        mItems.push_back(std::move(item));
        mAlive.push_back(true);
        return uint16_t(mItems.size() - 1);
    }
    T* Get(uint16_t idx) { return idx < mItems.size() && mAlive[idx] ? &mItems[idx] : nullptr; }
    void Remove(uint16_t idx)
    {
        if (Get(idx) != nullptr)
        {
            mItems[idx] = T();
            mAlive[idx] = false;
            mFree.push_back(idx);
        }
    }
    template <typename F> void ForEach(F&& f)
    {
        for (size_t i = 0; i < mItems.size(); ++i)
        {
            if (mAlive[i])
            {
                f(uint16_t(i), mItems[i]);
            }
        }
    }
    void Clear()
    {
        mItems.clear();
        mAlive.clear();
        mFree.clear();
    }

private:
    std::vector<T> mItems;
    std::vector<bool> mAlive;
    std::vector<uint16_t> mFree;
};

struct GlTexture
{
    GLuint name = 0;
    int width = 0;
    int height = 0;
    TextureFormat format = TextureFormat::RGBA8;
    bool hasMips = false;
    uint32_t flags = 0;
    // Rendered and blitted images have row 0 at the bottom; uploaded images have their first row at t = 0.
    bool bottomUp = false;
    bool pendingDestroy = false;
    // A render target's memory is allocated when the target is first drawn into, copied or sampled
    // (EnsureStorage): a frame buffer that a frame never needs costs nothing.
    bool storagePending = false;
};

struct GlFrameBuffer
{
    // 0 until the frame buffer is first drawn into (EnsureFrameBuffer).
    GLuint fbo = 0;
    TextureHandle texture;
    int width = 0;
    int height = 0;
    bool incomplete = false;
};

struct GlBuffer
{
    GLuint name = 0;
    uint32_t bytes = 0;
    VertexLayout layout;
};

struct GlShader
{
    GLuint name = 0;
    ShaderStage stage = ShaderStage::Vertex;
};

struct GlProgram
{
    // 0 for a deferred program until its first draw (then 0 again when it fails to compile or link).
    GLuint name = 0;
    // createDeferredProgram: the sources wait here until the first draw compiles and links them.
    bool deferred = false;
    std::string vertexSource;
    std::string fragmentSource;
    std::string label;
    ShaderHandle vertex;
    ShaderHandle fragment;
    bool ownsShaders = false;
    GLint viewLoc = -1;
    GLint projLoc = -1;
    GLint viewProjLoc = -1;
    std::vector<GLint> uniformLocations; // by uniform handle; -2 not looked up yet
};

struct Uniform
{
    std::string name;
    UniformType type = UniformType::Vec4;
    uint16_t num = 1;
    int refs = 0;
};

enum class StreamKind : uint8_t
{
    None,
    Static,
    Dynamic,
    Transient
};

struct UniformValue
{
    uint16_t handle = kInvalidHandle;
    uint16_t num = 0;
    uint32_t offset = 0; // into the frame's float arena
};

struct TextureBind
{
    uint16_t texture = kInvalidHandle;
    uint16_t sampler = kInvalidHandle;
    uint32_t flags = kUseTextureSampling;
};

struct Draw
{
    uint16_t program = kInvalidHandle;
    uint64_t state = 0;
    uint32_t depth = 0;
    StreamKind vertexKind = StreamKind::None;
    uint16_t vertexHandle = kInvalidHandle;
    uint32_t vertexStart = 0;
    uint32_t vertexCount = 0;
    VertexLayout layout;
    StreamKind indexKind = StreamKind::None;
    uint16_t indexHandle = kInvalidHandle;
    uint32_t indexStart = 0;
    uint32_t indexCount = 0;
    uint16_t instanceHandle = kInvalidHandle;
    uint32_t instanceStart = 0;
    uint32_t instanceCount = 0;
    TextureBind textures[kMaxTextureStages];
    uint32_t uniformStart = 0;
    uint32_t uniformCount = 0;
    int scissor[4] = {}; // width 0: the view's scissor
};

struct BlitOp
{
    uint16_t dst = kInvalidHandle;
    uint16_t src = kInvalidHandle;
    int dstX = 0, dstY = 0, srcX = 0, srcY = 0, width = 0, height = 0;
};

struct View
{
    std::string name;
    int rect[4] = {};
    int scissor[4] = {};
    uint16_t clearFlags = kClearNone;
    uint32_t clearRgba = 0;
    float clearDepth = 1.0f;
    uint8_t clearStencil = 0;
    ViewMode mode = ViewMode::Default;
    FrameBufferHandle frameBuffer;
    float viewMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool touched = false;
    std::vector<Draw> draws;
    std::vector<BlitOp> blits;
};

struct ReadRequest
{
    uint16_t texture = kInvalidHandle;
    void* data = nullptr;
};

// A growable array whose new elements are left uninitialised (and, for large sizes, untouched), unlike
// std::vector::resize which writes every element. Growing keeps the elements already there.
template <typename T> struct UnfilledArray
{
    std::unique_ptr<T[]> items;
    size_t count = 0;

    size_t size() const { return count; }
    T* data() { return items.get(); }
    void resize(size_t newCount)
    {
        std::unique_ptr<T[]> grown(new T[newCount]);
        if (count > 0)
        {
            std::memcpy(grown.get(), items.get(), std::min(count, newCount) * sizeof(T));
        }
        items = std::move(grown);
        count = newCount;
    }
};

struct Context
{
    InitDesc desc;
    Caps caps;
    bool instancingForced = false;
    bool instancingForcedValue = true;
    Pool<GlTexture> textures;
    Pool<GlFrameBuffer> frameBuffers;
    Pool<GlBuffer> staticBuffers;
    Pool<GlBuffer> dynamicBuffers;
    Pool<GlBuffer> indexBuffers;
    Pool<GlShader> shaders;
    Pool<GlProgram> programs;
    Pool<Uniform> uniforms;
    View views[kMaxViews];
    std::vector<uint16_t> viewOrder;
    Draw pending;
    std::vector<UniformValue> pendingUniforms;
    std::vector<UniformValue> frameUniforms;
    std::vector<float> uniformArena;
    // The budgets are upper bounds: the arenas are left unwritten until a frame fills them, so the
    // pages a game never uses are never made resident.
    UnfilledArray<uint8_t> transientVertices;
    uint32_t transientVertexUsed = 0;
    UnfilledArray<uint16_t> transientIndices;
    uint32_t transientIndexUsed = 0;
    uint32_t transientVertexBudget = 0;
    uint32_t transientIndexBudget = 0;
    GLuint transientVbo = 0;
    GLuint transientIbo = 0;
    GLuint vao = 0;
    GLuint readFbo = 0;
    GLuint drawFbo = 0;
    // A copy of a view's target for draws that sample the target they draw into (see RunDraw).
    GLuint feedbackTexture = 0;
    // GPU time of each frame's replay (GL_TIME_ELAPSED), read one frame later so that frame() never waits.
    // The queries cost a software rasterizer a few percent of a short frame, so they run only once the
    // statistics have been asked for.
    bool timerWanted = false;
    // Signalled when the previous frame's commands have run, and the one before it (see frame()).
    GLsync previousFrameDone = nullptr;
    GLsync olderFrameDone = nullptr;
    // InitDesc::presentLater: the last frame() has not shown its frame yet.
    bool presentPending = false;
    GLuint timerQueries[2] = {};
    bool timerPending[2] = {};
    int timerIndex = 0;
    uint32_t timerResults = 0;
    int feedbackWidth = 0;
    int feedbackHeight = 0;
    TextureFormat feedbackFormat = TextureFormat::Count;
    // This frame only: the frame buffer whose views draw into the window instead (drawToWindowThisFrame).
    uint16_t windowStandIn = kInvalidHandle;
    // The running view draws into the window for the stand-in: alpha writes are masked.
    bool maskWindowAlpha = false;
    std::vector<GLuint> samplers; // by sampler flags
    std::vector<ReadRequest> reads;
    std::vector<uint16_t> doomedTextures, doomedFrameBuffers, doomedStatic, doomedDynamic, doomedIndex, doomedPrograms,
        doomedShaders;
    uint32_t frameNumber = 0;
    // InitDesc::programCacheFolder: deferred programs load the driver's binaries kept from earlier runs.
    ProgramBinaryCache programCache;
    Stats stats;
    uint32_t enabledAttribs = 0;
    // GL state last applied during replay, so that runs of similar draws skip redundant calls.
    bool appliedStateValid = false;
    uint64_t appliedState = 0;
    GLuint appliedVertexBuffer = 0;
    size_t appliedVertexBase = 0;
    VertexLayout appliedLayout;
};

std::unique_ptr<Context> sContext;

// [SECTION] Helpers

struct FormatInfo
{
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    uint32_t bytesPerPixel;
};

FormatInfo GetFormatInfo(TextureFormat format)
{
    switch (format)
    {
    case TextureFormat::BGRA8:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4};
    case TextureFormat::A8:
    case TextureFormat::WhiteA8:
        return {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1};
    case TextureFormat::RGB8:
        return {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, 3};
    case TextureFormat::RGBA32F:
        return {GL_RGBA32F, GL_RGBA, GL_FLOAT, 16};
    case TextureFormat::RGBA8:
    default:
        return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4};
    }
}

GLuint GetSampler(uint32_t flags)
{
    flags &= kSamplerMask;
    std::vector<GLuint>& samplers = sContext->samplers;
    if (samplers[flags] == 0)
    {
        GLuint sampler = 0;
        glGenSamplers(1, &sampler);
        const bool minPoint = (flags & kSamplerMinPoint) != 0;
        const bool mipPoint = (flags & kSamplerMipPoint) != 0;
        const GLenum minFilter = minPoint ? (mipPoint ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_LINEAR)
                                          : (mipPoint ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, (flags & kSamplerMagPoint) ? GL_NEAREST : GL_LINEAR);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, (flags & kSamplerUClamp) ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, (flags & kSamplerVClamp) ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        samplers[flags] = sampler;
    }
    return samplers[flags];
}

// Allocates a render target's deferred memory (every mip level, contents undefined).
void EnsureStorage(GlTexture& texture)
{
    if (!texture.storagePending)
    {
        return;
    }
    texture.storagePending = false;
    const FormatInfo info = GetFormatInfo(texture.format);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    int levels = 1;
    if (texture.hasMips)
    {
        for (int s = std::max(texture.width, texture.height); s > 1; s >>= 1)
        {
            ++levels;
        }
    }
    for (int level = 0; level < levels; ++level)
    {
        glTexImage2D(GL_TEXTURE_2D, level, GLint(info.internalFormat), std::max(1, texture.width >> level),
                     std::max(1, texture.height >> level), 0, info.format, info.type, nullptr);
    }
}

// The frame buffer object of a frame buffer, made with its target's memory on first use; 0 when GL
// finds it incomplete (logged once; draws into it are dropped).
GLuint EnsureFrameBuffer(GlFrameBuffer& frameBuffer)
{
    if (frameBuffer.fbo != 0 || frameBuffer.incomplete)
    {
        return frameBuffer.fbo;
    }
    GlTexture* texture = sContext->textures.Get(frameBuffer.texture.idx);
    if (texture == nullptr)
    {
        return 0;
    }
    EnsureStorage(*texture);
    glGenFramebuffers(1, &frameBuffer.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->name, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        TVR_LOG_MESSAGE("GPU: frame buffer of %d x %d is incomplete (0x%x)", frameBuffer.width, frameBuffer.height,
                        status);
        glDeleteFramebuffers(1, &frameBuffer.fbo);
        frameBuffer.fbo = 0;
        frameBuffer.incomplete = true;
    }
    return frameBuffer.fbo;
}

void DestroyTextureNow(uint16_t idx)
{
    if (GlTexture* texture = sContext->textures.Get(idx))
    {
        glDeleteTextures(1, &texture->name);
        sContext->textures.Remove(idx);
    }
}

void DestroyProgramNow(uint16_t idx);

void DestroyShaderNow(uint16_t idx)
{
    if (GlShader* shader = sContext->shaders.Get(idx))
    {
        glDeleteShader(shader->name);
        sContext->shaders.Remove(idx);
    }
}

void DestroyProgramNow(uint16_t idx)
{
    if (GlProgram* program = sContext->programs.Get(idx))
    {
        glDeleteProgram(program->name);
        if (program->ownsShaders)
        {
            const uint16_t vertex = program->vertex.idx;
            const uint16_t fragment = program->fragment.idx;
            DestroyShaderNow(vertex);
            DestroyShaderNow(fragment);
        }
        sContext->programs.Remove(idx);
    }
}

void DestroyBufferNow(Pool<GlBuffer>& pool, uint16_t idx)
{
    if (GlBuffer* buffer = pool.Get(idx))
    {
        glDeleteBuffers(1, &buffer->name);
        pool.Remove(idx);
    }
}

void DestroyFrameBufferNow(uint16_t idx)
{
    if (GlFrameBuffer* frameBuffer = sContext->frameBuffers.Get(idx))
    {
        glDeleteFramebuffers(1, &frameBuffer->fbo);
        DestroyTextureNow(frameBuffer->texture.idx);
        sContext->frameBuffers.Remove(idx);
    }
}

// InitDesc::presentLater: shows the frame the last frame() left unshown.
void PresentPendingFrame()
{
    Context& c = *sContext;
    if (c.presentPending)
    {
        c.presentPending = false;
        c.desc.present(c.desc.presentUser);
    }
}

void RunDeferredDestruction()
{
    Context& c = *sContext;
    for (uint16_t idx : c.doomedFrameBuffers)
    {
        DestroyFrameBufferNow(idx);
    }
    for (uint16_t idx : c.doomedTextures)
    {
        DestroyTextureNow(idx);
    }
    for (uint16_t idx : c.doomedStatic)
    {
        DestroyBufferNow(c.staticBuffers, idx);
    }
    for (uint16_t idx : c.doomedDynamic)
    {
        DestroyBufferNow(c.dynamicBuffers, idx);
    }
    for (uint16_t idx : c.doomedIndex)
    {
        DestroyBufferNow(c.indexBuffers, idx);
    }
    for (uint16_t idx : c.doomedPrograms)
    {
        DestroyProgramNow(idx);
    }
    for (uint16_t idx : c.doomedShaders)
    {
        DestroyShaderNow(idx);
    }
    c.doomedFrameBuffers.clear();
    c.doomedTextures.clear();
    c.doomedStatic.clear();
    c.doomedDynamic.clear();
    c.doomedIndex.clear();
    c.doomedPrograms.clear();
    c.doomedShaders.clear();
}

bool ValidView(uint16_t view)
{
    return sContext != nullptr && view < kMaxViews;
}

// Grows a GL buffer to at least bytes, keeping its contents.
void GrowBuffer(GLenum target, GlBuffer& buffer, uint32_t bytes)
{
    if (bytes <= buffer.bytes)
    {
        return;
    }
    const uint32_t newBytes = std::max(bytes, buffer.bytes + buffer.bytes / 2);
    GLuint grown = 0;
    glGenBuffers(1, &grown);
    glBindBuffer(GL_COPY_WRITE_BUFFER, grown);
    glBufferData(GL_COPY_WRITE_BUFFER, newBytes, nullptr, GL_DYNAMIC_DRAW);
    if (buffer.name != 0 && buffer.bytes > 0)
    {
        glBindBuffer(GL_COPY_READ_BUFFER, buffer.name);
        glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, buffer.bytes);
    }
    glDeleteBuffers(1, &buffer.name);
    buffer.name = grown;
    buffer.bytes = newBytes;
    (void)target;
}

// The heap a software GL driver needs from frame to frame stays in the process. llvmpipe frees every
// frame's binned scene (tens of megabytes at 50,000 sprites) once the frame is drawn; under glibc's
// start-up thresholds blocks that large are mapped and unmapped afresh, and the top of the heap goes
// back to the kernel, so the next frame faults it all in again, page by page, on the thread that bins
// (about 200 page faults a frame at 10,000 sprites). glibc raises its thresholds by itself once a large
// mapped block is freed, which made the engine fast or slow by the accident of what it freed first; this
// sets them once, on purpose. Peak memory is unchanged: the kept pages are the ones the next frame uses.
void KeepHeapBetweenFrames()
{
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
}

void ResetTransient(uint32_t vertexBytes, uint32_t indexBytes)
{
    Context& c = *sContext;
    c.transientVertexBudget = vertexBytes;
    c.transientIndexBudget = indexBytes;
    if (c.transientVertices.size() < vertexBytes)
    {
        c.transientVertices.resize(vertexBytes);
    }
    if (c.transientIndices.size() < indexBytes / 2)
    {
        c.transientIndices.resize(indexBytes / 2);
    }
}
} // namespace

// [SECTION] Vertex layout

VertexLayout& VertexLayout::begin()
{
    *this = VertexLayout();
    return *this;
}

VertexLayout& VertexLayout::add(Attrib attrib, uint8_t count, AttribType type, bool normalized)
{
    const int a = int(attrib);
    mCount[a] = count;
    mType[a] = type;
    mNormalized[a] = normalized;
    mOffset[a] = mStride;
    mStride = uint16_t(mStride + count * (type == AttribType::Float ? 4 : 1));
    return *this;
}

void VertexLayout::end() {}

// [SECTION] Start-up

bool init(const InitDesc& desc)
{
    if (sContext != nullptr)
    {
        TVR_LOG_MESSAGE("GPU: already initialised");
        return false;
    }
    // Without a current context GL answers nothing: the version string is null.
    const GLubyte* versionText = glGetString(GL_VERSION);
    const int version = versionText != nullptr ? epoxy_gl_version() : 0;
    if (version < 33 || epoxy_is_desktop_gl() == 0)
    {
        TVR_LOG_MESSAGE("GPU: no current OpenGL 3.3 core context (version %s)",
                        versionText != nullptr ? reinterpret_cast<const char*>(versionText) : "none");
        TVR_LOG_MESSAGE("Failed to Initialize BGFX.");
        return false;
    }
    KeepHeapBetweenFrames();
    sContext = std::make_unique<Context>();
    Context& c = *sContext;
    c.desc = desc;
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    c.caps.maxTextureSize = uint32_t(maxTexture);
    c.caps.instancing = true; // glVertexAttribDivisor and glDrawArraysInstanced are core in 3.3
    c.samplers.assign(kSamplerMask + 1, 0);
    glGenVertexArrays(1, &c.vao);
    glBindVertexArray(c.vao);
    glGenBuffers(1, &c.transientVbo);
    glGenBuffers(1, &c.transientIbo);
    glGenFramebuffers(1, &c.readFbo);
    glGenFramebuffers(1, &c.drawFbo);
    glGenQueries(2, c.timerQueries);
    ResetTransient(desc.transientVertexBytes, desc.transientIndexBytes);
    if (desc.programCacheFolder != nullptr)
    {
        // The attribute locations LinkProgram binds are part of a linked program.
        std::string bindings;
        for (int i = 0; i < int(Attrib::Count); ++i)
        {
            bindings += std::string(kAttribNames[i]) + '=' + std::to_string(i) + ';';
        }
        bindings += "i_data*=" + std::to_string(kInstanceLocation) + '+' + std::to_string(kMaxInstanceVectors);
        c.programCache.Open(desc.programCacheFolder, bindings);
    }
    // A 2D frame needs no depth test, and no target of this layer has a depth or stencil buffer (the
    // window asks for none, frame buffers are colour only): with any depth or stencil buffer bound,
    // llvmpipe gives up its fast rectangle path even with the test off, and every sprite becomes two
    // general triangles.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    return true;
}

void shutdown()
{
    if (sContext == nullptr)
    {
        return;
    }
    Context& c = *sContext;
    // A frame left unshown (InitDesc::presentLater) is dropped: the window may already be on its way out.
    RunDeferredDestruction();
    c.frameBuffers.ForEach([](uint16_t, GlFrameBuffer& fb) { glDeleteFramebuffers(1, &fb.fbo); });
    c.textures.ForEach([](uint16_t, GlTexture& t) { glDeleteTextures(1, &t.name); });
    c.staticBuffers.ForEach([](uint16_t, GlBuffer& b) { glDeleteBuffers(1, &b.name); });
    c.dynamicBuffers.ForEach([](uint16_t, GlBuffer& b) { glDeleteBuffers(1, &b.name); });
    c.indexBuffers.ForEach([](uint16_t, GlBuffer& b) { glDeleteBuffers(1, &b.name); });
    c.programs.ForEach([](uint16_t, GlProgram& p) { glDeleteProgram(p.name); });
    c.shaders.ForEach([](uint16_t, GlShader& s) { glDeleteShader(s.name); });
    for (GLuint sampler : c.samplers)
    {
        if (sampler != 0)
        {
            glDeleteSamplers(1, &sampler);
        }
    }
    glDeleteBuffers(1, &c.transientVbo);
    glDeleteBuffers(1, &c.transientIbo);
    glDeleteFramebuffers(1, &c.readFbo);
    glDeleteFramebuffers(1, &c.drawFbo);
    if (c.feedbackTexture != 0)
    {
        glDeleteTextures(1, &c.feedbackTexture);
    }
    glDeleteQueries(2, c.timerQueries);
    // Every frame done (the driver's own wait) before their fences go.
    glFinish();
    for (GLsync* fence : {&c.previousFrameDone, &c.olderFrameDone})
    {
        if (*fence != nullptr)
        {
            glDeleteSync(*fence);
            *fence = nullptr;
        }
    }
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &c.vao);
    sContext.reset();
}

bool isInitialized()
{
    return sContext != nullptr;
}

const Caps* getCaps()
{
    return sContext != nullptr ? &sContext->caps : nullptr;
}

void reset(int width, int height, uint32_t windowFrameBuffer)
{
    if (sContext != nullptr)
    {
        // The frame drawn at the old size is shown before the window frame buffer changes.
        PresentPendingFrame();
        sContext->desc.width = width;
        sContext->desc.height = height;
        sContext->desc.windowFrameBuffer = windowFrameBuffer;
    }
}

void setInstancingSupportedForTesting(bool supported)
{
    if (sContext != nullptr)
    {
        sContext->caps.instancing = supported;
    }
}

// [SECTION] Resources

uint32_t getTextureSize(TextureFormat format, int width, int height)
{
    return width > 0 && height > 0 ? uint32_t(width) * uint32_t(height) * GetFormatInfo(format).bytesPerPixel : 0;
}

namespace
{
// createTexture2D; deferStorage leaves the memory to EnsureStorage (render targets of frame buffers).
TextureHandle CreateTexture(int width, int height, bool hasMips, TextureFormat format, uint32_t flags, const void* data,
                            uint32_t size, bool deferStorage)
{
    if (sContext == nullptr)
    {
        return {};
    }
    const uint32_t limit = sContext->caps.maxTextureSize;
    if (width < 1 || height < 1 || uint32_t(width) > limit || uint32_t(height) > limit ||
        format >= TextureFormat::Count)
    {
        TVR_LOG_MESSAGE("GPU: refused a texture of %d x %d (the limit is %u)", width, height, limit);
        return {};
    }
    const FormatInfo info = GetFormatInfo(format);
    if (data != nullptr && size < getTextureSize(format, width, height))
    {
        TVR_LOG_MESSAGE("GPU: texture data of %u bytes is too short for %d x %d", size, width, height);
        data = nullptr;
    }
    GlTexture texture;
    texture.width = width;
    texture.height = height;
    texture.format = format;
    texture.hasMips = hasMips;
    texture.flags = flags;
    texture.bottomUp = (flags & kTextureRenderTarget) != 0;
    glGenTextures(1, &texture.name);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    int levels = 1;
    if (hasMips)
    {
        for (int s = std::max(width, height); s > 1; s >>= 1)
        {
            ++levels;
        }
    }
    texture.storagePending = deferStorage && data == nullptr;
    for (int level = 0; level < levels && !texture.storagePending; ++level)
    {
        const int w = std::max(1, width >> level);
        const int h = std::max(1, height >> level);
        glTexImage2D(GL_TEXTURE_2D, level, GLint(info.internalFormat), w, h, 0, info.format, info.type,
                     level == 0 ? data : nullptr);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    if (format == TextureFormat::A8 || format == TextureFormat::WhiteA8)
    {
        // GL 3.3 core has no alpha-only format: a red texture read back as (0, 0, 0, r) or (1, 1, 1, r).
        const GLint colour = format == TextureFormat::A8 ? GL_ZERO : GL_ONE;
        const GLint swizzle[4] = {colour, colour, colour, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    const uint16_t idx = sContext->textures.Add(std::move(texture));
    if (idx == kInvalidHandle)
    {
        glDeleteTextures(1, &texture.name);
        TVR_LOG_MESSAGE("GPU: out of texture handles");
    }
    return {idx};
}
} // namespace

TextureHandle createTexture2D(int width, int height, bool hasMips, TextureFormat format, uint32_t flags,
                              const void* data, uint32_t size)
{
    return CreateTexture(width, height, hasMips, format, flags, data, size, false);
}

void updateTexture2D(TextureHandle handle, uint8_t mip, int x, int y, int width, int height, const void* data,
                     uint32_t size, uint32_t pitch)
{
    GlTexture* texture = sContext != nullptr ? sContext->textures.Get(handle.idx) : nullptr;
    if (texture == nullptr || data == nullptr || width < 1 || height < 1)
    {
        return;
    }
    const int levelWidth = std::max(1, texture->width >> mip);
    const int levelHeight = std::max(1, texture->height >> mip);
    const FormatInfo info = GetFormatInfo(texture->format);
    const uint32_t rowBytes = pitch != 0 ? pitch : uint32_t(width) * info.bytesPerPixel;
    if ((mip > 0 && !texture->hasMips) || x < 0 || y < 0 || x + width > levelWidth || y + height > levelHeight ||
        uint64_t(rowBytes) * uint64_t(height - 1) + uint64_t(width) * info.bytesPerPixel > size ||
        rowBytes % info.bytesPerPixel != 0)
    {
        TVR_LOG_MESSAGE("GPU: refused a texture update of %d x %d at (%d, %d), mip %d", width, height, x, y, int(mip));
        return;
    }
    EnsureStorage(*texture);
    glBindTexture(GL_TEXTURE_2D, texture->name);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(rowBytes / info.bytesPerPixel));
    glTexSubImage2D(GL_TEXTURE_2D, mip, x, y, width, height, info.format, info.type, data);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    texture->bottomUp = false;
}

void destroy(TextureHandle handle)
{
    GlTexture* texture = sContext != nullptr ? sContext->textures.Get(handle.idx) : nullptr;
    if (texture != nullptr && !texture->pendingDestroy)
    {
        texture->pendingDestroy = true;
        sContext->doomedTextures.push_back(handle.idx);
    }
}

uint32_t getTextureGlName(TextureHandle handle)
{
    GlTexture* texture = sContext != nullptr ? sContext->textures.Get(handle.idx) : nullptr;
    if (texture == nullptr)
    {
        return 0;
    }
    EnsureStorage(*texture);
    return texture->name;
}

bool isTextureAlive(TextureHandle handle)
{
    const GlTexture* texture = sContext != nullptr ? sContext->textures.Get(handle.idx) : nullptr;
    return texture != nullptr && !texture->pendingDestroy;
}

FrameBufferHandle createFrameBuffer(int width, int height, TextureFormat format, uint32_t flags)
{
    // The target's memory and the frame buffer object wait for the first use (EnsureFrameBuffer).
    const TextureHandle texture =
        CreateTexture(width, height, false, format, flags | kTextureRenderTarget, nullptr, 0, true);
    if (!isValid(texture))
    {
        return {};
    }
    GlFrameBuffer frameBuffer;
    frameBuffer.texture = texture;
    frameBuffer.width = width;
    frameBuffer.height = height;
    return {sContext->frameBuffers.Add(std::move(frameBuffer))};
}

TextureHandle getTexture(FrameBufferHandle handle)
{
    GlFrameBuffer* frameBuffer = sContext != nullptr ? sContext->frameBuffers.Get(handle.idx) : nullptr;
    return frameBuffer != nullptr ? frameBuffer->texture : TextureHandle{};
}

void destroy(FrameBufferHandle handle)
{
    GlFrameBuffer* frameBuffer = sContext != nullptr ? sContext->frameBuffers.Get(handle.idx) : nullptr;
    if (frameBuffer == nullptr)
    {
        return;
    }
    if (GlTexture* texture = sContext->textures.Get(frameBuffer->texture.idx); texture != nullptr)
    {
        if (texture->pendingDestroy)
        {
            return; // already queued
        }
        texture->pendingDestroy = true;
    }
    sContext->doomedFrameBuffers.push_back(handle.idx);
}

VertexBufferHandle createVertexBuffer(const void* data, uint32_t size, const VertexLayout& layout)
{
    if (sContext == nullptr || data == nullptr || size == 0 || layout.mStride == 0)
    {
        return {};
    }
    GlBuffer buffer;
    buffer.layout = layout;
    buffer.bytes = size;
    glGenBuffers(1, &buffer.name);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.name);
    glBufferData(GL_ARRAY_BUFFER, size, data, GL_STATIC_DRAW);
    return {sContext->staticBuffers.Add(std::move(buffer))};
}

void destroy(VertexBufferHandle handle)
{
    if (sContext != nullptr && sContext->staticBuffers.Get(handle.idx) != nullptr)
    {
        sContext->doomedStatic.push_back(handle.idx);
    }
}

DynamicVertexBufferHandle createDynamicVertexBuffer(uint32_t num, const VertexLayout& layout)
{
    if (sContext == nullptr || layout.mStride == 0)
    {
        return {};
    }
    GlBuffer buffer;
    buffer.layout = layout;
    GrowBuffer(GL_ARRAY_BUFFER, buffer, std::max<uint32_t>(num, 1) * layout.mStride);
    return {sContext->dynamicBuffers.Add(std::move(buffer))};
}

void update(DynamicVertexBufferHandle handle, uint32_t startVertex, const void* data, uint32_t size)
{
    GlBuffer* buffer = sContext != nullptr ? sContext->dynamicBuffers.Get(handle.idx) : nullptr;
    if (buffer == nullptr || data == nullptr || size == 0)
    {
        return;
    }
    const uint64_t offset = uint64_t(startVertex) * buffer->layout.mStride;
    if (offset + size > 0x7FFFFFFF)
    {
        TVR_LOG_MESSAGE("GPU: refused a vertex update of %u bytes at vertex %u", size, startVertex);
        return;
    }
    GrowBuffer(GL_ARRAY_BUFFER, *buffer, uint32_t(offset + size));
    glBindBuffer(GL_ARRAY_BUFFER, buffer->name);
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), size, data);
}

void destroy(DynamicVertexBufferHandle handle)
{
    if (sContext != nullptr && sContext->dynamicBuffers.Get(handle.idx) != nullptr)
    {
        sContext->doomedDynamic.push_back(handle.idx);
    }
}

uint32_t getBufferGlName(DynamicVertexBufferHandle handle)
{
    GlBuffer* buffer = sContext != nullptr ? sContext->dynamicBuffers.Get(handle.idx) : nullptr;
    return buffer != nullptr ? buffer->name : 0;
}

DynamicIndexBufferHandle createDynamicIndexBuffer(uint32_t num)
{
    if (sContext == nullptr)
    {
        return {};
    }
    GlBuffer buffer;
    GrowBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer, std::max<uint32_t>(num, 1) * 2);
    return {sContext->indexBuffers.Add(std::move(buffer))};
}

void update(DynamicIndexBufferHandle handle, uint32_t startIndex, const uint16_t* data, uint32_t count)
{
    GlBuffer* buffer = sContext != nullptr ? sContext->indexBuffers.Get(handle.idx) : nullptr;
    if (buffer == nullptr || data == nullptr || count == 0 || uint64_t(startIndex) + count > 0x3FFFFFFF)
    {
        return;
    }
    GrowBuffer(GL_ELEMENT_ARRAY_BUFFER, *buffer, (startIndex + count) * 2);
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->name);
    glBufferSubData(GL_COPY_WRITE_BUFFER, GLintptr(startIndex) * 2, GLsizeiptr(count) * 2, data);
}

void destroy(DynamicIndexBufferHandle handle)
{
    if (sContext != nullptr && sContext->indexBuffers.Get(handle.idx) != nullptr)
    {
        sContext->doomedIndex.push_back(handle.idx);
    }
}

namespace
{
// A compiled shader object, or 0 (with the compiler's log).
GLuint CompileShader(ShaderStage stage, const char* source, GLint length, const char* name)
{
    const GLuint shader = glCreateShader(stage == ShaderStage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    glShaderSource(shader, 1, &source, &length);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == 0)
    {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        TVR_LOG_MESSAGE("GPU: shader %s does not compile: %s", name != nullptr ? name : "", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

void LookUpViewUniforms(GlProgram& program)
{
    program.viewLoc = glGetUniformLocation(program.name, "u_view");
    program.projLoc = glGetUniformLocation(program.name, "u_proj");
    program.viewProjLoc = glGetUniformLocation(program.name, "u_viewProj");
}

// Links the two shaders into program.name with the engine's attribute locations; false (and name 0, with
// the linker's log) when they do not link. The shaders stay the caller's.
bool LinkProgram(GlProgram& program, GLuint vertex, GLuint fragment)
{
    program.name = glCreateProgram();
    if (sContext->programCache.IsOpen())
    {
        glProgramParameteri(program.name, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    }
    glAttachShader(program.name, vertex);
    glAttachShader(program.name, fragment);
    for (int i = 0; i < int(Attrib::Count); ++i)
    {
        glBindAttribLocation(program.name, GLuint(i), kAttribNames[i]);
    }
    for (int i = 0; i < kMaxInstanceVectors; ++i)
    {
        const std::string name = "i_data" + std::to_string(i);
        glBindAttribLocation(program.name, GLuint(kInstanceLocation + i), name.c_str());
    }
    glLinkProgram(program.name);
    GLint linked = 0;
    glGetProgramiv(program.name, GL_LINK_STATUS, &linked);
    if (linked == 0)
    {
        char log[1024] = {};
        glGetProgramInfoLog(program.name, sizeof(log), nullptr, log);
        TVR_LOG_MESSAGE("GPU: program does not link: %s", log);
        glDeleteProgram(program.name);
        program.name = 0;
        return false;
    }
    glDetachShader(program.name, vertex);
    glDetachShader(program.name, fragment);
    LookUpViewUniforms(program);
    return true;
}

// Links program.name from the binary the program cache keeps for its sources; false (and name 0) when the
// cache is closed or keeps none that the driver takes.
bool LoadKeptProgram(GlProgram& program)
{
    ProgramBinaryCache& cache = sContext->programCache;
    if (!cache.IsOpen())
    {
        return false;
    }
    program.name = glCreateProgram();
    if (cache.Load(program.name, program.vertexSource, program.fragmentSource))
    {
        LookUpViewUniforms(program);
        return true;
    }
    glDeleteProgram(program.name);
    program.name = 0;
    return false;
}

// Compiles and links program.name from its sources (name 0 when they do not build), and keeps the binary
// when the program cache is open.
void CompileProgram(GlProgram& program)
{
    const GLuint vertex = CompileShader(ShaderStage::Vertex, program.vertexSource.c_str(),
                                        GLint(program.vertexSource.size()), program.label.c_str());
    const GLuint fragment = vertex != 0 ? CompileShader(ShaderStage::Fragment, program.fragmentSource.c_str(),
                                                        GLint(program.fragmentSource.size()), program.label.c_str())
                                        : 0;
    if (vertex != 0 && fragment != 0 && LinkProgram(program, vertex, fragment))
    {
        sContext->programCache.Store(program.name, program.vertexSource, program.fragmentSource);
    }
    glDeleteShader(vertex);
    glDeleteShader(fragment);
}

// Compiles and links a deferred program once; true when the program is usable.
bool RealiseProgram(GlProgram& program)
{
    if (program.deferred)
    {
        program.deferred = false;
        // A driver's compile and link leave megabytes of freed working memory in the heap, which
        // KeepHeapBetweenFrames keeps; the next program's work does not fit in the holes and grows the heap
        // instead. Programs are realised in a scene's first frames only, so handing the free pages back
        // here costs the per-frame heap nothing.
        malloc_trim(0);
        if (!LoadKeptProgram(program))
        {
            CompileProgram(program);
        }
        program.vertexSource = std::string();
        program.fragmentSource = std::string();
    }
    return program.name != 0;
}
} // namespace

ShaderHandle createShader(ShaderStage stage, const char* source, uint32_t size, const char* name)
{
    if (sContext == nullptr || source == nullptr || size == 0)
    {
        return {};
    }
    GlShader shader;
    shader.stage = stage;
    shader.name = CompileShader(stage, source, GLint(strnlen(source, size)), name);
    if (shader.name == 0)
    {
        return {};
    }
    return {sContext->shaders.Add(std::move(shader))};
}

void destroy(ShaderHandle handle)
{
    if (sContext != nullptr && sContext->shaders.Get(handle.idx) != nullptr)
    {
        sContext->doomedShaders.push_back(handle.idx);
    }
}

ProgramHandle createProgram(ShaderHandle vertex, ShaderHandle fragment, bool destroyShaders)
{
    GlShader* vs = sContext != nullptr ? sContext->shaders.Get(vertex.idx) : nullptr;
    GlShader* fs = sContext != nullptr ? sContext->shaders.Get(fragment.idx) : nullptr;
    if (vs == nullptr || fs == nullptr || vs->stage != ShaderStage::Vertex || fs->stage != ShaderStage::Fragment)
    {
        if (destroyShaders)
        {
            destroy(vertex);
            destroy(fragment);
        }
        return {};
    }
    GlProgram program;
    if (!LinkProgram(program, vs->name, fs->name))
    {
        if (destroyShaders)
        {
            destroy(vertex);
            destroy(fragment);
        }
        return {};
    }
    program.vertex = vertex;
    program.fragment = fragment;
    program.ownsShaders = destroyShaders;
    return {sContext->programs.Add(std::move(program))};
}

ProgramHandle createDeferredProgram(const char* vertexSource, const char* fragmentSource, const char* name)
{
    if (sContext == nullptr || vertexSource == nullptr || fragmentSource == nullptr || vertexSource[0] == '\0' ||
        fragmentSource[0] == '\0')
    {
        return {};
    }
    GlProgram program;
    program.deferred = true;
    program.vertexSource = vertexSource;
    program.fragmentSource = fragmentSource;
    program.label = name != nullptr ? name : "";
    return {sContext->programs.Add(std::move(program))};
}

bool prepareProgram(ProgramHandle handle)
{
    GlProgram* program = sContext != nullptr ? sContext->programs.Get(handle.idx) : nullptr;
    return program != nullptr && RealiseProgram(*program);
}

void destroy(ProgramHandle handle)
{
    if (sContext != nullptr && sContext->programs.Get(handle.idx) != nullptr)
    {
        sContext->doomedPrograms.push_back(handle.idx);
    }
}

UniformHandle createUniform(const char* name, UniformType type, uint16_t num)
{
    if (sContext == nullptr || name == nullptr || name[0] == '\0')
    {
        return {};
    }
    uint16_t found = kInvalidHandle;
    sContext->uniforms.ForEach(
        [&](uint16_t idx, Uniform& uniform)
        {
            if (found == kInvalidHandle && uniform.name == name)
            {
                found = idx;
            }
        });
    if (found != kInvalidHandle)
    {
        Uniform* uniform = sContext->uniforms.Get(found);
        uniform->num = std::max(uniform->num, num);
        ++uniform->refs;
        return {found};
    }
    Uniform uniform;
    uniform.name = name;
    uniform.type = type;
    uniform.num = std::max<uint16_t>(num, 1);
    uniform.refs = 1;
    return {sContext->uniforms.Add(std::move(uniform))};
}

void destroy(UniformHandle handle)
{
    Uniform* uniform = sContext != nullptr ? sContext->uniforms.Get(handle.idx) : nullptr;
    if (uniform != nullptr && --uniform->refs <= 0)
    {
        sContext->uniforms.Remove(handle.idx);
        sContext->programs.ForEach(
            [&](uint16_t, GlProgram& program)
            {
                if (handle.idx < program.uniformLocations.size())
                {
                    program.uniformLocations[handle.idx] = -2;
                }
            });
    }
}

// [SECTION] Views and submission

void setViewName(uint16_t view, const char* name)
{
    if (ValidView(view))
    {
        sContext->views[view].name = name != nullptr ? name : "";
    }
}

namespace
{
void StoreRect(int* rect, int x, int y, int width, int height)
{
    rect[0] = x;
    rect[1] = y;
    rect[2] = std::max(width, 0);
    rect[3] = std::max(height, 0);
}
} // namespace

void setViewRect(uint16_t view, int x, int y, int width, int height)
{
    if (ValidView(view))
    {
        StoreRect(sContext->views[view].rect, x, y, width, height);
    }
}

void setViewScissor(uint16_t view, int x, int y, int width, int height)
{
    if (ValidView(view))
    {
        StoreRect(sContext->views[view].scissor, x, y, width, height);
    }
}

void setViewClear(uint16_t view, uint16_t flags, uint32_t rgba, float depth, uint8_t stencil)
{
    if (ValidView(view))
    {
        View& v = sContext->views[view];
        v.clearFlags = flags;
        v.clearRgba = rgba;
        v.clearDepth = depth;
        v.clearStencil = stencil;
    }
}

void setViewMode(uint16_t view, ViewMode mode)
{
    if (ValidView(view))
    {
        sContext->views[view].mode = mode;
    }
}

void setViewFrameBuffer(uint16_t view, FrameBufferHandle handle)
{
    if (ValidView(view))
    {
        sContext->views[view].frameBuffer = handle;
    }
}

void setViewTransform(uint16_t view, const float* viewMatrix, const float* projection)
{
    if (!ValidView(view))
    {
        return;
    }
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    View& v = sContext->views[view];
    std::memcpy(v.viewMatrix, viewMatrix != nullptr ? viewMatrix : kIdentity, sizeof(v.viewMatrix));
    std::memcpy(v.projection, projection != nullptr ? projection : kIdentity, sizeof(v.projection));
}

void touch(uint16_t view)
{
    if (ValidView(view))
    {
        sContext->views[view].touched = true;
    }
}

void setViewOrder(const uint16_t* order, uint16_t count)
{
    if (sContext == nullptr)
    {
        return;
    }
    sContext->viewOrder.clear();
    if (order != nullptr)
    {
        sContext->viewOrder.assign(order, order + count);
    }
}

void setState(uint64_t state)
{
    if (sContext != nullptr)
    {
        sContext->pending.state = state;
    }
}

void setScissor(int x, int y, int width, int height)
{
    if (sContext != nullptr)
    {
        int* scissor = sContext->pending.scissor;
        scissor[0] = x;
        scissor[1] = y;
        scissor[2] = std::max(width, 0);
        scissor[3] = std::max(height, 0);
    }
}

namespace
{
// Counts are checked against the buffer's size when the draw runs: the buffer may still grow.
void SetPendingStream(StreamKind kind, Pool<GlBuffer>& pool, uint8_t stream, uint16_t handle, uint32_t startVertex,
                      uint32_t count)
{
    GlBuffer* buffer = stream == 0 ? pool.Get(handle) : nullptr;
    if (buffer != nullptr)
    {
        Draw& d = sContext->pending;
        d.vertexKind = kind;
        d.vertexHandle = handle;
        d.vertexStart = startVertex;
        d.vertexCount = count;
        d.layout = buffer->layout;
    }
}
} // namespace

void setVertexBuffer(uint8_t stream, VertexBufferHandle handle, uint32_t startVertex, uint32_t count)
{
    if (sContext != nullptr)
    {
        SetPendingStream(StreamKind::Static, sContext->staticBuffers, stream, handle.idx, startVertex, count);
    }
}

void setVertexBuffer(uint8_t stream, DynamicVertexBufferHandle handle, uint32_t startVertex, uint32_t count)
{
    if (sContext != nullptr)
    {
        SetPendingStream(StreamKind::Dynamic, sContext->dynamicBuffers, stream, handle.idx, startVertex, count);
    }
}

void setVertexBuffer(uint8_t stream, const TransientVertexBuffer* buffer, uint32_t startVertex, uint32_t count)
{
    if (sContext == nullptr || stream != 0 || buffer == nullptr || buffer->data == nullptr || buffer->stride == 0)
    {
        return;
    }
    const uint32_t total = buffer->size / buffer->stride;
    startVertex = std::min(startVertex, total);
    Draw& d = sContext->pending;
    d.vertexKind = StreamKind::Transient;
    d.vertexHandle = 0;
    d.vertexStart = buffer->startVertex + startVertex;
    d.vertexCount = std::min(count, total - startVertex);
    d.layout = buffer->layout;
}

void setIndexBuffer(DynamicIndexBufferHandle handle, uint32_t firstIndex, uint32_t count)
{
    if (sContext != nullptr && sContext->indexBuffers.Get(handle.idx) != nullptr)
    {
        Draw& d = sContext->pending;
        d.indexKind = StreamKind::Dynamic;
        d.indexHandle = handle.idx;
        d.indexStart = firstIndex;
        d.indexCount = count;
    }
}

void setIndexBuffer(const TransientIndexBuffer* buffer, uint32_t firstIndex, uint32_t count)
{
    if (sContext == nullptr || buffer == nullptr || buffer->data == nullptr)
    {
        return;
    }
    const uint32_t total = buffer->size / 2;
    firstIndex = std::min(firstIndex, total);
    Draw& d = sContext->pending;
    d.indexKind = StreamKind::Transient;
    d.indexHandle = 0;
    d.indexStart = buffer->startIndex + firstIndex;
    d.indexCount = std::min(count, total - firstIndex);
}

void setInstanceDataBuffer(DynamicVertexBufferHandle handle, uint32_t startVertex, uint32_t count)
{
    if (sContext != nullptr && sContext->dynamicBuffers.Get(handle.idx) != nullptr)
    {
        Draw& d = sContext->pending;
        d.instanceHandle = handle.idx;
        d.instanceStart = startVertex;
        d.instanceCount = count;
    }
}

void setTexture(uint8_t stage, UniformHandle sampler, TextureHandle texture, uint32_t flags)
{
    if (sContext == nullptr || stage >= kMaxTextureStages)
    {
        return;
    }
    sContext->pending.textures[stage] = {texture.idx, sampler.idx, flags};
}

void setUniform(UniformHandle handle, const void* value, uint16_t num)
{
    Uniform* uniform = sContext != nullptr ? sContext->uniforms.Get(handle.idx) : nullptr;
    if (uniform == nullptr || value == nullptr || uniform->type == UniformType::Sampler)
    {
        return;
    }
    Context& c = *sContext;
    num = std::min(std::max<uint16_t>(num, 1), uniform->num);
    const uint32_t floats = uint32_t(num) * (uniform->type == UniformType::Mat4 ? 16 : 4);
    const uint32_t offset = uint32_t(c.uniformArena.size());
    c.uniformArena.resize(offset + floats);
    std::memcpy(c.uniformArena.data() + offset, value, floats * sizeof(float));
    for (UniformValue& pending : c.pendingUniforms)
    {
        if (pending.handle == handle.idx)
        {
            pending = {handle.idx, num, offset};
            return;
        }
    }
    c.pendingUniforms.push_back({handle.idx, num, offset});
}

void submit(uint16_t view, ProgramHandle program, uint32_t depth)
{
    if (!ValidView(view))
    {
        return;
    }
    Context& c = *sContext;
    View& v = c.views[view];
    if (c.programs.Get(program.idx) == nullptr)
    {
        v.touched = true;
    }
    else
    {
        Draw& d = c.pending;
        d.program = program.idx;
        d.depth = depth;
        d.uniformStart = uint32_t(c.frameUniforms.size());
        d.uniformCount = uint32_t(c.pendingUniforms.size());
        c.frameUniforms.insert(c.frameUniforms.end(), c.pendingUniforms.begin(), c.pendingUniforms.end());
        v.draws.push_back(d);
    }
    c.pending = Draw();
    c.pendingUniforms.clear();
}

void blit(uint16_t view, TextureHandle dst, int dstX, int dstY, TextureHandle src, int srcX, int srcY, int width,
          int height)
{
    if (ValidView(view) && sContext->textures.Get(dst.idx) != nullptr && sContext->textures.Get(src.idx) != nullptr)
    {
        sContext->views[view].blits.push_back({dst.idx, src.idx, dstX, dstY, srcX, srcY, width, height});
    }
}

uint32_t getAvailTransientVertexBuffer(uint32_t num, const VertexLayout& layout)
{
    if (sContext == nullptr || layout.mStride == 0)
    {
        return 0;
    }
    const uint32_t used = (sContext->transientVertexUsed + layout.mStride - 1) / layout.mStride * layout.mStride;
    const uint32_t free = used < sContext->transientVertexBudget ? sContext->transientVertexBudget - used : 0;
    return std::min(num, free / layout.mStride);
}

uint32_t getAvailTransientIndexBuffer(uint32_t num)
{
    if (sContext == nullptr)
    {
        return 0;
    }
    const uint32_t free =
        sContext->transientIndexBudget / 2 - std::min(sContext->transientIndexBudget / 2, sContext->transientIndexUsed);
    return std::min(num, free);
}

bool allocTransientVertexBuffer(TransientVertexBuffer* buffer, uint32_t num, const VertexLayout& layout)
{
    if (buffer == nullptr || num == 0 || getAvailTransientVertexBuffer(num, layout) < num)
    {
        return false;
    }
    Context& c = *sContext;
    // Align to the stride so that a draw can address the memory by vertex index.
    const uint32_t start = (c.transientVertexUsed + layout.mStride - 1) / layout.mStride;
    buffer->startVertex = start;
    buffer->stride = layout.mStride;
    buffer->size = num * layout.mStride;
    buffer->data = c.transientVertices.data() + size_t(start) * layout.mStride;
    buffer->layout = layout;
    c.transientVertexUsed = start * layout.mStride + buffer->size;
    return true;
}

bool allocTransientIndexBuffer(TransientIndexBuffer* buffer, uint32_t num)
{
    if (buffer == nullptr || num == 0 || getAvailTransientIndexBuffer(num) < num)
    {
        return false;
    }
    Context& c = *sContext;
    buffer->startIndex = c.transientIndexUsed;
    buffer->size = num * 2;
    buffer->data = c.transientIndices.data() + c.transientIndexUsed;
    c.transientIndexUsed += num;
    return true;
}

void setTransientBudget(uint32_t vertexBytes, uint32_t indexBytes)
{
    if (sContext != nullptr)
    {
        // Memory handed out this frame stays where it is; only the limit moves.
        ResetTransient(vertexBytes, indexBytes);
    }
}

uint32_t readTexture(TextureHandle handle, void* data)
{
    GlTexture* texture = sContext != nullptr ? sContext->textures.Get(handle.idx) : nullptr;
    if (texture == nullptr || data == nullptr || texture->format == TextureFormat::RGBA32F)
    {
        return 0;
    }
    sContext->reads.push_back({handle.idx, data});
    return sContext->frameNumber + 1;
}

Stats getStats()
{
    if (sContext == nullptr)
    {
        return Stats();
    }
    sContext->timerWanted = true;
    return sContext->stats;
}

// [SECTION] Replay (frame)

namespace
{
GLenum GlBlendFactor(uint64_t factor)
{
    switch (BlendFactor(factor))
    {
    case BlendFactor::Zero:
        return GL_ZERO;
    case BlendFactor::One:
        return GL_ONE;
    case BlendFactor::SrcColor:
        return GL_SRC_COLOR;
    case BlendFactor::InvSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SrcAlpha:
        return GL_SRC_ALPHA;
    case BlendFactor::InvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DstAlpha:
        return GL_DST_ALPHA;
    case BlendFactor::InvDstAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::DstColor:
        return GL_DST_COLOR;
    case BlendFactor::InvDstColor:
        return GL_ONE_MINUS_DST_COLOR;
    }
    return GL_ONE;
}

GLenum GlBlendEquation(uint64_t equation)
{
    switch (BlendEquation(equation))
    {
    case BlendEquation::Sub:
        return GL_FUNC_SUBTRACT;
    case BlendEquation::RevSub:
        return GL_FUNC_REVERSE_SUBTRACT;
    case BlendEquation::Min:
        return GL_MIN;
    case BlendEquation::Max:
        return GL_MAX;
    case BlendEquation::Add:
    default:
        return GL_FUNC_ADD;
    }
}

struct TargetInfo
{
    GLuint fbo = 0;
    int width = 0;
    int height = 0;
    // The window standing in for a frame buffer this frame.
    bool standIn = false;
};

TargetInfo GetTarget(const View& view)
{
    Context& c = *sContext;
    const bool standIn = isValid(view.frameBuffer) && view.frameBuffer.idx == c.windowStandIn;
    if (GlFrameBuffer* frameBuffer = c.frameBuffers.Get(view.frameBuffer.idx); frameBuffer != nullptr && !standIn)
    {
        return {EnsureFrameBuffer(*frameBuffer), frameBuffer->width, frameBuffer->height, false};
    }
    return {c.desc.windowFrameBuffer, c.desc.width, c.desc.height, standIn};
}

void SetAttribEnabled(uint32_t wanted)
{
    Context& c = *sContext;
    const uint32_t changed = wanted ^ c.enabledAttribs;
    for (int location = 0; location < kMaxAttribLocations; ++location)
    {
        if (changed & (1u << location))
        {
            if (wanted & (1u << location))
            {
                glEnableVertexAttribArray(GLuint(location));
            }
            else
            {
                glDisableVertexAttribArray(GLuint(location));
            }
        }
    }
    c.enabledAttribs = wanted;
}

void RunBlits(const View& view)
{
    Context& c = *sContext;
    for (const BlitOp& op : view.blits)
    {
        GlTexture* dst = c.textures.Get(op.dst);
        GlTexture* src = c.textures.Get(op.src);
        if (dst == nullptr || src == nullptr)
        {
            continue;
        }
        EnsureStorage(*src);
        EnsureStorage(*dst);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, c.readFbo);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, src->name, 0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, c.drawFbo);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, dst->name, 0);
        glBlitFramebuffer(op.srcX, op.srcY, op.srcX + op.width, op.srcY + op.height, op.dstX, op.dstY,
                          op.dstX + op.width, op.dstY + op.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        dst->bottomUp = src->bottomUp;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void ApplyViewScissor(const View& view, int targetHeight)
{
    if (view.scissor[2] > 0 && view.scissor[3] > 0)
    {
        glEnable(GL_SCISSOR_TEST);
        glScissor(view.scissor[0], targetHeight - view.scissor[1] - view.scissor[3], view.scissor[2], view.scissor[3]);
    }
    else
    {
        glDisable(GL_SCISSOR_TEST);
    }
}

// Sampling the texture a draw renders into is undefined in GL (a feedback loop): such a draw reads a copy
// of the target taken just before it, which is what "everything drawn so far" means.
GLuint FeedbackCopy(const View& view, const GlFrameBuffer& frameBuffer, const GlTexture& texture)
{
    Context& c = *sContext;
    if (c.feedbackTexture == 0 || c.feedbackWidth != texture.width || c.feedbackHeight != texture.height ||
        c.feedbackFormat != texture.format)
    {
        if (c.feedbackTexture == 0)
        {
            glGenTextures(1, &c.feedbackTexture);
        }
        const FormatInfo info = GetFormatInfo(texture.format);
        glBindTexture(GL_TEXTURE_2D, c.feedbackTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(info.internalFormat), texture.width, texture.height, 0, info.format,
                     info.type, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        c.feedbackWidth = texture.width;
        c.feedbackHeight = texture.height;
        c.feedbackFormat = texture.format;
    }
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameBuffer.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, c.drawFbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, c.feedbackTexture, 0);
    glBlitFramebuffer(0, 0, texture.width, texture.height, 0, 0, texture.width, texture.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer.fbo);
    ApplyViewScissor(view, frameBuffer.height);
    return c.feedbackTexture;
}

// The draw's own scissor within the view's, in GL's bottom-up coordinates; false when nothing is left.
bool DrawScissor(const View& view, const Draw& d, int targetHeight, int* out)
{
    int x0 = d.scissor[0];
    int y0 = d.scissor[1];
    int x1 = x0 + d.scissor[2];
    int y1 = y0 + d.scissor[3];
    if (view.scissor[2] > 0 && view.scissor[3] > 0)
    {
        x0 = std::max(x0, view.scissor[0]);
        y0 = std::max(y0, view.scissor[1]);
        x1 = std::min(x1, view.scissor[0] + view.scissor[2]);
        y1 = std::min(y1, view.scissor[1] + view.scissor[3]);
    }
    if (x1 <= x0 || y1 <= y0)
    {
        return false;
    }
    out[0] = x0;
    out[1] = targetHeight - y1;
    out[2] = x1 - x0;
    out[3] = y1 - y0;
    return true;
}

// Points the instance attributes at a buffer's records from the record first on; the locations it enabled.
uint32_t PointInstanceData(const GlBuffer& instances, uint32_t first)
{
    const uint16_t stride = instances.layout.mStride;
    const size_t base = size_t(first) * stride;
    uint32_t enabled = 0;
    for (int i = 0; i < kMaxInstanceVectors && i * 16 < stride; ++i)
    {
        const GLuint loc = GLuint(kInstanceLocation + i);
        glVertexAttribPointer(loc, std::min(4, (stride - i * 16) / 4), GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + size_t(i) * 16));
        glVertexAttribDivisor(loc, 1);
        enabled |= 1u << loc;
    }
    return enabled;
}

// A software driver (llvmpipe) runs the vertex stage and bins a draw on the calling thread, and its
// rasterizer threads start only when the commands are flushed: one draw of tens of thousands of instances
// keeps them idle until all of it is binned. Handed over in parts of about kInstancesPerPart (a flush after
// each part but the last), the first parts are rasterized while the later ones are binned. The draws, their
// order and so the pixels are those of one draw; a hardware driver only sees a few more flushes a frame.
constexpr uint32_t kInstancesPerPart = 4096;

// draw(count) issues one instanced draw of count instances, the instance attributes already pointed at the
// part's first record (at first when called).
template <typename DrawPart>
void DrawInstancesInParts(const GlBuffer& instances, uint32_t first, uint32_t count, const DrawPart& draw)
{
    const uint32_t parts = (count + kInstancesPerPart - 1) / kInstancesPerPart;
    if (parts <= 1)
    {
        draw(count);
        return;
    }
    uint32_t done = 0;
    for (uint32_t part = 1; part <= parts; ++part)
    {
        const uint32_t end = uint32_t(uint64_t(count) * part / parts);
        if (done > 0)
        {
            PointInstanceData(instances, first + done);
        }
        draw(end - done);
        done = end;
        if (part < parts)
        {
            glFlush();
        }
    }
}

void RunDraw(const View& view, const Draw& d, int targetHeight, GLuint& currentProgram)
{
    Context& c = *sContext;
    GlProgram* program = c.programs.Get(d.program);
    if (program == nullptr || !RealiseProgram(*program))
    {
        return;
    }
    int scissor[4] = {};
    const bool ownScissor = d.scissor[2] > 0 || d.scissor[3] > 0;
    if (ownScissor && !DrawScissor(view, d, targetHeight, scissor))
    {
        return; // clipped away entirely
    }
    // Vertex stream.
    GLuint vertexBuffer = 0;
    uint32_t vertexCount = d.vertexCount;
    if (d.vertexKind == StreamKind::Static || d.vertexKind == StreamKind::Dynamic)
    {
        GlBuffer* buffer =
            (d.vertexKind == StreamKind::Static ? c.staticBuffers : c.dynamicBuffers).Get(d.vertexHandle);
        if (buffer == nullptr)
        {
            return;
        }
        vertexBuffer = buffer->name;
        const uint32_t available = buffer->bytes / d.layout.mStride;
        vertexCount = d.vertexStart < available ? std::min(vertexCount, available - d.vertexStart) : 0;
    }
    else if (d.vertexKind == StreamKind::Transient)
    {
        vertexBuffer = c.transientVbo;
    }
    if (vertexBuffer == 0 || vertexCount == 0)
    {
        return;
    }
    GlBuffer* instances = nullptr;
    uint32_t instanceCount = 0;
    if (d.instanceHandle != kInvalidHandle)
    {
        instances = c.dynamicBuffers.Get(d.instanceHandle);
        if (instances == nullptr || !c.caps.instancing)
        {
            return;
        }
        const uint32_t available = instances->bytes / instances->layout.mStride;
        instanceCount = d.instanceStart < available ? std::min(d.instanceCount, available - d.instanceStart) : 0;
        if (instanceCount == 0)
        {
            return;
        }
    }

    if (currentProgram != program->name)
    {
        glUseProgram(program->name);
        currentProgram = program->name;
    }
    if (program->viewLoc >= 0)
    {
        glUniformMatrix4fv(program->viewLoc, 1, GL_FALSE, view.viewMatrix);
    }
    if (program->projLoc >= 0)
    {
        glUniformMatrix4fv(program->projLoc, 1, GL_FALSE, view.projection);
    }
    if (program->viewProjLoc >= 0)
    {
        float viewProj[16];
        for (int col = 0; col < 4; ++col)
        {
            for (int row = 0; row < 4; ++row)
            {
                float sum = 0;
                for (int k = 0; k < 4; ++k)
                {
                    sum += view.projection[k * 4 + row] * view.viewMatrix[col * 4 + k];
                }
                viewProj[col * 4 + row] = sum;
            }
        }
        glUniformMatrix4fv(program->viewProjLoc, 1, GL_FALSE, viewProj);
    }
    auto location = [&](uint16_t uniformIdx) -> GLint
    {
        if (uniformIdx >= program->uniformLocations.size())
        {
            program->uniformLocations.resize(uniformIdx + 1, -2);
        }
        GLint& loc = program->uniformLocations[uniformIdx];
        if (loc == -2)
        {
            Uniform* uniform = c.uniforms.Get(uniformIdx);
            loc = uniform != nullptr ? glGetUniformLocation(program->name, uniform->name.c_str()) : -1;
        }
        return loc;
    };
    for (uint32_t i = 0; i < d.uniformCount; ++i)
    {
        const UniformValue& value = c.frameUniforms[d.uniformStart + i];
        Uniform* uniform = c.uniforms.Get(value.handle);
        const GLint loc = uniform != nullptr ? location(value.handle) : -1;
        if (loc < 0)
        {
            continue;
        }
        const float* data = c.uniformArena.data() + value.offset;
        if (uniform->type == UniformType::Mat4)
        {
            glUniformMatrix4fv(loc, value.num, GL_FALSE, data);
        }
        else
        {
            glUniform4fv(loc, value.num, data);
        }
    }
    const GlFrameBuffer* target =
        view.frameBuffer.idx != c.windowStandIn ? c.frameBuffers.Get(view.frameBuffer.idx) : nullptr;
    for (int stage = 0; stage < kMaxTextureStages; ++stage)
    {
        const TextureBind& bind = d.textures[stage];
        GlTexture* texture = c.textures.Get(bind.texture);
        if (texture == nullptr)
        {
            continue;
        }
        EnsureStorage(*texture);
        glActiveTexture(GLenum(GL_TEXTURE0 + stage));
        GLuint name = texture->name;
        if (target != nullptr && target->texture.idx == bind.texture)
        {
            name = FeedbackCopy(view, *target, *texture);
        }
        glBindTexture(GL_TEXTURE_2D, name);
        glBindSampler(GLuint(stage), GetSampler(bind.flags == kUseTextureSampling ? texture->flags : bind.flags));
        const GLint loc = location(bind.sampler);
        if (loc >= 0)
        {
            glUniform1i(loc, stage);
        }
    }

    // Render state.
    const uint64_t state = d.state;
    if (!c.appliedStateValid || state != c.appliedState)
    {
        glColorMask((state & kStateWriteR) != 0, (state & kStateWriteG) != 0, (state & kStateWriteB) != 0,
                    (state & kStateWriteA) != 0 && !c.maskWindowAlpha);
        const uint64_t srcRgb = (state >> 12) & 0xF;
        const uint64_t dstRgb = (state >> 16) & 0xF;
        const uint64_t srcA = (state >> 20) & 0xF;
        const uint64_t dstA = (state >> 24) & 0xF;
        if (srcRgb != 0 || dstRgb != 0 || srcA != 0 || dstA != 0)
        {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GlBlendFactor(srcRgb), GlBlendFactor(dstRgb), GlBlendFactor(srcA), GlBlendFactor(dstA));
            glBlendEquationSeparate(GlBlendEquation((state >> 28) & 0x7), GlBlendEquation((state >> 32) & 0x7));
        }
        else
        {
            glDisable(GL_BLEND);
        }
        c.appliedState = state;
        c.appliedStateValid = true;
    }
    const GLenum mode = (state & kStatePtTriStrip) ? GL_TRIANGLE_STRIP
                        : (state & kStatePtLines)  ? GL_LINES
                                                   : GL_TRIANGLES;

    // Attributes. Per-vertex and instance data use separate locations, so divisors never need resetting.
    uint32_t enabled = 0;
    const size_t base = size_t(d.vertexStart) * d.layout.mStride;
    const bool sameStream = instances == nullptr && c.appliedVertexBuffer == vertexBuffer &&
                            c.appliedVertexBase == base &&
                            std::memcmp(&c.appliedLayout, &d.layout, sizeof(VertexLayout)) == 0;
    if (!sameStream)
    {
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    }
    for (int a = 0; a < int(Attrib::Count); ++a)
    {
        if (d.layout.mCount[a] == 0)
        {
            continue;
        }
        if (!sameStream)
        {
            const bool isFloat = d.layout.mType[a] == AttribType::Float;
            glVertexAttribPointer(GLuint(a), d.layout.mCount[a], isFloat ? GL_FLOAT : GL_UNSIGNED_BYTE,
                                  d.layout.mNormalized[a] ? GL_TRUE : GL_FALSE, d.layout.mStride,
                                  reinterpret_cast<const void*>(base + d.layout.mOffset[a]));
        }
        enabled |= 1u << a;
    }
    // After instance data the array binding is no longer the vertex stream's.
    c.appliedVertexBuffer = instances == nullptr ? vertexBuffer : 0;
    c.appliedVertexBase = base;
    c.appliedLayout = d.layout;
    if (instances != nullptr)
    {
        glBindBuffer(GL_ARRAY_BUFFER, instances->name);
        enabled |= PointInstanceData(*instances, d.instanceStart);
    }
    SetAttribEnabled(enabled);

    // The view's scissor comes back however the draw ends.
    struct ScissorScope
    {
        const View& view;
        int targetHeight;
        bool own;
        ~ScissorScope()
        {
            if (own)
            {
                ApplyViewScissor(view, targetHeight);
            }
        }
    } scissorScope{view, targetHeight, ownScissor};
    if (ownScissor)
    {
        glEnable(GL_SCISSOR_TEST);
        glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    }
    if (d.indexKind != StreamKind::None)
    {
        GLuint indexBuffer = c.transientIbo;
        if (d.indexKind == StreamKind::Dynamic)
        {
            GlBuffer* buffer = c.indexBuffers.Get(d.indexHandle);
            if (buffer == nullptr)
            {
                return;
            }
            indexBuffer = buffer->name;
            const uint32_t available = buffer->bytes / 2;
            if (d.indexStart >= available)
            {
                return;
            }
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        const void* offset = reinterpret_cast<const void*>(size_t(d.indexStart) * 2);
        if (instances != nullptr)
        {
            DrawInstancesInParts(
                *instances, d.instanceStart, instanceCount,
                [&](uint32_t count)
                { glDrawElementsInstanced(mode, GLsizei(d.indexCount), GL_UNSIGNED_SHORT, offset, GLsizei(count)); });
        }
        else
        {
            glDrawElements(mode, GLsizei(d.indexCount), GL_UNSIGNED_SHORT, offset);
        }
    }
    else if (instances != nullptr)
    {
        DrawInstancesInParts(*instances, d.instanceStart, instanceCount,
                             [&](uint32_t count)
                             { glDrawArraysInstanced(mode, 0, GLsizei(vertexCount), GLsizei(count)); });
    }
    else
    {
        glDrawArrays(mode, 0, GLsizei(vertexCount));
    }
    ++c.stats.drawCalls;
}

void RunView(uint16_t viewId, GLuint& currentProgram)
{
    Context& c = *sContext;
    View& view = c.views[viewId];
    const bool used = view.touched || !view.draws.empty();
    if (!used && view.blits.empty())
    {
        return;
    }
    RunBlits(view);
    if (!used)
    {
        return;
    }
    if (isValid(view.frameBuffer) && c.frameBuffers.Get(view.frameBuffer.idx) == nullptr)
    {
        return; // its frame buffer is gone: draw nowhere rather than into the window
    }
    const TargetInfo target = GetTarget(view);
    if (isValid(view.frameBuffer) && !target.standIn && target.fbo == 0)
    {
        return; // an incomplete frame buffer: draw nowhere rather than into the window
    }
    if (target.standIn != c.maskWindowAlpha)
    {
        // The window stands in for a frame buffer without alpha: its alpha stays 1, as that one reads.
        c.maskWindowAlpha = target.standIn;
        c.appliedStateValid = false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    // View rectangles count from the top; GL counts from the bottom.
    const int rectW = view.rect[2] > 0 ? view.rect[2] : target.width;
    const int rectH = view.rect[3] > 0 ? view.rect[3] : target.height;
    glViewport(view.rect[0], target.height - view.rect[1] - rectH, rectW, rectH);
    if (view.clearFlags != kClearNone)
    {
        glEnable(GL_SCISSOR_TEST);
        glScissor(view.rect[0], target.height - view.rect[1] - rectH, rectW, rectH);
        GLbitfield mask = 0;
        if (view.clearFlags & kClearColor)
        {
            const uint32_t rgba = view.clearRgba;
            glClearColor(float((rgba >> 24) & 0xFF) / 255.0f, float((rgba >> 16) & 0xFF) / 255.0f,
                         float((rgba >> 8) & 0xFF) / 255.0f, target.standIn ? 1.0f : float(rgba & 0xFF) / 255.0f);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if (view.clearFlags & kClearDepth)
        {
            glClearDepth(view.clearDepth);
            glDepthMask(GL_TRUE);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if (view.clearFlags & kClearStencil)
        {
            glClearStencil(view.clearStencil);
            glStencilMask(0xFF);
            mask |= GL_STENCIL_BUFFER_BIT;
        }
        glClear(mask);
        c.appliedStateValid = false; // the clear changed the colour mask
    }
    ApplyViewScissor(view, target.height);
    if (view.mode == ViewMode::Default && view.draws.size() > 1)
    {
        std::stable_sort(view.draws.begin(), view.draws.end(),
                         [](const Draw& a, const Draw& b)
                         { return a.depth != b.depth ? a.depth < b.depth : a.program < b.program; });
    }
    for (const Draw& d : view.draws)
    {
        RunDraw(view, d, target.height, currentProgram);
    }
    glDisable(GL_SCISSOR_TEST);
}

void RunReads()
{
    Context& c = *sContext;
    for (const ReadRequest& read : c.reads)
    {
        GlTexture* texture = c.textures.Get(read.texture);
        if (texture == nullptr)
        {
            continue;
        }
        EnsureStorage(*texture);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, c.readFbo);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->name, 0);
        auto* pixels = static_cast<uint8_t*>(read.data);
        glReadPixels(0, 0, texture->width, texture->height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        if (texture->format == TextureFormat::A8 || texture->format == TextureFormat::WhiteA8)
        {
            // Reads ignore the swizzle: move the red channel to alpha, as shaders see it.
            const uint8_t colour = texture->format == TextureFormat::A8 ? 0 : 255;
            for (size_t i = 0; i < size_t(texture->width) * size_t(texture->height) * 4; i += 4)
            {
                pixels[i + 3] = pixels[i];
                pixels[i] = pixels[i + 1] = pixels[i + 2] = colour;
            }
        }
        if (texture->bottomUp)
        {
            // Callers get rows from the top, as the image is shown.
            const size_t row = size_t(texture->width) * 4;
            std::vector<uint8_t> swap(row);
            for (int y = 0; y < texture->height / 2; ++y)
            {
                uint8_t* top = pixels + size_t(y) * row;
                uint8_t* bottom = pixels + size_t(texture->height - 1 - y) * row;
                std::memcpy(swap.data(), top, row);
                std::memcpy(top, bottom, row);
                std::memcpy(bottom, swap.data(), row);
            }
        }
    }
    c.reads.clear();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
} // namespace

uint32_t frame()
{
    if (sContext == nullptr)
    {
        return 0;
    }
    Context& c = *sContext;
    const auto start = std::chrono::steady_clock::now();
    // The previous frame is shown first: its present waits for the driver to finish it, which it has done
    // (or nearly) while the caller built this frame, and this frame draws into the same window buffer.
    PresentPendingFrame();
    c.stats.drawCalls = 0;
    const int timer = c.timerIndex;
    const bool timed = c.timerWanted;
    if (timed)
    {
        glBeginQuery(GL_TIME_ELAPSED, c.timerQueries[timer]);
    }
    glBindVertexArray(c.vao);
    if (c.transientVertexUsed > 0)
    {
        glBindBuffer(GL_ARRAY_BUFFER, c.transientVbo);
        glBufferData(GL_ARRAY_BUFFER, c.transientVertexUsed, c.transientVertices.data(), GL_STREAM_DRAW);
    }
    if (c.transientIndexUsed > 0)
    {
        glBindBuffer(GL_COPY_WRITE_BUFFER, c.transientIbo);
        glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(c.transientIndexUsed) * 2, c.transientIndices.data(),
                     GL_STREAM_DRAW);
    }
    bool placed[kMaxViews] = {};
    GLuint currentProgram = 0;
    glUseProgram(0);
    // Other GL users (a host's own drawing) may have changed anything between frames.
    c.appliedStateValid = false;
    c.appliedVertexBuffer = 0;
    for (uint16_t view : c.viewOrder)
    {
        if (view < kMaxViews && !placed[view])
        {
            placed[view] = true;
            RunView(view, currentProgram);
        }
    }
    for (uint16_t view = 0; view < kMaxViews; ++view)
    {
        if (!placed[view])
        {
            RunView(view, currentProgram);
        }
    }
    RunReads();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_BLEND);
    if (timed)
    {
        glEndQuery(GL_TIME_ELAPSED);
        c.timerPending[timer] = true;
    }
    c.timerIndex = 1 - timer;
    if (c.timerPending[c.timerIndex])
    {
        GLuint64 nanoseconds = 0;
        glGetQueryObjectui64v(c.timerQueries[c.timerIndex], GL_QUERY_RESULT, &nanoseconds);
        c.timerPending[c.timerIndex] = false;
        // Mesa's llvmpipe answers the first query of a context with its clock rather than an interval.
        if (c.timerResults++ > 0)
        {
            c.stats.gpuFrameMs = double(nanoseconds) / 1.0e6;
        }
    }
    // At most one frame in flight: the frame is handed to the driver now, and the one before it must be
    // done. Off-screen, where no swap paces the frames, a driver such as llvmpipe would otherwise queue
    // frame after frame in memory.
    GLsync done = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    if (c.previousFrameDone != nullptr)
    {
        constexpr GLuint64 kFrameWaitNanoseconds = 5'000'000'000;
        glClientWaitSync(c.previousFrameDone, 0, kFrameWaitNanoseconds);
    }
    // A fence is deleted a frame after it was waited for: llvmpipe may answer a wait as soon as the last
    // rasterizer thread has counted the fence done, before that thread has let go of the fence's lock.
    if (c.olderFrameDone != nullptr)
    {
        glDeleteSync(c.olderFrameDone);
    }
    c.olderFrameDone = c.previousFrameDone;
    c.previousFrameDone = done;
    if (c.desc.presentLater)
    {
        // Shown by the next frame() (see InitDesc::presentLater): until then the driver's rasterizer
        // threads work on this frame while the caller builds the next one.
        c.presentPending = c.desc.present != nullptr;
    }
    else if (c.desc.present != nullptr)
    {
        c.desc.present(c.desc.presentUser);
    }
    for (View& view : c.views)
    {
        view.draws.clear();
        view.blits.clear();
        view.touched = false;
    }
    c.pending = Draw();
    c.pendingUniforms.clear();
    c.frameUniforms.clear();
    c.uniformArena.clear();
    c.transientVertexUsed = 0;
    c.transientIndexUsed = 0;
    c.windowStandIn = kInvalidHandle;
    c.maskWindowAlpha = false;
    RunDeferredDestruction();
    ++c.frameNumber;
    c.stats.frameNumber = c.frameNumber;
    c.stats.cpuFrameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return c.frameNumber;
}

bool drawToWindowThisFrame(FrameBufferHandle handle)
{
    if (sContext == nullptr)
    {
        return false;
    }
    Context& c = *sContext;
    const GlFrameBuffer* frameBuffer = c.frameBuffers.Get(handle.idx);
    const GlTexture* texture = frameBuffer != nullptr ? c.textures.Get(frameBuffer->texture.idx) : nullptr;
    if (texture == nullptr || texture->format != TextureFormat::RGB8 || frameBuffer->width != c.desc.width ||
        frameBuffer->height != c.desc.height)
    {
        return false;
    }
    c.windowStandIn = handle.idx;
    return true;
}

// [SECTION] Math

void mtxOrtho(float* result, float left, float right, float bottom, float top, float nearZ, float farZ, float offset,
              bool homogeneousDepth, bool leftHanded)
{
    const float aa = 2.0f / (right - left);
    const float bb = 2.0f / (top - bottom);
    const float cc = (homogeneousDepth ? 2.0f : 1.0f) / (farZ - nearZ);
    const float dd = (left + right) / (left - right);
    const float ee = (top + bottom) / (bottom - top);
    const float ff = homogeneousDepth ? (nearZ + farZ) / (nearZ - farZ) : nearZ / (nearZ - farZ);
    std::memset(result, 0, sizeof(float) * 16);
    result[0] = aa;
    result[5] = bb;
    result[10] = leftHanded ? cc : -cc;
    result[12] = dd + offset;
    result[13] = ee;
    result[14] = ff;
    result[15] = 1.0f;
}
} // namespace Tvr::Gpu
