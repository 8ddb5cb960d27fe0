#include "engine/actions/SetTextAction.h"

#include "engine/actions/TextBoxAccess.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/data/TextDatabase.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionValues.h"
#include "engine/sequence/TextBoxControl.h"

#include <cstring>

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ATST");
constexpr int32_t kFieldWait = MakeTypeID("WAIT");
constexpr int32_t kFieldTarget = MakeTypeID("STTB");
constexpr int32_t kFieldKey = MakeTypeID("STKY");
constexpr int32_t kFieldText = MakeTypeID("STTX");
constexpr int32_t kTagKey = MakeTypeID("STTI");

struct Record
{
    uint64_t target = 0;
    uint8_t wait = 0;
    uint8_t padding[7] = {};
};
static_assert(sizeof(Record) == 16);

// Not const: Describe points the key suggestions at the current text database's keys.
FieldInfo sFields[] = {
    MakeField(kFieldWait, "", FieldType::Boolean),
    MakeField(kFieldTarget, "Target text box", FieldType::ObjectReference),
    MakeField(kFieldKey, "Text key", FieldType::AutocompleteString),
    MakeField(kFieldText, "Text", FieldType::MultilineString),
};
const StructDescription sDescription = {kType, "Set Text", "Displays text in a text box.", 4, sFields};
const ActionDescription sInfo = {2, &sDescription, 3};
} // namespace

SetTextAction::SetTextAction() : Action(kType, sInfo) {}

void SetTextAction::Init()
{
    mKey.clear();
    mTarget = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mWait = 0;
    MakeFields(sDescription);
}

void SetTextAction::Run()
{
    const Handle<GameComponent> box = FindTextBoxComponent(ResolveGameObjectReference(mTarget));
    if (TextBoxControl* text = AsTextBox(box))
    {
        ShowTextKey(*this, *text, mKey);
    }
}

bool SetTextAction::Complete()
{
    if (mWait != 1)
    {
        return true;
    }
    const Handle<GameComponent> box = FindTextBoxComponent(ResolveGameObjectReference(mTarget));
    const TextBoxControl* text = AsTextBox(box);
    return text == nullptr || text->AllTextShown();
}

FieldInstance* SetTextAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    if (FieldInstance* wait = FindField(fields, sDescription, kFieldWait))
    {
        wait->value.boolean = mWait == 1;
    }
    if (FieldInstance* target = FindField(fields, sDescription, kFieldTarget))
    {
        target->value.objectID = GetObjectIDFromReference(mTarget, GetPool());
    }
    if (FieldInstance* key = FindField(fields, sDescription, kFieldKey))
    {
        key->value.text = mKey.c_str();
    }
    if (FieldInstance* text = FindField(fields, sDescription, kFieldText))
    {
        const Handle<TextDatabase> database = FindCurrentTextDatabase(GetPool());
        const char* stored = database.Valid() ? database->GetText(mKey.c_str()) : nullptr;
        text->value.text = stored != nullptr ? stored : "";
    }
    return FieldsForInfo(duplicate);
}

void SetTextAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    if (const FieldInstance* wait = FindField(fields, sDescription, kFieldWait))
    {
        mWait = wait->value.boolean ? 1 : 0;
    }
    if (const FieldInstance* target = FindField(fields, sDescription, kFieldTarget))
    {
        SetGameObjectReferenceFromObjectID(mTarget, target->value.objectID);
    }
    const FieldInstance* keyField = FindField(fields, sDescription, kFieldKey);
    const FieldInstance* textField = FindField(fields, sDescription, kFieldText);
    const std::string key = keyField != nullptr && keyField->value.text != nullptr ? keyField->value.text : "";
    const char* text = textField != nullptr ? textField->value.text : nullptr;
    // Editing the text of the key shown writes it into the database; editing the key only picks another.
    if (!key.empty() && text != nullptr && text[0] != '\0' && key == mKey)
    {
        const Handle<TextDatabase> database = FindCurrentTextDatabase(GetPool());
        if (database.Valid())
        {
            database->SetText(key.c_str(), text);
        }
    }
    if (keyField != nullptr)
    {
        mKey = key;
    }
}

const ActionDescription* SetTextAction::Describe()
{
    const Handle<TextDatabase> database = FindCurrentTextDatabase(GetPool());
    const bool hasKeys = database.Valid() && !database->GetKeyList().empty();
    sFields[2].choices = hasKeys ? database->GetKeyList().data() : nullptr;
    sFields[2].choiceCount = hasKeys ? static_cast<int32_t>(database->GetKeyList().size()) : 0;
    return &sInfo;
}

void SetTextAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    Record record;
    record.target = mTarget.Valid() ? mTarget->GetValue() : 0;
    record.wait = mWait;
    const int entry = AddActionEntry(archive, kType, parent, record);
    if (entry >= 0 && !mKey.empty())
    {
        archive->Add(kTagKey, entry, mKey.c_str(), mKey.size() + 1, true);
    }
}

void SetTextAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0 || entry >= archive->GetEntryCount())
    {
        return;
    }
    uint64_t target = 0;
    uint8_t wait = 0;
    // A record too short for its two fields is damaged and read as nothing.
    if (!archive->ReadValue(entry, target) || !archive->ReadValue(entry, wait, 8))
    {
        return;
    }
    if (!mTarget.Valid())
    {
        mTarget = GameObjectReference::CreateMonitoredReference(0, GetPool());
    }
    mTarget->SetValue(target);
    mWait = wait;
    std::string key;
    const int child = archive->FindChildIDByType(kTagKey, entry);
    if (child >= 0)
    {
        archive->ReadString(child, key);
    }
    mKey = key;
}

Handle<StringObject> SetTextAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Set %s text to %s ", GetGameObjectReferenceName(mTarget), mKey.c_str());
    return summary;
}
} // namespace Tvr
