/*
 * Polls the target's text box and lets the sequence go on once its current page is complete.
 * Complete goes from the stored reference to the object, to its text box component and then to the
 * text interface, and keeps nothing between calls.
 */
#include "engine/actions/WaitForText.h"

#include "engine/actions/ActionKinds.h"
#include "engine/actions/TextBoxAccess.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionValues.h"
#include "engine/sequence/TextBoxControl.h"

namespace Tvr
{
const SettingTable<WaitForText>& WaitForText::Settings()
{
    static const SettingRow<WaitForText> rows[] = {
        TargetSetting("TARG", "Target text box"),
    };
    static const SettingTable<WaitForText> table(ActionFacts(kType), rows);
    return table;
}

bool WaitForText::Complete()
{
    const Handle<GameComponent> box = FindTextBoxComponent(ResolveGameObjectReference(mTarget));
    const TextBoxControl* text = AsTextBox(box);
    // A lookup that fails ends in a null here, which counts as finished so that the sequence isn't
    // stuck. The null test must stay first, as it guards the call after it.
    return text == nullptr || text->CurrentPageComplete();
}

Handle<StringObject> WaitForText::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Wait for %s to finish typing.", GetGameObjectReferenceName(mTarget));
    return summary;
}
} // namespace Tvr
