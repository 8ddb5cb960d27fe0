#include "engine/components/ClickableComponent.h"

#include "engine/components/ComponentArchive.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/ObjectTracker.h"
#include "engine/sequence/ActionSequence.h"

namespace Tvr
{
namespace
{
constexpr int32_t kFieldType = MakeTypeID("CLTP");
constexpr int32_t kFieldActions = MakeTypeID("CLAT");
constexpr int32_t kFieldDragStart = MakeTypeID("CLDS");
constexpr int32_t kFieldDragging = MakeTypeID("CLDI");
constexpr int32_t kFieldDragEnd = MakeTypeID("CLDE");
constexpr int kTagSequence = MakeTypeID("ATSQ");

const char* const kTypes[] = {"Click", "Double Click", "Button Down", "Button Up", "Hover On", "Hover Off", "Drag"};
const int32_t kNotDrag[] = {0, 1, 2, 3, 4, 5};
const int32_t kDrag[] = {6};
const FieldInfo kFields[] = {
    {kFieldType, "Type", FieldType::StringList, kTypes, 7, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kFieldActions, "Actions", FieldType::ActionObject, nullptr, 0, kFieldType, kNotDrag, 6, 0, 0.0f, 0.0f, 0.0f},
    {kFieldDragStart, "Drag Start Action", FieldType::ActionObject, nullptr, 0, kFieldType, kDrag, 1, 0, 0.0f, 0.0f,
     0.0f},
    {kFieldDragging, "Dragging Action", FieldType::ActionObject, nullptr, 0, kFieldType, kDrag, 1, 0, 0.0f, 0.0f, 0.0f},
    {kFieldDragEnd, "Drag End Action", FieldType::ActionObject, nullptr, 0, kFieldType, kDrag, 1, 0, 0.0f, 0.0f, 0.0f},
};
const StructDescription sDescription = {MakeTypeID("CLIK"), "Clickable", nullptr, 5, kFields};

Handle<ActionSequence> NewSequence(int pool)
{
    return Handle<ActionSequence>(ObjectTracker::CreateObject<ActionSequence>(pool));
}
} // namespace

ClickableComponent::ClickableComponent() : mFields(sDescription) {}

ClickableComponent::~ClickableComponent() = default;

void ClickableComponent::Init()
{
    mActions = NewSequence(GetPool());
    mDragStartActions = NewSequence(GetPool());
    mDragEndActions = NewSequence(GetPool());
    mClickType = 0;
    mFields.Make();
    // Both show the main sequence: for the type Drag it is the one run while dragging.
    for (const int32_t field : {kFieldActions, kFieldDragging})
    {
        if (FieldInstance* actions = mFields.Own(field))
        {
            actions->value.identifier = mActions->GetUniqueID();
        }
    }
    if (FieldInstance* start = mFields.Own(kFieldDragStart))
    {
        start->value.identifier = mDragStartActions->GetUniqueID();
    }
    if (FieldInstance* end = mFields.Own(kFieldDragEnd))
    {
        end->value.identifier = mDragEndActions->GetUniqueID();
    }
}

void ClickableComponent::Shutdown()
{
    mFields.Free();
}

FieldInstance* ClickableComponent::GetInfo(bool duplicate)
{
    FieldInstance* fields = mFields.Data();
    if (FieldInstance* type = mFields.Find(fields, kFieldType))
    {
        type->value.integer = static_cast<int32_t>(mClickType);
    }
    return mFields.Give(duplicate);
}

void ClickableComponent::UpdateInfo(const FieldInstance* fields)
{
    if (!mFields.Accepts(fields))
    {
        return;
    }
    if (const FieldInstance* type = mFields.Find(fields, kFieldType))
    {
        mClickType = static_cast<uint32_t>(type->value.integer);
    }
}

const StructDescription* ClickableComponent::Describe()
{
    return &sDescription;
}

int ClickableComponent::Serialize(Handle<Archive> archive, int parent, bool forPlay) const
{
    if (!archive.Valid())
    {
        return -1;
    }
    const int entry = archive->AddValue(static_cast<int>(kTypeIdentifier), parent, mClickType);
    if (entry < 0)
    {
        return -1;
    }
    if (mActions.Valid())
    {
        mActions->Serialize(archive, entry, forPlay);
    }
    AddSequenceUnderMarker(archive, kTagDragStart, entry, mDragStartActions, forPlay);
    AddSequenceUnderMarker(archive, kTagDragEnd, entry, mDragEndActions, forPlay);
    return entry;
}

void ClickableComponent::Deserialize(Handle<Archive> archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    if (mActions.Valid())
    {
        mActions->Deserialize(archive, FindComponentChild(*archive.Get(), entry, kTagSequence));
    }
    ReadSequenceUnderMarker(archive, entry, kTagDragStart, mDragStartActions);
    ReadSequenceUnderMarker(archive, entry, kTagDragEnd, mDragEndActions);
    archive->ReadValue(entry, mClickType);
}
} // namespace Tvr
