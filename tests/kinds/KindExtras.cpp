// Setter calls for the settings of a kind that its field array does not reach: archive-only state, lists
// and sequences inside an action or component. Where a kind offers no setter for such state, its archive
// entry is rewritten with other values and read back into the sample, the way that state reaches the kind
// from a file.

#include "engine/actions/PaginateTextAction.h"
#include "engine/actions/SetClockAction.h"
#include "engine/actions/SetTextDatabaseAction.h"
#include "engine/components/TimeScaleComponent.h"
#include "engine/core/Archive.h"
#include "engine/scene/GameObject.h"
#include "tests/kinds/KindSamples.h"

#include <cstring>
#include <functional>
#include <map>

namespace Tvr::Test
{
namespace
{
using Payload = std::vector<unsigned char>;

template <class T> Payload Raw(const T& value)
{
    Payload bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

Payload Text(const char* text)
{
    return Payload(text, text + std::strlen(text) + 1);
}

void CopyEntry(const Archive& from, int entry, Archive& to, int parent, const std::map<int, Payload>& overrides)
{
    const int type = from.GetType(entry);
    const auto found = overrides.find(type);
    int copy = -1;
    if (found != overrides.end())
    {
        copy = to.Add(type, parent, found->second.data(), found->second.size(), true);
    }
    else
    {
        copy = to.Add(type, parent, from.Get(entry), static_cast<size_t>(from.GetLength(entry)), true);
    }
    for (int i = 0; i < from.GetChildCount(entry); ++i)
    {
        CopyEntry(from, from.GetChildID(entry, i), to, copy, {});
    }
}

// Writes the sample's document form, gives the named children of its entry other payloads, appends what
// `add` adds under the entry, and reads the result back into the sample.
void Reread(const Handle<Object>& object, int pool, const std::map<int, Payload>& overrides,
            const std::function<void(Archive&, int)>& add = {})
{
    Handle<Archive> written(ObjectTracker::CreateObject<Archive>(pool));
    auto* action = dynamic_cast<Action*>(object.Get());
    auto* component = dynamic_cast<GameComponent*>(object.Get());
    if (action != nullptr)
    {
        action->Serialize(written, -1, false);
    }
    else if (component != nullptr)
    {
        component->Serialize(written, -1, false);
    }
    const int entry = written->GetChildID(-1, 0);
    Handle<Archive> changed(ObjectTracker::CreateObject<Archive>(pool));
    const int root = changed->Add(written->GetType(entry), -1, written->Get(entry),
                                  static_cast<size_t>(written->GetLength(entry)), true);
    for (int i = 0; i < written->GetChildCount(entry); ++i)
    {
        CopyEntry(*written.Get(), written->GetChildID(entry, i), *changed.Get(), root, overrides);
    }
    if (add)
    {
        add(*changed.Get(), root);
    }
    if (action != nullptr)
    {
        action->Deserialize(changed, root);
    }
    else if (component != nullptr)
    {
        component->Deserialize(changed, root);
    }
}

Payload Flag(bool on)
{
    return Payload{static_cast<unsigned char>(on ? 1 : 0)};
}

template <class T, size_t N> Payload Array(const T (&values)[N])
{
    Payload bytes(sizeof(values));
    std::memcpy(bytes.data(), values, sizeof(values));
    return bytes;
}

void AddPayload(Archive& archive, int tag, int parent, const Payload& payload)
{
    archive.Add(tag, parent, payload.data(), payload.size(), true);
}

// Edits the kind's field array once more: `edit` changes the copy, which is then applied and freed.
void EditFields(const Handle<Object>& object, const std::function<void(FieldInstance*, const StructDescription&)>& edit)
{
    auto* describable = dynamic_cast<DescribableObject*>(object.Get());
    const StructDescription* description = DescriptionOf(object.Get());
    FieldInstance* copy = describable != nullptr && description != nullptr ? describable->GetInfo(true) : nullptr;
    if (copy == nullptr)
    {
        return;
    }
    edit(copy, *description);
    describable->UpdateInfo(copy);
    FreeDuplicatedFields(copy, *description);
}

using Extra = std::function<void(const Handle<Object>&, const Handle<GameObject>&, int)>;

const std::map<std::string, Extra>& Extras()
{
    static const std::map<std::string, Extra> sExtras = {
        // The clock choices come from the project, which has none here.
        {"CLOK", [](const Handle<Object>& object, const Handle<GameObject>&, int)
         { dynamic_cast<SetClockAction*>(object.Get())->SetClock(42); }},
        // The database choices come from the project too.
        {"ATDB", [](const Handle<Object>& object, const Handle<GameObject>&, int)
         { dynamic_cast<SetTextDatabaseAction*>(object.Get())->SetDatabaseName("French"); }},
        {"TIME", [](const Handle<Object>& object, const Handle<GameObject>&, int)
         { dynamic_cast<TimeScaleComponent*>(object.Get())->SetClockIdentifier(42); }},
        // A constraint takes the settings of its other joint type only while it has that type: those are
        // set with the type switched to a distance joint, and the hinge type the fields chose is put back.
        {"PSCN",
         [](const Handle<Object>& object, const Handle<GameObject>&, int)
         {
             int32_t chosen = 0;
             EditFields(object,
                        [&chosen](FieldInstance* fields, const StructDescription& description)
                        {
                            const auto field = [&](const char(&tag)[5])
                            { return FindField(fields, description, MakeTypeID(tag)); };
                            chosen = field("JONT")->value.integer;
                            field("JONT")->value.integer = 0;
                            field("PNBX")->value.number = 1.5f;
                            field("PNBY")->value.number = -2.5f;
                            field("COLS")->value.boolean = true;
                            field("SPRN")->value.boolean = true;
                            field("HRTZ")->value.number = 4.25f;
                            field("DAMP")->value.number = 0.625f;
                            field("MINL")->value.number = 5.5f;
                            field("MAXL")->value.number = 9.75f;
                        });
             EditFields(object, [&chosen](FieldInstance* fields, const StructDescription& description)
                        { FindField(fields, description, MakeTypeID("JONT"))->value.integer = chosen; });
         }},
        // The key is written only when set, and its field shows only in a mode the fields do not reach.
        {"ATPG", [](const Handle<Object>& object, const Handle<GameObject>&, int)
         { dynamic_cast<PaginateTextAction*>(object.Get())->SetKey("story"); }},
        // Two control points, named by the persistent identifiers of their objects (a path made in the editor
        // gets new random ones for every point, which would make the bytes differ from run to run).
        {"PTHC",
         [](const Handle<Object>& object, const Handle<GameObject>&, int pool)
         {
             Reread(object, pool, {},
                    [&](Archive& archive, int entry)
                    {
                        for (uint64_t point : {kSampleTargetObject, kSampleSecondObject})
                        {
                            const int child = archive.AddValue(MakeTypeID("SPVI"), entry, uint8_t{0});
                            archive.AddValue(MakeTypeID("SPGO"), child, point);
                        }
                    });
         }},
        // The typing state and the older shadow and outline settings exist only in the archive.
        {"TEXT",
         [](const Handle<Object>& object, const Handle<GameObject>&, int pool)
         {
             const float shadow[4] = {0.1f, 0.2f, 0.3f, 0.9f};
             const float outline[4] = {0.9f, 0.8f, 0.7f, 0.6f};
             Reread(object, pool,
                    {{MakeTypeID("PAGE"), Raw(int32_t{2})},
                     {MakeTypeID("CHAR"), Raw(int32_t{5})},
                     {MakeTypeID("STYL"), Raw(int32_t{1})},
                     {MakeTypeID("CONT"), Raw(int32_t{7})},
                     {MakeTypeID("BOLD"), Raw(int32_t{3})},
                     {MakeTypeID("TXKS"), Text("Sounds/key.wav")}},
                    [&](Archive& archive, int entry)
                    {
                        AddPayload(archive, MakeTypeID("SHDW"), entry, Flag(true));
                        AddPayload(archive, MakeTypeID("SCLR"), entry, Array(shadow));
                        AddPayload(archive, MakeTypeID("SANG"), entry, Raw(45.5f));
                        AddPayload(archive, MakeTypeID("DIST"), entry, Raw(3.25f));
                        AddPayload(archive, MakeTypeID("OUTL"), entry, Flag(true));
                        AddPayload(archive, MakeTypeID("OUTC"), entry, Array(outline));
                        AddPayload(archive, MakeTypeID("OUTT"), entry, Raw(2.5f));
                    });
         }},
        // Frames, the sprite library and a clip with an event: set by the editor's frame tools, which
        // write them straight into this form.
        {"FRAN",
         [](const Handle<Object>& object, const Handle<GameObject>&, int pool)
         {
             const float frames[12] = {0.5f, 0.5f, 0.0f, 0.0f, 16.0f, 16.0f, 0.25f, 0.75f, 16.0f, 0.0f, 32.0f, 16.0f};
             const float library[12] = {0.5f, 0.5f, 0.0f, 16.0f, 8.0f, 24.0f, 0.5f, 0.5f, 8.0f, 16.0f, 16.0f, 24.0f};
             const int32_t indexes[2] = {1, 0};
             const float holds[2] = {0.125f, 0.375f};
             const int32_t record[3] = {2, 1, 1};
             const float authored[2] = {32.0f, 16.0f};
             Reread(object, pool,
                    {{MakeTypeID("RECT"), Raw(uint64_t{2})},
                     {MakeTypeID("ARCT"), Raw(int32_t{2})},
                     {MakeTypeID("AISZ"), Array(authored)}},
                    [&](Archive& archive, int entry)
                    {
                        AddPayload(archive, MakeTypeID("FRRI"), entry, Array(frames));
                        AddPayload(archive, MakeTypeID("FRAR"), entry, Array(library));
                        const int clip = archive.Add(MakeTypeID("FRSQ"), entry, record, sizeof(record), true);
                        AddPayload(archive, MakeTypeID("FRSN"), clip, Text("walk"));
                        AddPayload(archive, MakeTypeID("FRSI"), clip, Array(indexes));
                        AddPayload(archive, MakeTypeID("FRST"), clip, Array(holds));
                        const int events = archive.AddValue(MakeTypeID("FREN"), clip, int32_t{1});
                        const int event = archive.AddValue(MakeTypeID("FRAN"), events, uint8_t{0});
                        archive.AddValue(MakeTypeID("TYPE"), event, int32_t{1});
                        archive.AddValue(MakeTypeID("IDNT"), event, kSampleTargetObject);
                        archive.AddValue(MakeTypeID("TIME"), event, 0.0625f);
                        AddPayload(archive, MakeTypeID("NAME"), event, Text("step"));
                    });
         }},
    };
    return sExtras;
}
} // namespace

void ApplyKindExtras(const std::string& type, const Handle<Object>& object, const Handle<GameObject>& owner, int pool)
{
    const auto found = Extras().find(type);
    if (found != Extras().end())
    {
        found->second(object, owner, pool);
    }
}
} // namespace Tvr::Test
