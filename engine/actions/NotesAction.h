#pragma once

#include "engine/sequence/ActionKind.h"

namespace Tvr
{
// An author's notes inside a sequence; does nothing when run. The notes are its summary, and exported
// scenes leave them out.
class NotesAction : public ActionKind<NotesAction, MakeTypeID("NTSA")>
{
public:
    // A text in the 'NOTE' field replaces the notes, an emptied one too. The notes go in 'NTID' in the
    // editor build, unless the scene is written in the player's form.
    static const SettingTable<NotesAction>& Settings();

    Handle<StringObject> GetSummary() override;

    void SetNotes(const char* text);

private:
    Handle<StringObject>& Notes();

    Handle<StringObject> mNotes;
};
} // namespace Tvr
