#pragma once

#include "client/render/TypedResourceManager.h"
#include "gpu/Gpu.h"

#include <cstdint>

class Texture : public Resource
{
public:
    // 0 a texture made without a kind, 1 a texture registered by the engine; other values are the hosts'.
    using TextureType = int32_t;

    explicit Texture(const char* name) : Resource(name) {}
    // Destroys the GPU texture when the handle is valid.
    ~Texture() override;

    void LoadResource() override {}

    // Frees every texture of the manager whose mType equals type.
    static void FreeAllTexturesOfType(TextureType type);

    Tvr::Gpu::TextureHandle mHandle;
    Tvr::Gpu::TextureFormat mFormat = Tvr::Gpu::TextureFormat::RGBA8;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    bool mHasMips = false;
    // Every texel of the one level is either fully opaque or fully transparent black (0, 0, 0, 0), as in
    // most pixel art: blending it as premultiplied alpha gives the same pixels as straight alpha.
    bool mOpaqueOrClear = false;
    int32_t mFrameNumber = 0;
    TextureType mType = 0;

    static TypedResourceManager<Texture> mResourceManager;
};
