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
constexpr int32_t kFieldNames = MakeTypeID("NAME");
constexpr int32_t kFieldActions = MakeTypeID("ACTN");

const FieldInfo kFields[] = {
    {kFieldNames, "Commands", FieldType::String, nullptr, 0, 0, nullptr, 0, ActionLibraryComponent::kMaxActions, 0.0f,
     0.0f, 0.0f},
    {kFieldActions, "Actions", FieldType::ActionObject, nullptr, 0, 0, nullptr, 0, ActionLibraryComponent::kMaxActions,
     0.0f, 0.0f, 0.0f},
};
const StructDescription sDescription = {MakeTypeID("ACTL"), "Action Library", nullptr, 2, kFields};
} // namespace

ActionLibraryComponent::ActionLibraryComponent() : mFields(sDescription) {}

ActionLibraryComponent::~ActionLibraryComponent() = default;

void ActionLibraryComponent::Init()
{
    mNames.clear();
    mSequences.clear();
    mFields.Make();
}

void ActionLibraryComponent::Shutdown()
{
    mFields.Free();
}

FieldInstance* ActionLibraryComponent::GetInfo(bool duplicate)
{
    FieldInstance* fields = mFields.Data();
    FieldInstance* names = mFields.Find(fields, kFieldNames);
    FieldInstance* actions = mFields.Find(fields, kFieldActions);
    if (names == nullptr || actions == nullptr || names->value.entries == nullptr || actions->value.entries == nullptr)
    {
        return fields;
    }
    const int count = std::min(GetActionCount(), std::min(names->entryCapacity, actions->entryCapacity));
    names->entryCount = count;
    actions->entryCount = count;
    for (int i = 0; i < count; ++i)
    {
        const size_t index = static_cast<size_t>(i);
        names->value.entries[i].value.text = mNames[index].Valid() ? mNames[index]->CString() : "";
        actions->value.entries[i].value.identifier = mSequences[index].Valid() ? mSequences[index]->GetUniqueID() : 0;
    }
    return mFields.Give(duplicate);
}

void ActionLibraryComponent::UpdateInfo(const FieldInstance* fields)
{
    if (!mFields.Accepts(fields))
    {
        return;
    }
    const FieldInstance* names = mFields.Find(fields, kFieldNames);
    const FieldInstance* actions = mFields.Find(fields, kFieldActions);
    if (names == nullptr || actions == nullptr || (!names->modified && !actions->modified))
    {
        return;
    }
    // Each name needs its sequence: an 'ACTN' shorter than 'NAME' is a damaged edit, refused whole rather
    // than read past its end or applied with names dropped.
    if (actions->entryCount < names->entryCount)
    {
        TVR_LOG_MESSAGE("Action library edit refused: %d names but %d actions", names->entryCount, actions->entryCount);
        return;
    }
    const int count = names->entryCount;
    std::vector<Handle<StringObject>> newNames;
    std::vector<Handle<ActionSequence>> newSequences;
    for (int i = 0; i < count && names->value.entries != nullptr && actions->value.entries != nullptr; ++i)
    {
        const char* text = names->value.entries[i].value.text;
        newNames.push_back(StringObject::CreateFromCString(text != nullptr ? text : "", GetPool()));
        const uint64_t identifier = actions->value.entries[i].value.identifier;
        newSequences.push_back(identifier == 0
                                   ? Handle<ActionSequence>(ObjectTracker::CreateObject<ActionSequence>(GetPool()))
                                   : FindLiveObject<ActionSequence>(identifier));
    }
    mNames.swap(newNames);
    mSequences.swap(newSequences);
}

const StructDescription* ActionLibraryComponent::Describe()
{
    return &sDescription;
}

int ActionLibraryComponent::Serialize(Handle<Archive> archive, int parent, bool forPlay) const
{
    const int entry = AddComponentEntry(archive, kTypeIdentifier, parent);
    for (size_t i = 0; entry >= 0 && i < mNames.size(); ++i)
    {
        const int name =
            AddComponentText(*archive.Get(), kTagName, entry, mNames[i].Valid() ? mNames[i]->CString() : "");
        if (name < 0)
        {
            continue;
        }
        if (mSequences[i].Valid())
        {
            mSequences[i]->Serialize(archive, name, forPlay);
        }
        else
        {
            // A name whose sequence is gone keeps an empty one, so that reading it back keeps the name.
            const int32_t none = 0;
            archive->AddValue(MakeTypeID("ATSQ"), name, none);
        }
    }
    return entry;
}

void ActionLibraryComponent::Deserialize(Handle<Archive> archive, int entry)
{
    mNames.clear();
    mSequences.clear();
    if (!archive.Valid() || entry < 0 || entry >= archive->GetEntryCount())
    {
        return;
    }
    const int children = archive->GetChildCount(entry);
    for (int i = 0; i < children; ++i)
    {
        const int child = archive->GetChildID(entry, i);
        if (archive->GetType(child) != kTagName || archive->GetLength(child) == 0 || archive->GetChildCount(child) == 0)
        {
            continue;
        }
        Handle<ActionSequence> sequence(ObjectTracker::CreateObject<ActionSequence>(GetPool()));
        sequence->Deserialize(archive, archive->GetChildID(child, 0));
        std::string name;
        archive->ReadString(child, name);
        mNames.push_back(StringObject::CreateFromStdString(name, GetPool()));
        mSequences.push_back(sequence);
    }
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
    mSequences.push_back(Handle<ActionSequence>(ObjectTracker::CreateObject<ActionSequence>(GetPool())));
    return true;
}
} // namespace Tvr
