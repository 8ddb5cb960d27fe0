#pragma once

#include "engine/sequence/ActionKind.h"

#include <cstdint>
#include <string>

namespace Tvr
{
class Asset;
class FlipbookAsset;
class ImageAsset;

// Swaps the image of an object's image component, or the flipbook of its flipbook component (a file
// ending in ".flip"). Loads the replacement when needed and applies it in the first frame that finds it
// loaded; with its wait flag set the sequence holds until then.
class ReplaceImageAction : public ActionKind<ReplaceImageAction, MakeTypeID("ATRI")>
{
public:
    static const SettingTable<ReplaceImageAction>& Settings();

    void Init() override;
    void Run() override;
    void Update() override;
    bool Blocking() override { return mWait != 0; }
    bool Complete() override { return mLoadPending == 0; }

    Handle<StringObject> GetSummary() override;

    // 1 for a flipbook extension ("flip" in any case), else 0.
    static int GetAssetType(const char* extension);
    // The image when one is held, else the flipbook; empty when neither.
    Handle<Asset> GetAsset() const;
    void ApplyReplacementImage();

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    // The path and the asset registered under it (not loaded), as the editor sets them.
    void SetPath(const char* path);
    const Handle<StringObject>& GetPath() const { return mPath; }
    const Handle<ImageAsset>& GetImage() const { return mImage; }
    const Handle<FlipbookAsset>& GetFlipbook() const { return mFlipbook; }
    void SetWait(bool wait) { mWait = wait ? 1 : 0; }
    void SetPreload(bool preload) { mPreload = preload ? 1 : 0; }

private:
    // The path read from a record, and its asset loaded at once (preload) or only registered.
    void ReadPath(const std::string& path, bool preload);

    Handle<GameObjectReference> mTarget;
    Handle<ImageAsset> mImage;
    Handle<FlipbookAsset> mFlipbook;
    Handle<StringObject> mPath;
    uint8_t mPreload = 0;
    uint8_t mWait = 0;
    uint8_t mLoadPending = 0;
};
} // namespace Tvr
