// The action queries: the catalogue of action kinds with their fields, and the actions of one sequence
// with their values, optionally with every sub-sequence below it. Both only read.
#include "editor/interface/EditorInterface.h"
#include "engine/core/Fields.h"
#include "engine/sequence/Action.h"
#include "engine/sequence/ActionSequence.h"
#include "mcp/McpDataSources.h"
#include "mcp/McpEditorTools.h"
#include "mcp/McpException.h"
#include "mcp/McpFieldRecords.h"
#include "mcp/McpFwd.h"
#include "mcp/McpToolSchemaBuilder.h"
#include "mcp/McpToolUtilities.h"

#include <algorithm>
#include <cstdint>
#include <set>

namespace
{
constexpr uint32_t kWaitFieldId = 0x57414954; // 'WAIT'

McpJson GetActionListTool(const McpJson& arguments, const std::string&)
{
    Tvr::ActionTypeList catalogue;
    Tvr::GetActionTypeList(catalogue);
    const bool typeFilter = arguments.is_object() && arguments.contains("typeID") && arguments["typeID"].is_number();
    const int32_t wanted = typeFilter ? ReadInt32(arguments["typeID"]) : 0;
    McpJson records = McpJson::array();
    for (int32_t i = 0; i < catalogue.count; ++i)
    {
        const uint32_t type = catalogue.typeIdentifiers[i];
        if ((typeFilter && static_cast<int32_t>(type) != wanted) || !MatchNameFilter(arguments, catalogue.names[i]))
        {
            continue;
        }
        McpJson record = McpJson::object();
        record["name"] = catalogue.names[i] != nullptr ? catalogue.names[i] : "";
        record["typeID"] = type;
        records.push_back(std::move(record));
        DescribeFields(Tvr::GetActionTypeName(type), nullptr, 0, records);
        McpJson& last = records.back();
        const int32_t mode = Tvr::GetActionBlockingMode(type);
        last["waitType"] = mode == 0 ? "always" : mode == 2 ? "configurable" : "never";
        const McpJson fields = last.value("fields", McpJson::array());
        const bool listed =
            std::any_of(fields.begin(), fields.end(), [](const McpJson& field) { return field["id"] == kWaitFieldId; });
        if (mode == 2 && !listed)
        {
            // The choice lives in a field that the kind's table gives no record.
            McpJson wait = McpJson::object();
            wait["name"] = kWaitForCompletionName;
            wait["id"] = kWaitFieldId;
            wait["type"] = "BOOLEAN";
            if (!last.contains("fields"))
            {
                last["fields"] = McpJson::array();
            }
            last["fields"].push_back(std::move(wait));
        }
        CatalogueSpecialCaseNotes(last, type);
    }
    return TextContent(ApplyPaging(records, arguments, 25).dump());
}

// Appends [id, serialised actions] for the sequence and then, depth first, for each sub-sequence its
// actions hold. A sequence already listed is not walked again, so a reference loop ends the walk.
void ListSequenceActions(uint64_t sequence, bool withSubSequences, uint64_t contextObject, McpJson& out, bool topLevel,
                         std::set<uint64_t>& listed)
{
    Tvr::ActionList* list = Tvr::IsActionSequence(sequence) ? Tvr::GetActionSequenceInfo(sequence) : nullptr;
    if (list == nullptr)
    {
        if (topLevel)
        {
            throw mcp::mcp_exception(McpErrorCode::kInvalidParams, "Invalid ActionID passed!");
        }
        return;
    }
    if (!listed.insert(sequence).second || list->count < 1)
    {
        return;
    }
    McpJson actions = McpJson::array();
    std::vector<uint64_t> queue;
    for (int32_t i = 0; i < list->count; ++i)
    {
        const Tvr::ActionDescription* kind = list->descriptions != nullptr ? list->descriptions[i] : nullptr;
        const StructDescription* description = kind != nullptr ? kind->description : nullptr;
        if (description == nullptr)
        {
            continue;
        }
        const FieldInstance* values = list->fields != nullptr ? list->fields[i] : nullptr;
        McpJson group = McpJson::array();
        DescribeFields(description, values, contextObject, group);
        McpJson action = McpJson::object();
        action[ActionDisplayName(static_cast<uint32_t>(description->typeIdentifier), description->name)] =
            std::move(group);
        actions.push_back(std::move(action));
        for (int32_t k = 0; withSubSequences && values != nullptr && k < description->fieldCount; ++k)
        {
            const FieldInfo& info = description->fields[k];
            if (info.type != FieldType::ActionObject)
            {
                continue;
            }
            if (info.arraySize < 1)
            {
                queue.push_back(values[k].value.identifier);
                continue;
            }
            for (int32_t e = 0; values[k].value.entries != nullptr && e < values[k].entryCount; ++e)
            {
                queue.push_back(values[k].value.entries[e].value.identifier);
            }
        }
    }
    McpJson entry = McpJson::array();
    entry.push_back(IdentifierToJson(sequence));
    entry.push_back(actions.dump());
    out.push_back(std::move(entry));
    for (const uint64_t child : queue)
    {
        if (child != 0)
        {
            ListSequenceActions(child, true, contextObject, out, false, listed);
        }
    }
}

McpJson GetActionSequenceTool(const McpJson& arguments, const std::string&)
{
    const std::string actionId = ReadStringArgument(arguments, "actionID");
    const std::string gameObjectId = ReadStringArgument(arguments, "gameObjectID");
    if (actionId.empty())
    {
        throw mcp::mcp_exception(McpErrorCode::kInvalidParams, "Missing 'actionID' parameter");
    }
    if (gameObjectId.empty())
    {
        throw mcp::mcp_exception(McpErrorCode::kInvalidParams, "Missing 'gameObjectID' parameter");
    }
    const uint64_t sequence = ParseActionSequenceId(actionId, "actionID");
    const uint64_t object = Tvr::FindObjectByPersistentId(IdentifierFromJson(McpJson(gameObjectId)));
    if (object == 0)
    {
        throw mcp::mcp_exception(McpErrorCode::kInvalidParams, "Invalid 'gameObjectID' parameter: no such object");
    }
    const bool withSubSequences = arguments.contains("getSubActions") && arguments["getSubActions"].is_boolean() &&
                                  arguments["getSubActions"].get<bool>();
    McpJson out = McpJson::array();
    std::set<uint64_t> listed;
    ListSequenceActions(sequence, withSubSequences, object, out, true, listed);
    return TextContent(out.dump());
}
} // namespace

void RegisterActionQueryTools(McpProtocolServer& server)
{
    server.registerTool(
        McpToolSchemaBuilder("get_action_list")
            .setDescription("Returns the actions available in Tavrel and their fields. The response is an object: "
                            "\"totalMatches\", \"offset\", \"items\", and \"nextOffset\" when more remain. Filter "
                            "with \"name\"/\"typeID\" rather than paging through everything -- this catalogue is "
                            "large. A field carrying \"appliesWhen\" is only live when the field it names holds one "
                            "of the listed values: another value than it reads is refused while it is not, unless the "
                            "same call sets the field it names to one of them.")
            .addStringParam("name",
                            "Only return actions whose name contains this text (case-insensitive); omitted, null or "
                            "empty: no filter",
                            false)
            .addIntegerParam("typeID", "Only return the action with this typeID", 0, UINT32_MAX, false)
            .addNumberParam("limit", "Maximum entries to return (default 25; below 1 reads as 1)", false)
            .addIntegerParam("offset", "Index of the first match; pass back 'nextOffset' to continue", INT32_MIN,
                             INT32_MAX, false)
            .build(),
        QueuedToolHandler(&GetActionListTool));
    server.registerTool(
        McpToolSchemaBuilder("get_action_sequence")
            .setDescription(
                "Returns all of the actions in the queried action sequence, and optionally actions in all "
                "sub sequences. Action-sequence IDs are transient: unlike game object persistent "
                "identifiers they are not stable across a save/load, and they change when an object is "
                "rebuilt (e.g. by create_snippet). An ID that no longer names a sequence of the open scene is "
                "refused. Re-query the sequence ID from get_game_object_components_list after any save, "
                "reload, or create_snippet rather than caching it. A list field's record names the "
                "database of its list beside the identifier: 'listSource' is scene, project, "
                "game_object (with the owner's 'listOwner') or none.")
            .addStringParam("actionID", "The ID of the action sequence to query.", true)
            .addStringParam("gameObjectID", "The ID of the game object that owns the action sequence.", true)
            .addBooleanParam("getSubActions", "If true, all sub-actions will be recursively returned.", false)
            .build(),
        QueuedToolHandler(&GetActionSequenceTool));
}
