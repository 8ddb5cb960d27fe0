// The list content tools: rows, columns, column names and cells of one list, addressed as the list tools
// address it. set_list_entry checks every cell of a batch before it writes the first.
#include "editor/interface/EditorInterface.h"
#include "mcp/McpDataSources.h"
#include "mcp/McpEditorTools.h"
#include "mcp/McpException.h"
#include "mcp/McpFwd.h"
#include "mcp/McpToolSchemaBuilder.h"
#include "mcp/McpToolUtilities.h"
#include "mcp/ToolTaskQueue.h"

#include <cstdint>
#include <vector>

namespace
{
// The five tools registered below share this text and the source text, so the arguments that
// address a list read the same in each schema.
const char kOwnerDescription[] =
    "The persistent identifier of the owning game object. Required when source is 'game_object'.";
const char kSourceDescription[] = "The list source: 'scene', 'project', or 'game_object'. Defaults to 'scene'.";
// Serves both the cells of 'entries' and the single form of set_list_entry. ValidateListCell and
// ApplyListCell compare against these words as literals, so a new word needs a branch in both.
const std::vector<std::string> kEntryTypes = {"value", "string", "variable"};

// True for any JSON number, fractions included, so callers still pass the member through ReadInt32
// for an index. A null, a numeric string or an absent member gives false.
bool HasNumber(const McpJson& arguments, const char* name)
{
    // The order matters: indexing a const JSON object with a key it lacks is undefined behaviour,
    // so contains must be asked first.
    return arguments.is_object() && arguments.contains(name) && arguments[name].is_number();
}

// Each tool calls this before ResolveList, so a call without an identifier fails before a list is
// looked up.
std::string RequireListIdentifier(const McpJson& arguments)
{
    const std::string listIdentifier = ReadStringArgument(arguments, "listIdentifier");
    // The results of these two reads are dropped. The list's address is worked out later, when
    // ResolveList gets the same arguments.
    ReadStringArgument(arguments, "source", "scene");
    ReadStringArgument(arguments, "persistentIdentifier");
    if (listIdentifier.empty())
    {
        FailInvalidParams("Missing 'listIdentifier' parameter");
    }
    return listIdentifier;
}

// A row or column the list does not have is refused, naming the argument and the list's size: the list
// database would ignore the row or silently grow the list by the column, and the call would still read as
// done.
void RequireIndexInList(const std::string& argument, int32_t index, int32_t count, const char* addTool)
{
    // Valid indexes run from 0 to count - 1. With an empty list no index passes, not even 0.
    if (index >= 0 && index < count)
    {
        return;
    }
    // "entries[2].row" counts rows as "row" does.
    const std::string unit = argument.substr(argument.rfind('.') + 1);
    // A plain "row" has no dot: rfind gives npos, npos + 1 wraps to 0, and the unit is the whole
    // argument. For an empty list this text would be "-1", so both uses below are guarded by count
    // > 0.
    const std::string last = std::to_string(count - 1);
    // For "entries[2].row" with index 5 and a list of 3 rows, the texts are "'entries[2].row' (5)
    // is not in the list.", "the list has 3 rows, numbered from 0 to 2." and "pass a row from 0 to
    // 2, or add one with add_list_row first." An empty list gets "the list has 0 rows." and only
    // the advice to add one.
    ThrowToolError(kToolUserError, "'" + argument + "' (" + std::to_string(index) + ") is not in the list.",
                   "the list has " + std::to_string(count) + " " + unit + (count == 1 ? "" : "s") +
                       (count > 0 ? ", numbered from 0 to " + last : std::string()) + ".",
                   (count > 0 ? "pass a " + unit + " from 0 to " + last + ", or add one with " : "add one with ") +
                       std::string(addTool) + " first.");
}

// Names column `column`, first giving every column before it that has no name its number from 1.
void NameColumn(int32_t column, const std::string& name, const ListAddress& at)
{
    // A negative column would become a huge index in the size_t cast below.
    if (column < 0)
    {
        return; // names exist only from index 0
    }
    // Names are written back as one whole set, so the existing ones are read first and kept. The
    // list may have more columns than names.
    std::vector<std::string> names;
    for (int32_t i = 0;; ++i)
    {
        const char* existing = Tvr::GetListColumnName(i, at.list, at.kind, at.owner);
        if (existing == nullptr)
        {
            // The first null ends the reading; it is the loop's only exit.
            break;
        }
        names.emplace_back(existing);
    }
    // With the single name "Id" and column 3, this adds "2", "3" and "4". The last of these is
    // then replaced by the new name, leaving Id, 2, 3 and the new name.
    while (static_cast<int32_t>(names.size()) <= column)
    {
        names.push_back(std::to_string(names.size() + 1));
    }
    // When the column already had a name, only that slot changes and the names after it stay.
    names[static_cast<size_t>(column)] = name;
    // Pointers are gathered only once the names are final. Growing the vector can move its
    // strings, and a short string keeps its text inside itself, so a pointer taken earlier could
    // dangle.
    std::vector<const char*> pointers;
    for (const std::string& text : names)
    {
        pointers.push_back(text.c_str());
    }
    Tvr::SetListColumnNames(static_cast<int32_t>(pointers.size()), pointers.data(), at.list, at.kind, at.owner);
}

// The tools here share one order: refuse play mode, check what the arguments alone can show,
// resolve the list, check indexes against it, then write.
McpJson AddListRowTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("add_list_row");
    const std::string listIdentifier = RequireListIdentifier(arguments);
    // A missing or non-numeric 'beforeRow' is not an error; it counts as -1 and appends. A bad
    // 'value' likewise falls back to 0.
    int32_t beforeRow = HasNumber(arguments, "beforeRow") ? ReadInt32(arguments["beforeRow"]) : -1;
    const double value = HasNumber(arguments, "value") ? arguments["value"].get<double>() : 0.0;
    const ListAddress at = ResolveList(arguments, listIdentifier);
    // Every negative index appends, and so does one past the last row.
    if (beforeRow < 0 || beforeRow > Tvr::GetListRowCount(at.list, at.kind, at.owner))
    {
        // An index equal to the row count is passed on as it is: with 3 rows, 3 stays 3, while 4
        // and -7 both become -1.
        beforeRow = -1;
    }
    Tvr::InsertListRow(beforeRow, value, at.list, at.kind, at.owner);
    return TextContent("OK");
}

McpJson RemoveListRowTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("remove_list_row");
    const std::string listIdentifier = RequireListIdentifier(arguments);
    // Unlike 'beforeRow' when adding, there is no default here: a removal must say which row it
    // means.
    if (!HasNumber(arguments, "row"))
    {
        FailInvalidParams("Missing or invalid 'row' parameter");
    }
    const ListAddress at = ResolveList(arguments, listIdentifier);
    const int32_t row = ReadInt32(arguments["row"]);
    // The row count can be read only through the resolved address, so this check has to follow
    // ResolveList.
    RequireIndexInList("row", row, Tvr::GetListRowCount(at.list, at.kind, at.owner), "add_list_row");
    Tvr::RemoveListRow(row, at.list, at.kind, at.owner);
    return TextContent("OK");
}

McpJson AddListColumnTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("add_list_column");
    const std::string listIdentifier = RequireListIdentifier(arguments);
    const ListAddress at = ResolveList(arguments, listIdentifier);
    // A 'name' that is not a string is treated as absent and passes a null name. An empty string
    // still counts as named and is passed as empty text.
    const bool named = arguments.contains("name") && arguments["name"].is_string();
    const std::string name = named ? arguments["name"].get<std::string>() : std::string();
    Tvr::AppendListColumn(at.list, at.kind, at.owner, named ? name.c_str() : nullptr);
    return TextContent("OK");
}

McpJson SetListColumnNameTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("set_list_column_name");
    const std::string listIdentifier = RequireListIdentifier(arguments);
    const std::string name = ReadStringArgument(arguments, "name");
    if (!HasNumber(arguments, "column"))
    {
        FailInvalidParams("Missing or invalid 'column' parameter");
    }
    const ListAddress at = ResolveList(arguments, listIdentifier);
    const int32_t column = ReadInt32(arguments["column"]);
    // The check is against the list's columns, not its names, so a column without a name is
    // accepted and NameColumn fills the gap. It also bounds that filling: an index near INT32_MAX
    // would otherwise create a name for every number below it.
    RequireIndexInList("column", column, Tvr::GetListColumnCount(at.list, at.kind, at.owner), "add_list_column");
    NameColumn(column, name, at);
    return TextContent("OK");
}

// A member given with the wrong JSON type is said as that, not as missing: the client did pass it.
[[noreturn]] void FailCellMember(const McpJson& cell, const std::string& label, const std::string& name,
                                 const std::string& kind, const std::string& entryType)
{
    // An empty entry type leaves the ending off the message.
    const std::string forType = entryType.empty() ? "" : " for entry type '" + entryType + "'";
    // An explicit null is reported as missing, not as a wrong type.
    if (cell.contains(name) && !cell[name].is_null())
    {
        FailInvalidParams(label + " has '" + name + "' as " + JsonKindName(cell[name]) + "; it must be " + kind +
                          forType + ".");
    }
    // The wording depends on the exact text "a number": that gives "is missing a numeric 'value'",
    // while any other kind gives "is missing 'stringValue'".
    FailInvalidParams(label + " is missing " + (kind == "a number" ? "a numeric '" + name + "'" : "'" + name + "'") +
                      forType + ".");
}

// Checks only the shape of a cell, without needing the list; SetListEntryTool compares the indexes
// with the list's size afterwards. ApplyListCell reads members without testing them again, so
// whatever it reads has to be checked here.
void ValidateListCell(const McpJson& cell, const std::string& label)
{
    if (!cell.is_object())
    {
        FailInvalidParams(label + " must be an object.");
    }
    if (!HasNumber(cell, "row"))
    {
        FailInvalidParams(label + " is missing a numeric 'row'.");
    }
    if (!HasNumber(cell, "column"))
    {
        FailInvalidParams(label + " is missing a numeric 'column'.");
    }
    // ApplyListCell repeats this default. The two must agree, or a cell without 'entryType' would
    // be checked as one type and written as another.
    const std::string type = ReadStringArgument(cell, "entryType", "value");
    if (type == "value")
    {
        if (!HasNumber(cell, "value"))
        {
            FailCellMember(cell, label, "value", "a number", "value");
        }
        // Members belonging to other entry types are not looked at, so a stray 'stringValue' on a
        // number cell is no error.
        return;
    }
    if (type == "string")
    {
        // An empty string is a valid text for a cell, unlike the variable members below, which
        // must not be empty.
        if (!cell.contains("stringValue") || !cell["stringValue"].is_string())
        {
            FailCellMember(cell, label, "stringValue", "a string", "string");
        }
        return;
    }
    if (type != "variable")
    {
        ThrowToolError(kToolUserError, label + " has invalid 'entryType' '" + type + "'.",
                       "A cell holds a number, a string, or a reference to a variable.",
                       "Use 'value', 'string', or 'variable'.");
    }
    // The tests run from left to right for a reason: get_ref throws when the member is not a
    // string, and the member must exist before it is indexed.
    const auto nonEmptyString = [&](const char* name)
    { return cell.contains(name) && cell[name].is_string() && !cell[name].get_ref<const std::string&>().empty(); };
    if (!nonEmptyString("variableIdentifier") || !nonEmptyString("variableSource"))
    {
        FailInvalidParams(label +
                          " is missing 'variableIdentifier' and/or 'variableSource' for entry type 'variable'.");
    }
    ParseVariableSource(cell["variableSource"].get<std::string>());
}

// Expects a cell that passed ValidateListCell and indexes that passed RequireIndexInList. The
// final else takes any remaining type as a variable, which holds because validation refuses
// unknown words.
void ApplyListCell(const McpJson& cell, const ListAddress& at)
{
    const int32_t row = ReadInt32(cell["row"]);
    const int32_t column = ReadInt32(cell["column"]);
    const std::string type = ReadStringArgument(cell, "entryType", "value");
    if (type == "value")
    {
        Tvr::SetListItemValue(row, column, cell["value"].get<double>(), at.list, at.kind, at.owner);
    }
    else if (type == "string")
    {
        // The text is borrowed from the cell without a copy, so the pointer is good only while the
        // cell lives.
        Tvr::SetListItemText(row, column, cell["stringValue"].get_ref<const std::string&>().c_str(), at.list, at.kind,
                             at.owner);
    }
    else
    {
        Tvr::ListItemReference reference;
        // An identifier that reads as 0 stores a plain 0, not a link.
        reference.variableIdentifier = IdentifierFromJson(cell["variableIdentifier"]);
        Tvr::SetListItemReference(row, column, reference, at.list, at.kind, at.owner);
    }
}

McpJson SetListEntryTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("set_list_entry");
    const std::string listIdentifier = RequireListIdentifier(arguments);
    static const BatchConflict kConflict = {"row", "Pass either 'entries' or a single row/column, not both.",
                                            "'entries' already carries the row and column of every cell it writes.",
                                            "Drop the top-level 'row'/'column' when using 'entries'."};
    // The cells are pointers, not copies. In the single form the one pointer is to the arguments
    // themselves, which carry 'row', 'column' and the value members directly.
    const std::vector<const McpJson*> cells = CollectBatchEntries(arguments, kConflict, &ValidateListCell);
    const ListAddress at = ResolveList(arguments, listIdentifier);
    // Every cell is checked against the list before the first is written: a refused batch changes nothing.
    const int32_t rows = Tvr::GetListRowCount(at.list, at.kind, at.owner);
    // Both sizes are read once for the whole batch, which works because no cell is written until
    // the checking loop has ended.
    const int32_t columns = Tvr::GetListColumnCount(at.list, at.kind, at.owner);
    // Comparing addresses tells the two forms apart. front() needs at least one cell, so this
    // relies on CollectBatchEntries never returning an empty vector.
    const bool batch = cells.front() != &arguments;
    for (size_t i = 0; i < cells.size(); ++i)
    {
        // The third cell of a batch is reported as "entries[2].row", a single cell as plain "row".
        // The dot matters: RequireIndexInList takes the unit from what follows it.
        const std::string prefix = batch ? "entries[" + std::to_string(i) + "]." : std::string();
        RequireIndexInList(prefix + "row", ReadInt32((*cells[i])["row"]), rows, "add_list_row");
        RequireIndexInList(prefix + "column", ReadInt32((*cells[i])["column"]), columns, "add_list_column");
    }
    // Cells are written in the order sent, so when two entries name the same cell the later one is
    // written last.
    for (const McpJson* cell : cells)
    {
        ApplyListCell(*cell, at);
    }
    const size_t count = cells.size();
    // Counts the entries sent, so two entries for one cell count as two: "Set 1 list entry." or
    // "Set 2 list entries."
    return TextContent("Set " + std::to_string(count) + " list entr" + (count == 1 ? "y." : "ies."));
}
} // namespace

// Each handler is wrapped in QueuedToolHandler rather than registered directly. The bounds and
// required flags in a schema describe the call to clients; the handlers make their own checks as
// well.
void RegisterListContentTools(McpProtocolServer& server)
{
    // 'beforeRow' allows the full int32 range because negative values mean append; the other row
    // and column parameters start at 0.
    server.registerTool(
        McpToolSchemaBuilder("add_list_row")
            .setDescription("Insert a new row into a list")
            .addStringParam("listIdentifier", "The unique identifier of the list", true)
            .addEnumParam("source", kSourceDescription, ListSourceWords(), false)
            .addStringParam("persistentIdentifier", kOwnerDescription, false)
            .addIntegerParam("beforeRow", "Insert before this row index. -1 or omit to append at the end.", INT32_MIN,
                             INT32_MAX, false)
            .addNumberParam("value", "The default numeric value for the new row's first entry. Defaults to 0.", false)
            .build(),
        QueuedToolHandler(&AddListRowTool));
    // The schema can only state 0 to INT32_MAX, since the real limit depends on the list and is
    // known when the tool runs.
    server.registerTool(McpToolSchemaBuilder("remove_list_row")
                            .setDescription("Remove a row from a list")
                            .addStringParam("listIdentifier", "The unique identifier of the list", true)
                            .addIntegerParam("row", "The zero-based row index to remove", 0, INT32_MAX, true)
                            .addEnumParam("source", kSourceDescription, ListSourceWords(), false)
                            .addStringParam("persistentIdentifier", kOwnerDescription, false)
                            .build(),
                        QueuedToolHandler(&RemoveListRowTool));
    server.registerTool(McpToolSchemaBuilder("add_list_column")
                            .setDescription("Add a new column to all rows in a list")
                            .addStringParam("listIdentifier", "The unique identifier of the list", true)
                            .addEnumParam("source", kSourceDescription, ListSourceWords(), false)
                            .addStringParam("persistentIdentifier", kOwnerDescription, false)
                            .addStringParam("name", "Optional name for the new column", false)
                            .build(),
                        QueuedToolHandler(&AddListColumnTool));
    server.registerTool(McpToolSchemaBuilder("set_list_column_name")
                            .setDescription("Set the name of a column in a list")
                            .addStringParam("listIdentifier", "The unique identifier of the list", true)
                            .addIntegerParam("column", "The zero-based column index", 0, INT32_MAX, true)
                            .addStringParam("name", "The new column name", true)
                            .addEnumParam("source", kSourceDescription, ListSourceWords(), false)
                            .addStringParam("persistentIdentifier", kOwnerDescription, false)
                            .build(),
                        QueuedToolHandler(&SetListColumnNameTool));

    // Describes one element of 'entries'. It repeats the cell members of the single form
    // registered below, so a member added to one belongs in the other, and in ValidateListCell and
    // ApplyListCell.
    McpJson cell = McpJson::object();
    cell["row"] = TypeSchema("integer");
    cell["column"] = TypeSchema("integer");
    cell["entryType"] = EnumSchema(kEntryTypes);
    cell["value"] = TypeSchema("number");
    cell["stringValue"] = TypeSchema("string");
    cell["variableIdentifier"] = TypeSchema("string");
    cell["variableSource"] = EnumSchema(VariableSourceWords());
    // Only 'listIdentifier' is marked required. 'row' and 'column' must stay optional here because
    // a batch leaves them out; for a single cell ValidateListCell insists on them.
    server.registerTool(
        McpToolSchemaBuilder("set_list_entry")
            .setDescription("Set one or more cells in a list. Entry type can be 'value' (numeric), 'string', or "
                            "'variable'. Pass 'entries' to fill a whole table in a single call rather than one call "
                            "per cell.")
            .addStringParam("listIdentifier", "The unique identifier of the list", true)
            .addSchemaParam("entries",
                            "Array of cells, each with 'row', 'column' and the same value fields as the single form. "
                            "All cells go to the list named above. Omit when setting one cell.",
                            ObjectArraySchema(cell), false)
            .addIntegerParam("row", "The zero-based row index. Omit when using 'entries'.", 0, INT32_MAX, false)
            .addIntegerParam("column", "The zero-based column index. Omit when using 'entries'.", 0, INT32_MAX, false)
            .addEnumParam("entryType", "The type of entry: 'value', 'string', or 'variable'. Defaults to 'value'.",
                          kEntryTypes, false)
            .addEnumParam("source", kSourceDescription, ListSourceWords(), false)
            .addStringParam("persistentIdentifier", kOwnerDescription, false)
            .addNumberParam("value", "The numeric value (when entryType is 'value')", false)
            .addStringParam("stringValue", "The string value (when entryType is 'string')", false)
            .addStringParam("variableIdentifier", "The variable identifier (when entryType is 'variable')", false)
            .addEnumParam("variableSource",
                          "The variable source (when entryType is 'variable'): 'scene', 'project', 'system', "
                          "'game_object', or 'network'",
                          VariableSourceWords(), false)
            .build(),
        QueuedToolHandler(&SetListEntryTool));
}
