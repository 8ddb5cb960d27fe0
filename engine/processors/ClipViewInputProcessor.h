#pragma once

#include "engine/core/Vector2.h"
#include "engine/scene/ProcessorKind.h"

#include <cstdint>

namespace Tvr
{
class GameObjectReference;
class InputManager;
class Scene;

// Remaps the pointer into clipped views before the other input processors run: over a view that passes
// clicks through, the input manager's pointer becomes the matching point around the view's focal object.
// A press inside a view captures it until the button is released; a press outside every view suspends
// remapping until then.
class ClipViewInputProcessor
    : public ProcessorKind<MakeTypeID("CLPV"), "ClipViewInputProcessor", ProcessorPhase::Phase1>
{
public:
    void Init() override;
    void Process() override;
    int32_t GetPhasePriority() const override { return 50; }

    /* Queries */
    // The persistent identifier of the view a press captured; 0 when none.
    Handle<GameObjectReference> GetCapturedView() const { return mCapturedView; }
    bool GetPressedOutside() const { return mPressedOutside; }

private:
    // The pointer in focal space when a view takes it this frame (true), updating the capture on the way.
    bool FindMappedPointer(InputManager& input, const Handle<Scene>& scene, Vector2 stage, Vector2& mapped);

    Handle<GameObjectReference> mCapturedView;
    bool mPressedOutside = false;
    // Whether the pointer the input manager holds is one this processor wrote.
    bool mRemappedLastFrame = false;
};
} // namespace Tvr
