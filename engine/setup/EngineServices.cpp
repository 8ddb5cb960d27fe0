#include "engine/setup/EngineServices.h"

#include "engine/actions/SetupSaveGameUIAction.h"
#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SoundAsset.h"
#include "engine/components/TextComponent.h"
#include "engine/core/DebugManager.h"
#include "engine/core/ExpressionUtils.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/ListServices.h"
#include "engine/data/VariableDatabase.h"
#include "engine/data/VariableScopes.h"
#include "engine/game/ClockChoice.h"
#include "engine/game/Project.h"
#include "engine/network/NetworkSync.h"
#include "engine/processors/TextProcessor.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/sound/SoundManager.h"

#include <functional>
#include <type_traits>

namespace Tvr
{
namespace
{
// What the owner's getter gives, or an empty value (an empty handle, 0) when there is no owner.
template <class Owner, class Getter> auto FromOwner(const Handle<Owner>& owner, Getter getter)
{
    using Result = std::decay_t<std::invoke_result_t<Getter, Owner&>>;
    return owner.Valid() ? Result(std::invoke(getter, *owner.Get())) : Result();
}

Handle<Scene> CurrentSceneOf(int pool)
{
    return FromOwner(FromOwner(AppRoot::GetInstance(pool), &AppRoot::GetSceneManager), &SceneManager::GetCurrentScene);
}

Handle<NetworkSync> NetworkSyncOf(int pool)
{
    return FromOwner(AppRoot::GetInstance(pool), &AppRoot::GetNetworkSync);
}

/* Variable scopes */

void SetReferenceValue(const Handle<GameObjectReference>& reference, uint64_t value)
{
    if (reference.Valid())
    {
        reference->SetValue(value);
    }
}

// The scene file's flag is process-wide: only one scene is read at a time, on the main thread.
bool IsReadingScene(int)
{
    return SceneFile::IsLoadInProgress();
}

Handle<VariableDatabase> (*sCopiedSceneVariablesSource)(int pool) = nullptr;

// The editor layer's copy of the scene variables taken with the last copied objects; none in the players.
Handle<VariableDatabase> CopiedSceneVariables(int pool)
{
    return sCopiedSceneVariablesSource != nullptr ? sCopiedSceneVariablesSource(pool) : Handle<VariableDatabase>();
}

VariableScopes::Access RealVariableScopes()
{
    VariableScopes::Access access;
    access.actionParameters = [](int pool)
    { return FromOwner(FindActionMonitor(pool), &ActionMonitor::GetParameterDatabase); };
    access.sceneVariables = [](int pool) { return FromOwner(CurrentSceneOf(pool), &Scene::GetSceneVariables); };
    access.projectVariables = [](int pool) { return FromOwner(FindProject(pool), &Project::GetProjectVariables); };
    access.systemVariables = [](int pool) { return FromOwner(FindProject(pool), &Project::GetGlobalVariables); };
    access.networkVariables = [](int pool) { return FromOwner(NetworkSyncOf(pool), &NetworkSync::GetVariables); };
    access.findSceneObject = &SceneManager::FindCurrentSceneObject;
    access.objectVariables = [](const Handle<GameObject>& object)
    { return FromOwner(object, &GameObject::GetVariables); };
    access.objectParent = [](const Handle<GameObject>& object) { return FromOwner(object, &GameObject::GetParent); };
    access.objectName = [](const Handle<GameObject>& object) { return FromOwner(object, &GameObject::GetName); };
    access.referenceValue = [](const Handle<GameObjectReference>& reference)
    { return FromOwner(reference, &GameObjectReference::GetValue); };
    access.setReferenceValue = &SetReferenceValue;
    access.createMonitoredReference = &GameObjectReference::CreateMonitoredReference;
    access.isReadingScene = &IsReadingScene;
    access.copiedSceneVariables = &CopiedSceneVariables;
    return access;
}

/* List services */

ListServices RealListServices()
{
    ListServices services;
    services.getCurrentSceneLists = [](int pool) { return FromOwner(CurrentSceneOf(pool), &Scene::GetListDatabase); };
    services.getProjectLists = [](int pool) { return FromOwner(FindProject(pool), &Project::GetProjectLists); };
    services.getSessionLists = [](int pool) { return FromOwner(NetworkSyncOf(pool), &NetworkSync::GetLists); };
    services.getObjectLists = [](const Handle<GameObject>& object) { return FromOwner(object, &GameObject::GetLists); };
    services.getObjectPersistentID = [](const Handle<GameObject>& object)
    { return FromOwner(object, &GameObject::GetPersistentIdentifier); };
    services.getObjectIDFromReference = &GetObjectIDFromReference;
    services.setReferenceFromObjectID = &SetGameObjectReferenceFromObjectID;
    return services;
}

/* Debug manager */

Handle<AppRoot> InstanceForDebugging(int pool)
{
    return pool == DebugManager::kCurrentInstance ? FindCurrentAppRoot() : AppRoot::GetInstance(pool);
}

void PauseActions(int pool)
{
    Handle<AppRoot> root = InstanceForDebugging(pool);
    Handle<ActionMonitor> monitor = FromOwner(root, &AppRoot::GetActionMonitor);
    if (monitor.Valid())
    {
        monitor->PauseExecution();
    }
}

DebugManager::Services RealDebugServices()
{
    DebugManager::Services services;
    services.mPauseActions = &PauseActions;
    services.mFindDebugManager = [](int pool)
    { return FromOwner(InstanceForDebugging(pool), &AppRoot::GetDebugManager); };
    services.mFindTimeManager = [](int pool)
    { return FromOwner(InstanceForDebugging(pool), &AppRoot::GetTimeManager); };
    return services;
}

/* Project and assets */

// The open scene keeps its look: its content moves with the project's origin.
void MoveCurrentSceneOrigin(int pool, OriginLocation location)
{
    Handle<Scene> scene = CurrentSceneOf(pool);
    if (scene.Valid())
    {
        scene->SetOrigin(location);
    }
}

Handle<AssetImportSettings> ProjectImportSettings(int pool, const char* path)
{
    Handle<AssetImportSettings> settings;
    Handle<Project> project = FindProject(pool);
    if (project.Valid())
    {
        // The project keeps its records as plain objects; every one of them is import settings.
        static_cast<HandleBase&>(settings) = project->GetImportSettingsForFile(path);
    }
    return settings;
}

/* Text boxes' sounds */

// The sound manager of the instance and the sound at the path, loaded now so that it plays this frame;
// false when either is missing or the sound did not load.
bool FindSound(int pool, const char* path, Handle<SoundManager>& manager, Handle<SoundAsset>& sound)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    manager = FromOwner(root, &AppRoot::GetSoundManager);
    Handle<AssetDatabase> database = AssetDatabase::ForPool(pool);
    if (!manager.Valid() || !database.Valid() || path == nullptr || path[0] == '\0')
    {
        return false;
    }
    sound = database->LoadAsset<SoundAsset>(path, true);
    return sound.Valid() && sound->Loaded();
}

void PlayKeySound(int pool, const char* path, double volume)
{
    Handle<SoundManager> manager;
    Handle<SoundAsset> sound;
    if (!FindSound(pool, path, manager, sound))
    {
        return;
    }
    const int channel = manager->Play(sound, SoundManager::SoundEffect);
    if (channel >= 0)
    {
        manager->SetVolume(channel, ValueReference(volume));
    }
}

// A page's voice line replaces the one before it in the text voice slot.
void PlayVoiceLine(int pool, const char* path)
{
    constexpr int kTextVoiceSlot = 1;
    constexpr float kCrossFadeSeconds = 0.1f;
    Handle<SoundManager> manager;
    Handle<SoundAsset> sound;
    if (FindSound(pool, path, manager, sound))
    {
        manager->PlayExclusive(sound, SoundManager::Voice, kTextVoiceSlot, kCrossFadeSeconds);
    }
}

bool StoreProjectImportSettings(int pool, const char* path, const Handle<AssetImportSettings>& settings)
{
    Handle<Project> project = FindProject(pool);
    if (!project.Valid())
    {
        return false;
    }
    project->SetImportSettingsForFile(path, settings);
    return true;
}

// Save-slot time stamps go into text boxes, which the actions cannot reach themselves.
bool ShowTextInTextBox(const Handle<GameObject>& object, const char* text)
{
    Handle<TextComponent> box = object.Valid() ? object->GetComponent<TextComponent>() : Handle<TextComponent>();
    if (!box.Valid())
    {
        return false;
    }
    box->SetTextDynamic(text);
    return true;
}

bool sReporterInstalled = false;
} // namespace

void SetCopiedSceneVariablesSource(Handle<VariableDatabase> (*source)(int pool))
{
    sCopiedSceneVariablesSource = source;
}

void InstallEngineServices()
{
    VariableScopes::Install(RealVariableScopes());
    GetListServices() = RealListServices();
    DebugManager::SetServices(RealDebugServices());
    Project::SetOriginChangedHandler(&MoveCurrentSceneOrigin);
    AssetDatabase::SetImportSettingsSource(&ProjectImportSettings);
    TextProcessor::SoundHooks textSounds;
    textSounds.playKeySound = &PlayKeySound;
    textSounds.playVoice = &PlayVoiceLine;
    TextProcessor::SetSoundHooks(textSounds);
    SetupSaveGameUIAction::SetShowTextFunction(&ShowTextInTextBox);
    AssetDatabase::SetImportSettingsStore(&StoreProjectImportSettings);
    // Math errors belong in the authors' debug log, which only the editor's instances keep; the players
    // write none.
    if (!sReporterInstalled)
    {
        sReporterInstalled = true;
        ExpressionUtils::SetErrorReporter(&ReportAuthoringErrorLine);
    }
}
} // namespace Tvr
