// Edits through the editor interface that once left no undo step or came back different: each one is a
// step, and its undo and redo give back the saved scene and project byte for byte.
#include "tests/editor/InterfaceDataFixture.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ImageAsset.h"
#include "engine/components/ActionLibraryComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/core/Fields.h"
#include "engine/core/Region.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/TextDatabase.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/data/VariableDatabase.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectRecord.h"
#include "engine/sequence/ActionSequence.h"
#include "tests/support/ComponentScene.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Tvr::Test
{
namespace
{
class InterfaceUndoTest : public InterfaceDataTest
{
protected:
    Handle<GameObject> Object(uint64_t identifier) { return FindGameObjectByUniqueID(identifier); }

    // The change is one step whose undo and redo give back the bytes.
    void ExpectOneStep(const char* what, const std::function<void()>& change)
    {
        SCOPED_TRACE(what);
        const Bytes before = Save();
        // Counted to the current step: a redo tail left by an earlier check is dropped by the new step.
        const int32_t current = mUndo->GetCurrentIndex();
        change();
        EXPECT_EQ(current + 1, mUndo->GetCurrentIndex());
        ExpectRoundTrip(before);
    }
};
} // namespace

/* Objects */

TEST_F(InterfaceUndoTest, DisablingAChildOfADisabledParentIsAStepOfItsOwn)
{
    const uint64_t parent = AddObject("Parent");
    const uint64_t child = AddObject("Child", parent);
    const Bytes start = Save();
    SetObjectEnabled(parent, false);
    SetObjectEnabled(child, false);
    EXPECT_EQ("Disable Child", UndoTitle());
    EXPECT_EQ(2, Steps());
    // The child's own switch, which is on, is all that changes.
    SetObjectEnabled(child, true);
    EXPECT_EQ(3, Steps());
    SetObjectEnabled(child, true);
    EXPECT_EQ(3, Steps());
    mUndo->Undo();
    EXPECT_FALSE(Object(child)->GetEnabledFlag());
    mUndo->Undo();
    EXPECT_TRUE(Object(child)->GetEnabledFlag());
    EXPECT_FALSE(Object(parent)->GetEnabledFlag());
    mUndo->Undo();
    EXPECT_TRUE(start == Save());
}

TEST_F(InterfaceUndoTest, CameraExemptionsAndUnlabeledFieldsAreSteps)
{
    const uint64_t box = AddObject("Box");
    ExpectOneStep("Ignore Camera Pan", [&] { SetObjectFlags(box, GetObjectFlags(box) ^ 2u); });
    ExpectOneStep("Ignore Camera Zoom", [&] { SetObjectFlags(box, GetObjectFlags(box) ^ 4u); });
    const int32_t steps = Steps();
    SetObjectFlags(box, GetObjectFlags(box));
    EXPECT_EQ(steps, Steps());

    // The second half of a constraint's pin position has no caption of its own.
    ASSERT_TRUE(AddComponentToObject(box, MakeTypeID("PSCN")));
    const StructDescription* description = GetObjectComponentDescription(box, 0);
    ASSERT_NE(nullptr, description);
    int unlabeled = -1;
    for (int i = 0; i < description->fieldCount && unlabeled < 0; ++i)
    {
        if (description->fields[i].label == nullptr && description->fields[i].type == FieldType::Float)
        {
            unlabeled = i;
        }
    }
    ASSERT_GE(unlabeled, 0);
    ExpectOneStep("a field without a caption",
                  [&]
                  {
                      FieldInstance* fields = GetObjectComponentFields(box, 0);
                      fields[unlabeled].value.number += 5.0f;
                      fields[unlabeled].modified = true;
                      SetObjectComponentFields(box, 0, fields);
                  });
}

TEST_F(InterfaceUndoTest, MovedAndDeletedChildrenComeBackWithTheirOwnRotation)
{
    // Under a parent turned and stretched unevenly the way through world terms and back rounds the child's
    // own values: only values kept as they were come back as the saved bytes.
    const uint64_t turned = AddObject("Turned");
    const uint64_t plain = AddObject("Plain");
    Object(turned)->SetPosition(Vector2(100.25f, -7.5f));
    Object(turned)->SetRotation(33.3f);
    Object(turned)->SetScale(Vector2(1.7f, 0.6f));
    Object(plain)->SetRotation(-21.7f);
    const uint64_t child = AddObject("Child", turned);
    Object(child)->SetLocalPosition(Vector2(12.3456f, -3.21f));
    Object(child)->SetLocalRotation(17.7f);
    Object(child)->SetLocalScale(Vector2(0.8f, 1.3f));
    // Kept in place in the world, the child's local rotation under the other parent is another one.
    ExpectOneStep("a move to another parent", [&] { ASSERT_TRUE(SetObjectParent(child, plain, 0)); });
    EXPECT_NEAR(51.0f - -21.7f, Object(child)->GetLocalRotation(), 1e-3f);
    mUndo->Undo();
    EXPECT_EQ(turned, Object(child)->GetParent()->GetUniqueID());
    EXPECT_NEAR(17.7f, Object(child)->GetLocalRotation(), 1e-4f);
    ExpectOneStep("a deletion of the child", [&] { ASSERT_TRUE(DeleteObject(child)); });
    mUndo->Undo();
    EXPECT_NEAR(17.7f, Object(child)->GetLocalRotation(), 1e-4f);
    // The parent's deletion takes the child along; its undo brings both back.
    ExpectOneStep("a deletion of the parent", [&] { ASSERT_TRUE(DeleteObject(turned)); });
    mUndo->Undo();
    EXPECT_EQ(turned, Object(child)->GetParent()->GetUniqueID());
    EXPECT_NEAR(17.7f, Object(child)->GetLocalRotation(), 1e-4f);
}

TEST_F(InterfaceUndoTest, AWorldRotationIsUndoneAndRedoneExactly)
{
    const uint64_t turned = AddObject("Turned");
    Object(turned)->SetRotation(30.0f);
    Object(turned)->SetScale(Vector2(2.0f, 2.0f));
    const uint64_t child = AddObject("Child", turned);
    Object(child)->SetRotation(10.0f);
    Object(child)->SetPosition(Vector2(3.0f, 4.0f));
    float x = 0, y = 0, rotation = 0, sx = 0, sy = 0;
    GetObjectTransform(child, x, y, rotation, sx, sy);
    ExpectOneStep("a world rotation", [&] { SetObjectWorldTransform(child, 12.0f, -8.0f, 75.0f, 2.0f, 2.0f); });
    mUndo->Undo();
    EXPECT_FLOAT_EQ(10.0f, Object(child)->GetRotation());
}

TEST_F(InterfaceUndoTest, FitToBoundsIsOneStepThatUndoReverses)
{
    const uint64_t picture = AddObject("Picture");
    Handle<RenderImageComponent> image = Object(picture)->AddComponent<RenderImageComponent>();
    // An 8 x 8 picture whose left half alone is opaque: its outline is not the whole square.
    auto* pixels = new uint8_t[8 * 8 * 4];
    for (int i = 0; i < 8 * 8; ++i)
    {
        const bool opaque = i % 8 < 4;
        pixels[i * 4] = pixels[i * 4 + 1] = pixels[i * 4 + 2] = 200;
        pixels[i * 4 + 3] = opaque ? 255 : 0;
    }
    Handle<ImageAsset> asset(ObjectTracker::CreateObject<ImageAsset>(mRoot->GetPool()));
    asset->SetRawData(pixels, 8, 8, 4);
    EmbedImage(image, asset);
    ASSERT_TRUE(image->GetImage().Valid());
    const size_t pointsBefore = Object(picture)->GetBounds().GetPointCount();
    ExpectOneStep("Fit To Bounds", [&] { FitObjectBounds(picture); });
    EXPECT_EQ("Fit To Bounds", UndoTitle());
    mUndo->Undo();
    EXPECT_EQ(pointsBefore, Object(picture)->GetBounds().GetPointCount());
}

TEST_F(InterfaceUndoTest, UndoingAnAddedImageTakesTheBoundsItsPictureGaveAway)
{
    const uint64_t picture = AddObject("Picture");
    const Bytes before = Save();
    ASSERT_TRUE(AddComponentToObject(picture, MakeTypeID("RDIM")));
    EmbedImage(Object(picture)->GetComponent<RenderImageComponent>(), MakeComponentSceneImage(mRoot->GetPool()));
    // The image's processor gives the object its picture's four corners.
    mScene->RunFrame();
    ASSERT_EQ(4u, Object(picture)->GetBounds().GetPointCount());
    const Bytes after = Save();
    mUndo->Undo();
    EXPECT_TRUE(before == Save());
    mUndo->Redo();
    EXPECT_TRUE(after == Save());
}

TEST_F(InterfaceUndoTest, UndoingADuplicateGivesTheObjectsAboveTheirLayersBack)
{
    const uint64_t bottom = AddObject("Bottom");
    AddObject("Middle");
    AddObject("Top");
    mScene->RecomputeAllSceneLayers();
    ExpectOneStep("duplicate", [&] { DuplicateObject(bottom); });
    EXPECT_EQ("Duplicate", UndoTitle());
}

TEST_F(InterfaceUndoTest, BuiltInObjectVariablesUndoToTheStoredValue)
{
    const uint64_t key = AddObject("Key");
    Object(key)->SetPosition(Vector2(0.0f, -300.0f));
    SetSelection(key);
    uint64_t y = 0;
    int32_t scope = 0;
    FindVariableByName("This/Y Position", key, y, scope);
    ASSERT_NE(0u, y);
    // The file holds the stored value while the getter answers the object's place.
    ASSERT_EQ(0.0, Object(key)->GetVariables()->GetStoredValue(y));
    ExpectOneStep("a value", [&] { SetVariableValue(y, 3, 40.0); });
    mUndo->Undo();
    EXPECT_FLOAT_EQ(-300.0f, Object(key)->GetPosition().y);
    mUndo->Redo();
    ExpectOneStep("a deletion", [&] { DeleteVariable(y, 3); });
    // Brought back, it follows its object again, both ways.
    mUndo->Undo();
    Object(key)->SetPosition(Vector2(25.0f, 40.0f));
    EXPECT_FLOAT_EQ(40.0f, static_cast<float>(GetVariableValue(y, 3)));
    SetVariableValue(y, 3, 90.0);
    EXPECT_FLOAT_EQ(90.0f, Object(key)->GetPosition().y);
}

TEST_F(InterfaceUndoTest, FieldEditsAndTheirUndoKeepADoubleSettingExact)
{
    const uint64_t box = AddObject("Words");
    ASSERT_TRUE(AddComponentToObject(box, MakeTypeID("TEXT")));
    const StructDescription* description = GetObjectComponentDescription(box, 0);
    ASSERT_NE(nullptr, description);
    const Bytes start = Save();
    const int typeOut = GetFieldIndex(*description, MakeTypeID("TCAN"));
    ASSERT_GE(typeOut, 0);
    // Type Out Text: every other field, Keystroke Delay (0.1) among them, is written back with it.
    ExpectOneStep("a switch beside the delay",
                  [&]
                  {
                      FieldInstance* fields = GetObjectComponentFields(box, 0);
                      fields[typeOut].value.boolean = !fields[typeOut].value.boolean;
                      fields[typeOut].modified = true;
                      SetObjectComponentFields(box, 0, fields);
                  });
    // And the delay's own edit: its undo puts back 0.1, not the float nearest to it.
    const int delay = GetFieldIndex(*description, MakeTypeID("TCTS"));
    ASSERT_GE(delay, 0);
    ExpectOneStep("the delay itself",
                  [&]
                  {
                      FieldInstance* fields = GetObjectComponentFields(box, 0);
                      fields[delay].value.number = 0.25f;
                      fields[delay].modified = true;
                      SetObjectComponentFields(box, 0, fields);
                  });
    mUndo->Undo();
    mUndo->Undo();
    EXPECT_TRUE(start == Save());
}

/* Text databases */

TEST_F(InterfaceUndoTest, UndoingAFirstCommentLeavesTheLineAsItWas)
{
    LoadTextDatabaseByName("Default");
    Handle<TextDatabase> texts = mRoot->GetTextDatabaseManager()->GetTextDatabase("Default");
    ASSERT_TRUE(texts.Valid());
    SetTextDatabaseText("Default", "lamp", "A lamp");
    const std::string before = texts->WriteText();
    SetTextDatabaseComment("Default", "lamp", "Lit at dusk");
    EXPECT_EQ("Change comment", UndoTitle());
    const std::string after = texts->WriteText();
    mUndo->Undo();
    EXPECT_EQ(before, texts->WriteText());
    mUndo->Redo();
    EXPECT_EQ(after, texts->WriteText());
}

/* Lists */

TEST_F(InterfaceUndoTest, ListsKeepTheirColumnNamesThroughEveryStep)
{
    const uint64_t list = CreateList("Items", 1, 0);
    InsertListRow(-1, 1.0, list, 1, 0);
    AppendListColumn(list, 1, 0);
    const char* const names[] = {"first", "second"};
    ExpectOneStep("column names", [&] { SetListColumnNames(2, names, list, 1, 0); });
    ExpectOneStep("a named column", [&] { AppendListColumn(list, 1, 0, "third"); });
    EXPECT_EQ(3, GetListColumnCount(list, 1, 0));
    EXPECT_STREQ("third", GetListColumnName(2, list, 1, 0));
    mUndo->Undo();
    EXPECT_EQ(2, GetListColumnCount(list, 1, 0));
    mUndo->Redo();
    ExpectOneStep("a cell", [&] { SetListItemValue(0, 1, 4.0, list, 1, 0); });
    ExpectOneStep("a row", [&] { InsertListRow(-1, 2.0, list, 1, 0); });
    EXPECT_STREQ("first", GetListColumnName(0, list, 1, 0));
    EXPECT_STREQ("second", GetListColumnName(1, list, 1, 0));
    ExpectOneStep("the removal", [&] { DeleteList(list, 1, 0); });
    mUndo->Undo();
    EXPECT_STREQ("second", GetListColumnName(1, list, 1, 0));
}

TEST_F(InterfaceUndoTest, AListMadeFromAFileIsAStepAndComesBackLinked)
{
    const std::string folder = mFolder / "lists/";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "items.csv") << "name,count\nrope,1\nlamp,2\n";
    mRoot->GetAssetDatabase()->SetAssetDirectory(folder.c_str());
    ExpectOneStep("made from a file", [&] { CreateListFromTextAsset("items.csv", "Items", true, true, 1, 0); });
    ASSERT_EQ(1, GetListCount(1, 0));
    const uint64_t list = GetListId(0, 1, 0);
    EXPECT_TRUE(IsListLinkedToAsset(list, 1, 0));
    ExpectOneStep("its removal", [&] { DeleteList(list, 1, 0); });
    mUndo->Undo();
    EXPECT_TRUE(IsListLinkedToAsset(list, 1, 0));
    EXPECT_STREQ("Items", GetListName(list, 1, 0));
    std::filesystem::remove_all(folder);
}
/* Project settings */

// Each is a step that marks the scene changed; undoing them all brings back the number of the saved state.
TEST_F(InterfaceUndoTest, ProjectSettingsEditsAreStepsThatMarkTheSceneChanged)
{
    AddObject("Box");
    struct Case
    {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a clock", [] { AddClock("Slow", 0.5f); }},
        {"its time scale", [] { SetClockTimeScale(0, 0.25f); }},
        {"a button", [] { CreateVirtualButton(); }},
        {"an axis", [] { CreateVirtualAxis(); }},
        {"an achievement", [] { CreateAchievement("Found the lamp"); }},
        {"an export target", [] { CreateExportPackage(); }},
        {"the stage size", [] { SetViewportSize(640, 480); }},
        {"the MCP port", [] { SetMcpServerPort(GetMcpServerPort() + 1); }},
    };
    const int32_t start = GetCurrentCheckpointNumber();
    const int32_t scene = GetSceneStateNumber();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int32_t saved = GetCurrentCheckpointNumber();
        const int32_t steps = Steps();
        c.change();
        EXPECT_EQ(steps + 1, Steps());
        EXPECT_NE(saved, GetCurrentCheckpointNumber());
        // Written to the project file at once: a save of the scene would write nothing new.
        EXPECT_EQ(scene, GetSceneStateNumber());
        StopUndoMerging();
    }
    // Setting what is already there changes nothing.
    const int32_t now = GetCurrentCheckpointNumber();
    SetClockTimeScale(0, 0.25f);
    SetMcpServerPort(GetMcpServerPort());
    EXPECT_EQ(now, GetCurrentCheckpointNumber());
    // A scene edit moves both numbers, also under a settings edit after it.
    ASSERT_NE(0u, CreateEmptyObject());
    const int32_t edited = GetSceneStateNumber();
    EXPECT_NE(scene, edited);
    AddClock("Fast", 2.0f);
    EXPECT_EQ(edited, GetSceneStateNumber());
    while (mUndo->GetCurrentIndex() >= 0)
    {
        mUndo->Undo();
    }
    EXPECT_EQ(start, GetCurrentCheckpointNumber());
    EXPECT_EQ(scene, GetSceneStateNumber());
}

/* Placement commands, copies and the links of snippets */

TEST_F(InterfaceUndoTest, PlacementCommandsAreStepsThatUndoToTheBytes)
{
    const uint64_t shore = AddObject("Shore");
    // A walkable area of four points, a pivot away from the middle and a child the pivot move carries.
    Object(shore)->SetBounds(
        Region{Vector2(-50.0f, -20.0f), Vector2(-40.0f, 30.0f), Vector2(60.0f, 25.0f), Vector2(55.0f, -30.0f)});
    Object(shore)->SetOffsetFromPivot(Vector2(12.0f, -4.0f));
    Object(shore)->SetRotation(20.0f);
    const uint64_t rock = AddObject("Rock", shore);
    Object(rock)->SetLocalPosition(Vector2(7.0f, 3.0f));
    struct Case
    {
        const char* title;
        void (*command)(uint64_t);
    };
    const Case cases[] = {{"Reset Bounds", ResetObjectBounds},
                          {"Center Pivot", CenterObjectPivot},
                          {"Flip Horizontal", FlipObjectHorizontally},
                          {"Flip Vertical", FlipObjectVertically}};
    for (const Case& c : cases)
    {
        ExpectOneStep(c.title, [&] { c.command(shore); });
        EXPECT_EQ(c.title, UndoTitle());
    }
    EXPECT_EQ(0u, Object(shore)->GetBounds().GetPointCount());
    // Nothing left to change: no step.
    const int32_t steps = Steps();
    ResetObjectBounds(shore);
    CenterObjectPivot(shore);
    EXPECT_EQ(steps, Steps());
    ExpectOneStep("a world transform", [&] { SetObjectTransform(rock, 5.0f, 6.0f, 45.0f, 2.0f, 2.0f); });
}

namespace
{
// A scene variable and a parent turned and stretched, with a child whose X is bound to the variable.
class BoundChannelTest : public InterfaceUndoTest
{
protected:
    void SetUp() override
    {
        InterfaceUndoTest::SetUp();
        mRoot->GetAssetDatabase()->SetAssetDirectory((mFolder.Path() + "/").c_str());
        mVariable = CreateVariable("px", 0);
        SetVariableValue(mVariable, 0, 12.3456);
        mParent = AddObject("P");
        Object(mParent)->SetPosition(Vector2(100.25f, 0.0f));
        Object(mParent)->SetRotation(33.3f);
        Object(mParent)->SetScale(Vector2(1.7f, 1.0f));
        mChild = AddObject("C", mParent);
        ObjectInfo info = GetObjectInfo(mChild);
        info.name = "C";
        info.variableIdentifiers[GameObject::kPositionXValue] = mVariable;
        SetObjectInfo(mChild, info);
        mOther = AddObject("Other");
        Object(mOther)->SetRotation(-40.0f);
        Object(mOther)->SetScale(Vector2(0.5f, 2.0f));
        mWorld = Object(mChild)->GetPosition();
    }
    double Bound() { return GetVariableValue(mVariable, 0); }

    uint64_t mVariable = 0;
    uint64_t mParent = 0;
    uint64_t mChild = 0;
    uint64_t mOther = 0;
    Vector2 mWorld;
};
} // namespace

TEST_F(BoundChannelTest, CopiesSnippetsAndMovesNeverWriteTheVariable)
{
    ASSERT_NEAR(12.3456f, Object(mChild)->GetLocalPosition().x, 1e-5f);
    struct Case
    {
        const char* what;
        std::function<void()> change;
        // The child stays where it is in the world (a move keeps its bound X instead).
        bool childStays;
    };
    const Case cases[] = {
        {"a duplicate", [&] { DuplicateObject(mChild); }, true},
        {"a duplicate moved under the parent",
         [&]
         {
             DuplicateObject(mChild);
             SetObjectParent(GetSelectedObject(0), mParent, 0);
         },
         true},
        {"Ctrl+D",
         [&]
         {
             SetSelection(mChild);
             DuplicateSelectedObjects();
             // A copy beside its source stands where the source stands.
             EXPECT_NEAR(mWorld.x, FindGameObjectByUniqueID(GetSelectedObject(0))->GetPosition().x, 1e-3f);
             EXPECT_NEAR(mWorld.y, FindGameObjectByUniqueID(GetSelectedObject(0))->GetPosition().y, 1e-3f);
         },
         true},
        {"copy and paste",
         [&]
         {
             SetSelection(mChild);
             CopySelectedObjects();
             PasteObjects();
         },
         true},
        {"a snippet of the parent",
         [&]
         {
             ASSERT_TRUE(SaveObjectAsSnippet(mParent, (mFolder / "P.snip").c_str()));
             // The saved tree is the snippet's instance as it stands: its identifiers last.
             EXPECT_EQ(mParent, RebuildSnippetInstances(mParent));
         },
         true},
        {"the parent deleted", [&] { DeleteObject(mParent); }, false},
        {"a move to another parent", [&] { SetObjectParent(mChild, mOther, 0); }, false},
        {"a move to the root", [&] { SetObjectParent(mChild, 0, 0); }, false},
        {"cut and paste",
         [&]
         {
             SetSelection(mChild);
             CutSelectedObjects();
             PasteObjects();
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Bytes before = Save();
        const int32_t current = mUndo->GetCurrentIndex();
        c.change();
        EXPECT_DOUBLE_EQ(12.3456, Bound());
        if (c.childStays)
        {
            EXPECT_NEAR(mWorld.x, Object(mChild)->GetPosition().x, 1e-3f);
            EXPECT_NEAR(mWorld.y, Object(mChild)->GetPosition().y, 1e-3f);
        }
        EXPECT_NEAR(12.3456f, Object(mChild)->GetLocalPosition().x, 1e-5f);
        const Bytes after = Save();
        EXPECT_GT(mUndo->GetCurrentIndex(), current);
        while (mUndo->GetCurrentIndex() > current)
        {
            mUndo->Undo();
        }
        EXPECT_TRUE(before == Save());
        EXPECT_DOUBLE_EQ(12.3456, Bound());
        while (mUndo->GetCurrentIndex() + 1 < Steps())
        {
            mUndo->Redo();
        }
        EXPECT_TRUE(after == Save());
        while (mUndo->GetCurrentIndex() > current)
        {
            mUndo->Undo();
        }
    }
}

TEST_F(BoundChannelTest, SavingAsASnippetAndBreakingItOffAreSteps)
{
    ExpectOneStep("Save as Snippet", [&] { ASSERT_TRUE(SaveObjectAsSnippet(mParent, (mFolder / "P.snip").c_str())); });
    EXPECT_EQ("Save as Snippet", UndoTitle());
    EXPECT_TRUE(IsSnippetRoot(mParent));
    ExpectOneStep("Break Snippet Connection", [&] { BreakSnippetConnection(mParent); });
    EXPECT_FALSE(IsSnippetRoot(mParent));
    mUndo->Undo();
    EXPECT_TRUE(IsSnippetRoot(mParent));
    mUndo->Undo();
    EXPECT_FALSE(IsSnippetRoot(mParent));
    // A snippet that cannot be written leaves the tree as it was and no step.
    const int32_t steps = Steps();
    EXPECT_FALSE(SaveObjectAsSnippet(mParent, (mFolder / "missing/folder/P.snip").c_str()));
    EXPECT_FALSE(IsSnippetRoot(mParent));
    EXPECT_EQ(steps, Steps());
}

/* Fields */

TEST_F(InterfaceUndoTest, ATextTheBoxRefusedIsNotRedone)
{
    SetTextDatabaseText("Default", "KeeperAsk", "Where is the lamp?");
    SetTextDatabaseText("Default", "Other", "Elsewhere");
    const uint64_t box = AddObject("Box");
    ASSERT_TRUE(AddComponentToObject(box, MakeTypeID("TEXT")));
    const StructDescription* description = GetObjectComponentDescription(box, 0);
    ASSERT_NE(nullptr, description);
    const int key = GetFieldIndex(*description, MakeTypeID("TKEY"));
    const int text = GetFieldIndex(*description, MakeTypeID("TCTX"));
    ASSERT_GE(key, 0);
    ASSERT_GE(text, 0);
    Handle<TextDatabase> texts = mRoot->GetTextDatabaseManager()->GetTextDatabase("Default");
    const std::string database = texts->WriteText();
    const Bytes withoutKey = Save();
    // The key and a text in one call, as a tool sends them: the key is taken, the text refused.
    FieldInstance* fields = GetObjectComponentFields(box, 0);
    fields[key].value.integer = texts->GetKeyIndex("KeeperAsk");
    fields[key].modified = true;
    fields[text].value.text = "dusk";
    fields[text].modified = true;
    SetObjectComponentFields(box, 0, fields);
    EXPECT_STREQ("Where is the lamp?", GetTextDatabaseText("Default", "KeeperAsk"));
    const Bytes keyed = Save();
    mUndo->Undo();
    EXPECT_TRUE(withoutKey == Save()) << "the key stays after the undo";
    mUndo->Undo();
    mUndo->Redo();
    mUndo->Redo();
    EXPECT_TRUE(keyed == Save());
    EXPECT_EQ(database, texts->WriteText());
    // A change refused whole (a text without a key) is no step.
    mUndo->Undo();
    const int32_t steps = Steps();
    fields = GetObjectComponentFields(box, 0);
    fields[text].value.text = "dusk";
    fields[text].modified = true;
    SetObjectComponentFields(box, 0, fields);
    EXPECT_EQ(steps, Steps());
    EXPECT_EQ(database, texts->WriteText());
}

// The blocks live in the dialog's script, which the window writes when it closes: the steps give the texts back.
TEST_F(InterfaceUndoTest, TypingADialogBlocksTextOrActionIsOneStepEach)
{
    const uint64_t keeper = AddObject("Keeper");
    ASSERT_TRUE(AddComponentToObject(keeper, MakeTypeID("DGFL")));
    ASSERT_EQ(0, AddDialogBlock(keeper, 0));
    const int32_t steps = Steps();
    SetDialogBlockText("Wh", keeper, 0, 0);
    SetDialogBlockText("Where is the lamp?", keeper, 0, 0);
    EXPECT_EQ(steps + 1, Steps());
    EXPECT_EQ("Change Dialog Text", UndoTitle());
    SetDialogBlockActionName("Light", keeper, 0, 0);
    EXPECT_EQ(steps + 2, Steps());
    EXPECT_EQ("Change Dialog Action", UndoTitle());
    SetDialogBlockActionName("Light", keeper, 0, 0);
    EXPECT_EQ(steps + 2, Steps());
    mUndo->Undo();
    EXPECT_STREQ("", GetDialogBlockActionName(keeper, 0, 0));
    EXPECT_STREQ("Where is the lamp?", GetDialogBlockText(keeper, 0, 0));
    mUndo->Undo();
    EXPECT_STREQ("", GetDialogBlockText(keeper, 0, 0));
    mUndo->Redo();
    mUndo->Redo();
    EXPECT_STREQ("Where is the lamp?", GetDialogBlockText(keeper, 0, 0));
    EXPECT_STREQ("Light", GetDialogBlockActionName(keeper, 0, 0));
}

/* References to objects out of the scene */

// A reference to an object deleted for now shows as no object. Edits of the component's or action's other
// fields keep it, whether the edit marks only what it changed (as the Inspector and the action panes do) or
// writes the whole form back as it was shown; the file saved meanwhile still names the object, and undoing
// the edit and the deletion gives back the scene as it was, the reference included.
TEST_F(InterfaceUndoTest, ReferencesToADeletedObjectSurviveEditsOfTheirForm)
{
    constexpr int kA = 0, kB = 1, kC = 2;
    constexpr int kNumber = -1; // the field's number goes up by one
    constexpr int kFlip = -2;   // the field's flag is turned over
    struct Pick
    {
        int32_t field;
        int32_t entry; // -1 for a single field
        int object;    // kA, kB, kC, kNumber or kFlip
    };
    struct Case
    {
        const char* name;
        int32_t kind;
        bool action;
        std::vector<Pick> setup; // in one edit
        Pick kept;               // the value that names B
        Pick other;
    };
    const int32_t text = MakeTypeID("OPTX");
    const int32_t choice = MakeTypeID("OPMR");
    const int32_t regions = MakeTypeID("NSRG");
    const int32_t objectList = MakeTypeID("OBJS");
    const Case cases[] = {
        {"a clipped view's focal point",
         MakeTypeID("CLPV"),
         false,
         {{MakeTypeID("CFOC"), -1, kB}},
         {MakeTypeID("CFOC"), -1, kB},
         {MakeTypeID("CFTH"), -1, kNumber}},
        {"a navigation space's region",
         MakeTypeID("NVSP"),
         false,
         {{regions, 0, kB}, {regions, 1, kC}},
         {regions, 0, kB},
         {regions, 1, kA}},
        {"a dialog choice's text",
         MakeTypeID("DGFL"),
         false,
         {{text, 0, kB}, {choice, 0, kC}},
         {text, 0, kB},
         {choice, 0, kA}},
        {"a focus neighbour",
         MakeTypeID("FOCS"),
         false,
         {{MakeTypeID("NFOC"), -1, kB}},
         {MakeTypeID("NFOC"), -1, kB},
         {MakeTypeID("UFOC"), -1, kC}},
        {"an object of a variables action",
         MakeTypeID("ATMV"),
         true,
         {{objectList, 0, kB}, {objectList, 1, kC}},
         {objectList, 0, kB},
         {objectList, 1, kA}},
        {"a pagination's click-to-continue object",
         MakeTypeID("ATPG"),
         true,
         {{MakeTypeID("PTCC"), -1, kB}},
         {MakeTypeID("PTCC"), -1, kB},
         {MakeTypeID("PTMC"), -1, kFlip}},
        {"a layer move's reference object",
         MakeTypeID("ATSL"),
         true,
         {{MakeTypeID("LREF"), -1, kB}},
         {MakeTypeID("LREF"), -1, kB},
         {MakeTypeID("TARG"), -1, kC}},
        {"a spawn's layer reference object",
         MakeTypeID("ATSS"),
         true,
         {{MakeTypeID("LREF"), -1, kB}},
         {MakeTypeID("LREF"), -1, kB},
         {MakeTypeID("POSX"), -1, kNumber}},
    };
    for (const bool wholeForm : {false, true})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (wholeForm ? ", the whole form written back" : ", one field marked"));
            const uint64_t objects[] = {AddObject("Holder"), AddObject("Target"), AddObject("Other")};
            const uint64_t holder = objects[kA];
            const uint64_t persistent = Object(objects[kB])->GetPersistentIdentifier();
            // The form as shown (the component's own array, or the action's entry of its sequence's list), and
            // its edit taken back.
            std::function<FieldInstance*()> shownForm;
            std::function<void(FieldInstance*)> takeBack;
            const StructDescription* description = nullptr;
            ActionList* list = nullptr;
            if (c.action)
            {
                Handle<ActionLibraryComponent> library = Object(holder)->AddComponent<ActionLibraryComponent>();
                ASSERT_TRUE(library->AddAction("Main"));
                const uint64_t sequence = library->GetAction("Main")->GetUniqueID();
                ASSERT_NE(nullptr, AddActionToSequence(static_cast<uint32_t>(c.kind), sequence));
                shownForm = [&list, sequence]
                {
                    list = GetActionSequenceInfo(sequence);
                    return list->fields[0];
                };
                takeBack = [&list, sequence](FieldInstance*) { SetActionSequenceInfo(list, sequence); };
                description = GetActionSequenceInfo(sequence)->descriptions[0]->description;
            }
            else
            {
                ASSERT_TRUE(AddComponentToObject(holder, static_cast<uint32_t>(c.kind)));
                shownForm = [holder] { return GetObjectComponentFields(holder, 0); };
                takeBack = [holder](FieldInstance* fields) { SetObjectComponentFields(holder, 0, fields); };
                description = GetObjectComponentDescription(holder, 0);
            }
            ASSERT_NE(nullptr, description);
            // The value a pick names in a shown form; an edit raises an array's count to hold it.
            const auto value = [&](FieldInstance* fields, const Pick& pick, bool edit) -> FieldInstance&
            {
                FieldInstance* field = FindField(fields, *description, pick.field);
                EXPECT_NE(nullptr, field);
                if (pick.entry < 0)
                {
                    return *field;
                }
                if (edit)
                {
                    field->entryCount = std::max(field->entryCount, pick.entry + 1);
                    field->modified = true;
                }
                return field->value.entries[pick.entry];
            };
            const auto set = [&](FieldInstance* fields, const Pick& pick)
            {
                FieldInstance& entry = value(fields, pick, true);
                if (pick.object == kNumber)
                {
                    entry.value.number += 1.0f;
                }
                else if (pick.object == kFlip)
                {
                    entry.value.boolean = !entry.value.boolean;
                }
                else
                {
                    entry.value.objectID = static_cast<int64_t>(objects[pick.object]);
                }
                entry.modified = true;
            };
            const auto shown = [&] { return value(shownForm(), c.kept, false).value.objectID; };
            FieldInstance* fields = shownForm();
            for (const Pick& pick : c.setup)
            {
                set(fields, pick);
            }
            takeBack(fields);
            ASSERT_EQ(static_cast<int64_t>(objects[kB]), shown());
            const Bytes before = Save();

            ASSERT_TRUE(DeleteObject(objects[kB]));
            EXPECT_EQ(-1, shown());
            fields = shownForm();
            ClearModified(fields, description->fieldCount);
            if (wholeForm)
            {
                for (int i = 0; i < description->fieldCount; ++i)
                {
                    fields[i].modified = true;
                }
            }
            const int32_t steps = Steps();
            set(fields, c.other);
            takeBack(fields);
            EXPECT_EQ(steps + 1, Steps());
            const Bytes edited = Save();
            const std::string named(reinterpret_cast<const char*>(&persistent), sizeof(persistent));
            EXPECT_NE(std::string::npos, edited.find(named)) << "the file saved with the object deleted lost it";

            mUndo->Undo();
            mUndo->Undo();
            EXPECT_EQ(static_cast<int64_t>(objects[kB]), shown());
            EXPECT_TRUE(before == Save());
            mUndo->Redo();
            mUndo->Redo();
            EXPECT_TRUE(edited == Save());
            for (const uint64_t object : objects)
            {
                DeleteObject(object);
            }
        }
    }
}

} // namespace Tvr::Test
