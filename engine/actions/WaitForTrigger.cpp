#include "engine/actions/WaitForTrigger.h"

#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/scene/ComponentInterfaces.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionSequence.h"
#include "engine/sequence/ActionValues.h"

#include <string>
#include <vector>

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ATTR");
constexpr int32_t kTARG = MakeTypeID("TARG");
constexpr int32_t kSRCH = MakeTypeID("SRCH");
constexpr int32_t kMODE = MakeTypeID("MODE");
constexpr int32_t kNAME = MakeTypeID("NAME");

const char* const kIncludeChoices[] = {"Target only", "Target and children"};
const char* const kModeChoices[] = {"Triggers", "Named Triggers"};
const int32_t kNamedMode[] = {1};

const FieldInfo kFields[] = {
    MakeField(kTARG, "Target", FieldType::ObjectReference),
    MakeField(kSRCH, "Include", FieldType::StringList, kIncludeChoices, 2),
    MakeField(kMODE, "Wait for", FieldType::StringList, kModeChoices, 2),
    MakeField(kNAME, "Trigger name", FieldType::String, nullptr, 0, kMODE, kNamedMode, 1),
};
const StructDescription sDescription = {
    kType, "Wait for Trigger", "Waits until sequences running in trigger events on the target complete.", 4, kFields};
const ActionDescription sInfo = {0, &sDescription, 5};

bool Running(const Handle<ActionSequence>& sequence)
{
    return sequence.Valid() && sequence->GetCurrentIndex() >= 0;
}
} // namespace

WaitForTrigger::WaitForTrigger() : Action(kType, sInfo) {}

void WaitForTrigger::Init()
{
    mTarget = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mIncludeChildren = 0;
    mName = Handle<StringObject>();
    mMode = 0;
    MakeFields(sDescription);
}

void WaitForTrigger::SetName(const char* name)
{
    if (name == nullptr)
    {
        mName = Handle<StringObject>();
    }
    else if (mName.Valid())
    {
        mName->Set(name);
    }
    else
    {
        mName = StringObject::CreateFromCString(name, GetPool());
    }
}

bool WaitForTrigger::Complete()
{
    const Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    if (!target.Valid() || (mMode != 0 && mMode != 1))
    {
        return true;
    }
    // A never-named command watch has nothing to look for.
    if (mMode == 1 && !mName.Valid())
    {
        return true;
    }
    std::vector<Handle<GameComponent>> components;
    auto collect = [&](const Handle<GameObject>& object)
    {
        if (mMode == 0)
        {
            CollectComponentInterfaces<EventReceiverScript>(*object.Get(), components);
        }
        else
        {
            CollectComponentInterfaces<NamedActionLibrary>(*object.Get(), components);
        }
        return mIncludeChildren != 0 || object.Equal(target);
    };
    VisitSubtree(target, collect);
    for (const Handle<GameComponent>& component : components)
    {
        if (mMode == 0)
        {
            const auto* receiver = dynamic_cast<const EventReceiverScript*>(component.Get());
            if (receiver != nullptr && receiver->GetEventType() == EventReceiverScript::kTriggerEvent &&
                Running(receiver->GetActions()))
            {
                return false;
            }
        }
        else
        {
            const auto* library = dynamic_cast<const NamedActionLibrary*>(component.Get());
            if (library != nullptr && Running(library->GetAction(mName->CString())))
            {
                return false;
            }
        }
    }
    return true;
}

FieldInstance* WaitForTrigger::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    FindField(fields, sDescription, kTARG)->value.objectID = GetObjectIDFromReference(mTarget, GetPool());
    FindField(fields, sDescription, kSRCH)->value.integer = mIncludeChildren;
    FindField(fields, sDescription, kMODE)->value.integer = mMode;
    FindField(fields, sDescription, kNAME)->value.text = mName.Valid() ? mName->CString() : "";
    return FieldsForInfo(duplicate);
}

void WaitForTrigger::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    SetGameObjectReferenceFromObjectID(mTarget, FindField(fields, sDescription, kTARG)->value.objectID);
    mIncludeChildren = FindField(fields, sDescription, kSRCH)->value.integer == 1 ? 1 : 0;
    mMode = FindField(fields, sDescription, kMODE)->value.integer;
    const char* text = FindField(fields, sDescription, kNAME)->value.text;
    if (text != nullptr)
    {
        SetName(text);
    }
}

void WaitForTrigger::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry < 0)
    {
        return;
    }
    archive->AddValue(kTARG, entry, mTarget->GetValue());
    archive->AddValue(kSRCH, entry, mIncludeChildren);
    archive->AddValue(kMODE, entry, mMode);
    if (mName.Valid())
    {
        archive->Add(kNAME, entry, mName->CString(), static_cast<size_t>(mName->Length()) + 1, true);
    }
}

void WaitForTrigger::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    uint64_t target = 0;
    archive->ReadValue(archive->FindChildIDByType(kTARG, entry), target);
    mTarget->SetValue(target);
    uint8_t include = 0;
    archive->ReadValue(archive->FindChildIDByType(kSRCH, entry), include);
    mIncludeChildren = include & 1u;
    mMode = 0;
    archive->ReadValue(archive->FindChildIDByType(kMODE, entry), mMode);
    const int name = archive->FindChildIDByType(kNAME, entry);
    if (name >= 0)
    {
        std::string text;
        archive->ReadString(name, text);
        mName = StringObject::CreateFromStdString(text, GetPool());
    }
    else
    {
        mName = Handle<StringObject>();
    }
}

Handle<StringObject> WaitForTrigger::GetSummary()
{
    std::string namePart;
    if (mName.Valid() && mMode == 1)
    {
        namePart = std::string("named '") + mName->CString() + "' ";
        if (namePart.size() > 127)
        {
            namePart.resize(127);
        }
    }
    Handle<StringObject>& summary = SummaryText();
    if (mIncludeChildren != 0)
    {
        summary->Format("Wait for trigger %sin %s and children to complete.", namePart.c_str(),
                        GetGameObjectReferenceName(mTarget));
    }
    else
    {
        summary->Format("Wait for trigger %sin %s to complete.", namePart.c_str(), GetGameObjectReferenceName(mTarget));
    }
    return summary;
}
} // namespace Tvr
