/*
 * Runs the window in which an object's image is cut into sprites and these are laid out as frames
 * of its animation clips. The engine component holds the clips and the stored sprites, while the
 * slicer holds the working sprite list that CommitSprites writes back. DrawContents first reloads
 * both views if the component's revision has moved, then draws the active tab, then lets SyncClips
 * follow the component's clips and FinishFrameEdits close the undo step. Code that changes clips
 * calls OpenEdit first, so that the changes of one frame, or of one mouse drag, form a single
 * step.
 */
#include "editor/panes/AnimationEditorPane.h"

#include "editor/shell/Alert.h"
#include "editor/shell/DockHost.h"
#include "editor/shell/EditorShell.h"
#include "editor/shell/EditorTheme.h"
#include "editor/shell/FloatingPlacement.h"
#include "editor/shell/PaneWidgets.h"
#include "editor/windows/ImGui_BgFX.h"
#include "engine/core/Log.h"

#include <imgui/imgui_internal.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int32_t kPaneId = PaneId("ANED");

// The name without its trailing digits and their value; without digits the name and a space, and 1.
void SplitNumberedName(const std::string& name, std::string& base, int64_t& number)
{
    // "Walk12" splits into "Walk" and 12, while "Walk" becomes "Walk " and 1. A name of digits
    // alone, such as "12", leaves an empty base.
    size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
    {
        --digits;
    }
    // Long runs of digits would overflow: they count as part of the base.
    if (digits == name.size() || name.size() - digits > 15)
    {
        base = name + " ";
        number = 1;
        return;
    }
    base = name.substr(0, digits);
    number = std::stoll(name.substr(digits));
}
} // namespace

// ImGui keeps the id of the last edited text field after it loses focus, so that id counts only
// while it is also the active one. The test for a nonzero id keeps "nothing active" from matching
// "nothing edited yet", where both are 0.
bool AnimationTextFieldActive()
{
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    return (g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID) || ImGui::GetIO().WantTextInput;
}

// Backspace counts as Delete, and a held key fires again at the repeat rate. Text fields are not
// considered here; AnimationTextFieldActive answers that separately.
bool AnimationDeletePressed()
{
    return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Delete), true) ||
           ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Backspace), true);
}

// Turns two corners into a corner and a size: left 10 and right 42 give x 10 and width 32.
// Fractions are cut off, and the record's pivot is not carried over.
SpriteRect SpriteFromRecord(const Tvr::FrameAnimationRect& record)
{
    SpriteRect sprite;
    sprite.x = static_cast<int32_t>(record.topLeftX);
    sprite.y = static_cast<int32_t>(record.topLeftY);
    sprite.width = static_cast<int32_t>(record.bottomRightX - record.topLeftX);
    sprite.height = static_cast<int32_t>(record.bottomRightY - record.topLeftY);
    return sprite;
}

// The reverse of SpriteFromRecord for whole pixels: x 10 and width 32 give a right edge of 42. The
// record starts with a zero pivot, so a pivot set on a frame does not survive a trip through a
// SpriteRect.
Tvr::FrameAnimationRect RecordFromSprite(const SpriteRect& sprite)
{
    return Tvr::FrameAnimationRect{0.0f,
                                   0.0f,
                                   static_cast<float>(sprite.x),
                                   static_cast<float>(sprite.y),
                                   static_cast<float>(sprite.x + sprite.width),
                                   static_cast<float>(sprite.y + sprite.height)};
}

AnimationEditorPane::AnimationEditorPane(uint64_t object) : Pane(kPaneId, "Sprite Animation Tool"), objectId(object)
{
    // One window per object: the visible title is shared, the key after "###" is the object's.
    const char* name = Tvr::GetObjectName(object);
    mTitle = ItemWindowTitle("Sprite Animation Tool", "Sprite Animation Tool", name != nullptr ? name : "");
    title = mTitle.c_str();
    mFirstUseWidth = 680.0f;
    mFirstUseHeight = 740.0f;
    TimelineStyle::Get().headerWidth = 100.0f;
    // Only undo and redo move the revision on; the pane starts from the component as it is now.
    revision = Tvr::GetFrameAnimationRevision(object);
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    Tvr::GetObjectImagePixels(object, &pixels, width, height);
    // The slicer gets its image before the sprites are loaded, because LoadSprites may fall back
    // to cutting that image. Without pixels the pane opens with an empty sprite list.
    if (pixels != nullptr && width > 0 && height > 0)
    {
        slicer.SetImage(pixels, width, height);
        LoadSprites(true);
    }
}

// A pane destroyed in the middle of a drag still has its undo step open; ending it here keeps
// begin and end paired.
AnimationEditorPane::~AnimationEditorPane()
{
    if (editOpen)
    {
        Tvr::EndFrameAnimationEdit();
    }
}

// All sprite animation windows share one pane id, so the object tells them apart. Panes whose open
// flag is off are passed over, and null means there is no window for the object.
AnimationEditorPane* AnimationEditorPane::Find(uint64_t object)
{
    std::vector<Pane*> panes;
    EditorShell::Get().FindPanesById(kPaneId, panes);
    AnimationEditorPane* found = nullptr;
    for (Pane* pane : panes)
    {
        auto* editor = dynamic_cast<AnimationEditorPane*>(pane);
        if (editor != nullptr && editor->objectId == object && editor->open)
        {
            found = editor;
        }
    }
    return found;
}

AnimationEditorPane* AnimationEditorPane::Open(uint64_t object)
{
    AnimationEditorPane* pane = Find(object);
    if (pane == nullptr)
    {
        pane = new AnimationEditorPane(object);
        EditorShell::Get().RegisterPane(pane);
    }
    // Set for a pane that was found as well, which brings back one whose window was closed but
    // which is still registered. The focus is only requested here; BeginWindow carries it out.
    pane->windowOpen = true;
    pane->mFocusRequested = true;
    return pane;
}

// [SECTION] Window

void AnimationEditorPane::BeginWindow(const uint16_t*)
{
    mBegun = false;
    if (!windowOpen)
    {
        visible = false;
        return;
    }
    docked = DockHost::Get().IsDocked(title);
    if (!docked)
    {
        FloatingPlacement::PlaceWindow(title, ImVec2(mFirstUseWidth, mFirstUseHeight));
    }
    // The request is used up once. A docked window is brought forward by its host, while a
    // floating one relies on SetNextWindowFocus, which has to come before the window begins.
    if (mFocusRequested)
    {
        if (docked)
        {
            DockHost::Get().FocusWindow(title);
        }
        else
        {
            ImGui::SetNextWindowFocus();
        }
        mFocusRequested = false;
    }
    visible = BeginPaneWindow(title, docked ? nullptr : &windowOpen,
                              ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    // Set whatever BeginPaneWindow returned, since the window must be ended even when its contents
    // are not visible; EndWindow goes by this flag.
    mBegun = true;
}

void AnimationEditorPane::DrawContents(const uint16_t*)
{
    // A docked window whose stack shows another tab is not begun this frame.
    if (!mBegun || !windowOpen || !IsPaneWindowBegun())
    {
        return;
    }
    if (!Tvr::HasFrameAnimationComponent(objectId))
    {
        // The component went away: nothing to record, and the window goes with it.
        playing = false;
        // EndWindow still runs in this frame with windowOpen off. With the flags cleared it
        // neither stops playback on the missing component nor ends a step that the call below has
        // cancelled.
        editOpen = false;
        continuousEdit = false;
        Tvr::CancelFrameAnimationEdit();
        windowOpen = false;
        return;
    }
    hoveredOrFocused = ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows) ||
                       ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows);
    const uint32_t now = Tvr::GetFrameAnimationRevision(objectId);
    Tvr::FrameAnimationInfo info;
    if (now != revision)
    {
        revision = now;
        Tvr::GetFrameAnimationInfo(info, objectId);
        // An undo can take clips away: with clip 2 current and two clips left this gives 1, and
        // with none left it gives -1.
        currentClip = std::min(currentClip, info.sequenceCount - 1);
        // As a pane opened now shows it: an undo back to before the first stored sprites shows the sheet's
        // own cut again, which the component does not hold until an edit stores it.
        LoadSprites(true);
        ClearTimelineSelection();
        if (currentClip >= 0)
        {
            Tvr::SetFrameAnimationCurrentSequence(objectId, currentClip);
        }
        RebuildTimelineKeepView();
    }
    // Read again because the reload above may have changed the current clip, and the tabs below
    // draw from this copy.
    Tvr::GetFrameAnimationInfo(info, objectId);
    wasPlaying = playing;
    playing = info.playing;
    if (visible)
    {
        const ImVec2 free = ImGui::GetContentRegionAvail();
        contentSize = ImVec2(free.x, free.y - ImGui::GetFrameHeight());
        if (ImGui::BeginTabBar("AnimationEditorTabs"))
        {
            // The theme's selected tab is the colour of the window below it, and the other one stands out
            // from it: the tab not shown has dimmed text, the shown one its accent line along the top.
            const ThemeColor accent = EditorTheme::GetStyleColor(StyleColor::TabSelectedOverline);
            const char* const names[] = {"Sprites", "Animate"};
            for (int32_t tab = 0; tab < 2; ++tab)
            {
                // Taken before BeginTabItem and kept, so that the colour push and pop stay matched
                // even when this pass makes another tab the active one. A newly chosen tab
                // therefore loses its dimmed text one frame later.
                const bool shown = activeTab == tab;
                if (!shown)
                {
                    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
                }
                const bool selected = ImGui::BeginTabItem(names[tab]);
                if (!shown)
                {
                    ImGui::PopStyleColor();
                }
                if (selected)
                {
                    // ImGui's last item is still the tab itself here, so its rectangle places the
                    // accent line.
                    const ImRect rect = ImGui::GetCurrentContext()->LastItemData.Rect;
                    ImGui::GetWindowDrawList()->AddRectFilled(
                        rect.Min, ImVec2(rect.Max.x, rect.Min.y + 2.0f),
                        ImGui::GetColorU32(ImVec4(accent.r, accent.g, accent.b, accent.a)));
                    activeTab = tab;
                    ImGui::EndTabItem();
                }
            }
            ImGui::EndTabBar();
        }
        if (!dockLayoutBuilt)
        {
            BuildDockLayouts();
        }
        if (activeTab == 1)
        {
            DrawAnimateTab(info);
        }
        else
        {
            // The sheet fills its dock space; its tool palette lies inside the sheet's panel.
            ImGui::PushID("AnimEditorSpritesDock");
            spritesDock.Draw(DockArea());
            if (spritesDock.BeginPanel(kSheetPanel, false,
                                       ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse))
            {
                DrawSpritesTab();
                spritesDock.EndPanel();
            }
            ImGui::PopID();
        }
    }
    // Both calls run even when the contents are not visible; otherwise a step opened earlier would
    // stay open while the window is hidden.
    SyncClips();
    FinishFrameEdits();
    if (hoveredOrFocused || ImGui::IsAnyItemActive() || ImGui::IsAnyItemFocused())
    {
        EditorShell::Get().keyboardClaimed = true;
    }
}

void AnimationEditorPane::EndWindow(const uint16_t*)
{
    // The window was closed during this frame: playback is stopped and put back to its start, and
    // a step still open from a drag is ended, since DrawContents will not get to it again while
    // the window is closed.
    if (!windowOpen)
    {
        if (playing)
        {
            Tvr::StopFrameAnimation(objectId);
            Tvr::ResetFrameAnimation(objectId);
            playing = false;
        }
        if (editOpen)
        {
            Tvr::EndFrameAnimationEdit();
        }
        editOpen = false;
        continuousEdit = false;
    }
    firstFrame = false;
    // The window was asked for but not begun, as with a docked one behind another tab. It still
    // needs its EndPaneWindow, but ImGui's current window is then a different one, so no hover,
    // focus or rectangle is read and rect keeps its last values.
    if (mBegun && !IsPaneWindowBegun())
    {
        mBegun = false;
        hovered = false;
        focused = false;
        EndPaneWindow();
    }
    else if (mBegun)
    {
        mBegun = false;
        hovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows);
        focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows);
        const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
        // Converted from ImGui units to framebuffer pixels: a position of 100 at scale 2 gives
        // 200. The last two values are width and height, not the far corner.
        rect[0] = ImGui::GetWindowPos().x * scale.x;
        rect[1] = ImGui::GetWindowPos().y * scale.y;
        rect[2] = ImGui::GetWindowSize().x * scale.x;
        rect[3] = ImGui::GetWindowSize().y * scale.y;
        EndPaneWindow();
    }
    else
    {
        hovered = false;
        focused = false;
    }
}

// Calls made while a step is open join it, so the first title stays. The continuous flag can be
// raised by a later call but is not lowered by one; FinishFrameEdits clears it.
void AnimationEditorPane::OpenEdit(const char* editTitle, bool continuous)
{
    if (!editOpen)
    {
        // Sprites cut since the last step go into this one, not into a step of their own before it.
        Tvr::BeginFrameAnimationEdit(objectId, editTitle);
        CommitSprites();
        spritesDirty = false;
        editOpen = true;
    }
    if (continuous)
    {
        continuousEdit = true;
    }
}

void AnimationEditorPane::FinishFrameEdits()
{
    if (spritesDirty)
    {
        CommitSprites();
        spritesDirty = false;
    }
    // A continuous step stays open while the left button is down, so a drag over thirty frames
    // becomes one undo step. Sprites changed during the drag have already been committed above.
    if (continuousEdit && ImGui::IsMouseDown(0))
    {
        return;
    }
    if (editOpen)
    {
        Tvr::EndFrameAnimationEdit();
    }
    editOpen = false;
    continuousEdit = false;
}

// Sends the whole working list, not just the changed sprites. The selection flags stay behind in
// the slicer.
void AnimationEditorPane::CommitSprites()
{
    std::vector<Tvr::FrameAnimationRect> records;
    records.reserve(slicer.Sprites().size());
    for (const SpriteRect& sprite : slicer.Sprites())
    {
        records.push_back(RecordFromSprite(sprite));
    }
    Tvr::SetFrameAnimationSprites(objectId, records.data(), static_cast<int32_t>(records.size()));
    EditorShell::Get().NotifySceneEdited();
}

void AnimationEditorPane::SyncClips()
{
    Tvr::FrameAnimationInfo info;
    Tvr::GetFrameAnimationInfo(info, objectId);
    // A count that differs from the number of tracks means clips were added or removed without a
    // rebuild. The first frame is left out.
    if (!firstFrame && info.sequenceCount != static_cast<int32_t>(timeline.tracks.size()))
    {
        RebuildTimeline();
    }
    // A valid current clip of the component wins over the pane's own. Otherwise the pane picks the
    // first clip if it had none, or falls back to the last: clip 3 with two clips left becomes 1,
    // and with no clips it becomes -1.
    if (info.currentSequence >= 0 && info.currentSequence < info.sequenceCount && info.currentSequence != currentClip)
    {
        currentClip = info.currentSequence;
    }
    else if (currentClip < 0 && info.sequenceCount > 0)
    {
        Tvr::SetFrameAnimationCurrentSequence(objectId, 0);
        currentClip = 0;
    }
    else if (currentClip >= info.sequenceCount)
    {
        currentClip = info.sequenceCount - 1;
    }
}

// [SECTION] Sprite library and selection

void AnimationEditorPane::LoadSprites(bool initial)
{
    // The sources are tried in order: the stored sprites, then the component's frame rectangles,
    // then an automatic cut of the image. The last two are used only for an initial load;
    // otherwise an empty stored list stays empty.
    std::vector<SpriteRect> list;
    const auto add = [&list](const Tvr::FrameAnimationRect& r) { list.push_back(SpriteFromRecord(r)); };
    const int32_t sprites = Tvr::GetFrameAnimationSpriteCount(objectId);
    for (int32_t i = 0; i < sprites; ++i)
    {
        Tvr::FrameAnimationRect record;
        add(Tvr::GetFrameAnimationSpriteRect(record, objectId, i));
    }
    Tvr::FrameAnimationInfo info;
    Tvr::GetFrameAnimationInfo(info, objectId);
    if (list.empty() && initial && info.currentSequence >= 0 && info.currentSequence < info.sequenceCount)
    {
        const int32_t rects = Tvr::GetFrameAnimationFrameRectCount(objectId);
        for (int32_t i = 0; i < rects; ++i)
        {
            Tvr::FrameAnimationRect record;
            add(Tvr::GetFrameAnimationFrameRect(record, objectId, i));
        }
    }
    if (list.empty() && initial)
    {
        slicer.AutoCut();
    }
    else
    {
        slicer.SetSprites(list);
    }
    SortSpritesReadingOrder();
    // The selection holds indices, which mean nothing after the list has been replaced and sorted.
    DeselectAllSprites();
}

// Reorders the list in place without remapping spriteSelection or spriteAnchor, so a caller has to
// renew or clear them, as LoadSprites does.
void AnimationEditorPane::SortSpritesReadingOrder()
{
    SpriteSheetSlicer::SortReadingOrder(slicer.Sprites());
}

// The selection is kept twice, as a flag on each sprite and as a list of indices, and both must
// change together. The anchor for range selection goes as well.
void AnimationEditorPane::DeselectAllSprites()
{
    for (SpriteRect& sprite : slicer.Sprites())
    {
        sprite.flags &= ~SpriteRect::kSelected;
    }
    spriteSelection.clear();
    spriteAnchor = -1;
}

void AnimationEditorPane::SelectSprite(int32_t index, bool rangeMode)
{
    std::vector<SpriteRect>& sprites = slicer.Sprites();
    if (index < 0 || index >= static_cast<int32_t>(sprites.size()))
    {
        return;
    }
    const ImGuiIO& io = ImGui::GetIO();
    const bool toggle = io.KeyCtrl || io.KeySuper;
    const auto clear = [&]
    {
        for (SpriteRect& sprite : sprites)
        {
            sprite.flags &= ~SpriteRect::kSelected;
        }
        spriteSelection.clear();
    };
    // Selects from the anchor to the clicked sprite and leaves the anchor where it is: with anchor
    // 2, a Shift-click on 5 selects 2 to 5, and another on 0 then selects 0 to 2.
    if (rangeMode && io.KeyShift && spriteAnchor >= 0 && spriteAnchor < static_cast<int32_t>(sprites.size()))
    {
        clear();
        for (int32_t i = std::min(spriteAnchor, index); i <= std::max(spriteAnchor, index); ++i)
        {
            sprites[static_cast<size_t>(i)].flags |= SpriteRect::kSelected;
            spriteSelection.push_back(i);
        }
        return;
    }
    // Ctrl, Super and, outside range mode, Shift add to the selection or take from it. A plain
    // click clears it first, so the sprite is then not found below and ends up as the only one
    // selected.
    if (!toggle && !(!rangeMode && io.KeyShift))
    {
        clear();
    }
    const auto found = std::find(spriteSelection.begin(), spriteSelection.end(), index);
    if (found != spriteSelection.end())
    {
        spriteSelection.erase(found);
        sprites[static_cast<size_t>(index)].flags &= ~SpriteRect::kSelected;
    }
    else
    {
        // The list keeps the order of the clicks, and AddSelectedSprites turns that order into the
        // order of the frames.
        spriteSelection.push_back(index);
        sprites[static_cast<size_t>(index)].flags |= SpriteRect::kSelected;
    }
    spriteAnchor = index;
}

// [SECTION] Clips

void AnimationEditorPane::AddSpritesAsFrames(int32_t clip, const std::vector<int32_t>& sprites, int32_t position)
{
    Tvr::FrameAnimationInfo info;
    if (clip < 0 || clip >= Tvr::GetFrameAnimationInfo(info, objectId).sequenceCount)
    {
        return;
    }
    const int32_t count = Tvr::GetFrameAnimationFrameCount(objectId, clip);
    // New frames last as long as the clip's last frame; an empty clip takes the default frame
    // time.
    const float hold = count > 0 ? Tvr::GetFrameAnimationFrameHoldTime(objectId, clip, count - 1) : defaultFrameTime;
    int32_t k = 0;
    for (const int32_t index : sprites)
    {
        if (index < 0 || index >= static_cast<int32_t>(slicer.Sprites().size()))
        {
            continue;
        }
        const SpriteRect& sprite = slicer.Sprites()[static_cast<size_t>(index)];
        const int32_t rect = Tvr::AddFrameAnimationRect(objectId, RecordFromSprite(sprite));
        Tvr::AddFrameAnimationFrame(objectId, clip, rect, hold);
        const int32_t frames = Tvr::GetFrameAnimationFrameCount(objectId, clip);
        // Each frame is appended and then moved into place. With 4 frames and position 1, the
        // first sprite lands at 4 and moves to 1, the second lands at 5 and moves to 2. A negative
        // position leaves them at the end, and k counts only added sprites, so a skipped index
        // leaves no gap.
        if (position >= 0 && position + k < frames - 1)
        {
            Tvr::MoveFrameAnimationFrame(objectId, clip, frames - 1, position + k);
        }
        ++k;
    }
    spritesDirty = true;
    RebuildTimelineKeepView();
}

void AnimationEditorPane::AddSelectedSprites()
{
    OpenEdit("Add Frames");
    AddSpritesAsFrames(currentClip, spriteSelection, -1);
    DeselectAllSprites();
}

void AnimationEditorPane::OpenAddClipDialog()
{
    addClipName[0] = '\0';
    ShowAlert("Add Clip", "OK", &AnimationEditorPane::AddClipDialogDone);
    AddAlertButton("Cancel");
    SetAlertSize(500.0f, 210.0f);
    // The pane travels with the dialog as its user data, for the drawing callback and again for
    // AddClipDialogDone once a button is pressed.
    SetAlertContents(&AnimationEditorPane::DrawAddClipDialog, this);
}

void AnimationEditorPane::DrawAddClipDialog(void* data)
{
    auto* pane = static_cast<AnimationEditorPane*>(data);
    ImGui::TextUnformatted("Name:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(200.0f);
    ImGui::InputText("##_animName", pane->addClipName, sizeof(pane->addClipName));
    ImGui::TextUnformatted("Frame Time:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(100.0f);
    if (pane->fpsUnit)
    {
        if (ImGui::InputFloat("##_deffps", &pane->defaultFps, 0.0f, 0.0f, "%.3f"))
        {
            // Rate and time are kept as reciprocals, so 20 frames per second sets 0.05 seconds.
            // The lower bound, like the one for the time below, keeps the division away from zero.
            pane->defaultFps = std::max(pane->defaultFps, 0.01f);
            pane->defaultFrameTime = 1.0f / pane->defaultFps;
        }
    }
    else if (ImGui::InputFloat("##_defframetime", &pane->defaultFrameTime, 0.0f, 0.0f, "%.3f"))
    {
        pane->defaultFrameTime = std::max(pane->defaultFrameTime, 0.001f);
        pane->defaultFps = 1.0f / pane->defaultFrameTime;
    }
    ImGui::SameLine();
    ImGui::SetNextItemWidth(150.0f);
    const char* const units[] = {"Seconds", "FPS"};
    int32_t unit = pane->fpsUnit ? 1 : 0;
    if (ImGui::Combo("##_frameTimeUnit", &unit, units, 2) && (unit == 1) != pane->fpsUnit)
    {
        pane->fpsUnit = unit == 1;
        if (pane->fpsUnit)
        {
            pane->defaultFps = pane->defaultFrameTime <= 0.0f ? 1.0f : 1.0f / pane->defaultFrameTime;
        }
        else if (pane->defaultFps > 0.0f)
        {
            pane->defaultFrameTime = 1.0f / pane->defaultFps;
        }
    }
}

void AnimationEditorPane::AddClipDialogDone(const ModalDialogResult& result)
{
    auto* pane = static_cast<AnimationEditorPane*>(result.userData);
    if (pane == nullptr)
    {
        return;
    }
    if (result.button == 0)
    {
        pane->AddClip();
    }
    // Dropped on cancel too, so that sprites waiting for this clip do not end up in the next one.
    pane->pendingSprites.clear();
    pane->addPending = false;
}

void AnimationEditorPane::AddClip()
{
    OpenEdit("Add Clip");
    const int32_t clip = Tvr::CreateFrameAnimationSequence(objectId, addClipName);
    // A failed creation leaves the step open; FinishFrameEdits closes it.
    if (clip < 0)
    {
        return;
    }
    currentClip = clip;
    Tvr::SetFrameAnimationSequencePlayMode(objectId, clip, 0);
    Tvr::PlayFrameAnimationSequence(objectId, clip);
    RebuildTimeline();
    timeline.playhead = 0.0f;
    // The new clip has no length yet, so the view is fitted to two default frames: 0.1 seconds
    // each gives 0.2.
    FitTimelineToLength(2.0f * defaultFrameTime);
    if (addPending)
    {
        AddSpritesAsFrames(clip, pendingSprites, -1);
    }
}

void AnimationEditorPane::DuplicateClip()
{
    Tvr::FrameAnimationInfo info;
    Tvr::GetFrameAnimationInfo(info, objectId);
    if (currentClip < 0 || currentClip >= info.sequenceCount)
    {
        return;
    }
    std::vector<std::string> names;
    for (int32_t i = 0; i < info.sequenceCount; ++i)
    {
        Tvr::FrameAnimationSequenceInfo sequence;
        Tvr::GetFrameAnimationSequenceInfo(sequence, objectId, i);
        names.emplace_back(sequence.name != nullptr ? sequence.name : "");
    }
    std::string base;
    int64_t number = 1;
    SplitNumberedName(names[static_cast<size_t>(currentClip)], base, number);
    std::string candidate;
    // One more candidate is tried than there are clips, so at least one is free. Duplicating
    // "Walk2" beside "Walk3" skips "Walk3" and takes "Walk4"; duplicating "Walk" starts with "Walk
    // 2".
    for (int64_t k = 0; k <= info.sequenceCount; ++k)
    {
        candidate = base + std::to_string(number + k + 1);
        if (std::find(names.begin(), names.end(), candidate) == names.end())
        {
            break;
        }
    }
    OpenEdit("Duplicate Clip");
    // Kept because currentClip is moved to the new clip before the copy is made.
    const int32_t source = currentClip;
    const int32_t clip = Tvr::CreateFrameAnimationSequence(objectId, candidate.c_str());
    if (clip < 0)
    {
        return;
    }
    currentClip = clip;
    Tvr::CopyFrameAnimationSequence(objectId, clip, source);
    Tvr::PlayFrameAnimationSequence(objectId, clip);
    RebuildTimeline();
    timeline.playhead = 0.0f;
}

void AnimationEditorPane::DeleteClip()
{
    Tvr::FrameAnimationInfo info;
    Tvr::GetFrameAnimationInfo(info, objectId);
    if (currentClip < 0 || currentClip >= info.sequenceCount)
    {
        return;
    }
    OpenEdit("Delete Clip");
    Tvr::DeleteFrameAnimationSequence(objectId, currentClip);
    // The last remaining clip becomes current whichever one was deleted: removing clip 1 of four
    // selects clip 2.
    currentClip = Tvr::GetFrameAnimationInfo(info, objectId).sequenceCount - 1;
    // With no clip left the component is cleared as a whole, and the timeline is emptied by hand
    // in place of a rebuild.
    if (currentClip < 0)
    {
        Tvr::ClearFrameAnimation(objectId);
        timeline.tracks.clear();
        timeline.duration = 0.0f;
    }
    else
    {
        Tvr::SetFrameAnimationCurrentSequence(objectId, currentClip);
        RebuildTimeline();
    }
    timeline.playhead = 0.0f;
}

void AnimationEditorPane::DrawClipButtons()
{
    const char* const labels[] = {"Add Selected", "Add Clip", "Duplicate Clip", "Delete Clip"};
    // Decided once before the loop, so a click that changes the current clip or the selection does
    // not alter the rest of this frame's row. The order matches the labels and the cases of the
    // switch below.
    const bool shown[] = {currentClip >= 0 && !spriteSelection.empty(), true, currentClip >= 0, currentClip >= 0};
    const ImGuiStyle& style = ImGui::GetStyle();
    float width = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        width += shown[i] ? ImGui::CalcTextSize(labels[i]).x + style.FramePadding.x * 2.0f + style.ItemSpacing.x : 0.0f;
    }
    const float right = ImGui::GetWindowContentRegionMax().x;
    ImGui::SameLine();
    // Each width includes a spacing after the button, so one is given back to end flush right:
    // buttons of 80 and 60 with spacing 8 sum to 156, and a right edge of 400 starts them at 252.
    // The row does not start left of the cursor, which keeps it off the item before it.
    ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), right - width + style.ItemSpacing.x));
    bool first = true;
    for (int i = 0; i < 4; ++i)
    {
        if (!shown[i])
        {
            continue;
        }
        if (!first)
        {
            ImGui::SameLine();
        }
        // A panel too narrow for the whole row takes the buttons that do not fit on the next line, where
        // they can still be seen and clicked.
        if (ImGui::GetCursorPosX() + ImGui::CalcTextSize(labels[i]).x + style.FramePadding.x * 2.0f > right &&
            ImGui::GetCursorPosX() > style.WindowPadding.x + 1.0f)
        {
            ImGui::NewLine();
        }
        first = false;
        if (!PaneWidgets::EditorButton(labels[i]))
        {
            continue;
        }
        switch (i)
        {
        case 0:
            AddSelectedSprites();
            break;
        case 1:
            OpenAddClipDialog();
            break;
        case 2:
            DuplicateClip();
            break;
        default:
            DeleteClip();
            break;
        }
    }
}

void AnimationEditorPane::ResetPivot()
{
    const int32_t frame = Tvr::GetFrameAnimationCurrentFrame(objectId);
    // Checked before OpenEdit, so that without a clip or frame no empty undo step is made.
    if (currentClip < 0 || frame < 0)
    {
        return;
    }
    OpenEdit("Reset Pivot");
    Tvr::FrameAnimationRect rect;
    // The whole rectangle is read first and written back, so that its corners stay as they are and
    // only the pivot changes.
    Tvr::GetFrameAnimationSequenceFrameRect(rect, objectId, currentClip, frame);
    rect.pivotX = 0.0f;
    rect.pivotY = 0.0f;
    Tvr::SetFrameAnimationSequenceFrameRect(objectId, currentClip, frame, rect);
    EditorShell::Get().NotifySceneEdited();
}

// [SECTION] Dock spaces

ImRect AnimationEditorPane::DockArea()
{
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 free = ImGui::GetContentRegionAvail();
    // Negative free space counts as zero, which gives an empty rectangle and not one turned inside
    // out.
    return ImRect(at, ImVec2(at.x + std::max(free.x, 0.0f), at.y + std::max(free.y, 0.0f)));
}

// The upper half is shared by the preview, with 36 percent of the width, and the library; the
// timeline takes the lower half. In an area of 1000 by 600 the preview gets about 360 by 300.
void AnimationEditorPane::BuildDefaultAnimateLayout()
{
    const uint32_t root = animateDock.ResetRoot();
    uint32_t upper = 0;
    uint32_t lower = 0;
    uint32_t left = 0;
    uint32_t right = 0;
    animateDock.SplitNode(root, ImGuiDir_Up, 0.5f, &upper, &lower);
    animateDock.SplitNode(upper, ImGuiDir_Left, 0.36f, &left, &right);
    animateDock.DockWindow(kPreviewPanel, left);
    animateDock.DockWindow(kLibraryPanel, right);
    animateDock.DockWindow(kTimelinePanel, lower);
}

void AnimationEditorPane::BuildDockLayouts()
{
    dockLayoutBuilt = true;
    for (DockHost* host : {&spritesDock, &animateDock})
    {
        // Panels are parts of this window: they neither float nor close, and no stack is kept empty.
        host->hasCentral = false;
        host->tabMenus = false;
    }
    spritesDock.isKnown = [](const std::string& name) { return name == kSheetPanel; };
    animateDock.isKnown = [](const std::string& name)
    { return name == kPreviewPanel || name == kLibraryPanel || name == kTimelinePanel; };
    // One panel, nothing to rearrange: no tab bar over the sheet.
    const uint32_t sheet = spritesDock.ResetRoot();
    spritesDock.DockWindow(kSheetPanel, sheet);
    spritesDock.SetHiddenTabBar(sheet, true);

    animateDock.SetKeptName(kAnimateDock);
    std::string kept;
    if (animateDock.GetKeptLayout(kAnimateDock, kept))
    {
        // A saved layout is accepted only if it parses and places all three panels, since a panel
        // left out could not be opened again from a menu. Otherwise the default replaces whatever
        // was parsed; with nothing saved the default is built without a message.
        if (animateDock.Parse(kept) && animateDock.IsDocked(kPreviewPanel) && animateDock.IsDocked(kLibraryPanel) &&
            animateDock.IsDocked(kTimelinePanel))
        {
            return;
        }
        TVR_LOG_MESSAGE("%s",
                        "The sprite animation editor's saved panel layout is damaged; its default layout is used");
    }
    BuildDefaultAnimateLayout();
}

void AnimationEditorPane::DrawAnimateTab(const Tvr::FrameAnimationInfo& info)
{
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
    ImGui::PushID("AnimEditorAnimateDock");
    animateDock.Draw(DockArea());
    // EndPanel is called only when BeginPanel returned true, unlike ImGui's own Begin and End.
    if (animateDock.BeginPanel(kPreviewPanel, true, flags))
    {
        DrawPreview();
        animateDock.EndPanel();
    }
    if (animateDock.BeginPanel(kLibraryPanel, true, flags))
    {
        DrawSpriteLibrary();
        animateDock.EndPanel();
    }
    if (animateDock.BeginPanel(kTimelinePanel, true, flags))
    {
        DrawTimeline(info);
        animateDock.EndPanel();
    }
    ImGui::PopID();
}
