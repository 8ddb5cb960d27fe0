#include "engine/components/NotesComponent.h"

#include "engine/core/CoreFwd.h"

namespace Tvr
{
const SettingTable<NotesComponent>& NotesComponent::Settings()
{
    static const SettingRow<NotesComponent> rows[] = {
        DocumentOnlyEntry<NotesComponent>(),
        SetterTextSetting<&NotesComponent::mNotes, &NotesComponent::UpdateNotes>(kTagNote).ShownAs(
            "NOTE", "", FieldType::MultilineString),
    };
    static const SettingTable<NotesComponent> table(
        ComponentFacts(
            MakeTypeID("NTSC"), "Notes",
            "An author's note on the object; it does nothing while the game runs and is left out of exported games.",
            SettingEntryForm::Payload),
        rows);
    return table;
}

void NotesComponent::UpdateNotes(const char* text)
{
    if (mNotes.Valid())
    {
        mNotes->Set(text);
        return;
    }
    mNotes = StringObject::CreateFromCString(text, GetPool());
}
} // namespace Tvr
