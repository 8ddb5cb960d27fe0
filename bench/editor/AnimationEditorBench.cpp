// The sprite animation editor's two heavy paths. SpriteSlice: the automatic cut of a 4096 x 4096 sheet
// holding 1,024 sprites (a 32 x 32 grid of 100 x 100 opaque squares) against a plain flood fill that
// labels the same pixels and counts the regions (target: at most 200 ms). Timeline: one ImGui frame of the
// time line widget with a clip of 1,000 frames (and two small clips), all in view, against the same frame
// with an empty model (target: at most 1 ms more). The checksums count the sprites and the frames built.
#include "editor/panes/SpriteSheetSlicer.h"
#include "editor/panes/TimelineWidget.h"
#include "editor/shell/EditorTheme.h"
#include "editor/windows/ImGui_BgFX.h"

#include <benchmark/benchmark.h>
#include <imgui/imgui.h>

#include <vector>

namespace
{
constexpr int kSheet = 4096;
// A 100 pixel square in each 128 pixel cell leaves 28 clear pixels to the next one, so no two
// squares touch; 4096 / 128 gives 32 cells each way.
constexpr int kCell = 128;
constexpr int kSquare = 100;

// Four bytes per pixel, 64 MiB in all, built once and shared by both slicing cases. Pixels outside
// the squares keep their zeros and so have alpha 0. At x = 130 the remainder is 2 and the pixel is
// opaque, at x = 110 it is not.
const std::vector<uint8_t>& Sheet()
{
    static const std::vector<uint8_t> sPixels = []
    {
        std::vector<uint8_t> pixels(size_t(kSheet) * kSheet * 4, 0);
        for (int y = 0; y < kSheet; ++y)
        {
            for (int x = 0; x < kSheet; ++x)
            {
                if (x % kCell < kSquare && y % kCell < kSquare)
                {
                    uint8_t* p = &pixels[(size_t(y) * kSheet + size_t(x)) * 4];
                    p[0] = 200;
                    p[3] = 255;
                }
            }
        }
        return pixels;
    }();
    return sPixels;
}

void SpriteSlice_Baseline(benchmark::State& state)
{
    const std::vector<uint8_t>& pixels = Sheet();
    size_t regions = 0;
    for (auto _ : state)
    {
        // Label 0 means not visited, and regions is raised before it is used, so the first region
        // gets 1. The array is made anew in each pass, as old labels would hide every square, and
        // its allocation counts in the time.
        std::vector<int32_t> labels(size_t(kSheet) * kSheet, 0);
        std::vector<size_t> stack;
        regions = 0;
        for (size_t start = 0; start < labels.size(); ++start)
        {
            if (labels[start] != 0 || pixels[start * 4 + 3] == 0)
            {
                continue;
            }
            ++regions;
            stack.push_back(start);
            // A pixel is labelled when it is pushed, not when it is popped; otherwise several
            // neighbours could push the same pixel before its turn came.
            labels[start] = static_cast<int32_t>(regions);
            while (!stack.empty())
            {
                const size_t at = stack.back();
                stack.pop_back();
                const size_t x = at % kSheet;
                const size_t y = at / kSheet;
                // At an edge of the sheet the pixel stands in for its missing neighbour; it
                // already has a label, so the test below drops it. Without this, pixel 4095 at the
                // end of row 0 would take 4096, the start of row 1, as its right neighbour.
                const size_t next[] = {x + 1 < kSheet ? at + 1 : at, y + 1 < kSheet ? at + kSheet : at,
                                       x > 0 ? at - 1 : at, y > 0 ? at - kSheet : at};
                for (const size_t n : next)
                {
                    if (labels[n] == 0 && pixels[n * 4 + 3] != 0)
                    {
                        labels[n] = static_cast<int32_t>(regions);
                        stack.push_back(n);
                    }
                }
            }
        }
        benchmark::DoNotOptimize(regions);
    }
    state.counters["checksum"] = static_cast<double>(regions);
}

void SpriteSlice_Tavrel(benchmark::State& state)
{
    SpriteSheetSlicer slicer;
    // Handing over the image is setup and stays out of the time; the loop covers the cut and the
    // sorting of its result.
    slicer.SetImage(Sheet().data(), kSheet, kSheet);
    for (auto _ : state)
    {
        slicer.AutoCut();
        SpriteSheetSlicer::SortReadingOrder(slicer.Sprites());
        benchmark::DoNotOptimize(slicer.Sprites().data());
    }
    state.counters["checksum"] = static_cast<double>(slicer.Sprites().size());
}

// The editor's fonts and look in a context of their own, made once.
void EnsureImGui()
{
    // Both timeline cases come through here, and the library may call each more than once; the
    // static lets the context be created a single time.
    static const bool sReady = []
    {
        ImGui_BgFX::create(1.0f);
        ImGui_BgFX::AddMergedFonts();
        ApplyEditorStyle(true);
        return true;
    }();
    (void)sReady;
}

// Lays frames of length 0.06 end to end, so 1,000 of them reach 60, the duration RunTimeline sets.
// Every fiftieth frame, starting with frame 0, also gets an event at its start: 20 events for the
// long clip, one each for the clips of 12 and 4.
TimelineTrack Clip(int frames)
{
    TimelineTrack track;
    track.name = "Clip";
    track.badge = "L";
    TimelineRow row;
    row.label = "Sprites";
    TimelineRow events;
    events.label = "Events";
    events.kind = TimelineRow::kEventRow;
    for (int i = 0; i < frames; ++i)
    {
        TimelineItem item;
        item.start = 0.06f * static_cast<float>(i);
        item.length = 0.06f;
        item.index = i;
        item.spriteSize = ImVec2(32, 32);
        row.items.push_back(item);
        if (i % 50 == 0)
        {
            TimelineItem event;
            event.kind = TimelineItem::kEvent;
            event.start = item.start;
            // The event's place in its own row, taken before the push: the event at frame 100 gets
            // index 2.
            event.index = static_cast<int32_t>(events.items.size());
            events.items.push_back(event);
        }
    }
    track.rows.emplace(TimelineRow::kFrameRow, row);
    track.rows.emplace(TimelineRow::kEventRow, events);
    return track;
}

// Builds one whole ImGui frame. Size, time step and mouse are set to the same values each time, so
// frames differ by the model alone; the mouse lies inside the window. NewFrame has to come before
// the window calls, and Render has to end the frame before the caller reads the draw data.
void DrawTimeline(TimelineWidget& widget)
{
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280, 720);
    io.DeltaTime = 1.0f / 60.0f;
    io.MousePos = ImVec2(600, 150);
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(1200, 400));
    ImGui::Begin("Timeline", nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoTitleBar);
    widget.Draw();
    ImGui::End();
    ImGui::Render();
}

void RunTimeline(benchmark::State& state, bool frames)
{
    EnsureImGui();
    TimelineWidget widget;
    // With frames false the widget has no tracks, yet the zoom, scroll and window below are the
    // same, so the difference between the two cases is the cost of the clips.
    if (frames)
    {
        widget.tracks.push_back(Clip(1000));
        widget.tracks.push_back(Clip(12));
        widget.tracks.push_back(Clip(4));
        widget.duration = 60.0f;
    }
    // Fitted: the whole clip in view, every item drawn.
    widget.targetZoom = widget.zoom = 1000.0f * 0.9f / 60.0f;
    // The zoom above comes to 1000 * 0.9 / 60 = 15, which lays the 60 of the long clip over 900 in
    // a window 1200 wide. Current and target values are set alike, so neither zoom nor scroll has
    // a distance left to cover.
    widget.targetScrollX = widget.scrollX = 0.0f;
    // Three frames outside the timing let the new window and its layout settle first.
    for (int i = 0; i < 3; ++i)
    {
        DrawTimeline(widget);
    }
    double built = 0;
    for (auto _ : state)
    {
        DrawTimeline(widget);
        benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
        built += 1;
    }
    // Shows 1 once any frame was built, whatever the iteration count, so that both cases report
    // the same value.
    state.counters["checksum"] = built > 0 ? 1.0 : 0.0;
}

void Timeline_Baseline(benchmark::State& state)
{
    RunTimeline(state, false);
}

void Timeline_Tavrel(benchmark::State& state)
{
    RunTimeline(state, true);
}
} // namespace

BENCHMARK(SpriteSlice_Baseline)->Name("SpriteSlice/Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(SpriteSlice_Tavrel)->Name("SpriteSlice/Tavrel")->Unit(benchmark::kMillisecond);
BENCHMARK(Timeline_Baseline)->Name("Timeline/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(Timeline_Tavrel)->Name("Timeline/Tavrel")->Unit(benchmark::kMicrosecond);
