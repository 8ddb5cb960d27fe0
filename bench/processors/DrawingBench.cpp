// The drawing processors over 10,000 pictures, each beside a baseline doing the same per-picture work by
// hand (place the picture at its transform, fill one draw record, queue it):
//   ImageDrawStatic: nothing changes between frames, so every mesh is reused and only records are queued.
//   ImageDrawMoving: the pictures hang under 100 parents that move and turn every frame (timed with the
//     drawing, on both sides), so every picture's record changes but never its mesh.
// Timed: one pass of the scene's drawing phase (render image, text, mouse-position debug, render effect,
// render path, particle, outline and clip view processors) after the render context starts its frame; the
// submission to the host is the render context's and is measured in RenderBench. The checksum is the
// number of records queued and the sum of their layers.
#include "engine/app/AppRoot.h"
#include "engine/app/HostCallbacks.h"
#include "engine/assets/ImageAsset.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/ComponentProcessor.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/setup/AppRootSetup.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr int kPictures = 10000;

struct DrawingScene
{
    Tvr::Handle<Tvr::AppRoot> root;
    Tvr::Handle<Tvr::Scene> scene;
    std::vector<Tvr::Handle<Tvr::GameObject>> parents;
};

constexpr int kParents = 100;

// 10,000 pictures sharing four images, in player 0's instance, built once and drawn once so that every
// mesh exists before anything is timed.
DrawingScene& GetDrawingScene()
{
    static DrawingScene* sScene = []
    {
        Tvr::HostCallbacks::Reset();
        Tvr::RenderContext::SetUploadCallback([](int, const unsigned char*, int, int, int, bool) { return 1; });
        auto* built = new DrawingScene;
        built->root = Tvr::GetPlayerRoot(true, 0);
        const int pool = built->root->GetPool();
        // Components reach only the current scene's processors: the scene is made current the way a player
        // shows a scene file.
        {
            Tvr::Handle<Tvr::Scene> empty(Tvr::ObjectTracker::CreateObject<Tvr::Scene>(pool));
            uint8_t* bytes = nullptr;
            size_t size = 0;
            Tvr::SceneFile::Write(empty, false, nullptr)->EncodeBuffer(&bytes, size);
            Tvr::Handle<Tvr::SceneAsset> asset(Tvr::ObjectTracker::CreateObject<Tvr::SceneAsset>(pool));
            if (asset->DecodeRawData(bytes, static_cast<int>(size)))
            {
                delete[] bytes;
            }
            asset->ConstructScene();
            built->root->GetSceneManager()->SelectScene(asset);
            built->scene = built->root->GetSceneManager()->GetCurrentScene();
        }
        std::vector<Tvr::Handle<Tvr::ImageAsset>> images;
        for (int i = 0; i < 4; ++i)
        {
            auto* pixels = new uint8_t[static_cast<size_t>(16 + i) * 16 * 4]();
            Tvr::Handle<Tvr::ImageAsset> image(Tvr::ObjectTracker::CreateObject<Tvr::ImageAsset>(pool));
            image->SetRawData(pixels, 16 + i, 16, 4);
            images.push_back(image);
        }
        for (int p = 0; p < kParents; ++p)
        {
            Tvr::Handle<Tvr::GameObject> parent(Tvr::ObjectTracker::CreateObject<Tvr::GameObject>(pool));
            parent->SetLocalPosition(Tvr::Vector2(0.0f, static_cast<float>(p) * 8.0f));
            built->scene->AddObject(parent);
            built->parents.push_back(parent);
        }
        for (int i = 0; i < kPictures; ++i)
        {
            Tvr::Handle<Tvr::GameObject> object(Tvr::ObjectTracker::CreateObject<Tvr::GameObject>(pool));
            object->SetLocalPosition(Tvr::Vector2(static_cast<float>(i % 100) * 12.0f, 0.0f));
            object->SetLayer(i % 16);
            object->SetParent(built->parents[static_cast<size_t>(i / 100)], i % 100);
            built->scene->AddObject(object);
            object->AddComponent<Tvr::RenderImageComponent>()->SetImage(images[static_cast<size_t>(i % 4)]);
        }
        built->scene->RunFrame();
        return built;
    }();
    return *sScene;
}

void RunDrawingPhase(Tvr::Scene& scene, Tvr::RenderContext& context)
{
    context.StartFrame();
    for (const Tvr::Handle<Tvr::ComponentProcessor>& processor :
         *scene.GetProcessorsForPhase(Tvr::ComponentProcessor::ProcessPhase::Phase4))
    {
        processor->Process();
    }
}

double RecordChecksum(const std::vector<Tvr::Mesh>& records)
{
    double sum = static_cast<double>(records.size());
    for (const Tvr::Mesh& mesh : records)
    {
        sum += mesh.layer;
    }
    return sum;
}

void MoveParents(DrawingScene& drawing, int step)
{
    for (size_t p = 0; p < drawing.parents.size(); ++p)
    {
        Tvr::GameObject& parent = *drawing.parents[p].Get();
        const Tvr::Vector2 at = parent.GetLocalPosition();
        parent.SetLocalPosition(Tvr::Vector2(at.x + ((step & 1) != 0 ? 1.0f : -1.0f), at.y));
        parent.SetLocalRotation(static_cast<float>((step + static_cast<int>(p)) % 360));
    }
}

void DrawTavrel(benchmark::State& state, bool moving)
{
    DrawingScene& drawing = GetDrawingScene();
    Tvr::RenderContext& context = *drawing.root->GetRenderContext().Get();
    int step = 0;
    for (auto _ : state)
    {
        if (moving)
        {
            MoveParents(drawing, ++step);
        }
        RunDrawingPhase(*drawing.scene.Get(), context);
        benchmark::ClobberMemory();
    }
    state.counters["checksum"] = RecordChecksum(context.GetDrawList());
    state.SetItemsProcessed(state.iterations() * kPictures);
}

// What a picture needs per frame, in plain structures: its transform, its block and its record settings.
struct PlainPicture
{
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float pivotX = 0.0f;
    float pivotY = 0.0f;
    int layer = 0;
    int offset = 0;
    int texture = 1;
    Tvr::Color tint = Tvr::Color::WHITE;
    bool enabled = true;
};

void DrawBaseline(benchmark::State& state, bool moving)
{
    std::vector<PlainPicture> pictures(kPictures);
    for (int i = 0; i < kPictures; ++i)
    {
        PlainPicture& p = pictures[static_cast<size_t>(i)];
        p.x = static_cast<float>(i % 100) * 12.0f;
        p.layer = i % 16;
        p.offset = i * 6;
    }
    std::vector<PlainPicture> parents(kParents);
    for (int p = 0; p < kParents; ++p)
    {
        parents[static_cast<size_t>(p)].y = static_cast<float>(p) * 8.0f;
    }
    std::vector<Tvr::Mesh> records;
    int step = 0;
    for (auto _ : state)
    {
        if (moving)
        {
            ++step;
            for (size_t p = 0; p < parents.size(); ++p)
            {
                parents[p].x += (step & 1) != 0 ? 1.0f : -1.0f;
                parents[p].rotation = static_cast<float>((step + static_cast<int>(p)) % 360);
            }
        }
        records.clear();
        for (size_t i = 0; i < pictures.size(); ++i)
        {
            const PlainPicture& p = pictures[i];
            const PlainPicture& parent = parents[i / 100];
            if (!p.enabled || !parent.enabled)
            {
                continue;
            }
            // The picture's place through its parent, then its pivot offset turned by the world rotation.
            const float theta = parent.rotation * 0.017453292f;
            const float c = std::cos(theta);
            const float s = std::sin(theta);
            const float wx = parent.x + p.x * c + p.y * s;
            const float wy = parent.y - p.x * s + p.y * c;
            const float rotation = parent.rotation + p.rotation;
            const float r = rotation * 0.017453292f;
            const float px = p.pivotX * std::cos(r) + p.pivotY * std::sin(r);
            const float py = -p.pivotX * std::sin(r) + p.pivotY * std::cos(r);
            Tvr::Mesh mesh;
            mesh.vertexOffset = p.offset;
            mesh.vertexCount = 6;
            mesh.textureId = p.texture;
            mesh.x = wx + px;
            mesh.y = wy + py;
            mesh.scaleX = p.scaleX;
            mesh.scaleY = p.scaleY;
            mesh.layer = p.layer;
            mesh.rotation = rotation;
            mesh.tint = p.tint;
            records.push_back(mesh);
        }
        benchmark::DoNotOptimize(records.data());
        benchmark::ClobberMemory();
    }
    state.counters["checksum"] = RecordChecksum(records);
    state.SetItemsProcessed(state.iterations() * kPictures);
}

void ImageDrawStaticTavrel(benchmark::State& state)
{
    DrawTavrel(state, false);
}
void ImageDrawStaticBaseline(benchmark::State& state)
{
    DrawBaseline(state, false);
}
void ImageDrawMovingTavrel(benchmark::State& state)
{
    DrawTavrel(state, true);
}
void ImageDrawMovingBaseline(benchmark::State& state)
{
    DrawBaseline(state, true);
}
} // namespace

BENCHMARK(ImageDrawStaticBaseline)->Name("ImageDrawStatic/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(ImageDrawStaticTavrel)->Name("ImageDrawStatic/Tavrel")->Unit(benchmark::kMicrosecond);
BENCHMARK(ImageDrawMovingBaseline)->Name("ImageDrawMoving/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(ImageDrawMovingTavrel)->Name("ImageDrawMoving/Tavrel")->Unit(benchmark::kMicrosecond);
