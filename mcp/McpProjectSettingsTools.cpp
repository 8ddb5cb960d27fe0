// The project settings tools: the whole settings record, the scalar settings, and the clock list. Every
// change is saved to the project file at once and is one undo step, whose undo writes the file again.
#include "editor/interface/EditorInterface.h"
#include "editor/shell/EditorShell.h"
#include "editor/undo/UndoProject.h"
#include "engine/setup/HostInterface.h"
#include "mcp/McpDataSources.h"
#include "mcp/McpEditorTools.h"
#include "mcp/McpFwd.h"
#include "mcp/McpProjectItems.h"
#include "mcp/McpToolSchemaBuilder.h"
#include "mcp/McpToolUtilities.h"
#include "mcp/ToolTaskQueue.h"

#include <optional>

namespace
{
// Has no play mode check, unlike the tools below that change the project, so the settings can also
// be read while the game runs. Both parameters are ignored.
McpJson GetProjectSettingsTool(const McpJson&, const std::string&)
{
    return RecordContent(MakeProjectSettingsRecord());
}

// Works in three stages: check the argument types, lay the given values over a copy of the current
// settings, then write the copy back and save. Everything that can reject an argument comes before
// the first write, so a refused call leaves the project as it was.
McpJson SetProjectSettingsTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("set_project_settings");
    // CheckSettingType lets an absent argument pass, so these loops only stop values of the wrong
    // kind. They run before any value is read because the conversions further down rely on the
    // kind being right.
    for (const char* name : {"title", "company", "copyright", "firstScene", "originLocation", "resizeBehavior"})
    {
        CheckSettingType(arguments, name, "a string");
    }
    for (const char* name : {"stageWidth", "stageHeight", "gridUnits", "rulerUnits"})
    {
        CheckSettingType(arguments, name, "an integer");
    }
    CheckSettingType(arguments, "antiAliasing", "a boolean");

    // The starting point is the current record, since SetProjectInfo takes a whole record and not
    // single fields. A setting the caller leaves out is therefore written back with the value it
    // already had.
    Tvr::ProjectInfo info = Tvr::GetProjectInfo();
    int width = 0;
    int height = 0;
    GetViewportSize(&width, &height);
    const int widthBefore = width;
    const int heightBefore = height;
    // The record points at these while it is written back.
    std::string title, company, copyright, firstScene;
    // Copies a text argument into storage and points the record's field at that copy. The four
    // strings are declared outside the lambda so that they outlive the SetProjectInfo call; a
    // string local to the lambda would leave the field dangling. An absent argument leaves both
    // the field and the storage untouched.
    const auto takeText = [&](const char* name, std::string& storage, const char*& field)
    {
        if (HasArgument(arguments, name))
        {
            storage = arguments[name].get<std::string>();
            field = storage.c_str();
        }
    };
    takeText("title", title, info.title);
    takeText("company", company, info.company);
    takeText("copyright", copyright, info.copyright);
    if (HasArgument(arguments, "firstScene"))
    {
        // The path is copied first because the parser reads the stored string. If it throws, only
        // the local record has changed.
        takeText("firstScene", firstScene, info.firstScenePath);
        ParseScenePathArgument(firstScene);
    }
    if (HasArgument(arguments, "originLocation"))
    {
        // The result is an index into the name table, and the schema of this tool is built from
        // the same table, so the names offered and the names accepted stay in step.
        info.originLocation = ParseChoiceName(arguments, "originLocation", TableNames(kOriginLocationNames));
    }
    if (HasArgument(arguments, "resizeBehavior"))
    {
        info.resizeBehaviour = ParseChoiceName(arguments, "resizeBehavior", TableNames(kResizeBehaviourNames));
    }
    // Tells whether the caller asked for a size at all. A call that only changes the title, for
    // example, is not refused because of the size the project already has.
    const bool sizeGiven = HasArgument(arguments, "stageWidth") || HasArgument(arguments, "stageHeight");
    if (HasArgument(arguments, "stageWidth"))
    {
        // Width and height start from the current viewport, so one can be given alone: with a 1280
        // by 720 stage, stageWidth 1920 gives 1920 by 720.
        width = ReadInt32(arguments["stageWidth"]);
    }
    if (HasArgument(arguments, "stageHeight"))
    {
        height = ReadInt32(arguments["stageHeight"]);
    }
    if (sizeGiven && (width < 1 || height < 1))
    {
        ThrowToolError(kToolUserError, "The stage size must be positive.",
                       "stageWidth and stageHeight are the game's resolution in pixels.",
                       "Pass positive integers, e.g. stageWidth 1920 and stageHeight 1080.");
    }
    if (HasArgument(arguments, "gridUnits"))
    {
        info.gridUnits = static_cast<uint32_t>(ReadInt32(arguments["gridUnits"]));
    }
    if (HasArgument(arguments, "rulerUnits"))
    {
        info.rulerUnits = static_cast<uint32_t>(ReadInt32(arguments["rulerUnits"]));
    }
    if (HasArgument(arguments, "antiAliasing"))
    {
        info.antiAliasing = arguments["antiAliasing"].get<bool>();
    }
    // The general information and a new stage size are one undo step; without a new size the information
    // alone is, and a title typed over several calls stays one step as it merges.
    std::optional<Tvr::UndoGroupScope> step;
    // Compares the values and not the presence of the arguments: passing the size the stage
    // already has opens no group.
    if (width != widthBefore || height != heightBefore)
    {
        // The optional keeps the group open until the function returns. A scope object declared
        // inside this block would close at its brace, before either of the two writes.
        step.emplace();
    }
    // The record's text fields still point into the local strings here, so this call has to come
    // before they go out of scope.
    Tvr::SetProjectInfo(&info);
    Tvr::SetViewportSize(width, height);
    // Saving comes after both writes, so the file holds the new information together with the new
    // size.
    EditorShell::Get().SaveProject();
    // The answer is read back from the project after the change and not put together from the
    // arguments, so the caller sees what was really stored.
    return RecordContent(MakeProjectSettingsRecord());
}

// The shared answer of the three clock tools. It returns the whole list because a change to one
// clock can alter the indexes of others, and the caller needs the current indexes for its next
// call.
McpJson ClocksContent()
{
    McpJson result = McpJson::object();
    result["clocks"] = MakeClockList();
    return RecordContent(result);
}

// Adds one clock with a single engine call, so unlike update_clock it opens no undo group of its
// own.
McpJson CreateClockTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("create_clock");
    CheckSettingType(arguments, "name", "a string");
    CheckSettingType(arguments, "timeScale", "a number");
    // A missing name and an empty one both end up as the empty string, so the one check below
    // covers both.
    const std::string name = HasArgument(arguments, "name") ? arguments["name"].get<std::string>() : "";
    if (name.empty())
    {
        ThrowToolErrorPlain(kToolUserError, "A new clock needs a 'name'.");
    }
    // Without a timeScale the clock gets 1, the default the schema text promises.
    const float scale = HasArgument(arguments, "timeScale") ? arguments["timeScale"].get<float>() : 1.0f;
    Tvr::AddClock(name.c_str(), scale);
    EditorShell::Get().SaveProject();
    return ClocksContent();
}

// Changes only what is given: the name, the time scale or both. With neither, no clock is altered,
// but the project is still saved and the list returned.
McpJson UpdateClockTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("update_clock");
    CheckSettingType(arguments, "name", "a string");
    CheckSettingType(arguments, "timeScale", "a number");
    // The index and the name are both checked before the undo group opens, so a refused call
    // neither opens a group nor changes a clock.
    const int32_t index = ParseClockIndex(arguments);
    // An absent name is fine here and keeps the old one; only a name that is given but empty is
    // refused.
    if (HasArgument(arguments, "name") && arguments["name"].get_ref<const std::string&>().empty())
    {
        ThrowToolErrorPlain(kToolUserError, "A clock's 'name' cannot be empty.");
    }
    // Makes a new name and a new time scale given in one call a single undo step. The group stays
    // open until the function returns.
    const Tvr::UndoGroupScope step;
    if (HasArgument(arguments, "name"))
    {
        // The pointer refers to the string inside arguments, which outlives this call, so no copy
        // is needed.
        Tvr::SetClockName(index, arguments["name"].get_ref<const std::string&>().c_str());
    }
    if (HasArgument(arguments, "timeScale"))
    {
        Tvr::SetClockTimeScale(index, arguments["timeScale"].get<float>());
    }
    EditorShell::Get().SaveProject();
    return ClocksContent();
}

McpJson DeleteClockTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("delete_clock");
    // ParseClockIndex never yields 0, so the default clock cannot be reached from here. Later
    // clocks move down: after deleting clock 1 of 0, 1 and 2, the former clock 2 answers to index
    // 1.
    Tvr::DeleteClock(ParseClockIndex(arguments));
    EditorShell::Get().SaveProject();
    return ClocksContent();
}
} // namespace

// Pairs each schema with its handler. The handlers are not registered bare but wrapped by
// QueuedToolHandler, and a new tool here should follow the same pattern.
void RegisterProjectSettingsTools(McpProtocolServer& server)
{
    server.registerTool(
        McpToolSchemaBuilder("get_project_settings")
            .setDescription("Read the project's settings: title, company, copyright, first scene, stage size, origin "
                            "location, resize behavior, grid and ruler units, anti-aliasing, clocks, virtual buttons "
                            "and axes (controller setup), achievements, export targets, and the Developer ID "
                            "certificates available for signing.")
            .build(),
        QueuedToolHandler(&GetProjectSettingsTool));
    // The integer bounds span the full 32-bit range, so a zero or negative stage size gets the
    // handler's own message with its example. All parameters are optional, as the handler treats
    // an absent one as unchanged.
    server.registerTool(
        McpToolSchemaBuilder("set_project_settings")
            .setDescription("Change project settings and save the project. Pass only the settings to change. Returns "
                            "the full settings afterwards.")
            .addStringParam("title", "Game title", false)
            .addStringParam("company", "Company name", false)
            .addStringParam("copyright", "Copyright notice", false)
            .addStringParam("firstScene", "Project-local path of the .sne scene the Player opens on launch", false)
            .addIntegerParam("stageWidth", "Stage width in pixels", INT32_MIN, INT32_MAX, false)
            .addIntegerParam("stageHeight", "Stage height in pixels", INT32_MIN, INT32_MAX, false)
            .addEnumParam("originLocation", "One of: " + JoinQuotedNames(TableNames(kOriginLocationNames)),
                          TableNames(kOriginLocationNames), false)
            .addEnumParam("resizeBehavior", "One of: " + JoinQuotedNames(TableNames(kResizeBehaviourNames)),
                          TableNames(kResizeBehaviourNames), false)
            .addNumberParam("gridUnits", "Editor grid spacing", false)
            .addNumberParam("rulerUnits", "Editor ruler spacing", false)
            .addBooleanParam("antiAliasing", "Use anti-aliasing", false)
            .build(),
        QueuedToolHandler(&SetProjectSettingsTool));
    server.registerTool(McpToolSchemaBuilder("create_clock")
                            .setDescription("Add a clock to the project and save it. Returns all clocks.")
                            .addStringParam("name", "Clock name", true)
                            .addNumberParam("timeScale", "Time scale (default 1)", false)
                            .build(),
                        QueuedToolHandler(&CreateClockTool));
    // Index 0 lies within the schema's bounds on purpose of the handler: ParseClockIndex turns it
    // away.
    server.registerTool(
        McpToolSchemaBuilder("update_clock")
            .setDescription("Rename a clock or change its time scale, and save the project. Clock 0 "
                            "is the default clock and cannot be changed. Returns all clocks.")
            .addIntegerParam("index", "Clock index from get_project_settings (1 or higher)", INT32_MIN, INT32_MAX, true)
            .addStringParam("name", "New name", false)
            .addNumberParam("timeScale", "New time scale", false)
            .build(),
        QueuedToolHandler(&UpdateClockTool));
    server.registerTool(
        McpToolSchemaBuilder("delete_clock")
            .setDescription("Remove a clock and save the project. Later clocks renumber. Clock 0 "
                            "cannot be removed. Returns all clocks.")
            .addIntegerParam("index", "Clock index from get_project_settings (1 or higher)", INT32_MIN, INT32_MAX, true)
            .build(),
        QueuedToolHandler(&DeleteClockTool));
}
