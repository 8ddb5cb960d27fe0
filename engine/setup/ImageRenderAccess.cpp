#include "engine/setup/ImageRenderAccess.h"

#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ImageAsset.h"
#include "engine/core/ObjectTracker.h"
#include "engine/render/RenderImageAccess.h"

#include <memory>

namespace Tvr
{
namespace
{
ImageAsset* AsImage(const HandleBase& image)
{
    return dynamic_cast<ImageAsset*>(image.Get());
}

HandleBase GetOrCreateImage(int pool, const char* name, unsigned char* pixels, int width, int height,
                            int bytesPerPixel)
{
    std::unique_ptr<unsigned char[]> owned(pixels);
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    Handle<AssetDatabase> database = root.Valid() ? root->GetAssetDatabase() : Handle<AssetDatabase>();
    Handle<ImageAsset> image;
    if (database.Valid())
    {
        Handle<Asset> existing = database->GetAsset(name);
        if (existing.Valid())
        {
            return existing;
        }
        image = database->CreateAsset<ImageAsset>(name);
    }
    else
    {
        // An instance without an asset database (a bare test instance) still gets its built-in images.
        image = Handle<ImageAsset>(ObjectTracker::CreateObject<ImageAsset>(pool));
    }
    if (image.Valid())
    {
        image->SetRawData(owned.release(), width, height, bytesPerPixel);
    }
    return image;
}

int PrepareLevels(const HandleBase& handle)
{
    ImageAsset* image = AsImage(handle);
    image->UpdateMipMaps(false);
    // The placeholder of a failed load is sent as its one level.
    return image->IsLoadFailed() ? 1 : static_cast<int>(image->GetLevels().size());
}

RenderImageLevel GetLevel(const HandleBase& handle, int level)
{
    const std::vector<ImageAsset::Image>& levels = AsImage(handle)->GetLevels();
    if (level < 0 || static_cast<size_t>(level) >= levels.size())
    {
        return {};
    }
    const ImageAsset::Image& source = levels[static_cast<size_t>(level)];
    return RenderImageLevel{source.pixels, source.width, source.height, source.channels};
}
} // namespace

void InstallImageRenderAccess()
{
    RenderImageAccess access;
    access.getOrCreateImage = &GetOrCreateImage;
    access.isImage = [](const HandleBase& image) { return AsImage(image) != nullptr; };
    access.loaded = [](const HandleBase& image) { return AsImage(image)->Loaded(); };
    access.needsSending = [](const HandleBase& image)
    { return AsImage(image)->NeedsUpload() || AsImage(image)->MipsDirty(); };
    access.prepareLevels = &PrepareLevels;
    access.getLevel = &GetLevel;
    access.markSent = [](const HandleBase& image) { AsImage(image)->MarkAsUploaded(); };
    RenderImageAccess::Install(access);
}
} // namespace Tvr
