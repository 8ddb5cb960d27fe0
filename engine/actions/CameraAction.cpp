/*
 * Supplies the settings and summary of an action that has no effect at run time; its one settings
 * row is a notice pointing the author to the camera component.
 */
#include "engine/actions/CameraAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"

namespace Tvr
{
const SettingTable<CameraAction>& CameraAction::Settings()
{
    static const SettingRow<CameraAction> rows[] = {
        Decoration<CameraAction>("CMWS", "Deprecated", FieldType::Label)
            .Shows(
                [](const CameraAction&, const SettingRow<CameraAction>&, FieldInstance& field, int)
                {
                    // The text is a string literal, which lives as long as the program, so the
                    // field may keep the pointer after this callback returns.
                    field.value.text = "This action is no longer used.  Use the Camera component to animate the "
                                       "camera instead.";
                }),
    };
    static const SettingTable<CameraAction> table(WithResetBeforeRead(ActionFacts(MakeTypeID("ATCM"))), rows);
    return table;
}

Handle<StringObject> CameraAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Set("Does nothing. Use Camera component instead.");
    return summary;
}
} // namespace Tvr
