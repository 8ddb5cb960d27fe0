// The data and project tools on the editor instance, where a client cannot look: the undo steps each edit
// records, batches that change nothing when one entry is wrong, the selection put back after a game
// object's variables were reached through it, and play mode refusing every editing tool by its name.
#include "editor/interface/EditorInterface.h"
#include "editor/shell/EditorShell.h"
#include "engine/scene/GameObject.h"
#include "mcp/McpTool.h"
#include "tests/mcp/McpToolFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
// Calls the tools by name with JSON arguments, as a client would, then checks the answer text
// against the editor's own state. Most checks are relative: a test notes Steps() or Saved() first,
// makes a call, and compares with that baseline, so the set-up calls before it do not count.
// Identifiers of created things are cut from the answers and passed to later calls as decimal
// strings. Refusals are mostly compared by how they begin, which leaves their later lines free to
// change.
class McpDataToolsTest : public McpTest::McpToolTest
{
protected:
    // Takes what follows the last space of the answer as the new list's identifier, so the answer
    // has to end with it. Without a space rfind gives npos, npos + 1 wraps to 0, and the whole
    // text would come back.
    std::string CreateList()
    {
        const std::string text = Ok("create_list", {{"name", "Table"}});
        return text.substr(text.rfind(' ') + 1);
    }
};

// Two objects are needed: the variable belongs to one while the other is selected. With the owner
// selected from the start, a tool that left its own selection behind would pass unnoticed.
TEST_F(McpDataToolsTest, GameObjectVariablesAreReachedThroughATemporarySelection)
{
    Tvr::Handle<Tvr::GameObject> owner = AddObject("Owner");
    Tvr::Handle<Tvr::GameObject> other = AddObject("Other");
    Tvr::SetSelection(other->GetUniqueID());
    // The tools take the persistent identifier as text, while the selection works with
    // GetUniqueID(); the two are not interchangeable.
    const std::string persistent = std::to_string(owner->GetPersistentIdentifier());

    const int32_t steps = Steps();
    const std::string created =
        Ok("create_variable",
           {{"name", "Mood"}, {"source", "game_object"}, {"persistentIdentifier", persistent}, {"value", 3}});
    // rfind(prefix, 0) can match at position 0 only, so it is a "starts with" check. It is an
    // ASSERT because the identifier for the delete call is cut from this same answer.
    ASSERT_EQ(created.rfind("Created variable 'Mood' with identifier: ", 0), 0u) << created;
    EXPECT_EQ(UndoTitle(), "Add Variable");
    EXPECT_EQ(Steps(), steps + 1) << "the variable with its first value is one step";
    // The count is asserted first, so that index 0 exists for the line after it and no second
    // object stayed selected.
    ASSERT_EQ(Tvr::GetSelectionCount(), 1);
    EXPECT_EQ(Tvr::GetSelectedObject(0), other->GetUniqueID());

    // Reading through the owner needs the same detour over the selection as writing, so the
    // selection is checked again after this query.
    const McpJson listed = McpJson::parse(
        Ok("get_variable_list", {{"persistentIdentifier", persistent}, {"source", "game_object"}, {"name", "Mood"}}));
    ASSERT_EQ(listed["totalMatches"], 1) << listed.dump();
    EXPECT_EQ(listed["items"][0]["name"], "Mood");
    EXPECT_EQ(listed["items"][0]["value"], 3.0);
    EXPECT_EQ(Tvr::GetSelectedObject(0), other->GetUniqueID());

    // A failing entry leaves the selection as it was too.
    EXPECT_EQ(Error("update_variable", {{"identifier", "1"}, {"source", "game_object"}, {"persistentIdentifier", "0"}}),
              NotFound("0"));
    EXPECT_EQ(Tvr::GetSelectedObject(0), other->GetUniqueID());
    // The identifier is the last word of the creation answer, the same cut CreateList makes.
    const std::string id = created.substr(created.rfind(' ') + 1);
    EXPECT_EQ(
        Ok("delete_variable", {{"identifier", id}, {"source", "game_object"}, {"persistentIdentifier", persistent}}),
        "OK");
    EXPECT_EQ(UndoTitle(), "Delete Variable");
    EXPECT_EQ(McpJson::parse(
                  Ok("get_variable_list", {{"persistentIdentifier", persistent}, {"name", "Mood"}}))["totalMatches"],
              0);
    EXPECT_EQ(Tvr::GetSelectedObject(0), other->GetUniqueID());
}

TEST_F(McpDataToolsTest, ListCellsUndoAsTheListDatabaseGroupsThem)
{
    // Three rows and two added columns give a 3 by 3 list: the refusals further down count 3
    // columns, so a new list already has one.
    const std::string list = CreateList();
    for (int i = 0; i < 3; ++i)
    {
        Ok("add_list_row", {{"listIdentifier", list}});
    }
    Ok("add_list_column", {{"listIdentifier", list}});
    Ok("add_list_column", {{"listIdentifier", list}});

    // The baseline is taken after the set-up, so it holds the full 3 by 3 list without the texts.
    std::string before = Saved();
    int32_t steps = Steps();
    // The entries lie on the diagonal, so each writes a cell of its own and none hides another's
    // result.
    const McpJson texts = {{"listIdentifier", list},
                           {"entries",
                            {{{"row", 0}, {"column", 0}, {"entryType", "string"}, {"stringValue", "a"}},
                             {{"row", 1}, {"column", 1}, {"entryType", "string"}, {"stringValue", "b"}},
                             {{"row", 2}, {"column", 2}, {"entryType", "string"}, {"stringValue", "c"}}}}};
    EXPECT_EQ(Ok("set_list_entry", texts), "Set 3 list entries.");
    EXPECT_EQ(Steps(), steps + 1) << "text cells of one list merge into one step";
    ExpectUndoRedo(before, "three text cells");

    // Counted afresh, because the undo and redo check has just moved through the history.
    steps = Steps();
    // Without 'entryType' an entry is a number taken from 'value'. The cells are the ones the
    // texts were written to.
    const McpJson numbers = {{"listIdentifier", list},
                             {"entries",
                              {{{"row", 0}, {"column", 0}, {"value", 1}},
                               {{"row", 1}, {"column", 1}, {"value", 2}},
                               {{"row", 2}, {"column", 2}, {"value", 3}}}}};
    EXPECT_EQ(Ok("set_list_entry", numbers), "Set 3 list entries.");
    // The batch has the same shape as the one with texts, so it is the type of the cells that
    // decides between one step and three.
    EXPECT_EQ(Steps(), steps + 3) << "every number cell is a step of its own";

    // One wrong cell: nothing is written.
    before = Saved();
    // Both baselines are renewed here; the saved one also serves every refusal up to the end of
    // the table and the loop after it.
    steps = Steps();
    // Only the last entry is spoiled. A tool that checked and wrote entry by entry would have
    // handled entries 0 and 1 before meeting the bad one.
    McpJson wrong = numbers;
    wrong["entries"][2]["entryType"] = "text";
    EXPECT_EQ(Error("set_list_entry", wrong).rfind("USER_ERROR: entries[2] has invalid 'entryType' 'text'.", 0), 0u);
    EXPECT_EQ(Steps(), steps);
    EXPECT_TRUE(before == Saved());

    // A row or column the list does not have is an error naming the argument and the list's size, never a
    // success that wrote nothing or grew the list; in a batch the good cells before it are not written
    // either. An index past 32 bits is refused rather than wrapped onto row 0.
    const struct
    {
        const char* tool;
        McpJson arguments;
        // The start of the expected message: some cases spell out the reason and the remedy,
        // others stop after the first line.
        const char* refusal;
    } kPastTheEnd[] = {
        {"set_list_entry",
         {{"row", 3}, {"column", 0}, {"value", 1}},
         "USER_ERROR: 'row' (3) is not in the list.\nWhy: the list has 3 rows, numbered from 0 to 2.\nFix: pass a row "
         "from 0 to 2, or add one with add_list_row first."},
        {"set_list_entry",
         {{"row", 0}, {"column", 3}, {"value", 1}},
         "USER_ERROR: 'column' (3) is not in the list.\nWhy: the list has 3 columns, numbered from 0 to 2.\nFix: "
         "pass a column from 0 to 2, or add one with add_list_column first."},
        {"set_list_entry",
         {{"entries", {{{"row", 0}, {"column", 0}, {"value", 7}}, {{"row", 0}, {"column", 9}, {"value", 7}}}}},
         "USER_ERROR: 'entries[1].column' (9) is not in the list."},
        {"remove_list_row", {{"row", 99}}, "USER_ERROR: 'row' (99) is not in the list.\nWhy: the list has 3 rows"},
        {"set_list_column_name", {{"column", 3}, {"name", "D"}}, "USER_ERROR: 'column' (3) is not in the list."},
    };
    for (const auto& entry : kPastTheEnd)
    {
        // The table is const and leaves out the list, so each case is copied and given the
        // identifier here.
        McpJson arguments = entry.arguments;
        arguments["listIdentifier"] = list;
        EXPECT_EQ(Error(entry.tool, arguments).rfind(entry.refusal, 0), 0u) << entry.tool << " " << arguments.dump();
    }
    // One value for each way to miss a row index: negative, too large, fractional, and text.
    // 4294967296 is 2^32, whose low 32 bits are all 0, and row 0 exists, so a plain cast would
    // remove a real row.
    for (const McpJson& row : {McpJson(-1), McpJson(4294967296LL), McpJson(0.5), McpJson("0")})
    {
        EXPECT_EQ(Error("remove_list_row", {{"listIdentifier", list}, {"row", row}})
                      .rfind("USER_ERROR: 'remove_list_row' argument 'row' must be ", 0),
                  0u)
            << row.dump();
    }
    // 2147483647 is the largest int32_t. The same limit has to hold for the cell tool, where a
    // wrapped index would overwrite the first row.
    EXPECT_EQ(Error("set_list_entry", {{"listIdentifier", list}, {"row", 4294967296LL}, {"column", 0}, {"value", 1}})
                  .rfind("USER_ERROR: 'set_list_entry' argument 'row' must be a number from 0 to 2147483647", 0),
              0u);
    // Compared with the state from before the wrong batch, so this covers all refusals since. The
    // good cell of the 'entries[1].column' case, for example, would have turned the 1 at row 0,
    // column 0 into a 7.
    EXPECT_TRUE(before == Saved());
    // Column 2 is the last valid index, so this shows the limit is not one too strict after 3 was
    // refused.
    EXPECT_EQ(Ok("set_list_column_name", {{"listIdentifier", list}, {"column", 2}, {"name", "Z"}}), "OK");
    // Columns that were never named are listed by their number counted from 1, although the tools
    // index them from 0.
    EXPECT_EQ(McpJson::parse(Ok("get_list_contents", {{"listIdentifier", list}}))["columnNames"],
              McpJson::parse(R"(["1","2","Z"])"));
}

// The list starts with one row and is widened to three columns afterwards, so each row added later
// gives a value for the first cell only and has two cells to fill up.
TEST_F(McpDataToolsTest, ListRowsInsertWhereAskedAndPadToTheWidestRow)
{
    const std::string list = CreateList();
    Ok("add_list_row", {{"listIdentifier", list}, {"value", 1}});
    Ok("add_list_column", {{"listIdentifier", list}});
    Ok("add_list_column", {{"listIdentifier", list}});
    const struct
    {
        McpJson arguments;
        // The index at which the new row is expected once it has been added.
        int32_t row;
    } rows[] = {
        {{{"value", 7}}, 1},                    // appended
        {{{"value", 8}, {"beforeRow", 0}}, 0},  // at the top
        {{{"value", 9}, {"beforeRow", -5}}, 3}, // every negative index appends
        {{{"value", 4}, {"beforeRow", 99}}, 4}, // past the end: appended
    };
    // The cases build on each other, so their order matters. By first cell the rows go from 1 to
    // 1,7, then 8,1,7, then 8,1,7,9 and last 8,1,7,9,4, which gives the expected indexes 1, 0, 3
    // and 4.
    for (const auto& row : rows)
    {
        McpJson arguments = row.arguments;
        arguments["listIdentifier"] = list;
        EXPECT_EQ(Ok("add_list_row", arguments), "OK");
        const McpJson contents = McpJson::parse(Ok("get_list_contents", {{"listIdentifier", list}}));
        const McpJson& cells = contents["rows"][row.row];
        // One value was passed, yet the row must be as wide as the list.
        EXPECT_EQ(cells.size(), 3u) << arguments.dump();
        EXPECT_EQ(cells[0]["value"], arguments["value"].get<double>()) << arguments.dump() << contents.dump();
        // The last cell was not given by the call: padding is the number 0, not a missing value or
        // a text.
        EXPECT_EQ(cells[2]["value"], 0.0);
    }
    // A fraction or a text is no row index.
    for (const McpJson& beforeRow : {McpJson(1.9), McpJson("0")})
    {
        // Cut down to an integer, 1.9 would insert before row 1, so it has to be refused rather
        // than rounded. The prefix ends early because the rest of the wording is not pinned here.
        EXPECT_EQ(Error("add_list_row", {{"listIdentifier", list}, {"value", 1}, {"beforeRow", beforeRow}})
                      .rfind("USER_ERROR: 'add_list_row' argument 'beforeRow' must be a", 0),
                  0u)
            << beforeRow.dump();
    }
}

// An identifier that names no list or variable of the source fails the call instead of answering "OK".
TEST_F(McpDataToolsTest, UnknownListsAndVariablesFailNamingTheIdentifier)
{
    // Created without a 'source', so the case that looks for it in "project" passes an identifier
    // that is real but belongs elsewhere. The last call repeats that one without the source and
    // succeeds, which shows the source made the difference.
    const std::string list = CreateList();
    const struct
    {
        const char* tool;
        McpJson arguments;
        const char* message;
    } cases[] = {
        {"get_list_contents", {{"listIdentifier", "424242"}}, "USER_ERROR: List not found: 424242\n"},
        {"rename_list", {{"listIdentifier", "424242"}, {"name", "X"}}, "USER_ERROR: List not found: 424242\n"},
        {"add_list_row", {{"listIdentifier", list}, {"source", "project"}}, "USER_ERROR: List not found: "},
        {"update_variable",
         {{"identifier", "424242"}, {"source", "scene"}, {"value", 1}},
         "USER_ERROR: Variable not found: 424242\n"},
        {"delete_variable", {{"identifier", "424242"}, {"source", "project"}}, "USER_ERROR: Variable not found: "},
    };
    for (const auto& c : cases)
    {
        // Call gives the error flag and the text separately, so a tool that answers "OK" is
        // reported by its name along with what it said.
        const McpTest::ToolResult result = Call(c.tool, c.arguments);
        EXPECT_TRUE(result.isError) << c.tool;
        EXPECT_EQ(result.text.rfind(c.message, 0), 0u) << c.tool << ": " << result.text;
    }
    EXPECT_EQ(Ok("add_list_row", {{"listIdentifier", list}}), "OK") << "the list of its own source is found";
}

// The first batch has a good entry before a bad one, so a write made before all entries were
// checked would leave the key "One" behind.
TEST_F(McpDataToolsTest, TextDatabaseBatchesWriteAllOrNothing)
{
    int32_t steps = Steps();
    EXPECT_EQ(Error("set_text_database_value",
                    {{"entries", {{{"key", "One"}, {"value", "1"}}, {{"key", "Two"}, {"value", 2}}}}}),
              "USER_ERROR: entries[1] has a non-string 'value'.");
    EXPECT_EQ(Steps(), steps);
    // Asks the database itself, since an unchanged step count alone would not rule out a write
    // that was not recorded.
    EXPECT_FALSE(Tvr::HasTextDatabaseKey("Default", "One"));
    // A missing 'value' is allowed and stores the empty text; only a value that is present and not
    // a string is refused.
    EXPECT_EQ(Ok("set_text_database_value", {{"entries", {{{"key", "One"}, {"value", "1"}}, {{"key", "Two"}}}}}),
              "Set 2 key(s) in database 'Default'");
    // Each key of a batch is a step of its own, unlike repeated writes of the same key further
    // down.
    EXPECT_EQ(Steps(), steps + 2);
    EXPECT_STREQ(Tvr::GetTextDatabaseText("Default", "Two"), "");
    steps = Steps();
    // The last key written before this was "Two", so this write opens a new step, and the next
    // one, to the same key, joins it.
    Ok("set_text_database_value", {{"key", "One"}, {"value", "uno"}});
    Ok("set_text_database_value", {{"key", "One"}, {"value", "eins"}});
    EXPECT_EQ(Steps(), steps + 1) << "repeated writes of one key are one step";
    EXPECT_EQ(Ok("remove_text_database_key", {{"key", "One"}}), "Removed key 'One' from all text databases");
    EXPECT_EQ(UndoTitle(), "Remove text");
    // A single undo takes back the removal only, so the text is the last one written, "eins", and
    // not "uno" or "1".
    mUndo->Undo();
    EXPECT_STREQ(Tvr::GetTextDatabaseText("Default", "One"), "eins");
}

TEST_F(McpDataToolsTest, ProjectTitleChangesMergeAndOtherSettingsDoNot)
{
    int32_t steps = Steps();
    Ok("set_project_settings", {{"title", "A"}});
    Ok("set_project_settings", {{"title", "AB"}});
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(UndoTitle(), "Change Title");
    Ok("set_project_settings", {{"gridUnits", 8}});
    Ok("set_project_settings", {{"gridUnits", 16}});
    // Still counted from the first baseline: one step for both titles and one for each grid
    // change, 1 + 2 = 3.
    EXPECT_EQ(Steps(), steps + 3);
    EXPECT_EQ(UndoTitle(), "Change Project Settings");
    steps = Steps();
    // The tool answers with the current settings, so an empty call doubles as a read and returns
    // the 16 set before.
    EXPECT_EQ(McpJson::parse(Ok("set_project_settings"))["gridUnits"], 16);
    EXPECT_EQ(Steps(), steps) << "a call without settings records nothing";
}

// The count has to match IdentityName, which has a name for the indexes 0 and 1. Both are plain
// functions because the editor takes them as pointers.
int32_t TwoIdentities()
{
    return 2;
}

// Returns string literals, so the pointers stay valid however long a caller keeps them.
const char* IdentityName(int32_t index)
{
    return index == 0 ? "Developer ID Application: Night Sea (AB12)" : "Developer ID Application: Other (CD34)";
}

TEST_F(McpDataToolsTest, SigningTakesTheHostsCertificateNamesAndKeepsCheckingAStoredFlag)
{
    // Has to come before the target is created, since the identity passed there is looked up among
    // these names.
    Tvr::SetSigningIdentityCallbacks(&TwoIdentities, &IdentityName);
    const McpJson target = McpJson::parse(Ok(
        "create_export_target",
        {{"type", "macos"}, {"signEnabled", true}, {"signingIdentity", "developer id application: night sea (ab12)"}}));
    // Type and certificate are matched without regard to case, but the answer carries the proper
    // spelling of both.
    EXPECT_EQ(target["type"], "macOS");
    EXPECT_EQ(target["signEnabled"], true);
    EXPECT_EQ(target["signingIdentity"], IdentityName(0)) << "stored as the host lists it";
    EXPECT_EQ(McpJson::parse(Ok("get_project_settings"))["signingIdentities"],
              McpJson::array({IdentityName(0), IdentityName(1)}));
    const std::string identifier = target["identifier"];
    // The refusal offers the names in the order of their indexes, each in quotes.
    EXPECT_EQ(
        Error("update_export_target", {{"identifier", identifier}, {"signingIdentity", "Nobody"}}),
        std::string("USER_ERROR: 'Nobody' is not a Developer ID certificate in this Mac's keychain.\nWhy: Signing "
                    "needs a Developer ID certificate from the keychain.\nFix: Pass 'signingIdentity' as one of: \"") +
            IdentityName(0) + "\", \"" + IdentityName(1) + "\".");

    // Without the certificates a target that signs refuses every update, even of its name alone.
    Tvr::SetSigningIdentityCallbacks(nullptr, nullptr);
    // The call changes only the name, but the stored target still signs, so its stored certificate
    // is looked up again and is no longer found.
    EXPECT_EQ(Error("update_export_target", {{"identifier", identifier}, {"name", "Mac"}})
                  .rfind(std::string("USER_ERROR: '") + IdentityName(0) + "' is not a Developer ID certificate", 0),
              0u);
    // Turning signing off in the same call is enough: the target is judged as the call would leave
    // it, not as it was stored. Otherwise a target whose certificate is gone could not be changed
    // at all.
    EXPECT_EQ(McpJson::parse(Ok("update_export_target",
                                {{"identifier", identifier}, {"signEnabled", false}, {"name", "Mac"}}))["name"],
              "Mac");
}

TEST_F(McpDataToolsTest, PlayModeRefusesEveryEditingToolByName)
{
    // Kept by hand: a new editing tool is covered only once its name is added here.
    const char* const tools[] = {"create_variable",
                                 "update_variable",
                                 "delete_variable",
                                 "create_list",
                                 "delete_list",
                                 "rename_list",
                                 "add_list_row",
                                 "remove_list_row",
                                 "add_list_column",
                                 "set_list_column_name",
                                 "set_list_entry",
                                 "set_text_database_value",
                                 "set_text_database_comment",
                                 "remove_text_database_key",
                                 "rename_text_database_key",
                                 "set_project_settings",
                                 "create_clock",
                                 "update_clock",
                                 "delete_clock",
                                 "create_virtual_button",
                                 "update_virtual_button",
                                 "delete_virtual_button",
                                 "create_virtual_axis",
                                 "update_virtual_axis",
                                 "delete_virtual_axis",
                                 "create_achievement",
                                 "update_achievement",
                                 "delete_achievement",
                                 "create_export_target",
                                 "update_export_target",
                                 "delete_export_target",
                                 "new_scene",
                                 "open_scene",
                                 "add_actions",
                                 "remove_actions",
                                 "update_action_sequence"};
    // Copied by name before play mode starts, so that the loop can build arguments from each
    // tool's own schema.
    std::map<std::string, McpJson> schemas;
    for (const McpTool& tool : mServer->listTools())
    {
        schemas[tool.name] = tool.inputSchema;
    }
    EditorShell::Get().playing = true;
    for (const char* tool : tools)
    {
        // Every declared argument of a shape no handler takes, where the schema leaves the shape to the
        // handler: the play-mode refusal still comes before the handler reads any of them.
        McpJson arguments = McpJson::object();
        // A name the server does not list gets a null entry from operator[], and value() throws on
        // null, so a misspelled tool fails the test.
        const McpJson properties = schemas[tool].value("properties", McpJson::object());
        for (const auto& property : properties.items())
        {
            // A property that declares no type reads as the empty text and is left out.
            const std::string type = property.value().value("type", "");
            if (type == "object" || type == "array")
            {
                // For an array property this is the wrong type altogether, for an object one a key
                // it does not know.
                arguments[property.key()] = McpJson::object({{"wrong", true}});
            }
        }
        const std::string text = Error(tool, arguments);
        EXPECT_EQ(text.rfind(std::string("STATE_ERROR: ") + tool + " is disabled in play mode.\n", 0), 0u) << text;
    }
    // Tested apart from the table because its refusal describes the action and does not name the
    // tool.
    EXPECT_EQ(Error("save_scene").rfind("STATE_ERROR: Saving the scene is disabled in play mode.\n", 0), 0u);
    // The queries still answer.
    EXPECT_FALSE(Call("get_project_settings").isError);
    // The shell is reached through a static Get(), so the flag is put back rather than left on for
    // whatever runs next.
    EditorShell::Get().playing = false;
}
} // namespace
