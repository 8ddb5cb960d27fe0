#pragma once
// A kind's settings, declared once. Every component and action kind lists its settings in one table of
// rows beside its class: the archive tag, the member, the field shown in the inspector, the default and
// flags. The default initialisation, the field array (GetInfo and UpdateInfo) and both archive forms
// (Serialize and Deserialize) all come from that table, so a setting is one line, not five.
//
// A row is made from the member it keeps (`Setting<&NetworkAction::mPort>("PORT", 5000)`), then told how it
// is shown (`.Shown("Port", FieldType::Integer)`). What a setting needs beyond a plain value (an older
// record form, a marker entry, a flag read as `& 1`, a value left out of the for-play form, a derived value)
// is a hook on its own row (`.Reads(...)`, `.Writes(...)`, ...), never a path around the table.
//
// Sections: codecs (how a member's type is written, read and shown), rows, the table.

#include "engine/core/Archive.h"
#include "engine/core/Color.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/Handle.h"
#include "engine/core/ObjectIdentifier.h"
#include "engine/core/StringObject.h"
#include "engine/data/ValueReference.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/KindReferences.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace Tvr
{
class ActionSequence;

/* [SECTION] Codecs: one per member type. Write adds the value as an entry of that tag under the parent and
   answers its index (-1 when nothing was added); Read takes the entry's value (index -1: the entry is
   missing) and answers whether it was there; Show and Apply move the value to and from a field. */

template <class T, class Enable = void> struct SettingCodec;

// Plain numbers: their bytes as the payload; a missing or short entry leaves the member as it is.
template <class T> struct SettingCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>>
{
    static int Write(Archive& archive, int parent, int32_t tag, const T& value)
    {
        return archive.AddValue(tag, parent, value);
    }
    static bool Read(const Archive& archive, int index, T& value) { return archive.ReadValue(index, value); }
    static void Show(const T& value, FieldInstance& field, const FieldInfo& info, int)
    {
        if (info.type == FieldType::Float)
        {
            field.value.number = static_cast<float>(value);
        }
        else if (info.type == FieldType::Boolean)
        {
            field.value.boolean = value != 0;
        }
        else
        {
            field.value.integer = static_cast<int32_t>(value);
        }
    }
    static void Apply(T& value, const FieldInstance& field, const FieldInfo& info, int)
    {
        if (info.type == FieldType::Float)
        {
            value = static_cast<T>(field.value.number);
        }
        else if (info.type == FieldType::Boolean)
        {
            value = static_cast<T>(field.value.boolean ? 1 : 0);
        }
        else
        {
            value = static_cast<T>(field.value.integer);
        }
    }
};

// A flag: one byte, 1 or 0; read back any non-zero byte as set.
template <> struct SettingCodec<bool>
{
    static int Write(Archive& archive, int parent, int32_t tag, bool value)
    {
        return archive.AddFlag(tag, parent, value);
    }
    static bool Read(const Archive& archive, int index, bool& value) { return archive.ReadFlag(index, value); }
    static void Show(bool value, FieldInstance& field, const FieldInfo&, int) { field.value.boolean = value; }
    static void Apply(bool& value, const FieldInstance& field, const FieldInfo&, int) { value = field.value.boolean; }
};

// Four f32: red, green, blue, alpha.
template <> struct SettingCodec<Color>
{
    static int Write(Archive& archive, int parent, int32_t tag, const Color& value)
    {
        const float parts[4] = {value.r, value.g, value.b, value.a};
        return archive.AddValue(tag, parent, parts);
    }
    static bool Read(const Archive& archive, int index, Color& value)
    {
        float parts[4];
        if (!archive.ReadValue(index, parts))
        {
            return false;
        }
        value = Color(parts[0], parts[1], parts[2], parts[3]);
        return true;
    }
    static void Show(const Color& value, FieldInstance& field, const FieldInfo&, int) { field.value.color = value; }
    static void Apply(Color& value, const FieldInstance& field, const FieldInfo&, int) { value = field.value.color; }
};

// A literal or a variable: the 16-byte record (variable identifier and value).
template <> struct SettingCodec<ValueReference>
{
    static int Write(Archive& archive, int parent, int32_t tag, const ValueReference& value)
    {
        return archive.AddValue(tag, parent, value.SerializeToInfo());
    }
    static bool Read(const Archive& archive, int index, ValueReference& value, int pool)
    {
        ValueReference::Info info;
        if (!archive.ReadValue(index, info))
        {
            return false;
        }
        value.DeserializeFromInfo(info, pool);
        return true;
    }
    static void Show(const ValueReference& value, FieldInstance& field, const FieldInfo& info, int)
    {
        value.InitFieldInstance(&field, &info);
    }
    static void Apply(ValueReference& value, const FieldInstance& field, const FieldInfo& info, int pool)
    {
        value.UpdateByFieldInstance(&field, &info, pool);
    }
};

// An object reference: its stored value (0 for an empty handle); the field shows the object's identifier.
template <> struct SettingCodec<Handle<GameObjectReference>>
{
    static int Write(Archive& archive, int parent, int32_t tag, const Handle<GameObjectReference>& value)
    {
        const uint64_t stored = value.Valid() ? value->GetValue() : 0;
        return archive.AddValue(tag, parent, stored);
    }
    static bool Read(const Archive& archive, int index, const Handle<GameObjectReference>& value)
    {
        uint64_t stored = 0;
        const bool found = archive.ReadValue(index, stored);
        if (value.Valid())
        {
            value->SetValue(found ? stored : 0);
        }
        return found;
    }
    static void Show(const Handle<GameObjectReference>& value, FieldInstance& field, const FieldInfo&, int pool)
    {
        field.value.objectID = GetObjectIDFromReference(value, pool);
    }
    static void Apply(const Handle<GameObjectReference>& value, const FieldInstance& field, const FieldInfo&, int)
    {
        ApplyShownObjectID(value, field.value.objectID);
    }
};

// A text with its terminating NUL, written even when empty; read up to the first NUL.
template <> struct SettingCodec<std::string>
{
    static int Write(Archive& archive, int parent, int32_t tag, const std::string& value)
    {
        return archive.Add(tag, parent, value.c_str(), value.size() + 1, true);
    }
    static bool Read(const Archive& archive, int index, std::string& value) { return archive.ReadString(index, value); }
    static void Show(const std::string& value, FieldInstance& field, const FieldInfo&, int)
    {
        field.value.text = value.c_str();
    }
    static void Apply(std::string& value, const FieldInstance& field, const FieldInfo&, int)
    {
        // The text may be the member's own buffer: assign copies before it frees anything.
        value = field.value.text != nullptr ? field.value.text : "";
    }
};

template <> struct SettingCodec<Handle<StringObject>>
{
    static int Write(Archive& archive, int parent, int32_t tag, const Handle<StringObject>& value)
    {
        const char* text = value.Valid() ? value->CString() : "";
        return archive.Add(tag, parent, text, std::strlen(text) + 1, true);
    }
    static bool Read(const Archive& archive, int index, const Handle<StringObject>& value)
    {
        return value.Valid() && archive.ReadString(index, value);
    }
    static void Show(const Handle<StringObject>& value, FieldInstance& field, const FieldInfo&, int)
    {
        field.value.text = value.Valid() ? value->CString() : "";
    }
    static void Apply(const Handle<StringObject>& value, const FieldInstance& field, const FieldInfo&, int)
    {
        if (value.Valid())
        {
            const std::string text = field.value.text != nullptr ? field.value.text : "";
            value->Set(text);
        }
    }
};

/* [SECTION] Rows */

// An archive tag or field id as a row is given it: its four letters ("PORT") or a number (a named
// constant, 0 for none, kSettingPayload), so that a table names each tag once, in its row.
struct SettingTag
{
    constexpr SettingTag(int32_t id) : value(id) {}
    constexpr SettingTag(const char (&letters)[5]) : value(MakeTypeID(letters)) {}
    constexpr operator int32_t() const { return value; }

    int32_t value;
};

// Where a row's value goes in the archive.
// The kind's own entry: its payload is the value (tables of that form have exactly one such row).
constexpr int32_t kSettingPayload = -1;

enum SettingFlag : uint32_t
{
    // Left out of the for-play form (editor-only notes, document-only state).
    kSettingDocumentOnly = 1u << 0,
    // Written only when the value differs from the default.
    kSettingSkipDefault = 1u << 1,
    // Reading a record without this entry keeps the member as it is instead of the default.
    kSettingKeepWhenMissing = 1u << 2,
    // The flag byte counts only by its lowest bit.
    kSettingLowBit = 1u << 3,
    // The entry holds a project file's path though no asset field shows it (a row shown as an asset
    // reference counts without the flag).
    kSettingNamesFile = 1u << 4,
    // The entry holds a text database key.
    kSettingNamesTextKey = 1u << 5,
};

// A default of any codec type, kept in the row so that tables stay constant data.
struct SettingDefault
{
    double number = 0.0;
    Color color = Color(0.0f, 0.0f, 0.0f, 1.0f);
    const char* text = "";
};

template <class Member> struct SettingMemberTraits;
template <class Kind, class T> struct SettingMemberTraits<T Kind::*>
{
    using KindType = Kind;
    using ValueType = T;
};

// What a row's archive hooks are handed besides the kind: the archive (valid), the kind's own entry in it
// (the parent of its settings), whether the for-play form is written, and the kind's pool.
struct SettingIO
{
    const Handle<Archive>& archive;
    int entry;
    bool forPlay;
    int pool;
};

template <class Kind> struct SettingRow
{
    FieldInfo field{}; // field.id 0: not in the field array (unless a decoration type)
    int32_t tag = 0;   // 0: not in the archive; kSettingPayload: the kind's own entry
    uint32_t flags = 0;
    int32_t writeRank = 0; // the archive writes rows by rank, ties in table order
    SettingDefault defaultValue{};

    void (*reset)(Kind&, const SettingRow&) = nullptr;
    // Adds the value under parent with that tag; -1 when nothing was added.
    int (*write)(const Kind&, const SettingRow&, const SettingIO&, int parent, int32_t tag) = nullptr;
    // index: the value's entry, -1 when the record has none.
    void (*read)(Kind&, const SettingRow&, const SettingIO&, int index) = nullptr;
    void (*show)(const Kind&, const SettingRow&, FieldInstance&, int pool) = nullptr;
    void (*apply)(Kind&, const SettingRow&, const FieldInstance&, int pool) = nullptr;
    // Puts back a value the field showed before (an undo): null where that is the edit itself. Rows whose
    // edit refuses a value that the field also shows for "unset" (an empty text) clear the member here.
    void (*restore)(Kind&, const SettingRow&, const FieldInstance&, int pool) = nullptr;

    /* Builders: each answers a changed copy, so a row reads as one expression. */
    // Shown as a field of that type with that caption (null: none); the field id is the archive tag.
    constexpr SettingRow Shown(const char* label, FieldType type) const
    {
        SettingRow row = *this;
        row.field.id = row.field.id != 0 ? row.field.id : tag;
        row.field.label = label;
        row.field.type = type;
        return row;
    }
    // Shown under another field id than its archive tag.
    constexpr SettingRow ShownAs(SettingTag fieldId, const char* label, FieldType type) const
    {
        SettingRow row = *this;
        row.field.id = fieldId;
        row.field.label = label;
        row.field.type = type;
        return row;
    }
    template <size_t N> constexpr SettingRow Choices(const char* label, const char* const (&choices)[N]) const
    {
        SettingRow row = Shown(label, FieldType::StringList);
        row.field.choices = choices;
        row.field.choiceCount = static_cast<int32_t>(N);
        return row;
    }
    // Choices of another list type (ChannelList, DynamicStringList) or a subset of a longer array.
    constexpr SettingRow ChoicesOf(const char* const* choices, int32_t count) const
    {
        SettingRow row = *this;
        row.field.choices = choices;
        row.field.choiceCount = count;
        return row;
    }
    // Shown only while the controlling field holds one of the values.
    template <size_t N> constexpr SettingRow When(SettingTag controllingField, const int32_t (&values)[N]) const
    {
        SettingRow row = *this;
        row.field.conditionField = controllingField;
        row.field.conditionValues = values;
        row.field.conditionValueCount = static_cast<int32_t>(N);
        return row;
    }
    constexpr SettingRow Range(float minimum, float maximum, float step = 0.0f) const
    {
        SettingRow row = *this;
        row.field.minimum = minimum;
        row.field.maximum = maximum;
        row.field.step = step;
        return row;
    }
    constexpr SettingRow ArraySize(int32_t size) const
    {
        SettingRow row = *this;
        row.field.arraySize = size;
        return row;
    }
    constexpr SettingRow Flags(uint32_t added) const
    {
        SettingRow row = *this;
        row.flags |= added;
        return row;
    }
    constexpr SettingRow WrittenAt(int32_t rank) const
    {
        SettingRow row = *this;
        row.writeRank = rank;
        return row;
    }
    // Shown as set whatever the member holds and never taken back from the field: the wait flag of a kind
    // that always holds its sequence.
    constexpr SettingRow ShownSet() const
    {
        SettingRow row = *this;
        row.show = [](const Kind&, const SettingRow&, FieldInstance& field, int) { field.value.boolean = true; };
        row.apply = nullptr;
        return row;
    }
    // Hooks replace one step of the row's codec.
    constexpr SettingRow Resets(void (*hook)(Kind&, const SettingRow&)) const
    {
        SettingRow row = *this;
        row.reset = hook;
        return row;
    }
    constexpr SettingRow Writes(int (*hook)(const Kind&, const SettingRow&, const SettingIO&, int, int32_t)) const
    {
        SettingRow row = *this;
        row.write = hook;
        return row;
    }
    constexpr SettingRow Reads(void (*hook)(Kind&, const SettingRow&, const SettingIO&, int)) const
    {
        SettingRow row = *this;
        row.read = hook;
        return row;
    }
    constexpr SettingRow Shows(void (*hook)(const Kind&, const SettingRow&, FieldInstance&, int)) const
    {
        SettingRow row = *this;
        row.show = hook;
        return row;
    }
    constexpr SettingRow Applies(void (*hook)(Kind&, const SettingRow&, const FieldInstance&, int)) const
    {
        SettingRow row = *this;
        row.apply = hook;
        return row;
    }
    constexpr SettingRow Restores(void (*hook)(Kind&, const SettingRow&, const FieldInstance&, int)) const
    {
        SettingRow row = *this;
        row.restore = hook;
        return row;
    }
};

namespace SettingDetail
{
template <class T> constexpr bool kIsHandle = false;
template <class T> constexpr bool kIsHandle<Handle<T>> = true;

template <class T> constexpr void AssignDefault(T& member, const SettingDefault& value)
{
    if constexpr (std::is_same_v<T, Color>)
    {
        member = value.color;
    }
    else if constexpr (std::is_same_v<T, ValueReference>)
    {
        member = ValueReference(value.number);
    }
    else if constexpr (std::is_same_v<T, std::string>)
    {
        member = value.text;
    }
    else if constexpr (std::is_same_v<T, Handle<StringObject>>)
    {
        if (member.Valid())
        {
            member->Set(value.text);
        }
    }
    else if constexpr (std::is_same_v<T, Handle<GameObjectReference>>)
    {
        if (member.Valid())
        {
            member->SetValue(0);
        }
    }
    else if constexpr (std::is_same_v<T, bool>)
    {
        member = value.number != 0.0;
    }
    else if constexpr (std::is_enum_v<T>)
    {
        member = static_cast<T>(static_cast<int64_t>(value.number));
    }
    else
    {
        member = static_cast<T>(value.number);
    }
}

template <class T> bool EqualsDefault(const T& member, const SettingDefault& value)
{
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
    {
        T expected{};
        AssignDefault(expected, value);
        return member == expected;
    }
    else
    {
        return false;
    }
}
} // namespace SettingDetail

// The row of a member kept as a plain value of its type. The default is a number for numeric members
// (and the literal of a value reference), a text for text members.
template <auto Member, class Traits = SettingMemberTraits<decltype(Member)>>
constexpr SettingRow<typename Traits::KindType> Setting(SettingTag tag, double defaultValue = 0.0)
{
    using Kind = typename Traits::KindType;
    using T = typename Traits::ValueType;
    using Row = SettingRow<Kind>;
    using Codec = SettingCodec<std::conditional_t<std::is_enum_v<T>, int32_t, T>>;
    Row row;
    row.tag = tag;
    row.defaultValue.number = defaultValue;
    row.reset = [](Kind& kind, const Row& self)
    {
        if constexpr (std::is_same_v<T, Handle<GameObjectReference>>)
        {
            // A kind's object references are monitored references in its own pool, made on its first reset.
            if (!(kind.*Member).Valid())
            {
                kind.*Member = GameObjectReference::CreateMonitoredReference(0, kind.GetPool());
            }
        }
        SettingDetail::AssignDefault(kind.*Member, self.defaultValue);
    };
    row.write = [](const Kind& kind, const Row& self, const SettingIO& io, int parent, int32_t entryTag) -> int
    {
        if ((self.flags & kSettingSkipDefault) != 0 && SettingDetail::EqualsDefault(kind.*Member, self.defaultValue))
        {
            return -1;
        }
        if constexpr (std::is_enum_v<T>)
        {
            return Codec::Write(*io.archive, parent, entryTag, static_cast<int32_t>(kind.*Member));
        }
        else
        {
            return Codec::Write(*io.archive, parent, entryTag, kind.*Member);
        }
    };
    row.read = [](Kind& kind, const Row& self, const SettingIO& io, int index)
    {
        const Archive& archive = *io.archive;
        bool found = false;
        if constexpr (std::is_enum_v<T>)
        {
            int32_t value = 0;
            found = Codec::Read(archive, index, value);
            if (found)
            {
                kind.*Member = static_cast<T>(value);
            }
        }
        else if constexpr (std::is_same_v<T, bool>)
        {
            if ((self.flags & kSettingLowBit) != 0)
            {
                uint8_t byte = 0;
                found = archive.ReadValue(index, byte);
                if (found)
                {
                    kind.*Member = (byte & 1) != 0;
                }
            }
            else
            {
                found = Codec::Read(archive, index, kind.*Member);
            }
        }
        else if constexpr (std::is_same_v<T, ValueReference>)
        {
            found = Codec::Read(archive, index, kind.*Member, io.pool);
        }
        else
        {
            found = Codec::Read(archive, index, kind.*Member);
        }
        if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
        {
            if (found && (self.flags & kSettingLowBit) != 0)
            {
                kind.*Member = static_cast<T>(kind.*Member & 1);
            }
        }
        if (!found && (self.flags & kSettingKeepWhenMissing) == 0)
        {
            SettingDetail::AssignDefault(kind.*Member, self.defaultValue);
        }
    };
    row.show = [](const Kind& kind, const Row& self, FieldInstance& field, int pool)
    {
        if constexpr (std::is_enum_v<T>)
        {
            Codec::Show(static_cast<int32_t>(kind.*Member), field, self.field, pool);
        }
        else
        {
            Codec::Show(kind.*Member, field, self.field, pool);
        }
    };
    row.apply = [](Kind& kind, const Row& self, const FieldInstance& field, int pool)
    {
        if constexpr (std::is_enum_v<T>)
        {
            int32_t value = 0;
            Codec::Apply(value, field, self.field, pool);
            kind.*Member = static_cast<T>(value);
        }
        else
        {
            Codec::Apply(kind.*Member, field, self.field, pool);
        }
    };
    return row;
}

// A text member with its default text.
template <auto Member, class Traits = SettingMemberTraits<decltype(Member)>>
constexpr SettingRow<typename Traits::KindType> TextSetting(SettingTag tag, const char* defaultText = "")
{
    SettingRow<typename Traits::KindType> row = Setting<Member>(tag);
    row.defaultValue.text = defaultText;
    return row;
}

// A colour member with its default colour.
template <auto Member, class Traits = SettingMemberTraits<decltype(Member)>>
constexpr SettingRow<typename Traits::KindType> ColorSetting(SettingTag tag, Color defaultColor)
{
    SettingRow<typename Traits::KindType> row = Setting<Member>(tag);
    row.defaultValue.color = defaultColor;
    return row;
}

// A row that keeps no member of its own: its hooks do all of its work (a derived value, an entry written
// only for compatibility, a decoration of the field array).
template <class Kind> constexpr SettingRow<Kind> CustomSetting(SettingTag tag)
{
    SettingRow<Kind> row;
    row.tag = tag;
    return row;
}

// A caption, rule or same-line mark of the field array: no value, nothing in the archive.
template <class Kind> constexpr SettingRow<Kind> Decoration(SettingTag fieldId, const char* label, FieldType type)
{
    SettingRow<Kind> row;
    row.field.id = fieldId;
    row.field.label = label;
    row.field.type = type;
    return row;
}

/* [SECTION] Row makers added for the action kinds (text written only when set, a result variable) */

namespace SettingDetail
{
inline const char* TextOf(const std::string& text)
{
    return text.c_str();
}
inline const char* TextOf(const Handle<StringObject>& text)
{
    return text.Valid() ? text->CString() : "";
}
} // namespace SettingDetail

// A text member (std::string or Handle<StringObject>) whose entry is left out while the text is empty.
template <auto Member, class Traits = SettingMemberTraits<decltype(Member)>>
constexpr SettingRow<typename Traits::KindType> NonEmptyTextSetting(SettingTag tag, const char* defaultText = "")
{
    using Kind = typename Traits::KindType;
    using Row = SettingRow<Kind>;
    Row row = TextSetting<Member>(tag, defaultText);
    row.write = [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t entryTag) -> int
    {
        const char* text = SettingDetail::TextOf(kind.*Member);
        if (text[0] == '\0')
        {
            return -1;
        }
        return io.archive->Add(entryTag, parent, text, std::strlen(text) + 1, true);
    };
    return row;
}

// A value reference that names the variable receiving a result: shown as a variable only (value mode 2).
template <auto Member, class Traits = SettingMemberTraits<decltype(Member)>>
constexpr SettingRow<typename Traits::KindType> ResultVariableSetting(SettingTag tag)
{
    using Kind = typename Traits::KindType;
    using Row = SettingRow<Kind>;
    Row row = Setting<Member>(tag);
    row.show = [](const Kind& kind, const Row& self, FieldInstance& field, int pool)
    {
        SettingCodec<ValueReference>::Show(kind.*Member, field, self.field, pool);
        field.valueMode = 2;
    };
    return row;
}

// A value reference whose missing or short entry reads as the literal 0 whatever the new kind's default.
template <auto Member, class Traits = SettingMemberTraits<decltype(Member)>>
constexpr SettingRow<typename Traits::KindType> ZeroWhenMissingSetting(SettingTag tag, double defaultValue)
{
    using Kind = typename Traits::KindType;
    using Row = SettingRow<Kind>;
    Row row = Setting<Member>(tag, defaultValue);
    row.read = [](Kind& kind, const Row&, const SettingIO& io, int index)
    {
        if (!SettingCodec<ValueReference>::Read(*io.archive, index, kind.*Member, io.pool))
        {
            kind.*Member = ValueReference(0.0);
        }
    };
    return row;
}

/* [SECTION] Texts shown from string objects */

// Shows a string object member as a text field: its text, "" without a string. Use as
// `.Shows(ShowText<&Kind::mName>)`.
template <auto Member, class Kind> void ShowText(const Kind& kind, const SettingRow<Kind>&, FieldInstance& field, int)
{
    field.value.text = (kind.*Member).Valid() ? (kind.*Member)->CString() : "";
}

/* [SECTION] Sequences shown as action fields */

// Shows a sequence member as an action field: the sequence's unique identifier, 0 without a sequence.
template <auto Member, class Kind>
void ShowSequence(const Kind& kind, const SettingRow<Kind>&, FieldInstance& field, int)
{
    field.value.identifier = (kind.*Member).Valid() ? (kind.*Member)->GetUniqueID() : 0;
}

// A sequence shown as an action field (edited in place through its identifier) with nothing of its own in
// the archive: a second field onto a sequence another row keeps, or one whose entry a custom row writes.
// Give it its field with `.ShownAs(field, label, FieldType::ActionObject)`, or name them here.
template <auto Member, class Traits = SettingMemberTraits<decltype(Member)>>
constexpr SettingRow<typename Traits::KindType> SequenceField()
{
    using Kind = typename Traits::KindType;
    SettingRow<Kind> row;
    row.show = &ShowSequence<Member, Kind>;
    return row;
}
template <auto Member, class Traits = SettingMemberTraits<decltype(Member)>>
constexpr SettingRow<typename Traits::KindType> SequenceField(SettingTag fieldId, const char* label)
{
    return SequenceField<Member>().ShownAs(fieldId, label, FieldType::ActionObject);
}

/* [SECTION] The table */

// How a kind's own entry is written.
enum class SettingEntryForm : int32_t
{
    // One zero byte, the settings as children (the usual form of both kinds).
    Children = 0,
    // The payload is the value of the row tagged kSettingPayload; other rows are its children.
    Payload = 1,
    // The payload is the kind's type identifier (the common form of components without settings).
    TypeIdentifier = 2,
};

struct SettingKindFacts
{
    int32_t type = 0;
    const char* name = nullptr;        // the field array's UI name; null: the kind has no description
    const char* description = nullptr; // the one-line help
    SettingEntryForm entryForm = SettingEntryForm::Children;
    // Actions: 0 the sequence always waits, 1 never, 2 as the 'WAIT' setting says; and the palette group.
    int32_t blockingMode = 1;
    int32_t category = 0;
    // Whether reading a record first resets every setting to its default, or keeps what a missing entry
    // does not name (the rows still fall back to defaults as their flags say).
    bool resetBeforeRead = false;
    // Whether a record the archive does not hold (entry -1 or out of range) reads as one that holds none of
    // the rows' entries, rather than leaving the settings alone.
    bool absentRecordReadsEmpty = false;
};

// Reading a record first resets every setting to its default, so that it reads from the defaults up.
constexpr SettingKindFacts WithResetBeforeRead(SettingKindFacts facts)
{
    facts.resetBeforeRead = true;
    return facts;
}

// A record the archive does not hold reads as an empty one (each row as its entry were missing).
constexpr SettingKindFacts WithAbsentRecordReadEmpty(SettingKindFacts facts)
{
    facts.absentRecordReadsEmpty = true;
    return facts;
}

// Reads one row of a kind from its record: the reader of the kind's references (KindReferences.h).
template <class Kind>
void ReadReferenceRow(Object& object, const void* row, const Handle<Archive>& archive, int entry, int index, int pool)
{
    Kind* kind = dynamic_cast<Kind*>(&object);
    const auto* setting = static_cast<const SettingRow<Kind>*>(row);
    if (kind != nullptr && setting != nullptr && setting->read != nullptr && archive.Valid())
    {
        setting->read(*kind, *setting, SettingIO{archive, entry, false, pool}, index);
    }
}

template <class Kind> class SettingTable
{
public:
    using Row = SettingRow<Kind>;

    template <size_t N> SettingTable(const SettingKindFacts& facts, const Row (&rows)[N]) : SettingTable(facts, rows, N)
    {
    }
    // A kind without settings: its entry alone.
    explicit SettingTable(const SettingKindFacts& facts) : SettingTable(facts, nullptr, 0) {}

    SettingTable(const SettingKindFacts& facts, const Row* rows, size_t count)
        : mFacts(facts), mRows(rows), mCount(count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            const Row& row = rows[i];
            if (row.field.id != 0 || IsDecoration(row.field.type))
            {
                mFields.push_back(row.field);
                mFieldRows.push_back(static_cast<int>(i));
            }
            if (row.tag != 0)
            {
                mWriteOrder.push_back(static_cast<int>(i));
            }
        }
        std::stable_sort(mWriteOrder.begin(), mWriteOrder.end(),
                         [rows](int a, int b) { return rows[a].writeRank < rows[b].writeRank; });
        mDescription = StructDescription{facts.type, facts.name, facts.description,
                                         static_cast<int32_t>(mFields.size()), mFields.data()};
        RegisterKindReferences(facts.type, References(rows, count));
    }
    SettingTable(const SettingTable&) = delete;
    SettingTable& operator=(const SettingTable&) = delete;

    const SettingKindFacts& Facts() const { return mFacts; }
    // Null for a kind without a name: it shows no fields.
    const StructDescription* Description() const { return mFacts.name != nullptr ? &mDescription : nullptr; }
    const Row* Rows() const { return mRows; }
    size_t Count() const { return mCount; }

    void Reset(Kind& kind) const
    {
        for (size_t i = 0; i < mCount; ++i)
        {
            if (mRows[i].reset != nullptr)
            {
                mRows[i].reset(kind, mRows[i]);
            }
        }
    }

    // Adds the kind's entry under parent with its settings; -1 when nothing could be added (an invalid
    // archive included).
    int Write(const Kind& kind, const Handle<Archive>& archive, int parent, bool forPlay, int pool) const
    {
        if (!archive.Valid())
        {
            return -1;
        }
        int entry = -1;
        const SettingIO payloadIO{archive, -1, forPlay, pool};
        switch (mFacts.entryForm)
        {
        case SettingEntryForm::Children:
            entry = archive->AddValue(mFacts.type, parent, uint8_t{0});
            break;
        case SettingEntryForm::TypeIdentifier:
            entry = archive->AddValue(mFacts.type, parent, mFacts.type);
            break;
        case SettingEntryForm::Payload:
            for (size_t i = 0; i < mCount; ++i)
            {
                if (mRows[i].tag == kSettingPayload)
                {
                    entry = mRows[i].write(kind, mRows[i], payloadIO, parent, mFacts.type);
                    break;
                }
            }
            break;
        }
        if (entry < 0)
        {
            return -1;
        }
        const SettingIO io{archive, entry, forPlay, pool};
        for (const int index : mWriteOrder)
        {
            const Row& row = mRows[index];
            if (row.tag == kSettingPayload || row.write == nullptr ||
                (forPlay && (row.flags & kSettingDocumentOnly) != 0))
            {
                continue;
            }
            row.write(kind, row, io, entry, row.tag);
        }
        return entry;
    }

    // Reads the settings back from the kind's entry (an invalid archive or entry -1: none, then only a
    // reset happens where the kind asks for one).
    void Read(Kind& kind, const Handle<Archive>& archive, int entry, int pool) const
    {
        if (mFacts.resetBeforeRead)
        {
            Reset(kind);
        }
        if (!archive.Valid())
        {
            return;
        }
        const bool absent = entry < 0 || entry >= archive->GetEntryCount();
        if (absent && !mFacts.absentRecordReadsEmpty)
        {
            return;
        }
        const SettingIO io{archive, absent ? -1 : entry, false, pool};
        for (size_t i = 0; i < mCount; ++i)
        {
            const Row& row = mRows[i];
            if (row.tag == 0 || row.read == nullptr)
            {
                continue;
            }
            const int index = absent                       ? -1
                              : row.tag == kSettingPayload ? entry
                                                           : archive->FindChildIDByType(row.tag, entry);
            row.read(kind, row, io, index);
        }
    }

    // Fills the kind's field array from its members; nothing for a null array (the players).
    void Show(const Kind& kind, FieldInstance* fields, int pool) const
    {
        if (fields == nullptr)
        {
            return;
        }
        for (size_t i = 0; i < mFieldRows.size(); ++i)
        {
            const Row& row = mRows[mFieldRows[i]];
            if (row.show != nullptr && fields[i].id == row.field.id)
            {
                row.show(kind, row, fields[i], pool);
            }
        }
    }

    // Takes an edited field array back; one that does not fit the description changes nothing. With
    // restoring set the array is one the kind showed earlier (an undo or redo): rows with a restore hook
    // put their value back through it.
    void Apply(Kind& kind, const FieldInstance* fields, int pool, bool restoring = false) const
    {
        if (fields == nullptr || !CheckFieldIntegrity(mDescription, fields))
        {
            return;
        }
        for (size_t i = 0; i < mFieldRows.size(); ++i)
        {
            const Row& row = mRows[mFieldRows[i]];
            const auto hook = restoring && row.restore != nullptr ? row.restore : row.apply;
            if (hook != nullptr)
            {
                hook(kind, row, fields[i], pool);
            }
        }
    }

    // The row with that archive tag or field id; null when the table has none.
    const Row* Find(SettingTag tagOrField) const
    {
        for (size_t i = 0; i < mCount; ++i)
        {
            if (mRows[i].tag == tagOrField || (mRows[i].field.id != 0 && mRows[i].field.id == tagOrField))
            {
                return &mRows[i];
            }
        }
        return nullptr;
    }

private:
    static bool IsDecoration(FieldType type)
    {
        return type == FieldType::Label || type == FieldType::HorizontalRule || type == FieldType::SameLine;
    }
    // The rows whose entry names a file or a text key.
    static std::vector<KindReference> References(const Row* rows, size_t count)
    {
        std::vector<KindReference> references;
        for (size_t i = 0; i < count; ++i)
        {
            const Row& row = rows[i];
            const bool key = (row.flags & kSettingNamesTextKey) != 0;
            const bool file = (row.flags & kSettingNamesFile) != 0 ||
                              (row.field.id != 0 && row.field.type == FieldType::AssetReference);
            if (row.tag != 0 && (key || file))
            {
                references.push_back(
                    {row.tag, key ? ReferenceKind::TextKey : ReferenceKind::FilePath, &ReadReferenceRow<Kind>, &row});
            }
        }
        return references;
    }
    SettingKindFacts mFacts;
    const Row* mRows;
    size_t mCount;
    std::vector<FieldInfo> mFields;
    std::vector<int> mFieldRows;
    std::vector<int> mWriteOrder;
    StructDescription mDescription{};
};
/* [SECTION] Rows whose record form reads a missing entry as another value */

// A number given as a template argument: an integer or flag, or the address of a constexpr double for a
// value with a fraction (the clang releases the fuzzers build with take no floating-point template
// arguments).
template <auto Value> constexpr double TemplateNumber()
{
    if constexpr (std::is_pointer_v<decltype(Value)>)
    {
        return static_cast<double>(*Value);
    }
    else
    {
        return static_cast<double>(Value);
    }
}

// A setting whose record reads a missing or short entry as MissingValue (a TemplateNumber) rather than as the default a
// new kind starts from (a volume that older records left out meant silence, a wait flag they left out meant no wait).
// Otherwise the same as Setting<Member>; a flag member counts by its low bit, as LowBitFlagSetting.
template <auto Member, auto MissingValue, class Traits = SettingMemberTraits<decltype(Member)>>
constexpr SettingRow<typename Traits::KindType> SettingMissingAs(SettingTag tag, double defaultValue = 0.0)
{
    using Kind = typename Traits::KindType;
    using Row = SettingRow<Kind>;
    Row row = Setting<Member>(tag, defaultValue);
    if constexpr (std::is_same_v<typename Traits::ValueType, bool>)
    {
        row = row.Flags(kSettingLowBit);
    }
    row.read = [](Kind& kind, const Row& self, const SettingIO& io, int index)
    {
        Row missing = self;
        missing.defaultValue.number = TemplateNumber<MissingValue>();
        missing.flags &= ~static_cast<uint32_t>(kSettingKeepWhenMissing);
        Setting<Member>(self.tag).read(kind, missing, io, index);
    };
    return row;
}

/* [SECTION] Flags read by their lowest bit; field records filled in when described */

// A flag member written as one byte (1 or 0) and read by its lowest bit only, so that a byte 2 reads as
// clear; a missing or empty entry gives the default unless the row keeps the member.
template <auto Member, class Traits = SettingMemberTraits<decltype(Member)>>
constexpr SettingRow<typename Traits::KindType> LowBitFlagSetting(SettingTag tag, bool defaultValue = false)
{
    static_assert(std::is_same_v<typename Traits::ValueType, bool>, "a low-bit flag keeps a bool");
    return Setting<Member>(tag, defaultValue ? 1.0 : 0.0).Flags(kSettingLowBit);
}

// The table's own record of a shown field, for kinds that point its choices at names the project holds
// each time they are described; null when no field has that id.
template <class Kind> FieldInfo* DescribedField(const SettingTable<Kind>& table, SettingTag fieldId)
{
    const StructDescription* description = table.Description();
    if (description == nullptr)
    {
        return nullptr;
    }
    for (int32_t i = 0; i < description->fieldCount; ++i)
    {
        if (description->fields[i].id == fieldId)
        {
            // The records live in the table's own array, made at start-up and never shared as constants.
            return const_cast<FieldInfo*>(&description->fields[i]);
        }
    }
    return nullptr;
}

// A value reference whose missing or short entry keeps the member's literal but lets go of its variable.
template <auto Member, class Traits = SettingMemberTraits<decltype(Member)>>
constexpr SettingRow<typename Traits::KindType> LiteralKeptSetting(SettingTag tag, double defaultValue = 0.0)
{
    using Kind = typename Traits::KindType;
    using Row = SettingRow<Kind>;
    static_assert(std::is_same_v<typename Traits::ValueType, ValueReference>, "keeps a value reference");
    Row row = Setting<Member>(tag, defaultValue);
    row.read = [](Kind& kind, const Row&, const SettingIO& io, int index)
    {
        if (!SettingCodec<ValueReference>::Read(*io.archive, index, kind.*Member, io.pool))
        {
            kind.*Member = ValueReference((kind.*Member).GetLiteral());
        }
    };
    return row;
}

/* [SECTION] Texts set through the kind, and values whose missing entry reads otherwise */

// An apply hook that hands the field's text to the kind's setter; an edit without a text keeps it. Use as
// `.Applies(ApplyTextThroughSetter<&Kind::SetName>)`.
template <auto Setter, class Kind>
void ApplyTextThroughSetter(Kind& kind, const SettingRow<Kind>&, const FieldInstance& field, int)
{
    if (field.value.text != nullptr)
    {
        (kind.*Setter)(field.value.text);
    }
}

// A text kept in a string object that the kind makes on its first set, through its own setter (which may
// keep derived copies). Written only once set; a missing or empty entry and an empty edit keep the text as
// it is. A reset leaves the handle empty.
template <auto Member, auto Setter, class Traits = SettingMemberTraits<decltype(Member)>>
constexpr SettingRow<typename Traits::KindType> SetterTextSetting(SettingTag tag)
{
    using Kind = typename Traits::KindType;
    using Row = SettingRow<Kind>;
    static_assert(std::is_same_v<typename Traits::ValueType, Handle<StringObject>>, "a string object member");
    Row row;
    row.tag = tag;
    row.reset = [](Kind& kind, const Row&) { (kind.*Member).Clear(); };
    row.write = [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t entryTag) -> int
    {
        if (!(kind.*Member).Valid())
        {
            return -1;
        }
        return SettingCodec<Handle<StringObject>>::Write(*io.archive, parent, entryTag, kind.*Member);
    };
    row.read = [](Kind& kind, const Row&, const SettingIO& io, int index)
    {
        std::string text;
        if (index >= 0 && io.archive->GetLength(index) > 0 && io.archive->ReadString(index, text))
        {
            (kind.*Setter)(text.c_str());
        }
    };
    row.show = &ShowText<Member, Kind>;
    row.apply = [](Kind& kind, const Row&, const FieldInstance& field, int)
    {
        if (field.value.text != nullptr && field.value.text[0] != '\0')
        {
            (kind.*Setter)(field.value.text);
        }
    };
    // The field shows an unset text as empty: put back, that is the handle left empty again.
    row.restore = [](Kind& kind, const Row&, const FieldInstance& field, int)
    {
        if (field.value.text != nullptr && field.value.text[0] != '\0')
        {
            (kind.*Setter)(field.value.text);
        }
        else
        {
            (kind.*Member).Clear();
        }
    };
    return row;
}

/* [SECTION] Settings of the current record form beside an older one */

// Whether the kind's record holds an entry with that tag: the mark of the current record form of kinds
// whose older records kept their settings in the entry's own payload.
template <int32_t Tag> bool RecordHolds(const SettingIO& io)
{
    return io.archive->FindChildIDByType(Tag, io.entry) >= 0;
}

// A read hook that reads through the row MakeRow makes (called with the row's tag and an empty default; the
// row handed in keeps its own default and flags) only when InForm, a `bool (*)(const SettingIO&)` such as
// RecordHolds<Tag>, takes the record for the current form: a record of an older form is left to the row
// that converts it.
template <auto InForm, auto MakeRow, class Kind>
void ReadInForm(Kind& kind, const SettingRow<Kind>& self, const SettingIO& io, int index)
{
    if (InForm(io))
    {
        MakeRow(self.tag, {}).read(kind, self, io, index);
    }
}

// ReadInForm for records whose current form is marked by a child tagged Mark. Use as
// `.Reads(ReadInCurrentForm<kTagMark, &Setting<&Kind::mMember>>)`.
template <int32_t Mark, auto MakeRow, class Kind>
void ReadInCurrentForm(Kind& kind, const SettingRow<Kind>& self, const SettingIO& io, int index)
{
    ReadInForm<&RecordHolds<Mark>, MakeRow>(kind, self, io, index);
}

namespace SettingDetail
{
// How a setting of the current form reads: as Setting<Member> does, or given a MissingValue, as
// SettingMissingAs does.
template <auto Member, auto... MissingValue> constexpr auto CurrentFormRowMaker()
{
    static_assert(sizeof...(MissingValue) <= 1, "one value for a missing entry at most");
    if constexpr (sizeof...(MissingValue) == 0)
    {
        return &Setting<Member>;
    }
    else
    {
        return &SettingMissingAs<Member, MissingValue...>;
    }
}
} // namespace SettingDetail

// A setting of the current record form: read as Setting<Member> does (or, given a MissingValue, as
// SettingMissingAs does) but only from records that InForm takes for that form. A record of the older form
// leaves the member to the row that reads that form (a custom row on the kind's own entry, tagged
// kSettingPayload, whose hook checks the same).
template <auto InForm, auto Member, auto... MissingValue>
constexpr auto SettingOfForm(SettingTag tag, double defaultValue = 0.0)
{
    using Kind = typename SettingMemberTraits<decltype(Member)>::KindType;
    return Setting<Member>(tag, defaultValue)
        .Reads(&ReadInForm<InForm, SettingDetail::CurrentFormRowMaker<Member, MissingValue...>(), Kind>);
}

/* [SECTION] List references */

// A reference to a list: its 24-byte record (list, source kind, owner object); a missing or short entry
// reads as no list unless the row keeps the member. Shown as a list field.
template <auto Member, class Traits = SettingMemberTraits<decltype(Member)>>
constexpr SettingRow<typename Traits::KindType> ListReferenceSetting(SettingTag tag)
{
    using Kind = typename Traits::KindType;
    using List = typename Traits::ValueType;
    using Row = SettingRow<Kind>;
    Row row;
    row.tag = tag;
    row.reset = [](Kind& kind, const Row&) { kind.*Member = List(); };
    row.write = [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t entryTag) -> int
    { return io.archive->AddValue(entryTag, parent, (kind.*Member).SerializeToInfo()); };
    row.read = [](Kind& kind, const Row& self, const SettingIO& io, int index)
    {
        typename List::Info info{};
        const bool found = io.archive->ReadValue(index, info);
        if (found || (self.flags & kSettingKeepWhenMissing) == 0)
        {
            (kind.*Member).DeserializeFromInfo(found ? &info : nullptr, io.pool);
        }
    };
    row.show = [](const Kind& kind, const Row& self, FieldInstance& field, int)
    { (kind.*Member).InitFieldInstance(&field, &self.field); };
    row.apply = [](Kind& kind, const Row& self, const FieldInstance& field, int pool)
    { (kind.*Member).UpdateByFieldInstance(&field, &self.field, pool); };
    return row;
}

/* [SECTION] Apply hooks that read a second field */

// In a row's Apply hook, the field with that id from the same array as the row's own field (the one the
// hook was handed by the table); null when the kind shows no such field. For a setting edited as two
// fields side by side, such as a list of values and the list of their sequences, taken in together.
template <class Kind>
const FieldInstance* SiblingField(const SettingRow<Kind>& row, const FieldInstance& field, SettingTag siblingId)
{
    const StructDescription* description = Kind::Settings().Description();
    if (description == nullptr)
    {
        return nullptr;
    }
    const int own = GetFieldIndex(*description, row.field.id);
    const int sibling = GetFieldIndex(*description, siblingId);
    if (own < 0 || sibling < 0)
    {
        return nullptr;
    }
    return &field + (sibling - own);
}

/* [SECTION] Lists of object references */

// A list of object references kept under one list entry: its payload is the count (u32), each child (tagged
// ItemTag) one reference's stored value. Shown as an object-reference field with entries (give it
// `.ArraySize(n)`). Reading replaces the list, one reference a child of whatever tag (a child too short for
// a value holds its place, unset); a record without the list empties it. An edit replaces the list when
// the field is marked modified, up to the field's capacity. With kSettingSkipDefault an empty list writes
// no entry.
template <auto Member, int32_t ItemTag, class Traits = SettingMemberTraits<decltype(Member)>>
constexpr SettingRow<typename Traits::KindType> ReferenceListSetting(SettingTag tag)
{
    using Kind = typename Traits::KindType;
    using Row = SettingRow<Kind>;
    Row row;
    row.tag = tag;
    row.write = [](const Kind& kind, const Row& self, const SettingIO& io, int parent, int32_t entryTag) -> int
    {
        const auto& list = kind.*Member;
        if (list.empty() && (self.flags & kSettingSkipDefault) != 0)
        {
            return -1;
        }
        const int entry = io.archive->AddValue(entryTag, parent, static_cast<uint32_t>(list.size()));
        for (const Handle<GameObjectReference>& reference : list)
        {
            SettingCodec<Handle<GameObjectReference>>::Write(*io.archive, entry, ItemTag, reference);
        }
        return entry;
    };
    row.read = [](Kind& kind, const Row&, const SettingIO& io, int index)
    {
        auto& list = kind.*Member;
        list.clear();
        const int count = index >= 0 ? io.archive->GetChildCount(index) : 0;
        for (int i = 0; i < count; ++i)
        {
            uint64_t value = 0;
            io.archive->ReadValue(io.archive->GetChildID(index, i), value);
            list.push_back(GameObjectReference::CreateMonitoredReference(value, io.pool));
        }
    };
    row.show = [](const Kind& kind, const Row&, FieldInstance& field, int pool)
    {
        const auto& list = kind.*Member;
        if (field.value.entries == nullptr)
        {
            return;
        }
        field.entryCount = std::min(static_cast<int>(list.size()), field.entryCapacity);
        for (int i = 0; i < field.entryCount; ++i)
        {
            field.value.entries[i].value.objectID = GetObjectIDFromReference(list[static_cast<size_t>(i)], pool);
        }
    };
    row.apply = [](Kind& kind, const Row&, const FieldInstance& field, int pool)
    {
        if (!field.modified)
        {
            return;
        }
        auto& list = kind.*Member;
        // Never past the entries the array holds, whatever count the edit claims.
        const int count = field.value.entries != nullptr ? std::clamp(field.entryCount, 0, field.entryCapacity) : 0;
        for (int i = 0; i < count; ++i)
        {
            if (static_cast<size_t>(i) >= list.size())
            {
                list.push_back(GameObjectReference::CreateMonitoredReference(0, pool));
            }
            ApplyShownObjectID(list[static_cast<size_t>(i)], field.value.entries[i].value.objectID);
        }
        list.resize(std::min(list.size(), static_cast<size_t>(count)));
    };
    return row;
}

/* [SECTION] Settings an older record form keeps at fixed places of the entry's own payload */

// Offsets of an OlderRecordSetting that the older record does not hold.
constexpr int64_t kOlderRecordDefault = -1; // the older record reads as the row's default
constexpr int64_t kOlderRecordKeeps = -2;   // the older record leaves the member as it is

// A setting whose entry is a child in records that hold the Marker child, and a value at Offset of the
// entry's own payload in records of the older form (no Marker child). Records with the marker read as
// Setting<Member> does (with Missing..., a missing entry reads as that value, as SettingMissingAs). An
// older record shorter than MinimumSize changes nothing; otherwise the value is read when it lies wholly
// inside the payload and kept when not. A flag member counts by its lowest bit; other numbers as stored.
template <auto Member, int32_t Marker, uint64_t MinimumSize, int64_t Offset, auto... Missing>
constexpr SettingRow<typename SettingMemberTraits<decltype(Member)>::KindType>
OlderRecordSetting(SettingTag tag, double defaultValue = 0.0)
{
    using Traits = SettingMemberTraits<decltype(Member)>;
    using Kind = typename Traits::KindType;
    using T = typename Traits::ValueType;
    using Row = SettingRow<Kind>;
    Row row = Setting<Member>(tag, defaultValue);
    row.read = [](Kind& kind, const Row& self, const SettingIO& io, int index)
    {
        if (RecordHolds<Marker>(io))
        {
            SettingDetail::CurrentFormRowMaker<Member, Missing...>()(self.tag, {}).read(kind, self, io, index);
            return;
        }
        const Archive& archive = *io.archive;
        if (archive.GetLength(io.entry) < MinimumSize)
        {
            return;
        }
        if constexpr (Offset == kOlderRecordKeeps)
        {
            return;
        }
        else if constexpr (Offset == kOlderRecordDefault)
        {
            SettingDetail::AssignDefault(kind.*Member, self.defaultValue);
        }
        else if constexpr (std::is_same_v<T, bool>)
        {
            uint8_t byte = 0;
            if (archive.ReadValue(io.entry, byte, static_cast<uint64_t>(Offset)))
            {
                kind.*Member = (byte & 1) != 0;
            }
        }
        else if constexpr (std::is_same_v<T, ValueReference>)
        {
            ValueReference::Info info;
            if (archive.ReadValue(io.entry, info, static_cast<uint64_t>(Offset)))
            {
                (kind.*Member).DeserializeFromInfo(info, io.pool);
            }
        }
        else if constexpr (std::is_same_v<T, Handle<GameObjectReference>>)
        {
            uint64_t stored = 0;
            if (archive.ReadValue(io.entry, stored, static_cast<uint64_t>(Offset)) && (kind.*Member).Valid())
            {
                (kind.*Member)->SetValue(stored);
            }
        }
        else
        {
            static_assert(std::is_trivially_copyable_v<T>, "an older record holds plain values");
            archive.ReadValue(io.entry, kind.*Member, static_cast<uint64_t>(Offset));
        }
    };
    return row;
}

/* [SECTION] Assets named by their path */

namespace SettingDetail
{
template <class Hook> struct HookKind;
template <class Kind, class... Arguments> struct HookKind<void (*)(Kind&, Arguments...)>
{
    using Type = Kind;
};
} // namespace SettingDetail

// An asset the kind names by its path, edited as an asset reference. PathOf(kind) answers the path (null or
// "" without one), which the field shows as it is; the entry holds it, or "none" without one. A readable
// entry other than "none" is handed to Load(kind, path, io); a missing or unreadable entry and "none"
// leave the asset alone (what an empty path does is Load's to say). An edit hands the field's text (null
// without one) to Edit(kind, text, pool).
template <auto PathOf, auto Load, auto Edit, class Kind = typename SettingDetail::HookKind<decltype(+Load)>::Type>
constexpr SettingRow<Kind> AssetPathSetting(SettingTag tag)
{
    using Row = SettingRow<Kind>;
    Row row = CustomSetting<Kind>(tag);
    row.write = [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t entryTag) -> int
    {
        const char* path = PathOf(kind);
        const char* stored = path != nullptr && path[0] != '\0' ? path : "none";
        return io.archive->Add(entryTag, parent, stored, std::strlen(stored) + 1, true);
    };
    row.read = [](Kind& kind, const Row&, const SettingIO& io, int index)
    {
        std::string path;
        if (io.archive->ReadString(index, path) && path != "none")
        {
            Load(kind, path.c_str(), io);
        }
    };
    row.show = [](const Kind& kind, const Row&, FieldInstance& field, int) { field.value.text = PathOf(kind); };
    row.apply = [](Kind& kind, const Row&, const FieldInstance& field, int pool)
    { Edit(kind, field.value.text, pool); };
    return row;
}

/* [SECTION] Colour channels */

// A colour channel number, shown in a channel list as the channel's object identifier.
template <auto Member, class Traits = SettingMemberTraits<decltype(Member)>>
constexpr SettingRow<typename Traits::KindType> ChannelSetting(SettingTag tag, const char* label,
                                                               double defaultValue = 0.0)
{
    using Kind = typename Traits::KindType;
    using Row = SettingRow<Kind>;
    Row row = Setting<Member>(tag, defaultValue).Shown(label, FieldType::ChannelList);
    row.show = [](const Kind& kind, const Row&, FieldInstance& field, int)
    { field.value.objectID = IndirectReferenceToObjectID(static_cast<uint64_t>(kind.*Member)); };
    row.apply = [](Kind& kind, const Row&, const FieldInstance& field, int)
    { kind.*Member = static_cast<typename Traits::ValueType>(ObjectIDToIndirectReference(field.value.objectID)); };
    return row;
}

} // namespace Tvr
