/*
 * Edits shared variables and lists on several in-process players and checks that they all end up
 * with the same state. Each instance's sync object gives access to both databases; a test changes
 * one peer, runs frames and compares the peers as text. Other tests cover a player that joins
 * late, byte batches handed straight to the message handler, and a round trip through an archive.
 * Frames must run between an edit and its comparison, because they carry the changes.
 */
#include "engine/network/NetworkSync.h"
#include "engine/core/Archive.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/Project.h"
#include "engine/network/NetworkBuffer.h"
#include "tests/network/NetworkPeers.h"

#include <gtest/gtest.h>

#include <sstream>

namespace Tvr::Test
{
namespace
{
class NetworkSyncTest : public NetworkPeers
{
protected:
    NetworkSync& Sync(size_t peer) { return *mPeers[peer].root->GetNetworkSync(); }
    VariableDatabase& Variables(size_t peer) { return *Sync(peer).GetVariables(); }
    ListDatabase& Lists(size_t peer) { return *Sync(peer).GetLists(); }

    // Everything the shared state holds, as text, for comparing instances.
    std::string Dump(size_t peer)
    {
        // Identifiers are printed beside names and values, so equal dumps mean equal identifiers
        // too: score made with 4.0 gives v, its identifier, then "score 4".
        std::ostringstream out;
        std::vector<VariableRecord> records;
        Variables(peer).GetNamesAndEmptyFolders(records);
        for (const VariableRecord& record : records)
        {
            out << "v " << record.identifier << " " << (record.name != nullptr ? record.name : "") << " "
                << Variables(peer).Get(record.identifier) << "\n";
        }
        std::vector<uint64_t> lists;
        Lists(peer).GetLists(lists);
        for (uint64_t list : lists)
        {
            const char* name = Lists(peer).GetListName(list);
            out << "l " << list << " " << (name != nullptr ? name : "") << ":";
            const ListDatabase::List* found = Lists(peer).GetList(list);
            for (const ListDatabase::Row& row : found->mRows)
            {
                out << " [";
                for (const ListDatabase::ListItem& item : row)
                {
                    if (item.mKind == 0)
                    {
                        out << item.mValue.Get(mPeers[peer].pool) << ",";
                    }
                    else
                    {
                        // Asset cells travel as their text: only the text is compared.
                        out << "'" << (item.mText.Valid() ? item.mText->CString() : "") << "',";
                    }
                }
                out << "]";
            }
            out << " names";
            for (const Handle<StringObject>& column : found->mColumnNames)
            {
                out << " " << (column.Valid() ? column->CString() : "");
            }
            out << "\n";
        }
        return out.str();
    }

    // Runs four frames so that the last edit can arrive, then compares each peer with peer 0.
    // Equality alone does not prove that the edit happened, since an edit lost everywhere would
    // pass too.
    void ExpectAllEqual(const char* step)
    {
        Frame(4);
        for (size_t i = 1; i < mPeers.size(); ++i)
        {
            EXPECT_EQ(Dump(i), Dump(0)) << step << " on peer " << i;
        }
    }

    static ListDatabase::ListItem Value(double value)
    {
        ListDatabase::ListItem item;
        item.mValue = ValueReference(value);
        return item;
    }
    // The string is created in the pool of the given peer, so pass the peer whose list receives
    // the cell.
    ListDatabase::ListItem Text(size_t peer, const char* text, ListDatabase::ItemKind kind)
    {
        ListDatabase::ListItem item;
        item.mText = StringObject::CreateFromCString(text, mPeers[peer].pool);
        item.mKind = static_cast<uint32_t>(kind);
        return item;
    }

    // Read from the project's global variables, not the replicated ones: each player has its own
    // slot, so it must stay out of the comparison.
    double SlotVariable(size_t peer)
    {
        Handle<VariableDatabase> system = mPeers[peer].root->GetProject()->GetGlobalVariables();
        return system->Get(PROJ_NETWORK_PLAYER_SLOT_VAR_NAME);
    }
};

TEST_F(NetworkSyncTest, ThreeInstancesStayIdenticalThroughEveryChange)
{
    MakePeers(3);
    Connect();
    EXPECT_EQ(SlotVariable(0), 0.0);
    EXPECT_EQ(SlotVariable(1), 1.0);
    EXPECT_EQ(SlotVariable(2), 2.0);

    const uint64_t score = Variables(1).Create("score", 4.0);
    // An unnamed variable is not replicated.
    const uint64_t unnamed = Variables(0).Create("", 9.0);
    Frame(4);
    EXPECT_FALSE(Variables(2).Exists(unnamed));
    Variables(0).Remove(unnamed);
    ExpectAllEqual("create");
    EXPECT_EQ(Variables(2).Get(score), 4.0);
    Variables(2).UpdateValue(score, 7.5);
    ExpectAllEqual("value");
    Variables(0).UpdateName(score, "points");
    ExpectAllEqual("rename");

    const uint64_t list = Lists(2).CreateList();
    Lists(2).SetListName(list, "inventory");
    ExpectAllEqual("list");
    // Each step comes from one peer: edits of one list made on two peers in the same frame are not merged.
    Lists(1).Push(list, Value(1));
    Lists(1).Push(list, Text(1, "sword", ListDatabase::ItemKind::String));
    ExpectAllEqual("push");
    Lists(0).Push(list, Text(0, "Assets/key.png", ListDatabase::ItemKind::Asset));
    // Equal although the cell kinds differ, because Dump prints asset and string text alike; the
    // kind is checked separately on row 2, after the rows for 1 and sword.
    ExpectAllEqual("push asset");
    // An asset cell arrives as a string cell with the same text.
    EXPECT_EQ(Lists(1).GetList(list)->mRows[2][0].mKind, static_cast<uint32_t>(ListDatabase::ItemKind::String));
    Lists(0).Set(list, Value(5), 0, 1);
    ExpectAllEqual("set");
    Lists(2).InsertRow(list, Value(8), 1);
    ExpectAllEqual("insert");
    Lists(1).RemoveRow(list, 0);
    ExpectAllEqual("remove row");
    Lists(2).SetColumnName(list, 0, "item");
    ExpectAllEqual("column name");
    Lists(0).SortLowToHigh(list);
    ExpectAllEqual("order");
    // Rows may differ in width: this gives one row of two cells and one of a single cell. The text
    // is made in peer 1's pool because peer 1 makes the call.
    std::vector<ListDatabase::Row> rows{{Value(3), Value(4)}, {Text(1, "shield", ListDatabase::ItemKind::String)}};
    Lists(1).SetRows(list, rows);
    ExpectAllEqual("replace");
    ASSERT_EQ(Lists(1).GetList(list)->mRows.size(), 2u);
    Lists(0).ClearList(list);
    ExpectAllEqual("clear");
    Lists(2).DeleteList(list);
    Variables(1).Remove(score);
    ExpectAllEqual("remove");
    Variables(0).Create("a", 1);
    Lists(0).CreateList();
    ExpectAllEqual("more");
    Variables(2).RemoveAll();
    Lists(2).RemoveAll();
    ExpectAllEqual("remove all");
    EXPECT_EQ(Dump(0), "");
}

TEST_F(NetworkSyncTest, LateJoinerGetsTheSnapshotAndSlotFollowsTheSession)
{
    MakePeers(3);
    EXPECT_EQ(SlotVariable(1), -1.0);
    // Connect would bring in all the peers at once, so this test hosts on a port of its own and
    // joins them one by one.
    mPort = 31900;
    ASSERT_TRUE(mPeers[0].Session().Host(mPort));
    Join(1);
    Variables(0).Create("shared", 3.0);
    const uint64_t list = Lists(1).CreateList();
    Lists(1).SetListName(list, "log");
    Lists(1).Push(list, Text(1, "hello", ListDatabase::ItemKind::String));
    // The late joiner held something of its own: the snapshot replaces it.
    Variables(2).Create("stale", 1.0);
    Frame(4);
    Join(2);
    // Join returns as soon as the peer is in the session; these frames let the snapshot arrive.
    Frame(4);
    EXPECT_EQ(Dump(2), Dump(0));
    EXPECT_NE(Dump(0).find("shared"), std::string::npos);
    EXPECT_EQ(Dump(0).find("stale"), std::string::npos);

    mPeers[2].Session().Leave();
    Frame(2);
    EXPECT_EQ(SlotVariable(2), -1.0);
    Join(2);
    Frame(2);
    // Slot 2 is not handed out again after the leave: the same player comes back as 3.
    EXPECT_EQ(SlotVariable(2), 3.0);
}

TEST_F(NetworkSyncTest, MalformedBatchesAndForeignSnapshotsChangeNothing)
{
    MakePeers(2);
    Connect();
    const uint64_t keep = Variables(1).Create("keep", 2.0);
    Frame(4);
    // Hands the bytes directly to one peer's handler, without transport or frames, so the outcome
    // can be checked at once.
    auto apply = [&](size_t peer, uint32_t sender, const NetworkBuffer& batch)
    { Sync(peer).HandleSystemMessage(sender, batch.Data(), batch.Size(), Transport::Reliable); };
    NetworkBuffer batch;
    // Op 0 and 19 skip one byte each; the value change after them applies.
    batch.Write(uint8_t{0});
    batch.Write(uint8_t{19});
    batch.Write(uint8_t{2});
    batch.Write(keep);
    batch.Write(6.0);
    // A record cut short at the end is dropped.
    batch.Write(uint8_t{2});
    batch.Write(keep);
    apply(1, 1, batch);
    EXPECT_EQ(Variables(1).Get(keep), 6.0);

    // A row of a kind-3 cell, a snapshot from a client, and one that reaches the host: all refused.
    const uint64_t list = Lists(1).CreateList();
    Lists(1).Push(list, Value(1));
    batch.Reset();
    batch.Write(uint8_t{10});
    batch.Write(list);
    batch.Write(uint32_t{0});
    batch.Write(uint16_t{1});
    batch.Write(uint8_t{3});
    batch.Write(uint8_t{4});
    // The bytes after the refused cell name keep; it must still exist, so they had no effect on it
    // either.
    batch.Write(keep);
    apply(1, 1, batch);
    EXPECT_EQ(Lists(1).GetList(list)->mRows[0][0].mValue.Get(mPeers[1].pool), 1.0);
    EXPECT_TRUE(Variables(1).Exists(keep));

    batch.Reset();
    batch.Write(uint8_t{18});
    batch.Write(uint32_t{0});
    batch.Write(uint32_t{0});
    // Nothing in this batch mentions keep, so applying it as a snapshot would lose the variable.
    // Peer 1 gets it from sender 3, not from 1 as with the other batches; peer 0 is the host.
    apply(1, 3, batch);
    apply(0, 2, batch);
    EXPECT_TRUE(Variables(1).Exists(keep));
    EXPECT_TRUE(Variables(0).Exists(keep));

    // A received row change beyond the row count is ignored; an insert at the count appends.
    batch.Reset();
    // The list has one row. Index 5 goes with a row change and is ignored, yet its bytes must be
    // consumed for the insert behind it to be read; index 1 equals the count, so the list grows to
    // two rows.
    for (uint32_t index : {5u, 1u})
    {
        batch.Write(static_cast<uint8_t>(index == 5 ? 10 : 11));
        batch.Write(list);
        batch.Write(index);
        batch.Write(uint16_t{1});
        batch.Write(uint8_t{1});
        batch.WriteString("tail");
    }
    apply(1, 1, batch);
    ASSERT_EQ(Lists(1).GetListRowCount(list), 2);
    EXPECT_STREQ(Lists(1).GetList(list)->mRows[1][0].mText->CString(), "tail");
}

TEST_F(NetworkSyncTest, ArchiveEntryKeepsItsForm)
{
    MakePeers(1);
    Variables(0).Create("lives", 3.0);
    const uint64_t list = Lists(0).CreateList();
    Lists(0).SetListName(list, "names");
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPeers[0].pool));
    Sync(0).Serialize(archive, -1, false);
    const int entry = archive->FindChildIDByType(MakeTypeID("NSYN"), -1);
    ASSERT_GE(entry, 0);
    // The entry's own data is one byte; the variables and lists sit in child entries.
    EXPECT_EQ(archive->GetLength(entry), 1u);
    EXPECT_GE(archive->FindChildIDByType(MakeTypeID("VRDB"), entry), 0);
    EXPECT_GE(archive->FindChildIDByType(MakeTypeID("LIST"), entry), 0);
    const std::string before = Dump(0);
    // Emptied first, so that what Dump shows afterwards can only come from the archive.
    Variables(0).RemoveAll();
    Lists(0).RemoveAll();
    Sync(0).Deserialize(archive, -1);
    EXPECT_EQ(Dump(0), before);
}
} // namespace
} // namespace Tvr::Test
