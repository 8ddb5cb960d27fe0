#include "engine/actions/SetTextDatabaseAction.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/sequence/ActionValues.h"

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ATDB");
constexpr int32_t kFieldName = MakeTypeID("TDBS");
constexpr int32_t kFieldSetType = MakeTypeID("TDBT");
constexpr int32_t kTagName = MakeTypeID("DBTX");

const char* const kSetTypes[] = {"Set database", "Push database on stack"};
// Not const: Describe points the name list at the loaded databases.
FieldInfo sFields[] = {
    MakeField(kFieldName, "New text database name", FieldType::StringList),
    MakeField(kFieldSetType, "Set type", FieldType::StringList, kSetTypes, 2),
};
const StructDescription sDescription = {kType, "Set Text Database", "Sets the current text database.", 2, sFields};
const ActionDescription sInfo = {1, &sDescription, 8};

Handle<TextDatabaseManager> ManagerOf(int pool)
{
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetTextDatabaseManager() : Handle<TextDatabaseManager>();
}
} // namespace

SetTextDatabaseAction::SetTextDatabaseAction() : Action(kType, sInfo) {}

void SetTextDatabaseAction::Init()
{
    mName = "Default";
    mSetType = SetDatabase;
    MakeFields(sDescription);
}

void SetTextDatabaseAction::Run()
{
    const Handle<TextDatabaseManager> manager = ManagerOf(GetPool());
    if (!manager.Valid())
    {
        return;
    }
    if (mSetType == SetDatabase)
    {
        manager->SetCurrentTextDatabase(mName.c_str());
    }
    else if (mSetType == PushDatabase)
    {
        manager->PushTextDatabase(mName.c_str());
    }
}

FieldInstance* SetTextDatabaseAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    const Handle<TextDatabaseManager> manager = ManagerOf(GetPool());
    if (FieldInstance* name = FindField(fields, sDescription, kFieldName))
    {
        name->value.integer = manager.Valid() ? manager->GetTextDatabaseIndex(mName.c_str()) : -1;
    }
    if (FieldInstance* type = FindField(fields, sDescription, kFieldSetType))
    {
        type->value.integer = mSetType;
    }
    return FieldsForInfo(duplicate);
}

void SetTextDatabaseAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    const Handle<TextDatabaseManager> manager = ManagerOf(GetPool());
    const int32_t count = manager.Valid() ? manager->GetTextDatabaseCount() : 0;
    const char** names = manager.Valid() ? manager->GetTextDatabaseList() : nullptr;
    // With no database loaded there is no name to pick: the stored name stays.
    if (names != nullptr && count > 0)
    {
        int32_t position = fields[0].value.integer;
        if (position < 0 || position >= count)
        {
            position = 0;
        }
        mName = names[position] != nullptr ? names[position] : "";
    }
    mSetType = fields[1].value.integer;
}

const ActionDescription* SetTextDatabaseAction::Describe()
{
    const Handle<TextDatabaseManager> manager = ManagerOf(GetPool());
    const char** names = manager.Valid() ? manager->GetTextDatabaseList() : nullptr;
    sFields[0].choices = names;
    sFields[0].choiceCount = names != nullptr ? manager->GetTextDatabaseCount() : 0;
    return &sInfo;
}

void SetTextDatabaseAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry >= 0)
    {
        archive->AddValue(kFieldSetType, entry, mSetType);
        archive->Add(kTagName, entry, mName.c_str(), mName.size() + 1, true);
    }
}

void SetTextDatabaseAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0 || entry >= archive->GetEntryCount())
    {
        return;
    }
    mSetType = SetDatabase;
    archive->ReadValue(archive->FindChildIDByType(kFieldSetType, entry), mSetType);
    mName = "Default";
    const int name = archive->FindChildIDByType(kTagName, entry);
    if (name >= 0)
    {
        archive->ReadString(name, mName);
    }
}

Handle<StringObject> SetTextDatabaseAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Set text database to '%s', using action %i", mName.c_str(), mSetType);
    return summary;
}
} // namespace Tvr
