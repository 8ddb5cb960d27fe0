#pragma once

#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/sequence/Action.h"
#include "engine/sequence/ActionSequence.h"
#include "engine/sequence/KindSettings.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace Tvr
{
// What every action kind has in the same form: its type, the type map's factory, and the settings that
// its table declares (defaults, field array, both archive forms). A kind derives as
// `class NetworkAction : public ActionKind<NetworkAction, MakeTypeID("NETA")>`, declares
// `static const SettingTable<NetworkAction>& Settings();` and writes only its behaviour. A kind that does
// more on Init calls ActionKind::Init first. A kind declares only the behaviour it has: by default it does
// nothing on Run or Update, is complete at once, and holds its sequence as its facts' blocking mode says
// (always or never; a kind whose wait is a setting of its own answers Blocking itself).
template <class Kind, int Type> class ActionKind : public Action
{
public:
    static constexpr int32_t kType = Type;

    // Creates the kind in the pool, tracked and initialised, for the type map.
    static Object* Factory(int pool) { return ObjectTracker::CreateObject<Kind>(pool); }

    void Run() override {}
    void Update() override {}
    bool Blocking() override { return Kind::Settings().Facts().blockingMode == 0; }
    bool Complete() override { return true; }

    void Init() override
    {
        const SettingTable<Kind>& table = Kind::Settings();
        table.Reset(Self());
        if (const StructDescription* description = table.Description())
        {
            MakeFields(*description);
        }
    }

    FieldInstance* GetInfo(bool duplicate) override
    {
        Kind::Settings().Show(Self(), FieldsForInfo(false), GetPool());
        return FieldsForInfo(duplicate);
    }

    void UpdateInfo(const FieldInstance* fields) override { Kind::Settings().Apply(Self(), fields, GetPool()); }
    void RestoreInfo(const FieldInstance* fields) override { Kind::Settings().Apply(Self(), fields, GetPool(), true); }

    void Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const override
    {
        Kind::Settings().Write(static_cast<const Kind&>(*this), archive, parent, playerForm, GetPool());
    }

    void Deserialize(const Handle<Archive>& archive, int entry) override
    {
        Kind::Settings().Read(Self(), archive, entry, GetPool());
    }

protected:
    ActionKind() : Action(Type, Info()) {}

    // The editor's and the debug log's record of the kind, made from its table once.
    static const ActionDescription& Info()
    {
        static const ActionDescription info = {Kind::Settings().Facts().blockingMode, Kind::Settings().Description(),
                                               Kind::Settings().Facts().category};
        return info;
    }

private:
    Kind& Self() { return static_cast<Kind&>(*this); }
};

/* [SECTION] Variants of an action kind's facts */

// The kind's own entry holds the value of its kSettingPayload row instead of a zero byte.
constexpr SettingKindFacts WithPayloadEntry(SettingKindFacts facts)
{
    facts.entryForm = SettingEntryForm::Payload;
    return facts;
}

/* [SECTION] Field choices filled in on Describe */

// A copy of an action kind's description that its Describe override may change before handing it out
// (field choices that come from the project or from loaded data); the table's own description stays as
// declared. Keep one as a function-local static of the override.
template <class Kind> class ActionDescriptionCopy
{
public:
    ActionDescriptionCopy()
    {
        const SettingTable<Kind>& table = Kind::Settings();
        if (const StructDescription* description = table.Description())
        {
            mFields.assign(description->fields, description->fields + description->fieldCount);
            mDescription = *description;
            mDescription.fields = mFields.data();
            mInfo.description = &mDescription;
        }
        mInfo.blockingMode = table.Facts().blockingMode;
        mInfo.category = table.Facts().category;
    }
    ActionDescriptionCopy(const ActionDescriptionCopy&) = delete;
    ActionDescriptionCopy& operator=(const ActionDescriptionCopy&) = delete;

    // The field with that id; null when the description has none.
    FieldInfo* Field(int32_t id)
    {
        for (FieldInfo& field : mFields)
        {
            if (field.id == id)
            {
                return &field;
            }
        }
        return nullptr;
    }
    const ActionDescription* Info() const { return &mInfo; }

private:
    std::vector<FieldInfo> mFields;
    StructDescription mDescription{};
    ActionDescription mInfo{};
};
/* [SECTION] Sub-sequences of an action */

// The kind's sub-sequences in order under one marker entry of a zero byte. Reading a record empties a
// sequence whose entry is missing, unless the row keeps it (kSettingKeepWhenMissing).
template <class Kind, Handle<ActionSequence> Kind::*... Members>
constexpr SettingRow<Kind> ActionSequencesSetting(SettingTag tag)
{
    using Row = SettingRow<Kind>;
    Row row = CustomSetting<Kind>(tag);
    row.write = [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t entryTag) -> int
    {
        const int marker = io.archive->AddValue(entryTag, parent, uint8_t{0});
        if (marker >= 0)
        {
            ((kind.*Members)->Serialize(io.archive, marker, io.forPlay), ...);
        }
        return marker;
    };
    row.read = [](Kind& kind, const Row& self, const SettingIO& io, int index)
    {
        int position = 0;
        const auto readOne = [&](const Handle<ActionSequence>& sequence)
        {
            const Archive& archive = *io.archive;
            const int child =
                index >= 0 && position < archive.GetChildCount(index) ? archive.GetChildID(index, position) : -1;
            ++position;
            if (sequence.Valid() && (child >= 0 || (self.flags & kSettingKeepWhenMissing) == 0))
            {
                sequence->Deserialize(io.archive, child);
            }
        };
        (readOne(kind.*Members), ...);
    };
    return row;
}

/* [SECTION] Sub-sequences found by their own tag, kept when a record has none */

namespace ActionKindDetail
{
// The tag every sequence's own entry carries.
constexpr int32_t kSequenceTag = MakeTypeID("ATSQ");

// Reads the sequence from the first child of parent with the sequence's tag, making the sequence first when
// the kind has none; without such a child (or with parent -1) the sequence stays as it is.
inline void ReadTaggedSequence(const SettingIO& io, int parent, Handle<ActionSequence>& sequence)
{
    const int child = parent >= 0 ? io.archive->FindChildIDByType(kSequenceTag, parent) : -1;
    if (child < 0)
    {
        return;
    }
    if (!sequence.Valid())
    {
        sequence = ActionSequence::Create(io.pool);
    }
    sequence->Deserialize(io.archive, child);
}
} // namespace ActionKindDetail

// A sub-sequence written straight under the kind's entry as its own tree and read back from the first child
// with the sequence's tag; a record without one keeps the sequence. Shown as an action field when given one.
template <auto Member, class Traits = SettingMemberTraits<decltype(Member)>>
constexpr SettingRow<typename Traits::KindType> TaggedSequenceSetting()
{
    using Kind = typename Traits::KindType;
    using Row = SettingRow<Kind>;
    Row row = CustomSetting<Kind>(ActionKindDetail::kSequenceTag);
    row.write = [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t) -> int
    {
        if (!(kind.*Member).Valid())
        {
            return -1;
        }
        (kind.*Member)->Serialize(io.archive, parent, io.forPlay);
        return parent;
    };
    row.read = [](Kind& kind, const Row&, const SettingIO& io, int)
    { ActionKindDetail::ReadTaggedSequence(io, io.entry, kind.*Member); };
    row.show = &ShowSequence<Member, Kind>;
    return row;
}

// A sub-sequence under a marker entry of its own (one zero byte, written even when the kind has no
// sequence), read back from the marker's first child with the sequence's tag; a record without the marker
// or the sequence keeps it. Shown as an action field when given one.
template <auto Member, class Traits = SettingMemberTraits<decltype(Member)>>
constexpr SettingRow<typename Traits::KindType> MarkedSequenceSetting(SettingTag tag)
{
    using Kind = typename Traits::KindType;
    using Row = SettingRow<Kind>;
    Row row = TaggedSequenceSetting<Member>();
    row.tag = tag;
    row.write = [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t entryTag) -> int
    {
        const int marker = io.archive->AddValue(entryTag, parent, uint8_t{0});
        if (marker >= 0 && (kind.*Member).Valid())
        {
            (kind.*Member)->Serialize(io.archive, marker, io.forPlay);
        }
        return marker;
    };
    row.read = [](Kind& kind, const Row&, const SettingIO& io, int index)
    { ActionKindDetail::ReadTaggedSequence(io, index, kind.*Member); };
    return row;
}
/* [SECTION] A flag chosen between two names */

// A flag byte kept as the kind's own entry (set by default; a record without the entry keeps the flag),
// shown as a choice between two names of which the first sets the flag.
template <auto Member, class Traits = SettingMemberTraits<decltype(Member)>>
constexpr SettingRow<typename Traits::KindType> PayloadFlagChoiceSetting(SettingTag fieldId, const char* label,
                                                                         const char* const (&choices)[2])
{
    using Kind = typename Traits::KindType;
    using Row = SettingRow<Kind>;
    return Setting<Member, Traits>(kSettingPayload, 1)
        .ShownAs(fieldId, label, FieldType::StringList)
        .ChoicesOf(choices, 2)
        .Flags(kSettingKeepWhenMissing)
        .Shows([](const Kind& kind, const Row&, FieldInstance& field, int)
               { field.value.integer = kind.*Member != 0 ? 0 : 1; })
        .Applies([](Kind& kind, const Row&, const FieldInstance& field, int)
                 { kind.*Member = field.value.integer == 0 ? 1 : 0; });
}

/* [SECTION] Tags typed in a field */

// A tag kept as typed together with a comparable copy, both set through the kind's setter. Written and
// shown as SetterTextSetting; a record without a readable tag keeps it, a reset leaves it as it is, and an
// edit (an empty one included) is trimmed before it is set.
template <auto Tag, auto Setter, class Traits = SettingMemberTraits<decltype(Tag)>>
constexpr SettingRow<typename Traits::KindType> TrimmedTagSetting(SettingTag tag)
{
    using Kind = typename Traits::KindType;
    using Row = SettingRow<Kind>;
    Row row = SetterTextSetting<Tag, Setter>(tag);
    row.reset = nullptr;
    row.read = [](Kind& kind, const Row&, const SettingIO& io, int index)
    {
        if (const char* text = io.archive->GetString(index))
        {
            (kind.*Setter)(text);
        }
    };
    row.apply = [](Kind& kind, const Row&, const FieldInstance& field, int)
    {
        if (!(kind.*Tag).Valid())
        {
            (kind.*Setter)("");
        }
        (kind.*Tag)->Set(field.value.text != nullptr ? field.value.text : "");
        (kind.*Tag)->Trim();
        // A copy: the setter rewrites the tag string from this text.
        const std::string trimmed = (kind.*Tag)->CString();
        (kind.*Setter)(trimmed.c_str());
    };
    return row;
}
} // namespace Tvr
