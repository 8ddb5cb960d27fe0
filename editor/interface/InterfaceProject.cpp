// Project settings: clocks, virtual axes and buttons, achievements, the MCP server switch and port, the general
// project information, each edit one undo step; a new project, saving it and deleting the save games.
#include "editor/interface/EditorInterface.h"
#include "editor/interface/InterfaceInternal.h"
#include "editor/undo/UndoManager.h"
#include "editor/undo/UndoProject.h"
#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/TimeManager.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/game/AchievementManager.h"
#include "engine/game/InputManager.h"
#include "engine/game/Project.h"
#include "engine/game/SaveGameManager.h"

#include <cstring>
#include <string>

namespace Tvr
{
namespace
{
// The project of the current instance. The handle is invalid when there is no root or no project,
// and callers test it before use.
Handle<Project> CurrentProject()
{
    Handle<AppRoot> root = CurrentRoot();
    return root.Valid() ? root->GetProject() : Handle<Project>();
}

Handle<InputManager> CurrentInput()
{
    Handle<AppRoot> root = CurrentRoot();
    return root.Valid() ? root->GetInputManager() : Handle<InputManager>();
}

Handle<AchievementManager> CurrentAchievements()
{
    Handle<AppRoot> root = CurrentRoot();
    return root.Valid() ? root->GetAchievementManager() : Handle<AchievementManager>();
}

// Out of range means clock 0; -1 when the project has no clock at all.
int32_t ClockIndex(const Project& project, int32_t index)
{
    // Has to come before the fallback, which would otherwise answer 0 for an empty list. With
    // three clocks, 2 stays 2, while 3 and -1 both become 0.
    if (project.GetClockCount() == 0)
    {
        return -1;
    }
    return index >= 0 && index < project.GetClockCount() ? index : 0;
}

// Works on a copy: the record is read, changed by the callback and written back with UpdateClock.
// The undo step gets the clock's identifier, as the index passed in may have fallen back to clock
// 0.
template <class Change> void ChangeClock(int32_t index, const char* title, int32_t field, Change change)
{
    Handle<Project> project = CurrentProject();
    const int32_t clock = project.Valid() ? ClockIndex(*project, index) : -1;
    if (clock < 0)
    {
        return;
    }
    Project::ClockRecord record = project->GetClock(clock);
    // A named local, so it lives from before the change until the function returns, after
    // UpdateClock. The other setters rely on the same scope to enclose their edit.
    ProjectSettingsEdit step(title, record.identifier, field);
    // A name of its own: the record shares its string object with the project's list until it is set.
    record.name =
        StringObject::CreateFromCString(record.name.Valid() ? record.name->CString() : "", project->GetPool());
    change(record, project->GetPool());
    project->UpdateClock(clock, record);
}

// The input manager when it has registered the axis; the input manager answers anything else with a scratch
// record, which must not be registered as a new axis.
Handle<InputManager> InputWithAxis(uint64_t axis)
{
    Handle<InputManager> input = CurrentInput();
    // ID 0 is refused before the lookup; it is also what CreateVirtualAxis returns when there is
    // no input manager.
    return input.Valid() && axis != 0 && input->GetVirtualAxisIndexByID(axis) >= 0 ? input : Handle<InputManager>();
}

// The same guard for buttons: an unknown ID gives an invalid handle, so setters stop before they
// could register a new button.
Handle<InputManager> InputWithButton(uint64_t button)
{
    Handle<InputManager> input = CurrentInput();
    return input.Valid() && button != 0 && input->GetVirtualButtonIndexByID(button) >= 0 ? input
                                                                                         : Handle<InputManager>();
}

// An existing string object is rewritten in place, which every other holder of that object sees.
// Callers therefore pass a record whose name is its own copy or has been cleared. Null text
// becomes an empty name.
void SetName(Handle<StringObject>& name, const char* text, int pool)
{
    if (name.Valid())
    {
        name->Set(text != nullptr ? text : "");
    }
    else
    {
        name = StringObject::CreateFromCString(text != nullptr ? text : "", pool);
    }
}

// Has no separate test for 0, unlike the axis and button lookups; the index lookup alone decides.
Handle<AchievementManager> AchievementsWith(uint64_t achievement)
{
    Handle<AchievementManager> achievements = CurrentAchievements();
    return achievements.Valid() && achievements->GetAchievementIndex(achievement) >= 0 ? achievements
                                                                                       : Handle<AchievementManager>();
}
} // namespace

/* Clocks */

void AddClock(const char* name, float timeScale)
{
    Handle<Project> project = CurrentProject();
    if (project.Valid())
    {
        // Opened only after the checks have passed, here and in the other edits, so a refused call
        // leaves no empty undo step.
        ProjectSettingsEdit step("Add Clock");
        project->AddClock(name, timeScale);
    }
}

// Checks the range strictly and does not use ClockIndex: with three clocks, index 5 deletes
// nothing, although GetClockName(5) answers with clock 0's name.
void DeleteClock(int32_t index)
{
    Handle<Project> project = CurrentProject();
    if (project.Valid() && index >= 0 && index < project->GetClockCount())
    {
        ProjectSettingsEdit step("Delete Clock");
        project->RemoveClock(index);
    }
}

int32_t GetClockCount()
{
    Handle<Project> project = CurrentProject();
    return project.Valid() ? project->GetClockCount() : 0;
}

// Null means there is no project or no clock; a clock without a string object gives an empty text
// instead. The characters belong to the clock's string object, so copy them before the clock is
// renamed or deleted.
const char* GetClockName(int32_t index)
{
    Handle<Project> project = CurrentProject();
    const int32_t clock = project.Valid() ? ClockIndex(*project, index) : -1;
    if (clock < 0)
    {
        return nullptr;
    }
    const Handle<StringObject>& name = project->GetClock(clock).name;
    return name.Valid() ? name->CString() : "";
}

// 0 is returned when there is no clock, which a caller can't tell from a time scale of 0.
float GetClockTimeScale(int32_t index)
{
    Handle<Project> project = CurrentProject();
    const int32_t clock = project.Valid() ? ClockIndex(*project, index) : -1;
    return clock >= 0 ? project->GetClock(clock).timeScale : 0.0f;
}

// The index finds the project's clock record, and that record's identifier finds the running clock
// in the time manager.
float GetProjectClockTime(int32_t index)
{
    Handle<Project> project = CurrentProject();
    Handle<AppRoot> root = CurrentRoot();
    const int32_t clock = project.Valid() ? ClockIndex(*project, index) : -1;
    // A valid clock index implies a project, which was reached through the current root, so root
    // can be used here without a test of its own.
    if (clock < 0 || !root->GetTimeManager().Valid())
    {
        return 0.0f;
    }
    return static_cast<float>(root->GetTimeManager()->GetClock(project->GetClock(clock).identifier).mElapsed);
}

// Capturing by reference is fine because ChangeClock calls the lambda before it returns and does
// not keep it.
void SetClockName(int32_t index, const char* name)
{
    ChangeClock(index, "Rename Clock", ProjectSettingsEdit::kClockName,
                [&](Project::ClockRecord& record, int pool) { SetName(record.name, name, pool); });
}

void SetClockTimeScale(int32_t index, float timeScale)
{
    ChangeClock(index, "Change Clock Time Scale", ProjectSettingsEdit::kClockTimeScale,
                [&](Project::ClockRecord& record, int) { record.timeScale = timeScale; });
}

/* Virtual axes and buttons */

uint64_t CreateVirtualAxis()
{
    Handle<InputManager> input = CurrentInput();
    if (!input.Valid())
    {
        return 0;
    }
    InputManager::VirtualAxis axis;
    axis.mName = StringObject::CreateFromCString("", input->GetPool());
    ProjectSettingsEdit step("Add Axis");
    // The registration runs before step is destroyed, so the new axis falls inside the undo step.
    // A fresh record becomes a new axis, while SetVirtualAxisDefinition hands a fetched record to
    // the same call to store changes to an existing one.
    return input->RegisterVirtualAxis(axis);
}

void DeleteVirtualAxis(uint64_t axis)
{
    Handle<InputManager> input = InputWithAxis(axis);
    if (input.Valid())
    {
        ProjectSettingsEdit step("Delete Axis");
        input->RemoveVirtualAxis(axis);
    }
}

int32_t GetVirtualAxisCount()
{
    Handle<InputManager> input = CurrentInput();
    return input.Valid() ? input->GetVirtualAxisCount() : 0;
}

// Turns a list position into the ID the other axis functions take. With two axes, 0 and 1 give IDs
// and 2 gives 0.
uint64_t GetVirtualAxisId(int32_t index)
{
    Handle<InputManager> input = CurrentInput();
    return input.Valid() && index >= 0 && index < input->GetVirtualAxisCount() ? input->GetVirtualAxisIDByIndex(index)
                                                                               : 0;
}

void GetVirtualAxisDefinition(uint64_t axis, const char*& name, int32_t& controller, bool& invert, uint64_t& axes)
{
    // Cleared first, so an unknown axis leaves a null name and zeros rather than the caller's old
    // values.
    name = nullptr;
    controller = 0;
    invert = false;
    axes = 0;
    Handle<InputManager> input = InputWithAxis(axis);
    if (!input.Valid())
    {
        return;
    }
    const InputManager::VirtualAxis record = input->GetRegisteredVirtualAxis(axis);
    // The name stays with the input manager's record, which shares the string object.
    name = record.mName.Valid() ? record.mName->CString() : nullptr;
    controller = static_cast<int32_t>(record.mController);
    invert = record.mInvert;
    axes = record.mAxes;
}

void SetVirtualAxisDefinition(uint64_t axis, const char* name, int32_t controller, bool invert, uint64_t axes)
{
    Handle<InputManager> input = InputWithAxis(axis);
    if (!input.Valid())
    {
        return;
    }
    // Starting from the registered record keeps whatever this call does not set.
    InputManager::VirtualAxis record = input->GetRegisteredVirtualAxis(axis);
    ProjectSettingsEdit step("Change Axis", axis, ProjectSettingsEdit::kAxisDefinition);
    // The fetched record shares its string object with the registered axis. Dropping the handle
    // makes SetName create a new string; otherwise it would rewrite the registered name in place
    // before the record is stored.
    record.mName = Handle<StringObject>();
    // The sign is only reinterpreted: -1 is stored as 4294967295, and the cast in
    // GetVirtualAxisDefinition turns it back into -1.
    record.mController = static_cast<uint32_t>(controller);
    record.mInvert = invert;
    record.mAxes = axes;
    SetName(record.mName, name, input->GetPool());
    input->RegisterVirtualAxis(record);
}

// Returns the new button's ID, or 0 without an input manager. The button starts with a visible
// name, where a new axis starts with an empty one.
uint64_t CreateVirtualButton()
{
    Handle<InputManager> input = CurrentInput();
    if (!input.Valid())
    {
        return 0;
    }
    InputManager::VirtualButton button;
    button.mName = StringObject::CreateFromCString("Untitled Button", input->GetPool());
    ProjectSettingsEdit step("Add Button");
    return input->RegisterVirtualButton(button);
}

void DeleteVirtualButton(uint64_t button)
{
    Handle<InputManager> input = InputWithButton(button);
    if (input.Valid())
    {
        ProjectSettingsEdit step("Delete Button");
        input->RemoveVirtualButton(button);
    }
}

int32_t GetVirtualButtonCount()
{
    Handle<InputManager> input = CurrentInput();
    return input.Valid() ? input->GetVirtualButtonCount() : 0;
}

// 0 for a position outside the list, so callers can walk from 0 up to GetVirtualButtonCount() - 1.
uint64_t GetVirtualButtonId(int32_t index)
{
    Handle<InputManager> input = CurrentInput();
    return input.Valid() && index >= 0 && index < input->GetVirtualButtonCount()
               ? input->GetVirtualButtonIDByIndex(index)
               : 0;
}

void GetVirtualButtonDefinition(uint64_t button, const char*& name, int32_t& controller, bool& requireAll)
{
    // Defaults for an unknown button; the early return below relies on them.
    name = nullptr;
    controller = 0;
    requireAll = false;
    Handle<InputManager> input = InputWithButton(button);
    if (!input.Valid())
    {
        return;
    }
    const InputManager::VirtualButton record = input->GetRegisteredVirtualButton(button);
    name = record.mName.Valid() ? record.mName->CString() : nullptr;
    controller = static_cast<int32_t>(record.mController);
    // The flag is stored as a number and only 1 reads as true, matching the 1 or 0 that
    // SetVirtualButtonDefinition writes.
    requireAll = record.mRequireAll == 1;
}

// Changes the name, controller and require-all flag. The assigned inputs travel along unchanged in
// the fetched record; SetVirtualButtonInputs changes those and leaves the rest.
void SetVirtualButtonDefinition(uint64_t button, const char* name, int32_t controller, bool requireAll)
{
    Handle<InputManager> input = InputWithButton(button);
    if (!input.Valid())
    {
        return;
    }
    InputManager::VirtualButton record = input->GetRegisteredVirtualButton(button);
    ProjectSettingsEdit step("Change Button", button, ProjectSettingsEdit::kButtonDefinition);
    // Cleared for the same reason as an axis name: SetName must not write into the string object
    // the registered button still uses.
    record.mName = Handle<StringObject>();
    record.mController = static_cast<uint32_t>(controller);
    record.mRequireAll = requireAll ? 1 : 0;
    SetName(record.mName, name, input->GetPool());
    input->RegisterVirtualButton(record);
}

// Three zeros can mean an unknown button as well as one with nothing assigned.
void GetVirtualButtonInputs(uint64_t button, uint64_t& controllerButtons, uint64_t& keys, uint64_t& mouseButtons)
{
    controllerButtons = 0;
    keys = 0;
    mouseButtons = 0;
    Handle<InputManager> input = InputWithButton(button);
    if (input.Valid())
    {
        const InputManager::VirtualButton record = input->GetRegisteredVirtualButton(button);
        controllerButtons = record.mControllerButtons;
        keys = record.mKeys;
        mouseButtons = record.mMouseButtons;
    }
}

void SetVirtualButtonInputs(uint64_t button, uint64_t controllerButtons, uint64_t keys, uint64_t mouseButtons)
{
    Handle<InputManager> input = InputWithButton(button);
    if (!input.Valid())
    {
        return;
    }
    // The name is not touched here, so the record may go on sharing its string object with the
    // registered button.
    InputManager::VirtualButton record = input->GetRegisteredVirtualButton(button);
    ProjectSettingsEdit step("Change Button Inputs");
    record.mControllerButtons = controllerButtons;
    record.mKeys = keys;
    record.mMouseButtons = mouseButtons;
    input->RegisterVirtualButton(record);
}

/* Achievements */

uint64_t CreateAchievement(const char* name)
{
    // A null or empty name is refused with 0 before an undo step is opened. New achievements start
    // as AllOrNothing; SetAchievementType changes that afterwards.
    Handle<AchievementManager> achievements = CurrentAchievements();
    if (!achievements.Valid() || name == nullptr || name[0] == 0)
    {
        return 0;
    }
    ProjectSettingsEdit step("Add Achievement");
    return achievements->CreateNewAchievement(name, AchievementManager::AchievementType::AllOrNothing);
}

void DeleteAchievement(uint64_t achievement)
{
    Handle<AchievementManager> achievements = AchievementsWith(achievement);
    if (achievements.Valid())
    {
        ProjectSettingsEdit step("Delete Achievement");
        achievements->DeleteAchievement(achievement);
    }
}

int32_t GetAchievementCount()
{
    Handle<AchievementManager> achievements = CurrentAchievements();
    return achievements.Valid() ? achievements->GetAchievementCount() : 0;
}

// Gives the ID at a list position, or 0 outside the list; the name, type and delete functions take
// this ID and not the position.
uint64_t GetAchievementId(int32_t index)
{
    Handle<AchievementManager> achievements = CurrentAchievements();
    return achievements.Valid() && index >= 0 && index < achievements->GetAchievementCount()
               ? achievements->GetAchievement(index)
               : 0;
}

// Null marks an unknown achievement. The pointer comes from the achievement manager, so the caller
// does not own the text.
const char* GetAchievementName(uint64_t achievement)
{
    Handle<AchievementManager> achievements = AchievementsWith(achievement);
    return achievements.Valid() ? achievements->GetAchievementName(achievement) : nullptr;
}

// An unknown achievement gives 0, a value SetAchievementType also accepts as a type, so the result
// alone does not prove the achievement exists.
int32_t GetAchievementType(uint64_t achievement)
{
    Handle<AchievementManager> achievements = AchievementsWith(achievement);
    return achievements.Valid() ? static_cast<int32_t>(achievements->GetAchievementType(achievement)) : 0;
}

void SetAchievementName(uint64_t achievement, const char* name)
{
    Handle<AchievementManager> achievements = AchievementsWith(achievement);
    // A null name is ignored here and leaves the old name, while the axis and button setters turn
    // null into an empty one.
    if (achievements.Valid() && name != nullptr)
    {
        ProjectSettingsEdit step("Rename Achievement", achievement, ProjectSettingsEdit::kAchievementName);
        achievements->SetAchievementName(achievement, name);
    }
}

void SetAchievementType(uint64_t achievement, int32_t type)
{
    Handle<AchievementManager> achievements = AchievementsWith(achievement);
    // The range is checked before the cast, so no number outside the enumeration's accepted span
    // reaches the manager. Incremental is the highest type allowed; a type added after it needs
    // this limit moved.
    if (achievements.Valid() && type >= 0 &&
        type <= static_cast<int32_t>(AchievementManager::AchievementType::Incremental))
    {
        ProjectSettingsEdit step("Change Achievement Type");
        achievements->SetAchievementType(achievement, static_cast<AchievementManager::AchievementType>(type));
    }
}

/* MCP server settings */

bool IsMcpServerEnabled()
{
    Handle<Project> project = CurrentProject();
    return project.Valid() && project->GetMCPServerEnabled();
}

// 0 when there is no project.
uint32_t GetMcpServerPort()
{
    Handle<Project> project = CurrentProject();
    return project.Valid() ? project->GetMCPServerPort() : 0;
}

void SetMcpServerEnabled(bool enabled)
{
    Handle<Project> project = CurrentProject();
    if (project.Valid())
    {
        // The title follows the requested state, so the undo entry reads as the action that was
        // taken.
        ProjectSettingsEdit step(enabled ? "Enable MCP Server" : "Disable MCP Server");
        project->SetMCPServerEnabled(enabled);
    }
}

void SetMcpServerPort(uint32_t port)
{
    Handle<Project> project = CurrentProject();
    if (project.Valid())
    {
        // The port belongs to the project as a whole, so 0 stands where the axis and button edits
        // pass a record's ID.
        ProjectSettingsEdit step("Change MCP Server Port", 0, ProjectSettingsEdit::kMcpPort);
        project->SetMCPServerPort(port);
    }
}

/* General settings and the project file */

void SetProjectInfo(const ProjectInfo* info)
{
    QueueOncePerSessionAnalyticsEvent("Project_set_info");
    Handle<AppRoot> root = CurrentRoot();
    // A valid project also proves that root is valid, which is why root is used below without a
    // test.
    if (info == nullptr || !CurrentProject().Valid())
    {
        return;
    }
    // Copies: the caller's texts may be the project's own strings, which applying replaces.
    const auto text = [](const char* value) { return std::string(value != nullptr ? value : ""); };
    const std::string title = text(info->title);
    const std::string company = text(info->company);
    const std::string copyright = text(info->copyright);
    Handle<AssetDatabase> assets = root->GetAssetDatabase();
    // A scene path is made relative only when it is not empty and an asset database exists;
    // otherwise it is taken as given, with null becoming empty.
    const std::string firstScene = info->firstScenePath != nullptr && info->firstScenePath[0] != 0 && assets.Valid()
                                       ? assets->ConvertToRelativePath(info->firstScenePath)
                                       : text(info->firstScenePath);
    // Fields not replaced below are carried over from the caller. The replaced pointers refer to
    // the local strings above, which end with this function, so copy must not be kept beyond the
    // call.
    ProjectInfo copy = *info;
    copy.title = title.c_str();
    copy.company = company.c_str();
    copy.copyright = copyright.c_str();
    copy.firstScenePath = firstScene.c_str();
    // The undo step is left to this call, so no ProjectSettingsEdit is opened here.
    SetProjectInfoWithUndo(copy);
}

void NewProject()
{
    TrackAnalyticsEvent("Project_new");
    Handle<AppRoot> root = CurrentRoot();
    if (!root.Valid() || !root->GetProject().Valid())
    {
        return;
    }
    // Resets the existing project object in place, without opening an undo step here. The text
    // databases are reset separately after it.
    root->GetProject()->Reset();
    if (root->GetTextDatabaseManager().Valid())
    {
        root->GetTextDatabaseManager()->ResetAllTextDBs();
    }
}

// The analytics event is sent and flushed before the path is checked, so a refused save is counted
// too. False stands for a missing project, a null or empty path and a failed write alike.
bool SaveProjectFile(const char* path)
{
    TrackAnalyticsEvent("Project_save");
    FlushAnalyticsEvents();
    Handle<AppRoot> root = CurrentRoot();
    if (!root.Valid() || !root->GetProject().Valid() || path == nullptr || path[0] == 0)
    {
        return false;
    }
    return root->GetProject()->Save(path, root->GetPackageStorage(), 0);
}

// Hands over the current instance's pool, so what is current at the time of the call matters. No
// undo step is opened for the deletion.
void DeleteAllSaveGames()
{
    Handle<AppRoot> root = CurrentRoot();
    if (root.Valid() && root->GetSaveGameManager().Valid())
    {
        root->GetSaveGameManager()->ClearAllSaveData(root->GetPool());
    }
}
} // namespace Tvr
