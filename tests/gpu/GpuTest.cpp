// The GPU layer on headless EGL (Mesa llvmpipe): recorded views replayed in order, view settings,
// texture formats, buffers, instancing, blend and sampler words, read-back orientation, bad input.
#include "gpu/Gpu.h"
#include "tests/support/HeadlessGpu.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
using namespace Tvr;
using Test::Image;
using Test::Near;
using Test::Rgba;

constexpr int kSize = 64;

constexpr const char* kVertexSource = R"(#version 330 core
in vec2 a_position;
in vec2 a_texcoord0;
in vec4 a_color0;
uniform mat4 u_viewProj;
out vec2 v_uv;
out vec4 v_color;
void main()
{
    v_uv = a_texcoord0;
    v_color = a_color0;
    gl_Position = u_viewProj * vec4(a_position, 0.0, 1.0);
}
)";

constexpr const char* kColourSource = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main()
{
    o_color = v_color;
}
)";

constexpr const char* kTexturedSource = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D s_tex;
uniform vec4 u_tint;
out vec4 o_color;
void main()
{
    o_color = texture(s_tex, v_uv) * v_color * u_tint;
}
)";

// One instance record: position and size (i_data0), colour (i_data1).
constexpr const char* kInstancedSource = R"(#version 330 core
in vec2 a_position;
in vec4 i_data0;
in vec4 i_data1;
uniform mat4 u_viewProj;
out vec2 v_uv;
out vec4 v_color;
void main()
{
    v_uv = a_position;
    v_color = i_data1;
    gl_Position = u_viewProj * vec4(i_data0.xy + a_position * i_data0.zw, 0.0, 1.0);
}
)";

using Vertex = Test::MeshVertex;

Gpu::ProgramHandle MakeProgram(const char* vertex, const char* fragment)
{
    const Gpu::ShaderHandle vs = Gpu::createShader(Gpu::ShaderStage::Vertex, vertex, uint32_t(std::strlen(vertex)));
    const Gpu::ShaderHandle fs =
        Gpu::createShader(Gpu::ShaderStage::Fragment, fragment, uint32_t(std::strlen(fragment)));
    return Gpu::createProgram(vs, fs, true);
}

constexpr uint64_t kWriteAll = Gpu::kStateWriteRgb | Gpu::kStateWriteA;

// The corners of a unit square as a four-vertex strip, the quad an instanced draw places per record.
Gpu::VertexBufferHandle MakeUnitQuad()
{
    Gpu::VertexLayout corner;
    corner.begin().add(Gpu::Attrib::Position, 2, Gpu::AttribType::Float).end();
    const float corners[8] = {0, 0, 0, 1, 1, 0, 1, 1};
    return Gpu::createVertexBuffer(corners, sizeof(corners), corner);
}

class GpuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mGpu.Started());
        mLayout = Tvr::Test::MeshLayout();
        mColour = MakeProgram(kVertexSource, kColourSource);
        mTextured = MakeProgram(kVertexSource, kTexturedSource);
        ASSERT_TRUE(Gpu::isValid(mColour));
        ASSERT_TRUE(Gpu::isValid(mTextured));
        mSampler = Gpu::createUniform("s_tex", Gpu::UniformType::Sampler);
        mTint = Gpu::createUniform("u_tint", Gpu::UniformType::Vec4);
    }

    // A view drawing in pixels, y down from the top-left corner, into fb (invalid: the window).
    void SetupView(uint16_t view, Gpu::FrameBufferHandle fb = {}, int width = kSize, int height = kSize,
                   uint16_t clear = Gpu::kClearNone, uint32_t rgba = 0)
    {
        float projection[16];
        Gpu::mtxOrtho(projection, 0, float(width), float(height), 0, 0, 100, 0, true);
        Gpu::setViewFrameBuffer(view, fb);
        Gpu::setViewRect(view, 0, 0, width, height);
        Gpu::setViewTransform(view, nullptr, projection);
        Gpu::setViewClear(view, clear, rgba);
        Gpu::setViewMode(view, Gpu::ViewMode::Sequential);
    }

    static void Quad(Vertex* out, float x0, float y0, float x1, float y1, Rgba c, float u0 = 0, float v0 = 0,
                     float u1 = 1, float v1 = 1)
    {
        const float r = c.r / 255.0f, g = c.g / 255.0f, b = c.b / 255.0f, a = c.a / 255.0f;
        const Vertex tl{x0, y0, u0, v0, r, g, b, a}, tr{x1, y0, u1, v0, r, g, b, a};
        const Vertex bl{x0, y1, u0, v1, r, g, b, a}, br{x1, y1, u1, v1, r, g, b, a};
        const Vertex six[6] = {bl, tl, tr, bl, tr, br};
        std::memcpy(out, six, sizeof(six));
    }

    void DrawQuad(uint16_t view, float x0, float y0, float x1, float y1, Rgba colour, uint64_t state = kWriteAll,
                  Gpu::TextureHandle texture = {}, uint32_t samplerFlags = Gpu::kUseTextureSampling, float u1 = 1,
                  float v1 = 1)
    {
        Gpu::TransientVertexBuffer tvb;
        ASSERT_TRUE(Gpu::allocTransientVertexBuffer(&tvb, 6, mLayout));
        Quad(reinterpret_cast<Vertex*>(tvb.data), x0, y0, x1, y1, colour, 0, 0, u1, v1);
        Gpu::setVertexBuffer(0, &tvb);
        Gpu::setState(state);
        if (Gpu::isValid(texture))
        {
            const float white[4] = {1, 1, 1, 1};
            Gpu::setUniform(mTint, white);
            Gpu::setTexture(0, mSampler, texture, samplerFlags);
            Gpu::submit(view, mTextured);
        }
        else
        {
            Gpu::submit(view, mColour);
        }
    }

    Image RenderWindow()
    {
        Gpu::frame();
        return mGpu.Window();
    }

    Tvr::Test::HeadlessGpu mGpu{kSize, kSize};
    Gpu::VertexLayout mLayout;
    Gpu::ProgramHandle mColour;
    Gpu::ProgramHandle mTextured;
    Gpu::UniformHandle mSampler;
    Gpu::UniformHandle mTint;
};

const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kBlack{0, 0, 0, 255};

TEST_F(GpuTest, ViewsReplayInTheGivenOrderNotInSubmissionOrNumberOrder)
{
    struct Case
    {
        const char* name;
        std::vector<uint16_t> order;
        Rgba left;
    };
    // View 7 covers everything in red, view 2 covers the left half in green.
    const Case cases[] = {
        {"ascending by default", {}, kRed},
        {"later-numbered view ordered first draws first", {0, 7, 2}, kGreen},
        {"repeats run once, at their first place", {0, 7, 2, 7}, kGreen},
        {"unlisted views follow the listed ones", {0, 7}, kGreen},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetupView(0, {}, kSize, kSize, Gpu::kClearColor, 0x000000FF);
        Gpu::touch(0);
        SetupView(2);
        SetupView(7);
        DrawQuad(2, 0, 0, kSize / 2, kSize, kGreen);
        DrawQuad(7, 0, 0, kSize, kSize, kRed);
        Gpu::setViewOrder(c.order.empty() ? nullptr : c.order.data(), uint16_t(c.order.size()));
        const Image image = RenderWindow();
        EXPECT_TRUE(Near(image.At(5, 30), c.left));
        EXPECT_TRUE(Near(image.At(50, 30), kRed));
        if (c.order.size() == 3)
        {
            EXPECT_TRUE(Tvr::Test::MatchesGolden(image, TVR_TEST_DATA_DIR, "view_order"));
        }
    }
    Gpu::setViewOrder(nullptr, 0);
}

TEST_F(GpuTest, NothingIsDrawnBeforeFrame)
{
    SetupView(0, {}, kSize, kSize, Gpu::kClearColor, 0x0000FFFF);
    Gpu::touch(0);
    RenderWindow();
    SetupView(1, {}, kSize, kSize, Gpu::kClearColor, 0xFF0000FF);
    DrawQuad(1, 0, 0, kSize, kSize, kGreen);
    EXPECT_TRUE(Near(mGpu.Window().At(10, 10), kBlue));
    const uint32_t before = Gpu::getStats().frameNumber;
    EXPECT_EQ(Gpu::frame(), before + 1);
    EXPECT_TRUE(Near(mGpu.Window().At(10, 10), kGreen));
    EXPECT_EQ(Gpu::getStats().drawCalls, 1u);
}

// Frames are timed on the GPU once the statistics have been asked for; the answer trails by two frames.
TEST_F(GpuTest, AskingForStatisticsStartsTheGpuTiming)
{
    SetupView(0, {}, kSize, kSize, Gpu::kClearColor, 0x0000FFFF);
    Gpu::touch(0);
    (void)Gpu::getStats();
    double gpuMs = 0.0;
    for (int frame = 0; frame < 6 && gpuMs <= 0.0; ++frame)
    {
        Gpu::touch(0);
        Gpu::frame();
        gpuMs = Gpu::getStats().gpuFrameMs;
    }
    EXPECT_GT(gpuMs, 0.0);
}

TEST_F(GpuTest, ClearNeedsDrawsOrTouchAndCoversTheViewRect)
{
    SetupView(0, {}, kSize, kSize, Gpu::kClearColor, 0x000000FF);
    Gpu::touch(0);
    RenderWindow();

    // Without a draw or touch the clear does not happen.
    SetupView(1, {}, kSize, kSize, Gpu::kClearColor, 0xFF0000FF);
    EXPECT_TRUE(Near(RenderWindow().At(10, 10), kBlack));

    // Touched: the view's rectangle (top-left quadrant, counted from the top) is cleared, nothing else.
    Gpu::setViewRect(1, 0, 0, kSize / 2, kSize / 2);
    Gpu::touch(1);
    Image image = RenderWindow();
    EXPECT_TRUE(Near(image.At(5, 5), kRed));
    EXPECT_TRUE(Near(image.At(5, 50), kBlack));
    EXPECT_TRUE(Near(image.At(50, 5), kBlack));

    // A scissor limits draws to its rectangle (right half, bottom half).
    SetupView(2);
    Gpu::setViewScissor(2, kSize / 2, kSize / 2, kSize / 2, kSize / 2);
    DrawQuad(2, 0, 0, kSize, kSize, kGreen);
    image = RenderWindow();
    EXPECT_TRUE(Near(image.At(50, 50), kGreen));
    EXPECT_TRUE(Near(image.At(50, 5), kBlack));
    EXPECT_TRUE(Near(image.At(5, 50), kBlack));
    // The view settings stay, the touch does not.
    Gpu::setViewScissor(2, 0, 0, 0, 0);
    DrawQuad(2, 0, 0, kSize, kSize, kBlue);
    EXPECT_TRUE(Near(RenderWindow().At(5, 50), kBlue));
}

// A draw's own scissor holds for that draw only, within the view's scissor.
TEST_F(GpuTest, DrawScissorClipsOneDrawWithinTheViewScissor)
{
    SetupView(0, {}, kSize, kSize, Gpu::kClearColor, 0x000000FF);
    Gpu::touch(0);
    RenderWindow();
    SetupView(2);
    Gpu::setScissor(0, 0, kSize / 2, kSize / 2); // top-left quadrant
    DrawQuad(2, 0, 0, kSize, kSize, kGreen);
    DrawQuad(2, 0, kSize - 4, kSize, kSize, kBlue); // no scissor of its own: the whole bottom strip
    Image image = RenderWindow();
    EXPECT_TRUE(Near(image.At(5, 5), kGreen));
    EXPECT_TRUE(Near(image.At(50, 5), kBlack));
    EXPECT_TRUE(Near(image.At(5, 40), kBlack));
    EXPECT_TRUE(Near(image.At(50, kSize - 2), kBlue));

    // With a view scissor (right half) the draw gets the overlap; no overlap draws nothing.
    SetupView(0, {}, kSize, kSize, Gpu::kClearColor, 0x000000FF);
    Gpu::touch(0);
    Gpu::setViewScissor(2, kSize / 2, 0, kSize / 2, kSize);
    Gpu::setScissor(0, 0, kSize * 3 / 4, kSize / 2);
    DrawQuad(2, 0, 0, kSize, kSize, kGreen);
    Gpu::setScissor(0, 0, kSize / 4, kSize);
    DrawQuad(2, 0, 0, kSize, kSize, kRed);
    image = RenderWindow();
    EXPECT_TRUE(Near(image.At(kSize / 2 + 2, 5), kGreen));
    EXPECT_TRUE(Near(image.At(kSize * 3 / 4 + 2, 5), kBlack));
    EXPECT_TRUE(Near(image.At(2, 5), kBlack));
    EXPECT_EQ(Gpu::getStats().drawCalls, 1u);
    Gpu::setViewScissor(2, 0, 0, 0, 0);
}

TEST_F(GpuTest, TextureAliveUntilDestroyed)
{
    const uint32_t white = 0xFFFFFFFF;
    const Gpu::TextureHandle texture = Gpu::createTexture2D(1, 1, false, Gpu::TextureFormat::RGBA8, 0, &white, 4);
    EXPECT_TRUE(Gpu::isTextureAlive(texture));
    Gpu::destroy(texture);
    EXPECT_FALSE(Gpu::isTextureAlive(texture));
    Gpu::frame();
    EXPECT_FALSE(Gpu::isTextureAlive(texture));
    EXPECT_FALSE(Gpu::isTextureAlive(Gpu::TextureHandle{}));
}

TEST_F(GpuTest, ReadBackDeliversRowsFromTheTop)
{
    // The fixture: red in the top-left quadrant, green in the top-right, blue below, on a render target.
    const Gpu::FrameBufferHandle fb = Gpu::createFrameBuffer(16, 8, Gpu::TextureFormat::RGBA8, Gpu::kSamplerClamp);
    ASSERT_TRUE(Gpu::isValid(fb));
    SetupView(3, fb, 16, 8, Gpu::kClearColor, 0x0000FFFF);
    DrawQuad(3, 0, 0, 8, 4, kRed);
    DrawQuad(3, 8, 0, 16, 4, kGreen);
    Gpu::frame();
    const Image image = Tvr::Test::HeadlessGpu::Read(Gpu::getTexture(fb), 16, 8);
    EXPECT_TRUE(Near(image.At(0, 0), kRed));
    EXPECT_TRUE(Near(image.At(15, 0), kGreen));
    EXPECT_TRUE(Near(image.At(0, 7), kBlue));
    EXPECT_TRUE(Tvr::Test::MatchesGolden(image, TVR_TEST_DATA_DIR, "readback_quadrants"));

    // An uploaded texture reads back as it was uploaded: first row first.
    const uint8_t pixels[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const Gpu::TextureHandle texture =
        Gpu::createTexture2D(2, 2, false, Gpu::TextureFormat::RGBA8, 0, pixels, sizeof(pixels));
    const Image uploaded = Tvr::Test::HeadlessGpu::Read(texture, 2, 2);
    EXPECT_EQ(uploaded.pixels, std::vector<uint8_t>(pixels, pixels + sizeof(pixels)));

    // A8 reads back as shaders see it: alpha only.
    const uint8_t coverage[2] = {7, 250};
    const Gpu::TextureHandle a8 = Gpu::createTexture2D(2, 1, false, Gpu::TextureFormat::A8, 0, coverage, 2);
    const Image alpha = Tvr::Test::HeadlessGpu::Read(a8, 2, 1);
    EXPECT_EQ(alpha.At(0, 0), (Rgba{0, 0, 0, 7}));
    EXPECT_EQ(alpha.At(1, 0), (Rgba{0, 0, 0, 250}));

    // A blit carries the rendered orientation into the read-back texture.
    const Gpu::TextureHandle copy = Gpu::createTexture2D(16, 8, false, Gpu::TextureFormat::RGBA8, 0);
    Gpu::blit(251, copy, 0, 0, Gpu::getTexture(fb), 0, 0, 16, 8);
    const Image blitted = Tvr::Test::HeadlessGpu::Read(copy, 16, 8);
    EXPECT_EQ(blitted.pixels, image.pixels);
}

// The window stands in for an RGB8 frame buffer of its size for one frame: the frame buffer's views draw
// there with the frame buffer's pixels (alpha stays 1, as an RGB8 target reads), and the next frame draws
// into the frame buffer again. A frame buffer's memory waits for its first use, whatever that use is.
TEST_F(GpuTest, WindowStandsInForAFrameBufferForOneFrame)
{
    const Gpu::FrameBufferHandle fb =
        Gpu::createFrameBuffer(kSize, kSize, Gpu::TextureFormat::RGB8, Gpu::kSamplerClamp);
    ASSERT_TRUE(Gpu::isValid(fb));
    EXPECT_EQ(Tvr::Test::HeadlessGpu::Read(Gpu::getTexture(fb), kSize, kSize).pixels.size(), size_t(kSize * kSize * 4))
        << "read back before anything was drawn into it";
    const uint64_t blend = kWriteAll | Gpu::stateBlendFunc(Gpu::BlendFactor::SrcAlpha, Gpu::BlendFactor::InvSrcAlpha);
    auto drawScene = [&]
    {
        SetupView(3, fb, kSize, kSize, Gpu::kClearColor, 0xFF000080);
        DrawQuad(3, 8, 8, 40, 40, {0, 255, 0, 100}, blend);
    };
    drawScene();
    ASSERT_TRUE(Gpu::drawToWindowThisFrame(fb));
    const Image window = RenderWindow();
    drawScene();
    Gpu::frame();
    const Image target = Tvr::Test::HeadlessGpu::Read(Gpu::getTexture(fb), kSize, kSize);
    EXPECT_TRUE(window.pixels == target.pixels);
    EXPECT_TRUE(Near(window.At(20, 20), {155, 100, 0, 255}));
    EXPECT_TRUE(Near(window.At(50, 50), {255, 0, 0, 255}));
    DrawQuad(3, 0, 0, kSize, kSize, kBlue);
    EXPECT_TRUE(Near(RenderWindow().At(50, 50), {255, 0, 0, 255})) << "one frame only";

    const Gpu::FrameBufferHandle withAlpha =
        Gpu::createFrameBuffer(kSize, kSize, Gpu::TextureFormat::RGBA8, Gpu::kSamplerClamp);
    const Gpu::FrameBufferHandle smaller =
        Gpu::createFrameBuffer(kSize, kSize / 2, Gpu::TextureFormat::RGB8, Gpu::kSamplerClamp);
    EXPECT_FALSE(Gpu::drawToWindowThisFrame(withAlpha)) << "the window may have no alpha to keep";
    EXPECT_FALSE(Gpu::drawToWindowThisFrame(smaller));
    EXPECT_FALSE(Gpu::drawToWindowThisFrame({}));
    Gpu::destroy(withAlpha);
    Gpu::destroy(smaller);
    Gpu::destroy(fb);
}

TEST_F(GpuTest, EachTextureFormatSamplesAsExpected)
{
    struct Case
    {
        const char* name;
        Gpu::TextureFormat format;
        std::vector<uint8_t> texel; // uploaded, when not a render target
        uint32_t clear;             // for render targets
        Rgba expected;
    };
    const float half[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    std::vector<uint8_t> floatTexel(sizeof(half));
    std::memcpy(floatTexel.data(), half, sizeof(half));
    const Case cases[] = {
        {"RGBA8", Gpu::TextureFormat::RGBA8, {10, 20, 30, 255}, 0, {10, 20, 30, 255}},
        {"BGRA8 swaps red and blue", Gpu::TextureFormat::BGRA8, {10, 20, 30, 255}, 0, {30, 20, 10, 255}},
        {"A8 reads as alpha only", Gpu::TextureFormat::A8, {200}, 0, {0, 0, 0, 200}},
        {"WhiteA8 reads as white with alpha", Gpu::TextureFormat::WhiteA8, {200}, 0, {255, 255, 255, 200}},
        {"RGB8 uploaded", Gpu::TextureFormat::RGB8, {40, 50, 60}, 0, {40, 50, 60, 255}},
        {"RGBA32F uploaded", Gpu::TextureFormat::RGBA32F, floatTexel, 0, {64, 128, 191, 255}},
        {"RGB8 render target", Gpu::TextureFormat::RGB8, {}, 0x336699FF, {0x33, 0x66, 0x99, 255}},
        {"RGBA32F render target", Gpu::TextureFormat::RGBA32F, {}, 0x80402010, {0x80, 0x40, 0x20, 0x10}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Gpu::TextureHandle texture;
        Gpu::FrameBufferHandle fb;
        if (c.texel.empty())
        {
            fb = Gpu::createFrameBuffer(4, 4, c.format, Gpu::kSamplerClamp);
            ASSERT_TRUE(Gpu::isValid(fb));
            SetupView(10, fb, 4, 4, Gpu::kClearColor, c.clear);
            Gpu::touch(10);
            texture = Gpu::getTexture(fb);
        }
        else
        {
            std::vector<uint8_t> data;
            for (int i = 0; i < 4; ++i)
            {
                data.insert(data.end(), c.texel.begin(), c.texel.end());
            }
            texture = Gpu::createTexture2D(2, 2, false, c.format, 0, data.data(), uint32_t(data.size()));
            ASSERT_TRUE(Gpu::isValid(texture));
        }
        SetupView(11, {}, kSize, kSize, Gpu::kClearColor, 0x00000000);
        DrawQuad(11, 0, 0, kSize, kSize, {255, 255, 255, 255}, kWriteAll, texture);
        const Image image = RenderWindow();
        EXPECT_TRUE(Near(image.At(30, 30), c.expected));
        Gpu::destroy(fb);
        if (!Gpu::isValid(fb))
        {
            Gpu::destroy(texture);
        }
    }
}

TEST_F(GpuTest, UpdateTexture2DWritesOnlyItsRegion)
{
    std::vector<uint8_t> red(4 * 4 * 4);
    for (size_t i = 0; i < red.size(); i += 4)
    {
        red[i] = 255;
        red[i + 3] = 255;
    }
    const Gpu::TextureHandle texture =
        Gpu::createTexture2D(4, 4, false, Gpu::TextureFormat::RGBA8, 0, red.data(), uint32_t(red.size()));
    const uint8_t green[2 * 2 * 4] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    Gpu::updateTexture2D(texture, 0, 2, 1, 2, 2, green, sizeof(green));
    // Out of bounds and short data are refused.
    Tvr::Test::LogCapture log;
    Gpu::updateTexture2D(texture, 0, 3, 3, 2, 2, green, sizeof(green));
    Gpu::updateTexture2D(texture, 0, 0, 0, 2, 2, green, 8);
    EXPECT_TRUE(log.Contains("refused a texture update"));
    const Image image = Tvr::Test::HeadlessGpu::Read(texture, 4, 4);
    EXPECT_EQ(image.At(0, 0), kRed);
    EXPECT_EQ(image.At(2, 1), kGreen);
    EXPECT_EQ(image.At(3, 2), kGreen);
    EXPECT_EQ(image.At(1, 2), kRed);
    EXPECT_EQ(image.At(3, 3), kRed);
}

TEST_F(GpuTest, GrowingDynamicVertexBufferKeepsItsContents)
{
    const Gpu::DynamicVertexBufferHandle buffer = Gpu::createDynamicVertexBuffer(1, mLayout);
    Vertex quads[12];
    Quad(quads, 0, 0, kSize / 2, kSize, kRed);
    Quad(quads + 6, kSize / 2, 0, kSize, kSize, kGreen);
    Gpu::update(buffer, 0, quads, sizeof(Vertex) * 6);
    // Past the end: the buffer grows and the first quad must survive the move.
    Gpu::update(buffer, 6, quads + 6, sizeof(Vertex) * 6);
    SetupView(1, {}, kSize, kSize, Gpu::kClearColor, 0x000000FF);
    Gpu::setVertexBuffer(0, buffer, 0, 12);
    Gpu::setState(kWriteAll);
    Gpu::submit(1, mColour);
    const Image image = RenderWindow();
    EXPECT_TRUE(Near(image.At(10, 30), kRed));
    EXPECT_TRUE(Near(image.At(50, 30), kGreen));
    Gpu::destroy(buffer);
}

TEST_F(GpuTest, InstancedDrawPlacesOneQuadPerRecord)
{
    const Gpu::ProgramHandle instanced = MakeProgram(kInstancedSource, kColourSource);
    ASSERT_TRUE(Gpu::isValid(instanced));
    const Gpu::VertexBufferHandle quad = MakeUnitQuad();
    // Records of eight floats, as the engine's vertex layout.
    const float records[3][8] = {{0, 0, 16, 16, 1, 0, 0, 1}, {24, 0, 16, 16, 0, 1, 0, 1}, {48, 0, 16, 16, 0, 0, 1, 1}};
    const Gpu::DynamicVertexBufferHandle instances = Gpu::createDynamicVertexBuffer(3, mLayout);
    Gpu::update(instances, 0, records, sizeof(records));
    ASSERT_TRUE(Gpu::getCaps()->instancing);

    SetupView(1, {}, kSize, kSize, Gpu::kClearColor, 0x000000FF);
    Gpu::setVertexBuffer(0, quad, 0, 4);
    Gpu::setInstanceDataBuffer(instances, 1, 2); // the second and third record only
    Gpu::setState(kWriteAll | Gpu::kStatePtTriStrip);
    Gpu::submit(1, instanced);
    const Image image = RenderWindow();
    EXPECT_TRUE(Near(image.At(8, 8), kBlack));
    EXPECT_TRUE(Near(image.At(32, 8), kGreen));
    EXPECT_TRUE(Near(image.At(56, 8), kBlue));
    EXPECT_TRUE(Near(image.At(32, 30), kBlack));
}

// An instanced draw of more records than the driver is handed at once (it goes in parts) draws every
// record, in order, from the record the draw starts at: 10,000 one-pixel quads over the 4,096 pixels, each
// pixel showing the last record that covers it, its number in red and green.
TEST_F(GpuTest, LargeInstancedDrawKeepsEveryRecordInOrder)
{
    const Gpu::ProgramHandle instanced = MakeProgram(kInstancedSource, kColourSource);
    ASSERT_TRUE(Gpu::isValid(instanced));
    const Gpu::VertexBufferHandle quad = MakeUnitQuad();
    constexpr int kSkipped = 5; // records before the draw's first one
    constexpr int kCount = 10000;
    constexpr int kPixels = kSize * kSize;
    const auto colour = [](int record) { return Rgba{uint8_t(record & 0xFF), uint8_t(record >> 8), 0, 255}; };
    std::vector<float> records;
    for (int r = -kSkipped; r < kCount; ++r)
    {
        const int pixel = (r + kPixels) % kPixels;
        const Rgba c = colour(r < 0 ? 0xFFFF : r);
        const float record[8] = {float(pixel % kSize), float(pixel / kSize), 1, 1, c.r / 255.0f, c.g / 255.0f, 0, 1};
        records.insert(records.end(), std::begin(record), std::end(record));
    }
    const Gpu::DynamicVertexBufferHandle instances = Gpu::createDynamicVertexBuffer(1, mLayout);
    Gpu::update(instances, 0, records.data(), uint32_t(records.size() * sizeof(float)));

    SetupView(1, {}, kSize, kSize, Gpu::kClearColor, 0x000000FF);
    Gpu::setVertexBuffer(0, quad, 0, 4);
    Gpu::setInstanceDataBuffer(instances, kSkipped, kCount);
    Gpu::setState(kWriteAll | Gpu::kStatePtTriStrip);
    Gpu::submit(1, instanced);
    const Image image = RenderWindow();
    int wrong = 0;
    for (int pixel = 0; pixel < kPixels; ++pixel)
    {
        const int last = pixel + (pixel + 2 * kPixels < kCount ? 2 * kPixels : kPixels);
        wrong += image.At(pixel % kSize, pixel / kSize) == colour(last) ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0);
    Gpu::destroy(instances);
    Gpu::destroy(quad);
}

TEST_F(GpuTest, BlendWordsAndColourMasks)
{
    using F = Gpu::BlendFactor;
    struct Case
    {
        const char* name;
        uint64_t state;
        Rgba source;
        Rgba expected; // over a (100, 0, 0, 255) background
    };
    const Case cases[] = {
        {"no blend writes the source", kWriteAll, {0, 100, 0, 128}, {0, 100, 0, 128}},
        {"additive", kWriteAll | Gpu::stateBlendFunc(F::One, F::One), {0, 100, 0, 255}, {100, 100, 0, 255}},
        {"alpha", kWriteAll | Gpu::stateBlendFunc(F::SrcAlpha, F::InvSrcAlpha), {0, 200, 0, 128}, {50, 100, 0, 191}},
        {"maximum",
         kWriteAll | Gpu::stateBlendFunc(F::One, F::One) | Gpu::stateBlendEquation(Gpu::BlendEquation::Max),
         {50, 60, 0, 255},
         {100, 60, 0, 255}},
        {"colour without alpha", Gpu::kStateWriteRgb, {0, 100, 0, 0}, {0, 100, 0, 255}},
        {"only green", Gpu::kStateWriteG, {0, 100, 0, 0}, {100, 100, 0, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetupView(1, {}, kSize, kSize, Gpu::kClearColor, 0x640000FF);
        DrawQuad(1, 0, 0, kSize, kSize, c.source, c.state);
        EXPECT_TRUE(Near(RenderWindow().At(20, 20), c.expected));
    }
}

TEST_F(GpuTest, SamplerFlagsClampWrapAndPoint)
{
    // Two texels: red, then green.
    const uint8_t pixels[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    const Gpu::TextureHandle texture =
        Gpu::createTexture2D(2, 1, false, Gpu::TextureFormat::RGBA8, 0, pixels, sizeof(pixels));
    struct Case
    {
        const char* name;
        uint32_t flags;
        float u1;
        int x;
        Rgba expected;
    };
    const Case cases[] = {
        {"clamped, past the edge", Gpu::kSamplerClamp | Gpu::kSamplerPoint, 2, 60, kGreen},
        {"wrapping, past the edge", Gpu::kSamplerPoint, 2, 34, kRed},
        {"point keeps texels apart", Gpu::kSamplerClamp | Gpu::kSamplerPoint, 1, 30, kRed},
        {"linear mixes them", Gpu::kSamplerClamp, 1, 32, {128, 128, 0, 255}},
    };
    EXPECT_EQ(Gpu::kSamplerClamp, 0xAu);
    EXPECT_EQ(Gpu::kSamplerPoint, 0x540u);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetupView(1, {}, kSize, kSize, Gpu::kClearColor, 0x000000FF);
        DrawQuad(1, 0, 0, kSize, kSize, {255, 255, 255, 255}, kWriteAll, texture, c.flags, c.u1, 1);
        EXPECT_TRUE(Near(RenderWindow().At(c.x, 10), c.expected, 8));
    }
}

TEST_F(GpuTest, TransientMemoryAnswersWhatItCanHold)
{
    Gpu::setTransientBudget(uint32_t(sizeof(Vertex)) * 8, 16);
    EXPECT_EQ(Gpu::getAvailTransientVertexBuffer(100, mLayout), 8u);
    Gpu::TransientVertexBuffer first;
    Gpu::TransientVertexBuffer second;
    EXPECT_TRUE(Gpu::allocTransientVertexBuffer(&first, 6, mLayout));
    EXPECT_EQ(Gpu::getAvailTransientVertexBuffer(6, mLayout), 2u);
    EXPECT_FALSE(Gpu::allocTransientVertexBuffer(&second, 3, mLayout));
    EXPECT_EQ(second.data, nullptr);
    EXPECT_EQ(Gpu::getAvailTransientIndexBuffer(10), 8u);
    Gpu::TransientIndexBuffer indices;
    EXPECT_FALSE(Gpu::allocTransientIndexBuffer(&indices, 9));
    // The budget is per frame.
    Gpu::frame();
    EXPECT_EQ(Gpu::getAvailTransientVertexBuffer(100, mLayout), 8u);
    Gpu::setTransientBudget(6 << 20, 2 << 20);
}

TEST_F(GpuTest, TransientIndexBufferDrawsIndexedQuad)
{
    Gpu::TransientVertexBuffer tvb;
    Gpu::TransientIndexBuffer tib;
    ASSERT_TRUE(Gpu::allocTransientVertexBuffer(&tvb, 4, mLayout));
    ASSERT_TRUE(Gpu::allocTransientIndexBuffer(&tib, 6));
    Vertex six[6];
    Quad(six, 0, 0, kSize, kSize, kBlue);
    auto* v = reinterpret_cast<Vertex*>(tvb.data);
    v[0] = six[0]; // bottom-left
    v[1] = six[1]; // top-left
    v[2] = six[2]; // top-right
    v[3] = six[5]; // bottom-right
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(tib.data, indices, sizeof(indices));
    SetupView(1, {}, kSize, kSize, Gpu::kClearColor, 0x000000FF);
    Gpu::setVertexBuffer(0, &tvb);
    Gpu::setIndexBuffer(&tib);
    Gpu::setState(kWriteAll);
    Gpu::submit(1, mColour);
    const Image image = RenderWindow();
    EXPECT_TRUE(Near(image.At(5, 5), kBlue));
    EXPECT_TRUE(Near(image.At(60, 60), kBlue));
}

TEST_F(GpuTest, BadInputIsRefusedOrIgnored)
{
    Tvr::Test::LogCapture log;
    const int limit = int(Gpu::getCaps()->maxTextureSize);
    EXPECT_FALSE(Gpu::isValid(Gpu::createTexture2D(0, 16, false, Gpu::TextureFormat::RGBA8, 0)));
    EXPECT_FALSE(Gpu::isValid(Gpu::createTexture2D(16, 0, false, Gpu::TextureFormat::RGBA8, 0)));
    EXPECT_FALSE(Gpu::isValid(Gpu::createTexture2D(limit + 1, 4, false, Gpu::TextureFormat::RGBA8, 0)));
    EXPECT_FALSE(Gpu::isValid(Gpu::createFrameBuffer(4, limit + 1, Gpu::TextureFormat::RGB8, 0)));
    EXPECT_TRUE(log.Contains("refused a texture of 0 x 16"));
    EXPECT_TRUE(log.Contains("refused a texture of " + std::to_string(limit + 1) + " x 4"));

    // A shader that does not compile gives an invalid program, and a draw with it draws nothing.
    const Gpu::ProgramHandle broken = MakeProgram(kVertexSource, "#version 330 core\nthis is not glsl");
    EXPECT_FALSE(Gpu::isValid(broken));
    EXPECT_TRUE(log.Contains("does not compile"));
    // Deferred, the same sources fail at the first draw: logged then, and the draw draws nothing.
    log.Clear();
    const Gpu::ProgramHandle deferred =
        Gpu::createDeferredProgram(kVertexSource, "#version 330 core\nthis is not glsl", "broken");
    ASSERT_TRUE(Gpu::isValid(deferred));
    EXPECT_FALSE(log.Contains("does not compile")) << "nothing is compiled before the first draw";
    SetupView(1, {}, kSize, kSize, Gpu::kClearColor, 0x000000FF);
    Gpu::TransientVertexBuffer quad;
    ASSERT_TRUE(Gpu::allocTransientVertexBuffer(&quad, 6, mLayout));
    Quad(reinterpret_cast<Vertex*>(quad.data), 0, 0, kSize, kSize, kRed);
    Gpu::setVertexBuffer(0, &quad);
    Gpu::setState(kWriteAll);
    Gpu::submit(1, deferred);
    EXPECT_TRUE(Near(RenderWindow().At(10, 10), kBlack));
    EXPECT_TRUE(log.Contains("shader broken does not compile"));
    EXPECT_FALSE(Gpu::prepareProgram(deferred));
    EXPECT_FALSE(Gpu::isValid(Gpu::createDeferredProgram("", kColourSource)));
    Gpu::destroy(deferred);

    const Gpu::TextureHandle invalidTexture;
    const Gpu::FrameBufferHandle invalidFb;
    const uint8_t pixels[4] = {1, 2, 3, 4};
    Gpu::updateTexture2D(invalidTexture, 0, 0, 0, 1, 1, pixels, 4);
    Gpu::destroy(invalidTexture);
    Gpu::destroy(invalidFb);
    Gpu::destroy(Gpu::DynamicVertexBufferHandle{});
    Gpu::destroy(Gpu::ProgramHandle{});
    Gpu::update(Gpu::DynamicVertexBufferHandle{}, 0, pixels, 4);
    EXPECT_EQ(Gpu::readTexture(invalidTexture, nullptr), 0u);
    EXPECT_FALSE(Gpu::isValid(Gpu::getTexture(invalidFb)));
    EXPECT_EQ(Gpu::kInvalidHandle, 65535);

    SetupView(1, {}, kSize, kSize, Gpu::kClearColor, 0x00FF00FF);
    Gpu::setTexture(0, mSampler, invalidTexture);
    Gpu::setVertexBuffer(0, Gpu::DynamicVertexBufferHandle{}, 0, 6);
    Gpu::submit(1, broken); // touches the view: it clears, draws nothing
    Gpu::submit(300, mColour);
    DrawQuad(1, 0, 0, 8, 8, kRed, kWriteAll, invalidTexture);
    const Image image = RenderWindow();
    EXPECT_TRUE(Near(image.At(40, 40), kGreen));
    EXPECT_TRUE(Near(image.At(2, 2), kRed));

    // A view whose frame buffer is gone draws nowhere, not into the window.
    const Gpu::FrameBufferHandle gone = Gpu::createFrameBuffer(8, 8, Gpu::TextureFormat::RGBA8, 0);
    Gpu::destroy(gone);
    Gpu::frame();
    SetupView(4, gone, 8, 8, Gpu::kClearColor, 0xFF00FFFF);
    DrawQuad(4, 0, 0, kSize, kSize, kBlue);
    EXPECT_TRUE(Near(RenderWindow().At(40, 40), kGreen));

    // Destroying twice, and using a destroyed texture, do nothing harmful.
    const Gpu::TextureHandle texture = Gpu::createTexture2D(2, 2, false, Gpu::TextureFormat::RGBA8, 0);
    Gpu::destroy(texture);
    Gpu::destroy(texture);
    Gpu::frame();
    Gpu::updateTexture2D(texture, 0, 0, 0, 1, 1, pixels, 4);
    EXPECT_EQ(Gpu::readTexture(texture, nullptr), 0u);
}

// The window's colour at each present, read the moment the present is asked for.
struct PresentLog
{
    Platform::HeadlessContext* context = nullptr;
    std::vector<Rgba> shown;
    static void Present(void* user)
    {
        auto& log = *static_cast<PresentLog*>(user);
        const std::vector<uint8_t> pixels = log.context->ReadWindowPixels();
        log.shown.push_back(pixels.size() >= 4 ? Rgba{pixels[0], pixels[1], pixels[2], pixels[3]} : Rgba{});
    }
};

// A present at the end of frame() shows that frame. With presentLater the next frame() shows it before
// replaying its own views (and a window reset shows it before the size changes), so every present still
// shows a whole frame, one frame late; a frame left unshown at shutdown is dropped.
TEST(GpuPresent, LaterShowsEachFrameAtTheStartOfTheNext)
{
    for (const bool later : {false, true})
    {
        SCOPED_TRACE(later ? "present later" : "present at the end of frame()");
        std::unique_ptr<Platform::HeadlessContext> context = Platform::HeadlessContext::Create(8, 8);
        ASSERT_NE(context, nullptr);
        PresentLog log{context.get(), {}};
        Gpu::InitDesc desc;
        context->GetDrawableSize(desc.width, desc.height);
        desc.windowFrameBuffer = context->GetWindowFrameBuffer();
        desc.present = &PresentLog::Present;
        desc.presentUser = &log;
        desc.presentLater = later;
        ASSERT_TRUE(Gpu::init(desc));
        const auto clearFrame = [](uint32_t rgba)
        {
            Gpu::setViewRect(0, 0, 0, 8, 8);
            Gpu::setViewClear(0, Gpu::kClearColor, rgba);
            Gpu::touch(0);
            return Gpu::frame();
        };
        const std::vector<Rgba> none, first{kRed}, two{kRed, kGreen}, three{kRed, kGreen, kBlue};
        EXPECT_EQ(clearFrame(0xFF0000FF), 1u);
        EXPECT_EQ(log.shown, later ? none : first);
        EXPECT_EQ(clearFrame(0x00FF00FF), 2u);
        EXPECT_EQ(log.shown, later ? first : two);
        Gpu::reset(desc.width, desc.height, desc.windowFrameBuffer);
        EXPECT_EQ(log.shown, two);
        clearFrame(0x0000FFFF);
        Gpu::shutdown();
        EXPECT_EQ(log.shown, later ? two : three);
    }
}

// A child forked once the display is up that ends with exit() (as a test bus's watcher process does) runs the
// exit handlers on a copy of the driver without its threads: it ends cleanly, and no sanitizer reports an error.
TEST(GpuStart, AForkedChildThatExitsLeavesTheDisplayAlone)
{
#if defined(__SANITIZE_THREAD__)
    // The thread checker's own run time does not survive a fork of a process with threads: the child spins
    // at exit on a lock that a thread of the parent held.
    GTEST_SKIP() << "a fork of a process with threads is not supported under the thread checker";
#endif
    {
        Tvr::Test::HeadlessGpu gpu(8, 8);
        ASSERT_TRUE(gpu.Started());
        Gpu::setViewRect(0, 0, 0, 8, 8);
        Gpu::setViewClear(0, Gpu::kClearColor, 0xFF0000FF);
        Gpu::touch(0);
        Gpu::frame();
    }
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        dup2(output[1], STDERR_FILENO);
        close(output[0]);
        close(output[1]);
        // The driver's own exit handler, which runs after ours, can wait in the child for a worker thread
        // that a fork does not copy: the alarm ends such a child. Ours must have left the display alone by
        // then (no report on its way out).
        alarm(20);
        std::exit(0);
    }
    close(output[1]);
    std::string said;
    char chunk[4096];
    for (ssize_t got; (got = read(output[0], chunk, sizeof(chunk))) != 0;)
    {
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        if (got < 0)
        {
            break;
        }
        said.append(chunk, static_cast<size_t>(got));
    }
    close(output[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const bool exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const bool stuckInTheDriver = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
    EXPECT_TRUE(exited || stuckInTheDriver) << "status " << status << "\n" << said;
    // The leak check of such a child notes the threads it inherited only by name; it reports no error.
    EXPECT_EQ(said.find("ERROR:"), std::string::npos) << said;
}

TEST(GpuStart, FailsWithoutAContextAndSaysSo)
{
    Platform::ReleaseCurrentContext();
    Tvr::Test::LogCapture log;
    EXPECT_FALSE(Gpu::init(Gpu::InitDesc()));
    EXPECT_FALSE(Gpu::isInitialized());
    EXPECT_TRUE(log.Contains("Failed to Initialize BGFX."));
    // Everything after a failed start is ignored.
    EXPECT_FALSE(Gpu::isValid(Gpu::createTexture2D(4, 4, false, Gpu::TextureFormat::RGBA8, 0)));
    EXPECT_EQ(Gpu::frame(), 0u);
    Gpu::shutdown();
}

TEST(GpuMath, OrthoMapsCornersToClipSpace)
{
    float m[16];
    Gpu::mtxOrtho(m, 0, 1, 1, 0, 0, 100, 0, true);
    // (x, y) = (0, 0) is the top-left corner: clip (-1, 1); (1, 1) the bottom-right: clip (1, -1).
    auto apply = [&](float x, float y, float& cx, float& cy)
    {
        cx = m[0] * x + m[4] * y + m[12];
        cy = m[1] * x + m[5] * y + m[13];
    };
    float cx = 0, cy = 0;
    apply(0, 0, cx, cy);
    EXPECT_FLOAT_EQ(cx, -1);
    EXPECT_FLOAT_EQ(cy, 1);
    apply(1, 1, cx, cy);
    EXPECT_FLOAT_EQ(cx, 1);
    EXPECT_FLOAT_EQ(cy, -1);
    // Depth: near maps to -1 and far to 1 with homogeneous depth.
    EXPECT_FLOAT_EQ(m[10] * 0 + m[14], -1);
    EXPECT_FLOAT_EQ(m[10] * 100 + m[14], 1);
}
} // namespace
