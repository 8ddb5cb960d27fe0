#pragma once

#include "engine/components/ComponentArchive.h"
#include "engine/components/GameComponentKind.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"
#include "engine/sequence/ActionSequence.h"
#include "engine/sequence/KindSettings.h"

namespace Tvr
{
// A component kind whose settings its table declares: defaults, the field array, the description and
// both archive forms come from `static const SettingTable<Kind>& Settings();`. A kind derives as
// `class NetworkComponent : public ComponentKind<NetworkComponent, MakeTypeID("NETC")>` and writes only
// its behaviour; one that does more on Init or Shutdown calls ComponentKind's first.
template <class Kind, int Type> class ComponentKind : public GameComponentKind<Kind, Type>
{
public:
    ~ComponentKind() override { FreeArray(); }

    void Init() override
    {
        const SettingTable<Kind>& table = Kind::Settings();
        table.Reset(Self());
        if (mFieldArray == nullptr && table.Description() != nullptr)
        {
            mFieldArray = InitializeFields(*table.Description());
        }
    }

    void Shutdown() override { FreeArray(); }

    FieldInstance* GetInfo(bool duplicate) override
    {
        const SettingTable<Kind>& table = Kind::Settings();
        if (mFieldArray == nullptr)
        {
            return nullptr;
        }
        table.Show(Self(), mFieldArray, this->GetPool());
        // Copied after filling, so the copy owns its texts rather than borrowing the members'.
        return duplicate ? DuplicateFields(mFieldArray, *table.Description()) : mFieldArray;
    }

    void UpdateInfo(const FieldInstance* fields) override { Kind::Settings().Apply(Self(), fields, this->GetPool()); }
    void RestoreInfo(const FieldInstance* fields) override
    {
        Kind::Settings().Apply(Self(), fields, this->GetPool(), true);
    }

    const StructDescription* Describe() override { return Kind::Settings().Description(); }

    int Serialize(Handle<Archive> archive, int parent, bool forPlay) const override
    {
        return Kind::Settings().Write(static_cast<const Kind&>(*this), archive, parent, forPlay, this->GetPool());
    }

    void Deserialize(Handle<Archive> archive, int entry) override
    {
        Kind::Settings().Read(Self(), archive, entry, this->GetPool());
    }

protected:
    // The kind's own array (null in the players), for kinds whose hooks adjust it.
    FieldInstance* FieldArray() const { return mFieldArray; }

private:
    Kind& Self() { return static_cast<Kind&>(*this); }
    void FreeArray()
    {
        if (mFieldArray != nullptr)
        {
            FreeFields(mFieldArray, *Kind::Settings().Description());
            mFieldArray = nullptr;
        }
    }

    FieldInstance* mFieldArray = nullptr;
};

// A sequence kept under a marker entry of one zero byte (its own entry tree below the marker). Reading a
// record without the marker empties the sequence, unless the row keeps it (kSettingKeepWhenMissing).
template <auto Member, class Traits = SettingMemberTraits<decltype(Member)>>
constexpr SettingRow<typename Traits::KindType> SequenceSetting(SettingTag tag)
{
    using Kind = typename Traits::KindType;
    using Row = SettingRow<Kind>;
    Row row;
    row.tag = tag;
    row.write = [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t entryTag)
    {
        AddSequenceUnderMarker(io.archive, entryTag, parent, kind.*Member, io.forPlay);
        return parent;
    };
    row.read = [](Kind& kind, const Row& self, const SettingIO& io, int index)
    {
        if (index >= 0)
        {
            ReadSequenceAt(io.archive, index, 0, kind.*Member);
        }
        else if ((self.flags & kSettingKeepWhenMissing) == 0 && (kind.*Member).Valid())
        {
            (kind.*Member)->Deserialize(io.archive, -1);
        }
    };
    row.show = &ShowSequence<Member, Kind>;
    return row;
}

// The facts of a component kind's table.
constexpr SettingKindFacts ComponentFacts(int32_t type, const char* name, const char* description,
                                          SettingEntryForm form = SettingEntryForm::Children)
{
    SettingKindFacts facts;
    facts.type = type;
    facts.name = name;
    facts.description = description;
    facts.entryForm = form;
    return facts;
}

// A sequence written straight under the kind's entry as its own tree (whose root carries the row's tag)
// and read back from the first child with that tag; a record without one empties the sequence.
template <auto Member, class Traits = SettingMemberTraits<decltype(Member)>>
constexpr SettingRow<typename Traits::KindType> ChildSequenceSetting(SettingTag tag)
{
    using Kind = typename Traits::KindType;
    using Row = SettingRow<Kind>;
    Row row;
    row.tag = tag;
    row.write = [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t) -> int
    {
        if (!(kind.*Member).Valid())
        {
            return -1;
        }
        (kind.*Member)->Serialize(io.archive, parent, io.forPlay);
        return parent;
    };
    row.read = [](Kind& kind, const Row&, const SettingIO& io, int index)
    {
        if ((kind.*Member).Valid())
        {
            (kind.*Member)->Deserialize(io.archive, index);
        }
    };
    row.show = &ShowSequence<Member, Kind>;
    return row;
}

/* [SECTION] Sequences shown without an entry of their own, and kinds kept in documents only */

// The kind's own entry, written in documents only: for play the kind writes nothing at all (-1). The row
// of a Payload-form table; Form says what the entry carries (Children: one zero byte; TypeIdentifier: the
// type identifier) and the other rows are its children as usual.
template <class Kind, SettingEntryForm Form = SettingEntryForm::Children> constexpr SettingRow<Kind> DocumentOnlyEntry()
{
    static_assert(Form != SettingEntryForm::Payload, "a payload of its own is a setting row of the kind");
    using Row = SettingRow<Kind>;
    Row row;
    row.tag = kSettingPayload;
    row.write = [](const Kind&, const Row&, const SettingIO& io, int parent, int32_t type) -> int
    {
        if (io.forPlay)
        {
            return -1;
        }
        if constexpr (Form == SettingEntryForm::TypeIdentifier)
        {
            return io.archive->AddValue(type, parent, type);
        }
        else
        {
            return io.archive->AddValue(type, parent, uint8_t{0});
        }
    };
    return row;
}
} // namespace Tvr
