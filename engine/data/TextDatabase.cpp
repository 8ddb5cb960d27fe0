/*
 * Keeps a table of keyed texts as an ordered vector of file lines, so that folders and comments
 * survive editing. LoadText parses bytes into mLines, RefreshMapAndKeyList derives the key map and
 * lists from them, and WriteText turns them back into file text. Edits change mLines, refresh what
 * is derived from it and usually end in UpdateAsset, which hands the new text to the bound asset;
 * Save then writes that asset to storage. GetText and GetComment search this database first and
 * then its fallbacks. In the editor, a receiver reloads the database when its asset changes.
 */
#include "engine/data/TextDatabase.h"

#include "engine/app/AppRoot.h"
#include "engine/app/FileProblems.h"
#include "engine/assets/AssetChangedEvent.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/EventManager.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/TimeManager.h"
#include "engine/core/Utf8.h"
#include "engine/data/TextKeyChangedEvent.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Tvr
{
namespace
{
// Chains are set up by the manager and are a few databases long; the bound keeps a chain that loops
// back on itself from hanging every lookup.
constexpr int kMaxFallbackDepth = 64;

constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";
constexpr int32_t kByteOrderMarkLength = 3;

// Code points below this limit get one bit each in mKnownCharacters: 65536 / 64 = 1024 words, 8 KB
// per database. Higher ones are looked up in the set alone.
constexpr int32_t kKnownCharacterLimit = 65536;
constexpr size_t kKnownCharacterWords = kKnownCharacterLimit / 64;

// CreateDefaultDatabase stores this under kNewBoxKey; going through SetText, its letters and
// digits also enter that database's unique characters.
constexpr const char* kLoremIpsum =
    "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et "
    "dolore magna aliqua. Dui id ornare arcu odio ut sem nulla. Nullam ac tortor vitae purus faucibus. "
    "Adipiscing bibendum est ultricies integer. 0123456789";

// Spelled out instead of calling isspace, so the locale has no say and bytes of multi-byte
// characters never match. '\r' is included: the carriage return of a CRLF line disappears with the
// trailing blanks.
bool IsTrimmed(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The trimmed, unescaped bytes [begin, end) of text as a new string in the pool.
Handle<StringObject> MakeField(const char* text, int32_t begin, int32_t end, int pool)
{
    // Trimming comes before unescaping: an escape sequence at either end is still a backslash and
    // a letter here, so the whitespace it may stand for is kept.
    while (begin < end && IsTrimmed(text[begin]))
    {
        ++begin;
    }
    while (end > begin && IsTrimmed(text[end - 1]))
    {
        --end;
    }
    Handle<StringObject> field(ObjectTracker::CreateObject<StringObject>(pool));
    field->Set(text, begin, end - begin);
    // The backslash test spares plain fields the unescape pass. An empty range is fine: memchr
    // over zero bytes finds nothing.
    if (std::memchr(text + begin, '\\', static_cast<size_t>(end - begin)) != nullptr)
    {
        field->Unescape();
    }
    return field;
}

// The first "##" in [from, end), or end.
int32_t FindMarker(const char* text, int32_t from, int32_t end)
{
    // Both characters must lie before end, so a single '#' as the last byte is no marker. Because
    // a miss returns end, callers can use the result as the end of the field and test "marker <
    // end" for a comment.
    for (int32_t i = from; i + 1 < end; ++i)
    {
        if (text[i] == '#' && text[i + 1] == '#')
        {
            return i;
        }
    }
    return end;
}

// The writing side of MakeField for folders and comments: blanks that are really in the string are
// cut before escaping, as a reader would drop them anyway.
void AppendTrimmedEscaped(std::string& out, const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsTrimmed(text[begin]))
    {
        ++begin;
    }
    while (end > begin && IsTrimmed(text[end - 1]))
    {
        --end;
    }
    AppendEscaped(out, text.data() + begin, end - begin);
}

// True when a '.' follows the last space or '/' of the text.
bool EndsInFileExtension(const char* text)
{
    // A later separator cancels an earlier dot: "ui/icon.png" gives true, "v1.2 beta" gives false.
    // A sentence such as "Stop." also gives true, so callers cannot take the result as proof of a
    // path.
    bool dot = false;
    for (const char* c = text; *c != '\0'; ++c)
    {
        if (*c == '.')
        {
            dot = true;
        }
        else if (*c == ' ' || *c == '/')
        {
            dot = false;
        }
    }
    return dot;
}

// The pointer belongs to the string object. It holds only while that object lives and is not set
// to something else.
const char* TextOrEmpty(const Handle<StringObject>& text)
{
    return text.Valid() ? text->CString() : "";
}

bool IsKeyWritable(const char* key)
{
    // The file has no escape for '=' or "##": such a key would come back split at them.
    return std::strchr(key, '=') == nullptr && std::strstr(key, "##") == nullptr;
}

// ParseLine ends the text at the first "##" and would read the rest as a comment. '=' is allowed
// here, since the line is split at its first '=' and later ones stay in the text.
bool IsTextWritable(const char* text)
{
    return std::strstr(text, "##") == nullptr;
}
} // namespace

// Calls visit on the given database and then on its fallbacks, nearest first, until one visit
// returns true. A visitor that returns false every time therefore sees the whole chain, up to
// kMaxFallbackDepth databases. The Database parameter lets const and non-const methods share the
// walk.
template <class Database, class Visit> bool TextDatabase::VisitFallbackChain(Database* database, Visit visit)
{
    for (int depth = 0; database != nullptr && depth < kMaxFallbackDepth; ++depth)
    {
        if (visit(*database))
        {
            return true;
        }
        database = database->mFallback.Valid() ? database->mFallback.Get() : nullptr;
    }
    return false;
}

// Used when key and text are already separate strings; the overload below applies the same dot
// rule to a raw line.
bool MatchPathFormat(const char* key, const char* text)
{
    return key != nullptr && text != nullptr && EndsInFileExtension(key) && EndsInFileExtension(text);
}

// Here length is the offset where the line ends, counted from the beginning of text, not the
// number of bytes after start: ParseLine passes its end offset.
bool MatchPathFormat(const char* text, int start, int length)
{
    if (text == nullptr || start < 0 || start >= length)
    {
        return false;
    }
    bool keyDot = false;
    bool equalsSeen = false;
    bool valueDot = false;
    for (int i = start; i < length && text[i] != '\n'; ++i)
    {
        const char c = text[i];
        // Picks the flag for the side being scanned. For "a/b.png=c/d.png" the slash clears
        // keyDot, ".png" sets it, '=' switches sides and the same happens to valueDot, so the
        // result is true.
        bool& dot = equalsSeen ? valueDot : keyDot;
        // Only the first '=' switches sides; a further one matches no branch and leaves the flags
        // as they are.
        if (c == '=' && !equalsSeen)
        {
            equalsSeen = true;
        }
        else if (c == '.')
        {
            dot = true;
        }
        else if (c == ' ' || c == '/')
        {
            dot = false;
        }
    }
    return keyDot && valueDot;
}

int32_t strnicmp(const char* a, const char* b, int n)
{
    // A null on either side counts as equal, so a caller that needs to tell null from a match must
    // check first.
    if (a == nullptr || b == nullptr)
    {
        return 0;
    }
    for (int i = 0; i < n; ++i)
    {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        // Folds ASCII letters only: bytes from 0x80 up, as in UTF-8 sequences, must match exactly.
        ca = (ca >= 'a' && ca <= 'z') ? static_cast<unsigned char>(ca - 'a' + 'A') : ca;
        cb = (cb >= 'a' && cb <= 'z') ? static_cast<unsigned char>(cb - 'a' + 'A') : cb;
        if (ca != cb)
        {
            return static_cast<int32_t>(cb) - static_cast<int32_t>(ca);
        }
        // The bytes are equal here, so a zero means both strings ended together; reading on would
        // pass their terminators.
        if (ca == 0)
        {
            return 0;
        }
    }
    return 0;
}

// Sets the empty state the other methods rely on: the scratch key exists before the first lookup,
// and a change frame of -1 means that nothing has been loaded or added yet.
void TextDatabase::Init()
{
    mScratchKey = NewString("");
    mName = NewString(kDefaultName);
    mFileName = NewString(kDefaultFileName);
    mSaveAsAsset = 1;
    mDirty = 0;
    mChangeFrame = -1;
    // Only the editor gets a receiver. Elsewhere the handle stays empty, and BindAsset and
    // Shutdown skip the event manager because of it.
    if (IsEditorRoot())
    {
        mUpdateReceiver =
            Handle<TextUpdatedEventReceiver>(ObjectTracker::CreateObject<TextUpdatedEventReceiver>(GetPool()));
        // A plain back pointer that does not keep the database alive; Shutdown has to reset it,
        // since the receiver may be held elsewhere for longer.
        mUpdateReceiver->mOwner = this;
    }
}

void TextDatabase::Shutdown()
{
    if (mUpdateReceiver.Valid())
    {
        // Unsubscribed while it still reports the bound asset: under 0 the event manager would keep it.
        const Handle<EventManager> events = FindEventManager();
        if (events.Valid() && mTextAsset.Valid())
        {
            events->Unsubscribe(HandleCast<TextUpdatedEventReceiver, EventManager::EventReceiver>(mUpdateReceiver));
        }
        // From here on a late event finds no owner, and ReceiveEvent returns without touching the
        // database.
        mUpdateReceiver->mOwner = nullptr;
        mUpdateReceiver.Clear();
    }
    mKeyMap.clear();
    mLines.clear();
    mFallback.Clear();
    mTextAsset.Clear();
}

Handle<EventManager> TextDatabase::FindEventManager() const
{
    // Checked before GetInstance so that a pool without a running application yields an empty
    // handle, which callers take as "no events".
    if (!AppRoot::IsInstanceValid(GetPool()))
    {
        return Handle<EventManager>();
    }
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    return root.Valid() ? root->GetEventManager() : Handle<EventManager>();
}

void TextDatabase::BindAsset(const Handle<TextAsset>& asset)
{
    // Binding the same asset again keeps the subscription as it is. An empty handle does not stop
    // here: it goes on to unsubscribe and unbind.
    if (asset.Valid() && asset.Equal(mTextAsset))
    {
        return;
    }
    const Handle<EventManager> events = mUpdateReceiver.Valid() ? FindEventManager() : Handle<EventManager>();
    const Handle<EventManager::EventReceiver> receiver =
        HandleCast<TextUpdatedEventReceiver, EventManager::EventReceiver>(mUpdateReceiver);
    // The receiver reports the ID of mTextAsset as its event identifier. It must therefore leave
    // while the old asset is still bound and join after the new one is; assigning first would
    // unsubscribe it under the wrong ID.
    if (events.Valid() && mTextAsset.Valid())
    {
        events->Unsubscribe(receiver);
    }
    mTextAsset = asset;
    if (events.Valid() && mTextAsset.Valid())
    {
        events->Subscribe(receiver);
    }
}

Handle<StringObject> TextDatabase::GetAssetText() const
{
    return mTextAsset.Valid() ? mTextAsset->GetText() : Handle<StringObject>();
}

// The identifier follows the owner's bound asset and is 0 without an owner or asset, so it changes
// whenever mTextAsset does. BindAsset and Shutdown order their steps around this.
uint64_t TextDatabase::TextUpdatedEventReceiver::GetEventIdentifier() const
{
    return mOwner != nullptr && mOwner->mTextAsset.Valid() ? mOwner->mTextAsset.GetUniqueID() : 0;
}

void TextDatabase::TextUpdatedEventReceiver::ReceiveEvent(Handle<Event> event)
{
    if (mOwner == nullptr || !event.Valid())
    {
        return;
    }
    const AssetChangedEvent* changed = dynamic_cast<const AssetChangedEvent*>(event.Get());
    if (changed == nullptr || !changed->GetAsset().Valid())
    {
        return;
    }
    // Stays empty when the changed asset is not a text asset; Load then returns before it resets
    // anything, and the current entries remain.
    Handle<TextAsset> asset;
    if (TextAsset* text = dynamic_cast<TextAsset*>(changed->GetAsset().Get()))
    {
        asset = Handle<TextAsset>(text);
    }
    // The owner may drop its last other handle while it reloads.
    const Handle<TextDatabase> owner(mOwner);
    owner->Load(asset);
}

// Null becomes an empty string, so the handles made here can be read without a null test on the
// text.
Handle<StringObject> TextDatabase::NewString(const char* text) const
{
    return StringObject::CreateFromCString(text != nullptr ? text : "", GetPool());
}

// The name is kept as given and only the file name is cleaned. The default name skips the cleaning
// and the format and gets its fixed file name.
void TextDatabase::SetName(const char* name)
{
    const char* given = name != nullptr ? name : "";
    mName = NewString(given);
    if (std::strcmp(given, kDefaultName) == 0)
    {
        mFileName = NewString(kDefaultFileName);
        return;
    }
    std::string cleaned(given);
    // Works byte by byte: "Main/UI" becomes "Main_UI", and a character of two UTF-8 bytes becomes
    // two underscores. Different names can thus end up with the same file name.
    for (char& c : cleaned)
    {
        const bool kept = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ' ' ||
                          c == '-' || c == '_';
        if (!kept)
        {
            c = '_';
        }
    }
    char buffer[256];
    // snprintf cuts the formatted name at 255 bytes plus the terminator, so an overlong name is
    // shortened instead of overrunning the buffer.
    std::snprintf(buffer, sizeof(buffer), kFileNameFormat, cleaned.c_str());
    mFileName = NewString(buffer);
}

const char* TextDatabase::GetName() const
{
    return mName.Valid() ? mName->CString() : "error";
}

const char* TextDatabase::GetFileName() const
{
    return mFileName.Valid() ? mFileName->CString() : "error";
}

// A bound asset's path wins over the file name derived from SetName, so renaming the database does
// not move an asset that is already bound.
const char* TextDatabase::GetAssetName() const
{
    if (mTextAsset.Valid())
    {
        return mTextAsset->GetPath();
    }
    return GetFileName();
}

bool TextDatabase::FallbackChainHasName(const char* name) const
{
    if (name == nullptr)
    {
        return false;
    }
    // The walk begins with this database, so its own name counts as well as those of its
    // fallbacks.
    return VisitFallbackChain(this, [name](const TextDatabase& database)
                              { return database.mName.Valid() && database.mName->Equals(name); });
}

void TextDatabase::SetSaveAsAsset(bool flag)
{
    mSaveAsAsset = flag ? 1 : 0;
    if (!flag)
    {
        // Unbinding also ends the subscription. The entries stay in memory, and UpdateAsset and
        // Save do nothing while the flag is off.
        BindAsset(Handle<TextAsset>());
    }
}

// Empties the content but keeps the name, file name and fallback. The key lists hold raw pointers
// into strings owned by the lines, so they have to be cleared along with them. The asset is
// unbound too, which is why Load binds it again at the end.
void TextDatabase::Reset()
{
    mLines.clear();
    mKeyMap.clear();
    mUniqueCharacters.clear();
    mKnownCharacters.clear();
    mPathLineList.clear();
    mKeyList.clear();
    mEntryKeyList.clear();
    mEntryFolderList.clear();
    mByteOrderMark = false;
    BindAsset(Handle<TextAsset>());
    mChangeFrame = -1;
}

Handle<TextDatabase> TextDatabase::CreateDefaultDatabase(int pool)
{
    Handle<TextDatabase> database(ObjectTracker::CreateObject<TextDatabase>(pool));
    database->SetName(kBuiltInName);
    // Must come before SetText: that ends in UpdateAsset, which would otherwise create an asset
    // for this built-in database.
    database->SetSaveAsAsset(false);
    database->SetText(kNewBoxKey, kLoremIpsum);
    return database;
}

// Returns 0 when there is no application or time manager, which still differs from the -1 that
// stands for "no change so far".
int32_t TextDatabase::CurrentFrame() const
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (!root.Valid() || !root->GetTimeManager().Valid())
    {
        return 0;
    }
    return static_cast<int32_t>(root->GetTimeManager()->GetFrameCounter());
}

bool TextDatabase::IsEditorRoot() const
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    return root.Valid() && root->GetMode() == AppRoot::Mode::Editor;
}

// A null key leaves the event's key unset, as LoadText does when the whole content was replaced;
// SetText and Remove name the one key they touched.
void TextDatabase::QueueKeyChanged(const char* key) const
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (!root.Valid() || !root->GetEventManager().Valid())
    {
        return;
    }
    Handle<TextKeyChangedEvent> event(ObjectTracker::CreateObject<TextKeyChangedEvent>(GetPool()));
    if (key != nullptr)
    {
        event->mKey = NewString(key);
    }
    root->GetEventManager()->BroadcastEvent(Handle<Event>(event.Get()));
}

void TextDatabase::LoadText(const char* text, int32_t length)
{
    if (text == nullptr)
    {
        return;
    }
    // Drops the old entries before parsing, so a load replaces the content and never merges into
    // it. A null text has returned above and leaves everything untouched.
    Reset();
    if (mFallback.Valid() && mFallback.Get() != this)
    {
        // Starts from the characters of the nearest fallback, so that these count as present too.
        // The bitmap is left empty on purpose: AddCodePoints sees the wrong size and rebuilds it
        // from the copied set.
        mUniqueCharacters = mFallback->mUniqueCharacters;
        mKnownCharacters.clear();
    }
    length = length < 0 ? 0 : length;
    // Editors that save "UTF-8 with BOM" begin the file with a byte-order mark: it belongs to the file, not
    // to its first key, and is written back with it so that an unedited file keeps its bytes.
    mByteOrderMark = length >= kByteOrderMarkLength && std::memcmp(text, kByteOrderMark, kByteOrderMarkLength) == 0;
    // Moving text and length together makes the offsets in "replaced" count from after the mark,
    // which the line count below depends on.
    if (mByteOrderMark)
    {
        text += kByteOrderMarkLength;
        length -= kByteOrderMarkLength;
    }
    // The file is UTF-8 text. A byte no text file holds (a zero byte, a flipped bit, another encoding, a file
    // cut inside a character) is read as U+FFFD in its own line: one stray byte costs one character, never the
    // entries after it.
    std::vector<size_t> replaced;
    const std::string read = ReplaceBytesNotText(text, static_cast<size_t>(length), &replaced);
    // Measured on the repaired copy: U+FFFD takes three bytes in UTF-8, so the copy can be longer
    // than the input.
    const auto readLength = static_cast<int32_t>(read.size());
    std::string currentFolder;
    for (int32_t offset = 0; offset < readLength;)
    {
        // ParseLine returns an offset beyond the one it was given, so the loop ends. currentFolder
        // carries the last folder heading from line to line.
        offset = ParseLine(read.c_str(), offset, readLength, currentFolder);
    }
    // The lines were pushed straight into mLines; until this call the key map and lists are still
    // empty and lookups find nothing.
    RefreshMapAndKeyList();
    mDirty = 0;
    mChangeFrame = CurrentFrame();
    mDamagedLines.clear();
    // The replaced offsets ascend: the line feeds are counted once, from one offset to the next, so a file
    // of nothing but bad bytes still reads in linear time.
    int32_t line = 1;
    size_t counted = 0;
    for (const size_t at : replaced)
    {
        line += static_cast<int32_t>(std::count(text + counted, text + at, '\n'));
        counted = at;
        // Line numbers never go down here, so comparing with the last entry is enough to list a
        // line once, however many bad bytes it has.
        if (mDamagedLines.empty() || mDamagedLines.back() != line)
        {
            mDamagedLines.push_back(line);
        }
    }
    // Called for undamaged texts too: with no damaged lines it reports the file as whole.
    NoteReadDamage(replaced.size());
    QueueKeyChanged(nullptr);
}

void TextDatabase::NoteReadDamage(size_t replacedBytes) const
{
    const Handle<AssetDatabase> assets = FindAssetDatabase();
    const std::string path = assets.Valid() ? assets->ConvertToAbsolutePath(GetAssetName()) : GetAssetName();
    if (mDamagedLines.empty())
    {
        NoteWholeFile(path.c_str());
        return;
    }
    // Written back, the lines would hold the marks in place of the bytes: the file is on the damaged list, so
    // that a save asks first.
    constexpr size_t kLinesNamed = 5;
    std::string lines;
    for (size_t i = 0; i < mDamagedLines.size() && i < kLinesNamed; ++i)
    {
        // Decides the separators. Three lines read "4, 7 and 9". With seven, the fifth is last but
        // more follow, so it gets a comma and the text becomes "1, 2, 3, 4, 5 and 2 more".
        const bool last = i + 1 == mDamagedLines.size() || i + 1 == kLinesNamed;
        lines += (i == 0                                        ? ""
                  : last && mDamagedLines.size() <= kLinesNamed ? " and "
                                                                : ", ") +
                 std::to_string(mDamagedLines[i]);
    }
    if (mDamagedLines.size() > kLinesNamed)
    {
        lines += " and " + std::to_string(mDamagedLines.size() - kLinesNamed) + " more";
    }
    const bool one = mDamagedLines.size() == 1;
    const std::string description =
        path + " is damaged: line" + (one ? " " : "s ") + lines + (one ? " holds " : " hold ") +
        (replacedBytes == 1 ? "a byte that is" : "bytes that are") + " not UTF-8 text, read as \xEF\xBF\xBD (U+FFFD)";
    TVR_REPORT_FILE_PROBLEM("Text database %s: %zu %s not UTF-8 text", GetAssetName(), replacedBytes,
                            replacedBytes == 1 ? "byte is" : "bytes are");
    NoteDamagedFile(GetPool(), path.c_str(), description);
}

void TextDatabase::Load(const Handle<TextAsset>& asset)
{
    // A copy: the caller may pass the bound handle itself, which Reset clears.
    const Handle<TextAsset> source = asset;
    if (!source.Valid() || !source->Loaded())
    {
        return;
    }
    // This handle keeps the string alive while LoadText reads its bytes, even though Reset lets go
    // of the asset on the way.
    const Handle<StringObject> text = source->GetText();
    LoadText(text->CString(), text->Length());
    // Comes after LoadText because Reset unbinds whatever asset was there; bound earlier, it would
    // be lost again.
    BindAsset(source);
}

// Turns the line at start into a folder, comment, text or path line and returns the offset of the
// next one. Blank lines are not stored. currentFolder is read for ordinary lines and replaced by a
// folder line.
int32_t TextDatabase::ParseLine(const char* text, int32_t start, int32_t length, std::string& currentFolder)
{
    if (text == nullptr || start < 0 || start >= length)
    {
        // Even for bad arguments the result lies beyond start, so a caller that loops on it cannot
        // get stuck.
        return length > start ? length : start + 1;
    }
    const void* feed = std::memchr(text + start, '\n', static_cast<size_t>(length - start));
    const int32_t end = feed != nullptr ? static_cast<int32_t>(static_cast<const char*>(feed) - text) : length;
    const int32_t next = feed != nullptr ? end + 1 : length;
    const int pool = GetPool();

    Line line;
    // Tested before the search for "##", which would match the first two characters and take a
    // heading for a comment. "### Menu ## main" gives folder "Menu" and comment "main".
    if (end - start >= 3 && text[start] == '#' && text[start + 1] == '#' && text[start + 2] == '#')
    {
        const int32_t marker = FindMarker(text, start + 3, end);
        line.mKind = LineKind::Folder;
        line.mFolder = MakeField(text, start + 3, marker, pool);
        if (marker < end)
        {
            line.mComment = MakeField(text, marker + 2, end, pool);
        }
        currentFolder = line.mFolder->GetStdString();
        mLines.push_back(line);
        return next;
    }

    const int32_t marker = FindMarker(text, start, end);
    // '=' is only looked for in front of the marker, so "## a=b" is a comment and not an entry
    // with the key "## a".
    const void* equals = std::memchr(text + start, '=', static_cast<size_t>(marker - start));
    if (equals == nullptr)
    {
        int32_t first = start;
        while (first < end && IsTrimmed(text[first]))
        {
            ++first;
        }
        if (first == end)
        {
            return next;
        }
        line.mKind = LineKind::CommentOnly;
        // Takes the line whole, including a leading "##"; WriteText checks for that prefix so as
        // not to double it. A stray line such as "hello" is kept as a comment too and comes back
        // as "## hello".
        line.mComment = MakeField(text, start, end, pool);
    }
    else
    {
        const int32_t at = static_cast<int32_t>(static_cast<const char*>(equals) - text);
        // Split at the first '=': "a=b=c" has the key "a" and the text "b=c".
        line.mKey = MakeField(text, start, at, pool);
        line.mText = MakeField(text, at + 1, marker, pool);
        if (marker < end)
        {
            line.mComment = MakeField(text, marker + 2, end, pool);
        }
        line.mKind = MatchPathFormat(text, start, end) ? LineKind::PathRemapping : LineKind::Text;
        // A line that looks like two paths may be a text ("menu.start=Press Start."): whatever a text box can
        // show from the database gets its glyphs.
        AddCodePoints(line.mKey->GetStdString().data(), line.mKey->GetStdString().size());
        AddCodePoints(line.mText->GetStdString().data(), line.mText->GetStdString().size());
    }
    // Each line gets a folder string of its own. SetFolder and UpdateDB change that string in
    // place, and a shared one would move the neighbouring lines along with it.
    line.mFolder = StringObject::CreateFromStdString(currentFolder, pool);
    mLines.push_back(line);
    return next;
}

// Folders are written as headings where the folder changes from one line to the next, not once per
// folder: lines of one folder that are not adjacent repeat its heading.
std::string TextDatabase::WriteText() const
{
    std::string out;
    if (mByteOrderMark)
    {
        out.append(kByteOrderMark, kByteOrderMarkLength);
    }
    const std::string empty;
    const std::string* previousFolder = &empty;
    for (const Line& line : mLines)
    {
        const std::string& folder = line.mFolder.Valid() ? line.mFolder->GetStdString() : empty;
        // Going back to no folder also counts as a change and writes a bare "### ", which
        // ParseLine reads as the empty folder. Without it, the following lines would fall into the
        // folder above them on the next load.
        if (folder != *previousFolder)
        {
            out.append("\n### ");
            AppendTrimmedEscaped(out, folder);
            out.push_back('\n');
        }
        previousFolder = &folder;
        // A key without text is still written, as "key=", so that it comes back as an entry with an
        // empty text instead of being lost.
        const bool hasKey = line.mKey.Valid() && (line.mText.Valid() || line.mKey->Length() > 0);
        if (hasKey)
        {
            const std::string& key = line.mKey->GetStdString();
            AppendEscaped(out, key.data(), key.size());
            out.push_back('=');
            if (line.mText.Valid())
            {
                const std::string& text = line.mText->GetStdString();
                AppendEscaped(out, text.data(), text.size());
            }
            if (line.mComment.Valid())
            {
                // The space keeps a text that ends in '#' apart from the marker: "C#" with a
                // comment gives "C# ## note", whereas "C### note" would be split right after the
                // "C".
                out.push_back(' ');
            }
        }
        if (line.mComment.Valid() && line.mComment->Length() > 0)
        {
            // Comment-only lines from a file still carry their own "##", while comments behind an
            // entry or set through SetComment usually do not.
            if (!line.mComment->StartsWith("##"))
            {
                out.append("## ");
            }
            AppendTrimmedEscaped(out, line.mComment->GetStdString());
        }
        out.push_back('\n');
    }
    return out;
}

Handle<AssetDatabase> TextDatabase::FindAssetDatabase() const
{
    return AssetDatabase::ForPool(GetPool());
}

Handle<TextAsset> TextDatabase::NewTextAsset() const
{
    const Handle<AssetDatabase> assets = FindAssetDatabase();
    Handle<TextAsset> asset;
    if (assets.Valid())
    {
        asset = assets->CreateAsset<TextAsset>(GetAssetName());
    }
    if (!asset.Valid())
    {
        // Without an asset database (or with another kind of asset at the path) the text is still kept
        // in memory, so edits survive until there is somewhere to save them.
        asset = Handle<TextAsset>(ObjectTracker::CreateObject<TextAsset>(GetPool()));
        asset->SetPath(GetAssetName());
    }
    return asset;
}

// Writes the complete text anew into the asset in memory and marks it dirty; nothing reaches
// storage before Save. The asset is created on the first edit if none is bound.
void TextDatabase::UpdateAsset()
{
    if (mSaveAsAsset == 0)
    {
        return;
    }
    if (!mTextAsset.Valid())
    {
        BindAsset(NewTextAsset());
    }
    // A new string each time: a text handed out earlier keeps the bytes it was read with.
    mTextAsset->SetText(StringObject::CreateFromStdString(WriteText(), GetPool()));
    mDirty = 1;
}

void TextDatabase::Save()
{
    // Nothing to do for databases kept out of assets or without changes since the last load or
    // successful save.
    if (mSaveAsAsset == 0 || mDirty == 0)
    {
        return;
    }
    // Sets mDirty again, so the early returns below leave the database marked as unsaved.
    UpdateAsset();
    const Handle<AssetDatabase> assets = FindAssetDatabase();
    if (!assets.Valid() || !assets->GetStorage().Valid())
    {
        TVR_LOG_MESSAGE("Text database %s not saved: no storage", GetAssetName());
        return;
    }
    if (!assets->SaveAsset(Handle<Asset>(mTextAsset.Get())))
    {
        // Stays dirty, so that the next save tries again.
        TVR_LOG_MESSAGE("Text database %s could not be written", GetAssetName());
        return;
    }
    mDirty = 0;
}

void TextDatabase::CreateAsset()
{
    const Handle<TextAsset> asset = NewTextAsset();
    BindAsset(asset);
    asset->DecodeRawData(nullptr, 0);
    Save();
}

// Rebuilds what is derived from mLines and has to run after lines are added, removed or moved, or
// get another key, kind or string handle. mKeyList has a slot per keyed line, the entry lists one
// per line: for a folder, "a", a comment and "b", the first holds a, b and mEntryKeyList holds
// null, a, null, b.
void TextDatabase::RefreshMapAndKeyList()
{
    mKeyList.clear();
    mEntryKeyList.clear();
    mEntryFolderList.clear();
    mPathLineList.clear();
    mKeyMap.clear();
    for (size_t i = 0; i < mLines.size(); ++i)
    {
        const Line& line = mLines[i];
        const char* folder = line.mFolder.Valid() ? line.mFolder->CString() : nullptr;
        if (line.mKey.Valid() && line.mKey->Length() > 0)
        {
            if (line.mKind == LineKind::PathRemapping)
            {
                mPathLineList.push_back(static_cast<int32_t>(i));
            }
            // Path lines too: a text whose key and words happen to end in ".xyz" is still a text to choose.
            mKeyList.push_back(line.mKey->CString());
            mEntryKeyList.push_back(line.mKey->CString());
            mEntryFolderList.push_back(folder);
            // The map holds a copy of the line whose handles point to the same strings. When a key
            // occurs twice, the later line replaces the earlier one, so the last entry in the file
            // is the one looked up.
            auto [entry, inserted] = mKeyMap.try_emplace(line.mKey, line);
            if (!inserted)
            {
                entry->second = line;
            }
        }
        else
        {
            mEntryKeyList.push_back(nullptr);
            mEntryFolderList.push_back(folder);
        }
    }
}

// Reuses one string object for lookups instead of creating one each time. The map compares
// contents, so the scratch key matches an equal key. It must never be stored in the map itself, as
// the next lookup overwrites it.
TextDatabase::KeyMap::iterator TextDatabase::FindKey(const char* key)
{
    if (key == nullptr || !mScratchKey.Valid())
    {
        return mKeyMap.end();
    }
    mScratchKey->Set(key);
    return mKeyMap.find(mScratchKey);
}

// The nearest database that provides the key decides, and an unknown or null key gives "". The
// pointer leads into the entry's own string, so copy the text if it has to outlast an edit or
// reload.
const char* TextDatabase::GetText(const char* key)
{
    const char* text = "";
    VisitFallbackChain(this,
                       [key, &text](TextDatabase& database)
                       {
                           if (!database.ProvidesText(key))
                           {
                               return false;
                           }
                           text = TextOrEmpty(database.FindKey(key)->second.mText);
                           return true;
                       });
    return text;
}

const char* TextDatabase::GetTextWithoutFallback(const char* key)
{
    const auto found = FindKey(key);
    return found != mKeyMap.end() ? TextOrEmpty(found->second.mText) : "";
}

const char* TextDatabase::GetComment(const char* key)
{
    const char* comment = "";
    VisitFallbackChain(this,
                       [key, &comment](TextDatabase& database)
                       {
                           const auto found = database.FindKey(key);
                           // An entry without a comment lets the search go on to the fallback; an
                           // entry whose comment is set but empty ends it.
                           if (found == database.mKeyMap.end() || !found->second.mComment.Valid())
                           {
                               return false;
                           }
                           comment = found->second.mComment->CString();
                           return true;
                       });
    return comment;
}

const char* TextDatabase::GetCommentWithoutFallback(const char* key)
{
    const auto found = FindKey(key);
    return found != mKeyMap.end() ? TextOrEmpty(found->second.mComment) : "";
}

const char* TextDatabase::GetFolder(const char* key)
{
    const auto found = FindKey(key);
    return found != mKeyMap.end() ? TextOrEmpty(found->second.mFolder) : "";
}

// The index counts lines, including folders and comment-only lines, and so fits the entry lists
// but not mKeyList.
const char* TextDatabase::GetCommentWithEntryIndex(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= mLines.size())
    {
        return "";
    }
    return TextOrEmpty(mLines[static_cast<size_t>(index)].mComment);
}

bool TextDatabase::GetIsFolderWithEntryIndex(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < mLines.size() &&
           mLines[static_cast<size_t>(index)].mKind == LineKind::Folder;
}

bool TextDatabase::Exists(const char* key)
{
    return FindKey(key) != mKeyMap.end();
}

bool TextDatabase::ProvidesText(const char* key)
{
    const auto found = FindKey(key);
    if (found == mKeyMap.end())
    {
        return false;
    }
    // An entry with an empty text normally still counts and hides the fallback's text. kNewBoxKey
    // is the exception: left empty, it lets the search go on. The key cannot be null here, since
    // FindKey finds nothing for null.
    return TextOrEmpty(found->second.mText)[0] != '\0' || std::strcmp(key, kNewBoxKey) != 0;
}

// The position among the keyed lines only. With a folder, "a", a comment and "b", the key "b" has
// index 1 here and index 3 in GetKeyLineIndex.
int32_t TextDatabase::GetKeyIndex(const char* key) const
{
    if (key == nullptr)
    {
        return -1;
    }
    for (size_t i = 0; i < mKeyList.size(); ++i)
    {
        if (std::strcmp(mKeyList[i], key) == 0)
        {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Gives the first matching line in mLines, the index to use for changing the line itself rather
// than the map's copy.
int32_t TextDatabase::GetKeyLineIndex(const char* key) const
{
    if (key == nullptr)
    {
        return -1;
    }
    for (size_t i = 0; i < mLines.size(); ++i)
    {
        if (mLines[i].mKey.Valid() && mLines[i].mKey->Equals(key))
        {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Adds or changes an entry. The result says whether new characters came in, not whether the text
// was stored: false is returned for a rejected key as well as for a text made of known characters.
bool TextDatabase::SetText(const char* key, const char* text)
{
    if (key == nullptr || text == nullptr)
    {
        return false;
    }
    if (!IsKeyWritable(key))
    {
        TVR_LOG_MESSAGE("Text key \"%s\" not set: keys cannot hold '=' or \"##\"", key);
        return false;
    }
    if (!IsTextWritable(text))
    {
        TVR_LOG_MESSAGE("Text of key \"%s\" not set: texts cannot hold \"##\"", key);
        return false;
    }
    const bool isPath = MatchPathFormat(key, text);
    bool changed = false;
    const auto found = FindKey(key);
    if (found == mKeyMap.end())
    {
        Line line;
        line.mKind = isPath ? LineKind::PathRemapping : LineKind::Text;
        line.mKey = NewString(key);
        line.mText = NewString(text);
        line.mFolder = NewString("");
        // Appended at the end without a folder. If the line before it has one, WriteText puts an
        // empty heading in between.
        mLines.push_back(line);
    }
    else
    {
        const int32_t lineIndex = GetKeyLineIndex(key);
        Line& first = mLines[static_cast<size_t>(lineIndex)];
        Handle<StringObject> target = found->second.mText;
        if (!target.Valid())
        {
            target = NewString("");
            // Only the line gets the new string here; the map's copy still has none until the
            // refresh below.
            first.mText = target;
        }
        // Players never announce edits: their texts change only through loads and switches.
        changed = IsEditorRoot() && !target->Equals(text);
        // The line and its copy in the map share this string, so one Set reaches both. The
        // comparison with the new text had to come first, while the old one was still there.
        target->Set(text);
        if (isPath)
        {
            // The kind follows the current text, so an entry can turn into a path remapping and
            // back; the refresh then rebuilds mPathLineList from it.
            first.mKind = LineKind::PathRemapping;
        }
        else if (first.mKind == LineKind::PathRemapping)
        {
            first.mKind = LineKind::Text;
        }
    }
    RefreshMapAndKeyList();
    const bool grew = AddCodePointsAndNoteGrowth(text);
    UpdateAsset();
    if (changed)
    {
        QueueKeyChanged(key);
    }
    return grew;
}

void TextDatabase::SetComment(const char* key, const char* comment)
{
    SetLineString(key, comment, &Line::mComment, "Comment");
}

bool TextDatabase::HasComment(const char* key)
{
    const auto found = FindKey(key);
    return found != mKeyMap.end() && found->second.mComment.Valid();
}

void TextDatabase::ClearComment(const char* key)
{
    const int32_t index = key != nullptr && HasComment(key) ? GetKeyLineIndex(key) : -1;
    if (index < 0)
    {
        return;
    }
    // The handle is dropped instead of being set to an empty string: HasComment then answers
    // false, and GetComment goes on to the fallback.
    mLines[static_cast<size_t>(index)].mComment = Handle<StringObject>();
    RefreshMapAndKeyList();
    UpdateAsset();
}

void TextDatabase::SetFolder(const char* key, const char* folder)
{
    SetLineString(key, folder, &Line::mFolder, "Folder");
}

// The common part of SetComment and SetFolder; member selects which string of the line is written.
// A key that does not exist yet gets a new line without a text, which WriteText stores as "key=".
void TextDatabase::SetLineString(const char* key, const char* value, Handle<StringObject> Line::*member,
                                 const char* what)
{
    if (key == nullptr || value == nullptr)
    {
        return;
    }
    if (!IsKeyWritable(key))
    {
        TVR_LOG_MESSAGE("%s of key \"%s\" not set: keys cannot hold '=' or \"##\"", what, key);
        return;
    }
    const auto found = FindKey(key);
    if (found == mKeyMap.end())
    {
        Line line;
        line.mKey = NewString(key);
        line.*member = NewString(value);
        mLines.push_back(line);
        RefreshMapAndKeyList();
    }
    else if ((found->second.*member).Valid())
    {
        // Copies of the line share the string object, so the line's own string changes too.
        (found->second.*member)->Set(value);
    }
    else
    {
        // The map's copy has a null handle here and shares nothing with the line, so the new
        // string goes into mLines and the refresh carries it over.
        mLines[static_cast<size_t>(GetKeyLineIndex(key))].*member = NewString(value);
        RefreshMapAndKeyList();
    }
    UpdateAsset();
}

void TextDatabase::Remove(const char* key)
{
    if (key == nullptr)
    {
        return;
    }
    bool found = false;
    const int32_t keyIndex = GetKeyIndex(key);
    if (keyIndex >= 0)
    {
        mKeyList.erase(mKeyList.begin() + keyIndex);
        found = true;
    }
    const auto entry = FindKey(key);
    if (entry != mKeyMap.end())
    {
        mKeyMap.erase(entry);
        found = true;
    }
    const size_t before = mLines.size();
    // Removes each line with this key, duplicates included, or an earlier duplicate would come
    // back into the map at the refresh. Lines without a key stay, and the order of the rest is
    // kept.
    std::erase_if(mLines, [key](const Line& line) { return line.mKey.Valid() && line.mKey->Equals(key); });
    found = found || mLines.size() != before;
    if (!found)
    {
        return;
    }
    QueueKeyChanged(key);
    RefreshMapAndKeyList();
    UpdateAsset();
}

// Changes the key in place, so the line keeps its position, folder, text and comment. A new key
// that already exists is refused, as two entries would otherwise share it.
bool TextDatabase::RenameKey(const char* oldKey, const char* newKey)
{
    if (oldKey == nullptr || newKey == nullptr || std::strcmp(oldKey, newKey) == 0)
    {
        return false;
    }
    if (FindKey(oldKey) == mKeyMap.end() || FindKey(newKey) != mKeyMap.end())
    {
        return false;
    }
    if (!IsKeyWritable(newKey))
    {
        TVR_LOG_MESSAGE("Text key \"%s\" not renamed: keys cannot hold '=' or \"##\"", oldKey);
        return false;
    }
    const int32_t lineIndex = GetKeyLineIndex(oldKey);
    if (lineIndex < 0)
    {
        return false;
    }
    Line& line = mLines[static_cast<size_t>(lineIndex)];
    // A new string: the key map and the lists still point into the old one until the refresh.
    line.mKey = NewString(newKey);
    // The kind depends on the key as well as on the text: with the text "b.png", renaming "icon"
    // to "a.png" makes the line a path remapping.
    if (MatchPathFormat(newKey, TextOrEmpty(line.mText)))
    {
        line.mKind = LineKind::PathRemapping;
    }
    else if (line.mKind == LineKind::PathRemapping)
    {
        line.mKind = LineKind::Text;
    }
    RefreshMapAndKeyList();
    UpdateAsset();
    return true;
}

// Callers must have checked that index lies between 0 and the number of lines; the latter appends.
// The refresh is included because later indices shift by one.
void TextDatabase::InsertLine(const Line& line, int32_t index)
{
    mLines.insert(mLines.begin() + index, line);
    RefreshMapAndKeyList();
}

void TextDatabase::InsertKeyWithLineIndex(const char* key, int32_t index)
{
    if (key == nullptr || index < 0 || static_cast<size_t>(index) > mLines.size())
    {
        return;
    }
    if (!IsKeyWritable(key))
    {
        TVR_LOG_MESSAGE("Text key \"%s\" not inserted: keys cannot hold '=' or \"##\"", key);
        return;
    }
    // An existing key stays where it is, text and position unchanged.
    if (FindKey(key) != mKeyMap.end())
    {
        return;
    }
    Line line;
    line.mKey = NewString(key);
    InsertLine(line, index);
}

void TextDatabase::InsertCommentOnlyLineWithLineIndex(const char* comment, const char* folder, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) > mLines.size())
    {
        return;
    }
    Line line;
    line.mComment = NewString(comment);
    // Should match the folder of the lines around it: a different one makes WriteText put a
    // heading before this line and another after it.
    line.mFolder = NewString(folder);
    InsertLine(line, index);
    UpdateAsset();
}

void TextDatabase::InsertFolderWithLineIndex(const char* folder, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) > mLines.size())
    {
        return;
    }
    Line line;
    line.mKind = LineKind::Folder;
    // The lines below keep their own folder strings, so inserting a folder line does not move them
    // into it.
    line.mFolder = NewString(folder);
    InsertLine(line, index);
    UpdateAsset();
}

// Rebuilds the line list in the given order, with folders running parallel to lineIndices. Lines
// that are not listed are dropped: for four lines, the indices 2 and 0 leave two. Null indices or
// a count of zero or less empty the database.
void TextDatabase::UpdateDB(const int32_t* lineIndices, const char* const* folders, int32_t count)
{
    std::vector<Line> lines;
    if (lineIndices != nullptr && count > 0)
    {
        lines.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t from = lineIndices[i];
            if (from < 0 || static_cast<size_t>(from) >= mLines.size())
            {
                continue;
            }
            Line line = mLines[static_cast<size_t>(from)];
            const char* folder = (folders != nullptr && folders[i] != nullptr) ? folders[i] : "";
            if (line.mFolder.Valid())
            {
                // Also changes the old line, which shares the string, but that one is discarded
                // after the swap.
                line.mFolder->Set(folder);
            }
            else
            {
                line.mFolder = NewString(folder);
            }
            lines.push_back(line);
        }
    }
    // The former lines live on in the local vector until the function returns, so the old key
    // lists do not dangle before the refresh has replaced them.
    mLines.swap(lines);
    RefreshMapAndKeyList();
    UpdateAsset();
}

// Orders by content and not by handle, which lets the scratch key find an entry; null comes before
// any string, and two nulls are equal. A string in use as a map key must not be changed in place,
// or the map loses its order.
bool TextDatabase::KeyOrder::operator()(const Handle<StringObject>& a, const Handle<StringObject>& b) const
{
    const StringObject* left = a.Get();
    const StringObject* right = b.Get();
    if (right == nullptr)
    {
        return false;
    }
    if (left == nullptr)
    {
        return true;
    }
    // strcmp compares as unsigned bytes and puts a prefix first.
    return std::strcmp(left->CString(), right->CString()) < 0;
}

void TextDatabase::RebuildKnownCharacters()
{
    mKnownCharacters.assign(kKnownCharacterWords, 0);
    for (const int32_t c : mUniqueCharacters)
    {
        if (c >= 0 && c < kKnownCharacterLimit)
        {
            // The word index is c / 64 and the bit is c % 64: for 'A', 65, that is bit 1 of word
            // 1.
            mKnownCharacters[static_cast<size_t>(c) >> 6] |= uint64_t(1) << (c & 63);
        }
    }
}

void TextDatabase::AddCodePoints(const char* text, size_t length)
{
    // An empty bitmap means the set was cleared or replaced as a whole; it is then rebuilt once
    // before it is used.
    if (mKnownCharacters.size() != kKnownCharacterWords)
    {
        RebuildKnownCharacters();
    }
    for (size_t position = 0; position < length;)
    {
        // Utf8Decode moves position forward past the character, which is why the loop has no step
        // of its own.
        const int32_t c = static_cast<int32_t>(Utf8Decode(text, length, position));
        if (c >= 0 && c < kKnownCharacterLimit)
        {
            uint64_t& word = mKnownCharacters[static_cast<size_t>(c) >> 6];
            const uint64_t bit = uint64_t(1) << (c & 63);
            // A character that was seen before costs one bit test and no search in the set, which
            // pays off as most texts repeat the same letters.
            if ((word & bit) != 0)
            {
                continue;
            }
            word |= bit;
        }
        mUniqueCharacters.insert(c);
    }
}

// Moves mChangeFrame on only when the set really grew, so setting a text made of known characters
// leaves it alone. The text must not be null, since strlen reads it.
bool TextDatabase::AddCodePointsAndNoteGrowth(const char* text)
{
    const size_t size = mUniqueCharacters.size();
    const uint64_t hash = ComputeUniqueCharactersHash();
    AddCodePoints(text, std::strlen(text));
    const bool grew = mUniqueCharacters.size() != size || ComputeUniqueCharactersHash() != hash;
    if (grew)
    {
        mChangeFrame = CurrentFrame();
    }
    return grew;
}

// Registers characters without an entry. They are not written to the file, and a later LoadText
// drops them with the rest of the set.
bool TextDatabase::AddUniqueCharacters(const char* text)
{
    return text != nullptr && AddCodePointsAndNoteGrowth(text);
}

uint64_t TextDatabase::ComputeUniqueCharactersHash() const
{
    uint64_t hash = 256;
    for (const int32_t c : mUniqueCharacters)
    {
        // Only the low byte of each code point goes in, so U+0041 and U+0141 contribute the same
        // value. Equal hashes therefore do not prove equal sets; an empty set gives 256.
        hash = (hash ^ static_cast<uint64_t>(c & 255)) * 0x0F6B75AB2BC471C7ull;
    }
    return hash;
}

std::vector<int32_t> TextDatabase::GetUniqueCharacters() const
{
    std::set<int32_t> all;
    VisitFallbackChain(this,
                       [&all](const TextDatabase& database)
                       {
                           all.insert(database.mUniqueCharacters.begin(), database.mUniqueCharacters.end());
                           // False keeps the walk going to the end of the chain; the set merges
                           // the characters that several databases share and sorts them in
                           // ascending order.
                           return false;
                       });
    return std::vector<int32_t>(all.begin(), all.end());
}

char* TextDatabase::GetUniqueCharacterString() const
{
    std::string encoded;
    for (const int32_t c : GetUniqueCharacters())
    {
        Utf8Append(encoded, static_cast<uint32_t>(c));
    }
    // The caller owns the array and has to release it with delete[]. The extra byte holds the
    // terminator, so an empty set still gives a valid empty string.
    char* result = new char[encoded.size() + 1];
    std::memcpy(result, encoded.c_str(), encoded.size() + 1);
    return result;
}
} // namespace Tvr
