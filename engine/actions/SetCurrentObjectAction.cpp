/*
 * Writes a resolved object into a channel that other references can read. The channel number
 * decides where it goes: the current object is kept by the action monitor, a colour channel by the
 * current scene. GetSummary makes the same split and words an unresolved target as clearing the
 * channel.
 */
#include "engine/actions/SetCurrentObjectAction.h"

#include "engine/actions/ActionKinds.h"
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
// Held as int32_t so that it compares directly with mChannel.
constexpr int32_t kCurrentObject = static_cast<int32_t>(GameObjectReference::SpecialReferenceValues::CurrentObject);

bool IsColorChannel(int32_t channel)
{
    // The cast through int64_t keeps the sign, so -1 becomes the 64-bit value with all bits set
    // and not 4294967295.
    return GameObjectReference::IsBuiltInChannel(static_cast<uint64_t>(static_cast<int64_t>(channel))) ||
           GameObjectReference::IsCustomChannel(static_cast<uint64_t>(static_cast<int64_t>(channel)));
}
} // namespace

const SettingTable<SetCurrentObjectAction>& SetCurrentObjectAction::Settings()
{
    using Row = SettingRow<SetCurrentObjectAction>;
    static const Row rows[] = {
        ChannelSetting<&SetCurrentObjectAction::mChannel>("CHAN", "Channel", kCurrentObject).WrittenAt(1),
        Setting<&SetCurrentObjectAction::mTarget>("TARG").ShownAs("SETO", "Target object", FieldType::ObjectReference),
    };
    static const SettingTable<SetCurrentObjectAction> table(ActionFacts(kType), rows);
    return table;
}

void SetCurrentObjectAction::Run()
{
    // Resolved before anything is written, so a target that refers to the channel being set still
    // gives its previous object. An invalid handle is passed on as it is, which clears the
    // channel.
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
    // A number that is neither a built-in nor a custom channel is ignored, as is the whole request
    // when there is no current scene.
    if (scene.Valid() && IsColorChannel(mChannel))
    {
        scene->SetColorChannel(static_cast<GameObjectReference::SpecialReferenceValues>(mChannel), object);
    }
}

Handle<StringObject> SetCurrentObjectAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const Handle<GameObject> object = ResolveGameObjectReference(mTarget);
    // The local string owns the text, so the pointer given to Format stays valid for the call.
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
    // A null pointer must not reach the %s conversions below, so a channel without a name is
    // written as empty text.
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
