/*
 * Applies and records undoable edits to a pool's project and current scene: project information,
 * clocks, inputs, achievements, export targets, asset paths, colour channels and snapshots. A
 * record holds both sides of an edit, and Undo or Redo writes one side back through the engine's
 * own setters. The functions ending in WithUndo make the change and its record together, while a
 * settings edit is bracketed by a begin and an end call that share one pending state. Records look
 * up the project or scene from their pool when they need it and hold no handle to it. What a
 * record reads from live objects has to be read in order: the old side before the change, the new
 * side after it.
 */
#include "editor/undo/UndoProject.h"

#include "editor/undo/UndoObjects.h"
#include "engine/app/AppRoot.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/AchievementManager.h"
#include "engine/game/CameraManager.h"
#include "engine/game/InputManager.h"
#include "engine/game/Project.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Snapshot.h"
#include "engine/scene/SnippetAsset.h"

#include <algorithm>
#include <cstring>

namespace Tvr
{
namespace
{
// Looks the project up at the time of the call, so a record never depends on an old handle. The
// result is empty when the pool has no app root, and callers test for that.
Handle<Project> ProjectOfPool(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetProject() : Handle<Project>();
}

// Null and the empty text count as equal, since strcmp may not be given a null pointer: comparing
// null with "" returns true, null with "A" returns false.
bool SameText(const char* a, const char* b)
{
    return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
}

// The pointer belongs to the string object, so it is for immediate use only; an empty handle reads
// as "".
const char* Text(const Handle<StringObject>& text)
{
    return text.Valid() ? text->CString() : "";
}
} // namespace

/* Project settings */

ProjectInfo GetProjectInfo()
{
    ProjectInfo info;
    Handle<AppRoot> root = FindCurrentAppRoot();
    Handle<Project> project = root.Valid() ? root->GetProject() : Handle<Project>();
    if (!project.Valid())
    {
        // Without a project the caller gets the struct's default values and no error.
        return info;
    }
    // The texts are pointers obtained from the project, not copies. A caller that needs them after
    // one of the project's setters has run must copy them first, as Store does.
    info.title = project->GetTitle();
    info.company = project->GetCompany();
    info.copyright = project->GetCopyright();
    info.firstScenePath = project->GetStartScenePath();
    info.originLocation = static_cast<int32_t>(project->GetOriginLocation());
    info.resizeBehaviour = static_cast<int32_t>(project->GetResizeBehavior());
    info.rulerUnits = static_cast<uint32_t>(project->GetRulerUnits());
    info.gridUnits = static_cast<uint32_t>(project->GetGridUnits());
    info.antiAliasing = project->GetAntiAliasing();
    info.usageStatistics = project->GetUsageStatisticsEnabled();
    return info;
}

int CompareProjectInfo(const ProjectInfo& current, const ProjectInfo& next)
{
    if (!SameText(current.title, next.title))
    {
        return 1;
    }
    if (!SameText(current.company, next.company))
    {
        return 2;
    }
    if (!SameText(current.copyright, next.copyright))
    {
        return 3;
    }
    // These fields share one kind, so a change of ruler units and a following change of grid units
    // look for a mergeable step under the same key.
    const bool same = SameText(current.firstScenePath, next.firstScenePath) &&
                      current.originLocation == next.originLocation &&
                      current.resizeBehaviour == next.resizeBehaviour && current.rulerUnits == next.rulerUnits &&
                      current.gridUnits == next.gridUnits && current.antiAliasing == next.antiAliasing &&
                      current.usageStatistics == next.usageStatistics;
    return same ? 0 : 4;
}

const char* ProjectInfoChangeTitle(int kind)
{
    switch (kind)
    {
    case 1:
        return "Change Title";
    case 2:
        return "Change Company";
    case 3:
        return "Change Copyright";
    // Kind 4 ends here. Kind 0 would too, but SetProjectInfoWithUndo asks for a title only when
    // something differs.
    default:
        return "Change Project Settings";
    }
}

// Copies the texts into string objects of the record's pool, because the pointers in info may not
// outlive the next setter. A null text is kept as an empty handle, which Apply later writes to the
// project as "".
UndoChangeProjectInfo::Stored UndoChangeProjectInfo::Store(const ProjectInfo& info) const
{
    auto copy = [this](const char* text)
    { return text != nullptr ? StringObject::CreateFromCString(text, GetPool()) : Handle<StringObject>(); };
    Stored stored;
    stored.title = copy(info.title);
    stored.company = copy(info.company);
    stored.copyright = copy(info.copyright);
    stored.firstScenePath = copy(info.firstScenePath);
    stored.originLocation = info.originLocation;
    stored.resizeBehaviour = info.resizeBehaviour;
    stored.rulerUnits = static_cast<int32_t>(info.rulerUnits);
    stored.gridUnits = static_cast<int32_t>(info.gridUnits);
    stored.antiAliasing = info.antiAliasing ? 1 : 0;
    stored.usageStatistics = info.usageStatistics ? 1 : 0;
    return stored;
}

void UndoChangeProjectInfo::SetBefore(const ProjectInfo& info)
{
    mBefore = Store(info);
}

// Called again when a later edit merges into this record. Only the new side is replaced: a title
// going from "A" to "B" and then to "C" leaves "A" before and "C" after, so one undo returns to
// "A".
void UndoChangeProjectInfo::SetAfter(const ProjectInfo& info)
{
    mAfter = Store(info);
}

// Collects what a change of origin moves in the open scene: the positions of the top objects, the
// camera's pan and the contents of the snapshots. It reads the live scene, so it must run once
// before the origin changes and once after.
UndoChangeProjectInfo::PlacedContent UndoChangeProjectInfo::KeepContent() const
{
    PlacedContent content;
    const Handle<Scene> scene = GetCurrentSceneOfPool(GetPool());
    if (!scene.Valid())
    {
        return content;
    }
    // Set as soon as there is a scene, even one without objects, so that PutBack can tell an empty
    // scene from content that was never captured.
    content.kept = true;
    for (const Handle<GameObject>& object : scene->GetObjects())
    {
        // Only objects without a parent are kept. A child's local position is relative to its
        // parent, so it follows when the parent is put back.
        if (object.Valid() && !object->GetParent().Valid())
        {
            content.roots.emplace_back(object, object->GetLocalPosition());
        }
    }
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    const Handle<CameraManager> camera = root.Valid() ? root->GetCameraManager() : Handle<CameraManager>();
    if (camera.Valid())
    {
        content.hasCamera = true;
        content.pan = camera->GetPan();
    }
    for (int index = 0; index < scene->GetSnapshotCount(); ++index)
    {
        const Handle<Snapshot> snapshot = scene->GetSnapshot(index);
        if (snapshot.Valid())
        {
            // The live snapshot is paired with a copy of its contents. The live one is the target
            // to write to later, the copy is the source; keeping the handle alone would only give
            // back whatever the snapshot holds by then.
            Handle<Snapshot> copy(ObjectTracker::CreateObject<Snapshot>(GetPool()));
            copy->CopyFrom(snapshot);
            content.snapshots.emplace_back(snapshot, copy);
        }
    }
    return content;
}

// Writes the kept values over the present ones, with no arithmetic, so repeated undo and redo
// cannot gather rounding errors. Entries with an empty handle are passed over.
void UndoChangeProjectInfo::PutBack(const PlacedContent& content) const
{
    if (!content.kept)
    {
        return;
    }
    for (const auto& [object, position] : content.roots)
    {
        if (object.Valid())
        {
            object->SetLocalPosition(position);
        }
    }
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    const Handle<CameraManager> camera = root.Valid() ? root->GetCameraManager() : Handle<CameraManager>();
    // The pan has a meaningful value only if a camera manager was there at capture, hence the
    // separate flag.
    if (content.hasCamera && camera.Valid())
    {
        camera->SetPan(content.pan);
    }
    for (const auto& [snapshot, copy] : content.snapshots)
    {
        if (snapshot.Valid())
        {
            // The contents go back into the same snapshot object, so other records that hold a
            // handle to it still refer to the right one.
            snapshot->CopyFrom(copy);
        }
    }
}

// Both arguments must come from the same side of the record. All the setters run first and the
// content is put back last, because the origin's setter would otherwise move it again.
void UndoChangeProjectInfo::Apply(const Stored& stored, const PlacedContent& content) const
{
    Handle<Project> project = ProjectOfPool(GetPool());
    if (!project.Valid())
    {
        return;
    }
    project->SetTitle(Text(stored.title));
    project->SetCompany(Text(stored.company));
    project->SetCopyright(Text(stored.copyright));
    project->SetStartScenePath(Text(stored.firstScenePath));
    project->SetOriginLocation(static_cast<Project::OriginLocation>(stored.originLocation));
    project->SetResizeBehavior(static_cast<uint32_t>(stored.resizeBehaviour));
    project->SetRulerUnits(stored.rulerUnits);
    project->SetGridUnits(stored.gridUnits);
    project->SetAntiAliasing(stored.antiAliasing != 0);
    project->SetUsageStatisticsEnabled(stored.usageStatistics != 0);
    // The origin's setter has moved the content by sums; the kept values replace them.
    if (mBefore.originLocation != mAfter.originLocation)
    {
        PutBack(content);
    }
}

void UndoChangeProjectInfo::Undo()
{
    Apply(mBefore, mContentBefore);
}

void UndoChangeProjectInfo::Redo()
{
    Apply(mAfter, mContentAfter);
}

// Compares the wanted values with the present ones, extends a mergeable step or makes a new one,
// then writes all the values to the project. Without a recording undo manager the change is still
// made, just not recorded.
void SetProjectInfoWithUndo(const ProjectInfo& info)
{
    Handle<AppRoot> root = FindCurrentAppRoot();
    if (!root.Valid() || !root->GetProject().Valid())
    {
        return;
    }
    const ProjectInfo current = GetProjectInfo();
    // Kind 0 means that nothing differs: no step is made, and the setters below only write equal
    // values.
    const int kind = CompareProjectInfo(current, info);
    Handle<UndoManager> manager = GetRecordingUndoManager();
    // A new origin moves the open scene's content: its step keeps that content before and after, so it is
    // a step of its own, never merged into an earlier one that kept none.
    const bool originMoves = current.originLocation != info.originLocation;
    Handle<UndoChangeProjectInfo> record;
    if (kind != 0 && manager.Valid())
    {
        // Steps merge only under the same kind, so a change of company never extends a change of
        // title.
        Handle<UndoChangeProjectInfo> merged =
            originMoves ? Handle<UndoChangeProjectInfo>() : manager->FindMergeable<UndoChangeProjectInfo>(0, kind);
        if (merged.Valid())
        {
            // The merged record keeps its own old side and is already in the history, so it is
            // neither filled again nor added again; record stays empty.
            merged->SetAfter(info);
        }
        else
        {
            record = CreateCheckpoint<UndoChangeProjectInfo>(ProjectInfoChangeTitle(kind), GetCurrentInstancePool());
            // The old side is copied before any setter runs, because the texts in current point
            // into strings that the setters change.
            record->SetBefore(current);
            record->SetAfter(info);
            if (originMoves)
            {
                // Read while the old origin is still in force. The matching read follows after the
                // setters.
                record->KeepContentBefore();
            }
            manager->AddMergeableCheckpoint(record, 0, kind);
        }
    }
    // Every field is written, not just the one the kind names, since several can differ in one
    // call.
    Handle<Project> project = root->GetProject();
    project->SetTitle(info.title);
    project->SetCompany(info.company);
    project->SetCopyright(info.copyright);
    project->SetStartScenePath(info.firstScenePath);
    project->SetOriginLocation(static_cast<Project::OriginLocation>(info.originLocation));
    project->SetResizeBehavior(static_cast<uint32_t>(info.resizeBehaviour));
    project->SetRulerUnits(static_cast<int32_t>(info.rulerUnits));
    project->SetGridUnits(static_cast<int32_t>(info.gridUnits));
    project->SetAntiAliasing(info.antiAliasing);
    project->SetUsageStatisticsEnabled(info.usageStatistics);
    // By now the origin's setter has moved the content, so this read gives the positions that Redo
    // has to restore.
    if (record.Valid() && originMoves)
    {
        record->KeepContentAfter();
    }
}

/* Clocks, inputs, achievements, export targets, stage size and MCP settings */

namespace
{
// Texts are kept as copies: the setters change a name's string object in place, which the records share.
std::string Copy(const Handle<StringObject>& text)
{
    return text.Valid() ? text->GetStdString() : std::string();
}

// With valid false the result is an empty handle whatever the text says.
Handle<StringObject> Fresh(const std::string& text, bool valid, int pool)
{
    return valid ? StringObject::CreateFromStdString(text, pool) : Handle<StringObject>();
}

// A text handle as kept: whether it existed, and what it said (a missing text is written differently).
struct KeptText
{
    bool valid = false;
    std::string text;

    static KeptText Of(const Handle<StringObject>& handle) { return KeptText{handle.Valid(), Copy(handle)}; }
    // Makes a new string object at each call, so the project never shares one with the kept state,
    // however often that state is applied.
    Handle<StringObject> Make(int pool) const { return Fresh(text, valid, pool); }
    // A missing text and an empty one are different here, unlike in SameText: {false, ""} does not
    // equal {true, ""}.
    bool operator==(const KeptText& other) const { return valid == other.valid && text == other.text; }
};

// A setting counts as changed only if it is compared here, and an edit without any counted change
// leaves no undo step.
bool SameQuality(const ExportQualitySettings& a, const ExportQualitySettings& b)
{
    return a.clampImages == b.clampImages && a.maxImageDimension == b.maxImageDimension;
}
} // namespace

// One full copy of the settings, used for either side of a record. Capture reads it, the
// comparison decides whether an edit changed anything, and Apply writes it back as a whole, with
// the achievements as an option.
struct ProjectSettingsState
{
    struct Clock
    {
        KeptText name;
        uint64_t identifier = 0;
        float timeScale = 1.0f;
        bool operator==(const Clock& o) const
        {
            // Exact comparison suits the time scale, because both sides are copies of a stored
            // number and not results of a calculation.
            return name == o.name && identifier == o.identifier && timeScale == o.timeScale;
        }
    };
    struct Package
    {
        // The text handles inside this struct are emptied by Capture; the kept texts beside it
        // hold the words, and Apply fills the handles in again. Buttons, axes and achievements use
        // the same pairing. The comparison must therefore use the kept texts.
        Project::ExportPackage fields;
        KeptText signingIdentity, notarizationProfile, name, startScenePath, externalDeploymentAddress;
        bool operator==(const Package& o) const
        {
            return fields.type == o.fields.type && fields.steamAppID == o.fields.steamAppID &&
                   fields.signEnabled == o.fields.signEnabled && fields.notarizeEnabled == o.fields.notarizeEnabled &&
                   SameQuality(fields.qualitySettings, o.fields.qualitySettings) &&
                   fields.identifier == o.fields.identifier && signingIdentity == o.signingIdentity &&
                   notarizationProfile == o.notarizationProfile && name == o.name &&
                   startScenePath == o.startScenePath && externalDeploymentAddress == o.externalDeploymentAddress;
        }
    };
    struct Button
    {
        InputManager::VirtualButton fields;
        KeptText name;
        bool operator==(const Button& o) const
        {
            return name == o.name && fields.mIdentifier == o.fields.mIdentifier &&
                   fields.mController == o.fields.mController &&
                   fields.mControllerButtons == o.fields.mControllerButtons && fields.mKeys == o.fields.mKeys &&
                   fields.mMouseButtons == o.fields.mMouseButtons && fields.mRequireAll == o.fields.mRequireAll;
        }
    };
    struct Axis
    {
        InputManager::VirtualAxis fields;
        KeptText name;
        bool operator==(const Axis& o) const
        {
            return name == o.name && fields.mIdentifier == o.fields.mIdentifier &&
                   fields.mController == o.fields.mController && fields.mAxes == o.fields.mAxes &&
                   fields.mInvert == o.fields.mInvert;
        }
    };
    struct Achievement
    {
        AchievementManager::AchievementRecord fields;
        KeptText name;
        // Its progress variable, which a deletion removes from the project variables.
        std::string variableName;
        double variableValue = 0.0;
        // An achievement is recognised by the variable that its progress reference names. The same
        // number decides which variables Apply removes and which it creates again.
        uint64_t Identifier() const { return fields.progress.GetVariableIdentifier(); }
        // The variable's stored value is left out, so progress that moves on by itself does not
        // count as an edit.
        bool operator==(const Achievement& o) const
        {
            return name == o.name && Identifier() == o.Identifier() && fields.type == o.fields.type &&
                   variableName == o.variableName;
        }
    };

    // The lists keep the engine's order, and comparing vectors respects order: clocks A, B and
    // clocks B, A are different states, so a reordering is recorded.
    std::vector<Clock> clocks;
    std::vector<Package> packages;
    std::vector<Button> buttons;
    std::vector<Axis> axes;
    std::vector<Achievement> achievements;
    // The project variables' display order, put back with the achievements.
    std::vector<uint64_t> variableOrder;
    // Runs in step with variableOrder: the same index gives the identifier and the name of one
    // entry. Both must have the same length, because Reorder gets the two arrays with a single
    // count.
    std::vector<std::string> variableOrderNames;
    int32_t stageWidth = 0;
    int32_t stageHeight = 0;
    bool mcpEnabled = false;
    uint32_t mcpPort = 0;

    // The display order of the variables is not compared, so a difference in that order alone
    // makes no undo step.
    bool operator==(const ProjectSettingsState& o) const
    {
        return clocks == o.clocks && packages == o.packages && buttons == o.buttons && axes == o.axes &&
               achievements == o.achievements && stageWidth == o.stageWidth && stageHeight == o.stageHeight &&
               mcpEnabled == o.mcpEnabled && mcpPort == o.mcpPort;
    }

    static std::unique_ptr<ProjectSettingsState> Capture(int pool);
    void Apply(int pool, bool achievementsToo) const;
};

// Reads everything from the live project and managers. Without a project it returns a state with
// default values and not null, so two such captures compare as equal.
std::unique_ptr<ProjectSettingsState> ProjectSettingsState::Capture(int pool)
{
    auto state = std::make_unique<ProjectSettingsState>();
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    Handle<Project> project = root.Valid() ? root->GetProject() : Handle<Project>();
    if (!project.Valid())
    {
        return state;
    }
    for (const Project::ClockRecord& clock : project->GetClocks())
    {
        state->clocks.push_back(Clock{KeptText::Of(clock.name), clock.identifier, clock.timeScale});
    }
    for (const Project::ExportPackage& package : project->GetExportPackages())
    {
        Package kept;
        kept.fields = package;
        kept.signingIdentity = KeptText::Of(package.signingIdentity);
        kept.notarizationProfile = KeptText::Of(package.notarizationProfile);
        kept.name = KeptText::Of(package.name);
        kept.startScenePath = KeptText::Of(package.startScenePath);
        kept.externalDeploymentAddress = KeptText::Of(package.externalDeploymentAddress);
        // The kept copy lets go of the project's string objects, whose words would change with the
        // next rename. From here on only the kept texts count.
        kept.fields.signingIdentity = kept.fields.notarizationProfile = kept.fields.name = kept.fields.startScenePath =
            kept.fields.externalDeploymentAddress = Handle<StringObject>();
        state->packages.push_back(std::move(kept));
    }
    state->stageWidth = project->GetStageWidth();
    state->stageHeight = project->GetStageHeight();
    state->mcpEnabled = project->GetMCPServerEnabled();
    state->mcpPort = project->GetMCPServerPort();

    if (Handle<InputManager> input = root->GetInputManager(); input.Valid())
    {
        // Walking by index records the manager's own order, which Apply reproduces by registering
        // the buttons in the same sequence.
        for (int i = 0; i < input->GetVirtualButtonCount(); ++i)
        {
            Button kept;
            kept.fields = input->GetRegisteredVirtualButton(input->GetVirtualButtonIDByIndex(i));
            kept.name = KeptText::Of(kept.fields.mName);
            kept.fields.mName = Handle<StringObject>();
            state->buttons.push_back(std::move(kept));
        }
        for (int i = 0; i < input->GetVirtualAxisCount(); ++i)
        {
            Axis kept;
            kept.fields = input->GetRegisteredVirtualAxis(input->GetVirtualAxisIDByIndex(i));
            kept.name = KeptText::Of(kept.fields.mName);
            kept.fields.mName = Handle<StringObject>();
            state->axes.push_back(std::move(kept));
        }
    }

    Handle<VariableDatabase> variables = project->GetProjectVariables();
    if (Handle<AchievementManager> manager = root->GetAchievementManager(); manager.Valid())
    {
        for (const AchievementManager::AchievementRecord& record : manager->GetRecords())
        {
            Achievement kept;
            kept.fields = record;
            kept.name = KeptText::Of(record.name);
            kept.fields.name = Handle<StringObject>();
            const uint64_t id = kept.Identifier();
            // Name and value are kept because Apply can remove this variable and later has to make
            // it again; together with the identifier they are what CreateExplicit needs.
            if (variables.Valid() && variables->Exists(id))
            {
                const char* name = variables->GetName(id);
                kept.variableName = name != nullptr ? name : "";
                kept.variableValue = variables->GetStoredValue(id);
            }
            state->achievements.push_back(std::move(kept));
        }
    }
    if (variables.Valid())
    {
        for (const VariableDatabase::OrderData& entry : variables->GetDisplayOrder())
        {
            state->variableOrder.push_back(entry.identifier);
            // An entry with identifier 0 is a folder and is known by its name alone. A variable 7
            // named "Score" followed by a folder "Bosses" is kept as identifiers 7, 0 and names
            // "Score", "Bosses".
            const char* text = entry.identifier != 0 ? variables->GetName(entry.identifier)
                                                     : (entry.folderName.Valid() ? entry.folderName->CString() : "");
            state->variableOrderNames.emplace_back(text != nullptr ? text : "");
        }
    }
    return state;
}

// Writes the whole state back. With achievementsToo false it stops before the achievements, and
// the project variables and their display order stay as they are now.
void ProjectSettingsState::Apply(int pool, bool achievementsToo) const
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    Handle<Project> project = root.Valid() ? root->GetProject() : Handle<Project>();
    if (!project.Valid())
    {
        return;
    }
    std::vector<Project::ClockRecord> clockRecords;
    for (const Clock& clock : clocks)
    {
        clockRecords.push_back(Project::ClockRecord{clock.name.Make(pool), clock.identifier, clock.timeScale});
    }
    project->SetClocks(clockRecords);
    std::vector<Project::ExportPackage> packageRecords;
    for (const Package& package : packages)
    {
        // Starts from the plain fields, whose text handles are empty, and gives each text a new
        // string object.
        Project::ExportPackage record = package.fields;
        record.signingIdentity = package.signingIdentity.Make(pool);
        record.notarizationProfile = package.notarizationProfile.Make(pool);
        record.name = package.name.Make(pool);
        record.startScenePath = package.startScenePath.Make(pool);
        record.externalDeploymentAddress = package.externalDeploymentAddress.Make(pool);
        packageRecords.push_back(std::move(record));
    }
    project->SetExportPackages(packageRecords);
    // The setter takes floats, which hold whole numbers exactly up to 16777216, so ordinary stage
    // sizes pass through unchanged.
    project->SetViewportSize({static_cast<float>(stageWidth), static_cast<float>(stageHeight)});
    project->SetMCPServerEnabled(mcpEnabled);
    project->SetMCPServerPort(mcpPort);

    if (Handle<InputManager> input = root->GetInputManager(); input.Valid())
    {
        // Emptied and filled again in order: the project file writes them in the manager's order.
        while (input->GetVirtualButtonCount() > 0)
        {
            // Removes the first button each time, so no index has to be adjusted as the list
            // shrinks. The loop relies on every removal lowering the count.
            input->RemoveVirtualButton(input->GetVirtualButtonIDByIndex(0));
        }
        for (const Button& button : buttons)
        {
            InputManager::VirtualButton record = button.fields;
            record.mName = button.name.Make(pool);
            input->RegisterVirtualButton(record);
        }
        while (input->GetVirtualAxisCount() > 0)
        {
            input->RemoveVirtualAxis(input->GetVirtualAxisIDByIndex(0));
        }
        for (const Axis& axis : axes)
        {
            InputManager::VirtualAxis record = axis.fields;
            record.mName = axis.name.Make(pool);
            input->RegisterVirtualAxis(record);
        }
    }

    Handle<AchievementManager> manager = root->GetAchievementManager();
    Handle<VariableDatabase> variables = project->GetProjectVariables();
    // The inputs and the other settings are already written at this point; everything below
    // concerns achievements and the variables behind them.
    if (!achievementsToo || !manager.Valid())
    {
        return;
    }
    // True when the state being restored has an achievement whose progress lives in the given
    // variable.
    const auto kept = [this](uint64_t id)
    {
        return std::any_of(achievements.begin(), achievements.end(),
                           [id](const Achievement& achievement) { return achievement.Identifier() == id; });
    };
    if (variables.Valid())
    {
        // Removes the variables of achievements that exist now but not in the restored state.
        // Undoing the addition of an achievement on variable 42 removes variable 42. This must
        // come before SetRecords, after which the manager would no longer list the achievement.
        for (const AchievementManager::AchievementRecord& record : manager->GetRecords())
        {
            if (!kept(record.progress.GetVariableIdentifier()))
            {
                variables->Remove(record.progress.GetVariableIdentifier());
            }
        }
    }
    std::vector<AchievementManager::AchievementRecord> records;
    for (const Achievement& achievement : achievements)
    {
        AchievementManager::AchievementRecord record = achievement.fields;
        record.name = achievement.name.Make(pool);
        // The same identifier, so that the progress reference finds its variable again.
        if (variables.Valid() && !variables->Exists(achievement.Identifier()))
        {
            // Only a missing variable is created, with the value it had at capture. One that still
            // exists keeps its present value, so undo does not turn back its progress.
            variables->CreateExplicit(achievement.Identifier(), achievement.variableName.c_str(),
                                      achievement.variableValue);
        }
        records.push_back(std::move(record));
    }
    // Set after the missing variables are back, so the progress references find them.
    manager->SetRecords(records);
    if (variables.Valid())
    {
        // Holds pointers into variableOrderNames, which stays unchanged during the call, so the
        // pointers remain valid for Reorder.
        std::vector<const char*> names;
        for (const std::string& name : variableOrderNames)
        {
            names.push_back(name.c_str());
        }
        // Comes last, because the order may name variables that were created again just above.
        variables->Reorder(variableOrder.data(), names.data(), static_cast<int>(variableOrder.size()));
    }
}

// Placed after the definition of ProjectSettingsState, since a unique_ptr can delete only a type
// that is complete at that point.
UndoChangeProjectSettings::~UndoChangeProjectSettings() = default;

void UndoChangeProjectSettings::SetBefore()
{
    mBefore = ProjectSettingsState::Capture(GetPool());
}

void UndoChangeProjectSettings::SetAfter()
{
    mAfter = ProjectSettingsState::Capture(GetPool());
}

// False as long as either side has not been captured, so a half-filled record does not count as a
// change.
bool UndoChangeProjectSettings::Changed() const
{
    return mBefore != nullptr && mAfter != nullptr && !(*mBefore == *mAfter);
}

void UndoChangeProjectSettings::Undo()
{
    if (mBefore != nullptr && mAfter != nullptr)
    {
        // The achievements are written only if this record changed them. Undoing a clock's new
        // name therefore leaves achievements and project variables alone, whatever happened to
        // them since.
        mBefore->Apply(GetPool(), !(mBefore->achievements == mAfter->achievements));
    }
}

void UndoChangeProjectSettings::Redo()
{
    if (mBefore != nullptr && mAfter != nullptr)
    {
        // The same test as in Undo, so both directions touch the same parts of the project.
        mAfter->Apply(GetPool(), !(mBefore->achievements == mAfter->achievements));
    }
}

namespace
{
// What the outermost begin call leaves for the matching end call. There is a single instance
// without a lock, so both calls belong on the same thread.
struct PendingSettingsEdit
{
    // Counts nested edits. Begin, Begin, End, End gives 1, 2, 1, 0: only the first Begin and the
    // last End do any work, so nested edits become one step.
    int depth = 0;
    Handle<UndoManager> manager;
    Handle<UndoChangeProjectSettings> record;
    // True when the record was found in the history, which means it must not be added a second
    // time.
    bool merging = false;
    uint64_t mergeObject = 0;
    int32_t mergeField = 0;
};
PendingSettingsEdit sPendingSettingsEdit;
} // namespace

// Must be called before the settings are changed, and each call needs one EndProjectSettingsEdit.
// A mergeField of 0 asks for a step of its own, without a search for an earlier one.
void BeginProjectSettingsEdit(const char* title, uint64_t mergeObject, int32_t mergeField)
{
    PendingSettingsEdit& pending = sPendingSettingsEdit;
    // The old depth is tested and then raised. A nested call returns here, and its title and merge
    // key are ignored in favour of the outermost ones.
    if (pending.depth++ > 0)
    {
        return;
    }
    pending.manager = GetRecordingUndoManager();
    pending.record = Handle<UndoChangeProjectSettings>();
    pending.merging = false;
    pending.mergeObject = mergeObject;
    pending.mergeField = mergeField;
    // The depth stays raised without a manager too, so the matching end call still balances.
    if (!pending.manager.Valid())
    {
        return;
    }
    if (mergeField != 0)
    {
        // A step found here already has its old side from the first edit. It is not captured
        // again, so one undo goes back to before the whole run of edits.
        pending.record = pending.manager->FindMergeable<UndoChangeProjectSettings>(mergeObject, mergeField);
        pending.merging = pending.record.Valid();
    }
    if (!pending.merging)
    {
        pending.record = CreateCheckpoint<UndoChangeProjectSettings>(title, GetCurrentInstancePool());
        // Captures the settings now, while the caller has not yet changed them.
        pending.record->SetBefore();
    }
}

void EndProjectSettingsEdit()
{
    PendingSettingsEdit& pending = sPendingSettingsEdit;
    // The test for 0 keeps a surplus end call from driving the depth below zero. An inner end call
    // only lowers the depth and returns.
    if (pending.depth == 0 || --pending.depth > 0)
    {
        return;
    }
    Handle<UndoChangeProjectSettings> record = pending.record;
    Handle<UndoManager> manager = pending.manager;
    // The shared state is emptied before any return below, so it keeps no handle to the record or
    // the manager between edits.
    pending.record = Handle<UndoChangeProjectSettings>();
    pending.manager = Handle<UndoManager>();
    if (!record.Valid() || !manager.Valid())
    {
        return;
    }
    record->SetAfter();
    // An edit that changed nothing is dropped here. A merged record is in the history already and
    // stays there, even if the settings have come back to where they began.
    if (!pending.merging && record->Changed())
    {
        manager->AddMergeableCheckpoint(record, pending.mergeObject, pending.mergeField);
    }
}

/* Asset paths */

void UndoChangeAssetPath::AddChange(const Handle<Asset>& asset, const char* oldPath, const char* newPath)
{
    // The three lists grow together, so one index gives an asset with its old and new path. Apply
    // relies on their equal length.
    mAssets.push_back(asset);
    mOldPaths.push_back(StringObject::CreateFromCString(oldPath != nullptr ? oldPath : "", GetPool()));
    mNewPaths.push_back(StringObject::CreateFromCString(newPath != nullptr ? newPath : "", GetPool()));
}

// An index past the end gives "", the same answer as an empty path.
const char* UndoChangeAssetPath::GetOldPath(size_t index) const
{
    return index < mOldPaths.size() ? Text(mOldPaths[index]) : "";
}

const char* UndoChangeAssetPath::GetNewPath(size_t index) const
{
    return index < mNewPaths.size() ? Text(mNewPaths[index]) : "";
}

// Expects one of the record's own path lists, which is indexed in step with the assets. It works
// in two passes, renaming first and refreshing afterwards.
void UndoChangeAssetPath::Apply(const std::vector<Handle<StringObject>>& paths) const
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<AssetDatabase> database = root.Valid() ? root->GetAssetDatabase() : Handle<AssetDatabase>();
    if (!database.Valid())
    {
        return;
    }
    // Every rename is done before the first refresh, so assets are read again only when the whole
    // group is at its target paths.
    for (size_t i = 0; i < mAssets.size(); ++i)
    {
        if (mAssets[i].Valid())
        {
            database->RenameAsset(mAssets[i], Text(paths[i]));
        }
    }
    // Each asset is read again where it now is, except the open scene, which keeps every edit in memory,
    // and a snippet that holds its data: reading it again would rebuild its instances in the scene.
    Handle<SceneManager> scenes = root->GetSceneManager();
    // Compared by pointer below. Without a scene manager this is null, which no valid asset
    // equals, so no asset is exempted as the open scene.
    const Asset* open = scenes.Valid() ? scenes->GetCurrentSceneAsset().Get() : nullptr;
    for (size_t i = 0; i < mAssets.size(); ++i)
    {
        const Handle<Asset>& asset = mAssets[i];
        // A snippet that is not loaded has no held data to protect and is refreshed like other
        // assets.
        const bool heldSnippet =
            asset.Valid() && asset->Loaded() && dynamic_cast<SnippetAsset*>(asset.Get()) != nullptr;
        if (asset.Valid() && asset.Get() != open && !heldSnippet)
        {
            database->RefreshAsset(Text(paths[i]));
        }
    }
}

void UndoChangeAssetPath::Undo()
{
    Apply(mOldPaths);
}

void UndoChangeAssetPath::Redo()
{
    Apply(mNewPaths);
}

/* Colour channel assignments */

namespace
{
// Reads the channel's raw value, which Undo and Redo later write back unchanged; 0 without a
// scene.
uint64_t ChannelValue(int pool, int32_t channel)
{
    Handle<Scene> scene = GetCurrentSceneOfPool(pool);
    return scene.Valid()
               ? scene->GetColorChannelValue(static_cast<GameObjectReference::SpecialReferenceValues>(channel))
               : 0;
}
} // namespace

// The value is read from the live scene and not from the object given, so this must run before the
// channel is reassigned, and SetAfter once it has been.
void UndoChangeChannelAssignment::SetBefore(int32_t channel, const Handle<GameObject>& object)
{
    mChannel = channel;
    mObjectBefore = object;
    mValueBefore = ChannelValue(GetPool(), channel);
}

void UndoChangeChannelAssignment::SetAfter(int32_t channel, const Handle<GameObject>& object)
{
    mChannel = channel;
    mObjectAfter = object;
    mValueAfter = ChannelValue(GetPool(), channel);
}

// Restores the raw number and needs no object for it, so the record's object handles play no part
// here.
void UndoChangeChannelAssignment::Apply(uint64_t value) const
{
    Handle<Scene> scene = GetCurrentSceneOfPool(GetPool());
    if (scene.Valid())
    {
        scene->SetColorChannelValue(static_cast<GameObjectReference::SpecialReferenceValues>(mChannel), value);
    }
}

void UndoChangeChannelAssignment::Undo()
{
    Apply(mValueBefore);
}

void UndoChangeChannelAssignment::Redo()
{
    Apply(mValueAfter);
}

// An empty object clears the channel. The path is the same as for an assignment; only the step's
// title differs.
void SetChannelAssignmentWithUndo(int32_t channel, const Handle<GameObject>& object)
{
    Handle<Scene> scene = GetCurrentSceneOfPool(GetCurrentInstancePool());
    if (!scene.Valid())
    {
        return;
    }
    const auto value = static_cast<GameObjectReference::SpecialReferenceValues>(channel);
    Handle<UndoChangeChannelAssignment> record = CreateCheckpoint<UndoChangeChannelAssignment>(
        object.Valid() ? "Set Channel Assignment" : "Remove Channel Assignment", GetCurrentInstancePool());
    // The current object and raw value are both read before the scene changes in the next step.
    record->SetBefore(channel, scene->GetColorChannel(value));
    scene->SetColorChannel(value, object);
    record->SetAfter(channel, object);
    AddToRecordingHistory(record);
}

/* Custom colour channels */

UndoChangeCustomChannel::Definition UndoChangeCustomChannel::Capture(int32_t slot) const
{
    Definition definition;
    Handle<Project> project = ProjectOfPool(GetPool());
    // Slots run from 0 to kChannelCount - 1. Anything else gives a default definition, and Apply
    // ignores such a slot in the same way.
    if (!project.Valid() || slot < 0 || slot >= Project::kChannelCount)
    {
        return definition;
    }
    const Project::ChannelDefinition channel = project->GetChannel(slot);
    definition.used = channel.active;
    // Kept apart from the text so that a channel without a name comes back without one, and not
    // with an empty name.
    definition.hasName = channel.name.Valid();
    definition.name = channel.name.Valid() ? channel.name->GetStdString() : "";
    definition.color = channel.color;
    return definition;
}

void UndoChangeCustomChannel::Apply(int32_t slot, const Definition& definition) const
{
    Handle<Project> project = ProjectOfPool(GetPool());
    if (!project.Valid() || slot < 0 || slot >= Project::kChannelCount)
    {
        return;
    }
    // The project gets a string of its own: its later renames change that string in place, never the
    // record's text.
    Project::ChannelDefinition channel;
    channel.active = definition.used;
    // The string is made in the project's pool and not the record's, because it becomes part of
    // the project.
    channel.name = definition.hasName ? StringObject::CreateFromStdString(definition.name, project->GetPool())
                                      : Handle<StringObject>();
    channel.color = definition.color;
    project->SetChannel(slot, channel);
}

// Order and cursor are recorded together and go back together, so the next channel added after an
// undo starts from the same state as before.
void UndoChangeCustomChannel::RestoreOrder(const std::vector<int>& order, int32_t cursor) const
{
    Handle<Project> project = ProjectOfPool(GetPool());
    if (project.Valid())
    {
        project->SetChannelOrder(order);
        project->SetNextChannelCursor(static_cast<uint32_t>(cursor));
    }
}

// The slot is not known yet, as the project chooses it during the add; SetAfterAdd fills it in.
void UndoChangeCustomChannel::SetBeforeAdd()
{
    Handle<Project> project = ProjectOfPool(GetPool());
    if (!project.Valid())
    {
        return;
    }
    mChangeKind = kAdded;
    mOrderBefore = project->GetChannelOrder();
    mCursorBefore = static_cast<int32_t>(project->GetNextChannelCursor());
}

void UndoChangeCustomChannel::SetAfterAdd(int32_t slot)
{
    Handle<Project> project = ProjectOfPool(GetPool());
    if (!project.Valid())
    {
        return;
    }
    mChangeKind = kAdded;
    mSlot = slot;
    mOrderAfter = project->GetChannelOrder();
    mCursorAfter = static_cast<int32_t>(project->GetNextChannelCursor());
}

// Must run before the deletion, because it reads the channel's definition from its slot. No new
// side is recorded: Redo simply deletes the slot again.
void UndoChangeCustomChannel::SetBeforeDelete(int32_t slot)
{
    Handle<Project> project = ProjectOfPool(GetPool());
    if (!project.Valid())
    {
        return;
    }
    mChangeKind = kDeleted;
    mSlot = slot;
    mBefore = Capture(slot);
    mOrderBefore = project->GetChannelOrder();
    mCursorBefore = static_cast<int32_t>(project->GetNextChannelCursor());
}

void UndoChangeCustomChannel::SetBeforeChange(int32_t slot, int32_t changeKind)
{
    mChangeKind = changeKind;
    mSlot = slot;
    mBefore = Capture(slot);
}

// Reads the live channel, so it has to follow the change. A merged rename calls it again, which
// moves the new side on and leaves the old side alone.
void UndoChangeCustomChannel::SetAfterChange(int32_t slot, int32_t changeKind)
{
    mChangeKind = changeKind;
    mSlot = slot;
    mAfter = Capture(slot);
}

void UndoChangeCustomChannel::Redo()
{
    Handle<Project> project = ProjectOfPool(GetPool());
    if (!project.Valid() || mSlot < 0 || mSlot >= Project::kChannelCount)
    {
        return;
    }
    switch (mChangeKind)
    {
    case kAdded:
        // Puts the channel into the recorded slot and does not let the project choose one, so
        // later records that name this slot still match. The recorded order and cursor then
        // replace whatever this call did to them.
        project->AddChannelToIndex(mSlot);
        RestoreOrder(mOrderAfter, mCursorAfter);
        break;
    case kDeleted:
        project->DeleteChannel(mSlot);
        break;
    case kNameChanged:
    case kColorChanged:
        // The record holds the whole definition, so changes of name and colour are written back in
        // the same way.
        Apply(mSlot, mAfter);
        break;
    default:
        break;
    }
}

void UndoChangeCustomChannel::Undo()
{
    Handle<Project> project = ProjectOfPool(GetPool());
    if (!project.Valid() || mSlot < 0 || mSlot >= Project::kChannelCount)
    {
        return;
    }
    switch (mChangeKind)
    {
    case kAdded:
        // The deletion comes first, since the restored order must have the last word over anything
        // it changes.
        project->DeleteChannel(mSlot);
        RestoreOrder(mOrderBefore, mCursorBefore);
        break;
    case kDeleted:
        // The slot gets its definition back before the order that lists it is restored.
        Apply(mSlot, mBefore);
        RestoreOrder(mOrderBefore, mCursorBefore);
        break;
    case kNameChanged:
    case kColorChanged:
        Apply(mSlot, mBefore);
        break;
    default:
        break;
    }
}

// Returns the new channel's slot, or a negative number when there is no project or AddChannel
// gives no slot. In that case the prepared record is simply dropped and the history stays as it
// was.
int32_t AddCustomChannelWithUndo()
{
    Handle<Project> project = ProjectOfPool(GetCurrentInstancePool());
    if (!project.Valid())
    {
        return -1;
    }
    Handle<UndoChangeCustomChannel> record =
        CreateCheckpoint<UndoChangeCustomChannel>("Add Custom Channel", GetCurrentInstancePool());
    record->SetBeforeAdd();
    const int slot = project->AddChannel();
    if (slot < 0)
    {
        return slot;
    }
    record->SetAfterAdd(slot);
    AddToRecordingHistory(record);
    return slot;
}

void DeleteCustomChannelWithUndo(int32_t slot)
{
    Handle<Project> project = ProjectOfPool(GetCurrentInstancePool());
    if (!project.Valid() || slot < 0 || slot >= Project::kChannelCount)
    {
        return;
    }
    Handle<UndoChangeCustomChannel> record =
        CreateCheckpoint<UndoChangeCustomChannel>("Delete Custom Channel", GetCurrentInstancePool());
    record->SetBeforeDelete(slot);
    project->DeleteChannel(slot);
    AddToRecordingHistory(record);
}

// Every call makes a step of its own, whereas renames of the same slot can merge.
void SetCustomChannelColorWithUndo(int32_t slot, const Color& color)
{
    Handle<Project> project = ProjectOfPool(GetCurrentInstancePool());
    if (!project.Valid() || slot < 0 || slot >= Project::kChannelCount)
    {
        return;
    }
    Handle<UndoChangeCustomChannel> record =
        CreateCheckpoint<UndoChangeCustomChannel>("Set Custom Channel Color", GetCurrentInstancePool());
    record->SetBeforeChange(slot, UndoChangeCustomChannel::kColorChanged);
    // The setter takes the components as an array in the order red, green, blue, alpha.
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    project->SetChannelColor(slot, rgba);
    record->SetAfterChange(slot, UndoChangeCustomChannel::kColorChanged);
    AddToRecordingHistory(record);
}

void SetCustomChannelNameWithUndo(int32_t slot, const char* name)
{
    Handle<Project> project = ProjectOfPool(GetCurrentInstancePool());
    if (!project.Valid() || slot < 0 || slot >= Project::kChannelCount || name == nullptr)
    {
        return;
    }
    Handle<UndoManager> manager = GetRecordingUndoManager();
    // The slot is the merge key. Typing "R", "Re", "Red" for slot 2 can become one step from the
    // old name to "Red", while a rename of slot 3 looks for a different step.
    Handle<UndoChangeCustomChannel> merged =
        manager.Valid() ? manager->FindMergeable<UndoChangeCustomChannel>(static_cast<uint64_t>(slot),
                                                                          UndoChangeCustomChannel::kNameChanged)
                        : Handle<UndoChangeCustomChannel>();
    if (merged.Valid())
    {
        // The name is set first, because SetAfterChange reads it back from the project.
        project->SetChannelName(slot, name);
        merged->SetAfterChange(slot, UndoChangeCustomChannel::kNameChanged);
        return;
    }
    Handle<UndoChangeCustomChannel> record =
        CreateCheckpoint<UndoChangeCustomChannel>("Set Custom Channel Name", GetCurrentInstancePool());
    record->SetBeforeChange(slot, UndoChangeCustomChannel::kNameChanged);
    project->SetChannelName(slot, name);
    record->SetAfterChange(slot, UndoChangeCustomChannel::kNameChanged);
    // Without a manager the channel is still renamed and the record is discarded.
    if (manager.Valid())
    {
        manager->AddMergeableCheckpoint(record, static_cast<uint64_t>(slot), UndoChangeCustomChannel::kNameChanged);
    }
}

/* Snapshots */

void UndoChangeSnapshot::Setup(const Handle<Snapshot>& snapshot, int32_t changeKind)
{
    // What is captured depends on the kind: the position for a recorded or deleted snapshot, the
    // contents for an update, the name for a rename. Setup reads live state, so it runs after a
    // recording but before a deletion, update or rename.
    mSnapshot = snapshot;
    mChangeKind = changeKind;
    if (!snapshot.Valid())
    {
        return;
    }
    if (changeKind == kRecorded || changeKind == kDeleted)
    {
        Handle<Scene> scene = GetCurrentSceneOfPool(GetPool());
        // The position stays -1 without a scene, and Undo and Redo then leave the list alone.
        mIndex = scene.Valid() ? scene->FindSnapshotIndex(snapshot->GetIdentifier()) : -1;
    }
    else if (changeKind == kUpdated)
    {
        // A separate copy is needed, because the update overwrites the contents of this same
        // snapshot object.
        mContentsBefore = Handle<Snapshot>(ObjectTracker::CreateObject<Snapshot>(GetPool()));
        mContentsBefore->CopyFrom(snapshot);
    }
    else if (changeKind == kRenamed)
    {
        // The old name gets a string object of its own, so the rename cannot change it.
        mNameBefore = StringObject::CreateFromCString(Text(snapshot->GetName()), GetPool());
    }
}

void UndoChangeSnapshot::SetNewName(const char* text)
{
    mNameAfter = StringObject::CreateFromCString(text != nullptr ? text : "", GetPool());
}

// Call this after the update; it copies whatever the snapshot holds at that moment.
void UndoChangeSnapshot::SetUpdatedContents(const Handle<Snapshot>& snapshot)
{
    mContentsAfter = Handle<Snapshot>(ObjectTracker::CreateObject<Snapshot>(GetPool()));
    mContentsAfter->CopyFrom(snapshot);
}

void UndoChangeSnapshot::Redo()
{
    Handle<Scene> scene = GetCurrentSceneOfPool(GetPool());
    switch (mChangeKind)
    {
    case kRecorded:
        if (scene.Valid() && mIndex >= 0)
        {
            // Inserts the same object that was taken out, so other records that refer to this
            // snapshot stay correct.
            scene->InsertSnapshot(mSnapshot, mIndex);
        }
        break;
    case kDeleted:
        if (scene.Valid() && mIndex >= 0 && mIndex < scene->GetSnapshotCount())
        {
            // Deletes by position, not by identity. This fits because steps are undone and redone
            // in order, which puts the list back as it was when the position was noted.
            scene->DeleteSnapshot(mIndex);
        }
        break;
    case kUpdated:
        if (mSnapshot.Valid())
        {
            // The snapshot keeps its identity and its place in the list; only its contents are
            // replaced.
            mSnapshot->CopyFrom(mContentsAfter);
        }
        break;
    case kRenamed:
        if (mSnapshot.Valid() && mNameAfter.Valid())
        {
            mSnapshot->SetName(mNameAfter->CString());
        }
        break;
    default:
        break;
    }
}

void UndoChangeSnapshot::Undo()
{
    Handle<Scene> scene = GetCurrentSceneOfPool(GetPool());
    switch (mChangeKind)
    {
    case kRecorded:
        if (scene.Valid() && mIndex >= 0 && mIndex < scene->GetSnapshotCount())
        {
            // The exact reverse of Redo: undoing a recording deletes at the noted position, and
            // undoing a deletion inserts there.
            scene->DeleteSnapshot(mIndex);
        }
        break;
    case kDeleted:
        if (scene.Valid() && mIndex >= 0)
        {
            scene->InsertSnapshot(mSnapshot, mIndex);
        }
        break;
    case kUpdated:
        if (mSnapshot.Valid())
        {
            mSnapshot->CopyFrom(mContentsBefore);
        }
        break;
    case kRenamed:
        if (mSnapshot.Valid() && mNameBefore.Valid())
        {
            mSnapshot->SetName(mNameBefore->CString());
        }
        break;
    default:
        break;
    }
}

// Returns the new snapshot, or an empty handle without a scene.
Handle<Snapshot> RecordSnapshotWithUndo(int32_t index)
{
    Handle<Scene> scene = GetCurrentSceneOfPool(GetCurrentInstancePool());
    if (!scene.Valid())
    {
        return Handle<Snapshot>();
    }
    // The capture returns an identifier, so the snapshot is found again by it and not by the index
    // that was asked for.
    const uint64_t identifier = scene->CaptureSnapshot(index);
    Handle<Snapshot> snapshot = scene->GetSnapshot(scene->FindSnapshotIndex(identifier));
    Handle<UndoChangeSnapshot> record =
        CreateCheckpoint<UndoChangeSnapshot>("Record Snapshot", GetCurrentInstancePool());
    // Runs after the capture, because the position can only be looked up once the snapshot is in
    // the scene.
    record->Setup(snapshot, UndoChangeSnapshot::kRecorded);
    AddToRecordingHistory(record);
    return snapshot;
}

void DeleteSnapshotWithUndo(int32_t index)
{
    Handle<Scene> scene = GetCurrentSceneOfPool(GetCurrentInstancePool());
    Handle<Snapshot> snapshot = scene.Valid() ? scene->GetSnapshot(index) : Handle<Snapshot>();
    if (!snapshot.Valid())
    {
        return;
    }
    Handle<UndoChangeSnapshot> record =
        CreateCheckpoint<UndoChangeSnapshot>("Delete Snapshot", GetCurrentInstancePool());
    // Runs while the snapshot is still in the list, as its position could not be looked up
    // afterwards. Deleting the one at index 2 records 2, and Undo inserts it at 2 again.
    record->Setup(snapshot, UndoChangeSnapshot::kDeleted);
    AddToRecordingHistory(record);
    scene->DeleteSnapshot(index);
}

void UpdateSnapshotWithUndo(int32_t index)
{
    Handle<Scene> scene = GetCurrentSceneOfPool(GetCurrentInstancePool());
    Handle<Snapshot> snapshot = scene.Valid() ? scene->GetSnapshot(index) : Handle<Snapshot>();
    if (!snapshot.Valid())
    {
        return;
    }
    Handle<UndoChangeSnapshot> record =
        CreateCheckpoint<UndoChangeSnapshot>("Update Snapshot", GetCurrentInstancePool());
    // The order is fixed: Setup copies the old contents, Update replaces them from the scene, and
    // then the new contents are copied.
    record->Setup(snapshot, UndoChangeSnapshot::kUpdated);
    snapshot->Update(*scene);
    record->SetUpdatedContents(snapshot);
    AddToRecordingHistory(record);
}

void RenameSnapshotWithUndo(int32_t index, const char* name)
{
    Handle<Scene> scene = GetCurrentSceneOfPool(GetCurrentInstancePool());
    Handle<Snapshot> snapshot = scene.Valid() ? scene->GetSnapshot(index) : Handle<Snapshot>();
    // A null name is ignored, while an empty text is accepted as a name.
    if (!snapshot.Valid() || name == nullptr)
    {
        return;
    }
    Handle<UndoChangeSnapshot> record =
        CreateCheckpoint<UndoChangeSnapshot>("Rename Snapshot", GetCurrentInstancePool());
    record->Setup(snapshot, UndoChangeSnapshot::kRenamed);
    record->SetNewName(name);
    // The record can be added before the snapshot is renamed, because it already holds both names:
    // the old one read by Setup, the new one given by the caller.
    AddToRecordingHistory(record);
    snapshot->SetName(name);
}
} // namespace Tvr
