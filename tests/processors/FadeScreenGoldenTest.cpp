// The screen fade drawn by the real back end: a plain half-way fade over a picture, and a masked fade
// whose mask is a left-to-right ramp, each against a small golden image.
#include "engine/app/ScreenEffects.h"
#include "engine/assets/ImageAsset.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"
#include "engine/game/Device.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/setup/RegisterTypes.h"
#include "tests/support/HeadlessRenderSystem.h"
#include "tests/support/SceneBuilder.h"

#include <gtest/gtest.h>

namespace Tvr
{
namespace
{
using Tvr::Test::Rgba;

// Draws a checker picture over a 64 x 64 stage, starts a fade on the screen effects and compares
// the rendered stage with a stored image. The fixed delta of a quarter second makes the number of
// frames decide the progress of a fade.
class FadeScreenGoldenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTypes();
        ASSERT_TRUE(mRender.Started());
        mRender.Root()->GetTimeManager()->SetFixedDelta(0.25f);
        mScene = Tvr::Test::MakeCurrentScene(mRender.Root());
        ASSERT_TRUE(mScene.Valid());
        // A checker picture under the fade, covering the stage.
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(mRender.Pool()));
        mScene->AddObject(object);
        object->SetLocalPosition(mRender.Root()->GetDevice()->GetViewportCenter());
        // The picture is 2 pixels wide and high, and 2 x 32 = 64 fills the stage exactly.
        object->SetLocalScale({32.0f, 32.0f});
        Handle<RenderImageComponent> picture = object->AddComponent<RenderImageComponent>();
        picture->SetImage(MakeImage(2, 2, [](int x, int y) { return (x + y) % 2 == 0 ? 0xFFFFFFFFu : 0x2040C0FFu; }));
        picture->SetFiltering(1);
        picture->SetBlending(0);
    }

    // The scene handle is let go here, while the render system that owns its instance still
    // exists.
    void TearDown() override { mScene.Clear(); }

    template <class Pixel> Handle<ImageAsset> MakeImage(int width, int height, Pixel pixel)
    {
        auto* pixels = new uint8_t[static_cast<size_t>(width) * height * 4];
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                const uint32_t rgba = pixel(x, y);
                for (int c = 0; c < 4; ++c)
                {
                    // The function's value is read from the top byte down: c = 0 shifts by 24 and
                    // gives red, c = 3 shifts by 0 and gives alpha.
                    pixels[(static_cast<size_t>(y) * width + x) * 4 + c] = static_cast<uint8_t>(rgba >> (24 - 8 * c));
                }
            }
        }
        Handle<ImageAsset> image(ObjectTracker::CreateObject<ImageAsset>(mRender.Pool()));
        image->SetRawData(pixels, width, height, 4);
        return image;
    }

    // Frames until the fade has run the given share of its two seconds (frames are a quarter second).
    Tvr::Test::Image DrawAfter(int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            // The scene runs inside the render system's frame, so its drawing reaches the real
            // back end.
            mRender.Frame([&] { mScene->RunFrame(); });
        }
        return mRender.Stage();
    }

    ScreenEffects& Effects() { return *mRender.Root()->GetScreenEffects().Get(); }

    Tvr::Test::HeadlessRenderSystem mRender{64, 64, TVR_SOURCE_DIR};
    Handle<Scene> mScene;
};

TEST_F(FadeScreenGoldenTest, PlainFadeHalfWay)
{
    Effects().StartScreenFade(Color(0.0f, 0.0f, 0.0f, 0.0f), Color(0.0f, 0.0f, 0.0f, 1.0f), 2.0f, Handle<ImageAsset>(),
                              false, false);
    // Four frames of 0.25 seconds make 1 of the fade's 2 seconds, which is half way.
    const Tvr::Test::Image image = DrawAfter(4);
    EXPECT_TRUE(Tvr::Test::MatchesGolden(image, TVR_TEST_DATA_DIR, "fade_plain_half"));
    // The point lies inside a white square of the checker. Black at alpha 0.5 leaves 255 x 0.5,
    // about 128, and the tolerance of 4 allows for rounding.
    EXPECT_TRUE(Tvr::Test::Near(image.At(8, 8), Rgba{128, 128, 128, 255}, 4)) << "white under half black";
}

TEST_F(FadeScreenGoldenTest, MaskedFadeInTheTargetColour)
{
    // The alpha rises by 36 per column from 0 to 7 x 36 = 252, which still fits into the byte; a
    // larger step would spill into the blue bits.
    const Handle<ImageAsset> mask =
        MakeImage(8, 1, [](int x, int) { return 0xFFFFFF00u | static_cast<uint32_t>(x * 36); });
    Effects().StartScreenFade(Color(1.0f, 0.0f, 0.0f, 0.0f), Color(1.0f, 0.0f, 0.0f, 1.0f), 2.0f, mask, false, false);
    const Tvr::Test::Image image = DrawAfter(4);
    EXPECT_TRUE(Tvr::Test::MatchesGolden(image, TVR_TEST_DATA_DIR, "fade_masked_half"));
}
} // namespace
} // namespace Tvr
