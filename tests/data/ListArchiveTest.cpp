#include "engine/app/AppRoot.h"
#include "engine/app/FileProblems.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Archive.h"
#include "engine/core/EventManager.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/ListServices.h"
#include "engine/data/VariableDatabase.h"
#include "engine/data/VariableScopes.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SnippetAsset.h"
#include "tests/support/ListItems.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MemoryStorage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Tvr::Archive;
using Tvr::Handle;
using Tvr::ListDatabase;
using Tvr::MakeTypeID;
using Tvr::StringObject;
using Tvr::ValueReference;
using Tvr::Test::MemoryStorage;
using Item = ListDatabase::ListItem;
using Strings = std::vector<std::string>;

// The database the current scene holds.
Handle<ListDatabase> gSceneLists;

Tvr::ListServices FakeServices()
{
    Tvr::ListServices services;
    services.getCurrentSceneLists = [](int) { return gSceneLists; };
    return services;
}

// Replaces the asset's text with exactly these bytes, zero bytes included.
void SetText(const Handle<Tvr::TextAsset>& asset, const std::string& text)
{
    asset->DecodeRawData(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
}

class ListArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPool = Tvr::ObjectTracker::GetInstance()->CreatePool();
        mDatabase = Handle<ListDatabase>(Tvr::ObjectTracker::CreateObject<ListDatabase>(mPool));
        Tvr::GetListServices() = FakeServices();
    }
    void TearDown() override
    {
        Tvr::GetListServices() = Tvr::ListServices();
        Tvr::VariableScopes::Install(Tvr::VariableScopes::Access());
        gSceneLists = Handle<ListDatabase>();
        if (mRoot.Valid())
        {
            mRoot = Handle<Tvr::AppRoot>();
            mStorage.Clear();
            Tvr::AppRoot::DeleteInstance(mPool);
        }
    }

    void MakeEngineInstance()
    {
        mRoot = Handle<Tvr::AppRoot>(Tvr::ObjectTracker::CreateObject<Tvr::AppRoot>(mPool));
        mRoot->SharedSetup();
        mStorage = Handle<MemoryStorage>(Tvr::ObjectTracker::CreateObject<MemoryStorage>(mPool));
        mRoot->GetAssetDatabase()->SetStorage(Handle<Tvr::StorageInterface>(mStorage.Get()));
        // The instance installed the real services; the list's own lookups stay the fixture's.
        Tvr::GetListServices() = FakeServices();
    }

    // A loaded text asset: read from the instance's storage through its asset database when there is an
    // instance, a loose one otherwise.
    Handle<Tvr::TextAsset> NewTextAsset(const char* path, const std::string& text)
    {
        if (mRoot.Valid())
        {
            mStorage->Put(path, text);
            return mRoot->GetAssetDatabase()->LoadAsset<Tvr::TextAsset>(path, true);
        }
        Handle<Tvr::TextAsset> asset(Tvr::ObjectTracker::CreateObject<Tvr::TextAsset>(mPool));
        asset->SetPath(path);
        SetText(asset, text);
        return asset;
    }

    void FireChanged(const Handle<Tvr::TextAsset>& asset)
    {
        mRoot->GetAssetDatabase()->NotifyAssetChanged(Handle<Tvr::Asset>(asset.Get()));
        mRoot->GetEventManager()->FireQueuedEvents();
    }

    Handle<Archive> NewArchive() { return Handle<Archive>(Tvr::ObjectTracker::CreateObject<Archive>(mPool)); }

    static Item Number(double value) { return Tvr::Test::NumberCell(value); }
    Item Text(const char* text) const { return Tvr::Test::TextCell(text, mPool); }

    // Each row as its cells joined by "|": numbers as "=value", texts as they are, asset cells "@path".
    Strings Describe(const Handle<ListDatabase>& database, uint64_t list) const
    {
        Strings out;
        const std::vector<ListDatabase::Row>* rows = database->GetRows(list);
        for (size_t row = 0; rows != nullptr && row < rows->size(); ++row)
        {
            std::string line;
            for (const Item& cell : (*rows)[row])
            {
                if (!line.empty())
                {
                    line += "|";
                }
                if (cell.mKind == static_cast<uint32_t>(ListDatabase::ItemKind::Value))
                {
                    char buffer[64];
                    std::snprintf(buffer, sizeof(buffer), "=%g", cell.mValue.Get(mPool));
                    line += buffer;
                }
                else
                {
                    line += cell.mKind == static_cast<uint32_t>(ListDatabase::ItemKind::Asset) ? "@" : "";
                    line += cell.mText->CString();
                }
            }
            out.push_back(line);
        }
        return out;
    }
    Strings ColumnNames(uint64_t list) const
    {
        Strings out;
        for (const Handle<StringObject>& name : mDatabase->GetList(list)->mColumnNames)
        {
            out.push_back(name->CString());
        }
        return out;
    }

    // The subtree below an entry as "TAG" lines, children indented by two spaces.
    static void Outline(const Handle<Archive>& archive, int entry, const std::string& indent, Strings& out)
    {
        for (int child = 0; child < archive->GetChildCount(entry); ++child)
        {
            const int id = archive->GetChildID(entry, child);
            const uint32_t type = static_cast<uint32_t>(archive->GetType(id));
            const char tag[5] = {static_cast<char>(type >> 24), static_cast<char>(type >> 16),
                                 static_cast<char>(type >> 8), static_cast<char>(type), 0};
            out.push_back(indent + tag);
            Outline(archive, id, indent + "  ", out);
        }
    }

    Handle<Archive> RoundTrip(const Handle<Archive>& archive)
    {
        unsigned char* bytes = nullptr;
        size_t length = 0;
        archive->EncodeBuffer(&bytes, length);
        Handle<Archive> decoded = NewArchive();
        EXPECT_TRUE(decoded->DecodeBuffer(bytes, length));
        return decoded;
    }

    int mPool = 0;
    Handle<ListDatabase> mDatabase;
    Handle<Tvr::AppRoot> mRoot;
    Handle<MemoryStorage> mStorage;
};

TEST_F(ListArchiveTest, WritesEntriesInTheirOrderAndReadsThemBack)
{
    const uint64_t list = mDatabase->CreateList();
    const uint64_t ids[] = {0, list};
    const char* names[] = {"Folder/Empty", "Enemies/Orcs"};
    mDatabase->Reorder(ids, names, 2);
    mDatabase->Push(list, Text("Grunt"));
    mDatabase->AppendColumn(list, Number(2.5), 0);
    mDatabase->Push(list, Number(-1));
    mDatabase->SetColumnName(list, 1, "HP");
    mDatabase->SetListFirstRowIsHeader(list, true);

    Handle<Archive> archive = NewArchive();
    const int parent = archive->Add(MakeTypeID("SCNE"), -1, nullptr, 0, true);
    mDatabase->Serialize(archive, parent, false);
    Strings outline;
    Outline(archive, parent, "", outline);
    EXPECT_EQ((Strings{"LIST", "  LNFO", "    LNAM", "  LNFO", "    LNAM", "    LSTR", "    LVAL", "    LROW",
                       "    LVAL", "    LROW", "    LFNH", "    LCNI", "    LCNI"}),
              outline);

    Handle<ListDatabase> read(Tvr::ObjectTracker::CreateObject<ListDatabase>(mPool));
    read->SetSourceKind(3);
    read->Deserialize(RoundTrip(archive), parent, Handle<Tvr::GameObject>());
    std::vector<uint64_t> order;
    read->GetLists(order);
    EXPECT_EQ((std::vector<uint64_t>{0, list}), order);
    EXPECT_STREQ("Folder/Empty", read->GetEmptyFolderName(0));
    EXPECT_STREQ("Enemies/Orcs", read->GetListName(list));
    EXPECT_EQ((Strings{"Grunt|=2.5", "=-1"}), Describe(read, list));
    EXPECT_TRUE(read->GetList(list)->mFirstRowIsHeader);
    EXPECT_EQ(1, read->GetColumnIndexByName(list, "HP"));
    EXPECT_EQ(3u, read->GetSourceKind());
}

TEST_F(ListArchiveTest, EmptyColumnNamesKeepTheirColumnsAndEmptyRowsAreDropped)
{
    const uint64_t list = mDatabase->CreateList();
    const char* names[] = {"A", "", "C"};
    mDatabase->SetColumnNameList(list, names, 3);
    mDatabase->Push(list, Text("x"));
    mDatabase->GetRows(list)->push_back(ListDatabase::Row());
    mDatabase->Push(list, Text("y"));

    Handle<Archive> archive = NewArchive();
    mDatabase->Serialize(archive, -1, false);
    Handle<ListDatabase> read(Tvr::ObjectTracker::CreateObject<ListDatabase>(mPool));
    read->Deserialize(RoundTrip(archive), -1, Handle<Tvr::GameObject>());
    ASSERT_EQ(3, read->GetHeaderColumnCount(list));
    EXPECT_EQ(2, read->GetColumnIndexByName(list, "C"));
    EXPECT_EQ(1, read->GetColumnIndexByName(list, ""));
    EXPECT_EQ((Strings{"x", "y"}), Describe(read, list));
    EXPECT_EQ(nullptr, read->GetListName(list));
}

TEST_F(ListArchiveTest, ReadingReplacesEverythingWithoutTellingObservers)
{
    struct Counter : ListDatabase::ChangeObserver
    {
        int calls = 0;
        void OnAllListsRemoved() override { ++calls; }
        void OnListCreated(uint64_t) override { ++calls; }
    } counter;
    mDatabase->AddChangeObserver(&counter);
    mDatabase->Push(mDatabase->CreateList(), Number(1));
    counter.calls = 0;
    Handle<Archive> archive = NewArchive();
    mDatabase->Deserialize(archive, -1, Handle<Tvr::GameObject>());
    std::vector<uint64_t> order;
    mDatabase->GetLists(order);
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(0, counter.calls);
    mDatabase->RemoveChangeObserver(&counter);
}

TEST_F(ListArchiveTest, DamagedArchivesAreReadAsFarAsTheyMakeSense)
{
    Handle<Archive> archive = NewArchive();
    const unsigned char zero = 0;
    const int root = archive->Add(MakeTypeID("LIST"), -1, &zero, 1, true);
    const uint64_t shortId = 5;
    archive->Add(MakeTypeID("LNFO"), root, &shortId, 4, true); // too short: skipped
    const int first = archive->AddValue(MakeTypeID("LNFO"), root, uint64_t(7));
    archive->Add(MakeTypeID("LNAM"), first, "Unterminated", 12, true);
    archive->Add(MakeTypeID("LSTR"), first, "cell", 4, true);
    archive->Add(MakeTypeID("LVAL"), first, &shortId, 8, true); // short info: no cell
    archive->Add(MakeTypeID("LROW"), first, &zero, 1, true);
    archive->Add(MakeTypeID("LFNH"), first, nullptr, 0, true);
    archive->Add(MakeTypeID("LCNI"), first, "", 0, true);
    archive->Add(MakeTypeID("LSTR"), first, "after the last row", 19, true);
    const int duplicate = archive->AddValue(MakeTypeID("LNFO"), root, uint64_t(7));
    archive->Add(MakeTypeID("LNAM"), duplicate, "Second", 7, true);
    archive->AddValue(MakeTypeID("LNFO"), root, ~uint64_t(0));
    const int folder = archive->AddValue(MakeTypeID("LNFO"), root, uint64_t(0));
    archive->Add(MakeTypeID("LNAM"), folder, "old", 4, true);
    archive->Add(MakeTypeID("LNAM"), folder, "new", 4, true);

    mDatabase->Deserialize(RoundTrip(archive), -1, Handle<Tvr::GameObject>());
    std::vector<uint64_t> order;
    mDatabase->GetLists(order);
    EXPECT_EQ((std::vector<uint64_t>{7, 0}), order);
    EXPECT_STREQ("Unterminated", mDatabase->GetListName(7));
    EXPECT_EQ((Strings{"cell"}), Describe(mDatabase, 7));
    EXPECT_FALSE(mDatabase->GetList(7)->mFirstRowIsHeader);
    EXPECT_EQ(0, mDatabase->GetHeaderColumnCount(7));
    EXPECT_STREQ("new", mDatabase->GetEmptyFolderName(1));

    // A LIST entry without children, and no LIST entry at all, give an empty database.
    for (bool withList : {true, false})
    {
        Handle<Archive> empty = NewArchive();
        const int parent = empty->Add(MakeTypeID("SCNE"), -1, &zero, 1, true);
        if (withList)
        {
            empty->Add(MakeTypeID("LIST"), parent, &zero, 1, true);
        }
        mDatabase->Deserialize(empty, parent, Handle<Tvr::GameObject>());
        mDatabase->GetLists(order);
        EXPECT_TRUE(order.empty());
    }
}

TEST_F(ListArchiveTest, StoredTextsNamingExistingAssetsBecomeAssetCells)
{
    MakeEngineInstance();
    for (const char* file :
         {"images/hero.png", "notes.zzz", "Texts.d/names", "Texts/names.CSV", "Shore.sne", "bits/Door.snip"})
    {
        mStorage->Put(file, "x");
    }
    Handle<Archive> archive = NewArchive();
    const unsigned char zero = 0;
    const int root = archive->Add(MakeTypeID("LIST"), -1, &zero, 1, true);
    const int info = archive->AddValue(MakeTypeID("LNFO"), root, uint64_t(9));
    // Only existing files of a known type (the extension of the file name, in any case) make an asset.
    for (const char* text : {"images/hero.png", "images/missing.png", "notes.zzz", "Texts.d/names", "Texts/names.CSV",
                             "Shore.sne", "bits/Door.snip"})
    {
        Tvr::CopyStringToArchive(archive, MakeTypeID("LSTR"), text, info);
    }
    archive->Add(MakeTypeID("LROW"), info, &zero, 1, true);
    mDatabase->Deserialize(archive, -1, Handle<Tvr::GameObject>());
    EXPECT_EQ((Strings{"@images/hero.png|images/missing.png|notes.zzz|Texts.d/names|@Texts/names.CSV|@Shore.sne|"
                       "@bits/Door.snip"}),
              Describe(mDatabase, 9));
    Handle<Tvr::AssetDatabase> assets = mRoot->GetAssetDatabase();
    EXPECT_TRUE(mDatabase->Get(9, 0, 0).mAsset.Equal(assets->GetAsset("images/hero.png")));
    EXPECT_TRUE(mDatabase->Get(9, 0, 4).mAsset.Equal(assets->GetAsset("Texts/names.CSV")));
    EXPECT_NE(nullptr, dynamic_cast<Tvr::TextAsset*>(mDatabase->Get(9, 0, 4).mAsset.Get()));
    // Scenes and snippets are files of their own kinds too.
    EXPECT_NE(nullptr, dynamic_cast<Tvr::SceneAsset*>(mDatabase->Get(9, 0, 5).mAsset.Get()));
    EXPECT_NE(nullptr, dynamic_cast<Tvr::SnippetAsset*>(mDatabase->Get(9, 0, 6).mAsset.Get()));
    EXPECT_TRUE(mDatabase->Get(9, 0, 6).mAsset.Equal(assets->GetAsset("bits/Door.snip")));
    EXPECT_FALSE(assets->GetAsset("notes.zzz").Valid());
}

struct TextCase
{
    const char* label;
    std::string text;
    bool header;
    Strings rows;
    Strings names;
};

TEST_F(ListArchiveTest, LoadsCommaSeparatedText)
{
    const TextCase cases[] = {
        {"empty middle field", "a,,b\n", false, {"a|b"}, {}},
        {"empty and comma-only lines", ",,\n\nx\n,", false, {"x"}, {}},
        {"quoted comma and doubled quote", "\"x, \"\"y\"\"\",z", false, {"x, \"y\"|z"}, {}},
        {"quotes open and close mid-field", "ab\"c,d\"e", false, {"abc,de"}, {}},
        {"quote does not span lines", "\"open\nnext\n", false, {"open", "next"}, {}},
        {"unterminated quote", "\"abc,def\n1", false, {"abc,def", "=1"}, {}},
        {"spaces", "   ,  12 , word ", false, {"=0|=12| word "}, {}},
        {"CR LF", "a,1\r\nb\r\n", false, {"a|=1", "b"}, {}},
        {"LF", "a,1\nb\n", false, {"a|=1", "b"}, {}},
        {"CR", "a,1\rb\r", false, {"a|=1", "b"}, {}},
        {"no final line end", "a,1\nb", false, {"a|=1", "b"}, {}},
        {"text ends at NUL", std::string("a\0b\nc", 5), false, {"a"}, {}},
        {"truncated UTF-8 kept as bytes", "caf\xC3", false, {"caf\xC3"}, {}},
        {"header", "Name,2024\n1,2\n", true, {"=1|=2"}, {"Name", "2024.000000"}},
        {"header flag off", "Name,2024\n1,2\n", false, {"Name|=2024", "=1|=2"}, {}},
        {"empty header line", "\nrow\n", true, {"row"}, {}},
    };
    const uint64_t list = mDatabase->CreateList();
    mDatabase->SetListName(list, "Kept");
    for (const TextCase& row : cases)
    {
        SCOPED_TRACE(row.label);
        mDatabase->SetListFirstRowIsHeader(list, row.header);
        mDatabase->SetColumnName(list, 4, "stale");
        mDatabase->LoadFromAsset(list, NewTextAsset("table.csv", row.text), Handle<Tvr::GameObject>());
        EXPECT_EQ(row.rows, Describe(mDatabase, list));
        EXPECT_EQ(row.names, ColumnNames(list));
        EXPECT_STREQ("Kept", mDatabase->GetListName(list));
        EXPECT_EQ(row.header, mDatabase->GetList(list)->mFirstRowIsHeader);
    }

    // What is not read as written is said once: a zero byte ends the text (a damaged file of the game), a
    // quote left open on a line is closed by the line end.
    const struct
    {
        std::string text;
        const char* said;
        uint64_t problems;
    } kSaid[] = {
        {std::string("a\0b\nc", 5), "List file said.csv is damaged: it holds a zero byte at byte 1", 1},
        {"ok\n\"abc,def\n1", "List file said.csv: a quoted field on line 2 is not closed", 0},
        {"a,\"b\"\n", nullptr, 0},
    };
    for (const auto& row : kSaid)
    {
        Tvr::Test::LogCapture log;
        const uint64_t before = Tvr::GetFileProblemCount();
        mDatabase->LoadFromAsset(list, NewTextAsset("said.csv", row.text), Handle<Tvr::GameObject>());
        EXPECT_EQ(Tvr::GetFileProblemCount(), before + row.problems) << row.text;
        if (row.said != nullptr)
        {
            EXPECT_TRUE(log.Contains(row.said)) << row.text;
            EXPECT_EQ(log.Messages().size(), 1u) << row.text;
        }
        else
        {
            EXPECT_TRUE(log.Messages().empty()) << row.text;
        }
    }
}

TEST_F(ListArchiveTest, NumbersAreReadInSinglePrecisionAndNamesLinkToVariables)
{
    MakeEngineInstance();
    static Handle<Tvr::VariableDatabase> sProject;
    sProject = Handle<Tvr::VariableDatabase>(Tvr::ObjectTracker::CreateObject<Tvr::VariableDatabase>(mPool));
    const uint64_t gold = sProject->Create("Gold", 40);
    Tvr::VariableScopes::Access access;
    access.projectVariables = [](int) { return sProject; };
    Tvr::VariableScopes::Install(access);
    mStorage->Put("hero.png", "x");

    const uint64_t list = mDatabase->CreateList();
    Handle<Tvr::TextAsset> table = NewTextAsset("t.csv", "0.1,Gold,hero.png,Silver\n");
    mDatabase->LoadFromAsset(list, table, Handle<Tvr::GameObject>());
    ASSERT_EQ(4, mDatabase->GetRowColumnCount(list, 0));
    EXPECT_EQ(static_cast<double>(0.1f), mDatabase->Get(list, 0, 0).mValue.GetLiteral());
    EXPECT_NE(0.1, mDatabase->Get(list, 0, 0).mValue.GetLiteral());
    EXPECT_EQ(gold, mDatabase->Get(list, 0, 1).mValue.GetVariableIdentifier());
    EXPECT_EQ((Strings{"=0.1|=40|@hero.png|Silver"}), Describe(mDatabase, list));

    // A header line names a linked column by its variable.
    mDatabase->SetListFirstRowIsHeader(list, true);
    mDatabase->LoadFromAsset(list, table, Handle<Tvr::GameObject>());
    EXPECT_EQ((Strings{"0.100000", "Gold", "hero.png", "Silver"}), ColumnNames(list));
    sProject = Handle<Tvr::VariableDatabase>();
}

TEST_F(ListArchiveTest, LoadingNeedsAListAndALoadedText)
{
    struct Counter : ListDatabase::ChangeObserver
    {
        int calls = 0;
        void OnReplacedAll(uint64_t) override { ++calls; }
    } counter;
    const uint64_t list = mDatabase->CreateList();
    mDatabase->Push(list, Text("before"));
    mDatabase->AddChangeObserver(&counter);
    // A text asset whose text is not loaded yet.
    Handle<Tvr::TextAsset> pending(Tvr::ObjectTracker::CreateObject<Tvr::TextAsset>(mPool));
    pending->SetPath("p.csv");
    mDatabase->LoadFromAsset(list, pending, Handle<Tvr::GameObject>());
    mDatabase->LoadFromAsset(list, Handle<Tvr::TextAsset>(), Handle<Tvr::GameObject>());
    mDatabase->LoadFromAsset(list + 1, NewTextAsset("q.csv", "after"), Handle<Tvr::GameObject>());
    EXPECT_EQ((Strings{"before"}), Describe(mDatabase, list));
    EXPECT_EQ(0, counter.calls);
    mDatabase->RemoveChangeObserver(&counter);
}

TEST_F(ListArchiveTest, LinkedListReloadsWhenItsAssetChanges)
{
    MakeEngineInstance();
    gSceneLists = mDatabase;
    const uint64_t list = mDatabase->CreateList();
    mDatabase->SetListName(list, "Linked");
    mDatabase->SetListFirstRowIsHeader(list, true);
    Handle<Tvr::TextAsset> first = NewTextAsset("first.csv", "H\n1\n");
    Handle<Tvr::TextAsset> second = NewTextAsset("second.csv", "H\n2\n");
    mDatabase->LinkToAsset(list, Handle<Tvr::GameObject>(), first);
    EXPECT_TRUE(mDatabase->IsLinkedToAsset(list));
    EXPECT_EQ(0, mDatabase->GetListRowCount(list)); // linking does not load

    FireChanged(first);
    EXPECT_EQ((Strings{"=1"}), Describe(mDatabase, list));
    SetText(first, "H\n3\n4\n");
    FireChanged(first);
    EXPECT_EQ((Strings{"=3", "=4"}), Describe(mDatabase, list));
    EXPECT_STREQ("Linked", mDatabase->GetListName(list));
    EXPECT_TRUE(mDatabase->GetList(list)->mFirstRowIsHeader);

    // Relinking: the old asset no longer reaches the list.
    mDatabase->LinkToAsset(list, Handle<Tvr::GameObject>(), second);
    SetText(first, "H\n99\n");
    FireChanged(first);
    EXPECT_EQ((Strings{"=3", "=4"}), Describe(mDatabase, list));
    FireChanged(second);
    EXPECT_EQ((Strings{"=2"}), Describe(mDatabase, list));
    EXPECT_TRUE(mDatabase->GetTextAsset(list).Equal(second));

    // A deleted list is not recreated by a later change.
    mDatabase->DeleteList(list);
    FireChanged(second);
    EXPECT_EQ(nullptr, mDatabase->GetList(list));

    // An invalid asset unlinks.
    const uint64_t other = mDatabase->CreateList();
    mDatabase->LinkToAsset(other, Handle<Tvr::GameObject>(), Handle<Tvr::TextAsset>());
    EXPECT_FALSE(mDatabase->IsLinkedToAsset(other));
    EXPECT_FALSE(mDatabase->GetTextAsset(other).Valid());
}

TEST_F(ListArchiveTest, LinkIsStoredAndRestoredWithoutReloading)
{
    MakeEngineInstance();
    gSceneLists = mDatabase;
    const uint64_t list = mDatabase->CreateList();
    Handle<Tvr::TextAsset> asset = NewTextAsset("data/items.csv", "from file\n");
    mDatabase->Push(list, Text("stored"));
    mDatabase->LinkToAsset(list, Handle<Tvr::GameObject>(), asset);

    Handle<Archive> archive = NewArchive();
    mDatabase->Serialize(archive, -1, false);
    Strings outline;
    Outline(archive, -1, "", outline);
    EXPECT_EQ((Strings{"LIST", "  LNFO", "    LSTR", "    LROW", "    LFNH", "    LAST"}), outline);
    EXPECT_STREQ("data/items.csv", archive->GetString(archive->FindEntryIndex(MakeTypeID("LAST"), 0)));

    mDatabase->Deserialize(RoundTrip(archive), -1, Handle<Tvr::GameObject>());
    EXPECT_TRUE(mDatabase->GetTextAsset(list).Equal(asset));
    EXPECT_EQ((Strings{"stored"}), Describe(mDatabase, list));
    FireChanged(asset);
    EXPECT_EQ((Strings{"from file"}), Describe(mDatabase, list));
}
} // namespace
