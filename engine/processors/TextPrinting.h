#pragma once
// Turns one page of a text box into triangles: a textured quad per visible character cut from the font's
// glyph atlas, in the text object's local space (y up, origin at the box centre). The text component has
// already broken the text into lines and pages and turned its markup into style markers.

#include "engine/core/Color.h"
#include "engine/core/Handle.h"
#include "engine/core/Vector2.h"
#include "engine/render/RenderContext.h"

#include <vector>

namespace Tvr
{
class GameObject;
class TextComponent;

// Appends the page's vertices: six per visible character, 24 more before a bold one's own six. halfWidth
// and halfHeight are the half extents text may use; in player mode with fade-in on, the glyphs are
// emitted fully transparent for the fade to raise.
void PrintText(Handle<GameObject> object, Handle<TextComponent> text, std::vector<RenderContext::Vertex>& out,
               float halfWidth, float halfHeight, int page, bool playerMode);
// The pen position of the page's first line, from the box, Justification and Vertical Alignment.
Vector2 ComputeCursorStart(Handle<TextComponent> text, float halfWidth, float halfHeight, int page);
// Appends corners 0, 1, 2, 0, 2, 3.
void PrintCharacter(std::vector<RenderContext::Vertex>& out, const RenderContext::Vertex* corners);
// Appends four copies of the quad in the colour, shifted left, down, right and up by offset.
void PrintBold(std::vector<RenderContext::Vertex>& out, float offset, Color color,
               const RenderContext::Vertex* corners);
} // namespace Tvr
