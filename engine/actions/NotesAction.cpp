#include "engine/actions/NotesAction.h"

#include "engine/sequence/ActionValues.h"

#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("NTSA");
constexpr int32_t kTypeNOTE = MakeTypeID("NOTE");
constexpr int32_t kTypeNTID = MakeTypeID("NTID");

const FieldInfo kFields[] = {
    MakeField(kTypeNOTE, "", FieldType::MultilineString),
};
const StructDescription sDescription = {kType, "Notes", "Editor-Only: Holds user written notes.", 1, kFields};
const ActionDescription sInfo = {1, &sDescription, 0};
} // namespace

NotesAction::NotesAction() : Action(kType, sInfo) {}

void NotesAction::Init()
{
    MakeFields(sDescription);
}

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
    Notes()->Set(text != nullptr ? text : "");
}

FieldInstance* NotesAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (FieldInstance* note = FindField(fields, sDescription, kTypeNOTE))
    {
        note->value.text = mNotes.Valid() ? mNotes->CString() : "";
    }
    return FieldsForInfo(duplicate);
}

void NotesAction::UpdateInfo(const FieldInstance* fields)
{
    if (!CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    const FieldInstance* note = FindField(fields, sDescription, kTypeNOTE);
    if (note != nullptr && note->value.text != nullptr)
    {
        SetNotes(note->value.text);
    }
}

void NotesAction::Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const
{
    const int entry = AddActionEntry(archive, kType, parent);
#ifdef TVR_EDITOR_BUILD
    if (entry >= 0 && mNotes.Valid() && !playerForm)
    {
        // Through the handle form: an empty text is still stored, as one zero byte.
        CopyStringToArchive(archive, kTypeNTID, mNotes, entry);
    }
#else
    (void)entry;
    (void)playerForm;
#endif
}

void NotesAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const int notes = archive->FindChildIDByType(kTypeNTID, entry);
    if (notes >= 0 && archive->GetLength(notes) > 0)
    {
        archive->ReadString(notes, Notes());
    }
}

Handle<StringObject> NotesAction::GetSummary()
{
    return Notes();
}
} // namespace Tvr
