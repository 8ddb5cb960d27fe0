// The text database tools: the databases with their counts, their entries, one key's text and comment,
// and writing, commenting, removing and renaming keys. A database name that is not loaded yet is loaded
// (or started empty) first; values are those the named database itself holds, never a fallback's.
#include "editor/interface/EditorInterface.h"
#include "mcp/McpDataSources.h"
#include "mcp/McpEditorTools.h"
#include "mcp/McpException.h"
#include "mcp/McpFwd.h"
#include "mcp/McpToolSchemaBuilder.h"
#include "mcp/ToolTaskQueue.h"

#include <vector>

namespace
{
const char kDefaultDatabase[] = "Default";
const char kDatabaseDescription[] = "The name of the text database. Defaults to 'Default'.";

std::string Text(const char* text)
{
    return text != nullptr ? text : "";
}

std::string RequireKey(const McpJson& arguments, const char* name)
{
    const std::string key = ReadStringArgument(arguments, name);
    if (key.empty())
    {
        FailInvalidParams(std::string("Missing required '") + name + "' parameter");
    }
    return key;
}

void RequireExistingKey(const std::string& database, const std::string& key)
{
    if (!Tvr::HasTextDatabaseKey(database.c_str(), key.c_str()))
    {
        FailInvalidParams("Key '" + key + "' not found in database '" + database + "'");
    }
}

McpJson GetTextDatabaseListTool(const McpJson&, const std::string&)
{
    // Copied first: loading a database may grow the manager's list.
    std::vector<std::string> names;
    const char** list = Tvr::GetTextDatabaseNames();
    const int32_t count = Tvr::GetTextDatabaseCount();
    for (int32_t i = 0; list != nullptr && i < count; ++i)
    {
        if (list[i] != nullptr)
        {
            names.emplace_back(list[i]);
        }
    }
    McpJson summaries = McpJson::array();
    for (const std::string& name : names)
    {
        Tvr::LoadTextDatabaseByName(name.c_str());
        McpJson summary = McpJson::object();
        summary["name"] = name;
        summary["keyCount"] = Tvr::GetTextDatabaseKeyCount(name.c_str());
        summary["entryCount"] = Tvr::GetTextDatabaseEntryCount(name.c_str());
        summaries.push_back(std::move(summary));
    }
    return TextContent(summaries.dump());
}

McpJson GetTextDatabaseEntriesTool(const McpJson& arguments, const std::string&)
{
    const std::string database = ReadStringArgument(arguments, "databaseName", kDefaultDatabase);
    Tvr::LoadTextDatabaseByName(database.c_str());
    const int32_t count = Tvr::GetTextDatabaseEntryCount(database.c_str());
    const char* const* keys = Tvr::GetTextDatabaseEntries(database.c_str());
    McpJson entries = McpJson::array();
    for (int32_t i = 0; i < count; ++i)
    {
        const bool folder = Tvr::IsTextDatabaseEntryFolder(database.c_str(), i);
        McpJson entry = McpJson::object();
        entry["index"] = i;
        entry["isFolder"] = folder;
        const char* key = keys != nullptr ? keys[i] : nullptr;
        if (!folder && key != nullptr && key[0] != '\0')
        {
            entry["entry"] = key;
            entry["value"] = Text(Tvr::GetTextDatabaseText(database.c_str(), key));
            const std::string comment = Text(Tvr::GetTextDatabaseComment(database.c_str(), key));
            if (!comment.empty())
            {
                entry["comment"] = comment;
            }
        }
        entries.push_back(std::move(entry));
    }
    return TextContent(entries.dump());
}

McpJson GetTextDatabaseValueTool(const McpJson& arguments, const std::string&)
{
    const std::string database = ReadStringArgument(arguments, "databaseName", kDefaultDatabase);
    const std::string key = RequireKey(arguments, "key");
    Tvr::LoadTextDatabaseByName(database.c_str());
    RequireExistingKey(database, key);
    McpJson value = McpJson::object();
    value["key"] = key;
    value["database"] = database;
    value["value"] = Text(Tvr::GetTextDatabaseText(database.c_str(), key.c_str()));
    const std::string comment = Text(Tvr::GetTextDatabaseComment(database.c_str(), key.c_str()));
    if (!comment.empty())
    {
        value["comment"] = comment;
    }
    return TextContent(value.dump());
}

void ValidateTextItem(const McpJson& item, const std::string& label)
{
    if (!item.is_object() || !item.contains("key") || !item["key"].is_string() ||
        item["key"].get_ref<const std::string&>().empty())
    {
        FailInvalidParams(label + " is missing a non-empty string 'key'.");
    }
    if (item.contains("value") && !item["value"].is_string())
    {
        FailInvalidParams(label + " has a non-string 'value'.");
    }
}

McpJson SetTextDatabaseValueTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("set_text_database_value");
    const std::string database = ReadStringArgument(arguments, "databaseName", kDefaultDatabase);
    static const BatchConflict kConflict = {"key", "Pass either 'entries' or a single 'key', not both.",
                                            "'entries' already carries the key of every value it writes.",
                                            "Drop the top-level 'key'/'value' when using 'entries'."};
    const std::vector<const McpJson*> items = CollectBatchEntries(arguments, kConflict, &ValidateTextItem);
    Tvr::LoadTextDatabaseByName(database.c_str());
    for (const McpJson* item : items)
    {
        const std::string value = item->contains("value") ? (*item)["value"].get<std::string>() : std::string();
        Tvr::SetTextDatabaseText(database.c_str(), (*item)["key"].get_ref<const std::string&>().c_str(), value.c_str());
    }
    return TextContent("Set " + std::to_string(items.size()) + " key(s) in database '" + database + "'");
}

McpJson SetTextDatabaseCommentTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("set_text_database_comment");
    const std::string database = ReadStringArgument(arguments, "databaseName", kDefaultDatabase);
    const std::string key = ReadStringArgument(arguments, "key");
    const std::string comment = ReadStringArgument(arguments, "comment");
    if (key.empty())
    {
        FailInvalidParams("Missing required 'key' parameter");
    }
    Tvr::LoadTextDatabaseByName(database.c_str());
    RequireExistingKey(database, key);
    Tvr::SetTextDatabaseComment(database.c_str(), key.c_str(), comment.c_str());
    return TextContent("Set comment on key '" + key + "' in database '" + database + "'");
}

McpJson RemoveTextDatabaseKeyTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("remove_text_database_key");
    const std::string database = ReadStringArgument(arguments, "databaseName");
    const std::string key = RequireKey(arguments, "key");
    if (database.empty())
    {
        Tvr::RemoveTextKeyFromAllDatabases(key.c_str());
        return TextContent("Removed key '" + key + "' from all text databases");
    }
    Tvr::LoadTextDatabaseByName(database.c_str());
    RequireExistingKey(database, key);
    Tvr::RemoveTextKey(database.c_str(), key.c_str());
    return TextContent("Removed key '" + key + "' from database '" + database + "'");
}

McpJson RenameTextDatabaseKeyTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("rename_text_database_key");
    const std::string database = ReadStringArgument(arguments, "databaseName", kDefaultDatabase);
    const std::string oldKey = ReadStringArgument(arguments, "oldKey");
    const std::string newKey = ReadStringArgument(arguments, "newKey");
    if (oldKey.empty())
    {
        FailInvalidParams("Missing required 'oldKey' parameter");
    }
    if (newKey.empty())
    {
        FailInvalidParams("Missing required 'newKey' parameter");
    }
    Tvr::LoadTextDatabaseByName(database.c_str());
    RequireExistingKey(database, oldKey);
    if (Tvr::HasTextDatabaseKey(database.c_str(), newKey.c_str()))
    {
        FailInvalidParams("Key '" + newKey + "' already exists in database '" + database + "'");
    }
    Tvr::RenameTextKey(database.c_str(), oldKey.c_str(), newKey.c_str());
    // The scenes, snippets and actions that named the key follow it; those that could not be rewritten are said.
    const std::string left = Tvr::TakeFileMoveWarning();
    return TextContent("Renamed key '" + oldKey + "' to '" + newKey + "' in database '" + database + "'" +
                       (left.empty() ? std::string() : "\n" + left));
}
} // namespace

void RegisterTextDatabaseTools(McpProtocolServer& server)
{
    server.registerTool(McpToolSchemaBuilder("get_text_database_list")
                            .setDescription("Returns a list of all text databases in the project, with key and entry "
                                            "counts")
                            .build(),
                        QueuedToolHandler(&GetTextDatabaseListTool));
    server.registerTool(
        McpToolSchemaBuilder("get_text_database_entries")
            .setDescription("Returns all entries in a text database, including keys, values, "
                            "comments, and folder structure")
            .addStringParam("databaseName", "The name of the text database to query. Defaults to 'Default'.", false)
            .build(),
        QueuedToolHandler(&GetTextDatabaseEntriesTool));
    server.registerTool(McpToolSchemaBuilder("get_text_database_value")
                            .setDescription("Get the value and comment for a specific key in a text database")
                            .addStringParam("databaseName", kDatabaseDescription, false)
                            .addStringParam("key", "The key to look up", true)
                            .build(),
                        QueuedToolHandler(&GetTextDatabaseValueTool));
    McpJson entry = McpJson::object();
    entry["key"] = TypeSchema("string");
    entry["value"] = TypeSchema("string");
    server.registerTool(
        McpToolSchemaBuilder("set_text_database_value")
            .setDescription("Set one or more keys in a text database. Creates keys that do not exist. Pass 'entries' "
                            "to write a whole batch of strings in a single call.")
            .addStringParam("databaseName", kDatabaseDescription, false)
            .addSchemaParam("entries",
                            "Array of {'key','value'} pairs, all written to the database named above. Omit when "
                            "setting one key.",
                            ObjectArraySchema(entry), false)
            .addStringParam("key", "The key to set. Omit when using 'entries'.", false)
            .addStringParam("value", "The text value to assign to the key. Omit when using 'entries'.", false)
            .build(),
        QueuedToolHandler(&SetTextDatabaseValueTool));
    server.registerTool(McpToolSchemaBuilder("set_text_database_comment")
                            .setDescription("Set the comment on a key in a text database")
                            .addStringParam("databaseName", kDatabaseDescription, false)
                            .addStringParam("key", "The key to set the comment on", true)
                            .addStringParam("comment", "The comment text", true)
                            .build(),
                        QueuedToolHandler(&SetTextDatabaseCommentTool));
    server.registerTool(
        McpToolSchemaBuilder("remove_text_database_key")
            .setDescription("Remove a key from a text database. If databaseName is omitted, removes the key from all "
                            "databases.")
            .addStringParam("databaseName",
                            "The name of the text database. If omitted, the key is removed from all databases.", false)
            .addStringParam("key", "The key to remove", true)
            .build(),
        QueuedToolHandler(&RemoveTextDatabaseKeyTool));
    server.registerTool(McpToolSchemaBuilder("rename_text_database_key")
                            .setDescription("Rename a key in a text database")
                            .addStringParam("databaseName", kDatabaseDescription, false)
                            .addStringParam("oldKey", "The current key name", true)
                            .addStringParam("newKey", "The new key name", true)
                            .build(),
                        QueuedToolHandler(&RenameTextDatabaseKeyTool));
}
