// Loading a scene file of 10,000 game objects (a hierarchy of groups of ten, each object with a name,
// bounds and its own variables) against decoding the same archive bytes only.
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "engine/setup/RegisterTypes.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int kObjectCount = 10000;

struct SceneBytes
{
    int pool = 0;
    std::vector<unsigned char> bytes;

    SceneBytes()
    {
        // Scenes create their processors from the registered roster, as inside an engine instance.
        Tvr::RegisterTypes();
        pool = Tvr::ObjectTracker::GetInstance()->CreatePool();
        Tvr::Handle<Tvr::Scene> scene(Tvr::ObjectTracker::CreateObject<Tvr::Scene>(pool));
        Tvr::Handle<Tvr::GameObject> group;
        for (int i = 0; i < kObjectCount; ++i)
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

const SceneBytes& GetSceneBytes()
{
    static const SceneBytes* sBytes = new SceneBytes();
    return *sBytes;
}

void SceneLoadBaseline(benchmark::State& state)
{
    const SceneBytes& source = GetSceneBytes();
    double checksum = 0;
    for (auto _ : state)
    {
        Tvr::Handle<Tvr::Archive> archive = source.Decode();
        checksum = archive->GetEntryCount();
        benchmark::DoNotOptimize(checksum);
    }
    state.counters["checksum"] = checksum;
}

void SceneLoadTavrel(benchmark::State& state)
{
    const SceneBytes& source = GetSceneBytes();
    double checksum = 0;
    for (auto _ : state)
    {
        Tvr::Handle<Tvr::Archive> archive = source.Decode();
        Tvr::Handle<Tvr::Scene> scene(Tvr::ObjectTracker::CreateObject<Tvr::Scene>(source.pool));
        Tvr::SceneFile::Read(scene, archive);
        checksum = scene->GetObjectCount();
        for (const Tvr::Handle<Tvr::GameObject>& object : scene->GetObjects())
        {
            checksum += object->GetChildCount();
        }
        benchmark::DoNotOptimize(checksum);
        // Tearing the scene down is not part of loading it.
        state.PauseTiming();
        scene->Shutdown();
        scene.Clear();
        archive.Clear();
        state.ResumeTiming();
    }
    state.counters["checksum"] = checksum;
}
} // namespace

BENCHMARK(SceneLoadBaseline)->Name("SceneLoad/Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(SceneLoadTavrel)->Name("SceneLoad/Tavrel")->Unit(benchmark::kMillisecond);
