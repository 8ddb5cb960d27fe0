/*
 * Checks a text database from its file form to its edits and back: parsing lines, looking up keys
 * through fallbacks, editing, writing and saving. Most tests hand bytes straight to the parser
 * through Load; those about assets go through MakeTextAsset, as loading from an asset also binds
 * the place that changes are written to. Edits reach that text asset at once, while files appear
 * in the storage on Save, so tests check the two apart. The storage is held in memory and can be
 * told to refuse writes. The fixture sets up a player root; the last database tests build an
 * editor root, where changed texts are announced and changed assets reloaded.
 */
#include "engine/data/TextDatabase.h"
#include "engine/app/AppRoot.h"
#include "engine/app/FileProblems.h"
#include "engine/app/StorageInterface.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/EventManager.h"
#include "engine/core/ObjectTracker.h"
#include "engine/data/TextKeyChangedEvent.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MemoryStorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace
{
using Tvr::TextDatabase;
using LineKind = Tvr::TextDatabase::LineKind;

using Tvr::Test::MemoryStorage;

// Reads in binary mode so that carriage returns and a byte order mark arrive as they are. A file
// that cannot be opened gives an empty string, which the callers that depend on its content assert
// against.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

class TextDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPool = Tvr::ObjectTracker::GetInstance()->CreatePool();
        mStorage = Tvr::Handle<MemoryStorage>(Tvr::ObjectTracker::CreateObject<MemoryStorage>(mPool));
        mRoot = Tvr::Handle<Tvr::AppRoot>(Tvr::ObjectTracker::CreateObject<Tvr::AppRoot>(mPool));
        const Tvr::Handle<Tvr::StorageInterface> storage(mStorage.Get());
        mRoot->SetupForPlayer(storage, storage);
        // Created after the root has its mode, because that decides whether a database has an
        // update receiver: under an editor root it has one, under this player root none.
        mDatabase = NewDatabase();
    }

    void TearDown() override
    {
        mDatabase.Clear();
        mRoot.Clear();
        Tvr::AppRoot::DeleteInstance(mPool);
    }

    // The new database goes by the name "Default" until SetName is called, and thus by the file
    // "Text Database.txt".
    Tvr::Handle<TextDatabase> NewDatabase()
    {
        return Tvr::Handle<TextDatabase>(Tvr::ObjectTracker::CreateObject<TextDatabase>(mPool));
    }

    void Load(const std::string& bytes)
    {
        // An array of exactly the file's length, so that any read past the end shows under ASan.
        std::unique_ptr<char[]> exact(new char[bytes.size() + (bytes.empty() ? 1 : 0)]);
        std::memcpy(exact.get(), bytes.data(), bytes.size());
        // No terminating zero is copied, so the parser has only the length to tell it where the
        // text ends.
        mDatabase->LoadText(exact.get(), static_cast<int32_t>(bytes.size()));
    }

    // A text asset registered at the path holding exactly the bytes, as a load from disk leaves it.
    Tvr::Handle<Tvr::TextAsset> MakeTextAsset(const char* path, const std::string& bytes)
    {
        Tvr::Handle<Tvr::TextAsset> asset = mRoot->GetAssetDatabase()->CreateAsset<Tvr::TextAsset>(path);
        asset->DecodeRawData(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
        return asset;
    }

    // Tests compare this with a count taken earlier in the same test, so events already waiting do
    // not matter.
    size_t QueuedEvents() { return mRoot->GetEventManager()->GetQueuedEventCount(); }

    int mPool = 0;
    Tvr::Handle<MemoryStorage> mStorage;
    Tvr::Handle<Tvr::AppRoot> mRoot;
    Tvr::Handle<TextDatabase> mDatabase;
};

TEST_F(TextDatabaseTest, GoldenFileRoundTripsByteExactlyAndIndexesItsLines)
{
    const std::string golden = ReadFile(std::string(TVR_TEST_DATA_DIR) + "/textdb/Text Database.txt");
    ASSERT_FALSE(golden.empty());
    Load(golden);
    // Writing reproduces the file byte for byte, which holds only if comments, folders and lines
    // that are no entries are all kept as lines.
    EXPECT_EQ(mDatabase->WriteText(), golden);
    EXPECT_FALSE(mDatabase->IsDirty());

    EXPECT_STREQ(mDatabase->GetText("greeting"), "Hello there");
    EXPECT_STREQ(mDatabase->GetComment("greeting"), "shown first");
    EXPECT_STREQ(mDatabase->GetText("multi"), "Line 1\nLine 2\tTabbed \"quoted\" back\\slash");
    EXPECT_STREQ(mDatabase->GetText("café"), "Grüß dich — 日本語 🙂");
    EXPECT_STREQ(mDatabase->GetFolder("hello"), "Intro");
    EXPECT_STREQ(mDatabase->GetFolder("after"), "");
    EXPECT_TRUE(mDatabase->Exists("empty"));
    EXPECT_STREQ(mDatabase->GetText("empty"), "");

    // Duplicates: the map holds the last line, the line index and key index find the first.
    EXPECT_STREQ(mDatabase->GetText("dup"), "second");
    EXPECT_STREQ(mDatabase->GetFolder("dup"), "Chapter 1");
    EXPECT_EQ(mDatabase->GetKeyLineIndex("dup"), 10);
    const auto& keys = mDatabase->GetKeyList();
    // The key list has an element for each line with a key, so the duplicate appears twice
    // although a lookup knows one text for it.
    EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](const char* k) { return std::strcmp(k, "dup") == 0; }), 2);

    // The path line is in the map, the entry list and the key list too (a text may look like two paths).
    ASSERT_EQ(mDatabase->GetPathLineList().size(), 1u);
    const int pathLine = mDatabase->GetPathLineList()[0];
    EXPECT_EQ(mDatabase->GetLines()[pathLine].mKind, LineKind::PathRemapping);
    EXPECT_STREQ(mDatabase->GetText("images/door.png"), "images/door_fr.png");
    EXPECT_GE(mDatabase->GetKeyIndex("images/door.png"), 0);
    // The entry list runs parallel to the lines, so the index of a line can be used in it
    // directly.
    EXPECT_STREQ(mDatabase->GetEntryKeyList()[pathLine], "images/door.png");

    // "=orphan" stays a line without being an entry.
    const int orphan = mDatabase->GetKeyLineIndex("");
    ASSERT_GE(orphan, 0);
    EXPECT_STREQ(mDatabase->GetLines()[orphan].mText->CString(), "orphan");
    EXPECT_EQ(mDatabase->GetEntryKeyList()[orphan], nullptr);
    EXPECT_EQ(mDatabase->GetKeyIndex(""), -1);

    EXPECT_TRUE(mDatabase->GetIsFolderWithEntryIndex(4));
    // An index outside the lines answers false or an empty string instead of reading past the
    // list; a caller may pass -1 for no selection.
    EXPECT_FALSE(mDatabase->GetIsFolderWithEntryIndex(-1));
    EXPECT_FALSE(mDatabase->GetIsFolderWithEntryIndex(1000));
    EXPECT_STREQ(mDatabase->GetCommentWithEntryIndex(5), "## opening");
    EXPECT_STREQ(mDatabase->GetCommentWithEntryIndex(1000), "");
    // One element per line, including comment and folder lines, keeps the indexes of the three
    // lists interchangeable.
    EXPECT_EQ(mDatabase->GetEntryKeyList().size(), mDatabase->GetLines().size());
    EXPECT_EQ(mDatabase->GetEntryFolderList().size(), mDatabase->GetLines().size());
}

TEST_F(TextDatabaseTest, LinesReadAsTheFileSyntaxSays)
{
    // One line of a file and what it has to become. A null comment means that no comment string
    // exists, which is not the same as an empty one.
    struct Case
    {
        const char* line;
        LineKind kind;
        const char* folder; // for folder lines their name
        const char* key;    // null: no key string
        const char* text;
        const char* comment;
    };
    // The first equals sign splits a line, so "a=b=c" has the text "b=c". Space around key and
    // text is dropped, vertical tabs and form feeds included. A path line has to be bare: the same
    // two paths with spaces or a comment are plain text. Escapes are read from left to right, so a
    // doubled backslash before n gives a backslash and an n, not a line feed, and an unknown
    // escape such as \q stays as written.
    const Case cases[] = {
        {"greeting = Hello there ## shown first", LineKind::Text, "", "greeting", "Hello there", "shown first"},
        {"key=", LineKind::Text, "", "key", "", nullptr},
        {"a=b=c", LineKind::Text, "", "a", "b=c", nullptr},
        {"=orphan", LineKind::Text, "", "", "orphan", nullptr},
        {"plain words", LineKind::CommentOnly, "", nullptr, nullptr, "plain words"},
        {"  ## just a note  ", LineKind::CommentOnly, "", nullptr, nullptr, "## just a note"},
        {"###", LineKind::Folder, "", nullptr, nullptr, nullptr},
        {"### Chapter 1 ## opening", LineKind::Folder, "Chapter 1", nullptr, nullptr, "opening"},
        {"###a\\\\n", LineKind::Folder, "a\\n", nullptr, nullptr, nullptr},
        {"images/door.png=images/door_fr.png", LineKind::PathRemapping, "", "images/door.png", "images/door_fr.png",
         nullptr},
        {"images/door.png = images/door_fr.png", LineKind::Text, "", "images/door.png", "images/door_fr.png", nullptr},
        {"a.png=b.png ## note", LineKind::Text, "", "a.png", "b.png", "note"},
        {"cut=before ## after", LineKind::Text, "", "cut", "before", "after"},
        {"k=tab\\there\\q", LineKind::Text, "", "k", "tab\there\\q", nullptr},
        {"\v\fk\t=\tv\v", LineKind::Text, "", "k", "v", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        Load(c.line);
        ASSERT_EQ(mDatabase->GetLines().size(), 1u);
        const TextDatabase::Line& line = mDatabase->GetLines()[0];
        EXPECT_EQ(line.mKind, c.kind);
        // The folder string is present even outside a folder, where it is empty, whereas key and
        // comment may be missing altogether.
        ASSERT_TRUE(line.mFolder.Valid());
        EXPECT_STREQ(line.mFolder->CString(), c.folder);
        EXPECT_EQ(line.mKey.Valid(), c.key != nullptr);
        // EXPECT does not stop the test, so the handle is checked again before its string is read.
        if (c.key != nullptr && line.mKey.Valid())
        {
            EXPECT_STREQ(line.mKey->CString(), c.key);
            EXPECT_STREQ(line.mText->CString(), c.text);
        }
        EXPECT_EQ(line.mComment.Valid(), c.comment != nullptr);
        if (c.comment != nullptr && line.mComment.Valid())
        {
            EXPECT_STREQ(line.mComment->CString(), c.comment);
        }
    }
}

TEST_F(TextDatabaseTest, WriterProducesTheFileShapeAndReadingItBackKeepsEveryEntry)
{
    mDatabase->InsertFolderWithLineIndex("Intro", 0);
    mDatabase->SetText("hello", "Hi!");
    mDatabase->SetComment("hello", "greeting");
    mDatabase->SetText("bye", "Line 1\nLine 2");
    mDatabase->SetFolder("hello", "Intro");
    mDatabase->SetFolder("bye", "Intro");
    // A folder line is written with a blank line before and after it, and a line feed inside a
    // text as a backslash and an n, since a real one would end the entry.
    EXPECT_EQ(mDatabase->WriteText(), "\n### Intro\n\nhello=Hi! ## greeting\nbye=Line 1\\nLine 2\n");
    EXPECT_TRUE(mDatabase->IsDirty());
    // The text asset already holds the written form after an edit, without a call to Save.
    EXPECT_EQ(mDatabase->GetAssetText()->GetStdString(), mDatabase->WriteText());

    // A key added after a folder's lines sits outside every folder: an empty header closes the folder.
    mDatabase->SetText("late", "x");
    const std::string written = mDatabase->WriteText();
    // The last 13 characters are the closing header and the entry. No blank line follows this
    // header, as it comes from the change of folder and not from a folder line.
    EXPECT_EQ(written.substr(written.size() - 13), "\n### \nlate=x\n");

    // Headers come back as folder lines of their own, which then write a blank line after them; from
    // there on the file stays the same.
    Load(written);
    const std::string rewritten = mDatabase->WriteText();
    EXPECT_EQ(rewritten, "\n### Intro\n\nhello=Hi! ## greeting\nbye=Line 1\\nLine 2\n\n### \n\nlate=x\n");
    Load(rewritten);
    EXPECT_EQ(mDatabase->WriteText(), rewritten);
    EXPECT_STREQ(mDatabase->GetText("bye"), "Line 1\nLine 2");
    EXPECT_STREQ(mDatabase->GetFolder("late"), "");

    Load("");
    EXPECT_TRUE(mDatabase->GetLines().empty());
    EXPECT_EQ(mDatabase->WriteText(), "");
}

TEST_F(TextDatabaseTest, DamagedFilesReadWhatIsSoundWithoutReadingPastTheEnd)
{
    // Carriage returns read like line feeds alone.
    const std::string golden = ReadFile(std::string(TVR_TEST_DATA_DIR) + "/textdb/Text Database.txt");
    std::string crlf;
    for (const char c : golden)
    {
        // Puts a carriage return before each line feed. The result is compared with the unchanged
        // file, so the carriage returns must not end up in texts or be written back.
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    Load(crlf);
    EXPECT_EQ(mDatabase->WriteText(), golden);

    // Bytes no text file holds (a zero byte, a flipped bit, a file cut inside a character, another encoding)
    // are damage: every line is read, each such byte as U+FFFD in its own line, and the file is said once as a
    // damaged file of the game.
    const std::string mark = "\xEF\xBF\xBD";
    // b is the text expected for the key "b", and lines holds the numbers of the damaged lines,
    // counted from 1.
    struct Row
    {
        const char* name;
        std::string bytes;
        std::string b;
        std::vector<int32_t> lines;
    };
    // The first row gives its length, 14, because the zero byte would otherwise end the literal.
    // In the row with another encoding, neither byte 0xE9 begins a valid character, so each
    // becomes a mark of its own and the t between them stays.
    const Row rows[] = {
        {"a zero byte", std::string("a=1\nb=x\0y\nc=3\n", 14), "x" + mark + "y", {2}},
        {"cut inside a character", "a=1\nc=3\nb=caf\xC3", "caf" + mark, {3}},
        {"another encoding", "a=1\nb=\xE9t\xE9\nc=3\n", mark + "t" + mark, {2}},
        {"a flipped top bit", "a=1\nb=2\xB2\nc=3\n", "2" + mark, {2}},
        {"two damaged lines", "a=1\nb=\xFF\nc=3\xFE\n", mark, {2, 3}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Taken anew for each row because the count keeps rising. The row with two damaged lines
        // also adds 1, as the file is counted and not the lines.
        const uint64_t problems = Tvr::GetFileProblemCount();
        Load(row.bytes);
        EXPECT_EQ(mDatabase->GetDamagedLines(), row.lines);
        EXPECT_EQ(mDatabase->GetLines().size(), 3u);
        EXPECT_STREQ(mDatabase->GetText("a"), "1");
        EXPECT_EQ(mDatabase->GetText("b"), row.b);
        EXPECT_TRUE(mDatabase->Exists("c"));
        EXPECT_EQ(Tvr::GetFileProblemCount(), problems + 1);
    }
    // The same character as in the cut row, now complete. It also shows that the damaged lines of
    // the load before are forgotten.
    Load("k=caf\xC3\xA9");
    EXPECT_TRUE(mDatabase->GetDamagedLines().empty());
    EXPECT_STREQ(mDatabase->GetText("k"), "caf\xC3\xA9");

    // A null text is not a file: the database stays as it was.
    mDatabase->LoadText(nullptr, 10);
    EXPECT_TRUE(mDatabase->Exists("k"));
}

TEST_F(TextDatabaseTest, DuplicateKeysRemoveTogetherAndRenameOneAtATime)
{
    Load("dup=first\nother=o\ndup=second\n");
    // Renaming takes the first of the two lines along with its own text, so "renamed" gives
    // "first". The second line keeps the old key, which is still found.
    EXPECT_TRUE(mDatabase->RenameKey("dup", "renamed"));
    EXPECT_STREQ(mDatabase->GetText("renamed"), "first");
    EXPECT_STREQ(mDatabase->GetText("dup"), "second");
    // A rename is refused when the new key is taken, when the old one is missing and when both are
    // the same.
    EXPECT_FALSE(mDatabase->RenameKey("dup", "other"));
    EXPECT_FALSE(mDatabase->RenameKey("missing", "new"));
    EXPECT_FALSE(mDatabase->RenameKey("other", "other"));

    Load("dup=first\nother=o\ndup=second\n");
    // Counted after the load, because loading queues an event itself.
    const size_t before = QueuedEvents();
    // Both lines go, but one event is queued for the key and not one for each line. The second
    // Remove below finds nothing and queues none.
    mDatabase->Remove("dup");
    EXPECT_EQ(mDatabase->GetLines().size(), 1u);
    EXPECT_FALSE(mDatabase->Exists("dup"));
    EXPECT_EQ(mDatabase->GetKeyIndex("dup"), -1);
    EXPECT_EQ(QueuedEvents(), before + 1);
    EXPECT_EQ(mDatabase->WriteText(), "other=o\n");
    mDatabase->Remove("dup");
    EXPECT_EQ(QueuedEvents(), before + 1);
}

// Keys and texts the file cannot hold are refused instead of being cut on the next load, and a key
// without a text is written as "key=" so that it comes back.
TEST_F(TextDatabaseTest, EditsThatTheFileCouldNotHoldAreRefusedAndKeysWithoutTextSurvive)
{
    Tvr::Test::LogCapture log;
    EXPECT_FALSE(mDatabase->SetText("a=b", "text"));
    EXPECT_FALSE(mDatabase->SetText("a##b", "text"));
    EXPECT_FALSE(mDatabase->SetText("key", "one ## two"));
    // These calls create a missing key, as the accepted ones further down do, so the key has to be
    // checked before a line is added. The empty line list shows that nothing was left behind.
    mDatabase->SetComment("c=d", "note");
    mDatabase->SetFolder("c##d", "folder");
    mDatabase->InsertKeyWithLineIndex("e=f", 0);
    EXPECT_TRUE(mDatabase->GetLines().empty());
    EXPECT_TRUE(log.Contains("keys cannot hold"));
    EXPECT_TRUE(log.Contains("texts cannot hold"));

    mDatabase->SetText("key", "text");
    EXPECT_FALSE(mDatabase->RenameKey("key", "new=key"));
    EXPECT_TRUE(mDatabase->Exists("key"));
    // A refused text leaves the earlier one in place.
    EXPECT_FALSE(mDatabase->SetText("key", "x##y"));
    EXPECT_STREQ(mDatabase->GetText("key"), "text");

    // Setting a comment or a folder for an unknown key creates an entry without a text, and so
    // does inserting a key. The reload proves that these entries come back from the file.
    mDatabase->SetComment("commented", "note");
    mDatabase->SetFolder("foldered", "Folder");
    mDatabase->InsertKeyWithLineIndex("inserted", 0);
    const std::string written = mDatabase->WriteText();
    Load(written);
    for (const char* key : {"key", "commented", "foldered", "inserted"})
    {
        SCOPED_TRACE(key);
        EXPECT_TRUE(mDatabase->Exists(key));
    }
    EXPECT_STREQ(mDatabase->GetComment("commented"), "note");
    EXPECT_STREQ(mDatabase->GetFolder("foldered"), "Folder");
}

TEST_F(TextDatabaseTest, LookupsFollowTheFallbackChainUntilAKeyIsFound)
{
    Tvr::Handle<TextDatabase> base = NewDatabase();
    base->SetText("both", "base");
    base->SetText("onlyBase", "from base");
    base->SetComment("both", "base comment");
    mDatabase->SetName("French");
    // The key exists here with an empty text, which is enough to hide the text of the fallback.
    mDatabase->SetText("both", "");
    mDatabase->SetFallback(base);

    EXPECT_STREQ(mDatabase->GetText("both"), "");
    EXPECT_STREQ(mDatabase->GetText("onlyBase"), "from base");
    EXPECT_STREQ(mDatabase->GetTextWithoutFallback("onlyBase"), "");
    EXPECT_STREQ(mDatabase->GetText("missing"), "");
    // Comments follow another rule than texts: the key is found here, but as it has no comment the
    // search goes on to the fallback.
    EXPECT_STREQ(mDatabase->GetComment("both"), "base comment");
    EXPECT_STREQ(mDatabase->GetCommentWithoutFallback("both"), "");
    // Exists asks this database alone, although GetText finds the key through the fallback.
    EXPECT_FALSE(mDatabase->Exists("onlyBase"));
    EXPECT_TRUE(mDatabase->FallbackChainHasName("Default"));
    EXPECT_TRUE(mDatabase->FallbackChainHasName("French"));
    EXPECT_FALSE(mDatabase->FallbackChainHasName("German"));

    // A chain that loops back ends the walk instead of hanging it.
    base->SetFallback(mDatabase);
    EXPECT_STREQ(mDatabase->GetText("missing"), "");
    EXPECT_STREQ(mDatabase->GetComment("missing"), "");
    EXPECT_FALSE(mDatabase->FallbackChainHasName("German"));
    EXPECT_FALSE(mDatabase->GetUniqueCharacters().empty());
    // The two databases now hold each other by handle. The loop is cut so that both can be
    // released at the end of the test.
    base->SetFallback(Tvr::Handle<TextDatabase>());
}

TEST_F(TextDatabaseTest, UniqueCharactersCollectTextsAndHashTheirLowBytes)
{
    // With no characters collected the hash is just its start value, 256.
    EXPECT_EQ(mDatabase->ComputeUniqueCharactersHash(), 256u);
    // The result tells whether the set of characters grew. "ab" brings nothing that is not there
    // already, so the second call returns false.
    EXPECT_TRUE(mDatabase->SetText("k", "ba\xC3\xA9"));
    EXPECT_FALSE(mDatabase->SetText("k2", "ab"));
    // Only the text's characters: the key "k2" added none.
    EXPECT_EQ(mDatabase->GetUniqueCharacters(), (std::vector<int32_t>{'a', 'b', 0xE9}));
    uint64_t hash = 256;
    for (const int c : {int('a'), int('b'), 0xE9})
    {
        // Follows the same steps as the database: combine with the low byte by exclusive or, then
        // multiply, with the unsigned product wrapping at 64 bits. The first step is 256 ^ 97 =
        // 353 before the multiplication. The order of the characters changes the result, so it
        // depends on the set being sorted.
        hash = (hash ^ static_cast<uint64_t>(c & 255)) * 0x0F6B75AB2BC471C7ull;
    }
    EXPECT_EQ(mDatabase->ComputeUniqueCharactersHash(), hash);

    // Entries that look like two paths count too: "Menu.Play=JUMP 0." is a text a box can show.
    EXPECT_TRUE(mDatabase->SetText("Menu.Play", "JUMP 0."));
    EXPECT_EQ(mDatabase->GetLines().back().mKind, LineKind::PathRemapping);
    EXPECT_EQ(mDatabase->GetUniqueCharacters(),
              (std::vector<int32_t>{' ', '.', '0', 'J', 'M', 'P', 'U', 'a', 'b', 0xE9}));
    // Clears the characters of the path-like text, so that the string below holds just those of
    // "k" and of the fallback. The same text then counts as new again.
    mDatabase->Reset();
    EXPECT_TRUE(mDatabase->SetText("k", "ba\xC3\xA9"));

    Tvr::Handle<TextDatabase> base = NewDatabase();
    base->AddUniqueCharacters("\xE2\x82\xAC"); // the euro sign
    mDatabase->SetFallback(base);
    // The caller owns the returned array and has to release it with delete[], which the unique_ptr
    // does. The euro sign comes from the fallback.
    std::unique_ptr<char[]> all(mDatabase->GetUniqueCharacterString());
    EXPECT_STREQ(all.get(), "ab\xC3\xA9\xE2\x82\xAC");
    EXPECT_TRUE(mDatabase->AddUniqueCharacters("c"));
    EXPECT_FALSE(mDatabase->AddUniqueCharacters("abc"));

    // Loading starts from the fallback's own set; key and text characters of every entry count, those that
    // look like two paths too; the keys of all are listed.
    Load("xy=z\nq.png=r.png\n");
    EXPECT_EQ(mDatabase->GetUniqueCharacters(),
              (std::vector<int32_t>{'.', 'g', 'n', 'p', 'q', 'r', 'x', 'y', 'z', 0x20AC}));
    EXPECT_EQ(mDatabase->GetKeyList().size(), 2u);
    // A load records the frame of the change, and Reset returns it to -1, which stands for no
    // change.
    EXPECT_GE(mDatabase->GetChangeFrame(), 0);
    mDatabase->Reset();
    EXPECT_EQ(mDatabase->GetChangeFrame(), -1);
}

TEST_F(TextDatabaseTest, NamesGiveCleanedFileNames)
{
    // Letters, digits, spaces, hyphens and underscores stay, and other bytes become underscores
    // one by one. The ç takes two bytes in UTF-8 and so turns into two of them; in "../a:b" the
    // dots and the slash give three, so the name cannot lead into another folder.
    const struct
    {
        const char* name;
        const char* fileName;
    } cases[] = {
        {"Default", "Text Database.txt"},
        {"Français", "Text Database (Fran__ais).txt"},
        {"en-GB_2 x", "Text Database (en-GB_2 x).txt"},
        {"../a:b", "Text Database (___a_b).txt"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mDatabase->SetName(c.name);
        // The name itself is kept as given; cleaning concerns the file name alone.
        EXPECT_STREQ(mDatabase->GetName(), c.name);
        EXPECT_STREQ(mDatabase->GetFileName(), c.fileName);
        EXPECT_STREQ(mDatabase->GetAssetName(), c.fileName);
    }
    // A name of 400 characters is cut so that the whole file name has 255 bytes.
    mDatabase->SetName(std::string(400, 'x').c_str());
    EXPECT_EQ(std::strlen(mDatabase->GetFileName()), 255u);
}

TEST_F(TextDatabaseTest, BuiltInDatabaseHoldsLoremIpsumAndIsNeverWritten)
{
    Tvr::Handle<TextDatabase> builtIn = TextDatabase::CreateDefaultDatabase(mPool);
    EXPECT_STREQ(builtIn->GetName(), "Built In");
    EXPECT_STREQ(builtIn->GetFileName(), "Text Database (Built In).txt");
    EXPECT_FALSE(builtIn->GetSaveAsAsset());
    // A database that is not saved as an asset has no text asset, so there is nothing for Save to
    // write either.
    EXPECT_FALSE(builtIn->GetAssetText().Valid());
    EXPECT_EQ(std::string(builtIn->GetText("Lorem Ipsum")).substr(0, 11), "Lorem ipsum");
    const std::string lorem = builtIn->GetText("Lorem Ipsum");
    // The final 19 characters show that the text is complete and ends with all ten digits.
    EXPECT_EQ(lorem.substr(lorem.size() - 19), "integer. 0123456789");
    builtIn->Save();
    EXPECT_EQ(mStorage->FileCount(), 0u);
}

TEST_F(TextDatabaseTest, SaveWritesDirtyDatabasesAndKeepsThemDirtyWhenWritingFails)
{
    mDatabase->SetName("German");
    // Nothing was changed yet, so Save has nothing to write and creates no file.
    mDatabase->Save();
    EXPECT_EQ(mStorage->FileCount(), 0u);

    mDatabase->SetText("k", "v");
    mStorage->SetRefuseSaves(true);
    Tvr::Test::LogCapture log;
    mDatabase->Save();
    // The database has to stay dirty after a failed write. The next Save depends on that, since no
    // further edit comes in between.
    EXPECT_TRUE(mDatabase->IsDirty());
    EXPECT_TRUE(log.Contains("could not be written"));

    mStorage->SetRefuseSaves(false);
    mDatabase->Save();
    EXPECT_FALSE(mDatabase->IsDirty());
    EXPECT_EQ(mStorage->TextOf("Text Database (German).txt"), "k=v\n");

    Tvr::Handle<TextDatabase> fresh = NewDatabase();
    // Creates the text asset in memory; the storage still has no file for it.
    fresh->CreateAsset();
    EXPECT_TRUE(fresh->GetAssetText().Valid());
    EXPECT_FALSE(mStorage->Exists("Text Database.txt"));
}

TEST_F(TextDatabaseTest, AByteOrderMarkIsTheFilesOwnAndIsWrittenBack)
{
    // Saved "UTF-8 with BOM" with CRLF line ends, as common Windows editors do.
    const std::string file = ReadFile(std::string(TVR_TEST_DATA_DIR) + "/textdb/Text Database (BOM).txt");
    ASSERT_EQ(file.rfind("\xEF\xBB\xBF", 0), 0u);
    // Registered under the default file name and not the name it has on disk, because Save writes
    // to the path of the bound asset.
    const Tvr::Handle<Tvr::TextAsset> asset = MakeTextAsset("Text Database.txt", file);
    const uint64_t problems = Tvr::GetFileProblemCount();
    mDatabase->Load(asset);
    EXPECT_STREQ(mDatabase->GetText("Game Title"), "The Lighthouse Keeper");
    // The mark must not become part of the first key, or "Game Title" would not be found.
    EXPECT_EQ(mDatabase->GetKeyIndex("Game Title"), 0);
    EXPECT_TRUE(mDatabase->GetDamagedLines().empty());
    EXPECT_EQ(Tvr::GetFileProblemCount(), problems);

    // Unedited, nothing is written; an edit writes the mark back first.
    mDatabase->Save();
    EXPECT_FALSE(mStorage->Exists("Text Database.txt"));
    mDatabase->SetText("KeeperGreeting", "Good evening.");
    mDatabase->Save();
    // The line ends come back as plain line feeds, while the mark stays in front.
    EXPECT_EQ(mStorage->TextOf("Text Database.txt"),
              "\xEF\xBB\xBFGame Title=The Lighthouse Keeper\nKeeperGreeting=Good evening.\n");

    // Only a mark at the very start is one; a file without one gains none, and a file of the mark alone is
    // an empty database that writes back as the mark.
    Load("a=\xEF\xBB\xBF\n");
    EXPECT_EQ(mDatabase->WriteText(), "a=\xEF\xBB\xBF\n");
    Load("\xEF\xBB\xBF");
    EXPECT_TRUE(mDatabase->GetLines().empty());
    EXPECT_EQ(mDatabase->WriteText(), "\xEF\xBB\xBF");
    Load("\xEF\xBB");
    EXPECT_EQ(mDatabase->GetDamagedLines(), std::vector<int32_t>{1});
}

TEST_F(TextDatabaseTest, ReorderingMovesLinesIntoFoldersAndDropsTheOnesLeftOut)
{
    Load("a=1\nb=2\nc=3\n");
    mDatabase->InsertFolderWithLineIndex("F", 1);
    mDatabase->InsertCommentOnlyLineWithLineIndex("note", "F", 2);
    // b and c belong to no folder but now come after F, so an empty header is written to close it.
    // The lines are a, folder F, note, b and c, with indexes 0 to 4.
    EXPECT_EQ(mDatabase->WriteText(), "a=1\n\n### F\n\n## note\n\n### \nb=2\nc=3\n");

    const int32_t order[] = {1, 3, 0};
    const char* folders[] = {"G", "G", "G"};
    mDatabase->UpdateDB(order, folders, 3);
    EXPECT_EQ(mDatabase->WriteText(), "\n### G\n\nb=2\na=1\n");
    EXPECT_FALSE(mDatabase->Exists("c"));
    EXPECT_STREQ(mDatabase->GetFolder("a"), "G");

    // With a count of 0 the arrays may be null, and the result is an empty database.
    mDatabase->UpdateDB(nullptr, nullptr, 0);
    EXPECT_TRUE(mDatabase->GetLines().empty());
}

TEST_F(TextDatabaseTest, LoadBindsTheTextAssetAndChangesWriteTheFileIntoIt)
{
    const Tvr::Handle<Tvr::TextAsset> asset = MakeTextAsset("Texts/de.txt", "k=v ## note\n### F\nx=y\n");
    mDatabase->Load(asset);
    EXPECT_TRUE(mDatabase->GetTextAsset().Equal(asset));
    EXPECT_STREQ(mDatabase->GetAssetName(), "Texts/de.txt");
    EXPECT_STREQ(mDatabase->GetText("x"), "y");
    EXPECT_FALSE(mDatabase->IsDirty());

    // Changes replace the asset's text with the file form; a text read earlier keeps its bytes.
    const Tvr::Handle<Tvr::StringObject> before = asset->GetText();
    mDatabase->SetText("k", "w");
    EXPECT_TRUE(mDatabase->IsDirty());
    // The whole file is written anew, so blank lines appear around the folder header although only
    // "k" was changed.
    EXPECT_EQ(asset->GetText()->GetStdString(), "k=w ## note\n\n### F\n\nx=y\n");
    EXPECT_EQ(before->GetStdString(), "k=v ## note\n### F\nx=y\n");
    mDatabase->Save();
    EXPECT_EQ(mStorage->TextOf("Texts/de.txt"), "k=w ## note\n\n### F\n\nx=y\n");

    // An empty handle or an asset that holds no text leaves the database and its binding alone.
    const Tvr::Handle<Tvr::TextAsset> unloaded = mRoot->GetAssetDatabase()->CreateAsset<Tvr::TextAsset>("u.txt");
    mDatabase->Load(unloaded);
    mDatabase->Load(Tvr::Handle<Tvr::TextAsset>());
    EXPECT_TRUE(mDatabase->GetTextAsset().Equal(asset));
    EXPECT_STREQ(mDatabase->GetText("k"), "w");

    // Reloading the bound asset itself reads what it holds now.
    mDatabase->Load(mDatabase->GetTextAsset());
    EXPECT_STREQ(mDatabase->GetText("k"), "w");
    EXPECT_FALSE(mDatabase->IsDirty());

    // Not saving as an asset drops the binding, and changes then write nothing.
    mDatabase->SetSaveAsAsset(false);
    EXPECT_FALSE(mDatabase->GetTextAsset().Valid());
    mDatabase->SetText("k", "z");
    EXPECT_FALSE(mDatabase->GetTextAsset().Valid());
    // The released asset keeps the text of the last edit made while it was bound.
    EXPECT_EQ(asset->GetText()->GetStdString(), "k=w ## note\n\n### F\n\nx=y\n");
}

TEST_F(TextDatabaseTest, FirstChangeCreatesTheTextAssetThroughTheAssetDatabase)
{
    mDatabase->SetName("German");
    // With no asset bound, the first edit creates one under the file name made from the database's
    // name. The file itself has to wait for Save.
    mDatabase->SetText("k", "v");
    const Tvr::Handle<Tvr::TextAsset> asset = mDatabase->GetTextAsset();
    ASSERT_TRUE(asset.Valid());
    EXPECT_TRUE(mRoot->GetAssetDatabase()->GetAsset<Tvr::TextAsset>("Text Database (German).txt").Equal(asset));
    EXPECT_EQ(asset->GetText()->GetStdString(), "k=v\n");
    EXPECT_TRUE(mDatabase->IsDirty());
    EXPECT_EQ(mStorage->FileCount(), 0u);

    // Reset forgets the asset: the next change binds the registered one again.
    mDatabase->Reset();
    EXPECT_FALSE(mDatabase->GetTextAsset().Valid());
    mDatabase->SetText("a", "b");
    EXPECT_TRUE(mDatabase->GetTextAsset().Equal(asset));
    EXPECT_EQ(asset->GetText()->GetStdString(), "a=b\n");
}

TEST_F(TextDatabaseTest, PlayerRootsNeitherCreateNorSubscribeAnUpdateReceiver)
{
    EXPECT_FALSE(mDatabase->GetUpdateReceiver().Valid());
    const Tvr::Handle<Tvr::TextAsset> asset = MakeTextAsset("p.txt", "k=v\n");
    mDatabase->Load(asset);
    // A database that follows its asset subscribes under the asset's unique identifier, so the
    // count for that identifier shows whether it listens.
    EXPECT_EQ(mRoot->GetEventManager()->GetReceiverCount(asset.GetUniqueID()), 0u);

    // The asset now holds a new text and the change is announced and delivered, yet a player's
    // database keeps what it loaded.
    asset->DecodeRawData(reinterpret_cast<const uint8_t*>("k=new"), 5);
    mRoot->GetAssetDatabase()->NotifyAssetChanged(Tvr::Handle<Tvr::Asset>(asset.Get()));
    mRoot->GetEventManager()->FireQueuedEvents();
    EXPECT_STREQ(mDatabase->GetText("k"), "v");
}

TEST_F(TextDatabaseTest, PlayerRootsQueueEventsOnlyForLoadsAndRemovals)
{
    const size_t before = QueuedEvents();
    Load("k=v\n");
    EXPECT_EQ(QueuedEvents(), before + 1);
    // Neither changing a text nor adding a key queues an event here, while under an editor root
    // the change of an existing text does.
    mDatabase->SetText("k", "changed");
    mDatabase->SetText("new", "x");
    EXPECT_EQ(QueuedEvents(), before + 1);
}

#ifdef TVR_EDITOR_BUILD
TEST(TextDatabaseEditor, EditorRootsAnnounceChangedTextsOfExistingKeys)
{
    const int pool = Tvr::ObjectTracker::GetInstance()->CreatePool();
    Tvr::Handle<Tvr::AppRoot> root(Tvr::ObjectTracker::CreateObject<Tvr::AppRoot>(pool));
    root->SetupForEditor();
    ASSERT_EQ(root->GetMode(), Tvr::AppRoot::Mode::Editor);
    Tvr::Handle<TextDatabase> database(Tvr::ObjectTracker::CreateObject<TextDatabase>(pool));
    const Tvr::Handle<Tvr::EventManager> events = root->GetEventManager();
    const size_t before = events->GetQueuedEventCount();
    // The first call adds the key and the second repeats its text, so neither counts as a change.
    // The event comes with the third, which gives an existing key a different text.
    database->SetText("k", "v");
    database->SetText("k", "v");
    EXPECT_EQ(events->GetQueuedEventCount(), before);
    database->SetText("k", "w");
    EXPECT_EQ(events->GetQueuedEventCount(), before + 1);
    database.Clear();
    root.Clear();
    Tvr::AppRoot::DeleteInstance(pool);
}
#endif

#ifdef TVR_EDITOR_BUILD
TEST(TextDatabaseEditor, ReloadsWhenItsTextAssetIsAnnouncedAndUnsubscribesWhenReleased)
{
    const int pool = Tvr::ObjectTracker::GetInstance()->CreatePool();
    Tvr::Handle<Tvr::AppRoot> root(Tvr::ObjectTracker::CreateObject<Tvr::AppRoot>(pool));
    root->SetupForEditor();
    const Tvr::Handle<Tvr::EventManager> events = root->GetEventManager();
    const Tvr::Handle<Tvr::AssetDatabase> assets = root->GetAssetDatabase();
    auto makeAsset = [&](const char* path, const char* bytes)
    {
        Tvr::Handle<Tvr::TextAsset> asset = assets->CreateAsset<Tvr::TextAsset>(path);
        asset->DecodeRawData(reinterpret_cast<const uint8_t*>(bytes), static_cast<int>(std::strlen(bytes)));
        return asset;
    };
    // Announcing queues the event and firing delivers it; without the second step the database
    // would not have been told yet.
    auto announce = [&](const Tvr::Handle<Tvr::TextAsset>& asset)
    {
        assets->NotifyAssetChanged(Tvr::Handle<Tvr::Asset>(asset.Get()));
        events->FireQueuedEvents();
    };

    Tvr::Handle<TextDatabase> database(Tvr::ObjectTracker::CreateObject<TextDatabase>(pool));
    // The test keeps its own handle to the receiver, so that it can still be examined after the
    // database is gone.
    const Tvr::Handle<TextDatabase::TextUpdatedEventReceiver> receiver = database->GetUpdateReceiver();
    ASSERT_TRUE(receiver.Valid());
    // The identifier is 0 while no asset is bound and becomes the asset's own once one is loaded.
    EXPECT_EQ(receiver->GetEventIdentifier(), 0u);

    const Tvr::Handle<Tvr::TextAsset> first = makeAsset("first.txt", "k=one\n");
    database->Load(first);
    EXPECT_EQ(receiver->GetEventIdentifier(), first.GetUniqueID());
    EXPECT_EQ(events->GetReceiverCount(first.GetUniqueID()), 1u);

    // The asset database refreshed the file: the database reads the new text and tells text boxes.
    first->DecodeRawData(reinterpret_cast<const uint8_t*>("k=two\n"), 6);
    announce(first);
    EXPECT_STREQ(database->GetText("k"), "two");
    // The reload happens while the queue is being fired, and the event it queues is still waiting
    // afterwards.
    EXPECT_EQ(events->GetQueuedEventCount(), 1u);
    // Reloading the same asset must not subscribe a second time, or later changes would be read
    // twice.
    EXPECT_EQ(events->GetReceiverCount(first.GetUniqueID()), 1u);

    // Bound to another asset, it listens to that one only.
    const Tvr::Handle<Tvr::TextAsset> second = makeAsset("second.txt", "k=three\n");
    database->Load(second);
    EXPECT_EQ(events->GetReceiverCount(first.GetUniqueID()), 0u);
    EXPECT_EQ(events->GetReceiverCount(second.GetUniqueID()), 1u);
    // The asset that was bound before changes and is announced, which must no longer reach the
    // database.
    first->DecodeRawData(reinterpret_cast<const uint8_t*>("k=stale\n"), 8);
    announce(first);
    EXPECT_STREQ(database->GetText("k"), "three");

    // Releasing the database destroys it despite its receiver, and takes the subscription with it.
    const uint64_t identifier = database.GetUniqueID();
    database.Clear();
    EXPECT_FALSE(Tvr::ObjectTracker::GetInstance()->IsValid(identifier));
    EXPECT_EQ(events->GetReceiverCount(second.GetUniqueID()), 0u);
    EXPECT_EQ(receiver->GetEventIdentifier(), 0u);
    // The receiver has outlived its database here, so a delivery has to end without reaching for
    // it, whether called directly or after an announcement.
    receiver->ReceiveEvent(Tvr::Handle<Tvr::Event>());
    announce(second);

    root.Clear();
    Tvr::AppRoot::DeleteInstance(pool);
}
#endif

TEST(TextDatabaseFunctions, PathFormatAndCaseInsensitiveCompare)
{
    EXPECT_TRUE(Tvr::MatchPathFormat("images/door.png", "images/door_fr.png"));
    EXPECT_FALSE(Tvr::MatchPathFormat("images/door", "door.png"));
    // Both sides have to look like file names. The only dot of "a.b/c" lies in its folder part, so
    // it does not match.
    EXPECT_FALSE(Tvr::MatchPathFormat("a.b/c", "d.e"));
    EXPECT_FALSE(Tvr::MatchPathFormat("Hello world.", "Hi there. you"));
    const char* line = "x.png=y.png\nz";
    // This form takes a range and reads one line of it. The line from 0 stops at the line feed at
    // index 11 and matches; from 12 there is only "z", and from 13 nothing is left.
    EXPECT_TRUE(Tvr::MatchPathFormat(line, 0, 13));
    EXPECT_FALSE(Tvr::MatchPathFormat(line, 12, 13));
    EXPECT_FALSE(Tvr::MatchPathFormat(line, 13, 13));
    EXPECT_FALSE(Tvr::MatchPathFormat("x.png=y", 0, 7));

    EXPECT_EQ(Tvr::strnicmp("abc", "ABD", 2), 0);
    // The result is the second character minus the first, so it is positive here although "abc"
    // sorts before "ABD". With a length of 2 the differing characters are not reached.
    EXPECT_EQ(Tvr::strnicmp("abc", "ABD", 3), 'D' - 'C');
    // The length may exceed both strings, as the comparison ends at their terminating zero.
    EXPECT_EQ(Tvr::strnicmp("a", "A", 10), 0);
    EXPECT_EQ(Tvr::strnicmp("x", "y", 0), 0);
}
} // namespace
