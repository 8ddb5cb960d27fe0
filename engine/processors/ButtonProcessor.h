#pragma once

#include "engine/core/Vector2.h"
#include "engine/scene/ProcessorKind.h"

#include <cstdint>

namespace Tvr
{
// Idle, hover and down states of buttons. A button follows the pointer over its state objects' regions,
// and only in frames in which the pointer moved or the mouse button changed, so a state set by other
// means stays until then.
class ButtonProcessor : public ProcessorKind<MakeTypeID("BUTT"), "ButtonProcessor">
{
public:
    void Init() override;
    void Process() override;

private:
    Vector2 mLastPointerPosition;
    bool mLastButtonHeld = false;
};
} // namespace Tvr
