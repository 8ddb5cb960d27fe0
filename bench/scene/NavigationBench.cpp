// Corner-to-corner path requests on 1024 x 1024 navigation grids, against a plain breadth-first search
// over the same usable cells (eight neighbours, no corner cutting) that floods from the goal and walks
// back from the start.
//   NavigationPath: an open grid; every request floods anew (five goals in turn defeat the four-field
//   cache).
//   NavigationPathCached: the open grid and the same goal every time, so the flood is reused; the
//   baseline only walks its stored flood, Tavrel also straightens and resamples the path.
//   NavigationPathWinding: three walls make the path wind up and down the whole grid; floods anew.
//   NavigationReplan: a navigation space of two rooms joined by a corridor on a 256 x 256 grid; every
//   iteration switches the corridor object off or on, and the space rebuilds its grid and plans from one
//   room to the other, as a character's request is re-planned when a region is disabled. The baseline
//   builds the grid from the same regions directly and runs the breadth-first search.
// Checksum: the number of cells the flood reached, plus the number of cells on the walked path for the
// baseline and the number of path points for Tavrel; for NavigationReplan, the usable cells of the grid
// with the corridor on.
#include "engine/app/AppRoot.h"
#include "engine/components/NavigationSpaceComponent.h"
#include "engine/core/TimeManager.h"
#include "engine/scene/NavigationGrid.h"
#include "engine/setup/AppRootSetup.h"
#include "tests/physics/PhysicsScenes.h"
#include "tests/support/Instances.h"
#include "tests/support/SceneBuilder.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

namespace
{
constexpr float kExtent = 1022.0f; // 1024 x 1024 cells of size 1 with the blocked ring
constexpr float kRequired = 0.5f;  // radius 0

Tvr::Region Rect(float x0, float y0, float x1, float y1)
{
    return Tvr::Region{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

enum class Layout
{
    Open,
    Winding,
};

const Tvr::NavigationGrid& Grid(Layout layout)
{
    static const Tvr::NavigationGrid* sOpen = []
    {
        auto* grid = new Tvr::NavigationGrid();
        grid->Build({Rect(0, 0, kExtent, kExtent)}, 1.0f);
        return grid;
    }();
    static const Tvr::NavigationGrid* sWinding = []
    {
        auto* grid = new Tvr::NavigationGrid();
        // Four columns between walls two cells thick; the walls open at the top, the bottom, the top.
        const std::vector<Tvr::Region> regions{
            Rect(0, 0, 255, kExtent),       Rect(257, 0, 511, kExtent),    Rect(513, 0, 767, kExtent),
            Rect(769, 0, kExtent, kExtent), Rect(250, 1000, 262, kExtent), Rect(506, 0, 518, 22),
            Rect(762, 1000, 774, kExtent),
        };
        grid->Build(regions, 1.0f);
        return grid;
    }();
    return layout == Layout::Open ? *sOpen : *sWinding;
}

const Tvr::Vector2 kStart(1.5f, 1.5f);
const std::array<Tvr::Vector2, 5> kGoals{Tvr::Vector2(1020.5f, 1020.5f), Tvr::Vector2(1019.5f, 1020.5f),
                                         Tvr::Vector2(1020.5f, 1019.5f), Tvr::Vector2(1018.5f, 1020.5f),
                                         Tvr::Vector2(1020.5f, 1018.5f)};

// The plain search: a FIFO flood of step counts from the goal, then a walk to ever smaller counts.
class BreadthFirst
{
public:
    explicit BreadthFirst(const Tvr::NavigationGrid& grid)
        : mWidth(grid.GetWidth()), mUsable(static_cast<size_t>(grid.GetCellCount()))
    {
        for (int cell = 0; cell < grid.GetCellCount(); ++cell)
        {
            mUsable[static_cast<size_t>(cell)] = grid.Passable(cell, kRequired) ? 1 : 0;
        }
        mDepth.resize(mUsable.size());
        mQueue.reserve(mUsable.size());
    }

    int Flood(int goal)
    {
        std::fill(mDepth.begin(), mDepth.end(), -1);
        mQueue.clear();
        mDepth[static_cast<size_t>(goal)] = 0;
        mQueue.push_back(goal);
        for (size_t head = 0; head < mQueue.size(); ++head)
        {
            const int cell = mQueue[head];
            for (int direction = 0; direction < 8; ++direction)
            {
                if (!Enterable(cell, direction))
                {
                    continue;
                }
                const int next = cell + Offset(direction);
                if (mDepth[static_cast<size_t>(next)] < 0)
                {
                    mDepth[static_cast<size_t>(next)] = mDepth[static_cast<size_t>(cell)] + 1;
                    mQueue.push_back(next);
                }
            }
        }
        return static_cast<int>(mQueue.size());
    }

    void Walk(int start, std::vector<int>& cells) const
    {
        cells.clear();
        cells.push_back(start);
        int current = start;
        while (mDepth[static_cast<size_t>(current)] > 0)
        {
            for (int direction = 0; direction < 8; ++direction)
            {
                const int next = current + Offset(direction);
                if (Enterable(current, direction) &&
                    mDepth[static_cast<size_t>(next)] == mDepth[static_cast<size_t>(current)] - 1)
                {
                    current = next;
                    break;
                }
            }
            cells.push_back(current);
        }
    }

private:
    int Offset(int direction) const { return Tvr::NEIGHBOR_X[direction] + Tvr::NEIGHBOR_Y[direction] * mWidth; }

    // The ring is blocked, so the neighbours of a usable cell exist.
    bool Enterable(int cell, int direction) const
    {
        if (mUsable[static_cast<size_t>(cell + Offset(direction))] == 0)
        {
            return false;
        }
        if (Tvr::NEIGHBOR_X[direction] == 0 || Tvr::NEIGHBOR_Y[direction] == 0)
        {
            return true;
        }
        return mUsable[static_cast<size_t>(cell + Tvr::NEIGHBOR_X[direction])] != 0 &&
               mUsable[static_cast<size_t>(cell + Tvr::NEIGHBOR_Y[direction] * mWidth)] != 0;
    }

    int mWidth;
    std::vector<uint8_t> mUsable;
    std::vector<int> mDepth;
    std::vector<int> mQueue;
};

int ReachedCells(Tvr::NavigationGrid& grid, const Tvr::Vector2& goal)
{
    const Tvr::NavigationGrid::DistanceField* field = grid.GetDistanceField(goal, kRequired);
    int reached = 0;
    for (const float distance : field->distances)
    {
        reached += distance < Tvr::UNREACHED ? 1 : 0;
    }
    return reached;
}

template <Layout L> void NavigationPathBaseline(benchmark::State& state)
{
    const Tvr::NavigationGrid& grid = Grid(L);
    BreadthFirst search(grid);
    std::vector<int> cells;
    int reached = 0;
    size_t turn = 0;
    for (auto _ : state)
    {
        reached = search.Flood(grid.GetCellAt(kGoals[turn]));
        search.Walk(grid.GetCellAt(kStart), cells);
        benchmark::DoNotOptimize(cells.data());
        turn = (turn + 1) % kGoals.size();
    }
    state.counters["checksum"] = static_cast<double>(reached);
    state.counters["cells"] = static_cast<double>(cells.size());
}

template <Layout L> void NavigationPathTavrel(benchmark::State& state)
{
    Tvr::NavigationGrid grid = Grid(L);
    std::vector<Tvr::Vector2> path;
    size_t turn = 0;
    size_t last = 0;
    for (auto _ : state)
    {
        grid.FindPath(kStart, kGoals[turn], 0.0f, false, path);
        benchmark::DoNotOptimize(path.data());
        last = turn;
        turn = (turn + 1) % kGoals.size();
    }
    state.counters["checksum"] = static_cast<double>(ReachedCells(grid, kGoals[last]));
    state.counters["points"] = static_cast<double>(path.size());
}

void NavigationPathCachedBaseline(benchmark::State& state)
{
    const Tvr::NavigationGrid& grid = Grid(Layout::Open);
    BreadthFirst search(grid);
    const int reached = search.Flood(grid.GetCellAt(kGoals[0]));
    std::vector<int> cells;
    for (auto _ : state)
    {
        search.Walk(grid.GetCellAt(kStart), cells);
        benchmark::DoNotOptimize(cells.data());
    }
    state.counters["checksum"] = static_cast<double>(reached);
    state.counters["cells"] = static_cast<double>(cells.size());
}

void NavigationPathCachedTavrel(benchmark::State& state)
{
    Tvr::NavigationGrid grid = Grid(Layout::Open);
    std::vector<Tvr::Vector2> path;
    grid.FindPath(kStart, kGoals[0], 0.0f, false, path); // fills the cache outside the timed loop
    for (auto _ : state)
    {
        grid.FindPath(kStart, kGoals[0], 0.0f, false, path);
        benchmark::DoNotOptimize(path.data());
    }
    state.counters["checksum"] = static_cast<double>(ReachedCells(grid, kGoals[0]));
    state.counters["points"] = static_cast<double>(path.size());
}
// 254 cells of 13.2 units (a minimum gap of 20) across, plus the blocked ring: 256 x 256 cells.
constexpr float kReplanExtent = 3352.0f;
constexpr float kReplanGap = 20.0f;
constexpr float kReplanCell = static_cast<float>(kReplanGap * Tvr::NavigationSpaceComponent::kCellSizeFactor);
const Tvr::Vector2 kReplanStart(100.0f, 100.0f);
const Tvr::Vector2 kReplanGoal(3250.0f, 3250.0f);

// Two rooms in opposite corners (world centre, size) and the corridor between them.
struct ReplanRegion
{
    Tvr::Vector2 centre;
    Tvr::Vector2 size;
};
const ReplanRegion kReplanRooms[3] = {
    {{600.0f, 600.0f}, {1200.0f, 1200.0f}},
    {{kReplanExtent - 600.0f, kReplanExtent - 600.0f}, {1200.0f, 1200.0f}},
    {{kReplanExtent * 0.5f, kReplanExtent * 0.5f}, {kReplanExtent, 200.0f}},
};

std::vector<Tvr::Region> ReplanRegions(bool corridor)
{
    std::vector<Tvr::Region> regions;
    for (int i = 0; i < 3; ++i)
    {
        const ReplanRegion& room = kReplanRooms[i];
        const Tvr::Vector2 low = room.centre - room.size * 0.5f;
        const Tvr::Vector2 high = room.centre + room.size * 0.5f;
        regions.push_back(i < 2 || corridor ? Rect(low.x, low.y, high.x, high.y) : Tvr::Region());
    }
    // The corridor runs along the diagonal's middle: a second band joins it to both rooms.
    regions.push_back(corridor ? Rect(kReplanExtent * 0.5f - 100.0f, 0.0f, kReplanExtent * 0.5f + 100.0f, kReplanExtent)
                               : Tvr::Region());
    return regions;
}

int UsableCells(const Tvr::NavigationGrid& grid)
{
    int usable = 0;
    for (int cell = 0; cell < grid.GetCellCount(); ++cell)
    {
        usable += grid.Passable(cell, kRequired) ? 1 : 0;
    }
    return usable;
}

void NavigationReplanBaseline(benchmark::State& state)
{
    const std::vector<Tvr::Region> layouts[2] = {ReplanRegions(false), ReplanRegions(true)};
    Tvr::NavigationGrid grid;
    std::vector<int> cells;
    bool corridor = false;
    for (auto _ : state)
    {
        corridor = !corridor;
        grid.Build(layouts[corridor ? 1 : 0], kReplanCell);
        BreadthFirst search(grid);
        search.Flood(grid.GetCellAt(kReplanGoal));
        search.Walk(grid.GetCellAt(kReplanStart), cells);
        benchmark::DoNotOptimize(cells.data());
    }
    grid.Build(layouts[1], kReplanCell);
    state.counters["checksum"] = static_cast<double>(UsableCells(grid));
    state.counters["cells"] = static_cast<double>(grid.GetCellCount());
}

void NavigationReplanTavrel(benchmark::State& state)
{
    Tvr::Handle<Tvr::AppRoot> root = Tvr::GetPlayerRoot(true, 0);
    {
        Tvr::Handle<Tvr::Scene> scene = Tvr::Test::MakeCurrentScene(root);
        Tvr::Handle<Tvr::GameObject> spaceObject = Tvr::Test::AddSceneObject(scene, "Space", Tvr::Vector2());
        Tvr::Handle<Tvr::NavigationSpaceComponent> space = spaceObject->AddComponent<Tvr::NavigationSpaceComponent>();
        space->GetMinimumGapReference() = Tvr::ValueReference(kReplanGap);
        std::vector<Tvr::Handle<Tvr::GameObject>> corridor;
        const std::vector<Tvr::Region> regions = ReplanRegions(true);
        for (size_t i = 0; i < regions.size(); ++i)
        {
            Tvr::Vector2 low;
            Tvr::Vector2 high;
            regions[i].GetExtents(low, high);
            Tvr::Handle<Tvr::GameObject> region =
                Tvr::Test::AddSceneObject(scene, "Region", (low + high) * 0.5f, high - low);
            space->AddRegion(region);
            if (i >= 2)
            {
                corridor.push_back(region);
            }
        }
        const Tvr::Handle<Tvr::TimeManager> time = root->GetTimeManager();
        std::vector<Tvr::Vector2> path;
        bool open = true;
        for (auto _ : state)
        {
            open = !open;
            for (const Tvr::Handle<Tvr::GameObject>& region : corridor)
            {
                region->SetEnabled(open);
            }
            time->AdvanceFrameButNotTime();
            space->Refresh(spaceObject);
            space->FindPath(kReplanStart, kReplanGoal, 0.0f, false, path);
            benchmark::DoNotOptimize(path.data());
        }
        for (const Tvr::Handle<Tvr::GameObject>& region : corridor)
        {
            region->SetEnabled(true);
        }
        time->AdvanceFrameButNotTime();
        space->Refresh(spaceObject);
        state.counters["checksum"] = static_cast<double>(UsableCells(space->GetGrid()));
        state.counters["cells"] = static_cast<double>(space->GetGrid().GetCellCount());
    }
    Tvr::Test::ReleaseInstance(root);
}
} // namespace

BENCHMARK(NavigationReplanBaseline)->Name("NavigationReplan/Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(NavigationReplanTavrel)->Name("NavigationReplan/Tavrel")->Unit(benchmark::kMillisecond);
BENCHMARK(NavigationPathBaseline<Layout::Open>)->Name("NavigationPath/Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(NavigationPathTavrel<Layout::Open>)->Name("NavigationPath/Tavrel")->Unit(benchmark::kMillisecond);
BENCHMARK(NavigationPathCachedBaseline)->Name("NavigationPathCached/Reference")->Unit(benchmark::kMillisecond);
BENCHMARK(NavigationPathCachedTavrel)->Name("NavigationPathCached/Tavrel")->Unit(benchmark::kMillisecond);
BENCHMARK(NavigationPathBaseline<Layout::Winding>)
    ->Name("NavigationPathWinding/Baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(NavigationPathTavrel<Layout::Winding>)->Name("NavigationPathWinding/Tavrel")->Unit(benchmark::kMillisecond);
