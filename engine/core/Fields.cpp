/*
 * Builds, copies, checks, searches and frees the arrays of field values that run parallel to a
 * description's field table: entry i of an array belongs to row i of the table, and almost every
 * function relies on that pairing. Rows with an array size carry a second, heap-allocated array of
 * entries inside their value. Visibility conditions are pointers between entries of one array, so
 * a copy has to redirect them. An initialized array only borrows its texts while a duplicate owns
 * them, which is why each kind has its own function to free it. The visibility test at the end
 * uses the table for the rules and the array for the current values.
 */
#include "engine/core/Fields.h"

#include "engine/core/Log.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
bool HasFields(const StructDescription& description)
{
    return description.fieldCount > 0 && description.fields != nullptr;
}

// Whether the value storage of this instance holds a text pointer.
bool HoldsText(const FieldInstance& field, FieldType type)
{
    // The value is a union, so the pointer may be read only for these kinds. An object reference
    // decides per instance: the same row holds an ID or a text depending on its flag, so the flag
    // has to be copied before this is asked about a copy.
    switch (type)
    {
    case FieldType::String:
    case FieldType::AssetReference:
    case FieldType::AutocompleteString:
    case FieldType::MultilineString:
        return true;
    case FieldType::ObjectReference:
        return field.referenceIsText != 0;
    default:
        return false;
    }
}

void FreeOwnedText(FieldInstance& field, FieldType type)
{
    if (HoldsText(field, type))
    {
        std::free(const_cast<char*>(field.value.text));
        // Cleared so that a second pass over the same entry frees null, which does nothing.
        field.value.text = nullptr;
    }
}

#ifdef TVR_EDITOR_BUILD
// Gives the entry its own copy of the source text. False only when memory ran out; the pointer is then null.
bool CopyText(FieldInstance& field, const char* source, FieldType type)
{
    if (!HoldsText(field, type))
    {
        return true;
    }
    // A null text stays null and counts as success; only a null result from a non-null source is a
    // failure.
    field.value.text = source == nullptr ? nullptr : strdup(source);
    return source == nullptr || field.value.text != nullptr;
}

// A condition link into the source array moves to the same index in the copy.
void Relink(FieldInstance& field, const FieldInstance* source, FieldInstance* copy, int count)
{
    // With a link to source + 3 the result is copy + 3. A null link, or one that points outside
    // the source array, is left as it is.
    if (field.condition >= source && field.condition < source + count)
    {
        field.condition = copy + (field.condition - source);
    }
}
#endif
} // namespace

namespace Tvr
{
#ifdef TVR_EDITOR_BUILD

FieldInstance* InitializeFields(const StructDescription& description)
{
    if (description.fieldCount <= 0)
    {
        // A zero-length array, not null: a describable object without fields still holds an array. One
        // zeroed slot keeps the pointer distinct; nothing in it counts.
        return static_cast<FieldInstance*>(std::calloc(1, sizeof(FieldInstance)));
    }
    if (description.fields == nullptr)
    {
        // A description that announces fields but has no table yields null, unlike one with no
        // fields, which yields an array.
        return nullptr;
    }
    const int count = description.fieldCount;
    auto* fields = static_cast<FieldInstance*>(std::calloc(static_cast<size_t>(count), sizeof(FieldInstance)));
    if (fields == nullptr)
    {
        TVR_LOG_MESSAGE("Out of memory for %d fields of '%s'", count, description.name ? description.name : "");
        return nullptr;
    }
    for (int i = 0; i < count; ++i)
    {
        const FieldInfo& info = description.fields[i];
        FieldInstance& field = fields[i];
        field.id = info.id;
        field.valueMode = 1;
        if (info.conditionField != 0)
        {
            const int controller = GetFieldIndex(description, info.conditionField);
            if (controller >= 0)
            {
                // The controller may come later in the table than this field. Its address is
                // already final because the whole array was allocated up front.
                field.condition = &fields[controller];
                field.conditionInfo = &description.fields[controller];
            }
        }
        if (info.arraySize > 0)
        {
            auto* entries =
                static_cast<FieldInstance*>(std::calloc(static_cast<size_t>(info.arraySize), sizeof(FieldInstance)));
            if (entries == nullptr)
            {
                TVR_LOG_MESSAGE("Out of memory for %d entries of a list field", info.arraySize);
                // Fields not reached yet are still zeroed, with a capacity of 0, so this frees
                // just the lists built so far. It depends on the capacity being set only after its
                // array exists.
                FreeFields(fields, description);
                return nullptr;
            }
            for (int j = 0; j < info.arraySize; ++j)
            {
                // Each entry starts as a copy of its field, with the same identifier and condition
                // link. The copy has to happen before the list pointer and capacity are stored
                // below: entries keep a capacity of 0, so DestroyField stops at them instead of
                // following a pointer back into the list.
                entries[j] = field;
            }
            field.value.entries = entries;
            field.entryCount = 0;
            field.entryCapacity = info.arraySize;
        }
    }
    return fields;
}

// Edited texts live in scratch memory that is reset every frame, and undo records keep their copy far
// longer; so the copy takes its own texts instead of the byte copy's borrowed pointers.
FieldInstance* DuplicateFields(const FieldInstance* fields, const StructDescription& description)
{
    if (fields == nullptr || !HasFields(description))
    {
        return nullptr;
    }
    // Comparing identifiers first keeps a mismatched array from having its values read as the
    // wrong kind, for example a number taken for a text pointer.
    if (!CheckFieldIntegrity(description, fields))
    {
        TVR_LOG_MESSAGE("Field array does not fit the description of '%s'; not duplicated",
                        description.name ? description.name : "");
        return nullptr;
    }
    const int count = description.fieldCount;
    auto* copy = static_cast<FieldInstance*>(std::calloc(static_cast<size_t>(count), sizeof(FieldInstance)));
    if (copy == nullptr)
    {
        TVR_LOG_MESSAGE("Out of memory duplicating %d fields", count);
        return nullptr;
    }
    std::memcpy(copy, fields, sizeof(FieldInstance) * static_cast<size_t>(count));

    // First detach every entry from the source, so that a failure part-way frees only what the copy owns.
    for (int i = 0; i < count; ++i)
    {
        FieldInstance& field = copy[i];
        const FieldType type = description.fields[i].type;
        if (field.entryCapacity > 0)
        {
            field.value.entries = nullptr;
        }
        else if (HoldsText(field, type))
        {
            field.value.text = nullptr;
        }
    }

    bool failed = false;
    for (int i = 0; i < count && !failed; ++i)
    {
        const FieldInstance& source = fields[i];
        FieldInstance& field = copy[i];
        const FieldType type = description.fields[i].type;
        Relink(field, fields, copy, count);
        if (source.entryCapacity <= 0)
        {
            // Puts back the value that the detaching pass cleared. For text kinds this is briefly
            // the source's pointer; CopyText replaces it at once, with null if memory ran out, so
            // cleanup cannot free a text of the source.
            field.value = source.value;
            failed = !CopyText(field, source.value.text, type);
            continue;
        }
        if (source.value.entries == nullptr)
        {
            continue;
        }
        const int capacity = source.entryCapacity;
        auto* entries = static_cast<FieldInstance*>(std::calloc(static_cast<size_t>(capacity), sizeof(FieldInstance)));
        if (entries == nullptr)
        {
            failed = true;
            break;
        }
        std::memcpy(entries, source.value.entries, sizeof(FieldInstance) * static_cast<size_t>(capacity));
        // Unused entries may still point at texts that are long gone: the copy keeps no pointer there.
        for (int j = 0; j < capacity; ++j)
        {
            // List entries carry condition links too, and these point into the outer array, so
            // they are redirected with the outer array's bounds.
            Relink(entries[j], fields, copy, count);
            if (HoldsText(entries[j], type))
            {
                entries[j].value.text = nullptr;
            }
        }
        // Attached before any text is copied, so that a failure in the loop below still lets the
        // cleanup reach the entries and the texts already made.
        field.value.entries = entries;
        // With a capacity of 8 and a count of 3, three texts are copied and five stay null. A
        // count above the capacity stops at the capacity.
        for (int j = 0; j < capacity && j < source.entryCount && !failed; ++j)
        {
            failed = !CopyText(entries[j], source.value.entries[j].value.text, type);
        }
    }
    if (failed)
    {
        TVR_LOG_MESSAGE("Out of memory duplicating %d fields", count);
        FreeDuplicatedFields(copy, description);
        return nullptr;
    }
    return copy;
}

bool CheckFieldIntegrity(const StructDescription& description, const FieldInstance* fields)
{
    // With no fields to compare, any array fits, even null.
    if (description.fieldCount < 1)
    {
        return true;
    }
    if (fields == nullptr || description.fields == nullptr)
    {
        return false;
    }
    for (int i = 0; i < description.fieldCount; ++i)
    {
        // Identifiers must agree position by position; the same set in another order fails. The
        // array's length is not known here, so it must hold at least as many entries as the
        // description has fields.
        if (fields[i].id != description.fields[i].id)
        {
            return false;
        }
    }
    return true;
}

#else

FieldInstance* InitializeFields(const StructDescription&)
{
    return nullptr;
}

FieldInstance* DuplicateFields(const FieldInstance*, const StructDescription&)
{
    return nullptr;
}

bool CheckFieldIntegrity(const StructDescription&, const FieldInstance*)
{
    return true;
}

#endif

void FreeFields(FieldInstance* fields, const StructDescription& description)
{
    if (fields == nullptr)
    {
        return;
    }
    for (int i = 0; i < description.fieldCount; ++i)
    {
        DestroyField(&fields[i]);
    }
    std::free(fields);
}

void FreeDuplicatedFields(FieldInstance* fields, const StructDescription& description)
{
    if (fields == nullptr)
    {
        return;
    }
    for (int i = 0; i < description.fieldCount && description.fields != nullptr; ++i)
    {
        FieldInstance& field = fields[i];
        const FieldType type = description.fields[i].type;
        if (field.entryCapacity > 0)
        {
            // Covers the full capacity, not just the used entries, so lowering the count of a copy
            // does not leak texts. A text put into a copy later must therefore come from malloc or
            // strdup, since it is released here.
            for (int j = 0; j < field.entryCapacity && field.value.entries != nullptr; ++j)
            {
                FreeOwnedText(field.value.entries[j], type);
            }
        }
        else
        {
            FreeOwnedText(field, type);
        }
    }
    // Must come last: it releases the entry arrays that the loop above reads the texts from.
    FreeFields(fields, description);
}

void DestroyField(FieldInstance* field)
{
    if (field == nullptr || field->entryCapacity < 1 || field->value.entries == nullptr)
    {
        return;
    }
    // Limits the walk to the allocated entries even if the count is larger than the capacity.
    const int used = field->entryCount < field->entryCapacity ? field->entryCount : field->entryCapacity;
    for (int i = 0; i < used; ++i)
    {
        DestroyField(&field->value.entries[i]);
    }
    std::free(field->value.entries);
    // Capacity and count keep their values; the null pointer is what makes a second call return
    // early.
    field->value.entries = nullptr;
}

int GetFieldIndex(const StructDescription& description, int32_t identifier)
{
    if (!HasFields(description))
    {
        return -1;
    }
    for (int i = 0; i < description.fieldCount; ++i)
    {
        // If two rows share an identifier, the first one wins and the later one cannot be found by
        // it.
        if (description.fields[i].id == identifier)
        {
            return i;
        }
    }
    return -1;
}

FieldInstance* FindField(FieldInstance* fields, const StructDescription& description, int32_t identifier)
{
    // The index comes from the description alone, so it is right only for an array laid out in
    // that description's order.
    const int index = fields != nullptr ? GetFieldIndex(description, identifier) : -1;
    return index >= 0 ? &fields[index] : nullptr;
}

const FieldInstance* FindField(const FieldInstance* fields, const StructDescription& description, int32_t identifier)
{
    const int index = fields != nullptr ? GetFieldIndex(description, identifier) : -1;
    return index >= 0 ? &fields[index] : nullptr;
}

const char* FieldTypeToString(FieldType type)
{
    static constexpr const char* kNames[] = {
        "INTEGER",          "FLOAT",           "LABEL",
        "STRING",           "COLOR",           "COLOR (HSV)",
        "STRINGLIST",       "BOOLEAN",         "OBJECT_REFERENCE",
        "ACTION_OBJECT",    "ASSET_REFERENCE", "AUTOCOMPLETE_STRING",
        "MULTILINE_STRING", "HORIZONTAL_RULE", "LIST_REFERENCE",
        "CHANNEL_LIST",     "SAME_LINE",       "DYNAMIC_STRINGLIST",
    };
    const int32_t value = static_cast<int32_t>(type);
    // Values outside the table, negative ones included, read as INTEGER, as 0 itself does.
    if (value < 1 || value > 17)
    {
        return kNames[0];
    }
    return kNames[value];
}

// Reports the first modified entry and whether there is another, stopping at the second. Flags of
// no, yes, no, yes give index 1 and multiple true; no flag set gives -1 and false. Flags on
// entries inside a list are not looked at.
void FindModifiedField(const FieldInstance* fields, int count, int& index, bool& multiple)
{
    index = -1;
    multiple = false;
    if (fields == nullptr)
    {
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        if (!fields[i].modified)
        {
            continue;
        }
        if (index >= 0)
        {
            multiple = true;
            return;
        }
        index = i;
    }
}

void ClearModified(FieldInstance* fields, int count)
{
    for (int i = 0; fields != nullptr && i < count; ++i)
    {
        fields[i].modified = false;
    }
}

int32_t GetControllingValue(const FieldInstance& field, FieldType type)
{
    switch (type)
    {
    case FieldType::Integer:
    case FieldType::StringList:
    case FieldType::ChannelList:
        return field.value.integer;
    case FieldType::Float:
    {
        // Truncation of a value no integer holds would be undefined; such a value matches nothing.
        const float value = field.value.number;
        // The lower bound is the nearest float below -2147483648, so that value itself still
        // passes, while 2147483648 does not. The test is written negated so that NaN, which fails
        // every comparison, is also turned away. Accepted values drop their fraction: 2.9 becomes
        // 2 and -0.5 becomes 0.
        if (!(value > -2147483904.0f && value < 2147483648.0f))
        {
            return -1;
        }
        return static_cast<int32_t>(value);
    }
    case FieldType::Boolean:
        return field.value.boolean ? 1 : 0;
    case FieldType::AssetReference:
        // An asset path takes part only as present or absent: 1 for a non-empty path, 0 for null
        // or empty.
        return field.value.text != nullptr && field.value.text[0] != '\0' ? 1 : 0;
    default:
        return -1;
    }
}

bool IsFieldShown(const StructDescription& description, const FieldInstance* fields, int index)
{
    if (fields == nullptr || !HasFields(description) || index < 0 || index >= description.fieldCount)
    {
        return false;
    }
    // Each step moves to the controlling field; more steps than fields means the conditions form a cycle,
    // which no inspector can satisfy.
    for (int steps = 0; steps <= description.fieldCount; ++steps)
    {
        const FieldInfo& info = description.fields[index];
        // A condition field without any listed values does not restrict anything, so the chain
        // ends here as shown.
        if (info.conditionField == 0 || info.conditionValues == nullptr || info.conditionValueCount < 1)
        {
            return true;
        }
        const int controller = GetFieldIndex(description, info.conditionField);
        if (controller < 0)
        {
            return true;
        }
        const int32_t value = GetControllingValue(fields[controller], description.fields[controller].type);
        bool listed = false;
        for (int i = 0; i < info.conditionValueCount && !listed; ++i)
        {
            listed = info.conditionValues[i] == value;
        }
        if (!listed)
        {
            return false;
        }
        // The controller must itself be shown. If A needs B to be 1 and B needs C to be 2, then A
        // is hidden when C is 3, even while B is 1. Without a cycle, n fields allow at most n - 1
        // such moves, so a valid chain returns before the loop runs out.
        index = controller;
    }
    return false;
}
} // namespace Tvr
