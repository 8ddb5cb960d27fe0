#include "engine/game/SaveGameManager.h"

#include "engine/app/AppRoot.h"
#include "engine/app/StorageInterface.h"
#include "engine/core/Archive.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/core/TextUtilities.h"
#include "engine/core/TimeManager.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/Project.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace Tvr
{
namespace
{
constexpr int32_t kTypeTIME = MakeTypeID("TIME");
constexpr int32_t kTypeTYPE = MakeTypeID("TYPE");
constexpr int kRootParent = -1;

Handle<StorageInterface> PlainFileStorage(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetPlainFileStorage() : Handle<StorageInterface>();
}

Handle<VariableDatabase> ProjectVariables(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    if (!root.Valid() || !root->GetProject().Valid())
    {
        return Handle<VariableDatabase>();
    }
    return root->GetProject()->GetProjectVariables();
}

// The title as the slot file names use it. A Linux file name takes every byte but '/' and NUL, so the
// game's own spelling stays ("Quest: Part 2", "What?"). Only what could lead out of the save folder or
// cannot be in a name goes: '/', '\\' (a separator to other systems reading the folder), NUL and
// control bytes; a title that is or becomes "", "." or ".." is "Untitled". An empty title stays empty,
// so such games keep finding their " Slot n.save" files.
std::string SlotFileTitle(const char* title)
{
    if (title[0] == '\0')
    {
        return std::string();
    }
    std::string name;
    for (const char* p = title; *p != '\0'; ++p)
    {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 32 || c == 127 || c == '/' || c == '\\')
        {
            continue;
        }
        name.push_back(static_cast<char>(c));
    }
    return name.empty() || name == "." || name == ".." ? std::string("Untitled") : name;
}

// ClearAllSaveData's marker for a slot emptied without being loaded.
bool IsClearedSlotFile(const uint8_t* data, uint64_t size)
{
    return size == 1 && data[0] == 0;
}

// What Delete writes: an archive without entries, which the archive reader itself refuses as too short.
bool IsEmptyArchiveFile(const uint8_t* data, uint64_t size)
{
    Archive empty;
    unsigned char* encoded = nullptr;
    size_t length = 0;
    empty.EncodeBuffer(&encoded, length);
    const bool same = encoded != nullptr && size == length && std::memcmp(encoded, data, length) == 0;
    delete[] encoded;
    return same;
}
} // namespace

void SaveGameManager::SetSaveGamePath(const char* folder)
{
    if (!mSaveFolder.Valid())
    {
        mSaveFolder = StringObject::CreateFromCString("", GetPool());
    }
    mSaveFolder->Set(folder != nullptr ? folder : "");
    mSavesRefused = mSaveFolder->Length() == 0;
    if (!mSavesRefused && !mSaveFolder->EndsWith("/"))
    {
        mSaveFolder->Append("/");
    }
}

const char* SaveGameManager::GetSaveGamePath() const
{
    return mSaveFolder.Valid() ? mSaveFolder->CString() : "";
}

const char* SaveGameManager::GetProjectName() const
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (!root.Valid() || !root->GetProject().Valid())
    {
        return "Unknown";
    }
    return root->GetProject()->GetTitle();
}

Handle<StringObject> SaveGameManager::GetSlotFilePath(int slot) const
{
    const std::string name = SlotFileTitle(GetProjectName());
    char buffer[kSlotPathBufferSize];
    std::snprintf(buffer, sizeof(buffer), "%s%s Slot %d.save", GetSaveGamePath(), name.c_str(), slot);
    return StringObject::CreateFromCString(buffer, GetPool());
}

Handle<Archive> SaveGameManager::CreateArchive() const
{
    return Handle<Archive>(ObjectTracker::CreateObject<Archive>(GetPool()));
}

bool SaveGameManager::WriteArchive(const Handle<Archive>& archive, const char* path, int pool)
{
    Handle<StorageInterface> storage = PlainFileStorage(pool);
    if (!storage.Valid() || !archive.Valid())
    {
        return false;
    }
    return storage->SaveArchive(path, *archive);
}

void SaveGameManager::Load(int slot, int pool)
{
    if (mSavesRefused || IsSlotHeld(slot))
    {
        return;
    }
    Handle<StorageInterface> storage = PlainFileStorage(pool);
    if (!storage.Valid())
    {
        return;
    }
    SlotRecord record;
    record.path = GetSlotFilePath(slot);
    uint8_t* data = nullptr;
    uint64_t size = 0;
    if (!storage->Load(record.path->CString(), &data, &size))
    {
        return;
    }
    if (size == 0 || data == nullptr)
    {
        delete[] data;
    }
    else
    {
        const bool knownEmpty = IsClearedSlotFile(data, size) || IsEmptyArchiveFile(data, size);
        record.archive = CreateArchive();
        // The archive takes the buffer over whether or not it accepts it.
        if (!record.archive->DecodeBuffer(data, static_cast<size_t>(size)) && !knownEmpty)
        {
            // Whatever part of a damaged save could be read is not trusted: the slot reads as empty, so
            // restoring it changes nothing, and its file stays as it is until the slot is saved again.
            TVR_LOG_MESSAGE("Save game file %s is damaged and was not loaded", record.path->CString());
            record.archive = CreateArchive();
        }
    }
    mSlots.emplace(slot, record);
}

bool SaveGameManager::Save(int slot, SaveOperation operation, int pool)
{
    if (mSavesRefused)
    {
        TVR_LOG_MESSAGE("Save game refused: there is no writable folder for save games");
        mSlots.erase(slot);
        return false;
    }
    if (!PlainFileStorage(pool).Valid())
    {
        return false;
    }
    auto held = mSlots.find(slot);
    SlotRecord record;
    record.path = held != mSlots.end() ? held->second.path : GetSlotFilePath(slot);
    record.archive = CreateArchive();
    if (operation == SaveOperation::Full)
    {
        Handle<VariableDatabase> variables = ProjectVariables(pool);
        if (variables.Valid())
        {
            variables->Serialize(record.archive, kRootParent, false);
        }
    }
    const int64_t now = TimeManager::SecondsSinceEpoch();
    record.archive->AddValue(kTypeTIME, kRootParent, static_cast<uint64_t>(now > 0 ? now : 0));
    record.archive->AddValue(kTypeTYPE, kRootParent, static_cast<uint32_t>(operation));
    if (!WriteArchive(record.archive, record.path->CString(), pool))
    {
        // The file keeps what it held before (it is replaced only once the new one is complete); the slot
        // is read from it again when next loaded.
        TVR_LOG_MESSAGE("Save game %s could not be written", record.path->CString());
        mSlots.erase(slot);
        return false;
    }
    mSlots[slot] = record;
    return true;
}

void SaveGameManager::Restore(int slot, int pool)
{
    Load(slot, pool);
    auto held = mSlots.find(slot);
    if (held != mSlots.end() && held->second.archive.Valid())
    {
        ApplySave(held->second.archive, pool);
    }
}

void SaveGameManager::ApplySave(const Handle<Archive>& archive, int pool)
{
    if (!archive.Valid())
    {
        return;
    }
    uint32_t operation = 0;
    if (!archive->ReadValue(archive->FindChildIDByType(kTypeTYPE, kRootParent), operation) ||
        operation != static_cast<uint32_t>(SaveOperation::Full))
    {
        return;
    }
    Handle<VariableDatabase> variables = ProjectVariables(pool);
    if (variables.Valid())
    {
        variables->Deserialize(archive, kRootParent, true);
    }
}

void SaveGameManager::Delete(int slot, int pool)
{
    auto held = mSlots.find(slot);
    if (mSavesRefused || held == mSlots.end() || !PlainFileStorage(pool).Valid())
    {
        return;
    }
    held->second.archive = CreateArchive();
    WriteArchive(held->second.archive, held->second.path->CString(), pool);
}

SaveGameManager::MetaData SaveGameManager::GetMetaData(int slot) const
{
    MetaData result;
    auto held = mSlots.find(slot);
    if (held == mSlots.end() || !held->second.archive.Valid())
    {
        return result;
    }
    const Handle<Archive>& archive = held->second.archive;
    uint32_t operation = 0;
    if (archive->ReadValue(archive->FindChildIDByType(kTypeTYPE, kRootParent), operation))
    {
        result.operation = static_cast<int32_t>(operation);
    }
    archive->ReadValue(archive->FindChildIDByType(kTypeTIME, kRootParent), result.saveTime);
    return result;
}

void SaveGameManager::ClearAllSaveData(int pool)
{
    Handle<StorageInterface> storage = PlainFileStorage(pool);
    if (mSavesRefused || !storage.Valid())
    {
        return;
    }
    static constexpr uint8_t kClearedByte = 0;
    for (int slot = 0; slot < kClearedSlotCount; ++slot)
    {
        Handle<StringObject> path = GetSlotFilePath(slot);
        if (!storage->Exists(path->CString()))
        {
            continue;
        }
        if (IsSlotHeld(slot))
        {
            Delete(slot, pool);
        }
        else
        {
            storage->Save(path->CString(), &kClearedByte, 1);
        }
    }
}
} // namespace Tvr
