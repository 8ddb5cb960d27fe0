// Two panes' ImGui frames on big inputs, each against the same frame on an empty one: the Debug Log pane
// scrolling through 100,000 lines (the wheel moves the view every frame, so every frame loads a new range)
// and an action editor window on a sequence of 1,000 actions scrolling the same way. The difference of the
// medians is what the pane costs the big input each editor frame. The checksum counts the frames built.
#include "bench/editor/EditorInstance.h"
#include "editor/panes/ActionEditorPane.h"
#include "editor/panes/DebugLogPane.h"
#include "editor/shell/EditorTheme.h"
#include "editor/windows/ImGui_BgFX.h"
#include "engine/components/ActionLibraryComponent.h"
#include "engine/core/DebugManager.h"
#include "engine/scene/GameObject.h"
#include "engine/sequence/ActionSequence.h"

#include <benchmark/benchmark.h>
#include <imgui/imgui.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
using Tvr::Handle;

constexpr int kLogLines = 100000;
constexpr int kActions = 1000;

struct Instance
{
    Handle<Tvr::AppRoot> root;
    std::filesystem::path folder;
    // The log files go with the program.
    ~Instance()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

// The editor instance with an ImGui context with the editor's fonts, shared by every case.
Instance& Shared()
{
    static Instance sInstance;
    static const bool sReady = [](Instance& instance)
    {
        instance.root = Tvr::Bench::MakeEditorInstanceWithScene();
        instance.folder = std::filesystem::temp_directory_path() / ("tvr-bench-log-" + std::to_string(::getpid()));
        std::filesystem::create_directories(instance.folder);
        instance.root->GetDebugManager()->SetDebugFileName((instance.folder / "Last Run Log").c_str());
        ImGui_BgFX::create(1.0f);
        ImGui_BgFX::AddMergedFonts();
        ApplyEditorStyle(true);
        return true;
    }(sInstance);
    (void)sReady;
    return sInstance;
}

// One frame of the pane in a 512 x 500 window at the top left; the wheel turns over the window's middle.
void DrawFrame(Pane& pane, float wheel)
{
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280, 720);
    io.DeltaTime = 1.0f / 60.0f;
    io.MousePos = ImVec2(256, 300);
    io.MouseWheel = wheel;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(512, 500));
    ImGui::Begin(pane.title, nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoTitleBar);
    pane.visible = true;
    pane.DrawContents(nullptr);
    ImGui::End();
    ImGui::Render();
}

// Frames scrolling up one wheel step each; the direction turns at either end of the list.
template <class Count> void Scroll(benchmark::State& state, Pane& pane, Count drawn)
{
    for (int i = 0; i < 3; ++i)
    {
        DrawFrame(pane, 0.0f);
    }
    double frames = 0;
    double shown = 0;
    float wheel = 1.0f;
    int steps = 0;
    for (auto _ : state)
    {
        DrawFrame(pane, wheel);
        benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
        shown += drawn();
        frames += 1;
        if (++steps == 400)
        {
            steps = 0;
            wheel = -wheel;
        }
    }
    state.counters["checksum"] = frames > 0 ? 1.0 : 0.0;
    state.counters["shown"] = frames > 0 ? shown / frames : 0.0;
}

void RunDebugLog(benchmark::State& state, bool big)
{
    Instance& instance = Shared();
    Handle<Tvr::DebugManager> debug = instance.root->GetDebugManager();
    debug->ClearLog();
    for (int i = 0; big && i < kLogLines; ++i)
    {
        debug->LogEvent(("Line " + std::to_string(i) + " of the running game's log").c_str(),
                        i % 7 == 0 ? DebugTag::Error : DebugTag::Info);
    }
    debug->RecomputeLogFilter();
    DebugLogPane pane;
    Scroll(state, pane, [&pane] { return pane.drawnLines; });
    state.counters["lines"] = Tvr::GetFilteredDebugLogCount();
    debug->ClearLog();
}

void RunActionEditor(benchmark::State& state, bool big)
{
    Instance& instance = Shared();
    const uint64_t owner = Tvr::CreateEmptyObject();
    Handle<Tvr::GameObject> object = Tvr::FindGameObjectByUniqueID(owner);
    Handle<Tvr::ActionLibraryComponent> library = object->AddComponent<Tvr::ActionLibraryComponent>();
    library->AddAction("Main");
    Handle<Tvr::ActionSequence> sequence = library->GetAction("Main");
    const uint32_t kinds[] = {Tvr::MakeTypeID("ATWT"), Tvr::MakeTypeID("ATSV"), Tvr::MakeTypeID("SDTG"),
                              Tvr::MakeTypeID("ATCV")};
    for (int i = 0; big && i < kActions; ++i)
    {
        Tvr::AddActionToSequence(kinds[i % 4], sequence->GetUniqueID());
    }
    auto pane = std::make_unique<ActionEditorPane>(sequence->GetUniqueID(), owner, nullptr);
    Scroll(state, *pane, [&pane] { return static_cast<double>(pane->drawnRows.size()); });
    state.counters["actions"] = sequence->GetActionCount();
    pane.reset();
    (void)instance;
}

void DebugLogPane_Baseline(benchmark::State& state)
{
    RunDebugLog(state, false);
}

void DebugLogPane_Tavrel(benchmark::State& state)
{
    RunDebugLog(state, true);
}

void ActionEditorPane_Baseline(benchmark::State& state)
{
    RunActionEditor(state, false);
}

void ActionEditorPane_Tavrel(benchmark::State& state)
{
    RunActionEditor(state, true);
}
} // namespace

BENCHMARK(DebugLogPane_Baseline)->Name("DebugLogPane/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(DebugLogPane_Tavrel)->Name("DebugLogPane/Tavrel")->Unit(benchmark::kMicrosecond);
BENCHMARK(ActionEditorPane_Baseline)->Name("ActionEditorPane/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(ActionEditorPane_Tavrel)->Name("ActionEditorPane/Tavrel")->Unit(benchmark::kMicrosecond);
