// The drawing processors over 10,000 pictures, each beside a baseline doing the same per-picture work by
// hand (place the picture at its transform, fill one draw record, queue it):
//   ImageDrawStatic: nothing changes between frames, so every mesh is reused and only records are queued.
//   ImageDrawMoving: every picture moves and turns between frames (outside the timed part), which changes
//     its record but never its mesh.
// Timed: one pass of the scene's drawing phase (render image, text, mouse-position debug, render effect,
// render path, particle, outline and clip view processors) after the render context starts its frame; the
// submission to the host is the render context's and is measured in RenderBench. The checksum is the
// number of records queued and the sum of their layers.
#include "engine/app/AppRoot.h"
#include "engine/app/HostCallbacks.h"
#include "engine/assets/ImageAsset.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/core/ObjectTracker.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/ComponentProcessor.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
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
    std::vector<Tvr::Handle<Tvr::GameObject>> objects;
};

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
        built->scene = Tvr::Handle<Tvr::Scene>(Tvr::ObjectTracker::CreateObject<Tvr::Scene>(pool));
        std::vector<Tvr::Handle<Tvr::ImageAsset>> images;
        for (int i = 0; i < 4; ++i)
        {
            auto* pixels = new uint8_t[16 * 16 * 4]();
            Tvr::Handle<Tvr::ImageAsset> image(Tvr::ObjectTracker::CreateObject<Tvr::ImageAsset>(pool));
            image->SetRawData(pixels, 16 + i, 16, 4);
            images.push_back(image);
        }
        for (int i = 0; i < kPictures; ++i)
        {
            Tvr::Handle<Tvr::GameObject> object(Tvr::ObjectTracker::CreateObject<Tvr::GameObject>(pool));
            object->SetLocalPosition(
                Tvr::Vector2(static_cast<float>(i % 100) * 12.0f, static_cast<float>(i / 100) * 8.0f));
            object->SetLayer(i % 16);
            built->scene->AddObject(object);
            object->AddComponent<Tvr::RenderImageComponent>()->SetImage(images[static_cast<size_t>(i % 4)]);
            built->objects.push_back(object);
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

void MovePictures(DrawingScene& drawing, int step)
{
    for (size_t i = 0; i < drawing.objects.size(); ++i)
    {
        Tvr::GameObject& object = *drawing.objects[i].Get();
        const Tvr::Vector2 at = object.GetLocalPosition();
        object.SetLocalPosition(Tvr::Vector2(at.x + ((step & 1) != 0 ? 1.0f : -1.0f), at.y));
        object.SetLocalRotation(static_cast<float>((step + static_cast<int>(i)) % 360));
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
            state.PauseTiming();
            MovePictures(drawing, ++step);
            state.ResumeTiming();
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
        p.y = static_cast<float>(i / 100) * 8.0f;
        p.layer = i % 16;
        p.offset = i * 6;
    }
    std::vector<Tvr::Mesh> records;
    int step = 0;
    for (auto _ : state)
    {
        if (moving)
        {
            state.PauseTiming();
            ++step;
            for (size_t i = 0; i < pictures.size(); ++i)
            {
                pictures[i].x += (step & 1) != 0 ? 1.0f : -1.0f;
                pictures[i].rotation = static_cast<float>((step + static_cast<int>(i)) % 360);
            }
            state.ResumeTiming();
        }
        records.clear();
        for (const PlainPicture& p : pictures)
        {
            if (!p.enabled)
            {
                continue;
            }
            float px = p.pivotX * p.scaleX;
            float py = p.pivotY * p.scaleY;
            if (p.rotation != 0.0f)
            {
                const float theta = p.rotation * 0.017453292f;
                const float c = std::cos(theta);
                const float s = std::sin(theta);
                const float rx = px * c + py * s;
                py = -px * s + py * c;
                px = rx;
            }
            Tvr::Mesh mesh;
            mesh.vertexOffset = p.offset;
            mesh.vertexCount = 6;
            mesh.textureId = p.texture;
            mesh.x = p.x + px;
            mesh.y = p.y + py;
            mesh.scaleX = p.scaleX;
            mesh.scaleY = p.scaleY;
            mesh.layer = p.layer;
            mesh.rotation = p.rotation;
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
