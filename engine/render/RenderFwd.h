#pragma once
// Rendering.
//   Mesh, RenderCommands         one draw record of a frame, and the commands a record may carry
//   RenderImageAccess            how images reach the render context, installed from the top
//   RenderContext                one instance's vertex array, meshes, textures and frame
//   MeshUtils                    builders of quads, grids, circles, nine-patches, lines, outlines, borders
//   PolygonTriangulator          ear clipping of one outline ring into triangles

namespace Tvr
{
struct Mesh;
struct RenderImageAccess;
class RenderContext;
class MeshUtils;
class PolygonTriangulator;
} // namespace Tvr
