#include "RenderHost.h"
#include "TestPicture.h"

#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ImageAsset.h"
#include "engine/core/ObjectTracker.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderImageAccess.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/setup/ImageRenderAccess.h"
#include "engine/setup/RegisterTypes.h"
#include "tests/support/Instances.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>

namespace Tvr
{
namespace
{
class RenderContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The kinds register once per process, the engine's own image table with them; the test's
        // table replaces it afterwards.
        RegisterTypes();
        TestPictures::Install();
        RenderHost::Install();
        mRoot = GetPlayerRoot(true, 0);
        ASSERT_TRUE(mRoot.Valid());
        mContext = mRoot->GetRenderContext();
        ASSERT_TRUE(mContext.Valid());
    }

    void TearDown() override
    {
        mContext.Clear();
        for (Handle<AppRoot>* root : {&mRoot, &mSecondRoot})
        {
            Tvr::Test::ReleaseInstance(*root);
        }
        EXPECT_TRUE(RenderContext::sSharedTextures.empty());
        RenderImageAccess::Reset();
        HostCallbacks::Reset();
    }

    Handle<RenderContext> SecondContext()
    {
        mSecondRoot = GetPlayerRoot(true, 1);
        return mSecondRoot->GetRenderContext();
    }

    // A run of count vertices whose x is value, registered under id the way builders do it.
    int Build(uint64_t id, int count, float value)
    {
        int offset = mContext->FindFreeVertexOffset(count);
        if (offset == -1)
        {
            offset = mContext->AllocateVerts(count);
        }
        for (int i = 0; i < count; ++i)
        {
            mContext->GetVertices()[offset + i].x = value;
        }
        mContext->RegisterMesh(id, offset, count);
        return offset;
    }

    Mesh Record(uint64_t id, int offset, int count, int layer = 0)
    {
        Mesh mesh;
        mesh.identifier = id;
        mesh.vertexOffset = offset;
        mesh.vertexCount = count;
        mesh.layer = layer;
        return mesh;
    }

    Handle<TestPicture> Picture(int pool, unsigned char value, int size = 4, bool mips = false)
    {
        Handle<TestPicture> picture(ObjectTracker::CreateObject<TestPicture>(pool));
        picture->Fill(size, size, value, mips);
        return picture;
    }

    RenderHost& Host() { return RenderHost::Get(); }
    // A host call as recorded for the first context.
    std::string P(const char* call) const { return std::string(call) + " " + std::to_string(mRoot->GetPool()); }

    Handle<AppRoot> mRoot;
    Handle<AppRoot> mSecondRoot;
    Handle<RenderContext> mContext;
};

TEST_F(RenderContextTest, RunsAreReusedAtExactSizeOldestFirstAndTheArrayShrinksOnlyAtItsEnd)
{
    EXPECT_EQ(Build(1, 6, 1.0f), 0);
    EXPECT_EQ(Build(2, 4, 2.0f), 6);
    EXPECT_EQ(Build(3, 6, 3.0f), 10);

    // The same offset and count keeps the run.
    mContext->RegisterMesh(1, 0, 6);
    EXPECT_EQ(mContext->GetVertexOffsetForMesh(1), 0);
    EXPECT_TRUE(mContext->GetFreeList().empty());

    // A new count in the middle of the array frees the old run.
    const int moved = mContext->AllocateVerts(5);
    mContext->RegisterMesh(2, moved, 5);
    ASSERT_EQ(mContext->GetFreeList().size(), 1u);
    EXPECT_EQ(mContext->GetFreeList()[0].offset, 6);
    EXPECT_EQ(mContext->GetFreeList()[0].count, 4);
    EXPECT_EQ(mContext->GetVertexCount(), 21);

    // The last run shrinks the array instead.
    mContext->DiscardMesh(2);
    EXPECT_EQ(mContext->GetVertexCount(), 16);
    EXPECT_EQ(mContext->GetVertexOffsetForMesh(2), -1);
    EXPECT_EQ(mContext->GetVertexCountForMesh(2), 0);

    mContext->DiscardMesh(1);
    mContext->DiscardMesh(3);
    // Run 3 was last: the array shrinks to 10, and run 1 waits in the free list after the 4-run.
    EXPECT_EQ(mContext->GetVertexCount(), 10);
    ASSERT_EQ(mContext->GetFreeList().size(), 2u);
    EXPECT_EQ(mContext->FindFreeVertexOffset(8), -1);
    EXPECT_EQ(mContext->FindFreeVertexOffset(6), 0);
    ASSERT_EQ(mContext->GetFreeList().size(), 1u);
    EXPECT_EQ(mContext->GetFreeList()[0].count, 4);

    // Two free runs of one size: the one given back first is taken first.
    Build(4, 3, 4.0f);
    Build(5, 3, 5.0f);
    Build(6, 1, 6.0f);
    mContext->DiscardMesh(5);
    mContext->DiscardMesh(4);
    EXPECT_EQ(mContext->FindFreeVertexOffset(3), 13);
    EXPECT_EQ(mContext->FindFreeVertexOffset(3), 10);
}

TEST_F(RenderContextTest, DiscardingAnUnregisteredIdentifierChangesNothing)
{
    Build(1, 6, 1.0f);
    Build(2, 6, 2.0f);
    mContext->DiscardMesh(1);
    const std::vector<RenderContext::Vertex> before = mContext->GetVertexArray();
    mContext->DiscardMesh(99);
    mContext->DiscardMesh(1);
    EXPECT_EQ(mContext->GetVertexCount(), static_cast<int>(before.size()));
    EXPECT_EQ(mContext->GetFreeList().size(), 1u);
    EXPECT_EQ(mContext->GetVertexOffsetForMesh(2), 6);
}

// Meshes of bit-identical vertices hold one run; it is written and sent once, outlives every user but the
// last, and never becomes a free block while one still draws from it.
TEST_F(RenderContextTest, MeshesOfTheSameVerticesShareOneRunUntilTheLastLetsItGo)
{
    const auto vertices = [](float x)
    {
        std::vector<RenderContext::Vertex> list(6);
        for (size_t i = 0; i < list.size(); ++i)
        {
            list[i].x = x;
            list[i].u = static_cast<float>(i);
        }
        return list;
    };
    const std::vector<RenderContext::Vertex> a = vertices(1.0f);
    const std::vector<RenderContext::Vertex> b = vertices(2.0f);
    auto send = [&]()
    {
        mContext->StartFrame();
        Host().uploads.clear();
        mContext->SubmitFrame();
        return Host().uploads.empty() ? size_t{0} : Host().uploads[0].vertices.size();
    };

    EXPECT_EQ(mContext->RegisterSharedMesh(1, a.data(), 6), 0);
    EXPECT_EQ(mContext->RegisterSharedMesh(2, a.data(), 6), 0);
    EXPECT_EQ(mContext->RegisterSharedMesh(3, b.data(), 6), 6);
    EXPECT_EQ(mContext->GetVertexCount(), 12);
    EXPECT_TRUE(mContext->IsMeshShared(2));
    EXPECT_EQ(mContext->GetVertexCountForMesh(2), 6);
    EXPECT_EQ(send(), 12u);

    // Joining a run that is there already, or registering the same vertices again, sends nothing.
    const uint64_t revision = mContext->GetMeshRevision();
    EXPECT_EQ(mContext->RegisterSharedMesh(1, a.data(), 6), 0);
    EXPECT_EQ(mContext->GetMeshRevision(), revision);
    EXPECT_EQ(mContext->RegisterSharedMesh(4, b.data(), 6), 6);
    EXPECT_EQ(send(), 0u);

    // The run of a stays while mesh 2 draws from it; the last user frees it, and a block of a mesh's own
    // may take the place then, not before.
    mContext->DiscardMesh(1);
    EXPECT_TRUE(mContext->GetFreeList().empty());
    EXPECT_EQ(mContext->RegisterSharedMesh(2, b.data(), 6), 6);
    ASSERT_EQ(mContext->GetFreeList().size(), 1u);
    EXPECT_EQ(Build(5, 6, 9.0f), 0);
    EXPECT_EQ(mContext->GetVertexArray()[6].x, 2.0f);
    // New vertices for the freed place are a new shared run, sent as such.
    EXPECT_EQ(mContext->RegisterSharedMesh(6, a.data(), 6), 12);
    EXPECT_GT(send(), 0u);

    // A mesh that names its shared run as its own keeps it when it was the last user ...
    mContext->DiscardMesh(3);
    mContext->DiscardMesh(4);
    mContext->RegisterMesh(2, 6, 6);
    EXPECT_FALSE(mContext->IsMeshShared(2));
    EXPECT_EQ(mContext->RegisterSharedMesh(7, b.data(), 6), 18) << "the run is no longer shared";
    mContext->DiscardMesh(2);
    ASSERT_EQ(mContext->GetFreeList().size(), 1u);
    EXPECT_EQ(mContext->GetFreeList()[0].offset, 6);
    // ... and a last run given back shrinks the array, as any other.
    mContext->DiscardMesh(7);
    EXPECT_EQ(mContext->GetVertexCount(), 18);
    // Nothing to share: the mesh is registered empty.
    EXPECT_EQ(mContext->RegisterSharedMesh(8, nullptr, 0), -1);
    EXPECT_EQ(mContext->GetVertexCountForMesh(8), 0);
}

TEST_F(RenderContextTest, SubmissionSendsTheChangedSpanBeforeTheRecordsAndFlagsChangedRuns)
{
    Build(1, 6, 1.0f);
    Build(2, 6, 2.0f);
    Build(3, 6, 3.0f);
    auto frame = [&]()
    {
        mContext->StartFrame();
        for (uint64_t id : {1u, 2u, 3u})
        {
            mContext->DrawMesh(Record(id, mContext->GetVertexOffsetForMesh(id), 6));
        }
        Host().calls.clear();
        Host().uploads.clear();
        mContext->SubmitFrame();
        std::vector<bool> changed;
        for (const Mesh& mesh : Host().frames.back())
        {
            changed.push_back(mesh.verticesChanged);
        }
        return changed;
    };

    // After an allocation: the whole array, every run changed.
    EXPECT_EQ(frame(), (std::vector<bool>{true, true, true}));
    ASSERT_EQ(Host().uploads.size(), 1u);
    EXPECT_EQ(Host().uploads[0].firstVertex, 0);
    EXPECT_EQ(Host().uploads[0].vertices.size(), 18u);
    EXPECT_EQ(Host().calls, (std::vector<std::string>{P("vertices"), P("draw")}));
    EXPECT_EQ(Host().frameVertexBytes.back(), 18 * 32);

    // One run rewritten in place: only its span.
    mContext->GetVertices()[6].x = 20.0f;
    mContext->MarkVertexRangeChanged(6, 6);
    EXPECT_EQ(frame(), (std::vector<bool>{false, true, false}));
    ASSERT_EQ(Host().uploads.size(), 1u);
    EXPECT_EQ(Host().uploads[0].firstVertex, 6);
    ASSERT_EQ(Host().uploads[0].vertices.size(), 6u);
    EXPECT_EQ(Host().uploads[0].vertices[0].x, 20.0f);

    // Two ranges: one upload over the span between them; flags follow the ranges themselves.
    mContext->MarkVertexRangeChanged(0, 1);
    mContext->MarkVertexRangeChanged(12, 2);
    mContext->MarkVertexRangeChanged(3, 0);
    EXPECT_EQ(frame(), (std::vector<bool>{true, false, true}));
    ASSERT_EQ(Host().uploads.size(), 1u);
    EXPECT_EQ(Host().uploads[0].firstVertex, 0);
    EXPECT_EQ(Host().uploads[0].vertices.size(), 14u);

    // Nothing changed: no upload at all.
    EXPECT_EQ(frame(), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(Host().uploads.empty());

    // Registering again with the same run still marks it.
    mContext->RegisterMesh(3, 12, 6);
    EXPECT_EQ(frame(), (std::vector<bool>{false, false, true}));
}

TEST_F(RenderContextTest, ChangedFlagsFollowEveryRangeWhateverItsPlace)
{
    // Runs of 1 to 70 vertices across word edges, ranges marked at random: a run is flagged exactly when
    // some range overlaps it.
    std::mt19937 random(5);
    std::vector<std::pair<int, int>> runs;
    for (uint64_t id = 0; id < 300; ++id)
    {
        const int count = 1 + static_cast<int>(random() % 70);
        runs.emplace_back(Build(id, count, 0.0f), count);
    }
    for (int round = 0; round < 20; ++round)
    {
        mContext->SubmitFrame();
        std::vector<std::pair<int, int>> ranges;
        for (int k = 0; k < 1 + round; ++k)
        {
            const int start = static_cast<int>(random() % static_cast<unsigned>(mContext->GetVertexCount()));
            const int count = 1 + static_cast<int>(random() % 90);
            mContext->MarkVertexRangeChanged(start, count);
            ranges.emplace_back(start, start + count);
        }
        mContext->StartFrame();
        for (uint64_t id = 0; id < runs.size(); ++id)
        {
            mContext->DrawMesh(Record(id, runs[id].first, runs[id].second));
        }
        mContext->SubmitFrame();
        for (const Mesh& mesh : Host().frames.back())
        {
            bool expected = false;
            for (const auto& [start, end] : ranges)
            {
                expected = expected || (start < mesh.vertexOffset + mesh.vertexCount && mesh.vertexOffset < end);
            }
            ASSERT_EQ(mesh.verticesChanged, expected) << "round " << round << ", run " << mesh.identifier;
        }
    }
}

TEST_F(RenderContextTest, AnEmptyFrameStillDrawsAfterSendingPendingVertices)
{
    Build(1, 6, 1.0f);
    mContext->SubmitFrame();
    mContext->MarkVertexRangeChanged(2, 2);
    Host().calls.clear();
    mContext->StartFrame();
    mContext->DrawMesh(Record(1, 0, 0));
    mContext->DrawMesh(Record(1, 0, -3));
    mContext->SubmitFrame();
    EXPECT_EQ(Host().calls, (std::vector<std::string>{P("vertices"), P("draw")}));
    EXPECT_TRUE(Host().frames.back().empty());
    EXPECT_EQ(Host().frameVertexBytes.back(), 0);
    EXPECT_EQ(Host().uploads.back().firstVertex, 2);
}

TEST_F(RenderContextTest, WithoutADrawCallbackChangesWaitForALaterSubmission)
{
    Build(1, 6, 1.0f);
    Build(2, 6, 2.0f);
    RenderContext::SetDrawMeshesCallback(nullptr);
    // However many frames go undrawn, what they changed reaches the first drawn one.
    for (int i = 0; i < 1000; ++i)
    {
        mContext->MarkVertexRangeChanged(0, 6);
        mContext->SubmitFrame();
    }
    EXPECT_TRUE(Host().uploads.empty());
    RenderHost::Install();
    mContext->DrawMesh(Record(1, 0, 6));
    mContext->SubmitFrame();
    ASSERT_EQ(Host().uploads.size(), 1u);
    EXPECT_EQ(Host().uploads[0].vertices.size(), 12u);
    EXPECT_TRUE(Host().frames.back()[0].verticesChanged);
}

TEST_F(RenderContextTest, RecordsSortStablyByLayerThenClipCaptureClipDrawOutline)
{
    auto command = [&](RenderCommands value, uint64_t id, int layer)
    { return Record(id, static_cast<int>(value), 1, layer); };
    mContext->DrawMesh(Record(1, 0, 6, 1));
    mContext->DrawMesh(command(RenderCommands::ClipDraw, 2, 1));
    mContext->DrawMesh(command(RenderCommands::ClipCapture, 3, 1));
    mContext->DrawMesh(command(RenderCommands::Outline, 4, 1));
    mContext->DrawMesh(command(RenderCommands::Particles, 5, 1));
    mContext->DrawMesh(Record(6, 0, 6, 0));
    mContext->DrawMesh(command(RenderCommands::Bloom, 7, 1));
    mContext->DrawMesh(command(RenderCommands::OutlineLayer, 8, 1));
    mContext->DrawMesh(command(RenderCommands::Outline, 9, 0));
    mContext->DrawMesh(Record(10, 0, 6, -5));
    mContext->SubmitFrame();
    std::vector<uint64_t> order;
    for (const Mesh& mesh : Host().frames.back())
    {
        order.push_back(mesh.identifier);
    }
    EXPECT_EQ(order, (std::vector<uint64_t>{10, 9, 6, 3, 2, 4, 1, 5, 7, 8}));

    // Many records: the order is (layer, priority, queue position), whatever the mix.
    std::mt19937 random(17);
    const int values[] = {0, -1, -2, -12, -13, -14, -15, -16, -17, -18, -30};
    std::vector<std::tuple<int, int, uint64_t>> expected;
    mContext->StartFrame();
    for (uint64_t id = 0; id < 2000; ++id)
    {
        const int value = values[random() % std::size(values)];
        // Layers far apart and of both signs: every byte of the key takes part in the order.
        const int layers[] = {-70000, -5, 0, 3, 300, 70000, 2100000000, 2};
        const int layer = layers[random() % std::size(layers)];
        mContext->DrawMesh(Record(id, value, 1, layer));
        const int priority = value == -12 ? -3 : value == -13 ? -2 : value == -15 ? -1 : 0;
        expected.emplace_back(layer, priority, id);
    }
    std::sort(expected.begin(), expected.end());
    std::vector<Mesh> byMeshSort = mContext->GetDrawList();
    std::stable_sort(byMeshSort.begin(), byMeshSort.end(), MeshSort);
    mContext->SubmitFrame();
    const std::vector<Mesh>& sorted = Host().frames.back();
    ASSERT_EQ(sorted.size(), expected.size());
    for (size_t i = 0; i < sorted.size(); ++i)
    {
        ASSERT_EQ(sorted[i].identifier, std::get<2>(expected[i])) << i;
        ASSERT_EQ(byMeshSort[i].identifier, std::get<2>(expected[i])) << i;
    }
    // Sorted once, the list stays sorted when submitted again and when more is queued in order.
    mContext->SubmitFrame();
    EXPECT_EQ(Host().frames.back().front().identifier, std::get<2>(expected.front()));
    mContext->DrawMesh(Record(5000, 0, 1, 2100000001));
    mContext->SubmitFrame();
    EXPECT_EQ(Host().frames.back().back().identifier, 5000u);
    // A record out of order after that sorts the whole list again.
    mContext->DrawMesh(Record(5001, 0, 1, -80000));
    mContext->SubmitFrame();
    EXPECT_EQ(Host().frames.back().front().identifier, 5001u);
    EXPECT_EQ(Host().frames.back().back().identifier, 5000u);

    // A frame queued in order up to its last record.
    mContext->StartFrame();
    for (uint64_t id = 0; id < 100; ++id)
    {
        mContext->DrawMesh(Record(id, 0, 1, id == 99 ? -1 : static_cast<int>(id)));
    }
    mContext->SubmitFrame();
    EXPECT_EQ(Host().frames.back().front().identifier, 99u);
    EXPECT_EQ(Host().frames.back()[1].identifier, 0u);
    EXPECT_EQ(Host().frames.back().back().identifier, 98u);
}

TEST_F(RenderContextTest, BuiltInImagesAreMadeOnceAndTakenFromTheAssetDatabase)
{
    auto picture = [](const HandleBase& image) { return TestPictures::As(image); };
    ASSERT_NE(picture(mContext->GetWhiteTexture()), nullptr);
    for (const HandleBase* image : {&mContext->GetWhiteTexture(), &mContext->GetErrorTexture()})
    {
        const TestPicture::Level& level = picture(*image)->mLevels[0];
        EXPECT_EQ(level.width, 8);
        EXPECT_EQ(level.height, 8);
        EXPECT_TRUE(std::all_of(level.pixels.begin(), level.pixels.end(), [](unsigned char b) { return b == 255; }));
    }
    const TestPicture::Level& dot = picture(mContext->GetSoftDotTexture())->mLevels[0];
    ASSERT_EQ(dot.width, 32);
    ASSERT_EQ(dot.pixels.size(), 32u * 32u * 4u);
    auto alpha = [&](int column, int row) { return dot.pixels[static_cast<size_t>(row * 32 + column) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(31, 31), 0);
    // Centre pixel: distance sqrt(0.5) from (16, 16).
    EXPECT_EQ(alpha(15, 15), static_cast<int>(255.0 * std::pow(1.0 - std::sqrt(0.5) / 16.0, 2.0)));
    EXPECT_EQ(alpha(16, 16), alpha(15, 15));
    // Distance 8 from the centre along a row: a quarter.
    EXPECT_EQ(alpha(7, 15), alpha(24, 15));
    EXPECT_NEAR(alpha(8, 15), 255.0 * std::pow(1.0 - std::hypot(7.5, 0.5) / 16.0, 2.0), 1.0);
    for (size_t i = 0; i < dot.pixels.size(); i += 4)
    {
        ASSERT_EQ(dot.pixels[i], 255);
        ASSERT_EQ(dot.pixels[i + 2], 255);
    }

    // A further context of the same instance uses the images the asset database already holds.
    Handle<RenderContext> another(ObjectTracker::CreateObject<RenderContext>(mRoot->GetPool()));
    EXPECT_TRUE(another->GetWhiteTexture().Equal(mContext->GetWhiteTexture()));
    EXPECT_TRUE(another->GetSoftDotTexture().Equal(mContext->GetSoftDotTexture()));
    EXPECT_TRUE(mRoot->GetAssetDatabase()->GetAsset("Error").Equal(mContext->GetErrorTexture()));
}

TEST_F(RenderContextTest, OneTextureServesTwoContextsAndIsReleasedOnTheSecondReset)
{
    Handle<RenderContext> second = SecondContext();
    Handle<TestPicture> picture = Picture(mRoot->GetPool(), 7);
    const int texture = mContext->GetTextureHandle(picture);
    EXPECT_EQ(second->GetTextureHandle(picture), texture);
    EXPECT_EQ(mContext->GetTextureHandle(picture), texture);
    ASSERT_EQ(Host().textureUploads.size(), 1u);
    EXPECT_EQ(Host().textureUploads[0].firstByte, 7);
    EXPECT_EQ(RenderContext::sSharedTextures.at(picture.GetUniqueID()).refCount, 2);

    mContext->Reset();
    EXPECT_TRUE(Host().releases.empty());
    second->Reset();
    EXPECT_EQ(Host().releases, std::vector<int>{texture});
    EXPECT_EQ(RenderContext::sSharedTextures.count(picture.GetUniqueID()), 0u);

    // Used again after the release: a new upload.
    EXPECT_NE(second->GetTextureHandle(picture), -1);
    EXPECT_EQ(Host().textureUploads.size(), 2u);
    second->Reset();
}

TEST_F(RenderContextTest, AnImageStillLoadingDrawsWithTheErrorTextureUntilItHasLoaded)
{
    Handle<TestPicture> picture = Picture(mRoot->GetPool(), 9);
    picture->mLoaded = false;
    const int error = mContext->GetTextureHandle(mContext->GetErrorTexture());
    EXPECT_EQ(mContext->GetTextureHandle(picture), error);
    EXPECT_EQ(RenderContext::sSharedTextures.count(picture.GetUniqueID()), 0u);
    picture->mLoaded = true;
    const int texture = mContext->GetTextureHandle(picture);
    EXPECT_NE(texture, error);
    EXPECT_EQ(Host().textureUploads.back().firstByte, 9);
    // Not an image at all, or no handle: the error texture.
    EXPECT_EQ(mContext->GetTextureHandle(HandleBase()), error);
    EXPECT_EQ(mContext->GetTextureHandle(mRoot->GetSceneManager()), error);
}

TEST_F(RenderContextTest, ChangedPixelsAreSentAgainIntoTheSameTextureLevelByLevel)
{
    Handle<TestPicture> picture = Picture(mRoot->GetPool(), 1, 4, true);
    const int texture = mContext->GetTextureHandle(picture);
    ASSERT_EQ(picture->mLevels.size(), 3u);
    EXPECT_TRUE(Host().textureUploads.back().hasMipMaps);
    ASSERT_EQ(Host().textureUpdates.size(), 2u);
    EXPECT_EQ(Host().textureUpdates[0].level, 1);
    EXPECT_EQ(Host().textureUpdates[1].width, 1);

    Host().textureUpdates.clear();
    EXPECT_EQ(mContext->GetTextureHandle(picture), texture);
    EXPECT_TRUE(Host().textureUpdates.empty());

    picture->Fill(4, 4, 5, true);
    EXPECT_EQ(mContext->GetTextureHandle(picture), texture);
    ASSERT_EQ(Host().textureUpdates.size(), 3u);
    for (int level = 0; level < 3; ++level)
    {
        EXPECT_EQ(Host().textureUpdates[static_cast<size_t>(level)].texture, texture);
        EXPECT_EQ(Host().textureUpdates[static_cast<size_t>(level)].level, level);
        EXPECT_EQ(Host().textureUpdates[static_cast<size_t>(level)].firstByte, 5);
        EXPECT_TRUE(Host().textureUpdates[static_cast<size_t>(level)].hasMipMaps);
    }
    EXPECT_EQ(Host().textureUploads.size(), 1u);

    // A load-failure placeholder sends level 0 only, without mip maps; dirty mip levels alone re-send.
    Host().textureUpdates.clear();
    picture->mPlaceholder = true;
    picture->mMipsDirty = true;
    mContext->GetTextureHandle(picture);
    ASSERT_EQ(Host().textureUpdates.size(), 1u);
    EXPECT_FALSE(Host().textureUpdates[0].hasMipMaps);
}

TEST_F(RenderContextTest, WithoutATextureTheAnswerIsMinusOne)
{
    Handle<TestPicture> picture = Picture(mRoot->GetPool(), 3);
    RenderContext::SetUploadCallback(nullptr);
    EXPECT_EQ(mContext->GetTextureHandle(picture), -1);
    RenderContext::SetUploadCallback([](int, const unsigned char*, int, int, int, bool) { return -1; });
    EXPECT_EQ(mContext->GetTextureHandle(picture), -1);
    mContext->Reset();
}

// Identifiers are pool and slot: a slot freed by a destroyed image may be taken by the next object. The
// shared table must never hand the old texture to such a newcomer.
TEST_F(RenderContextTest, ADestroyedImageNeverLendsItsTextureToANewImage)
{
    Handle<RenderContext> second = SecondContext();
    const int pool = mRoot->GetPool();
    Handle<TestPicture> old = Picture(pool, 11);
    const uint64_t oldIdentifier = old.GetUniqueID();
    const int oldTexture = mContext->GetTextureHandle(old);
    old.Clear();

    // While the texture stands, the image and its identifier stay taken.
    Handle<TestPicture> newcomer = Picture(pool, 22);
    EXPECT_NE(newcomer.GetUniqueID(), oldIdentifier);
    const int texture = second->GetTextureHandle(newcomer);
    EXPECT_NE(texture, oldTexture);
    EXPECT_EQ(Host().textureUploads.back().firstByte, 22);

    // Once every context let go, the identifier may come back, and then with a fresh upload.
    mContext->Reset();
    EXPECT_EQ(Host().releases, std::vector<int>{oldTexture});
    std::vector<Handle<TestPicture>> later;
    for (int i = 0; i < 4; ++i)
    {
        later.push_back(Picture(pool, static_cast<unsigned char>(30 + i)));
        const size_t uploads = Host().textureUploads.size();
        EXPECT_NE(second->GetTextureHandle(later.back()), oldTexture);
        EXPECT_EQ(Host().textureUploads.size(), uploads + 1);
        EXPECT_EQ(Host().textureUploads.back().firstByte, 30 + i);
    }
    second->Reset();
}

TEST_F(RenderContextTest, ResetDropsGeometryAndTexturesAndTheNextSubmissionSendsEverything)
{
    Build(1, 6, 1.0f);
    Build(2, 6, 2.0f);
    mContext->DiscardMesh(1);
    mContext->GetTextureHandle(mContext->GetWhiteTexture());
    mContext->SubmitFrame();
    Host().calls.clear();

    mContext->Reset();
    EXPECT_EQ(Host().calls, std::vector<std::string>{P("clear")});
    EXPECT_EQ(Host().releases.size(), 1u);
    EXPECT_EQ(mContext->GetVertexCount(), 0);
    EXPECT_TRUE(mContext->GetFreeList().empty());
    EXPECT_EQ(mContext->GetVertexOffsetForMesh(2), -1);
    EXPECT_TRUE(mContext->GetWhiteTexture().Valid());

    Build(3, 6, 3.0f);
    mContext->MarkVertexRangeChanged(0, 1);
    mContext->DrawMesh(Record(3, 0, 6));
    mContext->SubmitFrame();
    ASSERT_EQ(Host().uploads.size(), 2u);
    EXPECT_EQ(Host().uploads.back().vertices.size(), 6u);
    EXPECT_TRUE(Host().frames.back()[0].verticesChanged);
}

TEST_F(RenderContextTest, TheHostHearsOfEachContextsCreationAndDestruction)
{
    Handle<RenderContext> second = SecondContext();
    const std::string created = "created " + std::to_string(mSecondRoot->GetPool());
    EXPECT_NE(std::find(Host().calls.begin(), Host().calls.end(), created), Host().calls.end());
    const int pool = mSecondRoot->GetPool();
    second.Clear();
    Tvr::Test::ReleaseInstance(mSecondRoot);
    const std::vector<std::string> tail(Host().calls.end() - 2, Host().calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"clear " + std::to_string(pool), "destroyed " + std::to_string(pool)}));
}

} // namespace

TEST_F(RenderContextTest, EngineImageAssetsAreTheBuiltInImagesAndBecomeTextures)
{
    InstallImageRenderAccess();
    Handle<RenderContext> context = SecondContext();
    Handle<AssetDatabase> database = mSecondRoot->GetAssetDatabase();
    const std::tuple<const char*, int, unsigned char> builtIns[] = {
        {"White", 8, 255}, {"Error", 8, 255}, {"SoftDot", 32, 255}};
    for (const auto& [name, size, red] : builtIns)
    {
        SCOPED_TRACE(name);
        Handle<ImageAsset> image = database->GetAsset<ImageAsset>(name);
        ASSERT_TRUE(image.Valid());
        ASSERT_FALSE(image->GetLevels().empty());
        EXPECT_EQ(image->GetLevels()[0].width, size);
        EXPECT_EQ(image->GetLevels()[0].height, size);
        EXPECT_EQ(image->GetLevels()[0].channels, 4);
        EXPECT_EQ(image->GetLevels()[0].pixels[0], red);
    }

    Handle<ImageAsset> picture = database->CreateAsset<ImageAsset>("hero.png");
    uint8_t* pixels = new uint8_t[4 * 4 * 4];
    std::fill(pixels, pixels + 4 * 4 * 4, static_cast<uint8_t>(42));
    picture->SetRawData(pixels, 4, 4, 4);
    const size_t uploadsBefore = Host().textureUploads.size();
    const int texture = context->GetTextureHandle(picture);
    EXPECT_NE(texture, context->GetTextureHandle(context->GetErrorTexture()));
    ASSERT_GT(Host().textureUploads.size(), uploadsBefore);
    EXPECT_EQ(Host().textureUploads[uploadsBefore].width, 4);
    EXPECT_EQ(Host().textureUploads[uploadsBefore].firstByte, 42);
    EXPECT_FALSE(picture->NeedsUpload());
    // Sent once: asking again uploads nothing new.
    const size_t uploadsAfter = Host().textureUploads.size();
    EXPECT_EQ(context->GetTextureHandle(picture), texture);
    EXPECT_EQ(Host().textureUploads.size(), uploadsAfter);
    context->Reset();
}
} // namespace Tvr
