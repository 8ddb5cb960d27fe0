/*
 * Runs the current scene's frames and swaps one scene for another without pulling it away from
 * under its own code. While a frame step runs, the updating flag turns construct and select calls
 * into stored requests, and Update carries them out once the flag is down. A scene change goes
 * through three calls in order: PreloadScene gets the asset, ConstructScene builds it under a
 * fresh reference monitor, and SelectScene makes it current, releases the previous asset and tells
 * the listeners. The static lookups reach the same state from a pool number and give an empty
 * handle when a link in the chain is absent.
 */
#include "engine/scene/SceneManager.h"

#include "engine/app/AppRoot.h"
#include "engine/app/ScreenEffects.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/EventManager.h"
#include "engine/core/ObjectTracker.h"
#include "engine/game/InputManager.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/ReferenceMonitor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneChangedEvent.h"

namespace Tvr
{
namespace
{
// A change asked for during the frame, taken out first: the change itself may ask for another.
Handle<SceneAsset> TakePending(Handle<SceneAsset>& pending, bool& isPending)
{
    Handle<SceneAsset> taken = pending;
    pending.Clear();
    isPending = false;
    return taken;
}
} // namespace

SceneLoadCallback sLoadStart = nullptr;
SceneLoadCallback sLoadEnd = nullptr;

SceneManager::~SceneManager() = default;

void SceneManager::Init()
{
    mSceneChangedEvent = Handle<SceneChangedEvent>(ObjectTracker::CreateObject<SceneChangedEvent>(GetPool()));
    mUpdating = false;
}

void SceneManager::Shutdown()
{
    if (mCurrentSceneAsset.Valid())
    {
        // Without a database the release is left out, but the handles below are cleared all the
        // same.
        Handle<AssetDatabase> database = AssetDatabase::ForPool(GetPool());
        if (database.Valid())
        {
            database->ReleaseAsset(HandleCast<SceneAsset, Asset>(mCurrentSceneAsset));
        }
    }
    mCurrentSceneAsset.Clear();
    mPendingSelection.Clear();
    mPendingConstruction.Clear();
    mSelectionPending = false;
    mConstructionPending = false;
    mReferenceMonitors.clear();
    if (mSceneChangedEvent.Valid())
    {
        // The event keeps the last selected scene; emptied here, it no longer leads anyone who
        // still holds the event to that scene.
        mSceneChangedEvent->SetScene(Handle<Scene>());
    }
    mSceneChangedEvent.Clear();
}

void SceneManager::SetSceneLoadCallbacks(SceneLoadCallback loadStart, SceneLoadCallback loadEnd)
{
    sLoadStart = loadStart;
    sLoadEnd = loadEnd;
}

Handle<SceneManager> SceneManager::GetForPool(int pool)
{
    const AppRoot* root = AppRoot::FindInstance(pool);
    return root != nullptr ? root->GetSceneManager() : Handle<SceneManager>();
}

Handle<GameObject> SceneManager::FindCurrentSceneObject(int pool, uint64_t persistentIdentifier)
{
    Handle<SceneManager> manager = GetForPool(pool);
    Handle<Scene> scene = manager.Valid() ? manager->GetCurrentScene() : Handle<Scene>();
    // An identifier of 0 gives an empty handle without a search.
    return scene.Valid() && persistentIdentifier != 0 ? scene->FindObjectByIdentifier(persistentIdentifier)
                                                      : Handle<GameObject>();
}

Handle<GameObject> SceneManager::GetCurrentColorChannel(int pool, uint64_t channel)
{
    Handle<SceneManager> manager = GetForPool(pool);
    Handle<Scene> scene = manager.Valid() ? manager->GetCurrentScene() : Handle<Scene>();
    return scene.Valid() ? scene->GetColorChannel(static_cast<GameObjectReference::SpecialReferenceValues>(channel))
                         : Handle<GameObject>();
}

Handle<ReferenceMonitor> SceneManager::GetTopReferenceMonitor(int pool)
{
    Handle<SceneManager> manager = GetForPool(pool);
    return manager.Valid() ? manager->GetReferenceMonitor() : Handle<ReferenceMonitor>();
}

/* Frame */

void SceneManager::Update()
{
    RunCurrentScene(&Scene::RunFrame);

    // Construction first, so that a scene built and selected in the same frame is ready when selected.
    if (mConstructionPending)
    {
        // RunCurrentScene has lowered the updating flag by now, so this call and the selection
        // below act at once instead of storing the request again.
        ConstructScene(TakePending(mPendingConstruction, mConstructionPending));
    }
    if (mSelectionPending)
    {
        SelectScene(TakePending(mPendingSelection, mSelectionPending));
    }
}

void SceneManager::RenderOnly()
{
    RunCurrentScene(&Scene::RunFrameRenderingOnly);
}

void SceneManager::RunCurrentScene(void (Scene::*step)())
{
    // This flag is what makes ConstructScene and SelectScene store their requests. It is a plain
    // bool and not a counter, so a step must not start another one: the inner call would lower the
    // flag while the outer step still runs.
    mUpdating = true;
    Handle<Scene> scene = GetCurrentScene();
    if (scene.Valid())
    {
        (scene.Get()->*step)();
    }
    mUpdating = false;
}

/* Scene changes */

Handle<SceneAsset> SceneManager::PreloadScene(const char* path, bool synchronous)
{
    if (sLoadStart != nullptr)
    {
        sLoadStart(path);
    }
    Handle<AssetDatabase> database = AssetDatabase::ForPool(GetPool());
    if (!database.Valid() || path == nullptr)
    {
        return Handle<SceneAsset>();
    }
    return database->LoadAsset<SceneAsset>(path, synchronous);
}

void SceneManager::ConstructScene(const Handle<SceneAsset>& asset)
{
    if (mUpdating)
    {
        mPendingConstruction = asset;
        mConstructionPending = true;
        return;
    }
    // The top monitor is replaced, not piled on: a stack of two goes to one and back to two, and
    // an empty stack gets its first. This comes before the asset is looked at, so a call that
    // builds nothing still starts a fresh monitor.
    if (!mReferenceMonitors.empty())
    {
        mReferenceMonitors.pop_back();
    }
    PushNewReferenceMonitor();
    // An asset that has built its scene, or is current, is left as it is, so asking twice does not
    // build twice.
    if (!asset.Valid() || asset->Constructed() || asset.Equal(mCurrentSceneAsset))
    {
        return;
    }
    asset->ConstructScene();
}

void SceneManager::SelectScene(const Handle<SceneAsset>& asset)
{
    if (mUpdating)
    {
        mPendingSelection = asset;
        mSelectionPending = true;
        return;
    }
    // An empty handle passes this test and goes on to clear the current scene. An asset without a
    // built scene stops here, before anything has been reset.
    if (asset.Valid() && !asset->Constructed())
    {
        return;
    }

    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (root.Valid())
    {
        // Render state, exclusive input receivers and screen effects may stem from the outgoing
        // scene, so they are reset before the next one is installed. Selecting the current asset
        // again resets them too.
        if (root->GetRenderContext().Valid())
        {
            root->GetRenderContext()->Reset();
        }
        if (root->GetInputManager().Valid())
        {
            root->GetInputManager()->ClearAllExclusiveReceivers();
        }
        if (root->GetScreenEffects().Valid())
        {
            root->GetScreenEffects()->Reset();
        }
    }
    Handle<AssetDatabase> database = root.Valid() ? root->GetAssetDatabase() : Handle<AssetDatabase>();

    // Selecting the asset that is already current must not release it, because it stays in use
    // below.
    if (mCurrentSceneAsset.Valid() && !mCurrentSceneAsset.Equal(asset) && database.Valid())
    {
        database->ReleaseAsset(HandleCast<SceneAsset, Asset>(mCurrentSceneAsset));
    }
    mCurrentSceneAsset = asset.Valid() ? asset : Handle<SceneAsset>();

    Handle<Scene> scene = GetCurrentScene();
    if (scene.Valid())
    {
        scene->SynchronizeSnippets();
    }
    if (mSceneChangedEvent.Valid())
    {
        // One event object serves all changes, so it has to carry the new scene before it is sent.
        // By then GetCurrentScene gives the new scene as well. The scene can be empty, and
        // receivers have to cope with that.
        mSceneChangedEvent->SetScene(scene);
        Handle<EventManager> events = root.Valid() ? root->GetEventManager() : Handle<EventManager>();
        if (events.Valid())
        {
            events->BroadcastImmediate(Handle<Event>(mSceneChangedEvent.Get()));
        }
    }
    if (database.Valid())
    {
        database->FlushAssets();
    }
    if (sLoadEnd != nullptr)
    {
        // The host is told last, after the swap, the broadcast and the flush.
        sLoadEnd(mCurrentSceneAsset.Valid() ? mCurrentSceneAsset->GetPath() : nullptr);
    }
}

Handle<Scene> SceneManager::GetCurrentScene() const
{
    return mCurrentSceneAsset.Valid() ? mCurrentSceneAsset->GetScene() : Handle<Scene>();
}

Handle<Scene> SceneManager::GetSceneByID(uint64_t identifier) const
{
    Handle<Scene> scene = GetCurrentScene();
    return scene.Valid() && scene.GetUniqueID() == identifier ? scene : Handle<Scene>();
}

/* Reference monitors */

void SceneManager::PushNewReferenceMonitor()
{
    mReferenceMonitors.emplace_back(ObjectTracker::CreateObject<ReferenceMonitor>(GetPool()));
}

void SceneManager::PopReferenceMonitor(bool merge)
{
    if (mReferenceMonitors.empty())
    {
        return;
    }
    // This handle keeps the popped monitor at hand after its list entry is gone, as the merge
    // needs both it and the new top.
    const Handle<ReferenceMonitor> popped = mReferenceMonitors.back();
    mReferenceMonitors.pop_back();
    // With a single monitor on the stack there is nothing below to merge into, and the pop just
    // removes it.
    if (merge && popped.Valid() && !mReferenceMonitors.empty() && mReferenceMonitors.back().Valid())
    {
        mReferenceMonitors.back()->AddAll(popped);
    }
}

Handle<ReferenceMonitor> SceneManager::GetReferenceMonitor() const
{
    return mReferenceMonitors.empty() ? Handle<ReferenceMonitor>() : mReferenceMonitors.back();
}
} // namespace Tvr
