#include "engine/game/SaveGameManager.h"

#include "engine/app/AppRoot.h"
#include "engine/app/GenericStorage.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/Project.h"
#include "engine/setup/AppRootSetup.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Tvr
{
namespace
{
using Bytes = std::vector<unsigned char>;
constexpr SaveGameManager::SaveOperation kFullSave = SaveGameManager::SaveOperation::Full;

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class SaveGameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tvr-saves-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mTempRoot = pattern;
        mFolder = mTempRoot + "/slots";
        std::filesystem::create_directory(mFolder);
        mRoot = GetPlayerRoot(true, 0);
        ASSERT_TRUE(mRoot.Valid());
        mPool = GetPlayerPool(0);
        mRoot->GetProject()->SetTitle("Quest");
        mSaves = mRoot->GetSaveGameManager();
        mSaves->SetSaveGamePath(mFolder.c_str());
        mVariables = mRoot->GetProject()->GetProjectVariables();
    }

    void TearDown() override
    {
        mSaves = nullptr;
        mVariables = nullptr;
        mRoot = nullptr;
        AppRoot::DeleteInstance(mPool);
        std::error_code ignored;
        std::filesystem::remove_all(mTempRoot, ignored);
    }

    std::string SlotFile(int slot) const { return mFolder + "/Quest Slot " + std::to_string(slot) + ".save"; }

    static void ExpectEmpty(const SaveGameManager::MetaData& meta)
    {
        EXPECT_EQ(meta.operation, -1);
        EXPECT_EQ(meta.saveTime, 0u);
    }

    std::string mTempRoot;
    std::string mFolder;
    int mPool = 0;
    Handle<AppRoot> mRoot;
    Handle<SaveGameManager> mSaves;
    Handle<VariableDatabase> mVariables;
};

TEST_F(SaveGameTest, SlotFileJoinsFolderTitleAndSlot)
{
    struct Row
    {
        const char* name;
        const char* folder; // null: never set
        const char* title;
        int slot;
        const char* expected;
    };
    const Row rows[] = {
        {"folder without slash", "/saves", "Quest", 3, "/saves/Quest Slot 3.save"},
        {"folder with slash", "/saves/", "Quest", 3, "/saves/Quest Slot 3.save"},
        {"no folder yet", nullptr, "Quest", 3, "Quest Slot 3.save"},
        {"empty title", "/saves", "", 0, "/saves/ Slot 0.save"},
        {"negative slot", "/saves", "Quest", -2, "/saves/Quest Slot -2.save"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Handle<SaveGameManager> saves(ObjectTracker::CreateObject<SaveGameManager>(mPool));
        if (row.folder != nullptr)
        {
            saves->SetSaveGamePath(row.folder);
        }
        mRoot->GetProject()->SetTitle(row.title);
        EXPECT_STREQ(saves->GetSlotFilePath(row.slot)->CString(), row.expected);
    }

    // A path longer than the buffer is cut, never overrun.
    Handle<SaveGameManager> saves(ObjectTracker::CreateObject<SaveGameManager>(mPool));
    saves->SetSaveGamePath(std::string(2000, 'f').c_str());
    EXPECT_EQ(saves->GetSlotFilePath(1)->Length(), SaveGameManager::kSlotPathBufferSize - 1);
}

// The title stays as the game spells it wherever a Linux file name allows; only separators, control
// bytes and the names "." and ".." change, so a save never lands outside the save folder.
TEST_F(SaveGameTest, TitleKeepsItsSpellingAndSavesStayInTheSaveFolder)
{
    struct Row
    {
        const char* title;
        const char* expectedName;
    };
    const Row rows[] = {
        {"Quest: Part 2", "Quest: Part 2 Slot 1.save"},
        {"What?", "What? Slot 1.save"},
        {"What? A \"Quest\": 2 <*|>", "What? A \"Quest\": 2 <*|> Slot 1.save"},
        {" Quest. ", " Quest.  Slot 1.save"},
        {"caf\xC3\xA9", "caf\xC3\xA9 Slot 1.save"},
        {"../../escape", "....escape Slot 1.save"},
        {"Quest/Part Two", "QuestPart Two Slot 1.save"},
        {"back\\slash", "backslash Slot 1.save"},
        {"bytes\x1F\x20\x7E\x7F\x80", "bytes ~\x80 Slot 1.save"},
        {"tab\tnew\nline", "tabnewline Slot 1.save"},
        {".", "Untitled Slot 1.save"},
        {"..", "Untitled Slot 1.save"},
        {"./", "Untitled Slot 1.save"},
        {"\x01/", "Untitled Slot 1.save"},
        {"...", "... Slot 1.save"},
        {".hidden", ".hidden Slot 1.save"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.title);
        mRoot->GetProject()->SetTitle(row.title);
        EXPECT_EQ(std::string(mSaves->GetSlotFilePath(1)->CString()), mFolder + "/" + row.expectedName);

        // A manager of its own: a held slot keeps the path it was first saved at.
        Handle<SaveGameManager> saves(ObjectTracker::CreateObject<SaveGameManager>(mPool));
        saves->SetSaveGamePath(mFolder.c_str());
        saves->Save(1, kFullSave, mPool);
        EXPECT_TRUE(std::filesystem::exists(mFolder + "/" + row.expectedName));
    }
    // Nothing was written beside or above the save folder.
    std::vector<std::string> outside;
    for (const auto& entry : std::filesystem::directory_iterator(mTempRoot))
    {
        outside.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(outside, std::vector<std::string>{"slots"});
}

TEST_F(SaveGameTest, SavedSlotIsHeldWithWhatWasWritten)
{
    // The same clock the save stamps with: std::time reads a coarser clock that can
    // lag a second behind it.
    const uint64_t before = static_cast<uint64_t>(TimeManager::SecondsSinceEpoch());
    EXPECT_TRUE(mSaves->Save(2, kFullSave, mPool));
    ASSERT_TRUE(std::filesystem::exists(SlotFile(2)));
    EXPECT_TRUE(mSaves->IsSlotHeld(2));
    const SaveGameManager::MetaData meta = mSaves->GetMetaData(2);
    EXPECT_EQ(meta.operation, 0);
    EXPECT_GE(meta.saveTime, before);
    EXPECT_LE(meta.saveTime, static_cast<uint64_t>(TimeManager::SecondsSinceEpoch()));

    // Another manager reads the same from the file once it loads the slot.
    Handle<SaveGameManager> fresh(ObjectTracker::CreateObject<SaveGameManager>(mPool));
    fresh->SetSaveGamePath(mFolder.c_str());
    ExpectEmpty(fresh->GetMetaData(2));
    fresh->Load(2, mPool);
    EXPECT_EQ(fresh->GetMetaData(2).operation, 0);
    EXPECT_EQ(fresh->GetMetaData(2).saveTime, meta.saveTime);

    // A held slot is rewritten in memory too, and never read again.
    mSaves->Save(2, static_cast<SaveGameManager::SaveOperation>(3), mPool);
    EXPECT_EQ(mSaves->GetMetaData(2).operation, 3);
    WriteFile(SlotFile(2), Bytes{1, 2, 3});
    mSaves->Load(2, mPool);
    EXPECT_EQ(mSaves->GetMetaData(2).operation, 3);

    // A slot whose file does not exist stays unheld.
    mSaves->Load(9, mPool);
    EXPECT_FALSE(mSaves->IsSlotHeld(9));
}

// A save that does not reach the disk is reported, not shown as made: the slot is no longer held (its
// metadata reads as empty), and the file keeps the previous save, which the next Load reads.
TEST_F(SaveGameTest, SaveThatCannotBeWrittenLeavesTheSlotUnheldAndTheFileAsItWas)
{
    const uint64_t score = mVariables->Create("score", 10.0);
    ASSERT_TRUE(mSaves->Save(1, kFullSave, mPool));
    const Bytes saved = ReadFile(SlotFile(1));
    mVariables->UpdateValue(score, 20.0);

    Tvr::Test::LogCapture log;
    GenericStorage::SetWriteFunctionForTesting([](const uint8_t*, size_t, std::FILE*) -> size_t { return 0; });
    const bool written = mSaves->Save(1, kFullSave, mPool);
    GenericStorage::SetWriteFunctionForTesting(nullptr);
    EXPECT_FALSE(written);
    EXPECT_TRUE(log.Contains("Save game " + SlotFile(1) + " could not be written"));
    EXPECT_FALSE(mSaves->IsSlotHeld(1));
    ExpectEmpty(mSaves->GetMetaData(1));
    EXPECT_EQ(ReadFile(SlotFile(1)), saved);

    // The slot's file still holds the first save, and restoring brings it back.
    mSaves->Restore(1, mPool);
    EXPECT_EQ(mSaves->GetMetaData(1).operation, 0);
    EXPECT_EQ(mVariables->Get(score), 10.0);

    // A slot that was never held, in a folder that does not exist, fails the same way.
    mSaves->SetSaveGamePath((mFolder + "/missing").c_str());
    EXPECT_FALSE(mSaves->Save(4, kFullSave, mPool));
    EXPECT_FALSE(mSaves->IsSlotHeld(4));
    EXPECT_TRUE(log.Contains("Slot 4.save could not be written"));
}

TEST_F(SaveGameTest, RestoreMergesAFullSaveAndIgnoresOtherKinds)
{
    const uint64_t score = mVariables->Create("score", 10.0);
    const uint64_t lives = mVariables->Create("lives", 3.0);
    mSaves->Save(0, kFullSave, mPool);
    mSaves->Save(1, static_cast<SaveGameManager::SaveOperation>(7), mPool);

    mVariables->UpdateValue(score, 99.0);
    mVariables->UpdateValue(lives, 1.0);
    const uint64_t bonus = mVariables->Create("bonus", 5.0);

    mSaves->Restore(1, mPool);
    EXPECT_EQ(mSaves->GetMetaData(1).operation, 7);
    EXPECT_EQ(mVariables->Get(score), 99.0);

    mSaves->Restore(0, mPool);
    EXPECT_EQ(mVariables->Get(score), 10.0);
    EXPECT_EQ(mVariables->Get(lives), 3.0);
    // Created after the save: kept as it is.
    ASSERT_TRUE(mVariables->Exists(bonus));
    EXPECT_EQ(mVariables->Get(bonus), 5.0);

    // Restoring a slot with no file changes nothing.
    mVariables->UpdateValue(score, 42.0);
    mSaves->Restore(8, mPool);
    EXPECT_EQ(mVariables->Get(score), 42.0);
}

TEST_F(SaveGameTest, DeleteEmptiesOnlyHeldSlots)
{
    // Written by another manager: this one does not hold the slot.
    Handle<SaveGameManager> writer(ObjectTracker::CreateObject<SaveGameManager>(mPool));
    writer->SetSaveGamePath(mFolder.c_str());
    writer->Save(6, kFullSave, mPool);
    const Bytes saved = ReadFile(SlotFile(6));
    mSaves->Delete(6, mPool);
    EXPECT_EQ(ReadFile(SlotFile(6)), saved);

    mSaves->Load(6, mPool);
    mSaves->Delete(6, mPool);
    EXPECT_TRUE(mSaves->IsSlotHeld(6));
    ExpectEmpty(mSaves->GetMetaData(6));

    // The emptied file reads back as an empty slot, quietly.
    Tvr::Test::LogCapture log;
    Handle<SaveGameManager> fresh(ObjectTracker::CreateObject<SaveGameManager>(mPool));
    fresh->SetSaveGamePath(mFolder.c_str());
    fresh->Load(6, mPool);
    EXPECT_TRUE(fresh->IsSlotHeld(6));
    ExpectEmpty(fresh->GetMetaData(6));
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(SaveGameTest, ClearAllSaveDataEmptiesSlotsUpTo99)
{
    Handle<SaveGameManager> writer(ObjectTracker::CreateObject<SaveGameManager>(mPool));
    writer->SetSaveGamePath(mFolder.c_str());
    writer->Save(0, kFullSave, mPool);
    writer->Save(5, kFullSave, mPool);
    writer->Save(100, kFullSave, mPool);
    mSaves->Load(5, mPool);
    const Bytes slot100 = ReadFile(SlotFile(100));

    Tvr::Test::LogCapture log;
    mSaves->ClearAllSaveData(mPool);
    EXPECT_EQ(ReadFile(SlotFile(0)), Bytes{0});
    ExpectEmpty(mSaves->GetMetaData(5));
    EXPECT_EQ(ReadFile(SlotFile(5)).size(), 16u);
    EXPECT_EQ(ReadFile(SlotFile(100)), slot100);
    // Only slots that had a file are touched.
    EXPECT_FALSE(std::filesystem::exists(SlotFile(1)));

    mSaves->Load(0, mPool);
    EXPECT_TRUE(mSaves->IsSlotHeld(0));
    ExpectEmpty(mSaves->GetMetaData(0));
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(SaveGameTest, FileThatIsNotASaveLoadsAsAnEmptySlotAndIsLeftAlone)
{
    const uint64_t score = mVariables->Create("score", 10.0);
    mSaves->Save(0, kFullSave, mPool);
    Bytes truncated = ReadFile(SlotFile(0));
    ASSERT_GT(truncated.size(), 40u);
    truncated.resize(truncated.size() - 12);
    const std::string text = "this is not a save game at all, just some text";

    struct Row
    {
        const char* name;
        Bytes bytes;
        bool logged;
    };
    const std::vector<Row> rows = {
        {"text", Bytes(text.begin(), text.end()), true},
        {"truncated save", truncated, true},
        {"wrong magic", Bytes(64, 0xAB), true},
        {"zero bytes", Bytes(), false},
        {"cleared slot", Bytes{0}, false},
    };
    int slot = 10;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        WriteFile(SlotFile(slot), row.bytes);
        mVariables->UpdateValue(score, 77.0);
        Tvr::Test::LogCapture log;
        mSaves->Restore(slot, mPool);
        EXPECT_TRUE(mSaves->IsSlotHeld(slot));
        ExpectEmpty(mSaves->GetMetaData(slot));
        EXPECT_EQ(mVariables->Get(score), 77.0);
        EXPECT_EQ(ReadFile(SlotFile(slot)), row.bytes);
        EXPECT_EQ(log.Contains("is damaged"), row.logged);
        ++slot;
    }
}

TEST_F(SaveGameTest, InstanceWithoutStorageReadsAndWritesNothing)
{
    const int bare = ObjectTracker::GetInstance()->CreatePool();
    mSaves->Save(3, kFullSave, bare);
    EXPECT_FALSE(std::filesystem::exists(SlotFile(3)));

    EXPECT_FALSE(mSaves->Save(3, kFullSave, bare));
    EXPECT_FALSE(mSaves->IsSlotHeld(3));

    WriteFile(SlotFile(3), Bytes(40, 7));
    mSaves->Load(3, bare);
    EXPECT_FALSE(mSaves->IsSlotHeld(3));
    mSaves->ClearAllSaveData(bare);
    EXPECT_GT(ReadFile(SlotFile(3)).size(), 1u);
}

// An empty save folder is how a host says it has no writable data folder: nothing is read or written,
// neither in the working folder nor at "/", until a folder is set again.
TEST_F(SaveGameTest, EmptySaveFolderRefusesSavesLoadsAndDeletes)
{
    mSaves->Save(1, kFullSave, mPool);
    mSaves->Load(1, mPool);
    const Bytes saved = ReadFile(SlotFile(1));
    ASSERT_FALSE(saved.empty());

    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(mTempRoot);
    Tvr::Test::LogCapture log;
    mSaves->SetSaveGamePath("");
    EXPECT_STREQ(mSaves->GetSaveGamePath(), "");
    EXPECT_FALSE(mSaves->Save(1, static_cast<SaveGameManager::SaveOperation>(5), mPool));
    // Refused: the held slot is let go rather than shown as saved.
    EXPECT_FALSE(mSaves->IsSlotHeld(1));
    mSaves->Save(2, kFullSave, mPool);
    mSaves->Delete(1, mPool);
    mSaves->Load(3, mPool);
    mSaves->ClearAllSaveData(mPool);
    std::filesystem::current_path(before);

    EXPECT_EQ(ReadFile(SlotFile(1)), saved);
    EXPECT_FALSE(std::filesystem::exists(mTempRoot + "/Quest Slot 2.save"));
    EXPECT_FALSE(std::filesystem::exists("/Quest Slot 2.save"));
    EXPECT_FALSE(std::filesystem::exists(mTempRoot + "/Quest Slot 0.save"));
    EXPECT_FALSE(mSaves->IsSlotHeld(3));
    EXPECT_TRUE(log.Contains("Save game refused"));

    mSaves->SetSaveGamePath(mFolder.c_str());
    mSaves->Save(2, kFullSave, mPool);
    EXPECT_TRUE(std::filesystem::exists(SlotFile(2)));
}
} // namespace
} // namespace Tvr
