// The editor's interface: building an ImGui frame of the widget sheet (about 500 widgets) against the
// same number of ImGui's own widgets, and handing that frame's draw data to the GPU layer against copying
// its bytes into plain buffers. Headless (EGL on llvmpipe, a small window); the GPU's replay is not timed.
#include "editor/shell/EditorTheme.h"
#include "editor/shell/WidgetSheet.h"
#include "editor/windows/ImGui_BgFX.h"
#include "gpu/Gpu.h"
#include "platform/Platform.h"

#include <benchmark/benchmark.h>
#include <imgui/imgui.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using namespace Tvr;

// ImGui lays the widgets out on this display size. It is independent of kWindow, which sizes only
// the headless context and its frame buffer.
constexpr int kWidth = 3840;
constexpr int kHeight = 1080;
constexpr int kWindow = 256;
// The sheet's widgets per repeat, and the repeats that make about 500.
constexpr int kWidgetsPerRepeat = 24;
constexpr int kRepeats = 21;
constexpr int kWidgets = kWidgetsPerRepeat * kRepeats;

// State shared by all the benchmarks below. `ok` turns true only after every setup step has run,
// so each benchmark tests it before touching ImGui or the GPU layer. `sheet` lives here so that
// the widgets' state carries over from frame to frame and between benchmarks.
struct Interface
{
    std::unique_ptr<Platform::HeadlessContext> context;
    WidgetSheetState sheet;
    bool ok = false;
};

Interface& Shared()
{
    // Setup runs once, on the first call. A failed setup is kept as well: later calls get the same
    // object with `ok` false and do not try again.
    static Interface sInterface = []
    {
        Interface b;
        // A small window: the interface is laid out on a large display, but the software rasteriser's
        // threads would otherwise still be filling the last frame while the next hand-over is timed.
        b.context = Platform::HeadlessContext::Create(kWindow, kWindow);
        if (b.context == nullptr)
        {
            return b;
        }
        // The context has to exist before this point, because the description takes its window
        // frame buffer.
        Gpu::InitDesc desc;
        desc.width = kWindow;
        desc.height = kWindow;
        desc.windowFrameBuffer = b.context->GetWindowFrameBuffer();
        if (!Gpu::init(desc))
        {
            return b;
        }
        ImGui_BgFX::create(1.0f);
        ImGui_BgFX::AddMergedFonts();
        // The style is set once for the shared ImGui state, so the plain widgets and the sheet are
        // drawn with the same one.
        ApplyEditorStyle(true);
        b.ok = true;
        return b;
    }();
    return sInterface;
}

// Call it only after Shared() has succeeded, since ImGui::GetIO needs a current ImGui context. The
// fixed time step keeps wall-clock time out of the frame, so a slow iteration does not change what
// the next one builds.
void NewFrame()
{
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(kWidth, kHeight);
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
}

// ImGui's own widgets, as many as the sheet has, laid out the same way.
void DrawPlainSheet()
{
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(kWidth, kHeight));
    ImGui::Begin("Plain Sheet", nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoTitleBar);
    // ImGui reads and writes these through pointers and keeps no copy, so they are static to
    // outlive the frame. Index 2 shows "Bar".
    static int combo = 2;
    static bool checks[4] = {true, false, true, false};
    const char* items[] = {"Apple", "Banana", "Bar", "Cherry", "Date", "Elderberry"};
    for (int r = 0; r < kRepeats; ++r)
    {
        // Each repeat uses the same labels. The pushed number keeps their ImGui IDs apart, as the
        // inner PushID(i) does for the rows and combos that share one label.
        ImGui::PushID(r);
        ImGui::BeginGroup();
        for (int i = 0; i < 3; ++i)
        {
            ImGui::PushID(i);
            ImGui::Selectable("Plain row", i == 1, 0, ImVec2(150, 0));
            ImGui::PopID();
        }
        // Open by default, so the leaf is submitted without a click. The leaf pushes nothing onto
        // the tree stack, which is why a single TreePop closes both.
        if (ImGui::TreeNodeEx("Folder", ImGuiTreeNodeFlags_DefaultOpen))
        {
            ImGui::TreeNodeEx("Leaf", ImGuiTreeNodeFlags_Leaf | ImGuiTreeNodeFlags_NoTreePushOnOpen);
            ImGui::TreePop();
        }
        for (int i = 0; i < 3; ++i)
        {
            ImGui::PushID(i);
            ImGui::SetNextItemWidth(150);
            ImGui::Combo("Combo", &combo, items, 6);
            ImGui::PopID();
        }
        // Closing the group turns the whole column into one item, so the SameLine that follows
        // puts the second column beside it and not beside the last combo.
        ImGui::EndGroup();
        ImGui::SameLine();
        ImGui::BeginGroup();
        ImGui::Button("Left");
        // A spacing of 0 makes the three buttons touch, like one segmented control.
        ImGui::SameLine(0, 0);
        ImGui::Button("Middle");
        ImGui::SameLine(0, 0);
        ImGui::Button("Right");
        ImGui::SmallButton("Tag");
        ImGui::SameLine();
        ImGui::SmallButton("Category");
        ImGui::SetNextItemWidth(150);
        ImGui::LabelText("##edit", "Click to edit");
        ImGui::Checkbox("On", &checks[0]);
        ImGui::Checkbox("Off", &checks[1]);
        ImGui::TextUnformatted("Underlined");
        // The strings of the arrow buttons serve only as IDs; the direction decides what is drawn.
        ImGui::ArrowButton("l", ImGuiDir_Left);
        ImGui::SameLine();
        ImGui::ArrowButton("r", ImGuiDir_Right);
        ImGui::SameLine();
        ImGui::ArrowButton("u", ImGuiDir_Up);
        ImGui::SameLine();
        ImGui::ArrowButton("d", ImGuiDir_Down);
        ImGui::TextUnformatted("notes.txt  table.csv");
        ImGui::EndGroup();
        ImGui::PopID();
        if (ImGui::GetContentRegionAvail().x > 700.0f)
        {
            ImGui::SameLine();
        }
    }
    ImGui::End();
}

void InterfaceBuild_Baseline(benchmark::State& state)
{
    // The first benchmark to get here pays for the setup, outside the timed loop.
    if (!Shared().ok)
    {
        state.SkipWithError("no headless GPU");
        return;
    }
    for (auto _ : state)
    {
        NewFrame();
        DrawPlainSheet();
        // Render closes the frame and fills the draw data on the CPU. Nothing is handed to the GPU
        // layer in this loop.
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
    }
    // The nominal count, 24 x 21 = 504, not a measured one. The vertex count beside it comes from
    // the last frame built, whose draw data stays valid because no new frame has begun.
    state.counters["checksum"] = kWidgets;
    state.counters["vertices"] = ImGui::GetDrawData()->TotalVtxCount;
}

void InterfaceBuild_Tavrel(benchmark::State& state)
{
    Interface& b = Shared();
    if (!b.ok)
    {
        state.SkipWithError("no headless GPU");
        return;
    }
    for (auto _ : state)
    {
        NewFrame();
        DrawWidgetSheet(b.sheet, kRepeats);
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
    }
    state.counters["checksum"] = kWidgets;
    state.counters["vertices"] = ImGui::GetDrawData()->TotalVtxCount;
}

// One built frame of the sheet, then its hand-over timed alone each iteration.
ImDrawData* BuiltSheet()
{
    NewFrame();
    DrawWidgetSheet(Shared().sheet, kRepeats);
    ImGui::Render();
    // ImGui owns the draw data and keeps it valid until the next NewFrame, so callers must not
    // start another frame while they loop over it.
    return ImGui::GetDrawData();
}

void InterfaceSubmit_Baseline(benchmark::State& state)
{
    if (!Shared().ok)
    {
        state.SkipWithError("no headless GPU");
        return;
    }
    ImDrawData* data = BuiltSheet();
    // Sized once from the frame's totals, so the loop times copying without allocation.
    std::vector<uint8_t> vertices(size_t(data->TotalVtxCount) * sizeof(ImDrawVert));
    std::vector<uint8_t> indices(size_t(data->TotalIdxCount) * sizeof(ImDrawIdx));
    uint64_t copied = 0;
    for (auto _ : state)
    {
        // `v` and `i` are byte offsets while `copied` counts vertices. With lists of 100 and 50
        // vertices, the second copy starts at 100 * sizeof(ImDrawVert) and `copied` ends at 150.
        // It restarts each iteration, so the checksum covers one frame and can be compared with
        // the TotalVtxCount reported by InterfaceSubmit_Tavrel.
        size_t v = 0;
        size_t i = 0;
        copied = 0;
        for (int n = 0; n < data->CmdListsCount; ++n)
        {
            const ImDrawList* list = data->CmdLists[n];
            std::memcpy(vertices.data() + v, list->VtxBuffer.Data, size_t(list->VtxBuffer.Size) * sizeof(ImDrawVert));
            std::memcpy(indices.data() + i, list->IdxBuffer.Data, size_t(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
            v += size_t(list->VtxBuffer.Size) * sizeof(ImDrawVert);
            i += size_t(list->IdxBuffer.Size) * sizeof(ImDrawIdx);
            copied += uint64_t(list->VtxBuffer.Size);
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["checksum"] = double(copied);
}

void InterfaceSubmit_Tavrel(benchmark::State& state)
{
    if (!Shared().ok)
    {
        state.SkipWithError("no headless GPU");
        return;
    }
    ImDrawData* data = BuiltSheet();
    uint32_t draws = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        ImGui_BgFX::render(data);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // Finishes the GPU frame after the clock has stopped, so its cost stays out of the
        // iteration time. The draw count is read after it, and the last iteration's value is
        // reported.
        Gpu::frame();
        draws = Gpu::getStats().drawCalls;
    }
    state.counters["checksum"] = data->TotalVtxCount;
    state.counters["draws"] = draws;
}
} // namespace

BENCHMARK(InterfaceBuild_Baseline)->Name("InterfaceBuild/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(InterfaceBuild_Tavrel)->Name("InterfaceBuild/Tavrel")->Unit(benchmark::kMicrosecond);
BENCHMARK(InterfaceSubmit_Baseline)->Name("InterfaceSubmit/Baseline")->Unit(benchmark::kMicrosecond);
// Manual time makes the benchmark report the spans passed to SetIterationTime; otherwise
// Gpu::frame would be counted too.
BENCHMARK(InterfaceSubmit_Tavrel)->Name("InterfaceSubmit/Tavrel")->Unit(benchmark::kMicrosecond)->UseManualTime();
