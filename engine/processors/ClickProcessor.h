#pragma once

#include "engine/scene/ProcessorKind.h"

#include <cstdint>

namespace Tvr
{
class ClickableComponent;
class DragProcessor;

// Hover, press and click events of clickable objects. It works from the current scene's hit test each
// frame rather than from its pairs: the topmost object under the pointer that takes the pointer, or the
// object being dragged while a drag lasts.
class ClickProcessor : public ProcessorKind<MakeTypeID("CLIK"), "ClickProcessor", ProcessorPhase::Phase1>
{
public:
    void Init() override;
    void Process() override;

    // Takes the scene's drag processor: a press on a draggable object is the drag's, not a click.
    void OnSceneProcessorsCreated(const Scene& scene) override;
    void SetDragProcessor(const Handle<DragProcessor>& dragProcessor) { mDragProcessor = dragProcessor; }
    Handle<DragProcessor> GetDragProcessor() const { return mDragProcessor; }

    /* Events */
    // Ends a press on the object that will not become a click: its idle "Button Up" clickables run.
    void CancelClick(const Handle<GameObject>& object);
    // Runs the clickable's main sequence under the event name unless it is still running; true when it
    // runs after the call.
    bool ExecuteClickable(const Handle<GameObject>& object, const Handle<ClickableComponent>& clickable,
                          const char* eventName);

    /* Queries */
    uint64_t GetHoveredObjectIdentifier() const { return mHoveredObjectIdentifier; }
    Handle<GameObject> GetPressedObject() const { return mPressedObject; }

private:
    uint64_t mHoveredObjectIdentifier = 0;
    Handle<GameObject> mPressedObject;
    Handle<DragProcessor> mDragProcessor;
};
} // namespace Tvr
