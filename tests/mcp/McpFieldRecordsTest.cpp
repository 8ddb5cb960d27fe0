// Field records and field values as tools read them: the record of each field of a kind, the JSON form of
// each field type's value, the catalogue's special cases.
#include "mcp/McpFieldRecords.h"

#include "engine/core/Fields.h"
#include "tests/editor/EditorInstanceFixture.h"

#include <gtest/gtest.h>

namespace
{
// Describes a small made-up kind with DescribeFields and single values with FieldValueToJson, and
// compares the exact JSON text, including the order of the keys. The first two tests share kKind:
// once without an instance, where the records carry only constraints, and once with one, where
// values join them. Instance fields are indexed as in kFields, but the rule at index 2 gets no
// record, so every later record sits one place lower than its field. The last two tests need no
// editor and cover the catalogue notes and the joining of names.
const char* const kAlignments[] = {"Left", "Center", "Right"};
// Values of the field with id 2, "Align", for which "Target" applies: 1 and 2, which are "Center"
// and "Right". The record repeats them as 'appliesWhen'.
const int32_t kShownFor[] = {1, 2};

// One field of each shape a record distinguishes.
const FieldInfo kFields[] = {
    {1, "Count", FieldType::Integer, nullptr, 0, 0, nullptr, 0, 0, -1.0f, 0.0f, 0.0f},
    {2, "Align", FieldType::StringList, kAlignments, 3, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {3, nullptr, FieldType::HorizontalRule, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {4, "Target", FieldType::ObjectReference, nullptr, 0, 2, kShownFor, 2, 0, 0.0f, 0.0f, 0.0f},
    {5, "Steps", FieldType::ActionObject, nullptr, 0, 0, nullptr, 0, 8, 0.0f, 0.0f, 0.0f},
    {6, "Animation", FieldType::DynamicStringList, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
};
// The 6 is the length of kFields with the rule included and has to follow when a field is added or
// removed.
const StructDescription kKind = {0x54455354, "Test Kind", "A kind for tests.", 6, kFields};

class McpFieldRecordsTest : public Tvr::Test::EditorInstanceTest
{
};
} // namespace

TEST_F(McpFieldRecordsTest, CatalogueRecordsCarryTheConstraintsOfEachField)
{
    McpJson target = McpJson::array();
    DescribeFields(&kKind, nullptr, 0, target);
    // "Count" gets a range because its bounds differ (-1 and 0); the fields with 0 for both get
    // none. The rule has no record, so the ids go from 2 to 4.
    EXPECT_EQ(target.dump(),
              R"([{"description":"A kind for tests.","fields":[)"
              R"({"name":"Count","id":1,"type":"INTEGER","range":{"min":-1.0,"max":0.0}},)"
              R"({"name":"Align","id":2,"type":"STRINGLIST","valueNames":["Left","Center","Right"]},)"
              R"({"name":"Target","id":4,"type":"OBJECT_REFERENCE","requires64BitString":true,)"
              R"("appliesWhen":{"fieldID":2,"hasValue":[1,2]}},)"
              R"({"name":"Steps","id":5,"type":"ACTION_OBJECT","maxArraySize":8,"requires64BitString":true},)"
              R"({"name":"Animation","id":6,"type":"DYNAMIC_STRINGLIST","dynamicValues":true}]}])");

    // An existing record gets the two keys added; no description adds nothing.
    McpJson named = McpJson::array({{{"name", "Test Kind"}}});
    DescribeFields(&kKind, nullptr, 0, named);
    // The name is still the first key, so the new ones were added behind it and the record was not
    // rebuilt.
    EXPECT_EQ(named[0].begin().key(), "name");
    EXPECT_EQ(named[0]["fields"].size(), 5u);
    McpJson untouched = McpJson::array();
    DescribeFields(nullptr, nullptr, 0, untouched);
    EXPECT_TRUE(untouched.empty());
}

TEST_F(McpFieldRecordsTest, ValuesAreReadInTheFormTheWriteSideTakesBack)
{
    // The instance is allocated for this kind and has to be given back with FreeFields and the
    // same kind at the end.
    FieldInstance* fields = Tvr::InitializeFields(kKind);
    ASSERT_NE(fields, nullptr);
    fields[0].value.integer = -7;
    fields[1].value.integer = 2;
    fields[3].value.objectID = -1;
    fields[4].entryCount = 3;
    // The largest 64-bit value, 2^64 - 1, which neither a signed integer nor a double holds
    // exactly. Entry 1 is left alone and has to read as "0", so a gap keeps its place in the
    // array.
    fields[4].value.entries[0].value.identifier = 18446744073709551615ull;
    fields[4].value.entries[2].value.identifier = 12;
    const char* const animations[] = {"Walk", nullptr, "Run"};
    // The array is a local of this test and the field only points to it, which is why the pointer
    // is cleared before the fields are freed.
    fields[5].dynamicChoices = animations;
    // The size is in bytes, not in names: three pointers of 8 bytes each.
    fields[5].dynamicChoicesSize = 3 * 8;
    fields[5].value.integer = 2;

    McpJson target = McpJson::array();
    DescribeFields(&kKind, fields, 0, target);
    // Refers into 'target', so it must not be used after 'target' is assigned anew further down.
    const McpJson& records = target[0]["fields"];
    EXPECT_EQ(records[0]["value"].dump(), "-7");
    EXPECT_EQ(records[1]["value"].dump(), "2");
    // Record 2 is fields[3], "Target", because the rule was skipped; its -1 reads as a name, not
    // as a number.
    EXPECT_EQ(records[2]["value"].dump(), "\"(none)\"");
    EXPECT_EQ(records[3]["value"].dump(), R"(["18446744073709551615","0","12"])");
    EXPECT_EQ(records[4]["value"].dump(), "\"Run\"");
    // The instance's own choices replace the kind's, a missing name written as the empty text.
    EXPECT_EQ(records[4]["valueNames"].dump(), R"(["Walk","","Run"])");

    // A choice without a name, or outside the names, reads as its index.
    fields[5].value.integer = 1;
    // Index 1 is the null name. Writing the index keeps the choice, which an empty text would
    // lose.
    EXPECT_EQ(FieldValueToJson(&fields[5], FieldType::DynamicStringList, 0).dump(), "1");
    fields[5].value.integer = 5;
    // Past the three names, so the index must be checked before the array is read.
    EXPECT_EQ(FieldValueToJson(&fields[5], FieldType::DynamicStringList, 0).dump(), "5");
    // An array field with no element in use reads as [], which the write takes back.
    fields[4].entryCount = 0;
    target = McpJson::array();
    DescribeFields(&kKind, fields, 0, target);
    EXPECT_EQ(target[0]["fields"][3]["value"].dump(), "[]");
    // FreeFields must not meet a pointer to the local array, which it did not allocate.
    fields[5].dynamicChoices = nullptr;
    Tvr::FreeFields(fields, kKind);
}

TEST_F(McpFieldRecordsTest, EachFieldTypeHasItsJsonForm)
{
    // The instance does not say what it holds; the type argument decides which member is read, so
    // one instance serves for all the types here.
    FieldInstance instance = {};
    EXPECT_TRUE(FieldValueToJson(nullptr, FieldType::Integer, 0).is_null());

    // 0.25 is exact in binary, so the text stays short. A value such as 0.1f would show its
    // rounding once widened to double.
    instance.value.number = 0.25f;
    EXPECT_EQ(FieldValueToJson(&instance, FieldType::Float, 0).dump(), "0.25");
    // A null text reads as the empty string, not as JSON null, which is kept for a missing
    // instance and for fields without a value.
    instance.value.text = nullptr;
    EXPECT_EQ(FieldValueToJson(&instance, FieldType::String, 0).dump(), "\"\"");
    instance.value.text = "Hello";
    EXPECT_EQ(FieldValueToJson(&instance, FieldType::MultilineString, 0).dump(), "\"Hello\"");
    instance.value.color = {1.0f, 0.5f, 0.25f, 1.0f};
    EXPECT_EQ(FieldValueToJson(&instance, FieldType::Color, 0).dump(), "\"(1, 0.5, 0.25, 1)\"");
    // The components are written as they are stored: the HSV type gives the same text, with no
    // conversion.
    EXPECT_EQ(FieldValueToJson(&instance, FieldType::ColorHSV, 0).dump(), "\"(1, 0.5, 0.25, 1)\"");
    // Cleared so that nothing of the colour is left beside the single boolean.
    instance = {};
    instance.value.boolean = true;
    EXPECT_EQ(FieldValueToJson(&instance, FieldType::Boolean, 0).dump(), "true");
    instance.value.identifier = 1234567890123456789ull;
    // 64-bit identifiers as decimal strings: a client's double would round them.
    EXPECT_EQ(FieldValueToJson(&instance, FieldType::ListReference, 0).dump(), "\"1234567890123456789\"");
    EXPECT_EQ(FieldValueToJson(&instance, FieldType::ChannelList, 0).dump(), "\"1234567890123456789\"");
    EXPECT_EQ(FieldValueToJson(&instance, FieldType::ActionObject, 0).dump(), "\"1234567890123456789\"");
    // Rules and line joins only arrange the fields, so they read as null even though the instance
    // holds a number.
    EXPECT_TRUE(FieldValueToJson(&instance, FieldType::HorizontalRule, 0).is_null());
    EXPECT_TRUE(FieldValueToJson(&instance, FieldType::SameLine, 0).is_null());

    // References: the special values by name, an ordinary object by its persistent identifier.
    const struct
    {
        int64_t reference;
        // The dumped text, so the quotes belong to the expected value.
        const char* json;
    } references[] = {
        {-1, "\"(none)\""}, {-2, "\"(this object)\""}, {-6, "\"channel:Red\""}, {-15, "\"channel:Gray\""}, {0, "\"0\""},
    };
    // Among the cases 0 is an ordinary number and reads as "0"; only -1 means no object.
    for (const auto& c : references)
    {
        instance.value.objectID = c.reference;
        EXPECT_EQ(FieldValueToJson(&instance, FieldType::ObjectReference, 0).dump(), c.json) << c.reference;
    }
    const uint64_t object = Tvr::CreateEmptyObject();
    instance.value.objectID = static_cast<int64_t>(object);
    EXPECT_EQ(FieldValueToJson(&instance, FieldType::ObjectReference, 0).dump(),
              "\"" + std::to_string(Tvr::GetObjectPersistentId(object)) + "\"");
    // Without this the check before it could pass with "0" on both sides if the object had no
    // persistent identifier.
    EXPECT_NE(Tvr::GetObjectPersistentId(object), 0u);
}

TEST_F(McpFieldRecordsTest, APipedNumberNamesItsVariable)
{
    const uint64_t variable = Tvr::CreateVariable("speed", 0);
    // An identifier of 0 would leave the field unpiped, and the test would then read the plain 3.
    ASSERT_NE(variable, 0u);
    FieldInstance instance = {};
    instance.value.integer = 3;
    // Once a variable is set it wins over the stored number: the 3 does not appear in the result.
    instance.variableId = variable;
    EXPECT_EQ(FieldValueToJson(&instance, FieldType::Integer, 0).dump(),
              R"({"variable":"speed","variableIdentifier":")" + std::to_string(variable) + "\"}");
    instance.variableId = 77;
    // An identifier without a variable still gives the object form, with an empty name, so the
    // link stays visible instead of turning into a plain number.
    EXPECT_EQ(FieldValueToJson(&instance, FieldType::Float, 0).dump(), R"({"variable":"","variableIdentifier":"77"})");
}

TEST(McpFieldRecords, SpecialCasesAnnotateOnlyTheirKinds)
{
    McpJson button = McpJson::object();
    CatalogueSpecialCaseNotes(button, 1112888404u);
    // The raw strings use the delimiter x because the text itself contains a closing parenthesis
    // followed by a quote, which would end a plain raw string early.
    EXPECT_EQ(button.dump(), R"x({"directlyInsertable":false,"insertVia":"the editor Add menu -> 'Button Object', )x"
                             R"x(which builds a configured button game object (not a bare component you attach)"})x");
    McpJson wait = McpJson::object();
    CatalogueSpecialCaseNotes(wait, 1096045650u);
    // Just the two keys checked below: a kind that can be inserted directly gets no
    // 'directlyInsertable' key.
    EXPECT_EQ(wait.size(), 2u);
    EXPECT_TRUE(wait["commonlyMisunderstood"].get<bool>());
    EXPECT_EQ(wait["notes"].get<std::string>().rfind("Blocks until triggers already RUNNING", 0), 0u);
    McpJson other = McpJson::object();
    CatalogueSpecialCaseNotes(other, 1413830740u);
    EXPECT_TRUE(other.empty());
    // Asserted before the pointer is used, because a kind without a special case gives null, as
    // the last line shows for 0.
    ASSERT_NE(FindCatalogueSpecialCase(1213485639u), nullptr);
    EXPECT_FALSE(FindCatalogueSpecialCase(1213485639u)->directlyInsertable);
    EXPECT_TRUE(FindCatalogueSpecialCase(1179795790u)->directlyInsertable);
    EXPECT_EQ(FindCatalogueSpecialCase(0), nullptr);
}

TEST(McpFieldRecords, QuotedNamesSkipMissingOnes)
{
    const char* const names[] = {"a", nullptr, "b"};
    // The 3 counts the places in the array, not the names. The separator goes only between names
    // that are written, so the null leaves no double comma.
    EXPECT_EQ(JoinQuotedNames(names, 3), "\"a\", \"b\"");
    const char* const none[] = {nullptr};
    EXPECT_EQ(JoinQuotedNames(none, 1), "");
    EXPECT_EQ(JoinQuotedNames(nullptr, 0), "");
}
