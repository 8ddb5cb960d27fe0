#include "engine/actions/PaginateTextAction.h"

#include "engine/actions/TextBoxAccess.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/ObjectMutex.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/data/TextDatabase.h"
#include "engine/game/InputManager.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionValues.h"
#include "engine/sequence/TextBoxControl.h"

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ATPG");
constexpr int32_t kFieldWait = MakeTypeID("WAIT");
constexpr int32_t kFieldTextBox = MakeTypeID("PTTB");
constexpr int32_t kFieldSetText = MakeTypeID("PTST");
constexpr int32_t kFieldKey = MakeTypeID("PTKY");
constexpr int32_t kFieldText = MakeTypeID("PTTX");
constexpr int32_t kFieldClickToContinue = MakeTypeID("PTCC");
constexpr int32_t kFieldBlockClicks = MakeTypeID("PTMC");

// The older form's record: text box at 0, wait at 8, click-to-continue at 16, block clicks at 24.
constexpr uint64_t kLegacyRecordSize = 25;

const int32_t kWhenSetText[] = {1};
// Not const: Describe points the key suggestions at the current text database's keys.
FieldInfo sFields[] = {
    MakeField(kFieldWait, "", FieldType::Boolean),
    MakeField(kFieldTextBox, "Target text box", FieldType::ObjectReference),
    MakeField(kFieldSetText, "Set text", FieldType::Boolean),
    MakeField(kFieldKey, "Text key", FieldType::AutocompleteString, nullptr, 0, kFieldSetText, kWhenSetText, 1),
    MakeField(kFieldText, "Text", FieldType::MultilineString, nullptr, 0, kFieldSetText, kWhenSetText, 1),
    MakeField(kFieldClickToContinue, "Click to continue object", FieldType::ObjectReference),
    MakeField(kFieldBlockClicks, "Block Clicks", FieldType::Boolean),
};
const StructDescription sDescription = {kType, "Paginate Text", "Manages multiple pages of text in a text box.", 7,
                                        sFields};
const ActionDescription sInfo = {2, &sDescription, 4};

uint64_t PersistentIdentifierOf(const Handle<GameObject>& object)
{
    return object.Valid() ? object->GetPersistentIdentifier() : 0;
}

bool ReadBit(const Archive& archive, int entry, int tag)
{
    uint8_t byte = 0;
    archive.ReadValue(archive.FindChildIDByType(tag, entry), byte);
    return (byte & 1u) != 0;
}

uint64_t ReadU64(const Archive& archive, int entry, int tag)
{
    uint64_t value = 0;
    archive.ReadValue(archive.FindChildIDByType(tag, entry), value);
    return value;
}
} // namespace

PaginateTextAction::PaginateTextAction() : Action(kType, sInfo) {}

void PaginateTextAction::Init()
{
    const int pool = GetPool();
    mKey.clear();
    mTextBox = GameObjectReference::CreateMonitoredReference(0, pool);
    mWait = 1;
    mComplete = 0;
    mClickToContinue = GameObjectReference::CreateMonitoredReference(0, pool);
    mBlockClicks = 0;
    mStartFrame = 0;
    mSetText = 0;
    MakeFields(sDescription);
}

void PaginateTextAction::Shutdown()
{
    ReleaseReceiver();
    Action::Shutdown();
}

void PaginateTextAction::ReleaseReceiver()
{
    if (!mHeld)
    {
        return;
    }
    mHeld = false;
    // The instance may already be gone when the action is destroyed with its pool.
    const Handle<InputManager> input = FindInputManager(GetPool());
    if (input.Valid())
    {
        input->RemoveExclusiveMouseReceiver(mHeldReceiver);
    }
}

void PaginateTextAction::ManualSetup(const Handle<GameObject>& textBox, const Handle<GameObject>& clickToContinue,
                                     bool wait, bool blockClicks)
{
    const int pool = GetPool();
    if (!mTextBox.Valid())
    {
        mTextBox = GameObjectReference::CreateMonitoredReference(0, pool);
    }
    if (!mClickToContinue.Valid())
    {
        mClickToContinue = GameObjectReference::CreateMonitoredReference(0, pool);
    }
    mTextBox->SetValue(PersistentIdentifierOf(textBox));
    mClickToContinue->SetValue(PersistentIdentifierOf(clickToContinue));
    mWait = wait ? 1 : 0;
    mBlockClicks = blockClicks ? 1 : 0;
}

void PaginateTextAction::ShowIndicator(bool visible)
{
    const Handle<GameObject> indicator = ResolveGameObjectReference(mClickToContinue);
    if (indicator.Valid())
    {
        indicator->SetEnabled(visible);
    }
}

void PaginateTextAction::Run()
{
    if (mSetText == 1)
    {
        const Handle<GameComponent> box = FindTextBoxComponent(ResolveGameObjectReference(mTextBox));
        if (TextBoxControl* text = AsTextBox(box))
        {
            ShowTextKey(*this, *text, mKey);
        }
    }
    mComplete = 0;
    ShowIndicator(false);
    mStartFrame = static_cast<int32_t>(GetCurrentFrameNumber(GetPool()));
    // A run that restarts the action before it completed gives back what the earlier run held, so that
    // the box never stays an exclusive receiver once the action is done.
    ReleaseReceiver();
    if (mBlockClicks == 1)
    {
        const Handle<InputManager> input = FindInputManager(GetPool());
        if (input.Valid())
        {
            mHeldReceiver = mTextBox.Valid() ? mTextBox->GetValue() : 0;
            input->AddExclusiveMouseReceiver(mHeldReceiver);
            mHeld = true;
        }
    }
}

void PaginateTextAction::Update()
{
    mComplete = 1;
    const Handle<GameObject> boxObject = ResolveGameObjectReference(mTextBox);
    if (!boxObject.Valid())
    {
        return;
    }
    const Handle<GameComponent> component = FindTextBoxComponent(boxObject);
    TextBoxControl* box = AsTextBox(component);
    if (box == nullptr)
    {
        ShowIndicator(false);
        return;
    }
    mComplete = 0;
    const int pool = GetPool();
    const Handle<InputManager> input = FindInputManager(pool);
    const uint64_t boxValue = mTextBox.Valid() ? mTextBox->GetValue() : 0;
    const bool advance = input.Valid() && (input->GetMouseButtonUp(boxValue) || input->GetKeyUp(Keycode::Space) ||
                                           input->GetKeyUp(Keycode::Return));
    bool indicator = false;
    if (advance && mStartFrame < static_cast<int32_t>(GetCurrentFrameNumber(pool)))
    {
        if (box->AllTextShown())
        {
            mComplete = 1;
            if (mBlockClicks == 1)
            {
                ReleaseReceiver();
            }
        }
        else if (!box->CurrentPageComplete())
        {
            box->SnapToEndOfPage();
            indicator = true;
        }
        else
        {
            box->SetPage(box->GetCurrentPage() + 1);
        }
    }
    if (box->CurrentPageComplete())
    {
        if (box->ShouldSkipToNextPage() && mComplete == 0)
        {
            box->SetPage(box->GetCurrentPage() + 1);
            indicator = false;
        }
        else
        {
            indicator = mComplete == 0;
        }
    }
    ShowIndicator(indicator);
}

FieldInstance* PaginateTextAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    const int pool = GetPool();
    if (FieldInstance* wait = FindField(fields, sDescription, kFieldWait))
    {
        wait->value.boolean = mWait != 0;
    }
    if (FieldInstance* block = FindField(fields, sDescription, kFieldBlockClicks))
    {
        block->value.boolean = mBlockClicks != 0;
    }
    if (FieldInstance* setText = FindField(fields, sDescription, kFieldSetText))
    {
        setText->value.boolean = mSetText != 0;
    }
    if (FieldInstance* box = FindField(fields, sDescription, kFieldTextBox))
    {
        box->value.objectID = GetObjectIDFromReference(mTextBox, pool);
    }
    if (FieldInstance* key = FindField(fields, sDescription, kFieldKey))
    {
        key->value.text = mKey.c_str();
    }
    if (FieldInstance* text = FindField(fields, sDescription, kFieldText))
    {
        const Handle<TextDatabase> database = FindCurrentTextDatabase(pool);
        const char* stored = database.Valid() ? database->GetText(mKey.c_str()) : nullptr;
        text->value.text = stored != nullptr ? stored : "";
    }
    if (FieldInstance* ctc = FindField(fields, sDescription, kFieldClickToContinue))
    {
        const Handle<GameObject> indicator = ResolveGameObjectReference(mClickToContinue);
        ctc->value.objectID = indicator.Valid() ? static_cast<int64_t>(indicator->GetUniqueID()) : -1;
    }
    return FieldsForInfo(duplicate);
}

void PaginateTextAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    if (const FieldInstance* wait = FindField(fields, sDescription, kFieldWait))
    {
        mWait = wait->value.boolean ? 1 : 0;
    }
    if (const FieldInstance* box = FindField(fields, sDescription, kFieldTextBox))
    {
        SetGameObjectReferenceFromObjectID(mTextBox, box->value.objectID);
    }
    if (const FieldInstance* setText = FindField(fields, sDescription, kFieldSetText))
    {
        mSetText = setText->value.boolean ? 1 : 0;
    }
    const FieldInstance* keyField = FindField(fields, sDescription, kFieldKey);
    const FieldInstance* textField = FindField(fields, sDescription, kFieldText);
    const std::string key = keyField != nullptr && keyField->value.text != nullptr ? keyField->value.text : "";
    const char* text = textField != nullptr ? textField->value.text : nullptr;
    const Handle<TextDatabase> database = FindCurrentTextDatabase(GetPool());
    if (database.Valid() && !key.empty() && text != nullptr && text[0] != '\0' && key == mKey)
    {
        database->SetText(key.c_str(), text);
    }
    // A key the current database does not hold leaves the stored one in place.
    if (database.Valid() && !key.empty() && database->Exists(key.c_str()))
    {
        mKey = key;
    }
    if (const FieldInstance* ctc = FindField(fields, sDescription, kFieldClickToContinue))
    {
        uint64_t value = 0;
        if (ctc->value.objectID > 0)
        {
            // Any number may arrive from the field: looked up under the tracker's lock, live objects only.
            ObjectTracker* tracker = ObjectTracker::GetInstance();
            ScopedObjectMutex lock(tracker->GetMutex());
            const uint64_t unique = static_cast<uint64_t>(ctc->value.objectID);
            const int slot = static_cast<int>(static_cast<int32_t>(unique & 0xFFFFFFFFu));
            const int pool = static_cast<int>(static_cast<int32_t>(unique >> 32));
            if (slot >= 0 && tracker->IsValidLocked(slot, pool))
            {
                if (const GameObject* object = dynamic_cast<const GameObject*>(tracker->GetObjectLocked(slot, pool)))
                {
                    value = object->GetPersistentIdentifier();
                }
            }
        }
        mClickToContinue->SetValue(value);
    }
    if (const FieldInstance* block = FindField(fields, sDescription, kFieldBlockClicks))
    {
        mBlockClicks = block->value.boolean ? 1 : 0;
    }
}

const ActionDescription* PaginateTextAction::Describe()
{
    const Handle<TextDatabase> database = FindCurrentTextDatabase(GetPool());
    const bool hasKeys = database.Valid() && !database->GetKeyList().empty();
    sFields[3].choices = hasKeys ? database->GetKeyList().data() : nullptr;
    sFields[3].choiceCount = hasKeys ? static_cast<int32_t>(database->GetKeyList().size()) : 0;
    return &sInfo;
}

void PaginateTextAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry < 0)
    {
        return;
    }
    archive->AddValue(kFieldWait, entry, mWait);
    archive->AddValue(kFieldTextBox, entry, mTextBox.Valid() ? mTextBox->GetValue() : uint64_t{0});
    archive->AddValue(kFieldSetText, entry, mSetText);
    if (!mKey.empty())
    {
        archive->Add(kFieldKey, entry, mKey.c_str(), mKey.size() + 1, true);
    }
    archive->AddValue(kFieldClickToContinue, entry,
                      mClickToContinue.Valid() ? mClickToContinue->GetValue() : uint64_t{0});
    archive->AddValue(kFieldBlockClicks, entry, mBlockClicks);
}

void PaginateTextAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0 || entry >= archive->GetEntryCount())
    {
        return;
    }
    const Archive& a = *archive.Get();
    const int pool = GetPool();
    if (!mTextBox.Valid())
    {
        mTextBox = GameObjectReference::CreateMonitoredReference(0, pool);
    }
    if (!mClickToContinue.Valid())
    {
        mClickToContinue = GameObjectReference::CreateMonitoredReference(0, pool);
    }
    if (a.FindChildIDByType(kFieldBlockClicks, entry) >= 0)
    {
        mWait = ReadBit(a, entry, kFieldWait) ? 1 : 0;
        mTextBox->SetValue(ReadU64(a, entry, kFieldTextBox));
        mSetText = ReadBit(a, entry, kFieldSetText) ? 1 : 0;
        mKey.clear();
        const int key = a.FindChildIDByType(kFieldKey, entry);
        if (key >= 0)
        {
            a.ReadString(key, mKey);
        }
        mClickToContinue->SetValue(ReadU64(a, entry, kFieldClickToContinue));
        mBlockClicks = ReadBit(a, entry, kFieldBlockClicks) ? 1 : 0;
        return;
    }
    // The older form; a record too short for its last field is damaged and changes nothing.
    if (a.GetLength(entry) < kLegacyRecordSize)
    {
        return;
    }
    uint64_t textBox = 0;
    uint8_t wait = 0;
    uint64_t clickToContinue = 0;
    uint8_t block = 0;
    a.ReadValue(entry, textBox, 0);
    a.ReadValue(entry, wait, 8);
    a.ReadValue(entry, clickToContinue, 16);
    a.ReadValue(entry, block, 24);
    mTextBox->SetValue(textBox);
    mWait = wait;
    mClickToContinue->SetValue(clickToContinue);
    mBlockClicks = block;
    mSetText = 0;
    mKey.clear();
}

Handle<StringObject> PaginateTextAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const Handle<GameObject> box = ResolveGameObjectReference(mTextBox);
    if (!box.Valid())
    {
        summary->Set("");
        return summary;
    }
    const char* name = box->GetName().Valid() ? box->GetName()->CString() : "";
    if (mSetText == 1)
    {
        summary->Format("Set %s text to %s, and paginate", name, mKey.c_str());
    }
    else
    {
        summary->Format("Paginate %s", name);
    }
    return summary;
}
} // namespace Tvr
