// The list tools: the lists of a scene, of the project or of one game object, their contents, and creating,
// deleting and renaming whole lists. The databases keep the undo records; an identifier that names no
// list changes nothing and reads as an empty list.
#include "editor/interface/EditorInterface.h"
#include "engine/data/VariableDatabase.h"
#include "mcp/McpDataSources.h"
#include "mcp/McpEditorTools.h"
#include "mcp/McpException.h"
#include "mcp/McpFwd.h"
#include "mcp/McpToolSchemaBuilder.h"
#include "mcp/McpToolUtilities.h"

namespace
{
const char kOwnerDescription[] =
    "The persistent identifier of the owning game object. Required when source is 'game_object'.";
const char kSourceDescription[] = "The list source: 'scene', 'project', or 'game_object'. Defaults to 'scene'.";

// The stored reference keeps no source kind: the word is that of the database in which the variable is
// found (an owner object makes it a game object's).
const char* ReferenceSourceWord(const Tvr::ListItemReference& reference)
{
    if (reference.objectReference != 0)
    {
        return VariableSourceName(kVariableSourceGameObject);
    }
    for (const int32_t source :
         {kVariableSourceScene, kVariableSourceProject, kVariableSourceSystem, kVariableSourceNetwork})
    {
        Tvr::Handle<Tvr::VariableDatabase> database = Tvr::GetVariableDatabaseForSource(source);
        if (database.Valid() && database->GetName(reference.variableIdentifier) != nullptr)
        {
            return VariableSourceName(source);
        }
    }
    return VariableSourceName(-1);
}

McpJson CellObject(int32_t row, int32_t column, const ListAddress& at)
{
    McpJson cell = McpJson::object();
    switch (Tvr::GetListItemKind(row, column, at.list, at.kind, at.owner))
    {
    case 1:
    {
        Tvr::ListItemReference reference;
        Tvr::GetListItemReference(reference, row, column, at.list, at.kind, at.owner);
        cell["type"] = "variable";
        cell["name"] = reference.variableName != nullptr ? reference.variableName : "";
        cell["identifier"] = IdentifierToJson(reference.variableIdentifier);
        cell["variableSource"] = ReferenceSourceWord(reference);
        break;
    }
    case 2:
    {
        const char* text = Tvr::GetListItemText(row, column, at.list, at.kind, at.owner);
        cell["type"] = "string";
        cell["value"] = text != nullptr ? text : "";
        break;
    }
    default:
        cell["type"] = "value";
        cell["value"] = Tvr::GetListItemValue(row, column, at.list, at.kind, at.owner);
        break;
    }
    return cell;
}

McpJson GetListNamesTool(const McpJson& arguments, const std::string&)
{
    const std::string source = ReadStringArgument(arguments, "source", "scene");
    const std::string persistentIdentifier = ReadStringArgument(arguments, "persistentIdentifier");
    const int32_t kind = ParseListSource(source);
    const uint64_t owner = FindListOwnerObject(kind, persistentIdentifier);
    McpJson lists = McpJson::array();
    const int32_t count = Tvr::GetListOrderCount(kind, owner);
    for (int32_t i = 0; i < count; ++i)
    {
        const uint64_t list = Tvr::GetListId(i, kind, owner);
        if (list == 0)
        {
            continue; // an empty folder of the lists pane
        }
        const char* name = Tvr::GetListName(list, kind, owner);
        McpJson entry = McpJson::object();
        entry["name"] = name != nullptr ? name : "";
        entry["identifier"] = IdentifierToJson(list);
        entry["rows"] = Tvr::GetListRowCount(list, kind, owner);
        entry["columns"] = Tvr::GetListColumnCount(list, kind, owner);
        lists.push_back(std::move(entry));
    }
    return TextContent(lists.dump());
}

McpJson GetListContentsTool(const McpJson& arguments, const std::string&)
{
    const std::string listIdentifier = ReadStringArgument(arguments, "listIdentifier");
    const ListAddress at = ResolveList(arguments, listIdentifier);
    const char* name = Tvr::GetListName(at.list, at.kind, at.owner);
    const int32_t rowCount = Tvr::GetListRowCount(at.list, at.kind, at.owner);
    const int32_t columnCount = Tvr::GetListColumnCount(at.list, at.kind, at.owner);
    McpJson columnNames = McpJson::array();
    for (int32_t c = 0; c < columnCount; ++c)
    {
        const char* column = Tvr::GetListColumnName(c, at.list, at.kind, at.owner);
        columnNames.push_back(column != nullptr ? column : "");
    }
    McpJson rows = McpJson::array();
    for (int32_t r = 0; r < rowCount; ++r)
    {
        McpJson row = McpJson::array();
        const int32_t cells = Tvr::GetListRowColumnCount(r, at.list, at.kind, at.owner);
        for (int32_t c = 0; c < cells; ++c)
        {
            row.push_back(CellObject(r, c, at));
        }
        rows.push_back(std::move(row));
    }
    McpJson result = McpJson::object();
    result["name"] = name != nullptr ? name : "";
    result["identifier"] = listIdentifier;
    result["columnNames"] = std::move(columnNames);
    result["rows"] = std::move(rows);
    return TextContent(result.dump());
}

McpJson CreateListTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("create_list");
    const std::string name = ReadStringArgument(arguments, "name");
    const std::string source = ReadStringArgument(arguments, "source", "scene");
    const std::string persistentIdentifier = ReadStringArgument(arguments, "persistentIdentifier");
    if (name.empty())
    {
        throw mcp::mcp_exception(McpErrorCode::kInvalidParams, "Missing 'name' parameter");
    }
    const int32_t kind = ParseListSource(source);
    const uint64_t owner = FindListOwnerObject(kind, persistentIdentifier);
    const uint64_t list = Tvr::CreateList(name.c_str(), kind, owner);
    if (list == 0)
    {
        return TextContent("Failed to create list '" + name + "'");
    }
    return TextContent("Created list '" + name + "' with identifier: " + std::to_string(list));
}

McpJson DeleteListTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("delete_list");
    const ListAddress at = ResolveList(arguments, ReadStringArgument(arguments, "listIdentifier"));
    Tvr::DeleteList(at.list, at.kind, at.owner);
    return TextContent("OK");
}

McpJson RenameListTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("rename_list");
    const std::string listIdentifier = ReadStringArgument(arguments, "listIdentifier");
    const std::string name = ReadStringArgument(arguments, "name");
    if (listIdentifier.empty())
    {
        throw mcp::mcp_exception(McpErrorCode::kInvalidParams, "Missing 'listIdentifier' parameter");
    }
    if (name.empty())
    {
        throw mcp::mcp_exception(McpErrorCode::kInvalidParams, "Missing 'name' parameter");
    }
    const ListAddress at = ResolveList(arguments, listIdentifier);
    Tvr::RenameList(name.c_str(), at.list, at.kind, at.owner);
    return TextContent("OK");
}
} // namespace

void RegisterListTools(McpProtocolServer& server)
{
    server.registerTool(McpToolSchemaBuilder("get_list_names")
                            .setDescription("Returns a list of all lists in the specified scope, with row and column "
                                            "counts")
                            .addEnumParam("source", kSourceDescription, ListSourceWords(), false)
                            .addStringParam("persistentIdentifier", kOwnerDescription, false)
                            .build(),
                        QueuedToolHandler(&GetListNamesTool));
    server.registerTool(McpToolSchemaBuilder("get_list_contents")
                            .setDescription("Returns the full contents of a list including column names and all row "
                                            "data")
                            .addStringParam("listIdentifier", "The unique identifier of the list", true)
                            .addEnumParam("source", kSourceDescription, ListSourceWords(), false)
                            .addStringParam("persistentIdentifier", kOwnerDescription, false)
                            .build(),
                        QueuedToolHandler(&GetListContentsTool));
    server.registerTool(McpToolSchemaBuilder("create_list")
                            .setDescription("Create a new list in the specified scope")
                            .addStringParam("name", "The name of the list to create", true)
                            .addEnumParam("source",
                                          "Where to create the list: 'scene', 'project', or 'game_object'. Defaults "
                                          "to 'scene'.",
                                          ListSourceWords(), false)
                            .addStringParam("persistentIdentifier", kOwnerDescription, false)
                            .build(),
                        QueuedToolHandler(&CreateListTool));
    server.registerTool(McpToolSchemaBuilder("delete_list")
                            .setDescription("Delete a list")
                            .addStringParam("listIdentifier", "The unique identifier of the list to delete", true)
                            .addEnumParam("source", kSourceDescription, ListSourceWords(), false)
                            .addStringParam("persistentIdentifier", kOwnerDescription, false)
                            .build(),
                        QueuedToolHandler(&DeleteListTool));
    server.registerTool(McpToolSchemaBuilder("rename_list")
                            .setDescription("Rename an existing list")
                            .addStringParam("listIdentifier", "The unique identifier of the list to rename", true)
                            .addStringParam("name", "The new name for the list", true)
                            .addEnumParam("source", kSourceDescription, ListSourceWords(), false)
                            .addStringParam("persistentIdentifier", kOwnerDescription, false)
                            .build(),
                        QueuedToolHandler(&RenameListTool));
}
