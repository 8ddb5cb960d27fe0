// The tools that change where an object stands: its parent, its enabled state, its place in the draw order
// and its transform (with the variables that may drive each channel). Editor thread only (queued).
#include "editor/interface/EditorInterface.h"
#include "engine/data/VariableDatabase.h"
#include "engine/scene/GameObjectRecord.h"
#include "mcp/McpEditorTools.h"
#include "mcp/McpException.h"
#include "mcp/McpFwd.h"
#include "mcp/McpToolSchemaBuilder.h"
#include "mcp/McpToolUtilities.h"
#include "mcp/ToolTaskQueue.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace
{
constexpr int32_t kObjectVariableSource = 3;
const char* const kChannelKeys[5] = {"x", "y", "rotation", "scaleX", "scaleY"};
const char* const kBindingKeys[5] = {"xVariable", "yVariable", "rotationVariable", "scaleXVariable", "scaleYVariable"};

McpJson SetGameObjectParentTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("set_game_object_parent");
    const uint64_t object = RequireToolObject(arguments);
    const std::string parentText = ReadTextMember(arguments, "parentIdentifier");
    uint64_t parent = 0;
    if (!parentText.empty() && parentText != "0")
    {
        parent = FindSceneObject(parentText);
        if (parent == 0)
        {
            ThrowInvalidParams("Invalid 'parentIdentifier' parameter: no such object");
        }
    }
    if (!Tvr::SetObjectParent(object, parent, -1))
    {
        ThrowInvalidParams("Failed to set parent (an object cannot be parented to its own descendant)");
    }
    return TextContent(parent != 0 ? "Parent set." : "Object moved to scene root.");
}

McpJson SetGameObjectEnabledTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("set_game_object_enabled");
    const std::string text = ReadTextMember(arguments, "persistentIdentifier");
    if (text.empty())
    {
        ThrowInvalidParams("Missing 'persistentIdentifier' parameter");
    }
    if (!arguments.contains("enabled"))
    {
        ThrowInvalidParams("Missing 'enabled' parameter");
    }
    const uint64_t object = FindSceneObject(text);
    if (object == 0)
    {
        ThrowObjectNotFound("Game object not found: " + text);
    }
    const bool enabled = arguments["enabled"].get<bool>();
    Tvr::SetObjectEnabled(object, enabled);
    return TextContent(enabled ? "Object enabled." : "Object disabled.");
}

McpJson SetGameObjectDrawOrderTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("set_game_object_draw_order");
    const bool single = arguments.is_object() && arguments.contains("persistentIdentifier") &&
                        !arguments["persistentIdentifier"].is_null();
    const bool several = arguments.is_object() && arguments.contains("persistentIdentifiers") &&
                         !arguments["persistentIdentifiers"].is_null();
    if (single == several)
    {
        ThrowToolError(kToolUserError, "Pass exactly one of 'persistentIdentifier' or 'persistentIdentifiers'.",
                       "One moves a single object to a layer; the other assigns a whole ordered run of objects in one "
                       "pass. Supplying both, or neither, leaves the intended order undefined.",
                       "Use 'persistentIdentifiers' (an ordered array, front-most last) when ordering several objects; "
                       "'persistentIdentifier' for a single move.");
    }
    if (!arguments.contains("layer"))
    {
        ThrowInvalidParams("Missing 'layer' parameter");
    }
    std::vector<std::string> texts;
    if (single)
    {
        texts.push_back(ReadTextMember(arguments, "persistentIdentifier"));
        if (texts[0].empty())
        {
            ThrowInvalidParams("Missing 'persistentIdentifier' parameter");
        }
    }
    else
    {
        texts = ReadIdentifierTexts(arguments["persistentIdentifiers"], "persistentIdentifiers",
                                    "'persistentIdentifiers' must be a non-empty array of ID strings.",
                                    "Pass each ID as a string, e.g. \"9493690707741434526\".");
    }
    std::vector<uint64_t> moved;
    for (const std::string& text : texts)
    {
        const uint64_t object = FindSceneObject(text);
        if (object == 0)
        {
            ThrowObjectNotFound("Game object not found: " + text);
        }
        if (std::find(moved.begin(), moved.end(), object) != moved.end())
        {
            ThrowToolError(kToolUserError, "'persistentIdentifiers' lists the same object more than once.",
                           "Each object occupies exactly one layer, so a repeated ID has no single correct position.",
                           "List each object once, in the order you want it drawn.");
        }
        moved.push_back(object);
    }
    GameObjectRecord* records = nullptr;
    int count = 0;
    Tvr::GetSceneObjectRecords(records, count);
    std::vector<const GameObjectRecord*> others;
    std::vector<const GameObjectRecord*> movedRecords(moved.size(), nullptr);
    for (int i = 0; records != nullptr && i < count; ++i)
    {
        const auto found = std::find(moved.begin(), moved.end(), records[i].engineIdentifier);
        if (found != moved.end())
        {
            movedRecords[static_cast<size_t>(found - moved.begin())] = &records[i];
        }
        else
        {
            others.push_back(&records[i]);
        }
    }
    if (std::find(movedRecords.begin(), movedRecords.end(), nullptr) != movedRecords.end())
    {
        ThrowToolError(kToolUserError, "An object was found but is not part of the current scene's draw order.",
                       "Only objects in the current scene occupy layers; a detached object has no position to move.",
                       "Re-read the object list with get_game_object_list and use identifiers from it.");
    }
    std::stable_sort(others.begin(), others.end(),
                     [](const GameObjectRecord* a, const GameObjectRecord* b) { return a->layer < b->layer; });
    int32_t layer = ReadInt32(arguments["layer"]);
    layer = std::clamp(layer, 0, static_cast<int32_t>(others.size()));
    std::vector<const GameObjectRecord*> order(others.begin(), others.begin() + layer);
    order.insert(order.end(), movedRecords.begin(), movedRecords.end());
    order.insert(order.end(), others.begin() + layer, others.end());
    // Copied out first: the records belong to the scene and are rebuilt by the next request.
    std::vector<uint64_t> identifiers;
    std::vector<std::string> paths;
    for (const GameObjectRecord* record : order)
    {
        identifiers.push_back(record->engineIdentifier);
        paths.push_back(record->layerFolderPath != nullptr ? record->layerFolderPath : "");
    }
    std::vector<const char*> pathTexts;
    for (const std::string& path : paths)
    {
        pathTexts.push_back(path.c_str());
    }
    Tvr::MoveObjectsToLayers(identifiers.data(), pathTexts.data(), static_cast<int32_t>(identifiers.size()), 0);
    if (moved.size() == 1)
    {
        return TextContent("Draw order updated; object is now at layer " + std::to_string(layer) + ".");
    }
    return TextContent("Draw order updated; " + std::to_string(moved.size()) + " objects now occupy layers " +
                       std::to_string(layer) + ".." + std::to_string(layer + static_cast<int32_t>(moved.size()) - 1) +
                       ".");
}

bool HasChannelBinding(const McpJson& item)
{
    for (const char* key : kBindingKeys)
    {
        if (item.contains(key))
        {
            return true;
        }
    }
    return false;
}

struct Binding
{
    uint64_t variable = 0;
    uint64_t owner = 0;
};

// False when the item lacks the key (the channel keeps its binding).
bool ReadChannelBinding(const McpJson& item, const char* key, uint64_t object, Binding& binding)
{
    if (!item.contains(key))
    {
        return false;
    }
    const McpJson& value = item[key];
    std::string text;
    if (value.is_string())
    {
        text = value.get<std::string>();
    }
    else if (value.is_object() && value.contains("identifier") && value["identifier"].is_string())
    {
        text = value["identifier"].get<std::string>();
    }
    else
    {
        ThrowToolError(kToolUserError, "'" + std::string(key) + "' must be a variable identifier string.",
                       "Transform channels bind by identifier because variable names are not unique across scopes.",
                       "Take the 'identifier' of the variable you want from get_variable_list, or pass \"\" to "
                       "unbind.");
    }
    binding = Binding();
    if (text.empty())
    {
        return true;
    }
    const uint64_t wanted = IdentifierFromJson(McpJson(text));
    const uint64_t persistent = Tvr::GetObjectPersistentId(object);
    Tvr::VariableList list;
    Tvr::GetVariablesInScope(list, object, true, false);
    bool found = false;
    for (int32_t i = 0; i < list.count && !found; ++i)
    {
        const Tvr::VariableRecord& record = list.records[i];
        // Another object's own variables (a parent's) are not bindable; separators have identifier 0.
        if (wanted == 0 || record.identifier != wanted ||
            (record.sourceKind == kObjectVariableSource && record.ownerObjectIdentifier != persistent))
        {
            continue;
        }
        found = true;
        binding.variable = record.identifier;
        binding.owner = record.sourceKind == kObjectVariableSource ? persistent : 0;
    }
    Tvr::FreeVariableList(list);
    if (!found)
    {
        ThrowToolError(kToolUserError, "No variable with identifier '" + text + "' is visible from this object.",
                       "A channel can only be bound to a variable that exists and is in scope: scene, project and "
                       "system variables, or this object's own. Another object's object-scoped variables are not "
                       "bindable.",
                       "List what is in scope with get_variable_list (pass this object's persistentIdentifier to "
                       "include its own variables) and use an 'identifier' from that.");
    }
    return true;
}

bool ReadsTrue(const McpJson& item, const char* key)
{
    return item.contains(key) && item[key].get<bool>();
}

void ApplyTransformItem(const McpJson& item, const std::string& label)
{
    const std::string text = ReadTextMember(item, "persistentIdentifier");
    const uint64_t object = FindSceneObject(text);
    if (object == 0)
    {
        ThrowObjectNotFound("Game object not found: " + text);
    }
    if (ReadsTrue(item, "worldSpace"))
    {
        float values[5] = {};
        Tvr::GetObjectTransform(object, values[0], values[1], values[2], values[3], values[4]);
        for (int i = 0; i < 5; ++i)
        {
            if (item.contains(kChannelKeys[i]) && item[kChannelKeys[i]].is_number())
            {
                values[i] = item[kChannelKeys[i]].get<float>();
            }
        }
        Tvr::SetObjectWorldTransform(object, values[0], values[1], values[2], values[3], values[4]);
        return;
    }
    Tvr::ObjectInfo info = Tvr::GetObjectInfo(object);
    float* values[5] = {&info.positionX, &info.positionY, &info.rotation, &info.scaleX, &info.scaleY};
    for (int i = 0; i < 5; ++i)
    {
        if (item.contains(kChannelKeys[i]) && item[kChannelKeys[i]].is_number())
        {
            *values[i] = item[kChannelKeys[i]].get<float>();
        }
        Binding binding;
        if (ReadChannelBinding(item, kBindingKeys[i], object, binding))
        {
            info.variableIdentifiers[i] = binding.variable;
            info.objectIdentifiers[i] = binding.owner;
        }
    }
    static_cast<void>(label);
    Tvr::SetObjectInfo(object, info);
}

McpJson SetGameObjectTransformTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("set_game_object_transform");
    std::vector<std::pair<const McpJson*, std::string>> items;
    if (arguments.is_object() && arguments.contains("objects") && !arguments["objects"].is_null())
    {
        if (arguments.contains("persistentIdentifier"))
        {
            ThrowToolError(kToolUserError, "Pass either 'objects' or a single 'persistentIdentifier', not both.",
                           "'objects' already names the object each transform applies to.",
                           "Drop the top-level 'persistentIdentifier' when using 'objects'.");
        }
        const McpJson& list = arguments["objects"];
        if (!list.is_array() || list.empty())
        {
            ThrowInvalidParams("'objects' must be a non-empty array.");
        }
        for (size_t i = 0; i < list.size(); ++i)
        {
            items.emplace_back(&list[i], "objects[" + std::to_string(i) + "]");
        }
    }
    else
    {
        items.emplace_back(&arguments, "The transform");
    }
    for (const auto& [item, label] : items)
    {
        if (!item->is_object())
        {
            ThrowInvalidParams(label + " must be an object.");
        }
        const std::string text = ReadTextMember(*item, "persistentIdentifier");
        if (text.empty())
        {
            ThrowInvalidParams(label + " is missing 'persistentIdentifier'.");
        }
        const uint64_t object = FindSceneObject(text);
        if (object == 0)
        {
            ThrowObjectNotFound("Game object not found: " + text);
        }
        if (HasChannelBinding(*item))
        {
            if (ReadsTrue(*item, "worldSpace"))
            {
                ThrowToolError(kToolUserError, label + " sets 'worldSpace' together with a transform variable binding.",
                               "Variables drive an object's LOCAL position, rotation and scale; there is no "
                               "world-space equivalent to bind.",
                               "Drop 'worldSpace' for the call that binds variables, or bind them in a separate "
                               "call.");
            }
            for (const char* key : kBindingKeys)
            {
                Binding binding;
                ReadChannelBinding(*item, key, object, binding);
            }
        }
        else if (item->contains("worldSpace"))
        {
            // Read now, so that a wrong kind fails before any object changes.
            static_cast<void>((*item)["worldSpace"].get<bool>());
        }
    }
    for (const auto& [item, label] : items)
    {
        ApplyTransformItem(*item, label);
    }
    return TextContent("Updated " + std::to_string(items.size()) + " transform(s).");
}
} // namespace

void RegisterObjectArrangementTools(McpProtocolServer& server)
{
    server.registerTool(
        McpToolSchemaBuilder("set_game_object_parent")
            .setDescription("Set or clear a game object's parent. The object keeps its world transform.")
            .addStringParam("persistentIdentifier", "The persistent identifier of the object to reparent", true)
            .addStringParam("parentIdentifier",
                            "Persistent identifier of the new parent; omit or pass \"0\" to move the object to the "
                            "scene root",
                            false)
            .build(),
        QueuedToolHandler(&SetGameObjectParentTool));
    server.registerTool(
        McpToolSchemaBuilder("set_game_object_enabled")
            .setDescription("Enable or disable a game object at authoring time. The state persists in "
                            "the saved scene.")
            .addStringParam("persistentIdentifier", "The persistent identifier of the object to change", true)
            .addBooleanParam("enabled", "True to enable, false to disable", true)
            .build(),
        QueuedToolHandler(&SetGameObjectEnabledTool));
    server.registerTool(
        McpToolSchemaBuilder("set_game_object_draw_order")
            .setDescription(
                "Move one object, or an ordered run of objects, to a new position in the scene's draw order. Layer 0 "
                "draws first (back); higher layers draw on top. Other objects are renumbered around the move. Pass "
                "exactly one of 'persistentIdentifier' (single object) or 'persistentIdentifiers' (ordered array, "
                "placed consecutively starting at 'layer', keeping the order given). Ordering many objects with the "
                "array form is one call; doing it one at a time renumbers the scene on every call and is far more "
                "error-prone.")
            .addStringParam("persistentIdentifier",
                            "The persistent identifier of the object to move. Omit when using 'persistentIdentifiers'.",
                            false)
            .addArrayParam("persistentIdentifiers",
                           "Ordered persistent identifiers to place consecutively starting at 'layer'; earlier entries "
                           "draw further back. Omit when using 'persistentIdentifier'.",
                           "string", false)
            .addNumberParam("layer",
                            "Target position in the draw order; for the array form, the position of the first object",
                            true)
            .build(),
        QueuedToolHandler(&SetGameObjectDrawOrderTool));
    McpJson properties = McpJson::object();
    properties["persistentIdentifier"] = {{"type", "string"}};
    properties["worldSpace"] = {{"type", "boolean"}};
    for (const char* key : kChannelKeys)
    {
        properties[key] = {{"type", "number"}};
    }
    for (const char* key : kBindingKeys)
    {
        properties[key] = {{"anyOf", {{{"type", "string"}}, {{"type", "object"}}}}};
    }
    McpJson objects = McpJson::object();
    objects["type"] = "array";
    objects["items"] = {{"type", "object"}, {"properties", properties}};
    const char* const channelNames[5] = {"local X position", "local Y position", "rotation", "local X scale",
                                         "local Y scale"};
    McpToolSchemaBuilder transform("set_game_object_transform");
    transform
        .setDescription(
            "Set the position, rotation, or scale of one or more game objects. Pass 'objects' to place a whole scene "
            "in "
            "one call rather than one call per object. Any of the five local channels can instead be bound to a "
            "variable via 'xVariable'/'yVariable'/'rotationVariable'/'scaleXVariable'/'scaleYVariable', each taking a "
            "variable IDENTIFIER from get_variable_list (not a name -- names are not unique across scopes). The object "
            "then follows that variable at runtime, which is how pooled objects are driven without a per-frame action. "
            "get_game_object_list(includeTransform) reports current bindings as 'transformVariables', giving each "
            "channel's {identifier, name}; that object is accepted back here in place of the bare identifier string.")
        .addSchemaParam("objects",
                        "Array of transforms, each with the same fields as the single form. Omit when moving just one.",
                        objects, false)
        .addStringParam("persistentIdentifier",
                        "The persistent identifier of the object to change. Omit when using 'objects'.", false)
        .addBooleanParam("worldSpace", "If true, interpret the values in world space rather than local space.", false)
        .addNumberParam("x", "The local X position of the object", false)
        .addNumberParam("y", "The local Y position of the object", false)
        .addNumberParam("rotation", "The rotation in degrees of the object", false)
        .addNumberParam("scaleX", "The local X scale of the object", false)
        .addNumberParam("scaleY", "The local Y scale of the object", false);
    for (int i = 0; i < 5; ++i)
    {
        // The bare identifier string, or the {identifier, name} object get_game_object_list reports.
        transform.addSchemaParam(kBindingKeys[i],
                                 std::string("Identifier of a variable to drive ") + channelNames[i] +
                                     " instead of the literal value; \"\" unbinds. See the tool description.",
                                 {{"anyOf", {{{"type", "string"}}, {{"type", "object"}}}}}, false);
    }
    server.registerTool(transform.build(), QueuedToolHandler(&SetGameObjectTransformTool));
}
