#pragma once
// The GPU layer: a thin, single-threaded layer over OpenGL 3.3 core in the shape the render back end
// calls. Index of this file:
//   [SECTION] Handles and constants (16-bit handles, 65535 invalid; state, sampler and clear flags)
//   [SECTION] Vertex layouts and transient buffers
//   [SECTION] Start-up and capabilities
//   [SECTION] Resources (textures, frame buffers, buffers, shaders, programs, uniforms)
//   [SECTION] Views (numbered 0..251, recorded per view, replayed at frame() in setViewOrder order)
//   [SECTION] Draw submission
//   [SECTION] Frame, read-back and statistics
//   [SECTION] Math
//
// Nothing is drawn when it is submitted: every view keeps a list of draws and blits, and frame() replays
// the views in the order of setViewOrder. Effects, captures and read-backs rely on that order. Resource
// creation and updates take effect at once, so every draw of a frame sees the data as it stands at
// frame(); destruction waits until the frame that may still use the resource has been replayed.
// All calls belong to the thread whose GL context was current at init().

#include <cstdint>

namespace Tvr::Gpu
{
// [SECTION] Handles and constants

constexpr uint16_t kInvalidHandle = 65535;

#define TVR_GPU_HANDLE(Name)                                                                                           \
    struct Name                                                                                                        \
    {                                                                                                                  \
        uint16_t idx = kInvalidHandle;                                                                                 \
    };                                                                                                                 \
    inline bool isValid(Name handle)                                                                                   \
    {                                                                                                                  \
        return handle.idx != kInvalidHandle;                                                                           \
    }

TVR_GPU_HANDLE(TextureHandle)
TVR_GPU_HANDLE(FrameBufferHandle)
TVR_GPU_HANDLE(VertexBufferHandle)
TVR_GPU_HANDLE(DynamicVertexBufferHandle)
TVR_GPU_HANDLE(DynamicIndexBufferHandle)
TVR_GPU_HANDLE(ShaderHandle)
TVR_GPU_HANDLE(ProgramHandle)
TVR_GPU_HANDLE(UniformHandle)
#undef TVR_GPU_HANDLE

constexpr uint16_t kMaxViews = 252;

enum class TextureFormat : int32_t
{
    RGBA8,
    BGRA8,
    A8, // one byte per pixel, read as (0, 0, 0, a) by shaders
    RGB8,
    RGBA32F,
    WhiteA8, // one byte per pixel, read as (1, 1, 1, a): a coverage mask that takes the vertex colour
    Count
};

// Render state word: channel writes, blend factors and equations, primitive.
constexpr uint64_t kStateWriteR = 0x1;
constexpr uint64_t kStateWriteG = 0x2;
constexpr uint64_t kStateWriteB = 0x4;
constexpr uint64_t kStateWriteA = 0x8;
constexpr uint64_t kStateWriteRgb = kStateWriteR | kStateWriteG | kStateWriteB;
constexpr uint64_t kStatePtTriStrip = uint64_t(1) << 48;
constexpr uint64_t kStatePtLines = uint64_t(1) << 49;

enum class BlendFactor : uint64_t
{
    Zero = 1,
    One,
    SrcColor,
    InvSrcColor,
    SrcAlpha,
    InvSrcAlpha,
    DstAlpha,
    InvDstAlpha,
    DstColor,
    InvDstColor
};

enum class BlendEquation : uint64_t
{
    Add = 0,
    Sub,
    RevSub,
    Min,
    Max
};

constexpr uint64_t stateBlendFuncSeparate(BlendFactor srcRgb, BlendFactor dstRgb, BlendFactor srcA, BlendFactor dstA)
{
    return (uint64_t(srcRgb) << 12) | (uint64_t(dstRgb) << 16) | (uint64_t(srcA) << 20) | (uint64_t(dstA) << 24);
}
constexpr uint64_t stateBlendFunc(BlendFactor src, BlendFactor dst)
{
    return stateBlendFuncSeparate(src, dst, src, dst);
}
constexpr uint64_t stateBlendEquationSeparate(BlendEquation rgb, BlendEquation alpha)
{
    return (uint64_t(rgb) << 28) | (uint64_t(alpha) << 32);
}
constexpr uint64_t stateBlendEquation(BlendEquation equation)
{
    return stateBlendEquationSeparate(equation, equation);
}

// Sampler flags (texture creation flags and per-bind overrides). 0 wraps and filters linearly.
constexpr uint32_t kSamplerUClamp = 0x2;
constexpr uint32_t kSamplerVClamp = 0x8;
constexpr uint32_t kSamplerMinPoint = 0x40;
constexpr uint32_t kSamplerMagPoint = 0x100;
constexpr uint32_t kSamplerMipPoint = 0x400;
constexpr uint32_t kSamplerClamp = kSamplerUClamp | kSamplerVClamp;                        // 0xA
constexpr uint32_t kSamplerPoint = kSamplerMinPoint | kSamplerMagPoint | kSamplerMipPoint; // 0x540
constexpr uint32_t kSamplerMask = 0x7FF;
// Texture creation flags above the sampler bits.
constexpr uint32_t kTextureRenderTarget = 0x1000;
// setTexture with this flag value uses the texture's own sampling.
constexpr uint32_t kUseTextureSampling = 0xFFFFFFFF;

// View clear flags.
constexpr uint16_t kClearNone = 0;
constexpr uint16_t kClearColor = 0x1;
constexpr uint16_t kClearDepth = 0x2;
constexpr uint16_t kClearStencil = 0x4;

enum class ViewMode
{
    Default,   // draws sorted by depth, then program (stable)
    Sequential // draws in submission order
};

enum class ShaderStage
{
    Vertex,
    Fragment
};

enum class UniformType
{
    Sampler,
    Vec4,
    Mat4
};

// [SECTION] Vertex layouts and transient buffers

enum class Attrib : uint8_t
{
    Position,  // a_position
    TexCoord0, // a_texcoord0
    Color0,    // a_color0
    TexCoord1, // a_texcoord1
    Count
};

enum class AttribType : uint8_t
{
    Float,
    Uint8
};

class VertexLayout
{
public:
    VertexLayout& begin();
    VertexLayout& add(Attrib attrib, uint8_t count, AttribType type, bool normalized = false);
    void end();
    bool has(Attrib attrib) const { return mCount[int(attrib)] != 0; }

    uint16_t mStride = 0;
    uint16_t mOffset[int(Attrib::Count)] = {};
    uint8_t mCount[int(Attrib::Count)] = {};
    AttribType mType[int(Attrib::Count)] = {};
    bool mNormalized[int(Attrib::Count)] = {};
};

// Memory of the current frame only; valid until frame().
struct TransientVertexBuffer
{
    uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t startVertex = 0;
    uint16_t stride = 0;
    VertexLayout layout;
};

struct TransientIndexBuffer
{
    uint16_t* data = nullptr;
    uint32_t size = 0;
    uint32_t startIndex = 0;
};

// [SECTION] Start-up and capabilities

struct InitDesc
{
    int width = 0; // size of the window frame buffer
    int height = 0;
    // GL name of the frame buffer that stands for the window (0 for a real window; an FBO when headless).
    uint32_t windowFrameBuffer = 0;
    // Called at the end of frame() to show the window frame buffer (a buffer swap); may be null.
    void (*present)(void* user) = nullptr;
    void* presentUser = nullptr;
    // Show each frame at the start of the next frame() instead of at the end of its own. The frame goes to
    // the driver at once either way; a software driver (llvmpipe) rasterizes it on its own threads while the
    // caller builds the next frame, whereas a present at the end of frame() waits for those threads and
    // leaves them idle while the caller works. The window then shows frame N while frame N + 1 is built,
    // so only hosts that draw nothing of their own into the window between frames may ask for it (a player,
    // not the editor, whose interface draws through the same window).
    bool presentLater = false;
    // Per-frame capacity of transient vertex and index memory, in bytes.
    uint32_t transientVertexBytes = 6 << 20;
    uint32_t transientIndexBytes = 2 << 20;
    // A folder where deferred programs (createDeferredProgram) are kept as the driver's binaries once
    // linked, and loaded from in later runs instead of being compiled (see ProgramBinaryCache); null: every
    // program is compiled from its sources.
    const char* programCacheFolder = nullptr;
};

struct Caps
{
    bool instancing = false;
    bool originBottomLeft = true; // texture row 0 is the bottom of a rendered image
    bool homogeneousDepth = true;
    uint32_t maxTextureSize = 0;
};

// Needs a current OpenGL 3.3 core context. On failure logs "Failed to Initialize BGFX." and returns false.
bool init(const InitDesc& desc);
void shutdown();
bool isInitialized();
const Caps* getCaps();
// The window frame buffer changed size (and, when headless, possibly its GL name).
void reset(int width, int height, uint32_t windowFrameBuffer);

// Tests only: pretend the context has no instancing (the back end's fallback path).
void setInstancingSupportedForTesting(bool supported);

// [SECTION] Resources

// Invalid (with a log line) when the size is 0 or above the GL limit. data may be null; otherwise it
// holds width x height pixels of mip 0, copied at the call.
TextureHandle createTexture2D(int width, int height, bool hasMips, TextureFormat format, uint32_t flags,
                              const void* data = nullptr, uint32_t size = 0);
// Writes a sub-rectangle of one mip level; pitch 0 means tightly packed rows.
void updateTexture2D(TextureHandle handle, uint8_t mip, int x, int y, int width, int height, const void* data,
                     uint32_t size, uint32_t pitch = 0);
void destroy(TextureHandle handle);
uint32_t getTextureSize(TextureFormat format, int width, int height); // bytes of one mip level
// Tests and tools only: the GL name behind a handle (0 when invalid).
uint32_t getTextureGlName(TextureHandle handle);
// Whether the handle names a texture that exists and has not been destroyed.
bool isTextureAlive(TextureHandle handle);

FrameBufferHandle createFrameBuffer(int width, int height, TextureFormat format, uint32_t flags);
TextureHandle getTexture(FrameBufferHandle handle);
void destroy(FrameBufferHandle handle);

VertexBufferHandle createVertexBuffer(const void* data, uint32_t size, const VertexLayout& layout);
void destroy(VertexBufferHandle handle);

// A buffer of num vertices that grows on update and keeps its contents when it does.
DynamicVertexBufferHandle createDynamicVertexBuffer(uint32_t num, const VertexLayout& layout);
void update(DynamicVertexBufferHandle handle, uint32_t startVertex, const void* data, uint32_t size);
void destroy(DynamicVertexBufferHandle handle);
// Tests and tools only: the GL name behind a handle (0 when invalid).
uint32_t getBufferGlName(DynamicVertexBufferHandle handle);

DynamicIndexBufferHandle createDynamicIndexBuffer(uint32_t num);
void update(DynamicIndexBufferHandle handle, uint32_t startIndex, const uint16_t* data, uint32_t count);
void destroy(DynamicIndexBufferHandle handle);

// GLSL 330 source. Invalid (with the compiler's log) when it does not compile.
ShaderHandle createShader(ShaderStage stage, const char* source, uint32_t size, const char* name = nullptr);
void destroy(ShaderHandle handle);
// Invalid when either shader is invalid or linking fails. destroyShaders releases the shaders as well.
ProgramHandle createProgram(ShaderHandle vertex, ShaderHandle fragment, bool destroyShaders);
void destroy(ProgramHandle handle);
// A program of two GLSL 330 sources (copied) that is compiled and linked only when a draw first uses it
// (or prepareProgram asks): programs a game never draws cost nothing. The handle is valid at once; when
// the sources do not compile or link, that is logged then and the program draws nothing. Invalid for an
// empty source.
ProgramHandle createDeferredProgram(const char* vertexSource, const char* fragmentSource, const char* name = nullptr);
// Compiles and links a deferred program now (nothing for others); false when the program cannot draw.
bool prepareProgram(ProgramHandle handle);

// Uniforms are process-wide by name; creating one twice returns the same handle.
UniformHandle createUniform(const char* name, UniformType type, uint16_t num = 1);
void destroy(UniformHandle handle);

// [SECTION] Views

void setViewName(uint16_t view, const char* name);
// Rectangles are measured from the top-left corner of the target.
void setViewRect(uint16_t view, int x, int y, int width, int height);
// A size of 0 turns the scissor off.
void setViewScissor(uint16_t view, int x, int y, int width, int height);
// rgba is 0xRRGGBBAA.
void setViewClear(uint16_t view, uint16_t flags, uint32_t rgba = 0, float depth = 1.0f, uint8_t stencil = 0);
void setViewMode(uint16_t view, ViewMode mode);
// Invalid means the window.
void setViewFrameBuffer(uint16_t view, FrameBufferHandle handle);
// Column-major 4x4 matrices; null leaves identity.
void setViewTransform(uint16_t view, const float* viewMatrix, const float* projection);
// Makes the view run this frame even without draws, so its clear happens.
void touch(uint16_t view);
// The views of order run first, in that order (repeats run once, at their first place); the rest follow in
// ascending number. A null or empty order restores ascending order.
void setViewOrder(const uint16_t* order, uint16_t count);

// [SECTION] Draw submission

void setState(uint64_t state);
// A scissor rectangle for the next draw only, from the top-left corner of the target (within the view's
// own scissor, when it has one). A size of 0 leaves the view's scissor.
void setScissor(int x, int y, int width, int height);
void setVertexBuffer(uint8_t stream, VertexBufferHandle handle, uint32_t startVertex, uint32_t count);
void setVertexBuffer(uint8_t stream, DynamicVertexBufferHandle handle, uint32_t startVertex, uint32_t count);
void setVertexBuffer(uint8_t stream, const TransientVertexBuffer* buffer, uint32_t startVertex = 0,
                     uint32_t count = 0xFFFFFFFF);
void setIndexBuffer(DynamicIndexBufferHandle handle, uint32_t firstIndex, uint32_t count);
void setIndexBuffer(const TransientIndexBuffer* buffer, uint32_t firstIndex = 0, uint32_t count = 0xFFFFFFFF);
// One instance per record of the buffer's layout, read by the shader as i_data0.. (four floats each).
void setInstanceDataBuffer(DynamicVertexBufferHandle handle, uint32_t startVertex, uint32_t count);
void setTexture(uint8_t stage, UniformHandle sampler, TextureHandle texture, uint32_t flags = kUseTextureSampling);
void setUniform(UniformHandle handle, const void* value, uint16_t num = 1);
// Records the draw into the view and clears the pending state. An invalid program records nothing but
// still makes the view run (as touch()).
void submit(uint16_t view, ProgramHandle program, uint32_t depth = 0);
// Copies a texture region when the view runs, before the view's draws.
void blit(uint16_t view, TextureHandle dst, int dstX, int dstY, TextureHandle src, int srcX, int srcY, int width,
          int height);

uint32_t getAvailTransientVertexBuffer(uint32_t num, const VertexLayout& layout);
uint32_t getAvailTransientIndexBuffer(uint32_t num);
// False (and nothing allocated) when the frame's transient memory cannot hold num entries.
bool allocTransientVertexBuffer(TransientVertexBuffer* buffer, uint32_t num, const VertexLayout& layout);
bool allocTransientIndexBuffer(TransientIndexBuffer* buffer, uint32_t num);
// Tests only: shrink or grow the per-frame transient capacity (bytes); takes effect at once.
void setTransientBudget(uint32_t vertexBytes, uint32_t indexBytes);

// [SECTION] Frame, read-back and statistics

// Replays every view, finishes pending read-backs, shows the window (with InitDesc::presentLater, the
// previous frame's, before this one is replayed) and returns the new frame number.
uint32_t frame();
// Reads mip 0 of a texture into data (width x height x 4 bytes, RGBA8, rows from the top; A8 as
// (0, 0, 0, a)) after the views of the current frame have run. Returns the frame number at which data is
// complete, or 0 when the request is refused (invalid handle, null data, RGBA32F). data must stay valid
// until then.
uint32_t readTexture(TextureHandle handle, void* data);
// For the next frame() only: the views that draw into handle draw straight into the window instead,
// which shows their image without a copy (the frame buffer keeps what it had). Only for an RGB8 frame
// buffer of the window's size: the window's alpha is kept at 1 (cleared to 1, alpha writes masked), as
// the frame buffer reads. False, and nothing changed, otherwise. Nothing may sample or read the frame
// buffer in that frame.
bool drawToWindowThisFrame(FrameBufferHandle handle);

struct Stats
{
    double cpuFrameMs = 0; // time spent in the last frame()
    // GPU time of the replay of the frame before the last (timer query; 0 until two frames have run since
    // the statistics were first asked for: frames are timed only from then on).
    double gpuFrameMs = 0;
    uint32_t drawCalls = 0;
    uint32_t frameNumber = 0;
};
Stats getStats();

// [SECTION] Math

// Column-major orthographic projection. With homogeneousDepth, depth maps to -1..1, otherwise 0..1.
void mtxOrtho(float* result, float left, float right, float bottom, float top, float nearZ, float farZ, float offset,
              bool homogeneousDepth, bool leftHanded = true);
} // namespace Tvr::Gpu
