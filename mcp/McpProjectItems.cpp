/*
 * Turns the project's settings and items into JSON records, and checks tool arguments that name
 * such items. On the reading side, MakeProjectSettingsRecord asks the engine interface for each
 * item in turn and gathers the records into one object. On the parsing side, names, identifiers,
 * clock indexes and scene paths are compared with what the project holds now, and a mismatch
 * throws a tool error that says what to pass instead. The name tables serve both directions: a
 * name's position is the stored value or the bit number.
 */
#include "mcp/McpProjectItems.h"

#include "editor/interface/EditorInterface.h"
#include "editor/shell/EditorShell.h"
#include "editor/undo/UndoProject.h"
#include "editor/windows/ProjectTree.h"
#include "engine/actions/CheckKeyAction.h"
#include "engine/app/AppFwd.h"
#include "engine/game/InputManager.h"
#include "engine/setup/HostInterface.h"
#include "mcp/McpDataSources.h"
#include "mcp/McpEditorTools.h"
#include "mcp/McpFieldRecords.h"
#include "mcp/McpProjectFiles.h"
#include "mcp/McpToolUtilities.h"
#include "mcp/ToolTaskQueue.h"

#include <cstring>

namespace
{
// The kind is tested first because only an item of kind 0 may be cast to FileDescription. The
// extension is compared exactly and without a dot, so "SNE" does not count.
bool IsSceneFile(const DirectoryItem& item)
{
    return item.kind == 0 && static_cast<const FileDescription&>(item).extension == "sne";
}

// Depth first, in the tree's order: the first scene file below the folder; null without one.
const DirectoryItem* FindFirstScene(const FolderDescription* folder)
{
    // ParseScenePathArgument passes the project tree as it is, and that may be null; a null folder
    // counts as one without scenes.
    if (folder == nullptr)
    {
        return nullptr;
    }
    for (const std::unique_ptr<DirectoryItem>& child : folder->children)
    {
        // The kind decides which cast is valid. A folder gives the first scene anywhere below it,
        // and when it has none the loop goes on with the next child.
        const DirectoryItem* found = child->kind == 1
                                         ? FindFirstScene(static_cast<const FolderDescription*>(child.get()))
                                     : IsSceneFile(*child) ? child.get()
                                                           : nullptr;
        if (found != nullptr)
        {
            return found;
        }
    }
    return nullptr;
}

// In these lists a name's position is the number the project stores: originLocation 1 is written
// as "Center". Reordering a list would give stored projects a different meaning.
const char* const kOrigins[] = {"Bottom Left", "Center"};
// The spelling, "Dont Resize" included, is both what the record shows and what an argument is
// compared with, so changing a word changes which arguments match.
const char* const kResizes[] = {"Dont Resize", "Stretch To Fill", "Grow To Fit", "Preserve Aspect", "Match Window"};
const char* const kAchievementTypes[] = {"All or Nothing", "Percentage", "Incremental"};
const char* const kMouseButtons[] = {"Left", "Right", "Middle"};

bool EqualsNoCase(const std::string& a, const char* b)
{
    const size_t length = std::strlen(b);
    // Equal lengths make b[i] valid for every i in the loop, and keep a mere beginning of a name
    // from matching.
    if (a.size() != length)
    {
        return false;
    }
    for (size_t i = 0; i < length; ++i)
    {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
        {
            return false;
        }
    }
    return true;
}

// A stored index outside its table (a hand-edited project) is written as the empty text.
const char* NameAt(const NameTable& table, int64_t index)
{
    // The index parameter is 64 bits wide, so a stored 32-bit number, signed or unsigned, reaches
    // the range test with its value unchanged.
    return index >= 0 && index < table.count ? table.names[index] : "";
}

// Building a std::string from a null pointer is undefined, so names from the engine interface pass
// through here and a null one becomes empty.
std::string Text(const char* text)
{
    return text != nullptr ? text : "";
}

// The type word is also the wording of the error in CheckSettingType, which is why it is a whole
// phrase. A phrase not listed here yields false, and CheckSettingType would then reject any value
// given.
bool HasKind(const McpJson& value, const char* typeWord)
{
    const std::string word = typeWord;
    if (word == "a string")
    {
        return value.is_string();
    }
    // A number written with a fraction, such as 2.0, is not an integer here; "a number" accepts
    // both forms.
    if (word == "an integer")
    {
        return value.is_number_integer();
    }
    if (word == "a number")
    {
        return value.is_number();
    }
    if (word == "a boolean")
    {
        return value.is_boolean();
    }
    if (word == "a list of names")
    {
        if (!value.is_array())
        {
            return false;
        }
        // Every element must be a string. An empty list passes, so it can stand for an empty set
        // of names.
        for (const McpJson& element : value)
        {
            if (!element.is_string())
            {
                return false;
            }
        }
        return true;
    }
    return false;
}
} // namespace

// Each count must equal the length of its array: a larger one would read past the end, and a
// smaller one would hide the last names in both directions.
const NameTable kOriginLocationNames = {kOrigins, 2};
const NameTable kResizeBehaviourNames = {kResizes, 5};
const NameTable kAchievementTypeNames = {kAchievementTypes, 3};
const NameTable kControllerButtonNames = {Tvr::kControllerButtonNames, Tvr::kControllerButtonCount};
// The engine's key names in key-code order, which is the bit order of a key set (the last name is no key).
const NameTable kKeyboardKeyNames = {Tvr::CheckKeyAction::kKeyNames, 60};
const NameTable kMouseButtonNames = {kMouseButtons, 3};
const NameTable kControllerAxisNames = {Tvr::kInputAxisNames, Tvr::kInputAxisCount};

// Gives the position of the first name equal to the text apart from ASCII case, or -1. "center"
// gives 1 in kOriginLocationNames.
int32_t FindTableName(const NameTable& table, const std::string& text)
{
    for (int32_t i = 0; i < table.count; ++i)
    {
        if (EqualsNoCase(text, table.names[i]))
        {
            return i;
        }
    }
    return -1;
}

std::string JoinQuotedNames(const std::vector<std::string>& names)
{
    // The pointers borrow from the strings in names, which outlive the call below.
    std::vector<const char*> pointers;
    for (const std::string& name : names)
    {
        pointers.push_back(name.c_str());
    }
    return JoinQuotedNames(pointers.data(), static_cast<int32_t>(pointers.size()));
}

std::vector<std::string> TableNames(const NameTable& table)
{
    return std::vector<std::string>(table.names, table.names + table.count);
}

// A name's position is the package type number. A type without a name keeps its place as an empty
// string, since dropping it would shift the numbers after it; ParseChoiceName passes over such
// empty entries.
std::vector<std::string> ListExportPlatformNames()
{
    std::vector<std::string> names;
    const int32_t count = Tvr::GetExportPackageTypeCount();
    for (int32_t type = 0; type < count; ++type)
    {
        names.push_back(Text(Tvr::GetExportPackageTypeName(static_cast<uint32_t>(type))));
    }
    return names;
}

std::string PublishingServiceDisplayName()
{
    // The number 4 is a package type, looked up with the same call as in ListExportPlatformNames,
    // so both give the same spelling.
    return Text(Tvr::GetExportPackageTypeName(4));
}

std::vector<std::string> ListSigningIdentities()
{
    std::vector<std::string> names;
    const int32_t count = Tvr::GetSigningIdentityCount();
    for (int32_t i = 0; i < count; ++i)
    {
        names.push_back(Text(Tvr::GetSigningIdentityName(i)));
    }
    return names;
}

// Reading a missing key with [] from a const JSON object is not allowed, so this test comes before
// such reads. Arguments that are not an object count as having none.
bool HasArgument(const McpJson& arguments, const char* name)
{
    return arguments.is_object() && arguments.contains(name);
}

void CheckSettingType(const McpJson& arguments, const char* name, const char* typeWord)
{
    // A missing argument passes, so callers can check optional settings without asking first. A
    // null that is present fails, as HasKind has no phrase that accepts it.
    if (!HasArgument(arguments, name) || HasKind(arguments[name], typeWord))
    {
        return;
    }
    ThrowToolError(kToolUserError, std::string("'") + name + "' must be " + typeWord + ".",
                   "Each project setting has a fixed type, shown by get_project_settings.",
                   "Pass the value in the form get_project_settings returns it.");
}

// The argument must be there and be a string, as neither is tested here; CheckSettingType covers
// the type but lets a missing one through. The result is the position in names, so with the list
// from ListExportPlatformNames it is the package type.
int32_t ParseChoiceName(const McpJson& arguments, const char* name, const std::vector<std::string>& names)
{
    const std::string text = arguments[name].get<std::string>();
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (!names[i].empty() && EqualsNoCase(text, names[i].c_str()))
        {
            return static_cast<int32_t>(i);
        }
    }
    ThrowToolError(kToolUserError, "'" + text + "' is not a valid " + name + ".",
                   std::string(name) + " is one of a fixed set of choices.",
                   "Use one of: " + JoinQuotedNames(names) + ".");
}

// The word for the kind carries its own article, because the message reads "'...' is not <kind>
// identifier." The count and idAt describe the project's current items, so an identifier of a
// removed item is refused.
uint64_t ParseProjectItemId(const McpJson& arguments, const char* kindWord, int32_t count,
                            uint64_t (*idAt)(int32_t index))
{
    CheckSettingType(arguments, "identifier", "a string");
    const std::string text = HasArgument(arguments, "identifier") ? arguments["identifier"].get<std::string>() : "";
    // Zero stands for no identifier, and the loop condition then skips the search and goes
    // straight to the error. A missing argument is read as the empty text.
    const uint64_t value = IdentifierFromJson(McpJson(text));
    for (int32_t i = 0; value != 0 && i < count; ++i)
    {
        if (idAt(i) == value)
        {
            return value;
        }
    }
    ThrowToolError(kToolUserError, "'" + text + "' is not " + kindWord + " identifier.",
                   "Project items are addressed by the 64-bit identifier get_project_settings returns, passed as a "
                   "string.",
                   "Read the current identifiers with get_project_settings.");
}

// Returning normally means the path is accepted. There are two separate refusals: a scene reached
// through a link out of the project, and a path that is no scene in the tree.
void ParseScenePathArgument(const std::string& path)
{
    const DirectoryItem* item = FindDirectoryItem(EditorShell::Get().projectTree, path.c_str());
    if (item != nullptr && item->kind == 0 && IsSceneFile(*item))
    {
        if (ResolvesInsideProject(item->relativePath))
        {
            return;
        }
        // Opened or started through the link, the scene would be a file of another folder, which the
        // project neither saves nor exports.
        ThrowToolError(kToolUserError, "'" + path + "' is a link to a scene outside the project folder.",
                       "A project's scenes are files inside its folder; a link leading out of it is not followed.",
                       "Copy the scene into the project folder (or use one of its scenes from get_project_files).");
    }
    // The example is one of the project's own scenes: a made-up one could name a folder that is not there.
    const DirectoryItem* scene = FindFirstScene(EditorShell::Get().projectTree);
    ThrowToolError(kToolUserError, "'" + path + "' is not a scene in this project.",
                   "Scenes are .sne files, given as project-local paths.",
                   scene != nullptr ? "Pass a scene path from get_project_files, e.g. \"" + scene->relativePath + "\"."
                                    : std::string("The project has no scene yet: save_scene makes one, e.g. "
                                                  "\"Title.sne\"."));
}

// With three clocks, 1 and 2 are accepted; with just the default clock, nothing is. A missing
// index ends in the same error as one out of range, so the argument is required.
int32_t ParseClockIndex(const McpJson& arguments)
{
    CheckSettingType(arguments, "index", "an integer");
    if (HasArgument(arguments, "index"))
    {
        const int32_t value = ReadInt32(arguments["index"]);
        if (value >= 1 && value < Tvr::GetClockCount())
        {
            return value;
        }
    }
    ThrowToolError(kToolUserError, "'index' must name a clock other than the default one.",
                   "Clock 0 is the default clock and cannot be changed or removed. Other clocks are numbered from 1 "
                   "and renumber when one is removed.",
                   "Read the current clock indexes with get_project_settings.");
}

// Bit i of the set stands for name i of the table: the set 5 (bits 0 and 2) with kMouseButtonNames
// gives "Left" and "Right" swapped for none, that is "Left" and "Middle".
McpJson NameSetToJson(uint64_t set, const NameTable& table)
{
    McpJson names = McpJson::array();
    // A shift by 64 or more is undefined, hence the second bound. Bits beyond the end of the table
    // are left out of the list.
    for (int32_t i = 0; i < table.count && i < 64; ++i)
    {
        if ((set >> i) & 1u)
        {
            names.push_back(table.names[i]);
        }
    }
    return names;
}

// Clock 0 is listed too, although ParseClockIndex refuses it. The indexes are positions, so a list
// read before a clock was removed may name the wrong ones.
McpJson MakeClockList()
{
    McpJson clocks = McpJson::array();
    const int32_t count = Tvr::GetClockCount();
    for (int32_t i = 0; i < count; ++i)
    {
        McpJson clock = McpJson::object();
        clock["index"] = i;
        clock["name"] = Text(Tvr::GetClockName(i));
        clock["timeScale"] = static_cast<double>(Tvr::GetClockTimeScale(i));
        clocks.push_back(std::move(clock));
    }
    return clocks;
}

McpJson MakeVirtualButtonRecord(uint64_t button)
{
    // The calls below fill these through references. The starting values give the record defined
    // contents should a call leave one of them untouched.
    const char* name = nullptr;
    int32_t controller = 0;
    bool requireAll = false;
    uint64_t buttons = 0;
    uint64_t keys = 0;
    uint64_t mouseButtons = 0;
    Tvr::GetVirtualButtonDefinition(button, name, controller, requireAll);
    Tvr::GetVirtualButtonInputs(button, buttons, keys, mouseButtons);
    McpJson record = McpJson::object();
    record["identifier"] = IdentifierToJson(button);
    record["name"] = Text(name);
    // The controller is counted from 0 in the engine and from 1 in the record: a stored 0 is shown
    // as 1. Code that takes the value back has to subtract one.
    record["controller"] = controller + 1;
    record["buttons"] = NameSetToJson(buttons, kControllerButtonNames);
    record["keys"] = NameSetToJson(keys, kKeyboardKeyNames);
    record["mouseButtons"] = NameSetToJson(mouseButtons, kMouseButtonNames);
    record["requireAllButtons"] = requireAll;
    return record;
}

McpJson MakeVirtualAxisRecord(uint64_t axis)
{
    const char* name = nullptr;
    int32_t controller = 0;
    bool invert = false;
    uint64_t axes = 0;
    // One call fills in the definition and the set of axes, where a button needs two. The
    // controller is again shown counted from 1.
    Tvr::GetVirtualAxisDefinition(axis, name, controller, invert, axes);
    McpJson record = McpJson::object();
    record["identifier"] = IdentifierToJson(axis);
    record["name"] = Text(name);
    record["controller"] = controller + 1;
    record["axes"] = NameSetToJson(axes, kControllerAxisNames);
    return record;
}

McpJson MakeAchievementRecord(uint64_t achievement)
{
    McpJson record = McpJson::object();
    record["identifier"] = IdentifierToJson(achievement);
    record["name"] = Text(Tvr::GetAchievementName(achievement));
    record["type"] = NameAt(kAchievementTypeNames, Tvr::GetAchievementType(achievement));
    const char* variable = Tvr::GetAchievementVariableName(achievement);
    // An achievement without a variable gets a JSON null, which stays distinct from an empty name.
    // Both branches are wrapped in McpJson because the conditional needs one common type.
    record["variable"] = variable != nullptr ? McpJson(variable) : McpJson(nullptr);
    return record;
}

McpJson MakeExportTargetRecord(uint64_t package)
{
    ExportQualitySettings quality;
    Tvr::GetExportPackageQualitySettings(package, &quality);
    McpJson record = McpJson::object();
    record["identifier"] = IdentifierToJson(package);
    record["name"] = Text(Tvr::GetExportPackageName(package));
    record["type"] = Text(Tvr::GetExportPackageTypeName(Tvr::GetExportPackageType(package)));
    record["firstScene"] = Text(Tvr::GetExportPackageStartScenePath(package));
    record["clampImages"] = quality.clampImages;
    record["maxImageDimension"] = quality.maxImageDimension;
    // The fields from here on are added only for packages they apply to. A missing key therefore
    // means that the setting does not exist for this type, not that it is empty or off.
    if (Tvr::IsPublishingServicePackage(package))
    {
        record["projectName"] = Text(Tvr::GetExternalDeploymentAddress(package));
    }
    if (Tvr::IsStandaloneExportPackage(package))
    {
        record["steamAppID"] = Tvr::GetExportPackageSteamAppId(package);
    }
    if (Tvr::CanSignExportPackage(package))
    {
        record["signEnabled"] = Tvr::GetExportPackageSignEnabled(package);
        record["signingIdentity"] = Text(Tvr::GetExportPackageSigningIdentity(package));
        record["notarize"] = Tvr::GetExportPackageNotarizeEnabled(package);
        record["notarizationProfile"] = Text(Tvr::GetExportPackageNotarizationProfile(package));
    }
    return record;
}

McpJson MakeProjectSettingsRecord()
{
    const Tvr::ProjectInfo info = Tvr::GetProjectInfo();
    int width = 0;
    int height = 0;
    GetViewportSize(&width, &height);
    McpJson record = McpJson::object();
    record["title"] = Text(info.title);
    record["company"] = Text(info.company);
    record["copyright"] = Text(info.copyright);
    record["firstScene"] = Text(info.firstScenePath);
    record["stageWidth"] = width;
    record["stageHeight"] = height;
    record["originLocation"] = NameAt(kOriginLocationNames, info.originLocation);
    record["resizeBehavior"] = NameAt(kResizeBehaviourNames, info.resizeBehaviour);
    record["gridUnits"] = static_cast<int32_t>(info.gridUnits);
    record["rulerUnits"] = static_cast<int32_t>(info.rulerUnits);
    record["antiAliasing"] = info.antiAliasing;
    record["clocks"] = MakeClockList();
    // The lambda captures nothing and takes plain function pointers, so one loop serves all four
    // kinds of item. Starting from an array makes a project without items show [] and not null.
    const auto collect = [](int32_t count, uint64_t (*idAt)(int32_t), McpJson (*make)(uint64_t))
    {
        McpJson items = McpJson::array();
        for (int32_t i = 0; i < count; ++i)
        {
            items.push_back(make(idAt(i)));
        }
        return items;
    };
    record["virtualButtons"] =
        collect(Tvr::GetVirtualButtonCount(), &Tvr::GetVirtualButtonId, &MakeVirtualButtonRecord);
    record["virtualAxes"] = collect(Tvr::GetVirtualAxisCount(), &Tvr::GetVirtualAxisId, &MakeVirtualAxisRecord);
    record["achievements"] = collect(Tvr::GetAchievementCount(), &Tvr::GetAchievementId, &MakeAchievementRecord);
    record["exportTargets"] = collect(Tvr::GetExportPackageCount(), &Tvr::GetExportPackageId, &MakeExportTargetRecord);
    record["signingIdentities"] = ListSigningIdentities();
    return record;
}

// The record travels as JSON text inside a text content, so a client has to parse that text to
// reach the fields.
McpJson RecordContent(const McpJson& record)
{
    return TextContent(record.dump());
}
