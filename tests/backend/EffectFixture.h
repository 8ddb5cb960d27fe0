#pragma once
// A 64 x 64 headless back end with an engine instance, for the image effect and outline suites: vertices
// go through the engine's vertex callback (and are kept, so that DrawMeshes sees the same array), records
// are drawn through DrawMeshes inside one host frame, and the stage is read back.
#include "client/backend/RenderSystem_Base.h"
#include "tests/support/HeadlessRenderSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace Tvr::Test
{
class EffectFixture : public ::testing::Test
{
protected:
    static constexpr int kSize = 64;
    static constexpr float kHalf = kSize / 2.0f;
    using Vertex = MeshVertex;

    explicit EffectFixture(const char* sourceRoot = TVR_SOURCE_DIR) : mRender(kSize, kSize, sourceRoot) {}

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
    PlayerRenderState* State() { return mRender.State(); }

    int Upload(const std::vector<Vertex>& vertices)
    {
        const int first = int(mVertices.size());
        RenderSystem_Base::Tvr_Callback_UpdateVertexBuffer(
            Pool(), first, reinterpret_cast<const float*>(vertices.data()), int(vertices.size() * sizeof(Vertex)));
        mVertices.insert(mVertices.end(), vertices.begin(), vertices.end());
        return first;
    }

    // A width x height RGBA texture whose pixels (rows from the top) the function gives.
    int Texture(int width, int height, const std::function<Rgba(int, int)>& pixel)
    {
        std::vector<unsigned char> pixels;
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                const Rgba c = pixel(x, y);
                pixels.insert(pixels.end(), {c.r, c.g, c.b, c.a});
            }
        }
        return RenderSystem_Base::Tvr_Callback_RegisterTexture(Pool(), pixels.data(), width, height, 4, false);
    }

    int Solid(unsigned char r, unsigned char g, unsigned char b, unsigned char a = 255)
    {
        return Texture(1, 1, [&](int, int) { return Rgba{r, g, b, a}; });
    }

    // x and y in frame-buffer pixels from the bottom-left corner (the world's origin is the stage centre).
    Mesh Quad(int texture, float x, float y, float width, float height, int layer = 0) const
    {
        Mesh mesh;
        mesh.vertexOffset = mQuad;
        mesh.vertexCount = 6;
        mesh.textureId = texture;
        mesh.x = x - kHalf;
        mesh.y = y - kHalf;
        mesh.scaleX = width;
        mesh.scaleY = height;
        mesh.layer = layer;
        mesh.filter = 1;
        return mesh;
    }

    // The whole stage covered with a texture, pixel for pixel.
    Mesh Backdrop(int texture) const { return Quad(texture, kHalf, kHalf, kSize, kSize); }

    static Mesh Command(RenderCommands command, float p0 = 0, float p1 = 0, float p2 = 1, float p3 = 1)
    {
        Mesh mesh;
        mesh.vertexOffset = int32_t(command);
        mesh.vertexCount = 1;
        mesh.parameters[0] = p0;
        mesh.parameters[1] = p1;
        mesh.parameters[2] = p2;
        mesh.parameters[3] = p3;
        mesh.tint = {0, 0, 0, 1};
        return mesh;
    }

    void DrawRecords(const std::vector<Mesh>& meshes)
    {
        BackEnd().DrawMeshes(Pool(), meshes.data(), int(meshes.size()),
                             reinterpret_cast<const float*>(mVertices.data()), int(mVertices.size() * sizeof(Vertex)));
    }

    void DrawFrame(const std::vector<Mesh>& meshes)
    {
        mRender.Frame([&] { DrawRecords(meshes); });
    }

    Image Draw(const std::vector<Mesh>& meshes)
    {
        DrawFrame(meshes);
        return mRender.Stage();
    }

    HeadlessRenderSystem mRender;
    std::vector<Vertex> mVertices;
    int mQuad = 0;
};
} // namespace Tvr::Test
