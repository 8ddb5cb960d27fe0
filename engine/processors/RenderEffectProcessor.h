#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Turns each render effect component into one command record per frame: the back end runs the effect at
// that point of the frame over everything drawn before it.
class RenderEffectProcessor : public ComponentProcessor
{
public:
    void Init() override;
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase4; }
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("REFT")); }
    const char* GetName() const override { return "RenderEffectProcessor"; }

    float GetLastNoiseTime() const { return mLastNoiseTime; }

private:
    // The noise time last handed out, shared by every noise component of the scene.
    float mLastNoiseTime = 0.0f;
};
} // namespace Tvr
