// The game object tools through the server and the editor's pump: creating, copying, deleting and saving
// objects as snippets, arranging them (parent, enabled, draw order, transform) and reading them back.
#include "editor/interface/EditorInterface.h"
#include "engine/scene/GameObject.h"
#include "mcp/McpToolUtilities.h"
#include "tests/mcp/McpToolFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
using McpTest::McpToolTest;

// The persistent identifier at the end of a creation sentence.
std::string LastWord(const std::string& text)
{
    // With no space in the text, find_last_of gives npos and adding 1 wraps to 0, so the whole
    // text comes back.
    return text.substr(text.find_last_of(' ') + 1);
}

// Tests pass objects about as persistent identifiers, the strings the tools take and return.
// Object() turns one into the scene's own ID whenever a test looks behind the tools through engine
// calls.
class McpObjectToolsTest : public McpToolTest
{
protected:
    std::string Create(const std::string& name, const std::string& parent = "")
    {
        McpJson arguments = {{"name", name}};
        // An empty parent is left out of the arguments altogether, so the tool sees no
        // 'parentIdentifier' instead of one that names nothing.
        if (!parent.empty())
        {
            arguments["parentIdentifier"] = parent;
        }
        return LastWord(Ok("create_game_object", arguments));
    }
    // Looks the object up anew at each call and gives 0 for an identifier that names nothing,
    // which is how the tests tell that an object is gone.
    uint64_t Object(const std::string& persistent) { return FindSceneObject(persistent); }
    std::string NameOf(const std::string& persistent) { return Tvr::GetObjectInfo(Object(persistent)).name; }
    // The tool answers with JSON as text, so the reply is parsed into a page with "items" and
    // "totalMatches".
    McpJson List(const McpJson& arguments = McpJson::object())
    {
        return McpJson::parse(Ok("get_game_object_list", arguments));
    }
};
} // namespace

TEST_F(McpObjectToolsTest, CreatesObjectsSinglyOrInBatchesAndEachStepUndoes)
{
    // The saved scene is kept as the reference: undoing every step made below must lead back to
    // exactly this.
    const std::string before = Saved();
    const int32_t steps = Steps();
    const std::string untitled = LastWord(Ok("create_game_object"));
    EXPECT_EQ(NameOf(untitled), "Untitled Game Object");
    EXPECT_EQ(UndoTitle(), "Create Empty Object");
    Create("Named");
    EXPECT_EQ(UndoTitle(), "Create Empty Object");
    EXPECT_EQ(Steps(), steps + 2) << "an object made with its name is one step";

    const std::string text =
        Ok("create_game_object", {{"objects", {{{"name", "A"}}, {{"name", "B"}, {"enabled", false}}}}});
    // A search with rfind from position 0 can match only at the very start, so a result of 0 means
    // "begins with"; the tests below use the same idiom. The assertion guards the parsing of the
    // bracketed list that ends the sentence.
    ASSERT_EQ(text.rfind("Created 2 game objects with persistent IDs: [\"", 0), 0u) << text;
    const McpJson ids = McpJson::parse(text.substr(text.find('[')));
    EXPECT_EQ(Steps(), steps + 3) << "a call is one step";
    // Identifiers come back in the order of the input, so ids[0] belongs to A and ids[1] to B.
    EXPECT_EQ(NameOf(ids[0]), "A");
    EXPECT_EQ(NameOf(ids[1]), "B");
    EXPECT_FALSE(Tvr::FindGameObjectByUniqueID(Object(ids[1]))->GetEnabledFlag());
    // One element answers in the single sentence.
    EXPECT_EQ(Ok("create_game_object", {{"objects", {{{"name", "C"}}}}}).rfind("Created game object with ", 0), 0u);
    // Four steps are undone: the untitled object, Named, the batch of two, and C.
    for (int32_t i = Steps(); i > steps; --i)
    {
        mUndo->Undo();
    }
    EXPECT_TRUE(before == Saved());
}

TEST_F(McpObjectToolsTest, CreationInputIsCheckedBeforeAnythingIsMade)
{
    const std::string parent = Create("Parent");
    // Taken after the parent is made, so the comparison below counts only what the refused calls
    // leave behind.
    const int32_t steps = Steps();
    struct Case
    {
        McpJson arguments;
        const char* error;
    };
    // In the last row the first element is valid and only the second is wrong. Since no step is
    // added, the whole array is checked before the first object is made.
    const Case cases[] = {
        {{{"objects", {{{"name", "A"}}}}, {"name", "B"}},
         "USER_ERROR: Pass either 'objects' or a single 'name', not both.\nWhy: 'objects' already carries the name "
         "of every object it creates.\nFix: Drop the top-level 'name' when using 'objects'."},
        {{{"objects", McpJson::array()}}, "USER_ERROR: 'objects' must be a non-empty array."},
        {{{"objects", {{{"name", "A"}}, 7}}}, "USER_ERROR: objects[1] must be an object."},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Error("create_game_object", c.arguments), c.error) << c.arguments.dump();
    }
    EXPECT_EQ(Steps(), steps);
    // A parent that names nothing fails after the object was made; it stays, named, at the top.
    EXPECT_EQ(Error("create_game_object", {{"name", "Orphan"}, {"parentIdentifier", "0"}}),
              "USER_ERROR: The object has an invalid 'parentIdentifier': no such object");
    EXPECT_EQ(List({{"name", "Orphan"}})["totalMatches"], 1);
    const std::string child = Create("Child", parent);
    EXPECT_EQ(Tvr::FindGameObjectByUniqueID(Object(child))->GetParent()->GetUniqueID(), Object(parent));
    // A value of the wrong kind is not converted: the number 5 does not become the name "5".
    EXPECT_EQ(Error("create_game_object", {{"name", 5}}),
              "USER_ERROR: 'create_game_object' argument 'name' must be a string, got 5.\nFix: pass a string for "
              "'name' (see the tool's input schema in tools/list).");
}

TEST_F(McpObjectToolsTest, DuplicatesCopyWholeTreesAndKeepTheSelection)
{
    const std::string parent = Create("Door");
    Create("Hinge", parent);
    const std::string other = Create("Other");
    // Other is selected so the test can see that copying neither selects the copies nor drops what
    // was selected before.
    Tvr::SetSelection(Object(other));
    const int32_t stepsBefore = Steps();
    // The same door is copied three times in one call: as it is, under a new name, and below
    // another parent.
    const std::string text =
        Ok("duplicate_game_object", {{"items",
                                      {{{"persistentIdentifier", parent}},
                                       {{"persistentIdentifier", parent}, {"name", "Copy"}},
                                       {{"persistentIdentifier", parent}, {"parentIdentifier", other}}}}});
    ASSERT_EQ(text.rfind("Duplicated 3 objects; new root persistent IDs: ", 0), 0u) << text;
    const McpJson copies = McpJson::parse(text.substr(text.find('[')));
    // Naming a source twice gives two separate copies; repeats are not merged.
    EXPECT_NE(copies[0], copies[1]);
    EXPECT_EQ(NameOf(copies[1]), "Copy");
    // The single child is the copy of Hinge, so what lies below the source is copied with it.
    EXPECT_EQ(Tvr::FindGameObjectByUniqueID(Object(copies[0]))->GetChildren().size(), 1u);
    EXPECT_EQ(Tvr::FindGameObjectByUniqueID(Object(copies[2]))->GetParent()->GetUniqueID(), Object(other));
    ASSERT_EQ(Tvr::GetSelectionCount(), 1);
    EXPECT_EQ(Tvr::GetSelectedObject(0), Object(other));
    // Each copy is one step with its name and its parent: one undo takes the copy under Other away whole.
    EXPECT_EQ(stepsBefore + 3, Steps());
    Tvr::Handle<Tvr::GameObject> otherObject = Tvr::FindGameObjectByUniqueID(Object(other));
    // Takes back just the last of the three copies. The second one is still there under its name,
    // and the redo brings the third back below Other.
    mUndo->Undo();
    EXPECT_TRUE(otherObject->GetChildren().empty());
    EXPECT_EQ(NameOf(copies[1]), "Copy");
    mUndo->Redo();
    EXPECT_EQ(otherObject->GetChildren().size(), 1u);

    // An empty identifier counts as missing, whereas " 12x" counts as given but naming nothing; it
    // is not trimmed and read as 12.
    EXPECT_EQ(Error("duplicate_game_object", {{"persistentIdentifier", ""}}),
              "USER_ERROR: The request is missing 'persistentIdentifier'.");
    EXPECT_EQ(Error("duplicate_game_object", {{"persistentIdentifier", " 12x"}}),
              NotFound(" 12x"));
    const McpJson both = {{"items", {{{"persistentIdentifier", parent}}}}, {"persistentIdentifier", parent}};
    EXPECT_EQ(Error("duplicate_game_object", both)
                  .rfind("USER_ERROR: Pass either 'items' or a single 'persistentIdentifier', not both.", 0),
              0u);
    // A name of another kind is refused before anything is copied.
    const int32_t steps = Steps();
    EXPECT_EQ(Error("duplicate_game_object", {{"persistentIdentifier", parent}, {"name", 3}})
                  .rfind("USER_ERROR: 'duplicate_game_object' argument 'name' must be a string, got 3.", 0),
              0u);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(McpObjectToolsTest, DeletesWhatItNamesAndSavesSnippetsInsideTheProject)
{
    const std::string door = Create("Door");
    const std::string key = Create("Key");
    // An identifier that names nothing fails the call, and nothing is deleted.
    EXPECT_EQ(Error("delete_game_object", {{"persistentIdentifiers", {key, "999"}}}),
              "USER_ERROR: persistentIdentifiers[1] (\"999\") names no game object of the open scene.\nWhy: nothing "
              "was deleted.\nFix: pass persistent IDs from get_game_object_list.");
    EXPECT_NE(Object(key), 0u);
    EXPECT_EQ(Ok("delete_game_object", {{"persistentIdentifiers", {key}}}), "Deleted 1 game objects.");
    // An empty list is a valid request that deletes nothing, while leaving the list out is an
    // error.
    EXPECT_EQ(Ok("delete_game_object", {{"persistentIdentifiers", McpJson::array()}}), "Deleted 0 game objects.");
    EXPECT_EQ(Error("delete_game_object"), "USER_ERROR: Missing 'persistentIdentifiers' parameter");
    EXPECT_EQ(Object(key), 0u);
    // One undo brings Key back under the same persistent identifier. It also shows that the empty
    // deletion left no step of its own on top.
    mUndo->Undo();
    EXPECT_NE(Object(key), 0u);

    EXPECT_EQ(Error("create_snippet", {{"persistentIdentifier", door}}), "USER_ERROR: Missing 'filename' parameter");
    EXPECT_EQ(Error("create_snippet", {{"persistentIdentifier", "1"}, {"filename", "a.snip"}}),
              NotFound("1"));
    // An absolute path, a plain climb, a climb behind a folder name, and one with a backslash. In
    // the third, the first ".." only cancels "Snippets" and the second leaves the project.
    for (const char* outside : {"/tmp/evil.snip", "../evil.snip", "Snippets/../../evil.snip", "..\\evil"})
    {
        EXPECT_EQ(Error("create_snippet", {{"persistentIdentifier", door}, {"filename", outside}})
                      .rfind("USER_ERROR: '" + std::string(outside) + "' is not a path inside the project.", 0),
                  0u)
            << outside;
    }
    // Leaving out 'parentIdentifier' is accepted here, even for an object that has no parent to
    // leave.
    Ok("set_game_object_parent", {{"persistentIdentifier", key}});
    Tvr::ObjectInfo info = Tvr::GetObjectInfo(Object(key));
    info.name = "../../Escape";
    Tvr::SetObjectInfo(Object(key), info);
    // A filename that ends in a slash is completed with the object's name, so the check has to
    // look at the joined path: "Snippets/" and "../../Escape" together lead out of the project.
    EXPECT_NE(Error("create_snippet", {{"persistentIdentifier", key}, {"filename", "Snippets/"}}).find("inside"),
              std::string::npos);
}

TEST_F(McpObjectToolsTest, ParentsAndEnabledStates)
{
    const std::string a = Create("A");
    const std::string b = Create("B", a);
    // For this tool "0" stands for the scene root, unlike in create_game_object, which refuses it
    // as a parent. Only that exact text does so: "00" is refused further down.
    EXPECT_EQ(Ok("set_game_object_parent", {{"persistentIdentifier", b}, {"parentIdentifier", "0"}}),
              "Object moved to scene root.");
    EXPECT_EQ(UndoTitle(), "Remove from Parent");
    EXPECT_EQ(Ok("set_game_object_parent", {{"persistentIdentifier", b}, {"parentIdentifier", a}}), "Parent set.");
    struct Case
    {
        McpJson arguments;
        std::string error;
    };
    // In the last two rows an object counts as its own descendant, and B already sits below A, so
    // putting A under B would close a loop.
    const Case cases[] = {
        {{{"parentIdentifier", a}}, "USER_ERROR: Missing 'persistentIdentifier' parameter"},
        {{{"persistentIdentifier", "77"}}, NotFound("77")},
        {{{"persistentIdentifier", a}, {"parentIdentifier", "00"}},
         "USER_ERROR: Invalid 'parentIdentifier' parameter: no such object"},
        {{{"persistentIdentifier", a}, {"parentIdentifier", a}},
         "USER_ERROR: Failed to set parent (an object cannot be parented to its own descendant)"},
        {{{"persistentIdentifier", a}, {"parentIdentifier", b}},
         "USER_ERROR: Failed to set parent (an object cannot be parented to its own descendant)"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Error("set_game_object_parent", c.arguments), c.error) << c.arguments.dump();
    }
    // No object has the identifier "77", yet the missing 'enabled' is what gets reported, so the
    // arguments are checked before the object is looked up.
    EXPECT_EQ(Error("set_game_object_enabled", {{"persistentIdentifier", "77"}}),
              "USER_ERROR: Missing 'enabled' parameter");
    EXPECT_EQ(Ok("set_game_object_enabled", {{"persistentIdentifier", a}, {"enabled", false}}), "Object disabled.");
    EXPECT_EQ(UndoTitle(), "Disable A");
    // Disabling an object that is already disabled gives the same answer and no error.
    EXPECT_EQ(Ok("set_game_object_enabled", {{"persistentIdentifier", a}, {"enabled", false}}), "Object disabled.");
    // The child's own flag is listed, not the one its parent gives it.
    const McpJson items = List({{"includeDetails", true}, {"name", "B"}})["items"];
    EXPECT_EQ(items[0]["enabled"], true);
    EXPECT_EQ(items[0]["parentIdentifier"], a);
}

// Layers run from 0 at the bottom without gaps, so moving one object shifts others. The four
// objects here fill layers 0 to 3.
TEST_F(McpObjectToolsTest, DrawOrderMovesObjectsAndRenumbersTheScene)
{
    const std::string a = Create("A");
    const std::string b = Create("B");
    const std::string c = Create("C");
    const std::string d = Create("D");
    // Writes each object as its name and layer in the order of the list, which runs from the top
    // layer down, as in "A3 B2 C1 D0 ". Layers are listed only with 'includeDetails'.
    auto layers = [&]
    {
        std::string order;
        const McpJson items = List({{"includeDetails", true}})["items"];
        for (const McpJson& item : items)
        {
            order += item["name"].get<std::string>() + std::to_string(item["layer"].get<int>()) + " ";
        }
        return order;
    };
    // A layer past the end is brought back to the top one: with four objects, 10 becomes 3.
    EXPECT_EQ(Ok("set_game_object_draw_order", {{"persistentIdentifier", a}, {"layer", 10}}),
              "Draw order updated; object is now at layer 3.");
    EXPECT_EQ(UndoTitle(), "Move Layer(s)");
    // A fraction is cut off, not rounded, so 1.9 gives layer 1.
    EXPECT_EQ(Ok("set_game_object_draw_order", {{"persistentIdentifier", a}, {"layer", 1.9}}),
              "Draw order updated; object is now at layer 1.");
    // The negative layer becomes 0, and the block is laid down in the order given, D at 0 and C at
    // 1. B and A, which were at 0 and 1, keep their order and move up to 2 and 3.
    EXPECT_EQ(Ok("set_game_object_draw_order", {{"persistentIdentifiers", {d, c}}, {"layer", -5}}),
              "Draw order updated; 2 objects now occupy layers 0..1.");
    EXPECT_EQ(layers(), "A3 B2 C1 D0 ");
    const std::string exactlyOne = "USER_ERROR: Pass exactly one of 'persistentIdentifier' or 'persistentIdentifiers'.";
    struct Case
    {
        McpJson arguments;
        std::string error;
    };
    // The row with "0" in front of A's identifier spells the same number in another way. It counts
    // as a repeat, so duplicates are found by the object meant and not by the text.
    const Case cases[] = {
        {McpJson::object(), exactlyOne},
        {{{"persistentIdentifier", a}, {"persistentIdentifiers", {b}}}, exactlyOne},
        {{{"persistentIdentifier", a}}, "USER_ERROR: Missing 'layer' parameter"},
        {{{"persistentIdentifiers", McpJson::array()}, {"layer", 0}},
         "USER_ERROR: 'persistentIdentifiers' must be a non-empty array of ID strings."},
        {{{"persistentIdentifiers", {a, 5}}, {"layer", 0}},
         "USER_ERROR: 'persistentIdentifiers' elements must be strings."},
        {{{"persistentIdentifiers", {a, "0" + a}}, {"layer", 0}},
         "USER_ERROR: 'persistentIdentifiers' lists the same object more than once."},
        {{{"persistentIdentifiers", {a, "404"}}, {"layer", 0}}, NotFound("404")},
    };
    for (const Case& c : cases)
    {
        // Compares only as much of the reply as the row gives, so a row can leave out the lines
        // that follow the first.
        EXPECT_EQ(Error("set_game_object_draw_order", c.arguments).substr(0, c.error.size()), c.error)
            << c.arguments.dump();
    }
    // None of the refused calls moved anything, including those whose list begins with a valid
    // object.
    EXPECT_EQ(layers(), "A3 B2 C1 D0 ");
}

TEST_F(McpObjectToolsTest, TransformsSetChannelsBindVariablesAndReadBack)
{
    const std::string parent = Create("Parent");
    const std::string child = Create("Child", parent);
    // The offset of 100 and the scale of 2 make the child's local and world values differ, which
    // the checks below rely on.
    Ok("set_game_object_transform", {{"persistentIdentifier", parent}, {"x", 100}, {"scaleX", 2}});
    EXPECT_EQ(UndoTitle(), "Change Position");
    // A channel given as text, as a boolean or past the single-precision range is refused, and nothing moves.
    for (const McpJson& x : {McpJson("5"), McpJson(true), McpJson(1e39)})
    {
        // The value 1e39 lies past the largest single-precision number, about 3.4e38. A valid y
        // goes along in each call to show that one bad channel refuses the call as a whole.
        EXPECT_EQ(Error("set_game_object_transform", {{"persistentIdentifier", child}, {"x", x}, {"y", 10}})
                      .rfind("USER_ERROR: 'set_game_object_transform' argument 'x' must be a", 0),
                  0u)
            << x.dump();
    }
    // Channels that are not named keep their values, so only y changes.
    EXPECT_EQ(Ok("set_game_object_transform", {{"persistentIdentifier", child}, {"y", 10}}), "Updated 1 transform(s).");
    McpJson entry = List({{"includeTransform", true}, {"name", "Child"}})["items"][0];
    EXPECT_EQ(entry["localTransform"].dump(),
              R"({"position":{"x":0.0,"y":10.0},"rotation":0.0,"scale":{"x":1.0,"y":1.0}})");
    // The child's local x is 0, so its world x is the parent's: 100 + 2 * 0 = 100.
    EXPECT_EQ(entry["worldTransform"]["position"]["x"], 100.0);
    EXPECT_FALSE(entry.contains("transformVariables"));

    // World values become local ones under the parent, as one undoable step.
    const std::string before = Saved();
    // The parent maps a local x to 100 + 2 * x, so a world x of 300 is stored as (300 - 100) / 2 =
    // 100. The y, which is not named, keeps its world value of 10.
    Ok("set_game_object_transform", {{"persistentIdentifier", child}, {"worldSpace", true}, {"x", 300}});
    entry = List({{"includeTransform", true}, {"name", "Child"}})["items"][0];
    EXPECT_EQ(entry["worldTransform"]["position"]["x"], 300.0);
    EXPECT_EQ(entry["localTransform"]["position"]["x"], 100.0);
    EXPECT_EQ(entry["worldTransform"]["position"]["y"], 10.0);
    ExpectUndoRedo(before, "world transform");

    const uint64_t speed = Tvr::CreateVariable("speed", 0);
    // A binding can be passed as an object with identifier and name, and the list returns it in
    // the same shape. The identifier alone, as text, is accepted too, as the last call of this
    // test shows.
    const McpJson bound = {{"identifier", std::to_string(speed)}, {"name", "speed"}};
    Ok("set_game_object_transform", {{"objects", {{{"persistentIdentifier", child}, {"xVariable", bound}}}}});
    entry = List({{"includeTransform", true}, {"name", "Child"}})["items"][0];
    EXPECT_EQ(entry["transformVariables"].dump(), McpJson({{"xVariable", bound}}).dump());
    // An empty text removes the binding. With none left, the entry drops "transformVariables"
    // altogether and does not show it empty.
    Ok("set_game_object_transform", {{"persistentIdentifier", child}, {"xVariable", ""}});
    EXPECT_FALSE(List({{"includeTransform", true}, {"name", "Child"}})["items"][0].contains("transformVariables"));

    // Another object's own variable is out of scope; the object's own binds with it as owner.
    Tvr::SetSelection(Object(parent));
    // The variable goes to the selected object, which is why Parent is selected first. The child
    // must not be able to bind it, although it lies below Parent.
    const uint64_t parentsOwn = Tvr::CreateVariable("health", 3);
    const int32_t steps = Steps();
    struct Case
    {
        McpJson arguments;
        std::string error;
    };
    // World values and bindings exclude each other, and even the empty text that would remove a
    // binding counts as one. In the row with "404" the first element is valid, but an unknown
    // object in the second refuses both.
    const Case cases[] = {
        {{{"persistentIdentifier", child}, {"xVariable", std::to_string(parentsOwn)}},
         "USER_ERROR: No variable with identifier '" + std::to_string(parentsOwn) + "' is visible from this object."},
        {{{"persistentIdentifier", child}, {"xVariable", 5}},
         "USER_ERROR: 'set_game_object_transform' argument 'xVariable' must be a string or an object, got 5."},
        {{{"persistentIdentifier", child}, {"worldSpace", true}, {"yVariable", ""}},
         "USER_ERROR: The transform sets 'worldSpace' together with a transform variable binding."},
        {{{"objects", {{{"persistentIdentifier", child}, {"x", 1}}, {{"persistentIdentifier", "404"}}}}},
         NotFound("404")},
        {{{"objects", {{{"persistentIdentifier", child}}}}, {"persistentIdentifier", child}},
         "USER_ERROR: Pass either 'objects' or a single 'persistentIdentifier', not both."},
        {{{"objects", {7}}}, "USER_ERROR: objects[0] must be an object."},
        {{{"x", 1}}, "USER_ERROR: The transform is missing 'persistentIdentifier'."},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Error("set_game_object_transform", c.arguments).substr(0, c.error.size()), c.error)
            << c.arguments.dump();
    }
    // Covers the batch whose first element was valid: its x of 1 was not applied either.
    EXPECT_EQ(Steps(), steps);
    Ok("set_game_object_transform", {{"persistentIdentifier", parent}, {"yVariable", std::to_string(parentsOwn)}});
    // Slot 1 holds the owner of the y channel's variable, which here is the object itself.
    EXPECT_EQ(Tvr::GetObjectInfo(Object(parent)).objectIdentifiers[1], Tvr::GetObjectPersistentId(Object(parent)));
}

TEST_F(McpObjectToolsTest, ListsPageAndFilterAndComponentsReadByIdentifier)
{
    // With the button this makes 251 objects. A page holds 200, so the first one points on to
    // offset 200, and the second has the remaining 51 and no "nextOffset".
    for (int i = 0; i < 250; ++i)
    {
        // Made through the engine directly, since only the number of objects matters here.
        Tvr::CreateEmptyObject();
    }
    const std::string button = Create("Start Button");
    McpJson page = List();
    EXPECT_EQ(page["totalMatches"], 251);
    EXPECT_EQ(page["items"].size(), 200u);
    EXPECT_EQ(page["nextOffset"], 200);
    page = List({{"offset", 200}});
    EXPECT_EQ(page["items"].size(), 51u);
    EXPECT_FALSE(page.contains("nextOffset"));
    // The name filter looks for the text as a part of the name without regard to case: "BUTTON" is
    // found in "Start Button", while the letters of "btn" do not stand together in it.
    EXPECT_EQ(List({{"name", "btn"}})["totalMatches"], 0);
    // Without the include options an entry holds just the name and the identifier.
    EXPECT_EQ(List({{"name", "BUTTON"}})["items"][0].dump(),
              McpJson({{"name", "Start Button"}, {"persistentIdentifier", button}}).dump());

    Tvr::AddComponentToObject(Object(button), 0x54455854u);
    Tvr::AddComponentToObject(Object(button), 0x4E545343u);
    const McpJson components =
        McpJson::parse(Ok("get_game_object_components_list", {{"persistentIdentifier", button}}));
    // At least the two components added above must be listed before back() is used; the one added
    // last is expected at the end.
    ASSERT_GE(components.size(), 2u);
    // Positions count every component of the object, also those the list leaves out (none has fields).
    const McpJson& notes = components.back();
    EXPECT_EQ(notes["typeID"], 0x4E545343);
    EXPECT_TRUE(notes.contains("fields"));
    const int32_t last = notes["index"];
    EXPECT_EQ(Tvr::GetObjectInfo(Object(button)).componentCount - 1, last);
    // Index and type must both fit. The same position asked for with the other component's type,
    // just below, gives an empty list.
    EXPECT_EQ(McpJson::parse(Ok("get_game_object_components_list",
                                {{"persistentIdentifier", button}, {"index", last}, {"typeID", 0x4E545343}}))
                  .size(),
              1u);
    EXPECT_EQ(McpJson::parse(Ok("get_game_object_components_list",
                                {{"persistentIdentifier", button}, {"index", last}, {"typeID", 0x54455854}}))
                  .size(),
              0u);
    // A position past the last component is answered with an empty list and no error.
    EXPECT_EQ(Ok("get_game_object_components_list", {{"persistentIdentifier", button}, {"index", 99}}), "[]");
    // The text spells 0x4E545343 in decimal, the type that was found above, and is refused all the
    // same because it is text.
    EXPECT_EQ(Error("get_game_object_components_list", {{"persistentIdentifier", button}, {"typeID", "1314149187"}})
                  .rfind("USER_ERROR: 'get_game_object_components_list' argument 'typeID' must be a whole number", 0),
              0u);
    // The batch form wraps each object's components together with its identifier. A repeated
    // identifier is answered twice, unlike in the draw order tool, where it is an error.
    const McpJson batch =
        McpJson::parse(Ok("get_game_object_components_list", {{"persistentIdentifiers", {button, button}}}));
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch[1]["persistentIdentifier"], button);
    // The inner array is the same as the one the single form returns, so both can be read alike.
    EXPECT_EQ(batch[1]["components"], components);
    EXPECT_EQ(Error("get_game_object_components_list", {{"persistentIdentifiers", {button, 1}}})
                  .rfind("USER_ERROR: 'persistentIdentifiers' elements must be strings.", 0),
              0u);
    EXPECT_EQ(Error("get_game_object_components_list", {{"persistentIdentifiers", McpJson::array()}}),
              "USER_ERROR: 'persistentIdentifiers' must be a non-empty array.");
    EXPECT_EQ(Error("get_game_object_components_list", {{"persistentIdentifier", " 7"}}),
              NotFound(" 7"));
}
