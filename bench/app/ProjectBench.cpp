// Saving and loading a project of 1,000 variables, 100 lists of 20 cells and 50 export packages through an
// in-memory storage, against copying the same number of bytes. Both sides allocate the file's buffer.
#include "engine/app/AppRoot.h"
#include "engine/app/StorageInterface.h"
#include "engine/core/ObjectTracker.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/Project.h"
#include "tests/support/MemoryStorage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int kVariables = 1000;
constexpr int kLists = 100;
constexpr int kCellsPerList = 20;
constexpr int kPackages = 50;

using Tvr::Test::MemoryStorage;

// Builds one project, saves it into memory and keeps the resulting bytes. The save benchmarks
// write or copy this content, the load benchmarks read it back, and the size of file is the byte
// count for the throughput of all four.
struct Fixture
{
    Tvr::Handle<Tvr::AppRoot> root;
    Tvr::Handle<Tvr::Project> project;
    // The same object as storage, kept under its concrete type for BytesOf. It owns nothing: the
    // handle in storage is what holds the object.
    MemoryStorage* memory = nullptr;
    Tvr::Handle<Tvr::StorageInterface> storage;
    // Stays empty when the save in the constructor fails.
    std::vector<uint8_t> file;

    Fixture()
    {
        const int pool = Tvr::ObjectTracker::GetInstance()->CreatePool();
        root = Tvr::Handle<Tvr::AppRoot>(Tvr::ObjectTracker::CreateObject<Tvr::AppRoot>(pool));
        root->SharedSetup();
        project = root->GetProject();
        memory = Tvr::ObjectTracker::CreateObject<MemoryStorage>(pool);
        storage = Tvr::Handle<Tvr::StorageInterface>(memory);

        project->SetTitle("Benchmark Quest");
        project->SetStartScenePath("Scenes/Start.scene");
        for (int i = 0; i < kVariables; ++i)
        {
            // Spreads the variables over 20 folders, 50 in each: number 41 becomes "Folder
            // 1/Variable 41".
            const std::string name = "Folder " + std::to_string(i % 20) + "/Variable " + std::to_string(i);
            project->GetProjectVariables()->Create(name.c_str(), i * 0.5);
        }
        Tvr::Handle<Tvr::ListDatabase> lists = project->GetProjectLists();
        for (int i = 0; i < kLists; ++i)
        {
            const uint64_t list = lists->CreateList();
            lists->SetListName(list, ("List " + std::to_string(i)).c_str());
            for (int cell = 0; cell < kCellsPerList; ++cell)
            {
                Tvr::ListDatabase::ListItem item;
                item.mValue = Tvr::ValueReference(cell * 1.25);
                lists->Push(list, item);
            }
        }
        for (int i = 0; i < kPackages; ++i)
        {
            const uint64_t package = project->CreateNewExportPackage();
            project->SetExportPackageName(package, ("Package " + std::to_string(i)).c_str());
            project->SetExportPackageSteamAppID(package, static_cast<uint32_t>(1000 + i));
            project->SetExternalDeploymentAddress(package, "benchmark-quest");
        }
        // Clocks and channels add to the saved bytes, but ContentCount leaves them out, so the
        // load checksum says nothing about them.
        for (int i = 0; i < 8; ++i)
        {
            project->AddClock(("Clock " + std::to_string(i)).c_str(), 0.5f + static_cast<float>(i));
            project->AddChannel();
        }
        // The load benchmarks read this name. ProjectSaveTavrel writes to "saved.tvp" instead and
        // so leaves this file as it is.
        if (project->Save("project.tvp", storage, 0))
        {
            file = memory->BytesOf("project.tvp");
        }
    }
};

Fixture& GetFixture()
{
    static Fixture sFixture;
    return sFixture;
}

// Samples the bytes at 0, 61, 122 and so on, starting from the size, so that a changed length
// shows as well. For 100 bytes with 2 at position 0 and 3 at position 61 it gives (100 * 31 + 2) *
// 31 + 3 = 96165. Empty data gives 0.
uint64_t SampleChecksum(const uint8_t* data, size_t size)
{
    uint64_t sum = size;
    for (size_t i = 0; i < size; i += 61)
    {
        sum = sum * 31 + data[i];
    }
    return sum % 1000000007;
}

// Counts what a load brought back. To match the baseline it has to reach 1000 + 100 + 50 = 1150,
// so a list or variable the project added by itself would make the checksums differ.
uint64_t ContentCount(const Tvr::Project& project)
{
    std::vector<uint64_t> lists;
    project.GetProjectLists()->GetLists(lists);
    return project.GetProjectVariables()->GetDisplayOrder().size() + lists.size() +
           static_cast<uint64_t>(project.GetExportPackageCount());
}

void ProjectSaveBaseline(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    std::vector<uint8_t> target;
    uint64_t checksum = 0;
    for (auto _ : state)
    {
        // Copies twice on purpose: once into a fresh buffer, standing for the encoded file, and
        // once into target, standing for the storage. After the first iteration target already has
        // the capacity and assign only copies.
        uint8_t* buffer = new uint8_t[fixture.file.size()];
        std::memcpy(buffer, fixture.file.data(), fixture.file.size());
        target.assign(buffer, buffer + fixture.file.size());
        delete[] buffer;
        benchmark::DoNotOptimize(target.data());
    }
    // Taken after the loop, from the last copy, so that the sampling is not timed.
    checksum = SampleChecksum(target.data(), target.size());
    state.counters["checksum"] = static_cast<double>(checksum);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.file.size()));
}

void ProjectSaveTavrel(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    uint64_t checksum = 0;
    for (auto _ : state)
    {
        const bool saved = fixture.project->Save("saved.tvp", fixture.storage, 0);
        benchmark::DoNotOptimize(saved);
    }
    // The checksum comes from the stored bytes, not from the result of Save. It equals the
    // baseline's only while saving the unchanged project again yields the same length and sampled
    // bytes as the fixture's first save.
    const std::vector<uint8_t> written = fixture.memory->BytesOf("saved.tvp");
    checksum = SampleChecksum(written.data(), written.size());
    state.counters["checksum"] = static_cast<double>(checksum);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.file.size()));
}

void ProjectLoadBaseline(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    uint64_t checksum = 0;
    for (auto _ : state)
    {
        uint8_t* data = nullptr;
        uint64_t size = 0;
        if (fixture.memory->Load("project.tvp", &data, &size))
        {
            std::vector<uint8_t> copy(data, data + size);
            benchmark::DoNotOptimize(copy.data());
            // Nothing is parsed here, so the counts come from the constants; the other side adds
            // what it finds in the loaded project. If the load fails, the checksum stays 0.
            checksum = size + kVariables + kLists + kPackages;
            delete[] data;
        }
    }
    state.counters["checksum"] = static_cast<double>(checksum);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.file.size()));
}

void ProjectLoadTavrel(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    const int pool = Tvr::ObjectTracker::GetInstance()->CreatePool();
    // Loads into a project of its own, in a separate pool, so that the fixture's project, which
    // the save benchmark writes, is not replaced.
    Tvr::Handle<Tvr::AppRoot> root(Tvr::ObjectTracker::CreateObject<Tvr::AppRoot>(pool));
    root->SharedSetup();
    Tvr::Handle<Tvr::Project> project = root->GetProject();
    uint64_t checksum = 0;
    for (auto _ : state)
    {
        // Each iteration loads into the same project, so content that piled up from load to load
        // would raise the count. The checksum is that of the last iteration, and 0 if its load
        // failed.
        const bool loaded = project->Load("project.tvp", fixture.storage);
        checksum = loaded ? fixture.file.size() + ContentCount(*project) : 0;
    }
    state.counters["checksum"] = static_cast<double>(checksum);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.file.size()));
    // The handles let go before the pool's instance is deleted, so that neither still refers to it
    // afterwards.
    project.Clear();
    root.Clear();
    Tvr::AppRoot::DeleteInstance(pool);
}
} // namespace

BENCHMARK(ProjectSaveBaseline)->Name("ProjectSave/Reference")->Unit(benchmark::kMicrosecond);
BENCHMARK(ProjectSaveTavrel)->Name("ProjectSave/Tavrel")->Unit(benchmark::kMicrosecond);
BENCHMARK(ProjectLoadBaseline)->Name("ProjectLoad/Reference")->Unit(benchmark::kMicrosecond);
BENCHMARK(ProjectLoadTavrel)->Name("ProjectLoad/Tavrel")->Unit(benchmark::kMicrosecond);
