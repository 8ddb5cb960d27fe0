// The time line widget in a form window, driven by simulated input: its zoom and scroll limits, edge and
// body drags (Alt holding items still), the playhead held inside the duration, and reordering frames.
#include "editor/panes/TimelineWidget.h"
#include "tests/editor/FieldFixture.h"

namespace
{
using namespace Tvr::Test;

class TimelineWidgetTest : public FieldFormTest
{
protected:
    void SetUp() override
    {
        FieldFormTest::SetUp();
        mWindowWidth = 700.0f;
        TimelineTrack track;
        TimelineRow frames;
        for (int i = 0; i < 3; ++i)
        {
            TimelineItem item;
            item.length = 0.5f;
            item.index = i;
            frames.items.push_back(item);
        }
        track.rows.emplace(TimelineRow::kFrameRow, frames);
        TimelineRow events;
        events.kind = TimelineRow::kEventRow;
        track.rows.emplace(TimelineRow::kEventRow, events);
        mWidget.tracks.push_back(track);
        mWidget.duration = 1.5f;
        mWidget.targetZoom = mWidget.zoom = 300.0f;
        mWidget.targetScrollX = mWidget.scrollX = 0.0f;
        mWidget.targetScrollY = mWidget.scrollY = 0.0f;
        Draw(3);
    }
    std::function<void()> Drawer()
    {
        return [this] { mWidget.Draw(); };
    }
    void Draw(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            Frame(Drawer());
        }
    }
    float Top() const { return ImGui::FindWindowByName("Form")->DC.CursorStartPos.y; }
    ImVec2 FrameAt(int i, float fraction) const
    {
        const TimelineItem& item = mWidget.tracks[0].rows.at(0).items[size_t(i)];
        return ImVec2(mWidget.TimeToScreen(item.start + item.length * fraction), Top() + 40.0f + 20.0f);
    }
    void DragFrom(ImVec2 from, ImVec2 to, bool alt = false)
    {
        ImGui::GetIO().KeyAlt = alt;
        Mouse(from);
        Draw();
        ImGui::GetIO().MouseDown[0] = true;
        Draw();
        for (int i = 1; i <= 5; ++i)
        {
            Mouse(ImVec2(from.x + (to.x - from.x) * float(i) / 5.0f, from.y + (to.y - from.y) * float(i) / 5.0f));
            Draw();
        }
        ImGui::GetIO().MouseDown[0] = false;
        Draw();
        ImGui::GetIO().KeyAlt = false;
    }
    void Wheel(ImVec2 at, float vertical, float horizontal, int times)
    {
        Mouse(at);
        for (int i = 0; i < times; ++i)
        {
            ImGui::GetIO().MouseWheel = vertical;
            ImGui::GetIO().MouseWheelH = horizontal;
            Draw();
        }
    }

    TimelineWidget mWidget;
};
} // namespace

TEST_F(TimelineWidgetTest, ZoomAndScrollStayWithinTheirLimits)
{
    const ImVec2 ruler(mWidget.TimeToScreen(0.7f), Top() + 20.0f);
    Wheel(ruler, 1.0f, 0.0f, 60);
    EXPECT_FLOAT_EQ(TimelineWidget::kMaxZoom, mWidget.targetZoom);
    Wheel(ruler, -1.0f, 0.0f, 120);
    // The whole duration never narrower than half the visible width.
    EXPECT_NEAR(mWidget.MinimumZoom(), mWidget.targetZoom, 0.01f);
    const ImVec2 tracks(mWidget.TimeToScreen(0.7f), Top() + 60.0f);
    Wheel(tracks, 0.0f, 1.0f, 40);
    EXPECT_FLOAT_EQ(20.0f, mWidget.targetScrollX) << "20 pixels of space before time 0 at most";
}

TEST_F(TimelineWidgetTest, EdgeDragsKeepALengthAndAltHoldsItemsStill)
{
    // The tail dragged far to the left leaves a length of 0.001 s.
    DragFrom(FrameAt(1, 0.97f), ImVec2(FrameAt(1, 0.97f).x - 600.0f, FrameAt(1, 0.97f).y));
    EXPECT_FLOAT_EQ(0.001f, mWidget.tracks[0].rows.at(0).items[1].length);
    EXPECT_EQ(TimelineWidget::kDragResize, mWidget.dragKind);
    // With Alt held the tail drag changes nothing.
    DragFrom(FrameAt(0, 0.97f), ImVec2(FrameAt(0, 0.97f).x + 60.0f, FrameAt(0, 0.97f).y), true);
    EXPECT_FLOAT_EQ(0.5f, mWidget.tracks[0].rows.at(0).items[0].length);
}

TEST_F(TimelineWidgetTest, PlayheadStopsAtTheDuration)
{
    const ImVec2 head(mWidget.TimeToScreen(mWidget.playhead), Top() + 35.0f);
    DragFrom(head, ImVec2(head.x + 2000.0f, head.y));
    EXPECT_FLOAT_EQ(mWidget.duration, mWidget.playhead);
    EXPECT_FALSE(mWidget.handleDragged);
}

TEST_F(TimelineWidgetTest, FramesReorderByDragAndStayOnTheirOwnPlace)
{
    // Dropped on its own place (before or just after itself): nothing moves.
    DragFrom(FrameAt(1, 0.5f), FrameAt(1, 0.6f));
    EXPECT_EQ(-1, mWidget.moveSourceIndex);
    EXPECT_EQ(TimelineWidget::kDragMoveFrame, mWidget.dragKind);
    // Past the last frame's middle: the first frame goes to the end.
    DragFrom(FrameAt(0, 0.5f), FrameAt(2, 0.8f));
    EXPECT_EQ(0, mWidget.moveSourceIndex);
    EXPECT_EQ(2, mWidget.moveTargetIndex);
    EXPECT_EQ(0, mWidget.moveTargetTrack);
    const std::vector<TimelineItem>& items = mWidget.tracks[0].rows.at(0).items;
    EXPECT_EQ(2, mWidget.focusedIndex);
    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ(static_cast<int32_t>(i), items[i].index);
        EXPECT_FLOAT_EQ(0.5f * static_cast<float>(i), items[i].start);
    }
}
