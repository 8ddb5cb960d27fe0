/*
 * Gives action steps their shared services: a field array for the editor, a display name, and
 * access to the objects they run on behalf of. The action itself stores no owner, current object
 * or clock; a query goes from its pool through the app root to the action monitor and reads the
 * context on top of the monitor's stack. Object references are resolved against that context and
 * the current scene, and a failed lookup can end as an error line in the debug log. The proxy
 * variable functions at the end open the same context to ActionMonitor's parameter database.
 */
#include "engine/sequence/Action.h"

#include "engine/sequence/ActionMonitor.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/DebugManager.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

#include <cstdio>

namespace Tvr
{
namespace
{
using Special = GameObjectReference::SpecialReferenceValues;

// Each link may be absent, so a missing root or manager gives an empty handle that FindInScene
// accepts.
Handle<Scene> CurrentScene(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    Handle<SceneManager> manager = root.Valid() ? root->GetSceneManager() : Handle<SceneManager>();
    return manager.Valid() ? manager->GetCurrentScene() : Handle<Scene>();
}

// Identifier 0 stands for "no object" in the contexts, so it is turned away here and callers can
// pass a context's field on unchecked.
Handle<GameObject> FindInScene(const Handle<Scene>& scene, uint64_t persistentIdentifier)
{
    if (!scene.Valid() || persistentIdentifier == 0)
    {
        return Handle<GameObject>();
    }
    return scene->FindObjectByIdentifier(persistentIdentifier);
}

// The first range includes both ends, Red and Gray; the custom range stops before
// EndCustomChannel, which is itself no channel.
bool IsChannel(uint64_t value)
{
    return (value >= static_cast<uint64_t>(Special::Red) && value <= static_cast<uint64_t>(Special::Gray)) ||
           (value >= static_cast<uint64_t>(Special::FirstCustomChannel) &&
            value < static_cast<uint64_t>(Special::EndCustomChannel));
}

// The pointer leads into the monitor's context stack. Read from it at once and don't keep it
// across the run of another sequence, which pushes and pops there.
const ActionMonitor::ActionContext* RunningContext(int pool)
{
    Handle<ActionMonitor> monitor = FindActionMonitor(pool);
    return monitor.Valid() ? monitor->GetRunningContext() : nullptr;
}
} // namespace

uint32_t Action::GetTypeIdentifier() const
{
    return mType;
}

const ActionDescription* Action::Describe()
{
    return mInfo;
}

// The base form writes and reads nothing; ActionKind overrides both through its setting table.
void Action::Serialize(const Handle<Archive>&, int, bool) const {}

void Action::Deserialize(const Handle<Archive>&, int) {}

Handle<StringObject> Action::GetSummary()
{
    return Handle<StringObject>();
}

// Returns the member itself, so a kind rewrites one string object on every call. Text from the
// previous call stays in it until it is overwritten.
Handle<StringObject>& Action::SummaryText()
{
    if (!mSummary.Valid())
    {
        mSummary = StringObject::CreateFromCString("", GetPool());
    }
    return mSummary;
}

// Freeing needs the description the array was built from. Clearing the pointer makes a second call
// do nothing and lets MakeFields build a new array.
void Action::Shutdown()
{
    if (mFields != nullptr && mFieldDescription != nullptr)
    {
        FreeFields(mFields, *mFieldDescription);
    }
    mFields = nullptr;
}

// Keeps the address of the description, which must therefore outlive the array: Shutdown and
// FieldsForInfo read it again. While an array exists, further calls are ignored, even with another
// description.
void Action::MakeFields(const StructDescription& description)
{
    if (mFields == nullptr)
    {
        mFieldDescription = &description;
        mFields = InitializeFields(description);
    }
}

FieldInstance* Action::FieldsForInfo(bool duplicate) const
{
    if (mFields == nullptr || mFieldDescription == nullptr)
    {
        return nullptr;
    }
    return duplicate ? DuplicateFields(mFields, *mFieldDescription) : mFields;
}

FieldInstance* Action::FindField(FieldInstance* fields, const StructDescription& description, int32_t id)
{
    // The qualification is needed: a plain FindField would find this member first and call itself
    // without end.
    return Tvr::FindField(fields, description, id);
}

const FieldInstance* Action::FindField(const FieldInstance* fields, const StructDescription& description, int32_t id)
{
    return Tvr::FindField(fields, description, id);
}

const char* Action::GetDisplayName()
{
    // Asks the virtual Describe rather than mInfo, so kinds that hand out a record of their own
    // are named from it. The result is never null and can go straight into a format string.
    const ActionDescription* description = Describe();
    if (description == nullptr || description->description == nullptr || description->description->name == nullptr)
    {
        return "";
    }
    return description->description->name;
}

// The answer follows the top of the stack. If a sequence owned by 40 starts one for owner 57,
// steps of the inner one read 57, and the outer one reads 40 again once the inner context is
// popped.
uint64_t Action::GetOwnerObjectID() const
{
    const ActionMonitor::ActionContext* context = RunningContext(GetPool());
    return context != nullptr ? context->ownerObject : 0;
}

uint64_t Action::GetCurrentObjectID() const
{
    const ActionMonitor::ActionContext* context = RunningContext(GetPool());
    return context != nullptr ? context->currentObject : 0;
}

uint64_t Action::GetClockID() const
{
    const ActionMonitor::ActionContext* context = RunningContext(GetPool());
    return context != nullptr ? context->clock : 0;
}

// Turns a reference into an object in the current scene. Special values are read relative to the
// running context, channel values go to the scene's color channels, and other values are taken as
// persistent identifiers. An empty reference counts as value 0.
Handle<GameObject> Action::ResolveGameObjectReference(const Handle<GameObjectReference>& reference)
{
    const int pool = GetPool();
    const ActionMonitor::ActionContext* context = RunningContext(pool);
    const Handle<Scene> scene = CurrentScene(pool);
    const uint64_t value = reference.Valid() ? reference->GetValue() : 0;

    Handle<GameObject> result;
    // Set by each case whether or not its lookup worked; it is used only when the result is still
    // empty at the end.
    const char* message = nullptr;
    switch (value)
    {
    case static_cast<uint64_t>(Special::None):
    case static_cast<uint64_t>(Special::ThisLayerFolder):
        // These two values give no object without that being an error, so they return before any
        // message is chosen.
        return result;
    case static_cast<uint64_t>(Special::ThisObject):
        if (context != nullptr)
        {
            result = FindInScene(scene, context->ownerObject);
        }
        message = "** Action '%s' attempted to access (this object) but has no owner object!";
        break;
    case static_cast<uint64_t>(Special::CurrentObject):
        if (context != nullptr)
        {
            result = FindInScene(scene, context->currentObject);
        }
        message = "** Action '%s' attempted to access the Current Object, but it has not been set.";
        break;
    case static_cast<uint64_t>(Special::ParentObject):
        if (context != nullptr)
        {
            // The parent is reached through the owner, so a missing owner and an owner without a
            // parent end in the same message.
            Handle<GameObject> owner = FindInScene(scene, context->ownerObject);
            if (owner.Valid())
            {
                result = owner->GetParent();
            }
        }
        message = "** Action %s attempted to access the parent object, but its owner has no parent.";
        break;
    default:
        // Must be asked before the identifier lookup, since channel values share the number space
        // of persistent identifiers.
        if (IsChannel(value))
        {
            if (scene.Valid())
            {
                result = scene->GetColorChannel(static_cast<Special>(value));
            }
            message = "** Action '%s' attempted to access the a color channel, but it has not been set.";
        }
        else
        {
            result = FindInScene(scene, value);
            message = "** Action '%s' requires an object reference that has not been set.";
        }
        break;
    }

    if (!result.Valid() && message != nullptr)
    {
        // Only the editor's play-in-editor players report these: the editor's own stage runs no game, and an
        // exported player keeps no debug log.
        Handle<AppRoot> root = AppRoot::GetInstance(pool);
        Handle<DebugManager> debug = root.Valid() ? root->GetDebugManager() : Handle<DebugManager>();
        // The debug manager was obtained through root, so a valid one implies a valid root and the
        // mode can be read without another test.
        if (debug.Valid() && root->GetMode() == AppRoot::Mode::Player)
        {
            char line[1024];
            // The message is the format string, so each one must hold exactly one %s, for the
            // display name. Longer lines are cut to 1023 characters and the terminator.
            std::snprintf(line, sizeof(line), message, GetDisplayName());
            debug->LogEvent(line, DebugTag::Error);
        }
    }
    return result;
}

const char* Action::ResolveIndirectFolderPath(const Handle<GameObjectReference>& reference) const
{
    if (!reference.Valid() || reference->GetValue() != static_cast<uint64_t>(Special::ThisLayerFolder))
    {
        return nullptr;
    }
    // The owner comes from the running context, so outside a run or update the identifier is 0 and
    // the result is null.
    Handle<GameObject> owner = FindInScene(CurrentScene(GetPool()), GetOwnerObjectID());
    if (!owner.Valid() || !owner->GetLayerPath().Valid())
    {
        return nullptr;
    }
    return owner->GetLayerPath()->CString();
}

const char* Action::GetGameObjectReferenceName(const Handle<GameObjectReference>& reference)
{
    if (!reference.Valid())
    {
        return "????";
    }
    const uint64_t value = reference->GetValue();
    const int pool = reference->GetPool();
    // Values below EndCustomChannel are named as special references; from that value on they are
    // looked up as persistent identifiers.
    if (value < static_cast<uint64_t>(Special::EndCustomChannel))
    {
        const char* name = GameObjectReference::GetReferenceValueName(value, pool);
        return name != nullptr ? name : "";
    }
    Handle<GameObject> object = FindInScene(CurrentScene(pool), value);
    if (!object.Valid() || !object->GetName().Valid())
    {
        return "????";
    }
    return object->GetName()->CString();
}

uint32_t GetCurrentFrameNumber(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    Handle<TimeManager> time = root.Valid() ? root->GetTimeManager() : Handle<TimeManager>();
    return time.Valid() ? time->GetFrameCounter() : 0;
}

double GetActionProxyVariable(uint64_t identifier, Handle<GameObjectReference>, int pool)
{
    Handle<ActionMonitor> monitor = FindActionMonitor(pool);
    const ActionMonitor::ActionContext* context = monitor.Valid() ? monitor->GetRunningContext() : nullptr;
    if (context == nullptr)
    {
        return 0.0;
    }
    // The lower bound is tested first, so the unsigned subtraction below cannot wrap. An
    // identifier two above kFirstParameterVariable reads slot 2, and one kParameterCount above it
    // is already outside.
    if (identifier >= ActionMonitor::kFirstParameterVariable &&
        identifier < ActionMonitor::kFirstParameterVariable + ActionMonitor::kParameterCount)
    {
        return context->parameters[identifier - ActionMonitor::kFirstParameterVariable];
    }
    if (identifier == ActionMonitor::kReturnValueVariable)
    {
        // The context holds a reference to a variable here, not a number, so the value is fetched
        // anew on each read.
        return context->returnValue.Get(pool);
    }
    return 0.0;
}

// Writes to the top context only, and is ignored when nothing runs. The monitor copies that
// context back into the sequence's entry after a step, which is how a written parameter reaches
// the next update.
void SetActionProxyVariable(double value, uint64_t identifier, Handle<GameObjectReference>, int pool)
{
    Handle<ActionMonitor> monitor = FindActionMonitor(pool);
    ActionMonitor::ActionContext* context = monitor.Valid() ? monitor->GetRunningContext() : nullptr;
    if (context == nullptr)
    {
        return;
    }
    if (identifier >= ActionMonitor::kFirstParameterVariable &&
        identifier < ActionMonitor::kFirstParameterVariable + ActionMonitor::kParameterCount)
    {
        context->parameters[identifier - ActionMonitor::kFirstParameterVariable] = value;
    }
    else if (identifier == ActionMonitor::kReturnValueVariable)
    {
        // Through a copy: a reference naming no variable keeps no trace of the write.
        ValueReference target = context->returnValue;
        target.Set(value, pool);
    }
}
} // namespace Tvr
