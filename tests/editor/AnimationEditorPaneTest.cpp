// The sprite animation editor in the editor's own frame, driven by simulated input: a sheet cut into
// sprites, two clips built from them on the time line, frame lengths, events and play modes, the preview
// playing, every edit undone exactly, two editors on two objects side by side, and the panels' own dock space.
#include "editor/shell/TextFunctions.h"
#include "tests/editor/AnimationEditorFixture.h"

#include <fstream>
#include <map>
#include <sstream>

using namespace ShellTest;

namespace
{
class AnimationEditorPaneTest : public AnimationEditorFixture
{
protected:
    void SetUp() override
    {
        AnimationEditorFixture::SetUp();
        StartWithSheet();
    }
};
} // namespace

// The tab shown reads as the one shown: the accent line along its top, which the other tab lacks; choosing the
// other tab moves the line.
TEST_F(AnimationEditorPaneTest, TheShownTabCarriesTheAccentLine)
{
    const auto accented = [this](const char* name)
    {
        Frame();
        const std::vector<uint8_t> pixels = RenderSystem_Base::GetInstance()->ReadHeadlessWindow();
        const int width = static_cast<int>(ImGui::GetIO().DisplaySize.x);
        ImGuiContext& g = *ImGui::GetCurrentContext();
        for (int i = 0; i < g.TabBars.GetMapSize(); ++i)
        {
            ImGuiTabBar* bar = g.TabBars.TryGetMapData(i);
            if (bar == nullptr || !PaneWindow()->Rect().Contains(bar->BarRect))
            {
                continue;
            }
            for (ImGuiTabItem& tab : bar->Tabs)
            {
                if (std::string(bar->GetTabName(&tab)) == name)
                {
                    const int x = static_cast<int>(bar->BarRect.Min.x + tab.Offset + tab.Width * 0.5f);
                    const uint8_t* p = pixels.data() + (size_t(bar->BarRect.Min.y) * size_t(width) + size_t(x)) * 4;
                    return p[2] > 200 && p[0] < 40;
                }
            }
        }
        ADD_FAILURE() << "no tab " << name;
        return false;
    };
    EXPECT_TRUE(accented("Sprites"));
    EXPECT_FALSE(accented("Animate"));
    ShowTab("Animate");
    EXPECT_FALSE(accented("Sprites"));
    EXPECT_TRUE(accented("Animate"));
}

TEST_F(AnimationEditorPaneTest, BuildsTwoClipsFromTheSheetAndUndoesEveryEdit)
{
    ASSERT_NE(nullptr, PaneWindow());
    // The sheet was cut automatically into its eight blocks, in reading order.
    ASSERT_EQ(8u, mPane->slicer.Sprites().size());
    EXPECT_EQ(68, mPane->slicer.Sprites()[2].x);
    EXPECT_EQ(36, mPane->slicer.Sprites()[4].y);

    EditLog log = StartLog([this] { return State(); });
    const auto step = [&](const char* title) { Record(log, title); };

    ShowTab("Animate");
    AddClip("Walk");
    step("Add Clip");
    ClickAt(LibraryCell(0));
    ClickWith(LibraryCell(3), {kShift});
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3}), mPane->spriteSelection);
    // Ctrl toggles one cell: off, then on again at the end of the selection.
    ClickWith(LibraryCell(1), {kControl});
    EXPECT_EQ((std::vector<int32_t>{0, 2, 3}), mPane->spriteSelection);
    ClickWith(LibraryCell(1), {kControl});
    EXPECT_EQ((std::vector<int32_t>{0, 2, 3, 1}), mPane->spriteSelection);
    ASSERT_TRUE(ClickTimelineButton("Add Selected"));
    Frame(2);
    step("Add Frames");
    ASSERT_EQ(4, Tvr::GetFrameAnimationFrameCount(mObject, 0));
    EXPECT_FLOAT_EQ(0.06f, Tvr::GetFrameAnimationFrameHoldTime(mObject, 0, 3));
    // In selection order.
    Tvr::FrameAnimationRect added;
    EXPECT_EQ(36.0f, Tvr::GetFrameAnimationSequenceFrameRect(added, mObject, 0, 3).topLeftX);
    EXPECT_TRUE(mPane->spriteSelection.empty());

    // A second clip takes a sprite dropped from the library onto its track; one dropped on Walk between its
    // second and third frame goes in there.
    AddClip("Idle");
    step("Add Clip");
    ASSERT_EQ(2u, mPane->timeline.tracks.size());
    Drag(LibraryCell(4), ImVec2(FramePoint(0, 0).x, TrackTop(1) + 10.0f), 8);
    Frame(2);
    step("Add Frames");
    ASSERT_EQ(1, Tvr::GetFrameAnimationFrameCount(mObject, 1));
    const ImVec2 between(mPane->timeline.TimeToScreen(0.12f), TrackTop(0) + 10.0f);
    Drag(LibraryCell(5), between, 8);
    Frame(2);
    step("Add Frames");
    ASSERT_EQ(5, Tvr::GetFrameAnimationFrameCount(mObject, 0));
    Tvr::FrameAnimationRect rect;
    // The third frame is the second row's second block.
    EXPECT_EQ(36.0f, Tvr::GetFrameAnimationSequenceFrameRect(rect, mObject, 0, 2).topLeftX);
    EXPECT_EQ(36.0f, Tvr::GetFrameAnimationSequenceFrameRect(rect, mObject, 0, 2).topLeftY);

    // The Frame popup: a length for the first frame, then that length for every frame of the clip.
    MouseMove(FramePoint(0, 0).x, FramePoint(0, 0).y);
    ClickAt(FramePoint(0, 0));
    MouseButton(FramePoint(0, 0).x, FramePoint(0, 0).y, true, 1);
    MouseButton(FramePoint(0, 0).x, FramePoint(0, 0).y, false, 1);
    Frame(2);
    ASSERT_NE(nullptr, TopPopup());
    ASSERT_TRUE(ClickInPopup("##_frameLength", 110.0f));
    TypeText("0.25");
    Key(0x0D, true);
    Key(0x0D, false);
    Frame(2);
    step("Change Frame Length");
    EXPECT_FLOAT_EQ(0.25f, Tvr::GetFrameAnimationFrameHoldTime(mObject, 0, 0));
    ASSERT_TRUE(ClickNthInPopup(0, 20.0f)) << "Apply to All Frames";
    Frame(2);
    step("Change Frame Lengths");
    EXPECT_FLOAT_EQ(0.25f, Tvr::GetFrameAnimationFrameHoldTime(mObject, 0, 4));
    Tvr::FrameAnimationSequenceInfo walk;
    EXPECT_NEAR(1.25f, Tvr::GetFrameAnimationSequenceInfo(walk, mObject, 0).length, 1e-5f);

    // An event by a double click on Walk's event row, then its type in the properties box.
    // Fitted to the clip first: the new clip's zoom showed only two frame times.
    ASSERT_TRUE(ClickTimelineButton((Icons::Icon(0xF065) + "##_fit").c_str()));
    Frame(40);
    DoubleClick(ImVec2(mPane->timeline.TimeToScreen(0.3f), EventRowY(0)));
    step("Add Event");
    ASSERT_EQ(1, Tvr::GetFrameAnimationEventCount(mObject, 0));
    Tvr::FrameAnimationEventInfo event;
    EXPECT_NEAR(0.3f, Tvr::GetFrameAnimationEvent(event, mObject, 0, 0).time, 0.01f);
    EXPECT_EQ((std::vector<int32_t>{0}), mPane->eventSelection);

    // The badge's Play Mode popup makes Walk loop.
    const float badgeX = mPane->timeline.TimeToScreen(1.25f) + 8.0f + mPane->timeline.trackHeight * 0.5f;
    ClickAt(ImVec2(badgeX, TrackTop(0) + 10.0f));
    Frame(2);
    ASSERT_TRUE(ClickNthInPopup(1, 30.0f)) << "Loop";
    Frame(2);
    step("Change Loop Type");
    EXPECT_EQ(1, Tvr::GetFrameAnimationSequenceInfo(walk, mObject, 0).playMode);

    // A double click on Idle's name renames it.
    ImGuiWindow* child = PaneChild("TimeLine_Child");
    DoubleClick(ImVec2(child->DC.CursorStartPos.x + 50.0f, TrackTop(1) + 10.0f));
    ASSERT_EQ(1, mPane->timeline.renamingTrack);
    Frame();
    Chord({kControl}, 0x41);
    // Backspace and Delete edit the name, not the clip's frames.
    Key(0x08, true);
    Key(0x08, false);
    Key(0x2E, true);
    Key(0x2E, false);
    EXPECT_EQ(5, Tvr::GetFrameAnimationFrameCount(mObject, 0));
    TypeText("Rest");
    Key(0x0D, true);
    Key(0x0D, false);
    Frame(2);
    step("Rename Clip");
    EXPECT_STREQ("Rest", Tvr::GetFrameAnimationSequenceInfo(walk, mObject, 1).name);

    // The focused frame goes with the Delete key; the others stay end to end.
    ClickAt(FramePoint(0, 1));
    Frame();
    Key(0x2E, true);
    Key(0x2E, false);
    Frame(2);
    step("Delete Frame");
    ASSERT_EQ(4, Tvr::GetFrameAnimationFrameCount(mObject, 0));
    EXPECT_NEAR(1.0f, Tvr::GetFrameAnimationSequenceInfo(walk, mObject, 0).length, 1e-5f);

    // Undo takes each step back exactly, redo brings each again.
    UndoLog(log, true);
    EXPECT_EQ(2u, mPane->timeline.tracks.size());
}

// The Sprites tab's tools and commands, each one undo step that undo takes back exactly.
TEST_F(AnimationEditorPaneTest, SpriteToolsEditTheLibraryInUndoableSteps)
{
    EditLog log = StartLog([this] { return Library(); });
    const auto step = [&](const char* title) { Record(log, title); };
    ASSERT_GE(mPane->canvas.zoom, 1.0f);

    // Select a block and delete it with the keyboard.
    ClickAt(SheetPoint(16, 16));
    EXPECT_EQ((std::vector<int32_t>{0}), mPane->spriteSelection);
    Key(0x2E, true);
    Key(0x2E, false);
    Frame();
    step("Delete Sprites");
    ASSERT_EQ(7u, mPane->slicer.Sprites().size());

    // A rectangle drawn from above and left of the sheet starts at (0, 0) and takes in the block it touches.
    ClickAt(PaletteControl(AnimationEditorPane::kDraw));
    EXPECT_EQ(AnimationEditorPane::kDraw, mPane->tool);
    Drag(SheetPoint(-4, -4), SheetPoint(40, 20));
    step("Draw Sprite");
    EXPECT_EQ("0,0 60x28;", Library().substr(0, 10));

    // Split it at x 30: the tool goes back to Select.
    ClickAt(PaletteControl(AnimationEditorPane::kSplit));
    MouseMove(SheetPoint(30.5f, 10).x, SheetPoint(30.5f, 10).y);
    ClickAt(SheetPoint(30.5f, 10));
    step("Split Sprite");
    EXPECT_EQ("0,0 30x28;30,0 30x28;", Library().substr(0, 21));
    EXPECT_EQ(AnimationEditorPane::kSelect, mPane->tool);

    // A rubber band over the lower row selects its four blocks; Merge makes one of them.
    Drag(SheetPoint(1, 33), SheetPoint(127, 62));
    EXPECT_EQ(4u, mPane->spriteSelection.size());
    ClickAt(PaletteControl(4));
    step("Merge Sprites");
    EXPECT_NE(std::string::npos, Library().find("4,36 120x24;"));

    // Cut... by a fixed size of 32 x 32: eight cells.
    ClickAt(PaletteControl(6));
    Frame(2);
    ImGuiWindow* alert = ImGui::FindWindowByName("Alert");
    ASSERT_NE(nullptr, alert);
    ImVec2 combo;
    ASSERT_TRUE(Find(ImHashStr("##_cutMethod", 0, alert->ID), ImVec2(alert->Pos.x + 140.0f, alert->Pos.y),
                     ImVec2(alert->Pos.x + 140.0f, alert->Pos.y + alert->Size.y), combo, 3.0f));
    ClickAt(combo);
    Frame();
    ASSERT_TRUE(ClickNthInPopup(1, 20.0f)) << "Fixed Size";
    EXPECT_EQ(AnimationEditorPane::kCutFixedSize, mPane->cutMethod);
    ImVec2 width;
    ASSERT_TRUE(Find(ImHashStr("##_cutWidth", 0, alert->ID), ImVec2(combo.x, combo.y + 8.0f),
                     ImVec2(combo.x, alert->Pos.y + alert->Size.y), width, 3.0f));
    ClickAt(width);
    TypeText("32");
    ImVec2 height;
    ASSERT_TRUE(Find(ImHashStr("##_cutHeight", 0, alert->ID), ImVec2(width.x + 60.0f, width.y),
                     ImVec2(alert->Pos.x + alert->Size.x, width.y), height, 3.0f));
    ClickAt(height);
    TypeText("32");
    ClickAt(AlertButton(0));
    Frame(2);
    step("Cut Sprites");
    EXPECT_EQ("0,0 32x32;32,0 32x32;64,0 32x32;96,0 32x32;0,32 32x32;32,32 32x32;64,32 32x32;96,32 32x32;", Library());

    UndoLog(log, false);
}

// A cell so small that the sheet would become more sprites than the canvas can show is refused with a
// message, and the library stays.
TEST_F(AnimationEditorPaneTest, AFixedCutOfTooManyCellsIsRefused)
{
    const std::string before = Library();
    const int32_t steps = Undo()->GetCheckpointCount();
    mPane->cutMethod = AnimationEditorPane::kCutFixedSize;
    mPane->cutWidth = 0;
    mPane->cutHeight = 0;
    AnimationEditorPane big(mObject);
    std::vector<uint8_t> pixels(size_t(300) * 300 * 4, 255);
    big.slicer.SetImage(pixels.data(), 300, 300);
    big.slicer.SetSprites({});
    big.cutMethod = AnimationEditorPane::kCutFixedSize;
    big.CutSprites();
    EXPECT_TRUE(big.slicer.Sprites().empty());
    EXPECT_EQ("Too many sprites", EditorShell::Get().GetAlert()->message);
    // 128 x 64 cells of one pixel are within bounds: a new pane's cell size of 0 cuts single pixels.
    mPane->CutSprites();
    Frame(2);
    EXPECT_EQ(size_t(128) * 64, mPane->slicer.Sprites().size());
    EXPECT_EQ(steps + 1, Undo()->GetCheckpointCount());
    Undo()->Undo();
    Frame(2);
    EXPECT_EQ(before, Library());
}

// Playing follows the component's clock; stopped, the playhead drives the preview. A Ping Pong clip of holds
// 0.1, 0.2 and 0.1 has a cycle of 0.6 s: at 0.55 s the playhead stands at 0.15. Emptying the clip while it
// plays leaves nothing to show and nothing broken.
TEST_F(AnimationEditorPaneTest, PreviewPlaysAndSurvivesItsClipBeingEmptied)
{
    const int32_t clip = MakeClip("Bounce", {0.1f, 0.2f, 0.1f});
    ShowTab("Animate");
    ASSERT_EQ(0, mPane->currentClip);
    Tvr::SetFrameAnimationSequencePlayMode(mObject, clip, 2);
    ASSERT_TRUE(ClickTimelineButton((Icons::Icon(0xF04B) + "##_play").c_str()));
    Frame(5);
    Tvr::FrameAnimationInfo info;
    EXPECT_TRUE(Tvr::GetFrameAnimationInfo(info, mObject).playing);
    EXPECT_TRUE(mPane->playing);
    Tvr::SetFrameAnimationTime(mObject, 0.55f);
    Tvr::StopFrameAnimation(mObject);
    Frame();
    EXPECT_NEAR(0.15f, mPane->timeline.playhead, 0.02f);

    // Stopped: scrubbing the ruler changes the preview's frame.
    const float rulerY = PaneChild("TimeLine_Child")->DC.CursorStartPos.y + 30.0f;
    ClickAt(ImVec2(mPane->timeline.TimeToScreen(0.2f), rulerY));
    Frame(2);
    EXPECT_NEAR(0.2f, mPane->timeline.playhead, 0.02f);
    EXPECT_EQ(1, Tvr::GetFrameAnimationCurrentFrame(mObject));
    ClickAt(ImVec2(mPane->timeline.TimeToScreen(0.35f), rulerY));
    Frame(2);
    EXPECT_EQ(2, Tvr::GetFrameAnimationCurrentFrame(mObject));

    // Played again, its frames deleted one by one with the keyboard while it runs.
    ASSERT_TRUE(ClickTimelineButton((Icons::Icon(0xF04B) + "##_play").c_str()));
    Frame(3);
    for (int i = 0; i < 3; ++i)
    {
        // Each removal fits the time line to what is left: the zoom eases there first. The playhead runs on
        // the real clock: on a loaded machine it can reach the frame between the pick of a point and the
        // click, which then lands on the playhead; the click is tried again then.
        Frame(40);
        const int32_t before = Tvr::GetFrameAnimationFrameCount(mObject, clip);
        for (int attempt = 0; attempt < 5 && Tvr::GetFrameAnimationFrameCount(mObject, clip) == before; ++attempt)
        {
            ClickAt(FramePointAwayFromPlayhead(0, 0));
            Key(0x2E, true);
            Key(0x2E, false);
            Frame(2);
        }
        ASSERT_EQ(before - 1, Tvr::GetFrameAnimationFrameCount(mObject, clip));
    }
    EXPECT_EQ(0, Tvr::GetFrameAnimationFrameCount(mObject, clip));
    Frame(10);
    EXPECT_EQ(-1, Tvr::GetFrameAnimationCurrentFrame(mObject));
    EXPECT_TRUE(mPane->timeline.tracks[0].rows.at(0).items.empty());
    EXPECT_GE(mPane->timeline.playhead, 0.0f);
}

// A whole pivot drag in the preview is one "Move Pivot" step, recorded when the button is released; "Reset
// Position" then shows and puts the frame back, and hides while the clip plays.
TEST_F(AnimationEditorPaneTest, PivotDragIsOneStepAndResetPositionPutsItBack)
{
    // Long holds: the preview plays in real time, and a short clip could end between two frames of a busy
    // machine, showing the button again before the test looks.
    MakeClip("Walk", {30.0f, 30.0f});
    ShowTab("Animate");
    ImGuiWindow* preview = PaneChild("Preview_Child");
    ASSERT_NE(nullptr, preview);
    const ImVec2 centre = preview->Rect().GetCenter();
    const int32_t steps = Undo()->GetCheckpointCount();
    MouseMove(centre.x, centre.y);
    MouseButton(centre.x, centre.y, true);
    for (int i = 1; i <= 10; ++i)
    {
        MouseMove(centre.x + 3.0f * float(i), centre.y + 2.0f * float(i));
    }
    EXPECT_EQ(steps, Undo()->GetCheckpointCount()) << "nothing is recorded while the button is held";
    MouseButton(centre.x + 30.0f, centre.y + 20.0f, false);
    Frame(2);
    EXPECT_EQ(steps + 1, Undo()->GetCheckpointCount());
    EXPECT_EQ("Move Pivot", UndoTitle());
    Tvr::FrameAnimationRect rect;
    Tvr::GetFrameAnimationSequenceFrameRect(rect, mObject, 0, 0);
    // The preview's scale fits the 24-pixel frames into the area.
    const float scale = std::min(preview->ContentRegionRect.GetWidth(), preview->ContentRegionRect.GetHeight()) / 24.0f;
    EXPECT_NEAR(30.0f / scale, rect.pivotX, 0.2f);
    EXPECT_NEAR(20.0f / scale, rect.pivotY, 0.2f);

    const ImVec2 corner = preview->Rect().Max;
    ImVec2 reset;
    ASSERT_TRUE(Find(ImHashStr("Reset Position", 0, preview->ID), ImVec2(corner.x - 12.0f, corner.y - 12.0f),
                     ImVec2(corner.x - 60.0f, corner.y - 12.0f), reset, 3.0f));
    ClickAt(reset);
    Frame(2);
    EXPECT_EQ("Reset Pivot", UndoTitle());
    EXPECT_EQ(0.0f, Tvr::GetFrameAnimationSequenceFrameRect(rect, mObject, 0, 0).pivotX);

    Undo()->Undo();
    Frame(2);
    ASSERT_TRUE(ClickTimelineButton((Icons::Icon(0xF04B) + "##_play").c_str()));
    Frame(3);
    ImVec2 ignored;
    EXPECT_FALSE(Find(ImHashStr("Reset Position", 0, preview->ID), ImVec2(corner.x - 12.0f, corner.y - 12.0f),
                      ImVec2(corner.x - 60.0f, corner.y - 12.0f), ignored, 6.0f));
}

// An event on a frame that is then deleted stays where it was in time; undo brings the frame back.
TEST_F(AnimationEditorPaneTest, DeletingTheFrameUnderAnEventKeepsTheEvent)
{
    MakeClip("Walk", {0.2f, 0.2f, 0.2f});
    Tvr::AddFrameAnimationEvent(mObject, 0, 1, 0.3f);
    ShowTab("Animate");
    Frame(40);
    mPane->CommitSprites();
    const std::string before = State();
    ClickAt(FramePointAwayFromPlayhead(0, 1));
    Key(0x2E, true);
    Key(0x2E, false);
    Frame(2);
    EXPECT_EQ("Delete Frame", UndoTitle());
    EXPECT_EQ(2, Tvr::GetFrameAnimationFrameCount(mObject, 0));
    ASSERT_EQ(1, Tvr::GetFrameAnimationEventCount(mObject, 0));
    Tvr::FrameAnimationEventInfo event;
    EXPECT_FLOAT_EQ(0.3f, Tvr::GetFrameAnimationEvent(event, mObject, 0, 0).time);
    Frame(5);
    Undo()->Undo();
    Frame(2);
    EXPECT_EQ(before, State());
    EXPECT_EQ(3u, mPane->timeline.tracks[0].rows.at(0).items.size());
}

// Two editors open at once on two objects: each has its own window, library, selection and clips, and a
// drag held in one is not cut short by the other's frame.
TEST_F(AnimationEditorPaneTest, TwoEditorsOnTwoObjectsDoNotShareState)
{
    const uint64_t second = AddSheetObject();
    ASSERT_NE(0u, second);
    AnimationEditorPane* other = AnimationEditorPane::Open(second);
    ASSERT_NE(mPane, other);
    EXPECT_EQ(mPane, AnimationEditorPane::Open(mObject)) << "one editor per object";
    Frame(3);
    ASSERT_NE(PaneWindow(), Window(other->title));
    EXPECT_TRUE(WindowActive(other->title));

    // Move the second window away so that both can be used.
    ImGui::SetWindowPos(other->title, ImVec2(700.0f, 0.0f));
    Frame(2);
    ClickAt(SheetPoint(16, 16));
    EXPECT_EQ((std::vector<int32_t>{0}), mPane->spriteSelection);
    EXPECT_TRUE(other->spriteSelection.empty());

    MakeClip("Walk", {0.2f, 0.2f});
    EXPECT_EQ(1u, mPane->timeline.tracks.size());
    EXPECT_TRUE(other->timeline.tracks.empty());
    Tvr::FrameAnimationInfo info;
    EXPECT_EQ(0, Tvr::GetFrameAnimationInfo(info, second).sequenceCount);

    ShowTab("Animate");
    ImGuiWindow* preview = PaneChild("Preview_Child");
    ASSERT_NE(nullptr, preview);
    const ImVec2 centre = preview->Rect().GetCenter();
    const int32_t steps = Undo()->GetCheckpointCount();
    MouseMove(centre.x, centre.y);
    MouseButton(centre.x, centre.y, true);
    for (int i = 1; i <= 5; ++i)
    {
        MouseMove(centre.x + 4.0f * float(i), centre.y);
    }
    EXPECT_EQ(steps, Undo()->GetCheckpointCount());
    MouseButton(centre.x + 20.0f, centre.y, false);
    Frame(2);
    EXPECT_EQ(steps + 1, Undo()->GetCheckpointCount());

    // Closed and reopened, an editor keeps its tool, zoom and selection.
    mPane->tool = AnimationEditorPane::kSplit;
    const float zoom = mPane->canvas.zoom;
    mPane->windowOpen = false;
    Frame(2);
    EXPECT_FALSE(WindowActive(mPane->title));
    EXPECT_EQ(mPane, AnimationEditorPane::Open(mObject));
    Frame(2);
    EXPECT_TRUE(WindowActive(mPane->title));
    EXPECT_EQ(AnimationEditorPane::kSplit, mPane->tool);
    EXPECT_EQ(zoom, mPane->canvas.zoom);
    EXPECT_EQ((std::vector<int32_t>{0}), mPane->spriteSelection);
}

// Removing the component while the editor is open closes the editor without a step of its own.
TEST_F(AnimationEditorPaneTest, RemovingTheComponentClosesTheEditor)
{
    MakeClip("Walk", {0.2f});
    int32_t component = -1;
    for (int32_t i = 0; i < Tvr::GetObjectInfo(mObject).componentCount; ++i)
    {
        const StructDescription* description = Tvr::GetObjectComponentDescription(mObject, i);
        if (description != nullptr && description->typeIdentifier == Tvr::MakeTypeID("FRAN"))
        {
            component = i;
        }
    }
    ASSERT_GE(component, 0);
    Tvr::DeleteComponent(mObject, component);
    const int32_t steps = Undo()->GetCheckpointCount();
    Frame(3);
    EXPECT_FALSE(mPane->windowOpen);
    EXPECT_FALSE(WindowActive(mPane->title));
    EXPECT_EQ(steps, Undo()->GetCheckpointCount());
}

// Duplicated clips take the next free number; deleting the last clip also removes every frame rectangle;
// sprites dropped below the tracks ask for a new clip, and cancelling forgets them.
TEST_F(AnimationEditorPaneTest, DuplicateDeleteAndDropBelowTheTracks)
{
    MakeClip("Idle", {0.1f, 0.1f});
    ShowTab("Animate");
    // Sprites dropped below the last track: the Add Clip dialog, cancelled.
    const int32_t steps = Undo()->GetCheckpointCount();
    ImGuiWindow* child = PaneChild("TimeLine_Child");
    Drag(LibraryCell(6), ImVec2(child->Pos.x + 300.0f, child->Pos.y + child->Size.y - 20.0f), 8);
    Frame(2);
    ASSERT_NE(nullptr, ImGui::FindWindowByName("Alert"));
    EXPECT_TRUE(mPane->addPending);
    EXPECT_EQ((std::vector<int32_t>{6}), mPane->pendingSprites);
    ClickAt(AlertButton(1));
    Frame(2);
    EXPECT_FALSE(mPane->addPending);
    EXPECT_TRUE(mPane->pendingSprites.empty());
    EXPECT_EQ(steps, Undo()->GetCheckpointCount());

    std::vector<std::string> names;
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(ClickTimelineButton("Duplicate Clip"));
        Frame();
        EXPECT_EQ("Duplicate Clip", UndoTitle());
    }
    Tvr::RenameFrameAnimationSequence(mObject, 0, "Run2");
    Tvr::SetFrameAnimationCurrentSequence(mObject, 0);
    Frame(2);
    ASSERT_TRUE(ClickTimelineButton("Duplicate Clip"));
    Frame();
    Tvr::FrameAnimationInfo info;
    for (int32_t i = 0; i < Tvr::GetFrameAnimationInfo(info, mObject).sequenceCount; ++i)
    {
        Tvr::FrameAnimationSequenceInfo sequence;
        names.emplace_back(Tvr::GetFrameAnimationSequenceInfo(sequence, mObject, i).name);
    }
    EXPECT_EQ((std::vector<std::string>{"Run2", "Idle 2", "Idle 3", "Run3"}), names);
    EXPECT_EQ(2, Tvr::GetFrameAnimationFrameCount(mObject, 3));

    for (int i = 0; i < 4; ++i)
    {
        ASSERT_TRUE(ClickTimelineButton("Delete Clip"));
        Frame();
    }
    EXPECT_EQ(0, Tvr::GetFrameAnimationInfo(info, mObject).sequenceCount);
    EXPECT_EQ(0, Tvr::GetFrameAnimationFrameRectCount(mObject));
    EXPECT_TRUE(mPane->timeline.tracks.empty());
    EXPECT_EQ(-1, mPane->currentClip);
}

// Each panel of the editor against its golden picture: the sheet with a selected sprite and the palette,
// the preview, the library and the time line of two clips with an event.
TEST_F(AnimationEditorPaneTest, PanelGoldens)
{
    MakeClip("Walk", {0.2f, 0.2f, 0.2f, 0.2f});
    Tvr::SetFrameAnimationSequencePlayMode(mObject, 0, 1);
    Tvr::AddFrameAnimationEvent(mObject, 0, 1, 0.3f);
    MakeClip("Jump", {0.3f, 0.1f});
    // The preview shows the faint frames behind the first, moved by its pivot.
    Tvr::FrameAnimationRect rect;
    Tvr::GetFrameAnimationSequenceFrameRect(rect, mObject, 0, 0);
    rect.pivotX = 8.0f;
    Tvr::SetFrameAnimationSequenceFrameRect(mObject, 0, 0, rect);
    mPane->onionSkin = true;
    Tvr::SetFrameAnimationCurrentSequence(mObject, 0);
    Frame(3);
    ClickAt(SheetPoint(48, 16));
    MouseMove(5.0f, 5.0f);
    Frame(2);
    ImGuiWindow* sheet = PaneChild("Sprite Sheet");
    ASSERT_NE(nullptr, sheet);
    EXPECT_TRUE(PaneMatchesGolden(sheet->Name, "animation_editor_sheet"));

    ShowTab("Animate");
    // The view has eased to the fitted zoom.
    Frame(60);
    for (const auto& [child, golden] :
         {std::pair{"Preview", "animation_editor_preview"}, std::pair{"Sprite Library", "animation_editor_library"},
          std::pair{"Timeline##AnimEditorTimeline", "animation_editor_timeline"}})
    {
        ImGuiWindow* window = PaneChild(child);
        ASSERT_NE(nullptr, window) << child;
        EXPECT_TRUE(PaneMatchesGolden(window->Name, golden)) << child;
    }
}

// An object whose image has no picture (its file missing or damaged): the editor opens without a sheet or
// sprites, both tabs draw, and cutting finds nothing.
TEST_F(AnimationEditorPaneTest, ASheetThatDoesNotLoadLeavesAnEmptyLibrary)
{
    const uint64_t bare = Tvr::CreateEmptyObject();
    Tvr::ComponentCatalogue catalogue;
    Tvr::GetComponentTypeList(catalogue);
    for (int32_t i = 0; i < catalogue.count; ++i)
    {
        if (std::string(catalogue.names[i]) == "Image" || std::string(catalogue.names[i]) == "Sprite Animation")
        {
            ASSERT_TRUE(Tvr::AddComponentToObject(bare, catalogue.typeIdentifiers[i]));
        }
    }
    ASSERT_TRUE(Tvr::HasFrameAnimationComponent(bare));
    AnimationEditorPane* pane = AnimationEditorPane::Open(bare);
    ASSERT_NE(mPane, pane);
    Frame(3);
    EXPECT_FALSE(pane->slicer.HasImage());
    EXPECT_TRUE(pane->slicer.Sprites().empty());
    pane->CutSprites();
    pane->cutMethod = AnimationEditorPane::kCutFixedSize;
    pane->CutSprites();
    Frame(2);
    EXPECT_TRUE(pane->slicer.Sprites().empty());
    EXPECT_TRUE(WindowActive(pane->title));
}

// Events: chosen by a click, edited in their properties box, moved by a drag and deleted with the keyboard;
// a frame dragged onto another clip moves there. Each is one step.
TEST_F(AnimationEditorPaneTest, EventsAndFramesChangeByTheMouseAndKeys)
{
    MakeClip("Walk", {0.25f, 0.25f, 0.25f, 0.25f});
    Tvr::AddFrameAnimationEvent(mObject, 0, 0, 0.4f);
    MakeClip("Idle", {0.5f});
    Tvr::SetFrameAnimationCurrentSequence(mObject, 0);
    ShowTab("Animate");
    ASSERT_EQ(2u, mPane->timeline.tracks.size());
    ASSERT_TRUE(ClickTimelineButton((Icons::Icon(Icons::kExpand) + "##_fit").c_str()));
    Frame(40);

    const ImVec2 marker(mPane->timeline.TimeToScreen(0.4f), EventRowY(0));
    ClickAt(marker);
    Frame(2);
    ASSERT_EQ((std::vector<int32_t>{0}), mPane->eventSelection);
    ImGuiWindow* box = PaneChild("##_eventProperties");
    ASSERT_NE(nullptr, box);
    // The Type row's choice, the first item down the box's value column.
    ImVec2 at;
    for (at = ImVec2(box->Pos.x + 200.0f, box->Pos.y + 4.0f); at.y < box->Pos.y + box->Size.y; at.y += 3.0f)
    {
        MouseMove(at.x, at.y);
        if (ImGui::GetCurrentContext()->HoveredId != 0)
        {
            break;
        }
    }
    ClickAt(ImVec2(at.x, at.y + 3.0f));
    Frame();
    ASSERT_TRUE(ClickNthInPopup(1, 20.0f)) << "Named Trigger";
    Frame(2);
    EXPECT_EQ("Change Event", UndoTitle());
    Tvr::FrameAnimationEventInfo event;
    EXPECT_EQ(1, Tvr::GetFrameAnimationEvent(event, mObject, 0, 0).type);

    // Dragged by a tenth of a second.
    const ImVec2 from(mPane->timeline.TimeToScreen(0.4f), EventRowY(0));
    Drag(from, ImVec2(from.x + 0.1f * mPane->timeline.zoomUsed, from.y), 6);
    Frame(2);
    EXPECT_EQ("Move Event", UndoTitle());
    EXPECT_NEAR(0.5f, Tvr::GetFrameAnimationEvent(event, mObject, 0, 0).time, 0.02f);
    ClickAt(ImVec2(mPane->timeline.TimeToScreen(Tvr::GetFrameAnimationEvent(event, mObject, 0, 0).time), EventRowY(0)));
    Key(0x2E, true);
    Key(0x2E, false);
    Frame(2);
    EXPECT_EQ("Delete Events", UndoTitle());
    EXPECT_EQ(0, Tvr::GetFrameAnimationEventCount(mObject, 0));

    // Walk's last frame dragged onto Idle, after its frame.
    Frame(20);
    Drag(FramePointAwayFromPlayhead(0, 3), ImVec2(mPane->timeline.TimeToScreen(0.45f), TrackTop(1) + 14.0f), 8);
    Frame(2);
    EXPECT_EQ("Move Frame", UndoTitle());
    EXPECT_EQ(3, Tvr::GetFrameAnimationFrameCount(mObject, 0));
    EXPECT_EQ(2, Tvr::GetFrameAnimationFrameCount(mObject, 1));
    Tvr::FrameAnimationRect rect;
    EXPECT_EQ(100.0f, Tvr::GetFrameAnimationSequenceFrameRect(rect, mObject, 1, 1).topLeftX);
}

// An editor opened on a component with a current clip and frames but no sprite records takes the frames'
// rectangles as its library instead of cutting the sheet.
TEST_F(AnimationEditorPaneTest, FramesWithoutSpriteRecordsBecomeTheLibrary)
{
    const uint64_t second = AddSheetObject();
    ASSERT_NE(0u, second);
    MakeClip("Walk", {0.1f, 0.1f}, second);
    Tvr::SetFrameAnimationCurrentSequence(second, 0);
    ASSERT_EQ(0, Tvr::GetFrameAnimationSpriteCount(second));
    AnimationEditorPane* pane = AnimationEditorPane::Open(second);
    Frame(2);
    ASSERT_EQ(2u, pane->slicer.Sprites().size());
    EXPECT_EQ(36, pane->slicer.Sprites()[1].x);
    EXPECT_EQ(24, pane->slicer.Sprites()[1].width);
}

namespace
{
std::string Text(const ImVec2& v)
{
    return std::to_string(v.x) + "," + std::to_string(v.y);
}

// The Animate tab's arrangement as it opens: split from the top at a half, the upper part from the left at
// 0.36; Preview upper left, Sprite Library upper right, Timeline below, each alone in its stack.
void ExpectDefaultAnimateLayout(const DockHost& host)
{
    const DockHost::Node* root = host.FindNode(host.GetRootId());
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(DockHost::SplitY, root->split);
    EXPECT_FLOAT_EQ(0.5f, root->ratio);
    const DockHost::Node* upper = host.FindNode(root->children[0]);
    ASSERT_NE(nullptr, upper);
    EXPECT_EQ(DockHost::SplitX, upper->split);
    EXPECT_FLOAT_EQ(0.36f, upper->ratio);
    const auto windows = [&host](uint32_t id) { return host.FindNode(id)->windows; };
    EXPECT_EQ(std::vector<std::string>{AnimationEditorPane::kPreviewPanel}, windows(upper->children[0]));
    EXPECT_EQ(std::vector<std::string>{AnimationEditorPane::kLibraryPanel}, windows(upper->children[1]));
    EXPECT_EQ(std::vector<std::string>{AnimationEditorPane::kTimelinePanel}, windows(root->children[1]));
    EXPECT_EQ(0u, host.GetCentralNodeId());
}
} // namespace

// The panels are a dock space of their own inside the window: each panel a child of the window over its stack,
// below the stack's tab; the sheet fills the Sprites tab with no tab bar over it.
TEST_F(AnimationEditorPaneTest, ThePanelsOpenInTheirDefaultDockLayout)
{
    const DockHost& sprites = mPane->spritesDock;
    const DockHost::Node* sheet = sprites.FindNode(sprites.GetWindowNode(AnimationEditorPane::kSheetPanel));
    ASSERT_NE(nullptr, sheet);
    EXPECT_EQ(sprites.GetRootId(), sheet->id);
    ASSERT_NE(nullptr, PaneChild("Sprite Sheet"));
    EXPECT_EQ(Text(sheet->rect.Min), Text(PaneChild("Sprite Sheet")->Pos)) << "no tab bar over the sheet";
    EXPECT_EQ(Text(sheet->rect.GetSize()), Text(PaneChild("Sprite Sheet")->Size));

    ShowTab("Animate");
    const DockHost& host = mPane->animateDock;
    ExpectDefaultAnimateLayout(host);
    const ImRect window = PaneWindow()->InnerRect;
    for (const char* panel :
         {AnimationEditorPane::kPreviewPanel, AnimationEditorPane::kLibraryPanel, AnimationEditorPane::kTimelinePanel})
    {
        SCOPED_TRACE(panel);
        const DockHost::Node* leaf = host.FindNode(host.GetWindowNode(panel));
        ImGuiWindow* child = PaneChild(panel);
        ASSERT_NE(nullptr, child);
        EXPECT_EQ(Text(leaf->contentRect.Min), Text(child->Pos));
        EXPECT_EQ(Text(leaf->contentRect.GetSize()), Text(child->Size));
        EXPECT_NEAR(leaf->rect.Min.y + ImGui::GetFrameHeight(), child->Pos.y, 0.5f) << "below its tab";
        EXPECT_TRUE(window.Contains(leaf->rect));
    }
    ImVec2 tab;
    EXPECT_TRUE(TabCenter(AnimationEditorPane::kPreviewPanel, tab));
}

// The author rearranges the Animate tab's panels as the main dock space's: the splitter between the upper
// panels and the time line dragged, the Sprite Library's tab dropped on the time line's right side, the
// preview's tab let go over the library's stack. The arrangement is written to the layout file under its own
// name and a new editor after a restart opens with it; a layout file without that section, or with a damaged
// one, gives the default arrangement.
TEST_F(AnimationEditorPaneTest, TheAnimatePanelsAreRearrangedAndTheLayoutIsKept)
{
    ShowTab("Animate");
    DockHost& host = mPane->animateDock;
    const DockHost::Node* root = host.FindNode(host.GetRootId());
    const DockHost::Node* timeline = host.FindNode(host.GetWindowNode(AnimationEditorPane::kTimelinePanel));
    const float before = timeline->rect.GetHeight();
    const ImVec2 splitter(root->rect.GetCenter().x, timeline->rect.Min.y - DockHost::kSplitterSize * 0.5f);
    Drag(splitter, ImVec2(splitter.x, splitter.y + 60.0f), 6);
    Frame();
    timeline = host.FindNode(host.GetWindowNode(AnimationEditorPane::kTimelinePanel));
    EXPECT_NEAR(before - 60.0f, timeline->rect.GetHeight(), 1.5f);
    EXPECT_NEAR(timeline->contentRect.Min.y, PaneChild(AnimationEditorPane::kTimelinePanel)->Pos.y, 0.5f);

    const uint32_t stack = timeline->id;
    ImVec2 tab;
    ASSERT_TRUE(TabCenter(AnimationEditorPane::kLibraryPanel, tab));
    ImVec2 right;
    bool found = false;
    for (const DockHost::DropTarget& target :
         host.GetDropTargets(AnimationEditorPane::kLibraryPanel, timeline->rect.GetCenter()))
    {
        if (!target.outer && target.dir == ImGuiDir_Right && target.node == stack)
        {
            right = target.marker.GetCenter();
            found = true;
        }
    }
    ASSERT_TRUE(found);
    Drag(tab, right, 8);
    Frame(2);
    const DockHost::Node* library = host.FindNode(host.GetWindowNode(AnimationEditorPane::kLibraryPanel));
    ASSERT_NE(nullptr, library);
    const DockHost::Node* split = host.FindNode(library->parent);
    ASSERT_NE(nullptr, split);
    EXPECT_EQ(stack, split->id) << "the time line's stack became the split";
    EXPECT_EQ(DockHost::SplitX, split->split);
    EXPECT_EQ(library->id, split->children[1]);
    // The stack the tab left gave its room to the preview, which now spans the upper part.
    const DockHost::Node* preview = host.FindNode(host.GetWindowNode(AnimationEditorPane::kPreviewPanel));
    EXPECT_EQ(host.GetRootId(), preview->parent);
    EXPECT_NEAR(host.FindNode(host.GetRootId())->rect.GetWidth(), preview->rect.GetWidth(), 0.5f);
    ImGuiWindow* cells = PaneChild("SpriteNav_Child");
    ASSERT_NE(nullptr, cells);
    EXPECT_TRUE(library->contentRect.Contains(cells->Rect()));
    // The library still works from its new place: a click selects a sprite.
    ClickAt(LibraryCell(2));
    EXPECT_EQ((std::vector<int32_t>{2}), mPane->spriteSelection);
    library = host.FindNode(host.GetWindowNode(AnimationEditorPane::kLibraryPanel));

    // The preview's tab let go over the library's stack, away from its drop targets, joins that stack as a tab.
    ASSERT_TRUE(TabCenter(AnimationEditorPane::kPreviewPanel, tab));
    Drag(tab, ImVec2(library->contentRect.Min.x + 20.0f, library->contentRect.Min.y + 40.0f), 8);
    Frame(2);
    library = host.FindNode(host.GetWindowNode(AnimationEditorPane::kLibraryPanel));
    EXPECT_EQ((std::vector<std::string>{AnimationEditorPane::kLibraryPanel, AnimationEditorPane::kPreviewPanel}),
              library->windows);
    EXPECT_EQ(AnimationEditorPane::kPreviewPanel, host.GetSelectedTab(library->id));
    EXPECT_EQ(DockHost::SplitX, host.FindNode(host.GetRootId())->split) << "the emptied upper stack gave way";
    ASSERT_NE(nullptr, PaneChild("Preview_Child"));
    EXPECT_EQ(nullptr, PaneChild("SpriteNav_Child")) << "one tab of a stack shows";

    const std::string arrangement = host.Serialize();
    Stop();
    std::string file;
    {
        std::ifstream in(LayoutFile());
        std::stringstream text;
        text << in.rdbuf();
        file = text.str();
    }
    const std::string section = std::string("[TavrelDock][") + AnimationEditorPane::kAnimateDock + "]\n";
    ASSERT_NE(std::string::npos, file.find(section + arrangement)) << file;
    EXPECT_NE(std::string::npos, file.find("[TavrelDock][Layout]")) << "the main layout is kept beside it";

    const auto reopen = [this]
    {
        Start(true, 1400, 900);
        EditorShell::Get().resetLayoutOnStart = false;
        Frame(2);
        mObject = AddSheetObject();
        ASSERT_NE(0u, mObject);
        mPane = AnimationEditorPane::Open(mObject);
        Frame(3);
        ShowTab("Animate");
    };
    reopen();
    EXPECT_EQ(arrangement, mPane->animateDock.Serialize());
    Stop();

    const size_t at = file.find(section);
    const size_t end = file.find("\n\n", at);
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"a file written before the section", std::string(file).erase(at, end + 2 - at)},
        {"a damaged section",
         std::string(file).replace(at + section.size(), end - at - section.size(), "Node=1 0 1 0.5 0\nTab=1 Preview")},
        {"a section without the time line",
         std::string(file).replace(at + section.size(), end - at - section.size(), "Node=1 0 0 0.5 0\nTab=1 Preview")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::ofstream(LayoutFile()) << c.text;
        reopen();
        ExpectDefaultAnimateLayout(mPane->animateDock);
        Stop();
    }
}

// A narrow time line still shows what the author works with: the fit button fits the whole clip and its
// play-mode badge after its last frame, and the clip buttons that do not fit beside the play controls go
// to the line below, inside the panel.
TEST_F(AnimationEditorPaneTest, ANarrowTimelineShowsTheFittedClipAndEveryButton)
{
    MakeClip("Walk", {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f});
    ShowTab("Animate");
    // The window as it opens, and narrower (wider, it would reach under the panes docked at the right).
    for (const float width : {680.0f, 450.0f, 330.0f})
    {
        SCOPED_TRACE(width);
        ImGui::SetWindowSize(PaneWindow()->Name, ImVec2(width, 600.0f));
        Frame(10);
        ASSERT_TRUE(ClickTimelineButton((Icons::Icon(Icons::kExpand) + "##_fit").c_str()));
        Frame(80);
        const TimelineWidget& timeline = mPane->timeline;
        ASSERT_NEAR(timeline.zoom, timeline.targetZoom, 0.1f);
        ImGuiWindow* child = PaneChild("TimeLine_Child");
        const float right = child->Pos.x + child->Size.x;
        const float end = timeline.TimeToScreen(0.8f);
        EXPECT_LT(end + 8.0f + timeline.trackHeight, right);
        // Not fitted by shrinking it to nothing: the clip takes most of the width.
        EXPECT_GT(end - timeline.TimeToScreen(0.0f), (right - timeline.TimeToScreen(0.0f)) * 0.5f);

        // What the mouse meets along the header line and the line below it; each button is met, and ends
        // before the panel's edge.
        ImGuiWindow* panel = PaneChild("Timeline##AnimEditorTimeline");
        const float line = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemSpacing.y;
        const float edge = panel->Pos.x + panel->Size.x - 3.0f;
        std::map<ImGuiID, float> rightmost;
        for (int row = 0; row < 2; ++row)
        {
            const float y = panel->DC.CursorStartPos.y + ImGui::GetFrameHeight() * 0.5f + line * float(row);
            for (float x = panel->Pos.x + 4.0f; x <= edge; x += 8.0f)
            {
                MouseMove(x, y);
                rightmost[ImGui::GetCurrentContext()->HoveredId] = x;
            }
        }
        for (const char* label : {"Add Clip", "Duplicate Clip", "Delete Clip"})
        {
            const auto met = rightmost.find(ImHashStr(label, 0, panel->ID));
            ASSERT_NE(met, rightmost.end()) << label;
            EXPECT_LT(met->second, edge - 7.0f) << label << " runs past the panel";
        }
    }
}
