#include "engine/components/NotesComponent.h"

#include "engine/components/ComponentArchive.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"

namespace Tvr
{
namespace
{
constexpr int32_t kFieldNote = MakeTypeID("NOTE");

const FieldInfo kFields[] = {
    {kFieldNote, "", FieldType::MultilineString, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
};
const StructDescription sDescription = {MakeTypeID("NTSC"), "Notes", nullptr, 1, kFields};
} // namespace

NotesComponent::NotesComponent() : mFields(sDescription) {}

NotesComponent::~NotesComponent() = default;

void NotesComponent::Init()
{
    mNotes.Clear();
    mFields.Make();
}

void NotesComponent::Shutdown()
{
    mFields.Free();
}

FieldInstance* NotesComponent::GetInfo(bool duplicate)
{
    FieldInstance* fields = mFields.Data();
    if (FieldInstance* note = mFields.Find(fields, kFieldNote))
    {
        note->value.text = mNotes.Valid() ? mNotes->CString() : "";
    }
    return mFields.Give(duplicate);
}

void NotesComponent::UpdateInfo(const FieldInstance* fields)
{
    if (!mFields.Accepts(fields))
    {
        return;
    }
    const FieldInstance* note = mFields.Find(fields, kFieldNote);
    if (note != nullptr && note->value.text != nullptr && note->value.text[0] != '\0')
    {
        UpdateNotes(note->value.text);
    }
}

const StructDescription* NotesComponent::Describe()
{
    return &sDescription;
}

int NotesComponent::Serialize(Handle<Archive> archive, int parent, bool forPlay) const
{
    if (forPlay)
    {
        return -1;
    }
    const int entry = AddComponentEntry(archive, kTypeIdentifier, parent);
    if (entry >= 0 && mNotes.Valid())
    {
        AddComponentText(*archive.Get(), kTagNote, entry, mNotes->CString());
    }
    return entry;
}

void NotesComponent::Deserialize(Handle<Archive> archive, int entry)
{
    std::string text;
    if (archive.Valid() && ReadComponentText(*archive.Get(), entry, kTagNote, text))
    {
        UpdateNotes(text.c_str());
    }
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
