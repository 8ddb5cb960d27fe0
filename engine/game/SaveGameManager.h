#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <map>

namespace Tvr
{
class Archive;
class StringObject;

// Save-game slots of the player, kept as files in the save folder, one archive per slot. A slot is held
// once it was loaded or saved: held slots are never read again while the manager lives. A save that could
// not be written leaves its slot not held, so that the game, asking for the slot's metadata (Setup Save
// Game UI), sees no save there rather than one that is not on disk, and a later Load reads what the file
// really holds. Main thread only.
class SaveGameManager : public Object
{
public:
    // Only a full save carries the project variables and is ever applied; other kinds hold just the
    // time and the kind.
    enum class SaveOperation : uint32_t
    {
        Full = 0,
    };

    struct MetaData
    {
        // The kind of the save; -1 when the slot is not held, holds no archive or has no kind.
        int32_t operation = -1;
        // Seconds since the Unix epoch; 0 when there is none.
        uint64_t saveTime = 0;
    };

    // The longest slot path plus its NUL: longer paths are cut.
    static constexpr int kSlotPathBufferSize = 1024;
    // The slots ClearAllSaveData empties: 0 up to this, exclusive.
    static constexpr int kClearedSlotCount = 100;

    void Init() override {}
    void Shutdown() override {}

    // Appends "/" unless the text already ends with one. An empty folder means the host has none: slots
    // then neither load nor save.
    void SetSaveGamePath(const char* folder);
    // The save folder ending in "/", or "" while none is set.
    const char* GetSaveGamePath() const;
    // The title of this manager's project, or "Unknown" when the instance has no project.
    const char* GetProjectName() const;
    // A new string in the manager's pool.
    Handle<StringObject> GetSlotFilePath(int slot) const;

    // `pool` names the engine instance whose storage and project the call uses.
    void Load(int slot, int pool);
    // True once the slot's file was written; false, with a log line naming the file, when it was not.
    bool Save(int slot, SaveOperation operation, int pool);
    void Restore(int slot, int pool);
    // Merges the project variables of a full save into `pool`'s project; anything else is ignored.
    void ApplySave(const Handle<Archive>& archive, int pool);
    // Only a held slot: its archive becomes empty and is written over its file.
    void Delete(int slot, int pool);
    // Never reads a file: Load the slot first.
    MetaData GetMetaData(int slot) const;
    bool IsSlotHeld(int slot) const { return mSlots.count(slot) != 0; }
    // Slots 0 to 99 whose file exists: held ones are deleted, the others overwritten with one byte 0.
    void ClearAllSaveData(int pool);

private:
    // A held slot: where it was read from and what it holds. No archive when its file was empty.
    struct SlotRecord
    {
        Handle<StringObject> path;
        Handle<Archive> archive;
    };

    Handle<Archive> CreateArchive() const;
    // Encodes the archive and stores it through the storage; false when nothing was written.
    static bool WriteArchive(const Handle<Archive>& archive, const char* path, int pool);

    // Empty until a save folder is set.
    Handle<StringObject> mSaveFolder;
    // Set by an empty save folder: the host has no writable data folder, so saves are refused rather than
    // written to "/".
    bool mSavesRefused = false;
    std::map<int32_t, SlotRecord> mSlots;
};
} // namespace Tvr
