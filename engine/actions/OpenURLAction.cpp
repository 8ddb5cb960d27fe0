#include "engine/actions/OpenURLAction.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/game/Device.h"
#include "engine/sequence/ActionValues.h"

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ATOU");
constexpr int32_t kTypeURL = MakeTypeID("URL!");

const FieldInfo kFields[] = {
    MakeField(kTypeURL, "URL", FieldType::String),
};
const StructDescription sDescription = {kType, "Open URL", "Opens a web browser with a specific URL.", 1, kFields};
const ActionDescription sInfo = {1, &sDescription, 8};
} // namespace

OpenURLAction::OpenURLAction() : Action(kType, sInfo) {}

void OpenURLAction::Init()
{
    URL();
    MakeFields(sDescription);
}

Handle<StringObject>& OpenURLAction::URL()
{
    if (!mURL.Valid())
    {
        mURL = StringObject::CreateFromCString("", GetPool());
    }
    return mURL;
}

const char* OpenURLAction::GetURL() const
{
    return mURL.Valid() ? mURL->CString() : "";
}

void OpenURLAction::SetURL(const char* url)
{
    URL()->Set(url != nullptr ? url : "");
}

void OpenURLAction::Run()
{
    if (GetURL()[0] == '\0')
    {
        return;
    }
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<Device> device = root.Valid() ? root->GetDevice() : Handle<Device>();
    if (device.Valid())
    {
        // The device refuses and logs anything but an http or https address.
        device->OpenURL(GetURL());
    }
}

FieldInstance* OpenURLAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (FieldInstance* url = FindField(fields, sDescription, kTypeURL))
    {
        url->value.text = GetURL();
    }
    return FieldsForInfo(duplicate);
}

void OpenURLAction::UpdateInfo(const FieldInstance* fields)
{
    if (!CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    const FieldInstance* url = FindField(fields, sDescription, kTypeURL);
    if (url != nullptr && url->value.text != nullptr)
    {
        SetURL(url->value.text);
    }
}

void OpenURLAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry >= 0 && GetURL()[0] != '\0')
    {
        CopyStringToArchive(archive, kTypeURL, GetURL(), entry);
    }
}

void OpenURLAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const int url = archive->FindChildIDByType(kTypeURL, entry);
    if (url >= 0 && archive->GetLength(url) > 0)
    {
        archive->ReadString(url, URL());
    }
}

Handle<StringObject> OpenURLAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Open %s", GetURL()[0] != '\0' ? GetURL() : "????");
    return summary;
}
} // namespace Tvr
