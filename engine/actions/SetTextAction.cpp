#include "engine/actions/SetTextAction.h"

#include "engine/actions/ActionKinds.h"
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
constexpr int32_t kFieldKey = MakeTypeID("STKY");

struct Record
{
    uint64_t target = 0;
    uint8_t wait = 0;
    uint8_t padding[7] = {};
};
static_assert(sizeof(Record) == 16);
// A record too short for its two fields is damaged and read as nothing, the key included.
constexpr uint64_t kRecordFields = 9;
} // namespace

const SettingTable<SetTextAction>& SetTextAction::Settings()
{
    using Self = SetTextAction;
    using Row = SettingRow<Self>;
    static const Row rows[] = {
        // The entry's own record holds the target and the wait flag (as stored, shown set only when 1).
        CustomSetting<Self>(kSettingPayload)
            .Writes(
                [](const Self& kind, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                {
                    Record record;
                    record.target = kind.mTarget.Valid() ? kind.mTarget->GetValue() : 0;
                    record.wait = kind.mWait;
                    return io.archive->AddValue(tag, parent, record);
                })
            .Reads(
                [](Self& kind, const Row&, const SettingIO& io, int index)
                {
                    uint64_t target = 0;
                    if (io.archive->GetLength(index) < kRecordFields || !io.archive->ReadValue(index, target))
                    {
                        return;
                    }
                    io.archive->ReadValue(index, kind.mWait, 8);
                    if (kind.mTarget.Valid())
                    {
                        kind.mTarget->SetValue(target);
                    }
                }),
        Setting<&Self::mWait>(0)
            .ShownAs("WAIT", "", FieldType::Boolean)
            .Shows([](const Self& kind, const Row&, FieldInstance& field, int)
                   { field.value.boolean = kind.mWait == 1; }),
        Setting<&Self::mTarget>(0).ShownAs("STTB", "Target text box", FieldType::ObjectReference),
        // Describe offers the current text database's keys; the text field after it edits the key's text.
        NonEmptyTextSetting<&Self::mKey>("STTI")
            .ShownAs(kFieldKey, "Text key", FieldType::AutocompleteString)
            .Flags(kSettingNamesTextKey)
            .Reads(
                [](Self& kind, const Row& self, const SettingIO& io, int index)
                {
                    if (io.archive->GetLength(io.entry) >= kRecordFields)
                    {
                        Setting<&Self::mKey>(self.tag).read(kind, self, io, index);
                    }
                })
            .Applies([](Self& kind, const Row&, const FieldInstance& field, int pool)
                     { ApplyTextKey(kind.mKey, field.value.text, (&field)[1].value.text, false, pool); }),
        CustomSetting<Self>(0)
            .ShownAs("STTX", "Text", FieldType::MultilineString)
            .Shows([](const Self& kind, const Row&, FieldInstance& field, int pool)
                   { field.value.text = StoredTextOf(kind.mKey, pool); }),
    };
    static const SettingTable<Self> table(WithPayloadEntry(ActionFacts(kType)), rows);
    return table;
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

const ActionDescription* SetTextAction::Describe()
{
    static ActionDescriptionCopy<SetTextAction> description;
    OfferTextKeys(*description.Field(kFieldKey), GetPool());
    return description.Info();
}

Handle<StringObject> SetTextAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Set %s text to %s ", GetGameObjectReferenceName(mTarget), mKey.c_str());
    return summary;
}
} // namespace Tvr
