// The tools that add game objects to the open scene or take them away: create, duplicate, delete, and save
// as a snippet. Editor thread only (queued); each edit goes through the editor interface and records its own
// undo step.
#include "editor/interface/EditorInterface.h"
#include "editor/shell/EditorShell.h"
#include "editor/undo/UndoManager.h"
#include "engine/app/FileProblems.h"
#include "engine/scene/GameObjectRecord.h"
#include "mcp/McpEditorTools.h"
#include "mcp/McpException.h"
#include "mcp/McpFwd.h"
#include "mcp/McpToolSchemaBuilder.h"
#include "mcp/McpToolUtilities.h"
#include "mcp/ToolTaskQueue.h"

#include <algorithm>

namespace
{
// Marked noreturn so that callers may use it as the last word on a branch: the code after their
// zero checks can count on a usable handle. It reports a failure inside the editor, whereas a
// mistake in the arguments goes out through ThrowInvalidParams or ThrowToolError.
[[noreturn]] void ThrowInternal(const std::string& message)
{
    throw mcp::mcp_exception(McpErrorCode::kInternalError, message);
}

// One unit of work for a tool that takes either a single request or a batch. The label is the
// subject of an error message, so a caller can tell which element of a batch was refused.
struct Item
{
    // Borrowed, not owned: it points at the arguments themselves or at an element of their batch
    // array. The arguments must therefore outlive the items and must not be changed while they are
    // in use.
    const McpJson* value;
    std::string label;
};

// The single form (the arguments themselves) or the batch form (each element of the batch member).
std::vector<Item> ReadItems(const McpJson& arguments, const char* batch, const char* single, const char* singleLabel,
                            const std::string& clash, const std::string& why, const std::string& fix)
{
    std::vector<Item> items;
    // A batch member that is null counts as absent, so {"objects": null, "name": "Door"} is read
    // as the single form. The is_object and contains tests come first because the [] lookup on a
    // const value needs a key that is there.
    const bool batched = arguments.is_object() && arguments.contains(batch) && !arguments[batch].is_null();
    if (!batched)
    {
        items.push_back({&arguments, singleLabel});
        return items;
    }
    // Tested once the batch form is known to be in use. The presence of the single key is enough
    // to refuse the call, whatever its value, since otherwise one of the two forms would have to
    // be ignored silently.
    if (arguments.contains(single))
    {
        ThrowToolError(kToolUserError, clash, why, fix);
    }
    const McpJson& list = arguments[batch];
    // An empty array is refused as well as a wrong kind, so the callers get at least one item and
    // need no case for an empty result.
    if (!list.is_array() || list.empty())
    {
        ThrowInvalidParams("'" + std::string(batch) + "' must be a non-empty array.");
    }
    for (size_t i = 0; i < list.size(); ++i)
    {
        // The label carries the zero-based place in the array: the second element of 'objects' is
        // reported as "objects[1]", the way the caller would index it.
        items.push_back({&list[i], std::string(batch) + "[" + std::to_string(i) + "]"});
    }
    return items;
}

// Returns false when a parent was asked for and could not be set, either because the identifier
// names no object or because the editor refused the move. The callers turn that into an error with
// their own label.
bool SetParentFromItem(uint64_t object, const McpJson& item)
{
    const std::string parentText = ReadTextMember(item, "parentIdentifier");
    // No parent asked for is a success, and the object stays where its creation put it.
    if (parentText.empty())
    {
        return true;
    }
    const uint64_t parent = FindSceneObject(parentText);
    // The zero test comes first, so an identifier that resolves to nothing does not reach
    // SetObjectParent.
    return parent != 0 && Tvr::SetObjectParent(object, parent, -1);
}

// The editor interface takes an object's properties as one record, so the current record is read,
// its name replaced and the whole written back. Filling a fresh record instead would overwrite the
// other properties with blanks.
void Rename(uint64_t object, const std::string& name)
{
    Tvr::ObjectInfo info = Tvr::GetObjectInfo(object);
    // The record holds just a pointer into the caller's string, which stays alive until
    // SetObjectInfo below has returned. Do not keep the record beyond this function.
    info.name = name.c_str();
    Tvr::SetObjectInfo(object, info);
}

// Makes one object in a fixed order: empty object, name, parent, enabled state. It opens no undo
// group itself; CreateGameObjectTool holds one around the whole batch. The return value is the
// engine's handle, which the caller turns into a persistent ID.
uint64_t CreateOneGameObject(const McpJson& item, const std::string& label)
{
    // The default name covers a missing name and arguments that are not an object at all. A name
    // of another kind, such as a number, raises the JSON library's type error here, before the
    // object exists.
    const std::string name =
        item.is_object() && item.contains("name") ? item["name"].get<std::string>() : "Untitled Game Object";
    const uint64_t object = Tvr::CreateEmptyObject();
    if (object == 0)
    {
        ThrowInternal("Failed to create game object");
    }
    Rename(object, name);
    if (!SetParentFromItem(object, item))
    {
        ThrowInvalidParams(label + " has an invalid 'parentIdentifier': no such object");
    }
    // Without the member the state is left as CreateEmptyObject set it. A value that is not a
    // boolean raises a type error rather than being read as true or false.
    if (item.is_object() && item.contains("enabled"))
    {
        Tvr::SetObjectEnabled(object, item["enabled"].get<bool>());
    }
    return object;
}

McpJson CreateGameObjectTool(const McpJson& arguments, const std::string&)
{
    // Comes before the arguments are looked at, so during play the caller hears of the play mode
    // first and no edit is begun.
    RejectInPlayMode("create_game_object");
    const std::vector<Item> items =
        ReadItems(arguments, "objects", "name", "The object", "Pass either 'objects' or a single 'name', not both.",
                  "'objects' already carries the name of every object it creates.",
                  "Drop the top-level 'name' when using 'objects'.");
    // Every element's kind is checked before the first object is created, so a batch with a stray
    // string in it is refused with the scene untouched.
    for (const Item& item : items)
    {
        // The pointer comparison recognises the single form, whose item is the arguments
        // themselves. That form may come without an object, since CreateOneGameObject then falls
        // back on its defaults; batch elements have no such allowance.
        if (item.value != &arguments && !item.value->is_object())
        {
            ThrowInvalidParams(item.label + " must be an object.");
        }
    }
    McpJson created = McpJson::array();
    {
        // The call is one undo step: each object with its name, parent and state, as the hand's New Object
        // and its rename would be had they been one command.
        const Tvr::UndoGroupScope step;
        for (const Item& item : items)
        {
            // Pushed in the order of the items, which is what the tool's description promises: the
            // third ID in the response belongs to the third element of 'objects'.
            created.push_back(PersistentIdText(CreateOneGameObject(*item.value, item.label)));
        }
    }
    // The wording follows the number of objects and not the form used: a batch of one gets the
    // same sentence as the single form, with a bare ID in place of an array.
    if (created.size() == 1)
    {
        return TextContent("Created game object with persistent ID: " + created[0].get<std::string>());
    }
    return TextContent("Created " + std::to_string(created.size()) +
                       " game objects with persistent IDs: " + created.dump());
}

// Resolves the source of a copy or throws. It is called twice for each item: once for the whole
// batch before anything is copied, and again by DuplicateOneGameObject, which needs the handle.
uint64_t CheckDuplicateSource(const McpJson& item, const std::string& label)
{
    if (!item.is_object())
    {
        ThrowInvalidParams(label + " must be an object.");
    }
    const std::string source = ReadTextMember(item, "persistentIdentifier");
    if (source.empty())
    {
        ThrowInvalidParams(label + " is missing 'persistentIdentifier'.");
    }
    const uint64_t object = FindSceneObject(source);
    if (object == 0)
    {
        ThrowObjectNotFound("Game object not found: " + source);
    }
    return object;
}

// DuplicateObject is used here without a result, so the copy is found by its effects: the objects
// that are selected afterwards and were not in the scene before. This changes the selection, which
// DuplicateGameObjectTool saves and puts back around the calls.
uint64_t DuplicateOneGameObject(const McpJson& item, const std::string& label)
{
    const uint64_t source = CheckDuplicateSource(item, label);
    // The copy, its name and its parent are one undo step, also when a later part is refused.
    const Tvr::UndoGroupScope step;
    // Must be taken before the copy and afresh for each item. When one source is copied twice in a
    // batch, the second list already holds the first copy, so that copy is not mistaken for a new
    // one.
    const std::vector<uint64_t> before = ListSceneObjectIds();
    Tvr::DuplicateObject(source);
    std::vector<uint64_t> created;
    for (const uint64_t selected : SaveSelection())
    {
        // With objects 1, 2 and 3 in the scene and 3, 4 and 5 selected after the copy, 3 is
        // dropped and 4 and 5 are kept as the new objects.
        if (std::find(before.begin(), before.end(), selected) == before.end())
        {
            created.push_back(selected);
        }
    }
    // The new objects may be a whole tree, and the name, the parent and the returned ID concern
    // its top object. Zero means that no root was found, for instance because nothing new was
    // selected.
    const uint64_t root = FindSubtreeRoot(created);
    if (root == 0)
    {
        ThrowInternal(label + ": failed to duplicate game object");
    }
    // A name that is missing, null or not a string leaves the copy with the name the editor gave
    // it. CreateOneGameObject differs here: it raises a type error for a name of the wrong kind.
    if (item.contains("name") && item["name"].is_string())
    {
        Rename(root, item["name"].get<std::string>());
    }
    if (!SetParentFromItem(root, item))
    {
        ThrowInvalidParams(label + " has an invalid 'parentIdentifier': no such object");
    }
    return root;
}

McpJson DuplicateGameObjectTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("duplicate_game_object");
    const std::vector<Item> items = ReadItems(arguments, "items", "persistentIdentifier", "The request",
                                              "Pass either 'items' or a single 'persistentIdentifier', not both.",
                                              "'items' already names the source of every copy it makes.",
                                              "Drop the top-level 'persistentIdentifier' when using 'items'.");
    // A first pass over all sources, for its exceptions alone. One unknown identifier at the end
    // of a batch thus stops the call before the first copy is made.
    for (const Item& item : items)
    {
        CheckDuplicateSource(*item.value, item.label);
    }
    // Saved once for the whole batch, before the first copy moves the selection. Both ways out
    // below restore it, so the user's selection survives the call.
    const std::vector<uint64_t> saved = SaveSelection();
    McpJson created = McpJson::array();
    try
    {
        for (const Item& item : items)
        {
            // Each copy opens its own undo group inside DuplicateOneGameObject, unlike the create
            // tool, which groups the whole batch.
            created.push_back(PersistentIdText(DuplicateOneGameObject(*item.value, item.label)));
        }
    }
    catch (...)
    {
        // The selection is restored for any kind of exception, including the JSON library's own,
        // and the same exception then goes on to the caller unchanged.
        RestoreSelection(saved);
        throw;
    }
    RestoreSelection(saved);
    if (created.size() == 1)
    {
        return TextContent("Duplicated; new root persistent ID: " + created[0].get<std::string>());
    }
    return TextContent("Duplicated " + std::to_string(created.size()) +
                       " objects; new root persistent IDs: " + created.dump());
}

McpJson DeleteGameObjectTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("delete_game_object");
    // Null is treated like a missing member. An empty array passes this test, runs through both
    // loops without effect and ends in "Deleted 0 game objects."
    if (!arguments.is_object() || !arguments.contains("persistentIdentifiers") ||
        arguments["persistentIdentifiers"].is_null())
    {
        ThrowInvalidParams("Missing 'persistentIdentifiers' parameter");
    }
    const McpJson& identifiers = arguments["persistentIdentifiers"];
    int32_t deleted = 0;
    if (!identifiers.is_array())
    {
        // Reading a non-array as an element raises the JSON library's type error, as for any wrong kind.
        static_cast<void>(identifiers.at(0).get<std::string>());
    }
    // Every identifier must name an object of the open scene before anything is deleted: an id that names
    // nothing is a mistake of the caller, never a silent "Deleted 0".
    std::vector<uint64_t> objects;
    for (size_t i = 0; i < identifiers.size(); ++i)
    {
        // An element that is not a string raises a type error in this first loop, while the scene
        // is still whole.
        const std::string text = identifiers[i].get<std::string>();
        const uint64_t object = Tvr::FindObjectByPersistentId(IdentifierFromJson(McpJson(text)));
        // The message gives both the place and the text of the identifier, since in a long list
        // the text alone may be hard to find again.
        if (object == 0)
        {
            ThrowToolError(kToolUserError,
                           "persistentIdentifiers[" + std::to_string(i) + "] (\"" + text +
                               "\") names no game object of the open scene.",
                           "nothing was deleted.", "pass persistent IDs from get_game_object_list.");
        }
        objects.push_back(object);
    }
    for (size_t i = 0; i < objects.size(); ++i)
    {
        // Looked up again: one named twice, or gone with its deleted parent, is deleted once.
        const uint64_t object = Tvr::FindObjectByPersistentId(IdentifierFromJson(identifiers[i]));
        if (object != 0 && Tvr::DeleteObject(object))
        {
            ++deleted;
        }
    }
    // The count is of successful DeleteObject calls, not of objects gone from the scene. Naming a
    // parent and then its child gives 1, because the child's lookup finds nothing after the
    // parent's deletion; children that go with a named parent are not counted.
    return TextContent("Deleted " + std::to_string(deleted) + " game objects.");
}

McpJson CreateSnippetTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("create_snippet");
    const std::string identifier = ReadTextMember(arguments, "persistentIdentifier");
    const std::string filename = ReadTextMember(arguments, "filename");
    // The identifier is checked before the filename, so a call that lacks both is told about the
    // identifier first.
    if (identifier.empty())
    {
        ThrowInvalidParams("Missing 'persistentIdentifier' parameter");
    }
    if (filename.empty())
    {
        ThrowInvalidParams("Missing 'filename' parameter");
    }
    const uint64_t object = FindSceneObject(identifier);
    if (object == 0)
    {
        ThrowObjectNotFound("Game object not found: " + identifier);
    }
    // The file is written where the name says: only inside the project, and an object named like a path
    // must not carry it elsewhere either.
    const char* name = Tvr::GetObjectInfo(object).name;
    // A filename without ".snip" is taken as a folder, and the object's name then becomes the file
    // name. That is why the name matters to the check below in this case alone.
    const bool namedFile = filename.find(".snip") != std::string::npos;
    // With the folder "Snippets", an object named "a/b" or ".." is refused, since its name would
    // change the destination. With "Snippets/door.snip" the same object passes, because its name
    // takes no part in the path. Both kinds of slash count as separators.
    if (!IsProjectLocalPath(filename) ||
        (!namedFile && (std::string(name).find_first_of("/\\") != std::string::npos || std::string(name) == "..")))
    {
        ThrowToolError(kToolUserError, "'" + filename + "' is not a path inside the project.",
                       "Snippets are project assets: an absolute path, or one that climbs out with '..', would "
                       "write a file outside the project.",
                       "Pass a project-relative .snip path or folder, as get_project_files lists them.");
    }
    // From here on the call changes things. All checks of the arguments stand above this line, and
    // both branches inside it throw, so the code after the block runs for a saved snippet only.
    if (!Tvr::SaveObjectAsSnippet(object, filename.c_str()))
    {
        // The save takes its step back when the file was not written: the object is as it was.
        const std::vector<std::string> refused = Tvr::TakeDamagedFileRefusals();
        // Tells the two causes of a failed save apart. A recorded refusal means that an existing
        // damaged file was protected; without one, the cause is taken to be a destination that
        // cannot be written, and the advice to the caller differs accordingly.
        if (!refused.empty())
        {
            ThrowToolError(kToolStateError,
                           "The snippet was not saved: " + refused.front() +
                               ": not written over. Nothing was changed by this call.",
                           "What was read of a damaged file is only part of it, and writing the object over it "
                           "would lose the rest; a tool cannot be asked whether to.",
                           "Restore the file from a copy (or version control) and call create_snippet again, pass "
                           "another filename, or save the snippet in the editor's window, which asks whether to "
                           "write over the file.");
        }
        ThrowToolError(kToolStateError,
                       "The snippet could not be written to '" + filename + "'. Nothing was changed by this call.",
                       "The file or its folder cannot be written: read-only, not there, or the disk is full.",
                       "Pass a .snip path in a folder of the project that can be written, e.g. \"" + std::string(name) +
                           ".snip\".");
    }
    // The object becomes an instance of the snippet and keeps its identifier; the snippet's other instances
    // are rebuilt from it here, once.
    const uint64_t instance = Tvr::RebuildSnippetInstances(object);
    // Asked for after the save has succeeded, as the project then holds a new or changed file.
    EditorShell::Get().RequestProjectRefresh();
    // The ID is read from the handle that the rebuild returned, not from the one looked up at the
    // start.
    return TextContent("Snippet saved. The object is now an instance of it, persistent ID: " +
                       PersistentIdText(instance));
}
} // namespace

// The tool names given here are repeated in the handlers' RejectInPlayMode calls and in some error
// texts, so a renamed tool has to be changed in those places too.
void RegisterObjectCreationTools(McpProtocolServer& server)
{
    // Describes one element of 'objects'. No field is listed as required, which matches
    // CreateOneGameObject: an empty element {} yields an object with the default name.
    McpJson objectItem = McpJson::object();
    objectItem["type"] = "object";
    objectItem["properties"] = {
        {"name", {{"type", "string"}}}, {"parentIdentifier", {{"type", "string"}}}, {"enabled", {{"type", "boolean"}}}};
    // Both 'objects' and 'name' are registered as optional, because the schema does not express
    // that they exclude each other. ReadItems enforces that when the call arrives.
    server.registerTool(
        McpToolSchemaBuilder("create_game_object")
            .setDescription("Create one or more game objects in the current scene. Pass 'objects' to create several in "
                            "a single call rather than one call each; the response lists the new persistent IDs in "
                            "the same order.")
            .addSchemaParam("objects",
                            "Array of objects to create, each with the same fields as the single form ('name', "
                            "optional 'parentIdentifier', optional 'enabled'). Omit when creating just one.",
                            {{"type", "array"}, {"items", objectItem}}, false)
            .addStringParam("name", "Name of the created object. Omit when using 'objects'.", false)
            .addStringParam("parentIdentifier",
                            "Persistent identifier of the parent object; omit to create at the scene root", false)
            .addBooleanParam("enabled", "Initial enabled state of the object (default true)", false)
            .build(),
        QueuedToolHandler(&CreateGameObjectTool));
    // The element schema lists no required field either, yet a copy cannot do without its source:
    // CheckDuplicateSource refuses an element that lacks 'persistentIdentifier'.
    McpJson copyItem = McpJson::object();
    copyItem["type"] = "object";
    copyItem["properties"] = {{"persistentIdentifier", {{"type", "string"}}},
                              {"name", {{"type", "string"}}},
                              {"parentIdentifier", {{"type", "string"}}}};
    server.registerTool(
        McpToolSchemaBuilder("duplicate_game_object")
            .setDescription(
                "Deep-copy one or more game objects -- components, action sequences, and the whole child tree -- as "
                "new objects in the current scene. Far cheaper than rebuilding a configured object call by call. "
                "Pass 'items' to make several copies in one call, repeating a source ID to stamp out a template N "
                "times; the response lists the new root persistent IDs in the same order. Copies land on their "
                "source's transform, so follow with set_game_object_transform (which is also batched) to place them. "
                "The copy gets fresh identifiers throughout: its persistent ID is returned, and its action-sequence "
                "IDs must be re-queried with get_game_object_components_list rather than assumed from the source. "
                "Object references inside the copy that pointed within the copied tree are repointed at the copy; "
                "references to objects outside it still point at the originals.")
            .addSchemaParam("items",
                            "Array of copies to make, each with the same fields as the single form "
                            "('persistentIdentifier' of the source, optional 'name', optional 'parentIdentifier'). "
                            "Repeat the same source ID to stamp out several copies of one template in a single call. "
                            "Omit when copying just one.",
                            {{"type", "array"}, {"items", copyItem}}, false)
            .addStringParam("persistentIdentifier",
                            "Persistent identifier of the object to copy. Omit when using "
                            "'items'.",
                            false)
            .addStringParam("name", "Name for the copy; omit to keep an auto-generated unique name", false)
            .addStringParam("parentIdentifier",
                            "Persistent identifier of the parent for the copy; omit to place it at the scene root",
                            false)
            .build(),
        QueuedToolHandler(&DuplicateGameObjectTool));
    // The one member is required and its elements are declared as strings; the handler still
    // checks both, with its own messages.
    server.registerTool(McpToolSchemaBuilder("delete_game_object")
                            .setDescription("Delete game objects and their children from the current scene")
                            .addArrayParam("persistentIdentifiers",
                                           "The persistent identifiers of the objects to delete", "string", true)
                            .build(),
                        QueuedToolHandler(&DeleteGameObjectTool));
    // Both parameters are required here, as there is no batch form. The description warns about
    // IDs after reopening because a caller that kept the returned ID would otherwise look for an
    // object under an identifier it no longer has.
    server.registerTool(
        McpToolSchemaBuilder("create_snippet")
            .setDescription("Save a game object (and its children) as a reusable snippet asset. The filename may be a "
                            "project-relative .snip path or a directory (the object's name is used). The object "
                            "becomes an instance of the snippet and keeps its persistent ID, which the response gives "
                            "(its children keep theirs too); other instances of the same snippet are rebuilt from "
                            "it. Saving keeps the IDs, but once the scene is opened again (open_scene, or "
                            "reopening the project) every snippet instance is rebuilt from its file under new "
                            "persistent IDs: find the instance again by name with get_game_object_list.")
            .addStringParam("persistentIdentifier", "The persistent identifier of the object to save", true)
            .addStringParam("filename", "Destination .snip path or directory within the project", true)
            .build(),
        QueuedToolHandler(&CreateSnippetTool));
}
