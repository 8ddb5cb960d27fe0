// Variables: the variables pane, the cell pickers of the list editor, the achievement settings and the MCP
// tools create, delete, rename, reorder and set numeric variables here and list the variables an object sees.
#include "editor/interface/EditorInterface.h"
#include "editor/interface/InterfaceInternal.h"
#include "editor/undo/UndoData.h"
#include "engine/app/AppRoot.h"
#include "engine/data/ValueReference.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/AchievementManager.h"
#include "engine/game/Project.h"
#include "engine/network/NetworkSync.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/sequence/ActionMonitor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Tvr
{
namespace
{
constexpr int32_t kRenameField = static_cast<int32_t>(UndoChangeVariable::kNameChanged);

bool IsEmpty(const char* text)
{
    return text == nullptr || text[0] == 0;
}

Handle<Project> CurrentProject()
{
    Handle<AppRoot> root = CurrentRoot();
    return root.Valid() ? root->GetProject() : Handle<Project>();
}

// Empty when the root, its action monitor or the parameter database is missing, so callers test
// one handle only.
Handle<VariableDatabase> ActionParameters()
{
    Handle<AppRoot> root = CurrentRoot();
    Handle<ActionMonitor> monitor = root.Valid() ? root->GetActionMonitor() : Handle<ActionMonitor>();
    return monitor.Valid() ? monitor->GetParameterDatabase() : Handle<VariableDatabase>();
}

// Shared variables hang on the network sync object, so without one this source has no database at
// all.
Handle<VariableDatabase> SharedVariables()
{
    Handle<AppRoot> root = CurrentRoot();
    return root.Valid() && root->GetNetworkSync().Valid() ? root->GetNetworkSync()->GetVariables()
                                                          : Handle<VariableDatabase>();
}

// 0 and all ones name no object.
Handle<GameObject> ObjectOf(uint64_t identifier)
{
    return identifier != 0 && identifier != kNoObjectIdentifier ? FindGameObjectByUniqueID(identifier)
                                                                : Handle<GameObject>();
}

void AddRecord(const Handle<UndoChangeVariable>& record)
{
    AddToRecordingHistory(record);
}

// Copies the records into an array that the list then owns until FreeVariableList. Earlier
// contents are overwritten without being freed, so a list must be released before it is filled
// again. No records means a null pointer and a count of 0.
VariableList& Fill(VariableList& list, const std::vector<VariableRecord>& records)
{
    list.records = nullptr;
    list.count = static_cast<int32_t>(records.size());
    if (!records.empty())
    {
        list.records = new VariableRecord[records.size()];
        std::copy(records.begin(), records.end(), list.records);
    }
    return list;
}

// Appends the database's names; true when any was appended.
bool AppendNames(std::vector<VariableRecord>& out, const Handle<VariableDatabase>& database, bool skipBuiltIns,
                 const char* prefix)
{
    if (!database.Valid())
    {
        return false;
    }
    // Comparing sizes shows whether this call added a row, which a valid handle alone does not: a
    // database can be empty, or hold only built-ins that are skipped. Callers place separators by
    // this answer.
    const size_t before = out.size();
    database->GetNames(out, skipBuiltIns, prefix);
    return out.size() != before;
}

// A separator is an ordinary record that has a word for its name and 0 in its other fields, so
// readers of the list must expect rows that are not variables.
void AppendSeparator(std::vector<VariableRecord>& out, const char* word)
{
    out.push_back(VariableRecord{word, 0, 0, 0});
}
} // namespace

// Turns a source number into a database, and most functions below start here. An unknown source,
// or one whose owner is missing, gives an empty handle, which they treat as nothing to do.
Handle<VariableDatabase> GetVariableDatabaseForSource(int32_t source)
{
    Handle<Project> project = CurrentProject();
    switch (source)
    {
    case kSourceScene:
    {
        Handle<Scene> scene = CurrentScene();
        return scene.Valid() ? scene->GetSceneVariables() : Handle<VariableDatabase>();
    }
    case kSourceProject:
        return project.Valid() ? project->GetProjectVariables() : Handle<VariableDatabase>();
    case kSourceSystem:
        return project.Valid() ? project->GetGlobalVariables() : Handle<VariableDatabase>();
    case kSourceGameObject:
    {
        const std::vector<Handle<GameObject>> selected = SelectedGameObjects();
        // This source means the variables of the one selected object. With none or several
        // selected there is no single answer, so the handle is empty. The same source number can
        // therefore lead to another database once the selection changes.
        return selected.size() == 1 ? selected.front()->GetVariables() : Handle<VariableDatabase>();
    }
    case kSourceNetwork:
        return SharedVariables();
    default:
        return Handle<VariableDatabase>();
    }
}

// Returns the variable's identifier, or 0 when there is no database, the name is empty or the
// database refuses it. A name already in use gives back the existing variable, with its value set
// to 0.
uint64_t CreateVariable(const char* name, int32_t source)
{
    TrackAnalyticsEvent("Variable_create");
    Handle<VariableDatabase> database = GetVariableDatabaseForSource(source);
    if (!database.Valid() || IsEmpty(name))
    {
        return 0;
    }
    // Identifier and value must be read before Create, which sets a variable of the same name to
    // 0; afterwards the old value could no longer be recorded for undo.
    const uint64_t existing = database->GetIdentifier(name);
    const double oldValue = existing != 0 ? database->Get(existing) : 0.0;
    const uint64_t identifier = database->Create(name, 0.0);
    if (identifier == 0)
    {
        return 0;
    }
    if (existing == identifier)
    {
        // The name was taken: nothing was added, so undoing must not remove that variable. The only change
        // is its value, set to 0, recorded as such when it differed.
        if (std::fabs(static_cast<float>(oldValue)) >= 1e-5f)
        {
            // An old value of 5 gives a step from 5 to 0. One of 0.000001 lies under the 0.00001
            // threshold, counts as unchanged and gives no step.
            Handle<UndoChangeVariable> record =
                CreateCheckpoint<UndoChangeVariable>("Change Value", GetCurrentInstancePool());
            record->Setup(identifier, database->GetName(identifier), oldValue, UndoChangeVariable::kValueChanged,
                          source, database->GetOwner());
            record->valueAfter = 0.0;
            AddRecord(record);
        }
        return identifier;
    }
    Handle<UndoChangeVariable> record = CreateCheckpoint<UndoChangeVariable>("Add Variable", GetCurrentInstancePool());
    // Only a variable that is really new is recorded as added, because undoing such a step takes
    // the variable away again.
    record->Setup(identifier, name, 0.0, UndoChangeVariable::kAdded, source, database->GetOwner());
    AddRecord(record);
    return identifier;
}

void DeleteVariable(uint64_t identifier, int32_t source)
{
    TrackAnalyticsEvent("Variable_remove");
    Handle<VariableDatabase> database = GetVariableDatabaseForSource(source);
    // An identifier the database does not know ends here without an undo step, though the event
    // has already been tracked.
    if (!database.Valid() || !database->Exists(identifier))
    {
        return;
    }
    // The owner goes along with the source because kSourceGameObject alone only means whatever is
    // selected at the moment.
    DeleteVariableWithUndo(source, database->GetOwner(), identifier);
}

// Does nothing for an unknown identifier, so a variable cannot be created by setting it. No event
// is tracked here.
void SetVariableValue(uint64_t identifier, int32_t source, double value)
{
    Handle<VariableDatabase> database = GetVariableDatabaseForSource(source);
    if (!database.Valid() || !database->Exists(identifier))
    {
        return;
    }
    SetVariableValueWithUndo(source, database->GetOwner(), identifier, value);
}

void RenameVariable(uint64_t identifier, int32_t source, const char* name)
{
    QueueOncePerSessionAnalyticsEvent("Variable_set_name");
    Handle<VariableDatabase> database = GetVariableDatabaseForSource(source);
    if (!database.Valid() || !database->Exists(identifier) || IsEmpty(name))
    {
        return;
    }
    const char* current = database->GetName(identifier);
    // Renaming to the same name would only add an undo step without effect. The comparison is
    // case-sensitive, so "Score" to "score" does count as a rename.
    if (current != nullptr && std::strcmp(current, name) == 0)
    {
        return;
    }
    RenameVariableWithUndo(source, database->GetOwner(), identifier, name);
}

// Takes the whole list before and after an edit and works out whether it is a deletion or a
// rearrangement. Identifiers of 0 are rows without a variable and are left out of the comparison.
void ReorderVariables(int32_t source, const uint64_t* oldIdentifiers, const char* const* oldNames, int32_t oldCount,
                      const uint64_t* newIdentifiers, const char* const* newNames, int32_t newCount)
{
    Handle<VariableDatabase> database = GetVariableDatabaseForSource(source);
    // Counts and arrays come from outside (the MCP tools): a negative count or a missing array is no order.
    if (!database.Valid() || oldCount < 0 || newCount < 0 ||
        (oldCount > 0 && (oldIdentifiers == nullptr || oldNames == nullptr)) ||
        (newCount > 0 && (newIdentifiers == nullptr || newNames == nullptr)))
    {
        return;
    }
    // Sorted copy for the binary search below. The caller's array must keep its order, since that
    // is the order to be applied.
    std::vector<uint64_t> sorted(newIdentifiers, newIdentifiers + newCount);
    std::sort(sorted.begin(), sorted.end());
    const auto nonZero = [](const uint64_t* identifiers, int32_t count) {
        return static_cast<int32_t>(std::count_if(identifiers, identifiers + count, [](uint64_t i) { return i != 0; }));
    };
    // For old 5, 0, 7, 9 and new 9, 5, 0 only 7 is missing, so the count becomes 1 and the
    // position 2.
    int32_t missingCount = 0;
    int32_t missingPosition = -1;
    for (int32_t i = 0; i < oldCount; ++i)
    {
        if (oldIdentifiers[i] != 0 && !std::binary_search(sorted.begin(), sorted.end(), oldIdentifiers[i]))
        {
            ++missingCount;
            // Holds the last missing row, so it is meaningful only when exactly one is missing,
            // the one case in which it is read.
            missingPosition = i;
        }
    }
    // Exactly one missing variable is taken as a deletion. Otherwise both lists must name equally
    // many: old 5, 7, 9 with new 5 misses two and has 3 against 1, so it is refused, as is new 5,
    // 7, 8 for old 5, 7.
    if (missingCount != 1 && nonZero(oldIdentifiers, oldCount) != nonZero(newIdentifiers, newCount))
    {
        return;
    }
    // Tracked only once the lists are accepted, unlike the events of creating and deleting.
    TrackAnalyticsEvent("Variable_reorder");
    Handle<UndoChangeVariable> record = CreateCheckpoint<UndoChangeVariable>(
        missingCount == 1 ? "Delete variable" : "Change variables", GetCurrentInstancePool());
    if (missingCount == 1)
    {
        const uint64_t missing = oldIdentifiers[missingPosition];
        // The value is read now, while the variable still exists, because Redo below applies the
        // list without it. If the database no longer has it, 0 is recorded.
        record->Setup(missing, oldNames[missingPosition], database->Exists(missing) ? database->Get(missing) : 0.0,
                      UndoChangeVariable::kReordered, source, database->GetOwner());
    }
    record->SetupReorder(source, database->GetOwner(), oldIdentifiers, oldNames, oldCount, newIdentifiers, newNames,
                         newCount);
    AddRecord(record);
    // The lists are applied by the record itself, so the first run and a later redo take the same
    // path. Without this call only the history would change.
    record->Redo();
}

// 0 is also the answer for an unknown variable or source, so it does not show that the variable
// exists.
double GetVariableValue(uint64_t identifier, int32_t source)
{
    Handle<VariableDatabase> database = GetVariableDatabaseForSource(source);
    return database.Valid() && database->Exists(identifier) ? database->Get(identifier) : 0.0;
}

// Looks the identifier up in a fixed order: the object, the action parameters, the scene, the
// project, the global variables and the shared ones. The first database with a name for it wins;
// null means none has one.
const char* GetVariableName(uint64_t identifier, uint64_t object)
{
    Handle<GameObject> owner = ObjectOf(object);
    Handle<Scene> scene = CurrentScene();
    Handle<Project> project = CurrentProject();
    const Handle<VariableDatabase> databases[] = {
        owner.Valid() ? owner->GetVariables() : Handle<VariableDatabase>(),
        ActionParameters(),
        scene.Valid() ? scene->GetSceneVariables() : Handle<VariableDatabase>(),
        project.Valid() ? project->GetProjectVariables() : Handle<VariableDatabase>(),
        project.Valid() ? project->GetGlobalVariables() : Handle<VariableDatabase>(),
        SharedVariables(),
    };
    for (const Handle<VariableDatabase>& database : databases)
    {
        const char* name = database.Valid() ? database->GetName(identifier) : nullptr;
        if (name != nullptr)
        {
            return name;
        }
    }
    return nullptr;
}

// The identifier is 0 when nothing was found, and the scope then keeps the value the caller passed
// in, so test the identifier before using the scope.
void FindVariableByName(const char* name, uint64_t object, uint64_t& identifier, int32_t& scope)
{
    identifier = 0;
    if (name == nullptr)
    {
        return;
    }
    Handle<VariableDatabase> database;
    const ValueReference found =
        ValueReference::FindVariable(name, ObjectOf(object), GetCurrentInstancePool(), database);
    // The lookup reports success through the database handle, so the reference is read only when
    // that handle is valid.
    if (database.Valid())
    {
        identifier = found.GetVariableIdentifier();
        scope = database->GetSourceKind();
    }
}

// Builds one flat list in groups: parents and object, action parameters, scene, project, global,
// shared. Separators appear only beside groups that added rows, so an empty group leaves no stray
// line.
VariableList& GetVariablesInScope(VariableList& list, uint64_t object, bool withActionParameters, bool labelParents)
{
    std::vector<VariableRecord> records;
    Handle<GameObject> owner = ObjectOf(object);
    if (owner.Valid())
    {
        bool any = false;
        // Walks from the nearest parent upwards, so closer parents come first. Built-ins are
        // skipped for parents and kept for the object itself, whose own variables follow last.
        for (Handle<GameObject> parent = owner->GetParent(); parent.Valid(); parent = parent->GetParent())
        {
            // The operator |= evaluates its right side each time. A short-circuiting || with any
            // on the left would stop appending after the first parent that has variables.
            any |= AppendNames(records, parent->GetVariables(), true, labelParents ? "Parents" : nullptr);
        }
        any |= AppendNames(records, owner->GetVariables(), false, nullptr);
        if (any)
        {
            AppendSeparator(records, "-GameObjectSeparator");
        }
    }
    // The flag is tested first, because calling AppendNames would already add the parameters to
    // the list.
    if (withActionParameters && AppendNames(records, ActionParameters(), false, nullptr))
    {
        AppendSeparator(records, "-ActionSeparator");
    }
    Handle<Scene> scene = CurrentScene();
    if (scene.Valid() && AppendNames(records, scene->GetSceneVariables(), false, nullptr))
    {
        AppendSeparator(records, "-SceneSeparator");
    }
    Handle<Project> project = CurrentProject();
    if (project.Valid())
    {
        if (AppendNames(records, project->GetProjectVariables(), false, nullptr))
        {
            AppendSeparator(records, "-ProjectSeparator");
        }
        AppendNames(records, project->GetGlobalVariables(), false, nullptr);
    }
    // This separator stands before its group, and whether it is needed is known only after
    // appending. With 10 rows before and 3 shared ones, it is inserted at 10 and the shared rows
    // move to 11 to 13.
    const size_t sharedStart = records.size();
    if (AppendNames(records, SharedVariables(), false, nullptr))
    {
        records.insert(records.begin() + static_cast<std::ptrdiff_t>(sharedStart),
                       VariableRecord{"-NetworkSeparator", 0, 0, 0});
    }
    return Fill(list, records);
}

// Uses the same databases in the same order as GetVariableName, without parents or separators, and
// empty folders are listed too. The action parameters keep their place but are skipped when not
// wanted.
VariableList& GetVisibleVariables(VariableList& list, uint64_t object, bool withActionParameters)
{
    std::vector<VariableRecord> records;
    Handle<GameObject> owner = ObjectOf(object);
    Handle<Scene> scene = CurrentScene();
    Handle<Project> project = CurrentProject();
    const Handle<VariableDatabase> databases[] = {
        owner.Valid() ? owner->GetVariables() : Handle<VariableDatabase>(),
        withActionParameters ? ActionParameters() : Handle<VariableDatabase>(),
        scene.Valid() ? scene->GetSceneVariables() : Handle<VariableDatabase>(),
        project.Valid() ? project->GetProjectVariables() : Handle<VariableDatabase>(),
        project.Valid() ? project->GetGlobalVariables() : Handle<VariableDatabase>(),
        SharedVariables(),
    };
    for (const Handle<VariableDatabase>& database : databases)
    {
        if (database.Valid())
        {
            database->GetNamesAndEmptyFolders(records);
        }
    }
    return Fill(list, records);
}

// Releases the array made by Fill. The cleared fields let the list be freed twice or filled again.
void FreeVariableList(VariableList& list)
{
    delete[] list.records;
    list.records = nullptr;
    list.count = 0;
}

const char* GetAchievementVariableName(uint64_t achievement)
{
    Handle<AppRoot> root = CurrentRoot();
    Handle<AchievementManager> achievements =
        root.Valid() ? root->GetAchievementManager() : Handle<AchievementManager>();
    Handle<Project> project = CurrentProject();
    if (!achievements.Valid() || !project.Valid() || !project->GetProjectVariables().Valid())
    {
        return nullptr;
    }
    // An identifier of 0 means that the achievement has no variable. Any other is looked up among
    // the project variables only, so the result is null if the name is not found there.
    const uint64_t variable = achievements->GetAchievementValue(achievement).GetVariableIdentifier();
    return variable != 0 ? project->GetProjectVariables()->GetName(variable) : nullptr;
}

void SetVariableUpdatedCallback(void (*callback)(uint64_t identifier))
{
    // Set on the class, not on one database, so a single callback serves them all and a later call
    // replaces the earlier one.
    VariableDatabase::SetUpdateVariableCallback(callback);
}
} // namespace Tvr
