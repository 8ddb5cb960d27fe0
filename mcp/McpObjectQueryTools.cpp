// The read-only object tools: the scene's objects (with their place in the tree and the draw order, their
// transforms and the variables that drive them), and the components of objects with their field values.
// Editor thread only (queued); they also answer while the game plays.
#include "editor/interface/EditorInterface.h"
#include "engine/core/Fields.h"
#include "engine/scene/GameObjectRecord.h"
#include "mcp/McpEditorTools.h"
#include "mcp/McpException.h"
#include "mcp/McpFieldRecords.h"
#include "mcp/McpFwd.h"
#include "mcp/McpToolSchemaBuilder.h"
#include "mcp/McpToolUtilities.h"
#include "mcp/ToolTaskQueue.h"

#include <cstdint>
#include <unordered_map>

namespace
{
// The order is that of ObjectInfo::variableIdentifiers, which is read with the same index.
// Reordering the keys alone would report a variable under the wrong channel.
const char* const kBindingKeys[5] = {"xVariable", "yVariable", "rotationVariable", "scaleXVariable", "scaleYVariable"};

// Shared by the local and the world transform, so both have the same shape. The floats are widened
// to double, which keeps their exact value: a stored 0.1 goes out as about 0.10000000149.
McpJson TransformJson(float x, float y, float rotation, float scaleX, float scaleY)
{
    McpJson transform = McpJson::object();
    transform["position"] = {{"x", static_cast<double>(x)}, {"y", static_cast<double>(y)}};
    transform["rotation"] = static_cast<double>(rotation);
    transform["scale"] = {{"x", static_cast<double>(scaleX)}, {"y", static_cast<double>(scaleY)}};
    return transform;
}

// Adds nothing for a channel without a variable, which is marked by identifier 0. The caller
// relies on this: a target that is still empty after all five channels means the object has no
// bound transform.
void AddTransformVariableEntry(McpJson& target, const char* key, uint64_t variable, uint64_t object)
{
    if (variable == 0)
    {
        return;
    }
    const char* name = Tvr::GetVariableName(variable, object);
    // The identifier goes out as text because many JSON readers hold numbers as doubles and lose
    // digits above 2^53. A variable whose name is not found still gets an entry, with an empty
    // name, so the binding stays visible.
    target[key] = {{"identifier", std::to_string(variable)}, {"name", name != nullptr ? name : ""}};
}

// A missing flag reads as false, but one that is present and not a boolean, null included, raises
// the JSON library's type error.
bool ReadFlag(const McpJson& arguments, const char* key)
{
    return arguments.is_object() && arguments.contains(key) && arguments[key].get<bool>();
}

// Builds an entry for every matching object and cuts out the requested page at the end. The cost
// thus follows the number of matches, not the page size, and the two flags keep the dearer parts
// out of a plain listing.
McpJson GetGameObjectListTool(const McpJson& arguments, const std::string&)
{
    const bool details = ReadFlag(arguments, "includeDetails");
    const bool transforms = ReadFlag(arguments, "includeTransform");
    GameObjectRecord* records = nullptr;
    int count = 0;
    // Fills both variables. The loops below test the pointer as well as the count, so a scene
    // without records gives an empty list.
    Tvr::GetSceneObjectRecords(records, count);
    // The parents' persistent identifiers from the same records: one pass, whatever the scene's size.
    std::unordered_map<uint64_t, uint64_t> persistent;
    // The details flag is part of the loop condition: without it the map stays empty, as nothing
    // reads it. The map leads from engine identifiers, which the records use for parents, to the
    // persistent ones that callers know.
    for (int i = 0; details && records != nullptr && i < count; ++i)
    {
        persistent[records[i].engineIdentifier] = records[i].persistentIdentifier;
    }
    McpJson items = McpJson::array();
    for (int i = 0; records != nullptr && i < count; ++i)
    {
        const GameObjectRecord& record = records[i];
        // Filtering happens before paging, so offsets and totals refer to the matching objects.
        // With 500 objects of which 30 match, the caller pages through 30.
        if (!MatchNameFilter(arguments, record.name))
        {
            continue;
        }
        McpJson entry = McpJson::object();
        entry["name"] = record.name != nullptr ? record.name : "";
        entry["persistentIdentifier"] = std::to_string(record.persistentIdentifier);
        if (details)
        {
            entry["layer"] = record.layer;
            entry["layerPath"] = record.layerFolderPath != nullptr ? record.layerFolderPath : "";
            entry["enabled"] = record.enabled != 0;
            // Zero stands for the scene root and is reported as "0" below, so the member is
            // present for root objects too.
            uint64_t parent = 0;
            if (record.parentIdentifier != 0)
            {
                const auto found = persistent.find(record.parentIdentifier);
                // The map is built from all records, not just the matching ones, so a parent that
                // the name filter hides is still found. A parent without a record is looked up
                // singly.
                parent =
                    found != persistent.end() ? found->second : Tvr::GetObjectPersistentId(record.parentIdentifier);
            }
            entry["parentIdentifier"] = std::to_string(parent);
        }
        if (transforms)
        {
            const uint64_t object = record.engineIdentifier;
            const Tvr::ObjectInfo info = Tvr::GetObjectInfo(object);
            entry["localTransform"] =
                TransformJson(info.positionX, info.positionY, info.rotation, info.scaleX, info.scaleY);
            // Filled through reference parameters in the same order that TransformJson takes: x,
            // y, rotation, scale x, scale y. The zeros give defined values should the call leave
            // any of them unset.
            float world[5] = {};
            Tvr::GetObjectTransform(object, world[0], world[1], world[2], world[3], world[4]);
            entry["worldTransform"] = TransformJson(world[0], world[1], world[2], world[3], world[4]);
            McpJson variables = McpJson::object();
            for (int k = 0; k < 5; ++k)
            {
                AddTransformVariableEntry(variables, kBindingKeys[k], info.variableIdentifiers[k], object);
            }
            // The member is left out when no channel is bound, as the tool's description states;
            // callers test for its presence.
            if (!variables.empty())
            {
                entry["transformVariables"] = std::move(variables);
            }
        }
        items.push_back(std::move(entry));
    }
    // The 200 is the page size used when the caller gives no limit. The description of 'limit' in
    // RegisterObjectQueryTools states the same number, so change both together.
    return TextContent(ApplyPaging(items, arguments, 200).dump());
}

// Searches the catalogue's two parallel arrays, where the same index belongs to the same type.
// Null means that the type is not listed, and the caller then falls back on the name in the
// component's own description.
const char* ComponentDisplayName(uint32_t typeIdentifier, const Tvr::ComponentCatalogue& catalogue)
{
    for (int32_t i = 0; i < catalogue.count; ++i)
    {
        if (catalogue.typeIdentifiers[i] == typeIdentifier)
        {
            return catalogue.names[i];
        }
    }
    return nullptr;
}

// Lists one object's components, narrowed by the optional typeID and index. Given both, a
// component must satisfy both, so an index that holds another type gives an empty array and no
// error.
McpJson ListObjectComponents(uint64_t object, const McpJson& arguments)
{
    // A filter that is not a number, for example null or the text "3", counts as not given. The
    // flag is kept apart from the value because 0 is itself a possible value for either filter.
    const bool byType = arguments.is_object() && arguments.contains("typeID") && arguments["typeID"].is_number();
    const bool byIndex = arguments.is_object() && arguments.contains("index") && arguments["index"].is_number();
    const int32_t type = byType ? ReadInt32(arguments["typeID"]) : 0;
    const int32_t index = byIndex ? ReadInt32(arguments["index"]) : 0;
    Tvr::ComponentCatalogue catalogue;
    Tvr::GetComponentTypeList(catalogue);
    McpJson components = McpJson::array();
    const int32_t count = Tvr::GetObjectInfo(object).componentCount;
    for (int32_t i = 0; i < count; ++i)
    {
        if (byIndex && i != index)
        {
            continue;
        }
        const StructDescription* description = Tvr::GetObjectComponentDescription(object, i);
        // A component without a description is passed over, since its fields could not be read.
        // The list may therefore be shorter than componentCount.
        if (description == nullptr || (byType && description->typeIdentifier != type))
        {
            continue;
        }
        McpJson record = McpJson::array();
        // DescribeFields appends its result to an array, so each component gets a fresh one, and
        // the first record in it is the component's own.
        DescribeFields(description, Tvr::GetObjectComponentFields(object, i), object, record);
        const char* name = ComponentDisplayName(static_cast<uint32_t>(description->typeIdentifier), catalogue);
        McpJson entry = McpJson::object();
        // Takes the catalogue's name first, then the description's, then an empty text, as a JSON
        // string must not be built from a null pointer.
        entry["name"] = name != nullptr ? name : (description->name != nullptr ? description->name : "");
        entry["typeID"] = description->typeIdentifier;
        // The place on the object, not in this response. If an object has types 5, 8 and 5, asking
        // for typeID 5 returns the indexes 0 and 2.
        entry["index"] = i;
        if (!record.empty())
        {
            entry["description"] = record[0]["description"];
            entry["fields"] = record[0]["fields"];
        }
        components.push_back(std::move(entry));
    }
    return components;
}

McpJson GetGameObjectComponentsListTool(const McpJson& arguments, const std::string&)
{
    // Decides the shape of the response as well as of the request: an array with a single
    // identifier still gets the batch shape, so callers can handle the result without counting.
    const bool several = arguments.is_object() && arguments.contains("persistentIdentifiers") &&
                         !arguments["persistentIdentifiers"].is_null();
    std::vector<std::string> texts;
    if (several)
    {
        if (arguments.contains("persistentIdentifier"))
        {
            ThrowToolError(kToolUserError,
                           "Pass either 'persistentIdentifiers' or a single 'persistentIdentifier', "
                           "not both.",
                           "'persistentIdentifiers' already names every object to read.",
                           "Drop the top-level 'persistentIdentifier' when using 'persistentIdentifiers'.");
        }
        texts = ReadIdentifierTexts(arguments["persistentIdentifiers"], "persistentIdentifiers",
                                    "'persistentIdentifiers' must be a non-empty array.", "Pass each ID as a string.");
    }
    else
    {
        texts.push_back(ReadTextMember(arguments, "persistentIdentifier"));
        if (texts[0].empty())
        {
            ThrowInvalidParams("Missing 'persistentIdentifier' parameter");
        }
    }
    std::vector<uint64_t> objects;
    // All identifiers are resolved before any component is read. One unknown object fails the
    // whole call, and no partial result is returned.
    for (const std::string& text : texts)
    {
        const uint64_t object = FindSceneObject(text);
        if (object == 0)
        {
            ThrowObjectNotFound("Game object not found: " + text);
        }
        objects.push_back(object);
    }
    // The single form answers with the bare component array, without the wrapper that names the
    // object. ListObjectComponents does the work for both forms, so the filters act alike.
    if (!several)
    {
        return TextContent(ListObjectComponents(objects[0], arguments).dump());
    }
    McpJson result = McpJson::array();
    for (size_t i = 0; i < objects.size(); ++i)
    {
        McpJson entry = McpJson::object();
        // texts and objects run in parallel, one handle pushed for each text, so the entry repeats
        // the identifier as the caller wrote it. The order of the request is kept.
        entry["persistentIdentifier"] = texts[i];
        entry["components"] = ListObjectComponents(objects[i], arguments);
        result.push_back(std::move(entry));
    }
    return TextContent(result.dump());
}
} // namespace

void RegisterObjectQueryTools(McpProtocolServer& server)
{
    // None of the parameters is required: a call without arguments lists the first page of the
    // scene with names and persistent IDs.
    server.registerTool(
        McpToolSchemaBuilder("get_game_object_list")
            .setDescription("Returns the game objects in the current scene. The response is an object: "
                            "\"totalMatches\", \"offset\", \"items\", and \"nextOffset\" when more remain; filter with "
                            "\"name\" on a large scene.")
            .addBooleanParam("includeDetails",
                             "If true, include layer, layer path, enabled state, and 'parentIdentifier' -- the "
                             "parent's persistent identifier (\"0\" at the scene root), usable directly in any tool "
                             "that takes one",
                             false)
            .addBooleanParam("includeTransform",
                             "If true, include the local and world transform of each object, plus "
                             "'transformVariables' naming any channel driven by a variable (absent when none are "
                             "bound)",
                             false)
            .addStringParam("name",
                            "Only return objects whose name contains this text (case-insensitive); omitted, null or "
                            "empty: no filter",
                            false)
            .addNumberParam("limit", "Maximum entries to return (default 200; below 1 reads as 1)", false)
            .addIntegerParam("offset", "Index of the first match; pass back 'nextOffset' to continue", INT32_MIN,
                             INT32_MAX, false)
            .build(),
        QueuedToolHandler(&GetGameObjectListTool));
    // Neither identifier parameter is marked as required, since either one will do; the handler
    // refuses a call that has both or neither. The filters typeID and index apply to every object
    // of a batch.
    server.registerTool(
        McpToolSchemaBuilder("get_game_object_components_list")
            .setDescription("Returns a list of all the components assigned to the specified game object and the field "
                            "values of each. Each entry includes the component's typeID and its per-object 'index', "
                            "which distinguishes multiple components of the same type.")
            .addArrayParam("persistentIdentifiers",
                           "Array of object identifiers to read in one call. The response is then an array of "
                           "{persistentIdentifier, components} instead of a bare component list. Collecting many "
                           "objects' action-sequence IDs is the usual reason to call this -- do it in one call.",
                           "string", false)
            .addStringParam("persistentIdentifier",
                            "The persistent identifier of the game object to query. Omit when using "
                            "'persistentIdentifiers'.",
                            false)
            .addIntegerParam("typeID", "Only return components of this type", 0, UINT32_MAX, false)
            .addIntegerParam("index", "Only return the component at this index", 0, INT32_MAX, false)
            .build(),
        QueuedToolHandler(&GetGameObjectComponentsListTool));
}
