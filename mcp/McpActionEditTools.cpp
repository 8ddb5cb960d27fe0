// The action edit tools: adding actions of given kinds with field values, removing actions by position and
// writing field values of existing actions, one sequence per call or several through `items` (in order,
// not atomic across items). Each sequence's edit is checked whole before it changes anything, and one that
// still fails part-way is taken back whole; every insertion, removal and changed action is its own undo
// step.
#include "editor/interface/EditorInterface.h"
#include "editor/undo/UndoManager.h"
#include "engine/core/Fields.h"
#include "engine/sequence/Action.h"
#include "engine/sequence/ActionSequence.h"
#include "mcp/McpDataSources.h"
#include "mcp/McpEditorTools.h"
#include "mcp/McpException.h"
#include "mcp/McpFieldValues.h"
#include "mcp/McpFwd.h"
#include "mcp/McpToolSchemaBuilder.h"
#include "mcp/McpToolUtilities.h"
#include "mcp/ToolTaskQueue.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>

namespace
{
// Goes into the descriptions of all three tools, since each of them takes sequence IDs.
const char kTransientNote[] =
    "Action-sequence IDs are transient: unlike game object persistent identifiers they are not stable across a "
    "save/load, and they change when an object is rebuilt (e.g. by create_snippet). An ID that no longer names a "
    "sequence of the open scene is refused. Re-query the sequence ID from get_game_object_components_list after "
    "any save, reload, or create_snippet rather than caching it.";

using ActionEditWorker = std::function<McpJson(const McpJson& edit)>;

// Whether the edit being made got as far as being applied (a text that was not stored is refused after).
bool& EditApplied()
{
    // One flag for the whole process, with no lock of its own, so two edits must not run at the
    // same time. ForEachActionEdit clears it before each worker call, the worker sets it once its
    // changes stand, and the error handling reads it to choose the right note.
    static bool applied = false;
    return applied;
}

// The verb is part of the text so that it agrees with the number: (2, 2) gives "items[2] was" and
// (0, 2) gives "items[0] to items[2] were". first must not be greater than last.
std::string ItemRange(size_t first, size_t last)
{
    return first == last ? "items[" + std::to_string(first) + "] was"
                         : "items[" + std::to_string(first) + "] to items[" + std::to_string(last) + "] were";
}

// What a failing item of a batch leaves: the items before it applied, those after it not tried, and the
// failing one either taken back whole (a refused edit) or applied but for what its error names (a text
// that was not stored).
std::string BatchNote(size_t failed, size_t total, bool failedApplied)
{
    // Empty when the failing item is the last one. For item 1 of 4, refused, the whole note reads
    // "items[0] was applied; items[1] was refused and changed nothing, and items[2] to items[3]
    // were not tried."
    const std::string later = failed + 1 < total ? ItemRange(failed + 1, total - 1) + " not tried" : std::string();
    const std::string index = "items[" + std::to_string(failed) + "]";
    // With no earlier item and the failing one taken back, the call as a whole changed nothing,
    // and the note says so in the same words as the form without 'items'.
    if (failed == 0 && !failedApplied)
    {
        return "Nothing was changed by this call: " + index + " was refused and taken back whole" +
               (later.empty() ? "" : ", and " + later) + ".";
    }
    const std::string earlier = failed > 0 ? ItemRange(0, failed - 1) + " applied; " : std::string();
    const std::string itself =
        failedApplied ? index + " was applied but for what this error names" : index + " was refused and changed nothing";
    return earlier + itself + (later.empty() ? "" : ", and " + later) + ".";
}

// The apply pass of one sequence's edit, tried whole: a failure part-way takes back what it had done and
// leaves no undo step; once done, each insertion and changed action stays a step of its own.
class WholeEdit
{
public:
    // Changes made from here on collect in one group until Done or the destructor closes it. The
    // workers construct it after their check pass, so a refusal there never opens a group.
    WholeEdit() { Tvr::BeginUndoGroup(); }
    // Also runs while an exception leaves the worker. Abandoning the group is what takes back the
    // insertions and field writes made up to then.
    ~WholeEdit()
    {
        if (!mDone)
        {
            Tvr::AbandonUndoGroup();
        }
    }
    // A copy would close the same undo group a second time.
    WholeEdit(const WholeEdit&) = delete;
    WholeEdit& operator=(const WholeEdit&) = delete;
    // To be called once, after the last change. Setting mDone keeps the destructor from abandoning
    // the group, and setting the flag makes an error thrown later in the worker read as "applied
    // but for what this error names".
    void Done()
    {
        mDone = true;
        EditApplied() = true;
        Tvr::EndUndoGroupAsSteps();
    }

private:
    bool mDone = false;
};

// Runs the worker once on the arguments themselves, or once for each entry of 'items', and adds to
// an error what the call has left behind. Only mcp_exception gets such a note; an exception of
// another type passes through as it is. A worker must return an array, whose elements are gathered
// below.
McpJson ForEachActionEdit(const McpJson& arguments, const ActionEditWorker& worker)
{
    // An 'items' of null counts as left out, so a client that sends null for unused optional
    // parameters still gets the single form.
    if (!arguments.is_object() || !arguments.contains("items") || arguments["items"].is_null())
    {
        EditApplied() = false;
        try
        {
            return worker(arguments);
        }
        catch (const mcp::mcp_exception& error)
        {
            // The note is left off in two cases: when the edit was applied, where it would be
            // untrue, and when the message already has the sentence, which would then appear
            // twice.
            if (EditApplied() || std::string(error.what()).find("Nothing was changed by this call") != std::string::npos)
            {
                throw;
            }
            RethrowWithNote(error, "", "Nothing was changed by this call.");
        }
    }
    if (arguments.contains("actionID"))
    {
        ThrowToolError(kToolUserError, "Pass either 'items' or a single 'actionID', not both.",
                       "'items' already names the sequence each edit applies to.",
                       "Drop the top-level 'actionID' when using 'items'.");
    }
    const McpJson& items = arguments["items"];
    if (!items.is_array() || items.empty())
    {
        FailInvalidParams("'items' must be a non-empty array.");
    }
    // One flat array for the whole call: three items whose workers return one sentence each give
    // three sentences, in the order of the items.
    McpJson result = McpJson::array();
    for (size_t i = 0; i < items.size(); ++i)
    {
        const std::string index = std::to_string(i);
        if (!items[i].is_object())
        {
            FailInvalidParams("items[" + index + "] must be an object.");
        }
        McpJson sentences;
        // Cleared for each item. Otherwise the true left by items[0] would make a refused items[1]
        // read as applied.
        EditApplied() = false;
        try
        {
            sentences = worker(items[i]);
        }
        catch (const mcp::mcp_exception& error)
        {
            // The item's index goes in front of the message and the state of the whole batch
            // behind it, because the items already applied are not taken back.
            RethrowWithNote(error, "items[" + index + "]: ", "(" + BatchNote(i, items.size(), EditApplied()) + ")");
        }
        for (McpJson& sentence : sentences)
        {
            result.push_back(std::move(sentence));
        }
    }
    return result;
}

// The steps every worker begins with: the sequence, and (with an owner) the context object.
struct SequenceEdit
{
    uint64_t sequence = 0;
    // Stays 0 when no 'gameObjectID' was given, which ReadSequenceEdit allows only without
    // withOwner.
    uint64_t object = 0;
    // Not null once ReadSequenceEdit has returned, so the workers read its count without a test.
    Tvr::ActionList* list = nullptr;
};

// Changes nothing. The order of its checks decides which refusal a call with several mistakes
// gets: missing IDs first, then the sequence ID, then the object, then the sequence's list.
// noListText is the message for that last case.
SequenceEdit ReadSequenceEdit(const McpJson& edit, bool withOwner, const char* noListText)
{
    const std::string actionId = ReadStringArgument(edit, "actionID");
    // remove_actions needs no owner, but takes one as its siblings do (and checks it as they do).
    const std::string gameObjectId = ReadStringArgument(edit, "gameObjectID");
    if (actionId.empty())
    {
        FailInvalidParams("Missing 'actionID' parameter");
    }
    if (withOwner && gameObjectId.empty())
    {
        FailInvalidParams("Missing 'gameObjectID' parameter");
    }
    SequenceEdit target;
    target.sequence = ParseActionSequenceId(actionId, "actionID");
    // An ID that was given is looked up even when it is optional, so a wrong one is refused and
    // not ignored.
    if (!gameObjectId.empty())
    {
        // Wrapped in a JSON value because IdentifierFromJson takes one; the argument was read as a
        // plain string above.
        target.object = Tvr::FindObjectByPersistentId(IdentifierFromJson(McpJson(gameObjectId)));
        if (target.object == 0)
        {
            FailInvalidParams("Invalid 'gameObjectID' parameter: no such object");
        }
    }
    target.list = Tvr::GetActionSequenceInfo(target.sequence);
    if (target.list == nullptr)
    {
        FailInvalidParams(noListText);
    }
    return target;
}

// The `actions` object's items ({"items": [...]}, checked).
const McpJson& ActionItems(const McpJson& edit, McpJson& holder)
{
    // holder keeps the copy that the returned reference points into, so the caller has to keep it
    // alive, and unchanged, as long as it uses the items. A missing 'actions' becomes an empty
    // object, which leaves the refusal to RequireItemsArray.
    holder = edit.contains("actions") ? edit["actions"] : McpJson::object();
    RequireItemsArray(holder, "actions");
    return holder["items"];
}

// position: the element's index in actions.items, which names it in a refusal of its shape.
void ValidateFields(const McpJson& element, uint32_t type, uint64_t contextObject, size_t position)
{
    // Leaving 'fields' out is allowed: there are then no values to check, and the apply passes
    // write none.
    if (!element.contains("fields"))
    {
        return;
    }
    const std::string path = "actions.items[" + std::to_string(position) + "].fields";
    if (!element["fields"].is_array())
    {
        FailInvalidParams("Invalid '" + path + "' parameter: expected array, got " +
                          JsonKindName(element["fields"]) + ".");
    }
    try
    {
        // path goes along so that a refusal of an entry's shape can say where the entry stands;
        // the handler below relies on that to tell the two sorts of message apart.
        ValidateFieldEntries(Tvr::GetActionTypeName(type), element["fields"], contextObject, path);
    }
    catch (const mcp::mcp_exception& error)
    {
        // A refusal of a value names the field, not which of the call's actions it was given for.
        const std::string item = "actions.items[" + std::to_string(position) + "]";
        // For position 2, a message that already has "actions.items[2]" goes on unchanged and
        // another one gets "actions.items[2]: " in front. The closing bracket belongs to the
        // searched text, so a mention of items[20] is not taken for items[2].
        if (std::string(error.what()).find(item) != std::string::npos)
        {
            throw;
        }
        RethrowWithNote(error, item + ": ", "");
    }
}

// Goes over the items twice: the first pass checks types and field values without touching the
// sequence, the second inserts inside a WholeEdit. Both passes use the same test for elements to
// pass over, and it has to stay the same, or the second could insert something the first never
// checked.
McpJson AddActionsToSequence(const McpJson& edit)
{
    const SequenceEdit target = ReadSequenceEdit(edit, true, "Invalid 'actionID' parameter");
    // Kept from before the first insertion: it is the default place to insert at, and the answer's
    // text speaks of the sequence as the caller knew it.
    const int32_t startCount = target.list->count;
    const int32_t base = edit.contains("atIndex") && edit["atIndex"].is_number() ? ReadInt32(edit["atIndex"]) : startCount;
    McpJson holder;
    const McpJson& items = ActionItems(edit, holder);
    for (size_t j = 0; j < items.size(); ++j)
    {
        const McpJson& element = items[j];
        if (!element.is_object() || !element.contains("typeID"))
        {
            continue;
        }
        // The cast makes a negative ID a large unsigned number, which is then looked up like any
        // other. The message casts it back, so a caller who sent -5 reads '-5' and not 4294967291.
        const uint32_t type = static_cast<uint32_t>(ReadInt32(element["typeID"]));
        if (!Tvr::IsRegisteredActionType(type))
        {
            FailInvalidParams("'" + std::to_string(static_cast<int32_t>(type)) +
                              "' is not a valid action ID: actions.items[" + std::to_string(j) +
                              "].typeID names no kind of action. Use a typeID that get_action_list gives.");
        }
        ValidateFields(element, type, target.object, j);
    }
    int32_t count = 0;
    std::vector<std::string> unstored;
    WholeEdit whole;
    for (size_t j = 0; j < items.size(); ++j)
    {
        const McpJson& element = items[j];
        if (!element.is_object() || !element.contains("typeID"))
        {
            continue;
        }
        const uint32_t type = static_cast<uint32_t>(ReadInt32(element["typeID"]));
        // Adding j keeps the given order: with an 'atIndex' of 2, three items go to 2, 3 and 4,
        // each behind the one inserted before it.
        const int32_t wanted = base + static_cast<int32_t>(j);
        Tvr::ActionList* list = Tvr::InsertActionIntoSequence(type, target.sequence, wanted < 0 ? -1 : wanted);
        if (list == nullptr)
        {
            continue;
        }
        // Counted after the null test, so the answer gives the number of actions really inserted.
        ++count;
        if (element.contains("fields") && element["fields"].is_array())
        {
            // Where the action landed: its wanted place, or the end when that was past it.
            const int32_t landed = wanted >= 0 && wanted < list->count ? wanted : list->count - 1;
            // The fields must go to the place where the action is now. In a sequence of 3 with an
            // 'atIndex' of 10, the first action lands at the end: list->count is then 4 and landed
            // is 3. With an 'atIndex' of 1, landed is 1. An exception from here leaves through
            // `whole`, which takes back the insertions too.
            ApplyActionFieldEntries(target.sequence, landed, target.object, element["fields"], unstored,
                                    "actions.items[" + std::to_string(j) + "].fields");
        }
    }
    // Has to come before CheckTextStored. A text that was not stored is reported as an error while
    // the edit stays, and a throw ahead of Done would abandon all of it.
    whole.Done();
    CheckTextStored(unstored);
    std::string added = "Added " + std::to_string(count) + " actions.";
    // A place outside the sequence appends: said, so the places read back are the ones the answer gives.
    const int32_t before = startCount;
    // Worked out from the count before the edit: with 3 actions, an 'atIndex' of 10 and two added,
    // the answer says they were appended at indexes 3 to 4. An 'atIndex' equal to the count is the
    // ordinary end of the sequence and gets no remark.
    if (count > 0 && (base < 0 || base > before))
    {
        added += " 'atIndex' " + std::to_string(base) + " is outside the sequence of " + std::to_string(before) +
                 " action(s), so they were appended at " +
                 (count == 1 ? "index " + std::to_string(before)
                             : "indexes " + std::to_string(before) + " to " + std::to_string(before + count - 1)) +
                 ".";
    }
    return McpJson::array({added});
}

// Here 'actions' is a plain array of positions, not the object with 'items' that the other two
// tools take. Every position is checked before the first deletion, so a bad one in the middle of
// the array leaves the sequence untouched.
McpJson RemoveActionsFromSequence(const McpJson& edit)
{
    const SequenceEdit target = ReadSequenceEdit(edit, false, "Invalid 'actionID' parameter");
    if (!edit.contains("actions") || !edit["actions"].is_array() || edit["actions"].empty())
    {
        ThrowToolError(kToolUserError, "'actions' must be a non-empty array of action indexes to delete.",
                       "Without it there is nothing to remove, and the call would report success having done nothing.",
                       "Pass the zero-based positions of the actions to delete, e.g. actions: [0, 1]. Read the current "
                       "positions with get_action_sequence.");
    }
    const int32_t actionCount = target.list->count;
    // A set, so that a position given twice is deleted once, and in descending order for the loop
    // below. [1, 3, 1] deletes 3 and then 1 and reports 2 removed; deleting 1 first would have
    // moved the action at 3 to 2.
    std::set<int32_t, std::greater<int32_t>> positions;
    for (const McpJson& entry : edit["actions"])
    {
        if (!entry.is_number())
        {
            ThrowToolError(kToolUserError, "'actions' entries must be action indexes, not objects.",
                           "This tool deletes by position in the sequence.",
                           "Pass zero-based indexes, e.g. actions: [0, 1].");
        }
        const int32_t position = ReadInt32(entry);
        // Compared with the count from before any deletion, which is what the caller's positions
        // refer to: with 4 actions, 0 to 3 are valid.
        if (position < 0 || position >= actionCount)
        {
            ThrowToolError(kToolUserError, "Action index " + std::to_string(position) + " is out of range.",
                           "The sequence has " + std::to_string(actionCount) +
                               " action(s), so that position does not exist and deleting it would do nothing.",
                           "Read the current positions with get_action_sequence.");
        }
        positions.insert(position);
    }
    // Highest first, so the lower positions stay where they were.
    for (const int32_t position : positions)
    {
        Tvr::DeleteAction(position, target.sequence);
    }
    // Set by hand, since no WholeEdit is used here: the deletions are not grouped, and each stays
    // an undo step of its own.
    EditApplied() = true;
    return McpJson::array({"Removed " + std::to_string(positions.size()) + " actions."});
}

// Only words the refusal; the caller has already found the item unusable. It never returns, so the
// code after the call can count on a valid index.
[[noreturn]] void RefuseActionIndex(const McpJson& element, size_t position, int32_t actionCount)
{
    const std::string path = "actions.items[" + std::to_string(position) + "]";
    // Tested in this order because 'index' may be looked up only in an object that has it; the
    // choice of message below follows the same order before it reads element["index"].
    const bool given = element.is_object() && element.contains("index");
    // For an empty sequence the range is given as "none", where the sum would read "0 to -1".
    const std::string range = actionCount > 0 ? "0 to " + std::to_string(actionCount - 1) : "none";
    ThrowToolError(kToolUserError,
                   !element.is_object()         ? "'" + path + "' is not an object."
                   : !given                     ? "'" + path + "' has no 'index'."
                   : element["index"].is_number() ? "'" + path + ".index' " + element["index"].dump() +
                                                        " is not an action of the sequence."
                                                  : "'" + path + ".index' is not a number.",
                   "Each item names the action it changes by its zero-based place; the sequence has " +
                       std::to_string(actionCount) + " action(s), so the valid indexes are " + range + ".",
                   "Read the places with get_action_sequence; add new actions with add_actions.");
}

// Checks all items first and then writes their fields, as adding does. The second pass uses the
// places found valid in the first, so it depends on field writes neither adding, removing nor
// moving actions of this sequence.
McpJson UpdateSequenceActions(const McpJson& edit)
{
    const SequenceEdit target = ReadSequenceEdit(edit, true, "Invalid 'actionID' parameter");
    McpJson holder;
    const McpJson& items = ActionItems(edit, holder);
    const int32_t actionCount = target.list->count;
    // Sets index only when the item has a numeric one, and returns true only for a place the
    // sequence has: with 4 actions, 3 passes while 4 and -1 do not. The count is the one read
    // before the edit.
    const auto inRange = [&](const McpJson& element, int32_t& index)
    {
        if (!element.is_object() || !element.contains("index") || !element["index"].is_number())
        {
            return false;
        }
        index = ReadInt32(element["index"]);
        return index >= 0 && index < actionCount;
    };
    for (size_t j = 0; j < items.size(); ++j)
    {
        const McpJson& element = items[j];
        int32_t index = 0;
        if (!inRange(element, index))
        {
            // An item that names no action of the sequence would change nothing and still read as done.
            RefuseActionIndex(element, j, actionCount);
        }
        // An item here gives no typeID, so the type whose fields are checked comes from the action
        // in place. The index is compared with this list's own count before descriptions is read.
        Tvr::ActionList* list = Tvr::GetActionSequenceInfo(target.sequence);
        const Tvr::ActionDescription* kind = list != nullptr && list->descriptions != nullptr && index < list->count
                                                 ? list->descriptions[index]
                                                 : nullptr;
        if (kind != nullptr && kind->description != nullptr)
        {
            ValidateFields(element, static_cast<uint32_t>(kind->description->typeIdentifier), target.object, j);
        }
    }
    int32_t count = 0;
    std::vector<std::string> unstored;
    WholeEdit whole;
    for (size_t j = 0; j < items.size(); ++j)
    {
        const McpJson& element = items[j];
        int32_t index = 0;
        // Every item passed this test in the first pass; it is run again for the index it fills
        // in.
        if (!inRange(element, index))
        {
            continue;
        }
        // Counts items and not distinct actions: two items for index 0 count as 2, and an item
        // without 'fields' counts as well.
        ++count;
        if (element.contains("fields") && element["fields"].is_array())
        {
            // A failure here leaves through `whole`, so fields already written for earlier items
            // of this edit are taken back with it.
            ApplyActionFieldEntries(target.sequence, index, target.object, element["fields"], unstored,
                                    "actions.items[" + std::to_string(j) + "].fields");
        }
    }
    // Before CheckTextStored for the same reason as when adding: an unstored text is reported, but
    // the other changes are kept.
    whole.Done();
    CheckTextStored(unstored);
    return McpJson::array({"Updated " + std::to_string(count) + " actions."});
}

// The answer is the array of sentences as JSON text, for example ["Added 2 actions."], in the same
// form for one sequence as for a batch.
McpJson AddActionsTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("add_actions");
    return TextContent(ForEachActionEdit(arguments, &AddActionsToSequence).dump());
}

McpJson RemoveActionsTool(const McpJson& arguments, const std::string&)
{
    // Comes before ForEachActionEdit, so a refusal for play mode carries no note about items.
    RejectInPlayMode("remove_actions");
    return TextContent(ForEachActionEdit(arguments, &RemoveActionsFromSequence).dump());
}

// Differs from the two tools above only in its name and its worker; batches, notes and the form of
// the answer are shared.
McpJson UpdateActionSequenceTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("update_action_sequence");
    return TextContent(ForEachActionEdit(arguments, &UpdateSequenceActions).dump());
}

} // namespace

// Each tool offers a single form and an 'items' form, so no parameter can be declared required.
// What a call really needs is checked by the workers, for example 'actionID' in ReadSequenceEdit.
void RegisterActionEditTools(McpProtocolServer& server)
{
    const std::string note = kTransientNote;
    // Describes one entry of 'items'. An entry goes to the same worker as the arguments of a
    // single call, so its keys have to be the ones that worker reads.
    McpJson addItem = McpJson::object();
    addItem["actionID"] = TypeSchema("string");
    addItem["gameObjectID"] = TypeSchema("string");
    addItem["actions"] = TypeSchema("object");
    addItem["atIndex"] = TypeSchema("integer");
    // The two flags of MakeActionItemsSchema are the reverse of those for update_action_sequence,
    // whose items name an existing action by 'index' where these name a kind by 'typeID'.
    server.registerTool(
        McpToolSchemaBuilder("add_actions")
            .setDescription("Add actions to an action sequence. " + note)
            .addSchemaParam("items",
                            "Array of per-sequence edits, each with 'actionID', 'gameObjectID', 'actions' and optional "
                            "'atIndex'. Rewiring many objects' handlers is then one call, not one per object. Items "
                            "are applied in order and are NOT atomic: a failing item names its index and leaves "
                            "earlier ones applied (an item refused part-way changes nothing itself). Omit when "
                            "editing one sequence.",
                            ObjectArraySchema(addItem), false)
            .addStringParam("actionID", "The ID of the action sequence to add actions to. Omit when using 'items'.",
                            false)
            .addStringParam("gameObjectID",
                            "The ID of the game object that owns the action sequence. Supply it per entry when using "
                            "'items'.",
                            false)
            .addObjectParam("actions",
                            "A description of the typeID and fields of the actions to add. Supply it per entry when "
                            "using 'items'.",
                            MakeActionItemsSchema(true, false), false)
            .addIntegerParam("atIndex", "The index to insert the actions.", 0, INT32_MAX, false)
            .build(),
        QueuedToolHandler(&AddActionsTool));

    // Used both for an entry of 'items' and for the top-level 'actions', so the two forms take the
    // same array of integers.
    McpJson positions = McpJson::object();
    positions["type"] = "array";
    positions["items"] = McpJson::object({{"type", "integer"}});
    McpJson removeItem = McpJson::object();
    removeItem["actionID"] = TypeSchema("string");
    removeItem["gameObjectID"] = TypeSchema("string");
    removeItem["actions"] = positions;
    // 'gameObjectID' is called optional only in this tool's text, in line with its worker, which
    // calls ReadSequenceEdit without withOwner.
    server.registerTool(
        McpToolSchemaBuilder("remove_actions")
            .setDescription("Delete actions from an action sequence. " + note)
            .addSchemaParam("items",
                            "Array of per-sequence removals, each with 'actionID', optional 'gameObjectID' and "
                            "'actions' (the indexes to delete). Not atomic across items. Omit when editing one "
                            "sequence.",
                            ObjectArraySchema(removeItem), false)
            .addStringParam("actionID",
                            "The ID of the action sequence to remove actions from. Omit when using 'items'.", false)
            .addStringParam("gameObjectID",
                            "Optional: the ID of the game object that owns the action sequence, as the other action "
                            "tools take it; when given it must name an object of the open scene.",
                            false)
            .addSchemaParam("actions",
                            "Zero-based positions of the actions to delete, e.g. [0, 1] -- positions in the sequence, "
                            "not typeIDs. Supply it per entry when using 'items'.",
                            positions, false)
            .build(),
        QueuedToolHandler(&RemoveActionsTool));

    // The same keys as for adding but for 'atIndex', since an update works on actions where they
    // stand.
    McpJson updateItem = McpJson::object();
    updateItem["actionID"] = TypeSchema("string");
    updateItem["gameObjectID"] = TypeSchema("string");
    updateItem["actions"] = TypeSchema("object");
    server.registerTool(
        McpToolSchemaBuilder("update_action_sequence")
            .setDescription(
                "Update fields on actions in an action sequence. Array-valued fields (maxArraySize > 0) take a JSON "
                "array of strings as the value; paired arrays like Case Statement's Values/Actions must be written "
                "with equal lengths. For ACTION_OBJECT array elements, pass existing sub-sequence IDs to keep them or "
                "\"0\" for new entries the engine should create, then re-query the action to learn the new IDs. "
                "Object-reference fields also accept the special tokens \"(this object)\", \"(current object)\", "
                "\"(parent object)\", \"(this layer folder)\", \"(none)\", and \"channel:<Name>\". Values read from a "
                "field can be written back as-is: JSON booleans are accepted for BOOLEAN fields, and the "
                "{\"variable\": ..., \"variableIdentifier\": ...} object a read returns for a piped numeric field is "
                "accepted in place of the bare variable name. " +
                note)
            .addSchemaParam("items",
                            "Array of per-sequence updates, each with 'actionID', 'gameObjectID' and 'actions'. Not "
                            "atomic across items. Omit when editing one sequence.",
                            ObjectArraySchema(updateItem), false)
            .addStringParam("actionID", "The ID of the action sequence to update. Omit when using 'items'.", false)
            .addStringParam("gameObjectID",
                            "The ID of the game object that owns the action sequence. Supply it per entry when using "
                            "'items'.",
                            false)
            .addObjectParam("actions",
                            "A description of the indexes and fields of the actions to modify. Supply it per entry "
                            "when using 'items'.",
                            MakeActionItemsSchema(false, true), false)
            .build(),
        QueuedToolHandler(&UpdateActionSequenceTool));
}
