// The variable tools: the variables visible from a context with their values, and creating, changing and
// deleting them one at a time or as a `variables` list applied in order. A game object's own variables are
// reached through the selection, so the tools select the owner for the time of one edit and restore the
// selection afterwards.
#include "editor/interface/EditorInterface.h"
#include "editor/undo/UndoManager.h"
#include "engine/data/VariableDatabase.h"
#include "mcp/McpDataSources.h"
#include "mcp/McpEditorTools.h"
#include "mcp/McpException.h"
#include "mcp/McpFwd.h"
#include "mcp/McpToolSchemaBuilder.h"
#include "mcp/McpToolUtilities.h"
#include "mcp/ToolTaskQueue.h"

#include <cstdint>
#include <functional>

namespace
{
// Shared by update_variable and delete_variable, so both describe the identifier alike. The
// warning about names matches ReadVariableTarget, which refuses a text without leading digits.
const char kIdentifierDescription[] = "The numeric variable identifier (a large integer as a string, e.g. "
                                      "'12345678') as returned by get_variable_list. This is NOT the variable name.";
// The schemas declare `source` as optional because the batch form carries it inside each entry;
// ReadVariableTarget enforces it for both forms.
const char kSourceDescription[] = "The variable source: 'scene', 'project', 'system', 'game_object', or 'network'. "
                                  "Required, but supply it per entry when using 'variables'.";
const char kOwnerDescription[] =
    "The persistent identifier of the owning game object. Required when source is 'game_object'.";

// Selects the owner alone for the time of one edit; the destructor puts the old selection back, also when
// the edit fails.
class OwnerSelection
{
public:
    // To be called at most once per instance: a second call would save the owner selected by the
    // first one, and the user's own selection would be lost.
    void Select(uint64_t object)
    {
        mSaved = SaveSelection();
        // Set after the save and before the first change. If saving fails the destructor leaves
        // the selection alone, and if selecting fails it still puts the old one back.
        mActive = true;
        Tvr::ClearSelection();
        Tvr::SetSelection(object);
    }
    ~OwnerSelection()
    {
        // Without this test, an instance that never selected anything would clear the user's
        // selection by restoring an empty list.
        if (mActive)
        {
            RestoreSelection(mSaved);
        }
    }

private:
    std::vector<uint64_t> mSaved;
    // Tells "nothing was saved" from "the saved selection was empty"; mSaved is an empty vector in
    // both cases.
    bool mActive = false;
};

void SelectVariableOwner(OwnerSelection& selection, const std::string& persistentIdentifier)
{
    if (persistentIdentifier.empty())
    {
        FailInvalidParams("'persistentIdentifier' is required when source is 'game_object'");
    }
    // The object is looked up before Select runs, so a lookup that throws leaves the selection as
    // it was.
    selection.Select(FindObjectForTool(persistentIdentifier));
}

// Collects the variables in scope, drops those the filters exclude, and cuts the page only at the
// end. The owner object, when given, serves both as the context of the query and as the selection
// while values are read.
McpJson GetVariableListTool(const McpJson& arguments, const std::string&)
{
    const std::string source = ReadStringArgument(arguments, "source");
    const std::string persistentIdentifier = ReadStringArgument(arguments, "persistentIdentifier");
    // Only a JSON true switches the parameters on. The tests run in this order because get<bool>
    // on another kind would throw.
    const bool includeParameters = arguments.is_object() && arguments.contains("includeParameters") &&
                                   arguments["includeParameters"].is_boolean() &&
                                   arguments["includeParameters"].get<bool>();
    // Declared at function level so that the owner remains selected until the values are read; it
    // is restored on return and also when an exception passes through.
    OwnerSelection selection;
    // Stays 0 when no object is named, and the selection is then left untouched.
    uint64_t context = 0;
    if (!persistentIdentifier.empty())
    {
        context = FindObjectForTool(persistentIdentifier);
        selection.Select(context);
    }
    Tvr::VariableList list;
    Tvr::GetVariablesInScope(list, context, includeParameters, false);
    McpJson items = McpJson::array();
    // The list has to be given back with FreeVariableList on both ways out. Parsing the source
    // word or building JSON may throw, hence the catch that frees it and throws again.
    try
    {
        for (int32_t i = 0; i < list.count; ++i)
        {
            const Tvr::VariableRecord& record = list.records[i];
            // A record without a name is listed under an empty name; the replacement also makes
            // the look at the first character below valid.
            const char* name = record.name != nullptr ? record.name : "";
            // Names that begin with '-' are left out whatever the filter says, and do not count in
            // totalMatches.
            if (name[0] == '-' || !MatchNameFilter(arguments, name))
            {
                continue;
            }
            // The word is checked only here, so a wrong word fails only when something passed the filter.
            if (!source.empty() && ParseVariableSource(source) != record.sourceKind)
            {
                continue;
            }
            McpJson item = McpJson::object();
            item["name"] = name;
            item["identifier"] = IdentifierToJson(record.identifier);
            item["source"] = VariableSourceName(record.sourceKind);
            // For an action parameter the "value" key is absent, not null, so a client has to test
            // for the key.
            if (record.sourceKind != kVariableSourceActionMonitor)
            {
                item["value"] = Tvr::GetVariableValue(record.identifier, record.sourceKind);
            }
            items.push_back(std::move(item));
        }
    }
    catch (...)
    {
        Tvr::FreeVariableList(list);
        throw;
    }
    // The items own copies of the names by now, so the records can go before the page is cut and
    // written out.
    Tvr::FreeVariableList(list);
    // Paging comes after filtering, so totalMatches counts matches and offset refers to them. With
    // 450 matches and no limit, the calls return 200, 200 and 50 entries; nextOffset is 200, then
    // 400, then absent.
    return TextContent(ApplyPaging(items, arguments, 200).dump());
}

// One entry, or each element of `variables` in order; earlier elements stay applied when one fails. The call
// is one undo step however many changes it makes (a variable made with its value, renamed and revalued).
std::string ForEachVariableEdit(const McpJson& arguments, const std::function<std::string(const McpJson&)>& worker)
{
    // Needs a name to live until the function returns; an unnamed temporary would end on this line
    // and leave the edits outside the group.
    const Tvr::UndoGroupScope step;
    // A null `variables` counts as absent and selects the single form. Any other value selects the
    // batch form, and the fields beside it are then not read.
    if (!arguments.is_object() || !arguments.contains("variables") || arguments["variables"].is_null())
    {
        return worker(arguments);
    }
    const McpJson& variables = arguments["variables"];
    if (!variables.is_array() || variables.empty())
    {
        FailInvalidParams("'variables' must be a non-empty array.");
    }
    std::string text;
    for (size_t i = 0; i < variables.size(); ++i)
    {
        const std::string label = "variables[" + std::to_string(i) + "]";
        // Tested as its turn comes, not for the whole list in advance: if variables[2] is no
        // object, entries 0 and 1 have already been applied.
        if (!variables[i].is_object())
        {
            FailInvalidParams(label + " must be an object.");
        }
        std::string sentence;
        try
        {
            // Each call makes its own OwnerSelection and ends it before returning, so the old
            // selection is back before the next entry, and entries with different owners do not
            // affect each other.
            sentence = worker(variables[i]);
        }
        catch (const mcp::mcp_exception& error)
        {
            // Keeps the error code and puts the position in front, so the client knows where to
            // resume. Exceptions of other types pass through without a label.
            throw mcp::mcp_exception(error.code(), label + ": " + error.what() + " (earlier entries were applied)");
        }
        // One line per entry, in order, without a trailing line break: three updates may answer
        // "OK", "No changes made" and "OK" on separate lines.
        if (!text.empty())
        {
            text += '\n';
        }
        text += sentence;
    }
    return text;
}

// All checks of the entry come before CreateVariable, so a refused entry leaves nothing half made.
// A creation that fails is reported as text, not thrown, and therefore does not stop a batch.
std::string CreateOneVariable(const McpJson& entry)
{
    const std::string name = ReadStringArgument(entry, "name");
    const std::string sourceWord = ReadStringArgument(entry, "source", "scene");
    const std::string persistentIdentifier = ReadStringArgument(entry, "persistentIdentifier");
    // Points into entry, which outlives this function's use of it; null means that no number was
    // given and the variable keeps the value it was created with.
    const McpJson* value = nullptr;
    // `initialValue` wins when both are numbers. One that is not a number is passed over: with
    // initialValue null and value 5, the variable gets 5.
    if (entry.is_object() && entry.contains("initialValue") && entry["initialValue"].is_number())
    {
        value = &entry["initialValue"];
    }
    else if (entry.is_object() && entry.contains("value") && entry["value"].is_number())
    {
        value = &entry["value"];
    }
    if (name.empty())
    {
        FailInvalidParams("Missing 'name' parameter");
    }
    const VariableSource source = ParseVariableSource(sourceWord);
    // Refused here, before any owner is selected or anything is created.
    if (source == kVariableSourceSystem)
    {
        FailInvalidParams("Cannot create a system variable. Use 'scene', 'project', or 'game_object'.");
    }
    // Stands outside the if, so the owner is still selected for both calls below; inside it, the
    // old selection would return before CreateVariable runs.
    OwnerSelection selection;
    if (source == kVariableSourceGameObject)
    {
        SelectVariableOwner(selection, persistentIdentifier);
    }
    // Receives a name and a source but no owner: for 'game_object' the selected object says where
    // the variable goes.
    const uint64_t identifier = Tvr::CreateVariable(name.c_str(), source);
    if (identifier != 0 && value != nullptr)
    {
        // Runs while the owner is still selected, since setting the value takes no owner either.
        Tvr::SetVariableValue(identifier, source, value->get<double>());
    }
    if (identifier == 0)
    {
        return "Failed to create variable '" + name + "'";
    }
    return "Created variable '" + name + "' with identifier: " + std::to_string(identifier);
}

// The steps update and delete share: the identifier and source, and the owner selected for game_object.
struct VariableTarget
{
    // 0 stands for no identifier. ReadVariableTarget never returns it, as it refuses such an
    // entry.
    uint64_t identifier = 0;
    VariableSource source = kVariableSourceScene;
};

// Takes the selection from the caller because the owner has to stay selected after this returns,
// while the caller edits. On any refusal the caller's object puts the old selection back as the
// exception leaves.
VariableTarget ReadVariableTarget(const McpJson& entry, OwnerSelection& selection)
{
    const std::string identifier = ReadStringArgument(entry, "identifier");
    const std::string source = ReadStringArgument(entry, "source");
    const std::string persistentIdentifier = ReadStringArgument(entry, "persistentIdentifier");
    if (identifier.empty())
    {
        FailInvalidParams("Missing 'identifier' parameter");
    }
    if (source.empty())
    {
        FailInvalidParams("Missing 'source' parameter");
    }
    VariableTarget target;
    // Only leading digits count: "12345678" passes, while a name such as "Health" gives 0 and is
    // refused with a hint to list the variables first.
    target.identifier = IdentifierFromJson(McpJson(identifier));
    if (target.identifier == 0)
    {
        FailInvalidParams("'identifier' must be a numeric variable ID (e.g. '12345678'), not a variable name. Call "
                          "get_variable_list first to obtain the correct identifier.");
    }
    target.source = ParseVariableSource(source);
    // Has to come before the database is fetched, because a game object's variables are reached
    // through the selection.
    if (target.source == kVariableSourceGameObject)
    {
        SelectVariableOwner(selection, persistentIdentifier);
    }
    // An identifier that names no variable of the source would change nothing while the call said "OK".
    const Tvr::Handle<Tvr::VariableDatabase> database = Tvr::GetVariableDatabaseForSource(target.source);
    // Without a valid database the existence check is skipped and the edit goes ahead.
    if (database.Valid() && !database->Exists(target.identifier))
    {
        ThrowToolError(kToolUserError, "Variable not found: " + identifier,
                       "No variable of the '" + source + "' source has this identifier.",
                       "Call get_variable_list with the same source for the identifiers of its variables.");
    }
    return target;
}

// Value and name are independent and both optional. The edits address the variable by identifier,
// so a new name does not disturb the target.
std::string UpdateOneVariable(const McpJson& entry)
{
    OwnerSelection selection;
    const VariableTarget target = ReadVariableTarget(entry, selection);
    bool changed = false;
    // A value that is present but not a number, such as null, is passed over without an error; if
    // no usable name follows, the answer is "No changes made".
    if (entry.contains("value") && entry["value"].is_number())
    {
        Tvr::SetVariableValue(target.identifier, target.source, entry["value"].get<double>());
        changed = true;
    }
    // An empty name counts as not given, so a variable cannot be renamed to nothing. The kind is
    // tested before get_ref, which would throw for anything but a string.
    if (entry.contains("name") && entry["name"].is_string() && !entry["name"].get_ref<const std::string&>().empty())
    {
        Tvr::RenameVariable(target.identifier, target.source, entry["name"].get_ref<const std::string&>().c_str());
        changed = true;
    }
    return changed ? "OK" : "No changes made";
}

std::string DeleteOneVariable(const McpJson& entry)
{
    // Declared before the target is read and alive until the return, so the deletion happens with
    // the owner selected.
    OwnerSelection selection;
    const VariableTarget target = ReadVariableTarget(entry, selection);
    Tvr::DeleteVariable(target.identifier, target.source);
    return "OK";
}

McpJson CreateVariableTool(const McpJson& arguments, const std::string&)
{
    // Comes before ForEachVariableEdit, so a refusal here happens before an undo group is opened
    // or an entry is read. The update and delete tools keep the same order.
    RejectInPlayMode("create_variable");
    return TextContent(ForEachVariableEdit(arguments, &CreateOneVariable));
}

McpJson UpdateVariableTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("update_variable");
    return TextContent(ForEachVariableEdit(arguments, &UpdateOneVariable));
}

McpJson DeleteVariableTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("delete_variable");
    return TextContent(ForEachVariableEdit(arguments, &DeleteOneVariable));
}

} // namespace

// Ties each tool name and schema to its handler through QueuedToolHandler. No parameter is
// declared required: the three editing tools accept either single fields or `variables`, and the
// handlers demand what the chosen form needs.
void RegisterVariableTools(McpProtocolServer& server)
{
    // `limit` is declared as a number, so 2.5 passes the argument check and ApplyPaging cuts it to
    // 2; `offset` must be whole. Its INT32 bounds match the 32-bit integer that paging works with,
    // and a negative one is accepted and read as 0.
    server.registerTool(
        McpToolSchemaBuilder("get_variable_list")
            .setDescription("Returns the variables visible from the given context with their current values -- "
                            "which, while stopped, are the values play will start from; there is no separate "
                            "default. Optionally filter by source or name. Each variable has a numeric "
                            "'identifier' required by update_variable and delete_variable, and by transform "
                            "variable bindings. The response is an object: \"totalMatches\", \"offset\", "
                            "\"items\", and \"nextOffset\" when more remain.")
            .addEnumParam("source",
                          "Filter by variable source: 'scene', 'project', 'system', 'game_object', or "
                          "'network'",
                          VariableSourceWords(), false)
            .addStringParam("persistentIdentifier",
                            "The persistent identifier of a game object. Required to see game_object-scoped "
                            "variables.",
                            false)
            .addBooleanParam("includeParameters",
                             "Include action parameters (source 'action_monitor'). These are reported without a "
                             "value, because they only have one while an action sequence is executing. Defaults "
                             "to false.",
                             false)
            .addStringParam("name",
                            "Only return variables whose name contains this text (case-insensitive); omitted, null or "
                            "empty: no filter",
                            false)
            .addNumberParam("limit", "Maximum entries to return (default 200; below 1 reads as 1)", false)
            .addIntegerParam("offset", "Index of the first match; pass back 'nextOffset' to continue", INT32_MIN,
                             INT32_MAX, false)
            .build(),
        QueuedToolHandler(&GetVariableListTool));

    // Both `initialValue` and `value` have to be declared, because the argument check refuses
    // undeclared names before CreateOneVariable could choose between them.
    server.registerTool(
        McpToolSchemaBuilder("create_variable")
            .setDescription("Create a new variable in the specified scope")
            .addSchemaParam("variables",
                            "Array of variables to create, each with the same fields as the single form. Not atomic "
                            "across entries. Omit when creating one.",
                            ObjectArraySchema(McpJson()), false)
            .addStringParam("name",
                            "The name of the variable to create. May be a path, e.g. 'Combat/Health', to place it in "
                            "a folder. Created at exactly this path: an existing variable with the same bare name "
                            "in a different folder is not reused.",
                            false)
            .addEnumParam("source",
                          "Where to create the variable: 'scene', 'project', 'game_object', or 'network'. "
                          "Defaults to 'scene'.",
                          VariableSourceWords(), false)
            .addStringParam("persistentIdentifier",
                            "The persistent identifier of the owning game object. Required when source is "
                            "'game_object'.",
                            false)
            .addNumberParam("initialValue",
                            "The initial numeric value of the variable. Defaults to 0. Accepted as 'value' too, "
                            "which is what update_variable calls it.",
                            false)
            .addNumberParam("value", "Synonym for 'initialValue'.", false)
            .build(),
        QueuedToolHandler(&CreateVariableTool));

    // `identifier` and `source` are optional in the schema only for the sake of the batch form; a
    // single call without them is refused by ReadVariableTarget. `name` here is the new name and
    // never serves to find the variable.
    server.registerTool(McpToolSchemaBuilder("update_variable")
                            .setDescription("Update a variable's value and/or name. You must first call "
                                            "get_variable_list to obtain the variable's numeric identifier.")
                            .addSchemaParam("variables",
                                            "Array of variables to update, each with the same fields as the single "
                                            "form. Not atomic across entries. Omit when updating one.",
                                            ObjectArraySchema(McpJson()), false)
                            .addStringParam("identifier", kIdentifierDescription, false)
                            .addEnumParam("source", kSourceDescription, VariableSourceWords(), false)
                            .addStringParam("persistentIdentifier", kOwnerDescription, false)
                            .addNumberParam("value", "The new numeric value for the variable", false)
                            .addStringParam("name", "A new name for the variable", false)
                            .build(),
                        QueuedToolHandler(&UpdateVariableTool));

    // Declares neither `name` nor `value`, so a single call that tries to delete by name is
    // refused as an undeclared argument before the handler runs.
    server.registerTool(McpToolSchemaBuilder("delete_variable")
                            .setDescription("Delete a variable. You must first call get_variable_list to obtain "
                                            "the variable's numeric identifier.")
                            .addSchemaParam("variables",
                                            "Array of variables to delete, each with the same fields as the single "
                                            "form. Not atomic across entries. Omit when deleting one.",
                                            ObjectArraySchema(McpJson()), false)
                            .addStringParam("identifier", kIdentifierDescription, false)
                            .addEnumParam("source", kSourceDescription, VariableSourceWords(), false)
                            .addStringParam("persistentIdentifier", kOwnerDescription, false)
                            .build(),
                        QueuedToolHandler(&DeleteVariableTool));
}
