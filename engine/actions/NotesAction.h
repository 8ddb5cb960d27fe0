#pragma once

#include "engine/core/ObjectTracker.h"
#include "engine/sequence/Action.h"

namespace Tvr
{
// An author's notes inside a sequence; does nothing when run. The notes are its summary, and exported
// scenes leave them out.
class NotesAction : public Action
{
public:
    NotesAction();

    static Object* Factory(int pool) { return ObjectTracker::CreateObject<NotesAction>(pool); }

    void Init() override;
    void Run() override {}
    void Update() override {}
    bool Blocking() override { return false; }
    bool Complete() override { return true; }

    FieldInstance* GetInfo(bool duplicate) override;
    // A text in the 'NOTE' field replaces the notes, an emptied one too.
    void UpdateInfo(const FieldInstance* fields) override;
    // The notes go in 'NTID' in the editor build, unless the scene is written in the player's form.
    void Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const override;
    void Deserialize(const Handle<Archive>& archive, int entry) override;
    Handle<StringObject> GetSummary() override;

    void SetNotes(const char* text);

private:
    Handle<StringObject>& Notes();

    Handle<StringObject> mNotes;
};
} // namespace Tvr
