#include "engine/setup/HostInterface.h"

#include "engine/app/AppRoot.h"
#include "engine/app/LoopbackBus.h"
#include "engine/app/PackageStorage.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/EventManager.h"
#include "engine/core/JobManager.h"
#include "engine/core/Log.h"
#include "engine/core/TimeManager.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/game/CameraManager.h"
#include "engine/game/Device.h"
#include "engine/game/InputManager.h"
#include "engine/game/Platform.h"
#include "engine/game/Project.h"
#include "engine/game/SaveGameManager.h"
#include "engine/network/ActionRPCManager.h"
#include "engine/network/NetworkStorage.h"
#include "engine/network/NetworkSync.h"
#include "engine/network/SessionManager.h"
#include "engine/network/Transport.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneManager.h"
#include "engine/sound/SoundManager.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace Tvr
{
namespace
{

// Each accessor fetches the current instance anew: a host may switch instances between any two calls.
template <class T> Handle<T> FromCurrent(Handle<T> (AppRoot::*getter)() const)
{
    Handle<AppRoot> root = GetAppRoot();
    return root.Valid() ? ((*root).*getter)() : Handle<T>();
}

PackageStorage* CurrentPackageStorage(Handle<StorageInterface>& keepAlive)
{
    keepAlive = FromCurrent(&AppRoot::GetPackageStorage);
    return keepAlive.Valid() ? dynamic_cast<PackageStorage*>(keepAlive.Get()) : nullptr;
}

// The steps of a frame that every build runs; the network clock is the caller's.
void RunFrameSteps(bool renderOnly)
{
    if (Handle<Platform> platform = FromCurrent(&AppRoot::GetPlatform); platform.Valid())
    {
        platform->Update();
    }
    if (Handle<JobManager> jobs = FromCurrent(&AppRoot::GetJobManager); jobs.Valid())
    {
        jobs->Update();
    }
    if (Handle<SessionManager> session = FromCurrent(&AppRoot::GetSessionManager); session.Valid())
    {
        session->Update();
    }
    if (Handle<NetworkSync> sync = FromCurrent(&AppRoot::GetNetworkSync); sync.Valid())
    {
        sync->Update();
    }
    // Sends the remote triggers queued during the previous frame.
    if (Handle<ActionRPCManager> rpc = FromCurrent(&AppRoot::GetActionRPCManager); rpc.Valid())
    {
        rpc->Update();
    }
    if (Handle<EventManager> events = FromCurrent(&AppRoot::GetEventManager); events.Valid())
    {
        events->FireQueuedEvents();
    }
    if (Handle<SceneManager> scenes = FromCurrent(&AppRoot::GetSceneManager); scenes.Valid())
    {
        if (renderOnly)
        {
            scenes->RenderOnly();
        }
        else
        {
            scenes->Update();
        }
    }
    if (Handle<InputManager> input = FromCurrent(&AppRoot::GetInputManager); input.Valid())
    {
        input->EndFrame();
    }
}
} // namespace
} // namespace Tvr

using Tvr::AppRoot;
using Tvr::FromCurrent;
using Tvr::Handle;

/* Project, package and scene */

bool SetPlayerPackage(const char* path)
{
    Handle<Tvr::StorageInterface> storage;
    Tvr::PackageStorage* package = Tvr::CurrentPackageStorage(storage);
    return package != nullptr && path != nullptr && package->AddSourcePackage(path);
}

bool SetPlayerPackageFromBuffer(const unsigned char* data, int size)
{
    Handle<Tvr::StorageInterface> storage;
    Tvr::PackageStorage* package = Tvr::CurrentPackageStorage(storage);
    // A negative size would turn into an enormous length.
    return package != nullptr && size >= 0 && package->AddSourcePackageFromBuffer(data, static_cast<size_t>(size));
}

bool SetPlayerPackageFromURL(const char* url)
{
#if !defined(TVR_EDITOR_BUILD) || !TVR_EDITOR_BUILD
    Handle<Tvr::StorageInterface> storage = FromCurrent(&AppRoot::GetPackageStorage);
    if (storage.Valid())
    {
        if (auto* network = dynamic_cast<Tvr::NetworkStorage*>(storage.Get()); network != nullptr)
        {
            network->SetBaseURL(url);
        }
    }
#endif
    return true;
}

bool LoadProject(const char* path)
{
    if (Handle<Tvr::TextDatabaseManager> texts = FromCurrent(&AppRoot::GetTextDatabaseManager); texts.Valid())
    {
        texts->ResetAllTextDBs();
    }
    // In the editor a fresh editor instance is built by the next call that needs one; a player process has
    // nothing in pool 0.
    AppRoot::DeleteInstance(0);
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    if (path != nullptr)
    {
        const char* separator = std::strrchr(path, '/');
        const char* backslash = std::strrchr(path, '\\');
        if (backslash != nullptr && (separator == nullptr || backslash > separator))
        {
            separator = backslash;
        }
        if (separator != nullptr)
        {
            if (Handle<Tvr::AssetDatabase> assets = FromCurrent(&AppRoot::GetAssetDatabase); assets.Valid())
            {
                const std::string folder(path, static_cast<size_t>(separator - path) + 1);
                assets->SetAssetDirectory(folder.c_str());
            }
        }
    }

    bool loaded = false;
    Handle<AppRoot> root = Tvr::GetAppRoot();
    if (root.Valid() && root->GetProject().Valid() && path != nullptr)
    {
        loaded = root->GetProject()->Load(path, root->GetPackageStorage());
    }
    // Said once the project is in: its own statistics switch decides, and the instance that sends it is the
    // project's (before the load it was the previous project's, or at start-up none, so a project opened at
    // start-up was never counted).
    if (loaded)
    {
        Tvr::LogEventEditorOnly("Project_load");
    }

    root = Tvr::GetAppRoot();
    if (root.Valid() && root->GetMode() == AppRoot::Mode::Player && root->GetPlatform().Valid())
    {
        root->GetPlatform()->Connect();
        // A store transport cannot start before the platform's service: it is tried again now, or the
        // store player's multiplayer would never work.
        if (root->GetTransport().Valid())
        {
            root->GetTransport()->Initialize();
        }
    }
    return loaded;
}

bool LoadScene(const char* path)
{
    Tvr::LogEventEditorOnly("Load_scene");
    Handle<Tvr::SceneManager> scenes = FromCurrent(&AppRoot::GetSceneManager);
    if (!scenes.Valid())
    {
        return false;
    }
    Handle<Tvr::SceneAsset> asset = scenes->PreloadScene(path, true);
    // A file that is missing or empty still leaves a registered asset behind; it holds no scene, so
    // nothing is selected and the camera stays where it is.
    if (!asset.Valid() || asset->IsLoadFailed() || !asset->Loaded())
    {
        return false;
    }
    scenes->ConstructScene(asset);
    if (!asset->Constructed())
    {
        return false;
    }
    scenes->SelectScene(asset);
    if (Handle<Tvr::CameraManager> camera = FromCurrent(&AppRoot::GetCameraManager); camera.Valid())
    {
        camera->ResetZoom();
        camera->ResetPan();
    }
    return true;
}

ProjectInfo GetProjectInfo()
{
    ProjectInfo info;
    Handle<Tvr::Project> project = FromCurrent(&AppRoot::GetProject);
    if (!project.Valid())
    {
        return info;
    }
    info.title = project->GetTitle();
    info.company = project->GetCompany();
    info.copyright = project->GetCopyright();
    info.startScenePath = project->GetStartScenePath();
    info.originLocation = static_cast<uint32_t>(project->GetOriginLocation());
    info.resizeBehaviour = project->GetResizeBehavior();
    info.reserved = 0;
    info.rulerUnits = project->GetRulerUnits();
    info.gridUnits = project->GetGridUnits();
    info.antiAliasing = project->GetAntiAliasing();
    info.usageStatisticsEnabled = project->GetUsageStatisticsEnabled();
    return info;
}

void SetInternalAssetDirectoryPath(const char* path)
{
    Tvr::AssetDatabase::SetInternalAssetDirectory(path);
}

void SetSaveGamePath(const char* path)
{
    if (Handle<Tvr::SaveGameManager> saves = FromCurrent(&AppRoot::GetSaveGameManager); saves.Valid())
    {
        saves->SetSaveGamePath(path);
    }
}

/* Frame and time */

void RunFrame()
{
    if (Tvr::LoopbackBus* bus = Tvr::GetExistingLoopbackBus(); bus != nullptr)
    {
        const float milliseconds = GetSecondsSinceStart() * 1000.0f;
        // Truncated toward zero; a clock that is not a plain non-negative number leaves the bus at 0.
        bus->SetCurrentTimeMs(std::isfinite(milliseconds) && milliseconds > 0.0f ? static_cast<uint64_t>(milliseconds)
                                                                                 : 0);
    }
    Tvr::RunFrameSteps(false);
}

#ifdef TVR_EDITOR_BUILD
void RunFrame(bool paused, bool advanceOneFrame)
{
    Tvr::RunFrameSteps(paused && !advanceOneFrame);
}
#endif

float GetSecondsSinceStart()
{
    Handle<Tvr::TimeManager> time = FromCurrent(&AppRoot::GetTimeManager);
    return time.Valid() ? time->SecondsSinceStart() : 0.0f;
}

uint64_t GetTimeInNanoseconds()
{
    return Tvr::TimeManager::Nanoseconds();
}

void SetFixedDelta(float delta)
{
    if (Handle<Tvr::TimeManager> time = FromCurrent(&AppRoot::GetTimeManager); time.Valid())
    {
        time->SetFixedDelta(delta);
    }
}

void DisposeEngine()
{
    Handle<AppRoot> root = Tvr::GetAppRoot();
    if (root.Valid())
    {
        const int pool = root->GetPool();
        root.Clear();
        AppRoot::DeleteInstance(pool);
    }
}

/* Input */

void MouseDownEvent(float x, float y, int button)
{
    if (Handle<Tvr::InputManager> input = FromCurrent(&AppRoot::GetInputManager); input.Valid())
    {
        input->MouseDownEvent(x, y, button);
    }
}

void MouseUpEvent(float x, float y, bool doubleClick, int button)
{
    if (Handle<Tvr::InputManager> input = FromCurrent(&AppRoot::GetInputManager); input.Valid())
    {
        input->MouseUpEvent(x, y, doubleClick, button);
    }
}

void MouseDragEvent(float x, float y, float dx, float dy, int button)
{
    if (Handle<Tvr::InputManager> input = FromCurrent(&AppRoot::GetInputManager); input.Valid())
    {
        input->MouseDragEvent(x, y, dx, dy, button);
    }
}

void MouseMovedEvent(float x, float y, float dx, float dy)
{
    if (Handle<Tvr::InputManager> input = FromCurrent(&AppRoot::GetInputManager); input.Valid())
    {
        input->MouseMoveEvent(x, y, dx, dy);
    }
}

void MouseScrolledEvent(float amount)
{
    if (Handle<Tvr::InputManager> input = FromCurrent(&AppRoot::GetInputManager); input.Valid())
    {
        input->MouseScrollEvent(amount);
    }
}

void KeyDown(uint64_t key)
{
    if (Handle<Tvr::InputManager> input = FromCurrent(&AppRoot::GetInputManager); input.Valid())
    {
        input->KeyDownEvent(key);
    }
}

void KeyUp(uint64_t key)
{
    if (Handle<Tvr::InputManager> input = FromCurrent(&AppRoot::GetInputManager); input.Valid())
    {
        input->KeyUpEvent(key);
    }
}

void TypedKeys(const char* text)
{
    if (Handle<Tvr::InputManager> input = FromCurrent(&AppRoot::GetInputManager); input.Valid())
    {
        input->TypingEvent(text);
    }
}

void ControllerButtonState(int controller, int button, bool pressed)
{
    if (Handle<Tvr::InputManager> input = FromCurrent(&AppRoot::GetInputManager); input.Valid())
    {
        input->SetControllerButtonState(controller, static_cast<Tvr::ControllerButton>(button), pressed);
    }
}

void ControllerAxisMoved(int controller, int axis, float value)
{
    if (Handle<Tvr::InputManager> input = FromCurrent(&AppRoot::GetInputManager); input.Valid())
    {
        input->SetControllerAxisState(controller, static_cast<Tvr::ControllerAxis>(axis), value);
    }
}

/* Mouse pointer over the stage */

void SetMouseVisibilityInStage(bool visible)
{
    if (Handle<Tvr::InputManager> input = FromCurrent(&AppRoot::GetInputManager); input.Valid())
    {
        input->SetMouseVisibility(visible);
    }
}

bool GetMouseVisibilityInStage()
{
    Handle<Tvr::InputManager> input = FromCurrent(&AppRoot::GetInputManager);
    return input.Valid() ? input->GetMouseVisibility() : false;
}

void SetMouseInStage(bool inside)
{
    if (Handle<Tvr::InputManager> input = FromCurrent(&AppRoot::GetInputManager); input.Valid())
    {
        input->SetMouseInStage(inside);
    }
}

bool GetMouseInStage()
{
    return true;
}

/* Window and viewport */

void SetWindowSize(int width, int height)
{
    if (Handle<Tvr::Device> device = FromCurrent(&AppRoot::GetDevice); device.Valid())
    {
        device->SetWindowSize({static_cast<float>(width), static_cast<float>(height)});
    }
}

void GetWindowSize(int* width, int* height)
{
    Handle<Tvr::Device> device = FromCurrent(&AppRoot::GetDevice);
    if (!device.Valid())
    {
        return;
    }
    const Tvr::Vector2 size = device->GetWindowSize();
    if (width != nullptr)
    {
        *width = static_cast<int>(size.x);
    }
    if (height != nullptr)
    {
        *height = static_cast<int>(size.y);
    }
}

void GetViewportScaleAndOffset(float* scaleX, float* scaleY, float* offsetX, float* offsetY)
{
    Handle<Tvr::Device> device = FromCurrent(&AppRoot::GetDevice);
    if (!device.Valid())
    {
        return;
    }
    Tvr::Vector2 scale;
    Tvr::Vector2 offset;
    device->GetViewportScaleAndOffset(&scale, &offset);
    if (scaleX != nullptr)
    {
        *scaleX = scale.x;
    }
    if (scaleY != nullptr)
    {
        *scaleY = scale.y;
    }
    if (offsetX != nullptr)
    {
        *offsetX = offset.x;
    }
    if (offsetY != nullptr)
    {
        *offsetY = offset.y;
    }
}

void ViewportPixelsToWorld(float x, float y, float* worldX, float* worldY)
{
    Handle<Tvr::CameraManager> camera = FromCurrent(&AppRoot::GetCameraManager);
    if (!camera.Valid())
    {
        return;
    }
    const Tvr::Vector2 world = camera->WindowSpaceToStageSpace({x, y});
    if (worldX != nullptr)
    {
        *worldX = world.x;
    }
    if (worldY != nullptr)
    {
        *worldY = world.y;
    }
}

void GetViewportSize(int* width, int* height)
{
    Handle<Tvr::Project> project = FromCurrent(&AppRoot::GetProject);
    if (!project.Valid())
    {
        return;
    }
    if (width != nullptr)
    {
        *width = project->GetStageWidth();
    }
    if (height != nullptr)
    {
        *height = project->GetStageHeight();
    }
}

void GetViewportSides(float* left, float* top, float* right, float* bottom)
{
    Handle<Tvr::Device> device = FromCurrent(&AppRoot::GetDevice);
    if (!device.Valid())
    {
        return;
    }
    const Tvr::Vector2 bottomLeft = device->GetViewportBottomLeft();
    const Tvr::Vector2 topRight = device->GetViewportTopRight();
    if (left != nullptr)
    {
        *left = bottomLeft.x;
    }
    if (top != nullptr)
    {
        *top = topRight.y;
    }
    if (right != nullptr)
    {
        *right = topRight.x;
    }
    if (bottom != nullptr)
    {
        *bottom = bottomLeft.y;
    }
}

/* Other services */

void OpenURL(const char* url)
{
    Tvr::LogEventEditorOnly("Open_URL");
    if (Handle<Tvr::Device> device = FromCurrent(&AppRoot::GetDevice); device.Valid())
    {
        device->OpenURL(url);
    }
}

// The whole output of the current instance halts and continues where it was (an unfocused player).
void PauseSound()
{
    if (Handle<Tvr::SoundManager> sound = FromCurrent(&AppRoot::GetSoundManager); sound.Valid())
    {
        sound->PauseAllSound();
    }
}

void ResumeSound()
{
    if (Handle<Tvr::SoundManager> sound = FromCurrent(&AppRoot::GetSoundManager); sound.Valid())
    {
        sound->ResumeAllSound();
    }
}

void ResetGraphicsContext()
{
    if (Handle<Tvr::RenderContext> render = FromCurrent(&AppRoot::GetRenderContext); render.Valid())
    {
        render->Reset();
    }
}

void EnableDebugTools(bool enable)
{
    Handle<Tvr::SceneManager> scenes = FromCurrent(&AppRoot::GetSceneManager);
    if (!scenes.Valid() || !scenes->GetCurrentSceneAsset().Valid())
    {
        return;
    }
    if (Handle<Tvr::Scene> scene = scenes->GetCurrentSceneAsset()->GetScene(); scene.Valid())
    {
        scene->SetDebugToolsEnabled(enable);
    }
}

/* Callback setters */

void SetLoggerCallbacks(Tvr::Tvr_Callback_Logger log, Tvr::Tvr_Callback_LoggerError error)
{
    Tvr::SetLogCallbacks(log, error);
}

void SetTextureUploadCallback(Tvr::Tvr_Callback_TextureUpload callback)
{
    Tvr::HostCallbacks::Set(&Tvr::HostCallbacks::mTextureUpload, callback);
}

void SetTextureUpdateCallback(Tvr::Tvr_Callback_TextureUpdate callback)
{
    Tvr::HostCallbacks::Set(&Tvr::HostCallbacks::mTextureUpdate, callback);
}

void SetTextureReleaseCallback(Tvr::Tvr_Callback_TextureRelease callback)
{
    Tvr::HostCallbacks::Set(&Tvr::HostCallbacks::mTextureRelease, callback);
}

void SetDrawMeshesCallback(Tvr::Tvr_Callback_DrawMeshes callback)
{
    Tvr::HostCallbacks::Set(&Tvr::HostCallbacks::mDrawMeshes, callback);
}

void SetVertexBufferChangedCallback(Tvr::Tvr_Callback_VertexBufferChanged callback)
{
    Tvr::HostCallbacks::Set(&Tvr::HostCallbacks::mVertexBufferChanged, callback);
}

void SetClearGraphicsContextCallback(Tvr::Tvr_Callback_ClearGraphicsContext callback)
{
    Tvr::HostCallbacks::Set(&Tvr::HostCallbacks::mClearGraphicsContext, callback);
}

void SetRenderContextCreatedCallback(Tvr::Tvr_Callback_RenderContextCreated callback)
{
    Tvr::HostCallbacks::Set(&Tvr::HostCallbacks::mRenderContextCreated, callback);
}

void SetRenderContextDestroyedCallback(Tvr::Tvr_Callback_RenderContextDestroyed callback)
{
    Tvr::HostCallbacks::Set(&Tvr::HostCallbacks::mRenderContextDestroyed, callback);
}

void SetZoomChangedCallback(Tvr::Tvr_Callback_ZoomChanged callback)
{
    Tvr::CameraManager::SetZoomChangedCallback(callback);
}

void SetPanCenterChangedCallback(Tvr::Tvr_Callback_PanCenterChanged callback)
{
    Tvr::CameraManager::SetPanCenterChangedCallback(callback);
}

void SetOpenURLCallback(Tvr::Tvr_Callback_OpenURL callback)
{
    Tvr::Device::SetOpenURLCallback(callback);
}

void SetSetWindowModeCallback(Tvr::Tvr_Callback_SetWindowMode callback)
{
    Tvr::Device::SetSetWindowModeCallback(callback);
}

void SetGetWindowModeCallback(Tvr::Tvr_Callback_GetWindowMode callback)
{
    Tvr::Device::SetGetWindowModeCallback(callback);
}

void SetQuitCallback(Tvr::Tvr_Callback_Quit callback)
{
    Tvr::Device::SetQuitCallback(callback);
}
