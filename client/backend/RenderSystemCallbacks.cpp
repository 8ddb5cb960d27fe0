// The engine's render callbacks on the back end, and the release queue of engine textures.
#include "client/backend/RenderSystem_Base.h"
#include "client/render/Texture.h"
#include "engine/setup/HostInterface.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Only four bytes per pixel means RGBA8; every other count is taken as one-byte A8. ByteCount
// makes the same split, and the two must agree or an upload's size would not fit its format.
Tvr::Gpu::TextureFormat FormatFor(int bytesPerPixel)
{
    return bytesPerPixel == 4 ? Tvr::Gpu::TextureFormat::RGBA8 : Tvr::Gpu::TextureFormat::A8;
}

// Whether every texel of a level is fully opaque or fully transparent black (see Texture::mOpaqueOrClear).
bool OpaqueOrClear(const unsigned char* pixels, int width, int height, int bytesPerPixel)
{
    if (pixels == nullptr || bytesPerPixel != 4)
    {
        return false;
    }
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i)
    {
        const unsigned char* texel = pixels + i * 4;
        // An opaque texel passes with any colour, but a transparent one must also be black. Red
        // 255 with alpha 0 fails: a source factor of one would add that red to the frame, while
        // straight alpha would drop it.
        if (texel[3] != 255 && (texel[3] != 0 || texel[0] != 0 || texel[1] != 0 || texel[2] != 0))
        {
            return false;
        }
    }
    return true;
}

uint32_t ByteCount(int width, int height, int bytesPerPixel)
{
    return uint32_t(width) * uint32_t(height) * uint32_t(bytesPerPixel == 4 ? 4 : 1);
}
} // namespace

void RenderSystem_Base::InstallEngineCallbacks()
{
    // The callbacks are static functions that reach the back end through sInstance, so each of
    // them has to cope with there being no instance.
    SetTextureUploadCallback(&Tvr_Callback_RegisterTexture);
    SetTextureUpdateCallback(&Tvr_Callback_UpdateTexture);
    SetTextureReleaseCallback(&Tvr_Callback_ReleaseTexture);
    SetDrawMeshesCallback(&Tvr_Callback_DrawMeshes);
    SetVertexBufferChangedCallback(&Tvr_Callback_UpdateVertexBuffer);
    SetClearGraphicsContextCallback(&Tvr_Callback_ClearGraphicsContext);
    SetZoomChangedCallback(&Tvr_Callback_ZoomChanged);
    SetPanCenterChangedCallback(&Tvr_Callback_PanChanged);
    SetRenderContextCreatedCallback(&Tvr_Callback_OnContextCreated);
    SetRenderContextDestroyedCallback(&Tvr_Callback_OnContextDestroyed);
}

int RenderSystem_Base::Tvr_Callback_RegisterTexture(int context, const unsigned char* pixels, int width, int height,
                                                    int bytesPerPixel, bool hasMipMaps)
{
    RenderSystem_Base* self = sInstance;
    if (self == nullptr || !self->mInitialized || width < 1 || height < 1)
    {
        return -1;
    }
    const Tvr::Gpu::TextureFormat format = FormatFor(bytesPerPixel);
    // Null pixels still register a texture, with an upload size of 0; a later update can supply
    // the contents.
    const uint32_t size = pixels != nullptr ? ByteCount(width, height, bytesPerPixel) : 0;
    const Tvr::Gpu::TextureHandle handle =
        Tvr::Gpu::createTexture2D(width, height, hasMipMaps, format, 0, pixels, size);
    if (!Tvr::Gpu::isValid(handle))
    {
        return -1;
    }
    // Identifiers are never reused: a texture recreated by an update moves to another GPU handle, and a
    // later registration that got the old handle back must not take over the first one's name.
    const int id = self->mNextTextureId++;
    char name[32];
    std::snprintf(name, sizeof(name), "Texture_%d", id);
    auto* texture = static_cast<Texture*>(Texture::mResourceManager.CreateResource(name));
    texture->mHandle = handle;
    texture->mFormat = format;
    texture->mWidth = width;
    texture->mHeight = height;
    texture->mHasMips = hasMipMaps;
    // Null pixels make OpaqueOrClear return false, so a texture without contents does not claim
    // the property.
    texture->mOpaqueOrClear = !hasMipMaps && OpaqueOrClear(pixels, width, height, bytesPerPixel);
    texture->mFrameNumber = int32_t(self->mFrameNumber);
    texture->mType = 1;
    return id;
}

void RenderSystem_Base::Tvr_Callback_UpdateTexture(int context, int textureId, int mipLevel,
                                                   const unsigned char* pixels, int width, int height,
                                                   int bytesPerPixel, bool hasMipMaps)
{
    RenderSystem_Base* self = sInstance;
    if (self == nullptr || pixels == nullptr || width < 1 || height < 1 || mipLevel < 0)
    {
        return;
    }
    Texture* texture = self->FindTexture(textureId);
    if (texture == nullptr)
    {
        return;
    }
    const Tvr::Gpu::TextureFormat format = FormatFor(bytesPerPixel);
    // Only level 0 can change the size. A 64 x 64 upload to level 1 of a 128 x 128 texture is an
    // ordinary update, although its size differs from the stored one.
    const bool resized = mipLevel == 0 && (width != texture->mWidth || height != texture->mHeight);
    if (hasMipMaps != texture->mHasMips || format != texture->mFormat || resized)
    {
        // The identifier and the resource stay; only the GPU texture behind them changes.
        const int createWidth = mipLevel == 0 ? width : texture->mWidth;
        const int createHeight = mipLevel == 0 ? height : texture->mHeight;
        // Created before the old texture is destroyed, so a failure leaves the old one in use. It
        // starts without pixels: the update below fills only the given level, and other levels
        // need uploads of their own.
        const Tvr::Gpu::TextureHandle fresh =
            Tvr::Gpu::createTexture2D(createWidth, createHeight, hasMipMaps, format, 0);
        if (!Tvr::Gpu::isValid(fresh))
        {
            return;
        }
        if (Tvr::Gpu::isValid(texture->mHandle))
        {
            Tvr::Gpu::destroy(texture->mHandle);
        }
        texture->mHandle = fresh;
        texture->mHasMips = hasMipMaps;
        texture->mFormat = format;
        texture->mWidth = createWidth;
        texture->mHeight = createHeight;
    }
    Tvr::Gpu::updateTexture2D(texture->mHandle, uint8_t(mipLevel), 0, 0, width, height, pixels,
                              ByteCount(width, height, bytesPerPixel));
    // Level 0 is replaced whole; a texture with mip levels may mix texels into other values.
    texture->mOpaqueOrClear =
        !texture->mHasMips && mipLevel == 0 && OpaqueOrClear(pixels, width, height, bytesPerPixel);
    texture->mFrameNumber = int32_t(self->mFrameNumber);
    if (mipLevel == 0)
    {
        texture->mWidth = width;
        texture->mHeight = height;
    }
}

void RenderSystem_Base::Tvr_Callback_ReleaseTexture(int context, int texture)
{
    if (sInstance != nullptr)
    {
        sInstance->QueueTextureRelease(texture);
    }
}

void RenderSystem_Base::QueueTextureRelease(int texture)
{
    // The identifier is only queued here; the texture lives on until ReleasePendingTextures runs.
    // The lock guards the list that both methods touch.
    std::lock_guard<std::mutex> lock(mMutex);
    mPendingTextureReleases.push_back(texture);
}

void RenderSystem_Base::ReleasePendingTextures()
{
    std::vector<int> releases;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Swapping the list out keeps the lock short: lookups and frees run without it, and
        // identifiers queued meanwhile wait for the next call.
        releases.swap(mPendingTextureReleases);
    }
    if (releases.empty())
    {
        return;
    }
    std::vector<Resource*> doomed;
    for (int id : releases)
    {
        if (Texture* texture = FindTexture(id))
        {
            doomed.push_back(texture);
        }
    }
    // The lookups above have just filled the one-entry cache of FindTexture. It must be emptied
    // before the free, or the next lookup of that identifier would return a pointer to a freed
    // texture.
    mCachedTextureId = -1;
    mCachedTexture = nullptr;
    Texture::mResourceManager.FreeResources(doomed);
}

void RenderSystem_Base::Tvr_Callback_DrawMeshes(int context, const Tvr::Mesh* meshes, int count, const float* vertices,
                                                int vertexBytes)
{
    if (sInstance != nullptr)
    {
        sInstance->DrawMeshes(context, meshes, count, vertices, vertexBytes);
    }
}

void RenderSystem_Base::Tvr_Callback_UpdateVertexBuffer(int context, int firstVertex, const float* data, int byteCount)
{
    PlayerRenderState* state = sInstance != nullptr ? sInstance->GetPlayerRenderState(context) : nullptr;
    if (state == nullptr || data == nullptr || byteCount < 1 || firstVertex < 0)
    {
        return;
    }
    // The start counts vertices while the size counts bytes.
    Tvr::Gpu::update(state->vertexBuffer, uint32_t(firstVertex), data, uint32_t(byteCount));
}

void RenderSystem_Base::Tvr_Callback_ClearGraphicsContext(int context)
{
    if (PlayerRenderState* state = sInstance != nullptr ? sInstance->GetPlayerRenderState(context) : nullptr)
    {
        // Only the zoom goes back to its default; the pan keeps its last values.
        state->zoom = 1.0f;
    }
}

void RenderSystem_Base::Tvr_Callback_ZoomChanged(int context, float zoom)
{
    if (PlayerRenderState* state = sInstance != nullptr ? sInstance->GetPlayerRenderState(context) : nullptr)
    {
        state->zoom = zoom;
    }
}

void RenderSystem_Base::Tvr_Callback_PanChanged(int context, float x, float y)
{
    if (PlayerRenderState* state = sInstance != nullptr ? sInstance->GetPlayerRenderState(context) : nullptr)
    {
        // Stored unscaled: Place multiplies the pan by the zoom when a record is drawn.
        state->panX = x;
        state->panY = y;
    }
}

void RenderSystem_Base::Tvr_Callback_OnContextCreated(int context)
{
    RenderSystem_Base* self = sInstance;
    // Context 0 is the main state and is not created through this callback. A context that already
    // has a state is left as it is, so a repeated call does no harm to its zoom and pan.
    if (self == nullptr || context == 0 || self->GetPlayerRenderState(context) != nullptr)
    {
        return;
    }
    // Contexts announced before initialization wait in mPendingContexts, each listed once however
    // often it is announced.
    if (!self->mInitialized)
    {
        if (std::find(self->mPendingContexts.begin(), self->mPendingContexts.end(), context) ==
            self->mPendingContexts.end())
        {
            self->mPendingContexts.push_back(context);
        }
        return;
    }
    // A new context starts at the main state's size, or at 0 x 0 while there is no main state.
    const PlayerRenderState* main = self->GetPlayerRenderState(0);
    self->AllocatePlayerRenderState(context, main != nullptr ? main->width : 0, main != nullptr ? main->height : 0);
}

void RenderSystem_Base::Tvr_Callback_OnContextDestroyed(int context)
{
    RenderSystem_Base* self = sInstance;
    if (self == nullptr || context == 0)
    {
        return;
    }
    // A context can go while it is still waiting for initialization; its entry is dropped so that
    // it is not given a state afterwards.
    const auto pending = std::find(self->mPendingContexts.begin(), self->mPendingContexts.end(), context);
    if (pending != self->mPendingContexts.end())
    {
        self->mPendingContexts.erase(pending);
    }
    self->FreePlayerRenderState(context);
}
