// The Snapshots and Tools panes in the editor's own frame on the sample game, driven by simulated input:
// snapshots taken from the next rendered frame, previewed, renamed, deleted and left with the question
// about unrecorded changes; the stage tools picked from the tool box.
#include "editor/panes/SnapshotsPane.h"
#include "editor/panes/ToolsPane.h"
#include "editor/shell/Alert.h"
#include "editor/shell/TextFunctions.h"
#include "editor/windows/StageViewFrame.h"
#include "engine/scene/GameObject.h"
#include "tests/editor/PaneFixture.h"

using namespace ShellTest;

namespace
{
class SnapshotsPaneTest : public PaneFixture
{
protected:
    void SetUp() override
    {
        PaneFixture::SetUp();
        StartWithPane(EditorShell::kSnapshots);
        mPane = static_cast<SnapshotsPane*>(Fixed(EditorShell::kSnapshots));
        // Until the stage's own pane tells the stage tool where the mouse is, the tool hears every click:
        // the zoom tool's clicks leave the selection alone.
        Tvr::SetZoomTool();
        // Something on the stage for the snapshots to record.
        mObject = Tvr::CreateEmptyObject();
        ASSERT_NE(0u, mObject);
        Tvr::SetObjectTransform(mObject, 10, 20, 0, 1, 1);
        Frame();
    }

    // The centre of tile i (one tile a line in the pane's 200-pixel window).
    ImVec2 Tile(int i)
    {
        ImGuiWindow* child = Child("Snapshots", "Snapshot_Child");
        EXPECT_NE(nullptr, child);
        const ImGuiStyle& style = ImGui::GetStyle();
        const float height = static_cast<float>(mPane->GetTiles()[0].height);
        const float line = height + style.ItemSpacing.y * 2.0f + ImGui::GetFrameHeight();
        return child->DC.CursorStartPos + ImVec2(75.0f, height * 0.5f + line * static_cast<float>(i));
    }
    ImVec2 NameField(int i)
    {
        const float height = static_cast<float>(mPane->GetTiles()[0].height);
        return Tile(i) + ImVec2(0.0f, height * 0.5f + ImGui::GetStyle().ItemSpacing.y + 6.0f);
    }
    ImVec2 FreeArea()
    {
        ImGuiWindow* child = Child("Snapshots", "Snapshot_Child");
        return ImVec2(child->Pos.x + 20.0f, child->Pos.y + child->Size.y - 12.0f);
    }
    // The bottom bar's buttons: 0 "+", 1 "-", then (in the narrow pane) one a line "Add Selected Objects",
    // "Remove Selected Objects", "Remove All" and "Update Snapshot".
    ImVec2 BarButton(int i)
    {
        ImGuiWindow* window = Window("Snapshots");
        const ImGuiStyle& style = ImGui::GetStyle();
        const bool wide = window->ContentRegionRect.GetWidth() > 745.0f;
        const float top = window->ContentRegionRect.Max.y - (wide ? 50.0f : 150.0f) + 1.0f + style.ItemSpacing.y;
        if (i < 2)
        {
            return ImVec2(window->Pos.x + 20.0f + 12.0f + (25.0f + style.ItemSpacing.x) * static_cast<float>(i),
                          top + 12.0f);
        }
        return ImVec2(window->Pos.x + 20.0f + 60.0f, top + 12.0f + (25.0f + style.ItemSpacing.y) * float(i - 1));
    }
    // Presses "+" and runs the frames the capture takes: the picture read back, the pane refreshed.
    void TakeSnapshot()
    {
        const int32_t before = Tvr::GetSnapshotCount();
        ClickAt(BarButton(0));
        for (int i = 0; i < 10 && Tvr::GetSnapshotCount() == before; ++i)
        {
            Frame();
        }
        Frame();
        ASSERT_EQ(before + 1, Tvr::GetSnapshotCount());
    }
    float X() const
    {
        float x = 0, y = 0, r = 0, sx = 0, sy = 0;
        Tvr::GetObjectTransform(mObject, x, y, r, sx, sy);
        return x;
    }
    void Alert(const char* button)
    {
        ModalDialog* alert = EditorShell::Get().GetAlert();
        ASSERT_TRUE(alert->open);
        Frame();
        ImGuiWindow* window = Window("Alert");
        ASSERT_NE(nullptr, window);
        int index = -1;
        for (size_t i = 0; i < alert->buttons.size(); ++i)
        {
            if (alert->buttons[i] == button)
            {
                index = static_cast<int>(i);
            }
        }
        ASSERT_GE(index, 0) << button;
        const ImGuiStyle& style = ImGui::GetStyle();
        const float right = window->Pos.x + window->Size.x - style.WindowPadding.x;
        ClickAt(ImVec2(right - 60.0f - (ModalDialog::kButtonWidth + style.ItemSpacing.x) * float(index),
                       window->Pos.y + window->Size.y - style.WindowPadding.y - ImGui::GetFrameHeight() * 0.5f));
        ASSERT_FALSE(alert->open);
    }

    SnapshotsPane* mPane = nullptr;
    uint64_t mObject = 0;
};
} // namespace

// "+" records the next frame as a snapshot and selects it; a click on the tile leaves it, a click on it
// again previews it over the scene, which the scene gets back when the snapshot is left. The recording is
// one undo step, and after its undo the pane has no tile and no selection left.
TEST_F(SnapshotsPaneTest, TakesPreviewsAndRestoresSnapshots)
{
    ASSERT_TRUE(mPane->GetTiles().empty());
    TakeSnapshot();
    ASSERT_EQ(1u, mPane->GetTiles().size());
    EXPECT_EQ(0, mPane->selected);
    EXPECT_FALSE(mPane->pendingSwitch);
    EXPECT_STREQ("Record Snapshot", Tvr::GetUndoTitle());
    const SnapshotsPane::Tile& tile = mPane->GetTiles()[0];
    EXPECT_NE(0xFFFF, tile.texture);
    // 150 pixels wide, in the proportions of the stage's picture (the Stage pane's render target).
    const StageViewFrame& stage = *EditorShell::Get().stageView;
    EXPECT_EQ(150, tile.width);
    EXPECT_EQ(Tvr::ThumbnailHeight(stage.viewWidth[0], stage.viewHeight[0]), tile.height);
    EXPECT_TRUE(Tvr::IsObjectInSnapshot(Tvr::GetObjectPersistentId(mObject), 0));
    EXPECT_TRUE(EditorShell::Get().IsInSelectedSnapshot(Tvr::GetObjectPersistentId(mObject)));

    // Leaving it (a click on the selected tile), moving the object, previewing the snapshot: the recorded
    // place; leaving it again: the scene's own.
    ClickAt(Tile(0));
    EXPECT_EQ(-1, mPane->selected);
    EXPECT_FALSE(EditorShell::Get().IsInSelectedSnapshot(Tvr::GetObjectPersistentId(mObject)));
    // Moved outside the history, so that the recording stays the newest step.
    Tvr::FindGameObjectByUniqueID(mObject)->SetPosition(Tvr::Vector2(300.0f, 20.0f));
    ClickAt(Tile(0));
    EXPECT_EQ(0, mPane->selected);
    EXPECT_FLOAT_EQ(10.0f, X());
    ClickAt(FreeArea());
    EXPECT_EQ(-1, mPane->selected);
    EXPECT_FLOAT_EQ(300.0f, X());

    // The shell's menu works on the pane's selection: with it, "Update Snapshot" re-records the snapshot.
    ClickAt(Tile(0));
    RunMenuItem("Edit/Update Snapshot");
    Frame(6);
    EXPECT_STREQ("Update Snapshot", Tvr::GetUndoTitle());
    EXPECT_EQ(1, Tvr::GetSnapshotCount());
    Tvr::PerformUndo();
    ClickAt(FreeArea());

    // Undoing the recording takes the tile and the selection away in the next frame.
    ClickAt(Tile(0));
    ASSERT_EQ(0, mPane->selected);
    ASSERT_STREQ("Record Snapshot", Tvr::GetUndoTitle());
    Tvr::PerformUndo();
    Frame();
    EXPECT_EQ(0, Tvr::GetSnapshotCount());
    EXPECT_TRUE(mPane->GetTiles().empty());
    EXPECT_EQ(-1, mPane->selected);
    EXPECT_EQ(-1, EditorShell::Get().GetSelectedSnapshot());
    EXPECT_FALSE(EditorShell::Get().IsInSelectedSnapshot(Tvr::GetObjectPersistentId(mObject)));
    // The menu's update without a selection records nothing.
    RunMenuItem("Edit/Update Snapshot");
    Frame(6);
    EXPECT_EQ(0, Tvr::GetSnapshotCount());
}

// A name typed under a tile renames the snapshot once, when the field is left; "-" deletes the selected
// snapshot and selects the one that moves into its place, or none after the last.
TEST_F(SnapshotsPaneTest, RenamesAndDeletes)
{
    TakeSnapshot();
    TakeSnapshot();
    ASSERT_EQ(2u, mPane->GetTiles().size());
    EXPECT_EQ(1, mPane->selected) << "the new snapshot is the selected one";
    const int32_t steps = Tvr::GetCurrentCheckpointNumber();

    ClickAt(NameField(0));
    Chord({kControl}, 'A');
    TypeText("Dusk");
    EXPECT_EQ(steps, Tvr::GetCurrentCheckpointNumber()) << "nothing renamed while typing";
    ClickAt(FreeArea());
    EXPECT_STREQ("Dusk", Tvr::GetSnapshotName(0));
    EXPECT_EQ("Dusk", mPane->GetTiles()[0].name);
    EXPECT_STREQ("Rename Snapshot", Tvr::GetUndoTitle());
    const std::string before = Tvr::GetSnapshotName(1);
    Tvr::PerformUndo();
    Frame();
    EXPECT_NE("Dusk", mPane->GetTiles()[0].name) << "the undone name shows in the next frame";
    EXPECT_EQ(steps, Tvr::GetCurrentCheckpointNumber());
    Tvr::PerformRedo();
    Frame();
    EXPECT_EQ("Dusk", mPane->GetTiles()[0].name);

    // "-" on the first: the second moves into its place and is selected.
    ClickAt(Tile(0));
    ASSERT_EQ(0, mPane->selected);
    ClickAt(BarButton(1));
    EXPECT_EQ(1, Tvr::GetSnapshotCount());
    EXPECT_EQ(0, mPane->selected);
    EXPECT_EQ(before, mPane->GetTiles()[0].name);
    EXPECT_STREQ("Delete Snapshot", Tvr::GetUndoTitle());
    // "-" on the last: nothing selected; "-" then does nothing.
    ClickAt(BarButton(1));
    EXPECT_EQ(0, Tvr::GetSnapshotCount());
    EXPECT_EQ(-1, mPane->selected);
    ClickAt(BarButton(1));
    EXPECT_EQ(0, Tvr::GetSnapshotCount());
    // One undo brings one back.
    Tvr::PerformUndo();
    Frame();
    EXPECT_EQ(1u, mPane->GetTiles().size());
    EXPECT_EQ(before, mPane->GetTiles()[0].name);
    // The shell's delete command deletes the pane's selected snapshot.
    ClickAt(Tile(0));
    ASSERT_EQ(0, EditorShell::Get().GetSelectedSnapshot());
    RunMenuItem("Edit/Delete Snapshot");
    Frame();
    EXPECT_EQ(0, Tvr::GetSnapshotCount());
    EXPECT_TRUE(mPane->GetTiles().empty());
    EXPECT_EQ(-1, EditorShell::Get().GetSelectedSnapshot());
}

// The selected objects go into the selected snapshot and out of it, and "Remove All" empties it; none of
// the three is an undo step. Without a selection of a snapshot the buttons do nothing.
TEST_F(SnapshotsPaneTest, SelectedObjectsGoInAndOut)
{
    TakeSnapshot();
    const uint64_t later = Tvr::CreateEmptyObject();
    const uint64_t laterId = Tvr::GetObjectPersistentId(later);
    const uint64_t firstId = Tvr::GetObjectPersistentId(mObject);
    Tvr::SetSelection(later);
    Frame();
    ASSERT_FALSE(Tvr::IsObjectInSnapshot(laterId, 0));
    const int32_t steps = Tvr::GetCurrentCheckpointNumber();
    ClickAt(BarButton(2));
    EXPECT_TRUE(Tvr::IsObjectInSnapshot(laterId, 0));
    ClickAt(BarButton(3));
    EXPECT_FALSE(Tvr::IsObjectInSnapshot(laterId, 0));
    EXPECT_TRUE(Tvr::IsObjectInSnapshot(firstId, 0));
    ClickAt(BarButton(4));
    EXPECT_FALSE(Tvr::IsObjectInSnapshot(firstId, 0));
    EXPECT_EQ(steps, Tvr::GetCurrentCheckpointNumber());

    ClickAt(FreeArea());
    ASSERT_EQ(-1, mPane->selected);
    ClickAt(BarButton(2));
    EXPECT_FALSE(Tvr::IsObjectInSnapshot(laterId, 0));
}

// Leaving a snapshot whose recorded state differs from the scene asks first: "Cancel" stays, "Discard"
// switches at once, "Apply" re-records the snapshot and switches after the host's refresh.
TEST_F(SnapshotsPaneTest, LeavingAChangedSnapshotAsks)
{
    TakeSnapshot();
    TakeSnapshot();
    ClickAt(Tile(0));
    ASSERT_EQ(0, mPane->selected);
    Tvr::SetObjectTransform(mObject, 200, 20, 0, 1, 1);
    ASSERT_TRUE(Tvr::IsSceneSnapshotDirty(0));
    ModalDialog* alert = EditorShell::Get().GetAlert();

    ClickAt(Tile(1));
    EXPECT_EQ("Apply changes to this snapshot?", alert->message);
    EXPECT_EQ((std::vector<std::string>{"Apply", "Discard", "Cancel"}), alert->buttons);
    Alert("Cancel");
    EXPECT_EQ(0, mPane->selected);
    EXPECT_FALSE(mPane->pendingSwitch);

    ClickAt(Tile(1));
    Alert("Discard");
    EXPECT_EQ(1, mPane->selected);

    ClickAt(Tile(0));
    ASSERT_EQ(0, mPane->selected);
    Tvr::SetObjectTransform(mObject, 250, 20, 0, 1, 1);
    ClickAt(Tile(1));
    Alert("Apply");
    EXPECT_EQ(0, mPane->selected) << "the switch waits for the update";
    Frame(6);
    EXPECT_EQ(1, mPane->selected);
    EXPECT_STREQ("Update Snapshot", Tvr::GetUndoTitle());
    ClickAt(Tile(0));
    EXPECT_FLOAT_EQ(250.0f, X()) << "the first snapshot holds the applied change";
}

// The narrow pane stands its action buttons one a line; where they fit side by side they share one line,
// "Update Snapshot" at the right edge (at 600 pixels they would cover each other: still one a line).
TEST_F(SnapshotsPaneTest, PaneGoldens)
{
    TakeSnapshot();
    EXPECT_TRUE(PaneMatchesGolden("Snapshots", "pane_snapshots"));
    ImGui::SetWindowSize("Snapshots", ImVec2(600, 420));
    Frame();
    const ImVec2 narrowPlus = BarButton(0);
    ImGui::SetWindowSize("Snapshots", ImVec2(780, 420));
    Frame();
    EXPECT_GT(BarButton(0).y, narrowPlus.y) << "the wide pane's bar is lower";
    TakeSnapshot();
    TakeSnapshot();
    TakeSnapshot();
    ASSERT_EQ(3, mPane->selected);
    Tvr::RenameSnapshot(3, "Night");
    Frame();
    EXPECT_TRUE(PaneMatchesGolden("Snapshots", "pane_snapshots_wide"));
}

// The frame capture for other users (the tool server's screenshots) hands the picture over once and
// records no snapshot; the render timings come from the renderer.
TEST_F(SnapshotsPaneTest, CaptureNextFrameGoesToItsReceiverOnce)
{
    static int sCaptured = 0;
    static int sWidth = 0;
    sCaptured = 0;
    EditorShell::Get().CaptureNextFrame(nullptr);
    EditorShell::Get().CaptureNextFrame(
        [](const uint8_t* pixels, int32_t width, int32_t, int32_t channels)
        {
            sCaptured += pixels != nullptr && channels == 4 ? 1 : 100;
            sWidth = width;
        });
    Frame(4);
    EXPECT_EQ(1, sCaptured);
    // The stage's picture: the Stage pane's render target.
    EXPECT_EQ(EditorShell::Get().stageView->viewWidth[0], sWidth);
    EXPECT_EQ(0, Tvr::GetSnapshotCount());
    EXPECT_TRUE(mPane->GetTiles().empty());
    RenderTimings timings;
    EXPECT_TRUE(EditorShell::Get().GetRenderTimings(timings));
    EXPECT_GE(timings.cpuFrameMs, 0.0);
}

namespace
{
class ToolsPaneTest : public PaneFixture
{
};
} // namespace

// The four buttons switch the stage tool, which the next frame shows pressed; no undo step is recorded.
TEST_F(ToolsPaneTest, PicksTheStageTools)
{
    StartWithPane(EditorShell::kTools);
    ASSERT_EQ(0, Tvr::GetEditorTool());
    const int32_t steps = Tvr::GetCurrentCheckpointNumber();
    ImGuiWindow* window = Window("Tools");
    ASSERT_NE(nullptr, window);
    const ImGuiStyle& style = ImGui::GetStyle();
    const uint32_t glyphs[] = {Icons::kPointer, Icons::kPenSquare, Icons::kTextCursor, Icons::kSearch};
    const float y = window->DC.CursorStartPos.y + ImGui::GetFrameHeight() * 0.5f;
    float centres[4] = {};
    float x = window->Pos.x + (window->Size.x - 202.5f - style.ItemSpacing.x) * 0.5f;
    for (int32_t tool : {0, 1, 2, 3})
    {
        const float width =
            ImGui::CalcTextSize(Icons::Icon(glyphs[tool]).c_str()).x + style.FramePadding.x * 2.0f + 20.0f;
        centres[tool] = x + width * 0.5f;
        x += width;
    }
    // The text box last: the stage tool also hears these clicks (the stage's own pane decides later where
    // the mouse is), and a click with the text box tool would make a text box.
    for (int32_t tool : {1, 3, 0, 2})
    {
        SCOPED_TRACE(tool);
        ClickAt(ImVec2(centres[tool], y));
        EXPECT_EQ(tool, Tvr::GetEditorTool());
    }
    EXPECT_EQ(steps, Tvr::GetCurrentCheckpointNumber());
    Tvr::SetRegionTool();
    EXPECT_TRUE(PaneMatchesGolden("Tools", "pane_tools"));
}
