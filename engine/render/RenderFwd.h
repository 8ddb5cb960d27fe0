#pragma once
// Rendering.
//   Mesh, RenderCommands         one draw record of a frame, and the commands a record may carry
//   RenderImageAccess            how images reach the render context, installed from the top
//   RenderContext                one instance's vertex array, meshes, textures and frame

namespace Tvr
{
struct Mesh;
struct RenderImageAccess;
class RenderContext;
} // namespace Tvr
