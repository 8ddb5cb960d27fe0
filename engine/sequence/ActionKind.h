#pragma once

#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/sequence/Action.h"
#include "engine/sequence/KindSettings.h"

#include <cstdint>
#include <vector>

namespace Tvr
{
// What every action kind has in the same form: its type, the type map's factory, and the settings that
// its table declares (defaults, field array, both archive forms). A kind derives as
// `class NetworkAction : public ActionKind<NetworkAction, MakeTypeID("NETA")>`, declares
// `static const SettingTable<NetworkAction>& Settings();` and writes only its behaviour. A kind that does
// more on Init calls ActionKind::Init first.
template <class Kind, int Type> class ActionKind : public Action
{
public:
    static constexpr int32_t kType = Type;

    // Creates the kind in the pool, tracked and initialised, for the type map.
    static Object* Factory(int pool) { return ObjectTracker::CreateObject<Kind>(pool); }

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

// The facts of an action kind's table: every action reads a record from its defaults up.
constexpr SettingKindFacts ActionFacts(int32_t type, const char* name, const char* description, int32_t blockingMode,
                                       int32_t category)
{
    SettingKindFacts facts;
    facts.type = type;
    facts.name = name;
    facts.description = description;
    facts.blockingMode = blockingMode;
    facts.category = category;
    facts.resetBeforeRead = true;
    return facts;
}

/* [SECTION] Kinds that read a record over what they hold */

// The facts of an action kind whose reading keeps its settings when the record cannot be read at all (no
// archive, no entry, a payload too short): only the rows the record reaches change, each falling back as
// its flags say when its own entry is missing.
constexpr SettingKindFacts ReadingOverCurrent(SettingKindFacts facts)
{
    facts.resetBeforeRead = false;
    return facts;
}

// The facts of an action kind whose own entry holds its settings as its payload (a byte, a value or a
// record; see kSettingPayload) instead of a zero byte with children.
constexpr SettingKindFacts InPayloadForm(SettingKindFacts facts)
{
    facts.entryForm = SettingEntryForm::Payload;
    return facts;
}

/* [SECTION] Kinds whose field choices come from the project */

// A copy of a kind's record, made once from its table, whose fields the kind's Describe points at the
// project's choices before handing the record out. The field array and the archive still follow the table.
template <class Kind> class ProjectChoices
{
public:
    static const ActionDescription& Info() { return Copy().info; }
    // The copied field with that id; the first field when the table has none (a fault of the kind).
    static FieldInfo& Field(int32_t id)
    {
        for (FieldInfo& field : Copy().fields)
        {
            if (field.id == id)
            {
                return field;
            }
        }
        return Copy().fields.front();
    }

private:
    struct Record
    {
        std::vector<FieldInfo> fields;
        StructDescription description{};
        ActionDescription info{};
    };
    static Record& Copy()
    {
        static Record record = []
        {
            Record made;
            const SettingTable<Kind>& table = Kind::Settings();
            const StructDescription* description = table.Description();
            if (description != nullptr)
            {
                made.fields.assign(description->fields, description->fields + description->fieldCount);
                made.description = *description;
            }
            return made;
        }();
        static const bool linked = []
        {
            Record& made = record;
            made.description.fields = made.fields.data();
            made.info = {Kind::Settings().Facts().blockingMode,
                         Kind::Settings().Description() != nullptr ? &made.description : nullptr,
                         Kind::Settings().Facts().category};
            return true;
        }();
        (void)linked;
        return record;
    }
};
} // namespace Tvr
