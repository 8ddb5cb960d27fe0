// Image effects and outlines on the headless back end (Mesa llvmpipe) at 1280 x 720.
//   ImageEffect/Baseline: a frame of a full-screen picture and nothing else.
//   ImageEffect/<Kind>:   the same frame with one effect record after the picture.
// Each case reports frameThreadCpuMs (the calling thread's CPU for BeginFrame, DrawMeshes and EndFrame,
// which replays the frame in GL; llvmpipe's rasterising threads stand for the GPU and are not counted)
// and gpuMs (the frame's replay as timed by a GL_TIME_ELAPSED query). An effect's cost is its case
// minus the baseline.
//   OutlineRecapture/Tavrel:   300 frames of an outlined group that moves for 100 frames, rests for 50,
//                              moves again for 100 and rests for 50; captures are taken only when needed.
//   OutlineRecapture/Baseline: the same frames with the group captured again in every frame.
// Counters: captures over the 300 frames, CPU and GPU per frame, and a checksum of the last frame (equal
// on both sides: the last capture is taken at the same resting place).
#include "bench/render/HeadlessBackEnd.h"
#include "client/backend/Outline.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Bench
{
    std::unique_ptr<RenderSystem_Base> backEnd;
    std::vector<float> vertices;
    int picture = -1;
    int white = -1;
    int quad = 0;
    int square = 0;
    bool ok = false;
};

Bench& Shared()
{
    static Bench sBench = []
    {
        Bench b;
        b.backEnd = Tvr::Bench::StartHeadlessBackEnd(kWidth, kHeight);
        if (b.backEnd == nullptr)
        {
            return b;
        }
        std::vector<unsigned char> pixels(64 * 64 * 4);
        for (size_t i = 0; i < pixels.size(); ++i)
        {
            pixels[i] = (i % 4) == 3 ? 255 : uint8_t((i * 37 + i / 256 * 11) % 251);
        }
        b.picture = RenderSystem_Base::Tvr_Callback_RegisterTexture(0, pixels.data(), 64, 64, 4, false);
        const unsigned char white[4] = {255, 255, 255, 255};
        b.white = RenderSystem_Base::Tvr_Callback_RegisterTexture(0, white, 1, 1, 4, false);
        // A unit quad for the picture and a 48 x 48 square for the outlined group.
        Tvr::Bench::AppendQuad(b.vertices, 1.0f);
        Tvr::Bench::AppendQuad(b.vertices, 48.0f);
        b.quad = 0;
        b.square = 6;
        RenderSystem_Base::Tvr_Callback_UpdateVertexBuffer(0, 0, b.vertices.data(),
                                                           int(b.vertices.size() * sizeof(float)));
        b.ok = b.picture >= 0 && b.backEnd->mPrograms[RenderSystem_Base::kSimple] != nullptr;
        return b;
    }();
    return sBench;
}

Tvr::Mesh Picture(const Bench& b)
{
    Tvr::Mesh mesh;
    mesh.vertexOffset = b.quad;
    mesh.vertexCount = 6;
    mesh.textureId = b.picture;
    mesh.scaleX = float(kWidth);
    mesh.scaleY = float(kHeight);
    mesh.blendMode = 0;
    return mesh;
}

// One frame of the records; adds the calling thread's CPU seconds and the GPU milliseconds of the last
// timed frame.
void RunFrame(Bench& b, const std::vector<Tvr::Mesh>& records, double& cpuSeconds, double& gpuMs)
{
    const double start = Tvr::Bench::ThreadCpuSeconds();
    b.backEnd->BeginFrame(false);
    b.backEnd->DrawMeshes(0, records.data(), int(records.size()), b.vertices.data(),
                          int(b.vertices.size() * sizeof(float)));
    b.backEnd->EndFrame();
    cpuSeconds += Tvr::Bench::ThreadCpuSeconds() - start;
    // llvmpipe answers a timer query that spans a read-back with its clock: not a frame's time.
    const double frameGpuMs = b.backEnd->GetPerfStats().gpuFrameMs;
    gpuMs += frameGpuMs < 10000.0 ? frameGpuMs : 0.0;
}

void RunEffect(benchmark::State& state, int command, float p0, float p1, float p2, float p3)
{
    Bench& b = Shared();
    if (!b.ok)
    {
        state.SkipWithError("no headless GPU");
        return;
    }
    std::vector<Tvr::Mesh> records = {Picture(b)};
    if (command != 0)
    {
        Tvr::Mesh effect;
        effect.vertexOffset = command;
        effect.vertexCount = 1;
        effect.parameters[0] = p0;
        effect.parameters[1] = p1;
        effect.parameters[2] = p2;
        effect.parameters[3] = p3;
        records.push_back(effect);
    }
    double cpuSeconds = 0, gpuMs = 0;
    // Warm up: effect targets are made on first use; the timer query reports one frame late.
    for (int i = 0; i < 3; ++i)
    {
        RunFrame(b, records, cpuSeconds, gpuMs);
    }
    glFinish();
    cpuSeconds = 0;
    gpuMs = 0;
    for (auto _ : state)
    {
        RunFrame(b, records, cpuSeconds, gpuMs);
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    const double iterations = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["frameThreadCpuMs"] = cpuSeconds * 1000.0 / iterations;
    state.counters["gpuMs"] = gpuMs / iterations;
}

void RunOutline(benchmark::State& state, bool recaptureEveryFrame)
{
    Bench& b = Shared();
    if (!b.ok || b.backEnd->mOutline == nullptr || !b.backEnd->mOutline->HasProgram())
    {
        state.SkipWithError("no headless GPU or no outline program");
        return;
    }
    Tvr::Mesh command;
    command.vertexOffset = int32_t(Tvr::RenderCommands::Outline);
    command.vertexCount = 1;
    command.layer = 1;
    command.textureId = 1;
    command.identifier = 99;
    command.tint = {1, 0, 0, 1};
    command.parameters[0] = 4;
    Tvr::Mesh shadow = command;
    shadow.vertexOffset = int32_t(Tvr::RenderCommands::OutlineShadow);
    shadow.textureId = 0;
    shadow.tint = {0, 0, 0, 0.5f};
    shadow.parameters[0] = 6;
    shadow.parameters[1] = -6;
    shadow.parameters[2] = 4;
    Tvr::Mesh square;
    square.vertexOffset = b.square;
    square.vertexCount = 6;
    square.textureId = b.white;
    square.layer = 1;
    double cpuSeconds = 0, gpuMs = 0;
    uint32_t captures = 0;
    uint64_t hash = 0;
    for (auto _ : state)
    {
        const uint32_t before = b.backEnd->mOutline->mCaptureCount;
        float x = -300.0f;
        for (int frame = 0; frame < 300; ++frame)
        {
            const bool moving = (frame % 150) < 100;
            if (moving)
            {
                x += 0.37f;
            }
            square.x = x;
            if (recaptureEveryFrame)
            {
                for (auto& [renderState, targets] : b.backEnd->mOutline->mTargets)
                {
                    for (auto& [identifier, target] : targets)
                    {
                        target.needsCapture = true;
                    }
                }
            }
            RunFrame(b, {Picture(b), command, shadow, square}, cpuSeconds, gpuMs);
        }
        captures = b.backEnd->mOutline->mCaptureCount - before;
        state.PauseTiming();
        glFinish();
        hash = Tvr::Bench::HashStage(*b.backEnd);
        // The next repetition starts with a new group.
        RunFrame(b, {Picture(b)}, cpuSeconds, gpuMs);
        state.ResumeTiming();
    }
    const double frames = 300.0 * double(std::max<int64_t>(state.iterations(), 1));
    state.counters["captures"] = double(captures);
    state.counters["frameThreadCpuMs"] = cpuSeconds * 1000.0 / frames;
    state.counters["gpuMs"] = gpuMs / frames;
    state.counters["checksum"] = double(hash);
}
} // namespace

namespace
{
struct EffectCase
{
    const char* name;
    int command;
    float p0, p1, p2, p3;
};

const EffectCase kEffects[] = {
    {"Baseline", 0, 0, 0, 1, 1},          {"Bloom", -1, 1.0f, 0.7f, 1, 1},
    {"Blur", -2, 1.0f, 0, 1, 1},          {"BlurSmall", -2, 0.2f, 0, 1, 1},
    {"Noise", -3, 0.5f, 0, 1, 0.25f},     {"ColorControl", -4, 0.1f, 0.1f, 0.1f, 1},
    {"Desaturate", -5, 1.0f, 0, 0, 1},    {"Sepia", -6, 0, 0, 1, 1},
    {"Filmic", -7, 0, 0, 1, 1},           {"ChromaticAberration", -8, 0.01f, 0, -0.01f, 0},
    {"VHS", -9, 0.5f, 0.5f, 0.5f, 1},     {"Pixelate", -10, 8.0f, 0, 1, 1},
    {"Wave", -11, 0.01f, 64.0f, 0.5f, 1}, {"Sphere", -18, 0.5f, 0, 1, 1},
};

const bool kRegistered = []
{
    for (const EffectCase& c : kEffects)
    {
        benchmark::RegisterBenchmark((std::string("ImageEffect/") + c.name).c_str(), [c](benchmark::State& state)
                                     { RunEffect(state, c.command, c.p0, c.p1, c.p2, c.p3); })
            ->Unit(benchmark::kMillisecond)
            // The frame's time is mostly llvmpipe's rasterising threads: measure wall time, not this thread's.
            ->UseRealTime()
            ->MinTime(0.2);
    }
    benchmark::RegisterBenchmark("OutlineRecapture/Tavrel", [](benchmark::State& state) { RunOutline(state, false); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("OutlineRecapture/Baseline", [](benchmark::State& state) { RunOutline(state, true); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    return true;
}();
} // namespace
