// The undo history: numbering, the redo tail, merging only into the current record, the hooks, the
// saved-state number, and clearing when another scene becomes current.
#include "editor/undo/UndoComponents.h"
#include "editor/undo/UndoObjects.h"
#include "editor/undo/UndoProject.h"
#include "editor/undo/UndoTextDB.h"
#include "tests/editor/UndoFixture.h"

#include <string>
#include <vector>

using Tvr::Handle;
using Tvr::UndoManager;

namespace
{
// Lock records on one object: each one's undo and redo are visible on the object's flag.
class UndoManagerTest : public Tvr::Test::UndoFixture
{
protected:
    void SetUp() override
    {
        UndoFixture::SetUp();
        mObject = AddObject("Box");
    }
    void TearDown() override
    {
        mObject = Handle<Tvr::GameObject>();
        UndoFixture::TearDown();
    }
    // A real record that toggles the object's lock.
    Handle<Tvr::UndoEnableDisableObject> Toggle(const char* title)
    {
        auto record = Tvr::CreateCheckpoint<Tvr::UndoEnableDisableObject>(title, mRoot->GetPool());
        record->object = mObject;
        record->lockedBefore = mObject->GetLocked() ? 1 : 0;
        record->lockedAfter = mObject->GetLocked() ? 0 : 1;
        mObject->SetLocked(!mObject->GetLocked());
        return record;
    }
    Handle<Tvr::GameObject> mObject;
};

std::vector<std::string> sAdded;
int sSceneChanges = 0;
} // namespace

TEST_F(UndoManagerTest, NumbersRecordsDropsTheRedoTailAndReportsTitles)
{
    EXPECT_EQ(0, mUndo->GetCurrentCheckpointNumber());
    EXPECT_EQ(nullptr, mUndo->GetUndoTitle());
    EXPECT_EQ(nullptr, mUndo->GetRedoTitle());
    sAdded.clear();
    UndoManager::SetCheckpointAddedHook([](const char* title) { sAdded.emplace_back(title); });
    mUndo->AddCheckpoint(Toggle("A"));
    mUndo->AddCheckpoint(Toggle("B"));
    mUndo->AddCheckpoint(Toggle("C"));
    EXPECT_EQ(3, mUndo->GetCurrentCheckpointNumber());
    mUndo->Undo();
    mUndo->Undo();
    EXPECT_EQ(1, mUndo->GetCurrentCheckpointNumber());
    EXPECT_STREQ("A", mUndo->GetUndoTitle());
    EXPECT_STREQ("B", mUndo->GetRedoTitle());
    EXPECT_TRUE(mObject->GetLocked());
    mUndo->AddCheckpoint(Toggle("D"));
    ASSERT_EQ(2, mUndo->GetCheckpointCount());
    EXPECT_STREQ("D", mUndo->GetCheckpoint(1)->GetTitle());
    EXPECT_EQ(4, mUndo->GetCurrentCheckpointNumber());
    EXPECT_EQ(nullptr, mUndo->GetRedoTitle());
    // Undoing everything, then a new record: it stands alone with the next number.
    mUndo->Undo();
    mUndo->Undo();
    EXPECT_EQ(0, mUndo->GetCurrentCheckpointNumber());
    mUndo->AddCheckpoint(Toggle("E"));
    EXPECT_EQ(1, mUndo->GetCheckpointCount());
    EXPECT_EQ(5, mUndo->GetCurrentCheckpointNumber());
    // An invalid handle is ignored and calls no hook.
    mUndo->AddCheckpoint(Handle<Tvr::UndoEnableDisableObject>());
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C", "D", "E"}), sAdded);
    mUndo->Clear();
    EXPECT_EQ(0, mUndo->GetCurrentCheckpointNumber());
    mUndo->AddCheckpoint(Toggle("F"));
    EXPECT_EQ(1, mUndo->GetCurrentCheckpointNumber());
}

TEST_F(UndoManagerTest, SavedStateFollowsTheNumber)
{
    mUndo->AddCheckpoint(Toggle("A"));
    mUndo->AddCheckpoint(Toggle("B"));
    mUndo->AddCheckpoint(Toggle("C"));
    const int32_t saved = Tvr::GetCurrentCheckpointNumber();
    EXPECT_EQ(3, saved);
    Tvr::UndoInCurrentInstance();
    EXPECT_NE(saved, Tvr::GetCurrentCheckpointNumber());
    Tvr::RedoInCurrentInstance();
    EXPECT_EQ(saved, Tvr::GetCurrentCheckpointNumber());
    Tvr::UndoInCurrentInstance();
    mUndo->AddCheckpoint(Toggle("D"));
    EXPECT_EQ(4, Tvr::GetCurrentCheckpointNumber());
    Tvr::RedoInCurrentInstance();
    EXPECT_EQ(4, Tvr::GetCurrentCheckpointNumber());
    EXPECT_EQ(nullptr, mUndo->GetRedoTitle());
}

TEST_F(UndoManagerTest, UndoAndRedoNeedSomethingToDoAndAScene)
{
    sSceneChanges = 0;
    UndoManager::SetSceneChangedHook([](int) { ++sSceneChanges; });
    mUndo->Undo();
    mUndo->Redo();
    EXPECT_EQ(0, sSceneChanges);
    mUndo->AddCheckpoint(Toggle("A"));
    mUndo->Redo();
    EXPECT_EQ(0, sSceneChanges);
    mUndo->Undo();
    EXPECT_EQ(1, sSceneChanges);
    EXPECT_FALSE(mObject->GetLocked());
    mUndo->Redo();
    EXPECT_EQ(2, sSceneChanges);
    EXPECT_TRUE(mObject->GetLocked());
    // With no scene current the history stays where it is: clearing the scene also clears the history,
    // so add the record again afterwards.
    mRoot->GetSceneManager()->SelectScene(Handle<Tvr::SceneAsset>());
    EXPECT_EQ(0, mUndo->GetCheckpointCount());
    mUndo->AddCheckpoint(Toggle("B"));
    mUndo->Undo();
    EXPECT_EQ(0, mUndo->GetCurrentIndex());
    EXPECT_EQ(2, sSceneChanges);
}

TEST_F(UndoManagerTest, AnotherCurrentSceneStartsAnEmptyHistory)
{
    mUndo->AddCheckpoint(Toggle("A"));
    mUndo->AddCheckpoint(Toggle("B"));
    mScene = Tvr::Test::MakeCurrentScene(mRoot);
    EXPECT_EQ(0, mUndo->GetCheckpointCount());
    EXPECT_EQ(0, mUndo->GetCurrentCheckpointNumber());
    mUndo->AddCheckpoint(Toggle("C"));
    EXPECT_EQ(1, mUndo->GetCurrentCheckpointNumber());
}

TEST_F(UndoManagerTest, MergesOnlyIntoTheCurrentRecordUnderItsKey)
{
    using Tvr::UndoChangeObjectInfo;
    auto Make = [&]
    {
        auto record = Tvr::CreateCheckpoint<UndoChangeObjectInfo>("Change Name", mRoot->GetPool());
        record->object = mObject;
        return record;
    };
    auto record = Make();
    mUndo->AddMergeableCheckpoint(record, 7, 1);
    EXPECT_TRUE(mUndo->FindMergeable<UndoChangeObjectInfo>(7, 1).Valid());
    EXPECT_FALSE(mUndo->FindMergeable<UndoChangeObjectInfo>(7, 2).Valid());
    EXPECT_FALSE(mUndo->FindMergeable<UndoChangeObjectInfo>(8, 1).Valid());
    EXPECT_FALSE(mUndo->FindMergeable(Tvr::UndoChangeTextDB::kTypeIdentifier, 7, 1).Valid());
    mUndo->StopMerging();
    EXPECT_FALSE(mUndo->FindMergeable<UndoChangeObjectInfo>(7, 1).Valid());

    // Undone, then redone: never mergeable again; nor after a later add.
    auto second = Make();
    mUndo->AddMergeableCheckpoint(second, 7, 1);
    mUndo->Undo();
    mUndo->Redo();
    EXPECT_FALSE(mUndo->FindMergeable<UndoChangeObjectInfo>(7, 1).Valid());
    auto third = Make();
    mUndo->AddMergeableCheckpoint(third, 7, 1);
    mUndo->AddCheckpoint(Toggle("X"));
    EXPECT_FALSE(third->IsMergeable());

    // Kinds that refuse the field stay closed.
    auto info = Make();
    mUndo->AddMergeableCheckpoint(info, 7, 0);
    EXPECT_FALSE(info->IsMergeable());
    auto settings = Tvr::CreateCheckpoint<Tvr::UndoChangeProjectInfo>("Change Project Settings", mRoot->GetPool());
    mUndo->AddMergeableCheckpoint(settings, 0, 4);
    EXPECT_FALSE(settings->IsMergeable());
    auto text = Tvr::CreateCheckpoint<Tvr::UndoChangeTextDB>("Change text", mRoot->GetPool());
    mUndo->AddMergeableCheckpoint(text, 1, 0);
    EXPECT_FALSE(text->IsMergeable());
    mUndo->AddMergeableCheckpoint(Tvr::CreateCheckpoint<Tvr::UndoChangeTextDB>("Change text", mRoot->GetPool()), 1, 3);
    EXPECT_TRUE(mUndo->FindMergeable<Tvr::UndoChangeTextDB>(1, 3).Valid());
}

TEST_F(UndoManagerTest, AMergedEditKeepsNumberTitlesAndHook)
{
    sAdded.clear();
    UndoManager::SetCheckpointAddedHook([](const char* title) { sAdded.emplace_back(title); });
    Tvr::ObjectInfo info = Tvr::GetObjectInfo(mObject);
    for (const char* name : {"H", "He", "Hel", "Hell", "Hello"})
    {
        info.name = name;
        Tvr::SetObjectInfoWithUndo(mObject, info);
        info = Tvr::GetObjectInfo(mObject);
    }
    EXPECT_EQ(1, mUndo->GetCheckpointCount());
    EXPECT_EQ(1, mUndo->GetCurrentCheckpointNumber());
    EXPECT_EQ((std::vector<std::string>{"Change Name"}), sAdded);
    mUndo->Undo();
    EXPECT_STREQ("Box", mObject->GetName()->CString());
    mUndo->Redo();
    EXPECT_STREQ("Hello", mObject->GetName()->CString());
}

// A dropped redo tail is freed with everything only it held: the records, and the objects an undone
// creation took out of the scene. The sanitizer's leak check over the run covers what is freed at the end.
TEST_F(UndoManagerTest, ADroppedRedoTailIsFreedWithWhatOnlyItHeld)
{
    Tvr::ObjectTracker* tracker = Tvr::ObjectTracker::GetInstance();
    Handle<Tvr::GameObject> made = AddObject("Made");
    Tvr::RecordObjectsCreated({made}, "Create Empty Object");
    const uint64_t madeID = made->GetUniqueID();
    const uint64_t created = mUndo->GetCheckpoint(0)->GetUniqueID();
    made = Handle<Tvr::GameObject>();
    mUndo->AddCheckpoint(Toggle("B"));
    const uint64_t toggled = mUndo->GetCheckpoint(1)->GetUniqueID();
    mUndo->Undo();
    mUndo->Undo();
    EXPECT_TRUE(tracker->IsValid(created));
    EXPECT_TRUE(tracker->IsValid(madeID)) << "the undone creation keeps its object for a redo";
    mUndo->AddCheckpoint(Toggle("C"));
    EXPECT_EQ(1, mUndo->GetCheckpointCount());
    EXPECT_FALSE(tracker->IsValid(created));
    EXPECT_FALSE(tracker->IsValid(toggled));
    EXPECT_FALSE(tracker->IsValid(madeID));
}

TEST_F(UndoManagerTest, AGroupOfRecordsIsOneStepUndoneLastFirst)
{
    mUndo->AddCheckpoint(Toggle("Before"));
    mUndo->BeginGroup();
    mUndo->AddCheckpoint(Toggle("Duplicate"));
    // Nested pairs belong to the outer group; nothing merges meanwhile.
    mUndo->BeginGroup();
    auto merged = Toggle("Rename");
    mUndo->AddMergeableCheckpoint(merged, 1, 1);
    EXPECT_FALSE(mUndo->FindMergeable(merged->GetTypeIdentifier(), 1, 1).Valid());
    mUndo->EndGroup();
    EXPECT_EQ(1, mUndo->GetCheckpointCount());
    mUndo->AddCheckpoint(Toggle("Move"));
    mUndo->EndGroup();
    ASSERT_EQ(2, mUndo->GetCheckpointCount());
    EXPECT_STREQ("Duplicate", mUndo->GetUndoTitle());
    // Three toggles after the first: undone as one step, the lock is as after "Before".
    EXPECT_FALSE(mObject->GetLocked());
    mUndo->Undo();
    EXPECT_TRUE(mObject->GetLocked());
    EXPECT_STREQ("Before", mUndo->GetUndoTitle());
    mUndo->Redo();
    EXPECT_FALSE(mObject->GetLocked());

    // A run of one record is that record; an empty run adds nothing.
    mUndo->BeginGroup();
    mUndo->AddCheckpoint(Toggle("Alone"));
    mUndo->EndGroup();
    mUndo->BeginGroup();
    mUndo->EndGroup();
    mUndo->EndGroup();
    EXPECT_EQ(3, mUndo->GetCheckpointCount());
    EXPECT_STREQ("Alone", mUndo->GetUndoTitle());
}

TEST_F(UndoManagerTest, AnAbandonedRunIsTakenBackAndATriedRunKeepsItsSteps)
{
    mUndo->AddCheckpoint(Toggle("Kept"));
    mUndo->Undo();
    const bool locked = mObject->GetLocked();
    // Taken back newest first, leaving no step and the redo tail as it was.
    mUndo->BeginGroup();
    mUndo->AddCheckpoint(Toggle("First"));
    mUndo->BeginGroup();
    mUndo->AddCheckpoint(Toggle("Inner"));
    mUndo->AbandonGroup();
    EXPECT_NE(locked, mObject->GetLocked()) << "only the inner run is taken back";
    mUndo->AddCheckpoint(Toggle("Second"));
    mUndo->AbandonGroup();
    EXPECT_EQ(locked, mObject->GetLocked());
    EXPECT_EQ(1, mUndo->GetCheckpointCount());
    EXPECT_STREQ("Kept", mUndo->GetRedoTitle());
    EXPECT_EQ(nullptr, mUndo->GetUndoTitle());

    // A run that succeeds leaves each record a step of its own.
    mUndo->BeginGroup();
    mUndo->AddCheckpoint(Toggle("Add"));
    mUndo->AddCheckpoint(Toggle("Change"));
    mUndo->EndGroupAsSteps();
    ASSERT_EQ(2, mUndo->GetCheckpointCount());
    EXPECT_STREQ("Change", mUndo->GetUndoTitle());
    mUndo->Undo();
    EXPECT_STREQ("Add", mUndo->GetUndoTitle());
    EXPECT_NE(locked, mObject->GetLocked());
}
