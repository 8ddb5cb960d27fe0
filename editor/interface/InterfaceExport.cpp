// Export targets and the deployment that ships the game for one of them.
#include "editor/interface/EditorInterface.h"
#include "editor/interface/ExternalDeploymentManager.h"
#include "editor/interface/InterfaceInternal.h"
#include "editor/interface/StandaloneBuildLoader.h"
#include "editor/undo/UndoManager.h"
#include "editor/undo/UndoProject.h"
#include "engine/app/AppRoot.h"
#include "engine/app/PackageBuilder.h"
#include "engine/app/StorageInterface.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/ObjectTracker.h"
#include "engine/game/Project.h"
#include "engine/scene/SceneAsset.h"

#include <climits>
#include <string>

namespace Tvr
{
namespace
{
// Null until SetPackageBuilderFactory is called; InstallExportManagers creates no builder while it
// is.
Handle<PackageBuilder> (*sPackageBuilderFactory)(int pool) = nullptr;
// The texts handed out as C strings live here until the next call.
std::string sStatusText;
// Kept apart from sStatusText, so asking for the address status leaves a deployment text that was
// handed out earlier untouched.
std::string sAddressStatusText;

// Goes through the current root, while Deployment below goes through the editor's. The two need
// not be the same instance while a game plays inside the editor.
Handle<Project> CurrentProject()
{
    Handle<AppRoot> root = CurrentRoot();
    return root.Valid() ? root->GetProject() : Handle<Project>();
}

// Deployment is the editor instance's, also while a game plays inside the editor.
Handle<ExternalDeploymentManager> Deployment()
{
    Handle<AppRoot> root = EditorRoot();
    return root.Valid() ? root->GetExternalDeploymentManager() : Handle<ExternalDeploymentManager>();
}

// Without a project this answers Windows, and the questions built on it follow:
// IsStandaloneExportPackage then says true, while IsPublishingServicePackage and
// CanSignExportPackage say false.
Project::ExportPackageType TypeOf(uint64_t package)
{
    Handle<Project> project = CurrentProject();
    return project.Valid() ? project->GetExportPackageType(package) : Project::ExportPackageType::Windows;
}
} // namespace

// Returns the new target's identifier, or 0 without a project. The other functions here also use 0
// for "no target".
uint64_t CreateExportPackage()
{
    Handle<Project> project = CurrentProject();
    if (!project.Valid())
    {
        return 0;
    }
    // A named local, so that the step stays open until the function returns: the new target is
    // created in the return expression, before the step object is destroyed.
    ProjectSettingsEdit step("Add Export Target");
    return project->CreateNewExportPackage();
}

uint64_t CreateExportPackage(uint32_t type)
{
    // The new target and its type are one step: undo takes the target away.
    ProjectSettingsEdit step("Add Export Target");
    // This call and SetExportPackageType each open a step of their own while the outer one is
    // still open, so the outer one must be declared before both.
    const uint64_t package = CreateExportPackage();
    if (package != 0)
    {
        SetExportPackageType(package, type);
    }
    return package;
}

void DeleteExportPackage(uint64_t package)
{
    if (Handle<Project> project = CurrentProject(); project.Valid())
    {
        ProjectSettingsEdit step("Delete Export Target");
        project->DeleteExportPackage(package);
    }
}

int32_t GetExportPackageCount()
{
    Handle<Project> project = CurrentProject();
    return project.Valid() ? project->GetExportPackageCount() : 0;
}

// Turns a position from 0 to the count less one into the target's identifier, which is what nearly
// all the other functions take. A position outside that range gives 0.
uint64_t GetExportPackageId(int32_t index)
{
    Handle<Project> project = CurrentProject();
    if (!project.Valid() || index < 0 || index >= project->GetExportPackageCount())
    {
        return 0;
    }
    return project->GetExportPackageAt(index).identifier;
}

// Goes through the identifier, so a bad index gives null here without the project being asked for
// a name.
const char* GetExportPackageNameAt(int32_t index)
{
    const uint64_t id = GetExportPackageId(index);
    return id != 0 ? GetExportPackageName(id) : nullptr;
}

// Each forwards to the project member of the same meaning; without a project the getters give a missing
// package's defaults.
#define TVR_EXPORT_GETTER(Type, Name, Member, Default)                                                                 \
    Type Name(uint64_t package)                                                                                        \
    {                                                                                                                  \
        Handle<Project> project = CurrentProject();                                                                    \
        return project.Valid() ? project->Member(package) : Default;                                                   \
    }
// Fields typed a character at a time merge into one step per target and field; switches are steps of their own.
#define TVR_EXPORT_SETTER(Type, Name, Member, Field)                                                                   \
    void Name(uint64_t package, Type value)                                                                            \
    {                                                                                                                  \
        if (Handle<Project> project = CurrentProject(); project.Valid())                                               \
        {                                                                                                              \
            ProjectSettingsEdit step("Change Export Target", package, Field);                                          \
            project->Member(package, value);                                                                           \
        }                                                                                                              \
    }

// Name and Member are separate arguments because the spellings can differ, as with SteamAppId and
// SteamAppID. Without a project the name and the start scene path are null, while the signing
// identity, the notarization profile and the deployment address are empty texts, so callers must
// test the first two for null. The quality settings have only their setter here; their getter
// fills in a struct and is written out further down.
TVR_EXPORT_GETTER(const char*, GetExportPackageName, GetExportPackageName, nullptr)
TVR_EXPORT_SETTER(const char*, SetExportPackageName, SetExportPackageName, ProjectSettingsEdit::kPackageName)
TVR_EXPORT_GETTER(const char*, GetExportPackageStartScenePath, GetExportPackageStartScenePath, nullptr)
TVR_EXPORT_SETTER(const char*, SetExportPackageStartScenePath, SetExportPackageStartScenePath,
                  ProjectSettingsEdit::kPackageStartScene)
TVR_EXPORT_GETTER(uint32_t, GetExportPackageSteamAppId, GetExportPackageSteamAppID, 0)
TVR_EXPORT_SETTER(uint32_t, SetExportPackageSteamAppId, SetExportPackageSteamAppID,
                  ProjectSettingsEdit::kPackageSteamAppId)
TVR_EXPORT_GETTER(bool, GetExportPackageSignEnabled, GetExportPackageSignEnabled, false)
TVR_EXPORT_SETTER(bool, SetExportPackageSignEnabled, SetExportPackageSignEnabled, 0)
TVR_EXPORT_GETTER(const char*, GetExportPackageSigningIdentity, GetExportPackageSigningIdentity, "")
TVR_EXPORT_SETTER(const char*, SetExportPackageSigningIdentity, SetExportPackageSigningIdentity,
                  ProjectSettingsEdit::kPackageSigningIdentity)
TVR_EXPORT_GETTER(bool, GetExportPackageNotarizeEnabled, GetExportPackageNotarizeEnabled, false)
TVR_EXPORT_SETTER(bool, SetExportPackageNotarizeEnabled, SetExportPackageNotarizeEnabled, 0)
TVR_EXPORT_GETTER(const char*, GetExportPackageNotarizationProfile, GetExportPackageNotarizationProfile, "")
TVR_EXPORT_SETTER(const char*, SetExportPackageNotarizationProfile, SetExportPackageNotarizationProfile,
                  ProjectSettingsEdit::kPackageNotarizationProfile)
TVR_EXPORT_GETTER(const char*, GetExternalDeploymentAddress, GetExternalDeploymentAddress, "")
TVR_EXPORT_SETTER(const char*, SetExternalDeploymentAddress, SetExternalDeploymentAddress,
                  ProjectSettingsEdit::kPackageDeploymentAddress)
TVR_EXPORT_SETTER(const ExportQualitySettings&, SetExportPackageQualitySettings, SetExportPackageQualitySettings, 0)
#undef TVR_EXPORT_GETTER
#undef TVR_EXPORT_SETTER

std::string GetExportStartScene(uint64_t package)
{
    // Reads the editor's project and not the current one, so a game playing inside the editor does
    // not change the answer.
    Handle<AppRoot> root = EditorRoot();
    Handle<Project> project = root.Valid() ? root->GetProject() : Handle<Project>();
    if (!project.Valid())
    {
        return std::string();
    }
    const char* own = project->GetExportPackageStartScenePath(package);
    // The target's own scene wins when it is set and not empty; otherwise the project's start
    // scene is used. With an own path of "" and a project path of "intro", the result is "intro";
    // with neither, it is empty.
    const char* scene = own != nullptr && own[0] != '\0' ? own : project->GetStartScenePath();
    return scene != nullptr ? scene : "";
}

// Returns an empty text when the scene can be read. Otherwise it gives the end of a sentence, such
// as "is empty", which the caller places after the scene's name, so new reasons must fit that
// form.
std::string DescribeUnreadableScene(const char* path)
{
    Handle<AppRoot> root = EditorRoot();
    Handle<AssetDatabase> database = root.Valid() ? root->GetAssetDatabase() : Handle<AssetDatabase>();
    if (path == nullptr || path[0] == '\0' || !database.Valid() || !database->GetStorage().Valid())
    {
        return "cannot be read";
    }
    // Asked before loading, so that a file that was moved or deleted gets its own message and not
    // the general "cannot be read".
    if (!database->AssetExists(path))
    {
        return "is not in the project folder";
    }
    // The file as it is on disk, read into a scene of its own: the game is built from the files as saved.
    uint8_t* data = nullptr;
    uint64_t size = 0;
    // DecodeRawData takes the size as an int, so anything above INT_MAX is refused here; the cast
    // further down would not keep such a size.
    if (!database->GetStorage()->Load(database->ConvertToAbsolutePath(path).c_str(), &data, &size) || data == nullptr ||
        size == 0 || size > static_cast<uint64_t>(INT_MAX))
    {
        // Needed because data may have been loaded and then refused for its size. Deleting null
        // does nothing, so the case without data needs no test.
        delete[] data;
        return size == 0 ? "is empty" : "cannot be read";
    }
    // A separate scene object made just for this check; the scene open in the editor is not
    // touched, and its unsaved changes play no part in the answer.
    Handle<SceneAsset> scene(ObjectTracker::CreateObject<SceneAsset>(root->GetPool()));
    scene->SetPath(path);
    if (scene->DecodeRawData(data, static_cast<int>(size)))
    {
        delete[] data;
    }
    // The verdict comes from Loaded(). The result of DecodeRawData only decides above whether the
    // buffer is freed here.
    return scene->Loaded() ? std::string() : "is damaged (cut short or corrupt, or not a scene file)";
}

// Gives the whole message for the user, or an empty text when the first scene can be read. Nothing
// but the first scene is examined, so an empty answer says nothing about the target's other
// settings.
std::string DescribeUnstartableExport(uint64_t package)
{
    const std::string scene = GetExportStartScene(package);
    if (scene.empty())
    {
        return "The game cannot be exported: the project has no first scene. Choose one in Project Settings > "
               "General.";
    }
    const std::string why = DescribeUnreadableScene(scene.c_str());
    if (why.empty())
    {
        return std::string();
    }
    const char* own = GetExportPackageStartScenePath(package);
    // Tells whether the scene came from the target's override or from the project, so that the
    // message sends the user to the settings page where that choice is made.
    const bool targets = own != nullptr && own[0] != '\0';
    return "The game cannot be exported: its first scene, " + scene + ", " + why +
           (targets ? ". Mend or restore it, or choose another in Project Settings > Targets > Override First Scene."
                    : ". Mend or restore it, or choose another first scene in Project Settings > General.");
}

uint32_t GetExportPackageType(uint64_t package)
{
    return static_cast<uint32_t>(TypeOf(package));
}

// The number is cast to the enum without a range check, so callers must pass one that names a
// type.
void SetExportPackageType(uint64_t package, uint32_t type)
{
    if (Handle<Project> project = CurrentProject(); project.Valid())
    {
        ProjectSettingsEdit step("Change Export Target Type");
        project->SetExportPackageType(package, static_cast<Project::ExportPackageType>(type));
    }
}

// A null pointer is ignored. Otherwise the struct is filled in whatever happens, with default
// settings when there is no project, so callers need not set it up first.
void GetExportPackageQualitySettings(uint64_t package, ExportQualitySettings* settings)
{
    Handle<Project> project = CurrentProject();
    if (settings != nullptr)
    {
        *settings = project.Valid() ? project->GetExportPackageQualitySettings(package) : ExportQualitySettings();
    }
}

// Written by hand and not derived from the enum: adding a type means raising this number too, or
// lists that count up to it will leave the new one out.
int32_t GetExportPackageTypeCount()
{
    // macOS, Windows, Web, Console, the publishing service and, on this system, Linux.
    return 6;
}

const char* GetExportPackageTypeName(uint32_t type)
{
    return Project::GetExportPackageTypeName(static_cast<Project::ExportPackageType>(type));
}

const char* GetExportPackagePlatformName(uint64_t package)
{
    return Project::GetExportPackagePlatform(TypeOf(package));
}

// Without a deployment manager the kind is taken as 0, which the default case turns into the
// menus' 1, plain. A kind added to the manager later would also come out as plain until it gets a
// case of its own.
int32_t GetExportPackageDeployKind(uint64_t package)
{
    Handle<ExternalDeploymentManager> deployment = Deployment();
    const int32_t kind = deployment.Valid() ? deployment->GetTargetKind(package) : 0;
    // The manager's numbering is 0 plain, 1 publishing, 2 standalone; the menus' 0 publishing, 1 plain.
    switch (kind)
    {
    case ExternalDeploymentManager::kWebPublishing:
        return 0;
    case ExternalDeploymentManager::kStandaloneBuild:
        return 2;
    default:
        return 1;
    }
}

// True for the three desktop systems. Web, console and publishing service targets give false.
bool IsStandaloneExportPackage(uint64_t package)
{
    const Project::ExportPackageType type = TypeOf(package);
    return type == Project::ExportPackageType::MacOS || type == Project::ExportPackageType::Windows ||
           type == Project::ExportPackageType::Linux;
}

bool IsPublishingServicePackage(uint64_t package)
{
    return TypeOf(package) == Project::ExportPackageType::WebService;
}

// Both must hold: signing is available to this editor and the target is for macOS.
bool CanSignExportPackage(uint64_t package)
{
    return IsSigningAvailable() && TypeOf(package) == Project::ExportPackageType::MacOS;
}

// False only when signing is switched on for a target that cannot be signed. A Windows target with
// signing on gives false; the same target with signing off gives true, as there is nothing to
// sign.
bool IsExportPackageSigningUsable(uint64_t package)
{
    return !GetExportPackageSignEnabled(package) || CanSignExportPackage(package);
}

// Accepts 1 to 63 characters: lowercase letters, digits and hyphens, with no hyphen in first
// place. "my-game-2" passes, while "-game", "My-game" and "my game" do not; a hyphen at the end is
// accepted. This checks the form alone and does not ask whether the address is taken.
bool IsValidPublishAddress(const char* address)
{
    if (address == nullptr || address[0] == '\0')
    {
        return false;
    }
    // Plain character ranges, so the result does not depend on the locale, and the bytes of
    // accented letters are refused.
    const auto lowerOrDigit = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    if (!lowerOrDigit(address[0]))
    {
        return false;
    }
    // Starts at 1 because the first character was checked above and the loop begins at the second.
    size_t length = 1;
    for (const char* c = address + 1; *c != '\0'; ++c, ++length)
    {
        if (!lowerOrDigit(*c) && *c != '-')
        {
            return false;
        }
    }
    return length < 64;
}

// Passes the address on without checking its form; IsValidPublishAddress is a separate call. The
// answer is not returned here but read through the two functions below.
void RequestPublishAddressCheck(const char* address)
{
    if (Handle<ExternalDeploymentManager> deployment = Deployment(); deployment.Valid())
    {
        deployment->CheckAddress(address);
    }
}

// False also when there is no deployment manager, so it does not prove that the address is free.
bool IsPublishAddressUnavailable()
{
    Handle<ExternalDeploymentManager> deployment = Deployment();
    return deployment.Valid() && deployment->IsAddressUnavailable();
}

const char* GetPublishAddressStatusText()
{
    Handle<ExternalDeploymentManager> deployment = Deployment();
    // Copied into the file's own text so that the pointer outlives this call. The result is never
    // null, just empty without a manager.
    sAddressStatusText = deployment.Valid() ? deployment->GetAddressStatusText() : std::string();
    return sAddressStatusText.c_str();
}

// Without a deployment manager nothing happens and the caller is not told. Progress and failure
// are read afterwards through the status functions below.
void StartExternalDeployment(const char* folder, uint64_t package)
{
    if (Handle<ExternalDeploymentManager> deployment = Deployment(); deployment.Valid())
    {
        const Project::ExportPackageType type = TypeOf(package);
        const bool web = type == Project::ExportPackageType::Web || type == Project::ExportPackageType::WebService;
        // Console packages are neither a web nor a desktop game.
        if (type != Project::ExportPackageType::Console)
        {
            // Web and publishing service targets count as web, macOS, Windows and Linux as
            // desktop. Console targets skip the event but are deployed like the others.
            TrackAnalyticsEvent(web ? "Package_Export_web" : "Package_Export_desktop");
        }
        deployment->Deploy(folder, package);
    }
}

bool IsExportRunning()
{
    Handle<AppRoot> root = EditorRoot();
    // The order matters: the root is tested before its builder is asked for, and the builder
    // before it is used. Either one missing means that no export is running.
    return root.Valid() && root->GetPackageBuilder().Valid() && root->GetPackageBuilder()->IsBuildInProgress();
}

void CancelExternalDeployment()
{
    if (Handle<ExternalDeploymentManager> deployment = Deployment(); deployment.Valid())
    {
        deployment->CancelExport();
    }
}

// None of the other functions here calls the manager's Update, so that is left to the caller.
void UpdateExternalDeployment()
{
    if (Handle<ExternalDeploymentManager> deployment = Deployment(); deployment.Valid())
    {
        deployment->Update();
    }
}

bool HasDeploymentFailed()
{
    Handle<ExternalDeploymentManager> deployment = Deployment();
    return deployment.Valid() && deployment->NeedsAttention();
}

// Shares its buffer with GetGameExportError and GetGameExportWarning: a call to one of the three
// replaces the text behind a pointer that another returned. Copy the first text before asking for
// the second.
const char* GetDeploymentStatusText()
{
    Handle<ExternalDeploymentManager> deployment = Deployment();
    sStatusText = deployment.Valid() ? deployment->GetStatusText() : std::string();
    return sStatusText.c_str();
}

void ClearDeploymentFailure()
{
    if (Handle<ExternalDeploymentManager> deployment = Deployment(); deployment.Valid())
    {
        deployment->Reset();
    }
}

// The loader is used without a test, here and in the two functions below, so a valid manager has
// to have one. Without a manager the answer is the loader's own value for no outcome.
int32_t GetGameExportOutcome()
{
    Handle<ExternalDeploymentManager> deployment = Deployment();
    return deployment.Valid() ? deployment->GetStandaloneLoader()->GetOutcome() : StandaloneBuildLoader::kNoOutcome;
}

const char* GetGameExportError()
{
    Handle<ExternalDeploymentManager> deployment = Deployment();
    sStatusText = deployment.Valid() ? deployment->GetStandaloneLoader()->GetErrorText() : std::string();
    return sStatusText.c_str();
}

const char* GetGameExportWarning()
{
    Handle<ExternalDeploymentManager> deployment = Deployment();
    sStatusText = deployment.Valid() ? deployment->GetStandaloneLoader()->GetWarningText() : std::string();
    return sStatusText.c_str();
}

// The way in for a notarization result that was obtained elsewhere: both values go to the manager
// unchanged, and are dropped if there is none.
void FinishExportNotarization(bool success, const char* message)
{
    if (Handle<ExternalDeploymentManager> deployment = Deployment(); deployment.Valid())
    {
        deployment->FinishNotarization(success, message);
    }
}

// Set on the loader's class and not on one loader, so it can be called before any deployment
// manager exists.
void SetAssembleGameCallback(bool (*assemble)(const char* packagePath, uint64_t package, std::string& why))
{
    StandaloneBuildLoader::SetAssembleGameCallback(assemble);
}

// Only stores the function. It must be set before InstallExportManagers runs, since that is where
// the builder is made; a builder that already exists is not replaced.
void SetPackageBuilderFactory(Handle<PackageBuilder> (*factory)(int pool))
{
    sPackageBuilderFactory = factory;
}

// Fills in only what the root lacks, so calling it again keeps the existing manager and builder
// along with their state. The root must be valid, as it is used without a test.
void InstallExportManagers(const Handle<AppRoot>& editorRoot)
{
    if (!editorRoot->GetExternalDeploymentManager().Valid())
    {
        editorRoot->SetExternalDeploymentManager(Handle<ExternalDeploymentManager>(
            ObjectTracker::CreateObject<ExternalDeploymentManager>(editorRoot->GetPool())));
    }
    // With no factory set, the root stays without a builder and IsExportRunning keeps answering
    // false. A later call, once a factory is set, makes up for it.
    if (!editorRoot->GetPackageBuilder().Valid() && sPackageBuilderFactory != nullptr)
    {
        editorRoot->SetPackageBuilder(sPackageBuilderFactory(editorRoot->GetPool()));
    }
}
} // namespace Tvr
