#pragma once
// What the drawing-processor suites share: an engine instance with a current scene whose frames run
// through Scene::RunFrame into a recording host, and small images and objects to draw.

#include "engine/app/AppRoot.h"
#include "engine/assets/ImageAsset.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/setup/RegisterTypes.h"
#include "tests/render/RenderHost.h"
#include "tests/support/Instances.h"
#include "tests/support/SceneBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Tvr::Test
{
class DrawingFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTypes();
        RenderHost::Install();
        Use(GetPlayerRoot(true, 0));
    }

    void TearDown() override
    {
        mScene.Clear();
        ReleaseInstance(mRoot);
        HostCallbacks::Reset();
    }

    void Use(const Handle<AppRoot>& root)
    {
        mScene.Clear();
        if (!mRoot.Equal(root))
        {
            ReleaseInstance(mRoot);
        }
        mRoot = root;
        ASSERT_TRUE(mRoot.Valid());
        mPool = mRoot->GetPool();
        mRoot->GetTimeManager()->SetFixedDelta(0.25f);
        mScene = MakeCurrentScene(mRoot);
        ASSERT_TRUE(mScene.Valid());
    }

    // One frame through the scene; the host's record then holds only what this frame sent.
    void RunFrame()
    {
        RenderHost::Get().uploads.clear();
        RenderHost::Get().frames.clear();
        mScene->RunFrame();
    }

    // Changes made after this call carry a frame number later than every build so far, as the game's
    // scripts and input make them during a frame.
    void BeginChanges() { mRoot->GetTimeManager()->NextFrame(); }

    // The records of the last frame, in the order the host received them (sorted by layer).
    const std::vector<Mesh>& Drawn() const
    {
        static const std::vector<Mesh> sNone;
        return RenderHost::Get().frames.empty() ? sNone : RenderHost::Get().frames.back();
    }

    // The vertices the last frame uploaded.
    size_t UploadedVertices() const
    {
        size_t total = 0;
        for (const RecordedUpload& upload : RenderHost::Get().uploads)
        {
            total += upload.vertices.size();
        }
        return total;
    }

    RenderContext& Context() { return *mRoot->GetRenderContext().Get(); }

    // The registered vertices of a mesh identifier; empty when none is registered.
    std::vector<RenderContext::Vertex> MeshVertices(uint64_t id)
    {
        const int offset = Context().GetVertexOffsetForMesh(id);
        const int count = Context().GetVertexCountForMesh(id);
        if (offset < 0)
        {
            return {};
        }
        const RenderContext::Vertex* start = Context().GetVertices() + offset;
        return {start, start + count};
    }

    Handle<ImageAsset> MakeImage(int width, int height)
    {
        auto* pixels = new uint8_t[static_cast<size_t>(width) * height * 4];
        for (int i = 0; i < width * height * 4; ++i)
        {
            pixels[i] = static_cast<uint8_t>(i * 7 + 3);
        }
        Handle<ImageAsset> image(ObjectTracker::CreateObject<ImageAsset>(mPool));
        image->SetRawData(pixels, width, height, 4);
        return image;
    }

    Handle<GameObject> AddObject(const char* name)
    {
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(mPool));
        object->GetName()->Set(name);
        object->SetPersistentIdentifier(++mNextIdentifier);
        mScene->AddObject(object);
        return object;
    }

    Handle<RenderImageComponent> AddImage(const Handle<GameObject>& object, int width, int height)
    {
        Handle<RenderImageComponent> image = object->AddComponent<RenderImageComponent>();
        image->SetImage(MakeImage(width, height));
        return image;
    }

    Handle<AppRoot> mRoot;
    Handle<Scene> mScene;
    int mPool = 0;
    uint64_t mNextIdentifier = 0x7000;
};

// The queued records whose vertex offset is the value (a command, or the run of one mesh).
inline std::vector<Mesh> RecordsAt(const std::vector<Mesh>& meshes, int32_t vertexOffset)
{
    std::vector<Mesh> found;
    for (const Mesh& mesh : meshes)
    {
        if (mesh.vertexOffset == vertexOffset)
        {
            found.push_back(mesh);
        }
    }
    return found;
}
} // namespace Tvr::Test
