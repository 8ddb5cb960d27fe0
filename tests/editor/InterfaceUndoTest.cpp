// Edits through the editor interface that once left no undo step or came back different: each one is a
// step, and its undo and redo give back the saved scene and project byte for byte.
#include "tests/editor/InterfaceDataFixture.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ImageAsset.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/core/Fields.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/TextDatabase.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/data/VariableDatabase.h"
#include "engine/scene/GameObject.h"
#include "tests/support/ComponentScene.h"

#include <filesystem>
#include <fstream>
#include <string>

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
    const uint64_t turned = AddObject("Turned");
    const uint64_t plain = AddObject("Plain");
    Object(turned)->SetRotation(30.0f);
    const uint64_t child = AddObject("Child", turned);
    Object(child)->SetRotation(10.0f);
    Object(child)->SetPosition(Vector2(5.0f, 7.0f));
    // Kept in place in the world, the child's local rotation under the other parent is another one.
    ExpectOneStep("a move to another parent", [&] { ASSERT_TRUE(SetObjectParent(child, plain, 0)); });
    mUndo->Undo();
    EXPECT_EQ(turned, Object(child)->GetParent()->GetUniqueID());
    EXPECT_FLOAT_EQ(10.0f, Object(child)->GetRotation());
    ExpectOneStep("a deletion", [&] { ASSERT_TRUE(DeleteObject(child)); });
    mUndo->Undo();
    EXPECT_FLOAT_EQ(10.0f, Object(child)->GetRotation());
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
/* Edits the history does not keep */

TEST_F(InterfaceUndoTest, EditsWithoutAStepStillMarkTheSceneChanged)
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
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int32_t saved = GetCurrentCheckpointNumber();
        const int32_t steps = Steps();
        c.change();
        EXPECT_EQ(steps, Steps());
        EXPECT_NE(saved, GetCurrentCheckpointNumber());
    }
    // Undoing every step leaves the changes above in place: still not the saved state.
    const int32_t changed = GetCurrentCheckpointNumber();
    while (mUndo->GetCurrentIndex() >= 0)
    {
        mUndo->Undo();
    }
    EXPECT_NE(0, GetCurrentCheckpointNumber());
    // Setting what is already there changes nothing.
    const int32_t now = GetCurrentCheckpointNumber();
    SetClockTimeScale(0, 0.25f);
    SetMcpServerPort(GetMcpServerPort());
    EXPECT_EQ(now, GetCurrentCheckpointNumber());
    EXPECT_NE(0, changed);
}
} // namespace Tvr::Test
