/*
 * Reads one virtual axis from the input manager and stores its value in a variable. The axis is
 * held by identifier, with 0 for none, and is turned into a list position only when an editor
 * field is filled or applied. Describe collects the axis names into this instance and points a
 * description shared by the whole class at them, so the list belongs to the latest caller.
 * Shutdown withdraws the list only if it is still this instance's own.
 */
#include "engine/actions/ControllerAxisAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/game/InputManager.h"
#include "engine/sequence/ActionValues.h"

namespace Tvr
{
namespace
{
constexpr int32_t kTypeAXIS = MakeTypeID("AXIS");
constexpr int32_t kTypeVALU = MakeTypeID("VALU");

// A missing root gives an invalid handle, so callers have a single handle to test.
Handle<InputManager> InputOf(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetInputManager() : Handle<InputManager>();
}
} // namespace

const SettingTable<ControllerAxisAction>& ControllerAxisAction::Settings()
{
    using Self = ControllerAxisAction;
    using Row = SettingRow<Self>;
    static const Row rows[] = {
        // The axis is kept by its identifier and shown by its place in the project's list. A record without
        // it is read as nothing at all, the variable included.
        Setting<&Self::mAxis>(kTypeAXIS)
            .Shown("Axis", FieldType::StringList)
            .Reads(
                [](Self& kind, const Row& self, const SettingIO& io, int index)
                {
                    // Returning here skips the variable as well, so both members keep their
                    // values.
                    if (index < 0)
                    {
                        return;
                    }
                    // A custom reader replaces the standard one, so the standard one is taken from
                    // a fresh row and called by hand.
                    Setting<&Self::mAxis>(kTypeAXIS).read(kind, self, io, index);
                    // The variable's row in the table has no reader, which makes this the only
                    // place where it is loaded. Its row is still passed along as the description
                    // of the setting.
                    const Row* target = Settings().Find(kTypeVALU);
                    // The variable is a child of the action's entry and not of the axis entry,
                    // hence the search from io.entry and not from index.
                    Setting<&Self::mTarget>(kTypeVALU).read(kind, *target, io,
                                                            io.archive->FindChildIDByType(kTypeVALU, io.entry));
                })
            .Shows(
                [](const Self& kind, const Row&, FieldInstance& field, int pool)
                {
                    Handle<InputManager> input = InputOf(pool);
                    // Position 0 is shown both for the first axis and when no axis or no input
                    // manager is there.
                    field.value.integer =
                        kind.mAxis != 0 && input.Valid() ? input->GetVirtualAxisIndexByID(kind.mAxis) : 0;
                })
            .Applies(
                [](Self& kind, const Row&, const FieldInstance& field, int pool)
                {
                    Handle<InputManager> input = InputOf(pool);
                    // Without an input manager the position cannot be turned into an identifier,
                    // and the action is left with no axis.
                    kind.mAxis = input.Valid() ? input->GetVirtualAxisIDByIndex(field.value.integer) : 0;
                }),
        Setting<&Self::mTarget>(kTypeVALU).Shown("Store in variable", FieldType::Float).Reads(nullptr),
    };
    static const SettingTable<Self> table(ActionFacts(kType), rows);
    return table;
}

void ControllerAxisAction::Init()
{
    ActionKind::Init();
    // The target must name a variable: the editor offers no literal for it.
    if (FieldInstance* target = FindField(FieldsForInfo(false), *Settings().Description(), kTypeVALU))
    {
        target->valueMode = 2;
    }
}

// The description handed out by Describe, its axis choices pointed at the project's names each time.
static ActionDescriptionCopy<ControllerAxisAction>& DescribedCopy()
{
    // One copy serves all instances in all pools, so a later Describe replaces the choices an
    // earlier one put in.
    static ActionDescriptionCopy<ControllerAxisAction> description;
    return description;
}

void ControllerAxisAction::Shutdown()
{
    FieldInfo* axis = DescribedCopy().Field(kTypeAXIS);
    // Comparing the pointers tells whether the list is still this instance's. If A describes and
    // then B does, A's shutdown finds B's pointer and leaves it, and B's shutdown clears it. The
    // test for an empty list comes first because data() of an empty vector identifies nothing.
    if (axis != nullptr && !mAxisNamePointers.empty() && axis->choices == mAxisNamePointers.data())
    {
        axis->choices = nullptr;
        axis->choiceCount = 0;
    }
    Action::Shutdown();
}

void ControllerAxisAction::Run()
{
    if (mAxis == 0)
    {
        // The variable keeps its former value; it is not set to zero.
        return;
    }
    Handle<InputManager> input = InputOf(GetPool());
    if (input.Valid())
    {
        mTarget.Set(static_cast<double>(input->GetVirtualAxis(mAxis)), GetPool());
    }
}

const ActionDescription* ControllerAxisAction::Describe()
{
    // This ends the strings an earlier description may point to, so names taken from one call must
    // not be used after the next.
    mAxisNames.clear();
    Handle<InputManager> input = InputOf(GetPool());
    const int count = input.Valid() ? input->GetVirtualAxisCount() : 0;
    for (int i = 0; i < count; ++i)
    {
        const InputManager::VirtualAxis axis = input->GetRegisteredVirtualAxis(input->GetVirtualAxisIDByIndex(i));
        // An axis without a name still takes a place, as an empty string. Skipping it would shift
        // the later names away from the indices the field stores.
        mAxisNames.push_back(axis.mName.Valid() ? axis.mName->GetStdString() : std::string());
    }
    mAxisNamePointers.clear();
    for (const std::string& name : mAxisNames)
    {
        // Pointers are taken only once all names are in. Growing the vector can move the strings,
        // and a short string may keep its text inside the object, so earlier pointers would go
        // stale.
        mAxisNamePointers.push_back(name.c_str());
    }
    if (FieldInfo* axisField = DescribedCopy().Field(kTypeAXIS))
    {
        axisField->choices = mAxisNamePointers.empty() ? nullptr : mAxisNamePointers.data();
        axisField->choiceCount = static_cast<int32_t>(mAxisNamePointers.size());
    }
    return DescribedCopy().Info();
}

Handle<StringObject> ControllerAxisAction::GetSummary()
{
    const char* axisName = "????";
    Handle<InputManager> input = InputOf(GetPool());
    // Declared outside the block so that its name handle lasts until Format has used the text
    // axisName points to.
    InputManager::VirtualAxis axis;
    if (mAxis != 0 && input.Valid())
    {
        axis = input->GetRegisteredVirtualAxis(mAxis);
        if (axis.mName.Valid() && axis.mName->Length() > 0)
        {
            axisName = axis.mName->CString();
        }
    }
    const char* variable = mTarget.IsLiteral() ? nullptr : mTarget.GetName(GetPool());
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Read %s into %s...", axisName, variable != nullptr && variable[0] != '\0' ? variable : "????");
    return summary;
}
} // namespace Tvr
