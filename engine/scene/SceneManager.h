#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <list>

namespace Tvr
{
class GameObject;
class ReferenceMonitor;
class Scene;
class SceneAsset;
class SceneChangedEvent;

// Called with a scene's path when it starts loading (load start) and with the new current scene's path,
// or null, after the current scene changed (load end). Process-wide; null until a host installs them.
using SceneLoadCallback = void (*)(const char* path);
extern SceneLoadCallback sLoadStart;
extern SceneLoadCallback sLoadEnd;

// Owns the current scene of an engine instance and applies scene changes between frames. Main thread.
//
// A construction or selection requested while the current scene's frame runs (an action inside the
// frame, typically) is only recorded, one of each kind, the later request replacing the earlier. When
// the frame is over the construction is carried out first, then the selection.
class SceneManager : public Object
{
public:
    ~SceneManager() override;
    // Creates the scene-changed event.
    void Init() override;
    // Releases the current scene asset while the engine instance still exists.
    void Shutdown() override;

    static void SetSceneLoadCallbacks(SceneLoadCallback loadStart, SceneLoadCallback loadEnd);

    // One engine frame of the current scene, then the construction and selection requested during it.
    void Update();
    // Draws the current scene without advancing it. Requests made meanwhile wait for the next Update.
    void RenderOnly();

    // Starts loading the scene file; empty for a "list:" or "text:" reference.
    Handle<SceneAsset> PreloadScene(const char* path, bool synchronous);
    // Builds the asset's scene. Always begins a fresh reference monitor, which stays on the stack so that
    // the references made while the scene is read and while it runs register with it.
    void ConstructScene(const Handle<SceneAsset>& asset);
    // Makes a constructed scene asset current; an empty handle clears the current scene. An asset that
    // has not built its scene (not loaded yet, or an empty file) changes nothing.
    void SelectScene(const Handle<SceneAsset>& asset);

    Handle<SceneAsset> GetCurrentSceneAsset() const { return mCurrentSceneAsset; }
    Handle<Scene> GetCurrentScene() const;
    // The current scene when its engine identifier is the one given: objects of any other scene do not
    // reach their scene.
    Handle<Scene> GetSceneByID(uint64_t identifier) const;
    bool IsUpdating() const { return mUpdating; }
    bool HasPendingSelection() const { return mSelectionPending; }
    bool HasPendingConstruction() const { return mConstructionPending; }

    /* Reference monitors */
    void PushNewReferenceMonitor();
    // With merge set, the popped monitor's references pass to the monitor below it, if there is one.
    void PopReferenceMonitor(bool merge);
    // The top of the stack; empty on an empty stack.
    Handle<ReferenceMonitor> GetReferenceMonitor() const;
    size_t GetReferenceMonitorCount() const { return mReferenceMonitors.size(); }

    // The scene manager of the pool's engine instance; empty when there is none.
    static Handle<SceneManager> GetForPool(int pool);
    // The object of the pool's current scene (the one built from the current scene asset) whose
    // persistent identifier is the value; empty when there is no such scene or object.
    static Handle<GameObject> FindCurrentSceneObject(int pool, uint64_t persistentIdentifier);
    // The current scene's object on a colour channel (5 to 14, or 1024 plus a custom channel index).
    static Handle<GameObject> GetCurrentColorChannel(int pool, uint64_t channel);
    // The top of the pool's scene manager's monitor stack; empty without a manager or on an empty stack.
    static Handle<ReferenceMonitor> GetTopReferenceMonitor(int pool);

private:
    // Runs the current scene's frame step, held for the whole step: a selection made inside it must not
    // destroy the running scene.
    void RunCurrentScene(void (Scene::*step)());
    Handle<SceneAsset> mCurrentSceneAsset;
    // A request made while a frame runs waits here until the frame is over.
    Handle<SceneAsset> mPendingSelection;
    Handle<SceneAsset> mPendingConstruction;
    // Whether the slots hold a request: selecting an empty handle (clearing the scene) is one too.
    bool mSelectionPending = false;
    bool mConstructionPending = false;
    Handle<SceneChangedEvent> mSceneChangedEvent;
    // The last element is the top.
    std::list<Handle<ReferenceMonitor>> mReferenceMonitors;
    bool mUpdating = false;
};
} // namespace Tvr
