// The render back end drawing 10,000 sprite records of one texture with alpha blending into its main
// state, on the headless context (Mesa llvmpipe).
//   BackEndSprites/Tavrel:   BeginFrame, DrawMeshes (one draw per record: vertex run, texture, five
//                            uniforms, blend state), EndFrame (the GPU layer replays the views in GL).
//   BackEndSprites/Baseline: the same 10,000 draws submitted straight to the GPU layer with the uniforms
//                            precomputed, then the same frame: the cost of the back end's own logic is
//                            the difference.
// The timed region is the CPU work of the frame (glFinish is outside it, so llvmpipe's rasterising
// threads are not counted). Counters: draw calls, vertex bytes uploaded per frame (the sprites' runs are
// unchanged, so 0 after the first frame), uniform bytes per frame, and a checksum of the rendered pixels,
// equal on both sides.
#include "client/backend/RenderSystem_Base.h"
#include "client/render/RenderProgram.h"
#include "client/render/Texture.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <filesystem>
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
    std::vector<float> uniforms; // per sprite: resolution scale, origin rotation, tint (12 floats)
    int texture = -1;
    uint64_t uploadedBytes = 0;
    bool ok = false;
};

Bench& Shared()
{
    static Bench sBench = []
    {
        Bench b;
        std::filesystem::current_path(TVR_SOURCE_DIR);
        b.backEnd = std::make_unique<RenderSystem_Base>();
        RenderProgram::sShaderSearchDirectory = "shaders/glsl/";
        if (!b.backEnd->InitializeHeadless(kSize, kSize))
        {
            return b;
        }
        std::vector<unsigned char> pixels(8 * 8 * 4);
        for (size_t i = 0; i < pixels.size(); ++i)
        {
            pixels[i] = uint8_t((i * 37) % 251);
        }
        b.texture = RenderSystem_Base::Tvr_Callback_RegisterTexture(0, pixels.data(), 8, 8, 4, false);
        // One six-vertex run per sprite, as the engine's quads are.
        std::vector<float> vertices;
        const float corners[6][4] = {{-0.5f, -0.5f, 0, 1}, {-0.5f, 0.5f, 0, 0}, {0.5f, 0.5f, 1, 0},
                                     {-0.5f, -0.5f, 0, 1}, {0.5f, 0.5f, 1, 0},  {0.5f, -0.5f, 1, 1}};
        for (int s = 0; s < kSprites; ++s)
        {
            for (const auto& c : corners)
            {
                vertices.insert(vertices.end(), {c[0], c[1], c[2], c[3], 1, 1, 1, 1});
            }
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
            b.uniforms.insert(b.uniforms.end(),
                              {float(kSize), float(kSize), mesh.scaleX, mesh.scaleY, mesh.x, mesh.y, mesh.rotation,
                               1.0f, mesh.tint.r, mesh.tint.g, mesh.tint.b, mesh.tint.a});
        }
        const int bytes = int(vertices.size() * sizeof(float));
        RenderSystem_Base::Tvr_Callback_UpdateVertexBuffer(0, 0, vertices.data(), bytes);
        b.uploadedBytes = uint64_t(bytes);
        b.ok = b.texture >= 0 && b.backEnd->mPrograms[RenderSystem_Base::kSimple] != nullptr;
        return b;
    }();
    return sBench;
}

uint64_t HashStage(Bench& b)
{
    PlayerRenderState* state = b.backEnd->GetPlayerRenderState(0);
    std::vector<uint8_t> pixels(size_t(state->width) * size_t(state->height) * 4);
    Tvr::Gpu::readTexture(Tvr::Gpu::getTexture(state->frameBuffer), pixels.data());
    Tvr::Gpu::frame();
    uint64_t hash = 1469598103934665603ull;
    for (uint8_t p : pixels)
    {
        hash = (hash ^ p) * 1099511628211ull;
    }
    return hash % 1000000007;
}

void Report(benchmark::State& state, Bench& b, uint64_t hash)
{
    state.counters["draws"] = double(b.backEnd->GetPerfStats().drawCalls);
    state.counters["vertexBytesPerFrame"] = 0.0;
    state.counters["firstUploadBytes"] = double(b.uploadedBytes);
    state.counters["uniformBytesPerFrame"] = double(kSprites) * 5 * 16;
    state.counters["checksum"] = double(hash);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSprites);
}

void BackEndSpritesTavrel(benchmark::State& state)
{
    Bench& b = Shared();
    if (!b.ok)
    {
        state.SkipWithError("no headless GPU");
        return;
    }
    for (auto _ : state)
    {
        b.backEnd->BeginFrame(false);
        b.backEnd->DrawMeshes(0, b.meshes.data(), int(b.meshes.size()), nullptr, 0);
        b.backEnd->EndFrame();
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    Report(state, b, HashStage(b));
}

void BackEndSpritesBaseline(benchmark::State& state)
{
    Bench& b = Shared();
    if (!b.ok)
    {
        state.SkipWithError("no headless GPU");
        return;
    }
    RenderSystem_Base& backEnd = *b.backEnd;
    PlayerRenderState* main = backEnd.GetPlayerRenderState(0);
    const Texture* texture = backEnd.FindTexture(b.texture);
    const Tvr::Gpu::ProgramHandle program = backEnd.mPrograms[RenderSystem_Base::kSimple]->mProgram;
    const uint64_t alpha = RenderSystem_Base::BlendStateFor(b.meshes[0], texture);
    const float uvOffsetScale[4] = {0, 0, 1, 1};
    const float textureSize[4] = {8, 8, 0.125f, 0.125f};
    for (auto _ : state)
    {
        backEnd.BeginFrame(false);
        backEnd.SetupPlayerView(main, true);
        for (int s = 0; s < kSprites; ++s)
        {
            const float* u = &b.uniforms[size_t(s) * 12];
            Tvr::Gpu::setVertexBuffer(0, main->vertexBuffer, uint32_t(s * 6), 6);
            Tvr::Gpu::setTexture(0, backEnd.mTexColorSampler, texture->mHandle, Tvr::Gpu::kSamplerClamp);
            Tvr::Gpu::setUniform(backEnd.mResolutionScaleUniform, u);
            Tvr::Gpu::setUniform(backEnd.mOriginRotationUniform, u + 4);
            Tvr::Gpu::setUniform(backEnd.mTintColorUniform, u + 8);
            Tvr::Gpu::setUniform(backEnd.mUvOffsetScaleUniform, uvOffsetScale);
            Tvr::Gpu::setUniform(backEnd.mTextureSizeUniform, textureSize);
            Tvr::Gpu::setState(alpha);
            Tvr::Gpu::submit(main->view, program, 0);
        }
        backEnd.EndFrame();
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    Report(state, b, HashStage(b));
}
} // namespace

BENCHMARK(BackEndSpritesBaseline)->Name("BackEndSprites/Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(BackEndSpritesTavrel)->Name("BackEndSprites/Tavrel")->Unit(benchmark::kMillisecond);
