// The pointer marker of the debug tools, switched and fed through the host interface as a player host
// does, drawn by the real processor into the real render context.
#include "engine/processors/DebugRenderMousePositionProcessor.h"

#include "engine/app/AppRoot.h"
#include "engine/core/ObjectTracker.h"
#include "engine/game/InputManager.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/Scene.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/setup/HostInterface.h"
#include "tests/render/RenderHost.h"
#include "tests/support/Instances.h"
#include "tests/support/SceneBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Tvr::Test
{
namespace
{
// The marker is recognised by this layer alone, so nothing else in these scenes may be drawn on
// it, or the record counts below would be wrong.
constexpr int32_t kOverlay = 2100000000;

// Holds a player root with a current scene and that scene's own marker processor. Tests switch the
// tools through the host interface and read the result both from the frames handed to the host and
// from the render context.
class DebugMarkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The host callbacks are installed before the root exists, and the root's pool is made
        // current before the scene is created.
        RenderHost::Install();
        mRoot = GetPlayerRoot(true, 0);
        ASSERT_TRUE(mRoot.Valid());
        PushCurrentPool(mRoot->GetPool());
        mScene = MakeCurrentScene(mRoot);
        ASSERT_TRUE(mScene.Valid());
        mMarker = mScene->FindProcessor<DebugRenderMousePositionProcessor>();
        ASSERT_TRUE(mMarker.Valid());
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the handles let go of the scene's objects first, then the pool
        // is popped and the root released. The callbacks are reset last, so they are still in
        // place while the root goes.
        mMarker.Clear();
        mScene.Clear();
        PopCurrentPool();
        ReleaseInstance(mRoot);
        HostCallbacks::Reset();
    }

    // The records of the last frame the host was handed that lie on the overlay layer.
    static std::vector<Mesh> OverlayRecords()
    {
        std::vector<Mesh> overlay;
        // Calling back() on an empty list is undefined, so before the first frame the result is
        // simply empty. The records are copied, which keeps a result usable after later frames.
        if (!RenderHost::Get().frames.empty())
        {
            for (const Mesh& mesh : RenderHost::Get().frames.back())
            {
                if (mesh.layer == kOverlay)
                {
                    overlay.push_back(mesh);
                }
            }
        }
        return overlay;
    }

    // The block is stored under the processor's unique ID. The offset is -1 until the block exists
    // and must stay the same once it does.
    int MarkerOffset() const { return mRoot->GetRenderContext()->GetVertexOffsetForMesh(mMarker->GetUniqueID()); }

    Handle<AppRoot> mRoot;
    Handle<Scene> mScene;
    Handle<DebugRenderMousePositionProcessor> mMarker;
};

TEST_F(DebugMarkerTest, DrawsAHalfTransparentMagentaSquareAtThePointerOnlyWhileTheToolsAreOn)
{
    // The pointer is moved and two frames run with the tools off, so the missing marker cannot be
    // put down to a missing pointer event or frame.
    MouseMovedEvent(300.0f, 200.0f, 0.0f, 0.0f);
    RunFrame();
    RunFrame();
    EXPECT_EQ(MarkerOffset(), -1) << "no block before the tools are first switched on";
    EXPECT_TRUE(OverlayRecords().empty());

    EnableDebugTools(true);
    MouseMovedEvent(320.0f, 180.0f, 20.0f, -20.0f);
    RunFrame();
    const Handle<RenderContext> render = mRoot->GetRenderContext();
    const int offset = MarkerOffset();
    // Must stop the test on failure, since the offset indexes the vertex array in the loop below.
    ASSERT_GE(offset, 0);
    ASSERT_EQ(render->GetVertexCountForMesh(mMarker->GetUniqueID()), 6);
    for (int i = 0; i < 6; ++i)
    {
        const RenderContext::Vertex& vertex = render->GetVertexArray()[static_cast<size_t>(offset + i)];
        // Every vertex has to be a corner of a square of 20 by 20 units around the origin. Signs
        // are dropped, so the order of the corners is left open.
        EXPECT_EQ(std::abs(vertex.x), 10.0f);
        EXPECT_EQ(std::abs(vertex.y), 10.0f);
    }
    const std::vector<Mesh> overlay = OverlayRecords();
    ASSERT_EQ(overlay.size(), 1u);
    const Mesh& marker = overlay.front();
    // The marker is compared with the input manager's position and not with the 320 and 180 sent
    // by the host, so the test does not depend on how host coordinates are converted.
    const Vector2 pointer = mRoot->GetInputManager()->GetMousePosition();
    EXPECT_EQ(marker.vertexOffset, offset);
    EXPECT_EQ(marker.vertexCount, 6);
    // A white texture leaves the tint as the visible colour. The equality would also hold for two
    // negative handles, which is why the next check is needed.
    EXPECT_EQ(marker.textureId, render->GetTextureHandle(render->GetWhiteTexture()));
    EXPECT_GE(marker.textureId, 0);
    EXPECT_EQ(marker.x, pointer.x);
    EXPECT_EQ(marker.y, pointer.y);
    EXPECT_EQ(marker.scaleX, 1.0f);
    EXPECT_EQ(marker.scaleY, 1.0f);
    EXPECT_EQ(marker.rotation, 0.0f);
    EXPECT_TRUE(marker.tint.Equal(Color(1.0f, 0.0f, 1.0f, 0.5f)));
    EXPECT_EQ(std::vector<float>(marker.parameters, marker.parameters + 4),
              (std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(marker.identifier, 0u);
    EXPECT_FALSE(marker.masked || marker.ignoreZoom || marker.ignorePan);
    EXPECT_EQ(marker.blendMode, 1);
    EXPECT_EQ(marker.filter, 0);
    EXPECT_TRUE(marker.verticesChanged) << "the new block goes to the host with the frame that first draws it";

    // Off: nothing queued, the block kept; on again: the same block, the vertex array no longer.
    EnableDebugTools(false);
    RunFrame();
    EXPECT_TRUE(OverlayRecords().empty());
    EXPECT_EQ(MarkerOffset(), offset);
    // Taken while the tools are off, to show below that switching them on again adds no second
    // block.
    const int vertices = render->GetVertexCount();
    EnableDebugTools(true);
    MouseMovedEvent(100.0f, 100.0f, 0.0f, 0.0f);
    RunFrame();
    ASSERT_EQ(OverlayRecords().size(), 1u);
    EXPECT_EQ(OverlayRecords().front().vertexOffset, offset);
    EXPECT_EQ(OverlayRecords().front().x, mRoot->GetInputManager()->GetMousePosition().x);
    // The host already has the block. The marker's new place is carried by x and y of the record,
    // so no vertex changes.
    EXPECT_FALSE(OverlayRecords().front().verticesChanged);
    EXPECT_EQ(render->GetVertexCount(), vertices);
}

TEST_F(DebugMarkerTest, ASceneThatIsNotCurrentDrawsNoMarker)
{
    // The switch of a scene that is not the current one does not count, and neither does the running
    // scene's own switch while no scene is current.
    Handle<Scene> other(ObjectTracker::CreateObject<Scene>(mRoot->GetPool()));
    // This scene shares the root and its pool but is never made current; its own switch is on and
    // its frame is run directly.
    other->SetDebugToolsEnabled(true);
    other->RunFrame();
    EXPECT_EQ(mRoot->GetRenderContext()->GetVertexOffsetForMesh(
                  other->FindProcessor<DebugRenderMousePositionProcessor>()->GetUniqueID()),
              -1);
    EXPECT_TRUE(OverlayRecords().empty());

    // A second root that is given no current scene, which covers the other half of the rule.
    Handle<AppRoot> bare = GetPlayerRoot(true, 1);
    ASSERT_TRUE(bare.Valid());
    Handle<Scene> lone(ObjectTracker::CreateObject<Scene>(bare->GetPool()));
    lone->SetDebugToolsEnabled(true);
    lone->RunFrame();
    EXPECT_EQ(bare->GetRenderContext()->GetVertexOffsetForMesh(
                  lone->FindProcessor<DebugRenderMousePositionProcessor>()->GetUniqueID()),
              -1);
    // Read from the context because only the scene's frame was run here, not one of the host's.
    EXPECT_TRUE(bare->GetRenderContext()->GetDrawList().empty());
    // The scene was created in this root's pool, so its handle is dropped before the root is
    // released.
    lone.Clear();
    ReleaseInstance(bare);
}
} // namespace
} // namespace Tvr::Test
