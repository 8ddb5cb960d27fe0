// 100 engine frames of the sample game's room through the host interface, against an empty loop of the
// same frame count. Both fold the frame count and the room's object count into a checksum; the engine's
// side counts the frames its time manager actually advanced, so a frame that did no work would show.
#include "engine/app/AppRoot.h"
#include "engine/app/PackageStorage.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/TimeManager.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/setup/HostInterface.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr int kFrames = 100;
constexpr float kDelta = 1.0f / 64.0f;
// The sample game's shore: its pictures, the gull's path and its six points, the hero, his walkable sand
// and route, the beach's click area, the hint, the key, the surf and the start actions.
constexpr uint64_t kShoreObjects = 24;

// Packs the committed sample game into a package file and hands it to the player's instance.
bool LoadSampleShore()
{
    const fs::path sample = fs::path(TVR_EXAMPLES_DIR) / "sample-game";
    const std::string packagePath =
        (fs::temp_directory_path() / ("tavrel-bench-" + std::to_string(getpid()) + ".tvk")).string();
    const int pool = Tvr::GetAppRoot()->GetPool();
    {
        Tvr::Handle<Tvr::PackageStorage> package(Tvr::ObjectTracker::CreateObject<Tvr::PackageStorage>(pool));
        if (!package->SetOutputPackage(packagePath.c_str()))
        {
            return false;
        }
        // The whole game, as an export packs it.
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(sample))
        {
            files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
        {
            const std::string name = file.filename().string();
            const std::string member = name == "sample-game.tvp" ? "project.tvp" : name;
            std::ifstream in(file, std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (bytes.empty() || !package->Save(member.c_str(), bytes.data(), bytes.size()))
            {
                return false;
            }
        }
        package->CommitToDisk();
    }
    const bool loaded = SetPlayerPackage(packagePath.c_str()) && LoadProject("project.tvp") && LoadScene("Shore.sne");
    std::error_code error;
    fs::remove(packagePath, error);
    return loaded;
}

void RunFrameBaseline(benchmark::State& state)
{
    uint64_t total = 0;
    for (auto _ : state)
    {
        uint64_t sum = 0;
        for (int frame = 0; frame < kFrames; ++frame)
        {
            uint64_t objects = kShoreObjects;
            benchmark::DoNotOptimize(objects);
            sum = sum * 31 + objects + 1;
        }
        benchmark::DoNotOptimize(sum);
        total = sum;
    }
    state.counters["checksum"] = static_cast<double>(total % 1000000007u);
    state.counters["items"] = kFrames;
}

void RunFrameTavrel(benchmark::State& state)
{
    if (!LoadSampleShore())
    {
        state.SkipWithError("the sample game could not be loaded");
        return;
    }
    SetFixedDelta(kDelta);
    Tvr::Handle<Tvr::AppRoot> root = Tvr::GetAppRoot();
    Tvr::Handle<Tvr::TimeManager> time = root->GetTimeManager();
    RunFrame();
    uint64_t total = 0;
    for (auto _ : state)
    {
        uint64_t sum = 0;
        for (int frame = 0; frame < kFrames; ++frame)
        {
            const float before = time->SecondsSinceStart();
            RunFrame();
            const auto advanced = static_cast<uint64_t>(std::lround((time->SecondsSinceStart() - before) / kDelta));
            const auto objects = static_cast<uint64_t>(root->GetSceneManager()->GetCurrentScene()->GetObjectCount());
            sum = sum * 31 + objects + advanced;
        }
        benchmark::DoNotOptimize(sum);
        total = sum;
    }
    state.counters["checksum"] = static_cast<double>(total % 1000000007u);
    state.counters["items"] = kFrames;
    root.Clear();
    time.Clear();
    DisposeEngine();
}
} // namespace

BENCHMARK(RunFrameBaseline)->Name("RunFrame/Reference");
BENCHMARK(RunFrameTavrel)->Name("RunFrame/Tavrel");
