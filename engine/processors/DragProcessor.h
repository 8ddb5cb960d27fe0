#pragma once

#include "engine/core/Vector2.h"
#include "engine/scene/ProcessorKind.h"

#include <cstdint>

namespace Tvr
{
class GameObjectReference;

// Grabs, moves and releases draggable objects. A press on the topmost object that takes the pointer grabs
// it when it is draggable; once the pointer has moved past the threshold the object follows the pointer at
// the offset at which it was grabbed, optionally held inside a region, until the button is released.
class DragProcessor : public ProcessorKind<MakeTypeID("DRAG"), "DragProcessor", ProcessorPhase::Phase1>
{
public:
    // A drag starts once the pointer is farther than this (squared, in stage units) from the press.
    static constexpr float kStartDistanceSquared = 6.0f;

    void Init() override;
    void Process() override;

    /* Queries */
    // Holds the persistent identifier of the grabbed object; 0 while nothing is grabbed.
    Handle<GameObjectReference> GetDraggedObject() const { return mDraggedObject; }
    bool GetDragStarted() const { return mDragStarted; }

private:
    // Monitored: it follows the object when the object's persistent identifier is renewed.
    Handle<GameObjectReference> mDraggedObject;
    // The object's world position minus the pointer position at the press.
    Vector2 mGrabOffset;
    Vector2 mPressPosition;
    bool mDragStarted = false;
};
} // namespace Tvr
