// The component tools through the server and the editor's pump: the catalogue, and adding, removing and
// changing components with their undo steps.
#include "editor/interface/EditorInterface.h"
#include "mcp/McpToolUtilities.h"
#include "tests/mcp/McpToolFixture.h"

#include <gtest/gtest.h>

namespace
{
using McpTest::McpToolTest;

// The component type constants pack four ASCII letters with the first letter in the highest byte:
// T, E, X, T give 0x54, 0x45, 0x58, 0x54. The tools take and report the same value as a plain
// decimal number, 1413830740 for this one.
constexpr int32_t kText = 0x54455854;   // TEXT
constexpr int32_t kNotes = 0x4E545343;  // NTSC
constexpr int32_t kShake = 0x4353484B;  // CSHK
constexpr int32_t kButton = 0x42555454; // BUTT
constexpr int32_t kSprite = 0x4652414E; // FRAN
constexpr int32_t kTextSize = 0x5443535A;
constexpr int32_t kTextText = 0x54435458;

// Gives each test its own new object, addressed directly through its handle and, in tool calls,
// through its identifier text. Tests compare counts against a baseline instead of a fixed number,
// so they do not depend on what an empty object starts with.
class McpComponentToolsTest : public McpToolTest
{
protected:
    void SetUp() override
    {
        McpToolTest::SetUp();
        mObject = Tvr::CreateEmptyObject();
        mId = PersistentIdText(mObject);
    }
    // Asks the object again on each call, so the result can be compared before and after a tool
    // has run.
    int32_t Count() { return Tvr::GetObjectInfo(mObject).componentCount; }
    // Wraps a list in the {"items": [...]} object that add_components and update_components
    // expect. remove_components takes its array bare, so its tests do not use this.
    McpJson Components(const McpJson& items) { return {{"items", items}}; }

    uint64_t mObject = 0;
    std::string mId;
};
} // namespace

TEST_F(McpComponentToolsTest, TheCatalogueFiltersAndCarriesTheSpecialCases)
{
    McpJson page = McpJson::parse(Ok("get_component_list", {{"typeID", kSprite}}));
    ASSERT_EQ(page["totalMatches"], 1);
    // This refers into page, so its checks have to come before page is assigned the next result.
    const McpJson& sprite = page["items"][0];
    EXPECT_EQ(sprite["fields"], McpJson::array());
    EXPECT_EQ(sprite["commonlyMisunderstood"], true);
    EXPECT_TRUE(sprite.contains("notes"));
    // A typeID as text is refused (it used to be no filter at all).
    EXPECT_EQ(Error("get_component_list", {{"typeID", std::to_string(kSprite)}})
                  .rfind("USER_ERROR: 'get_component_list' argument 'typeID' must be a whole number", 0),
              0u);
    // With no filter a page stops at 25 items, while totalMatches counts the matches beyond it
    // too. nextOffset is the position of the first item left out, so 25 here, after items 0 to 24.
    page = McpJson::parse(Ok("get_component_list", McpJson::object()));
    EXPECT_GT(page["totalMatches"].get<int>(), 25);
    EXPECT_EQ(page["items"].size(), 25u);
    EXPECT_EQ(page["nextOffset"], 25);
    page = McpJson::parse(Ok("get_component_list", {{"name", "button"}}));
    // Has to be an ASSERT: with no match there would be no items[0] to look at.
    ASSERT_GE(page["totalMatches"].get<int>(), 1);
    EXPECT_EQ(page["items"][0]["directlyInsertable"], false);
    const McpJson text = McpJson::parse(Ok("get_component_list", {{"typeID", kText}}))["items"][0];
    // Compares the keys as an ordered list, so it fixes both their order and their number. An
    // ordinary component must not carry the extra members, such as notes or directlyInsertable,
    // that the special cases above have.
    EXPECT_EQ(std::vector<std::string>({"name", "typeID", "description", "fields"}),
              [&]
              {
                  std::vector<std::string> keys;
                  for (const auto& member : text.items())
                  {
                      keys.push_back(member.key());
                  }
                  return keys;
              }());
}

TEST_F(McpComponentToolsTest, AddsComponentsWithTheirFieldsAsUndoableSteps)
{
    const int32_t before = Count();
    const std::string saved = Saved();
    // Three items go in but two are counted: the middle one has no typeID and is passed over
    // without an error. The size is sent as the text "48" and must read back below as the number
    // 48.
    EXPECT_EQ(
        Ok("add_components",
           {{"persistentIdentifier", mId},
            {"components", Components({{{"typeID", kText}, {"fields", {{{"fieldID", kTextSize}, {"value", "48"}}}}},
                                       {{"fields", McpJson::array()}},
                                       {{"typeID", kNotes}}})}}),
        R"(["Added 2 components."])");
    EXPECT_EQ(Count(), before + 2);
    const McpJson read =
        McpJson::parse(Ok("get_game_object_components_list", {{"persistentIdentifier", mId}, {"typeID", kText}}));
    // Searches by field ID, so the test does not depend on where the size stands among the fields.
    bool sized = false;
    for (const McpJson& field : read[0]["fields"])
    {
        sized |= field["id"] == kTextSize && field["value"] == 48;
    }
    EXPECT_TRUE(sized);
    // There are two additions and one field value to take back, and after three undos the saved
    // scene must equal the one from before the call.
    for (int i = 0; i < 3; ++i)
    {
        mUndo->Undo();
    }
    EXPECT_TRUE(saved == Saved());

    // Taken after the undos, as the baseline which the refused calls below must leave unchanged.
    const int32_t steps = Steps();
    struct Case
    {
        McpJson components;
        // Only the start of the message, so that longer advice after it does not have to be
        // repeated here.
        std::string error;
    };
    // In the last three cases a valid notes item comes before the bad one. If items were added as
    // they were checked, that first component would remain and the count after the loop would be
    // one too high.
    const Case cases[] = {
        {McpJson::array({{{"typeID", kText}}}),
         "USER_ERROR: 'components' must be an object containing an 'items' array."},
        {Components({{{"typeID", 12345}}}), "USER_ERROR: '12345' is not a valid component type ID."},
        {Components({{{"typeID", kNotes}}, {{"typeID", kButton}}}),
         "USER_ERROR: Component 'Button' cannot be added directly.\nWhy: It is built as a whole configured game "
         "object by an editor Add-menu builder; attaching it as a bare component silently no-ops.\nFix: Create it "
         "via the editor Add menu -> 'Button Object', which builds a configured button game object (not a bare "
         "component you attach)."},
        {Components({{{"typeID", kNotes}}, {{"typeID", kText}, {"fields", 3}}}),
         "USER_ERROR: Invalid 'components.items[1].fields' parameter: expected array, got a whole number."},
        {Components(
             {{{"typeID", kNotes}}, {{"typeID", kText}, {"fields", {{{"fieldID", 0x4E544944}, {"value", "x"}}}}}}),
         "USER_ERROR: 'Text' has no field with fieldID 1314146628."},
    };
    for (const Case& c : cases)
    {
        const std::string error =
            Error("add_components", {{"persistentIdentifier", mId}, {"components", c.components}});
        // Cuts the actual message to the expected length: a longer one passes, a shorter one
        // fails. The dumped arguments show which case failed.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.components.dump();
    }
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Count(), before);
    // Even an empty item list does not get past the identifier: a missing one and an unknown one
    // are each reported.
    EXPECT_EQ(Error("add_components", {{"components", Components(McpJson::array())}}),
              "USER_ERROR: Missing 'persistentIdentifier' parameter");
    EXPECT_EQ(Error("add_components", {{"persistentIdentifier", "1"}, {"components", Components(McpJson::array())}}),
              NotFound("1"));
    // A text without a key is not stored: the call fails, and what it added stays.
    EXPECT_EQ(Error("add_components",
                    {{"persistentIdentifier", mId},
                     {"components",
                      Components({{{"typeID", kText}, {"fields", {{{"fieldID", kTextText}, {"value", "Hello"}}}}}})}})
                  .rfind("USER_ERROR: Text was not stored: Text Box 'Text'.", 0),
              0u);
    // Unlike the refusals above, which leave the count alone, this failure comes after the
    // component was added, so one more remains.
    EXPECT_EQ(Count(), before + 1);
}

TEST_F(McpComponentToolsTest, RemovesByTypeOrPositionAsTheObjectStoodBefore)
{
    // From position first on, the object now holds shake, notes, shake, notes. The positions used
    // below rely on this order.
    for (const int32_t type : {kShake, kNotes, kShake, kNotes})
    {
        ASSERT_TRUE(Tvr::AddComponentToObject(mObject, static_cast<uint32_t>(type)));
    }
    const int32_t first = Count() - 4;
    EXPECT_EQ(Error("remove_components", {{"persistentIdentifier", mId}, {"components", {kText}}}),
              "USER_ERROR: '" + std::string(Tvr::GetObjectInfo(mObject).name) + "' has no component with typeID " +
                  std::to_string(kText) +
                  ".\nWhy: Entries here are component typeIDs -- unlike update_components, a bare number is a typeID "
                  "and NOT the 'index' of a component. Nothing would be removed.\nFix: Call "
                  "get_game_object_components_list and use a 'typeID' from it; add {\"typeID\": n, \"index\": n} only "
                  "to pick one instance when the object has several of that type.");
    // Position first + 1 holds a notes component, so asking for a shake there fails: type and
    // index must both fit the same component.
    EXPECT_NE(Error("remove_components",
                    {{"persistentIdentifier", mId}, {"components", {{{"typeID", kShake}, {"index", first + 1}}}}})
                  .find(" at index " + std::to_string(first + 1) + "."),
              std::string::npos);
    // A typeID written as text is not converted, even when its digits name a component that the
    // object has.
    EXPECT_EQ(Error("remove_components", {{"persistentIdentifier", mId}, {"components", {std::to_string(kShake)}}}),
              "USER_ERROR: Each entry must be a typeID or an object with 'typeID' and optional 'index'.");
    // An empty object is refused with the same message as an empty array.
    for (const McpJson& empty : {McpJson(McpJson::array()), McpJson(McpJson::object())})
    {
        EXPECT_EQ(Error("remove_components", {{"persistentIdentifier", mId}, {"components", empty}})
                      .rfind("USER_ERROR: 'components' must be a non-empty array of component typeIDs.", 0),
                  0u);
    }
    // None of the refused calls may have removed anything.
    EXPECT_EQ(Count(), first + 4);
    // Both positions name the components there before the call: the second notes, then the first shake.
    EXPECT_EQ(
        Ok("remove_components",
           {{"persistentIdentifier", mId},
            {"components", {{{"typeID", kNotes}, {"index", first + 3}}, {{"typeID", kShake}, {"index", first}}}}}),
        R"(["Removed 2 components."])");
    // Taking positions first + 3 and first out of shake, notes, shake, notes leaves notes, shake.
    // The ASSERT guards the two descriptions dereferenced next.
    ASSERT_EQ(Count(), first + 2);
    EXPECT_EQ(Tvr::GetObjectComponentDescription(mObject, first)->typeIdentifier, kNotes);
    EXPECT_EQ(Tvr::GetObjectComponentDescription(mObject, first + 1)->typeIdentifier, kShake);
    EXPECT_EQ(UndoTitle().rfind("Delete ", 0), 0u);
    // Bare numbers are typeIDs, and one of each type is left, so this returns the object to its
    // count before the four additions.
    EXPECT_EQ(Ok("remove_components", {{"persistentIdentifier", mId}, {"components", {kNotes, kShake}}}),
              R"(["Removed 2 components."])");
    EXPECT_EQ(Count(), first);
}

TEST_F(McpComponentToolsTest, UpdatesCheckEveryItemBeforeWritingAny)
{
    ASSERT_TRUE(Tvr::AddComponentToObject(mObject, kText));
    ASSERT_TRUE(Tvr::AddComponentToObject(mObject, kText));
    // The two texts are the last components, so they stand at second - 1 and second.
    const int32_t second = Count() - 1;
    // Reads the size back through the query tool, by position among all the object's components.
    // It returns -1 if there is no size field, so a missing field cannot pass for one of the sizes
    // expected below.
    const auto size = [&](int32_t index)
    {
        const McpJson read =
            McpJson::parse(Ok("get_game_object_components_list", {{"persistentIdentifier", mId}, {"index", index}}));
        for (const McpJson& field : read[0]["fields"])
        {
            if (field["id"] == kTextSize)
            {
                return field["value"].get<int>();
            }
        }
        return -1;
    };
    const int32_t original = size(second - 1);
    // With two texts on the object, the index picks the one to change, and the other must keep its
    // original size.
    EXPECT_EQ(Ok("update_components",
                 {{"persistentIdentifier", mId},
                  {"components", Components({{{"typeID", kText},
                                              {"index", second},
                                              {"fields", {{{"fieldID", kTextSize}, {"value", "30"}}}}}})}}),
              R"(["Updated 1 components."])");
    EXPECT_EQ(size(second), 30);
    EXPECT_EQ(size(second - 1), original);
    // The undo title is built from the name of the changed field, 'Size'.
    EXPECT_EQ(UndoTitle(), "Change Size");

    const int32_t steps = Steps();
    struct Case
    {
        McpJson items;
        std::string error;
    };
    // The second case pairs a valid write of 5 with an item whose index does not exist. Writing
    // item by item would already have changed the first text, which the size check after the loop
    // would catch.
    const Case cases[] = {
        {{{{"index", 0}, {"fields", McpJson::array()}}},
         "USER_ERROR: components.items[0] needs both 'typeID' and 'fields'."},
        {{{{"typeID", kText}, {"fields", {{{"fieldID", kTextSize}, {"value", "5"}}}}},
          {{"typeID", kText}, {"index", 99}, {"fields", McpJson::array()}}},
         "USER_ERROR: '" + std::string(Tvr::GetObjectInfo(mObject).name) + "' has no component with typeID " +
             std::to_string(kText) + " at index 99."},
        // A text an integer field cannot read is refused before anything changes, naming the field.
        {{{{"typeID", kText}, {"fields", {{{"fieldID", kTextSize}, {"value", "huge"}}}}}},
         "USER_ERROR: 'huge' is not a value for 'Size' (fieldID " + std::to_string(kTextSize) +
             ", INTEGER): it is not "
             "a number, nor the name of a variable this field can be linked to."},
        {{{{"typeID", kText}, {"fields", {{{"fieldID", kTextSize}}}}}},
         "USER_ERROR: components.items[0].fields[0]: Missing 'value' parameter for field initialization of 'Size' "
         "(fieldID " + std::to_string(kTextSize) + ", INTEGER). Give each entry"},
    };
    for (const Case& c : cases)
    {
        const std::string error =
            Error("update_components", {{"persistentIdentifier", mId}, {"components", Components(c.items)}});
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.items.dump();
    }
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(size(second - 1), original);
    // A number is taken as a read gives it.
    EXPECT_EQ(
        Ok("update_components",
           {{"persistentIdentifier", mId},
            {"components", Components({{{"typeID", kText}, {"fields", {{{"fieldID", kTextSize}, {"value", 5}}}}}})}}),
        R"(["Updated 1 components."])");
    // Without an index the update went to the first text, at second - 1.
    EXPECT_EQ(size(second - 1), 5);
}

TEST_F(McpComponentToolsTest, EditingToolsRefusePlayModeBeforeReadingArguments)
{
    // The flag sits on the shared shell, so it has to be cleared again at the end. The checks in
    // between are EXPECTs, which do not leave the test when they fail.
    EditorShell::Get().playing = true;
    for (const char* tool :
         {"add_components", "remove_components", "update_components", "create_game_object", "duplicate_game_object",
          "delete_game_object", "create_snippet", "set_game_object_parent", "set_game_object_enabled",
          "set_game_object_draw_order", "set_game_object_transform", "set_frame_animation", "add_to_scene"})
    {
        // Each tool is called without arguments. add_components would otherwise report its missing
        // 'persistentIdentifier', so getting the state error shows that play mode is checked
        // first.
        EXPECT_EQ(Error(tool),
                  std::string("STATE_ERROR: ") + tool +
                      " is disabled in play mode.\nWhy: Edits made while the player is running apply to the running "
                      "player's state, not the real scene, and are discarded when play stops.\nFix: Call play_stop "
                      "first, then retry.");
    }
    // Queries still answer.
    EXPECT_FALSE(Call("get_game_object_list").isError);
    EXPECT_FALSE(Call("get_component_list", {{"typeID", kText}}).isError);
    EditorShell::Get().playing = false;
}

// A Text's minimum font size is live only while it shrinks text to fit: another value is refused (for a
// component being added too, which is then not added), with the switch in the same call it is written.
TEST_F(McpComponentToolsTest, AValueForAFieldTheSettingsLeaveUnusedIsRefused)
{
    constexpr int32_t kMinimumSize = 0x54434D54; // TCMT
    constexpr int32_t kShrink = 0x54435346;      // TCSF
    // Gives update_components a text to address; add_components, with the same items, would create
    // new ones.
    ASSERT_TRUE(Tvr::AddComponentToObject(mObject, kText));
    const int32_t before = Count();
    const McpJson refused = {{"typeID", kText}, {"fields", {{{"fieldID", kMinimumSize}, {"value", 20}}}}};
    const std::string expected = "USER_ERROR: components.items[1].fields[0]: 'Minimum Font Size' is used only while "
                                 "'Shrink Text to Fit' is true; 'Shrink Text to Fit' is false, so 20 for 'Minimum "
                                 "Font Size' (fieldID " +
                                 std::to_string(kMinimumSize) + ", INTEGER) would change nothing. Nothing was changed by "
                                 "this call.\nWhy: ";
    // Goes first in the list, so the refusal must name items[1], and a size written before the
    // second item was checked would show in the saved scene.
    const McpJson fine = {{"typeID", kText}, {"fields", {{{"fieldID", kTextSize}, {"value", 30}}}}};
    const std::string saved = Saved();
    const int32_t steps = Steps();
    for (const char* tool : {"update_components", "add_components"})
    {
        SCOPED_TRACE(tool);
        const std::string error =
            Error(tool, {{"persistentIdentifier", mId}, {"components", Components({fine, refused})}});
        EXPECT_EQ(error.substr(0, expected.size()), expected);
        EXPECT_EQ(Count(), before);
        EXPECT_EQ(Steps(), steps);
        EXPECT_TRUE(saved == Saved());
    }
    McpJson shrinking = refused;
    // The switch is listed after the value that depends on it, so the value must be judged by the
    // settings the whole entry leads to, not by those in force when its turn comes.
    shrinking["fields"].push_back({{"fieldID", kShrink}, {"value", true}});
    // The array is spelled out because braces around a single JSON value may be taken as a copy of
    // that value instead of a list holding it.
    EXPECT_EQ(Ok("update_components", {{"persistentIdentifier", mId}, {"components", Components(McpJson::array({shrinking}))}}),
              R"(["Updated 1 components."])");
    const McpJson read =
        McpJson::parse(Ok("get_game_object_components_list", {{"persistentIdentifier", mId}, {"typeID", kText}}));
    // Reads the value back, since the success message alone does not show that 20 was stored. The
    // refused calls added nothing, so read[0] is the one text on the object.
    bool written = false;
    for (const McpJson& field : read[0]["fields"])
    {
        written |= field["id"] == kMinimumSize && field["value"] == 20;
    }
    EXPECT_TRUE(written) << read.dump();
}
