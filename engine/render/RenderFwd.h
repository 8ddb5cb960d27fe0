#pragma once
// Rendering.
//   RenderContext                one instance's frame: started, filled by the processors, submitted

namespace Tvr
{
class RenderContext;
} // namespace Tvr
