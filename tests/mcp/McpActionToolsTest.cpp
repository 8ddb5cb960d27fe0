// The action tools on real sequences of the editor instance: the catalogue and its filters, a sequence
// listed with its sub-sequences depth first, and actions added, removed and updated
// with every batch checked before anything changes and one undo step per change.
#include "engine/components/ActionLibraryComponent.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/sequence/Action.h"
#include "engine/sequence/ActionSequence.h"
#include "tests/mcp/McpToolFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The ids of the kinds used by more than one line below; the tools are sent them as JSON numbers,
// and the first test shows that the same id sent as text is refused.
constexpr uint32_t kWait = Tvr::MakeTypeID("ATWT");
constexpr uint32_t kQuit = Tvr::MakeTypeID("QUIT");
constexpr uint32_t kNotes = Tvr::MakeTypeID("NTSA");
constexpr uint32_t kRepeat = Tvr::MakeTypeID("ATRP");
constexpr uint32_t kAnimate = Tvr::MakeTypeID("ANAC");

// Gives each test a fresh "Hero" object whose library holds one sequence, "Main", with Wait, Quit,
// Wait at positions 0 to 2. The indexes and counts written out in the tests rest on these three:
// an action appended by a test is at index 3, the next at 4. The two Waits share a name, so a list
// of names alone can't tell which of them was removed.
class McpActionToolsTest : public McpTest::McpToolTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because AddObject is a helper of the base fixture and
        // the lines after it build on its result.
        McpToolTest::SetUp();
        mObject = AddObject("Hero");
        Tvr::Handle<Tvr::ActionLibraryComponent> library = mObject->AddComponent<Tvr::ActionLibraryComponent>();
        library->AddAction("Main");
        mSequence = library->GetAction("Main");
        for (uint32_t type : {kWait, kQuit, kWait})
        {
            // Id() reads mSequence, so the handle has to be set before this loop. A fatal failure
            // here ends the set-up, and the test framework then skips the test body rather than
            // run it on a shorter sequence.
            ASSERT_NE(nullptr, Tvr::AddActionToSequence(type, Id()));
        }
    }
    // A sequence is named by its unique identifier, while Owner() names the object by its
    // persistent one. The two are not interchangeable: SequenceQueryErrors passes Owner() as an
    // 'actionID' and expects a refusal.
    uint64_t Id() const { return mSequence.Get()->GetUniqueID(); }
    std::string IdText() const { return std::to_string(Id()); }
    std::string Owner() const { return std::to_string(mObject->GetPersistentIdentifier()); }
    // Reads the records of the sequence directly instead of asking get_action_sequence, so that
    // what an editing tool did is checked without relying on another tool.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Tvr::ActionSequence::ActionRecord& record : mSequence->GetRecords())
        {
            names.push_back(record.action->GetDisplayName());
        }
        return names;
    }
    // Builds the arguments shared by add_actions and update_action_sequence. The items must be an
    // array of objects and go in under 'actions.items', since a bare array in 'actions' is
    // refused. Callers may add further keys to the result, as the add test does with 'atIndex'.
    McpJson Edit(const McpJson& items) const
    {
        return {{"actionID", IdText()}, {"gameObjectID", Owner()}, {"actions", {{"items", items}}}};
    }

    Tvr::Handle<Tvr::GameObject> mObject;
    Tvr::Handle<Tvr::ActionSequence> mSequence;
};

TEST_F(McpActionToolsTest, CatalogueFiltersByTypeAndNameAndMarksConfigurableWaits)
{
    // The answer is JSON carried as text, so it is parsed before its members can be checked.
    const McpJson animate = McpJson::parse(Ok("get_action_list", {{"typeID", kAnimate}}));
    ASSERT_EQ(animate["totalMatches"], 1);
    const McpJson& record = animate["items"][0];
    EXPECT_EQ(record["typeID"], kAnimate);
    EXPECT_EQ(record["waitType"], "configurable");
    // The wait switch is the kind's own 'WAIT' field, listed once under its name.
    std::vector<McpJson> waits;
    // The loop gathers all matches instead of stopping at the first, so that a wait switch listed
    // twice fails the size check below.
    for (const McpJson& field : record["fields"])
    {
        if (field["id"] == 1463896404)
        {
            waits.push_back(field);
        }
    }
    ASSERT_EQ(waits.size(), 1u) << record.dump();
    // The whole record is compared, so an extra or missing key fails as well as a wrong value.
    EXPECT_EQ(waits[0], McpJson::parse(R"({"name":"Wait for completion","id":1463896404,"type":"BOOLEAN"})"));

    const McpJson quit = McpJson::parse(Ok("get_action_list", {{"typeID", kQuit}}));
    ASSERT_EQ(quit["totalMatches"], 1);
    EXPECT_NE(quit["items"][0]["waitType"], "configurable");
    for (const McpJson& field : quit["items"][0]["fields"])
    {
        // The id is that of the wait switch looked for above: a kind whose wait is not
        // configurable must not list one.
        EXPECT_NE(field["id"], 1463896404);
    }
    // A typeID that is not a number is refused; the name filter ignores case.
    EXPECT_EQ(Error("get_action_list", {{"typeID", std::to_string(kQuit)}})
                  .rfind("USER_ERROR: 'get_action_list' argument 'typeID' must be a whole number, got a string.", 0),
              0u);
    // A search backwards from position 0 can match only at the very start, so comparing its result
    // with 0 means "begins with". The rest of the message is left open.
    EXPECT_EQ(Error("get_action_list", {{"name", 5}}).rfind("USER_ERROR: 'get_action_list' argument 'name'", 0), 0u);
    const McpJson all = McpJson::parse(Ok("get_action_list", McpJson::object()));
    EXPECT_GT(all["totalMatches"].get<int>(), 10);
    // Without a 'limit' a page holds 25 records. They are numbers 0 to 24, so 'nextOffset' gives
    // 25 as the place where the next page starts.
    EXPECT_EQ(all["items"].size(), 25u);
    EXPECT_EQ(all["nextOffset"], 25);
    // The larger limit lets up to 100 matches be checked instead of only the first page of 25.
    const McpJson named = McpJson::parse(Ok("get_action_list", {{"name", "wAIT"}, {"limit", 100}}));
    ASSERT_GT(named["totalMatches"].get<int>(), 0);
    for (const McpJson& item : named["items"])
    {
        std::string name = item["name"];
        for (char& c : name)
        {
            // The cast to unsigned char is needed because std::tolower has undefined behaviour for
            // a negative value, which a plain char may hold.
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        EXPECT_NE(name.find("wait"), std::string::npos) << name;
    }
}

// Builds three levels, Main with a Repeat, that Repeat's sequence with another Repeat, and a Quit
// in the innermost, then lists them without and with 'getSubActions'.
TEST_F(McpActionToolsTest, SequenceListsEachSubSequenceAfterItsParent)
{
    Tvr::ActionList* list = Tvr::AddActionToSequence(kRepeat, Id());
    ASSERT_NE(nullptr, list);
    // The new action was appended, so it is the last of the list: with the three of the set-up,
    // count is 4 and last is 3.
    const int32_t last = list->count - 1;
    const StructDescription* description = list->descriptions[last]->description;
    uint64_t child = 0;
    for (int32_t k = 0; k < description->fieldCount; ++k)
    {
        // The field array runs parallel to the description's fields, so index k picks the type in
        // one and the value in the other. For a field of this type the value is the identifier of
        // the sub-sequence.
        if (description->fields[k].type == FieldType::ActionObject)
        {
            child = list->fields[last][k].value.identifier;
        }
    }
    // This must be fatal: child is used as the parent of the next insertion, and it is still 0 if
    // the kind had no sequence field.
    ASSERT_TRUE(Tvr::IsActionSequence(child));
    // A Repeat inside the sub-sequence: its own sub-sequence comes after it, depth first.
    Tvr::ActionList* inner = Tvr::AddActionToSequence(kRepeat, child);
    ASSERT_NE(nullptr, inner);
    uint64_t grandchild = 0;
    // The inner Repeat is the first action put into this sub-sequence, hence position 0 and not
    // the last position computed for the outer one.
    const StructDescription* innerKind = inner->descriptions[0]->description;
    for (int32_t k = 0; k < innerKind->fieldCount; ++k)
    {
        if (innerKind->fields[k].type == FieldType::ActionObject)
        {
            grandchild = inner->fields[0][k].value.identifier;
        }
    }
    ASSERT_NE(nullptr, Tvr::AddActionToSequence(kQuit, grandchild));

    const McpJson flat = McpJson::parse(Ok("get_action_sequence", {{"actionID", IdText()}, {"gameObjectID", Owner()}}));
    // One entry only: the Repeat's own sequence is left out unless it is asked for.
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat[0][0], IdText());
    // An entry is a pair of the sequence's id as text and its actions as JSON text inside the
    // JSON, which takes a second parse.
    const McpJson actions = McpJson::parse(flat[0][1].get<std::string>());
    ASSERT_EQ(actions.size(), 4u);
    // An action is an object keyed by its display name, and the value under that key is an array
    // whose first element holds the fields.
    EXPECT_TRUE(actions[0].contains("Wait"));
    EXPECT_TRUE(actions[0]["Wait"][0].contains("fields"));

    const McpJson deep = McpJson::parse(
        Ok("get_action_sequence", {{"actionID", IdText()}, {"gameObjectID", Owner()}, {"getSubActions", true}}));
    std::vector<std::string> listed;
    for (const McpJson& entry : deep)
    {
        listed.push_back(entry[0]);
    }
    // Comparing the whole list checks the order and also that no sequence appears twice.
    EXPECT_EQ(listed, (std::vector<std::string>{IdText(), std::to_string(child), std::to_string(grandchild)}));
}

TEST_F(McpActionToolsTest, SequenceQueryErrors)
{
    const std::string notASequence =
        "'actionID' " + Owner() +
        " is not an action sequence.\nWhy: Action-sequence ids are their own kind of identifier: they are not game "
        "object persistent identifiers, and they are transient -- they change across a save/load and whenever an "
        "object is rebuilt.\nFix: Read the current id from get_game_object_components_list (an Event component's "
        "sequence) or from get_action_sequence, and re-query rather than caching it.";
    // Each row has one thing wrong, and the full message is compared, not just its beginning, so a
    // change of wording in the tool has to be made here too.
    const struct
    {
        McpJson arguments;
        std::string text;
    } rows[] = {
        {{{"gameObjectID", "1"}}, "USER_ERROR: Missing 'actionID' parameter"},
        {{{"actionID", IdText()}}, "USER_ERROR: Missing 'gameObjectID' parameter"},
        {{{"actionID", Owner()}, {"gameObjectID", Owner()}}, "USER_ERROR: " + notASequence},
        {{{"actionID", IdText()}, {"gameObjectID", "12345"}},
         "USER_ERROR: Invalid 'gameObjectID' parameter: no such object"},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(Error("get_action_sequence", row.arguments), row.text) << row.arguments.dump();
    }
}

TEST_F(McpActionToolsTest, AddChecksTheWholeBatchThenInsertsEachAsOneStep)
{
    const int32_t steps = Steps();
    // The first item is valid and the second is not. An unchanged step count and three names
    // afterwards show that the first was not inserted before the second was looked at.
    EXPECT_EQ(Error("add_actions", Edit({{{"typeID", kNotes}}, {{"typeID", 1234}}})),
              "USER_ERROR: '1234' is not a valid action ID: actions.items[1].typeID names no kind of action. Use a "
              "typeID that get_action_list gives. Nothing was changed by this call.");
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Names().size(), 3u);

    McpJson edit = Edit({{{"typeID", kNotes}}, McpJson::object(), {{"typeID", kQuit}}});
    // Each item goes to atIndex plus its own position in the batch. Notes is item 0 and goes to
    // index 0, giving Notes, Wait, Quit, Wait; Quit is item 2 and goes to index 2. Had the empty
    // item not counted, Quit would have gone to index 1, ahead of the first Wait.
    edit["atIndex"] = 0;
    EXPECT_EQ(Ok("add_actions", edit), R"(["Added 2 actions."])");
    // The element without a typeID is skipped but keeps its place in the positions.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Notes", "Wait", "Quit", "Quit", "Wait"}));
    EXPECT_EQ(Steps(), steps + 2);
    edit["atIndex"] = 10;
    // The sequence now has five actions, so 10 is past its end and the batch is appended. Here the
    // empty item leaves no gap: the two actions get indexes 5 and 6, which makes seven in all.
    EXPECT_EQ(Ok("add_actions", edit), R"(["Added 2 actions. 'atIndex' 10 is outside the sequence of 5 action(s), )"
                                       R"(so they were appended at indexes 5 to 6."])");
    EXPECT_EQ(Names().back(), "Quit");
    EXPECT_EQ(Names().size(), 7u);

    EXPECT_EQ(Error("add_actions", {{"actionID", IdText()}, {"gameObjectID", Owner()}, {"actions", McpJson::array()}}),
              "USER_ERROR: 'actions' must be an object containing an 'items' array. Nothing was changed by this "
              "call.\nWhy: Any other shape matches "
              "nothing here, so the write would be discarded while the call still reported success.\nFix: Pass "
              "actions: {\"items\": [ ... ]} -- not a bare array, and not an object keyed by index.");
}

TEST_F(McpActionToolsTest, AnAddRefusedWhileWritingLeavesTheSequenceAndTheHistoryAsTheyWere)
{
    // The column by name is checked against the list's columns only as it is written, after the first action
    // was inserted and written.
    constexpr uint32_t kManipulateList = Tvr::MakeTypeID("ATML");
    const int32_t steps = Steps();
    // The operation is given by number here and by the text of a choice in the next item; both
    // forms are accepted for such a field.
    const McpJson fine = {{"typeID", kManipulateList},
                          {"fields", {{{"fieldID", Tvr::MakeTypeID("MLOP")}, {"value", 4}}}}};
    const McpJson refused = {{"typeID", kManipulateList},
                             {"fields",
                              {{{"fieldID", Tvr::MakeTypeID("MLOP")}, {"value", "Remove Cell"}},
                               {{"fieldID", Tvr::MakeTypeID("COLN")}, {"value", "Price"}}}}};
    // The answer says so: nothing of it stays.
    const std::string refusal = Error("add_actions", Edit({fine, refused}));
    EXPECT_EQ(refusal.rfind("USER_ERROR: 'Price' is not one of the choices for 'Column by name' (fieldID " +
                                std::to_string(Tvr::MakeTypeID("COLN")) +
                                ", DYNAMIC_STRINGLIST). Nothing was changed by this call.\nWhy: ",
                            0),
              0u)
        << refusal;
    // The first item had already been inserted and written when the second was refused, so this
    // checks that it was taken back, and the next line that its steps left the history too.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Wait", "Quit", "Wait"}));
    EXPECT_EQ(Steps(), steps);
    // The item that stood first in the refused batch goes through when sent twice, so the refusal
    // came from the second item alone.
    EXPECT_EQ(Ok("add_actions", Edit({fine, fine})), R"(["Added 2 actions."])");
    // Two items with one insertion and one write each give 2 * 2 = 4 steps. Items without fields
    // cost one step each, as in the test above.
    EXPECT_EQ(Steps(), steps + 4) << "each insertion and each written action is a step of its own";
}

TEST_F(McpActionToolsTest, RemoveDeletesDistinctPositionsFromTheTop)
{
    const int32_t steps = Steps();
    // Index 3 is one past the last of three actions. Index 0 is valid, yet it must not be deleted
    // either, because the list is checked as a whole first.
    EXPECT_EQ(Error("remove_actions", {{"actionID", IdText()}, {"actions", {0, 3}}}),
              "USER_ERROR: Action index 3 is out of range. Nothing was changed by this call.\nWhy: The sequence has 3 "
              "action(s), so that position does not exist and deleting it would do nothing.\nFix: Read the current "
              "positions with get_action_sequence.");
    EXPECT_EQ(Error("remove_actions", {{"actionID", IdText()}, {"actions", {"0"}}}),
              "USER_ERROR: 'actions' entries must be action indexes, not objects. Nothing was changed by this "
              "call.\nWhy: This tool deletes by position in the sequence.\nFix: Pass zero-based indexes, e.g. "
              "actions: [0, 1].");
    EXPECT_EQ(Steps(), steps);
    // The indexes refer to the sequence as it was before the call, and the repeated 1 counts once.
    // Quit at 1 goes first and then Wait at 0, leaving the last Wait. Deleting 0 first would shift
    // the others down, so that 1 would hit the last Wait and leave Quit.
    EXPECT_EQ(Ok("remove_actions", {{"actionID", IdText()}, {"actions", {1, 1, 0}}}), R"(["Removed 2 actions."])");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Wait"}));
    EXPECT_EQ(Steps(), steps + 2);
    // One step was recorded per removed action, so it takes two undos to get all three back, each
    // in its old place.
    mUndo->Undo();
    mUndo->Undo();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Wait", "Quit", "Wait"}));
}

// Unlike the actions within one edit, the edits in a top-level 'items' are not all or nothing:
// those before the failing one stay applied, and the answer says how far the call came.
TEST_F(McpActionToolsTest, ItemsApplyInOrderAndNameTheFailingOne)
{
    const McpJson good = {{"actionID", IdText()}, {"actions", {0}}};
    const McpJson bad = {{"actionID", "abc"}, {"actions", {0}}};
    const std::string text = Error("remove_actions", {{"items", {good, bad, good}}});
    EXPECT_EQ(text.rfind("USER_ERROR: items[1]: 'actionID' abc is not an action sequence. (items[0] was applied; "
                         "items[1] was refused and changed nothing, and items[2] was not tried.)\nWhy: ",
                         0),
              0u)
        << text;
    // Only the first edit took effect: 3 - 1 = 2. One action would be left if the third edit had
    // run as well, and three if the first had been taken back.
    EXPECT_EQ(Names().size(), 2u);

    EXPECT_EQ(Error("remove_actions", {{"items", {good}}, {"actionID", IdText()}}),
              "USER_ERROR: Pass either 'items' or a single 'actionID', not both.\nWhy: 'items' already names the "
              "sequence each edit applies to.\nFix: Drop the top-level 'actionID' when using 'items'.");
    EXPECT_EQ(Error("remove_actions", {{"items", McpJson::array()}}), "USER_ERROR: 'items' must be a non-empty array.");
    EXPECT_EQ(Error("remove_actions", {{"items", {5}}}), "USER_ERROR: items[0] must be an object.");
}

TEST_F(McpActionToolsTest, UpdateWritesFieldsAsOneStepPerActionAndRefusesIndexesOutside)
{
    // The field's id is taken from the catalogue, so the test follows whichever field the Wait
    // kind lists first.
    const McpJson record = McpJson::parse(Ok("get_action_list", {{"typeID", kWait}}))["items"][0];
    ASSERT_FALSE(record["fields"].empty());
    const McpJson field = record["fields"][0];
    const int32_t steps = Steps();
    EXPECT_EQ(Error("update_action_sequence", Edit({{{"index", 99}}})).rfind(
                  "USER_ERROR: 'actions.items[0].index' 99 is not an action of the sequence. Nothing was changed", 0),
              0u);
    // A field entry that has an id but no value is refused instead of being skipped.
    EXPECT_EQ(Error("update_action_sequence", Edit({{{"index", 0}, {"fields", {{"fieldID", field["id"]}}}}}))
                  .rfind("USER_ERROR", 0),
              0u);
    EXPECT_EQ(Error("update_action_sequence", Edit({{{"index", 0}, {"fields", 3}}})),
              "USER_ERROR: Invalid 'actions.items[0].fields' parameter: expected array, got a whole number. Nothing "
              "was changed by this call.");
    // A value refused names the item it was given in, as a batch names its item.
    const std::string refused =
        Error("update_action_sequence", Edit({{{"index", 0}, {"fields", {{{"fieldID", field["id"]}, {"value", "1"}}}}},
                                              {{"index", 2}, {"fields", {{{"fieldID", field["id"]}, {"value", "abc"}}}}}}));
    // The message counts by place in the batch: the bad value is in the second item, hence
    // items[1], although that item addresses action 2 of the sequence. The valid "1" of the first
    // item must not be kept.
    EXPECT_EQ(refused.rfind("USER_ERROR: actions.items[1]: 'abc' is not a value for '", 0), 0u) << refused;
    EXPECT_NE(refused.find("Nothing was changed by this call.\nWhy: "), std::string::npos) << refused;
    // Covers all four refused calls above at once, since steps was taken before the first of them.
    EXPECT_EQ(Steps(), steps);
    const std::string before = Saved();
    EXPECT_EQ(Ok("update_action_sequence",
                 Edit({{{"index", 2}, {"fields", {{{"fieldID", field["id"]}, {"value", "2.5"}}}}}})),
              R"(["Updated 1 actions."])");
    EXPECT_EQ(Steps(), steps + 1);
    const McpJson listed =
        McpJson::parse(Ok("get_action_sequence", {{"actionID", IdText()}, {"gameObjectID", Owner()}}));
    const McpJson actions = McpJson::parse(listed[0][1].get<std::string>());
    // The value was sent as the text "2.5" but is stored and listed as a number. Action 2 is the
    // second Wait of the set-up.
    EXPECT_EQ(actions[2]["Wait"][0]["fields"][0]["value"], 2.5) << actions.dump();
    ExpectUndoRedo(before, "update_action_sequence");
}
// A Check Variable's value (a value reference) changed twice: each change is a step of its own, and the two
// undos give back the value before each.
TEST_F(McpActionToolsTest, EachValueChangeOfACheckIsAStep)
{
    constexpr uint32_t kCheck = Tvr::MakeTypeID("ATCV");
    // Appended after the three actions of the set-up, so the updates below address it as index 3.
    ASSERT_NE(nullptr, Tvr::AddActionToSequence(kCheck, Id()));
    const McpJson record = McpJson::parse(Ok("get_action_list", {{"typeID", kCheck}}))["items"][0];
    McpJson value;
    for (const McpJson& field : record["fields"])
    {
        if (field["name"] == "Value")
        {
            value = field;
        }
    }
    ASSERT_FALSE(value.is_null()) << record.dump();
    const std::string start = Saved();
    // Holds the saved state before any change and after each one: states[0] is the start,
    // states[1] follows 24.28 and states[2] follows -3.74. The undos are compared against these in
    // reverse.
    std::vector<std::string> states{start};
    for (const char* text : {"24.28", "-3.74"})
    {
        SCOPED_TRACE(text);
        const int32_t steps = Steps();
        EXPECT_EQ(Ok("update_action_sequence", Edit({{{"index", 3}, {"fields", {{{"fieldID", value["id"]}, {"value", text}}}}}})),
                  R"(["Updated 1 actions."])");
        EXPECT_EQ(Steps(), steps + 1);
        states.push_back(Saved());
        // Without this check two writes that changed nothing would still pass the undo comparisons
        // below.
        EXPECT_NE(states[states.size() - 2], states.back());
    }
    mUndo->Undo();
    EXPECT_EQ(states[1], Saved());
    mUndo->Undo();
    EXPECT_EQ(start, Saved());
}
// A field is live only while the field its "appliesWhen" names holds one of the values listed: another
// value written to it while it is not would be ignored by the action, so the write is refused whole and
// leaves no step. Its own value back stays a no-op, and a call that sets the controlling field too is judged
// with it set, in either order.
TEST_F(McpActionToolsTest, AValueForAFieldTheSettingsLeaveUnusedIsRefused)
{
    constexpr uint32_t kOverlap = Tvr::MakeTypeID("ATCO");
    constexpr uint32_t kManipulateList = Tvr::MakeTypeID("ATML");
    // The two actions land at indexes 3 and 4, in this order, and the cases address them by those
    // numbers.
    ASSERT_NE(nullptr, Tvr::AddActionToSequence(kOverlap, Id()));
    ASSERT_NE(nullptr, Tvr::AddActionToSequence(kManipulateList, Id()));
    const int32_t tag = Tvr::MakeTypeID("COTG");
    const int32_t compareTo = Tvr::MakeTypeID("COTY");
    const int32_t operation = Tvr::MakeTypeID("MLOP");
    const int32_t placement = Tvr::MakeTypeID("MLPL");
    const int32_t rowIndex = Tvr::MakeTypeID("MLIX");
    const int32_t row = Tvr::MakeTypeID("MLIR");
    const auto field = [](int32_t id, const McpJson& value) { return McpJson{{"fieldID", id}, {"value", value}}; };
    // Reads one field's value through a new get_action_sequence call, so it reflects the edits
    // made so far. It gives a null value if the action lists no field with that id.
    const auto read = [&](int32_t index, int32_t id)
    {
        const McpJson listed =
            McpJson::parse(Ok("get_action_sequence", {{"actionID", IdText()}, {"gameObjectID", Owner()}}));
        const McpJson actions = McpJson::parse(listed[0][1].get<std::string>());
        // The action's object has its display name as key; taking the first member reaches the
        // record without having to know that name.
        for (const McpJson& record : actions[index].begin().value()[0]["fields"])
        {
            if (record["id"] == id)
            {
                return record["value"];
            }
        }
        return McpJson();
    };
    // Both values are read before any case runs, so that the third case can write back exactly
    // what is stored.
    const McpJson tagRead = read(3, tag);
    const McpJson rowRead = read(4, rowIndex);
    struct Case
    {
        McpJson items;
        std::string error; // empty: applied
    };
    // The cases run in order on the same two actions, and an accepted one sets the stage for those
    // after it. The fifth sets 'Placement' to 'Row index', which is why the sixth is refused only
    // through 'Operation'. As the sixth is taken back whole, its 'Sort Rows' does not apply to the
    // last case.
    const Case cases[] = {
        {{{{"index", 3}, {"fields", {field(tag, "enemy")}}}},
         "USER_ERROR: actions.items[0].fields[0]: 'Tag' is used only while 'Compare To' is 'Any Object with a Tag'; "
         "'Compare To' is 'A Specific Object', so 'enemy' for 'Tag' (fieldID " +
             std::to_string(tag) + ", STRING) would change nothing. Nothing was changed by this call.\nWhy: "},
        // Refused in a later item: the earlier one is taken back with it.
        {{{{"index", 4}, {"fields", {field(operation, "Sort Rows")}}}, {{"index", 3}, {"fields", {field(tag, "x")}}}},
         "USER_ERROR: actions.items[1].fields[0]: 'Tag' is used only while"},
        {{{{"index", 3}, {"fields", {field(tag, tagRead)}}}, {{"index", 4}, {"fields", {field(rowIndex, rowRead), field(row, rowRead)}}}}, ""},
        {{{{"index", 3}, {"fields", {field(tag, "enemy"), field(compareTo, "Any Object with a Tag")}}}}, ""},
        {{{{"index", 4}, {"fields", {field(rowIndex, 5), field(placement, "Row index")}}}}, ""},
        // Up the chain: the placement holds the row index now, but no placement is used by a sort.
        {{{{"index", 4}, {"fields", {field(operation, "Sort Rows"), field(rowIndex, 7)}}}},
         "USER_ERROR: actions.items[0].fields[1]: 'Row index' is used only while 'Placement' is 'Row index', and "
         "'Placement' only while 'Operation' is 'Add Row', 'Remove Row', 'Copy Row to List', 'Copy List into "
         "List' or 'Move Row to List'; 'Operation' is 'Sort Rows', so 7 for 'Row index'"},
        // Two fields share one stored row: the one not live cannot change what the live one reads.
        {{{{"index", 4}, {"fields", {field(row, 9)}}}}, "USER_ERROR: actions.items[0].fields[0]: 'Row' is used only "
                                                         "while 'Operation' is 'Sort Columns in a Row'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.items.dump());
        const std::string before = Saved();
        const int32_t steps = Steps();
        // Only the answer is checked for an accepted case. The first of them writes back values
        // already stored, so a new step or a changed state can't be demanded of them all.
        if (c.error.empty())
        {
            EXPECT_EQ(Ok("update_action_sequence", Edit(c.items)),
                      "[\"Updated " + std::to_string(c.items.size()) + " actions.\"]");
            continue;
        }
        const std::string error = Error("update_action_sequence", Edit(c.items));
        // The table holds just the start of each message, so the answer is cut to that length
        // before comparing.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error);
        EXPECT_NE(error.find("Nothing was changed by this call."), std::string::npos) << error;
        EXPECT_EQ(Steps(), steps);
        // Compared inside EXPECT_TRUE, so a failure does not print both saved states in full.
        EXPECT_TRUE(before == Saved());
    }
    // These come from the fourth and fifth cases. The 7 of the refused sixth case must not show up
    // here.
    EXPECT_EQ(read(3, tag), "enemy");
    EXPECT_EQ(read(4, rowIndex), 5);

    // The same rule for an action being added: refused, nothing inserted.
    const size_t count = Names().size();
    const int32_t steps = Steps();
    EXPECT_EQ(Error("add_actions", Edit({{{"typeID", kOverlap}, {"fields", {field(tag, "enemy")}}}}))
                  .rfind("USER_ERROR: actions.items[0].fields[0]: 'Tag' is used only while 'Compare To' is 'Any "
                         "Object with a Tag'",
                         0),
              0u);
    EXPECT_EQ(Names().size(), count);
    EXPECT_EQ(Steps(), steps);
    // Both fields come in one item, so the tag is judged with 'Compare To' already set to its
    // choice 1, whereas the call before was judged by the new action's default.
    EXPECT_EQ(Ok("add_actions",
                  Edit({{{"typeID", kOverlap}, {"fields", {field(compareTo, 1), field(tag, "enemy")}}}})),
              R"(["Added 1 actions."])");
    // The count taken before the insertion is also the index of the appended action.
    EXPECT_EQ(read(static_cast<int32_t>(count), tag), "enemy");
}

// Objects to test and their sequences pair one to one: a write of one list alone, which the kind drops or
// cuts to its partner's length, is refused with nothing changed, not answered "Updated".
TEST_F(McpActionToolsTest, AListWrittenWithoutItsPartnerIsRefused)
{
    ASSERT_NE(nullptr, Tvr::AddActionToSequence(Tvr::MakeTypeID("ATCO"), Id()));
    const int32_t index = static_cast<int32_t>(Names().size()) - 1;
    const int32_t compareTo = Tvr::MakeTypeID("COTY");
    const int32_t objects = Tvr::MakeTypeID("COMO");
    const int32_t actions = Tvr::MakeTypeID("COMA");
    const auto field = [](int32_t id, const McpJson& value) { return McpJson{{"fieldID", id}, {"value", value}}; };
    const auto edit = [&](const McpJson& fields) { return Edit({{{"index", index}, {"fields", fields}}}); };
    // The same object twice: what matters to the cases is the length of the list, not that its
    // entries differ.
    const McpJson two = {Owner(), Owner()};
    struct Case
    {
        McpJson fields;
        const char* error; // empty: applied
    };
    // The order matters here as well. The second case stores two pairs; the third then writes one
    // object against the two stored sequences, and the fourth sends two objects with one sequence.
    // Both are refused because the lengths differ.
    const Case cases[] = {
        {{field(compareTo, 2), field(objects, two)}, "Not stored as given: 'Objects'"},
        {{field(compareTo, 2), field(objects, two), field(actions, {"0", "0"})}, ""},
        {{field(objects, {"(this object)"})}, "Not stored as given: 'Objects'"},
        {{field(objects, {"(this object)", Owner()}), field(actions, {"0"})}, "Not stored as given: 'Objects'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fields.dump());
        const std::string before = Saved();
        const int32_t steps = Steps();
        if (*c.error == '\0')
        {
            EXPECT_EQ(Ok("update_action_sequence", edit(c.fields)), R"(["Updated 1 actions."])");
            // The accepted case goes from no pairs to two, so here a changed state can be
            // required.
            EXPECT_NE(before, Saved());
            continue;
        }
        const std::string error = Error("update_action_sequence", edit(c.fields));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_NE(error.find("Nothing was changed by this call."), std::string::npos) << error;
        EXPECT_NE(error.find("Fix: Write the lists together in one call"), std::string::npos) << error;
        EXPECT_EQ(Steps(), steps);
        EXPECT_TRUE(before == Saved());
    }
    // add_actions: the refused action is not left inserted.
    const size_t count = Names().size();
    // The update cases above left their action in the sequence; this one starts from a new action,
    // whose insertion has to be undone when its list is refused.
    EXPECT_NE(Error("add_actions", Edit({{{"typeID", Tvr::MakeTypeID("ATCO")},
                                          {"fields", {field(compareTo, 2), field(objects, two)}}}}))
                  .find("Not stored as given"),
              std::string::npos);
    EXPECT_EQ(Names().size(), count);
}
} // namespace
