// The render back end on a headless GPU with a real engine instance: start-up and views, frames and
// clears, textures, mesh drawing against golden images, clip captures, particles, screenshots and the
// engine's callbacks. Goldens are 64 x 64 PNGs in data/, compared per channel within a tolerance of 3.
#include "client/backend/Blit.h"
#include "client/backend/ClipBlit.h"
#include "client/backend/ParticleBlit.h"
#include "client/backend/RenderSystem_Base.h"
#include "client/render/Texture.h"
#include "engine/game/Project.h"
#include "engine/render/RenderContext.h"
#include "tests/support/HeadlessRenderSystem.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace
{
using namespace Tvr;
using Tvr::Test::Image;
using Tvr::Test::Near;
using Tvr::Test::Rgba;
using Vertex = Tvr::Test::MeshVertex;

constexpr int kSize = 64;
constexpr float kHalf = kSize / 2.0f;
#ifdef TVR_EDITOR_BUILD
constexpr bool kEditor = true;
#else
constexpr bool kEditor = false;
#endif

// Red top-left, green top-right, blue bottom-left, white bottom-right: shows any flip or mirror.
const unsigned char kQuadrants[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

class BackEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRender.Started());
        // A unit quad around its origin; v runs 0 at the top edge to 1 at the bottom, as engine quads do.
        mQuad = Upload({{-0.5f, -0.5f, 0, 1, 1, 1, 1, 1},
                        {-0.5f, 0.5f, 0, 0, 1, 1, 1, 1},
                        {0.5f, 0.5f, 1, 0, 1, 1, 1, 1},
                        {-0.5f, -0.5f, 0, 1, 1, 1, 1, 1},
                        {0.5f, 0.5f, 1, 0, 1, 1, 1, 1},
                        {0.5f, -0.5f, 1, 1, 1, 1, 1, 1}});
    }

    RenderSystem_Base& BackEnd() { return mRender.BackEnd(); }
    int Pool() const { return mRender.Pool(); }

    // Appends vertices to the context's buffer through the engine's callback; the offset of the first.
    int Upload(const std::vector<Vertex>& vertices)
    {
        const int first = mVertexCount;
        RenderSystem_Base::Tvr_Callback_UpdateVertexBuffer(
            Pool(), first, reinterpret_cast<const float*>(vertices.data()), int(vertices.size() * sizeof(Vertex)));
        mVertexCount += int(vertices.size());
        mVertices.insert(mVertices.end(), vertices.begin(), vertices.end());
        return first;
    }

    int Register(int width, int height, const unsigned char* pixels, int bytesPerPixel = 4, bool mips = false)
    {
        return RenderSystem_Base::Tvr_Callback_RegisterTexture(Pool(), pixels, width, height, bytesPerPixel, mips);
    }

    int Solid(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
    {
        const unsigned char pixel[4] = {r, g, b, a};
        return Register(1, 1, pixel);
    }

    // x and y in frame-buffer pixels from the bottom-left corner; the engine's world has its origin at
    // the stage centre.
    Mesh Quad(int texture, float x, float y, float width, float height) const
    {
        Mesh mesh;
        mesh.vertexOffset = mQuad;
        mesh.vertexCount = 6;
        mesh.textureId = texture;
        mesh.x = x - kHalf;
        mesh.y = y - kHalf;
        mesh.scaleX = width;
        mesh.scaleY = height;
        return mesh;
    }

    void DrawFrame(const std::vector<Mesh>& meshes)
    {
        mRender.Frame(
            [&] { RenderSystem_Base::Tvr_Callback_DrawMeshes(Pool(), meshes.data(), int(meshes.size()), nullptr, 0); });
    }

    Image Draw(const std::vector<Mesh>& meshes)
    {
        DrawFrame(meshes);
        return mRender.Stage();
    }

    // The records drawn over the fixture's vertices with runs of like records merged into instanced draws
    // or drawn one by one: the picture and the number of draw calls.
    std::pair<Image, uint32_t> DrawMergedOrNot(const std::vector<Mesh>& meshes, bool merge)
    {
        BackEnd().mMergeInstances = merge;
        mRender.Frame(
            [&]
            {
                BackEnd().DrawMeshes(Pool(), meshes.data(), int(meshes.size()),
                                     reinterpret_cast<const float*>(mVertices.data()),
                                     int(mVertices.size() * sizeof(Vertex)));
            });
        return std::make_pair(mRender.Stage(), BackEnd().GetPerfStats().drawCalls);
    }

    Tvr::Test::HeadlessRenderSystem mRender{kSize, kSize, TVR_SOURCE_DIR};
    int mVertexCount = 0;
    std::vector<Vertex> mVertices;
    int mQuad = 0;
};

// [SECTION] Start-up, views and frames

TEST_F(BackEndTest, ViewsAreNumberedOnceForPlayersAndEditor)
{
    PlayerRenderState* main = BackEnd().GetPlayerRenderState(0);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->view, 1);
    EXPECT_EQ(main->width, kSize);
    EXPECT_EQ(BackEnd().mBlit != nullptr, !kEditor);
    if (kEditor)
    {
        // The engine instance announced its context after start-up: its state takes the next view.
        ASSERT_NE(mRender.State(), main);
        EXPECT_EQ(mRender.State()->view, 3);
        EXPECT_EQ(BackEnd().mNextView, 4);
    }
    else
    {
        EXPECT_EQ(mRender.State(), main) << "players draw every context into state 0";
        EXPECT_EQ(BackEnd().mBlit->mView, 3);
        EXPECT_EQ(BackEnd().mBlit->mAboveLayerView, 4);
        EXPECT_EQ(BackEnd().mNextView, 5);
    }
    // The first effect continues after them, and keeps its views in the next frame.
    Mesh capture;
    capture.vertexOffset = int32_t(RenderCommands::ClipCapture);
    capture.vertexCount = 1;
    capture.scaleX = capture.scaleY = 16;
    DrawFrame({capture});
    ASSERT_EQ(BackEnd().mEffectPool.size() + BackEnd().mEffectsInUse.size(), 1u);
    const uint16_t firstEffectView = kEditor ? 4 : 5;
    EXPECT_EQ(BackEnd().mEffectsInUse[0]->mView, firstEffectView);
    DrawFrame({capture});
    EXPECT_EQ(BackEnd().mEffectsInUse.size(), 1u) << "the pooled effect is reused";
    EXPECT_EQ(BackEnd().mEffectsInUse[0]->mView, firstEffectView);
    EXPECT_EQ(BackEnd().mNextView, firstEffectView + 3);
}

TEST_F(BackEndTest, EmptyFrameClearsAndPlacesEveryRegisteredViewOnce)
{
    BackEnd().BeginFrame(true);
    BackEnd().DrawMeshes(Pool(), nullptr, 0, nullptr, 0);
    BackEnd().EndFrame();
    std::vector<uint16_t> order = BackEnd().GetViewOrder();
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), 0) << "view 0 opens every frame";
    std::vector<uint16_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
    EXPECT_EQ(std::set<uint16_t>(order.begin(), order.end()), BackEnd().mRegisteredViews);

    // Clipped to the viewport the main state is cleared black; the game-view frame (false) clears grey.
    EXPECT_TRUE(Near(mRender.Stage().At(10, 10), Rgba{0, 0, 0, 255}));
    mRender.Frame([&] { BackEnd().DrawMeshes(Pool(), nullptr, 0, nullptr, 0); }, false);
    const Rgba unclipped = kEditor ? Rgba{0, 0, 0, 255} : Rgba{150, 150, 150, 255};
    EXPECT_TRUE(Near(mRender.Stage().At(10, 10), unclipped)) << "only the main state clears grey";
    if (!kEditor)
    {
        EXPECT_TRUE(Near(mRender.Window().At(10, 10), unclipped)) << "the blit copies state 0 to the window";
    }
}

// Players draw a frame that nothing reads straight into the window, with the pixels the frame buffer and
// the blit give (the window's alpha stays opaque under half-transparent draws); an effect, the screenshot's
// read-back frame or a frame buffer of another size than the window goes through the blit.
TEST_F(BackEndTest, FramesNothingReadsAreDrawnIntoTheWindowWithTheBlitsPixels)
{
    if (kEditor)
    {
        GTEST_SKIP() << "the editor shows its frame buffers itself";
    }
    const int quadrants = Register(2, 2, kQuadrants);
    Mesh sprite = Quad(quadrants, 30, 34, 40, 36);
    sprite.rotation = 20.0f;
    sprite.tint = {1.0f, 0.8f, 0.6f, 0.5f};
    Mesh additive = Quad(Solid(40, 200, 90, 120), 40, 20, 30, 20);
    additive.blendMode = 2;
    const std::vector<Mesh> meshes{sprite, additive};
    auto windowAfter = [&](bool drawToWindow, const std::vector<Mesh>& records)
    {
        BackEnd().mDrawToWindow = drawToWindow;
        DrawFrame(records);
        const bool inWindow = BackEnd().mLastFrameInWindow;
        return std::make_pair(mRender.Window(), inWindow);
    };
    const auto [blitted, blittedInWindow] = windowAfter(false, meshes);
    const auto [direct, directInWindow] = windowAfter(true, meshes);
    EXPECT_FALSE(blittedInWindow);
    EXPECT_TRUE(directInWindow);
    EXPECT_TRUE(blitted.pixels == direct.pixels);
    for (size_t i = 3; i < direct.pixels.size(); i += 4)
    {
        ASSERT_EQ(direct.pixels[i], 255) << "pixel " << i / 4;
    }

    Mesh blur;
    blur.vertexOffset = int32_t(RenderCommands::Blur);
    blur.parameters[0] = 0.5f;
    std::vector<Mesh> withEffect = meshes;
    withEffect.push_back(blur);
    EXPECT_FALSE(windowAfter(true, withEffect).second) << "the blur reads the frame buffer";

    ASSERT_TRUE(BackEnd().RequestScreenShot([](ImageReadInstruction_t& shot) { delete[] shot.pixels; }));
    std::vector<bool> inWindow;
    for (int frame = 0; frame < 4; ++frame)
    {
        inWindow.push_back(windowAfter(true, meshes).second);
    }
    EXPECT_EQ(inWindow, (std::vector<bool>{true, true, false, true})) << "the third forced frame is read back";

    BackEnd().ResizeFrameBuffer(0, kSize / 2, kSize);
    EXPECT_FALSE(windowAfter(true, meshes).second) << "a frame buffer of another size is scaled by the blit";
}

TEST_F(BackEndTest, AntiAliasingSwitchResetsTheEngineOnceAndPicksThePrograms)
{
    PlayerRenderState* state = mRender.State();
    const int white = Solid(255, 255, 255, 255);
    Mesh smooth = Quad(white, 32, 32, 8, 8);
    Mesh pixelated = smooth;
    pixelated.filter = 1;
    EXPECT_EQ(BackEnd().GetProgramForTexture(smooth, BackEnd().FindTexture(white)).idx,
              BackEnd().mPrograms[RenderSystem_Base::kSimple]->mProgram.idx);

    mRender.Root()->GetProject()->SetAntiAliasing(true);
    state->zoom = 2.0f;
    DrawFrame({});
    EXPECT_EQ(state->zoom, 1.0f) << "the engine's graphics reset reaches the back end's clear callback";
    state->zoom = 2.0f;
    DrawFrame({});
    EXPECT_EQ(state->zoom, 2.0f) << "exactly one reset per change";

    const Texture* texture = BackEnd().FindTexture(white);
    EXPECT_EQ(BackEnd().GetProgramForTexture(smooth, texture).idx,
              BackEnd().mPrograms[RenderSystem_Base::kSimpleAA]->mProgram.idx);
    EXPECT_EQ(BackEnd().GetProgramForTexture(pixelated, texture).idx,
              BackEnd().mPrograms[RenderSystem_Base::kSimple]->mProgram.idx);
    Mesh masked = smooth;
    masked.masked = true;
    const unsigned char glyph = 255;
    const int a8 = Register(1, 1, &glyph, 1);
    EXPECT_EQ(BackEnd().GetProgramForTexture(masked, BackEnd().FindTexture(a8)).idx,
              BackEnd().mPrograms[RenderSystem_Base::kMasked]->mProgram.idx)
        << "masked wins over the A8 font program";
    EXPECT_EQ(BackEnd().GetProgramForTexture(smooth, BackEnd().FindTexture(a8)).idx,
              BackEnd().mPrograms[RenderSystem_Base::kFont]->mProgram.idx);
}

TEST_F(BackEndTest, ResizeRebuildsTheFrameBufferAndIgnoresBadSizes)
{
    PlayerRenderState* main = BackEnd().GetPlayerRenderState(0);
    BackEnd().ResizeFrameBuffer(0, 0, 10);
    BackEnd().ResizeFrameBuffer(0, 10, -1);
    EXPECT_EQ(main->width, kSize);
    BackEnd().ResizeFrameBuffer(0, 48, 32);
    EXPECT_EQ(main->width, 48);
    EXPECT_EQ(main->height, 32);
    if (!kEditor)
    {
        EXPECT_EQ(BackEnd().mBlit->mSource.idx, main->frameBuffer.idx) << "the blit follows state 0";
        EXPECT_EQ(BackEnd().mBlit->mWidth, 48);
    }
    BackEnd().ResizeFrameBuffer(12345, 20, 20); // a context without a state: nothing
    DrawFrame({});
}

// [SECTION] Textures

TEST_F(BackEndTest, TexturesAreRecreatedOnlyWhenSizeFormatOrMipsChange)
{
    std::vector<unsigned char> pixels(16 * 16 * 4, 200);
    const int id = Register(16, 16, pixels.data(), 4, true);
    Texture* texture = BackEnd().FindTexture(id);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->mType, 1);
    EXPECT_EQ(texture->mFormat, Gpu::TextureFormat::RGBA8);
    const uint16_t first = texture->mHandle.idx;

    // Mip 2 keeps the stored level-0 size, so the same-size level-0 update that follows recreates nothing.
    RenderSystem_Base::Tvr_Callback_UpdateTexture(Pool(), id, 2, pixels.data(), 4, 4, 4, true);
    RenderSystem_Base::Tvr_Callback_UpdateTexture(Pool(), id, 0, pixels.data(), 16, 16, 4, true);
    EXPECT_EQ(texture->mHandle.idx, first);
    EXPECT_EQ(texture->mWidth, 16);

    struct Change
    {
        int width;
        int bytesPerPixel;
        bool mips;
        Gpu::TextureFormat format;
    };
    for (const Change& change :
         {Change{8, 4, true, Gpu::TextureFormat::RGBA8}, Change{8, 1, true, Gpu::TextureFormat::A8},
          Change{8, 1, false, Gpu::TextureFormat::A8}})
    {
        const uint16_t before = texture->mHandle.idx;
        RenderSystem_Base::Tvr_Callback_UpdateTexture(Pool(), id, 0, pixels.data(), change.width, change.width,
                                                      change.bytesPerPixel, change.mips);
        EXPECT_NE(texture->mHandle.idx, before);
        EXPECT_EQ(texture->mFormat, change.format);
        EXPECT_EQ(texture->mHasMips, change.mips);
        EXPECT_EQ(BackEnd().FindTexture(id), texture) << "the identifier and resource stay";
    }
    // Updates without pixels or for unknown identifiers change nothing.
    RenderSystem_Base::Tvr_Callback_UpdateTexture(Pool(), id, 0, nullptr, 4, 4, 4, false);
    RenderSystem_Base::Tvr_Callback_UpdateTexture(Pool(), 9999, 0, pixels.data(), 4, 4, 4, false);
    EXPECT_EQ(texture->mWidth, 8);

    // A later texture never takes over the identifier of a recreated one.
    const int other = Register(2, 2, pixels.data());
    EXPECT_NE(other, id);
    EXPECT_EQ(BackEnd().FindTexture(id), texture);
}

TEST_F(BackEndTest, ReleasedTexturesStayUsableUntilTheNextFrame)
{
    const int red = Solid(255, 0, 0, 255);
    const Mesh quad = Quad(red, 32, 32, 32, 32);
    BackEnd().BeginFrame(true);
    RenderSystem_Base::Tvr_Callback_ReleaseTexture(Pool(), red);
    RenderSystem_Base::Tvr_Callback_ReleaseTexture(Pool(), 7777); // never registered: dropped
    BackEnd().DrawMeshes(Pool(), &quad, 1, nullptr, 0);
    BackEnd().EndFrame();
    EXPECT_TRUE(Near(mRender.Stage().At(32, 32), Rgba{255, 0, 0, 255}));
    EXPECT_NE(BackEnd().FindTexture(red), nullptr);
    BackEnd().BeginFrame(true);
    EXPECT_EQ(BackEnd().FindTexture(red), nullptr);
    // Drawing with the released (now unregistered) identifier draws nothing and the frame completes.
    BackEnd().DrawMeshes(Pool(), &quad, 1, nullptr, 0);
    BackEnd().EndFrame();
    EXPECT_TRUE(Near(mRender.Stage().At(32, 32), Rgba{0, 0, 0, 255}));
}

// [SECTION] Mesh drawing

TEST_F(BackEndTest, SamplerFlagsFollowTheTextureRectangleAndFilter)
{
    struct Case
    {
        float parameters[4];
        int filter;
        uint64_t flags;
    };
    const Case cases[] = {
        {{0, 0, 1, 1}, 0, Gpu::kSamplerClamp},
        {{0, 0, 2, 2}, 0, 0},
        {{0.5f, 0, 0.5f, 1.000001f}, 0, Gpu::kSamplerClamp},
        {{0, 0, 1, 1.0001f}, 1, Gpu::kSamplerPoint},
        {{0, 0, 1, 1}, 1, Gpu::kSamplerClamp | Gpu::kSamplerPoint},
    };
    for (const Case& c : cases)
    {
        Mesh mesh;
        std::copy(std::begin(c.parameters), std::end(c.parameters), mesh.parameters);
        mesh.filter = c.filter;
        EXPECT_EQ(RenderSystem_Base::PackSamplerFlags(mesh), c.flags) << c.parameters[3] << " filter " << c.filter;
    }
}

// Each blend mode over a half-grey, half-blue background, with a half-transparent orange quad on top.
TEST_F(BackEndTest, BlendModesMatchTheirGoldens)
{
    const int background = Register(2, 1, std::vector<unsigned char>{128, 128, 128, 255, 0, 64, 192, 255}.data());
    const int orange = Solid(255, 160, 40, 160);
    for (int mode = 0; mode <= 6; ++mode)
    {
        Mesh back = Quad(background, 32, 32, 64, 64);
        back.filter = 1;
        Mesh top = Quad(orange, 32, 32, 40, 40);
        top.blendMode = mode;
        top.tint = {1.0f, 1.0f, 1.0f, 0.9f};
        const Image image = Draw({back, top});
        EXPECT_TRUE(Tvr::Test::MatchesGolden(image, TVR_TEST_DATA_DIR, "blend_mode_" + std::to_string(mode)));
    }
}

// The centre of the white pixels (x right, y down from the top row); (-1, -1) when there are none.
std::pair<double, double> WhiteCentre(const Image& image)
{
    double sumX = 0.0;
    double sumY = 0.0;
    int count = 0;
    for (int y = 0; y < image.height; ++y)
    {
        for (int x = 0; x < image.width; ++x)
        {
            if (Near(image.At(x, y), Rgba{255, 255, 255, 255}))
            {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    }
    return count == 0 ? std::make_pair(-1.0, -1.0) : std::make_pair(sumX / count, sumY / count);
}

TEST_F(BackEndTest, PanMovesARecordByPanTimesZoomAlongItsOwnAxis)
{
    const int white = Solid(255, 255, 255, 255);
    const Mesh square = Quad(white, 32, 32, 4, 4);
    PlayerRenderState* state = mRender.State();
    state->zoom = 2.0f;
    state->panX = 0.0f;
    state->panY = 0.0f;
    const auto [x0, y0] = WhiteCentre(Draw({square}));
    ASSERT_GE(x0, 0.0);
    struct Case
    {
        float panX;
        float panY;
        double dx;
        double dy; // down the rows
    };
    const Case cases[] = {{0.0f, 10.0f, 0.0, -20.0}, {10.0f, 0.0f, 20.0, 0.0}, {-5.0f, 3.0f, -10.0, -6.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "pan " << c.panX << ", " << c.panY);
        state->panX = c.panX;
        state->panY = c.panY;
        const auto [x, y] = WhiteCentre(Draw({square}));
        EXPECT_NEAR(x - x0, c.dx, 0.01);
        EXPECT_NEAR(y - y0, c.dy, 0.01);
    }
    state->panX = 0.0f;
    state->panY = 0.0f;
    state->zoom = 1.0f;
}

TEST_F(BackEndTest, OverlayDrawsTwiceAndEveryPlainRecordOnce)
{
    const int white = Solid(255, 255, 255, 255);
    Mesh plain = Quad(white, 16, 16, 8, 8);
    Mesh overlay = plain;
    overlay.blendMode = 6;
    DrawFrame({plain, plain});
    const uint32_t base = BackEnd().GetPerfStats().drawCalls;
    DrawFrame({plain, overlay});
    EXPECT_EQ(BackEnd().GetPerfStats().drawCalls, base + 1);
}

TEST_F(BackEndTest, ClampAndWrapWithAnAsymmetricTexture)
{
    const int quadrants = Register(2, 2, kQuadrants);
    Mesh clamped = Quad(quadrants, 16, 32, 28, 56);
    clamped.filter = 1;
    Mesh wrapped = Quad(quadrants, 48, 32, 28, 56);
    wrapped.filter = 1;
    wrapped.parameters[2] = 2.0f;
    wrapped.parameters[3] = 2.0f;
    const Image image = Draw({clamped, wrapped});
    EXPECT_TRUE(Tvr::Test::MatchesGolden(image, TVR_TEST_DATA_DIR, "clamp_wrap"));
    // The image is upright: red at the top left of the clamped quad, blue at its bottom left.
    EXPECT_TRUE(Near(image.At(8, 10), Rgba{255, 0, 0, 255}));
    EXPECT_TRUE(Near(image.At(8, 54), Rgba{0, 0, 255, 255}));
    if (!kEditor)
    {
        // The blit's full-screen triangle keeps it upright on the way to the window.
        const Image window = mRender.Window();
        EXPECT_TRUE(Near(window.At(8, 10), Rgba{255, 0, 0, 255}));
        EXPECT_TRUE(Near(window.At(8, 54), Rgba{0, 0, 255, 255}));
    }
}

TEST_F(BackEndTest, A8TextAndMaskedFade)
{
    // A one-byte glyph: a diagonal of full coverage over half coverage.
    unsigned char glyph[16];
    for (int i = 0; i < 16; ++i)
    {
        glyph[i] = (i % 5 == 0) ? 255 : 96;
    }
    const int font = Register(4, 4, glyph, 1);
    ASSERT_EQ(BackEnd().FindTexture(font)->mFormat, Gpu::TextureFormat::A8);
    const int grey = Solid(160, 160, 160, 255);
    Mesh back = Quad(grey, 32, 32, 64, 64);
    Mesh text = Quad(font, 20, 40, 32, 32);
    text.filter = 1;
    text.tint = {1.0f, 0.9f, 0.2f, 1.0f};
    text.blendMode = 0; // an A8 record blends with alpha whatever its mode
    const int red = Solid(255, 0, 0, 255);
    Mesh fade = Quad(red, 44, 20, 32, 32);
    fade.masked = true;
    fade.tint = {1.0f, 1.0f, 1.0f, 0.5f};
    const Image image = Draw({back, text, fade});
    EXPECT_TRUE(Tvr::Test::MatchesGolden(image, TVR_TEST_DATA_DIR, "a8_text_masked_fade"));
    EXPECT_TRUE(Near(image.At(50, 45), Rgba{207, 80, 80, 255}, 4)) << "masked: premultiplied over the grey";
}

TEST_F(BackEndTest, BadRecordsDrawNothingAndTheFrameCompletes)
{
    const int green = Solid(0, 255, 0, 255);
    Mesh unregistered = Quad(4242, 32, 32, 64, 64);
    Mesh below;
    below.vertexOffset = -19;
    below.vertexCount = 1;
    Mesh unknownEffect;
    unknownEffect.vertexOffset = int32_t(RenderCommands::Bloom);
    Mesh thinCapture;
    thinCapture.vertexOffset = int32_t(RenderCommands::ClipCapture);
    thinCapture.scaleX = 0;
    thinCapture.scaleY = 10;
    thinCapture.identifier = 5;
    Mesh thinDraw = Quad(green, 32, 32, 64, 64);
    thinDraw.vertexOffset = int32_t(RenderCommands::ClipDraw);
    thinDraw.textureId = mQuad;
    thinDraw.identifier = 5;
    Mesh particlesWithoutInstances;
    particlesWithoutInstances.vertexOffset = int32_t(RenderCommands::Particles);
    particlesWithoutInstances.vertexCount = 0;
    Mesh hugeCapture = thinCapture;
    hugeCapture.scaleX = 1e12f;
    hugeCapture.scaleY = std::numeric_limits<float>::quiet_NaN();
    Mesh last = Quad(green, 8, 8, 8, 8);
    const Image image =
        Draw({unregistered, below, unknownEffect, thinCapture, hugeCapture, thinDraw, particlesWithoutInstances, last});
    EXPECT_TRUE(Near(image.At(32, 32), Rgba{0, 0, 0, 255}));
    EXPECT_TRUE(Near(image.At(8, 55), Rgba{0, 255, 0, 255})) << "records after the bad ones still draw";
    EXPECT_TRUE(std::none_of(BackEnd().mEffectsInUse.begin(), BackEnd().mEffectsInUse.end(),
                             [](const FullScreenEffect* effect) { return dynamic_cast<const ClipBlit*>(effect); }))
        << "a 0 x 10 capture takes no clip effect";
}

// 300 overlapping sprites of one texture with varied tint, alpha, rotation, scale and texture rectangle,
// half on a shared vertex run and half on copies of it: merged into instanced draws, the frame is the
// same to the byte as with one draw per record.
TEST_F(BackEndTest, MergedDrawsMatchOneDrawPerRecord)
{
    const int quadrants = Register(2, 2, kQuadrants);
    const int grey = Solid(90, 90, 90, 255);
    std::vector<Mesh> meshes{Quad(grey, 32, 32, 64, 64)};
    for (int i = 0; i < 300; ++i)
    {
        Mesh sprite = Quad(quadrants, float((i * 7) % 64), float((i * 13) % 64), float(6 + i % 9), float(5 + i % 7));
        if (i % 2 == 1)
        {
            sprite.vertexOffset = Upload(std::vector<Vertex>(mVertices.begin() + mQuad, mVertices.begin() + mQuad + 6));
        }
        sprite.rotation = float(i * 11 % 360);
        sprite.tint = {float(i % 3) / 2.0f, float(i % 5) / 4.0f, 1.0f, 0.2f + float(i % 4) / 5.0f};
        // Another texture rectangle per record, all clamped (the four add up to 2).
        sprite.parameters[0] = float(i % 3) * 0.25f;
        sprite.parameters[2] = 1.0f - sprite.parameters[0];
        meshes.push_back(sprite);
    }
    // A record that breaks the run: another blend mode.
    meshes[150].blendMode = 2;
    const auto [single, singleDraws] = DrawMergedOrNot(meshes, false);
    const auto [merged, mergedDraws] = DrawMergedOrNot(meshes, true);
    EXPECT_TRUE(single.pixels == merged.pixels);
    EXPECT_TRUE(Tvr::Test::MatchesGolden(merged, TVR_TEST_DATA_DIR, "merged_sprites"));
    EXPECT_EQ(singleDraws - mergedDraws, 301u - 4u) << "grey, 149 merged, the additive one, 150 merged";
}

// A merged run of unrotated records longer than the staging slices of its instance data (2,600 records:
// two full slices and a part) places every record with its own data, as one draw per record does: with a
// tint of their own (every vector as instance data), with one tint and texture rectangle for all (those
// as uniforms, the scale and origin alone as instance data), with a white tint over white vertices (no
// colour at all), with a white tint over coloured vertices (which keep their colour), and point-sampled
// with a white tint from a texture of opaque and transparent black texels (blended as premultiplied
// alpha) and from one of translucent texels and a transparent green one (which must blend straight, also
// when an update brought them into a texture registered with cut-out texels).
TEST_F(BackEndTest, LongMergedRunMatchesOneDrawPerRecord)
{
    const int quadrants = Register(2, 2, kQuadrants);
    const int colouredQuad = Upload({{-0.5f, -0.5f, 0, 1, 1, 0.5f, 0.25f, 1},
                                     {-0.5f, 0.5f, 0, 0, 1, 0.5f, 0.25f, 1},
                                     {0.5f, 0.5f, 1, 0, 1, 0.5f, 0.25f, 1},
                                     {-0.5f, -0.5f, 0, 1, 1, 0.5f, 0.25f, 1},
                                     {0.5f, 0.5f, 1, 0, 1, 0.5f, 0.25f, 1},
                                     {0.5f, -0.5f, 1, 1, 1, 0.5f, 0.25f, 0.5f}});
    const unsigned char cutOutPixels[16] = {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255};
    const unsigned char translucentPixels[16] = {255, 0, 0, 128, 0, 255, 0, 0, 0, 0, 255, 255, 255, 255, 255, 64};
    const int cutOut = Register(2, 2, cutOutPixels);
    const int translucent = Register(2, 2, translucentPixels);
    // Registered as cut-out texels, then made translucent by an update.
    const int updated = Register(2, 2, cutOutPixels);
    RenderSystem_Base::Tvr_Callback_UpdateTexture(Pool(), updated, 0, translucentPixels, 2, 2, 4, false);
    enum class Tint
    {
        Each,
        Shared,
        White,
        WhiteOverColour,
        CutOut,
        Translucent,
        UpdatedToTranslucent
    };
    for (const Tint tint : {Tint::Each, Tint::Shared, Tint::White, Tint::WhiteOverColour, Tint::CutOut,
                            Tint::Translucent, Tint::UpdatedToTranslucent})
    {
        SCOPED_TRACE(testing::Message() << "tint case " << int(tint));
        std::vector<Mesh> meshes;
        for (int i = 0; i < 2600; ++i)
        {
            Mesh sprite = Quad(quadrants, float((i * 7) % 61) + 1.5f, float((i * 3) % 59) + 2.5f, 3.0f, 2.0f);
            if (tint == Tint::Each)
            {
                sprite.tint = {float(i / 1000) / 2.0f, float(i % 7) / 6.0f, 1.0f, 1.0f};
            }
            else if (tint == Tint::Shared)
            {
                sprite.tint = {0.5f, 0.75f, 1.0f, 0.8f};
                sprite.parameters[0] = 0.25f;
                sprite.parameters[2] = 0.75f;
            }
            else if (tint == Tint::WhiteOverColour)
            {
                sprite.vertexOffset = colouredQuad;
            }
            else if (tint == Tint::CutOut || tint == Tint::Translucent || tint == Tint::UpdatedToTranslucent)
            {
                sprite.textureId = tint == Tint::CutOut ? cutOut : tint == Tint::Translucent ? translucent : updated;
                sprite.filter = 1;
            }
            meshes.push_back(sprite);
        }
        const auto [single, singleDraws] = DrawMergedOrNot(meshes, false);
        const auto [merged, mergedDraws] = DrawMergedOrNot(meshes, true);
        EXPECT_TRUE(single.pixels == merged.pixels);
        EXPECT_EQ(singleDraws - mergedDraws, 2599u) << "one instanced draw";
    }
}

// [SECTION] Clip captures and draws

TEST_F(BackEndTest, ClipCaptureHysteresisKeepsTargetsWithinEightPixels)
{
    ClipBlit clip(BackEnd());
    clip.Init(200);
    clip.Configure(100, 100, 0, 0, 0);
    const uint16_t target = clip.mCaptureBuffer.idx;
    clip.Configure(108, 92, 5, 6, 2);
    EXPECT_EQ(clip.mCaptureBuffer.idx, target);
    EXPECT_EQ(clip.mCaptureWidth, 100) << "the stored size stays the target's";
    EXPECT_EQ(clip.mCaptureX, 5.0f);
    EXPECT_EQ(clip.mCaptureLayer, 2);
    clip.Configure(109, 100, 0, 0, 0);
    EXPECT_NE(clip.mCaptureBuffer.idx, Gpu::kInvalidHandle);
    EXPECT_EQ(clip.mCaptureWidth, 109);
    clip.Shutdown();
    EXPECT_FALSE(Gpu::isValid(clip.mCaptureBuffer));
}

// A capture of the lower-left corner of the stage, drawn through a quad at the upper right; a record on
// a higher layer than the clip and one that ignores pan stay out of the capture.
TEST_F(BackEndTest, ClipCaptureAndDrawMatchTheirGolden)
{
    const int quadrants = Register(2, 2, kQuadrants);
    const int yellow = Solid(255, 255, 0, 255);
    // The clip shape's texture coordinates run with the capture: v = 0 at its bottom edge.
    const int shape = Upload({{-0.5f, -0.5f, 0, 0, 1, 1, 1, 1},
                              {-0.5f, 0.5f, 0, 1, 1, 1, 1, 1},
                              {0.5f, 0.5f, 1, 1, 1, 1, 1, 1},
                              {-0.5f, -0.5f, 0, 0, 1, 1, 1, 1},
                              {0.5f, 0.5f, 1, 1, 1, 1, 1, 1},
                              {0.5f, -0.5f, 1, 0, 1, 1, 1, 1}});
    Mesh capture;
    capture.vertexOffset = int32_t(RenderCommands::ClipCapture);
    capture.x = 16 - kHalf;
    capture.y = 16 - kHalf;
    capture.scaleX = 32;
    capture.scaleY = 32;
    capture.layer = 1;
    capture.identifier = 77;
    Mesh picture = Quad(quadrants, 16, 16, 32, 32);
    picture.filter = 1;
    Mesh above = Quad(yellow, 8, 8, 8, 8);
    above.layer = 2;
    Mesh unpanned = Quad(yellow, 24, 24, 8, 8);
    unpanned.ignorePan = true;
    Mesh draw;
    draw.vertexOffset = int32_t(RenderCommands::ClipDraw);
    draw.textureId = shape;
    draw.vertexCount = 6;
    draw.x = 48 - kHalf;
    draw.y = 48 - kHalf;
    draw.scaleX = 32;
    draw.scaleY = 32;
    draw.identifier = 77;
    Mesh secondDraw = draw;
    secondDraw.x = 48 - kHalf;
    secondDraw.y = 16 - kHalf;
    const Image image = Draw({capture, picture, above, unpanned, draw, secondDraw});
    EXPECT_TRUE(Tvr::Test::MatchesGolden(image, TVR_TEST_DATA_DIR, "clip_capture_draw"));
    EXPECT_TRUE(Near(image.At(36, 4), Rgba{255, 0, 0, 255})) << "the capture shows the picture upright";
    EXPECT_TRUE(Near(image.At(60, 28), Rgba{255, 255, 255, 255}));
    EXPECT_TRUE(Near(image.At(48, 48), Rgba{0, 0, 0, 255})) << "a capture is drawn once";
}

// [SECTION] Particles

TEST_F(BackEndTest, ParticlesDrawDirectlyAndThroughTheHalfResolutionLayer)
{
    ASSERT_TRUE(Gpu::getCaps()->instancing);
    const int white = Solid(255, 255, 255, 255);
    // Instance records: x, y, rotation (radians), scale; colour.
    const int direct = Upload({{-16, 16, 0, 1, 1, 0, 0, 1}, {-16, -16, 0.785398f, 1, 0, 1, 0, 1}});
    const int layered = Upload({{16, 16, 0, 1, 1, 1, 0, 1}, {16, -16, 0, 2, 0, 0.5f, 1, 1}});
    Mesh particles;
    particles.vertexOffset = int32_t(RenderCommands::Particles);
    particles.vertexCount = 2;
    particles.textureId = white;
    particles.scaleX = 10;
    particles.scaleY = 10;
    particles.identifier = uint64_t(direct);
    particles.parameters[0] = 0; // straight into the current view
    Mesh reduced = particles;
    reduced.identifier = uint64_t(layered);
    reduced.parameters[0] = 1; // through the particle layer
    const Mesh after = Quad(white, 32, 32, 4, 4);
    const Image image = Draw({particles, reduced, after});
    EXPECT_TRUE(Tvr::Test::MatchesGolden(image, TVR_TEST_DATA_DIR, "particles"));
    EXPECT_TRUE(Near(image.At(16, 16), Rgba{255, 0, 0, 255})) << "y up: the first particle is at the top";
    EXPECT_TRUE(Near(image.At(48, 16), Rgba{255, 255, 0, 255}, 6));
    ASSERT_EQ(BackEnd().mEffectsInUse.size(), 1u);
    EXPECT_EQ(mRender.State()->currentView, BackEnd().mEffectsInUse[0]->mAboveLayerView)
        << "draws after the layer go over it";
}

TEST_F(BackEndTest, ParticleLayerOfATinyStateHasNoTarget)
{
    ParticleBlit layer(BackEnd());
    layer.Init(210);
    layer.SetFrameBuffer(mRender.State()->frameBuffer, 1, 1);
    EXPECT_FALSE(layer.Usable());
    layer.SetFrameBuffer(mRender.State()->frameBuffer, 5, 4);
    EXPECT_TRUE(layer.Usable());
    EXPECT_EQ(layer.mTargetWidth, 2);
    layer.Shutdown();
}

// [SECTION] Screenshots

struct Shot
{
    static inline std::vector<uint8_t> pixels;
    static inline int width = 0;
    static inline int calls = 0;
    static void Take(ImageReadInstruction_t& request)
    {
        pixels.assign(request.pixels, request.pixels + size_t(request.width) * size_t(request.height) * 4);
        width = request.width;
        ++calls;
        delete[] request.pixels;
    }
};

TEST_F(BackEndTest, ScreenshotShowsTheStageAtZoomOneWithoutPan)
{
    Shot::calls = 0;
    const int quadrants = Register(2, 2, kQuadrants);
    Mesh picture = Quad(quadrants, 32, 32, 48, 48);
    picture.filter = 1;
    PlayerRenderState* main = BackEnd().GetPlayerRenderState(0);
    PlayerRenderState* state = mRender.State();
    if (kEditor)
    {
        // The editor's screenshot reads state 0; draw into it as the players do.
        state = main;
        RenderSystem_Base::Tvr_Callback_UpdateVertexBuffer(0, 0, reinterpret_cast<const float*>(mVertices.data()),
                                                           int(mVertices.size() * sizeof(Vertex)));
    }
    state->zoom = 2.0f;
    state->panX = 10.0f;

    auto frame = [&] { mRender.Frame([&] { BackEnd().DrawMeshes(kEditor ? 0 : Pool(), &picture, 1, nullptr, 0); }); };
    frame();
    const std::vector<uint8_t> zoomed = mRender.Stage().pixels;
    ASSERT_TRUE(BackEnd().RequestScreenShot(&Shot::Take));
    EXPECT_FALSE(BackEnd().RequestScreenShot(&Shot::Take)) << "one at a time";
    EXPECT_EQ(state->zoom, 1.0f);
    frame(); // n
    frame(); // n + 1
    EXPECT_EQ(Shot::calls, 0);
    frame(); // n + 2: read back at its end, with the forced camera
    EXPECT_EQ(BackEnd().GetScreenshotCountdown(), 0);
    EXPECT_EQ(state->zoom, 1.0f);
    frame(); // n + 3: camera restored at its start, pixels delivered at its end
    EXPECT_EQ(state->zoom, 2.0f);
    EXPECT_EQ(state->panX, 10.0f);
    EXPECT_EQ(Shot::calls, 1);
    ASSERT_EQ(Shot::width, kSize);
    Image shot;
    shot.width = shot.height = kSize;
    shot.pixels = Shot::pixels;
    EXPECT_TRUE(Tvr::Test::MatchesGolden(shot, TVR_TEST_DATA_DIR, "screenshot"));
    EXPECT_TRUE(Near(shot.At(12, 12), Rgba{255, 0, 0, 255})) << "rows from the top, RGBA";
    EXPECT_TRUE(Near(shot.At(12, 51), Rgba{0, 0, 255, 255}));
    EXPECT_NE(Shot::pixels, zoomed);
    EXPECT_TRUE(BackEnd().RequestScreenShot(&Shot::Take)) << "the next request is accepted";
}

// A player's render state that goes during the countdown (its game stopped) answers the request without
// pixels, and the next request is taken: nothing waits for a picture that cannot come.
TEST_F(BackEndTest, AScreenshotOfAStateThatWentIsAnsweredWithoutPixels)
{
#if !defined(TVR_EDITOR_BUILD) || !TVR_EDITOR_BUILD
    GTEST_SKIP() << "a player has one render state, which every context names";
#endif
    Shot::calls = 0;
    constexpr int kGone = 77;
    RenderSystem_Base::Tvr_Callback_OnContextCreated(kGone);
    ASSERT_NE(BackEnd().GetPlayerRenderState(kGone), nullptr);
    ASSERT_TRUE(BackEnd().RequestScreenShot(&Shot::Take, kGone));
    mRender.Frame([] {});
    RenderSystem_Base::Tvr_Callback_OnContextDestroyed(kGone);
    for (int frame = 0; frame < 8 && Shot::calls == 0; ++frame)
    {
        mRender.Frame([] {});
    }
    EXPECT_EQ(Shot::calls, 1);
    EXPECT_EQ(Shot::width, 0);
    EXPECT_TRUE(Shot::pixels.empty());
    EXPECT_EQ(BackEnd().GetScreenshotCountdown(), -1);
    EXPECT_TRUE(BackEnd().RequestScreenShot(&Shot::Take)) << "the next request is accepted";
}

// [SECTION] Engine callbacks

TEST_F(BackEndTest, EngineFrameReachesTheBackEndThroughTheHostCallbacks)
{
    // The engine's own render context: texture upload, changed vertices and the draw list all arrive
    // through the callbacks the back end installed.
    Handle<RenderContext> render = mRender.Render();
    const int first = render->AllocateVerts(6);
    RenderContext::Vertex* v = render->GetVertices() + first;
    const float corners[6][4] = {{-0.5f, -0.5f, 0, 1}, {-0.5f, 0.5f, 0, 0}, {0.5f, 0.5f, 1, 0},
                                 {-0.5f, -0.5f, 0, 1}, {0.5f, 0.5f, 1, 0},  {0.5f, -0.5f, 1, 1}};
    for (int i = 0; i < 6; ++i)
    {
        v[i] = {corners[i][0], corners[i][1], corners[i][2], corners[i][3], 0.2f, 0.4f, 1.0f, 1.0f};
    }
    render->RegisterMesh(1, first, 6);
    Mesh mesh;
    mesh.vertexOffset = first;
    mesh.vertexCount = 6;
    mesh.textureId = render->GetTextureHandle(render->GetWhiteTexture());
    ASSERT_GE(mesh.textureId, 0);
    mesh.x = 0;
    mesh.y = 0;
    mesh.scaleX = 20;
    mesh.scaleY = 20;
    mRender.Frame(
        [&]
        {
            render->StartFrame();
            render->DrawMesh(mesh);
            render->SubmitFrame();
        });
    EXPECT_TRUE(Near(mRender.Stage().At(32, 32), Rgba{51, 102, 255, 255}));
    EXPECT_TRUE(Near(mRender.Stage().At(5, 5), Rgba{0, 0, 0, 255}));
}

TEST_F(BackEndTest, CallbacksForContextsWithoutAStateAreIgnored)
{
    const int ghost = 4000;
    if (kEditor)
    {
        RenderSystem_Base::Tvr_Callback_ZoomChanged(ghost, 3.0f);
        RenderSystem_Base::Tvr_Callback_PanChanged(ghost, 1.0f, 2.0f);
        RenderSystem_Base::Tvr_Callback_ClearGraphicsContext(ghost);
        const float data[8] = {};
        RenderSystem_Base::Tvr_Callback_UpdateVertexBuffer(ghost, 0, data, sizeof(data));
        RenderSystem_Base::Tvr_Callback_DrawMeshes(ghost, nullptr, 0, nullptr, 0);
        EXPECT_EQ(BackEnd().GetPlayerRenderState(ghost), nullptr);
        // Created and destroyed: a state of state 0's size comes and goes.
        RenderSystem_Base::Tvr_Callback_OnContextCreated(ghost);
        ASSERT_NE(BackEnd().GetPlayerRenderState(ghost), nullptr);
        EXPECT_EQ(BackEnd().GetPlayerRenderState(ghost)->width, kSize);
        RenderSystem_Base::Tvr_Callback_OnContextDestroyed(ghost);
        EXPECT_EQ(BackEnd().GetPlayerRenderState(ghost), nullptr);
        // The editor has no blit: resizing state 0 must not touch one.
        BackEnd().ResizeFrameBuffer(0, 32, 32);
        EXPECT_EQ(BackEnd().GetPlayerRenderState(0)->width, 32);
    }
    else
    {
        // Players map every context to state 0 and make no further state.
        RenderSystem_Base::Tvr_Callback_OnContextCreated(ghost);
        EXPECT_EQ(BackEnd().mPlayerStates.size(), 1u);
        RenderSystem_Base::Tvr_Callback_ZoomChanged(ghost, 3.0f);
        EXPECT_EQ(BackEnd().GetPlayerRenderState(0)->zoom, 3.0f);
    }
    RenderSystem_Base::Tvr_Callback_OnContextDestroyed(0); // state 0 belongs to the back end
    EXPECT_NE(BackEnd().GetPlayerRenderState(0), nullptr);
    DrawFrame({});
}
} // namespace

// Contexts announced before start-up wait for it; one destroyed meanwhile never gets a state.
TEST(BackEndStartUp, PendingContextsAreServedByInitialize)
{
    const auto folder = std::filesystem::current_path();
    std::filesystem::current_path(TVR_SOURCE_DIR);
    {
        RenderSystem_Base backEnd;
        RenderSystem_Base::Tvr_Callback_OnContextCreated(11);
        RenderSystem_Base::Tvr_Callback_OnContextCreated(12);
        RenderSystem_Base::Tvr_Callback_OnContextDestroyed(12);
        EXPECT_EQ(backEnd.mPendingContexts, std::vector<int>{11});
        EXPECT_FALSE(backEnd.RequestScreenShot(&Shot::Take)) << "no state 0 before start-up";
        ASSERT_TRUE(backEnd.InitializeHeadless(32, 32));
        EXPECT_TRUE(backEnd.mPendingContexts.empty());
        EXPECT_EQ(backEnd.GetPlayerRenderState(11) != backEnd.GetPlayerRenderState(0), kEditor);
        EXPECT_EQ(backEnd.GetPlayerRenderState(12) == nullptr, kEditor);
        backEnd.Shutdown();
        EXPECT_FALSE(backEnd.IsInitialized());
        // Callbacks after shut-down find nothing to change.
        RenderSystem_Base::Tvr_Callback_OnContextDestroyed(11);
        RenderSystem_Base::Tvr_Callback_ReleaseTexture(0, 3);
        EXPECT_EQ(RenderSystem_Base::Tvr_Callback_RegisterTexture(0, nullptr, 4, 4, 4, false), -1);
    }
    std::filesystem::current_path(folder);
}

// A context without instancing: logged once, no particle program, particle records draw nothing and the
// records are never merged.
TEST(BackEndStartUp, WithoutInstancingParticlesDrawNothing)
{
    const auto folder = std::filesystem::current_path();
    std::filesystem::current_path(TVR_SOURCE_DIR);
    {
        Tvr::Test::LogCapture log;
        RenderSystem_Base gpuOwner;
        ASSERT_TRUE(gpuOwner.InitializeHeadless(32, 32));
        Gpu::setInstancingSupportedForTesting(false);
        {
            RenderSystem_Base backEnd; // the newest instance serves the callbacks
            Gpu::InitDesc desc;
            desc.width = desc.height = 32;
            ASSERT_TRUE(backEnd.Initialize(desc));
            EXPECT_TRUE(log.Contains("Instancing is unsupported on this backend; particle emitters will not draw."));
            EXPECT_EQ(backEnd.mPrograms[RenderSystem_Base::kParticle], nullptr);
            EXPECT_EQ(backEnd.mInstancedProgram, nullptr);
            const unsigned char white[4] = {255, 255, 255, 255};
            Mesh particles;
            particles.vertexOffset = int32_t(RenderCommands::Particles);
            particles.vertexCount = 1;
            particles.textureId = RenderSystem_Base::Tvr_Callback_RegisterTexture(0, white, 1, 1, 4, false);
            particles.parameters[0] = 1;
            backEnd.BeginFrame(false);
            backEnd.DrawMeshes(0, &particles, 1, nullptr, 0);
            EXPECT_TRUE(backEnd.mEffectsInUse.empty()) << "no particle layer either";
            backEnd.EndFrame();
            backEnd.Shutdown();
        }
        gpuOwner.Shutdown();
    }
    std::filesystem::current_path(folder);
}

TEST(BackEndStartUp, StatisticsWithoutABackEndAreZero)
{
    PerfStats stats;
    stats.cpuFrameMs = 5;
    RenderSystem_Base::QueryPerformanceStatsCallback(&stats);
    EXPECT_EQ(stats.cpuFrameMs, 0.0);
    EXPECT_EQ(stats.gpuFrameMs, 0.0);
}
