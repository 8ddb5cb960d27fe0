/*
 * Runs a sub-sequence for the rows of a list or the children of an object, storing a one-based
 * index in a variable before each start. Run starts the first item and hands over to Update, which
 * moves on past items that finish at once and otherwise returns until a later call finds the
 * sequence idle. mPosition is the zero-based item in progress, or -1 when there is none. In child
 * mode the child's identifier also travels as the current object of the monitor's context.
 */
#include "engine/actions/RepeatForEachAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/sequence/ActionValues.h"

#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/data/ListDatabase.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/sequence/ActionSequence.h"

namespace Tvr
{
namespace
{
// Named because the settings rows and the field lookups in Init must use the same tags.
constexpr int32_t kRPVA = MakeTypeID("RPVA");
constexpr int32_t kRPAT = MakeTypeID("RPAT");
constexpr const char* kLabel = "Repeat For Each";

const char* const kModes[] = {"Repeat for each item in a list", "Repeat for each child under an object"};
// The mode numbers under which the list row and the parent row apply; Run and Update test for the
// same 0 and 1.
const int32_t kListMode[] = {0};
const int32_t kChildMode[] = {1};

} // namespace

const SettingTable<RepeatForEachAction>& RepeatForEachAction::Settings()
{
    using Self = RepeatForEachAction;
    static const SettingRow<Self> rows[] = {
        Setting<&Self::mWait>("WAIT", 1).Shown("", FieldType::Boolean).Flags(kSettingLowBit),
        Setting<&Self::mMode>("MODE").Choices("Mode", kModes).WrittenAt(3),
        ListReferenceSetting<&Self::mList>("RPLT")
            .Shown("List to run on", FieldType::ListReference)
            .When("MODE", kListMode)
            .WrittenAt(2),
        Setting<&Self::mParentObject>("RPOB")
            .Shown("Parent object", FieldType::ObjectReference)
            .When("MODE", kChildMode)
            .WrittenAt(4),
        ResultVariableSetting<&Self::mIndexVariable>(kRPVA)
            .Shown("Variable to store current index", FieldType::Float)
            .WrittenAt(1),
        SequenceField<&Self::mSequence>(kRPAT, "Actions to run"),
        // A record without the sequence keeps it.
        ActionSequencesSetting<Self, &Self::mSequence>("ACTN").Flags(kSettingKeepWhenMissing).WrittenAt(5),
    };
    static const SettingTable<Self> table(ActionFacts(kType), rows);
    return table;
}

void RepeatForEachAction::Init()
{
    // Must come before the field update below, which reads the new sequence's unique ID.
    mSequence = ActionSequence::Create(GetPool());
    ActionKind::Init();
    mPosition = -1;
    const StructDescription& description = *Settings().Description();
    if (FieldInstance* fields = FieldsForInfo(false))
    {
        // Both lookups are dereferenced untested, so their tags have to remain rows of the
        // settings table.
        FindField(fields, description, kRPVA)->valueMode = 2;
        FindField(fields, description, kRPAT)->value.identifier = mSequence->GetUniqueID();
    }
}

bool RepeatForEachAction::SubSequenceRunning() const
{
    return mSequence.Valid() && mSequence->GetCurrentIndex() != -1;
}

void RepeatForEachAction::Run()
{
    // Cleared first, so when nothing can be started (no monitor, no parent, an empty list) the
    // position stays at -1 and the action does not wait for items.
    mPosition = -1;
    Handle<ActionMonitor> monitor = FindActionMonitor(GetPool());
    if (monitor.Valid() && mMode == 1)
    {
        const Handle<GameObject> parent = ResolveGameObjectReference(mParentObject);
        if (parent.Valid() && parent->GetChildCount() > 0 && parent->GetChildren()[0].Valid())
        {
            mPosition = 0;
            mIndexVariable.Set(1.0, GetPool());
            const ActionMonitor::ActionContext* running = monitor->GetRunningContext();
            // Starts from a copy of the running context so that only the current object differs
            // for the sub-sequence; with none running, a default context is used.
            ActionMonitor::ActionContext context = running != nullptr ? *running : ActionMonitor::ActionContext();
            context.currentObject = parent->GetChildren()[0]->GetPersistentIdentifier();
            monitor->RunActionWithCustomContext(mSequence, kLabel, context);
        }
    }
    else if (monitor.Valid() && mMode == 0)
    {
        Handle<ListDatabase> database = mList.GetSourceDatabase(GetPool());
        if (database.Valid() && database->GetListRowCount(mList.mList) > 0)
        {
            mPosition = 0;
            mIndexVariable.Set(1.0, GetPool());
            monitor->RunActionWithCurrentContext(mSequence, kLabel);
        }
    }
    // Lets the following items start in this same call when the first one has already finished.
    Update();
}

void RepeatForEachAction::Update()
{
    if (SubSequenceRunning() || mPosition < 0)
    {
        return;
    }
    Handle<ActionMonitor> monitor = FindActionMonitor(GetPool());
    if (!monitor.Valid())
    {
        // Gives up the remaining items; with the position left as it was, Complete would stay
        // false.
        mPosition = -1;
        return;
    }
    if (mMode == 0)
    {
        Handle<ListDatabase> database = mList.GetSourceDatabase(GetPool());
        // Counted once per call, so rows that a sequence adds or removes while finishing at once
        // do not change this pass.
        const int rows = database.Valid() ? database->GetListRowCount(mList.mList) : 0;
        // With three rows, Run has started position 0. Positions 1 and 2 follow here with indices
        // 2 and 3, then position 3 reaches the row count and becomes -1, which ends the loop.
        while (!SubSequenceRunning() && mPosition >= 0)
        {
            ++mPosition;
            if (mPosition >= rows)
            {
                mPosition = -1;
                continue;
            }
            mIndexVariable.Set(static_cast<double>(mPosition) + 1.0, GetPool());
            monitor->RunActionWithCurrentContext(mSequence, kLabel);
        }
        return;
    }
    // Any other mode has no items to walk, so the loop is closed instead of staying open.
    if (mMode != 1)
    {
        mPosition = -1;
        return;
    }
    // Resolved once per call; a parent that no longer resolves ends the loop in the else branch
    // below.
    const Handle<GameObject> parent = ResolveGameObjectReference(mParentObject);
    const ActionMonitor::ActionContext* running = monitor->GetRunningContext();
    // One copy serves the whole pass, with only currentObject replaced for each child.
    ActionMonitor::ActionContext context = running != nullptr ? *running : ActionMonitor::ActionContext();
    while (!SubSequenceRunning() && mPosition >= 0)
    {
        ++mPosition;
        // The child list is read anew each time: the sub-sequence may add or remove children.
        if (parent.Valid() && mPosition < parent->GetChildCount())
        {
            const Handle<GameObject> child = parent->GetChildren()[static_cast<size_t>(mPosition)];
            mIndexVariable.Set(static_cast<double>(mPosition) + 1.0, GetPool());
            // An empty child handle still gets its iteration, with 0 as the current object.
            context.currentObject = child.Valid() ? child->GetPersistentIdentifier() : 0;
            monitor->RunActionWithCustomContext(mSequence, kLabel, context);
        }
        else
        {
            mPosition = -1;
        }
    }
}

// An item that has finished but has no successor yet leaves the position at 0 or above, so the
// action stays open until Update has found the end.
bool RepeatForEachAction::Complete()
{
    return !SubSequenceRunning() && mPosition == -1;
}

Handle<StringObject> RepeatForEachAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    // The general text is set on the first call only; later, when no name is found below, the
    // summary is left as it stands.
    if (!mSummaryMade)
    {
        mSummaryMade = true;
        summary->Set("Repeat for each list element or object child");
    }
    if (mMode == 0)
    {
        Handle<ListDatabase> database = mList.mList != 0 ? mList.GetSourceDatabase(GetPool()) : Handle<ListDatabase>();
        const char* name = database.Valid() ? database->GetListName(mList.mList) : nullptr;
        if (name != nullptr)
        {
            summary->Format("Repeat for each element in %s", name);
        }
        return summary;
    }
    const Handle<GameObject> parent = ResolveGameObjectReference(mParentObject);
    if (parent.Valid())
    {
        summary->Format("Repeat for each child in %s", parent->GetName()->CString());
    }
    return summary;
}
} // namespace Tvr
