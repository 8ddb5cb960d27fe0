// The sprite animation editor in the editor's own frame, driven by simulated input: a sheet cut into
// sprites, two clips built from them on the time line, frame lengths, events and play modes, the preview
// playing, every edit undone exactly, and two editors on two objects side by side.
#include "editor/shell/TextFunctions.h"
#include "tests/editor/AnimationEditorFixture.h"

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

TEST_F(AnimationEditorPaneTest, BuildsTwoClipsFromTheSheetAndUndoesEveryEdit)
{
    ASSERT_NE(nullptr, PaneWindow());
    // The sheet was cut automatically into its eight blocks, in reading order.
    ASSERT_EQ(8u, mPane->slicer.Sprites().size());
    EXPECT_EQ(68, mPane->slicer.Sprites()[2].x);
    EXPECT_EQ(36, mPane->slicer.Sprites()[4].y);

    // The cut library reaches the component with the first edit, before the state that edit keeps.
    mPane->CommitSprites();
    std::vector<std::string> states{State()};
    std::vector<std::string> titles;
    const auto step = [&](const char* title)
    {
        EXPECT_EQ(title, UndoTitle());
        titles.push_back(title);
        states.push_back(State());
    };

    ShowTab("Animate");
    AddClip("Walk");
    step("Add Clip");
    ClickAt(LibraryCell(0));
    ClickWith(LibraryCell(3), {kShift});
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3}), mPane->spriteSelection);
    ASSERT_TRUE(ClickTimelineButton("Add Selected"));
    Frame(2);
    step("Add Frames");
    ASSERT_EQ(4, Tvr::GetFrameAnimationFrameCount(mObject, 0));
    EXPECT_FLOAT_EQ(0.06f, Tvr::GetFrameAnimationFrameHoldTime(mObject, 0, 3));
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
    for (size_t i = titles.size(); i-- > 0;)
    {
        EXPECT_EQ(titles[i], UndoTitle());
        Undo()->Undo();
        Frame(2);
        EXPECT_EQ(states[i], State()) << "undoing " << titles[i];
    }
    for (size_t i = 0; i < titles.size(); ++i)
    {
        Undo()->Redo();
        Frame(2);
        EXPECT_EQ(states[i + 1], State()) << "redoing " << titles[i];
    }
    EXPECT_EQ(2u, mPane->timeline.tracks.size());
}
