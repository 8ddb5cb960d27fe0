// The interface's foundations: finding objects by identifier, the current instance's managers, the
// usage-event gate and the shared helpers the operation families stand on.
#include "editor/interface/AccountManager.h"
#include "editor/interface/AnalyticsManager.h"
#include "editor/interface/EditorInterface.h"
#include "editor/interface/InterfaceInternal.h"
#include "editor/undo/UndoManager.h"
#include "editor/undo/UndoObjects.h"
#include "engine/app/AppRoot.h"
#include "engine/components/RenderBoundsComponent.h"
#include "engine/core/ObjectTracker.h"
#include "engine/data/ListDatabase.h"
#include "engine/game/Project.h"
#include "engine/network/NetworkManager.h"
#include "engine/network/NetworkSync.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SelectionManager.h"
#include "engine/setup/AppRootSetup.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace Tvr
{
namespace
{
// 4,194,304 bytes, set on the network manager of each editor instance in InstallEditorManagers.
constexpr size_t kEditorResponseLimit = 4 * 1024 * 1024;

// One callback for the whole process, not one per instance. It is null until
// SetSceneChangedCallback is called, and a later call replaces the earlier one.
InterfaceSceneChangedCallback sSceneChanged = nullptr;

// The gate in front of the tracking functions: it gives a manager only when the current instance
// has a project whose usage statistics are switched on. Callers still test the handle, as the
// instance may have no manager.
Handle<AnalyticsManager> CountingAnalyticsManager()
{
    Handle<AppRoot> root = CurrentRoot();
    if (!root.Valid() || !root->GetProject().Valid() || !root->GetProject()->GetUsageStatisticsEnabled())
    {
        return Handle<AnalyticsManager>();
    }
    return root->GetAnalyticsManager();
}
} // namespace

Handle<AppRoot> CurrentRoot()
{
    return FindCurrentAppRoot();
}

bool IsEditorInstance()
{
    Handle<AppRoot> root = CurrentRoot();
    return root.Valid() && root->GetMode() == AppRoot::Mode::Editor;
}

// The current instance is tried first, which settles the usual case. While a player's instance is
// current, the pools are searched from 0 upwards and the first root in editor mode is taken; with
// none the handle is empty.
Handle<AppRoot> EditorRoot()
{
    Handle<AppRoot> current = CurrentRoot();
    if (current.Valid() && current->GetMode() == AppRoot::Mode::Editor)
    {
        return current;
    }
    const int pools = ObjectTracker::GetInstance()->GetPoolCount();
    for (int pool = 0; pool < pools; ++pool)
    {
        AppRoot* root = AppRoot::FindInstance(pool);
        // A pool without a root gives null here, so the pointer is tested before its mode is read.
        if (root != nullptr && root->GetMode() == AppRoot::Mode::Editor)
        {
            return Handle<AppRoot>(root);
        }
    }
    return Handle<AppRoot>();
}

Handle<Scene> CurrentScene()
{
    Handle<AppRoot> root = CurrentRoot();
    Handle<SceneManager> scenes = root.Valid() ? root->GetSceneManager() : Handle<SceneManager>();
    return scenes.Valid() ? scenes->GetCurrentScene() : Handle<Scene>();
}

Handle<SelectionManager> CurrentSelection()
{
    Handle<AppRoot> root = CurrentRoot();
    return root.Valid() ? root->GetSelectionManager() : Handle<SelectionManager>();
}

// Returns a list of its own, in selection order and without empty handles, so callers can use each
// entry unchecked and may change the selection while they loop.
std::vector<Handle<GameObject>> SelectedGameObjects()
{
    std::vector<Handle<GameObject>> objects;
    Handle<SelectionManager> selection = CurrentSelection();
    if (selection.Valid())
    {
        for (const Handle<GameObject>& object : selection->GetSelectedObjects())
        {
            if (object.Valid())
            {
                objects.push_back(object);
            }
        }
    }
    return objects;
}

Handle<Object> FindObjectByUniqueID(uint64_t identifier)
{
    ObjectTracker* tracker = ObjectTracker::GetInstance();
    Object* found = nullptr;
    {
        ScopedObjectMutex lock(tracker->GetMutex());
        // An identifier packs the pool in the upper 32 bits and the slot in the lower:
        // 0x0000000200000005 is slot 5 of pool 2. A half with its top bit set turns negative as a
        // signed number and is refused below.
        const auto pool = static_cast<int32_t>(identifier >> 32);
        const auto slot = static_cast<int32_t>(identifier & 0xFFFFFFFFu);
        // The slot is checked before it is read, and both calls are the variants for a caller that
        // already holds the tracker's mutex.
        if (pool >= 0 && slot >= 0 && tracker->IsValidLocked(slot, pool))
        {
            found = tracker->GetObjectLocked(slot, pool);
        }
    }
    return Handle<Object>(found);
}

Handle<GameObject> FindGameObjectByUniqueID(uint64_t identifier)
{
    // Identifiers are not typed: one naming a live component or record must not pass as a game object.
    const auto pool = static_cast<int32_t>(identifier >> 32);
    // The halves are split off only for the range check; the whole identifier is what goes on to
    // the typed lookup.
    const auto slot = static_cast<int32_t>(identifier & 0xFFFFFFFFu);
    if (pool < 0 || slot < 0)
    {
        return Handle<GameObject>();
    }
    return FindGameObjectByID(identifier);
}

void SetRenderBoundsValue(const Handle<GameObject>& object, int32_t value)
{
    Handle<RenderBoundsComponent> bounds =
        object.Valid() ? object->GetComponent<RenderBoundsComponent>() : Handle<RenderBoundsComponent>();
    if (bounds.Valid())
    {
        bounds->SetBoundsMode(value);
    }
}

void SelectOnly(const Handle<GameObject>& object)
{
    Handle<SelectionManager> selection = CurrentSelection();
    if (selection.Valid())
    {
        selection->SetSelection(object);
    }
}

Handle<GameObject> CreateGameObjectInCurrentScene(const char* undoTitle)
{
    TrackAnalyticsEvent("Scene_create_game_object");
    Handle<Scene> scene = CurrentScene();
    // No object is made without a current scene; the event has been sent by then, and the caller
    // must be ready for an empty handle.
    if (!scene.Valid())
    {
        return Handle<GameObject>();
    }
    Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(scene->GetPool()));
    object->SetPosition(Vector2(0.0f, 0.0f));
    // The bounds component has to exist before the next line, as SetRenderBoundsValue does nothing
    // on an object without one.
    object->AddComponent<RenderBoundsComponent>();
    SetRenderBoundsValue(object, 1);
    // The object joins the scene before it is selected and recorded, so the undo record is made
    // for an object already in place. The shell is told last, when all of this is done.
    scene->AddObject(object);
    SelectOnly(object);
    RecordObjectsCreated({object}, undoTitle);
    NotifySceneChanged();
    return object;
}

void TrackAnalyticsEvent(const char* name)
{
    Handle<AnalyticsManager> analytics = CountingAnalyticsManager();
    if (analytics.Valid())
    {
        analytics->TrackEvent(name, true);
    }
}

void TrackAnalyticsEventWithValue(const char* name, int32_t value)
{
    Handle<AnalyticsManager> analytics = CountingAnalyticsManager();
    if (analytics.Valid())
    {
        analytics->TrackEventWithValue(name, value, true);
    }
}

void QueueOncePerSessionAnalyticsEvent(const char* name)
{
    Handle<AnalyticsManager> analytics = CountingAnalyticsManager();
    if (analytics.Valid())
    {
        analytics->TrackOncePerSession(name);
    }
}

// Goes to the manager directly and not through the project's gate, so it needs no open project.
void FlushAnalyticsEvents()
{
    Handle<AppRoot> root = CurrentRoot();
    Handle<AnalyticsManager> analytics = root.Valid() ? root->GetAnalyticsManager() : Handle<AnalyticsManager>();
    if (analytics.Valid())
    {
        analytics->Flush();
    }
}

void MakeAnalyticsClientId(char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
    {
        return;
    }
    // The identifier is this value and the time in seconds, each padded to ten digits, the most a
    // 32-bit number needs. It comes to 21 characters, so a buffer of 22 holds it whole with its
    // terminator; snprintf cuts it short in a smaller one.
    const uint32_t mixed = MakeAnalyticsMixedValue();
    const auto now = static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr)) & 0xFFFFFFFFu);
    std::snprintf(buffer, size, "%010u.%010u", mixed, now);
}

std::string FileStemFromPath(const char* path)
{
    if (path == nullptr)
    {
        return std::string();
    }
    // Both separators: project data written on another system may carry backslashes.
    std::string name = path;
    // The folders go first: in "a.b/scene" the only point belongs to a folder, and cutting there
    // first would leave "a".
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
    {
        name.erase(0, slash + 1);
    }
    // Only the last extension is dropped: "maps/intro.v2.json" gives "intro.v2". A name whose only
    // point is its first character gives an empty string.
    const size_t point = name.rfind('.');
    if (point != std::string::npos)
    {
        name.erase(point);
    }
    return name;
}

// Picks the lists by where they live: 0 the current scene, 1 the project, 3 one game object, 5 the
// network sync. The owner's identifier is read for kind 3 alone. An unlisted kind, or a source
// that isn't there, gives an empty handle.
Handle<ListDatabase> GetListDatabaseForSource(int kind, uint64_t ownerIdentifier)
{
    Handle<AppRoot> root = CurrentRoot();
    switch (kind)
    {
    case 0:
    {
        Handle<Scene> scene = CurrentScene();
        return scene.Valid() ? scene->GetListDatabase() : Handle<ListDatabase>();
    }
    case 1:
        return root.Valid() && root->GetProject().Valid() ? root->GetProject()->GetProjectLists()
                                                          : Handle<ListDatabase>();
    case 3:
    {
        Handle<GameObject> owner = FindGameObjectByUniqueID(ownerIdentifier);
        return owner.Valid() ? owner->GetLists() : Handle<ListDatabase>();
    }
    case 5:
        return root.Valid() && root->GetNetworkSync().Valid() ? root->GetNetworkSync()->GetLists()
                                                              : Handle<ListDatabase>();
    default:
        return Handle<ListDatabase>();
    }
}

void NotifySceneChanged()
{
    // Until a shell has set its callback, changes are dropped here, so callers needn't check.
    if (sSceneChanged != nullptr)
    {
        sSceneChanged();
    }
}

void SetSceneChangedCallback(InterfaceSceneChangedCallback callback)
{
    sSceneChanged = callback;
}

namespace
{
// Runs for the first editor root and again, through the installer hook, for each later one. The
// analytics and account managers are created only where the root has none, so a repeated run on
// the same root keeps those already there.
void InstallEditorManagers(const Handle<AppRoot>& editorRoot)
{
    if (!editorRoot.Valid())
    {
        return;
    }
    InstallUndoManager(editorRoot);
    InstallExportManagers(editorRoot);
    // The editor's own requests go to its online services, whose answers are small: a service that sends
    // more is refused rather than held in memory.
    if (Handle<NetworkManager> network = editorRoot->GetNetworkManager(); network.Valid())
    {
        network->SetResponseLimit(kEditorResponseLimit);
    }
    if (!editorRoot->GetAnalyticsManager().Valid())
    {
        // Created in the root's own pool, like the account manager below.
        editorRoot->SetAnalyticsManager(
            Handle<AnalyticsManager>(ObjectTracker::CreateObject<AnalyticsManager>(editorRoot->GetPool())));
    }
    if (!editorRoot->GetAccountManager().Valid())
    {
        editorRoot->SetAccountManager(
            Handle<AccountManager>(ObjectTracker::CreateObject<AccountManager>(editorRoot->GetPool())));
    }
}
} // namespace

void InstallEditorInterface(const Handle<AppRoot>& editorRoot)
{
    if (!editorRoot.Valid())
    {
        return;
    }
    // Covers the root that exists now; the installer set next covers the ones made later. An
    // invalid root returns above, before any of the hooks are set.
    InstallEditorManagers(editorRoot);
    // Opening a project makes a new editor instance: it gets the same managers.
    SetEditorRootInstaller(&InstallEditorManagers);
    // The engine's own editor events ("Project_load", "Load_scene", ...) pass the same gate.
    SetEditorEventLogger(&TrackAnalyticsEvent);
    InstallStageToolHooks();
}
} // namespace Tvr
