#pragma once
// One sprite of the animation editor's library: an integer rectangle of the sprite sheet (right and bottom
// edges exclusive) with the editor's flags, which are never saved.

#include <cstdint>

struct SpriteRect
{
    static constexpr uint32_t kSelected = 0x1;
    // Under the mouse on the canvas (set each frame).
    static constexpr uint32_t kCanvasHover = 0x2;
    // The library panel scrolls to the sprite once.
    static constexpr uint32_t kReveal = 0x4;
    // Under the mouse in the library panel (set each frame).
    static constexpr uint32_t kLibraryHover = 0x8;

    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t flags = 0;

    int32_t Right() const { return x + width; }
    int32_t Bottom() const { return y + height; }
    // The bounding box of both; the receiver's flags stay.
    static SpriteRect Union(const SpriteRect& a, const SpriteRect& b);
    // Edges included.
    bool ContainsPoint(float px, float py) const;
    // Whether b lies inside this rectangle (edges may coincide).
    bool Contains(const SpriteRect& b) const;
    // Strict: rectangles that only touch do not overlap.
    bool Overlaps(const SpriteRect& b) const;
    // Cuts at the point (sheet pixels): vertically at its x, or horizontally at its y; false when the point
    // lies outside the sprite. Both halves keep the flags.
    static bool SplitAt(const SpriteRect& sprite, float px, float py, bool horizontal, SpriteRect& first,
                        SpriteRect& second);
};
