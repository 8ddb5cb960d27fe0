/*
 * Keeps a free text for the action and offers it both as an editable field and as the action's
 * summary. Notes() creates the text object on first request, and reading, setting and summarising
 * go through it, so none of them has to handle a missing one. Writing tests mNotes directly and
 * stores the text in editor builds only.
 */
#include "engine/actions/NotesAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/sequence/ActionValues.h"

#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"

namespace Tvr
{
const SettingTable<NotesAction>& NotesAction::Settings()
{
    using Row = SettingRow<NotesAction>;
    // The notes are made on first use: an action whose notes were never set writes none.
    static const Row rows[] = {
        CustomSetting<NotesAction>("NTID")
            .ShownAs("NOTE", "", FieldType::MultilineString)
            .Flags(kSettingDocumentOnly)
            .Writes(
                [](const NotesAction& kind, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                {
#ifdef TVR_EDITOR_BUILD
                    if (kind.mNotes.Valid())
                    {
                        // Through the handle form: an empty text is still stored, as one zero byte.
                        return CopyStringToArchive(io.archive, tag, kind.mNotes, parent);
                    }
#else
                    (void)kind;
                    (void)io;
                    (void)parent;
                    (void)tag;
#endif
                    return -1;
                })
            .Reads(
                [](NotesAction& kind, const Row&, const SettingIO& io, int index)
                {
                    // An absent or zero-length entry leaves the notes as they are. A stored empty
                    // text has length 1 and is read.
                    if (index >= 0 && io.archive->GetLength(index) > 0)
                    {
                        io.archive->ReadString(index, kind.Notes());
                    }
                })
            .Shows(ShowText<&NotesAction::mNotes>)
            .Applies(ApplyTextThroughSetter<&NotesAction::SetNotes>),
    };
    static const SettingTable<NotesAction> table(WithResetBeforeRead(ActionFacts(kType)), rows);
    return table;
}

// Returns the member by reference, so callers fill the action's own text in place.
Handle<StringObject>& NotesAction::Notes()
{
    if (!mNotes.Valid())
    {
        mNotes = StringObject::CreateFromCString("", GetPool());
    }
    return mNotes;
}

void NotesAction::SetNotes(const char* text)
{
    // Null is treated as an empty text.
    Notes()->Set(text != nullptr ? text : "");
}

Handle<StringObject> NotesAction::GetSummary()
{
    return Notes();
}
} // namespace Tvr
