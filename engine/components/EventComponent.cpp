#include "engine/components/EventComponent.h"

#include "engine/components/ComponentArchive.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/ObjectTracker.h"
#include "engine/sequence/ActionSequence.h"

namespace Tvr
{
namespace
{
constexpr int32_t kFieldType = MakeTypeID("ENTP");
constexpr int32_t kFieldActions = MakeTypeID("ENAT");
constexpr int kTagSequence = MakeTypeID("ATSQ");

const char* const kEventTypes[] = {"Start",
                                   "Idle",
                                   "Trigger",
                                   "Enabled",
                                   "Disabled",
                                   "Network Session Started",
                                   "Network Session Ended",
                                   "Network Player Joined",
                                   "Network Player Left",
                                   "Network Invite Received"};
const FieldInfo kFields[] = {
    {kFieldType, "Event Type", FieldType::StringList, kEventTypes, 10, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kFieldActions, "Actions", FieldType::ActionObject, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
};
const StructDescription sDescription = {MakeTypeID("EVNT"), "Event Receiver", nullptr, 2, kFields};
} // namespace

EventComponent::EventComponent() : mFields(sDescription) {}

EventComponent::~EventComponent() = default;

void EventComponent::Init()
{
    mActions = Handle<ActionSequence>(ObjectTracker::CreateObject<ActionSequence>(GetPool()));
    mEventType = 0;
    mStartDone = false;
    mTriggerPending = false;
    mEnabledLastSeen = false;
    mFields.Make();
    if (FieldInstance* actions = mFields.Own(kFieldActions))
    {
        actions->value.identifier = mActions->GetUniqueID();
    }
}

void EventComponent::Shutdown()
{
    mFields.Free();
}

FieldInstance* EventComponent::GetInfo(bool duplicate)
{
    FieldInstance* fields = mFields.Data();
    if (FieldInstance* type = mFields.Find(fields, kFieldType))
    {
        type->value.integer = static_cast<int32_t>(mEventType);
    }
    return mFields.Give(duplicate);
}

void EventComponent::UpdateInfo(const FieldInstance* fields)
{
    if (!mFields.Accepts(fields))
    {
        return;
    }
    if (const FieldInstance* type = mFields.Find(fields, kFieldType))
    {
        mEventType = static_cast<uint32_t>(type->value.integer);
    }
}

const StructDescription* EventComponent::Describe()
{
    return &sDescription;
}

int EventComponent::Serialize(Handle<Archive> archive, int parent, bool forPlay) const
{
    if (!archive.Valid())
    {
        return -1;
    }
    const int entry = archive->AddValue(static_cast<int>(kTypeIdentifier), parent, mEventType);
    if (entry >= 0 && mActions.Valid())
    {
        mActions->Serialize(archive, entry, forPlay);
    }
    return entry;
}

void EventComponent::Deserialize(Handle<Archive> archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    archive->ReadValue(entry, mEventType);
    if (mActions.Valid())
    {
        mActions->Deserialize(archive, FindComponentChild(*archive.Get(), entry, kTagSequence));
    }
}
} // namespace Tvr
