// Particles and a flipbook frame drawn by the real back end, headless (EGL on llvmpipe), from a scene run
// through Scene::RunFrame with the real processors.
#include "engine/assets/FlipbookAsset.h"
#include "engine/assets/RunLength.h"
#include "engine/components/FlipbookComponent.h"
#include "engine/components/ParticleComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/core/TimeManager.h"
#include "engine/game/InputManager.h"
#include "engine/scene/Scene.h"
#include "tests/support/HeadlessRenderSystem.h"
#include "tests/support/SceneBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace Tvr::Test
{
namespace
{
// The stage is 64 x 64, so its centre is pixel (32, 32), from which the colour checks at the end
// count. A flipbook frame is 16 x 16, which the card's scale of 1.5 turns into 24 pixels.
constexpr int kSize = 64;
constexpr int kFrame = 16;

// Frame 0: four quadrants (red, green, blue, white); frame 1 paints the centre yellow.
std::vector<uint8_t> FramePixels(int frame)
{
    std::vector<uint8_t> pixels(kFrame * kFrame * 4);
    for (int y = 0; y < kFrame; ++y)
    {
        for (int x = 0; x < kFrame; ++x)
        {
            uint8_t* p = &pixels[(y * kFrame + x) * 4];
            const bool right = x >= kFrame / 2;
            // Rows count from the top. Pixel (12, 3) has right set and bottom clear, so it takes
            // quadrant 0 + 1, green.
            const bool bottom = y >= kFrame / 2;
            const uint8_t quadrant[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
            const uint8_t* colour = quadrant[(bottom ? 2 : 0) + (right ? 1 : 0)];
            // Columns and rows 5 to 10, a 6 x 6 square across the point where the quadrants meet.
            // Outside it both frames are alike.
            const bool centre = x >= 5 && x < 11 && y >= 5 && y < 11;
            const uint8_t yellow[4] = {255, 255, 0, 255};
            // The start and the end of the copied range must point into the same array, so the
            // choice is made identically for both.
            std::copy(frame == 1 && centre ? yellow : colour, (frame == 1 && centre ? yellow : colour) + 4, p);
        }
    }
    return pixels;
}

// Codes frame 0 on its own, since previous is still empty and a null pointer is passed, then frame
// 1 against the pixels of frame 0.
Handle<FlipbookAsset> MakeFlipbook(int pool)
{
    std::vector<FlipbookAsset::RLEFrame> frames;
    uint64_t coded = 0;
    std::vector<uint8_t> previous;
    for (int k = 0; k < 2; ++k)
    {
        const std::vector<uint8_t> pixels = FramePixels(k);
        unsigned char* stream = nullptr;
        unsigned long length = 0;
        EXPECT_TRUE(EncodeRLE(pixels.data(), kFrame, kFrame, 0.0f, &stream, length,
                              previous.empty() ? nullptr : previous.data()));
        frames.push_back({stream, length});
        coded += length;
        // Kept outside the loop body because the next frame is coded against it, and pixels ends
        // with this pass.
        previous = pixels;
    }
    Handle<FlipbookAsset> flipbook(ObjectTracker::CreateObject<FlipbookAsset>(pool));
    std::vector<Handle<StringObject>> paths;
    flipbook->ManualSetup(frames, paths, 0.0f, false, coded, 0.5f, kFrame, kFrame, 4);
    // At 10 frames a second and a step of 0.1, one scene frame is worth one flipbook frame.
    // Without looping, frame 1 remains once it is reached.
    flipbook->SetFramesPerSecond(10.0f);
    flipbook->SetLoop(false);
    return flipbook;
}

// Makes an emitter whose picture does not change with age: velocity, vertical force and the ranges
// of size and life are zero, start and end colour are equal, and a life of 1000 far outlasts the
// few steps of 0.1.
Handle<ParticleComponent> StillEmitter(const Handle<GameObject>& object, int count, float scale, const Color& colour)
{
    Handle<ParticleComponent> emitter = object->AddComponent<ParticleComponent>();
    // Births draw on this state, so it is fixed before the first frame; otherwise the scattered
    // dots would not match the stored picture.
    emitter->SetRandomState(0x2468ACE1u);
    emitter->SetMaxParticles(count);
    emitter->GetActiveParticles() = ValueReference(count);
    emitter->SetLoop(false);
    for (ValueReference* zero : {&emitter->GetVelocityX(), &emitter->GetVelocityY(), &emitter->GetVelocityRangeX(),
                                 &emitter->GetVelocityRangeY(), &emitter->GetForceY(), &emitter->GetScaleRange(),
                                 &emitter->GetLifetimeRange()})
    {
        *zero = ValueReference(0.0);
    }
    emitter->GetScale() = ValueReference(scale);
    emitter->GetLifetime() = ValueReference(1000.0);
    emitter->SetStartColor(colour);
    emitter->SetEndColor(colour);
    return emitter;
}

TEST(ParticleRenderTest, EmittersAndAFlipbookFrameDrawHeadless)
{
    HeadlessRenderSystem render(kSize, kSize, TVR_SOURCE_DIR);
    ASSERT_TRUE(render.Started());
    const Handle<AppRoot>& root = render.Root();
    const int pool = render.Pool();
    root->GetTimeManager()->SetFixedDelta(0.1f);
    Handle<Scene> scene = MakeCurrentScene(root);
    ASSERT_TRUE(scene.Valid());
    // The object joins the scene here, before the caller gives it components.
    auto add = [&](const char* name, Vector2 at)
    {
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(pool));
        object->GetName()->Set(name);
        object->SetPosition(at);
        scene->AddObject(object);
        return object;
    };
    // The flipbook decodes into its image; one large particle shows that image.
    Handle<GameObject> walker = add("walker", {-14.0f, 12.0f});
    walker->AddComponent<RenderImageComponent>();
    Handle<FlipbookComponent> flipbook = walker->AddComponent<FlipbookComponent>();
    flipbook->SetAsset(MakeFlipbook(pool));
    flipbook->Play(0.0f);
    Handle<ParticleComponent> card = StillEmitter(walker, 1, 1.5f, Color::WHITE);
    // Soft dots, additive, through the half-resolution particle layer.
    Handle<GameObject> sparks = add("sparks", {10.0f, -14.0f});
    Handle<ParticleComponent> dots = StillEmitter(sparks, 5, 0.5f, Color(1.0f, 0.5f, 0.0f, 1.0f));
    // Here the random state shows in the picture, as it decides where the five dots lie.
    dots->GetSpawnRangeX() = ValueReference(16.0);
    dots->GetSpawnRangeY() = ValueReference(10.0);
    dots->SetBlending(2);
    dots->SetReduceOverdraw(true);

    auto frame = [&]
    {
        render.Frame(
            [&]
            {
                scene->RunFrame();
                root->GetInputManager()->EndFrame();
            });
    };
    // The output image is asked for after one frame has run, and the card then uses it in the two
    // frames that follow.
    frame();
    ASSERT_TRUE(flipbook->GetOutputImage().Valid());
    card->SetImage(flipbook->GetOutputImage());
    frame();
    frame();
    ASSERT_GE(flipbook->GetCurrentFrame(), 1) << "past the last frame, which stays shown";
    EXPECT_EQ(card->GetLiveCount(), 1);
    EXPECT_EQ(dots->GetLiveCount(), 5);
    const Image image = render.Stage();
    EXPECT_TRUE(MatchesGolden(image, TVR_TEST_DATA_DIR, "particles_flipbook"));
    // The card is 24 pixels wide around (-14, 12) from the centre, y up: frame 1's yellow centre.
    EXPECT_TRUE(Near(image.At(32 - 14, 32 - 12), Rgba{255, 255, 0, 255}, 8));
    // Nine pixels out are 9 / 1.5 = 6 texels from the middle, which is about texel (2, 2): in the
    // red quadrant and clear of the yellow square, which reaches only 4.5 pixels from the centre.
    EXPECT_TRUE(Near(image.At(32 - 14 - 9, 32 - 12 - 9), Rgba{255, 0, 0, 255}, 8)) << "top left stays red";
}
} // namespace
} // namespace Tvr::Test
