#pragma once
// The process-wide requests that only the host can carry out: window and view changes, addresses,
// advertisements, quitting, and the drawing requests of the render context. The host sets each pointer
// once, for every engine instance alike; a request whose pointer is null is skipped by its caller. Main
// thread only.

#include <cstdint>
#include <type_traits>

namespace Tvr
{
using Tvr_Callback_ZoomChanged = void (*)(int pool, float zoom);
// The translation the host applies to its view of the stage.
using Tvr_Callback_PanCenterChanged = void (*)(int pool, float x, float y);
using Tvr_Callback_OpenURL = void (*)(const char* url);
using Tvr_Callback_AdCompletion = void (*)(uint64_t userData, bool shown);
// Takes over calling the completion, exactly once.
using Tvr_Callback_ShowAd = void (*)(const char* placement, uint64_t userData, Tvr_Callback_AdCompletion completion);
using Tvr_Callback_Quit = void (*)();
using Tvr_Callback_SetWindowMode = void (*)(int mode);
using Tvr_Callback_GetWindowMode = int (*)();

struct Mesh;

// Returns the host's number for the new texture.
using Tvr_Callback_TextureUpload = int (*)(int pool, const unsigned char* pixels, int width, int height,
                                           int bytesPerPixel, bool hasMipLevels);
using Tvr_Callback_TextureUpdate = void (*)(int pool, int texture, int mipLevel, const unsigned char* pixels, int width,
                                            int height, int bytesPerPixel, bool isMipLevel);
using Tvr_Callback_TextureRelease = void (*)(int pool, int texture);
// Once per submitted frame; a frame without meshes passes null and zeros.
using Tvr_Callback_DrawMeshes = void (*)(int pool, const Mesh* meshes, int meshCount, const float* vertices,
                                         int vertexBytes);
// The changed part of the vertex array (32-byte vertices), before the frame is drawn.
using Tvr_Callback_VertexBufferChanged = void (*)(int pool, int firstVertex, const float* vertices, int byteCount);
using Tvr_Callback_ClearGraphicsContext = void (*)(int pool);
using Tvr_Callback_RenderContextCreated = void (*)(int pool);
using Tvr_Callback_RenderContextDestroyed = void (*)(int pool);

struct HostCallbacks
{
    Tvr_Callback_ZoomChanged mZoomChanged = nullptr;
    Tvr_Callback_PanCenterChanged mPanCenterChanged = nullptr;
    Tvr_Callback_OpenURL mOpenURL = nullptr;
    Tvr_Callback_ShowAd mShowAd = nullptr;
    Tvr_Callback_Quit mQuit = nullptr;
    Tvr_Callback_SetWindowMode mSetWindowMode = nullptr;
    Tvr_Callback_GetWindowMode mGetWindowMode = nullptr;
    Tvr_Callback_TextureUpload mTextureUpload = nullptr;
    Tvr_Callback_TextureUpdate mTextureUpdate = nullptr;
    Tvr_Callback_TextureRelease mTextureRelease = nullptr;
    Tvr_Callback_DrawMeshes mDrawMeshes = nullptr;
    Tvr_Callback_VertexBufferChanged mVertexBufferChanged = nullptr;
    Tvr_Callback_ClearGraphicsContext mClearGraphicsContext = nullptr;
    Tvr_Callback_RenderContextCreated mRenderContextCreated = nullptr;
    Tvr_Callback_RenderContextDestroyed mRenderContextDestroyed = nullptr;

    static const HostCallbacks& Get();

    // Sets one pointer, named by its member: Set(&HostCallbacks::mQuit, callback).
    template <class Callback> static void Set(Callback HostCallbacks::*member, std::type_identity_t<Callback> callback)
    {
        Writable().*member = callback;
    }

    // Clears every pointer; for a host that shuts down and for tests.
    static void Reset();

private:
    static HostCallbacks& Writable();
};
} // namespace Tvr
