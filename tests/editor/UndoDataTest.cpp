// Records of data outside the object tree: variables, lists, text databases, project settings, custom
// channels, channel assignments, snapshots, sprite animations and image pixels.
#include "editor/undo/UndoData.h"
#include "editor/undo/UndoAnimation.h"
#include "editor/undo/UndoProject.h"
#include "editor/undo/UndoTextDB.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ImageAsset.h"
#include "engine/data/TextDatabase.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/Project.h"
#include "engine/scene/GameObjectRecord.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Snapshot.h"
#include "tests/editor/UndoFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using Tvr::GameObject;
using Tvr::Handle;

namespace
{
// Reads the project and the current scene afresh on each call, so a test can fetch a handle or
// compare values after an undo. Edits through the WithUndo functions go into the history, while
// edits made directly on a database or component leave no checkpoint, so the tests use them to
// prepare state without changing the counts they check.
class UndoDataTest : public Tvr::Test::UndoFixture
{
protected:
    Handle<Tvr::VariableDatabase> ProjectVariables() const { return mRoot->GetProject()->GetProjectVariables(); }
    Handle<Tvr::ListDatabase> SceneLists() const { return mScene->GetListDatabase(); }
    // Returns a copy of the cell's text, so the result stays usable after the list changes. A cell
    // without a text object gives an empty string.
    std::string Cell(const Handle<Tvr::ListDatabase>& lists, uint64_t list, int row, int column) const
    {
        const Tvr::ListDatabase::ListItem& item = lists->Get(list, row, column);
        return item.mText.Valid() ? item.mText->GetStdString() : "";
    }
    // Loads the named database before fetching it. The handle can be invalid, so tests that depend
    // on it assert Valid() first.
    Handle<Tvr::TextDatabase> Texts(const char* name) const
    {
        mRoot->GetTextDatabaseManager()->LoadTextDatabase(name);
        return mRoot->GetTextDatabaseManager()->GetTextDatabase(name);
    }
};
} // namespace

/* Variables */

TEST_F(UndoDataTest, ADeletedVariableComesBackWithItsIdentifier)
{
    const Handle<Tvr::GameObjectReference> none;
    const uint64_t speed = Tvr::CreateVariableWithUndo(Tvr::kSourceProject, none, "Speed");
    ASSERT_NE(0u, speed);
    Tvr::SetVariableValueWithUndo(Tvr::kSourceProject, none, speed, 3.5);
    EXPECT_STREQ("Change Value", mUndo->GetUndoTitle());
    const int32_t count = mUndo->GetCheckpointCount();
    // The step is 0.000001, under the 0.00001 limit, so the count stays the same. The value itself
    // is still stored: after the deletion is undone below, the variable reads 3.500001 and not
    // 3.5.
    Tvr::SetVariableValueWithUndo(Tvr::kSourceProject, none, speed, 3.500001);
    EXPECT_EQ(count, mUndo->GetCheckpointCount()) << "below 1e-5 records nothing";

    // An object's position bound to the variable reads it again after the undo.
    Handle<GameObject> object = AddObject("Bound");
    Tvr::ObjectInfo info = Tvr::GetObjectInfo(object);
    // Entry 0 binds the object's x position, which is the coordinate checked after the undo.
    info.variableIdentifiers[0] = speed;
    Tvr::UpdateObjectInfo(object, info);

    Tvr::DeleteVariableWithUndo(Tvr::kSourceProject, none, speed);
    EXPECT_FALSE(ProjectVariables()->Exists(speed));
    mUndo->Undo();
    ASSERT_TRUE(ProjectVariables()->Exists(speed));
    EXPECT_STREQ("Speed", ProjectVariables()->GetName(speed));
    EXPECT_DOUBLE_EQ(3.500001, ProjectVariables()->Get(speed));
    // The object must follow the restored variable by itself, since nothing in the test sets its
    // position. The tolerance covers the 0.000001 difference from 3.5 and float rounding.
    EXPECT_NEAR(3.5f, object->GetLocalPosition().x, 1e-4f);
    mUndo->Redo();
    EXPECT_FALSE(ProjectVariables()->Exists(speed));
}

TEST_F(UndoDataTest, RenamesMergeAndReordersThatDropAVariableComeBack)
{
    const Handle<Tvr::GameObjectReference> none;
    Handle<Tvr::VariableDatabase> variables = ProjectVariables();
    // Both variables are created directly on the database, so the three renames below are the only
    // candidates for checkpoints and must merge into one.
    const uint64_t a = variables->Create("Alpha", 1.0);
    const uint64_t b = variables->Create("Beta", 2.0);
    for (const char* name : {"G", "Ga", "Gamma"})
    {
        Tvr::RenameVariableWithUndo(Tvr::kSourceProject, none, b, name);
    }
    EXPECT_EQ(1, mUndo->GetCheckpointCount());
    // One undo goes back to the name before the first rename, passing over "G" and "Ga". The redo
    // goes straight to the last name.
    mUndo->Undo();
    EXPECT_STREQ("Beta", variables->GetName(b));
    mUndo->Redo();
    EXPECT_STREQ("Gamma", variables->GetName(b));

    // "Delete variable" through a new order without Alpha.
    const uint64_t before[] = {a, b};
    const char* namesBefore[] = {"Alpha", "Gamma"};
    const uint64_t after[] = {b};
    const char* namesAfter[] = {"Gamma"};
    // This record is built by hand. The two orders carry only identifiers and names, so the
    // dropped variable's value has to be set on the record as well, or undo could not bring Alpha
    // back with 1.0.
    auto record = Tvr::CreateCheckpoint<Tvr::UndoChangeVariable>("Delete variable", mRoot->GetPool());
    record->SetupReorder(Tvr::kSourceProject, none, before, namesBefore, 2, after, namesAfter, 1);
    record->variableIdentifier = a;
    record->name = Tvr::StringObject::CreateFromCString("Alpha", mRoot->GetPool());
    record->value = 1.0;
    // The record carries out its own change through Redo, and only then is it added to the
    // history. The first Undo below therefore has a finished change to take back.
    record->Redo();
    mUndo->AddCheckpoint(record);
    EXPECT_FALSE(variables->Exists(a));
    mUndo->Undo();
    ASSERT_TRUE(variables->Exists(a));
    EXPECT_DOUBLE_EQ(1.0, variables->Get(a));
    mUndo->Redo();
    EXPECT_FALSE(variables->Exists(a));
}

/* Lists */

TEST_F(UndoDataTest, ACellEditAndARenameAreOneSetListEntry)
{
    Handle<Tvr::ListDatabase> lists = SceneLists();
    const uint64_t list = Tvr::CreateListWithUndo(Tvr::kSourceScene, 0, "Inventory");
    ASSERT_NE(0u, list);
    Tvr::ChangeListWithUndo(Tvr::kSourceScene, 0, list, "Insert list row",
                            [&](Tvr::ListDatabase& database)
                            {
                                Tvr::ListDatabase::ListItem item;
                                item.mKind = static_cast<uint32_t>(Tvr::ListDatabase::ItemKind::String);
                                item.mText = Tvr::StringObject::CreateFromCString("Rope", database.GetPool());
                                database.InsertRow(list, item, 0);
                            });
    // Taken after the row with "Rope" is in place, so the bytes describe the state that one undo
    // of the three following edits must reproduce exactly.
    const std::vector<unsigned char> before = SceneBytes();
    const int32_t count = mUndo->GetCheckpointCount();
    Tvr::SetListItemTextWithUndo(Tvr::kSourceScene, 0, list, 0, 0, "Lamp");
    Tvr::SetListItemTextWithUndo(Tvr::kSourceScene, 0, list, 0, 0, "Lantern");
    Tvr::RenameListWithUndo(Tvr::kSourceScene, 0, list, "Bag");
    // Two texts for the same cell and a rename of the same list add a single checkpoint, which
    // keeps the title of the cell edit. One undo must therefore restore the cell and the list name
    // together.
    EXPECT_EQ(count + 1, mUndo->GetCheckpointCount());
    EXPECT_STREQ("Set list entry", mUndo->GetUndoTitle());
    mUndo->Undo();
    EXPECT_EQ(before, SceneBytes());
    EXPECT_EQ("Rope", Cell(lists, list, 0, 0));
    EXPECT_STREQ("Inventory", lists->GetListName(list));
    mUndo->Redo();
    EXPECT_EQ("Lantern", Cell(lists, list, 0, 0));
    EXPECT_STREQ("Bag", lists->GetListName(list));
    // Later edits of the list do not reach the record's rows.
    lists->GetRows(list)->at(0).at(0).mText->Set("Changed behind the record");
    mUndo->Undo();
    EXPECT_EQ("Rope", Cell(lists, list, 0, 0));
}

TEST_F(UndoDataTest, AnObjectsListIsFoundByItsIdentifier)
{
    Handle<GameObject> object = AddObject("Chest");
    const uint64_t owner = object->GetUniqueID();
    const uint64_t list = Tvr::CreateListWithUndo(Tvr::kSourceGameObject, owner, "Loot");
    Tvr::SetListItemTextWithUndo(Tvr::kSourceGameObject, owner, list, 0, 0, "Coin");
    // Ends the run of mergeable edits, so the deletion gets a record of its own and one undo leads
    // back to the bytes captured next.
    mUndo->StopMerging();
    const std::vector<unsigned char> before = SceneBytes();
    // The owner is given by its unique identifier, not by a handle, so the record has to look the
    // object up again on undo and redo.
    Tvr::DeleteListWithUndo(Tvr::kSourceGameObject, owner, list);
    EXPECT_EQ(nullptr, object->GetLists()->GetList(list));
    mUndo->Undo();
    EXPECT_EQ(before, SceneBytes());
    EXPECT_STREQ("Loot", object->GetLists()->GetListName(list));
    // Undoing the creation removes it; redoing brings it back with its name.
    mUndo->Undo();
    mUndo->Undo();
    EXPECT_EQ(nullptr, object->GetLists()->GetList(list));
    mUndo->Redo();
    EXPECT_STREQ("Loot", object->GetLists()->GetListName(list));
}

/* Text databases */

TEST_F(UndoDataTest, TypingHelloIsOneRecordThatOwnsItsText)
{
    Handle<Tvr::TextDatabase> texts = Texts("Default");
    ASSERT_TRUE(texts.Valid());
    // Set directly, without a checkpoint, so "Hi" is the starting text that undo must reach and
    // the count below covers only the typing.
    texts->SetText("greeting", "Hi");
    // The editor's text field hands over scratch memory that is reset every frame.
    char scratch[16] = {};
    for (const char* typed : {"H", "He", "Hel", "Hell", "Hello"})
    {
        std::strcpy(scratch, typed);
        Tvr::SetTextDatabaseTextWithUndo("Default", "greeting", scratch);
    }
    // Overwrites the buffer with 15 X characters and leaves the final zero in place, so it is
    // still a valid string. A record that had kept the pointer instead of a copy would bring back
    // the X characters on redo, not "Hello".
    std::memset(scratch, 'X', sizeof(scratch) - 1);
    EXPECT_EQ(1, mUndo->GetCheckpointCount());
    EXPECT_STREQ("Change text", mUndo->GetUndoTitle());
    mUndo->Undo();
    EXPECT_STREQ("Hi", texts->GetTextWithoutFallback("greeting"));
    mUndo->Redo();
    EXPECT_STREQ("Hello", texts->GetTextWithoutFallback("greeting"));
}

TEST_F(UndoDataTest, KeysAddedRemovedAndRenamedAcrossDatabases)
{
    Handle<Tvr::TextDatabase> main = Texts("Default");
    Handle<Tvr::TextDatabase> japanese = Texts("Japanese");
    ASSERT_TRUE(main.Valid() && japanese.Valid());
    // A new key in a language database is added to "Default" too, and leaves both on undo.
    Tvr::SetTextDatabaseTextWithUndo("Japanese", "door", "ドア");
    EXPECT_TRUE(main->Exists("door"));
    mUndo->Undo();
    EXPECT_FALSE(main->Exists("door"));
    EXPECT_FALSE(japanese->Exists("door"));
    mUndo->Redo();
    // The key added to "Default" on behalf of another language has an empty text. Only the
    // database that was edited receives the typed one.
    EXPECT_STREQ("", main->GetTextWithoutFallback("door"));
    EXPECT_STREQ("ドア", japanese->GetTextWithoutFallback("door"));

    // These direct edits give "Default" more lines and give "door" a text and a comment. The undo
    // of the removal then has to restore the line position, text and comment, not merely the key.
    main->SetText("first", "1");
    main->SetText("door", "Door");
    main->SetComment("door", "the front door");
    main->SetText("last", "3");
    const int32_t line = main->GetKeyLineIndex("door");
    Tvr::RemoveTextKeyFromAllDatabasesWithUndo("door");
    EXPECT_FALSE(main->Exists("door"));
    EXPECT_FALSE(japanese->Exists("door"));
    mUndo->Undo();
    EXPECT_EQ(line, main->GetKeyLineIndex("door"));
    EXPECT_STREQ("Door", main->GetTextWithoutFallback("door"));
    EXPECT_STREQ("the front door", main->GetCommentWithoutFallback("door"));
    EXPECT_STREQ("ドア", japanese->GetTextWithoutFallback("door"));

    // A rename started from "Default" reaches the other loaded database too, and its single undo
    // has to put the old key back in both.
    Tvr::RenameTextKeyWithUndo("Default", "door", "gate");
    EXPECT_TRUE(japanese->Exists("gate"));
    mUndo->Undo();
    EXPECT_TRUE(main->Exists("door"));
    EXPECT_TRUE(japanese->Exists("door"));
    EXPECT_FALSE(main->Exists("gate"));

    // A new order of "Default" and back.
    const std::string original = main->WriteText();
    // Holds line indexes from last to first: with four lines it would be 3, 2, 1, 0. Each line
    // appears exactly once, so the new order loses none of them.
    std::vector<int32_t> order;
    for (int32_t i = static_cast<int32_t>(main->GetLines().size()) - 1; i >= 0; --i)
    {
        order.push_back(i);
    }
    Tvr::ReorderTextDatabaseWithUndo(order);
    EXPECT_NE(original, main->WriteText());
    mUndo->Undo();
    EXPECT_EQ(original, main->WriteText());
}

/* Project settings and channels */

TEST_F(UndoDataTest, ProjectSettingsMergeByFieldAndRestoreTogether)
{
    Tvr::ProjectInfo info = Tvr::GetProjectInfo();
    // Copied into a string before any edit, because info holds only a pointer to the title. A null
    // title counts as an empty one.
    const std::string titleBefore = info.title != nullptr ? info.title : "";
    const uint32_t gridBefore = info.gridUnits;
    std::string typed;
    for (const char c : std::string("Keeper"))
    {
        typed += c;
        info = Tvr::GetProjectInfo();
        // The pointer is set again after each added letter, because growing the string can move
        // its buffer. Fetching the info anew in each pass leaves the title as the only changed
        // field, so the six letters merge into one checkpoint.
        info.title = typed.c_str();
        Tvr::SetProjectInfoWithUndo(info);
    }
    EXPECT_EQ(1, mUndo->GetCheckpointCount());
    EXPECT_STREQ("Change Title", mUndo->GetUndoTitle());
    for (const uint32_t grid : {10u, 20u})
    {
        info = Tvr::GetProjectInfo();
        info.gridUnits = grid;
        // Changing a second field together with the grid gives the record the general title. The
        // two passes do not merge, so the count goes from 1 to 3.
        info.antiAliasing = !info.antiAliasing;
        Tvr::SetProjectInfoWithUndo(info);
    }
    EXPECT_EQ(3, mUndo->GetCheckpointCount());
    EXPECT_STREQ("Change Project Settings", mUndo->GetUndoTitle());
    mUndo->Undo();
    // The second undo takes back the step to 10, so the original grid is back while the typed
    // title is still in place. The third undo below restores the title.
    mUndo->Undo();
    EXPECT_EQ(gridBefore, static_cast<uint32_t>(mRoot->GetProject()->GetGridUnits()));
    mUndo->Undo();
    EXPECT_EQ(titleBefore, mRoot->GetProject()->GetTitle());
}

TEST_F(UndoDataTest, CustomChannelsKeepTheirSlotsNamesAndOrder)
{
    Handle<Tvr::Project> project = mRoot->GetProject();
    const int32_t slot = Tvr::AddCustomChannelWithUndo();
    ASSERT_GE(slot, 0);
    mUndo->Undo();
    EXPECT_FALSE(project->IsChannelActive(slot));
    EXPECT_EQ(slot, Tvr::AddCustomChannelWithUndo()) << "the cursor came back, so the slot is handed out again";
    const int32_t other = Tvr::AddCustomChannelWithUndo();
    Tvr::SetCustomChannelNameWithUndo(slot, "A");
    // Without this the rename to "A" could merge with the following ones. Now "B" and "BB" form
    // one record, and a single undo leads to "A".
    mUndo->StopMerging();
    Tvr::SetCustomChannelNameWithUndo(slot, "B");
    Tvr::SetCustomChannelNameWithUndo(slot, "BB");
    mUndo->Undo();
    EXPECT_STREQ("A", project->GetChannelName(slot)->CString());
    mUndo->Redo();
    // An edit made after a redo must start a new record. If "C" merged into the redone one, the
    // next undo would give "A" instead of "BB".
    Tvr::SetCustomChannelNameWithUndo(slot, "C");
    mUndo->Undo();
    EXPECT_STREQ("BB", project->GetChannelName(slot)->CString());
    mUndo->Undo();
    EXPECT_STREQ("A", project->GetChannelName(slot)->CString());

    const std::vector<int> order = project->GetChannelOrder();
    Tvr::SetCustomChannelColorWithUndo(other, Tvr::Color(0.25f, 0.5f, 0.75f, 1.0f));
    Tvr::DeleteCustomChannelWithUndo(slot);
    Tvr::SetCustomChannelNameWithUndo(other, "Other");
    // The two undos take back the rename of the other channel and then the deletion. The deleted
    // slot must return active, with its name and its old place in the order.
    mUndo->Undo();
    mUndo->Undo();
    EXPECT_TRUE(project->IsChannelActive(slot));
    EXPECT_STREQ("A", project->GetChannelName(slot)->CString());
    EXPECT_EQ(order, project->GetChannelOrder());
}

TEST_F(UndoDataTest, ChannelAssignmentsAndSnapshots)
{
    Handle<GameObject> first = AddObject("First");
    Handle<GameObject> second = AddObject("Second");
    const auto channel = Tvr::GameObjectReference::SpecialReferenceValues(1024);
    Tvr::SetChannelAssignmentWithUndo(1024, first);
    // A second assignment to the same channel stays a separate record, so the undos step back to
    // the first object and then to no object.
    Tvr::SetChannelAssignmentWithUndo(1024, second);
    mUndo->Undo();
    EXPECT_TRUE(mScene->GetColorChannel(channel).Equal(first));
    mUndo->Undo();
    EXPECT_FALSE(mScene->GetColorChannel(channel).Valid());

    Handle<Tvr::Snapshot> a = Tvr::RecordSnapshotWithUndo(0);
    Handle<Tvr::Snapshot> b = Tvr::RecordSnapshotWithUndo(1);
    ASSERT_TRUE(a.Valid() && b.Valid());
    Tvr::DeleteSnapshotWithUndo(0);
    EXPECT_EQ(1, mScene->GetSnapshotCount());
    mUndo->Undo();
    // Compares addresses: undo must put the same snapshot object back at index 0, not a copy of
    // it. After the redo, index 0 belongs to the second snapshot again.
    EXPECT_EQ(a.Get(), mScene->GetSnapshot(0).Get());
    mUndo->Redo();
    EXPECT_EQ(b.Get(), mScene->GetSnapshot(0).Get());
    Tvr::RenameSnapshotWithUndo(0, "Evening");
    mUndo->Undo();
    // The test never set the snapshot's earlier name, so it only checks that the new one is gone.
    EXPECT_STRNE("Evening", b->GetName()->CString());
    mUndo->Redo();
    EXPECT_STREQ("Evening", b->GetName()->CString());
}

/* Sprite animation and image pixels */

TEST_F(UndoDataTest, ASpriteAnimationEditRecordsOnlyChanges)
{
    Handle<GameObject> object = AddObject("Walker");
    auto animation = object->AddComponent<Tvr::FrameAnimationComponent>();
    animation->AddRect({0, 0, 0, 0, 16, 16});
    const int walk = animation->CreateSequence("Walk");
    animation->AddFrame(walk, 0, 0.25f);
    animation->AddEvent(walk, Tvr::ClipFrameEventType_Trigger, 0.1f, ~0ull, "step");
    {
        Tvr::FrameAnimationEdit edit(object->GetUniqueID(), "Set Play On Start");
        animation->SetPlayOnStart(0);
        // Back at -1 the component is as it was when the edit was opened, so closing the edit adds
        // no checkpoint although two setters ran.
        animation->SetPlayOnStart(-1);
        edit.Close();
    }
    EXPECT_EQ(0, mUndo->GetCheckpointCount());
    // The only frame is held for 0.25 s, so a length of 9 cannot come from adding up holds. An
    // undo that recomputed the length would be caught by the check below.
    animation->SetSequenceLength(walk, 9.0f);
    const std::vector<unsigned char> before = SceneBytes();
    Tvr::FrameAnimationState captured;
    captured.Capture(object->GetUniqueID());
    {
        // The edit has to be open before the first change and closed after the last. That makes
        // the new sequence, its frame and the start setting one checkpoint.
        Tvr::FrameAnimationEdit edit(object->GetUniqueID(), "Add Clip");
        const int run = animation->CreateSequence("Run");
        animation->AddFrame(run, 0, 0.1f);
        animation->SetPlayOnStart(run);
        edit.Close();
    }
    ASSERT_EQ(1, mUndo->GetCheckpointCount());
    mUndo->Undo();
    EXPECT_EQ(before, SceneBytes());
    Tvr::FrameAnimationState restored;
    restored.Capture(object->GetUniqueID());
    EXPECT_TRUE(captured == restored);
    EXPECT_FLOAT_EQ(9.0f, animation->GetSequences()[0].length) << "the stored duration, not the sum of holds";
    mUndo->Redo();
    EXPECT_EQ(2, animation->GetSequenceCount());
}

TEST_F(UndoDataTest, RemovingAnImageColourIsUndoneIntoTheFile)
{
    Tvr::Test::TempFolder folder("tvr-undo-image");
    mRoot->GetAssetDatabase()->SetAssetDirectory((folder.Path() + "/").c_str());
    Handle<Tvr::ImageAsset> image(Tvr::ObjectTracker::CreateObject<Tvr::ImageAsset>(mRoot->GetPool()));
    image->SetPath("masked.png");
    const int width = 4;
    const int height = 3;
    auto* pixels = new uint8_t[width * height * 4];
    for (int i = 0; i < width * height; ++i)
    {
        // With a width of 4 the even indexes fall in columns 0 and 2 of every row, so 6 of the 12
        // pixels are white and 6 are dark.
        const bool white = i % 2 == 0;
        const uint8_t rgba[4] = {static_cast<uint8_t>(white ? 255 : 10), static_cast<uint8_t>(white ? 255 : 20),
                                 static_cast<uint8_t>(white ? 255 : 30), 255};
        std::memcpy(pixels + i * 4, rgba, 4);
    }
    image->SetRawData(pixels, width, height, 4);
    // A copy of the 48 bytes, because the image's own pixels change with the edits below.
    const std::vector<uint8_t> original(image->GetPixels(), image->GetPixels() + width * height * 4);
    auto redoNothing = Tvr::CreateCheckpoint<Tvr::UndoChangeImageBits>("Remove Image Color", mRoot->GetPool());
    // A record that was given no image must do nothing on Redo. It is never added to the history,
    // so the count checked below is still 1.
    redoNothing->Redo();

    Tvr::RemoveImageColorWithUndo(image, 0, 0, 0.01f);
    ASSERT_EQ(1, mUndo->GetCheckpointCount());
    const std::vector<uint8_t> masked(image->GetPixels(), image->GetPixels() + width * height * 4);
    ASSERT_NE(original, masked);
    mUndo->Redo();
    EXPECT_EQ(masked, std::vector<uint8_t>(image->GetPixels(), image->GetPixels() + width * height * 4))
        << "a redo never undone changes nothing";
    mUndo->Undo();
    EXPECT_EQ(original, std::vector<uint8_t>(image->GetPixels(), image->GetPixels() + width * height * 4));
    EXPECT_TRUE(image->NeedsUpload());
    // Undo also writes the image to disk, under the asset directory set above. The check runs the
    // external pngcheck tool through the shell, so the test fails on a machine that lacks it.
    const std::string file = folder / "masked.png";
    EXPECT_EQ(0, std::system(("pngcheck -q '" + file + "' >/dev/null").c_str()));
    mUndo->Redo();
    EXPECT_EQ(masked, std::vector<uint8_t>(image->GetPixels(), image->GetPixels() + width * height * 4));

    // The image reloaded at another size: nothing is copied, and the log says why.
    image->SetRawData(new uint8_t[2 * 2 * 4](), 2, 2, 4);
    Tvr::Test::LogCapture log;
    // The record holds pixels for 4 by 3, 48 bytes, while the image now has 16. The log capture
    // has to exist before this call to receive the message.
    mUndo->Undo();
    EXPECT_TRUE(log.Contains("changed size"));
}
