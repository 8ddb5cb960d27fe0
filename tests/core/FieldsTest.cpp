/*
 * Checks the functions that look up, build, copy, compare, show and free arrays of FieldInstance
 * laid out by a StructDescription. One shared description of six fields, whose visibility
 * conditions chain from WAIT to PATH to MODE, serves many of the tests, so reordering it shifts
 * the indices they use. Arrays from InitializeFields or DuplicateFields are heap memory that the
 * test must release. TVR_EDITOR_BUILD selects the last group: an editor build expects real arrays
 * and real integrity checks, other builds expect null arrays and a check that accepts mismatches
 * too.
 */
#include "engine/core/Fields.h"

#include "engine/core/CoreFwd.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// MakeTypeID puts the first character in the highest byte: NOTE is 0x4E, 0x4F, 0x54, 0x45, hence
// the 0x4E4F5445 in the FieldID test.
constexpr int32_t kNote = Tvr::MakeTypeID("NOTE");
constexpr int32_t kMode = Tvr::MakeTypeID("MODE");
constexpr int32_t kPath = Tvr::MakeTypeID("PATH");
constexpr int32_t kWait = Tvr::MakeTypeID("WAIT");
constexpr int32_t kList = Tvr::MakeTypeID("LIST");
constexpr int32_t kTint = Tvr::MakeTypeID("TINT");

// A field with no choices, no range and no list; optionally shown only for the listed controlling values.
constexpr FieldInfo Info(int32_t id, FieldType type, int32_t conditionField = 0, const int32_t* values = nullptr,
                         int32_t valueCount = 0)
{
    // The initializer is positional, so a member inserted into FieldInfo shifts these values and
    // the rows of kFields alike. The zero after valueCount is the list capacity, where kFields
    // gives LIST a 4.
    return {id, "Label", type, nullptr, 0, conditionField, values, valueCount, 0, 0.0f, 0.0f, 0.0f};
}

const char* const kModes[] = {"Off", "Once", "Loop"};
// Conditions compare numbers, not labels: 2 is the index of Loop in kModes, so reordering kModes
// changes what this means.
const int32_t kShowWhenLooping[] = {2};
// An asset reference controls other fields with 1 when its path is non-empty and with 0 otherwise.
const int32_t kShowWhenSet[] = {1};

// NOTE (text), MODE (choice), PATH (asset, shown while MODE is Loop), WAIT (float, shown while PATH is set),
// LIST (a list of texts of up to 4 entries, shown while MODE is Loop), TINT (colour).
const FieldInfo kFields[] = {
    {kNote, "Notes", FieldType::MultilineString, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kMode, "Mode", FieldType::StringList, kModes, 3, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kPath, "Path", FieldType::AssetReference, nullptr, 0, kMode, kShowWhenLooping, 1, 0, 0.0f, 0.0f, 0.0f},
    {kWait, "Wait", FieldType::Float, nullptr, 0, kPath, kShowWhenSet, 1, 0, 0.0f, 10.0f, 0.1f},
    {kList, "Names", FieldType::String, nullptr, 0, kMode, kShowWhenLooping, 1, 4, 0.0f, 0.0f, 0.0f},
    {kTint, "Tint", FieldType::Color, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
};
const StructDescription kDescription = {Tvr::MakeTypeID("TEST"), "Test", "A test description.", 6, kFields};
const StructDescription kEmpty = {Tvr::MakeTypeID("EMPT"), "Empty", "", 0, nullptr};

// A field array built by hand, the way a player-build caller or a tool might hold one.
struct HandArray
{
    FieldInstance fields[6] = {};
    // Storage for the LIST field. The constructor stores a pointer into this very object, so a
    // copied HandArray would still refer to the original's entries. None of it is heap memory, so
    // it must not go to FreeFields.
    FieldInstance entries[4] = {};

    HandArray()
    {
        // Only identifiers are filled in, not the condition links that InitializeFields sets, so
        // IsFieldShown has to find controlling fields through the description.
        for (int i = 0; i < 6; ++i)
        {
            fields[i].id = kFields[i].id;
        }
        fields[4].value.entries = entries;
        fields[4].entryCapacity = 4;
    }
};
} // namespace

TEST(FieldType, TextOfEveryKindAndIntegerForValuesOutsideTheTable)
{
    const char* const expected[] = {"INTEGER",          "FLOAT",           "LABEL",
                                    "STRING",           "COLOR",           "COLOR (HSV)",
                                    "STRINGLIST",       "BOOLEAN",         "OBJECT_REFERENCE",
                                    "ACTION_OBJECT",    "ASSET_REFERENCE", "AUTOCOMPLETE_STRING",
                                    "MULTILINE_STRING", "HORIZONTAL_RULE", "LIST_REFERENCE",
                                    "CHANNEL_LIST",     "SAME_LINE",       "DYNAMIC_STRINGLIST"};
    for (int i = 0; i < 18; ++i)
    {
        EXPECT_STREQ(expected[i], Tvr::FieldTypeToString(static_cast<FieldType>(i))) << i;
    }
    // 18 is the first value past the table, which catches a bound that is off by one; the negative
    // values catch a check of the upper end alone.
    for (int value : {18, -1, 1000, INT32_MIN})
    {
        EXPECT_STREQ("INTEGER", Tvr::FieldTypeToString(static_cast<FieldType>(value))) << value;
    }
}

TEST(FieldID, TextRoundTripAndSignedPacking)
{
    // Filled with x so that comparing five bytes proves the function writes the closing NUL
    // itself.
    char text[5] = {'x', 'x', 'x', 'x', 'x'};
    Tvr::FieldIDToString(kNote, text);
    EXPECT_EQ(0, std::memcmp(text, "NOTE", 5));
    EXPECT_EQ(kNote, Tvr::StringToFieldID("NOTE"));
    EXPECT_EQ(0x4E4F5445, Tvr::StringToFieldID("NOTE"));
    EXPECT_EQ(kNote, Tvr::StringToFieldID("NOTES and more")); // only the first four count

    // Stored identifiers were packed from signed characters: a high byte below the first spills upwards.
    EXPECT_EQ(static_cast<int32_t>(0xFFFFFFC3), Tvr::StringToFieldID("AAA\xC3"));
    // As a signed char 0xC3 is -61. Moved up by 8 bits it is 0xFFFFC300, whose set upper bits
    // swamp the two 0x41 bytes above when the parts are ORed, while the last 0x41 survives.
    // Packing unsigned characters would give 0x4141C341 and no longer match stored identifiers.
    EXPECT_EQ(static_cast<int32_t>(0xFFFFC341), Tvr::StringToFieldID("AA\xC3"
                                                                     "A"));
    // In the first position there is nothing above to spill into. The literal is split because a
    // hex escape swallows every hex digit that follows, and A is one.
    EXPECT_EQ(static_cast<int32_t>(0xC3414141), Tvr::StringToFieldID("\xC3"
                                                                     "AAA"));
    Tvr::FieldIDToString(static_cast<int32_t>(0xC3414141), text);
    EXPECT_EQ(0, std::memcmp(text,
                             "\xC3"
                             "AAA",
                             5));

    // Short texts read as NUL-padded instead of past their end.
    EXPECT_EQ(0x41420000, Tvr::StringToFieldID("AB"));
    EXPECT_EQ(0, Tvr::StringToFieldID(""));
    EXPECT_EQ(0, Tvr::StringToFieldID(nullptr));
}

TEST(Fields, GetFieldIndexFindsTheFirstMatchInOrder)
{
    EXPECT_EQ(0, Tvr::GetFieldIndex(kDescription, kNote));
    EXPECT_EQ(5, Tvr::GetFieldIndex(kDescription, kTint));
    EXPECT_EQ(-1, Tvr::GetFieldIndex(kDescription, Tvr::MakeTypeID("NONE")));
    EXPECT_EQ(-1, Tvr::GetFieldIndex(kDescription, 0));

    // With a duplicate identifier the earlier entry wins, so the later one cannot be reached by
    // identifier.
    const FieldInfo twice[] = {Info(kWait, FieldType::Integer), Info(kWait, FieldType::Float)};
    EXPECT_EQ(0, Tvr::GetFieldIndex({0, "", "", 2, twice}, kWait));

    // The negative count goes with a table that does contain kNote, so -1 there shows that the
    // count alone limits the search.
    for (int32_t id : {kNote, 0, -1})
    {
        EXPECT_EQ(-1, Tvr::GetFieldIndex(kEmpty, id));
        EXPECT_EQ(-1, Tvr::GetFieldIndex({0, "", "", -3, kFields}, id));
    }
}

TEST(Fields, FindModifiedFieldReportsTheFirstAndWhetherThereAreMore)
{
    struct Row
    {
        const char* name;
        bool modified[3];
        int count;
        int index;
        bool multiple;
    };
    const Row rows[] = {
        {"only entry 2", {false, false, true}, 3, 2, false},
        {"entries 0 and 2", {true, false, true}, 3, 0, true},
        {"none", {false, false, false}, 3, -1, false},
        {"all", {true, true, true}, 3, 0, true},
        {"count stops the scan", {false, true, true}, 2, 1, false},
        {"count 0", {true, true, true}, 0, -1, false},
        {"negative count", {true, true, true}, -4, -1, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        FieldInstance fields[3] = {};
        // Flags are set on all three entries whatever row.count says. With a count of 2, entry 2
        // is modified but ignored, so the result is index 1 and multiple stays false.
        for (int i = 0; i < 3; ++i)
        {
            fields[i].modified = row.modified[i];
        }
        // Both outputs start out wrong, so a path that returns without writing them fails.
        int index = 99;
        bool multiple = !row.multiple;
        Tvr::FindModifiedField(fields, row.count, index, multiple);
        EXPECT_EQ(row.index, index);
        EXPECT_EQ(row.multiple, multiple);
    }
    int index = 99;
    bool multiple = true;
    Tvr::FindModifiedField(nullptr, 3, index, multiple);
    EXPECT_EQ(-1, index);
    EXPECT_FALSE(multiple);
}

TEST(Fields, ClearModifiedTouchesOnlyTheTopLevelEntriesCounted)
{
    HandArray array;
    for (FieldInstance& field : array.fields)
    {
        field.modified = true;
    }
    array.entries[0].modified = true;
    // Five of the six entries are covered, which includes LIST at index 4 but not TINT at 5.
    // Clearing does not descend into the list, so the nested entry keeps its flag.
    Tvr::ClearModified(array.fields, 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_FALSE(array.fields[i].modified) << i;
    }
    EXPECT_TRUE(array.fields[5].modified);
    EXPECT_TRUE(array.entries[0].modified);
    Tvr::ClearModified(nullptr, 3);
}

TEST(Fields, DestroyFieldFreesNestedEntriesAndLeavesTheEntry)
{
    // Outer list of two entries in use out of three; the first holds a list of its own.
    auto* inner = static_cast<FieldInstance*>(std::calloc(2, sizeof(FieldInstance)));
    auto* outer = static_cast<FieldInstance*>(std::calloc(3, sizeof(FieldInstance)));
    outer[0].value.entries = inner;
    outer[0].entryCapacity = 2;
    FieldInstance field = {};
    field.id = kList;
    field.value.entries = outer;
    field.entryCapacity = 3;
    field.entryCount = 2;

    // The inner array is reachable only through outer[0], so it has to be released before outer.
    Tvr::DestroyField(&field); // LeakSanitizer reports either array if it stays
    EXPECT_EQ(nullptr, field.value.entries);
    EXPECT_EQ(kList, field.id);

    // Without list capacity the field holds no array, so the 7 must not be taken for a pointer and
    // freed.
    FieldInstance plain = {};
    plain.value.integer = 7;
    Tvr::DestroyField(&plain);
    EXPECT_EQ(7, plain.value.integer);
    Tvr::DestroyField(nullptr);
}

TEST(Fields, ControllingValueByKind)
{
    FieldInstance field = {};
    field.value.integer = 2;
    for (FieldType type : {FieldType::Integer, FieldType::StringList, FieldType::ChannelList})
    {
        EXPECT_EQ(2, Tvr::GetControllingValue(field, type));
    }
    // These kinds cannot control another field and report -1 even though value.integer still holds
    // 2.
    EXPECT_EQ(-1, Tvr::GetControllingValue(field, FieldType::DynamicStringList));
    EXPECT_EQ(-1, Tvr::GetControllingValue(field, FieldType::String));

    // Conversion truncates toward zero; rounding would give -3.
    field.value.number = -2.9f;
    EXPECT_EQ(-2, Tvr::GetControllingValue(field, FieldType::Float));
    // None of these fits an int32_t, and converting such a float is undefined in C++, so the range
    // has to be checked before the cast.
    for (float unrepresentable : {1e20f, -1e20f, __builtin_nanf(""), __builtin_inff()})
    {
        field.value.number = unrepresentable;
        EXPECT_EQ(-1, Tvr::GetControllingValue(field, FieldType::Float)) << unrepresentable;
    }

    field = {};
    field.value.boolean = true;
    EXPECT_EQ(1, Tvr::GetControllingValue(field, FieldType::Boolean));

    field = {};
    EXPECT_EQ(0, Tvr::GetControllingValue(field, FieldType::AssetReference));
    field.value.text = "";
    EXPECT_EQ(0, Tvr::GetControllingValue(field, FieldType::AssetReference));
    field.value.text = "images/a.png";
    EXPECT_EQ(1, Tvr::GetControllingValue(field, FieldType::AssetReference));
}

TEST(Fields, VisibilityFollowsTheChainOfControllingFields)
{
    HandArray array;
    FieldInstance* f = array.fields;
    f[1].value.integer = 2; // Loop
    f[2].value.text = "sounds/a.wav";
    EXPECT_TRUE(Tvr::IsFieldShown(kDescription, f, 0));
    EXPECT_TRUE(Tvr::IsFieldShown(kDescription, f, 2));
    EXPECT_TRUE(Tvr::IsFieldShown(kDescription, f, 3));
    EXPECT_TRUE(Tvr::IsFieldShown(kDescription, f, 4));

    // WAIT's own condition holds (a path is set), but PATH is hidden, so WAIT is hidden too.
    f[1].value.integer = 1;
    EXPECT_FALSE(Tvr::IsFieldShown(kDescription, f, 2));
    EXPECT_FALSE(Tvr::IsFieldShown(kDescription, f, 3));
    EXPECT_FALSE(Tvr::IsFieldShown(kDescription, f, 4));

    // The reverse case: PATH is visible again but empty, so its value 0 is not among those WAIT
    // lists.
    f[1].value.integer = 2;
    f[2].value.text = nullptr;
    EXPECT_FALSE(Tvr::IsFieldShown(kDescription, f, 3));

    EXPECT_FALSE(Tvr::IsFieldShown(kDescription, f, 6));
    EXPECT_FALSE(Tvr::IsFieldShown(kDescription, f, -1));
    EXPECT_FALSE(Tvr::IsFieldShown(kDescription, nullptr, 0));

    // Conditions that form a cycle can never be met; one naming a missing field does not hide.
    const int32_t one[] = {1};
    const FieldInfo cyclic[] = {
        Info(kNote, FieldType::Integer, kMode, one, 1),
        Info(kMode, FieldType::Integer, kNote, one, 1),
        Info(kPath, FieldType::Integer, kTint, one, 1),
    };
    // Both values are 1, so each condition in the cycle holds when viewed alone. Following the
    // chain would go NOTE, MODE, NOTE and so on without end unless the walk is bounded.
    FieldInstance values[3] = {};
    values[0].value.integer = 1;
    values[1].value.integer = 1;
    const StructDescription description = {0, "", "", 3, cyclic};
    EXPECT_FALSE(Tvr::IsFieldShown(description, values, 0));
    EXPECT_TRUE(Tvr::IsFieldShown(description, values, 2));
}

#ifdef TVR_EDITOR_BUILD

TEST(Fields, InitializeFieldsBuildsOneEntryPerFieldWithLinksAndLists)
{
    FieldInstance* fields = Tvr::InitializeFields(kDescription);
    ASSERT_NE(nullptr, fields);
    for (int i = 0; i < kDescription.fieldCount; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(kFields[i].id, fields[i].id);
        EXPECT_EQ(1, fields[i].valueMode);
        EXPECT_EQ(0u, fields[i].variableId);
        EXPECT_FALSE(fields[i].modified);
    }
    EXPECT_EQ(nullptr, fields[0].condition);
    EXPECT_EQ(nullptr, fields[0].conditionInfo);
    // Condition links point at entries of the same array and are valid only as long as it lives;
    // conditionInfo points into the description's own table instead.
    EXPECT_EQ(&fields[1], fields[2].condition);
    EXPECT_EQ(&kFields[1], fields[2].conditionInfo);
    EXPECT_EQ(&fields[2], fields[3].condition);
    EXPECT_EQ(nullptr, fields[5].value.entries);

    const FieldInstance& list = fields[4];
    EXPECT_EQ(0, list.entryCount);
    EXPECT_EQ(4, list.entryCapacity);
    ASSERT_NE(nullptr, list.value.entries);
    for (int j = 0; j < 4; ++j)
    {
        SCOPED_TRACE(j);
        const FieldInstance& entry = list.value.entries[j];
        // Each slot repeats the list's identifier and condition, and its capacity of 0 keeps it
        // from being taken for a list itself.
        EXPECT_EQ(kList, entry.id);
        EXPECT_EQ(1, entry.valueMode);
        EXPECT_EQ(&fields[1], entry.condition);
        EXPECT_EQ(0, entry.entryCapacity);
        EXPECT_EQ(nullptr, entry.value.text);
    }
    EXPECT_TRUE(Tvr::CheckFieldIntegrity(kDescription, fields));
    Tvr::FreeFields(fields, kDescription);

    // A condition naming a field the description lacks leaves the links empty.
    const int32_t one[] = {1};
    const FieldInfo orphan[] = {Info(kNote, FieldType::Integer, kWait, one, 1)};
    FieldInstance* single = Tvr::InitializeFields({0, "", "", 1, orphan});
    ASSERT_NE(nullptr, single);
    EXPECT_EQ(nullptr, single[0].condition);
    EXPECT_EQ(nullptr, single[0].conditionInfo);
    // No field here has a list, so the array is a single allocation and a plain free releases it.
    // InitializeFields must therefore allocate with the malloc family.
    std::free(single);

    // No fields: an empty array, not null; its copy is null and any array fits it.
    FieldInstance* none = Tvr::InitializeFields(kEmpty);
    EXPECT_NE(nullptr, none);
    EXPECT_EQ(nullptr, Tvr::DuplicateFields(none, kEmpty));
    EXPECT_TRUE(Tvr::CheckFieldIntegrity(kEmpty, none));
    Tvr::FreeFields(none, kEmpty);
}

TEST(Fields, CheckFieldIntegrityComparesIdentifiersIndexByIndex)
{
    HandArray array;
    EXPECT_TRUE(Tvr::CheckFieldIntegrity(kDescription, array.fields));
    EXPECT_FALSE(Tvr::CheckFieldIntegrity(kDescription, nullptr));
    EXPECT_TRUE(Tvr::CheckFieldIntegrity(kEmpty, nullptr));
    EXPECT_TRUE(Tvr::CheckFieldIntegrity(kEmpty, array.fields));

    // The same identifiers in another order must fail, because entries are read by position. The
    // second swap restores the array, so the next failure comes from index 5 alone and shows that
    // the scan reaches the last field.
    std::swap(array.fields[0].id, array.fields[1].id);
    EXPECT_FALSE(Tvr::CheckFieldIntegrity(kDescription, array.fields));
    std::swap(array.fields[0].id, array.fields[1].id);
    array.fields[5].id = 0;
    EXPECT_FALSE(Tvr::CheckFieldIntegrity(kDescription, array.fields));
}

TEST(Fields, DuplicateOwnsItsTextsAndOutlivesTheSourceBuffers)
{
    // Edited texts sit in scratch memory that is reused every frame; an undo record keeps its copy far longer.
    char* scratch = static_cast<char*>(std::malloc(64));
    std::strcpy(scratch, "first note");
    char* path = scratch + 16;
    std::strcpy(path, "sounds/loop.wav");
    char* name0 = scratch + 40;
    std::strcpy(name0, "Ada");
    char* name1 = scratch + 48;
    std::strcpy(name1, "Grace");

    FieldInstance* fields = Tvr::InitializeFields(kDescription);
    ASSERT_NE(nullptr, fields);
    fields[0].value.text = scratch;
    fields[1].value.integer = 2;
    fields[2].value.text = path;
    fields[3].value.number = 2.5f;
    fields[3].variableId = 77;
    fields[4].value.entries[0].value.text = name0;
    fields[4].value.entries[1].value.text = name1;
    fields[4].value.entries[2].value.text = reinterpret_cast<const char*>(0x10); // stale, not in use
    // Only slots 0 and 1 may be read for texts. Following the address in slot 2 would crash, and
    // the copy holds null there.
    fields[4].entryCount = 2;
    fields[5].value.color = Tvr::Color::ORANGE;
    fields[5].modified = true;

    FieldInstance* copy = Tvr::DuplicateFields(fields, kDescription);
    ASSERT_NE(nullptr, copy);

    // Overwriting before freeing turns a shared pointer into wrong text even in a build without
    // ASan.
    std::memset(scratch, 'X', 63);
    std::free(scratch); // ASan reports any read of it through the copy
    // The texts are already gone at this point, so FreeFields must not touch them: it releases the
    // arrays, while FreeDuplicatedFields also releases the texts a copy owns.
    Tvr::FreeFields(fields, kDescription);

    EXPECT_STREQ("first note", copy[0].value.text);
    EXPECT_EQ(2, copy[1].value.integer);
    EXPECT_STREQ("sounds/loop.wav", copy[2].value.text);
    EXPECT_EQ(2.5f, copy[3].value.number);
    EXPECT_EQ(77u, copy[3].variableId);
    ASSERT_NE(nullptr, copy[4].value.entries);
    EXPECT_EQ(2, copy[4].entryCount);
    EXPECT_EQ(4, copy[4].entryCapacity);
    EXPECT_STREQ("Ada", copy[4].value.entries[0].value.text);
    EXPECT_STREQ("Grace", copy[4].value.entries[1].value.text);
    EXPECT_EQ(nullptr, copy[4].value.entries[2].value.text);
    EXPECT_TRUE(copy[5].value.color.Equal(Tvr::Color::ORANGE));
    EXPECT_TRUE(copy[5].modified);

    // Visibility links point into the copy, not into the freed source.
    EXPECT_EQ(&copy[1], copy[2].condition);
    EXPECT_EQ(&copy[2], copy[3].condition);
    EXPECT_EQ(&copy[1], copy[4].value.entries[0].condition);
    EXPECT_EQ(&kFields[1], copy[2].conditionInfo);
    EXPECT_TRUE(Tvr::IsFieldShown(kDescription, copy, 3));

    Tvr::FreeDuplicatedFields(copy, kDescription); // LeakSanitizer reports any text left behind
}

TEST(Fields, DuplicateCopiesReferenceTextsButNotIdentifiers)
{
    const FieldInfo references[] = {Info(kNote, FieldType::ObjectReference), Info(kMode, FieldType::ObjectReference)};
    const StructDescription description = {0, "", "", 2, references};
    std::string shown = "(current object)";
    FieldInstance fields[2] = {};
    fields[0].id = kNote;
    // The nonzero upper half shows that all 64 bits are carried over, not just the low 32.
    fields[0].value.objectID = (int64_t(3) << 32) | 17;
    fields[1].id = kMode;
    // This flag decides how the value is read: when set, it is a text the copy must own; when
    // clear, a number that must not be followed as a pointer.
    fields[1].referenceIsText = 1;
    fields[1].value.text = shown.c_str();

    FieldInstance* copy = Tvr::DuplicateFields(fields, description);
    ASSERT_NE(nullptr, copy);
    shown.assign(40, 'Z');
    EXPECT_EQ((int64_t(3) << 32) | 17, copy[0].value.objectID);
    EXPECT_STREQ("(current object)", copy[1].value.text);
    Tvr::FreeDuplicatedFields(copy, description);
}

TEST(Fields, DuplicateRefusesWhatItCannotCopySafely)
{
    Tvr::Test::LogCapture log;
    EXPECT_EQ(nullptr, Tvr::DuplicateFields(nullptr, kDescription));
    HandArray array;
    EXPECT_EQ(nullptr, Tvr::DuplicateFields(array.fields, kEmpty));
    EXPECT_TRUE(log.Messages().empty());

    // Reading the entries by the wrong description would take numbers for text pointers.
    array.fields[0].id = kMode;
    // Index 0 now claims to be MODE where the description expects NOTE. Unlike the null and empty
    // cases above, which return null silently, this one is logged.
    EXPECT_EQ(nullptr, Tvr::DuplicateFields(array.fields, kDescription));
    EXPECT_TRUE(log.Contains("does not fit"));
    Tvr::FreeDuplicatedFields(nullptr, kDescription);
}

#else

TEST(Fields, PlayersMakeNoFieldArraysAndAcceptEveryArray)
{
    EXPECT_EQ(nullptr, Tvr::InitializeFields(kDescription));
    // An editor build returns a non-null array even for an empty description, so callers shared by
    // both builds must cope with null here.
    EXPECT_EQ(nullptr, Tvr::InitializeFields(kEmpty));
    HandArray array;
    EXPECT_EQ(nullptr, Tvr::DuplicateFields(array.fields, kDescription));
    // This and the mismatched identifier below fail in an editor build; here a true result says
    // nothing about whether the array fits.
    EXPECT_TRUE(Tvr::CheckFieldIntegrity(kDescription, nullptr));
    array.fields[0].id = kMode;
    EXPECT_TRUE(Tvr::CheckFieldIntegrity(kDescription, array.fields));
    Tvr::FreeFields(nullptr, kDescription);
    Tvr::FreeDuplicatedFields(nullptr, kDescription);
}

#endif
