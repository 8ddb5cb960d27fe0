#pragma once
// The localised text databases of an engine instance, loaded on first use, and which of them texts are
// read through. A language database falls back to "Default", "Default" to the built-in database, and a
// pushed database to whatever was current before it. Databases also carry path remappings, so that a
// language can substitute its own images and sounds; the manager keeps the asset database's remapping
// table in step with the current database. Main thread only.

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tvr
{
class TextDatabase;
class StringObject;

class TextDatabaseManager : public Object
{
public:
    TextDatabaseManager() = default;
    ~TextDatabaseManager() override = default;

    void Init() override;
    // Withdraws every path remapping from the asset database while the engine instance is still there.
    void Shutdown() override;

    /* Loading and finding */
    // Loads the database of that name from its file unless one of that name is present. A database whose
    // file cannot be read is still created, listed and chained, empty.
    void LoadTextDatabase(const char* name);
    bool HasTextDatabase(const char* name) const;
    // Loaded first when absent; empty only for a null name.
    Handle<TextDatabase> GetTextDatabase(const char* name);
    // The position in the load order ("Default" first once loaded), or -1. Never loads.
    int32_t GetTextDatabaseIndex(const char* name) const;
    // The end of every fallback chain, created on first call and never listed.
    Handle<TextDatabase> GetBuiltInTextDatabase();

    // A key that no loaded database holds, made from the text: the text itself (without '=' and "##",
    // which a key cannot hold; "Text" when nothing is left), else with " 2", " 3" ... after it. Never the
    // new box key.
    std::string MakeUnusedKey(const char* base);

    /* The current database */
    // Loaded on first use, so a lookup through it is never empty while the instance has a manager.
    Handle<TextDatabase> GetCurrentTextDatabase();
    const char* GetCurrentTextDatabaseName() const;
    // Makes a database current on top of "Default"; "Default" itself stands alone above the built-in one.
    void SetCurrentTextDatabase(const char* name);
    // Puts a database in front of the current chain; nothing when the chain already holds that name.
    void PushTextDatabase(const char* name);
    // The time manager's frame number of the last change of the current database; -1 before any.
    int32_t GetSwitchFrame() const { return mSwitchFrame; }

    /* Path remapping */
    void AddRemapping(const Handle<TextDatabase>& database);
    void ChangeActiveDatabaseRemapping(const Handle<TextDatabase>& oldDatabase,
                                       const Handle<TextDatabase>& newDatabase);
    // Rebuilds the table from "Default" and the current database.
    void ResetAssetRemaps();

    /* The editor's view */
    // The names in load order, or null when none is loaded. Valid until the next call or until a database
    // is loaded or dropped; GetTextDatabaseCount gives its length.
    const char** GetTextDatabaseList();
    int32_t GetTextDatabaseCount() const { return static_cast<int32_t>(mDatabases.size()); }
    void SaveAllTextDBs();
    // Whether a database kept in a file (that file, by asset name, or any with null) holds changes that
    // SaveAllTextDBs has not written yet.
    bool HasUnsavedTextDBs(const char* assetName = nullptr) const;
    // Drops the databases whose files are gone; the current name and the remappings stay.
    void CheckForRemovedTextDBs();
    // Forgets every loaded database and remapping; the next lookup reads "Default" from its file again.
    void ResetAllTextDBs();

private:
    void QueueAnyTextChanged() const;
    int32_t CurrentFrame() const;

    std::vector<Handle<TextDatabase>> mDatabases;
    Handle<TextDatabase> mBuiltInDatabase;
    Handle<StringObject> mCurrentDatabaseName;
    std::vector<const char*> mNameList;
    int32_t mSwitchFrame = -1;
};
} // namespace Tvr
