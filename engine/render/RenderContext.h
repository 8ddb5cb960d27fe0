#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace Tvr
{
class ImageAsset;

// Collects what a frame of one engine instance draws and hands it to the host's render callbacks.
class RenderContext : public Object
{
private:
    // The built-in images, made by Init.
    Handle<ImageAsset> mBuiltInImages[3];
};
} // namespace Tvr
