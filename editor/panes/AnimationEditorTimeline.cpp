// The sprite animation editor's Timeline panel: the component's clips as tracks of the time line widget,
// the play controls, and the widget's results turned into component changes inside the pane's edits.
#include "editor/panes/AnimationEditorPane.h"

#include "editor/shell/EditorShell.h"
#include "editor/shell/FieldTable.h"
#include "editor/shell/PaneWidgets.h"
#include "editor/shell/TextFunctions.h"
#include "editor/windows/ImGui_BgFX.h"

#include <imgui/imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
// Ping Pong as the exchange arrows: the editor's icon font has no left-right arrow.
constexpr uint32_t kModeIcons[] = {0xF061, 0xF021, 0xF0EC, 0xF090};
const char* const kModeNames[] = {"Once", "Loop", "Ping Pong", "Clamp"};

std::string ModeBadge(int32_t mode)
{
    return Icons::Icon(kModeIcons[std::clamp(mode, 0, 3)]);
}

TimelineRow* FindRow(TimelineWidget& timeline, int32_t track, uint8_t key)
{
    if (track < 0 || track >= static_cast<int32_t>(timeline.tracks.size()))
    {
        return nullptr;
    }
    auto found = timeline.tracks[static_cast<size_t>(track)].rows.find(key);
    return found != timeline.tracks[static_cast<size_t>(track)].rows.end() ? &found->second : nullptr;
}

TimelineItem* FindItem(TimelineWidget& timeline, int32_t track, uint8_t key, int32_t index)
{
    TimelineRow* row = FindRow(timeline, track, key);
    if (row == nullptr || index < 0 || index >= static_cast<int32_t>(row->items.size()))
    {
        return nullptr;
    }
    return &row->items[static_cast<size_t>(index)];
}
} // namespace

void AnimationEditorPane::RebuildTimeline()
{
    timeline.tracks.clear();
    timeline.ResetFocus();
    timeline.moveSourceTrack = timeline.moveSourceIndex = timeline.moveTargetIndex = timeline.moveTargetTrack = -1;
    timeline.draggedTrack = timeline.draggedIndex = -1;
    timeline.targetScrollX = 0.0f;
    Tvr::FrameAnimationInfo info;
    Tvr::GetFrameAnimationInfo(info, objectId);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float sheetWidth = static_cast<float>(slicer.Width());
    const float sheetHeight = static_cast<float>(slicer.Height());
    float longest = 0.0f;
    for (int32_t i = 0; i < info.sequenceCount; ++i)
    {
        Tvr::FrameAnimationSequenceInfo sequence;
        Tvr::GetFrameAnimationSequenceInfo(sequence, objectId, i);
        TimelineTrack track;
        track.name = sequence.name != nullptr ? sequence.name : "";
        track.badge = ModeBadge(sequence.playMode);
        track.colour = ImColor::HSV(0.0f, 0.5f, 0.75f);
        TimelineRow frames;
        frames.label = "Sprites";
        frames.colour = style.Colors[ImGuiCol_ButtonHovered];
        frames.kind = TimelineRow::kFrameRow;
        float running = 0.0f;
        const int32_t frameCount = Tvr::GetFrameAnimationFrameCount(objectId, i);
        frames.items.reserve(static_cast<size_t>(frameCount));
        for (int32_t j = 0; j < frameCount; ++j)
        {
            TimelineItem item;
            item.start = running;
            item.length = Tvr::GetFrameAnimationFrameHoldTime(objectId, i, j);
            running += item.length;
            item.colour = frames.colour;
            item.kind = TimelineItem::kFrame;
            item.index = j;
            Tvr::FrameAnimationRect rect;
            Tvr::GetFrameAnimationSequenceFrameRect(rect, objectId, i, j);
            item.spriteSize = ImVec2(rect.bottomRightX - rect.topLeftX, rect.bottomRightY - rect.topLeftY);
            Tvr::FrameAnimationRect uv;
            Tvr::GetFrameAnimationSequenceFrameUV(uv, objectId, i, j, sheetWidth, sheetHeight);
            item.uv0 = ImVec2(uv.topLeftX, uv.topLeftY);
            item.uv1 = ImVec2(uv.bottomRightX, uv.bottomRightY);
            item.texture = slicer.Texture();
            frames.items.push_back(item);
        }
        longest = std::max(longest, running);
        TimelineRow events;
        events.label = "Events";
        events.colour = style.Colors[ImGuiCol_HeaderActive];
        events.kind = TimelineRow::kEventRow;
        const int32_t eventCount = Tvr::GetFrameAnimationEventCount(objectId, i);
        for (int32_t j = 0; j < eventCount; ++j)
        {
            Tvr::FrameAnimationEventInfo event;
            Tvr::GetFrameAnimationEvent(event, objectId, i, j);
            TimelineItem item;
            item.start = event.time;
            item.length = defaultFrameTime;
            item.colour = event.type == 1 ? events.colour
                                          : ImVec4(events.colour.x * 0.7f, events.colour.y * 0.7f,
                                                   events.colour.z * 0.7f, events.colour.w);
            item.kind = TimelineItem::kEvent;
            item.index = j;
            events.items.push_back(item);
        }
        track.rows.emplace(TimelineRow::kFrameRow, std::move(frames));
        track.rows.emplace(TimelineRow::kEventRow, std::move(events));
        timeline.tracks.push_back(std::move(track));
    }
    timeline.duration = longest;
    if (longest > 0.0f)
    {
        timeline.playhead = 0.0f;
        FitZoomToLength(longest);
    }
}

void AnimationEditorPane::RebuildTimelineKeepView()
{
    const float playhead = timeline.playhead;
    const float zoom = timeline.targetZoom;
    const float scroll = timeline.targetScrollX;
    RebuildTimeline();
    timeline.playhead = playhead;
    timeline.targetZoom = zoom;
    timeline.targetScrollX = scroll;
}

void AnimationEditorPane::FitTimelineToLength(float length)
{
    timeline.duration = length;
    FitZoomToLength(length);
}

void AnimationEditorPane::FitZoomToLength(float length)
{
    if (length <= 0.0f || usableWidth <= 0.0f)
    {
        return;
    }
    // The clip's play-mode badge sits just past its last frame: the fitted clip leaves room for it, so that
    // a narrow panel shows the last frame and the badge whole (a tenth of the width was too little there).
    const float badge = 8.0f + std::max(timeline.targetTrackHeight, 1.0f) + 12.0f;
    const float width = std::max(usableWidth - badge, usableWidth * 0.5f);
    timeline.targetZoom = std::clamp(std::min(width, usableWidth * 0.9f) / length, 2.0f, TimelineWidget::kMaxZoom);
}

void AnimationEditorPane::SetBadges()
{
    for (int32_t i = 0; i < static_cast<int32_t>(timeline.tracks.size()); ++i)
    {
        Tvr::FrameAnimationSequenceInfo sequence;
        Tvr::GetFrameAnimationSequenceInfo(sequence, objectId, i);
        timeline.tracks[static_cast<size_t>(i)].badge = ModeBadge(sequence.playMode);
    }
}

void AnimationEditorPane::UpdatePlayhead(const Tvr::FrameAnimationInfo& info)
{
    if (currentClip < 0 || currentClip >= info.sequenceCount)
    {
        return;
    }
    Tvr::FrameAnimationSequenceInfo sequence;
    Tvr::GetFrameAnimationSequenceInfo(sequence, objectId, currentClip);
    if (!playing && !wasPlaying)
    {
        if (sequence.frameCount > 0)
        {
            Tvr::SetFrameAnimationTime(objectId, timeline.playhead);
        }
        return;
    }
    const float length = sequence.length;
    if (length <= 0.0f || sequence.frameCount <= 0)
    {
        return;
    }
    const float t = info.time;
    if (sequence.playMode == 0 || sequence.playMode == 1)
    {
        timeline.playhead = std::fmod(t, length);
    }
    else if (sequence.playMode == 2)
    {
        const float first = Tvr::GetFrameAnimationFrameHoldTime(objectId, currentClip, 0);
        const float last = Tvr::GetFrameAnimationFrameHoldTime(objectId, currentClip, sequence.frameCount - 1);
        const float cycle = 2.0f * length - last - first;
        if (cycle <= 0.0f)
        {
            timeline.playhead = 0.0f;
            return;
        }
        const float e = std::fmod(t, cycle);
        timeline.playhead = e <= length ? e : cycle - e + first;
    }
}

void AnimationEditorPane::DrawPlayControls(const Tvr::FrameAnimationInfo& info)
{
    if (currentClip < 0 || currentClip >= info.sequenceCount)
    {
        ImGui::Dummy(ImVec2(0.0f, ImGui::GetFrameHeight()));
        return;
    }
    static const std::string kGlyphs[] = {Icons::Icon(0xF04B), Icons::Icon(0xF04D), Icons::Icon(0xF04C),
                                          Icons::Icon(Icons::kExpand)};
    const char* const ids[] = {"##_play", "##_stop", "##_pause", "##_fit"};
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0, 0, 0, 0));
    for (int i = 0; i < 4; ++i)
    {
        if (i > 0)
        {
            ImGui::SameLine();
        }
        const std::string label = kGlyphs[i] + ids[i];
        if (!ImGui::Button(label.c_str()))
        {
            continue;
        }
        Tvr::FrameAnimationSequenceInfo sequence;
        switch (i)
        {
        case 0:
            Tvr::PlayFrameAnimationSequence(objectId, currentClip);
            break;
        case 1:
            Tvr::StopFrameAnimation(objectId);
            Tvr::ResetFrameAnimation(objectId);
            timeline.playhead = 0.0f;
            break;
        case 2:
            Tvr::StopFrameAnimation(objectId);
            break;
        default:
            timeline.targetScrollX = 0.0f;
            FitTimelineToLength(Tvr::GetFrameAnimationSequenceInfo(sequence, objectId, currentClip).length);
            break;
        }
    }
    ImGui::PopStyleColor(3);
}

void AnimationEditorPane::HandleTimelineDeleteKeys()
{
    if (currentClip < 0 || !hoveredOrFocused || AnimationTextFieldActive() || !AnimationDeletePressed())
    {
        return;
    }
    if (eventSelection.empty())
    {
        TimelineItem* item = FindItem(timeline, timeline.focusedTrack, timeline.focusedRow, timeline.focusedIndex);
        if (item != nullptr)
        {
            OpenEdit("Delete Frame");
            item->deleted = true;
        }
        return;
    }
    OpenEdit("Delete Events");
    for (const int32_t index : eventSelection)
    {
        if (TimelineItem* item = FindItem(timeline, eventSelectionTrack, TimelineRow::kEventRow, index))
        {
            item->deleted = true;
        }
    }
    ClearTimelineSelection();
}

void AnimationEditorPane::ClearTimelineSelection()
{
    eventSelection.clear();
    eventSelectionTrack = -1;
    eventAnchor = -1;
}

void AnimationEditorPane::SelectTimelineItem(int32_t clip, int32_t event)
{
    const bool shift = ImGui::GetIO().KeyShift;
    const bool toggle = ImGui::GetIO().KeyCtrl || ImGui::GetIO().KeySuper;
    if (shift && eventAnchor >= 0 && clip == eventSelectionTrack)
    {
        eventSelection.clear();
        for (int32_t i = std::min(eventAnchor, event); i <= std::max(eventAnchor, event); ++i)
        {
            eventSelection.push_back(i);
        }
        return;
    }
    if (clip != eventSelectionTrack)
    {
        eventSelection.clear();
        eventSelectionTrack = clip;
        eventAnchor = -1;
    }
    if (toggle)
    {
        const auto found = std::find(eventSelection.begin(), eventSelection.end(), event);
        if (found != eventSelection.end())
        {
            eventSelection.erase(found);
        }
        else
        {
            eventSelection.push_back(event);
        }
    }
    else
    {
        eventSelection.assign(1, event);
    }
    eventAnchor = event;
}

void AnimationEditorPane::DrawTimeline(const Tvr::FrameAnimationInfo& info)
{
    if (!firstFrame)
    {
        usableWidth = ImGui::GetContentRegionAvail().x - TimelineStyle::Get().headerWidth;
    }
    UpdatePlayhead(info);
    DrawPlayControls(info);
    DrawClipButtons();
    HandleTimelineDeleteKeys();

    ImGui::BeginChild("TimeLine_Child", ImGui::GetContentRegionAvail(), false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    if (hoveredOrFocused || ImGui::IsAnyItemActive() || ImGui::IsAnyItemFocused())
    {
        EditorShell::Get().keyboardClaimed = true;
    }
    ImVec4 marker = ImGui::GetStyle().Colors[ImGuiCol_Border];
    marker.w = 1.0f;
    TimelineStyle::Get().insertMarker = marker;
    timeline.highlightedTrack = currentClip;
    for (int32_t t = 0; t < static_cast<int32_t>(timeline.tracks.size()); ++t)
    {
        if (TimelineRow* row = FindRow(timeline, t, TimelineRow::kEventRow))
        {
            for (TimelineItem& item : row->items)
            {
                item.selected = t == eventSelectionTrack && std::find(eventSelection.begin(), eventSelection.end(),
                                                                      item.index) != eventSelection.end();
            }
        }
    }
    const ImVec2 childMin = ImGui::GetWindowPos();
    const ImVec2 childMax(childMin.x + ImGui::GetWindowSize().x, childMin.y + ImGui::GetWindowSize().y);
    timeline.Draw();

    Tvr::FrameAnimationInfo fresh;
    const int32_t clips = Tvr::GetFrameAnimationInfo(fresh, objectId).sequenceCount;
    int32_t chosen = timeline.clickedLabelTrack >= 0 ? timeline.clickedLabelTrack : timeline.focusedTrack;
    if (chosen >= 0 && chosen != currentClip && chosen < clips)
    {
        Tvr::SetFrameAnimationCurrentSequence(objectId, chosen);
        currentClip = chosen;
    }
    if (timeline.focusedTrack < 0)
    {
        lastFocusedTrack = -1;
        lastFocusedIndex = -1;
    }
    else if (timeline.focusedRow == TimelineRow::kFrameRow &&
             (timeline.focusedTrack != lastFocusedTrack || timeline.focusedIndex != lastFocusedIndex))
    {
        if (const TimelineItem* item =
                FindItem(timeline, timeline.focusedTrack, TimelineRow::kFrameRow, timeline.focusedIndex);
            item != nullptr && !playing)
        {
            timeline.playhead = item->start + item->length * 0.5f;
        }
        lastFocusedTrack = timeline.focusedTrack;
        lastFocusedIndex = timeline.focusedIndex;
    }
    static const char* const kDragTitles[] = {nullptr, "Change Frame Length", "Move Frame", "Move Event"};
    if (timeline.dragKind > 0 && timeline.dragKind < 4)
    {
        if (!editOpen)
        {
            OpenEdit(kDragTitles[timeline.dragKind]);
        }
        continuousEdit = true;
        timeline.dragKind = TimelineWidget::kDragNone;
    }
    DrawEventProperties();
    if (!ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
    {
        if (timeline.clickedEventTrack >= 0 && timeline.clickedEventIndex >= 0)
        {
            SelectTimelineItem(timeline.clickedEventTrack, timeline.clickedEventIndex);
        }
        else if (timeline.clickedEmptySpace && !eventBoxHovered)
        {
            ClearTimelineSelection();
        }
    }
    timeline.clickedEventTrack = -1;
    timeline.clickedEventIndex = -1;
    timeline.clickedEmptySpace = false;

    if (timeline.addEventRequest && timeline.addEventTrack >= 0 && timeline.addEventTrack < clips)
    {
        const int32_t clip = timeline.addEventTrack;
        OpenEdit("Add Event");
        Tvr::AddFrameAnimationEvent(objectId, clip, 0, timeline.addEventTime);
        if (clip != currentClip)
        {
            Tvr::SetFrameAnimationCurrentSequence(objectId, clip);
            currentClip = clip;
        }
        const int32_t last = Tvr::GetFrameAnimationEventCount(objectId, clip) - 1;
        eventSelectionTrack = clip;
        eventSelection.assign(1, last);
        eventAnchor = last;
        RebuildTimelineKeepView();
    }
    timeline.addEventRequest = false;
    timeline.addEventTrack = -1;

    bool openPlayMode = false;
    bool openFrame = false;
    if (timeline.badgeClickedTrack >= 0 && timeline.badgeClickedTrack < clips)
    {
        playModePopupClip = timeline.badgeClickedTrack;
        openPlayMode = true;
    }
    timeline.badgeClickedTrack = -1;
    if (const TimelineItem* item =
            FindItem(timeline, timeline.contextFrameTrack, TimelineRow::kFrameRow, timeline.contextFrameIndex))
    {
        framePopupClip = timeline.contextFrameTrack;
        framePopupFrame = timeline.contextFrameIndex;
        framePopupLength = item->length;
        openFrame = true;
    }
    timeline.contextFrameTrack = -1;
    timeline.contextFrameIndex = -1;
    ImGui::EndChild();
    if (openPlayMode)
    {
        ImGui::OpenPopup("Play Mode");
    }
    if (openFrame)
    {
        ImGui::OpenPopup("Frame");
    }
    DrawPlayModePopup();
    DrawFramePopup();

    if (timeline.renameCommittedTrack >= 0)
    {
        const int32_t clip = timeline.renameCommittedTrack;
        if (clip < clips && timeline.renameText[0] != '\0')
        {
            OpenEdit("Rename Clip");
            Tvr::RenameFrameAnimationSequence(objectId, clip, timeline.renameText);
            RebuildTimeline();
        }
        timeline.renameCommittedTrack = -1;
    }
    if (currentClip >= 0)
    {
        ApplyTimelineEdits();
    }
    AcceptSpriteDrop(childMin, childMax);
}

void AnimationEditorPane::DrawPlayModePopup()
{
    if (!ImGui::BeginPopup("Play Mode"))
    {
        return;
    }
    Tvr::FrameAnimationSequenceInfo sequence;
    Tvr::GetFrameAnimationSequenceInfo(sequence, objectId, playModePopupClip);
    for (int32_t mode = 0; mode < 4; ++mode)
    {
        char label[64];
        std::snprintf(label, sizeof(label), "%s  %s", Icons::Icon(kModeIcons[mode]).c_str(), kModeNames[mode]);
        if (PaneWidgets::ThemedMenuItem(label, nullptr, sequence.playMode == mode))
        {
            OpenEdit("Change Loop Type");
            Tvr::SetFrameAnimationSequencePlayMode(objectId, playModePopupClip, mode);
            SetBadges();
            ImGui::CloseCurrentPopup();
        }
    }
    ImGui::EndPopup();
}

void AnimationEditorPane::DrawFramePopup()
{
    if (!ImGui::BeginPopup("Frame"))
    {
        return;
    }
    TimelineItem* item = FindItem(timeline, framePopupClip, TimelineRow::kFrameRow, framePopupFrame);
    if (item == nullptr)
    {
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    ImGui::TextUnformatted("Length");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(150.0f);
    if (ImGui::InputFloat("##_frameLength", &framePopupLength, 0.005f, 0.05f, "%.3f"))
    {
        OpenEdit("Change Frame Length");
        framePopupLength = std::max(framePopupLength, 0.001f);
        item->length = framePopupLength;
    }
    if (PaneWidgets::ThemedMenuItem("Apply to All Frames"))
    {
        OpenEdit("Change Frame Lengths");
        for (TimelineItem& other : FindRow(timeline, framePopupClip, TimelineRow::kFrameRow)->items)
        {
            other.length = item->length;
        }
        ImGui::CloseCurrentPopup();
    }
    if (PaneWidgets::ThemedMenuItem("Remove Frame"))
    {
        OpenEdit("Delete Frame");
        item->deleted = true;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

void AnimationEditorPane::DrawEventProperties()
{
    eventBoxHovered = false;
    if (eventSelection.size() != 1 || !timeline.eventBoxVisible ||
        eventSelectionTrack >= static_cast<int32_t>(timeline.tracks.size()) ||
        FindItem(timeline, eventSelectionTrack, TimelineRow::kEventRow, eventSelection[0]) == nullptr)
    {
        return;
    }
    const int32_t clip = eventSelectionTrack;
    const int32_t event = eventSelection[0];
    if (event >= Tvr::GetFrameAnimationEventCount(objectId, clip))
    {
        return;
    }
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui_BgFX::PushFont(ImGui_BgFX::kFontSmall);
    const ImVec2 size(300.0f, (ImGui::GetFrameHeight() + style.ItemSpacing.y) * 3.0f + 12.0f);
    const ImVec4 box = timeline.eventBox;
    const ImVec2 windowMin = ImGui::GetWindowPos();
    const ImVec2 windowMax(windowMin.x + ImGui::GetWindowSize().x, windowMin.y + ImGui::GetWindowSize().y);
    ImVec2 at((box.x + box.z) * 0.5f - size.x * 0.5f, box.y - 8.0f - size.y);
    if (at.y < windowMin.y + 8.0f)
    {
        at.y = box.w + 8.0f;
    }
    at.x = std::clamp(at.x, windowMin.x + 8.0f, std::max(windowMax.x - 8.0f - size.x, windowMin.x + 8.0f));
    at.y = std::min(at.y, windowMax.y - size.y);
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    eventBoxHovered = mouse.x >= at.x && mouse.x < at.x + size.x && mouse.y >= at.y && mouse.y < at.y + size.y;

    Tvr::FrameAnimationEventInfo record;
    Tvr::GetFrameAnimationEvent(record, objectId, clip, event);
    const std::string name = record.name != nullptr ? record.name : "";
    ImGui::SetCursorScreenPos(at);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 4.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6.0f, 6.0f));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, style.Colors[ImGuiCol_PopupBg]);
    ImGui::BeginChild("##_eventProperties", size, true, ImGuiWindowFlags_NoScrollbar);
    // The event's three settings as field rows; the trigger name only for a named trigger.
    static const char* const kTypes[] = {"Trigger", "Named Trigger"};
    static const int32_t kNamedOnly[] = {1};
    static const FieldInfo kRows[] = {
        {Tvr::StringToFieldID("ETYP"), "Type", FieldType::StringList, kTypes, 2, 0, nullptr, 0, 0, 0, 0, 0},
        {Tvr::StringToFieldID("ETGT"), "Target object", FieldType::ObjectReference, nullptr, 0, 0, nullptr, 0, 0, 0, 0,
         0},
        {Tvr::StringToFieldID("ENAM"), "Trigger name", FieldType::String, nullptr, 0, Tvr::StringToFieldID("ETYP"),
         kNamedOnly, 1, 0, 0, 0, 0},
    };
    static const StructDescription kDescription{Tvr::StringToFieldID("EVNT"), "Event", "", 3, kRows};
    FieldInstance* fields = Tvr::InitializeFields(kDescription);
    if (fields != nullptr)
    {
        fields[0].value.integer = std::clamp(record.type, 0, 1);
        fields[1].value.objectID = record.target;
        fields[2].value.text = name.c_str();
        FieldRowContext context;
        context.objectId = objectId;
        const FieldChange change = FieldTable::DrawFieldRange(context, &kDescription, fields, 0, 2);
        if (change == FieldChange::Editing || change == FieldChange::Committed)
        {
            record.type = fields[0].value.integer;
            record.target = fields[1].value.objectID;
            const std::string typed = fields[2].value.text != nullptr ? fields[2].value.text : "";
            record.name = typed.c_str();
            OpenEdit("Change Event");
            Tvr::SetFrameAnimationEvent(objectId, clip, event, record);
            RebuildTimelineKeepView();
        }
        Tvr::FreeFields(fields, kDescription);
    }
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
    ImGui::PopFont();
}

void AnimationEditorPane::ApplyTimelineEdits()
{
    Tvr::FrameAnimationInfo info;
    const int32_t clips = Tvr::GetFrameAnimationInfo(info, objectId).sequenceCount;
    bool rebuild = false;
    if (timeline.moveSourceIndex >= 0 && timeline.moveTargetIndex >= 0 && timeline.moveSourceTrack >= 0 &&
        timeline.moveTargetTrack >= 0 && timeline.moveSourceTrack < clips && timeline.moveTargetTrack < clips)
    {
        if (timeline.moveSourceTrack == timeline.moveTargetTrack)
        {
            Tvr::MoveFrameAnimationFrame(objectId, timeline.moveSourceTrack, timeline.moveSourceIndex,
                                         timeline.moveTargetIndex);
        }
        else
        {
            Tvr::MoveFrameAnimationFrameToSequence(objectId, timeline.moveSourceTrack, timeline.moveSourceIndex,
                                                   timeline.moveTargetTrack, timeline.moveTargetIndex);
            rebuild = true;
        }
    }
    timeline.moveSourceTrack = timeline.moveSourceIndex = timeline.moveTargetIndex = timeline.moveTargetTrack = -1;
    const int32_t tracks = std::min(clips, static_cast<int32_t>(timeline.tracks.size()));
    for (int32_t i = 0; i < tracks; ++i)
    {
        if (TimelineRow* frames = FindRow(timeline, i, TimelineRow::kFrameRow))
        {
            for (size_t j = 0; j < frames->items.size(); ++j)
            {
                const TimelineItem& item = frames->items[j];
                const int32_t frame = static_cast<int32_t>(j);
                if (!item.deleted && item.length != Tvr::GetFrameAnimationFrameHoldTime(objectId, i, frame))
                {
                    Tvr::SetFrameAnimationFrameHoldTime(objectId, i, frame, item.length);
                }
            }
        }
        if (TimelineRow* events = FindRow(timeline, i, TimelineRow::kEventRow))
        {
            for (size_t j = 0; j < events->items.size(); ++j)
            {
                const TimelineItem& item = events->items[j];
                Tvr::FrameAnimationEventInfo event;
                Tvr::GetFrameAnimationEvent(event, objectId, i, static_cast<int32_t>(j));
                if (!item.deleted && item.start != event.time)
                {
                    Tvr::SetFrameAnimationEventTime(objectId, i, static_cast<int32_t>(j), item.start);
                }
            }
        }
    }
    float longest = 0.0f;
    for (int32_t i = 0; i < tracks; ++i)
    {
        if (TimelineRow* frames = FindRow(timeline, i, TimelineRow::kFrameRow))
        {
            for (int32_t k = static_cast<int32_t>(frames->items.size()) - 1; k >= 0; --k)
            {
                if (frames->items[static_cast<size_t>(k)].deleted)
                {
                    frames->items.erase(frames->items.begin() + k);
                    Tvr::RemoveFrameAnimationFrame(objectId, i, k);
                    rebuild = true;
                }
            }
        }
        if (TimelineRow* events = FindRow(timeline, i, TimelineRow::kEventRow))
        {
            for (int32_t k = static_cast<int32_t>(events->items.size()) - 1; k >= 0; --k)
            {
                if (events->items[static_cast<size_t>(k)].deleted)
                {
                    events->items.erase(events->items.begin() + k);
                    Tvr::RemoveFrameAnimationEvent(objectId, i, k);
                    rebuild = true;
                }
            }
        }
        longest = std::max(longest, timeline.TrackLength(i));
    }
    timeline.duration = longest;
    if (rebuild)
    {
        timeline.ResetFocus();
        ClearTimelineSelection();
        RebuildTimelineKeepView();
    }
}

void AnimationEditorPane::AcceptSpriteDrop(const ImVec2& min, const ImVec2& max)
{
    if (!ImGui::BeginDragDropTargetCustom(ImRect(min, max), ImGui::GetID("##_spriteDrop")))
    {
        return;
    }
    const ImGuiPayload* payload = ImGui::AcceptDragDropPayload("DND_OBJ_ANIMSPRITE");
    if (payload == nullptr || payload->DataSize != sizeof(int32_t))
    {
        ImGui::EndDragDropTarget();
        return;
    }
    const int32_t dragged = *static_cast<const int32_t*>(payload->Data);
    ImGui::EndDragDropTarget();
    std::vector<int32_t> sprites;
    if (dragged >= 0 && dragged < static_cast<int32_t>(slicer.Sprites().size()))
    {
        if ((slicer.Sprites()[static_cast<size_t>(dragged)].flags & SpriteRect::kSelected) != 0)
        {
            sprites = spriteSelection;
        }
        else
        {
            sprites.push_back(dragged);
        }
    }
    if (sprites.empty())
    {
        return;
    }
    const int32_t clip = timeline.hoveredTrack;
    if (currentClip < 0 || clip < 0 || clip >= static_cast<int32_t>(timeline.tracks.size()))
    {
        pendingSprites = sprites;
        addPending = true;
        OpenAddClipDialog();
        return;
    }
    const float t = (ImGui::GetIO().MousePos.x - timeline.timeZeroX) / std::max(timeline.zoomUsed, 0.0001f);
    const int32_t count = Tvr::GetFrameAnimationFrameCount(objectId, clip);
    int32_t position = count;
    float before = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        const float hold = Tvr::GetFrameAnimationFrameHoldTime(objectId, clip, i);
        if (t < before + hold * 0.5f)
        {
            position = i;
            break;
        }
        before += hold;
    }
    OpenEdit("Add Frames");
    AddSpritesAsFrames(clip, sprites, position);
    addPending = false;
}
