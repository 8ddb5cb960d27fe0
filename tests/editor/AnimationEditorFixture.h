#pragma once
// The editor on a copy of the sample game with one object showing a small sprite sheet and holding a
// sprite animation, and the sprite animation editor opened for it; where the editor's parts lie on screen
// and the component as the editor interface reads it, for tests that drive the editor by simulated input.
#include "editor/panes/AnimationEditorPane.h"
#include "editor/shell/Alert.h"
#include "editor/undo/UndoManager.h"
#include "editor/windows/ImGui_BgFX.h"
#include "tests/editor/PaneFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/WaitFor.h"

#include <functional>
#include <string>
#include <vector>

namespace ShellTest
{
class AnimationEditorFixture : public PaneFixture
{
protected:
    // Eight 24 x 24 blocks on a 128 x 64 sheet, four a row, each in its own colour.
    static constexpr int kSheetWidth = 128;
    static constexpr int kSheetHeight = 64;
    static Tvr::Test::Rgba BlockColour(int i)
    {
        return Tvr::Test::Rgba{static_cast<uint8_t>(40 + 25 * i), static_cast<uint8_t>(230 - 20 * i),
                               static_cast<uint8_t>((i % 2) * 200 + 20), 255};
    }
    static ImVec2 BlockCentre(int i) { return ImVec2(16.0f + 32.0f * float(i % 4), 16.0f + 32.0f * float(i / 4)); }

    void StartWithSheet()
    {
        Start(true, 1400, 900);
        ApplyEditorStyle(true);
        Frame(2);
        ImGui::GetIO().MouseDoubleClickTime = 0.0f;
        Tvr::Test::Image sheet;
        sheet.width = kSheetWidth;
        sheet.height = kSheetHeight;
        sheet.pixels.assign(size_t(kSheetWidth) * kSheetHeight * 4, 0);
        for (int i = 0; i < 8; ++i)
        {
            const int left = 4 + 32 * (i % 4);
            const int top = 4 + 32 * (i / 4);
            for (int y = top; y < top + 24; ++y)
            {
                for (int x = left; x < left + 24; ++x)
                {
                    const Tvr::Test::Rgba c = BlockColour(i);
                    uint8_t* p = &sheet.pixels[(size_t(y) * kSheetWidth + size_t(x)) * 4];
                    p[0] = c.r;
                    p[1] = c.g;
                    p[2] = c.b;
                    p[3] = c.a;
                }
            }
        }
        ASSERT_TRUE(Tvr::Test::SavePng(sheet, mProject + "/walker-sheet.png"));
        mObject = AddSheetObject();
        ASSERT_NE(0u, mObject);
        mPane = AnimationEditorPane::Open(mObject);
        Frame(3);
    }
    // A new object showing the sheet, with a sprite animation, once its picture is decoded.
    uint64_t AddSheetObject()
    {
        Tvr::AddImageToScene((mProject + "/walker-sheet.png").c_str(), 400, 300);
        const uint64_t object = Tvr::GetSelectedObject(0);
        Tvr::AddFrameAnimationComponentToSelection();
        // The picture loads in the background.
        const bool loaded = Tvr::Test::WaitFor(
            [&]
            {
                const uint8_t* pixels = nullptr;
                int32_t width = 0;
                int32_t height = 0;
                Tvr::GetObjectImagePixels(object, &pixels, width, height);
                return pixels != nullptr;
            },
            [this] { Frame(); });
        return loaded && Tvr::HasFrameAnimationComponent(object) ? object : 0;
    }
    void TearDown() override
    {
        mPane = nullptr;
        PaneFixture::TearDown();
    }

    ImGuiWindow* PaneWindow() const { return Window(mPane->title); }
    // A child of the pane (at any depth) whose name ends with the text after the last "/".
    ImGuiWindow* PaneChild(const char* name) const
    {
        const std::string root = PaneWindow()->Name;
        for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
        {
            const std::string full = window->Name;
            if (window->Active && full.compare(0, root.size(), root) == 0 && full.size() > root.size() &&
                full.find(std::string("/") + name) != std::string::npos)
            {
                return window;
            }
        }
        return nullptr;
    }
    // Clicks the tab of this editor's tab bar (another editor's bars have tabs of the same names).
    void ShowTab(const char* name)
    {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        const ImRect window = PaneWindow()->Rect();
        for (int i = 0; i < g.TabBars.GetMapSize(); ++i)
        {
            ImGuiTabBar* bar = g.TabBars.TryGetMapData(i);
            if (bar == nullptr || !window.Contains(bar->BarRect))
            {
                continue;
            }
            for (ImGuiTabItem& tab : bar->Tabs)
            {
                if (std::string(bar->GetTabName(&tab)) == name && tab.LastFrameVisible >= g.FrameCount - 1)
                {
                    ClickAt(ImVec2(bar->BarRect.Min.x + tab.Offset + tab.Width * 0.5f, bar->BarRect.GetCenter().y));
                    Frame(2);
                    return;
                }
            }
        }
        ADD_FAILURE() << "no tab " << name;
    }
    // Sweeps the mouse from one point to another until the item is hovered; false when it never is.
    bool Find(ImGuiID id, ImVec2 from, ImVec2 to, ImVec2& at, float step = 4.0f)
    {
        const float length = std::max(std::fabs(to.x - from.x), std::fabs(to.y - from.y));
        for (float d = 0.0f; d <= length; d += step)
        {
            const float t = length > 0.0f ? d / length : 0.0f;
            at = ImVec2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
            MouseMove(at.x, at.y);
            if (ImGui::GetCurrentContext()->HoveredId == id)
            {
                return true;
            }
        }
        return false;
    }
    // A button of the time line's header line, found along it.
    bool ClickTimelineButton(const char* label)
    {
        ImGuiWindow* timeline = PaneChild("Timeline##AnimEditorTimeline");
        if (timeline == nullptr)
        {
            return false;
        }
        const float y = timeline->DC.CursorStartPos.y + ImGui::GetFrameHeight() * 0.5f;
        ImVec2 at;
        if (!Find(ImHashStr(label, 0, timeline->ID), ImVec2(timeline->Pos.x + 4.0f, y),
                  ImVec2(timeline->Pos.x + timeline->Size.x - 4.0f, y), at))
        {
            return false;
        }
        ClickAt(at);
        Frame();
        return true;
    }
    // Types into the alert's text field named id, found down the alert at x.
    bool TypeIntoAlertField(const char* id, float x, const char* text)
    {
        ImGuiWindow* window = ImGui::FindWindowByName("Alert");
        if (window == nullptr)
        {
            return false;
        }
        ImVec2 at;
        ImGuiWindow* popup = window;
        if (!Find(ImHashStr(id, 0, popup->ID), ImVec2(window->Pos.x + x, window->Pos.y),
                  ImVec2(window->Pos.x + x, window->Pos.y + window->Size.y), at, 3.0f))
        {
            return false;
        }
        ClickAt(at);
        TypeText(text);
        return true;
    }
    // Opens "Add Clip", names the clip and presses OK.
    void AddClip(const char* name)
    {
        ASSERT_TRUE(ClickTimelineButton("Add Clip"));
        Frame(2);
        ASSERT_TRUE(TypeIntoAlertField("##_animName", 120.0f, name));
        ClickAt(AlertButton(0));
        Frame(2);
    }
    void ClickWith(ImVec2 at, const std::vector<int>& modifiers)
    {
        for (const int key : modifiers)
        {
            Key(key, true);
        }
        ClickAt(at);
        for (const int key : modifiers)
        {
            Key(key, false);
        }
        Frame();
    }
    // The window of the innermost open popup, null without one.
    static ImGuiWindow* TopPopup()
    {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        return g.OpenPopupStack.Size > 0 ? g.OpenPopupStack.back().Window : nullptr;
    }
    // Finds the item down the popup (at x from its left) and clicks it.
    bool ClickInPopup(const char* id, float x)
    {
        ImGuiWindow* popup = TopPopup();
        ImVec2 at;
        if (popup == nullptr || !Find(ImHashStr(id, 0, popup->ID), ImVec2(popup->Pos.x + x, popup->Pos.y + 2.0f),
                                      ImVec2(popup->Pos.x + x, popup->Pos.y + popup->Size.y - 2.0f), at, 3.0f))
        {
            return false;
        }
        ClickAt(at);
        Frame();
        return true;
    }
    // Clicks the n-th item (from 0) met down the popup at x from its left (menu items have ids of their own).
    bool ClickNthInPopup(int n, float x)
    {
        ImGuiWindow* popup = TopPopup();
        if (popup == nullptr)
        {
            return false;
        }
        const ImVec2 from(popup->Pos.x + x, popup->Pos.y + 2.0f);
        const float bottom = popup->Pos.y + popup->Size.y - 2.0f;
        ImGuiID last = 0;
        int seen = -1;
        for (float y = from.y; y < bottom; y += 3.0f)
        {
            MouseMove(from.x, y);
            const ImGuiID hovered = ImGui::GetCurrentContext()->HoveredId;
            if (hovered != 0 && hovered != last && ++seen == n)
            {
                ClickAt(ImVec2(from.x, y + 2.0f));
                Frame();
                return true;
            }
            last = hovered != 0 ? hovered : last;
        }
        return false;
    }
    void DoubleClick(ImVec2 at)
    {
        ShellFixture::DoubleClick(at.x, at.y);
        Frame();
    }
    // The centre of a library cell.
    ImVec2 LibraryCell(int i) const
    {
        ImGuiWindow* library = PaneChild("SpriteNav_Child");
        const ImGuiStyle& style = ImGui::GetStyle();
        const float cell = mPane->spriteCellSize;
        const int perRow = std::max(1, static_cast<int>((library->ContentRegionRect.GetWidth() + style.ItemSpacing.x) /
                                                        (cell + style.ItemSpacing.x)));
        return ImVec2(library->DC.CursorStartPos.x + float(i % perRow) * (cell + style.ItemSpacing.x) + cell * 0.5f,
                      library->DC.CursorStartPos.y + float(i / perRow) * (cell + style.ItemSpacing.y) + cell * 0.5f);
    }
    // The middle of frame j of clip i on the time line.
    ImVec2 FramePoint(int32_t clip, int32_t frame) const
    {
        const TimelineItem& item = mPane->timeline.tracks[size_t(clip)].rows.at(0).items[size_t(frame)];
        return ImVec2(mPane->timeline.TimeToScreen(item.start + item.length * 0.5f), TrackTop(clip) + 14.0f);
    }
    // A point on the frame away from the playhead's handle (which takes clicks near its line).
    ImVec2 FramePointAwayFromPlayhead(int32_t clip, int32_t frame) const
    {
        const TimelineItem& item = mPane->timeline.tracks[size_t(clip)].rows.at(0).items[size_t(frame)];
        const float head = mPane->timeline.TimeToScreen(mPane->timeline.playhead);
        float x = mPane->timeline.TimeToScreen(item.start + item.length * 0.5f);
        for (const float f : {0.5f, 0.3f, 0.7f})
        {
            x = mPane->timeline.TimeToScreen(item.start + item.length * f);
            if (std::fabs(x - head) > 30.0f)
            {
                break;
            }
        }
        return ImVec2(x, TrackTop(clip) + 14.0f);
    }
    float TrackTop(int32_t clip) const
    {
        const TimelineWidget& t = mPane->timeline;
        ImGuiWindow* child = PaneChild("TimeLine_Child");
        const float span = std::max(t.trackHeight, 1.0f) + 1.0f + std::max(t.trackHeight * 0.5f, 1.0f) + 1.0f + 6.0f;
        return child->DC.CursorStartPos.y + TimelineStyle::Get().rulerHeight + t.scrollY + float(clip) * span;
    }
    float EventRowY(int32_t clip) const
    {
        return TrackTop(clip) + std::max(mPane->timeline.trackHeight, 1.0f) + 1.0f +
               std::max(mPane->timeline.trackHeight * 0.5f, 1.0f) * 0.5f;
    }
    // The screen point of a sheet pixel on the Sprites tab's canvas.
    ImVec2 SheetPoint(float x, float y) const { return mPane->canvas.ImageToScreen(ImVec2(x, y)); }

    // The component as the interface reads it: clips with frames (rectangle, hold) and events, then the
    // frame rectangles and the sprite records.
    std::string State() const
    {
        std::string text;
        Tvr::FrameAnimationInfo info;
        Tvr::GetFrameAnimationInfo(info, mObject);
        char line[160];
        for (int32_t i = 0; i < info.sequenceCount; ++i)
        {
            Tvr::FrameAnimationSequenceInfo sequence;
            Tvr::GetFrameAnimationSequenceInfo(sequence, mObject, i);
            std::snprintf(line, sizeof(line), "clip %s mode %d:", sequence.name, sequence.playMode);
            text += line;
            for (int32_t j = 0; j < sequence.frameCount; ++j)
            {
                Tvr::FrameAnimationRect r;
                Tvr::GetFrameAnimationSequenceFrameRect(r, mObject, i, j);
                std::snprintf(line, sizeof(line), " [%g,%g %g %g %g %g / %.3f]", r.pivotX, r.pivotY, r.topLeftX,
                              r.topLeftY, r.bottomRightX, r.bottomRightY,
                              Tvr::GetFrameAnimationFrameHoldTime(mObject, i, j));
                text += line;
            }
            for (int32_t j = 0; j < Tvr::GetFrameAnimationEventCount(mObject, i); ++j)
            {
                Tvr::FrameAnimationEventInfo e;
                Tvr::GetFrameAnimationEvent(e, mObject, i, j);
                std::snprintf(line, sizeof(line), " event %.3f type %d %s", e.time, e.type,
                              e.name != nullptr ? e.name : "");
                text += line;
            }
            text += "\n";
        }
        text += "rects " + std::to_string(Tvr::GetFrameAnimationFrameRectCount(mObject));
        text += " sprites";
        for (int32_t i = 0; i < Tvr::GetFrameAnimationSpriteCount(mObject); ++i)
        {
            Tvr::FrameAnimationRect r;
            Tvr::GetFrameAnimationSpriteRect(r, mObject, i);
            std::snprintf(line, sizeof(line), " %g,%g", r.topLeftX, r.topLeftY);
            text += line;
        }
        return text;
    }
    // A clip of the first row's blocks with the hold times, made through the interface; the pane shows it.
    int32_t MakeClip(const char* name, const std::vector<float>& holds, uint64_t object = 0)
    {
        object = object != 0 ? object : mObject;
        const int32_t clip = Tvr::CreateFrameAnimationSequence(object, name);
        for (size_t i = 0; i < holds.size(); ++i)
        {
            const float x = 4.0f + 32.0f * float(i % 4);
            const int32_t rect = Tvr::AddFrameAnimationRect(object, Tvr::FrameAnimationRect{0, 0, x, 4, x + 24, 28});
            Tvr::AddFrameAnimationFrame(object, clip, rect, holds[i]);
        }
        Frame(3);
        return clip;
    }
    // The pane's library, one "x,y wxh" a sprite.
    std::string Library() const
    {
        std::string text;
        for (const SpriteRect& r : mPane->slicer.Sprites())
        {
            text += std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
                    std::to_string(r.height) + ";";
        }
        return text;
    }
    // The centre of a palette control: the tool buttons by index, then Merge, Shrink, Cut... and Clear.
    ImVec2 PaletteControl(int i) const
    {
        const float frame =
            ImGui::GetIO().Fonts->Fonts[ImGui_BgFX::kFontSmall]->FontSize + ImGui::GetStyle().FramePadding.y * 2.0f;
        const float height = 23.0f + 23.0f + 8.0f - 1.0f + 22.0f + 4.0f * frame;
        const SpriteCanvas& canvas = mPane->canvas;
        const float left = canvas.origin.x + 8.0f;
        const float top = canvas.origin.y + std::max(canvas.size.y - height - 8.0f, 0.0f);
        if (i < 4)
        {
            return ImVec2(left + (i % 2 == 0 ? 4.0f : 31.0f) + 14.0f, top + (i < 2 ? 4.0f : 26.0f) + 11.5f);
        }
        const float offsets[] = {0.0f, frame + 2.0f, frame + 4.0f, frame + 12.0f};
        float y = top + 54.0f;
        for (int k = 0; k <= i - 4; ++k)
        {
            y += offsets[k];
        }
        return ImVec2(left + 32.0f, y + frame * 0.5f);
    }
    // A run of edits: each one's undo title and what it left, read by the reader given; the first state is
    // the one before the run.
    struct EditLog
    {
        std::function<std::string()> read;
        std::vector<std::string> titles;
        std::vector<std::string> states;
    };
    EditLog StartLog(std::function<std::string()> read)
    {
        // The cut library reaches the component with the first edit, before the state that edit keeps.
        mPane->CommitSprites();
        EditLog log{std::move(read), {}, {}};
        log.states.push_back(log.read());
        return log;
    }
    void Record(EditLog& log, const char* title)
    {
        EXPECT_EQ(title, UndoTitle());
        log.titles.push_back(title);
        log.states.push_back(log.read());
    }
    // Undoes the run step by step, each back to the state before it; with redo, brings each again.
    void UndoLog(const EditLog& log, bool redo)
    {
        for (size_t i = log.titles.size(); i-- > 0;)
        {
            EXPECT_EQ(log.titles[i], UndoTitle());
            Undo()->Undo();
            Frame(2);
            EXPECT_EQ(log.states[i], log.read()) << "undoing " << log.titles[i];
        }
        for (size_t i = 0; redo && i < log.titles.size(); ++i)
        {
            Undo()->Redo();
            Frame(2);
            EXPECT_EQ(log.states[i + 1], log.read()) << "redoing " << log.titles[i];
        }
    }
    static Tvr::Handle<Tvr::UndoManager> Undo() { return Tvr::GetCurrentUndoManager(); }
    static std::string UndoTitle()
    {
        Tvr::Handle<Tvr::UndoManager> manager = Undo();
        const char* title = manager.Valid() ? manager->GetUndoTitle() : nullptr;
        return title != nullptr ? title : "";
    }

    uint64_t mObject = 0;
    AnimationEditorPane* mPane = nullptr;
};
} // namespace ShellTest
