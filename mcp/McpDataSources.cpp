/*
 * Turns the words and identifiers in tool arguments into source numbers, list addresses, objects
 * and action sequences, and refuses those that don't resolve. ResolveList joins most of the steps:
 * source word, list identifier, owner object, then a lookup that proves the list exists there.
 * LocateList goes the other way, from a bare identifier to the kind and owner. Variable sources
 * and list sources are separate numberings: 2 is "none" for a list, so the two must not be mixed.
 * No results are kept between calls.
 */
#include "mcp/McpDataSources.h"

#include "editor/interface/EditorInterface.h"
#include "mcp/McpException.h"
#include "mcp/McpFwd.h"
#include "mcp/McpToolUtilities.h"
#include "mcp/ToolTaskQueue.h"

void FailInvalidParams(const std::string& message)
{
    throw mcp::mcp_exception(McpErrorCode::kInvalidParams, message);
}

// Matching is exact and case-sensitive, so "Scene" is refused. The table, the message and
// VariableSourceWords list the same five words and have to change together; "action_monitor" can
// be reported by VariableSourceName but not asked for.
VariableSource ParseVariableSource(const std::string& word)
{
    static const struct
    {
        const char* word;
        VariableSource source;
    } kWords[] = {{"scene", kVariableSourceScene},
                  {"project", kVariableSourceProject},
                  {"system", kVariableSourceSystem},
                  {"game_object", kVariableSourceGameObject},
                  {"network", kVariableSourceNetwork}};
    for (const auto& entry : kWords)
    {
        if (word == entry.word)
        {
            return entry.source;
        }
    }
    throw mcp::mcp_exception(McpErrorCode::kInvalidParams,
                             "Invalid source '" + word +
                                 "'. Must be 'scene', 'project', 'system', 'game_object', or 'network'.");
}

const char* VariableSourceName(int32_t source)
{
    // Indexed by the source number, so the order must follow the enum. The range check below uses
    // the network source as the last entry; a source added after it needs both a name here and a
    // new bound.
    static const char* const kNames[] = {"scene", "project", "system", "game_object", "action_monitor", "network"};
    return source >= 0 && source <= kVariableSourceNetwork ? kNames[source] : "unknown";
}

std::vector<std::string> VariableSourceWords()
{
    return {"scene", "project", "system", "game_object", "network"};
}

std::vector<std::string> ListSourceWords()
{
    return {"scene", "project", "game_object"};
}

// The numbers are the kinds that Tvr::GetListName expects. They skip 2, which ListSourceName calls
// "none" and which no word selects.
int32_t ParseListSource(const std::string& word)
{
    if (word == "scene")
    {
        return 0;
    }
    if (word == "project")
    {
        return 1;
    }
    if (word == "game_object")
    {
        return 3;
    }
    throw mcp::mcp_exception(McpErrorCode::kInvalidParams,
                             "Invalid list source '" + word + "'. Must be 'scene', 'project', or 'game_object'.");
}

// Asks the likeliest owners first: the context object, the scene, the project, then the other
// scene objects. The first hit wins, and 'found' is written only on a hit, so it keeps its old
// value when the result is false.
bool LocateList(uint64_t list, uint64_t contextObject, ListAddress& found)
{
    const auto holds = [&](int32_t kind, uint64_t owner)
    {
        // Identifier 0 stands for no list and is never looked up.
        if (list == 0 || Tvr::GetListName(list, kind, owner) == nullptr)
        {
            return false;
        }
        found = ListAddress{kind, list, owner};
        return true;
    };
    if ((contextObject != 0 && holds(3, contextObject)) || holds(0, 0) || holds(1, 0))
    {
        return true;
    }
    for (const uint64_t object : ListSceneObjectIds())
    {
        // The context object was already asked above.
        if (object != contextObject && holds(3, object))
        {
            return true;
        }
    }
    return false;
}

const char* ListSourceName(int32_t kind)
{
    switch (kind)
    {
    case 0:
        return "scene";
    case 1:
        return "project";
    case 2:
        return "none";
    case 3:
        return "game_object";
    default:
        return "unknown";
    }
}

uint64_t FindObjectForTool(const std::string& persistentIdentifier)
{
    const uint64_t object = FindSceneObject(persistentIdentifier);
    if (object == 0)
    {
        ThrowObjectNotFound("Game object not found: " + persistentIdentifier);
    }
    return object;
}

// Scene and project lists have no owner object: they get 0, and an identifier passed along with
// them is ignored.
uint64_t FindListOwnerObject(int32_t kind, const std::string& persistentIdentifier)
{
    if (kind != 3)
    {
        return 0;
    }
    if (persistentIdentifier.empty())
    {
        throw mcp::mcp_exception(McpErrorCode::kInvalidParams,
                                 "'persistentIdentifier' is required when source is 'game_object'");
    }
    return FindObjectForTool(persistentIdentifier);
}

ListAddress ResolveList(const McpJson& arguments, const std::string& listIdentifier)
{
    const std::string source = ReadStringArgument(arguments, "source", "scene");
    const std::string persistentIdentifier = ReadStringArgument(arguments, "persistentIdentifier");
    if (listIdentifier.empty())
    {
        throw mcp::mcp_exception(McpErrorCode::kInvalidParams, "Missing 'listIdentifier' parameter");
    }
    ListAddress address;
    address.kind = ParseListSource(source);
    // IdentifierFromJson takes a JSON value, so the string is wrapped first.
    address.list = IdentifierFromJson(McpJson(listIdentifier));
    address.owner = FindListOwnerObject(address.kind, persistentIdentifier);
    // An identifier that names no list of the source would change nothing while the call said "OK".
    if (Tvr::GetListName(address.list, address.kind, address.owner) == nullptr)
    {
        ThrowToolError(kToolUserError, "List not found: " + listIdentifier,
                       "No list of the '" + source + "' source has this identifier.",
                       "Call get_list_names with the same source for the identifiers of its lists.");
    }
    return address;
}

// The fallback covers only an absent member; one that is present, even as null, is left to
// ReadTextMember.
std::string ReadStringArgument(const McpJson& arguments, const char* name, const std::string& fallback)
{
    return arguments.is_object() && arguments.contains(name) ? ReadTextMember(arguments, name) : fallback;
}

McpJson TypeSchema(const char* type)
{
    McpJson property = McpJson::object();
    property["type"] = type;
    return property;
}

// Given properties, the items are closed to unknown members; with null they stay open to any
// object.
McpJson ObjectArraySchema(const McpJson& properties)
{
    McpJson items = McpJson::object();
    items["type"] = "object";
    if (!properties.is_null())
    {
        items["properties"] = properties;
        items["additionalProperties"] = false;
    }
    McpJson schema = McpJson::object();
    schema["type"] = "array";
    schema["items"] = std::move(items);
    return schema;
}

uint64_t ParseActionSequenceId(const std::string& value, const char* argumentName)
{
    if (value.empty())
    {
        throw mcp::mcp_exception(McpErrorCode::kInvalidParams, std::string("Missing '") + argumentName + "' parameter");
    }
    const uint64_t sequence = IdentifierFromJson(McpJson(value));
    if (Tvr::IsActionSequence(sequence))
    {
        return sequence;
    }
    // Nothing is returned after this call, so it must throw.
    ThrowToolError(kToolUserError, std::string("'") + argumentName + "' " + value + " is not an action sequence.",
                   "Action-sequence ids are their own kind of identifier: they are not game object persistent "
                   "identifiers, and they are transient -- they change across a save/load and whenever an object "
                   "is rebuilt.",
                   "Read the current id from get_game_object_components_list (an Event component's sequence) or from "
                   "get_action_sequence, and re-query rather than caching it.");
}

std::string ActionDisplayName(uint32_t typeIdentifier, const char* fallback)
{
    Tvr::ActionTypeList catalogue;
    Tvr::GetActionTypeList(catalogue);
    for (int32_t i = 0; i < catalogue.count; ++i)
    {
        // A match without a name doesn't count, and the caller's fallback is used instead.
        if (catalogue.typeIdentifiers[i] == typeIdentifier && catalogue.names[i] != nullptr)
        {
            return catalogue.names[i];
        }
    }
    return fallback != nullptr ? fallback : "";
}

// The pointers refer into the arguments, which must stay alive and unchanged while the result is
// in use. The check returns nothing, so it can refuse an entry only by throwing, and then no part
// of the batch reaches the caller.
std::vector<const McpJson*> CollectBatchEntries(const McpJson& arguments, const BatchConflict& conflict,
                                                void (*check)(const McpJson& entry, const std::string& label))
{
    std::vector<const McpJson*> entries;
    // Without 'entries', or with it null, the arguments themselves are the single entry.
    if (!arguments.is_object() || !arguments.contains("entries") || arguments["entries"].is_null())
    {
        check(arguments, "The entry");
        entries.push_back(&arguments);
        return entries;
    }
    // The conflicting key is refused only beside a batch; in the single form it is left to the
    // check.
    if (arguments.contains(conflict.key))
    {
        ThrowToolError(kToolUserError, conflict.message, conflict.why, conflict.fix);
    }
    const McpJson& batch = arguments["entries"];
    if (!batch.is_array() || batch.empty())
    {
        throw mcp::mcp_exception(McpErrorCode::kInvalidParams, "'entries' must be a non-empty array.");
    }
    for (size_t i = 0; i < batch.size(); ++i)
    {
        check(batch[i], "entries[" + std::to_string(i) + "]");
        entries.push_back(&batch[i]);
    }
    return entries;
}
