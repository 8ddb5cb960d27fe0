#include "engine/actions/SetCurrentObjectAction.h"

#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/ObjectIdentifier.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/sequence/ActionValues.h"

#include <string>

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("STCO");
constexpr int32_t kCHAN = MakeTypeID("CHAN");
constexpr int32_t kSETO = MakeTypeID("SETO");
constexpr int32_t kTARG = MakeTypeID("TARG");
constexpr int32_t kCurrentObject = static_cast<int32_t>(GameObjectReference::SpecialReferenceValues::CurrentObject);

const FieldInfo kFields[] = {
    MakeField(kCHAN, "Channel", FieldType::ChannelList),
    MakeField(kSETO, "Target object", FieldType::ObjectReference),
};
const StructDescription sDescription = {kType, "Assign Object", "Assigns an object to an object channel.", 2, kFields};
const ActionDescription sInfo = {1, &sDescription, 5};

bool IsColorChannel(int32_t channel)
{
    return GameObjectReference::IsBuiltInChannel(static_cast<uint64_t>(static_cast<int64_t>(channel))) ||
           GameObjectReference::IsCustomChannel(static_cast<uint64_t>(static_cast<int64_t>(channel)));
}
} // namespace

SetCurrentObjectAction::SetCurrentObjectAction() : Action(kType, sInfo) {}

void SetCurrentObjectAction::Init()
{
    mTarget = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mChannel = kCurrentObject;
    MakeFields(sDescription);
}

void SetCurrentObjectAction::Run()
{
    const Handle<GameObject> object = ResolveGameObjectReference(mTarget);
    if (mChannel == kCurrentObject)
    {
        Handle<ActionMonitor> monitor = FindActionMonitor(GetPool());
        if (monitor.Valid())
        {
            monitor->SetCurrentObject(object);
        }
        return;
    }
    Handle<Scene> scene = FindCurrentScene(GetPool());
    if (scene.Valid() && IsColorChannel(mChannel))
    {
        scene->SetColorChannel(static_cast<GameObjectReference::SpecialReferenceValues>(mChannel), object);
    }
}

FieldInstance* SetCurrentObjectAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    FindField(fields, sDescription, kCHAN)->value.objectID =
        IndirectReferenceToObjectID(static_cast<uint64_t>(static_cast<uint32_t>(mChannel)));
    FindField(fields, sDescription, kSETO)->value.objectID = GetObjectIDFromReference(mTarget, GetPool());
    return FieldsForInfo(duplicate);
}

void SetCurrentObjectAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    mChannel =
        static_cast<int32_t>(ObjectIDToIndirectReference(FindField(fields, sDescription, kCHAN)->value.objectID));
    SetGameObjectReferenceFromObjectID(mTarget, FindField(fields, sDescription, kSETO)->value.objectID);
}

void SetCurrentObjectAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry >= 0)
    {
        archive->AddValue(kTARG, entry, mTarget->GetValue());
        archive->AddValue(kCHAN, entry, mChannel);
    }
}

void SetCurrentObjectAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    uint64_t target = 0;
    archive->ReadValue(archive->FindChildIDByType(kTARG, entry), target);
    mTarget->SetValue(target);
    mChannel = kCurrentObject;
    archive->ReadValue(archive->FindChildIDByType(kCHAN, entry), mChannel);
}

Handle<StringObject> SetCurrentObjectAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const Handle<GameObject> object = ResolveGameObjectReference(mTarget);
    const std::string name = object.Valid() ? ObjectNameOrUnknown(object) : "";
    if (mChannel == kCurrentObject)
    {
        if (object.Valid())
        {
            summary->Format("Set current object to %s", name.c_str());
        }
        else
        {
            summary->Set("Clear current object.");
        }
        return summary;
    }
    const char* channelName =
        GameObjectReference::GetReferenceValueName(static_cast<uint64_t>(static_cast<uint32_t>(mChannel)), GetPool());
    if (channelName == nullptr)
    {
        channelName = "";
    }
    if (object.Valid())
    {
        summary->Format("Assign %s to %s Channel", name.c_str(), channelName);
    }
    else
    {
        summary->Format("Clear the %s channel.", channelName);
    }
    return summary;
}
} // namespace Tvr
