// The Layers pane in the running editor on the sample game's shore, whose objects are first put into the
// groups "Enemies" and "EnemiesOld" at the top of the draw order: opening, selecting, dragging objects and
// groups between groups, creating, renaming and deleting groups, each committed as one undo step.
#include "engine/scene/GameObject.h"
#include "tests/editor/PaneShellFixture.h"

#include <algorithm>

namespace ShellTest
{
namespace
{
constexpr int kEnter = 0x0D;

class LayersPaneTest : public PaneShellFixture
{
protected:
    void SetUp() override
    {
        PaneShellFixture::SetUp();
        StartWithPane("Layers");
        mWaves = FindByName("Waves");
        mDoorway = FindByName("Doorway");
        mSand = FindByName("Sand");
        mLighthouse = FindByName("Lighthouse");
        mDirector = FindByName("Director");
        mSurf = FindByName("Surf");
        // Bottom first: every other object where it was, then EnemiesOld {Lighthouse, Sand} and on top
        // Enemies {Doorway, Waves}, with an empty group "Empty" between them.
        GameObjectRecord* records = nullptr;
        int count = 0;
        Tvr::GetSceneObjectRecords(records, count);
        std::vector<std::pair<int32_t, uint64_t>> order;
        for (int i = 0; i < count; ++i)
        {
            order.emplace_back(records[i].layer, records[i].engineIdentifier);
        }
        std::sort(order.begin(), order.end());
        std::vector<uint64_t> ids;
        std::vector<const char*> paths;
        const uint64_t grouped[] = {mSand, mLighthouse, mWaves, mDoorway};
        for (const auto& entry : order)
        {
            if (std::find(std::begin(grouped), std::end(grouped), entry.second) == std::end(grouped))
            {
                ids.push_back(entry.second);
                paths.push_back("");
            }
        }
        for (const auto& [id, path] : std::vector<std::pair<uint64_t, const char*>>{{mLighthouse, "EnemiesOld"},
                                                                                    {mSand, "EnemiesOld"},
                                                                                    {Tvr::kNoObjectIdentifier, "Empty"},
                                                                                    {mDoorway, "Enemies"},
                                                                                    {mWaves, "Enemies"}})
        {
            ids.push_back(id);
            paths.push_back(path);
        }
        Tvr::MoveObjectsToLayers(ids.data(), paths.data(), static_cast<int32_t>(ids.size()), 0);
        Frame(2);
    }
    ImVec2 Row(uint64_t id) { return Center(Layers().DrawnRows(), id); }
    // A group's row: the centre and the top edge.
    bool GroupRow(const char* path, ImVec2& centre, float& top)
    {
        for (const LayersPane::DrawnRow& row : Layers().DrawnRows())
        {
            if (row.objectId == 0 && row.path == path)
            {
                centre = ImVec2((row.rect[0] + row.rect[2]) * 0.5f, (row.rect[1] + row.rect[3]) * 0.5f);
                top = row.rect[1];
                return true;
            }
        }
        return false;
    }
    bool Visible(uint64_t id)
    {
        const std::vector<uint64_t>& rows = Layers().VisibleRows();
        return std::find(rows.begin(), rows.end(), id) != rows.end();
    }
    void OpenGroup(const char* path)
    {
        ImVec2 centre;
        float top = 0.0f;
        ASSERT_TRUE(GroupRow(path, centre, top)) << path;
        Click(centre.x, centre.y);
        Frame();
    }
    // The object's row dragged onto the middle of the group's row.
    void DragOntoGroup(uint64_t object, const char* path)
    {
        ImVec2 centre;
        float top = 0.0f;
        ASSERT_TRUE(GroupRow(path, centre, top)) << path;
        Drag(Row(object), centre);
        Frame();
    }
    // The popup's n-th menu item, from the window the last right click opened.
    void ChooseMenuItem(int index)
    {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        ASSERT_FALSE(g.OpenPopupStack.empty());
        ImGuiWindow* popup = g.OpenPopupStack.back().Window;
        ASSERT_NE(nullptr, popup);
        const float line = g.FontSize + g.Style.ItemSpacing.y;
        const ImVec2 at(popup->Pos.x + popup->WindowPadding.x + 20.0f,
                        popup->Pos.y + popup->WindowPadding.y + line * (static_cast<float>(index) + 0.5f));
        Click(at.x, at.y);
        Frame();
    }
    std::string PathOf(uint64_t id) const { return Tvr::GetObjectLayerPath(id); }
    // Every object and group numbered from 0 without a gap.
    static bool LayersAreConsecutive()
    {
        GameObjectRecord* records = nullptr;
        int count = 0;
        Tvr::GetSceneObjectAndFolderRecords(records, count);
        std::vector<int32_t> layers;
        for (int i = 0; i < count; ++i)
        {
            layers.push_back(records[i].layer);
        }
        std::sort(layers.begin(), layers.end());
        for (size_t i = 0; i < layers.size(); ++i)
        {
            if (layers[i] != static_cast<int32_t>(i))
            {
                return false;
            }
        }
        return true;
    }

    uint64_t mWaves = 0;
    uint64_t mDoorway = 0;
    uint64_t mSand = 0;
    uint64_t mLighthouse = 0;
    uint64_t mDirector = 0;
    uint64_t mSurf = 0;
};

TEST_F(LayersPaneTest, GroupsListTopmostFirstAndOpenOnAClick)
{
    ImVec2 centre;
    float enemies = 0.0f, old = 0.0f, empty = 0.0f;
    ASSERT_TRUE(GroupRow("Enemies", centre, enemies));
    ASSERT_TRUE(GroupRow("Empty", centre, empty));
    ASSERT_TRUE(GroupRow("EnemiesOld", centre, old));
    EXPECT_LT(enemies, empty);
    EXPECT_LT(empty, old);
    // Closed groups hide their objects; the rows below are the rest, topmost first.
    EXPECT_FALSE(Visible(mWaves));
    ASSERT_GE(Layers().VisibleRows().size(), 2u);
    EXPECT_EQ(mDirector, Layers().VisibleRows()[0]);
    EXPECT_EQ(mSurf, Layers().VisibleRows()[1]);

    OpenGroup("Enemies");
    EXPECT_TRUE(Visible(mWaves));
    EXPECT_TRUE(Visible(mDoorway));
    EXPECT_FALSE(Visible(mSand));
    EXPECT_LT(Row(mWaves).y, Row(mDoorway).y);
}

TEST_F(LayersPaneTest, ASelectionOpensOnlyItsOwnGroupAndClosingDeselects)
{
    // "Enemies" holds "Enemies/..." but not "EnemiesOld".
    Tvr::SetSelection(mSand);
    Frame(2);
    EXPECT_TRUE(Visible(mSand));
    EXPECT_FALSE(Visible(mWaves));
    OpenGroup("EnemiesOld");
    EXPECT_EQ(0, Tvr::GetSelectionCount());
    Frame();
    EXPECT_FALSE(Visible(mSand));
}

TEST_F(LayersPaneTest, ShiftExtendsTheSelectionAcrossGroupsAndCtrlToggles)
{
    OpenGroup("Enemies");
    ClickWith(Row(mWaves), {});
    EXPECT_EQ(std::vector<uint64_t>{mWaves}, Selection());
    ClickWith(Row(mSurf), {kShift});
    for (const uint64_t id : {mWaves, mDoorway, mDirector, mSurf})
    {
        EXPECT_TRUE(Tvr::IsObjectSelected(id)) << id;
    }
    EXPECT_FALSE(Tvr::IsObjectSelected(mSand));
    EXPECT_EQ(4, Tvr::GetSelectionCount());
    ClickWith(Row(mDoorway), {kControl});
    EXPECT_EQ(3, Tvr::GetSelectionCount());
    // A plain click on the only selected row clears the selection.
    ClickWith(Row(mWaves), {});
    ClickWith(Row(mWaves), {});
    EXPECT_EQ(0, Tvr::GetSelectionCount());
}

TEST_F(LayersPaneTest, ADropOnAGroupsMiddlePutsTheSelectionOnTopOfIt)
{
    OpenGroup("Enemies");
    const std::vector<std::string> before = SceneLines();
    const int32_t steps = UndoSteps();
    Tvr::SetSelection(mDirector);
    Frame();
    DragOntoGroup(mDirector, "Enemies");
    EXPECT_EQ("Enemies", PathOf(mDirector));
    EXPECT_GT(Tvr::GetObjectLayer(mDirector), Tvr::GetObjectLayer(mWaves));
    EXPECT_TRUE(LayersAreConsecutive());
    EXPECT_EQ(steps + 1, UndoSteps());
    EXPECT_STREQ("Move Layer(s)", Tvr::GetUndoTitle());
    // The next frame shows it in its group.
    ASSERT_GE(Layers().VisibleRows().size(), 1u);
    EXPECT_EQ(mDirector, Layers().VisibleRows()[0]);

    Tvr::PerformUndo();
    Frame();
    EXPECT_EQ(before, SceneLines());
}

TEST_F(LayersPaneTest, ADropBeforeARowOfAnotherGroupMovesIntoThatGroup)
{
    OpenGroup("Enemies");
    OpenGroup("EnemiesOld");
    Tvr::SetSelection(mSand);
    Frame();
    Drag(Row(mSand), TopEdge(Layers().DrawnRows(), mDoorway));
    Frame();
    EXPECT_EQ("Enemies", PathOf(mSand));
    EXPECT_EQ("EnemiesOld", PathOf(mLighthouse));
    EXPECT_GT(Tvr::GetObjectLayer(mWaves), Tvr::GetObjectLayer(mSand));
    EXPECT_GT(Tvr::GetObjectLayer(mSand), Tvr::GetObjectLayer(mDoorway));
    EXPECT_TRUE(LayersAreConsecutive());
}

// A row dropped back where it was changes nothing, also in a scene whose layers have a gap (as one saved
// by an older editor has): no renumbering and no step. What the drag shows beside the pointer is the row's
// own text.
TEST_F(LayersPaneTest, ARowDroppedWhereItWasChangesNothing)
{
    Tvr::FindGameObjectByUniqueID(mSurf)->SetLayer(Tvr::GetObjectLayer(mSurf) + 1000);
    Frame(2);
    const std::vector<std::string> before = SceneLines();
    const int32_t steps = UndoSteps();
    const ImVec2 from = Row(mDirector);
    MouseMove(from.x, from.y);
    MouseButton(from.x, from.y, true);
    for (int i = 1; i <= 6; ++i)
    {
        MouseMove(from.x + 3.0f * static_cast<float>(i), from.y + 2.0f * static_cast<float>(i));
    }
    EXPECT_EQ(std::string::npos, Layers().DragTooltip().find("##"));
    EXPECT_NE(std::string::npos, Layers().DragTooltip().find("Director"));
    const ImVec2 to = TopEdge(Layers().DrawnRows(), mDirector);
    MouseMove(to.x, to.y);
    MouseButton(to.x, to.y, false);
    Frame(2);
    EXPECT_EQ(before, SceneLines());
    EXPECT_EQ(steps, UndoSteps());
}

// Pressed on a row that is not selected and dragged: that row moves, not the selected one, and the selection
// follows it.
TEST_F(LayersPaneTest, TheRowGrabbedIsTheRowMoved)
{
    OpenGroup("Enemies");
    Tvr::SetSelection(mSurf);
    Frame();
    const std::string surfPath = PathOf(mSurf);
    DragOntoGroup(mDirector, "Enemies");
    EXPECT_EQ("Enemies", PathOf(mDirector));
    EXPECT_EQ(surfPath, PathOf(mSurf)) << "the selected row moved instead";
    EXPECT_TRUE(Tvr::IsObjectSelected(mDirector));
    EXPECT_FALSE(Tvr::IsObjectSelected(mSurf));
    EXPECT_TRUE(LayersAreConsecutive());
}

TEST_F(LayersPaneTest, AGroupDraggedWithNothingSelectedMovesWithItsObjects)
{
    Tvr::ClearSelection();
    Frame();
    ImVec2 enemies, old;
    float enemiesTop = 0.0f, oldTop = 0.0f;
    ASSERT_TRUE(GroupRow("Enemies", enemies, enemiesTop));
    ASSERT_TRUE(GroupRow("EnemiesOld", old, oldTop));
    Drag(old, ImVec2(enemies.x, enemiesTop + 1.0f));
    Frame();
    EXPECT_GT(Tvr::GetObjectLayer(mSand), Tvr::GetObjectLayer(mWaves));
    EXPECT_EQ("EnemiesOld", PathOf(mSand));
    EXPECT_TRUE(LayersAreConsecutive());
    // Into itself: refused, nothing changes and no step is recorded.
    const std::vector<std::string> before = SceneLines();
    const int32_t steps = UndoSteps();
    ASSERT_TRUE(GroupRow("EnemiesOld", old, oldTop));
    Drag(old, ImVec2(old.x + 10.0f, old.y + 2.0f));
    Frame();
    EXPECT_EQ(before, SceneLines());
    EXPECT_EQ(steps, UndoSteps());
}

TEST_F(LayersPaneTest, ANewGroupTakesTheSelectionAndIsNamedAtOnce)
{
    Tvr::SetSelection(mDirector);
    Tvr::AddToSelection(mSurf);
    Frame();
    const int32_t steps = UndoSteps();
    const ImVec2 at = Row(mSurf);
    Click(at.x, at.y, 1);
    Frame();
    ChooseMenuItem(0);
    EXPECT_EQ("New Folder", PathOf(mDirector));
    EXPECT_EQ("New Folder", PathOf(mSurf));
    EXPECT_GT(Tvr::GetObjectLayer(mDirector), Tvr::GetObjectLayer(mSurf));
    EXPECT_EQ(0, Tvr::GetSelectionCount());
    EXPECT_EQ(steps + 1, UndoSteps());
    EXPECT_TRUE(LayersAreConsecutive());

    Frame();
    Type("Boss");
    Key(kEnter, true);
    Key(kEnter, false);
    Frame();
    EXPECT_EQ("Boss", PathOf(mDirector));
    EXPECT_EQ("Boss", PathOf(mSurf));
    EXPECT_EQ(steps + 2, UndoSteps());
    Tvr::PerformUndo();
    Frame();
    EXPECT_EQ("New Folder", PathOf(mDirector));
}

TEST_F(LayersPaneTest, OnlyAnEmptyGroupCanBeDeleted)
{
    ImVec2 centre;
    float top = 0.0f;
    // "Enemies" holds objects: its menu has no third item.
    ASSERT_TRUE(GroupRow("Enemies", centre, top));
    Click(centre.x, centre.y, 1);
    Frame();
    ChooseMenuItem(2);
    EXPECT_TRUE(GroupRow("Enemies", centre, top));
    Key(0x1B, true);
    Key(0x1B, false);

    ASSERT_TRUE(GroupRow("Empty", centre, top));
    const int32_t steps = UndoSteps();
    Click(centre.x, centre.y, 1);
    Frame();
    ChooseMenuItem(2);
    Frame();
    EXPECT_FALSE(GroupRow("Empty", centre, top));
    EXPECT_EQ(steps + 1, UndoSteps());
    EXPECT_TRUE(LayersAreConsecutive());
}

TEST_F(LayersPaneTest, RowsCannotBeDraggedWhileFiltered)
{
    Filter(Layers(), "r");
    EXPECT_TRUE(Visible(mDirector));
    EXPECT_FALSE(Visible(FindByName("Sand")));
    const std::vector<std::string> before = SceneLines();
    Tvr::SetSelection(mDirector);
    Frame();
    DragOntoGroup(mDirector, "Enemies");
    EXPECT_EQ(before, SceneLines());
}
} // namespace
} // namespace ShellTest
