#pragma once
// What the mesh builders share inside engine/render.

#include "engine/core/Region.h"
#include "engine/core/Vector2.h"
#include "engine/render/RenderContext.h"

#include <vector>

namespace Tvr
{
// Point i of the region; (0, 0) when missing or not finite.
Vector2 ReadPoint(const Region& region, size_t index);
RenderContext::Vertex MakeVertex(const Vector2& position, float u, float v);
// Appends the cell A-B-C, A-C-D with the texture coordinates of the four corners.
void AppendCell(std::vector<RenderContext::Vertex>& list, const RenderContext::Vertex& a,
                const RenderContext::Vertex& b, const RenderContext::Vertex& c, const RenderContext::Vertex& d);
// NaN reads as 0 and an infinity as the largest float of its sign: what arithmetic on far-flung points
// overflows to never reaches the host as a vertex it cannot draw.
RenderContext::Vertex Finite(RenderContext::Vertex vertex);
// The builders' scratch list, emptied, keeping its capacity from call to call (builders run on the main
// thread only and never nest their use of it).
std::vector<RenderContext::Vertex>& ScratchVertices();
// A freed block of exactly count vertices, else count new ones at the end.
int TakeBlock(RenderContext& context, int count);
// The block rule: rewrites the caller's block when it has the same count, else takes a new one; then
// copies the scratch vertices in. True when a new block was taken.
bool WriteBlock(RenderContext& context, const std::vector<RenderContext::Vertex>& scratch, int& offset, int& count);
// The vector by which vertex index moves to lie distance inside a clockwise polygon (y up).
Vector2 InwardOffsetForVertex(const Region& polygon, int index, float distance);
} // namespace Tvr
