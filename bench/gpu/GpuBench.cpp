// The GPU layer on the headless context (Mesa llvmpipe).
//   GpuDraws: 10,000 small quads into one view, recorded and replayed at frame(), against the same quads
//             drawn straight through GL (one program, two uniform vectors and a draw each).
//   GpuUpload: a 1 MB span written into a dynamic vertex buffer, against glBufferSubData on a plain buffer.
// Both sides end with glFinish, so the figures are the CPU cost of a whole frame on llvmpipe. The checksum
// is a hash of the rendered pixels (or of the buffer's bytes), equal for both sides.
#include "gpu/Gpu.h"
#include "platform/Platform.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
using namespace Tvr;

// 128 * 128 gives 16,384 pixels, enough for each of the 10,000 quads to have one of its own. With
// more draws than pixels the quads would start to cover each other.
constexpr int kSize = 128;
constexpr int kDraws = 10000;
constexpr uint32_t kUploadBytes = 1 << 20;

constexpr const char* kVertexSource = R"(#version 330 core
in vec2 a_position;
uniform vec4 u_offset;
void main()
{
    gl_Position = vec4(a_position + u_offset.xy, 0.0, 1.0);
}
)";

constexpr const char* kFragmentSource = R"(#version 330 core
uniform vec4 u_colour;
out vec4 o_color;
void main()
{
    o_color = u_colour;
}
)";

// Everything the four cases share: the headless context, the objects made through the Gpu layer,
// their direct-GL counterparts and the input data both sides read.
struct Bench
{
    std::unique_ptr<Platform::HeadlessContext> context;
    Gpu::VertexLayout layout;
    Gpu::ProgramHandle program;
    Gpu::UniformHandle offset;
    Gpu::UniformHandle colour;
    Gpu::DynamicVertexBufferHandle quad;
    Gpu::DynamicVertexBufferHandle upload;
    std::vector<float> offsets; // four floats per draw
    std::vector<float> colours; // four floats per draw
    std::vector<uint8_t> span;  // the bytes uploaded
    // The direct-GL side.
    GLuint glProgram = 0;
    GLint glOffset = -1;
    GLint glColour = -1;
    GLuint glVao = 0;
    GLuint glQuad = 0;
    GLuint glUpload = 0;
    bool ok = false;
};

GLuint CompileDirect(GLenum stage, const char* source)
{
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Sets everything up once, on the first call, so whichever case runs first pays for it before its
// timed loop. The early returns leave ok false, and the cases then skip themselves.
Bench& Shared()
{
    static Bench sBench = []
    {
        Bench b;
        b.context = Platform::HeadlessContext::Create(kSize, kSize);
        if (b.context == nullptr)
        {
            return b;
        }
        Gpu::InitDesc desc;
        desc.width = kSize;
        desc.height = kSize;
        desc.windowFrameBuffer = b.context->GetWindowFrameBuffer();
        if (!Gpu::init(desc))
        {
            return b;
        }
        b.layout.begin().add(Gpu::Attrib::Position, 2, Gpu::AttribType::Float).end();
        const Gpu::ShaderHandle vs =
            Gpu::createShader(Gpu::ShaderStage::Vertex, kVertexSource, uint32_t(std::strlen(kVertexSource)));
        const Gpu::ShaderHandle fs =
            Gpu::createShader(Gpu::ShaderStage::Fragment, kFragmentSource, uint32_t(std::strlen(kFragmentSource)));
        b.program = Gpu::createProgram(vs, fs, true);
        b.offset = Gpu::createUniform("u_offset", Gpu::UniformType::Vec4);
        b.colour = Gpu::createUniform("u_colour", Gpu::UniformType::Vec4);
        // One pixel-sized quad, placed per draw by u_offset.
        const float pixel = 2.0f / kSize;
        // Two triangles forming a square of side 2 / 128 = 0.015625, which is one pixel because
        // clip space is 2 units across.
        const float quad[12] = {0, 0, 0, pixel, pixel, pixel, 0, 0, pixel, pixel, pixel, 0};
        b.quad = Gpu::createDynamicVertexBuffer(6, b.layout);
        Gpu::update(b.quad, 0, quad, sizeof(quad));
        // The size is given in vertices: at two floats, or 8 bytes, each, 1 MB makes 131,072 of
        // them.
        b.upload = Gpu::createDynamicVertexBuffer(kUploadBytes / b.layout.mStride, b.layout);
        for (int i = 0; i < kDraws; ++i)
        {
            // Fills the window from the bottom left, row by row: draw 300 is column 44, row 2, so
            // x = -0.3125 and y = -0.96875. The last draw, 9999, lands in row 78, so no pixel is
            // drawn twice and the row does not wrap.
            const float x = -1.0f + float(i % kSize) * pixel;
            const float y = -1.0f + float((i / kSize) % kSize) * pixel;
            b.offsets.insert(b.offsets.end(), {x, y, 0, 0});
            // The three channels repeat after 7, 5 and 3 draws, so a colour comes back only after
            // 105. Neighbouring pixels differ, and a draw with the wrong offset or colour shows in
            // the hash.
            b.colours.insert(b.colours.end(), {float(i % 7) / 7.0f, float(i % 5) / 5.0f, float(i % 3) / 3.0f, 1});
        }
        b.span.resize(kUploadBytes);
        for (size_t i = 0; i < b.span.size(); ++i)
        {
            // Takes bits 24 to 31 of the product, the cast dropping what lies above: i = 1 gives
            // 158, and i = 2 gives 316, stored as 60. The pattern is fixed, so both uploads carry
            // the same bytes.
            b.span[i] = uint8_t(i * 2654435761u >> 24);
        }
        Gpu::setViewRect(0, 0, 0, kSize, kSize);
        // Has to match the glClearColor(0, 0, 0, 1) of the direct side, since the pixels no quad
        // covers are hashed too.
        Gpu::setViewClear(0, Gpu::kClearColor, 0x000000FF);
        Gpu::setViewMode(0, Gpu::ViewMode::Sequential);

        b.glProgram = glCreateProgram();
        const GLuint dvs = CompileDirect(GL_VERTEX_SHADER, kVertexSource);
        const GLuint dfs = CompileDirect(GL_FRAGMENT_SHADER, kFragmentSource);
        glAttachShader(b.glProgram, dvs);
        glAttachShader(b.glProgram, dfs);
        // Must come before glLinkProgram, which is when the binding takes effect; the baseline
        // then feeds the position through attribute 0.
        glBindAttribLocation(b.glProgram, 0, "a_position");
        glLinkProgram(b.glProgram);
        // The shaders are still attached, so GL only marks them and keeps them for as long as the
        // program needs them.
        glDeleteShader(dvs);
        glDeleteShader(dfs);
        b.glOffset = glGetUniformLocation(b.glProgram, "u_offset");
        b.glColour = glGetUniformLocation(b.glProgram, "u_colour");
        glGenVertexArrays(1, &b.glVao);
        glGenBuffers(1, &b.glQuad);
        glBindBuffer(GL_ARRAY_BUFFER, b.glQuad);
        glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        glGenBuffers(1, &b.glUpload);
        glBindBuffer(GL_ARRAY_BUFFER, b.glUpload);
        glBufferData(GL_ARRAY_BUFFER, kUploadBytes, nullptr, GL_DYNAMIC_DRAW);
        b.ok = Gpu::isValid(b.program);
        return b;
    }();
    return sBench;
}

uint64_t HashWindow(Bench& b)
{
    const std::vector<uint8_t> pixels = b.context->ReadWindowPixels();
    uint64_t hash = 1469598103934665603ull;
    for (uint8_t p : pixels)
    {
        hash = (hash ^ p) * 1099511628211ull;
    }
    // Benchmark counters are doubles. The remainder stays far below 2^53, so it is stored exactly,
    // where a full 64-bit hash could be rounded and two different ones look equal.
    return hash % 1000000007;
}

uint64_t HashBuffer(GLuint buffer)
{
    std::vector<uint8_t> bytes(kUploadBytes);
    // Bound to the copy-read target, which leaves the GL_ARRAY_BUFFER binding as it was.
    glBindBuffer(GL_COPY_READ_BUFFER, buffer);
    glGetBufferSubData(GL_COPY_READ_BUFFER, 0, kUploadBytes, bytes.data());
    uint64_t hash = 1469598103934665603ull;
    for (uint8_t p : bytes)
    {
        hash = (hash ^ p) * 1099511628211ull;
    }
    return hash % 1000000007;
}

void GpuDrawsBaseline(benchmark::State& state)
{
    Bench& b = Shared();
    if (!b.ok)
    {
        state.SkipWithError("no headless GPU");
        return;
    }
    for (auto _ : state)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, b.context->GetWindowFrameBuffer());
        glViewport(0, 0, kSize, kSize);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The vertex array comes before the attribute calls because it stores them, and the quad
        // buffer before glVertexAttribPointer because that call takes whichever buffer is bound.
        // Setting this in each iteration keeps the case independent of what the others left bound
        // in the shared context.
        glBindVertexArray(b.glVao);
        glUseProgram(b.glProgram);
        glBindBuffer(GL_ARRAY_BUFFER, b.glQuad);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
        for (int i = 0; i < kDraws; ++i)
        {
            // Draw i owns floats i * 4 to i * 4 + 3, so draw 2 reads 8 to 11.
            glUniform4fv(b.glOffset, 1, &b.offsets[size_t(i) * 4]);
            glUniform4fv(b.glColour, 1, &b.colours[size_t(i) * 4]);
            glDrawArrays(GL_TRIANGLES, 0, 6);
        }
        glFinish();
    }
    state.counters["checksum"] = double(HashWindow(b));
}

void GpuDrawsTavrel(benchmark::State& state)
{
    Bench& b = Shared();
    if (!b.ok)
    {
        state.SkipWithError("no headless GPU");
        return;
    }
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            Gpu::setVertexBuffer(0, b.quad, 0, 6);
            Gpu::setUniform(b.offset, &b.offsets[size_t(i) * 4]);
            Gpu::setUniform(b.colour, &b.colours[size_t(i) * 4]);
            Gpu::setState(Gpu::kStateWriteRgb | Gpu::kStateWriteA);
            // Only records the draw; the GL work happens in frame() below, so both the recording
            // and the replay are timed.
            Gpu::submit(0, b.program);
        }
        Gpu::frame();
        glFinish();
    }
    // Read after the last frame, to be set against the 10,000 quads submitted.
    state.counters["draws"] = double(Gpu::getStats().drawCalls);
    state.counters["checksum"] = double(HashWindow(b));
}

void GpuUploadBaseline(benchmark::State& state)
{
    Bench& b = Shared();
    if (!b.ok)
    {
        state.SkipWithError("no headless GPU");
        return;
    }
    for (auto _ : state)
    {
        glBindBuffer(GL_ARRAY_BUFFER, b.glUpload);
        glBufferSubData(GL_ARRAY_BUFFER, 0, kUploadBytes, b.span.data());
        glFinish();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kUploadBytes);
    state.counters["checksum"] = double(HashBuffer(b.glUpload));
}

void GpuUploadTavrel(benchmark::State& state)
{
    Bench& b = Shared();
    if (!b.ok)
    {
        state.SkipWithError("no headless GPU");
        return;
    }
    for (auto _ : state)
    {
        // No frame() follows, so the bytes have to reach GL within update() itself for glFinish to
        // wait on them and for the hash to find them.
        Gpu::update(b.upload, 0, b.span.data(), kUploadBytes);
        glFinish();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kUploadBytes);
    // Hashes the GL buffer behind the handle, so the layer's result is read back the same way as
    // the baseline's.
    state.counters["checksum"] = double(HashBuffer(Gpu::getBufferGlName(b.upload)));
}

BENCHMARK(GpuDrawsBaseline)->Name("GpuDraws/Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(GpuDrawsTavrel)->Name("GpuDraws/Tavrel")->Unit(benchmark::kMillisecond);
BENCHMARK(GpuUploadBaseline)->Name("GpuUpload/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(GpuUploadTavrel)->Name("GpuUpload/Tavrel")->Unit(benchmark::kMicrosecond);
} // namespace
