/*
 * Integer rectangle arithmetic for sprites, in which a rectangle's extent is derived from its
 * origin and size, and results take their flags from the first or the split rectangle.
 */
#include "editor/panes/SpriteRect.h"

#include <algorithm>

SpriteRect SpriteRect::Union(const SpriteRect& a, const SpriteRect& b)
{
    SpriteRect result = a;
    result.x = std::min(a.x, b.x);
    result.y = std::min(a.y, b.y);
    // Needs the new x: spans 0 to 10 and 8 to 20 give x 0 and width 20.
    result.width = std::max(a.Right(), b.Right()) - result.x;
    result.height = std::max(a.Bottom(), b.Bottom()) - result.y;
    return result;
}

bool SpriteRect::ContainsPoint(float px, float py) const
{
    return static_cast<float>(x) <= px && px <= static_cast<float>(Right()) && static_cast<float>(y) <= py &&
           py <= static_cast<float>(Bottom());
}

bool SpriteRect::Contains(const SpriteRect& b) const
{
    return b.x >= x && b.y >= y && Right() >= b.Right() && Bottom() >= b.Bottom();
}

bool SpriteRect::Overlaps(const SpriteRect& b) const
{
    return x < b.Right() && b.x < Right() && y < b.Bottom() && b.y < Bottom();
}

bool SpriteRect::SplitAt(const SpriteRect& sprite, float px, float py, bool horizontal, SpriteRect& first,
                         SpriteRect& second)
{
    if (!sprite.ContainsPoint(px, py))
    {
        return false;
    }
    first = sprite;
    second = sprite;
    if (horizontal)
    {
        // The fraction is dropped: y 10, height 20 and py 17.6 cut at 17, giving heights 7 and 13.
        // The sprite is still read after first is written, so first and second must be other
        // objects than sprite.
        const int32_t cut = static_cast<int32_t>(py);
        first.height = cut - sprite.y;
        second.y = cut;
        second.height = sprite.height - (cut - sprite.y);
    }
    else
    {
        const int32_t cut = static_cast<int32_t>(px);
        first.width = cut - sprite.x;
        second.x = cut;
        second.width = sprite.width - (cut - sprite.x);
    }
    return true;
}
