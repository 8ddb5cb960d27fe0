#pragma once
// The sprite animation editor's sheet and sprite library: a copy of the sheet's pixels, its display
// texture (point sampled, so enlarged pixels stay sharp) and the ordered list of sprites cut from it. Cuts
// the sheet automatically (one sprite per group of connected visible pixels, small fragments absorbed or
// clustered) or into a grid, shrinks a sprite to its visible pixels and draws the sheet and single
// sprites. Main thread only.

#include "editor/panes/SpriteRect.h"

#include <cstdint>
#include <vector>

struct ImDrawList;

class SpriteSheetSlicer
{
public:
    // A group of connected visible pixels: label (1, 2 … in discovery order) and inclusive bounds.
    struct Region
    {
        int32_t label = 0;
        int32_t minX = 0;
        int32_t minY = 0;
        int32_t maxX = 0;
        int32_t maxY = 0;
    };

    SpriteSheetSlicer() = default;
    ~SpriteSheetSlicer();
    SpriteSheetSlicer(const SpriteSheetSlicer&) = delete;
    SpriteSheetSlicer& operator=(const SpriteSheetSlicer&) = delete;

    // Copies the pixels (RGBA rows, top first) and makes the texture, releasing the previous one. Null
    // pixels or a size of zero leave the slicer without an image.
    void SetImage(const uint8_t* pixels, int32_t width, int32_t height);
    bool HasImage() const { return !mPixels.empty(); }
    int32_t Width() const { return mWidth; }
    int32_t Height() const { return mHeight; }
    // The texture's handle (0xFFFF without one).
    uint16_t Texture() const { return mTexture; }

    void AutoCut();
    // Cells below 1 pixel count as 1; the last row and column reach past the sheet's edges.
    void CutFixedSize(int32_t cellWidth, int32_t cellHeight);
    void SetSprites(const std::vector<SpriteRect>& sprites) { mSprites = sprites; }
    void ShrinkToContent(SpriteRect& sprite) const;
    std::vector<SpriteRect>& Sprites() { return mSprites; }
    const std::vector<SpriteRect>& Sprites() const { return mSprites; }

    void DrawSheet(ImDrawList* list, float left, float top, float zoom) const;
    void DrawSpriteFitted(ImDrawList* list, const SpriteRect& sprite, float left, float top, float width, float height,
                          float alpha) const;
    void DrawSpriteScaled(ImDrawList* list, const SpriteRect& sprite, float left, float top, float width, float height,
                          float scale, float alpha) const;

    // Regions in the order of their first pixel in row-major order; a pixel is visible when its alpha is
    // not zero. The flood fill keeps an explicit stack, so a huge region cannot exhaust the call stack.
    static std::vector<Region> FindOpaqueRegions(const uint8_t* pixels, int32_t width, int32_t height);
    // Rows by vertical overlap (a sprite joins a row while its middle lies above the row's bottom), each
    // row from left to right.
    static void SortReadingOrder(std::vector<SpriteRect>& sprites);

private:
    // Each fragment that lies in or overlaps a sprite is merged into the first such sprite.
    void AbsorbSmallRegions(std::vector<SpriteRect>& fragments);
    void ReleaseTexture();

    std::vector<uint8_t> mPixels;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    uint16_t mTexture = 0xFFFF;
    std::vector<SpriteRect> mSprites;
};
