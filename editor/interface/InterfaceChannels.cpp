// Channels (the project's custom channels, the scene's channel assignments and the names of special object
// references), import settings of asset files, the Edit menu's undo and redo, the debug log and a few single
// operations.
#include "editor/interface/EditorInterface.h"
#include "editor/interface/InterfaceInternal.h"
#include "editor/undo/UndoComponents.h"
#include "editor/undo/UndoManager.h"
#include "editor/undo/UndoProject.h"
#include "engine/app/AppRoot.h"
#include "engine/app/FileProblems.h"
#include "engine/assets/AsepriteAssetImportSettings.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AudioSetAsset.h"
#include "engine/assets/AudioSetAssetImportSettings.h"
#include "engine/assets/ImageAssetImportSettings.h"
#include "engine/components/DialogFlowComponent.h"
#include "engine/components/HitRegionComponent.h"
#include "engine/components/RenderBoundsComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/components/TextComponent.h"
#include "engine/core/Color.h"
#include "engine/core/DebugManager.h"
#include "engine/core/ObjectIdentifier.h"
#include "engine/game/Project.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"

#include <cstring>

namespace Tvr
{
namespace
{
using Special = GameObjectReference::SpecialReferenceValues;

// Custom channels are known by a slot counted from 0 and by a reference value, which is this base
// plus the slot. Slot 3, for example, has the value kFirstCustomChannel + 3. Functions here take
// one form or the other, so check which before passing a number on.
constexpr uint64_t kFirstCustomChannel = static_cast<uint64_t>(Special::FirstCustomChannel);

// An empty handle stands for both a missing root and a missing project, so callers need a single
// Valid() test before they use the result.
Handle<Project> CurrentProject()
{
    Handle<AppRoot> root = CurrentRoot();
    return root.Valid() ? root->GetProject() : Handle<Project>();
}

Handle<DebugManager> CurrentDebugManager()
{
    Handle<AppRoot> root = CurrentRoot();
    return root.Valid() ? root->GetDebugManager() : Handle<DebugManager>();
}

Handle<AssetDatabase> CurrentAssets()
{
    Handle<AppRoot> root = CurrentRoot();
    return root.Valid() ? root->GetAssetDatabase() : Handle<AssetDatabase>();
}

// Accepts 0 up to kChannelCount - 1. This is the slot form; the reference value of the same
// channel is tested by IsChannel.
bool IsCustomSlot(int32_t slot)
{
    return slot >= 0 && slot < Project::kChannelCount;
}

// Takes reference values, not slots, in two ranges with different ends: Gray itself is accepted,
// EndCustomChannel is not. Values outside both ranges are refused even if they name some other
// special reference.
bool IsChannel(int32_t channel)
{
    return (channel >= static_cast<int32_t>(Special::Red) && channel <= static_cast<int32_t>(Special::Gray)) ||
           (channel >= static_cast<int32_t>(Special::FirstCustomChannel) &&
            channel < static_cast<int32_t>(Special::EndCustomChannel));
}

// The handle is empty for a missing project, a null path and a path without settings alike;
// callers treat all three as "no settings".
Handle<AssetImportSettings> SettingsOf(const char* path)
{
    Handle<Project> project = CurrentProject();
    return project.Valid() && path != nullptr ? project->GetImportSettingsForFile(path) : Handle<AssetImportSettings>();
}

// Stores new settings of the kind for the path when it has none; true when it stored them.
template <class Kind> bool EnsureSettings(const char* path)
{
    // Settings of any kind block the creation, not just those of Kind. A path that already has
    // Aseprite settings keeps them when image settings are asked for, and the result is false.
    Handle<Project> project = CurrentProject();
    if (!project.Valid() || path == nullptr || path[0] == 0 || project->GetImportSettingsForFile(path).Valid())
    {
        return false;
    }
    Handle<AssetImportSettings> settings(static_cast<Kind*>(Kind::Factory(project->GetPool())));
    project->SetImportSettingsForFile(path, settings);
    return true;
}

// The palette registry holds the kind: a linear search of its identifiers.
bool Lists(const NameRegistryView& kinds, uint32_t typeIdentifier)
{
    for (int32_t i = 0; i < kinds.count; ++i)
    {
        if (kinds.typeIdentifiers[i] == typeIdentifier)
        {
            return true;
        }
    }
    return false;
}
} // namespace

/* Custom channels and channel assignments */

int32_t AddCustomChannel()
{
    return AddCustomChannelWithUndo();
}

// A slot that is out of range or not active is ignored before the undo function is reached, so it
// leaves no undo step. The range is tested first, so IsChannelActive only sees slots that exist.
void DeleteCustomChannel(int32_t slot)
{
    Handle<Project> project = CurrentProject();
    if (project.Valid() && IsCustomSlot(slot) && project->IsChannelActive(slot))
    {
        DeleteCustomChannelWithUndo(slot);
    }
}

void SetCustomChannelColor(int32_t slot, float red, float green, float blue, float alpha)
{
    SetCustomChannelColorWithUndo(slot, Color(red, green, blue, alpha));
}

// The result is the caller's own pointer handed back, not the name as the project holds it; it
// lives only as long as the string passed in.
const char* SetCustomChannelName(int32_t slot, const char* name)
{
    SetCustomChannelNameWithUndo(slot, name);
    return name;
}

// The numbers delivered are slots: FindSpecialReferenceByName passes them to GetCustomChannelName
// as they are and adds the base to get a reference value. The array is passed on as the project
// gave it, without a copy made here.
void GetCustomChannelIds(const int32_t*& ids, int32_t& count)
{
    // Cleared first so that without a project the caller gets null and 0 and a loop over the
    // result does nothing.
    ids = nullptr;
    count = 0;
    Handle<Project> project = CurrentProject();
    if (project.Valid())
    {
        int* channels = nullptr;
        int found = 0;
        project->GetChannelIDs(&channels, &found);
        ids = channels;
        count = found;
    }
}

// An empty string covers a missing project, a bad or inactive slot and a channel without a name,
// so it can't be used to tell whether the slot is in use.
const char* GetCustomChannelName(int32_t slot)
{
    Handle<Project> project = CurrentProject();
    if (!project.Valid() || !IsCustomSlot(slot) || !project->IsChannelActive(slot))
    {
        return "";
    }
    Handle<StringObject> name = project->GetChannelName(slot);
    return name.Valid() ? name->CString() : "";
}

// Without a project or with a slot out of range, rgba keeps what it held, so the caller should
// fill in a default first. Unlike the name, the colour is read for inactive slots too.
void GetCustomChannelColor(int32_t slot, float rgba[4])
{
    Handle<Project> project = CurrentProject();
    if (project.Valid() && IsCustomSlot(slot) && rgba != nullptr)
    {
        project->GetChannelColor(slot, rgba);
    }
}

// The channel is a reference value here: custom slot 2 must arrive as FirstCustomChannel + 2,
// because a bare 2 would not be taken as that slot.
void SetChannelAssignment(int32_t channel, uint64_t object)
{
    if (CurrentScene().Valid() && IsChannel(channel))
    {
        SetChannelAssignmentWithUndo(channel, FindGameObjectByUniqueID(object));
    }
}

// Returns 0 when there is no scene, when the value is not a channel and when no object is assigned
// to it.
uint64_t GetChannelObject(int32_t channel)
{
    Handle<Scene> scene = CurrentScene();
    if (!scene.Valid() || !IsChannel(channel))
    {
        return 0;
    }
    Handle<GameObject> object = scene->GetColorChannel(static_cast<Special>(channel));
    return object.Valid() ? object->GetUniqueID() : 0;
}

// A missing name becomes an empty string, which lets callers compare the result or read its first
// character without a null test.
const char* GetChannelDisplayName(uint64_t value)
{
    const char* name = GameObjectReference::GetReferenceValueName(value, GetCurrentInstancePool());
    return name != nullptr ? name : "";
}

// Fixed references are searched before custom channels, so a custom channel named like a fixed one
// is never found by that name. Among custom channels with equal names the first listed wins. The
// comparison is case-sensitive, and -1 means no match.
int64_t FindSpecialReferenceByName(const char* name)
{
    // An empty name has to be refused up front: values without a name display as an empty string
    // and would otherwise match it.
    if (name == nullptr || name[0] == 0)
    {
        return -1;
    }
    for (uint64_t value = static_cast<uint64_t>(Special::ThisObject); value <= static_cast<uint64_t>(Special::Gray);
         ++value)
    {
        if (std::strcmp(GetChannelDisplayName(value), name) == 0)
        {
            return IndirectReferenceToObjectID(value);
        }
    }
    const int32_t* ids = nullptr;
    int32_t count = 0;
    GetCustomChannelIds(ids, count);
    for (int32_t i = 0; ids != nullptr && i < count; ++i)
    {
        if (std::strcmp(GetCustomChannelName(ids[i]), name) == 0)
        {
            // The slot is turned into a reference value before the conversion to an object ID:
            // slot 3 is converted as kFirstCustomChannel + 3.
            return IndirectReferenceToObjectID(kFirstCustomChannel + static_cast<uint64_t>(ids[i]));
        }
    }
    return -1;
}

// Goes the opposite way to FindSpecialReferenceByName, from object ID to name. Null is returned
// both when the conversion gives 0 and when the value has no name, so a result that isn't null is
// never empty.
const char* GetIndirectReferenceName(uint64_t identifier)
{
    const uint64_t value = ObjectIDToIndirectReference(static_cast<int64_t>(identifier));
    if (value == 0)
    {
        return nullptr;
    }
    const char* name = GetChannelDisplayName(value);
    return name[0] != 0 ? name : nullptr;
}

/* Import settings */

void EnsureImageImportSettings(const char* path)
{
    // The event is sent only when settings were really created; calling this again for the same
    // path sends nothing.
    if (EnsureSettings<ImageAssetImportSettings>(path))
    {
        TrackAnalyticsEvent("Project_add_image_import_settings");
    }
}

void EnsureAsepriteImportSettings(const char* path)
{
    EnsureSettings<AsepriteAssetImportSettings>(path);
}

// Does not use EnsureSettings because audio set settings also carry the path of their asset. That
// path is written on every call, for settings already there as well as for new ones.
void EnsureAudioSetImportSettings(const char* path)
{
    Handle<Project> project = CurrentProject();
    if (!project.Valid() || path == nullptr || path[0] == 0)
    {
        return;
    }
    Handle<AssetImportSettings> existing = project->GetImportSettingsForFile(path);
    if (existing.Valid())
    {
        // Settings of another kind belong to another kind of asset: they are left alone.
        auto* audioSet = dynamic_cast<AudioSetAssetImportSettings*>(existing.Get());
        if (audioSet != nullptr)
        {
            audioSet->SetAudioSetAssetPath(path);
        }
        return;
    }
    TrackAnalyticsEvent("Project_add_audio_set_import_settings");
    auto* made = static_cast<AudioSetAssetImportSettings*>(AudioSetAssetImportSettings::Factory(project->GetPool()));
    // The handle holds the new object while made stays as the typed pointer to it, needed for the
    // path setter below.
    Handle<AssetImportSettings> settings(made);
    // The path is set before the project receives the settings, so it is never given ones that
    // lack their path.
    made->SetAudioSetAssetPath(path);
    project->SetImportSettingsForFile(path, settings);
}

const StructDescription* GetImportSettingsDescription(const char* path)
{
    Handle<AssetImportSettings> settings = SettingsOf(path);
    return settings.Valid() ? settings->Describe() : nullptr;
}

FieldInstance* GetImportSettingsFields(const char* path)
{
    Handle<AssetImportSettings> settings = SettingsOf(path);
    return settings.Valid() ? settings->GetInfo(false) : nullptr;
}

// Stores the fields, then brings a loaded asset up to date. It neither asks
// RefuseImportSettingsFields nor commits; the caller does both around it.
void SetImportSettingsFields(const char* path, const FieldInstance* fields)
{
    Handle<AssetImportSettings> settings = SettingsOf(path);
    if (!settings.Valid() || fields == nullptr)
    {
        return;
    }
    // Updated before the asset is looked up, so the new values are kept even if there is no loaded
    // asset to apply them to.
    settings->UpdateInfo(fields);
    Handle<AssetDatabase> assets = CurrentAssets();
    Handle<Asset> asset = assets.Valid() ? assets->GetAsset(path) : Handle<Asset>();
    // An asset still loading takes the settings when its decoder runs.
    if (asset.Valid() && asset->Loaded())
    {
        settings->Apply(asset);
        if (settings->SettingsChangeRequiresReload())
        {
            RefreshAssetFile(path);
        }
    }
}

// An empty string means no objection, but it is also the answer when the path has no settings or
// fields is null.
std::string RefuseImportSettingsFields(const char* path, const FieldInstance* fields)
{
    Handle<AssetImportSettings> settings = SettingsOf(path);
    return settings.Valid() && fields != nullptr ? settings->RefuseSettings(fields) : std::string();
}

void CommitImportSettings(const char* path)
{
    if (Handle<AssetImportSettings> settings = SettingsOf(path); settings.Valid())
    {
        settings->CommitSettings();
    }
}

std::string CreateAudioSetAsset(const char* path)
{
    Handle<AssetDatabase> assets = CurrentAssets();
    if (path == nullptr || path[0] == 0 || !assets.Valid())
    {
        return std::string();
    }
    // The database is asked by relative path, while the note about the file further down needs the
    // absolute one, hence the two conversions.
    const std::string relative = assets->ConvertToRelativePath(path);
    // The author chose to replace what the file holds (the browser asked): it is not read, and a damaged one
    // is no longer what a write would lose.
    Handle<AudioSetAsset> asset = assets->GetOrCreateAsset<AudioSetAsset>(relative.c_str());
    if (!asset.Valid())
    {
        return std::string();
    }
    // The asset may be one that already existed in the database; without the reset its old
    // contents would be saved again.
    asset->Reset();
    NoteWholeFile(assets->ConvertToAbsolutePath(relative.c_str()).c_str());
    assets->SaveAsset(HandleCast<AudioSetAsset, Asset>(asset));
    return asset->GetPath();
}

/* Undo and redo */

void PerformUndo()
{
    // Sent for every request, before it is known whether there is anything to undo.
    TrackAnalyticsEvent("Edit_Undo");
    UndoInCurrentInstance();
}

void PerformRedo()
{
    TrackAnalyticsEvent("Edit_Redo");
    RedoInCurrentInstance();
}

// Null, not an empty string, is returned when there is no undo manager.
const char* GetUndoTitle()
{
    Handle<UndoManager> manager = GetCurrentUndoManager();
    return manager.Valid() ? manager->GetUndoTitle() : nullptr;
}

const char* GetRedoTitle()
{
    Handle<UndoManager> manager = GetCurrentUndoManager();
    return manager.Valid() ? manager->GetRedoTitle() : nullptr;
}

// The hook belongs to the UndoManager class rather than to one manager, so it can be set before
// any instance exists and isn't tied to the current one.
void SetCheckpointAddedCallback(void (*callback)(const char* title))
{
    UndoManager::SetCheckpointAddedHook(callback);
}

void SetProjectFileUndoneCallback(void (*callback)())
{
    UndoManager::SetProjectFileChangedHook(callback);
}

/* Debug log */

int32_t GetDebugLogCount()
{
    Handle<DebugManager> debug = CurrentDebugManager();
    return debug.Valid() ? debug->GetTotalLogCount() : 0;
}

int32_t GetFilteredDebugLogCount()
{
    Handle<DebugManager> debug = CurrentDebugManager();
    return debug.Valid() ? static_cast<int32_t>(debug->GetFilteredLines().size()) : 0;
}

void PreloadDebugLogRange(int32_t window, int32_t first, int32_t end)
{
    Handle<DebugManager> debug = CurrentDebugManager();
    if (debug.Valid())
    {
        debug->PreloadRange(window, first, end);
    }
}

// GetLog and GetLogTextAbsolute are separate lookups, so an index for this function must not be
// mixed up with an entry for the absolute one.
const char* GetDebugLogText(int32_t index)
{
    Handle<DebugManager> debug = CurrentDebugManager();
    return debug.Valid() ? debug->GetLog(index) : "";
}

// Without a debug manager the result is 0, so use the count, not the tag, to learn whether there
// are lines.
int32_t GetDebugLogTag(int32_t index)
{
    Handle<DebugManager> debug = CurrentDebugManager();
    return debug.Valid() ? static_cast<int32_t>(debug->GetTag(index)) : 0;
}

const char* GetDebugLogTextAbsolute(int32_t entry)
{
    Handle<DebugManager> debug = CurrentDebugManager();
    return debug.Valid() ? debug->GetLogTextAbsolute(entry) : "";
}

int32_t GetDebugLogTagAbsolute(int32_t entry)
{
    Handle<DebugManager> debug = CurrentDebugManager();
    return debug.Valid() ? static_cast<int32_t>(debug->GetLogTagAbsolute(entry)) : 0;
}

void SetDebugLogFilter(uint64_t mask)
{
    Handle<DebugManager> debug = CurrentDebugManager();
    if (debug.Valid())
    {
        debug->SetLogFilter(mask);
    }
}

// Null is passed on as an empty text, whereas SetDebugLogFileName ignores null and leaves the file
// name as it was.
void SetDebugLogFilterText(const char* text)
{
    Handle<DebugManager> debug = CurrentDebugManager();
    if (debug.Valid())
    {
        debug->SetLogFilterText(text != nullptr ? text : "");
    }
}

void SetDebugLogFileName(const char* path)
{
    Handle<DebugManager> debug = CurrentDebugManager();
    if (debug.Valid() && path != nullptr)
    {
        debug->SetDebugFileName(path);
    }
}

int32_t GetBreakOnLogTag()
{
    Handle<DebugManager> debug = CurrentDebugManager();
    return debug.Valid() && debug->GetBreakOnError() ? 1 : 0;
}

// Any value other than 0 turns it on; GetBreakOnLogTag reports it as exactly 1 or 0.
void SetBreakOnLogTag(int32_t flag)
{
    Handle<DebugManager> debug = CurrentDebugManager();
    if (debug.Valid())
    {
        debug->SetBreakOnError(flag != 0);
    }
}

/* Single operations */

ComponentCatalogue& GetComponentTypeList(ComponentCatalogue& catalogue)
{
    return GetSortedComponentNameRegistry(catalogue);
}

bool IsRegisteredActionType(uint32_t typeIdentifier)
{
    // The list is a local handed to the registry on each call, so nothing is kept here between
    // queries.
    ActionTypeList kinds;
    return Lists(GetSortedActionNameRegistry(kinds), typeIdentifier);
}

bool IsRegisteredComponentType(uint32_t typeIdentifier)
{
    ComponentCatalogue kinds;
    return Lists(GetSortedComponentNameRegistry(kinds), typeIdentifier);
}

// Gives each object that lacks render bounds a component with a value chosen from what it draws,
// as one undo step for the whole scene.
void AddMissingRenderBounds()
{
    Handle<Scene> scene = CurrentScene();
    if (!scene.Valid())
    {
        return;
    }
    // A copy: adding components must not disturb the walk.
    const std::vector<Handle<GameObject>> objects = scene->GetObjects();
    Handle<UndoChangeTreeComponents> record =
        CreateCheckpoint<UndoChangeTreeComponents>("Add Missing Render Bounds", GetCurrentInstancePool());
    // Has to come before the loop, since the record needs the objects as they were without the new
    // components.
    record->SetBeforeObjects(objects);
    for (const Handle<GameObject>& object : objects)
    {
        if (!object.Valid() || object->GetComponent<RenderBoundsComponent>().Valid())
        {
            continue;
        }
        // Read before the bounds are added; afterwards the list would no longer be empty for any
        // object.
        const bool hadComponents = !object->GetComponentList().empty();
        const bool image = object->GetComponent<RenderImageComponent>().Valid();
        const bool text = object->GetComponent<TextComponent>().Valid();
        object->AddComponent<RenderBoundsComponent>();
        // An image takes precedence over text: an object with both gets 4, one with text alone 2,
        // one with neither 1.
        SetRenderBoundsValue(object, image ? 4 : (text ? 2 : 1));
        // Only objects that held something other than an image or text get a hit region. An object
        // without components gets bounds with value 1 and nothing more.
        if (!image && !text && hadComponents)
        {
            object->AddComponent<HitRegionComponent>();
        }
    }
    // Taken after the loop to complete the record. If every object already had bounds, nothing
    // differs and no empty step enters the history, though the scene notification is still sent.
    record->SetAfter();
    if (!record->ChangesNothing())
    {
        AddToRecordingHistory(record);
    }
    NotifySceneChanged();
}

// Without a database the answer is false, so a caller waiting for loading to end is not held up.
bool IsAssetLoadingInProgress()
{
    Handle<AssetDatabase> assets = CurrentAssets();
    return assets.Valid() && assets->LoadingInProgress();
}
} // namespace Tvr
