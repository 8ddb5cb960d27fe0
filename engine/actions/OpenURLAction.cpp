/*
 * Keeps one address as text, edited through the settings table or SetURL, and passes it to the
 * device when run. Reads go through GetURL, which turns a missing string into "", so Run and
 * GetSummary need to test just the first character.
 */
#include "engine/actions/OpenURLAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/actions/ObjectActionSupport.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/game/Device.h"
#include "engine/sequence/ActionValues.h"

namespace Tvr
{
const SettingTable<OpenURLAction>& OpenURLAction::Settings()
{
    using Row = SettingRow<OpenURLAction>;
    // An empty or missing entry keeps the address; so does a field without text.
    static const Row rows[] = {
        NonEmptyTextSetting<&OpenURLAction::mURL>("URL!")
            .Shown("URL", FieldType::String)
            .Flags(kSettingKeepWhenMissing)
            .Applies(ApplyTextThroughSetter<&OpenURLAction::SetURL>),
    };
    static const SettingTable<OpenURLAction> table(ActionFacts(kType), rows);
    return table;
}

void OpenURLAction::Init()
{
    // Creates the string in the action's own pool before the base class is initialised; if it
    // already exists, it is emptied instead.
    SetText(mURL, "", GetPool());
    ActionKind::Init();
}

const char* OpenURLAction::GetURL() const
{
    return mURL.Valid() ? mURL->CString() : "";
}

void OpenURLAction::SetURL(const char* url)
{
    SetText(mURL, url, GetPool());
}

void OpenURLAction::Run()
{
    if (GetURL()[0] == '\0')
    {
        return;
    }
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    // A missing root yields an empty device handle, so the single test below covers both cases and
    // the run ends without effect.
    Handle<Device> device = root.Valid() ? root->GetDevice() : Handle<Device>();
    if (device.Valid())
    {
        // The device refuses and logs anything but an http or https address.
        device->OpenURL(GetURL());
    }
}

Handle<StringObject> OpenURLAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Open %s", GetURL()[0] != '\0' ? GetURL() : "????");
    return summary;
}
} // namespace Tvr
