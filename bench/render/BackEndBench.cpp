// The render back end drawing 10,000 sprite records of one texture with alpha blending into its main
// state, on the headless context (Mesa llvmpipe).
//   BackEndSprites/Baseline: BeginFrame, DrawMeshes with one draw per record (vertex run, texture, five
//                            uniforms, blend state), EndFrame (the GPU layer replays the views in GL).
//   BackEndSprites/Tavrel:   the same frame with the records merged: consecutive records sharing view,
//                            program, texture, blend, sampler and identical vertex runs become one
//                            instanced draw whose per-record vectors are instance data.
// The timed region is the CPU work of the frame (glFinish is outside it, so llvmpipe's rasterising
// threads are not counted); drawMeshesMs is DrawMeshes alone, before the GPU layer replays the frame. Counters: draw
// calls, vertex bytes uploaded per frame (the sprites' runs are unchanged, so 0 after the first frame), uniform bytes
// per frame, and a checksum of the rendered pixels, equal on both sides.
#include "bench/render/HeadlessBackEnd.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace
{
constexpr int kSize = 128;
constexpr int kSprites = 10000;

struct Bench
{
    std::unique_ptr<RenderSystem_Base> backEnd;
    std::vector<Tvr::Mesh> meshes;
    std::vector<float> vertices;
    int texture = -1;
    uint64_t uploadedBytes = 0;
    bool ok = false;
};

Bench& Shared()
{
    static Bench sBench = []
    {
        Bench b;
        b.backEnd = Tvr::Bench::StartHeadlessBackEnd(kSize, kSize);
        if (b.backEnd == nullptr)
        {
            return b;
        }
        std::vector<unsigned char> pixels(8 * 8 * 4);
        for (size_t i = 0; i < pixels.size(); ++i)
        {
            pixels[i] = uint8_t((i * 37) % 251);
        }
        b.texture = RenderSystem_Base::Tvr_Callback_RegisterTexture(0, pixels.data(), 8, 8, 4, false);
        // One six-vertex run per sprite.
        std::vector<float>& vertices = b.vertices;
        for (int s = 0; s < kSprites; ++s)
        {
            Tvr::Bench::AppendQuad(vertices, 1.0f);
            Tvr::Mesh mesh;
            mesh.vertexOffset = s * 6;
            mesh.vertexCount = 6;
            mesh.textureId = b.texture;
            mesh.x = float((s * 7) % kSize);
            mesh.y = float((s * 13) % kSize);
            mesh.scaleX = mesh.scaleY = float(4 + s % 5);
            mesh.rotation = float(s % 90);
            mesh.tint = {float(s % 3) / 2.0f, float(s % 5) / 4.0f, 1.0f, 0.25f + float(s % 4) / 4.0f};
            mesh.blendMode = 1;
            b.meshes.push_back(mesh);
        }
        const int bytes = int(vertices.size() * sizeof(float));
        RenderSystem_Base::Tvr_Callback_UpdateVertexBuffer(0, 0, vertices.data(), bytes);
        b.uploadedBytes = uint64_t(bytes);
        b.ok = b.texture >= 0 && b.backEnd->mPrograms[RenderSystem_Base::kSimple] != nullptr;
        return b;
    }();
    return sBench;
}

void Report(benchmark::State& state, Bench& b, uint64_t hash, double draws, bool merged)
{
    state.counters["draws"] = draws;
    state.counters["firstUploadBytes"] = double(b.uploadedBytes);
    // Per frame: the five uniform vectors of every draw, or the merged draws' instance data (four
    // vectors a record) plus one texture-size vector.
    state.counters["bytesPerFrame"] = merged ? double(kSprites) * 4 * 16 + 16 : double(kSprites) * 5 * 16;
    state.counters["checksum"] = double(hash);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSprites);
}

void RunSprites(benchmark::State& state, bool merge)
{
    Bench& b = Shared();
    if (!b.ok)
    {
        state.SkipWithError("no headless GPU");
        return;
    }
    b.backEnd->mMergeInstances = merge;
    double drawMeshesSeconds = 0;
    double threadCpuSeconds = 0;
    for (auto _ : state)
    {
        const double cpuStart = Tvr::Bench::ThreadCpuSeconds();
        b.backEnd->BeginFrame(false);
        const auto start = std::chrono::steady_clock::now();
        b.backEnd->DrawMeshes(0, b.meshes.data(), int(b.meshes.size()), b.vertices.data(),
                              int(b.vertices.size() * sizeof(float)));
        drawMeshesSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        b.backEnd->EndFrame();
        threadCpuSeconds += Tvr::Bench::ThreadCpuSeconds() - cpuStart;
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    const double draws = double(b.backEnd->GetPerfStats().drawCalls);
    // DrawMeshes alone: the back end's own work before the GPU layer replays the frame in GL.
    const double iterations = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["drawMeshesMs"] = drawMeshesSeconds * 1000.0 / iterations;
    // The calling thread's CPU for the whole frame (records, GL submission and the driver's work on this
    // thread); the rasterizer's own threads are not counted, as they stand for the GPU.
    state.counters["frameThreadCpuMs"] = threadCpuSeconds * 1000.0 / iterations;
    Report(state, b, Tvr::Bench::HashStage(*b.backEnd), draws, merge);
}

void BackEndSpritesBaseline(benchmark::State& state)
{
    RunSprites(state, false);
}

void BackEndSpritesTavrel(benchmark::State& state)
{
    RunSprites(state, true);
}

} // namespace

BENCHMARK(BackEndSpritesBaseline)->Name("BackEndSprites/Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(BackEndSpritesTavrel)->Name("BackEndSprites/Tavrel")->Unit(benchmark::kMillisecond);
