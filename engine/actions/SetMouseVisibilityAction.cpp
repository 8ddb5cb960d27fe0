#include "engine/actions/SetMouseVisibilityAction.h"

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

const char* const kChoices[] = {"Show Mouse", "Hide Mouse"};
} // namespace

const SettingTable<SetMouseVisibilityAction>& SetMouseVisibilityAction::Settings()
{
    using Self = SetMouseVisibilityAction;
    // The entry's own byte is the visible flag.
    static const SettingRow<Self> rows[] = {
        PayloadFlagChoiceSetting<&Self::mVisible>("SMVA", "Cursor Visibility", kChoices),
    };
    static const SettingTable<Self> table(WithPayloadEntry(ActionFacts(kType)), rows);
    return table;
}

void SetMouseVisibilityAction::Run()
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<InputManager> input = root.Valid() ? root->GetInputManager() : Handle<InputManager>();
    if (input.Valid())
    {
        // The host reads the flag and hides the system cursor while it is over the stage.
        input->SetMouseVisibility(mVisible != 0);
    }
}

Handle<StringObject> SetMouseVisibilityAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Set(mVisible != 0 ? "Show Mouse" : "Hide Mouse");
    return summary;
}
} // namespace Tvr
