// Field values in tool calls: each entry checked against its kind before anything changes, each text
// written by its field's type, and the write into a real component through the editor interface (one undo
// step, a value read back written back unchanged).
#include "mcp/McpFieldValues.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/components/ActionLibraryComponent.h"
#include "engine/core/Fields.h"
#include "engine/scene/GameComponent.h"
#include "engine/sequence/Action.h"
#include "engine/sequence/ActionSequence.h"
#include "mcp/McpException.h"
#include "mcp/McpFieldRecords.h"
#include "tests/editor/InterfaceEditFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace
{
// The position in this array is the value an Align field stores: Left is 0, Center 1, Right 2. The
// texts "center", "2" and "RIGHT" in the tests below all come down to one of these positions.
const char* const kAlignments[] = {"Left", "Center", "Right"};

// The ids start at 1 and run on without a gap, in the order of the rows of kFields. Field() and
// the tests turn an id into an array position by subtracting 1, so a new id belongs at the end
// here and its row at the end there.
enum : int32_t
{
    kCount = 1,
    kSpeed,
    kName,
    kTint,
    kAlign,
    kVisible,
    kTarget,
    kSteps,
    kStep,
    kChannel,
    kList,
    kTags,
    kLinked,
    kAnimation,
    kPicture,
};

// The ninth value of a row is the largest number of array elements: 4 for Tags, 256 for Steps, and
// 0 for a field that holds one value. Steps and Step share a type and differ in this number alone,
// which is what makes one an array of sub-sequences and the other a scalar.
const FieldInfo kFields[] = {
    {kCount, "Count", FieldType::Integer, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kSpeed, "Speed", FieldType::Float, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kName, "Name", FieldType::String, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kTint, "Tint", FieldType::Color, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kAlign, "Align", FieldType::StringList, kAlignments, 3, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kVisible, "Visible", FieldType::Boolean, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kTarget, "Target", FieldType::ObjectReference, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kSteps, "Steps", FieldType::ActionObject, nullptr, 0, 0, nullptr, 0, 256, 0.0f, 0.0f, 0.0f},
    {kStep, "Step", FieldType::ActionObject, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kChannel, "Channel", FieldType::ChannelList, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kList, "List", FieldType::ListReference, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kTags, "Tags", FieldType::String, nullptr, 0, 0, nullptr, 0, 4, 0.0f, 0.0f, 0.0f},
    {kLinked, "Linked", FieldType::Integer, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kAnimation, "Animation", FieldType::DynamicStringList, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kPicture, "Picture", FieldType::AssetReference, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
};
// The 15 must equal the number of rows in kFields. The name turns up in the error for an unknown
// id ("'Test Kind' has no field with fieldID ..."), so changing it breaks that expected text.
const StructDescription kKind = {0x54455354, "Test Kind", "", 15, kFields};

// Builds the shape a tool call passes as its fields: Entry(1, "5") gives [{"fieldID": 1, "value":
// "5"}]. The value keeps its JSON type, so a test can pass the number 5 and the text "5" and
// compare how both are taken.
McpJson Entry(int32_t field, const McpJson& value)
{
    return McpJson::array({{{"fieldID", field}, {"value", value}}});
}

// The text of the error the call throws, or "" when it throws none.
template <class Call> std::string ErrorOf(Call call)
{
    try
    {
        call();
    }
    catch (const std::exception& e)
    {
        // Exceptions not derived from std::exception are not turned into text here; they leave the
        // helper and fail the running test.
        return e.what();
    }
    return std::string();
}

// Gives each test its own field array for kKind, separate from any component, so a value written
// by one test is not seen by another. Write() runs the check and the write in turn, and Field()
// looks at the result.
class McpFieldValuesTest : public Tvr::Test::InterfaceEditTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up before the field array is made and goes down after it is
        // freed, so the array lives wholly inside the base fixture's lifetime.
        InterfaceEditTest::SetUp();
        mFields = Tvr::InitializeFields(kKind);
        ASSERT_NE(mFields, nullptr);
        // As GetInfo leaves a number that a value reference fills.
        mFields[kLinked - 1].valueMode = 0;
    }
    void TearDown() override
    {
        // A test lends this field an array on its own stack, which is gone by the time TearDown
        // runs. Clearing the pointer first keeps FreeFields from meeting it.
        mFields[kAnimation - 1].dynamicChoices = nullptr;
        Tvr::FreeFields(mFields, kKind);
        InterfaceEditTest::TearDown();
    }
    // Takes the ids of the enum, 1 to 15: kCount (1) is element 0 and kPicture (15) is element 14.
    FieldInstance& Field(int32_t id) { return mFields[id - 1]; }
    // The check sees the description and the entries but not the current field values; the write
    // has mFields as well. Errors that depend on what a field holds now, such as a dynamic choice
    // or a -1 for a choice already made, can therefore come from the second call. The context is
    // the object the edit is for, with 0 for none.
    void Write(int32_t field, const McpJson& value, uint64_t context = 0)
    {
        const McpJson entries = Entry(field, value);
        ValidateFieldEntries(&kKind, entries, context);
        ApplyFieldEntries(&kKind, mFields, entries, context);
    }

    FieldInstance* mFields = nullptr;
};
} // namespace

TEST_F(McpFieldValuesTest, EntriesThatCannotBeWrittenAreRefusedWithTheirText)
{
    // Asset paths are looked up in the project's folder.
    Tvr::Handle<Tvr::AssetDatabase> assets = mRoot->GetAssetDatabase();
    assets->SetAssetDirectory((mFolder.string() + "/").c_str());
    std::filesystem::create_directories(mFolder / "Images");
    // These three letters are not an image. The path is accepted below because a file is there,
    // whatever its content.
    std::ofstream(mFolder / "Images" / "lamp.png") << "png";
    // A real object is needed for the accepted entry that names one: its persistent identifier
    // resolves, while the "12" in the refused cases finds no object.
    const uint64_t object = Tvr::CreateEmptyObject();
    const std::string persistent = std::to_string(Tvr::GetObjectPersistentId(object));
    struct Case
    {
        const char* entries;
        const char* error;
    };
    // Each error is the beginning of the expected message, not always the whole. The number
    // 18014398509481985 is 2^54 + 1, which a double cannot hold, so an identifier sent as that
    // number may already have been altered. For Align, with three names, "3" is one past the last
    // index and "-2" lies below the -1 that stands for no choice. Rows whose JSON contains a
    // parenthesis followed by a quote use the R"x( form, since that pair would end a plain raw
    // string.
    const Case cases[] = {
        // A refusal of an entry's shape names it by its place.
        {R"([7])", "fields[0]: Missing 'fieldID' parameter for field initialization."},
        {R"([{"value": "1"}])", "fields[0]: Missing 'fieldID' parameter for field initialization."},
        {R"([{"fieldID": 1, "value": "2"}, {"fieldID": "1", "value": "1"}])",
         "fields[1]: 'fieldID' must be an integer, got a string."},
        {R"([{"fieldID": 1}])",
         "fields[0]: Missing 'value' parameter for field initialization of 'Count' (fieldID 1, INTEGER). Give each "
         "entry {\"fieldID\": id, \"value\": v}, v a whole number such as 12 (or \"12\"), or a variable's name "
         "where the field can be linked, as a read of the field gives it; leave the entry out to keep the field as "
         "it is."},
        {R"([{"fieldID": 99}])",
         "fields[0]: Missing 'value' parameter for field initialization. Give each entry {\"fieldID\": id, "
         "\"value\": v}, v in the form a read of the field gives it"},
        {R"([{"fieldID": 12, "value": ["a", true]}])",
         "fields[0]: Array elements must be strings or numbers, got a boolean."},
        {R"([{"fieldID": 1, "value": null}])",
         "USER_ERROR: fields[0]: 'value' is not a form this field accepts.\nWhy: A value is a string, a number, an array of "
         "them, a JSON boolean for a BOOLEAN field, or the {\"variable\": ..., \"variableIdentifier\": ...} object "
         "that reads return for a piped field.\nFix: Pass one of those forms, as a read of the field returns it."},
        // An identifier a client's double has rounded could name another object.
        {R"([{"fieldID": 7, "value": 12.5}])",
         "USER_ERROR: The identifier for 'Target' (fieldID 7, OBJECT_REFERENCE) was passed as an inexact JSON "
         "number.\nWhy: A fraction, or a whole number past 2^53, is rounded by the client's JSON before it is sent"},
        {R"([{"fieldID": 11, "value": 18014398509481985}])",
         "USER_ERROR: The identifier for 'List' (fieldID 11, LIST_REFERENCE) was passed as an inexact JSON number."},
        {R"([{"fieldID": 8, "value": [12, 18014398509481985]}])",
         "USER_ERROR: The identifier for 'Steps' (fieldID 8, ACTION_OBJECT) was passed as an inexact JSON number."},
        {R"([{"fieldID": 1, "value": {"variable": ""}}])",
         "USER_ERROR: fields[0]: 'value' is not a form this field accepts."},
        {R"([{"fieldID": 1, "value": ["1"]}])",
         "fields[0]: 'value' is an array, but 'Count' (fieldID 1, INTEGER) holds one value: pass it as a whole "
         "number such as 12 (or \"12\"), or a variable's name where the field can be linked, as a read of the field "
         "gives it."},
        {R"([{"fieldID": 7, "value": ["1"]}])",
         "fields[0]: 'value' is an array, but 'Target' (fieldID 7, OBJECT_REFERENCE) holds one value: pass it as an "
         "object's persistent identifier as a decimal string, or \"(none)\""},
        {R"([{"fieldID": 12, "value": ["a", "b", "c", "d", "e"]}])",
         "fields[0]: Too many array elements for 'Tags' (fieldID 12, STRING): 5 given, at most 4. Pass at most 4 "
         "entries"},
        {R"([{"fieldID": 12, "value": "a"}])",
         "fields[0]: 'value' must be an array for 'Tags' (fieldID 12, STRING), a list of up to 4 entries: pass "
         "[\"a\", \"b\"], each entry a string, as a read of the field gives it ([] empties it)."},
        {R"([{"fieldID": 4, "value": "1, 0.5, 0.25, 1"}])", "Invalid color parameter format: '1, 0.5, 0.25, 1' for 'Tint' (fieldID 4, COLOR). Pass four numbers from 0 "
         "to 1 in parentheses"},
        {R"x([{"fieldID": 4, "value": "(1, 0.5, 0.25)"}])x", "Invalid color parameter format: '(1, 0.5, 0.25)' for 'Tint' (fieldID 4, COLOR)."},
        {R"([{"fieldID": 5, "value": "Middle"}])",
         "USER_ERROR: 'Middle' is not one of the choices for 'Align' (fieldID 5, STRINGLIST).\nWhy: A choice field "
         "takes one of its valueNames, or that name's zero-based index (-1, no choice, only where the field holds no "
         "choice now).\nFix: Use one of: \"Left\", \"Center\", \"Right\"."},
        {R"([{"fieldID": 5, "value": "3"}])", "USER_ERROR: '3' is not one of the choices for 'Align' (fieldID 5,"},
        {R"([{"fieldID": 5, "value": "-2"}])", "USER_ERROR: '-2' is not one of the choices for 'Align' (fieldID 5,"},
        {R"([{"fieldID": 6, "value": "yes"}])", "Invalid boolean parameter, must be 'true' or 'false': 'yes'."},
        {R"([{"fieldID": 7, "value": "12"}])", "Invalid object reference ID parameter, no such object: '12' for 'Target' (fieldID 7, OBJECT_REFERENCE). "
         "Pass the persistent identifier of an object of the open scene"},
        {R"x([{"fieldID": 7, "value": "(nobody)"}])x", "Unknown special reference: '(nobody)'."},
        {R"([{"fieldID": 7, "value": "channel:Mauve"}])", "Unknown channel: 'Mauve'."},
        {R"x([{"fieldID": 7, "value": "channel:(this object)"}])x", "Unknown channel: '(this object)'."},
        // One past the built-in channels (Red is the first of them).
        {R"x([{"fieldID": 7, "value": "channel:(this layer folder)"}])x", "Unknown channel: '(this layer folder)'."},
        {R"([{"fieldID": 8, "value": ["12", "x1"]}])",
         "USER_ERROR: Invalid action-sequence id 'x1'.\nWhy: Array action-sequence elements are sub-sequence "
         "ids.\nFix: Pass an existing sub-sequence id as a string, or \"0\" for one the engine should create."},
        {R"([{"fieldID": 9, "value": "x12"}])", "USER_ERROR: Invalid action-sequence id 'x12'."},
        {R"([{"fieldID": 10, "value": "Red"}])",
         "USER_ERROR: Invalid channel value 'Red'.\nWhy: Channel fields take a prefixed token, not a bare channel "
         "name.\nFix: Write it as \"channel:Red\". The channel must already exist."},
        {R"([{"fieldID": 1413698648, "value": "x"}])",
         "USER_ERROR: 'Test Kind' has no field with fieldID 1413698648.\nWhy: Writes match fields by id. An id "
         "belonging to some other component or action matches nothing here, so the write would be silently "
         "discarded while still reporting success.\nFix: Read the current fieldIDs from get_component_list or "
         "get_action_list for this type and use one of those."},
        // An asset path that leaves the project is no asset of it.
        {R"([{"fieldID": 15, "value": "/etc/passwd"}])", "USER_ERROR: '/etc/passwd' is not a path inside the project."},
        {R"([{"fieldID": 15, "value": "../../../../x.png"}])",
         "USER_ERROR: '../../../../x.png' is not a path inside the project."},
        // A file that is not there would show as the placeholder.
        {R"([{"fieldID": 15, "value": "Images/missing.png"}])",
         "USER_ERROR: 'Images/missing.png' for 'Picture' (fieldID 15, ASSET_REFERENCE) does not exist in the "
         "project.\nWhy: An asset field names a file of the project"},
        // A fraction would be cut to another whole number.
        {R"([{"fieldID": 1, "value": -2.5}])",
         "USER_ERROR: '-2.5' is not a value for 'Count' (fieldID 1, INTEGER): it has a fraction, which this field "
         "would cut toward zero."},
        {R"([{"fieldID": 1, "value": "12.5"}])", "USER_ERROR: '12.5' is not a value for 'Count' (fieldID 1, INTEGER)"},
        // The first bad entry is reported, after good ones.
        {R"([{"fieldID": 1, "value": "2"}, {"fieldID": 6, "value": "no"}])",
         "Invalid boolean parameter, must be 'true' or 'false': 'no'."},
    };
    for (const Case& c : cases)
    {
        // Parsing the text keeps the number types a client would send: -2.5 arrives as a JSON
        // number and "12.5" as a string, and both have to be refused for a whole-number field.
        const McpJson entries = McpJson::parse(c.entries);
        const std::string error = ErrorOf([&] { ValidateFieldEntries(&kKind, entries, 0); });
        // Compares as many characters as the expected text has. An error that is shorter, or the
        // "" of a call that did not throw, fails the comparison too.
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.entries;
    }
    // A bad entry fails the check before anything was written: the array is as it was.
    EXPECT_EQ(Field(kCount).value.integer, 0);
    EXPECT_FALSE(Field(kCount).modified);

    // The ids 0 and -3 pass with any value although kKind has no such field, while the positive
    // unknown id above is refused. A fieldID with a fraction (2.9) passes because it is a JSON
    // number, unlike the string "1". For Count, 12.0 and "7.0" are taken since nothing is lost by
    // making them whole. 0.10000000149011612 is the float 0.1 widened to a double, as a read would
    // print it. "anything" passes for Animation because its choices are not part of the
    // description.
    const McpJson accepted[] = {
        Entry(0, "anything"),
        Entry(-3, "anything"),
        Entry(kAlign, "center"),
        Entry(kAlign, "2"),
        Entry(kVisible, true),
        Entry(kVisible, "TRUE"),
        Entry(kTint, "(1,0.5,0.25,1)"),
        Entry(kTarget, "(none)"),
        Entry(kTarget, "(this object)"),
        Entry(kTarget, "channel:Red"),
        Entry(kTarget, persistent),
        Entry(kSteps, McpJson::array({"0", "12"})),
        Entry(kChannel, "42"),
        Entry(kName, ""),
        Entry(kAnimation, "anything"),
        Entry(kPicture, "Images/lamp.png"),
        Entry(kPicture, "(none)"),
        Entry(kPicture, ""),
        // Numbers as a read gives them.
        Entry(kCount, 5),
        Entry(kCount, 12.0),
        Entry(kCount, "7.0"),
        Entry(kSpeed, 0.10000000149011612),
        Entry(kList, 0u),
        Entry(kSteps, McpJson::array({0, 12})),
        McpJson::parse(R"([{"fieldID": 2.9, "value": "1.5"}])"),
    };
    for (const McpJson& entries : accepted)
    {
        EXPECT_EQ(ErrorOf([&] { ValidateFieldEntries(&kKind, entries, 0); }), "") << entries.dump();
    }
}

TEST_F(McpFieldValuesTest, TextsAreWrittenByTheFieldsType)
{
    Write(kCount, "5");
    EXPECT_EQ(Field(kCount).value.integer, 5);
    EXPECT_TRUE(Field(kCount).modified);
    // Leading white space and an exponent are allowed for a float: -2.5e1 is -25, a value a float
    // holds exactly, so the plain equality below is sound. The whole-number fields refuse
    // exponents.
    Write(kSpeed, " -2.5e1");
    EXPECT_EQ(Field(kSpeed).value.number, -25.0f);
    Write(kName, "Keeper");
    EXPECT_STREQ(Field(kName).value.text, "Keeper");
    // An empty text empties a text field.
    Write(kName, "");
    EXPECT_STREQ(Field(kName).value.text, "");
    Write(kTint, "(1,0.5,0.25,1)");
    EXPECT_EQ(Field(kTint).value.color.g, 0.5f);
    EXPECT_EQ(Field(kTint).value.color.a, 1.0f);
    // Names are matched without regard to case and stored as the index, here 2 for "Right".
    Write(kAlign, "RIGHT");
    EXPECT_EQ(Field(kAlign).value.integer, 2);
    Write(kVisible, "TRUE");
    EXPECT_TRUE(Field(kVisible).value.boolean);
    Write(kVisible, false);
    EXPECT_FALSE(Field(kVisible).value.boolean);
    Write(kTarget, "(none)");
    // Special targets are stored as negative numbers in the same member that holds object ids: -1
    // for no object, -2 for the object itself, and -6 for the channel Red.
    EXPECT_EQ(Field(kTarget).value.objectID, -1);
    Write(kTarget, "(this object)");
    EXPECT_EQ(Field(kTarget).value.objectID, -2);
    Write(kTarget, "channel:Red");
    EXPECT_EQ(Field(kTarget).value.objectID, -6);
    const uint64_t object = Tvr::CreateEmptyObject();
    Write(kTarget, std::to_string(Tvr::GetObjectPersistentId(object)));
    // The text carries the persistent identifier, but the field holds the object's runtime id. The
    // write translates one into the other, so the expected value is object and not the number in
    // the text.
    EXPECT_EQ(static_cast<uint64_t>(Field(kTarget).value.objectID), object);
    // A channel field takes a plain number as it stands, whereas the bare name "Red" is refused
    // above for want of its "channel:" prefix.
    Write(kChannel, "42");
    EXPECT_EQ(Field(kChannel).value.objectID, 42);
    // A list is named with the database it lives in: the engine looks it up by source kind and owner.
    const uint64_t sceneList = Tvr::CreateList("Shelf", 0, 0);
    // The second argument picks the database the list is made in, and the same number is expected
    // back as listSource below: 0 for the scene, 1 for the project, 3 for an object's own lists.
    const uint64_t projectList = Tvr::CreateList("Stock", 1, 0);
    const uint64_t ownList = Tvr::CreateList("Pocket", 3, object);
    // Each row gives the list to write, the context to write it with, and the source and owner
    // expected afterwards. The own list appears with and without a context and has the same owner
    // both times, so the owner comes from the list and not from the context. The identifier 0
    // names no list and leaves source 2 with owner -1.
    const struct
    {
        uint64_t list;
        uint64_t context;
        int32_t source;
        int64_t owner;
    } lists[] = {{sceneList, 0, 0, -1},
                 {projectList, object, 1, -1},
                 {ownList, object, 3, static_cast<int64_t>(object)},
                 {ownList, 0, 3, static_cast<int64_t>(object)},
                 {0, object, 2, -1}};
    // All rows go to the same field one after another, so a source or owner left over from the row
    // before would show up as a mismatch.
    for (const auto& list : lists)
    {
        Write(kList, std::to_string(list.list), list.context);
        EXPECT_EQ(Field(kList).value.identifier, list.list);
        EXPECT_EQ(Field(kList).listSource, list.source) << list.list;
        EXPECT_EQ(Field(kList).listOwner, list.owner) << list.list;
    }

    // Arrays: the elements in use become the texts given (an empty element is written), and an empty
    // array leaves none in use.
    Write(kTags, McpJson::array({"a", "", "c"}));
    // Stops the test on a wrong count, because the lines below index into the entries.
    ASSERT_EQ(Field(kTags).entryCount, 3);
    EXPECT_STREQ(Field(kTags).value.entries[0].value.text, "a");
    EXPECT_STREQ(Field(kTags).value.entries[1].value.text, "");
    Write(kTags, McpJson::array());
    EXPECT_EQ(Field(kTags).entryCount, 0);
    Write(kSteps, McpJson::array({"0", "18446744073709551615"}));
    // This is 2^64 - 1, the largest 64-bit identifier. It survives only if the text is read as an
    // unsigned integer; a signed or floating-point reading would change or refuse it.
    EXPECT_EQ(Field(kSteps).value.entries[1].value.identifier, 18446744073709551615ull);

    // The empty slot in the middle keeps its index. "run" is therefore stored as 2 and not 1,
    // while the list of choices in the error message below leaves the slot out.
    const char* const animations[] = {"Walk", nullptr, "Run"};
    Field(kAnimation).dynamicChoices = animations;
    // The size is in bytes, not in elements: three pointers of 8 bytes each make 24.
    Field(kAnimation).dynamicChoicesSize = 3 * 8;
    Write(kAnimation, "run");
    EXPECT_EQ(Field(kAnimation).value.integer, 2);
    // An index past the last name is stored as given for this field, whose choices vary by target.
    // Align, with its fixed names, refuses an index that is out of range.
    Write(kAnimation, "7");
    EXPECT_EQ(Field(kAnimation).value.integer, 7);
    // "Jump" gets through the check, which cannot see dynamicChoices, and is refused by the write,
    // which can.
    EXPECT_EQ(ErrorOf([&] { Write(kAnimation, "Jump"); }),
              "USER_ERROR: 'Jump' is not one of the choices for 'Animation' (fieldID 14, DYNAMIC_STRINGLIST).\nWhy: "
              "This field's choices are computed for "
              "the object it points at, so they vary per instance.\nFix: Use one of: \"Walk\", \"Run\" (or its "
              "zero-based index).");
    Field(kAnimation).dynamicChoices = nullptr;
    // With no choices at hand the message has no names to offer, so its advice changes. The search
    // for that sentence anywhere in the text also fails when nothing is thrown, because find gives
    // npos for the empty string.
    EXPECT_NE(ErrorOf([&] { Write(kAnimation, "Jump"); }).find("\nFix: The target has no choices to pick from"),
              std::string::npos);
}

TEST_F(McpFieldValuesTest, NumberTextsThatDoNotParseAreRefusedNamingTheField)
{
    struct Case
    {
        int32_t field;
        const char* text;
        const char* error;
    };
    // The out-of-range rows go past what the field can hold: 99999999999 is above 2147483647, and
    // 1e999 is beyond any float. For List, 99999999999999999999999 does not fit in 64 bits and is
    // refused as no identifier, while 18446744073709551615 does fit and is refused because no list
    // has it. "nan" counts as text, not as a number.
    const Case cases[] = {
        {kCount, "abc",
         "USER_ERROR: 'abc' is not a value for 'Count' (fieldID 1, INTEGER): it is not a number, nor the name of a "
         "variable this field can be linked to.\nWhy: This field takes a whole number from -2147483648 to "
         "2147483647, in decimal digits, as the whole text (no hexadecimal, no trailing letters, no exponent), or "
         "the name of a variable where the field can be linked to one.\nFix: Pass a number such as \"12\" or 12, "
         "or a variable's name."},
        {kCount, "12px", "USER_ERROR: '12px' is not a value for 'Count' (fieldID 1, INTEGER): it is not a number"},
        {kSpeed, "nan", "USER_ERROR: 'nan' is not a value for 'Speed' (fieldID 2, FLOAT): it is not a number"},
        {kCount, "99999999999",
         "USER_ERROR: '99999999999' is not a value for 'Count' (fieldID 1, INTEGER): it is out "
         "of range.\n"},
        {kSpeed, "fast", "USER_ERROR: 'fast' is not a value for 'Speed' (fieldID 2, FLOAT): it is not a number"},
        {kSpeed, "1e999", "USER_ERROR: '1e999' is not a value for 'Speed' (fieldID 2, FLOAT): it is out of range."},
        {kList, "x",
         "USER_ERROR: 'x' is not an identifier for 'List' (fieldID 11, LIST_REFERENCE).\nWhy: This field holds a "
         "64-bit identifier, as decimal digits.\nFix: Pass the identifier as a decimal string, as a read of the "
         "field returns it."},
        {kList, "99999999999999999999999", "USER_ERROR: '99999999999999999999999' is not an identifier for 'List'"},
        {kList, "18446744073709551615",
         "USER_ERROR: No list has the identifier 18446744073709551615 for 'List' (fieldID 11, LIST_REFERENCE).\n"},
        {kTarget, "abc", "USER_ERROR: 'abc' is not an identifier for 'Target' (fieldID 7, OBJECT_REFERENCE)."},
    };
    for (const Case& c : cases)
    {
        // Refused by the check, before anything is written, and by the write itself.
        const McpJson entries = Entry(c.field, c.text);
        // Both calls run before the loop body starts, and the second goes straight to the write
        // without the check in front of it. The write thus has to parse and refuse the text by
        // itself, with the same message.
        for (const std::string& error : {ErrorOf([&] { ValidateFieldEntries(&kKind, entries, 0); }),
                                         ErrorOf([&] { ApplyFieldEntries(&kKind, mFields, entries, 0); })})
        {
            EXPECT_EQ(error.substr(0, std::strlen(c.error)), c.error) << c.text;
        }
    }
    // The whole text is the number, a sign and white space around it read.
    Write(kCount, " 12 ");
    EXPECT_EQ(Field(kCount).value.integer, 12);
    Write(kCount, "-4");
    EXPECT_EQ(Field(kCount).value.integer, -4);
}

TEST_F(McpFieldValuesTest, AVariablesNameLinksANumberThatCanBeLinked)
{
    const uint64_t speed = Tvr::CreateVariable("speed", 0);
    ASSERT_NE(speed, 0u);
    // Linking works here because SetUp sets this field's valueMode to 0. Count has the same type
    // but is left as InitializeFields made it, and the same name is refused for it further down.
    Write(kLinked, "speed");
    EXPECT_EQ(Field(kLinked).variableId, speed);
    // A scope of 0 goes with a variable that belongs to no object; compare the owned variable at
    // the end of this test.
    EXPECT_EQ(Field(kLinked).variableScope, 0u);
    // The piped form a read gives is taken back.
    Write(kLinked, McpJson{{"variable", "speed"}, {"variableIdentifier", std::to_string(speed)}});
    EXPECT_EQ(Field(kLinked).variableId, speed);
    // A number replaces the link.
    Write(kLinked, "9");
    EXPECT_EQ(Field(kLinked).variableId, 0u);
    EXPECT_EQ(Field(kLinked).value.integer, 9);
    // A field that takes literals only reads the name as a number, and refuses it.
    EXPECT_EQ(ErrorOf([&] { Write(kCount, "speed"); }).rfind("USER_ERROR: 'speed' is not a value for 'Count'", 0), 0u);

    // An object's own variable is scoped to the object the edit is for.
    const uint64_t owner = Tvr::CreateEmptyObject();
    // CreateVariable takes a name and a kind but no owner, so the object has to be selected before
    // the call for the variable to become its own.
    Tvr::SetSelection(owner);
    const uint64_t health = Tvr::CreateVariable("health", 3);
    ASSERT_NE(health, 0u);
    Write(kLinked, "health", owner);
    EXPECT_EQ(Field(kLinked).variableId, health);
    // The context passed to Write is the runtime id, but the scope stored in the field is the
    // object's persistent identifier.
    EXPECT_EQ(Field(kLinked).variableScope, Tvr::GetObjectPersistentId(owner));
    EXPECT_EQ(FieldValueToJson(&Field(kLinked), FieldType::Integer, 0)["variable"], "health");
}

TEST_F(McpFieldValuesTest, ChoicesAreFoundByNameOrPlainIndex)
{
    const FieldInfo& align = kFields[kAlign - 1];
    EXPECT_EQ(FindChoiceIndex(align, "center"), 1);
    EXPECT_EQ(FindChoiceIndex(align, "2"), 2);
    EXPECT_EQ(FindChoiceIndex(align, "3"), -1);
    // An index must be bare digits. "+1" and "1.0" give -1, the result for no match, although a
    // whole-number field accepts a text such as "7.0" as its value.
    EXPECT_EQ(FindChoiceIndex(align, "+1"), -1);
    EXPECT_EQ(FindChoiceIndex(align, "1.0"), -1);
    // Without choice names any plain index is taken.
    EXPECT_EQ(FindChoiceIndex(kFields[kCount - 1], "40"), 40);
}

TEST(McpFieldValues, TheItemsSchemaDeclaresOnlyWhatTheToolReads)
{
    // Compares the whole text, so the order of the keys counts as well as their presence. The
    // empty schema for "value" allows any JSON type, which it must, since a value can be a string,
    // a number, a boolean, an array or the object form of a linked variable.
    EXPECT_EQ(MakeActionItemsSchema(true, true).dump(),
              R"({"items":{"type":"array","items":{"type":"object","properties":{"typeID":{"type":"integer"},)"
              R"("index":{"type":"integer"},"fields":{"type":"array","items":{"type":"object","properties":)"
              R"({"fieldID":{"type":"integer"},"value":{}},"additionalProperties":false}}},)"
              R"("additionalProperties":false}}})");
    // The first argument decides whether typeID is declared and the second whether index is.
    EXPECT_FALSE(MakeActionItemsSchema(false, true)["items"]["items"]["properties"].contains("typeID"));
    EXPECT_FALSE(MakeActionItemsSchema(true, false)["items"]["items"]["properties"].contains("index"));
    // The object form counts as a linked variable when "variable" is a string that is not empty;
    // "variableIdentifier" is not required for that.
    EXPECT_TRUE(IsPipedVariableValue(McpJson{{"variable", "a"}}));
    EXPECT_FALSE(IsPipedVariableValue(McpJson{{"variable", ""}}));
    EXPECT_FALSE(IsPipedVariableValue(McpJson{{"variable", 1}}));
    EXPECT_FALSE(IsPipedVariableValue("a"));
    EXPECT_EQ(ErrorOf([] { CheckTextStored({}); }), "");
    // rfind with a start of 0 can match at the beginning only, so a result of 0 means the message
    // starts with this text, and the words after "Why: " are left open.
    EXPECT_EQ(ErrorOf(
                  [] {
                      CheckTextStored({"Text Box 'Text'", "Notes 'Note'"});
                  })
                  .rfind("USER_ERROR: Text was not stored: Text Box 'Text', Notes 'Note'.\nWhy: ", 0),
              0u);
}

namespace
{
// The write form of a value a read gave: numbers as their decimal text, everything else as it was.
McpJson WriteForm(const McpJson& value)
{
    if (value.is_array())
    {
        // Starting from an explicit array keeps an empty list as [], the value that empties an
        // array field, where a default-made JSON value would be null.
        McpJson elements = McpJson::array();
        for (const McpJson& element : value)
        {
            elements.push_back(WriteForm(element));
        }
        return elements;
    }
    // The number 40 becomes "40". Strings, booleans and the object form of a linked variable pass
    // through as they are.
    return value.is_number() ? McpJson(value.dump()) : value;
}

// Every field a read of the component gives, written back in the write form.
McpJson ReadBack(uint64_t object, int32_t index)
{
    McpJson target = McpJson::array();
    // DescribeFields appends its record to the array it is given. With an array that starts empty,
    // the component's record is element 0, which the loop below reads.
    DescribeFields(Tvr::GetObjectComponentDescription(object, index), Tvr::GetObjectComponentFields(object, index),
                   object, target);
    McpJson entries = McpJson::array();
    for (const McpJson& record : target[0]["fields"])
    {
        // Not written back: a single sub-sequence (edited through the action tools), a field that holds
        // nothing (a rule, a label) and a choice field with no choice made (-1, which names no choice).
        const bool sequence = record["type"] == "ACTION_OBJECT" && !record.contains("maxArraySize");
        // A choice field that reads -1 is left out, but a list of sub-sequences stays in, because
        // its record carries maxArraySize.
        const bool unchosen = record["type"] == "STRINGLIST" && record["value"] == -1;
        if (record.contains("value") && !record["value"].is_null() && !sequence && !unchosen)
        {
            entries.push_back({{"fieldID", record["id"]}, {"value", WriteForm(record["value"])}});
        }
    }
    return entries;
}
} // namespace

TEST_F(McpFieldValuesTest, EveryComponentKindTakesBackWhatItsReadGave)
{
    Tvr::ComponentCatalogue catalogue;
    Tvr::GetComponentTypeList(catalogue);
    // Guards against a catalogue that comes back empty or nearly so, with which the loop would
    // pass while checking next to nothing.
    ASSERT_GT(catalogue.count, 20);
    for (int32_t i = 0; i < catalogue.count; ++i)
    {
        const uint32_t type = catalogue.typeIdentifiers[i];
        // A new object for each kind keeps the components of different kinds apart, so a failure
        // belongs to the kind named in its message.
        const uint64_t object = Tvr::CreateEmptyObject();
        ASSERT_TRUE(Tvr::AddComponentToObject(object, type));
        // The component just added is the last one on the object, hence the count less one.
        const int32_t index = Tvr::GetObjectInfo(object).componentCount - 1;
        const StructDescription* description = Tvr::GetObjectComponentDescription(object, index);
        if (description == nullptr)
        {
            continue; // a kind without fields
        }
        const McpJson entries = ReadBack(object, index);
        std::vector<std::string> unstored;
        EXPECT_EQ(ErrorOf([&] { ValidateFieldEntries(description, entries, 0); }), "") << catalogue.names[i];
        // The index -1 leaves the component to be found by its type. Errors come back as text,
        // while texts that were not kept are gathered in unstored and checked on their own below.
        EXPECT_EQ(ErrorOf([&] { ApplyComponentFieldEntries(object, type, entries, -1, unstored); }), "")
            << catalogue.names[i] << " " << entries.dump();
        EXPECT_TRUE(unstored.empty()) << catalogue.names[i];
        EXPECT_EQ(ReadBack(object, index), entries) << catalogue.names[i];
        // Applying a component's fields stores every number at the precision of its field (a float), so the
        // first write may round a member kept wider; from then on a write-back changes no byte.
        const std::string written = Saved();
        EXPECT_EQ(ErrorOf([&] { ApplyComponentFieldEntries(object, type, ReadBack(object, index), -1, unstored); }),
                  "");
        // The two saves are compared inside EXPECT_TRUE, so a failure prints the component's name
        // and entries instead of both saved texts.
        EXPECT_TRUE(written == Saved()) << catalogue.names[i] << " " << entries.dump();
    }
}

TEST_F(McpFieldValuesTest, AComponentsFieldsChangeAsOneUndoStep)
{
    const uint64_t object = Tvr::CreateEmptyObject();
    const uint32_t text = 0x54455854; // TEXT
    ASSERT_TRUE(Tvr::AddComponentToObject(object, text));
    const int32_t index = Tvr::GetObjectInfo(object).componentCount - 1;
    std::vector<std::string> unstored;
    // A component that cannot be found gives false and not an exception: first an index one past
    // the last component, then a type the object does not have.
    EXPECT_FALSE(ApplyComponentFieldEntries(object, text, Entry(0x5443535A, "40"), index + 1, unstored));
    EXPECT_FALSE(ApplyComponentFieldEntries(object, 0x4E4F5445, Entry(0x5443535A, "40"), -1, unstored));
    // JSON has no hexadecimal numbers, so the ids are in decimal: 1413698394 is the 0x5443535A
    // used above, the field called 'Size' in the error text further down.
    const McpJson entries = McpJson::parse(R"j([{"fieldID": 1413698394, "value": "40"},
                                                {"fieldID": 1413694284, "value": "(1, 0, 0, 1)"},
                                                {"fieldID": 1413693774, "value": true}])j");
    // The check needs the description of the type alone, so it can run without touching the
    // component on the object.
    ValidateFieldEntries(Tvr::GetComponentTypeDescription(text), entries, 0);
    // Once written through its fields the component keeps its numbers at field precision (see above), so
    // that is the state undo gives back.
    ASSERT_TRUE(ApplyComponentFieldEntries(object, text, ReadBack(object, index), -1, unstored));
    // Closes the undo step of the preparing write above. Otherwise the next edit could be merged
    // into it, and the count of steps would not go up by one.
    Tvr::StopUndoMerging();
    const std::string before = Saved();
    const int32_t steps = Steps();
    ASSERT_TRUE(ApplyComponentFieldEntries(object, text, entries, -1, unstored));
    // Three fields changed in one call make one step, not three.
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(UndoTitle(), "Change Object");
    const McpJson read = ReadBack(object, index);
    // The size was sent as text and is stored as a number; ReadBack turns it into "40" again, so
    // the entry can be compared in its write form.
    EXPECT_NE(std::find(read.begin(), read.end(), McpJson{{"fieldID", 1413698394}, {"value", "40"}}), read.end());
    ExpectUndoRedo(before, "update");

    // A text box's text without a key is not kept: reported, while the rest of the edit stays.
    const McpJson textOnly = McpJson::parse(R"j([{"fieldID": 1413698394, "value": "12"},
                                                 {"fieldID": 1413698648, "value": "Hello"}])j");
    ASSERT_TRUE(ApplyComponentFieldEntries(object, text, textOnly, -1, unstored));
    // The same vector went into the earlier calls of this test, so a size of 1 also shows that
    // none of them reported a text as lost.
    ASSERT_EQ(unstored.size(), 1u);
    EXPECT_EQ(unstored[0], "Text Box 'Text'");
    EXPECT_EQ(ErrorOf([&] { CheckTextStored(unstored); }).rfind("USER_ERROR: Text was not stored: Text Box 'Text'.", 0),
              0u);
    // A component's field ids do not count up from 1 as those of kFields do, so the position is
    // looked up from the id. The 12 shows that the number sent along with the lost text was kept.
    EXPECT_EQ(Tvr::GetObjectComponentFields(
                  object, index)[Tvr::GetFieldIndex(*Tvr::GetComponentTypeDescription(text), 1413698394)]
                  .value.integer,
              12);

    // A write that fails part-way hands nothing to the component and records nothing.
    const std::string kept = Saved();
    const int32_t keptSteps = Steps();
    // The first entry is good and the second is not, both for the same field. The check is left
    // out on purpose of this case, so the failure comes in the middle of the write, after 30 has
    // been accepted.
    EXPECT_EQ(ErrorOf(
                  [&]
                  {
                      ApplyComponentFieldEntries(object, text,
                                                 McpJson::parse(R"j([{"fieldID": 1413698394, "value": "30"},
                                                                 {"fieldID": 1413698394, "value": "x"}])j"),
                                                 -1, unstored);
                  })
                  .rfind("USER_ERROR: 'x' is not a value for 'Size'", 0),
              0u);
    EXPECT_EQ(Steps(), keptSteps);
    // The size is still the 12 from the edit before; the 30 did not reach the component.
    EXPECT_TRUE(kept == Saved());
}

// What a read shows for a field with nothing chosen (a choice of -1, a reference to no object, the sequence
// a scalar action-sequence field owns) is taken back unchanged; any other such value is refused.
TEST_F(McpFieldValuesTest, ReadsOfNothingChosenAreTakenBackUnchanged)
{
    // Goes through Write(), so an empty result means that both the check and the write took the
    // value.
    const auto writeError = [&](int32_t field, const McpJson& value)
    { return ErrorOf([&] { Write(field, value); }); };
    Field(kAlign).value.integer = -1;
    EXPECT_EQ(writeError(kAlign, -1), "");
    EXPECT_EQ(Field(kAlign).value.integer, -1);
    // The -1 is accepted because it equals what the field holds, and the field is not marked as
    // changed.
    EXPECT_FALSE(Field(kAlign).modified);
    Field(kAlign).value.integer = 1;
    // The same -1 is refused once a choice has been made: it can repeat an empty choice but cannot
    // clear one.
    EXPECT_EQ(writeError(kAlign, "-1").rfind("USER_ERROR: '-1' is not one of the choices for 'Align'", 0), 0u);
    EXPECT_EQ(Field(kAlign).value.integer, 1);

    // The 0 follows the same rule as the -1 of a choice. It is taken while the field holds 0 and
    // refused when the field holds -1, the value "(none)" writes.
    Field(kTarget).value.objectID = 0;
    EXPECT_EQ(writeError(kTarget, "0"), "");
    EXPECT_EQ(Field(kTarget).value.objectID, 0);
    Field(kTarget).value.objectID = -1;
    EXPECT_EQ(writeError(kTarget, "0").rfind("Invalid object reference ID parameter, no such object: '0' for 'Target' "
                                             "(fieldID 7, OBJECT_REFERENCE).",
                                             0),
              0u);
    EXPECT_EQ(Field(kTarget).value.objectID, -1);

    Field(kAnimation).value.integer = -1;
    EXPECT_EQ(writeError(kAnimation, -1), "");
    EXPECT_EQ(Field(kAnimation).value.integer, -1);

    // A scalar sequence field takes back exactly the identifier it holds and no other, so a full
    // read can be written back while "12" is refused and the field keeps its own sequence.
    Field(kStep).value.identifier = 18446744073709551615ull;
    EXPECT_EQ(writeError(kStep, "18446744073709551615"), "");
    EXPECT_FALSE(Field(kStep).modified);
    EXPECT_EQ(writeError(kStep, "12").rfind("USER_ERROR: The scalar action-sequence field 'Step' (fieldID 9, "
                                            "ACTION_OBJECT) cannot be pointed at another sequence",
                                            0),
              0u);
    EXPECT_EQ(Field(kStep).value.identifier, 18446744073709551615ull);
}

TEST_F(McpFieldValuesTest, AnActionsFieldsChangeThroughItsSequence)
{
    Tvr::Handle<Tvr::GameObject> hero = AddObject("Hero");
    Tvr::Handle<Tvr::GameObject> target = AddObject("Target");
    Tvr::Handle<Tvr::ActionLibraryComponent> library = hero->AddComponent<Tvr::ActionLibraryComponent>();
    library->AddAction("Main");
    // The id of the action serves as the id of its sequence in the calls below.
    const uint64_t sequence = library->GetAction("Main")->GetUniqueID();
    const uint32_t trigger = Tvr::MakeTypeID("SDTG");
    ASSERT_NE(Tvr::AddActionToSequence(trigger, sequence), nullptr);
    std::vector<std::string> unstored;
    // The sequence has one action, at index 0, so index 1 finds nothing and gives false. The next
    // line does the same with an id that belongs to an object and not to a sequence.
    EXPECT_FALSE(ApplyActionFieldEntries(sequence, 1, hero->GetUniqueID(), McpJson::array(), unstored));
    EXPECT_FALSE(ApplyActionFieldEntries(hero->GetUniqueID(), 0, hero->GetUniqueID(), McpJson::array(), unstored));

    const std::string before = Saved();
    // As in any object reference, the target is named by its persistent identifier, while the
    // sequence and the object the edit is for are passed by their unique ids.
    const McpJson entries = Entry(Tvr::MakeTypeID("SETO"), std::to_string(target->GetPersistentIdentifier()));
    ValidateFieldEntries(Tvr::GetActionSequenceInfo(sequence)->descriptions[0]->description, entries, 0);
    ASSERT_TRUE(ApplyActionFieldEntries(sequence, 0, hero->GetUniqueID(), entries, unstored));
    EXPECT_TRUE(unstored.empty());
    // The sequence is asked for again after the write, so the values compared below come from its
    // fields as they are now.
    Tvr::ActionList* list = Tvr::GetActionSequenceInfo(sequence);
    McpJson read = McpJson::array();
    DescribeFields(list->descriptions[0]->description, list->fields[0], hero->GetUniqueID(), read);
    bool aimed = false;
    for (const McpJson& field : read[0]["fields"])
    {
        // The result builds up over all fields, so one match is enough. The read gives the
        // reference back as the same decimal text that was written.
        aimed |= field["id"] == Tvr::MakeTypeID("SETO") &&
                 field["value"] == std::to_string(target->GetPersistentIdentifier());
    }
    EXPECT_TRUE(aimed) << read.dump();
    // The state saved before the write is what undo has to return to, which shows that an action's
    // fields are covered by undo as a component's are.
    ExpectUndoRedo(before, "action field");
}
