/*
 * Finds the dialog component on a target object and gives it one of four commands, picked by the
 * mode. The choice number matters only to the select command and the label only to the jump
 * command, and the editor conditions follow the same split. Run ends without a message if the
 * object or its component cannot be found.
 */
#include "engine/actions/DialogAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/actions/ObjectActionSupport.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionValues.h"
#include "engine/sequence/DialogFlowControl.h"

#include <cmath>
#include <string>

namespace Tvr
{
namespace
{

// A mode's number is its place in this list. The two condition arrays below hold such numbers, 0
// for the choice and 1 for the label, so a change of order here has to be carried into them.
const char* const kModes[] = {"Select Choice", "Jump to Label", "Start Dialog", "Pause Dialog"};
const int32_t kWhenChoice[] = {0};
const int32_t kWhenLabel[] = {1};
} // namespace

const SettingTable<DialogAction>& DialogAction::Settings()
{
    using Self = DialogAction;
    using Row = SettingRow<Self>;
    static const Row rows[] = {
        Setting<&Self::mTarget>("TGTO").Shown("Target Object", FieldType::ObjectReference),
        Setting<&Self::mMode>("ACTN", SelectChoice).Choices("Action", kModes),
        Setting<&Self::mChoice>("BRCH").Shown("Choice", FieldType::Integer).When("ACTN", kWhenChoice),
        // No label is written or shown while it is empty; a record without one keeps the label, and an
        // edit that sends no text keeps it too.
        NonEmptyTextSetting<&Self::mLabel>("LABL")
            .Shown("Label", FieldType::String)
            .When("ACTN", kWhenLabel)
            .Resets([](Self& kind, const Row&) { kind.mLabel.Clear(); })
            .Reads(
                [](Self& kind, const Row&, const SettingIO& io, int index)
                {
                    std::string text;
                    if (index >= 0 && io.archive->ReadString(index, text))
                    {
                        // Going through SetLabel gives loaded text the same treatment as text set
                        // from code.
                        kind.SetLabel(text.c_str());
                    }
                })
            .Shows(
                [](const Self& kind, const Row&, FieldInstance& field, int) {
                    // Empty text is passed on as null, so a cleared label and an empty one look
                    // the same to the editor.
                    field.value.text =
                        kind.mLabel.Valid() && kind.mLabel->Length() > 0 ? kind.mLabel->CString() : nullptr;
                })
            .Applies(ApplyTextThroughSetter<&Self::SetLabel>),
    };
    static const SettingTable<Self> table(ActionFacts(kType), rows);
    return table;
}

int32_t DialogAction::ChoiceIndex() const
{
    // The fraction is dropped towards zero: 2.9 gives choice 2 and -0.5 gives choice 0.
    const double value = std::trunc(mChoice.Get(GetPool()));
    // Out of the int range (or not a number) names no choice; -1 is ignored like any negative choice.
    if (!(value >= -2147483648.0 && value <= 2147483647.0))
    {
        // The test above is written as a negated range because comparisons with a NaN are false,
        // which brings it here too. Casting such values to an integer would be undefined.
        return -1;
    }
    return static_cast<int32_t>(value);
}

void DialogAction::Run()
{
    const Handle<GameObject> object = ResolveGameObjectReference(mTarget);
    if (!object.Valid())
    {
        return;
    }
    const Handle<GameComponent> component = object->GetComponentOfType(static_cast<uint32_t>(MakeTypeID("DGFL")));
    // The lookup goes by type code, so the cast confirms the class. A missing component and one of
    // another class both end as null and meet in one test.
    DialogFlowControl* dialog = component.Valid() ? dynamic_cast<DialogFlowControl*>(component.Get()) : nullptr;
    if (dialog == nullptr)
    {
        return;
    }
    switch (mMode)
    {
    case SelectChoice:
        dialog->SelectBranchOption(ChoiceIndex());
        break;
    case JumpToLabel:
        // A label that was never set or was cleared is passed as null, so JumpToLabel has to
        // accept that.
        dialog->JumpToLabel(mLabel.Valid() ? mLabel->CString() : nullptr);
        break;
    case StartDialog:
        dialog->SetRunning(true);
        break;
    case PauseDialog:
        dialog->SetRunning(false);
        break;
    default:
        // A mode outside the four known values leaves the dialog untouched.
        break;
    }
}

void DialogAction::SetLabel(const char* label)
{
    if (label == nullptr)
    {
        // Null removes the text object altogether, whereas an empty string is stored as text. The
        // settings row treats both as no label.
        mLabel.Clear();
        return;
    }
    SetText(mLabel, label, GetPool());
}

Handle<StringObject> DialogAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const char* name = GetGameObjectReferenceName(mTarget);
    switch (mMode)
    {
    case SelectChoice:
        // Uses the same conversion as Run, so the number shown is the one that would be sent: 2.9
        // appears as 2 and 3000000000 as -1.
        summary->Format("Select choice %d from dialog %s.", static_cast<int>(ChoiceIndex()), name);
        break;
    case JumpToLabel:
        summary->Format("Jump to label %s in dialog %s.", mLabel.Valid() ? mLabel->CString() : "(none)", name);
        break;
    case StartDialog:
        summary->Format("Start dialog %s.", name);
        break;
    case PauseDialog:
        summary->Format("Pause dialog %s.", name);
        break;
    default:
        // An unknown mode writes nothing, so the summary keeps the text it already had.
        break;
    }
    return summary;
}
} // namespace Tvr
