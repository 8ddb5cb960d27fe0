// The component tools: the catalogue of component kinds, and adding, removing and changing the components of
// a game object. Editor thread only (queued); edits go through the editor interface, which records their
// undo steps.
#include "editor/interface/EditorInterface.h"
#include "editor/undo/UndoManager.h"
#include "engine/core/Fields.h"
#include "engine/scene/GameObjectRecord.h"
#include "mcp/McpEditorTools.h"
#include "mcp/McpException.h"
#include "mcp/McpFieldRecords.h"
#include "mcp/McpFieldValues.h"
#include "mcp/McpFwd.h"
#include "mcp/McpToolSchemaBuilder.h"
#include "mcp/McpToolUtilities.h"
#include "mcp/ToolTaskQueue.h"

#include <algorithm>
#include <cstdint>

namespace
{
// A null name turns into an empty string, because building a std::string from a null pointer is
// undefined. A message about such an object then starts with ''.
std::string ObjectName(uint64_t object)
{
    const char* name = Tvr::GetObjectInfo(object).name;
    return name != nullptr ? name : "";
}

// The sentence goes out as a JSON array of one string, so the text reads ["Added 2 components."]
// and a client can parse it as JSON like the paged catalogue.
McpJson SentenceContent(const std::string& sentence)
{
    return TextContent(McpJson::array({sentence}).dump());
}

// A refusal that came before anything stayed applied.
[[noreturn]] void RethrowSayingNothingChanged(const mcp::mcp_exception& error)
{
    constexpr char kNothingChanged[] = "Nothing was changed by this call.";
    // An error that already carries the sentence passes through as it is, so the reader isn't told
    // twice.
    if (std::string(error.what()).find(kNothingChanged) != std::string::npos)
    {
        throw error;
    }
    // The function is declared noreturn, so this call has to throw; coming back from it would be
    // undefined behaviour.
    RethrowWithNote(error, "", kNothingChanged);
}

// Returns a reference, not a copy: it points into the arguments, or into the caller's fallback
// when 'components' is absent. Both must outlive every use of the result, which is why the caller
// has to supply the fallback instead of this function keeping a local one.
const McpJson& ItemsOf(const McpJson& arguments, McpJson& fallback)
{
    fallback = McpJson::object();
    const McpJson* components = &fallback;
    if (arguments.is_object() && arguments.contains("components"))
    {
        components = &arguments["components"];
    }
    // The const lookup below takes 'items' for granted, so this check has to stay ahead of it. A
    // missing 'components' reaches it as an empty object and is judged like one written without
    // items.
    RequireItemsArray(*components, "components");
    return (*components)["items"];
}

// The registry is asked with the unsigned form of the ID while the message prints the signed one:
// -1 is looked up as 4294967295 but reported as '-1'.
void CheckRegistered(int32_t typeIdentifier)
{
    if (!Tvr::IsRegisteredComponentType(static_cast<uint32_t>(typeIdentifier)))
    {
        ThrowInvalidParams("'" + std::to_string(typeIdentifier) + "' is not a valid component type ID.");
    }
}

// The kind's fields checked against its description (only when the description is the kind's own); position
// is the item's index in components.items, which names it in a refusal of its shape.
void CheckFields(int32_t typeIdentifier, const McpJson& fields, uint64_t object, size_t position)
{
    const std::string path = "components.items[" + std::to_string(position) + "].fields";
    // The shape is checked for every kind, described or not, since the code that applies the
    // entries later is handed this same value.
    if (!fields.is_array())
    {
        ThrowInvalidParams("Invalid '" + path + "' parameter: expected array, got " + JsonKindName(fields) + ".");
    }
    const StructDescription* description = Tvr::GetComponentTypeDescription(static_cast<uint32_t>(typeIdentifier));
    // A kind with no description, or one answered with another kind's, gets past this point with
    // only its array shape checked. Validating against a foreign description would hold the
    // entries to the wrong field table.
    if (description != nullptr && description->typeIdentifier == typeIdentifier)
    {
        ValidateFieldEntries(description, fields, object, path);
    }
}

// A negative index means the caller named none, so the place is left out. Index 0 is a real
// position and is printed: type 42 at 0 gives "has no component with typeID 42 at index 0."
std::string NoComponentMessage(uint64_t object, int32_t typeIdentifier, int32_t index)
{
    return "'" + ObjectName(object) + "' has no component with typeID " + std::to_string(typeIdentifier) +
           (index >= 0 ? " at index " + std::to_string(index) : std::string()) + ".";
}

// What the kinds without a field table (and so without a description of their own) give an object.
const char* UndescribedKindDescription(uint32_t typeIdentifier)
{
    // Each case packs four ASCII characters with the first in the highest byte, so 0x48 is the H
    // of HTRG.
    switch (typeIdentifier)
    {
    case 0x48545247u: // HTRG
        return "Marks the object's bounds region as a hit region, which the editor draws as a translucent shape; "
               "left out of exported games.";
    case 0x52424E44u: // RBND
        return "Makes the editor draw the object's bounds outline and lets its bounds tools edit it; left out of "
               "exported games.";
    case 0x534E4950u: // SNIP
        return "Marks the object as part of an instance of a snippet file; left out of exported games.";
    case 0x4E564348u: // NVCH
        return "A route request of a character: plans a route across a navigation space into a path object.";
    default:
        // Null tells GetComponentListTool to leave the record without a description.
        return nullptr;
    }
}

// Builds a record for each catalogue entry that passes the filters and only then cuts out the
// requested page, so 'offset' counts matches and not catalogue positions. It reads no object and
// changes nothing, hence no play mode check.
McpJson GetComponentListTool(const McpJson& arguments, const std::string&)
{
    Tvr::ComponentCatalogue catalogue;
    Tvr::GetComponentTypeList(catalogue);
    // A typeID that isn't a number, such as null or a string, counts as no filter instead of being
    // refused.
    const bool byType = arguments.is_object() && arguments.contains("typeID") && arguments["typeID"].is_number();
    // The 0 here is only a filler. The flag decides whether to filter, so a caller asking for
    // typeID 0 still gets a filtered list. The comparison below is done on signed values because
    // that is what ReadInt32 returns.
    const int32_t wanted = byType ? ReadInt32(arguments["typeID"]) : 0;
    McpJson records = McpJson::array();
    for (int32_t i = 0; i < catalogue.count; ++i)
    {
        const uint32_t type = catalogue.typeIdentifiers[i];
        if ((byType && static_cast<int32_t>(type) != wanted) || !MatchNameFilter(arguments, catalogue.names[i]))
        {
            continue;
        }
        McpJson record = McpJson::object();
        record["name"] = catalogue.names[i] != nullptr ? catalogue.names[i] : "";
        record["typeID"] = type;
        // The push has to come before the calls below: DescribeFields receives the whole array,
        // and the lines after it reach this kind's record through records.back(). The local record
        // has been moved from and must not be used again.
        records.push_back(std::move(record));
        DescribeFields(Tvr::GetComponentTypeDescription(type), nullptr, 0, records);
        // The built-in text is a fallback; a description already in the record is kept.
        if (const char* description = UndescribedKindDescription(type);
            description != nullptr && !records.back().contains("description"))
        {
            records.back()["description"] = description;
        }
        CatalogueSpecialCaseNotes(records.back(), type);
    }
    return TextContent(ApplyPaging(records, arguments, 25).dump());
}

// Works in two passes. The first refuses what can be judged without touching the object; the
// second adds the components and writes their fields inside an undo group, so that a late refusal
// can still be taken back as a whole.
McpJson AddComponentsTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("add_components");
    const uint64_t object = RequireToolObject(arguments);
    McpJson fallback;
    const McpJson& items = ItemsOf(arguments, fallback);
    for (size_t position = 0; position < items.size(); ++position)
    {
        const McpJson& item = items[position];
        // Items without a typeID are passed over, not refused, and the second pass skips the same
        // ones. A call holding nothing else answers "Added 0 components."
        if (!item.is_object() || !item.contains("typeID"))
        {
            continue;
        }
        const int32_t type = ReadInt32(item["typeID"]);
        CheckRegistered(type);
        const CatalogueSpecialCase* special = FindCatalogueSpecialCase(static_cast<uint32_t>(type));
        // Most kinds need no entry here; only one marked as not directly insertable is stopped,
        // and that happens before any other item of the call has been added.
        if (special != nullptr && !special->directlyInsertable)
        {
            const char* name = ComponentTypeDisplayName(static_cast<uint32_t>(type));
            ThrowToolError(kToolUserError,
                           "Component '" + (name != nullptr ? std::string(name) : std::to_string(type)) +
                               "' cannot be added directly.",
                           "It is built as a whole configured game object by an editor Add-menu builder; attaching "
                           "it as a bare component silently no-ops.",
                           special->insertVia != nullptr ? "Create it via " + std::string(special->insertVia) + "."
                                                         : std::string());
        }
        // Fields are optional: an item with just a typeID adds the component and writes nothing to
        // it.
        if (item.contains("fields"))
        {
            CheckFields(type, item["fields"], object, position);
        }
    }
    int32_t count = 0;
    // Filled across all items by ApplyComponentFieldEntries and judged once at the end by
    // CheckTextStored.
    std::vector<std::string> unstored;
    // The items as written: each names the component it made by its position.
    McpJson written = McpJson::array();
    // Which of a new component's fields are live is known once it is made: a refusal then takes back the
    // components this call made, each add and write stays a step of its own otherwise.
    Tvr::BeginUndoGroup();
    // Both handlers abandon the group before they rethrow, so no way out of this block leaves it
    // open.
    try
    {
        // The position counts skipped items too, so a refusal's path points at the item as the
        // caller numbered it.
        for (size_t position = 0; position < items.size(); ++position)
        {
            const McpJson& item = items[position];
            if (!item.is_object() || !item.contains("typeID"))
            {
                continue;
            }
            const int32_t type = ReadInt32(item["typeID"]);
            // A failed add is skipped without an error and isn't counted, so the reported number
            // can be lower than the number of items. The field write below must not run for it, as
            // the last component would then be an older one.
            if (!Tvr::IsRegisteredComponentType(static_cast<uint32_t>(type)) ||
                !Tvr::AddComponentToObject(object, static_cast<uint32_t>(type)))
            {
                continue;
            }
            ++count;
            if (item.contains("fields") && item["fields"].is_array())
            {
                // The new component is taken to be the last on the object: with three components
                // after the add, it is at 2. The count is read afresh after each add. Without an
                // explicit index, the write could land on an older component of the same type.
                const int32_t made = Tvr::GetObjectInfo(object).componentCount - 1;
                ApplyComponentFieldEntries(object, static_cast<uint32_t>(type), item["fields"], made, unstored,
                                           "components.items[" + std::to_string(position) + "].fields");
                // Works on a copy because the arguments are const. An 'index' the caller wrote is
                // replaced by the real position, which CheckComponentArraysStored needs to find
                // this component. Items without fields have no written values to check and are not
                // recorded.
                McpJson placed = item;
                placed["index"] = made;
                written.push_back(std::move(placed));
            }
        }
    }
    catch (const mcp::mcp_exception& error)
    {
        // Taking the group back comes first, since the note added by the next call is only true
        // once the components are gone.
        Tvr::AbandonUndoGroup();
        RethrowSayingNothingChanged(error);
    }
    catch (...)
    {
        // Any other exception, such as one from reading the JSON, also takes the additions back
        // but travels on without the note.
        Tvr::AbandonUndoGroup();
        throw;
    }
    Tvr::EndUndoGroupAsSteps();
    const McpJson result = SentenceContent("Added " + std::to_string(count) + " components.");
    // These checks run after the group is closed and outside the try block. If either throws, the
    // components stay added and their undo steps remain, so it must not be reported as a call that
    // changed nothing.
    CheckComponentArraysStored(object, written);
    CheckTextStored(unstored);
    return result;
}

// One thing to remove. An index of -1 stands for the first component of the type that no earlier
// entry has claimed.
struct RemoveEntry
{
    int32_t typeIdentifier = 0;
    int32_t index = -1;
};

// Accepts both spellings of an entry: 42 and {"typeID": 42} give index -1, while {"typeID": 42,
// "index": 3} keeps 3. Anything else is refused.
RemoveEntry ReadRemoveEntry(const McpJson& entry)
{
    RemoveEntry read;
    if (entry.is_number())
    {
        read.typeIdentifier = ReadInt32(entry);
    }
    else if (entry.is_object() && entry.contains("typeID"))
    {
        read.typeIdentifier = ReadInt32(entry["typeID"]);
        read.index = entry.contains("index") ? ReadInt32(entry["index"]) : -1;
    }
    else
    {
        ThrowInvalidParams("Each entry must be a typeID or an object with 'typeID' and optional 'index'.");
    }
    // Folds every negative index into the one "not given" value, so -7 means the same as leaving
    // it out.
    if (read.index < 0)
    {
        read.index = -1;
    }
    return read;
}

// Runs in three stages: check every entry, resolve entries to positions, delete. Nothing is
// deleted until all entries have passed, so a bad last entry leaves the object whole.
McpJson RemoveComponentsTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("remove_components");
    const uint64_t object = RequireToolObject(arguments);
    const McpJson* components = arguments.contains("components") ? &arguments["components"] : nullptr;
    if (components == nullptr || !components->is_array() || components->empty())
    {
        ThrowToolError(kToolUserError, "'components' must be a non-empty array of component typeIDs.",
                       "Without it there is nothing to remove, and the call would report success having done nothing.",
                       "Pass typeIDs from get_game_object_components_list, e.g. components: [1129531467], or "
                       "{\"typeID\": n, \"index\": n} to target one instance.");
    }
    std::vector<RemoveEntry> entries;
    for (const McpJson& entry : *components)
    {
        const RemoveEntry read = ReadRemoveEntry(entry);
        // Each entry is checked alone, without regard to others that ask for the same component;
        // the loop over positions sorts out duplicates.
        if (!HasComponentOfType(object, static_cast<uint32_t>(read.typeIdentifier), read.index))
        {
            ThrowToolError(kToolUserError, NoComponentMessage(object, read.typeIdentifier, read.index),
                           "Entries here are component typeIDs -- unlike update_components, a bare number is a typeID "
                           "and NOT the 'index' of a component. Nothing would be removed.",
                           "Call get_game_object_components_list and use a 'typeID' from it; add {\"typeID\": n, "
                           "\"index\": n} only to pick one instance when the object has several of that type.");
        }
        entries.push_back(read);
    }
    // Every entry names a component as the object stands before the call: positions are resolved first and
    // removed from the highest down, so an earlier removal never shifts what a later entry means.
    std::vector<int32_t> positions;
    // Read once, which holds because nothing is deleted while positions are being resolved.
    const int32_t count = Tvr::GetObjectInfo(object).componentCount;
    for (const RemoveEntry& entry : entries)
    {
        // Takes the first free match. With type 42 at positions 1 and 4, the entries [42, 42]
        // claim 1 and then 4. If 42 is only at 1, the second entry finds nothing and adds no
        // position.
        for (int32_t position = 0; position < count; ++position)
        {
            // An index is a position among all components of the object, not a rank within the
            // type: {"typeID": 42, "index": 4} matches only if component 4 is of type 42.
            if ((entry.index >= 0 && entry.index != position) ||
                std::find(positions.begin(), positions.end(), position) != positions.end())
            {
                continue;
            }
            const StructDescription* description = Tvr::GetObjectComponentDescription(object, position);
            if (description != nullptr && description->typeIdentifier == entry.typeIdentifier)
            {
                positions.push_back(position);
                break;
            }
        }
    }
    // For positions 1 and 4, deleting 1 first would move the other component to 3, and the call
    // for 4 would hit its neighbour or nothing.
    std::sort(positions.begin(), positions.end(), [](int32_t a, int32_t b) { return a > b; });
    for (const int32_t position : positions)
    {
        Tvr::DeleteComponent(object, position);
    }
    // Counts the positions claimed, not the entries passed in, so repeated entries for one
    // component count once.
    return SentenceContent("Removed " + std::to_string(positions.size()) + " components.");
}

// Checks every item before applying the first. Unlike AddComponentsTool it opens no undo group to
// fall back on, but the components already exist, so even the question of which fields are live
// can be settled in advance.
McpJson UpdateComponentsTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("update_components");
    const uint64_t object = RequireToolObject(arguments);
    McpJson fallback;
    const McpJson& items = ItemsOf(arguments, fallback);
    for (size_t i = 0; i < items.size(); ++i)
    {
        const McpJson& item = items[i];
        // Both members are required here because the apply loop reads them without looking again.
        if (!item.is_object() || !item.contains("typeID") || !item.contains("fields"))
        {
            ThrowToolError(kToolUserError,
                           "components.items[" + std::to_string(i) + "] needs both 'typeID' and 'fields'.",
                           "Components are matched by typeID here; 'index' alone only picks between several "
                           "instances of the same type, so an item without a typeID matches nothing and would be "
                           "silently skipped.",
                           "Add the component's 'typeID' from get_game_object_components_list alongside 'index'.");
        }
        const int32_t type = ReadInt32(item["typeID"]);
        CheckRegistered(type);
        // Comes before the liveness check, which is thereby handed only fields that are known to
        // be an array.
        CheckFields(type, item["fields"], object, i);
        // -1 means no instance was named, and the first component of the type is used. The apply
        // loop must derive the index the same way, or it would write to a component other than the
        // one checked.
        const int32_t index = item.contains("index") ? ReadInt32(item["index"]) : -1;
        if (!HasComponentOfType(object, static_cast<uint32_t>(type), index))
        {
            ThrowToolError(kToolUserError, NoComponentMessage(object, type, index),
                           "Nothing on the object matches, so this item would be skipped while the call still "
                           "reported success.",
                           "Call get_game_object_components_list on this object to see the components it actually "
                           "has, with their typeIDs and indexes.");
        }
        // Before any item is applied, so that a refused one leaves the earlier ones unapplied too.
        try
        {
            CheckComponentEntriesLive(object, static_cast<uint32_t>(type), item["fields"], index,
                                      "components.items[" + std::to_string(i) + "].fields");
        }
        catch (const mcp::mcp_exception& error)
        {
            // The claim holds because this loop only checks; the first write happens after it has
            // finished.
            RethrowSayingNothingChanged(error);
        }
    }
    int32_t count = 0;
    std::vector<std::string> unstored;
    // The result is dropped: this clears notes left from earlier work, so that the sentence below
    // carries only those gathered by this call's writes.
    TakeTextKeyNotes();
    for (const McpJson& item : items)
    {
        const int32_t type = ReadInt32(item["typeID"]);
        const int32_t index = item.contains("index") ? ReadInt32(item["index"]) : -1;
        // Counts items whose write reported success. Two items aimed at the same component
        // therefore count as two.
        if (ApplyComponentFieldEntries(object, static_cast<uint32_t>(type), item["fields"], index, unstored))
        {
            ++count;
        }
    }
    // The notes have to be taken after the loop that produces them.
    const McpJson result = SentenceContent("Updated " + std::to_string(count) + " components." + TakeTextKeyNotes());
    // The caller's own items serve here, since they already carry the typeID and any index. As in
    // AddComponentsTool, a throw from either check comes too late to undo the writes.
    CheckComponentArraysStored(object, items);
    CheckTextStored(unstored);
    return result;
}

// Shared by the three editing tools, so their object parameter is described in the same words.
const char kObjectToQuery[] = "The persistent identifier of the game object to query";
} // namespace

// Each handler is wrapped in QueuedToolHandler. The tool functions above take no locks of their
// own and rely on being run from the queue; a new tool registered here needs the same wrapper.
void RegisterComponentTools(McpProtocolServer& server)
{
    server.registerTool(
        McpToolSchemaBuilder("get_component_list")
            .setDescription("Returns the components available in Tavrel and their fields. The response is an object: "
                            "\"totalMatches\", \"offset\", \"items\", and \"nextOffset\" when more remain. Filter with "
                            "\"name\"/\"typeID\" rather than paging through everything -- this catalogue is large. A "
                            "field carrying \"appliesWhen\" is only live when the field it names holds one of the "
                            "listed values: another value than it reads is refused while it is not, unless the same "
                            "call sets the field it names to one of them.")
            .addStringParam("name",
                            "Only return components whose name contains this text (case-insensitive); omitted, null or "
                            "empty: no filter",
                            false)
            .addIntegerParam("typeID", "Only return the component with this typeID", 0, UINT32_MAX, false)
            .addNumberParam("limit", "Maximum entries to return (default 25; below 1 reads as 1)", false)
            .addIntegerParam("offset", "Index of the first match; pass back 'nextOffset' to continue", INT32_MIN,
                             INT32_MAX, false)
            .build(),
        QueuedToolHandler(&GetComponentListTool));
    server.registerTool(McpToolSchemaBuilder("add_components")
                            .setDescription("Add components to a game object")
                            .addStringParam("persistentIdentifier", kObjectToQuery, true)
                            .addObjectParam("components", "A description of the components to add",
                                            MakeActionItemsSchema(true, false), true)
                            .build(),
                        QueuedToolHandler(&AddComponentsTool));
    // The schema only says that an entry is an integer or an object. Which members the object
    // needs is enforced by ReadRemoveEntry, and an empty array is refused by the tool itself.
    server.registerTool(
        McpToolSchemaBuilder("remove_components")
            .setDescription("Delete components from a game object. Each entry is either a typeID (removes the first "
                            "component of that type) or an object {\"typeID\": n, \"index\": n} targeting a specific "
                            "instance by its index from get_game_object_components_list.")
            .addSchemaParam("components",
                            "Component typeIDs to remove, from get_game_object_components_list -- typeIDs, NOT the "
                            "'index' values update_components uses. Pass {\"typeID\": n, \"index\": n} instead of a "
                            "bare number only when the object has several components of that type and you want one "
                            "of them.",
                            {{"type", "array"}, {"items", {{"anyOf", {{{"type", "integer"}}, {{"type", "object"}}}}}}},
                            true)
            .addStringParam("persistentIdentifier", kObjectToQuery, true)
            .build(),
        QueuedToolHandler(&RemoveComponentsTool));
    // The text promises that the first component of a type is updated when 'index' is absent; that
    // rests on the -1 passed on by UpdateComponentsTool, so the two have to change together.
    server.registerTool(
        McpToolSchemaBuilder("update_components")
            .setDescription(
                "Update fields on component on a game object. Each item may include an optional 'index' "
                "(from get_game_object_components_list) to target a specific instance when an object has "
                "multiple components of the same type; without it, the first component of the type is "
                "updated. Values read from a field can be written back as-is: JSON booleans are accepted "
                "for BOOLEAN fields, and the {\"variable\": ..., \"variableIdentifier\": ...} object a read "
                "returns for a piped numeric field is accepted in place of the bare variable name.")
            .addStringParam("persistentIdentifier", kObjectToQuery, true)
            .addObjectParam("components", "A description of the typeID and fields of the components to modify.",
                            MakeActionItemsSchema(true, true), true)
            .build(),
        QueuedToolHandler(&UpdateComponentsTool));
}
