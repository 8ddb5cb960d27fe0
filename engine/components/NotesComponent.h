#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/core/Handle.h"
#include "engine/core/StringObject.h"

namespace Tvr
{
// An author's note on an object. It does nothing while the game runs, and archives made for play leave
// it out.
class NotesComponent : public ComponentKind<NotesComponent, MakeTypeID("NTSC")>
{
public:
    static constexpr int kTagNote = MakeTypeID("NTID");

    // For play nothing is written (-1). An empty text leaves the note as it was.
    static const SettingTable<NotesComponent>& Settings();

    void UpdateNotes(const char* text);
    // Empty while no note was ever set.
    const Handle<StringObject>& GetNotes() const { return mNotes; }

private:
    Handle<StringObject> mNotes;
};
} // namespace Tvr
