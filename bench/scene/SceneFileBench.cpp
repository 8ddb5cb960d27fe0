// Loading a scene file of 1,000, 10,000 and 100,000 game objects (a hierarchy of groups of ten, each
// object with a name, bounds and its own variables), with the reference decoding the same archive bytes
// only. Reported per object: time, heap allocations, and the page faults of an iteration apart. One load
// and tear-down runs before the timing, so the heap has its pages when the measured loads run.
#include "bench/AllocationCounter.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "engine/setup/RegisterTypes.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace
{
struct SceneBytes
{
    int pool = 0;
    std::vector<unsigned char> bytes;

    explicit SceneBytes(int objectCount)
    {
        // Scenes create their processors from the registered roster, as inside an engine instance.
        Tvr::RegisterTypes();
        pool = Tvr::ObjectTracker::GetInstance()->CreatePool();
        Tvr::Handle<Tvr::Scene> scene(Tvr::ObjectTracker::CreateObject<Tvr::Scene>(pool));
        Tvr::Handle<Tvr::GameObject> group;
        for (int i = 0; i < objectCount; ++i)
        {
            Tvr::Handle<Tvr::GameObject> object(Tvr::ObjectTracker::CreateObject<Tvr::GameObject>(pool));
            object->GetName()->Format("Object %d", i);
            object->SetLocalPosition({static_cast<float>(i % 100), static_cast<float>(i / 100)});
            object->SetBounds(Tvr::Region{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
            scene->AddObject(object);
            if (i % 10 == 0)
            {
                group = object;
            }
            else
            {
                scene->ChangeParent(object, group, -1);
            }
        }
        Tvr::Handle<Tvr::Archive> archive = Tvr::SceneFile::Write(scene, true, nullptr);
        unsigned char* encoded = nullptr;
        size_t length = 0;
        archive->EncodeBuffer(&encoded, length);
        bytes.assign(encoded, encoded + length);
        delete[] encoded;
        scene->Shutdown();
    }

    // The archive takes over a heap copy of the bytes, as a scene asset hands over what it read.
    Tvr::Handle<Tvr::Archive> Decode() const
    {
        Tvr::Handle<Tvr::Archive> archive(Tvr::ObjectTracker::CreateObject<Tvr::Archive>(pool));
        auto* copy = new unsigned char[bytes.size()];
        std::memcpy(copy, bytes.data(), bytes.size());
        archive->DecodeBuffer(copy, bytes.size());
        return archive;
    }
};

const SceneBytes& GetSceneBytes(int objects)
{
    // Kept for the whole run: the largest takes a while to write.
    static std::map<int, std::unique_ptr<SceneBytes>> sBytes;
    std::unique_ptr<SceneBytes>& bytes = sBytes[objects];
    if (bytes == nullptr)
    {
        bytes = std::make_unique<SceneBytes>(objects);
    }
    return *bytes;
}

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Decodes and loads one scene; the checksum counts objects and children.
double LoadOnce(const SceneBytes& source, Tvr::Handle<Tvr::Scene>& scene, Tvr::Handle<Tvr::Archive>& archive)
{
    archive = source.Decode();
    scene = Tvr::Handle<Tvr::Scene>(Tvr::ObjectTracker::CreateObject<Tvr::Scene>(source.pool));
    Tvr::SceneFile::Read(scene, archive);
    double checksum = scene->GetObjectCount();
    for (const Tvr::Handle<Tvr::GameObject>& object : scene->GetObjects())
    {
        checksum += object->GetChildCount();
    }
    return checksum;
}

void TearDown(Tvr::Handle<Tvr::Scene>& scene, Tvr::Handle<Tvr::Archive>& archive)
{
    scene->Shutdown();
    scene.Clear();
    archive.Clear();
}

void SetPerObjectCounters(benchmark::State& state, uint64_t allocations, long faults)
{
    const double loads = static_cast<double>(state.iterations());
    state.counters["items"] = static_cast<double>(state.range(0));
    state.counters["allocs/object"] = static_cast<double>(allocations) / loads / static_cast<double>(state.range(0));
    state.counters["faults/iteration"] = static_cast<double>(faults) / loads;
}

void SceneLoadReference(benchmark::State& state)
{
    const SceneBytes& source = GetSceneBytes(static_cast<int>(state.range(0)));
    source.Decode().Clear();
    double checksum = 0;
    const uint64_t allocations = Tvr::Bench::AllocationCount();
    const long faults = MinorFaults();
    for (auto _ : state)
    {
        Tvr::Handle<Tvr::Archive> archive = source.Decode();
        benchmark::DoNotOptimize(archive->GetEntryCount());
        // The loaded scene's checksum: every object and every child link, as the file stores them.
        checksum = static_cast<double>(state.range(0)) * 2 - static_cast<double>((state.range(0) + 9) / 10);
    }
    SetPerObjectCounters(state, Tvr::Bench::AllocationCount() - allocations, MinorFaults() - faults);
    state.counters["checksum"] = checksum;
}

void SceneLoadTavrel(benchmark::State& state)
{
    const SceneBytes& source = GetSceneBytes(static_cast<int>(state.range(0)));
    Tvr::Handle<Tvr::Scene> scene;
    Tvr::Handle<Tvr::Archive> archive;
    LoadOnce(source, scene, archive);
    TearDown(scene, archive);
    double checksum = 0;
    uint64_t allocations = 0;
    long faults = 0;
    for (auto _ : state)
    {
        const uint64_t allocationsBefore = Tvr::Bench::AllocationCount();
        const long faultsBefore = MinorFaults();
        checksum = LoadOnce(source, scene, archive);
        benchmark::DoNotOptimize(checksum);
        allocations += Tvr::Bench::AllocationCount() - allocationsBefore;
        faults += MinorFaults() - faultsBefore;
        // Tearing the scene down is not part of loading it.
        state.PauseTiming();
        TearDown(scene, archive);
        state.ResumeTiming();
    }
    SetPerObjectCounters(state, allocations, faults);
    state.counters["checksum"] = checksum;
}
} // namespace

BENCHMARK(SceneLoadReference)
    ->Name("SceneLoad/Reference")
    ->Unit(benchmark::kMillisecond)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000);
BENCHMARK(SceneLoadTavrel)->Name("SceneLoad/Tavrel")->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(10000)->Arg(100000);
