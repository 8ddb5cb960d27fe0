#pragma once

#include "engine/components/ComponentFields.h"
#include "engine/components/GameComponentKind.h"
#include "engine/core/Handle.h"
#include "engine/core/StringObject.h"

namespace Tvr
{
// An author's note on an object. It does nothing while the game runs, and archives made for play leave
// it out.
class NotesComponent : public GameComponentKind<NotesComponent, MakeTypeID("NTSC")>
{
public:
    static constexpr int kTagNote = MakeTypeID("NTID");

    NotesComponent();
    ~NotesComponent() override;
    void Init() override;
    void Shutdown() override;

    FieldInstance* GetInfo(bool duplicate) override;
    // An empty text leaves the note as it was.
    void UpdateInfo(const FieldInstance* fields) override;
    const StructDescription* Describe() override;

    // For play nothing is written (-1).
    int Serialize(Handle<Archive> archive, int parent, bool forPlay) const override;
    void Deserialize(Handle<Archive> archive, int entry) override;

    void UpdateNotes(const char* text);
    // Empty while no note was ever set.
    const Handle<StringObject>& GetNotes() const { return mNotes; }

private:
    Handle<StringObject> mNotes;
    ComponentFields mFields;
};
} // namespace Tvr
