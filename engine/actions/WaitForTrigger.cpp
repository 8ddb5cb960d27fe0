/*
 * Waits until no matching trigger sequence is running on the target. Complete first settles the
 * cases with nothing to watch, then collects the components that can own such sequences, and
 * finally looks for one that is running. The mode picks both the interface collected and the test
 * applied, so the two branches on it have to agree. The name matters in mode 1 only, and may be
 * absent altogether, which is different from being empty.
 */
#include "engine/actions/WaitForTrigger.h"

#include "engine/actions/ActionKinds.h"
#include "engine/actions/ObjectActionSupport.h"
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

// The position in this list is the stored mode: 0 for Triggers, 1 for Named Triggers.
const char* const kModeChoices[] = {"Triggers", "Named Triggers"};
// Ties the name row to mode 1, so it must follow any reordering of the choices above.
const int32_t kNamedMode[] = {1};

// An index of zero or more means the sequence is at one of its actions. An empty handle counts as
// not running.
bool Running(const Handle<ActionSequence>& sequence)
{
    return sequence.Valid() && sequence->GetCurrentIndex() >= 0;
}
} // namespace

const SettingTable<WaitForTrigger>& WaitForTrigger::Settings()
{
    using Row = SettingRow<WaitForTrigger>;
    static const Row rows[] = {
        TargetSetting("TARG", "Target"),
        IncludeChildrenSetting<&WaitForTrigger::mIncludeChildren>("SRCH"),
        Setting<&WaitForTrigger::mMode>("MODE").Choices("Wait for", kModeChoices),
        // A never-named action has no name string at all and writes no entry; a record without one
        // clears the name.
        CustomSetting<WaitForTrigger>("NAME")
            .Shown("Trigger name", FieldType::String)
            .When("MODE", kNamedMode)
            .Resets([](WaitForTrigger& kind, const Row&) { kind.mName = Handle<StringObject>(); })
            .Writes(
                [](const WaitForTrigger& kind, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                {
                    if (!kind.mName.Valid())
                    {
                        return -1;
                    }
                    // The added 1 includes the terminating zero in the stored bytes, so a
                    // four-letter name takes five.
                    return io.archive->Add(tag, parent, kind.mName->CString(),
                                           static_cast<size_t>(kind.mName->Length()) + 1, true);
                })
            .Reads(
                [](WaitForTrigger& kind, const Row&, const SettingIO& io, int index)
                {
                    if (index < 0)
                    {
                        kind.mName = Handle<StringObject>();
                        return;
                    }
                    std::string text;
                    io.archive->ReadString(index, text);
                    // Makes a new string in the pool being read into instead of changing the one
                    // held before.
                    kind.mName = StringObject::CreateFromStdString(text, io.pool);
                })
            .Shows(ShowText<&WaitForTrigger::mName>)
            .Applies(ApplyTextThroughSetter<&WaitForTrigger::SetName>),
    };
    static const SettingTable<WaitForTrigger> table(ActionFacts(kType), rows);
    return table;
}

void WaitForTrigger::SetName(const char* name)
{
    // An empty string is not null, so it takes the other branch and does not clear the name the
    // way null does.
    if (name == nullptr)
    {
        mName = Handle<StringObject>();
    }
    else
    {
        SetText(mName, name, GetPool());
    }
}

bool WaitForTrigger::Complete()
{
    const Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    // A mode outside 0 and 1 has no components to look for, so it ends the wait just as a missing
    // target does.
    if (!target.Valid() || (mMode != 0 && mMode != 1))
    {
        return true;
    }
    // A never-named command watch has nothing to look for.
    if (mMode == 1 && !mName.Valid())
    {
        return true;
    }
    // The components are gathered first and tested afterwards, which keeps the walk over the
    // objects apart from the decision.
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
            // The list holds plain component handles, so the interface has to be recovered by a
            // cast before its methods can be called.
            const auto* receiver = dynamic_cast<const EventReceiverScript*>(component.Get());
            // Receivers of other events are collected too. Only those for the trigger event count,
            // and a receiver running for another event does not hold the wait.
            if (receiver != nullptr && receiver->GetEventType() == EventReceiverScript::kTriggerEvent &&
                Running(receiver->GetActions()))
            {
                return false;
            }
        }
        else
        {
            const auto* library = dynamic_cast<const NamedActionLibrary*>(component.Get());
            // The name can be used without a test here because mode 1 without a name has already
            // returned. The library is asked for the sequence of that name, and a lookup giving an
            // empty handle counts as not running.
            if (library != nullptr && Running(library->GetAction(mName->CString())))
            {
                return false;
            }
        }
    }
    // Reached only when no match is running, which includes the case where none was found. A
    // trigger that has not started yet therefore doesn't hold the sequence.
    return true;
}

Handle<StringObject> WaitForTrigger::GetSummary()
{
    std::string namePart;
    if (mName.Valid() && mMode == 1)
    {
        // The part ends in a space because the formats below join it straight to "in". With the
        // name Open and a target called Door the text reads "Wait for trigger named 'Open' in Door
        // to complete."
        namePart = std::string("named '") + mName->CString() + "' ";
        // The fixed text around the name takes 9 bytes, so names of up to 118 bytes fit whole and
        // longer ones are cut.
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
