#pragma once
// The texts of one language by key, and the plain text file they are kept in. The lines keep the file's
// order of entries, folders and comment lines so that the file can be written back in the same shape; the
// key map and the lists beside them are rebuilt from the lines after every change.

#include "engine/assets/TextAsset.h"
#include "engine/core/EventManager.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/StringObject.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Tvr
{
class AssetDatabase;

// True when, in both strings, a '.' follows the last space or '/': the entry maps one file path to another.
bool MatchPathFormat(const char* key, const char* text);
// The same test over one raw file line, from byte start to a line feed or length.
bool MatchPathFormat(const char* text, int start, int length);
// Compares at most n bytes, both upper-cased: b's byte minus a's at the first difference, else 0.
int32_t strnicmp(const char* a, const char* b, int n);

class TextDatabase : public Object
{
public:
    enum class LineKind : uint32_t
    {
        Text = 0,
        Folder = 1,
        // Only while reading: blank lines are never stored.
        Blank = 2,
        CommentOnly = 3,
        PathRemapping = 4,
    };

    // One line of the file. Copies share the string objects, so a text changed through a copy is the
    // line's text.
    struct Line
    {
        LineKind mKind = LineKind::Text;
        // A folder line's own name; for other lines the folder they belong to.
        Handle<StringObject> mFolder;
        Handle<StringObject> mKey;
        Handle<StringObject> mText;
        Handle<StringObject> mComment;
    };

    // Reloads the database in an editor when the asset database announces that its text asset changed.
    class TextUpdatedEventReceiver : public EventManager::EventReceiver
    {
    public:
        // The owner's bound text asset, 0 while the owner is gone or has none.
        uint64_t GetEventIdentifier() const override;
        void ReceiveEvent(Handle<Event> event) override;

        // Not counted: the owner holds the receiver, and its Shutdown clears this before it goes.
        TextDatabase* mOwner = nullptr;
    };

    static constexpr const char* kDefaultName = "Default";
    static constexpr const char* kDefaultFileName = "Text Database.txt";
    static constexpr const char* kFileNameFormat = "Text Database (%s).txt";
    static constexpr const char* kBuiltInName = "Built In";
    // The key every new text box names; the built-in database holds its placeholder text.
    static constexpr const char* kNewBoxKey = "Lorem Ipsum";

    void Init() override;
    void Shutdown() override;

    void SetName(const char* name);
    const char* GetName() const;
    const char* GetFileName() const;
    // The bound text asset's path, else the file name.
    const char* GetAssetName() const;
    void SetFallback(const Handle<TextDatabase>& fallback) { mFallback = fallback; }
    Handle<TextDatabase> GetFallback() const { return mFallback; }
    bool FallbackChainHasName(const char* name) const;
    void SetSaveAsAsset(bool flag);
    bool GetSaveAsAsset() const { return mSaveAsAsset != 0; }
    bool IsDirty() const { return mDirty != 0; }
    int32_t GetChangeFrame() const { return mChangeFrame; }
    void SetChangeFrame(int32_t frame) { mChangeFrame = frame; }
    void Reset();

    // A new database named "Built In" that is never written: the end of every fallback chain.
    static Handle<TextDatabase> CreateDefaultDatabase(int pool);

    /* Reading and writing the file */
    // Replaces the content with the asset's text and binds the asset; an empty or unloaded asset leaves
    // the database as it was.
    void Load(const Handle<TextAsset>& asset);
    // Replaces the content with the file's bytes (length bytes, no terminating zero needed). A null text
    // leaves the database as it was. Bytes that are not UTF-8 text are damage: every line is read, each such
    // byte as U+FFFD, and the file is noted as damaged (NoteDamagedFile), so that saving asks first. A leading
    // UTF-8 byte-order mark is the file's, not the first key's: it is kept and written back.
    void LoadText(const char* text, int32_t length);
    // Reads the line that begins at byte start and returns the index just past its line feed.
    int32_t ParseLine(const char* text, int32_t start, int32_t length, std::string& currentFolder);
    // The whole file as the lines give it now.
    std::string WriteText() const;
    // Rewrites the bound text asset's text from the lines when the database is saved as an asset, creating
    // the asset through the asset database when none is bound.
    void UpdateAsset();
    // Writes a changed database's text asset to disk through the asset database.
    void Save();
    // Creates and binds an empty text asset for a new database and saves it.
    void CreateAsset();
    Handle<TextAsset> GetTextAsset() const { return mTextAsset; }
    // After a load: the lines (counted from 1) that held bytes read as U+FFFD; empty after a whole file.
    const std::vector<int32_t>& GetDamagedLines() const { return mDamagedLines; }
    // The bound text asset's text; empty handle while none is bound.
    Handle<StringObject> GetAssetText() const;
    // Empty unless the pool's root runs in editor mode.
    Handle<TextUpdatedEventReceiver> GetUpdateReceiver() const { return mUpdateReceiver; }
    void RefreshMapAndKeyList();

    /* Queries */
    const char* GetText(const char* key);
    const char* GetTextWithoutFallback(const char* key);
    const char* GetComment(const char* key);
    const char* GetCommentWithoutFallback(const char* key);
    const char* GetFolder(const char* key);
    const char* GetCommentWithEntryIndex(int32_t index) const;
    bool GetIsFolderWithEntryIndex(int32_t index) const;
    bool Exists(const char* key);
    // Whether this database gives the key its text: it holds the key, unless the key is kNewBoxKey with an
    // empty text (the line older projects hold), which leaves the built-in placeholder showing.
    bool ProvidesText(const char* key);
    int32_t GetKeyIndex(const char* key) const;
    int32_t GetKeyLineIndex(const char* key) const;

    const std::vector<Line>& GetLines() const { return mLines; }
    // Valid until the next change.
    const std::vector<const char*>& GetKeyList() const { return mKeyList; }
    const std::vector<const char*>& GetEntryKeyList() const { return mEntryKeyList; }
    const std::vector<const char*>& GetEntryFolderList() const { return mEntryFolderList; }
    const std::vector<int32_t>& GetPathLineList() const { return mPathLineList; }

    /* Changes */
    // True when the unique-character set grew.
    bool SetText(const char* key, const char* text);
    void SetComment(const char* key, const char* comment);
    // Whether the key's line has a comment at all (an empty one still writes its separator).
    bool HasComment(const char* key);
    // Takes the comment off the key's line, separator and all.
    void ClearComment(const char* key);
    void SetFolder(const char* key, const char* folder);
    void Remove(const char* key);
    bool RenameKey(const char* oldKey, const char* newKey);
    void InsertKeyWithLineIndex(const char* key, int32_t index);
    void InsertCommentOnlyLineWithLineIndex(const char* comment, const char* folder, int32_t index);
    void InsertFolderWithLineIndex(const char* folder, int32_t index);
    // The new lines are copies of lineIndices[i] in folder folders[i]; lines not listed are dropped.
    void UpdateDB(const int32_t* lineIndices, const char* const* folders, int32_t count);

    /* Unique characters */
    std::vector<int32_t> GetUniqueCharacters() const;
    // The caller frees the array with delete[].
    char* GetUniqueCharacterString() const;
    bool AddUniqueCharacters(const char* text);
    uint64_t ComputeUniqueCharactersHash() const;

private:
    // The order of StringObject::Comparator (unsigned bytes, a prefix first) without asking the object
    // tracker on every comparison: the map's own handles keep their strings alive.
    struct KeyOrder
    {
        bool operator()(const Handle<StringObject>& a, const Handle<StringObject>& b) const;
    };
    using KeyMap = std::map<Handle<StringObject>, Line, KeyOrder>;

    KeyMap::iterator FindKey(const char* key);
    // Calls `visit` on the database, then on each fallback in turn (a chain that loops ends after a fixed
    // depth), until it returns true; whether one did.
    template <class Database, class Visit> static bool VisitFallbackChain(Database* database, Visit visit);
    // A key's comment or folder (the member), adding a line for a key not in the database; `what` names
    // the member in the log line that refuses a key that cannot be written.
    void SetLineString(const char* key, const char* value, Handle<StringObject> Line::*member, const char* what);
    Handle<StringObject> NewString(const char* text) const;
    void AddCodePoints(const char* text, size_t length);
    void RebuildKnownCharacters();
    // Adds a text's code points; true (and the change frame moves) when the set grew.
    bool AddCodePointsAndNoteGrowth(const char* text);
    int32_t CurrentFrame() const;
    bool IsEditorRoot() const;
    void QueueKeyChanged(const char* key) const;
    void InsertLine(const Line& line, int32_t index);
    Handle<EventManager> FindEventManager() const;
    Handle<AssetDatabase> FindAssetDatabase() const;
    // Registered with the asset database under the asset name when there is one.
    Handle<TextAsset> NewTextAsset() const;
    // Reports the last load's damage (bad: the first byte that is not text), or that the file was whole.
    void NoteReadDamage(size_t replacedBytes) const;
    // Rebinds the text asset, moving the update receiver's subscription to the new asset's identifier.
    void BindAsset(const Handle<TextAsset>& asset);

    Handle<StringObject> mName;
    Handle<StringObject> mFileName;
    KeyMap mKeyMap;
    std::vector<Line> mLines;
    Handle<TextDatabase> mFallback;
    std::set<int32_t> mUniqueCharacters;
    // One bit per code point below 65536 that the set holds: reading a file tests almost every character
    // against the set, and nearly all of them are already in it.
    std::vector<uint64_t> mKnownCharacters;
    Handle<TextAsset> mTextAsset;
    Handle<StringObject> mScratchKey;
    uint8_t mSaveAsAsset = 0;
    uint8_t mDirty = 0;
    // The file began with a UTF-8 byte-order mark: kept out of the lines and written back first.
    bool mByteOrderMark = false;
    int32_t mChangeFrame = -1;
    std::vector<int32_t> mDamagedLines;
    std::vector<int32_t> mPathLineList;
    std::vector<const char*> mKeyList;
    std::vector<const char*> mEntryKeyList;
    std::vector<const char*> mEntryFolderList;
    Handle<TextUpdatedEventReceiver> mUpdateReceiver;
};
} // namespace Tvr
