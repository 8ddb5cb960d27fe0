/*
 * Keeps a list of achievements whose progress lives in project variables, with the variable's
 * identifier serving as the achievement's identifier. Creating one makes its variable and links a
 * record to it; later calls find the record by that identifier with a linear search. Setting a
 * value can only raise progress, and SyncAchievements turns progress of 1.0 or more into the
 * unlocked state and reports to the platform. Serialize stores links, types and names but no
 * unlocked flag, so Deserialize derives that from progress and needs the project's variables
 * loaded beforehand.
 */
#include "engine/game/AchievementManager.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/Log.h"
#include "engine/data/VariableDatabase.h"
#include "engine/data/VariableScopes.h"
#include "engine/game/Platform.h"
#include "engine/game/Project.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace Tvr
{
namespace
{
// These tags identify the archive entries for writer and reader alike: ACHM holds the list, each
// ACH1 below it is one achievement, with TYPE and ACHN as its children. Changing one makes entries
// in existing files impossible to find.
constexpr int32_t kTypeACHM = MakeTypeID("ACHM");
constexpr int32_t kTypeACH1 = MakeTypeID("ACH1");
constexpr int32_t kTypeTYPE = MakeTypeID("TYPE");
constexpr int32_t kTypeACHN = MakeTypeID("ACHN");

// One achievement's entry: the progress reference's identifier and literal, then the empty object link
// a reference is stored with (only its identifier half is set, to "none").
struct StoredAchievement
{
    uint64_t identifier = 0;
    double literal = 0.0;
    uint64_t reserved[4] = {0, UINT64_MAX, 0, 0};
};
// The struct is stored whole, so its layout is the file format: identifier at byte 0, literal at
// byte 8, then four 8-byte words, 8 + 8 + 32 = 48. Deserialize reads the first two by these
// offsets.
static_assert(sizeof(StoredAchievement) == 48);

// Prefers the project held by the pool's AppRoot and falls back to the installed scope accessor
// when any link of that chain is missing. The result may still be empty, so callers test it.
Handle<VariableDatabase> ProjectVariables(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    if (root.Valid() && root->GetProject().Valid() && root->GetProject()->GetProjectVariables().Valid())
    {
        return root->GetProject()->GetProjectVariables();
    }
    return VariableScopes::ProjectVariables(pool);
}

// Joins prefix and name, a null name counting as empty. snprintf cuts a result that does not fit
// the buffer and still terminates it, so a variable's name can be shorter than the achievement's.
std::string VariableName(const char* prefix, const char* name)
{
    char buffer[AchievementManager::kVariableNameBufferSize];
    std::snprintf(buffer, sizeof(buffer), "%s%s", prefix, name != nullptr ? name : "");
    return buffer;
}
} // namespace

// The pointer goes into the vector: adding or erasing a record can invalidate it, so don't keep it
// across such calls.
AchievementManager::AchievementRecord* AchievementManager::FindRecord(uint64_t id)
{
    for (AchievementRecord& record : mAchievements)
    {
        if (record.progress.GetVariableIdentifier() == id)
        {
            return &record;
        }
    }
    return nullptr;
}

const AchievementManager::AchievementRecord* AchievementManager::FindRecord(uint64_t id) const
{
    return const_cast<AchievementManager*>(this)->FindRecord(id);
}

// Ignores case and returns the first match; 0 means no such name.
uint64_t AchievementManager::GetAchievementID(const char* name) const
{
    if (name == nullptr)
    {
        return 0;
    }
    for (const AchievementRecord& record : mAchievements)
    {
        if (record.name.Valid() && record.name->EqualsIgnoreCase(name))
        {
            return record.progress.GetVariableIdentifier();
        }
    }
    return 0;
}

uint64_t AchievementManager::CreateNewAchievement(const char* name, AchievementType type)
{
    const char* text = name != nullptr ? name : "";
    const uint64_t existing = GetAchievementID(text);
    // A name already in use, whatever its case, yields the existing achievement and ignores the
    // type passed: after "Winner", asking for "WINNER" returns the first identifier. Deserialize
    // relies on this to avoid making a second record for a name.
    if (existing != 0)
    {
        return existing;
    }
    Handle<VariableDatabase> variables = ProjectVariables(GetPool());
    if (!variables.Valid())
    {
        TVR_LOG_MESSAGE("Achievement %s not created: the project has no variables", text);
        return 0;
    }
    // The variable comes first because its identifier becomes the achievement's. "Winner" gets the
    // variable "Ach_Winner", starting at 0.0.
    const uint64_t id = variables->Create(VariableName("Ach_", text).c_str(), 0.0);
    AchievementRecord record;
    record.progress.LinkToVariable(id, Handle<GameObjectReference>());
    record.name = StringObject::CreateFromCString(text, GetPool());
    record.type = static_cast<uint32_t>(type);
    mAchievements.push_back(record);
    return id;
}

void AchievementManager::DeleteAchievement(uint64_t id)
{
    const int32_t index = GetAchievementIndex(id);
    if (index < 0)
    {
        return;
    }
    // Without project variables the record is still erased. Erasing moves later records down one
    // place, so an index obtained earlier may now name another achievement.
    Handle<VariableDatabase> variables = ProjectVariables(GetPool());
    if (variables.Valid())
    {
        variables->Remove(id);
    }
    mAchievements.erase(mAchievements.begin() + index);
}

int32_t AchievementManager::GetAchievementIndex(uint64_t id) const
{
    for (size_t i = 0; i < mAchievements.size(); ++i)
    {
        if (mAchievements[i].progress.GetVariableIdentifier() == id)
        {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

uint64_t AchievementManager::GetAchievement(int index) const
{
    if (index < 0 || index >= GetAchievementCount())
    {
        return 0;
    }
    return mAchievements[static_cast<size_t>(index)].progress.GetVariableIdentifier();
}

void AchievementManager::SetAchievementValue(uint64_t id, float value)
{
    AchievementRecord* record = FindRecord(id);
    // Progress never goes down through this call: with 0.5 reached, setting 0.25 or 0.5 does
    // nothing, while 0.75 is written. The unlocked flag is left for SyncAchievements to update.
    if (record != nullptr && static_cast<double>(value) > record->progress.Get(GetPool()))
    {
        record->progress.Set(value, GetPool());
    }
}

ValueReference AchievementManager::GetAchievementValue(uint64_t id) const
{
    const AchievementRecord* record = FindRecord(id);
    // Returns a copy of the reference; an unknown identifier gives a default-constructed one.
    return record != nullptr ? record->progress : ValueReference();
}

const char* AchievementManager::GetAchievementName(uint64_t id) const
{
    const AchievementRecord* record = FindRecord(id);
    if (record == nullptr)
    {
        return nullptr;
    }
    // An unnamed record gives an empty string, so null always means an unknown identifier. The
    // text belongs to the record's string object, which SetAchievementName changes in place.
    return record->name.Valid() ? record->name->CString() : "";
}

void AchievementManager::SetAchievementName(uint64_t id, const char* name)
{
    AchievementRecord* record = FindRecord(id);
    if (record == nullptr)
    {
        return;
    }
    const char* text = name != nullptr ? name : "";
    if (record->name.Valid())
    {
        record->name->Set(text);
    }
    else
    {
        record->name = StringObject::CreateFromCString(text, GetPool());
    }
    Handle<VariableDatabase> variables = ProjectVariables(GetPool());
    if (variables.Valid())
    {
        variables->UpdateName(id, VariableName("Ach: ", text).c_str());
    }
}

AchievementManager::AchievementType AchievementManager::GetAchievementType(uint64_t id) const
{
    const AchievementRecord* record = FindRecord(id);
    // An unknown identifier gives the type with value 0, which can't be told apart from a record
    // that has that type.
    return static_cast<AchievementType>(record != nullptr ? record->type : 0);
}

void AchievementManager::SetAchievementType(uint64_t id, AchievementType type)
{
    AchievementRecord* record = FindRecord(id);
    if (record != nullptr)
    {
        record->type = static_cast<uint32_t>(type);
    }
}

bool AchievementManager::IsAchievementUnlocked(uint64_t id) const
{
    const AchievementRecord* record = FindRecord(id);
    return record != nullptr && record->unlocked;
}

void AchievementManager::SyncAchievements()
{
    // A platform set for testing takes precedence over the AppRoot's.
    Handle<Platform> platform = mPlatformForTesting;
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (!platform.Valid() && root.Valid())
    {
        platform = root->GetPlatform();
    }
    // By index: the platform may call back into this manager while it is told.
    for (size_t i = 0; i < mAchievements.size(); ++i)
    {
        if (mAchievements[i].unlocked)
        {
            continue;
        }
        const double progress = mAchievements[i].progress.Get(GetPool());
        if (progress >= 1.0)
        {
            // The flag is set before the platform is told, so a nested sync skips this
            // achievement. Progress of 0.4 is reported at every sync; 1.0 is reported by this one
            // and skipped afterwards. Unlocking happens even without a platform.
            mAchievements[i].unlocked = true;
        }
        if (platform.Valid())
        {
            // A copy of the name handle: the record may move if the platform changes the list.
            Handle<StringObject> name = mAchievements[i].name;
            platform->SaveAchievement(name.Valid() ? name->CString() : "", static_cast<float>(progress));
        }
    }
}

void AchievementManager::Serialize(Handle<Archive> archive, int parent, bool forPlay)
{
    if (!archive.Valid())
    {
        return;
    }
    // The list entry is written even with no achievements, and reading such an archive empties the
    // list. An archive without the entry leaves the list as it was.
    const int list = archive->AddValue(kTypeACHM, parent, static_cast<uint8_t>(0));
    if (list < 0)
    {
        return;
    }
    for (const AchievementRecord& record : mAchievements)
    {
        StoredAchievement stored;
        stored.identifier = record.progress.GetVariableIdentifier();
        // A linked reference stores 0.0 here, since its progress is held by the variable and not
        // by this entry.
        stored.literal = record.progress.IsLiteral() ? record.progress.GetLiteral() : 0.0;
        const int entry = archive->AddValue(kTypeACH1, list, stored);
        archive->AddValue(kTypeTYPE, entry, record.type);
        if (record.name.Valid())
        {
            CopyStringToArchive(archive, kTypeACHN, record.name, entry);
        }
    }
}

void AchievementManager::Deserialize(Handle<Archive> archive, int parent)
{
    if (!archive.Valid())
    {
        return;
    }
    const int list = archive->FindChildIDByType(kTypeACHM, parent);
    // -1 would name the roots: only an entry actually found is read.
    if (list < 0)
    {
        return;
    }
    // Cleared before the loop, since CreateNewAchievement searches this list by name and would
    // otherwise find records from before the load.
    mAchievements.clear();
    Handle<VariableDatabase> variables = ProjectVariables(GetPool());
    const int count = archive->GetChildCount(list);
    for (int n = 0; n < count; ++n)
    {
        const int entry = archive->GetChildID(list, n);
        uint64_t identifier = 0;
        double literal = 0.0;
        // The writer always stores at least the identifier and literal; a shorter entry is skipped.
        if (!archive->ReadValue(entry, identifier, 0) || !archive->ReadValue(entry, literal, sizeof(uint64_t)))
        {
            continue;
        }
        uint32_t type = 0;
        archive->ReadValue(archive->FindChildIDByType(kTypeTYPE, entry), type);
        std::string name;
        archive->ReadString(archive->FindChildIDByType(kTypeACHN, entry), name);

        // The link is restored only if the project still holds the variable; identifier 0 is no
        // variable.
        if (identifier != 0 && variables.Valid() && variables->Exists(identifier))
        {
            AchievementRecord record;
            record.progress = ValueReference(literal);
            record.progress.LinkToVariable(identifier, Handle<GameObjectReference>());
            record.name = StringObject::CreateFromStdString(name, GetPool());
            record.type = type;
            // Exactly 1.0 loads as not unlocked, so the next sync reports it once more.
            record.unlocked = record.progress.Get(GetPool()) > 1.0;
            mAchievements.push_back(record);
            continue;
        }
        // Its progress variable has gone: the achievement is made again from its name.
        const uint64_t recreated = CreateNewAchievement(name.c_str(), static_cast<AchievementType>(type));
        AchievementRecord* record = FindRecord(recreated);
        if (record != nullptr)
        {
            record->unlocked = false;
        }
    }
}

void AchievementManager::Duplicate(Handle<AchievementManager> source)
{
    if (!source.Valid() || source.Get() == this)
    {
        return;
    }
    // Replaces the whole list. The copies keep the source's variable identifiers, and no variables
    // are created for them. The test above makes copying from itself a no-op.
    mAchievements = source->mAchievements;
}
} // namespace Tvr
