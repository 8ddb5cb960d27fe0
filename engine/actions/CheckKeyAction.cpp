/*
 * Tests one key or virtual button and, when the test holds, starts a sub-sequence. The settings
 * table fills the members from a record or from edited fields. Run then queries the input manager
 * of the action's pool, marks the input as consumed and hands the sequence to the action monitor,
 * while Complete reports whether that sequence has gone idle. Init has to come before Run, because
 * it creates the sequence that Run starts and Complete watches.
 */
#include "engine/actions/CheckKeyAction.h"

#include "engine/actions/ActionKinds.h"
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
constexpr int32_t kTypeCVTV = MakeTypeID("CVTV");
constexpr int32_t kTypeCVVB = MakeTypeID("CVVB");

const char* const kReadFrom[] = {"Keyboard", "Virtual Button"};
// Indexed by the Method values, so the order has to match that enum; GetSummary uses mMethod as
// the index.
const char* const kMethods[] = {"Pressed", "Triggered", "Released"};
// The "CVIS" values that bring up a row: 0 the key row, 1 the button row.
const int32_t kWhenKeyboard[] = {0};
const int32_t kWhenButton[] = {1};

// The older entry: the whole state in the entry's own data.
struct LegacyRecord
{
    int32_t key;
    int32_t method;
    uint8_t wait;
};
// Two four-byte integers and one byte: 4 + 4 + 1 = 9. The struct itself is usually padded to 12
// bytes, so sizeof would turn away a complete record.
constexpr size_t kLegacyRecordSize = 9;

// The current record names its key as a child entry.
constexpr auto kCurrentForm = &RecordHolds<kTypeCVTV>;

// Gives an empty handle when the pool has no app root, so callers need to test only the result.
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

// Rows made with kCurrentForm belong to records that hold a "CVTV" child. The payload row at the
// end takes the records without one, so a record is read in one form or the other.
const SettingTable<CheckKeyAction>& CheckKeyAction::Settings()
{
    using Self = CheckKeyAction;
    using Row = SettingRow<Self>;
    static const Row rows[] = {
        // Shown set and never taken back: the action always holds its sequence.
        SettingOfForm<kCurrentForm, &Self::mWait>("WAIT")
            .Shown("", FieldType::Boolean)
            .Flags(kSettingLowBit)
            .ShownSet(),
        SettingOfForm<kCurrentForm, &Self::mReadFrom>("CVIS", Keyboard).Choices("Read from", kReadFrom),
        SettingOfForm<kCurrentForm, &Self::mKey>(kTypeCVTV, static_cast<int32_t>(Keycode::Space))
            .Choices("Key", kKeyNames)
            .When("CVIS", kWhenKeyboard),
        // The button by its position among the project's buttons: -1 (no choice) for one it no longer defines.
        SettingOfForm<kCurrentForm, &Self::mVirtualButton>(kTypeCVVB)
            .Shown("Button", FieldType::StringList)
            .When("CVIS", kWhenButton)
            .Shows(
                [](const Self& action, const Row&, FieldInstance& field, int pool)
                {
                    Handle<InputManager> input = InputOf(pool);
                    // An ID of 0 shows as position 0 without a lookup. Any other ID needs the
                    // input manager, and shows as -1 when there is none.
                    field.value.integer =
                        action.mVirtualButton == 0
                            ? 0
                            : (input.Valid() ? input->GetVirtualButtonIndexByID(action.mVirtualButton) : -1);
                })
            .Applies(
                [](Self& action, const Row&, const FieldInstance& field, int pool)
                {
                    Handle<InputManager> input = InputOf(pool);
                    // The field carries a position while the member keeps an ID, so the position
                    // is translated back here. Without an input manager the ID becomes 0.
                    action.mVirtualButton = input.Valid() ? input->GetVirtualButtonIDByIndex(field.value.integer) : 0;
                }),
        SettingOfForm<kCurrentForm, &Self::mMethod>("CVEQ", Pressed).Choices("Method", kMethods),
        TaggedSequenceSetting<&Self::mSequence>().ShownAs("CLAT", "Action to run:", FieldType::ActionObject),
        // The older record: the whole state in the entry's own data; a shorter one changes nothing.
        CustomSetting<Self>(kSettingPayload)
            .Reads(
                [](Self& action, const Row&, const SettingIO& io, int entry)
                {
                    // The length is tested before anything is read, so an entry of 8 bytes does
                    // not set the key and method while lacking the wait byte.
                    if (kCurrentForm(io) || io.archive->GetLength(entry) < kLegacyRecordSize)
                    {
                        return;
                    }
                    LegacyRecord record = {};
                    io.archive->ReadValue(entry, record.key, 0);
                    io.archive->ReadValue(entry, record.method, 4);
                    io.archive->ReadValue(entry, record.wait, 8);
                    // The older record has no place for the input source or the button, so
                    // mReadFrom and mVirtualButton are not touched here.
                    action.mKey = record.key;
                    action.mMethod = record.method;
                    action.mWait = record.wait;
                }),
    };
    static const SettingTable<Self> table(

        ActionFacts(kType), rows);
    return table;
}

// The description handed out by Describe, its button choices pointed at the project's names each time.
static ActionDescriptionCopy<CheckKeyAction>& DescribedCopy()
{
    // One copy serves all actions of this kind, so the button choices in it are those of the
    // latest Describe call.
    static ActionDescriptionCopy<CheckKeyAction> description;
    return description;
}

const char* CheckKeyAction::GetKeyName(int32_t key)
{
    return key >= 0 && key < kKeyNameCount ? kKeyNames[key] : "????";
}

void CheckKeyAction::Init()
{
    mSequence = ActionSequence::Create(GetPool());
    ActionKind::Init();
}

void CheckKeyAction::Shutdown()
{
    // With the handle dropped, Complete answers true and Run has nothing to start.
    mSequence = Handle<ActionSequence>();
    Action::Shutdown();
}

void CheckKeyAction::Run()
{
    Handle<InputManager> input = InputOf(GetPool());
    // The range test has to stay ahead of the switch: its default case stands for Released, so a
    // method of 7 would otherwise be tested as a release.
    if (!input.Valid() || mMethod < Pressed || mMethod > Released)
    {
        return;
    }
    // Any source other than 0 counts as the virtual button.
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
    // The input is consumed even if nothing runs below, for example when no monitor is found. A
    // test that failed has already returned and leaves the input for other checks.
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
    // An index of -1 means that the sequence is idle. A missing sequence also counts as complete,
    // so it cannot hold up the parent sequence.
    return !mSequence.Valid() || mSequence->GetCurrentIndex() == -1;
}

const ActionDescription* CheckKeyAction::Describe()
{
    Handle<InputManager> input = InputOf(GetPool());
    if (FieldInfo* buttons = DescribedCopy().Field(kTypeCVVB))
    {
        buttons->choices = input.Valid() ? input->GetVirtualButtonNames() : nullptr;
        // The count is 0 whenever the names are null, so nobody walks a null array by a leftover
        // count.
        buttons->choiceCount = input.Valid() && buttons->choices != nullptr ? input->GetVirtualButtonCount() : 0;
    }
    return DescribedCopy().Info();
}

Handle<StringObject> CheckKeyAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const char* method = mMethod >= Pressed && mMethod <= Released ? kMethods[mMethod] : "????";
    summary->Format("If %s is %s...", GetKeyName(mKey), method);
    return summary;
}
} // namespace Tvr
