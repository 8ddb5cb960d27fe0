#pragma once

namespace Tvr
{
// Lets the render context turn image assets into host textures: installs the render context's image
// table over ImageAsset. Part of kind registration; runs once per process.
void InstallImageRenderAccess();
} // namespace Tvr
