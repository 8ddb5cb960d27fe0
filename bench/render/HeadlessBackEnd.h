#pragma once
// What the render back end's benchmarks share: the back end started on the headless context (Mesa
// llvmpipe) with the repository's shaders, quads in the engine's vertex layout, the calling thread's CPU
// clock and a checksum of the main state's pixels.

#include "client/backend/RenderSystem_Base.h"
#include "client/render/RenderProgram.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

namespace Tvr::Bench
{
// Null when no headless context can be made.
inline std::unique_ptr<RenderSystem_Base> StartHeadlessBackEnd(int width, int height)
{
    std::filesystem::current_path(TVR_SOURCE_DIR);
    auto backEnd = std::make_unique<RenderSystem_Base>();
    RenderProgram::sShaderSearchDirectory = "shaders/glsl/";
    return backEnd->InitializeHeadless(width, height) ? std::move(backEnd) : nullptr;
}

// One six-vertex run of a size x size quad centred on the origin (x, y, u, v, then white), as the
// engine's quads are.
inline void AppendQuad(std::vector<float>& vertices, float size)
{
    const float corners[6][4] = {{-0.5f, -0.5f, 0, 1}, {-0.5f, 0.5f, 0, 0}, {0.5f, 0.5f, 1, 0},
                                 {-0.5f, -0.5f, 0, 1}, {0.5f, 0.5f, 1, 0},  {0.5f, -0.5f, 1, 1}};
    for (const auto& c : corners)
    {
        vertices.insert(vertices.end(), {c[0] * size, c[1] * size, c[2], c[3], 1, 1, 1, 1});
    }
}

inline double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// FNV-1a of the main state's frame buffer, reduced so that it prints exactly as a counter.
inline uint64_t HashStage(RenderSystem_Base& backEnd)
{
    PlayerRenderState* state = backEnd.GetPlayerRenderState(0);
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
} // namespace Tvr::Bench
