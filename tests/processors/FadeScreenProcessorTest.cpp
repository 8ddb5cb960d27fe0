/*
 * Checks the screen fade by what it queues and uploads, without real drawing. A test starts a fade
 * on the instance's screen effects, runs frames through the scene, then looks for the one record
 * on the overlay layer and for the quad registered under the processor's identifier. Expected
 * progress is worked out from the time manager's clock, read right after the fade starts and again
 * after a frame.
 */
#include "engine/processors/FadeScreenProcessor.h"
#include "engine/app/ScreenEffects.h"
#include "engine/game/Device.h"
#include "engine/game/Project.h"
#include "tests/processors/DrawingFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Tvr
{
namespace
{
class FadeScreenProcessorTest : public Test::DrawingFixture
{
protected:
    void SetUp() override
    {
        // The base has to run first: it creates the scene whose processors are searched below.
        DrawingFixture::SetUp();
        for (const Handle<ComponentProcessor>& processor :
             *mScene->GetProcessorsForPhase(ComponentProcessor::ProcessPhase::Phase2))
        {
            if (std::string(processor->GetName()) == "FadeScreenProcessor")
            {
                // The processor's mesh is registered under this identifier, so the tests use it to
                // find the quad's vertices.
                mFadeId = processor.GetUniqueID();
            }
        }
        // Zero means that no processor of that name was found; failing here keeps the test bodies
        // from running.
        ASSERT_NE(mFadeId, 0u);
    }

    ScreenEffects& Effects() { return *mRoot->GetScreenEffects().Get(); }
    float Now() { return mRoot->GetTimeManager()->SecondsSinceStart(); }

    // The fade's record in the last frame; null when none was queued.
    const Mesh* FadeRecord()
    {
        // The pointer leads into the host's record of the last frame. RunFrame clears that record,
        // so the result must be fetched again after each frame.
        for (const Mesh& mesh : Drawn())
        {
            if (mesh.layer == FadeScreenProcessor::kOverlayLayer)
            {
                return &mesh;
            }
        }
        return nullptr;
    }

    uint64_t mFadeId = 0;
};

TEST_F(FadeScreenProcessorTest, NoFadeQueuesNothingAndBuildsNothing)
{
    Effects().Reset();
    RunFrame();
    RunFrame();
    EXPECT_EQ(FadeRecord(), nullptr);
    // An offset of -1 means that no mesh is registered, so the processor has not even built its
    // quad.
    EXPECT_EQ(Context().GetVertexOffsetForMesh(mFadeId), -1);
}

TEST_F(FadeScreenProcessorTest, PlainFadeIsAStageQuadTintedWithTheBlendedColour)
{
    // Set before the first frame, so that the quad is built for this stage size.
    mRoot->GetProject()->SetViewportSize(Vector2(800.0f, 600.0f));
    Effects().StartScreenFade(Color(0.0f, 0.0f, 0.0f, 0.0f), Color(0.0f, 0.0f, 0.0f, 1.0f), 2.0f, Handle<ImageAsset>(),
                              false, false);
    const float start = Now();
    float previous = 0.0f;
    // Twelve frames of 0.25 seconds last 3 seconds, past the fade's 2, so the last ones check that
    // the alpha stays at 1.
    for (int frame = 0; frame < 12; ++frame)
    {
        SCOPED_TRACE(frame);
        RunFrame();
        const float expected = std::min((Now() - start) / 2.0f, 1.0f);
        const Mesh* mesh = FadeRecord();
        ASSERT_NE(mesh, nullptr);
        EXPECT_NEAR(mesh->tint.a, expected, 1e-5f);
        EXPECT_GE(mesh->tint.a, previous);
        previous = mesh->tint.a;
        EXPECT_FALSE(mesh->masked);
        EXPECT_EQ(mesh->textureId, Context().GetTextureHandle(Context().GetWhiteTexture()));
    }
    EXPECT_EQ(previous, 1.0f) << "a finished fade stays at its target";

    const Mesh& mesh = *FadeRecord();
    EXPECT_EQ(mesh.vertexCount, 6);
    EXPECT_EQ(mesh.vertexOffset, Context().GetVertexOffsetForMesh(mFadeId));
    EXPECT_TRUE(mesh.ignoreZoom);
    EXPECT_TRUE(mesh.ignorePan);
    EXPECT_EQ(mesh.blendMode, 1);
    // The quad's corners are relative to its own middle, and the record's position moves that
    // middle to the centre of the view. The largest corner is therefore half the stage: 800 / 2 =
    // 400 and 600 / 2 = 300.
    const Vector2 centre = mRoot->GetDevice()->GetViewportCenter();
    EXPECT_EQ(mesh.x, centre.x);
    EXPECT_EQ(mesh.y, centre.y);
    float maxX = 0.0f;
    float maxY = 0.0f;
    for (const RenderContext::Vertex& v : MeshVertices(mFadeId))
    {
        maxX = std::max(maxX, v.x);
        maxY = std::max(maxY, v.y);
    }
    EXPECT_EQ(maxX, 400.0f);
    EXPECT_EQ(maxY, 300.0f);
}

TEST_F(FadeScreenProcessorTest, MaskedFadeDrawsTheMaskInTheTargetColourWithTheProgressAsAlpha)
{
    Handle<ImageAsset> mask = MakeImage(8, 8);
    const Color red(1.0f, 0.0f, 0.0f, 1.0f);
    struct Case
    {
        const char* name;
        bool reversed;
        bool animateTint;
    };
    for (const Case c : {Case{"forward", false, false}, Case{"reversed", true, false}, Case{"animated", false, true}})
    {
        SCOPED_TRACE(c.name);
        // The starting colour differs from the target in red and has alpha 0.5, so the checks can
        // tell the mask's rules from a plain blend: alpha is the progress itself, and red moves
        // from 0 only when the tint is animated.
        Effects().StartScreenFade(Color(0.0f, 0.0f, 0.0f, 0.5f), red, 2.0f, mask, c.reversed, c.animateTint);
        const float start = Now();
        RunFrame();
        RunFrame();
        const float p = (Now() - start) / 2.0f;
        // At either end of the fade some of the cases would look alike; with p = 1, for example,
        // an animated red equals the plain one.
        ASSERT_GT(p, 0.0f);
        ASSERT_LT(p, 1.0f);
        const Mesh* mesh = FadeRecord();
        ASSERT_NE(mesh, nullptr);
        EXPECT_TRUE(mesh->masked);
        EXPECT_EQ(mesh->textureId, Context().GetTextureHandle(mask));
        // With p = 0.25 a forward fade has alpha 0.25 and a reversed one 0.75.
        EXPECT_NEAR(mesh->tint.a, c.reversed ? 1.0f - p : p, 1e-5f);
        const float red0 = c.animateTint ? p : 1.0f;
        EXPECT_NEAR(mesh->tint.r, red0, 1e-5f);
    }

    // Back to a plain fade: the white texture and no mask.
    Effects().StartScreenFade(Color(0.0f, 0.0f, 0.0f, 1.0f), Color(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, Handle<ImageAsset>(),
                              false, false);
    RunFrame();
    ASSERT_NE(FadeRecord(), nullptr);
    EXPECT_FALSE(FadeRecord()->masked);
    EXPECT_EQ(FadeRecord()->textureId, Context().GetTextureHandle(Context().GetWhiteTexture()));
}

TEST_F(FadeScreenProcessorTest, QuadIsRebuiltOnlyAfterAWindowResize)
{
    Effects().StartScreenFade(Color(0.0f, 0.0f, 0.0f, 1.0f), Color(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, Handle<ImageAsset>(),
                              false, false);
    RunFrame();
    RunFrame();
    // The first frame built the quad; the second is the one counted, since RunFrame empties the
    // list of uploads.
    EXPECT_EQ(UploadedVertices(), 0u);
    const size_t stageWidth = static_cast<size_t>(mRoot->GetProject()->GetStageWidth());

    // Gives the following change a later frame number than the quad's build, so that the change
    // can be recognised as newer.
    BeginChanges();
    mRoot->GetProject()->SetViewportSize(Vector2(300.0f, 200.0f));
    RunFrame();
    EXPECT_EQ(UploadedVertices(), 0u) << "a new stage size alone keeps the old quad";
    // Vertex 2 lies on the right edge, half a stage from the middle, so twice its x is the width
    // the quad was built for.
    EXPECT_EQ(static_cast<size_t>(2.0f * MeshVertices(mFadeId)[2].x), stageWidth);

    BeginChanges();
    mRoot->GetDevice()->SetWindowSize(Vector2(900.0f, 500.0f));
    RunFrame();
    EXPECT_GT(UploadedVertices(), 0u);
    // The resize makes the quad take up the stage size set earlier: 300 / 2 = 150.
    EXPECT_EQ(MeshVertices(mFadeId)[2].x, 150.0f);
    const Vector2 centre = mRoot->GetDevice()->GetViewportCenter();
    ASSERT_NE(FadeRecord(), nullptr);
    EXPECT_EQ(FadeRecord()->x, centre.x);
    EXPECT_EQ(FadeRecord()->y, centre.y);
    RunFrame();
    EXPECT_EQ(UploadedVertices(), 0u);
}
} // namespace
} // namespace Tvr
