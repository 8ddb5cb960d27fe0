#pragma once
// Reflected fields: the static description of a class's editable fields and the field arrays that
// carry their values between an object and an inspector, an undo record or a tool. The records stay
// plain aggregates outside the namespace so that the describable classes can keep their tables as
// static constants.
//
// Field arrays are allocated with calloc (the value of a list field holds a calloc'ed array of
// sub-instances). Texts in an array belong to whoever filled it and stay valid only as long as that
// source, except in an array made by Tvr::DuplicateFields, which owns copies of its texts.

#include "engine/core/Color.h"
#include "engine/core/FieldID.h"

#include <cstdint>
#include <type_traits>

enum class FieldType : int32_t
{
    Integer = 0,
    Float = 1,
    Label = 2,
    String = 3,
    Color = 4,
    ColorHSV = 5,
    StringList = 6,
    Boolean = 7,
    ObjectReference = 8,
    ActionObject = 9,
    AssetReference = 10,
    AutocompleteString = 11,
    MultilineString = 12,
    HorizontalRule = 13,
    ListReference = 14,
    ChannelList = 15,
    SameLine = 16,
    DynamicStringList = 17,
};

struct FieldInfo
{
    int32_t id;
    const char* label; // null: no caption
    FieldType type;
    const char* const* choices;
    int32_t choiceCount;
    int32_t conditionField; // 0: always shown
    const int32_t* conditionValues;
    int32_t conditionValueCount;
    int32_t arraySize; // 0: a single value
    float minimum;     // all three 0: unbounded
    float maximum;
    float step;
};

struct StructDescription
{
    int32_t typeIdentifier;
    const char* name;
    const char* description;
    int32_t fieldCount;
    const FieldInfo* fields;
};

struct FieldInstance
{
    // Read by the field's kind; a list field holds its sub-instances here instead.
    union Value
    {
        int32_t integer = 0; // INTEGER, STRINGLIST, CHANNEL_LIST, DYNAMIC_STRINGLIST
        float number;        // FLOAT
        bool boolean;
        const char* text; // the string kinds, an asset path, or an object reference shown as text
        Tvr::Color color;
        int64_t objectID;    // OBJECT_REFERENCE
        uint64_t identifier; // ACTION_OBJECT (unique identifier), LIST_REFERENCE (list identifier)
        FieldInstance* entries;
    };

    int32_t id;
    Value value;
    FieldInstance* condition;
    const FieldInfo* conditionInfo;
    uint64_t variableId;
    uint64_t variableScope;
    int64_t listOwner;
    int32_t listSource;
    int32_t valueMode; // 1: literal only; 0: literal or variable; 2, 3: set by particular classes
    int32_t referenceIsText;
    int32_t referenceMode;
    bool modified;
    int32_t entryCount;
    int32_t entryCapacity;
    const char* const* dynamicChoices;
    int32_t dynamicChoicesSize; // in bytes: eight per entry
    // FLOAT of a value with a literal: the literal at full precision as the object held it. It stands for
    // the value while number still shows it, so that a write-back (an undo, an edit of a sibling field)
    // keeps a setting of 0.1 exact; a number edited to anything else replaces it.
    double literal;
};

// Arrays are copied byte for byte; nothing here may gain a constructor or destructor.
static_assert(std::is_trivially_copyable_v<FieldInstance> && std::is_trivially_copyable_v<FieldInfo>);
static_assert(sizeof(FieldInstance::Value) == 16);

namespace Tvr
{
// One row of a kind's field table, shown always or while the controlling field holds one of the values;
// a number field is unbounded unless minimum, maximum or step is given.
constexpr FieldInfo MakeField(int32_t id, const char* label, FieldType type, const char* const* choices = nullptr,
                              int32_t choiceCount = 0, int32_t condition = 0, const int32_t* values = nullptr,
                              int32_t valueCount = 0, int32_t arraySize = 0, float minimum = 0.0f, float maximum = 0.0f,
                              float step = 0.0f)
{
    return FieldInfo{id,     label,      type,      choices, choiceCount, condition,
                     values, valueCount, arraySize, minimum, maximum,     step};
}

/* Field arrays. The editor build makes them; the players make none: there InitializeFields and
   DuplicateFields answer null and CheckFieldIntegrity true. */

FieldInstance* InitializeFields(const StructDescription& description);
// A copy that owns copies of its texts and has its condition links pointing into itself. Free it with
// FreeDuplicatedFields, never with FreeFields. Null for an array that does not fit the description.
FieldInstance* DuplicateFields(const FieldInstance* fields, const StructDescription& description);
bool CheckFieldIntegrity(const StructDescription& description, const FieldInstance* fields);

// DestroyField on every entry, then the array itself. For arrays from InitializeFields.
void FreeFields(FieldInstance* fields, const StructDescription& description);
// The texts the copy owns, then as FreeFields.
void FreeDuplicatedFields(FieldInstance* fields, const StructDescription& description);
// Frees the entry's sub-instances; the entry itself and its array stay.
void DestroyField(FieldInstance* field);

int GetFieldIndex(const StructDescription& description, int32_t identifier);
// The entry of the field with that identifier; null when the array is null or the description lacks it.
FieldInstance* FindField(FieldInstance* fields, const StructDescription& description, int32_t identifier);
const FieldInstance* FindField(const FieldInstance* fields, const StructDescription& description, int32_t identifier);
const char* FieldTypeToString(FieldType type);
void FindModifiedField(const FieldInstance* fields, int count, int& index, bool& multiple);
void ClearModified(FieldInstance* fields, int count);

// The value a controlling field of that kind offers to the visibility rule: −1 for kinds that offer none.
int32_t GetControllingValue(const FieldInstance& field, FieldType type);
// Whether an inspector shows the field at index: a conditional field only while its controlling field is
// shown and holds one of the listed values. A condition naming no field of the array does not hide.
bool IsFieldShown(const StructDescription& description, const FieldInstance* fields, int index);
} // namespace Tvr
