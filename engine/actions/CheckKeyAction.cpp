#include "engine/actions/CheckKeyAction.h"

#include "engine/sequence/ActionValues.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/game/InputManager.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/sequence/ActionSequence.h"

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ATCK");
constexpr int32_t kTypeWAIT = MakeTypeID("WAIT");
constexpr int32_t kTypeCVIS = MakeTypeID("CVIS");
constexpr int32_t kTypeCVTV = MakeTypeID("CVTV");
constexpr int32_t kTypeCVVB = MakeTypeID("CVVB");
constexpr int32_t kTypeCVEQ = MakeTypeID("CVEQ");
constexpr int32_t kTypeCLAT = MakeTypeID("CLAT");
constexpr int32_t kTypeATSQ = MakeTypeID("ATSQ");

const char* const kReadFrom[] = {"Keyboard", "Virtual Button"};
const char* const kMethods[] = {"Pressed", "Triggered", "Released"};
const int32_t kWhenKeyboard[] = {0};
const int32_t kWhenButton[] = {1};

// Not const: Describe points the button list at the project's names before handing the record out.
FieldInfo sFields[] = {
    MakeField(kTypeWAIT, "", FieldType::Boolean),
    MakeField(kTypeCVIS, "Read from", FieldType::StringList, kReadFrom, 2),
    MakeField(kTypeCVTV, "Key", FieldType::StringList, CheckKeyAction::kKeyNames, CheckKeyAction::kKeyNameCount,
              kTypeCVIS, kWhenKeyboard, 1),
    MakeField(kTypeCVVB, "Button", FieldType::StringList, nullptr, 0, kTypeCVIS, kWhenButton, 1),
    MakeField(kTypeCVEQ, "Method", FieldType::StringList, kMethods, 3),
    MakeField(kTypeCLAT, "Action to run:", FieldType::ActionObject),
};
const StructDescription sDescription = {kType, "Check Key or Button",
                                        "Checks to see if a key or virtual button is pressed.", 6, sFields};
const ActionDescription sInfo = {0, &sDescription, 4};

// The older entry: the whole state in the entry's own data.
struct LegacyRecord
{
    int32_t key;
    int32_t method;
    uint8_t wait;
};
constexpr size_t kLegacyRecordSize = 9;

Handle<InputManager> InputOf(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetInputManager() : Handle<InputManager>();
}
} // namespace

const char* const CheckKeyAction::kKeyNames[kKeyNameCount] = {
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "0",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    "Shift",
    "Left Arrow",
    "Right Arrow",
    "Up Arrow",
    "Down Arrow",
    "Return",
    "Delete",
    "Tab",
    "Space",
    "Option",
    "Control",
    "Comma",
    "Period",
    "Back Slash",
    "Forward Slash",
    "Open Bracket",
    "Close Bracket",
    "Semi Colon",
    "Quote",
    "Minus",
    "Equals",
    "Tilde",
    "Escape",
    "Backspace",
    "INVALID",
};

CheckKeyAction::CheckKeyAction() : Action(kType, sInfo) {}

const char* CheckKeyAction::GetKeyName(int32_t key)
{
    return key >= 0 && key < kKeyNameCount ? kKeyNames[key] : "????";
}

void CheckKeyAction::Init()
{
    mSequence = Handle<ActionSequence>(ObjectTracker::CreateObject<ActionSequence>(GetPool()));
    mKey = static_cast<int32_t>(Keycode::Space);
    mMethod = Pressed;
    mWait = 0;
    mReadFrom = Keyboard;
    mVirtualButton = 0;
    MakeFields(sDescription);
}

void CheckKeyAction::Shutdown()
{
    mSequence = Handle<ActionSequence>();
    Action::Shutdown();
}

void CheckKeyAction::Run()
{
    Handle<InputManager> input = InputOf(GetPool());
    if (!input.Valid() || mMethod < Pressed || mMethod > Released)
    {
        return;
    }
    const bool button = mReadFrom != Keyboard;
    const Keycode key = static_cast<Keycode>(mKey);
    bool holds = false;
    switch (mMethod)
    {
    case Pressed:
        holds = button ? input->GetVirtualButton(mVirtualButton) : input->GetKey(key);
        break;
    case Triggered:
        holds = button ? input->GetVirtualButtonDown(mVirtualButton) : input->GetKeyDown(key);
        break;
    default:
        holds = button ? input->GetVirtualButtonUp(mVirtualButton) : input->GetKeyUp(key);
        break;
    }
    if (!holds)
    {
        return;
    }
    // Read before consuming: only the first check of an input in a frame acts on it.
    const bool consumed = button ? input->GetVirtualButtonConsumed(mVirtualButton) : input->GetKeyConsumed(key);
    if (button)
    {
        input->ConsumeVirtualButton(mVirtualButton);
    }
    else
    {
        input->ConsumeKey(key);
    }
    Handle<ActionMonitor> monitor = FindActionMonitor(GetPool());
    if (!consumed && monitor.Valid() && mSequence.Valid())
    {
        monitor->RunActionWithCurrentContext(mSequence, "Check Key or Button");
    }
}

bool CheckKeyAction::Complete()
{
    return !mSequence.Valid() || mSequence->GetCurrentIndex() == -1;
}

FieldInstance* CheckKeyAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (FieldInstance* wait = FindField(fields, sDescription, kTypeWAIT))
    {
        wait->value.boolean = true;
    }
    if (FieldInstance* readFrom = FindField(fields, sDescription, kTypeCVIS))
    {
        readFrom->value.integer = mReadFrom;
    }
    if (FieldInstance* key = FindField(fields, sDescription, kTypeCVTV))
    {
        key->value.integer = mKey;
    }
    if (FieldInstance* button = FindField(fields, sDescription, kTypeCVVB))
    {
        Handle<InputManager> input = InputOf(GetPool());
        // -1 (no choice) for a button the project no longer defines.
        button->value.integer =
            mVirtualButton == 0 ? 0 : (input.Valid() ? input->GetVirtualButtonIndexByID(mVirtualButton) : -1);
    }
    if (FieldInstance* method = FindField(fields, sDescription, kTypeCVEQ))
    {
        method->value.integer = mMethod;
    }
    if (FieldInstance* sequence = FindField(fields, sDescription, kTypeCLAT))
    {
        sequence->value.identifier = mSequence.Valid() ? mSequence->GetUniqueID() : 0;
    }
    return FieldsForInfo(duplicate);
}

void CheckKeyAction::UpdateInfo(const FieldInstance* fields)
{
    if (!CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    if (const FieldInstance* readFrom = FindField(fields, sDescription, kTypeCVIS))
    {
        mReadFrom = readFrom->value.integer;
    }
    if (const FieldInstance* key = FindField(fields, sDescription, kTypeCVTV))
    {
        mKey = key->value.integer;
    }
    if (const FieldInstance* button = FindField(fields, sDescription, kTypeCVVB))
    {
        Handle<InputManager> input = InputOf(GetPool());
        mVirtualButton = input.Valid() ? input->GetVirtualButtonIDByIndex(button->value.integer) : 0;
    }
    if (const FieldInstance* method = FindField(fields, sDescription, kTypeCVEQ))
    {
        mMethod = method->value.integer;
    }
}

const ActionDescription* CheckKeyAction::Describe()
{
    Handle<InputManager> input = InputOf(GetPool());
    FieldInfo& buttons = sFields[3];
    buttons.choices = input.Valid() ? input->GetVirtualButtonNames() : nullptr;
    buttons.choiceCount = input.Valid() && buttons.choices != nullptr ? input->GetVirtualButtonCount() : 0;
    return &sInfo;
}

void CheckKeyAction::Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const
{
    const int entry = AddWaitingActionEntry(archive, kType, parent, mWait);
    if (entry < 0)
    {
        return;
    }
    archive->AddValue(kTypeCVIS, entry, mReadFrom);
    archive->AddValue(kTypeCVTV, entry, mKey);
    archive->AddValue(kTypeCVVB, entry, mVirtualButton);
    archive->AddValue(kTypeCVEQ, entry, mMethod);
    if (mSequence.Valid())
    {
        mSequence->Serialize(archive, entry, playerForm);
    }
}

void CheckKeyAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    if (archive->FindChildIDByType(kTypeCVTV, entry) >= 0)
    {
        uint8_t wait = 0;
        archive->ReadValue(archive->FindChildIDByType(kTypeWAIT, entry), wait);
        mWait = wait & 1;
        mReadFrom = Keyboard;
        archive->ReadValue(archive->FindChildIDByType(kTypeCVIS, entry), mReadFrom);
        mKey = static_cast<int32_t>(Keycode::Space);
        archive->ReadValue(archive->FindChildIDByType(kTypeCVTV, entry), mKey);
        mVirtualButton = 0;
        archive->ReadValue(archive->FindChildIDByType(kTypeCVVB, entry), mVirtualButton);
        mMethod = Pressed;
        archive->ReadValue(archive->FindChildIDByType(kTypeCVEQ, entry), mMethod);
    }
    else if (archive->GetLength(entry) >= kLegacyRecordSize)
    {
        LegacyRecord record = {};
        archive->ReadValue(entry, record.key, 0);
        archive->ReadValue(entry, record.method, 4);
        archive->ReadValue(entry, record.wait, 8);
        mKey = record.key;
        mMethod = record.method;
        mWait = record.wait;
    }
    const int sequence = archive->FindChildIDByType(kTypeATSQ, entry);
    if (sequence >= 0)
    {
        if (!mSequence.Valid())
        {
            mSequence = Handle<ActionSequence>(ObjectTracker::CreateObject<ActionSequence>(GetPool()));
        }
        mSequence->Deserialize(archive, sequence);
    }
}

Handle<StringObject> CheckKeyAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const char* method = mMethod >= Pressed && mMethod <= Released ? kMethods[mMethod] : "????";
    summary->Format("If %s is %s...", GetKeyName(mKey), method);
    return summary;
}
} // namespace Tvr
