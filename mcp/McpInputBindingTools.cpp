// The input binding tools: virtual buttons and virtual axes of the controller setup. Every argument is
// checked before the item is created or changed, so a failing call changes nothing; each change saves the
// project.
#include "editor/interface/EditorInterface.h"
#include "editor/shell/EditorShell.h"
#include "editor/undo/UndoManager.h"
#include "mcp/McpDataSources.h"
#include "mcp/McpEditorTools.h"
#include "mcp/McpFwd.h"
#include "mcp/McpProjectItems.h"
#include "mcp/McpToolSchemaBuilder.h"
#include "mcp/McpToolUtilities.h"
#include "mcp/ToolTaskQueue.h"

namespace
{
// Maps the tool's 1-based number to the engine's 0-based index: 1 gives 0 and 4 gives 3. The tool
// schemas below declare the full int32 range for 'controller', so this test is what turns away 0
// or 5, with a message that names the valid numbers. There is no return after the throw, so
// ThrowToolError must not return.
int32_t ParseControllerNumber(const McpJson& arguments)
{
    const int32_t number = ReadInt32(arguments["controller"]);
    if (number >= 1 && number <= 4)
    {
        return static_cast<int32_t>(number - 1);
    }
    ThrowToolError(kToolUserError, "'controller' must be 1 to 4.",
                   "Virtual buttons and axes read one of four controllers, numbered from 1.", "Pass 1, 2, 3 or 4.");
}

// Folds a list of names into a bit mask in which a name's position in the table is its bit:
// positions 0 and 3 give 1 | 8 = 9. The mask goes to the engine as it is, so reordering a table
// changes what a set means, and a table may hold at most 64 names. A repeated name sets the same
// bit again, and an empty list gives 0.
uint64_t ParseNameSet(const McpJson& arguments, const char* name, const NameTable& table)
{
    uint64_t set = 0;
    for (const McpJson& element : arguments[name])
    {
        const std::string text = element.get<std::string>();
        const int32_t found = FindTableName(table, text);
        // One unknown name fails the whole call. The set built so far is a local, so nothing has
        // been applied yet.
        if (found < 0)
        {
            ThrowToolError(kToolUserError, "'" + text + "' is not a valid entry for '" + name + "'.",
                           std::string("'") + name +
                               "' is a list of names from a fixed set. It replaces the whole list.",
                           "Use names from: " + JoinQuotedNames(TableNames(table)) + ".");
        }
        // The 1 is 64 bits wide before the shift; a plain int could not reach the positions from
        // 32 up.
        set |= uint64_t{1} << found;
    }
    return set;
}

// Serves both create and update: 0 means a new button, any other value an existing one. It works
// in a fixed order: check types, load the current values, lay the given arguments over them, check
// the name, and then touch the project. Keep every check that can throw above the undo scope, or a
// refused call could leave a half-made button behind. Returns the button's id, which for a new
// button is known only here.
uint64_t ApplyVirtualButtonArguments(uint64_t button, const McpJson& arguments)
{
    CheckSettingType(arguments, "name", "a string");
    CheckSettingType(arguments, "controller", "an integer");
    for (const char* list : {"buttons", "keys", "mouseButtons"})
    {
        CheckSettingType(arguments, list, "a list of names");
    }
    CheckSettingType(arguments, "requireAllButtons", "a boolean");
    std::string name;
    int32_t controller = 0;
    bool requireAll = false;
    uint64_t buttons = 0;
    uint64_t keys = 0;
    uint64_t mouseButtons = 0;
    // The setters below write every field, so an update must start from the stored values. With
    // only 'keys' passed, the controller, the name and the other two masks are written back as
    // they were read.
    if (button != 0)
    {
        const char* current = nullptr;
        Tvr::GetVirtualButtonDefinition(button, current, controller, requireAll);
        // Copied into a string at once, with null turned into empty, since a std::string must not
        // be built from a null pointer.
        name = current != nullptr ? current : "";
        Tvr::GetVirtualButtonInputs(button, buttons, keys, mouseButtons);
    }
    if (HasArgument(arguments, "name"))
    {
        name = arguments["name"].get<std::string>();
    }
    if (HasArgument(arguments, "controller"))
    {
        controller = ParseControllerNumber(arguments);
    }
    // A list that is given replaces the stored mask, so an empty list clears it, while a list left
    // out keeps it.
    if (HasArgument(arguments, "buttons"))
    {
        buttons = ParseNameSet(arguments, "buttons", kControllerButtonNames);
    }
    if (HasArgument(arguments, "keys"))
    {
        keys = ParseNameSet(arguments, "keys", kKeyboardKeyNames);
    }
    if (HasArgument(arguments, "mouseButtons"))
    {
        mouseButtons = ParseNameSet(arguments, "mouseButtons", kMouseButtonNames);
    }
    if (HasArgument(arguments, "requireAllButtons"))
    {
        requireAll = arguments["requireAllButtons"].get<bool>();
    }
    // Tested after the merge, so it covers a create without a name, an explicit empty name, and an
    // update of a button whose stored name is empty.
    if (name.empty())
    {
        ThrowToolErrorPlain(kToolUserError, "A virtual button needs a non-empty 'name'.");
    }
    // A new button and its definition are one undo step.
    const Tvr::UndoGroupScope step;
    // Creation waits until all arguments have been parsed, because from here on the project
    // changes.
    if (button == 0)
    {
        button = Tvr::CreateVirtualButton();
    }
    Tvr::SetVirtualButtonDefinition(button, name.c_str(), controller, requireAll);
    Tvr::SetVirtualButtonInputs(button, buttons, keys, mouseButtons);
    EditorShell::Get().SaveProject();
    return button;
}

// Follows the same order as the button version, with 0 again meaning a new item. The axis mask
// travels in the definition call itself, so one getter and one setter cover everything.
uint64_t ApplyVirtualAxisArguments(uint64_t axis, const McpJson& arguments)
{
    CheckSettingType(arguments, "name", "a string");
    CheckSettingType(arguments, "controller", "an integer");
    CheckSettingType(arguments, "axes", "a list of names");
    std::string name;
    int32_t controller = 0;
    // No argument sets this value. An update reads it from the axis and hands it back unchanged; a
    // new axis gets false.
    bool flag = false;
    uint64_t axes = 0;
    if (axis != 0)
    {
        const char* current = nullptr;
        Tvr::GetVirtualAxisDefinition(axis, current, controller, flag, axes);
        name = current != nullptr ? current : "";
    }
    if (HasArgument(arguments, "name"))
    {
        name = arguments["name"].get<std::string>();
    }
    if (HasArgument(arguments, "controller"))
    {
        controller = ParseControllerNumber(arguments);
    }
    if (HasArgument(arguments, "axes"))
    {
        axes = ParseNameSet(arguments, "axes", kControllerAxisNames);
    }
    if (name.empty())
    {
        ThrowToolErrorPlain(kToolUserError, "A virtual axis needs a non-empty 'name'.");
    }
    // Stays open until the function returns, so creating the axis and defining it fall into one
    // undo step.
    const Tvr::UndoGroupScope step;
    if (axis == 0)
    {
        axis = Tvr::CreateVirtualAxis();
    }
    Tvr::SetVirtualAxisDefinition(axis, name.c_str(), controller, flag, axes);
    EditorShell::Get().SaveProject();
    return axis;
}

McpJson CreateVirtualButtonTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("create_virtual_button");
    // The record is made from the returned id after the changes are applied, so the reply
    // describes the stored button and carries the identifier that later calls need.
    return RecordContent(MakeVirtualButtonRecord(ApplyVirtualButtonArguments(0, arguments)));
}

// The count is read on each call, so an identifier is looked up among the buttons that exist at
// that moment. Update and delete share this lookup.
uint64_t ButtonId(const McpJson& arguments)
{
    return ParseProjectItemId(arguments, "a virtual button", Tvr::GetVirtualButtonCount(), &Tvr::GetVirtualButtonId);
}

uint64_t AxisId(const McpJson& arguments)
{
    return ParseProjectItemId(arguments, "a virtual axis", Tvr::GetVirtualAxisCount(), &Tvr::GetVirtualAxisId);
}

McpJson UpdateVirtualButtonTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("update_virtual_button");
    // The identifier is resolved before the apply function starts. It must not resolve to 0, which
    // would be taken as a request to create a button.
    return RecordContent(MakeVirtualButtonRecord(ApplyVirtualButtonArguments(ButtonId(arguments), arguments)));
}

McpJson DeleteVirtualButtonTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("delete_virtual_button");
    // Deletion bypasses the apply function, so it has to save the project itself.
    Tvr::DeleteVirtualButton(ButtonId(arguments));
    EditorShell::Get().SaveProject();
    return TextContent("OK");
}

McpJson CreateVirtualAxisTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("create_virtual_axis");
    return RecordContent(MakeVirtualAxisRecord(ApplyVirtualAxisArguments(0, arguments)));
}

McpJson UpdateVirtualAxisTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("update_virtual_axis");
    return RecordContent(MakeVirtualAxisRecord(ApplyVirtualAxisArguments(AxisId(arguments), arguments)));
}

McpJson DeleteVirtualAxisTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("delete_virtual_axis");
    Tvr::DeleteVirtualAxis(AxisId(arguments));
    EditorShell::Get().SaveProject();
    return TextContent("OK");
}

// The parameters create and update share, after name.
McpToolSchemaBuilder& AddButtonInputs(McpToolSchemaBuilder& builder)
{
    // Appends to the caller's builder and returns that same object, so calls can go on chaining.
    // The names offered here come from the tables ParseNameSet searches, which keeps the schema
    // and the parser in step when a table grows.
    return builder
        .addEnumArrayParam("buttons",
                           "Controller buttons, from: " + JoinQuotedNames(TableNames(kControllerButtonNames)),
                           TableNames(kControllerButtonNames), false)
        .addEnumArrayParam("keys", "Keyboard keys, from: " + JoinQuotedNames(TableNames(kKeyboardKeyNames)),
                           TableNames(kKeyboardKeyNames), false)
        .addEnumArrayParam("mouseButtons", "Mouse buttons, from: " + JoinQuotedNames(TableNames(kMouseButtonNames)),
                           TableNames(kMouseButtonNames), false)
        .addBooleanParam("requireAllButtons", "Require all the inputs to be pressed together", false);
}
} // namespace

// Each handler is wrapped in QueuedToolHandler because the functions above call the engine and the
// editor shell directly, with no locking of their own. A handler registered without the wrapper
// would miss the hand-over to the editor thread.
void RegisterInputBindingTools(McpProtocolServer& server)
{
    const std::string axes = "Controller axes, from: " + JoinQuotedNames(TableNames(kControllerAxisNames));
    // A named local, because AddButtonInputs takes a non-const reference, to which a temporary
    // builder cannot bind directly.
    McpToolSchemaBuilder createButton("create_virtual_button");
    createButton
        .setDescription("Add a virtual button (Project Settings > Controller) and save the project. A virtual button "
                        "is pressed when any of its controller buttons, keys or mouse buttons is pressed, or all of "
                        "them with requireAllButtons.")
        .addStringParam("name", "Button name", true)
        .addIntegerParam("controller", "Controller 1 to 4 (default 1)", INT32_MIN, INT32_MAX, false);
    server.registerTool(AddButtonInputs(createButton).build(), QueuedToolHandler(&CreateVirtualButtonTool));
    // Here 'name' is optional and 'identifier' required, the reverse of create, since an update
    // falls back on the stored name.
    McpToolSchemaBuilder updateButton("update_virtual_button");
    updateButton
        .setDescription("Change a virtual button and save the project. Pass only what changes. A list replaces the "
                        "whole list.")
        .addStringParam("identifier", "Virtual button identifier from get_project_settings", true)
        .addStringParam("name", "Button name", false)
        .addIntegerParam("controller", "Controller 1 to 4", INT32_MIN, INT32_MAX, false);
    server.registerTool(AddButtonInputs(updateButton).build(), QueuedToolHandler(&UpdateVirtualButtonTool));
    server.registerTool(McpToolSchemaBuilder("delete_virtual_button")
                            .setDescription("Remove a virtual button and save the project.")
                            .addStringParam("identifier", "Virtual button identifier from get_project_settings", true)
                            .build(),
                        QueuedToolHandler(&DeleteVirtualButtonTool));
    server.registerTool(McpToolSchemaBuilder("create_virtual_axis")
                            .setDescription("Add a virtual axis (Project Settings > Controller) and save the project.")
                            .addStringParam("name", "Axis name", true)
                            .addIntegerParam("controller", "Controller 1 to 4 (default 1)", INT32_MIN, INT32_MAX, false)
                            .addEnumArrayParam("axes", axes, TableNames(kControllerAxisNames), false)
                            .build(),
                        QueuedToolHandler(&CreateVirtualAxisTool));
    server.registerTool(McpToolSchemaBuilder("update_virtual_axis")
                            .setDescription("Change a virtual axis and save the project. Pass only what changes. A "
                                            "list replaces the whole list.")
                            .addStringParam("identifier", "Virtual axis identifier from get_project_settings", true)
                            .addStringParam("name", "Axis name", false)
                            .addIntegerParam("controller", "Controller 1 to 4", INT32_MIN, INT32_MAX, false)
                            .addEnumArrayParam("axes", axes, TableNames(kControllerAxisNames), false)
                            .build(),
                        QueuedToolHandler(&UpdateVirtualAxisTool));
    server.registerTool(McpToolSchemaBuilder("delete_virtual_axis")
                            .setDescription("Remove a virtual axis and save the project.")
                            .addStringParam("identifier", "Virtual axis identifier from get_project_settings", true)
                            .build(),
                        QueuedToolHandler(&DeleteVirtualAxisTool));
}
