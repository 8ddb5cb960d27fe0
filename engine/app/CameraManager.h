#pragma once

#include "engine/core/Object.h"
#include "engine/core/Vector2.h"

namespace Tvr
{
// Pan and zoom of the stage as the window shows it.
class CameraManager : public Object
{
private:
    // The stage point shown at the viewport centre.
    Vector2 mPan;
    Vector2 mShakeOffset;
    float mZoom = 0.0f;
};
} // namespace Tvr
