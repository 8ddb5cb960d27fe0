// The Objects and Layers panes drawn by the real back end on a headless context, against small golden
// images: a small hierarchy with a closed and an open branch, a selected, a disabled and a locked object,
// objects of several kinds and layer groups, one of them open.
#include "editor/panes/LayersPane.h"
#include "editor/panes/ObjectsPane.h"
#include "editor/panes/SnapshotsPane.h"
#include "editor/shell/EditorShell.h"
#include "editor/shell/RenamableSelectable.h"
#include "engine/scene/Scene.h"
#include "tests/editor/FieldFixture.h"
#include "tests/editor/FieldSheetRender.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace Tvr::Test;

constexpr int kWidth = 260;
constexpr int kHeight = 300;

class PaneGoldenTest : public FieldFormTest
{
protected:
    void SetUp() override
    {
        FieldFormTest::SetUp();
        EditorWidgets::ResetRenameState();
        mHouse = AddObject("House");
        mDoor = AddObject("Front door");
        mWindow = AddObject("Window");
        mGarden = AddObject("Garden");
        mTree = AddObject("Tree");
        mSign = AddObject("Sign");
        mLamp = AddObject("Lamp");
        mScene->ChangeParent(mDoor, mHouse, -1);
        mScene->ChangeParent(mWindow, mHouse, -1);
        mScene->ChangeParent(mTree, mGarden, -1);
        AddComponent(mSign, "Text");
        AddComponent(mLamp, "Image");
        Tvr::SetObjectEnabled(mWindow->GetUniqueID(), false);
        Tvr::SetObjectLocked(mSign->GetUniqueID(), true);
        // Bottom first; "Props" holds the lamp and the sign, "Props/Old" is empty.
        const uint64_t ids[] = {mGarden->GetUniqueID(), mTree->GetUniqueID(),   mHouse->GetUniqueID(),
                                mDoor->GetUniqueID(),   mWindow->GetUniqueID(), Tvr::kNoObjectIdentifier,
                                mSign->GetUniqueID(),   mLamp->GetUniqueID()};
        const char* paths[] = {"", "", "", "", "", "Props/Old", "Props", "Props"};
        Tvr::MoveObjectsToLayers(ids, paths, 8, 0);
        Tvr::SetSelection(mDoor->GetUniqueID());
    }
    void TearDown() override
    {
        EditorWidgets::ResetRenameState();
        FieldFormTest::TearDown();
    }
    // Adds the first registered component kind whose name holds the text.
    static void AddComponent(const Tvr::Handle<Tvr::GameObject>& object, const char* name)
    {
        Tvr::ComponentCatalogue catalogue;
        Tvr::GetComponentTypeList(catalogue);
        for (int32_t i = 0; i < catalogue.count; ++i)
        {
            if (std::strstr(catalogue.names[i], name) != nullptr)
            {
                Tvr::AddComponentToObject(object->GetUniqueID(), catalogue.typeIdentifiers[i]);
                return;
            }
        }
        ADD_FAILURE() << "no component kind named like " << name;
    }

    Tvr::Handle<Tvr::GameObject> mHouse, mDoor, mWindow, mGarden, mTree, mSign, mLamp;
};

TEST_F(PaneGoldenTest, ObjectsPane)
{
    ObjectsPane pane;
    EXPECT_TRUE(SheetMatchesGolden(kWidth, kHeight, false, 4, PaneAlone(pane, kWidth, kHeight), "objects_pane"));
}

// The snapshot selected in the Snapshots pane records the front door and the window: their rows take the
// snapshot colours (the door selected, the window not).
TEST_F(PaneGoldenTest, ObjectsPaneWithASnapshotSelected)
{
    const std::vector<uint8_t> pixels(16 * 9 * 4, 128);
    Tvr::RecordSnapshot(pixels.data(), 16, 9, false, 4, -1);
    ASSERT_EQ(1, Tvr::GetSnapshotCount());
    Tvr::ClearSnapshotObjects(0);
    Tvr::SetSelection(mWindow->GetUniqueID());
    Tvr::AddToSelection(mDoor->GetUniqueID());
    Tvr::AddSelectionToSnapshot(0);
    Tvr::SetSelection(mDoor->GetUniqueID());
    ASSERT_TRUE(Tvr::IsObjectInSnapshot(Tvr::GetObjectPersistentId(mWindow->GetUniqueID()), 0));
    ASSERT_FALSE(Tvr::IsObjectInSnapshot(Tvr::GetObjectPersistentId(mHouse->GetUniqueID()), 0));
    // The shell asks its Snapshots pane which snapshot is selected.
    SnapshotsPane snapshots;
    snapshots.selected = 0;
    Pane*& slot = EditorShell::Get().fixedPanes[EditorShell::kSnapshots];
    Pane* const kept = slot;
    slot = &snapshots;
    ObjectsPane pane;
    EXPECT_TRUE(
        SheetMatchesGolden(kWidth, kHeight, false, 4, PaneAlone(pane, kWidth, kHeight), "objects_pane_snapshot"));
    slot = kept;
}

TEST_F(PaneGoldenTest, LayersPane)
{
    // The lamp's selection opens "Props"; "Props/Old" stays closed.
    Tvr::SetSelection(mLamp->GetUniqueID());
    LayersPane pane;
    EXPECT_TRUE(SheetMatchesGolden(kWidth, kHeight, false, 4, PaneAlone(pane, kWidth, kHeight), "layers_pane"));
}
} // namespace
