#pragma once

#include "engine/scene/ProcessorKind.h"

#include <cstdint>

namespace Tvr
{
// Turns each render effect component into one command record per frame: the back end runs the effect at
// that point of the frame over everything drawn before it.
class RenderEffectProcessor : public ProcessorKind<MakeTypeID("REFT"), "RenderEffectProcessor", ProcessorPhase::Phase4>
{
public:
    void Init() override;
    void Process() override;

    float GetLastNoiseTime() const { return mLastNoiseTime; }

private:
    // The noise time last handed out, shared by every noise component of the scene.
    float mLastNoiseTime = 0.0f;
};
} // namespace Tvr
