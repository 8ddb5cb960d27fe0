#pragma once
// The hosts' render back end on the GPU layer. One instance per program; the engine reaches it only
// through the render callbacks (InstallEngineCallbacks), the host drives it as follows:
//
//   RenderSystem_Base backEnd;                       // becomes RenderSystem_Base::GetInstance()
//   RenderSystem_Base::InstallEngineCallbacks();     // before any engine project is loaded
//   RenderProgram::sShaderSearchDirectory = "shaders/glsl/";
//   backEnd.Initialize(MakeInitDesc(window));        // Platform::Window (client/backend/ContextInit.h)
//   or backEnd.InitializeHeadless(width, height);    // its own surfaceless EGL context
//   ... load the project ...
//   each frame:  backEnd.BeginFrame(true);  RunFrame();  backEnd.EndFrame();
//   the engine's SetWindowSize gets the drawable size, so meshes are placed in window units (without
//   it the main frame buffer's size stands for the window).
//   on a drawable size change:  Gpu::reset(width, height, window frame buffer);
//                               backEnd.ResizeFrameBuffer(0, width, height);
//   screenshot:  backEnd.RequestScreenShot(callback); the callback runs inside a later EndFrame with
//                RGBA8 rows from the top (instruction.width x instruction.height x 4 bytes) and owns
//                instruction.pixels (delete[]) from then on.
//   at exit:     backEnd.Shutdown();  (before the engine is disposed)
//
// Players draw every engine context into one player render state (key 0) and copy it to the window at
// the end of the frame (or, when no effect or screenshot reads that frame, draw it into the window); the editor build
// keeps one state per context and shows their frame buffers itself. Views: 0 and 2 open every frame, 1 is state 0's
// view, the players' blit takes 3 and 4, every further state and effect takes the next numbers (5 on in players, 3 on
// in the editor) for life; 250 and 251 convert and read back screenshots. Main thread only, except QueueTextureRelease.

#include "client/backend/FullScreenEffect.h"
#include "engine/render/Mesh.h"
#include "gpu/Gpu.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class Blit;
class ClipBlit;
class Outline;
class ParticleBlit;
class RenderProgram;
class Texture;

// The engine's vertex: position, texture coordinate, colour (eight floats).
struct PosUVColorVertex
{
    float x, y, u, v, r, g, b, a;
    static Tvr::Gpu::VertexLayout ms_layout;
    static void Init();
};

// A corner of the unit quad every particle instance is drawn with.
struct ParticleQuadVertex
{
    float x, y;
    static Tvr::Gpu::VertexLayout ms_layout;
    static void Init();
};

// One engine context's drawing target.
struct PlayerRenderState
{
    uint16_t view = 0;
    // Where draws go now: the state's view, then an effect's above-layer view after each effect.
    uint16_t currentView = 0;
    Tvr::Gpu::DynamicVertexBufferHandle vertexBuffer;
    Tvr::Gpu::DynamicIndexBufferHandle indexBuffer;
    // RGB8 render target, clamped.
    Tvr::Gpu::FrameBufferHandle frameBuffer;
    int32_t width = 0;
    int32_t height = 0;
    float zoom = 1.0f;
    float panX = 0.0f;
    float panY = 0.0f;
    // This frame's clip captures by Mesh::identifier; emptied at each BeginFrame.
    std::map<uint64_t, FullScreenEffect*> clipCaptures;
};

// One screenshot request.
struct ImageReadInstruction_t
{
    // GPU frame number at which the pixels are complete; -1 until the read-back is issued.
    int32_t frameNumber = -1;
    // RGBA8, rows from the top; owned by the callback once it runs.
    unsigned char* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t storageSize = 0;
    Tvr::Gpu::TextureHandle readbackTexture;
    void (*callback)(ImageReadInstruction_t& instruction) = nullptr;
};

struct PerfStats
{
    double cpuFrameMs = 0.0;
    double gpuFrameMs = 0.0;
    double waitRenderMs = 0.0;
    double waitSubmitMs = 0.0;
    uint32_t drawCalls = 0;
    uint16_t maxGpuLatency = 0;
};

class RenderSystem_Base
{
public:
    // What a frame's drawing needs to place meshes, built once per DrawMeshes call.
    struct CameraParams
    {
        float zoom = 1.0f;
        float panX = 0.0f;
        float panY = 0.0f;
        // Viewport offset divided by the viewport scale.
        float offsetX = 0.0f;
        float offsetY = 0.0f;
        // Window size divided by the viewport scale.
        float resolutionWidth = 0.0f;
        float resolutionHeight = 0.0f;
    };

    static constexpr uint16_t kScreenshotConvertView = 250;
    static constexpr uint16_t kScreenshotReadView = 251;

    /* Creation */
    // The newest instance serves the engine's callbacks.
    RenderSystem_Base();
    virtual ~RenderSystem_Base();
    RenderSystem_Base(const RenderSystem_Base&) = delete;
    RenderSystem_Base& operator=(const RenderSystem_Base&) = delete;
    static RenderSystem_Base* GetInstance() { return sInstance; }

    /* Host surface */
    // Starts the GPU layer with the host's description (state 0 takes its width and height), loads the
    // programs and makes state 0. On failure logs "Failed to Initialize BGFX." and stays uninitialised.
    bool Initialize(const Tvr::Gpu::InitDesc& init);
    // The same on a headless context of its own (surfaceless EGL; the window is a frame buffer object).
    bool InitializeHeadless(int width, int height);
    // Before either: a folder where linked programs are kept as the driver's binaries between runs
    // (Gpu::InitDesc::programCacheFolder, unless the description names its own). Empty (the default): every
    // program is compiled from its sources.
    void SetProgramCacheFolder(std::string folder) { mProgramCacheFolder = std::move(folder); }
    // The headless window as RGBA8 rows from the top; empty without a headless context.
    std::vector<uint8_t> ReadHeadlessWindow() const;
    // Gives the headless window a new size and re-points the GPU layer and state 0 at it.
    void ResizeHeadless(int width, int height);
    // Frees textures, programs, states and effects, then shuts the GPU layer down.
    void Shutdown();
    // Around each engine frame; players pass true (the main state is clipped to the game viewport).
    void BeginFrame(bool clipToViewport);
    // Blits state 0 to the window, orders the views, submits the frame and advances screenshots.
    void EndFrame();
    // The drawable size changed (players: context 0). Sizes below 1 are ignored.
    void ResizeFrameBuffer(int context, int width, int height);
    // Registers every render callback through the engine's host interface setters.
    static void InstallEngineCallbacks();
    bool IsInitialized() const { return mInitialized; }

    /* Player render states */
    PlayerRenderState* GetPlayerRenderState(int context);
    PlayerRenderState* AllocatePlayerRenderState(int context, int width, int height);
    void FreePlayerRenderState(int context);

    /* Views */
    void RegisterView(uint16_t view);
    void PushView(uint16_t view);
    void ClearViewStack();
    void SetupPlayerView(PlayerRenderState* state, bool isMainState);
    void InitDefaultView(uint16_t view, PlayerRenderState* state);
    void ComputePlayerScissor(PlayerRenderState* state, bool isMainState, float& x, float& y, float& width,
                              float& height);
    void ResetEffects();
    // This frame's view order as placed so far.
    const std::vector<uint16_t>& GetViewOrder() const { return mViewOrder; }

    /* Mesh drawing */
    void DrawMeshes(int context, const Tvr::Mesh* meshes, int count, const float* vertices, int vertexBytes);
    Texture* FindTexture(int texture);
    static uint64_t PackSamplerFlags(const Tvr::Mesh& mesh);
    Tvr::Gpu::ProgramHandle GetProgramForTexture(const Tvr::Mesh& mesh, const Texture* texture) const;
    // The state word of a plain record's blend mode (masked and A8 rules included); overlay gives its
    // first (multiply) state.
    static uint64_t BlendStateFor(const Tvr::Mesh& mesh, const Texture* texture);
    void SubmitTexturedMesh(PlayerRenderState* state, uint16_t view, Tvr::Gpu::ProgramHandle program,
                            const Texture* texture, const Tvr::Mesh& mesh, const float* resolutionScale,
                            const float* originRotation, const float* tint, uint64_t renderState);
    void SubmitMeshToCapture(PlayerRenderState* state, uint16_t view, const Tvr::Mesh& mesh, const Texture* texture,
                             uint64_t samplerFlags, Tvr::Gpu::ProgramHandle program, float captureWidth,
                             float captureHeight, float originX, float originY);
    void DispatchMeshToClipCaptures(PlayerRenderState* state, const Tvr::Mesh& mesh, const Texture* texture,
                                    uint64_t samplerFlags, Tvr::Gpu::ProgramHandle program);
    void HandleClipCapture(PlayerRenderState* state, const Tvr::Mesh& mesh);
    void HandleClipDraw(PlayerRenderState* state, const Tvr::Mesh& mesh, const CameraParams& camera);
    FullScreenEffect* DrawParticles(PlayerRenderState* state, const Tvr::Mesh& mesh, const CameraParams& camera);
    FullScreenEffect* GetEffect(PlayerRenderState* state, Tvr::RenderCommands command);

    /* Engine callbacks (act on GetInstance(); nothing without one) */
    static int Tvr_Callback_RegisterTexture(int context, const unsigned char* pixels, int width, int height,
                                            int bytesPerPixel, bool hasMipMaps);
    static void Tvr_Callback_UpdateTexture(int context, int texture, int mipLevel, const unsigned char* pixels,
                                           int width, int height, int bytesPerPixel, bool hasMipMaps);
    static void Tvr_Callback_ReleaseTexture(int context, int texture);
    static void Tvr_Callback_DrawMeshes(int context, const Tvr::Mesh* meshes, int count, const float* vertices,
                                        int vertexBytes);
    static void Tvr_Callback_UpdateVertexBuffer(int context, int firstVertex, const float* data, int byteCount);
    static void Tvr_Callback_ClearGraphicsContext(int context);
    static void Tvr_Callback_ZoomChanged(int context, float zoom);
    static void Tvr_Callback_PanChanged(int context, float x, float y);
    static void Tvr_Callback_OnContextCreated(int context);
    static void Tvr_Callback_OnContextDestroyed(int context);

    /* Textures */
    // Any thread: the texture goes at the next BeginFrame.
    void QueueTextureRelease(int texture);
    void ReleasePendingTextures();

    /* Screenshots */
    // False without state 0 or while one is under way. Otherwise draws three frames at zoom 1 without
    // pan, reads the third back before the camera is restored, and calls back inside a later EndFrame.
    // The context names the render state to read (0 the main one, another a play-in-editor player's); one
    // that goes before its frame is read is answered without pixels (width and height 0).
    bool RequestScreenShot(void (*callback)(ImageReadInstruction_t& instruction), int context = 0);
    void RequestScreenShot_Internal(ImageReadInstruction_t& instruction);
    void DestroyImageReadInstruction(ImageReadInstruction_t& instruction);
    int32_t GetScreenshotCountdown() const { return mScreenshotCountdown; }

    /* Statistics */
    PerfStats GetPerfStats() const;
    // The four times only; all 0 without a back end.
    static void QueryPerformanceStatsCallback(PerfStats* stats);

    std::map<int, PlayerRenderState*> mPlayerStates;
    std::vector<int> mPendingContexts;
    bool mInitialized = false;
    uint16_t mMainView = 1;
    std::vector<uint16_t> mViewOrder;
    std::set<uint16_t> mRegisteredViews;
    std::set<uint16_t> mUnplacedViews;
    enum ProgramIndex
    {
        kSimple,
        kSimpleAA,
        kFont,
        kMasked,
        kParticle,
        kProgramCount
    };
    RenderProgram* mPrograms[kProgramCount] = {};
    Tvr::Gpu::VertexBufferHandle mParticleQuadBuffer;
    // Consecutive plain records that share view, program, texture, blend state, sampler and identical
    // vertex runs are drawn as one instanced draw with their per-record vectors as instance data (the
    // pixels are the same as one draw per record). Off: one draw per record.
    bool mMergeInstances = true;
    // Players draw a frame that nothing samples or reads back straight into the window (same pixels).
    // Off: every frame goes through state 0's frame buffer and the blit.
    bool mDrawToWindow = true;
    // The last EndFrame drew state 0 into the window rather than its frame buffer.
    bool mLastFrameInWindow = false;
    RenderProgram* mInstancedProgram = nullptr;
    // The same for runs in which no record is rotated: no sine and cosine a vertex (same pixels).
    RenderProgram* mInstancedUprightProgram = nullptr;
    // And for unrotated runs of one tint and texture rectangle: those as uniforms, each record's scale and
    // origin alone as instance data (mPlacementBuffer).
    RenderProgram* mInstancedPlacedProgram = nullptr;
    // And for those whose tint and vertex colours are exactly white: no colour at all (same pixels).
    RenderProgram* mInstancedUntintedProgram = nullptr;
    // Per-record vectors of this frame's merged draws; written at increasing offsets during a frame.
    Tvr::Gpu::DynamicVertexBufferHandle mInstanceBuffer;
    uint32_t mInstanceCursor = 0;
    Tvr::Gpu::DynamicVertexBufferHandle mPlacementBuffer;
    uint32_t mPlacementCursor = 0;
    Tvr::Gpu::UniformHandle mTexColorSampler;
    Tvr::Gpu::UniformHandle mResolutionScaleUniform;
    Tvr::Gpu::UniformHandle mOriginRotationUniform;
    Tvr::Gpu::UniformHandle mTintColorUniform;
    Tvr::Gpu::UniformHandle mUvOffsetScaleUniform;
    Tvr::Gpu::UniformHandle mTextureSizeUniform;
    std::vector<ImageReadInstruction_t> mScreenshotRequests;
    int32_t mScreenshotCountdown = -1;
    float mSavedZoom = 1.0f;
    int mScreenshotContext = 0;
    float mSavedPanX = 0.0f;
    float mSavedPanY = 0.0f;
    std::vector<FullScreenEffect*> mEffectPool;
    std::vector<FullScreenEffect*> mEffectsInUse;
    uint16_t mNextView = 0;
    bool mAntiAliasing = false;
    bool mClipToViewport = false;
    Blit* mBlit = nullptr;
    RenderProgram* mColorBlitProgram = nullptr;
    Tvr::Gpu::UniformHandle mTexSampler;
    std::vector<int> mPendingTextureReleases;
    // Outlines and drop shadows of the outline commands (made by Initialize).
    Outline* mOutline = nullptr;
    uint32_t mFrameNumber = 0;
    std::mutex mMutex;

private:
    // The key of a context's state: the context itself in the editor, 0 in players.
    static int StateKey(int context);
    void DrawPlainMesh(PlayerRenderState* state, const Tvr::Mesh& mesh, const CameraParams& camera);
    // The number of records from first on that merge into one instanced draw (1 when none merge).
    int CountMergeable(const PlayerRenderState* state, const Tvr::Mesh* meshes, int first, int count,
                       const float* vertices, int vertexBytes);
    // vertices: the context's vertex array, which holds the run's vertices (CountMergeable checked).
    void DrawMergedMeshes(PlayerRenderState* state, const Tvr::Mesh* meshes, int count, const float* vertices,
                          const CameraParams& camera);
    std::vector<float> mInstanceScratch;
    void RenderEffectCommand(PlayerRenderState* state, FullScreenEffect* effect);
    // An image effect's settings from its record; the distortion also takes the state's scissor.
    static void ApplyEffectRecord(FullScreenEffect* effect, const Tvr::Mesh& mesh, const float* scissor);
    Tvr::Gpu::FrameBufferHandle CreateStateFrameBuffer(int width, int height);
    void DeliverScreenshots();
    void RestoreScreenshotCamera();

    bool mOwnsGpu = false;
    std::string mProgramCacheFolder;
    // The headless context of InitializeHeadless (platform types stay out of this header).
    struct OwnedContext;
    std::unique_ptr<OwnedContext> mOwnedContext;
    // The next engine texture identifier ("Texture_%d").
    int mNextTextureId = 0;
    // The last lookup of FindTexture within one DrawMeshes call.
    int mCachedTextureId = -1;
    Texture* mCachedTexture = nullptr;

    static RenderSystem_Base* sInstance;
};
