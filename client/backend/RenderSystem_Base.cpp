// The back end's start-up, player render states, views, frames, screenshots and statistics. Sections:
//   [SECTION] Vertex layouts and construction
//   [SECTION] Initialize and Shutdown
//   [SECTION] Player render states
//   [SECTION] Views
//   [SECTION] Frames
//   [SECTION] Screenshots
//   [SECTION] Statistics
#include "client/backend/RenderSystem_Base.h"

#include "client/backend/Blit.h"
#include "client/backend/ContextInit.h"
#include "client/backend/Outline.h"
#include "client/render/RenderProgram.h"
#include "client/render/Texture.h"
#include "engine/core/Log.h"
#include "engine/setup/HostInterface.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstring>

// [SECTION] Vertex layouts and construction

Tvr::Gpu::VertexLayout PosUVColorVertex::ms_layout;
Tvr::Gpu::VertexLayout ParticleQuadVertex::ms_layout;
RenderSystem_Base* RenderSystem_Base::sInstance = nullptr;

namespace
{
// Corners of the unit quad, drawn as a triangle strip.
const ParticleQuadVertex sParticleQuad[4] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};

constexpr uint32_t kRenderTargetFlags = Tvr::Gpu::kTextureRenderTarget | Tvr::Gpu::kSamplerClamp;
} // namespace

void PosUVColorVertex::Init()
{
    ms_layout.begin()
        .add(Tvr::Gpu::Attrib::Position, 2, Tvr::Gpu::AttribType::Float)
        .add(Tvr::Gpu::Attrib::TexCoord0, 2, Tvr::Gpu::AttribType::Float)
        .add(Tvr::Gpu::Attrib::Color0, 4, Tvr::Gpu::AttribType::Float)
        .end();
}

void ParticleQuadVertex::Init()
{
    ms_layout.begin().add(Tvr::Gpu::Attrib::Position, 2, Tvr::Gpu::AttribType::Float).end();
}

RenderSystem_Base::RenderSystem_Base()
{
    sInstance = this;
}

RenderSystem_Base::~RenderSystem_Base()
{
    if (mInitialized)
    {
        Shutdown();
    }
    if (sInstance == this)
    {
        sInstance = nullptr;
    }
}

int RenderSystem_Base::StateKey(int context)
{
#ifdef TVR_EDITOR_BUILD
    return context;
#else
    (void)context;
    return 0;
#endif
}

// [SECTION] Initialize and Shutdown

struct RenderSystem_Base::OwnedContext
{
    std::unique_ptr<Tvr::Platform::HeadlessContext> headless;
};

bool RenderSystem_Base::InitializeHeadless(int width, int height)
{
    auto owned = std::make_unique<OwnedContext>();
    owned->headless = Tvr::Platform::HeadlessContext::Create(width, height);
    if (owned->headless == nullptr)
    {
        TVR_LOG_MESSAGE("Failed to Initialize BGFX.");
        return false;
    }
    mOwnedContext = std::move(owned);
    if (!Initialize(MakeInitDesc(*mOwnedContext->headless)))
    {
        mOwnedContext.reset();
        return false;
    }
    return true;
}

std::vector<uint8_t> RenderSystem_Base::ReadHeadlessWindow() const
{
    return mOwnedContext != nullptr ? mOwnedContext->headless->ReadWindowPixels() : std::vector<uint8_t>();
}

void RenderSystem_Base::ResizeHeadless(int width, int height)
{
    if (mOwnedContext == nullptr || width < 1 || height < 1)
    {
        return;
    }
    mOwnedContext->headless->Resize(width, height);
    Tvr::Gpu::reset(width, height, mOwnedContext->headless->GetWindowFrameBuffer());
    ResizeFrameBuffer(0, width, height);
}

bool RenderSystem_Base::Initialize(const Tvr::Gpu::InitDesc& init)
{
    // The GPU layer logs "Failed to Initialize BGFX." itself when it cannot start.
    if (!Tvr::Gpu::isInitialized())
    {
        Tvr::Gpu::InitDesc desc = init;
        if (desc.programCacheFolder == nullptr && !mProgramCacheFolder.empty())
        {
            desc.programCacheFolder = mProgramCacheFolder.c_str();
        }
        if (!Tvr::Gpu::init(desc))
        {
            return false;
        }
        mOwnsGpu = true;
    }
    PosUVColorVertex::Init();
    ParticleQuadVertex::Init();

    mPrograms[kSimple] = LoadProgram("shaders/simple.prog");
    mPrograms[kFont] = LoadProgram("shaders/font.prog");
    mPrograms[kMasked] = LoadProgram("shaders/masked.prog");
    mOutline = new Outline(*this);
    mOutline->Init();

    const Tvr::Gpu::Caps* caps = Tvr::Gpu::getCaps();
    if (caps != nullptr && caps->instancing)
    {
        mPrograms[kParticle] = LoadProgram("shaders/particle.prog");
        mInstancedProgram = LoadProgram("shaders/simple_instanced.prog");
        mInstancedUprightProgram = LoadProgram("shaders/simple_instanced_upright.prog");
        mInstancedPlacedProgram = LoadProgram("shaders/simple_instanced_placed.prog");
        mInstancedUntintedProgram = LoadProgram("shaders/simple_instanced_untinted.prog");
        Tvr::Gpu::VertexLayout instanceLayout;
        instanceLayout.begin()
            .add(Tvr::Gpu::Attrib::Position, 4, Tvr::Gpu::AttribType::Float)
            .add(Tvr::Gpu::Attrib::TexCoord0, 4, Tvr::Gpu::AttribType::Float)
            .add(Tvr::Gpu::Attrib::Color0, 4, Tvr::Gpu::AttribType::Float)
            .add(Tvr::Gpu::Attrib::TexCoord1, 4, Tvr::Gpu::AttribType::Float)
            .end();
        mInstanceBuffer = Tvr::Gpu::createDynamicVertexBuffer(1, instanceLayout);
        Tvr::Gpu::VertexLayout placementLayout;
        placementLayout.begin().add(Tvr::Gpu::Attrib::Position, 4, Tvr::Gpu::AttribType::Float).end();
        mPlacementBuffer = Tvr::Gpu::createDynamicVertexBuffer(1, placementLayout);
        mParticleQuadBuffer =
            Tvr::Gpu::createVertexBuffer(sParticleQuad, sizeof(sParticleQuad), ParticleQuadVertex::ms_layout);
    }
    else
    {
        // A plain log line: an engine error would stop a player, and the host carries on without particles.
        TVR_LOG_MESSAGE("Instancing is unsupported on this backend; particle emitters will not draw.");
    }

    using Tvr::Gpu::UniformType;
    mResolutionScaleUniform = Tvr::Gpu::createUniform("u_resolutionScale", UniformType::Vec4);
    mOriginRotationUniform = Tvr::Gpu::createUniform("u_originRotation", UniformType::Vec4);
    mTintColorUniform = Tvr::Gpu::createUniform("u_tintColor", UniformType::Vec4);
    mUvOffsetScaleUniform = Tvr::Gpu::createUniform("u_uvOffsetScale", UniformType::Vec4);
    mTextureSizeUniform = Tvr::Gpu::createUniform("u_textureSize", UniformType::Vec4);
    mTexColorSampler = Tvr::Gpu::createUniform("s_texColor", UniformType::Sampler);

    for (uint16_t view = 0; view <= mMainView + 1; ++view)
    {
        RegisterView(view);
    }
    mNextView = uint16_t(mMainView + 2);

    mTexSampler = Tvr::Gpu::createUniform("s_tex", UniformType::Sampler);

    PlayerRenderState* main = AllocatePlayerRenderState(0, init.width, init.height);

#ifndef TVR_EDITOR_BUILD
    mBlit = new Blit(*this);
    mBlit->Init(mNextView);
    mBlit->mOutput = {};
    mBlit->SetFrameBuffer(main->frameBuffer, main->width, main->height);
    mNextView = uint16_t(mBlit->mAboveLayerView + 1);
#else
    (void)main;
#endif

    mInitialized = true;
    const std::vector<int> pending = std::move(mPendingContexts);
    mPendingContexts.clear();
    for (int context : pending)
    {
        Tvr_Callback_OnContextCreated(context);
    }
    return true;
}

void RenderSystem_Base::Shutdown()
{
    if (!Tvr::Gpu::isInitialized())
    {
        mInitialized = false;
        mOwnedContext.reset();
        return;
    }
    ReleasePendingTextures();
    for (ImageReadInstruction_t& request : mScreenshotRequests)
    {
        DestroyImageReadInstruction(request);
        delete[] request.pixels;
    }
    mScreenshotRequests.clear();
    mScreenshotCountdown = -1;

    if (mOutline != nullptr)
    {
        mOutline->Shutdown();
        delete mOutline;
        mOutline = nullptr;
    }
    Texture::mResourceManager.FreeAllResources();
    RenderProgram::mResourceManager.FreeAllResources();
    std::fill(std::begin(mPrograms), std::end(mPrograms), nullptr);
    mColorBlitProgram = nullptr;
    mInstancedProgram = nullptr;
    mInstancedUprightProgram = nullptr;
    mInstancedPlacedProgram = nullptr;
    mInstancedUntintedProgram = nullptr;
    if (Tvr::Gpu::isValid(mPlacementBuffer))
    {
        Tvr::Gpu::destroy(mPlacementBuffer);
        mPlacementBuffer = {};
    }
    if (Tvr::Gpu::isValid(mInstanceBuffer))
    {
        Tvr::Gpu::destroy(mInstanceBuffer);
        mInstanceBuffer = {};
    }

    while (!mPlayerStates.empty())
    {
        FreePlayerRenderState(mPlayerStates.begin()->first);
    }

    if (Tvr::Gpu::isValid(mParticleQuadBuffer))
    {
        Tvr::Gpu::destroy(mParticleQuadBuffer);
        mParticleQuadBuffer = {};
    }
    for (Tvr::Gpu::UniformHandle* uniform :
         {&mTexColorSampler, &mTexSampler, &mResolutionScaleUniform, &mOriginRotationUniform, &mTintColorUniform,
          &mUvOffsetScaleUniform, &mTextureSizeUniform})
    {
        if (Tvr::Gpu::isValid(*uniform))
        {
            Tvr::Gpu::destroy(*uniform);
            *uniform = {};
        }
    }

    ResetEffects();
    for (FullScreenEffect*& effect : mEffectPool)
    {
        if (effect != nullptr)
        {
            effect->Shutdown();
            delete effect;
            effect = nullptr;
        }
    }
    mEffectPool.clear();
    if (mBlit != nullptr)
    {
        mBlit->Shutdown();
        delete mBlit;
        mBlit = nullptr;
    }
    mRegisteredViews.clear();
    mUnplacedViews.clear();
    mViewOrder.clear();
    mInitialized = false;
    if (mOwnsGpu)
    {
        Tvr::Gpu::shutdown();
        mOwnsGpu = false;
    }
    mOwnedContext.reset();
}

// [SECTION] Player render states

PlayerRenderState* RenderSystem_Base::GetPlayerRenderState(int context)
{
    const auto found = mPlayerStates.find(StateKey(context));
    return found != mPlayerStates.end() ? found->second : nullptr;
}

Tvr::Gpu::FrameBufferHandle RenderSystem_Base::CreateStateFrameBuffer(int width, int height)
{
    if (width < 1 || height < 1)
    {
        return {};
    }
    return Tvr::Gpu::createFrameBuffer(width, height, Tvr::Gpu::TextureFormat::RGB8, kRenderTargetFlags);
}

PlayerRenderState* RenderSystem_Base::AllocatePlayerRenderState(int context, int width, int height)
{
    auto* state = new PlayerRenderState();
    if (mPlayerStates.empty())
    {
        state->view = mMainView;
    }
    else
    {
        state->view = mNextView++;
        RegisterView(state->view);
    }
    state->currentView = state->view;
    state->vertexBuffer = Tvr::Gpu::createDynamicVertexBuffer(1, PosUVColorVertex::ms_layout);
    state->indexBuffer = Tvr::Gpu::createDynamicIndexBuffer(1);
    state->frameBuffer = CreateStateFrameBuffer(width, height);
    state->width = width;
    state->height = height;
    if (PlayerRenderState*& slot = mPlayerStates[context]; slot != nullptr)
    {
        // Callers allocate once per context; a second allocation replaces the first without leaking it.
        FreePlayerRenderState(context);
        mPlayerStates[context] = state;
    }
    else
    {
        slot = state;
    }
    return state;
}

void RenderSystem_Base::FreePlayerRenderState(int context)
{
    const auto found = mPlayerStates.find(context);
    if (found == mPlayerStates.end())
    {
        return;
    }
    PlayerRenderState* state = found->second;
    if (mOutline != nullptr)
    {
        mOutline->Release(state);
    }
    if (Tvr::Gpu::isValid(state->vertexBuffer))
    {
        Tvr::Gpu::destroy(state->vertexBuffer);
    }
    if (Tvr::Gpu::isValid(state->indexBuffer))
    {
        Tvr::Gpu::destroy(state->indexBuffer);
    }
    if (Tvr::Gpu::isValid(state->frameBuffer))
    {
        Tvr::Gpu::destroy(state->frameBuffer);
    }
    delete state;
    mPlayerStates.erase(found);
}

void RenderSystem_Base::ResizeFrameBuffer(int context, int width, int height)
{
    PlayerRenderState* state = GetPlayerRenderState(context);
    if (state == nullptr || width < 1 || height < 1)
    {
        return;
    }
    // The player sizes its window to the stage right after start-up, usually to the size it started
    // with: keeping the target spares a second full-size buffer until the deferred release.
    if (Tvr::Gpu::isValid(state->frameBuffer) && state->width == width && state->height == height)
    {
        return;
    }
    if (Tvr::Gpu::isValid(state->frameBuffer))
    {
        Tvr::Gpu::destroy(state->frameBuffer);
    }
    state->frameBuffer = CreateStateFrameBuffer(width, height);
    state->width = width;
    state->height = height;
    if (StateKey(context) == 0 && mBlit != nullptr)
    {
        mBlit->SetFrameBuffer(state->frameBuffer, width, height);
    }
}

// [SECTION] Views

void RenderSystem_Base::RegisterView(uint16_t view)
{
    mRegisteredViews.insert(view);
    mUnplacedViews.insert(view);
}

void RenderSystem_Base::PushView(uint16_t view)
{
    mViewOrder.push_back(view);
    mUnplacedViews.erase(view);
}

void RenderSystem_Base::ClearViewStack()
{
    Tvr::Gpu::setViewOrder(nullptr, 0);
    mViewOrder.clear();
    mUnplacedViews = mRegisteredViews;
}

void RenderSystem_Base::ComputePlayerScissor(PlayerRenderState* state, bool isMainState, float& x, float& y,
                                             float& width, float& height)
{
    if (isMainState && !mClipToViewport)
    {
        x = 0.0f;
        y = 0.0f;
        width = float(state->width);
        height = float(state->height);
        return;
    }
    int viewportWidth = state->width;
    int viewportHeight = state->height;
    GetViewportSize(&viewportWidth, &viewportHeight);
    float scaleX = 1.0f, scaleY = 1.0f, offsetX = 0.0f, offsetY = 0.0f;
    GetViewportScaleAndOffset(&scaleX, &scaleY, &offsetX, &offsetY);
    float left = 0.0f, top = float(viewportHeight), right = 0.0f, bottom = 0.0f;
    GetViewportSides(&left, &top, &right, &bottom);
    x = left * scaleX + offsetX;
    y = float(state->height) - (top * scaleY + offsetY);
    width = scaleX * float(viewportWidth);
    height = scaleY * float(viewportHeight);
}

void RenderSystem_Base::SetupPlayerView(PlayerRenderState* state, bool isMainState)
{
    const uint16_t view = state->view;
    Tvr::Gpu::setViewFrameBuffer(view, state->frameBuffer);
    Tvr::Gpu::setViewRect(view, 0, 0, state->width, state->height);
    float x = 0, y = 0, width = 0, height = 0;
    ComputePlayerScissor(state, isMainState, x, y, width, height);
    Tvr::Gpu::setViewScissor(view, int(x), int(y), int(width), int(height));
    const uint32_t colour = isMainState && !mClipToViewport ? 0x969696FFu : 0x000000FFu;
    Tvr::Gpu::setViewClear(view, Tvr::Gpu::kClearColor, colour, 1.0f, 0);
    Tvr::Gpu::setViewMode(view, Tvr::Gpu::ViewMode::Sequential);
    Tvr::Gpu::touch(view);
    PushView(view);
    state->currentView = view;
}

void RenderSystem_Base::InitDefaultView(uint16_t view, PlayerRenderState* state)
{
    if (state == nullptr)
    {
        return;
    }
    const bool isMainState = GetPlayerRenderState(0) == state;
    Tvr::Gpu::setViewFrameBuffer(view, state->frameBuffer);
    Tvr::Gpu::setViewRect(view, 0, 0, state->width, state->height);
    float x = 0, y = 0, width = 0, height = 0;
    ComputePlayerScissor(state, isMainState, x, y, width, height);
    Tvr::Gpu::setViewScissor(view, int(x), int(y), int(width), int(height));
    Tvr::Gpu::setViewClear(view, Tvr::Gpu::kClearNone);
    Tvr::Gpu::setViewMode(view, Tvr::Gpu::ViewMode::Sequential);
    Tvr::Gpu::touch(view);
}

void RenderSystem_Base::ResetEffects()
{
    mEffectPool.insert(mEffectPool.end(), mEffectsInUse.begin(), mEffectsInUse.end());
    mEffectsInUse.clear();
}

// [SECTION] Frames

void RenderSystem_Base::BeginFrame(bool clipToViewport)
{
    if (!mInitialized)
    {
        return;
    }
    mClipToViewport = clipToViewport;
    mInstanceCursor = 0;
    mPlacementCursor = 0;
    ReleasePendingTextures();
    const bool antiAliasing = GetProjectInfo().antiAliasing;
    if (antiAliasing != mAntiAliasing)
    {
        mAntiAliasing = antiAliasing;
        if (antiAliasing && mPrograms[kSimpleAA] == nullptr)
        {
            // Only projects that smooth their images need it.
            mPrograms[kSimpleAA] = LoadProgram("shaders/simple_aa.prog");
        }
        ResetGraphicsContext();
    }
    ClearViewStack();
    ResetEffects();
    for (auto& entry : mPlayerStates)
    {
        entry.second->clipCaptures.clear();
    }
    for (uint16_t view = 0; view < mMainView; ++view)
    {
        PushView(view);
    }
    if (mScreenshotCountdown == 0)
    {
        RestoreScreenshotCamera();
    }
}

void RenderSystem_Base::EndFrame()
{
    if (!mInitialized)
    {
        return;
    }
    if (mBlit != nullptr)
    {
        // A frame that no effect sampled and no screenshot reads is drawn straight into the window: the
        // copy of the whole frame buffer would be most of the GPU's work in a light frame.
        PlayerRenderState* main = GetPlayerRenderState(0);
        const bool frameRead = !mEffectsInUse.empty() || mScreenshotCountdown == 1;
        mLastFrameInWindow =
            mDrawToWindow && !frameRead && main != nullptr && Tvr::Gpu::drawToWindowThisFrame(main->frameBuffer);
        if (!mLastFrameInWindow)
        {
            mBlit->Render();
        }
    }
    // The third forced frame carries the read-back itself, so the image shows the forced camera.
    if (mScreenshotCountdown == 1)
    {
        for (ImageReadInstruction_t& request : mScreenshotRequests)
        {
            if (request.frameNumber == -1)
            {
                RequestScreenShot_Internal(request);
            }
        }
    }
    mViewOrder.insert(mViewOrder.end(), mUnplacedViews.begin(), mUnplacedViews.end());
    mUnplacedViews.clear();
    Tvr::Gpu::setViewOrder(mViewOrder.data(), uint16_t(std::min<size_t>(mViewOrder.size(), 65535)));
    mFrameNumber = Tvr::Gpu::frame();

    if (mScreenshotCountdown == -1)
    {
        DeliverScreenshots();
    }
    else if (mScreenshotCountdown > 0)
    {
        --mScreenshotCountdown;
    }
}

// [SECTION] Screenshots

bool RenderSystem_Base::RequestScreenShot(void (*callback)(ImageReadInstruction_t& instruction), int context)
{
    PlayerRenderState* main = GetPlayerRenderState(context);
    if (main == nullptr || mScreenshotCountdown != -1 || !mInitialized)
    {
        return false;
    }
    ImageReadInstruction_t request;
    request.width = main->width;
    request.height = main->height;
    request.storageSize = Tvr::Gpu::getTextureSize(Tvr::Gpu::TextureFormat::RGBA8, main->width, main->height);
    request.readbackTexture = Tvr::Gpu::createTexture2D(main->width, main->height, false,
                                                        Tvr::Gpu::TextureFormat::RGBA8, Tvr::Gpu::kSamplerClamp);
    if (!Tvr::Gpu::isValid(request.readbackTexture))
    {
        return false;
    }
    request.pixels = new unsigned char[request.storageSize]();
    request.callback = callback;
    mScreenshotRequests.push_back(request);
    mScreenshotContext = context;

    mScreenshotCountdown = 3;
    mSavedZoom = main->zoom;
    mSavedPanX = main->panX;
    mSavedPanY = main->panY;
    main->zoom = 1.0f;
    main->panX = 0.0f;
    main->panY = 0.0f;
    return true;
}

void RenderSystem_Base::RestoreScreenshotCamera()
{
    if (PlayerRenderState* main = GetPlayerRenderState(mScreenshotContext))
    {
        main->zoom = mSavedZoom;
        main->panX = mSavedPanX;
        main->panY = mSavedPanY;
    }
    // A render state that went during the countdown (the game stopped) leaves no camera to restore, and
    // must not keep every later request waiting.
    mScreenshotCountdown = -1;
}

void RenderSystem_Base::RequestScreenShot_Internal(ImageReadInstruction_t& request)
{
    PlayerRenderState* main = GetPlayerRenderState(mScreenshotContext);
    if (main == nullptr)
    {
        // Nothing left to read: the request is answered at once without pixels, rather than never.
        delete[] request.pixels;
        request.pixels = nullptr;
        request.width = 0;
        request.height = 0;
        request.frameNumber = int32_t(mFrameNumber);
        return;
    }
    if (mColorBlitProgram == nullptr)
    {
        mColorBlitProgram = LoadProgram("shaders/color_blit.prog");
    }
    const Tvr::Gpu::FrameBufferHandle converted =
        Tvr::Gpu::createFrameBuffer(request.width, request.height, Tvr::Gpu::TextureFormat::RGBA8, kRenderTargetFlags);
    const uint16_t view = kScreenshotConvertView;
    Tvr::Gpu::setViewName(view, "Screenshot Format Convert");
    Tvr::Gpu::setViewRect(view, 0, 0, request.width, request.height);
    Tvr::Gpu::setViewScissor(view, 0, 0, 0, 0);
    Tvr::Gpu::setViewClear(view, Tvr::Gpu::kClearNone);
    // The GPU layer's read-back already delivers rows from the top, so the conversion keeps the image
    // the right way up: the effects' projection (y down) with v = 1 - y on a bottom-left origin.
    const Tvr::Gpu::Caps* caps = Tvr::Gpu::getCaps();
    const bool bottomLeft = caps == nullptr || caps->originBottomLeft;
    float projection[16];
    Tvr::Gpu::mtxOrtho(projection, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 100.0f, 0.0f,
                       caps == nullptr || caps->homogeneousDepth);
    Tvr::Gpu::setViewTransform(view, nullptr, projection);
    Tvr::Gpu::setViewFrameBuffer(view, converted);

    Tvr::Gpu::TransientVertexBuffer buffer;
    if (Tvr::Gpu::getAvailTransientVertexBuffer(3, PosUVColorVertex::ms_layout) >= 3 &&
        Tvr::Gpu::allocTransientVertexBuffer(&buffer, 3, PosUVColorVertex::ms_layout))
    {
        auto* vertex = reinterpret_cast<PosUVColorVertex*>(buffer.data);
        const float corners[3][2] = {{-1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 2.0f}};
        for (int i = 0; i < 3; ++i)
        {
            const float x = corners[i][0];
            const float y = corners[i][1];
            vertex[i] = {x, y, x, bottomLeft ? 1.0f - y : y, 1.0f, 1.0f, 1.0f, 1.0f};
        }
        Tvr::Gpu::setVertexBuffer(0, &buffer);
        Tvr::Gpu::setTexture(0, mTexSampler, Tvr::Gpu::getTexture(main->frameBuffer));
        Tvr::Gpu::setState(Tvr::Gpu::kStateWriteRgb | Tvr::Gpu::kStateWriteA);
        Tvr::Gpu::submit(view, ProgramOf(mColorBlitProgram), 0);
    }
    Tvr::Gpu::blit(kScreenshotReadView, request.readbackTexture, 0, 0, Tvr::Gpu::getTexture(converted), 0, 0,
                   request.width, request.height);
    request.frameNumber = int32_t(Tvr::Gpu::readTexture(request.readbackTexture, request.pixels));
    Tvr::Gpu::destroy(converted);
}

void RenderSystem_Base::DestroyImageReadInstruction(ImageReadInstruction_t& request)
{
    if (Tvr::Gpu::isValid(request.readbackTexture))
    {
        Tvr::Gpu::destroy(request.readbackTexture);
        request.readbackTexture = {};
    }
}

void RenderSystem_Base::DeliverScreenshots()
{
    for (size_t i = mScreenshotRequests.size(); i-- > 0;)
    {
        ImageReadInstruction_t& request = mScreenshotRequests[i];
        if (request.frameNumber < 0 || uint32_t(request.frameNumber) > mFrameNumber)
        {
            continue;
        }
        ImageReadInstruction_t delivered = request;
        mScreenshotRequests.erase(mScreenshotRequests.begin() + std::ptrdiff_t(i));
        DestroyImageReadInstruction(delivered);
        if (delivered.callback != nullptr)
        {
            delivered.callback(delivered);
        }
        else
        {
            delete[] delivered.pixels;
        }
    }
}

// [SECTION] Statistics

PerfStats RenderSystem_Base::GetPerfStats() const
{
    PerfStats stats;
    if (!Tvr::Gpu::isInitialized())
    {
        return stats;
    }
    const Tvr::Gpu::Stats gpu = Tvr::Gpu::getStats();
    stats.cpuFrameMs = gpu.cpuFrameMs;
    stats.gpuFrameMs = gpu.gpuFrameMs;
    stats.drawCalls = gpu.drawCalls;
    return stats;
}

void RenderSystem_Base::QueryPerformanceStatsCallback(PerfStats* stats)
{
    if (stats == nullptr)
    {
        return;
    }
    const PerfStats all = sInstance != nullptr ? sInstance->GetPerfStats() : PerfStats();
    stats->cpuFrameMs = all.cpuFrameMs;
    stats->gpuFrameMs = all.gpuFrameMs;
    stats->waitRenderMs = all.waitRenderMs;
    stats->waitSubmitMs = all.waitSubmitMs;
}
