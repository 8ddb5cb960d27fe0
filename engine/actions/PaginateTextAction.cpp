#include "engine/actions/PaginateTextAction.h"

#include "engine/actions/ActionKinds.h"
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
constexpr int32_t kFieldKey = MakeTypeID("PTKY");
constexpr int32_t kFieldBlockClicks = MakeTypeID("PTMC");

// Entries of the older form (no block-clicks child) hold a record of at least 25 bytes: the text box at
// 0, the wait flag at 8, the click-to-continue object at 16 and the block-clicks flag at 24; such a record
// clears the set-text flag and the key. A shorter one is damaged and changes nothing.
template <auto Member, int64_t Offset, auto... Missing>
constexpr SettingRow<PaginateTextAction> WithOlderRecord(SettingTag tag, double defaultValue = 0.0)
{
    return OlderRecordSetting<Member, kFieldBlockClicks, 25, Offset, Missing...>(tag, defaultValue);
}

const int32_t kWhenSetText[] = {1};

uint64_t PersistentIdentifierOf(const Handle<GameObject>& object)
{
    return object.Valid() ? object->GetPersistentIdentifier() : 0;
}

// The persistent identifier of the game object with that unique identifier; 0 for any other number. Any
// number may arrive from a field: it is looked up under the tracker's lock, among live objects only.
uint64_t LiveObjectPersistentIdentifier(int64_t objectID)
{
    if (objectID <= 0)
    {
        return 0;
    }
    ObjectTracker* tracker = ObjectTracker::GetInstance();
    ScopedObjectMutex lock(tracker->GetMutex());
    const uint64_t unique = static_cast<uint64_t>(objectID);
    const int slot = static_cast<int>(static_cast<int32_t>(unique & 0xFFFFFFFFu));
    const int pool = static_cast<int>(static_cast<int32_t>(unique >> 32));
    if (slot >= 0 && tracker->IsValidLocked(slot, pool))
    {
        if (const GameObject* object = dynamic_cast<const GameObject*>(tracker->GetObjectLocked(slot, pool)))
        {
            return object->GetPersistentIdentifier();
        }
    }
    return 0;
}

// The click-to-continue object's unique identifier as its field shows it, -1 for none.
int64_t ShownClickToContinue(const PaginateTextAction& kind)
{
    // Resolving reads the running context only; the kind is not changed.
    const Handle<GameObject> indicator =
        const_cast<PaginateTextAction&>(kind).ResolveGameObjectReference(kind.GetClickToContinue());
    return indicator.Valid() ? static_cast<int64_t>(indicator->GetUniqueID()) : -1;
}
} // namespace

const SettingTable<PaginateTextAction>& PaginateTextAction::Settings()
{
    using Self = PaginateTextAction;
    using Row = SettingRow<Self>;
    static const Row rows[] = {
        // A current record without the flag reads as no wait.
        WithOlderRecord<&Self::mWait, 8, 0>("WAIT", 1).Shown("", FieldType::Boolean).Flags(kSettingLowBit),
        WithOlderRecord<&Self::mTextBox, 0>("PTTB").Shown("Target text box", FieldType::ObjectReference),
        WithOlderRecord<&Self::mSetText, kOlderRecordDefault>("PTST")
            .Shown("Set text", FieldType::Boolean)
            .Flags(kSettingLowBit),
        // Describe offers the current text database's keys; the text field after it edits the key's text.
        WithOlderRecord<&Self::mKey, kOlderRecordDefault>(kFieldKey)
            .Shown("Text key", FieldType::AutocompleteString)
            .Flags(kSettingNamesTextKey)
            .When("PTST", kWhenSetText)
            .Writes(NonEmptyTextSetting<&Self::mKey>(kFieldKey).write)
            .Applies([](Self& kind, const Row&, const FieldInstance& field, int pool)
                     { ApplyTextKey(kind.mKey, field.value.text, (&field)[1].value.text, true, pool); }),
        CustomSetting<Self>(0)
            .ShownAs("PTTX", "Text", FieldType::MultilineString)
            .When("PTST", kWhenSetText)
            .Shows([](const Self& kind, const Row&, FieldInstance& field, int pool)
                   { field.value.text = StoredTextOf(kind.mKey, pool); }),
        // Shown as the object it reaches now (-1 for none); an edit takes the persistent identifier of the
        // live game object the field names, and 0 for anything else. Written back as shown it keeps its
        // value: an object out of the scene for now (deleted, not yet undone) shows as none.
        WithOlderRecord<&Self::mClickToContinue, 16>("PTCC")
            .Shown("Click to continue object", FieldType::ObjectReference)
            .Shows([](const Self& kind, const Row&, FieldInstance& field, int)
                   { field.value.objectID = ShownClickToContinue(kind); })
            .Applies(
                [](Self& kind, const Row&, const FieldInstance& field, int)
                {
                    if (field.value.objectID != ShownClickToContinue(kind))
                    {
                        kind.mClickToContinue->SetValue(LiveObjectPersistentIdentifier(field.value.objectID));
                    }
                }),
        WithOlderRecord<&Self::mBlockClicks, 24>(kFieldBlockClicks)
            .Shown("Block Clicks", FieldType::Boolean)
            .Flags(kSettingLowBit),
    };
    static const SettingTable<Self> table(

        ActionFacts(kType), rows);
    return table;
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

const ActionDescription* PaginateTextAction::Describe()
{
    static ActionDescriptionCopy<PaginateTextAction> description;
    OfferTextKeys(*description.Field(kFieldKey), GetPool());
    return description.Info();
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
