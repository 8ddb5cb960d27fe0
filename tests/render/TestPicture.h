#pragma once
// A picture kind for the render tests: an asset that holds mip levels in plain arrays and answers the
// render context through the image table, as the engine's image kind does from the top-level set-up.

#include "engine/app/AppRoot.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/ObjectTracker.h"
#include "engine/render/RenderImageAccess.h"

#include <memory>
#include <vector>

namespace Tvr
{
class TestPicture : public Asset
{
public:
    struct Level
    {
        int width = 0;
        int height = 0;
        std::vector<unsigned char> pixels;
    };

    bool DecodeRawData(const uint8_t*, int) override { return true; }
    void Discard() override {}
    bool Loaded() const override { return mLoaded; }
    Handle<Asset> CreateDecodeTarget() override { return MakeDecodeTarget(*this); }
    void TakeDecodedData(Asset&) override {}

    // Level 0 of width x height filled with value, and its halvings down to 1 x 1 when mips is set.
    void Fill(int width, int height, unsigned char value, bool mips)
    {
        mLevels.clear();
        do
        {
            mLevels.push_back(
                {width, height, std::vector<unsigned char>(static_cast<size_t>(width) * height * 4, value)});
            width = std::max(1, width / 2);
            height = std::max(1, height / 2);
        } while (mips && (mLevels.back().width > 1 || mLevels.back().height > 1));
        mNeedsUpload = true;
    }

    std::vector<Level> mLevels;
    bool mLoaded = true;
    bool mNeedsUpload = true;
    bool mMipsDirty = false;
    bool mPlaceholder = false;
    int mMipUpdates = 0;
};

namespace TestPictures
{
inline TestPicture* As(const HandleBase& image)
{
    return dynamic_cast<TestPicture*>(image.Get());
}

inline HandleBase GetOrCreate(int pool, const char* name, unsigned char* pixels, int width, int height, int channels)
{
    std::unique_ptr<unsigned char[]> owned(pixels);
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    Handle<TestPicture> picture;
    if (root.Valid() && root->GetAssetDatabase().Valid())
    {
        if (root->GetAssetDatabase()->GetAsset<TestPicture>(name).Valid())
        {
            return root->GetAssetDatabase()->GetAsset<TestPicture>(name);
        }
        picture = root->GetAssetDatabase()->CreateAsset<TestPicture>(name);
    }
    else
    {
        picture = Handle<TestPicture>(ObjectTracker::CreateObject<TestPicture>(pool));
    }
    picture->mLevels = {{width, height, std::vector<unsigned char>(pixels, pixels + width * height * channels)}};
    return picture;
}

inline void Install()
{
    RenderImageAccess access;
    access.getOrCreateImage = &GetOrCreate;
    access.isImage = [](const HandleBase& image) { return As(image) != nullptr; };
    access.loaded = [](const HandleBase& image) { return As(image)->Loaded(); };
    access.needsSending = [](const HandleBase& image) { return As(image)->mNeedsUpload || As(image)->mMipsDirty; };
    access.prepareLevels = [](const HandleBase& image)
    {
        TestPicture* picture = As(image);
        ++picture->mMipUpdates;
        picture->mMipsDirty = false;
        return picture->mPlaceholder ? 1 : static_cast<int>(picture->mLevels.size());
    };
    access.getLevel = [](const HandleBase& image, int level)
    {
        const TestPicture::Level& source = As(image)->mLevels[static_cast<size_t>(level)];
        return RenderImageLevel{source.pixels.data(), source.width, source.height, 4};
    };
    access.markSent = [](const HandleBase& image) { As(image)->mNeedsUpload = false; };
    RenderImageAccess::Install(access);
}
} // namespace TestPictures
} // namespace Tvr
