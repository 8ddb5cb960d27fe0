// Outlines and drop shadows on a headless GPU: the outline's colour out to its width, the shadow at its
// offset, captures taken only when a group is new, changed, or at rest on a new sub-pixel position,
// kernel selection, targets freed when their group is no longer announced, members without a texture.
#include "client/backend/Outline.h"
#include "client/backend/OutlinePass.h"
#include "tests/backend/EffectFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace Tvr;
using Tvr::Test::Image;
using Tvr::Test::Near;
using Tvr::Test::Rgba;

constexpr uint64_t kGroup = 7;
constexpr int kLayer = 1;
const Rgba kGrey{100, 100, 100, 255};
const Rgba kWhite{255, 255, 255, 255};

class OutlineTest : public Tvr::Test::EffectFixture
{
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        mGrey = Solid(kGrey.r, kGrey.g, kGrey.b);
        mWhite = Solid(255, 255, 255);
        // Image meshes are built at their size in world units and drawn at the object's scale (here 1),
        // which also scales the outline.
        mSquare = Upload({{-8, -8, 0, 1, 1, 1, 1, 1},
                          {-8, 8, 0, 0, 1, 1, 1, 1},
                          {8, 8, 1, 0, 1, 1, 1, 1},
                          {-8, -8, 0, 1, 1, 1, 1, 1},
                          {8, 8, 1, 0, 1, 1, 1, 1},
                          {8, -8, 1, 1, 1, 1, 1, 1}});
        // Textures registered a frame before the group first appears, as a running game has them.
        DrawFrame({});
    }

    static Mesh OutlineCommand(float width, const Color& colour = {1, 0, 0, 1})
    {
        Mesh command = Command(RenderCommands::Outline, width, 0, 0, 0);
        command.identifier = kGroup;
        command.layer = kLayer;
        command.textureId = kLayer;
        command.tint = colour;
        return command;
    }

    static Mesh ShadowCommand(float angleDegrees, float offset, float softness, const Color& colour = {0, 0, 1, 1})
    {
        const float a = angleDegrees * 0.017453292f;
        Mesh command = Command(RenderCommands::OutlineShadow, std::sin(a) * offset, std::cos(a) * offset, softness, 0);
        command.identifier = kGroup;
        command.tint = colour;
        return command;
    }

    // A 16 x 16 white square centred at (x, y), frame-buffer pixels from the bottom left.
    Mesh Square(float x = 32, float y = 32) const
    {
        Mesh mesh = Quad(mWhite, x, y, 1, 1, kLayer);
        mesh.vertexOffset = mSquare;
        return mesh;
    }

    // Frame-buffer coordinates from the bottom left, as the meshes are placed.
    static Rgba At(const Image& image, int x, int y) { return image.At(x, kSize - 1 - y); }

    uint32_t Captures() { return mRender.BackEnd().mOutline->mCaptureCount; }

    int mGrey = 0;
    int mWhite = 0;
    int mSquare = 0;
};

TEST_F(OutlineTest, OutlineHasItsColourOutToItsWidth)
{
    const Image image = Draw({Backdrop(mGrey), OutlineCommand(3), Square()});
    Tvr::Test::SavePng(image, Tvr::Test::ActualImagePath("outline_width"));
    // The square covers x 24 to 39; the outline is full for the first two pixels beyond, gone from the fourth.
    EXPECT_EQ(At(image, 32, 32), kWhite) << "the group is drawn over its outline";
    for (const int x : {40, 41})
    {
        EXPECT_TRUE(Near(At(image, x, 32), Rgba{255, 0, 0, 255}, 3)) << x;
        EXPECT_TRUE(Near(At(image, 63 - x, 32), Rgba{255, 0, 0, 255}, 3)) << 63 - x;
        EXPECT_TRUE(Near(At(image, 32, x), Rgba{255, 0, 0, 255}, 3)) << x;
    }
    for (const int x : {44, 50})
    {
        EXPECT_EQ(At(image, x, 32), kGrey) << x;
        EXPECT_EQ(At(image, 32, 63 - x), kGrey) << x;
    }
    // Width 0 with no shadow: nothing around the square.
    const Image none = Draw({Backdrop(mGrey), OutlineCommand(0), Square()});
    EXPECT_EQ(At(none, 40, 32), kGrey);
}

TEST_F(OutlineTest, ShadowSitsAtItsOffset)
{
    struct Case
    {
        float angle;
        int dx, dy; // offset in pixels: (sin a, cos a) x 6
    };
    for (const Case& c : {Case{90, 6, 0}, Case{0, 0, 6}})
    {
        const Image image = Draw({Backdrop(mGrey), OutlineCommand(0), ShadowCommand(c.angle, 6, 0), Square()});
        const Rgba blue{0, 0, 255, 255};
        // Just beyond the square's edge on the side of the offset, and within the offset.
        EXPECT_TRUE(Near(At(image, 32 + 8 * c.dx / 6 + c.dx / 2, 32 + 8 * c.dy / 6 + c.dy / 2), blue, 3))
            << "angle " << c.angle;
        EXPECT_EQ(At(image, 32 + 8 * c.dx / 6 + c.dx + 2, 32 + 8 * c.dy / 6 + c.dy + 2), kGrey) << "angle " << c.angle;
        EXPECT_EQ(At(image, 32 - 8 * c.dx / 6 - 3, 32 - 8 * c.dy / 6 - 3), kGrey)
            << "nothing on the other side, angle " << c.angle;
    }
}

TEST_F(OutlineTest, CapturesOnlyWhenNewChangedOrAtRestOnANewSubPixelPosition)
{
    for (int i = 0; i < 5; ++i)
    {
        DrawFrame({Backdrop(mGrey), OutlineCommand(2), Square()});
    }
    EXPECT_EQ(Captures(), 1u) << "a static group is captured once";

    Mesh tinted = Square();
    tinted.tint = {1, 1, 0, 1};
    DrawFrame({Backdrop(mGrey), OutlineCommand(2), tinted});
    DrawFrame({Backdrop(mGrey), OutlineCommand(2), tinted});
    EXPECT_EQ(Captures(), 2u) << "a member change captures again, once";

    // Moving by whole pixels keeps the capture; a move to a new sub-pixel phase waits until the group rests.
    Mesh moved = tinted;
    moved.x += 3.0f;
    DrawFrame({Backdrop(mGrey), OutlineCommand(2), moved});
    EXPECT_EQ(Captures(), 2u);
    moved.x += 0.5f;
    DrawFrame({Backdrop(mGrey), OutlineCommand(2), moved});
    EXPECT_EQ(Captures(), 2u) << "still moving";
    DrawFrame({Backdrop(mGrey), OutlineCommand(2), moved});
    EXPECT_EQ(Captures(), 3u) << "came to rest on a new sub-pixel position";
    DrawFrame({Backdrop(mGrey), OutlineCommand(2), moved});
    EXPECT_EQ(Captures(), 3u);
    // The outline follows the moved group.
    const Image image = Draw({Backdrop(mGrey), OutlineCommand(2), moved});
    EXPECT_GT(At(image, 44, 32).r, 150);
    EXPECT_LT(At(image, 44, 32).g, 80);
    EXPECT_EQ(At(image, 48, 32), kGrey);
}

TEST_F(OutlineTest, KernelIndexCoversTheRadius)
{
    const struct
    {
        float radius;
        int index;
    } cases[] = {{0, 0}, {7, 0}, {8, 1}, {15, 1}, {16, 2}, {63, 3}, {64, 4}, {127, 4}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(OutlinePass::KernelIndexFor(c.radius), c.index) << c.radius;
    }
}

TEST_F(OutlineTest, GroupsNotAnnouncedAreFreedTheNextFrame)
{
    DrawFrame({Backdrop(mGrey), OutlineCommand(2), Square()});
    const Outline& outline = *BackEnd().mOutline;
    ASSERT_NE(outline.FindTarget(State(), kGroup), nullptr);
    EXPECT_TRUE(Tvr::Gpu::isValid(outline.FindTarget(State(), kGroup)->frameBuffer));
    DrawFrame({Backdrop(mGrey), Square()});
    EXPECT_EQ(outline.FindTarget(State(), kGroup), nullptr);
    // A freed state takes its targets with it.
    DrawFrame({Backdrop(mGrey), OutlineCommand(2), Square()});
    BackEnd().mOutline->Release(State());
    EXPECT_EQ(outline.FindTarget(State(), kGroup), nullptr);
}

TEST_F(OutlineTest, MemberWithoutTextureIsLeftOutAndBadGroupsDrawNothing)
{
    Mesh missing = Square(12, 12);
    missing.textureId = 9999;
    const Image image = Draw({Backdrop(mGrey), OutlineCommand(2), Square(), missing});
    EXPECT_TRUE(Near(At(image, 40, 32), Rgba{255, 0, 0, 255}, 3));
    EXPECT_EQ(At(image, 12, 21), kGrey) << "no outline around the member without a texture";

    // Members outside the vertex array, or no vertex array at all: nothing to measure, no outline.
    Mesh outside = Square();
    outside.vertexOffset = 100000;
    EXPECT_EQ(At(Draw({Backdrop(mGrey), OutlineCommand(2), outside}), 40, 32), kGrey);
    const std::vector<Mesh> records = {Backdrop(mGrey), OutlineCommand(2), Square()};
    mRender.Frame([&] { BackEnd().DrawMeshes(Pool(), records.data(), int(records.size()), nullptr, 0); });
    EXPECT_EQ(At(mRender.Stage(), 40, 32), kGrey);
}
} // namespace
