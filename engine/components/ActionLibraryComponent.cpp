#include "engine/components/ActionLibraryComponent.h"

#include "engine/components/ComponentArchive.h"
#include "engine/components/LiveObjects.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectTracker.h"
#include "engine/sequence/ActionSequence.h"

#include <algorithm>

namespace Tvr
{
namespace
{

using Row = SettingRow<ActionLibraryComponent>;
} // namespace

const SettingTable<ActionLibraryComponent>& ActionLibraryComponent::Settings()
{
    using Kind = ActionLibraryComponent;
    static const Row rows[] = {
        // Both lists in one run of 'ALNI' children: the names' row keeps the archive, the fields show one
        // list each.
        CustomSetting<Kind>(kTagName)
            .ShownAs("NAME", "Commands", FieldType::String)
            .ArraySize(kMaxActions)
            .Resets(
                [](Kind& kind, const Row&)
                {
                    kind.mNames.clear();
                    kind.mSequences.clear();
                })
            .Writes(
                [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                {
                    for (size_t i = 0; i < kind.mNames.size(); ++i)
                    {
                        const Handle<StringObject>& text = kind.mNames[i];
                        const int name =
                            AddComponentText(*io.archive, tag, parent, text.Valid() ? text->CString() : "");
                        if (name < 0)
                        {
                            continue;
                        }
                        if (kind.mSequences[i].Valid())
                        {
                            kind.mSequences[i]->Serialize(io.archive, name, io.forPlay);
                        }
                        else
                        {
                            // A name whose sequence is gone keeps an empty one, so that reading it back keeps
                            // the name.
                            const int32_t none = 0;
                            io.archive->AddValue(MakeTypeID("ATSQ"), name, none);
                        }
                    }
                    return parent;
                })
            .Reads(
                [](Kind& kind, const Row& self, const SettingIO& io, int)
                {
                    const Handle<Archive>& archive = io.archive;
                    const int children = archive->GetChildCount(io.entry);
                    for (int i = 0; i < children; ++i)
                    {
                        const int child = archive->GetChildID(io.entry, i);
                        if (archive->GetType(child) != self.tag || archive->GetLength(child) == 0 ||
                            archive->GetChildCount(child) == 0)
                        {
                            continue;
                        }
                        const Handle<ActionSequence> sequence = ActionSequence::Create(io.pool);
                        sequence->Deserialize(archive, archive->GetChildID(child, 0));
                        std::string name;
                        archive->ReadString(child, name);
                        kind.mNames.push_back(StringObject::CreateFromStdString(name, io.pool));
                        kind.mSequences.push_back(sequence);
                    }
                })
            .Shows(
                [](const Kind& kind, const Row&, FieldInstance& names, int)
                {
                    if (names.value.entries == nullptr)
                    {
                        return;
                    }
                    names.entryCount = std::min(kind.GetActionCount(), names.entryCapacity);
                    for (int i = 0; i < names.entryCount; ++i)
                    {
                        const Handle<StringObject>& text = kind.mNames[static_cast<size_t>(i)];
                        names.value.entries[i].value.text = text.Valid() ? text->CString() : "";
                    }
                }),
        CustomSetting<Kind>(0)
            .ShownAs("ACTN", "Actions", FieldType::ActionObject)
            .ArraySize(kMaxActions)
            .Shows(
                [](const Kind& kind, const Row&, FieldInstance& actions, int)
                {
                    if (actions.value.entries == nullptr)
                    {
                        return;
                    }
                    actions.entryCount = std::min(kind.GetActionCount(), actions.entryCapacity);
                    for (int i = 0; i < actions.entryCount; ++i)
                    {
                        const Handle<ActionSequence>& sequence = kind.mSequences[static_cast<size_t>(i)];
                        actions.value.entries[i].value.identifier = sequence.Valid() ? sequence->GetUniqueID() : 0;
                    }
                })
            // The names' field comes right before this one: both are read back together, here.
            .Applies(
                [](Kind& kind, const Row&, const FieldInstance& actionsField, int pool)
                {
                    const FieldInstance* actions = &actionsField;
                    const FieldInstance* names = actions - 1;
                    if (!names->modified && !actions->modified)
                    {
                        return;
                    }
                    // Each name needs its sequence: an 'ACTN' shorter than 'NAME' is a damaged edit, refused
                    // whole rather than read past its end or applied with names dropped.
                    if (actions->entryCount < names->entryCount)
                    {
                        TVR_LOG_MESSAGE("Action library edit refused: %d names but %d actions", names->entryCount,
                                        actions->entryCount);
                        return;
                    }
                    const int count = names->entryCount;
                    std::vector<Handle<StringObject>> newNames;
                    std::vector<Handle<ActionSequence>> newSequences;
                    for (int i = 0; i < count && names->value.entries != nullptr && actions->value.entries != nullptr;
                         ++i)
                    {
                        const char* text = names->value.entries[i].value.text;
                        newNames.push_back(StringObject::CreateFromCString(text != nullptr ? text : "", pool));
                        const uint64_t identifier = actions->value.entries[i].value.identifier;
                        newSequences.push_back(identifier == 0 ? ActionSequence::Create(pool)
                                                               : FindLiveObject<ActionSequence>(identifier));
                    }
                    kind.mNames.swap(newNames);
                    kind.mSequences.swap(newSequences);
                }),
    };
    static const SettingTable<ActionLibraryComponent> table(
        // Reading a record replaces both lists, even with a record that cannot be read.
        WithResetBeforeRead(ComponentFacts(MakeTypeID("ACTL"), "Action Library",
                                           "Holds named action sequences that triggers, remote calls, dialog flows and "
                                           "sprite-animation events run by name.")),
        rows);
    return table;
}

Handle<ActionSequence> ActionLibraryComponent::GetAction(const char* name) const
{
    return GetActionByIndex(GetActionIndexByName(name));
}

Handle<ActionSequence> ActionLibraryComponent::GetActionByIndex(int32_t index) const
{
    if (index < 0 || index >= GetActionCount())
    {
        return Handle<ActionSequence>();
    }
    return mSequences[static_cast<size_t>(index)];
}

int32_t ActionLibraryComponent::GetActionIndexByName(const char* name) const
{
    if (name == nullptr)
    {
        return -1;
    }
    for (size_t i = 0; i < mNames.size(); ++i)
    {
        if (mNames[i].Valid() && mNames[i]->EqualsIgnoreCase(name))
        {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

bool ActionLibraryComponent::AddAction(const char* name)
{
    if (GetActionCount() >= kMaxActions)
    {
        return false;
    }
    mNames.push_back(StringObject::CreateFromCString(name != nullptr ? name : "", GetPool()));
    mSequences.push_back(ActionSequence::Create(GetPool()));
    return true;
}
} // namespace Tvr
