#pragma once
// The plain functions through which a host program drives the engine: hand over the data package, load
// the project and scenes, run frames, feed input, ask for window and viewport geometry, and register the
// callbacks through which the engine asks the host to log, draw, manage textures, open addresses, change
// the window mode and quit. Main thread only.
//
// Every function works on the current engine instance (Tvr::GetAppRoot), fetched anew by each call; a
// host that runs several instances pushes the pool it means before calling and pops it afterwards. A
// function whose manager is missing does nothing (queries leave their outputs unchanged).

#include "engine/app/HostCallbacks.h"

#include <cstdint>

namespace Tvr
{
using Tvr_Callback_Logger = void (*)(const char* text);
using Tvr_Callback_LoggerError = void (*)(const char* text);
} // namespace Tvr

// What GetProjectInfo reports. The texts point into the project's own strings and stay valid until the
// project changes them.
struct ProjectInfo
{
    const char* title = nullptr;
    const char* company = nullptr;
    const char* copyright = nullptr;
    const char* startScenePath = nullptr;
    uint32_t originLocation = 0;
    uint32_t resizeBehaviour = 0;
    uint8_t reserved = 0;
    int32_t rulerUnits = 0;
    int32_t gridUnits = 0;
    bool antiAliasing = false;
    bool usageStatisticsEnabled = false;
};

/* Project, package and scene */
// False when the instance's package storage is not a package or the package cannot be opened.
bool SetPlayerPackage(const char* path);
// The buffer is not copied: it must stay alive and unchanged while it is the source package.
bool SetPlayerPackageFromBuffer(const unsigned char* data, int size);
// For a host whose package storage is a network storage; any other storage is left as it is.
bool SetPlayerPackageFromURL(const char* url);
// The project file's load result. A path with folders also makes its folder the asset folder.
bool LoadProject(const char* path);
// Loads, builds and selects the scene, and recentres the camera. False, with the camera untouched, when
// the path yields no scene.
bool LoadScene(const char* path);
ProjectInfo GetProjectInfo();
void SetInternalAssetDirectoryPath(const char* path);
void SetSaveGamePath(const char* path);

/* Frame and time */
// One engine frame: network clock, platform, main-thread jobs, session, queued events, the scene, then
// the end of the input frame.
void RunFrame();
#ifdef TVR_EDITOR_BUILD
// The editor's frame of one instance: with paused set and advanceOneFrame clear the scene is drawn
// without advancing. The editor sets the shared network clock itself, once per editor frame.
void RunFrame(bool paused, bool advanceOneFrame);
#endif
float GetSecondsSinceStart();
uint64_t GetTimeInNanoseconds();
// Above 0, every frame advances by exactly that many seconds; 0 or less returns to measured steps.
void SetFixedDelta(float delta);
// Takes the current instance out of service; the next call that needs one in a player builds a new one.
void DisposeEngine();

/* Input, in window pixels as the host's window reports them */
void MouseDownEvent(float x, float y, int button);
void MouseUpEvent(float x, float y, bool doubleClick, int button);
void MouseDragEvent(float x, float y, float dx, float dy, int button);
void MouseMovedEvent(float x, float y, float dx, float dy);
void MouseScrolledEvent(float amount);
// Keys are bit sets of the engine's key codes.
void KeyDown(uint64_t key);
void KeyUp(uint64_t key);
// UTF-8 text.
void TypedKeys(const char* text);
void ControllerButtonState(int controller, int button, bool pressed);
void ControllerAxisMoved(int controller, int axis, float value);

/* Mouse pointer over the stage */
void SetMouseVisibilityInStage(bool visible);
bool GetMouseVisibilityInStage();
void SetMouseInStage(bool inside);
// Always true: the engine treats the pointer as over the stage whatever the host last said.
bool GetMouseInStage();

/* Window and viewport */
void SetWindowSize(int width, int height);
void GetWindowSize(int* width, int* height);
void GetViewportScaleAndOffset(float* scaleX, float* scaleY, float* offsetX, float* offsetY);
void ViewportPixelsToWorld(float x, float y, float* worldX, float* worldY);
// The project's stage size.
void GetViewportSize(int* width, int* height);
void GetViewportSides(float* left, float* top, float* right, float* bottom);

/* Other services */
// The device decides which addresses it refuses.
void OpenURL(const char* url);
// The current instance's whole sound output halts and later continues where it was (a player that loses
// and regains focus).
void PauseSound();
void ResumeSound();
// For a host that has recreated its graphics resources.
void ResetGraphicsContext();
// Switches the mouse-position overlay of the current scene.
void EnableDebugTools(bool enable);

/* Callback setters: each stores one pointer for the whole process; null switches the callback off */
void SetLoggerCallbacks(Tvr::Tvr_Callback_Logger log, Tvr::Tvr_Callback_LoggerError error);
void SetTextureUploadCallback(Tvr::Tvr_Callback_TextureUpload callback);
void SetTextureUpdateCallback(Tvr::Tvr_Callback_TextureUpdate callback);
void SetTextureReleaseCallback(Tvr::Tvr_Callback_TextureRelease callback);
void SetDrawMeshesCallback(Tvr::Tvr_Callback_DrawMeshes callback);
void SetVertexBufferChangedCallback(Tvr::Tvr_Callback_VertexBufferChanged callback);
void SetClearGraphicsContextCallback(Tvr::Tvr_Callback_ClearGraphicsContext callback);
void SetRenderContextCreatedCallback(Tvr::Tvr_Callback_RenderContextCreated callback);
void SetRenderContextDestroyedCallback(Tvr::Tvr_Callback_RenderContextDestroyed callback);
void SetZoomChangedCallback(Tvr::Tvr_Callback_ZoomChanged callback);
void SetPanCenterChangedCallback(Tvr::Tvr_Callback_PanCenterChanged callback);
void SetOpenURLCallback(Tvr::Tvr_Callback_OpenURL callback);
void SetSetWindowModeCallback(Tvr::Tvr_Callback_SetWindowMode callback);
void SetGetWindowModeCallback(Tvr::Tvr_Callback_GetWindowMode callback);
void SetQuitCallback(Tvr::Tvr_Callback_Quit callback);
