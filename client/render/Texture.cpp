#include "client/render/Texture.h"

TypedResourceManager<Texture> Texture::mResourceManager;

Texture::~Texture()
{
    if (Tvr::Gpu::isValid(mHandle))
    {
        Tvr::Gpu::destroy(mHandle);
    }
}

void Texture::FreeAllTexturesOfType(TextureType type)
{
    std::vector<Resource*> doomed;
    for (Resource* r : mResourceManager.mResources)
    {
        if (static_cast<Texture*>(r)->mType == type)
        {
            doomed.push_back(r);
        }
    }
    mResourceManager.FreeResources(doomed);
}
