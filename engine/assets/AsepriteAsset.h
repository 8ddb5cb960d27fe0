#pragma once

#include "engine/assets/AsepriteFile.h"
#include "engine/assets/ImageAsset.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tvr
{
// The editor's asset for Aseprite files: an image whose pixels are a sprite-sheet atlas, every frame of
// the file composited over its visible layers into one cell of a grid, with what a sprite animation needs
// beside it: the cell size, the columns, each frame's duration, the tags, the layer-group rows and an
// origin from the first slice pivot. The players load the same files as plain images (the atlas an export
// wrote under the file's name), so only the editor's asset-kind table names this class.
class AsepriteAsset : public ImageAsset
{
public:
    // One frame rectangle of the sprite animation an asset fills: its pivot offset, then left, top, right
    // and bottom in atlas pixels.
    struct AnimationRect
    {
        float pivotX = 0.0f;
        float pivotY = 0.0f;
        float left = 0.0f;
        float top = 0.0f;
        float right = 0.0f;
        float bottom = 0.0f;
    };
    struct AnimationSequence
    {
        std::string name;
        std::vector<int32_t> rects;
        // Seconds per frame.
        std::vector<float> holds;
        // The sprite animation's play mode: 0 once, 1 loop, 2 ping-pong.
        int32_t mode = 0;
    };

    // Atlas sides above this draw a warning: some graphics cards cannot hold such a texture.
    static constexpr int32_t kTextureWarningSize = 4096;

    void Init() override;
    // Builds the atlas and the animation data from the file's bytes. A file that cannot be read gets the
    // image's placeholder and no frames, with the reason logged. Always true: no bytes are kept.
    bool DecodeRawData(const uint8_t* data, int size) override;
    void Discard() override;
    Handle<Asset> CreateDecodeTarget() override;
    void TakeDecodedData(Asset& decoded) override;
    // The atlas is pixel art: an export keeps it exactly as the editor shows it.
    bool ExportsLosslessly() const override { return true; }
    // One frame: the file's canvas, once the file has been read.
    void GetPictureSize(int32_t& width, int32_t& height) const override;

    // The import option, set by the file's import settings before it decodes.
    bool GetImportEveryTopLevelGroup() const { return mImportEveryTopLevelGroup; }
    void SetImportEveryTopLevelGroup(bool import) { mImportEveryTopLevelGroup = import; }

    /* What the atlas holds */
    int32_t GetFrameWidth() const { return mFrameWidth; }
    int32_t GetFrameHeight() const { return mFrameHeight; }
    int32_t GetColumns() const { return mColumns; }
    // The cell centre's offset from the pivot, x to the right and y upward.
    float GetOriginX() const { return mOriginX; }
    float GetOriginY() const { return mOriginY; }
    const std::vector<float>& GetFrameDurations() const { return mFrameDurations; }
    const std::vector<AsepriteTag>& GetTags() const { return mTags; }
    const std::vector<std::string>& GetGroupNames() const { return mGroupNames; }
    // Whether the file has tilemap layers, which the atlas leaves out.
    bool HasSkippedTilemaps() const { return mSkippedTilemaps; }
    // Why the file shows the image's placeholder (as the log said it); empty when its frames were drawn.
    const std::string& GetReadProblem() const { return mReadProblem; }

    // The sprite animation the atlas makes: one rectangle per cell and one sequence per tag (or one "All
    // Frames") for each layer-group row. False, with nothing filled, when the asset has no frames.
    bool BuildAnimation(std::vector<AnimationRect>& rects, std::vector<AnimationSequence>& sequences) const;

    // The column count whose sheet of n cells of w x h is closest to square (ties: fewer columns).
    static int32_t AtlasColumns(int32_t n, int32_t w, int32_t h);

private:
    void Reset();

    int32_t mFrameWidth = 0;
    int32_t mFrameHeight = 0;
    int32_t mColumns = 0;
    float mOriginX = 0.0f;
    float mOriginY = 0.0f;
    std::vector<float> mFrameDurations;
    std::vector<AsepriteTag> mTags;
    std::vector<std::string> mGroupNames;
    bool mSkippedTilemaps = false;
    std::string mReadProblem;
    bool mImportEveryTopLevelGroup = false;
};
} // namespace Tvr
