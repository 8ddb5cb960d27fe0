/*
 * Draws a scrollable, zoomable timeline of tracks, each with up to one frame row and one event
 * row, and edits it with the mouse through ImGui. Draw runs a whole pass: it eases the view
 * towards its targets, fixes the zoom and the screen position of time zero, takes scroll bar and
 * playhead input, then draws the ruler and the tracks, resolves frame dragging and lastly reads
 * wheel and pan input. The order matters, because the tracks record the hovered track and the
 * dragged frame that the reorder step reads in the same pass. View input changes the target
 * values, which the next Draw starts to follow. Edits to lengths and starts go straight into the
 * items, while clicks, renames and moves are also published in public fields for the owner to act
 * on.
 */
#include "editor/panes/TimelineWidget.h"

#include "editor/windows/FramePacer.h"
#include "editor/windows/ImGui_BgFX.h"

#include <imgui/imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// These sizes are in pixels, and neither the zoom nor the track height scales them.
constexpr float kTrackGap = 6.0f;
constexpr float kEventWidth = 12.0f;
constexpr float kScrollBarHeight = 10.0f;
// The smallest distance between two labelled ruler lines; the step chosen in DrawRuler is rounded
// up from it.
constexpr float kRulerSpacing = 90.0f;

ImU32 Grey(float value, float alpha = 1.0f)
{
    // GetColorU32 also multiplies in the alpha of the current ImGui style, so a faded window fades
    // these colours too.
    return ImGui::GetColorU32(ImVec4(value, value, value, alpha));
}
ImU32 Hsv(float h, float s, float v, float alpha = 1.0f)
{
    ImVec4 colour = ImColor::HSV(h, s, v);
    // ImColor::HSV is called without an alpha, so the wanted one is put in afterwards.
    colour.w = alpha;
    return ImGui::GetColorU32(colour);
}
ImVec4 Scaled(const ImVec4& colour, float factor)
{
    // Alpha is left alone, so a brighter or darker shade stays as opaque as it was. A factor above
    // 1 can push a channel past 1, which the conversion to a packed colour clamps.
    return ImVec4(colour.x * factor, colour.y * factor, colour.z * factor, colour.w);
}
// Moves a value a fifth of the way to its target each frame, and onto it once within the snap distance. An
// editor that sleeps while idle draws the frames that take it there.
void EaseTowards(float& value, float target, float snap, float factor)
{
    const float difference = target - value;
    // With factor 0.2 a value of 0 heading for 100 goes 20, 36, 48.8 and so on. Without the snap
    // it would creep up on the target and go on asking for frames.
    value = std::fabs(difference) < snap ? target : value + difference * factor;
    if (value != target)
    {
        FramePacer::RequestAnimationFrame();
    }
}
bool InRect(const ImVec2& p, float left, float top, float right, float bottom)
{
    // The right and bottom edges are left out, so two areas that share an edge never both claim
    // the same point.
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
}
} // namespace

TimelineStyle& TimelineStyle::Get()
{
    // One instance, built on the first call and handed out by reference, so a change made through
    // it shows in all timelines from their next use of it.
    static TimelineStyle style;
    return style;
}

float TimelineWidget::MinimumZoom() const
{
    // Zoom is in pixels per unit of time. At this limit the whole duration fills half the visible
    // width: 800 pixels and a duration of 10 give 40. The floor of 0.0001 keeps a zero duration
    // from dividing by zero, and the result is never below 2. It relies on mVisibleWidth, which
    // HandleViewInput sets just before calling this.
    return std::max(2.0f, mVisibleWidth / std::max(duration, 0.0001f) * 0.5f);
}

// The sum of the frame lengths, which is also the time at which the last frame ends. A track
// number out of range or a track with no frame row gives 0.
float TimelineWidget::TrackLength(int32_t track) const
{
    if (track < 0 || track >= static_cast<int32_t>(tracks.size()))
    {
        return 0.0f;
    }
    const auto found = tracks[static_cast<size_t>(track)].rows.find(TimelineRow::kFrameRow);
    float sum = 0.0f;
    if (found != tracks[static_cast<size_t>(track)].rows.end())
    {
        for (const TimelineItem& item : found->second.items)
        {
            // Deleted items stay in the vector but take no time: lengths 2, 3 (deleted) and 1 add
            // up to 3.
            sum += item.deleted ? 0.0f : item.length;
        }
    }
    return sum;
}

// The three fields name one item together, and DrawItems outlines an item only when all of them
// match, so they are cleared together.
void TimelineWidget::ResetFocus()
{
    focusedTrack = -1;
    focusedRow = kNoRow;
    focusedIndex = -1;
}

// The vertical distance from one track to the next: the frame row, the event row at half its
// height, a spacing after each, and the gap. A track height of 40 gives 66 plus twice the row
// spacing. DrawTracks repeats the two row heights, so a change here has to be made there as well.
float TimelineWidget::TrackSpan() const
{
    const TimelineStyle& style = TimelineStyle::Get();
    return std::max(trackHeight, 1.0f) + style.rowSpacing + std::max(trackHeight * 0.5f, 1.0f) + style.rowSpacing +
           kTrackGap;
}

float TimelineWidget::TrackTop(int32_t track, const Area& area) const
{
    // scrollY becomes negative as the view moves down, which lifts the tracks. The result can lie
    // above the track area or below it.
    return area.tracksTop + scrollY + static_cast<float>(track) * TrackSpan();
}

float TimelineWidget::MouseTime() const
{
    // Uses the zoom and origin that Draw fixed for this pass, so it must not be called before Draw
    // has set them.
    return (ImGui::GetIO().MousePos.x - timeZeroX) / zoomUsed;
}

void TimelineWidget::Ease()
{
    // Zoom and track height snap at a tenth, scrolling at a whole pixel, as each is in a different
    // range.
    const float factor = TimelineStyle::Get().easing;
    EaseTowards(scrollX, targetScrollX, 1.0f, factor);
    EaseTowards(scrollY, targetScrollY, 1.0f, factor);
    EaseTowards(zoom, targetZoom, 0.1f, factor);
    EaseTowards(trackHeight, targetTrackHeight, 0.1f, factor);
}

void TimelineWidget::Draw()
{
    // These three describe a single pass and start afresh here. Other results, such as
    // clickedEmptySpace or the move fields, are set but not cleared by Draw, so they last until
    // their reader resets them.
    clickedLabelTrack = -1;
    hoveredTrack = -1;
    eventBoxVisible = false;
    Ease();
    const TimelineStyle& style = TimelineStyle::Get();
    const ImVec2 available = ImGui::GetContentRegionAvail();
    Area area;
    area.origin = ImGui::GetCursorScreenPos();
    area.width = std::max(available.x, 1.0f);
    area.height = std::max(available.y, 1.0f);
    area.tracksLeft = area.origin.x + style.headerWidth;
    area.tracksTop = area.origin.y + style.rulerHeight;
    // The zoom is copied once, so that all positions in this pass agree, and the floor of 2 makes
    // it fit to divide by.
    zoomUsed = std::max(zoom, 2.0f);
    timeZeroX = area.tracksLeft + scrollX;
    // std::clamp needs its upper bound not to be below the lower one, hence the larger of duration
    // and startTime.
    playhead = std::clamp(playhead, startTime, std::max(duration, startTime));
    const float right = area.origin.x + area.width;
    const float bottom = area.origin.y + area.height;
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImGuiIO& io = ImGui::GetIO();

    // Tested before this pass submits its buttons, so a press that lands on an item in this area
    // sets the flag as well as the item's own one. Only something already active from an earlier
    // frame, such as a text field, holds it back.
    if (ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) && ImGui::IsMouseClicked(0) &&
        !ImGui::IsAnyItemActive() && InRect(io.MousePos, area.tracksLeft, area.origin.y, right, bottom))
    {
        clickedEmptySpace = true;
    }

    list->AddRectFilled(area.origin, ImVec2(area.tracksLeft, area.tracksTop), Grey(0.188f));
    list->AddRectFilled(ImVec2(area.origin.x, area.tracksTop), ImVec2(area.tracksLeft, bottom), Grey(0.25f));
    list->AddRectFilled(ImVec2(area.tracksLeft, area.tracksTop), ImVec2(right, bottom), Grey(0.651f));
    list->AddRectFilled(ImVec2(area.tracksLeft, area.origin.y), ImVec2(right, area.tracksTop), Grey(0.25f));

    // The scroll bar and the playhead take the mouse before the items under them.
    mContentWidth = zoomUsed * duration;
    const float visible = area.width - style.headerWidth;
    bool scrollBar = mContentWidth > visible && visible > 0.0f;
    float thumbWidth = 0.0f;
    float thumbLeft = 0.0f;
    bool thumbActive = false;
    if (scrollBar)
    {
        // The thumb's share of the bar is the visible share of the content: 800 visible pixels of
        // 1600 give a thumb of 400. It stays at least 24 wide so that it can still be grabbed on
        // long timelines.
        thumbWidth = std::max(std::min(visible / mContentWidth, 1.0f) * visible, 24.0f);
        // scrollX is negative when scrolled right. In the same example a scroll of -400 is half of
        // the 800 hidden pixels, so the thumb sits at half of its free travel, 200.
        thumbLeft = std::clamp(-scrollX / (mContentWidth - visible), 0.0f, 1.0f) * (visible - thumbWidth);
        ImGui::SetCursorScreenPos(ImVec2(area.tracksLeft + thumbLeft, bottom - kScrollBarHeight));
        ImGui::InvisibleButton("##hscroll", ImVec2(thumbWidth, kScrollBarHeight));
        thumbActive = ImGui::IsItemActive() || ImGui::IsItemHovered();
        if (ImGui::IsItemActive())
        {
            // Thumb travel is scaled up to content travel: 10 pixels of mouse over 400 of free bar
            // move 1600 wide content, 800 of it hidden, by 20. The target is changed, not scrollX,
            // and HandleViewInput limits it at the end of the pass.
            targetScrollX -= io.MouseDelta.x / std::max(visible - thumbWidth, 1.0f) * (mContentWidth - visible);
        }
    }
    const float headX = TimeToScreen(playhead);
    ImGui::SetCursorScreenPos(ImVec2(headX - 13.5f, area.tracksTop - 20.0f));
    // The handle reaches from the playhead's head down to the bottom, so the line can be grabbed
    // anywhere along its length. Being submitted before the ruler and the items, it wins where
    // they overlap.
    ImGui::InvisibleButton("##playhead_handle", ImVec2(27.0f, std::max(bottom - (area.tracksTop - 20.0f), 1.0f)));
    bool headHot = ImGui::IsItemHovered() || ImGui::IsItemActive();
    if (ImGui::IsItemActivated())
    {
        handleDragged = true;
        // Remembers how far from the playhead the grab was, so that it does not jump to the mouse
        // when caught off centre.
        dragOffset = playhead - MouseTime();
    }
    ImGui::SetCursorScreenPos(ImVec2(area.tracksLeft, area.origin.y));
    ImGui::InvisibleButton("##ruler", ImVec2(std::max(visible, 1.0f), style.rulerHeight));
    const bool rulerHot = ImGui::IsItemHovered() || ImGui::IsItemActive();
    if (ImGui::IsItemActivated())
    {
        scrubbing = true;
    }
    // Cleared before the flags are used below, so the playhead no longer moves in the frame where
    // the button is released.
    if (!ImGui::IsMouseDown(0))
    {
        handleDragged = false;
        scrubbing = false;
    }
    const float last = std::max(duration, startTime);
    // A handle drag keeps the grab offset, while a press on the ruler brings the playhead right
    // under the mouse.
    if (handleDragged)
    {
        playhead = std::clamp(MouseTime() + dragOffset, startTime, last);
    }
    else if (scrubbing)
    {
        playhead = std::clamp(MouseTime(), startTime, last);
    }
    if (headHot || rulerHot || handleDragged || scrubbing)
    {
        ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    }
    headHot = headHot || handleDragged;

    DrawRuler(list, area);
    DrawTracks(list, area);
    HandleReorder(area);

    // Before the start and after the end are darkened; then the playhead over everything.
    list->PushClipRect(ImVec2(area.tracksLeft, area.origin.y), ImVec2(right, bottom), true);
    list->AddRectFilled(ImVec2(area.tracksLeft, area.origin.y), ImVec2(TimeToScreen(startTime), bottom),
                        ImGui::GetColorU32(ImVec4(0, 0, 0, 0.3f)));
    list->AddRectFilled(ImVec2(TimeToScreen(duration), area.origin.y), ImVec2(right, bottom),
                        ImGui::GetColorU32(ImVec4(0, 0, 0, 0.3f)));
    // Worked out again, as the input above may have moved the playhead since headX was taken.
    const float x = TimeToScreen(playhead);
    list->AddLine(ImVec2(x, area.origin.y), ImVec2(x, bottom), Hsv(0.6f, 0.5f, 0.5f), 1.0f);
    ImVec4 head = ImColor::HSV(0.57f, 0.62f, 0.99f);
    if (headHot)
    {
        head = Scaled(head, 1.2f);
    }
    const float headTop = area.tracksTop - 20.0f;
    const ImVec2 pentagon[] = {ImVec2(x - 7.0f, headTop), ImVec2(x + 7.0f, headTop), ImVec2(x + 7.0f, headTop + 12.0f),
                               ImVec2(x, area.tracksTop - 1.0f), ImVec2(x - 7.0f, headTop + 12.0f)};
    list->AddConvexPolyFilled(pentagon, 5, ImGui::GetColorU32(head));
    list->PopClipRect();

    // The thumb's button was submitted early to get the mouse first, but its picture comes last so
    // that the tracks do not cover it.
    if (scrollBar)
    {
        const ImVec2 min(area.tracksLeft + thumbLeft, bottom - kScrollBarHeight);
        list->AddRectFilled(ImVec2(area.tracksLeft, min.y), ImVec2(right, bottom), Grey(0.3f, 0.5f), 5.0f);
        list->AddRectFilled(min, ImVec2(min.x + thumbWidth, bottom), Grey(thumbActive ? 0.85f : 0.6f), 5.0f);
    }
    HandleViewInput(area);
    // The buttons have left the layout cursor wherever they were placed. Going back to the origin
    // and reserving the full area lets the surrounding layout continue as if one plain item had
    // been drawn.
    ImGui::SetCursorScreenPos(area.origin);
    ImGui::Dummy(ImVec2(area.width, area.height));
}

// Draws labelled major lines and four minor ones between each pair, in the ruler and down behind
// the tracks. It has to run before DrawTracks, or the lines would cross the items.
void TimelineWidget::DrawRuler(ImDrawList* list, const Area& area)
{
    const TimelineStyle& style = TimelineStyle::Get();
    const float right = area.origin.x + area.width;
    const float bottom = area.origin.y + area.height;
    // The time covered by 90 pixels, which is then rounded up to 1, 2, 5 or 10 times a power of
    // ten. At zoom 30 it is 3, with power 1 and ratio 3, so the step is 5 and the lines are 150
    // pixels apart. At zoom 100 it is 0.9, with power 0.1 and ratio 9, so the step is 1.
    const float spacing = kRulerSpacing / std::max(zoomUsed, 0.0001f);
    const float power = std::pow(10.0f, std::floor(std::log10(std::max(spacing, 0.000001f))));
    const float ratio = spacing / power;
    const float step = power * (ratio > 5.0f ? 10.0f : ratio > 2.0f ? 5.0f : ratio > 1.0f ? 2.0f : 1.0f);
    const float visible = area.width - style.headerWidth;
    const int64_t first = static_cast<int64_t>(std::floor(-scrollX / zoomUsed / step));
    const int64_t lastIndex = static_cast<int64_t>(std::ceil((visible - scrollX) / zoomUsed / step));
    // Enough decimals to tell neighbouring labels apart: a step of 5 needs none, 0.5 needs one and
    // 0.05 needs two.
    const int precision = step < 0.01f ? 3 : step < 0.1f ? 2 : step < 1.0f ? 1 : 0;
    ImFont* font = ImGui::GetFont();
    const float labelSize = ImGui::GetFontSize() * 0.85f;
    const float middle = area.origin.y + style.rulerHeight * 0.5f;
    list->PushClipRect(ImVec2(area.tracksLeft, area.origin.y), ImVec2(right, bottom), true);
    for (int64_t i = first; i <= lastIndex; ++i)
    {
        // Each time comes from its index instead of being added up, so rounding errors do not pile
        // up along the ruler.
        const float x = TimeToScreen(static_cast<float>(i) * step);
        list->AddLine(ImVec2(x, area.origin.y), ImVec2(x, area.tracksTop), Grey(0.322f));
        list->AddLine(ImVec2(x, area.tracksTop), ImVec2(x, bottom), Grey(0.498f));
        char label[32];
        std::snprintf(label, sizeof(label), "%.*f", precision, static_cast<double>(static_cast<float>(i) * step));
        list->AddText(font, labelSize, ImVec2(x + 5.0f, area.origin.y + 3.0f), Grey(0.85f), label);
        for (int minor = 1; minor < 5; ++minor)
        {
            const float mx = x + static_cast<float>(minor) * step * zoomUsed / 5.0f;
            list->AddLine(ImVec2(mx, middle), ImVec2(mx, area.tracksTop), Grey(0.314f));
            list->AddLine(ImVec2(mx, area.tracksTop), ImVec2(mx, bottom), Grey(0.6f));
        }
    }
    list->PopClipRect();
}

// Draws the right-aligned header text of one row. For a frame row it is also the click target that
// selects the track, and the text field while the track is being renamed. The caller must have
// checked that the row exists, since the event row is looked up and used without a test.
void TimelineWidget::DrawTrackLabel(ImDrawList* list, int32_t track, float top, float height, bool frameRow)
{
    const TimelineStyle& style = TimelineStyle::Get();
    TimelineTrack& model = tracks[static_cast<size_t>(track)];
    // timeZeroX contains the scroll, so taking it off again gives the fixed left edge of the
    // headers.
    const float headerLeft = timeZeroX - scrollX - style.headerWidth;
    if (!frameRow)
    {
        const auto found = model.rows.find(TimelineRow::kEventRow);
        const char* text = found->second.label.c_str();
        const float size = ImGui::GetFontSize() * 0.85f;
        const ImVec2 extent = ImGui::GetFont()->CalcTextSizeA(size, FLT_MAX, 0.0f, text);
        list->AddText(ImGui::GetFont(), size,
                      ImVec2(headerLeft + style.headerWidth - 6.0f - extent.x, top + (height - extent.y) * 0.5f),
                      Grey(0.55f), text);
        return;
    }
    // While renaming, the field replaces both the text and the label button, so the track cannot
    // be clicked or renamed again underneath it.
    if (renamingTrack == track)
    {
        const float frame = ImGui::GetFrameHeight();
        ImGui::SetCursorScreenPos(ImVec2(headerLeft + 2.0f, top + (height - frame) * 0.5f));
        ImGui::SetNextItemWidth(style.headerWidth - 4.0f);
        // Asks for the keyboard on the first frame, and again whenever nothing holds it, so that
        // the field does not stay open without focus.
        if (mFocusRename || !ImGui::IsAnyItemActive())
        {
            ImGui::SetKeyboardFocusHere();
            mFocusRename = false;
        }
        const bool entered =
            ImGui::InputText("##track_rename", renameText, sizeof(renameText), ImGuiInputTextFlags_EnterReturnsTrue);
        // Enter commits, and so does leaving the field in another way, such as a click elsewhere.
        // The track's name is not changed here: renameCommittedTrack tells the owner that
        // renameText is ready to be taken over.
        if (entered || ImGui::IsItemDeactivated())
        {
            renameCommittedTrack = track;
            renamingTrack = -1;
        }
        return;
    }
    const char* text = model.name.c_str();
    const ImVec2 extent = ImGui::CalcTextSize(text);
    const ImU32 colour = track == highlightedTrack ? ImGui::GetColorU32(ImGuiCol_Text) : Grey(0.55f);
    list->AddText(ImVec2(headerLeft + style.headerWidth - 6.0f - extent.x, top + (height - extent.y) * 0.5f), colour,
                  text);
    ImGui::SetCursorScreenPos(ImVec2(headerLeft, top));
    ImGui::InvisibleButton("##track_label", ImVec2(style.headerWidth, height));
    if (ImGui::IsItemClicked(0))
    {
        clickedLabelTrack = track;
    }
    // The second press of a double click is a click too, so clickedLabelTrack is set in the same
    // pass that opens the field.
    if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(0))
    {
        renamingTrack = track;
        std::snprintf(renameText, sizeof(renameText), "%.255s", model.name.c_str());
        mFocusRename = true;
    }
}

// Places each track and, for the ones in view, draws labels, row backgrounds, items and the badge.
// ImGui gives the mouse to the first of several overlapping buttons, so the order of submission
// here decides who gets a click.
void TimelineWidget::DrawTracks(ImDrawList* list, const Area& area)
{
    const TimelineStyle& style = TimelineStyle::Get();
    const float right = area.origin.x + area.width;
    const float bottom = area.origin.y + area.height;
    const float frameHeight = std::max(trackHeight, 1.0f);
    const float eventHeight = std::max(trackHeight * 0.5f, 1.0f);
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    list->PushClipRect(ImVec2(area.origin.x, area.tracksTop), ImVec2(right, bottom), true);
    // The draw list's clip limits painting, and this one also limits the hover tests, so items
    // scrolled under the ruler cannot be hit there.
    ImGui::PushClipRect(ImVec2(area.origin.x, area.tracksTop), ImVec2(right, bottom), true);
    for (int32_t t = 0; t < static_cast<int32_t>(tracks.size()); ++t)
    {
        TimelineTrack& track = tracks[static_cast<size_t>(t)];
        const float top = TrackTop(t, area);
        const float span = TrackSpan();
        // The span includes the spacing and the gap below the rows, so neighbouring tracks meet
        // without a hole. The horizontal position is not tested, so the header counts too.
        if (mouse.y >= top && mouse.y < top + span && mouse.y >= area.tracksTop)
        {
            hoveredTrack = t;
        }
        const bool dragging = t == draggedTrack;
        // A dragged or renamed track is submitted even when out of view, because ImGui drops an
        // active item that is no longer submitted, which would end the drag or the text entry.
        if ((top + span < area.tracksTop || top > bottom) && !dragging && renamingTrack != t)
        {
            continue;
        }
        // The widgets have the same names in every track, and the track number keeps their IDs
        // apart.
        ImGui::PushID(t);
        const float eventTop = top + frameHeight + style.rowSpacing;
        if (t == highlightedTrack)
        {
            list->AddRectFilled(ImVec2(area.tracksLeft, top), ImVec2(right, eventTop + eventHeight),
                                ImGui::GetColorU32(ImVec4(1, 1, 1, 0.06f)));
        }
        const auto frames = track.rows.find(TimelineRow::kFrameRow);
        const auto events = track.rows.find(TimelineRow::kEventRow);
        if (frames != track.rows.end())
        {
            DrawTrackLabel(list, t, top, frameHeight, true);
        }
        if (events != track.rows.end())
        {
            DrawTrackLabel(list, t, eventTop, eventHeight, false);
            ImVec4 tint = track.colour;
            tint.w = 0.1f;
            list->AddRectFilled(ImVec2(area.tracksLeft, eventTop), ImVec2(right, eventTop + eventHeight), Grey(0.6f));
            list->AddRectFilled(ImVec2(area.tracksLeft, eventTop), ImVec2(right, eventTop + eventHeight),
                                ImGui::GetColorU32(tint));
            list->AddRect(ImVec2(area.tracksLeft, eventTop), ImVec2(right, eventTop + eventHeight), Grey(0.6f));
        }
        if (frames != track.rows.end())
        {
            // Frames go before events: DrawItems gives the frames their start times, and the marks
            // it puts on frames read the event row.
            DrawItems(list, t, TimelineRow::kFrameRow, frames->second, top, frameHeight);
        }
        if (events != track.rows.end())
        {
            DrawItems(list, t, TimelineRow::kEventRow, events->second, eventTop, eventHeight);
            ImGui::SetCursorScreenPos(ImVec2(area.tracksLeft, eventTop));
            // Covers the whole row but comes after the events' own buttons, so it receives just
            // the clicks that miss them.
            ImGui::InvisibleButton("##event_row", ImVec2(std::max(right - area.tracksLeft, 1.0f), eventHeight));
            if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(0))
            {
                addEventRequest = true;
                addEventTrack = t;
                // Mouse position turned into time, with a click left of time zero counted as 0.
                addEventTime = std::max((mouse.x - timeZeroX) / zoomUsed, 0.0f);
            }
            else if (ImGui::IsItemClicked(0))
            {
                clickedEmptySpace = true;
            }
        }
        if (frames != track.rows.end() && !track.badge.empty())
        {
            const float side = std::max(trackHeight, 1.0f);
            // The badge is a square 8 pixels after the end of the last frame. As the items are
            // already processed, a resize made in this pass moves it at once.
            const ImVec2 min(TimeToScreen(TrackLength(t)) + 8.0f, top);
            list->AddRectFilled(min, ImVec2(min.x + side, min.y + side), ImGui::GetColorU32(track.colour), 3.0f);
            const ImVec2 extent = ImGui::CalcTextSize(track.badge.c_str());
            list->AddText(ImVec2(min.x + (side - extent.x) * 0.5f, min.y + (side - extent.y) * 0.5f), Grey(1.0f),
                          track.badge.c_str());
            ImGui::SetCursorScreenPos(min);
            ImGui::InvisibleButton("##track_badge", ImVec2(side, side));
            if (ImGui::IsItemHovered())
            {
                ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
            }
            if (ImGui::IsItemClicked(0))
            {
                badgeClickedTrack = t;
            }
        }
        const float separator = top + span - kTrackGap * 0.5f;
        list->AddLine(ImVec2(area.origin.x, separator), ImVec2(right, separator), Grey(0.3f));
        ImGui::PopID();
    }
    ImGui::PopClipRect();
    list->PopClipRect();
}

// Handles one row in a single loop: each item is placed, given its buttons, edited by an ongoing
// drag and then painted. Frames follow each other without gaps and get their start from the
// lengths before them, while events keep a start of their own. Item positions in the vector form
// the widget IDs, so changing the vector in mid-drag makes a held button belong to another item.
void TimelineWidget::DrawItems(ImDrawList* list, int32_t track, uint8_t key, TimelineRow& row, float top, float height)
{
    const TimelineStyle& style = TimelineStyle::Get();
    TimelineTrack& model = tracks[static_cast<size_t>(track)];
    const ImGuiIO& io = ImGui::GetIO();
    // The visible rectangle, with its left edge in x and its right edge in z.
    const ImVec4 clip = ImGui::GetCurrentWindow()->DrawList->_ClipRectStack.back();
    const bool dimmed = model.dimmed[0] || model.dimmed[1];
    const bool highlighted = track == highlightedTrack;
    const ImGuiID active = ImGui::GetActiveID();
    const TimelineRow* eventRow = nullptr;
    if (key == TimelineRow::kFrameRow)
    {
        const auto found = model.rows.find(TimelineRow::kEventRow);
        eventRow = found != model.rows.end() ? &found->second : nullptr;
    }
    float running = 0.0f;
    // The frame and event rows both number their items from 0 and name their button the same, so
    // the row key has to be part of the ID.
    ImGui::PushID(key);
    for (size_t i = 0; i < row.items.size(); ++i)
    {
        TimelineItem& item = row.items[i];
        if (item.deleted)
        {
            continue;
        }
        const bool frame = item.kind == TimelineItem::kFrame;
        float x = 0.0f;
        float y = top;
        float w = 0.0f;
        float h = height;
        if (frame)
        {
            // Rewritten in each pass: lengths 2, 3 and 1 give the starts 0, 2 and 5, and with the
            // second deleted the third starts at 2. The sum is advanced before the view test
            // below, as frames out of view still push the later ones along.
            item.start = running;
            running += item.length;
            x = TimeToScreen(item.start);
            w = std::max(item.length * zoomUsed, 1.0f);
        }
        else
        {
            // An event is centred on its time, with a fixed width and half the row's height: in a
            // row of 20 it is 10 high and begins 5 down.
            x = TimeToScreen(item.start) - kEventWidth * 0.5f;
            w = kEventWidth;
            h = height * 0.5f;
            y = top + height * 0.25f;
        }
        ImGui::PushID(static_cast<int>(i));
        // Items out of view are laid out but not submitted, unless one of their buttons is held.
        if (x + w < clip.x - 20.0f || x > clip.z + 20.0f)
        {
            // Must be asked inside the item's ID scope to get the same IDs as the buttons below. A
            // held button that was not submitted would be dropped by ImGui, ending the drag as
            // soon as the item left the view.
            const bool held =
                active != 0 && (active == ImGui::GetID("##event") || active == ImGui::GetID("##event_head") ||
                                active == ImGui::GetID("##event_tail"));
            if (!held)
            {
                // The scope opened for this item has to be closed on this early way out as well.
                ImGui::PopID();
                continue;
            }
        }
        bool hovered = false;
        bool held = false;
        bool edgeHeld = false;
        bool tailHot = false;
        const bool alt = io.KeyAlt;
        // The whole distance since the press, in time: 120 pixels at zoom 60 are 2. The threshold
        // of 0 lets a drag act from the first pixel.
        const float drag = ImGui::GetMouseDragDelta(0, 0.0f).x / zoomUsed;
        if (frame)
        {
            // A sixth of the frame's width within the style's limits, so a wide frame keeps most
            // of its body for dragging. The highlight further down repeats this formula and has to
            // match it.
            const float handle = std::clamp(w / 6.0f, style.minHandleWidth, style.maxHandleWidth);
            for (int edge = 0; edge < 2; ++edge)
            {
                ImGui::SetCursorScreenPos(ImVec2(edge == 0 ? x : x + w - handle, y));
                ImGui::InvisibleButton(edge == 0 ? "##event_head" : "##event_tail", ImVec2(handle, h));
                if (ImGui::IsItemActivated())
                {
                    // Edits are worked out from the values at the press plus the whole drag, so
                    // nothing accumulates from frame to frame.
                    mStoredStart = item.start;
                    mStoredLength = item.length;
                    dragKind = kDragResize;
                    focusedTrack = track;
                    focusedRow = key;
                    focusedIndex = item.index;
                }
                if (ImGui::IsItemActive())
                {
                    edgeHeld = true;
                    // Alt suspends the edit without ending the drag. As the distance is measured
                    // from the press, letting go of Alt makes the value catch up with the mouse.
                    if (!alt)
                    {
                        // The minimum keeps a frame from shrinking to nothing or turning negative.
                        // The running sum has already taken the old length, so the frames after
                        // this one follow in the next pass.
                        item.length = std::max(mStoredLength + drag, 0.001f);
                        if (edge == 0)
                        {
                            item.start = mStoredStart + drag;
                        }
                    }
                }
                if (edge == 1 && (ImGui::IsItemHovered() || ImGui::IsItemActive()))
                {
                    tailHot = true;
                }
                if (ImGui::IsItemHovered() || ImGui::IsItemActive())
                {
                    ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
                }
            }
            ImGui::SetCursorScreenPos(ImVec2(x + handle, y));
            // The body lies between the two handles, with at least one pixel left for very narrow
            // frames. It accepts the right button too, for the context request below.
            ImGui::InvisibleButton("##event", ImVec2(std::max(w - 2.0f * handle + 0.1f, 1.0f), h),
                                   ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
        }
        else
        {
            ImGui::SetCursorScreenPos(ImVec2(x, y));
            ImGui::InvisibleButton("##event", ImVec2(w, h));
        }
        hovered = ImGui::IsItemHovered();
        // The body can be active through the right button, so the left one is checked separately.
        // Otherwise a right press would start a move.
        held = ImGui::IsItemActive() && ImGui::IsMouseDown(0);
        if (ImGui::IsItemActivated() && ImGui::IsMouseDown(0))
        {
            mStoredStart = item.start;
            mStoredLength = item.length;
            focusedTrack = track;
            focusedRow = key;
            focusedIndex = item.index;
            if (frame)
            {
                // Any left press on a frame's body arms a reorder. HandleReorder then decides from
                // the place of release whether anything moves.
                draggedTrack = track;
                draggedIndex = item.index;
                clickedEmptySpace = true;
                dragKind = kDragMoveFrame;
            }
            else
            {
                clickedEventTrack = track;
                clickedEventIndex = item.index;
                dragKind = kDragMoveEvent;
            }
        }
        if (frame && ImGui::IsItemClicked(1))
        {
            contextFrameTrack = track;
            contextFrameIndex = item.index;
        }
        if (!frame && held && !alt)
        {
            // An event cannot go before time 0: one stored at 1.5 and dragged by -2 ends at 0. No
            // upper limit is applied here.
            item.start = std::max(mStoredStart + drag, 0.0f);
        }
        if ((hovered || held) && item.interactive)
        {
            ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        }
        const bool dragged = frame && track == draggedTrack && item.index == draggedIndex;
        // A held edge raises the frame slightly; a held event or a dragged frame gets the style's
        // lift. The lift is kept in the item, so it eases back after release.
        const float liftTarget = edgeHeld ? 2.5f : ((!frame && held) || dragged) ? style.hoverLift : 0.0f;
        EaseTowards(item.lift, liftTarget, 0.1f, style.easing);

        ImVec4 colour;
        if (!item.interactive || dimmed)
        {
            colour = ImVec4(0.5f, 0.5f, 0.5f, 1.0f);
        }
        else
        {
            colour = frame ? ImVec4(1, 1, 1, 1) : item.colour;
            // Items on tracks that are not highlighted fade to about a third of their opacity,
            // unless they are selected.
            colour.w = highlighted || item.selected ? colour.w : colour.w * 0.35f;
        }
        // Lifting moves the picture up and left at the same size, while the buttons stay where
        // they were. With a lift of 4 the shadow falls 7 pixels down and right of the box, which
        // makes it seem to float.
        const ImVec2 min(x - item.lift, y - item.lift);
        const ImVec2 max(min.x + w, min.y + h);
        if (style.dropShadows)
        {
            const float offset = 2.0f + 1.25f * item.lift;
            list->AddRectFilled(ImVec2(min.x + offset, min.y + offset), ImVec2(max.x + offset, max.y + offset),
                                ImGui::GetColorU32(ImVec4(0, 0, 0, 0.3f)), style.rounding);
        }
        list->AddRectFilled(min, max, ImGui::GetColorU32(colour), style.rounding);
        list->AddRectFilled(ImVec2(min.x, max.y - 5.0f), max, ImGui::GetColorU32(Scaled(colour, 0.8f)));
        // 0xFFFF is taken as no texture, and the size test avoids a division by zero in the scale.
        if (frame && item.texture != 0xFFFF && item.spriteSize.x > 0.0f && item.spriteSize.y > 0.0f)
        {
            // The largest size that fits above the 5 pixel strip with the proportions kept. A 100
            // by 80 sprite in a frame 60 wide and 45 high gets the smaller of 0.6 and 0.5, so it
            // is drawn 50 by 40.
            const float scale = std::min(w / item.spriteSize.x, (h - 5.0f) / item.spriteSize.y);
            const ImVec2 size(item.spriteSize.x * scale, item.spriteSize.y * scale);
            const ImVec2 at(min.x + (w - size.x) * 0.5f, min.y + (h - 5.0f - size.y) * 0.5f);
            list->AddImage(ImGui_BgFX::MakeTextureId(item.texture), at, ImVec2(at.x + size.x, at.y + size.y), item.uv0,
                           item.uv1, ImGui::GetColorU32(ImVec4(1, 1, 1, colour.w)));
        }
        const bool focused = track == focusedTrack && key == focusedRow && item.index == focusedIndex;
        if (hovered || held || item.selected || focused || tailHot)
        {
            list->AddRect(min, max, Grey(1.0f), style.rounding, 0, item.outlineWidth);
        }
        else
        {
            list->AddRect(min, max, Grey(0.1f), style.rounding, 0, 1.0f);
        }
        if (tailHot)
        {
            const float handle = std::clamp(w / 6.0f, style.minHandleWidth, style.maxHandleWidth);
            list->AddRectFilled(ImVec2(max.x - handle, min.y), max, ImGui::GetColorU32(ImVec4(1, 1, 1, 0.25f)));
        }
        // A dot in the corner marks a frame during which events start, with their number when
        // there is more than one. Frames up to 22 pixels wide go without it.
        if (frame && w > 22.0f && eventRow != nullptr)
        {
            int32_t count = 0;
            const TimelineItem* firstEvent = nullptr;
            for (const TimelineItem& event : eventRow->items)
            {
                // The end is left out, so an event exactly on the border of two frames counts for
                // the later one only.
                if (!event.deleted && event.start >= item.start && event.start < item.start + item.length)
                {
                    // First in the order of the row, which need not be the earliest in time; its
                    // colour is used for the dot.
                    firstEvent = count == 0 ? &event : firstEvent;
                    ++count;
                }
            }
            if (count > 0)
            {
                const ImVec2 centre(max.x - 8.0f, min.y + 8.0f);
                list->AddCircleFilled(centre, 5.0f, ImGui::GetColorU32(firstEvent->colour));
                if (count > 1)
                {
                    char text[16];
                    std::snprintf(text, sizeof(text), "%d", count);
                    const float size = ImGui::GetFontSize() * 0.7f;
                    const ImVec2 extent = ImGui::GetFont()->CalcTextSizeA(size, FLT_MAX, 0.0f, text);
                    list->AddText(ImGui::GetFont(), size,
                                  ImVec2(centre.x - extent.x * 0.5f, centre.y - extent.y * 0.5f), Grey(0.0f), text);
                }
            }
        }
        if ((hovered || held) && (item.length > 5.0f || item.length > 30.0f))
        {
            char text[64];
            if (item.length > 30.0f)
            {
                std::snprintf(text, sizeof(text), "%f %f", static_cast<double>(item.start),
                              static_cast<double>(item.length));
            }
            else
            {
                std::snprintf(text, sizeof(text), "%f", static_cast<double>(item.start));
            }
            list->AddText(ImVec2(min.x + 4.0f, min.y + 2.0f), Grey(0.1f), text);
        }
        if (!item.label.empty())
        {
            list->AddText(ImVec2(min.x + 4.0f, min.y + 2.0f), Grey(0.1f), item.label.c_str());
        }
        if (!frame && item.selected)
        {
            // Reports the screen box of a selected event, lift included. If several are selected,
            // the last one drawn wins.
            eventBoxVisible = true;
            eventBox = ImVec4(min.x, min.y, max.x, max.y);
        }
        // Copies what HandleReorder needs to paint the frame under the mouse, so it need not find
        // the item again.
        if (dragged)
        {
            mGhostSize = ImVec2(w, h);
            mGhostColour = colour;
            mGhostTexture = item.texture;
            mGhostUv0 = item.uv0;
            mGhostUv1 = item.uv1;
            mGhostSprite = item.spriteSize;
        }
        ImGui::PopID();
    }
    ImGui::PopID();
}

// Follows a frame drag begun in DrawItems. While the button is down it picks the target track and
// gap and draws the marker and ghost; on release it carries out or publishes the move and clears
// the drag. The release uses the target found in the last frame with the button down.
void TimelineWidget::HandleReorder(const Area& area)
{
    // Also ends a drag whose track has gone because the list of tracks became shorter.
    if (draggedTrack < 0 || draggedTrack >= static_cast<int32_t>(tracks.size()))
    {
        draggedTrack = -1;
        draggedIndex = -1;
        return;
    }
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const float right = area.origin.x + area.width;
    const float bottom = area.origin.y + area.height;
    if (ImGui::IsMouseDown(0))
    {
        if (InRect(mouse, area.tracksLeft, area.tracksTop, right, bottom))
        {
            // Below the last track no track is hovered, and the drop then counts for the track the
            // frame came from.
            dropTargetTrack = hoveredTrack >= 0 ? hoveredTrack : draggedTrack;
            const TimelineTrack& target = tracks[static_cast<size_t>(dropTargetTrack)];
            const auto row = target.rows.find(TimelineRow::kFrameRow);
            int32_t count = 0;
            int32_t before = 0;
            float running = 0.0f;
            float markerTime = 0.0f;
            const float time = MouseTime();
            if (row != target.rows.end())
            {
                for (const TimelineItem& item : row->second.items)
                {
                    if (item.deleted)
                    {
                        continue;
                    }
                    ++count;
                    // The middle of a frame decides on which side of it the gap lies. For lengths
                    // 2, 3 and 1 the middles are at 1, 3.5 and 5.5, so a mouse at 3.6 has two
                    // frames before it and the marker stands at 5.
                    if (running + item.length * 0.5f < time)
                    {
                        ++before;
                        markerTime = running + item.length;
                    }
                    running += item.length;
                }
            }
            insertIndex = std::clamp(before, 0, count);
            ImDrawList* list = ImGui::GetWindowDrawList();
            // Nothing is shown until the mouse has gone past ImGui's drag threshold, so a plain
            // click does not flash a ghost.
            if (ImGui::IsMouseDragging(0))
            {
                const float top = TrackTop(dropTargetTrack, area);
                const float x = TimeToScreen(markerTime);
                list->AddRectFilled(ImVec2(x - 1.5f, top - 4.0f),
                                    ImVec2(x + 1.5f, top + std::max(trackHeight, 1.0f) + 4.0f),
                                    ImGui::GetColorU32(TimelineStyle::Get().insertMarker));
                const ImVec2 min(mouse.x - mGhostSize.x * 0.5f, mouse.y - mGhostSize.y * 0.5f);
                ImVec4 ghost = mGhostColour;
                ghost.w = 0.55f;
                // The foreground list is drawn above all windows and is not cut off by the track
                // area's clip.
                ImDrawList* front = ImGui::GetForegroundDrawList();
                front->AddRectFilled(min, ImVec2(min.x + mGhostSize.x, min.y + mGhostSize.y),
                                     ImGui::GetColorU32(ghost));
                if (mGhostTexture != 0xFFFF && mGhostSprite.x > 0.0f && mGhostSprite.y > 0.0f)
                {
                    const float scale = std::min(mGhostSize.x / mGhostSprite.x, mGhostSize.y / mGhostSprite.y);
                    const ImVec2 size(mGhostSprite.x * scale, mGhostSprite.y * scale);
                    const ImVec2 at(min.x + (mGhostSize.x - size.x) * 0.5f, min.y + (mGhostSize.y - size.y) * 0.5f);
                    front->AddImage(ImGui_BgFX::MakeTextureId(mGhostTexture), at, ImVec2(at.x + size.x, at.y + size.y),
                                    mGhostUv0, mGhostUv1, ImGui::GetColorU32(ImVec4(1, 1, 1, 0.55f)));
                }
            }
        }
        else
        {
            // Outside the track area there is no target, so letting go there cancels the drag.
            dropTargetTrack = -1;
            insertIndex = -1;
        }
        return;
    }
    if (dropTargetTrack >= 0 && insertIndex >= 0)
    {
        // A move to another track is only published here; neither track's items are touched, and
        // carrying it out is left to the reader of these fields.
        if (dropTargetTrack != draggedTrack)
        {
            moveSourceTrack = draggedTrack;
            moveSourceIndex = draggedIndex;
            moveTargetIndex = insertIndex;
            moveTargetTrack = dropTargetTrack;
        }
        else if (insertIndex != draggedIndex && insertIndex != draggedIndex + 1)
        {
            auto row = tracks[static_cast<size_t>(draggedTrack)].rows.find(TimelineRow::kFrameRow);
            std::vector<TimelineItem>& items = row->second.items;
            if (draggedIndex >= 0 && draggedIndex < static_cast<int32_t>(items.size()))
            {
                // Taking the frame out shifts the later ones down by one. In A B C D, A dropped in
                // gap 3 goes to 2, giving B C A D, while D dropped in gap 1 stays at 1, giving A D
                // B C.
                const int32_t target = insertIndex > draggedIndex ? insertIndex - 1 : insertIndex;
                // A copy, because erasing overwrites the element and makes references to it
                // useless.
                TimelineItem moved = items[static_cast<size_t>(draggedIndex)];
                items.erase(items.begin() + draggedIndex);
                items.insert(items.begin() + target, moved);
                float running = 0.0f;
                // Each item's index has to equal its position, as focus, dragging and the
                // published moves identify items by it. The starts are refreshed along with it.
                for (size_t k = 0; k < items.size(); ++k)
                {
                    items[k].index = static_cast<int32_t>(k);
                    items[k].start = running;
                    running += items[k].deleted ? 0.0f : items[k].length;
                }
                // This move has already been made in the items when it is published, and the
                // target is the frame's final position, not the gap.
                moveSourceTrack = draggedTrack;
                moveSourceIndex = draggedIndex;
                moveTargetIndex = target;
                moveTargetTrack = draggedTrack;
                focusedTrack = draggedTrack;
                focusedRow = TimelineRow::kFrameRow;
                focusedIndex = target;
            }
        }
    }
    draggedTrack = -1;
    draggedIndex = -1;
    dropTargetTrack = -1;
    insertIndex = -1;
}

// Turns the wheel and the middle button into new scroll, zoom and track height targets, depending
// on the part under the mouse, then limits them. Called last, so its changes show from the next
// pass.
void TimelineWidget::HandleViewInput(const Area& area)
{
    const TimelineStyle& style = TimelineStyle::Get();
    const ImGuiIO& io = ImGui::GetIO();
    const ImVec2 mouse = io.MousePos;
    const float right = area.origin.x + area.width;
    const float bottom = area.origin.y + area.height;
    mVisibleWidth = area.width - style.headerWidth;
    const float minimum = MinimumZoom();
    // Skipped while an item is active, so the view does not slide away under a drag or a text
    // entry.
    if (ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) && !ImGui::IsAnyItemActive())
    {
        const bool inHeader = InRect(mouse, area.origin.x, area.tracksTop, area.tracksLeft, bottom);
        const bool inTracks = InRect(mouse, area.tracksLeft, area.tracksTop, right, bottom);
        const bool inRuler = InRect(mouse, area.tracksLeft, area.origin.y, right, area.tracksTop);
        // The middle button pans freely, with the content following the mouse pixel for pixel, and
        // wheel movement adds to it.
        if (ImGui::IsMouseDown(2) && (inHeader || inTracks))
        {
            targetScrollX += io.MouseWheelH * 40.0f + io.MouseDelta.x;
            targetScrollY += io.MouseWheel * 40.0f + io.MouseDelta.y;
        }
        else if (inHeader && io.MouseWheel != 0.0f)
        {
            targetTrackHeight = std::max(targetTrackHeight + io.MouseWheel * 10.0f, 20.0f);
            ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
        }
        else if (inRuler && io.MouseWheel != 0.0f)
        {
            const float z = std::max(targetZoom, minimum);
            const float next = std::clamp((io.MouseWheel * 0.15f + 1.0f) * z, minimum, kMaxZoom);
            const float m = mouse.x - area.tracksLeft;
            // Keeps the time under the mouse in place. With the mouse at 300, a scroll of -100 and
            // a zoom going from 100 to 115, the new scroll is -160: the time was 400 / 100 = 4 and
            // is still 460 / 115 = 4.
            targetScrollX = m - (m - targetScrollX) / z * next;
            targetZoom = next;
        }
        else if (io.MouseWheel != 0.0f)
        {
            targetScrollY += io.MouseWheel * 40.0f;
        }
        else if (io.MouseWheelH != 0.0f)
        {
            targetScrollX += io.MouseWheelH * 40.0f;
        }
    }
    const float visible = area.width - style.headerWidth;
    // Limits are applied in each pass, input or not, so a changed duration or window size also
    // corrects the view. Zoom comes first because the scroll limit depends on it.
    targetZoom = std::clamp(targetZoom, minimum, kMaxZoom);
    // Leaves a margin of 20 pixels at both ends. With 800 visible and 1000 of content the range is
    // -220 to 20; content that fits can move between 0 and 20.
    targetScrollX =
        std::clamp(targetScrollX, std::min(0.0f, visible - std::max(targetZoom * duration, 1.0f) - 20.0f), 20.0f);
    const float content = static_cast<float>(tracks.size()) * TrackSpan();
    // The same rule vertically, measured with the track height of the moment, so the limit shifts
    // along while the height is still easing.
    targetScrollY = std::clamp(targetScrollY, std::min(0.0f, area.height - style.rulerHeight - content - 20.0f), 20.0f);
}
