#include "engine/actions/CheckTagUnderObjectAction.h"

#include "engine/actions/ObjectActionSupport.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/ObjectIdentifier.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/sequence/ActionSequence.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ATCT");
constexpr int32_t kWAIT = MakeTypeID("WAIT");
constexpr int32_t kMODE = MakeTypeID("MODE");
constexpr int32_t kCOI1 = MakeTypeID("COI1");
constexpr int32_t kCOTG = MakeTypeID("COTG");
constexpr int32_t kCHAN = MakeTypeID("CHAN");
constexpr int32_t kCOAT = MakeTypeID("COAT");
constexpr int32_t kCOAF = MakeTypeID("COAF");
constexpr int32_t kOBJ1 = MakeTypeID("OBJ1");
constexpr int32_t kCTAG = MakeTypeID("CTAG");
constexpr int32_t kACTN = MakeTypeID("ACTN");

const char* const kModes[] = {"Check for tags under an object", "Check an object's tag"};

const FieldInfo kFields[] = {
    MakeField(kWAIT, nullptr, FieldType::Boolean),
    MakeField(kMODE, "Mode", FieldType::StringList, kModes, 2),
    MakeField(kCOI1, "Object", FieldType::ObjectReference),
    MakeField(kCOTG, "Tag", FieldType::String),
    MakeField(kCHAN, "Assign overlapping object to channel", FieldType::ChannelList, nullptr, 0, kMODE, kShownWhenOff,
              1),
    MakeField(kCOAT, "Action if overlapping", FieldType::ActionObject),
    MakeField(kCOAF, "Action if not overlapping:", FieldType::ActionObject),
};
const StructDescription sDescription = {kType, "Check Tag",
                                        "Checks an object, or the top most object under it, for a specific tag.",
                                        static_cast<int32_t>(std::size(kFields)), kFields};
const ActionDescription sInfo = {0, &sDescription, 6};
} // namespace

CheckTagUnderObjectAction::CheckTagUnderObjectAction() : Action(kType, sInfo) {}

void CheckTagUnderObjectAction::Init()
{
    const int pool = GetPool();
    mFound = Handle<ActionSequence>(ObjectTracker::CreateObject<ActionSequence>(pool));
    mNotFound = Handle<ActionSequence>(ObjectTracker::CreateObject<ActionSequence>(pool));
    mObject = GameObjectReference::CreateMonitoredReference(0, pool);
    MakeFields(sDescription);
    FieldInstance* fields = FieldsForInfo(false);
    ShowSequence(FindField(fields, sDescription, kCOAT), mFound);
    ShowSequence(FindField(fields, sDescription, kCOAF), mNotFound);
}

void CheckTagUnderObjectAction::SetTag(const char* tag)
{
    Tvr::SetTag(mTag, mComparableTag, tag, GetPool());
}

bool CheckTagUnderObjectAction::Complete()
{
    return SequenceIdle(mFound) && SequenceIdle(mNotFound);
}

void CheckTagUnderObjectAction::Run()
{
    const int pool = GetPool();
    const Handle<GameObject> object = ResolveGameObjectReference(mObject);
    bool found = false;
    if (object.Valid() && HasText(mTag))
    {
        if (mMode == TagsUnderObject)
        {
            std::vector<Handle<GameObject>> candidates;
            FindTaggedObjects(FindCurrentScene(pool), candidates);
            std::stable_sort(candidates.begin(), candidates.end(), &Scene::LayerSort);
            for (const Handle<GameObject>& candidate : candidates)
            {
                if (candidate->GetLayer() >= object->GetLayer() || !CheckOverlap(object, candidate))
                {
                    continue;
                }
                // The top-most tagged object under it decides, even when one further down has the tag.
                found = ObjectHasTag(*candidate.Get(), mComparableTag);
                if (found)
                {
                    AssignFoundObject(pool, mChannel, candidate);
                }
                break;
            }
        }
        else
        {
            found = ObjectHasTag(*object.Get(), mComparableTag);
        }
    }
    if (found)
    {
        RunBranch(pool, mFound, "Tag Found Under Object");
    }
    else
    {
        RunBranch(pool, mNotFound, "Tag Not Found Under Object");
    }
}

FieldInstance* CheckTagUnderObjectAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    FindField(fields, sDescription, kWAIT)->value.boolean = true;
    FindField(fields, sDescription, kMODE)->value.integer = mMode;
    ShowReference(FindField(fields, sDescription, kCOI1), mObject, GetPool());
    FindField(fields, sDescription, kCOTG)->value.text = mTag.Valid() ? mTag->CString() : "";
    FindField(fields, sDescription, kCHAN)->value.objectID =
        IndirectReferenceToObjectID(static_cast<uint64_t>(mChannel));
    ShowSequence(FindField(fields, sDescription, kCOAT), mFound);
    ShowSequence(FindField(fields, sDescription, kCOAF), mNotFound);
    return FieldsForInfo(duplicate);
}

void CheckTagUnderObjectAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    mMode = FindField(fields, sDescription, kMODE)->value.integer;
    TakeReference(FindField(fields, sDescription, kCOI1), mObject);
    mChannel =
        static_cast<int32_t>(ObjectIDToIndirectReference(FindField(fields, sDescription, kCHAN)->value.objectID));
    SetText(mTag, FindField(fields, sDescription, kCOTG)->value.text, GetPool());
    mTag->Trim();
    // A copy: the tag string is rewritten from this text.
    const std::string trimmed = mTag->CString();
    SetTag(trimmed.c_str());
}

void CheckTagUnderObjectAction::Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const
{
    const int entry = AddWaitingActionEntry(archive, kType, parent, mWait);
    if (entry < 0)
    {
        return;
    }
    AddChildObjectReference(*archive.Get(), entry, kOBJ1, mObject);
    archive->AddValue(kCHAN, entry, mChannel);
    archive->AddValue(kMODE, entry, mMode);
    WriteTextChild(archive, kCTAG, entry, mTag);
    const int actions = archive->AddValue(kACTN, entry, uint8_t(0));
    mFound->Serialize(archive, actions, playerForm);
    mNotFound->Serialize(archive, actions, playerForm);
}

void CheckTagUnderObjectAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    mWait = (ReadChildBit(*archive.Get(), entry, kWAIT, false) != 0) ? 1 : 0;
    mMode = ReadChildInt32(*archive.Get(), entry, kMODE, 0);
    ReadChildObjectReference(*archive.Get(), entry, kOBJ1, mObject);
    if (const char* tag = ReadTextChild(archive, kCTAG, entry))
    {
        SetTag(tag);
    }
    const int actions = archive->FindChildIDByType(kACTN, entry);
    ReadSequenceChild(archive, actions, 0, mFound);
    ReadSequenceChild(archive, actions, 1, mNotFound);
    mChannel = ReadChildInt32(*archive.Get(), entry, kCHAN, 0);
}

Handle<StringObject> CheckTagUnderObjectAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Format("If the top-most tagged object under %s has the tag '%s'...", GetGameObjectReferenceName(mObject),
                    HasText(mTag) ? mTag->CString() : "????");
    return summary;
}
} // namespace Tvr
