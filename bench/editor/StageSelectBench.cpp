// Selecting an object by clicking on a stage of 10,000 objects: a press and release at a stage point through
// the engine's input calls, which the editor's stage tool turns into a selection. The baseline finds the
// topmost object whose bounds hold the point with a plain loop over the same bounds.
#include "bench/editor/EditorInstance.h"
#include "engine/game/CameraManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SelectionManager.h"
#include "engine/setup/HostInterface.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
// The boxes are 10 units wide on a 12-unit spacing, which leaves gaps of 2, so no two overlap and
// each centre lies in exactly one box.
constexpr int32_t kColumns = 100;
constexpr int32_t kRows = 100;
constexpr float kSpacing = 12.0f;

struct StageGrid
{
    Tvr::Handle<Tvr::AppRoot> root;
    std::vector<Tvr::Vector2> centres;
};

// Builds the grid row by row, so object number row * 100 + column has its position at the same
// index in centres: number 7919 is row 79, column 19, at (-372, 348). The baseline repeats the
// formula and has to change with it.
StageGrid MakeGrid()
{
    StageGrid grid;
    grid.root = Tvr::Bench::MakeEditorInstanceWithScene();
    Tvr::Handle<Tvr::Scene> scene = grid.root->GetSceneManager()->GetCurrentScene();
    for (int32_t row = 0; row < kRows; ++row)
    {
        for (int32_t column = 0; column < kColumns; ++column)
        {
            Tvr::Handle<Tvr::GameObject> object(
                Tvr::ObjectTracker::CreateObject<Tvr::GameObject>(grid.root->GetPool()));
            object->SetBounds(Tvr::Region{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}});
            const Tvr::Vector2 at(column * kSpacing - 600.0f, row * kSpacing - 600.0f);
            object->SetPosition(at);
            scene->AddObject(object);
            grid.centres.push_back(at);
        }
    }
    return grid;
}

void StageSelect_Tavrel(benchmark::State& state)
{
    StageGrid grid = MakeGrid();
    Tvr::Handle<Tvr::CameraManager> camera = grid.root->GetCameraManager();
    Tvr::Handle<Tvr::SelectionManager> selection = grid.root->GetSelectionManager();
    size_t next = 0;
    uint64_t checksum = 0;
    for (auto _ : state)
    {
        const Tvr::Vector2 at = grid.centres[next];
        // 7919 shares no factor with 10,000, so the clicks go 0, 7919, 5838, 3757 and reach each
        // object once before any repeats.
        next = (next + 7919) % grid.centres.size();
        // The input calls take window coordinates, so the stage point is converted first, as part
        // of the timed work.
        const Tvr::Vector2 window = camera->StageSpaceToWindowSpace(at);
        MouseDownEvent(window.x, window.y, 0);
        MouseUpEvent(window.x, window.y, false, 0);
        const Tvr::Handle<Tvr::GameObject> chosen = selection->GetSelected(0);
        checksum += chosen.Valid() ? 1 : 0;
        benchmark::DoNotOptimize(checksum);
    }
    state.counters["checksum"] = static_cast<double>(checksum == state.iterations());
    grid.root = Tvr::Handle<Tvr::AppRoot>();
    // The library may call this function several times while it settles on an iteration count, and
    // each call runs MakeGrid again, so the instance is deleted at the end of each.
    Tvr::AppRoot::DeleteInstance(0);
}

void StageSelect_Baseline(benchmark::State& state)
{
    std::vector<Tvr::Vector2> centres;
    for (int32_t row = 0; row < kRows; ++row)
    {
        for (int32_t column = 0; column < kColumns; ++column)
        {
            centres.push_back(Tvr::Vector2(column * kSpacing - 600.0f, row * kSpacing - 600.0f));
        }
    }
    size_t next = 0;
    uint64_t checksum = 0;
    for (auto _ : state)
    {
        const Tvr::Vector2 at = centres[next];
        next = (next + 7919) % centres.size();
        int32_t hit = -1;
        // The last object added counts as topmost, hence the backward walk, which ends at the
        // first hit: centre 7919 takes 2,081 tests, centre 0 all 10,000. The index is signed so
        // that i >= 0 can fail.
        for (int32_t i = static_cast<int32_t>(centres.size()) - 1; i >= 0 && hit < 0; --i)
        {
            const Tvr::Vector2& c = centres[static_cast<size_t>(i)];
            if (at.x >= c.x - 5 && at.x <= c.x + 5 && at.y >= c.y - 5 && at.y <= c.y + 5)
            {
                hit = i;
            }
        }
        checksum += hit >= 0 ? 1 : 0;
        benchmark::DoNotOptimize(checksum);
    }
    state.counters["checksum"] = static_cast<double>(checksum == state.iterations());
}
} // namespace

BENCHMARK(StageSelect_Tavrel)->Name("StageSelect/Tavrel")->Unit(benchmark::kMicrosecond);
BENCHMARK(StageSelect_Baseline)->Name("StageSelect/Baseline")->Unit(benchmark::kMicrosecond);
