/*
 * Holds a sheet's pixels with a matching texture and turns them into a list of sprite rectangles.
 * AutoCut flood-fills the visible pixels into regions, merges overlapping boxes, lets sprites
 * absorb small fragments and clusters the rest, while CutFixedSize lays out a grid from the
 * sheet's size alone. Both replace the sprite list, but SetImage leaves it as it was, so sprites
 * can outlast the sheet they were cut from. Drawing reads the texture and cutting reads the pixel
 * copy, which is why SetImage replaces both together.
 */
#include "editor/panes/SpriteSheetSlicer.h"

#include "editor/windows/EditorClient_Windows.h"
#include "editor/windows/ImGui_BgFX.h"

#include <imgui/imgui.h>

#include <algorithm>
#include <cstring>

namespace
{
// Fragments closer than this (in pixels) join one cluster.
constexpr int32_t kClusterReach = 6;
// A cut sprite is at least this wide and high.
constexpr int32_t kMinSpriteSide = 4;

// Tests the gap on both axes, so boxes must be close horizontally and vertically at once. A box
// ending at 10 and one starting at 16 are near, since 16 - 6 <= 10; one starting at 17 is not.
bool Near(const SpriteRect& a, const SpriteRect& b)
{
    return a.x - kClusterReach <= b.Right() && b.x - kClusterReach <= a.Right() && a.y - kClusterReach <= b.Bottom() &&
           b.y - kClusterReach <= a.Bottom();
}
} // namespace

SpriteSheetSlicer::~SpriteSheetSlicer()
{
    ReleaseTexture();
}

void SpriteSheetSlicer::ReleaseTexture()
{
    EditorClient_Windows::DestroyThumbnailTexture(mTexture);
    // Marks the handle as gone, so that the destructor or the next SetImage does not destroy the
    // same texture twice.
    mTexture = 0xFFFF;
}

void SpriteSheetSlicer::SetImage(const uint8_t* pixels, int32_t width, int32_t height)
{
    // The old image goes first, so a rejected input leaves no stale pixels, size or texture. The
    // caller's pixels must not point into mPixels, which is emptied before the copy.
    ReleaseTexture();
    mPixels.clear();
    mWidth = 0;
    mHeight = 0;
    if (pixels == nullptr || width <= 0 || height <= 0)
    {
        return;
    }
    mWidth = width;
    mHeight = height;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    mPixels.assign(pixels, pixels + bytes);
    mTexture = EditorClient_Windows::CreateThumbnailTexture(mPixels.data(), width, height, true);
}

std::vector<SpriteSheetSlicer::Region> SpriteSheetSlicer::FindOpaqueRegions(const uint8_t* pixels, int32_t width,
                                                                            int32_t height)
{
    std::vector<Region> regions;
    if (pixels == nullptr || width <= 0 || height <= 0)
    {
        return regions;
    }
    const size_t count = size_t(width) * size_t(height);
    // Zero means not yet filled, so real labels start at 1.
    std::vector<int32_t> labels(count, 0);
    std::vector<size_t> stack;
    const auto opaque = [pixels](size_t at) { return pixels[at * 4 + 3] != 0; };
    int32_t next = 1;
    for (int32_t y = 0; y < height; ++y)
    {
        for (int32_t x = 0; x < width; ++x)
        {
            const size_t start = size_t(y) * size_t(width) + size_t(x);
            if (labels[start] != 0 || !opaque(start))
            {
                continue;
            }
            // The scan meets a region at its topmost row, and the fill then widens the box. Only
            // the four side neighbours are followed: two visible pixels that touch at a corner
            // become two regions.
            Region region{next, x, y, x, y};
            stack.push_back(start);
            while (!stack.empty())
            {
                const size_t at = stack.back();
                stack.pop_back();
                if (labels[at] != 0)
                {
                    continue; // pushed twice, already filled
                }
                // The label is set on popping, not on pushing, which is why a pixel can wait on
                // the stack more than once.
                labels[at] = next;
                const int32_t px = static_cast<int32_t>(at % size_t(width));
                const int32_t py = static_cast<int32_t>(at / size_t(width));
                region.minX = std::min(region.minX, px);
                region.minY = std::min(region.minY, py);
                region.maxX = std::max(region.maxX, px);
                region.maxY = std::max(region.maxY, py);
                // The column tests stop the fill from running off one row's end into the next row,
                // which lies directly behind it in memory.
                if (px + 1 < width && labels[at + 1] == 0 && opaque(at + 1))
                {
                    stack.push_back(at + 1);
                }
                if (py + 1 < height && labels[at + size_t(width)] == 0 && opaque(at + size_t(width)))
                {
                    stack.push_back(at + size_t(width));
                }
                if (px > 0 && labels[at - 1] == 0 && opaque(at - 1))
                {
                    stack.push_back(at - 1);
                }
                if (py > 0 && labels[at - size_t(width)] == 0 && opaque(at - size_t(width)))
                {
                    stack.push_back(at - size_t(width));
                }
            }
            regions.push_back(region);
            ++next;
        }
    }
    return regions;
}

void SpriteSheetSlicer::AutoCut()
{
    mSprites.clear();
    if (mPixels.empty())
    {
        return;
    }
    std::vector<SpriteRect> fragments;
    for (const Region& region : FindOpaqueRegions(mPixels.data(), mWidth, mHeight))
    {
        // Region bounds are inclusive, so columns 3 to 7 make a width of 5. One short side is
        // enough for a fragment: a line of 20 x 3 pixels goes there too.
        SpriteRect rect{region.minX, region.minY, region.maxX - region.minX + 1, region.maxY - region.minY + 1, 0};
        (rect.width < kMinSpriteSide || rect.height < kMinSpriteSide ? fragments : mSprites).push_back(rect);
    }
    // One pass from the end: a sprite inside or overlapping an earlier-listed one joins it.
    for (size_t i = mSprites.size(); i-- > 0;)
    {
        for (size_t q = 0; q < mSprites.size(); ++q)
        {
            if (q != i && (mSprites[q].Contains(mSprites[i]) || mSprites[q].Overlaps(mSprites[i])))
            {
                // The union is stored before the erase, because q may lie behind i and would
                // shift. Walking i downwards keeps the indices still to visit valid after an
                // erase.
                mSprites[q] = SpriteRect::Union(mSprites[q], mSprites[i]);
                mSprites.erase(mSprites.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
    }
    // Runs before the clustering, so that specks belonging to a sprite do not first join with
    // loose ones outside it.
    AbsorbSmallRegions(fragments);
    // Fragments near each other form clusters until no two are near.
    bool merged = true;
    // Each merge starts the search again, since the grown box may now be near a fragment that was
    // too far away before. Each merge also removes one fragment, so the loop ends.
    while (merged)
    {
        merged = false;
        for (size_t i = 0; i < fragments.size() && !merged; ++i)
        {
            for (size_t j = i + 1; j < fragments.size(); ++j)
            {
                if (Near(fragments[i], fragments[j]))
                {
                    fragments[i] = SpriteRect::Union(fragments[i], fragments[j]);
                    fragments.erase(fragments.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
        }
    }
    for (const SpriteRect& cluster : fragments)
    {
        // A cluster that is still too small is dropped, so a lone 2 x 2 speck yields no sprite.
        // The kept clusters follow the larger sprites in the list, which is not sorted here.
        if (cluster.width >= kMinSpriteSide && cluster.height >= kMinSpriteSide)
        {
            mSprites.push_back(cluster);
        }
    }
}

void SpriteSheetSlicer::AbsorbSmallRegions(std::vector<SpriteRect>& fragments)
{
    for (size_t i = fragments.size(); i-- > 0 && !mSprites.empty();)
    {
        for (SpriteRect& sprite : mSprites)
        {
            if (sprite.Contains(fragments[i]) || sprite.Overlaps(fragments[i]))
            {
                // The sprite grows at once, so fragments tested after this one are compared with
                // its new bounds.
                sprite = SpriteRect::Union(sprite, fragments[i]);
                fragments.erase(fragments.begin() + static_cast<std::ptrdiff_t>(i));
                // Needed after the erase: index i now names another fragment or lies past the end.
                break;
            }
        }
    }
}

void SpriteSheetSlicer::CutFixedSize(int32_t cellWidth, int32_t cellHeight)
{
    mSprites.clear();
    const int32_t w = std::max(cellWidth, 1);
    const int32_t h = std::max(cellHeight, 1);
    // The counters are 64-bit so that adding a very large cell size cannot overflow. A 100 x 64
    // sheet with 32 x 32 cells gives columns at 0, 32, 64 and 96 in two rows, eight sprites in
    // all. Without an image the size is zero and no cell is made.
    for (int64_t top = 0; top < mHeight; top += h)
    {
        for (int64_t left = 0; left < mWidth; left += w)
        {
            mSprites.push_back(SpriteRect{static_cast<int32_t>(left), static_cast<int32_t>(top), w, h, 0});
        }
    }
}

void SpriteSheetSlicer::ShrinkToContent(SpriteRect& sprite) const
{
    if (mPixels.empty())
    {
        return;
    }
    // Only the part on the sheet is scanned, because grid cells may reach past its edges and
    // reading there would leave the pixel buffer.
    const int32_t left = std::max(sprite.x, 0);
    const int32_t right = std::min(sprite.Right(), mWidth);
    const int32_t top = std::max(sprite.y, 0);
    const int32_t bottom = std::min(sprite.Bottom(), mHeight);
    int32_t minX = right;
    int32_t minY = bottom;
    int32_t maxX = -1;
    int32_t maxY = -1;
    for (int32_t y = top; y < bottom; ++y)
    {
        const uint8_t* row = mPixels.data() + size_t(y) * size_t(mWidth) * 4;
        for (int32_t x = left; x < right; ++x)
        {
            if (row[size_t(x) * 4 + 3] != 0)
            {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    // No visible pixel was found, so the sprite keeps its rectangle instead of collapsing to
    // nothing.
    if (maxX < 0)
    {
        return;
    }
    sprite.x = minX;
    sprite.y = minY;
    sprite.width = maxX - minX + 1;
    sprite.height = maxY - minY + 1;
}

void SpriteSheetSlicer::SortReadingOrder(std::vector<SpriteRect>& sprites)
{
    if (sprites.size() < 2)
    {
        return;
    }
    // Sorting by top edge first lets one forward pass form the rows. The stable sorts keep the
    // previous order of sprites that tie.
    std::stable_sort(sprites.begin(), sprites.end(),
                     [](const SpriteRect& a, const SpriteRect& b) { return a.y < b.y; });
    size_t start = 0;
    while (start < sprites.size())
    {
        int32_t bottom = sprites[start].Bottom();
        size_t end = start + 1;
        // A row's bottom grows with its members. After a sprite at y 0 with height 20, one at y 8
        // with height 10 has its middle at 13 and joins, while one at y 15 with height 20 has its
        // middle at 25 and starts the next row.
        while (end < sprites.size() && sprites[end].y + sprites[end].height / 2 < bottom)
        {
            bottom = std::max(bottom, sprites[end].Bottom());
            ++end;
        }
        std::stable_sort(sprites.begin() + static_cast<std::ptrdiff_t>(start),
                         sprites.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const SpriteRect& a, const SpriteRect& b) { return a.x < b.x; });
        start = end;
    }
}

void SpriteSheetSlicer::DrawSheet(ImDrawList* list, float left, float top, float zoom) const
{
    if (mTexture == 0xFFFF)
    {
        return;
    }
    list->AddImage(ImGui_BgFX::MakeTextureId(mTexture), ImVec2(left, top),
                   ImVec2(left + static_cast<float>(mWidth) * zoom, top + static_cast<float>(mHeight) * zoom));
}

void SpriteSheetSlicer::DrawSpriteFitted(ImDrawList* list, const SpriteRect& sprite, float left, float top, float width,
                                         float height, float alpha) const
{
    float scale = 1.0f;
    if (sprite.width > 0 && sprite.height > 0)
    {
        // The smaller ratio makes the whole sprite fit with its proportions kept: 32 x 16 in a 64
        // x 64 box scales by 2 to 64 x 32. An empty sprite keeps scale 1, which avoids dividing by
        // zero.
        scale = std::min(width / static_cast<float>(sprite.width), height / static_cast<float>(sprite.height));
    }
    DrawSpriteScaled(list, sprite, left, top, width, height, scale, alpha);
}

void SpriteSheetSlicer::DrawSpriteScaled(ImDrawList* list, const SpriteRect& sprite, float left, float top, float width,
                                         float height, float scale, float alpha) const
{
    if (mTexture == 0xFFFF || mWidth <= 0 || mHeight <= 0)
    {
        return;
    }
    const float w = static_cast<float>(sprite.width) * scale;
    const float h = static_cast<float>(sprite.height) * scale;
    // Centres the sprite in the box. One larger than the box gets a negative offset and sticks out
    // equally on both sides, as nothing is clipped here.
    const ImVec2 min(left + (width - w) * 0.5f, top + (height - h) * 0.5f);
    const float sw = static_cast<float>(mWidth);
    const float sh = static_cast<float>(mHeight);
    // Texture coordinates are fractions of the whole sheet, so a sprite from 32 to 64 on a sheet
    // 128 wide spans 0.25 to 0.5.
    list->AddImage(ImGui_BgFX::MakeTextureId(mTexture), min, ImVec2(min.x + w, min.y + h),
                   ImVec2(static_cast<float>(sprite.x) / sw, static_cast<float>(sprite.y) / sh),
                   ImVec2(static_cast<float>(sprite.Right()) / sw, static_cast<float>(sprite.Bottom()) / sh),
                   ImGui::GetColorU32(ImVec4(1, 1, 1, alpha)));
}
