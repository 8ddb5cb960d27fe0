#pragma once
// The host of the render tests: every drawing callback of the process-wide table records what it was
// given, as a back end would receive it.

#include "engine/app/HostCallbacks.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderContext.h"

#include <string>
#include <vector>

namespace Tvr
{
struct RecordedUpload
{
    int pool = 0;
    int firstVertex = 0;
    std::vector<RenderContext::Vertex> vertices;
};

struct RecordedTexture
{
    int pool = 0;
    int texture = 0;
    int level = 0;
    int width = 0;
    int height = 0;
    unsigned char firstByte = 0;
    bool hasMipMaps = false;
};

struct RenderHost
{
    std::vector<std::string> calls;
    std::vector<RecordedUpload> uploads;
    std::vector<std::vector<Mesh>> frames;
    std::vector<int> frameVertexBytes;
    std::vector<RecordedTexture> textureUploads;
    std::vector<RecordedTexture> textureUpdates;
    std::vector<int> releases;
    int nextTexture = 100;

    static RenderHost& Get()
    {
        static RenderHost host;
        return host;
    }

    // Clears the record and installs every drawing callback.
    static void Install()
    {
        Get() = RenderHost();
        HostCallbacks::Reset();
        RenderContext::SetDrawMeshesCallback(
            [](int pool, const Mesh* meshes, int count, const float*, int bytes)
            {
                Get().calls.push_back("draw " + std::to_string(pool));
                Get().frames.emplace_back(meshes, meshes + count);
                Get().frameVertexBytes.push_back(bytes);
            });
        RenderContext::SetVertexBufferUpdatedCallback(
            [](int pool, int first, const float* data, int bytes)
            {
                Get().calls.push_back("vertices " + std::to_string(pool));
                const auto* vertices = reinterpret_cast<const RenderContext::Vertex*>(data);
                Get().uploads.push_back({pool, first, {vertices, vertices + bytes / 32}});
            });
        RenderContext::SetUploadCallback(
            [](int pool, const unsigned char* pixels, int width, int height, int, bool mips)
            {
                const int texture = Get().nextTexture++;
                Get().textureUploads.push_back({pool, texture, 0, width, height, pixels[0], mips});
                return texture;
            });
        RenderContext::SetUpdateCallback(
            [](int pool, int texture, int level, const unsigned char* pixels, int width, int height, int, bool mips) {
                Get().textureUpdates.push_back({pool, texture, level, width, height, pixels[0], mips});
            });
        RenderContext::SetReleaseTextureCallback([](int, int texture) { Get().releases.push_back(texture); });
        RenderContext::SetClearGraphicsContextCallback([](int pool)
                                                       { Get().calls.push_back("clear " + std::to_string(pool)); });
        RenderContext::SetContextCreatedCallback([](int pool)
                                                 { Get().calls.push_back("created " + std::to_string(pool)); });
        RenderContext::SetContextDestroyedCallback([](int pool)
                                                   { Get().calls.push_back("destroyed " + std::to_string(pool)); });
    }
};
} // namespace Tvr
